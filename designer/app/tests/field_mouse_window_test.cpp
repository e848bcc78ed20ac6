// Tagdesk.exe edited with the mouse and the keys: a text field clicked and
// dragged ten millimetres right, undone, redone and saved; the saved file
// and the screen have it there; undo and redo of a move and of a lock give
// back the saved records byte for byte; the arrow keys stop at the label's
// edge; the align command lines two fields up on the focused one.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "oracle.h"
#include "pixels.h"
#include "program_folder.h"
#include "tg_barcode_res.h"
#include "tg_driver_contract.h"
#include "tg_label_doc.h"
#include "tg_model.h"
#include "tg_shell_res.h"
#include "ui_driver.h"

namespace tgtest_app {
namespace {

constexpr int kLongWait = 30000;
constexpr int kPaintWait = 15000;
constexpr int kLabelWidth = 600, kLabelLength = 200;  // label units
constexpr RECT kText{50, 40, 250, 110};
constexpr RECT kBox{60, 130, 160, 190};
constexpr int kTenMillimetres = 100;
// The text dialog's content edit and its "disable printing" box.
constexpr int kTextDialogData = 1461, kTextDialogDisablePrint = 1455, kTextDialogLocked = 1459;
// The text dialog menu's Bold and Normal styles.
constexpr int kTextDialogBold = 4098, kTextDialogNormal = 4096;
// A control only the barcode dialog has.
constexpr int kBarcodeDialogCheckDigit = IDC_BAR_CHECKDIGIT;

// A label file of width x kLabelLength with the fields addFields adds; the
// model is left empty.
void WriteLabelOf(const std::string& path, int width, void (*addFields)()) {
    tg::ResetModel();
    tg::ResetDoc();
    tg::UndoInit();
    tg::ResetLinkDefaults();
    tg::NewLabel();
    tg::Model().settings.width = static_cast<std::uint16_t>(width);
    tg::Model().settings.height = kLabelLength;
    addFields();
    ASSERT_EQ(tg::WriteLabelFileLocked(path.c_str(), tg::kSaveNew), 1);
    tg::UndoFree();
    tg::ResetModel();
    tg::ResetDoc();
}

// A left-aligned "HELLO" in a Windows font.
tg::KindData HelloText(const char* name) { return WindowsFontText(name, "HELLO"); }

void AddTextAndBox() {
    tg::KindData kd = HelloText("T1");
    tg::AddField(kText.left, kText.top, kText.right, kText.bottom, &kd, tg::kKindText, 0, 0, 0, 0);
    tg::KindData box{};
    std::memcpy(box.common.name, "B1", 2);
    tg::AddField(kBox.left, kBox.top, kBox.right, kBox.bottom, &box, tg::kKindRectangle, 0, 0, 0, 0);
}

void WriteMouseLabel(const std::string& path) { WriteLabelOf(path, kLabelWidth, AddTextAndBox); }

// T1 as above, and T2, a second text where the box would be.
void AddTwoTexts() {
    tg::KindData first = HelloText("T1"), second = HelloText("T2");
    tg::AddField(kText.left, kText.top, kText.right, kText.bottom, &first, tg::kKindText, 0, 0, 0, 0);
    tg::AddField(kBox.left, kBox.top, kBox.left + kText.right - kText.left, kBox.top + kText.bottom - kText.top, &second,
                 tg::kKindText, 0, 0, 0, 0);
}

void WriteTwoTextsLabel(const std::string& path) { WriteLabelOf(path, kLabelWidth, AddTwoTexts); }
// T1 as above, and M1, a multi-line text of two lines where the box would be.
constexpr char kMultiLines[] = "HELLO\r\nWORLD";
void AddTextAndMultiLine() {
    tg::KindData first = HelloText("T1");
    tg::AddField(kText.left, kText.top, kText.right, kText.bottom, &first, tg::kKindText, 0, 0, 0, 0);
    tg::KindData multi{};
    std::memcpy(multi.common.name, "M1", 2);
    multi.multi.marker = ' ';
    multi.multi.alignment = first.text.alignment;
    multi.multi.style = first.text.style;
    multi.multi.widthSize = first.text.widthSize;
    multi.multi.heightSize = static_cast<std::uint16_t>(0x4000 | 25);
    multi.multi.driverSizeCode = first.text.driverSizeCode;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof kMultiLines);
    std::memcpy(GlobalLock(block), kMultiLines, sizeof kMultiLines);
    GlobalUnlock(block);
    tg::AddField(kBox.left, kBox.top, kBox.left + 150, kBox.bottom, &multi, tg::kKindMultiText, 0,
                 tg::KeyFromGlobal(block), 0, 0);
}
void WriteTextAndMultiLineLabel(const std::string& path) { WriteLabelOf(path, kLabelWidth, AddTextAndMultiLine); }
// E1, an EAN-13 of module width 2 drawn by the printer.
constexpr int kEan13 = 103;
void AddEan13() {
    tg::KindData kd{};
    std::memcpy(kd.common.name, "E1", 2);
    std::strcpy(kd.barcode.value, "5901234123457");
    kd.barcode.marker = tg::kSourceFixed;
    kd.barcode.barType = kEan13;
    kd.barcode.barHeight = 60;
    kd.barcode.moduleWidth = 302;
    kd.barcode.ratio = 200;
    tg::AddField(kText.left, kText.top, kText.left + 200, kText.top + 60, &kd, tg::kKindBarcode, 0, 0, 0, 0);
}
void WriteEan13Label(const std::string& path) { WriteLabelOf(path, kLabelWidth, AddEan13); }

// The box drawn with a frame 5 units wide (its line width word).
void AddTextAndFramedBox() {
    AddTextAndBox();
    tg::FieldRecord* t = tg::FieldTableLock(tg::Model().table);
    if (t) t[1].kd.shape.params15[0] = 5;
    tg::FieldTableUnlock(tg::Model().table);
}

void WriteFramedBoxLabel(const std::string& path) { WriteLabelOf(path, kLabelWidth, AddTextAndFramedBox); }

// T1 takes its value from a database.
void AddDatabaseText() {
    tg::KindData kd = HelloText("T1");
    kd.text.marker = tg::kSourceDatabase;
    tg::AddField(kText.left, kText.top, kText.right, kText.bottom, &kd, tg::kKindText, 0, 0, 0, 0);
}

void WriteDatabaseTextLabel(const std::string& path) { WriteLabelOf(path, kLabelWidth, AddDatabaseText); }

std::vector<tg::FieldRecord> ReadFields(const std::string& path) {
    tg::ResetModel();
    tg::ResetDoc();
    std::vector<tg::FieldRecord> used;
    if (tg::ReadLabelFile(path.c_str(), "MOUSE.LBL") == 1)
        for (const tg::FieldRecord& r : tg::TableCopy())
            if (r.inUse) used.push_back(r);
    tg::ResetModel();
    tg::ResetDoc();
    return used;
}

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

using tgui::Mouse;
using tgui::Send;

void Key(HWND main, WPARAM vk) {
    Send(main, WM_KEYDOWN, vk, 1);
    Send(main, WM_KEYUP, vk, 0xC0000001);
}

tgui::Pixels Client(HWND main) {
    RECT c{};
    GetClientRect(main, &c);
    POINT corner{0, 0};
    ClientToScreen(main, &corner);
    OffsetRect(&c, corner.x, corner.y);
    return tgui::CaptureScreen(c);
}

bool Dark(COLORREF c) { return GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 128; }

// The bounding box of the dark pixels inside area; empty when none.
RECT DarkBox(const tgui::Pixels& p, const RECT& area) {
    RECT box{LONG_MAX, LONG_MAX, LONG_MIN, LONG_MIN};
    for (int y = std::max<LONG>(area.top, 0); y < area.bottom && y < p.height; ++y)
        for (int x = std::max<LONG>(area.left, 0); x < area.right && x < p.width; ++x)
            if (Dark(p.At(x, y))) {
                box.left = std::min<LONG>(box.left, x);
                box.top = std::min<LONG>(box.top, y);
                box.right = std::max<LONG>(box.right, x + 1);
                box.bottom = std::max<LONG>(box.bottom, y + 1);
            }
    return box.left == LONG_MAX ? RECT{} : box;
}

int Px(int units) { return tgtest::RealSizePixels(units); }

// The text's ink on the screen, inside the band of rows of the text field.
RECT TextInk(HWND main, int fieldLeftUnits) {
    const RECT band{Px(fieldLeftUnits) + 2, Px(kText.top) + 2, Px(fieldLeftUnits + kText.right - kText.left) - 1,
                    Px(kText.bottom) - 1};
    // Once two looks in a row agree: the window has painted.
    RECT ink{}, previous{};
    const DWORD until = GetTickCount() + kPaintWait;
    do {
        previous = ink;
        Sleep(100);
        ink = DarkBox(Client(main), band);
    } while ((IsRectEmpty(&ink) || !EqualRect(&ink, &previous)) && GetTickCount() < until);
    return ink;
}

class TagdeskFieldMouse : public ::testing::Test {
protected:
    // place: the window is made topmost at 900 x 600 (else it keeps the
    // size and place it started with).
    HWND Start(const std::string& name, void (*write)(const std::string&) = WriteMouseLabel, bool place = true) {
        dir_ = MakeProgramFolder(name);
        label_ = dir_ + "\\MOUSE.LBL";
        write(label_);
        if (!tgui::Start(program_, dir_ + "\\Tagdesk.exe", "\"" + label_ + "\" -E", dir_)) return nullptr;
        HWND main = tgui::WaitForWindow(program_.Id(), "Tagmaro32", "", kLongWait);
        // Above the windows other test programs show meanwhile.
        if (main && place) SetWindowPos(main, HWND_TOPMOST, 0, 0, 900, 600, SWP_SHOWWINDOW);
        // The screen's own pointer stays off the window: its moves would
        // reach the view between the messages the tests send.
        SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
        return main;
    }
    std::string Save(HWND main) {
        Send(main, WM_COMMAND, CMD_SAVE, 0);
        return FileBytes(label_);
    }
    // Saves after the commands already queued (a menu's choice among them):
    // a sent save would come before them. Back once the label is written
    // and the save command has returned.
    void SaveAfterQueued(HWND main) {
        ASSERT_TRUE(tgtest::SetWriteTimeBack(label_));
        const std::uint64_t before = LastWrite(label_);
        ASSERT_TRUE(PostMessageA(main, WM_COMMAND, CMD_SAVE, 0));
        ASSERT_TRUE(tgtest::WaitUntil([&] { return LastWrite(label_) != before; }, kLongWait))
            << "the label was not saved";
        ASSERT_TRUE(tgtest::WaitForClosedFile(label_, kLongWait));
        Send(main, WM_NULL, 0, 0);  // the save command has returned
    }
    // The fields as Tagdesk laid them out when it opened the label: saved
    // at once and read back.
    std::vector<tg::FieldRecord> LaidOut(HWND main) {
        Save(main);
        return ReadFields(label_);
    }
    void Close(HWND main) {
        Send(main, WM_COMMAND, CMD_SAVE, 0);
        PostMessageA(main, WM_CLOSE, 0, 0);
        EXPECT_EQ(program_.Wait(kLongWait), 0u);
    }
    std::string dir_, label_;
    tgui::Process program_;
};

// A label named on the command line shows at once, before any resize; a
// resize then takes the status bar along to the new bottom edge.
TEST_F(TagdeskFieldMouse, ALabelFromTheCommandLineIsPaintedAndAResizeMovesTheStatusBar) {
    HWND main = Start("field_mouse_first_paint", WriteMouseLabel, false);
    ASSERT_NE(main, nullptr);
    SetWindowPos(main, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOREDRAW);
    const RECT first = TextInk(main, kText.left);
    EXPECT_FALSE(IsRectEmpty(&first)) << "the label was not painted";
    HWND status = FindWindowExA(main, nullptr, STATUSCLASSNAMEA, nullptr);
    ASSERT_NE(status, nullptr);
    for (const SIZE size : {SIZE{700, 450}, SIZE{900, 600}}) {
        SetWindowPos(main, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
        RECT client{}, bar{};
        for (const DWORD until = GetTickCount() + kPaintWait;;) {
            Send(main, WM_NULL, 0, 0);
            GetClientRect(main, &client);
            GetWindowRect(status, &bar);
            MapWindowPoints(nullptr, main, reinterpret_cast<POINT*>(&bar), 2);
            if (bar.bottom == client.bottom || GetTickCount() >= until) break;
            Sleep(50);
        }
        EXPECT_EQ(bar.bottom, client.bottom) << "the status bar stayed at " << bar.top << " after the resize to "
                                             << size.cx << " x " << size.cy;
    }
    const RECT after = TextInk(main, kText.left);
    EXPECT_EQ(after.left, first.left);
    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(program_.Wait(kLongWait), 0u);
}

// An arrow key whose release goes to another window still ends its undo
// step when the window loses the focus; Enter, whose character is Ctrl+M's,
// opens no rotation dialog.
TEST_F(TagdeskFieldMouse, AnArrowReleasedElsewhereEndsItsUndoStepAndEnterTurnsNothing) {
    HWND main = Start("field_mouse_arrow_focus");
    ASSERT_NE(main, nullptr);
    const POINT at{Px((kText.left + kText.right) / 2), Px((kText.top + kText.bottom) / 2)};
    Mouse(main, WM_LBUTTONDOWN, at);
    Mouse(main, WM_LBUTTONUP, at);
    const std::string before = Save(main);
    Send(main, WM_KEYDOWN, VK_RIGHT, 1);
    Send(main, WM_KILLFOCUS, 0, 0);
    Send(main, WM_COMMAND, CMD_UNDO, 0);
    EXPECT_TRUE(Save(main) == before) << "the move did not undo";
    Send(main, WM_KEYDOWN, VK_RETURN, 1);
    PostMessageA(main, WM_CHAR, 0x0D, 1);
    Send(main, WM_KEYUP, VK_RETURN, 0xC0000001);
    EXPECT_EQ(tgui::WaitForDialog(program_.Id(), "Set field rotation", 1500), nullptr) << "Enter opened it";
    Close(main);
}

// Saving empties the undo history, so every undo and redo is checked by a
// save after it, against a save of the same records made before.
TEST_F(TagdeskFieldMouse, AFieldDraggedTenMillimetresRightIsSavedThereAfterUndoAndRedo) {
    HWND main = Start("field_mouse_drag");
    ASSERT_NE(main, nullptr);
    const RECT before = TextInk(main, kText.left);
    ASSERT_FALSE(IsRectEmpty(&before)) << "the text on the screen";
    const int step = tgtest::RealSizePixels(kTenMillimetres);
    POINT at{(before.left + before.right) / 2, (before.top + before.bottom) / 2};
    auto drag = [&](int dx) {
        Mouse(main, WM_LBUTTONDOWN, at);
        Mouse(main, WM_MOUSEMOVE, POINT{at.x + dx / 2, at.y});
        Mouse(main, WM_MOUSEMOVE, POINT{at.x + dx, at.y});
        Mouse(main, WM_LBUTTONUP, POINT{at.x + dx, at.y});
        at.x += dx;
    };
    Mouse(main, WM_LBUTTONDOWN, at);
    Mouse(main, WM_LBUTTONUP, at);

    // Drag, undo, redo, save: the field is ten millimetres right (as near as
    // the screen's pixels reach) and nothing else changed.
    drag(step);
    Send(main, WM_COMMAND, CMD_UNDO, 0);
    Send(main, WM_COMMAND, CMD_REDO, 0);
    const std::string moved = Save(main);
    std::vector<tg::FieldRecord> f = ReadFields(label_);
    ASSERT_EQ(f.size(), 2u);
    const int units = f[0].left - kText.left;
    EXPECT_NEAR(units, kTenMillimetres, 3) << "within a pixel of 10 mm";
    EXPECT_EQ(f[0].right - f[0].left, kText.right - kText.left);
    EXPECT_EQ(f[0].top, kText.top);
    EXPECT_EQ(f[1].left, kBox.left) << "the box stays";

    // Without the selection's marks, which are dark too.
    const POINT empty{Px(kLabelWidth - 50), Px(kLabelLength - 20)};
    Mouse(main, WM_LBUTTONDOWN, empty);
    Mouse(main, WM_LBUTTONUP, empty);
    const RECT after = TextInk(main, f[0].left);
    ASSERT_FALSE(IsRectEmpty(&after)) << "the text at its new place on the screen";
    EXPECT_NEAR(after.left - before.left, step, 2);
    EXPECT_EQ(after.top, before.top);
    Mouse(main, WM_LBUTTONDOWN, at);
    Mouse(main, WM_LBUTTONUP, at);

    // Undo of a move gives back the records byte for byte.
    drag(step);
    Send(main, WM_COMMAND, CMD_UNDO, 0);
    EXPECT_EQ(Save(main), moved) << "undo of the move";
    at.x -= step;
    // Redo of a move: one unit right and back by the keys, undo, redo.
    Send(main, WM_KEYDOWN, VK_SHIFT, 1);
    Key(main, VK_RIGHT);
    Save(main);
    Key(main, VK_LEFT);
    Send(main, WM_KEYUP, VK_SHIFT, 0xC0000001);
    Send(main, WM_COMMAND, CMD_UNDO, 0);
    Send(main, WM_COMMAND, CMD_REDO, 0);
    EXPECT_EQ(Save(main), moved) << "redo of the move";

    // An attribute change in the field's dialog, opened by a double click:
    // printing disabled, then enabled again.
    auto togglePrinting = [&]() {
        PostMessageA(main, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(at.x, at.y));
        HWND dialog = tgui::WaitForDialogWithItem(program_.Id(), kTextDialogData, kLongWait);
        ASSERT_NE(dialog, nullptr) << "the double click opened the field's dialog";
        Send(GetDlgItem(dialog, kTextDialogDisablePrint), BM_CLICK, 0, 0);
        tgui::Press(dialog, IDOK);
        ASSERT_TRUE(tgui::WaitGone(dialog, kLongWait));
        Send(main, WM_NULL, 0, 0);
    };
    togglePrinting();
    Send(main, WM_COMMAND, CMD_UNDO, 0);
    EXPECT_EQ(Save(main), moved) << "undo of the attribute change";
    togglePrinting();
    Save(main);
    EXPECT_EQ(ReadFields(label_).at(0).noPrint, 1) << "printing disabled";
    togglePrinting();
    Send(main, WM_COMMAND, CMD_UNDO, 0);
    Send(main, WM_COMMAND, CMD_REDO, 0);
    const std::string redone = Save(main);
    EXPECT_EQ(ReadFields(label_).at(0).noPrint, 0);
    togglePrinting();
    togglePrinting();
    EXPECT_EQ(Save(main), redone) << "redo of the attribute change: as the change made again";
    Close(main);
}

TEST_F(TagdeskFieldMouse, ArrowKeysStopAtTheLabelsEdgeAndAlignLeftKeepsTheFocusedField) {
    HWND main = Start("field_mouse_keys");
    ASSERT_NE(main, nullptr);
    const RECT ink = TextInk(main, kText.left);
    ASSERT_FALSE(IsRectEmpty(&ink));
    const POINT onText{(ink.left + ink.right) / 2, (ink.top + ink.bottom) / 2};
    Mouse(main, WM_LBUTTONDOWN, onText);
    Mouse(main, WM_LBUTTONUP, onText);
    // With Shift every step is one label unit, whatever a pixel holds.
    Send(main, WM_KEYDOWN, VK_SHIFT, 1);
    for (int i = 0; i < 3; ++i) Key(main, VK_RIGHT);
    Save(main);
    std::vector<tg::FieldRecord> f = ReadFields(label_);
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0].left, kText.left + 3) << "one label unit a press";
    const int toEdge = kLabelWidth - kText.right;
    for (int i = 0; i < toEdge + 10; ++i) Key(main, VK_RIGHT);
    Send(main, WM_KEYUP, VK_SHIFT, 0xC0000001);
    Save(main);
    f = ReadFields(label_);
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0].right, kLabelWidth) << "never past the label's edge";
    EXPECT_EQ(f[0].right - f[0].left, kText.right - kText.left);

    // Shift-click the box too, focusing it; align left moves only the text.
    const POINT onBox{Px(kBox.left) + 1, (Px(kBox.top) + Px(kBox.bottom)) / 2};
    Send(main, WM_KEYDOWN, VK_SHIFT, 1);
    Mouse(main, WM_LBUTTONDOWN, onBox);
    Mouse(main, WM_LBUTTONUP, onBox);
    Send(main, WM_KEYUP, VK_SHIFT, 0xC0000001);
    Send(main, WM_COMMAND, CMD_ALIGN_LEFT, 0);
    Save(main);
    f = ReadFields(label_);
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[1].left, kBox.left) << "the focused box stays";
    EXPECT_EQ(f[0].left, kBox.left) << "the text on the box's left edge";
    EXPECT_EQ(f[0].right - f[0].left, kText.right - kText.left);
    Close(main);
}

// A rubber band from empty space over both fields of the label.
void BandOverBoth(HWND main) {
    Mouse(main, WM_LBUTTONDOWN, POINT{Px(5), Px(5)});
    Mouse(main, WM_MOUSEMOVE, POINT{Px(300), Px(100)});
    Mouse(main, WM_MOUSEMOVE, POINT{Px(kLabelWidth - 5), Px(kLabelLength - 2)});
    Mouse(main, WM_LBUTTONUP, POINT{Px(kLabelWidth - 5), Px(kLabelLength - 2)});
}

// Dark pixels of the column x between the rows of a field (label units),
// once the screen has settled: the frame of a box shows there.
int DarkInColumn(HWND main, int xUnits, int topUnits, int bottomUnits) {
    const RECT column{Px(xUnits) - 1, Px(topUnits) + 3, Px(xUnits) + 2, Px(bottomUnits) - 3};
    int dark = -1, previous = -2;
    const DWORD until = GetTickCount() + kPaintWait;
    while (dark != previous && GetTickCount() < until) {
        previous = dark;
        Sleep(200);
        dark = tgui::DarkIn(Client(main), column);
    }
    return dark;
}

TEST_F(TagdeskFieldMouse, ABoxMovedByTheKeysAndThenAlignedShowsTheLabelWhereItWasAndItselfWhereItIs) {
    HWND main = Start("field_mouse_repaint", WriteFramedBoxLabel);
    ASSERT_NE(main, nullptr);
    const RECT text = TextInk(main, kText.left);
    ASSERT_FALSE(IsRectEmpty(&text));
    const POINT onBox{(Px(kBox.left) + Px(kBox.right)) / 2, (Px(kBox.top) + Px(kBox.bottom)) / 2};
    const POINT empty{Px(kLabelWidth - 50), Px(kLabelLength - 20)};
    Mouse(main, WM_LBUTTONDOWN, onBox);
    Mouse(main, WM_LBUTTONUP, onBox);
    for (int i = 0; i < 20; ++i) Key(main, VK_RIGHT);
    Save(main);
    std::vector<tg::FieldRecord> f = ReadFields(label_);
    ASSERT_EQ(f.size(), 2u);
    const int movedLeft = f[1].left;
    ASSERT_GT(movedLeft, kBox.left + 20) << "the keys moved the box";
    // Without the selection's marks, which are dark too.
    Mouse(main, WM_LBUTTONDOWN, empty);
    Mouse(main, WM_LBUTTONUP, empty);
    EXPECT_EQ(DarkInColumn(main, kBox.left, kBox.top, kBox.bottom), 0) << "the label where the box was";
    EXPECT_GT(DarkInColumn(main, movedLeft, kBox.top, kBox.bottom), Px(kBox.bottom - kBox.top) / 2)
        << "the box's left edge at its new place";

    // Both selected, the text focused: align left brings the box back under
    // the text's left edge.
    BandOverBoth(main);
    Send(main, WM_COMMAND, CMD_ALIGN_LEFT, 0);
    Save(main);
    f = ReadFields(label_);
    ASSERT_EQ(f.size(), 2u);
    ASSERT_EQ(f[1].left, kText.left);
    Mouse(main, WM_LBUTTONDOWN, empty);
    Mouse(main, WM_LBUTTONUP, empty);
    EXPECT_EQ(DarkInColumn(main, movedLeft, kBox.top, kBox.bottom), 0) << "the label where the box was";
    EXPECT_GT(DarkInColumn(main, kText.left, kBox.top, kBox.bottom), Px(kBox.bottom - kBox.top) / 2)
        << "the box's left edge under the text's";
    const RECT still = TextInk(main, kText.left);
    EXPECT_TRUE(EqualRect(&still, &text)) << "the text stays";
    Close(main);
}

TEST_F(TagdeskFieldMouse, AHandleResizesTheBoxARubberBandSelectsBothAndTabStepsToTheNext) {
    HWND main = Start("field_mouse_resize");
    ASSERT_NE(main, nullptr);
    const RECT ink = TextInk(main, kText.left);
    ASSERT_FALSE(IsRectEmpty(&ink));
    const POINT onBox{(Px(kBox.left) + Px(kBox.right)) / 2, (Px(kBox.top) + Px(kBox.bottom)) / 2};
    Mouse(main, WM_LBUTTONDOWN, onBox);
    Mouse(main, WM_LBUTTONUP, onBox);
    // The bottom-right handle, 20 pixels right and 5 down.
    const LONG px = 20, py = 5;
    const POINT corner{Px(kBox.right), Px(kBox.bottom)};
    Mouse(main, WM_LBUTTONDOWN, corner);
    Mouse(main, WM_MOUSEMOVE, POINT{corner.x + px, corner.y + py});
    Mouse(main, WM_LBUTTONUP, POINT{corner.x + px, corner.y + py});
    Save(main);
    std::vector<tg::FieldRecord> f = ReadFields(label_);
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[1].left, kBox.left) << "the opposite corner stays";
    EXPECT_EQ(f[1].top, kBox.top);
    EXPECT_NEAR(f[1].right, kBox.right + px * kTenMillimetres / Px(kTenMillimetres), 4);
    EXPECT_NEAR(f[1].bottom, kBox.bottom + py * kTenMillimetres / Px(kTenMillimetres), 4);
    const RECT resized{f[1].left, f[1].top, f[1].right, f[1].bottom};

    // A band from empty space over both fields selects them; the first
    // listed, the text, is focused: align top brings the box up to it.
    BandOverBoth(main);
    Send(main, WM_COMMAND, CMD_ALIGN_TOP, 0);
    Save(main);
    f = ReadFields(label_);
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0].top, kText.top) << "the focused text stays";
    EXPECT_EQ(f[1].top, kText.top) << "the box on the text's top edge";
    EXPECT_EQ(f[1].bottom - f[1].top, resized.bottom - resized.top);

    // Tab selects the box alone; a Shift+Right moves only it.
    Key(main, VK_TAB);
    Send(main, WM_KEYDOWN, VK_SHIFT, 1);
    Key(main, VK_RIGHT);
    Send(main, WM_KEYUP, VK_SHIFT, 0xC0000001);
    Save(main);
    f = ReadFields(label_);
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[1].left, kBox.left + 1);
    EXPECT_EQ(f[0].left, kText.left);
    Close(main);
}

// A centred text whose value is far wider than its 20 mm rectangle, and a
// left-aligned text in the driver's printer font 1, which does not scale.
constexpr RECT kCentred{400, 40, 600, 110};
constexpr RECT kPrinterFont{50, 130, 250, 190};
constexpr int kCentreAlignment = 1562;

void AddCentredAndPrinterFontTexts() {
    tg::KindData kd{};
    std::memcpy(kd.common.name, "WIDE", 4);
    std::strcpy(kd.text.value, "A CENTRED TEXT MUCH WIDER THAN ITS BOX");
    kd.text.marker = ' ';
    kd.text.alignment = kCentreAlignment;
    kd.text.style = 0x1000;
    kd.text.widthSize = 0x4000;
    kd.text.heightSize = 0x4000 | 70;
    kd.text.driverSizeCode = 400;
    tg::AddField(kCentred.left, kCentred.top, kCentred.right, kCentred.bottom, &kd, tg::kKindText, 0, 0, 0, 0);
    tg::KindData fixed = PrinterFontText("FIXED", "PRINTER", ' ', "");
    tg::AddField(kPrinterFont.left, kPrinterFont.top, kPrinterFont.right, kPrinterFont.bottom, &fixed, tg::kKindText, 0,
                 0, 0, 0);
}

void WriteTextsLabel(const std::string& path) { WriteLabelOf(path, 1000, AddCentredAndPrinterFontTexts); }

TEST_F(TagdeskFieldMouse, AnOpenedCentredTextGrowsToItsTextAndAFixedPrinterFontOffersNoHandles) {
    HWND main = Start("field_mouse_texts", WriteTextsLabel);
    ASSERT_NE(main, nullptr);
    Save(main);
    std::vector<tg::FieldRecord> f = ReadFields(label_);
    ASSERT_EQ(f.size(), 2u);
    // Read, the centred text is as wide as its value, about its old centre.
    EXPECT_GT(f[0].right - f[0].left, 2 * (kCentred.right - kCentred.left)) << "the rectangle kept its 20 mm";
    EXPECT_NEAR((f[0].left + f[0].right) / 2, (kCentred.left + kCentred.right) / 2, 1);
    const tg::FieldRecord fixed = f[1];

    // The printer font's bottom-right corner dragged: its size stays (the
    // drag may move it, as a press beside the handles does).
    const POINT onText{(Px(kPrinterFont.left) + Px(kPrinterFont.right)) / 2,
                       (Px(kPrinterFont.top) + Px(kPrinterFont.bottom)) / 2};
    Mouse(main, WM_LBUTTONDOWN, onText);
    Mouse(main, WM_LBUTTONUP, onText);
    const POINT corner{Px(kPrinterFont.right), Px(kPrinterFont.bottom)};
    Mouse(main, WM_LBUTTONDOWN, corner);
    Mouse(main, WM_MOUSEMOVE, POINT{corner.x + 40, corner.y + 20});
    Mouse(main, WM_LBUTTONUP, POINT{corner.x + 40, corner.y + 20});
    Save(main);
    f = ReadFields(label_);
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[1].right - f[1].left, fixed.right - fixed.left) << "a printer font that does not scale was resized";
    EXPECT_EQ(f[1].bottom - f[1].top, fixed.bottom - fixed.top);
    EXPECT_EQ(f[1].kd.text.widthSize, fixed.kd.text.widthSize);
    EXPECT_EQ(f[1].kd.text.heightSize, fixed.kd.text.heightSize);
    Close(main);
}

// An EAN-13 "EAN" and its add-on ">EAN" apart from it; the driver measures
// every barcode 380 units wide (a module of 4).
constexpr RECT kEan{50, 40, 430, 140};
constexpr RECT kAddOn{100, 150, 160, 190};
constexpr int kBarWidth = 380, kAddOnGap = 36;

void AddEanAndAddOn() {
    auto add = [](const char* name, int type, const char* value, const RECT& r) {
        tg::KindData kd{};
        std::memcpy(kd.barcode.name, name, std::strlen(name));
        std::strcpy(kd.barcode.value, value);
        kd.barcode.marker = ' ';
        kd.barcode.barType = static_cast<std::uint16_t>(type);
        kd.barcode.barHeight = 100;
        kd.barcode.moduleWidth = 304;
        kd.barcode.ratio = 200;
        tg::AddField(r.left, r.top, r.right, r.bottom, &kd, tg::kKindBarcode, 0, 0, 0, 0);
    };
    add("EAN", 103, "590123412345", kEan);
    add(">EAN", 112, "12345", kAddOn);
}

void WriteBarcodeLabel(const std::string& path) { WriteLabelOf(path, 1000, AddEanAndAddOn); }

TEST_F(TagdeskFieldMouse, AnAddOnDroppedOnItsEan13AndEditedInItsDialogLandsNineModulesBesideIt) {
    SetEnvironmentVariableA("TAGMARO_TESTDRV_WIDTH", std::to_string(kBarWidth).c_str());
    SetEnvironmentVariableA("TAGMARO_TESTDRV_ANSWERS", "80=1");  // the printer keeps counters
    HWND main = Start("field_mouse_addon", WriteBarcodeLabel);
    SetEnvironmentVariableA("TAGMARO_TESTDRV_WIDTH", nullptr);
    SetEnvironmentVariableA("TAGMARO_TESTDRV_ANSWERS", nullptr);
    ASSERT_NE(main, nullptr);
    POINT at{(Px(kAddOn.left) + Px(kAddOn.right)) / 2, (Px(kAddOn.top) + Px(kAddOn.bottom)) / 2};
    Mouse(main, WM_LBUTTONDOWN, at);
    Mouse(main, WM_LBUTTONUP, at);
    // Dropped onto the symbol.
    const POINT onEan{at.x, Px(kEan.bottom) - 5};
    Mouse(main, WM_LBUTTONDOWN, at);
    Mouse(main, WM_MOUSEMOVE, onEan);
    Mouse(main, WM_LBUTTONUP, onEan);
    Save(main);
    std::vector<tg::FieldRecord> f = ReadFields(label_);
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[1].left, kEan.right + kAddOnGap);
    EXPECT_EQ(f[1].top, kEan.top);
    EXPECT_EQ(f[1].bottom, kEan.bottom) << "the symbol's height";
    EXPECT_EQ(f[1].kd.barcode.moduleWidth, f[0].kd.barcode.moduleWidth);

    // The add-on moved away by the keys, then confirmed in its dialog:
    // placed beside its symbol again.
    for (int i = 0; i < 20; ++i) Key(main, VK_DOWN);
    Save(main);
    const tg::FieldRecord away = ReadFields(label_).at(1);
    ASSERT_NE(away.top, kEan.top);
    at = POINT{(Px(away.left) + Px(away.right)) / 2, (Px(away.top) + Px(away.bottom)) / 2};
    PostMessageA(main, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    HWND dialog = tgui::WaitForDialogWithItem(program_.Id(), kBarcodeDialogCheckDigit, kLongWait);
    ASSERT_NE(dialog, nullptr) << "the add-on's dialog";
    tgui::Press(dialog, IDOK);
    ASSERT_TRUE(tgui::WaitGone(dialog, kLongWait)) << "the dialog took the add-on";
    Save(main);
    f = ReadFields(label_);
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[1].left, kEan.right + kAddOnGap);
    EXPECT_EQ(f[1].top, kEan.top);
    Close(main);
}

TEST_F(TagdeskFieldMouse, AnEan13DraggedOrMovedByTheKeysTakesItsAddOnAlongAndOneUndoPutsBothBack) {
    SetEnvironmentVariableA("TAGMARO_TESTDRV_WIDTH", std::to_string(kBarWidth).c_str());
    HWND main = Start("field_mouse_addon_undo", WriteBarcodeLabel);
    SetEnvironmentVariableA("TAGMARO_TESTDRV_WIDTH", nullptr);
    ASSERT_NE(main, nullptr);
    const POINT at{(Px(kEan.left) + Px(kEan.right)) / 2, (Px(kEan.top) + Px(kEan.bottom)) / 2};
    const POINT to{at.x + Px(kTenMillimetres), at.y};
    Mouse(main, WM_LBUTTONDOWN, at);
    Mouse(main, WM_LBUTTONUP, at);
    auto drag = [&]() {
        Mouse(main, WM_LBUTTONDOWN, at);
        Mouse(main, WM_MOUSEMOVE, to);
        Mouse(main, WM_LBUTTONUP, to);
    };
    // Saving empties the undo history: the undo comes before the save. The
    // move and the add-on's new place are one step, undone with nothing
    // selected (with one field selected undo takes that field's records).
    drag();
    const POINT empty{Px(900), Px(180)};
    Mouse(main, WM_LBUTTONDOWN, empty);
    Mouse(main, WM_LBUTTONUP, empty);
    Send(main, WM_COMMAND, CMD_UNDO, 0);
    Save(main);
    std::vector<tg::FieldRecord> f = ReadFields(label_);
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0].left, kEan.left);
    EXPECT_EQ(f[1].left, kAddOn.left);
    EXPECT_EQ(f[1].top, kAddOn.top);
    drag();
    Save(main);
    f = ReadFields(label_);
    ASSERT_EQ(f.size(), 2u);
    ASSERT_GT(f[0].left, kEan.left) << "the symbol moved";
    EXPECT_EQ(f[1].left, f[0].right + kAddOnGap) << "its add-on beside it";
    EXPECT_EQ(f[1].top, f[0].top);
    const int dragged = f[0].left;
    // The symbol, still selected alone, five units right by the keys.
    Send(main, WM_KEYDOWN, VK_SHIFT, 1);
    for (int i = 0; i < 5; ++i) Key(main, VK_RIGHT);
    Send(main, WM_KEYUP, VK_SHIFT, 0xC0000001);
    Save(main);
    f = ReadFields(label_);
    ASSERT_EQ(f.size(), 2u);
    ASSERT_EQ(f[0].left, dragged + 5);
    EXPECT_EQ(f[1].left, f[0].right + kAddOnGap) << "its add-on beside it";
    Close(main);
}

// A driver that prints barcodes and pictures only as bitmaps lets the view
// select neither.
TEST_F(TagdeskFieldMouse, WhenTheDriverForbidsBarcodesARubberBandOverOneAndATextSelectsTheTextAlone) {
    SetEnvironmentVariableA("TAGMARO_TESTDRV_CAPS2", std::to_string(DC2_NO_BITMAPS | DC2_BARCODES_AS_BITMAPS).c_str());
    HWND main = Start("field_mouse_caps", [](const std::string& path) {
        WriteLabelOf(path, kLabelWidth, [] {
            tg::KindData bar{};
            std::memcpy(bar.barcode.name, "B1", 2);
            std::strcpy(bar.barcode.value, "12345");
            bar.barcode.barType = BC_CODE128;
            bar.barcode.barHeight = 60;
            bar.barcode.moduleWidth = 302;
            tg::AddField(300, 40, 500, 110, &bar, tg::kKindBarcode, 0, 0, 0, 0);
            tg::KindData box{};
            std::memcpy(box.common.name, "T1", 2);
            tg::AddField(kText.left, kText.top, kText.right, kText.bottom, &box, tg::kKindRectangle, 0, 0, 0, 0);
        });
    });
    SetEnvironmentVariableA("TAGMARO_TESTDRV_CAPS2", nullptr);
    ASSERT_NE(main, nullptr);
    Mouse(main, WM_LBUTTONDOWN, POINT{Px(10), Px(10)});
    Mouse(main, WM_MOUSEMOVE, POINT{Px(kLabelWidth - 10), Px(kLabelLength - 10)});
    Mouse(main, WM_LBUTTONUP, POINT{Px(kLabelWidth - 10), Px(kLabelLength - 10)});
    // What is selected moves with the keys.
    Send(main, WM_KEYDOWN, VK_SHIFT, 1);
    Key(main, VK_DOWN);
    Send(main, WM_KEYUP, VK_SHIFT, 0xC0000001);
    Save(main);
    const std::vector<tg::FieldRecord> f = ReadFields(label_);
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0].top, 40) << "the barcode was not selected";
    EXPECT_EQ(f[1].top, kText.top + 1) << "the box was";
    // Unselect all: the keys move nothing.
    Send(main, WM_COMMAND, CMD_UNSELECT_ALL, 0);
    Key(main, VK_DOWN);
    Save(main);
    EXPECT_EQ(ReadFields(label_).at(1).top, kText.top + 1);
    Close(main);
}

// A right click on a locked field, with nothing selected, offers "Unlock
// this field", which unlocks that field alone.
TEST_F(TagdeskFieldMouse, ARightClickOnALockedFieldOffersItsUnlock) {
    HWND main = Start("field_mouse_unlock");
    ASSERT_NE(main, nullptr);
    Send(main, WM_COMMAND, CMD_LOCK_ALL, 0);
    const POINT empty{Px(kLabelWidth - 50), Px(kLabelLength - 20)};
    Mouse(main, WM_LBUTTONDOWN, empty);
    Mouse(main, WM_LBUTTONUP, empty);
    const POINT onText{Px((kText.left + kText.right) / 2), Px((kText.top + kText.bottom) / 2)};
    ASSERT_TRUE(PostMessageA(main, WM_RBUTTONUP, 0, MAKELPARAM(onText.x, onText.y)));
    HWND popup = tgui::WaitForWindow(program_.Id(), "#32768", "", kLongWait);
    ASSERT_NE(popup, nullptr) << "no popup menu";
    // The keyboard chooses its first item: the unlock popup has that one
    // item, the label popup others.
    PostMessageA(popup, WM_KEYDOWN, VK_DOWN, 1);
    PostMessageA(popup, WM_KEYDOWN, VK_RETURN, 1);
    ASSERT_TRUE(tgui::WaitGone(popup, kLongWait));
    // The chosen item's command was posted before the menu closed.
    SaveAfterQueued(main);
    tg::ResetModel();
    tg::ResetDoc();
    ASSERT_EQ(tg::ReadLabelFile(label_.c_str(), "MOUSE.LBL"), 1);
    EXPECT_EQ(tg::IsFieldLocked(0), 0) << "the text stayed locked";
    EXPECT_NE(tg::IsFieldLocked(1), 0) << "the box was unlocked too";
    tg::ResetModel();
    tg::ResetDoc();
    Close(main);
}

// A text fed from a database offers "Make all fields fixed" in the File
// menu: chosen from the keyboard, it asks before the fields lose their
// source (Cancel keeps them).
TEST_F(TagdeskFieldMouse, MakeAllFieldsFixedIsOfferedForADatabaseText) {
    constexpr int kMakeFixedPosition = 10;  // in the File menu, from 0
    constexpr int kMessageBoxText = 0xFFFF;
    HWND main = Start("field_mouse_make_fixed", WriteDatabaseTextLabel);
    ASSERT_NE(main, nullptr);
    // The menu bar from the keyboard; File opens on its first item.
    PostMessageA(main, WM_SYSCOMMAND, SC_KEYMENU, 0);
    PostMessageA(main, WM_KEYDOWN, VK_DOWN, 1);
    HWND popup = tgui::WaitForWindow(program_.Id(), "#32768", "", kLongWait);
    ASSERT_NE(popup, nullptr) << "the File menu did not open";
    for (int i = 0; i < kMakeFixedPosition; ++i) PostMessageA(popup, WM_KEYDOWN, VK_DOWN, 1);
    PostMessageA(popup, WM_KEYDOWN, VK_RETURN, 1);
    HWND question = tgui::WaitForDialogWithItem(program_.Id(), kMessageBoxText, kLongWait);
    ASSERT_NE(question, nullptr) << "the item was greyed";
    EXPECT_NE(tgui::MessageBoxText(question).find("database fields fixed"), std::string::npos)
        << tgui::MessageBoxText(question);
    tgui::Press(question, IDCANCEL);
    ASSERT_TRUE(tgui::WaitGone(question, kLongWait));
    Close(main);
    const std::vector<tg::FieldRecord> f = ReadFields(label_);
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0].kd.text.marker, tg::kSourceDatabase) << "Cancel made the text fixed";
}

// Edit on two selected texts: what the focused one's dialog changes (its
// printing disabled) the other takes too. Locked in its dialog, the focused
// text ends the selection: the other then takes none of the changes.
TEST_F(TagdeskFieldMouse, EditOnTwoSelectedTextsChangesBoth) {
    HWND main = Start("field_mouse_two_texts", WriteTwoTextsLabel);
    ASSERT_NE(main, nullptr);
    BandOverBoth(main);
    PostMessageA(main, WM_COMMAND, CMD_EDIT_FIELD, 0);
    HWND dialog = tgui::WaitForDialogWithItem(program_.Id(), kTextDialogData, kLongWait);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(tgui::ItemText(dialog, kTextDialogData), "HELLO");
    Send(GetDlgItem(dialog, kTextDialogDisablePrint), BM_CLICK, 0, 0);
    tgui::Press(dialog, IDOK);
    ASSERT_TRUE(tgui::WaitGone(dialog, kLongWait));
    Save(main);
    const std::vector<tg::FieldRecord> f = ReadFields(label_);
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0].noPrint, 1);
    EXPECT_EQ(f[1].noPrint, 1) << "the other selected text kept printing";

    BandOverBoth(main);
    PostMessageA(main, WM_COMMAND, CMD_EDIT_FIELD, 0);
    dialog = tgui::WaitForDialogWithItem(program_.Id(), kTextDialogData, kLongWait);
    ASSERT_NE(dialog, nullptr);
    Send(GetDlgItem(dialog, kTextDialogDisablePrint), BM_CLICK, 0, 0);
    Send(GetDlgItem(dialog, kTextDialogLocked), BM_CLICK, 0, 0);
    tgui::Press(dialog, IDOK);
    ASSERT_TRUE(tgui::WaitGone(dialog, kLongWait));
    Save(main);
    tg::ResetModel();
    tg::ResetDoc();
    ASSERT_EQ(tg::ReadLabelFile(label_.c_str(), "MOUSE.LBL"), 1);
    EXPECT_NE(tg::IsFieldLocked(0), 0) << "the focused text was not locked";
    EXPECT_EQ(tg::IsFieldLocked(1), 0);
    const std::vector<tg::FieldRecord> locked = tg::TableCopy();
    EXPECT_EQ(locked[0].noPrint, 0);
    EXPECT_EQ(locked[1].noPrint, 1) << "the other text was still selected";
    tg::ResetModel();
    tg::ResetDoc();
    Close(main);
}

// A style chosen in the focused text's dialog reaches a selected
// multi-line text too, which is measured again in it: wider in bold than
// back in normal letters, its corner kept.
TEST_F(TagdeskFieldMouse, TheStyleChosenForTheFocusedTextRemeasuresASelectedMultiLineText) {
    HWND main = Start("field_mouse_multi_style", WriteTextAndMultiLineLabel);
    ASSERT_NE(main, nullptr);
    const std::vector<tg::FieldRecord> before = LaidOut(main);
    ASSERT_EQ(before.size(), 2u);
    std::vector<tg::FieldRecord> styled[2];
    const int styles[] = {kTextDialogBold, kTextDialogNormal};
    for (int i = 0; i < 2; ++i) {
        BandOverBoth(main);
        PostMessageA(main, WM_COMMAND, CMD_EDIT_FIELD, 0);
        HWND dialog = tgui::WaitForDialogWithItem(program_.Id(), kTextDialogData, kLongWait);
        ASSERT_NE(dialog, nullptr);
        ASSERT_EQ(tgui::ItemText(dialog, kTextDialogData), "HELLO") << "the single-line text is focused";
        Send(dialog, WM_COMMAND, static_cast<WPARAM>(styles[i]), 0);
        tgui::Press(dialog, IDOK);
        ASSERT_TRUE(tgui::WaitGone(dialog, kLongWait));
        Save(main);
        styled[i] = ReadFields(label_);
        ASSERT_EQ(styled[i].size(), 2u);
        const tg::FieldRecord& text = styled[i][0];
        const tg::FieldRecord& multi = styled[i][1];
        EXPECT_EQ(multi.kd.multi.style, text.kd.text.style) << "round " << i << ": the style was not taken";
        EXPECT_EQ(multi.left, before[1].left) << "round " << i;
        EXPECT_EQ(multi.top, before[1].top) << "round " << i;
        EXPECT_NE(multi.right - multi.left, before[1].right - before[1].left) << "round " << i << ": not measured";
    }
    ASSERT_NE(styled[0][0].kd.text.style, styled[1][0].kd.text.style) << "the dialog changed no style";
    EXPECT_GT(styled[0][1].right - styled[0][1].left, styled[1][1].right - styled[1][1].left)
        << "bold letters are wider";
    Close(main);
}

// An EAN-13 resized by its right handle steps only to module widths its
// size menu offers on a label printer, 2 and 3: widened far it stops at 3,
// narrowed far at 2.
TEST_F(TagdeskFieldMouse, AnEan13ResizedByItsHandleTakesOnlyModuleWidthsItsSizeMenuOffers) {
    HWND main = Start("field_mouse_ean_sizes", WriteEan13Label);
    ASSERT_NE(main, nullptr);
    const std::vector<tg::FieldRecord> before = LaidOut(main);
    ASSERT_EQ(before.size(), 1u);
    ASSERT_EQ(before[0].kd.barcode.moduleWidth, 302);
    const RECT r{before[0].left, before[0].top, before[0].right, before[0].bottom};
    const POINT middle{(Px(r.left) + Px(r.right)) / 2, (Px(r.top) + Px(r.bottom)) / 2};
    Mouse(main, WM_LBUTTONDOWN, middle);
    Mouse(main, WM_LBUTTONUP, middle);
    const struct {
        int pixels;  // the handle's move
        int module;
    } drags[] = {{Px(r.right - r.left) * 2, 303}, {-Px(r.right - r.left) * 3 / 4, 302}};
    RECT now = r;
    for (const auto& d : drags) {
        const POINT handle{Px(now.right), (Px(now.top) + Px(now.bottom)) / 2};
        const POINT to{handle.x + d.pixels, handle.y};
        Mouse(main, WM_LBUTTONDOWN, handle);
        Mouse(main, WM_MOUSEMOVE, to);
        Mouse(main, WM_LBUTTONUP, to);
        Save(main);
        const std::vector<tg::FieldRecord> after = ReadFields(label_);
        ASSERT_EQ(after.size(), 1u);
        EXPECT_EQ(after[0].kd.barcode.moduleWidth, d.module) << "moved " << d.pixels << " pixels";
        EXPECT_EQ(after[0].left, r.left) << "moved " << d.pixels << " pixels";
        now = RECT{after[0].left, after[0].top, after[0].right, after[0].bottom};
    }
    Close(main);
}

}  // namespace
}  // namespace tgtest_app
