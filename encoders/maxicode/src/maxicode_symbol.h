// MaxiCode messages, error correction and the 33-row module grid
// (ISO/IEC 16023: modes 2, 3, 4, 6 with standard error correction).
#pragma once
#include <array>
#include <cstdint>

#include "maxicode_text.h"

namespace octilo {

constexpr int kGridRows = 33;
constexpr int kGridColumns = 30;
constexpr int kCodewordCount = 144;   // 10 + 10 primary, 84 + 40 secondary
constexpr int kPrimaryData = 10;
constexpr int kSecondaryStart = 20;
constexpr int kSecondaryData = 84;

// Grid positions: 0 light, 2 dark, 3 reserved (finder area, missing positions).
enum : uint8_t { kLight = 0, kDark = 2, kReserved = 3 };
using ModuleGrid = std::array<uint8_t, kGridRows * kGridColumns>;
using Codewords = std::array<uint8_t, kCodewordCount>;

struct GridPos {
    uint8_t row, column;
};

// Where each of the 864 codeword bits goes: bit 6k is the most significant
// bit of codeword k.
const std::array<GridPos, kCodewordCount * 6>& BitPositions();

// Structured append within 8 symbols; modes 2 and 3: country, class and the
// mode 2 postal number and length within their bit fields.
bool HeaderFits(const MaxiCodeInput& in);

// Fills the data codewords (primary 0..9, secondary 20..103) from the input;
// returns the remaining data capacity in codewords, negative when the message
// does not fit; kBadHeader when !HeaderFits.
constexpr int kBadHeader = -1000;
int BuildDataCodewords(const MaxiCodeInput& in, Codewords& cw);

// Check codewords: 10 for the primary, 2 x 20 for the interleaved secondary halves.
void AddErrorCorrection(Codewords& cw);

// The codeword bits into the grid, then the orientation modules.
void PlaceCodewords(const Codewords& cw, ModuleGrid& grid);

// All three steps; the return value as BuildDataCodewords. The grid is only
// filled when the message fits.
int MaxiCode_EncodeMessage(const MaxiCodeInput& in, ModuleGrid& grid);
int MaxiCode_EncodeMessage(int symbolNumber, int symbolCount, int mode, const std::string& postalCode,
                           int countryCode, int serviceClass, const std::string& message, ModuleGrid& grid);

}  // namespace octilo
