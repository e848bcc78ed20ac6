// Symbols from the encoder core, read back by ZXingReader: every Model 2
// version at its capacity edges, every mode, automatic segmentation,
// marked mixed mode, forced masks and Micro QR M1 to M4.
#include <gtest/gtest.h>

#include "oracle.h"
#include "qr_encoder.h"
#include "symbol_image.h"

using namespace squarel;
using sqtest::Expected;

namespace {

// Builds the text that identifies a case in failure messages; model, level, mode and mask are
// shown as the numbers passed to EncodeSymbol.
std::string Label(Model model, int level, int mode, int mask, const std::string& what) {
    return "model " + std::to_string(static_cast<int>(model)) + " level " + std::to_string(level) + " mode " +
           std::to_string(mode) + " mask " + std::to_string(mask) + ": " + what;
}

// Encodes the text; the version index is checked when one is expected.
void Add(std::vector<Expected>& cases, const std::string& text, Model model, int level, int mode, int mask,
         const std::string& expected, int version = -1) {
    // A failed ASSERT_TRUE leaves only this helper: the case is not queued, and the calling test
    // carries on with its next one.
    Symbol s;
    std::string shown = text.substr(0, 40);
    // Control characters and bytes above 0x7E become dots to keep the label readable. The cast
    // matters where char is signed, since 0xE9 would otherwise compare as a negative number.
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) c = '.';
    const std::string label = Label(model, level, mode, mask, shown + " (" + std::to_string(text.size()) + " bytes, version index " + std::to_string(version) + ")");
    ASSERT_TRUE(EncodeSymbol(text, model, level, mode, mask, s)) << label;
    if (version >= 0) {
        EXPECT_EQ(s.version, version) << label;
    }
    cases.push_back({s.matrix, expected, label});
}

// Hands the whole list to the reader in one call and reports every failed case separately. Each
// test passes its own directory name, so their files stay apart.
void ExpectAllDecode(const std::vector<Expected>& cases, const std::string& format, const std::string& dir) {
    const std::vector<std::string> failed = sqtest::DecodeAll(cases, format, tgtest::TempDir(dir));
    for (const std::string& f : failed) ADD_FAILURE() << "not read back: " << f;
}

std::string Bytes(int n, int seed) {
    std::string s;
    for (int i = 0; i < n; ++i) {
        // 37 has no factor in common with 256, so 256 bytes in a row run through every value
        // before the line breaks are moved. 10 becomes 30 and 13 becomes 33, neither of them a
        // break.
        int b = (i * 37 + seed * 11) % 256;
        if (b == '\r' || b == '\n') b += 20;  // byte mode leaves line breaks out
        s += static_cast<char>(b);
    }
    return s;
}
std::string Digits(int n, int seed) {
    std::string s;
    // Steps of 7 modulo 10 visit all ten digits before repeating; the seed only shifts the
    // starting point.
    for (int i = 0; i < n; ++i) s += static_cast<char>('0' + (i * 7 + seed) % 10);
    return s;
}
std::string Alphanumerics(int n, int seed) {
    static const char kSet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";
    std::string s;
    // 45 is the size of the alphanumeric set, and steps of 13 reach all of it before repeating.
    for (int i = 0; i < n; ++i) s += kSet[(i * 13 + seed) % 45];
    return s;
}
// Shift JIS Kanji from the 0x889F-0x9FFC block.
std::string Kanji(int chars, int seed) {
    std::string s;
    for (int i = 0; i < chars; ++i) {
        // Lead bytes stay within 0x89 to 0x9E and trail bytes within 0x40 to 0x7E, which keeps
        // clear of 0x7F, not a valid trail byte. The result is 2 * chars bytes long.
        s += static_cast<char>(0x89 + (i + seed) % 22);
        s += static_cast<char>(0x40 + (i * 5 + seed) % 0x3F);
    }
    return s;
}

// Largest count of characters that fits the data codewords, from the
// per-character costs of ISO/IEC 18004 7.4.
int MaxChars(int dataBits, int headerBits, int mode) {
    // The cost never falls as n grows, so the first n that does not fit ends the search; the
    // result is 0 when not even one character fits. For digits at 1-M, 14 + 110 + 4 = 128 bits
    // gives 34.
    for (int n = 1;; ++n) {
        int bits = headerBits;
        switch (mode) {
            case 0: bits += 10 * (n / 3) + (n % 3 == 2 ? 7 : n % 3 == 1 ? 4 : 0); break;
            case 1: bits += 11 * (n / 2) + 6 * (n % 2); break;
            case 2: bits += 8 * n; break;
            default: bits += 13 * n; break;
        }
        if (bits > dataBits) return n - 1;
    }
}

// ISO/IEC 18004 Table 3 count indicator lengths (N, A, B, K) by version class.
int CountBits(int version, int mode) {
    // The test keeps its own table instead of calling CountIndicatorBits, so a wrong length in the
    // encoder cannot hide in the expected values. The version is an index: below 9 means versions
    // 1 to 9.
    static const int kBits[3][4] = {{10, 9, 8, 8}, {12, 11, 16, 10}, {14, 13, 16, 12}};
    return kBits[version < 9 ? 0 : version < 26 ? 1 : 2][mode];
}

}  // namespace

TEST(Model2Decode, EveryVersionAndLevelAtItsByteCapacity) {
    std::vector<Expected> cases;
    for (int level = 0; level < 4; ++level) {
        for (int v = 0; v < 40; ++v) {
            const int dataBits = Capacity(Model::Model2, v).data[level] * 8;
            // At 1-L there are 152 data bits and 12 header bits, so 17 bytes fit with four bits to
            // spare.
            const int n = MaxChars(dataBits, 4 + CountBits(v, 2), 2);
            const std::string text = Bytes(n, v + level);
            Add(cases, text, Model::Model2, level, kByte, -1, text, v);
            // One byte more must move to the very next version, which shows that the text above
            // really was the limit. Version 40 has no successor and is left out.
            if (v < 39) {
                Symbol next;
                ASSERT_TRUE(EncodeSymbol(Bytes(n + 1, v), Model::Model2, level, kByte, -1, next));
                EXPECT_EQ(next.version, v + 1) << "level " << level << " version " << v + 1;
            }
        }
    }
    ExpectAllDecode(cases, "QRCode", "squarel_m2_bytes");
}

TEST(Model2Decode, NumericAlphanumericAndKanjiAtEveryVersion) {
    std::vector<Expected> cases;
    for (int v = 0; v < 40; ++v) {
        // One level per version keeps the list short; the level runs 0, 3, 2, 1 over the versions,
        // so each level gets ten of them.
        const int level = (v * 3) % 4;
        const int dataBits = Capacity(Model::Model2, v).data[level] * 8;
        const std::string digits = Digits(MaxChars(dataBits, 4 + CountBits(v, 0), 0), v);
        Add(cases, digits, Model::Model2, level, kNumeric, -1, digits, v);
        const std::string alnum = Alphanumerics(MaxChars(dataBits, 4 + CountBits(v, 1), 1), v);
        Add(cases, alnum, Model::Model2, level, kAlphanumeric, -1, alnum, v);
        const std::string kanji = Kanji(MaxChars(dataBits, 4 + CountBits(v, 3), 3), v);
        Add(cases, kanji, Model::Model2, level, kKanji, -1, kanji, v);
    }
    ExpectAllDecode(cases, "QRCode", "squarel_m2_modes");
}

TEST(Model2Decode, AutomaticMixedAndForcedMasks) {
    std::vector<Expected> cases;
    const std::string latin1 = "Gr\xfc\xdf" "e aus K\xf6ln, \xff und \xe9t\xe9";
    // Automatic mode takes ">" as plain text and keeps line breaks, so every entry must come back
    // unchanged. The text with zero bytes needs an explicit length; its literal has 14 characters,
    // so 15 takes in the closing zero as well.
    const std::vector<std::string> automatic = {
        "HELLO WORLD", "hello world", "0123456789", "ABC123456789DEF", "ABC12345678901234DEF",
        "Order 4711-0815 / lot 42", "a1b2c3d4e5", "1234567890abc1234567890", "\x93\x5f\xe4\xaa" "ABC1234",
        "abc" + Kanji(12, 3) + "123", Kanji(3, 1) + "12345678" + Kanji(3, 2), "x>y<z\tTAB\r\nLINE",
        latin1, Digits(300, 1) + Alphanumerics(200, 2) + Bytes(150, 3) + Kanji(40, 4),
        Alphanumerics(5, 1) + Digits(6, 2) + "lower" + Digits(2, 3) + "UPPER", Bytes(600, 9) + Digits(900, 8),
        std::string("\0\x01\x02 zero bytes", 15), ""};
    for (size_t i = 0; i < automatic.size(); ++i)
        Add(cases, automatic[i], Model::Model2, static_cast<int>(i % 4), kAutomatic, -1, automatic[i]);

    struct MixedCase {
        // The marked text goes into the encoder; bytes is what a reader should return once the
        // marks are gone and ">>" has become ">".
        std::string marked, bytes;
    };
    const std::vector<MixedCase> mixed = {
        {">N123>AABC", "123ABC"},
        {">Q12", "12"},
        {">B>>x>>>N42", ">x>42"},
        {">K\x93\x5f\xe4\xaa>N12", "\x93\x5f\xe4\xaa" "12"},
        {">N>A>B", ""},
        {">Bhello, world>A HELLO>N0042", "hello, world HELLO0042"},
        {"no marker first 123", "no marker first 123"},
    };
    for (size_t i = 0; i < mixed.size(); ++i)
        Add(cases, mixed[i].marked, Model::Model2, static_cast<int>(i % 4), kMixed, -1, mixed[i].bytes);

    // v only chooses between a short and a long text. The symbol version follows from text and
    // level and is not checked here.
    for (int mask = 0; mask < 8; ++mask)
        for (int v : {0, 6}) {
            const std::string text = "MASK " + std::to_string(mask) + " " + Bytes(v == 0 ? 4 : 120, mask);
            Add(cases, text, Model::Model2, mask % 4, kAutomatic, mask, text);
        }
    ExpectAllDecode(cases, "QRCode", "squarel_m2_auto");
}

// Texts of random runs of digits, capitals, lower case, Kanji and Latin-1
// bytes, so that every rule of the automatic segmentation comes into play.
std::string RandomRuns(unsigned& state, int runs) {
    // A linear congruential generator whose unsigned state wraps modulo 2^32. The upper bits are
    // used because the low ones repeat after short periods. The state belongs to the caller, so
    // successive texts differ while each test run gets the same ones.
    auto next = [&state](int n) {
        state = state * 1103515245u + 12345u;
        return static_cast<int>((state >> 16) % static_cast<unsigned>(n));
    };
    static const int kLengths[] = {1, 2, 3, 5, 6, 7, 8, 9, 10, 13, 14, 20};
    std::string s;
    for (int r = 0; r < runs; ++r) {
        const int n = kLengths[next(12)];
        switch (next(5)) {
            case 0: s += Digits(n, next(10)); break;
            case 1: s += Alphanumerics(n, next(45)).substr(0, n); break;
            case 2: for (int i = 0; i < n; ++i) s += static_cast<char>('a' + next(26)); break;
            case 3: s += Kanji(n, next(20)); break;
            // Bytes from 0xA0 to 0xFF may happen to form Shift JIS pairs, such as 0xE4 0xAA. The
            // segmentation may then choose Kanji mode, and the bytes must still come back the
            // same.
            default: for (int i = 0; i < n; ++i) s += static_cast<char>(0xA0 + next(96)); break;
        }
    }
    return s;
}

TEST(Model2Decode, AutomaticSegmentationKeepsRandomRunsIntact) {
    std::vector<Expected> cases;
    unsigned state = 2026;
    for (int i = 0; i < 48; ++i) {
        // Between 2 and 10 runs per text; neighbouring runs can be of the same kind and merge into
        // a longer one.
        const std::string text = RandomRuns(state, 2 + i % 9);
        Add(cases, text, Model::Model2, i % 4, kAutomatic, -1, text);
    }
    ExpectAllDecode(cases, "QRCode", "squarel_m2_random");
}

TEST(MicroDecode, EveryVersionLevelAndModeAtItsCapacity) {
    // ISO/IEC 18004 Table 7: Micro QR capacities in characters (N, A, B, K),
    // 0 where the version lacks the mode.
    struct Row {
        int version, level, chars[4];
    };
    const Row rows[] = {
        {0, 0, {5, 0, 0, 0}},    {1, 0, {10, 6, 0, 0}},   {1, 1, {8, 5, 0, 0}},    {2, 0, {23, 14, 9, 6}},
        {2, 1, {18, 11, 7, 4}},  {3, 0, {35, 21, 15, 9}}, {3, 1, {30, 18, 13, 8}}, {3, 2, {21, 13, 9, 5}},
    };
    std::vector<Expected> cases;
    for (const Row& r : rows) {
        // The columns count from 0 in the order N, A, B, K, while the encoder's mode argument for
        // the same modes is one higher, hence mode + 1 below.
        for (int mode = 0; mode < 4; ++mode) {
            const int n = r.chars[mode];
            if (n == 0) continue;
            auto text = [&](int count) {
                switch (mode) {
                    case 0: return Digits(count, r.version);
                    case 1: return Alphanumerics(count, r.version);
                    case 2: return Bytes(count, r.version);
                    default: return Kanji(count, r.version);
                }
            };
            const std::string t = text(n);
            Add(cases, t, Model::Micro, r.level, mode + 1, -1, t, r.version);
            Symbol bigger;
            // One character more must either move to a larger version or, for M4 alone, be
            // refused. Five digits fill M1, for example, so six must go to M2 or above.
            const bool fits = EncodeSymbol(text(n + 1), Model::Micro, r.level, mode + 1, -1, bigger);
            if (fits) {
                EXPECT_GT(bigger.version, r.version) << "level " << r.level << " mode " << mode << " version " << r.version;
            } else {
                EXPECT_EQ(r.version, 3);
            }
        }
    }
    // Micro QR has four masks, not eight.
    for (int ref = 0; ref < 4; ++ref) {
        const std::string text = "MASK" + std::to_string(ref);
        Add(cases, text, Model::Micro, LevelL, kAlphanumeric, ref, text);
    }
    const std::vector<std::string> automatic = {"12345", "A", "HELLO", "hello", "123ABC", "ab12",
                                                "\x93\x5f\xe4\xaa" "12", "x>y", "MICRO QR 2026", ""};
    // Only levels L and M are used, since level Q exists for M4 alone and level H not at all.
    for (size_t i = 0; i < automatic.size(); ++i)
        Add(cases, automatic[i], Model::Micro, static_cast<int>(i % 2), kAutomatic, -1, automatic[i]);
    // The marked alphanumeric segment turns lower case into capitals, so "ab" is read back as
    // "AB".
    Add(cases, ">N12>Aab", Model::Micro, LevelL, kMixed, -1, "12AB");
    ExpectAllDecode(cases, "MicroQRCode", "squarel_micro");
}
