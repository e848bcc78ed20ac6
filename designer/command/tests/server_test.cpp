// The command server in this process: its names, the DDE callback's
// answers, and pipe jobs carried to a real window of this thread.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "fake_host.h"
#include "host_process.h"
#include "oracle.h"
#include "tg_command.h"

namespace {

using namespace tgcmd;

constexpr const char* kWindowClass = "TgCommandServerTest";

// Lets the window procedure, which sees no fixture, reach the running test's shell. SetUp sets it
// and TearDown clears it, so it is null between tests and a WM_APP arriving then counts nothing.
cmdtest::FakeShell* g_shell = nullptr;

// Pipe jobs reach this thread as WM_COMMAND. An id that HandleCommandJobMessage does not claim,
// such as 105, gets false from it and falls through to DefWindowProcA.
LRESULT CALLBACK TestWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND && HandleCommandJobMessage(wParam, lParam)) return 0;
    // Stands for a paint of the main window.
    if (msg == WM_APP && g_shell) ++g_shell->repaints;
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

std::string WriteIni(const std::string& dir, const std::string& body) {
    std::string path = tgtest::TempDir(dir) + "\\label.ini";
    // Binary mode keeps the "\r\n" of the body as written; text mode would turn it into "\r\r\n".
    // The stream closes on return, so the file is complete before a caller hands the path to the
    // server.
    std::ofstream f(path, std::ios::binary);
    f << body;
    return path;
}

// Pumps this thread's messages until done() or the time is up.
bool PumpUntil(const std::function<bool()>& done, DWORD ms = 15000) {
    DWORD start = GetTickCount();
    while (!done()) {
        // The unsigned difference stays right when the tick count wraps: a start of 0xFFFFFFF0 and
        // a present count of 0x10 give 32 ms.
        if (GetTickCount() - start > ms) return false;
        PumpPendingMessages(nullptr);
        // Wakes on new input or after 10 ms. The time limit matters because done() often depends
        // on a variable that a client thread sets without posting any message here.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return true;
}

class ServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASSA wc{};
        wc.lpfnWndProc = TestWndProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = kWindowClass;
        // The class stays registered after the first test, so later calls fail and their result is
        // not checked; CreateWindowA then uses the existing registration.
        RegisterClassA(&wc);
        window = CreateWindowA(kWindowClass, "", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr, wc.hInstance, nullptr);
        ASSERT_NE(window, nullptr);
        g_shell = &host.shell;
        host.shell.window = window;
        cmdtest::NewLabel();
        cmdtest::AddText("NAME", "Hello");
        service = cmdtest::UniqueName("TGSRV");
        // The unique name serves as directory, service name and first half of the pipe name. The
        // topic is written in lower case but read as "JOBS", the form the tests use.
        std::string ini = WriteIni(service, "[DDEserver]\r\nServerName=" + service + "\r\nServerTopic=jobs\r\n");
        ASSERT_NE(StartCommandServer(host.Host(), ini, window), nullptr);
        // Set after the assertion: if the server does not start, SetUp returns early, TearDown
        // still runs, and it must not stop a server that never started.
        started = true;
        // This client instance opens no conversation. It supplies the string and data handles that
        // the helpers below pass straight to the server's callback.
        DdeInitializeA(&dde, ClientCallback, APPCMD_CLIENTONLY, 0);
        // Drops whatever the start recorded, so a test may expect an empty log or find its own
        // calls in it.
        host.log.Clear();
    }
    void TearDown() override {
        // The server goes first because it was started on this window, which must outlive it.
        if (started) StopCommandServer();
        if (dde) DdeUninitialize(dde);
        DestroyWindow(window);
        g_shell = nullptr;
    }
    static HDDEDATA CALLBACK ClientCallback(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR) {
        return nullptr;
    }
    HSZ Hsz(const std::string& s) { return DdeCreateStringHandleA(dde, s.c_str(), CP_WINANSI); }
    // The server's answer to an execute, handed to its callback directly.
    ULONG_PTR Execute(const std::string& line, const std::string& topic = "JOBS") {
        // The length counts the terminator, so a line of 300 characters makes a block of 301
        // bytes.
        HDDEDATA data = DdeCreateDataHandle(dde, reinterpret_cast<LPBYTE>(const_cast<char*>(line.c_str())),
                                            static_cast<DWORD>(line.size() + 1), 0, nullptr, CF_TEXT, 0);
        HSZ t = Hsz(topic);
        HDDEDATA r = DdeServerCallback(XTYP_EXECUTE, 0, nullptr, t, nullptr, data, 0, 0);
        DdeFreeStringHandle(dde, t);
        DdeFreeDataHandle(data);
        // The answer to an execute is a plain number in the handle's place, not a data handle, so
        // it is compared and never freed.
        return reinterpret_cast<ULONG_PTR>(r);
    }
    bool Request(const std::string& item, std::string* out, UINT format = CF_TEXT, const std::string& topic = "JOBS") {
        HSZ t = Hsz(topic), i = Hsz(item);
        HDDEDATA r = DdeServerCallback(XTYP_REQUEST, format, nullptr, t, i, nullptr, 0, 0);
        DdeFreeStringHandle(dde, t);
        DdeFreeStringHandle(dde, i);
        if (!r) return false;
        // With no buffer DdeGetData returns the size, and the second call copies that many bytes.
        // The terminator is kept, so "READY" arrives as 6 bytes.
        DWORD size = DdeGetData(r, nullptr, 0, 0);
        std::string data(size, 0);
        DdeGetData(r, reinterpret_cast<LPBYTE>(&data[0]), size, 0);
        DdeFreeDataHandle(r);
        if (out) *out = data;
        return true;
    }
    std::string PipeName() const { return service + "_JOBS"; }

    cmdtest::FakeHost host;
    HWND window = nullptr;
    std::string service;
    bool started = false;
    // Must be 0 before DdeInitializeA, which takes any other value as an instance to reinitialise.
    DWORD dde = 0;
};

TEST(ServerNames, DefaultsUpperCaseAndLength) {
    ServerNames n = ReadServerNames(tgtest::TempDir("tgcmd_none") + "\\label.ini");
    EXPECT_EQ(n.service, "TAGMARO");
    EXPECT_EQ(n.topic, "COMMAND");
    EXPECT_EQ(n.pipe, "\\\\.\\pipe\\TAGMARO_COMMAND");
    n = ReadServerNames(WriteIni("tgcmd_lower", "[DDEserver]\r\nServerName=erp link\r\nServerTopic=Labels\r\n"));
    EXPECT_EQ(n.service, "ERP LINK");
    EXPECT_EQ(n.topic, "LABELS");
    EXPECT_EQ(n.pipe, "\\\\.\\pipe\\ERP LINK_LABELS");
    // A name of 100 characters is cut to 78 and upper-cased. The section has no ServerTopic.
    n = ReadServerNames(WriteIni("tgcmd_long", "[DDEserver]\r\nServerName=" + std::string(100, 'n') + "\r\n"));
    EXPECT_EQ(n.service, std::string(78, 'N'));
}

TEST_F(ServerTest, StartKeepsTheNamesItRunsUnder) {
    EXPECT_EQ(host.shell.service, service);
    EXPECT_EQ(host.shell.topic, "JOBS");
    EXPECT_EQ(CurrentServerNames().pipe, MakePipeName(PipeName()));
}

TEST_F(ServerTest, DdeExecuteStatusIsTheCommandsResult) {
    EXPECT_EQ(Execute("FOO"), 0u);
    EXPECT_EQ(Execute("PRINT 2"), 1u);
    EXPECT_TRUE(host.log.Has("startPrint 2 0"));
    EXPECT_EQ(Execute("PRINT 2", "OTHER"), 0u);
}

TEST_F(ServerTest, DdeExecutesOver300BytesRunCutTo300) {
    // "CUT 5" and 295 spaces make exactly 300 characters; the terminator is the 301st byte and
    // falls to the cut.
    std::string line = "CUT 5" + std::string(295, ' ');
    EXPECT_EQ(Execute(line), 1u);
    EXPECT_TRUE(host.log.Has("cut 5"));
    host.log.Clear();
    // What lies beyond the 300th byte is not part of the command.
    EXPECT_EQ(Execute("CUT 6" + std::string(295, ' ') + "7"), 1u);
    EXPECT_TRUE(host.log.Has("cut 6"));
    host.log.Clear();
    // Three letters and 297 spaces fill the 300 bytes, so the "8" is lost and CUT runs without an
    // argument, logged as 0.
    EXPECT_EQ(Execute("CUT" + std::string(297, ' ') + "8"), 1u);
    EXPECT_TRUE(host.log.Has("cut 0"));
}

TEST_F(ServerTest, DdeTopicAndFormatsAreChecked) {
    HSZ t = Hsz("JOBS"), other = Hsz("OTHER");
    EXPECT_EQ(DdeServerCallback(XTYP_CONNECT, 0, nullptr, t, nullptr, nullptr, 0, 0), reinterpret_cast<HDDEDATA>(TRUE));
    EXPECT_EQ(DdeServerCallback(XTYP_CONNECT, 0, nullptr, other, nullptr, nullptr, 0, 0), nullptr);
    EXPECT_EQ(DdeServerCallback(XTYP_WILDCONNECT, 0, nullptr, nullptr, nullptr, nullptr, 0, 0), nullptr);
    DdeFreeStringHandle(dde, t);
    DdeFreeStringHandle(dde, other);
    std::string data;
    ASSERT_TRUE(Request("PRNSTAT", &data));
    EXPECT_EQ(data, std::string("READY", 6));
    ASSERT_TRUE(Request("PRNSTAT", &data, CF_DIB));
    EXPECT_FALSE(Request("PRNSTAT", &data, CF_BITMAP));
    EXPECT_FALSE(Request("PRNSTAT", &data, CF_TEXT, "OTHER"));
    // Item names are matched by case, unlike the names in the ini file, which are upper-cased when
    // read.
    EXPECT_FALSE(Request("prnstat", &data));
}

TEST_F(ServerTest, LongRepliesReachDdeAndPipeWholeAndEqual) {
    host.shell.printers = {std::string(1000, 'p')};
    // Hides the fixture's DDE instance in this test; Request is a member and still uses the
    // instance.
    std::string dde;
    ASSERT_TRUE(Request("ENUMCONFIGDATA 1", &dde));
    EXPECT_EQ(dde.size(), 1001u);
    std::string pipeReply;
    // The client needs its own thread: the job runs on this one, which must pump messages while
    // the client blocks on the reply.
    std::thread client([&] {
        PipeClient* c = PipeConnect(PipeName(), 5000);
        std::vector<char> buf(kPipeRequestBlockSize);
        int n = c ? PipeRequest(c, "ENUMCONFIGDATA 1", buf.data(), buf.size(), nullptr) : -1;
        if (n > 0) pipeReply.assign(buf.data(), static_cast<std::size_t>(n));
        if (c) PipeClose(c);
    });
    PumpUntil([&] { return !pipeReply.empty(); });
    client.join();
    EXPECT_EQ(pipeReply, dde);
}

TEST_F(ServerTest, PipeJobsRunOnThisThread) {
    std::string reply;
    std::thread client([&] {
        PipeClient* c = PipeConnect(PipeName(), 5000);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(PipeExecute(c, "CUT 3"), 0);
        EXPECT_EQ(PipeExecute(c, "FOO"), 0);  // answered "1" all the same
        std::vector<char> buf(kPipeRequestBlockSize);
        // Sent last, so that its reply, which ends the pumping below, also marks the end of the
        // two executes before it.
        int n = PipeRequest(c, "GETLABELNAME", buf.data(), buf.size(), nullptr);
        if (n > 0) reply.assign(buf.data(), static_cast<std::size_t>(n));
        PipeClose(c);
    });
    PumpUntil([&] { return !reply.empty(); });
    client.join();
    EXPECT_EQ(reply, std::string("C:\\LABELS\\TEST.LBL", 19));
    EXPECT_TRUE(host.log.Has("cut 3"));
}

TEST_F(ServerTest, EveryJobCompletesItsOwnWaiter) {
    // A's REFRESH dispatches messages until the window is painted; B's job
    // runs inside it and must release B, not A. B then stands for a paint
    // of the window, which lets A's REFRESH end.
    HANDLE pumping = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    host.shell.pumpSignal = pumping;
    // Hands out finishing places: B takes 1 and A takes 2.
    std::atomic<int> order{0};
    int aDone = 0, bDone = 0;
    std::string a, b;
    auto ask = [&](const char* item, std::string& out, int& done) {
        PipeClient* c = PipeConnect(PipeName(), 5000);
        std::vector<char> buf(kPipeRequestBlockSize);
        int n = c ? PipeRequest(c, item, buf.data(), buf.size(), nullptr) : -1;
        if (n > 0) out.assign(buf.data(), static_cast<std::size_t>(n));
        // The reply is stored before the count rises, so at 2 both requests are over. The place
        // itself is written after the increment, and is therefore read only after the joins.
        done = ++order;
        if (c) PipeClose(c);
    };
    std::thread ta([&] { ask("REFRESH", a, aDone); });
    std::thread tb([&] {
        WaitForSingleObject(pumping, 15000);
        ask("GETLABELNAME", b, bDone);
        // Posted after B has its reply, so A cannot finish first. TestWndProc counts it as a
        // repaint, which is what A's REFRESH waits for.
        PostMessageA(window, WM_APP, 0, 0);
    });
    PumpUntil([&] { return order == 2; }, 30000);
    ta.join();
    tb.join();
    CloseHandle(pumping);
    EXPECT_EQ(a, std::string("1", 2));
    EXPECT_EQ(b, std::string("C:\\LABELS\\TEST.LBL", 19));
    EXPECT_EQ(bDone, 1);  // B came back while A still waited
    EXPECT_EQ(aDone, 2);
    EXPECT_GE(host.shell.repaints, 1u);
}

TEST_F(ServerTest, StopReleasesAPipeThreadWhoseJobNeverRan) {
    std::atomic<bool> returned{false};
    std::thread client([&] {
        PipeClient* c = PipeConnect(PipeName(), 5000);
        char buf[64] = {};
        if (c) PipeRequest(c, "LABEL C:\\NEVER.LBL", buf, sizeof buf, nullptr);
        returned = true;
        if (c) PipeClose(c);
    });
    // The job is posted but this thread does not look at its queue.
    DWORD start = GetTickCount();
    MSG msg;
    // PM_NOREMOVE leaves the job in the queue, which shows that it was posted while keeping it
    // from running.
    while (!PeekMessageA(&msg, window, WM_COMMAND, WM_COMMAND, PM_NOREMOVE) && GetTickCount() - start < 10000)
        Sleep(10);
    // Must come before the join: the client is blocked on a job that this thread will not run, and
    // the stop is what releases it.
    StopCommandServer();
    // Keeps TearDown from stopping the server a second time.
    started = false;
    client.join();
    EXPECT_TRUE(returned);
    PumpPendingMessages(nullptr);  // the late job message runs nothing
    EXPECT_FALSE(host.log.Has("openLabel C:\\NEVER.LBL"));
}

TEST_F(ServerTest, AJobMessageNotOfOursRunsNothing) {
    // A job id is claimed even when its lParam matches no waiting job, so the message goes no
    // further and no command runs.
    EXPECT_TRUE(HandleCommandJobMessage(kCmdPipeExecute, 0x12345678));
    EXPECT_TRUE(HandleCommandJobMessage(kCmdPipeRequest, 0));
    EXPECT_EQ(SendMessageA(window, WM_COMMAND, kCmdPipeExecute, 0x1000), 0);
    EXPECT_FALSE(HandleCommandJobMessage(105, 0));
    EXPECT_TRUE(host.log.Lines().empty());
}

TEST_F(ServerTest, LinksUseDdeWhileNoPipeClientIsConnected) {
    EXPECT_EQ(LinksUseDde(), 1);
    PipeClient* c = PipeConnect(PipeName(), 5000);
    ASSERT_NE(c, nullptr);
    // The count is awaited by pumping rather than read at once, since PipeConnect may return
    // before the server has counted the client. The same holds for PipeClose below.
    EXPECT_TRUE(PumpUntil([] { return PipeClientCount() == 1; }));
    EXPECT_EQ(LinksUseDde(), 0);
    PipeClient* d = PipeConnect(PipeName(), 5000);
    EXPECT_TRUE(PumpUntil([] { return PipeClientCount() == 2; }));
    PipeClose(c);
    PipeClose(d);
    EXPECT_TRUE(PumpUntil([] { return PipeClientCount() == 0; }));
    EXPECT_EQ(LinksUseDde(), 1);
}

}  // namespace
