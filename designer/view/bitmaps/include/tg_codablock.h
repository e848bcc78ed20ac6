// Codablock F: a text cut into rows of Code 128 characters, each row with
// its row indicator, the last one with the check characters K1 and K2, drawn
// row by row through Strikod's Code 128 with separator bars between them.
// The rows are Code128InternalString bytes, Strikod's drawing form.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace tg {

// Code128InternalString bytes the rows use.
constexpr std::uint8_t kCbFnc3 = 228, kCbFnc2 = 229, kCbShift = 230, kCbCodeC = 231, kCbCodeB = 232,
                       kCbCodeA = 233;
constexpr std::uint8_t kCbFnc4B = 234;  // FNC4 as value 100 (set B)
constexpr std::uint8_t kCbFnc4A = 235;  // FNC4 as value 101 (set A)
constexpr std::uint8_t kCbFnc1 = 236, kCbStartA = 240, kCbStop = 243, kCbNulA = 254, kCbEnd = 255;
constexpr std::uint8_t kCbPairBase = 128;  // a set C pair of value v is the byte 128 + v
constexpr std::uint8_t kCbTextFnc1 = 170;  // FNC1 in the text

// Code sets.
constexpr int kCbSetA = 1, kCbSetB = 2, kCbSetC = 3;

constexpr int kCodablockMinRows = 2, kCodablockMaxRows = 44;
constexpr int kCodablockMinColumns = 4, kCodablockMaxColumns = 62;
constexpr std::size_t kCodablockRowBufferBytes = 5456;
constexpr std::uint8_t kCbNoIndicator = 0xFF;

// A row: START A, selector, indicator, the data positions, STOP, end.
inline std::size_t CodablockRowStride(int columns) { return static_cast<std::size_t>(columns) + 5; }
// Modules across a symbol of columns data positions.
inline int CodablockModules(int columns) { return columns * 11 + 57; }

// Rows used (45 when the text does not fit in 44). The buffer holds
// kCodablockRowBufferBytes zeroed bytes; columns is 4 to 62 (0 rows else).
int CodablockEncode(std::uint8_t* buffer, const char* text, int eanUcc, int columns);
std::uint8_t CodablockRowIndicator(int row, bool setC, int rows);
std::uint8_t ChooseRowCodeSet(const std::uint8_t* text, int* set);
int FillCodablockRow(std::uint8_t* row, int* set, const std::uint8_t* text, int columns, std::size_t* consumed);
std::uint8_t CodablockPadChar(int* set);
int CountDigitSlots(const std::uint8_t* text);
int EncodeCharsInSetA(const std::uint8_t* text, int* set, std::uint8_t* out, std::size_t* consumed, int free);
int EncodeCharsInSetB(const std::uint8_t* text, int* set, std::uint8_t* out, std::size_t* consumed, int free);
int EncodeCharsInSetC(const std::uint8_t* text, int* set, std::uint8_t* out, std::size_t* consumed, int free);
// The Code 128 value of check value k (0-85), and the row byte for it in set.
int CheckValueToChar(int k);
std::uint8_t CharForCodeSet(int value, int k, int set);
// K1 and K2 of the rows' data positions.
void CodablockCheckValues(const std::uint8_t* buffer, int rows, int columns, int* k1, int* k2);

// rect in a symbol of width w and height h, turned with it (0, 90, 180 or
// 270 degrees), corners in order.
RECT RotateRectInSymbol(const RECT& rect, int degrees, int w, int h);
// Draws the rows at the device origin (device units).
void DrawCodablockRows(HDC dc, int degrees, int x, int y, int width, int height, int rows, int moduleWidth,
                       int rowHeight, int columns, int separator, const std::uint8_t* buffer, COLORREF colour);

// 1 when the text fits into 44 rows (0 also for an empty text). With size,
// the symbol's size in label units; with dc, the symbol drawn. Row height
// and separator are label units, the module width dots.
int CodablockRender(HDC dc, SIZE* size, int degrees, int x, int y, int eanUcc, int moduleWidth, int rowHeight,
                    int columns, int separator, int structured, int ignoreLineBreaks, const char* text,
                    COLORREF colour);
int DrawCodablockField(HDC dc, int degrees, int x, int y, int eanUcc, int moduleWidth, int rowHeight,
                       int structured, int columns, int separator, int ignoreLineBreaks, const char* text,
                       COLORREF colour);
int GetCodablockSize(SIZE* size, int degrees, int x, int y, int eanUcc, int moduleWidth, int rowHeight,
                     int structured, int columns, int separator, int ignoreLineBreaks, const char* text);

}  // namespace tg
