// A whole PDF417 symbol: code words, layout in rows and columns, and the
// module rows with start and stop patterns and row indicators.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pdf417_clusters.h"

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
    // Calls bar(first, end) for each bar of one row, in modules from the
    // row's left end, left to right; allocates nothing.
    template <typename F>
    void ForEachBar(int row, F bar) const;

private:
    int LeftIndicator(int row) const;
    int RightIndicator(int row) const;
};

// Start and stop patterns as bar and space widths (ISO/IEC 15438 5.3.2).
constexpr int kStartPattern[] = {8, 1, 1, 1, 1, 1, 1, 3};
constexpr int kStopPattern[] = {7, 1, 1, 3, 1, 1, 1, 2, 1};

template <typename F>
void Symbol::ForEachBar(int row, F bar) const {
    int x = 0;
    auto widths = [&](const int* w, int count) {
        for (int i = 0; i < count; ++i) {
            if (i % 2 == 0) bar(x, x + w[i]);
            x += w[i];
        }
    };
    auto word = [&](int cluster, int value) {
        const std::uint32_t pattern = kClusterPatterns[cluster][value];
        for (int i = 0; i < 8; ++i) {
            const int w = static_cast<int>((pattern >> (3 * (7 - i))) & 7);
            if (i % 2 == 0) bar(x, x + w);
            x += w;
        }
    };
    const int cluster = row % 3;  // clusters 0, 3, 6 in turn
    widths(kStartPattern, 8);
    word(cluster, LeftIndicator(row));
    for (int c = 0; c < columns; ++c) word(cluster, words[static_cast<size_t>(row * columns + c)]);
    word(cluster, RightIndicator(row));
    widths(kStopPattern, 9);
}

EncodeResult EncodeSymbol(const unsigned char* data, std::size_t length, const LayoutRequest& request,
                          Symbol& out);
// EncodeSymbol's steps after the compaction: the rows and columns for that
// many compacted code words, and the symbol of those words in that layout.
EncodeResult ChooseSymbolLayout(std::size_t compactedWords, const LayoutRequest& request, int& rows, int& columns);
void BuildSymbol(const std::vector<int>& compacted, int rows, int columns, int level, Symbol& out);

}  // namespace stackel
