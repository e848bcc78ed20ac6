// GS1-128 contents composed from application identifiers, and the SSCC
// serial numbers of AI 00: the rules, free of windows, shared by the AI
// composer, the barcode dialog, the label files and the print run.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "strikod.h"
#include "tg_format_chars.h"

namespace tg {

constexpr char kGs1Fnc1 = static_cast<char>(170);  // FNC1 in a field's content
constexpr std::size_t kMaxAiEntries = 50;
constexpr std::size_t kAiEntryDataChars = 30;       // data kept from a parsed content
constexpr std::size_t kMaxAiContentChars = 77;      // without parentheses: refused from here
constexpr int kAiTooLongText = 555;
constexpr int kAiDateFormatText = 2101;

// One chosen application identifier of the composer.
struct AiEntry {
    int index = -1;                            // in Strikod's table
    const Ean128AIRecord* record = nullptr;
    bool variable = false;                     // asked at print time through the mask
    std::string data;                          // after the AI: prefix digits and data
    bool useClock = false;                     // date AIs: the date from the clock
    int dayOffset = 0;
};

const Ean128AIRecord* AiTable();  // Strikod's table, ended by a record without text
int AiTableCount();
int AiIndexOf(const std::string& ai);  // -1 for an AI the table does not hold

bool IsDateAi(const std::string& ai);
bool IsAlphanumericAi(const std::string& ai);
int AiDescriptionId(const std::string& ai);  // language text number, 0 when none
bool IsCheckDigitAi(const std::string& ai);  // 00, 01, 02
// Whether choosing ai conflicts with one already chosen (00/01, 01/37, 02/30).
bool AiConflicts(const std::string& ai, const std::vector<AiEntry>& chosen);

// "(" + AI + ")" filled with blanks to 6 characters, " = " and the data.
std::string FormatAiEntry(const AiEntry& entry);
// A line of the AI list: "(AI)" filled to 7 characters, ":  " and the text.
std::string FormatAiListLine(const std::string& ai, const std::string& description);

// The entry's input mask in the data control: the AI, blue input positions
// for its further prefix digits, then one mask character per data position.
std::string AiEntryMask(const Ean128AIRecord& r, const FormatChars& fc);

enum class AiComposeStatus { Ok, EmptyEntry, TooLong };
struct AiComposition {
    AiComposeStatus status = AiComposeStatus::Ok;
    std::size_t badEntry = 0;  // the empty entry
    std::string content, mask;
};
AiComposition ComposeAiContent(const std::vector<AiEntry>& entries, const FormatChars& fc);

// Entries of a content and its mask (parentheses allowed, a leading FNC1
// skipped); a date macro after an AI gives a clock entry with its offset.
std::vector<AiEntry> ParseAiContent(const std::string& content, const std::string& mask, const FormatChars& fc);

// Place of the first AI field whose AI begins with ai's first two
// characters, or -1.
int FindAiField(const std::string& content, const std::string& ai);
// The mod-10 check digits of the AIs 00, 01 and 02 in place.
void ApplyAiCheckDigits(std::string& content);
// The content with each AI in parentheses (FNC1 bytes kept).
std::string ParenthesisedAiContent(const std::string& content);
std::string BuildAiReadableMask(const std::string& mask, const std::string& readable);
// The mod-10 check digit over the digits before the last.
char Gs1CheckDigit(const std::string& digitsWithPlace);

// ---- SSCC serials ([EAN128] of label.ini) ----

struct SsccSettings {
    std::string iln = "0000000";
    std::string serial = "000000000";
    std::int32_t step = 1;
    std::uint32_t group = 1;
};

void SetSsccIniPath(const std::string& path);  // label.ini; empty: beside the program
const std::string& SsccIniPath();
SsccSettings& Sscc();  // the settings in use
void ReadSsccSettings();
void WriteSsccSettings();
int ResetSsccCounter();  // count 0, settings read; gives STEP

std::size_t SsccSerialLength(const std::string& iln);
// The company prefix as stored: under 6 digits filled to 7, 8 to 9.
std::string NormalisedIln(const std::string& typed);
std::string ZeroFilled(const std::string& digits, std::size_t length);

struct SsccSaved {
    std::string serial;
    std::uint32_t count = 0;
};
SsccSaved SaveSsccSerial();
void RestoreSsccSerial(const SsccSaved& saved);

std::string ReadSerialFromContent(const std::string& content);
// Writes the serial (the settings' when null) into the AI 00 field.
void WriteSerialIntoContent(const std::string* serial, std::string& content);
// One label counted: the serial steps after every GROUP labels. Gives the
// check digit, 0 when the content has no AI 00.
char NextSscc(std::string& content);
// The settings' serial written in with its check digit, not counted.
char CurrentSscc(std::string& content);
// Whether the settings' serial fits SsccSerialLength of the prefix (a
// step may carry it beyond; the content then holds it cut).
bool SsccSerialFits();

}  // namespace tg
