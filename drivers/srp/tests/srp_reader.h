// A small SRP reader for the tests: it draws the T, B1 (Code 39) and BD
// lines of a stream's first label, recalling a stored template with the
// values sent after it, so that outside decoders can read the result.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace srp_test {

struct Canvas {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> dots;  // 1 = black
    bool Black(int x, int y) const { return dots[static_cast<std::size_t>(y) * width + x] != 0; }
    void Fill(int left, int top, int right, int bottom);
};

// Draws everything up to the first print command (P).
Canvas DrawFirstLabel(const std::string& stream, int width, int height);

}  // namespace srp_test
