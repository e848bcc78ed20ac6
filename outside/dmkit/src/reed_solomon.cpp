// Reed-Solomon error correction of ECC 200 (ISO/IEC 16022): GF(256) with
// field polynomial x^8 + x^5 + x^3 + x^2 + 1 (0x12D), generator roots
// alpha^1 .. alpha^n, blocks interleaved codeword by codeword.
#include <array>

#include "dmkit_ecc200.h"

namespace dmkit {
namespace {

constexpr int kFieldPolynomial = 0x12D;

struct Galois {
    std::array<uint8_t, 256> exp{};
    std::array<int, 256> log{};
    Galois() {
        int x = 1;
        for (int i = 0; i < 255; ++i) {
            exp[i] = static_cast<uint8_t>(x);
            log[x] = i;
            x <<= 1;
            if (x & 0x100) x ^= kFieldPolynomial;
        }
        exp[255] = exp[0];
    }
    uint8_t Multiply(uint8_t a, uint8_t b) const {
        if (a == 0 || b == 0) return 0;
        return exp[(log[a] + log[b]) % 255];
    }
};

const Galois& Field() {
    static const Galois field;
    return field;
}

// Coefficients of (x - a^1)(x - a^2)...(x - a^n), highest power first.
std::vector<uint8_t> Generator(int n) {
    const Galois& gf = Field();
    std::vector<uint8_t> g{1};
    for (int i = 1; i <= n; ++i) {
        std::vector<uint8_t> next(g.size() + 1, 0);
        for (size_t j = 0; j < g.size(); ++j) {
            next[j] ^= g[j];
            next[j + 1] ^= gf.Multiply(g[j], gf.exp[i]);
        }
        g = std::move(next);
    }
    return g;
}

}  // namespace

std::vector<uint8_t> ReedSolomon(const std::vector<uint8_t>& data, int eccCount) {
    const Galois& gf = Field();
    const std::vector<uint8_t> g = Generator(eccCount);
    // Remainder of data(x) * x^n divided by g(x), by long division.
    std::vector<uint8_t> rem(eccCount, 0);
    for (uint8_t d : data) {
        uint8_t factor = d ^ rem[0];
        rem.erase(rem.begin());
        rem.push_back(0);
        for (int j = 0; j < eccCount; ++j) rem[j] ^= gf.Multiply(factor, g[j + 1]);
    }
    return rem;
}

std::vector<uint8_t> AddErrorCorrection(const std::vector<uint8_t>& data, const SymbolSize& size) {
    const int blocks = size.blocks;
    const int eccPerBlock = size.eccCodewords / blocks;
    std::vector<uint8_t> out(data);
    out.resize(size.dataCodewords + size.eccCodewords, 0);
    for (int b = 0; b < blocks; ++b) {
        std::vector<uint8_t> block;
        for (int i = b; i < size.dataCodewords; i += blocks) block.push_back(data[i]);
        std::vector<uint8_t> ecc = ReedSolomon(block, eccPerBlock);
        // 144 x 144 has two shorter blocks (8 and 9), whose error codewords
        // lead each round; readers expect that order.
        const int slot = size.rows == 144 ? (b + 2) % blocks : b;
        for (int j = 0; j < eccPerBlock; ++j) out[size.dataCodewords + slot + j * blocks] = ecc[j];
    }
    return out;
}

}  // namespace dmkit
