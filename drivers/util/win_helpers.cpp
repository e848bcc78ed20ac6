// Thin system wrappers of the drivers.
#include "tg_driver_util.h"

#include "tg_localtime.h"

namespace tgdrv {

void CenterDialog(HWND window) {
    RECT r;
    if (!GetWindowRect(window, &r)) return;
    const int width = r.right - r.left + 1;
    const int height = r.bottom - r.top + 1;
    SetWindowPos(window, nullptr, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                 (GetSystemMetrics(SM_CYSCREEN) - height) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW);
}

BOOL TextExtentPoint(HDC hdc, const char* text, int length, SIZE* size) {
    return GetTextExtentPoint32A(hdc, text, length, size);
}

void DriverLocalTime(int record[7]) { tg::GetLocalTimeRecord(record); }

}  // namespace tgdrv
