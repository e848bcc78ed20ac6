#include "host_process.h"
#include "process_windows.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "oracle.h"
#include "tg_pipe.h"

namespace cmdtest {

std::string BinDir() {
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, sizeof self);
    std::string bin(self);
    return bin.substr(0, bin.find_last_of('\\'));
}

std::string UniqueName(const std::string& stem) {
    static LONG counter = 0;
    return stem + std::to_string(GetCurrentProcessId()) + "X" + std::to_string(InterlockedIncrement(&counter));
}

namespace {

std::string Quote(const std::string& s) { return "\"" + s + "\""; }

bool Launch(const std::string& exe, const std::string& args, HANDLE out, PROCESS_INFORMATION& pi) {
    STARTUPINFOA si{};
    si.cb = sizeof si;
    if (out) {
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdOutput = out;
        si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    }
    return tgtest::CreateTestProcess(exe.c_str(), Quote(exe) + (args.empty() ? "" : " " + args), out != nullptr,
                                     nullptr, si, pi);
}

}  // namespace

bool HostProcess::Start(const std::string& dirName, const std::string& serverName, const std::string& serverTopic) {
    std::string dir = tgtest::TempDir(dirName);
    std::string ini = dir + "\\label.ini";
    {
        std::ofstream f(ini, std::ios::binary);
        f << "[DDEserver]\r\n";
        if (!serverName.empty()) f << "ServerName=" << serverName << "\r\n";
        if (!serverTopic.empty()) f << "ServerTopic=" << serverTopic << "\r\n";
    }
    log_ = dir + "\\host.log";
    DeleteFileA(log_.c_str());
    auto upper = [](std::string s) {
        CharUpperBuffA(&s[0], static_cast<DWORD>(s.size()));
        return s;
    };
    service_ = upper(serverName.empty() ? "TAGMARO" : serverName.substr(0, 78));
    topic_ = upper(serverTopic.empty() ? "COMMAND" : serverTopic.substr(0, 78));
    PROCESS_INFORMATION pi{};
    if (!Launch(BinDir() + "\\tg_command_testhost.exe", "--ini " + Quote(ini) + " --log " + Quote(log_), nullptr, pi))
        return false;
    CloseHandle(pi.hThread);
    process_ = pi.hProcess;
    std::string pipe = tgcmd::MakePipeName(Pipe());
    for (int i = 0; i < 400; ++i) {
        const std::vector<std::string> lines = Log();
        if (std::find(lines.begin(), lines.end(), "started") != lines.end()) return WaitNamedPipeA(pipe.c_str(), 5000) != FALSE;
        if (WaitForSingleObject(process_, 50) == WAIT_OBJECT_0) break;
    }
    Stop();
    return false;
}

void HostProcess::Stop() {
    if (!process_) return;
    if (tgcmd::PipeClient* c = tgcmd::PipeConnect(Pipe(), 2000)) {
        tgcmd::PipeExecute(c, "QUIT");
        tgcmd::PipeClose(c);
    }
    if (WaitForSingleObject(process_, 20000) != WAIT_OBJECT_0) TerminateProcess(process_, 99);
    WaitForSingleObject(process_, 5000);
    GetExitCodeProcess(process_, &exitCode_);
    CloseHandle(process_);
    process_ = nullptr;
}

std::vector<std::string> HostProcess::Log() const {
    std::ifstream f(log_, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(f, line)) lines.push_back(line);
    return lines;
}

bool HostProcess::LogHas(const std::string& line) const {
    // Commands the server posts to the host's window are logged after the
    // answer went out: wait a bounded time for the line.
    const DWORD start = GetTickCount();
    for (;;) {
        const std::vector<std::string> lines = Log();
        if (std::find(lines.begin(), lines.end(), line) != lines.end()) return true;
        if (GetTickCount() - start > kLogWaitMs) return false;
        Sleep(kLogPollMs);
    }
}

ProgramResult RunClient(const std::string& exe, const std::vector<std::string>& args, DWORD timeoutMs) {
    ProgramResult r;
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &sa, 0)) return r;
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    std::string line;
    for (const auto& a : args) line += (line.empty() ? "" : " ") + Quote(a);
    PROCESS_INFORMATION pi{};
    bool started = Launch(BinDir() + "\\" + exe, line, writeEnd, pi);
    CloseHandle(writeEnd);
    if (!started) {
        CloseHandle(readEnd);
        return r;
    }
    char buf[4096];
    DWORD n = 0;
    while (ReadFile(readEnd, buf, sizeof buf, &n, nullptr) && n) r.output.append(buf, n);
    CloseHandle(readEnd);
    if (WaitForSingleObject(pi.hProcess, timeoutMs) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 98);
    GetExitCodeProcess(pi.hProcess, &r.exitCode);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    r.output.erase(std::remove(r.output.begin(), r.output.end(), '\r'), r.output.end());
    return r;
}

}  // namespace cmdtest
