#include <windows.h>

#include "labfield_window.h"

namespace {
HINSTANCE g_instance = nullptr;
}

namespace strikod {
HINSTANCE StrikodInstance() { return g_instance; }
}  // namespace strikod

// The labfield class is the library's for the process' life: registered on
// attach, never unregistered; a failed registration does not fail the load.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        g_instance = instance;
        strikod::RegisterLabFieldClass(instance);
    }
    return TRUE;
}
