// Reed-Solomon error correction of PDF417 over the prime field GF(929).
#pragma once
#include <vector>

namespace stackel {

constexpr int kFieldSize = 929;         // ISO/IEC 15438 5.10.2: arithmetic modulo 929
constexpr int kGeneratorBase = 3;       // the generator's roots are 3^1 ... 3^k
constexpr int kMaxLevel = 8;

// 2^(level + 1) words.
int CheckWordCount(int level);

// The error correction code words of the data words (length descriptor
// first), in symbol order.
std::vector<int> CheckWords(const std::vector<int>& data, int level);

}  // namespace stackel
