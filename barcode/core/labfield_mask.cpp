#include "labfield_mask.h"

#include <cstring>

namespace strikod {
namespace labfield {
namespace {

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsAsciiLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
unsigned char Upper(unsigned char c) { return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 32) : c; }

// GS1 application-identifier character set besides digits and letters.
bool IsAiPunctuation(unsigned char c) { return c && std::strchr("\"!%&'()*+,-./:;<=>?_", c) != nullptr; }

constexpr int kDateDigits = 6;
constexpr int kCenturySplit = 50;
constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Kinds of positions for field runs: literal positions form runs of their own.
int RunKind(unsigned char m, const MaskChars& chars) { return static_cast<int>(ClassOf(m, chars)); }

// Where the sixth digit of a date run lands: the start of the run of date
// positions holding pos, when pos is its sixth position.
int DateRunStart(const std::string& mask, int pos, const MaskChars& chars) {
    int start = pos;
    while (start > 0 && ClassOf(static_cast<unsigned char>(mask[static_cast<size_t>(start) - 1]), chars) ==
                            PositionClass::Date)
        --start;
    const int offset = (pos - start) % kDateDigits;
    return offset == kDateDigits - 1 ? pos - offset : -1;
}

}  // namespace

PositionClass ClassOf(unsigned char m, const MaskChars& chars) {
    if (m == chars.acceptAll || m == kAnyChar) return PositionClass::Any;
    if (m == chars.alphaNum) return PositionClass::AlphaNum;
    if (m == chars.upperCase) return PositionClass::Upper;
    if (m == chars.signedDigit) return PositionClass::SignedDigit;
    if (m == chars.digit) return PositionClass::Digit;
    if (m == chars.date) return PositionClass::Date;
    if (m == kAiChar) return PositionClass::Ai;
    if (m == kBlueInput) return PositionClass::BlueInput;
    return PositionClass::Literal;
}

bool IsEditable(PositionClass c) { return c != PositionClass::Literal; }
bool EndsTextWhenEmpty(PositionClass c) { return c == PositionClass::AlphaNum || c == PositionClass::Ai; }

unsigned char EmptySign(unsigned char m, const MaskChars& chars, const Modes& modes) {
    unsigned char sign;
    switch (ClassOf(m, chars)) {
    case PositionClass::AlphaNum:
    case PositionClass::Ai: sign = 'A'; break;
    case PositionClass::Digit:
    case PositionClass::BlueInput: sign = '0'; break;
    case PositionClass::Date: sign = '1'; break;
    case PositionClass::Literal: sign = m == kShownAsStar ? '*' : m; break;
    default: sign = ' '; break;
    }
    // Digits only: every sign that is not a blank shows "0" (a literal digit
    // keeps its digit, "`" still shows "*").
    if (modes.digitsOnly && sign != ' ' && sign != '*' && !IsDigit(sign)) sign = '0';
    return sign;
}

unsigned char Accept(unsigned char m, unsigned char c, const MaskChars& chars, const Modes& modes) {
    if (!c) return 0;
    switch (ClassOf(m, chars)) {
    case PositionClass::Any:
    case PositionClass::BlueInput: return c;
    case PositionClass::AlphaNum:
        if (modes.digitsOnly) return IsDigit(c) ? c : 0;
        if (!IsDigit(c) && !IsAsciiLetter(c)) return 0;
        return modes.upperCase ? Upper(c) : c;
    case PositionClass::Upper: return Upper(c);
    case PositionClass::SignedDigit: return IsDigit(c) || c == '+' || c == '-' || c == ' ' ? c : 0;
    case PositionClass::Digit:
    case PositionClass::Date: return IsDigit(c) ? c : 0;
    case PositionClass::Ai: return IsDigit(c) || IsAsciiLetter(c) || IsAiPunctuation(c) ? c : 0;
    case PositionClass::Literal: return 0;
    }
    return 0;
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

bool IsValidYymmdd(const char* six) {
    for (int i = 0; i < kDateDigits; ++i)
        if (!IsDigit(static_cast<unsigned char>(six[i]))) return false;
    auto two = [six](int at) { return (six[at] - '0') * 10 + (six[at + 1] - '0'); };
    const int yy = two(0), month = two(2), day = two(4);
    const int year = yy < kCenturySplit ? 2000 + yy : 1900 + yy;
    if (month < 1 || month > 12 || day < 1) return false;
    int days = kMonthDays[month - 1];
    if (month == 2 && IsLeapYear(year)) ++days;
    return day <= days;
}

std::string EmptyText(const std::string& mask, const MaskChars& chars, const Modes& modes) {
    std::string text;
    for (unsigned char m : mask) text.push_back(static_cast<char>(EmptySign(m, chars, modes)));
    return text;
}

std::string MergeIntoMask(const std::string& mask, const std::string& text, const MaskChars& chars,
                          const Modes& modes) {
    std::string out;
    if (text.empty()) return out;
    for (size_t i = 0; i < mask.size(); ++i) {
        const unsigned char m = static_cast<unsigned char>(mask[i]);
        const PositionClass k = ClassOf(m, chars);
        if (i < text.size()) {
            const unsigned char got = k == PositionClass::Literal
                                          ? 0
                                          : Accept(m, static_cast<unsigned char>(text[i]), chars, modes);
            out.push_back(static_cast<char>(got ? got : EmptySign(m, chars, modes)));
        } else {
            if (EndsTextWhenEmpty(k)) break;
            out.push_back(static_cast<char>(EmptySign(m, chars, modes)));
        }
    }
    return out;
}

Field FieldAt(const std::string& mask, int pos, const MaskChars& chars) {
    Field f;
    const int n = static_cast<int>(mask.size());
    if (n == 0) return f;
    if (pos < 0) pos = 0;
    if (pos >= n) pos = n - 1;
    const int kind = RunKind(static_cast<unsigned char>(mask[static_cast<size_t>(pos)]), chars);
    f.start = f.end = pos;
    while (f.start > 0 && RunKind(static_cast<unsigned char>(mask[static_cast<size_t>(f.start) - 1]), chars) == kind)
        --f.start;
    while (f.end + 1 < n && RunKind(static_cast<unsigned char>(mask[static_cast<size_t>(f.end) + 1]), chars) == kind)
        ++f.end;
    return f;
}

int PreviousField(const std::string& mask, int pos, const MaskChars& chars) {
    const Field here = FieldAt(mask, pos, chars);
    for (int i = here.start - 1; i >= 0; --i)
        if (IsEditable(ClassOf(static_cast<unsigned char>(mask[static_cast<size_t>(i)]), chars))) return i;
    return -1;
}

int NextField(const std::string& mask, int pos, const MaskChars& chars) {
    const Field here = FieldAt(mask, pos, chars);
    for (int i = here.end + 1; i < static_cast<int>(mask.size()); ++i)
        if (IsEditable(ClassOf(static_cast<unsigned char>(mask[static_cast<size_t>(i)]), chars))) return i;
    return -1;
}

int OffLiteral(const std::string& mask, int pos, const MaskChars& chars) {
    if (mask.empty() || pos < 0 || pos >= static_cast<int>(mask.size())) return pos;
    if (IsEditable(ClassOf(static_cast<unsigned char>(mask[static_cast<size_t>(pos)]), chars))) return pos;
    int to = PreviousField(mask, pos, chars);
    if (to < 0) to = NextField(mask, pos, chars);
    return to < 0 ? pos : to;
}

int TypeAt(std::string& text, const std::string& mask, int pos, unsigned char c, const MaskChars& chars,
           const Modes& modes) {
    const int n = static_cast<int>(mask.size());
    if (pos < 0 || pos >= n) return -1;
    if (text.size() < mask.size()) {
        const std::string fill = EmptyText(mask, chars, modes);
        text.append(fill, text.size(), std::string::npos);
    }
    const unsigned char m = static_cast<unsigned char>(mask[static_cast<size_t>(pos)]);
    const unsigned char got = Accept(m, c, chars, modes);
    if (!got) return -1;
    if (ClassOf(m, chars) == PositionClass::Date) {
        const int start = DateRunStart(mask, pos, chars);
        if (start >= 0) {
            std::string six = text.substr(static_cast<size_t>(start), kDateDigits);
            six[kDateDigits - 1] = static_cast<char>(got);
            if (!IsValidYymmdd(six.c_str())) return -1;
        }
    }
    text[static_cast<size_t>(pos)] = static_cast<char>(got);
    const Field f = FieldAt(mask, pos, chars);
    if (pos < f.end) return pos + 1;
    const int next = NextField(mask, pos, chars);
    return next < 0 ? pos : next;
}

bool RemoveInField(std::string& text, const std::string& mask, int& caret, bool fromCaret, const MaskChars& chars,
                   const Modes& modes) {
    if (mask.empty() || caret < 0 || caret >= static_cast<int>(mask.size())) return false;
    const Field f = FieldAt(mask, caret, chars);
    const unsigned char m = static_cast<unsigned char>(mask[static_cast<size_t>(f.start)]);
    const PositionClass k = ClassOf(m, chars);
    if (!IsEditable(k)) return false;
    int from = caret;
    if (!fromCaret) {
        if (caret <= f.start) return false;
        from = caret - 1;
    }
    if (text.size() < mask.size()) text.append(EmptyText(mask, chars, modes), text.size(), std::string::npos);
    for (int i = from; i < f.end; ++i) text[static_cast<size_t>(i)] = text[static_cast<size_t>(i) + 1];
    text[static_cast<size_t>(f.end)] = static_cast<char>(EndsTextWhenEmpty(k) ? ' ' : EmptySign(m, chars, modes));
    if (!fromCaret) --caret;
    return true;
}

bool OpenInField(std::string& text, const std::string& mask, int caret, const MaskChars& chars, const Modes& modes) {
    if (mask.empty() || caret < 0 || caret >= static_cast<int>(mask.size())) return false;
    const Field f = FieldAt(mask, caret, chars);
    const unsigned char m = static_cast<unsigned char>(mask[static_cast<size_t>(f.start)]);
    if (!IsEditable(ClassOf(m, chars))) return false;
    if (text.size() < mask.size()) text.append(EmptyText(mask, chars, modes), text.size(), std::string::npos);
    const char empty = static_cast<char>(EmptySign(m, chars, modes));
    const char last = text[static_cast<size_t>(f.end)];
    if (last != empty && last != ' ') return false;
    for (int i = f.end; i > caret; --i) text[static_cast<size_t>(i)] = text[static_cast<size_t>(i) - 1];
    text[static_cast<size_t>(caret)] = empty;
    return true;
}

namespace {
struct FunctionKey {
    unsigned char byte;
    char letter;
};
constexpr FunctionKey kFunctionKeys[12] = {
    {170, '1'}, {171, '2'}, {172, '3'}, {174, '4'}, {175, 'S'}, {176, 'A'},
    {177, 'B'}, {178, 'C'}, {185, 'a'}, {186, 'b'}, {187, 'c'}, {188, 'e'},
};
}  // namespace

unsigned char FunctionKeyByte(int index) { return index >= 0 && index < 12 ? kFunctionKeys[index].byte : 0; }

char FunctionByteLetter(unsigned char byte) {
    for (const FunctionKey& k : kFunctionKeys)
        if (k.byte == byte) return k.letter;
    return 0;
}

unsigned CodePageOfCharset(int charset) {
    struct Pair {
        int charset;
        unsigned codePage;
    };
    static const Pair kPairs[] = {{0, 1252},    {128, 932},  {129, 949},  {130, 1361}, {134, 936},
                                  {136, 950},   {161, 1253}, {162, 1254}, {163, 1258}, {177, 1255},
                                  {178, 1256},  {186, 1257}, {204, 1251}, {222, 874},  {238, 1250}};
    for (const Pair& p : kPairs)
        if (p.charset == charset) return p.codePage;
    return 1252;
}

}  // namespace labfield
}  // namespace strikod
