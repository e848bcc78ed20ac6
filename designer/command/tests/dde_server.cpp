/*
 * Runs a DDEML server on a worker thread. Start hands the names and the answers to Serve, which
 * registers the service and then pumps messages, because DDEML calls back through the message loop
 * of the thread that initialised it. Callback gets no context argument and finds its object
 * through a static pointer, so callbacks reach the server started last. The executes and the
 * request count are read from other threads and are therefore kept under a mutex.
 */
#include "dde_server.h"

namespace cmdtest {

DdeServerThread* DdeServerThread::current_ = nullptr;

bool DdeServerThread::Start(const std::string& service, const std::string& topic,
                            const std::map<std::string, std::string>& answers) {
    serviceName_ = service;
    topicName_ = topic;
    answers_ = answers;
    current_ = this;
    HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    thread_ = std::thread([this, ready] { Serve(ready); });
    WaitForSingleObject(ready, 10000);
    CloseHandle(ready);
    return serving_;
}

void DdeServerThread::Serve(HANDLE ready) {
    threadId_ = GetCurrentThreadId();
    if (DdeInitializeA(&instance_, Callback, APPCLASS_STANDARD | CBF_FAIL_ADVISES | CBF_FAIL_POKES, 0) ==
        DMLERR_NO_ERROR) {
        service_ = DdeCreateStringHandleA(instance_, serviceName_.c_str(), CP_WINANSI);
        topic_ = DdeCreateStringHandleA(instance_, topicName_.c_str(), CP_WINANSI);
        serving_ = DdeNameService(instance_, service_, nullptr, DNS_REGISTER) != nullptr;
    }
    // Set on failure too, so that Start stops waiting and returns serving_ as false.
    SetEvent(ready);
    MSG m;
    while (serving_ && GetMessageA(&m, nullptr, 0, 0) > 0) DispatchMessageA(&m);
    if (!instance_) return;
    DdeNameService(instance_, service_, nullptr, DNS_UNREGISTER);
    DdeFreeStringHandle(instance_, service_);
    DdeFreeStringHandle(instance_, topic_);
    DdeUninitialize(instance_);
    instance_ = 0;
}

void DdeServerThread::Stop() {
    // Not joinable before Start or after an earlier Stop, so the destructor may call this again.
    if (!thread_.joinable()) return;
    PostThreadMessageA(threadId_, WM_QUIT, 0, 0);
    // current_ is cleared only after the join, so a callback still running on the thread finds its
    // object.
    thread_.join();
    current_ = nullptr;
}

std::vector<std::string> DdeServerThread::Executes() {
    std::lock_guard<std::mutex> lock(lock_);
    return executes_;
}

int DdeServerThread::Requests() {
    std::lock_guard<std::mutex> lock(lock_);
    return requests_;
}

std::vector<std::string> DdeServerThread::WaitForExecutes(std::size_t count, DWORD ms) {
    const DWORD start = GetTickCount();
    for (;;) {
        std::vector<std::string> got = Executes();
        // The unsigned difference survives a wrap of the tick count: from 0xFFFFFFF0 to 0x10 is 32
        // ms.
        if (got.size() >= count || GetTickCount() - start > ms) return got;
        Sleep(50);
    }
}

HDDEDATA CALLBACK DdeServerThread::Callback(UINT type, UINT format, HCONV, HSZ s1, HSZ s2, HDDEDATA data, ULONG_PTR,
                                            ULONG_PTR) {
    DdeServerThread* d = current_;
    if (!d) return nullptr;
    switch (type) {
    // On a connect s1 is the topic and s2 the service; only the topic is compared.
    case XTYP_CONNECT: return reinterpret_cast<HDDEDATA>(DdeCmpStringHandles(s1, d->topic_) == 0 ? TRUE : FALSE);
    case XTYP_EXECUTE: {
        char text[512] = {};
        // The last byte stays zero as the terminator, so a command is kept up to 511 bytes.
        DdeGetData(data, reinterpret_cast<LPBYTE>(text), sizeof text - 1, 0);
        std::lock_guard<std::mutex> lock(d->lock_);
        d->executes_.push_back(text);
        return reinterpret_cast<HDDEDATA>(DDE_FACK);
    }
    case XTYP_REQUEST: {
        char item[256] = {};
        DdeQueryStringA(d->instance_, s2, item, sizeof item, CP_WINANSI);
        auto at = d->answers_.find(item);
        const std::string answer = at == d->answers_.end() ? "unknown" : at->second;
        {
            std::lock_guard<std::mutex> lock(d->lock_);
            ++d->requests_;
        }
        // The terminator is sent along: "abc" goes out as 4 bytes. DDEML frees the handle once it
        // is returned.
        return DdeCreateDataHandle(d->instance_, reinterpret_cast<LPBYTE>(const_cast<char*>(answer.c_str())),
                                   static_cast<DWORD>(answer.size() + 1), 0, s2, format, 0);
    }
    default: return nullptr;
    }
}

}  // namespace cmdtest
