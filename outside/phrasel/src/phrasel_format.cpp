#include "phrasel_format.h"

#include <cctype>

namespace phrasel {

namespace {

std::string Trim(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    return s.substr(b, e - b);
}

bool SameWord(const std::string& a, const char* b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return i == a.size() && !b[i];
}

// A decimal key of at most nine digits, optionally signed.
bool ParseKey(const std::string& key, int& out) {
    std::size_t i = 0;
    bool negative = false;
    if (i < key.size() && (key[i] == '-' || key[i] == '+')) negative = key[i++] == '-';
    if (i == key.size() || key.size() - i > 9) return false;
    int v = 0;
    for (; i < key.size(); ++i) {
        if (key[i] < '0' || key[i] > '9') return false;
        v = v * 10 + (key[i] - '0');
    }
    out = negative ? -v : v;
    return true;
}

}  // namespace

std::string DecodeText(const std::string& raw) {
    std::string t = Trim(raw);
    if (t.size() >= 2 && t.front() == '"' && t.back() == '"') t = t.substr(1, t.size() - 2);
    std::string out;
    out.reserve(t.size());
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i] == '\\' && i + 1 < t.size() && t[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += t[i];
        }
    }
    return out;
}

bool ParseLanguageText(const std::string& bytes, TextMap& out) {
    out.clear();
    std::size_t pos = 0;
    // A byte-order mark of a file saved as UTF-8 is not part of the first line.
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) pos = 3;
    bool inTexts = false, found = false;
    while (pos < bytes.size()) {
        std::size_t end = bytes.find_first_of("\r\n", pos);
        if (end == std::string::npos) end = bytes.size();
        const std::string line = Trim(bytes.substr(pos, end - pos));
        pos = end;
        while (pos < bytes.size() && (bytes[pos] == '\r' || bytes[pos] == '\n')) ++pos;
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line[0] == '[') {
            std::size_t close = line.find(']');
            inTexts = close != std::string::npos && SameWord(Trim(line.substr(1, close - 1)), "texts");
            found = found || inTexts;
            continue;
        }
        if (!inTexts) continue;
        std::size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        int number = 0;
        if (!ParseKey(Trim(line.substr(0, eq)), number)) continue;
        out.emplace(number, DecodeText(line.substr(eq + 1)));
    }
    return found;
}

}  // namespace phrasel
