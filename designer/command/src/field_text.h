// Texts of a field as the interpreters read them: bounded slots, long-value
// blocks and long-data blocks.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "tg_field_record.h"

namespace tgcmd {

// The text of a movable block behind a handle key, bounded by the block.
std::string BlockText(std::uint32_t key);
// A slot's text up to its NUL or its end.
std::string SlotText(const char* slot, std::size_t size);
// The value of a text or barcode field (its slot or its long value).
std::string ValueText(const tg::FieldRecord& rec);

}  // namespace tgcmd
