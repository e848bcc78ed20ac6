// SRP770 and SRP780 models, the option words that choose them, and the
// printer's resident fonts, code pages and character sets.
#pragma once
#include <string>

namespace pelo {

enum Model : int {
    kSrp770 = 0,
    kSrp770II = 1,
    kSrp770IIC = 2,
    kSrp780 = 3,
    kSrp780C = 4,
};

constexpr int kDotsPer10mm = 80;     // 203 dpi
constexpr int kMaxWidthDots = 832;
constexpr int kMaxLengthSingle = 2432;
constexpr int kMaxLengthDouble = 1216;
constexpr int kCharsetCount = 16;    // CT0..CT15
constexpr int kCodePageCount = 22;

// What the option string sets.
struct Config {
    int model = kSrp770;
    bool cutter = false;
    bool mediaTypes = false;       // thermal transfer and direct thermal
    bool nativeQr = false;
    int highestFont = 133;
    int codePageRows = 10;         // rows of the DRIVERINFO lists
    int charsetRows = 7;
    bool flash = false;            // templates, variables, counters and images kept in the printer
    bool doubleBuffering = false;  // SB1 and the shorter length
    int charset = 0;
    int maxWidth = kMaxWidthDots;
    int maxLength = kMaxLengthSingle;
};

// Sets the defaults, then reads the words in any order, case-insensitively.
void ParseOptions(const char* options, Config& cfg);

struct PrinterFont {
    int number;
    const char* name;
    int width;       // dots
    int height;      // dots
    char letter;     // the font character of the T command
    int halfWidth;   // double-byte fonts: the width of a single-byte character; 0 otherwise
    bool japanese;   // lead bytes 129..159 and 224..252; Korean ones 129..253
    bool bold;
};

// The entry of a font number; an unknown number gives the first entry.
const PrinterFont& FindFont(int number);
// The entry after number, or null after the last.
const PrinterFont* NextFont(int number);
const PrinterFont& FirstFont();

struct CodePage {
    const char* language;
    const char* name;
};
const CodePage& CodePageAt(int index);  // 0..kCodePageCount-1
const char* CharsetName(int index);     // 0..kCharsetCount-1

// The model and option words handed to the port configuration program,
// ended by an empty entry.
const char* const* ModelWordList();

}  // namespace pelo
