// The platform-free core of Strikod: check characters, content rules,
// symbol layouts (elements in narrow/wide or module terms), lengths and the
// Code 128, Code 93 and GS1-128 encoders.  Nothing here knows of windows or
// device contexts.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace strikod {

// Longest text a draw call works on; longer data is refused.
constexpr size_t kMaxData = 83;
// Encoded Code 128 / Code 93 forms and their text lines stay within this.
constexpr size_t kMaxEncoded = 120;

enum BarType : unsigned {
    kCodabar = 0, kCode39 = 1, kInterleaved = 2, kEan13 = 3, kEan8 = 4, kIndustrial = 5, kMatrix = 6,
    kCode128 = 7, kUpcA = 8, kUpcE = 9, kAddOn2 = 10, kAddOn5 = 11, kGs1_128 = 12, kCode93 = 13,
    kCode32 = 14, kMsi = 15, kCode39Mod10 = 16, kMs7 = 17, kItf14 = 18, kLastType = 18
};

enum Flag : unsigned {
    kFlagFnc1 = 0x01, kFlagAiText = 0x02, kFlagInternal = 0x04, kFlagMsiTwo = 0x08, kFlagMsiMod11 = 0x10,
    kFlagLuhn = 0x20
};

// ---- Symbol layout -------------------------------------------------------

enum class Width : uint8_t {
    Narrow,       // one module
    Wide,         // (module x ratio + 5) / 10
    WideAndHalf,  // (module x ratio x 15) / 100, Matrix 2 of 5 start and stop
    Modules,      // count modules
};

struct Element {
    bool dark;
    Width width;
    uint8_t count;  // modules, for Width::Modules
    uint8_t guard;  // modules by which the bar reaches below the others
};

struct Symbol {
    // Module formula: wide/narrow symbols divide L x 100 by
    // wideTerm x ratio + (narrowTerm + q) x 10; module symbols divide L x 10
    // by modules + q.
    bool modular = false;
    int wideTerm = 0;
    int narrowTerm = 0;
    int modules = 0;
    std::vector<Element> elements;
    // A bad character cut the elements short: what is there is drawn and
    // the call fails.
    bool broken = false;
    std::string text;  // the human-readable line
};

// Element builders shared by the symbology files.
void AddWideNarrow(Symbol& s, unsigned pattern, int count, bool firstDark);
void AddNarrow(Symbol& s, bool dark);
void AddModules(Symbol& s, const char* bits, uint8_t guard = 0);
void AddRuns(Symbol& s, const char* widths);  // "212222": bar, space, bar ...

// ---- Check characters ----------------------------------------------------

// Modulo 10 with weights 3 and 1 (3 next to the check place) over digits.
char Mod10Weight31(const std::string& digits);
// Luhn modulo 10, the digit next to the check place doubled.
char Luhn10(const std::string& digits);
bool AllDigits(const std::string& s);

// ---- Symbologies ---------------------------------------------------------

// Codabar
struct CodabarText {
    std::string text;  // start, data, stop
    bool valid = true;
    int threeWide = 0;  // characters with three wide elements
};
CodabarText NormaliseCodabar(const std::string& data);
char CodabarCheck(const std::string& data, bool luhn);
Symbol BuildCodabar(const std::string& data);

// Code 39 and Code 32
int Code39Value(char c);  // -1 when not a Code 39 character
char Code39Mod43(const std::string& data);
char Code39Mod10(const std::string& data);
char Code32Check(const std::string& data);   // over the first 8 digits; 0 when too short
std::string Code32Base32(const std::string& nineDigits);
bool BuildCode39(const std::string& text, Symbol& s);  // text of Code 39 characters

// 2 of 5 family
Symbol BuildInterleaved(const std::string& data);
Symbol BuildIndustrial(const std::string& data);
Symbol BuildMatrix(const std::string& data);

// MSI
char MsiMod10(const std::string& data);
char MsiMod11(const std::string& data);  // 0 when the check would be 10
bool BuildMsi(const std::string& data, bool hideLast, Symbol& s);

// EAN / UPC family
bool BuildEan13(const std::string& data, Symbol& s);
bool BuildEan8(const std::string& data, Symbol& s, bool ms7);
bool BuildUpcA(const std::string& data, Symbol& s);
std::string ExpandUpcE(const std::string& seven);  // the 11 digits of the UPC-A form
char UpcECheck(const std::string& seven);          // 0 for data that is not UPC-E
bool BuildUpcE(const std::string& seven, Symbol& s);
bool BuildAddOn(const std::string& data, Symbol& s);  // 2 or 5 digits

// Code 128
int ControlCharsBeforeLowercase(const uint8_t* text);
int LowercaseCharsBeforeControl(const uint8_t* text);
// Key text -> internal string (255 ended).  Empty for a text too long.
std::string EncodeCode128(const std::string& keyText, bool addFnc1);
int Code128Value(uint8_t internalByte);  // -1 for a byte that is no symbol
int Code128CheckValue(const std::string& internal);
bool BuildCode128(const std::string& internal, Symbol& s);

// GS1-128 application identifiers
struct AiRecord {
    const char* ai;
    int codeLength, dataLength, numeric, variable, predefined, aiLength;
};
extern const AiRecord kAiTable[];
constexpr int kAiCount = 119;
int FindAi(const uint8_t* text);  // table index whose AI starts the text, or -1
bool AiCharAllowed(int index, uint8_t c, bool fixedPart);
struct AiField {
    int index = -1;
    size_t aiPos = 0;     // where the AI stands
    size_t next = 0;      // position after the field
    std::string data;     // fixed digits and data
};
// Next field from pos; false for an unknown AI or the end of the text.
bool NextAiField(const std::string& text, size_t pos, AiField& f);
int CalcAiCheckDigits(std::string& text);  // offset of the last field's data changed, or -1
bool AiSyntaxOk(const std::string& text);
std::string HumanReadableGs1(const std::string& in, bool byAi, bool showQuoted);
bool IsKeyFunctionByte(uint8_t c);

// Code 93
std::string InternalCode93(const std::string& in, bool& ok);
unsigned Code93Check(const std::string& internalWithoutStart);  // (K << 8) | C
int Code93Value(uint8_t c);  // -1 outside the internal alphabet
bool BuildCode93(const std::string& data, Symbol& s);

// ---- Per-type properties -------------------------------------------------

int FixedDataLength(unsigned type);
bool CheckDigitPossible(unsigned type);
bool CheckDigitCompulsory(unsigned type);
unsigned QuietZoneWord(unsigned type);
bool ContentOk(unsigned type, const std::string& data, unsigned flags);
char CheckChar(unsigned type, unsigned flags, const std::string& data);
bool DataHasOkCheck(unsigned type, std::string& data, unsigned flags);
int MakeCheckInData(unsigned type, unsigned flags, std::string& data);

int MulDivNear(int a, int b, int c);  // a x b / c rounded to nearest
int SymbolLength(unsigned type, unsigned ratio, int module, const std::string& data, bool humanReadable,
                 unsigned textFlags, unsigned leftQuiet, unsigned rightQuiet);
int SymbolHeight(unsigned type, bool humanReadable, int barHeight, int moduleX100);

}  // namespace strikod
