#include "reed_solomon.h"

#include <array>

namespace octilo {
namespace gf64 {
namespace {

constexpr int kFieldPolynomial = 0x43;  // x^6 + x + 1

struct Tables {
    std::array<uint8_t, 63> exp{};
    std::array<uint8_t, 64> log{};
    Tables() {
        int v = 1;
        for (int i = 0; i < 63; ++i) {
            exp[i] = static_cast<uint8_t>(v);
            log[v] = static_cast<uint8_t>(i);
            v <<= 1;
            if (v & 0x40) v ^= kFieldPolynomial;
        }
    }
};

const Tables& T() {
    static const Tables tables;
    return tables;
}

}  // namespace

int Exp(int power) { return T().exp[power % 63]; }

int Mul(int a, int b) {
    if (a == 0 || b == 0) return 0;
    return T().exp[(T().log[a] + T().log[b]) % 63];
}

}  // namespace gf64

namespace {

// Remainder of data(x) * x^n divided by the generator polynomial, highest
// power first: the systematic check codewords.
std::vector<uint8_t> DivideByGenerator(const std::vector<uint8_t>& data, int n) {
    // generator = prod (x - alpha^i), i = 1..n; coefficients highest power first
    std::vector<uint8_t> gen{1};
    for (int i = 1; i <= n; ++i) {
        std::vector<uint8_t> next(gen.size() + 1, 0);
        for (size_t k = 0; k < gen.size(); ++k) {
            next[k] ^= gen[k];
            next[k + 1] ^= static_cast<uint8_t>(gf64::Mul(gen[k], gf64::Exp(i)));
        }
        gen.swap(next);
    }
    std::vector<uint8_t> rem(n, 0);
    for (uint8_t d : data) {
        int feedback = d ^ rem[0];
        for (int k = 0; k + 1 < n; ++k)
            rem[k] = static_cast<uint8_t>(rem[k + 1] ^ gf64::Mul(feedback, gen[k + 1]));
        rem[n - 1] = static_cast<uint8_t>(gf64::Mul(feedback, gen[n]));
    }
    return rem;
}

}  // namespace

RsBlockEncoder::RsBlockEncoder(size_t dataCount, int checkCount)
    : dataCount_(dataCount), checkCount_(checkCount), matrix_(dataCount * checkCount) {
    // The code is linear: column i of the matrix is the check block of the unit vector e_i.
    std::vector<uint8_t> unit(dataCount, 0);
    for (size_t i = 0; i < dataCount; ++i) {
        unit[i] = 1;
        std::vector<uint8_t> checks = DivideByGenerator(unit, checkCount);
        for (int j = 0; j < checkCount; ++j) matrix_[j * dataCount + i] = checks[j];
        unit[i] = 0;
    }
}

void RsBlockEncoder::Encode(const uint8_t* data, uint8_t* checks) const {
    for (int j = 0; j < checkCount_; ++j) {
        const uint8_t* row = &matrix_[j * dataCount_];
        int sum = 0;
        for (size_t i = 0; i < dataCount_; ++i) sum ^= gf64::Mul(data[i], row[i]);
        checks[j] = static_cast<uint8_t>(sum);
    }
}

int RsSyndrome(const uint8_t* block, size_t count, int power) {
    const int x = gf64::Exp(power);
    int acc = 0;
    for (size_t i = 0; i < count; ++i) acc = gf64::Mul(acc, x) ^ block[i];
    return acc;
}

}  // namespace octilo
