// bench_symbols: how fast each symbol library makes a symbol and its
// picture, and how Kormin's stream for a batch of labels compares with a
// raw write of the same bytes. Every symbol carries a serial number of its
// own, as a batch of labels does, so that no library can answer from its
// last symbol; the last one of each kind is decoded by an outside reader,
// so a fast wrong symbol cannot pass.
//
//   cmake --build build/x86_64 --target bench_symbols
//   build/x86_64/wine-run build/x86_64/bin/bench_symbols.exe
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "gridello.h"
#include "octilo.h"
#include "oracle.h"
#include "pixels.h"
#include "rss.h"
#include "squarel.h"
#include "stackel.h"
#include "strikod.h"
#include "tg_driver_contract.h"

namespace {

// Rounds of about this many milliseconds; the fastest round counts, the
// machine being shared.
constexpr double kRoundMs = 150;
constexpr int kRounds = 7;
int kLabels = 10000;
constexpr int kQuietModules = 4;

double Now() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) * 1e6 / static_cast<double>(frequency.QuadPart);
}

struct Timing {
    double best = 0, median = 0;  // microseconds per call
};

// The cases take turns round by round: each runs in a fiber of its own and
// gives way after every round, so that a case's seven rounds lie spread over
// the whole run rather than in one second of it. A shared machine's speed
// drifts over seconds, and seven rounds in a row can all fall in one slow
// stretch.
LPVOID g_mainFiber = nullptr;
bool g_inCase = false;

void GiveWay() {
    if (g_inCase) SwitchToFiber(g_mainFiber);
}

// Calls once(serial) with a new serial number each time.
Timing Measure(const std::function<void(int)>& once) {
    int serial = 0;
    once(serial++);  // warm up: first-call tables, caches, the mutex
    const double t0 = Now();
    once(serial++);
    const double single = std::max(Now() - t0, 0.5);
    const int n = std::max(1, static_cast<int>(kRoundMs * 1000 / single));
    std::vector<double> rounds;
    for (int r = 0; r < kRounds; ++r) {
        const double start = Now();
        for (int i = 0; i < n; ++i) once(serial++);
        rounds.push_back((Now() - start) / n);
        GiveWay();
    }
    std::sort(rounds.begin(), rounds.end());
    return {rounds.front(), rounds[rounds.size() / 2]};
}

template <typename F>
F Proc(HMODULE module, const char* name) {
    return module ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

// A reader's view of a symbol: the pixels with a light quiet zone around them.
std::string SaveForReader(const tgtest::Pixels& p, int margin, const std::string& name) {
    static const std::string dir = tgtest::TempDir("bench_symbols");
    const std::string path = dir + "\\" + name + ".bmp";
    tgtest::SaveFramed(p, margin, path);
    return path;
}

// "yes", or what the reader saw instead.
std::string Decodes(const tgtest::Pixels& p, int margin, const std::string& name, const std::string& format,
                    const std::string& text, const std::string& args = "") {
    if (p.Empty()) return "no picture";
    const std::vector<tgtest::Decoded> got = tgtest::ZXingRead(SaveForReader(p, margin, name), args);
    if (got.size() != 1) return "NO: " + std::to_string(got.size()) + " symbols read";
    if (got[0].format != format || got[0].text != text) return "NO: " + got[0].format + " \"" + got[0].text + "\"";
    return "yes";
}

struct Row {
    std::string name;
    Timing timing;
    double targetUs;
    std::string decoded;
    std::string modules;  // the symbol's modules, across x down (or along, for bars)
    std::string picture;  // the picture's pixels, width x height
};

std::string Size(int width, int height) { return std::to_string(width) + " x " + std::to_string(height); }

// The picture's size and, for a symbol of whole modules, its modules.
void Measured(Row& row, const tgtest::Pixels& p, int moduleWidth, int moduleHeight) {
    if (p.Empty()) return;
    row.picture = Size(p.width, p.height);
    if (moduleWidth > 0 && moduleHeight > 0) row.modules = Size(p.width / moduleWidth, p.height / moduleHeight);
}

// Modules along a row of bars: the dark span at row y over its narrowest element.
std::string ModulesAlong(const tgtest::Pixels& p, int y) {
    int first = -1, last = -1;
    for (int x = 0; x < p.width; ++x)
        if (p.At(x, y)) {
            if (first < 0) first = x;
            last = x;
        }
    if (first < 0) return "?";
    int narrowest = last - first + 1;
    for (int x = first, run = first; x <= last + 1; ++x)
        if (x == last + 1 || p.At(x, y) != p.At(run, y)) {
            narrowest = std::min(narrowest, x - run);
            run = x;
        }
    return std::to_string((last - first + 1 + narrowest / 2) / narrowest);
}

const char* const kRowFormat = "%-32s %9s %8s %9s %7s %-6s %-9s %-11s %s\n";

// A target of 0: none is set for the library.
void Print(const Row& r) {
    const bool met = r.timing.best <= r.targetUs;
    char rate[16], best[16], median[16], target[16];
    std::snprintf(rate, sizeof rate, "%.0f", 1e6 / r.timing.best);
    std::snprintf(best, sizeof best, "%.1f", r.timing.best);
    std::snprintf(median, sizeof median, "%.1f", r.timing.median);
    std::snprintf(target, sizeof target, "%.0f", r.targetUs);
    std::printf(kRowFormat, r.name.c_str(), rate, best, median, target,
                r.targetUs <= 0 ? "-" : met ? "met" : "MISSED", r.modules.c_str(), r.picture.c_str(),
                r.decoded.c_str());
    std::fflush(stdout);
}

// The text with its last six characters replaced by the serial number.
std::string WithSerial(const std::string& text, int serial) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%06d", serial % 1000000);
    return text.substr(0, text.size() - 6) + digits;
}

// A label-like text of n characters: words, numbers and punctuation.
std::string Printable(size_t n, unsigned seed) {
    static const char* const kWords[] = {"LOT", "4711", "exp:", "2031-12", "serial", "Tagmaro", "/", "batch.7"};
    std::string s;
    while (s.size() < n) s += std::string(kWords[(seed += 3) % 8]) + " ";
    s.resize(n);
    return s;
}

// ---- Squarel ------------------------------------------------------------------

Row QrCase(HMODULE squarel, const std::string& name, const std::string& data, double targetUs) {
    auto encode = Proc<QrCodeEncodeFn>(squarel, "QrCode_Encode");
    const int moduleSize = 3;
    HBITMAP last = nullptr;
    std::string lastText;
    Row row{name, {}, targetUs, "not run", "", ""};
    if (!encode) return row;
    row.timing = Measure([&](int serial) {
        const std::string text = WithSerial(data, serial);
        int error = 0;
        HBITMAP bmp = encode(&error, moduleSize, QR_LEVEL_M, QR_MODEL_2, QR_MODE_AUTO, QR_MASK_AUTO, text.data(),
                             static_cast<unsigned>(text.size()));
        if (last) DeleteObject(last);
        last = bmp;
        lastText = text;
    });
    const tgtest::Pixels p = tgtest::ReadPixels(last);
    Measured(row, p, moduleSize, moduleSize);
    row.decoded = Decodes(p, kQuietModules * moduleSize, "qr" + std::to_string(data.size()), "QRCode", lastText,
                          "-format QRCode");
    if (last) DeleteObject(last);
    return row;
}

// ---- Gridello -----------------------------------------------------------------

Row DataMatrixCase(HMODULE gridello, const std::string& data, double targetUs) {
    auto get = [&](int ordinal) { return GetProcAddress(gridello, MAKEINTRESOURCEA(ordinal)); };
    auto encode = reinterpret_cast<DataMatrix_Encode_t>(reinterpret_cast<void*>(get(GRIDELLO_ORD_ENCODE)));
    auto size = reinterpret_cast<DataMatrix_GetBitmapSize_t>(reinterpret_cast<void*>(get(GRIDELLO_ORD_GET_BITMAP_SIZE)));
    auto force =
        reinterpret_cast<DataMatrix_ForceRowsColumns_t>(reinterpret_cast<void*>(get(GRIDELLO_ORD_FORCE_ROWS_COLUMNS)));
    auto setEcc = reinterpret_cast<DataMatrix_SetEccMode_t>(reinterpret_cast<void*>(get(GRIDELLO_ORD_SET_ECC_MODE)));
    Row row{"Data Matrix 50 bytes", {}, targetUs, "not run", "", ""};
    if (!encode || !size || !force || !setEcc) return row;
    const int module = 4;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP last = nullptr;
    std::string lastText;
    // As Tagdesk draws a symbol bitmap: settings, measure, a white monochrome
    // bitmap of that size, the modules painted onto it.
    row.timing = Measure([&](int serial) {
        const std::string text = WithSerial(data, serial);
        force(0, 0);
        setEcc(13);
        int w = 0, h = 0;
        if (size(text.c_str(), module, module, &w, &h) != 0) return;
        HBITMAP bmp = CreateBitmap(w, h, 1, 1, nullptr);
        HGDIOBJ old = SelectObject(dc, bmp);
        PatBlt(dc, 0, 0, w, h, WHITENESS);
        encode(text.c_str(), 0, module, module, 0, 0, dc, nullptr);
        SelectObject(dc, old);
        if (last) DeleteObject(last);
        last = bmp;
        lastText = text;
    });
    DeleteDC(dc);
    const tgtest::Pixels p = tgtest::ReadPixels(last);
    Measured(row, p, module, module);
    row.decoded = Decodes(p, kQuietModules * module, "datamatrix", "DataMatrix", lastText, "-format DataMatrix");
    if (last) DeleteObject(last);
    return row;
}

// ---- Strikod ------------------------------------------------------------------

Row Code128Case(const std::string& digits, double targetUs) {
    Row row{"Code 128, 12 digits", {}, targetUs, "not run", "", ""};
    const int quiet = TgBar_GetQuietZoneLgForBarcode(TGBAR_CODE128);
    const BYTE lq = TGBAR_QUIET_LEFT(quiet), rq = TGBAR_QUIET_RIGHT(quiet);
    HBITMAP last = nullptr;
    std::string lastText;
    row.timing = Measure([&](int serial) {
        const std::string text = WithSerial(digits, serial);
        char data[32] = {};
        std::memcpy(data, text.c_str(), text.size());
        int w = 0, h = 0;
        Bar_CalcBarcodeRectangle(TGBAR_CODE128, 0, 60, 30, 2, data, 1, 0, lq, rq, &w, &h);
        HBITMAP bmp = Bar_BarToBitmap(TGBAR_CODE128, nullptr, w, h, 30, 60, 1, 0, data, 0, RGB(0, 0, 0), lq, rq);
        if (last) DeleteObject(last);
        last = bmp;
        lastText = text;
    });
    const tgtest::Pixels p = tgtest::ReadPixels(last);
    Measured(row, p, 0, 0);
    if (!p.Empty()) row.modules = ModulesAlong(p, p.height / 4);
    row.decoded = Decodes(p, 10, "code128", "Code128", lastText, "-noscale -format Code128");
    if (last) DeleteObject(last);
    return row;
}

// ---- Octilo -------------------------------------------------------------------

Row MaxiCodeCase(HMODULE octilo, const std::string& message, double targetUs) {
    auto encode = Proc<MaxiCodeEncodeProc>(octilo, "MaxiCode_Encode");
    Row row{"MaxiCode mode 4, 80 characters", {}, targetUs, "not run", "", ""};
    if (!encode) return row;
    HBITMAP last = nullptr;
    std::string lastMessage;
    row.timing = Measure([&](int serial) {
        const std::string m = WithSerial(message, serial);
        const std::string text = "1 1 4 0 0 0 \"" + m + "\"";
        int error = 0;
        HBITMAP bmp = encode(&error, 300, 0, text.c_str(), -1);
        if (last) DeleteObject(last);
        last = bmp;
        lastMessage = m;
    });
    const tgtest::Pixels p = tgtest::ReadPixels(last);
    Measured(row, p, 0, 0);
    row.modules = "30 x 33";  // every MaxiCode: 884 hexagons around the finder
    row.decoded = Decodes(p, 20, "maxicode", "MaxiCode", lastMessage, "-ispure");
    if (last) DeleteObject(last);
    return row;
}

// ---- Stackel ------------------------------------------------------------------

// As Tagdesk draws a PDF417 field: laid out, a white monochrome bitmap of
// that size with its quiet zone, the dark modules painted onto it.
Row Pdf417Case(HMODULE stackel, const std::string& data, double targetUs) {
    auto encode = reinterpret_cast<Stackel_Pdf417_t>(reinterpret_cast<void*>(GetProcAddress(stackel, MAKEINTRESOURCEA(1))));
    Row row{"PDF417 100 bytes, level 5", {}, targetUs, "not run", "", ""};
    if (!encode) return row;
    const int quiet = 8;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
    HBITMAP last = nullptr;
    std::string lastText;
    row.timing = Measure([&](int serial) {
        const std::string text = WithSerial(data, serial);
        Pdf417Params p{};
        p.moduleWidth = 2;
        p.moduleHeight = 6;
        p.level = 5;
        p.signature = STACKEL_SIGNATURE;
        if (encode(nullptr, &p, text.data(), static_cast<int>(text.size())) < 0) return;
        HBITMAP bmp = CreateBitmap(p.symbolWidth + 2 * quiet, p.symbolHeight + 2 * quiet, 1, 1, nullptr);
        HGDIOBJ old = SelectObject(dc, bmp);
        PatBlt(dc, 0, 0, p.symbolWidth + 2 * quiet, p.symbolHeight + 2 * quiet, WHITENESS);
        p.x = quiet;
        p.y = quiet;
        encode(dc, &p, text.data(), static_cast<int>(text.size()));
        SelectObject(dc, old);
        if (last) DeleteObject(last);
        last = bmp;
        lastText = text;
    });
    SelectObject(dc, oldBrush);
    DeleteDC(dc);
    const tgtest::Pixels p = tgtest::ReadPixels(last);
    Measured(row, p, 0, 0);
    if (!p.Empty()) row.modules = Size((p.width - 2 * quiet) / 2, (p.height - 2 * quiet) / 6);
    row.decoded = Decodes(p, 10, "pdf417", "PDF417", lastText, "-format PDF417");
    if (last) DeleteObject(last);
    return row;
}

// ---- rss ----------------------------------------------------------------------

Row DataBarOmniCase(HMODULE rss, double targetUs) {
    auto encode = Proc<RSS14_Encode_t>(rss, "RSS14_Encode");
    Row row{"GS1 DataBar Omni", {}, targetUs, "not run", "", ""};
    if (!encode) return row;
    constexpr int kDots = 3;
    HBITMAP last = nullptr;
    std::string lastGtin;
    row.timing = Measure([&](int serial) {
        // A GTIN of its own each time: twelve digits with the serial, then
        // the check digit.
        std::string gtin = WithSerial("0461234", serial);
        gtin = std::string(13 - gtin.size(), '0') + gtin;
        int sum = 0;
        for (int i = 0; i < 13; ++i) sum += (gtin[static_cast<size_t>(i)] - '0') * (i % 2 ? 1 : 3);
        gtin += static_cast<char>('0' + (10 - sum % 10) % 10);
        const std::string text = "01" + gtin;
        int scratch = 0, lo = 0, hi = 0;
        HBITMAP bmp = encode(&scratch, &lo, &hi, kDots, 1, 33 * kDots, 0, RSS_OMNI, text.c_str(),
                             static_cast<int>(text.size()), nullptr);
        if (last) DeleteObject(last);
        last = bmp;
        lastGtin = gtin;
    });
    const tgtest::Pixels p = tgtest::ReadPixels(last);
    Measured(row, p, kDots, kDots);
    row.decoded = Decodes(p, 30, "databar_omni", "DataBar", lastGtin, "-format DataBar");
    if (last) DeleteObject(last);
    return row;
}

Row DataBarExpandedCase(HMODULE rss, double targetUs) {
    auto encode = Proc<RSS_Enhanced_Encode_t>(rss, "RSS_Enhanced_Encode");
    Row row{"GS1 DataBar Expanded, 4 AIs", {}, targetUs, "not run", "", ""};
    if (!encode) return row;
    const std::string head = "(01)98898765432106(3202)012345(15)991231(10)";
    HBITMAP last = nullptr;
    std::string lastText;
    row.timing = Measure([&](int serial) {
        const std::string text = WithSerial(head + "000000", serial);
        int scratch = 0, lo = 0, hi = 0;
        HBITMAP bmp = encode(&scratch, &lo, &hi, 3, 1, 0, 34 * 3, 0, 1, text.c_str(), static_cast<int>(text.size()),
                             nullptr);
        if (last) DeleteObject(last);
        last = bmp;
        lastText = text;
    });
    const tgtest::Pixels p = tgtest::ReadPixels(last);
    Measured(row, p, 3, 3);
    row.decoded = Decodes(p, 30, "databar_expanded", "DataBarExpanded", lastText, "-format DataBarExpanded");
    if (last) DeleteObject(last);
    return row;
}

// ---- Kormin -------------------------------------------------------------------

// The host's Code 128 service through Strikod, answering as Tagdesk's
// callback does: 0, with the internal string left in the request.
int WINAPI BenchService(int code, tg::PtrWord arg) {
    if (code != DS_ENCODE_CODE128 || !arg) return 0;
    char* request = reinterpret_cast<char*>(arg);
    // The text after the flag byte, within the request, as the host reads it.
    char text[kDsCode128Request];
    const size_t n = strnlen(request + 1, kDsCode128Request - 2);
    std::memcpy(text, request + 1, n);
    text[n] = 0;
    // The encoder writes at most two values a character and four more.
    char out[2 * kDsCode128Request + 4];
    const size_t room = 2 * n + 4;
    TgBar_EncodeShortestCode128FromAscii(out, text, request[0] != 0);
    // The internal string up to its end value 255, as the host writes it.
    const size_t length =
        static_cast<size_t>(std::find(out, out + room, static_cast<char>(TGC128_INT_END)) - out) + 1;
    if (length > room || length > kDsCode128Request - 1) return 0;
    std::memcpy(request, out, length);
    return 0;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Counter(int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%06d", n);
    return buf;
}

// One job of kLabels labels to a file port; false when a call failed.
bool KorminJob(HMODULE kormin, const std::string& port) {
    auto query = reinterpret_cast<GetPrinterNameFn>(
        reinterpret_cast<void*>(GetProcAddress(kormin, MAKEINTRESOURCEA(ORD_GET_PRINTER_NAME))));
    auto start = reinterpret_cast<StartPrintLabelFn>(
        reinterpret_cast<void*>(GetProcAddress(kormin, MAKEINTRESOURCEA(ORD_START_PRINT_LABEL))));
    auto next = reinterpret_cast<NextLabelFn>(
        reinterpret_cast<void*>(GetProcAddress(kormin, MAKEINTRESOURCEA(ORD_NEXT_LABEL))));
    auto end = reinterpret_cast<EndPrintLabelFn>(
        reinterpret_cast<void*>(GetProcAddress(kormin, MAKEINTRESOURCEA(ORD_END_PRINT_LABEL))));
    auto text = reinterpret_cast<TextFn>(reinterpret_cast<void*>(GetProcAddress(kormin, MAKEINTRESOURCEA(ORD_TEXT))));
    auto bar = reinterpret_cast<BarCodeFn>(
        reinterpret_cast<void*>(GetProcAddress(kormin, MAKEINTRESOURCEA(ORD_BARCODE))));
    auto box = reinterpret_cast<RectangleFn>(
        reinterpret_cast<void*>(GetProcAddress(kormin, MAKEINTRESOURCEA(ORD_RECTANGLE))));
    if (!query || !start || !next || !end || !text || !bar || !box) return false;
    query(reinterpret_cast<tg::PtrWord>(&BenchService), DQ_SET_SERVICE_CALLBACK);
    query(reinterpret_cast<tg::PtrWord>("140XI"), DQ_SET_OPTIONS);
    if (start(port.c_str(), "bench", 1, 0, 0, 0, 0, 0, 0) != 1) return false;
    bool ok = true;
    for (int label = 1; label <= kLabels; ++label) {
        const std::string counter = Counter(label);
        const std::string code = "4711" + std::string(2, '0') + counter;
        while (query(0, DQ_NEXT_PASS) > 0) {
            RECT counterRect{40, 20, 300, 60}, barRect{40, 80, 400, 200}, secondRect{40, 220, 400, 260},
                boxRect{10, 10, 420, 280};
            ok &= text(&counterRect, counter.c_str(), 0, 0, 301, 351, 102, 0, 400, nullptr) == 1;
            ok &= bar(&barRect, 108, 0, 2, 100, 1, 0, code.c_str(), 0) == 1;
            ok &= text(&secondRect, "TAGMARO BENCH LABEL", 0, 0, 301, 351, 102, 0, 400, nullptr) == 1;
            ok &= box(&boxRect, 3, 0) == 1;
        }
        if (label < kLabels) ok &= next() == 1;
    }
    return end(0) == 1 && ok;
}

// The ZPL of the job's first label (its set-up included), rendered and read.
std::string FirstLabelDecodes(const std::string& stream) {
    const size_t quantity = stream.find("^PQ");
    const size_t close = quantity == std::string::npos ? quantity : stream.find("^XZ", quantity);
    if (close == std::string::npos) return "NO: no label end in the stream";
    const std::string png = tgtest::TempDir("bench_symbols_zpl") + "\\label1.png";
    if (!tgtest::RenderZpl(stream.substr(0, close + 3), 60, 40, 8, png)) return "not rendered (no ZPL renderer)";
    const std::vector<tgtest::Decoded> got = tgtest::ZXingRead(png, "-format Code128");
    const std::string expected = "4711" + std::string(2, '0') + Counter(1);
    if (got.size() != 1 || got[0].text != expected)
        return "NO: " + (got.empty() ? std::string("nothing read") : got[0].text);
    return "yes";
}

void KorminCase(const std::string& dir) {
    HMODULE kormin = LoadLibraryA("LKORMIN.D32");
    if (!kormin) {
        std::printf("Kormin: LKORMIN.D32 not found\n");
        return;
    }
    const std::string port = dir + "\\kormin.prn";
    double best = 0;
    bool ok = true;
    for (int run = 0; run < kRounds; ++run) {
        DeleteFileA(port.c_str());
        const double t0 = Now();
        ok &= KorminJob(kormin, port);
        const double t = Now() - t0;
        best = run == 0 ? t : std::min(best, t);
    }
    const std::string bytes = ReadAll(port);
    size_t labels = 0;
    for (size_t at = bytes.find("^PQ"); at != std::string::npos; at = bytes.find("^PQ", at + 1)) ++labels;
    FreeLibrary(kormin);

    const std::string raw = dir + "\\raw.prn";
    const Timing write = Measure([&](int) {
        HANDLE f = CreateFileA(raw.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD written = 0;
        WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        CloseHandle(f);
    });
    std::printf("\nKormin, %d labels (counter text, Code 128, second text, box) to a file port:\n", kLabels);
    std::printf("  %s, %zu bytes, %zu labels in the stream; first label decodes: %s\n",
                ok ? "every call answered 1" : "SOME CALL FAILED", bytes.size(), labels,
                FirstLabelDecodes(bytes).c_str());
    std::printf("  job %.1f ms (%.1f us/label, %.0f labels/s); raw write of the same bytes %.2f ms; ratio %.1fx (target 20x)\n",
                best / 1000, best / kLabels, kLabels * 1e6 / best, write.best / 1000, best / write.best);
}

// TAGMARO_BENCH_ONLY=<text> runs only the cases whose name holds the text
// ("Kormin" for the driver's stream).
bool Wanted(const std::string& name) {
    const char* only = std::getenv("TAGMARO_BENCH_ONLY");
    return !only || !*only || name.find(only) != std::string::npos;
}

struct Case {
    std::function<Row()> measure;
    Row row;
    bool done = false;
    LPVOID fiber = nullptr;
};
std::vector<Case> g_cases;

void WINAPI CaseMain(LPVOID parameter) {
    Case& c = *static_cast<Case*>(parameter);
    c.row = c.measure();
    c.done = true;
    SwitchToFiber(g_mainFiber);
}

template <typename F>
void Run(const std::string& name, F measure) {
    if (Wanted(name)) g_cases.push_back({measure, {}, false, nullptr});
}

// Runs the cases' rounds in turns, then prints their rows in order. Without
// fibers the cases run one after the other.
void RunCases() {
    g_mainFiber = ConvertThreadToFiber(nullptr);
    for (Case& c : g_cases)
        if (g_mainFiber) c.fiber = CreateFiber(0, CaseMain, &c);
    for (bool left = true; left;) {
        left = false;
        for (Case& c : g_cases) {
            if (c.done) continue;
            if (!c.fiber) {
                c.row = c.measure();
                c.done = true;
                continue;
            }
            g_inCase = true;
            SwitchToFiber(c.fiber);
            g_inCase = false;
            left = left || !c.done;
        }
    }
    for (Case& c : g_cases) {
        if (c.fiber) DeleteFiber(c.fiber);
        Print(c.row);
    }
    if (g_mainFiber) ConvertFiberToThread();
}

void DefaultEnvironment(const char* name, const std::string& value) {
    const char* set = std::getenv(name);
    if (!set || !*set) _putenv((std::string(name) + "=" + value).c_str());
}

// What CTest hands the tests, taken from where this program lies
// (build/<arch>/bin): scratch files under the build folder, the source
// tree two folders up, the npm oracles in the build folder (where
// setup.sh installs them).
void DefaultFolders() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string build = path;
    build = build.substr(0, build.find_last_of('\\'));  // bin
    build = build.substr(0, build.find_last_of('\\'));
    const std::string host = tgtest::UnixPath(build);
    const std::string builds = host.substr(0, host.find_last_of('/'));
    DefaultEnvironment("TAGMARO_BUILD", build);
    DefaultEnvironment("TAGMARO_SRC", builds.substr(0, builds.find_last_of('/')));
    DefaultEnvironment("TAGMARO_ORACLES", host + "/oracles/node_modules");
}

}  // namespace

int main(int argc, char** argv) {
    DefaultFolders();
    if (argc > 1) kLabels = std::max(1, std::atoi(argv[1]));
    HMODULE squarel = LoadLibraryA("Squarel.dll");
    HMODULE gridello = LoadLibraryA("Gridello.dll");
    HMODULE octilo = LoadLibraryA("Octilo.dll");
    std::printf(kRowFormat, "encode + picture", "symbols/s", "best us", "median us", "target", "", "modules",
                "picture px", "decoded");
    Run("QR Code 50 bytes, level M", [&] { return QrCase(squarel, "QR Code 50 bytes, level M", Printable(50, 1), 150); });
    Run("QR Code 1,000 bytes, level M",
        [&] { return QrCase(squarel, "QR Code 1,000 bytes, level M", Printable(1000, 2), 780); });
    Run("Data Matrix 50 bytes",
        [&] { return DataMatrixCase(gridello, "LOT 4711 / EXP 2031-12 / SN 000123456789 / TAGMARO", 42); });
    Run("Code 128, 12 digits", [&] { return Code128Case("401234567890", 15); });
    Run("MaxiCode mode 4, 80 characters", [&] {
        return MaxiCodeCase(octilo, "TAGMARO MAXICODE BENCH 0123456789 abcdefghij KLMNOPQRST 987654321 uvwxyz ABCDEFG",
                            86);
    });
    Run("PDF417 100 bytes, level 5", [&] { return Pdf417Case(LoadLibraryA("Stackel.dll"), Printable(100, 3), 90); });
    HMODULE rss = LoadLibraryA("rss.dll");
    Run("GS1 DataBar Omni", [&] { return DataBarOmniCase(rss, 8); });
    Run("GS1 DataBar Expanded, 4 AIs", [&] { return DataBarExpandedCase(rss, 30); });
    RunCases();
    if (Wanted("Kormin")) KorminCase(tgtest::TempDir("bench_kormin"));
    return 0;
}
