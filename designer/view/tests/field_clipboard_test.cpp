// The field clipboard's blocks without a window: their layout, their
// checks against damaged blocks, unique names of pasted fields, and the
// copies that make no block.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "process_windows.h"
#include "tg_app_state.h"
#include "tg_field_clipboard.h"
#include "tg_label_doc.h"
#include "tg_lang.h"
#include "tg_model.h"
#include "tg_text_ids.h"
#include "tg_utils.h"

namespace {

// Writes the kind into both the item and its record, since a block holds each. The derived values
// make items tell apart after a round trip: kind 8 gets left 80, and each data byte equals the
// kind.
tgview::ClipItem Item(int kind, std::size_t dataBytes) {
    tgview::ClipItem item;
    item.kind = static_cast<std::uint32_t>(kind);
    item.record.kind = static_cast<std::uint16_t>(kind);
    item.record.left = 10 * kind;
    item.data.assign(dataBytes, static_cast<std::uint8_t>(kind));
    return item;
}

TEST(FieldClipboardBlock, ThreeFieldsMakeAHeaderAndTheirItemsBackToBack) {
    const std::vector<tgview::ClipItem> items{Item(tg::kKindText, 30), Item(tg::kKindRectangle, 0),
                                              Item(tg::kKindQrCode, 11)};
    const std::vector<std::uint8_t> block = tgview::PackClipBlock(items);
    // An 8-byte block header, then for each item 316 bytes of fixed part followed directly by its
    // data, with no padding: 8 + 346 + 316 + 327 = 997.
    ASSERT_EQ(block.size(), 8u + (316 + 30) + 316 + (316 + 11));
    EXPECT_EQ(block[0], 0xEE);
    EXPECT_EQ(block[1], 0x77);
    // ORing the bytes gives 0 only when each of them is 0, so one check covers the upper half of
    // the magic; the same trick covers the count's upper bytes and the box's data size.
    EXPECT_EQ(block[2] | block[3], 0);
    EXPECT_EQ(block[4], 3);
    EXPECT_EQ(block[5] | block[6] | block[7], 0);
    // The box's item: kind 8, no data, its record.
    const std::size_t box = 8 + 316 + 30;
    EXPECT_EQ(block[box], tg::kKindRectangle);
    EXPECT_EQ(block[box + 4] | block[box + 5] | block[box + 6] | block[box + 7], 0);
    std::vector<tgview::ClipItem> back;
    ASSERT_TRUE(tgview::ParseClipBlock(block.data(), block.size(), &back));
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[2].data, items[2].data);
    // Left is 10 times the kind, so 80 shows that the rectangle's own record came back, not a
    // neighbour's.
    EXPECT_EQ(back[1].record.left, 80);
    EXPECT_EQ(tgview::PackClipItem(items[1]).size(), 316u);
}

TEST(FieldClipboardBlock, AWrongMagicOrASizePastTheBlockGivesNothing) {
    // The damage below relies on this layout: the first item starts at byte 8, with its kind at +0
    // and its data size at +4, low byte first.
    const std::vector<std::uint8_t> good = tgview::PackClipBlock({Item(tg::kKindText, 40), Item(tg::kKindLine, 0)});
    std::vector<tgview::ClipItem> items;
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"wrong magic", good});
    cases.back().bytes[0] = 0x11;
    cases.push_back({"cut short", std::vector<std::uint8_t>(good.begin(), good.end() - 1)});
    cases.push_back({"count too high", good});
    // The block holds two items, so a count of 3 sends the parser looking for an item beyond the
    // end.
    cases.back().bytes[4] = 3;
    cases.push_back({"data size past the end", good});
    // The size 40 is stored as 28 00 00 00 in hex; changing its first and last bytes makes it
    // 0x7F0000FF, far more than the block holds.
    cases.back().bytes[8 + 4] = 0xFF, cases.back().bytes[8 + 7] = 0x7F;
    cases.push_back({"kind out of range", good});
    cases.back().bytes[8] = 18;
    // Six bytes end inside the 8-byte header, in the middle of the count.
    cases.push_back({"header only", std::vector<std::uint8_t>(good.begin(), good.begin() + 6)});
    for (const Case& c : cases) {
        // A leftover item goes in first, so the empty check proves that a failed parse clears the
        // caller's vector rather than just adding nothing to it.
        items.push_back(tgview::ClipItem{});
        EXPECT_FALSE(tgview::ParseClipBlock(c.bytes.data(), c.bytes.size(), &items)) << c.what;
        EXPECT_TRUE(items.empty()) << c.what;
    }
    // The undamaged block must still parse, otherwise the refusals above would prove nothing.
    EXPECT_TRUE(tgview::ParseClipBlock(good.data(), good.size(), &items));
}

TEST(FieldClipboardNames, ANameInUseIsClearedAndAnEmptyOneStays) {
    tg::ResetModel();
    tg::UndoInit();
    tg::KindData kd{};
    // Copies no terminator; the zeroed KindData supplies it.
    std::memcpy(kd.common.name, "LOT", 3);
    tg::AddField(0, 0, 10, 10, &kd, tg::kKindRectangle, 0, 0, 0, 0);
    // Writable arrays, because the check clears a name in use in place.
    char taken[14] = "LOT", fresh[14] = "LOT2", empty[14] = "";
    // 0 is returned both for a name that was cleared and for one that was already empty; -1 means
    // the name was free and is left alone.
    EXPECT_EQ(tgview::CheckFieldNameUnique(taken), 0);
    EXPECT_STREQ(taken, "");
    EXPECT_EQ(tgview::CheckFieldNameUnique(fresh), -1);
    EXPECT_STREQ(fresh, "LOT2");
    EXPECT_EQ(tgview::CheckFieldNameUnique(empty), 0);
    tg::UndoFree();
    tg::ResetModel();
}

constexpr int kMessageBoxText = 0xFFFF, kMessageBoxIcon = 0x0440;

struct ShownBox {
    bool shown = false, exclamation = false;
    std::string text;
};

// What a message box that act shows on this thread says; another thread
// reads it and presses its OK.
ShownBox WatchMessageBox(const std::function<void()>& act) {
    ShownBox box;
    std::atomic<bool> done{false};
    std::thread watcher([&] {
        // When act shows no box, done ends the polling and the result keeps shown as false.
        while (!done) {
            HWND w = tgtest::FindProcessWindow(GetCurrentProcessId(), "#32770");
            if (w && IsWindowVisible(w)) {
                char text[256] = {};
                GetDlgItemTextA(w, kMessageBoxText, text, sizeof text);
                box.text = text;
                const auto icon = reinterpret_cast<HICON>(SendDlgItemMessageA(w, kMessageBoxIcon, STM_GETICON, 0, 0));
                // Loading a system icon yields a shared handle, so comparing handles identifies
                // the icon; the null test keeps two failed lookups from counting as a match.
                box.exclamation = icon && icon == LoadIconA(nullptr, IDI_EXCLAMATION);
                box.shown = true;
                // Posted, not sent, so the watcher doesn't wait for the box to close.
                PostMessageA(w, WM_COMMAND, IDOK, 0);
                return;
            }
            Sleep(10);
        }
    });
    act();
    done = true;
    // The watcher writes the result without a lock; joining first makes it complete and safe to
    // read here.
    watcher.join();
    return box;
}

void PutText(const char* text) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // The clipboard takes movable memory, and once SetClipboardData succeeds the system owns it,
    // so it is not freed here.
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, std::strlen(text) + 1);
    std::memcpy(GlobalLock(mem), text, std::strlen(text) + 1);
    GlobalUnlock(mem);
    SetClipboardData(CF_TEXT, mem);
    CloseClipboard();
}

// The text is copied out before the clipboard closes, as the handle stays the clipboard's. A
// clipboard that can't be opened or has no text gives an empty string, which fails a comparison
// with "kept".
std::string ClipboardText() {
    std::string out;
    if (!OpenClipboard(nullptr)) return out;
    if (HANDLE h = GetClipboardData(CF_TEXT)) {
        if (const char* p = static_cast<const char*>(GlobalLock(h))) out = p;
        GlobalUnlock(h);
    }
    CloseClipboard();
    return out;
}

// A copy asked for fields of a label without a field table says so with
// the exclamation mark; a bitmap field without its bitmap makes no item
// and says nothing. Neither touches the clipboard, and a cut deletes
// nothing.
TEST(FieldClipboardCopy, FieldsWithoutATableOrABitmapMakeNoBlockAndLeaveTheClipboard) {
    const char* bin = std::getenv("TAGMARO_BIN");
    ASSERT_NE(bin, nullptr);
    ASSERT_TRUE(tg::OpenLanguageFile((std::string(bin) + "\\eng.lng").c_str()));
    ASSERT_EQ(tg::LoadTextList(tg::Program().messageTable, tg::kMessageCount), 1);
    // The expected message comes from the loaded table, so the test follows the language file's
    // wording; the table must be loaded first.
    const std::string noField = tg::MessageText(tg::IDS_NOFIELD);
    ASSERT_FALSE(noField.empty());
    struct Case {
        const char* what;
        int kind;  // the one field of the label; 0: no field table
        bool cut;
        bool box;
    };
    const Case cases[] = {{"no field table", 0, false, true},
                          {"no field table, cut", 0, true, true},
                          {"bitmap without its bitmap", tg::kKindBitmap, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tg::ResetModel();
        tg::UndoInit();
        if (c.kind) {
            // Zeroed data gives the bitmap field no bitmap.
            tg::KindData kd{};
            tg::AddField(0, 0, 100, 100, &kd, static_cast<std::uint16_t>(c.kind), 0, 0, 0, 0);
        }
        PutText("kept");
        // Starts at a value other than the expected 0, so the 0 must come from the call.
        int result = -1;
        const ShownBox box = WatchMessageBox([&] { result = tgview::CopyFieldsToClipboard(nullptr, {0}, c.cut); });
        EXPECT_EQ(result, 0);
        EXPECT_EQ(box.shown, c.box);
        if (c.box) {
            EXPECT_EQ(box.text, noField);
            EXPECT_TRUE(box.exclamation) << "not the exclamation mark";
        }
        EXPECT_EQ(ClipboardText(), "kept");
        if (c.kind) {
            EXPECT_EQ(tg::TableCopy().size(), 1u) << "the cut deleted the field";
        }
        tg::UndoFree();
        tg::ResetModel();
    }
    tg::FreeTextList(tg::Program().messageTable, tg::kMessageCount);
    tg::CloseLanguageFile();
}

// Paste while no label is open does nothing: no message, the clipboard as
// it was.
TEST(FieldClipboardCopy, PasteWithoutALabelDoesNothing) {
    // Leaves no label open, whatever earlier tests did to the shared document state.
    tg::ResetDoc();
    PutText("kept");
    int result = -1;
    const ShownBox box =
        WatchMessageBox([&] { result = tgview::PasteClipboardFields(nullptr, tgview::PasteSource::Keyboard); });
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(box.shown) << box.text;
    EXPECT_EQ(ClipboardText(), "kept");
}

}  // namespace
