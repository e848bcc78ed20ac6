// MaxiCode's error correction over the shared GF(64) (ISO/IEC 16023 4.10):
// the check codewords of a block through a fixed generator matrix.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "tg_reed_solomon.h"

namespace octilo {

namespace gf64 {
inline int Exp(int power) { return tg::GaloisField::MaxiCode().Exp(power); }  // alpha^power, power >= 0
inline int Mul(int a, int b) { return tg::GaloisField::MaxiCode().Multiply(a, b); }
}  // namespace gf64

// Computes the check codewords of a block of data codewords with a fixed
// generator matrix: check j is the GF(64) sum of data[i] * matrix[j][i].
class RsBlockEncoder {
public:
    RsBlockEncoder(size_t dataCount, int checkCount);
    size_t DataCount() const { return dataCount_; }
    int CheckCount() const { return checkCount_; }
    // data: DataCount() codewords; checks: CheckCount() codewords out.
    void Encode(const uint8_t* data, uint8_t* checks) const;

private:
    size_t dataCount_;
    int checkCount_;
    std::vector<uint8_t> matrix_;  // checkCount_ rows of dataCount_ entries
};

// Value of the block (first codeword the highest power) at alpha^power;
// zero for every power 1..n when the block is a valid codeword.
int RsSyndrome(const uint8_t* block, size_t count, int power);

}  // namespace octilo
