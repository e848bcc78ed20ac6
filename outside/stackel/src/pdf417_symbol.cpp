#include "pdf417_symbol.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "pdf417_clusters.h"
#include "pdf417_compaction.h"
#include "pdf417_ecc.h"

namespace stackel {

namespace {

// Start and stop patterns as bar and space widths (ISO/IEC 15438 5.3.2).
constexpr int kStartPattern[] = {8, 1, 1, 1, 1, 1, 1, 3};
constexpr int kStopPattern[] = {7, 1, 1, 3, 1, 1, 1, 2, 1};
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

// Row indicator values (ISO/IEC 15438 5.3.3, Table 2).
int LeftIndicator(const Symbol& s, int row) {
    const int base = 30 * (row / 3);
    switch (row % 3) {
    case 0: return base + (s.rows - 1) / 3;
    case 1: return base + s.level * 3 + (s.rows - 1) % 3;
    default: return base + s.columns - 1;
    }
}

int RightIndicator(const Symbol& s, int row) {
    const int base = 30 * (row / 3);
    switch (row % 3) {
    case 0: return base + s.columns - 1;
    case 1: return base + (s.rows - 1) / 3;
    default: return base + s.level * 3 + (s.rows - 1) % 3;
    }
}

void AppendWidths(std::vector<bool>& out, const int* widths, int count) {
    for (int i = 0; i < count; ++i) out.insert(out.end(), static_cast<size_t>(widths[i]), i % 2 == 0);
}

void AppendWord(std::vector<bool>& out, int cluster, int word) {
    const std::uint32_t pattern = kClusterPatterns[cluster][word];
    int widths[8];
    for (int i = 0; i < 8; ++i) widths[i] = static_cast<int>((pattern >> (3 * (7 - i))) & 7);
    AppendWidths(out, widths, 8);
}

}  // namespace

std::vector<bool> Symbol::RowModules(int row) const {
    std::vector<bool> m;
    m.reserve(static_cast<size_t>(WidthModules()));
    const int cluster = row % 3;  // clusters 0, 3, 6 in turn
    AppendWidths(m, kStartPattern, 8);
    AppendWord(m, cluster, LeftIndicator(*this, row));
    for (int c = 0; c < columns; ++c) AppendWord(m, cluster, words[static_cast<size_t>(row * columns + c)]);
    AppendWord(m, cluster, RightIndicator(*this, row));
    AppendWidths(m, kStopPattern, 9);
    return m;
}

EncodeResult EncodeSymbol(const unsigned char* data, std::size_t length, const LayoutRequest& request,
                          Symbol& out) {
    std::vector<int> words = Compact(data, length);
    const int checkWords = CheckWordCount(request.level);
    const int needed = static_cast<int>(words.size()) + 1;  // and the length descriptor
    if (needed + checkWords > kMaxSymbolWords) return EncodeResult::kTooLong;
    int rows = 0, columns = 0;
    if (!ChooseLayout(request, needed, checkWords, rows, columns)) {
        // Fixed proportions that cannot hold the data are a layout fault;
        // data that no layout holds is too long.
        return EncodeResult::kBadLayout;
    }
    Symbol s;
    s.rows = rows;
    s.columns = columns;
    s.level = request.level;
    s.checkWords = checkWords;
    s.dataWords = needed;
    const int dataRegion = rows * columns - checkWords;
    s.padWords = dataRegion - needed;
    s.words.reserve(static_cast<size_t>(rows * columns));
    s.words.push_back(dataRegion);  // symbol length descriptor (5.4.1)
    s.words.insert(s.words.end(), words.begin(), words.end());
    s.words.insert(s.words.end(), static_cast<size_t>(s.padWords), kPadWord);
    const std::vector<int> check = CheckWords(s.words, request.level);
    s.words.insert(s.words.end(), check.begin(), check.end());
    out = std::move(s);
    return EncodeResult::kOk;
}

}  // namespace stackel
