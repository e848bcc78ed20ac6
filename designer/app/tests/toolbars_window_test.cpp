// Tagdesk.exe's toolbars, status bar and edit commands driven from outside:
// the floating toolbars' layouts, clicks and button states, the zoom steps,
// a docked Tools toolbar following the driver, the status bar's panes and
// clock, the help command, the field locks, the magnetic
// stripe command and the print-cancel command of other programs.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "oracle.h"
#include "process_windows.h"
#include "program_folder.h"
#include "tg_barcode_res.h"
#include "tg_bytes.h"
#include "tg_label_doc.h"
#include "tg_label_file.h"
#include "tg_label_toolbar.h"
#include "tg_model.h"
#include "tg_picture_res.h"
#include "tg_shell_res.h"
#include "tg_stripe_rfid_res.h"
#include "ui_driver.h"

namespace tgtest_app {
namespace {

const char kMainClass[] = "Tagmaro32";
const char kOwnToolbarClass[] = "ClassLabelToolbar";
constexpr int kLongWait = 30000;
constexpr int kButtonSize = 23;  // 20-pixel pictures scaled by 115 %
// The floating toolbars' messages and state bits.
constexpr UINT kIsChecked = WM_USER + 10, kIsPressed = WM_USER + 11, kSetState = WM_USER + 17,
               kGetState = WM_USER + 18, kButtonCount = WM_USER + 24;
constexpr UINT kLayoutFirst = 15000;
constexpr LRESULT kEnabled = 0x04, kEnabledPressed = 0x06;
// Tools button ids: base + toolbar number * stride + item.
constexpr int kToolsButtonBase = 0x6000, kToolsStride = 0x40;
constexpr int kToolbarCommand = 522;
constexpr int kKillCancel = 823;

struct Found {
    HWND hwnd = nullptr;
    const char* cls;
    int id;
};

BOOL CALLBACK FindChild(HWND w, LPARAM lp) {
    auto* f = reinterpret_cast<Found*>(lp);
    char cls[64] = {};
    GetClassNameA(w, cls, sizeof cls);
    if (lstrcmpiA(cls, f->cls) == 0 && (f->id < 0 || GetDlgCtrlID(w) == f->id)) {
        f->hwnd = w;
        return FALSE;
    }
    return TRUE;
}

HWND ChildOf(HWND parent, const char* cls, int id = -1) {
    Found f{nullptr, cls, id};
    EnumChildWindows(parent, FindChild, reinterpret_cast<LPARAM>(&f));
    return f.hwnd;
}

SIZE WindowSize(HWND w) {
    RECT r{};
    GetWindowRect(w, &r);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

// The floating toolbar's outer size for a grid of columns x rows.
SIZE ToolbarSize(int columns, int rows) {
    return SIZE{columns * kButtonSize + GetSystemMetrics(SM_CXFRAME) + GetSystemMetrics(SM_CXBORDER),
                rows * kButtonSize + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYBORDER) +
                    GetSystemMetrics(SM_CYCAPTION)};
}

LPARAM CellCentre(int index, int columns) {
    return MAKELPARAM((index % columns) * kButtonSize + kButtonSize / 2, (index / columns) * kButtonSize + kButtonSize / 2);
}

// The model and document of this process, fresh for the time it lives.
struct ScratchModel {
    ScratchModel() {
        tg::ResetModel();
        tg::ResetDoc();
        tg::UndoInit();
    }
    ~ScratchModel() {
        tg::UndoFree();
        tg::ResetModel();
        tg::ResetDoc();
    }
};

// The fields in use of a label file.
std::vector<tg::FieldRecord> FieldsInFile(const std::string& path) {
    ScratchModel scratch;
    std::vector<tg::FieldRecord> fields;
    if (tg::ReadLabelFile(path.c_str(), "X.LBL") == 1)
        for (const tg::FieldRecord& r : tg::TableCopy())
            if (r.inUse) fields.push_back(r);
    return fields;
}

std::vector<int> KindsInFile(const std::string& path) {
    std::vector<int> kinds;
    for (const tg::FieldRecord& r : FieldsInFile(path)) kinds.push_back(r.kind);
    return kinds;
}

std::vector<std::uint8_t> RecordsInFile(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    for (const tg::FieldRecord& r : FieldsInFile(path)) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(&r);
        bytes.insert(bytes.end(), p, p + sizeof r);
    }
    return bytes;
}

// A label with a text field and a magnetic stripe whose first track is on
// or off.
bool WriteStripeLabel(const std::string& path, bool trackOn) {
    ScratchModel scratch;
    tg::ResetLinkDefaults();
    tg::NewLabel();
    tg::KindData kd{};
    std::memcpy(kd.common.name, "T1", 2);
    tg::AddField(50, 50, 400, 150, &kd, tg::kKindText, 0, 0, 0, 0);
    tg::KindData stripe{};
    std::memcpy(stripe.common.name, "M1", 2);
    stripe.stripe.trackOn[0] = trackOn ? 1 : 0;
    tg::AddField(50, 200, 400, 250, &stripe, tg::kKindMagstripe, 0, 0, 0, 0);
    // A stripe field without its data block is not read back at all.
    tg::FieldRecord* t = tg::FieldTableLock(tg::Model().table);
    const bool block = t && tg::SetMagstripeTrack(t[tg::Model().lastAdded], "1234", 1);
    tg::FieldTableUnlock(tg::Model().table);
    return block && tg::WriteLabelFileLocked(path.c_str(), tg::kSaveNew) == 1;
}

// A label of two text fields F and R.
bool WriteAlignLabel(const std::string& path, const RECT& f, const RECT& r) {
    ScratchModel scratch;
    tg::ResetLinkDefaults();
    tg::NewLabel();
    for (const auto& [name, rect] : {std::pair<const char*, RECT>{"F", f}, std::pair<const char*, RECT>{"R", r}}) {
        tg::KindData kd{};
        std::memcpy(kd.common.name, name, 1);
        tg::AddField(rect.left, rect.top, rect.right, rect.bottom, &kd, tg::kKindText, 0, 0, 0, 0);
    }
    return tg::WriteLabelFileLocked(path.c_str(), tg::kSaveNew) == 1;
}

// A child window of a class (and control id) once it is visible.
HWND WaitForChild(HWND parent, const char* cls, int id = -1) {
    HWND child = nullptr;
    for (int waited = 0; waited < kLongWait && !(child && IsWindowVisible(child)); waited += 100) {
        Sleep(100);
        child = ChildOf(parent, cls, id);
    }
    return child;
}

class TagdeskToolbars : public ::testing::Test {
protected:
    HWND Start(const std::string& name, const std::string& moreIni, const std::string& args = "-E",
               const FolderOptions& base = FolderOptions{}) {
        FolderOptions o = base;
        o.moreIni += moreIni;
        dir_ = MakeProgramFolder(name, o);
        label_ = dir_ + "\\ABC.LBL";
        if (!WriteTestLabel(label_)) return nullptr;
        return StartIn(args);
    }
    HWND StartIn(const std::string& args) {
        if (!tgui::Start(program_, dir_ + "\\Tagdesk.exe", "\"" + label_ + "\" " + args, dir_)) return nullptr;
        return tgui::WaitForWindow(program_.Id(), kMainClass, "", kLongWait);
    }
    HWND OwnToolbar(int buttons) {
        for (int waited = 0; waited < kLongWait; waited += 100) {
            for (HWND w : tgui::TopWindows(program_.Id(), kOwnToolbarClass))
                if (SendMessageA(w, kButtonCount, 0, 0) == buttons) return w;
            Sleep(100);
        }
        return nullptr;
    }
    // Tagdesk with the view buttons floating; their window.
    HWND FloatingView(const std::string& name, HWND* main) {
        *main = Start(name, "ViewToolbar=1\r\nViewDocked=0\r\n");
        HWND view = *main ? OwnToolbar(10) : nullptr;
        // The start-up's own refresh of the buttons' states must be done
        // before the test presses them.
        if (view) WaitForInputIdle(program_.pi.hProcess, kLongWait);
        return view;
    }
    DWORD Close(HWND main) {
        if (main) PostMessageA(main, WM_CLOSE, 0, 0);
        return program_.Wait(kLongWait);
    }
    void Command(HWND main, int id, LPARAM lp = 0) { SendMessageA(main, WM_COMMAND, static_cast<WPARAM>(id), lp); }
    // Saves the label: under its own name, or as `path` when the program
    // asks for one with its save dialog. The file written, or "".
    std::string SaveAs(HWND main, const std::string& path) {
        tgtest::SetWriteTimeBack(label_);
        const std::uint64_t before = LastWrite(label_);
        DeleteFileA(path.c_str());
        PostMessageA(main, WM_COMMAND, CMD_SAVE, 0);
        for (int waited = 0; waited < kLongWait; waited += 100) {
            Sleep(100);
            const std::vector<HWND> dialogs = tgui::TopWindows(program_.Id(), "#32770");
            if (!dialogs.empty()) {
                HWND d = dialogs.front();
                constexpr int kFileNameCombo = 0x47C, kFileNameEdit = 0x480;
                tgui::SetItemText(d, GetDlgItem(d, kFileNameCombo) ? kFileNameCombo : kFileNameEdit, path);
                tgui::Press(d, IDOK);
                EXPECT_TRUE(tgui::WaitGone(d, kLongWait));
                tgtest::WaitForClosedFile(path, kLongWait);
                tgui::Send(main, WM_NULL, 0, 0);  // the save command has returned
                return path;
            }
            if (LastWrite(label_) != before) {
                tgui::Send(main, WM_NULL, 0, 0);  // the save command has returned
                return label_;
            }
        }
        return "";
    }

    std::string dir_, label_;
    tgui::Process program_;
};

TEST_F(TagdeskToolbars, FloatingToolbarsOfferTheirLayouts) {
    HWND main = Start("tb_layouts",
                      "ViewToolbar=1\r\nViewDocked=0\r\nViewToolColumns=3\r\nCommandToolbar=1\r\nCommandDocked=0\r\n"
                      "SaveScreenPos=1\r\n");
    ASSERT_NE(main, nullptr);
    HWND view = OwnToolbar(10), command = OwnToolbar(12);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(command, nullptr);
    SIZE s = WindowSize(view), want = ToolbarSize(3, 4);
    EXPECT_EQ(s.cx, want.cx);
    EXPECT_EQ(s.cy, want.cy) << "10 buttons in 3 columns are 4 rows";

    struct Case {
        HWND toolbar;
        std::vector<SIZE> layouts;  // {columns, rows} in system-menu order
    };
    const Case cases[] = {
        {view, {{1, 10}, {10, 1}, {2, 5}, {3, 4}, {4, 3}, {5, 2}, {6, 2}}},
        {command, {{1, 12}, {12, 1}, {2, 6}, {3, 4}, {4, 3}, {5, 3}, {6, 2}, {7, 2}}},
    };
    for (const Case& c : cases) {
        for (std::size_t k = 0; k < c.layouts.size(); ++k) {
            SendMessageA(c.toolbar, WM_SYSCOMMAND, kLayoutFirst + k, 0);
            const SIZE got = WindowSize(c.toolbar), expect = ToolbarSize(c.layouts[k].cx, c.layouts[k].cy);
            EXPECT_EQ(got.cx, expect.cx) << "layout " << k;
            EXPECT_EQ(got.cy, expect.cy) << "layout " << k;
        }
        // No layout beyond the last offered one.
        const SIZE before = WindowSize(c.toolbar);
        SendMessageA(c.toolbar, WM_SYSCOMMAND, kLayoutFirst + c.layouts.size(), 0);
        EXPECT_EQ(WindowSize(c.toolbar).cx, before.cx);
        EXPECT_EQ(WindowSize(c.toolbar).cy, before.cy);
    }
    EXPECT_EQ(Close(main), 0u);
}

TEST_F(TagdeskToolbars, ClicksOnTheFloatingViewToolbar) {
    HWND main = nullptr, view = FloatingView("tb_clicks", &main);
    ASSERT_NE(view, nullptr);
    constexpr int kZoomIndex = 2;
    const LPARAM zoom = CellCentre(kZoomIndex, 1), away = MAKELPARAM(300, 300);
    // Press, drag off and release: nothing is sent and the button is raised.
    SendMessageA(view, WM_LBUTTONDOWN, MK_LBUTTON, zoom);
    EXPECT_NE(SendMessageA(view, kIsPressed, CMD_ZOOM_IN, 0), 0);
    SendMessageA(view, WM_MOUSEMOVE, MK_LBUTTON, away);
    SendMessageA(view, WM_LBUTTONUP, 0, away);
    EXPECT_EQ(SendMessageA(view, kIsPressed, CMD_ZOOM_IN, 0), 0);
    EXPECT_NE(SendMessageA(view, kIsChecked, CMD_VIEW_REALSIZE, 0), 0) << "a command was sent";
    // Clicks, with the states they leave: a left click sends 0x4321 (zoom
    // in), a right click 0x1234 (zoom out); the whole-label button checks
    // itself and releases real size; the checked real-size button clicked
    // again sends nothing.
    struct Click {
        int button;
        bool right;
        bool zoomDown, realChecked, wholeChecked;
    };
    const Click clicks[] = {
        {kZoomIndex, false, true, false, false}, {kZoomIndex, true, false, true, false},
        {1, false, false, false, true},          {0, false, false, true, false},
        {0, false, false, true, false},
    };
    int n = 0;
    for (const Click& c : clicks) {
        const LPARAM at = CellCentre(c.button, 1);
        SendMessageA(view, c.right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, c.right ? MK_RBUTTON : MK_LBUTTON, at);
        SendMessageA(view, c.right ? WM_RBUTTONUP : WM_LBUTTONUP, 0, at);
        EXPECT_EQ(SendMessageA(view, kIsPressed, CMD_ZOOM_IN, 0) != 0, c.zoomDown) << "click " << n;
        EXPECT_EQ(SendMessageA(view, kIsChecked, CMD_VIEW_REALSIZE, 0) != 0, c.realChecked) << "click " << n;
        EXPECT_EQ(SendMessageA(view, kIsChecked, CMD_VIEW_WHOLE, 0) != 0, c.wholeChecked) << "click " << n;
        ++n;
    }
    EXPECT_EQ(Close(main), 0u);
}

TEST_F(TagdeskToolbars, ZoomStepsAndTheRealSizeCommand) {
    HWND main = nullptr, view = FloatingView("tb_zoom", &main);
    ASSERT_NE(view, nullptr);
    auto zoomed = [&] { return SendMessageA(view, kIsPressed, CMD_ZOOM_IN, 0) != 0; };
    auto realSize = [&] { return SendMessageA(view, kIsChecked, CMD_VIEW_REALSIZE, 0) != 0; };
    for (int i = 0; i < 3; ++i) Command(main, CMD_ZOOM_IN);
    EXPECT_TRUE(zoomed());
    EXPECT_FALSE(realSize());
    // Level 4: two steps out are still zoomed, the third returns.
    Command(main, CMD_ZOOM_OUT);
    Command(main, CMD_ZOOM_OUT);
    EXPECT_TRUE(zoomed()) << "the zoom level was below 3 after three zoom-ins";
    Command(main, CMD_ZOOM_OUT);
    EXPECT_FALSE(zoomed()) << "the zoom level was above 4 after three zoom-ins";
    EXPECT_TRUE(realSize()) << "not back to the mode before zooming";

    // Real size while in real size sends the toolbar nothing.
    SendMessageA(view, kSetState, CMD_VIEW_REALSIZE, kEnabled);
    SendMessageA(view, kSetState, CMD_ZOOM_IN, kEnabledPressed);
    Command(main, CMD_VIEW_REALSIZE);
    EXPECT_EQ(SendMessageA(view, kGetState, CMD_VIEW_REALSIZE, 0), kEnabled);
    EXPECT_EQ(SendMessageA(view, kGetState, CMD_ZOOM_IN, 0), kEnabledPressed);
    // A change of mode does reach it.
    Command(main, CMD_VIEW_WHOLE);
    Command(main, CMD_VIEW_REALSIZE);
    EXPECT_TRUE(realSize());
    EXPECT_EQ(Close(main), 0u);
}

TEST_F(TagdeskToolbars, ADockedCommandToolbarFollowsTheDriver) {
    struct Case {
        const char* caps2;
        bool counterBarcodeEnabled;
    };
    const Case cases[] = {{"0", true}, {"0x0C00", false}};  // barcodes printed as bitmaps
    int n = 0;
    for (const Case& c : cases) {
        SetEnvironmentVariableA("TAGMARO_TESTDRV_CAPS2", c.caps2);
        HWND main = Start("tb_docked_" + std::to_string(n++), "CommandToolbar=1\r\nCommandDocked=1\r\n");
        ASSERT_NE(main, nullptr);
        HWND bar = WaitForChild(main, TOOLBARCLASSNAMEA, kToolbarCommand);
        ASSERT_NE(bar, nullptr);
        EXPECT_TRUE(IsWindowVisible(bar));
        EXPECT_EQ(tgui::TopWindows(program_.Id(), kOwnToolbarClass).size(), 0u) << "docked buttons also float";
        const int item6 = kToolsButtonBase + 2 * kToolsStride + 6, item1 = kToolsButtonBase + 2 * kToolsStride + 1;
        EXPECT_EQ(SendMessageA(bar, TB_ISBUTTONENABLED, item6, 0) != 0, c.counterBarcodeEnabled) << c.caps2;
        EXPECT_NE(SendMessageA(bar, TB_ISBUTTONENABLED, item1, 0), 0);
        EXPECT_EQ(Close(main), 0u);
        program_ = tgui::Process{};
    }
    SetEnvironmentVariableA("TAGMARO_TESTDRV_CAPS2", nullptr);
}

TEST_F(TagdeskToolbars, ADockedViewButtonRunsItsCommand) {
    HWND main = Start("tb_docked_view", "ViewToolbar=1\r\nViewDocked=1\r\nShowGrid=0\r\n");
    ASSERT_NE(main, nullptr);
    constexpr int kToolbarView = 779, kGridItem = 9, kTitleItem = 1;
    HWND bar = WaitForChild(main, TOOLBARCLASSNAMEA, kToolbarView);
    ASSERT_NE(bar, nullptr);
    const int grid = kToolsButtonBase + 3 * kToolsStride + kGridItem;
    EXPECT_EQ(SendMessageA(bar, TB_ISBUTTONENABLED, kToolsButtonBase + 3 * kToolsStride + kTitleItem, 0), 0)
        << "the view toolbar's first item has no command";
    // The button's WM_COMMAND as the toolbar sends it: the grid is switched
    // on and the view settings are written.
    SendMessageA(main, WM_COMMAND, MAKEWPARAM(grid, BN_CLICKED), reinterpret_cast<LPARAM>(bar));
    EXPECT_EQ(Ini(dir_, "VIEW", "ShowGrid"), "1");
    EXPECT_EQ(Close(main), 0u);
}

TEST_F(TagdeskToolbars, TheStatusBarHasFourPanesAndTheClock) {
    HWND main = Start("tb_status", "");
    ASSERT_NE(main, nullptr);
    HWND status = WaitForChild(main, STATUSCLASSNAMEA);
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(SendMessageA(status, SB_GETPARTS, 0, 0), 5);
    // "hh:mm": the clock shows no seconds.
    EXPECT_EQ(LOWORD(SendMessageA(status, SB_GETTEXTLENGTHA, 4, 0)), 5);
    // Another program's 823 names a window of Tagdesk's own: it stays.
    tgui::Send(main, WM_COMMAND, kKillCancel, reinterpret_cast<LPARAM>(status));
    EXPECT_TRUE(IsWindow(status)) << "823 destroyed a window that is not the print-cancel window";
    EXPECT_EQ(Close(main), 0u);
}

TEST_F(TagdeskToolbars, HelpOfTheGermanLanguageFile) {
    FolderOptions o;
    o.countryDll = "dem.lng";
    HWND main = Start("tb_help", "", "-E", o);
    ASSERT_NE(main, nullptr);
    // A stand-in for the help program records the command it is started with.
    ASSERT_TRUE(CopyFileA((BinDir() + "\\..\\teststubs\\WinHlp32.exe").c_str(), (dir_ + "\\WinHlp32.exe").c_str(), FALSE));
    const std::string record = dir_ + "\\help.txt";
    // Under load Wine may refuse to start a process at all (as the tests'
    // own starts see); the command, which starts it once, is given again
    // then. The command is back once its start has returned; the stand-in,
    // when it runs, has ended then or ends soon after, its record written.
    constexpr int kHelpAttempts = 3;
    std::string line;
    for (int attempt = 0; attempt < kHelpAttempts && line.empty(); ++attempt) {
        tgui::Send(main, WM_COMMAND, CMD_HELP, 0);
        EXPECT_TRUE(tgtest::EndProcessesNamed("WinHlp32.exe", false, kLongWait)) << "the help program did not end";
        line = ReadText(record);
        if (line.empty()) std::fprintf(stderr, "the help program left no record (attempt %d)\n", attempt + 1);
    }
    EXPECT_EQ(line, "WinHlp32 " + dir_ + "\\labeldem.hlp");
    EXPECT_EQ(Close(main), 0u);
}

TEST_F(TagdeskToolbars, LockAllThenUnlockAllLeavesTheFieldsAsTheyWere) {
    // The lock commands end with a redraw, which lays the texts out as the
    // view measures them: the reference is the label saved after a redraw.
    struct Case {
        std::vector<int> commands;
        bool same;
    };
    const Case cases[] = {
        {{CMD_REDRAW}, true}, {{CMD_LOCK_ALL, CMD_UNLOCK_ALL}, true}, {{CMD_LOCK_ALL}, false}};
    std::vector<std::uint8_t> reference;
    int n = 0;
    for (const Case& c : cases) {
        HWND main = Start("tb_locks_" + std::to_string(n++), "");
        ASSERT_NE(main, nullptr);
        for (int id : c.commands) Command(main, id);
        const std::string saved = SaveAs(main, dir_ + "\\OUT.LBL");
        const std::vector<std::uint8_t> records = RecordsInFile(saved);
        ASSERT_FALSE(records.empty());
        if (reference.empty()) reference = records;
        EXPECT_EQ(records == reference, c.same) << c.commands.size() << " commands";
        EXPECT_EQ(Close(main), 0u);
        program_ = tgui::Process{};
    }
}

TEST_F(TagdeskToolbars, AMagneticStripeWithoutTracksIsDeleted) {
    struct Case {
        bool trackOn;
        std::vector<int> kinds;
    };
    const Case cases[] = {{false, {tg::kKindText}}, {true, {tg::kKindText, tg::kKindMagstripe}}};
    int n = 0;
    for (const Case& c : cases) {
        dir_ = MakeProgramFolder("tb_stripe_" + std::to_string(n++));
        label_ = dir_ + "\\ABC.LBL";
        ASSERT_TRUE(WriteStripeLabel(label_, c.trackOn));
        HWND main = StartIn("-E");
        ASSERT_NE(main, nullptr);
        // The command opens the label's stripe in its sheet; Cancel leaves it.
        PostMessageA(main, WM_COMMAND, CMD_NEW_MAGSTRIPE, 0);
        HWND page = tgui::WaitForSheetPage(program_.Id(), IDC_MAG_TEXT1, kLongWait);
        ASSERT_NE(page, nullptr) << "the command opened no sheet";
        HWND sheet = GetParent(page);
        PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
        ASSERT_TRUE(tgui::WaitGone(sheet, kLongWait));
        const std::string saved = SaveAs(main, dir_ + "\\OUT.LBL");
        EXPECT_EQ(Close(main), 0u);
        EXPECT_EQ(KindsInFile(saved), c.kinds) << "track on: " << c.trackOn;
        program_ = tgui::Process{};
    }
}

TEST_F(TagdeskToolbars, NewFieldCommandsAddFieldsFromTheirTemplates) {
    HWND main = Start("tb_new_fields", "");
    ASSERT_NE(main, nullptr);
    // Kinds whose fields need no data block to be saved, clicked on the
    // toolbar: their sheets take the defaults at once. The symbol libraries
    // are not in this folder, so their commands add nothing.
    const int commands[] = {CMD_NEW_RECTANGLE, CMD_NEW_LINE, CMD_NEW_CIRCLE, CMD_NEW_PDF417, CMD_NEW_QRCODE};
    for (int id : commands) Command(main, id, tg::kLtLeftClick);
    const std::string saved = SaveAs(main, dir_ + "\\OUT.LBL");
    EXPECT_EQ(Close(main), 0u);
    EXPECT_EQ(KindsInFile(saved),
              (std::vector<int>{tg::kKindText, tg::kKindRectangle, tg::kKindLine, tg::kKindCircle}));
}

TEST_F(TagdeskToolbars, NewPictureAndCodablockFieldsSurviveSaveAndReopen) {
    HWND main = Start("tb_new_data", "");
    ASSERT_NE(main, nullptr);
    // New picture opens the graphic field dialog: a metafile pasted there.
    HDC recorder = CreateMetaFileA(nullptr);
    Rectangle(recorder, 0, 0, 100, 100);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof(METAFILEPICT));
    ASSERT_NE(block, nullptr);
    *static_cast<METAFILEPICT*>(GlobalLock(block)) = METAFILEPICT{MM_ANISOTROPIC, 2000, 1000, CloseMetaFile(recorder)};
    GlobalUnlock(block);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    ASSERT_NE(SetClipboardData(CF_METAFILEPICT, block), nullptr);
    CloseClipboard();
    PostMessageA(main, WM_COMMAND, CMD_NEW_PICTURE, 0);
    HWND graphic = tgui::WaitForDialogWithItem(program_.Id(), IDC_GRAPHIC_PASTE, kLongWait);
    ASSERT_NE(graphic, nullptr);
    tgui::Press(graphic, IDC_GRAPHIC_PASTE);
    ASSERT_TRUE(tgui::WaitGone(graphic, kLongWait));
    // New Codablock F opens its dialog, which starts with the parameters of
    // a new field: a text typed there.
    constexpr int kCodablockHibcBox = 4079, kCodablockContent = 1461;  // of CODABLOCK
    PostMessageA(main, WM_COMMAND, CMD_NEW_CODABLOCK, 0);
    HWND codablock = tgui::WaitForDialogWithItem(program_.Id(), kCodablockHibcBox, kLongWait);
    ASSERT_NE(codablock, nullptr);
    tgui::SetItemText(codablock, kCodablockContent, "CODABLOCK F");
    tgui::Press(codablock, IDOK);
    ASSERT_TRUE(tgui::WaitGone(codablock, kLongWait));
    const std::string saved = SaveAs(main, dir_ + "\\OUT.LBL");
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(Close(main), 0u);
    const std::vector<int> kinds = {tg::kKindText, tg::kKindPicture, tg::kKindCodablock};
    EXPECT_EQ(KindsInFile(saved), kinds) << "lost on save";

    // Tagdesk reads the fields back and writes them again.
    program_ = tgui::Process{};
    label_ = saved;
    main = StartIn("-E");
    ASSERT_NE(main, nullptr);
    const std::string again = SaveAs(main, dir_ + "\\AGAIN.LBL");
    EXPECT_EQ(Close(main), 0u);
    const std::vector<tg::FieldRecord> fields = FieldsInFile(again);
    std::vector<int> reread;
    for (const tg::FieldRecord& r : fields) reread.push_back(r.kind);
    ASSERT_EQ(reread, kinds) << "lost on reopen";
    // A new Codablock F starts with the parameters of a new field.
    const tg::CodablockKindData& c = fields[2].kd.codablock;
    EXPECT_EQ((std::vector<int>{c.moduleWidth, c.rowHeight, c.columns, c.ignoreLineBreaks, c.rowSeparatorHeight,
                                c.asBitmap}),
              (std::vector<int>{4, 40, 10, 1, 5, 1}));
}

TEST_F(TagdeskToolbars, FloatingToolbarsComeBackWhereTheyWereLeft) {
    // Positions are read back at start only while SaveScreenPos is on: set
    // in label.ini, or switched on with 153 and saved with 158.
    struct Setting {
        const char* saveScreenPos;
        std::vector<int> commands;
    };
    const Setting settings[] = {{"1", {}}, {"0", {CMD_SAVE_SCREEN_POS, CMD_SAVE_VIEW_MODES}}};
    int n = 0;
    for (const Setting& st : settings) {
        const std::string floating = "ViewToolbar=1\r\nViewDocked=0\r\nCommandToolbar=1\r\nCommandDocked=0\r\n"
                                     "SaveScreenPos=" + std::string(st.saveScreenPos) + "\r\n";
        HWND main = Start("tb_placement_" + std::to_string(n++), floating);
        ASSERT_NE(main, nullptr);
        for (int id : st.commands) Command(main, id);
        HWND view = OwnToolbar(10), command = OwnToolbar(12);
        ASSERT_NE(view, nullptr);
        ASSERT_NE(command, nullptr);
        constexpr int kView2x5 = 2, kCommand3x4 = 3;  // system-menu layouts
        SendMessageA(view, WM_SYSCOMMAND, kLayoutFirst + kView2x5, 0);
        SendMessageA(command, WM_SYSCOMMAND, kLayoutFirst + kCommand3x4, 0);
        const POINT viewAt{321, 234}, commandAt{40, 500};
        SetWindowPos(view, nullptr, viewAt.x, viewAt.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        SetWindowPos(command, nullptr, commandAt.x, commandAt.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        SendMessageA(main, WM_NULL, 0, 0);
        EXPECT_EQ(Close(main), 0u);

        EXPECT_EQ(Ini(dir_, "VIEW", "ViewToolPos"), "321,234");
        EXPECT_EQ(Ini(dir_, "VIEW", "ViewToolColumns"), "2");
        EXPECT_EQ(Ini(dir_, "VIEW", "CommandToolPos"), "40,500");
        EXPECT_EQ(Ini(dir_, "VIEW", "CommandToolColumns"), "3");
        EXPECT_EQ(Ini(dir_, "VIEW", "SaveScreenPos"), "1");

        program_ = tgui::Process{};
        main = StartIn("-E");
        ASSERT_NE(main, nullptr);
        struct Case {
            HWND toolbar;
            POINT at;
            SIZE size;
        };
        const Case cases[] = {{OwnToolbar(10), viewAt, ToolbarSize(2, 5)},
                              {OwnToolbar(12), commandAt, ToolbarSize(3, 4)}};
        for (const Case& c : cases) {
            ASSERT_NE(c.toolbar, nullptr);
            RECT r{};
            GetWindowRect(c.toolbar, &r);
            EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right - r.left, r.bottom - r.top}),
                      (std::vector<LONG>{c.at.x, c.at.y, c.size.cx, c.size.cy}))
                << "SaveScreenPos " << st.saveScreenPos;
        }
        EXPECT_EQ(Close(main), 0u);
        program_ = tgui::Process{};
    }
}

TEST_F(TagdeskToolbars, ANewCounterTheSoftwareNumbersIsExplained) {
    constexpr int kNoAutoField = 3100, kPrinterCounts = 3101, kSoftwareCounts = 3102, kNoPrinterCounters = 3105;
    // AUTOTEXT's controls, and the counter words Batch and Down.
    constexpr int kGroup = 51, kStep = 52, kDown = 57, kName = 1451, kMask = 1460, kContent = 1461, kNoZeros = 3700;
    constexpr int kBatch = 54;
    struct Case {
        int command;
        std::vector<int> checked;  // of the boxes below
    };
    const std::vector<int> boxes = {kNoAutoField, kPrinterCounts, kSoftwareCounts, kNoPrinterCounters};
    // The recording driver counts nothing itself; the test label has no
    // counter until the counter command adds one.
    const Case cases[] = {
        {CMD_AUTONUM_INFO, {kNoAutoField}},
        {CMD_NEW_COUNTER_TEXT, {kSoftwareCounts, kNoPrinterCounters}},
        {CMD_NEW_COUNTER_BARCODE, {kSoftwareCounts, kNoPrinterCounters}},
    };
    HWND main = nullptr, view = FloatingView("tb_autonum", &main);
    ASSERT_NE(view, nullptr);
    const auto confirmCounterText = [this](const char* name) {
        HWND made = tgui::WaitForDialogWithItem(program_.Id(), kNoZeros, kLongWait);
        if (!made) return false;
        tgui::SetItemText(made, kName, name);
        tgui::SetItemText(made, kMask, "^^^^");
        tgui::SetItemText(made, kContent, "0042");
        tgui::SetItemText(made, kStep, "2");
        tgui::SetItemText(made, kGroup, "3");
        SendMessageA(GetDlgItem(made, kDown), BM_CLICK, 0, 0);
        tgui::Press(made, IDOK);
        return tgui::WaitGone(made, kLongWait);
    };
    // The counter text is made in AUTOTEXT; its Cancel adds nothing.
    PostMessageA(main, WM_COMMAND, CMD_NEW_COUNTER_TEXT, 0);
    HWND cancelled = tgui::WaitForDialogWithItem(program_.Id(), kNoZeros, kLongWait);
    ASSERT_NE(cancelled, nullptr);
    tgui::Press(cancelled, IDCANCEL);
    ASSERT_TRUE(tgui::WaitGone(cancelled, kLongWait));
    SendMessageA(main, WM_NULL, 0, 0);
    for (const Case& c : cases) {
        PostMessageA(main, WM_COMMAND, static_cast<WPARAM>(c.command), 0);
        if (c.command == CMD_NEW_COUNTER_TEXT) {
            ASSERT_TRUE(confirmCounterText("NUM"));
        }
        if (c.command == CMD_NEW_COUNTER_BARCODE) {
            // The counter barcode is made in its dialog first.
            HWND made = tgui::WaitForDialogWithItem(program_.Id(), IDC_BAR_COUNTER_STEP, kLongWait);
            ASSERT_NE(made, nullptr);
            // A new counter barcode starts without a content.
            tgui::SetItemText(made, IDC_BAR_CONTENT, "0001");
            tgui::Press(made, IDOK);
            ASSERT_TRUE(tgui::WaitGone(made, kLongWait));
        }
        HWND info = tgui::WaitForDialogWithItem(program_.Id(), kSoftwareCounts, kLongWait);
        ASSERT_NE(info, nullptr) << c.command;
        std::vector<int> checked;
        for (int box : boxes)
            if (SendMessageA(GetDlgItem(info, box), BM_GETCHECK, 0, 0) == BST_CHECKED) checked.push_back(box);
        EXPECT_EQ(checked, c.checked) << c.command;
        EXPECT_FALSE(IsWindowEnabled(view)) << "the floating buttons work while the dialog is open";
        tgui::Press(info, IDOK);
        EXPECT_TRUE(tgui::WaitGone(info, kLongWait));
        SendMessageA(main, WM_NULL, 0, 0);  // the command has returned
        EXPECT_TRUE(IsWindowEnabled(view));
    }
    const std::string saved = SaveAs(main, dir_ + "\\OUT.LBL");
    EXPECT_EQ(KindsInFile(saved), (std::vector<int>{tg::kKindText, tg::kKindCounterText, tg::kKindCounterBarcode}));
    // The counter text is the dialog's: name, mask, content and counter words.
    for (const tg::FieldRecord& r : FieldsInFile(saved)) {
        if (r.kind != tg::kKindCounterText) continue;
        const tg::TextKindData& t = r.kd.text;
        EXPECT_STREQ(t.name, "NUM");
        EXPECT_STREQ(t.mask, "^^^^");
        EXPECT_STREQ(t.value, "0042");
        EXPECT_EQ((std::vector<int>{tg::GetU16LE(t.sourceHead), tg::GetU16LE(t.sourceHead + 2),
                                    tg::GetU16LE(t.sourceHead + 6), tg::GetU16LE(t.sourceHead + 8)}),
                  (std::vector<int>{3, kBatch, 2, kDown}));
        EXPECT_GT(r.right - r.left, 1) << "measured";
    }
    // A counter text goes in as one undo step.
    PostMessageA(main, WM_COMMAND, CMD_NEW_COUNTER_TEXT, 0);
    ASSERT_TRUE(confirmCounterText("NUM2"));
    HWND info = tgui::WaitForDialogWithItem(program_.Id(), kSoftwareCounts, kLongWait);
    ASSERT_NE(info, nullptr);
    tgui::Press(info, IDOK);
    EXPECT_TRUE(tgui::WaitGone(info, kLongWait));
    Command(main, CMD_UNDO);
    const std::string undone = SaveAs(main, dir_ + "\\OUT.LBL");
    EXPECT_EQ(Close(main), 0u);
    EXPECT_EQ(KindsInFile(undone), (std::vector<int>{tg::kKindText, tg::kKindCounterText, tg::kKindCounterBarcode}));
}

TEST_F(TagdeskToolbars, AlignFieldToFieldFromAnotherProgramKeepsTheSize) {
    const RECT field{100, 100, 250, 140}, reference{400, 300, 500, 380};
    struct Case {
        int edge;
        RECT expected;
    };
    const Case cases[] = {
        {0, {410, 100, 560, 140}},  // left + 10, width kept
        {1, {100, 310, 250, 350}},  // top + 10, height kept
        {2, {360, 100, 510, 140}},  // right + 10, width kept
        {3, {100, 350, 250, 390}},  // bottom + 10, height kept
    };
    for (const Case& c : cases) {
        const std::string service = "TBALIGN" + std::to_string(c.edge);
        FolderOptions o;
        o.moreIni = "[DDEserver]\r\nServerName=" + service + "\r\nServerTopic=COMMAND\r\n";
        dir_ = MakeProgramFolder("tb_align_" + std::to_string(c.edge), o);
        label_ = dir_ + "\\ABC.LBL";
        ASSERT_TRUE(WriteAlignLabel(label_, field, reference));
        HWND main = StartIn("-E");
        ASSERT_NE(main, nullptr);
        ASSERT_TRUE(CopyFileA((BinDir() + "\\tgpipe.exe").c_str(), (dir_ + "\\tgpipe.exe").c_str(), FALSE));
        const std::string saved = dir_ + "\\OUT.LBL";
        auto pipe = [&](const std::string& execute) {
            tgui::Process client;
            return tgui::Start(client, dir_ + "\\tgpipe.exe", "-p " + service + "_COMMAND -x \"" + execute + "\"", dir_) &&
                   client.Wait(kLongWait) == 0;
        };
        bool aligned = false;
        for (int waited = 0; waited < kLongWait && !aligned; waited += 200) {
            aligned = pipe("ALIGN F R " + std::to_string(c.edge) + " 10");
            if (!aligned) Sleep(200);
        }
        ASSERT_TRUE(aligned) << "the pipe does not answer";
        ASSERT_TRUE(pipe("SAVE 0 " + saved));
        // The save is posted to the window: wait for a whole file, not its first bytes.
        std::vector<tg::FieldRecord> fields;
        for (int waited = 0; waited < 2 * kLongWait && fields.size() != 2; waited += 200) {
            Sleep(200);
            fields = FieldsInFile(saved);
        }
        EXPECT_EQ(Close(main), 0u);
        ASSERT_EQ(fields.size(), 2u);
        const tg::FieldRecord& f = fields[0];
        EXPECT_EQ((std::vector<int>{f.left, f.top, f.right, f.bottom}),
                  (std::vector<int>{c.expected.left, c.expected.top, c.expected.right, c.expected.bottom}))
            << "edge " << c.edge;
        program_ = tgui::Process{};
    }
}

}  // namespace
}  // namespace tgtest_app
