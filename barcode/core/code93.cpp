// Code 93: the internal form with the full-ASCII shift characters, the two
// check characters C and K (modulo 47) and the 9-module patterns.
#include "strikod_core.h"

#include <cstring>

namespace strikod {
namespace {

// Converts text to Code 93 and draws it with its two check characters. InternalCode93 replaces
// characters outside this set by a shift and a letter, Code93Check calculates on that form, and
// BuildCode93 joins start, data, checks and stop. Positions here are the values 0 to 42; the shift
// bytes and the start/stop byte continue them up to 47, in the order of kPatterns.
const char kSet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";
// These bytes must stay consecutive: Code93Value and ValueChar get the values 43 to 47 by plain
// subtraction and addition.
constexpr uint8_t kShiftDollar = 0x80, kShiftPercent = 0x81, kShiftSlash = 0x82, kShiftPlus = 0x83;
constexpr uint8_t kStartStop = 0x84;

// Nine modules per value 0 to 47, 1 = dark.
const unsigned kPatterns[48] = {
    0x114, 0x148, 0x144, 0x142, 0x128, 0x124, 0x122, 0x150, 0x112, 0x10A,  // 0-9
    0x1A8, 0x1A4, 0x1A2, 0x194, 0x192, 0x18A, 0x168, 0x164, 0x162, 0x134,  // A-J
    0x11A, 0x158, 0x14C, 0x146, 0x12C, 0x116, 0x1B4, 0x1B2, 0x1AC, 0x1A6,  // K-T
    0x196, 0x19A, 0x16C, 0x166, 0x136, 0x13A,                              // U-Z
    0x12E, 0x1D4, 0x1D2, 0x1CA, 0x16E, 0x176, 0x1AE,                       // - . space $ / + %
    0x126, 0x1DA, 0x1D6, 0x132, 0x15E,                                     // ($) (%) (/) (+) start/stop
};

// Full ASCII: the shift and letter for a printable character outside the set.
bool FullAscii(uint8_t c, uint8_t& shift, char& letter) {
    if (c >= 'a' && c <= 'z') {
        shift = kShiftPlus;
        letter = static_cast<char>(c - 'a' + 'A');
        return true;
    }
    static const char kSlash[] = "!\"#$%&'()*+,-./";  // (/)A to (/)O
    // The range holds exactly the 15 characters of kSlash, so strchr always finds one: "*" is the
    // tenth and becomes (/)J. Those that belong to kSet do not get here, because InternalCode93
    // tests the set first.
    if (c >= '!' && c <= '/') {
        shift = kShiftSlash;
        letter = static_cast<char>('A' + (std::strchr(kSlash, c) - kSlash));
        return true;
    }
    struct Pair { char c; uint8_t shift; char letter; };
    static const Pair kOthers[] = {
        {':', kShiftSlash, 'Z'},   {';', kShiftPercent, 'F'}, {'<', kShiftPercent, 'G'},
        {'=', kShiftPercent, 'H'}, {'>', kShiftPercent, 'I'}, {'?', kShiftPercent, 'J'},
        {'@', kShiftPercent, 'V'}, {'[', kShiftPercent, 'K'}, {'\\', kShiftPercent, 'L'},
        {']', kShiftPercent, 'M'}, {'^', kShiftPercent, 'N'}, {'_', kShiftPercent, 'O'},
        {'`', kShiftPercent, 'W'}, {'{', kShiftPercent, 'P'}, {'|', kShiftPercent, 'Q'},
        {'}', kShiftPercent, 'R'}, {'~', kShiftPercent, 'S'}, {'\x7f', kShiftPercent, 'T'},
    };
    for (const Pair& p : kOthers)
        if (static_cast<uint8_t>(p.c) == c) {
            shift = p.shift;
            letter = p.letter;
            return true;
        }
    // Control characters and bytes above 127 have no entry, which makes InternalCode93 fail.
    return false;
}

// The test for zero is needed because strchr would match the end of kSet.
bool InSet(uint8_t c) { return c && std::strchr(kSet, c); }

char ValueChar(int v) { return v < 43 ? kSet[v] : static_cast<char>(kShiftDollar + (v - 43)); }

}  // namespace

int Code93Value(uint8_t c) {
    if (InSet(c)) return static_cast<int>(std::strchr(kSet, c) - kSet);
    if (c >= kShiftDollar && c <= kStartStop) return 43 + (c - kShiftDollar);
    return -1;
}

// "a1" becomes start, (+), "A", "1", so a shifted character takes two symbols. On failure ok is
// false and the input comes back unchanged, without a start byte.
std::string InternalCode93(const std::string& in, bool& ok) {
    std::string out(1, static_cast<char>(kStartStop));
    for (char ch : in) {
        const uint8_t c = static_cast<uint8_t>(ch);
        uint8_t shift = 0;
        char letter = 0;
        // Characters of the set are written as they are.
        if (!InSet(c) && FullAscii(c, shift, letter)) {
            out += static_cast<char>(shift);
            out += letter;
        } else if (InSet(c)) {
            out += static_cast<char>(c);
        } else {
            ok = false;
            return in;
        }
    }
    ok = true;
    return out;
}

// Weights run from the right, 1 to 20 for C and 1 to 15 for K. K covers C as well, so its weights
// for the data begin at 2 and C is added with weight 1. "A1" gives C = 1 + 20 = 21, "L", and K = 2
// + 30 + 21 = 53, remainder 6, "6". K is returned in the high byte.
unsigned Code93Check(const std::string& internal) {
    int c = 0, k = 0;
    const int n = static_cast<int>(internal.size());
    for (int i = 0; i < n; ++i) {
        const int v = Code93Value(static_cast<uint8_t>(internal[static_cast<size_t>(n - 1 - i)]));
        // An unknown character adds nothing but still uses up a weight.
        if (v < 0) continue;
        c += v * (i % 20 + 1);
        k += v * ((i + 1) % 15 + 1);
    }
    c %= 47;
    k = (k + c) % 47;
    return (static_cast<unsigned>(static_cast<uint8_t>(ValueChar(k))) << 8) |
           static_cast<uint8_t>(ValueChar(c));
}

bool BuildCode93(const std::string& data, Symbol& s) {
    bool ok = false;
    std::string internal = InternalCode93(data, ok);
    // A size below 2 means empty data, with only the start byte. The 3 leaves room for two checks
    // and the stop.
    if (!ok || internal.size() < 2 || internal.size() + 3 > kMaxEncoded) return false;
    // The start byte takes no part in the check, so it is cut off.
    const unsigned check = Code93Check(internal.substr(1));
    const int symbols = static_cast<int>(internal.size()) - 1;
    // C comes before K, which was calculated with C as its right-hand neighbour.
    internal += static_cast<char>(check & 0xFF);
    internal += static_cast<char>(check >> 8);
    internal += static_cast<char>(kStartStop);
    s.modular = true;
    // Start, C, K and stop take 36 modules and the closing bar one more.
    s.modules = 9 * symbols + 37;
    for (char c : internal) {
        char bits[10];
        const unsigned p = kPatterns[Code93Value(static_cast<uint8_t>(c))];
        // The highest of the nine bits is the leftmost module.
        for (int b = 0; b < 9; ++b) bits[b] = ((p >> (8 - b)) & 1) ? '1' : '0';
        bits[9] = 0;
        AddModules(s, bits);
    }
    // The stop pattern ends in a light module, so a last bar is needed to close it.
    AddModules(s, "1");
    // The text shown is the original, not the form with shift bytes.
    s.text = data;
    return true;
}

}  // namespace strikod
