// Reed-Solomon error correction, block split and interleaving.
#pragma once
#include <cstdint>
#include <vector>

#include "qr_bitstream.h"

namespace squarel {

// The n error correction codewords of one block (ISO/IEC 18004 7.5.2,
// GF(256) with the polynomial 0x11D, generator of roots a^0 .. a^(n-1)).
std::vector<uint8_t> ReedSolomon(const std::vector<uint8_t>& data, int n);

// The codeword sequence as it is placed in the matrix: data and error
// correction of every block in the model's order. Micro QR M1 and M3
// data end on a 4-bit codeword, so the sequence is given in bits.
BitBuffer FinalSequence(Model model, int versionIndex, int level, const std::vector<uint8_t>& data);

}  // namespace squarel
