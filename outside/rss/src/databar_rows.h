// Rows of modules: elements laid out in turn, and the separator patterns
// between the rows of stacked symbols (ISO/IEC 24724 5.3.2, 7.4).
#pragma once
#include <algorithm>
#include <vector>

#include "databar.h"

namespace rss {

// Dark and light elements in turn, the first dark when startDark.
inline std::vector<bool> Modules(const std::vector<int>& widths, bool startDark) {
    std::vector<bool> m;
    bool dark = startDark;
    for (int w : widths) {
        m.insert(m.end(), static_cast<size_t>(w), dark);
        dark = !dark;
    }
    return m;
}

// Separators leave the first and last four modules light.
constexpr int kSeparatorMargin = 4;

inline Row SeparatorRow(std::vector<bool> dark) {
    Row r;
    r.dark = std::move(dark);
    r.separator = true;
    return r;
}

// A finder pattern's modules (5.2.3, 7.2.3): its three wide elements take
// 13 of them, the two narrow ones the rest.
constexpr size_t kFinderModules = 15;

// The modules of the elements before element `index`.
inline size_t ModulesBefore(const std::vector<int>& widths, size_t index) {
    size_t n = 0;
    for (size_t i = 0; i < index && i < widths.size(); ++i) n += static_cast<size_t>(widths[i]);
    return n;
}

// The separator row next to a symbol row (5.3.2.2, 7.4): the row's
// complement, except over its finder patterns (kFinderModules from each of
// finderStarts), where it is light under the bars and dark, light, dark...
// under each space, from the space's left end; the first and last four
// modules are light whatever the row holds.
inline Row AdjacentSeparator(const std::vector<bool>& row, const std::vector<size_t>& finderStarts) {
    std::vector<bool> s(row.size(), false);
    for (size_t x = 0; x < row.size(); ++x) s[x] = !row[x];
    for (size_t start : finderStarts) {
        const size_t end = std::min(row.size(), start + kFinderModules);
        for (size_t x = start; x < end; ++x)
            s[x] = !row[x] && (x == start || row[x - 1] || !s[x - 1]);
    }
    for (size_t x = 0; x < row.size(); ++x)
        if (x < kSeparatorMargin || x + kSeparatorMargin >= row.size()) s[x] = false;
    return SeparatorRow(std::move(s));
}

// Dark and light modules in turn.
inline Row Checkerboard(int width) {
    std::vector<bool> s(static_cast<size_t>(width), false);
    for (size_t x = kSeparatorMargin; x + kSeparatorMargin < s.size(); ++x) s[x] = x % 2 == 1;
    return SeparatorRow(std::move(s));
}

// Between two rows read as one: dark only where both neighbours are light.
inline Row StackedSeparator(const std::vector<bool>& top, const std::vector<bool>& bottom) {
    std::vector<bool> s(top.size(), false);
    for (size_t x = kSeparatorMargin; x + kSeparatorMargin < s.size() && x < bottom.size(); ++x)
        s[x] = !top[x] && !bottom[x];
    return SeparatorRow(std::move(s));
}

Status EncodeLinear(const Request& request, Symbol& out);
Status EncodeExpanded(const Request& request, Symbol& out);

}  // namespace rss
