// Tagdesk.exe itself under Wine: the start-up gates and their messages, the
// start mode, the password, the start screen, a language change, a second
// copy, and the menu bar of the program as the README starts it.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "oracle.h"
#include "program_folder.h"
#include "tg_config.h"
#include "tg_label_doc.h"
#include "tg_model.h"
#include "tg_shell_res.h"
#include "ui_driver.h"

namespace tgtest_app {
namespace {

// The windows are found by this class and not by title, because the title changes with the driver,
// the label and the language.
const char kMainClass[] = "Tagmaro32";
// In milliseconds, so 30 seconds. It bounds the waits for windows, dialogs, boxes and exits, so a
// program that hangs fails its test instead of blocking the run.
constexpr int kLongWait = 30000;

class TagdeskRun : public ::testing::Test {
protected:
    // Starts the folder's copy of the program.
    void Run(const std::string& args) {
        ASSERT_TRUE(tgui::Start(program_, dir_ + "\\Tagdesk.exe", args, dir_));
    }
    HWND MainWindow(int timeoutMs = kLongWait) { return tgui::WaitForWindow(program_.Id(), kMainClass, "", timeoutMs); }
    // Closes the main window and waits for the exit code.
    DWORD Close(HWND main) {
        // Posted, not sent, so this call returns at once and a save question raised by the close
        // can't block the test that has to answer it. With a null window nothing is posted, but
        // the exit is still waited for.
        if (main) PostMessageA(main, WM_CLOSE, 0, 0);
        return program_.Wait(kLongWait);
    }
    std::string DriverLog() const { return ReadText(dir_ + "\\driver.log"); }
    bool LogHasQuery(int code) const {
        // The space behind the number keeps a shorter code from matching a longer one: 15 looks
        // for "code=15 " and does not hit "code=158 ".
        return DriverLog().find("code=" + std::to_string(code) + " ") != std::string::npos;
    }
    // The message box the program shows: its text; it is then answered.
    std::string AnswerBox(const std::string& caption, int button = IDOK) {
        HWND box = tgui::WaitForMessageBox(program_.Id(), caption, kLongWait);
        if (!box) return "(no box \"" + caption + "\")";
        const std::string text = tgui::MessageBoxText(box);
        tgui::Press(box, button);
        // Several boxes in a row can have the same caption, as with the wrong passwords. Unless
        // the answered one is gone first, the next call could find it again.
        tgui::WaitGone(box);
        return text;
    }

    // Holds the program, its settings and driver.log, so the log that DriverLog reads belongs to
    // this folder alone.
    std::string dir_;
    tgui::Process program_;
};

TEST_F(TagdeskRun, WithoutALanguageFileItCannotRun) {
    FolderOptions o;
    o.languageFiles = false;
    dir_ = MakeProgramFolder("run_no_language", o);
    Run("-E");
    EXPECT_EQ(AnswerBox("ERROR!"), "Cannot load Tagmaro resource DLL: \"" + dir_ + "\\eng.lng\"\r\nTagmaro cannot run.");
    // A refused start also ends with 0, so the exit code doesn't tell a refusal from a normal end.
    // The message and the absent main window do.
    EXPECT_EQ(program_.Wait(), 0u);
    EXPECT_TRUE(tgui::TopWindows(program_.Id(), kMainClass, false).empty());
}

TEST_F(TagdeskRun, CancelledChooserEndsTheStart) {
    FolderOptions o;
    // A language file that isn't in the folder makes the program show the chooser, while the
    // folder still has the two real language files to offer.
    o.countryDll = "missing.lng";
    dir_ = MakeProgramFolder("run_chooser_cancel", o);
    Run("-E");
    HWND chooser = tgui::WaitForDialogWithItem(program_.Id(), IDC_LANGUAGE_LIST, kLongWait);
    ASSERT_NE(chooser, nullptr);
    // CB_GETCOUNT carries no pointers, so it can be sent to a control of another process.
    EXPECT_EQ(SendDlgItemMessageA(chooser, IDC_LANGUAGE_LIST, CB_GETCOUNT, 0, 0), 2);
    tgui::Press(chooser, IDCANCEL);
    // After a cancel the message names the file from the settings, missing.lng, since no other was
    // picked.
    EXPECT_EQ(AnswerBox("ERROR!"),
              "Cannot load Tagmaro resource DLL: \"" + dir_ + "\\missing.lng\"\r\nTagmaro cannot run.");
    EXPECT_EQ(program_.Wait(), 0u);
}

// One way to spoil the configuration file and the text the program must then show.
struct ConfigCase {
    ConfigState state;
    const char* message;
};

TEST_F(TagdeskRun, ConfigurationGates) {
    const ConfigCase cases[] = {
        {ConfigState::Missing, "The configuration file cannot be opened."},
        {ConfigState::BadChecksum, "The configuration file is damaged (wrong checksum)."},
        {ConfigState::BadStamp, "The configuration file has an unknown format."},
    };
    for (const ConfigCase& c : cases) {
        FolderOptions o;
        // Only one round needs the chooser. It shows that a language picked there lets the start
        // go on to the configuration check.
        o.config = c.state;
        // The first also goes through the chooser: English is picked.
        if (c.state == ConfigState::Missing) o.countryDll = "missing.lng";
        // The state's number goes into the folder name, so each round has its own folder and the
        // driver.log of one round can't be mistaken for that of another.
        dir_ = MakeProgramFolder("run_config_" + std::to_string(static_cast<int>(c.state)), o);
        Run("-E");
        if (c.state == ConfigState::Missing) {
            HWND chooser = tgui::WaitForDialogWithItem(program_.Id(), IDC_LANGUAGE_LIST, kLongWait);
            ASSERT_NE(chooser, nullptr);
            // CB_SETCURSEL doesn't send the parent a CBN_SELCHANGE, so the choice takes effect
            // only because the selection is read when OK is pressed.
            SendDlgItemMessageA(chooser, IDC_LANGUAGE_LIST, CB_SETCURSEL, 1, 0);  // sorted: Deutsch, English
            tgui::Press(chooser, IDOK);
        }
        EXPECT_EQ(AnswerBox("Fatal error"), c.message);
        EXPECT_EQ(program_.Wait(), 0u);
        // The configuration is checked before the driver is loaded, so a refused file must leave
        // no trace in the driver's log.
        EXPECT_EQ(DriverLog(), "") << "a driver was loaded";
        if (c.state == ConfigState::Missing) {
            // The picked language is stored even though the start then fails at the configuration.
            EXPECT_EQ(Ini(dir_, "Language", "CountryDLL"), "eng.lng");
        }
        program_ = tgui::Process{};
    }
}

TEST_F(TagdeskRun, MissingDriverOfTheFirstSlot) {
    FolderOptions o;
    o.driver = "NODRIVER";
    dir_ = MakeProgramFolder("run_no_driver", o);
    Run("-E");
    // The name in the message is the one set in the folder's configuration, so the operator can
    // see which driver is wanted.
    EXPECT_EQ(AnswerBox("Fatal error"), "Printer driver not found: NODRIVER");
    EXPECT_EQ(program_.Wait(), 0u);
}

TEST_F(TagdeskRun, EditOptionStartsWithoutTheStartDialog) {
    dir_ = MakeProgramFolder("run_edit");
    Run("-E");
    HWND main = MainWindow();
    ASSERT_NE(main, nullptr);
    // The title is built from the program name, the driver in brackets and the label, with
    // (Untitled) standing for a label without a file.
    EXPECT_EQ(tgui::TextOf(main), "Tagmaro [TESTDRV] - (Untitled)");
    EXPECT_TRUE(LogHasQuery(158));   // the edit-mode menu went to the driver
    EXPECT_FALSE(LogHasQuery(159));
    EXPECT_EQ(Close(main), 0u);
}

// The program checks every wire before it starts (a missing one ends it
// with exit code 70 before any window): both modes start, and end with 0.
TEST_F(TagdeskRun, EveryWireIsInstalledBeforeEitherModeStarts) {
    constexpr DWORD kMissingWireExitCode = 70;
    for (const char* mode : {"-E", "-P"}) {
        dir_ = MakeProgramFolder(std::string("run_wires") + mode);
        Run(mode);
        HWND main = MainWindow();
        ASSERT_NE(main, nullptr) << mode;
        EXPECT_EQ(tgui::TextOf(main), "Tagmaro [TESTDRV] - (Untitled)") << mode;
        const DWORD code = Close(main);
        // The check for 0 below covers this case too. This one makes a missing wire stand out in
        // the output from any other bad exit.
        EXPECT_NE(code, kMissingWireExitCode) << mode;
        EXPECT_EQ(code, 0u) << mode;
    }
}

// With edit and print both false the button must end the program without a main window.
struct StartCase {
    int button;
    bool edit, print;
};

TEST_F(TagdeskRun, StartDialogChoosesTheMode) {
    const StartCase cases[] = {{IDC_START_PRINT, false, true}, {IDC_START_EDIT, true, false}, {IDC_START_QUIT, false, false}};
    for (const StartCase& c : cases) {
        dir_ = MakeProgramFolder("run_start_" + std::to_string(c.button));
        Run("");
        HWND start = tgui::WaitForDialogWithItem(program_.Id(), IDC_START_PRINT, kLongWait);
        ASSERT_NE(start, nullptr);
        EXPECT_EQ(tgui::ItemText(start, IDC_START_EDIT), "&Edit");
        tgui::Press(start, c.button);
        if (c.edit || c.print) {
            HWND main = MainWindow();
            ASSERT_NE(main, nullptr);
            // Compared with the flags instead of just expected true, so each mode must also leave
            // the other's query out: the print button needs 159 in the log and 158 absent.
            EXPECT_EQ(LogHasQuery(158), c.edit);
            EXPECT_EQ(LogHasQuery(159), c.print);
            EXPECT_EQ(Close(main), 0u);
        } else {
            EXPECT_EQ(program_.Wait(), 0u);
            EXPECT_TRUE(tgui::TopWindows(program_.Id(), kMainClass, false).empty());
        }
        // The next round starts its own program, so the handle of the finished one is given up
        // first.
        program_ = tgui::Process{};
    }
}

// A label of one text field named T1 with the given value (font number 0:
// a Windows font).
void WriteLabel(const std::string& path, const std::string& value = {}, int fontNumber = 0) {
    ASSERT_TRUE(WriteTestLabel(path, 1, 1, value, fontNumber));
}

TEST_F(TagdeskRun, ALabelOnTheCommandLineIsOpened) {
    dir_ = MakeProgramFolder("run_label");
    const std::string label = dir_ + "\\ABC.LBL";
    WriteLabel(label);
    // The quotes keep a path with spaces together as one argument. The title then shows only the
    // file name, without its folder.
    Run("\"" + label + "\"");
    HWND main = MainWindow();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(tgui::TextOf(main), "Tagmaro [TESTDRV] - ABC.LBL");
    EXPECT_TRUE(LogHasQuery(159));  // a named label starts in print mode
    EXPECT_EQ(Close(main), 0u);
    program_ = tgui::Process{};
    // NONE.LBL is never written. The program must come up with an untitled label, and no message
    // box is answered on the way.
    Run("\"" + dir_ + "\\NONE.LBL\" -E");
    main = MainWindow();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(tgui::TextOf(main), "Tagmaro [TESTDRV] - (Untitled)");
    EXPECT_EQ(Close(main), 0u);
}

// A label opened at start is recalculated; the recalculation ends with the
// texts set in printer fonts asked about capitals (the driver's query 32).
TEST_F(TagdeskRun, TheStartRecalculationAsksAboutPrinterFontCapitals) {
    dir_ = MakeProgramFolder("run_label_capitals");
    const std::string label = dir_ + "\\CAPS.LBL";
    // Font number 3 makes this a printer font and comes back as value=0x3 in the logged query.
    // With WriteLabel's default of 0 the text would be in a Windows font.
    WriteLabel(label, "abc", 3);
    Run("\"" + label + "\" -E");
    HWND main = MainWindow();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(tgui::TextOf(main), "Tagmaro [TESTDRV] - CAPS.LBL");
    EXPECT_NE(DriverLog().find("code=32 DQ_IS_UPPERCASE_FONT value=0x3"), std::string::npos) << DriverLog();
    EXPECT_EQ(Close(main), 0u);
}

// The label files reach the operator through the shell's message box.
TEST_F(TagdeskRun, ADamagedLabelOnTheCommandLineIsReported) {
    dir_ = MakeProgramFolder("run_label_damaged");
    const std::string label = dir_ + "\\BAD.LBL";
    // A file with no valid label content at all, unlike the label further down that is spoiled in
    // a single number.
    WriteText(label, std::string(1000, 'X'));
    Run("\"" + label + "\" -E");
    // The box has to be answered before the main window is used. The program then carries on
    // without the label and must still close with 0.
    EXPECT_EQ(AnswerBox("Tagmaro"), label + " is not a label file or it is damaged.");
    HWND main = MainWindow();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(Close(main), 0u);
}

TEST_F(TagdeskRun, ThreeWrongPasswordsEndTheStart) {
    FolderOptions o;
    o.editPassword = "secret";
    dir_ = MakeProgramFolder("run_password", o);
    Run("-E");
    std::vector<std::string> messages;
    // Each round answers the password dialog and then the box behind it. The texts are collected
    // and compared as a whole, which also checks their order: two invitations to try again, then
    // the final refusal.
    for (int attempt = 0; attempt < 3; ++attempt) {
        HWND ask = tgui::WaitForDialogWithItem(program_.Id(), IDC_PASSWORD_ENTRY, kLongWait);
        ASSERT_NE(ask, nullptr);
        EXPECT_EQ(tgui::ItemText(ask, IDC_PASSWORD_LABEL), "Password:");
        tgui::SetItemText(ask, IDC_PASSWORD_ENTRY, "wrong");
        tgui::Press(ask, IDOK);
        messages.push_back(AnswerBox("Tagmaro"));
    }
    EXPECT_EQ(messages, (std::vector<std::string>{"Wrong password. Please try again.", "Wrong password. Please try again.",
                                                  "Wrong password entered too many times."}));
    EXPECT_EQ(program_.Wait(), 0u);
}

TEST_F(TagdeskRun, APasswordInLowerCaseMatches) {
    FolderOptions o;
    // Stored in capitals and typed in small letters below, so a comparison that minds the case
    // would fail here.
    o.editPassword = "SECRET";
    dir_ = MakeProgramFolder("run_password_ok", o);
    Run("-E");
    HWND ask = tgui::WaitForDialogWithItem(program_.Id(), IDC_PASSWORD_ENTRY, kLongWait);
    ASSERT_NE(ask, nullptr);
    tgui::SetItemText(ask, IDC_PASSWORD_ENTRY, "secret");
    tgui::Press(ask, IDOK);
    HWND main = MainWindow();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(Close(main), 0u);
}

TEST_F(TagdeskRun, ADamagedLabelOnTheCommandLineIsRefusedWithItsMessage) {
    dir_ = MakeProgramFolder("run_damaged_label");
    const std::string label = dir_ + "\\DAMAGED.LBL";
    WriteLabel(label, std::string(60, 'x'));  // the value travels in a block behind the entry
    std::string bytes = ReadText(label);
    // Makes sure the four bytes changed below, at offsets 148 to 151, lie inside the file: it must
    // be longer than 544 bytes.
    ASSERT_GT(bytes.size(), 142u + 2 * 201u);
    // This is the largest value that stays positive in a signed 32-bit number, so it can't be
    // turned away merely for being negative.
    const std::uint32_t pastTheEnd = 0x7FFFFFFF;  // the block's size reaches past the end of the file
    std::memcpy(&bytes[142 + 6], &pastTheEnd, 4);
    WriteText(label, bytes);
    Run("\"" + label + "\" -E");
    EXPECT_EQ(AnswerBox("Tagmaro"), "File error (long data:read).");
    HWND main = MainWindow();
    ASSERT_NE(main, nullptr) << "the program goes on without the label";
    DWORD_PTR answer = 0;
    // WM_NULL does nothing in the window, so an answer shows only that the message loop still
    // runs. The timeout keeps a hung program from hanging the test.
    EXPECT_TRUE(SendMessageTimeoutA(main, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kLongWait, &answer));
    EXPECT_EQ(Close(main), 0u);
}

TEST_F(TagdeskRun, ADamagedPasswordRecordRefusesWithItsMessage) {
    FolderOptions o;
    o.editPassword = "secret";
    dir_ = MakeProgramFolder("run_password_damaged", o);
    // An iteration count no program writes (checking it would take hours).
    tg::ConfigRecord rec{};
    const std::string config = dir_ + "\\Tagdesk.CFG";
    // The record is read, changed in one field and written back through the same functions the
    // configuration uses. It therefore gets past the checksum gate and is refused only at the
    // password.
    ASSERT_EQ(tg::ReadConfigFile(config, rec), tg::kConfigOk);
    rec.passwords.edit.iterations = 0xFFFFFFFFu;
    ASSERT_EQ(tg::WriteConfigFile(config, rec), 1);
    Run("-E");
    HWND ask = tgui::WaitForDialogWithItem(program_.Id(), IDC_PASSWORD_ENTRY, kLongWait);
    ASSERT_NE(ask, nullptr);
    // This is the right password, so the refusal can only come from the damaged record and not
    // from a mismatch.
    tgui::SetItemText(ask, IDC_PASSWORD_ENTRY, "secret");
    tgui::Press(ask, IDOK);
    EXPECT_EQ(AnswerBox("Tagmaro"), "The password record of the configuration file is damaged.");
    EXPECT_EQ(program_.Wait(), 0u) << "refused: the start ends";
}

TEST_F(TagdeskRun, StartScreenShowsTheLogoLibrarysPicture) {
    FolderOptions o;
    // The other tests that reach the main window leave this screen switched off, so it doesn't
    // stand in their way.
    o.skipStartScreen = false;
    dir_ = MakeProgramFolder("run_start_screen", o);
    Run("-E");
    HWND screen = tgui::WaitForDialogWithItem(program_.Id(), IDC_ONL_LOGO_FRAME, kLongWait);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(tgui::TextOf(screen), "Tagmaro [TESTDRV] - ");
    EXPECT_EQ(tgui::ItemText(screen, IDC_ONL_NEW), "New");
    EXPECT_EQ(tgui::ItemText(screen, IDC_ONL_OPEN), "Open");
    EXPECT_EQ(tgui::ItemText(screen, IDC_ONL_DONT_SHOW), "Do not show this again");
    // The picture is read from the screen itself, so the dialog must lie above other windows or
    // their pixels would be counted.
    SetWindowPos(screen, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    RECT frame;
    GetWindowRect(GetDlgItem(screen, IDC_ONL_LOGO_FRAME), &frame);
    // A window of another program passing over the frame spoils one look;
    // an unreplaced key colour spoils every one.
    int navy = 0, key = 0;
    // Up to eight looks, half a second apart, so about four seconds at most. The counters start
    // again at each look, and the checks after the loop judge the last one.
    for (int look = 0; look < 8; ++look) {
        Sleep(500);
        RedrawWindow(screen, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        const tgui::Pixels px = tgui::CaptureScreen(frame);
        navy = key = 0;
        for (COLORREF c : px.rgb) {
            navy += c == RGB(0, 0, 128);
            key += c == RGB(192, 192, 192);
        }
        // Both conditions must hold in the same look: enough navy shows that the logo is there,
        // and no key colour shows that it was replaced.
        if (navy > 5000 && key == 0) break;
    }
    EXPECT_GT(navy, 5000) << "no logo";
    // A precondition of the next check: if the button face were this same grey, a replaced key
    // colour would look just like one left alone.
    EXPECT_NE(GetSysColor(COLOR_BTNFACE), RGB(192, 192, 192));
    EXPECT_EQ(key, 0) << "the logo's key colour was not replaced";
    tgui::Press(screen, IDCANCEL);
    HWND main = MainWindow();
    EXPECT_EQ(Close(main), 0u);
    // Leaving the screen with Cancel must not switch it off for later starts.
    EXPECT_EQ(Ini(dir_, "VIEW", "SkipOpenNewScreen"), "0");
}

// The main windows of the programs started from this folder.
std::vector<HWND> MainWindowsOf(const std::string& dir) {
    std::vector<HWND> out;
    HWND w = nullptr;
    while ((w = FindWindowExA(nullptr, w, kMainClass, nullptr)) != nullptr) {
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        if (tgui::CommandLineOf(pid).find(dir) != std::string::npos) out.push_back(w);
    }
    return out;
}

TEST_F(TagdeskRun, ASecondCopyShowsTheFirstAndEnds) {
    dir_ = MakeProgramFolder("run_second");
    Run("-E");
    HWND main = MainWindow();
    ASSERT_NE(main, nullptr);
    tgui::Process second;
    ASSERT_TRUE(tgui::Start(second, dir_ + "\\Tagdesk.exe", "-E", dir_));
    EXPECT_EQ(second.Wait(), 0u);
    // Exactly one window, and it is the first copy's own: the second neither opened one nor
    // replaced it.
    EXPECT_EQ(MainWindowsOf(dir_), std::vector<HWND>{main});
    EXPECT_EQ(GetForegroundWindow(), main);
    EXPECT_EQ(Close(main), 0u);
}

TEST_F(TagdeskRun, ALanguageChangeRestartsTheProgram) {
    dir_ = MakeProgramFolder("run_language_change");
    Run("-E");
    HWND main = MainWindow();
    ASSERT_NE(main, nullptr);
    // Posted because the command opens a dialog that this test has to answer. A sent message would
    // not return before the dialog was closed.
    PostMessageA(main, WM_COMMAND, CMD_LANGUAGE, 0);
    HWND chooser = tgui::WaitForDialogWithItem(program_.Id(), IDC_LANGUAGE_LIST, kLongWait);
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(SendDlgItemMessageA(chooser, IDC_LANGUAGE_LIST, CB_GETCURSEL, 0, 0), 1);  // English now
    SendDlgItemMessageA(chooser, IDC_LANGUAGE_LIST, CB_SETCURSEL, 0, 0);              // Deutsch
    tgui::Press(chooser, IDOK);
    EXPECT_EQ(program_.Wait(), 0u);
    EXPECT_EQ(Ini(dir_, "Language", "CountryDLL"), "dem.lng");
    // The new copy: the same command line and the restart mark.
    HWND again = nullptr;
    // The new copy isn't started by this test, so program_ doesn't know it and it is looked for by
    // folder: 600 tries of 50 ms, about 30 seconds. Hidden windows are passed over until the main
    // window is shown.
    for (int i = 0; i < 600 && !again; ++i) {
        for (HWND w : MainWindowsOf(dir_))
            if (IsWindowVisible(w)) again = w;
        if (!again) Sleep(50);
    }
    ASSERT_NE(again, nullptr);
    DWORD pid = 0;
    GetWindowThreadProcessId(again, &pid);
    const std::string line = tgui::CommandLineOf(pid);
    // Without it, size() - 6 would wrap round on a shorter line and substr would throw. The mark "
    // -E #R" is six characters long.
    ASSERT_GE(line.size(), 6u);
    EXPECT_EQ(line.substr(line.size() - 6), " -E #R") << line;
    EXPECT_EQ(tgui::TextOf(again), "Tagmaro [TESTDRV] - (Unbenannt)");
    // Opened before the close is posted. Once the program has ended its id may be gone or reused,
    // while an open handle can still be waited on.
    HANDLE restarted = OpenProcess(SYNCHRONIZE, FALSE, pid);
    PostMessageA(again, WM_CLOSE, 0, 0);
    EXPECT_EQ(WaitForSingleObject(restarted, kLongWait), WAIT_OBJECT_0);
    CloseHandle(restarted);
}

// A language change whose exit the operator cancels at the save question
// starts no new copy at the next exit.
TEST_F(TagdeskRun, ALanguageChangeCancelledAtTheSaveQuestionRestartsNothing) {
    dir_ = MakeProgramFolder("run_language_cancel");
    Run("-E");
    HWND main = MainWindow();
    ASSERT_NE(main, nullptr);
    // A box on the untitled label the program starts with: changed, so the
    // exit asks. Posted, as the start-up posts the making of that label: a
    // sent command would come before it.
    ASSERT_TRUE(tgui::AcceptNewFieldSheet(program_.Id(), main, CMD_NEW_RECTANGLE, tgui::kRectangleWidthField));
    PostMessageA(main, WM_COMMAND, CMD_LANGUAGE, 0);
    HWND chooser = tgui::WaitForDialogWithItem(program_.Id(), IDC_LANGUAGE_LIST, kLongWait);
    ASSERT_NE(chooser, nullptr);
    SendDlgItemMessageA(chooser, IDC_LANGUAGE_LIST, CB_SETCURSEL, 0, 0);  // Deutsch
    tgui::Press(chooser, IDOK);
    // Cancel at the save question calls off the exit, and with it the restart that the language
    // change asked for.
    EXPECT_NE(AnswerBox("Tagmaro", IDCANCEL).find("(Untitled)"), std::string::npos);
    // STILL_ACTIVE is what the wait gives when the program is still running after the 1.5 seconds.
    EXPECT_EQ(program_.Wait(1500), static_cast<DWORD>(STILL_ACTIVE)) << "the cancelled exit ended the program";
    PostMessageA(main, WM_CLOSE, 0, 0);
    // No drops the changed label, so this second exit goes through.
    AnswerBox("Tagmaro", IDNO);
    EXPECT_EQ(program_.Wait(), 0u);
    // A restart would have started its copy before this one ended.
    std::vector<DWORD> started;
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32 entry{};
    // Process32First fails unless the size is filled in beforehand.
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snap, &entry); more; more = Process32Next(snap, &entry))
        if (_stricmp(entry.szExeFile, "Tagdesk.exe") == 0 &&
            tgui::CommandLineOf(entry.th32ProcessID).find(dir_) != std::string::npos)
            started.push_back(entry.th32ProcessID);
    CloseHandle(snap);
    EXPECT_TRUE(started.empty()) << "a new copy started";
    // Ends copies that should not exist, so a failed test leaves no program running behind it.
    for (DWORD pid : started) {
        HANDLE copy = OpenProcess(PROCESS_TERMINATE, FALSE, pid);
        TerminateProcess(copy, 1);
        CloseHandle(copy);
    }
}

// Shortcut letters underlined, the menu bar drawn again.
void ShowShortcutLetters(HWND window) {
    SendMessageA(window, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEACCEL), 0);
    // The menu bar belongs to the window's frame, not its client area, so RDW_FRAME is needed to
    // have it drawn again.
    RedrawWindow(window, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
}

// Lets the system draw a menu bar with known texts, to compare with the program's. The window has
// the same width and plain default handling, so only the texts should make a difference. The
// caller destroys it, and its menu goes with it.
HWND ReferenceWindow(const RECT& like, const std::vector<std::string>& texts, bool popups) {
    // A class can be registered only once per process, and this function is called more than once.
    static bool registered = false;
    if (!registered) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.lpszClassName = "TagdeskMenuReference";
        registered = RegisterClassA(&wc) != 0;
    }
    HMENU bar = CreateMenu();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // Entries 0 to 3 and 7 open a menu, while 4 to 6 (Print, Redraw, Test print) are plain
        // commands, as in the program's bar.
        const bool popup = popups && (i < 4 || i == 7);
        if (popup) AppendMenuA(bar, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(CreatePopupMenu()), texts[i].c_str());
        else AppendMenuA(bar, MF_STRING, 1000 + i, texts[i].c_str());
    }
    // Placed 420 below the top of the program's window, which is 400 high, so the two don't
    // overlap.
    HWND w = CreateWindowExA(0, "TagdeskMenuReference", "reference", WS_OVERLAPPEDWINDOW | WS_HSCROLL | WS_VSCROLL,
                             like.left, like.top + 420, like.right - like.left, like.bottom - like.top, nullptr, bar,
                             GetModuleHandleA(nullptr), nullptr);
    // Active, as the program's window is when it is captured, and above the
    // windows of tests that run beside this one.
    ShowWindow(w, SW_SHOW);
    SetWindowPos(w, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetForegroundWindow(w);
    UpdateWindow(w);
    ShowShortcutLetters(w);
    return w;
}

bool SameMenuBar(const tgui::Pixels& a, const tgui::Pixels& b) {
    // The least width also turns down failed captures, since two empty pictures would otherwise
    // count as equal.
    if (a.height != b.height || a.width < 200 || b.width < 200) return false;
    const int width = a.width < b.width ? a.width : b.width;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < width; ++x)
            if (a.At(x, y) != b.At(x, y)) return false;
    return true;
}

std::string EnglishText(int number) {
    // A missing file or number gives an empty text, and a text longer than 127 characters is cut.
    char text[128] = {};
    GetPrivateProfileStringA("texts", std::to_string(number).c_str(), "", text, sizeof text,
                             (BinDir() + "\\eng.lng").c_str());
    return text;
}

// As the README's run command starts it, in edit mode: the build's run
// folder (here a copy of it) with its default set-up, no command line.
HWND StartAsTheReadmeDoes(tgui::Process& program, const std::string& dir) {
    if (!tgui::Start(program, dir + "\\Tagdesk.exe", "", dir)) return nullptr;
    HWND start = tgui::WaitForDialogWithItem(program.Id(), IDC_START_EDIT, kLongWait);
    if (!start) return nullptr;
    tgui::Press(start, IDC_START_EDIT);
    HWND main = tgui::WaitForWindow(program.Id(), kMainClass, "", kLongWait);
    // The start screen may or may not come up, so its absence after five seconds is no error. When
    // it does, it is closed before the main window is handed over.
    if (HWND screen = main ? tgui::WaitForDialogWithItem(program.Id(), IDC_ONL_LOGO_FRAME, 5000) : nullptr) {
        tgui::Press(screen, IDCANCEL);
        tgui::WaitGone(screen);
    }
    return main;
}

TEST(TagdeskReadmeRun, MenuBarShowsTheEnglishTexts) {
    const auto HasFailure = [] { return ::testing::Test::HasFailure(); };
    tgui::Process program;
    HWND main = StartAsTheReadmeDoes(program, CopyOfRunFolder("readme_run_menu"));
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(tgui::TextOf(main), "Tagmaro [LKORMIN] - (Untitled)");
    SetWindowPos(main, HWND_TOPMOST, 0, 0, 800, 400, SWP_NOACTIVATE);
    ShowShortcutLetters(main);
    // Taken before the reference window exists, because that one takes the foreground and would
    // leave this bar drawn as inactive.
    const tgui::Pixels shown = tgui::PaintedMenuBar(main);
    RECT like;
    GetWindowRect(main, &like);
    std::vector<std::string> english;
    for (int n : {10000, 10016, 10049, 10067, 10085, 10086, 10087, 10088}) english.push_back(EnglishText(n));
    // Shows that the language file was really read. With empty texts the reference bar would say
    // nothing about the program.
    EXPECT_EQ(english[0], "&File");
    HWND reference = ReferenceWindow(like, english, true);
    const tgui::Pixels expected = tgui::PaintedMenuBar(reference);
    DestroyWindow(reference);
    // The counter-check: words without shortcut marks must give a different picture, or a match
    // with the real texts would prove nothing.
    HWND plain = ReferenceWindow(like, {"File", "Edit", "View", "Field", "Print", "Redraw", "Test print", "Help"}, true);
    const tgui::Pixels plainBar = tgui::PaintedMenuBar(plain);
    DestroyWindow(plain);
    EXPECT_TRUE(SameMenuBar(shown, expected)) << "the menu bar does not show the texts of eng.lng";
    EXPECT_FALSE(SameMenuBar(shown, plainBar)) << "the check cannot tell the language texts from others";
    // The pictures are kept only when something failed, so the two bars can be compared by eye.
    if (HasFailure()) {
        const std::string dir = tgtest::TempDir("readme_menu_bar");
        tgui::SavePixels(shown, dir + "\\shown.bmp");
        tgui::SavePixels(expected, dir + "\\expected.bmp");
    }
    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.Wait(), 0u);
}

// The run folder holds the deliverables and their set-up only (no test
// drivers, hosts or benchmarks for Portmanz to offer); a first run there
// shows the toolbars.
TEST(TagdeskReadmeRun, TheRunFolderHoldsNoTestFilesAndAFirstRunShowsTheToolbars) {
    const std::vector<std::string> files = FilesIn(RunDir());
    ASSERT_NE(std::find(files.begin(), files.end(), "Tagdesk.exe"), files.end()) << "no run folder";
    for (const char* needed : {"Portmanz.exe", "LKORMIN.D32", "Strikod.dll", "eng.lng", "label.ini", "Tagdesk.CFG",
                            "Zumo_UI.dll", "ZumoSrv.dll", "tgdata.exe"})
        EXPECT_NE(std::find(files.begin(), files.end(), needed), files.end()) << needed;
    // Taken by value because CharUpperA changes the name in place.
    for (std::string file : files) {
        CharUpperA(&file[0]);
        for (const char* prefix : {"LTEST", "LSVCTEST", "TEST_", "BENCH_", "TG_"})
            EXPECT_NE(file.rfind(prefix, 0), 0u) << file << " is a test file";
    }

    tgui::Process program;
    HWND main = StartAsTheReadmeDoes(program, CopyOfRunFolder("readme_run_first"));
    ASSERT_NE(main, nullptr);
    int bars = 0;
    // Goes through the direct children of the main window only, and counts the toolbars that are
    // visible, not just created.
    for (HWND w = FindWindowExA(main, nullptr, TOOLBARCLASSNAMEA, nullptr); w;
         w = FindWindowExA(main, w, TOOLBARCLASSNAMEA, nullptr))
        bars += IsWindowVisible(w) ? 1 : 0;
    EXPECT_GE(bars, 1) << "edit mode shows no toolbar";
    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.Wait(), 0u);
}

}  // namespace
}  // namespace tgtest_app
