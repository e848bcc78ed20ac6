// The server half of the pipe transport: a listener thread that hands every
// connecting client an instance and a thread of its own. All waits are
// overlapped and also wait for the server's stop event, so stopping cancels
// pending reads, writes and connects and every thread returns by itself.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "tg_pipe.h"

namespace tgcmd {

namespace {

constexpr DWORD kStartWaitMs = 5000;
constexpr DWORD kStopWaitMs = 6000;
constexpr DWORD kClientPollMs = 500;

// Closes a kernel handle when it goes out of scope.
struct Handle {
    HANDLE h = nullptr;
    Handle() = default;
    explicit Handle(HANDLE v) : h(v) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() {
        if (h && h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
};

}  // namespace

struct ClientEntry {
    HANDLE pipe;
    HANDLE thread;
};

// Shared by the caller's handle, the listener and every client thread; the
// last of them to let go frees it.
class PipeServer {
public:
    std::uint32_t signature = kPipeServerSignature;
    std::string name;
    PipeHandler* handler = nullptr;
    Handle stop{CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    Handle running{CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    Handle ended{CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    Handle clientGone{CreateEventA(nullptr, FALSE, FALSE, nullptr)};
    Handle clientMutex;
    PSECURITY_DESCRIPTOR security = nullptr;
    std::vector<ClientEntry> clients;  // under clientMutex
    std::atomic<int> clientCount{0};

    ~PipeServer() {
        signature = 0;
        if (security) LocalFree(security);
    }
    bool Stopping() const { return WaitForSingleObject(stop.h, 0) == WAIT_OBJECT_0; }
};

namespace {

std::mutex g_registryLock;
std::vector<std::shared_ptr<PipeServer>> g_servers;

std::shared_ptr<PipeServer> Find(const PipeServer* server) {
    std::lock_guard<std::mutex> lock(g_registryLock);
    for (const auto& s : g_servers)
        if (s.get() == server && s->signature == kPipeServerSignature) return s;
    return nullptr;
}

void Forget(const PipeServer* server) {
    std::lock_guard<std::mutex> lock(g_registryLock);
    g_servers.erase(std::remove_if(g_servers.begin(), g_servers.end(),
                                   [&](const std::shared_ptr<PipeServer>& s) { return s.get() == server; }),
                    g_servers.end());
}

// Holds the named client-list mutex for a scope.
class ClientListLock {
public:
    explicit ClientListLock(const PipeServer& s) : mutex_(s.clientMutex.h) {
        if (mutex_) WaitForSingleObject(mutex_, INFINITE);
    }
    ~ClientListLock() {
        if (mutex_) ReleaseMutex(mutex_);
    }
    ClientListLock(const ClientListLock&) = delete;
    ClientListLock& operator=(const ClientListLock&) = delete;

private:
    HANDLE mutex_;
};

HANDLE CreateInstance(const PipeServer& s, bool first) {
    SECURITY_ATTRIBUTES sa{sizeof sa, s.security, FALSE};
    DWORD open = PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED;
    // The first instance must be ours: nobody may have made the name before us.
    if (first) open |= FILE_FLAG_FIRST_PIPE_INSTANCE;
    return CreateNamedPipeA(s.name.c_str(), open,
                            PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS,
                            kPipeMaxInstances, kPipeBufferSize, kPipeBufferSize, kPipeDefaultTimeoutMs, &sa);
}

enum class Io { Done, Failed, Stopped };

// Waits for an overlapped operation or the stop event; a stop cancels it and
// lets the cancel finish before the OVERLAPPED goes.
Io Finish(HANDLE pipe, OVERLAPPED& ov, HANDLE stop, DWORD* bytes) {
    HANDLE waits[2] = {ov.hEvent, stop};
    DWORD w = WaitForMultipleObjects(2, waits, FALSE, INFINITE);
    if (w != WAIT_OBJECT_0) {
        CancelIo(pipe);
        DWORD ignored = 0;
        GetOverlappedResult(pipe, &ov, &ignored, TRUE);
        return Io::Stopped;
    }
    DWORD n = 0;
    if (!GetOverlappedResult(pipe, &ov, &n, FALSE) && GetLastError() != ERROR_MORE_DATA) return Io::Failed;
    if (bytes) *bytes = n;
    return Io::Done;
}

Io WaitForClient(HANDLE pipe, HANDLE stop) {
    Handle event(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    if (!event.h) return Io::Failed;
    OVERLAPPED ov{};
    ov.hEvent = event.h;
    if (ConnectNamedPipe(pipe, &ov)) return Io::Done;
    switch (GetLastError()) {
    case ERROR_PIPE_CONNECTED: return Io::Done;
    case ERROR_IO_PENDING: return Finish(pipe, ov, stop, nullptr);
    default: return Io::Failed;
    }
}

class Conversation {
public:
    Conversation(std::shared_ptr<PipeServer> s, HANDLE pipe) : s_(std::move(s)), pipe_(pipe) {}

    void Run() {
        event_.h = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        bool clean = false;
        try {
            buffer_.assign(kPipeMessageMax + 1, 0);
            clean = event_.h != nullptr && Serve();
        } catch (...) {
            // Out of memory: this conversation ends; the server goes on.
        }
        // A client that stopped reading must not hold a stopping server.
        if (clean) FlushFileBuffers(pipe_);
        DisconnectNamedPipe(pipe_);
        if (s_->handler) s_->handler->ClientEvent(1);
        {
            ClientListLock lock(*s_);
            auto& list = s_->clients;
            auto at = std::find_if(list.begin(), list.end(), [&](const ClientEntry& e) { return e.pipe == pipe_; });
            if (at != list.end()) {
                CloseHandle(at->thread);
                list.erase(at);
                --s_->clientCount;
            }
        }
        CloseHandle(pipe_);
        SetEvent(s_->clientGone.h);
    }

private:
    // True when the conversation ended at the client's word.
    bool Serve() {
        for (;;) {
            std::size_t n = 0;
            if (!ReadMessage(n)) return false;
            if (n == 0) return true;
            // One message a read: bytes behind its NUL are no further message.
            const char* end = static_cast<const char*>(std::memchr(buffer_.data(), 0, n));
            std::size_t length = end ? static_cast<std::size_t>(end - buffer_.data()) + 1 : n;
            std::vector<char> message(buffer_.begin(), buffer_.begin() + static_cast<long>(length));
            message.push_back(0);
            if (!Answer(message)) return false;
            if (message[0] == kPipeTypeEnd) return true;
            if (s_->Stopping()) return false;
        }
    }

    // false when the reply could not be written.
    bool Answer(const std::vector<char>& message) {
        const char* text = message.data() + 1;
        switch (message[0]) {
        case kPipeTypeExecute: {
            s_->handler->Execute(text);
            static const char kAccepted[2] = {'1', 0};
            return Write(kAccepted, sizeof kAccepted);
        }
        case kPipeTypeRequest: {
            PipeReply reply;
            s_->handler->Request(text, reply);
            if (reply.isBlock) {
                std::size_t size = std::min(reply.block.size(), kPipeReplyMax);
                return !size || Write(reply.block.data(), size);
            }
            std::size_t size = std::min(reply.text.size(), kPipeReplyMax - 1);
            reply.text.resize(size);
            return Write(reply.text.c_str(), size + 1);
        }
        default: return true;  // the end, or not ours: no reply
        }
    }

    // One message: reads, continued only while its NUL has not come and
    // more bytes are already waiting. false when the read failed or the
    // server stops.
    bool ReadMessage(std::size_t& total) {
        total = 0;
        while (total < kPipeMessageMax && !std::memchr(buffer_.data(), 0, total)) {
            if (total > 0) {
                DWORD waiting = 0;
                if (!PeekNamedPipe(pipe_, nullptr, 0, nullptr, &waiting, nullptr) || waiting == 0) break;
            }
            ResetEvent(event_.h);
            OVERLAPPED ov{};
            ov.hEvent = event_.h;
            DWORD n = 0;
            if (!ReadFile(pipe_, buffer_.data() + total, static_cast<DWORD>(kPipeMessageMax - total), nullptr, &ov)) {
                DWORD e = GetLastError();
                if (e != ERROR_IO_PENDING && e != ERROR_MORE_DATA) return total > 0;
            }
            Io r = Finish(pipe_, ov, s_->stop.h, &n);
            if (r == Io::Stopped) return false;
            if (r == Io::Failed) return total > 0;
            if (n == 0) break;
            total += n;
        }
        return true;
    }

    bool Write(const void* data, std::size_t size) {
        ResetEvent(event_.h);
        OVERLAPPED ov{};
        ov.hEvent = event_.h;
        DWORD n = 0;
        if (!WriteFile(pipe_, data, static_cast<DWORD>(size), nullptr, &ov) && GetLastError() != ERROR_IO_PENDING)
            return false;
        return Finish(pipe_, ov, s_->stop.h, &n) == Io::Done && n == size;
    }

    std::shared_ptr<PipeServer> s_;
    HANDLE pipe_;
    Handle event_;
    std::vector<char> buffer_;
};

struct ClientStart {
    std::shared_ptr<PipeServer> server;
    HANDLE pipe;
};

DWORD WINAPI ClientThread(LPVOID param) {
    std::unique_ptr<ClientStart> start(static_cast<ClientStart*>(param));
    Conversation(start->server, start->pipe).Run();
    return 0;
}

// Registers the connected instance and starts its thread; false when the
// thread cannot be made (the instance is then the caller's to close).
bool StartClient(const std::shared_ptr<PipeServer>& s, HANDLE pipe) {
    auto start = std::make_unique<ClientStart>(ClientStart{s, pipe});
    ClientListLock lock(*s);
    HANDLE thread = CreateThread(nullptr, 0, ClientThread, start.get(), CREATE_SUSPENDED, nullptr);
    if (!thread) return false;
    start.release();
    s->clients.push_back({pipe, thread});
    ++s->clientCount;
    if (s->handler) s->handler->ClientEvent(0);
    ResumeThread(thread);
    return true;
}

void Refuse(HANDLE pipe) {
    DisconnectNamedPipe(pipe);
    CloseHandle(pipe);
}

void Listen(const std::shared_ptr<PipeServer>& s) {
    s->clientMutex.h = CreateMutexA(nullptr, FALSE, kClientArrayMutexName);
    HANDLE instance = CreateInstance(*s, true);
    if (instance == INVALID_HANDLE_VALUE) return;
    SetEvent(s->running.h);
    for (;;) {
        Io r = WaitForClient(instance, s->stop.h);
        if (r == Io::Stopped || s->Stopping()) {
            Refuse(instance);
            return;
        }
        // The next instance comes first, so that the name never lapses.
        HANDLE next = CreateInstance(*s, false);
        if (r == Io::Done && s->clientCount < kPipeMaxClients) {
            if (!StartClient(s, instance)) {
                Refuse(instance);
                if (next != INVALID_HANDLE_VALUE) CloseHandle(next);
                return;
            }
        } else {
            Refuse(instance);  // no client after all, or 100 are served already
        }
        // With 100 served, the refused instance was the last one allowed:
        // its place is free now. Otherwise wait until a conversation ends.
        if (next == INVALID_HANDLE_VALUE) next = CreateInstance(*s, false);
        while (next == INVALID_HANDLE_VALUE) {
            HANDLE waits[2] = {s->stop.h, s->clientGone.h};
            if (WaitForMultipleObjects(2, waits, FALSE, kClientPollMs) == WAIT_OBJECT_0) return;
            next = CreateInstance(*s, false);
        }
        instance = next;
    }
}

DWORD WINAPI ListenerThread(LPVOID param) {
    std::unique_ptr<std::shared_ptr<PipeServer>> own(static_cast<std::shared_ptr<PipeServer>*>(param));
    std::shared_ptr<PipeServer> s = *own;
    try {
        Listen(s);
    } catch (...) {
    }
    // Conversations still going end at their client's word, or at once when
    // the server stops.
    while (s->clientCount > 0) WaitForSingleObject(s->clientGone.h, kClientPollMs);
    SetEvent(s->ended.h);
    return 0;
}

}  // namespace

std::string MakePipeName(const std::string& name) {
    if (name.size() >= 2 && name[0] == '\\' && name[1] == '\\') return name;
    return "\\\\.\\pipe\\" + name;
}

PipeServer* PipeServerStart(const std::string& name, PipeHandler* handler) {
    if (!handler) return nullptr;
    std::shared_ptr<PipeServer> s;
    try {
        s = std::make_shared<PipeServer>();
        s->name = MakePipeName(name);
    } catch (...) {
        return nullptr;
    }
    s->handler = handler;
    // Somebody else's pipe of that name: ours would join it. The first
    // instance's flag refuses that too, where the system enforces it.
    if (WaitNamedPipeA(s->name.c_str(), 1) || GetLastError() != ERROR_FILE_NOT_FOUND) return nullptr;
    s->security = MakePipeSecurityDescriptor();
    if (!s->stop.h || !s->running.h || !s->ended.h || !s->clientGone.h || !s->security) return nullptr;
    auto param = std::make_unique<std::shared_ptr<PipeServer>>(s);
    HANDLE thread = CreateThread(nullptr, 0, ListenerThread, param.get(), 0, nullptr);
    if (!thread) return nullptr;
    param.release();
    CloseHandle(thread);
    HANDLE waits[2] = {s->running.h, s->ended.h};
    if (WaitForMultipleObjects(2, waits, FALSE, kStartWaitMs) != WAIT_OBJECT_0) {
        SetEvent(s->stop.h);  // the listener ends and lets go of the state
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(g_registryLock);
    g_servers.push_back(s);
    return s.get();
}

int PipeServerStop(PipeServer* server) {
    std::shared_ptr<PipeServer> s = Find(server);
    if (!s) return 0;
    Forget(server);
    SetEvent(s->stop.h);
    return WaitForSingleObject(s->ended.h, kStopWaitMs) == WAIT_OBJECT_0 ? 1 : 0;
}

bool CheckPipeServerContext(const PipeServer* server) { return server && Find(server) != nullptr; }

int PipeServerClientCount(const PipeServer* server) {
    std::shared_ptr<PipeServer> s = Find(server);
    return s ? s->clientCount.load() : 0;
}

std::string PipeServerName(const PipeServer* server) {
    std::shared_ptr<PipeServer> s = Find(server);
    return s ? s->name : std::string();
}

}  // namespace tgcmd
