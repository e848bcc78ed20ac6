// The labfield edit control's rules, without the window: what each mask
// position accepts, what an empty position shows, merging a text into a
// mask, the fields of a mask and the date positions. The window procedure
// in the library's dll part only routes messages here.
#pragma once
#include <cstdint>
#include <string>

namespace strikod {
namespace labfield {

// Text and mask buffers hold this many characters (plus the terminator).
constexpr std::size_t kMaxText = 257;

// The six configurable mask characters, in the order the format
// characters are handed over.
struct MaskChars {
    unsigned char acceptAll = '_';
    unsigned char alphaNum = '\\';
    unsigned char upperCase = 0x7C;
    unsigned char signedDigit = '~';
    unsigned char digit = '^';
    unsigned char date = 0xA4;
};

constexpr unsigned char kAnyChar = '*';
constexpr unsigned char kAiChar = '\'';      // GS1 application-identifier set
constexpr unsigned char kBlueInput = 0xCF;   // any character, drawn blue
constexpr unsigned char kShownAsStar = '`';  // a literal shown as "*"

enum class PositionClass {
    Any,          // first character and "*"
    AlphaNum,     // letter or digit
    Upper,        // any, stored upper-cased
    SignedDigit,  // digit, "+", "-" or blank
    Digit,
    Date,         // YYMMDD digit
    Ai,
    BlueInput,
    Literal,
};

PositionClass ClassOf(unsigned char maskChar, const MaskChars& chars);
bool IsEditable(PositionClass c);
// The second kind and the apostrophe end the text where no character stands.
bool EndsTextWhenEmpty(PositionClass c);

struct Modes {
    bool upperCase = false;
    bool digitsOnly = false;
};

// What an empty position shows; a literal shows itself ("`" as "*").
unsigned char EmptySign(unsigned char maskChar, const MaskChars& chars, const Modes& modes);
// The character stored for c at that position, or 0 when refused. The date
// check of a sixth date digit needs the text around it (TypeAt).
unsigned char Accept(unsigned char maskChar, unsigned char c, const MaskChars& chars, const Modes& modes);

// Leap years: divisible by 4 and not by 100, or by 400; YY below 50 is 20YY.
bool IsLeapYear(int year);
// Whether six digits form an existing YYMMDD date.
bool IsValidYymmdd(const char* six);

// The text a mask starts with: every position's empty sign.
std::string EmptyText(const std::string& mask, const MaskChars& chars, const Modes& modes);
// A text merged into a mask: accepted characters kept, the rest empty signs;
// an empty text gives an empty result.
std::string MergeIntoMask(const std::string& mask, const std::string& text, const MaskChars& chars,
                          const Modes& modes);

// Bounds [start, end] of the run of positions of one kind around pos.
struct Field {
    int start = 0, end = -1;
};
Field FieldAt(const std::string& mask, int pos, const MaskChars& chars);
// The caret on the last position of the nearest editable field before or
// the first of the nearest after the field at pos; -1 when there is none.
int PreviousField(const std::string& mask, int pos, const MaskChars& chars);
int NextField(const std::string& mask, int pos, const MaskChars& chars);
// A caret off a literal position: the previous editable field, else the next.
int OffLiteral(const std::string& mask, int pos, const MaskChars& chars);

// Types c at pos of a masked text (already as long as the mask). Returns
// the new caret, or -1 when refused (the text is unchanged).
int TypeAt(std::string& text, const std::string& mask, int pos, unsigned char c, const MaskChars& chars,
           const Modes& modes);
// Backspace (fromCaret false) and Delete (true) inside a field; false when
// nothing could be removed. The caret moves left for Backspace.
bool RemoveInField(std::string& text, const std::string& mask, int& caret, bool fromCaret, const MaskChars& chars,
                   const Modes& modes);
// Insert: opens an empty position at the caret while the field's last
// position is empty; false when it is not.
bool OpenInField(std::string& text, const std::string& mask, int caret, const MaskChars& chars, const Modes& modes);

// Function keys F1 to F12 (0 to 11) and the Code 128 bytes they type.
unsigned char FunctionKeyByte(int index);
// The letter a function byte is shown as; 0 for any other byte.
char FunctionByteLetter(unsigned char byte);

// The code page of a font's character set for pasting; 1252 for 0 and
// any set outside the table.
unsigned CodePageOfCharset(int charset);

}  // namespace labfield
}  // namespace strikod
