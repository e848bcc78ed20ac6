// Gridello.dll: Data Matrix (ECC 200) symbols painted onto a device context.
// Bind by ordinal; the settings (forced size, error correction mode) are
// kept per process between calls, so set both before every encode.
#pragma once
#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

#define GRIDELLO_CALL __stdcall

enum {
    GRIDELLO_ORD_ENCODE = 2,
    GRIDELLO_ORD_GET_BITMAP_SIZE = 3,
    GRIDELLO_ORD_GET_EC200_VERSION = 4,
    GRIDELLO_ORD_ENUM_LEGAL_ROWS_COLUMNS = 5,
    GRIDELLO_ORD_FORCE_ROWS_COLUMNS = 6,
    GRIDELLO_ORD_SET_ECC_MODE = 7
};

// Results: 0 done, -1 rotation not 0/90/180/270, else the encoder kit's
// error number (see dmkit.h: 1024-1051 size and data, 1041 mode, 4100 memory).
// Paints every dark module with the brush (0: black) at (x, y); rotation in
// degrees, clockwise.
int GRIDELLO_CALL DataMatrix_Encode(const char* data, int rotation, int moduleWidth, int moduleHeight, int x,
                                    int y, HDC dc, HBRUSH brush);
// width = columns x moduleWidth, height = rows x moduleHeight (unturned).
int GRIDELLO_CALL DataMatrix_GetBitmapSize(const char* data, int moduleWidth, int moduleHeight, int* width,
                                           int* height);
// Copies "EC200 encoder Version 1.0 980326" (33 bytes) and sets 100.
char* GRIDELLO_CALL DataMatrix_GetEC200Version(char* buffer, int* version);
// The 30 ECC 200 sizes one by one; 1 while there is one, then 0 (0 x 0).
int GRIDELLO_CALL DataMatrix_EnumLegalRowsColumns(BOOL restart, int* rows, int* columns);
// 0, 0 = automatic size; 1 when stored (see the library notes for 0).
int GRIDELLO_CALL DataMatrix_ForceRowsColumns(int rows, int columns);
// Level index 0-12 stored as given, 13 = ECC 200 (stored as 26); 0 refused.
int GRIDELLO_CALL DataMatrix_SetEccMode(int mode);

typedef int(GRIDELLO_CALL* DataMatrix_Encode_t)(const char*, int, int, int, int, int, HDC, HBRUSH);
typedef int(GRIDELLO_CALL* DataMatrix_GetBitmapSize_t)(const char*, int, int, int*, int*);
typedef char*(GRIDELLO_CALL* DataMatrix_GetEC200Version_t)(char*, int*);
typedef int(GRIDELLO_CALL* DataMatrix_EnumLegalRowsColumns_t)(BOOL, int*, int*);
typedef int(GRIDELLO_CALL* DataMatrix_ForceRowsColumns_t)(int, int);
typedef int(GRIDELLO_CALL* DataMatrix_SetEccMode_t)(int);

#ifdef __cplusplus
}
#endif
