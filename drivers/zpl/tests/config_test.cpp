// Option words, the model table and the character sets.
#include <gtest/gtest.h>

#include <cstring>

#include "zpl_config.h"

using kormin::Config;
using kormin::DerivePrinterParameters;
using kormin::ParseModelOptions;

namespace {
Config Parse(const char* text, const char* module = "LKORMIN") {
    Config c;
    ParseModelOptions(text, module, c);
    return c;
}
}  // namespace

TEST(KorminOptions, ParsesModelFlagsAndOffsets) {
    Config c = Parse("140XI BW AX-5 AY10");
    EXPECT_EQ(c.model, 140);
    EXPECT_TRUE(c.zpl2);
    EXPECT_TRUE(c.blackWhiteBitmaps);
    EXPECT_EQ(c.xOffset, -5);
    EXPECT_EQ(c.yOffset, 10);

    Config xi2 = Parse("90XI2");
    EXPECT_EQ(xi2.model, 180);
    EXPECT_EQ(DerivePrinterParameters(xi2, false).dotsPer10mm, 236);

    Config xi = Parse("90XI");
    EXPECT_EQ(xi.model, 90);
    EXPECT_TRUE(xi.zpl2);
    kormin::ModelParams p = DerivePrinterParameters(xi, false);
    EXPECT_EQ(p.dotsPer10mm, 118);
    EXPECT_EQ(p.maxWidthDots, kormin::UnitsToDots(870, 118));
}

TEST(KorminOptions, SeparatorsAndMalformedWords) {
    Config all = Parse("C=#^~");
    EXPECT_EQ(all.fieldSeparator, '#');
    EXPECT_EQ(all.formatPrefix, '^');
    EXPECT_EQ(all.commandPrefix, '~');
    Config one = Parse("C=#");
    EXPECT_EQ(one.fieldSeparator, '#');
    EXPECT_EQ(one.formatPrefix, '^');

    Config bad = Parse("AXabc NC FOO");
    EXPECT_EQ(bad.xOffset, 0);
    EXPECT_FALSE(bad.hasPauseOverride);
    Config plain = Parse("");
    EXPECT_EQ(bad.model, plain.model);
    EXPECT_EQ(bad.zpl2, plain.zpl2);

    Config words = Parse("PMC MTD NC-2 OPCY -D LJ BFC EFF M TT R HE HS CL CDIabc CLL3 PB");
    EXPECT_EQ(words.printModeLetter, 'C');
    EXPECT_EQ(words.mediaTypeLetter, 'D');
    EXPECT_TRUE(words.hasPauseOverride);
    EXPECT_EQ(words.pauseOverride, -2);
    EXPECT_EQ(words.quantityOverride, 'Y');
    EXPECT_TRUE(words.copyToFile && words.leftJustify && words.backfeedOnCut && words.extraFileFirst &&
                words.extraMemory && words.trueType && words.resetBeforeLabel && words.he && words.hs &&
                words.clock && words.binaryShortcuts);
    EXPECT_EQ(std::string(words.clockIndicators, 3), "abc");
    EXPECT_EQ(words.clockLanguage, 3);
    EXPECT_EQ(words.formatPrefix, '\x1E');

    EXPECT_EQ(Parse("", "CPL").model, kormin::kModelCpl);
    Config r402 = Parse("R402");
    EXPECT_EQ(r402.model, 1000);
    EXPECT_TRUE(r402.centredOrigin);
    EXPECT_EQ(r402.centredOffset, -8);
}

TEST(KorminModels, EveryRowAnswersItsParameters) {
    struct Row {
        const char* options;
        int dots, widthTenths, lengthTenths, speed, density;
    };
    const Row rows[] = {
        {"90XIIII", 118, 860, 9910, 8, 61},   {"90A", 60, 800, 7620, 5, 0},
        {"90", 60, 800, 7620, 4, 0},          {"91", 118, 868, 1734, 3, 0},
        {"96XIIII", 236, 810, 5080, 4, 61},   {"105S", 80, 1040, 6410, 5, 61},
        {"105SL12", 118, 1040, 16510, 8, 61}, {"T312M", 118, 1040, 16510, 8, 61},
        {"OLD140", 80, 1280, 2540, 4, 0},     {"140", 80, 1280, 7620, 4, 0},
        {"140 M", 80, 1280, 9910, 4, 0},      {"130W", 80, 2160, 7620, 4, 0},
        {"140XIIII", 80, 1280, 9910, 12, 61}, {"160S", 80, 1600, 6410, 5, 61},
        {"170", 118, 1680, 2540, 5, 61},      {"170PAX3-12", 120, 1680, 9900, 8, 30},
        {"220", 80, 2160, 4060, 4, 0},        {"220 M", 80, 2160, 9910, 4, 0},
        {"S600", 80, 1040, 9910, 6, 61},      {"Z4000-300 M", 118, 1040, 15490, 6, 61},
        {"L6020", 118, 2060, 4000, 4, 0},     {"L6020 R600", 236, 2060, 4000, 4, 0},
        {"HERMA", 80, 2100, 1500, 4, 0},      {"140XI", 80, 1280, 7620, 7, 61},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.options);
        Config c = Parse(r.options);
        kormin::ModelParams p = DerivePrinterParameters(c, false);
        EXPECT_EQ(p.dotsPer10mm, r.dots);
        EXPECT_EQ(p.maxWidthDots, kormin::UnitsToDots(r.widthTenths, r.dots));
        EXPECT_EQ(p.maxLengthDots, kormin::UnitsToDots(r.lengthTenths, r.dots));
        EXPECT_EQ(p.maxSpeed, r.speed);
        EXPECT_EQ(p.maxDensity, r.density);
    }
    // Extra memory on continuous stock.
    EXPECT_EQ(DerivePrinterParameters(Parse("170 M"), true).maxLengthDots, kormin::UnitsToDots(31240, 118));
    EXPECT_EQ(DerivePrinterParameters(Parse("220 M"), true).maxLengthDots, kormin::UnitsToDots(53080, 80));
}

TEST(KorminModels, FontsCharsetsAndWordList) {
    Config c = Parse("140");
    EXPECT_STREQ(kormin::FindResidentFont(c, 102)->name, "C - 18x10");
    EXPECT_EQ(kormin::FindResidentFont(Parse("172PAX2"), 104)->height, 16);
    EXPECT_EQ(kormin::FindResidentFont(Parse("173PAX2"), 108)->width, 19);
    EXPECT_EQ(kormin::TranslateCharset(4, 0x92), '[');
    EXPECT_EQ(kormin::TranslateCharset(5, 0x9A), 0x23);  // first pair wins
    EXPECT_EQ(kormin::TranslateCharset(0, 0x92), 0x92);
    const char* const* words = kormin::ModelWordList();
    int n = 0, models = 0;
    for (; words[n][0]; ++n)
        if (std::strncmp(words[n], "__", 2) == 0) ++models;
    EXPECT_STREQ(words[0], "__90");
    EXPECT_STREQ(words[models - 1], "__Herma");
    EXPECT_STREQ(words[n - 1], "bw");
    EXPECT_EQ(models, 65);
}
