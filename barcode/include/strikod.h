/* Strikod: linear barcodes drawn on a caller's device context, their check
   characters, lengths and quiet zones, the Code 128 / Code 93 encoded forms
   and the GS1-128 application identifier table.

   Every export uses the Windows calling convention; ordinals are fixed by
   Strikod.def.  Texts are NUL-terminated single-byte strings.  Exports that
   write into the caller's text need room for three more characters than the
   text holds. */
#ifndef STRIKOD_H
#define STRIKOD_H

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

#define STRIKOD_CALL __stdcall

/* BarType: the library's symbology codes. */
enum {
    TGBAR_CODABAR = 0,
    TGBAR_CODE39 = 1,
    TGBAR_INTERLEAVED_2OF5 = 2,
    TGBAR_EAN13 = 3,
    TGBAR_EAN8 = 4,
    TGBAR_INDUSTRIAL_2OF5 = 5,
    TGBAR_MATRIX_2OF5 = 6,
    TGBAR_CODE128 = 7,
    TGBAR_UPCA = 8,
    TGBAR_UPCE = 9,
    TGBAR_ADDON2 = 10,
    TGBAR_ADDON5 = 11,
    TGBAR_GS1_128 = 12,
    TGBAR_CODE93 = 13,
    TGBAR_CODE32 = 14,
    TGBAR_MSI = 15,
    TGBAR_CODE39_MOD10 = 16,
    TGBAR_MS7 = 17,
    TGBAR_ITF14 = 18,
    TGBAR_LAST = 18
};

/* Flags word of the draw and check calls. */
#define TGBAR_FLAG_FNC1 0x01        /* Code 128: FNC1 after the start (GS1-128) */
#define TGBAR_FLAG_AI_TEXT 0x02     /* Code 128: text line and checks by application identifier */
#define TGBAR_FLAG_INTERNAL 0x04    /* Code 128: data is already a Code128InternalString */
#define TGBAR_FLAG_MSI_TWO 0x08     /* MSI: two check digits */
#define TGBAR_FLAG_MSI_MOD11 0x10   /* MSI: first check digit modulo 11 */
#define TGBAR_FLAG_LUHN 0x20        /* Codabar: Luhn check digit; MSI: last digit not in the text */

/* QuietZoneWord: low byte left, high byte right, in modules. */
#define TGBAR_QUIET_LEFT(w) ((BYTE)((w) & 0xFF))
#define TGBAR_QUIET_RIGHT(w) ((BYTE)(((w) >> 8) & 0xFF))

/* Code128KeyText function bytes. */
#define TGC128_KEY_FNC1 170
#define TGC128_KEY_FNC2 171
#define TGC128_KEY_FNC3 172
#define TGC128_KEY_FNC4 174
#define TGC128_KEY_SHIFT 175
#define TGC128_KEY_CODEA 176
#define TGC128_KEY_CODEB 177
#define TGC128_KEY_CODEC 178
#define TGC128_KEY_STARTA 185
#define TGC128_KEY_STARTB 186
#define TGC128_KEY_STARTC 187
#define TGC128_KEY_LITERAL 188

/* Code128InternalString bytes (one per symbol character, ended by 255). */
#define TGC128_INT_PAIR0 128   /* 128..227: code set C digit pairs 00..99 */
#define TGC128_INT_FNC3 228
#define TGC128_INT_FNC2 229
#define TGC128_INT_SHIFT 230
#define TGC128_INT_CODEC 231
#define TGC128_INT_CODEB 232
#define TGC128_INT_CODEA 233
#define TGC128_INT_FNC4B 234
#define TGC128_INT_FNC4A 235
#define TGC128_INT_FNC1 236
#define TGC128_INT_STARTA 240
#define TGC128_INT_STARTB 241
#define TGC128_INT_STARTC 242
#define TGC128_INT_STOP 243
#define TGC128_INT_NUL 254
#define TGC128_INT_END 255

/* Internal Code 93 form: 0x84 start/stop, 0x80..0x83 the shifts ($) (%) (/) (+). */
#define TGC93_SHIFT_DOLLAR 0x80
#define TGC93_SHIFT_PERCENT 0x81
#define TGC93_SHIFT_SLASH 0x82
#define TGC93_SHIFT_PLUS 0x83
#define TGC93_START_STOP 0x84

/* One application identifier of the GS1-128 table.  Seven pointer-width
   words (28 bytes in the 32-bit build). */
typedef struct Ean128AIRecord {
    const char* aiText;   /* the AI's digits, "00", "310", "8003"; 0 ends the table */
    INT_PTR codeLength;   /* characters before the data: the AI and its fixed digits */
    INT_PTR dataLength;   /* fixed data length, or the maximum of a variable field */
    INT_PTR numeric;      /* 1: digits only */
    INT_PTR variable;     /* 1: ended by FNC1 or the end of the text */
    INT_PTR predefined;   /* 1: on the standard's predefined-length list */
    INT_PTR aiLength;     /* length of the AI proper when codeLength includes data digits, else 0 */
} Ean128AIRecord;

/* Size a field buffer of TgBar_GetNextAIfieldFromString at least this large. */
#define TGBAR_AI_FIELD_MAX 40

/* The Bar Code Viewer's record (168 bytes), the creation parameter of the
   template "DTBARCODE" run with fnBarcodeDlg; zero it before the first run.
   Handles are kept in 32-bit slots. */
#pragma pack(push, 1)
typedef struct BarcodeDialogRecord {
    DWORD typeCode;     /* dialog code 100..118; 0: still empty */
    DWORD ratio;        /* list code 200..202, after validation 30/25/20 */
    DWORD height;       /* 0.1 mm as typed; screen pixels after a view or copy */
    DWORD moduleWidth;  /* pixels, 1..40 */
    DWORD humanReadable;
    DWORD rotation;     /* 0..3 */
    char content[80];
    DWORD checkDigit;
    DWORD options;
    BYTE reserved112[8];
    DWORD viewBitmap;   /* HBITMAP slot */
    LONG rect[4];
    DWORD unit;         /* 520 mm, 521 inch, 522 point */
    DWORD mainBrush;    /* HBRUSH slot */
    DWORD mainColour;
    DWORD setupBrush;   /* HBRUSH slot */
    DWORD setupColour;
    DWORD copied;
    BYTE reserved164[4];
} BarcodeDialogRecord;
#pragma pack(pop)

INT_PTR CALLBACK fnBarcodeDlg(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);

HBITMAP STRIKOD_CALL Bar_BarToBitmap(DWORD type, HDC dc, int width, int height, DWORD ratio, int barHeight,
                                     DWORD humanReadable, DWORD rotation, char* data, DWORD flags,
                                     COLORREF colour, BYTE leftQuiet, BYTE rightQuiet);
int STRIKOD_CALL Bar_BarToClipboard(void);
void STRIKOD_CALL Bar_CalcBarcodeRectangle(DWORD type, DWORD rotation, int barHeight, DWORD ratio, int moduleWidth,
                                           char* data, DWORD humanReadable, DWORD textFlags, BYTE leftQuiet,
                                           BYTE rightQuiet, int* outWidth, int* outHeight);
int STRIKOD_CALL Bar_CheckOKbarcodeContent(DWORD type, char* data, DWORD flags);
int STRIKOD_CALL Bar_DataHasOkChkDigit(DWORD type, char* data, BYTE flags);
int STRIKOD_CALL Bar_DisplayBarcode(DWORD type, HDC dc, int left, int top, int right, int bottom, DWORD ratio,
                                    int barHeight, DWORD humanReadable, DWORD rotation, char* data, DWORD flags,
                                    COLORREF colour, BYTE leftQuiet, BYTE rightQuiet);
int STRIKOD_CALL Bar_GetDataLengthFromType(DWORD type);
int STRIKOD_CALL Bar_IsCheckDigitCompulsory(DWORD type);
int STRIKOD_CALL Bar_IsCheckDigitPossible(DWORD type);
int STRIKOD_CALL Bar_MakeChkDigitsInData(DWORD type, BYTE flags, char* data);
int STRIKOD_CALL TgBar_CalcBarcodeHeight(DWORD type, DWORD ratio, int barHeight, DWORD humanReadable, char* data,
                                         int moduleWidthX100);
int STRIKOD_CALL TgBar_CalcBarcodeLength(DWORD type, DWORD ratio, int moduleWidth, char* data, DWORD humanReadable,
                                         DWORD textFlags, BYTE leftQuiet, BYTE rightQuiet);
int STRIKOD_CALL TgBar_CalcEAN128AIcheckDigits(char* data);
int STRIKOD_CALL TgBar_CalcUPCEcheckDigit(char* data);
int STRIKOD_CALL TgBar_CheckOKbarcodeContent(DWORD type, char* data, DWORD flags);
int STRIKOD_CALL TgBar_ControlCharsBeforeLowercase(char* text);

/* The common draw arguments. */
#define TGBAR_DRAW_ARGS                                                                              \
    HDC dc, RECT *rect, DWORD rotation, char *data, int barHeight, DWORD ratio, DWORD humanReadable, \
        DWORD flags, COLORREF colour, BYTE leftQuiet, BYTE rightQuiet
int STRIKOD_CALL TgBar_DrawAddOn2(TGBAR_DRAW_ARGS);
int STRIKOD_CALL TgBar_DrawAddOn5(TGBAR_DRAW_ARGS);
int STRIKOD_CALL TgBar_DrawCodabar(TGBAR_DRAW_ARGS);
int STRIKOD_CALL TgBar_DrawCode128(TGBAR_DRAW_ARGS);
int STRIKOD_CALL TgBar_DrawCode32(TGBAR_DRAW_ARGS);
int STRIKOD_CALL TgBar_DrawCode39(TGBAR_DRAW_ARGS);
int STRIKOD_CALL TgBar_DrawCode93(TGBAR_DRAW_ARGS);
int STRIKOD_CALL TgBar_DrawEAN13(TGBAR_DRAW_ARGS);
int STRIKOD_CALL TgBar_DrawEAN8(TGBAR_DRAW_ARGS);
int STRIKOD_CALL TgBar_DrawIndustrial2_5(TGBAR_DRAW_ARGS);
int STRIKOD_CALL TgBar_DrawInterleave2_5(TGBAR_DRAW_ARGS);
int STRIKOD_CALL TgBar_DrawMS7(HDC dc, RECT* rect, DWORD rotation, char* data, int barHeight, DWORD ratio,
                               DWORD humanReadable, DWORD flags, BYTE frame, COLORREF colour);
int STRIKOD_CALL TgBar_DrawMSI(TGBAR_DRAW_ARGS);
int STRIKOD_CALL TgBar_DrawMatrix2_5(TGBAR_DRAW_ARGS);
int STRIKOD_CALL TgBar_DrawUPCA(TGBAR_DRAW_ARGS);
int STRIKOD_CALL TgBar_DrawUPCE(TGBAR_DRAW_ARGS);

/* Writes a Code128InternalString (room: twice the input length plus 4).
   Returns 1, or 0 for a text too long to encode (out is then just 255). */
int STRIKOD_CALL TgBar_EncodeShortestCode128FromAscii(char* out, const char* in, DWORD addFnc1);
int STRIKOD_CALL TgBar_GetBarcodeChkDigit(DWORD type, DWORD flags, char* data);
int STRIKOD_CALL TgBar_GetCode93ChkDigit(char* internalText);
const Ean128AIRecord* STRIKOD_CALL TgBar_GetEan128AItab(void);
char* STRIKOD_CALL TgBar_GetNextAIfieldFromString(char* text, char* field, const Ean128AIRecord** record,
                                                  int* index, char** aiPosition);
int STRIKOD_CALL TgBar_GetQuietZoneLgForBarcode(DWORD type);
int STRIKOD_CALL TgBar_LowercaseCharsBeforeControl(char* text);
void STRIKOD_CALL TgBar_MakeHumanReadableEAN128(char* out, char* in, DWORD byAI, DWORD showQuoted);
/* Room in out: twice the input length plus 2. */
int STRIKOD_CALL TgBar_MakeInternalCode93(char* out, const char* in, int* ok);

#ifdef __cplusplus
}
#endif

#endif /* STRIKOD_H */
