// Tagdesk: the label designer's program entry. The composition root puts
// the objects behind every seam in place for the whole run; the shell then
// starts, runs and shuts the program down.
#include <windows.h>

#include "composition.h"
#include "tg_startup.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show) {
    tagdesk::Composition root;
    return tg::AppMain(instance, previous, commandLine, show);
}
