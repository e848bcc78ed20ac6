// Finding a test's windows by the process that owns them. Test programs run
// side by side on one Wine desktop, so a lookup by class or caption alone
// can find another program's window.
#pragma once
#include <windows.h>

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

}  // namespace tgtest
