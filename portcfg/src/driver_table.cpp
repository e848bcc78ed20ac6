#include "driver_table.h"

#include <windows.h>

namespace portmanz {
namespace {

bool IsModelWord(const std::string& w) { return w.compare(0, 2, kModelMark) == 0; }

std::string WithoutMark(const std::string& w) { return IsModelWord(w) ? w.substr(2) : w; }

bool SameNoCase(const std::string& a, const std::string& b) {
    return CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, a.c_str(), -1, b.c_str(), -1) == CSTR_EQUAL;
}

}  // namespace

ModelOffer SplitModelTable(const std::vector<std::string>& words) {
    ModelOffer offer;
    std::size_t i = 0;
    if (!words.empty() && IsModelWord(words[0])) {
        offer.hasPrefixes = true;
        for (; i < words.size() && IsModelWord(words[i]); ++i) offer.prefixes.push_back(words[i].substr(2));
    }
    for (; i < words.size() && !words[i].empty(); ++i) offer.parameters.push_back(WithoutMark(words[i]));
    return offer;
}

std::vector<std::string> ReadModelTable(const char* const* table) {
    std::vector<std::string> words;
    if (!table) return words;
    for (int i = 0; i < kMaxModelWords && table[i] && table[i][0]; ++i) words.emplace_back(table[i]);
    return words;
}

std::string ComposeParameterText(const std::string& prefix, const std::string& boxText) {
    if (prefix.empty()) return boxText;
    return boxText.empty() ? prefix : prefix + " " + boxText;
}

bool AppendParameterEntry(const std::string& prefix, std::string& boxText, const std::string& entry) {
    if (entry.empty()) return false;
    const std::string joined = boxText.empty() ? entry : boxText + " " + entry;
    if (ComposeParameterText(prefix, joined).size() > static_cast<std::size_t>(kStoredParamChars)) return false;
    boxText = joined;
    return true;
}

void SplitParameterText(const std::string& text, const std::vector<std::string>& prefixes, std::string& prefix,
                        std::string& boxText) {
    prefix.clear();
    boxText = text;
    if (prefixes.empty()) return;
    const std::size_t blank = text.find(' ');
    const std::string first = text.substr(0, blank);
    for (const std::string& p : prefixes) {
        if (!SameNoCase(p, first)) continue;
        prefix = p;
        std::size_t rest = blank == std::string::npos ? text.size() : blank;
        while (rest < text.size() && text[rest] == ' ') ++rest;
        boxText = text.substr(rest);
        return;
    }
}

int ReadCharTableField(const std::string& text) {
    if (text.empty() || text.size() > 9) return 0;
    int v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return 0;
        v = v * 10 + (c - '0');
    }
    return v <= kMaxCharTable ? v : 0;
}

}  // namespace portmanz
