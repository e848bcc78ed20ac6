// Words and keys shared by Tagdesk's modules.
#pragma once
#include <windows.h>

#include <cstdint>

namespace tg {

// Call records passed between our own modules in one process carry their
// arguments in pointer-width words: exactly 32 bits in the 32-bit build.
using PtrWord = std::uintptr_t;
static_assert(sizeof(PtrWord) == sizeof(void*), "pointer-width word");

// USER and GDI handles keep only 32 significant bits on 64-bit Windows, so
// record slots store them as 32-bit values.
inline std::uint32_t HandleToSlot(HANDLE h) { return HandleToULong(h); }
inline HANDLE SlotToHandle(std::uint32_t v) { return ULongToHandle(v); }

// Global memory handles are pointer-sized: records store a 32-bit key of a
// process-wide table instead. Key 0 is never issued and means "none".
std::uint32_t KeyFromGlobal(HGLOBAL mem);      // registers mem if new; 0 for null
HGLOBAL GlobalFromKey(std::uint32_t key);      // null for 0 or an unknown key
void ForgetKey(std::uint32_t key);             // the block itself is not freed
// Frees the block behind key and forgets the key; false for an unknown key.
bool FreeKeyedGlobal(std::uint32_t key);
// Keys currently issued (for leak checks in tests).
std::size_t LiveKeyCount();

}  // namespace tg
