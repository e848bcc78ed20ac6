// Octilo.dll: the MaxiCode_Encode export.
#include <windows.h>

#include "maxicode_bitmap.h"
#include "octilo.h"

namespace {
HINSTANCE g_module = nullptr;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) g_module = instance;
    return TRUE;
}

extern "C" HBITMAP WINAPI MaxiCode_Encode(int* error, int dpi, int rotation, const char* text, int length) {
    return octilo::EncodeMaxiCodeBitmap(error, dpi, rotation, text, length, octilo::KeptWorkBuffer);
}
