// Tagdesk: the label designer's program entry. The composition root puts
// the objects behind every seam in place for the whole run (a seam left
// empty ends the program here, before anything starts); the shell then
// starts, runs and shuts the program down.
#include <windows.h>

#include "composition.h"
#include "tg_seam.h"
#include "tg_startup.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show) {
    tagdesk::Composition root;
    tg::CheckWires();
    return tg::AppMain(instance, previous, commandLine, show);
}
