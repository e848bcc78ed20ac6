// Helpers shared by the model's own sources.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tg_common.h"
#include "tg_model.h"

namespace tg {
namespace detail {

// Table block access without undo bookkeeping (readers, re-reads of the
// address while a lock is held).
FieldRecord* PeekTable();
void UnpeekTable();
// Address of the table while a lock is held (the block may have moved).
FieldRecord* TableAddress();

// Movable, zero-initialised text blocks behind handle keys.
std::uint32_t NewTextBlock(const char* text);
std::string BlockText(std::uint32_t key, std::size_t max = 0xFFFFFFFFu);
bool FreeBlock(std::uint32_t key);  // unlocks first; false for an unknown key
std::uint32_t DupBlockKey(std::uint32_t key);

// Slots of a KindData that hold text blocks the record owns outside the
// undo handle table: LongValueRef slots and expression keys.
struct TextBlockSlot {
    std::uint8_t* at;
    bool isRef;  // LongValueRef slot; otherwise a bare u32 key
};
std::vector<TextBlockSlot> TextBlockSlots(int kind, KindData& kd);
std::uint32_t SlotKey(const TextBlockSlot& s);
void ClearSlot(const TextBlockSlot& s);
void SetSlotKey(const TextBlockSlot& s, std::uint32_t key);
// Releases a text block a KindData held: freed now unless the table or the
// undo snapshot still refers to it elsewhere (the undo diff then keeps a
// copy of it and frees the original).
void ReleaseTextBlock(std::uint32_t key, const void* owner);
bool TableOrSnapshotHoldsKey(std::uint32_t key, const void* except);

// Undo bookkeeping called by the table lock.
void TakeSnapshot(FieldRecord* table, int slots);
void RecordTableDiff();
void RemoveFromSelection(int index);

RECT RecordRect(const FieldRecord& rec);
// The view repaints the field's rectangle.
void InvalidateField(const FieldRecord& rec);
// The sizing frame goes round the field (in device units).
void SetTrackRectOf(const FieldRecord& rec);

// Kinds whose long data (record offset 240) is a global memory block.
bool HasDataBlock(int kind);
char MarkerOf(int kind, const KindData& kd);  // 0 for kinds without one

int CompareNames(const char* a, const char* b);  // case-insensitive, 14-byte slots
std::string NameOf(const KindData& kd);

}  // namespace detail
}  // namespace tg
