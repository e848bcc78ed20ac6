/* Stackel.dll: PDF417 symbols (ISO/IEC 15438) laid out and painted onto a
   device context. One entry point, by ordinal 1. */
#ifndef STACKEL_STACKEL_H
#define STACKEL_STACKEL_H

#include <windows.h>

#ifdef __cplusplus
#include <cstddef>
#include <cstdint>
extern "C" {
#endif

#define STACKEL_CALL __stdcall

enum { STACKEL_ORD_ENCODE = 1 };

#define STACKEL_SIGNATURE 0x55AA55AAu

/* Results: 0 or more done; negative refused. */
enum {
    STACKEL_OK = 0,
    STACKEL_ERROR_PARAMS = -1,   /* no signature, module width 0, level above 8, bad rotation */
    STACKEL_ERROR_DATA = -2,     /* the data needs more code words than a symbol holds */
    STACKEL_ERROR_LAYOUT = -3,   /* rows or columns outside the symbol's range */
    STACKEL_ERROR_MEMORY = -5
};

#pragma pack(push, 1)
/* 40 bytes, little-endian; "in" filled by the caller, "out" by Stackel. */
typedef struct Pdf417Params {
    unsigned short x;             /* 0  in: origin on the device (drawing only) */
    unsigned short y;             /* 2  in */
    unsigned short moduleWidth;   /* 4  in: device units */
    unsigned short moduleHeight;  /* 6  in: row height; 0 = three module widths */
    unsigned short rows;          /* 8  in: 0 = chosen here; out: rows used */
    unsigned short level;         /* 10 in: error correction level 0-8 */
    unsigned char zero12[4];      /* 12 */
    unsigned short rotation;      /* 16 in: degrees 0, 90, 180, 270 (clockwise) */
    unsigned short symbolWidth;   /* 18 out: device units, as painted */
    unsigned short symbolHeight;  /* 20 out */
    unsigned short codewords;     /* 22 out: data code words with the length descriptor */
    unsigned short checkWords;    /* 24 out: error correction code words */
    unsigned short padWords;      /* 26 out */
    unsigned short dataColumns;   /* 28 in with fixedColumns; out: columns used */
    unsigned char zero30[2];      /* 30 */
    unsigned int signature;       /* 32 in: STACKEL_SIGNATURE */
    unsigned char fixedColumns;   /* 36 in: 1 = dataColumns is given */
    unsigned char zero37[3];      /* 37 */
} Pdf417Params;
#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(Pdf417Params) == 40, "Pdf417Params is 40 bytes");
static_assert(offsetof(Pdf417Params, moduleWidth) == 4 && offsetof(Pdf417Params, rows) == 8 &&
                  offsetof(Pdf417Params, level) == 10 && offsetof(Pdf417Params, rotation) == 16 &&
                  offsetof(Pdf417Params, symbolWidth) == 18 && offsetof(Pdf417Params, symbolHeight) == 20 &&
                  offsetof(Pdf417Params, codewords) == 22 && offsetof(Pdf417Params, checkWords) == 24 &&
                  offsetof(Pdf417Params, padWords) == 26 && offsetof(Pdf417Params, dataColumns) == 28 &&
                  offsetof(Pdf417Params, signature) == 32 && offsetof(Pdf417Params, fixedColumns) == 36,
              "Pdf417Params layout");
#endif

/* With dc NULL lays the symbol out and fills the "out" fields; with a device
   context also paints the dark modules at (x, y) with the selected brush. */
int STACKEL_CALL Stackel_Pdf417(HDC dc, Pdf417Params* params, const char* data, int length);
typedef int(STACKEL_CALL* Stackel_Pdf417_t)(HDC, Pdf417Params*, const char*, int);

#ifdef __cplusplus
}
#endif

#endif
