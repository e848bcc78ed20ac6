// ECC 200 module placement (ISO/IEC 16022, placement annex): codewords are
// laid as 8-module "utah" shapes along diagonal sweeps of the mapping
// matrix, with four special corner shapes; then each data region gets its
// finder (solid left and bottom edges) and clock track (alternating top and
// right edges).
#include <array>

#include "dmkit_ecc200.h"

namespace dmkit {
namespace {

class Mapping {
public:
    Mapping(int rows, int columns, const std::vector<uint8_t>& codewords)
        : rows_(rows), columns_(columns), cells_(rows * columns, kUnset), codewords_(codewords) {}

    void Fill() {
        int cw = 0, row = 4, col = 0;
        do {
            if (row == rows_ && col == 0) Corner1(cw++);
            if (row == rows_ - 2 && col == 0 && columns_ % 4) Corner2(cw++);
            if (row == rows_ - 2 && col == 0 && columns_ % 8 == 4) Corner3(cw++);
            if (row == rows_ + 4 && col == 2 && columns_ % 8 == 0) Corner4(cw++);
            do {  // up and to the right
                if (row < rows_ && col >= 0 && At(row, col) == kUnset) Utah(row, col, cw++);
                row -= 2;
                col += 2;
            } while (row >= 0 && col < columns_);
            row += 1;
            col += 3;
            do {  // down and to the left
                if (row >= 0 && col < columns_ && At(row, col) == kUnset) Utah(row, col, cw++);
                row += 2;
                col -= 2;
            } while (row < rows_ && col >= 0);
            row += 3;
            col += 1;
        } while (row < rows_ || col < columns_);
        // Sizes whose matrix is not a multiple of 8 modules leave the corner.
        if (At(rows_ - 1, columns_ - 1) == kUnset) {
            At(rows_ - 1, columns_ - 1) = 1;
            At(rows_ - 2, columns_ - 2) = 1;
            At(rows_ - 1, columns_ - 2) = 0;
            At(rows_ - 2, columns_ - 1) = 0;
        }
    }

    int Dark(int row, int col) const { return cells_[row * columns_ + col] == 1; }

private:
    static constexpr int kUnset = -1;

    int& At(int row, int col) { return cells_[row * columns_ + col]; }

    // bit 1 is the codeword's most significant bit
    void Module(int row, int col, int cw, int bit) {
        if (row < 0) {
            row += rows_;
            col += 4 - ((rows_ + 4) % 8);
        }
        if (col < 0) {
            col += columns_;
            row += 4 - ((columns_ + 4) % 8);
        }
        int value = cw < static_cast<int>(codewords_.size()) ? codewords_[cw] : 0;
        At(row, col) = (value >> (8 - bit)) & 1;
    }

    // Offsets of the eight modules of a codeword, bit 1 first.
    using Shape = std::array<std::array<int, 2>, 8>;

    void Utah(int row, int col, int cw) {
        static constexpr Shape utah = {{{-2, -2}, {-2, -1}, {-1, -2}, {-1, -1}, {-1, 0}, {0, -2}, {0, -1}, {0, 0}}};
        for (int bit = 0; bit < 8; ++bit) Module(row + utah[bit][0], col + utah[bit][1], cw, bit + 1);
    }

    // Corner shapes; a negative coordinate counts from the far edge.
    void Corner(const Shape& shape, int cw) {
        for (int bit = 0; bit < 8; ++bit) {
            int r = shape[bit][0], c = shape[bit][1];
            Module(r < 0 ? rows_ + r : r, c < 0 ? columns_ + c : c, cw, bit + 1);
        }
    }
    void Corner1(int cw) {
        Corner({{{-1, 0}, {-1, 1}, {-1, 2}, {0, -2}, {0, -1}, {1, -1}, {2, -1}, {3, -1}}}, cw);
    }
    void Corner2(int cw) {
        Corner({{{-3, 0}, {-2, 0}, {-1, 0}, {0, -4}, {0, -3}, {0, -2}, {0, -1}, {1, -1}}}, cw);
    }
    void Corner3(int cw) {
        Corner({{{-3, 0}, {-2, 0}, {-1, 0}, {0, -2}, {0, -1}, {1, -1}, {2, -1}, {3, -1}}}, cw);
    }
    void Corner4(int cw) {
        Corner({{{-1, 0}, {-1, -1}, {0, -3}, {0, -2}, {0, -1}, {1, -3}, {1, -2}, {1, -1}}}, cw);
    }

    int rows_, columns_;
    std::vector<int> cells_;
    const std::vector<uint8_t>& codewords_;
};

}  // namespace

std::vector<uint8_t> PlaceModules(const std::vector<uint8_t>& codewords, const SymbolSize& size) {
    const int mapRows = size.regionRows * size.regionsDown;
    const int mapColumns = size.regionColumns * size.regionsAcross;
    Mapping mapping(mapRows, mapColumns, codewords);
    mapping.Fill();

    std::vector<uint8_t> symbol(size.rows * size.columns, 0);
    auto set = [&](int r, int c) { symbol[r * size.columns + c] = 1; };
    const int cellRows = size.regionRows + 2, cellColumns = size.regionColumns + 2;
    for (int rd = 0; rd < size.regionsDown; ++rd) {
        for (int ra = 0; ra < size.regionsAcross; ++ra) {
            const int top = rd * cellRows, left = ra * cellColumns;
            for (int c = 0; c < cellColumns; ++c) {
                set(top + cellRows - 1, left + c);          // solid bottom
                if (c % 2 == 0) set(top, left + c);         // clock along the top
            }
            for (int r = 0; r < cellRows; ++r) {
                set(top + r, left);                         // solid left
                if (r % 2 == 1) set(top + r, left + cellColumns - 1);  // clock down the right
            }
        }
    }
    for (int r = 0; r < mapRows; ++r) {
        for (int c = 0; c < mapColumns; ++c) {
            if (!mapping.Dark(r, c)) continue;
            int sr = (r / size.regionRows) * cellRows + 1 + r % size.regionRows;
            int sc = (c / size.regionColumns) * cellColumns + 1 + c % size.regionColumns;
            set(sr, sc);
        }
    }
    return symbol;
}

}  // namespace dmkit
