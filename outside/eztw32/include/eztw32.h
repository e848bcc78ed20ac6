/* eztw32.dll, the outside TWAIN library: the six calls Tagdesk makes,
   looked up by name. No such library ships here; this names their types. */
#ifndef EZTW32_EZTW32_H
#define EZTW32_EZTW32_H

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

#define EZTW32_CALL __stdcall

/* Nonzero when a TWAIN source manager is there. */
typedef int(EZTW32_CALL* TWAIN_IsAvailable_t)(void);
/* The source selection dialog over the window. */
typedef int(EZTW32_CALL* TWAIN_SelectImageSource_t)(HWND);
/* 0: the source shows its own user interface while it acquires. */
typedef void(EZTW32_CALL* TWAIN_SetHideUI_t)(int);
/* Nonzero when the default source could be opened. */
typedef int(EZTW32_CALL* TWAIN_OpenDefaultSource_t)(void);
/* One image as a movable block holding a packed DIB, or 0; the pixel types
   wanted (0: any). */
typedef HANDLE(EZTW32_CALL* TWAIN_AcquireNative_t)(HWND, unsigned);
/* Gives such a block back to the library. */
typedef void(EZTW32_CALL* TWAIN_FreeNative_t)(HANDLE);

#ifdef __cplusplus
}
#endif

#endif
