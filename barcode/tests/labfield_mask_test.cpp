// The labfield control's mask rules: what positions accept and show, merging
// texts into masks, date positions and the field moves.
#include <gtest/gtest.h>

#include <string>

#include "labfield_mask.h"

namespace {

using namespace strikod::labfield;

const MaskChars kDefault{};
const std::string kDate6(6, static_cast<char>(0xA4));

TEST(LabFieldMask, EmptyPositionsShowTheirSigns) {
    struct Case {
        std::string mask;
        bool digitsOnly;
        std::string shown;
    } cases[] = {
        {"^^/^^", false, "00/00"},
        {"\\\\-__", false, "AA-  "},
        {kDate6, false, "111111"},
        {"'~|*", false, "A   "},
        {"\xCF\xCF", false, "00"},
        {"ab`", false, "ab*"},
        {"\\x7`", true, "007*"},
    };
    for (const Case& c : cases) {
        Modes m;
        m.digitsOnly = c.digitsOnly;
        EXPECT_EQ(EmptyText(c.mask, kDefault, m), c.shown) << c.mask;
    }
}

TEST(LabFieldMask, PositionsAcceptTheirClass) {
    struct Case {
        char mask;
        char typed;
        bool upper, digits;
        char stored;  // 0: refused
    } cases[] = {
        {'^', '1', false, false, '1'}, {'^', 'x', false, false, 0},  {'\\', 'b', false, false, 'b'},
        {'\\', 'b', true, false, 'B'}, {'\\', 'b', false, true, 0},  {'\\', '-', false, false, 0},
        {'|', 'q', false, false, 'Q'}, {'~', '+', false, false, '+'}, {'~', ' ', false, false, ' '},
        {'~', 'a', false, false, 0},   {'_', '#', false, false, '#'}, {'*', '#', false, false, '#'},
        {'\'', '%', false, false, '%'}, {'\'', '#', false, false, 0}, {'x', 'x', false, false, 0},
    };
    for (const Case& c : cases) {
        Modes m;
        m.upperCase = c.upper;
        m.digitsOnly = c.digits;
        EXPECT_EQ(Accept(static_cast<unsigned char>(c.mask), static_cast<unsigned char>(c.typed), kDefault, m),
                  static_cast<unsigned char>(c.stored))
            << c.mask << " " << c.typed;
    }
}

TEST(LabFieldMask, TypingInAMaskMovesOnAndRefuses) {
    std::string text = EmptyText("^^/^^", kDefault, Modes{});
    int caret = TypeAt(text, "^^/^^", 0, '1', kDefault, Modes{});
    EXPECT_EQ(text, "10/00");
    EXPECT_EQ(caret, 1);
    caret = TypeAt(text, "^^/^^", caret, '2', kDefault, Modes{});
    EXPECT_EQ(caret, 3) << "the field's last position leads to the next field";
    EXPECT_EQ(TypeAt(text, "^^/^^", caret, 'x', kDefault, Modes{}), -1);
    EXPECT_EQ(text, "12/00");
}

TEST(LabFieldMask, TheSixthDateDigitMustMakeADate) {
    struct Case {
        const char* digits;
        bool accepted;
    } cases[] = {
        {"010230", false},  // 30 February
        {"000229", true},   // 29 February 2000
        {"010229", false},  // 2001 is no leap year
        {"991231", true},
        {"001302", false},
        {"000100", false},
        {"960229", true},
    };
    for (const Case& c : cases) {
        std::string text = EmptyText(kDate6, kDefault, Modes{});
        int caret = 0;
        for (int i = 0; i < 5; ++i) caret = TypeAt(text, kDate6, caret, static_cast<unsigned char>(c.digits[i]),
                                                    kDefault, Modes{});
        ASSERT_EQ(caret, 5) << c.digits;
        const int last = TypeAt(text, kDate6, caret, static_cast<unsigned char>(c.digits[5]), kDefault, Modes{});
        EXPECT_EQ(last >= 0, c.accepted) << c.digits;
        EXPECT_EQ(text == c.digits, c.accepted) << c.digits;
    }
}

TEST(LabFieldMask, LeapYears) {
    EXPECT_TRUE(IsLeapYear(2000));
    EXPECT_FALSE(IsLeapYear(1900));
    EXPECT_TRUE(IsLeapYear(2024));
    EXPECT_FALSE(IsLeapYear(2023));
}

TEST(LabFieldMask, MergingATextIntoAMask) {
    struct Case {
        std::string mask, text, merged;
    } cases[] = {
        {"^^/^^", "12345", "12/45"},
        {"^^/^^", "1x", "10/00"},
        {"^^/^^", "", ""},
        {"\\\\\\-^^", "AB", "AB"},  // an alphanumeric position ends a short text
        {"__^^", "a", "a 00"},
        {"|||", "abc", "ABC"},
    };
    for (const Case& c : cases) EXPECT_EQ(MergeIntoMask(c.mask, c.text, kDefault, Modes{}), c.merged) << c.mask;
}

TEST(LabFieldMask, FieldsAndMoves) {
    const std::string mask = "^^/^^-__";
    const Field f = FieldAt(mask, 1, kDefault);
    EXPECT_EQ(f.start, 0);
    EXPECT_EQ(f.end, 1);
    EXPECT_EQ(NextField(mask, 1, kDefault), 3);
    EXPECT_EQ(PreviousField(mask, 3, kDefault), 1);
    EXPECT_EQ(PreviousField(mask, 0, kDefault), -1);
    EXPECT_EQ(NextField(mask, 6, kDefault), -1);
    EXPECT_EQ(OffLiteral(mask, 2, kDefault), 1);
    EXPECT_EQ(OffLiteral("/^^", 0, kDefault), 1);
}

TEST(LabFieldMask, BackspaceDeleteAndInsertStayInTheField) {
    const std::string mask = "^^^/^^";
    std::string text = "123/45";
    int caret = 2;
    ASSERT_TRUE(RemoveInField(text, mask, caret, false, kDefault, Modes{}));
    EXPECT_EQ(text, "130/45");
    EXPECT_EQ(caret, 1);
    ASSERT_TRUE(RemoveInField(text, mask, caret, true, kDefault, Modes{}));
    EXPECT_EQ(text, "100/45");
    caret = 0;
    EXPECT_FALSE(RemoveInField(text, mask, caret, false, kDefault, Modes{})) << "Backspace at a field's start";
    ASSERT_TRUE(OpenInField(text, mask, 0, kDefault, Modes{}));
    EXPECT_EQ(text, "010/45");
    text = "123/45";
    EXPECT_FALSE(OpenInField(text, mask, 0, kDefault, Modes{})) << "a full field has no room";
}

TEST(LabFieldMask, ConfiguredCharactersReplaceTheDefaults) {
    MaskChars chars;
    chars.digit = '#';
    EXPECT_EQ(EmptyText("##^", chars, Modes{}), "00^");
}

TEST(LabFieldMask, FunctionKeysAndTheirLetters) {
    const unsigned char bytes[12] = {170, 171, 172, 174, 175, 176, 177, 178, 185, 186, 187, 188};
    const char letters[] = "1234SABCabce";
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(FunctionKeyByte(i), bytes[i]);
        EXPECT_EQ(FunctionByteLetter(bytes[i]), letters[i]);
    }
    EXPECT_EQ(FunctionByteLetter('A'), 0);
}

TEST(LabFieldMask, PasteCodePages) {
    struct Case {
        int charset;
        unsigned cp;
    } cases[] = {{0, 1252}, {204, 1251}, {238, 1250}, {128, 932}, {222, 874}, {77, 1252}};
    for (const Case& c : cases) EXPECT_EQ(CodePageOfCharset(c.charset), c.cp);
}

}  // namespace
