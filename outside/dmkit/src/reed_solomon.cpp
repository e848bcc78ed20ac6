// Reed-Solomon error correction of ECC 200 (ISO/IEC 16022) through the
// shared Data Matrix field; blocks interleaved codeword by codeword.
#include "dmkit_ecc200.h"
#include "tg_reed_solomon.h"

namespace dmkit {

std::vector<uint8_t> ReedSolomon(const std::vector<uint8_t>& data, int eccCount) {
    return tg::ReedSolomonEncoder::DataMatrix().Checks(data, eccCount);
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
