// A small EPL reader for tests: it interprets the stream as a printer would
// (forms stored and recalled, variables filled in, graphics downloaded) and
// draws each printed label's A, B, X, LO, GG and GW commands into a bitmap,
// so that outside decoders can read the barcodes back. Texts are not drawn;
// they are listed with their positions.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace eplread {

// Code 128 data the printer's auto mode would encode: the internal string
// (start, values, stop, 255). Tests may route it through the host.
class Code128Encoder {
public:
    virtual ~Code128Encoder() = default;
    virtual std::string Internal(const std::string& text, bool fnc1) = 0;
};

struct PlacedText {
    int x = 0, y = 0, rotation = 0, font = 0;
    std::string text;
};

struct Label {
    int width = 0, height = 0;
    int quantity = 0;
    std::vector<std::uint8_t> black;  // row-major, 1 = ink
    std::vector<PlacedText> texts;
    std::vector<std::string> barcodes;  // "<code>:<data>" of each B command
    bool Black(int x, int y) const {
        return x >= 0 && y >= 0 && x < width && y < height && black[static_cast<std::size_t>(y) * width + x];
    }
};

struct Result {
    std::vector<Label> labels;
    std::vector<std::string> problems;  // lines the reader could not follow
};

Result ReadEpl(const std::string& stream, int widthDots, int lengthDots, Code128Encoder* encoder = nullptr);

// Writes the label as a BMP, each dot scale x scale pixels, inside a white margin.
bool SaveLabel(const Label& label, const std::string& winPath, int scale = 2, int margin = 40);

}  // namespace eplread
