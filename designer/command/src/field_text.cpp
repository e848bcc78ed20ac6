#include "field_text.h"

#include <windows.h>

#include <cstring>

#include "tg_common.h"

namespace tgcmd {

std::string BlockText(std::uint32_t key) {
    HGLOBAL mem = tg::GlobalFromKey(key);
    const char* p = mem ? static_cast<const char*>(GlobalLock(mem)) : nullptr;
    if (!p) return {};
    std::string text(p, strnlen(p, GlobalSize(mem)));
    GlobalUnlock(mem);
    return text;
}

std::string SlotText(const char* slot, std::size_t size) { return std::string(slot, strnlen(slot, size)); }

std::string ValueText(const tg::FieldRecord& rec) {
    if (tg::HoldsLongValueRef(rec.kd.text.value)) return BlockText(tg::LongValueKey(rec.kd.text.value));
    return SlotText(rec.kd.text.value, sizeof rec.kd.text.value);
}

}  // namespace tgcmd
