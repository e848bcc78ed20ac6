#include "pdf417_ecc.h"

#include <cstddef>

namespace stackel {

int CheckWordCount(int level) { return 2 << level; }

namespace {

int Mod(long long v) {
    long long r = v % kFieldSize;
    return static_cast<int>(r < 0 ? r + kFieldSize : r);
}

// g(x) = (x - 3)(x - 3^2)...(x - 3^k), coefficients from x^k down to x^0
// (ISO/IEC 15438 5.10.2).
std::vector<int> Generator(int k) {
    std::vector<int> g{1};
    int root = 1;
    for (int i = 1; i <= k; ++i) {
        root = Mod(static_cast<long long>(root) * kGeneratorBase);
        std::vector<int> next(g.size() + 1, 0);
        for (std::size_t j = 0; j < g.size(); ++j) {
            next[j] = Mod(next[j] + g[j]);
            next[j + 1] = Mod(next[j + 1] - static_cast<long long>(g[j]) * root);
        }
        g.swap(next);
    }
    return g;
}

}  // namespace

std::vector<int> CheckWords(const std::vector<int>& data, int level) {
    const int k = CheckWordCount(level);
    const std::vector<int> g = Generator(k);
    // Remainder of data(x) * x^k divided by g(x); the check words are its
    // coefficients negated.
    std::vector<int> rem(k, 0);
    for (int d : data) {
        const int t = Mod(static_cast<long long>(d) + rem[0]);
        for (int j = 0; j < k - 1; ++j) rem[j] = Mod(rem[j + 1] - static_cast<long long>(t) * g[j + 1]);
        rem[k - 1] = Mod(-static_cast<long long>(t) * g[k]);
    }
    for (int& r : rem) r = Mod(-static_cast<long long>(r));
    return rem;
}

}  // namespace stackel
