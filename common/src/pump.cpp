#include "tg_pump.h"

namespace tg {

void PumpMessages(volatile LONG* stop, HWND dialog) {
    MSG m;
    while (!(stop && *stop) && PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (dialog && IsWindow(dialog) && IsDialogMessageA(dialog, &m)) continue;
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
}

void PumpWait(DWORD ms) {
    const DWORD start = GetTickCount();
    for (;;) {
        PumpMessages();
        const DWORD spent = GetTickCount() - start;
        if (spent >= ms) return;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, ms - spent, QS_ALLINPUT);
    }
}

}  // namespace tg
