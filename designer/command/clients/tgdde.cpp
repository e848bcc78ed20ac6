// tgdde: talks to Tagdesk's DDE service from a script.
//   tgdde [-s service] [-t topic] [-w ms] [-f text|dib] [-o file] {-x command | -r item} ...
// Each -x sends an execute and prints "1" when it was accepted, else "0"
// with the status bits; each -r sends a request and prints its text (or,
// with -o, appends its bytes to the file). Exit code: 0 when everything was
// answered, 1 without a conversation, 2 when an item gave no data, 3 when an
// execute went unanswered.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "client_args.h"
#include "dde_client.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: tgdde [-s service] [-t topic] [-w ms] [-f text|dib] [-o file] {-x command | -r item} ...\n");
    return 64;
}

}  // namespace

int main(int argc, char** argv) {
    tgclient::ClientArgs args;
    if (!tgclient::ReadClientArgs(argc, argv, "stwfo", args)) return Usage();
    const std::string service = args.Option("-s", "TAGMARO"), topic = args.Option("-t", "COMMAND");
    const std::string out = args.Option("-o", "");
    const DWORD timeout = static_cast<DWORD>(std::strtoul(args.Option("-w", "10000").c_str(), nullptr, 10));
    const UINT format = args.Option("-f", "text") == "dib" ? CF_DIB : CF_TEXT;
    tgdde::DdeClient client;
    if (!client.Connect(service, topic)) {
        std::fprintf(stderr, "tgdde: no conversation with %s|%s\n", service.c_str(), topic.c_str());
        return 1;
    }
    int code = 0;
    bool first = true;
    for (const tgclient::Step& s : args.steps) {
        // Each step on a conversation of its own: under load Wine's DDE can
        // deliver a late message of one transaction while the next one waits
        // on the same conversation, which then fails or, asked again, runs
        // twice. A late message to a conversation that has ended is dropped.
        if (!first && !client.Connect(service, topic)) {
            std::fprintf(stderr, "tgdde: no conversation with %s|%s\n", service.c_str(), topic.c_str());
            std::printf(s.execute ? "0 0\n" : "\n");
            if (code == 0) code = s.execute ? 3 : 2;
            continue;
        }
        first = false;
        if (s.execute) {
            tgdde::ExecuteResult r = client.Execute(s.text, timeout);
            if (r.accepted)
                std::printf("1\n");
            else
                std::printf("0 %u\n", r.status);
            if (!r.answered && code == 0) code = 3;
            continue;
        }
        std::vector<std::uint8_t> data;
        if (!client.Request(s.text, data, format, timeout)) {
            std::printf("\n");
            if (code == 0) code = 2;
            continue;
        }
        if (!out.empty()) {
            FILE* f = std::fopen(out.c_str(), "ab");
            if (f) {
                std::fwrite(data.data(), 1, data.size(), f);
                std::fclose(f);
            }
            std::printf("%u\n", static_cast<unsigned>(data.size()));
        } else {
            std::string text(data.begin(), data.end());
            std::printf("%s\n", text.substr(0, text.find('\0')).c_str());
        }
    }
    std::fflush(stdout);
    return code;
}
