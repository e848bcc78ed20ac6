// The modeless PRINT_CANCEL window: a label counter and Cancel, shown while
// a job prints; the run lets messages through between fields so that
// Cancel can be pressed.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "run_internal.h"
#include "tg_dialog_template.h"

namespace tgprint {
namespace {

constexpr int kWidth = 157, kHeight = 100;
constexpr char kCounterFormat[] = "%d / %d";

const DLGTEMPLATE* CancelTemplate() {
    static const tg::DialogTemplate t = [] {
        tg::DialogTemplate d("", kWidth, kHeight, DS_MODALFRAME | WS_POPUP | WS_CAPTION);
        d.Add(0x82, IDC_PC_TITLE, "Printing Label...", 4, 8, 148, 8, SS_CENTER | WS_VISIBLE);
        d.Button(IDCANCEL, "Cancel", 53, 79, 50, 14);
        d.Add(0x82, IDC_PC_COUNTER, "", 6, 23, 144, 10, SS_CENTER | WS_VISIBLE);
        d.Add(0x82, IDC_PC_BAR, "", 6, 39, 145, 10, 0);
        d.Add(0x82, IDC_PC_BITMAP_TEXT, "Bitmap print status:", 5, 56, 148, 8, SS_CENTER);
        d.Add(0x82, IDC_PC_BITMAP_BAR, "", 6, 69, 145, 10, 0);
        return d;
    }();
    return t.Get();
}

void CentreOver(HWND dialog, HWND owner, bool hidden) {
    RECT r{}, area{};
    GetWindowRect(dialog, &r);
    if (owner && IsWindowVisible(owner) && !hidden) GetWindowRect(owner, &area);
    else SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    const int w = hidden ? 0 : r.right - r.left, h = hidden ? 0 : r.bottom - r.top;
    const int x = area.left + (area.right - area.left - w) / 2, y = area.top + (area.bottom - area.top - h) / 2;
    SetWindowPos(dialog, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
}

void ShowCounter(HWND dialog) {
    if (!dialog) return;
    char text[48];
    std::snprintf(text, sizeof text, kCounterFormat, RunState().counterShown, RunState().counterTotal);
    SetDlgItemTextA(dialog, IDC_PC_COUNTER, text);
}

}  // namespace

INT_PTR CALLBACK PrintCancelDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: {
        RunShell().LocaliseDialog(dialog);
        const int mode = RunShell().Settings().printStatusMode;
        if (mode == 1 || mode == 2) ShowWindow(GetDlgItem(dialog, IDCANCEL), SW_HIDE);
        CentreOver(dialog, GetWindow(dialog, GW_OWNER), mode == 2);
        return 1;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDCANCEL) {
            Query(0, DQ_ABORT);
            CancelPrintRun();
        }
        return 0;
    default:
        return 0;
    }
}

HWND CreatePrintCancelWindow(HWND owner) {
    PrintRunState& s = RunState();
    if (s.cancelWindow && IsWindow(s.cancelWindow)) return s.cancelWindow;
    s.cancelWindow = CreateDialogIndirectParamA(GetModuleHandleA(nullptr), CancelTemplate(), owner,
                                                PrintCancelDlgProc, 0);
    // In print status mode 2 the window has no visible area: it stays unshown.
    if (s.cancelWindow && RunShell().Settings().printStatusMode != 2) ShowWindow(s.cancelWindow, SW_SHOW);
    return s.cancelWindow;
}

namespace {
// Windows KILLCANCEL took from the run, until they are closed.
std::vector<HWND> g_forgotten;
}  // namespace

void DestroyPrintCancelWindow() {
    PrintRunState& s = RunState();
    if (s.cancelWindow && IsWindow(s.cancelWindow)) DestroyWindow(s.cancelWindow);
    s.cancelWindow = nullptr;
}

void ForgetPrintCancelWindow() {
    PrintRunState& s = RunState();
    if (s.cancelWindow) g_forgotten.push_back(s.cancelWindow);
    s.cancelWindow = nullptr;
}

void ClosePrintCancelWindow(HWND window) {
    if (!window) return;
    if (window == RunState().cancelWindow) {
        DestroyPrintCancelWindow();
        return;
    }
    const auto at = std::find(g_forgotten.begin(), g_forgotten.end(), window);
    if (at == g_forgotten.end()) return;
    g_forgotten.erase(at);
    if (IsWindow(window)) DestroyWindow(window);
}

void CancelPrintRun() {
    InterlockedExchange(&RunState().cancel, 1);
    InterlockedExchange(&RunState().abort, 1);
    RunShell().SetCancelled(true);
}

void RestoreSavedPrintCursor() {
    PrintRunState& s = RunState();
    if (!s.savedCursor) return;
    SetCursor(s.savedCursor);
    s.savedCursor = nullptr;
}

namespace {

// Each control text costs a round trip to the display: while a job runs
// the counter is shown every few hundredths of a second and at its end.
constexpr DWORD kCounterShowMs = 50;
// Cancel is looked for this often between fields.
constexpr DWORD kPumpMs = 10;

DWORD g_lastShown = 0;
DWORD g_lastPump = 0;
bool g_pumped = false;

bool SetCounter(HWND dialog, int done, int total, int copies, int sets) {
    if (!dialog) return false;
    int n = done;
    if (copies > 1) n *= copies;
    if (sets > 1) n *= sets;
    RunState().counterShown = n + 1;
    RunState().counterTotal = total;
    return true;
}

bool AdvanceCounter(int n) {
    PrintRunState& s = RunState();
    if (s.counterSuspended) return false;
    s.counterShown += n ? n : 1;
    if (s.counterShown > s.counterTotal) s.counterShown = s.counterTotal;
    return true;
}

void ShowCounterSoon(HWND dialog) {
    const DWORD now = GetTickCount();
    if (now - g_lastShown < kCounterShowMs && RunState().counterShown < RunState().counterTotal) return;
    g_lastShown = now;
    ShowCounter(dialog);
}

}  // namespace

void ShowPrintProgress(HWND dialog, int done, int total, int copies, int sets) {
    if (SetCounter(dialog, done, total, copies, sets)) ShowCounter(dialog);
}

void StepPrintProgress(HWND dialog, int n) {
    if (AdvanceCounter(n)) ShowCounter(dialog);
}

void ShowRunProgress(HWND dialog, int done, int total, int copies, int sets) {
    if (SetCounter(dialog, done, total, copies, sets)) ShowCounterSoon(dialog);
}

void StepRunProgress(HWND dialog, int n) {
    if (AdvanceCounter(n)) ShowCounterSoon(dialog);
}

void PumpMessagesSoon() {
    const DWORD now = GetTickCount();
    if (g_pumped && now - g_lastPump < kPumpMs) return;
    g_pumped = true;
    g_lastPump = now;
    PumpMessages();
}

void PumpMessages() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // The program's own loop must still see it.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        HWND dialog = RunState().cancelWindow;
        if (!dialog || !IsDialogMessageA(dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        if (RunState().cancel) break;
    }
}

}  // namespace tgprint
