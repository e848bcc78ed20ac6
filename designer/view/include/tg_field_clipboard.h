// Label fields on the Windows clipboard in the private formats
// "LABELMFIELD" (a block of items) and "LABELFIELD" (one item): each item
// is a field's kind, the size of its data, its 308-byte record and the
// data the record refers to, so that another running Tagdesk can rebuild
// the field whole.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tg_field_record.h"

namespace tgview {

constexpr std::uint16_t kClipBlockMagic = 30702;  // 0x77EE
constexpr std::size_t kClipBlockHeader = 8;
constexpr std::size_t kClipItemHead = 8;
constexpr std::size_t kClipItemRecordEnd = kClipItemHead + tg::kFieldRecordSize;  // 316
// The field table's room: a paste stops there.
constexpr int kMaxLabelFields = 500;

struct ClipItem {
    std::uint32_t kind = 0;
    tg::FieldRecord record{};
    std::vector<std::uint8_t> data;
};

// One item's bytes.
std::vector<std::uint8_t> PackClipItem(const ClipItem& item);
// The block of several items.
std::vector<std::uint8_t> PackClipBlock(const std::vector<ClipItem>& items);
// The items of a block of size bytes: false when its magic is wrong or any
// count or size reaches past the block (nothing is taken then).
bool ParseClipBlock(const std::uint8_t* p, std::size_t size, std::vector<ClipItem>* items);
// One item without a header, checked likewise.
bool ParseClipItem(const std::uint8_t* p, std::size_t size, ClipItem* item);

// The name of a pasted field that another field of the label has already
// is cleared: that field's index, or -1 (0 for an empty name).
int CheckFieldNameUnique(char* name);

// Where a paste came from: the keyboard's paste goes to the mouse, a
// pop-up menu's to where the menu was opened, the menu bar's to the view's
// visible corner.
enum class PasteSource { Menu, Keyboard, PopupMenu };
// The edit commands: Cut and Clear (cut), Copy and Paste.
int CopyFieldsToClipboard(HWND hwnd, const std::vector<int>& list, bool cut);
int PasteClipboardFields(HWND hwnd, PasteSource source);

// The copy's corners and cut flag, kept for the pastes.
struct ClipCopyState {
    POINT topLeft{}, bottomRight{};
    bool cut = false;
    bool valid = false;
};
ClipCopyState& LastCopy();

}  // namespace tgview
