// Special codes, inline style bytes and styled text measurement: Windows
// fonts run by run (a recording measurer, then Wine's own fonts through GDI),
// printer fonts through the driver.
#include <gtest/gtest.h>

#include "refresh_fixture.h"
#include "tg_driver_contract.h"
#include "tg_model_no_program.h"
#include "tg_values_no_program.h"
#include "tg_refresh_no_program.h"
#include "tg_references_no_program.h"
#include "tg_print_no_host.h"
#include "tg_print_run_no_program.h"
#include "tg_data_entry_no_program.h"
#include "tg_each_test.h"

// Every seam this program links starts each test installed with its
// no-program base; fixtures install their fakes over them.
static const bool kSeamsInstalled = tgtest::InstallBeforeEachTest<tg::NoProgramModel, tg::NoProgramValues, tg::NoProgramRefresh, tg::NoProgramReferences, tgprint::NoProgramPrintHost, tgprint::NoProgramPrintRun, tgprint::NoProgramDataEntry>();

using namespace tg;
using tgrtest::RefreshTest;

namespace {

using StyledText = RefreshTest;

std::string Bytes(std::initializer_list<int> b) {
    std::string s;
    for (int c : b) s += static_cast<char>(c);
    return s;
}

TEST(SpecialCodes, StrippedExceptTheByteAfterALiteralMark) {
    EXPECT_EQ(StripSpecialCodes(Bytes({65, 170, 66, 188, 171, 67})), Bytes({65, 66, 171, 67}));
    EXPECT_EQ(StripSpecialCodes(""), "");
    EXPECT_EQ(StripSpecialCodes(Bytes({185, 178, 49, 50, 175, 173, 179, 184})), Bytes({49, 50, 173, 179, 184}));
    EXPECT_EQ(StripSpecialCodes(Bytes({65, 188})), "A") << "a mark at the end keeps nothing";
}

TEST(SpecialCodes, TheTwelveBytes) {
    int count = 0;
    for (int b = 0; b < 256; ++b) count += IsSpecialCode(b);
    EXPECT_EQ(count, 12);
    EXPECT_EQ(IsSpecialCode(0xAD), 0);
    EXPECT_EQ(IsSpecialCode(0xB5), 0);
    EXPECT_EQ(IsSpecialCode(0xBC), 1);
    EXPECT_EQ(IsSpecialCode(0x1AA), 1) << "the low eight bits count";
}

TEST(SpecialCodes, AnEscapeInTheMaskKeepsTheValuesCode) {
    const std::string mask = "|12";
    const std::string fnc = Bytes({170, '1', '2'});
    char out = 0;
    ResolveEscapedCode(&out, &mask[0], &fnc[0]);
    EXPECT_EQ(static_cast<unsigned char>(out), 170);
    const std::string plain = "X12";
    ResolveEscapedCode(&out, &mask[0], &plain[0]);
    EXPECT_EQ(out, '|');
    ResolveEscapedCode(&out, &mask[1], &fnc[1]);
    EXPECT_EQ(out, '1');
}

TEST(InlineStyles, EachByteTogglesItsAttribute) {
    EXPECT_EQ(ApplyInlineStyleCode(kStylePlain, kInlineBoldToggle), 0x1002);
    EXPECT_EQ(ApplyInlineStyleCode(0x1002, kInlineBoldToggle), 0x1000);
    EXPECT_EQ(ApplyInlineStyleCode(kStylePlain, kInlineItalicToggle), 0x1004);
    EXPECT_EQ(ApplyInlineStyleCode(0x1006, kInlineUnderlineToggle), 0x100E);
    EXPECT_EQ(ApplyInlineStyleCode(0x100E, kInlinePlain), 0x1000);
}

TEST_F(StyledText, InlineBytesSplitAWindowsFontTextIntoRuns) {
    SIZE size{};
    const std::string text = Bytes({'A', 0x02, 'B', 0x02, 'C'});
    MeasureStyledText(nullptr, 0, 0x4000 + 20, 0x4000 + 30, kStylePlain, &size, text.c_str(), 400, 0, "Arial");
    ASSERT_EQ(measure.runs.size(), 3u);
    EXPECT_EQ(measure.runs[0].text, "A");
    EXPECT_EQ(measure.runs[0].style, 0x1000);
    EXPECT_EQ(measure.runs[1].text, "B");
    EXPECT_EQ(measure.runs[1].style, 0x1002);
    EXPECT_EQ(measure.runs[2].text, "C");
    EXPECT_EQ(measure.runs[2].style, 0x1000);
    EXPECT_EQ(size.cx, 10 + 12 + 10) << "widths add up";
    EXPECT_EQ(size.cy, 30) << "the tallest run";
    EXPECT_EQ(print.Count(DQ_FONT_CHARSET), 1);
    EXPECT_EQ(print.Count(DQ_DOWNLOAD_FONT), 1);
    EXPECT_TRUE(print.charSteps.empty());
}

struct RunCase {
    std::string text;
    int style;
    std::vector<std::pair<std::string, int>> runs;
};

TEST_F(StyledText, RunsStartFromTheBaseStyle) {
    const RunCase cases[] = {
        {Bytes({0x0E, 'A', 'B'}), 0x1002, {{"", 0x1002}, {"AB", 0x1000}}},
        {Bytes({'A', 0x15}), 0x1000, {{"A", 0x1000}, {"", 0x1008}}},
        {Bytes({'A', 0x09, 'B'}), 0x1004, {{"A", 0x1004}, {"B", 0x1000}}},
        {"plain", 0x1000, {{"plain", 0x1000}}},
    };
    for (const RunCase& c : cases) {
        measure.runs.clear();
        SIZE size{};
        MeasureStyledText(nullptr, 0, 0x4000, 0x4000 + 10, c.style, &size, c.text.c_str(), 400, 0, "Arial");
        ASSERT_EQ(measure.runs.size(), c.runs.size()) << c.text;
        for (std::size_t i = 0; i < c.runs.size(); ++i) {
            EXPECT_EQ(measure.runs[i].text, c.runs[i].first);
            EXPECT_EQ(measure.runs[i].style, c.runs[i].second);
        }
    }
}

TEST_F(StyledText, APrinterFontIsMeasuredByTheDriver) {
    SIZE size{};
    const std::string text = Bytes({'A', 0x02, 'B'});
    MeasureStyledText(nullptr, 3, 301, 351, kStylePlain, &size, text.c_str(), 402, 1, "");
    ASSERT_EQ(print.Count(DQ_BARCODE_ORIENTATION), 1);
    EXPECT_EQ(print.queries[0].second, 1u) << "the rotation goes first";
    EXPECT_EQ(print.charSteps, std::vector<std::string>{text}) << "style bytes are the driver's business";
    EXPECT_EQ(size.cx, 30);
    EXPECT_EQ(size.cy, 20);
    EXPECT_TRUE(measure.runs.empty());
}

TEST_F(StyledText, ADownloadedFaceIsMeasuredByTheDriver) {
    print.onQuery = [](void* value, int code) {
        if (code != DQ_DOWNLOAD_FONT) return 0;
        const char* face = static_cast<const char*>(value);
        const auto* after = reinterpret_cast<const unsigned char*>(face + std::strlen(face) + 1);
        return std::strcmp(face, "Arial") == 0 && after[1] == 0x02 && after[2] == 0x10 ? 2 : 0;
    };
    SIZE size{};
    MeasureStyledText(nullptr, 0, 0x4000, 0x4000 + 10, 0x1002, &size, "AB", 400, 0, "::00Arial");
    EXPECT_EQ(print.charSteps, std::vector<std::string>{"AB"}) << "the face without its charset prefix, style low first";
    EXPECT_TRUE(measure.runs.empty());
}

TEST_F(StyledText, DriverSizesReplaceAbsoluteSizesOfAPrinterFont) {
    print.onQuery = [](void* value, int code) {
        if (code != 18) return 0;
        auto* rec = static_cast<std::int32_t*>(value);
        EXPECT_EQ(rec[2], 5);
        EXPECT_EQ(rec[3], rec[0]);
        rec[0] = 0x4000 + 40;
        rec[1] = 0x4000 + 44;
        return 1;
    };
    std::uint16_t w = 0x4000 + 37, h = 0x4000 + 41;
    FitDriverFontSizes(5, &w, &h);
    EXPECT_EQ(w, 0x4000 + 40);
    EXPECT_EQ(h, 0x4000 + 44);
    std::uint16_t wi = 302, hi = 0x4000 + 41;
    FitDriverFontSizes(5, &wi, &hi);
    EXPECT_EQ(wi, 302) << "size indexes are the driver's own";
    FitDriverFontSizes(0, &w, &h);
    EXPECT_EQ(print.Count(18), 1) << "neither for an index nor for a Windows font";
}

TEST_F(StyledText, TheTabLinesWidestTail) {
    const std::string text = "a\tbbb\r\nno tab\r\n\r\nc\td\tee";
    EXPECT_EQ(MaxWidthAfterLastTab(nullptr, text.c_str(), 0, 0x4000, 0x4000 + 10, kStylePlain, 400, 0, "Arial"), 30);
    EXPECT_EQ(MaxWidthAfterLastTab(nullptr, "no tabs", 0, 0x4000, 0x4000 + 10, kStylePlain, 400, 0, "Arial"), 0);
}

TEST_F(StyledText, WindowsFontFieldsAndTheirOverride) {
    KindData text = Text("T", "x");
    KindData printerText = Text("P", "x");
    printerText.text.fontNumber = 4;
    KindData barcode{};
    const int t = Add(kKindText, text), p = Add(kKindText, printerText), b = Add(kKindBarcode, barcode);
    EXPECT_EQ(FieldUsesWindowsFont(t), 1);
    EXPECT_EQ(FieldUsesWindowsFont(p), 0);
    EXPECT_EQ(FieldUsesWindowsFont(b), 0);
    EXPECT_EQ(FieldUsesWindowsFont(-1), 0);
    SetFieldFontOverride(p, "Times New Roman");
    FieldRecord r = Record(p);
    EXPECT_EQ(std::string(r.fontName, sizeof r.fontName), "Times New Ro");
    EXPECT_EQ(r.faceCheck, FontNameHash("Times New Roman"));
    EXPECT_EQ(FieldUsesWindowsFont(p), 1);
    ClearFieldFontOverride(p);
    EXPECT_EQ(FieldUsesWindowsFont(p), 0);
    EXPECT_EQ(FontNameHash(""), 128);
    EXPECT_EQ(FontNameHash("AB"), static_cast<std::uint8_t>((65 + 66) | 0x80));
    EXPECT_EQ(Model().lockNesting, 0);
}

TEST(CodePages, FontsAndUtf8) {
    EXPECT_EQ(CodePageOfFont(nullptr), 1252);
    HFONT greek = CreateFontA(-20, 0, 0, 0, FW_NORMAL, 0, 0, 0, GREEK_CHARSET, 0, 0, 0, 0, "Arial");
    EXPECT_EQ(CodePageOfFont(greek), 1253);
    DeleteObject(greek);
    std::string out;
    ASSERT_TRUE(Utf8ToCodePage("gr\xC3\xBC\xC3\x9F", 1252, out));
    EXPECT_EQ(out, "gr\xFC\xDF");
    HGLOBAL block = Utf8ToCodePage("\xCE\xB1", 0, 1253);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(static_cast<unsigned char>(static_cast<const char*>(GlobalLock(block))[0]), 0xE1);
    GlobalUnlock(block);
    GlobalFree(block);
    EXPECT_EQ(Utf8ToCodePage(nullptr, 0, 1252), nullptr);
}

TEST(EditNotifications, ChangesAndSelections) {
    int changed = -1;
    EXPECT_EQ(IsEditNotification(768, &changed), 1);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(IsEditNotification(5, &changed), 1);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(IsEditNotification(9, &changed), 1);
    EXPECT_EQ(changed, 0);
    changed = -1;
    EXPECT_EQ(IsEditNotification(1, &changed), 0);
    EXPECT_EQ(changed, 0);
}

// Wine's own fonts behind the default measurer: a text measured character by
// character, so that runs add up to the whole, and bold is wider.
TEST_F(StyledText, WindowsFontsMeasuredThroughGdi) {
    SetTextMeasure(nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    TextMeasureServices().SetLabelMapping(dc, kViewRealSize);
    auto measureText = [&](const std::string& text, int style, int height = 0x4000 + 100) {
        SIZE s{};
        MeasureStyledText(dc, 0, 0x4000, height, style, &s, text.c_str(), 400, 0, "Arial");
        return s;
    };
    const SIZE whole = measureText("HELLO", kStylePlain);
    EXPECT_GT(whole.cx, 100);
    EXPECT_GE(whole.cy, 100);
    EXPECT_LT(whole.cy, 160);
    const SIZE split = measureText(Bytes({'H', 'E', 0x0E, 'L', 'L', 'O'}), kStylePlain);
    EXPECT_NEAR(split.cx, whole.cx, 1) << "runs add up to the whole (each run rounded)";
    EXPECT_EQ(split.cy, whole.cy);
    EXPECT_GT(measureText("HELLO", 0x1002).cx, whole.cx) << "bold is wider";
    const SIZE large = measureText("HELLO", kStylePlain, 0x4000 + 400);
    EXPECT_GT(large.cx, 3 * whole.cx);
    EXPECT_GE(large.cy, 400) << "large sizes are measured in label units";
    EXPECT_EQ(measureText("", kStylePlain).cx, 0);
    EXPECT_EQ(print.Count(174), 4) << "the text resolution is asked for each small run";
    DeleteDC(dc);
}

}  // namespace
