// Version choice and the data bit stream of a QR Code symbol.
#pragma once
#include <cstdint>
#include <vector>

#include "qr_segment.h"

namespace squarel {

// Bits that append to the stream one bit at a time, most significant first.
class BitBuffer {
public:
    void Append(unsigned value, int bits);
    void AppendBit(bool bit) { bits_.push_back(bit ? 1 : 0); }
    int Size() const { return static_cast<int>(bits_.size()); }
    bool At(int i) const { return bits_[i] != 0; }
    void Truncate(int size) { bits_.resize(size); }
    // Room for a stream of this many bits, made once rather than as it grows.
    void Reserve(int bits) { bits_.reserve(static_cast<size_t>(bits > 0 ? bits : 0)); }
    // Packs groups of eight bits into bytes (the last one padded with 0).
    std::vector<uint8_t> Bytes() const;

private:
    std::vector<uint8_t> bits_;
};

// Bits of one segment, mode indicator and count indicator included.
int SegmentBits(Model model, int versionIndex, Mode mode, int length);

// The smallest version holding the segments at the level, or -1.
int ChooseVersion(Model model, const std::vector<Segment>& segments, int level);
int ChooseMicroVersion(const std::vector<Segment>& segments, int level);
int ChooseAnyVersion(Model model, const std::vector<Segment>& segments, int level);

// The data codewords of a version and level: segments, terminator, padding.
// In M1 and M3 the last codeword holds its four bits in the high nibble.
std::vector<uint8_t> DataCodewords(Model model, int versionIndex, int level, const Segmentation& seg);

}  // namespace squarel
