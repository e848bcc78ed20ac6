#include "tg_charset.h"

#include <windows.h>

#include <array>

namespace tg {

namespace {

using ByteTable = std::array<char, 256>;

// Every byte through the system's conversion once: the code pages of a
// process never change, and asking per character costs two conversions
// each (to UTF-16 and back) under Wine.
template <class Convert>
ByteTable MakeTable(Convert convert) {
    ByteTable t{};
    for (int i = 0; i < 256; ++i) {
        const char c = static_cast<char>(i);
        char out = c;
        convert(&c, &out, 1);
        t[static_cast<size_t>(i)] = out;
    }
    return t;
}

const ByteTable& AnsiToOemTable() {
    static const ByteTable table = MakeTable([](const char* c, char* out, DWORD n) { CharToOemBuffA(c, out, n); });
    return table;
}

const ByteTable& OemToAnsiTable() {
    static const ByteTable table = MakeTable([](const char* c, char* out, DWORD n) { OemToCharBuffA(c, out, n); });
    return table;
}

}  // namespace

char AnsiCharToOem(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u == kAnsiCapitalOSlash) return static_cast<char>(kOemCapitalOSlash);
    if (u == kAnsiSmallOSlash) return static_cast<char>(kOemSmallOSlash);
    return AnsiToOemTable()[u];
}

char OemCharToAnsi(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u == kOemCapitalOSlash) return static_cast<char>(kAnsiCapitalOSlash);
    if (u == kOemSmallOSlash) return static_cast<char>(kAnsiSmallOSlash);
    return OemToAnsiTable()[u];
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
