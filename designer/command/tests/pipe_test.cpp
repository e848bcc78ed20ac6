// The pipe transport, both halves in this process: wire format, limits,
// the client ceiling, clean stops, and who may open the pipe.
#include <gtest/gtest.h>
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <atomic>
#include <functional>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host_process.h"
#include "tg_pipe.h"

namespace {

using namespace tgcmd;

// Echoes requests ("echo:" + item), answers "BLOCK n" with n bytes, and
// counts conversations.
class EchoHandler : public PipeHandler {
public:
    std::atomic<int> executes{0}, connected{0}, gone{0};
    std::string lastExecute;
    std::size_t lastItemLength = 0;

    int Execute(const char* text) override {
        lastExecute = text;
        ++executes;
        return 0;  // never sent: every execute is answered "1"
    }
    int Request(const char* item, PipeReply& reply) override {
        lastItemLength = std::strlen(item);
        if (std::strncmp(item, "BLOCK ", 6) == 0) {
            reply.isBlock = true;
            reply.block.resize(std::strtoul(item + 6, nullptr, 10));
            for (std::size_t i = 0; i < reply.block.size(); ++i) reply.block[i] = static_cast<std::uint8_t>(i % 251);
            return 1;
        }
        reply.text = std::string("echo:") + item;
        return 1;
    }
    void ClientEvent(int event) override { ++(event == 0 ? connected : gone); }
};

bool WaitFor(const std::function<bool()>& condition, DWORD ms = 10000) {
    DWORD start = GetTickCount();
    while (!condition()) {
        if (GetTickCount() - start > ms) return false;
        Sleep(5);
    }
    return true;
}

class PipeTest : public ::testing::Test {
protected:
    void SetUp() override {
        name = cmdtest::UniqueName("TGPIPE");
        server = PipeServerStart(name, &handler);
        ASSERT_NE(server, nullptr);
    }
    void TearDown() override {
        if (server) {
            EXPECT_EQ(PipeServerStop(server), 1);
        }
    }
    std::string Request(PipeClient* c, const char* item) {
        std::vector<char> buf(kPipeRequestBlockSize);
        int n = PipeRequest(c, item, buf.data(), buf.size(), nullptr);
        return n > 0 ? std::string(buf.data(), static_cast<std::size_t>(n)) : std::string();
    }

    EchoHandler handler;
    std::string name;
    PipeServer* server = nullptr;
};

TEST(PipeName, PrefixUnlessFull) {
    EXPECT_EQ(MakePipeName("TAGMARO_COMMAND"), "\\\\.\\pipe\\TAGMARO_COMMAND");
    EXPECT_EQ(MakePipeName("\\\\server\\pipe\\X"), "\\\\server\\pipe\\X");
}

TEST_F(PipeTest, ExecuteIsAnsweredOneAndRequestWithTheTextAndItsNul) {
    PipeClient* c = PipeConnect(name, 2000);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(PipeExecute(c, "FOO bar"), 0);
    EXPECT_EQ(handler.lastExecute, "FOO bar");
    EXPECT_EQ(Request(c, "ITEM 1"), std::string("echo:ITEM 1", 12));
    EXPECT_EQ(PipeClose(c), 0);
    EXPECT_EQ(PipeClose(c), kPipeErrInvalidHandle);
    EXPECT_EQ(PipeExecute(c, "X"), kPipeErrInvalidHandle);
}

TEST_F(PipeTest, ClientRefusesTextsOver498Characters) {
    PipeClient* c = PipeConnect(name, 2000);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(PipeExecute(c, std::string(499, 'x').c_str()), kPipeErrTooLong);
    EXPECT_EQ(handler.executes, 0);
    EXPECT_EQ(PipeExecute(c, std::string(498, 'x').c_str()), 0);
    EXPECT_EQ(handler.lastExecute.size(), 498u);
    char buf[16];
    EXPECT_EQ(PipeRequest(c, std::string(499, 'x').c_str(), buf, sizeof buf, nullptr), kPipeErrTooLong);
    PipeClose(c);
}

TEST_F(PipeTest, BlockRepliesAreCutTo65536Bytes) {
    PipeClient* c = PipeConnect(name, 2000);
    ASSERT_NE(c, nullptr);
    for (std::size_t size : {100u, 65536u, 70000u}) {
        HGLOBAL block = nullptr;
        int n = PipeRequest(c, ("BLOCK " + std::to_string(size)).c_str(), nullptr, 0, &block);
        ASSERT_EQ(n, static_cast<int>(std::min<std::size_t>(size, 65536))) << size;
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(GlobalSize(block), static_cast<SIZE_T>(n));
        auto* p = static_cast<const std::uint8_t*>(GlobalLock(block));
        EXPECT_EQ(p[n - 1], static_cast<std::uint8_t>((n - 1) % 251));
        GlobalUnlock(block);
        GlobalFree(block);
    }
    PipeClose(c);
}

TEST_F(PipeTest, AMessageOfExactly65536BytesIsServed) {
    HANDLE pipe = OpenPipe(MakePipeName(name), 2000);
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
    std::string message = "1" + std::string(65534, 'a');  // with its NUL: 65,536 bytes
    std::vector<char> reply(kPipeReplyMax);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(pipe, message.c_str(), 65536, &written, nullptr));
    std::size_t got = 0;
    while (got < 65536) {
        DWORD n = 0;
        if (!ReadFile(pipe, reply.data() + got, static_cast<DWORD>(reply.size() - got), &n, nullptr) || !n) break;
        got += n;
    }
    EXPECT_EQ(handler.lastItemLength, 65534u);
    ASSERT_EQ(got, 65536u);  // "echo:" and the item, cut to 65,535 characters and the NUL
    EXPECT_EQ(std::string(reply.data(), 5), "echo:");
    EXPECT_EQ(reply[65535], 0);
    CloseHandle(pipe);
}

// Writes the bytes to a pipe opened for overlapped use; then, with ms,
// waits at most ms for a reply: an empty text when none came.
std::string ReplyWithin(HANDLE pipe, const void* bytes, DWORD size, DWORD ms) {
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    OVERLAPPED ov{};
    ov.hEvent = event;
    DWORD n = 0;
    std::string reply;
    if ((WriteFile(pipe, bytes, size, nullptr, &ov) || GetLastError() == ERROR_IO_PENDING) &&
        GetOverlappedResult(pipe, &ov, &n, TRUE) && ms) {
        char buf[64];
        ov = OVERLAPPED{};
        ov.hEvent = event;
        ResetEvent(event);
        if (ReadFile(pipe, buf, sizeof buf, nullptr, &ov) || GetLastError() == ERROR_IO_PENDING) {
            if (WaitForSingleObject(event, ms) != WAIT_OBJECT_0) CancelIo(pipe);
            if (GetOverlappedResult(pipe, &ov, &n, TRUE)) reply.assign(buf, n);
        }
    }
    CloseHandle(event);
    return reply;
}

HANDLE OpenOverlapped(const std::string& name) {
    return CreateFileA(MakePipeName(name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                       FILE_FLAG_OVERLAPPED, nullptr);
}

TEST_F(PipeTest, UnknownTypesGetNoReplyAndTheConversationGoesOn) {
    HANDLE pipe = OpenOverlapped(name);
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
    ReplyWithin(pipe, "9NOTHING", 9, 0);
    // A read takes one message: had both writes come in one read, the
    // execute was dropped with the rest of it, so it may be sent again.
    std::string reply;
    for (int i = 0; i < 5 && reply.empty(); ++i) reply = ReplyWithin(pipe, "0FOO", 5, 2000);
    EXPECT_EQ(reply, std::string("1\0", 2));
    EXPECT_GE(handler.executes, 1);
    EXPECT_EQ(handler.lastExecute, "FOO");
    CloseHandle(pipe);
}

TEST_F(PipeTest, BytesBehindTheNulOfOneWriteAreNoFurtherMessage) {
    HANDLE pipe = OpenPipe(MakePipeName(name), 2000);
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
    const char both[] = "1ONE\0" "1TWO";  // and the literal's own NUL
    DWORD n = 0;
    ASSERT_TRUE(WriteFile(pipe, both, sizeof both, &n, nullptr));
    char buf[64] = {};
    ASSERT_TRUE(ReadFile(pipe, buf, sizeof buf, &n, nullptr));
    EXPECT_EQ(std::string(buf, n), std::string("echo:ONE\0", 9));
    // The next answer is that of the next write, not of "TWO".
    EXPECT_EQ(PipeTransact(pipe, "1THREE", buf, sizeof buf), 11);
    EXPECT_STREQ(buf, "echo:THREE");
    CloseHandle(pipe);
}

TEST_F(PipeTest, EndOfConversationUnregistersTheClient) {
    PipeClient* c = PipeConnect(name, 2000);
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(WaitFor([&] { return PipeServerClientCount(server) == 1; }));
    EXPECT_EQ(handler.connected, 1);
    EXPECT_EQ(PipeEndConversation(c), 0);
    EXPECT_TRUE(WaitFor([&] { return handler.gone == 1 && PipeServerClientCount(server) == 0; }));
    PipeClose(c);
}

TEST_F(PipeTest, The101stClientIsRefusedWhileTheHundredGoOn) {
    std::vector<PipeClient*> clients;
    for (int i = 0; i < kPipeMaxClients; ++i) {
        PipeClient* c = PipeConnect(name, 5000);
        ASSERT_NE(c, nullptr) << i;
        clients.push_back(c);
    }
    ASSERT_TRUE(WaitFor([&] { return PipeServerClientCount(server) == kPipeMaxClients; }));
    PipeClient* extra = PipeConnect(name, 2000);
    if (extra) {
        char buf[16];
        EXPECT_LT(PipeRequest(extra, "X", buf, sizeof buf, nullptr), 0);
        PipeClose(extra);
    }
    EXPECT_EQ(PipeServerClientCount(server), kPipeMaxClients);
    for (int i = 0; i < kPipeMaxClients; ++i) {
        std::string item = "client " + std::to_string(i);
        EXPECT_EQ(Request(clients[i], item.c_str()), "echo:" + item + std::string(1, '\0'));
    }
    for (PipeClient* c : clients) PipeClose(c);
    EXPECT_TRUE(WaitFor([&] { return PipeServerClientCount(server) == 0; }));
    EXPECT_EQ(handler.connected, handler.gone);
    // The refusal took the last instance allowed; the server still listens.
    PipeClient* later = PipeConnect(name, 5000);
    ASSERT_NE(later, nullptr) << "the server stopped listening after the refusal";
    EXPECT_EQ(Request(later, "again"), "echo:again" + std::string(1, '\0'));
    PipeClose(later);
}

TEST_F(PipeTest, StopEndsConversationsWaitingInARead) {
    std::vector<PipeClient*> clients;
    for (int i = 0; i < 5; ++i) clients.push_back(PipeConnect(name, 2000));
    ASSERT_TRUE(WaitFor([&] { return PipeServerClientCount(server) == 5; }));
    EXPECT_EQ(PipeServerStop(server), 1);  // every thread came back by itself
    EXPECT_FALSE(CheckPipeServerContext(server));
    EXPECT_EQ(PipeServerStop(server), 0);
    server = nullptr;
    EXPECT_EQ(handler.gone, 5);
    for (PipeClient* c : clients) {
        char buf[16];
        EXPECT_LT(PipeRequest(c, "X", buf, sizeof buf, nullptr), 0);
        PipeClose(c);
    }
}

TEST_F(PipeTest, NobodyElseMayMakeTheSameName) {
    EchoHandler other;
    EXPECT_EQ(PipeServerStart(name, &other), nullptr);
    PipeClient* c = PipeConnect(name, 2000);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(PipeExecute(c, "X"), 0);
    EXPECT_EQ(handler.executes, 1);
    EXPECT_EQ(other.executes, 0);
    PipeClose(c);
}

// The list admits exactly local system, the administrators and this user.
void ExpectOnlyUserSystemAndAdministrators(PACL dacl) {
    ASSERT_NE(dacl, nullptr);
    ASSERT_EQ(dacl->AceCount, 3);
    HANDLE token = nullptr;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    std::vector<std::uint8_t> user(256);
    DWORD size = 0;
    ASSERT_TRUE(GetTokenInformation(token, TokenUser, user.data(), static_cast<DWORD>(user.size()), &size));
    CloseHandle(token);
    PSID self = reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;
    std::vector<std::uint8_t> system(SECURITY_MAX_SID_SIZE), admins(SECURITY_MAX_SID_SIZE), world(SECURITY_MAX_SID_SIZE);
    DWORD n = SECURITY_MAX_SID_SIZE;
    ASSERT_TRUE(CreateWellKnownSid(WinLocalSystemSid, nullptr, system.data(), &n));
    n = SECURITY_MAX_SID_SIZE;
    ASSERT_TRUE(CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, admins.data(), &n));
    n = SECURITY_MAX_SID_SIZE;
    ASSERT_TRUE(CreateWellKnownSid(WinWorldSid, nullptr, world.data(), &n));
    PSID expected[3] = {system.data(), admins.data(), self};
    for (DWORD i = 0; i < 3; ++i) {
        void* ace = nullptr;
        ASSERT_TRUE(GetAce(dacl, i, &ace));
        auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
        EXPECT_EQ(allowed->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
        PSID sid = &allowed->SidStart;
        EXPECT_TRUE(EqualSid(sid, expected[i])) << i;
        EXPECT_FALSE(EqualSid(sid, world.data()));
    }
}

TEST(PipeSecurity, OnlyTheUserSystemAndAdministratorsMayOpen) {
    PSECURITY_DESCRIPTOR sd = MakePipeSecurityDescriptor();
    ASSERT_NE(sd, nullptr);
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    ASSERT_TRUE(GetSecurityDescriptorControl(sd, &control, &revision));
    EXPECT_TRUE(control & SE_DACL_PROTECTED);
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    ASSERT_TRUE(GetSecurityDescriptorDacl(sd, &present, &dacl, &defaulted));
    ASSERT_TRUE(present);
    ExpectOnlyUserSystemAndAdministrators(dacl);
    for (DWORD i = 0; dacl && i < dacl->AceCount; ++i) {
        void* ace = nullptr;
        GetAce(dacl, i, &ace);
        EXPECT_EQ(static_cast<ACCESS_ALLOWED_ACE*>(ace)->Mask, static_cast<DWORD>(GENERIC_ALL));
    }
    LocalFree(sd);
}

TEST_F(PipeTest, TheLivePipeCarriesThatDescriptor) {
    PSECURITY_DESCRIPTOR sd = nullptr;
    PACL dacl = nullptr;
    DWORD r = GetNamedSecurityInfoA(MakePipeName(name).c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                    nullptr, &dacl, nullptr, &sd);
    ASSERT_EQ(r, static_cast<DWORD>(ERROR_SUCCESS));
    ExpectOnlyUserSystemAndAdministrators(dacl);
    LocalFree(sd);
}

}  // namespace
