// Code 128: the typed form (Code128KeyText) with its function bytes, the
// shortest encoding into the drawing form (Code128InternalString), the check
// character and the symbol patterns of ISO/IEC 15417.
#include "strikod_core.h"

namespace strikod {
namespace {

// Bar and space widths of symbol values 0 to 106 (106 = stop, 13 modules).
const char* const kPatterns[107] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213",
    "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132",
    "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",
    "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331",
    "231131", "213113", "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111",
    "314111", "221411", "431111", "111224", "111422", "121124", "121421", "141122", "141221", "112214",
    "112412", "122114", "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311", "113141",
    "114131", "311141", "411131", "211412", "211214", "211232", "2331112",
};

// Function bytes as they occur in the typed text. kKeyLiteral is no function itself: it makes the
// byte after it an ordinary character.
constexpr uint8_t kKeyFnc1 = 170, kKeyFnc2 = 171, kKeyFnc3 = 172, kKeyFnc4 = 174, kKeyShift = 175,
                  kKeyCodeA = 176, kKeyCodeB = 177, kKeyCodeC = 178, kKeyStartA = 185, kKeyStartB = 186,
                  kKeyStartC = 187, kKeyLiteral = 188;
// Function bytes of the internal form. They start at 228 because 128 to 227 stand for the digit
// pairs 00 to 99 of code set C. FNC4 needs two bytes, as its symbol value differs between sets A
// and B.
constexpr uint8_t kFnc3 = 228, kFnc2 = 229, kShift = 230, kCodeC = 231, kCodeB = 232, kCodeA = 233,
                  kFnc4B = 234, kFnc4A = 235, kFnc1 = 236, kStartA = 240, kStartB = 241, kStartC = 242,
                  kStop = 243, kNul = 254, kEnd = 255;

constexpr size_t kMaxWorking = 83;

using Bytes = std::basic_string<uint8_t>;

// Internal byte of a key function byte, 0 for an ordinary character.
uint8_t FunctionInternal(uint8_t c) {
    switch (c) {
        case kKeyFnc1: return kFnc1;
        case kKeyFnc2: return kFnc2;
        case kKeyFnc3: return kFnc3;
        // FNC4 is held in its set B form until the writers know the current set; they change it to
        // kFnc4A in set A.
        case kKeyFnc4: return kFnc4B;
        case kKeyShift: return kShift;
        case kKeyCodeA: return kCodeA;
        case kKeyCodeB: return kCodeB;
        case kKeyCodeC: return kCodeC;
        case kKeyStartA: return kStartA;
        case kKeyStartB: return kStartB;
        case kKeyStartC: return kStartC;
        default: return 0;
    }
}

bool IsLower(uint8_t c) { return (c >= 64 && c <= 127) || c == kFnc4B; }
bool IsControl(uint8_t c) { return c < 32; }
bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

// Looks ahead to choose a code set: a result above 0 means that a control character, which needs
// set A, comes before anything that IsLower accepts.
int CtlBeforeLower(const Bytes& w, size_t from) {
    int n = 0;
    for (size_t i = from; i < w.size() && !IsLower(w[i]); ++i)
        if (IsControl(w[i])) ++n;
    return n;
}

int LowerBeforeCtl(const Bytes& w, size_t from) {
    int n = 0;
    for (size_t i = from; i < w.size() && !IsControl(w[i]); ++i)
        if (IsLower(w[i])) ++n;
    return n;
}

// Digits from here, an FNC1 at an even count counting two.
int DigitRun(const Bytes& w, size_t from) {
    int n = 0;
    // In set C an FNC1 is a symbol of its own and may stand only between pairs. "12", FNC1, "34"
    // counts 6, but "1", FNC1 stops at 1, since the FNC1 would split a pair.
    for (size_t i = from; i < w.size(); ++i) {
        if (IsDigit(w[i]))
            ++n;
        else if (w[i] == kFnc1 && n % 2 == 0)
            n += 2;
        else
            break;
    }
    return n;
}

// Collects the internal string. It keeps only a reference to the working text, which must
// therefore outlive it.
class Writer {
public:
    explicit Writer(const Bytes& w) : w_(w) {}
    // A zero byte is stored as kNul, so the result holds no zero; Code128Value gives 64 for both.
    void Put(uint8_t c) { out_ += c == 0 ? kNul : c; }
    // d / 2 code set C symbols of a digit run.
    void Pairs(size_t& pos, int d) {
        // d must come from DigitRun at the same pos, which ensures that each turn finds an FNC1 or
        // two digits. pos moves on in the caller, and an odd last digit is left for it.
        for (int k = 0; k < d / 2; ++k) {
            if (w_[pos] == kFnc1) {
                Put(kFnc1);
                pos += 1;
            } else {
                // "47" becomes 128 + 47 = 175, from which Code128Value gets 47 back.
                Put(static_cast<uint8_t>(128 + (w_[pos] - '0') * 10 + (w_[pos + 1] - '0')));
                pos += 2;
            }
        }
    }
    Bytes out_;

private:
    const Bytes& w_;
};

// Keeps the code sets that were typed and adds a change only where set C cannot go on: at a byte
// that is no digit, or at an odd number of digits.
void EncodeExplicit(const Bytes& w, size_t pos, char set, Writer& out) {
    while (pos < w.size()) {
        const uint8_t c = w[pos];
        if (c == kCodeC) {
            // A Code C inside set C would say nothing new, so it is left out.
            if (set != 'C') out.Put(c);
            set = 'C';
            ++pos;
        } else if (c == kCodeB || c == kCodeA) {
            out.Put(c);
            set = c == kCodeB ? 'B' : 'A';
            ++pos;
        } else if (set == 'C') {
            const int d = DigitRun(w, pos);
            if (d == 0) {
                set = c >= 32 ? 'B' : 'A';
                out.Put(set == 'B' ? kCodeB : kCodeA);
                out.Put(c == kFnc4B && set == 'A' ? kFnc4A : c);
                ++pos;
            } else {
                // An odd run gives its first byte to set B so that the rest pairs up: "123" is
                // written as Code B, 1, Code C, 23. If nothing pairs up after it, the text stays
                // in set B.
                if (d % 2) {
                    out.Put(kCodeB);
                    out.Put(w[pos++]);
                    if (DigitRun(w, pos) > 0)
                        out.Put(kCodeC);
                    else
                        set = 'B';
                }
                if (set == 'C') out.Pairs(pos, DigitRun(w, pos));
            }
        } else {
            out.Put(c == kFnc4B && set == 'A' ? kFnc4A : c);
            ++pos;
        }
    }
}

// Chooses the sets itself. Runs of at least four digits go to set C, and single characters of the
// other set are reached by a shift or a lasting change, depending on what follows.
void EncodeAutomatic(const Bytes& w, size_t pos, char set, Writer& out) {
    while (pos < w.size()) {
        if (set == 'C') {
            // May write nothing, but the set is changed below whenever text remains, so the loop
            // always gets on.
            out.Pairs(pos, DigitRun(w, pos));
            if (pos < w.size()) {
                set = CtlBeforeLower(w, pos) > 0 ? 'A' : 'B';
                out.Put(set == 'A' ? kCodeA : kCodeB);
            }
            continue;
        }
        const int d = DigitRun(w, pos);
        if (d >= 4 && d % 2 == 0) {
            out.Put(kCodeC);
            set = 'C';
            continue;
        }
        // An odd run writes one digit in the current set and the rest in C: "12345" gives 1, Code
        // C, 23, 45. The run is measured again from the next byte because an FNC1 may then fall
        // inside a pair: "12", FNC1, "345" counts 7 from the 1 but only 1 from the 2.
        if (d >= 5 && d % 2 && DigitRun(w, pos + 1) >= 4) {
            out.Put(w[pos++]);
            out.Put(kCodeC);
            set = 'C';
            continue;
        }
        const uint8_t c = w[pos];
        if (set == 'B' && IsControl(c)) {
            // A shift covers one character, which pays if text for set B comes before the next
            // control character. Otherwise the set is changed for good.
            if (LowerBeforeCtl(w, pos + 1) > 0) {
                out.Put(kShift);
            } else {
                out.Put(kCodeA);
                set = 'A';
            }
            out.Put(c);
        } else if (set == 'A' && c >= 64 && c <= 127) {
            // The mirror case: shift if another control character follows first, otherwise change
            // to set B.
            if (CtlBeforeLower(w, pos + 1) > 0) {
                out.Put(kShift);
            } else {
                out.Put(kCodeB);
                set = 'B';
            }
            out.Put(c);
        } else if (set == 'A' && c == kFnc4B) {
            out.Put(kFnc4A);
        } else {
            out.Put(c);
        }
        ++pos;
    }
}

}  // namespace

// Counts as CtlBeforeLower does, but on zero-terminated text, so a NUL character ends the count
// instead of adding to it.
int ControlCharsBeforeLowercase(const uint8_t* text) {
    int n = 0;
    for (; *text && !IsLower(*text); ++text)
        if (IsControl(*text)) ++n;
    return n;
}

int LowercaseCharsBeforeControl(const uint8_t* text) {
    int n = 0;
    for (; *text && !IsControl(*text); ++text)
        if (IsLower(*text)) ++n;
    return n;
}

// Translates typed text into working bytes, picks the start set and lets one of the two writers
// finish. The result is start, symbols, kStop and kEnd, without the check character, which
// BuildCode128 adds. An empty result means that the text was too long.
std::string EncodeCode128(const std::string& keyText, bool addFnc1) {
    const Bytes key(keyText.begin(), keyText.end());
    // Explicit mode: the operator typed code-set bytes himself.
    bool explicitMode = false;
    for (size_t i = 0; i < key.size(); ++i) {
        // The byte after a literal mark is skipped, so it cannot switch the mode. An FNC1 does not
        // switch it either, and such text is still encoded automatically.
        if (key[i] == kKeyLiteral) {
            ++i;
        } else if (FunctionInternal(key[i]) && key[i] != kKeyFnc1) {
            explicitMode = true;
        }
    }
    Bytes w;
    auto character = [&](uint8_t c) {
        // In explicit mode only the low seven bits are kept and no FNC4 is added. In automatic
        // mode byte 233 becomes FNC4 and 105.
        if (explicitMode) {
            w += static_cast<uint8_t>(c & 127);
        } else if (c > 127) {
            w += kFnc4B;
            w += static_cast<uint8_t>(c & 127);
        } else {
            w += c;
        }
    };
    for (size_t i = 0; i < key.size(); ++i) {
        const uint8_t c = key[i];
        if (c == kKeyLiteral) {
            if (++i < key.size()) character(key[i]);
        } else if (uint8_t f = FunctionInternal(c)) {
            w += f;
        } else {
            character(c);
        }
        if (w.size() > kMaxWorking) return std::string();
    }

    size_t pos = 0;
    char set;
    // A typed start byte fixes the set and is skipped, because the start is written again below.
    if (!w.empty() && w[0] >= kStartA && w[0] <= kStartC) {
        set = static_cast<char>('A' + (w[0] - kStartA));
        pos = 1;
    } else {
        // Two digits alone, or a lone FNC1, also start in C: "12" then takes one symbol instead of
        // two.
        const bool onePair = (w.size() == 2 && IsDigit(w[0]) && IsDigit(w[1])) || (w.size() == 1 && w[0] == kFnc1);
        if (onePair || DigitRun(w, 0) >= 4)
            set = 'C';
        else if (CtlBeforeLower(w, 0) > 0)
            set = 'A';
        else
            set = 'B';
    }
    Writer out(w);
    out.Put(static_cast<uint8_t>(kStartA + (set - 'A')));
    // A text that begins with its own FNC1 does not get a second one.
    if (addFnc1 && !(pos < w.size() && w[pos] == kFnc1)) out.Put(kFnc1);
    if (explicitMode)
        EncodeExplicit(w, pos, set, out);
    else
        EncodeAutomatic(w, pos, set, out);
    out.Put(kStop);
    out.Put(kEnd);
    return std::string(out.out_.begin(), out.out_.end());
}

// The ranges are tested in rising order, each relying on the one before. One value can come from
// several bytes, since its meaning depends on the code set: Code B and FNC4 in set A's partner set
// are both 100.
int Code128Value(uint8_t c) {
    if (c < 32) return c + 64;
    if (c < 128) return c - 32;
    if (c < 228) return c - 128;
    switch (c) {
        case kFnc3: return 96;
        case kFnc2: return 97;
        case kShift: return 98;
        case kCodeC: return 99;
        case kCodeB: case kFnc4B: return 100;
        case kCodeA: case kFnc4A: return 101;
        case kFnc1: return 102;
        case kStartA: return 103;
        case kStartB: return 104;
        case kStartC: return 105;
        case kStop: return 106;
        case kNul: return 64;
        default: return -1;
    }
}

// The start character counts once and each later one times its position. For "1234" in set C that
// is 105 + 12 * 1 + 34 * 2 = 185, and 185 % 103 = 82.
int Code128CheckValue(const std::string& internal) {
    if (internal.empty()) return -1;
    int sum = Code128Value(static_cast<uint8_t>(internal[0]));
    for (size_t i = 1; i < internal.size(); ++i) {
        const uint8_t c = static_cast<uint8_t>(internal[i]);
        if (c == kStop || c == kEnd) break;
        sum += Code128Value(c) * static_cast<int>(i);
    }
    return sum % 103;
}

// Checks the whole string before adding anything, so s is unchanged when it returns false.
bool BuildCode128(const std::string& internal, Symbol& s) {
    const size_t end = internal.find(static_cast<char>(kEnd));
    if (end == std::string::npos || end < 2 || end + 1 > kMaxEncoded) return false;
    const uint8_t start = static_cast<uint8_t>(internal[0]);
    if (start < kStartA || start > kStartC || static_cast<uint8_t>(internal[end - 1]) != kStop) return false;
    for (size_t i = 1; i + 1 < end; ++i) {
        const int v = Code128Value(static_cast<uint8_t>(internal[i]));
        // Start and stop values, 103 to 106, are not allowed between the ends, so a start byte
        // typed in mid-text is refused here. The test also keeps the kPatterns index in range.
        if (v < 0 || v > 102) return false;
    }
    const int k = static_cast<int>(end) + 1;
    s.modular = true;
    s.modules = 11 * k + 2;
    // Six elements a symbol character and the check, seven for the stop.
    s.elements.reserve(s.elements.size() + 6 * end + 7);
    // Stops short of kStop, since the check character has to come between the data and the stop.
    for (size_t i = 0; i + 1 < end; ++i) AddRuns(s, kPatterns[Code128Value(static_cast<uint8_t>(internal[i]))]);
    AddRuns(s, kPatterns[Code128CheckValue(internal)]);
    AddRuns(s, kPatterns[106]);
    return true;
}

}  // namespace strikod
