#include "qr_mask.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace squarel {
namespace {

// ISO/IEC 18004 7.9.1 and Annex C: BCH(15,5) with generator 0x537 and the
// masks XORed over the format word of each model.
constexpr unsigned kFormatGenerator = 0x537;
constexpr unsigned kModel1FormatMask = 0x2825;
constexpr unsigned kModel2FormatMask = 0x5412;
constexpr unsigned kMicroFormatMask = 0x4445;
// ISO/IEC 18004 7.10 and Annex D: BCH(18,6) with generator 0x1F25.
constexpr unsigned kVersionGenerator = 0x1F25;

// ISO/IEC 18004 Table 12: error correction level bits L 01, M 00, Q 11, H 10.
constexpr unsigned kLevelBits[4] = {1, 0, 3, 2};
// ISO/IEC 18004 Table 13: Micro QR symbol numbers by version and level.
constexpr int kMicroSymbolNumber[4][3] = {{0, -1, -1}, {1, 2, -1}, {3, 4, -1}, {5, 6, 7}};
// ISO/IEC 18004 Table 10: the Micro QR masks are patterns 1, 4, 6, 7.
constexpr int kMicroMaskPatterns[4] = {1, 4, 6, 7};

// Mask choice of Model 1 and 2: the first score and how many masks it keeps.
constexpr int kBlockScoreBase = 20888;
constexpr int kBlockScoreFactor = 3;
constexpr int kCandidates = 3;
constexpr int kScoreFloor = -32768;
constexpr int kFinderLikePenalty = 40;

unsigned Bch(unsigned data, int dataBits, unsigned generator, int checkBits) {
    unsigned value = data << checkBits;
    for (int i = dataBits + checkBits - 1; i >= checkBits; --i)
        if (value & (1u << i)) value ^= generator << (i - checkBits);
    return (data << checkBits) | value;
}

// Hands every format module to set(row, column, dark) (ISO/IEC 18004 7.9.1).
template <typename Set>
void ForEachFormatModule(Model model, int side, unsigned word, Set set) {
    for (int i = 0; i < 15; ++i) {
        const bool dark = (word >> i) & 1;
        if (model == Model::Micro) {
            if (i < 8) set(i + 1, 8, dark);
            else set(8, 15 - i, dark);
            continue;
        }
        if (i < 8) {
            set(i < 6 ? i : i + 1, 8, dark);
            set(8, side - 1 - i, dark);
        } else {
            set(8, i == 8 ? 7 : 14 - i, dark);
            set(side - 15 + i, 8, dark);
        }
    }
}

void WriteFormat(Matrix& m, Model model, unsigned word) {
    ForEachFormatModule(model, m.Side(), word, [&m](int r, int c, bool dark) { m.Set(r, c, dark); });
}

// Bit j of a[i] and bit i of a[j] change places: the 64 x 64 block is
// transposed by swapping ever smaller off-diagonal quarters.
void TransposeBlock(uint64_t (&a)[64]) {
    static const uint64_t kLowHalves[6] = {0x00000000FFFFFFFFull, 0x0000FFFF0000FFFFull, 0x00FF00FF00FF00FFull,
                                           0x0F0F0F0F0F0F0F0Full, 0x3333333333333333ull, 0x5555555555555555ull};
    for (int step = 0, j = 32; j; ++step, j >>= 1) {
        const uint64_t m = kLowHalves[step];
        for (int k = 0; k < 64; ++k) {
            if (k & j) continue;
            const uint64_t t = ((a[k] >> j) ^ a[k | j]) & m;
            a[k] ^= t << j;
            a[k | j] ^= t;
        }
    }
}

// A square of modules as bits: column j of a row in bit j % 64 of its word
// j / 64. The penalty rules work on whole words of it.
class BitMatrix {
public:
    explicit BitMatrix(int side) : side_(side), words_((side + 63) / 64), bits_(static_cast<size_t>(side) * words_, 0) {}
    int Side() const { return side_; }
    int Words() const { return words_; }
    uint64_t* Row(int r) { return &bits_[static_cast<size_t>(r) * words_]; }
    const uint64_t* Row(int r) const { return &bits_[static_cast<size_t>(r) * words_]; }
    bool Get(int r, int c) const { return (Row(r)[c / 64] >> (c % 64)) & 1; }
    void Set(int r, int c, bool on) {
        uint64_t& w = Row(r)[c / 64];
        const uint64_t bit = uint64_t{1} << (c % 64);
        w = on ? (w | bit) : (w & ~bit);
    }
    // The columns as rows, 64 x 64 blocks at a time.
    BitMatrix Transposed() const {
        BitMatrix t(side_);
        uint64_t block[64];
        for (int br = 0; br < words_; ++br)
            for (int bc = 0; bc < words_; ++bc) {
                for (int i = 0; i < 64; ++i) {
                    const int r = br * 64 + i;
                    block[i] = r < side_ ? Row(r)[bc] : 0;
                }
                TransposeBlock(block);
                for (int i = 0; i < 64; ++i) {
                    const int r = bc * 64 + i;
                    if (r < side_) t.Row(r)[br] = block[i];
                }
            }
        return t;
    }
    // Bits of the columns that exist in the last word.
    uint64_t LastWordMask() const { return side_ % 64 ? (uint64_t{1} << (side_ % 64)) - 1 : ~uint64_t{0}; }

private:
    int side_, words_;
    std::vector<uint64_t> bits_;
};

// One record of a matrix (bytes of 0 or 1) as bits, eight modules at a
// time: the multiplication gathers the low bit of each of eight bytes into
// the top byte, the first module lowest.
BitMatrix Bits(const Matrix& m, const uint8_t* (Matrix::*row)(int) const) {
    constexpr uint64_t kGather = 0x0102040810204080ull;
    const int side = m.Side();
    BitMatrix b(side);
    for (int r = 0; r < side; ++r) {
        const uint8_t* in = (m.*row)(r);
        uint64_t* out = b.Row(r);
        int c = 0;
        for (; c + 8 <= side; c += 8) {
            uint64_t eight;
            std::memcpy(&eight, in + c, sizeof eight);
            out[c / 64] |= ((eight * kGather) >> 56) << (c % 64);
        }
        for (; c < side; ++c) out[c / 64] |= static_cast<uint64_t>(in[c] & 1) << (c % 64);
    }
    return b;
}

BitMatrix DarkBits(const Matrix& m) { return Bits(m, &Matrix::DarkRow); }
BitMatrix FreeBits(const Matrix& m) { return Bits(m, &Matrix::FreeRow); }

// The run lengths of one line, alternating colours from the first module's.
// Returns the number of runs; runs holds room for side + 1 of them.
int LineRuns(const uint64_t* row, int words, int side, uint64_t lastMask, int* runs) {
    int count = 0, start = 0;
    for (int w = 0; w < words; ++w) {
        const uint64_t x = row[w];
        // Bit j of before is the module left of j; the first module has none.
        const uint64_t before = (x << 1) | (w ? row[w - 1] >> 63 : x & 1);
        uint64_t change = x ^ before;
        if (w == words - 1) change &= lastMask;
        for (; change; change &= change - 1) {
            const int at = w * 64 + __builtin_ctzll(change);
            runs[count++] = at - start;
            start = at;
        }
    }
    runs[count++] = side - start;
    return count;
}

// Hands the runs of every row of m to f(runs, count, firstDark).
template <typename F>
void ForEachLine(const BitMatrix& m, F f) {
    std::vector<int> runs(static_cast<size_t>(m.Side()) + 1);
    for (int r = 0; r < m.Side(); ++r) {
        const int count = LineRuns(m.Row(r), m.Words(), m.Side(), m.LastWordMask(), runs.data());
        f(runs.data(), count, (m.Row(r)[0] & 1) != 0);
    }
}

// Penalty rule 1: each run of five or more modules of one colour adds its
// length - 2, counted as the run's windows of five (length - 4) plus 2 for
// the window that starts it. Along the rows, bit j of "same" says that
// modules j and j + 1 agree.
int LongRunsAlongRows(const BitMatrix& m) {
    const int words = m.Words();
    const uint64_t last = m.LastWordMask();
    int penalty = 0;
    std::vector<uint64_t> same(static_cast<size_t>(words));
    for (int r = 0; r < m.Side(); ++r) {
        const uint64_t* x = m.Row(r);
        for (int w = 0; w < words; ++w) {
            const uint64_t next = (x[w] >> 1) | (w + 1 < words ? x[w + 1] << 63 : 0);
            same[w] = ~(x[w] ^ next) & (w + 1 < words ? ~uint64_t{0} : last >> 1);
        }
        for (int w = 0; w < words; ++w) {
            auto shifted = [&](int k) {  // bit j: same[j + k]
                return k == 0 ? same[w] : (same[w] >> k) | (w + 1 < words ? same[w + 1] << (64 - k) : 0);
            };
            const uint64_t window = shifted(0) & shifted(1) & shifted(2) & shifted(3);
            const uint64_t before = (same[w] << 1) | (w ? same[w - 1] >> 63 : 0);  // bit j: same[j - 1]
            penalty += __builtin_popcountll(window) + 2 * __builtin_popcountll(window & ~before);
        }
    }
    return penalty;
}

// The same rule down the columns: bit j of same[r] says that rows r and
// r + 1 agree in column j.
int LongRunsDownColumns(const BitMatrix& m) {
    const int side = m.Side(), words = m.Words();
    const uint64_t last = m.LastWordMask();
    int penalty = 0;
    auto same = [&](int r, int w) {
        return ~(m.Row(r)[w] ^ m.Row(r + 1)[w]) & (w + 1 < words ? ~uint64_t{0} : last);
    };
    for (int w = 0; w < words; ++w)
        for (int r = 0; r + 4 < side; ++r) {
            const uint64_t window = same(r, w) & same(r + 1, w) & same(r + 2, w) & same(r + 3, w);
            const uint64_t starts = r == 0 ? window : window & ~same(r - 1, w);
            penalty += __builtin_popcountll(window) + 2 * __builtin_popcountll(starts);
        }
    return penalty;
}

// Penalty rule 3: dark-light-dark-light-dark in 1:1:3:1:1 beside a light run
// of four units; the symbol's edge counts as a long light run.
int FinderLike(const BitMatrix& lines) {
    int penalty = 0;
    ForEachLine(lines, [&](const int* runs, int n, bool firstDark) {
        // Dark runs sit at the even or odd indices depending on the first colour.
        for (int i = firstDark ? 0 : 1; i + 4 < n; i += 2) {
            const int u = runs[i];
            // One test of the whole shape: the parts' outcomes vary from run
            // to run, and a branch for each is mispredicted half the time.
            const bool shape = (runs[i + 1] == u) & (runs[i + 2] == 3 * u) & (runs[i + 3] == u) & (runs[i + 4] == u);
            if (!shape) continue;
            const bool lightBefore = i == 0 || i == 1 || runs[i - 1] >= 4 * u;
            const bool lightAfter = i + 5 >= n - 1 || runs[i + 5] >= 4 * u;
            if (lightBefore || lightAfter) penalty += kFinderLikePenalty;
        }
    });
    return penalty;
}

// Penalty rule 2 as the first stage counts it: 2x2 blocks of one colour.
int Blocks(const BitMatrix& m) {
    const int words = m.Words();
    int blocks = 0;
    for (int r = 0; r + 1 < m.Side(); ++r) {
        const uint64_t* a = m.Row(r);
        const uint64_t* b = m.Row(r + 1);
        for (int w = 0; w < words; ++w) {
            // Bit j of a right neighbour word holds column j + 1.
            const uint64_t aNext = (a[w] >> 1) | (w + 1 < words ? a[w + 1] << 63 : 0);
            const uint64_t bNext = (b[w] >> 1) | (w + 1 < words ? b[w + 1] << 63 : 0);
            uint64_t same = ~(a[w] ^ b[w]) & ~(a[w] ^ aNext) & ~(b[w] ^ bNext);
            // Blocks start at columns 0 to side - 2.
            const int first = w * 64, last = std::min(first + 64, m.Side() - 1);
            if (last - first < 64) same &= last > first ? (uint64_t{1} << (last - first)) - 1 : 0;
            blocks += __builtin_popcountll(same);
        }
    }
    return blocks;
}

// Penalty rule 4: 10 points per 5 % the dark share lies from 50 %.
int DarkBalance(const BitMatrix& m) {
    int dark = 0;
    for (int r = 0; r < m.Side(); ++r)
        for (int w = 0; w < m.Words(); ++w) dark += __builtin_popcountll(m.Row(r)[w]);
    const int hundredth = m.Side() * m.Side() / 100;
    return 10 * std::abs((dark / hundredth - 50) / 5);
}

int Penalty(const BitMatrix& rows) {
    return LongRunsAlongRows(rows) + LongRunsDownColumns(rows) + FinderLike(rows) + FinderLike(rows.Transposed()) +
           DarkBalance(rows);
}

// The eight masks of one symbol without a copy per mask: the placed
// modules and the free ones as bits, each pattern's rows (they repeat
// every 12 rows), and one matrix that receives the masked symbol.
class MaskTrial {
public:
    MaskTrial(const Matrix& placed, Model model, int versionIndex, int level)
        : model_(model), versionIndex_(versionIndex), level_(level), dark_(DarkBits(placed)),
          free_(FreeBits(placed)),
          patterns_(static_cast<size_t>(8 * kPatternPeriod) * static_cast<size_t>(dark_.Words()), 0),
          work_(placed.Side()) {
        const int side = placed.Side();
        for (int p = 0; p < 8; ++p)
            for (int r = 0; r < kPatternPeriod; ++r) {
                bool inverts[kColumnPeriod];
                for (int c = 0; c < kColumnPeriod; ++c) inverts[c] = MaskInverts(p, r, c);
                uint64_t* row = PatternRow(p, r);
                for (int c = 0, k = 0; c < side; ++c, k = k + 1 == kColumnPeriod ? 0 : k + 1)
                    row[c / 64] |= static_cast<uint64_t>(inverts[k]) << (c % 64);
            }
    }

    // The symbol with mask pattern p and its format word.
    const BitMatrix& Apply(int p) {
        for (int r = 0; r < work_.Side(); ++r) {
            const uint64_t* pattern = PatternRow(p, r % kPatternPeriod);
            for (int w = 0; w < work_.Words(); ++w)
                work_.Row(r)[w] = dark_.Row(r)[w] ^ (free_.Row(r)[w] & pattern[w]);
        }
        ForEachFormatModule(model_, work_.Side(), FormatWord(model_, versionIndex_, level_, p),
                            [this](int r, int c, bool on) { work_.Set(r, c, on); });
        return work_;
    }

private:
    // Every pattern of ISO/IEC 18004 Table 10 repeats after 12 rows and 6 columns.
    static constexpr int kPatternPeriod = 12;
    static constexpr int kColumnPeriod = 6;

    // The rows of all patterns in one block: one allocation, not 96.
    uint64_t* PatternRow(int p, int r) {
        return patterns_.data() + static_cast<size_t>(p * kPatternPeriod + r) * static_cast<size_t>(dark_.Words());
    }

    Model model_;
    int versionIndex_, level_;
    BitMatrix dark_, free_;
    std::vector<uint64_t> patterns_;
    BitMatrix work_;
};

int BlockScore(const BitMatrix& m) { return kBlockScoreBase - kBlockScoreFactor * Blocks(m); }

}  // namespace

bool MaskInverts(int pattern, int i, int j) {
    switch (pattern) {
        case 0: return (i + j) % 2 == 0;
        case 1: return i % 2 == 0;
        case 2: return j % 3 == 0;
        case 3: return (i + j) % 3 == 0;
        case 4: return (i / 2 + j / 3) % 2 == 0;
        case 5: return (i * j) % 2 + (i * j) % 3 == 0;
        case 6: return ((i * j) % 2 + (i * j) % 3) % 2 == 0;
        case 7: return ((i + j) % 2 + (i * j) % 3) % 2 == 0;
        default: return false;
    }
}

unsigned FormatWord(Model model, int versionIndex, int level, int reference) {
    if (reference >= kNoMask) return 0;
    if (model == Model::Micro) {
        const int number = kMicroSymbolNumber[versionIndex][level < 3 ? level : 2];
        return Bch(static_cast<unsigned>(number << 2 | (reference & 3)), 5, kFormatGenerator, 10) ^ kMicroFormatMask;
    }
    const unsigned data = kLevelBits[level] << 3 | static_cast<unsigned>(reference);
    return Bch(data, 5, kFormatGenerator, 10) ^ (model == Model::Model1 ? kModel1FormatMask : kModel2FormatMask);
}

unsigned VersionWord(int version) { return Bch(static_cast<unsigned>(version), 6, kVersionGenerator, 12); }

Matrix ApplyMask(const Matrix& placed, Model model, int versionIndex, int level, int pattern, int reference) {
    Matrix m = placed;
    const int side = m.Side();
    // The patterns repeat every 12 rows and 6 columns.
    bool inverts[12][6];
    for (int r = 0; r < 12; ++r)
        for (int c = 0; c < 6; ++c) inverts[r][c] = MaskInverts(pattern, r, c);
    for (int r = 0; r < side; ++r) {
        const bool* row = inverts[r % 12];
        for (int c = 0, k = 0; c < side; ++c, k = k == 5 ? 0 : k + 1)
            if (row[k] && m.Free(r, c)) m.Set(r, c, !m.Dark(r, c));
    }
    WriteFormat(m, model, FormatWord(model, versionIndex, level, reference));
    return m;
}

int SameColourBlocks(const Matrix& m) { return Blocks(DarkBits(m)); }

int LongRunPenalty(const Matrix& m) {
    const BitMatrix rows = DarkBits(m);
    return LongRunsAlongRows(rows) + LongRunsDownColumns(rows);
}

int FinderLikePenalty(const Matrix& m) {
    const BitMatrix rows = DarkBits(m);
    return FinderLike(rows) + FinderLike(rows.Transposed());
}

int DarkBalancePenalty(const Matrix& m) { return DarkBalance(DarkBits(m)); }

int MicroMaskScore(const Matrix& m) {
    const int side = m.Side();
    int right = 0, bottom = 0;
    for (int i = 1; i < side; ++i) {
        right += m.Dark(i, side - 1) ? 1 : 0;
        bottom += m.Dark(side - 1, i) ? 1 : 0;
    }
    return right <= bottom ? right * 16 + bottom : bottom * 16 + right;
}

Matrix ChooseMask(const Matrix& placed, Model model, int versionIndex, int level, int mask) {
    if (model == Model::Micro) {
        // References 4 to 8 do not exist in Micro QR: they choose as -1 does.
        if (mask >= 0 && mask < 4)
            return ApplyMask(placed, model, versionIndex, level, kMicroMaskPatterns[mask], mask);
        int best = 0, bestScore = -1;
        for (int ref = 0; ref < 4; ++ref) {
            const int score = MicroMaskScore(ApplyMask(placed, model, versionIndex, level, kMicroMaskPatterns[ref], ref));
            if (score > bestScore) {
                bestScore = score;
                best = ref;
            }
        }
        return ApplyMask(placed, model, versionIndex, level, kMicroMaskPatterns[best], best);
    }
    if (mask >= 0) return ApplyMask(placed, model, versionIndex, level, mask, mask);

    // First stage: the three masks with the fewest one-coloured 2x2 blocks.
    MaskTrial trial(placed, model, versionIndex, level);
    int keptMask[kCandidates] = {0, 0, 0};
    int keptScore[kCandidates] = {kScoreFloor, kScoreFloor, kScoreFloor};
    for (int pattern = 0; pattern < 8; ++pattern) {
        const int score = BlockScore(trial.Apply(pattern));
        for (int slot = 0; slot < kCandidates; ++slot) {
            if (score <= keptScore[slot]) continue;
            for (int k = kCandidates - 1; k > slot; --k) {
                keptScore[k] = keptScore[k - 1];
                keptMask[k] = keptMask[k - 1];
            }
            keptScore[slot] = score;
            keptMask[slot] = pattern;
            break;
        }
    }
    // Second stage: the other rules decide among them; the kept order
    // (first-stage score, then mask number) breaks ties.
    int best = keptMask[0], bestScore = 0;
    for (int slot = 0; slot < kCandidates; ++slot) {
        const int score = keptScore[slot] - Penalty(trial.Apply(keptMask[slot]));
        if (slot == 0 || score > bestScore) {
            bestScore = score;
            best = keptMask[slot];
        }
    }
    return ApplyMask(placed, model, versionIndex, level, best, best);
}

}  // namespace squarel
