// A program for the harness's own tests of wine-run: prints its first
// argument (nothing when it is empty; "env:NAME" prints that variable's
// value), waits its second (milliseconds) and exits with its third.
// "desktop" makes a window and reads the screen's measures: wine-run runs
// it first in a fresh prefix, so that the desktop and its display settings
// are made before the test program asks for them.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "desktop") == 0) {
        HWND w = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        HDC screen = GetDC(nullptr);
        const int mm = GetDeviceCaps(screen, HORZSIZE), dpi = GetDeviceCaps(screen, LOGPIXELSX);
        ReleaseDC(nullptr, screen);
        if (w) DestroyWindow(w);
        return mm > 0 && dpi > 0 ? 0 : 1;
    }
    if (argc > 1 && std::strncmp(argv[1], "env:", 4) == 0) {
        const char* value = std::getenv(argv[1] + 4);
        std::printf("%s\n", value ? value : "");
        std::fflush(stdout);
    } else if (argc > 1 && argv[1][0]) {
        std::printf("%s\n", argv[1]);
        std::fflush(stdout);
    }
    if (argc > 2) Sleep(static_cast<DWORD>(std::atoi(argv[2])));
    return argc > 3 ? std::atoi(argv[3]) : 0;
}
