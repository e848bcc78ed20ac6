#include "logo_text.h"

namespace emblic {

bool ReplaceIsOn(const char* text) { return text && text[0] == '1' && text[1] == '\0'; }

int ParseLogoNumber(const char* text) {
    if (!text || !*text) return 0;
    unsigned v = 0;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9') return 0;
        v = v * 10 + static_cast<unsigned>(*p - '0');
    }
    return static_cast<int>(v);
}

const char* NextLogoToken(const char* text, char* out, int outSize) {
    while (*text == ' ') ++text;
    int n = 0;
    while (*text && *text != ' ' && *text != ',') {
        if (n < outSize - 1) out[n++] = *text;
        ++text;
    }
    if (outSize > 0) out[n] = '\0';
    return text;
}

COLORREF ParseLogoColor(const char* text) {
    int part[3] = {};
    const char* p = text ? text : "";
    for (int i = 0; i < 3; ++i) {
        char token[32];
        p = NextLogoToken(p, token, sizeof token);
        part[i] = ParseLogoNumber(token) % 256;
        // After the first and the second part a following comma is skipped.
        if (i < 2) {
            while (*p == ' ') ++p;
            if (*p == ',') ++p;
        }
    }
    return static_cast<COLORREF>(part[0] + part[1] * 256 + part[2] * 65536);
}

}  // namespace emblic
