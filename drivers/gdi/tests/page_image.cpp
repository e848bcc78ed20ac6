#include "page_image.h"

#include <windows.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>

#include "oracle.h"

namespace gdivatest {

namespace {

// Binary PGM ("P5"), comments allowed in the header.
bool ReadPgm(const std::string& path, PageImage* page) {
    std::ifstream in(path, std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(in)), {});
    std::size_t pos = 0;
    auto token = [&]() {
        while (pos < data.size()) {
            if (data[pos] == '#') {
                while (pos < data.size() && data[pos] != '\n') ++pos;
            } else if (std::isspace(static_cast<unsigned char>(data[pos]))) {
                ++pos;
            } else {
                break;
            }
        }
        std::size_t start = pos;
        while (pos < data.size() && !std::isspace(static_cast<unsigned char>(data[pos]))) ++pos;
        return data.substr(start, pos - start);
    };
    if (token() != "P5") return false;
    const int w = std::atoi(token().c_str());
    const int h = std::atoi(token().c_str());
    const int max = std::atoi(token().c_str());
    ++pos;  // one whitespace ends the header
    if (w <= 0 || h <= 0 || max != 255 || data.size() < pos + static_cast<std::size_t>(w) * h) return false;
    page->width = w;
    page->height = h;
    page->grey.assign(data.begin() + static_cast<std::ptrdiff_t>(pos),
                      data.begin() + static_cast<std::ptrdiff_t>(pos + static_cast<std::size_t>(w) * h));
    return true;
}

}  // namespace

bool PageImage::Dark(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return false;
    return grey[static_cast<std::size_t>(y) * width + x] < 128;
}

int PageImage::FirstDark(int x, int y, int dx, int dy, int count) const {
    for (int i = 0; i <= count; ++i, x += dx, y += dy)
        if (Dark(x, y)) return dx ? x : y;
    return -1;
}

int PageImage::DarkIn(int left, int top, int right, int bottom) const {
    int n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) n += Dark(x, y) ? 1 : 0;
    return n;
}

bool RenderPostScript(const std::string& postscript, const std::string& name, PageImage* page) {
    const std::string dir = tgtest::TempDir("gdiva_pages");
    const std::string ps = dir + "\\" + name + ".ps";
    {
        std::ofstream f(ps, std::ios::binary);
        f << postscript;
    }
    page->png = dir + "\\" + name + ".png";
    const std::string pgm = dir + "\\" + name + ".pgm";
    const std::string gs = "gs -q -dSAFER -dBATCH -dNOPAUSE -r300 -dFirstPage=1 -dLastPage=1 ";
    const std::string in = tgtest::ShellQuote(tgtest::UnixPath(ps));
    tgtest::UnixResult r = tgtest::RunUnix(gs + "-sDEVICE=pgmraw -sOutputFile=" +
                                           tgtest::ShellQuote(tgtest::UnixPath(pgm)) + " " + in + " && " + gs +
                                           "-sDEVICE=pnggray -sOutputFile=" +
                                           tgtest::ShellQuote(tgtest::UnixPath(page->png)) + " " + in);
    return r.exitCode == 0 && ReadPgm(pgm, page);
}

int UnitsToPixels300(int units) { return static_cast<int>(std::lround(units * 300.0 / 254.0)); }

}  // namespace gdivatest
