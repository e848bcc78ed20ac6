// Rows of modules: elements laid out in turn, and the separator patterns
// between the rows of stacked symbols (ISO/IEC 24724 5.3.2, 7.4).
#pragma once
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

// The row's complement.
inline Row Complement(const std::vector<bool>& row) {
    std::vector<bool> s(row.size(), false);
    for (size_t x = kSeparatorMargin; x + kSeparatorMargin < row.size(); ++x) s[x] = !row[x];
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
