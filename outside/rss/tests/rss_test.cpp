// rss.dll: symbols read back by the outside readers where one reads the
// variant, and module patterns checked against the standard's layout.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "databar.h"
#include "oracle.h"
#include "pixels.h"
#include "rss.h"

namespace {

class RssDll {
public:
    RssDll() : module_(LoadLibraryA("rss.dll")) {
        if (!module_) return;
        rss14 = reinterpret_cast<RSS14_Encode_t>(reinterpret_cast<void*>(GetProcAddress(module_, "RSS14_Encode")));
        limited = reinterpret_cast<RSS_Limited_Encode_t>(
            reinterpret_cast<void*>(GetProcAddress(module_, "RSS_Limited_Encode")));
        expanded = reinterpret_cast<RSS_Enhanced_Encode_t>(
            reinterpret_cast<void*>(GetProcAddress(module_, "RSS_Enhanced_Encode")));
    }
    ~RssDll() {
        if (module_) FreeLibrary(module_);
    }
    RSS14_Encode_t rss14 = nullptr;
    RSS_Limited_Encode_t limited = nullptr;
    RSS_Enhanced_Encode_t expanded = nullptr;

private:
    HMODULE module_;
};

const char kGtin[] = "0100614141999996";
const char kAis[] = "(01)98898765432106(3202)012345(15)991231";

// The bitmap on a white page with a quiet zone, as a BMP file.
std::string SaveWithMargin(HBITMAP bmp, const std::string& name) {
    BITMAP info{};
    GetObjectA(bmp, sizeof info, &info);
    const int margin = 30;
    HDC screen = GetDC(nullptr);
    HDC src = CreateCompatibleDC(screen), dst = CreateCompatibleDC(screen);
    HBITMAP page = CreateCompatibleBitmap(screen, info.bmWidth + 2 * margin, info.bmHeight + 2 * margin);
    ReleaseDC(nullptr, screen);
    HGDIOBJ o1 = SelectObject(src, bmp), o2 = SelectObject(dst, page);
    PatBlt(dst, 0, 0, info.bmWidth + 2 * margin, info.bmHeight + 2 * margin, WHITENESS);
    BitBlt(dst, margin, margin, info.bmWidth, info.bmHeight, src, 0, 0, SRCCOPY);
    SelectObject(src, o1);
    SelectObject(dst, o2);
    DeleteDC(src);
    DeleteDC(dst);
    const std::string path = tgtest::TempDir("rss") + "\\" + name + ".bmp";
    EXPECT_TRUE(tgtest::SaveBitmap(page, path));
    DeleteObject(page);
    return path;
}

std::string WasmRead(const std::string& path) {
    const char* modules = std::getenv("TAGMARO_ORACLES");
    const char* src = std::getenv("TAGMARO_SRC");
    if (!modules || !*modules || !src || !*src) return "<no zxing-wasm>";
    const std::string script = std::string(src) + "/tests/support/zxing_wasm_read.cjs";
    return tgtest::RunUnix("node " + tgtest::ShellQuote(script) + " " + tgtest::ShellQuote(modules) + " " +
                           tgtest::ShellQuote(tgtest::UnixPath(path)))
        .output;
}

bool ReadsAs(const std::vector<tgtest::Decoded>& d, const std::string& text) {
    for (const auto& x : d)
        if (x.text == text) return true;
    return false;
}

std::string Joined(const std::vector<tgtest::Decoded>& d) {
    std::string s;
    for (const auto& x : d) s += x.format + ":" + x.text + " ";
    return s;
}

class RssTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dll_.rss14 && dll_.limited && dll_.expanded) << "rss.dll or an entry point is missing";
    }
    HBITMAP Rss14(int variant, int height, const std::string& text = kGtin, int* minH = nullptr, int* maxH = nullptr) {
        int scratch = -1, lo = 0, hi = 0;
        HBITMAP b = dll_.rss14(&scratch, minH ? minH : &lo, maxH ? maxH : &hi, 3, 1, height, 0, variant,
                               text.c_str(), static_cast<int>(text.size()), nullptr);
        return b;
    }
    RssDll dll_;
};

TEST_F(RssTest, OmnidirectionalReadsInBothReaders) {
    HBITMAP b = Rss14(RSS_OMNI, 33 * 3);
    ASSERT_NE(b, nullptr);
    BITMAP info{};
    GetObjectA(b, sizeof info, &info);
    EXPECT_EQ(info.bmWidth, 96 * 3);
    EXPECT_EQ(info.bmBitsPixel, 1);
    const std::string path = SaveWithMargin(b, "omni");
    DeleteObject(b);
    // ZXingReader gives the GTIN alone, zbarimg with its AI.
    const auto z = tgtest::ZXingRead(path, "-format DataBar");
    EXPECT_TRUE(ReadsAs(z, kGtin + 2)) << Joined(z);
    const auto zb = tgtest::ZbarRead(path);
    EXPECT_TRUE(ReadsAs(zb, kGtin)) << Joined(zb);
}

TEST_F(RssTest, ExpandedReadsWithItsApplicationIdentifiers) {
    for (int segments : {0, 4}) {
        int scratch = -1, lo = 0, hi = 0;
        const std::string text = kAis;
        HBITMAP b = dll_.expanded(&scratch, &lo, &hi, 3, 1, segments, segments ? 3 * (34 * 3 + 6) : 34 * 3, 0, 1,
                                  text.c_str(), static_cast<int>(text.size()), nullptr);
        ASSERT_NE(b, nullptr) << segments << " scratch " << scratch << " min " << lo;
        const std::string path = SaveWithMargin(b, "expanded" + std::to_string(segments));
        DeleteObject(b);
        const auto z = tgtest::ZXingRead(path, "-format DataBarExpanded");
        const auto zb = tgtest::ZbarRead(path);
        if (segments == 0) {
            EXPECT_TRUE(ReadsAs(z, kAis)) << Joined(z);
            EXPECT_TRUE(ReadsAs(zb, "0198898765432106320201234515991231")) << Joined(zb);
        } else {  // only zxing-wasm reads the stacked form
            const std::string w = WasmRead(path);
            EXPECT_NE(w.find("DataBarExpStk 0198898765432106320201234515991231"), std::string::npos) << w;
        }
    }
}

TEST_F(RssTest, LimitedReadsInZxingWasm) {
    int scratch = -1, lo = 0;
    const std::string text = "0115012345678907";
    HBITMAP b = dll_.limited(&scratch, &lo, 3, 10 * 3, 0, text.c_str(), static_cast<int>(text.size()), nullptr);
    ASSERT_NE(b, nullptr) << scratch;
    BITMAP info{};
    GetObjectA(b, sizeof info, &info);
    EXPECT_EQ(info.bmWidth, 79 * 3);
    const std::string path = SaveWithMargin(b, "limited");
    DeleteObject(b);
    const std::string out = WasmRead(path);
    EXPECT_NE(out.find("DataBarLtd"), std::string::npos) << out;
    EXPECT_NE(out.find("0115012345678907"), std::string::npos) << out;
}

TEST_F(RssTest, StackedVariantsReadInAReader) {
    for (int variant : {RSS_STACKED, RSS_STACKED_OMNI}) {
        HBITMAP b = Rss14(variant, variant == RSS_STACKED ? 3 * 13 : 3 * (33 * 2 + 3));
        ASSERT_NE(b, nullptr) << variant;
        const std::string path = SaveWithMargin(b, "stacked" + std::to_string(variant));
        DeleteObject(b);
        const auto z = tgtest::ZXingRead(path, "-format DataBar");
        const auto zb = tgtest::ZbarRead(path);
        const std::string w = WasmRead(path);
        EXPECT_TRUE(ReadsAs(z, kGtin + 2) || ReadsAs(zb, kGtin) || w.find(kGtin) != std::string::npos)
            << variant << " " << Joined(z) << Joined(zb) << w;
    }
}

// Truncated and Stacked against the layout of ISO/IEC 24724 5.3: the same
// 46 elements as the omnidirectional row that the readers accept, one row
// of 13X, or characters 1 and 2 over 4 and 3 with the guards at both ends.
TEST(RssCore, TruncatedAndStackedRowsFollowTheOmnidirectionalElements) {
    rss::Request r;
    r.text = kGtin;
    rss::Symbol omni, truncated, stacked, stackedOmni;
    ASSERT_EQ(rss::Encode(r, omni), rss::Status::kOk);
    r.variant = rss::kTruncated;
    ASSERT_EQ(rss::Encode(r, truncated), rss::Status::kOk);
    r.variant = rss::kStacked;
    ASSERT_EQ(rss::Encode(r, stacked), rss::Status::kOk);
    r.variant = rss::kStackedOmni;
    ASSERT_EQ(rss::Encode(r, stackedOmni), rss::Status::kOk);
    ASSERT_EQ(omni.rows.size(), 1u);
    const std::vector<bool>& row = omni.rows[0].dark;
    ASSERT_EQ(row.size(), 96u);
    EXPECT_EQ(omni.rows[0].minModules, 33);
    ASSERT_EQ(truncated.rows.size(), 1u);
    EXPECT_EQ(truncated.rows[0].dark, row);
    EXPECT_EQ(truncated.rows[0].minModules, 13);

    // Stacked: top row = guard + modules 2..47 + bar, space; bottom = bar, space + modules 48..93 + guard.
    struct Expect {
        const rss::Symbol* s;
        size_t rows, top, bottom;
        int topHeight, bottomHeight;
    } cases[] = {{&stacked, 3, 0, 2, 5, 7}, {&stackedOmni, 5, 0, 4, 33, 33}};
    for (const Expect& e : cases) {
        ASSERT_EQ(e.s->rows.size(), e.rows);
        const std::vector<bool>& top = e.s->rows[e.top].dark;
        const std::vector<bool>& bottom = e.s->rows[e.bottom].dark;
        ASSERT_EQ(top.size(), 50u);
        ASSERT_EQ(bottom.size(), 50u);
        std::vector<bool> wantTop(row.begin(), row.begin() + 48);
        wantTop.insert(wantTop.end(), {true, false});
        std::vector<bool> wantBottom = {true, false};
        wantBottom.insert(wantBottom.end(), row.begin() + 48, row.end());
        EXPECT_EQ(top, wantTop);
        EXPECT_EQ(bottom, wantBottom);
        EXPECT_EQ(e.s->rows[e.top].minModules, e.topHeight);
        EXPECT_EQ(e.s->rows[e.bottom].minModules, e.bottomHeight);
        for (size_t i = e.top + 1; i < e.bottom; ++i) {
            EXPECT_TRUE(e.s->rows[i].separator);
            for (size_t x = 0; x < 4; ++x) EXPECT_FALSE(e.s->rows[i].dark[x]);  // light margins
        }
    }
    // The guards and finders of the omnidirectional row (5.2.3): space, bar
    // at each end; each finder ends with 1X, 1X.
    EXPECT_FALSE(row[0]);
    EXPECT_TRUE(row[1]);
    EXPECT_FALSE(row[94]);
    EXPECT_TRUE(row[95]);
}

// Element widths: every value of a group gets its own pattern of the right
// total, none wider than allowed.
TEST(RssCore, ElementWidthsAreDistinctAndWithinBounds) {
    struct Case {
        int n, elements, maxWidth;
        bool noNarrow;
        int count;
    } cases[] = {{12, 4, 8, true, 161}, {4, 4, 1, false, 1}, {10, 4, 7, true, 84}, {5, 4, 2, false, 4},
                 {17, 7, 6, true, 6538}, {12, 4, 7, false, 87}};
    for (const Case& c : cases) {
        std::vector<std::vector<int>> seen;
        for (int v = 0; v < c.count; ++v) {
            const std::vector<int> w = rss::ElementWidths(v, c.n, c.elements, c.maxWidth, c.noNarrow);
            int sum = 0;
            bool narrow = false;
            for (int x : w) {
                sum += x;
                narrow |= x == 1;
                EXPECT_GE(x, 1);
                EXPECT_LE(x, c.maxWidth);
            }
            EXPECT_EQ(sum, c.n);
            if (!c.noNarrow) {
                EXPECT_TRUE(narrow);
            }
            seen.push_back(w);
        }
        for (size_t i = 1; i < seen.size(); ++i) EXPECT_NE(seen[i], seen[i - 1]);
    }
}

// The finder patterns' first three widths, A to F (ISO/IEC 24724 Table 11)
// and those of the nine GS1 DataBar finders (Table 5); the last two are 1, 1.
const int kFinderStarts[][3] = {{1, 8, 4}, {3, 6, 4}, {3, 4, 6}, {3, 2, 8}, {2, 6, 5}, {2, 2, 9}, {3, 8, 2},
                                {3, 5, 5}, {3, 3, 7}, {3, 1, 9}, {2, 7, 4}, {2, 5, 6}, {2, 3, 8}, {1, 5, 7},
                                {1, 3, 9}};

// Run widths of 15 modules from `at`.
std::vector<int> Runs(const std::vector<bool>& row, size_t at) {
    std::vector<int> runs;
    for (size_t x = at; x < at + 15 && x < row.size(); ++x) {
        if (x == at || row[x] != row[x - 1]) runs.push_back(0);
        ++runs.back();
    }
    return runs;
}

// Whether 15 modules from `at` hold a finder, forward or mirrored.
bool FinderAt(const std::vector<bool>& row, size_t at) {
    std::vector<int> runs = Runs(row, at);
    if (runs.size() != 5 || (at > 0 && row[at - 1] == row[at]) || (at + 15 < row.size() && row[at + 15] == row[at + 14]))
        return false;
    const std::vector<int> mirrored(runs.rbegin(), runs.rend());
    for (const auto& f : kFinderStarts) {
        const std::vector<int> finder = {f[0], f[1], f[2], 1, 1};
        if (runs == finder || mirrored == finder) return true;
    }
    return false;
}

// The separator row beside a bar row, module by module (ISO/IEC 24724
// 5.3.2.2 and 7.4): light over the row's first and last four modules; over a
// finder light under its bars, dark, light, dark... under each space from the
// space's left end; elsewhere the row's complement.
void ExpectSeparatorBeside(const std::vector<bool>& bars, const std::vector<bool>& sep, const std::string& what) {
    ASSERT_EQ(bars.size(), sep.size()) << what;
    size_t first = 0, last = bars.size();
    while (first < last && !bars[first]) ++first;
    while (last > first && !bars[last - 1]) --last;
    // The row's extent: its light outer guard modules are one beyond its bars.
    const size_t begin = first > 0 ? first - 1 : 0, end = std::min(bars.size(), last + 1);
    // Finders follow the guard and a character of 15, 16 or 17 modules,
    // then one every 49 (character, finder, character), from either end.
    std::vector<bool> inFinder(bars.size(), false);
    int finders = 0;
    for (size_t character = 15; character <= 17; ++character)
        for (size_t k = 0; begin + 2 + character + 49 * k + 15 <= end; ++k)
            for (size_t at : {begin + 2 + character + 49 * k, end - 2 - character - 49 * k - 15})
                if (!inFinder[at] && FinderAt(bars, at)) {
                    ++finders;
                    for (size_t x = at; x < at + 15; ++x) inFinder[x] = true;
                }
    EXPECT_GT(finders, 0) << what;
    for (size_t x = 0; x < bars.size(); ++x) {
        bool want = !bars[x];
        if (x < begin + 4 || x + 4 >= end) {
            want = false;
        } else if (inFinder[x] && !bars[x]) {
            size_t runStart = x;
            while (runStart > 0 && inFinder[runStart - 1] && !bars[runStart - 1]) --runStart;
            want = (x - runStart) % 2 == 0;
        }
        EXPECT_EQ(sep[x], want) << what << " module " << x;
    }
}

// A variant, its segments a row (Expanded Stacked) and its data.
struct SymbolCase {
    int variant, segments;
    std::string text;
};

rss::Status EncodeCase(const SymbolCase& c, rss::Symbol& s) {
    rss::Request r;
    r.variant = c.variant;
    r.segmentsPerRow = c.segments;
    r.text = c.text;
    return rss::Encode(r, s);
}

// The separators of the stacked forms that follow their rows: Stacked
// Omnidirectional's two and every Expanded Stacked row pair's outer two.
TEST(RssCore, SeparatorsBesideRowsAlternateOverTheFinders) {
    const SymbolCase cases[] = {{rss::kStackedOmni, 0, kGtin}, {rss::kStackedOmni, 0, "0112345678901231"},
                                {rss::kExpandedStacked, 2, kAis}, {rss::kExpandedStacked, 4, kAis},
                                {rss::kExpandedStacked, 6, std::string(kAis) + "(10)ABC123"},
                                {rss::kExpandedStacked, 4, std::string(kAis) + "(21)12345678"}};
    for (const SymbolCase& c : cases) {
        rss::Symbol s;
        ASSERT_EQ(EncodeCase(c, s), rss::Status::kOk) << c.text;
        int checked = 0;
        for (size_t i = 0; i + 1 < s.rows.size(); ++i) {
            const std::string what = c.text + " /" + std::to_string(c.segments) + " row " + std::to_string(i);
            // A bar row and the separator next to it, above or below.
            if (!s.rows[i].separator && s.rows[i + 1].separator) {
                ExpectSeparatorBeside(s.rows[i].dark, s.rows[i + 1].dark, what);
                ++checked;
            } else if (s.rows[i].separator && !s.rows[i + 1].separator) {
                ExpectSeparatorBeside(s.rows[i + 1].dark, s.rows[i].dark, what);
                ++checked;
            }
        }
        EXPECT_GE(checked, 2) << c.text;
    }
}

// Expanded Stacked never ends with a row of one segment: a symbol character
// of padding is added (ISO/IEC 24724 7.2.5.6), and the symbol still reads.
TEST_F(RssTest, ExpandedStackedLastRowHoldsTwoSegmentsAndReads) {
    struct Case {
        std::string text;
        int segments;
        bool read;
    } cases[] = {{"(01)98898765432106", 2, true}, {kAis, 2, false}, {kAis, 4, true},
                 {std::string(kAis) + "(10)AB", 2, false}, {std::string(kAis) + "(10)ABC123", 6, true},
                 {"(01)98898765432106(3202)012345", 4, false}};
    constexpr size_t kOneSegmentRow = 2 + 17 + 15 + 2;  // guards, a character and its finder
    int lone = 0;
    for (const Case& c : cases) {
        rss::Request r;
        r.variant = rss::kExpandedStacked;
        r.segmentsPerRow = c.segments;
        r.text = c.text;
        rss::Symbol s;
        ASSERT_EQ(rss::Encode(r, s), rss::Status::kOk) << c.text;
        const std::vector<bool>& last = s.rows.back().dark;
        size_t first = 0, end = last.size();
        while (first < end && !last[first]) ++first;
        while (end > first && !last[end - 1]) --end;
        EXPECT_GT(end - first + 2, kOneSegmentRow) << c.text << " /" << c.segments;
        // Without the padding this data's last row would hold one segment.
        rss::Request flat = r;
        flat.variant = rss::kExpanded;
        rss::Symbol one;
        ASSERT_EQ(rss::Encode(flat, one), rss::Status::kOk);
        // One row: guards, pairs of 49 modules, and a character with its finder (32) when odd.
        const int symbolChars = (one.widthModules - 4) / 49 * 2 + ((one.widthModules - 4) % 49 == 32 ? 1 : 0);
        lone += symbolChars % c.segments == 1;
        if (!c.read) continue;
        int scratch = -1, lo = 0, hi = 0;
        const int rows = static_cast<int>((s.rows.size() + 3) / 4);
        HBITMAP b = dll_.expanded(&scratch, &lo, &hi, 3, 1, c.segments, rows * 34 * 3 + (rows - 1) * 9, 0, 1,
                                  c.text.c_str(), static_cast<int>(c.text.size()), nullptr);
        ASSERT_NE(b, nullptr) << c.text << " scratch " << scratch << " min " << lo;
        const std::string path = SaveWithMargin(b, "expanded_stacked_" + std::to_string(c.segments));
        DeleteObject(b);
        std::string digits;
        for (char ch : c.text)
            if (ch != '(' && ch != ')') digits += ch;
        const std::string w = WasmRead(path);
        EXPECT_NE(w.find("DataBarExpStk " + digits), std::string::npos) << c.text << ": " << w;
    }
    EXPECT_GT(lone, 0) << "no case would end with a one-segment row";
}

// The bitmap, pixel by pixel, against the core's rows at the least height:
// each row of modules as tall as its least height (separators their own),
// each module `dots` pixels wide, dark where the module is.
TEST_F(RssTest, EveryVariantsBitmapHoldsTheCoresRowsPixelForPixel) {
    constexpr int kDots = 2;
    const SymbolCase cases[] = {{rss::kOmni, 0, kGtin},    {rss::kTruncated, 0, kGtin},
                                {rss::kStacked, 0, kGtin}, {rss::kStackedOmni, 0, kGtin},
                                {rss::kLimited, 0, "0115012345678907"}, {rss::kExpanded, 0, kAis},
                                {rss::kExpandedStacked, 4, kAis}};
    for (const SymbolCase& c : cases) {
        rss::Symbol s;
        ASSERT_EQ(EncodeCase(c, s), rss::Status::kOk) << c.variant;
        std::vector<const rss::Row*> lines;  // the symbol row of each pixel row
        for (const rss::Row& row : s.rows)
            for (int y = 0; y < (row.separator ? 1 : row.minModules) * kDots; ++y) lines.push_back(&row);
        const int height = static_cast<int>(lines.size());
        int scratch = -1, lo = 0, hi = 0;
        HBITMAP b = nullptr;
        if (c.variant == rss::kLimited)
            b = dll_.limited(&scratch, &lo, kDots, height, 0, c.text.c_str(), static_cast<int>(c.text.size()), nullptr);
        else if (c.variant >= rss::kExpanded)
            b = dll_.expanded(&scratch, &lo, &hi, kDots, 1, c.segments, height, 0, 1, c.text.c_str(),
                              static_cast<int>(c.text.size()), nullptr);
        else
            b = dll_.rss14(&scratch, &lo, &hi, kDots, 1, height, 0, c.variant, c.text.c_str(),
                           static_cast<int>(c.text.size()), nullptr);
        ASSERT_NE(b, nullptr) << c.variant << " scratch " << scratch << " least " << lo;
        const tgtest::Pixels p = tgtest::ReadPixels(b);
        DeleteObject(b);
        ASSERT_EQ(p.width, s.widthModules * kDots) << c.variant;
        ASSERT_EQ(p.height, height) << c.variant;
        int wrong = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < p.width; ++x)
                wrong += p.At(x, y) != static_cast<bool>(lines[static_cast<size_t>(y)]->dark[static_cast<size_t>(x / kDots)]);
        EXPECT_EQ(wrong, 0) << "variant " << c.variant;
    }
}

TEST_F(RssTest, HeightsOutsideTheBoundsAreRefusedWithTheBounds) {
    int lo = 0, hi = 0;
    EXPECT_EQ(Rss14(RSS_OMNI, 10, kGtin, &lo, &hi), nullptr);
    EXPECT_EQ(lo, 33 * 3);
    EXPECT_GT(hi, lo);
    EXPECT_EQ(Rss14(RSS_OMNI, hi + 1, kGtin, &lo, &hi), nullptr);
    HBITMAP b = Rss14(RSS_OMNI, lo);
    EXPECT_NE(b, nullptr);
    DeleteObject(b);
    // Wrong check digit, letters, an unknown variant.
    EXPECT_EQ(Rss14(RSS_OMNI, 200, "0100614141999997"), nullptr);
    EXPECT_EQ(Rss14(RSS_OMNI, 200, "01ABC"), nullptr);
    EXPECT_EQ(Rss14(7, 200), nullptr);
}

}  // namespace
