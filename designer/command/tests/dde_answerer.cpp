// A database server program for the links tests: a DDE server in a process
// of its own, as the links meet one. Two DDE instances in one process share
// its atoms, and Wine then lets an item's name go while the server reads it.
//   tg_dde_answerer service topic ready-event stop-event log ITEM=VALUE...
// A value "@EOF" is the end-of-data marker. Once the stop event is set the
// executes it was sent are written to the log, one a line, and the number
// of item requests it answered to the log's name with ".requests".
#include <windows.h>

#include <cstdio>
#include <map>
#include <string>

#include "dde_server.h"
#include "tg_server_links.h"

int main(int argc, char** argv) {
    if (argc < 6) return 2;
    std::map<std::string, std::string> answers;
    for (int i = 6; i < argc; ++i) {
        const std::string pair = argv[i];
        const std::size_t eq = pair.find('=');
        if (eq == std::string::npos) return 2;
        const std::string value = pair.substr(eq + 1);
        answers[pair.substr(0, eq)] = value == "@EOF" ? tgcmd::kEndOfDataMarker : value;
    }
    HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[3]);
    HANDLE stop = OpenEventA(SYNCHRONIZE, FALSE, argv[4]);
    if (!ready || !stop) return 3;
    cmdtest::DdeServerThread dde;
    if (!dde.Start(argv[1], argv[2], answers)) return 4;
    SetEvent(ready);
    WaitForSingleObject(stop, INFINITE);
    dde.Stop();
    FILE* log = std::fopen(argv[5], "w");
    if (!log) return 5;
    for (const std::string& e : dde.Executes()) std::fprintf(log, "%s\n", e.c_str());
    std::fclose(log);
    FILE* requests = std::fopen((std::string(argv[5]) + ".requests").c_str(), "w");
    if (!requests) return 5;
    std::fprintf(requests, "%d\n", dde.Requests());
    std::fclose(requests);
    CloseHandle(ready);
    CloseHandle(stop);
    return 0;
}
