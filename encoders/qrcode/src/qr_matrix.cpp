#include "qr_matrix.h"

#include <algorithm>
#include <cstdlib>

#include "qr_mask.h"

namespace squarel {
namespace {

constexpr int kFinderSize = 7;
// Rows and columns 0 to 8 around a finder hold it, its separator and the format area.
constexpr int kFormatLine = 8;
constexpr int kTimingLine = 6;          // Model 1 and 2 (ISO/IEC 18004 6.3.5)
constexpr int kMicroTimingLine = 0;     // Micro QR
constexpr int kFirstVersionInfoVersion = 6;  // version 7, index 6

void DrawFinder(Matrix& m, int top, int left) {
    for (int dr = -1; dr <= kFinderSize; ++dr) {
        for (int dc = -1; dc <= kFinderSize; ++dc) {
            const int r = top + dr, c = left + dc;
            if (r < 0 || c < 0 || r >= m.Side() || c >= m.Side()) continue;
            const int ring = std::max(std::abs(dr - 3), std::abs(dc - 3));
            m.Reserve(r, c, ring != 2 && ring != 4);
        }
    }
}

void DrawAlignment(Matrix& m, int row, int col) {
    for (int dr = -2; dr <= 2; ++dr)
        for (int dc = -2; dc <= 2; ++dc) m.Reserve(row + dr, col + dc, std::max(std::abs(dr), std::abs(dc)) != 1);
}

void DrawTiming(Matrix& m, int line, int from, int to) {
    for (int i = from; i < to; ++i) {
        if (m.Free(line, i)) m.Reserve(line, i, i % 2 == 0);
        if (m.Free(i, line)) m.Reserve(i, line, i % 2 == 0);
    }
}

void ReserveFormatAreas(Matrix& m, Model model) {
    const int side = m.Side();
    if (model == Model::Micro) {
        for (int i = 1; i <= kFormatLine; ++i) {
            m.Reserve(kFormatLine, i, false);
            m.Reserve(i, kFormatLine, false);
        }
        return;
    }
    for (int i = 0; i <= kFormatLine; ++i) {
        if (i == kTimingLine) continue;
        m.Reserve(kFormatLine, i, false);
        m.Reserve(i, kFormatLine, false);
    }
    for (int i = 0; i < 8; ++i) m.Reserve(kFormatLine, side - 1 - i, false);
    for (int i = 0; i < 7; ++i) m.Reserve(side - 1 - i, kFormatLine, false);
    // ISO/IEC 18004 6.9: the dark module beside the lower-left format copy.
    m.Reserve(side - 8, kFormatLine, true);
}

// Model 1's fixed patterns: the corner block and the dark-outer,
// light-inner blocks along the right and bottom edges.
void DrawModel1Edges(Matrix& m) {
    const int side = m.Side();
    m.Reserve(side - 1, side - 1, true);
    m.Reserve(side - 1, side - 2, false);
    m.Reserve(side - 2, side - 1, false);
    m.Reserve(side - 2, side - 2, false);
    for (int start = side - 9; start >= 13; start -= 8) {
        for (int i = 0; i < 4; ++i) {
            m.Reserve(start - i, side - 1, true);
            m.Reserve(start - i, side - 2, false);
            m.Reserve(side - 1, start - i, true);
            m.Reserve(side - 2, start - i, false);
        }
    }
}

// Model 2 and Micro QR: the two-column band from the bottom-right corner,
// up and down in turn, right module before left.
int PlaceZigzag(Matrix& m, Model model, const BitBuffer& seq) {
    const int side = m.Side();
    int bit = 0;
    bool upward = true;
    for (int right = side - 1; right >= 1; right -= 2) {
        if (model != Model::Micro && right == kTimingLine) right = kTimingLine - 1;
        for (int step = 0; step < side; ++step) {
            const int row = upward ? side - 1 - step : step;
            for (int j = 0; j < 2; ++j) {
                const int col = right - j;
                if (!m.Free(row, col)) continue;
                m.Set(row, col, bit < seq.Size() && seq.At(bit));
                ++bit;
            }
        }
        upward = !upward;
    }
    return bit;
}

// Model 1 places whole codewords into 2x4 and 4x2 blocks.
class Model1Placer {
public:
    Model1Placer(Matrix& m, const BitBuffer& seq) : m_(m), seq_(seq) {}

    int Place() {
        const int side = m_.Side();
        for (int r = side - 1; r > kFormatLine; r -= 4) {
            const bool fixed = r != side - 1 && r >= 13 && ((side - 1 - r) / 4) % 2 == 0;
            Tall(r, side - 1, fixed);
        }
        for (int r = side - 1; r > kFormatLine; r -= 4) Tall(r, side - 3, false);
        for (int r = side - 1; r > kFormatLine; r -= 2) Wide(r, side - 5, false);
        for (int c = side - 9; c > kFormatLine; c -= 4) {
            Wide(side - 1, c, c > 12 && ((side - 1 - c) / 4) % 2 == 0);
            for (int r = side - 3; r > 0; r -= 2) {
                if (r == kTimingLine) r = kTimingLine - 1;
                Wide(r, c, false);
            }
        }
        for (int c = kFormatLine; c > 0; c -= 2) {
            if (c == kTimingLine) c = kTimingLine - 1;
            for (int r = side - 9; r > kFormatLine; r -= 4) Tall(r, c, false);
        }
        return codewords_;
    }

private:
    // Bits 0 to 7 of the next codeword (most significant first) into the
    // modules of a block; a fixed block keeps its drawn pattern.
    void Fill(const int (&rows)[8], const int (&cols)[8], bool fixed) {
        if (fixed) return;
        for (int k = 0; k < 8; ++k) {
            const int bit = codewords_ * 8 + k;
            if (m_.Free(rows[k], cols[k])) m_.Set(rows[k], cols[k], bit < seq_.Size() && seq_.At(bit));
        }
        ++codewords_;
    }
    // Two columns wide, four rows high, from the bottom-right module.
    void Tall(int bottom, int right, bool fixed) {
        int rows[8], cols[8];
        for (int k = 0; k < 8; ++k) {
            rows[k] = bottom - k / 2;
            cols[k] = right - k % 2;
        }
        Fill(rows, cols, fixed);
    }
    // Four columns wide, two rows high: the bottom row right to left, then the row above.
    void Wide(int bottom, int right, bool fixed) {
        int rows[8], cols[8];
        for (int k = 0; k < 8; ++k) {
            rows[k] = bottom - k / 4;
            cols[k] = right - k % 4;
        }
        Fill(rows, cols, fixed);
    }

    Matrix& m_;
    const BitBuffer& seq_;
    int codewords_ = 0;
};

}  // namespace

std::vector<int> AlignmentPositions(int versionIndex) {
    if (versionIndex < 1) return {};
    const int side = SymbolSide(Model::Model2, versionIndex);
    const int count = (side - 14) / 28 + 1;  // positions besides 6
    const int step = 2 * ((((side - count) * 2 - 26) / count + 1) / 4) + 2;
    std::vector<int> positions{kTimingLine};
    for (int i = count - 1; i >= 0; --i) positions.push_back(side - 7 - i * step);
    return positions;
}

Matrix FunctionPatterns(Model model, int versionIndex) {
    const int side = SymbolSide(model, versionIndex);
    Matrix m(side);
    DrawFinder(m, 0, 0);
    if (model == Model::Micro) {
        ReserveFormatAreas(m, model);
        DrawTiming(m, kMicroTimingLine, kFormatLine, side);
        return m;
    }
    DrawFinder(m, 0, side - kFinderSize);
    DrawFinder(m, side - kFinderSize, 0);
    ReserveFormatAreas(m, model);
    DrawTiming(m, kTimingLine, kFormatLine, side - kFormatLine);
    if (model == Model::Model1) {
        DrawModel1Edges(m);
        return m;
    }
    const std::vector<int> centres = AlignmentPositions(versionIndex);
    const int last = centres.empty() ? 0 : centres.back();
    for (int r : centres)
        for (int c : centres)
            if (!((r == kTimingLine && (c == kTimingLine || c == last)) || (r == last && c == kTimingLine)))
                DrawAlignment(m, r, c);
    if (versionIndex >= kFirstVersionInfoVersion) {
        const unsigned word = VersionWord(versionIndex + 1);
        for (int i = 0; i < 18; ++i) {
            const bool dark = (word >> i) & 1;
            m.Reserve(i / 3, side - 11 + i % 3, dark);
            m.Reserve(side - 11 + i % 3, i / 3, dark);
        }
    }
    return m;
}

int PlaceSequence(Matrix& m, Model model, const BitBuffer& sequence) {
    if (model == Model::Model1) return Model1Placer(m, sequence).Place() * 8;
    return PlaceZigzag(m, model, sequence);
}

}  // namespace squarel
