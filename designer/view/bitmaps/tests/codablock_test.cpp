// Codablock F: the encoder's rows, check characters and refusals, and the
// rows drawn through Strikod read back one by one as Code 128 by an outside
// decoder.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "oracle.h"
#include "pixels.h"
#include "tg_codablock.h"
#include "tg_symbol_bitmaps.h"
#include "tg_view_driver.h"
#include "tg_view_bitmaps_no_program.h"

namespace {

struct Rows {
    std::vector<std::uint8_t> buffer = std::vector<std::uint8_t>(tg::kCodablockRowBufferBytes, 0);
    int columns = 10;
    int count = 0;
    const std::uint8_t* Row(int r) const { return buffer.data() + tg::CodablockRowStride(columns) * r; }
    std::uint8_t Data(int r, int i) const { return Row(r)[3 + i]; }
};

Rows Encode(const std::string& text, int columns = 10, int eanUcc = 0) {
    Rows r;
    r.columns = columns;
    r.count = tg::CodablockEncode(r.buffer.data(), text.c_str(), eanUcc, columns);
    return r;
}

// Σ c·(p+1) and Σ c·p mod 86 over the values given.
std::pair<int, int> Checks(const std::vector<int>& values) {
    int k1 = 0, k2 = 0;
    for (std::size_t p = 0; p < values.size(); ++p) {
        k1 = (k1 + values[p] * static_cast<int>(p + 1)) % 86;
        k2 = (k2 + values[p] * static_cast<int>(p)) % 86;
    }
    return {k1, k2};
}

TEST(CodablockEncoder, RowsAndTheirIndicators) {
    // A text of one row still gives two: the second holds padding and K1, K2.
    const Rows one = Encode("AB");
    ASSERT_EQ(one.count, 2);
    EXPECT_EQ(one.Row(0)[0], tg::kCbStartA);
    EXPECT_EQ(one.Row(0)[1], tg::kCbCodeB);
    EXPECT_EQ(one.Row(0)[2], tg::CodablockRowIndicator(0, false, 2));
    EXPECT_EQ(one.Row(0)[2], 2 + 94) << "two rows in set B: value 64";
    EXPECT_EQ(one.Row(1)[2], 1 + 42) << "row 1 in set B: value 11";
    EXPECT_EQ(one.Row(0)[3 + 10], tg::kCbStop);
    EXPECT_EQ(one.Row(0)[4 + 10], tg::kCbEnd);

    // Ten columns a row: 18 characters end with room for K1 and K2 in the
    // second row, 19 leave one free position and need a third.
    const std::string letters = "ABCDEFGHIJKLMNOPQRS";
    EXPECT_EQ(Encode(letters.substr(0, 18)).count, 2);
    EXPECT_EQ(Encode(letters).count, 3);

    // Digits start row 0 in set C, two to a position.
    const Rows digits = Encode("1234567890");
    EXPECT_EQ(digits.Row(0)[1], tg::kCbCodeC);
    EXPECT_EQ(digits.Row(0)[2], 2 + 126) << "two rows in set C: value 0";
    const std::vector<std::uint8_t> pairs = {128 + 12, 128 + 34, 128 + 56, 128 + 78, 128 + 90};
    EXPECT_EQ(std::vector<std::uint8_t>(digits.Row(0) + 3, digits.Row(0) + 8), pairs);

    // The indicators of the largest symbol, and what none may carry.
    EXPECT_EQ(tg::CodablockRowIndicator(0, false, 44), 42);
    EXPECT_EQ(tg::CodablockRowIndicator(0, true, 44), 170);
    EXPECT_EQ(tg::CodablockRowIndicator(43, true, 2), 213);
    EXPECT_EQ(tg::CodablockRowIndicator(44, false, 2), tg::kCbNoIndicator);
    EXPECT_EQ(tg::CodablockRowIndicator(0, false, 1), tg::kCbNoIndicator);
    EXPECT_EQ(tg::CodablockModules(10), 167);
}

TEST(CodablockEncoder, SetChanges) {
    struct Case {
        const char* text;
        std::vector<std::uint8_t> row0;  // the first data positions
    };
    const Case cases[] = {
        // Set A (a control character first): lower case followed by more
        // switches to B, a single one before a control character is shifted.
        {"\x01" "ab", {0x01, tg::kCbCodeB, 'a', 'b'}},
        {"\x01" "a\x02", {0x01, tg::kCbShift, 'a', 0x02}},
        // Set B: a control character before lower case is shifted.
        {"ab\x01" "c", {'a', 'b', tg::kCbShift, 0x01, 'c'}},
        // Four digits in set B switch to C with two pairs.
        {"A1234B", {'A', tg::kCbCodeC, 128 + 12, 128 + 34, tg::kCbCodeB, 'B'}},
        // An extended character: FNC4 of its set; in set A an extended lower
        // case before control characters is FNC4, then SHIFT.
        {"A\xE9", {'A', tg::kCbFnc4B, 0xE9 - 128}},
        {"\x01\xE9\x02", {0x01, tg::kCbFnc4A, tg::kCbShift, 0xE9 - 128, 0x02}},
        // An FNC1 (the text's 0xAA) in a digit run: where it stands at an odd
        // digit slot it ends the run, so no pair is split by it; at an even
        // one it takes a pair's place, written as FNC1.
        {"1\xAA" "2345", {'1', tg::kCbFnc1, tg::kCbCodeC, 128 + 23, 128 + 45}},
        {"123\xAA" "45", {128 + 12, tg::kCbCodeB, '3', tg::kCbFnc1, '4', '5'}},
        {"12\xAA" "34", {128 + 12, tg::kCbFnc1, 128 + 34}},
        {"A12\xAA" "3", {'A', tg::kCbCodeC, 128 + 12, tg::kCbFnc1, tg::kCbCodeB, '3'}},
        {"A1\xAA" "23", {'A', '1', tg::kCbFnc1, '2', '3'}},
    };
    for (const Case& c : cases) {
        const Rows r = Encode(c.text);
        ASSERT_GE(r.count, 2) << c.text;
        EXPECT_EQ(std::vector<std::uint8_t>(r.Row(0) + 3, r.Row(0) + 3 + c.row0.size()), c.row0) << c.text;
    }
}

// K1 and K2 close the last row, as characters of the code set in effect
// there; the cases' texts fit into the first row, so the last one is
// padding.
TEST(CodablockEncoder, CheckCharactersCountFnc1AsThePartOfTheTextItIs) {
    struct Case {
        const char* text;
        int eanUcc;
        std::vector<int> counted;
    };
    const Case cases[] = {
        {"AB", 0, {'A', 'B'}},
        // FNC1 first counts 0, further on 41.
        {"AB", 1, {0, 'A', 'B'}},
        {"A\xAA" "B", 0, {'A', 41, 'B'}},
        // A set C pair counts as its two digits.
        {"1234", 0, {'1', '2', '3', '4'}},
        // An extended character counts as itself, not its FNC4.
        {"A\xE9", 0, {'A', 0xE9}},
        // An FNC1 among digits counts 41 where it stands in the text.
        {"1\xAA" "2345", 0, {'1', 41, '2', '3', '4', '5'}},
        {"123\xAA" "45", 0, {'1', '2', '3', 41, '4', '5'}},
        {"A12\xAA" "3", 0, {'A', '1', '2', 41, '3'}},
    };
    for (const Case& c : cases) {
        const Rows r = Encode(c.text, 10, c.eanUcc);
        ASSERT_EQ(r.count, 2) << c.text;
        const auto [k1, k2] = Checks(c.counted);
        const int endSet = r.Data(1, 7) == tg::kCbCodeC ? tg::kCbSetC : tg::kCbSetB;
        EXPECT_EQ(r.Data(1, 8), tg::CharForCodeSet(tg::CheckValueToChar(k1), k1, endSet)) << c.text;
        EXPECT_EQ(r.Data(1, 9), tg::CharForCodeSet(tg::CheckValueToChar(k2), k2, endSet)) << c.text;
    }
    EXPECT_EQ(Encode("AB", 10, 1).Data(0, 0), tg::kCbFnc1);
    EXPECT_EQ(tg::CheckValueToChar(0), 64);
    EXPECT_EQ(tg::CheckValueToChar(32), 0);
    EXPECT_EQ(tg::CheckValueToChar(85), 63);
    EXPECT_EQ(tg::CharForCodeSet(64, 0, tg::kCbSetA), tg::kCbNulA);
    EXPECT_EQ(tg::CharForCodeSet(64, 0, tg::kCbSetB), 96);
    EXPECT_EQ(tg::CharForCodeSet(0, 32, tg::kCbSetC), 128 + 32);
}

// 8 dots a millimetre: 1000 label units (0.1 mm) are 800 dots.
class EightDotsPerMm : public tg::NoViewDriver {
public:
    int ActualToPrinter(RECT* out, const RECT* in) override {
        *out = RECT{in->left * 8 / 10, in->top * 8 / 10, in->right * 8 / 10, in->bottom * 8 / 10};
        return 1;
    }
};

class CodablockSymbol : public ::testing::Test {
protected:
    void SetUp() override { tg::SetViewDriver(&driver_); }
    void TearDown() override { tg::SetViewDriver(nullptr); }
    EightDotsPerMm driver_;
};

TEST_F(CodablockSymbol, SizesAndRefusals) {
    SIZE size{};
    // 10 columns of 3-dot modules; rows of 5 mm with 0.5 mm separators.
    ASSERT_EQ(tg::GetCodablockSize(&size, 0, 0, 0, 0, 3, 50, 0, 10, 5, 0, "AB"), 1);
    EXPECT_EQ(size.cx, 167 * 3 * 10 / 8);
    EXPECT_EQ(size.cy, (3 * 4 + 2 * 40) * 10 / 8);
    EXPECT_EQ(tg::GetCodablockSize(&size, 0, 0, 0, 0, 3, 50, 0, 10, 5, 0, ""), 0);
    EXPECT_EQ(size.cx, 0);
    // 45 rows are refused: nothing drawn, no size.
    const std::string many(4 * 45, 'A');
    EXPECT_EQ(tg::GetCodablockSize(&size, 0, 0, 0, 0, 3, 50, 0, 4, 5, 0, many.c_str()), 0);
    EXPECT_EQ(size.cx, 0);
    EXPECT_EQ(size.cy, 0);
    EXPECT_EQ(tg::RenderCodablockBitmap(RECT{0, 0, 599, 599}, 0, many.c_str(), 0, 0, 0, 3, 4, 50, 5), nullptr);
    // Line breaks left out on request.
    SIZE kept{}, dropped{};
    const std::string lines = std::string(18, 'A') + "\r\n";
    tg::GetCodablockSize(&kept, 0, 0, 0, 0, 3, 50, 0, 10, 5, 0, lines.c_str());
    tg::GetCodablockSize(&dropped, 0, 0, 0, 0, 3, 50, 0, 10, 5, 1, lines.c_str());
    EXPECT_GT(kept.cy, dropped.cy);
}

// Each row of the drawn symbol, cut out between its separators, reads as
// Code 128; after its row indicator the rows hold the text in order.
TEST_F(CodablockSymbol, EveryRowReadsAsCode128AndTheRowsHoldTheText) {
    struct Case {
        const char* name;
        std::string text;
        std::string decoded;  // what the rows read, as the decoder escapes it
    };
    const Case cases[] = {
        {"mixed", "Codablock F 0123456789 rows, ABCDEFGHIJ abcdefghij 42",
         "Codablock F 0123456789 rows, ABCDEFGHIJ abcdefghij 42"},
        {"extended", "Caf\xE9 \xC9t\xE9 12345678 na\xEFve", "Caf<U+E9> <U+C9>t<U+E9> 12345678 na<U+EF>ve"},
        // Set A: an extended lower-case letter between control characters.
        {"controls", "\t\xE9\tAB\x01", "<HT><U+E9><HT>AB<SOH>"},
        // An FNC1 among digits reads as a group separator where it stands.
        {"fnc1_odd_slot", "1\xAA" "2345", "1<GS>2345"},
        {"fnc1_after_pair", "123\xAA" "45", "123<GS>45"},
        {"fnc1_in_switch", "A12\xAA" "3", "A12<GS>3"},
    };
    const int module = 3, columns = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SIZE size{};
        ASSERT_EQ(tg::GetCodablockSize(&size, 0, 0, 0, 0, module, 50, 0, columns, 5, 0, c.text.c_str()), 1);
        const RECT dots = tg::LabelRectToDots(RECT{0, 0, size.cx, size.cy});
        HBITMAP b = tg::RenderCodablockBitmap(RECT{0, 0, dots.right - 1, dots.bottom - 1}, 0, c.text.c_str(), 0, 0, 0,
                                              module, columns, 50, 5);
        ASSERT_NE(b, nullptr);
        const tgtest::Pixels all = tgtest::ReadPixels(b);
        DeleteObject(b);
        Rows rows = Encode(c.text, columns);
        const int separator = 4, rowHeight = 40, pitch = rowHeight + separator;
        ASSERT_EQ(all.height, (rows.count + 1) * separator + rows.count * rowHeight);
        std::string joined;
        for (int r = 0; r < rows.count; ++r) {
            tgtest::Pixels row;
            row.width = all.width;
            row.height = rowHeight;
            const int top = separator + r * pitch;
            row.rgb.assign(all.rgb.begin() + static_cast<long>(top) * all.width,
                           all.rgb.begin() + static_cast<long>(top + rowHeight) * all.width);
            const std::string path = tgtest::TempDir("codablock") + "\\" + c.name + std::to_string(r) + ".bmp";
            ASSERT_TRUE(tgtest::SaveFramed(row, 20, path));
            const std::vector<tgtest::Decoded> got = tgtest::ZXingRead(path, "-format Code128");
            ASSERT_EQ(got.size(), 1u) << path;
            // The indicator: two digits in a set C row, else one character.
            const std::size_t indicator = rows.Row(r)[1] == tg::kCbCodeC ? 2 : 1;
            ASSERT_GE(got[0].text.size(), indicator) << path;
            joined += got[0].text.substr(indicator);
        }
        EXPECT_EQ(joined.rfind(c.decoded, 0), 0u) << joined;
        EXPECT_LE(joined.size(), c.decoded.size() + 12) << "no more than K1 and K2 behind the text: " << joined;
    }
}

}  // namespace
