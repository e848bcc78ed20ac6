// Message pumps for long operations on the user-interface thread (printing,
// waiting for a port), so windows keep painting and Cancel can be pressed.
#pragma once
#include <windows.h>

namespace tg {

// Dispatches every waiting message; stops early once *stop is nonzero.
// Messages for a modeless dialog (a print Cancel box) go to it first.
void PumpMessages(volatile LONG* stop = nullptr, HWND dialog = nullptr);

// Waits ms milliseconds while dispatching messages.
void PumpWait(DWORD ms);

}  // namespace tg
