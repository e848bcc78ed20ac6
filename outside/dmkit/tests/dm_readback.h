// Reads a Data Matrix image back with ZXingReader and returns its bytes
// exactly ("none" when it finds nothing).
#pragma once
#include <cctype>
#include <string>

#include "oracle.h"

namespace dmtest {

inline std::string ReadDataMatrixBytes(const std::string& winPath) {
    tgtest::UnixResult r = tgtest::RunUnix("ZXingReader -bytes -format DataMatrix " +
                                           tgtest::ShellQuote(tgtest::UnixPath(winPath)) + " | od -An -v -tx1");
    std::string bytes;
    const std::string& out = r.output;
    for (size_t i = 0; i + 1 < out.size(); ++i) {
        if (std::isxdigit(static_cast<unsigned char>(out[i])) && std::isxdigit(static_cast<unsigned char>(out[i + 1]))) {
            bytes.push_back(static_cast<char>(std::stoi(out.substr(i, 2), nullptr, 16)));
            ++i;
        }
    }
    return r.exitCode == 0 && !bytes.empty() ? bytes : "none";
}

}  // namespace dmtest
