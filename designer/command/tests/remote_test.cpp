// The command server in a program of its own (the test host), driven the
// way other programs drive Tagdesk: the pipe and DDE clients of the program
// directory, DDE between two processes, and a hundred pipe clients at once.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "dde_client.h"
#include "host_process.h"
#include "tg_command_interp.h"
#include "tg_pipe.h"

namespace {

using cmdtest::HostProcess;
using cmdtest::RunClient;
using namespace tgcmd;

// A client that keeps trying while every instance is taken.
PipeClient* Connect(const std::string& pipe, DWORD ms = 30000) {
    DWORD start = GetTickCount();
    for (;;) {
        if (PipeClient* c = PipeConnect(pipe, 2000)) return c;
        if (GetTickCount() - start > ms) return nullptr;
        Sleep(20);
    }
}

std::vector<std::uint8_t> Ask(PipeClient* c, const std::string& item) {
    HGLOBAL block = nullptr;
    int n = PipeRequest(c, item.c_str(), nullptr, 0, &block);
    if (n <= 0) return {};
    auto* p = static_cast<const std::uint8_t*>(GlobalLock(block));
    std::vector<std::uint8_t> bytes(p, p + n);
    GlobalUnlock(block);
    GlobalFree(block);
    return bytes;
}

std::string AskText(PipeClient* c, const std::string& item) {
    std::vector<std::uint8_t> b = Ask(c, item);
    std::string s(b.begin(), b.end());
    return s.substr(0, s.find('\0'));
}

int Count(const std::vector<std::string>& lines, const std::string& line) {
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

class RemoteTest : public ::testing::Test {
protected:
    void SetUp() override {
        name = cmdtest::UniqueName("tgr");
        ASSERT_TRUE(host.Start(name, name, "job"));
    }
    cmdtest::ProgramResult Pipe(std::vector<std::string> args) {
        args.insert(args.begin(), {"-p", host.Pipe()});
        return RunClient("tgpipe.exe", args);
    }
    cmdtest::ProgramResult DdeRun(std::vector<std::string> args) {
        args.insert(args.begin(), {"-s", host.Service(), "-t", host.Topic()});
        return RunClient("tgdde.exe", args);
    }

    std::string name;
    HostProcess host;
};

TEST(RemoteNames, WithoutSettingsTheServiceIsTagmaroCommand) {
    // Another program of this machine may hold the default names a moment.
    DWORD start = GetTickCount();
    while (WaitNamedPipeA("\\\\.\\pipe\\TAGMARO_COMMAND", 1) || GetLastError() != ERROR_FILE_NOT_FOUND) {
        if (GetTickCount() - start > 60000) GTEST_SKIP() << "the default pipe stays taken";
        Sleep(200);
    }
    HostProcess host;
    ASSERT_TRUE(host.Start("tgcmd_defaults", "", ""));
    EXPECT_TRUE(host.LogHas("names TAGMARO COMMAND"));
    EXPECT_EQ(RunClient("tgdde.exe", {"-r", "PRNSTAT"}).output, "READY\n");
    EXPECT_EQ(RunClient("tgpipe.exe", {"-r", "PRNSTAT"}).output, "READY\n");
    cmdtest::ProgramResult wrongTopic = RunClient("tgdde.exe", {"-t", "OTHER", "-r", "PRNSTAT"});
    EXPECT_EQ(wrongTopic.exitCode, 1u);
}

TEST_F(RemoteTest, SettingsNameServiceTopicAndPipeUpperCased) {
    EXPECT_TRUE(host.LogHas("names " + host.Service() + " JOB"));
    EXPECT_NE(host.Service(), name);  // it was written in lower case
    EXPECT_EQ(DdeRun({"-r", "PRNSTAT"}).output, "READY\n");
    cmdtest::ProgramResult r = Pipe({"-r", "PRNSTAT"});
    EXPECT_EQ(r.output, "READY\n");
    EXPECT_EQ(r.exitCode, 0u);

    HostProcess longName;
    std::string n78 = cmdtest::UniqueName("t") + std::string(100, 'q');
    ASSERT_TRUE(longName.Start("tgcmd_longname", n78, "x"));
    EXPECT_EQ(longName.Service().size(), 78u);
    EXPECT_TRUE(longName.LogHas("names " + longName.Service() + " X"));
}

TEST_F(RemoteTest, ExecutesAreAnsweredAndRun) {
    cmdtest::ProgramResult r = Pipe({"-x", "FOO", "-x", "PRINT 2"});
    EXPECT_EQ(r.output, "1\n1\n");
    EXPECT_EQ(r.exitCode, 0u);
    EXPECT_TRUE(host.LogHas("startPrint 2 0"));
    EXPECT_TRUE(host.LogHas("command 105 17185"));
    // Over DDE the answer is an acknowledgement (Wine drops its status
    // bits: the server's own status is tested in this process).
    cmdtest::ProgramResult d = DdeRun({"-x", "FOO", "-x", "PRINT 2"});
    EXPECT_EQ(d.exitCode, 0u) << d.output;
    EXPECT_EQ(Count(host.Log(), "startPrint 2 0"), 2);
    // Run at 300 bytes, and cut to 300 over them.
    EXPECT_EQ(DdeRun({"-x", "CUT 5" + std::string(295, ' ')}).exitCode, 0u);
    EXPECT_TRUE(host.LogHas("cut 5"));
    EXPECT_EQ(DdeRun({"-x", "CUT 7" + std::string(296, ' ') + "9"}).exitCode, 0u);
    EXPECT_TRUE(host.LogHas("cut 7"));
}

TEST_F(RemoteTest, StatusItemsOverDdeAndPipe) {
    // DDE item names are atoms, which keep the case they were first made
    // with: "prnstat" reaches the server as written only while no program
    // holds the atom in another case.
    DWORD start = GetTickCount();
    while (GlobalFindAtomA("PRNSTAT") && GetTickCount() - start < 10000) Sleep(100);
    if (!GlobalFindAtomA("PRNSTAT")) {
        cmdtest::ProgramResult lower = DdeRun({"-r", "prnstat"});
        EXPECT_EQ(lower.output, "\n");
        EXPECT_EQ(lower.exitCode, 2u);  // no data
    } else {
        std::printf("the atom PRNSTAT is held elsewhere: lower case not tried over DDE\n");
    }
    // The item without data goes last, so that a conversation lost after a
    // refused request cannot hide the other answers.
    cmdtest::ProgramResult d = DdeRun({"-r", "PRNSTAT", "-r", "QBX_PRNSTAT", "-r", "QBXPSTAT", "-r", "PRNSTAT now"});
    EXPECT_EQ(d.output, "READY\nREADY\nREADY\n\n");
    EXPECT_EQ(d.exitCode, 2u);  // "PRNSTAT now" gave no data
    cmdtest::ProgramResult p = Pipe({"-r", "PRNSTAT", "-r", "prnstat", "-r", "QBX_PRNSTAT"});
    EXPECT_EQ(p.output, "READY\n\nREADY\n");
    EXPECT_EQ(p.exitCode, 0u);
}

TEST_F(RemoteTest, EnumFieldsListsEveryFieldThenTheEnd) {
    PipeClient* c = Connect(host.Pipe());
    ASSERT_NE(c, nullptr);
    std::vector<std::uint8_t> first = Ask(c, "ENUMFIELDS 1 0");
    EXPECT_EQ(std::string(first.begin(), first.end()), std::string("1 0 0 \"NAME\" 5 Hello\0", 21));
    int fields = 1;
    for (;;) {
        std::vector<std::uint8_t> next = Ask(c, "ENUMFIELDS 0 0");
        ASSERT_FALSE(next.empty());
        if (std::string(next.begin(), next.end()) == std::string("0 0 0 \"\" 0 \0", 12)) break;
        ASSERT_LT(++fields, 200);
    }
    EXPECT_EQ(fields, 103);
    PipeClose(c);
}

TEST_F(RemoteTest, Screen2DibChunksContinueUntilResultZero) {
    PipeClient* c = Connect(host.Pipe());
    ASSERT_NE(c, nullptr);
    std::vector<std::uint8_t> reply = Ask(c, "SCREEN2DIB");
    ASSERT_GE(reply.size(), kDibChunkHeader);
    DibChunkHeader h{};
    std::memcpy(&h, reply.data(), sizeof h);
    const std::uint32_t total = 40 + 1200 * 300;  // the host's view: 400 x 300
    EXPECT_EQ(h.total, total);
    EXPECT_EQ(h.chunk, kDibChunkMax);
    std::vector<std::uint8_t> dib(reply.begin() + kDibChunkHeader, reply.end());
    int chunks = 1;
    while (dib.size() < total) {
        reply = Ask(c, "MORE_SCREEN2DIB");
        ASSERT_GE(reply.size(), kDibChunkHeader);
        std::memcpy(&h, reply.data(), sizeof h);
        EXPECT_EQ(h.total, total - dib.size());  // what was still to come
        EXPECT_EQ(h.chunk, reply.size() - kDibChunkHeader);
        dib.insert(dib.end(), reply.begin() + kDibChunkHeader, reply.end());
        ASSERT_LT(++chunks, 10);
    }
    EXPECT_EQ(chunks, 6);
    EXPECT_EQ(Ask(c, "MORE_SCREEN2DIB"), std::vector<std::uint8_t>(1, 0));  // result 0: an empty text
    BITMAPINFOHEADER bi{};
    std::memcpy(&bi, dib.data(), sizeof bi);
    EXPECT_EQ(bi.biWidth, 400);
    EXPECT_EQ(bi.biHeight, 300);
    for (int y : {0, 150, 299})
        for (int x : {0, 200, 399})
            EXPECT_EQ(dib[sizeof bi + y * 1200 + x * 3], static_cast<std::uint8_t>((x * 7 + y * 3) & 0xFF));
    PipeClose(c);
}

TEST_F(RemoteTest, LabelSizeFollowsTheViewRotation) {
    cmdtest::ProgramResult r = Pipe({"-x", "VIEWROTATION 1", "-x", "LABELSIZE 500 300", "-r", "GETLABELWIDTH", "-r",
                                     "GETLABELLENGTH"});
    EXPECT_EQ(r.output, "1\n1\n300\n500\n");
    EXPECT_EQ(DdeRun({"-r", "GETLABELWIDTH", "-r", "GETLABELLENGTH"}).output, "300\n500\n");
}

TEST_F(RemoteTest, PokeTextFieldAndTextLength) {
    cmdtest::ProgramResult r = Pipe({"-x", "POKE NAME new value", "-r", "ENUMFIELDS 1 1", "-x",
                                     "TEXTFIELD NAME -1 Arial 60 -1 -1 -1 -1 -1", "-r", "TEXTLG NAME 0 Arial 60 0 0"});
    EXPECT_EQ(r.output, "1\n1 0 0 \"NAME\" 9 new value\n1\n270\n");
    EXPECT_TRUE(host.LogHas("fontOverride 0 Arial"));
    cmdtest::ProgramResult d = DdeRun({"-r", "TEXTLG NAME 0 Arial 60 0 0", "-r", "TEXTLG NAME 0"});
    EXPECT_EQ(d.output, "270\n\n");
}

TEST_F(RemoteTest, LongRepliesAreEqualOverDdeAndPipe) {
    cmdtest::ProgramResult d = DdeRun({"-r", "ENUMCONFIGDATA 1", "-r", "ENUMCONFIGDATA 0"});
    cmdtest::ProgramResult p = Pipe({"-r", "ENUMCONFIGDATA 1", "-r", "ENUMCONFIGDATA 0"});
    EXPECT_EQ(d.output, p.output);
    EXPECT_EQ(p.output, "[COM1][KORMIN][]\n[" + std::string(996, 'x') + "]\n");
}

TEST_F(RemoteTest, The101stClientIsRefusedWhileTheHundredGoOn) {
    std::vector<PipeClient*> clients;
    for (int i = 0; i < kPipeMaxClients; ++i) {
        PipeClient* c = Connect(host.Pipe());
        ASSERT_NE(c, nullptr) << i;
        // Each one answered: the server has it registered.
        ASSERT_EQ(AskText(c, "PRNSTAT"), "READY") << i;
        clients.push_back(c);
    }
    PipeClient* extra = PipeConnect(host.Pipe(), 2000);
    if (extra) {
        char buf[16];
        EXPECT_LT(PipeRequest(extra, "PRNSTAT", buf, sizeof buf, nullptr), 0);
        PipeClose(extra);
    }
    for (int i = 0; i < kPipeMaxClients; ++i) {
        std::string text = "client " + std::to_string(i);
        EXPECT_EQ(AskText(clients[i], "EXPANDDATE " + text), text);
    }
    for (PipeClient* c : clients) PipeClose(c);
}

TEST_F(RemoteTest, HundredClientsTwoHundredMessagesEachNoneLostNoneMisrouted) {
    constexpr int kClients = 100, kMessages = 200;
    std::atomic<int> lost{0}, misrouted{0}, done{0};
    auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    for (int i = 0; i < kClients; ++i) {
        threads.emplace_back([&, i] {
            PipeClient* c = Connect(host.Pipe(), 120000);
            if (!c) {
                lost += kMessages;
                return;
            }
            char field[8];
            std::snprintf(field, sizeof field, "F%03d", i);
            for (int j = 0; j < kMessages; ++j) {
                std::string expected, item;
                switch (j % 4) {
                case 0:
                    if (PipeExecute(c, ("POKE " + std::string(field) + " c" + std::to_string(i) + "-" +
                                        std::to_string(j)).c_str()) != 0)
                        ++lost;
                    continue;
                case 1:
                    item = "EXPANDDATE client " + std::to_string(i) + " message " + std::to_string(j);
                    expected = item.substr(11);
                    break;
                case 2:
                    item = "PRNSTAT";
                    expected = "READY";
                    break;
                default:
                    item = "SETXPOS " + std::string(field) + " " + std::to_string(1000 + j);
                    expected = "1";
                    break;
                }
                std::vector<std::uint8_t> reply = Ask(c, item);
                if (reply.empty())
                    ++lost;
                else if (std::string(reply.begin(), reply.end()) != expected + std::string(1, '\0'))
                    ++misrouted;
            }
            PipeEndConversation(c);
            PipeClose(c);
            ++done;
        });
    }
    for (auto& t : threads) t.join();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%d clients x %d messages in %.1f s: %d lost, %d misrouted\n", kClients, kMessages, seconds,
                lost.load(), misrouted.load());
    EXPECT_EQ(done, kClients);
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(misrouted, 0);

    // Every client's last value stands in its own field.
    PipeClient* c = Connect(host.Pipe());
    ASSERT_NE(c, nullptr);
    std::map<std::string, std::string> values;
    for (std::string item = "ENUMFIELDS 1 1";; item = "ENUMFIELDS 0 1") {
        std::string text = AskText(c, item);
        if (text == "0 0 0 \"\" 0 ") break;
        std::size_t q1 = text.find('"'), q2 = text.find('"', q1 + 1);
        std::size_t sp = text.find(' ', q2 + 2);
        values[text.substr(q1 + 1, q2 - q1 - 1)] = sp == std::string::npos ? "" : text.substr(sp + 1);
        ASSERT_LT(values.size(), 200u);
    }
    PipeClose(c);
    for (int i = 0; i < kClients; ++i) {
        char field[8];
        std::snprintf(field, sizeof field, "F%03d", i);
        EXPECT_EQ(values[field], "c" + std::to_string(i) + "-196") << field;
    }
}

}  // namespace
