// The characters the printer's resident fonts can print on each code page.
#pragma once
#include <string>

namespace vostel {

constexpr int kLargeFont = 104;  // EPL font 5: digits, capitals and a few signs

// Whether the OEM byte c prints in the font on code page codePage (0..5 as
// the "I" command numbers them; any other number has its own table).
bool EplPrintable(int font, int codePage, unsigned char c);

// Replaces every character of an ANSI text that the font cannot print on the
// code page by a blank; the text keeps its length.
std::string EplFilterPrintable(int font, int codePage, const std::string& ansiText);

}  // namespace vostel
