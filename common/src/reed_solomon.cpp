#include "tg_reed_solomon.h"

namespace tg {
namespace {

// ISO/IEC 18004, 7.5.2: x^8 + x^4 + x^3 + x^2 + 1; generator roots alpha^0 .. alpha^(n-1).
constexpr int kQrPolynomial = 0x11D;
constexpr int kQrGeneratorBase = 0;
// ISO/IEC 16022, ECC 200 error correction: x^8 + x^5 + x^3 + x^2 + 1; generator roots alpha^1 .. alpha^n.
constexpr int kDataMatrixPolynomial = 0x12D;
constexpr int kDataMatrixGeneratorBase = 1;
// ISO/IEC 16023, 4.10: x^6 + x + 1; generator roots alpha^1 .. alpha^n.
constexpr int kMaxiCodePolynomial = 0x43;
constexpr int kMaxiCodeGeneratorBase = 1;

}  // namespace

GaloisField::GaloisField(int size, int primitive, int generatorBase)
    : size_(size), base_(generatorBase), exp_(2 * static_cast<size_t>(size)), log_(static_cast<size_t>(size), 0) {
    int x = 1;
    for (int i = 0; i < size - 1; ++i) {
        exp_[static_cast<size_t>(i)] = static_cast<std::uint8_t>(x);
        log_[static_cast<size_t>(x)] = i;
        x <<= 1;
        if (x & size) x ^= primitive;
    }
    for (size_t i = static_cast<size_t>(size) - 1; i < exp_.size(); ++i) exp_[i] = exp_[i - static_cast<size_t>(size - 1)];
}

const GaloisField& GaloisField::QrCode() {
    static const GaloisField field(256, kQrPolynomial, kQrGeneratorBase);
    return field;
}

const GaloisField& GaloisField::DataMatrix() {
    static const GaloisField field(256, kDataMatrixPolynomial, kDataMatrixGeneratorBase);
    return field;
}

const GaloisField& GaloisField::MaxiCode() {
    static const GaloisField field(64, kMaxiCodePolynomial, kMaxiCodeGeneratorBase);
    return field;
}

const ReedSolomonEncoder& ReedSolomonEncoder::QrCode() {
    static const ReedSolomonEncoder encoder(GaloisField::QrCode());
    return encoder;
}

const ReedSolomonEncoder& ReedSolomonEncoder::DataMatrix() {
    static const ReedSolomonEncoder encoder(GaloisField::DataMatrix());
    return encoder;
}

const ReedSolomonEncoder& ReedSolomonEncoder::MaxiCode() {
    static const ReedSolomonEncoder encoder(GaloisField::MaxiCode());
    return encoder;
}

std::vector<std::uint8_t> ReedSolomonEncoder::Generator(int n) const {
    // prod (x - alpha^(base + i)), i = 0 .. n-1; minus is plus in GF(2^m).
    std::vector<std::uint8_t> g{1};
    for (int i = 0; i < n; ++i) {
        std::vector<std::uint8_t> next(g.size() + 1, 0);
        const int root = field_.Exp(field_.GeneratorBase() + i);
        for (size_t j = 0; j < g.size(); ++j) {
            next[j] ^= g[j];
            next[j + 1] ^= static_cast<std::uint8_t>(field_.Multiply(g[j], root));
        }
        g.swap(next);
    }
    return g;
}

const std::vector<int>& ReedSolomonEncoder::GeneratorLogs(int n) const {
    std::lock_guard<std::mutex> hold(lock_);
    auto found = generators_.find(n);
    if (found != generators_.end()) return found->second;
    const std::vector<std::uint8_t> g = Generator(n);
    std::vector<int> logs;
    for (size_t j = 1; j < g.size(); ++j) logs.push_back(g[j] ? field_.Log(g[j]) : -1);
    return generators_.emplace(n, std::move(logs)).first->second;
}

void ReedSolomonEncoder::Encode(const std::uint8_t* data, size_t count, int n, std::uint8_t* checks) const {
    if (n <= 0) return;
    const std::vector<int>& g = GeneratorLogs(n);
    const size_t degree = static_cast<size_t>(n);
    for (size_t j = 0; j < degree; ++j) checks[j] = 0;
    for (size_t i = 0; i < count; ++i) {
        const int factor = data[i] ^ checks[0];
        for (size_t j = 0; j + 1 < degree; ++j) checks[j] = checks[j + 1];
        checks[degree - 1] = 0;
        if (factor == 0) continue;
        const int logFactor = field_.Log(factor);
        for (size_t j = 0; j < degree; ++j)
            if (g[j] >= 0) checks[j] ^= static_cast<std::uint8_t>(field_.ExpOfLogs(g[j], logFactor));
    }
}

std::vector<std::uint8_t> ReedSolomonEncoder::Checks(const std::vector<std::uint8_t>& data, int n) const {
    std::vector<std::uint8_t> checks(n > 0 ? static_cast<size_t>(n) : 0);
    Encode(data.data(), data.size(), n, checks.data());
    return checks;
}

}  // namespace tg
