// The links to database server programs, against servers of this process:
// a pipe server while a pipe client is connected to the command server,
// and a DDE server in a process of its own otherwise.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fake_host.h"
#include "host_process.h"
#include "oracle.h"
#include "process_windows.h"
#include "tg_command.h"
#include "tg_server_links.h"

namespace {

using namespace tgcmd;

constexpr const char* kWindowClass = "TgServerLinksTest";

LRESULT CALLBACK LinksWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND && HandleCommandJobMessage(wParam, lParam)) return 0;
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

bool PumpUntil(const std::function<bool()>& done, DWORD ms = 15000) {
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > ms) return false;
        PumpPendingMessages(nullptr);
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return true;
}

// A database server: answers items from its table and records executes.
class DbServer : public PipeHandler {
public:
    int Execute(const char* text) override {
        std::lock_guard<std::mutex> lock(lock_);
        executes.push_back(text);
        return 1;
    }
    int Request(const char* item, PipeReply& reply) override {
        if (NameItem(item, reply)) return 1;
        for (const auto& a : answers)
            if (a.first == item) {
                reply.text = a.second;
                return 1;
            }
        reply.text.clear();
        return 0;
    }
    void ClientEvent(int event) override {
        std::lock_guard<std::mutex> lock(lock_);
        (event == 0 ? connected : gone)++;
    }
    std::vector<std::string> Executes() {
        std::lock_guard<std::mutex> lock(lock_);
        return executes;
    }
    int Connected() {
        std::lock_guard<std::mutex> lock(lock_);
        return connected;
    }
    // The column names behind "__1Name"/"__2Name", with a cursor as a real
    // server keeps; the passes (counted by "__1Name") that lose the answer
    // of the name at lostAt, as a request lost and asked again under load.
    void SetColumns(std::vector<std::string> names) {
        std::lock_guard<std::mutex> lock(lock_);
        columns = std::move(names);
    }
    void LoseNames(std::vector<int> passes) {
        std::lock_guard<std::mutex> lock(lock_);
        lossyPasses = std::move(passes);
        passes_ = 0;
    }
    int Passes() {
        std::lock_guard<std::mutex> lock(lock_);
        return passes_;
    }
    std::vector<std::pair<std::string, std::string>> answers = {
        {"COL", "value   "}, {"LONG", "0123456789abcdefghij   klmnopqrstuvwxyz!?"}, {"END", kEndOfDataMarker}};

private:
    bool NameItem(const std::string& item, PipeReply& reply) {
        std::lock_guard<std::mutex> lock(lock_);
        if (item == kFirstNameItem) {
            cursor_ = 0;
            ++passes_;
        } else if (item != kNextNameItem) {
            return false;
        }
        if (cursor_ == kLostAt && std::find(lossyPasses.begin(), lossyPasses.end(), passes_) != lossyPasses.end())
            ++cursor_;
        reply.text = cursor_ < columns.size() ? columns[cursor_++] : std::string();
        return true;
    }
    static constexpr std::size_t kLostAt = 1;
    std::mutex lock_;
    std::vector<std::string> columns;
    std::vector<int> lossyPasses;
    int passes_ = 0;
    std::size_t cursor_ = 0;
    std::vector<std::string> executes;
    int connected = 0, gone = 0;
};

void SetSlot(int link, const std::string& service, const std::string& topic) {
    tg::ServerLinkSlot& slot = tg::Model().links.links[link - 1];
    std::memset(&slot, 0, sizeof slot);
    std::memcpy(slot.service, service.c_str(), std::min(service.size(), sizeof slot.service - 1));
    std::memcpy(slot.topic, topic.c_str(), std::min(topic.size(), sizeof slot.topic - 1));
}

class LinksTest : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASSA wc{};
        wc.lpfnWndProc = LinksWndProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = kWindowClass;
        RegisterClassA(&wc);
        window = CreateWindowA(kWindowClass, "", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr, wc.hInstance, nullptr);
        ASSERT_NE(window, nullptr);
        host.shell.window = window;
        cmdtest::NewLabel();
        own = cmdtest::UniqueName("TGLNK");
        db = cmdtest::UniqueName("DB");
        const std::string ini = tgtest::TempDir(own) + "\\label.ini";
        std::ofstream(ini, std::ios::binary) << "[DDEserver]\r\nServerName=" << own << "\r\nServerTopic=links\r\n"
                                             << MoreIni();
        ASSERT_NE(StartCommandServer(host.Host(), ini, window), nullptr);
        started = true;
        ASSERT_LE(db.size(), 14u);
    }
    virtual std::string MoreIni() { return {}; }
    void TearDown() override {
        if (ownClient) PipeClose(ownClient);
        if (dbPipe) PipeServerStop(dbPipe);
        if (started) StopCommandServer();
        DestroyWindow(window);
    }
    // A pipe client of the command server: the links then go by pipe.
    void ConnectOwnClient() {
        ownClient = PipeConnect(CurrentServerNames().pipe, 5000);
        ASSERT_NE(ownClient, nullptr);
        ASSERT_TRUE(PumpUntil([] { return LinksUseDde() == 0; }));
    }

    // tg_dde_answerer serving db, topic DATA, with its answers ("ITEM=VALUE"
    // arguments); its events made here, its executes written to log.
    void StartAnswerer(const std::string& log, const std::string& answers, HANDLE& readyEvent, HANDLE& stopEvent,
                       PROCESS_INFORMATION& pi) {
        const std::string ready = db + "_READY", stop = db + "_STOP";
        readyEvent = CreateEventA(nullptr, TRUE, FALSE, ready.c_str());
        stopEvent = CreateEventA(nullptr, TRUE, FALSE, stop.c_str());
        std::string command = "\"" + cmdtest::BinDir() + "\\tg_dde_answerer.exe\" " + db + " DATA " + ready + " " +
                              stop + " \"" + log + "\"" + answers;
        STARTUPINFOA si{};
        si.cb = sizeof si;
        ASSERT_TRUE(CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
        CloseHandle(pi.hThread);
    }

    cmdtest::FakeHost host;
    HWND window = nullptr;
    bool started = false;
    std::string own, db;
    PipeClient* ownClient = nullptr;
    PipeServer* dbPipe = nullptr;
    DbServer server;
};

TEST_F(LinksTest, APipeLinkIsCountedAndCarriesRequestsAndExecutes) {
    ConnectOwnClient();
    dbPipe = PipeServerStart(db + "_TOP", &server);
    ASSERT_NE(dbPipe, nullptr);
    SetSlot(2, db, "TOP");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(OpenServerLink(2), 0) << i;
    EXPECT_EQ(ServerLinkEntryCount(), 1);
    EXPECT_TRUE(PumpUntil([&] { return server.Connected() == 1; }));

    struct Case {
        const char* item;
        int max;
        int result;
        const char* out;
    };
    const Case cases[] = {
        {"COL", 77, 5, "value"},                        // trailing blanks removed
        {"LONG", 20, 20, "0123456789abcdefghij"},       // cut at max
        {"LONG", 23, 20, "0123456789abcdefghij"},       // cut, then its blanks removed
        {"END", 77, kLinkErrNoData, ""},                // the end-of-data marker
        {"NOTHING", 77, 0, ""},                         // an empty answer counts
    };
    for (const Case& c : cases) {
        std::string out = "stale";
        EXPECT_EQ(RequestServerItem(2, c.item, out, c.max), c.result) << c.item << " " << c.max;
        EXPECT_EQ(out, c.out) << c.item;
    }
    EXPECT_EQ(SendServerExecute(2, "GOTO TOP"), 0);
    EXPECT_EQ(SendServerExecute(2, "SKIP"), 0);
    EXPECT_EQ(server.Executes(), (std::vector<std::string>{"GOTO TOP", "SKIP"}));

    // Link 0 is link 1, which is not open.
    std::string out;
    EXPECT_EQ(RequestServerItem(0, "COL", out, 10), kLinkErrNoEntry);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(CloseServerLink(2), 0) << i;
    EXPECT_EQ(ServerLinkEntryCount(), 0);
    EXPECT_EQ(CloseServerLink(2), kLinkErrNoEntry);
    EXPECT_EQ(SendServerExecute(2, "SKIP"), kLinkErrNoEntry);
    EXPECT_EQ(server.Connected(), 1) << "three opens connected more than once";
}

// The column list is taken whole and again until two listings agree, so a
// name the server skipped once is not lost; each call of the listing then
// hands out the next name of it.
TEST_F(LinksTest, TheColumnListSurvivesANameTheServerSkipped) {
    ConnectOwnClient();
    dbPipe = PipeServerStart(db + "_COLS", &server);
    ASSERT_NE(dbPipe, nullptr);
    SetSlot(2, db, "COLS");
    const std::vector<std::string> columns = {"NAME", "SKU", "PRICE", "NOTE"};
    server.SetColumns(columns);
    struct Case {
        std::vector<int> lossyPasses;
        int passes;  // listings the server answered
    };
    const Case cases[] = {
        {{}, 2},         // two agree at once
        {{1}, 3},        // the first misses SKU
        {{2}, 4},        // the second does: the third and fourth agree
        {{1, 3}, 4},     // never two alike: the longest
        {{2, 4}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.lossyPasses));
        server.LoseNames(c.lossyPasses);
        std::vector<std::string> names;
        std::string name;
        for (int first = 1; GetServerName(first, 2, name); first = 0) names.push_back(name);
        EXPECT_EQ(names, columns);
        EXPECT_EQ(server.Passes(), c.passes);
        EXPECT_EQ(ServerLinkEntryCount(), 0) << "the listing left its link open";
    }
    // A listing of no names gives none and closes its link.
    server.SetColumns({});
    std::string name = "stale";
    EXPECT_EQ(GetServerName(1, 2, name), 0);
    EXPECT_EQ(name, "");
    EXPECT_EQ(ServerLinkEntryCount(), 0);
}

TEST_F(LinksTest, AServiceAloneIsEnoughForThePipeButNotForDde) {
    ConnectOwnClient();
    dbPipe = PipeServerStart(db + "_", &server);
    ASSERT_NE(dbPipe, nullptr);
    SetSlot(3, db, "");
    EXPECT_EQ(OpenServerLink(3), 0);
    EXPECT_EQ(CloseServerLink(3), 0);
    SetSlot(3, "", "");
    EXPECT_EQ(OpenServerLink(3), kLinkErrNoEntry);

    PipeClose(ownClient);
    ownClient = nullptr;
    ASSERT_TRUE(PumpUntil([] { return LinksUseDde() == 1; }));
    SetSlot(3, db, "");
    EXPECT_EQ(OpenServerLink(3), kLinkErrNoEntry) << "DDE needs both names";
    EXPECT_EQ(ServerLinkEntryCount(), 0);
    EXPECT_EQ(OpenServerLink(5), kLinkErrNoEntry);
}

TEST_F(LinksTest, CloseAllEndsEveryLink) {
    ConnectOwnClient();
    dbPipe = PipeServerStart(db + "_ALL", &server);
    ASSERT_NE(dbPipe, nullptr);
    for (int link : {1, 4}) {
        SetSlot(link, db, "ALL");
        EXPECT_EQ(OpenServerLink(link), 0);
        EXPECT_EQ(OpenServerLink(link), 0);
    }
    EXPECT_EQ(ServerLinkEntryCount(), 2);
    CloseAllServerLinks();
    EXPECT_EQ(ServerLinkEntryCount(), 0);
    EXPECT_EQ(CloseServerLink(1), kLinkErrNoEntry);
    // The next open connects again.
    EXPECT_EQ(OpenServerLink(4), 0);
    EXPECT_EQ(ServerLinkEntryCount(), 1);
    EXPECT_EQ(CloseServerLink(4), 0);
}

// The DDE server runs in a process of its own, as a database server does.
TEST_F(LinksTest, WithoutPipeClientsALinkIsADdeConversation) {
    ASSERT_EQ(LinksUseDde(), 1);
    HANDLE readyEvent = nullptr, stopEvent = nullptr;
    PROCESS_INFORMATION pi{};
    const std::string log = tgtest::TempDir(own) + "\\executes.txt";
    StartAnswerer(log, " \"COL=dde value  \" OTHER=@EOF", readyEvent, stopEvent, pi);
    ASSERT_EQ(WaitForSingleObject(readyEvent, 30000), WAIT_OBJECT_0);
    SetSlot(1, db, "DATA");
    EXPECT_EQ(OpenServerLink(1), 0);
    EXPECT_EQ(OpenServerLink(1), 0);
    EXPECT_EQ(ServerLinkEntryCount(), 1);
    // An execute first, then requests on the same conversation.
    EXPECT_EQ(SendServerExecute(1, "GOTO TOP"), 0);
    std::string out;
    EXPECT_EQ(RequestServerItem(1, "COL", out, 77), 9);
    EXPECT_EQ(out, "dde value");
    EXPECT_EQ(RequestServerItem(1, "OTHER", out, 77), kLinkErrNoData);
    EXPECT_EQ(out, "");
    EXPECT_EQ(SendServerExecute(1, "PRINTFINISHED"), 0);
    EXPECT_EQ(CloseServerLink(1), 0);
    EXPECT_EQ(CloseServerLink(1), 0);
    EXPECT_EQ(ServerLinkEntryCount(), 0);
    SetEvent(stopEvent);
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 30000), WAIT_OBJECT_0);
    DWORD code = 1;
    GetExitCodeProcess(pi.hProcess, &code);
    EXPECT_EQ(code, 0u);
    CloseHandle(pi.hProcess);
    CloseHandle(readyEvent);
    CloseHandle(stopEvent);
    std::ifstream executes(log);
    std::vector<std::string> got;
    for (std::string line; std::getline(executes, line);) got.push_back(line);
    EXPECT_EQ(got, (std::vector<std::string>{"GOTO TOP", "PRINTFINISHED"}));
}

// Many requests in a row on one DDE conversation, each item asked for
// again and again: every one is answered with its own item's value, so no
// request lets go of a name it still needs or takes another's answer.
TEST_F(LinksTest, ManyDdeRequestsInARowAreEachAnswered) {
    constexpr int kRequests = 1500;
    ASSERT_EQ(LinksUseDde(), 1);
    const std::vector<std::pair<std::string, std::string>> items = {
        {"NAME", "Bolt M4"}, {"SKU", "SKU-001"}, {"PRICE", "0.25"}};
    std::string answers;
    for (const auto& item : items) answers += " \"" + item.first + "=" + item.second + "\"";
    HANDLE readyEvent = nullptr, stopEvent = nullptr;
    PROCESS_INFORMATION pi{};
    const std::string log = tgtest::TempDir(own) + "\\executes.txt";
    StartAnswerer(log, answers, readyEvent, stopEvent, pi);
    ASSERT_EQ(WaitForSingleObject(readyEvent, 30000), WAIT_OBJECT_0);
    SetSlot(1, db, "DATA");
    ASSERT_EQ(OpenServerLink(1), 0);
    int wrong = 0;
    for (int i = 0; i < kRequests && wrong < 5; ++i) {
        const auto& item = items[static_cast<std::size_t>(i) % items.size()];
        std::string out;
        const int r = RequestServerItem(1, item.first.c_str(), out, 77);
        if (r != static_cast<int>(item.second.size()) || out != item.second) {
            ++wrong;
            ADD_FAILURE() << "request " << i << " of " << item.first << ": " << r << " '" << out << "'";
        }
    }
    EXPECT_EQ(CloseServerLink(1), 0);
    SetEvent(stopEvent);
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 30000), WAIT_OBJECT_0);
    CloseHandle(pi.hProcess);
    CloseHandle(readyEvent);
    CloseHandle(stopEvent);
    // Each asked once: a name let go too early makes the server's answer
    // miss its request, which is then asked again.
    int answered = -1;
    std::ifstream(log + ".requests") >> answered;
    EXPECT_EQ(answered, kRequests);
}

}  // namespace

namespace {

// The text of the message box captioned caption, closed with OK; empty
// when none comes within ms.
std::string AnswerMessageBox(const std::string& caption, DWORD ms) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < ms) {
        if (HWND box = FindWindowA("#32770", caption.c_str())) {
            char text[256] = {};
            GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
            PostMessageA(box, WM_COMMAND, IDOK, 0);
            return text;
        }
        Sleep(20);
    }
    return {};
}

// tgdata serving three products of a SQLite file as service db, topic DATA;
// the settings file's path.
std::string WriteDataServerFiles(const std::string& own, const std::string& db) {
    const std::string file = tgtest::TempDir(own + "db") + "\\products.db";
    EXPECT_TRUE(tgtest::MakeSqliteFile(file,
                                       "CREATE TABLE products(NAME TEXT, SKU TEXT);"
                                       "INSERT INTO products VALUES('Bolt M4','SKU-001'),('Nut M4','SKU-002'),"
                                       "('Washer','SKU-003');"));
    // A short path: the server program setting holds 148 characters.
    const std::string ini = "C:\\" + own + ".ini";
    std::ofstream(ini, std::ios::binary) << "[tgdata]\r\nConnection=" << tgtest::SqliteConnection(file)
                                         << "\r\nQuery=SELECT NAME, SKU FROM products ORDER BY rowid\r\nService="
                                         << db << "\r\nTopic=DATA\r\n";
    return ini;
}

}  // namespace

// The label data server over a real database, over the pipe (a pipe client
// is connected to the command server): started once by the first link
// that finds no server, stepped through its records, its column names
// listed; at the end of the data a single request tells the operator.
// Tagdesk's own print tests drive it over DDE as well.
class DataServerLinksTest : public LinksTest {
protected:
    std::string MoreIni() override {
        dataIni = WriteDataServerFiles(own, db);
        return "[Database]\r\nServerProgram=tgdata.exe -i " + dataIni + "\r\n";
    }
    std::string dataIni;
};

TEST_F(DataServerLinksTest, TheLabelDataServerServesADatabaseStartedOnce) {
    ConnectOwnClient();
    SetSlot(1, db, "DATA");
    ASSERT_EQ(OpenServerLink(1), 0) << "the configured server program did not serve";

    std::vector<std::string> names;
    std::string name;
    for (int first = 1; GetServerName(first, 1, name); first = 0) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"NAME", "SKU"}));
    EXPECT_EQ(ServerLinkEntryCount(), 1) << "the name list closed the link it did not open";

    struct Step {
        const char* execute;
        const char* item;
        int max;
        int result;
        const char* out;
    };
    const Step steps[] = {
        {"GOTO TOP", "NAME", 77, 7, "Bolt M4"},   {nullptr, "sku", 77, 7, "SKU-001"},
        {"SKIP", "NAME", 77, 6, "Nut M4"},         {"SKIP", "SKU", 77, 7, "SKU-003"},
        {"SKIP", "NAME", 77, kLinkErrNoData, ""},  {nullptr, "NAME", 77, kLinkErrNoData, ""},
        {"GOTO TOP", "NAME", 5, 4, "Bolt"},  // cut at 5, its blank removed
    };
    for (const Step& s : steps) {
        if (s.execute) {
            EXPECT_EQ(SendServerExecute(1, s.execute), 0) << s.execute;
        }
        std::string out = "stale";
        EXPECT_EQ(RequestServerItem(1, s.item, out, s.max), s.result) << s.item;
        EXPECT_EQ(out, s.out) << s.item;
    }
    // A single request at the end of the data tells the operator.
    for (int i = 0; i < 3; ++i) SendServerExecute(1, "SKIP");
    std::string shown;
    std::thread operatorAnswers([&] { shown = AnswerMessageBox("link text 203", 20000); });
    std::string out;
    EXPECT_EQ(RequestServerItemOnce(1, "NAME", out, 77), 0);
    operatorAnswers.join();
    EXPECT_EQ(shown, "link text 201");
    EXPECT_EQ(ServerLinkEntryCount(), 1) << "the single request closed a link it did not open";

    // A pipe of another machine or a path is refused before it is opened.
    SetSlot(2, "\\\\elsewhere\\pipe\\x", "");
    EXPECT_EQ(OpenServerLink(2), kLinkErrNoEntry);

    EXPECT_EQ(SendServerExecute(1, "QUIT"), 0);
    CloseServerLink(1);
    // A server that still runs would answer the next open.
    ASSERT_TRUE(tgtest::EndProcessesNamed("tgdata.exe", false, 15000)) << "the data server outlived its QUIT";
    // The server is gone and was started once: the next failure comes at once.
    ASSERT_TRUE(PumpUntil([&] {
        if (OpenServerLink(1) != 0) return true;
        CloseServerLink(1);
        return false;
    }));
    const DWORD before = GetTickCount();
    EXPECT_EQ(OpenServerLink(1), kLinkErrNoEntry);
    EXPECT_LT(GetTickCount() - before, 3000u) << "the server program was started twice";
    std::string single;
    std::thread notOpened([&] { single = AnswerMessageBox("link text 203", 20000); });
    EXPECT_EQ(RequestServerItemOnce(1, "NAME", out, 77), 0);
    notOpened.join();
    EXPECT_EQ(single, "link text 200");
    DeleteFileA(dataIni.c_str());
}
