#include "pdf417_symbol.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "pdf417_clusters.h"
#include "pdf417_compaction.h"
#include "pdf417_ecc.h"

namespace stackel {

namespace {

// Aimed width to height of a symbol whose rows the encoder chooses.
constexpr double kPreferredAspect = 3.0;

int CeilDiv(int a, int b) { return (a + b - 1) / b; }

bool Fits(int rows, int columns, int checkWords, int needed) {
    return rows >= kMinRows && rows <= kMaxRows && columns >= 1 && columns <= kMaxColumns &&
           rows * columns <= kMaxSymbolWords && rows * columns - checkWords >= needed;
}

bool ChooseLayout(const LayoutRequest& r, int needed, int checkWords, int& rows, int& columns) {
    const int total = needed + checkWords;
    if (r.fixedColumns) {
        columns = r.columns;
        if (columns < 1 || columns > kMaxColumns) return false;
        rows = std::max(kMinRows, CeilDiv(total, columns));
        return Fits(rows, columns, checkWords, needed);
    }
    if (r.rows) {
        if (r.rows < kMinRows || r.rows > kMaxRows) return false;
        rows = r.rows;
        columns = std::max(1, CeilDiv(total, rows));
        if (columns > kMaxColumns) {  // more rows than asked rather than no symbol
            columns = kMaxColumns;
            rows = std::max(kMinRows, CeilDiv(total, columns));
        }
        return Fits(rows, columns, checkWords, needed);
    }
    double best = 1e30;
    bool found = false;
    for (int c = 1; c <= kMaxColumns; ++c) {
        const int rr = std::max(kMinRows, CeilDiv(total, c));
        if (!Fits(rr, c, checkWords, needed)) continue;
        const double width = (17.0 * c + 69) * r.moduleWidth;
        const double height = static_cast<double>(rr) * r.rowHeight;
        const double score = std::fabs(width / height - kPreferredAspect) + 0.001 * (rr * c - total);
        if (score < best) {
            best = score;
            rows = rr;
            columns = c;
            found = true;
        }
    }
    return found;
}

}  // namespace

// Row indicator values (ISO/IEC 15438 5.3.3, Table 2).
int Symbol::LeftIndicator(int row) const {
    const int base = 30 * (row / 3);
    switch (row % 3) {
    case 0: return base + (rows - 1) / 3;
    case 1: return base + level * 3 + (rows - 1) % 3;
    default: return base + columns - 1;
    }
}

int Symbol::RightIndicator(int row) const {
    const int base = 30 * (row / 3);
    switch (row % 3) {
    case 0: return base + columns - 1;
    case 1: return base + (rows - 1) / 3;
    default: return base + level * 3 + (rows - 1) % 3;
    }
}

std::vector<bool> Symbol::RowModules(int row) const {
    std::vector<bool> m(static_cast<size_t>(WidthModules()), false);
    ForEachBar(row, [&m](int first, int end) {
        for (int i = first; i < end; ++i) m[static_cast<size_t>(i)] = true;
    });
    return m;
}

EncodeResult ChooseSymbolLayout(std::size_t compactedWords, const LayoutRequest& request, int& rows, int& columns) {
    const int checkWords = CheckWordCount(request.level);
    const long long needed = static_cast<long long>(compactedWords) + 1;  // and the length descriptor
    if (needed + checkWords > kMaxSymbolWords) return EncodeResult::kTooLong;
    // Fixed proportions that cannot hold the data are a layout fault; data
    // that no layout holds is too long.
    if (!ChooseLayout(request, static_cast<int>(needed), checkWords, rows, columns)) return EncodeResult::kBadLayout;
    return EncodeResult::kOk;
}

void BuildSymbol(const std::vector<int>& compacted, int rows, int columns, int level, Symbol& out) {
    Symbol s;
    s.rows = rows;
    s.columns = columns;
    s.level = level;
    s.checkWords = CheckWordCount(level);
    s.dataWords = static_cast<int>(compacted.size()) + 1;
    const int dataRegion = rows * columns - s.checkWords;
    s.padWords = dataRegion - s.dataWords;
    s.words.reserve(static_cast<size_t>(rows * columns));
    s.words.push_back(dataRegion);  // symbol length descriptor (5.4.1)
    s.words.insert(s.words.end(), compacted.begin(), compacted.end());
    s.words.insert(s.words.end(), static_cast<size_t>(s.padWords), kPadWord);
    const std::vector<int> check = CheckWords(s.words, level);
    s.words.insert(s.words.end(), check.begin(), check.end());
    out = std::move(s);
}

EncodeResult EncodeSymbol(const unsigned char* data, std::size_t length, const LayoutRequest& request,
                          Symbol& out) {
    const std::vector<int> words = Compact(data, length);
    int rows = 0, columns = 0;
    const EncodeResult result = ChooseSymbolLayout(words.size(), request, rows, columns);
    if (result == EncodeResult::kOk) BuildSymbol(words, rows, columns, request.level, out);
    return result;
}

}  // namespace stackel
