// Encodes per second of PDF417 (100 bytes, level 5) and GS1 DataBar
// Expanded, through the plain cores without painting. Not a test.
#include <chrono>
#include <cstdio>
#include <string>

#include "databar.h"
#include "pdf417_symbol.h"

namespace {

template <class Fn>
double PerSecond(Fn fn) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    long long n = 0;
    double seconds = 0;
    do {
        for (int i = 0; i < 100; ++i) fn();
        n += 100;
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
    } while (seconds < 1.0);
    return static_cast<double>(n) / seconds;
}

}  // namespace

int main() {
    std::string bytes;
    for (int i = 0; i < 100; ++i) bytes += static_cast<char>((i * 89 + 7) & 0xFF);
    stackel::LayoutRequest request;
    request.level = 5;
    int sink = 0;
    const double pdf = PerSecond([&] {
        stackel::Symbol s;
        if (stackel::EncodeSymbol(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), request, s) ==
            stackel::EncodeResult::kOk) {
            for (int r = 0; r < s.rows; ++r) sink += static_cast<int>(s.RowModules(r).size());
        }
    });
    rss::Request expanded;
    expanded.variant = rss::kExpanded;
    expanded.text = "(01)98898765432106(3202)012345(15)991231";
    const double databar = PerSecond([&] {
        rss::Symbol s;
        if (rss::Encode(expanded, s) == rss::Status::kOk) sink += s.widthModules;
    });
    std::printf("PDF417, 100 bytes, level 5: %.0f encodes per second\n", pdf);
    std::printf("GS1 DataBar Expanded, 3 AIs: %.0f encodes per second\n", databar);
    return sink == -1;
}
