// The test host program as a separate process: a real window with the
// command server and recorded collaborators, reached over DDE and the pipe.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace cmdtest {

std::string BinDir();

// A name no other test run uses at the same moment.
std::string UniqueName(const std::string& stem);

class HostProcess {
public:
    HostProcess() = default;
    HostProcess(const HostProcess&) = delete;
    HostProcess& operator=(const HostProcess&) = delete;
    ~HostProcess() { Stop(); }

    // Starts the host beside a label.ini with these [DDEserver] lines (none
    // for empty texts) and waits until its pipe answers.
    bool Start(const std::string& dirName, const std::string& serverName, const std::string& serverTopic);
    // QUIT over the pipe; the process is ended only when it does not go.
    void Stop();
    bool Running() const { return process_ != nullptr; }
    std::string Service() const { return service_; }
    std::string Topic() const { return topic_; }
    std::string Pipe() const { return service_ + "_" + topic_; }
    // The host's recorded calls so far.
    std::vector<std::string> Log() const;
    // Whether the log holds the line, waiting up to kLogWaitMs for it.
    bool LogHas(const std::string& line) const;
    static constexpr DWORD kLogWaitMs = 10000;
    static constexpr DWORD kLogPollMs = 20;
    DWORD ExitCode() const { return exitCode_; }

private:
    HANDLE process_ = nullptr;
    std::string service_, topic_, log_;
    DWORD exitCode_ = STILL_ACTIVE;
};

struct ProgramResult {
    DWORD exitCode = 0xFFFFFFFF;
    std::string output;  // standard output
};
// Runs one of the client programs of the program directory.
ProgramResult RunClient(const std::string& exe, const std::vector<std::string>& args, DWORD timeoutMs = 60000);

}  // namespace cmdtest
