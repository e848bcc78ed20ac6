// Date macros as the printer's real-time clock prints them: the macro text
// parsed into clock codes, the clock check and the rebuilt text with the
// clock's placeholders.
#pragma once
#include <string>
#include <vector>

namespace kormin {

constexpr int kMaxClockEntries = 50;
constexpr int kClockLiteral = -1;
// Codes below this one need a placeholder of the clock; 24..26 are rollover
// codes, higher ones are accepted and print nothing.
constexpr int kClockCodeLimit = 24;

struct ClockEntry {
    int code = kClockLiteral;
    std::string text;  // literal text, or a code's parenthesised argument
    int offset = 0;
};

struct ClockFields {
    std::vector<ClockEntry> entries;
    int codeCount = 0;  // codes 0..23
    bool hasOffset = false;
    bool rollover = false;
};

// {years, months, days, hours} a text's codes shift the date by.
struct ClockOffset {
    int years = 0, months = 0, days = 0, hours = 0;
    bool none() const { return !years && !months && !days && !hours; }
    bool operator==(const ClockOffset& o) const {
        return years == o.years && months == o.months && days == o.days && hours == o.hours;
    }
};

// The clocks one label has used.
struct ClockLabelState {
    bool languageSent = false;
    bool secondarySet = false, secondaryWritten = false;
    bool tertiarySet = false, tertiaryWritten = false;
    ClockOffset secondary, tertiary;
};

// Parses the macros of text into at most max entries; answers the number of
// entries, 0 when the text holds no code 0..23.
int ParseClockFields(const std::string& text, ClockFields* out, int max = kMaxClockEntries);

// Whether the clock can print every code; fills the offset record.
bool ClockPrintable(const ClockFields& fields, ClockOffset* offset);

// The placeholder letter of a code, 0 for none.
char ClockPlaceholder(int code);

// The text rebuilt with indicator + placeholder for each code.
std::string ClockRebuild(const ClockFields& fields, char indicator);

}  // namespace kormin
