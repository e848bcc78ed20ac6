// Text paragraphs from plain text files (or from a value holding the text):
// the paragraphs to skip and to take, word-wrapped to a line length or joined
// into whole paragraphs, in OEM, ANSI or UTF-8 coding; and the measuring of
// multi-line texts whose lines may jump to tab stops.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

namespace tg {

constexpr int kParagraphTextIsValue = 16;     // LoadParagraphText flag: the argument is the text
constexpr int kParagraphLineMax = 250;        // lines are never longer
constexpr std::size_t kParagraphBlockMax = 32768;
constexpr std::size_t kParagraphFileMax = 16u << 20;  // a larger file is read up to here
constexpr std::size_t kTabLineMax = 251;      // a line with its tabs expanded
constexpr int kTextValueColumns = 77;         // tab stop i lies at MulDiv(i, 77, 32)
constexpr int kDataEditControl = 1461;

struct ParagraphOptions {
    int skip = 0;            // paragraphs to skip, 0-255
    int count = 0;           // paragraphs to take; 0: all
    bool wrap = false;       // lines are wrapped at lineLength
    bool wholeParagraph = false;
    int lineLength = 0;      // 1-250 when wrapped
    bool ansi = false;       // else OEM text, unless UTF-8
    bool utf8 = false;
    int codePage = 1252;     // of the UTF-8 conversion
};

struct ParagraphText {
    std::string text;        // every line followed by CR LF
    bool cut = false;        // the output block was full: later lines are missing
};

// The extraction itself.
ParagraphText ExtractParagraphText(const std::string& text, const ParagraphOptions& options);
// From a file (".TXT" added to a name without extension) or, with
// kParagraphTextIsValue, from the value; false when the file cannot be read.
bool LoadParagraphText(int flags, const std::string& fileOrText, const ParagraphOptions& options,
                       ParagraphText& out);

// The same as new movable blocks (the caller frees them); 0 when the file
// cannot be opened or memory runs out. LastParagraphTextSize is then the
// text's length + 1.
HGLOBAL ExtractParagraphs(const char* text, int skip, int count, int wrap, int wholeParagraph, int lineLength,
                          int ansi, int utf8, int codePage);
HGLOBAL LoadParagraphText(int flags, const char* fileOrText, int skip, int count, int wrap, int wholeParagraph,
                          int lineLength, int ansi, int utf8, int codePage);
int LastParagraphTextSize();
// Empties the dialog's data edit and fills it with the paragraphs; 1 on success.
int LoadParagraphsIntoEdit(HWND dialog, const char* path, int flags, int skip, int count, int wrap,
                           int wholeParagraph, int lineLength, int ansi, int utf8, int codePage);

int CountTextLines(const char* text);
// Whether the last part of a path has an extension.
bool HasFileExtension(const std::string& path);

// Extent of a multi-line text in label units: its widest line, and the
// height of "X" times the number of lines. cut (when given) tells that a
// line with its tabs expanded did not fit the line buffer and was measured
// cut at a character boundary.
void MeasureMultiLineText(HDC dc, int fontNumber, int widthWord, int heightWord, int styleWord, SIZE* size,
                          const char* text, int heightIndex, std::uint32_t tabStops, int rotation,
                          const char* fontName, bool* cut = nullptr);
// The tab step of a line being measured: the line becomes the dots up to the
// first tab stop beyond it, size their extent, and their count is returned;
// -1 (size the line's extent) when no stop lies beyond. line holds at least
// kTabLineMax + 1 bytes.
int FitTextToWidth(HDC dc, char* line, int length, std::uint32_t tabStops, int fontNumber, int styleWord,
                   int widthWord, int heightWord, int heightIndex, int rotation, SIZE* size, const char* fontName);

}  // namespace tg
