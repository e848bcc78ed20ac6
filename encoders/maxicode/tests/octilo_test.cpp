// Octilo.dll through LoadLibrary and GetProcAddress, checked by outside decoders.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "maxicode_bitmap.h"
#include "octilo.h"
#include "oracle.h"
#include "pixels.h"

namespace {

const char kExample[] = "1 1 4 123456 840 001 \"HELLO 123456789\"";

MaxiCodeEncodeProc Encoder() {
    static HMODULE module = LoadLibraryA("Octilo.dll");
    if (!module) return nullptr;
    return reinterpret_cast<MaxiCodeEncodeProc>(
        reinterpret_cast<void*>(GetProcAddress(module, "MaxiCode_Encode")));
}

struct Bitmap {
    HBITMAP handle = nullptr;
    int error = -1;
    ~Bitmap() {
        if (handle) DeleteObject(handle);
    }
};

void Encode(Bitmap& b, int dpi, int rotation, const std::string& text) {
    MaxiCodeEncodeProc encode = Encoder();
    ASSERT_NE(encode, nullptr);
    b.handle = encode(&b.error, dpi, rotation, text.c_str(), static_cast<int>(text.size()));
}

SIZE SizeOf(HBITMAP bmp) {
    BITMAP bm{};
    GetObject(bmp, sizeof bm, &bm);
    return {bm.bmWidth, bm.bmHeight};
}

// Top-down pixels, true where black.
std::vector<bool> Pixels(HBITMAP bmp) { return tgtest::ReadPixels(bmp).Dark(); }

// The example's pixels, top-down, true where black; size out.
std::vector<bool> ExamplePixels(int dpi, int rotation, SIZE& size) {
    Bitmap b;
    Encode(b, dpi, rotation, kExample);
    if (!b.handle) return {};
    size = SizeOf(b.handle);
    return Pixels(b.handle);
}

// ZXingReader -escape writes control characters by name and others above 127 as <U+XX>.
// Version 1.4 reads set A's carriage return (value 0) as a line feed; zxing-wasm
// reports the byte 13, as the code set defines it.
std::string ZXingEscaped(const std::string& bytes) {
    static const char* names[] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS", "HT", "LF",
                                  "VT",  "FF",  "CR",  "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
                                  "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};
    std::string out;
    for (unsigned char c : bytes) {
        char buf[16];
        if (c < 32) {
            out += std::string("<") + names[c == '\r' ? '\n' : c] + ">";
        } else if (c == 127) {
            out += "<DEL>";
        } else if (c >= 128) {
            std::snprintf(buf, sizeof buf, "<U+%02X>", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string Hex(const std::string& bytes) {
    std::string out;
    char buf[4];
    for (unsigned char c : bytes) {
        std::snprintf(buf, sizeof buf, "%02x", c);
        out += buf;
    }
    return out;
}

// zxing-wasm, the second reader; empty when its modules are not installed.
std::string WasmRead(const std::string& winPath, bool& available) {
    const char* modules = std::getenv("TAGMARO_ORACLES");
    const char* src = std::getenv("TAGMARO_SRC");
    available = modules && *modules && src && *src;
    if (!available) return {};
    const std::string script = std::string(src) + "/encoders/maxicode/tests/zxing_wasm_read.cjs";
    tgtest::UnixResult r = tgtest::RunUnix("node " + tgtest::ShellQuote(script) + " " + tgtest::ShellQuote(modules) +
                                           " " + tgtest::ShellQuote(tgtest::UnixPath(winPath)));
    return r.output;
}

std::string SaveSymbol(const Bitmap& b, const std::string& dir, const std::string& name) {
    const std::string path = dir + "\\" + name + ".bmp";
    EXPECT_TRUE(tgtest::SaveBitmap(b.handle, path));
    return path;
}

std::string ReadPure(const std::string& path) {
    std::vector<tgtest::Decoded> d = tgtest::ZXingRead(path, "-ispure");
    if (d.size() != 1 || d[0].format != "MaxiCode") return "<none>";
    return d[0].text;
}

struct ErrorCase {
    int dpi, rotation;
    const char* text;
    int length;  // -2: the text's size
    int error;
};

TEST(OctiloExport, ErrorsAreCheckedInOrder) {
    const std::string tooLong(256, 'A');
    const std::string fits = "1 1 4 1 1 1 \"" + std::string(93, 'A') + "\"";
    const std::string overflows = "1 1 4 1 1 1 \"" + std::string(94, 'A') + "\"";
    const ErrorCase cases[] = {
        {300, 0, nullptr, 5, 5},
        {250, 45, tooLong.c_str(), 256, 6},           // length before dpi
        {300, 0, kExample, 0, 6},
        {300, 0, kExample, -5, 6},
        {250, 45, "1 1 5 1 1 1 \"A\"", -1, 3},         // dpi before rotation and mode
        {300, 45, "1 1 5 1 1 1 \"A\"", -1, 2},
        {300, 0, "1 1 5 1 1 1 \"A\"", -1, 4},
        {300, 0, "1 1 1 1 1 1 \"A\"", -1, 4},
        {300, 0, "1 1 7 1 1 1 \"A\"", -1, 4},
        {300, 0, "2 9 4 1 1 1 \"A\"", -1, 4},          // structured append of more than 8
        {300, 0, "3 2 4 1 1 1 \"A\"", -1, 4},          // symbol number above the count
        {300, 0, "1 1 2 1 1024 1 \"A\"", -1, 4},       // country beyond 10 bits
        {300, 0, "1 1 2 1234567890 840 1 \"A\"", -1, 4},  // postal number beyond 30 bits
        {300, 0, overflows.c_str(), -2, 6},
        {300, 0, fits.c_str(), -2, 0},
        {300, 0, "\"A\"", -1, 0},                      // defaults: mode 2, empty postal code
        {1200, 270, kExample, -1, 0},
    };
    MaxiCodeEncodeProc encode = Encoder();
    ASSERT_NE(encode, nullptr);
    for (const ErrorCase& c : cases) {
        int error = -1;
        const int length = c.length == -2 ? static_cast<int>(std::string(c.text).size()) : c.length;
        HBITMAP b = encode(&error, c.dpi, c.rotation, c.text, length);
        EXPECT_EQ(error, c.error) << (c.text ? c.text : "NULL") << " dpi " << c.dpi;
        EXPECT_EQ(b != nullptr, c.error == 0) << (c.text ? c.text : "NULL");
        if (b) DeleteObject(b);
    }
    EXPECT_EQ(encode(nullptr, 250, 0, kExample, -1), nullptr);  // no error slot: no crash
}

TEST(OctiloExport, BitmapSizeFollowsDpiAndRotation) {
    const struct { int dpi, w, h; } sizes[] = {
        {200, 224, 210}, {300, 336, 315}, {400, 448, 420}, {600, 672, 630}, {1200, 1344, 1260}};
    for (const auto& s : sizes)
        for (int rotation : {0, 90, 180, 270}) {
            Bitmap b;
            Encode(b, s.dpi, rotation, kExample);
            ASSERT_NE(b.handle, nullptr) << s.dpi;
            EXPECT_EQ(b.error, 0);
            BITMAP bm{};
            GetObject(b.handle, sizeof bm, &bm);
            EXPECT_EQ(bm.bmBitsPixel * bm.bmPlanes, 1) << "monochrome";
            const bool sideways = rotation == 90 || rotation == 270;
            EXPECT_EQ(bm.bmWidth, sideways ? s.h : s.w) << s.dpi << " " << rotation;
            EXPECT_EQ(bm.bmHeight, sideways ? s.w : s.h) << s.dpi << " " << rotation;
        }
}

TEST(OctiloExport, ExampleDecodesAtEveryDpi) {
    const std::string dir = tgtest::TempDir("octilo_dpi");
    for (int dpi : {200, 300, 400, 600, 1200}) {
        Bitmap b;
        Encode(b, dpi, 0, kExample);
        ASSERT_NE(b.handle, nullptr);
        // Mode 4: the primary message carries the first data codewords, no postal fields.
        EXPECT_EQ(ReadPure(SaveSymbol(b, dir, std::to_string(dpi))), "HELLO 123456789") << dpi;
    }
}

TEST(OctiloExport, TurnedSymbolsDecodeWhenTurnedBack) {
    const std::string dir = tgtest::TempDir("octilo_turn");
    for (int rotation : {90, 180, 270}) {
        Bitmap b;
        Encode(b, 300, rotation, kExample);
        ASSERT_NE(b.handle, nullptr);
        const std::string path = SaveSymbol(b, dir, std::to_string(rotation));
        const std::string upright = dir + "\\upright" + std::to_string(rotation) + ".png";
        tgtest::UnixResult r = tgtest::RunUnix("convert " + tgtest::ShellQuote(tgtest::UnixPath(path)) + " -rotate " +
                                               std::to_string(-rotation) + " " +
                                               tgtest::ShellQuote(tgtest::UnixPath(upright)));
        ASSERT_EQ(r.exitCode, 0) << r.output;
        EXPECT_EQ(ReadPure(upright), "HELLO 123456789") << rotation;
    }
}

// Outside the finder box every pixel of a turned symbol is the unturned one, moved.
TEST(OctiloExport, TurnsMovePixelsExactly) {
    SIZE s{};
    const std::vector<bool> base = ExamplePixels(200, 0, s);
    ASSERT_FALSE(base.empty());
    const int W = s.cx, H = s.cy;
    for (int rotation : {90, 180, 270}) {
        SIZE t{};
        const std::vector<bool> px = ExamplePixels(200, rotation, t);
        ASSERT_EQ(px.size(), base.size());
        int mismatches = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                if (x >= 71 && x < 133 && y >= 70 && y < 132) continue;  // finder box
                POINT p = rotation == 90 ? POINT{H - 1 - y, x}
                        : rotation == 180 ? POINT{W - 1 - x, H - 1 - y}
                                          : POINT{y, W - 1 - x};
                mismatches += px[static_cast<size_t>(p.y) * t.cx + p.x] != base[static_cast<size_t>(y) * W + x];
            }
        EXPECT_EQ(mismatches, 0) << rotation;
    }
}

TEST(OctiloExport, FinderRingsAt1200Dpi) {
    SIZE s{};
    const std::vector<bool> px = ExamplePixels(1200, 0, s);
    ASSERT_FALSE(px.empty());
    auto black = [&](int x, int y) { return px[static_cast<size_t>(y) * s.cx + x]; };
    const int cy = (417 + 785) / 2, cx = (397 + 765) / 2;
    // The outer circle spans 397..764 on the centre row: 368 pixels.
    EXPECT_FALSE(black(396, cy));
    EXPECT_TRUE(black(397, cy));
    EXPECT_TRUE(black(764, cy));
    EXPECT_FALSE(black(765, cy));
    EXPECT_FALSE(black(cx, cy));  // light centre
    int changes = 0;  // three dark rings: six light/dark edges from the left edge to the centre
    for (int x = 397; x < cx; ++x) changes += black(x, cy) != black(x + 1, cy);
    EXPECT_EQ(changes, 5);
}

struct DecodeCase {
    const char* text;      // input text for MaxiCode_Encode
    std::string expected;  // bytes the decoders report
};

std::string Carrier(const char* postal, const char* country, const char* service, const std::string& message) {
    return std::string(postal) + "\x1d" + country + "\x1d" + service + "\x1d" + message;
}

TEST(OctiloExport, ModesAndCodeSetsDecodeExactly) {
    const std::string full93(93, 'Z');
    const std::string full84 = std::string(83, 'Q') + "R";
    const std::string in93 = "1 1 4 0 0 0 \"" + full93 + "\"";
    const std::string in84 = "1 1 2 99 840 1 \"" + full84 + "\"";
    const std::vector<DecodeCase> cases = {
        {"1 1 2 123456789 840 001 \"Hello World\"", Carrier("123456789", "840", "001", "Hello World")},
        {"1 1 2 01234 276 999 \"x\"", Carrier("01234", "276", "999", "x")},
        {"1 1 3 EC1A1A 826 066 \"SHIP TO LONDON\"", Carrier("EC1A1A", "826", "066", "SHIP TO LONDON")},
        // A short mode 3 postal code is padded with spaces to six characters.
        {"1 1 3 B1050 056 012 \"abc 123\"", Carrier("B1050 ", "056", "012", "abc 123")},
        {"1 1 2 152382802 840 001 \"[)>\x1e" "01\x1d" "96ABC\"",
         "[)>\x1e" "01\x1d" "96" + Carrier("152382802", "840", "001", "ABC")},
        {in84.c_str(), Carrier("99", "840", "001", full84)},
        {"1 1 4 123456 840 001 \"HELLO 123456789\"", "HELLO 123456789"},
        {"1 1 4 1 1 1 \"12345678901234567890123456789ab123456789cd\"",
         "12345678901234567890123456789ab123456789cd"},
        {"1 1 4 1 1 1 \"aBc abC abCD abCDE abCDEFg\"", "aBc abC abCD abCDE abCDEFg"},
        {"1 1 4 1 1 1 \"{}~|@!;<=>?[\\]^_`\x7f\"", "{}~|@!;<=>?[\\]^_`\x7f"},
        {"1 1 4 1 1 1 \"A\xc0 B\xc0\xc1\xc2\xc3\xc4 C\xe0\xe1\xe2\xe3\xe9!x\"",
         "A\xc0 B\xc0\xc1\xc2\xc3\xc4 C\xe0\xe1\xe2\xe3\xe9!x"},
        {"1 1 4 1 1 1 \"\xc0\xc1\xc2\xc3;\xe0\xe1\xe2\xe3!\xaa\xa1\x9f\xb6\x80\x8a\x95\"",
         "\xc0\xc1\xc2\xc3;\xe0\xe1\xe2\xe3!\xaa\xa1\x9f\xb6\x80\x8a\x95"},
        {"1 1 4 1 1 1 \"A\x01\x02 \x03\x04\x05\x06\x1b\x1f Z\x1c\x1d\x1e\r\"", "A\x01\x02 \x03\x04\x05\x06\x1b\x1f Z\x1c\x1d\x1e\r"},
        {"1 1 4 1 1 1 \"ab\rcd\"", "ab\rcd"},
        {in93.c_str(), full93},
        {"1 1 6 1 1 1 \"READER PROGRAM 42\"", "READER PROGRAM 42"},
    };
    const std::string dir = tgtest::TempDir("octilo_modes");
    int i = 0;
    for (const DecodeCase& c : cases) {
        Bitmap b;
        Encode(b, 300, 0, c.text);
        ASSERT_NE(b.handle, nullptr) << c.text << " error " << b.error;
        const std::string path = SaveSymbol(b, dir, "case" + std::to_string(i++));
        EXPECT_EQ(ReadPure(path), ZXingEscaped(c.expected)) << c.text;
        bool available = false;
        const std::string wasm = WasmRead(path, available);
        if (available) {
            EXPECT_EQ(wasm, "MaxiCode " + Hex(c.expected) + "\n") << c.text;
        }
    }
}

TEST(OctiloExport, StructuredAppendIsReported) {
    const std::string dir = tgtest::TempDir("octilo_append");
    Bitmap b;
    Encode(b, 300, 0, "2 3 4 1 1 1 \"PART TWO OF THREE\"");
    ASSERT_NE(b.handle, nullptr);
    const std::string path = SaveSymbol(b, dir, "append");
    EXPECT_EQ(ReadPure(path), "PART TWO OF THREE");
    tgtest::UnixResult r = tgtest::RunUnix("ZXingReader -ispure " + tgtest::ShellQuote(tgtest::UnixPath(path)));
    EXPECT_NE(r.output.find("Structured Append: symbol 2 of 3"), std::string::npos) << r.output;
}

// Allocation failures: error 1, no bitmap; the checks before it still come first.
TEST(OctiloExport, WorkBufferFailureGivesErrorOne) {
    static int calls = 0;
    auto failing = [](size_t) -> octilo::WorkBuffer {
        ++calls;
        return nullptr;
    };
    int error = -1;
    EXPECT_EQ(octilo::EncodeMaxiCodeBitmap(&error, 300, 0, kExample, -1, failing), nullptr);
    EXPECT_EQ(error, 1);
    EXPECT_EQ(calls, 1);
    const std::string overflows = "1 1 4 1 1 1 \"" + std::string(120, 'A') + "\"";
    EXPECT_EQ(octilo::EncodeMaxiCodeBitmap(&error, 300, 0, overflows.c_str(), -1, failing), nullptr);
    EXPECT_EQ(error, 1);  // the buffer is taken before the message is fitted
    EXPECT_EQ(octilo::EncodeMaxiCodeBitmap(&error, 300, 0, "1 1 5 1 1 1 \"A\"", -1, failing), nullptr);
    EXPECT_EQ(error, 4);
    EXPECT_EQ(calls, 2);
}

}  // namespace
