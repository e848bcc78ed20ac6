// Real-time clock fields: date macros handed to the printer's clock.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "zpl_driver.h"

namespace kormin {
namespace {

enum OffsetUnit { kNoUnit, kYears, kMonths, kDays, kHours, kWeeks };

struct ClockKeyword {
    const char* word;
    int code;
    bool exactCase;  // false: the text is compared upper-cased
    bool offset;     // "+" or "-" with digits may follow
    bool list;       // "(" argument ")" may follow
    char placeholder;
    OffsetUnit unit;
};

// Searched in this order; the first keyword that matches wins.
const ClockKeyword kKeywords[] = {
    {"YYYY", 7, true, true, false, 'Y', kYears},  {"NNN", 8, false, true, true, 'b', kMonths},
    {"AAA", 10, false, true, true, 'a', kDays},   {"NN!", 15, false, true, true, 'B', kMonths},
    {"AA!", 16, false, true, true, 'A', kDays},   {"JJJ", 6, true, true, false, 'j', kDays},
    {"jjj", 27, true, true, false, 0, kNoUnit},   {"ZZZ", 28, true, true, false, 0, kNoUnit},
    {"zzz", 29, true, true, false, 0, kNoUnit},   {"DD", 2, true, true, false, 'd', kDays},
    {"MM", 1, true, true, false, 'm', kMonths},   {"YY", 0, true, true, false, 'y', kYears},
    {"hh", 3, true, true, false, 'H', kHours},    {"mm", 4, true, false, false, 'M', kNoUnit},
    {"ss", 5, true, false, false, 'S', kNoUnit},  {"AA", 11, false, true, true, 0, kNoUnit},
    {"WW", 12, true, true, false, 'W', kWeeks},   {"NN", 9, false, true, true, 0, kNoUnit},
    {"JJ", 21, true, true, false, 0, kNoUnit},    {"jj", 30, true, true, false, 0, kNoUnit},
    {"ZZ", 31, true, true, false, 0, kNoUnit},    {"zz", 32, true, true, false, 0, kNoUnit},
    {"RD", 24, true, false, false, 0, kNoUnit},   {"RW", 25, true, false, false, 0, kNoUnit},
    {"RM", 26, true, false, false, 0, kNoUnit},   {"U", 13, false, true, true, 0, kNoUnit},
    {"C", 23, true, true, false, 0, kNoUnit},     {"Y", 14, true, true, false, 0, kNoUnit},
    {"S", 17, true, false, false, 0, kNoUnit},    {"D", 18, true, true, false, 0, kNoUnit},
    {"W", 19, true, true, false, 0, kNoUnit},     {"M", 20, true, true, false, 0, kNoUnit},
    {"J", 22, true, true, false, 0, kNoUnit},     {"j", 33, true, true, false, 0, kNoUnit},
    {"Z", 34, true, true, false, 0, kNoUnit},     {"z", 35, true, true, false, 0, kNoUnit},
};
static_assert(sizeof kKeywords / sizeof kKeywords[0] == 36, "the clock keyword table");

constexpr int kRolloverDaily = 24, kRolloverWeekly = 25, kRolloverMonthly = 26;

const ClockKeyword* KeywordOf(int code) {
    for (const ClockKeyword& k : kKeywords)
        if (k.code == code) return &k;
    return nullptr;
}

bool MatchesAt(const std::string& text, std::size_t pos, const ClockKeyword& k) {
    const std::size_t n = std::strlen(k.word);
    if (pos + n > text.size()) return false;
    for (std::size_t i = 0; i < n; ++i) {
        char c = text[pos + i];
        if (!k.exactCase) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (c != k.word[i]) return false;
    }
    return true;
}

bool IsDigitAt(const std::string& text, std::size_t pos) {
    return pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]));
}

// Rollover parameters behind "RD", "RW", "RM": a digit, a weekday digit or
// two day digits, then hour and minute. Consumed, not kept.
std::size_t RolloverLength(int code, const std::string& text, std::size_t pos) {
    std::size_t n = 1 + (code == kRolloverWeekly ? 1 : code == kRolloverMonthly ? 2 : 0) + 4;
    std::size_t have = 0;
    while (have < n && IsDigitAt(text, pos + have)) ++have;
    return have;
}

}  // namespace

char ClockPlaceholder(int code) {
    const ClockKeyword* k = KeywordOf(code);
    return k ? k->placeholder : 0;
}

int ParseClockFields(const std::string& text, ClockFields* out, int max) {
    *out = ClockFields{};
    auto& entries = out->entries;
    auto literal = [&](char c) {
        if (entries.empty() || entries.back().code != kClockLiteral) {
            if (static_cast<int>(entries.size()) >= max) return false;
            entries.push_back(ClockEntry{});
        }
        entries.back().text += c;
        return true;
    };
    bool inMacro = false;
    std::size_t i = 0;
    while (i < text.size() && static_cast<int>(entries.size()) <= max) {
        if (!inMacro) {
            if (text.compare(i, 2, "<<") == 0 && i + 2 < text.size()) {
                if (text[i + 2] == 'd') {
                    inMacro = true;
                    i += 3;
                    continue;
                }
                if (!literal(text[i + 2])) break;
                i += 3;
                continue;
            }
            if (!literal(text[i])) break;
            ++i;
            continue;
        }
        if (text.compare(i, 2, ">>") == 0) {
            inMacro = false;
            i += 2;
            continue;
        }
        if (text[i] == '"') {
            const std::size_t close = text.find('"', i + 1);
            if (close == std::string::npos) break;
            bool full = false;
            for (std::size_t j = i + 1; j < close && !full; ++j) full = !literal(text[j]);
            if (full) break;
            i = close + 1;
            continue;
        }
        const ClockKeyword* match = nullptr;
        for (const ClockKeyword& k : kKeywords)
            if (MatchesAt(text, i, k)) {
                match = &k;
                break;
            }
        if (!match) {
            if (!literal(text[i])) break;
            ++i;
            continue;
        }
        if (static_cast<int>(entries.size()) >= max) break;
        ClockEntry e;
        e.code = match->code;
        i += std::strlen(match->word);
        if (match->list && i < text.size() && text[i] == '(') {
            const std::size_t close = text.find(')', i);
            if (close != std::string::npos) {
                e.text = text.substr(i + 1, close - i - 1);
                i = close + 1;
            }
        }
        if (match->offset && i < text.size() && (text[i] == '+' || text[i] == '-') && IsDigitAt(text, i + 1)) {
            std::size_t j = i + 1;
            int v = 0;
            while (IsDigitAt(text, j)) v = v * 10 + (text[j++] - '0');
            // A zero offset stays in the text as it is.
            if (v != 0) {
                e.offset = text[i] == '-' ? -v : v;
                out->hasOffset = true;
                i = j;
            }
        }
        if (e.code >= kRolloverDaily && e.code <= kRolloverMonthly) {
            out->rollover = true;
            i += RolloverLength(e.code, text, i);
        }
        if (e.code < kClockCodeLimit) ++out->codeCount;
        entries.push_back(e);
        if (static_cast<int>(entries.size()) >= max) break;
    }
    return out->codeCount ? static_cast<int>(entries.size()) : 0;
}

bool ClockPrintable(const ClockFields& fields, ClockOffset* offset) {
    *offset = ClockOffset{};
    if (fields.rollover) return true;
    for (const ClockEntry& e : fields.entries) {
        if (e.code == kClockLiteral || e.code >= kClockCodeLimit) continue;
        const ClockKeyword* k = KeywordOf(e.code);
        if (!k || !k->placeholder) return false;
        if (!e.offset) continue;
        // A later code's offset replaces an earlier one of the same unit.
        switch (k->unit) {
        case kYears: offset->years = e.offset; break;
        case kMonths: offset->months = e.offset; break;
        case kDays: offset->days = e.offset; break;
        case kWeeks: offset->days = e.offset * 7; break;
        case kHours: offset->hours = e.offset; break;
        case kNoUnit: break;
        }
    }
    return true;
}

std::string ClockRebuild(const ClockFields& fields, char indicator) {
    std::string out;
    for (const ClockEntry& e : fields.entries) {
        if (e.code == kClockLiteral) {
            out += e.text;
            continue;
        }
        const char p = ClockPlaceholder(e.code);
        if (p && e.code < kClockCodeLimit) {
            out += indicator;
            out += p;
        }
    }
    return out;
}

bool Driver::ClockText(const std::string& text, std::string* out) {
    ClockFields fields;
    if (!ParseClockFields(text, &fields)) return false;
    ClockOffset offset;
    if (!ClockPrintable(fields, &offset)) return false;
    ClockLabelState& st = job_.clock;
    char indicator = cfg_.clockIndicators[0];
    int clock = 1;  // primary
    if (!offset.none()) {
        if (st.secondarySet && st.secondary == offset) {
            clock = 2;
        } else if (st.tertiarySet && st.tertiary == offset) {
            clock = 3;
        } else if (!st.secondarySet) {
            st.secondarySet = true;
            st.secondary = offset;
            clock = 2;
        } else if (!st.tertiarySet) {
            st.tertiarySet = true;
            st.tertiary = offset;
            clock = 3;
        } else {
            return false;  // a third distinct offset: the host expands it
        }
        indicator = cfg_.clockIndicators[clock - 1];
    }
    // The clock set-up goes out in the scanning pass, outside the format.
    if (InPass1()) {
        char buf[96];
        if (!st.languageSent) {
            st.languageSent = true;
            std::snprintf(buf, sizeof buf, "SLT,%d", cfg_.clockLanguage);
            out_.BeginFormat() && out_.Fmt(buf) && out_.EndFormat();
        }
        bool& written = clock == 2 ? st.secondaryWritten : st.tertiaryWritten;
        if (clock > 1 && !written) {
            written = true;
            std::snprintf(buf, sizeof buf, "SO%d,%d,%d,%d,%d,0,0", clock, offset.months, offset.days,
                          offset.years, offset.hours);
            out_.BeginFormat() && out_.Fmt(buf) && out_.EndFormat();
        }
    }
    *out = ClockRebuild(fields, indicator);
    return true;
}

int Driver::ClockFieldTest(const char* text) const {
    ClockFields fields;
    if (text && ParseClockFields(text, &fields)) {
        ClockOffset offset;
        if (!ClockPrintable(fields, &offset)) return -1;
    }
    return cfg_.clock ? 2 : 0;
}

}  // namespace kormin
