// Headless checks of the encoder core: error correction, text, messages, grid, pixels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "maxicode_render.h"
#include "maxicode_symbol.h"
#include "reed_solomon.h"

using namespace octilo;

namespace {

std::vector<uint8_t> Cw(std::initializer_list<int> v) { return std::vector<uint8_t>(v.begin(), v.end()); }

void ExpectSyndromesZero(const std::vector<uint8_t>& block, int checks) {
    for (int p = 1; p <= checks; ++p) EXPECT_EQ(RsSyndrome(block.data(), block.size(), p), 0) << "power " << p;
}

TEST(Gf64, FieldPolynomial) {
    EXPECT_EQ(gf64::Exp(6), 3);   // x^6 = x + 1
    EXPECT_EQ(gf64::Exp(63), 1);  // the multiplicative group has order 63
    std::set<int> seen;
    for (int i = 0; i < 63; ++i) seen.insert(gf64::Exp(i));
    EXPECT_EQ(seen.size(), 63u);  // alpha is primitive
    EXPECT_EQ(gf64::Mul(gf64::Exp(40), gf64::Exp(30)), gf64::Exp(7));
}

TEST(ReedSolomon, EncodedBlocksHaveZeroSyndromes) {
    std::srand(7);
    for (auto shape : {std::pair<size_t, int>{10, 10}, {42, 20}, {3, 1}}) {
        RsBlockEncoder enc(shape.first, shape.second);
        for (int round = 0; round < 20; ++round) {
            std::vector<uint8_t> block(shape.first + shape.second);
            for (size_t i = 0; i < shape.first; ++i) block[i] = static_cast<uint8_t>(std::rand() & 63);
            enc.Encode(block.data(), block.data() + shape.first);
            ExpectSyndromesZero(block, shape.second);
            block[round % block.size()] ^= 1 + round % 62;  // one wrong codeword shows
            EXPECT_NE(RsSyndrome(block.data(), block.size(), 1), 0);
        }
    }
}

TEST(ReedSolomon, OneCheckIsTheValueAtAlpha) {
    // With one check codeword c: d0 x^2 + d1 x + d2 + ... evaluated so that the
    // block vanishes at alpha, i.e. c = d0 a^3 + d1 a^2 + d2 a.
    RsBlockEncoder enc(3, 1);
    const uint8_t data[3] = {5, 0, 1};
    uint8_t c = 0;
    enc.Encode(data, &c);
    EXPECT_EQ(c, gf64::Mul(5, gf64::Exp(3)) ^ gf64::Exp(1));
}

TEST(ReedSolomon, SymbolBlocksInterleave) {
    MaxiCodeInput in;
    in.mode = 4;
    in.message = "ERROR CORRECTION 0123456789 abc";
    Codewords cw;
    ASSERT_GE(BuildDataCodewords(in, cw), 0);
    AddErrorCorrection(cw);
    ExpectSyndromesZero(std::vector<uint8_t>(cw.begin(), cw.begin() + 20), 10);
    for (int half = 0; half < 2; ++half) {
        std::vector<uint8_t> block;
        for (int i = 20 + half; i < kCodewordCount; i += 2) block.push_back(cw[i]);
        ASSERT_EQ(block.size(), 62u);
        ExpectSyndromesZero(block, 20);
    }
}

TEST(InputText, FieldsAndMessage) {
    struct Case {
        const char* text;
        int number, count, mode;
        const char* postal;
        int country, service;
        const char* message;
    } cases[] = {
        {"1 1 4 123456 840 001 \"HELLO 123456789\"", 1, 1, 4, "123456", 840, 1, "HELLO 123456789"},
        {"2 3 3 EC1A1A 826 066 \"a \"b\" c\"", 2, 3, 3, "EC1A1A", 826, 66, "a "},
        {"1 1 2 000000000 840 1 \"unterminated", 1, 1, 2, "000000000", 840, 1, "unterminated"},
        {"  5   6  ", 5, 6, 2, "", 1, 1, ""},
        {"1 x 4 123 840 1 \"m\"", 1, 1, 2, "", 1, 1, "m"},  // reading stops at "x"
        {"", 1, 1, 2, "", 1, 1, ""},
    };
    for (const Case& c : cases) {
        MaxiCodeInput in = ParseMaxiCodeText(c.text, std::string(c.text).size());
        EXPECT_EQ(in.symbolNumber, c.number) << c.text;
        EXPECT_EQ(in.symbolCount, c.count) << c.text;
        EXPECT_EQ(in.mode, c.mode) << c.text;
        EXPECT_EQ(in.postalCode, c.postal) << c.text;
        EXPECT_EQ(in.countryCode, c.country) << c.text;
        EXPECT_EQ(in.serviceClass, c.service) << c.text;
        EXPECT_EQ(in.message, c.message) << c.text;
    }
    // Only the given length counts.
    EXPECT_EQ(ParseMaxiCodeText("1 1 6 1 1 1 \"ABCDEF\"", 16).message, "ABC");
}

TEST(Compaction, CodeSetChanges) {
    const struct {
        std::string text;
        std::vector<uint8_t> codewords;
    } cases[] = {
        {"AZ :", Cw({1, 26, 32, 58})},
        {"Ab", Cw({1, 59, 2})},                     // single lower-case: shift B
        {"Abc", Cw({1, 63, 2, 3})},                 // two in a row: latch B
        {"abC", Cw({63, 1, 2, 59, 3})},             // back to A: one shift
        {"abCD", Cw({63, 1, 2, 56, 3, 4})},         // two
        {"abCDE", Cw({63, 1, 2, 57, 3, 4, 5})},     // three
        {"abCDEF", Cw({63, 1, 2, 63, 3, 4, 5, 6})},  // four: latch A
        {"\xc0\xc1\xc2\xc3", Cw({60, 60, 0, 1, 2, 3})},          // four of set C lock it
        {"\xc0\xc1\xc2", Cw({60, 0, 60, 1, 60, 2})},             // three are shifted one by one
        {"\xe0\xe1\xe2\xe3!", Cw({61, 61, 0, 1, 2, 3, 58, 59, 53})},  // "!" from D by way of A
        {"\xc0\xc1\xc2\xc3;", Cw({60, 60, 0, 1, 2, 3, 58, 59, 37})},  // ";" from C by way of A
        {"\xc0\xc1\xc2\xc3" "a", Cw({60, 60, 0, 1, 2, 3, 63, 1})},    // latch B from C
        {"\x01\x02\x03\x04" "A", Cw({62, 62, 1, 2, 3, 4, 58, 1})},
        {"\xc0\xc1\xc2\xc3\xe0", Cw({60, 60, 0, 1, 2, 3, 61, 0})},    // D from C: shift
        {"ab\r", Cw({63, 1, 2, 59, 0})},            // carriage return goes to A
        {"\x01\x02\x03\x04\r", Cw({62, 62, 1, 2, 3, 4, 13})},     // ... but E has its own
        {std::string("AB\0CD", 5), Cw({1, 2})},     // the text ends at byte 0
    };
    for (const auto& c : cases) EXPECT_EQ(MaxiCode_CompactText(c.text), c.codewords) << c.text;
}

TEST(Compaction, NumericRuns) {
    // 123456789 = 7 * 64^4 + 22 * 64^3 + 60 * 64^2 + 52 * 64 + 21
    EXPECT_EQ(MaxiCode_CompactText("123456789"), Cw({31, 7, 22, 60, 52, 21}));
    EXPECT_EQ(MaxiCode_CompactText("12345678"), Cw({49, 50, 51, 52, 53, 54, 55, 56}));
    EXPECT_EQ(MaxiCode_CompactText("000000000A"), Cw({31, 0, 0, 0, 0, 0, 1}));
    // A run inside set B keeps the set.
    // 999999999 = 59 * 64^4 + 38 * 64^3 + 44 * 64^2 + 39 * 64 + 63
    EXPECT_EQ(MaxiCode_CompactText("ab999999999c"), Cw({63, 1, 2, 31, 59, 38, 44, 39, 63, 3}));
}

TEST(Messages, PrimaryAndSecondary) {
    Codewords cw;
    MaxiCodeInput in;
    in.mode = 4;
    in.message = "123456789";
    EXPECT_EQ(BuildDataCodewords(in, cw), 93 - 6);
    EXPECT_EQ(std::vector<uint8_t>(cw.begin(), cw.begin() + 10), Cw({4, 31, 7, 22, 60, 52, 21, 63, 33, 33}));

    in.symbolNumber = 2;
    in.symbolCount = 3;
    in.message = "A";
    BuildDataCodewords(in, cw);
    EXPECT_EQ(std::vector<uint8_t>(cw.begin(), cw.begin() + 4), Cw({4, 33, 10, 1}));

    // Mode 2: mode in the low 4 bits, then 30 bits of postal number, 6 of length,
    // 10 of country, 10 of class, lowest bit first.
    in = MaxiCodeInput{};
    in.postalCode = "123456789";
    in.countryCode = 840;
    in.serviceClass = 1;
    in.message = "Z";
    EXPECT_EQ(BuildDataCodewords(in, cw), 84 - 1);
    uint64_t bits = 0;
    for (int i = 9; i >= 0; --i) bits = (bits << 6) | cw[i];
    EXPECT_EQ(bits & 15, 2u);
    EXPECT_EQ((bits >> 4) & ((1u << 30) - 1), 123456789u);
    EXPECT_EQ((bits >> 34) & 63, 9u);
    EXPECT_EQ((bits >> 40) & 1023, 840u);
    EXPECT_EQ((bits >> 50) & 1023, 1u);
    EXPECT_EQ(cw[20], 26);  // secondary starts at codeword 20
    EXPECT_EQ(cw[21], 63);
    EXPECT_EQ(cw[22], 33);

    // Mode 3: six characters, first most significant, short codes end in spaces.
    in.mode = 3;
    in.postalCode = "B1050";
    BuildDataCodewords(in, cw);
    bits = 0;
    for (int i = 9; i >= 0; --i) bits = (bits << 6) | cw[i];
    const uint64_t postal = (bits >> 4) & ((1ull << 36) - 1);
    EXPECT_EQ(postal >> 30, 2u);         // "B"
    EXPECT_EQ((postal >> 24) & 63, 49u);  // "1"
    EXPECT_EQ(postal & 63, 32u);          // padding space
}

TEST(Messages, Capacity) {
    Codewords cw;
    MaxiCodeInput in;
    in.mode = 6;
    in.message = std::string(93, 'A');
    EXPECT_EQ(BuildDataCodewords(in, cw), 0);
    in.message += "A";
    EXPECT_EQ(BuildDataCodewords(in, cw), -1);
    in.mode = 3;
    in.message = std::string(84, 'A');
    EXPECT_EQ(BuildDataCodewords(in, cw), 0);
    in.symbolCount = 2;  // the two structured append codewords need room too
    EXPECT_EQ(BuildDataCodewords(in, cw), -2);
}

TEST(Grid, EveryBitHasItsOwnPosition) {
    std::set<int> used;
    for (GridPos p : BitPositions()) {
        ASSERT_LT(p.row, kGridRows);
        ASSERT_LT(p.column, kGridColumns);
        EXPECT_TRUE(p.column < 29 || p.row % 2 == 0) << "odd rows have 29 positions";
        used.insert(p.row * kGridColumns + p.column);
    }
    EXPECT_EQ(used.size(), 864u);

    ModuleGrid grid;
    EXPECT_EQ(MaxiCode_EncodeMessage(1, 1, 2, "12345", 840, 1, "A", grid), 83);
    EXPECT_EQ(MaxiCode_EncodeMessage(1, 1, 4, "", 0, 0, std::string(94, 'A'), grid), -1);
    ASSERT_EQ(MaxiCode_EncodeMessage(1, 1, 4, "", 0, 0, "A", grid), 92);
    int reserved = 0;
    for (uint8_t v : grid) reserved += v == kReserved;
    EXPECT_EQ(reserved, 16 + 90);  // missing positions and the finder area
    EXPECT_EQ(grid[0 * 30 + 28], kDark);   // orientation
    EXPECT_EQ(grid[16 * 30 + 7], kLight);
    EXPECT_EQ(grid[16 * 30 + 15], kReserved);
}

TEST(Pixels, LayoutsAndSprites) {
    for (int dpi : {200, 300, 400, 600, 1200}) {
        const RenderLayout* l = FindLayout(dpi);
        ASSERT_NE(l, nullptr);
        EXPECT_LE(static_cast<size_t>(l->width) * l->height, kWorkBufferBytes);
    }
    EXPECT_EQ(FindLayout(250), nullptr);
    EXPECT_EQ(FindLayout(1200)->finderRight - FindLayout(1200)->finderLeft, 368);

    // One module's pixels, summed from the sprite rows of each resolution.
    const struct { int dpi, pixels, firstRow, lastRow; } sprites[] = {
        {200, 30, 1, 7}, {300, 66, 2, 11}, {400, 128, 2, 15}, {600, 276, 4, 23}, {1200, 1128, 8, 47}};
    for (const auto& sp : sprites) {
        const RenderLayout& l = *FindLayout(sp.dpi);
        ModuleGrid one;
        one.fill(kLight);
        one[0] = kDark;
        std::vector<uint8_t> buffer(kWorkBufferBytes);
        DrawModules(one, l, buffer.data());
        int set = 0, first = -1, last = -1;
        for (int y = 0; y < l.height; ++y)
            for (int x = 0; x < l.width; ++x)
                if (buffer[static_cast<size_t>(y) * l.width + x]) {
                    ++set;
                    if (first < 0) first = y;
                    last = y;
                }
        EXPECT_EQ(set, sp.pixels) << sp.dpi;
        EXPECT_EQ(first, sp.firstRow) << sp.dpi;
        EXPECT_EQ(last, sp.lastRow) << sp.dpi;
    }

    // 300 dpi: a dark module at row 1, column 0 sits at x 5 (odd row), y 9.
    const RenderLayout& l = *FindLayout(300);
    ModuleGrid grid;
    grid.fill(kLight);
    grid[1 * kGridColumns + 0] = kDark;
    std::vector<uint8_t> buffer(kWorkBufferBytes, 7);
    DrawModules(grid, l, buffer.data());
    auto at = [&](int x, int y) { return buffer[static_cast<size_t>(y) * l.width + x]; };
    int set = 0;
    for (int y = 0; y < l.height; ++y)
        for (int x = 0; x < l.width; ++x) set += at(x, y);
    EXPECT_EQ(set, 3 + 5 + 7 + 4 * 9 + 7 + 5 + 3);
    for (int y = 9 + 5; y <= 9 + 8; ++y) {  // the widest sprite rows
        EXPECT_EQ(at(5, y), 0);
        EXPECT_EQ(at(6, y), 1);
        EXPECT_EQ(at(14, y), 1);
        EXPECT_EQ(at(15, y), 0);
    }
    EXPECT_EQ(at(9, 9 + 1), 0);   // sprite rows 0, 1 empty
    EXPECT_EQ(at(9, 9 + 2), 1);   // row 2: columns 4-6
    EXPECT_EQ(at(12, 9 + 2), 0);
}

}  // namespace
