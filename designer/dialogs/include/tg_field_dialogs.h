// The field dialogs' work on the label model that needs their own layout of
// texts and barcodes: filling a data-source list, the barcode size steps,
// copying text attributes between fields and setting a field's data by name
// (the command server's POKE). They call the model; the model calls none of
// them.
#pragma once
#include <windows.h>

#include "tg_model.h"

namespace tg {

// Fills the combo box with the possible sources for marker: for the double
// quote the label's field names and then "$" and each formula name (or, with
// lineTokens, the line-break and blank tokens); for "#" the column names of
// database link server. Other markers leave the list alone.
void FillSourceNameList(HWND dialog, int control, char marker, const char* current, int server);
void FillSourceNameListEx(HWND dialog, int control, char marker, const char* current, int server, int limit,
                          int lineTokens);

// The size index (module width, 1 to 40) to use when a barcode is resized:
// odd widths skipped when the barcode does not allow them, then the nearest
// size its size menu offers.
int NextEnabledSizeStep(const KindData& barcode, int size, int direction);

// Transfers the text attributes the operator changed in source (against
// oldCopy) onto target and lays target out again.
void ApplyTextChanges(int target, int source, const FieldRecord& oldCopy);

// Switches a field dialog's source controls: the database controls follow
// database, the source list follows link (emptied when off); for the text
// (1) and barcode (2) dialogs the start position, decimals and decimal point
// are enabled and shown only for values from other fields.
void EnableLinkAndDbControls(HWND dialog, int link, int database, int dialogKind);

// Sets the named field's data: a text is measured again with its new value
// (unless fixed-size), a barcode rebuilt when its size changes, then the
// model stores the data (StoreFieldData). 1 when the field changed.
int SetFieldDataByName(const char* name, const char* value);
// A text's or barcode's value typed at print time: laid out as
// SetFieldDataByName lays it out, the field's mask kept. 1 when set.
int SetFieldValueAt(int index, const char* value);

}  // namespace tg
