// A whole PDF417 symbol: code words, layout in rows and columns, and the
// module rows with start and stop patterns and row indicators.
#pragma once
#include <cstddef>
#include <vector>

namespace stackel {

// Symbol limits (ISO/IEC 15438 5.2 and 5.8).
constexpr int kMinRows = 3;
constexpr int kMaxRows = 90;
constexpr int kMaxColumns = 30;
constexpr int kMaxSymbolWords = 928;
constexpr int kStartModules = 17;
constexpr int kStopModules = 18;

struct LayoutRequest {
    int rows = 0;           // 0: chosen here
    int columns = 0;        // used when fixedColumns
    bool fixedColumns = false;
    int level = 0;
    int moduleWidth = 1;    // for the choice of proportions
    int rowHeight = 3;
};

enum class EncodeResult { kOk, kTooLong, kBadLayout };

struct Symbol {
    int rows = 0;
    int columns = 0;
    int level = 0;
    int dataWords = 0;      // with the length descriptor
    int padWords = 0;
    int checkWords = 0;
    std::vector<int> words; // rows x columns, row by row (without row indicators)

    int WidthModules() const { return kStartModules + (columns + 2) * 17 + kStopModules; }
    // Dark modules of one row, left to right.
    std::vector<bool> RowModules(int row) const;
};

EncodeResult EncodeSymbol(const unsigned char* data, std::size_t length, const LayoutRequest& request,
                          Symbol& out);

}  // namespace stackel
