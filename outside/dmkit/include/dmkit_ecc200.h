// The ECC 200 steps of the kit, one file each: sizes, data encodation,
// Reed-Solomon error correction and module placement.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

namespace dmkit {

// ECC 200 symbol attributes (ISO/IEC 16022, table of symbol sizes).
struct SymbolSize {
    int rows, columns;          // whole symbol, finder patterns included
    int regionRows, regionColumns;  // one data region, without its finder
    int regionsDown, regionsAcross;
    int dataCodewords, eccCodewords;
    int blocks;                 // interleaved Reed-Solomon blocks
};

// The 30 sizes: 24 squares from 10 x 10, then the 6 rectangles from 8 x 18.
const std::vector<SymbolSize>& SymbolSizes();
const SymbolSize* FindSize(int rows, int columns);

// Input characters: bytes 0-255 and this value for FNC1.
constexpr int kFnc1 = 256;

enum class Scheme { Ascii, C40, Text, X12, Edifact, Base256 };

// Data codewords for the data, padded to the size's data capacity;
// nothing when they do not fit. With a forced scheme the encoder stays in it
// for every character that scheme can take (used to exercise each scheme).
std::optional<std::vector<uint8_t>> EncodeData(const std::vector<int>& data, const SymbolSize& size,
                                               std::optional<Scheme> forced = std::nullopt);

// The first of `candidates` the data fit, with its padded data codewords.
struct EncodedData {
    const SymbolSize* size;
    std::vector<uint8_t> codewords;
};
std::optional<EncodedData> EncodeFirstFit(const std::vector<int>& data,
                                          const std::vector<const SymbolSize*>& candidates,
                                          std::optional<Scheme> forced = std::nullopt);

// The scheme the look-ahead picks at a position when the encoder is in `current`.
Scheme LookAhead(const std::vector<int>& data, size_t pos, Scheme current);

// Error codewords of one block (the shared Data Matrix field, polynomial 0x12D).
std::vector<uint8_t> ReedSolomon(const std::vector<uint8_t>& data, int eccCount);
// Data codewords followed by the interleaved error codewords of all blocks.
std::vector<uint8_t> AddErrorCorrection(const std::vector<uint8_t>& data, const SymbolSize& size);

// Module matrix (rows x columns, row-major, 1 dark) with finder patterns.
std::vector<uint8_t> PlaceModules(const std::vector<uint8_t>& codewords, const SymbolSize& size);

}  // namespace dmkit
