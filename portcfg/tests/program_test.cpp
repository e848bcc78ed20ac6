// Portmanz.exe itself, started as Tagdesk starts it ("<dir>\Portmanz <cfg>
// -l", the program folder as working folder) and driven from this process;
// then the slot it saved prints through the real Kormin plug-in to a TCP
// print server on 127.0.0.1:9100.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "portmanz_ids.h"
#include "process_windows.h"
#include "tg_config.h"
#include "tg_driver_contract.h"
#include "ui_support.h"

using namespace pmtest;

namespace {

// The same number appears as text in the last test, typed into the port dialog and expected in the
// saved device string, so all of them have to change together.
constexpr unsigned short kPrintServerPort = 9100;

// Owns one running copy of the program from launch to cleanup. The constructor only records
// whether the launch worked, so a test has to check started before it uses pi.
struct Process {
    PROCESS_INFORMATION pi{};
    bool started = false;
    Process(const std::string& folder, const std::string& arguments) {
        STARTUPINFOA si{};
        si.cb = sizeof si;
        // The name is joined straight onto the folder, so the folder has to end in a separator.
        std::string line = folder + "Portmanz " + arguments;
        started = tgtest::CreateTestProcess(nullptr, line, false, folder.c_str(), si, pi);
    }
    ~Process() {
        if (!started) return;
        // A zero timeout only asks whether the process is still alive. That is the case when a
        // failed ASSERT leaves the test early, and the program would otherwise outlive it.
        if (WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(pi.hProcess, 1);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
    // The exit code, or -1 when it has not ended within 30 seconds.
    long Wait() {
        // A timeout leaves the process running; the destructor then ends it.
        if (WaitForSingleObject(pi.hProcess, 30000) != WAIT_OBJECT_0) return -1;
        DWORD code = 0;
        GetExitCodeProcess(pi.hProcess, &code);
        return static_cast<long>(code);
    }
};

// A print server that keeps every byte of one connection. The port is
// fixed, so a moment of it being taken elsewhere is waited out.
class PrintServer {
public:
    PrintServer() {
        WSADATA d;
        WSAStartup(MAKEWORD(2, 2), &d);
        // Up to 100 tries with 200 ms between them, so a busy port is given about 20 seconds
        // before Listening() stays false.
        for (int attempt = 0; attempt < 100 && !listening_; ++attempt) {
            sock_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
            BOOL exclusive = TRUE;
            // Has to be set before bind. It keeps another socket from binding the same port
            // alongside this one and taking the connection.
            setsockopt(sock_, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive), sizeof exclusive);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            a.sin_port = htons(kPrintServerPort);
            if (bind(sock_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && listen(sock_, 1) == 0) {
                listening_ = true;
                break;
            }
            closesocket(sock_);
            // Marks the socket as closed, so that after the last failed try the destructor does
            // not close it again.
            sock_ = INVALID_SOCKET;
            Sleep(200);
        }
        if (!listening_) return;
        // The socket is already listening here, so a client may connect before the thread reaches
        // accept; the connection waits in the backlog.
        thread_ = std::thread([this] {
            SOCKET c = accept(sock_, nullptr, nullptr);
            if (c == INVALID_SOCKET) return;
            char buf[8192];
            // Reads until the sender closes the connection (0) or an error occurs (negative).
            // Appending by length keeps zero bytes in the job.
            for (int n; (n = recv(c, buf, sizeof buf, 0)) > 0;) received_.append(buf, n);
            closesocket(c);
        });
    }
    ~PrintServer() {
        // Closing comes before the join: if no client ever connected, this is what makes the
        // blocked accept fail and lets the thread end.
        if (sock_ != INVALID_SOCKET) closesocket(sock_);
        if (thread_.joinable()) thread_.join();
        WSACleanup();
    }
    bool Listening() const { return listening_; }
    // Blocks until a client has connected and closed its end, so call it after printing. The join
    // also makes received_ readable here, since the thread writes it without a lock.
    std::string Finish() {
        if (thread_.joinable()) thread_.join();
        return received_;
    }

private:
    SOCKET sock_ = INVALID_SOCKET;
    bool listening_ = false;
    std::thread thread_;
    std::string received_;
};

template <typename F>
F Ordinal(HMODULE m, int ordinal) {
    // A missing ordinal gives null, which PrintBox checks before it calls anything.
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(m, MAKEINTRESOURCEA(ordinal))));
}

// One label with a box, as Tagdesk sends a slot's job: the slot's
// parameters first, then the job to the slot's port.
bool PrintBox(HMODULE kormin, const tg::PrinterSlot& slot, const std::string& port) {
    auto query = Ordinal<GetPrinterNameFn>(kormin, ORD_GET_PRINTER_NAME);
    auto start = Ordinal<StartPrintLabelFn>(kormin, ORD_START_PRINT_LABEL);
    auto end = Ordinal<EndPrintLabelFn>(kormin, ORD_END_PRINT_LABEL);
    auto box = Ordinal<RectangleFn>(kormin, ORD_RECTANGLE);
    if (!query || !start || !end || !box) return false;
    query(0, DQ_INIT);
    // The text is passed as an integer holding its address, so slot has to stay alive during the
    // call.
    query(reinterpret_cast<tg::PtrWord>(slot.params.c_str()), DQ_SET_OPTIONS);
    query(slot.charTable, DQ_SET_CODE_PAGE);
    if (start(port.c_str(), "slot 3", 2, 0, 0, 0, 3, 20, 0) != 1) return false;
    // The driver decides how many passes it needs, and the box is drawn again in each one until
    // the query returns 0.
    while (query(0, DQ_NEXT_PASS)) {
        // 110-10 by 60-10 is 100 by 50, which with the thickness 3 below gives the ^GB100,50,3 the
        // last test looks for.
        RECT r{10, 10, 110, 60};
        box(&r, 3, 0);
    }
    return end(0) == 1;
}

std::string ReadText(const std::string& path) {
    const auto b = ReadFileBytes(path);
    return std::string(b.begin(), b.end());
}

TEST(PortmanzProgram, ExportsItsWindowAndDialogProceduresByOrdinal) {
    const std::string exe = BinDir() + "Portmanz.exe";
    // Maps the program without running its entry point, which is enough to look up exports but not
    // to call them.
    HMODULE m = LoadLibraryExA(exe.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
    ASSERT_NE(m, nullptr);
    // The position fixes the expected ordinal: index 0 is ordinal 1, so fnAboutDlg at index 1 has
    // to be ordinal 2.
    const char* names[] = {"PortmanzWndProc", "fnAboutDlg", "fnSetupDlg", "fnEditPortDlg", "pServer"};
    for (int ordinal = 1; ordinal <= 5; ++ordinal) {
        FARPROC byOrdinal = GetProcAddress(m, MAKEINTRESOURCEA(ordinal));
        // Needed beside the comparison below, which would also hold if both lookups returned null.
        EXPECT_NE(byOrdinal, nullptr) << ordinal;
        EXPECT_EQ(byOrdinal, GetProcAddress(m, names[ordinal - 1])) << names[ordinal - 1];
    }
    FreeLibrary(m);
}

TEST(PortmanzProgram, WithoutItsLanguageFileItStopsWithAMessage) {
    const std::string folder = MakeProgramFolder("pmz_nolanguage", false);
    Process p(folder, "TAGDESK.CFG -l");
    ASSERT_TRUE(p.started);
    HWND box = WaitForDialog(p.pi.dwProcessId, "ERROR!");
    ASSERT_NE(box, nullptr);
    const std::string text = StaticTexts(box);
    EXPECT_NE(text.find("Cannot load PORTMANZ Text File: \""), std::string::npos) << text;
    EXPECT_NE(text.find("cfgeng32.lng\"\r\nPORTMANZ cannot run."), std::string::npos) << text;
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    // Even this failed start is expected to end with exit code 0, so only the message box shows
    // the error.
    EXPECT_EQ(p.Wait(), 0);
}

TEST(PortmanzProgram, ASlotEditedAndSavedPrintsToItsTcpPort) {
    // Written with the count the programs use: another count is a damaged
    // record to Portmanz.
    const std::string folder = MakeProgramFolder("pmz_program");
    const std::string cfg = folder + "TAGDESK.CFG";
    tg::ConfigRecord rec{};
    // Slot 0 and the exit password are there to show that editing another slot leaves them intact;
    // both are checked after the save.
    tg::SetPrinterSlot(rec, 0, {"COM1", "LVOSTEL", 0, "", "Office"});
    ASSERT_TRUE(tg::ConfigSetPassword(rec, tg::ConfigPassword::Exit, "leave"));
    ASSERT_EQ(tg::WriteConfigFile(cfg, rec), 1);

    Process p(folder, cfg + " -l");
    ASSERT_TRUE(p.started);
    HWND main = WaitForMainWindow(p.pi.dwProcessId);
    ASSERT_NE(main, nullptr);
    HWND dialog = MainDialog(main);
    ASSERT_NE(dialog, nullptr);
    // The window can exist before its fields are filled, so the known port of slot 0 is awaited
    // before any control is touched.
    ASSERT_TRUE(WaitFor([&] { return ItemText(dialog, IDC_PORT_FIRST) == "COM1"; }));

    // Rows count from 0 and are added to the first control ID of each column, so 2 reaches the
    // third printer's controls.
    const int row = 2;  // printer 3
    ASSERT_TRUE(ChooseComboEntry(dialog, IDC_DRIVER_FIRST + row, "LKORMIN", CBN_SELCHANGE));
    ASSERT_TRUE(ChooseComboEntry(dialog, IDC_PREFIX_FIRST + row, "140xi", CBN_SELCHANGE));
    PostClick(dialog, IDC_EDIT_FIRST + row);
    HWND edit = WaitForDialog(p.pi.dwProcessId, "Edit port");
    ASSERT_NE(edit, nullptr);
    // Sent, not posted, so the switch to TCP/IP has been handled before the address and port are
    // filled in.
    SendMessageA(edit, WM_COMMAND, MAKEWPARAM(IDC_TYPE_TCPIP, BN_CLICKED), 0);
    SetItemText(edit, IDC_FIRST_TEXT, "127.0.0.1");
    SetItemText(edit, IDC_SECOND_TEXT, "9100");
    PostMessageA(edit, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(WaitGone(edit));
    EXPECT_EQ(ItemText(dialog, IDC_PORT_FIRST + row), "ip:127.0.0.1:9100");

    PostClick(dialog, IDC_QUIT);
    HWND question = WaitForMessageBox(p.pi.dwProcessId, "The printer table has changed. Save the changes?");
    ASSERT_NE(question, nullptr);
    PostMessageA(question, WM_COMMAND, IDYES, 0);
    EXPECT_EQ(p.Wait(), 0);

    // Tagdesk's reading of the file.
    tg::ConfigRecord back;
    // Read only after the program has ended, so the save is complete. The device is expected as
    // "IP:" in the file, though the dialog shows "ip:".
    ASSERT_EQ(tg::ReadConfigFile(cfg, back), tg::kConfigOk);
    const tg::PrinterSlot slot = tg::GetPrinterSlot(back, row);
    EXPECT_EQ(slot.device, "IP:127.0.0.1:9100");
    EXPECT_EQ(slot.driverName, "LKORMIN");
    EXPECT_EQ(slot.params, "140xi");
    EXPECT_EQ(tg::GetPrinterSlot(back, 0).alias, "Office");
    // Set as "leave" and checked as "LEAVE", so the check has to ignore case; the empty string has
    // to be refused, which shows the password is still set.
    EXPECT_TRUE(tg::ConfigCheckPassword(back, tg::ConfigPassword::Exit, "LEAVE"));
    EXPECT_FALSE(tg::ConfigCheckPassword(back, tg::ConfigPassword::Exit, ""));

    // The same job to a file and to the slot's port.
    HMODULE kormin = LoadLibraryA((BinDir() + "LKORMIN.D32").c_str());
    ASSERT_NE(kormin, nullptr);
    const std::string file = folder + "job.prn";
    ASSERT_TRUE(PrintBox(kormin, slot, file));
    const std::string job = ReadText(file);
    // Searching backwards from position 0 can only match at the very start, so this tests that the
    // job begins with ^XA.
    EXPECT_EQ(job.rfind("^XA", 0), 0u) << job;
    EXPECT_NE(job.find("^FO11,11^GB100,50,3^FS\r\n^PQ2,0,0,N^XZ"), std::string::npos) << job;
    // Has to be listening before the second PrintBox connects. The file job serves as the
    // reference, and the bytes received have to equal it exactly.
    PrintServer server;
    ASSERT_TRUE(server.Listening());
    ASSERT_TRUE(PrintBox(kormin, slot, slot.device));
    FreeLibrary(kormin);
    EXPECT_EQ(server.Finish(), job);
}

}  // namespace
