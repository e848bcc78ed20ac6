// General utilities of the designer program: bytes, strings, paths, a file
// search, parsing, OEM/ANSI, double-byte detection, the structured-data
// envelope, windows and a debug trace.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

// Byte packing (PutU16LE, GetU16LE, PutU32LE, GetU32LE) and ANSI/OEM
// (AnsiToOem, OemToAnsi) are the suite's common ones.
#include "tg_bytes.h"
#include "tg_charset.h"
#include "tg_localtime.h"

namespace tg {

// Bytes and memory
int MemCompare(const void* a, const void* b, std::size_t n);
void MemCopy(void* dst, const void* src, std::size_t n);
void MemSet(void* dst, int byte, std::size_t n);
void SwapBytes16(void* dst, const void* src, std::size_t words, std::uint16_t srcOrder, std::uint16_t dstOrder);
inline std::uintptr_t Identity(std::uintptr_t x) { return x; }
inline int AlwaysTrue() { return 1; }

// Strings
void StrCopyN(char* dst, const char* src, int n);
void TrimRight(char* text);
void PadRight(char* text, int width);
const char* SkipBlanks(const char* text);
const char* FindText(const char* text, const char* part);
int ContainsText(const char* text, const char* part);
// out must hold the text with every "%%" replaced.
int SubstituteArg(const char* text, const char* arg, char* out);
int ToUpperChar(int c);
int IsDecimalDigit(int c);
int IsDigitChar(int c);
int DigitValue(int c);
int IsAlnumChar(int c);
int HexCharValue(int c);
int ParseHexByte(const char* two, std::uint8_t* out);
std::uint32_t ParseHexValue(const char* text, int* ok);
int ParseSignedInt(const char* text, int* ok);
int HasStarDollar(const char* text);
int IsStarOrPlus(int c);
int CopyLine(char* dst, const char* src);
void FreeTextList(char** list, int n);   // entries allocated with malloc

// Paths and files (buffers of at least 260 characters; longer results are
// cut to 259 characters)
char* FileNamePart(char* path);
const char* FileNamePart(const char* path);
int FindExtensionDot(const char* name);
char* ReplaceExtension(char* path, const char* ext);
char* DefaultExtension(char* path, const char* ext);
char* MakePath(char* dst, const char* name, const char* dir);
char* QualifyPath(char* path, const char* dir);
HFILE OpenFileRead(const char* path, int mode);
int FindFirstMatchingFile(const char* pattern, char* outPath);
int FindNextMatchingFile(char* outPath);
void EndFileSearch();
void SetDlgItemTextFromGlobal(HWND dlg, int id, HGLOBAL block);
HMODULE LoadDll(const char* path);
HGLOBAL MetafileToGlobal(HMETAFILE mf);
HMETAFILE GlobalToMetafile(HGLOBAL block);

// Time and system
#pragma pack(push, 1)
struct DateStamp {
    std::uint16_t year;
    std::uint8_t month, day, dayOfWeek, hour, minute, second, zero;
};
#pragma pack(pop)
static_assert(sizeof(DateStamp) == 9, "date stamp");
// The common local-time record (day, day of week, month, year, hour,
// minute, second) and the date stamp, both read from the designer's one
// clock (tg_clock.h).
void GetLocalTimeFields(int fields[kTimeFieldCount]);
void GetDateStamp(DateStamp* out);
int IsWindows9x();
int IsWindowsNtPlatform();
void DebugTrace(const char* format, std::uint32_t a = 0, std::uint32_t b = 0, std::uint32_t c = 0,
                std::uint32_t d = 0, std::uint32_t e = 0, std::uint32_t f = 0);
void AllowAnyForeground();
int AllowForegroundFor(DWORD processId);
BOOL ForceForegroundWindow(HWND hwnd);

// Windows, dialogs and fonts
void CenterWindow(HWND hwnd);
void GrowByCaption(HWND hwnd);
void ShowDlgItem(HWND dlg, int id, int show);
void ShowTimeControls(HWND dlg, int show, int kind);
int AppendTimeValue(HWND dlg, char* out, unsigned def);
int IsSjisLeadByte(unsigned char b);
int IsKoreanLeadByte(unsigned char b);
int IsChineseLeadByte(unsigned char b);
int IsSjisText(const LOGFONTA& font, int countryCode);
int IsKoreanText(const LOGFONTA& font, int countryCode);
int IsChineseText(const LOGFONTA& font, int countryCode);
int CountDbcsChars(const char* text, int length, int countryCode);

// Bitmaps: each returns a new bitmap compatible with the screen, or null.
// MenuColorBitmap keeps the source; ReplaceNearColor deletes it. A pixel is
// near the key when |dR| + |dG| + |dB| < threshold.
HBITMAP MenuColorBitmap(HBITMAP source);
HBITMAP ReplaceNearColor(HBITMAP source, COLORREF newColor, COLORREF key, int threshold);
HBITMAP ReplaceNearColor20(HBITMAP source, COLORREF newColor, COLORREF key);

// Thin wrappers of single calls.
BOOL TextExtent(HDC dc, const char* text, int length, SIZE* out);
void SetClassCursor(HWND hwnd, HCURSOR cursor);
void SetClassIcon(HWND hwnd, HICON icon);
void SetClassStyle(HWND hwnd, DWORD style);
DWORD GetClassStyle(HWND hwnd);
void SetWindowAndViewportExt(HDC dc, int wx, int wy, int vx, int vy);

// ISO/IEC 15434 format 05 envelope of the text's lines in a new movable
// block; null when memory runs out or the envelope would not fit in 64 KB.
constexpr std::size_t kStructuredDataMax = 65536;
HGLOBAL MakeStructuredData(const char* text);
void FormatStructuredDataForDisplay(HWND dlg, int id, const char* text);

}  // namespace tg
