// Field texts carry more than printable characters: a text field's base
// style word, the inline bytes that switch bold, italic and underline while
// a text is measured and drawn, and the single-byte Code 128 function
// characters of barcode values. This is the one place that knows those
// vocabularies, measures styled text (Windows fonts through GDI, printer
// fonts through the bound driver), converts UTF-8 values and keeps a field's
// Windows font override.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "tg_field_record.h"

namespace tg {

// TextStyleWord: bit 0x1000 marks a style word; a style is on when its bit
// and 0x1000 are both set. The text dialogs' style commands use the same
// numbers as menu command identifiers.
constexpr std::uint16_t kStyleWordMark = 0x1000;
constexpr std::uint16_t kStyleBold = 0x0002;
constexpr std::uint16_t kStyleItalic = 0x0004;
constexpr std::uint16_t kStyleUnderline = 0x0008;
constexpr std::uint16_t kStylePlain = kStyleWordMark;
constexpr int kStyleCommandPlain = 4096;
constexpr int kStyleCommandBold = 4098;
constexpr int kStyleCommandItalic = 4100;
constexpr int kStyleCommandUnderline = 4104;

// InlineStyleCode: control bytes inside a value, applied left to right;
// they occupy no width.
constexpr unsigned char kInlineBoldToggle = 0x02;
constexpr unsigned char kInlineItalicToggle = 0x09;  // the tab byte, inside styled single-line text
constexpr unsigned char kInlineUnderlineToggle = 0x15;
constexpr unsigned char kInlinePlain = 0x0E;
bool IsInlineStyleCode(unsigned char c);
// The style word after one inline byte.
std::uint16_t ApplyInlineStyleCode(std::uint16_t style, unsigned char code);

// SpecialCode: the Code 128 function, shift, code-set and start bytes of
// the barcode library inside field values.
constexpr unsigned char kSpecialFnc1 = 170;
constexpr unsigned char kSpecialFnc2 = 171;
constexpr unsigned char kSpecialFnc3 = 172;
constexpr unsigned char kSpecialFnc4 = 174;
constexpr unsigned char kSpecialShift = 175;
constexpr unsigned char kSpecialCodeA = 176;
constexpr unsigned char kSpecialCodeB = 177;
constexpr unsigned char kSpecialCodeC = 178;
constexpr unsigned char kSpecialStartA = 185;
constexpr unsigned char kSpecialStartB = 186;
constexpr unsigned char kSpecialStartC = 187;
constexpr unsigned char kSpecialLiteral = 188;  // the next byte is taken as it is
// A '|' in a mask stands for the special code the value holds there.
constexpr char kMaskEscape = '|';

int IsSpecialCode(int byte);
// out = the value's special code when the mask character is '|' over one,
// else the mask character.
void ResolveEscapedCode(char* out, const char* maskChar, const char* valueChar);
// Copies in without its special codes (a literal marker keeps the next byte).
void StripSpecialCodes(char* out, const char* in);
std::string StripSpecialCodes(const std::string& in);

// The character set of a face name's "::" prefix of two hexadecimal digits,
// else DEFAULT_CHARSET; and the name without it.
int CharsetOfFace(const char* face);
void StripCharsetPrefix(char* face);

// Windows font measuring of one run of text, in label units, and the label
// mapping of a device context. The default measures through GDI at the
// printers' text resolution, so that screen and printer agree.
class TextMeasure {
public:
    virtual ~TextMeasure() = default;
    virtual SIZE MeasureWindowsFontText(HDC dc, const char* face, int widthWord, int heightWord, int styleWord,
                                        const char* text, int heightIndex, int rotation);
    // Label units onto the device context for a view mode (140: real size).
    virtual void SetLabelMapping(HDC dc, int mode);
};
// Null restores the default; not owned.
void SetTextMeasure(TextMeasure* measure);
TextMeasure& TextMeasureServices();

constexpr int kViewRealSize = 140;

// What the measuring reads of the program: the font-download byte handed to
// the driver with a Windows face, and the count of measurements running
// (the view leaves its scroll ranges alone meanwhile).
struct TextStyleOptions {
    std::uint8_t fontDownload = 0;
    int measuring = 0;
};
TextStyleOptions& GetTextStyleOptions();

// Extent of one line of styled text in label units. A printer font (font
// number not 0) is measured by the driver; a Windows font run by run.
void MeasureStyledText(HDC dc, int fontNumber, int widthWord, int heightWord, int styleWord, SIZE* size,
                       const char* text, int heightIndex, int rotation, const char* fontName);
// The widest part after the last tab of the lines that hold one; 0 when none.
int MaxWidthAfterLastTab(HDC dc, const char* text, int fontNumber, int widthWord, int heightWord, int styleWord,
                         int heightIndex, int rotation, const char* fontName);
// Lets the driver round absolute sizes of a printer font to the ones it has.
void FitDriverFontSizes(int fontNumber, std::uint16_t* widthWord, std::uint16_t* heightWord);

int FieldUsesWindowsFont(int index);
int UsesWindowsFont(const FieldRecord& record);
// The face name (12 bytes), its check byte and the override bit.
void SetFieldFontOverride(int index, const char* faceName);
void ClearFieldFontOverride(int index);
// Check byte of a face name: low byte of the sum of its characters, bit 7 set.
std::uint8_t FontNameHash(const char* name);

// 1252 without a font, else the code page of its character set (0 outside
// the table).
int CodePageOfFont(HFONT font);
// A new movable block with the NUL-terminated UTF-8 text converted to the
// code page; 0 on any failure. The caller frees it.
HGLOBAL Utf8ToCodePage(const char* utf8Text, int length, int codePage);
// The same as a string; false (out untouched) on failure.
bool Utf8ToCodePage(const std::string& utf8Text, int codePage, std::string& out);

int IsEditNotification(int code, int* changed);

}  // namespace tg
