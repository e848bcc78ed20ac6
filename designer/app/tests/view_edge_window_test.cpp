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
#include <cstring>
#include <string>
#include <vector>

#include "pixels.h"
#include "program_folder.h"
#include "tg_label_doc.h"
#include "tg_model.h"
#include "tg_shell_res.h"
#include "ui_driver.h"

namespace tgtest_app {
namespace {

constexpr int kLongWait = 30000;
constexpr int kBigWidth = 2000, kBigLength = 3000;  // label units: 200 x 300 mm
constexpr RECT kFarBox{1850, 2850, 1950, 2950};
constexpr int kTextDialogName = 1451, kTextDialogData = 1461;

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

// A label of w x l with one box; the model is left empty.
void WriteBoxLabel(const std::string& path, int w, int l, const RECT& box) {
    tg::ResetModel();
    tg::ResetDoc();
    tg::UndoInit();
    tg::ResetLinkDefaults();
    tg::NewLabel();
    tg::Model().settings.width = static_cast<std::uint16_t>(w);
    tg::Model().settings.height = static_cast<std::uint16_t>(l);
    tg::KindData kd = Named("B1");
    tg::AddField(box.left, box.top, box.right, box.bottom, &kd, tg::kKindRectangle, 0, 0, 0, 0);
    ASSERT_EQ(tg::WriteLabelFileLocked(path.c_str(), tg::kSaveNew), 1);
    tg::UndoFree();
    tg::ResetModel();
    tg::ResetDoc();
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

class TagdeskViewEdge : public ::testing::Test {
protected:
    HWND Start(const std::string& name, int w, int l, const RECT& box, const std::string& ini = {}, SIZE window = {900, 600}) {
        FolderOptions options;
        options.moreIni = ini;
        dir_ = MakeProgramFolder(name, options);
        label_ = dir_ + "\\EDGE.LBL";
        WriteBoxLabel(label_, w, l, box);
        if (!tgui::Start(program_, dir_ + "\\Tagdesk.exe", "\"" + label_ + "\" -E", dir_)) return nullptr;
        HWND main = tgui::WaitForWindow(program_.Id(), "Tagmaro32", "", kLongWait);
        if (main) SetWindowPos(main, HWND_TOPMOST, 0, 0, window.cx, window.cy, SWP_SHOWWINDOW);
        tgui::RunWaitingMessages();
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
};

// A 200 x 300 mm label at real size does not fit 640 x 480: Page Down and
// the horizontal bar bring its far corner into view, and a click there
// selects the box, which the arrow key then moves.
TEST_F(TagdeskViewEdge, ALabelLargerThanTheWindowIsScrolledToItsFarCornerWhereTheMouseSelectsTheField) {
    HWND main = Start("view_edge_scroll", kBigWidth, kBigLength, kFarBox, {}, SIZE{640, 480});
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(GetWindowLongA(main, GWL_STYLE) & WS_VSCROLL) << "no vertical scroll bar";
    EXPECT_TRUE(GetWindowLongA(main, GWL_STYLE) & WS_HSCROLL) << "no horizontal scroll bar";
    for (int i = 0; i < 8; ++i) Key(main, VK_NEXT);
    Send(main, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 30000), 0);
    tgui::RunWaitingMessages();
    RECT client{};
    GetClientRect(main, &client);
    // Scrolled to the end, the label's far corner is the client's far corner.
    const POINT at{client.right - (Px(kBigWidth) - Px((kFarBox.left + kFarBox.right) / 2)),
                   ViewBottom(main) - (Px(kBigLength) - Px((kFarBox.top + kFarBox.bottom) / 2))};
    Mouse(main, WM_LBUTTONDOWN, at);
    Mouse(main, WM_LBUTTONUP, at);
    Key(main, VK_RIGHT);
    const auto fields = SaveAndClose(main);
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_GT(fields[0].left, kFarBox.left) << "the click at the far corner selected nothing";
    EXPECT_EQ(fields[0].top, kFarBox.top);
}

// The mouse last at (40 mm, 25 mm): a new box from the Field menu's
// template lands there, a second one below it, and a new text from its
// dialog beside them where the mouse went next.
TEST_F(TagdeskViewEdge, NewFieldsLandWhereTheMouseLastPointedAndASecondDoesNotCoverTheFirst) {
    HWND main = Start("view_edge_new_fields", 1000, 800, RECT{10, 10, 60, 60});
    ASSERT_NE(main, nullptr);
    PointAt(main, POINT{Px(400), Px(250)});
    Send(main, WM_COMMAND, CMD_NEW_RECTANGLE, 0);
    Send(main, WM_COMMAND, CMD_NEW_RECTANGLE, 0);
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

}  // namespace
}  // namespace tgtest_app
