/* Squarel.dll: QR Code (Model 1, Model 2, Micro QR) encoder.
   Tagdesk binds both exports by name at start-up. */
#ifndef SQUAREL_SQUAREL_H
#define SQUAREL_SQUAREL_H

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Arguments of QrCode_Encode. */
enum {
    QR_MODEL_1 = 0, QR_MODEL_2 = 1, QR_MODEL_MICRO = 2,
    QR_LEVEL_L = 0, QR_LEVEL_M = 1, QR_LEVEL_Q = 2, QR_LEVEL_H = 3,
    QR_MODE_AUTO = 0, QR_MODE_NUMERIC = 1, QR_MODE_ALPHANUMERIC = 2, QR_MODE_BYTE = 3,
    QR_MODE_KANJI = 4, QR_MODE_MIXED = 5,
    QR_MASK_AUTO = -1, QR_MASK_NONE = 8
};

/* Failure codes left in *error (0 on success). */
enum {
    QR_ERROR_LEVEL = -1,       /* level outside 0 to 3 */
    QR_ERROR_MICRO_H = -2,     /* Micro QR has no level H */
    QR_ERROR_MODEL = -3,       /* model outside 0 to 2 */
    QR_ERROR_MODE = -4,        /* character mode outside 0 to 5 */
    QR_ERROR_MASK = -6,        /* mask outside -1 to 8 */
    QR_ERROR_DATA = -8,        /* too long, too many segments, or no version holds it */
    QR_ERROR_MEMORY = -9       /* memory or bitmap could not be had */
};

/* Segment modes as QrCode_SplitDataIntoBlocks reports them. */
enum { QR_SEG_NUMERIC = 0, QR_SEG_ALPHANUMERIC = 1, QR_SEG_BYTE = 2, QR_SEG_KANJI = 3 };

#define QR_MAX_SEGMENTS 200

/* 12 bytes in the 32-bit build; the pointer widens in the 64-bit build. */
typedef struct QrSegment {
    unsigned char mode;  /* QR_SEG_... */
    unsigned char reserved[3];
    int length;          /* bytes; a Kanji character counts 2 */
    char* start;         /* into Squarel's own copy; valid until the next call */
} QrSegment;

/* 2,412 bytes in the 32-bit build. */
typedef struct QrSplitRecord {
    int model;           /* QR_MODEL_... (input) */
    char* data;          /* input; the buffer holds length + 1 bytes */
    int length;          /* input */
    QrSegment segments[QR_MAX_SEGMENTS];  /* output */
} QrSplitRecord;

/* A new 1-bit bitmap of the symbol (dark 0, light 1, side in modules x
   moduleSize, no quiet zone) that the caller deletes, or NULL with the
   reason in *error. */
HBITMAP WINAPI QrCode_Encode(int* error, int moduleSize, int eccLevel, int model, int mode, int mask,
                             const char* data, unsigned length);
typedef HBITMAP(WINAPI* QrCodeEncodeFn)(int*, int, int, int, int, int, const char*, unsigned);

/* Automatic segmentation only: the number of segments written into the
   record (1 to 200), or 0. The byte after the data reads 0 afterwards. */
int WINAPI QrCode_SplitDataIntoBlocks(QrSplitRecord* record);
typedef int(WINAPI* QrCodeSplitFn)(QrSplitRecord*);

#ifdef __cplusplus
}
#endif

#endif
