// A recording driver plug-in: every call, query, value and argument goes to
// the log file named by TAGMARO_TESTDRV_LOG, one line each. Answers that
// tests vary come from environment variables:
//   TAGMARO_TESTDRV_CAPS   answer to DQ_CAPABILITIES (default 0)
//   TAGMARO_TESTDRV_CAPS2  answer to DQ_CAPABILITIES2 (default 0)
//   TAGMARO_TESTDRV_ASIS   answer to DQ_TEXT_AS_IS (default 0)
//   TAGMARO_TESTDRV_INIT   answer to DQ_INIT (default TESTDRV_INIT_ANSWER)
//   TAGMARO_TESTDRV_WIDTH  answer of GetBarCodeWidth (default 0)
//   TAGMARO_TESTDRV_UPPER  nonempty: DQ_TEXT_FILTER makes its text upper case
//   TAGMARO_TESTDRV_HOOK   nonempty: DQ_TEXT_HOOK replaces its text with this
//   TAGMARO_TESTDRV_ANSWERS answers of other queries: "code=a,b,c;code=v",
//                          a list answered in turn, its last answer kept
//   TAGMARO_TESTDRV_COLOURS the colour table, RGB in hex ("000000,FFFFFF")
//   TAGMARO_TESTDRV_SIZES  point sizes of each printer font ("8,10,12"),
//                          the size list of DQ_FONT_SIZE_CODE's record
//   TAGMARO_TESTDRV_START  StartPrintLabel's answer (default 1; 0: the start fails)
//   TAGMARO_TESTDRV_HOLD   "n:file": the n-th drawing call of each job waits,
//                          letting messages through as a driver waiting on
//                          its port does, while the file exists
//   TAGMARO_TESTDRV_PROGRESS "total:value": reported through the service
//                          callback while a drawing call waits, and ended
//   TAGMARO_TESTDRV_BITMAPS a folder: each bitmap of pBitBlt is written there
//                          as a 24-bit BMP file, named in the log line
//   A held call whose file holds "code:argument" first calls the host's
//   service callback with them (a driver reporting its port, say); for
//   DS_QR_SPLIT the argument is the text, split as a model 2 symbol.
#include <windows.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "squarel.h"
#include "tg_driver_contract.h"

#ifndef TESTDRV_INIT_ANSWER
#define TESTDRV_INIT_ANSWER 1
#endif

namespace {

DriverServiceCallbackFn g_callback = nullptr;

std::string Env(const char* name) {
    char buf[1024];
    DWORD n = GetEnvironmentVariableA(name, buf, sizeof buf);
    return n && n < sizeof buf ? std::string(buf, n) : std::string();
}

int EnvInt(const char* name, int fallback) {
    std::string v = Env(name);
    return v.empty() ? fallback : static_cast<int>(std::strtol(v.c_str(), nullptr, 0));
}

void Log(const std::string& line) {
    std::string path = Env("TAGMARO_TESTDRV_LOG");
    if (path.empty()) return;
    HANDLE f = CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return;
    std::string text = line + "\n";
    DWORD written = 0;
    WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(f);
}

// The answer lists of TAGMARO_TESTDRV_ANSWERS.
struct Answers {
    std::map<int, std::vector<int>> lists;
    std::map<int, std::size_t> next;
};

// Read again whenever the variable changes.
Answers ParseAnswers(const std::string& text) {
    Answers t;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find(';', at);
        if (end == std::string::npos) end = text.size();
        const std::string item = text.substr(at, end - at);
        const std::size_t eq = item.find('=');
        if (eq != std::string::npos) {
            const int code = static_cast<int>(std::strtol(item.c_str(), nullptr, 0));
            std::vector<int>& list = t.lists[code];
            const char* p = item.c_str() + eq + 1;
            for (;;) {
                char* stop = nullptr;
                const long v = std::strtol(p, &stop, 0);
                if (stop == p) break;
                list.push_back(static_cast<int>(v));
                if (*stop != ',') break;
                p = stop + 1;
            }
        }
        at = end + 1;
    }
    return t;
}

Answers& AnswerTable() {
    static std::string seen;
    static Answers table;
    const std::string wanted = Env("TAGMARO_TESTDRV_ANSWERS");
    if (wanted != seen) {
        seen = wanted;
        table = ParseAnswers(wanted);
    }
    return table;
}

bool ListedAnswer(int code, int* answer) {
    Answers& t = AnswerTable();
    auto it = t.lists.find(code);
    if (it == t.lists.end() || it->second.empty()) return false;
    std::size_t& n = t.next[code];
    *answer = it->second[n < it->second.size() ? n : it->second.size() - 1];
    if (n < it->second.size()) ++n;
    return true;
}

std::string Hex(tg::PtrWord v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%llx", static_cast<unsigned long long>(v));
    return buf;
}

std::string Num(long long v) { return std::to_string(v); }

std::string Str(const char* s) { return s ? "\"" + std::string(s) + "\"" : "null"; }

std::string Rect(const RECT* r) {
    if (!r) return "null";
    return "(" + Num(r->left) + "," + Num(r->top) + "," + Num(r->right) + "," + Num(r->bottom) + ")";
}

// Which path a call came through: "PIO <instance>" or "ORD". A plain
// buffer: a thread-local with a destructor hangs a thread that outlives the
// unloaded driver.
thread_local char g_via[40] = "ORD";

// TAGMARO_TESTDRV_UNLOGGED names calls left out of the log ("a,b"): a test
// of a long job that counts only some calls need not wait for every line.
bool Unlogged(const std::string& op) {
    const std::string list = "," + Env("TAGMARO_TESTDRV_UNLOGGED") + ",";
    return list.find("," + op + ",") != std::string::npos;
}

void Record(const std::string& op, const std::string& args) {
    if (Unlogged(op)) return;
    Log(std::string(g_via) + " " + op + " " + args);
}

// The size list of a printer font, kept until the next size query.
int SizeList(tg::PtrWord value) {
    static std::vector<unsigned char> sizes;
    const std::string text = Env("TAGMARO_TESTDRV_SIZES");
    if (text.empty() || !DriverValueIsRecord(value)) return 0;
    auto* record = reinterpret_cast<DriverSizeListRecord*>(value);
    record->sizes = 0;
    if (record->font == 0) return 0;  // the Windows font has no list
    sizes.clear();
    for (const char* p = text.c_str(); *p;) {
        char* stop = nullptr;
        const long v = std::strtol(p, &stop, 10);
        if (stop == p || v < 1 || v > 255) break;
        sizes.push_back(static_cast<unsigned char>(v));
        p = *stop == ',' ? stop + 1 : stop;
    }
    if (!sizes.empty()) record->sizes = reinterpret_cast<tg::PtrWord>(sizes.data());
    return static_cast<int>(sizes.size());
}

// The colour table of DQ_COLOR_TABLE: three bytes (red, green, blue) a colour.
int ColourTable(tg::PtrWord value) {
    static std::vector<unsigned char> table;
    table.clear();
    const std::string text = Env("TAGMARO_TESTDRV_COLOURS");
    for (const char* p = text.c_str(); *p;) {
        char* stop = nullptr;
        const unsigned long rgb = std::strtoul(p, &stop, 16);
        if (stop == p) break;
        table.insert(table.end(), {static_cast<unsigned char>(rgb >> 16), static_cast<unsigned char>(rgb >> 8),
                                   static_cast<unsigned char>(rgb)});
        p = *stop == ',' ? stop + 1 : stop;
    }
    if (table.empty() || !DriverValueIsRecord(value)) return 0;
    *reinterpret_cast<tg::PtrWord*>(value) = reinterpret_cast<tg::PtrWord>(table.data());
    return static_cast<int>(table.size() / 3);
}

int g_drawingCalls = 0;  // of the job running

// Two numbers "a:rest" of a variable; false when it is not set.
bool SplitPair(const std::string& text, int* first, std::string* rest) {
    const std::size_t colon = text.find(':');
    if (text.empty() || colon == std::string::npos) return false;
    *first = static_cast<int>(std::strtol(text.c_str(), nullptr, 0));
    *rest = text.substr(colon + 1);
    return true;
}

void PumpWhile(const std::string& file) {
    while (GetFileAttributesA(file.c_str()) != INVALID_FILE_ATTRIBUTES) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        Sleep(20);
    }
}

// A drawing call: the one TAGMARO_TESTDRV_HOLD names waits for its file.
void Drawing() {
    ++g_drawingCalls;
    int n = 0;
    std::string file;
    if (!SplitPair(Env("TAGMARO_TESTDRV_HOLD"), &n, &file) || n != g_drawingCalls) return;
    int total = 0;
    std::string value;
    const bool progress = g_callback && SplitPair(Env("TAGMARO_TESTDRV_PROGRESS"), &total, &value);
    if (progress) {
        g_callback(DS_PROGRESS_START, static_cast<tg::PtrWord>(total));
        g_callback(DS_PROGRESS_SET, static_cast<tg::PtrWord>(std::strtol(value.c_str(), nullptr, 0)));
    }
    Log("HOLD call=" + std::to_string(n));
    int code = 0;
    std::string argument;
    char request[64] = {};
    HANDLE f = CreateFileA(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f != INVALID_HANDLE_VALUE) {
        DWORD got = 0;
        ReadFile(f, request, sizeof request - 1, &got, nullptr);
        CloseHandle(f);
    }
    if (g_callback && SplitPair(request, &code, &argument) && code == DS_QR_SPLIT) {
        // The argument is the text to split, as a QR Code model 2 symbol.
        QrSplitRecord split{};
        split.model = QR_MODEL_2;
        std::vector<char> text(argument.begin(), argument.end());
        text.push_back('\0');
        split.data = text.data();
        split.length = static_cast<int>(argument.size());
        const intptr_t answer = g_callback(code, reinterpret_cast<tg::PtrWord>(&split));
        std::string segments;
        for (intptr_t i = 0; i < answer && i < QR_MAX_SEGMENTS; ++i)
            segments += (i ? "," : "") + std::to_string(split.segments[i].mode) + "/" +
                        std::to_string(split.segments[i].length);
        Log("SERVICE code=" + std::to_string(code) + " answer=" + std::to_string(answer) + " segments=" + segments);
    } else if (g_callback && SplitPair(request, &code, &argument)) {
        Log("SERVICE code=" + std::to_string(code) + " answer=" +
            std::to_string(g_callback(code, static_cast<tg::PtrWord>(std::strtol(argument.c_str(), nullptr, 0)))));
    }
    PumpWhile(file);
    if (progress) g_callback(DS_PROGRESS_END, 0);
}

// The bitmap as a 24-bit BMP file; "" when it cannot be written.
std::string SaveBitmap(HBITMAP bitmap, const std::string& path) {
    BITMAP bm{};
    if (!bitmap || !GetObjectA(bitmap, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0) return {};
    BITMAPINFO bi{};
    bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), bm.bmWidth, bm.bmHeight, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    const std::size_t stride = (static_cast<std::size_t>(bm.bmWidth) * 3 + 3) & ~std::size_t{3};
    std::vector<unsigned char> bits(stride * static_cast<std::size_t>(bm.bmHeight));
    HDC screen = GetDC(nullptr);
    const int rows = GetDIBits(screen, bitmap, 0, static_cast<UINT>(bm.bmHeight), bits.data(), &bi, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    if (rows != bm.bmHeight) return {};
    BITMAPFILEHEADER head{};
    head.bfType = 0x4D42;
    head.bfOffBits = sizeof head + sizeof(BITMAPINFOHEADER);
    head.bfSize = static_cast<DWORD>(head.bfOffBits + bits.size());
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return {};
    DWORD written = 0;
    bool ok = WriteFile(f, &head, sizeof head, &written, nullptr) &&
              WriteFile(f, &bi.bmiHeader, sizeof bi.bmiHeader, &written, nullptr) &&
              WriteFile(f, bits.data(), static_cast<DWORD>(bits.size()), &written, nullptr);
    CloseHandle(f);
    return ok ? path : std::string();
}

}  // namespace

extern "C" {

int WINAPI StartPrintLabel(const char* port, const char* document, WORD copies, tg::PtrWord length,
                           tg::PtrWord width, BYTE charset, BYTE speed, BYTE density, WORD pauseCut) {
    Record("StartPrintLabel", "port=" + Str(port) + " doc=" + Str(document) + " copies=" + Num(copies) +
                                  " length=" + Num(length) + " width=" + Num(width) +
                                  " charset=" + Num(charset) + " speed=" + Num(speed) +
                                  " density=" + Num(density) + " count=" + Num(pauseCut));
    g_drawingCalls = 0;
    return EnvInt("TAGMARO_TESTDRV_START", 1);
}

int WINAPI EndPrintLabel(WORD trailer) {
    Record("EndPrintLabel", "trailer=" + Num(trailer));
    return 7;  // the host must not rely on it
}

int WINAPI NextLabel() {
    Record("NextLabel", "");
    return 7;
}

int WINAPI pBitBlt(tg::PtrWord x, tg::PtrWord y, HBITMAP bitmap) {
    Drawing();
    std::string line = "x=" + Hex(x) + " y=" + Hex(y) + " bitmap=" + Hex(reinterpret_cast<tg::PtrWord>(bitmap));
    static int saved = 0;
    const std::string folder = Env("TAGMARO_TESTDRV_BITMAPS");
    if (bitmap && !folder.empty()) {
        const std::string file = SaveBitmap(bitmap, folder + "\\bitblt" + std::to_string(++saved) + ".bmp");
        if (!file.empty()) line += " file=" + file;
    }
    Record("pBitBlt", line);
    return 1;
}

int WINAPI pBarCode(RECT* rect, int type, int ratio, int module, int height, int humanReadable,
                    int rotation, const char* data, tg::PtrWord extra) {
    Drawing();
    Record("pBarCode", "rect=" + Rect(rect) + " type=" + Num(type) + " ratio=" + Num(ratio) +
                           " module=" + Num(module) + " height=" + Num(height) + " hr=" + Num(humanReadable) +
                           " rotation=" + Num(rotation) + " data=" + Str(data) + " extra=" + Hex(extra));
    return 1;
}

int WINAPI pText(RECT* rect, const char* text, int attribute, int style, int width, int height, int font,
                 int rotation, int spacing, HDC measure) {
    Drawing();
    Record("pText", "rect=" + Rect(rect) + " text=" + Str(text) + " attr=" + Num(attribute) +
                        " style=" + Num(style) + " width=" + Num(width) + " height=" + Num(height) +
                        " font=" + Num(font) + " rotation=" + Num(rotation) + " spacing=" + Num(spacing) +
                        " hdc=" + Hex(reinterpret_cast<tg::PtrWord>(measure)));
    return 1;
}

int WINAPI ActualToPrinter(RECT* out, const RECT* in) {
    Record("ActualToPrinter", "in=" + Rect(in));
    if (out && in) *out = RECT{in->left * 8 / 10, in->top * 8 / 10, in->right * 8 / 10, in->bottom * 8 / 10};
    return 1;
}

int WINAPI PrinterToActual(RECT* out, const RECT* in) {
    Record("PrinterToActual", "in=" + Rect(in));
    if (out && in) *out = RECT{in->left * 10 / 8, in->top * 10 / 8, in->right * 10 / 8, in->bottom * 10 / 8};
    return 1;
}

int WINAPI GetPrintOrigin(int lines, int rotation, const RECT* rect, LONG* x, LONG* y) {
    Record("GetPrintOrigin", "lines=" + Num(lines) + " rotation=" + Num(rotation) + " rect=" + Rect(rect));
    if (x && rect) *x = rect->left;
    if (y && rect) *y = rect->top;
    return 1;
}

int WINAPI GetBarCodeWidth(int type, int ratioCode, int moduleWord, int length, const char* data) {
    Record("GetBarCodeWidth", "type=" + Num(type) + " ratio=" + Num(ratioCode) + " module=" + Num(moduleWord) +
                                  " length=" + Num(length) + " data=" + Str(data));
    return EnvInt("TAGMARO_TESTDRV_WIDTH", 0);
}

int WINAPI GetBarCodeHeight(int height, int sizeWord, const RECT* rect) {
    Record("GetBarCodeHeight", "height=" + Num(height) + " size=" + Num(sizeWord) + " rect=" + Rect(rect));
    return height;
}

int WINAPI FieldCharStep(HDC hdc, int font, int width, int height, int style, SIZE* extent,
                         const char* text, int spacing) {
    Record("FieldCharStep", "hdc=" + Hex(reinterpret_cast<tg::PtrWord>(hdc)) + " font=" + Num(font) +
                                " width=" + Num(width) + " height=" + Num(height) + " style=" + Num(style) +
                                " text=" + Str(text) + " spacing=" + Num(spacing));
    if (extent) *extent = SIZE{10 * static_cast<LONG>(text ? std::strlen(text) : 0), 20};
    return 1;
}

HFONT WINAPI FieldFont(HDC hdc, tg::PtrWord unused, int font, int width, int height, int style, int rotation,
                       int spacing) {
    Record("FieldFont", "hdc=" + Hex(reinterpret_cast<tg::PtrWord>(hdc)) + " unused=" + Hex(unused) +
                            " font=" + Num(font) + " width=" + Num(width) + " height=" + Num(height) +
                            " style=" + Num(style) + " rotation=" + Num(rotation) + " spacing=" + Num(spacing));
    return static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
}

int WINAPI GetPrinterFontSize(SIZE* out, int font, int width, int height, const char* text) {
    Record("GetPrinterFontSize", "font=" + Num(font) + " width=" + Num(width) + " height=" + Num(height) +
                                     " text=" + Str(text));
    if (out) *out = SIZE{width, height};
    return 1;
}

int WINAPI GetPrintMaxWidth() {
    Record("GetPrintMaxWidth", "");
    return 832;
}

int WINAPI GetPrintMaxHeight() {
    Record("GetPrintMaxHeight", "");
    return 9999;
}

int WINAPI PrinterEnumFonts(char* name, int font) {
    Record("PrinterEnumFonts", "font=" + Num(font));
    if (font >= 102) return 0;
    int next = font ? font + 1 : 100;
    if (name) std::snprintf(name, 32, "Font %d", next);
    return next;
}

int WINAPI GetPrinterName(tg::PtrWord value, int code) {
    const char* name = DriverQueryCodeName(code);
    std::string line = "code=" + Num(code) + " " + (name ? name : "?") + " value=" + Hex(value);
    if (value && DriverQueryTakesText(code)) line += " text=" + Str(reinterpret_cast<const char*>(value));
    if (value && code == DQ_SET_DATE_INFO) {
        auto bytes = reinterpret_cast<const unsigned char*>(value);
        line += " data=";
        for (int i = 0; i < 10; ++i) {
            char b[4];
            std::snprintf(b, sizeof b, "%02x", bytes[i]);
            line += b;
        }
    }
    if (value && code == DQ_SET_JOB) {
        auto bytes = reinterpret_cast<const unsigned char*>(value);
        line += " job=";
        for (std::size_t i = 0; i < sizeof(PrintJobParams); ++i) {
            char b[4];
            std::snprintf(b, sizeof b, "%02x", bytes[i]);
            line += b;
        }
    }
    if (value && code == DQ_SET_COUNTER_FIELD && DriverValueIsRecord(value)) {
        const DriverCounterRecord r = DriverCounterValue(value);
        line += " counter=" + Num(r.labelsPerNumber) + "," + Num(r.increment) + "," + Num(r.direction) + "," +
                Num(r.noLeadingZeros);
    }
    if (value && code == DQ_TEXT_FILTER && DriverValueIsRecord(value)) {
        // The filter record: its font and text; the text is made upper case
        // in place, as a driver whose printer font has no lower case would.
        auto* r = reinterpret_cast<DriverTextRecord*>(value);
        char* text = reinterpret_cast<char*>(r->text);
        line += " font=" + Num(static_cast<long long>(r->font)) + " flag=" + Num(static_cast<long long>(r->flag)) +
                " text=" + Str(text);
        if (text && !Env("TAGMARO_TESTDRV_UPPER").empty())
            for (char* c = text; *c; ++c) *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    }
    if (value && code == DQ_MAGSTRIPE_WRITE && DriverValueIsRecord(value)) {
        // The tracks to encode and their formats, as the stripe's record holds them.
        const auto* r = reinterpret_cast<const MagstripeDriverRecord*>(value);
        for (int t = 0; t < 3; ++t)
            line += " track" + Num(t + 1) + "=" + Num(r->trackOn[t]) + "," + Num(r->iso[t]) + "," + Num(r->hex[t]) + "," +
                    Str(r->tracks[t]);
    }
    if (value && code == DQ_TEXT_HOOK) {
        // The caller's buffer holds more than the variable can.
        const std::string hooked = Env("TAGMARO_TESTDRV_HOOK");
        if (!hooked.empty()) std::memcpy(reinterpret_cast<char*>(value), hooked.c_str(), hooked.size() + 1);
    }
    Record("GetPrinterName", line);
    // TAGMARO_TESTDRV_BYTES "code=b,b,...": the bytes the driver writes into
    // the record of that query, answering 1.
    bool filled = false;
    if (DriverValueIsRecord(value)) {
        const Answers bytes = ParseAnswers(Env("TAGMARO_TESTDRV_BYTES"));
        const auto it = bytes.lists.find(code);
        if (it != bytes.lists.end()) {
            auto* out = reinterpret_cast<unsigned char*>(value);
            for (std::size_t i = 0; i < it->second.size(); ++i) out[i] = static_cast<unsigned char>(it->second[i]);
            filled = true;
        }
    }
    int listed = 0;
    if (ListedAnswer(code, &listed)) return listed;
    if (filled) return 1;
    switch (code) {
    case DQ_DRIVER_NAME:
        if (value) std::strcpy(reinterpret_cast<char*>(value), "TESTDRV.DRV");
        return 11;
    case DQ_CAPABILITIES:
        return EnvInt("TAGMARO_TESTDRV_CAPS", 0);
    case DQ_CAPABILITIES2:
        return EnvInt("TAGMARO_TESTDRV_CAPS2", 0);
    case DQ_TEXT_AS_IS:
        return EnvInt("TAGMARO_TESTDRV_ASIS", 0);
    case DQ_SET_SERVICE_CALLBACK:
        g_callback = reinterpret_cast<DriverServiceCallbackFn>(value);
        return 0;
    case DQ_INIT:
        return EnvInt("TAGMARO_TESTDRV_INIT", TESTDRV_INIT_ANSWER);
    case DQ_COLOR_TABLE:
        return ColourTable(value);
    case DQ_COLOR_BITMAPS:
        return 0;
    case DQ_GET_ALARM:
        return -1;
    case DQ_FONT_SIZE_CODE:
        return SizeList(value);
    default:
        return 0;
    }
}

int WINAPI pRectangle(RECT* rect, int lineWidth, tg::PtrWord unused) {
    Drawing();
    Record("pRectangle", "rect=" + Rect(rect) + " line=" + Num(lineWidth) + " unused=" + Hex(unused));
    return 1;
}

int WINAPI pLine(RECT* rect, int direction, int reverse) {
    Drawing();
    Record("pLine", "rect=" + Rect(rect) + " direction=" + Num(direction) + " reverse=" + Num(reverse));
    return 1;
}

int WINAPI pCircle(RECT* rect, int lineWidth, tg::PtrWord unused, int fill, int lineColor, int fillColor) {
    Drawing();
    Record("pCircle", "rect=" + Rect(rect) + " line=" + Num(lineWidth) + " unused=" + Hex(unused) +
                          " fill=" + Num(fill) + " lineColor=" + Num(lineColor) + " fillColor=" + Num(fillColor));
    return 0;
}

// Test hook: have the driver call the host's service callback.
int WINAPI TestDrv_Service(int code, tg::PtrWord arg) {
    Log("SERVICE code=" + Num(code));
    return g_callback ? g_callback(code, arg) : -999;
}

#ifdef TESTDRV_PRNIO
std::intptr_t WINAPI PrnIOfunction(PrnIORecord* r) {
    if (!r) return 0;
    auto W = [r](int i) { return r->args[i - 1]; };
    auto I = [&](int i) { return PrnIntFromWord(W(i)); };
    auto P = [&](int i) { return reinterpret_cast<void*>(W(i)); };
    const int command = PrnIntFromWord(r->command);
    if (command == PIO_CREATE) {
        void* inst = CreateDriverInstance(64);
        if (!inst) return 0;
        r->instance = reinterpret_cast<tg::PtrWord>(inst);
        Log("PIO_CREATE instance=" + Hex(r->instance));
        return 1;
    }
    if (!r->instance) return 0;
    std::snprintf(g_via, sizeof g_via, "PIO %s", Hex(r->instance).c_str());
    std::intptr_t result = 0;
    switch (command) {
    case PIO_FREE: {
        Log("PIO_FREE instance=" + Hex(r->instance));
        FreeDriverInstance(reinterpret_cast<void*>(r->instance));
        r->instance = 0;
        result = 1;
        break;
    }
    case PIO_START_PRINT_LABEL:
        result = StartPrintLabel(static_cast<const char*>(P(1)), static_cast<const char*>(P(2)),
                                 static_cast<WORD>(W(3)), W(4), W(5), static_cast<BYTE>(W(6)),
                                 static_cast<BYTE>(W(7)), static_cast<BYTE>(W(8)), static_cast<WORD>(W(9)));
        break;
    case PIO_NEXT_LABEL: NextLabel(); result = 1; break;
    case PIO_END_PRINT_LABEL: EndPrintLabel(static_cast<WORD>(W(1))); result = 1; break;
    case PIO_BITBLT: result = pBitBlt(W(1), W(2), static_cast<HBITMAP>(P(3))); break;
    case PIO_BARCODE:
        pBarCode(static_cast<RECT*>(P(1)), I(2), I(3), I(4), I(5), I(6), I(7), static_cast<const char*>(P(8)), W(9));
        result = 1;
        break;
    case PIO_TEXT:
        pText(static_cast<RECT*>(P(1)), static_cast<const char*>(P(2)), I(3), I(4), I(5), I(6), I(7), I(8), I(9),
              static_cast<HDC>(P(10)));
        result = 1;
        break;
    case PIO_RECTANGLE: result = pRectangle(static_cast<RECT*>(P(1)), I(2), W(3)); break;
    case PIO_LINE: result = pLine(static_cast<RECT*>(P(1)), I(2), I(3)); break;
    case PIO_CIRCLE: result = pCircle(static_cast<RECT*>(P(1)), I(2), W(3), I(4), I(5), I(6)); break;
    case PIO_GET_PRINTER_NAME: result = GetPrinterName(W(1), I(2)); break;
    case PIO_ACTUAL_TO_PRINTER: ActualToPrinter(static_cast<RECT*>(P(1)), static_cast<RECT*>(P(2))); result = 1; break;
    case PIO_PRINTER_TO_ACTUAL: PrinterToActual(static_cast<RECT*>(P(1)), static_cast<RECT*>(P(2))); result = 1; break;
    case PIO_GET_PRINT_ORIGIN:
        GetPrintOrigin(I(1), I(2), static_cast<RECT*>(P(3)), static_cast<LONG*>(P(4)), static_cast<LONG*>(P(5)));
        result = 1;
        break;
    case PIO_GET_BARCODE_WIDTH:
        result = GetBarCodeWidth(I(1), I(2), I(3), I(4), static_cast<const char*>(P(5)));
        break;
    case PIO_GET_BARCODE_HEIGHT: result = GetBarCodeHeight(I(1), I(2), static_cast<RECT*>(P(3))); break;
    case PIO_FIELD_CHAR_STEP:
        FieldCharStep(static_cast<HDC>(P(1)), I(2), I(3), I(4), I(5), static_cast<SIZE*>(P(6)),
                      static_cast<const char*>(P(7)), I(8));
        result = 1;
        break;
    case PIO_GET_PRINT_MAX_WIDTH: result = GetPrintMaxWidth(); break;
    case PIO_GET_PRINT_MAX_HEIGHT: result = GetPrintMaxHeight(); break;
    case PIO_FIELD_FONT:
        result = reinterpret_cast<std::intptr_t>(
            FieldFont(static_cast<HDC>(P(1)), W(2), I(3), I(4), I(5), I(6), I(7), I(8)));
        break;
    case PIO_ENUM_FONTS: result = PrinterEnumFonts(static_cast<char*>(P(1)), I(2)); break;
    default:
        Log("PIO unknown command=" + Num(command));
        result = 0;
        break;
    }
    std::snprintf(g_via, sizeof g_via, "ORD");
    return result;
}
#endif

}  // extern "C"
