// The symbol fields' own rules as tables: the MaxiCode country table and
// page checks, the text the MaxiCode encoder reads, the QR Code data checks
// and hex data, the PDF417 parameter checks.
#include <gtest/gtest.h>

#include <string>

#include "tg_symbol_rules.h"

namespace {

TEST(MaxiCodeCountries, CodesFindTheirRowsAndTheEndRowIsNeverFound) {
    struct Case {
        const char* code;
        const char* name;
        int modeA, modeB, lengthA, lengthB;
        bool lettersA, lettersB;
    };
    const Case cases[] = {{"840", "United States of America", 2, 2, 5, 9, false, false},
                          {"528", "Netherlands", 2, 3, 4, 6, false, true},
                          {"826", "United Kingdom", 3, 3, 6, 7, true, true}};
    for (const Case& c : cases) {
        const tg::MaxiCodeCountry* row = tg::FindMaxiCodeCountry(c.code);
        ASSERT_NE(row, nullptr) << c.code;
        EXPECT_STREQ(row->name, c.name);
        EXPECT_EQ(row->modeA, c.modeA);
        EXPECT_EQ(row->modeB, c.modeB);
        EXPECT_EQ(row->formatA & tg::kPostalLength, c.lengthA);
        EXPECT_EQ(row->formatB & tg::kPostalLength, c.lengthB);
        EXPECT_EQ((row->formatA & tg::kPostalLetters) != 0, c.lettersA);
        EXPECT_EQ((row->formatB & tg::kPostalLetters) != 0, c.lettersB);
    }
    EXPECT_EQ(tg::FindMaxiCodeCountry("000"), nullptr);
    EXPECT_EQ(tg::FindMaxiCodeCountry("999"), nullptr);
    EXPECT_EQ(tg::MaxiCodeCountryCount(), 100);
    EXPECT_STREQ(tg::MaxiCodeCountries()[49].name, "Kyrgzstan");
    EXPECT_STREQ(tg::MaxiCodeCountries()[100].code, "000");
    EXPECT_EQ(tg::PostalCodeLimit(tg::FindMaxiCodeCountry("840")), 9);
    EXPECT_EQ(tg::PostalCodeLimit(nullptr), 9);
}

TEST(MaxiCodePage, ChecksGiveTheModeOrRefuseThePage) {
    struct Case {
        bool primary;
        const char *number, *count, *postal, *country, *serviceClass, *message;
        bool valid;
        int mode;
    };
    const Case cases[] = {
        {true, "1", "1", "12345", "840", "001", "", true, 2},
        {true, "1", "1", "123456789", "840", "001", "", true, 2},
        {true, "1", "1", "1234A", "840", "001", "", false, 0},
        {true, "1", "1", "AB12CD", "826", "001", "", true, 3},
        {true, "1", "1", "AB12C", "826", "001", "", false, 0},
        {true, "1", "1", "1234", "528", "001", "", true, 2},
        {true, "1", "1", "1234AB", "528", "001", "", true, 3},
        {true, "1", "1", "12345", "84", "001", "", false, 0},
        {true, "1", "1", "X", "999", "001", "", true, 2},
        {true, "3", "2", "12345", "840", "001", "", false, 0},
        {true, "0", "2", "12345", "840", "001", "", false, 0},
        {true, "1", "1", "", "840", "001", "", false, 0},
        {true, "1", "1", "12345", "840", "1", "", false, 0},
        // A blank in the postal code or a quote in the message would change
        // what the encoder reads.
        {true, "1", "1", "123 45", "999", "001", "", false, 0},
        {true, "1", "1", "12345", "840", "001", "say \"hi\"", false, 0},
        {false, "1", "1", "", "", "", "free text", true, 4},
    };
    for (const Case& c : cases) {
        tg::MaxiCodePage page;
        page.primary = c.primary;
        page.symbolNumber = c.number;
        page.symbolCount = c.count;
        page.postalCode = c.postal;
        page.country = c.country;
        page.serviceClass = c.serviceClass;
        page.message = c.message;
        tg::MaxiCodeValues v;
        EXPECT_EQ(tg::ValidateMaxiCodeValues(page, &v), c.valid) << c.postal << " " << c.country;
        if (c.valid) {
            EXPECT_EQ(v.mode, c.mode) << c.postal << " " << c.country;
        }
    }
}

TEST(MaxiCodeDpi, TheNearestResolutionTheLowerOnATie) {
    // 80 dots per 10 mm is 203 dpi, 118 is 300.
    const int cases[][2] = {{203, 200}, {300, 300}, {250, 200}, {251, 300}, {500, 400}, {2000, 1200}, {0, 200}};
    for (const auto& c : cases) EXPECT_EQ(tg::NearestMaxiCodeDpi(c[0]), c[1]) << c[0];
}

TEST(MaxiCodeText, WithoutAPrimaryMessageTheEncoderGetsMode4AndFixedParts) {
    EXPECT_EQ(tg::MaxiCodeText(1, 2, 3, "12345", 49, 7, "hello", 1), "1 2 3 12345 049 007 \"hello\"");
    EXPECT_EQ(tg::MaxiCodeText(1, 1, 2, "999", 1, 2, "x", 0), "1 1 4 123456 840 001 \"x\"");
    EXPECT_EQ(tg::MaxiCodeText(0, 0, 2, "", 840, 0, " ", 1), "1 1 2  840 000 \" \"");
}

TEST(QrCodeData, ModeChecksAsTheDialogRunsThem) {
    struct Case {
        const char* text;
        int mode;
        bool ok;
    };
    const Case cases[] = {
        {"hello world", tg::kQrAlnum, false}, {"HELLO WORLD", tg::kQrAlnum, true},
        {"0123\r\n45", tg::kQrNumeric, true}, {"12a", tg::kQrNumeric, false},
        {">NABC", tg::kQrMixed, false},      {">N123>Axy", tg::kQrMixed, false},
        {">N123>AXY", tg::kQrMixed, true},   {">B1>>2", tg::kQrMixed, true},
        {">A1>>2", tg::kQrMixed, false},     {"N123", tg::kQrMixed, false},
        {">X12", tg::kQrMixed, false},       {">K", tg::kQrMixed, true},
        {"anything", tg::kQrByte, true},
    };
    for (const Case& c : cases) EXPECT_EQ(tg::CheckQrMixedText(c.text, c.mode), c.ok) << c.text;
}

TEST(QrCodeData, HexPairsDecodeAndAnythingElseIsRefused) {
    struct Case {
        const char* text;
        bool ok;
        const char* bytes;
    };
    const Case cases[] = {{"414243", true, "ABC"}, {"41\r\n42", true, "AB"}, {"4142a", false, ""},
                          {"41 42", false, ""},    {"4G", false, ""},         {"6a6B", true, "jk"}};
    for (const Case& c : cases) {
        std::string bytes = "x";
        EXPECT_EQ(tg::CheckHexText(c.text), c.ok) << c.text;
        EXPECT_EQ(tg::DecodeHexText(c.text, &bytes), c.ok) << c.text;
        EXPECT_EQ(bytes, c.bytes) << c.text;
    }
}

TEST(QrCodeData, MixedTextDoublesTheMarkersOfEachSegment) {
    EXPECT_EQ(tg::MixedTextFromSegments({{0, "123"}, {1, "ABC"}}), ">N123>AABC");
    EXPECT_EQ(tg::MixedTextFromSegments({{2, "a>b"}}), ">Ba>>b");
    EXPECT_EQ(tg::MixedTextFromSegments({}), "");
}

TEST(DataMatrixSizes, ColumnsComeFirst) { EXPECT_EQ(tg::FormatDmSize(8, 18), "18 * 8"); }

TEST(Pdf417Parameters, TypedValuesAreCheckedInTheirOrder) {
    struct Case {
        const char *width, *height, *rows, *level, *columns;
        bool fixed, ok;
    };
    const Case cases[] = {
        {"5", "15", "6", "0", "", false, true}, {"5", "0", "6", "0", "", false, true},
        {"5", "3", "6", "0", "", false, false}, {"0", "15", "6", "0", "", false, false},
        {"5", "15", "2", "0", "", false, false}, {"5", "15", "0", "0", "", false, true},
        {"5", "15", "6", "9", "", false, false}, {"5", "15", "6", "8", "x", true, false},
        {"5", "15", "6", "8", "7", true, true},
    };
    for (const Case& c : cases) {
        tg::Pdf417Typed t{c.width, c.height, c.rows, c.level, c.columns, c.fixed};
        tg::Pdf417Values v;
        EXPECT_EQ(tg::ReadPdfValues(t, &v), c.ok) << c.width << " " << c.height << " " << c.rows << " " << c.level;
    }
    // A symbol as wide as the label (twice half of it) doubles the rows.
    EXPECT_EQ(tg::RescaledPdfRows(6, 1000, 1000), 12);
    EXPECT_EQ(tg::RescaledPdfRows(6, 625, 1000), 8) << "7.5 rows round up";
    EXPECT_EQ(tg::RescaledPdfRows(6, 620, 1000), 7);
    EXPECT_EQ(tg::RescaledPdfRows(0, 1000, 1000), 0);
}

}  // namespace
