#include "qr_mask.h"

#include <cstdlib>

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

void WriteFormat(Matrix& m, Model model, unsigned word) {
    const int side = m.Side();
    for (int i = 0; i < 15; ++i) {
        const bool dark = (word >> i) & 1;
        if (model == Model::Micro) {
            if (i < 8) m.Set(i + 1, 8, dark);
            else m.Set(8, 15 - i, dark);
            continue;
        }
        if (i < 8) {
            m.Set(i < 6 ? i : i + 1, 8, dark);
            m.Set(8, side - 1 - i, dark);
        } else {
            m.Set(8, i == 8 ? 7 : 14 - i, dark);
            m.Set(side - 15 + i, 8, dark);
        }
    }
}

// Runs of one colour along a row (byRows) or a column, handed to f as
// (colour, length) with the line's edges marked by index.
template <typename F>
void ForEachLine(const Matrix& m, bool byRows, F f) {
    const int side = m.Side();
    for (int line = 0; line < side; ++line) {
        std::vector<int> runs;  // lengths, alternating colours
        bool firstDark = byRows ? m.Dark(line, 0) : m.Dark(0, line);
        bool colour = firstDark;
        int length = 0;
        for (int i = 0; i < side; ++i) {
            const bool dark = byRows ? m.Dark(line, i) : m.Dark(i, line);
            if (dark == colour) {
                ++length;
            } else {
                runs.push_back(length);
                colour = dark;
                length = 1;
            }
        }
        runs.push_back(length);
        f(runs, firstDark);
    }
}

int BlockScore(const Matrix& m) { return kBlockScoreBase - kBlockScoreFactor * SameColourBlocks(m); }

int Penalty(const Matrix& m) {
    return LongRunPenalty(m) + FinderLikePenalty(m) + DarkBalancePenalty(m);
}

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
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c)
            if (m.Free(r, c) && MaskInverts(pattern, r, c)) m.Set(r, c, !m.Dark(r, c));
    WriteFormat(m, model, FormatWord(model, versionIndex, level, reference));
    return m;
}

int SameColourBlocks(const Matrix& m) {
    int blocks = 0;
    for (int r = 0; r + 1 < m.Side(); ++r)
        for (int c = 0; c + 1 < m.Side(); ++c) {
            const bool d = m.Dark(r, c);
            if (m.Dark(r, c + 1) == d && m.Dark(r + 1, c) == d && m.Dark(r + 1, c + 1) == d) ++blocks;
        }
    return blocks;
}

int LongRunPenalty(const Matrix& m) {
    int penalty = 0;
    auto count = [&](const std::vector<int>& runs, bool) {
        for (int length : runs)
            if (length >= 5) penalty += length - 2;
    };
    ForEachLine(m, true, count);
    ForEachLine(m, false, count);
    return penalty;
}

int FinderLikePenalty(const Matrix& m) {
    int penalty = 0;
    auto count = [&](const std::vector<int>& runs, bool firstDark) {
        const int n = static_cast<int>(runs.size());
        // Dark runs sit at the even or odd indices depending on the first colour.
        for (int i = firstDark ? 0 : 1; i + 4 < n; i += 2) {
            const int u = runs[i];
            if (runs[i + 1] != u || runs[i + 2] != 3 * u || runs[i + 3] != u || runs[i + 4] != u) continue;
            // The symbol's edge counts as a long light run.
            const bool lightBefore = i == 0 || i == 1 || runs[i - 1] >= 4 * u;
            const bool lightAfter = i + 5 >= n - 1 || runs[i + 5] >= 4 * u;
            if (lightBefore || lightAfter) penalty += kFinderLikePenalty;
        }
    };
    ForEachLine(m, true, count);
    ForEachLine(m, false, count);
    return penalty;
}

int DarkBalancePenalty(const Matrix& m) {
    const int side = m.Side();
    int dark = 0;
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c) dark += m.Dark(r, c) ? 1 : 0;
    const int hundredth = side * side / 100;
    return 10 * std::abs((dark / hundredth - 50) / 5);
}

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
    int keptMask[kCandidates] = {0, 0, 0};
    int keptScore[kCandidates] = {kScoreFloor, kScoreFloor, kScoreFloor};
    for (int pattern = 0; pattern < 8; ++pattern) {
        const int score = BlockScore(ApplyMask(placed, model, versionIndex, level, pattern, pattern));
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
        const int score = keptScore[slot] - Penalty(ApplyMask(placed, model, versionIndex, level, keptMask[slot], keptMask[slot]));
        if (slot == 0 || score > bestScore) {
            bestScore = score;
            best = keptMask[slot];
        }
    }
    return ApplyMask(placed, model, versionIndex, level, best, best);
}

}  // namespace squarel
