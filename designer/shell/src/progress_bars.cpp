// The print-cancel dialog's two percentage bars: subclassed static
// controls that paint a blue bar and the percentage.
#include <cstdio>

#include "tg_dialog_colors.h"

namespace tg {

namespace {

struct Bar {
    HWND window = nullptr;
    WNDPROC oldProc = nullptr;
    bool started = false;
    int value = 0;
    int total = 0;
    RECT client{};
    int nesting = 0;
};
Bar g_bars[2];  // 0: the label's fields, 1: the driver's own progress

void PaintBar(Bar& bar, HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT r = bar.client;
    const int v = bar.value < bar.total ? bar.value : bar.total;
    const std::string text = PercentBarText(bar.value, bar.total);
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
    FillRect(dc, &r, white);
    RECT filled = r;
    filled.right = r.left + (bar.total ? MulDiv(r.right - r.left, v, bar.total) : 0);
    FillRect(dc, &filled, blue);
    SetBkMode(dc, TRANSPARENT);
    DrawTextA(dc, text.c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    FrameRect(dc, &r, black);
    DeleteObject(white);
    DeleteObject(blue);
    DeleteObject(black);
    EndPaint(hwnd, &ps);
}

LRESULT CALLBACK FieldBarProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    Bar& bar = g_bars[0];
    if (msg == WM_PAINT) {
        PaintBar(bar, hwnd);
        return 0;
    }
    // A message that arrives while one is being passed on is not passed again.
    if (bar.nesting) return 0;
    ++bar.nesting;
    const LRESULT r = bar.oldProc ? CallWindowProcA(bar.oldProc, hwnd, msg, wp, lp) : DefWindowProcA(hwnd, msg, wp, lp);
    --bar.nesting;
    return r;
}

LRESULT CALLBACK DriverBarProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    Bar& bar = g_bars[1];
    if (msg == WM_PAINT) {
        PaintBar(bar, hwnd);
        return 0;
    }
    return bar.oldProc ? CallWindowProcA(bar.oldProc, hwnd, msg, wp, lp) : DefWindowProcA(hwnd, msg, wp, lp);
}

void RestoreBar(Bar& bar);

int StartBar(Bar& bar, HWND dialog, int control, int total, WNDPROC proc) {
    RestoreBar(bar);  // a bar started twice is subclassed once
    bar.started = false;
    if (total == 0) return 0;
    bar.total = total;
    HWND w = GetDlgItem(dialog, control);
    if (!w) return 0;
    bar.window = w;
    ShowWindow(w, SW_SHOW);
    GetClientRect(w, &bar.client);
    bar.oldProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc)));
    bar.value = 0;
    bar.started = true;
    UpdateWindow(w);
    return 1;
}

void SetBar(Bar& bar, int value) {
    if (!bar.window || !bar.started || !IsWindow(bar.window)) return;
    bar.value = value;
    InvalidateRect(bar.window, nullptr, FALSE);
    UpdateWindow(bar.window);
}

void RestoreBar(Bar& bar) {
    if (bar.window && IsWindow(bar.window) && bar.oldProc)
        SetWindowLongPtrA(bar.window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(bar.oldProc));
    bar.oldProc = nullptr;
}

}  // namespace

std::string PercentBarText(int value, int total) {
    const int v = value < total ? value : total;
    char text[16];
    std::snprintf(text, sizeof text, "%d", total ? MulDiv(100, v, total) : 0);
    return std::string(text) + " %";
}

int ProgressBarStart(HWND dialog, int total) { return StartBar(g_bars[0], dialog, kFieldProgressBar, total, FieldBarProc); }
void ProgressBarSet(HWND, int value) { SetBar(g_bars[0], value); }

void ProgressBarStop(HWND) {
    RestoreBar(g_bars[0]);
    g_bars[0].started = false;
}

int DriverProgressStart(HWND dialog, int total) {
    if (!StartBar(g_bars[1], dialog, kDriverProgressBar, total, DriverBarProc)) return 0;
    if (HWND caption = GetDlgItem(dialog, kDriverProgressCaption)) {
        ShowWindow(caption, SW_SHOW);
        UpdateWindow(caption);
    }
    return 1;
}

void DriverProgressSet(HWND, int value) { SetBar(g_bars[1], value); }

void DriverProgressStop(HWND dialog) {
    Bar& bar = g_bars[1];
    if (!bar.started) return;
    RestoreBar(bar);
    bar.started = false;
    if (bar.window && IsWindow(bar.window)) {
        SetWindowTextA(bar.window, "");
        UpdateWindow(bar.window);
    }
    if (HWND caption = GetDlgItem(dialog, kDriverProgressCaption)) ShowWindow(caption, SW_HIDE);
}

}  // namespace tg
