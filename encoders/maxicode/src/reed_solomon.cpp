#include "reed_solomon.h"

namespace octilo {

RsBlockEncoder::RsBlockEncoder(size_t dataCount, int checkCount)
    : dataCount_(dataCount), checkCount_(checkCount), matrix_(dataCount * checkCount) {
    // The code is linear: column i of the matrix is the check block of the unit vector e_i.
    const tg::ReedSolomonEncoder& rs = tg::ReedSolomonEncoder::MaxiCode();
    std::vector<uint8_t> unit(dataCount, 0);
    for (size_t i = 0; i < dataCount; ++i) {
        unit[i] = 1;
        const std::vector<uint8_t> checks = rs.Checks(unit, checkCount);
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
