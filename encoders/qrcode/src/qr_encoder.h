// Squarel's encoder core: a text in, the module matrix of the finished
// QR Code symbol out. No Windows calls; one call at a time per object.
#pragma once
#include <string>

#include "qr_mask.h"
#include "qr_segment.h"

namespace squarel {

// Character modes of the interface (the segment modes are one less).
enum InputMode { kAutomatic = 0, kNumeric = 1, kAlphanumeric = 2, kByte = 3, kKanji = 4, kMixed = 5 };

struct Symbol {
    int version = -1;  // index: version 1 (or M1) is 0
    Matrix matrix;
    Segmentation segmentation;
};

// Segments for the mode and the version that holds them at the level;
// false when a limit is broken or no version holds the data.
bool Segmentize(const std::string& text, Model model, int level, int mode, Segmentation& seg, int& version);

// The automatic segmentation as Tagdesk's split service sees it: level L,
// repeated until the version settles; whether a version holds the data
// is not asked. False when a limit is broken.
bool SplitAutomatic(const std::string& text, Model model, Segmentation& seg);

// The whole symbol; false (and side 0) when the data cannot be encoded.
bool EncodeSymbol(const std::string& text, Model model, int level, int mode, int mask, Symbol& out);

}  // namespace squarel
