// A DDE server on a thread of its own, as another program would serve:
// it records the executes it is sent and answers requests from a table.
#pragma once
#include <windows.h>
#include <ddeml.h>

#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace cmdtest {

class DdeServerThread {
public:
    DdeServerThread() = default;
    DdeServerThread(const DdeServerThread&) = delete;
    DdeServerThread& operator=(const DdeServerThread&) = delete;
    ~DdeServerThread() { Stop(); }

    // Registers the service and serves the topic; false when it cannot.
    // Items not in the table are answered with the text "unknown".
    bool Start(const std::string& service, const std::string& topic,
               const std::map<std::string, std::string>& answers = {});
    void Stop();
    std::vector<std::string> Executes();
    // The item requests it answered.
    int Requests();
    // The executes once at least count came, or after ms.
    std::vector<std::string> WaitForExecutes(std::size_t count, DWORD ms = 30000);

private:
    static HDDEDATA CALLBACK Callback(UINT type, UINT format, HCONV, HSZ s1, HSZ s2, HDDEDATA data, ULONG_PTR,
                                      ULONG_PTR);
    void Serve(HANDLE ready);

    static DdeServerThread* current_;
    std::string serviceName_, topicName_;
    std::map<std::string, std::string> answers_;
    DWORD instance_ = 0;
    HSZ service_ = nullptr, topic_ = nullptr;
    DWORD threadId_ = 0;
    bool serving_ = false;
    std::thread thread_;
    std::mutex lock_;
    std::vector<std::string> executes_;
    int requests_ = 0;
};

}  // namespace cmdtest
