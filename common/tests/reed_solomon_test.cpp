// The shared Galois fields and Reed-Solomon encoder against the check
// codewords published with the standards' worked examples.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <vector>

#include "tg_reed_solomon.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

struct PublishedCase {
    const char* name;
    const tg::ReedSolomonEncoder& encoder;
    Bytes data, checks;
};

TEST(ReedSolomon, PublishedCheckCodewords) {
    const PublishedCase cases[] = {
        // ISO/IEC 18004 Annex I: "01234567" as symbol 1-M.
        {"qr 1-M 01234567", tg::ReedSolomonEncoder::QrCode(),
         {0x10, 0x20, 0x0C, 0x56, 0x61, 0x80, 0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11},
         {0xA5, 0x24, 0xD4, 0xC1, 0xED, 0x36, 0xC7, 0x87, 0x2C, 0x55}},
        // "HELLO WORLD" as symbol 1-M, the usual tutorial example.
        {"qr 1-M HELLO WORLD", tg::ReedSolomonEncoder::QrCode(),
         {32, 91, 11, 120, 209, 114, 220, 77, 67, 64, 236, 17, 236, 17, 236, 17},
         {196, 35, 39, 119, 235, 215, 231, 226, 93, 23}},
        // ISO/IEC 16022 Annex: "123456" in a 10 x 10 ECC 200 symbol.
        {"data matrix 10x10 123456", tg::ReedSolomonEncoder::DataMatrix(), {142, 164, 186}, {114, 25, 5, 88, 102}},
    };
    for (const PublishedCase& c : cases) EXPECT_EQ(c.encoder.Checks(c.data, static_cast<int>(c.checks.size())), c.checks) << c.name;
}

TEST(GaloisField, EachFieldIsBuiltOnAPrimitivePolynomial) {
    const struct {
        const tg::GaloisField& field;
        int size, alphaToM, base;
    } fields[] = {
        {tg::GaloisField::QrCode(), 256, 0x1D, 0},      // x^8 = x^4 + x^3 + x^2 + 1
        {tg::GaloisField::DataMatrix(), 256, 0x2D, 1},  // x^8 = x^5 + x^3 + x^2 + 1
        {tg::GaloisField::MaxiCode(), 64, 0x03, 1},     // x^6 = x + 1
    };
    for (const auto& f : fields) {
        EXPECT_EQ(f.field.Size(), f.size);
        EXPECT_EQ(f.field.GeneratorBase(), f.base);
        const int m = f.size == 256 ? 8 : 6;
        EXPECT_EQ(f.field.Exp(m), f.alphaToM);
        std::set<int> seen;
        for (int i = 0; i < f.size - 1; ++i) seen.insert(f.field.Exp(i));
        EXPECT_EQ(static_cast<int>(seen.size()), f.size - 1);  // alpha generates every nonzero element
        EXPECT_EQ(f.field.Exp(f.size - 1), 1);
        for (int a = 1; a < f.size; ++a) {
            EXPECT_EQ(f.field.Exp(f.field.Log(a)), a);
            EXPECT_EQ(f.field.Multiply(a, 1), a);
            EXPECT_EQ(f.field.Multiply(a, 0), 0);
        }
    }
}

// Value of a codeword polynomial (highest power first) at alpha^power.
int Evaluate(const tg::GaloisField& f, const Bytes& word, int power) {
    int acc = 0;
    for (std::uint8_t c : word) acc = f.Multiply(acc, f.Exp(power)) ^ c;
    return acc;
}

TEST(ReedSolomon, CodewordsVanishAtTheGeneratorsRoots) {
    std::srand(11);
    for (const tg::ReedSolomonEncoder* e : {&tg::ReedSolomonEncoder::QrCode(), &tg::ReedSolomonEncoder::DataMatrix(),
                                            &tg::ReedSolomonEncoder::MaxiCode()}) {
        const tg::GaloisField& f = e->Field();
        for (int n : {1, 10, 20, 28, 62}) {
            if (n >= f.Size() - 1) continue;
            const Bytes g = e->Generator(n);
            ASSERT_EQ(g.size(), static_cast<size_t>(n + 1));
            EXPECT_EQ(g[0], 1);
            Bytes word(static_cast<size_t>(std::min(40, f.Size() - 1 - n)));
            for (std::uint8_t& d : word) d = static_cast<std::uint8_t>(std::rand() % f.Size());
            const Bytes checks = e->Checks(word, n);
            word.insert(word.end(), checks.begin(), checks.end());
            for (int i = 0; i < n; ++i) EXPECT_EQ(Evaluate(f, word, f.GeneratorBase() + i), 0) << n << " root " << i;
            word[0] ^= 1;  // one wrong codeword shows at the first root
            EXPECT_NE(Evaluate(f, word, f.GeneratorBase()), 0);
        }
    }
}

TEST(ReedSolomon, NoChecksForZeroDegree) {
    EXPECT_TRUE(tg::ReedSolomonEncoder::QrCode().Checks({1, 2, 3}, 0).empty());
    EXPECT_EQ(tg::ReedSolomonEncoder::MaxiCode().Generator(0), Bytes{1});
}

}  // namespace
