// Field output against the recording driver: multi-line texts line by line
// or as one bitmap, typed values the driver converts under their mask, EAN
// add-ons printed with their main code, the readable line of GS1-128, 2-D
// symbols whose data their encoder cannot hold, and stripes and
// transponders the driver cannot write.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "driver_log.h"
#include "fresh_label.h"
#include "oracle.h"
#include "pixels.h"
#include "print_labels.h"
#include "tg_kind_layout.h"
#include "tg_label_doc.h"
#include "tg_model.h"
#include "tg_print_output.h"
#include "tg_print_run.h"
#include "tg_print_run_no_program.h"

using namespace tgprint;

namespace {

constexpr std::size_t kLinePitch = 22;  // multi-line kind data: line spacing, label units

struct HumanReadableHost : drvtest::FakeHost {
    std::string HumanReadableGs1(const std::string& content) override { return "HR[" + content + "]"; }
};

class FieldOutputTest : public drvtest::DriverTest {
protected:
    void SetUp() override {
        drvtest::DriverTest::SetUp();
        drvtest::SetEnv("TAGMARO_TESTDRV_ANSWERS", nullptr);
        drvtest::SetEnv("TAGMARO_TESTDRV_UPPER", nullptr);
        ASSERT_NO_FATAL_FAILURE(printtest::BindRecordingDriverOnANewLabel(&host));
        tg::LabelSettings& s = tg::Model().settings;
        s.width = 800;
        s.height = 400;
        s.across = s.down = 1;
        s.pitchX = 800;
        s.pitchY = 400;
        s.flags = 0x01;
    }
    void TearDown() override {
        drvtest::SetEnv("TAGMARO_TESTDRV_UPPER", nullptr);
        ResetRunState();
        SetBitmapSource(nullptr);
        tg::ResetModel();
        drvtest::DriverTest::TearDown();
    }
    void Print() {
        drvtest::StartLog(::testing::UnitTest::GetInstance()->current_test_info()->name() + std::to_string(++runs_));
        PrintLabels("OUT.PRN", "LABEL.LBL", tg::Model().settings, 0, "OPTS");
    }
    // A multi-line text in printer font 101 with its text block.
    static void AddMultiText(const RECT& r, const char* text, int alignment = 1561, int font = 101, int pitch = 0) {
        tg::KindData kd{};
        std::memcpy(kd.common.name, "PARA", 4);
        kd.multi.alignment = static_cast<std::uint16_t>(alignment);
        kd.multi.style = 0x1000;
        kd.multi.fontNumber = static_cast<std::int16_t>(font);
        kd.multi.widthSize = 301;
        kd.multi.heightSize = 351;
        kd.multi.driverSizeCode = 400;
        kd.raw[kLinePitch] = static_cast<std::uint8_t>(pitch);
        tg::AddField(r.left, r.top, r.right, r.bottom, &kd, tg::kKindMultiText, 0, 0, 0, 0);
        tg::ModelState& m = tg::Model();
        ASSERT_TRUE(tg::StoreFieldDataBlock(m.tablePtr[m.lastAdded], text));
    }
    // The rectangles of the pText calls, "(l,t,r,b) text".
    static std::vector<std::string> Texts() {
        std::vector<std::string> out;
        for (const std::string& line : drvtest::LinesWith({"pText"})) {
            const std::size_t r = line.find("rect=") + 5, t = line.find("text=");
            out.push_back(line.substr(r, line.find(' ', r) - r) + " " + line.substr(t + 5, line.find(' ', t) - t - 5));
        }
        return out;
    }
    static std::vector<int> Codes() {
        std::vector<int> out;
        for (const std::string& line : drvtest::LinesWith({"GetPrinterName"})) {
            const std::size_t at = line.find("code=");
            out.push_back(std::atoi(line.c_str() + at + 5));
        }
        return out;
    }
    HumanReadableHost host;
    int runs_ = 0;
};

// The recording driver measures 10 label units a character and 20 across;
// label units become dots at 8/10.

TEST_F(FieldOutputTest, AParagraphPrintsLineByLineOnePitchApartBetweenItsQueries) {
    // The field is 160 dots high: without a spacing its three lines share it
    // evenly, each one measured line (16 dots) high; a spacing of 40 units
    // puts them 32 dots apart. A box no taller than its lines keeps them one
    // line apart.
    struct Case { RECT box; int pitch; int high; int step; } cases[] = {
        {{100, 50, 500, 250}, 0, 16, 53}, {{100, 50, 500, 250}, 40, 32, 32}, {{100, 50, 500, 110}, 0, 16, 16}};
    for (const Case& c : cases) {
        tg::ResetModel();
        tg::NewLabel();
        AddMultiText(c.box, "AB\r\nCD\r\nEF\r\n", 1561, 101, c.pitch);
        Print();
        const int top = 40;
        std::vector<std::string> expected;
        const char* texts[] = {"AB", "CD", "EF"};
        for (int k = 0; k < 3; ++k)
            expected.push_back("(80," + std::to_string(top + k * c.step) + ",96," +
                               std::to_string(top + k * c.step + c.high) + ") \"" + texts[k] + "\"");
        EXPECT_EQ(Texts(), expected) << "pitch " << c.pitch << ": no empty line for CR LF";
        const std::vector<int> codes = Codes();
        const auto begin = std::find(codes.begin(), codes.end(), static_cast<int>(DQ_BEGIN_PARAGRAPH));
        ASSERT_NE(begin, codes.end());
        EXPECT_NE(std::find(begin, codes.end(), static_cast<int>(DQ_END_PARAGRAPH)), codes.end());
        EXPECT_EQ(drvtest::CountLinesWith({"code=131 ", "value=0x"}), 1);
    }
    // From a database, whose links this run does not open: left out.
    tg::Model().tablePtr[tg::Model().lastAdded].kd.multi.marker = tg::kSourceDatabase;
    Print();
    EXPECT_EQ(Texts().size(), 0u);
}

TEST_F(FieldOutputTest, AQuarterTurnedParagraphSharesItsBoxFromTheRightEdge) {
    // 200 units across the lines (160 dots): three lines 53 dots apart,
    // the first at the right edge, each one measured line (16 dots) wide.
    AddMultiText(RECT{100, 50, 300, 450}, "AB\rCD\rEF");
    tg::Model().tablePtr[tg::Model().lastAdded].rotation = 1;
    Print();
    EXPECT_EQ(Texts(), (std::vector<std::string>{"(224,40,240,56) \"AB\"", "(171,40,187,56) \"CD\"",
                                                 "(118,40,134,56) \"EF\""}));
}

TEST_F(FieldOutputTest, ParagraphLinesAreAlignedOnTheirOwnAndTabsMoveThePieceAfterThem) {
    // A 400-unit field (320 dots) from 80 dots; "ABCD" is 40 units (32 dots).
    AddMultiText(RECT{100, 50, 500, 250}, "ABCD\rA\tB", 1563);
    Print();
    const std::vector<std::string> texts = Texts();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], "(368,40,400,56) \"ABCD\"") << "right-aligned";
    // The tabbed line measures as "A B" (30 units, 24 dots) and ends at the
    // right edge; without tab stops the piece after the tab follows "A ".
    EXPECT_EQ(texts[1].substr(0, texts[1].find(',')), "(" + std::to_string(400 - 24)) << texts[1];
    EXPECT_EQ(texts[2].substr(0, texts[2].find(',')), "(" + std::to_string(400 - 24 + 16)) << texts[2];
}

TEST(ParagraphPitch, AWindowsFontsPitchIsAMultipleOfEightDots) {
    EXPECT_EQ(ParagraphPitchDots(13, true), 16);
    EXPECT_EQ(ParagraphPitchDots(3, true), 8);
    EXPECT_EQ(ParagraphPitchDots(12, true), 16);
    EXPECT_EQ(ParagraphPitchDots(13, false), 13);
}

TEST(ParagraphPitch, LinesWithoutASpacingShareATallBoxEvenly) {
    struct Case { int across, lines, pitch; bool windows; int step; } cases[] = {
        {336, 3, 18, false, 112},  // a tall box: its third
        {160, 3, 16, true, 56},    // a Windows font's step on its raster
        {48, 3, 16, false, 16},    // the box holds its lines: one pitch
        {30, 3, 16, false, 16},    // too short: still one pitch
    };
    for (const Case& c : cases)
        EXPECT_EQ(SpreadLineStep(c.across, c.lines, c.pitch, c.windows), c.step) << c.across << " " << c.lines;
}

TEST(ParagraphAlignment, TheStartEdgeMovesForCentreAndRight) {
    struct Case { int rotation, align; RECT expected; } cases[] = {
        {0, 1562, {30, 0, 100, 10}}, {0, 1563, {60, 0, 100, 10}}, {1, 1563, {0, 60, 10, 100}},
        {2, 1563, {0, 0, 40, 10}},   {3, 1562, {0, 0, 10, 70}},   {0, 1561, {0, 0, 100, 10}},
    };
    for (const Case& c : cases) {
        RECT r = (c.rotation & 1) ? RECT{0, 0, 10, 100} : RECT{0, 0, 100, 10};
        AlignRectInRect(r, 40, c.rotation, c.align);
        EXPECT_TRUE(EqualRect(&r, &c.expected)) << c.rotation << " " << c.align << ": " << r.left << "," << r.top
                                                << "," << r.right << "," << r.bottom;
    }
}

// One 8 x 8 picture for a whole multi-line text.
struct MultiBitmaps : NoProgramBitmaps {
    int made = 0;
    HBITMAP MultiTextBitmap(tg::FieldRecord&, const RECT&) override {
        ++made;
        return CreateBitmap(8, 8, 1, 1, nullptr);
    }
    int SeparationColour(int colourIndex) override { return 0x100 + colourIndex; }
};

constexpr std::size_t kMultiOptions = 17;          // multi-line kind data
constexpr std::uint8_t kOptionTransparent = 0x10;
constexpr std::size_t kMultiColour = 18;

TEST_F(FieldOutputTest, AWindowsFontParagraphGoesAsOneBitmapUnlessThePrinterTakesTheFont) {
    MultiBitmaps bitmaps;
    SetBitmapSource(&bitmaps);
    AddMultiText(RECT{100, 50, 500, 250}, "One\r\nTwo", 1561, 0);
    Print();
    EXPECT_EQ(bitmaps.made, 1);
    EXPECT_EQ(drvtest::CountLinesWith({"pBitBlt", "x=0x50 y=0x28 "}), 1);
    EXPECT_EQ(drvtest::CountLinesWith({"code=108 "}), 1) << "the font was asked for";
    EXPECT_EQ(drvtest::CountLinesWith({"code=131 "}), 0);
    EXPECT_EQ(drvtest::CountLinesWith({"pText"}), 0);
    EXPECT_EQ(drvtest::CountLinesWith({"code=207 "}), 0);

    // A transparent one: the driver hears the colour to leave out first.
    tg::FieldRecord& para = tg::Model().tablePtr[tg::Model().lastAdded];
    para.kd.raw[kMultiOptions] |= kOptionTransparent;
    para.kd.raw[kMultiColour] = 3;
    Print();
    EXPECT_EQ(drvtest::CountLinesWith({"code=207 ", "value=0x103"}), 1);
    para.kd.raw[kMultiOptions] = 0;

    // Taken: line by line as text, on a raster of 8 dots.
    drvtest::SetEnv("TAGMARO_TESTDRV_ANSWERS", "108=1");
    bitmaps.made = 0;
    Print();
    EXPECT_EQ(bitmaps.made, 0);
    const std::vector<std::string> lines = drvtest::LinesWith({"pText"});
    ASSERT_EQ(lines.size(), 2u);
    auto top = [](const std::string& l) { return std::atoi(l.c_str() + l.find(',', l.find("rect=")) + 1); };
    EXPECT_EQ(top(lines[0]), 40);
    EXPECT_GT(top(lines[1]), 40);
    EXPECT_EQ((top(lines[1]) - top(lines[0])) % 8, 0) << lines[1];
}

TEST_F(FieldOutputTest, ADatabaseParagraphIsVariableAndItsLongDataPrintsWhenItHasSome) {
    MultiBitmaps bitmaps;
    SetBitmapSource(&bitmaps);
    AddMultiText(RECT{100, 50, 500, 250}, "AB\rCD", 1561, 101, 40);
    tg::FieldRecord* para = &tg::Model().tablePtr[tg::Model().lastAdded];
    para->kd.multi.marker = tg::kSourceDatabase;
    // In a run whose database links are not open (the field names none),
    // the field is left out after its name and colour; a variable mark
    // would stay with the driver for the next field's text.
    para->kd.raw[tg::kMultiDbLink] = 255;
    Print();
    std::vector<std::string> after;  // the queries after its name, to the label's end
    bool named = false;
    for (const std::string& line : drvtest::LogLines()) {
        if (line.find("EndPrintLabel") != std::string::npos) break;
        if (named && line.find("GetPrinterName") != std::string::npos) after.push_back(line);
        named = named || line.find("text=\"PARA\"") != std::string::npos;
    }
    ASSERT_EQ(after.size(), 1u) << (after.empty() ? std::string() : after.back());
    EXPECT_NE(after[0].find("code=93 "), std::string::npos) << after[0];
    EXPECT_EQ(drvtest::CountLinesWith({"code=76 "}), 0);
    EXPECT_EQ(drvtest::CountLinesWith({"pText"}), 0);
    EXPECT_EQ(drvtest::CountLinesWith({"code=131 "}), 0);

    // Given its text, each printed line is announced as variable first.
    drvtest::StartLog("DatabaseParagraphLines");
    para = &tg::Model().tablePtr[tg::Model().lastAdded];
    DrawParagraphText(tg::Model().lastAdded, RECT{80, 40, 400, 200}, 80, 40);
    const std::vector<std::string> log = drvtest::LogLines();
    std::vector<std::string> calls;
    for (const std::string& line : log) {
        if (line.find("pText") != std::string::npos) calls.push_back("text");
        else if (line.find("code=76 ") != std::string::npos) calls.push_back("76");
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"76", "text", "76", "text"}));
    EXPECT_EQ(Texts(), (std::vector<std::string>{"(80,40,96,72) \"AB\"", "(80,72,96,104) \"CD\""}));

    // Not printed: nothing is announced.
    para->noPrint = 1;
    drvtest::StartLog("DatabaseParagraphOff");
    DrawParagraphText(tg::Model().lastAdded, RECT{80, 40, 400, 200}, 80, 40);
    EXPECT_EQ(drvtest::CountLinesWith({"code=76 "}), 0);
    para->noPrint = 0;

    // In a Windows font: the whole text as one bitmap.
    para->kd.multi.fontNumber = 0;
    drvtest::StartLog("DatabaseParagraphBitmap");
    DrawParagraphText(tg::Model().lastAdded, RECT{80, 40, 400, 200}, 80, 40);
    EXPECT_EQ(bitmaps.made, 1);
    EXPECT_EQ(drvtest::CountLinesWith({"pBitBlt", "x=0x50 y=0x28 "}), 1);
}

// The driver's bitmap files of a test, each a 24-bit BMP.
tgtest::Pixels SentBitmap(const std::string& line) {
    const std::size_t at = line.find("file=");
    if (at == std::string::npos) return {};
    FILE* f = std::fopen(line.substr(at + 5).c_str(), "rb");
    if (!f) return {};
    std::string bytes;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, n);
    std::fclose(f);
    constexpr std::size_t kFileHeader = 14;
    return bytes.size() > kFileHeader ? tgtest::PixelsOfPackedDib(bytes.substr(kFileHeader)) : tgtest::Pixels{};
}

// A staircase that no mirror leaves unchanged, for a whole multi-line text.
struct StaircaseBitmaps : MultiBitmaps {
    HBITMAP MultiTextBitmap(tg::FieldRecord&, const RECT&) override {
        ++made;
        return tgtest::CreateStaircaseMono(24, 16);
    }
};

TEST_F(FieldOutputTest, AParagraphBitmapFollowsItsColourTableAndGoesMirroredWhenTheFieldIs) {
    constexpr std::size_t kMirrorFlags = 97;
    constexpr std::uint8_t kMirrored = 0x40;
    StaircaseBitmaps bitmaps;
    SetBitmapSource(&bitmaps);
    const std::string folder = tgtest::TempDir("paragraph_bitmaps");
    drvtest::SetEnv("TAGMARO_TESTDRV_BITMAPS", folder.c_str());
    tg::Model().enableMirror = true;
    AddMultiText(RECT{100, 50, 500, 250}, "One\r\nTwo", 1561, 0);
    tg::FieldRecord& para = tg::Model().tablePtr[tg::Model().lastAdded];
    para.kd.raw[kMultiOptions] |= kOptionTransparent;
    para.kd.raw[kMultiColour] = 2;
    HBITMAP staircase = tgtest::CreateStaircaseMono(24, 16);
    const tgtest::Pixels drawn = tgtest::ReadPixels(staircase);
    DeleteObject(staircase);
    for (bool mirrored : {false, true}) {
        if (mirrored) para.kd.raw[kMirrorFlags] |= kMirrored;
        Print();
        // The colour table chosen and read, the colour left out, the bitmap.
        std::vector<int> order;
        tgtest::Pixels sent;
        for (const std::string& line : drvtest::LogLines()) {
            if (line.find("pBitBlt") != std::string::npos) {
                order.push_back(0);
                sent = SentBitmap(line);
                continue;
            }
            for (int code : {117, 92, 207})
                if (line.find("code=" + std::to_string(code) + " ") != std::string::npos) order.push_back(code);
        }
        const auto blit = std::find(order.begin(), order.end(), 0);
        ASSERT_NE(blit, order.end());
        EXPECT_EQ(std::vector<int>(blit - 3, blit + 1), (std::vector<int>{117, 92, 207, 0})) << mirrored;
        ASSERT_EQ(sent.width, 24) << mirrored;
        ASSERT_EQ(sent.height, 16);
        int differing = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 24; ++x)
                differing += sent.At(x, y) != drawn.At(mirrored ? 23 - x : x, y);
        EXPECT_EQ(differing, 0) << (mirrored ? "mirrored left to right" : "as drawn");
    }
    drvtest::SetEnv("TAGMARO_TESTDRV_BITMAPS", nullptr);
    tg::Model().enableMirror = false;
}

TEST_F(FieldOutputTest, ATypedValueUnderAFormatMaskIsConvertedByTheDriverAndSizesTheField) {
    tg::KindData t = printtest::PrinterText("TYPED", "abc", "___");
    t.text.marker = tg::kSourcePrompted;
    tg::AddField(100, 50, 500, 100, &t, tg::kKindText, 0, 0, 0, 0);
    tg::KindData plain = printtest::PrinterText("PLAIN", "xyz", "^^^");
    plain.text.marker = tg::kSourcePrompted;
    tg::AddField(100, 150, 500, 200, &plain, tg::kKindText, 0, 0, 0, 0);
    drvtest::SetEnv("TAGMARO_TESTDRV_UPPER", "1");
    Print();
    EXPECT_EQ(drvtest::CountLinesWith({"code=51 ", "font=101 flag=1 text=\"abc\""}), 1);
    EXPECT_EQ(drvtest::CountLinesWith({"code=51 "}), 1) << "only under a mask of format characters";
    const std::vector<std::string> lines = drvtest::LinesWith({"code=85 ", "\"___\""});
    ASSERT_GE(lines.size(), 1u) << "the mask goes before the text";
    // "ABC" is 30 units long: the field now ends 24 dots after its start.
    const std::vector<std::string> texts = Texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "(80,40,104,80) \"ABC\"");
    EXPECT_EQ(texts[1], "(80,120,400,160) \"xyz\"");
}

tg::KindData Ean(const char* name, const char* value, int type) {
    tg::KindData kd = printtest::Code128(name, value, "", 302);
    kd.barcode.barType = static_cast<std::uint16_t>(type);
    return kd;
}

TEST_F(FieldOutputTest, AnAddOnGoesWithItsMainCodeWhenTheDriverPrintsThemTogether) {
    struct Case {
        const char* answers;
        bool withMain;  // the main code has an add-on: the add-on's name is ">MAIN"
        int addOnTexts, addOnCodes;
    } cases[] = {
        {"80=1;81=0", true, 1, 0},   // together: the add-on is not drawn alone
        {"80=0", true, 0, 1},        // the driver cannot: each on its own
        {"80=1;81=1", true, 1, 1},   // it takes the digits but draws add-ons alone too
        {"80=1;81=0", false, 0, 1},  // no main code of that name
    };
    for (const Case& c : cases) {
        tg::ResetModel();
        tg::NewLabel();
        tg::KindData main = Ean("MAIN", "400638133393", BC_EAN13);
        tg::AddField(100, 50, 500, 150, &main, tg::kKindBarcode, 0, 0, 0, 0);
        tg::KindData addOn = Ean(c.withMain ? ">MAIN" : ">OTHER", "12345", BC_ADDON5);
        tg::AddField(520, 50, 700, 150, &addOn, tg::kKindBarcode, 0, 0, 0, 0);
        drvtest::SetEnv("TAGMARO_TESTDRV_ANSWERS", c.answers);
        Print();
        EXPECT_EQ(drvtest::CountLinesWith({"code=82 ", "text=\"12345\""}), c.addOnTexts) << c.answers << c.withMain;
        EXPECT_EQ(drvtest::CountLinesWith({"pBarCode", "type=112"}), c.addOnCodes) << c.answers << c.withMain;
        EXPECT_EQ(drvtest::CountLinesWith({"pBarCode", "type=103"}), 1);
        if (c.addOnTexts) {
            // The digits reach the driver before the main code itself.
            const std::vector<std::string> log = drvtest::LogLines();
            std::size_t text = 0, code = 0;
            for (std::size_t i = 0; i < log.size(); ++i) {
                if (log[i].find("code=82 ") != std::string::npos) text = i;
                if (log[i].find("pBarCode") != std::string::npos && log[i].find("type=103") != std::string::npos)
                    code = i;
            }
            EXPECT_LT(text, code);
        }
    }
}

TEST_F(FieldOutputTest, AGs1BarcodeSendsItsReadableLineUnlessPrintedAsABitmap) {
    tg::KindData gs1 = Ean("GS1", "\xAA" "0109501101530009", BC_AI_EAN128);
    tg::AddField(100, 50, 700, 150, &gs1, tg::kKindBarcode, 0, 0, 0, 0);
    Print();
    EXPECT_EQ(drvtest::CountLinesWith({"code=189 ", "text=\"HR[0109501101530009]\""}), 1)
        << "from behind the leading function character";
    tg::Model().tablePtr[tg::Model().lastAdded].kd.barcode.asBitmap = 1;
    Print();
    EXPECT_EQ(drvtest::CountLinesWith({"code=189 "}), 0);
}

// A 40 x 20 colour picture, light grey with a dark blue band over its
// right quarter, in one of the forms a picture field holds: a 32-bit
// section, an 8-bit section with its colour table, a bitmap of the
// screen's format.
enum class PictureForm { Section32, Section8, Screen };
HBITMAP GreyPictureWithDarkBand(PictureForm form) {
    constexpr int kW = 40, kH = 20;
    constexpr std::uint32_t kGrey = 0xC8C8C8, kBand = 0x202070;
    std::uint32_t* px = nullptr;
    HBITMAP drawn = tgtest::CreateWhiteDib(kW, kH, &px);
    if (!drawn || !px) return nullptr;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) px[y * kW + x] = x >= 30 ? kBand : kGrey;
    if (form == PictureForm::Section32) return drawn;
    HDC screen = GetDC(nullptr);
    HBITMAP out = nullptr;
    if (form == PictureForm::Screen) {
        out = CreateCompatibleBitmap(screen, kW, kH);
    } else {
        struct { BITMAPINFOHEADER h; RGBQUAD colours[2]; } bi{};
        bi.h = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), kW, -kH, 1, 8, BI_RGB, 0, 0, 0, 2, 0};
        bi.colours[0] = RGBQUAD{0xC8, 0xC8, 0xC8, 0};
        bi.colours[1] = RGBQUAD{0x70, 0x20, 0x20, 0};
        void* bits = nullptr;
        out = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&bi), DIB_RGB_COLORS, &bits, nullptr, 0);
    }
    BITMAPINFO all{};
    all.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), kW, -kH, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    if (out) SetDIBits(screen, out, 0, kH, px, &all, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    DeleteObject(drawn);
    return out;
}

// On a printer without colour bitmaps a colour picture is dithered at its
// field's size (the built-in 8 x 8 cells here): every whole cell of the light
// grey (200) is dark at 14 of its 64 dots, of the dark band (grey 39) at 54.
TEST_F(FieldOutputTest, AColourPictureReachesAOneColourPrinterDitheredByItsGrey) {
    const std::string folder = tgtest::TempDir("dithered_bitmaps");
    drvtest::SetEnv("TAGMARO_TESTDRV_BITMAPS", folder.c_str());
    tg::KindData pic{};
    std::memcpy(pic.common.name, "PIC", 3);
    // 100 x 50 units: 80 x 40 dots, the picture doubled.
    tg::AddField(10, 10, 110, 60, &pic, tg::kKindBitmap, 0, 0, 0, 0);
    tg::FieldRecord& field = tg::Model().tablePtr[tg::Model().lastAdded];
    for (PictureForm form : {PictureForm::Section32, PictureForm::Section8, PictureForm::Screen}) {
        SCOPED_TRACE(static_cast<int>(form));
        HBITMAP picture = GreyPictureWithDarkBand(form);
        ASSERT_NE(picture, nullptr);
        field.longData = tg::HandleToSlot(picture);
        Print();
        const auto blits = drvtest::LinesWith({"pBitBlt"});
        ASSERT_EQ(blits.size(), 1u);
        const tgtest::Pixels sent = SentBitmap(blits[0]);
        ASSERT_EQ(sent.width, 80);
        ASSERT_EQ(sent.height, 40);
        int other = 0, lightDark = 0, bandDark = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 80; ++x) {
                const std::uint32_t p = sent.Rgb(x, y) & 0xFFFFFF;
                other += p != 0 && p != 0xFFFFFF;
                lightDark += x < 56 && p == 0;
                bandDark += x >= 64 && p == 0;
            }
        EXPECT_EQ(other, 0) << "one bit a pixel";
        EXPECT_EQ(lightDark, 7 * 5 * 14);
        EXPECT_EQ(bandDark, 2 * 5 * 54);
        field.longData = 0;
        DeleteObject(picture);
    }
    drvtest::SetEnv("TAGMARO_TESTDRV_BITMAPS", nullptr);
}

// A symbol whose data the encoder says it cannot hold, or a QR Code whose
// hex data is no pairs of hex digits, is named and ends the run; data the
// encoder took once is not encoded again for the next label.
struct RefusalShell : NoProgramRunShell {
    PrintRunSettings settings;
    std::vector<std::string> refused;
    PrintRunSettings Settings() override { return settings; }
    void ReportRefusedBarcode(const std::string& name) override { refused.push_back(name); }
};

// SymbolFits answers with fits, and counts the questions.
struct FitBitmaps : NoProgramBitmaps {
    bool fits = true;
    std::vector<bool> asked;  // asBitmap of each question
    int made = 0;
    bool SymbolFits(const tg::FieldRecord&, const std::string& data, bool asBitmap) override {
        EXPECT_FALSE(data.empty());
        asked.push_back(asBitmap);
        return fits;
    }
    HBITMAP SymbolBitmap(const tg::FieldRecord&, const RECT&) override {
        ++made;
        return CreateBitmap(8, 8, 1, 1, nullptr);
    }
};

TEST_F(FieldOutputTest, ASymbolWhoseDataItCannotHoldIsNamedAndEndsTheRun) {
    constexpr std::uint8_t kQrByteMode = 3;  // the character mode hex data is typed in
    struct Case {
        int kind;
        bool asBitmap;
        const char* data;  // null: none
        bool fits;
        int sent;  // bitmaps or native symbols sent; none: refused
        int asked;
        bool hex = false;  // QR Code: character mode byte, hex data
        bool structured = false;
    };
    const Case cases[] = {
        {tg::kKindQrCode, true, "TAGMARO", false, 0, 1},
        {tg::kKindDataMatrix, true, "TAGMARO", false, 0, 1},
        {tg::kKindCodablock, true, "TAGMARO", false, 0, 1},
        {tg::kKindPdf417, false, "TAGMARO", false, 0, 1},
        // Taken: every label carries it, and the same data is asked about once.
        {tg::kKindQrCode, true, "TAGMARO", true, 3, 1},
        {tg::kKindPdf417, false, "TAGMARO", true, 3, 1},
        // No data: no symbol, and no fault.
        {tg::kKindQrCode, true, nullptr, false, 0, 0},
        // Hex data that is no pairs of hex digits is refused before the
        // encoder is asked, as a bitmap and natively (the driver is sent the
        // hex flag, structured or not); a structured bitmap's encoder
        // ignores the flag and takes the text.
        {tg::kKindQrCode, true, "41 42", true, 0, 0, true},
        {tg::kKindQrCode, false, "41 42", true, 0, 0, true},
        {tg::kKindQrCode, false, "4142434", true, 0, 0, true},
        {tg::kKindQrCode, false, "41 42", true, 0, 0, true, true},
        {tg::kKindQrCode, false, "414243", true, 3, 1, true},
        {tg::kKindQrCode, false, "41\r\n42", true, 3, 1, true},
        {tg::kKindQrCode, true, "41 42", true, 3, 1, true, true},
    };
    RefusalShell shell;
    shell.settings.quantity = 3;
    SetPrintRunShell(&shell);
    // PDF417 and QR Code printed by the driver itself.
    drvtest::SetEnv("TAGMARO_TESTDRV_ANSWERS",
                    (std::to_string(DQ_NATIVE_PDF417) + "=1;" + std::to_string(DQ_NATIVE_QRCODE) + "=1").c_str());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + (c.fits ? " fits " : " refused ") + (c.data ? c.data : "") +
                     (c.asBitmap ? " as a bitmap" : " natively"));
        tg::ResetModel();
        tg::NewLabel();
        ResetRunState();
        shell.refused.clear();
        drvtest::StartLog(::testing::UnitTest::GetInstance()->current_test_info()->name());
        FitBitmaps bitmaps;
        bitmaps.fits = c.fits;
        SetBitmapSource(&bitmaps);
        tg::KindData kd{};
        std::memcpy(kd.common.name, "SYM", 3);
        if (c.kind == tg::kKindQrCode) {
            kd.qr.asBitmap = c.asBitmap;
            kd.qr.charMode = c.hex ? kQrByteMode : 0;
            kd.qr.hexData = c.hex;
            kd.qr.structured = c.structured;
        }
        if (c.kind == tg::kKindDataMatrix) kd.dataMatrix.asBitmap = c.asBitmap;
        if (c.kind == tg::kKindCodablock) kd.codablock.asBitmap = c.asBitmap;
        if (c.kind == tg::kKindPdf417) kd.pdf417.asBitmap = c.asBitmap;
        tg::AddField(100, 50, 300, 250, &kd, static_cast<std::uint16_t>(c.kind), 0, 0, 0, 0);
        if (c.data) {
            ASSERT_TRUE(tg::StoreFieldDataBlock(tg::Model().tablePtr[tg::Model().lastAdded], c.data));
        }
        Print();
        EXPECT_EQ(bitmaps.asked, std::vector<bool>(static_cast<std::size_t>(c.asked), c.asBitmap));
        EXPECT_EQ(bitmaps.made + drvtest::CountLinesWith({"pBarCode"}), c.sent);
        EXPECT_EQ(drvtest::CountLinesWith({"pBitBlt"}), c.asBitmap ? c.sent : 0);
        EXPECT_EQ(shell.refused, c.data && c.sent == 0 ? std::vector<std::string>{"SYM"} : std::vector<std::string>{});
        // The label begun is dropped by the driver, as on Cancel.
        EXPECT_EQ(drvtest::CountLinesWith({"GetPrinterName code=" + std::to_string(DQ_ABORT) + " "}),
                  c.data && c.sent == 0 ? 1 : 0);
        // The driver's own QR Code carries the hex flag in its ratio word.
        if (c.kind == tg::kKindQrCode && !c.asBitmap && c.sent > 0) {
            EXPECT_EQ(drvtest::CountLinesWith({"pBarCode", "type=14 ", c.hex ? "ratio=1 " : "ratio=0 "}), c.sent);
        }
    }
    SetPrintRunShell(nullptr);
}

struct UnprintableShell : NoProgramRunShell {
    PrintRunSettings settings;
    std::vector<std::string> named;
    PrintRunSettings Settings() override { return settings; }
    void ReportUnprintableFields(const std::string& names) override { named.push_back(names); }
};

// A stripe or transponder the driver cannot write is named once before the
// run, the operator's and another program's alike, and the text beside it
// prints on every label; what the driver writes is not named.
TEST_F(FieldOutputTest, AStripeOrTransponderTheDriverCannotWriteIsNamedForEveryRun) {
    const std::string stripe = std::to_string(DQ_MAGSTRIPE_SUPPORT) + "=1";
    const std::string rfid = std::to_string(DQ_RFID_SUPPORT) + "=1";
    struct Case {
        bool remote;
        std::string answers;
        std::vector<std::string> named;
    };
    const Case cases[] = {
        {false, "", {"STRIPE, TAG"}},
        {true, "", {"STRIPE, TAG"}},
        {true, stripe, {"TAG"}},
        {false, rfid, {"STRIPE"}},
        {true, stripe + ";" + rfid, {}},
    };
    UnprintableShell shell;
    shell.settings.quantity = 2;
    SetPrintRunShell(&shell);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.remote ? "remote " : "operator ") + c.answers);
        tg::ResetModel();
        tg::NewLabel();
        ResetRunState();
        shell.named.clear();
        shell.settings.remoteRequest = c.remote;
        drvtest::SetEnv("TAGMARO_TESTDRV_ANSWERS", c.answers.empty() ? nullptr : c.answers.c_str());
        tg::KindData text = printtest::PrinterText("TXT", "ABC");
        tg::AddField(20, 20, 300, 60, &text, tg::kKindText, 0, 0, 0, 0);
        const struct {
            const char* name;
            int kind;
        } unprintable[] = {{"STRIPE", tg::kKindMagstripe}, {"TAG", tg::kKindRfid}};
        for (const auto& u : unprintable) {
            tg::KindData kd{};
            std::memcpy(kd.common.name, u.name, std::strlen(u.name));
            tg::AddField(20, 100, 300, 140, &kd, static_cast<std::uint16_t>(u.kind), 0, 0, 0, 0);
            ASSERT_TRUE(tg::StoreFieldDataBlock(tg::Model().tablePtr[tg::Model().lastAdded], "DATA"));
        }
        Print();
        EXPECT_EQ(shell.named, c.named);
        EXPECT_EQ(drvtest::CountLinesWith({"pText", "ABC"}), 2);
    }
    drvtest::SetEnv("TAGMARO_TESTDRV_ANSWERS", nullptr);
    SetPrintRunShell(nullptr);
}

}  // namespace
