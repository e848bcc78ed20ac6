// The EC200 kit: error correction against the standard's worked example,
// scheme choice, and every size and scheme read back by ZXing.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "dmkit.h"
#include "dmkit_ecc200.h"
#include "dm_readback.h"
#include "oracle.h"

namespace {

using dmkit::Scheme;

std::vector<int> Chars(const std::string& s) {
    std::vector<int> out;
    for (unsigned char c : s) out.push_back(c);
    return out;
}

std::string Repeat(const std::string& s, size_t n) {
    std::string out;
    while (out.size() < n) out += s;
    out.resize(n);
    return out;
}

// Draws the matrix at 3 px per module with a 2-module quiet zone and returns
// the bytes ZXing reads ("none" when it finds nothing).
std::string ReadBack(const std::vector<uint8_t>& modules, int rows, int columns, const std::string& name) {
    const int scale = 3, quiet = 2;
    std::string path = tgtest::TempDir("dmkit") + "\\" + name + ".bmp";
    tgtest::SavePixels((columns + 2 * quiet) * scale, (rows + 2 * quiet) * scale, [&](int x, int y) {
        int c = x / scale - quiet, r = y / scale - quiet;
        return r >= 0 && c >= 0 && r < rows && c < columns && modules[r * columns + c];
    }, path);
    return dmtest::ReadDataMatrixBytes(path);
}

struct Kit {
    std::unique_ptr<EC200Result> result = std::make_unique<EC200Result>();
    int Encode(const std::string& data, int rows = 0, int columns = 0, int mode = EC200_MODE_ECC200,
               int format = 1) {
        if (int e = EC200_Initialise(0)) return e;
        if (int e = EC200_Prepare()) return e;
        return EC200_Encode(format, mode, rows, columns, 0, 1, reinterpret_cast<const unsigned char*>(data.data()),
                            static_cast<int>(data.size()), result.get());
    }
    std::vector<uint8_t> Modules() const {
        std::vector<uint8_t> m;
        for (int r = 1; r <= result->rows; ++r)
            for (int c = 1; c <= result->columns; ++c) m.push_back(static_cast<uint8_t>(EC200_ModuleDark(result.get(), r, c)));
        return m;
    }
};

TEST(Dmkit, ReedSolomonMatchesTheStandardsWorkedExample) {
    const dmkit::SymbolSize* s = dmkit::FindSize(10, 10);
    ASSERT_NE(s, nullptr);
    auto data = dmkit::EncodeData(Chars("123456"), *s);
    ASSERT_TRUE(data);
    EXPECT_EQ(*data, (std::vector<uint8_t>{142, 164, 186}));
    EXPECT_EQ(dmkit::AddErrorCorrection(*data, *s), (std::vector<uint8_t>{142, 164, 186, 114, 25, 5, 88, 102}));
}

TEST(Dmkit, SizeTableIsConsistent) {
    const auto& sizes = dmkit::SymbolSizes();
    ASSERT_EQ(sizes.size(), 30u);
    for (const auto& s : sizes) {
        SCOPED_TRACE(std::to_string(s.rows) + "x" + std::to_string(s.columns));
        EXPECT_EQ(s.rows, s.regionsDown * (s.regionRows + 2));
        EXPECT_EQ(s.columns, s.regionsAcross * (s.regionColumns + 2));
        // The mapping matrix holds all codewords, with at most a 4-module corner left over.
        int bits = s.regionRows * s.regionsDown * s.regionColumns * s.regionsAcross;
        int used = 8 * (s.dataCodewords + s.eccCodewords);
        EXPECT_TRUE(bits == used || bits == used + 4);
        EXPECT_EQ(s.eccCodewords % s.blocks, 0);
    }
}

TEST(Dmkit, LookAheadPicksTheSchemeThatFits) {
    struct Case {
        std::string data;
        uint8_t first;
    } cases[] = {
        {"1234567890", 130 + 12},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", 230},        // C40
        {"abcdefghijklmnopqrstuvwxyz", 239},        // Text
        {"AB*CD>EF*GH>IJ*KL>MN*OP>", 238},          // X12
        {".A.B.C.D.E.F.G.H.I.J.K.L.M", 240},        // EDIFACT
        {"\xe9\xe8\xe0\xf1\xfc\xe4\xf6\xdf\xe7\xe2\xea", 231},  // Base 256
        {"Hi", 'H' + 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        auto enc = dmkit::EncodeFirstFit(Chars(c.data), {&dmkit::SymbolSizes()[23]});
        ASSERT_TRUE(enc);
        EXPECT_EQ(enc->codewords[0], c.first);
    }
}

TEST(Dmkit, EverySizeReadsBack) {
    Kit kit;
    for (const auto& s : dmkit::SymbolSizes()) {
        std::string name = std::to_string(s.rows) + "x" + std::to_string(s.columns);
        SCOPED_TRACE(name);
        // Mixed data of about two thirds of the capacity, different per size.
        std::string data = Repeat("Tagmaro 0123456789 label-" + name + " ", s.dataCodewords * 2 / 3);
        ASSERT_EQ(kit.Encode(data, s.rows, s.columns), 0);
        EXPECT_EQ(kit.result->rows, s.rows);
        EXPECT_EQ(kit.result->columns, s.columns);
        EXPECT_EQ(ReadBack(kit.Modules(), s.rows, s.columns, name), data);
    }
}

TEST(Dmkit, EverySchemeReadsBackWhenForced) {
    const std::string inputs[] = {
        "Hello, World! 0123 abc XYZ\r\n~{}|`",
        "AB*CD>EF\rGH 12",
        "\x01\x7f\x80\xff binary \xe9",
        "EDIFACT: A.B/C;D<E>F=G?",
    };
    const Scheme schemes[] = {Scheme::Ascii, Scheme::C40, Scheme::Text, Scheme::X12, Scheme::Edifact,
                              Scheme::Base256};
    int n = 0;
    for (Scheme scheme : schemes) {
        for (const std::string& in : inputs) {
            SCOPED_TRACE(std::to_string(static_cast<int>(scheme)) + ": " + in);
            // Each square size from the smallest that fits, so that the
            // end-of-data rules meet symbols full to the last codeword.
            std::vector<const dmkit::SymbolSize*> squares;
            for (const auto& s : dmkit::SymbolSizes())
                if (s.rows == s.columns) squares.push_back(&s);
            auto enc = dmkit::EncodeFirstFit(Chars(in), squares, scheme);
            ASSERT_TRUE(enc);
            auto modules = dmkit::PlaceModules(dmkit::AddErrorCorrection(enc->codewords, *enc->size), *enc->size);
            EXPECT_EQ(ReadBack(modules, enc->size->rows, enc->size->columns, "scheme" + std::to_string(n++)), in);
        }
    }
}

TEST(Dmkit, EndOfDataRulesReadBackForEveryLength) {
    // Each scheme closing after 1 to 16 characters, in the smallest square
    // and in the smallest rectangle, meets every amount of room left.
    struct Case {
        std::optional<Scheme> scheme;
        std::string alphabet;
    } cases[] = {
        {std::nullopt, "ABCDEFGHIJ"}, {Scheme::C40, "AB\x01" "CDe"}, {Scheme::Text, "abc{DE"},
        {Scheme::X12, "A*B>C\rD E"}, {Scheme::Edifact, ".:;<=>?@A"}, {Scheme::Base256, "\xe9\xe8\xe0"},
    };
    std::vector<const dmkit::SymbolSize*> squares, rectangles;
    for (const auto& s : dmkit::SymbolSizes()) (s.rows == s.columns ? squares : rectangles).push_back(&s);
    int n = 0;
    for (const Case& c : cases) {
        for (size_t len = 1; len <= 16; ++len) {
            std::string data = Repeat(c.alphabet, len);
            SCOPED_TRACE(std::to_string(n) + ": " + data);
            for (const auto* candidates : {&squares, &rectangles}) {
                auto enc = dmkit::EncodeFirstFit(Chars(data), *candidates, c.scheme);
                if (!enc) continue;  // longer than the rectangles hold
                auto modules = dmkit::PlaceModules(dmkit::AddErrorCorrection(enc->codewords, *enc->size), *enc->size);
                EXPECT_EQ(ReadBack(modules, enc->size->rows, enc->size->columns, "end" + std::to_string(n++)), data);
            }
        }
    }
}

TEST(Dmkit, AutomaticSizeIsTheSmallestSquareThatHolds) {
    Kit kit;
    const auto& sizes = dmkit::SymbolSizes();
    for (size_t i = 0; i < 24; ++i) {
        SCOPED_TRACE(sizes[i].rows);
        // Digit pairs: one codeword each.
        std::string digits = Repeat("0123456789", 2 * sizes[i].dataCodewords);
        ASSERT_EQ(kit.Encode(digits), 0);
        EXPECT_EQ(kit.result->rows, sizes[i].rows);
        EXPECT_EQ(kit.result->columns, sizes[i].columns);
        if (i + 1 < 24) {
            ASSERT_EQ(kit.Encode(digits + "7"), 0);
            EXPECT_EQ(kit.result->rows, sizes[i + 1].rows);
        }
    }
}

TEST(Dmkit, Gs1DataStartWithFnc1) {
    Kit kit;
    std::string data = "\xaa" "0104012345678901" "10ABC123\xaa" "3710";
    ASSERT_EQ(kit.Encode(data), 0);
    EXPECT_EQ(ReadBack(kit.Modules(), kit.result->rows, kit.result->columns, "gs1"),
              "0104012345678901" "10ABC123\x1d" "3710");
}

TEST(Dmkit, LargestSizeCapacity) {
    Kit kit;
    std::string digits = Repeat("0123456789", 3116);
    ASSERT_EQ(kit.Encode(digits), 0);
    EXPECT_EQ(kit.result->rows, 144);
    EXPECT_EQ(ReadBack(kit.Modules(), 144, 144, "full"), digits);
    EXPECT_EQ(kit.Encode(digits + "0"), EC200_ERR_TOO_LONG);
    EXPECT_EQ(kit.Encode(Repeat("\xfe", 1555)), 0);  // Base 256: latch and two length bytes
    EXPECT_EQ(kit.Encode(Repeat("\xfe", 1556)), EC200_ERR_TOO_LONG);
}

TEST(Dmkit, ErrorsOfTheContract) {
    Kit kit;
    EXPECT_EQ(kit.Encode("A", 12, 14), EC200_ERR_BAD_SIZE);
    EXPECT_EQ(kit.Encode(Repeat("A", 40), 10, 10), EC200_ERR_NO_FIT);
    EXPECT_EQ(kit.Encode("A", 0, 0, 1), EC200_ERR_BAD_MODE);
    EXPECT_EQ(kit.Encode("A", 0, 0, 27), EC200_ERR_BAD_MODE);
    EXPECT_EQ(kit.Encode("A", 0, 0, EC200_MODE_ECC140), EC200_ERR_MODE_UNSUPPORTED);
    EXPECT_EQ(kit.Encode("A", 0, 0, EC200_MODE_ECC200, 2), EC200_ERR_NO_TABLE);
    EXPECT_EQ(EC200_Encode(1, EC200_MODE_ECC200, 0, 0, 0, 1, reinterpret_cast<const unsigned char*>("A"), 1,
                           kit.result.get()),
              EC200_ERR_NOT_READY);
    EXPECT_EQ(kit.Encode(""), 0);  // all padding
    EXPECT_EQ(kit.result->rows, 10);
}

}  // namespace
