// Gridello.dll through its ordinals: settings, sizes, errors, and symbols
// painted into a memory bitmap and read back by ZXing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "dm_readback.h"
#include "dmkit.h"
#include "gridello.h"
#include "oracle.h"
#include "pixels.h"
#include "porting.h"

namespace {

std::string Repeat(const std::string& s, size_t n) {
    std::string out;
    while (out.size() < n) out += s;
    out.resize(n);
    return out;
}

// Bytes 1 to 255 in a scrambled order (no terminating zero inside).
std::string Binary(size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) out.push_back(static_cast<char>(1 + (i * 97 + 13) % 255));
    return out;
}

struct Library {
    HMODULE module = LoadLibraryA("Gridello.dll");
    DataMatrix_Encode_t encode = Get<DataMatrix_Encode_t>(GRIDELLO_ORD_ENCODE);
    DataMatrix_GetBitmapSize_t size = Get<DataMatrix_GetBitmapSize_t>(GRIDELLO_ORD_GET_BITMAP_SIZE);
    DataMatrix_GetEC200Version_t version = Get<DataMatrix_GetEC200Version_t>(GRIDELLO_ORD_GET_EC200_VERSION);
    DataMatrix_EnumLegalRowsColumns_t enumSizes =
        Get<DataMatrix_EnumLegalRowsColumns_t>(GRIDELLO_ORD_ENUM_LEGAL_ROWS_COLUMNS);
    DataMatrix_ForceRowsColumns_t force = Get<DataMatrix_ForceRowsColumns_t>(GRIDELLO_ORD_FORCE_ROWS_COLUMNS);
    DataMatrix_SetEccMode_t setEcc = Get<DataMatrix_SetEccMode_t>(GRIDELLO_ORD_SET_ECC_MODE);

    template <typename F>
    F Get(int ordinal) const {
        return module ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, MAKEINTRESOURCEA(ordinal))))
                      : nullptr;
    }
    bool Complete() const { return encode && size && version && enumSizes && force && setEcc; }
    // The calling order of Tagdesk: size, mode, then encode.
    void Settings(int rows, int columns, int level = 13) const {
        force(rows, columns);
        setEcc(level);
    }
    ~Library() {
        if (module) FreeLibrary(module);
    }
};

// A white 32-bit top-down DIB selected into a memory DC.
class Canvas {
public:
    Canvas(int w, int h) : w_(w), h_(h) {
        dc_ = CreateCompatibleDC(nullptr);
        bmp_ = tgtest::CreateWhiteDib(w, h, &bits_);
        old_ = SelectObject(dc_, bmp_);
    }
    ~Canvas() {
        SelectObject(dc_, old_);
        DeleteObject(bmp_);
        DeleteDC(dc_);
    }
    HDC dc() const { return dc_; }
    uint32_t Pixel(int x, int y) const {
        GdiFlush();
        return bits_[y * w_ + x] & 0xFFFFFF;
    }
    bool Dark(int x, int y) const { return Pixel(x, y) != 0xFFFFFF; }
    RECT InkBox() const {
        RECT r{w_, h_, 0, 0};
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x)
                if (Dark(x, y)) r = {std::min<LONG>(r.left, x), std::min<LONG>(r.top, y), std::max<LONG>(r.right, x + 1),
                                     std::max<LONG>(r.bottom, y + 1)};
        return r;
    }
    std::string Save(const std::string& name) const {
        GdiFlush();
        std::string path = tgtest::TempDir("gridello") + "\\" + name + ".bmp";
        tgtest::SaveBitmap(bmp_, path);
        return path;
    }

private:
    int w_, h_;
    HDC dc_;
    HBITMAP bmp_;
    HGDIOBJ old_;
    uint32_t* bits_ = nullptr;
};

class Gridello : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(lib.Complete()); }

    // Paints with a quiet zone of 3 modules and reads the symbol back.
    std::string PaintAndRead(const std::string& data, int module, const std::string& name, int rotation = 0) {
        int w = 0, h = 0;
        if (lib.size(data.c_str(), module, module, &w, &h) != 0) return "refused";
        const bool turned = rotation % 180 != 0;
        Canvas canvas((turned ? h : w) + 6 * module, (turned ? w : h) + 6 * module);
        if (lib.encode(data.c_str(), rotation, module, module, 3 * module, 3 * module, canvas.dc(), nullptr) != 0)
            return "not painted";
        return dmtest::ReadDataMatrixBytes(canvas.Save(name));
    }

    Library lib;
};

TEST_F(Gridello, EnumeratesTheThirtySizesInOrder) {
    const int expected[30][2] = {{10, 10},   {12, 12},   {14, 14},   {16, 16}, {18, 18}, {20, 20}, {22, 22},
                                 {24, 24},   {26, 26},   {32, 32},   {36, 36}, {40, 40}, {44, 44}, {48, 48},
                                 {52, 52},   {64, 64},   {72, 72},   {80, 80}, {88, 88}, {96, 96}, {104, 104},
                                 {120, 120}, {132, 132}, {144, 144}, {8, 18},  {8, 32},  {12, 26}, {12, 36},
                                 {16, 36},   {16, 48}};
    for (int i = 0; i < 30; ++i) {
        int rows = -1, columns = -1;
        EXPECT_EQ(lib.enumSizes(i == 0, &rows, &columns), 1);
        EXPECT_EQ(rows, expected[i][0]) << i;
        EXPECT_EQ(columns, expected[i][1]) << i;
    }
    for (int extra = 0; extra < 2; ++extra) {
        int rows = -1, columns = -1;
        EXPECT_EQ(lib.enumSizes(FALSE, &rows, &columns), 0);
        EXPECT_EQ(rows, 0);
        EXPECT_EQ(columns, 0);
    }
    int rows = 0, columns = 0;
    EXPECT_EQ(lib.enumSizes(TRUE, &rows, &columns), 1);
    EXPECT_EQ(rows, 10);
}

TEST_F(Gridello, ForcedSizesAndTheirRules) {
    int w = 0, h = 0;
    lib.setEcc(13);
    EXPECT_EQ(lib.force(12, 12), 1);
    EXPECT_EQ(lib.force(12, 14), 0);  // no such size: the 12 x 12 stays
    ASSERT_EQ(lib.size("A", 2, 3, &w, &h), 0);
    EXPECT_EQ(w, 24);
    EXPECT_EQ(h, 36);
    EXPECT_EQ(lib.force(8, 18), 1);  // rows first
    ASSERT_EQ(lib.size("A", 1, 1, &w, &h), 0);
    EXPECT_EQ(w, 18);
    EXPECT_EQ(h, 8);
    w = h = -7;
    EXPECT_EQ(lib.size(Repeat("AB", 40).c_str(), 1, 1, &w, &h), EC200_ERR_NO_FIT);
    EXPECT_EQ(w, -7);  // untouched on error
    EXPECT_EQ(h, -7);
    EXPECT_EQ(lib.force(0, 5), 0);  // automatic all the same
    ASSERT_EQ(lib.size("A", 1, 1, &w, &h), 0);
    EXPECT_EQ(w, 10);
    EXPECT_EQ(lib.force(12, 12), 1);
    EXPECT_EQ(lib.force(5, 0), 0);
    ASSERT_EQ(lib.size("A", 1, 1, &w, &h), 0);
    EXPECT_EQ(w, 10);
    EXPECT_EQ(lib.force(0, 0), 1);
}

TEST_F(Gridello, ErrorCorrectionModes) {
    lib.force(0, 0);
    int w = 0, h = 0;
    EXPECT_EQ(lib.setEcc(13), 1);
    EXPECT_EQ(lib.size("ABC", 1, 1, &w, &h), 0);
    EXPECT_EQ(lib.setEcc(14), 0);  // refused, ECC 200 stays
    EXPECT_EQ(lib.setEcc(-1), 0);
    EXPECT_EQ(lib.size("ABC", 1, 1, &w, &h), 0);
    EXPECT_EQ(lib.setEcc(1), 1);  // stored, but no mode of the kit
    EXPECT_EQ(lib.size("ABC", 1, 1, &w, &h), EC200_ERR_BAD_MODE);
    for (int older : {0, 3, 6, 8, 12}) {  // ECC 000-140
        EXPECT_EQ(lib.setEcc(older), 1);
        EXPECT_EQ(lib.size("ABC", 1, 1, &w, &h), EC200_ERR_MODE_UNSUPPORTED) << older;
    }
    Canvas canvas(40, 40);
    EXPECT_EQ(lib.encode("ABC", 0, 2, 2, 0, 0, canvas.dc(), nullptr), EC200_ERR_MODE_UNSUPPORTED);
    EXPECT_EQ(canvas.InkBox().right, 0);  // nothing painted
    lib.setEcc(13);
}

TEST_F(Gridello, SymbolsReadBackExactly) {
    struct Case {
        std::string name, data, expected;
        int module;
    } cases[] = {
        {"digits", "0123456789012345678901234567890123456789", "", 3},
        {"text", "Tagmaro label 42, printed at 300 dpi!", "", 4},
        {"c40", "ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789", "", 3},
        {"lower", "the quick brown fox jumps over the lazy dog", "", 3},
        {"x12", "AB*CD>EF*GH>IJ*KL>MN*OP>QR*", "", 3},
        {"edifact", ".A.B.C.D.E.F.G.H.I.J.K.L.M=N;O", "", 4},
        {"binary", "\x01\x02\x7f\x80\xa0\xe9\xfe\xff\xc3\xa4 bytes \x1b\x1c", "", 3},
        {"gs1", "\xaa" "0104012345678901" "17251231" "10LOT42\xaa" "21SN123", "0104012345678901" "17251231" "10LOT42\x1d" "21SN123", 3},
        {"gs1c40", "\xaa" "10ABCDEFGHIJKLMNOPQRST\xaa" "21XYZXYZXYZ", "10ABCDEFGHIJKLMNOPQRST\x1d" "21XYZXYZXYZ", 3},
        {"mixed", "ABCDEFGHIJKLMN 1234567890 abcdefghijklmn \xe9\xe8\xe0\xf1\xfc\xe4\xf6 A*B>C*D>E*F>G .A.B.C.D.E.F.G.H.I.J", "", 3},
        {"binary300", Binary(300), "", 3},
        {"chars300", Repeat("Label line 01, part A-Z; ", 300), "", 3},
        {"capacity", Repeat("31415926535897932384626433832795", 3116), "", 3},
    };
    lib.Settings(0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string& expected = c.expected.empty() ? c.data : c.expected;
        EXPECT_EQ(PaintAndRead(c.data, c.module, c.name), expected);
    }
    lib.Settings(144, 144);  // one more digit does not fit
    EXPECT_EQ(PaintAndRead(Repeat("31415926535897932384626433832795", 3117), 3, "over"), "refused");
}

TEST_F(Gridello, Gs1DataCarryTheGs1Identifier) {
    lib.Settings(0, 0);
    const std::string data = "\xaa" "0104012345678901" "10LOT42\xaa" "21SN123";
    int w = 0, h = 0;
    ASSERT_EQ(lib.size(data.c_str(), 4, 4, &w, &h), 0);
    Canvas canvas(w + 24, h + 24);
    ASSERT_EQ(lib.encode(data.c_str(), 0, 4, 4, 12, 12, canvas.dc(), nullptr), 0);
    std::string path = canvas.Save("gs1id");
    auto read = tgtest::ZXingRead(path);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].format, "DataMatrix");
    EXPECT_EQ(read[0].text, "0104012345678901" "10LOT42<GS>21SN123");
    auto full = tgtest::RunUnix("ZXingReader " + tgtest::ShellQuote(tgtest::UnixPath(path)));
    EXPECT_NE(full.output.find("Identifier: ]d2"), std::string::npos) << full.output;
}

TEST_F(Gridello, ForcedSizesReadBack) {
    int n = 0;
    for (bool restart = true;; restart = false) {
        int rows = 0, columns = 0;
        if (!lib.enumSizes(restart, &rows, &columns)) break;
        if (n++ % 3) continue;  // every third size; the kit tests go through all
        lib.Settings(rows, columns);
        std::string name = std::to_string(rows) + "x" + std::to_string(columns);
        SCOPED_TRACE(name);
        int w = 0, h = 0;
        ASSERT_EQ(lib.size("123456", 3, 3, &w, &h), 0);  // fits the smallest
        EXPECT_EQ(w, columns * 3);
        EXPECT_EQ(h, rows * 3);
        EXPECT_EQ(PaintAndRead("123456", 3, name), "123456");
    }
    lib.Settings(0, 0);
}

TEST_F(Gridello, RotationsLandWhereTheTableSays) {
    lib.Settings(8, 18);  // a rectangle shows which way it turned
    const int m = 4, x = 12, y = 16;
    for (int rotation : {0, 90, 180, 270}) {
        SCOPED_TRACE(rotation);
        const bool turned = rotation % 180 != 0;
        const int W = (turned ? 8 : 18) * m, H = (turned ? 18 : 8) * m;
        Canvas canvas(W + 2 * x, H + 2 * y);  // ZXing misses small symbols on large pages
        ASSERT_EQ(lib.encode("TURN", rotation, m, m, x, y, canvas.dc(), nullptr), 0);
        RECT ink = canvas.InkBox();
        EXPECT_EQ(ink.left, x);
        EXPECT_EQ(ink.top, y);
        EXPECT_EQ(ink.right, x + W);
        EXPECT_EQ(ink.bottom, y + H);
        // The finder's corner (last row, first column) is dark and the
        // clock track's corner (first row, last column) light.
        struct {
            int left, top;
        } corner, clock;
        switch (rotation) {
            case 0: corner = {x, y + H - m}; clock = {x + W - m, y}; break;
            case 90: corner = {x, y}; clock = {x + W - m, y + H - m}; break;
            case 180: corner = {x + W - m, y}; clock = {x, y + H - m}; break;
            default: corner = {x + W - m, y + H - m}; clock = {x, y}; break;
        }
        EXPECT_TRUE(canvas.Dark(corner.left + 1, corner.top + 1));
        EXPECT_FALSE(canvas.Dark(clock.left + 1, clock.top + 1));
        EXPECT_EQ(dmtest::ReadDataMatrixBytes(canvas.Save("rot" + std::to_string(rotation))), "TURN");
    }
    lib.Settings(0, 0);
}

TEST_F(Gridello, UnequalModulesTurnWithTheSymbol) {
    lib.Settings(0, 0);
    int w = 0, h = 0;
    ASSERT_EQ(lib.size("ABC", 3, 5, &w, &h), 0);
    ASSERT_EQ(w, 30);
    ASSERT_EQ(h, 50);
    Canvas canvas(80, 80);
    ASSERT_EQ(lib.encode("ABC", 90, 3, 5, 4, 6, canvas.dc(), nullptr), 0);
    RECT ink = canvas.InkBox();
    EXPECT_EQ(ink.right - ink.left, h);  // the measured size turned
    EXPECT_EQ(ink.bottom - ink.top, w);
}

TEST_F(Gridello, BadRotationPaintsNothing) {
    lib.Settings(0, 0);
    Canvas canvas(60, 60);
    EXPECT_EQ(lib.encode("ABC", 45, 2, 2, 0, 0, canvas.dc(), nullptr), -1);
    EXPECT_EQ(lib.encode("ABC", -90, 2, 2, 0, 0, canvas.dc(), nullptr), -1);
    EXPECT_EQ(canvas.InkBox().right, 0);
}

TEST_F(Gridello, PaintsWithTheCallersBrush) {
    lib.Settings(0, 0);
    Canvas canvas(40, 40);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    ASSERT_EQ(lib.encode("A", 0, 2, 2, 0, 0, canvas.dc(), red), 0);
    DeleteObject(red);
    EXPECT_EQ(canvas.Pixel(0, 19), 0xFF0000u);  // bottom-left finder module
}

TEST_F(Gridello, TextsLongerThanTheWorkCopyAreRefused) {
    lib.Settings(0, 0);
    int w = -7, h = -7;
    EXPECT_EQ(lib.size(std::string(7788, 'A').c_str(), 1, 1, &w, &h), EC200_ERR_TOO_LONG);
    EXPECT_EQ(lib.size(std::string(100000, '7').c_str(), 1, 1, &w, &h), EC200_ERR_TOO_LONG);
    EXPECT_EQ(w, -7);
    Canvas canvas(40, 40);
    EXPECT_EQ(lib.encode(std::string(9000, 'A').c_str(), 0, 1, 1, 0, 0, canvas.dc(), nullptr), EC200_ERR_TOO_LONG);
    EXPECT_EQ(lib.size(nullptr, 1, 1, &w, &h), EC200_ERR_BAD_ARGS);
    EXPECT_EQ(canvas.InkBox().right, 0);
}

TEST_F(Gridello, VersionText) {
    char buffer[40];
    std::memset(buffer, 'x', sizeof buffer);
    int version = 0;
    EXPECT_EQ(lib.version(buffer, &version), buffer);
    EXPECT_STREQ(buffer, "EC200 encoder Version 1.0 980326");
    EXPECT_EQ(buffer[33], 'x');  // 33 bytes written
    EXPECT_EQ(version, 100);
}

// The porting layer as the kit sees it: its format tables and EBCDIC.
TEST(GridelloPorting, FormatTablesAndEbcdic) {
    const EC200Porting& p = gridello::Porting();
    const uint16_t* table = nullptr;
    int count = 0;
    for (int format : {1, 7, 11, 17, 72}) {
        EXPECT_EQ(p.lookupFormat(format, &table, &count), 0) << format;
        EXPECT_EQ(count, 2);
    }
    EXPECT_EQ(p.lookupFormat(0, &table, &count), EC200_ERR_NO_TABLE);
    EXPECT_EQ(p.lookupFormat(657, &table, &count), EC200_ERR_NO_TABLE);
    for (int format : {8, 10, 18, 71, 656})
        EXPECT_EQ(p.lookupFormat(format, &table, &count), EC200_ERR_TABLE_UNDEFINED) << format;

    unsigned char text[] = {0x40, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F, 0xC8, 0x85, 0x93, 0xF0};
    p.ebcdicToAscii(text, sizeof text);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text), sizeof text), " .<(+|Hel0");

    // With translation on, the kit encodes the EBCDIC text as its ASCII.
    EC200_SetPorting(&p);
    auto owned = std::make_unique<EC200Result>();
    EC200Result* result = owned.get();
    const unsigned char ebcdic[] = {0xC8, 0x85, 0x93, 0x93, 0x96};  // "Hello"
    ASSERT_EQ(EC200_Initialise(1), 0);
    EXPECT_TRUE(gridello::KitReady());
    ASSERT_EQ(EC200_Prepare(), 0);
    ASSERT_EQ(EC200_Encode(1, EC200_MODE_ECC200, 0, 0, 0, 1, ebcdic, sizeof ebcdic, result), 0);
    const int rows = result->rows, columns = result->columns;
    std::string path = tgtest::TempDir("gridello") + "\\ebcdic.bmp";
    tgtest::SavePixels((columns + 4) * 3, (rows + 4) * 3, [&](int px, int py) {
        return EC200_ModuleDark(result, py / 3 - 1, px / 3 - 1) != 0;
    }, path);
    EC200_SetPorting(nullptr);
    EXPECT_EQ(dmtest::ReadDataMatrixBytes(path), "Hello");
}

}  // namespace
