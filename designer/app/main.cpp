// Tagdesk: the label designer's program entry.
#include <windows.h>

#include "tg_startup.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show) {
    return tg::AppMain(instance, previous, commandLine, show);
}
