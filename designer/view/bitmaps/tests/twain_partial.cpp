// A TWAIN library that lacks TWAIN_AcquireNative: the layer must free it
// again and behave as without one. Its calls answer as a present source
// manager would, so a bound one would show.
#include "eztw32.h"

extern "C" {
int EZTW32_CALL TWAIN_IsAvailable(void) { return 1; }
int EZTW32_CALL TWAIN_SelectImageSource(HWND) { return 1; }
void EZTW32_CALL TWAIN_SetHideUI(int) {}
int EZTW32_CALL TWAIN_OpenDefaultSource(void) { return 1; }
void EZTW32_CALL TWAIN_FreeNative(HANDLE) {}
}
