// Requests per second through the command pipe for 1, 10 and 100 clients,
// against the test host program (a real window and message loop). Not a
// test: run it by hand, e.g. build/x86_64/wine-run build/x86_64/bin/bench_command.exe
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "host_process.h"
#include "tg_pipe.h"

namespace {

constexpr int kRequestsPerRound = 20000;

tgcmd::PipeClient* Connect(const std::string& pipe) {
    for (int i = 0; i < 1500; ++i) {
        if (tgcmd::PipeClient* c = tgcmd::PipeConnect(pipe, 2000)) return c;
        Sleep(20);
    }
    return nullptr;
}

}  // namespace

int main() {
    cmdtest::HostProcess host;
    std::string name = cmdtest::UniqueName("tgbench");
    if (!host.Start(name, name, "bench")) {
        std::fprintf(stderr, "bench_command: the test host did not start\n");
        return 1;
    }
    for (int clients : {1, 10, 100}) {
        const int each = kRequestsPerRound / clients;
        std::vector<tgcmd::PipeClient*> conns;
        for (int i = 0; i < clients; ++i) conns.push_back(Connect(host.Pipe()));
        std::atomic<int> failed{0};
        auto start = std::chrono::steady_clock::now();
        std::vector<std::thread> threads;
        for (int i = 0; i < clients; ++i)
            threads.emplace_back([&, i] {
                std::vector<char> buf(tgcmd::kPipeRequestBlockSize);
                for (int j = 0; j < each; ++j) {
                    std::string item = "EXPANDDATE " + std::to_string(i) + "/" + std::to_string(j);
                    if (!conns[i] || tgcmd::PipeRequest(conns[i], item.c_str(), buf.data(), buf.size(), nullptr) <= 0)
                        ++failed;
                }
            });
        for (auto& t : threads) t.join();
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("%3d clients: %6d requests in %6.2f s = %8.0f requests/s (%d failed)\n", clients,
                    each * clients, seconds, each * clients / seconds, failed.load());
        std::fflush(stdout);
        for (auto* c : conns)
            if (c) tgcmd::PipeClose(c);
    }
    return 0;
}
