// Emblic: the logo bitmap of the start and about dialogs, with the settings
// that blend its background into the dialog.
#include <windows.h>

#include "emblic_res.h"
#include "logo_text.h"

namespace {

HINSTANCE g_instance = nullptr;
constexpr int kTextMax = 200;   // 199 characters and the terminator

}  // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) g_instance = instance;
    return TRUE;
}

HBITMAP WINAPI Logo_LoadBitmap() { return LoadBitmapA(g_instance, kLogoBitmap); }

void WINAPI Logo_UnloadBitmap(HBITMAP bitmap) {
    if (bitmap) DeleteObject(bitmap);
}

int WINAPI Logo_GetColorReplaceData(COLORREF* color, int* tolerance) {
    char text[kTextMax];
    if (!LoadStringA(g_instance, kReplaceOnText, text, kTextMax) || !emblic::ReplaceIsOn(text)) return 0;
    if (!LoadStringA(g_instance, kToleranceText, text, kTextMax)) text[0] = '\0';
    const int t = emblic::ParseLogoNumber(text);
    if (!LoadStringA(g_instance, kKeyColorText, text, kTextMax)) text[0] = '\0';
    const COLORREF c = emblic::ParseLogoColor(text);
    if (color) *color = c;
    if (tolerance) *tolerance = t;
    return 1;
}

}  // extern "C"
