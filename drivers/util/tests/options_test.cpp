#include <gtest/gtest.h>

#include <string>

#include "tg_driver_util.h"

using namespace tgdrv;

TEST(OptionStrings, QuotedEscapes) {
    struct Case { const char* in; std::string out; int rest; } cases[] = {
        {"a\\x41\\q", "aA\\q", 7},
        {"say \\\"hi\\\"\" tail", "say \"hi\"", 11},
        {"\\n\\r\\t\\\\", std::string("\n\r\t\\"), 8},
        {"\\xZ1b\"", "Z1b", 6},
        {"\\xff", "\xff", 4},
    };
    for (const auto& c : cases) {
        char out[64];
        int length = -1;
        const char* rest = OptReadQuoted(&length, out, sizeof out, c.in);
        EXPECT_EQ(std::string(out, length), c.out) << c.in;
        EXPECT_EQ(rest - c.in, c.rest) << c.in;
    }
}

TEST(OptionStrings, QuotedCopyStaysInsideTheBuffer) {
    char out[5];
    int length = 0;
    OptReadQuoted(&length, out, sizeof out, "abcdefgh\"");
    EXPECT_EQ(length, 4);
    EXPECT_STREQ(out, "abcd");
}

TEST(OptionStrings, Tokens) {
    char out[32];
    const char* p = OptReadToken(out, sizeof out, "  SPEED=4 \"my name\" X;Y", ';');
    EXPECT_STREQ(out, "SPEED");
    p = OptReadToken(out, sizeof out, p, ';');
    EXPECT_STREQ(out, "4");
    p = OptReadToken(out, sizeof out, p, ';');
    EXPECT_STREQ(out, "my name");
    p = OptReadToken(out, sizeof out, p, ';');
    EXPECT_STREQ(out, "X");
    p = OptReadToken(out, sizeof out, p, ';');
    EXPECT_STREQ(out, "Y");
    EXPECT_EQ(*p, '\0');  // never past the end
    EXPECT_EQ(*OptReadToken(out, sizeof out, p, 0), '\0');
}

TEST(OptionStrings, Digits) {
    std::uint8_t b = 0;
    EXPECT_EQ(OptParseHexByte("aF", &b), 1);
    EXPECT_EQ(b, 0xAF);
    EXPECT_EQ(OptParseHexByte("G0", &b), 0);
    EXPECT_EQ(OptParseHexByte("1", &b), 0);
    EXPECT_EQ(OptHexDigit('f'), 15);
    EXPECT_EQ(OptHexDigit('g'), -1);
    EXPECT_EQ(OptDecimalDigit('7'), 7);
    EXPECT_EQ(OptDecimalDigit('a'), -1);
    EXPECT_EQ(OptUpperChar('q'), 'Q');
    EXPECT_EQ(OptUpperChar('\xe4'), '\xc4');
}
