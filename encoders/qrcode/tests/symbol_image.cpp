#include "symbol_image.h"

#include "oracle.h"

namespace sqtest {

bool SaveSymbols(const std::vector<squarel::Matrix>& symbols, int scale, const std::string& path) {
    int width = kQuietZone, height = 0;
    std::vector<int> left;
    for (const squarel::Matrix& m : symbols) {
        left.push_back(width);
        width += m.Side() + kQuietZone;
        height = std::max(height, m.Side());
    }
    height += 2 * kQuietZone;
    return tgtest::SavePixels(width * scale, height * scale, [&](int x, int y) {
        const int mx = x / scale, my = y / scale - kQuietZone;
        for (size_t i = 0; i < symbols.size(); ++i) {
            const int c = mx - left[i];
            if (c >= 0 && c < symbols[i].Side() && my >= 0 && my < symbols[i].Side())
                return symbols[i].Dark(my, c);
        }
        return false;
    }, path);
}

std::vector<std::string> DecodeTexts(const std::string& path, const std::string& format) {
    std::vector<std::string> out;
    for (const tgtest::Decoded& d : tgtest::ZXingRead(path, "-format " + format)) out.push_back(d.text);
    return out;
}

}  // namespace sqtest
