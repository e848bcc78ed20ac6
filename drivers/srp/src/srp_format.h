// printf-style command lines.
#pragma once
#include <cstdarg>
#include <cstdio>
#include <string>

namespace pelo {

__attribute__((format(printf, 1, 2))) inline std::string Format(const char* format, ...) {
    char line[256];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (n < 0) return std::string();
    if (static_cast<std::size_t>(n) < sizeof line) return std::string(line, static_cast<std::size_t>(n));
    std::string longer(static_cast<std::size_t>(n) + 1, '\0');
    va_start(args, format);
    std::vsnprintf(&longer[0], longer.size(), format, args);
    va_end(args);
    longer.resize(static_cast<std::size_t>(n));
    return longer;
}

}  // namespace pelo
