// Scanner and camera input through the outside TWAIN library eztw32: bound
// at start-up when its file is in the program directory, all six calls or
// none. Without it every call answers 0 or does nothing.
#pragma once
#include <windows.h>

namespace tg {

constexpr char kTwainLibraryFile[] = "eztw32.dll";

// Loads the library when the file exists and binds its six calls; one
// missing frees it again. The module, or null.
HMODULE TwainLoad(const char* path);
void TwainUnload(HMODULE module);
// True while all six calls are bound.
bool TwainBound();

int TwainIsAvailable();
void TwainSelectImageSource(HWND window);
void TwainSetHideUI(int flag);
int TwainOpenDefaultSource();
// A movable block holding a packed DIB (the library's until TwainFreeNative), or 0.
HANDLE TwainAcquireNative(HWND window, unsigned pixelTypes);
void TwainFreeNative(HANDLE block);

}  // namespace tg
