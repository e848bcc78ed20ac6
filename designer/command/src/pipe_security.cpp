// Who may open the command pipe: the user this program runs as, local
// system and the administrators. Nobody else on the machine, and nobody
// from another machine (the instances also reject remote clients).
#include <windows.h>
#include <sddl.h>

#include <string>
#include <vector>

#include "tg_pipe.h"

namespace tgcmd {

namespace {

// The user of a process token as a SID string; empty on failure.
std::string TokenUserSid(HANDLE token) {
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<std::uint8_t> info(size ? size : 1);
    std::string result;
    if (size && GetTokenInformation(token, TokenUser, info.data(), size, &size)) {
        char* text = nullptr;
        if (ConvertSidToStringSidA(reinterpret_cast<TOKEN_USER*>(info.data())->User.Sid, &text)) {
            result = text;
            LocalFree(text);
        }
    }
    return result;
}

std::string ProcessUserSid(HANDLE process) {
    HANDLE token = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &token)) return {};
    std::string result = TokenUserSid(token);
    CloseHandle(token);
    return result;
}

std::string CurrentUserSid() { return ProcessUserSid(GetCurrentProcess()); }

}  // namespace

bool ProcessRunsAsThisUser(DWORD processId) {
    const std::string own = CurrentUserSid();
    if (own.empty() || !processId) return false;
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (!process) return false;
    const std::string other = ProcessUserSid(process);
    CloseHandle(process);
    return other == own;
}

PSECURITY_DESCRIPTOR MakePipeSecurityDescriptor() {
    std::string user = CurrentUserSid();
    if (user.empty()) return nullptr;
    // A protected list: nothing is inherited from the pipe file system.
    std::string sddl = "D:P(A;;GA;;;SY)(A;;GA;;;BA)(A;;GA;;;" + user + ")";
    PSECURITY_DESCRIPTOR sd = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl.c_str(), SDDL_REVISION_1, &sd, nullptr))
        return nullptr;
    return sd;
}

}  // namespace tgcmd
