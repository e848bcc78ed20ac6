// Shared by the export files: argument capture and the guard that keeps
// exceptions inside the library.
#pragma once
#include <windows.h>

#include <cstring>
#include <string>

#include "strikod.h"
#include "strikod_core.h"

namespace strikod {

template <class F, class R>
R Guarded(F f, R fallback) {
    try {
        return f();
    } catch (...) {
        return fallback;
    }
}

// The caller's text, when it holds at most max characters.
inline bool ReadText(const char* p, size_t max, std::string& out) {
    if (!p) return false;
    size_t n = 0;
    while (n <= max && p[n]) ++n;
    if (n > max) return false;
    out.assign(p, n);
    return true;
}

// The caller's text whatever its length (for calls without fixed buffers).
inline std::string Text(const char* p) { return p ? std::string(p) : std::string(); }

// Writes a text back into the caller's buffer (which has room for three
// more characters than it held).
inline void WriteText(char* dst, const std::string& s) {
    std::memcpy(dst, s.c_str(), s.size() + 1);
}

}  // namespace strikod
