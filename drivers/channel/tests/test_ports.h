// Ports for the channel tests.
//
// A named pipe as a port: the channel opens it as a file; closing the
// server end makes every later write fail, as a device that went away.
#pragma once
#include <string>

#include "tg_channel.h"

inline tgchan::Channel OpenPipePort(const std::string& pipeName, HANDLE* server) {
    *server = CreateNamedPipeA(pipeName.c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0,
                               nullptr);
    if (*server == INVALID_HANDLE_VALUE) return nullptr;
    tgchan::Channel c = tgchan::PortOpenByName(pipeName.c_str(), "doc", 0, nullptr);
    ConnectNamedPipe(*server, nullptr);
    return c;
}

// The whole content of a file; "<missing>" when it cannot be opened.
inline std::string ReadFileText(const std::string& path) {
    std::string all;
    HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    if (f == INVALID_HANDLE_VALUE) return "<missing>";
    char buf[4096];
    DWORD n;
    while (ReadFile(f, buf, sizeof buf, &n, nullptr) && n) all.append(buf, n);
    CloseHandle(f);
    return all;
}
