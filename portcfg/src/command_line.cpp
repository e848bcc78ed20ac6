#include "command_line.h"

#include <cctype>
#include <cstring>
#include <vector>

#include "tg_tokens.h"

namespace portmanz {
namespace {

// The same escapes as every quoted word of the suite.
std::string QuotedArgument(const char*& p) {
    std::vector<char> out(std::strlen(p) + 1, '\0');
    std::size_t length = 0;
    p = tg::ReadQuotedWord(&length, out.data(), p);
    return std::string(out.data(), length);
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
