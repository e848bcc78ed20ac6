// The printer driver plug-in contract: what Tagdesk, the driver plug-ins and
// Portmanz agree on. Every call word that may carry a pointer or a handle is
// pointer-width (tg::PtrWord): the 32-bit build keeps the 32-bit layout, the
// 64-bit build widens it, and no pointer is ever split into 16-bit halves.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "tg_common.h"

// ---------------------------------------------------------------------------
// Single-record entry: PrnIOfunction (ordinal 5 for Kormin and Gdiva, 41 for
// Pelo) takes one PrnIORecord and dispatches on its command.

enum PrnIOCommand : int {
    PIO_CREATE = 0,               // create an instance; stored in word 0
    PIO_FREE = 1,                 // free the instance of word 0
    PIO_START_PRINT_LABEL = 10,
    PIO_NEXT_LABEL = 11,
    PIO_END_PRINT_LABEL = 12,
    PIO_BITBLT = 13,
    PIO_BARCODE = 14,
    PIO_TEXT = 15,
    PIO_RECTANGLE = 16,
    PIO_LINE = 17,
    PIO_CIRCLE = 18,
    PIO_GET_PRINTER_NAME = 30,
    PIO_ACTUAL_TO_PRINTER = 31,
    PIO_PRINTER_TO_ACTUAL = 32,
    PIO_GET_PRINT_ORIGIN = 33,
    PIO_GET_BARCODE_WIDTH = 34,
    PIO_GET_BARCODE_HEIGHT = 35,
    PIO_FIELD_CHAR_STEP = 36,
    PIO_GET_PRINT_MAX_WIDTH = 37,
    PIO_GET_PRINT_MAX_HEIGHT = 38,
    PIO_FIELD_FONT = 39,
    PIO_ENUM_FONTS = 40,
};

constexpr int kPrnIOArgCount = 10;

// One call. Arguments follow the same-named ordinal export in its parameter
// order; a narrower argument takes a whole word, zero-extended, and the
// driver reads only its low bits.
struct PrnIORecord {
    tg::PtrWord instance;              // written by PIO_CREATE, read by all others
    tg::PtrWord command;               // PrnIOCommand
    tg::PtrWord args[kPrnIOArgCount];  // arguments 1 to 10
};
static_assert(offsetof(PrnIORecord, instance) == 0, "PrnIORecord.instance");
static_assert(offsetof(PrnIORecord, command) == sizeof(tg::PtrWord), "PrnIORecord.command");
static_assert(offsetof(PrnIORecord, args) == 2 * sizeof(tg::PtrWord), "PrnIORecord.args");
static_assert(sizeof(PrnIORecord) == 12 * sizeof(tg::PtrWord), "PrnIORecord size");
#if !defined(_WIN64)
static_assert(sizeof(PrnIORecord) == 48, "PrnIORecord is 48 bytes in the 32-bit build");
#endif

// 32-bit arguments travel zero-extended; a driver reads them back from the
// low 32 bits (16- and 8-bit arguments from their own low bits).
inline tg::PtrWord PrnWordFromInt(int v) { return static_cast<std::uint32_t>(v); }
inline int PrnIntFromWord(tg::PtrWord w) { return static_cast<int>(static_cast<std::uint32_t>(w)); }
template <class T> inline tg::PtrWord PrnWordFromPtr(T* p) { return reinterpret_cast<tg::PtrWord>(p); }
template <class T> inline T* PrnPtrFromWord(tg::PtrWord w) { return reinterpret_cast<T*>(w); }

// The result of PrnIOfunction is pointer-width: PIO_FIELD_FONT answers a font.
typedef std::intptr_t(WINAPI* PrnIOfunctionFn)(PrnIORecord* record);

// DriverInstance: the whole state of one driver instance lives in one
// movable, zeroed global block locked for the instance's life; its first
// word holds the block's own handle, so freeing needs only the pointer.
// size counts that first word.
inline void* CreateDriverInstance(std::size_t size) {
    if (size < sizeof(HGLOBAL)) size = sizeof(HGLOBAL);
    HGLOBAL mem = GlobalAlloc(GHND, size);
    void* p = mem ? GlobalLock(mem) : nullptr;
    if (!p) {
        if (mem) GlobalFree(mem);
        return nullptr;
    }
    *static_cast<HGLOBAL*>(p) = mem;
    return p;
}
inline bool FreeDriverInstance(void* instance) {
    if (!instance) return false;
    HGLOBAL mem = *static_cast<HGLOBAL*>(instance);
    GlobalUnlock(mem);
    return GlobalFree(mem) == nullptr;
}

// ---------------------------------------------------------------------------
// The twenty ordinal entry points (standard calling convention, exported by
// ordinal and by name). Geometry is in dots unless noted; see each comment.

enum DriverOrdinal : int {
    ORD_START_PRINT_LABEL = 2,
    ORD_END_PRINT_LABEL = 3,
    ORD_NEXT_LABEL = 4,
    ORD_PRNIO_FUNCTION = 5,  // Kormin and Gdiva; Pelo exports it as 41
    ORD_BITBLT = 10,
    ORD_BARCODE = 11,
    ORD_TEXT = 12,
    ORD_ACTUAL_TO_PRINTER = 20,
    ORD_PRINTER_TO_ACTUAL = 21,
    ORD_GET_PRINT_ORIGIN = 30,
    ORD_GET_BARCODE_WIDTH = 31,
    ORD_GET_BARCODE_HEIGHT = 32,
    ORD_FIELD_CHAR_STEP = 33,
    ORD_FIELD_FONT = 34,
    ORD_GET_PRINTER_FONT_SIZE = 35,  // exported by some drivers, never bound
    ORD_GET_PRINT_MAX_WIDTH = 36,
    ORD_GET_PRINT_MAX_HEIGHT = 37,
    ORD_ENUM_FONTS = 38,
    ORD_GET_PRINTER_NAME = 40,
    ORD_RECTANGLE = 41,
    ORD_LINE = 42,
    ORD_CIRCLE = 43,
};

// A host binds all of these or refuses the library.
constexpr int kDriverOrdinalCount = 20;
constexpr int kDriverOrdinals[kDriverOrdinalCount] = {2,  3,  4,  10, 11, 12, 20, 21, 30, 31,
                                                      32, 33, 34, 36, 37, 38, 40, 41, 42, 43};
constexpr const char* kDriverOrdinalNames[kDriverOrdinalCount] = {
    "StartPrintLabel", "EndPrintLabel",    "NextLabel",        "pBitBlt",
    "pBarCode",        "pText",            "ActualToPrinter",  "PrinterToActual",
    "GetPrintOrigin",  "GetBarCodeWidth",  "GetBarCodeHeight", "FieldCharStep",
    "FieldFont",       "GetPrintMaxWidth", "GetPrintMaxHeight", "PrinterEnumFonts",
    "GetPrinterName",  "pRectangle",       "pLine",            "pCircle"};

// 2: port, document name, copies, label length (dots), one-page width
// (dots), character set, speed (0 default), density (0 default), pause-and-cut
// count. 1 when the channel is open and the job set-up was sent.
typedef int(WINAPI* StartPrintLabelFn)(const char* port, const char* document, WORD copies,
                                       tg::PtrWord lengthDots, tg::PtrWord widthDots,
                                       BYTE charset, BYTE speed, BYTE density, WORD pauseCut);
// 3: trailer count (0 none).
typedef int(WINAPI* EndPrintLabelFn)(WORD trailer);
// 4
typedef int(WINAPI* NextLabelFn)();
// 10: x, y and a bitmap. The Windows printer driver takes the address of two
// 32-bit values {x, y} (label units) whole in x, and 0 in y.
typedef int(WINAPI* BitBltFn)(tg::PtrWord x, tg::PtrWord y, HBITMAP bitmap);
// 11: rectangle (in/out), type (100..122, 10 native PDF417), ratio index,
// narrow module (dots), bar height (label units), human-readable flag,
// rotation, data, extra word (PDF417: rows low 16, columns high 16).
typedef int(WINAPI* BarCodeFn)(RECT* rect, int type, int ratio, int module, int height,
                               int humanReadable, int rotation, const char* data, tg::PtrWord extra);
// 12: rectangle (in/out), text, attribute (bit 15 inverse), style word, width
// word, height word, printer font, rotation, spacing word, measuring context.
typedef int(WINAPI* TextFn)(RECT* rect, const char* text, int attribute, int style, int width,
                            int height, int font, int rotation, int spacing, HDC measure);
// 20 / 21: output, input; label units <-> dots.
typedef int(WINAPI* ActualToPrinterFn)(RECT* out, const RECT* in);
typedef int(WINAPI* PrinterToActualFn)(RECT* out, const RECT* in);
// 30: line count, rotation, field rectangle, out x, out y.
typedef int(WINAPI* GetPrintOriginFn)(int lines, int rotation, const RECT* rect, LONG* x, LONG* y);
// 31: type, ratio code (200..202), module word (300+), data length, data.
// 0 asks the host to compute the width.
typedef int(WINAPI* GetBarCodeWidthFn)(int type, int ratioCode, int moduleWord, int length,
                                       const char* data);
// 32: height, size word, field rectangle or null -> adjusted height.
typedef int(WINAPI* GetBarCodeHeightFn)(int height, int sizeWord, const RECT* rect);
// 33: context, font, width word, height word, style, out extent (label
// units), text, spacing word.
typedef int(WINAPI* FieldCharStepFn)(HDC hdc, int font, int width, int height, int style,
                                     SIZE* extent, const char* text, int spacing);
// 34: context, unused, font, width word, height word, style, rotation,
// spacing word -> a new font the caller deletes.
typedef HFONT(WINAPI* FieldFontFn)(HDC hdc, tg::PtrWord unused, int font, int width, int height,
                                   int style, int rotation, int spacing);
// 35: out size, font, width word, height word, text.
typedef int(WINAPI* GetPrinterFontSizeFn)(SIZE* out, int font, int width, int height,
                                          const char* text);
// 36 / 37
typedef int(WINAPI* GetPrintMaxWidthFn)();
typedef int(WINAPI* GetPrintMaxHeightFn)();
// 38: name buffer, font number (0 starts) -> next font number, 0 after the last.
typedef int(WINAPI* PrinterEnumFontsFn)(char* name, int font);
// 40: the query channel (DriverQueryCode).
typedef int(WINAPI* GetPrinterNameFn)(tg::PtrWord value, int code);
// 41: rectangle (dots), line width (dots), unused.
typedef int(WINAPI* RectangleFn)(RECT* rect, int lineWidth, tg::PtrWord unused);
// 42: rectangle (the line itself), direction (0/2 across, 1/3 down), reverse (<0).
typedef int(WINAPI* LineFn)(RECT* rect, int direction, int reverse);
// 43: rectangle, line width, unused, fill flag, line colour, fill colour.
typedef int(WINAPI* CircleFn)(RECT* rect, int lineWidth, tg::PtrWord unused, int fill,
                              int lineColor, int fillColor);

// ---------------------------------------------------------------------------
// Query codes of GetPrinterName. A driver answers 0 for a code it does not
// know; the host reads 0 as "no" for every yes/no code. One list makes the
// enum and the names.

#define TG_DRIVER_QUERY_CODES(X)                                                     \
    X(DQ_MENU_COMMAND_NO_PARENT, -1) /* as DQ_MENU_COMMAND, over the active window */\
    X(DQ_DRIVER_NAME, 0)             /* buffer: the driver's name; its length */      \
    X(DQ_CAPABILITIES, 1)            /* DriverCaps */                                 \
    X(DQ_TEXT_HOOK, 2)               /* text the driver may change before output */   \
    X(DQ_SPEED_RANGE, 3)             /* maximum x 256 + minimum */                    \
    X(DQ_DENSITY_RANGE, 4)                                                            \
    X(DQ_DEFAULT_FONT, 5)            /* printer font of new text fields */            \
    X(DQ_SET_SERVICE_CALLBACK, 6)                                                     \
    X(DQ_NEXT_PASS, 7)               /* 1: render the label once more */              \
    X(DQ_CHECK_ROTATION, 8)          /* negative: the turn is refused */              \
    X(DQ_IS_DOUBLE_BYTE_FONT, 9)                                                      \
    X(DQ_IS_SCALABLE_FONT, 10)                                                        \
    X(DQ_DISABLE_MENU_ITEMS, 11)                                                      \
    X(DQ_DISABLE_MORE_MENU_ITEMS, 12)                                                 \
    X(DQ_SET_COUNTER_FIELD, 13)      /* DriverCounterRecord */                        \
    X(DQ_MAX_VARIABLE_LENGTH, 14)    /* longest variable value */                     \
    X(DQ_DRIVER_FONT_DEFAULT, 15)    /* packed {value, font}: default height index */ \
    X(DQ_MAX_CHAR_EXTENT_ACROSS, 16)                                                  \
    X(DQ_MAX_CHAR_EXTENT_ALONG, 17)                                                   \
    X(DQ_FIT_FONT_SIZES, 18)         /* five i32 the driver may round to its sizes */ \
    X(DQ_RECT_TO_DEVICE, 19)                                                          \
    X(DQ_CAPABILITY_PROBE, 20)                                                        \
    X(DQ_FILL_PATTERN_COUNT, 21)     /* fill patterns in the low byte */              \
    X(DQ_LEFT_ORIGIN, 22)            /* left offset of the label on the head */       \
    X(DQ_FIXED_VALUE, 23)            /* a constant of the driver (10) */              \
    X(DQ_ADJUST_BARCODE_MENU, 25)                                                     \
    X(DQ_DRIVER_FONT_HEIGHT, 26)     /* character height of a printer font size */    \
    X(DQ_ADJUST_BARCODE_DIALOG, 27)                                                   \
    X(DQ_SET_LABEL_SIZE, 29)         /* length low 16, width high 16, dots */         \
    X(DQ_SET_OPTIONS, 30)                                                             \
    X(DQ_SET_PRINTER_NAME, 31)                                                        \
    X(DQ_IS_UPPERCASE_FONT, 32)                                                       \
    X(DQ_SET_FIELD, 33)              /* the field's kind data */                      \
    X(DQ_OUTPUT_NAME, 35)                                                             \
    X(DQ_SET_JOB, 36)                /* PrintJobParams */                             \
    X(DQ_SET_EXTRA_FILE, 37)                                                          \
    X(DQ_SET_EXTRA_FILE_BYTE, 38)                                                     \
    X(DQ_CAN_STOP_PRINTER, 39)                                                        \
    X(DQ_STOP_PRINTER, 40)                                                            \
    X(DQ_DRIVER_INFO_DIALOG, 41)                                                      \
    X(DQ_CHECK_DIGIT_FLAG, 42)                                                        \
    X(DQ_FILL_BUFFER_DIGITS, 43)     /* Kormin writes "0" and "3" into the buffer */  \
    X(DQ_ADJUST_FONT_MENU, 44)                                                        \
    X(DQ_DEFAULT_COUNTER_BARCODE, 45) /* 0: new counter barcodes start as 101 */      \
    X(DQ_SET_DATE_INFO, 46)                                                           \
    X(DQ_GET_MARGINS, 47)                                                             \
    X(DQ_PACKED_PAIR, 48)            /* a packed pair of the driver */                \
    X(DQ_FONT_SIZE_CODE, 49)         /* 0 makes the driver size code 400 */           \
    X(DQ_BARCODE_ORIENTATION, 50)                                                     \
    X(DQ_TEXT_FILTER, 51)                                                             \
    X(DQ_MAX_LINE_WIDTH, 52)                                                          \
    X(DQ_MAX_INTERSPACING, 55)       /* upper interspacing limit of printer fonts */  \
    X(DQ_ADJUST_FIELD_BLOCK, 56)                                                      \
    X(DQ_IS_FIXED_FONT, 57)                                                           \
    X(DQ_ABORT, 58)                                                                   \
    X(DQ_SENSOR_MAX, 59)                                                              \
    X(DQ_SET_MEDIA_TRACKING, 60)                                                      \
    X(DQ_DEFAULT_SENSOR, 62)         /* sensor index of a label that is not continuous */\
    X(DQ_MODEL_CLASS, 63)            /* a number by model */                          \
    X(DQ_MODEL_LEVEL, 64)            /* a number by model */                          \
    X(DQ_USES_PRINT_BANDS, 65)       /* with foil saving: bands are computed */       \
    X(DQ_SET_FOIL_SAVER, 66)                                                          \
    X(DQ_BAND_OFFSET, 67)                                                             \
    X(DQ_SET_BANDS, 68)                                                               \
    X(DQ_SET_GAP_OFFSET_PAIR, 70)    /* gap high 16, gap offset low 16 */             \
    X(DQ_LABEL_FILE_VERSION, 71)                                                      \
    X(DQ_READ_TEXT_BLOCK, 72)        /* text attributes of a field being read */      \
    X(DQ_READ_MULTILINE_BLOCK, 73)   /* multi-line attributes of a field being read */\
    X(DQ_KEEPS_BITMAPS, 74)          /* the printer reuses the bitmaps it holds */    \
    X(DQ_FIELD_VARIABLE, 76)                                                          \
    X(DQ_NO_INTERSPACING, 77)        /* printer fonts take no interspacing */         \
    X(DQ_MIN_INTERSPACING, 78)       /* lower interspacing limit of printer fonts */  \
    X(DQ_NO_COUNTER_BARCODE, 79)     /* counter barcodes are not offered */           \
    X(DQ_PRINTER_COUNTER, 80)                                                         \
    X(DQ_REFUSES_UNLINKED_ADDON, 81) /* an add-on without its main barcode is refused */\
    X(DQ_ADDON_TEXT, 82)                                                              \
    X(DQ_SET_HEAD_PRESSURE, 84)                                                       \
    X(DQ_FIELD_MASK, 85)                                                              \
    X(DQ_TEXT_AS_IS, 87)                                                              \
    X(DQ_BARCODE_QUIET_ZONE, 89)                                                      \
    X(DQ_CAPABILITIES2, 91)          /* DriverCaps2 */                                \
    X(DQ_COLOR_TABLE, 92)                                                             \
    X(DQ_SET_COLOR, 93)                                                               \
    X(DQ_ZPL2_TEST, 94)                                                               \
    X(DQ_PRINT_MODE_COUNT, 95)                                                        \
    X(DQ_SET_MEDIA_TYPE, 96)                                                          \
    X(DQ_SET_PRINT_MODE, 97)                                                          \
    X(DQ_SET_PAGE_SIZE, 98)                                                           \
    X(DQ_BARCODE_TYPE_SUPPORTED, 99)                                                  \
    X(DQ_COLOR_BITMAPS, 100)                                                          \
    X(DQ_TEXT_FONT_QUERY, 101)       /* {font, ..., text at offset 20} */             \
    X(DQ_SPEED_CHECK, 103)                                                            \
    X(DQ_SPEED_LIMITS, 104)                                                           \
    X(DQ_DENSITY_CHECK, 105)                                                          \
    X(DQ_DENSITY_LIMITS, 106)                                                         \
    X(DQ_ADJUST_COPIES, 107)         /* job options: the driver may change copies */  \
    X(DQ_DOWNLOAD_FONT, 108)                                                          \
    X(DQ_SET_THERMAL_PAPER, 109)                                                      \
    X(DQ_MAX_COUNTER_STEP, 110)      /* largest counter step; 0 = no limit */         \
    X(DQ_SET_SKIP_SPEED, 112)                                                         \
    X(DQ_PASS_COUNT, 113)                                                             \
    X(DQ_QUANTITY_LIMIT, 114)                                                         \
    X(DQ_CLEAR_COUNTER_MARK, 115)                                                     \
    X(DQ_SET_BITMAP_PALETTE, 116)                                                     \
    X(DQ_SELECT_COLOR_TABLE, 117)                                                     \
    X(DQ_PRINT_SETUP, 119)           /* print dialog for a number of copies */        \
    X(DQ_MAX_COPIES, 120)            /* copies one document carries: the page step */ \
    X(DQ_SET_ORIENTATION, 121)                                                        \
    X(DQ_FILL_MEDIA_TYPES, 122)                                                       \
    X(DQ_HAS_DEFAULT_PRINT_MODE, 123) /* the model has its own default (code 125) */  \
    X(DQ_FILL_PRINT_MODES, 124)                                                       \
    X(DQ_DEFAULT_PRINT_MODE, 125)                                                     \
    X(DQ_FILL_SENSOR_TYPES, 126)                                                      \
    X(DQ_SET_LABEL_COUNT, 127)                                                        \
    X(DQ_SET_FIELD_NAME, 128)                                                         \
    X(DQ_SET_CODE_PAGE, 129)                                                          \
    X(DQ_BEGIN_PARAGRAPH, 131)                                                        \
    X(DQ_END_PARAGRAPH, 132)                                                          \
    X(DQ_FULL_SETUP_FLAG, 133)                                                        \
    X(DQ_SET_DOUBLE_CUT, 135)                                                         \
    X(DQ_DEFAULT_GAP, 136)                                                            \
    X(DQ_SET_GAP_LENGTH, 137)                                                         \
    X(DQ_SET_LABEL_OFFSET, 138)                                                       \
    X(DQ_MODEL_TABLE, 139)                                                            \
    X(DQ_START_POSITION_RANGE, 140)                                                   \
    X(DQ_CUT_POSITION_RANGE, 141)                                                     \
    X(DQ_CLOCK_FIELD_TEST, 143)                                                       \
    X(DQ_NO_COUNTER_GROUPS, 145)     /* the printer cannot count in groups */         \
    X(DQ_NATIVE_PDF417, 146)                                                          \
    X(DQ_SET_GAP_AND_OFFSET, 147)    /* gap offset high 16, gap low 16 */             \
    X(DQ_END_JOB, 148)                                                                \
    X(DQ_ADJUST_PRINT_DIALOG, 152)                                                    \
    X(DQ_PRINTER_PAGE_APPLIED, 153)  /* set-up sheet: the printer went to all pages */\
    X(DQ_PRINTER_PAGE_CHANGING, 154) /* set-up sheet: a printer choice is handled */  \
    X(DQ_ADJUST_Y_POSITION, 155)                                                      \
    X(DQ_ADJUST_X_POSITION, 156)                                                      \
    X(DQ_NATIVE_DATAMATRIX, 157)                                                      \
    X(DQ_INSTALL_EDIT_MENU, 158)                                                      \
    X(DQ_INSTALL_PRINT_MENU, 159)                                                     \
    X(DQ_REMOVE_MENU, 160)                                                            \
    X(DQ_MENU_COMMAND, 161)          /* 161..165: the driver's commands 250..254 */   \
    X(DQ_MENU_COMMAND_LAST, 165)                                                      \
    X(DQ_KEEP_CHANNEL_OPEN, 170)                                                      \
    X(DQ_CLOSE_CHANNEL, 171)                                                          \
    X(DQ_SET_PRINT_SIDE, 172)                                                         \
    X(DQ_SET_PRINT_OFFSETS, 173)                                                      \
    X(DQ_TEXT_RESOLUTION, 174)       /* dots per inch Windows fonts are measured at */\
    X(DQ_DRIVER_COMMAND, 175)                                                         \
    X(DQ_BEGIN_FIELD, 176)                                                            \
    X(DQ_SET_DATE_CHANGE, 177)                                                        \
    X(DQ_ALWAYS_DOWNLOAD_FONTS, 178)                                                  \
    X(DQ_NO_BATCH_LABELS, 179)                                                        \
    X(DQ_TEXT_END_CHECK, 180)        /* 1: empty, or not ended by "^" */              \
    X(DQ_NATIVE_CODABLOCK, 181)                                                       \
    X(DQ_GET_ALARM, 182)                                                              \
    X(DQ_GET_RIBBON_LENGTH, 183)                                                      \
    X(DQ_PRINTER_REQUEST, 185)       /* DriverPrinterRequest */                       \
    X(DQ_GET_MAX_RIBBON_LENGTH, 186)                                                  \
    X(DQ_NATIVE_QRCODE, 187)                                                          \
    X(DQ_FIELD_FIXED, 188)                                                            \
    X(DQ_SET_HUMAN_READABLE, 189)                                                     \
    X(DQ_NATIVE_MAXICODE, 190)                                                        \
    X(DQ_MAGSTRIPE_SUPPORT, 191)                                                      \
    X(DQ_RFID_SUPPORT, 192)                                                           \
    X(DQ_MAGSTRIPE_WRITE, 193)                                                        \
    X(DQ_RFID_WRITE, 194)                                                             \
    X(DQ_FILL_RFID_TYPES, 195)                                                        \
    X(DQ_RFID_BLOCK_SIZE, 196)                                                        \
    X(DQ_RFID_BLOCK_COUNT, 197)                                                       \
    X(DQ_SHOW_RFID_TEST, 198)                                                         \
    X(DQ_RFID_READ_TEST, 199)                                                         \
    X(DQ_AI_CHECK_DIGIT_POS, 201)    /* where a text shows a GS1-128 check digit */   \
    X(DQ_OUTPUT_GROUP, 202)                                                           \
    X(DQ_IS_2844_FAMILY, 203)                                                         \
    X(DQ_RFID_ANTENNA_OFFSET, 204)                                                    \
    X(DQ_RFID_CHIP_OFFSET, 205)                                                       \
    X(DQ_BITMAP_COLOR_KEY, 207)                                                       \
    X(DQ_THIRD_ENTRY_SELECTED, 208)  /* combo box: its third entry is selected */     \
    X(DQ_FONT_CHARSET, 253)                                                           \
    X(DQ_INIT, 254)                                                                   \
    X(DQ_EXIT, 255)

enum DriverQueryCode : int {
#define TG_DQ_ENUM(name, value) name = value,
    TG_DRIVER_QUERY_CODES(TG_DQ_ENUM)
#undef TG_DQ_ENUM
};

// Answer to DQ_CAPABILITIES.
enum DriverCaps : unsigned {
    DC_TEXT_HOOK = 0x0001,             // texts pass through query 2 first
    DC_PRINT_DIALOG_GROUP = 0x0002,    // print dialog group 2303..2307 enabled
    DC_DATE_CODES = 0x0004,            // printer prints date codes (one field group)
    DC_SCALABLE_FONTS = 0x0008,
    DC_JOB_OPEN = 0x0010,              // a job is open (several passes per label)
    DC_DRIVER_MEASURES_TEXT = 0x0020,
    DC_PRINTER_COUNTERS = 0x0040,
    DC_DATE_CODES_2 = 0x0080,          // printer prints date codes (other group)
    DC_DATE_SHIFTS = 0x0100,
    DC_COUNTER_MODE_55 = 0x0200,
    DC_COMMAND_LANGUAGE = 0x0400,      // no settled use on the host side
    DC_EXTRA_CONTROL = 0x0800,         // set-up sheet shows control 3700
    DC_CONTINUOUS = 0x1000,
    DC_KEEPS_TYPE_115 = 0x2000,        // otherwise barcode 115 prints as 102
    DC_APPLY_SETTINGS = 0x4000,
    DC_WINDOWS_PRINTER = 0x8000,
};

// Answer to DQ_CAPABILITIES2.
enum DriverCaps2 : unsigned {
    DC2_SUB_PRINTER = 0x0001,          // sub-printer number
    DC2_GAP_ROW = 0x0002,
    DC2_THERMAL_PAPER = 0x0004,
    DC2_FORMAT_STAYS = 0x0008,
    DC2_FLIP_LABEL = 0x0010,
    DC2_GAP_FIELD = 0x0020,
    DC2_GAP_OFFSET_FIELD = 0x0040,
    DC2_SKIP_LABEL = 0x0080,
    DC2_GAP_QUERY = 0x0100,
    DC2_HIDE_EXTRA_FILE = 0x0200,
    DC2_NO_BITMAPS = 0x0400,           // with 0x1000 boxes and lines are not printed
    DC2_BARCODES_AS_BITMAPS = 0x0800,  // also locks the barcode dialog's printer controls
    DC2_NATIVE_BOXES = 0x1000,
    DC2_BARCODE_MENU_122 = 0x2000,
    DC2_NATIVE_CIRCLES = 0x4000,
    DC2_DATE_FLAG = 0x8000,
    DC2_NATIVE_LINES = 0x10000,
    DC2_TEXTS_LAST = 0x20000,          // texts are ordered after the other fields
    DC2_TRANSPARENT_TEXT = 0x40000,    // text backgrounds may be transparent
};

// ---------------------------------------------------------------------------
// The host's service callback (handed over with DQ_SET_SERVICE_CALLBACK).

enum DriverServiceCode : int {
    DS_DRAW_BARCODE = 0,
    DS_BARCODE_LENGTH = 1,
    DS_UPCE_CHECK_DIGIT = 2,
    DS_EXPAND_DATE_CODES = 3,
    DS_ENCODE_CODE128 = 4,
    DS_ENCODE_CODE93 = 5,
    DS_DATE_CODE_INFO = 6,
    DS_BARCODE_COLOR = 7,
    DS_PROGRESS_START = 8,
    DS_PROGRESS_SET = 9,
    DS_PROGRESS_END = 10,
    DS_LANGUAGE_CHARS = 11,
    DS_JOB_CANCELLED = 12,
    DS_DATE_CHANGE = 13,
    DS_SHIFT_TABLE = 14,
    DS_DAY_NAMES = 15,
    DS_DAY_CODE = 16,
    DS_VARIABLE_GRAPHICS = 17,
    DS_MATCH_NAMES = 18,
    DS_QR_SPLIT = 19,
    DS_CLEAR_FLAGS = 20,
    DS_FORMAT_CHAR_MATCH = 21,
    DS_DECIMAL_DIGIT_CHAR = 22,
};

typedef int(WINAPI* DriverServiceCallbackFn)(int code, tg::PtrWord arg);

// Buffer sizes the callback relies on; it never writes beyond them.
constexpr std::size_t kDsTextBuffer = 200;       // code 5: 199 characters and NUL
constexpr std::size_t kDsCode128Request = 201;   // code 4: flag byte, 199 characters, NUL
constexpr std::size_t kDsDateTextBuffer = 500;   // code 3: the expanded text and NUL
constexpr std::size_t kDsMatchNamesInput = 199;  // code 18: bytes of the name list read
constexpr std::size_t kDsMatchNamesOutput = 32 * 101 + 1;  // code 18: 32 ports and the end
constexpr std::size_t kDsDayNameSlot = 20;       // code 15: one name

// DS_DRAW_BARCODE: ten words; the callback replaces the colour.
struct BarcodeDrawRequest {
    tg::PtrWord hdc;            // device context
    tg::PtrWord rect;           // RECT*, logical units; far edge written back
    tg::PtrWord type;           // 100..122
    tg::PtrWord ratio;          // wide-to-narrow in tenths (20, 25, 30)
    tg::PtrWord height;         // bar height, logical units
    tg::PtrWord humanReadable;  // nonzero: text under the bars
    tg::PtrWord rotation;       // quarter turns 0..3
    tg::PtrWord data;           // const char*, NUL-terminated
    tg::PtrWord flags;          // barcode option word
    tg::PtrWord color;          // COLORREF; set by the host
};
static_assert(sizeof(BarcodeDrawRequest) == 10 * sizeof(tg::PtrWord), "BarcodeDrawRequest");
#if !defined(_WIN64)
static_assert(sizeof(BarcodeDrawRequest) == 40, "BarcodeDrawRequest is 40 bytes in the 32-bit build");
#endif

// DS_BARCODE_LENGTH.
struct BarcodeLengthRequest {
    std::uint32_t type;         // 100..122
    std::uint32_t ratio;        // in tenths
    std::uint8_t leftQuiet;     // modules
    std::uint8_t rightQuiet;    // modules
    std::uint8_t unused[2];
    const char* data;
    std::uint32_t moduleWidth;
};
static_assert(offsetof(BarcodeLengthRequest, leftQuiet) == 8, "BarcodeLengthRequest.leftQuiet");
static_assert(offsetof(BarcodeLengthRequest, rightQuiet) == 9, "BarcodeLengthRequest.rightQuiet");
static_assert(offsetof(BarcodeLengthRequest, data) == 12 || sizeof(void*) == 8, "BarcodeLengthRequest.data");
#if !defined(_WIN64)
static_assert(offsetof(BarcodeLengthRequest, moduleWidth) == 16, "BarcodeLengthRequest.moduleWidth");
static_assert(sizeof(BarcodeLengthRequest) == 20, "BarcodeLengthRequest is 20 bytes in the 32-bit build");
#endif

// DS_SHIFT_TABLE: count, then six shifts.
struct DriverShiftTable {
    std::int32_t count;
    struct Shift {
        std::int32_t startHour;
        std::int32_t startMinute;
        char code[8];
    } shifts[6];
};
static_assert(sizeof(DriverShiftTable) == 100, "DriverShiftTable");

// DS_DAY_NAMES: selector 0 fills the 7 day names, 1 the 12 month names.
struct DriverNameRecord {
    std::int32_t selector;
    char names[12][kDsDayNameSlot];
};
static_assert(sizeof(DriverNameRecord) == 244, "DriverNameRecord");

// DQ_SET_COUNTER_FIELD record.
struct DriverCounterRecord {
    std::int32_t labelsPerNumber;
    std::int32_t increment;  // negative counts down
    std::int32_t direction;
    std::int32_t noLeadingZeros;
};
static_assert(sizeof(DriverCounterRecord) == 16, "DriverCounterRecord");

// Code 49 from the text size dialogs: the point sizes of a printer font.
// In: font. The answer is the number of sizes (0: the font has no list);
// sizes then holds the address of that many bytes, each a size in points,
// which stay valid until the driver is asked again.
struct DriverSizeListRecord {
    tg::PtrWord sizes;
    tg::PtrWord font;
};

// Codes 103..106: {value, minimum, maximum}.
struct DriverRangeRecord {
    std::int32_t value;
    std::int32_t minimum;
    std::int32_t maximum;
};
static_assert(sizeof(DriverRangeRecord) == 12, "DriverRangeRecord");

// ---------------------------------------------------------------------------
// Tagdesk's barcode type codes (a field's symbology; the type argument of
// pBarCode). Strikod numbers its own symbologies 0..18 (strikod.h).
enum BarcodeTypeCode : int {
    BC_CODABAR = 100,
    BC_CODE39 = 101,
    BC_INTERLEAVED_2OF5 = 102,
    BC_EAN13 = 103,
    BC_EAN8 = 104,
    BC_INDUSTRIAL_2OF5 = 105,
    BC_MATRIX_2OF5 = 106,
    BC_EXTENSION = 107,        // replaced by the extension hook's answer
    BC_CODE128 = 108,
    BC_UPCA = 109,
    BC_UPCE = 110,
    BC_ADDON2 = 111,
    BC_ADDON5 = 112,
    BC_EAN128 = 113,
    BC_CODE93 = 114,
    BC_ITF = 115,              // ITF (DUN14); 102 unless DC_KEEPS_TYPE_115
    BC_CODE32 = 116,
    BC_MSI = 117,
    BC_CODE39_MOD10 = 118,     // reaches a driver as 101
    BC_MS7 = 119,
    BC_AI_EAN128 = 120,        // EAN-128 from application identifiers; drawn as 113
    BC_RSS = 121,              // GS1 DataBar
    BC_PHARMACODE = 122,
    BC_FIRST = BC_CODABAR,
    BC_LAST = BC_PHARMACODE,
};

// Two-dimensional symbols that reach a driver's pBarCode as themselves.
enum NativeSymbolType : int {
    NS_PDF417 = 10,            // extra word: rows low 16, data columns high 16
    NS_DATAMATRIX = 11,
    NS_QRCODE = 14,
    NS_MAXICODE = 15,
};

// ---------------------------------------------------------------------------
// DQ_SET_JOB: the job record, copied whole by the driver. 92 bytes,
// little-endian, the same in both builds.
constexpr std::uint32_t kPrintJobMarker = 0x12345678;

struct PrintJobParams {
    std::uint8_t rows;               // labels down per page (0 sent as 1)
    std::uint8_t columns;            // labels across per page (0 sent as 1)
    std::uint8_t reserved2[2];
    std::int32_t horizontalPitch;    // dots
    std::int32_t verticalPitch;      // dots
    std::int32_t horizontalOffset;   // print offsets, dots
    std::int32_t verticalOffset;
    std::int32_t continuous;         // 1 for continuous stock
    std::int32_t gap;                // sign-extended
    std::int32_t gapOffset;          // sign-extended
    std::uint8_t skipLabel;          // 1 when the head pressure is 0
    std::uint8_t tubeDiameter;
    std::uint8_t tubeLength;
    std::uint8_t tubeLabelPosition;
    std::uint8_t cutAtEnd;
    std::uint8_t reserved37[3];
    std::uint32_t marker;            // kPrintJobMarker
    std::int32_t cutInterval;        // labels: interval x rows x columns
    std::int32_t quantity;           // of the run
    std::uint8_t reserved52[40];
};
static_assert(sizeof(PrintJobParams) == 92, "PrintJobParams is 92 bytes");
static_assert(offsetof(PrintJobParams, rows) == 0 && offsetof(PrintJobParams, columns) == 1 &&
                  offsetof(PrintJobParams, reserved2) == 2 && offsetof(PrintJobParams, horizontalPitch) == 4 &&
                  offsetof(PrintJobParams, verticalPitch) == 8 && offsetof(PrintJobParams, horizontalOffset) == 12 &&
                  offsetof(PrintJobParams, verticalOffset) == 16 && offsetof(PrintJobParams, continuous) == 20 &&
                  offsetof(PrintJobParams, gap) == 24 && offsetof(PrintJobParams, gapOffset) == 28 &&
                  offsetof(PrintJobParams, skipLabel) == 32 && offsetof(PrintJobParams, tubeDiameter) == 33 &&
                  offsetof(PrintJobParams, tubeLength) == 34 && offsetof(PrintJobParams, tubeLabelPosition) == 35 &&
                  offsetof(PrintJobParams, cutAtEnd) == 36 && offsetof(PrintJobParams, reserved37) == 37 &&
                  offsetof(PrintJobParams, marker) == 40 && offsetof(PrintJobParams, cutInterval) == 44 &&
                  offsetof(PrintJobParams, quantity) == 48 && offsetof(PrintJobParams, reserved52) == 52,
              "PrintJobParams layout");

// ---------------------------------------------------------------------------
// Query values.

// Windows never maps the first 64 KB: a smaller value is no record.
constexpr tg::PtrWord kLowestRecordAddress = 0x10000;
inline bool DriverValueIsRecord(tg::PtrWord value) { return value >= kLowestRecordAddress; }

// Flags that come as a record's first word (DQ_FULL_SETUP_FLAG,
// DQ_KEEP_CHANNEL_OPEN); the print run also sends the flag itself, which a
// value below 64 KB is taken as.
inline std::int32_t DriverFlagValue(tg::PtrWord value) {
    return DriverValueIsRecord(value) ? *reinterpret_cast<const std::int32_t*>(value)
                                      : static_cast<std::int32_t>(value);
}

// The record of DQ_SET_COUNTER_FIELD, or zeros when the value is none.
inline DriverCounterRecord DriverCounterValue(tg::PtrWord value) {
    DriverCounterRecord record{};
    if (DriverValueIsRecord(value)) std::memcpy(&record, reinterpret_cast<const void*>(value), sizeof record);
    return record;
}

// DQ_SET_FIELD hands over a field's kind data (the field record from its
// kind-specific part on); these are offsets into that block.
constexpr std::size_t kKindDataBarcodeType = 173;  // u16: Tagdesk's barcode type code

// DQ_TEXT_FILTER and DQ_TEXT_FONT_QUERY: word 0 the printer font number,
// word 5 the text (the driver may change it in place), word 6 a flag (1 for
// the printable content); words 1 to 4 are not read.
struct DriverTextRecord {
    tg::PtrWord font;
    tg::PtrWord reserved[4];
    tg::PtrWord text;
    tg::PtrWord flag;
};
static_assert(offsetof(DriverTextRecord, text) == 5 * sizeof(tg::PtrWord), "DriverTextRecord.text");
#if !defined(_WIN64)
static_assert(offsetof(DriverTextRecord, text) == 20 && sizeof(DriverTextRecord) == 28,
              "DriverTextRecord holds its text at offset 20 in the 32-bit build");
#endif

// ---------------------------------------------------------------------------
// DQ_PRINTER_REQUEST: {kind, value, text, text size, a spare word}, filled
// by the command server and read by the drivers. It passes only between our
// own modules in one call, so value and text are pointer-width: the 32-bit
// build keeps the 20-byte form, the 64-bit build widens it.
constexpr std::uint32_t kPrinterRequestCalibrate = 12;    // text: "CAL" + port name
constexpr std::uint32_t kPrinterRequestOpenOutput = 13;   // value: the port text's address

struct DriverPrinterRequest {
    std::uint32_t kind;
    std::intptr_t value;   // kind 12: the requester's number; kind 13: the port text's address
    tg::PtrWord text;      // kind 12: the command text, which the driver may overwrite with its answer
    std::uint32_t textSize;  // bytes the driver may write at text, its NUL included
    std::uint32_t reserved;
};
static_assert(offsetof(DriverPrinterRequest, value) == sizeof(tg::PtrWord) &&
                  offsetof(DriverPrinterRequest, text) == 2 * sizeof(tg::PtrWord) &&
                  offsetof(DriverPrinterRequest, textSize) == 3 * sizeof(tg::PtrWord),
              "DriverPrinterRequest: one pointer-width word a slot");
#if defined(_WIN64)
static_assert(sizeof(DriverPrinterRequest) == 32, "DriverPrinterRequest widened in the 64-bit build");
#else
static_assert(offsetof(DriverPrinterRequest, value) == 4 && offsetof(DriverPrinterRequest, text) == 8 &&
                  sizeof(DriverPrinterRequest) == 20,
              "DriverPrinterRequest holds its text at offset 8 in the 32-bit build");
#endif
inline const char* PrinterRequestText(const DriverPrinterRequest& r) {
    return reinterpret_cast<const char*>(r.text);
}

// DQ_MAGSTRIPE_WRITE: the magnetic stripe field's kind data with the three
// print-time track texts behind it. Pointer slots are pointer-width: the
// 32-bit build has the 150-byte layout (tracks at 138, 142, 146), packed
// as the kind data is.
#pragma pack(push, 1)
struct MagstripeDriverRecord {
    std::uint8_t head[18];
    std::uint8_t trackOn[3];         // 18
    std::uint8_t markers[3];         // 21
    std::uint8_t iso[3];             // 24
    std::uint8_t hex[3];             // 27
    std::uint8_t sources[107];       // 30: the tracks' source texts
    std::uint8_t singleStripe;       // 137
    const char* tracks[3];           // print time: the texts to encode
};
#pragma pack(pop)
static_assert(offsetof(MagstripeDriverRecord, trackOn) == 18 && offsetof(MagstripeDriverRecord, iso) == 24 &&
                  offsetof(MagstripeDriverRecord, hex) == 27 && offsetof(MagstripeDriverRecord, singleStripe) == 137,
              "MagstripeDriverRecord head");
#if !defined(_WIN64)
static_assert(offsetof(MagstripeDriverRecord, tracks) == 138 && sizeof(MagstripeDriverRecord) == 150,
              "MagstripeDriverRecord is 150 bytes in the 32-bit build");
#endif

// DQ_RFID_WRITE and DQ_RFID_READ_TEST: the RFID field's kind data with the
// print-time slots behind it. Pointer slots are pointer-width: the 32-bit
// build has the 100-byte layout, the 64-bit build widens it.
struct RfidDriverRecord {
    std::uint8_t head[47];
    std::uint8_t hexData;            // 47: data is hexadecimal byte pairs
    std::uint8_t transponder;        // 48: index into the driver's type list
    std::uint8_t startBlock;         // 49: from 0
    std::uint8_t writeProtect;       // 50
    std::uint8_t doNotDisplay;       // 51
    std::uint32_t antennaOffset;     // 52, 0.1 mm
    std::uint32_t chipOffset;        // 56, 0.1 mm
    const char* data;                // print time: the data text
    std::uint16_t x;                 // print time: position
    std::uint16_t y;
    const char* port;                // read test: the printer's port text
    HWND owner;                      // read test: the page window
#if !defined(_WIN64)
    std::uint8_t reserved76[24];
#endif
};
static_assert(offsetof(RfidDriverRecord, hexData) == 47 && offsetof(RfidDriverRecord, transponder) == 48 &&
                  offsetof(RfidDriverRecord, startBlock) == 49 && offsetof(RfidDriverRecord, writeProtect) == 50 &&
                  offsetof(RfidDriverRecord, chipOffset) == 56,
              "RfidDriverRecord head");
#if !defined(_WIN64)
static_assert(offsetof(RfidDriverRecord, data) == 60 && offsetof(RfidDriverRecord, x) == 64 &&
                  offsetof(RfidDriverRecord, port) == 68 && offsetof(RfidDriverRecord, owner) == 72 &&
                  sizeof(RfidDriverRecord) == 100,
              "RfidDriverRecord is 100 bytes in the 32-bit build");
#endif

// ---------------------------------------------------------------------------
// Units.

// Label units (0.1 mm) <-> dots with dots per 10 mm, rounded as MulDiv does.
inline int LabelToDots(int value, int dotsPer10mm) { return MulDiv(value, dotsPer10mm, 100); }
inline int DotsToLabel(int value, int dotsPer10mm) { return MulDiv(value, 100, dotsPer10mm); }

constexpr int kFontSizeAbsolute = 0x4000;  // size word holds label units
constexpr int kFontWidthBase = 300;
constexpr int kFontHeightBase = 350;
constexpr int kSpacingBase = 400;
constexpr int kStyleMarker = 0x1000;
constexpr int kStyleBold = 0x2;
constexpr int kStyleItalic = 0x4;
constexpr int kStyleUnderline = 0x8;
constexpr int kTextInverse = 0x8000;  // attribute word of pText
constexpr int kFirstPrinterFont = 100;

// A style counts only with the marker.
inline bool HasTextStyle(int styleWord, int style) {
    return (styleWord & kStyleMarker) && (styleWord & style);
}

// Queries whose value travels as a text (for logs and tests).
inline bool DriverQueryTakesText(int code) {
    switch (code) {
    case DQ_TEXT_HOOK: case DQ_SET_OPTIONS: case DQ_SET_PRINTER_NAME: case DQ_OUTPUT_NAME:
    case DQ_SET_EXTRA_FILE: case DQ_CAN_STOP_PRINTER: case DQ_STOP_PRINTER: case DQ_ADDON_TEXT:
    case DQ_FIELD_MASK: case DQ_SET_FIELD_NAME: case DQ_CLOCK_FIELD_TEST: case DQ_TEXT_END_CHECK:
    case DQ_SET_HUMAN_READABLE: case DQ_DOWNLOAD_FONT: case DQ_FIELD_VARIABLE:
        return true;
    default:
        return false;
    }
}

// The name of a query code as written above ("DQ_SET_FIELD"); null for a
// code without a name.
inline const char* DriverQueryCodeName(int code) {
    switch (code) {
#define TG_DQ_NAME(name, value) case value: return #name;
    TG_DRIVER_QUERY_CODES(TG_DQ_NAME)
#undef TG_DQ_NAME
    case DQ_MENU_COMMAND + 1: case DQ_MENU_COMMAND + 2: case DQ_MENU_COMMAND + 3: return "DQ_MENU_COMMAND";
    default:
        return nullptr;
    }
}
