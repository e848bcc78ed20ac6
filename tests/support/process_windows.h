// Finding a test's windows by the process that owns them. Test programs run
// side by side on one Wine desktop, so a lookup by class or caption alone
// can find another program's window.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace tgtest {

// The top-level windows of a process, hidden ones too, in Z order.
std::vector<HWND> ProcessWindows(DWORD processId);

// The first top-level window of the process with this class and caption
// (nullptr matches any); nullptr when there is none.
HWND FindProcessWindow(DWORD processId, const char* className, const char* caption = nullptr);

// FindProcessWindow, repeated until the window is there and visible or
// timeoutMs has passed; nullptr then.
HWND WaitForProcessWindow(DWORD processId, const char* className, const char* caption, unsigned timeoutMs);

// CreateProcessA, tried again when Wine gave up on the new process before it
// existed (ERROR_INTERNAL_ERROR, seen under load): nothing ran then. Each
// failure is written to stderr; false after the last, GetLastError() kept.
bool CreateTestProcess(const char* exe, std::string commandLine, bool inheritHandles, const char* directory,
                       STARTUPINFOA& startup, PROCESS_INFORMATION& process);

// Waits until no process of this executable name (case-insensitive, without
// a path) runs, ending them first when terminate is set; true when none is
// left within timeoutMs. A test that stops a server program waits here
// before it expects the server to be gone.
bool EndProcessesNamed(const std::string& exe, bool terminate, unsigned timeoutMs);

}  // namespace tgtest
