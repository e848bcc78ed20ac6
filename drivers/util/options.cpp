// Option-string scanning shared by the drivers' option parsers.
#include "tg_driver_util.h"

namespace tgdrv {

const char* OptSkipBlanks(const char* text) {
    while (*text == ' ' || *text == '\t') ++text;
    return text;
}

int OptHexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

int OptDecimalDigit(char c) { return c >= '0' && c <= '9' ? c - '0' : -1; }

int OptParseHexByte(const char* text, std::uint8_t* out) {
    int hi = OptHexDigit(text[0]);
    int lo = hi < 0 ? -1 : OptHexDigit(text[1]);
    if (lo < 0) return 0;
    *out = static_cast<std::uint8_t>(hi * 16 + lo);
    return 1;
}

char OptUpperChar(char c) {
    char s[2] = {c, 0};
    CharUpperBuffA(s, 1);
    return s[0];
}

const char* OptReadQuoted(int* outLength, char* out, std::size_t outSize, const char* text) {
    std::size_t n = 0;
    auto put = [&](char c) {
        if (n + 1 < outSize) out[n++] = c;
    };
    const char* p = text;
    while (*p && *p != '"') {
        if (*p != '\\') {
            put(*p++);
            continue;
        }
        const char e = p[1];
        std::uint8_t byte = 0;
        switch (e) {
        case '"': case '\\': put(e); p += 2; break;
        case 'n': put('\n'); p += 2; break;
        case 'r': put('\r'); p += 2; break;
        case 't': put('\t'); p += 2; break;
        case 'x':
            if (OptParseHexByte(p + 2, &byte)) {
                put(static_cast<char>(byte));
                p += 4;
            } else {
                p += 2;  // a lone \x is dropped
            }
            break;
        case '\0': put('\\'); ++p; break;
        default: put('\\'); put(e); p += 2; break;
        }
    }
    if (outSize) out[n] = '\0';
    if (outLength) *outLength = static_cast<int>(n);
    return *p == '"' ? p + 1 : p;
}

const char* OptReadToken(char* out, std::size_t outSize, const char* text, char extraSeparator) {
    const char* p = OptSkipBlanks(text);
    if (*p == '"') {
        int length = 0;
        return OptReadQuoted(&length, out, outSize, p + 1);
    }
    std::size_t n = 0;
    while (*p && *p != ' ' && *p != '=' && !(extraSeparator && *p == extraSeparator)) {
        if (n + 1 < outSize) out[n++] = *p;
        ++p;
    }
    if (outSize) out[n] = '\0';
    return *p ? p + 1 : p;
}

}  // namespace tgdrv
