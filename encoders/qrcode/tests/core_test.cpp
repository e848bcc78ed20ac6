// The encoder core against the tables and worked examples of ISO/IEC 18004
// and of Model 1, which no decoder here reads.
#include <gtest/gtest.h>

#include "qr_ecc.h"
#include "qr_encoder.h"

using namespace squarel;

namespace {

// Counts the modules that no function pattern has claimed. On a fresh matrix from FunctionPatterns
// that is the room left for codewords, so the capacity tables can be checked against the drawn
// geometry.
int FreeModules(const Matrix& m) {
    int n = 0;
    for (int r = 0; r < m.Side(); ++r)
        for (int c = 0; c < m.Side(); ++c) n += m.Free(r, c) ? 1 : 0;
    return n;
}

// Returns the segments Segmentize picks in automatic mode and drops the version it settles on. A
// failed call is recorded with its text, but the helper still returns whatever seg holds, so the
// caller's comparison runs too.
std::vector<Segment> Segments(const std::string& text, Model model = Model::Model2, int level = LevelL) {
    Segmentation seg;
    int version;
    EXPECT_TRUE(Segmentize(text, model, level, kAutomatic, seg, version)) << text;
    return seg.segments;
}

// Writes the segments as letter and length pairs, so one string compare checks both. The mode's
// value indexes "NABK", so the letters must keep the order of Mode. Lengths are in bytes: two
// Kanji give "K4".
std::string ModesOf(const std::vector<Segment>& segs) {
    std::string s;
    for (const Segment& g : segs) s += std::string("NABK").substr(static_cast<int>(g.mode), 1) + std::to_string(g.length);
    return s;
}

// The format word as read back from the modules beside the top-left finder.
unsigned FormatReadBack(const Matrix& m) {
    // Row 6 and column 6 are skipped because the timing patterns run there. Bits 0 to 7 go down
    // column 8, bits 8 to 14 leftwards along row 8.
    static const int kRows[8] = {0, 1, 2, 3, 4, 5, 7, 8};
    static const int kCols[7] = {7, 5, 4, 3, 2, 1, 0};
    unsigned word = 0;
    for (int i = 0; i < 8; ++i) word |= (m.Dark(kRows[i], 8) ? 1u : 0u) << i;
    for (int i = 0; i < 7; ++i) word |= (m.Dark(8, kCols[i]) ? 1u : 0u) << (8 + i);
    return word;
}

}  // namespace

TEST(Tables, Model2AndMicroTotalsMatchTheModulesLeftForData) {
    for (int v = 0; v < 40; ++v) {
        const int free = FreeModules(FunctionPatterns(Model::Model2, v));
        EXPECT_EQ(free / 8, Capacity(Model::Model2, v).total) << "version " << v + 1;
        EXPECT_LT(free % 8, 8);
    }
    for (int v = 0; v < 4; ++v) {
        // The table counts the 4-bit codeword of M1 and M3 as a whole one, so total * 8 is four
        // too many there. M1 has 121 modules; 64 for the finder and its separators, 15 for the
        // format and 6 for timing leave 36 = 5 * 8 - 4.
        const int shortLast = (v == 0 || v == 2) ? 4 : 0;
        EXPECT_EQ(FreeModules(FunctionPatterns(Model::Micro, v)), Capacity(Model::Micro, v).total * 8 - shortLast)
            << "M" << v + 1;
    }
}

TEST(Tables, ByteNumericAndKanjiCapacitiesOfIso18004) {
    struct Case {
        Model model;
        int level, mode;
        size_t chars;
        int version;  // the largest text of that many characters still fits
    };
    // Version indices 8 and 9 lie on either side of the step in the byte count indicator from 8 to
    // 16 bits. At 10-L, 271 bytes take 4 + 16 + 2168 = 2188 bits.
    const Case cases[] = {
        {Model::Model2, LevelL, kByte, 17, 0},     {Model::Model2, LevelM, kByte, 14, 0},
        {Model::Model2, LevelQ, kByte, 11, 0},     {Model::Model2, LevelH, kByte, 7, 0},
        {Model::Model2, LevelL, kNumeric, 41, 0},  {Model::Model2, LevelL, kAlphanumeric, 25, 0},
        {Model::Model2, LevelL, kByte, 2953, 39},  {Model::Model2, LevelH, kByte, 1273, 39},
        {Model::Model2, LevelL, kNumeric, 7089, 39}, {Model::Model2, LevelL, kAlphanumeric, 4296, 39},
        {Model::Model2, LevelM, kByte, 230 - 50, 8}, {Model::Model2, LevelL, kByte, 271, 9},
        // Model 1: the stream's four opening bits count too.
        {Model::Model1, LevelL, kByte, 17, 0},     {Model::Model1, LevelH, kByte, 207, 13},
        {Model::Model1, LevelM, kNumeric, 26, 0},
    };
    for (const Case& c : cases) {
        // 'A' belongs to the alphanumeric set and is a plain byte as well, so it serves both
        // modes.
        const char fill = c.mode == kNumeric ? '7' : 'A';
        Symbol s;
        ASSERT_TRUE(EncodeSymbol(std::string(c.chars, fill), c.model, c.level, c.mode, 0, s)) << c.chars;
        EXPECT_EQ(s.version, c.version) << c.chars;
        // One more character must fail only at a model's highest version, where no larger symbol
        // can take over. For the other rows the && stops before the second encode.
        EXPECT_FALSE(c.version == VersionCount(c.model) - 1 && EncodeSymbol(std::string(c.chars + 1, fill), c.model, c.level, c.mode, 0, s));
    }
    Symbol kanji;
    std::string k;
    // Each pass adds one two-byte Shift JIS character. At 40-L, 1817 of them take 4 + 12 + 13 *
    // 1817 = 23637 of 23648 data bits; the 11 bits left are too few for another 13.
    for (int i = 0; i < 1817; ++i) k += "\x93\x5f";
    EXPECT_TRUE(EncodeSymbol(k, Model::Model2, LevelL, kKanji, 0, kanji));
    EXPECT_FALSE(EncodeSymbol(k + "\x93\x5f", Model::Model2, LevelL, kKanji, 0, kanji));
}

TEST(Tables, SymbolSizesOfTheWorkedExamples) {
    struct Case {
        std::string text;
        Model model;
        int level, mode, side;
    };
    // The two long texts sit on the edge of version 9, side 17 + 4 * 9 = 53: 230 bytes take 1852
    // of its 1856 data bits at level L, and 231 would take 1860. "A" needs 13 modules because M1
    // carries digits only.
    const Case cases[] = {
        {"HELLO WORLD", Model::Model2, LevelM, kAutomatic, 21},
        {std::string(230, 'a'), Model::Model2, LevelL, kByte, 53},
        {std::string(231, 'a'), Model::Model2, LevelL, kByte, 57},
        {"0123456789", Model::Model2, LevelM, kNumeric, 21},
        {"12345", Model::Micro, LevelL, kAutomatic, 11},
        {"A", Model::Micro, LevelL, kAutomatic, 13},
    };
    for (const Case& c : cases) {
        Symbol s;
        ASSERT_TRUE(EncodeSymbol(c.text, c.model, c.level, c.mode, -1, s)) << c.text;
        EXPECT_EQ(s.matrix.Side(), c.side) << c.text;
    }
}

TEST(Tables, Model1BlocksAreEqualAndEveryCodewordHasItsPlace) {
    for (int v = 0; v < 14; ++v) {
        const VersionCapacity& cap = Capacity(Model::Model1, v);
        // A remainder would mean long and short blocks, as Model 2 has. Model 1 data must divide
        // evenly, as 7-H does with 72 = 3 * 24.
        for (int level = 0; level < 4; ++level) EXPECT_EQ(cap.data[level] % cap.blocks[level], 0) << v + 1;
        Matrix m = FunctionPatterns(Model::Model1, v);
        // The return value counts the module positions for sequence bits, not the bits supplied,
        // so an empty buffer is enough to measure the layout.
        EXPECT_EQ(PlaceSequence(m, Model::Model1, BitBuffer()), cap.total * 8) << "version " << v + 1;
    }
}

TEST(BitStream, TenDigitsAtLevelM) {
    Segmentation seg;
    ASSERT_TRUE(SingleSegment("0123456789", Mode::Numeric, seg));
    // 4 mode bits, 10 count bits, then three groups of three digits at 10 bits and a single digit
    // at 4: 14 + 34 = 48.
    EXPECT_EQ(SegmentBits(Model::Model2, 0, Mode::Numeric, 10), 48);
    EXPECT_EQ(ChooseVersion(Model::Model2, seg.segments, LevelM), 0);
    // 0001, then the count 0000001010, then the first group 012 = 0000001100.
    const std::vector<uint8_t> data = DataCodewords(Model::Model2, 0, LevelM, seg);
    ASSERT_EQ(data.size(), 16u);
    // Fields run across byte edges: 0001 and 0000001010 give 0x10 and the first six bits of 0x28,
    // whose last two are the zeros that open the group 012.
    EXPECT_EQ(data[0], 0x10);
    EXPECT_EQ(data[1], 0x28);
    EXPECT_EQ(data[2], 0x0C);
    // 48 bits end on a codeword edge: the terminator takes a whole 0 codeword.
    EXPECT_EQ(data[6], 0x00);
    // Pad codewords start here, 0xEC first and then 0x11 in turn, until all 16 data codewords are
    // filled.
    EXPECT_EQ(data[7], 0xEC);
    EXPECT_EQ(data[8], 0x11);
}

TEST(BitStream, Iso18004AnnexIExampleCodewords) {
    // "01234567" at 1-M: data and error correction codewords of the standard's example.
    Segmentation seg;
    ASSERT_TRUE(SingleSegment("01234567", Mode::Numeric, seg));
    // 4 + 10 + 27 = 41 bits of data end inside the sixth codeword. The four terminator bits and
    // three zeros complete it as 0x80, and ten pad codewords follow.
    const std::vector<uint8_t> data = DataCodewords(Model::Model2, 0, LevelM, seg);
    const std::vector<uint8_t> expectedData = {0x10, 0x20, 0x0C, 0x56, 0x61, 0x80, 0xEC, 0x11,
                                               0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11};
    EXPECT_EQ(data, expectedData);
    const std::vector<uint8_t> expectedEc = {0xA5, 0x24, 0xD4, 0xC1, 0xED, 0x36, 0xC7, 0x87, 0x2C, 0x55};
    EXPECT_EQ(ReedSolomon(data, 10), expectedEc);
}

TEST(BitStream, MicroQrFillsM1AndTerminatesEarly) {
    Segmentation seg;
    ASSERT_TRUE(SingleSegment("12345", Mode::Numeric, seg));
    // M1 has no mode indicator and a 3-bit count, so five digits take 3 + 10 + 7 = 20 bits. That
    // fills two whole codewords and the 4-bit one, which still counts as the third entry of
    // DataCodewords.
    EXPECT_EQ(SegmentBits(Model::Micro, 0, Mode::Numeric, 5), 20);
    EXPECT_EQ(ChooseMicroVersion(seg.segments, LevelL), 0);
    EXPECT_EQ(DataCodewords(Model::Micro, 0, LevelL, seg).size(), 3u);
    ASSERT_TRUE(SingleSegment("A", Mode::Alphanumeric, seg));
    EXPECT_EQ(ChooseMicroVersion(seg.segments, LevelL), 1);
    // Micro QR has no level H and M1 no level M.
    EXPECT_EQ(MicroDataBits(0, LevelM), 0);
    EXPECT_EQ(ChooseMicroVersion(seg.segments, LevelH), -1);
}

TEST(ErrorCorrection, Version5QInterleavesTheLongBlocksLast) {
    // 5-Q: two blocks of 15 and two of 16 data codewords, 18 EC codewords each.
    const VersionCapacity& cap = Capacity(Model::Model2, 4);
    ASSERT_EQ(cap.data[LevelQ], 62);
    ASSERT_EQ(cap.blocks[LevelQ], 4);
    std::vector<uint8_t> data(62);
    // Each value equals its own index, so an entry of the interleaved sequence tells which data
    // codeword landed there.
    for (int i = 0; i < 62; ++i) data[i] = static_cast<uint8_t>(i);
    const std::vector<uint8_t> seq = FinalSequence(Model::Model2, 4, LevelQ, data).Bytes();
    ASSERT_EQ(seq.size(), 134u);
    // One codeword from each block in turn, so the first four are the block starts: 0, 15, 30 and
    // 46.
    const std::vector<uint8_t> firstColumn = {0, 15, 30, 46};
    EXPECT_EQ(std::vector<uint8_t>(seq.begin(), seq.begin() + 4), firstColumn);
    EXPECT_EQ(seq[56], 14);  // 15th column: 14, 29, 44, 60
    EXPECT_EQ(seq[59], 60);
    EXPECT_EQ(seq[60], 45);  // then the 16th codewords of the long blocks
    EXPECT_EQ(seq[61], 61);
    const std::vector<uint8_t> ec0 = ReedSolomon(std::vector<uint8_t>(data.begin(), data.begin() + 15), 18);
    const std::vector<uint8_t> ec3 = ReedSolomon(std::vector<uint8_t>(data.begin() + 46, data.end()), 18);
    // Error correction starts after the 62 data codewords and is interleaved over all four blocks.
    // Codeword k of block b is at 62 + 4 * k + b, so the last one is 62 + 68 + 3 = 133.
    EXPECT_EQ(seq[62], ec0[0]);
    EXPECT_EQ(seq[65], ec3[0]);
    EXPECT_EQ(seq[133], ec3[17]);
}

TEST(ErrorCorrection, Model1Version7HBlocksAndFillers) {
    const VersionCapacity& cap = Capacity(Model::Model1, 6);
    ASSERT_EQ(cap.data[LevelH], 72);
    std::vector<uint8_t> data(72);
    for (int i = 0; i < 72; ++i) data[i] = static_cast<uint8_t>(200 - i);
    const std::vector<uint8_t> seq = FinalSequence(Model::Model1, 6, LevelH, data).Bytes();
    ASSERT_EQ(seq.size(), 212u);
    // Model 1 does not interleave: the data stays in order, followed by the 46 error correction
    // codewords of each block in turn. 72 + 3 * 46 = 210, and two fillers bring the sequence to
    // 212.
    EXPECT_EQ(std::vector<uint8_t>(seq.begin(), seq.begin() + 72), data);
    for (int b = 0; b < 3; ++b) {
        const std::vector<uint8_t> block(data.begin() + 24 * b, data.begin() + 24 * (b + 1));
        const std::vector<uint8_t> ec = ReedSolomon(block, 46);
        EXPECT_EQ(std::vector<uint8_t>(seq.begin() + 72 + 46 * b, seq.begin() + 72 + 46 * (b + 1)), ec) << b;
    }
    EXPECT_EQ(seq[210], 0xEC);
    EXPECT_EQ(seq[211], 0x11);
}

TEST(Segmentation, MarkedMixedMode) {
    Segmentation seg;
    // The mark decides the mode, not the characters behind it: lower case stays in the
    // alphanumeric segment it was marked for.
    ASSERT_TRUE(ParseMixed(">N123>Aabc", seg));
    EXPECT_EQ(ModesOf(seg.segments), "N3A3");
    // A doubled ">" is one literal character of the running segment and opens no new one.
    ASSERT_TRUE(ParseMixed(">A1>>2", seg));
    EXPECT_EQ(ModesOf(seg.segments), "A3");
    EXPECT_EQ(seg.text, "1>2");
    // A letter that names no mode falls back to alphanumeric.
    ASSERT_TRUE(ParseMixed(">Q12", seg));
    EXPECT_EQ(ModesOf(seg.segments), "A2");
    // Marks with nothing behind them still yield segments, with length 0.
    ASSERT_TRUE(ParseMixed(">B>>>N>K", seg));
    EXPECT_EQ(ModesOf(seg.segments), "B1N0K0");
    ASSERT_TRUE(ParseMixed(">N12x>A3", seg));  // a lone text after ">N12x" is part of it
    EXPECT_EQ(ModesOf(seg.segments), "N3A1");
    ASSERT_TRUE(ParseMixed(">N12\r\n34>BA\r\n", seg));  // line breaks only where bytes can carry them
    EXPECT_EQ(seg.text, "1234A\r\n");
    EXPECT_EQ(ModesOf(seg.segments), "N4B3");
    ASSERT_TRUE(ParseMixed(">N12>", seg));     // a last ">" ends the parse
    EXPECT_EQ(ModesOf(seg.segments), "N2");
    std::string many;
    for (int i = 0; i < 250; ++i) many += ">N1";
    ASSERT_TRUE(ParseMixed(many, seg));
    // Marks beyond the 200th segment are dropped and the parse still succeeds, while a text that
    // is too long makes it fail.
    EXPECT_EQ(seg.segments.size(), 200u);
    EXPECT_FALSE(ParseMixed(">B" + std::string(7367, 'x'), seg));
}

TEST(Segmentation, AutomaticRunsAndThresholds) {
    // With the count lengths of versions 1 to 9, switching for nine digits would cost 104 bits
    // against 96 for one alphanumeric segment. With fourteen digits, as in the next check, the
    // switch wins by 121 to 123.
    EXPECT_EQ(ModesOf(Segments("ABC123456789DEF")), "A15");
    EXPECT_EQ(ModesOf(Segments("ABC12345678901234DEF")), "A3N14A3");
    EXPECT_EQ(ModesOf(Segments("HELLO WORLD")), "A11");
    EXPECT_EQ(ModesOf(Segments("0123456789")), "N10");
    EXPECT_EQ(ModesOf(Segments("hello")), "B5");
    // The literal is split because a hex escape takes every hex digit that follows, and the A of
    // "ABC" would join \xaa.
    EXPECT_EQ(ModesOf(Segments("\x93\x5f\xe4\xaa" "ABC1234")), "K4A7");
    // A byte 0xFF is data like any other.
    EXPECT_EQ(ModesOf(Segments("caf\xe9 \xff end")), "B10");
    // Pairs outside the Kanji ranges of Shift JIS stay bytes.
    EXPECT_EQ(ModesOf(Segments("\xfc\x62\xf0\x41")), "B4");
    // Every segment's characters fit its mode and the segments cover the text.
    const std::string mixed = "abc\x93\x5f\x93\x5f" "12345678ABCDEFGH 123 $%*" "\x89\x40xyz0123456789012345";
    const std::vector<Segment> segs = Segments(mixed);
    int covered = 0;
    for (const Segment& s : segs) {
        // Comparing each start with the running sum finds gaps and overlaps; the total after the
        // loop finds a lost tail.
        EXPECT_EQ(s.start, covered);
        covered += s.length;
    }
    EXPECT_EQ(covered, static_cast<int>(mixed.size()));
}

TEST(Segmentation, LimitsOfLengthAndSegmentCount) {
    Segmentation seg;
    int version;
    EXPECT_FALSE(Segmentize(std::string(7367, 'a'), Model::Model2, LevelL, kByte, seg, version));
    std::string alternating;
    // 300 alternating runs in only 900 bytes, so the segment count is the limit under test.
    // AutoSegment refuses such a text, where ParseMixed cuts its list short.
    for (int i = 0; i < 150; ++i) alternating += "\x93\x5f" "1234";
    EXPECT_FALSE(AutoSegment(alternating, Model::Model2, 0, seg));
}

TEST(Matrix, AlignmentCentres) {
    // The argument is the version index, so 0 is version 1, which has no alignment patterns. The
    // last centre is always the side less 7, as in 25 - 7 = 18 for version 2.
    EXPECT_EQ(AlignmentPositions(0), std::vector<int>{});
    EXPECT_EQ(AlignmentPositions(1), (std::vector<int>{6, 18}));
    EXPECT_EQ(AlignmentPositions(6), (std::vector<int>{6, 22, 38}));
    EXPECT_EQ(AlignmentPositions(31), (std::vector<int>{6, 34, 60, 86, 112, 138}));
    EXPECT_EQ(AlignmentPositions(39), (std::vector<int>{6, 30, 58, 86, 114, 142, 170}));
}

TEST(Matrix, VersionInformationWords) {
    // ISO/IEC 18004 Table D.1.
    const unsigned kWords[34] = {0x07C94, 0x085BC, 0x09A99, 0x0A4D3, 0x0BBF6, 0x0C762, 0x0D847, 0x0E60D, 0x0F928,
                                 0x10B78, 0x1145D, 0x12A17, 0x13532, 0x149A6, 0x15683, 0x168C9, 0x177EC, 0x18EC4,
                                 0x191E1, 0x1AFAB, 0x1B08E, 0x1CC1A, 0x1D33F, 0x1ED75, 0x1F250, 0x209D5, 0x216F0,
                                 0x228BA, 0x2379F, 0x24B0B, 0x2542E, 0x26A64, 0x27541, 0x28C69};
    // VersionWord takes the version number, not the index used elsewhere. The number sits above 12
    // check bits: 0x07C94 >> 12 is 7.
    for (int v = 7; v <= 40; ++v) EXPECT_EQ(VersionWord(v), kWords[v - 7]) << v;
    // Placed bit 0 first beside the top-right and bottom-left finders.
    const Matrix m = FunctionPatterns(Model::Model2, 6);
    // Version 7 has side 45. The 6 by 3 area starts at 45 - 11 = 34, just before the finder's
    // separator, and the second copy swaps row and column.
    for (int i = 0; i < 18; ++i) {
        const bool bit = (0x07C94 >> i) & 1;
        EXPECT_EQ(m.Dark(i / 3, 45 - 11 + i % 3), bit) << i;
        EXPECT_EQ(m.Dark(45 - 11 + i % 3, i / 3), bit) << i;
        // The area must be reserved, or codeword placement would write over it.
        EXPECT_FALSE(m.Free(i / 3, 45 - 11 + i % 3));
    }
}

TEST(Mask, FormatWordsAndForcedMask) {
    // The word holds two level bits, three mask bits and ten check bits, XORed with 0x5412. Here
    // 0x5E7C ^ 0x5412 = 0x0A6E, whose top five bits are 00 for level M and 010 for mask 2.
    EXPECT_EQ(FormatWord(Model::Model2, 0, LevelM, 2), 0x5E7Cu);
    EXPECT_EQ(FormatWord(Model::Model2, 0, LevelL, 0), 0x77C4u);  // ISO/IEC 18004 Table C.1
    EXPECT_EQ(FormatWord(Model::Model2, 0, LevelH, 7), 0x083Bu);
    // The data bits are all zero here, so the XOR pattern of Micro QR shows by itself; the Model 1
    // check below does the same with 0x2825.
    EXPECT_EQ(FormatWord(Model::Micro, 0, LevelL, 0), 0x4445u);   // M1, mask 00
    EXPECT_EQ(FormatWord(Model::Model1, 0, LevelM, 0), 0x2825u);
    Symbol s;
    ASSERT_TRUE(EncodeSymbol("HELLO WORLD", Model::Model2, LevelM, kAutomatic, 2, s));
    EXPECT_EQ(FormatReadBack(s.matrix), 0x5E7Cu);
    ASSERT_TRUE(EncodeSymbol("MODEL 1", Model::Model1, LevelQ, kAutomatic, 5, s));
    EXPECT_EQ(FormatReadBack(s.matrix), FormatWord(Model::Model1, 0, LevelQ, 5));
    ASSERT_TRUE(EncodeSymbol("HELLO WORLD", Model::Model2, LevelM, kAutomatic, kNoMask, s));
    EXPECT_EQ(FormatReadBack(s.matrix), 0u);
    // The second copy of the format, along row 8 at the right edge of the 21-module symbol, must
    // stay light too.
    for (int i = 0; i < 8; ++i) EXPECT_FALSE(s.matrix.Dark(8, 20 - i));
}

TEST(Mask, MicroQrFormatOnceAndScoreRule) {
    Symbol s;
    ASSERT_TRUE(EncodeSymbol("12345", Model::Micro, LevelL, kAutomatic, 1, s));
    const unsigned word = FormatWord(Model::Micro, 0, LevelL, 1);
    // Micro QR has a single copy of the format. It starts at row and column 1 because the timing
    // patterns take row 0 and column 0.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(s.matrix.Dark(i + 1, 8), ((word >> i) & 1) != 0) << i;
    for (int i = 8; i < 15; ++i) EXPECT_EQ(s.matrix.Dark(8, 15 - i), ((word >> i) & 1) != 0) << i;
    // The automatic choice takes the best of the four masks by the edge rule.
    Symbol chosen;
    ASSERT_TRUE(EncodeSymbol("12345", Model::Micro, LevelL, kAutomatic, -1, chosen));
    int best = -1;
    for (int ref = 0; ref < 4; ++ref) {
        Symbol t;
        ASSERT_TRUE(EncodeSymbol("12345", Model::Micro, LevelL, kAutomatic, ref, t));
        best = std::max(best, MicroMaskScore(t.matrix));
    }
    // A higher score is better here, unlike the Model 2 penalties. Scores are compared rather than
    // mask numbers, so a tie between masks does no harm.
    EXPECT_EQ(MicroMaskScore(chosen.matrix), best);
}

TEST(Mask, PenaltyRules) {
    // A 21x21 matrix: all light except a finder-like row pattern.
    Matrix m(21);
    // An all-light matrix has 20 * 20 overlapping 2x2 blocks; the function returns their plain
    // count, without a penalty weight.
    EXPECT_EQ(SameColourBlocks(m), 400);
    // Each of the 21 rows and 21 columns is one run of 21 modules, which costs 3 + (21 - 5) = 19.
    EXPECT_EQ(LongRunPenalty(m), 2 * 21 * 19);
    EXPECT_EQ(DarkBalancePenalty(m), 100);  // 0 % dark: 10 x |(0 - 50) / 5|
    const int finder[7] = {1, 0, 1, 1, 1, 0, 1};
    // Columns 5 to 11 leave light modules on both sides of the pattern, yet it is expected to
    // count once, for 40.
    for (int i = 0; i < 7; ++i) m.Set(10, 5 + i, finder[i] != 0);
    EXPECT_EQ(FinderLikePenalty(m), 40);
}

TEST(Model1, EdgePatternsAndBlockPlacement) {
    const Matrix base = FunctionPatterns(Model::Model1, 1);  // version 2, side 25
    const int side = 25;
    EXPECT_TRUE(base.Dark(side - 1, side - 1));
    EXPECT_FALSE(base.Dark(side - 1, side - 2));
    EXPECT_FALSE(base.Dark(side - 2, side - 2));
    EXPECT_FALSE(base.Free(side - 2, side - 1));
    // Rows 13 to 16 of the right edge, and the same columns of the bottom edge, hold a fixed
    // block: dark on the outermost line, light beside it.
    for (int r = side - 12; r <= side - 9; ++r) {
        EXPECT_TRUE(base.Dark(r, side - 1)) << r;
        EXPECT_FALSE(base.Dark(r, side - 2)) << r;
        EXPECT_TRUE(base.Dark(side - 1, r)) << r;
        EXPECT_FALSE(base.Dark(side - 2, r)) << r;
        EXPECT_FALSE(base.Free(r, side - 1));
    }
    EXPECT_TRUE(base.Free(side - 13, side - 1));
    EXPECT_FALSE(base.Free(side - 8, 8));  // the dark module
    // Codeword 1 fills the 2x4 block above the corner block, bit 0 at its
    // bottom-right; codeword 2 the next block up.
    BitBuffer seq;
    // This is codeword 0, which falls on the corner block. Bits count from the most significant,
    // so 0x80 darkens the bottom-right module of its block and 0x01 the top-left one.
    seq.Append(0x00, 8);
    seq.Append(0x80, 8);
    seq.Append(0x01, 8);
    Matrix m = base;
    PlaceSequence(m, Model::Model1, seq);
    EXPECT_TRUE(m.Dark(side - 5, side - 1));
    EXPECT_FALSE(m.Dark(side - 5, side - 2));
    EXPECT_FALSE(m.Dark(side - 8, side - 1));  // the third block is the fixed 0xAA: codeword 2 goes above it
    EXPECT_TRUE(m.Dark(side - 9, side - 1));
    EXPECT_TRUE(m.Dark(side - 16, side - 2));  // bit 7 of codeword 2
    EXPECT_TRUE(m.Dark(side - 1, side - 1));   // the corner keeps its pattern
}
