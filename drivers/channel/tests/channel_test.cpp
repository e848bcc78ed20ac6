#include <winsock2.h>
#include <ws2tcpip.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "oracle.h"
#include "test_ports.h"
#include "tg_channel.h"

using namespace tgchan;

namespace {


WORD Write(Channel c, const std::string& s) { return PortWrite(c, s.data(), static_cast<WORD>(s.size())); }

// A TCP listener on 127.0.0.1 that keeps every byte of one connection and
// answers once when the first bytes have come.
class Listener {
public:
    explicit Listener(std::string reply = "") : reply_(std::move(reply)) {
        WSADATA d;
        WSAStartup(MAKEWORD(2, 2), &d);
        sock_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(sock_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        int len = sizeof a;
        getsockname(sock_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        listen(sock_, 1);
        thread_ = std::thread([this] {
            SOCKET c = accept(sock_, nullptr, nullptr);
            if (c == INVALID_SOCKET) return;
            char buf[8192];
            for (int n; (n = recv(c, buf, sizeof buf, 0)) > 0;) {
                received_.append(buf, n);
                if (!reply_.empty()) send(c, reply_.data(), static_cast<int>(reply_.size()), 0);
                reply_.clear();
            }
            closesocket(c);
        });
    }
    ~Listener() {
        closesocket(sock_);
        if (thread_.joinable()) thread_.join();
    }
    int port() const { return port_; }
    std::string Finish() {
        thread_.join();
        return received_;
    }

private:
    SOCKET sock_;
    int port_ = 0;
    std::thread thread_;
    std::string received_;
    std::string reply_;
};

int g_statusCalls = 0;
int g_lastStatusCode = -1;
tg::PtrWord g_lastStatusArg = 99;
int WINAPI StatusCallback(int code, tg::PtrWord arg) {
    ++g_statusCalls;
    g_lastStatusCode = code;
    g_lastStatusArg = arg;
    return 1;
}

int g_errorCalls = 0;
std::vector<int> g_errorAnswers;
std::string g_errorDevice;
int ErrorCallback(const char* device, Channel) {
    g_errorDevice = device;
    int answer = g_errorCalls < static_cast<int>(g_errorAnswers.size()) ? g_errorAnswers[g_errorCalls] : IDCANCEL;
    ++g_errorCalls;
    return answer;
}

}  // namespace

TEST(Channel, FileIsCreatedOrAppendedAsAsked) {
    const std::string path = tgtest::TempDir("chan_file") + "\\out.prn";
    Channel c = PortOpenByName(path.c_str(), "doc", 1, nullptr);
    ASSERT_TRUE(c);
    EXPECT_EQ(PortKind(c), kKindFile);
    EXPECT_EQ(PortStartPage(c), 1);
    EXPECT_EQ(Write(c, "abc"), 3);
    EXPECT_EQ(PortEndPage(c), 1);
    EXPECT_EQ(PortClose(c), 1);
    c = PortOpenByName(path.c_str(), "doc", 0, nullptr);
    EXPECT_EQ(Write(c, "def"), 3);
    PortClose(c);
    EXPECT_EQ(ReadFileText(path), "abcdef");
    c = PortOpenByName(path.c_str(), "doc", 1, nullptr);
    EXPECT_EQ(Write(c, "x"), 1);
    PortClose(c);
    EXPECT_EQ(ReadFileText(path), "x");
}

TEST(Channel, PortsThatCannotBeOpenedFailTheOpen) {
    const std::string dir = tgtest::TempDir("chan_nofile");
    EXPECT_FALSE(PortOpenByName((dir + "\\missing\\out.prn").c_str(), "doc", 1, nullptr));
    EXPECT_FALSE(PortOpenByName("LPT77", "doc", 1, nullptr));
    // A serial port without its [ports] settings.
    WriteProfileStringA("ports", "COM9:", nullptr);
    EXPECT_FALSE(PortOpenByName("COM9", "doc", 1, nullptr));
    EXPECT_FALSE(PortOpenByName("ip:127.0.0.1:1", "doc", 1, nullptr));
}

TEST(Channel, SerialSettingsComeFromWinIni) {
    ASSERT_TRUE(WriteProfileStringA("ports", "COM8:", "9600,n,8,1,X"));
    int index = -1, settings = -1, flow = -1;
    EXPECT_TRUE(ReadComSettings("com8", &index, &settings, &flow));
    EXPECT_EQ(index, 7);
    EXPECT_EQ(settings, 7 * 32 + 3);
    EXPECT_EQ(flow, 1);
    WriteProfileStringA("ports", "COM8:", "9600,n,8");
    EXPECT_FALSE(ReadComSettings("COM8", &index, &settings, &flow));
    WriteProfileStringA("ports", "COM8:", nullptr);
    EXPECT_FALSE(ReadComSettings("COM8", &index, &settings, &flow));
    EXPECT_FALSE(ReadComSettings("COM10", &index, &settings, &flow));
}

TEST(Channel, JobReachesTheTcpListenerByteForByte) {
    for (const char* prefix : {"ip", "IP"}) {
        Listener listener;
        const std::string port = std::string(prefix) + ":127.0.0.1:" + std::to_string(listener.port());
        Channel c = PortOpenByName(port.c_str(), "job", 1, nullptr);
        ASSERT_TRUE(c) << port;
        EXPECT_EQ(PortKind(c), kKindPrintServer);
        std::string all;
        for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
        std::string big(40000, '\0');
        for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + 3);
        std::string job = "^XA^FO10,10^FDHello^FS^XZ\r\n";
        EXPECT_EQ(Write(c, job), job.size());
        EXPECT_EQ(Write(c, all), all.size());
        EXPECT_EQ(Write(c, big), big.size());
        EXPECT_EQ(PortClose(c), 1);
        EXPECT_EQ(listener.Finish(), job + all + big) << port;
    }
}

TEST(Channel, PrintServerAnswersLandInTheReceiveRing) {
    Listener printer("PONG");
    const std::string port = "IP:127.0.0.1:" + std::to_string(printer.port());
    Channel c = PortOpenByName(port.c_str(), "job", 1, nullptr);
    ASSERT_TRUE(c);
    EXPECT_EQ(Write(c, "PING"), 4);
    std::string answer;
    for (int i = 0; i < 100 && answer.size() < 4; ++i) {
        Sleep(20);
        Write(c, " ");  // each call hands over what has arrived
        char buf[16];
        answer.append(buf, PortReadReceived(buf, sizeof buf));
    }
    EXPECT_EQ(answer, "PONG");
    PortClose(c);
    EXPECT_EQ(printer.Finish().substr(0, 4), "PING");
}

TEST(Channel, CancelledWriteFailsEveryLaterWrite) {
    const std::string pipeName = "\\\\.\\pipe\\tagmaro_chan_cancel";
    HANDLE server;
    Channel c = OpenPipePort(pipeName, &server);
    ASSERT_TRUE(c);
    PortSetStatusCallback(c, StatusCallback);
    PortSetErrorCallback(c, ErrorCallback, nullptr);
    EXPECT_EQ(Write(c, "first"), 5);
    char buf[16];
    DWORD n = 0;
    ReadFile(server, buf, sizeof buf, &n, nullptr);
    EXPECT_EQ(std::string(buf, n), "first");
    CloseHandle(server);  // the device goes away

    g_errorCalls = 0;
    g_errorAnswers = {IDRETRY, IDCANCEL};
    g_statusCalls = 0;
    EXPECT_EQ(Write(c, "second"), 0);
    EXPECT_EQ(g_errorCalls, 2) << "one retry, then cancel";
    EXPECT_EQ(g_errorDevice, pipeName);
    EXPECT_EQ(g_statusCalls, 1);
    EXPECT_EQ(g_lastStatusCode, DS_JOB_CANCELLED);
    EXPECT_EQ(g_lastStatusArg, 0u);
    EXPECT_EQ(Write(c, "third"), 0);
    EXPECT_EQ(g_errorCalls, 2) << "a failed channel does not try again";
    EXPECT_EQ(PortStartPage(c), 0);
    EXPECT_FALSE(PortRelease(c)) << "a failed channel is not kept";
    EXPECT_EQ(PortKind(c), -1);
}

TEST(Channel, AbortStopsWritesUntilCleared) {
    const std::string dir = tgtest::TempDir("chan_abort");
    Channel first = PortOpenByName((dir + "\\a.prn").c_str(), "doc", 1, nullptr);
    Channel second = PortOpenByName((dir + "\\b.prn").c_str(), "doc", 1, nullptr);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(PortSetAbort(second, 1), 1);
    EXPECT_EQ(Write(second, "x"), 0);
    EXPECT_EQ(Write(first, "y"), 1);
    EXPECT_EQ(PortSetAbort(nullptr, 1), 1);  // the first channel of the table
    EXPECT_EQ(Write(first, "y"), 0);
    PortClose(first);
    PortClose(second);
}

TEST(Channel, KeptChannelSurvivesRelease) {
    const std::string path = tgtest::TempDir("chan_keep") + "\\k.prn";
    Channel c = PortOpenByName(path.c_str(), "doc", 1, nullptr);
    ASSERT_TRUE(c);
    EXPECT_EQ(PortSetKeepOpen(1, c), 1);
    EXPECT_EQ(PortRelease(c), c);
    EXPECT_EQ(PortOpenByName("ignored.prn", "doc", 1, c), c);
    EXPECT_EQ(Write(c, "kept"), 4);
    PortSetKeepOpen(0, c);
    EXPECT_EQ(PortRelease(c), nullptr);
    EXPECT_EQ(ReadFileText(path), "kept");
}

TEST(Channel, UnknownChannelsAndAFullTable) {
    Channel bogus = reinterpret_cast<Channel>(static_cast<tg::PtrWord>(0x1234));
    EXPECT_EQ(Write(bogus, "x"), 0);
    EXPECT_EQ(PortClose(bogus), 0);
    EXPECT_EQ(PortSetKeepOpen(1, bogus), 0);
    EXPECT_EQ(PortSetStatusCallback(bogus, StatusCallback), 0);
    EXPECT_EQ(PortSetErrorCallback(bogus, ErrorCallback, nullptr), 0);
    EXPECT_EQ(PortStartPage(bogus), 0);
    EXPECT_EQ(PortEndPage(bogus), 0);

    const std::string dir = tgtest::TempDir("chan_full");
    std::vector<Channel> open;
    for (int i = 0; i < kMaxChannels; ++i) {
        Channel c = PortOpenByName((dir + "\\f" + std::to_string(i)).c_str(), "doc", 1, nullptr);
        ASSERT_TRUE(c) << i;
        open.push_back(c);
    }
    EXPECT_FALSE(PortOpenByName((dir + "\\one_more").c_str(), "doc", 1, nullptr));
    for (Channel c : open) EXPECT_EQ(PortClose(c), 1);
    Channel again = PortOpenByName((dir + "\\one_more").c_str(), "doc", 1, nullptr);
    EXPECT_TRUE(again);
    PortClose(again);
}
