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

#include "tg_pipe.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: tgpipe [-p pipe] [-w ms] [-o file] {-x command | -r item} ...\n");
    return 64;
}

}  // namespace

int main(int argc, char** argv) {
    std::string name = "TAGMARO_COMMAND", out;
    DWORD timeout = tgcmd::kPipeDefaultTimeoutMs;
    struct Step {
        bool execute;
        std::string text;
    };
    std::vector<Step> steps;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (i + 1 >= argc) return Usage();
        std::string v = argv[++i];
        if (a == "-p") name = v;
        else if (a == "-w") timeout = static_cast<DWORD>(std::strtoul(v.c_str(), nullptr, 10));
        else if (a == "-o") out = v;
        else if (a == "-x") steps.push_back({true, v});
        else if (a == "-r") steps.push_back({false, v});
        else return Usage();
    }
    if (steps.empty()) return Usage();
    tgcmd::PipeClient* client = tgcmd::PipeConnect(name, timeout);
    if (!client) {
        std::fprintf(stderr, "tgpipe: cannot open %s\n", tgcmd::MakePipeName(name).c_str());
        return 1;
    }
    int code = 0;
    for (const Step& s : steps) {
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
