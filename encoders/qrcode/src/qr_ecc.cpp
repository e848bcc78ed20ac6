#include "qr_ecc.h"

namespace squarel {
namespace {

// ISO/IEC 18004 7.5.2: the field's primitive polynomial.
constexpr int kFieldPolynomial = 0x11D;

struct GaloisField {
    uint8_t exp[512];
    int log[256];
    GaloisField() {
        int x = 1;
        for (int i = 0; i < 255; ++i) {
            exp[i] = static_cast<uint8_t>(x);
            log[x] = i;
            x <<= 1;
            if (x & 0x100) x ^= kFieldPolynomial;
        }
        for (int i = 255; i < 512; ++i) exp[i] = exp[i - 255];
        log[0] = 256;  // marks the logarithm of 0
    }
    uint8_t Multiply(uint8_t a, uint8_t b) const {
        return (a == 0 || b == 0) ? 0 : exp[log[a] + log[b]];
    }
};

const GaloisField& Field() {
    static const GaloisField field;
    return field;
}

// Coefficients of prod (x - a^i), i = 0 .. n-1, highest degree first.
std::vector<uint8_t> Generator(int n) {
    const GaloisField& gf = Field();
    std::vector<uint8_t> g{1};
    for (int i = 0; i < n; ++i) {
        std::vector<uint8_t> next(g.size() + 1, 0);
        for (size_t j = 0; j < g.size(); ++j) {
            next[j] ^= g[j];
            next[j + 1] ^= gf.Multiply(g[j], gf.exp[i]);
        }
        g = next;
    }
    return g;
}

void AppendBytes(BitBuffer& out, const std::vector<uint8_t>& bytes) {
    for (uint8_t b : bytes) out.Append(b, 8);
}

// Model 2: short blocks first, then the data and the error correction
// codewords taken column by column across the blocks.
BitBuffer InterleaveModel2(const VersionCapacity& cap, int level, const std::vector<uint8_t>& data) {
    const int blocks = cap.blocks[level];
    const int d = cap.data[level];
    const int ecPerBlock = (cap.total - d) / blocks;
    const int shortLength = d / blocks;
    const int longBlocks = d % blocks;
    std::vector<std::vector<uint8_t>> dataBlocks, ecBlocks;
    int offset = 0;
    for (int b = 0; b < blocks; ++b) {
        const int length = shortLength + (b >= blocks - longBlocks ? 1 : 0);
        dataBlocks.emplace_back(data.begin() + offset, data.begin() + offset + length);
        ecBlocks.push_back(ReedSolomon(dataBlocks.back(), ecPerBlock));
        offset += length;
    }
    BitBuffer out;
    for (int k = 0; k <= shortLength; ++k)
        for (const auto& block : dataBlocks)
            if (k < static_cast<int>(block.size())) out.Append(block[k], 8);
    for (int k = 0; k < ecPerBlock; ++k)
        for (const auto& block : ecBlocks) out.Append(block[k], 8);
    return out;
}

// Model 1: equal blocks, no interleaving, filler codewords at the end.
BitBuffer SequenceModel1(const VersionCapacity& cap, int level, const std::vector<uint8_t>& data) {
    static const uint8_t kFiller[2] = {0xEC, 0x11};
    const int blocks = cap.blocks[level];
    const int d = cap.data[level];
    const int perBlock = d / blocks;
    const int ecPerBlock = (cap.total - d) / blocks;
    BitBuffer out;
    AppendBytes(out, data);
    for (int b = 0; b < blocks; ++b) {
        std::vector<uint8_t> block(data.begin() + b * perBlock, data.begin() + (b + 1) * perBlock);
        AppendBytes(out, ReedSolomon(block, ecPerBlock));
    }
    for (int i = 0; out.Size() < cap.total * 8; ++i) out.Append(kFiller[i % 2], 8);
    return out;
}

// Micro QR: one block; the error correction bits follow the data bits.
BitBuffer SequenceMicro(const VersionCapacity& cap, int versionIndex, int level, const std::vector<uint8_t>& data) {
    BitBuffer out;
    const int dataBits = MicroDataBits(versionIndex, level);
    for (int i = 0; i < dataBits; ++i) out.AppendBit((data[i / 8] >> (7 - i % 8)) & 1);
    AppendBytes(out, ReedSolomon(data, cap.total - cap.data[level]));
    return out;
}

}  // namespace

std::vector<uint8_t> ReedSolomon(const std::vector<uint8_t>& data, int n) {
    if (n <= 0) return {};
    const GaloisField& gf = Field();
    const std::vector<uint8_t> g = Generator(n);
    std::vector<uint8_t> remainder(n, 0);
    for (uint8_t byte : data) {
        const uint8_t factor = byte ^ remainder[0];
        remainder.erase(remainder.begin());
        remainder.push_back(0);
        for (int j = 0; j < n; ++j) remainder[j] ^= gf.Multiply(g[j + 1], factor);
    }
    return remainder;
}

BitBuffer FinalSequence(Model model, int versionIndex, int level, const std::vector<uint8_t>& data) {
    const VersionCapacity& cap = Capacity(model, versionIndex);
    switch (model) {
        case Model::Model1: return SequenceModel1(cap, level, data);
        case Model::Model2: return InterleaveModel2(cap, level, data);
        default: return SequenceMicro(cap, versionIndex, level, data);
    }
}

}  // namespace squarel
