// Tagdesk.exe's view periphery on the screen: a label larger than the
// window scrolled to its far corner, where the mouse selects the field;
// new fields placed where the mouse last pointed; the rulers shown by the
// View menu's command; fields copied, cut and pasted through the Windows
// clipboard, within one label and from one Tagdesk run into another.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "kormin_print.h"
#include "oracle.h"
#include "pixels.h"
#include "program_folder.h"
#include "tg_driver_contract.h"
#include "tg_label_doc.h"
#include "tg_label_file.h"
#include "tg_model.h"
#include "tg_shell_res.h"
#include "ui_driver.h"

namespace tgtest_app {
namespace {

constexpr int kLongWait = 30000;
constexpr int kBigWidth = 2000, kBigLength = 3000;  // label units: 200 x 300 mm
constexpr RECT kFarBox{1850, 2850, 1950, 2950};
constexpr int kTextDialogName = 1451, kTextDialogData = 1461;
constexpr int kDotsPerMm = 8;  // Kormin's default printer

using tgui::Mouse;
using tgui::Send;

int Px(int units) { return tgtest::RealSizePixels(units); }

// The mouse, the screen's pointer too, moved to a client point.
void PointAt(HWND main, POINT p) {
    POINT screen = p;
    ClientToScreen(main, &screen);
    SetCursorPos(screen.x, screen.y);
    Send(main, WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
}

// A click at a client point, the screen's pointer there too.
void ClickAt(HWND main, POINT p) {
    POINT screen = p;
    ClientToScreen(main, &screen);
    SetCursorPos(screen.x, screen.y);
    Mouse(main, WM_LBUTTONDOWN, p);
    Mouse(main, WM_LBUTTONUP, p);
}

// The bottom of the view: the status bar's top when it shows.
int ViewBottom(HWND main) {
    RECT client{};
    GetClientRect(main, &client);
    HWND status = FindWindowExA(main, nullptr, STATUSCLASSNAMEA, nullptr);
    RECT bar{};
    if (status && IsWindowVisible(status) && GetWindowRect(status, &bar)) {
        MapWindowPoints(nullptr, main, reinterpret_cast<POINT*>(&bar), 2);
        return bar.top;
    }
    return client.bottom;
}

void Key(HWND main, WPARAM vk) {
    Send(main, WM_KEYDOWN, vk, 1);
    Send(main, WM_KEYUP, vk, 0xC0000001);
}

tg::KindData Named(const char* name) {
    tg::KindData kd{};
    std::memcpy(kd.common.name, name, std::strlen(name));
    return kd;
}

RECT g_box{};

void AddBox() {
    tg::KindData kd = Named("B1");
    tg::AddField(g_box.left, g_box.top, g_box.right, g_box.bottom, &kd, tg::kKindRectangle, 0, 0, 0, 0);
}

// A text, a Code 128, a QR Code, a picture and a box.
void AddFiveKinds() {
    tg::KindData text = WindowsFontText("T1", "HELLO");
    tg::AddField(100, 40, 400, 110, &text, tg::kKindText, 0, 0, 0, 0);
    tg::KindData bar = Named("C128");
    std::strcpy(bar.barcode.value, "TAGMARO128");
    bar.barcode.marker = ' ';
    bar.barcode.barType = BC_CODE128;
    bar.barcode.barHeight = 100;
    bar.barcode.moduleWidth = 3;
    bar.barcode.ratio = tg::kBarRatioCode3;
    tg::AddField(100, 140, 600, 240, &bar, tg::kKindBarcode, 0, 0, 0, 0);
    tg::KindData qr = Named("QR");
    qr.qr.marker = tg::kSourceFixed;
    qr.qr.moduleSize = qr.qr.moduleSize2 = 5;
    qr.qr.model = 1;
    qr.qr.ecLevel = 1;
    tg::AddField(650, 40, 820, 210, &qr, tg::kKindQrCode, 0, 0, 0, 0);
    tg::ModelState& m = tg::Model();
    tg::StoreFieldDataBlock(m.tablePtr[m.lastAdded], "TAGMARO QR");
    HDC dc = CreateMetaFileA(nullptr);
    SetWindowExtEx(dc, 200, 100, nullptr);
    PatBlt(dc, 0, 0, 100, 100, BLACKNESS);
    HMETAFILE picture = CloseMetaFile(dc);
    tg::KindData pic = Named("PIC");
    pic.picture.mapModeOrBitmap2 = MM_ANISOTROPIC;
    tg::AddField(100, 270, 300, 370, &pic, tg::kKindPicture, 0, tg::HandleToSlot(picture), 0, 0);
    g_box = RECT{400, 270, 500, 370};
    AddBox();
}

void AddNothing() {}

// A label of w x l with the fields add makes; the model is left empty.
void WriteLabel(const std::string& path, int w, int l, void (*add)()) {
    BeginModelLabel();
    add();
    ASSERT_TRUE(EndModelLabel(path, w, l));
}

void WriteBoxLabel(const std::string& path, int w, int l, const RECT& box) {
    g_box = box;
    WriteLabel(path, w, l, AddBox);
}

std::vector<tg::FieldRecord> ReadFields(const std::string& path) {
    tg::ResetModel();
    tg::ResetDoc();
    std::vector<tg::FieldRecord> used;
    if (tg::ReadLabelFile(path.c_str(), "EDGE.LBL") == 1)
        for (const tg::FieldRecord& r : tg::TableCopy())
            if (r.inUse) used.push_back(r);
    tg::ResetModel();
    tg::ResetDoc();
    return used;
}

// Page Down and the horizontal bar scroll the big label to its end: its
// far corner is the client's far corner. The far box's centre there.
POINT ScrollToFarBox(HWND main) {
    for (int i = 0; i < 8; ++i) Key(main, VK_NEXT);
    Send(main, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 30000), 0);
    tgui::RunWaitingMessages();
    RECT client{};
    GetClientRect(main, &client);
    return POINT{client.right - (Px(kBigWidth) - Px((kFarBox.left + kFarBox.right) / 2)),
                 ViewBottom(main) - (Px(kBigLength) - Px((kFarBox.top + kFarBox.bottom) / 2))};
}

class TagdeskViewEdge : public ::testing::Test {
protected:
    HWND Start(const std::string& name, int w, int l, const RECT& box, const std::string& ini = {}, SIZE window = {900, 600},
               void (*add)() = nullptr) {
        FolderOptions options = options_;
        options.moreIni = ini;
        dir_ = MakeProgramFolder(name, options);
        if (prepare_) prepare_(dir_);
        label_ = dir_ + "\\EDGE.LBL";
        if (add) WriteLabel(label_, w, l, add);
        else WriteBoxLabel(label_, w, l, box);
        if (!tgui::Start(program_, dir_ + "\\Tagdesk.exe", "\"" + label_ + "\" -E", dir_)) return nullptr;
        HWND main = tgui::WaitForWindow(program_.Id(), "Tagmaro32", "", kLongWait);
        if (main) SetWindowPos(main, HWND_TOPMOST, 0, 0, window.cx, window.cy, SWP_SHOWWINDOW);
        tgui::RunWaitingMessages();
        return main;
    }
    // A 100 x 80 mm label whose box B1 at (10 mm, 15 mm) is selected and
    // copied.
    HWND StartWithACopiedBox(const std::string& name) {
        HWND main = Start(name, 1000, 800, RECT{100, 150, 200, 250});
        if (!main) return nullptr;
        ClickAt(main, POINT{Px(150), Px(200)});
        Send(main, WM_COMMAND, CMD_COPY, 0);
        return main;
    }
    std::vector<tg::FieldRecord> SaveAndClose(HWND main) {
        Send(main, WM_COMMAND, CMD_SAVE, 0);
        PostMessageA(main, WM_CLOSE, 0, 0);
        EXPECT_EQ(program_.Wait(kLongWait), 0u);
        return ReadFields(label_);
    }
    std::string dir_, label_;
    tgui::Process program_;
    FolderOptions options_;                           // the program folder's set-up
    std::function<void(const std::string&)> prepare_;  // changes to the folder before the start
};

// A 200 x 300 mm label at real size does not fit 640 x 480: Page Down and
// the horizontal bar bring its far corner into view, and a click there
// selects the box, which the arrow key then moves.
TEST_F(TagdeskViewEdge, ALabelLargerThanTheWindowIsScrolledToItsFarCornerWhereTheMouseSelectsTheField) {
    HWND main = Start("view_edge_scroll", kBigWidth, kBigLength, kFarBox, {}, SIZE{640, 480});
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(GetWindowLongA(main, GWL_STYLE) & WS_VSCROLL) << "no vertical scroll bar";
    EXPECT_TRUE(GetWindowLongA(main, GWL_STYLE) & WS_HSCROLL) << "no horizontal scroll bar";
    const POINT at = ScrollToFarBox(main);
    ClickAt(main, at);
    Key(main, VK_RIGHT);
    const auto fields = SaveAndClose(main);
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_GT(fields[0].left, kFarBox.left) << "the click at the far corner selected nothing";
    EXPECT_EQ(fields[0].top, kFarBox.top);
}

// The far box selected, the view scrolled back to the top and shown
// whole: back at real size the view goes to the selected box again, where
// a click finds it.
TEST_F(TagdeskViewEdge, BackAtRealSizeTheViewShowsTheSelectedField) {
    HWND main = Start("view_edge_refocus", kBigWidth, kBigLength, kFarBox, {}, SIZE{640, 480});
    ASSERT_NE(main, nullptr);
    const POINT at = ScrollToFarBox(main);
    ClickAt(main, at);
    Send(main, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 0), 0);
    Send(main, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 0), 0);
    Send(main, WM_COMMAND, CMD_VIEW_WHOLE, 0);
    Send(main, WM_COMMAND, CMD_VIEW_REALSIZE, 0);
    tgui::RunWaitingMessages();
    // The box is centred as far as the label lets: at the far corner.
    Send(main, WM_COMMAND, CMD_UNSELECT_ALL, 0);
    ClickAt(main, at);
    Key(main, VK_RIGHT);
    const auto fields = SaveAndClose(main);
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_GT(fields[0].left, kFarBox.left) << "back at real size the view did not show the box";
}

// Five notches of the wheel scroll the view 15 mm down and, with Shift,
// across (a notch is three 1 mm lines): the box shows that far up and
// left, where a click selects it; the wheel back brings it home, where a
// click selects it again. (The scroll bars of another process cannot be
// read here, so the clicks tell where the label is.)
TEST_F(TagdeskViewEdge, TheMouseWheelScrollsTheLabelDownAndWithShiftAcross) {
    constexpr RECT kBox{100, 400, 300, 600};
    constexpr int kNotches = 5, kScrolled = 150;  // label units
    HWND main = Start("view_edge_wheel", kBigWidth, kBigLength, kBox, {}, SIZE{640, 480});
    ASSERT_NE(main, nullptr);
    auto wheel = [&](int notches, bool shift) {
        Send(main, WM_MOUSEWHEEL, MAKEWPARAM(shift ? MK_SHIFT : 0, notches * WHEEL_DELTA), MAKELPARAM(100, 100));
    };
    wheel(-kNotches, false);
    wheel(-kNotches, true);
    tgui::RunWaitingMessages();
    // Unscrolled this point is above and left of the box.
    ClickAt(main, POINT{Px(kBox.left + 100 - kScrolled), Px(kBox.top + 20 - kScrolled)});
    Key(main, VK_RIGHT);
    Send(main, WM_COMMAND, CMD_UNSELECT_ALL, 0);
    wheel(kNotches, false);
    wheel(kNotches, true);
    tgui::RunWaitingMessages();
    // Had the wheel not scrolled back, this point would be below and right of the box.
    ClickAt(main, POINT{Px(kBox.left + 100), Px(kBox.bottom - 20)});
    Key(main, VK_DOWN);
    const auto fields = SaveAndClose(main);
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_GT(fields[0].left, kBox.left) << "the click on the box scrolled up and left selected nothing";
    EXPECT_GT(fields[0].top, kBox.top) << "the click on the box scrolled back selected nothing";
}

// The mouse last at (40 mm, 25 mm): a new box from the Field menu's
// sheet lands there, a second one below it, and a new text from its
// dialog beside them where the mouse went next.
TEST_F(TagdeskViewEdge, NewFieldsLandWhereTheMouseLastPointedAndASecondDoesNotCoverTheFirst) {
    HWND main = Start("view_edge_new_fields", 1000, 800, RECT{10, 10, 60, 60});
    ASSERT_NE(main, nullptr);
    PointAt(main, POINT{Px(400), Px(250)});
    ASSERT_TRUE(tgui::AcceptNewFieldSheet(program_.Id(), main, CMD_NEW_RECTANGLE, tgui::kRectangleWidthField));
    ASSERT_TRUE(tgui::AcceptNewFieldSheet(program_.Id(), main, CMD_NEW_RECTANGLE, tgui::kRectangleWidthField));
    PointAt(main, POINT{Px(600), Px(100)});
    PostMessageA(main, WM_COMMAND, CMD_NEW_TEXT, 0);
    HWND dialog = tgui::WaitForDialogWithItem(program_.Id(), kTextDialogData, kLongWait);
    ASSERT_NE(dialog, nullptr);
    tgui::SetItemText(dialog, kTextDialogName, "NEWTEXT");
    tgui::SetItemText(dialog, kTextDialogData, "HELLO");
    tgui::Press(dialog, IDOK);
    ASSERT_TRUE(tgui::WaitGone(dialog, kLongWait));
    const auto fields = SaveAndClose(main);
    ASSERT_EQ(fields.size(), 4u);
    const int slack = 10000 / Px(10000) + 1;  // one pixel in label units
    EXPECT_NEAR(fields[1].left, 400, slack);
    EXPECT_NEAR(fields[1].top, 250, slack);
    EXPECT_EQ(fields[2].left, fields[1].left);
    EXPECT_GE(fields[2].top, fields[1].bottom) << "the second new box covers the first";
    EXPECT_EQ(std::string(fields[3].kd.common.name), "NEWTEXT");
    EXPECT_NEAR(fields[3].left, 600, slack);
    EXPECT_NEAR(fields[3].top, 100, slack);
}

// The test's own look at the clipboard's "LABELMFIELD" block.
std::vector<std::uint8_t> ClipboardBlock() {
    std::vector<std::uint8_t> out;
    const UINT format = RegisterClipboardFormatA("LABELMFIELD");
    for (int waited = 0; waited < kLongWait && !OpenClipboard(nullptr); waited += 50) Sleep(50);
    if (HANDLE h = GetClipboardData(format)) {
        const auto* p = static_cast<const std::uint8_t*>(GlobalLock(h));
        if (p) out.assign(p, p + GlobalSize(h));
        GlobalUnlock(h);
    }
    CloseClipboard();
    return out;
}

void PutOnClipboard(const std::vector<std::uint8_t>& bytes, const char* format = "LABELMFIELD") {
    for (int waited = 0; waited < kLongWait && !OpenClipboard(nullptr); waited += 50) Sleep(50);
    EmptyClipboard();
    if (!bytes.empty()) {
        HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
        std::memcpy(GlobalLock(mem), bytes.data(), bytes.size());
        GlobalUnlock(mem);
        SetClipboardData(RegisterClipboardFormatA(format), mem);
    }
    CloseClipboard();
}

std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

// One item of a "LABELMFIELD" block: kind, data size, record, data.
void AppendItem(std::vector<std::uint8_t>& block, const tg::FieldRecord& r, const std::vector<std::uint8_t>& data) {
    const std::uint32_t head[2] = {r.kind, static_cast<std::uint32_t>(data.size())};
    const auto* h = reinterpret_cast<const std::uint8_t*>(head);
    block.insert(block.end(), h, h + sizeof head);
    const auto* rec = reinterpret_cast<const std::uint8_t*>(&r);
    block.insert(block.end(), rec, rec + sizeof r);
    block.insert(block.end(), data.begin(), data.end());
    block[4] = static_cast<std::uint8_t>(block[4] + 1);
}

tg::FieldRecord ItemRecord(int kind, const RECT& at) {
    tg::FieldRecord r{};
    r.kind = static_cast<std::uint16_t>(kind);
    r.inUse = 1;
    r.left = at.left, r.top = at.top, r.right = at.right, r.bottom = at.bottom;
    return r;
}

// A message box of the program: its text and caption, then OK pressed.
std::pair<std::string, std::string> AnswerMessageBox(DWORD process) {
    HWND box = tgui::WaitForDialogWithItem(process, 0xFFFF, kLongWait);
    if (!box) return {};
    std::pair<std::string, std::string> said{tgui::MessageBoxText(box), tgui::TextOf(box)};
    tgui::Press(box, IDOK);
    tgui::WaitGone(box, kLongWait);
    return said;
}

// Every field of the label selected with a rubber band from the corner.
void SelectAll(HWND main, int w, int l) {
    // The screen's pointer waits at the band's end: a move of its own then
    // draws the same band.
    POINT end{Px(w) - 1, Px(l) - 1};
    ClientToScreen(main, &end);
    SetCursorPos(end.x, end.y);
    Mouse(main, WM_LBUTTONDOWN, POINT{1, 1});
    Mouse(main, WM_MOUSEMOVE, POINT{Px(w) - 1, Px(l) - 1});
    Mouse(main, WM_LBUTTONUP, POINT{Px(w) - 1, Px(l) - 1});
}

const tg::FieldRecord* Find(const std::vector<tg::FieldRecord>& fields, int kind, const char* name, int left) {
    for (const tg::FieldRecord& f : fields)
        if (f.kind == kind && std::string(f.kd.common.name) == name && (left < 0 || f.left == left)) return &f;
    return nullptr;
}

// Copy of a text and a box writes one block of their items; two pastes
// from the menu put two more copies at the view's corner, unnamed; a cut
// box pastes back where it was with its name; a block of a wrong magic
// pastes nothing, a picture and a bitmap that cannot be made are named,
// and an empty clipboard says so.
TEST_F(TagdeskViewEdge, FieldsCopiedCutAndPastedWithinOneLabel) {
    HWND main = Start("view_edge_clipboard", 600, 400, RECT{}, {}, SIZE{900, 600}, [] {
        tg::KindData text = WindowsFontText("T1", "HELLO");
        tg::AddField(100, 50, 300, 110, &text, tg::kKindText, 0, 0, 0, 0);
        g_box = RECT{100, 150, 200, 250};
        AddBox();
    });
    ASSERT_NE(main, nullptr);
    SelectAll(main, 600, 400);
    Send(main, WM_COMMAND, CMD_COPY, 0);
    const std::vector<std::uint8_t> block = ClipboardBlock();
    ASSERT_GE(block.size(), 8u);
    EXPECT_EQ(block[0], 0xEE);
    EXPECT_EQ(block[1], 0x77);
    ASSERT_EQ(U32(block, 4), 2u);
    std::size_t at = 8, boxItem = 0;
    for (int i = 0; i < 2 && at + 316 <= block.size(); ++i) {
        if (U32(block, at) == tg::kKindRectangle) boxItem = 316 + U32(block, at + 4);
        at += 316 + U32(block, at + 4);
    }
    EXPECT_EQ(boxItem, 316u) << "a box item has no data";
    EXPECT_LE(at, block.size());

    Send(main, WM_COMMAND, CMD_PASTE, 0);
    Send(main, WM_COMMAND, CMD_PASTE, 0);
    // Ctrl+V with the mouse at (35 mm, 15 mm): the group's corner goes there.
    PointAt(main, POINT{Px(350), Px(150)});
    Send(main, WM_COMMAND, MAKEWPARAM(CMD_PASTE, 1), 0);
    // The original box alone, cut and pasted back.
    ClickAt(main, POINT{Px(150), Px(200)});
    Send(main, WM_COMMAND, CMD_CUT, 0);
    Send(main, WM_COMMAND, CMD_PASTE, 0);

    std::vector<std::uint8_t> wrong = block;
    wrong[0] = 0x11;
    PutOnClipboard(wrong);
    Send(main, WM_COMMAND, CMD_PASTE, 0);
    // A bitmap and a picture whose data make none are named; the box
    // beside them comes.
    constexpr RECT kBesideBox{450, 300, 500, 350};
    std::vector<std::uint8_t> damaged(block.begin(), block.begin() + 8);
    damaged[4] = 0;
    tg::FieldRecord bitmap = ItemRecord(tg::kKindBitmap, RECT{300, 300, 400, 350});
    const tg::BitmapHeader32 colour{0, 16, 16, 48, 1, 24, 0};
    std::memcpy(bitmap.kd.picture.bitmapHeader, &colour, sizeof colour);
    AppendItem(damaged, bitmap, std::vector<std::uint8_t>(16, 0xFF));
    AppendItem(damaged, ItemRecord(tg::kKindPicture, RECT{300, 300, 400, 350}), std::vector<std::uint8_t>(32, 0));
    AppendItem(damaged, ItemRecord(tg::kKindRectangle, kBesideBox), {});
    PutOnClipboard(damaged);
    PostMessageA(main, WM_COMMAND, CMD_PASTE, 0);
    const auto [bitmapSaid, bitmapCaption] = AnswerMessageBox(program_.Id());
    EXPECT_EQ(bitmapSaid, "Could not create bitmap");
    EXPECT_EQ(bitmapCaption, "Serious error:");
    const auto [pictureSaid, pictureCaption] = AnswerMessageBox(program_.Id());
    EXPECT_NE(pictureSaid.find("metafile:setbits"), std::string::npos) << pictureSaid;

    PutOnClipboard({});
    PostMessageA(main, WM_COMMAND, CMD_PASTE, 0);
    const std::string emptySaid = AnswerMessageBox(program_.Id()).first;
    EXPECT_NE(emptySaid.find("The clipboard holds no label fields"), std::string::npos) << emptySaid;

    const auto fields = SaveAndClose(main);
    EXPECT_EQ(fields.size(), 9u);
    int beside = 0;
    for (const tg::FieldRecord& f : fields)
        beside += f.kind == tg::kKindRectangle && f.left == kBesideBox.left && f.top == kBesideBox.top ? 1 : 0;
    EXPECT_EQ(beside, 1) << "the box beside the damaged items did not come";
    EXPECT_NE(Find(fields, tg::kKindText, "T1", 100), nullptr);
    const tg::FieldRecord* back = Find(fields, tg::kKindRectangle, "B1", -1);
    ASSERT_NE(back, nullptr) << "the cut box did not come back with its name";
    EXPECT_EQ(back->left, 100);
    EXPECT_EQ(back->top, 150);
    // The copies: the group's corner (100, 50) at the label's corner.
    int copiedTexts = 0, copiedBoxes = 0;
    for (const tg::FieldRecord& f : fields) {
        if (f.kind == tg::kKindText && !f.kd.common.name[0] && f.left == 0 && f.top == 0) ++copiedTexts;
        if (f.kind == tg::kKindRectangle && !f.kd.common.name[0] && f.left == 0 && f.top == 100) ++copiedBoxes;
    }
    EXPECT_EQ(copiedTexts, 2);
    EXPECT_EQ(copiedBoxes, 2);
    const int slack = 10000 / Px(10000) + 1;  // one pixel in label units
    int atMouse = 0;
    for (const tg::FieldRecord& f : fields)
        if (!f.kd.common.name[0] && std::abs(f.left - 350) <= slack &&
            (std::abs(f.top - 150) <= slack || std::abs(f.top - 250) <= slack))
            ++atMouse;
    EXPECT_EQ(atMouse, 2) << "Ctrl+V did not put the group at the mouse";
}

// A paste and a cut are one undo step each: undone, the label is as
// before them.
TEST_F(TagdeskViewEdge, APasteAndACutAreEachOneUndoStep) {
    HWND main = StartWithACopiedBox("view_edge_undo_paste");
    ASSERT_NE(main, nullptr);
    Send(main, WM_COMMAND, CMD_PASTE, 0);
    Send(main, WM_COMMAND, CMD_UNDO, 0);
    ClickAt(main, POINT{Px(150), Px(200)});
    Send(main, WM_COMMAND, CMD_CUT, 0);
    Send(main, WM_COMMAND, CMD_UNDO, 0);
    auto fields = SaveAndClose(main);
    ASSERT_EQ(fields.size(), 1u) << "the paste was not undone or the cut was";
    EXPECT_STREQ(fields[0].kd.common.name, "B1");
    EXPECT_EQ(fields[0].left, 100);
    EXPECT_EQ(fields[0].top, 150);
}

// 499 small boxes, 25 to a row 4 mm apart.
void AddManyBoxes() {
    for (int i = 0; i < 499; ++i) {
        tg::KindData kd{};
        const int x = i % 25 * 40, y = i / 25 * 40;
        tg::AddField(x, y, x + 20, y + 20, &kd, tg::kKindRectangle, 0, 0, 0, 0);
    }
}

// A label of 499 fields has room for one more: of three copied boxes one
// is pasted, and the operator is told how many did not fit.
TEST_F(TagdeskViewEdge, APasteThatWouldPassFiveHundredFieldsStopsThereAndSaysSo) {
    HWND main = Start("view_edge_full_paste", 1000, 800, RECT{}, {}, SIZE{900, 600}, AddManyBoxes);
    ASSERT_NE(main, nullptr);
    // A band round the first three boxes of the top row, drawn from the
    // empty gap after them back to the label's corner.
    const POINT from{Px(110), Px(30)}, to{1, 1};
    POINT end = to;
    ClientToScreen(main, &end);
    SetCursorPos(end.x, end.y);
    Mouse(main, WM_LBUTTONDOWN, from);
    Mouse(main, WM_MOUSEMOVE, to);
    Mouse(main, WM_LBUTTONUP, to);
    Send(main, WM_COMMAND, CMD_COPY, 0);
    const std::vector<std::uint8_t> block = ClipboardBlock();
    ASSERT_GE(block.size(), 8u);
    ASSERT_EQ(U32(block, 4), 3u) << "the band did not select three boxes";
    PostMessageA(main, WM_COMMAND, CMD_PASTE, 0);
    HWND box = tgui::WaitForDialogWithItem(program_.Id(), 0xFFFF, kLongWait);
    ASSERT_NE(box, nullptr) << "a paste past the limit said nothing";
    EXPECT_NE(tgui::MessageBoxText(box).find("1 of 3"), std::string::npos) << tgui::MessageBoxText(box);
    tgui::Press(box, IDOK);
    ASSERT_TRUE(tgui::WaitGone(box, kLongWait));
    EXPECT_EQ(SaveAndClose(main).size(), 500u);
}

// A text at 45 degrees.
void AddTurnedText() {
    const tg::KindData text = WindowsFontText("T1", "TURNED");
    tg::AddField(300, 300, 600, 520, &text, tg::kKindText, tg::FreeAngleWord(45), 0, 0, 0);
}

// A text turned by a free angle, copied and pasted by the menu: the copy
// keeps the angle and the size of the original's turned box, whose corner
// lands at the view's corner.
TEST_F(TagdeskViewEdge, ATextAtAFreeAngleIsPastedWithItsAngleAndItsTurnedBox) {
    HWND main = Start("view_edge_turned_paste", 1000, 800, RECT{}, {}, SIZE{900, 600}, AddTurnedText);
    ASSERT_NE(main, nullptr);
    ClickAt(main, POINT{Px(450), Px(410)});
    Send(main, WM_COMMAND, CMD_COPY, 0);
    ASSERT_GE(ClipboardBlock().size(), 8u) << "the turned text was not copied";
    Send(main, WM_COMMAND, CMD_PASTE, 0);
    const auto fields = SaveAndClose(main);
    ASSERT_EQ(fields.size(), 2u);
    const tg::FieldRecord* original = Find(fields, tg::kKindText, "T1", -1);
    ASSERT_NE(original, nullptr);
    const tg::FieldRecord& copy = &fields[0] == original ? fields[1] : fields[0];
    EXPECT_EQ(copy.kind, tg::kKindText);
    EXPECT_EQ(static_cast<std::uint16_t>(copy.rotation), static_cast<std::uint16_t>(tg::FreeAngleWord(45)));
    EXPECT_EQ(copy.rotation, original->rotation);
    EXPECT_EQ(copy.right - copy.left, original->right - original->left);
    EXPECT_EQ(copy.bottom - copy.top, original->bottom - original->top);
    EXPECT_EQ(copy.left, 0);
    EXPECT_EQ(copy.top, 0);
    EXPECT_STREQ(copy.kd.text.value, "TURNED");
}

// A box copied, the selection emptied, and Paste chosen from the pop-up
// menu opened at (60 mm, 40 mm): the copy's corner lands there, not at
// the view's corner nor at the mouse.
TEST_F(TagdeskViewEdge, APasteFromThePopupMenuLandsWhereTheMenuWasOpened) {
    HWND main = StartWithACopiedBox("view_edge_popup_paste");
    ASSERT_NE(main, nullptr);
    Send(main, WM_COMMAND, CMD_UNSELECT_ALL, 0);
    PointAt(main, POINT{Px(900), Px(50)});
    const POINT at{Px(600), Px(400)};
    ASSERT_TRUE(PostMessageA(main, WM_RBUTTONUP, 0, MAKELPARAM(at.x, at.y)));
    HWND popup = tgui::WaitForWindow(program_.Id(), "#32768", "", kLongWait);
    ASSERT_NE(popup, nullptr) << "no pop-up menu";
    PostMessageA(popup, WM_CHAR, 'p', 1);
    ASSERT_TRUE(tgui::WaitGone(popup, kLongWait));
    const auto fields = SaveAndClose(main);
    ASSERT_EQ(fields.size(), 2u);
    const int slack = 10000 / Px(10000) + 1;  // one pixel in label units
    const tg::FieldRecord& copy = fields[1];
    EXPECT_LE(std::abs(copy.left - 600), slack) << copy.left;
    EXPECT_LE(std::abs(copy.top - 400), slack) << copy.top;
    EXPECT_EQ(copy.right - copy.left, 100);
}

// The standard toolbar's Cut, Copy and Paste and the command toolbar's
// Rotate follow the selection and the clipboard: a click on the box enables Cut and Copy, Copy enables Paste,
// Cut leaves only Paste, Paste selects the copy again, a click on empty
// space leaves only Paste, and Tab selects a field again.
TEST_F(TagdeskViewEdge, TheToolbarsCutCopyAndPasteFollowTheSelectionAndTheClipboard) {
    constexpr int kStandardToolbar = 266, kCommandToolbar = 522, kToolsButtonBase = 0x6000, kToolsStride = 0x40;
    constexpr int kCut = kToolsButtonBase + kToolsStride + 5, kCopy = kCut + 1, kPaste = kCut + 2;
    constexpr int kRotate = kToolsButtonBase + 2 * kToolsStride + 10;
    PutOnClipboard({});
    HWND main = Start("view_edge_toolbar", 1000, 800, RECT{},
                      "WindowlikeToolbar=1\r\nCommandToolbar=1\r\nCommandDocked=1\r\n", SIZE{900, 600}, [] {
                          g_box = RECT{100, 150, 200, 250};
                          AddBox();
                          tg::KindData other{};
                          tg::AddField(400, 150, 500, 250, &other, tg::kKindRectangle, 0, 0, 0, 0);
                      });
    ASSERT_NE(main, nullptr);
    HWND bar = nullptr, commands = nullptr;
    for (int waited = 0; waited < kLongWait && !(bar && IsWindowVisible(bar) && commands && IsWindowVisible(commands));
         waited += 20, Sleep(20)) {
        bar = GetDlgItem(main, kStandardToolbar);
        commands = GetDlgItem(main, kCommandToolbar);
    }
    ASSERT_NE(bar, nullptr) << "no standard toolbar";
    ASSERT_NE(commands, nullptr) << "no command toolbar";
    auto enabled = [](HWND on, int button) { return Send(on, TB_ISBUTTONENABLED, button, 0) != 0; };
    struct Step {
        const char* after;
        bool cut, copy, paste;
    };
    auto expect = [&](const Step& s) {
        EXPECT_EQ(enabled(bar, kCut), s.cut) << "Cut after " << s.after;
        EXPECT_EQ(enabled(bar, kCopy), s.copy) << "Copy after " << s.after;
        EXPECT_EQ(enabled(bar, kPaste), s.paste) << "Paste after " << s.after;
        EXPECT_EQ(enabled(commands, kRotate), s.cut) << "Rotate after " << s.after;
    };
    // The label starts below the toolbars.
    int below = 0;
    for (HWND b : {bar, commands}) {
        RECT r{};
        GetWindowRect(b, &r);
        MapWindowPoints(nullptr, main, reinterpret_cast<POINT*>(&r), 2);
        below = std::max<int>(below, r.bottom);
    }
    auto onLabel = [below](int x, int y) { return POINT{Px(x), below + Px(y)}; };
    expect({"the start", false, false, false});
    ClickAt(main, onLabel(150, 200));
    expect({"a click on the box", true, true, false});
    Send(main, WM_COMMAND, MAKEWPARAM(CMD_COPY, 1), 0);
    expect({"Ctrl+C", true, true, true});
    Send(main, WM_COMMAND, CMD_CUT, 0);
    expect({"Cut", false, false, true});
    Send(main, WM_COMMAND, CMD_PASTE, 0);
    expect({"Paste", true, true, true});
    ClickAt(main, onLabel(900, 700));
    expect({"a click on empty space", false, false, true});
    Key(main, VK_TAB);
    expect({"Tab", true, true, true});
    SaveAndClose(main);
}

// A box copied in one label pastes into another label the same Tagdesk
// opens next (by another program's LABEL command): from the menu at the
// view's corner, with its name, and the first label keeps its box.
TEST_F(TagdeskViewEdge, ABoxCopiedInOneLabelPastesIntoTheNextLabelOpened) {
    HWND main = StartWithACopiedBox("view_edge_two_labels");
    ASSERT_NE(main, nullptr);
    const std::string first = label_;
    label_ = dir_ + "\\SECOND.LBL";
    WriteLabel(label_, 1000, 800, AddNothing);
    tgui::Process client;
    ASSERT_TRUE(tgui::Start(client, BinDir() + "\\tgpipe.exe", "-x \"LABEL " + label_ + "\"", dir_));
    EXPECT_EQ(client.Wait(kLongWait), 0u) << "the LABEL command was not answered";
    bool opened = false;
    for (int waited = 0; waited < kLongWait && !opened; waited += 20, Sleep(20))
        opened = tgui::TextOf(main).find("SECOND") != std::string::npos;
    ASSERT_TRUE(opened) << "the second label did not open: " << tgui::TextOf(main);
    Send(main, WM_COMMAND, CMD_PASTE, 0);
    const auto fields = SaveAndClose(main);
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_STREQ(fields[0].kd.common.name, "B1");
    EXPECT_EQ(fields[0].left, 0);
    EXPECT_EQ(fields[0].top, 0);
    EXPECT_EQ(fields[0].right, 100);
    EXPECT_EQ(ReadFields(first).size(), 1u) << "the first label lost its box";
}

// A single field in the one-field format "LABELFIELD" (another program's)
// pastes by Ctrl+V at the view's corner wherever the mouse is, and after a
// cut in this run at the place it was recorded with.
TEST_F(TagdeskViewEdge, ASingleFieldOfTheOneFieldFormatPastesAtTheViewsCorner) {
    constexpr RECT kRecorded{500, 300, 600, 400};
    HWND main = StartWithACopiedBox("view_edge_single_paste");
    ASSERT_NE(main, nullptr);
    std::vector<std::uint8_t> item(8, 0);
    AppendItem(item, ItemRecord(tg::kKindCircle, kRecorded), {});
    item.erase(item.begin(), item.begin() + 8);  // no block header
    auto pasteAtMouse = [&] {
        PutOnClipboard(item, "LABELFIELD");
        PointAt(main, POINT{Px(600), Px(400)});
        Send(main, WM_COMMAND, MAKEWPARAM(CMD_PASTE, 1), 0);
    };
    pasteAtMouse();
    ClickAt(main, POINT{Px(150), Px(200)});
    Send(main, WM_COMMAND, CMD_CUT, 0);
    pasteAtMouse();
    const auto fields = SaveAndClose(main);
    std::vector<POINT> circles;
    for (const tg::FieldRecord& f : fields)
        if (f.kind == tg::kKindCircle) circles.push_back(POINT{f.left, f.top});
    ASSERT_EQ(circles.size(), 2u);
    EXPECT_EQ(circles[0].x, 0);
    EXPECT_EQ(circles[0].y, 0);
    EXPECT_EQ(circles[1].x, kRecorded.left) << "after a cut the field does not keep its place";
    EXPECT_EQ(circles[1].y, kRecorded.top);
    EXPECT_EQ(Find(fields, tg::kKindRectangle, "B1", -1), nullptr) << "the cut box stayed";
}

// A label's five kinds copied in one Tagdesk run and, after it ended,
// pasted into an empty label in a second run: each comes whole, the
// picture upright, and the saved label prints through Kormin with every
// field, its symbols decoding.
TEST_F(TagdeskViewEdge, FiveKindsCopiedInOneRunPasteIntoAnother) {
    HWND first = Start("view_edge_copy_from", 900, 400, RECT{}, {}, SIZE{900, 600}, AddFiveKinds);
    ASSERT_NE(first, nullptr);
    SelectAll(first, 900, 400);
    Send(first, WM_COMMAND, CMD_COPY, 0);
    // One Tagdesk runs at a time: the second starts once the first ended.
    SaveAndClose(first);

    const std::string dir = KorminPrintFolder("view_edge_copy_to");
    const std::string label = dir + "\\EMPTY.LBL";
    WriteLabel(label, 900, 400, AddNothing);
    tgui::Process second;
    ASSERT_TRUE(tgui::Start(second, dir + "\\Tagdesk.exe", "\"" + label + "\" -E", dir));
    HWND other = tgui::WaitForWindow(second.Id(), "Tagmaro32", "", kLongWait);
    ASSERT_NE(other, nullptr);
    Send(other, WM_COMMAND, CMD_PASTE, 0);
    Send(other, WM_COMMAND, CMD_SAVE, 0);
    PostMessageA(other, WM_CLOSE, 0, 0);
    EXPECT_EQ(second.Wait(kLongWait), 0u);

    const auto fields = ReadFields(label);
    ASSERT_EQ(fields.size(), 5u);
    // From the menu the group's corner (100, 40) lands on the view's corner.
    const tg::FieldRecord* text = Find(fields, tg::kKindText, "T1", 0);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->top, 0);
    EXPECT_STREQ(text->kd.text.value, "HELLO");
    const tg::FieldRecord* bar = Find(fields, tg::kKindBarcode, "C128", 0);
    ASSERT_NE(bar, nullptr);
    EXPECT_STREQ(bar->kd.barcode.value, "TAGMARO128");
    const tg::FieldRecord* qr = Find(fields, tg::kKindQrCode, "QR", 550);
    ASSERT_NE(qr, nullptr);
    EXPECT_NE(qr->longData, 0u) << "the QR Code came without its data";
    const tg::FieldRecord* pic = Find(fields, tg::kKindPicture, "PIC", 0);
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->rotation, 0);
    const tg::FieldRecord* box = Find(fields, tg::kKindRectangle, "B1", 300);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->top, 230);

    const std::vector<std::string> labels = printtest::ZplLabels(PrintThroughKormin(dir, label, "1", 1));
    ASSERT_EQ(labels.size(), 1u);
    // The text (a Windows font) and the picture go as graphics, the box as one.
    EXPECT_GE(Count(labels[0], "^GF") + Count(labels[0], "~DG"), 2) << labels[0].substr(0, 400);
    EXPECT_NE(labels[0].find("^GB"), std::string::npos) << "the box did not print";
    const std::string png = dir + "\\pasted.png";
    ASSERT_TRUE(tgtest::RenderZpl(printtest::ZplForRenderer(labels[0]), 90.0, 40.0, kDotsPerMm, png));
    const std::vector<tgtest::Decoded> read = tgtest::ZxingWasmRead(png);
    std::string found;
    for (const tgtest::Decoded& d : read) found += d.format + " \"" + d.text + "\"; ";
    EXPECT_NE(found.find("Code128 \"TAGMARO128\""), std::string::npos) << found;
    EXPECT_NE(found.find("QRCode \"TAGMARO QR\""), std::string::npos) << found;
}

// The field status window of a Tagdesk process: the child dialog with the
// position controls.
constexpr int kStatusX = 8071, kStatusRotation = 8077, kStatusAlignment = 8078, kStatusFont = 8079;

HWND StatusWindow(HWND main) {
    for (HWND w = FindWindowExA(main, nullptr, "#32770", nullptr); w; w = FindWindowExA(main, w, "#32770", nullptr))
        if (GetDlgItem(w, kStatusX)) return w;
    return nullptr;
}

bool WaitVisibility(HWND w, bool visible) {
    for (int waited = 0; waited < kLongWait; waited += 20) {
        if ((IsWindowVisible(w) != FALSE) == visible) return true;
        Sleep(20);
    }
    return false;
}

// The status window shown for the field a click at a point selects.
HWND StatusOfFieldAt(HWND main, POINT at) {
    ClickAt(main, at);
    HWND status = nullptr;
    for (int waited = 0; waited < kLongWait && !status; waited += 20, Sleep(20)) status = StatusWindow(main);
    return status && WaitVisibility(status, true) ? status : nullptr;
}

// With ShowFieldStatus on, the window follows the selection: a text at
// x = 123 turned half round, then by Tab the box and two texts in printer
// fonts, the one the driver lists by its name and the one it does not
// with an empty line, none for several fields; a click on the window
// leaves the arrow keys to the label.
TEST_F(TagdeskViewEdge, TheFieldStatusWindowFollowsTheSelection) {
    HWND main = Start("view_edge_status", 600, 400, RECT{}, "ShowFieldStatus=1\r\n", SIZE{900, 600}, [] {
        tg::KindData text = WindowsFontText("T1", "HELLO");
        tg::AddField(123, 40, 323, 110, &text, tg::kKindText, 2, 0, 0, 0);
        g_box = RECT{100, 200, 200, 300};
        AddBox();
        // The recording driver lists its fonts 100 to 102 as "Font 100" and on.
        for (const auto& [name, font, top] : {std::tuple<const char*, int, int>{"LISTED", 101, 220}, {"UNLISTED", 77, 270}}) {
            tg::KindData printerText = PrinterFontText(name, "PF", ' ', "");
            printerText.text.fontNumber = static_cast<std::int16_t>(font);
            tg::AddField(400, top, 580, top + 40, &printerText, tg::kKindText, 0, 0, 0, 0);
        }
    });
    ASSERT_NE(main, nullptr);
    HWND status = StatusOfFieldAt(main, POINT{Px(223), Px(75)});
    ASSERT_NE(status, nullptr) << "no field status window shown";
    EXPECT_EQ(tgui::ItemText(status, kStatusX), "12.3");
    EXPECT_EQ(tgui::ItemText(status, kStatusRotation), "180");
    EXPECT_EQ(tgui::TextOf(status), "TEXT 1/4");
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(status, kStatusAlignment)));
    // The status bar's position and size panes.
    HWND bar = FindWindowExA(main, nullptr, STATUSCLASSNAMEA, nullptr);
    ASSERT_NE(bar, nullptr);
    auto paneLength = [bar](int pane) { return LOWORD(Send(bar, SB_GETTEXTLENGTHA, pane, 0)); };
    EXPECT_EQ(paneLength(1), std::string("12.3, 4.0").size());
    EXPECT_GT(paneLength(2), 0);
    // The printer pane: slot 0's port, " - " and its (empty) parameters.
    EXPECT_EQ(paneLength(3), (dir_ + "\\out.prn - ").size());

    Key(main, VK_TAB);
    EXPECT_EQ(tgui::TextOf(status), "RECTANGLE 2/4");
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(status, kStatusAlignment)));
    EXPECT_EQ(tgui::ItemText(status, kStatusFont), "");
    Key(main, VK_TAB);
    EXPECT_EQ(tgui::TextOf(status), "TEXT 3/4");
    EXPECT_EQ(tgui::ItemText(status, kStatusFont), "Font 101");
    EXPECT_EQ(paneLength(0), std::string("Font 101").size());
    Key(main, VK_TAB);
    EXPECT_EQ(tgui::TextOf(status), "TEXT 4/4");
    EXPECT_EQ(tgui::ItemText(status, kStatusFont), "") << "a font the driver does not list";
    EXPECT_EQ(paneLength(0), 0);

    SelectAll(main, 600, 400);
    EXPECT_TRUE(WaitVisibility(status, false)) << "several fields selected leave the window shown";
    EXPECT_EQ(paneLength(1), 0);
    EXPECT_EQ(paneLength(2), 0);

    // A click into the selection keeps both; one on empty space and then
    // on the box selects the box alone.
    ClickAt(main, POINT{Px(150), Px(250)});
    EXPECT_FALSE(IsWindowVisible(status));
    ClickAt(main, POINT{Px(500), Px(350)});
    ClickAt(main, POINT{Px(150), Px(250)});
    ASSERT_TRUE(WaitVisibility(status, true));
    EXPECT_EQ(tgui::ItemText(status, kStatusX), "10.0");
    // Dragged 10 mm right, the box's place shows while the button is held.
    const POINT from{Px(150), Px(250)}, to{Px(250), Px(250)};
    POINT screen = to;
    ClientToScreen(main, &screen);
    SetCursorPos(screen.x, screen.y);
    Mouse(main, WM_LBUTTONDOWN, from);
    Mouse(main, WM_MOUSEMOVE, to);
    const std::string dragging = tgui::ItemText(status, kStatusX);
    Mouse(main, WM_LBUTTONUP, to);
    EXPECT_TRUE(dragging.rfind("19.", 0) == 0 || dragging.rfind("20.", 0) == 0) << dragging;
    const std::string dropped = tgui::ItemText(status, kStatusX);
    ClickAt(status, POINT{5, 5});
    // The keyboard's arrow as the clicked window would get it; the window
    // passes it on, and the moved box's place shows.
    Send(status, WM_KEYDOWN, VK_RIGHT, 1);
    Send(status, WM_KEYUP, VK_RIGHT, 0xC0000001);
    std::string moved = dropped;
    for (int waited = 0; waited < kLongWait && moved == dropped; waited += 20, Sleep(20))
        moved = tgui::ItemText(status, kStatusX);
    EXPECT_NE(moved, dropped) << "the arrow key did not reach the label";
    // The View menu's Show Fieldstatus closes the window, and again shows
    // it for the selected box.
    Send(main, WM_COMMAND, CMD_SHOW_FIELDSTATUS, 0);
    EXPECT_EQ(StatusWindow(main), nullptr) << "the window stayed";
    Send(main, WM_COMMAND, CMD_SHOW_FIELDSTATUS, 0);
    status = StatusWindow(main);
    ASSERT_NE(status, nullptr) << "the window did not come back";
    EXPECT_TRUE(WaitVisibility(status, true));
    EXPECT_EQ(tgui::TextOf(status), "RECTANGLE 2/4");
    const auto fields = SaveAndClose(main);
    const tg::FieldRecord* box = Find(fields, tg::kKindRectangle, "B1", -1);
    ASSERT_NE(box, nullptr);
    EXPECT_GT(box->left, 200) << "the drag and the arrow key did not move the box";
}

// A text of a language file: the line "number=text".
std::string LanguageText(const std::string& file, int number) {
    const std::string texts = "\n" + ReadText(file), key = "\n" + std::to_string(number) + "=";
    const std::size_t at = texts.find(key);
    if (at == std::string::npos) return {};
    const std::size_t from = at + key.size();
    return texts.substr(from, texts.find_first_of("\r\n", from) - from);
}

// The labels of the status window come from the language file: the German
// one's, and, in the Japanese template with its wider values, a Japanese
// file's own.
TEST_F(TagdeskViewEdge, TheFieldStatusWindowsLabelsComeFromTheLanguageFile) {
    constexpr int kLabels[] = {8050, 8051, 8052, 8053, 8054, 8055, 8056, 8057, 8058};
    constexpr int kFirstLabelText = 5431, kPosXLabel = 8051, kPosXText = 5432;
    const std::string kJapanesePosX = "Ichi X =";
    struct Case {
        const char* name;
        const char* file;
        bool japanese;
        int valueWidth;  // dialog units of the value controls
    };
    const Case cases[] = {{"view_edge_status_dem", "dem.lng", false, 69}, {"view_edge_status_jap", "eng.lng", true, 79}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        options_.countryDll = c.file;
        prepare_ = [&](const std::string& dir) {
            if (!c.japanese) return;
            std::string lng = ReadText(dir + "\\eng.lng");
            for (const auto& [key, text] : {std::pair<std::string, std::string>{"9999=", "9999=JAP"},
                                            {std::to_string(kPosXText) + "=", std::to_string(kPosXText) + "=" + kJapanesePosX}}) {
                const std::size_t at = lng.find("\n" + key);
                ASSERT_NE(at, std::string::npos) << key;
                lng.replace(at + 1, lng.find_first_of("\r\n", at + 1) - at - 1, text);
            }
            WriteText(dir + "\\eng.lng", lng);
        };
        HWND main = Start(c.name, 600, 400, RECT{}, "ShowFieldStatus=1\r\n", SIZE{900, 600}, [] {
            tg::KindData text = WindowsFontText("T1", "HELLO");
            tg::AddField(123, 40, 323, 110, &text, tg::kKindText, 0, 0, 0, 0);
        });
        ASSERT_NE(main, nullptr);
        HWND status = StatusOfFieldAt(main, POINT{Px(223), Px(75)});
        ASSERT_NE(status, nullptr) << "no field status window shown";
        const std::string lng = dir_ + "\\" + c.file;
        for (int i = 0; i < 9; ++i) {
            const std::string want = LanguageText(lng, kFirstLabelText + i);
            ASSERT_FALSE(want.empty()) << c.file << " has no text " << kFirstLabelText + i;
            EXPECT_EQ(tgui::ItemText(status, kLabels[i]), want) << "label " << kLabels[i];
        }
        if (c.japanese) EXPECT_EQ(tgui::ItemText(status, kPosXLabel), kJapanesePosX);
        else EXPECT_NE(tgui::ItemText(status, kPosXLabel), "Pos X =") << "the template's text stayed";
        EXPECT_EQ(tgui::ItemText(status, kStatusX), "12.3");
        // Labels are 40 units wide, values 69 (79 in the Japanese template).
        RECT label{}, value{};
        GetWindowRect(GetDlgItem(status, kPosXLabel), &label);
        GetWindowRect(GetDlgItem(status, kStatusX), &value);
        const int lw = label.right - label.left, vw = value.right - value.left;
        EXPECT_NEAR(vw, lw * c.valueWidth / 40.0, 3) << "the value control is " << vw << " px beside " << lw;
        SaveAndClose(main);
    }
}

// The ruler's inner line: the first column (or row) dark along its whole
// probe; -1 without one.
int RulerLine(const tgui::Pixels& p, bool column, int from, int to, int probeFrom, int probeTo) {
    for (int v = from; v < to; ++v) {
        bool all = true;
        for (int q = probeFrom; q < probeTo && all; ++q) all = tgui::Dark(column ? p.At(v, q) : p.At(q, v));
        if (all) return v;
    }
    return -1;
}

bool DarkNear(const tgui::Pixels& p, int x, int y) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (x + dx >= 0 && y + dy >= 0 && x + dx < p.width && y + dy < p.height && tgui::Dark(p.At(x + dx, y + dy)))
                return true;
    return false;
}

HWND CornerButton(HWND main) {
    for (HWND b = FindWindowExA(main, nullptr, "Button", nullptr); b; b = FindWindowExA(main, b, "Button", nullptr))
        if (GetDlgCtrlID(b) == 2206) return b;
    return nullptr;
}

// label.ini's ShowRuler and ShowGrid: the rulers take the label right and
// down, tick every 2 mm, their corner button names the unit and switches
// it; grid dots stand every 2 mm; the View menu's commands hide the grid
// and the rulers.
TEST_F(TagdeskViewEdge, RulersAndGridShowAsLabelIniAsksAndTheViewMenuHidesThem) {
    HWND main = Start("view_edge_rulers", 600, 400, RECT{300, 200, 400, 300}, "ShowRuler=1\r\nShowGrid=1\r\n");
    ASSERT_NE(main, nullptr);
    RECT client{};
    GetClientRect(main, &client);
    const int probeY = client.bottom / 2;
    int rw = -1, rh = -1;
    const tgui::Pixels shown = tgui::SettledPixels(main, [main] { return tgui::CaptureClient(main); },
                                                   [&](const tgui::Pixels& p) {
                                                       rw = RulerLine(p, true, 1, 200, probeY, probeY + 40);
                                                       return rw > 0;
                                                   });
    ASSERT_GT(rw, 0) << "no vertical ruler";
    rh = RulerLine(shown, false, 1, 200, rw + 40, rw + 120);
    ASSERT_GT(rh, 0) << "no horizontal ruler";
    const int ox = rw + 1, oy = rh + 1;  // the label's corner
    // Ticks every 2 mm just above the top ruler's line; none between them.
    for (int u = 20; u <= 200; u += 20) EXPECT_TRUE(DarkNear(shown, ox + Px(u) - 1, rh - 2)) << "no tick at " << u;
    EXPECT_FALSE(tgui::Dark(shown.At(ox + Px(110) - 1, rh - 2)));
    // Grid dots at (4 mm, 4 mm) and (10 mm, 6 mm), none half way between.
    EXPECT_TRUE(DarkNear(shown, ox + Px(40) - 1, oy + Px(40) - 1));
    EXPECT_TRUE(DarkNear(shown, ox + Px(100) - 1, oy + Px(60) - 1));
    EXPECT_FALSE(DarkNear(shown, ox + Px(50) - 1, oy + Px(50) - 1));

    // The View menu's grid command takes the dots away.
    Send(main, WM_COMMAND, CMD_SHOW_GRID, 0);
    const tgui::Pixels gridless = tgui::SettledPixels(main, [main] { return tgui::CaptureClient(main); },
                                                      [&](const tgui::Pixels& p) {
                                                          return !DarkNear(p, ox + Px(40) - 1, oy + Px(40) - 1);
                                                      });
    EXPECT_FALSE(DarkNear(gridless, ox + Px(40) - 1, oy + Px(40) - 1)) << "the grid stayed";
    EXPECT_FALSE(DarkNear(gridless, ox + Px(100) - 1, oy + Px(60) - 1)) << "the grid stayed";

    HWND corner = CornerButton(main);
    ASSERT_NE(corner, nullptr) << "no unit button in the rulers' corner";
    EXPECT_EQ(tgui::TextOf(corner), "Millimetres");
    Send(main, WM_COMMAND, 2206, 0);
    EXPECT_EQ(tgui::TextOf(corner), "Inches");

    Send(main, WM_COMMAND, CMD_SHOW_RULER, 0);
    EXPECT_EQ(CornerButton(main), nullptr);
    const tgui::Pixels hidden = tgui::SettledPixels(main, [main] { return tgui::CaptureClient(main); },
                                                    [&](const tgui::Pixels& p) {
                                                        return RulerLine(p, true, 1, 200, probeY, probeY + 40) < 0;
                                                    });
    EXPECT_LT(RulerLine(hidden, true, 1, 200, probeY, probeY + 40), 0) << "the ruler stayed";
    SaveAndClose(main);
}

// The dark pixels of each column of a strip of rows, without the light
// columns before and after: the shape of a number printed there.
std::vector<int> ColumnShape(const tgui::Pixels& p, int fromX, int toX, int fromY, int toY) {
    std::vector<int> shape;
    for (int x = std::max(0, fromX); x < std::min(toX, p.width); ++x) {
        int dark = 0;
        for (int y = std::max(0, fromY); y < std::min(toY, p.height); ++y) dark += tgui::Dark(p.At(x, y)) ? 1 : 0;
        shape.push_back(dark);
    }
    while (!shape.empty() && shape.back() == 0) shape.pop_back();
    const auto first = std::find_if(shape.begin(), shape.end(), [](int d) { return d > 0; });
    shape.erase(shape.begin(), first);
    return shape;
}

// The page commands of a two-sided label: 155 shows the front alone, 154
// turns to the other side, 154 again back to the front, 155 both sides;
// the caption names what is shown. A one-sided label keeps its caption.
TEST_F(TagdeskViewEdge, ThePageCommandsChooseTheSidesOfATwoSidedLabel) {
    HWND main = Start("view_edge_page_sides", 500, 300, RECT{}, {}, SIZE{900, 600}, [] {
        tg::ModelState& m = tg::Model();
        m.settings.flags |= tg::kLabelTwoSided;
        m.frontShown = m.backShown = true;
    });
    ASSERT_NE(main, nullptr);
    auto captionEnds = [main](const std::string& end) {
        for (int waited = 0; waited < kLongWait; waited += 50) {
            const std::string c = tgui::TextOf(main);
            if (c.size() >= end.size() && c.compare(c.size() - end.size(), end.size(), end) == 0) return true;
            Sleep(50);
        }
        return false;
    };
    ASSERT_TRUE(captionEnds("[Both pages]")) << tgui::TextOf(main);
    const std::pair<int, const char*> steps[] = {{CMD_PAGE_BOTH, "[Front page]"},
                                                 {CMD_PAGE_SWITCH, "[Back page]"},
                                                 {CMD_PAGE_SWITCH, "[Front page]"},
                                                 {CMD_PAGE_BOTH, "[Both pages]"}};
    for (const auto& step : steps) {
        Send(main, WM_COMMAND, static_cast<WPARAM>(step.first), 0);
        EXPECT_TRUE(captionEnds(step.second)) << step.first << ": " << tgui::TextOf(main);
    }
    SaveAndClose(main);

    HWND one = Start("view_edge_page_one_side", 500, 300, RECT{10, 10, 60, 60});
    ASSERT_NE(one, nullptr);
    const std::string before = tgui::TextOf(one);
    Send(one, WM_COMMAND, CMD_PAGE_SWITCH, 0);
    Send(one, WM_COMMAND, CMD_PAGE_BOTH, 0);
    EXPECT_EQ(tgui::TextOf(one), before);
    EXPECT_EQ(before.find("page"), std::string::npos) << before;
    SaveAndClose(one);
}

// Both pages of a two-sided 50 mm label shown: the top ruler counts 0, 20
// and 40 over the front page and, 10 mm after it ends, again 0, 20 and 40
// over the back page, with no ticks in the gap between them.
TEST_F(TagdeskViewEdge, TheTopRulerOfBothPagesOfATwoSidedLabelCountsEachPageFromItsStart) {
    constexpr int kPage = 500, kGap = 100, kBack = kPage + kGap;  // label units
    HWND main = Start("view_edge_two_sided_ruler", kPage, 300, RECT{}, "ShowRuler=1\r\n", SIZE{900, 600}, [] {
        tg::ModelState& m = tg::Model();
        m.settings.flags |= tg::kLabelTwoSided;
        m.frontShown = m.backShown = true;
    });
    ASSERT_NE(main, nullptr);
    RECT client{};
    GetClientRect(main, &client);
    const int probeY = client.bottom / 2;
    int rw = -1;
    const tgui::Pixels shown = tgui::SettledPixels(main, [main] { return tgui::CaptureClient(main); },
                                                   [&](const tgui::Pixels& p) {
                                                       rw = RulerLine(p, true, 1, 200, probeY, probeY + 40);
                                                       return rw > 0;
                                                   });
    ASSERT_GT(rw, 0) << "no vertical ruler";
    const int rh = RulerLine(shown, false, 1, 200, rw + 40, rw + 120);
    ASSERT_GT(rh, 0) << "no horizontal ruler";
    auto column = [rw](int u) { return rw + Px(u); };
    for (int u = 0; u < kPage; u += 20) EXPECT_TRUE(DarkNear(shown, column(u), rh - 2)) << "no front tick at " << u;
    for (int u = kBack; u < kBack + kPage; u += 20)
        EXPECT_TRUE(DarkNear(shown, column(u), rh - 2)) << "no back tick at " << u;
    for (int x = column(kPage - 20) + 2; x <= column(kBack) - 2; ++x)
        EXPECT_FALSE(tgui::Dark(shown.At(x, rh - 2))) << "a tick in the gap at column " << x;
    for (int x = column(kBack + kPage - 20) + 2; x <= column(kBack + kPage + 100); ++x)
        EXPECT_FALSE(tgui::Dark(shown.At(x, rh - 2))) << "a tick after the back page at column " << x;

    // The numbers stand above the long ticks' ends: the rows of a tick's
    // length above the end of the long tick at 10 mm.
    int longEnd = rh - 2;
    while (longEnd > 0 && DarkNear(shown, column(100), longEnd - 1)) --longEnd;
    const int tick = rh - 1 - longEnd;
    ASSERT_GT(tick, 2) << "no long tick at 10 mm";
    const int numbersTop = longEnd - tick - 2, numbersBottom = longEnd;
    auto number = [&](int u) {
        return ColumnShape(shown, std::max(column(u) - 5, rw - 3), column(u) + Px(150), numbersTop, numbersBottom);
    };
    const std::vector<int> zero = number(0), twenty = number(200), forty = number(400);
    ASSERT_FALSE(zero.empty()) << "no number at the front page's start";
    EXPECT_NE(zero, twenty);
    EXPECT_NE(twenty, forty);
    EXPECT_EQ(number(kBack), zero) << "the back page does not count from 0";
    EXPECT_EQ(number(kBack + 200), twenty);
    EXPECT_EQ(number(kBack + 400), forty);
    SaveAndClose(main);
}

}  // namespace
}  // namespace tgtest_app
