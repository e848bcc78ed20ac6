// Codabar: start/stop letters A-D, sixteen data characters, 7 elements each.
#include "strikod_core.h"

#include <cstring>

namespace strikod {
namespace {

// Turns Codabar text into a symbol and calculates its check character. Both go through
// NormaliseCodabar first, which supplies missing start and stop letters and drops characters that
// cannot be drawn, so later steps may look up every character without testing it. A character's
// position in this string is its check value and its index in kPatterns, so the two must keep the
// same order.
const char kAlphabet[] = "0123456789-$:/.+ABCD";

// Seven elements, bar first; 1 = wide.
const unsigned kPatterns[20] = {
    0x03, 0x06, 0x09, 0x60, 0x12, 0x42, 0x21, 0x24, 0x30, 0x48,  // 0-9
    0x0C, 0x18, 0x45, 0x51, 0x54, 0x15,                          // - $ : / . +
    0x1A, 0x29, 0x0B, 0x0E,                                      // A B C D
};

int Value(char c) {
    if (c >= 'a' && c <= 'd') c = static_cast<char>(c - 'a' + 'A');
    // strchr would also find the terminating zero, so a zero character is kept out and gives -1.
    const char* p = c ? std::strchr(kAlphabet, c) : nullptr;
    return p ? static_cast<int>(p - kAlphabet) : -1;
}

bool IsStartStop(char c) { return (c >= 'A' && c <= 'D') || (c >= 'a' && c <= 'd'); }

}  // namespace

// "123" becomes "A123A" and "b12" becomes "b12A"; letters keep their case. The text is usable even
// when valid is cleared: "1A2" gives "A1A", without the 2. An empty input gives "AA".
CodabarText NormaliseCodabar(const std::string& data) {
    CodabarText out;
    size_t i = 0;
    if (!data.empty() && IsStartStop(data[0])) {
        out.text += data[0];
        i = 1;
    } else {
        out.text += 'A';
    }
    bool stopped = false;
    for (; i < data.size(); ++i) {
        char c = data[i];
        if (stopped) {
            out.valid = false;  // anything after the stop character
            continue;
        }
        if (IsStartStop(c)) {
            out.text += c;
            stopped = true;
        } else if (Value(c) >= 0) {
            out.text += c;
        } else {
            out.valid = false;
        }
    }
    if (!stopped) out.text += 'A';
    for (char c : out.text)
        if (Value(c) >= 12) ++out.threeWide;  // : / . + and the letters
    return out;
}

char CodabarCheck(const std::string& data, bool luhn) {
    const std::string t = NormaliseCodabar(data).text;
    const size_t place = t.size() - 2;  // before the stop character
    if (luhn) {
        // With only start and stop there is no check position, and place - 1 would wrap around.
        if (t.size() < 3) return 0;
        return Luhn10(t.substr(1, place - 1));
    }
    int sum = 0;
    for (size_t i = 0; i < t.size(); ++i)
        if (i != place) sum += Value(t[i]);
    // Start and stop letters count too. "A120A" gives 16 + 1 + 2 + 16 = 35, remainder 3, so value
    // 13, which is "/". The outer % 16 turns 16 into 0.
    return kAlphabet[(16 - sum % 16) % 16];
}

Symbol BuildCodabar(const std::string& data) {
    Symbol s;
    CodabarText t = NormaliseCodabar(data);
    const int n = static_cast<int>(t.text.size());
    s.wideTerm = t.threeWide + 2 * n;
    s.narrowTerm = 6 * n - 2;
    for (char c : t.text) {
        AddWideNarrow(s, kPatterns[Value(c)], 7, true);
        AddNarrow(s, false);
    }
    s.text = t.text;
    return s;
}

}  // namespace strikod
