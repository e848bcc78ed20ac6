#include "args.h"

#include <cstring>
#include <vector>

#include "tg_command_interp.h"
#include "tg_tokens.h"
#include "tg_utils.h"

namespace tgcmd {

std::string Args::Word() { return WordUntil(0); }

std::string Args::WordUntil(char stop) {
    std::vector<char> out(std::strlen(p_) + 1);
    p_ = tg::GetNextTokenN(out.data(), out.size(), p_, stop);
    return out.data();
}

bool ParseNumber(const std::string& word, int& value) {
    if (word.empty()) return false;
    int ok = 0;
    int v = tg::ParseSignedInt(word.c_str(), &ok);
    if (!ok) return false;
    value = v;
    return true;
}

bool Args::Number(int& value) { return ParseNumber(Word(), value); }

int Args::NumberOr(int fallback) {
    int v = 0;
    return Number(v) ? v : fallback;
}

const char* Args::Rest() const { return tg::SkipBlanks(p_); }

void Args::SkipBlanks() { p_ = tg::SkipBlanks(p_); }

bool Args::Skip(char c) {
    SkipBlanks();
    if (*p_ != c) return false;
    ++p_;
    return true;
}

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(tg::ToUpperChar(static_cast<unsigned char>(c)));
    return text;
}

int CompareNoCase(const std::string& a, const std::string& b) { return Upper(a).compare(Upper(b)); }

}  // namespace tgcmd
