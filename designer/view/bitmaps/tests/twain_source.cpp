// A TWAIN library with all six calls and a source that gives one picture:
// 16 x 8 pixels of one bit, black on its left half.
#include <cstring>

#include "eztw32.h"

namespace {
constexpr int kW = 16, kH = 8, kStride = 4;
}

extern "C" {
int EZTW32_CALL TWAIN_IsAvailable(void) { return 1; }
int EZTW32_CALL TWAIN_SelectImageSource(HWND) { return 1; }
void EZTW32_CALL TWAIN_SetHideUI(int) {}
int EZTW32_CALL TWAIN_OpenDefaultSource(void) { return 1; }
HANDLE EZTW32_CALL TWAIN_AcquireNative(HWND, unsigned) {
    struct Packed {
        BITMAPINFOHEADER h;
        RGBQUAD colours[2];
        BYTE bits[kStride * kH];
    };
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(Packed));
    auto* p = block ? static_cast<Packed*>(GlobalLock(block)) : nullptr;
    if (!p) return block;
    p->h = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), kW, kH, 1, 1, BI_RGB, 0, 0, 0, 2, 0};
    p->colours[1] = RGBQUAD{255, 255, 255, 0};
    for (int y = 0; y < kH; ++y) p->bits[y * kStride + 1] = 0xFF;  // the right half white
    GlobalUnlock(block);
    return block;
}
void EZTW32_CALL TWAIN_FreeNative(HANDLE block) {
    if (block) GlobalFree(block);
}
}
