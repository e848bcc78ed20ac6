// EAN-13, EAN-8 (and MS7, drawn with its structure), UPC-A, UPC-E and the
// two- and five-digit add-ons.  Codes and parities are those of ISO/IEC 15420.
#include "strikod_core.h"

namespace strikod {
namespace {

// Left-hand odd parity (L) code; R is its complement, G the reverse of R.
const char* const kLCode[10] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                                "0110001", "0101111", "0111011", "0110111", "0001011"};

// EAN-13 parity of digits 2 to 7 by the first digit, 1 = G code.
const char* const kEan13Parity[10] = {"000000", "001011", "001101", "001110", "010011",
                                      "011001", "011100", "010101", "010110", "011010"};
// UPC-E parity by check digit for number system 0, 1 = G (even) code.
const char* const kUpcEParity[10] = {"111000", "110100", "110010", "110001", "101100",
                                     "100110", "100011", "101010", "101001", "100101"};
// Five-digit add-on parity by its check value, 1 = G code.
const char* const kAddOn5Parity[10] = {"11000", "10100", "10010", "10001", "01100",
                                       "00110", "00011", "01010", "01001", "00101"};

// Passed along with a group of modules to lengthen its bars; groups added without it keep the
// normal height.
constexpr uint8_t kGuard = 5;  // guard bars reach 5 modules below the others

// digit must be "0" to "9", as it indexes the table unchecked. For "1", L is 0011001, R is 1100110
// and G is 0110011. Anything but L and R gives G.
std::string Code(char digit, char set) {
    std::string l = kLCode[digit - '0'];
    if (set == 'L') return l;
    std::string r = l;
    for (char& c : r) c = c == '1' ? '0' : '1';
    if (set == 'R') return r;
    return std::string(r.rbegin(), r.rend());
}

void AddDigit(Symbol& s, char digit, char set, uint8_t guard = 0) {
    AddModules(s, Code(digit, set).c_str(), guard);
}

}  // namespace

// Draws 12 of the 13 digits; the first is carried only by the parity of the left half. The check
// digit is drawn as given, not verified. A refusal leaves s unchanged.
bool BuildEan13(const std::string& data, Symbol& s) {
    if (data.size() < 13 || !AllDigits(data)) return false;
    s.modular = true;
    s.modules = 95;
    const char* parity = kEan13Parity[data[0] - '0'];
    AddModules(s, "101", kGuard);
    // A first digit of 4 has parity 010011, so the left half is drawn as L G L L G G.
    for (int i = 1; i <= 6; ++i) AddDigit(s, data[static_cast<size_t>(i)], parity[i - 1] == '1' ? 'G' : 'L');
    AddModules(s, "01010", kGuard);
    for (int i = 7; i <= 12; ++i) AddDigit(s, data[static_cast<size_t>(i)], 'R');
    AddModules(s, "101", kGuard);
    s.text = data.substr(0, 13);
    return true;
}

bool BuildEan8(const std::string& data, Symbol& s, bool ms7) {
    if (data.size() < 8 || !AllDigits(data)) return false;
    s.modular = true;
    s.modules = ms7 ? 95 : 67;
    AddModules(s, "101", kGuard);
    for (int i = 0; i < 4; ++i) AddDigit(s, data[static_cast<size_t>(i)], 'L');
    // The middle guard of an MS7 symbol is not lengthened.
    AddModules(s, "01010", ms7 ? 0 : kGuard);
    for (int i = 4; i < 8; ++i) AddDigit(s, data[static_cast<size_t>(i)], 'R');
    AddModules(s, "101", kGuard);
    // MS7 shows seven digits, without the first, though all eight are drawn.
    s.text = ms7 ? data.substr(1, 7) : data.substr(0, 8);
    return true;
}

bool BuildUpcA(const std::string& data, Symbol& s) {
    if (data.size() < 12 || !AllDigits(data)) return false;
    s.modular = true;
    s.modules = 95;
    AddModules(s, "101", kGuard);
    // The first and the last digit get bars as long as the guards, unlike the ten between them.
    AddDigit(s, data[0], 'L', kGuard);
    for (int i = 1; i <= 5; ++i) AddDigit(s, data[static_cast<size_t>(i)], 'L');
    AddModules(s, "01010", kGuard);
    for (int i = 6; i <= 10; ++i) AddDigit(s, data[static_cast<size_t>(i)], 'R');
    AddDigit(s, data[11], 'R', kGuard);
    AddModules(s, "101", kGuard);
    s.text = data.substr(0, 12);
    return true;
}

// Restores the 11 digits of the UPC-A number without its check digit, or returns an empty string
// for unsuitable input. The last digit tells where the zeros were taken out.
std::string ExpandUpcE(const std::string& seven) {
    if (seven.size() != 7 || !AllDigits(seven) || (seven[0] != '0' && seven[0] != '1')) return "";
    const std::string d = seven.substr(1);
    const char last = d[5];
    std::string body;
    // "0123452" ends in 2, so it becomes 0, 12, 2, 0000, 345, that is "01220000345".
    if (last <= '2')
        body = d.substr(0, 2) + last + "0000" + d.substr(2, 3);
    else if (last == '3')
        body = d.substr(0, 3) + "00000" + d.substr(3, 2);
    else if (last == '4')
        body = d.substr(0, 4) + "00000" + d[4];
    else
        body = d.substr(0, 5) + "0000" + last;
    return seven[0] + body;
}

// The check digit belongs to the expanded number, not to the seven digits. The result is 0 if they
// cannot be expanded.
char UpcECheck(const std::string& seven) {
    const std::string upcA = ExpandUpcE(seven);
    return upcA.empty() ? 0 : Mod10Weight31(upcA);
}

bool BuildUpcE(const std::string& seven, Symbol& s) {
    // Also serves as the input test: a result other than 0 proves seven digits with number system
    // 0 or 1, so the indexing below stays in range.
    const char check = UpcECheck(seven);
    if (!check) return false;
    s.modular = true;
    s.modules = 51;
    const char* parity = kUpcEParity[check - '0'];
    // Number system 1 uses the opposite parities. Check digit 0 gives G G G L L L in system 0 and
    // L L L G G G in system 1.
    const bool system1 = seven[0] == '1';
    AddModules(s, "101", kGuard);
    for (int i = 0; i < 6; ++i) {
        const bool g = (parity[i] == '1') != system1;
        AddDigit(s, seven[static_cast<size_t>(i + 1)], g ? 'G' : 'L');
    }
    AddModules(s, "010101", kGuard);
    // Only the six drawn digits; the number system and check digit are in the parity alone.
    s.text = seven.substr(1) ;
    return true;
}

// An add-on has no check digit in its data; the parity of its digits serves as the check.
bool BuildAddOn(const std::string& data, Symbol& s) {
    if ((data.size() != 2 && data.size() != 5) || !AllDigits(data)) return false;
    s.modular = true;
    std::string parity;
    if (data.size() == 2) {
        s.modules = 20;
        const int v = (data[0] - '0') * 10 + (data[1] - '0');
        // The two low bits of the number choose the parity. 53 leaves 1 when divided by 4, so the
        // digits are drawn L G.
        parity = {(v & 2) ? '1' : '0', (v & 1) ? '1' : '0'};
    } else {
        s.modules = 47;
        const int d[5] = {data[0] - '0', data[1] - '0', data[2] - '0', data[3] - '0', data[4] - '0'};
        // "52495" gives 3 * 14 + 9 * 11 = 141, check value 1, so the parity is 10100 and the
        // digits are drawn G L G L L.
        parity = kAddOn5Parity[(3 * (d[0] + d[2] + d[4]) + 9 * (d[1] + d[3])) % 10];
    }
    AddModules(s, "1011");
    for (size_t i = 0; i < data.size(); ++i) {
        // The separator stands only between digits. With the 4 start modules this makes 4 + 7 + 2
        // + 7 = 20, or 4 + 35 + 8 = 47.
        if (i) AddModules(s, "01");
        AddDigit(s, data[i], parity[i] == '1' ? 'G' : 'L');
    }
    s.text = data;
    return true;
}

}  // namespace strikod
