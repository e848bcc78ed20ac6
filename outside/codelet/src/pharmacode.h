// Pharmacode (Laetus one-track): a number from 3 to 131070 as narrow and
// wide bars, the bars from right to left standing for the binary digits of
// the value with an extra 1 on each.
#pragma once
#include <string>

namespace codelet {

constexpr unsigned kMinValue = 3;
constexpr unsigned kMaxValue = 131070;
// Widths in narrow-bar modules: narrow bar, wide bar and the gap.
constexpr int kNarrowModules = 1;
constexpr int kWideModules = 3;
constexpr int kGapModules = 2;

// The value of a text of digits only (no sign, no blanks); false when it
// is not one or lies outside 3..131070.
bool ParseValue(const char* text, unsigned& value);

// 'N' and 'W' from left to right.
std::string Bars(unsigned value);

// The symbol's length in modules.
int LengthModules(const std::string& bars);

}  // namespace codelet
