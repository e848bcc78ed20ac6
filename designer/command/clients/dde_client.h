// A DDEML client conversation, as the command line client and the tests use
// it: synchronous requests and executes, with the queue drained after each
// transaction so that no late acknowledgement is taken for the next reply.
#pragma once
#include <windows.h>
#include <ddeml.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tgdde {

struct ExecuteResult {
    bool answered = false;  // the server acknowledged or refused it in time
    bool accepted = false;  // the positive acknowledgement
    unsigned status = 0;    // the application status bits of the answer
};

class DdeClient {
public:
    DdeClient();
    ~DdeClient();
    DdeClient(const DdeClient&) = delete;
    DdeClient& operator=(const DdeClient&) = delete;

    bool Ready() const { return instance_ != 0; }
    bool Connect(const std::string& service, const std::string& topic);
    bool Connected() const { return conversation_ != nullptr; }
    void Disconnect();
    // The data of the answer; false when the server gave none.
    bool Request(const std::string& item, std::vector<std::uint8_t>& data, UINT format = CF_TEXT,
                 DWORD timeoutMs = 10000);
    // The text of a text answer (up to its NUL); empty without data.
    std::string RequestText(const std::string& item, bool* gotData = nullptr);
    ExecuteResult Execute(const std::string& command, DWORD timeoutMs = 10000);
    unsigned LastError() const;

private:
    void Drain();

    DWORD instance_ = 0;
    HCONV conversation_ = nullptr;
};

}  // namespace tgdde
