// Segments of a QR Code text: single mode, marked mixed mode and the
// automatic segmentation by run thresholds.
#pragma once
#include <string>
#include <vector>

#include "qr_tables.h"

namespace squarel {

// The most data bytes one symbol takes, and the most segments.
constexpr int kMaxDataBytes = 7366;
constexpr int kMaxSegments = 200;

struct Segment {
    Mode mode;
    int start;   // offset into the work text
    int length;  // bytes; a Kanji character counts 2
};

// The text as the encoder works on it (mixed-mode markers removed) and its
// segment list, segments being contiguous stretches of the text.
struct Segmentation {
    std::string text;
    std::vector<Segment> segments;
};

// The class of the character at pos and how many bytes it takes (1, or 2
// for a Kanji pair).
struct CharClass {
    Mode mode;
    int width;
};
CharClass ClassifyChar(const std::string& text, size_t pos);

// Whether a character belongs to the alphanumeric set of ISO/IEC 18004.
bool IsAlphanumeric(unsigned char c);

// Modes 1 to 4 of the interface: one segment of the whole text.
bool SingleSegment(const std::string& text, Mode mode, Segmentation& out);
// Mode 5: ">N", ">A", ">B", ">K" (any other letter: alphanumeric) open a
// segment, ">>" stands for ">". False when a limit is broken.
bool ParseMixed(const std::string& text, Segmentation& out);
// Mode 0: runs of one class, joined and split by the thresholds, with the
// header costs of the given model and version. False when more than 200
// segments are needed or the text is too long.
bool AutoSegment(const std::string& text, Model model, int assumedVersion, Segmentation& out);

}  // namespace squarel
