// Test images of symbols: each matrix with a light quiet zone, several
// side by side in one image so that one decoder run reads them all.
#pragma once
#include <string>
#include <vector>

#include "qr_matrix.h"

namespace sqtest {

constexpr int kQuietZone = 4;

// Writes the symbols in a row, scale pixels per module, quiet zones between.
bool SaveSymbols(const std::vector<squarel::Matrix>& symbols, int scale, const std::string& path);

// Decoded texts of one image (ZXingReader, text as its -bytes output hex).
std::vector<std::string> DecodeTexts(const std::string& path, const std::string& format);

}  // namespace sqtest
