// High-level encodation of PDF417 (ISO/IEC 15438 5.4): the data bytes as
// code words in text, byte and numeric compaction.
#pragma once
#include <cstddef>
#include <vector>

namespace stackel {

// Mode latches and shifts (ISO/IEC 15438 5.4.1, Table 4).
constexpr int kLatchText = 900;
constexpr int kLatchByte = 901;
constexpr int kLatchNumeric = 902;
constexpr int kShiftByte = 913;
constexpr int kLatchByteSix = 924;  // byte compaction of a multiple of six bytes
constexpr int kPadWord = 900;

// The data code words, without the length descriptor. The symbol begins in
// text compaction, alpha sub-mode.
std::vector<int> Compact(const unsigned char* data, std::size_t length);

}  // namespace stackel
