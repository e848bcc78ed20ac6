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

// The byte content of every symbol ZXingReader finds in the image, in the
// order it reports them; format is "QRCode" or "MicroQRCode".
std::vector<std::string> DecodeBytes(const std::string& path, const std::string& format);

// A symbol and the bytes it must decode to.
struct Expected {
    squarel::Matrix matrix;
    std::string bytes;
    std::string label;  // names the case in failure messages
};

// Decodes the symbols in batches of about maxWidth modules per image and
// returns the labels of the cases that did not decode to their bytes.
std::vector<std::string> DecodeAll(const std::vector<Expected>& cases, const std::string& format,
                                   const std::string& dir, int maxWidth = 400);

}  // namespace sqtest
