// The platform-free core: check characters, content rules, encoders, the AI
// table and the element patterns, as tables of input and expected output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "strikod_core.h"

using namespace strikod;

namespace {

std::string Bytes(std::initializer_list<int> v) {
    std::string s;
    for (int c : v) s += static_cast<char>(c);
    return s;
}

// Elements as text: modules as 1/0 for module symbols; for wide/narrow
// symbols "W"/"N" for bars, "w"/"n" for spaces, "H" for a bar 1.5 wide.
std::string Pattern(const Symbol& s) {
    std::string out;
    for (const Element& e : s.elements) {
        switch (e.width) {
            case Width::Modules: out.append(e.count, e.dark ? '1' : '0'); break;
            case Width::Narrow: out += e.dark ? 'N' : 'n'; break;
            case Width::Wide: out += e.dark ? 'W' : 'w'; break;
            case Width::WideAndHalf: out += 'H'; break;
        }
    }
    return out;
}

}  // namespace

// ---- Check characters -----------------------------------------------------

struct CheckCase {
    unsigned type, flags;
    const char* data;  // the last character is the check place
    int expected;      // 0: no check character
};

class CheckChars : public ::testing::TestWithParam<CheckCase> {};

TEST_P(CheckChars, MatchTheSymbologyRule) {
    const CheckCase& c = GetParam();
    EXPECT_EQ(static_cast<unsigned char>(CheckChar(c.type, c.flags, c.data)), c.expected) << c.data;
}

INSTANTIATE_TEST_SUITE_P(
    Table, CheckChars,
    ::testing::Values(
        CheckCase{kEan13, 0, "4006381333930", '1'}, CheckCase{kEan13, 0, "4006381333931", '1'},
        CheckCase{kEan8, 0, "96385070", '4'}, CheckCase{kUpcA, 0, "036000291450", '2'},
        CheckCase{kItf14, 0, "00012345600010", '2'}, CheckCase{kInterleaved, 0, "5", '0'},
        CheckCase{kMs7, 0, "96385079", '4'},
        CheckCase{kCode39, 0, "CODE39?", 'W'}, CheckCase{kCode39, 0, "A-B%", 'E'},
        CheckCase{kCode39Mod10, 0, "12340", '4'},
        CheckCase{kCodabar, 0, "A401560B", '+'}, CheckCase{kCodabar, 0, "40156", '6'},
        CheckCase{kCodabar, kFlagLuhn, "A12340A", '4'},
        CheckCase{kMsi, 0, "1234?", '4'}, CheckCase{kMsi, kFlagMsiMod11, "1234?", '3'},
        // A modulo 11 value of 10 has no digit: no check character.
        CheckCase{kMsi, kFlagMsiMod11, "6?", 0},
        CheckCase{kCode32, 0, "123456789", '8'}, CheckCase{kCode32, 0, "1234567", 0},
        CheckCase{kCode128, 0, "ABC", 0}, CheckCase{kUpcE, 0, "0123456", 0}, CheckCase{kCode93, 0, "AB", 0},
        CheckCase{19, 0, "123", 0}));

TEST(CheckChars, Code39Modulo43IsTheSumOfValues) {
    // 'A'..'Z' run 10..35, so a text of "%" (42) and "1" gives 43 = 0.
    EXPECT_EQ(Code39Mod43("%1?"), '0');
    EXPECT_EQ(Code39Mod43("Z?"), 'Z');
}

TEST(CheckChars, UpcEDigitComesFromItsUpcAForm) {
    EXPECT_EQ(ExpandUpcE("0123456"), "01234500006");
    EXPECT_EQ(ExpandUpcE("0123450"), "01200000345");
    EXPECT_EQ(ExpandUpcE("1123453"), "11230000045");
    EXPECT_EQ(ExpandUpcE("0123454"), "01234000005");
    EXPECT_EQ(UpcECheck("0123456"), '5');
    EXPECT_EQ(UpcECheck("2234567"), 0);
}

// ---- Per-type properties --------------------------------------------------

TEST(BarTypes, PropertiesAndQuietZones) {
    struct Row { int fixed; bool possible, compulsory; unsigned quiet; };
    const Row rows[20] = {
        {0, 1, 0, 0x0A0A}, {0, 1, 0, 0x0A0A}, {0, 1, 0, 0x0A0A}, {13, 1, 1, 0x070B}, {8, 1, 1, 0x0707},
        {0, 1, 0, 0x0A0A}, {0, 1, 0, 0x0A0A}, {0, 0, 0, 0x0A0A}, {12, 1, 1, 0x070B}, {7, 0, 0, 0x050B},
        {2, 0, 0, 0x0707}, {5, 0, 0, 0x0707}, {0, 1, 0, 0x0A0A}, {0, 0, 0, 0x0A0A}, {9, 1, 1, 0x0A0A},
        {0, 1, 1, 0x0A0A}, {0, 1, 1, 0x0A0A}, {8, 1, 1, 0x0E0E}, {14, 1, 1, 0x0A0A}, {0, 0, 0, 0},
    };
    for (unsigned t = 0; t < 20; ++t) {
        EXPECT_EQ(FixedDataLength(t), rows[t].fixed) << t;
        EXPECT_EQ(CheckDigitPossible(t), rows[t].possible) << t;
        EXPECT_EQ(CheckDigitCompulsory(t), rows[t].compulsory) << t;
        EXPECT_EQ(QuietZoneWord(t), rows[t].quiet) << t;
    }
    EXPECT_EQ(QuietZoneWord(200), 0u);
}

struct ContentCase {
    unsigned type, flags;
    std::string data;
    bool ok;
};

class Content : public ::testing::TestWithParam<ContentCase> {};

TEST_P(Content, AcceptsWhatTheSymbologyCarries) {
    const ContentCase& c = GetParam();
    EXPECT_EQ(ContentOk(c.type, c.data, c.flags), c.ok) << c.type << " " << c.data;
}

INSTANTIATE_TEST_SUITE_P(
    Table, Content,
    ::testing::Values(
        ContentCase{kCodabar, 0, "A123B", true}, ContentCase{kCodabar, 0, "12x3", false},
        ContentCase{kCodabar, 0, "A12B3", false}, ContentCase{kCodabar, kFlagLuhn, "A12$B", false},
        ContentCase{kCode39, 0, "", true}, ContentCase{kCode39, 0, "AB-12 $", true},
        ContentCase{kCode39, 0, "abc", false}, ContentCase{kInterleaved, 0, "", true},
        ContentCase{kInterleaved, 0, "12a", false}, ContentCase{kEan13, 0, "400638133393", false},
        ContentCase{kEan13, 0, "4006381333931", true}, ContentCase{kEan8, 0, "1234567", false},
        ContentCase{kMs7, 0, "12345670", true}, ContentCase{kUpcA, 0, "03600029145", false},
        ContentCase{kUpcE, 0, "1234567", true}, ContentCase{kUpcE, 0, "2234567", false},
        ContentCase{kAddOn2, 0, "12", true}, ContentCase{kAddOn5, 0, "1234", false},
        ContentCase{kCode93, 0, "Code 93!", true}, ContentCase{kCode93, 0, Bytes({'A', 1}), false},
        ContentCase{kCode32, 0, "123456789", true}, ContentCase{kCode32, 0, "12345678", false},
        ContentCase{kMsi, 0, "123456789012345", true}, ContentCase{kMsi, 0, "1234567890123456", false},
        ContentCase{kCode128, 0, "any text", true}, ContentCase{kGs1_128, kFlagAiText, "10ABC", true},
        ContentCase{kGs1_128, kFlagAiText, "01ABC", false}, ContentCase{kCode128, kFlagAiText, "10AB#", false},
        ContentCase{19, 0, "1", false}));

TEST(BarTypes, DataHasOkCheckPadsShortData) {
    std::string d = "5";
    EXPECT_FALSE(DataHasOkCheck(kMsi, d, 0));
    EXPECT_EQ(d, "50");
    d = "5";
    DataHasOkCheck(kCodabar, d, 0);
    EXPECT_EQ(d, "A0A");
    d = "A5";
    DataHasOkCheck(kCodabar, d, 0);
    EXPECT_EQ(d, "A5A");
    d = "1";
    DataHasOkCheck(kMsi, d, kFlagMsiTwo);
    EXPECT_EQ(d, "100");
}

TEST(BarTypes, MakeCheckThenDataHasOkCheck) {
    struct Case { unsigned type, flags; std::string data, made; int result; };
    const Case cases[] = {
        {kEan13, 0, "4006381333930", "4006381333931", 1},
        {kEan13, 0, "4006381333931", "4006381333931", 0},
        {kCodabar, 0, "A401560B", "A40156+B", 1},
        {kMsi, 0, "12340", "12344", 1},
        {kMsi, kFlagMsiMod11, "12340", "12343", 1},
        {kMsi, kFlagMsiTwo, "1234??", "123448", 1},
        {kMsi, kFlagMsiMod11, "60", "60", 0},  // the check would be 10: refused
        {kGs1_128, 0, "0100614141000030", "0100614141000036", 1},
        {kCode39, 0, "CODE39?", "CODE39W", 1},
        {kCode128, 0, "AB", "AB", 0},
        {kCode32, 0, "1234", "1234", 0},
    };
    for (const Case& c : cases) {
        std::string d = c.data;
        EXPECT_EQ(MakeCheckInData(c.type, c.flags, d), c.result) << c.data;
        EXPECT_EQ(d, c.made) << c.data;
        if (c.result) {
            EXPECT_TRUE(DataHasOkCheck(c.type, d, c.flags | kFlagAiText)) << c.data;
        }
    }
    std::string code93 = "TEST93";
    const unsigned ck = Code93Check(code93);
    code93 += static_cast<char>(ck & 0xFF);
    code93 += static_cast<char>(ck >> 8);
    EXPECT_TRUE(DataHasOkCheck(kCode93, code93, 0));
    code93.back() = code93.back() == 'A' ? 'B' : 'A';
    EXPECT_FALSE(DataHasOkCheck(kCode93, code93, 0));
}

// ---- Code 128 ---------------------------------------------------------------

struct C128Case {
    std::string key;
    bool fnc1;
    std::string internal;
};

class Code128Encoding : public ::testing::TestWithParam<C128Case> {};

TEST_P(Code128Encoding, IsTheShortest) {
    const C128Case& c = GetParam();
    EXPECT_EQ(EncodeCode128(c.key, c.fnc1), c.internal);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Code128Encoding,
    ::testing::Values(
        C128Case{"1234", false, Bytes({242, 140, 162, 243, 255})},
        C128Case{"12345", false, Bytes({242, 140, 162, 232, '5', 243, 255})},
        C128Case{"A12345", false, Bytes({241, 'A', '1', 231, 151, 173, 243, 255})},
        C128Case{"12", false, Bytes({242, 140, 243, 255})},
        C128Case{"123", false, Bytes({241, '1', '2', '3', 243, 255})},
        C128Case{Bytes({1, 'A'}), false, Bytes({240, 1, 232, 'A', 243, 255})},
        C128Case{Bytes({'A', 1, 'a'}), false, Bytes({241, 'A', 230, 1, 'a', 243, 255})},
        C128Case{Bytes({'A', 1, 2}), false, Bytes({241, 'A', 233, 1, 2, 243, 255})},
        C128Case{"0112345678901231", true,
                 Bytes({242, 236, 129, 140, 162, 184, 206, 218, 140, 159, 243, 255})},
        C128Case{Bytes({'0', '1', '2', '3', 170, '1', '0', 'A'}), true,
                 Bytes({242, 236, 129, 151, 236, 138, 232, 'A', 243, 255})},
        C128Case{Bytes({'x', 0xE9}), false, Bytes({241, 'x', 234, 'i', 243, 255})},
        // Explicit mode: code-set bytes typed by the operator are followed.
        C128Case{Bytes({187, '1', 'A'}), false, Bytes({242, 232, '1', 'A', 243, 255})},
        C128Case{Bytes({186, 188, 170}), false, Bytes({241, '*', 243, 255})},
        C128Case{Bytes({185, 'A', 177, 'b', 178, '1', '2'}), false,
                 Bytes({240, 'A', 232, 'b', 231, 140, 243, 255})}));

TEST(Code128, TooLongTextIsRefused) {
    EXPECT_FALSE(EncodeCode128(std::string(83, 'A'), false).empty());
    EXPECT_TRUE(EncodeCode128(std::string(84, 'A'), false).empty());
    EXPECT_TRUE(EncodeCode128(std::string(42, '\xE9'), false).empty());  // each byte counts two
}

TEST(Code128, CheckValueIsWeightedSumModulo103) {
    // START B (104) + 'A'(33)x1 + 'B'(34)x2 = 205 -> 102
    EXPECT_EQ(Code128CheckValue(Bytes({241, 'A', 'B', 243, 255})), 205 % 103);
    // START C (105) + 12 x1 + 34 x2 = 185 -> 82
    EXPECT_EQ(Code128CheckValue(Bytes({242, 140, 162, 243, 255})), 82);
}

TEST(Code128, CharacterClassCounts) {
    const uint8_t text[] = {1, 2, 'a', 3, 0};
    EXPECT_EQ(ControlCharsBeforeLowercase(text), 2);
    const uint8_t t2[] = {'@', 'a', ' ', 5, 'b', 0};
    EXPECT_EQ(LowercaseCharsBeforeControl(t2), 2);
}

TEST(Code128, SymbolHasElevenModulesPerCharacter) {
    Symbol s;
    ASSERT_TRUE(BuildCode128(Bytes({242, 140, 162, 243, 255}), s));
    EXPECT_EQ(s.modules, 11 * 5 + 2);
    // START C, 12, 34, check 82, stop
    EXPECT_EQ(Pattern(s), "11010011100" "10110011100" "10001011000" "10010011110" "1100011101011");
    EXPECT_FALSE(BuildCode128(Bytes({'A', 243, 255}), s));  // no start
    EXPECT_FALSE(BuildCode128(Bytes({241, 'A'}), s));       // no end
}

// ---- GS1-128 ----------------------------------------------------------------

TEST(Gs1, TableHas119RecordsAndATerminator) {
    EXPECT_EQ(kAiTable[kAiCount].ai, nullptr);
    EXPECT_EQ(kAiTable[kAiCount].codeLength, 0);
    for (int i = 0; i < kAiCount; ++i) ASSERT_NE(kAiTable[i].ai, nullptr) << i;
    EXPECT_STREQ(kAiTable[0].ai, "00");
    EXPECT_STREQ(kAiTable[18].ai, "30");
    EXPECT_STREQ(kAiTable[19].ai, "310");
    EXPECT_STREQ(kAiTable[72].ai, "37");
    EXPECT_STREQ(kAiTable[108].ai, "8102");
    EXPECT_STREQ(kAiTable[118].ai, "99");
    struct Row { const char* ai; int code, data, numeric, variable, predefined, aiLength; };
    const Row rows[] = {
        {"00", 2, 18, 1, 0, 1, 0}, {"10", 2, 20, 0, 1, 0, 0},  {"23", 3, 20, 1, 1, 0, 0},
        {"252", 3, 30, 1, 0, 0, 0}, {"3102", 4, 6, 1, 0, 1, 0}, {"391", 7, 15, 1, 1, 0, 0},
        {"421", 6, 9, 0, 0, 0, 3}, {"423", 6, 12, 1, 1, 0, 3}, {"703", 7, 27, 0, 1, 0, 4},
        {"8003", 18, 16, 0, 1, 0, 4}, {"8008", 12, 4, 1, 1, 0, 4}, {"8102", 4, 2, 1, 0, 0, 0},
    };
    for (const Row& r : rows) {
        const int i = FindAi(reinterpret_cast<const uint8_t*>(r.ai));
        ASSERT_GE(i, 0) << r.ai;
        const AiRecord& a = kAiTable[i];
        EXPECT_EQ(a.codeLength, r.code) << r.ai;
        EXPECT_EQ(a.dataLength, r.data) << r.ai;
        EXPECT_EQ(a.numeric, r.numeric) << r.ai;
        EXPECT_EQ(a.variable, r.variable) << r.ai;
        EXPECT_EQ(a.predefined, r.predefined) << r.ai;
        EXPECT_EQ(a.aiLength, r.aiLength) << r.ai;
    }
}

TEST(Gs1, FieldsAreWalkedOneByOne) {
    const std::string text = Bytes({170, '1', '0', 'A', 'B', 'C', 170, '1', '7', '9', '9', '1', '2', '3', '1'});
    AiField f;
    ASSERT_TRUE(NextAiField(text, 0, f));
    EXPECT_STREQ(kAiTable[f.index].ai, "10");
    EXPECT_EQ(f.data, "ABC");
    EXPECT_EQ(f.aiPos, 1u);
    ASSERT_TRUE(NextAiField(text, f.next, f));
    EXPECT_STREQ(kAiTable[f.index].ai, "17");
    EXPECT_EQ(f.data, "991231");
    EXPECT_FALSE(NextAiField(text, f.next, f));
    EXPECT_FALSE(NextAiField("77ABC", 0, f));
    EXPECT_FALSE(NextAiField(Bytes({170, 170}), 0, f));
    // Fixed digits belong to the field: 3102 is AI 310 with 2 decimals.
    ASSERT_TRUE(NextAiField("3102001234", 0, f));
    EXPECT_EQ(f.data, "2001234");
}

TEST(Gs1, CheckDigitsOfAi00To02) {
    std::string t = "01" "0061414100003" "0";
    EXPECT_EQ(CalcAiCheckDigits(t), 2);
    EXPECT_EQ(t, "0100614141000036");
    t = "00" "00614141123456789" "0" "10ABC";
    EXPECT_EQ(CalcAiCheckDigits(t), 2);
    EXPECT_EQ(t, "00006141411234567890" "10ABC");
    t = "0100614141000030" + Bytes({170}) + "02" "1234567890123" "0";
    EXPECT_EQ(CalcAiCheckDigits(t), 19);
    EXPECT_EQ(t.substr(0, 16), "0100614141000036");
    t = "10ABC";
    EXPECT_EQ(CalcAiCheckDigits(t), -1);
}

TEST(Gs1, HumanReadableByAi) {
    struct Case { std::string in; bool byAi, quoted; std::string out; };
    const Case cases[] = {
        {"3102001234", true, false, "(3102)001234"},
        {"0100614141000036" + Bytes({170}) + "10ABC", true, false, "(01)00614141000036(10)ABC"},
        {"421276123", true, false, "(421)276123"},
        {Bytes({170}) + "10AB" + Bytes({188, 'x'}), false, false, "10ABx"},
        {"10AB" + Bytes({175, 'y'}), true, true, "(10)ABy"},
        {"X10A", true, false, "X(10)A"},
    };
    for (const Case& c : cases) EXPECT_EQ(HumanReadableGs1(c.in, c.byAi, c.quoted), c.out) << c.in;
}

// ---- Code 93 ----------------------------------------------------------------

TEST(Code93, InternalFormUsesFullAsciiShifts) {
    struct Case { std::string in; std::string out; bool ok; };
    const Case cases[] = {
        {"a", Bytes({0x84, 0x83, 'A'}), true},
        {"AB-1", Bytes({0x84, 'A', 'B', '-', '1'}), true},
        {"!:@", Bytes({0x84, 0x82, 'A', 0x82, 'Z', 0x81, 'V'}), true},
        {Bytes({'A', 9}), Bytes({'A', 9}), false},
    };
    for (const Case& c : cases) {
        bool ok = !c.ok;
        EXPECT_EQ(InternalCode93(c.in, ok), c.out) << c.in;
        EXPECT_EQ(ok, c.ok) << c.in;
    }
}

TEST(Code93, TwoCheckCharactersModulo47) {
    // "A" (10): C = 10 x 1 = 10 ("A"); K = 10 x 1 + 10 x 2 = 30 ("U").
    EXPECT_EQ(Code93Check("A"), (unsigned('U') << 8) | unsigned('A'));
    // Shift characters count 43 to 46: "+A" for "a": C = 10 + 46 x 2 = 102 % 47 = 8,
    // K = 8 + 10 x 2 + 46 x 3 = 166 % 47 = 25 ("P").
    EXPECT_EQ(Code93Check(Bytes({0x83, 'A'})), (unsigned('P') << 8) | unsigned('8'));
}

// ---- Element patterns -------------------------------------------------------

struct PatternCase {
    const char* name;
    Symbol symbol;
    std::string pattern;
};

TEST(Patterns, NonDecodableSymbologiesMatchTheirTables) {
    Symbol msi, ms7;
    ASSERT_TRUE(BuildMsi("12", false, msi));
    ASSERT_TRUE(BuildEan8("12345670", ms7, true));
    const PatternCase cases[] = {
        // MSI: start 110, 1 = 110, 0 = 100, stop 1001.
        {"MSI", msi, "110" "100100100110" "100100110100" "1001"},
        // Industrial 2 of 5: bars carry the digit, every space narrow.
        {"Industrial", BuildIndustrial("1"), "NnNn" "WnNnNnNnWn" "WnN"},
        // Matrix 2 of 5: 1.5-wide start bar, digits on bars and spaces.
        {"Matrix", BuildMatrix("1"), "HnNnNn" "WnNnWn" "HnNnN"},
        {"Interleaved", BuildInterleaved("12"), "NnNn" "WnNwNnNnWw" "WnN"},
        {"Codabar", BuildCodabar("1"), "NnWwNwNn" "NnNnWwNn" "NnWwNwNn"},
        // MS7: EAN-8 structure, centre guard not lengthened.
        {"MS7", ms7, "101" "0011001" "0010011" "0111101" "0100011" "01010" "1001110" "1010000" "1000100"
                     "1110010" "101"},
    };
    for (const PatternCase& c : cases) EXPECT_EQ(Pattern(c.symbol), c.pattern) << c.name;
    // Only the start and end guards are lengthened in MS7; EAN-8 also has its centre guard.
    Symbol ean8;
    ASSERT_TRUE(BuildEan8("12345670", ean8, false));
    auto guarded = [](const Symbol& s) {
        int n = 0;
        for (const Element& e : s.elements) n += e.guard == 5;
        return n;
    };
    EXPECT_EQ(guarded(ms7), 4);
    EXPECT_EQ(guarded(ean8), 6);
}

TEST(Patterns, BadDigitCutsTwoOfFiveShort) {
    Symbol s = BuildIndustrial("1x2");
    EXPECT_TRUE(s.broken);
    EXPECT_EQ(Pattern(s), "NnNn" "WnNnNnNnWn");
    EXPECT_TRUE(BuildMatrix("A").broken);
    EXPECT_TRUE(BuildInterleaved("1A").broken);
}

TEST(Patterns, InterleavedOddLengthGetsALeadingZeroButKeepsItsText) {
    Symbol odd = BuildInterleaved("123"), even = BuildInterleaved("0123");
    EXPECT_EQ(Pattern(odd), Pattern(even));
    EXPECT_EQ(odd.text, "123");
}

TEST(Patterns, CodabarIsNormalisedWithStartAndStop) {
    EXPECT_EQ(BuildCodabar("1234").text, "A1234A");
    EXPECT_EQ(BuildCodabar("b12b").text, "b12b");
    CodabarText t = NormaliseCodabar("12x3");
    EXPECT_EQ(t.text, "A123A");
    EXPECT_FALSE(t.valid);
}

TEST(Patterns, Code32IsNineDigitsInBase32) {
    EXPECT_EQ(Code32Base32("000000000"), "000000");
    EXPECT_EQ(Code32Base32("000000031"), "00000Z");
    EXPECT_EQ(Code32Base32("000000032"), "000010");
    EXPECT_EQ(Code32Base32("123456788"), "3PRM8N");
}

// ---- Lengths ----------------------------------------------------------------

TEST(Lengths, FollowTheModuleCounts) {
    struct Case { unsigned type, ratio; int module; std::string data; bool hr; unsigned tf, lq, rq; int length; };
    const Case cases[] = {
        {kCode128, 30, 2, "1234", false, 0, 0, 0, (11 * 5 + 2) * 2},
        {kGs1_128, 30, 2, "1234", false, 0, 10, 10, (11 * 6 + 2) * 2 + 40},
        {kEan13, 30, 3, "4006381333931", false, 0, 11, 7, 95 * 3 + 18 * 3},
        {kEan13, 30, 3, "4006381333931", true, 0, 0, 0, 285 + 34},
        {kUpcA, 30, 2, "036000291452", true, 0x0101, 0, 0, 190 + 17 + 17},
        {kUpcE, 30, 2, "0123456", true, 0x0100, 0, 0, 102 + 22},
        {kCode39, 30, 2, "AB", false, 0, 0, 0, (3 * 30 + 70) * 2 * 2 / 10 + (6 * 30 + 130) * 2 / 10},
        {kCode39, 25, 3, "AB", false, 0, 0, 0, MulDivNear((3 * 27 + 70) * 2 + 6 * 27 + 130, 3, 10)},
        {kInterleaved, 30, 2, "123", false, 0, 0, 0, MulDivNear(9 * 30 + 120 + 60, 2, 10)},
        {kMsi, 30, 2, "12", false, 0, 0, 0, 31 * 2},
        {kCode93, 30, 2, "a", false, 0, 0, 0, (9 * 2 + 37) * 2},
        {kCode32, 30, 2, "123456788", false, 0, 0, 0, MulDivNear(24 * 30 + 550, 2, 10)},
        {kCodabar, 30, 2, "1", false, 0, 0, 0, MulDivNear((2 + 6) * 30 + 180 - 20, 2, 10)},
        {19, 30, 2, "1", false, 0, 10, 10, 40},
        {kCode39, 30, 2, "", false, 0, 10, 10, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SymbolLength(c.type, c.ratio, c.module, c.data, c.hr, c.tf, c.lq, c.rq), c.length)
            << c.type << " " << c.data;
}

TEST(Lengths, Heights) {
    EXPECT_EQ(SymbolHeight(kCode39, true, 100, 200), 125);
    EXPECT_EQ(SymbolHeight(kEan13, false, 100, 200), 110);
    EXPECT_EQ(SymbolHeight(kEan8, false, 100, 300), 115);
    EXPECT_EQ(SymbolHeight(kCode128, false, 100, 200), 100);
}
