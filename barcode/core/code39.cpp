// Code 39 (with its modulo 43 and modulo 10 checks) and Code 32, the Italian
// pharmaceutical code, which is a nine-digit number written in base 32 as
// Code 39.
#include "strikod_core.h"

#include <cstring>

namespace strikod {
namespace {

// Draws Code 39 text between two stars and calculates the check characters of Code 39 and Code 32.
// Code 32 shares the drawing: Code32Base32 turns its nine digits into six characters that all
// occur in this alphabet. The position in this string is both the check value and the index in
// kPatterns.
const char kAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";

// Nine elements, bar first, three of them wide (1); the last entry is "*".
const unsigned kPatterns[44] = {
    0x034, 0x121, 0x061, 0x160, 0x031, 0x130, 0x070, 0x025, 0x124, 0x064,  // 0-9
    0x109, 0x049, 0x148, 0x019, 0x118, 0x058, 0x00D, 0x10C, 0x04C, 0x01C,  // A-J
    0x103, 0x043, 0x142, 0x013, 0x112, 0x052, 0x007, 0x106, 0x046, 0x016,  // K-T
    0x181, 0x0C1, 0x1C0, 0x091, 0x190, 0x0D0,                              // U-Z
    0x085, 0x184, 0x0C4, 0x0A8, 0x0A2, 0x08A, 0x02A,                       // - . space $ / + %
    0x094,                                                                 // *
};
// The star has a pattern but no place in kAlphabet, so Code39Value refuses it and data cannot
// contain a start or stop.
constexpr int kStar = 43;

const char kBase32[] = "0123456789BCDFGHJKLMNPQRSTUVWXYZ";

void AddCharacter(Symbol& s, int value) {
    AddWideNarrow(s, kPatterns[value], 9, true);
    AddNarrow(s, false);
}

}  // namespace

int Code39Value(char c) {
    const char* p = c ? std::strchr(kAlphabet, c) : nullptr;
    return p ? static_cast<int>(p - kAlphabet) : -1;
}

// The last character is the check position and is left out; unknown characters count 0. "AB0"
// gives 10 + 11 = 21, which is "L".
char Code39Mod43(const std::string& data) {
    if (data.empty()) return 0;
    int sum = 0;
    for (size_t i = 0; i + 1 < data.size(); ++i) {
        int v = Code39Value(data[i]);
        sum += v < 0 ? 0 : v;
    }
    return kAlphabet[sum % 43];
}

char Code39Mod10(const std::string& data) {
    if (data.empty()) return 0;
    return Luhn10(data.substr(0, data.size() - 1));
}

// Every second digit is doubled and its digits are added. "12345678" gives 1 + 4 + 3 + 8 + 5 + 3 +
// 7 + 7 = 38, so the check is "8".
char Code32Check(const std::string& data) {
    if (data.size() < 8) return 0;
    int sum = 0;
    for (int i = 0; i < 8; ++i) {
        char c = data[static_cast<size_t>(i)];
        if (c < '0' || c > '9') return 0;
        int d = c - '0';
        if (i % 2 == 0) {
            sum += d;
        } else {
            d *= 2;
            sum += d / 10 + d % 10;
        }
    }
    return static_cast<char>('0' + sum % 10);
}

std::string Code32Base32(const std::string& nineDigits) {
    unsigned long value = std::strtoul(nineDigits.c_str(), nullptr, 10);
    // Six places are enough, as 32 to the power of 6 exceeds 999999999. Filled from the right: 33
    // gives "000011".
    std::string out(6, '0');
    for (int i = 5; i >= 0; --i) {
        out[static_cast<size_t>(i)] = kBase32[value % 32];
        value /= 32;
    }
    return out;
}

bool BuildCode39(const std::string& text, Symbol& s) {
    for (char c : text)
        if (Code39Value(c) < 0) return false;
    const int n = static_cast<int>(text.size());
    s.wideTerm = (n + 2) * 3;
    // Six narrow elements and a gap for each of n + 2 characters, less the gap after the last
    // star.
    s.narrowTerm = 7 * n + 13;
    AddCharacter(s, kStar);
    for (char c : text) AddCharacter(s, Code39Value(c));
    AddCharacter(s, kStar);
    s.text = "*" + text + "*";
    return true;
}

}  // namespace strikod
