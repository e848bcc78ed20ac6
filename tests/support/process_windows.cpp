/*
 * Finds windows by listing the top-level ones, keeping those the process id owns and matching
 * class and caption on that list; the waiting lookup repeats this search every 10 ms. Starting a
 * process is a bounded retry loop around CreateProcessA. Ending processes by name works in passes:
 * list the ids, optionally terminate, wait on each handle, then list again, so a fresh list and
 * not a wait's result decides success. No state is kept between calls.
 */
#include "process_windows.h"

#include <tlhelp32.h>

#include <cstdio>

namespace tgtest {
namespace {

struct Search {
    DWORD processId;
    std::vector<HWND> found;
};

// EnumWindows passes the Search through param; returning TRUE keeps the enumeration going past a
// match, so every window of the process is gathered.
BOOL CALLBACK Collect(HWND w, LPARAM param) {
    auto* s = reinterpret_cast<Search*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    if (pid == s->processId) s->found.push_back(w);
    return TRUE;
}

}  // namespace

std::vector<HWND> ProcessWindows(DWORD processId) {
    Search s{processId, {}};
    EnumWindows(Collect, reinterpret_cast<LPARAM>(&s));
    return s.found;
}

// Compared as FindWindow compares them: ignoring case.
HWND FindProcessWindow(DWORD processId, const char* className, const char* caption) {
    for (HWND w : ProcessWindows(processId)) {
        char text[256] = "";
        if (className) {
            GetClassNameA(w, text, sizeof text);
            if (lstrcmpiA(text, className) != 0) continue;
        }
        if (caption) {
            GetWindowTextA(w, text, sizeof text);
            if (lstrcmpiA(text, caption) != 0) continue;
        }
        return w;
    }
    return nullptr;
}

HWND WaitForProcessWindow(DWORD processId, const char* className, const char* caption, unsigned timeoutMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        HWND w = FindProcessWindow(processId, className, caption);
        if (w && IsWindowVisible(w)) return w;
        // Tested after the lookup, so a timeoutMs of 0 still looks once. The unsigned difference
        // survives the tick count's wrap: from 0xFFFFFFF0 to 0x10 gives 32 ms.
        if (GetTickCount() - start >= timeoutMs) return nullptr;
        Sleep(10);
    }
}

bool CreateTestProcess(const char* exe, std::string commandLine, bool inheritHandles, const char* directory,
                       STARTUPINFOA& startup, PROCESS_INFORMATION& process) {
    constexpr int kAttempts = 3;
    constexpr DWORD kPauseMs = 500;
    for (int attempt = 1;; ++attempt) {
        std::string line = commandLine;  // CreateProcessA may write into it
        if (CreateProcessA(exe, &line[0], nullptr, nullptr, inheritHandles ? TRUE : FALSE, 0, nullptr, directory,
                           &startup, &process))
            return true;
        // Read before fprintf, which may change the last error; it is put back for the caller
        // below.
        const DWORD error = GetLastError();
        std::fprintf(stderr, "%s did not start: error %lu\n", exe ? exe : commandLine.c_str(),
                     static_cast<unsigned long>(error));
        // Another error ends the loop at once; ERROR_INTERNAL_ERROR gets three attempts with two
        // pauses, so 1000 ms of sleeping at most.
        if (error != ERROR_INTERNAL_ERROR || attempt == kAttempts) {
            SetLastError(error);
            return false;
        }
        Sleep(kPauseMs);
    }
}

namespace {

// The ids of the running processes of that executable name.
std::vector<DWORD> ProcessesNamed(const std::string& exe) {
    std::vector<DWORD> ids;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return ids;
    PROCESSENTRY32 entry{};
    // Process32First fails unless the size is set beforehand.
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry))
        if (lstrcmpiA(entry.szExeFile, exe.c_str()) == 0) ids.push_back(entry.th32ProcessID);
    CloseHandle(snapshot);
    return ids;
}

}  // namespace

bool EndProcessesNamed(const std::string& exe, bool terminate, unsigned timeoutMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        const std::vector<DWORD> ids = ProcessesNamed(exe);
        if (ids.empty()) return true;
        const DWORD elapsed = GetTickCount() - start;
        // Past this line elapsed is below timeoutMs, so the unsigned subtraction in the wait
        // cannot wrap to a huge value.
        if (elapsed >= timeoutMs) return false;
        bool waited = false;
        for (DWORD id : ids) {
            HANDLE process = OpenProcess(SYNCHRONIZE | (terminate ? PROCESS_TERMINATE : 0), FALSE, id);
            if (!process) continue;
            if (terminate) TerminateProcess(process, 1);
            // TerminateProcess only starts the ending; the handle is signalled once the process is
            // really over.
            WaitForSingleObject(process, timeoutMs - elapsed);
            CloseHandle(process);
            waited = true;
        }
        // One that could not be opened is looked for again shortly.
        if (!waited) Sleep(20);
    }
}

}  // namespace tgtest
