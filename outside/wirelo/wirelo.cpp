// A TCP client per connection. Sockets are non-blocking so that a send can
// be abandoned through the abort flag; received bytes are handed to the
// owner's callback whenever the owner calls in, never from another thread.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstdio>

#include "tg_wirelo.h"

namespace {

// Client numbers run from 1 to this limit, and a connection attempt with all slots taken returns
// -2.
constexpr int kMaxClients = 8;
constexpr DWORD kSendStallMs = 30000;  // no progress for this long fails a send

// One connection slot. The number given to the owner is the slot's index plus 1, so 0 is never a
// valid client.
struct Client {
    bool used = false;
    SOCKET socket = INVALID_SOCKET;
    WireloReceiveFn callback = nullptr;
    // Checked by SendData before each send attempt. It stays set until SetAbortFlag clears it, so
    // later sends with data also return -5.
    volatile LONG abort = 0;
    int timeoutSeconds = 20;
};

Client g_clients[kMaxClients];
bool g_started = false;

// Turns a client number into its slot: 1 gives g_clients[0], while 0, 9 and the number of a closed
// client give null.
Client* Find(int id) {
    return id >= 1 && id <= kMaxClients && g_clients[id - 1].used ? &g_clients[id - 1] : nullptr;
}

// A failed start leaves g_started false, so the next connection attempt tries again.
bool StartWinsock() {
    if (g_started) return true;
    WSADATA data;
    g_started = WSAStartup(MAKEWORD(2, 2), &data) == 0;
    return g_started;
}

// Hands whatever has arrived to the callback.
void DeliverReceived(Client& c) {
    char buf[4096];
    // The socket is non-blocking, so recv fails at once when nothing is waiting, and that ends the
    // loop. The buffer is reused on each pass, so the bytes are there only during the callback.
    for (;;) {
        int n = recv(c.socket, buf, sizeof buf, 0);
        if (n <= 0) return;
        if (c.callback) c.callback(2, buf, n);
    }
}

bool WaitWritable(SOCKET s, DWORD ms) {
    // Winsock reports a failed connect in the exception set, so watching it ends the wait early
    // instead of running out the time.
    fd_set w, e;
    FD_ZERO(&w);
    FD_ZERO(&e);
    FD_SET(s, &w);
    FD_SET(s, &e);
    // Splits milliseconds into seconds and microseconds: 100 becomes 0 and 100000.
    timeval tv{static_cast<long>(ms / 1000), static_cast<long>((ms % 1000) * 1000)};
    return select(0, nullptr, &w, &e, &tv) > 0 && FD_ISSET(s, &w);
}

// Tries the host's IPv4 addresses in turn until one connects. The timeout holds for each address,
// so two silent addresses at 20 seconds can take 40.
SOCKET Connect(const char* host, int port, int timeoutSeconds) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    char service[16];
    std::snprintf(service, sizeof service, "%d", port);
    addrinfo* found = nullptr;
    if (getaddrinfo(host, service, &hints, &found) != 0 || !found) return INVALID_SOCKET;
    SOCKET s = INVALID_SOCKET;
    for (addrinfo* a = found; a && s == INVALID_SOCKET; a = a->ai_next) {
        s = socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (s == INVALID_SOCKET) continue;
        // Must come before connect, which then returns at once with WSAEWOULDBLOCK and leaves the
        // waiting to select.
        u_long nonBlocking = 1;
        ioctlsocket(s, FIONBIO, &nonBlocking);
        int r = connect(s, a->ai_addr, static_cast<int>(a->ai_addrlen));
        bool ok = r == 0 || (WSAGetLastError() == WSAEWOULDBLOCK &&
                             WaitWritable(s, static_cast<DWORD>(timeoutSeconds > 0 ? timeoutSeconds : 20) * 1000));
        if (ok) {
            // The socket's pending error gives the real outcome of a connect that finished in the
            // background.
            int err = 0;
            int len = sizeof err;
            getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&err), &len);
            ok = err == 0;
        }
        if (!ok) {
            closesocket(s);
            s = INVALID_SOCKET;
        }
    }
    freeaddrinfo(found);
    return s;
}

}  // namespace

extern "C" {

int WINAPI Wirelo_ExInitClient(HWND, const char* host, int port, WireloReceiveFn callback, int, int* clientId,
                               int, int timeoutSeconds) {
    if (!host || !clientId || !StartWinsock()) return -1;
    int slot = -1;
    for (int i = 0; i < kMaxClients && slot < 0; ++i)
        if (!g_clients[i].used) slot = i;
    if (slot < 0) return -2;
    // The slot is claimed after the connect succeeds, so a failure leaves it free.
    SOCKET s = Connect(host, port, timeoutSeconds);
    if (s == INVALID_SOCKET) return -3;
    Client& c = g_clients[slot];
    c = Client{};
    c.used = true;
    c.socket = s;
    c.callback = callback;
    c.timeoutSeconds = timeoutSeconds > 0 ? timeoutSeconds : 20;
    *clientId = slot + 1;
    if (callback) callback(0, nullptr, 0);  // connected
    DeliverReceived(c);
    return 0;
}

int WINAPI Wirelo_InitClient(HWND owner, const char* host, int port, WireloReceiveFn callback, int* clientId) {
    return Wirelo_ExInitClient(owner, host, port, callback, 0, clientId, 0, 20);
}

int WINAPI Wirelo_InitServer(HWND, int, WireloReceiveFn) { return -1; }  // clients only
int WINAPI Wirelo_ExitServer() { return 0; }

int WINAPI Wirelo_RegisterCallback(int clientId, WireloReceiveFn callback) {
    Client* c = Find(clientId);
    if (!c) return -1;
    c->callback = callback;
    return 0;
}

// The owner's way to poll: arrived bytes reach the callback before this returns.
int WINAPI Wirelo_DataProcessed(int clientId) {
    Client* c = Find(clientId);
    if (!c) return -1;
    DeliverReceived(*c);
    return 0;
}

int WINAPI Wirelo_SetAbortFlag(int clientId, int flag) {
    Client* c = Find(clientId);
    if (!c) return -1;
    c->abort = flag ? 1 : 0;
    return 0;
}

// Returns -1 for an unknown client or null data, -4 for a socket error, -5 when aborted and -6
// when stalled. Part of the block may already have gone out on the last three.
int WINAPI Wirelo_SendData(int clientId, const void* data, int length) {
    Client* c = Find(clientId);
    if (!c || (!data && length > 0)) return -1;
    const char* p = static_cast<const char*>(data);
    int left = length;
    DWORD lastProgress = GetTickCount();
    while (left > 0) {
        if (c->abort) return -5;
        int n = send(c->socket, p, left, 0);
        if (n > 0) {
            p += n;
            left -= n;
            lastProgress = GetTickCount();
            continue;
        }
        if (WSAGetLastError() != WSAEWOULDBLOCK) return -4;
        // Unsigned subtraction stays right when the tick counter wraps. Each successful send
        // restarts the time, so a slow but moving transfer goes on.
        if (GetTickCount() - lastProgress > kSendStallMs) return -6;
        // The short wait lets the loop look at the abort flag again about ten times a second.
        WaitWritable(c->socket, 100);
    }
    DeliverReceived(*c);
    return 0;
}

int WINAPI Wirelo_ExitClient(int clientId) {
    Client* c = Find(clientId);
    if (!c) return -1;
    shutdown(c->socket, SD_SEND);
    closesocket(c->socket);
    // The slot is still marked used here, so a connection opened from inside the callback takes
    // another one.
    if (c->callback) c->callback(1, nullptr, 0);  // closed
    *c = Client{};
    return 0;
}

}  // extern "C"
