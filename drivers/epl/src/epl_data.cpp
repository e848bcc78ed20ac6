// Quoting, composite expressions and date groups of Vostel's field data.
#include "epl_data.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace vostel {
namespace {

const char kDateRef[] = "\\TD";
const char kTimeRef[] = "\\TT";
constexpr std::size_t kRefLength = 3;
constexpr std::size_t kMaxCompositeName = 39;

bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string VariableRef(std::size_t position) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "V%02u", static_cast<unsigned>(position));
    return buf;
}

// The two-letter tokens of a date group and what they add to a format.
enum class Run { kNone, kDate, kTime };
struct Token {
    const char* text;
    Run run;
    const char* code;
};
const Token kTokens[] = {
    {"YY", Run::kDate, "y2"}, {"MM", Run::kDate, "mn"}, {"DD", Run::kDate, "dd"},
    {"hh", Run::kTime, "h"},  {"mm", Run::kTime, "m"},  {"ss", Run::kTime, "s"},
};

const Token* TokenAt(const std::string& s, std::size_t i, std::size_t end) {
    if (i + 2 > end) return nullptr;
    for (const Token& t : kTokens)
        if (s[i] == t.text[0] && s[i + 1] == t.text[1]) return &t;
    return nullptr;
}

// "+digits" behind a month or day token: the offset, and i moved past it.
int ReadOffset(const std::string& s, std::size_t& i, std::size_t end) {
    if (i >= end || s[i] != '+' || i + 1 >= end || !std::isdigit(static_cast<unsigned char>(s[i + 1]))) return 0;
    int v = 0;
    for (++i; i < end && std::isdigit(static_cast<unsigned char>(s[i])); ++i)
        if (v < 100000) v = v * 10 + (s[i] - '0');
    return v;
}

}  // namespace

std::string EplQuotedRun(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string EplSafeName(const std::string& name) {
    std::string out = name;
    for (char& c : out)
        if (c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20) c = '_';
    return out;
}

std::string Bounded(const std::string& text, std::size_t slotSize) {
    return text.size() < slotSize ? text : text.substr(0, slotSize - 1);
}

std::string EplQuoteText(const std::string& text, bool references) {
    if (!references) return EplQuotedRun(text);
    std::string out, run;
    bool open = false;
    for (std::size_t i = 0; i < text.size();) {
        if (text.compare(i, 2, "\\\\") == 0) {  // a typed backslash
            open = true;
            run += '\\';
            i += 2;
            continue;
        }
        const bool date = text.compare(i, kRefLength, kDateRef) == 0;
        if (date || text.compare(i, kRefLength, kTimeRef) == 0) {
            if (open) out += EplQuotedRun(run);
            run.clear();
            open = false;
            out += date ? "TD" : "TT";
            i += kRefLength;
            continue;
        }
        open = true;
        run += text[i++];
    }
    if (open || out.empty()) out += EplQuotedRun(run);
    return out;
}

DateConversion EplConvertDateCodes(std::string& text, DateFormats& job) {
    DateConversion r;
    std::string out, dateFormat, timeFormat;
    // Typed text: its backslashes are doubled, so that only the references
    // made here read as the printer's date and time.
    auto keep = [&out](const std::string& typed) {
        for (char c : typed) {
            out += c;
            if (c == '\\') out += c;
        }
    };
    bool dateSeen = false, timeSeen = false;
    for (std::size_t i = 0; i < text.size();) {
        if (text.compare(i, 2, "<<") != 0) {
            keep(std::string(1, text[i++]));
            continue;
        }
        const std::size_t close = text.find(">>", i + 2);
        const std::size_t end = close == std::string::npos ? text.size() : close;
        const std::size_t after = close == std::string::npos ? text.size() : close + 2;
        if (i + 2 >= end || text[i + 2] != 'd') {  // not a date group: dropped
            i = after;
            continue;
        }
        Run run = Run::kNone;
        std::string pending;  // one character that may separate two tokens of a run
        for (std::size_t j = i + 3; j < end && !r.failed;) {
            const Token* t = TokenAt(text, j, end);
            if (!t) {
                if (run != Run::kNone && pending.empty()) {
                    pending = text[j];
                } else {
                    keep(pending + text[j]);
                    pending.clear();
                    run = Run::kNone;
                }
                ++j;
                continue;
            }
            std::string& format = t->run == Run::kDate ? dateFormat : timeFormat;
            if (run == t->run) {
                format += pending;
            } else {
                keep(pending);
                bool& seen = t->run == Run::kDate ? dateSeen : timeSeen;
                if (seen) {
                    r.failed = true;  // a second, separate run of the same kind
                    break;
                }
                seen = true;
                out += t->run == Run::kDate ? kDateRef : kTimeRef;
                run = t->run;
            }
            pending.clear();
            format += t->code;
            r.converted = true;
            j += 2;
            if (t->text[0] == 'M' && t->text[1] == 'M') r.monthOffset = ReadOffset(text, j, end);
            if (t->text[0] == 'D') r.dayOffset += ReadOffset(text, j, end);
        }
        if (r.failed) break;
        keep(pending);
        i = after;
    }
    // The printer's clock cannot shift dates: such a group stays with the host.
    if (r.dayOffset || r.monthOffset) r.failed = true;
    if (!r.failed) {
        if (!dateFormat.empty() && !job.date.empty() && job.date != dateFormat) r.failed = true;
        if (!timeFormat.empty() && !job.time.empty() && job.time != timeFormat) r.failed = true;
    }
    if (r.failed) {
        r.converted = false;
        return r;
    }
    if (!dateFormat.empty()) job.date = dateFormat;
    if (!timeFormat.empty()) job.time = timeFormat;
    text = out;
    r.rewritten = true;
    return r;
}

bool EplCompositeData(const std::string& dataText, const std::string& mask, const std::string& text,
                      const std::vector<VariableEntry>& variables, std::string* out) {
    std::string data;
    std::size_t maskPos = 0;
    int references = 0;
    for (std::size_t start = 0; start <= dataText.size();) {
        std::size_t plus = dataText.find('+', start);
        if (plus == std::string::npos) plus = dataText.size();
        const std::string name = dataText.substr(start, std::min(plus - start, kMaxCompositeName));
        start = plus + 1;
        if (name.empty()) return false;
        std::size_t position = 0;
        while (position < variables.size() && !SameNameIgnoringCase(variables[position].name, name)) ++position;
        if (position == variables.size()) return false;
        const std::size_t star = mask.find('*', maskPos);
        if (star == std::string::npos) return false;
        std::size_t runEnd = mask.find_first_not_of('*', star);
        if (runEnd == std::string::npos) runEnd = mask.size();
        if (runEnd - star < variables[position].value.size()) return false;
        if (star > maskPos) data += EplQuotedRun(mask.substr(maskPos, star - maskPos));
        data += VariableRef(position);
        ++references;
        maskPos = runEnd;
        if (plus == dataText.size()) break;
    }
    if (!references) return false;
    if (text.size() > maskPos) data += EplQuotedRun(text.substr(maskPos));
    *out = data;
    return true;
}

}  // namespace vostel
