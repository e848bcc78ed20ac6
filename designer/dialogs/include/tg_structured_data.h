// HIBC LIC and UCC/EAN structured data of barcode and Codablock F fields:
// the element block kept with a field, the check characters, the element
// and whole-text checks, the parsers and builders of the texts, and the
// composition of a text from the HIBC dialog's element values.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "tg_field_record.h"

namespace tg {

// StructuredDataFlags (record +22).
constexpr std::uint8_t kStructHibc = 0x01;          // HIBC LIC; clear: UCC/EAN
constexpr std::uint8_t kStructPrimary = 0x02;       // primary data structure only
constexpr std::uint8_t kStructConcatenated = 0x04;  // primary and secondary
constexpr std::uint8_t kStructOn = 0x08;            // structured data on
constexpr std::uint8_t kStructKindBits = kStructHibc | kStructPrimary | kStructConcatenated;

// VariableElementFlags: elements typed at print time.
constexpr std::uint8_t kVarLic = 0x01;       // UCC/EAN: packaging indicator
constexpr std::uint8_t kVarPcn = 0x02;       // UCC/EAN: manufacturer number
constexpr std::uint8_t kVarUnit = 0x04;      // HIBC only
constexpr std::uint8_t kVarQuantity = 0x08;
constexpr std::uint8_t kVarDate = 0x10;
constexpr std::uint8_t kVarLot = 0x20;       // UCC/EAN: lot (AI 22) or PCN (AI 240)
constexpr std::uint8_t kVarKeepFormat = 0x40;
constexpr std::uint8_t kHibcElementBits = kVarLic | kVarPcn | kVarUnit | kVarQuantity | kVarDate | kVarLot;
constexpr std::uint8_t kUccEanElementBits = kVarLic | kVarPcn | kVarQuantity | kVarDate | kVarLot;

// Element lengths.
constexpr int kLicChars = 4, kHibcPcnChars = 13, kLotChars = 13, kQuantityChars = 5, kDateChars = 8;
constexpr int kManufacturerChars = 12;

#pragma pack(push, 1)
struct HibcLayout {
    char flag;          // '+'
    char lic[5];
    char pcn[14];
    char unit;
    char link;          // the primary's check character
    char slash;         // '/' when concatenated
    char reference[3];  // "$", "$$" or the Julian date's first digit
    char quantityFlag;  // '8', '9' or 0
    char quantity[6];
    char dateFlag;      // '2'..'7'; MMYY: the date's first digit
    char date[9];
    char lot[14];
    char check;
    std::uint8_t variable;  // VariableElementFlags
    std::uint8_t reserved59;
    std::uint32_t handles[7];
};
struct UccEanLayout {
    char prefix[3];     // "01" or empty
    char indicator;
    char manufacturer[13];
    char link;          // the SCC-14's check digit
    char ai[3];         // "22" or "240" (whose NUL runs into quantityFlag)
    char quantityFlag;
    char quantity[6];
    char dateFlag;
    char date[9];
    char lot[14];       // lot (AI 22) or PCN (AI 240)
    std::uint8_t variable;
    std::uint8_t reserved53[3];
    std::uint32_t handles[6];
    std::uint8_t reserved80[8];
};
#pragma pack(pop)
static_assert(sizeof(HibcLayout) == 88 && offsetof(HibcLayout, unit) == 20 && offsetof(HibcLayout, link) == 21 &&
                  offsetof(HibcLayout, reference) == 23 && offsetof(HibcLayout, quantityFlag) == 26 &&
                  offsetof(HibcLayout, dateFlag) == 33 && offsetof(HibcLayout, date) == 34 &&
                  offsetof(HibcLayout, lot) == 43 && offsetof(HibcLayout, check) == 57 &&
                  offsetof(HibcLayout, variable) == 58 && offsetof(HibcLayout, handles) == 60,
              "HIBC element layout");
static_assert(sizeof(UccEanLayout) == 88 && offsetof(UccEanLayout, indicator) == 3 &&
                  offsetof(UccEanLayout, link) == 17 && offsetof(UccEanLayout, ai) == 18 &&
                  offsetof(UccEanLayout, quantityFlag) == 21 && offsetof(UccEanLayout, dateFlag) == 28 &&
                  offsetof(UccEanLayout, date) == 29 && offsetof(UccEanLayout, lot) == 38 &&
                  offsetof(UccEanLayout, variable) == 52 && offsetof(UccEanLayout, handles) == 56,
              "UCC/EAN element layout");

union HibcElementBlock {
    std::uint8_t raw[88];
    HibcLayout hibc;
    UccEanLayout ucc;
};

// ---- Check characters and character classes ----
// The HIBC mod-43 character over every character but the last.
char HibcCheckCharacter(const std::string& text);
void SetHibcCheckCharacter(std::string& text);
// The UCC/EAN mod-10 digit over the digits before the last character.
char Mod10CheckDigit(const std::string& text);
// The check digit of positions 2..14 at position 15, and (alsoLast) at the
// last position; nothing unless applies or the text is too short.
void ApplyPrimaryCheckDigit(std::string& text, bool applies, bool alsoLast = true);
bool IsAlphaNumericText(const std::string& text);
bool IsDigitText(const std::string& text);
bool ValidateHibcDate(const std::string& date, char flag);
int DateElementLength(char flag);

// Edit filters: the text a filter leaves, with beep set when it changed it.
enum class EditFilter { kLic, kAlphaNumeric, kDigits };
std::string FilterElementText(EditFilter filter, const std::string& text, bool* beep);
// A date as typed so far in format 1..6 (MMYY .. YYJJJHH), cut back at the
// first complete component out of range.
std::string DateAfterTyping(const std::string& text, int format, bool* beep);

// Whole-text checks of lengths and character classes.
bool ValidateStructuredText(bool concatenated, bool primary, bool isUccEan, const std::string& text);

// ---- The element block ----
// Reset the layout's elements; the handle slots are cleared, never used:
// live windows are kept by the code that made them.
void ResetHibcElements(HibcElementBlock& b);
void ResetUccEanElements(HibcElementBlock& b);
void ParseHibcPrimary(const std::string& text, HibcElementBlock& b);
void ParseHibcSecondary(const std::string& text, HibcElementBlock& b);
void ParseHibcConcatenated(const std::string& text, HibcElementBlock& b);
void ParseUccEanPrimary(const std::string& text, HibcElementBlock& b);
void ParseUccEanSecondary(const std::string& text, HibcElementBlock& b);
void ParseUccEanConcatenated(const std::string& text, HibcElementBlock& b);
bool BlockHasVariableElements(const HibcElementBlock& b, bool isUccEan);
void RemoveLineBreaks(std::string& text);

enum StructurePart : int { kPartPrimary = 0, kPartSecondary = 1, kPartConcatenated = 2 };
// The text of a block; link is the secondary-only structure's link character
// (0: none known, the position keeps '*').
std::string BuildStructuredText(const HibcElementBlock& b, bool isUccEan, int part, char link);

// ---- Links between fields (on the model's field table) ----
// How well two field names match: equal characters at equal positions.
int LinkNameScore(const char* a, std::size_t aSize, const char* b, std::size_t bSize);
// The link character of a secondary-only field named name: the last
// character of the best-matching primary structured barcode field; 0 when
// the label has none.
char FindLinkCharacterForName(const std::string& name);
char FindLinkCharacter(int fieldIndex);
bool HasPrimaryStructuredField();
// Carries a HIBC primary's check character into its secondary field.
void UpdateSecondaryLink(int primaryIndex);
bool GetStructuredDataParams(int fieldIndex, HibcElementBlock* out);
// After a label is read: a structured Codablock F field's block again from
// its text (shorter than 90 characters), with the variable element flags
// its file kept.
void SetHibcVariableParts(int fieldIndex, std::uint8_t flags, bool isUccEan);
void SetStructuredDataParams(int fieldIndex, const HibcElementBlock* block);

// ---- Composition from the HIBC dialog ----
enum StructureKind : int {
    kStructNone = -1,
    kStructHibcPrimary = 0,
    kStructHibcSecondary = 1,
    kStructHibcConcatenated = 2,
    kStructUccPrimary = 3,
    kStructUccSecondary = 4,
    kStructUcc22 = 5,
    kStructUcc240 = 6,
};
enum QuantityChoice : int { kQuantity2 = 0, kQuantity5 = 1, kQuantityNone = 2 };
enum ReferenceChoice : int { kRefNumeric = 0, kRefDollar = 1, kRefDoubleDollar = 2 };
// Date formats by number; 0 is "none".
enum DateFormat : int { kDateNone = 0, kDateMMYY = 1, kDateMMDDYY, kDateYYMMDD, kDateYYMMDDHH, kDateYYJJJ, kDateYYJJJHH };
char DateFlagOf(int format, const std::string& date);
int DateFormatLength(int format);

struct HibcPanelValues {
    std::string lic, pcn, unit;                        // HIBC primary
    int reference = kRefNumeric;                       // HIBC secondary
    int quantity = kQuantityNone;
    std::string quantityText;
    int date = kDateYYJJJ;
    std::string dateText, lot;
    std::string indicator, manufacturer;               // UCC/EAN primary
    int aiQuantity = kQuantity2;                       // AI(22)
    std::string aiQuantityText;
    int aiDate = kDateMMYY;
    std::string aiDateText, aiLot;
    std::string pcn240;                                // AI(240)
};
struct ComposedStructure {
    std::string mask, data, twoLine;
    bool missingLink = false;  // secondary only, no primary on the label
};
// withPrefix: an EAN-128 barcode or a Codablock F field ("01" in front).
ComposedStructure ComposeStructuredText(int kind, const HibcPanelValues& v, bool withPrefix, char link);
// The block of a composed text, with the variable element flags.
HibcElementBlock CollectHibcElements(int kind, const std::string& data, std::uint8_t variable);
bool IsUccEanKind(int kind);
// StructuredDataFlags bits 0..2 for a kind.
std::uint8_t StructureFlagsFor(int kind, std::uint8_t flags);

}  // namespace tg
