// The main window in this process: its class, timer, message box, keyboard
// moves, menus and menu state, and closing.
#include <cstring>
#include <string>
#include <vector>

#include "shell_fixture.h"
#include "tg_shell_res.h"
#include "tg_symbol_libs.h"
#include "tg_text_ids.h"
#include "ui_driver.h"

namespace tgtest_app {
namespace {

using MainWindowTest = ShellTest;

TEST_F(MainWindowTest, ClassTagmaro32) {
    ASSERT_NE(MainWindow(), nullptr);
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    ASSERT_TRUE(GetClassInfoExA(tg::Program().instance, "Tagmaro32", &wc));
    EXPECT_EQ(wc.style, static_cast<UINT>(CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS));
    EXPECT_EQ(wc.cbWndExtra, 40);
    EXPECT_NE(wc.hIcon, nullptr);  // "0Label"
    EXPECT_EQ(wc.hbrBackground, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    EXPECT_EQ(wc.lpfnWndProc, tg::MainWndProc);
}

TEST_F(MainWindowTest, TicksOncePerSecond) {
    HWND main = MainWindow();
    ASSERT_NE(main, nullptr);
    std::vector<DWORD> ticks;
    // A timer's ticks can come late, never early: in 5.5 s a one-second
    // timer ticks at most 6 times, one of 780 ms or less at least 7 times
    // when the queue is read at once.
    constexpr DWORD kWatchMs = 5500;
    const DWORD end = GetTickCount() + kWatchMs;
    MSG m;
    while (static_cast<LONG>(end - GetTickCount()) > 0) {
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (m.message == WM_TIMER && m.hwnd == main && m.wParam == tg::App().timerId) ticks.push_back(GetTickCount());
            DispatchMessageA(&m);
        }
        Sleep(10);
    }
    ASSERT_GE(ticks.size(), 2u);
    EXPECT_LE(ticks.size(), 6u);
    EXPECT_EQ(tg::App().timerId, 2u);
    // A tick taken from the queue late brings the next one closer, so the
    // gaps only show that no two ticks come together.
    for (std::size_t i = 1; i < ticks.size(); ++i) EXPECT_GE(ticks[i] - ticks[i - 1], 500u);
}

TEST_F(MainWindowTest, ShowMessagePutsTheArgumentForEachDoublePercent) {
    std::vector<std::string> seen;
    tgui::Script answer([&] {
        for (int i = 0; i < 2; ++i) {
            HWND box = tgui::WaitForMessageBox(0, "Tagmaro", 10000);
            if (!box) return;
            seen.push_back(tgui::MessageBoxText(box));
            tgui::Press(box, IDOK);
            tgui::WaitGone(box, 10000);
        }
    });
    EXPECT_EQ(tg::ShowMessage(nullptr, tg::IDS_LABELCORRUPTED, "A.LBL", MB_OK), IDOK);
    EXPECT_EQ(tg::ShowMessage(nullptr, tg::IDS_DONOTSHOWAGAIN, "unused", MB_OK), IDOK);
    answer.Join();
    EXPECT_EQ(seen, (std::vector<std::string>{"A.LBL is not a label file or it is damaged.", "Do not show this again"}));
}

// A label with one text field, selected.
void OneSelectedField() {
    tg::Doc().labelOpen = true;
    tg::KindData kd{};
    std::memcpy(kd.common.name, "T1", 2);
    tg::AddField(100, 100, 300, 200, &kd, tg::kKindText, 0, 0, 0, 0);
    tg::UndoClear();
    tg::Selection& s = tg::Model().selection;
    s.count = 1;
    s.indices = {0};
    s.focused = 0;
}

void Press(HWND main, WPARAM key, int repeats) {
    SendMessageA(main, WM_KEYDOWN, key, MAKELPARAM(repeats, 0));
    SendMessageA(main, WM_KEYDOWN, key, MAKELPARAM(1, 0) | (1 << 30));  // auto-repeat
    SendMessageA(main, WM_KEYUP, key, MAKELPARAM(1, 0) | (3u << 30));
}

int FieldLeft() { return tg::TableCopy().at(0).left; }

TEST_F(MainWindowTest, EachArrowKeyPressIsOneUndoStep) {
    HWND main = MainWindow();
    OneSelectedField();
    Press(main, VK_RIGHT, 2);
    EXPECT_EQ(FieldLeft(), 103);
    EXPECT_EQ(tg::TableCopy().at(0).right, 303);
    Press(main, VK_DOWN, 1);
    EXPECT_EQ(tg::TableCopy().at(0).top, 102);
    EXPECT_TRUE(tg::Model().labelChanged);
    ASSERT_GT(tg::CanUndo(), 0);
    tg::Undo();
    EXPECT_EQ(tg::TableCopy().at(0).top, 100);
    EXPECT_EQ(FieldLeft(), 103);
    tg::Undo();
    EXPECT_EQ(FieldLeft(), 100);
    EXPECT_EQ(tg::CanUndo(), 0);
    // The left edge stops at the label's edge.
    Press(main, VK_LEFT, 150);
    EXPECT_EQ(FieldLeft(), 0);
    EXPECT_EQ(tg::TableCopy().at(0).right, 200);
}

std::string MenuText(HMENU menu, UINT item, UINT by) {
    char text[128] = {};
    GetMenuStringA(menu, item, text, sizeof text, by);
    return text;
}

TEST_F(MainWindowTest, MenuTextsComeFromTheLanguageFile) {
    HMENU menu = tg::LoadEditMenu(tg::Program().instance);
    ASSERT_NE(menu, nullptr);
    const std::vector<std::string> bar = {"&File", "&Edit", "&View", "Fiel&d", "&Print", "&Redraw", "&Test print", "&Help"};
    ASSERT_EQ(GetMenuItemCount(menu), static_cast<int>(bar.size()));
    for (UINT i = 0; i < bar.size(); ++i) EXPECT_EQ(MenuText(menu, i, MF_BYPOSITION), bar[i]) << i;
    EXPECT_EQ(MenuText(menu, CMD_OPEN, MF_BYCOMMAND), "&Open...\bCtrl+O");
    EXPECT_EQ(MenuText(menu, CMD_COMMAND_OPTIONS, MF_BYCOMMAND), "&Command line options...");
    EXPECT_EQ(MenuText(GetSubMenu(menu, 1), 8, MF_BYPOSITION), "Align &fields");
    EXPECT_EQ(MenuText(GetSubMenu(menu, 3), 9, MF_BYPOSITION), "&2D barcode");
    // The recent-file items come before Exit.
    HMENU file = GetSubMenu(menu, 0);
    const int exitAt = GetMenuItemCount(file) - 1;
    EXPECT_EQ(GetMenuItemID(file, exitAt), static_cast<UINT>(CMD_EXIT));
    EXPECT_EQ(GetMenuItemID(file, exitAt - 2), static_cast<UINT>(CMD_RECENT_LAST));
    EXPECT_STREQ(tg::MessageText(0), "%%");
    DestroyMenu(menu);

    HMENU print = tg::LoadPrintMenu(tg::Program().instance);
    const std::vector<std::string> printBar = {"&File", "&Print", "&Stop printer", "&Redraw", "&Edit", "&View", "&About"};
    ASSERT_EQ(GetMenuItemCount(print), static_cast<int>(printBar.size()));
    for (UINT i = 0; i < printBar.size(); ++i) EXPECT_EQ(MenuText(print, i, MF_BYPOSITION), printBar[i]) << i;
    DestroyMenu(print);
    tg::DestroyPopupMenus();
}

TEST_F(MainWindowTest, AnotherLanguageKeepsDefaultsWhereItHasNoText) {
    ASSERT_TRUE(tg::OpenLanguageFile((BinDir() + "\\dem.lng").c_str()));
    HMENU menu = tg::LoadEditMenu(tg::Program().instance);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(MenuText(menu, 0, MF_BYPOSITION), "&Datei");
    EXPECT_EQ(MenuText(menu, CMD_NEW, MF_BYCOMMAND), "&Neu");
    EXPECT_EQ(MenuText(menu, CMD_SAVEAS, MF_BYCOMMAND), "Save &as...");  // the resource text
    EXPECT_EQ(MenuText(menu, 4, MF_BYPOSITION), "Print");
    DestroyMenu(menu);
    tg::DestroyPopupMenus();
}

// The start-up's loads are the symbol bindings' own: their wrappers answer
// with the libraries beside the program, and no longer once unloaded.
TEST_F(MainWindowTest, StartUpBindsThePdf417DataBarAndPharmacodeWrappers) {
    tg::LoadOptionalLibraries();
    tg::ShellState& shell = tg::Shell();
    ASSERT_NE(shell.optionalLibs[tg::kLibPdf417], nullptr);
    ASSERT_NE(shell.optionalLibs[tg::kLibRss], nullptr);
    ASSERT_NE(shell.optionalLibs[tg::kLibPharmacode], nullptr);
    const auto answers = [] {
        Pdf417Params p{};
        p.signature = STACKEL_SIGNATURE;
        p.moduleWidth = 2;
        p.moduleHeight = 6;
        p.level = 2;
        SIZE rss{}, pharma{};
        return std::vector<int>{tg::CalcPdf417Layout("PDF417 TEST", &p) > 0,
                                tg::RssMeasureField(&rss, 0, 0, 2, 0, 0, 99, 0, 1, "0100614141999996", 0, 0, 1, 0, 0),
                                tg::PharmacodeMeasure(&pharma, 2, 20, reinterpret_cast<tg::PtrWord>("91"), 0, 0) != 0};
    };
    EXPECT_EQ(answers(), (std::vector<int>{1, 1, 1}));
    tg::UnloadOptionalLibraries();
    EXPECT_EQ(shell.optionalLibs[tg::kLibRss], nullptr);
    EXPECT_EQ(answers(), (std::vector<int>{0, 0, 0}));
}

bool Greyed(HMENU menu, int id) { return (GetMenuState(menu, static_cast<UINT>(id), MF_BYCOMMAND) & MF_GRAYED) != 0; }

TEST_F(MainWindowTest, InitMenuGreysWhatDriverAndLibrariesCannotDo) {
    HWND main = MainWindow();
    ASSERT_EQ(tgprint::LoadPrinterDriverByName("TESTORD"), 1);
    tg::LoadOptionalLibraries();
    tg::ShellState& shell = tg::Shell();
    ASSERT_NE(shell.optionalLibs[tg::kLibQrCode], nullptr);  // Squarel beside the program
    ASSERT_NE(shell.optionalLibs[tg::kLibPdf417], nullptr);  // Stackel beside the program
    shell.editMenu = tg::LoadEditMenu(tg::Program().instance);
    SetMenu(main, shell.editMenu);
    SendMessageA(main, WM_INITMENU, reinterpret_cast<WPARAM>(shell.editMenu), 0);
    HMENU m = shell.editMenu;
    // The recording driver answers no to magnetic stripes and RFID.
    EXPECT_TRUE(Greyed(m, CMD_NEW_MAGSTRIPE));
    EXPECT_TRUE(Greyed(m, CMD_NEW_RFID));
    EXPECT_FALSE(Greyed(m, CMD_NEW_PDF417));
    EXPECT_FALSE(Greyed(m, CMD_NEW_QRCODE));
    EXPECT_EQ(Greyed(m, CMD_NEW_DATAMATRIX), shell.optionalLibs[tg::kLibDataMatrix] == nullptr);
    EXPECT_EQ(Greyed(m, CMD_NEW_MAXICODE), shell.optionalLibs[tg::kLibMaxiCode] == nullptr);
    // Nothing selected, nothing to undo.
    for (int id : {CMD_UNDO, CMD_REDO, CMD_EDIT_FIELD, CMD_CUT, CMD_COPY, CMD_ALIGN_LEFT})
        EXPECT_TRUE(Greyed(m, id)) << id;
    EXPECT_FALSE(Greyed(m, CMD_NEW_TEXT));
    tg::UnloadOptionalLibraries();
    SendMessageA(main, WM_INITMENU, reinterpret_cast<WPARAM>(m), 0);
    EXPECT_TRUE(Greyed(m, CMD_NEW_QRCODE));
    SetMenu(main, nullptr);
    tg::DestroyEditMenu();
    tg::DestroyPopupMenus();
}

// Magnetic stripe and RFID are offered exactly while the bound driver
// answers their support queries.
TEST_F(MainWindowTest, StripeAndRfidItemsFollowTheDriversAnswers) {
    HWND main = MainWindow();
    ASSERT_EQ(tgprint::LoadPrinterDriverByName("TESTORD"), 1);
    tg::ShellState& shell = tg::Shell();
    shell.editMenu = tg::LoadEditMenu(tg::Program().instance);
    SetMenu(main, shell.editMenu);
    const auto greyed = [&](const char* answers) {
        SetEnvironmentVariableA("TAGMARO_TESTDRV_ANSWERS", answers);
        SendMessageA(main, WM_INITMENU, reinterpret_cast<WPARAM>(shell.editMenu), 0);
        return std::vector<bool>{Greyed(shell.editMenu, CMD_NEW_MAGSTRIPE), Greyed(shell.editMenu, CMD_NEW_RFID)};
    };
    EXPECT_EQ(greyed("191=16"), (std::vector<bool>{false, true}));
    EXPECT_EQ(greyed("192=1"), (std::vector<bool>{true, false}));
    EXPECT_EQ(greyed("191=1;192=1"), (std::vector<bool>{false, false}));
    EXPECT_EQ(greyed(nullptr), (std::vector<bool>{true, true}));
    SetMenu(main, nullptr);
    tg::DestroyEditMenu();
    tg::DestroyPopupMenus();
}

TEST_F(MainWindowTest, ZoomItemsShowTheZoomLevelOnce) {
    HMENU menu = tg::LoadEditMenu(tg::Program().instance);
    tg::App().viewMode = tg::kViewZoom;
    tg::App().zoomLevel = 3;
    tg::SetZoomItemText(menu, CMD_ZOOM_IN, '+');
    tg::SetZoomItemText(menu, CMD_ZOOM_IN, '+');
    EXPECT_EQ(MenuText(menu, CMD_ZOOM_IN, MF_BYCOMMAND), "Zoom + (= 3)");
    EXPECT_TRUE(GetMenuState(menu, CMD_ZOOM_IN, MF_BYCOMMAND) & MF_CHECKED);
    tg::App().viewMode = tg::kViewRealSize;
    tg::SetZoomItemText(menu, CMD_ZOOM_OUT, '-');
    EXPECT_EQ(MenuText(menu, CMD_ZOOM_OUT, MF_BYCOMMAND), "Zoom -");
    DestroyMenu(menu);
    tg::DestroyPopupMenus();
}

// Another program can post SC_CLOSE with the value that once skipped the
// save question: the question is still asked.
TEST_F(MainWindowTest, AnOutsideCloseRequestAlwaysAsksToSave) {
    constexpr LPARAM kOldNoQuestionValue = 0x12345678;
    HWND main = MainWindow();
    tg::Doc().labelOpen = true;
    tg::SetLabelChanged(true);
    int questions = 0;
    {
        // Whoever shows the save question: its answer is Cancel.
        tgui::Script cancel([&] {
            if (HWND box = tgui::WaitForMessageBox(0, "Tagmaro", 3000)) {
                ++questions;
                tgui::Press(box, IDCANCEL);
            }
        });
        PostMessageA(main, WM_SYSCOMMAND, SC_CLOSE, kOldNoQuestionValue);
        tgui::RunWaitingMessages(30000);
    }
    ASSERT_TRUE(IsWindow(main)) << "closed without asking";
    EXPECT_TRUE(tg::Model().labelChanged);
    EXPECT_LE(questions, 1);
}

TEST_F(MainWindowTest, PaintFilterDropsOnePendingRepaint) {
    tg::AppState& app = tg::App();
    app.repaintPending = 1;
    int pending = 0;
    EXPECT_EQ(tg::PaintBlocked(&pending), 1);
    EXPECT_EQ(pending, 1);
    EXPECT_EQ(tg::PaintBlocked(&pending), 0);
    EXPECT_EQ(pending, 0);
    for (std::uint32_t* block : {&app.paintSuspend, &app.printing, &tg::Shell().startupPaintBlock, &tg::Shell().modeSwitch}) {
        *block = 1;
        EXPECT_EQ(tg::PaintBlocked(&pending), 1);
        *block = 0;
    }
}

}  // namespace
}  // namespace tgtest_app
