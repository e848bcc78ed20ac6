// The command router, the accelerators, the start of a print job, the field
// orders of print mode, the caption and the shell's state operations, in
// this process with Tagdesk's resources, the recording driver and fakes of
// the print run and the command server written from their contracts.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "null_shell_ports.h"
#include "print_services.h"
#include "shell_fixture.h"
#include "tg_files_no_program.h"
#include "tg_config.h"
#include "tg_print_job.h"
#include "tg_router.h"
#include "tg_shell_ports.h"
#include "tg_shell_res.h"
#include "tg_shell_state.h"
#include "tg_text_ids.h"
#include "tg_units.h"
#include "ui_driver.h"

namespace tgtest_app {
namespace {

// The length is bounded by the size of the array, so a name that fills it to the last byte, with
// no terminator, is still read without running past its end.
std::string NameOf(const tg::FieldRecord& r) {
    return std::string(r.kd.common.name, strnlen(r.kd.common.name, sizeof r.kd.common.name));
}

// The order of the table's fields in use, by name (or "@top,left").
std::vector<std::string> TableOrder() {
    std::vector<std::string> out;
    for (const tg::FieldRecord& r : tg::TableCopy()) {
        if (!r.inUse) continue;
        const std::string name = NameOf(r);
        out.push_back(name.empty() ? "@" + std::to_string(r.top) + "," + std::to_string(r.left) : name);
    }
    return out;
}

// One call of PrintLabels, copied at the moment of the call. The copy matters because the first
// and last marks differ from printer to printer within one job, and because the field table is
// back in entry order by the time StartPrintJob returns.
struct Run {
    std::string port, label;
    std::uint32_t first, last, copies;
    std::vector<std::string> order;
};

// The print run as its contract says: it runs one job to the port it is
// given (a file port receives the job's bytes) and sets the cancel flag
// when the job was cancelled.
class FakePrintRun : public tg::PrintRun {
public:
    // Records the call, then plays the printer's part. The arguments it leaves unnamed are not
    // recorded, so no test can check them through this fake. Both the job options and the field
    // order are read from the global state here, while the job is running.
    void PrintLabels(const char* port, const char* label, tg::LabelSettings, int, const char*) override {
        const tg::PrintOptions& p = tg::App().print;
        runs.push_back(Run{port, label, p.firstJob, p.lastJob, p.copies, TableOrder()});
        // Atomic because the about box test reads it from its script while the test's own command
        // is still running. The runs vector has no such protection and is read after the job has
        // returned.
        ++count;
        // With no output set, the port is not opened at all, which lets tests name devices such as
        // COM1 without touching them. CREATE_ALWAYS starts the file afresh, so text found in front
        // of the job's bytes must come from the code that called the print run.
        if (!output.empty()) {
            HANDLE f = CreateFileA(port, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (f != INVALID_HANDLE_VALUE) {
                DWORD put = 0;
                WriteFile(f, output.data(), static_cast<DWORD>(output.size()), &put, nullptr);
                CloseHandle(f);
            }
        }
        // The flag is raised here but not lowered when cancel is false, so a test that runs a
        // cancelled and an uncancelled job has to reset print.cancel itself.
        if (cancel) tg::App().print.cancel = 1;
    }
    std::vector<Run> runs;
    std::atomic<int> count{0};
    std::string output;
    bool cancel = false;
};

// Server links as the command server's contract has them: open gives 0,
// an execute is sent, close gives 0; link n is named by slot n (index n - 1).
class FakeServer : public tgtest_shell::NullCommandServerPort {
public:
    // Notes the link's service and topic as they stand at the moment of opening. The names may be
    // lent to the slot for a single notice and put back afterwards, so looking at the slot after
    // the job would not show which ones were used.
    int OpenServerLink(int link) override {
        calls.push_back("open " + std::to_string(link));
        const tg::ServerLinkSlot& slot = tg::Model().links.links[link - 1];
        borrowed = std::string(slot.service) + "|" + std::string(slot.topic);
        return 0;
    }
    // The log line is "send", the link number and the text, as in "send 1 PRINTFINISHED". Tests
    // compare whole lines, so the spacing here is part of what they expect.
    int SendServerExecute(int link, const char* text) override {
        calls.push_back("send " + std::to_string(link) + " " + text);
        return 0;
    }
    int CloseServerLink(int link) override {
        calls.push_back("close " + std::to_string(link));
        return 0;
    }
    std::vector<std::string> calls;
    std::string borrowed;
};

// Presses Cancel on every PRINTSETUP that shows up while it runs.
class PrintSetupWatch {
public:
    // Starts watching at once and goes on for the full ms, even when the print it guards ends
    // sooner, so a dialog that comes up late is still counted.
    explicit PrintSetupWatch(int ms)
        : script_([this, ms] {
              const DWORD end = GetTickCount() + static_cast<DWORD>(ms);
              // The signed difference keeps working when the tick counter wraps. With end at 0x10
              // and the counter at 0xFFFFFFF0 the difference is 0x20, so 32 ms are left, where a
              // plain comparison would stop the loop.
              while (static_cast<LONG>(end - GetTickCount()) > 0) {
                  // Waits in slices of 100 ms so that the end time is looked at again between
                  // them.
                  if (HWND d = tgui::WaitForDialogWithItem(0, IDC_PS_PRINTERS, 100)) {
                      ++shown;
                      tgui::Press(d, IDCANCEL);
                      // Without waiting for the dialog to go, the next turn of the loop could find
                      // the same one again and count it twice.
                      tgui::WaitGone(d, 5000);
                  }
              }
          }) {}
    // Call this before reading shown: the script writes that plain int while it runs.
    void Join() { script_.Join(); }
    int shown = 0;

private:
    // Declared after shown on purpose: members are initialised in the order of declaration, so the
    // counter is already 0 when the script starts and may count.
    tgui::Script script_;
};

// Gives each test a new open label for the driver TESTORD, a driver log of its own, and the two
// fakes in place of the print run and the command server. The program's state is global, so what a
// test changes beyond this has to be set back by the test or by the base fixture.
class RouterTest : public ShellTest {
protected:
    // The base fixture comes first, since the rest builds on the state it sets up. The log's path
    // is in the environment before the driver is loaded, so the driver can find it from its first
    // call on.
    void SetUp() override {
        ShellTest::SetUp();
        log_ = tgtest::TempDir("router_driver") + "\\driver.log";
        // The tests search the whole log for text, so lines left by an earlier test would let them
        // pass wrongly.
        DeleteFileA(log_.c_str());
        SetEnvironmentVariableA("TAGMARO_TESTDRV_LOG", log_.c_str());
        ASSERT_EQ(tgprint::LoadPrinterDriverByName("TESTORD"), 1);
        tg::SetPrintRun(&run_);
        tg::ShellPorts ports;
        ports.server = &server_;
        tgtest_shell::InstallPortsOver(ports);
        tg::ResetLinkDefaults();
        tg::NewLabel();
        tg::Doc().labelOpen = true;
        // Copies the seven letters without a terminator; the bytes after them stay as NewLabel
        // left them, which is why this comes after that call.
        std::memcpy(tg::Model().settings.driverName, "TESTORD", 7);
    }
    // Detaches the fakes before the base fixture winds down. They are members of this object, so
    // the program must not hold pointers to them once the test is over.
    void TearDown() override {
        tg::SetPrintRun(nullptr);
        tgtest_shell::RestoreBasePorts();
        ShellTest::TearDown();
    }
    // Writes the whole slot from a new PrinterSlot, so whatever is not passed here falls back to
    // its default instead of keeping an earlier value. The index counts from 0.
    void Slot(int i, const std::string& driver, const std::string& device, const std::string& alias = "") {
        tg::PrinterSlot s;
        s.driverName = driver;
        s.device = device;
        s.alias = alias;
        tg::SetPrinterSlot(tg::Program().config, i, s);
    }
    // Takes left before top and gives the field a fixed size of 100 by 50. The zeroed KindData
    // ends a shorter name with a zero byte, and an empty name copies nothing, which leaves the
    // field unnamed. The name has to fit the record's array.
    void Field(const char* name, int kind, int left, int top) {
        tg::KindData kd{};
        std::memcpy(kd.common.name, name, std::strlen(name));
        tg::AddField(left, top, left + 100, top + 50, &kd, static_cast<std::uint16_t>(kind), 0, 0, 0, 0);
    }
    std::string DriverLog() const { return ReadText(log_); }
    // The slot counts from 0 while the server's links count from 1, so SetLink(0, ...) names link
    // 1. The slot is cleared first so that a shorter name does not keep the tail of a longer one.
    static void SetLink(int slot, const char* service, const char* topic) {
        tg::ServerLinkSlot& s = tg::Model().links.links[slot];
        s = tg::ServerLinkSlot{};
        std::memcpy(s.service, service, std::strlen(service));
        std::memcpy(s.topic, topic, std::strlen(topic));
    }

    FakePrintRun run_;
    FakeServer server_;
    std::string log_;
};

// ---- Accelerators ----

struct KeyCase {
    UINT message;
    WPARAM key;
    int command;
};

// TranslateAccelerator sends WM_COMMAND straight to this procedure, so the command is in the
// vector when that call returns and no message loop is needed. The pointer is still null while the
// window is being created, hence the check.
LRESULT CALLBACK RecordCommands(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_COMMAND) {
        auto* seen = reinterpret_cast<std::vector<int>*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
        if (seen) seen->push_back(LOWORD(wp));
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

TEST(Accelerators, TheTableHasItsTwentyFourKeys) {
    HACCEL table = LoadAcceleratorsA(GetModuleHandleA(nullptr), "TAGMARO_ACCELERATOR");
    ASSERT_NE(table, nullptr);
    std::vector<ACCEL> entries(64);
    // The return value is the number of entries copied. Room for 64 is well above the 24 expected,
    // so added entries would show up in the count instead of being cut off.
    entries.resize(static_cast<std::size_t>(CopyAcceleratorTableA(table, entries.data(), 64)));
    EXPECT_EQ(entries.size(), 24u);

    WNDCLASSA wc{};
    wc.lpfnWndProc = RecordCommands;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "TgAcceleratorProbe";
    RegisterClassA(&wc);
    HWND probe = CreateWindowExA(0, wc.lpszClassName, "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                 wc.hInstance, nullptr);
    ASSERT_NE(probe, nullptr);
    std::vector<int> seen;
    SetWindowLongPtrA(probe, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&seen));
    // Character keys as their control characters, and the unmodified
    // virtual keys.
    const KeyCase cases[] = {
        {WM_CHAR, 0x18, CMD_CUT},           {WM_CHAR, 0x03, CMD_COPY},          {WM_CHAR, 0x16, CMD_PASTE},
        {WM_CHAR, 0x1A, CMD_UNDO},          {WM_CHAR, 0x19, CMD_REDO},          {WM_CHAR, 0x0F, CMD_OPEN},
        {WM_CHAR, 0x13, CMD_SAVE},          {WM_CHAR, 0x10, CMD_PRINT},         {WM_CHAR, 0x12, CMD_EDIT_FIELD},
        {WM_CHAR, 0x14, CMD_ROTATE_FIELD},  {WM_CHAR, 0x15, CMD_FLIP_LABEL},    {WM_CHAR, 0x01, CMD_ROTATE_LABEL},
        {WM_CHAR, 0x17, CMD_VIEW_ROTATE90}, {WM_CHAR, 0x05, CMD_VIEW_ROTATE180}, {WM_CHAR, 0x0E, CMD_STOP_PRINTER},
        {WM_CHAR, 0x11, CMD_COPY_PICTURE},
        {WM_KEYDOWN, VK_DELETE, CMD_CLEAR}, {WM_KEYDOWN, VK_F1, CMD_HELP},      {WM_KEYDOWN, VK_F2, CMD_TESTPRINT},
        {WM_KEYDOWN, VK_F10, CMD_REDRAW},
    };
    // A control character is the letter's code less 0x40: X is 0x58, so Ctrl+X is 0x18. These 20
    // keys can be tried with hand-made messages. Combinations of a virtual key with Ctrl or Shift
    // depend on the real keyboard state, so those are looked up in the table's entries further
    // down. With Ctrl+M, the second Ctrl+V, Ctrl+Insert and Shift+Insert the sum is 24.
    for (const KeyCase& c : cases) {
        seen.clear();
        MSG m{probe, c.message, c.key, 1, 0, {}};
        EXPECT_TRUE(TranslateAcceleratorA(probe, table, &m)) << "key " << c.key;
        // Exactly one command per key also shows that a double entry does not fire twice.
        ASSERT_EQ(seen.size(), 1u) << "key " << c.key;
        EXPECT_EQ(seen[0], c.command) << "key " << c.key;
    }
    // Ctrl+M is the M key with Control: Enter, whose character is Ctrl+M's,
    // turns nothing.
    seen.clear();
    MSG enter{probe, WM_CHAR, VK_RETURN, 1, 0, {}};
    EXPECT_FALSE(TranslateAcceleratorA(probe, table, &enter));
    EXPECT_TRUE(seen.empty());
    // Asks for both the virtual key and the Control flag and ignores other flags in fVirt. An
    // entry for the character 0x0D would not count, and it would make Enter rotate the dialog.
    int ctrlM = 0;
    for (const ACCEL& a : entries)
        ctrlM += a.key == 'M' && (a.fVirt & (FVIRTKEY | FCONTROL)) == (FVIRTKEY | FCONTROL) && a.cmd == CMD_ROTATE_DIALOG;
    EXPECT_EQ(ctrlM, 1);
    // The second Ctrl+V entry (view rotation reset) is in the table but the
    // first one wins.
    int ctrlV = 0;
    for (const ACCEL& a : entries) ctrlV += a.key == 0x16 && !(a.fVirt & FVIRTKEY);
    EXPECT_EQ(ctrlV, 2);
    bool ctrlInsert = false, shiftInsert = false;
    for (const ACCEL& a : entries) {
        ctrlInsert |= a.key == VK_INSERT && (a.fVirt & FCONTROL) && a.cmd == CMD_COPY;
        shiftInsert |= a.key == VK_INSERT && (a.fVirt & FSHIFT) && a.cmd == CMD_PASTE;
    }
    EXPECT_TRUE(ctrlInsert);
    EXPECT_TRUE(shiftInsert);
    DestroyWindow(probe);
    DestroyAcceleratorTable(table);
}

// ---- The command table ----

TEST(CommandTable, EveryIdReachesAHandlerInItsModes) {
    // The ids are plain numbers rather than the CMD_ names, so renumbering a command in the
    // resources shows up here.
    const int editIds[] = {92,  93,  98,  99,  101, 102, 103, 104, 105, 107, 110, 111, 112, 113, 114, 115, 116,
                           118, 119, 120, 121, 122, 123, 124, 125, 126, 128, 129, 132, 133, 134, 135, 136, 138,
                           139, 140, 141, 143, 144, 145, 146, 147, 148, 149, 150, 151, 152, 153, 154, 155, 158,
                           159, 160, 168, 175, 191, 196, 200, 201, 202, 209, 211, 216, 219, 220, 221, 230, 250,
                           254, 600, 700, 800, 803, 820, 823, 1190, 1191, 1192, 2206};
    for (int id : editIds) EXPECT_EQ(tg::EditCommandRoute(id), tg::CommandRoute::Handled) << id;
    // Ids 2 and 108 are in this list but not in the one for edit mode. 202 and 209 are the two
    // ends of the recent label items.
    const int printIds[] = {2,   92,  98,  99,  102, 103, 105, 108,  110,  132,
                            133, 134, 201, 202, 209, 250, 254, 823, 1190, 1192};
    for (int id : printIds) EXPECT_EQ(tg::PrintCommandRoute(id), tg::CommandRoute::Handled) << id;
    // Several of these lie right beside handled ids, such as 210 after 209, 231 after 230 and 601
    // after 600, so a range check that reaches one too far is caught.
    for (int id : {94, 100, 106, 117, 127, 137, 142, 190, 210, 231, 255, 299, 601, 1000, 3000})
        EXPECT_EQ(tg::EditCommandRoute(id), tg::CommandRoute::None) << id;
    // All of these are handled in edit mode, which proves that the two modes have separate routes.
    for (int id : {101, 104, 107, 120, 140, 160, 2206}) EXPECT_EQ(tg::PrintCommandRoute(id), tg::CommandRoute::None) << id;
}

// The arguments are the toolbar, the item on it and a switch that turns item 4 of toolbar 3 from
// zooming in to zooming out. 0 stands for no command, both for an item without one and for toolbar
// 4.
TEST(CommandTable, ToolsToolbarItemsMapToTheirCommands) {
    EXPECT_EQ(tg::ToolbarItemCommand(1, 4, false), CMD_PRINT);
    EXPECT_EQ(tg::ToolbarItemCommand(1, 10, false), CMD_HELP);
    EXPECT_EQ(tg::ToolbarItemCommand(2, 10, false), CMD_ROTATE_FIELD);
    EXPECT_EQ(tg::ToolbarItemCommand(3, 1, false), 0);
    EXPECT_EQ(tg::ToolbarItemCommand(3, 4, false), CMD_ZOOM_IN);
    EXPECT_EQ(tg::ToolbarItemCommand(3, 4, true), CMD_ZOOM_OUT);
    EXPECT_EQ(tg::ToolbarItemCommand(3, 11, false), CMD_PAGE_BOTH);
    EXPECT_EQ(tg::ToolbarItemCommand(4, 1, false), 0);
}

// ---- Start of a print job ----

TEST_F(RouterTest, PrinterMaskRunsOncePerChosenPrinter) {
    // Four slots are filled although two are chosen, so that P1 and P2 are usable printers that
    // the job has to pass over.
    for (int i = 0; i < 4; ++i) Slot(i, "TESTORD", "P" + std::to_string(i));
    tg::AppState& app = tg::App();
    app.outsideRequest = 1;
    app.requestedCopies = 2;
    // Bit i stands for slot i: bits 0 and 3 give 9, which selects P0 and P3. The runs go from the
    // low bit up.
    app.print.printerMask = (1u << 0) | (1u << 3);
    EXPECT_EQ(tg::StartPrintJob(MainWindow()), 0);
    ASSERT_EQ(run_.runs.size(), 2u);
    EXPECT_EQ(run_.runs[0].port, "P0");
    // The first printer's run carries first 1 and last 0, the final printer's run first 0 and last
    // 1. The print run can tell from these marks where the whole job begins and ends.
    EXPECT_EQ(run_.runs[0].first, 1u);
    EXPECT_EQ(run_.runs[0].last, 0u);
    EXPECT_EQ(run_.runs[1].port, "P3");
    EXPECT_EQ(run_.runs[1].first, 0u);
    EXPECT_EQ(run_.runs[1].last, 1u);
    EXPECT_EQ(run_.runs[0].copies, 2u);
    EXPECT_EQ(run_.runs[0].label, "Untitled");
    // The request is used up by the job. A test that starts several outside jobs therefore has to
    // set outsideRequest again before each one.
    EXPECT_EQ(app.outsideRequest, 0u);
    EXPECT_EQ(app.printing, 0u);
    EXPECT_EQ(app.jobStartGuard, 0u);
}

TEST_F(RouterTest, AJobBeingStartedRefusesASecond) {
    tg::App().jobStartGuard = 1;
    EXPECT_NE(tg::StartPrintJob(MainWindow()), 0);
    EXPECT_TRUE(run_.runs.empty());
    // Cleared by hand, because the refused start has not taken the guard and a guard left set
    // would block later jobs.
    tg::App().jobStartGuard = 0;
}

std::vector<std::string> TempFilesOfJobs() {
    char folder[MAX_PATH] = {};
    GetTempPathA(sizeof folder, folder);
    std::vector<std::string> out;
    WIN32_FIND_DATAA fd;
    // GetTempPath returns the folder with its closing backslash, so the pattern can be joined on
    // directly. When nothing matches, FindFirstFile gives INVALID_HANDLE_VALUE and the list stays
    // empty.
    HANDLE h = FindFirstFileA((std::string(folder) + "tg*.tmp").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return out;
    do {
        out.push_back(fd.cFileName);
    } while (FindNextFileA(h, &fd));
    FindClose(h);
    return out;
}

TEST_F(RouterTest, AppendToFileGoesStraightToAPortOrThroughATemporaryFile) {
    const std::string dir = tgtest::TempDir("router_append");
    const std::string target = dir + "\\labels.prn";
    WriteText(target, "OLD;");
    struct Case {
        std::string device;
        bool throughTemp;
    };
    // Port names go to the print run directly, and the lower case lpt2 checks that they are
    // recognised in either case. A path takes the way through a temporary file.
    const Case cases[] = {{"COM1", false}, {"lpt2", false}, {target, true}};
    for (const Case& c : cases) {
        run_.runs.clear();
        run_.output = c.throughTemp ? "JOB;" : "";
        Slot(0, "TESTORD", c.device);
        tg::App().outsideRequest = 1;
        tg::App().print.appendToFile = 1;
        tg::App().print.printerMask = 0;
        // Other programs may own files that fit the pattern, so the test compares the number
        // before and after instead of expecting none.
        const std::size_t before = TempFilesOfJobs().size();
        tg::StartPrintJob(MainWindow());
        DestroyWindow(main_);
        ASSERT_EQ(run_.runs.size(), 1u) << c.device;
        if (!c.throughTemp) {
            // StartPrintJob hands the device on in capitals, so lpt2 arrives at the print run as
            // LPT2.
            std::string upper = c.device;
            CharUpperA(&upper[0]);
            EXPECT_EQ(run_.runs[0].port, upper);
            continue;
        }
        char folder[MAX_PATH] = {};
        GetTempPathA(sizeof folder, folder);
        const std::string port = run_.runs[0].port;
        // Searching backwards from position 0 can match at the very start and nowhere else, which
        // makes this a test for the prefix.
        EXPECT_EQ(port.rfind(folder, 0), 0u) << port << " is not in the user's temporary folder";
        EXPECT_EQ(port.substr(std::strlen(folder), 2), "tg");
        // The fake writes "JOB;" to the temporary file, and the job's end adds those bytes behind
        // the "OLD;" that was already in the target.
        EXPECT_EQ(ReadText(target), "OLD;JOB;");
        EXPECT_EQ(GetFileAttributesA(port.c_str()), INVALID_FILE_ATTRIBUTES) << "the temporary file is left";
        EXPECT_EQ(TempFilesOfJobs().size(), before);
    }
}

TEST_F(RouterTest, AFailedAppendKeepsTheOutputAndNamesIt) {
    // The folder does not exist, so the job itself succeeds into its temporary file and the append
    // at the end is what fails.
    Slot(0, "TESTORD", "Q:\\no such folder\\labels.prn");
    run_.output = "JOB;";
    // The job started for another program; the note the operator sees.
    const auto printAndRead = [this](HWND main) {
        std::string said;
        // StartPrintJob does not return while its message box is open, so the script has to be
        // waiting before the job starts. If no box comes within 15 seconds, said stays empty and
        // the checks on the text fail.
        tgui::Script answer([&] {
            HWND box = tgui::WaitForMessageBox(0, "Tagmaro", 15000);
            if (!box) return;
            said = tgui::MessageBoxText(box);
            tgui::Press(box, IDOK);
        });
        tg::App().outsideRequest = 1;
        tg::StartPrintJob(main);
        answer.Join();
        return said;
    };
    // Set once for all three jobs of this test: unlike outsideRequest, it is not used up by a job.
    tg::App().print.appendToFile = 1;
    std::string said = printAndRead(MainWindow());
    ASSERT_EQ(run_.runs.size(), 1u);
    // The port given to the print run is the temporary file, and the note must name that very
    // path, because it is now the one place where the output exists.
    const std::string kept = run_.runs[0].port;
    EXPECT_NE(said.find(kept), std::string::npos) << said;
    EXPECT_EQ(ReadText(kept), "JOB;") << "the job's output is lost";
    // After a failed append the program keeps the file, so the test has to remove it.
    DeleteFileA(kept.c_str());

    // The message is the language file's.
    ASSERT_TRUE(tg::OpenLanguageFile((BinDir() + "\\dem.lng").c_str()));
    run_.runs.clear();
    said = printAndRead(main_);
    ASSERT_EQ(run_.runs.size(), 1u);
    // The escape \xfc ends before the g, which is not a hexadecimal digit, and gives the single
    // byte for ü in the Windows code page. The device appears in capitals here as well.
    EXPECT_EQ(said, "Die Druckausgabe konnte nicht an Q:\\NO SUCH FOLDER\\LABELS.PRN angef\xfcgt werden. Sie bleibt in " +
                        run_.runs[0].port + " erhalten.");
    DeleteFileA(run_.runs[0].port.c_str());
    // The language file is shared by the whole program, so English is put back for what follows.
    ASSERT_TRUE(tg::OpenLanguageFile((BinDir() + "\\eng.lng").c_str()));

    // A requester hears the failure as an aborted job.
    run_.runs.clear();
    SetLink(0, "REQSRV", "REQTOP");
    tg::App().outsideRequest = 1;
    // Set by hand, since this job does not come through StartPrintRequest. No script is waiting to
    // press OK this time: the failure goes over the link, and a message box would hold up the
    // test.
    tg::App().noticeDue = 1;
    tg::StartPrintJob(main_);
    ASSERT_EQ(run_.runs.size(), 1u);
    EXPECT_EQ(ReadText(run_.runs[0].port), "JOB;");
    DeleteFileA(run_.runs[0].port.c_str());
    // The three calls are open, send and close, which puts the notice at index 1.
    ASSERT_EQ(server_.calls.size(), 3u);
    EXPECT_EQ(server_.calls[1], "send 1 PRINTFINISHED ABORTED");
}

TEST_F(RouterTest, AnOutsidePrintRunsTheRequestedCopiesAndTellsTheRequester) {
    Slot(0, "TESTORD", "P0");
    // Index 1 is link 2. Its name must still be there after the notice, which uses link 1.
    SetLink(1, "KEPT", "");
    SetLink(0, "REQSRV", "REQTOP");
    HWND main = MainWindow();
    struct Case {
        bool cancel;
        const char* notice;
    };
    for (const Case& c : {Case{false, "send 1 PRINTFINISHED"}, Case{true, "send 1 PRINTFINISHED ABORTED"}}) {
        run_.runs.clear();
        server_.calls.clear();
        run_.cancel = c.cancel;
        // The fake does not lower the flag, so without this a cancelled pass would mark the one
        // after it as cancelled too.
        tg::App().print.cancel = 0;
        // With no requester named, the notice goes to the names that the label itself has in link
        // 1.
        tg::App().requesterService[0] = '\0';
        // As the message loop does with another program's 1002 (copies in
        // the high word) and 105.
        tg::App().outsideRequest = 1;
        tg::App().requestedCopies = 3;
        ASSERT_EQ(tg::StartPrintRequest(3, 0), 1);
        PrintSetupWatch watch(1500);
        tg::RouteMainCommand(main, CMD_PRINT, tg::kMarkerOutsidePrint, 0);
        // Joining waits out the full 1500 ms, so the count also covers a dialog that would appear
        // after the print has returned.
        watch.Join();
        EXPECT_EQ(watch.shown, 0) << "PRINTSETUP was shown for another program's print";
        ASSERT_EQ(run_.runs.size(), 1u);
        EXPECT_EQ(run_.runs[0].copies, 3u);
        const std::vector<std::string> expected = {"open 1", c.notice, "close 1"};
        EXPECT_EQ(server_.calls, expected);
        EXPECT_EQ(server_.borrowed, "REQSRV|REQTOP");
        EXPECT_STREQ(tg::Model().links.links[1].service, "KEPT");
        EXPECT_EQ(tg::App().noticeDue, 0u);
    }
    // A requester named by CLIENTNAME borrows link 1's slot for the notice;
    // the label's own names come back afterwards.
    server_.calls.clear();
    // A named requester takes precedence over the label's link. The names CLIENT and ITS stand in
    // slot 0 while the link is opened, which the fake sees, and the two checks at the end find
    // REQSRV and REQTOP back in place.
    std::snprintf(tg::App().requesterService, sizeof tg::App().requesterService, "%s", "CLIENT");
    std::snprintf(tg::App().requesterTopic, sizeof tg::App().requesterTopic, "%s", "ITS");
    tg::App().outsideRequest = 1;
    ASSERT_EQ(tg::StartPrintRequest(1, 0), 1);
    tg::RouteMainCommand(main, CMD_PRINT, tg::kMarkerOutsidePrint, 0);
    EXPECT_EQ(server_.borrowed, "CLIENT|ITS");
    EXPECT_STREQ(tg::Model().links.links[0].service, "REQSRV");
    EXPECT_STREQ(tg::Model().links.links[0].topic, "REQTOP");
}

TEST_F(RouterTest, PrintModeRunsInDesignOrderAndKeepsTheEntryOrder) {
    // The positions are chosen so that design order, position and name all disagree. A sits at the
    // very top left yet must come after the unnamed fields, and B is created first yet must come
    // last.
    Field("B", tg::kKindText, 10, 100);
    Field("", tg::kKindText, 50, 20);
    Field("PIC", tg::kKindPicture, 0, 500);
    Field("", tg::kKindText, 10, 20);
    Field("A", tg::kKindText, 0, 0);
    const std::vector<std::string> design = {"B", "@20,50", "PIC", "@20,10", "A"};
    ASSERT_EQ(TableOrder(), design);
    tg::Options().sortFieldByName = 1;
    HWND main = MainWindow();
    tg::App().mode = tg::kModePrint;
    tg::EnterPrintMode(main, 1);
    // The picture leads, then the unnamed fields by top and left, then the named ones by name. At
    // top 20, left 10 comes before left 50, although the fields were created the other way round.
    const std::vector<std::string> entry = {"PIC", "@20,10", "@20,50", "A", "B"};
    EXPECT_EQ(TableOrder(), entry);
    Slot(0, "TESTORD", "P0");
    tg::App().outsideRequest = 1;
    tg::StartPrintJob(main);
    ASSERT_EQ(run_.runs.size(), 1u);
    // The run sees the fields in design order while the operator's table is in entry order.
    // StartPrintJob therefore changes the order for the job and changes it back, as the next check
    // shows.
    EXPECT_EQ(run_.runs[0].order, design);
    EXPECT_EQ(TableOrder(), entry);

    // Unnamed fields at one top go left to right; without SortFieldByName
    // named fields take their places too.
    tg::FieldRecord a{}, b{};
    a.inUse = b.inUse = 1;
    a.kind = b.kind = tg::kKindText;
    a.top = b.top = 5;
    a.left = 9;
    b.left = 3;
    // Both records are unnamed text fields at top 5, so left decides: 9 against 3 puts a behind b.
    EXPECT_GT(tg::CompareDataEntryOrder(a, b, true), 0);
    std::memcpy(a.kd.common.name, "Z", 1);
    // Now a is named Z and stands at left 1, before b at left 3. With sorting by name off,
    // position counts and a comes first; with it on, a named field goes behind an unnamed one
    // wherever it stands.
    a.left = 1;
    EXPECT_LT(tg::CompareDataEntryOrder(a, b, false), 0);
    EXPECT_GT(tg::CompareDataEntryOrder(a, b, true), 0);
}

// ---- Caption ----

TEST_F(RouterTest, CaptionNamesDriverAndLabelAndTheTurnedView) {
    HWND main = MainWindow();
    struct Case {
        std::uint32_t rotation, skipDriver;
        const char* caption;
    };
    const Case cases[] = {
        {0, 0, "Tagmaro [TESTDRV] - ABC.LBL"},
        {1, 0, "Tagmaro [TESTDRV] - ABC.LBL(rotated 90 degrees)"},
        {3, 0, "Tagmaro [TESTDRV] - ABC.LBL(rotated 270 degrees)"},
        {0, 1, " ABC.LBL"},
        {2, 1, " ABC.LBL(rotated 180 degrees)"},
    };
    // The rotation counts quarter turns: 0 adds nothing, 1, 2 and 3 add 90, 180 and 270 degrees.
    // The note follows the file name without a space. Leaving out the driver name also drops the
    // program's name, but the blank in front of the file name stays.
    for (const Case& c : cases) {
        tg::App().viewRotation = c.rotation;
        tg::Options().skipDisplayDriverName = c.skipDriver;
        tg::SetMainCaption("C:\\LABELS\\ABC.LBL");
        EXPECT_EQ(tgui::TextOf(main), c.caption);
    }
    // The caption shows the bare file name, while the full path it was made from is kept beside
    // it.
    EXPECT_STREQ(tg::App().captionPath, "C:\\LABELS\\ABC.LBL");
    EXPECT_EQ(tg::FormatCaption("Tagmaro %s %s", "D", "F"), "Tagmaro D F");
}

// ---- DEVICE, LABEL and the label directory ----

TEST_F(RouterTest, DeviceSelectsAnAliasOrASlotOrWritesAConfiguredPortIntoTheFirstSlotOfTheDriver) {
    // Slot 1 is the first one of the label's driver TESTORD, with a slot of a different driver on
    // either side. Slot 3 belongs to LTESTORD, and its port is still selected directly below.
    Slot(0, "OTHER", "DEV0", "ZERO");
    Slot(1, "TESTORD", "DEV1", "FIRST");
    Slot(2, "OTHER", "DEV2", "SECOND");
    Slot(3, "LTESTORD", "DEV3", "THIRD");
    tg::LabelSettings& s = tg::Model().settings;
    // An underscore and a blank introduce an alias, which is matched without regard to case. It
    // may pick a slot of another driver, here OTHER in slot 2, and it counts as an explicit
    // choice.
    tg::SelectPrinterDevice("_ second");
    EXPECT_EQ(s.printerIndex, 2);
    EXPECT_EQ(tg::App().print.explicitChoice, 1u);
    tg::SelectPrinterDevice("_ nobody");
    EXPECT_EQ(s.printerIndex, 2);
    // Without the underscore the text is taken as a port. DEV3 is found in either case, and the
    // explicit choice made by the alias is taken back.
    tg::SelectPrinterDevice("dev3");
    EXPECT_EQ(s.printerIndex, 3);
    EXPECT_EQ(tg::App().print.explicitChoice, 0u);
    // A port the configuration does not hold is refused: nothing changes.
    tg::SelectPrinterDevice("NEWPORT");
    EXPECT_EQ(s.printerIndex, 3);
    EXPECT_EQ(tg::GetPrinterSlot(tg::Program().config, 1).device, "DEV1");
    // The log covers everything since SetUp, so this also shows that the selections above did not
    // send the driver a printer name.
    EXPECT_EQ(DriverLog().find("code=31 DQ_SET_PRINTER_NAME value="), std::string::npos);
    // A port of another driver's slot becomes the first slot of the label's.
    tg::SelectPrinterDevice("dev2");
    // dev2 belongs to slot 2 of OTHER, so the selection goes to slot 1 and that slot's DEV1 is
    // overwritten. The text is stored as it was passed, in small letters, and this time the driver
    // is told the new name.
    EXPECT_EQ(s.printerIndex, 1);
    EXPECT_EQ(tg::GetPrinterSlot(tg::Program().config, 1).device, "dev2");
    EXPECT_EQ(tg::GetPrinterSlot(tg::Program().config, 3).device, "DEV3");
    EXPECT_NE(DriverLog().find("code=31 DQ_SET_PRINTER_NAME value="), std::string::npos);
    EXPECT_NE(DriverLog().find("text=\"dev2\""), std::string::npos) << DriverLog();
}

// The dialogs' refresh of the printer hands the current slot's device,
// options and code page to the bound driver through the program's print
// services.
TEST_F(RouterTest, RefreshingThePrinterHandsTheCurrentSlotToTheDriver) {
    tg::PrinterSlot slot;
    slot.driverName = "TESTORD";
    slot.device = "DEVX";
    slot.params = "OPTX";
    tg::SetPrinterSlot(tg::Program().config, 1, slot);
    // A slot other than 0 is used so that the values found in the log cannot come from the default
    // slot.
    tg::App().print.currentSlot = 1;
    tagdesk::TagdeskPrintServices print;
    tg::SetUnitsPrintServices(&print);
    tg::RefreshPrinterSelection();
    // The services object is local to this test, so it is detached before it goes out of scope.
    tg::SetUnitsPrintServices(nullptr);
    tg::App().print.currentSlot = 0;
    const std::string log = DriverLog();
    EXPECT_NE(log.find("code=31 DQ_SET_PRINTER_NAME value="), std::string::npos) << log;
    EXPECT_NE(log.find("text=\"DEVX\""), std::string::npos) << log;
    EXPECT_NE(log.find("text=\"OPTX\""), std::string::npos) << log;
    EXPECT_NE(log.find("DQ_SET_CODE_PAGE"), std::string::npos) << log;
}

TEST_F(RouterTest, LabelRequestOpensABareNameFromTheLabelDirectory) {
    const std::string dir = tgtest::TempDir("router_label_dir");
    std::snprintf(tg::Options().labelDirectory, sizeof tg::Options().labelDirectory, "%s", dir.c_str());
    tg::Model().labelDirectory = dir;
    EXPECT_EQ(tg::ResolveLabelPath("C:\\A.LBL"), "C:\\A.LBL");
    // A name with any directory in front of it is left as it is, even a relative one; the label
    // directory is for bare names.
    EXPECT_EQ(tg::ResolveLabelPath("SUB\\A.LBL"), "SUB\\A.LBL");
    EXPECT_EQ(tg::ResolveLabelPath("A.LBL"), dir + "\\A.LBL");
    EXPECT_EQ(tg::FileDirectoryPart("C:\\OUT\\A.LBL"), "C:\\OUT");
    // The backslash of a root stays: "C:" alone would mean the current directory of that drive,
    // which is what the name without a backslash, C:A.LBL, refers to.
    EXPECT_EQ(tg::FileDirectoryPart("C:\\A.LBL"), "C:\\");
    EXPECT_EQ(tg::FileDirectoryPart("\\A.LBL"), "\\");
    EXPECT_EQ(tg::FileDirectoryPart("C:A.LBL"), "C:");
    EXPECT_EQ(tg::FileDirectoryPart("A.LBL"), "");

    Field("T1", tg::kKindText, 10, 10);
    ASSERT_EQ(tg::WriteLabelFileLocked((dir + "\\ABC.LBL").c_str(), tg::kSaveNew), 1);
    // The label is wiped from memory after it has been written, so the field T1 found at the end
    // can come from nowhere but the file. The reset takes the label directory with it, so that is
    // set again.
    tg::ResetModel();
    tg::ResetDoc();
    tg::Model().labelDirectory = dir;
    char elsewhere[MAX_PATH] = {};
    GetTempPathA(sizeof elsewhere, elsewhere);
    // Starts from a different directory, so that the change to the label's directory can be seen.
    SetCurrentDirectoryA(elsewhere);
    // The request moves to the directory and remembers the bare name; the label itself is opened
    // by the CMD_OPEN that follows. That command finds the file through the current directory, so
    // the order of the two matters.
    EXPECT_EQ(tg::OpenLabelRequest("ABC.LBL"), 0);
    char now[MAX_PATH] = {};
    GetCurrentDirectoryA(sizeof now, now);
    EXPECT_EQ(_stricmp(now, dir.c_str()), 0) << now;
    EXPECT_STREQ(tg::Shell().requestedLabel, "ABC.LBL");
    HWND main = MainWindow();
    tg::RouteMainCommand(main, CMD_OPEN, 0, 0);
    EXPECT_TRUE(tg::Doc().labelOpen);
    EXPECT_EQ(_stricmp(tg::Doc().fileName.c_str(), (dir + "\\ABC.LBL").c_str()), 0) << tg::Doc().fileName;
    EXPECT_EQ(TableOrder(), std::vector<std::string>{"T1"});
    // The working directory belongs to the whole process, so it is set back for the tests that
    // follow.
    SetCurrentDirectoryA(BinDir().c_str());
}

// ---- Frames ----

TEST_F(RouterTest, ViewFlagsComeBackAfterPrintMode) {
    tg::OptionsRecord& o = tg::Options();
    // Three flags are on and three off, so restoring them by simply switching all on or all off
    // would fail.
    o.showGrid = o.showRuler = o.showFieldBorder = 1;
    o.showCrossHair = o.showCoordinates = o.showFieldStatus = 0;
    HWND main = MainWindow();
    tg::Shell().starting = 1;  // no view settings written
    ASSERT_EQ(tg::EnterEditMode(main), 1);
    tg::App().viewMode = tg::kViewRealSize;
    tg::App().mode = tg::kModePrint;
    tg::EnterPrintMode(main, 1);
    // Print mode clears the flags in the options record itself. Their edit mode values have to be
    // kept elsewhere until CMD_TO_EDIT_MODE brings them back.
    EXPECT_EQ(o.showGrid + o.showRuler + o.showFieldBorder, 0u);
    EXPECT_EQ(tg::App().viewMode, tg::kViewWholeLabel);
    EXPECT_EQ(GetMenu(main), tg::Shell().printMenu);
    tg::RouteMainCommand(main, CMD_TO_EDIT_MODE, 0, 0);
    EXPECT_EQ(tg::App().mode, tg::kModeEdit);
    EXPECT_EQ(GetMenu(main), tg::Shell().editMenu);
    EXPECT_EQ(o.showGrid, 1u);
    EXPECT_EQ(o.showRuler, 1u);
    EXPECT_EQ(o.showFieldBorder, 1u);
    EXPECT_EQ(o.showCrossHair + o.showCoordinates + o.showFieldStatus, 0u);
    EXPECT_EQ(tg::App().viewMode, tg::kViewRealSize);
    // The flags and the check marks in the menu are separate state, so the marks are checked on
    // their own.
    HMENU menu = tg::Shell().editMenu;
    for (int id : {CMD_SHOW_GRID, CMD_SHOW_RULER, CMD_SHOW_FIELDBORDER, CMD_VIEW_REALSIZE})
        EXPECT_TRUE(GetMenuState(menu, static_cast<UINT>(id), MF_BYCOMMAND) & MF_CHECKED) << id;
    for (int id : {CMD_SHOW_CROSSHAIR, CMD_SHOW_COORDINATES, CMD_VIEW_WHOLE})
        EXPECT_FALSE(GetMenuState(menu, static_cast<UINT>(id), MF_BYCOMMAND) & MF_CHECKED) << id;
    tg::Shell().starting = 0;
}

TEST_F(RouterTest, DriverMenuCommandsReachTheDriverInBothModes) {
    HWND main = MainWindow();
    char hwnd[32];
    // The main window's handle in the form in which the log shows a value; it proves that the
    // driver is given this window with the command.
    std::snprintf(hwnd, sizeof hwnd, "value=0x%llx", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(main)));
    for (std::uint16_t mode : {tg::kModeEdit, tg::kModePrint}) {
        tg::App().mode = mode;
        // A new log for each mode, so that the lines of edit mode cannot satisfy the checks for
        // print mode.
        DeleteFileA(log_.c_str());
        for (int id = CMD_DRIVER_MENU_FIRST; id <= CMD_DRIVER_MENU_LAST; ++id) tg::RouteMainCommand(main, id, 0, 0);
        const std::string log = DriverLog();
        for (int code = 161; code <= 165; ++code)
            EXPECT_NE(log.find("code=" + std::to_string(code) + " DQ_MENU_COMMAND" + std::string(code == 165 ? "_LAST " : " ") + hwnd),
                      std::string::npos)
                << "mode " << mode << " code " << code << "\n" << log;
    }
    // Busy with a print, edit mode beeps instead.
    tg::App().mode = tg::kModeEdit;
    tg::App().printing = 1;
    DeleteFileA(log_.c_str());
    tg::RouteMainCommand(main, CMD_DRIVER_MENU_FIRST, 0, 0);
    EXPECT_EQ(DriverLog().find("code=161"), std::string::npos);
    tg::App().printing = 0;
}

TEST_F(RouterTest, APrintDuringAnotherCommandsDialogRunsOnceAfterIt) {
    Slot(0, "TESTORD", "P0");
    HWND main = MainWindow();
    // Stays at -1 if the about box never appears, so the check for 0 below fails in that case too,
    // instead of passing without a print having been tried.
    int duringDialog = -1;
    tgui::Script script([&] {
        HWND about = tgui::WaitForDialogWithItem(0, IDC_ABOUT_TEXT, 15000);
        if (!about) return;
        // A test print arrives while the about box is open; sent, so that it
        // has been dealt with when the send comes back.
        tgui::Send(main, WM_COMMAND, CMD_PRINT, tg::kMarkerSecondary);
        // Read while the about box is still open: 0 means that the print was held back and not run
        // inside the other command's dialog.
        duringDialog = run_.count.load();
        tgui::Press(about, IDOK);
    });
    tg::RouteMainCommand(main, CMD_ABOUT, 0, 0);
    script.Join();
    EXPECT_EQ(duringDialog, 0);
    // The waiting print is posted when the about box's command ends.
    for (const DWORD start = GetTickCount(); run_.count.load() == 0 && GetTickCount() - start < 10000;) Pump(10);
    // Handles what is still queued, so that a second print posted by mistake would run now and
    // spoil the count of 1.
    tgui::RunWaitingMessages();
    EXPECT_EQ(run_.count.load(), 1);
    EXPECT_EQ(tg::App().deferredPrint, 0u);
}

// ---- Menus ----

// Every item of the File menu has its text: the language item shows its
// picture beside it.
TEST_F(RouterTest, EveryFileMenuItemHasItsText) {
    // The picture is loaded before the menus are made, so that they are built with it; this is the
    // case in which the language item could lose its text.
    tg::Shell().languageBitmap = LoadBitmapA(tg::Program().instance, "earthlanguage");
    ASSERT_NE(tg::Shell().languageBitmap, nullptr);
    for (HMENU menu : {tg::LoadEditMenu(tg::Program().instance), tg::LoadPrintMenu(tg::Program().instance)}) {
        ASSERT_NE(menu, nullptr);
        HMENU file = GetSubMenu(menu, 0);
        for (int i = 0; i < GetMenuItemCount(file); ++i) {
            MENUITEMINFOA item{};
            item.cbSize = sizeof item;
            item.fMask = MIIM_FTYPE | MIIM_ID;
            ASSERT_TRUE(GetMenuItemInfoA(file, static_cast<UINT>(i), TRUE, &item));
            // The recent items are left out because their text may be empty, and separators
            // because they have none.
            const bool recent = item.wID >= CMD_RECENT_FIRST && item.wID <= CMD_RECENT_LAST;  // empty until used
            if ((item.fType & MFT_SEPARATOR) || recent) continue;
            char text[100] = {};
            EXPECT_GT(GetMenuStringA(file, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION), 0)
                << "item " << i << " (command " << item.wID << ") has no text";
        }
        char text[100] = {};
        GetMenuStringA(menu, CMD_LANGUAGE, text, sizeof text, MF_BYCOMMAND);
        EXPECT_STREQ(text, "&Language...");
        DestroyMenu(menu);
    }
    tg::DestroyPopupMenus();
    // Destroying a menu does not free a bitmap shown in it, so the test deletes it, and does so
    // after the menus that used it are gone.
    DeleteObject(tg::Shell().languageBitmap);
    tg::Shell().languageBitmap = nullptr;
}

TEST_F(RouterTest, RecentLabelsStandBeforeExitInBothMenus) {
    // Entries 0 and 2 are filled and 1 is left empty, to show that a gap keeps its place and later
    // entries do not move up.
    std::snprintf(tg::RecentFiles().entries[0], 260, "%s", "C:\\LABELS\\ONE.LBL");
    std::snprintf(tg::RecentFiles().entries[2], 260, "%s", "C:\\LABELS\\THREE.LBL");
    for (HMENU menu : {tg::LoadEditMenu(tg::Program().instance), tg::LoadPrintMenu(tg::Program().instance)}) {
        ASSERT_NE(menu, nullptr);
        HMENU file = GetSubMenu(menu, 0);
        std::vector<int> ids;
        for (int i = 0; i < GetMenuItemCount(file); ++i) ids.push_back(static_cast<int>(GetMenuItemID(file, i)));
        const auto exit = std::find(ids.begin(), ids.end(), CMD_EXIT);
        ASSERT_NE(exit, ids.end());
        // The eight recent items, an empty one too, then a separator, then Exit.
        const std::vector<int> before(exit - 9, exit);
        const std::vector<int> expected = {202, 203, 204, 205, 206, 207, 208, 209, 0};
        EXPECT_EQ(before, expected);
        char text[260] = {};
        GetMenuStringA(menu, CMD_RECENT_FIRST, text, sizeof text, MF_BYCOMMAND);
        EXPECT_STREQ(text, "C:\\LABELS\\ONE.LBL");
        GetMenuStringA(menu, CMD_RECENT_FIRST + 1, text, sizeof text, MF_BYCOMMAND);
        EXPECT_STREQ(text, "");
        GetMenuStringA(menu, CMD_RECENT_FIRST + 2, text, sizeof text, MF_BYCOMMAND);
        EXPECT_STREQ(text, "C:\\LABELS\\THREE.LBL");
        DestroyMenu(menu);
    }
    tg::DestroyPopupMenus();
}

// ---- File commands ----

// The label files' shell as its contract says: the message box's button.
class AnsweringFilesShell : public tg::NoProgramFilesShell {
public:
    // Stands in for the message box: it notes which question was asked and returns the button set
    // in answer at once, so nothing waits for an operator.
    int ShowMessage(int message, const char*, UINT) override {
        asked.push_back(message);
        return answer;
    }
    int answer = IDNO;
    std::vector<int> asked;
};

TEST_F(RouterTest, ExitAsksToSaveAChangedLabel) {
    AnsweringFilesShell files;
    tg::SetFilesShell(&files);
    HWND main = MainWindow();
    tg::SetLabelChanged(true);
    files.answer = IDCANCEL;
    // Cancel answers the save question, so the exit is given up and the window must survive. The
    // second exit answers No, which closes the program without saving.
    tg::RouteMainCommand(main, CMD_EXIT, 0, 0);
    EXPECT_TRUE(IsWindow(main)) << "a cancelled save question closed the program";
    ASSERT_EQ(files.asked.size(), 1u);
    EXPECT_EQ(files.asked[0], tg::kMsgSaveChanges);
    files.answer = IDNO;
    tg::RouteMainCommand(main, CMD_EXIT, 0, 0);
    EXPECT_FALSE(IsWindow(main));
    // The window is already gone, so the fixture must not go on using its handle.
    main_ = nullptr;
    // The shell object is local to this test and must not be reachable after it ends.
    tg::SetFilesShell(nullptr);
}

// The set-up sheet as the print engine's contract has it: 1 on OK.
class SetupSheet : public tgtest_shell::NullPrintRunPort {
public:
    // Notes the flag and answers without showing a sheet. An answer of 0, the value it starts
    // with, stands for a sheet that was refused.
    INT_PTR RunSetupPropertySheet(HWND, int flag) override {
        flags.push_back(flag);
        return answer;
    }
    INT_PTR answer = 0;
    std::vector<int> flags;
};

TEST_F(RouterTest, NewLabelNeedsTheSetUpSheet) {
    SetupSheet sheet;
    tg::ShellPorts ports;
    ports.server = &server_;
    ports.print = &sheet;
    tgtest_shell::InstallPortsOver(ports);
    Field("OLD", tg::kKindText, 10, 10);
    // Marks the label as unchanged, so that a question about saving does not get in the way of the
    // sheet.
    tg::SetLabelChanged(false);
    tg::Doc().fileName = "C:\\L\\OLD.LBL";
    tg::Doc().untitled = false;
    HWND main = MainWindow();
    tg::RouteMainCommand(main, CMD_NEW, 0, 0);
    EXPECT_EQ(sheet.flags, std::vector<int>{0});
    EXPECT_EQ(tg::Doc().fileName, "C:\\L\\OLD.LBL") << "a refused sheet keeps the label";
    EXPECT_EQ(TableOrder(), std::vector<std::string>{"OLD"});
    // The same command is given again with the sheet accepted. The first pass proved that the file
    // name and the field outlive a refusal, so their loss now can be put down to the OK.
    sheet.answer = 1;
    tg::RouteMainCommand(main, CMD_NEW, 0, 0);
    EXPECT_TRUE(tg::Doc().fileName.empty());
    EXPECT_TRUE(TableOrder().empty());
    // In the caption a label without a file appears in brackets, whereas a print job names it as
    // plain Untitled.
    EXPECT_EQ(tgui::TextOf(main), "Tagmaro [TESTDRV] - (Untitled)");
}

}  // namespace
}  // namespace tgtest_app
