// Reed-Solomon error correction over GF(64), field polynomial x^6 + x + 1,
// generator roots alpha^1 .. alpha^n (ISO/IEC 16023, clause on error correction).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace octilo {

namespace gf64 {
int Exp(int power);          // alpha^power, any power >= 0
int Mul(int a, int b);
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
