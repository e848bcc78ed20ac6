// Fields of the labels that the print tests and the print benchmark print,
// and the labels of a ZPL stream.
#pragma once
#include <cstring>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "tg_field_record.h"

namespace printtest {

inline void SetWord(tg::KindData& kd, std::size_t at, int v) {
    const std::uint16_t w = static_cast<std::uint16_t>(v);
    std::memcpy(kd.raw + at, &w, 2);
}

// A left-aligned text in a printer font.
inline tg::KindData PrinterText(const char* name, const char* value, const char* mask = "", int font = 101) {
    tg::KindData kd{};
    std::memcpy(kd.common.name, name, std::strlen(name));
    std::strcpy(kd.text.value, value);
    std::strcpy(kd.text.mask, mask);
    kd.text.marker = tg::kSourceFixed;
    kd.text.alignment = 1561;
    kd.text.style = 0x1000;
    kd.text.fontNumber = static_cast<std::int16_t>(font);
    kd.text.widthSize = 301;
    kd.text.heightSize = 351;
    kd.text.driverSizeCode = 400;
    return kd;
}

// Counter words: repeat, mode, step and direction from KindData 181 for
// texts, 189 for barcodes.
constexpr std::size_t kTextCounter = 181, kBarcodeCounter = 189;
inline void SetCounter(tg::KindData& kd, std::size_t words, int step = 1, int direction = 56, int mode = 54,
                       int repeat = 1) {
    SetWord(kd, words + 0, repeat);
    SetWord(kd, words + 2, mode);
    SetWord(kd, words + 6, step);
    SetWord(kd, words + 8, direction);
}

inline tg::KindData Code128(const char* name, const char* value, const char* mask = "", int module = 302) {
    tg::KindData kd{};
    std::memcpy(kd.common.name, name, std::strlen(name));
    std::strcpy(kd.barcode.value, value);
    std::strcpy(kd.barcode.mask, mask);
    kd.barcode.marker = tg::kSourceFixed;
    kd.barcode.barType = 108;
    kd.barcode.barHeight = 100;
    kd.barcode.moduleWidth = static_cast<std::uint16_t>(module);
    kd.barcode.ratio = 200;
    return kd;
}

// A box with its line width.
inline tg::KindData Box(const char* name, int lineWidth) {
    tg::KindData kd{};
    std::memcpy(kd.common.name, name, std::strlen(name));
    SetWord(kd, 15, lineWidth);
    return kd;
}

// Begin and end of each "^XA" ... "^XZ" of a stream.
inline std::vector<std::pair<std::size_t, std::size_t>> ZplFormats(const std::string& zpl) {
    std::vector<std::pair<std::size_t, std::size_t>> out;
    std::size_t at = 0;
    for (std::size_t start; (start = zpl.find("^XA", at)) != std::string::npos;) {
        const std::size_t end = zpl.find("^XZ", start);
        if (end == std::string::npos) break;
        out.emplace_back(start, end + 3);
        at = end + 3;
    }
    return out;
}

// The formats that draw fields: the labels, each with the downloads
// (graphics) sent between the format before it and itself.
inline std::vector<std::string> ZplLabels(const std::string& zpl) {
    std::vector<std::string> out;
    std::size_t previousEnd = 0;
    for (const auto& f : ZplFormats(zpl)) {
        const std::string one = zpl.substr(f.first, f.second - f.first);
        if (one.find("^FO") != std::string::npos) out.push_back(zpl.substr(previousEnd, f.second - previousEnd));
        previousEnd = f.second;
    }
    return out;
}

}  // namespace printtest

namespace printtest {

// Printers take a graphic's bare name "BTMAP001" as R:BTMAP001.GRF; the
// outside renderer wants the device and the extension spelled out.
inline std::string ZplForRenderer(const std::string& zpl) {
    return std::regex_replace(zpl, std::regex("(~DG|\\^XG)(BTMAP[0-9]{3})"), "$1R:$2.GRF");
}

}  // namespace printtest
