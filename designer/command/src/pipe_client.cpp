// The client half of the pipe transport: one conversation per handle, one
// message and its reply at a time.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "tg_pipe.h"

namespace tgcmd {

class PipeClient {
public:
    std::uint32_t signature = kPipeClientSignature;
    std::uintptr_t user = 0;
    HANDLE pipe = INVALID_HANDLE_VALUE;
    std::string name;
};

namespace {

std::mutex g_clientsLock;
std::vector<std::unique_ptr<PipeClient>> g_clients;

bool Registered(const PipeClient* client) {
    std::lock_guard<std::mutex> lock(g_clientsLock);
    for (const auto& c : g_clients)
        if (c.get() == client && c->signature == kPipeClientSignature) return true;
    return false;
}

std::string Message(char type, const char* text) {
    std::string m(1, type);
    m += text;
    return m;
}

}  // namespace

HANDLE OpenPipe(const std::string& fullName, DWORD timeoutMs) {
    // Identification only: the server may learn who we are, not act as us.
    const DWORD flags = SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION;
    auto open = [&] {
        return CreateFileA(fullName.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, flags, nullptr);
    };
    HANDLE pipe = open();
    if (pipe == INVALID_HANDLE_VALUE) {
        if (GetLastError() != ERROR_PIPE_BUSY || !WaitNamedPipeA(fullName.c_str(), timeoutMs))
            return INVALID_HANDLE_VALUE;
        pipe = open();
        if (pipe == INVALID_HANDLE_VALUE) return INVALID_HANDLE_VALUE;
    }
    DWORD mode = PIPE_READMODE_BYTE;
    if (!SetNamedPipeHandleState(pipe, &mode, nullptr, nullptr)) {
        CloseHandle(pipe);
        return INVALID_HANDLE_VALUE;
    }
    return pipe;
}

bool PipeServedByThisUser(const PipeClient* client) {
    if (!Registered(client)) return false;
    ULONG server = 0;
    return GetNamedPipeServerProcessId(client->pipe, &server) && ProcessRunsAsThisUser(server);
}

PipeClient* PipeConnect(const std::string& name, DWORD timeoutMs, std::uintptr_t user) {
    std::string full = MakePipeName(name);
    HANDLE pipe = OpenPipe(full, timeoutMs);
    if (pipe == INVALID_HANDLE_VALUE) return nullptr;
    try {
        auto client = std::make_unique<PipeClient>();
        client->user = user;
        client->pipe = pipe;
        client->name = full;
        std::lock_guard<std::mutex> lock(g_clientsLock);
        g_clients.push_back(std::move(client));
        return g_clients.back().get();
    } catch (...) {
        CloseHandle(pipe);
        return nullptr;
    }
}

int PipeClose(PipeClient* client) {
    std::unique_ptr<PipeClient> own;
    {
        std::lock_guard<std::mutex> lock(g_clientsLock);
        auto at = std::find_if(g_clients.begin(), g_clients.end(),
                               [&](const std::unique_ptr<PipeClient>& c) { return c.get() == client; });
        if (at == g_clients.end()) return kPipeErrInvalidHandle;
        own = std::move(*at);
        g_clients.erase(at);
    }
    own->signature = 0;
    CloseHandle(own->pipe);
    return 0;
}

bool CheckPipeClientHandle(const PipeClient* client) { return client && Registered(client); }

int PipeTransact(HANDLE pipe, const std::string& message, char* reply, std::size_t size) {
    DWORD written = 0;
    const DWORD length = static_cast<DWORD>(message.size() + 1);
    if (!WriteFile(pipe, message.c_str(), length, &written, nullptr) || written != length) return kPipeErrTransfer;
    std::size_t total = 0;
    for (;;) {
        DWORD n = 0;
        DWORD room = static_cast<DWORD>(size - total);
        if (ReadFile(pipe, reply + total, room, &n, nullptr)) return static_cast<int>(total + n);
        if (GetLastError() != ERROR_MORE_DATA) return kPipeErrRead;
        total += n;
        if (total >= size) return static_cast<int>(total);
    }
}

int PipeExecute(PipeClient* client, const char* text) {
    if (!CheckPipeClientHandle(client) || !text) return kPipeErrInvalidHandle;
    if (std::strlen(text) > kPipeClientTextMax) return kPipeErrTooLong;
    char reply[kPipeExecuteReplyMax] = {};
    int n = PipeTransact(client->pipe, Message(kPipeTypeExecute, text), reply, sizeof reply);
    if (n <= 0) return kPipeErrTransfer;
    return reply[0] == '1' ? 0 : kPipeErrNotAccepted;
}

int PipeRequest(PipeClient* client, const char* item, char* buffer, std::size_t size, HGLOBAL* outBlock) {
    if (!CheckPipeClientHandle(client) || !item) return kPipeErrInvalidHandle;
    if (std::strlen(item) > kPipeClientTextMax) return kPipeErrTooLong;
    std::string message = Message(kPipeTypeRequest, item);
    if (!outBlock) return PipeTransact(client->pipe, message, buffer, size);
    *outBlock = nullptr;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kPipeRequestBlockSize);
    if (!block) return kPipeErrNoMemory;
    auto* bytes = static_cast<char*>(GlobalLock(block));
    int n = bytes ? PipeTransact(client->pipe, message, bytes, kPipeRequestBlockSize) : kPipeErrNoMemory;
    GlobalUnlock(block);
    if (n < 1) {
        GlobalFree(block);
        return kPipeErrTransfer;
    }
    HGLOBAL shrunk = GlobalReAlloc(block, static_cast<SIZE_T>(n), GMEM_MOVEABLE);
    *outBlock = shrunk ? shrunk : block;
    return n;
}

int PipeEndConversation(PipeClient* client) {
    if (!CheckPipeClientHandle(client)) return kPipeErrInvalidHandle;
    static const char kEnd[2] = {kPipeTypeEnd, 0};
    DWORD written = 0;
    return WriteFile(client->pipe, kEnd, sizeof kEnd, &written, nullptr) && written == sizeof kEnd ? 0
                                                                                                  : kPipeErrTransfer;
}

}  // namespace tgcmd
