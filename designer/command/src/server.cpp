// Start and stop of the command server, the DDE service's callback, and the
// hand-off of pipe messages to the user-interface thread. Every pipe job
// has its own completion event and is shared by the pipe thread and the
// user-interface thread until both are done with it; the main window only
// runs jobs it finds in the table of jobs still wanted.
#include <windows.h>

#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "tg_command.h"
#include "tg_command_interp.h"
#include "tg_pump.h"
#include "tg_server_links.h"

namespace tgcmd {

CommandJob::~CommandJob() {
    if (done) CloseHandle(done);
}

namespace {

constexpr DWORD kDdeFlags = APPCMD_FILTERINITS | CBF_FAIL_SELFCONNECTIONS | CBF_FAIL_ADVISES | CBF_FAIL_POKES;
static_assert(kDdeFlags == 0x15020, "DDE server flags");

class JobHandler : public PipeHandler {
public:
    int Execute(const char* text) override { return Run(false, text, nullptr); }
    int Request(const char* item, PipeReply& reply) override { return Run(true, item, &reply); }
    void ClientEvent(int event) override;

private:
    int Run(bool request, const char* text, PipeReply* reply);
};

struct ServerState {
    bool starting = false;
    CommandHost host;
    std::unique_ptr<CommandInterpreter> interpreter;
    ServerNames names;
    DWORD ddeInstance = 0;
    HSZ service = nullptr;
    HSZ topic = nullptr;
    PipeServer* pipe = nullptr;
    JobHandler handler;
    std::atomic<HWND> window{nullptr};
    std::atomic<int> pipeClients{0};
    // Set at stop: pipe threads stop waiting for their jobs.
    HANDLE stop = nullptr;
    std::mutex jobsLock;
    std::map<CommandJob*, std::shared_ptr<CommandJob>> jobs;  // posted, not yet taken
};

ServerState& S() {
    static ServerState state;
    return state;
}

void JobHandler::ClientEvent(int event) {
    if (event == 0)
        ++S().pipeClients;
    else
        --S().pipeClients;
}

int JobHandler::Run(bool request, const char* text, PipeReply* reply) {
    ServerState& s = S();
    HWND window = s.window.load();
    if (!window || !s.stop) return 0;
    std::shared_ptr<CommandJob> job;
    try {
        job = std::make_shared<CommandJob>();
        job->request = request;
        job->text = text;
    } catch (...) {
        return 0;
    }
    job->done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (!job->done) return 0;
    CommandJob* key = job.get();
    {
        std::lock_guard<std::mutex> lock(s.jobsLock);
        s.jobs[key] = job;
    }
    auto withdraw = [&] {
        std::lock_guard<std::mutex> lock(s.jobsLock);
        s.jobs.erase(key);
    };
    if (!PostMessageA(window, WM_COMMAND, request ? kCmdPipeRequest : kCmdPipeExecute, reinterpret_cast<LPARAM>(key))) {
        withdraw();
        return 0;
    }
    HANDLE waits[2] = {job->done, s.stop};
    if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0) {
        // Stopping: a job the window has not taken yet is withdrawn; one it
        // runs now stays alive with it.
        withdraw();
        return 0;
    }
    if (reply) *reply = std::move(job->reply);
    return job->result;
}

std::string ReadKey(const char* key, const char* def, const std::string& ini) {
    char value[kServerNameMax + 1] = {};
    GetPrivateProfileStringA("DDEserver", key, def, value, sizeof value, ini.c_str());
    std::string text = value[0] ? value : def;
    return Upper(text);
}

std::string TextOfItem(HSZ item) {
    char text[kDdeItemMax + 1] = {};
    DdeQueryStringA(S().ddeInstance, item, text, sizeof text, CP_WINANSI);
    return text;
}

HDDEDATA TextData(const std::string& text, HSZ item, UINT format) {
    std::string t = text.substr(0, kReplyTextMax);
    return DdeCreateDataHandle(S().ddeInstance, reinterpret_cast<LPBYTE>(const_cast<char*>(t.c_str())),
                               static_cast<DWORD>(t.size() + 1), 0, item, format, 0);
}

HDDEDATA DdeExecute(HDDEDATA data) {
    ServerState& s = S();
    DWORD size = DdeGetData(data, nullptr, 0, 0);
    std::vector<char> line(size + 1, 0);
    if (size) DdeGetData(data, reinterpret_cast<LPBYTE>(line.data()), size, 0);
    // A longer line runs as far as the exchange buffer holds it.
    if (line.size() > kDdeExecuteMax) line[kDdeExecuteMax] = 0;
    int result = s.interpreter->RunCommand(line.data());
    return reinterpret_cast<HDDEDATA>(static_cast<ULONG_PTR>(result ? 1 : 0));
}

HDDEDATA DdeRequest(HSZ item, UINT format) {
    ServerState& s = S();
    RequestReply reply;
    if (!s.interpreter->RequestItem(TextOfItem(item).c_str(), reply)) return nullptr;
    if (reply.isBlock)
        return DdeCreateDataHandle(s.ddeInstance, reply.block.data(), static_cast<DWORD>(reply.block.size()), 0, item,
                                   format, 0);
    return TextData(reply.text, item, format);
}

}  // namespace

ServerNames ReadServerNames(const std::string& iniPath) {
    ServerNames n;
    n.service = ReadKey("ServerName", kDefaultServerName, iniPath);
    n.topic = ReadKey("ServerTopic", kDefaultServerTopic, iniPath);
    n.pipe = MakePipeName(n.service + "_" + n.topic);
    return n;
}

HDDEDATA CALLBACK DdeServerCallback(UINT type, UINT format, HCONV, HSZ string1, HSZ string2, HDDEDATA data,
                                    ULONG_PTR, ULONG_PTR) {
    ServerState& s = S();
    if (s.starting || !s.interpreter) return nullptr;
    if (type == XTYP_CONNECT_CONFIRM) return reinterpret_cast<HDDEDATA>(1);
    if (type == XTYP_DISCONNECT) return nullptr;
    if (!s.topic || DdeCmpStringHandles(string1, s.topic) != 0) return nullptr;
    if (format != 0 && format != CF_TEXT && format != CF_DIB) return nullptr;
    try {
        switch (type) {
        case XTYP_CONNECT: return reinterpret_cast<HDDEDATA>(TRUE);
        case XTYP_EXECUTE: return DdeExecute(data);
        case XTYP_REQUEST: return DdeRequest(string2, format);
        default: return nullptr;
        }
    } catch (...) {
        return nullptr;
    }
}

PipeServer* StartCommandServer(const CommandHost& host, const std::string& iniPath, HWND mainWindow) {
    ServerState& s = S();
    s.starting = true;
    s.host = host;
    s.interpreter = std::make_unique<CommandInterpreter>(host);
    s.names = ReadServerNames(iniPath);
    if (host.shell) host.shell->StoreServerNames(s.names.service, s.names.topic);
    s.window = mainWindow;
    if (DdeInitializeA(&s.ddeInstance, DdeServerCallback, kDdeFlags, 0) == DMLERR_NO_ERROR) {
        s.service = DdeCreateStringHandleA(s.ddeInstance, s.names.service.c_str(), CP_WINANSI);
        s.topic = DdeCreateStringHandleA(s.ddeInstance, s.names.topic.c_str(), CP_WINANSI);
        if (s.service) DdeNameService(s.ddeInstance, s.service, nullptr, DNS_REGISTER);
    } else {
        s.ddeInstance = 0;  // the program runs without the DDE service
    }
    StartServerLinks(iniPath, host.shell);
    s.pipeClients = 0;
    if (!s.stop) s.stop = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ResetEvent(s.stop);
    s.pipe = PipeServerStart(s.names.pipe, &s.handler);
    s.starting = false;
    return s.pipe;
}

void SetCommandWindow(HWND mainWindow) { S().window = mainWindow; }

void StopCommandServer() {
    ServerState& s = S();
    if (s.stop) SetEvent(s.stop);
    if (s.ddeInstance) {
        if (s.service) DdeNameService(s.ddeInstance, s.service, nullptr, DNS_UNREGISTER);
        if (s.topic) DdeFreeStringHandle(s.ddeInstance, s.topic);
        if (s.service) DdeFreeStringHandle(s.ddeInstance, s.service);
        DdeUninitialize(s.ddeInstance);
    }
    s.ddeInstance = 0;
    s.service = s.topic = nullptr;
    StopServerLinks();
    // The stop event stays: pipe threads that outlive a slow stop still wait on it.
    if (s.pipe) PipeServerStop(s.pipe);
    s.pipe = nullptr;
    {
        std::lock_guard<std::mutex> lock(s.jobsLock);
        s.jobs.clear();
    }
    s.window = nullptr;
    s.interpreter.reset();
}

bool HandleCommandJobMessage(WPARAM wParam, LPARAM lParam) {
    UINT id = LOWORD(wParam);
    if (id != kCmdPipeRequest && id != kCmdPipeExecute) return false;
    ServerState& s = S();
    std::shared_ptr<CommandJob> job;
    {
        std::lock_guard<std::mutex> lock(s.jobsLock);
        auto at = s.jobs.find(reinterpret_cast<CommandJob*>(lParam));
        if (at != s.jobs.end()) {
            job = std::move(at->second);
            s.jobs.erase(at);
        }
    }
    // Not a job of ours (or one given up): nothing to run.
    if (!job) return true;
    if (job->request)
        RequestItemOnMainThread(job.get());
    else
        RunCommandOnMainThread(job.get());
    return true;
}

void RunCommandOnMainThread(CommandJob* job) {
    ServerState& s = S();
    try {
        std::vector<char> line(job->text.begin(), job->text.end());
        line.push_back(0);
        job->result = s.interpreter ? s.interpreter->RunCommand(line.data()) : 0;
    } catch (...) {
        job->result = 0;
    }
    SetEvent(job->done);
}

void RequestItemOnMainThread(CommandJob* job) {
    ServerState& s = S();
    try {
        RequestReply reply;
        job->result = s.interpreter ? s.interpreter->RequestItem(job->text.c_str(), reply) : 0;
        job->reply.isBlock = reply.isBlock;
        job->reply.text = std::move(reply.text);
        job->reply.block = std::move(reply.block);
        if (job->reply.text.size() > kReplyTextMax) job->reply.text.resize(kReplyTextMax);
    } catch (...) {
        job->result = 0;
        job->reply = PipeReply{};
    }
    SetEvent(job->done);
}

int LinksUseDde() { return S().pipeClients < 1 ? 1 : 0; }

int PipeClientCount() { return S().pipeClients; }

const ServerNames& CurrentServerNames() { return S().names; }

void PumpPendingMessages(HWND printCancelWindow) { tg::PumpMessages(nullptr, printCancelWindow); }

}  // namespace tgcmd
