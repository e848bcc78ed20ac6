// Stackel: the code words checked against the field arithmetic, and every
// painted symbol read back by ZXingReader.
#include <gtest/gtest.h>
#include <windows.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "oracle.h"
#include "pixels.h"
#include "pdf417_compaction.h"
#include "pdf417_ecc.h"
#include "pdf417_symbol.h"
#include "stackel.h"

namespace {

class StackelDll {
public:
    StackelDll() : module_(LoadLibraryA("Stackel.dll")) {
        if (module_)
            encode_ = reinterpret_cast<Stackel_Pdf417_t>(
                reinterpret_cast<void*>(GetProcAddress(module_, MAKEINTRESOURCEA(STACKEL_ORD_ENCODE))));
    }
    ~StackelDll() {
        if (module_) FreeLibrary(module_);
    }
    Stackel_Pdf417_t encode() const { return encode_; }

private:
    HMODULE module_;
    Stackel_Pdf417_t encode_ = nullptr;
};

Pdf417Params Params(int rows, int level, int moduleWidth = 2, int moduleHeight = 6) {
    Pdf417Params p{};
    p.moduleWidth = static_cast<unsigned short>(moduleWidth);
    p.moduleHeight = static_cast<unsigned short>(moduleHeight);
    p.rows = static_cast<unsigned short>(rows);
    p.level = static_cast<unsigned short>(level);
    p.signature = STACKEL_SIGNATURE;
    return p;
}

std::string Hex(const std::string& bytes) {
    std::string out;
    char b[4];
    for (unsigned char c : bytes) {
        std::snprintf(b, sizeof b, "%02x", c);
        out += b;
    }
    return out;
}

// Paints the symbol with a quiet zone into a monochrome bitmap, saves it
// and returns what ZXingReader reads as hex bytes ("" when nothing).
std::string PaintAndRead(Stackel_Pdf417_t encode, Pdf417Params p, const std::string& data, const std::string& name,
                         int* result = nullptr) {
    Pdf417Params probe = p;
    const int r = encode(nullptr, &probe, data.data(), static_cast<int>(data.size()));
    if (result) *result = r;
    if (r < 0) return "<refused>";
    const int quiet = 20;
    const int w = probe.symbolWidth + 2 * quiet, h = probe.symbolHeight + 2 * quiet;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateBitmap(w, h, 1, 1, nullptr);
    HGDIOBJ oldBmp = SelectObject(dc, bmp);
    PatBlt(dc, 0, 0, w, h, WHITENESS);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
    p.x = quiet;
    p.y = quiet;
    const int painted = encode(dc, &p, data.data(), static_cast<int>(data.size()));
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldBmp);
    DeleteDC(dc);
    EXPECT_EQ(painted, r);
    const std::string path = tgtest::TempDir("stackel") + "\\" + name + ".bmp";
    EXPECT_TRUE(tgtest::SaveBitmap(bmp, path));
    DeleteObject(bmp);
    tgtest::UnixResult u = tgtest::RunUnix("ZXingReader -format PDF417 -bytes " +
                                           tgtest::ShellQuote(tgtest::UnixPath(path)) + " | od -An -tx1 -v");
    std::string hex;
    for (char c : u.output)
        if (std::isxdigit(static_cast<unsigned char>(c))) hex += c;
    return hex;
}

class StackelTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(dll_.encode(), nullptr) << "Stackel.dll or its ordinal 1 is missing"; }
    Stackel_Pdf417_t encode() const { return dll_.encode(); }
    StackelDll dll_;
};

// Each check word set makes the code word polynomial vanish at 3^1..3^k.
TEST(StackelCore, CheckWordsGiveZeroSyndromesAtEveryLevel) {
    const std::vector<int> data = {5, 453, 178, 121, 239};
    for (int level = 0; level <= stackel::kMaxLevel; ++level) {
        std::vector<int> all = data;
        const std::vector<int> check = stackel::CheckWords(data, level);
        ASSERT_EQ(static_cast<int>(check.size()), 2 << level);
        all.insert(all.end(), check.begin(), check.end());
        long long root = 1;
        for (int i = 1; i <= (2 << level); ++i) {
            root = root * 3 % 929;
            long long v = 0;
            for (int w : all) v = (v * root + w) % 929;
            EXPECT_EQ(v, 0) << "level " << level << " root 3^" << i;
        }
    }
}

TEST(StackelCore, NumericCompactionOfFortyFourDigits) {
    // ISO/IEC 15438 worked example: "000213298174000" -> 902, 1, 624, 434, 632, 282, 200.
    const std::string digits = "000213298174000";
    const std::vector<int> w =
        stackel::Compact(reinterpret_cast<const unsigned char*>(digits.data()), digits.size());
    EXPECT_EQ(w, (std::vector<int>{902, 1, 624, 434, 632, 282, 200}));
}

TEST_F(StackelTest, LayoutFillsTheRecordAndTheSymbolDecodes) {
    const std::string text = "PDF417 TEST";
    Pdf417Params p = Params(0, 2);
    ASSERT_GE(encode()(nullptr, &p, text.data(), static_cast<int>(text.size())), 0);
    EXPECT_GE(p.rows, 3);
    EXPECT_GE(p.dataColumns, 1);
    EXPECT_EQ(p.checkWords, 8);
    EXPECT_GT(p.codewords, 1);
    EXPECT_EQ(p.rows * p.dataColumns, p.codewords + p.checkWords + p.padWords);
    EXPECT_EQ(p.symbolWidth, (17 * p.dataColumns + 69) * 2);
    EXPECT_EQ(p.symbolHeight, p.rows * 6);
    EXPECT_EQ(PaintAndRead(encode(), Params(0, 2), text, "test_text"), Hex(text));
}

TEST_F(StackelTest, EveryLevelDecodesWithItsCheckWordCount) {
    const std::string text = "PDF417 TEST";
    for (int level = 0; level <= 8; ++level) {
        Pdf417Params p = Params(0, level);
        ASSERT_GE(encode()(nullptr, &p, text.data(), static_cast<int>(text.size())), 0) << level;
        EXPECT_EQ(p.checkWords, 1 << (level + 1)) << level;
        EXPECT_EQ(PaintAndRead(encode(), Params(0, level), text, "level" + std::to_string(level)), Hex(text))
            << "level " << level;
    }
}

TEST_F(StackelTest, LongDataOfEveryCompactionDecodes) {
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    std::string digits;
    for (int i = 0; i < 1000; ++i) digits += static_cast<char>('0' + (i * 7 + i / 10) % 10);
    // 1,800 characters of one text sub-mode fill a level 2 symbol to two
    // characters a code word; a sample of every sub-mode goes with them.
    std::string text;
    for (int i = 0; i < 1800; ++i) text += static_cast<char>(i % 9 == 8 ? ' ' : 'A' + (i * 7) % 26);
    std::string mixed;
    for (int i = 0; i < 400; ++i) mixed += static_cast<char>(32 + (i * 37) % 95);
    mixed += "\r\n\tend";
    struct Case {
        const char* name;
        std::string data;
    } cases[] = {{"bytes", bytes}, {"digits", digits}, {"text", text}, {"mixed", mixed}};
    for (const Case& c : cases) {
        const std::string read = PaintAndRead(encode(), Params(0, 2), c.data, c.name);
        EXPECT_TRUE(read == Hex(c.data)) << c.name << " read " << read.substr(0, 80);
    }
}

TEST_F(StackelTest, FixedColumnsAndGivenRowsAreKept) {
    const std::string text = "Fixed columns keep the width of the symbol whatever the data";
    Pdf417Params fixed = Params(0, 3);
    fixed.fixedColumns = 1;
    fixed.dataColumns = 6;
    ASSERT_GE(encode()(nullptr, &fixed, text.data(), static_cast<int>(text.size())), 0);
    EXPECT_EQ(fixed.dataColumns, 6);
    EXPECT_EQ(PaintAndRead(encode(), fixed, text, "fixed6"), Hex(text));

    Pdf417Params rows = Params(12, 1);
    ASSERT_GE(encode()(nullptr, &rows, text.data(), static_cast<int>(text.size())), 0);
    EXPECT_EQ(rows.rows, 12);
}

TEST_F(StackelTest, TurnedSymbolsSwapTheirSizeAndDecode) {
    const std::string text = "Turned 90";
    Pdf417Params p = Params(0, 2);
    p.rotation = 90;
    Pdf417Params upright = Params(0, 2);
    ASSERT_GE(encode()(nullptr, &p, text.data(), static_cast<int>(text.size())), 0);
    ASSERT_GE(encode()(nullptr, &upright, text.data(), static_cast<int>(text.size())), 0);
    EXPECT_EQ(p.symbolWidth, upright.symbolHeight);
    EXPECT_EQ(p.symbolHeight, upright.symbolWidth);
    for (int degrees : {90, 180, 270}) {
        Pdf417Params t = Params(0, 2);
        t.rotation = static_cast<unsigned short>(degrees);
        EXPECT_EQ(PaintAndRead(encode(), t, text, "turn" + std::to_string(degrees)), Hex(text)) << degrees;
    }
}

// A monochrome device bitmap, or a 24 or 32-bit DIB section.
HBITMAP MakeSurface(int width, int height, int bits) {
    if (bits == 1) return CreateBitmap(width, height, 1, 1, nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = static_cast<WORD>(bits);
    info.bmiHeader.biCompression = BI_RGB;
    void* pixels = nullptr;
    return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
}

unsigned Rgb(COLORREF c) { return static_cast<unsigned>(GetRValue(c)) << 16 | GetGValue(c) << 8 | GetBValue(c); }

// The painted symbol, pixel by pixel, against the core's module rows turned
// clockwise: the brush on the dark modules, the surface's own pixels on the
// light ones and around the symbol; on a monochrome bitmap, a 32 and a
// 24-bit DIB, and on a context in the advanced graphics mode (painted run by
// run), so that every way of painting gives the same pixels.
TEST_F(StackelTest, PaintsTheCoreModulesWithTheSelectedBrushOnEverySurface) {
    const std::string text = "Stackel paints every dark module with the brush: 0123456789";
    constexpr int kModule = 2, kRow = 6, kAt = 5;
    stackel::LayoutRequest request;
    request.level = 2;
    request.moduleWidth = kModule;
    request.rowHeight = kRow;
    stackel::Symbol core;
    ASSERT_EQ(stackel::EncodeSymbol(reinterpret_cast<const unsigned char*>(text.data()), text.size(), request, core),
              stackel::EncodeResult::kOk);
    std::vector<std::vector<bool>> rows;
    for (int r = 0; r < core.rows; ++r) rows.push_back(core.RowModules(r));
    const int width = core.WidthModules() * kModule, height = core.rows * kRow;
    struct Case {
        int bits;
        bool advanced;
        COLORREF brush, background;
    } cases[] = {{1, false, RGB(0, 0, 0), RGB(255, 255, 255)},
                 {32, false, RGB(200, 30, 40), RGB(90, 160, 120)},
                 {24, false, RGB(10, 20, 250), RGB(250, 250, 0)},
                 {32, true, RGB(200, 30, 40), RGB(90, 160, 120)}};
    for (const Case& c : cases)
        for (int degrees : {0, 90, 180, 270}) {
            const bool turned = degrees == 90 || degrees == 270;
            const int w = (turned ? height : width) + 2 * kAt, h = (turned ? width : height) + 2 * kAt;
            HBITMAP surface = MakeSurface(w, h, c.bits);
            ASSERT_NE(surface, nullptr);
            HDC dc = CreateCompatibleDC(nullptr);
            HGDIOBJ oldBitmap = SelectObject(dc, surface);
            HBRUSH background = CreateSolidBrush(c.background), brush = CreateSolidBrush(c.brush);
            RECT all{0, 0, w, h};
            FillRect(dc, &all, background);
            if (c.advanced) SetGraphicsMode(dc, GM_ADVANCED);
            HGDIOBJ oldBrush = SelectObject(dc, brush);
            Pdf417Params p = Params(0, 2, kModule, kRow);
            p.rotation = static_cast<unsigned short>(degrees);
            p.x = kAt;
            p.y = kAt;
            EXPECT_EQ(encode()(dc, &p, text.data(), static_cast<int>(text.size())), 0);
            SelectObject(dc, oldBrush);
            SelectObject(dc, oldBitmap);
            DeleteDC(dc);
            DeleteObject(brush);
            DeleteObject(background);
            const tgtest::Pixels painted = tgtest::ReadPixels(surface);
            DeleteObject(surface);
            ASSERT_EQ(painted.width, w);
            const unsigned dark = Rgb(c.brush), light = Rgb(c.background);
            int wrong = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const int dx = x - kAt, dy = y - kAt;
                    bool set = false;
                    if (dx >= 0 && dy >= 0 && dx < w - 2 * kAt && dy < h - 2 * kAt) {
                        int u = dx, v = dy;  // unturned device units
                        if (degrees == 90) u = dy, v = height - 1 - dx;
                        if (degrees == 180) u = width - 1 - dx, v = height - 1 - dy;
                        if (degrees == 270) u = width - 1 - dy, v = dx;
                        set = rows[static_cast<size_t>(v / kRow)][static_cast<size_t>(u / kModule)];
                    }
                    wrong += painted.Rgb(x, y) != (set ? dark : light);
                }
            EXPECT_EQ(wrong, 0) << c.bits << " bits" << (c.advanced ? " advanced" : "") << ", " << degrees
                                << " degrees";
        }
}

// The layout kept from the last call answers only the same data in the
// same proportions: every call of a mixed run gives what the core gives
// for its own request.
TEST_F(StackelTest, TheKeptLayoutAnswersOnlyForTheSameDataAndProportions) {
    const std::string a = "Kept layout A 0123456789", b = "Kept layout B, another text of other length";
    struct Call {
        const std::string* data;
        int level, rows, columns;
    } calls[] = {{&a, 2, 0, 0}, {&a, 2, 0, 0}, {&a, 5, 0, 0}, {&b, 5, 0, 0}, {&a, 5, 0, 0},
                 {&a, 5, 12, 0}, {&a, 5, 0, 4}, {&a, 5, 0, 0}, {&b, 5, 0, 4}};
    for (const Call& c : calls) {
        Pdf417Params p = Params(c.rows, c.level);
        p.fixedColumns = c.columns ? 1 : 0;
        p.dataColumns = static_cast<unsigned short>(c.columns);
        ASSERT_EQ(encode()(nullptr, &p, c.data->data(), static_cast<int>(c.data->size())), 0);
        stackel::LayoutRequest request;
        request.rows = c.rows;
        request.fixedColumns = c.columns != 0;
        request.columns = c.columns;
        request.level = c.level;
        request.moduleWidth = 2;
        request.rowHeight = 6;
        stackel::Symbol core;
        ASSERT_EQ(stackel::EncodeSymbol(reinterpret_cast<const unsigned char*>(c.data->data()), c.data->size(),
                                        request, core),
                  stackel::EncodeResult::kOk);
        const std::string what = *c.data + " level " + std::to_string(c.level) + " rows " +
                                 std::to_string(c.rows) + " columns " + std::to_string(c.columns);
        EXPECT_EQ(p.rows, core.rows) << what;
        EXPECT_EQ(p.dataColumns, core.columns) << what;
        EXPECT_EQ(p.codewords, core.dataWords) << what;
        EXPECT_EQ(p.checkWords, core.checkWords) << what;
        EXPECT_EQ(p.padWords, core.padWords) << what;
    }
    // A paint after another text's layout paints its own text.
    Pdf417Params other = Params(0, 2);
    ASSERT_EQ(encode()(nullptr, &other, b.data(), static_cast<int>(b.size())), 0);
    EXPECT_EQ(PaintAndRead(encode(), Params(0, 2), a, "kept_other"), Hex(a));
}

TEST_F(StackelTest, RefusesBadRecordsAndOverlongData) {
    const std::string text = "x";
    Pdf417Params noSignature = Params(0, 0);
    noSignature.signature = 0;
    EXPECT_LT(encode()(nullptr, &noSignature, text.data(), 1), 0);
    Pdf417Params level9 = Params(0, 9);
    EXPECT_LT(encode()(nullptr, &level9, text.data(), 1), 0);
    Pdf417Params zeroWidth = Params(0, 0, 0);
    EXPECT_LT(encode()(nullptr, &zeroWidth, text.data(), 1), 0);
    Pdf417Params twoRows = Params(2, 0);
    EXPECT_LT(encode()(nullptr, &twoRows, text.data(), 1), 0);
    Pdf417Params tooManyColumns = Params(0, 0);
    tooManyColumns.fixedColumns = 1;
    tooManyColumns.dataColumns = 31;
    EXPECT_LT(encode()(nullptr, &tooManyColumns, text.data(), 1), 0);
    const std::string huge(3000, '\x01');
    Pdf417Params big = Params(0, 0);
    EXPECT_EQ(encode()(nullptr, &big, huge.data(), static_cast<int>(huge.size())), STACKEL_ERROR_DATA);
    Pdf417Params level8 = Params(0, 8);
    const std::string mid(900, 'A');
    EXPECT_EQ(encode()(nullptr, &level8, mid.data(), static_cast<int>(mid.size())), STACKEL_ERROR_DATA);
    EXPECT_LT(encode()(nullptr, nullptr, text.data(), 1), 0);
}

}  // namespace
