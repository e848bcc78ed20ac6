// The two-dimensional symbol fields' own rules, free of windows: the
// MaxiCode country table and the text handed to the MaxiCode encoder, the
// checks of a QR Code's data by character mode, hex data, the Data Matrix
// size names and the PDF417 parameter checks. The dialogs, the view and the
// print run share them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tg {

// ---- MaxiCode country table.
constexpr std::uint8_t kPostalLetters = 0x80;  // format byte: letters allowed
constexpr std::uint8_t kPostalLength = 0x7F;

struct MaxiCodeCountry {
    const char* name;
    const char* code;
    std::uint8_t modeA, modeB;
    std::uint8_t formatA, formatB;  // length in bits 0-6, kPostalLetters; 0 no format
};

// The rows up to and with the end row (empty name, code "000").
const MaxiCodeCountry* MaxiCodeCountries();
int MaxiCodeCountryCount();  // the rows before the end row
// The row of that code, or null; the end row is never found.
const MaxiCodeCountry* FindMaxiCodeCountry(const char* code);
// The longer of the row's two postal code lengths; 9 without a row.
int PostalCodeLimit(const MaxiCodeCountry* row);

// ---- MaxiCode fields.
constexpr int kMaxiCodeTextMax = 255;
constexpr int kMaxiCodeNoPrimaryMode = 4;
constexpr char kMaxiCodeNoPrimaryPostal[] = "123456";
constexpr int kMaxiCodeNoPrimaryCountry = 840;
constexpr int kMaxiCodeNoPrimaryClass = 1;
constexpr int kMaxiCodePostalMax = 9;
constexpr int kMaxiCodeNameKept = 12;
constexpr int kMaxiCodeMessageWithPrimary = 84, kMaxiCodeMessageWithout = 94;
constexpr int kMaxiCodeNumberDigits = 2, kMaxiCodeCodeDigits = 3;

// The text MaxiCode_Encode reads: "n c mode postal ccc sss " and the
// message in double quotes. Without a primary message: mode 4, postal code
// 123456, country 840, class 001.
std::string MaxiCodeText(int symbolNumber, int symbolCount, int mode, const char* postalCode, int country,
                         int serviceClass, const char* message, int primary);
// The MaxiCode resolution nearest to dpi: 200, 300, 400, 600 or 1200, the
// lower one on a tie.
int NearestMaxiCodeDpi(int dpi);
// Whether the encoder would read the parts back as given: a double quote in
// the message would end it, a blank or a quote in the postal code would
// split the fields.
bool MaxiCodeMessageSafe(const std::string& message);
bool MaxiCodePostalSafe(const std::string& postalCode);

// What the MaxiCode page holds as texts.
struct MaxiCodePage {
    bool primary = true;
    std::string symbolNumber, symbolCount, postalCode, country, serviceClass, message;
};
// The values the page gives when it is valid.
struct MaxiCodeValues {
    int symbolNumber = 1, symbolCount = 1, mode = 2, country = 0, serviceClass = 0;
    std::string postalCode;
};
// The page's checks in their order; false on the first that fails.
bool ValidateMaxiCodeValues(const MaxiCodePage& page, MaxiCodeValues* out);

// ---- QR Code data.
enum QrCharMode { kQrAuto = 0, kQrNumeric = 1, kQrAlnum = 2, kQrByte = 3, kQrKanji = 4, kQrMixed = 5 };
constexpr char kQrMarker = '>';

bool CheckQrModeChars(const std::string& text, int mode);
// Mode 5: ">N", ">A", ">B", ">K" segments, ">>" a ">" inside one; other
// modes the characters of the mode.
bool CheckQrMixedText(const std::string& text, int mode);
// Pairs of hex digits; line breaks between them are skipped.
bool CheckHexText(const std::string& text);
// The bytes of hex pairs; false (and no bytes) when a pair is not two hex
// digits or a digit is left over.
bool DecodeHexText(const std::string& text, std::string* bytes);
// Every ">" doubled.
std::string EscapeMarkers(const std::string& text);
// The marker text of encoder segments (mode 0 numeric .. 3 Kanji).
struct QrSegmentText {
    int mode;
    std::string bytes;
};
std::string MixedTextFromSegments(const std::vector<QrSegmentText>& segments);

// ---- Data Matrix sizes.
constexpr std::uint16_t kDataMatrixParamsMarker = 0x55AA;
constexpr std::uint8_t kDataMatrixEcc200Index = 13;
// "columns * rows".
std::string FormatDmSize(int rows, int columns);

// ---- PDF417 parameters, as typed.
constexpr int kPdfMinRows = 3, kPdfMaxRows = 90, kPdfMaxLevel = 8, kPdfMinColumns = 6, kPdfMaxColumns = 90;
constexpr int kPdfMaxData = 1999;
struct Pdf417Typed {
    std::string moduleWidth, moduleHeight, rows, level, columns;
    bool fixedColumns = false;
};
struct Pdf417Values {
    int moduleWidth = 0, moduleHeight = 0, rows = 0, level = 0, columns = 0;
    bool fixedColumns = false;
};
bool ReadPdfValues(const Pdf417Typed& typed, Pdf417Values* out);
// Rows for a symbol of width (height for a quarter turn) symbolSize laid out
// on a label labelWidth wide: scaled so that the symbol takes half the label.
int RescaledPdfRows(int rows, int symbolSize, int labelWidth);

// A whole unsigned number (digits only); false otherwise.
bool ParseCount(const std::string& text, int* value);

}  // namespace tg
