// Cut, Copy and Paste of label fields through the Windows clipboard. Every
// count and size read back from a block is checked against the block
// first: it may come from another program.
#include "tg_field_clipboard.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include "tg_app_state.h"
#include "tg_bytes.h"
#include "tg_field_editing.h"
#include "tg_label_doc.h"
#include "tg_label_file.h"
#include "tg_lang.h"
#include "tg_main_window.h"
#include "tg_model.h"
#include "tg_text_ids.h"
#include "tg_view.h"
#include "tg_view_frame.h"

namespace tgview {
namespace {

// Corners and cut flag of the last successful copy in this run. Pasting needs them because the
// clipboard block itself carries neither.
ClipCopyState g_copy;

void ShowError(HWND hwnd, const char* argument) {
    tg::ShowMessage(hwnd, tg::IDS_ERROR, argument, MB_OK | MB_ICONSTOP);
}
void ShowErrorText(HWND hwnd, int text) { ShowError(hwnd, tg::MessageText(text)); }

// Call with the clipboard open. On failure it reports the error and closes the clipboard itself,
// so the caller just returns and must not close it again.
bool RegisterFormats(HWND hwnd) {
    tg::AppState& app = tg::App();
    if (!app.clipboardFormats[0] || !app.clipboardFormats[1]) tg::RegisterFieldClipboardFormats();
    if (app.clipboardFormats[0] && app.clipboardFormats[1]) return true;
    ShowErrorText(hwnd, tg::IDS_CLIPERROR);
    CloseClipboard();
    return false;
}

RECT RectOf(const tg::FieldRecord& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

void OffsetRecord(tg::FieldRecord& r, int dx, int dy) {
    r.left += dx, r.right += dx, r.top += dy, r.bottom += dy;
    // A bitmap at a free angle also keeps the rectangle it had before turning, in the order left,
    // top, right, bottom. Both must shift together, or the two would no longer describe the same
    // place.
    if (r.kind == tg::kKindBitmap && tg::IsFreeAngle(r.rotation)) {
        std::int32_t* u = r.kd.picture.unturnedRect;
        u[0] += dx, u[2] += dx, u[1] += dy, u[3] += dy;
    }
}

// The label point at the visible top-left corner of the view.
POINT ViewOrigin() {
    const ViewMapping& m = Mapping();
    POINT v{0, 0};
    // The scroll position is scaled by window extent over viewport extent: a position of 200 with
    // extents 100 and 50 is label coordinate 400. An axis that is off stays at 0.
    if (m.h.on) v.x = MulDiv(m.h.pos, m.saved.windowExtX, m.saved.viewportExtX);
    if (m.v.on) v.y = MulDiv(m.v.pos, m.saved.windowExtY, m.saved.viewportExtY);
    return v;
}

// The point a paste refers to on the label: the mouse, or where the pop-up
// menu was opened (screen coordinates).
POINT ReferenceOnLabel(HWND hwnd, PasteSource source) {
    POINT p{};
    // By the time a pop-up command runs, the mouse has moved on to the menu item, so the point
    // where the menu was opened is taken instead.
    if (source == PasteSource::PopupMenu) p = POINT{tg::App().popupPoint[0], tg::App().popupPoint[1]};
    else GetCursorPos(&p);
    ScreenToClient(hwnd, &p);
    // The conversion works on rectangles, so the point travels as one with equal corners.
    RECT r{p.x, p.y, p.x, p.y};
    DeviceToLabel(&r, &r);
    return POINT{r.left, r.top};
}

// Returns false for an index, slot or kind that cannot be copied. A text in failure comes only
// from the data step at the end, and the caller shows a message only if there is one.
bool ItemFromField(int index, ClipItem* item, const char** failure) {
    const std::vector<tg::FieldRecord> table = tg::TableCopy();
    if (index < 0 || index >= static_cast<int>(table.size()) || !table[index].inUse) return false;
    const tg::FieldRecord& r = table[static_cast<std::size_t>(index)];
    if (r.kind < tg::kKindText || r.kind > tg::kKindRfid) return false;
    // A bitmap field without its bitmap makes no item, silently.
    if (r.kind == tg::kKindBitmap && !r.longData) return false;
    item->kind = r.kind;
    item->record = r;
    if (r.kind == tg::kKindBitmap) {
        BITMAP bm{};
        // The record in the item gets a header read from the live bitmap; if GetObjectA fails, the
        // header already in the record stays.
        if (GetObjectA(tg::SlotToHandle(r.longData), sizeof bm, &bm)) {
            const tg::BitmapHeader32 h{bm.bmType, bm.bmWidth, bm.bmHeight, bm.bmWidthBytes, bm.bmPlanes, bm.bmBitsPixel, 0};
            std::memcpy(item->record.kd.picture.bitmapHeader, &h, sizeof h);
        }
    }
    return tg::FieldDataBytes(r, item->data, failure);
}

// The caller owns the returned memory until the clipboard accepts it. It is movable because
// SetClipboardData requires that, and null means that allocation or locking failed.
HGLOBAL GlobalOf(const std::vector<std::uint8_t>& bytes) {
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes.size());
    void* p = mem ? GlobalLock(mem) : nullptr;
    if (!p) {
        if (mem) GlobalFree(mem);
        return nullptr;
    }
    std::memcpy(p, bytes.data(), bytes.size());
    GlobalUnlock(mem);
    return mem;
}

// Copies the data out, since the handle belongs to the clipboard and must be neither freed nor
// used after closing. GlobalSize may exceed the size once asked for, so the result can have extra
// bytes at its end.
std::vector<std::uint8_t> ClipboardBytes(UINT format) {
    std::vector<std::uint8_t> out;
    HANDLE h = GetClipboardData(format);
    if (!h) return out;
    const std::size_t size = GlobalSize(h);
    const auto* p = static_cast<const std::uint8_t*>(GlobalLock(h));
    if (!p) return out;
    out.assign(p, p + size);
    GlobalUnlock(h);
    return out;
}

// Selects the slots from first up to but not including end, at most kMaxSelected of them, with the
// first one focused. An empty run leaves nothing selected and the focus at -1.
void SelectRun(HWND hwnd, int first, int end) {
    tg::Selection& s = tg::Model().selection;
    s.indices.clear();
    for (int i = first; i < end && static_cast<int>(s.indices.size()) < kMaxSelected; ++i) s.indices.push_back(i);
    s.count = static_cast<int>(s.indices.size());
    s.focused = s.count ? first : -1;
    // The frame is computed from the selection, so this must come after the indices and the count
    // are set.
    Selecting().frame = GetSelectionScreenRect();
    Selecting().moveFrame = s.count > 0;
    InvalidateSelectedFields(hwnd);
}

// One item rebuilt: placed, named uniquely, added; its index or -1.
int PasteItem(ClipItem& item) {
    tg::FieldRecord& r = item.record;
    r.kind = static_cast<std::uint16_t>(item.kind);
    // Compared with the fields in the table at this moment. A copy beside its original therefore
    // loses its name, while a field that was cut can come back with it.
    CheckFieldNameUnique(r.kd.common.name);
    // A picture always comes back upright.
    if (r.kind == tg::kKindPicture) r.rotation = 0;
    return tg::AddFieldFromData(r, item.data.data(), item.data.size());
}

// A picture or bitmap whose data made none is named to the operator.
void SayNotMade(HWND hwnd, int kind) {
    if (kind == tg::kKindBitmap) MessageBoxA(hwnd, "Could not create bitmap", "Serious error:", MB_OK);
    else if (kind == tg::kKindPicture) ShowError(hwnd, "metafile:setbits");
}

}  // namespace

ClipCopyState& LastCopy() { return g_copy; }

// Layout: kind at byte 0, data length at byte 4, then the raw field record, then the variable
// data. The record is copied as it lies in memory, so reader and writer need the same record
// layout.
std::vector<std::uint8_t> PackClipItem(const ClipItem& item) {
    std::vector<std::uint8_t> out(kClipItemRecordEnd + item.data.size());
    tg::PutU32LE(out.data(), item.kind);
    tg::PutU32LE(out.data() + 4, static_cast<std::uint32_t>(item.data.size()));
    std::memcpy(out.data() + kClipItemHead, &item.record, tg::kFieldRecordSize);
    // An empty vector may give a null pointer, which memcpy must not get even for zero bytes.
    if (!item.data.empty()) std::memcpy(out.data() + kClipItemRecordEnd, item.data.data(), item.data.size());
    return out;
}

// An eight-byte start holds the magic number, a zero word and the item count; the items follow
// without gaps, each giving its own data length.
std::vector<std::uint8_t> PackClipBlock(const std::vector<ClipItem>& items) {
    std::vector<std::uint8_t> out(kClipBlockHeader);
    tg::PutU16LE(out.data(), kClipBlockMagic);
    tg::PutU16LE(out.data() + 2, 0);
    tg::PutU32LE(out.data() + 4, static_cast<std::uint32_t>(items.size()));
    for (const ClipItem& item : items) {
        const std::vector<std::uint8_t> one = PackClipItem(item);
        out.insert(out.end(), one.begin(), one.end());
    }
    return out;
}

bool ParseClipItem(const std::uint8_t* p, std::size_t size, ClipItem* item) {
    if (!p || size < kClipItemRecordEnd) return false;
    const std::uint32_t kind = tg::GetU32LE(p), length = tg::GetU32LE(p + 4);
    // The length is compared with what remains after the fixed part, not added to it, so a huge
    // value cannot overflow. With 10 bytes remaining, a length of 11 is refused. The size test
    // above keeps the subtraction from going below zero.
    if (kind < tg::kKindText || kind > tg::kKindRfid || length > size - kClipItemRecordEnd) return false;
    item->kind = kind;
    std::memcpy(&item->record, p + kClipItemHead, tg::kFieldRecordSize);
    item->data.assign(p + kClipItemRecordEnd, p + kClipItemRecordEnd + length);
    return true;
}

// Takes all items or none: the result is handed over only after the last item has parsed, and a
// failure leaves the list empty. Bytes after the last item are ignored.
bool ParseClipBlock(const std::uint8_t* p, std::size_t size, std::vector<ClipItem>* items) {
    items->clear();
    if (!p || size < kClipBlockHeader || tg::GetU16LE(p) != kClipBlockMagic) return false;
    // The count is not used to reserve memory; a false one simply fails at the first item that is
    // not there.
    const std::uint32_t count = tg::GetU32LE(p + 4);
    std::size_t at = kClipBlockHeader;
    std::vector<ClipItem> out;
    for (std::uint32_t i = 0; i < count; ++i) {
        ClipItem item;
        if (!ParseClipItem(p + at, size - at, &item)) return false;
        // An accepted item lies wholly within the block, so the position never passes the size and
        // the remaining length stays valid.
        at += kClipItemRecordEnd + item.data.size();
        out.push_back(std::move(item));
    }
    *items = std::move(out);
    return true;
}

// Returns 0 for a missing or empty name, -1 for a name no field in use has, else the slot of the
// field that has it. In that last case the caller's name is wiped, leaving the field unnamed.
int CheckFieldNameUnique(char* name) {
    if (!name || !name[0]) return 0;
    // Both lengths are bounded by the array, as a name that fills it completely has no terminating
    // zero.
    const std::size_t n = strnlen(name, sizeof(tg::KindData{}.common.name));
    const std::vector<tg::FieldRecord> table = tg::TableCopy();
    for (std::size_t i = 0; i < table.size(); ++i) {
        const tg::FieldRecord& r = table[i];
        if (!r.inUse) continue;
        const std::size_t m = strnlen(r.kd.common.name, sizeof r.kd.common.name);
        if (m == n && std::memcmp(r.kd.common.name, name, n) == 0) {
            std::memset(name, 0, n);
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Returns 1 on success, else 0. One field that cannot be copied stops the whole operation, and as
// the clipboard is opened only after all are packed, its former contents then survive.
int CopyFieldsToClipboard(HWND hwnd, const std::vector<int>& list, bool cut) {
    if (list.empty()) return 0;
    if (!tg::Model().table) {
        // A list of fields but no field table: nothing to copy, and the
        // clipboard keeps what it holds.
        tg::ShowMessage(hwnd, tg::IDS_NOFIELD, "", MB_ICONEXCLAMATION);
        return 0;
    }
    try {
        std::vector<ClipItem> items;
        // The extreme start values make the first field set all four corners. The inner min and
        // max allow for fields whose left and right, or top and bottom, are exchanged.
        POINT topLeft{LONG_MAX, LONG_MAX}, bottomRight{LONG_MIN, LONG_MIN};
        for (int index : list) {
            ClipItem item;
            const char* failure = "";
            if (!ItemFromField(index, &item, &failure)) {
                if (failure && failure[0]) ShowError(hwnd, failure);
                return 0;
            }
            const RECT r = RectOf(item.record);
            topLeft.x = std::min(topLeft.x, std::min(r.left, r.right));
            topLeft.y = std::min(topLeft.y, std::min(r.top, r.bottom));
            bottomRight.x = std::max(bottomRight.x, std::max(r.left, r.right));
            bottomRight.y = std::max(bottomRight.y, std::max(r.top, r.bottom));
            items.push_back(std::move(item));
        }
        // The block holds exactly its items, whatever the memory block's size.
        HGLOBAL block = GlobalOf(PackClipBlock(items));
        if (!block) {
            ShowErrorText(hwnd, tg::IDS_NOMEMORY);
            return 0;
        }
        if (!OpenClipboard(hwnd)) {
            GlobalFree(block);
            ShowErrorText(hwnd, tg::IDS_CLIPERROR);
            return 0;
        }
        if (!RegisterFormats(hwnd)) {
            // RegisterFormats has already closed the clipboard, but the block is still ours to
            // free.
            GlobalFree(block);
            return 0;
        }
        // Emptying also makes this window the clipboard's owner, so it has to precede
        // SetClipboardData.
        EmptyClipboard();
        const bool set = SetClipboardData(tg::App().clipboardFormats[1], block) != nullptr;
        // After a successful SetClipboardData the system owns the block and it must not be freed
        // here.
        if (!set) GlobalFree(block);
        if (!CloseClipboard() || !set) {
            ShowErrorText(hwnd, tg::IDS_CLIPERROR);
            return 0;
        }
        // Remembered only now that the clipboard holds the data. For the same reason the deletion
        // of cut fields comes last: any earlier failure leaves the label as it was.
        g_copy = ClipCopyState{topLeft, bottomRight, cut, true};
        if (cut) {
            HideSelectionMarks();
            tg::ModelState& m = tg::Model();
            tg::FieldTableLock(m.table);
            std::vector<int> doomed = list;
            // Highest index first: a list of 2, 5, 3 is deleted as 5, 3, 2, so removing one field
            // cannot shift another that is still to go.
            std::sort(doomed.rbegin(), doomed.rend());
            for (int index : doomed) tg::DeleteField(index);
            tg::FieldTableUnlock(m.table);
            m.selection = tg::Selection{};
            tg::SetLabelChanged(true);
            if (hwnd) InvalidateRect(hwnd, nullptr, TRUE);
        }
        return 1;
    } catch (const std::bad_alloc&) {
        ShowErrorText(hwnd, tg::IDS_NOMEMORY);
        return 0;
    }
}

// Returns the number of fields added. It reads and checks the clipboard, closes it, works out one
// shift for the whole group, and then adds the items one by one.
int PasteClipboardFields(HWND hwnd, PasteSource source) {
    if (!tg::Doc().labelOpen) return 0;
    if (!OpenClipboard(hwnd)) {
        ShowErrorText(hwnd, tg::IDS_CLIPERROR);
        return 0;
    }
    if (!RegisterFormats(hwnd)) return 0;
    const tg::AppState& app = tg::App();
    std::vector<ClipItem> items;
    bool found = false, sound = false, single = false;
    try {
        // The block of several fields is preferred; the one-field format is read only when no
        // block is offered.
        if (IsClipboardFormatAvailable(app.clipboardFormats[1])) {
            found = true;
            const std::vector<std::uint8_t> bytes = ClipboardBytes(app.clipboardFormats[1]);
            sound = ParseClipBlock(bytes.data(), bytes.size(), &items);
        } else if (IsClipboardFormatAvailable(app.clipboardFormats[0])) {
            found = single = true;
            const std::vector<std::uint8_t> bytes = ClipboardBytes(app.clipboardFormats[0]);
            ClipItem item;
            sound = ParseClipItem(bytes.data(), bytes.size(), &item);
            if (sound) items.push_back(std::move(item));
        }
    } catch (const std::bad_alloc&) {
        // Lack of memory is treated like unreadable data, so that control still reaches the
        // CloseClipboard below.
        sound = false;
        items.clear();
    }
    if (!CloseClipboard()) ShowErrorText(hwnd, tg::IDS_CLIPERROR);
    if (!found) {
        ShowErrorText(hwnd, tg::IDS_CLIPEMPTY);
        return 0;
    }
    HideSelectionMarks();
    tg::ModelState& m = tg::Model();
    m.selection = tg::Selection{};
    if (!sound || items.empty()) {
        if (hwnd) InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    }
    // Where the copied group goes: offset by the mouse's distance from the
    // copy's corner when the mouse is on the label and the group fits there,
    // else its corner at the visible corner of the view; after a cut the
    // fields come back to the places they were copied from.
    const tg::LabelSettings& s = m.settings;
    POINT topLeft = g_copy.topLeft, bottomRight = g_copy.bottomRight;
    if (!g_copy.valid || single) {
        // Another run's copy: the corners of the pasted items themselves.
        topLeft = POINT{LONG_MAX, LONG_MAX}, bottomRight = POINT{LONG_MIN, LONG_MIN};
        for (const ClipItem& item : items) {
            const RECT r = RectOf(item.record);
            topLeft.x = std::min(topLeft.x, std::min(r.left, r.right));
            topLeft.y = std::min(topLeft.y, std::min(r.top, r.bottom));
            bottomRight.x = std::max(bottomRight.x, std::max(r.left, r.right));
            bottomRight.y = std::max(bottomRight.y, std::max(r.top, r.bottom));
        }
    }
    const POINT p = ReferenceOnLabel(hwnd, source);
    // The group must end short of the label's far edges. On a label 400 wide a group of 100 fits
    // with the mouse at 299, but not at 300, since 400 is no longer below the width.
    const bool fits = p.x >= 0 && p.y >= 0 && p.x < s.width && p.y < s.height &&
                      p.x + bottomRight.x - topLeft.x < s.width && p.y + bottomRight.y - topLeft.y < s.height;
    const POINT v = ViewOrigin();
    const bool back = g_copy.valid && g_copy.cut;
    POINT shift{0, 0};
    // A single item of the one-field format goes to the view's corner.
    if (!back) shift = !single && source != PasteSource::Menu && fits ? POINT{p.x - topLeft.x, p.y - topLeft.y}
                                                                      : POINT{v.x - topLeft.x, v.y - topLeft.y};
    // The slots from here to the count after the loop are the ones selected at the end.
    const int first = m.slotCount;
    int pasted = 0, room = 0;
    int used = 0;
    // Only slots in use count towards the limit, not the number of slots.
    for (const tg::FieldRecord& r : tg::TableCopy()) used += r.inUse ? 1 : 0;
    std::vector<int> notMade;  // kinds, named once the table is unlocked
    // Room for every item now, so that push_back needs no memory while the table is locked.
    notMade.reserve(items.size());
    // Nothing below throws while the table is locked.
    tg::FieldTableLock(m.table);
    for (ClipItem& item : items) {
        if (used >= kMaxLabelFields) {
            // With 498 fields in use and 5 items, two go in, the limit of 500 is reached and 3
            // remain for the note at the end.
            room = static_cast<int>(items.size()) - pasted;
            break;
        }
        OffsetRecord(item.record, shift.x, shift.y);
        // An item that cannot be made is skipped, and the rest are still pasted.
        if (PasteItem(item) < 0) {
            notMade.push_back(static_cast<int>(item.kind));
            continue;
        }
        ++pasted;
        ++used;
    }
    tg::FieldTableUnlock(m.table);
    for (int kind : notMade) SayNotMade(hwnd, kind);
    if (pasted) tg::SetLabelChanged(true);
    if (hwnd) {
        InvalidateRect(hwnd, nullptr, TRUE);
        UpdateWindow(hwnd);
    }
    SelectRun(hwnd, first, m.slotCount);
    if (room > 0) {
        // The table holds 500 fields: what did not fit is said.
        const std::string note = "paste: " + std::to_string(pasted) + " of " + std::to_string(pasted + room) +
                                 " fields, " + std::to_string(kMaxLabelFields) + " at most";
        ShowError(hwnd, note.c_str());
    }
    return pasted;
}

}  // namespace tgview
