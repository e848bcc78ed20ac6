// The drivers' port on an output channel: blocks, pages, keeping the channel
// between jobs, and the operator's Cancel in the write-error dialog.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "oracle.h"
#include "process_windows.h"
#include "test_ports.h"
#include "tg_channel_port.h"

namespace {

int g_cancelReports = 0;
int WINAPI CountCancels(int code, tg::PtrWord arg) {
    if (code == DS_JOB_CANCELLED && arg == 0) ++g_cancelReports;
    return 1;
}

bool Write(tgchan::ChannelPort& port, const std::string& s) { return port.Write(s.data(), s.size()); }

}  // namespace

TEST(ChannelPort, LongStreamsGoOutWholeInBlocks) {
    const std::string path = tgtest::TempDir("chanport_blocks") + "\\job.prn";
    std::string stream(3 * tgchan::ChannelPort::kBlockSize + 123, '\0');
    for (std::size_t i = 0; i < stream.size(); ++i) stream[i] = static_cast<char>(i * 31 + i / 251);
    tgchan::ChannelPort port;
    ASSERT_TRUE(port.Open(path, "doc", true));
    EXPECT_TRUE(port.IsOpen());
    EXPECT_TRUE(Write(port, stream));
    port.Close();
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(ReadFileText(path), stream);

    ASSERT_TRUE(port.Open(path, "doc", false));
    EXPECT_TRUE(Write(port, "more"));
    port.Close();
    EXPECT_EQ(ReadFileText(path), stream + "more") << "without overwrite the file is appended to";
    EXPECT_FALSE(Write(port, "x")) << "a closed port writes nothing";
}

TEST(ChannelPort, AKeptChannelServesTheNextJobUntilItIsClosed) {
    const std::string path = tgtest::TempDir("chanport_kept") + "\\job.prn";
    tgchan::ChannelPort port;
    port.SetKeepOpen(1);
    ASSERT_TRUE(port.Open(path, "doc", true));
    Write(port, "first ");
    port.Close();
    ASSERT_TRUE(port.Open(path, "doc", true)) << "the kept channel, not a new file";
    Write(port, "second");
    port.SetKeepOpen(0);
    port.Close();
    EXPECT_EQ(ReadFileText(path), "first second");

    port.SetKeepOpen(1);
    ASSERT_TRUE(port.Open(path, "doc", true));
    Write(port, "third");
    port.Close();
    port.CloseKept();
    port.SetKeepOpen(0);
    ASSERT_TRUE(port.Open(path, "doc", true)) << "a new file after the kept channel was closed";
    port.Close();
    EXPECT_EQ(ReadFileText(path), "");
}

TEST(ChannelPort, CancelInTheWriteErrorDialogFailsEveryLaterWrite) {
    const std::string pipeName = "\\\\.\\pipe\\tagmaro_chanport_cancel";
    HANDLE server = CreateNamedPipeA(pipeName.c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096,
                                     0, nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    g_cancelReports = 0;
    tgchan::ChannelPort port;
    port.SetStatusCallback(CountCancels);
    ASSERT_TRUE(port.Open(pipeName, "doc", false));
    ConnectNamedPipe(server, nullptr);
    CloseHandle(server);  // the device went away
    std::thread operatorThread([] {
        for (int i = 0; i < 500; ++i) {
            HWND dialog = tgtest::FindProcessWindow(GetCurrentProcessId(), nullptr, "Critical Error!");
            if (dialog && IsWindowVisible(dialog)) {
                PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
                return;
            }
            Sleep(10);
        }
    });
    EXPECT_FALSE(Write(port, "lost"));
    operatorThread.join();
    EXPECT_TRUE(port.Cancelled());
    EXPECT_EQ(g_cancelReports, 1) << "the host hears of the cancelled job";
    EXPECT_FALSE(Write(port, "after")) << "no second dialog: the channel has failed";
    port.Close();

    const std::string path = tgtest::TempDir("chanport_cancel") + "\\next.prn";
    ASSERT_TRUE(port.Open(path, "doc", true));
    EXPECT_FALSE(port.Cancelled()) << "a new job starts afresh";
    EXPECT_TRUE(Write(port, "next"));
    port.Close();
    EXPECT_EQ(ReadFileText(path), "next");
}

TEST(ChannelPort, AnAbortStopsTheWritesOfTheOpenJob) {
    const std::string path = tgtest::TempDir("chanport_abort") + "\\job.prn";
    tgchan::ChannelPort port;
    ASSERT_TRUE(port.Open(path, "doc", true));
    EXPECT_TRUE(Write(port, "A"));
    port.SetAbort();
    EXPECT_FALSE(Write(port, "B"));
    EXPECT_FALSE(port.Cancelled());
    port.Close();
    EXPECT_EQ(ReadFileText(path), "A");
}
