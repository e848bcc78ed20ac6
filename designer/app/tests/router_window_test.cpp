// Tagdesk.exe driven from outside: another program's print, a print that
// arrives while a dialog of another command is open, the print options of
// a sheet of labels, the caption of a turned view, the edit password on the
// way out of print mode, the driver's menu commands and another program's
// label request.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "oracle.h"
#include "program_folder.h"
#include "tg_shell_res.h"
#include "ui_driver.h"

namespace tgtest_app {
namespace {

const char kMainClass[] = "Tagmaro32";
constexpr int kLongWait = 30000;
constexpr int kQuiet = 1500;  // how long nothing must happen

class TagdeskCommands : public ::testing::Test {
protected:
    // A folder with ABC.LBL; the program started on it with args.
    HWND Start(const std::string& name, const std::string& args, const FolderOptions& o = FolderOptions{},
               int across = 1, int down = 1) {
        dir_ = MakeProgramFolder(name, o);
        label_ = dir_ + "\\ABC.LBL";
        if (!WriteTestLabel(label_, across, down)) return nullptr;
        if (!tgui::Start(program_, dir_ + "\\Tagdesk.exe", "\"" + label_ + "\" " + args, dir_)) return nullptr;
        return tgui::WaitForWindow(program_.Id(), kMainClass, "", kLongWait);
    }
    DWORD Close(HWND main) {
        if (main) PostMessageA(main, WM_CLOSE, 0, 0);
        return program_.Wait(kLongWait);
    }
    std::string Log() const { return ReadText(dir_ + "\\driver.log"); }
    // The driver log written since mark.
    std::string LogSince(std::size_t mark) const {
        const std::string log = Log();
        return mark < log.size() ? log.substr(mark) : std::string();
    }
    // Waits until the log written since mark holds the text.
    bool WaitForLog(std::size_t mark, const std::string& text, int ms = 10000) {
        for (int waited = 0; waited <= ms; waited += 100) {
            if (LogSince(mark).find(text) != std::string::npos) return true;
            Sleep(100);
        }
        return false;
    }
    HWND PrintSetup(int ms) { return tgui::WaitForDialogWithItem(program_.Id(), IDC_PS_PRINTERS, ms); }
    void Cancel(HWND dialog) {
        tgui::Press(dialog, IDCANCEL);
        tgui::WaitGone(dialog);
    }
    DWORD ThreadOf(HWND main) { return GetWindowThreadProcessId(main, nullptr); }

    std::string dir_, label_;
    tgui::Process program_;
};

TEST_F(TagdeskCommands, AnotherProgramsPrintSkipsThePrintOptions) {
    HWND main = Start("cmd_outside_print", "");  // a named label starts in print mode
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(WaitForLog(0, "code=159 "));  // the print-mode menu is up
    const std::size_t mark = Log().size();
    // Three copies, then the print, as thread messages.
    ASSERT_TRUE(PostThreadMessageA(ThreadOf(main), WM_COMMAND, CMD_OUTSIDE_COPIES, MAKELPARAM(0, 3)));
    ASSERT_TRUE(PostThreadMessageA(ThreadOf(main), WM_COMMAND, CMD_PRINT, MAKELPARAM(3, 0)));
    // The job's end hands the job options to the driver once more.
    EXPECT_TRUE(WaitForLog(mark, "code=107 ")) << LogSince(mark);
    EXPECT_EQ(PrintSetup(kQuiet), nullptr) << "another program's print showed the print options";

    // The operator's own print asks for the options.
    PostMessageA(main, WM_COMMAND, CMD_PRINT, 0);
    HWND setup = PrintSetup(kLongWait);
    ASSERT_NE(setup, nullptr);
    Cancel(setup);
    EXPECT_EQ(Close(main), 0u);
}

TEST_F(TagdeskCommands, APrintDuringAnotherCommandsDialogRunsOnceAfterIt) {
    HWND main = Start("cmd_deferred_print", "-E");
    ASSERT_NE(main, nullptr);
    PostMessageA(main, WM_COMMAND, CMD_ABOUT, 0);
    HWND about = tgui::WaitForDialogWithItem(program_.Id(), IDC_ABOUT_TEXT, kLongWait);
    ASSERT_NE(about, nullptr);
    PostMessageA(main, WM_COMMAND, CMD_PRINT, 0);
    EXPECT_EQ(PrintSetup(kQuiet), nullptr) << "the print did not wait for the about box";
    tgui::Press(about, IDOK);
    HWND setup = PrintSetup(kLongWait);
    ASSERT_NE(setup, nullptr) << "the waiting print never ran";
    Cancel(setup);
    EXPECT_EQ(PrintSetup(kQuiet), nullptr) << "the waiting print ran twice";
    EXPECT_EQ(Close(main), 0u);
}

// Formulas... (114) opens the formula dialog; its Cancel closes it.
TEST_F(TagdeskCommands, TheFormulasCommandOpensTheFormulaDialog) {
    constexpr int kFormulaVariables = 7100;  // the dialog's list of variables
    HWND main = Start("cmd_formulas", "-E");
    ASSERT_NE(main, nullptr);
    PostMessageA(main, WM_COMMAND, CMD_FORMULA_SETUP, 0);
    HWND dialog = tgui::WaitForDialogWithItem(program_.Id(), kFormulaVariables, kLongWait);
    ASSERT_NE(dialog, nullptr) << "no formula dialog";
    Cancel(dialog);
    EXPECT_EQ(Close(main), 0u);
}

TEST_F(TagdeskCommands, CtrlPOnASheetOfSixAcceptsFiveLabelsToSkip) {
    HWND main = Start("cmd_sheet_skip", "-E", FolderOptions{}, 3, 2);
    ASSERT_NE(main, nullptr);
    // Ctrl+P as the keyboard sends it: the accelerator table makes it 105.
    PostMessageA(main, WM_CHAR, 0x10, 1);
    HWND setup = PrintSetup(kLongWait);
    ASSERT_NE(setup, nullptr);
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(setup, IDC_PS_SKIP)));
    tgui::SetItemText(setup, IDC_PS_SKIP, "6");
    tgui::Click(setup, IDOK);
    tgui::WaitGone(setup, kQuiet);  // a dialog that took it closes meanwhile
    EXPECT_TRUE(IsWindow(setup) && IsWindowVisible(setup)) << "six labels to skip on a sheet of six";
    const std::size_t mark = Log().size();
    tgui::SetItemText(setup, IDC_PS_SKIP, "5");
    tgui::Press(setup, IDOK);
    EXPECT_TRUE(tgui::WaitGone(setup, 10000));
    EXPECT_TRUE(WaitForLog(mark, "code=107 ")) << "the job did not start";
    EXPECT_EQ(Close(main), 0u);
}

TEST_F(TagdeskCommands, CaptionOfATurnedView) {
    struct Case {
        const char* ini;
        const char* caption;
    };
    const Case cases[] = {
        {"", "Tagmaro [TESTDRV] - ABC.LBL(rotated 90 degrees)"},
        {"SkipDisplayDriverName=1\r\n", " ABC.LBL(rotated 90 degrees)"},
    };
    int n = 0;
    for (const Case& c : cases) {
        FolderOptions o;
        o.moreIni = c.ini;
        HWND main = Start("cmd_caption_" + std::to_string(n++), "", o);
        ASSERT_NE(main, nullptr);
        PostMessageA(main, WM_COMMAND, CMD_VIEW_ROTATE90, 0);
        std::string caption;
        for (int waited = 0; waited < 10000 && caption != c.caption; waited += 100) {
            Sleep(100);
            caption = tgui::TextOf(main);
        }
        EXPECT_EQ(caption, c.caption);
        EXPECT_EQ(Close(main), 0u);
        program_ = tgui::Process{};
    }
}

TEST_F(TagdeskCommands, EditModeAsksTheEditPasswordAndDriverCommandsReachTheDriver) {
    FolderOptions o;
    o.editPassword = "secret";
    HWND main = Start("cmd_edit_password", "", o);
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(WaitForLog(0, "code=159 "));
    char value[40];
    std::snprintf(value, sizeof value, "code=161 DQ_MENU_COMMAND value=0x%llx",
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(main)));
    std::size_t mark = Log().size();
    PostMessageA(main, WM_COMMAND, CMD_DRIVER_MENU_FIRST, 0);
    EXPECT_TRUE(WaitForLog(mark, value)) << LogSince(mark);

    PostMessageA(main, WM_COMMAND, CMD_TO_EDIT_MODE, 0);
    HWND ask = tgui::WaitForDialogWithItem(program_.Id(), IDC_PASSWORD_ENTRY, kLongWait);
    ASSERT_NE(ask, nullptr);
    mark = Log().size();
    Cancel(ask);
    tgui::Send(main, WM_NULL, 0, 0);  // the edit-mode command has returned
    WaitForLog(mark, "code=158 ", kQuiet);  // a later switch to edit mode shows meanwhile
    EXPECT_EQ(LogSince(mark).find("code=158 "), std::string::npos) << "edit mode without the password";

    PostMessageA(main, WM_COMMAND, CMD_TO_EDIT_MODE, 0);
    ask = tgui::WaitForDialogWithItem(program_.Id(), IDC_PASSWORD_ENTRY, kLongWait);
    ASSERT_NE(ask, nullptr);
    tgui::SetItemText(ask, IDC_PASSWORD_ENTRY, "secret");
    tgui::Press(ask, IDOK);
    EXPECT_TRUE(WaitForLog(mark, "code=158 ")) << "the edit-mode menu was not built";
    EXPECT_EQ(Close(main), 0u);
}

TEST_F(TagdeskCommands, AnotherProgramsLabelRequestOpensFromTheLabelDirectory) {
    FolderOptions o;
    const std::string labels = tgtest::TempDir("cmd_label_dir");
    o.moreIni = "[Directories]\r\nLabelDirectory=" + labels + "\r\n";
    dir_ = MakeProgramFolder("cmd_label_request", o);
    ASSERT_TRUE(WriteTestLabel(labels + "\\REQ.LBL"));
    ASSERT_TRUE(tgui::Start(program_, dir_ + "\\Tagdesk.exe", "-E", dir_));
    HWND main = tgui::WaitForWindow(program_.Id(), kMainClass, "", kLongWait);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(tgui::TextOf(main), "Tagmaro [TESTDRV] - (Untitled)");
    const ATOM name = GlobalAddAtomA("REQ.LBL");
    ASSERT_NE(name, 0);
    ASSERT_TRUE(PostThreadMessageA(ThreadOf(main), WM_COMMAND, CMD_OPEN, name));
    std::string caption;
    for (int waited = 0; waited < 15000 && caption != "Tagmaro [TESTDRV] - REQ.LBL"; waited += 100) {
        Sleep(100);
        caption = tgui::TextOf(main);
    }
    EXPECT_EQ(caption, "Tagmaro [TESTDRV] - REQ.LBL");
    GlobalDeleteAtom(name);
    EXPECT_EQ(Close(main), 0u);
}

}  // namespace
}  // namespace tgtest_app
