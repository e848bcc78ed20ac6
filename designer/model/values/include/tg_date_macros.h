// Date macros: "<<d" ... ">>" stretches of field text that stand for the
// current date and time in the operator's format.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace tg {

// Texts and their expansions hold at most this many characters.
constexpr size_t kDateTextMax = 299;

#pragma pack(push, 1)
struct DateCodeInfo {
    std::uint16_t year;
    std::uint8_t month, day, dayOfWeek, hour, minute, second;
    std::uint8_t reserved[2];
};
#pragma pack(pop)
static_assert(sizeof(DateCodeInfo) == 10, "DateCodeInfo is 10 bytes");

struct DateCodeWord {
    const char* word;
    int id;
    bool exact;        // matches only as written
    bool offset;       // takes "+n" / "-n"
    bool argument;     // takes "(spelling)"
};
// The 36 code words in the order they are tried, ended by {nullptr, -1}.
extern const DateCodeWord kDateCodeWords[37];

// Expands every macro of the NUL-terminated text in a buffer of bufSize
// bytes; the result never exceeds the buffer or kDateTextMax characters.
// Returns 1 when at least one macro was expanded.
int ExpandDateCodes(char* text, size_t bufSize);
int ExpandDateCodes(std::string& text);
// Formats the macro whose body starts at pos (just behind "<<d") into out;
// returns the position behind its ">>" or the end of the text.
size_t FormatDateCodes(const std::string& text, size_t pos, std::string& out);
// Id of the code word at text[pos], or -1 with consumed 0. The parsed
// argument and offset are kept for LastDateCodeArgument/Offset.
int ParseDateCodeWord(const std::string& text, size_t pos, size_t* consumed);
const std::string& LastDateCodeArgument();
int LastDateCodeOffset();

void ExpandDateCodesInMask(std::string& value, const std::string& mask);
void UppercaseOutsideDateCodes(std::string& text);
int GetDayShiftInMacro(const std::string& text);
int GetMonthShiftInMacro(const std::string& text);
int GetTextDateCodeInfo(DateCodeInfo* out, const std::string& text);
const DateCodeInfo& LastDateCodeInfo();

}  // namespace tg
