#include "symbol_image.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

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

std::vector<std::string> DecodeBytes(const std::string& path, const std::string& format) {
    // Without -1 ZXingReader lists each symbol's bytes as hex on a "Bytes:" line.
    tgtest::UnixResult r =
        tgtest::RunUnix("ZXingReader -format " + format + " " + tgtest::ShellQuote(tgtest::UnixPath(path)));
    std::vector<std::string> out;
    std::istringstream lines(r.output);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("Bytes:", 0) != 0) continue;
        std::istringstream hex(line.substr(6));
        std::string bytes, pair;
        while (hex >> pair) bytes += static_cast<char>(std::strtol(pair.c_str(), nullptr, 16));
        out.push_back(bytes);
    }
    return out;
}

std::vector<std::string> DecodeAll(const std::vector<Expected>& cases, const std::string& format,
                                   const std::string& dir, int maxWidth) {
    std::vector<std::string> failed;
    size_t first = 0;
    int image = 0;
    while (first < cases.size()) {
        size_t last = first;
        int width = 0;
        std::vector<squarel::Matrix> batch;
        while (last < cases.size() && (batch.empty() || width + cases[last].matrix.Side() <= maxWidth)) {
            width += cases[last].matrix.Side() + kQuietZone;
            batch.push_back(cases[last++].matrix);
        }
        const std::string path = dir + "\\batch" + std::to_string(image++) + ".bmp";
        std::vector<std::string> got;
        if (SaveSymbols(batch, 3, path)) got = DecodeBytes(path, format);
        for (size_t i = first; i < last; ++i) {
            auto hit = std::find(got.begin(), got.end(), cases[i].bytes);
            if (hit == got.end()) failed.push_back(cases[i].label + " (image " + path + ")");
            else got.erase(hit);
        }
        first = last;
    }
    return failed;
}

}  // namespace sqtest
