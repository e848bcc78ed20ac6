#include "pharmacode.h"

#include <algorithm>

namespace codelet {

bool ParseValue(const char* text, unsigned& value) {
    if (!text || !*text) return false;
    unsigned long v = 0;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9') return false;
        v = v * 10 + static_cast<unsigned>(*p - '0');
        if (v > kMaxValue) return false;
    }
    if (v < kMinValue) return false;
    value = static_cast<unsigned>(v);
    return true;
}

// An even value takes a wide bar and leaves (n - 2) / 2, an odd one a narrow
// bar and leaves (n - 1) / 2; the first bar found is the rightmost.
std::string Bars(unsigned value) {
    std::string bars;
    unsigned n = value;
    while (n > 0) {
        if (n % 2 == 0) {
            bars += 'W';
            n = (n - 2) / 2;
        } else {
            bars += 'N';
            n = (n - 1) / 2;
        }
    }
    std::reverse(bars.begin(), bars.end());
    return bars;
}

int LengthModules(const std::string& bars) {
    int length = 0;
    for (char b : bars) length += b == 'W' ? kWideModules : kNarrowModules;
    if (!bars.empty()) length += static_cast<int>(bars.size() - 1) * kGapModules;
    return length;
}

}  // namespace codelet
