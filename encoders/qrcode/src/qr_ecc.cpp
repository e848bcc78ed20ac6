#include "qr_ecc.h"

#include "tg_reed_solomon.h"

namespace squarel {
namespace {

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
    dataBlocks.reserve(static_cast<size_t>(blocks));
    ecBlocks.reserve(static_cast<size_t>(blocks));
    int offset = 0;
    for (int b = 0; b < blocks; ++b) {
        const int length = shortLength + (b >= blocks - longBlocks ? 1 : 0);
        dataBlocks.emplace_back(data.begin() + offset, data.begin() + offset + length);
        ecBlocks.push_back(ReedSolomon(dataBlocks.back(), ecPerBlock));
        offset += length;
    }
    BitBuffer out;
    out.Reserve(cap.total * 8);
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
    out.Reserve(cap.total * 8);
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
    out.Reserve(cap.total * 8);
    const int dataBits = MicroDataBits(versionIndex, level);
    for (int i = 0; i < dataBits; ++i) out.AppendBit((data[i / 8] >> (7 - i % 8)) & 1);
    AppendBytes(out, ReedSolomon(data, cap.total - cap.data[level]));
    return out;
}

}  // namespace

std::vector<uint8_t> ReedSolomon(const std::vector<uint8_t>& data, int n) {
    return tg::ReedSolomonEncoder::QrCode().Checks(data, n);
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
