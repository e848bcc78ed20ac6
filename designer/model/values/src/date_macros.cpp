#include "tg_date_macros.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "tg_calendar.h"
#include "tg_clock.h"
#include "tg_date_settings.h"
#include "tg_format_chars.h"

namespace tg {

const DateCodeWord kDateCodeWords[37] = {
    {"YYYY", 7, true, true, false},  {"NNN", 8, false, true, true},  {"AAA", 10, false, true, true},
    {"NN!", 15, false, true, true},  {"AA!", 16, false, true, true}, {"JJJ", 6, true, true, false},
    {"jjj", 27, true, true, false},  {"ZZZ", 28, true, true, false}, {"zzz", 29, true, true, false},
    {"DD", 2, true, true, false},    {"MM", 1, true, true, false},   {"YY", 0, true, true, false},
    {"hh", 3, true, true, false},    {"mm", 4, true, false, false},  {"ss", 5, true, false, false},
    {"AA", 11, false, true, true},   {"WW", 12, true, true, false},  {"NN", 9, false, true, true},
    {"JJ", 21, true, true, false},   {"jj", 30, true, true, false},  {"ZZ", 31, true, true, false},
    {"zz", 32, true, true, false},   {"RD", 24, true, false, false}, {"RW", 25, true, false, false},
    {"RM", 26, true, false, false},  {"U", 13, false, true, true},   {"C", 23, true, true, false},
    {"Y", 14, true, true, false},    {"S", 17, true, false, false},  {"D", 18, true, true, false},
    {"W", 19, true, true, false},    {"M", 20, true, true, false},   {"J", 22, true, true, false},
    {"j", 33, true, true, false},    {"Z", 34, true, true, false},   {"z", 35, true, true, false},
    {nullptr, -1, false, false, false},
};

namespace {

constexpr size_t kArgumentMax = 23;  // the argument buffer holds 24 bytes
constexpr int kOffsetMax = 9999;

enum class Move { None, Years, Months, Weeks, Days, Hours, Add };

Move MoveOf(int id) {
    switch (id) {
    case 7: case 0: case 14: return Move::Years;
    case 8: case 15: case 9: case 1: case 20: return Move::Months;
    case 12: case 19: return Move::Weeks;
    case 3: return Move::Hours;
    case 28: case 29: case 31: case 32: case 34: case 35: return Move::Add;
    case 4: case 5: case 24: case 25: case 26: case 17: return Move::None;
    default: return Move::Days;
    }
}

struct MacroState {
    std::string argument;
    int offset = 0;
    DateCodeInfo info{};
};

MacroState& M() {
    static MacroState m;
    return m;
}

bool IsUpperAscii(char c) { return c >= 'A' && c <= 'Z'; }
bool IsLetterAscii(char c) { return IsUpperAscii(c) || (c >= 'a' && c <= 'z'); }
char ToCase(char c, bool upper) {
    if (!IsLetterAscii(c)) return c;
    if (upper) return IsUpperAscii(c) ? c : static_cast<char>(c - 'a' + 'A');
    return IsUpperAscii(c) ? static_cast<char>(c - 'A' + 'a') : c;
}

bool MatchesWord(const std::string& text, size_t pos, const DateCodeWord& w) {
    size_t n = std::strlen(w.word);
    if (pos + n > text.size()) return false;
    for (size_t i = 0; i < n; ++i) {
        char a = text[pos + i], b = w.word[i];
        if (w.exact || !IsLetterAscii(b)) {
            if (a != b) return false;
        } else if (ToCase(a, true) != b) {
            return false;
        }
    }
    return true;
}

// Name letters follow the case of the code letters as typed; for the
// whole-name words the letters past the code take the last code letter's case.
std::string CasedName(const std::string& name, const std::string& code, bool whole) {
    std::string out;
    size_t letters = whole ? name.size() : std::min(name.size(), code.size());
    for (size_t i = 0; i < letters; ++i) {
        char ref = i < code.size() ? code[i] : code.back();
        out += ToCase(name[i], IsUpperAscii(ref));
    }
    return out;
}

size_t MacroEnd(const std::string& text, size_t pos) {
    size_t e = text.find(">>", pos);
    return e == std::string::npos ? text.size() : e;
}

// Digits of an R code present in full inside the macro.
bool RDigits(const std::string& text, size_t pos, size_t count, size_t end) {
    if (pos + count > end) return false;
    for (size_t i = 0; i < count; ++i)
        if (text[pos + i] < '0' || text[pos + i] > '9') return false;
    return true;
}

size_t RDigitCount(int id) { return id == 24 ? 5 : id == 25 ? 6 : 7; }

// Length of an R code with its digits; a code cut short keeps only the
// digits it has, so the words behind it still print.
size_t RCodeLength(const std::string& text, size_t pos, int id, size_t end) {
    size_t n = 2;
    while (n < 2 + RDigitCount(id) && pos + n < end && text[pos + n] >= '0' && text[pos + n] <= '9') ++n;
    return n;
}

void ApplyRCode(int id, const std::string& text, size_t digits) {
    const char* d = text.c_str() + digits;
    SetDateChangeActive(true);
    SetDateChangeMode(id - 24);
    SetDateChangeKeep(d[0]);
    if (id == 25) SetDateChangeWeekday(d[1]);
    if (id == 26) SetDateChangeMonthDay(d + 1);
    SetDateChangeTime(d + RDigitCount(id) - 4);
}

void MoveDate(DateTimeRecord& r, Move m, int n) {
    switch (m) {
    case Move::Years: AddYears(r, n); break;
    case Move::Months: AddMonths(r, n); break;
    case Move::Weeks: AddWeeks(r, n); break;
    case Move::Days: AddDays(r, n); break;
    case Move::Hours: AddHours(r, n); break;
    default: break;
    }
}

std::string Num(const char* fmt, int v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, fmt, v);
    return buf;
}

void AppendBounded(std::string& out, const std::string& s) {
    if (out.size() < kDateTextMax) out.append(s, 0, kDateTextMax - out.size());
}

}  // namespace

const std::string& LastDateCodeArgument() { return M().argument; }
int LastDateCodeOffset() { return M().offset; }
const DateCodeInfo& LastDateCodeInfo() { return M().info; }

int ParseDateCodeWord(const std::string& text, size_t pos, size_t* consumed) {
    MacroState& st = M();
    st.argument.clear();
    st.offset = 0;
    *consumed = 0;
    if (pos >= text.size()) return -1;
    for (const DateCodeWord* w = kDateCodeWords; w->word; ++w) {
        if (!MatchesWord(text, pos, *w)) continue;
        size_t p = pos + std::strlen(w->word);
        if (w->argument && p < text.size() && text[p] == '(') {
            size_t close = text.find(')', p + 1);
            if (close != std::string::npos && close - p - 1 <= kArgumentMax) {
                st.argument = text.substr(p + 1, close - p - 1);
                p = close + 1;
            }
        }
        if (w->offset && p + 1 < text.size() && (text[p] == '+' || text[p] == '-')) {
            size_t q = p + 1;
            int n = 0;
            while (q < text.size() && text[q] >= '0' && text[q] <= '9') n = std::min(n * 10 + (text[q++] - '0'), kOffsetMax);
            if (n != 0) {
                st.offset = text[p] == '-' ? -n : n;
                p = q;
            }
        }
        *consumed = p - pos;
        return w->id;
    }
    return -1;
}

size_t FormatDateCodes(const std::string& text, size_t pos, std::string& out) {
    out.clear();
    const LocalDateTime now = ClockNow();
    DateTimeRecord r{now.day, now.dayOfWeek, now.month, now.year, now.hour, now.minute, now.second};
    SetDateChangeActive(false);
    std::vector<int> adds;
    const size_t end = MacroEnd(text, pos);

    // First pass: every offset moves the one date before anything is output.
    for (size_t i = pos; i < end;) {
        size_t len = 0;
        int id = ParseDateCodeWord(text, i, &len);
        if (id < 0) {
            ++i;
            continue;
        }
        Move m = MoveOf(id);
        if (m == Move::Add) adds.push_back(M().offset);
        else if (M().offset != 0) MoveDate(r, m, M().offset);
        if (id >= 24 && id <= 26) {
            if (RDigits(text, i + 2, RDigitCount(id), end)) ApplyRCode(id, text, i + 2);
            len = RCodeLength(text, i, id, end);
        }
        i += len;
    }
    ApplyDateChange(r);

    // Second pass: output.
    bool literal = true;
    size_t addIndex = 0;
    size_t i = pos;
    while (i < text.size()) {
        if (text.compare(i, 2, ">>") == 0) {
            i += 2;
            break;
        }
        if (text[i] == '"') {
            size_t close = text.find('"', i + 1);
            size_t stop = close == std::string::npos ? text.size() : close;
            AppendBounded(out, text.substr(i + 1, stop - i - 1));
            i = close == std::string::npos ? text.size() : close + 1;
            literal = true;
            continue;
        }
        size_t len = 0;
        int id = ParseDateCodeWord(text, i, &len);
        if (id < 0) {
            AppendBounded(out, std::string(1, text[i]));
            literal = true;
            ++i;
            continue;
        }
        const std::string& arg = M().argument;
        const int add = (MoveOf(id) == Move::Add && addIndex < adds.size()) ? adds[addIndex++] : 0;
        const int weekday = WeekdayNumberOfRecord(r);
        const int week = WeekIndexOfRecord(r) + 1;
        const bool early = r.year < 1997;
        const std::string code = text.substr(i, std::min<size_t>(len, 3));
        std::string v;
        switch (id) {
        case 7: v = Num("%04d", r.year); break;
        case 8: v = CasedName(GetMonthName(r.month - 1, arg), code, false); break;
        case 9: v = CasedName(GetMonthName(r.month - 1, arg), code.substr(0, 2), false); break;
        case 15: v = CasedName(GetMonthName(r.month - 1, arg), code.substr(0, 2), true); break;
        case 10: v = CasedName(DayNameOfRecord(r, arg), code, false); break;
        case 11: v = CasedName(DayNameOfRecord(r, arg), code.substr(0, 2), false); break;
        case 16: v = CasedName(DayNameOfRecord(r, arg), code.substr(0, 2), true); break;
        case 6: v = Num("%03d", DayOfYearOffset(r.year, r.month, r.day)); break;
        case 27: v = Num("%03d", DayOfYear(r.year, r.month, r.day, 0)); break;
        case 28: v = Num("%03d", DayOfYearOffset(r.year, r.month, r.day) + add); break;
        case 29: v = Num("%03d", DayOfYear(r.year, r.month, r.day, add)); break;
        case 21: v = Num("%02d", DayOfYearOffset(r.year, r.month, r.day)); break;
        case 30: v = Num("%02d", DayOfYear(r.year, r.month, r.day, 0)); break;
        case 31: v = Num("%02d", DayOfYearOffset(r.year, r.month, r.day) + add); break;
        case 32: v = Num("%02d", DayOfYear(r.year, r.month, r.day, add)); break;
        case 22: v = Num("%d", DayOfYearOffset(r.year, r.month, r.day)); break;
        case 33: v = Num("%d", DayOfYear(r.year, r.month, r.day, 0)); break;
        case 34: v = Num("%d", DayOfYearOffset(r.year, r.month, r.day) + add); break;
        case 35: v = Num("%d", DayOfYear(r.year, r.month, r.day, add)); break;
        case 2: v = Num("%02d", r.day); break;
        case 1: v = Num("%02d", r.month); break;
        case 0: {
            size_t n = out.size();
            if (literal && n >= 2 && out[n - 2] == '1' && out[n - 1] == '9') {
                std::string century = Num("%02d", (r.year / 100) % 100);
                out[n - 2] = century[0];
                out[n - 1] = century[1];
            }
            v = Num("%02d", r.year % 100);
            break;
        }
        case 3: v = Num("%02d", r.hour); break;
        case 4: v = Num("%02d", r.minute); break;
        case 5: v = Num("%02d", r.second); break;
        case 12: v = early ? "00" : Num("%02d", week); break;
        case 19: v = early ? "0" : Num("%d", week); break;
        case 13: v = Num("%d", weekday); break;
        case 23: {
            char c = GetDayCodeForWeekday(weekday);
            if (c) v = std::string(1, c);
            break;
        }
        case 14: v = Num("%d", r.year % 10); break;
        case 17: v = GetShiftCode(r); break;
        case 18: v = Num("%d", r.day); break;
        case 20: v = Num("%d", r.month); break;
        case 24: case 25: case 26:
            len = RCodeLength(text, i, id, end);
            break;
        default: break;
        }
        AppendBounded(out, v);
        literal = false;
        i += std::max<size_t>(len, 1);
    }

    DateCodeInfo& info = M().info;
    info = DateCodeInfo{};
    info.year = static_cast<std::uint16_t>(std::clamp(r.year, 0, 65535));
    info.month = static_cast<std::uint8_t>(r.month);
    info.day = static_cast<std::uint8_t>(r.day);
    info.dayOfWeek = static_cast<std::uint8_t>(r.dayOfWeek);
    info.hour = static_cast<std::uint8_t>(r.hour);
    info.minute = static_cast<std::uint8_t>(r.minute);
    info.second = static_cast<std::uint8_t>(r.second);
    return i;
}

int ExpandDateCodes(std::string& text) {
    if (text.empty()) return 0;
    const std::string in = text.substr(0, kDateTextMax);
    std::string out, macro;
    int expanded = 0;
    for (size_t i = 0; i < in.size();) {
        if (in.compare(i, 2, "<<") == 0) {
            if (i + 2 < in.size() && in[i + 2] == 'd') {
                i = FormatDateCodes(in, i + 3, macro);
                AppendBounded(out, macro);
                expanded = 1;
            } else {
                i += 3;
            }
            continue;
        }
        AppendBounded(out, std::string(1, in[i++]));
    }
    text = out;
    return expanded;
}

int ExpandDateCodes(char* text, size_t bufSize) {
    if (!text || bufSize == 0) return 0;
    std::string s(text, strnlen(text, bufSize - 1));
    int r = ExpandDateCodes(s);
    size_t n = std::min(s.size(), bufSize - 1);
    std::memcpy(text, s.data(), n);
    text[n] = 0;
    return r;
}

void ExpandDateCodesInMask(std::string& value, const std::string& mask) {
    if (mask.empty()) return;
    const FormatChars fc = GetFormatChars();
    std::string out, macro;
    size_t v = 0;
    for (size_t i = 0; i < mask.size();) {
        if (mask.compare(i, 2, "<<") == 0) {
            if (i + 2 < mask.size() && mask[i + 2] == 'd') {
                i = FormatDateCodes(mask, i + 3, macro);
                AppendBounded(out, macro);
                if (value.compare(v, 2, "<<") == 0) {
                    size_t close = value.find(">>", v);
                    v = close == std::string::npos ? value.size() : close + 2;
                } else {
                    v = std::min(v + macro.size(), value.size());
                }
            } else {
                i += 3;
            }
            continue;
        }
        const char c = mask[i++];
        const bool have = v < value.size();
        const char vc = have ? value[v] : 0;
        if (have) ++v;
        char o = c;
        if (c == fc.acceptAll || c == fc.alphaNum || c == fc.upperCase || c == '\'') o = have ? vc : 'A';
        else if (c == fc.signedDigit || c == fc.digit) o = have ? vc : '0';
        else if (c == '*' || (fc.sixth && c == fc.sixth)) o = have ? vc : c;
        AppendBounded(out, std::string(1, o));
    }
    value = out;
}

void UppercaseOutsideDateCodes(std::string& text) {
    for (size_t i = 0; i < text.size();) {
        if (text.compare(i, 3, "<<d") == 0) {
            size_t close = text.find(">>", i + 3);
            i = close == std::string::npos ? text.size() : close + 2;
            continue;
        }
        CharUpperBuffA(&text[i], 1);
        ++i;
    }
}

namespace {
int ShiftBehind(const std::string& text, const char* word) {
    size_t p = text.find(std::string(word) + "+");
    if (p == std::string::npos) return 0;
    int n = 0;
    for (p += 3; p < text.size() && text[p] >= '0' && text[p] <= '9'; ++p) n = std::min(n * 10 + (text[p] - '0'), kOffsetMax);
    return n;
}
}  // namespace

int GetDayShiftInMacro(const std::string& text) { return ShiftBehind(text, "DD"); }
int GetMonthShiftInMacro(const std::string& text) { return ShiftBehind(text, "MM"); }

int GetTextDateCodeInfo(DateCodeInfo* out, const std::string& text) {
    M().info.year = 0;
    std::string copy = text;
    ExpandDateCodes(copy);
    if (M().info.year == 0) return 0;
    *out = M().info;
    return 1;
}

}  // namespace tg
