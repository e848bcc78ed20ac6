// Printable characters by font and code page, as OEM byte ranges.
#include "epl_filter.h"

#include <initializer_list>

#include "tg_charset.h"

namespace vostel {
namespace {

struct Range {
    unsigned char first, last;
};
using Ranges = std::initializer_list<Range>;

bool InRanges(Ranges ranges, unsigned char c) {
    for (const Range& r : ranges)
        if (c >= r.first && c <= r.last) return true;
    return false;
}

// EPL font 5 prints digits, capitals, the blank and a few signs ...
const Ranges kLargeBase = {{'0', '9'}, {'A', 'Z'}, {' ', ' '}, {35, 38}, {43, 47}, {92, 92}};
// ... and by code page these national characters.
const Ranges kLargeByPage[] = {
    {{128, 128}, {142, 144}, {146, 146}, {153, 154}, {156, 156}, {157, 157}, {159, 159}, {165, 165}, {171, 172},
     {181, 183}, {189, 189}, {199, 199}, {210, 212}, {214, 216}, {222, 222}, {224, 227}, {229, 229}, {233, 233},
     {235, 235}},
    {{128, 128}, {142, 142}, {144, 144}, {153, 154}, {181, 182}, {211, 211}, {214, 215}, {224, 226}, {233, 233}},
    {{128, 128}, {134, 134}, {137, 137}, {139, 140}, {142, 146}, {150, 150}, {152, 157}, {159, 159}, {165, 165},
     {169, 169}, {171, 172}, {225, 225}},
    {{128, 128}, {132, 132}, {142, 142}, {144, 146}, {148, 149}, {153, 157}, {159, 159}, {166, 166}, {168, 168},
     {171, 172}, {225, 225}},
    {{128, 128}, {142, 144}, {146, 146}, {153, 154}, {156, 157}, {159, 159}, {165, 165}, {171, 172}, {225, 225}},
};
const Ranges kLargeOther = {{128, 128}, {142, 144}, {146, 146}, {153, 156}, {159, 159}, {165, 165}, {170, 172},
                            {225, 225}};

// The other fonts print 20, 21 and 32..122 ...
const Ranges kSmallBase = {{20, 21}, {32, 122}};
// ... and by code page these.
const Ranges kSmallByPage[] = {
    {{128, 157}, {159, 168}, {171, 173}, {181, 183}, {189, 189}, {198, 199}, {210, 212}, {214, 216}, {222, 222},
     {224, 230}, {233, 233}, {235, 235}, {242, 245}, {248, 248}},
    {{128, 132}, {135, 135}, {137, 137}, {140, 140}, {142, 142}, {144, 144}, {147, 148}, {153, 154}, {160, 163},
     {181, 182}, {211, 211}, {214, 215}, {224, 226}, {229, 229}, {233, 233}, {245, 245}, {248, 248}},
    {{128, 157}, {159, 169}, {171, 172}, {225, 225}, {230, 230}, {248, 248}},
    {{128, 151}, {153, 157}, {159, 159}, {162, 163}, {168, 168}, {171, 173}, {225, 225}, {230, 230}, {248, 248}},
    {{128, 157}, {159, 168}, {171, 172}, {225, 225}, {230, 230}, {248, 248}},
};
const Ranges kSmallOther = {{128, 156}, {159, 168}, {171, 173}, {225, 225}, {230, 230}, {248, 248}};

// Code pages 1..5 have their own tables; 0 and any other share one.
constexpr int kFirstTabledPage = 1;
constexpr int kLastTabledPage = 5;

}  // namespace

bool EplPrintable(int font, int codePage, unsigned char c) {
    const bool large = font == kLargeFont;
    if (InRanges(large ? kLargeBase : kSmallBase, c)) return true;
    if (codePage >= kFirstTabledPage && codePage <= kLastTabledPage)
        return InRanges((large ? kLargeByPage : kSmallByPage)[codePage - kFirstTabledPage], c);
    return InRanges(large ? kLargeOther : kSmallOther, c);
}

std::string EplFilterPrintable(int font, int codePage, const std::string& ansiText) {
    std::string oem = tg::AnsiToOem(ansiText);
    for (char& c : oem)
        if (!EplPrintable(font, codePage, static_cast<unsigned char>(c))) c = ' ';
    return tg::OemToAnsi(oem);
}

}  // namespace vostel
