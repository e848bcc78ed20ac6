/* Imagrel.dll: JPEG and GIF files read into bitmaps. Both entry points are
   looked up by name; each takes the file's path and a 32-bit value it may
   fill, and returns a new bitmap compatible with the display (the caller
   deletes it) or 0. */
#ifndef IMAGREL_IMAGREL_H
#define IMAGREL_IMAGREL_H

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

#define IMAGREL_CALL __stdcall

/* A JPEG file; *value (when given) becomes 0. */
HBITMAP IMAGREL_CALL ImagrelLoadGraphic(const char* path, DWORD* value);
/* A GIF file; *value (when given) becomes 0. */
HBITMAP IMAGREL_CALL ImagrelLoadGifGraphic(const char* path, DWORD* value);

typedef HBITMAP(IMAGREL_CALL* ImagrelReader_t)(const char*, DWORD*);

#ifdef __cplusplus
}
#endif

#endif
