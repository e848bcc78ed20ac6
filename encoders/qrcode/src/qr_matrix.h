// The module matrix of a QR Code symbol: function patterns and the
// placement of the codeword bits.
#pragma once
#include <cstdint>
#include <vector>

#include "qr_bitstream.h"

namespace squarel {

// One symbol's modules, with the record of which ones carry data.
class Matrix {
public:
    explicit Matrix(int side = 0) : side_(side), dark_(side * side, 0), free_(side * side, 1) {}
    int Side() const { return side_; }
    bool Dark(int row, int col) const { return dark_[row * side_ + col] != 0; }
    bool Free(int row, int col) const { return free_[row * side_ + col] != 0; }
    // One row of either record, 1 for dark or free, 0 otherwise.
    const uint8_t* DarkRow(int row) const { return &dark_[row * side_]; }
    const uint8_t* FreeRow(int row) const { return &free_[row * side_]; }
    void Set(int row, int col, bool dark) { dark_[row * side_ + col] = dark ? 1 : 0; }
    // A function module: fixed colour, never masked, never data.
    void Reserve(int row, int col, bool dark) {
        Set(row, col, dark);
        free_[row * side_ + col] = 0;
    }

private:
    int side_;
    std::vector<uint8_t> dark_;
    std::vector<uint8_t> free_;
};

// Centres of the alignment patterns of a Model 2 version (row and column alike).
std::vector<int> AlignmentPositions(int versionIndex);

// Function patterns, format and version areas reserved (not yet written).
Matrix FunctionPatterns(Model model, int versionIndex);

// Places the codeword bits into the free modules; returns the number of
// codewords (or, for Micro QR, bits) the layout had room for.
int PlaceSequence(Matrix& m, Model model, const BitBuffer& sequence);

}  // namespace squarel
