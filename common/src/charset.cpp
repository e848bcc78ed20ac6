#include "tg_charset.h"

#include <windows.h>

namespace tg {

char AnsiCharToOem(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u == kAnsiCapitalOSlash) return static_cast<char>(kOemCapitalOSlash);
    if (u == kAnsiSmallOSlash) return static_cast<char>(kOemSmallOSlash);
    char out = c;
    CharToOemBuffA(&c, &out, 1);
    return out;
}

char OemCharToAnsi(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u == kOemCapitalOSlash) return static_cast<char>(kAnsiCapitalOSlash);
    if (u == kOemSmallOSlash) return static_cast<char>(kAnsiSmallOSlash);
    char out = c;
    OemToCharBuffA(&c, &out, 1);
    return out;
}

void AnsiToOem(const char* src, char* dst) {
    for (; *src; ++src, ++dst) *dst = AnsiCharToOem(*src);
    *dst = 0;
}

void OemToAnsi(const char* src, char* dst) {
    for (; *src; ++src, ++dst) *dst = OemCharToAnsi(*src);
    *dst = 0;
}

std::string AnsiToOem(const std::string& text) {
    std::string out(text);
    for (char& c : out) c = AnsiCharToOem(c);
    return out;
}

std::string OemToAnsi(const std::string& text) {
    std::string out(text);
    for (char& c : out) c = OemCharToAnsi(c);
    return out;
}

}  // namespace tg
