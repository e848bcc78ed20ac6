// MSI (Modified Plessey): four bits per digit, each a bar and a space.
#include "strikod_core.h"

namespace strikod {

char MsiMod10(const std::string& data) {
    if (data.empty()) return 0;
    // The doubled number's digit sum equals the Luhn sum of the same digits.
    return Luhn10(data.substr(0, data.size() - 1));
}

char MsiMod11(const std::string& data) {
    if (data.empty()) return 0;
    int sum = 0, weight = 2;
    for (size_t i = data.size() - 1; i-- > 0;) {
        char c = data[i];
        if (c < '0' || c > '9') return 0;
        sum += (c - '0') * weight;
        weight = weight == 7 ? 2 : weight + 1;
    }
    const int r = sum % 11;
    const int check = r == 0 ? 0 : 11 - r;
    // A check value of 10 has no single digit; such data cannot carry one.
    if (check == 10) return 0;
    return static_cast<char>('0' + check);
}

bool BuildMsi(const std::string& data, bool hideLast, Symbol& s) {
    if (!AllDigits(data)) return false;
    const int n = static_cast<int>(data.size());
    s.modular = true;
    s.modules = 12 * n + 7;
    // 1 bit: wide bar, narrow space; 0 bit: narrow bar, wide space.  The
    // wide element is always two modules.
    AddModules(s, "110");
    for (char c : data) {
        const int d = c - '0';
        for (int b = 3; b >= 0; --b) AddModules(s, ((d >> b) & 1) ? "110" : "100");
    }
    AddModules(s, "1001");
    s.text = hideLast && !data.empty() ? data.substr(0, data.size() - 1) : data;
    return true;
}

}  // namespace strikod
