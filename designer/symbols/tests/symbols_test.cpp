// The bindings against the real Stackel, rss and Codelet in the program
// directory, drawn on memory device contexts.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "oracle.h"
#include "rss.h"
#include "tg_app_state.h"
#include "tg_symbol_libs.h"
#include "tg_utils.h"
#include "tg_model_no_program.h"
#include "tg_values_no_program.h"
#include "null_shell_ports.h"
#include "tg_each_test.h"

// Every seam this program links starts each test installed with its
// no-program base; fixtures install their fakes over them.
static const bool kSeamsInstalled = tgtest::InstallBeforeEachTest<tg::NoProgramModel, tg::NoProgramValues, tgtest_shell::NoProgramShell>();

namespace {

std::string ProgramPath(const char* file) {
    char module[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, module, MAX_PATH);
    const std::string dir = tg::ProgramDirectoryOf(module);
    char path[MAX_PATH] = {};
    return tg::MakePath(path, file, dir.c_str());
}

const char kGtin[] = "0100614141999996";

// Bits of a monochrome bitmap: true where dark.
struct Pixels {
    int w = 0, h = 0;
    std::vector<bool> dark;
    explicit Pixels(HBITMAP b) {
        BITMAP info{};
        GetObjectA(b, sizeof info, &info);
        w = info.bmWidth;
        h = info.bmHeight;
        const int stride = ((w + 15) / 16) * 2;
        std::vector<unsigned char> bits(static_cast<size_t>(stride) * h);
        GetBitmapBits(b, static_cast<LONG>(bits.size()), bits.data());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) dark.push_back(!(bits[static_cast<size_t>(y) * stride + x / 8] & (0x80 >> (x % 8))));
    }
    bool At(int x, int y) const { return dark[static_cast<size_t>(y) * w + x]; }
};

class SymbolLibs : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        stackel_ = tg::LoadPdf417Encoder(ProgramPath(tg::kStackelFile).c_str());
        rss_ = tg::RssLoad(ProgramPath(tg::kRssFile).c_str());
        codelet_ = tg::PharmacodeLoad(ProgramPath(tg::kCodeletFile).c_str());
    }
    static void TearDownTestSuite() {
        tg::UnloadPdf417Encoder(stackel_);
        tg::RssUnload(rss_);
        tg::PharmacodeUnload(codelet_);
    }
    void SetUp() override { ASSERT_TRUE(stackel_ && rss_ && codelet_); }
    static HMODULE stackel_, rss_, codelet_;
};
HMODULE SymbolLibs::stackel_ = nullptr;
HMODULE SymbolLibs::rss_ = nullptr;
HMODULE SymbolLibs::codelet_ = nullptr;

TEST(SymbolLoaders, MissingFilesAndIncompleteLibrariesGiveNoHandle) {
    EXPECT_EQ(tg::RssLoad(ProgramPath("no such rss.dll").c_str()), nullptr);
    EXPECT_EQ(tg::PharmacodeLoad(ProgramPath("missing.dll").c_str()), nullptr);
    EXPECT_EQ(tg::LoadPdf417Encoder(nullptr), nullptr);
    // Each library lacks the others' entry points.
    EXPECT_EQ(tg::RssLoad(ProgramPath(tg::kCodeletFile).c_str()), nullptr);
    EXPECT_EQ(tg::PharmacodeLoad(ProgramPath(tg::kRssFile).c_str()), nullptr);
    EXPECT_EQ(tg::LoadPdf417Encoder(ProgramPath(tg::kCodeletFile).c_str()), nullptr);
    // Without a library the wrappers answer as its callers expect of a missing one.
    Pdf417Params p{};
    p.signature = STACKEL_SIGNATURE;
    p.moduleWidth = 2;
    EXPECT_EQ(tg::DrawPdf417(nullptr, &p, "x", 1, 0), tg::kPdf417NoEncoder);
    EXPECT_EQ(tg::CalcPdf417Layout("x", &p), 0);
    EXPECT_EQ(tg::RssDrawField(0, 0, 3, 0, 0, 99, 0, 1, kGtin, 0, 0, 1, 0, 0), nullptr);
    SIZE s{5, 5};
    EXPECT_EQ(tg::PharmacodeMeasure(&s, 2, 20, reinterpret_cast<tg::PtrWord>("91"), 0, 0), 0);
    EXPECT_EQ(s.cx, 0);
    EXPECT_EQ(tg::PharmacodeDraw(0, 0, 2, 20, 0, 0, reinterpret_cast<tg::PtrWord>("91"), 0, 0), 0);
}

TEST_F(SymbolLibs, Pdf417DrawsOntoTheContextAndDecodes) {
    const std::string text = "PDF417 TEST";
    Pdf417Params p{};
    p.moduleWidth = 2;
    p.moduleHeight = 6;
    p.level = 2;
    p.signature = STACKEL_SIGNATURE;
    const std::uint16_t columns = tg::CalcPdf417Layout(text.c_str(), &p);
    EXPECT_GT(columns, 0);
    EXPECT_EQ(columns, p.dataColumns);
    Pdf417Params structured = p;
    EXPECT_GE(tg::DrawPdf417(nullptr, &structured, text.data(), static_cast<int>(text.size()), 1), 0);
    EXPECT_GT(structured.codewords, p.codewords);  // the envelope adds its header and trailer

    const int w = p.symbolWidth + 40, h = p.symbolHeight + 40;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateBitmap(w, h, 1, 1, nullptr);
    HGDIOBJ old = SelectObject(dc, bmp);
    PatBlt(dc, 0, 0, w, h, WHITENESS);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
    p.x = p.y = 20;
    EXPECT_GE(tg::DrawPdf417(dc, &p, text.data(), static_cast<int>(text.size()), 0), 0);
    SelectObject(dc, oldBrush);
    SelectObject(dc, old);
    DeleteDC(dc);
    const std::string path = tgtest::TempDir("symbols_pdf") + "\\pdf.bmp";
    ASSERT_TRUE(tgtest::SaveBitmap(bmp, path));
    DeleteObject(bmp);
    const auto d = tgtest::ZXingRead(path, "-format PDF417");
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].text, text);
}

TEST_F(SymbolLibs, RssRenderRetriesOnceAtTheMinimumHeight) {
    int lo = 0, hi = 0;
    HBITMAP b = tg::RssRender(0, 3, 0, 0, 10, 0, 1, kGtin, 0, 0, 1, 0, 0, 0, &lo, &hi);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(lo, 33 * 3);
    Pixels px(b);
    EXPECT_EQ(px.h, lo);
    EXPECT_EQ(px.w, 96 * 3);
    DeleteObject(b);
    // Above the maximum: once more at the maximum.
    b = tg::RssRender(0, 1, 0, 0, 100000, 0, 1, kGtin, 0, 0, 1, 0, 0, 0, &lo, &hi);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(Pixels(b).h, hi);
    DeleteObject(b);
    // Data the library refuses: no second call helps.
    EXPECT_EQ(tg::RssRender(0, 3, 0, 0, 99, 0, 1, "0100614141999995", 0, 0, 1, 0, 0, 0, &lo, &hi), nullptr);
    EXPECT_EQ(tg::RssRender(7, 3, 0, 0, 99, 0, 1, kGtin, 0, 0, 1, 0, 0, 0, &lo, &hi), nullptr);
}

TEST_F(SymbolLibs, RssQuarterTurnsTurnTheBitmapClockwise) {
    HBITMAP up = tg::RssDrawField(0, 0, 2, 0, 0, 70, 0, 1, kGtin, 0, 0, 1, 0, 0);
    HBITMAP right = tg::RssDrawField(0, 1, 2, 0, 0, 70, 0, 1, kGtin, 0, 0, 1, 0, 0);
    HBITMAP down = tg::RssDrawField(0, 2, 2, 0, 0, 70, 0, 1, kGtin, 0, 0, 1, 0, 0);
    ASSERT_TRUE(up && right && down);
    const Pixels a(up), r(right), d(down);
    ASSERT_EQ(r.w, a.h);
    ASSERT_EQ(r.h, a.w);
    ASSERT_EQ(d.w, a.w);
    int mismatches = 0;
    for (int y = 0; y < a.h; ++y)
        for (int x = 0; x < a.w; ++x) {
            mismatches += a.At(x, y) != r.At(a.h - 1 - y, x);
            mismatches += a.At(x, y) != d.At(a.w - 1 - x, a.h - 1 - y);
        }
    EXPECT_EQ(mismatches, 0);
    const std::string path = tgtest::TempDir("symbols_rss") + "\\turned.bmp";
    ASSERT_TRUE(tgtest::SaveBitmap(right, path));
    const auto z = tgtest::ZXingRead(path, "-format DataBar");
    ASSERT_EQ(z.size(), 1u);
    EXPECT_EQ(z[0].text, "00614141999996");
    DeleteObject(up);
    DeleteObject(right);
    DeleteObject(down);
}

TEST_F(SymbolLibs, RssMeasureAndTheSegmentsOfExpandedStacked) {
    const char ais[] = "(01)98898765432106(3202)012345(15)991231";
    SIZE s{};
    ASSERT_EQ(tg::RssMeasureField(&s, 6, 0, 2, 0, 3, 2000, 0, 1, ais, 0, 0, 1, 0, 0), 1);
    // Segments choice 3 is 8 segments a row: the same symbol as asked directly.
    HMODULE m = GetModuleHandleA(tg::kRssFile);
    ASSERT_NE(m, nullptr);
    auto direct = reinterpret_cast<RSS_Enhanced_Encode_t>(reinterpret_cast<void*>(GetProcAddress(m, "RSS_Enhanced_Encode")));
    int scratch = 0, lo = 0, hi = 0;
    HBITMAP b = direct(&scratch, &lo, &hi, 2, 1, 8, 2000, 0, 1, ais, static_cast<int>(sizeof ais - 1), nullptr);
    ASSERT_NE(b, nullptr);
    const Pixels px(b);
    EXPECT_EQ(s.cx, px.w);
    EXPECT_EQ(s.cy, px.h);
    DeleteObject(b);
    // Expanded (variant 5) is one row: wider than the stacked form.
    SIZE one{};
    ASSERT_EQ(tg::RssMeasureField(&one, 5, 0, 2, 0, 3, 2000, 0, 1, ais, 0, 0, 1, 0, 0), 1);
    EXPECT_GT(one.cx, s.cx);
    // With the human-readable line the bitmap grows by the text.
    SIZE withText{};
    ASSERT_EQ(tg::RssMeasureField(&withText, 0, 0, 2, 0, 0, 66, 0, 1, kGtin, 1, 20, 1, 0, 0), 1);
    SIZE bare{};
    ASSERT_EQ(tg::RssMeasureField(&bare, 0, 0, 2, 0, 0, 66, 0, 1, kGtin, 0, 0, 1, 0, 0), 1);
    EXPECT_EQ(withText.cx, bare.cx);
    EXPECT_GT(withText.cy, bare.cy);
    // Refused content: 0 and 0 x 0.
    SIZE none{7, 7};
    EXPECT_EQ(tg::RssMeasureField(&none, 0, 0, 2, 0, 0, 66, 0, 1, "12", 0, 0, 1, 0, 0), 0);
    EXPECT_EQ(none.cx, 0);
    EXPECT_EQ(none.cy, 0);
}

TEST_F(SymbolLibs, PharmacodeMeasuresAndDraws) {
    SIZE s{};
    EXPECT_NE(tg::PharmacodeMeasure(&s, 2, 20, reinterpret_cast<tg::PtrWord>("91"), 0, 0), 0);
    // "91" is N W W W N N: bars of 1, 3, 3, 3, 1, 1 modules and five gaps of 2, at 2 dots.
    EXPECT_EQ(s.cx, (1 + 3 + 3 + 3 + 1 + 1 + 5 * 2) * 2);
    EXPECT_EQ(s.cy, 20);
    SIZE bad{3, 3};
    EXPECT_EQ(tg::PharmacodeMeasure(&bad, 10, 30, reinterpret_cast<tg::PtrWord>("0"), 0, 0), 0);
    EXPECT_EQ(bad.cx, 0);

    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateBitmap(60, 30, 1, 1, nullptr);
    HGDIOBJ old = SelectObject(dc, bmp);
    PatBlt(dc, 0, 0, 60, 30, WHITENESS);
    EXPECT_GE(tg::PharmacodeDraw(reinterpret_cast<tg::PtrWord>(dc), 0, 2, 30, 0, 0,
                                 reinterpret_cast<tg::PtrWord>("91"), 0, RGB(0, 0, 0)),
              0);
    SelectObject(dc, old);
    DeleteDC(dc);
    const Pixels px(bmp);
    std::string row;
    for (int x = 0; x < s.cx; x += 2) row += px.At(x, 15) ? '#' : '.';
    EXPECT_EQ(row, "#..###..###..###..#..#");
    DeleteObject(bmp);
    EXPECT_LT(tg::PharmacodeDraw(0, 0, 2, 30, 0, 0, reinterpret_cast<tg::PtrWord>("91"), 0, 0), 0);
}

}  // namespace
