#include <windows.h>

namespace {
HINSTANCE g_instance = nullptr;
}

namespace strikod {
HINSTANCE StrikodInstance() { return g_instance; }
}  // namespace strikod

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) g_instance = instance;
    return TRUE;
}
