// The printer driver plug-in contract: what Tagdesk, the driver plug-ins and
// Portmanz agree on. Every call word that may carry a pointer or a handle is
// pointer-width (tg::PtrWord): the 32-bit build keeps the 32-bit layout, the
// 64-bit build widens it, and no pointer is ever split into 16-bit halves.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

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
// know; the host reads 0 as "no" for every yes/no code.

enum DriverQueryCode : int {
    DQ_DRIVER_NAME = 0,
    DQ_CAPABILITIES = 1,
    DQ_TEXT_HOOK = 2,
    DQ_SPEED_RANGE = 3,
    DQ_DENSITY_RANGE = 4,
    DQ_DEFAULT_FONT = 5,
    DQ_SET_SERVICE_CALLBACK = 6,
    DQ_NEXT_PASS = 7,
    DQ_CHECK_ROTATION = 8,
    DQ_IS_DOUBLE_BYTE_FONT = 9,
    DQ_IS_SCALABLE_FONT = 10,
    DQ_DISABLE_MENU_ITEMS = 11,
    DQ_DISABLE_MORE_MENU_ITEMS = 12,
    DQ_SET_COUNTER_FIELD = 13,
    DQ_MAX_VARIABLE_LENGTH = 14,
    DQ_MAX_CHAR_EXTENT_ACROSS = 16,
    DQ_MAX_CHAR_EXTENT_ALONG = 17,
    DQ_RECT_TO_DEVICE = 19,
    DQ_CAPABILITY_PROBE = 20,
    DQ_LEFT_ORIGIN = 22,
    DQ_CONSTANT_23 = 23,
    DQ_ADJUST_BARCODE_MENU = 25,
    DQ_DRIVER_FONT_HEIGHT = 26,
    DQ_ADJUST_BARCODE_DIALOG = 27,
    DQ_SET_LABEL_SIZE = 29,
    DQ_SET_OPTIONS = 30,
    DQ_SET_PRINTER_NAME = 31,
    DQ_IS_UPPERCASE_FONT = 32,
    DQ_SET_FIELD = 33,
    DQ_OUTPUT_NAME = 35,
    DQ_SET_JOB = 36,
    DQ_SET_EXTRA_FILE = 37,
    DQ_SET_EXTRA_FILE_BYTE = 38,
    DQ_CAN_STOP_PRINTER = 39,
    DQ_STOP_PRINTER = 40,
    DQ_DRIVER_INFO_DIALOG = 41,
    DQ_CHECK_DIGIT_FLAG = 42,
    DQ_ADJUST_FONT_MENU = 44,
    DQ_SET_DATE_INFO = 46,
    DQ_GET_MARGINS = 47,
    DQ_PACKED_PAIR_48 = 48,
    DQ_BARCODE_ORIENTATION = 50,
    DQ_TEXT_FILTER = 51,
    DQ_MAX_LINE_WIDTH = 52,
    DQ_ADJUST_FIELD_BLOCK = 56,
    DQ_IS_FIXED_FONT = 57,
    DQ_ABORT = 58,
    DQ_SENSOR_MAX = 59,
    DQ_SET_MEDIA_TRACKING = 60,
    DQ_MODEL_NUMBER_63 = 63,
    DQ_MODEL_NUMBER_64 = 64,
    DQ_SET_VALUE_66 = 66,
    DQ_BAND_OFFSET = 67,
    DQ_SET_BANDS = 68,
    DQ_FIELD_VARIABLE = 76,
    DQ_BARCODE_TYPE_79 = 79,
    DQ_PRINTER_COUNTER = 80,
    DQ_ADDON_TEXT = 82,
    DQ_FIELD_MASK = 85,
    DQ_TEXT_AS_IS = 87,
    DQ_BARCODE_QUIET_ZONE = 89,
    DQ_CAPABILITIES2 = 91,
    DQ_COLOR_TABLE = 92,
    DQ_SET_COLOR = 93,
    DQ_ZPL2_TEST = 94,
    DQ_PRINT_MODE_COUNT = 95,
    DQ_SET_MEDIA_TYPE = 96,
    DQ_SET_PRINT_MODE = 97,
    DQ_SET_PAGE_SIZE = 98,
    DQ_BARCODE_TYPE_99 = 99,
    DQ_COLOR_BITMAPS = 100,
    DQ_TEXT_QUERY_101 = 101,
    DQ_SPEED_CHECK = 103,
    DQ_SPEED_LIMITS = 104,
    DQ_DENSITY_CHECK = 105,
    DQ_DENSITY_LIMITS = 106,
    DQ_DOWNLOAD_FONT = 108,
    DQ_PASS_COUNT = 113,
    DQ_CLEAR_COUNTER_MARK = 115,
    DQ_SET_BITMAP_PALETTE = 116,
    DQ_SELECT_COLOR_TABLE = 117,
    DQ_SET_ORIENTATION = 121,
    DQ_FILL_MEDIA_TYPES = 122,
    DQ_MODEL_GROUP_123 = 123,
    DQ_FILL_PRINT_MODES = 124,
    DQ_DEFAULT_PRINT_MODE = 125,
    DQ_FILL_SENSOR_TYPES = 126,
    DQ_SET_FIELD_NAME = 128,
    DQ_SET_CODE_PAGE = 129,
    DQ_BEGIN_PARAGRAPH = 131,
    DQ_END_PARAGRAPH = 132,
    DQ_FULL_SETUP_FLAG = 133,
    DQ_DEFAULT_GAP = 136,
    DQ_SET_GAP_LENGTH = 137,
    DQ_SET_LABEL_OFFSET = 138,
    DQ_MODEL_TABLE = 139,
    DQ_START_POSITION_RANGE = 140,
    DQ_CUT_POSITION_RANGE = 141,
    DQ_CLOCK_FIELD_TEST = 143,
    DQ_NATIVE_PDF417 = 146,
    DQ_SET_GAP_AND_OFFSET = 147,
    DQ_NATIVE_DATAMATRIX = 157,
    DQ_INSTALL_EDIT_MENU = 158,
    DQ_INSTALL_PRINT_MENU = 159,
    DQ_REMOVE_MENU = 160,
    DQ_MENU_COMMAND = 161,       // 161..165: the driver's menu commands 250..254
    DQ_MENU_COMMAND_LAST = 165,
    DQ_KEEP_CHANNEL_OPEN = 170,
    DQ_CLOSE_CHANNEL = 171,
    DQ_SET_PRINT_SIDE = 172,
    DQ_SET_PRINT_OFFSETS = 173,
    DQ_DRIVER_COMMAND = 175,
    DQ_BEGIN_FIELD = 176,
    DQ_TEXT_QUERY_180 = 180,
    DQ_GET_ALARM = 182,
    DQ_GET_RIBBON_LENGTH = 183,
    DQ_PRINTER_REQUEST = 185,
    DQ_GET_MAX_RIBBON_LENGTH = 186,
    DQ_NATIVE_QRCODE = 187,
    DQ_FIELD_FIXED = 188,
    DQ_SET_HUMAN_READABLE = 189,
    DQ_NATIVE_MAXICODE = 190,
    DQ_MAGSTRIPE_SUPPORT = 191,
    DQ_RFID_SUPPORT = 192,
    DQ_RFID_WRITE = 194,
    DQ_FILL_RFID_TYPES = 195,
    DQ_RFID_BLOCK_SIZE = 196,
    DQ_RFID_BLOCK_COUNT = 197,
    DQ_SHOW_RFID_TEST = 198,
    DQ_RFID_READ_TEST = 199,
    DQ_MODEL_GROUP_203 = 203,
    DQ_RFID_ANTENNA_OFFSET = 204,
    DQ_RFID_CHIP_OFFSET = 205,
    DQ_BITMAP_COLOR_KEY = 207,
    DQ_COMBO_QUERY_208 = 208,
    DQ_FONT_CHARSET = 253,
    DQ_INIT = 254,
    DQ_EXIT = 255,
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
    DC2_GAP_ROW = 0x0002,
    DC2_THERMAL_PAPER = 0x0004,
    DC2_FORMAT_STAYS = 0x0008,
    DC2_FLIP_LABEL = 0x0010,
    DC2_GAP_FIELD = 0x0020,
    DC2_GAP_OFFSET_FIELD = 0x0040,
    DC2_SKIP_LABEL = 0x0080,
    DC2_GAP_QUERY = 0x0100,
    DC2_HIDE_EXTRA_FILE = 0x0200,
    DC2_DRAW_PATH_400 = 0x0400,
    DC2_DRAW_PATH_800 = 0x0800,
    DC2_NATIVE_BOXES = 0x1000,
    DC2_BARCODE_MENU_122 = 0x2000,
    DC2_NATIVE_CIRCLES = 0x4000,
    DC2_DATE_FLAG = 0x8000,
    DC2_NATIVE_LINES = 0x10000,
    DC2_RESERVED_20000 = 0x20000,
    DC2_RESERVED_40000 = 0x40000,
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

// Codes 103..106: {value, minimum, maximum}.
struct DriverRangeRecord {
    std::int32_t value;
    std::int32_t minimum;
    std::int32_t maximum;
};
static_assert(sizeof(DriverRangeRecord) == 12, "DriverRangeRecord");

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
    case DQ_FIELD_MASK: case DQ_SET_FIELD_NAME: case DQ_CLOCK_FIELD_TEST: case DQ_TEXT_QUERY_180:
    case DQ_SET_HUMAN_READABLE: case DQ_DOWNLOAD_FONT:
        return true;
    default:
        return false;
    }
}

// The name of a query code as written above ("DQ_SET_FIELD"); null for a
// code without a name.
inline const char* DriverQueryCodeName(int code) {
    switch (code) {
#define TG_DQ_NAME(n) case n: return #n;
    TG_DQ_NAME(DQ_DRIVER_NAME) TG_DQ_NAME(DQ_CAPABILITIES) TG_DQ_NAME(DQ_TEXT_HOOK)
    TG_DQ_NAME(DQ_SPEED_RANGE) TG_DQ_NAME(DQ_DENSITY_RANGE) TG_DQ_NAME(DQ_DEFAULT_FONT)
    TG_DQ_NAME(DQ_SET_SERVICE_CALLBACK) TG_DQ_NAME(DQ_NEXT_PASS) TG_DQ_NAME(DQ_CHECK_ROTATION)
    TG_DQ_NAME(DQ_IS_DOUBLE_BYTE_FONT) TG_DQ_NAME(DQ_IS_SCALABLE_FONT)
    TG_DQ_NAME(DQ_DISABLE_MENU_ITEMS) TG_DQ_NAME(DQ_DISABLE_MORE_MENU_ITEMS)
    TG_DQ_NAME(DQ_SET_COUNTER_FIELD) TG_DQ_NAME(DQ_MAX_VARIABLE_LENGTH)
    TG_DQ_NAME(DQ_MAX_CHAR_EXTENT_ACROSS) TG_DQ_NAME(DQ_MAX_CHAR_EXTENT_ALONG)
    TG_DQ_NAME(DQ_RECT_TO_DEVICE) TG_DQ_NAME(DQ_CAPABILITY_PROBE) TG_DQ_NAME(DQ_LEFT_ORIGIN)
    TG_DQ_NAME(DQ_CONSTANT_23) TG_DQ_NAME(DQ_ADJUST_BARCODE_MENU) TG_DQ_NAME(DQ_DRIVER_FONT_HEIGHT)
    TG_DQ_NAME(DQ_ADJUST_BARCODE_DIALOG) TG_DQ_NAME(DQ_SET_LABEL_SIZE) TG_DQ_NAME(DQ_SET_OPTIONS)
    TG_DQ_NAME(DQ_SET_PRINTER_NAME) TG_DQ_NAME(DQ_IS_UPPERCASE_FONT) TG_DQ_NAME(DQ_SET_FIELD)
    TG_DQ_NAME(DQ_OUTPUT_NAME) TG_DQ_NAME(DQ_SET_JOB) TG_DQ_NAME(DQ_SET_EXTRA_FILE)
    TG_DQ_NAME(DQ_SET_EXTRA_FILE_BYTE) TG_DQ_NAME(DQ_CAN_STOP_PRINTER) TG_DQ_NAME(DQ_STOP_PRINTER)
    TG_DQ_NAME(DQ_DRIVER_INFO_DIALOG) TG_DQ_NAME(DQ_CHECK_DIGIT_FLAG) TG_DQ_NAME(DQ_ADJUST_FONT_MENU)
    TG_DQ_NAME(DQ_SET_DATE_INFO) TG_DQ_NAME(DQ_GET_MARGINS) TG_DQ_NAME(DQ_PACKED_PAIR_48)
    TG_DQ_NAME(DQ_BARCODE_ORIENTATION) TG_DQ_NAME(DQ_TEXT_FILTER) TG_DQ_NAME(DQ_MAX_LINE_WIDTH)
    TG_DQ_NAME(DQ_ADJUST_FIELD_BLOCK) TG_DQ_NAME(DQ_IS_FIXED_FONT) TG_DQ_NAME(DQ_ABORT)
    TG_DQ_NAME(DQ_SENSOR_MAX) TG_DQ_NAME(DQ_SET_MEDIA_TRACKING) TG_DQ_NAME(DQ_MODEL_NUMBER_63)
    TG_DQ_NAME(DQ_MODEL_NUMBER_64) TG_DQ_NAME(DQ_SET_VALUE_66) TG_DQ_NAME(DQ_BAND_OFFSET)
    TG_DQ_NAME(DQ_SET_BANDS) TG_DQ_NAME(DQ_FIELD_VARIABLE) TG_DQ_NAME(DQ_BARCODE_TYPE_79)
    TG_DQ_NAME(DQ_PRINTER_COUNTER) TG_DQ_NAME(DQ_ADDON_TEXT) TG_DQ_NAME(DQ_FIELD_MASK)
    TG_DQ_NAME(DQ_TEXT_AS_IS) TG_DQ_NAME(DQ_BARCODE_QUIET_ZONE) TG_DQ_NAME(DQ_CAPABILITIES2)
    TG_DQ_NAME(DQ_COLOR_TABLE) TG_DQ_NAME(DQ_SET_COLOR) TG_DQ_NAME(DQ_ZPL2_TEST)
    TG_DQ_NAME(DQ_PRINT_MODE_COUNT) TG_DQ_NAME(DQ_SET_MEDIA_TYPE) TG_DQ_NAME(DQ_SET_PRINT_MODE)
    TG_DQ_NAME(DQ_SET_PAGE_SIZE) TG_DQ_NAME(DQ_BARCODE_TYPE_99) TG_DQ_NAME(DQ_COLOR_BITMAPS)
    TG_DQ_NAME(DQ_TEXT_QUERY_101) TG_DQ_NAME(DQ_SPEED_CHECK) TG_DQ_NAME(DQ_SPEED_LIMITS)
    TG_DQ_NAME(DQ_DENSITY_CHECK) TG_DQ_NAME(DQ_DENSITY_LIMITS) TG_DQ_NAME(DQ_DOWNLOAD_FONT)
    TG_DQ_NAME(DQ_PASS_COUNT) TG_DQ_NAME(DQ_CLEAR_COUNTER_MARK) TG_DQ_NAME(DQ_SET_BITMAP_PALETTE)
    TG_DQ_NAME(DQ_SELECT_COLOR_TABLE) TG_DQ_NAME(DQ_SET_ORIENTATION) TG_DQ_NAME(DQ_FILL_MEDIA_TYPES)
    TG_DQ_NAME(DQ_MODEL_GROUP_123) TG_DQ_NAME(DQ_FILL_PRINT_MODES) TG_DQ_NAME(DQ_DEFAULT_PRINT_MODE)
    TG_DQ_NAME(DQ_FILL_SENSOR_TYPES) TG_DQ_NAME(DQ_SET_FIELD_NAME) TG_DQ_NAME(DQ_SET_CODE_PAGE)
    TG_DQ_NAME(DQ_BEGIN_PARAGRAPH) TG_DQ_NAME(DQ_END_PARAGRAPH) TG_DQ_NAME(DQ_FULL_SETUP_FLAG)
    TG_DQ_NAME(DQ_DEFAULT_GAP) TG_DQ_NAME(DQ_SET_GAP_LENGTH) TG_DQ_NAME(DQ_SET_LABEL_OFFSET)
    TG_DQ_NAME(DQ_MODEL_TABLE) TG_DQ_NAME(DQ_START_POSITION_RANGE) TG_DQ_NAME(DQ_CUT_POSITION_RANGE)
    TG_DQ_NAME(DQ_CLOCK_FIELD_TEST) TG_DQ_NAME(DQ_NATIVE_PDF417) TG_DQ_NAME(DQ_SET_GAP_AND_OFFSET)
    TG_DQ_NAME(DQ_NATIVE_DATAMATRIX) TG_DQ_NAME(DQ_INSTALL_EDIT_MENU)
    TG_DQ_NAME(DQ_INSTALL_PRINT_MENU) TG_DQ_NAME(DQ_REMOVE_MENU) TG_DQ_NAME(DQ_MENU_COMMAND)
    case 162: case 163: case 164: return "DQ_MENU_COMMAND";
    TG_DQ_NAME(DQ_MENU_COMMAND_LAST)
    TG_DQ_NAME(DQ_KEEP_CHANNEL_OPEN) TG_DQ_NAME(DQ_CLOSE_CHANNEL) TG_DQ_NAME(DQ_SET_PRINT_SIDE)
    TG_DQ_NAME(DQ_SET_PRINT_OFFSETS) TG_DQ_NAME(DQ_DRIVER_COMMAND) TG_DQ_NAME(DQ_BEGIN_FIELD)
    TG_DQ_NAME(DQ_TEXT_QUERY_180) TG_DQ_NAME(DQ_GET_ALARM) TG_DQ_NAME(DQ_GET_RIBBON_LENGTH)
    TG_DQ_NAME(DQ_PRINTER_REQUEST) TG_DQ_NAME(DQ_GET_MAX_RIBBON_LENGTH) TG_DQ_NAME(DQ_NATIVE_QRCODE)
    TG_DQ_NAME(DQ_FIELD_FIXED) TG_DQ_NAME(DQ_SET_HUMAN_READABLE) TG_DQ_NAME(DQ_NATIVE_MAXICODE)
    TG_DQ_NAME(DQ_MAGSTRIPE_SUPPORT) TG_DQ_NAME(DQ_RFID_SUPPORT) TG_DQ_NAME(DQ_RFID_WRITE)
    TG_DQ_NAME(DQ_FILL_RFID_TYPES) TG_DQ_NAME(DQ_RFID_BLOCK_SIZE) TG_DQ_NAME(DQ_RFID_BLOCK_COUNT)
    TG_DQ_NAME(DQ_SHOW_RFID_TEST) TG_DQ_NAME(DQ_RFID_READ_TEST) TG_DQ_NAME(DQ_MODEL_GROUP_203)
    TG_DQ_NAME(DQ_RFID_ANTENNA_OFFSET) TG_DQ_NAME(DQ_RFID_CHIP_OFFSET) TG_DQ_NAME(DQ_BITMAP_COLOR_KEY)
    TG_DQ_NAME(DQ_COMBO_QUERY_208) TG_DQ_NAME(DQ_FONT_CHARSET) TG_DQ_NAME(DQ_INIT) TG_DQ_NAME(DQ_EXIT)
#undef TG_DQ_NAME
    default:
        return nullptr;
    }
}
