// tgdata: a label data server. It reads the rows of one query from an ODBC
// source and serves them to Tagdesk's database links, over DDE (service and
// topic) and over the pipe "<service>_<topic>":
//   item request: the current record's value of the column of that name
//                 (past the last record the end-of-data marker);
//   "__1Name", then "__2Name" until it answers "": the column names;
//   execute "GOTO TOP", "SKIP", "QUIT".
// Settings come from the command line or from tgdata.ini beside the
// program ([tgdata] Connection, Query, Service, Topic):
//   tgdata [-i ini] [-c connection] [-q query] [-s service] [-t topic]
// The query is the configured one only: requests are matched to columns.
#include <windows.h>
#include <ddeml.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "data_table.h"
#include "odbc_rows.h"
#include "tg_pipe.h"

namespace {

constexpr const char* kSection = "tgdata";
constexpr const char* kDefaultService = "LabelServer";
constexpr const char* kDefaultTopic = "LabelData";
constexpr DWORD kSettingMax = 2048;

struct Settings {
    std::string connection, query, service = kDefaultService, topic = kDefaultTopic;
};

std::string IniText(const std::string& ini, const char* key, const std::string& fallback) {
    std::string value(kSettingMax, '\0');
    const DWORD n = GetPrivateProfileStringA(kSection, key, fallback.c_str(), value.data(), kSettingMax, ini.c_str());
    value.resize(n);
    return value;
}

std::string ProgramFolderFile(const char* name) {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path);
    const std::size_t slash = folder.find_last_of("\\/");
    folder = slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
    return folder + name;
}

bool ReadSettings(int argc, char** argv, Settings& s) {
    std::string ini = ProgramFolderFile("tgdata.ini");
    for (int i = 1; i + 1 < argc; i += 2)
        if (std::strcmp(argv[i], "-i") == 0) ini = argv[i + 1];
    s.connection = IniText(ini, "Connection", "");
    s.query = IniText(ini, "Query", "");
    s.service = IniText(ini, "Service", s.service);
    s.topic = IniText(ini, "Topic", s.topic);
    for (int i = 1; i < argc; i += 2) {
        if (i + 1 >= argc) return false;
        const std::string option = argv[i], value = argv[i + 1];
        if (option == "-c") s.connection = value;
        else if (option == "-q") s.query = value;
        else if (option == "-s") s.service = value;
        else if (option == "-t") s.topic = value;
        else if (option != "-i") return false;
    }
    return !s.connection.empty() && !s.query.empty() && !s.service.empty() && !s.topic.empty();
}

tgdata::DataState* g_state = nullptr;
DWORD g_instance = 0;
HSZ g_topic = nullptr;
DWORD g_mainThread = 0;

void Quit() { PostThreadMessageA(g_mainThread, WM_QUIT, 0, 0); }

HDDEDATA CALLBACK DdeCallback(UINT type, UINT format, HCONV, HSZ s1, HSZ s2, HDDEDATA data, ULONG_PTR, ULONG_PTR) {
    if (!g_state) return nullptr;
    switch (type) {
    case XTYP_CONNECT: return reinterpret_cast<HDDEDATA>(DdeCmpStringHandles(s1, g_topic) == 0 ? TRUE : FALSE);
    case XTYP_EXECUTE: {
        char text[512] = {};
        DdeGetData(data, reinterpret_cast<LPBYTE>(text), sizeof text - 1, 0);
        const tgdata::ExecuteResult r = g_state->Execute(text);
        if (r == tgdata::ExecuteResult::Quit) Quit();
        return reinterpret_cast<HDDEDATA>(r == tgdata::ExecuteResult::Unknown ? DDE_FNOTPROCESSED : DDE_FACK);
    }
    case XTYP_REQUEST: {
        if (format != CF_TEXT) return nullptr;
        char item[256] = {};
        DdeQueryStringA(g_instance, s2, item, sizeof item, CP_WINANSI);
        const std::string answer = g_state->Request(item);
        return DdeCreateDataHandle(g_instance, reinterpret_cast<LPBYTE>(const_cast<char*>(answer.c_str())),
                                   static_cast<DWORD>(answer.size() + 1), 0, s2, CF_TEXT, 0);
    }
    default: return nullptr;
    }
}

// The pipe's messages, on its client threads.
class PipeAnswers : public tgcmd::PipeHandler {
public:
    int Execute(const char* text) override {
        if (g_state->Execute(text ? text : "") == tgdata::ExecuteResult::Quit) Quit();
        return 1;
    }
    int Request(const char* item, tgcmd::PipeReply& reply) override {
        reply.text = g_state->Request(item ? item : "");
        return 1;
    }
    // Clients come and go freely: the record position is the server's own.
    void ClientEvent(int) override {}
};

}  // namespace

int main(int argc, char** argv) {
    Settings s;
    if (!ReadSettings(argc, argv, s)) {
        std::fprintf(stderr, "usage: tgdata [-i ini] [-c connection] [-q query] [-s service] [-t topic]\n"
                             "(connection and query from the command line or [tgdata] of tgdata.ini)\n");
        return 64;
    }
    tgdata::Table table;
    std::string error;
    if (!tgdata::ReadRows(s.connection, s.query, table, error)) {
        std::fprintf(stderr, "tgdata: %s\n", error.c_str());
        return 2;
    }
    tgdata::DataState state(std::move(table));
    g_state = &state;
    g_mainThread = GetCurrentThreadId();
    MSG m;
    PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE);  // the thread's queue, for Quit

    if (DdeInitializeA(&g_instance, DdeCallback, APPCLASS_STANDARD | CBF_FAIL_ADVISES | CBF_FAIL_POKES, 0) !=
        DMLERR_NO_ERROR)
        g_instance = 0;
    HSZ service = nullptr;
    if (g_instance) {
        service = DdeCreateStringHandleA(g_instance, s.service.c_str(), CP_WINANSI);
        g_topic = DdeCreateStringHandleA(g_instance, s.topic.c_str(), CP_WINANSI);
        if (!DdeNameService(g_instance, service, nullptr, DNS_REGISTER))
            std::fprintf(stderr, "tgdata: the DDE service %s is not registered\n", s.service.c_str());
    }
    PipeAnswers answers;
    tgcmd::PipeServer* pipe = tgcmd::PipeServerStart(s.service + "_" + s.topic, &answers);
    if (!pipe) std::fprintf(stderr, "tgdata: the pipe %s_%s cannot be served\n", s.service.c_str(), s.topic.c_str());
    if (!pipe && !g_instance) return 3;

    while (GetMessageA(&m, nullptr, 0, 0) > 0) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
    if (pipe) tgcmd::PipeServerStop(pipe);
    if (g_instance) {
        DdeNameService(g_instance, service, nullptr, DNS_UNREGISTER);
        DdeFreeStringHandle(g_instance, service);
        DdeFreeStringHandle(g_instance, g_topic);
        DdeUninitialize(g_instance);
    }
    g_state = nullptr;
    return 0;
}
