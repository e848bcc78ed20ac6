#include "command_line.h"

#include <cctype>

namespace portmanz {
namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Inside quotes: p points after the opening quote.
std::string QuotedArgument(const char*& p) {
    std::string out;
    while (*p && *p != '"') {
        if (*p != '\\' || !p[1]) {
            out += *p++;
            continue;
        }
        const char next = p[1];
        switch (next) {
        case '"': out += '"'; p += 2; break;
        case '\\': out += '\\'; p += 2; break;
        case 'n': out += '\n'; p += 2; break;
        case 'r': out += '\r'; p += 2; break;
        case 't': out += '\t'; p += 2; break;
        case 'x': {
            const int hi = HexValue(p[2]);
            const int lo = hi < 0 ? -1 : HexValue(p[3]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                p += 4;
            } else {
                p += 2;  // a \x without two hex digits is dropped
            }
            break;
        }
        default:
            out += '\\';
            out += next;
            p += 2;
            break;
        }
    }
    if (*p == '"') ++p;
    return out;
}

}  // namespace

bool NextCommandLineArgument(const char*& p, std::string& argument) {
    argument.clear();
    if (!p) return false;
    while (*p == ' ' || *p == '\t') ++p;
    if (!*p) return false;
    if (*p == '"') {
        ++p;
        argument = QuotedArgument(p);
        return true;
    }
    while (*p && !(*p == ' ' && p[1] == '-')) argument += *p++;
    while (!argument.empty() && (argument.back() == ' ' || argument.back() == '\t')) argument.pop_back();
    return true;
}

CommandLine ParseCommandLine(const char* arguments) {
    CommandLine line;
    const char* p = arguments;
    std::string arg;
    while (NextCommandLineArgument(p, arg)) {
        if (!arg.empty() && arg[0] == '-') {
            const char option = arg.size() > 1 ? static_cast<char>(std::toupper(static_cast<unsigned char>(arg[1]))) : 0;
            // -8, -L and -S (with a log file) are accepted and change nothing.
            if (option == 'O') line.oldFormat = true;
        } else if (!arg.empty()) {
            line.setupFile = arg;
        }
    }
    return line;
}

}  // namespace portmanz
