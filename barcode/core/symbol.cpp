// Element builders and the check-digit arithmetic that several symbologies share.
#include "strikod_core.h"

#include <cstdlib>

namespace strikod {

// Takes the low count bits of pattern, highest first, a set bit being wide: 0x06 with count 5
// gives narrow, narrow, wide, wide, narrow. Colours alternate from firstDark.
void AddWideNarrow(Symbol& s, unsigned pattern, int count, bool firstDark) {
    bool dark = firstDark;
    for (int i = count - 1; i >= 0; --i) {
        s.elements.push_back({dark, ((pattern >> i) & 1) ? Width::Wide : Width::Narrow, 1, 0});
        dark = !dark;
    }
}

void AddNarrow(Symbol& s, bool dark) { s.elements.push_back({dark, Width::Narrow, 1, 0}); }

void AddModules(Symbol& s, const char* bits, uint8_t guard) {
    // Runs of equal modules become one element each.
    for (const char* p = bits; *p;) {
        const char c = *p;
        uint8_t n = 0;
        while (*p == c) {
            ++n;
            ++p;
        }
        // Only dark runs carry the guard, which Canvas turns into extra bar length below the
        // others.
        s.elements.push_back({c == '1', Width::Modules, n, c == '1' ? guard : uint8_t(0)});
    }
}

// Each character is a width digit, starting with a bar: "211" gives a bar of 2, a space of 1, a
// bar of 1.
void AddRuns(Symbol& s, const char* widths) {
    bool dark = true;
    for (const char* p = widths; *p; ++p) {
        s.elements.push_back({dark, Width::Modules, static_cast<uint8_t>(*p - '0'), 0});
        dark = !dark;
    }
}

// An empty string passes.
bool AllDigits(const std::string& s) {
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// Weights run 3, 1, 3 from the rightmost digit: "1234" sums to 12+3+6+1 = 22, so the check is '8'.
// A non-digit returns the NUL character, not '0'.
char Mod10Weight31(const std::string& digits) {
    // digits: the characters before the check place.
    int sum = 0, weight = 3;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it < '0' || *it > '9') return 0;
        sum += (*it - '0') * weight;
        weight = 4 - weight;
    }
    // The outer remainder turns 10 into 0 when the sum is already a multiple of ten.
    return static_cast<char>('0' + (10 - sum % 10) % 10);
}

char Luhn10(const std::string& digits) {
    int sum = 0;
    bool twice = true;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it < '0' || *it > '9') return 0;
        int v = (*it - '0') * (twice ? 2 : 1);
        // Subtracting 9 adds the two digits of a doubled value: 14 becomes 5.
        sum += v > 9 ? v - 9 : v;
        twice = !twice;
    }
    return static_cast<char>('0' + (10 - sum % 10) % 10);
}

// Computes a * b / c through a 64-bit product, halves rounding away from zero: -5 * 1 / 2 gives
// -3. A zero divisor returns -1.
int MulDivNear(int a, int b, int c) {
    if (c == 0) return -1;
    long long p = static_cast<long long>(a) * b;
    long long q = (std::llabs(p) + std::llabs(static_cast<long long>(c)) / 2) / std::llabs(static_cast<long long>(c));
    return static_cast<int>(((p < 0) != (c < 0)) ? -q : q);
}

}  // namespace strikod
