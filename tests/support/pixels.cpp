#include "pixels.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "oracle.h"

namespace tgtest {
namespace {

// The source tree as CTest hands it over (a host path), as Wine sees it.
std::string SourceRoot() {
    const char* v = std::getenv("TAGMARO_SRC");
    std::string root = v && *v ? v : ".";
    if (root[0] == '/') root = "Z:" + root;
    for (char& c : root)
        if (c == '/') c = '\\';
    return root;
}

std::string Line(const std::string& name, const Pixels& p) {
    char buf[64];
    std::snprintf(buf, sizeof buf, " %d %d %016llx", p.width, p.height,
                  static_cast<unsigned long long>(Fingerprint(p)));
    return name + buf;
}

constexpr WORD kPackedDibBits = 24;

}  // namespace

bool Pixels::At(int x, int y) const {
    const std::uint32_t v = Rgb(x, y);
    return ((v >> 16) & 255) + ((v >> 8) & 255) + (v & 255) < 384;
}

std::vector<bool> Pixels::Dark() const {
    std::vector<bool> out(rgb.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) out[static_cast<size_t>(y) * width + x] = At(x, y);
    return out;
}

Pixels PixelsOfPackedDib(const std::string& dib) {
    Pixels p;
    BITMAPINFOHEADER h{};
    if (dib.size() < sizeof h) return p;
    std::memcpy(&h, dib.data(), sizeof h);
    if (h.biSize != sizeof h || h.biBitCount != kPackedDibBits || h.biCompression != BI_RGB || h.biWidth <= 0 ||
        h.biHeight == 0)
        return p;
    const bool topDown = h.biHeight < 0;
    const int width = h.biWidth, height = topDown ? -h.biHeight : h.biHeight;
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~static_cast<std::size_t>(3);
    const std::size_t head = sizeof h + h.biClrUsed * sizeof(RGBQUAD);
    if (dib.size() < head + stride * static_cast<std::size_t>(height)) return p;
    p.width = width;
    p.height = height;
    p.rgb.resize(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        const std::size_t row = static_cast<std::size_t>(topDown ? y : height - 1 - y);
        const auto* in = reinterpret_cast<const unsigned char*>(dib.data() + head + row * stride);
        for (int x = 0; x < width; ++x, in += 3)
            p.rgb[static_cast<std::size_t>(y) * width + x] =
                (static_cast<std::uint32_t>(in[2]) << 16) | (static_cast<std::uint32_t>(in[1]) << 8) | in[0];
    }
    return p;
}

Pixels ReadPixels(HBITMAP bmp) {
    Pixels p;
    BITMAP bm{};
    if (!bmp || !GetObjectA(bmp, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0) return p;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = bm.bmWidth;
    bi.bmiHeader.biHeight = -bm.bmHeight;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    std::vector<std::uint32_t> px(static_cast<size_t>(bm.bmWidth) * bm.bmHeight);
    HDC dc = GetDC(nullptr);
    const int got = GetDIBits(dc, bmp, 0, bm.bmHeight, px.data(), &bi, DIB_RGB_COLORS);
    ReleaseDC(nullptr, dc);
    if (got != bm.bmHeight) return p;
    for (std::uint32_t& v : px) v &= 0xFFFFFF;
    p.width = bm.bmWidth;
    p.height = bm.bmHeight;
    p.rgb = std::move(px);
    return p;
}

bool SaveFramed(const Pixels& p, int margin, const std::string& path) {
    return SavePixels(p.width + 2 * margin, p.height + 2 * margin, [&](int x, int y) {
        x -= margin;
        y -= margin;
        return x >= 0 && y >= 0 && x < p.width && y < p.height && p.At(x, y);
    }, path);
}

HBITMAP CreateStaircaseMono(int width, int height) {
    const int stride = ((width + 15) / 16) * 2;
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(stride) * static_cast<std::size_t>(height), 0xFF);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x <= y && x < width; ++x)
            bits[static_cast<std::size_t>(y * stride + x / 8)] &= static_cast<std::uint8_t>(~(0x80 >> (x % 8)));
    return CreateBitmap(width, height, 1, 1, bits.data());
}

HBITMAP CreateWhiteDib(int width, int height, std::uint32_t** bits) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* memory = nullptr;
    HBITMAP bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &memory, nullptr, 0);
    if (!bmp) return nullptr;
    auto* pixels = static_cast<std::uint32_t*>(memory);
    std::fill(pixels, pixels + static_cast<size_t>(width) * height, 0xFFFFFFu);
    if (bits) *bits = pixels;
    return bmp;
}

std::uint64_t Fingerprint(const Pixels& p) {
    std::uint64_t h = 14695981039346656037ull;
    auto mix = [&h](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            h ^= (v >> (8 * i)) & 0xFF;
            h *= 1099511628211ull;
        }
    };
    mix(static_cast<std::uint32_t>(p.width));
    mix(static_cast<std::uint32_t>(p.height));
    for (std::uint32_t v : p.rgb) mix(v);
    return h;
}

PictureTable::PictureTable(const std::string& sourceRelativePath) {
    path_ = SourceRoot() + "\\" + sourceRelativePath;
    for (char& c : path_)
        if (c == '/') c = '\\';
    const char* write = std::getenv("TAGMARO_WRITE_PICTURES");
    recording_ = write && std::string(write) == "1";
    if (recording_) return;
    std::ifstream in(path_);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        expected_[line.substr(0, line.find(' '))] = line;
    }
}

PictureTable::~PictureTable() {
    if (!recording_) return;
    std::ofstream out(path_, std::ios::binary);
    out << "# name width height fingerprint (FNV-1a of the size and the 0xRRGGBB pixels)\n";
    for (const std::string& line : recorded_) out << line << "\n";
}

std::string PictureTable::Check(const std::string& name, const Pixels& p) {
    const std::string got = Line(name, p);
    if (recording_) {
        recorded_.push_back(got);
        return {};
    }
    auto it = expected_.find(name);
    if (it != expected_.end() && it->second == got) return {};
    if (shownDir_.empty()) shownDir_ = TempDir("pictures");
    const std::string shown = shownDir_ + "\\" + name + ".bmp";
    SaveFramed(p, 0, shown);
    return (it == expected_.end() ? "no recorded line" : "recorded \"" + it->second + "\"") + ", drawn \"" + got +
           "\" (" + shown + ")";
}

int RealSizePixels(int labelUnits) {
    HDC dc = CreateCompatibleDC(nullptr);
    SetMapMode(dc, MM_LOMETRIC);
    POINT p{labelUnits, 0};
    LPtoDP(dc, &p, 1);
    DeleteDC(dc);
    return p.x;
}

}  // namespace tgtest
