// The replace settings as the library's string resources spell them.
#pragma once
#include <windows.h>

namespace emblic {

// Replacing is on only for exactly "1".
bool ReplaceIsOn(const char* text);
// Digits only; any other character (or none) makes the number 0.
int ParseLogoNumber(const char* text);
// One part of a colour text: blanks skipped, then up to a blank, a comma or
// the end. Writes at most outSize - 1 characters; returns the position
// behind the part.
const char* NextLogoToken(const char* text, char* out, int outSize);
// "r,g,b" -> 0x00BBGGRR, each part taken modulo 256.
COLORREF ParseLogoColor(const char* text);

}  // namespace emblic
