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

#include "dde_client.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: tgdde [-s service] [-t topic] [-w ms] [-f text|dib] [-o file] {-x command | -r item} ...\n");
    return 64;
}

}  // namespace

int main(int argc, char** argv) {
    std::string service = "TAGMARO", topic = "COMMAND", out;
    DWORD timeout = 10000;
    UINT format = CF_TEXT;
    struct Step {
        bool execute;
        std::string text;
    };
    std::vector<Step> steps;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (i + 1 >= argc) return Usage();
        std::string v = argv[++i];
        if (a == "-s") service = v;
        else if (a == "-t") topic = v;
        else if (a == "-w") timeout = static_cast<DWORD>(std::strtoul(v.c_str(), nullptr, 10));
        else if (a == "-f") format = v == "dib" ? CF_DIB : CF_TEXT;
        else if (a == "-o") out = v;
        else if (a == "-x") steps.push_back({true, v});
        else if (a == "-r") steps.push_back({false, v});
        else return Usage();
    }
    if (steps.empty()) return Usage();
    tgdde::DdeClient client;
    if (!client.Connect(service, topic)) {
        std::fprintf(stderr, "tgdde: no conversation with %s|%s\n", service.c_str(), topic.c_str());
        return 1;
    }
    int code = 0;
    for (const Step& s : steps) {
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
