#include "dde_client.h"

#include <cstdio>

#include "tg_pump.h"

namespace tgdde {

namespace {

HDDEDATA CALLBACK ClientCallback(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR) { return nullptr; }

}  // namespace

DdeClient::DdeClient() {
    if (DdeInitializeA(&instance_, ClientCallback, APPCMD_CLIENTONLY, 0) != DMLERR_NO_ERROR) instance_ = 0;
}

DdeClient::~DdeClient() {
    Disconnect();
    if (instance_) DdeUninitialize(instance_);
}

bool DdeClient::Connect(const std::string& service, const std::string& topic) {
    if (!instance_) return false;
    Disconnect();
    HSZ s = DdeCreateStringHandleA(instance_, service.c_str(), CP_WINANSI);
    HSZ t = DdeCreateStringHandleA(instance_, topic.c_str(), CP_WINANSI);
    conversation_ = DdeConnect(instance_, s, t, nullptr);
    if (s) DdeFreeStringHandle(instance_, s);
    if (t) DdeFreeStringHandle(instance_, t);
    Drain();
    return conversation_ != nullptr;
}

void DdeClient::Disconnect() {
    if (conversation_) DdeDisconnect(conversation_);
    conversation_ = nullptr;
    Drain();
}

void DdeClient::Drain() { tg::PumpMessages(); }

bool DdeClient::Request(const std::string& item, std::vector<std::uint8_t>& data, UINT format, DWORD timeoutMs) {
    data.clear();
    if (!conversation_) return false;
    HSZ name = DdeCreateStringHandleA(instance_, item.c_str(), CP_WINANSI);
    HDDEDATA answer = DdeClientTransaction(nullptr, 0, conversation_, name, format, XTYP_REQUEST, timeoutMs, nullptr);
    if (!answer) {
        // A request the server refused is final; one lost on the way (a busy
        // or failed post) is asked once more.
        const UINT error = DdeGetLastError(instance_);
        if (error != DMLERR_NOTPROCESSED && error != DMLERR_NO_ERROR) {
            std::fprintf(stderr, "tgdde: request %s failed (DDE error 0x%04X), asked again\n", item.c_str(), error);
            Drain();
            answer = DdeClientTransaction(nullptr, 0, conversation_, name, format, XTYP_REQUEST, timeoutMs, nullptr);
        }
    }
    if (name) DdeFreeStringHandle(instance_, name);
    bool got = answer != nullptr;
    if (answer) {
        DWORD size = DdeGetData(answer, nullptr, 0, 0);
        data.resize(size);
        if (size) DdeGetData(answer, data.data(), size, 0);
        DdeFreeDataHandle(answer);
    }
    Drain();
    return got;
}

std::string DdeClient::RequestText(const std::string& item, bool* gotData) {
    std::vector<std::uint8_t> data;
    bool got = Request(item, data);
    if (gotData) *gotData = got;
    std::string text(data.begin(), data.end());
    return text.substr(0, text.find('\0'));
}

ExecuteResult DdeClient::Execute(const std::string& command, DWORD timeoutMs) {
    ExecuteResult r;
    if (!conversation_) return r;
    DWORD status = 0;
    HDDEDATA answer = DdeClientTransaction(reinterpret_cast<LPBYTE>(const_cast<char*>(command.c_str())),
                                           static_cast<DWORD>(command.size() + 1), conversation_, nullptr, CF_TEXT,
                                           XTYP_EXECUTE, timeoutMs, &status);
    r.accepted = answer != nullptr;
    r.answered = r.accepted || DdeGetLastError(instance_) == DMLERR_NOTPROCESSED;
    r.status = static_cast<unsigned>(status & DDE_FAPPSTATUS);
    Drain();
    return r;
}

unsigned DdeClient::LastError() const { return instance_ ? DdeGetLastError(instance_) : DMLERR_DLL_NOT_INITIALIZED; }

}  // namespace tgdde
