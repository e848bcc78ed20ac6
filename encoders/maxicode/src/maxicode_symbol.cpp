#include "maxicode_symbol.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "reed_solomon.h"

namespace octilo {
namespace {

// Primary message codewords around the finder (ISO/IEC 16023 module
// sequence): six (row, column) places each, most significant bit first.
constexpr GridPos kPrimaryPlaces[20][6] = {
    {{15, 19}, {17, 19}, {9, 16}, {10, 16}, {11, 17}, {11, 16}},
    {{22, 13}, {22, 12}, {23, 13}, {23, 12}, {21, 17}, {22, 16}},
    {{9, 13}, {9, 12}, {10, 13}, {10, 12}, {12, 10}, {20, 10}},
    {{20, 18}, {12, 19}, {12, 18}, {13, 19}, {13, 18}, {14, 19}},
    {{23, 15}, {23, 14}, {18, 19}, {19, 19}, {19, 18}, {20, 19}},
    {{15, 8}, {17, 8}, {21, 10}, {23, 11}, {22, 15}, {22, 14}},
    {{9, 15}, {9, 14}, {10, 15}, {10, 14}, {10, 10}, {11, 10}},
    {{17, 21}, {9, 19}, {9, 18}, {10, 19}, {11, 19}, {11, 18}},
    {{15, 6}, {16, 6}, {17, 7}, {17, 6}, {15, 21}, {15, 20}},
    {{12, 9}, {12, 8}, {13, 9}, {13, 8}, {14, 9}, {14, 8}},
    {{18, 9}, {18, 8}, {19, 9}, {19, 8}, {20, 9}, {20, 8}},
    {{21, 19}, {21, 18}, {22, 19}, {22, 18}, {23, 19}, {23, 18}},
    {{21, 9}, {21, 8}, {22, 9}, {22, 8}, {23, 9}, {23, 8}},
    {{9, 9}, {9, 8}, {10, 9}, {10, 8}, {11, 9}, {11, 8}},
    {{12, 21}, {12, 20}, {13, 21}, {13, 20}, {14, 21}, {14, 20}},
    {{18, 21}, {18, 20}, {19, 21}, {19, 20}, {20, 21}, {20, 20}},
    {{18, 7}, {18, 6}, {19, 7}, {19, 6}, {20, 7}, {20, 6}},
    {{12, 7}, {12, 6}, {13, 7}, {13, 6}, {14, 7}, {14, 6}},
    {{9, 21}, {9, 20}, {10, 21}, {10, 20}, {11, 21}, {11, 20}},
    {{21, 21}, {21, 20}, {22, 21}, {22, 20}, {23, 21}, {23, 20}},
};

// Orientation modules: dark ones, then light ones.
constexpr GridPos kOrientationDark[] = {{0, 28},  {0, 29},  {9, 10},  {9, 11},  {10, 11},
                                        {15, 7},  {16, 8},  {16, 20}, {17, 20}, {22, 10},
                                        {23, 10}, {22, 17}, {23, 17}};
constexpr GridPos kOrientationLight[] = {{9, 17},  {10, 17}, {10, 18}, {16, 7},
                                         {16, 21}, {22, 11}, {23, 16}};

// The secondary message fills bands of three rows with two-column blocks,
// alternating left-to-right and right-to-left, around the centre; the last
// eight codewords run down the two right-most columns.
std::array<GridPos, kCodewordCount * 6> BuildBitPositions() {
    std::array<GridPos, kCodewordCount * 6> at{};
    for (int k = 0; k < 20; ++k)
        for (int b = 0; b < 6; ++b) at[k * 6 + b] = kPrimaryPlaces[k][b];

    int bit = kSecondaryStart * 6;
    for (int band = 0; band < 11; ++band) {
        const int top = band * 3;
        std::vector<int> blocks;  // left columns of the blocks, left to right
        for (int c = 0; c < 28; c += 2) {
            const bool centre = band >= 3 && band <= 7;
            const int leftEnd = (band == 3 || band == 7) ? 8 : 6;
            if (centre && c >= leftEnd && c < 22) continue;
            blocks.push_back(c);
        }
        if (band % 2 == 1) std::reverse(blocks.begin(), blocks.end());
        for (int c : blocks)
            for (int r = 0; r < 3; ++r) {
                at[bit++] = {static_cast<uint8_t>(top + r), static_cast<uint8_t>(c + 1)};
                at[bit++] = {static_cast<uint8_t>(top + r), static_cast<uint8_t>(c)};
            }
    }
    for (int r = 1; r < kGridRows; ++r) {
        if (r % 2 == 0) at[bit++] = {static_cast<uint8_t>(r), 29};
        at[bit++] = {static_cast<uint8_t>(r), 28};
    }
    return at;
}

// Little-endian bit stream into the primary codewords: the first field's
// lowest bit is bit 0 of codeword 0.
class PrimaryPacker {
public:
    explicit PrimaryPacker(Codewords& cw) : cw_(cw) {}
    void Put(uint64_t value, int bits) {
        for (int i = 0; i < bits; ++i, ++pos_)
            if ((value >> i) & 1) cw_[pos_ / 6] = static_cast<uint8_t>(cw_[pos_ / 6] | (1u << (pos_ % 6)));
    }

private:
    Codewords& cw_;
    int pos_ = 0;
};

bool Fits(long long v, int bits) { return v >= 0 && v < (1LL << bits); }

// Decimal value of the postal code's leading digits, or -1 beyond 30 bits.
long long PostalNumber(const std::string& postal) {
    long long number = 0;
    for (char c : postal) {
        if (!std::isdigit(static_cast<unsigned char>(c))) break;
        number = number * 10 + (c - '0');
        if (!Fits(number, 30)) return -1;
    }
    return number;
}

void PackStructuredCarrier(const MaxiCodeInput& in, Codewords& cw) {
    PrimaryPacker p(cw);
    p.Put(static_cast<uint64_t>(in.mode), 4);
    if (in.mode == 2) {
        p.Put(static_cast<uint64_t>(PostalNumber(in.postalCode)), 30);
        p.Put(in.postalCode.size(), 6);
    } else {
        // Six characters, first most significant; short codes end in spaces.
        uint64_t packed = 0;
        for (size_t i = 0; i < 6; ++i) {
            const unsigned char c = i < in.postalCode.size() ? static_cast<unsigned char>(in.postalCode[i]) : ' ';
            packed = (packed << 6) | (c & 63u);
        }
        p.Put(packed, 36);
    }
    p.Put(static_cast<uint64_t>(in.countryCode), 10);
    p.Put(static_cast<uint64_t>(in.serviceClass), 10);
}

}  // namespace

bool HeaderFits(const MaxiCodeInput& in) {
    if (in.symbolCount >= 2 &&
        (in.symbolCount > 8 || in.symbolNumber < 1 || in.symbolNumber > in.symbolCount))
        return false;
    if (in.mode != 2 && in.mode != 3) return true;
    if (!Fits(in.countryCode, 10) || !Fits(in.serviceClass, 10)) return false;
    return in.mode == 3 ||
           (PostalNumber(in.postalCode) >= 0 && Fits(static_cast<long long>(in.postalCode.size()), 6));
}

const std::array<GridPos, kCodewordCount * 6>& BitPositions() {
    static const std::array<GridPos, kCodewordCount * 6> positions = BuildBitPositions();
    return positions;
}

int BuildDataCodewords(const MaxiCodeInput& in, Codewords& cw) {
    cw.fill(0);
    if (!HeaderFits(in)) return kBadHeader;
    std::vector<uint8_t> data;
    if (in.symbolCount >= 2) {
        data.push_back(33);
        data.push_back(static_cast<uint8_t>((in.symbolNumber - 1) * 8 + (in.symbolCount - 1)));
    }
    const std::vector<uint8_t> text = MaxiCode_CompactText(in.message);
    data.insert(data.end(), text.begin(), text.end());

    const bool carrier = in.mode == 2 || in.mode == 3;
    const int capacity = carrier ? kSecondaryData : kSecondaryData + 9;
    const int remaining = capacity - static_cast<int>(data.size());
    if (remaining < 0) return remaining;
    // Filler: 63 returns to set A or B from any set, where 33 pads.
    if (remaining > 0) data.push_back(63);
    while (static_cast<int>(data.size()) < capacity) data.push_back(33);

    size_t next = 0;
    if (carrier) {
        PackStructuredCarrier(in, cw);
    } else {
        cw[0] = static_cast<uint8_t>(in.mode);
        for (int i = 1; i < kPrimaryData; ++i) cw[i] = data[next++];
    }
    for (int i = 0; i < kSecondaryData; ++i) cw[kSecondaryStart + i] = data[next++];
    return remaining;
}

void AddErrorCorrection(Codewords& cw) {
    static const RsBlockEncoder primary(kPrimaryData, 10);
    static const RsBlockEncoder secondaryHalf(kSecondaryData / 2, 20);
    primary.Encode(&cw[0], &cw[kPrimaryData]);
    // Odd and even positions of the secondary data are coded apart and their
    // checks interleaved the same way after the data.
    for (int half = 0; half < 2; ++half) {
        uint8_t data[kSecondaryData / 2];
        uint8_t checks[20];
        for (int i = 0; i < kSecondaryData / 2; ++i) data[i] = cw[kSecondaryStart + half + 2 * i];
        secondaryHalf.Encode(data, checks);
        for (int i = 0; i < 20; ++i) cw[kSecondaryStart + kSecondaryData + half + 2 * i] = checks[i];
    }
}

void PlaceCodewords(const Codewords& cw, ModuleGrid& grid) {
    grid.fill(kReserved);
    const auto& at = BitPositions();
    for (int bit = 0; bit < kCodewordCount * 6; ++bit) {
        const bool dark = (cw[bit / 6] >> (5 - bit % 6)) & 1;
        grid[at[bit].row * kGridColumns + at[bit].column] = dark ? kDark : kLight;
    }
    for (GridPos p : kOrientationDark) grid[p.row * kGridColumns + p.column] = kDark;
    for (GridPos p : kOrientationLight) grid[p.row * kGridColumns + p.column] = kLight;
}

int MaxiCode_EncodeMessage(const MaxiCodeInput& in, ModuleGrid& grid) {
    Codewords cw;
    const int remaining = BuildDataCodewords(in, cw);
    if (remaining < 0) return remaining;
    AddErrorCorrection(cw);
    PlaceCodewords(cw, grid);
    return remaining;
}

int MaxiCode_EncodeMessage(int symbolNumber, int symbolCount, int mode, const std::string& postalCode,
                           int countryCode, int serviceClass, const std::string& message, ModuleGrid& grid) {
    MaxiCodeInput in;
    in.symbolNumber = symbolNumber;
    in.symbolCount = symbolCount;
    in.mode = mode;
    in.postalCode = postalCode;
    in.countryCode = countryCode;
    in.serviceClass = serviceClass;
    in.message = message;
    return MaxiCode_EncodeMessage(in, grid);
}

}  // namespace octilo
