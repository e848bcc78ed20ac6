// A field made by a new-field command without a dialog of its kind: its
// attributes from the kind's template, and the objects the label file must
// find in such a field to save it and read it back.
#pragma once
#include <cstdint>

#include "tg_field_record.h"

namespace tg {

// The kind's working block; a block no dialog has filled yet takes the
// parameters a new field of the kind starts with.
KindData NewFieldTemplate(int kind);

// What a new field of the kind owns from the start: an empty metafile for a
// picture, a data block of one blank for the kinds whose data lives in one
// (multi-line text and the symbols; not the magnetic stripe and RFID, which
// are dropped while they have no data). 0 when the kind needs nothing or no
// memory is left.
std::uint32_t NewFieldLongData(int kind);

// Frees what NewFieldLongData made, when the field could not be added.
void FreeNewFieldLongData(int kind, std::uint32_t longData);

}  // namespace tg
