// tgpipe: talks to Tagdesk's command pipe from a script.
//   tgpipe [-p pipe] [-w ms] [-o file] {-x command | -r item} ...
// The pipe is "\\.\pipe\" + the name (default TAGMARO_COMMAND) unless the
// name begins with two backslashes. Each -x sends an execute and prints the
// server's "1"; each -r sends a request and prints its text reply (or, with
// -o, appends the reply's bytes to the file and prints their count). Exit
// code: 0 when everything was answered, 1 when the pipe cannot be opened,
// 2 when a transfer failed.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "client_args.h"
#include "tg_pipe.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: tgpipe [-p pipe] [-w ms] [-o file] {-x command | -r item} ...\n");
    return 64;
}

}  // namespace

int main(int argc, char** argv) {
    tgclient::ClientArgs args;
    if (!tgclient::ReadClientArgs(argc, argv, "pwo", args)) return Usage();
    const std::string name = args.Option("-p", "TAGMARO_COMMAND"), out = args.Option("-o", "");
    const DWORD timeout = static_cast<DWORD>(
        std::strtoul(args.Option("-w", std::to_string(tgcmd::kPipeDefaultTimeoutMs)).c_str(), nullptr, 10));
    tgcmd::PipeClient* client = tgcmd::PipeConnect(name, timeout);
    if (!client) {
        std::fprintf(stderr, "tgpipe: cannot open %s\n", tgcmd::MakePipeName(name).c_str());
        return 1;
    }
    int code = 0;
    for (const tgclient::Step& s : args.steps) {
        if (s.execute) {
            int r = tgcmd::PipeExecute(client, s.text.c_str());
            if (r == 0) {
                std::printf("1\n");
            } else {
                std::fprintf(stderr, "tgpipe: execute failed (%d)\n", r);
                code = 2;
                break;
            }
            continue;
        }
        HGLOBAL block = nullptr;
        int n = tgcmd::PipeRequest(client, s.text.c_str(), nullptr, 0, &block);
        if (n < 0) {
            std::fprintf(stderr, "tgpipe: request failed (%d)\n", n);
            code = 2;
            break;
        }
        const char* bytes = static_cast<const char*>(GlobalLock(block));
        if (!out.empty()) {
            FILE* f = std::fopen(out.c_str(), "ab");
            if (f) {
                std::fwrite(bytes, 1, static_cast<std::size_t>(n), f);
                std::fclose(f);
            }
            std::printf("%d\n", n);
        } else {
            std::printf("%s\n", std::string(bytes, strnlen(bytes, static_cast<std::size_t>(n))).c_str());
        }
        GlobalUnlock(block);
        GlobalFree(block);
    }
    tgcmd::PipeEndConversation(client);
    tgcmd::PipeClose(client);
    std::fflush(stdout);
    return code;
}
