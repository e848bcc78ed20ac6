// Portmanz's command line: a configuration file name and options (-O,
// -8, -L, -S with a log file). Plain logic.
#pragma once
#include <string>

namespace portmanz {

struct CommandLine {
    std::string setupFile;   // empty when none was named
    bool oldFormat = false;  // -O: Save writes the "L2" layout
};

// The next argument from *cursor, which moves past it; false at the end.
// A quoted argument runs to the next double quote and understands the
// escapes backslash-quote, backslash-backslash, \n, \r, \t and \xHH; an
// unquoted one runs up to a blank followed by a minus sign, or to the end.
bool NextCommandLineArgument(const char*& cursor, std::string& argument);
// The arguments after the program name.
CommandLine ParseCommandLine(const char* arguments);

}  // namespace portmanz
