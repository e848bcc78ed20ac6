// Octilo: the MaxiCode encoder library (Octilo.dll).
// Tagdesk loads the library and binds MaxiCode_Encode by name.
#pragma once
#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

// Error codes written to *error; 0 on success.
enum {
    OCTILO_OK = 0,
    OCTILO_ERR_MEMORY = 1,    // work buffer or bitmap could not be had
    OCTILO_ERR_ROTATION = 2,  // rotation not 0, 90, 180 or 270
    OCTILO_ERR_DPI = 3,       // dpi not 200, 300, 400, 600 or 1200
    OCTILO_ERR_MODE = 4,      // mode not 2, 3, 4 or 6, or a header field too large for its bits
    OCTILO_ERR_NO_TEXT = 5,   // text is NULL
    OCTILO_ERR_LENGTH = 6     // length 0, negative or above 255, or the message does not fit
};

// text: "number count mode postal country class \"message\"" (blank separated);
// length -1 takes the text's own length. Returns a new monochrome bitmap the
// caller deletes with DeleteObject, or NULL with *error set.
HBITMAP WINAPI MaxiCode_Encode(int* error, int dpi, int rotation, const char* text, int length);

typedef HBITMAP(WINAPI* MaxiCodeEncodeProc)(int* error, int dpi, int rotation, const char* text,
                                             int length);

#ifdef __cplusplus
}
#endif
