// The element-width routine of ISO/IEC 24724 (Annex B, "getRSSwidths"):
// a character value becomes the widths of its odd or even elements by
// counting the width combinations in order.
#include "databar.h"

namespace rss {

namespace {

// Combinations of n things r at a time; the routine of the standard counts
// 1 where n < r, and so does this one.
long long Combins(int n, int r) {
    if (n < r || r < 0) return 1;
    long long v = 1;
    const int k = r < n - r ? r : n - r;
    for (int i = 1; i <= k; ++i) v = v * (n - k + i) / i;
    return v;
}

}  // namespace

std::vector<int> ElementWidths(int value, int n, int elements, int maxWidth, bool noNarrow) {
    std::vector<int> widths(static_cast<size_t>(elements), 0);
    ElementWidths(value, n, elements, maxWidth, noNarrow, widths.data());
    return widths;
}

void ElementWidths(int value, int n, int elements, int maxWidth, bool noNarrow, int* widths) {
    long long val = value;
    unsigned narrowMask = 0;
    int bar = 0;
    for (; bar < elements - 1; ++bar) {
        int width = 1;
        narrowMask |= 1u << bar;
        long long sub = 0;
        for (;;) {
            sub = Combins(n - width - 1, elements - bar - 2);
            // Less the combinations without a single-module element.
            if (!noNarrow && narrowMask == 0 && n - width - (elements - bar - 1) >= elements - bar - 1)
                sub -= Combins(n - width - (elements - bar), elements - bar - 2);
            // Less the combinations with an element above maxWidth.
            if (elements - bar - 1 > 1) {
                long long less = 0;
                for (int widest = n - width - (elements - bar - 2); widest > maxWidth; --widest)
                    less += Combins(n - width - widest - 1, elements - bar - 3);
                sub -= less * (elements - 1 - bar);
            } else if (n - width > maxWidth) {
                --sub;
            }
            val -= sub;
            if (val < 0) break;
            ++width;
            narrowMask &= ~(1u << bar);
        }
        val += sub;
        n -= width;
        widths[bar] = width;
    }
    widths[bar] = n;
}

}  // namespace rss
