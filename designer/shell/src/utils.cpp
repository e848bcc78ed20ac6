// General utilities of the designer program.
#include "tg_utils.h"

#include "tg_clock.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace tg {

// Bytes and memory

int MemCompare(const void* a, const void* b, std::size_t n) { return n && std::memcmp(a, b, n) != 0 ? 1 : 0; }

void MemCopy(void* dst, const void* src, std::size_t n) {
    auto* d = static_cast<std::uint8_t*>(dst);
    const auto* s = static_cast<const std::uint8_t*>(src);
    for (std::size_t i = 0; i < n; ++i) d[i] = s[i];
}

void MemSet(void* dst, int byte, std::size_t n) { std::memset(dst, byte, n); }

namespace {

std::uint16_t SwapWord(std::uint16_t w) { return static_cast<std::uint16_t>((w >> 8) | (w << 8)); }

std::uint16_t ReverseBits(std::uint16_t w) {
    std::uint16_t r = 0;
    for (int i = 0; i < 16; ++i)
        if (w & (1u << i)) r = static_cast<std::uint16_t>(r | (1u << (15 - i)));
    return r;
}

}  // namespace

void SwapBytes16(void* dst, const void* src, std::size_t words, std::uint16_t srcOrder, std::uint16_t dstOrder) {
    auto* d = static_cast<std::uint8_t*>(dst);
    const auto* s = static_cast<const std::uint8_t*>(src);
    if (srcOrder == dstOrder) {
        if (d != s) std::memmove(d, s, words * 2);
        return;
    }
    // The order word names where bit 0 and the low byte lie: a swapped order
    // word swaps the bytes; any other difference reverses the bits.
    bool swap = SwapWord(srcOrder) == dstOrder;
    for (std::size_t i = 0; i < words; ++i) {
        std::uint16_t w = GetU16LE(s + 2 * i);
        PutU16LE(d + 2 * i, swap ? SwapWord(w) : ReverseBits(w));
    }
}

// Strings

void StrCopyN(char* dst, const char* src, int n) {
    for (int i = 0; i < n; ++i) {
        dst[i] = src[i];
        if (src[i] == 0) return;
    }
}

void TrimRight(char* text) {
    std::size_t n = std::strlen(text);
    while (n && text[n - 1] == ' ') text[--n] = 0;
}

void PadRight(char* text, int width) {
    int n = static_cast<int>(std::strlen(text));
    while (n < width) text[n++] = ' ';
    text[n] = 0;
}

const char* SkipBlanks(const char* text) {
    while (*text == ' ') ++text;
    return text;
}

const char* FindText(const char* text, const char* part) {
    if (!text || !*text) return nullptr;
    return std::strstr(text, part);
}

int ContainsText(const char* text, const char* part) { return FindText(text, part) ? 1 : 0; }

int SubstituteArg(const char* text, const char* arg, char* out) {
    std::string r;
    for (const char* p = text; *p; ++p) {
        if (p[0] == '%' && p[1] == '%') {
            r += arg;
            ++p;
        } else {
            r += *p;
        }
    }
    std::memcpy(out, r.c_str(), r.size() + 1);
    return 1;
}

int ToUpperChar(int c) {
    return static_cast<int>(reinterpret_cast<std::uintptr_t>(CharUpperA(
               reinterpret_cast<LPSTR>(static_cast<std::uintptr_t>(static_cast<unsigned char>(c)))))) &
           0xFF;
}

int IsDecimalDigit(int c) { return c >= '0' && c <= '9'; }
int IsDigitChar(int c) { return IsDecimalDigit(c); }
int DigitValue(int c) { return IsDecimalDigit(c) ? c - '0' : -1; }
int IsAlnumChar(int c) { return IsDecimalDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

int HexCharValue(int c) {
    if (IsDecimalDigit(c)) return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

int ParseHexByte(const char* two, std::uint8_t* out) {
    int hi = HexCharValue(static_cast<unsigned char>(two[0]));
    if (hi < 0) return 0;
    int lo = HexCharValue(static_cast<unsigned char>(two[1]));
    if (lo < 0) return 0;
    *out = static_cast<std::uint8_t>(hi * 16 + lo);
    return 1;
}

std::uint32_t ParseHexValue(const char* text, int* ok) {
    char copy[80];
    std::snprintf(copy, sizeof copy, "%s", text);
    CharUpperA(copy);
    const char* p = SkipBlanks(copy);
    std::uint32_t v = 0;
    for (; *p && *p != ' '; ++p) {
        int d = HexCharValue(static_cast<unsigned char>(*p));
        if (d < 0 || v > 0x0FFFFFFFu) {   // not a digit, or beyond 32 bits
            *ok = 0;
            return 0;
        }
        v = v * 16 + static_cast<std::uint32_t>(d);
    }
    *ok = 1;
    return v;
}

int ParseSignedInt(const char* text, int* ok) {
    const char* p = SkipBlanks(text);
    int sign = 1;
    if (*p == '-') {
        sign = -1;
        p = SkipBlanks(p + 1);
    }
    long long v = 0;
    int digits = 0;
    for (; *p && *p != ' '; ++p) {
        if (!IsDecimalDigit(static_cast<unsigned char>(*p))) {
            *ok = 0;
            return -sign;
        }
        if (v <= 0x80000000LL) v = v * 10 + (*p - '0');
        ++digits;
    }
    // A number beyond the 32-bit range is not one.
    if (!digits || (sign > 0 && v > 0x7FFFFFFFLL) || v > 0x80000000LL) {
        *ok = 0;
        return 0;
    }
    *ok = 1;
    return static_cast<int>(sign * v);
}

int HasStarDollar(const char* text) { return std::strstr(text, "*$") ? 1 : 0; }
int IsStarOrPlus(int c) { return c == '*' || c == '+'; }

int CopyLine(char* dst, const char* src) {
    int n = 0;
    while (src[n] && src[n] != '\r') {
        dst[n] = src[n];
        ++n;
    }
    dst[n] = 0;
    int used = n;
    if (src[used] == '\r') {
        ++used;
        if (src[used] == '\n') ++used;
    }
    return used;
}

void FreeTextList(char** list, int n) {
    for (int i = 0; i < n; ++i) {
        std::free(list[i]);
        list[i] = nullptr;
    }
}

// Paths and files

const char* FileNamePart(const char* path) {
    const char* p = path;
    if (p[0] >= 'A' && p[0] <= 'Z' && p[1] == ':') p += 2;
    const char* slash = std::strrchr(p, '\\');
    return slash ? slash + 1 : p;
}

char* FileNamePart(char* path) { return const_cast<char*>(FileNamePart(static_cast<const char*>(path))); }

int FindExtensionDot(const char* name) {
    for (int i = 0; name[i]; ++i) {
        if (name[i] != '.') continue;
        if (name[i + 1] == '.') {
            ++i;
            continue;
        }
        return i;
    }
    return -1;
}

namespace {
// Path buffers hold 260 characters: longer results are cut.
constexpr std::size_t kPathMax = 260;
void StorePath(char* dst, const std::string& value) {
    std::size_t n = value.size() < kPathMax - 1 ? value.size() : kPathMax - 1;
    std::memmove(dst, value.data(), n);
    dst[n] = 0;
}
}  // namespace

char* ReplaceExtension(char* path, const char* ext) {
    char* name = FileNamePart(path);
    int dot = FindExtensionDot(name);
    if (dot >= 0) {
        std::size_t at = static_cast<std::size_t>(name + dot + 1 - path);
        StorePath(path, std::string(path, at) + ext);
        return path + (at < kPathMax - 1 ? at : kPathMax - 1);
    }
    StorePath(path, std::string(path) + "." + ext);
    return path;
}

char* DefaultExtension(char* path, const char* ext) {
    if (std::strchr(path, '.')) return path;
    StorePath(path, std::string(path) + (ext[0] != '.' ? "." : "") + ext);
    return path;
}

char* MakePath(char* dst, const char* name, const char* dir) {
    std::string r;
    if (dir && *dir) {
        r = dir;
        if (r.back() != '\\') r += '\\';
    }
    r += name;
    StorePath(dst, r);
    return dst;
}

char* QualifyPath(char* path, const char* dir) {
    bool drive = path[0] >= 'A' && path[0] <= 'Z' && path[1] == ':';
    if (!std::strchr(path, '\\') && !drive) {
        std::string name = path;
        MakePath(path, name.c_str(), dir);
        return path;
    }
    return FileNamePart(path);
}

HFILE OpenFileRead(const char* path, int mode) { return _lopen(path, mode); }

namespace {

struct FileSearch {
    HANDLE handle = INVALID_HANDLE_VALUE;
    std::string dir;
};
FileSearch g_search;

int ReportMatch(WIN32_FIND_DATAA& fd, char* outPath) {
    for (;;) {
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            std::string p = g_search.dir + fd.cFileName;
            std::snprintf(outPath, 260, "%s", p.c_str());
            return 1;
        }
        if (!FindNextFileA(g_search.handle, &fd)) {
            EndFileSearch();
            return 0;
        }
    }
}

}  // namespace

int FindFirstMatchingFile(const char* pattern, char* outPath) {
    EndFileSearch();
    std::string p = pattern;
    std::size_t cut = p.find_last_of("\\:");
    g_search.dir = cut == std::string::npos ? std::string() : p.substr(0, cut + 1);
    WIN32_FIND_DATAA fd;
    g_search.handle = FindFirstFileA(pattern, &fd);
    if (g_search.handle == INVALID_HANDLE_VALUE) return 0;
    return ReportMatch(fd, outPath);
}

int FindNextMatchingFile(char* outPath) {
    if (g_search.handle == INVALID_HANDLE_VALUE) return 0;
    WIN32_FIND_DATAA fd;
    if (!FindNextFileA(g_search.handle, &fd)) {
        EndFileSearch();
        return 0;
    }
    return ReportMatch(fd, outPath);
}

void EndFileSearch() {
    if (g_search.handle != INVALID_HANDLE_VALUE) FindClose(g_search.handle);
    g_search.handle = INVALID_HANDLE_VALUE;
}

void SetDlgItemTextFromGlobal(HWND dlg, int id, HGLOBAL block) {
    const char* text = static_cast<const char*>(GlobalLock(block));
    if (!text) return;
    SetDlgItemTextA(dlg, id, text);
    GlobalUnlock(block);
}

HMODULE LoadDll(const char* path) { return LoadLibraryA(path); }

HGLOBAL MetafileToGlobal(HMETAFILE mf) {
    UINT n = GetMetaFileBitsEx(mf, 0, nullptr);
    if (!n) return nullptr;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, n);
    if (!block) return nullptr;
    void* p = GlobalLock(block);
    GetMetaFileBitsEx(mf, n, p);
    GlobalUnlock(block);
    DeleteMetaFile(mf);
    return block;
}

HMETAFILE GlobalToMetafile(HGLOBAL block) {
    const auto* p = static_cast<const std::uint8_t*>(GlobalLock(block));
    if (!p) return nullptr;
    // The header's size word (at byte 6) counts 16-bit words.
    std::size_t bytes = static_cast<std::size_t>(GetU32LE(p + 6)) * 2;
    HMETAFILE mf = nullptr;
    if (bytes <= GlobalSize(block)) mf = SetMetaFileBitsEx(static_cast<UINT>(bytes), p);
    GlobalUnlock(block);
    return mf;
}

// Time and system

void GetLocalTimeFields(int fields[kTimeFieldCount]) {
    const LocalDateTime t = ClockNow();
    const int record[kTimeFieldCount] = {t.day, t.dayOfWeek, t.month, t.year, t.hour, t.minute, t.second};
    std::memcpy(fields, record, sizeof record);
}

void GetDateStamp(DateStamp* out) {
    const LocalDateTime t = ClockNow();
    out->year = static_cast<std::uint16_t>(t.year);
    out->month = static_cast<std::uint8_t>(t.month);
    out->day = static_cast<std::uint8_t>(t.day);
    out->dayOfWeek = static_cast<std::uint8_t>(t.dayOfWeek);
    out->hour = static_cast<std::uint8_t>(t.hour);
    out->minute = static_cast<std::uint8_t>(t.minute);
    out->second = static_cast<std::uint8_t>(t.second);
    out->zero = 0;
}

namespace {
DWORD PlatformId() {
    OSVERSIONINFOA vi{};
    vi.dwOSVersionInfoSize = sizeof vi;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    if (!GetVersionExA(&vi)) return VER_PLATFORM_WIN32_NT;
#pragma GCC diagnostic pop
    return vi.dwPlatformId;
}
}  // namespace

int IsWindows9x() { return PlatformId() == VER_PLATFORM_WIN32_WINDOWS; }
int IsWindowsNtPlatform() { return PlatformId() == VER_PLATFORM_WIN32_NT; }

void DebugTrace(const char* format, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                std::uint32_t e, std::uint32_t f) {
    static char buffer[1024];
    DWORD tick = GetTickCount();
    int n = std::snprintf(buffer, sizeof buffer, "Label: (%lu.%03lu) ", static_cast<unsigned long>(tick / 1000),
                          static_cast<unsigned long>(tick % 1000));
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
    if (n > 0 && n < static_cast<int>(sizeof buffer))
        n += std::snprintf(buffer + n, sizeof buffer - n, format, a, b, c, d, e, f);
#pragma GCC diagnostic pop
    if (n > 0 && n < static_cast<int>(sizeof buffer) - 2) std::strcat(buffer, "\r\n");
    OutputDebugStringA(buffer);
}

namespace {
using AllowFn = BOOL(WINAPI*)(DWORD);
AllowFn AllowSetForeground() {
    HMODULE user = GetModuleHandleA("user32.dll");
    if (!user) return nullptr;
    return reinterpret_cast<AllowFn>(reinterpret_cast<void*>(GetProcAddress(user, "AllowSetForegroundWindow")));
}
}  // namespace

void AllowAnyForeground() {
    if (AllowFn f = AllowSetForeground()) f(ASFW_ANY);
}

int AllowForegroundFor(DWORD processId) {
    AllowFn f = AllowSetForeground();
    return f ? f(processId) : 0;
}

BOOL ForceForegroundWindow(HWND hwnd) {
    DWORD self = GetCurrentThreadId();
    DWORD other = GetWindowThreadProcessId(GetForegroundWindow(), nullptr);
    bool attached = other && other != self && AttachThreadInput(self, other, TRUE);
    BOOL r = SetForegroundWindow(hwnd);
    if (attached) AttachThreadInput(self, other, FALSE);
    if (!r) {
        char msg[64];
        std::snprintf(msg, sizeof msg, "Error %lu from SetForegroundWindow\n", GetLastError());
        OutputDebugStringA(msg);
    }
    return r;
}

// Windows, dialogs and fonts

void CenterWindow(HWND hwnd) {
    RECT work, r;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    GetWindowRect(hwnd, &r);
    int w = r.right - r.left, h = r.bottom - r.top;
    int x = work.left + ((work.right - work.left) - w) / 2;
    int y = work.top + ((work.bottom - work.top) - h) / 2;
    MoveWindow(hwnd, x, y, w, h, FALSE);
}

void GrowByCaption(HWND hwnd) {
    RECT r;
    GetWindowRect(hwnd, &r);
    MoveWindow(hwnd, r.left, r.top, r.right - r.left, r.bottom - r.top + GetSystemMetrics(SM_CYMENU), FALSE);
}

void ShowDlgItem(HWND dlg, int id, int show) {
    if (HWND c = GetDlgItem(dlg, id)) ShowWindow(c, show);
}

void ShowTimeControls(HWND dlg, int show, int kind) {
    int cmd = show ? SW_SHOW : SW_HIDE;
    ShowDlgItem(dlg, 1587, cmd);
    ShowDlgItem(dlg, 1584, cmd);
    if (kind == 1) ShowDlgItem(dlg, 1589, cmd);
    if (kind == 2) ShowDlgItem(dlg, 9702, cmd);
}

int AppendTimeValue(HWND dlg, char* out, unsigned def) {
    BOOL ok = FALSE;
    UINT v = GetDlgItemInt(dlg, 1584, &ok, FALSE);
    char part[16];
    std::snprintf(part, sizeof part, ":%u", ok ? v : def);
    std::strcat(out, part);
    return 1;
}

int IsSjisLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
int IsKoreanLeadByte(unsigned char b) { return b >= 0x81 && b <= 0xFD; }
int IsChineseLeadByte(unsigned char b) { return b >= 0x81 && b <= 0xFE; }

namespace {

// The Japanese face names in Shift-JIS: MS Mincho, MS PMincho, MS Gothic,
// MS PGothic.
const char* const kJapaneseFaces[] = {
    "\x82\x6c\x82\x72\x20\x96\xbe\x92\xa9",
    "\x82\x6c\x82\x72\x20\x82\x6f\x96\xbe\x92\xa9",
    "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e",
    "\x82\x6c\x82\x72\x20\x82\x6f\x83\x53\x83\x56\x83\x62\x83\x4e",
    "",
};
const char* const kEmptyFaces[] = {""};

int FaceInList(const char* face, const char* const* list) {
    for (; **list; ++list)
        if (std::strcmp(face, *list) == 0) return 1;
    return 0;
}

}  // namespace

int IsSjisText(const LOGFONTA& font, int countryCode) {
    if (font.lfCharSet == SHIFTJIS_CHARSET) return 1;
    if (font.lfCharSet == DEFAULT_CHARSET && countryCode == 81) return 1;
    if (FaceInList(font.lfFaceName, kJapaneseFaces)) return 1;
    return IsSjisLeadByte(static_cast<unsigned char>(font.lfFaceName[0]));
}

int IsKoreanText(const LOGFONTA& font, int countryCode) {
    if (font.lfCharSet == HANGUL_CHARSET || font.lfCharSet == JOHAB_CHARSET) return 1;
    if (font.lfCharSet == DEFAULT_CHARSET && countryCode == 82) return 1;
    return FaceInList(font.lfFaceName, kEmptyFaces);
}

int IsChineseText(const LOGFONTA& font, int countryCode) {
    if (font.lfCharSet == GB2312_CHARSET || font.lfCharSet == CHINESEBIG5_CHARSET) return 1;
    if (font.lfCharSet == DEFAULT_CHARSET && countryCode == 86) return 1;
    return FaceInList(font.lfFaceName, kEmptyFaces);
}

int CountDbcsChars(const char* text, int length, int countryCode) {
    int (*lead)(unsigned char) = nullptr;
    if (countryCode == 81) lead = IsSjisLeadByte;
    if (countryCode == 82) lead = IsKoreanLeadByte;
    if (countryCode == 86) lead = IsChineseLeadByte;
    if (!lead) return length;
    int n = 0;
    for (int i = 0; i < length; ++i, ++n)
        if (lead(static_cast<unsigned char>(text[i])) && i + 1 < length) ++i;
    return n;
}

namespace {

// Copies a bitmap into a new screen-compatible one, passing each pixel
// (0x00RRGGBB) through change.
template <class F>
HBITMAP RecolorBitmap(HBITMAP source, F change) {
    BITMAP bm;
    if (!source || !GetObjectA(source, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0) return nullptr;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = bm.bmWidth;
    bi.bmiHeader.biHeight = -bm.bmHeight;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    std::vector<std::uint32_t> px(static_cast<std::size_t>(bm.bmWidth) * bm.bmHeight);
    HDC screen = GetDC(nullptr);
    HBITMAP out = nullptr;
    if (GetDIBits(screen, source, 0, static_cast<UINT>(bm.bmHeight), px.data(), &bi, DIB_RGB_COLORS)) {
        for (std::uint32_t& p : px) p = change(p & 0xFFFFFF);
        out = CreateCompatibleBitmap(screen, bm.bmWidth, bm.bmHeight);
        if (out && !SetDIBits(screen, out, 0, static_cast<UINT>(bm.bmHeight), px.data(), &bi, DIB_RGB_COLORS)) {
            DeleteObject(out);
            out = nullptr;
        }
    }
    ReleaseDC(nullptr, screen);
    return out;
}

std::uint32_t Pixel(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }

}  // namespace

HBITMAP MenuColorBitmap(HBITMAP source) {
    const std::uint32_t menu = Pixel(GetSysColor(COLOR_MENU));
    return RecolorBitmap(source, [menu](std::uint32_t p) {
        for (int shift : {0, 8, 16}) {
            unsigned c = (p >> shift) & 0xFF;
            if (c < 185 || c > 205) return p;
        }
        return menu;
    });
}

HBITMAP ReplaceNearColor(HBITMAP source, COLORREF newColor, COLORREF key, int threshold) {
    const std::uint32_t to = Pixel(newColor), k = Pixel(key);
    HBITMAP out = RecolorBitmap(source, [=](std::uint32_t p) {
        int d = 0;
        for (int shift : {0, 8, 16}) d += std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((k >> shift) & 0xFF));
        return d < threshold ? to : p;
    });
    if (source) DeleteObject(source);
    return out;
}

HBITMAP ReplaceNearColor20(HBITMAP source, COLORREF newColor, COLORREF key) {
    return ReplaceNearColor(source, newColor, key, 20);
}

BOOL TextExtent(HDC dc, const char* text, int length, SIZE* out) {
    return GetTextExtentPoint32A(dc, text, length, out);
}

void SetClassCursor(HWND hwnd, HCURSOR cursor) {
    SetClassLongPtrA(hwnd, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(cursor));
}

void SetClassIcon(HWND hwnd, HICON icon) { SetClassLongPtrA(hwnd, GCLP_HICON, reinterpret_cast<LONG_PTR>(icon)); }
void SetClassStyle(HWND hwnd, DWORD style) { SetClassLongPtrA(hwnd, GCL_STYLE, static_cast<LONG_PTR>(style)); }
DWORD GetClassStyle(HWND hwnd) { return static_cast<DWORD>(GetClassLongPtrA(hwnd, GCL_STYLE)); }

void SetWindowAndViewportExt(HDC dc, int wx, int wy, int vx, int vy) {
    SetWindowExtEx(dc, wx, wy, nullptr);
    SetViewportExtEx(dc, vx, vy, nullptr);
}

namespace {

constexpr char RS = 30, GS = 29, EOT = 4;

// The envelope as text; false when it would exceed the block.
bool BuildEnvelope(const char* text, std::string& env) {
    env = std::string("[)>") + RS + "05" + GS;
    int lines = 0;
    const char* p = text;
    std::string line;
    while (*p) {
        const char* end = p;
        while (*end && *end != '\r') ++end;
        line.assign(p, end);
        p = end;
        if (*p == '\r') {
            ++p;
            if (*p == '\n') ++p;
        }
        if (line.empty()) continue;
        env += line;
        env += GS;
        ++lines;
        if (env.size() + 2 > kStructuredDataMax) return false;
    }
    if (lines == 0)
        env += RS;
    else
        env.back() = RS;
    env += EOT;
    return env.size() + 1 <= kStructuredDataMax;
}

}  // namespace

HGLOBAL MakeStructuredData(const char* text) {
    std::string env;
    if (!BuildEnvelope(text, env)) return nullptr;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, env.size() + 1);
    if (!block) return nullptr;
    char* p = static_cast<char*>(GlobalLock(block));
    std::memcpy(p, env.c_str(), env.size() + 1);
    GlobalUnlock(block);
    return block;
}

void FormatStructuredDataForDisplay(HWND dlg, int id, const char* text) {
    std::string env;
    if (!BuildEnvelope(text, env)) return;
    std::string shown;
    char num[16];
    for (char c : env) {
        if (c == EOT || c == RS) {
            std::snprintf(num, sizeof num, " {%02d} ", c);
            shown += num;
        } else if (c == GS) {
            std::snprintf(num, sizeof num, " {%02d} \r\n", c);
            shown += num;
        } else if (c == '[') {
            shown += "[ ";
        } else {
            shown += c;
        }
    }
    SetDlgItemTextA(dlg, id, shown.c_str());
}

}  // namespace tg
