// The data part of Vostel's text and barcode commands: quoted texts,
// references to the stored form's variables and counters, composite
// expressions and the printer clock's date and time references.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace vostel {

// The longest value a form variable holds ("V<i>,29,N,...").
constexpr std::size_t kMaxVariableValue = 29;
// Room of the driver's tables. EPL2 names form variables V00 to V99; a
// variable field beyond them is refused, and the job answers 0.
constexpr std::size_t kMaxVariables = 100;
// Variables and variable graphics together.
constexpr std::size_t kMaxTableEntries = 600;
constexpr std::size_t kMaxCounters = 10;
// Sizes of an entry's texts, terminator included.
constexpr std::size_t kEntryNameSize = 40;
constexpr std::size_t kEntryDataSize = 40;
constexpr std::size_t kEntryMaskSize = 120;
constexpr std::size_t kEntryValueSize = 120;

// One recorded variable or counter field of the label.
struct VariableEntry {
    int index = 0;         // the field's number among the label's variable (or counter) fields
    int copies = 0;        // counters: copies per value
    int step = 0;          // counters: signed step
    int flag = 0;          // counters: the description's third word
    std::string name;      // the field name
    std::string dataText;  // the data text of the field
    std::string mask;
    std::string value;     // what this label prints
};

// Cuts a text to the size of its entry slot.
std::string Bounded(const std::string& text, std::size_t slotSize);

// The text between double quotes, a double quote or backslash inside it
// escaped by a backslash.
std::string EplQuotedRun(const std::string& text);

// A field or graphic name as the printer takes it inside the double quotes
// of a V, C, GK, GM or GG line, which escape nothing: a double quote, a
// backslash or a control character (a line end would start a command)
// becomes '_'.
std::string EplSafeName(const std::string& name);

// Every character goes inside double quotes; a double quote or backslash
// inside is escaped. With references (a text from EplConvertDateCodes) the
// sequences "\TD" and "\TT" become the printer's references TD and TT
// outside them, and "\\" is one typed backslash. "Date: \TD" -> "Date: "TD.
std::string EplQuoteText(const std::string& text, bool references);

// The job's "TD" and "TT" formats, collected from the date groups.
struct DateFormats {
    std::string date;
    std::string time;
};

struct DateConversion {
    bool converted = false;  // at least one group became a reference
    bool failed = false;     // the text is left unchanged
    int dayOffset = 0;
    int monthOffset = 0;
    bool rewritten = false;  // the text was rewritten, its typed backslashes doubled
    // Printed by the printer's clock: converted, no offsets, no failure.
    bool PrinterDated() const { return converted && !failed && !dayOffset && !monthOffset; }
};

// Turns the date groups "<<d...>>" of text into "\TD" and "\TT" and the
// job's formats, doubling the typed backslashes; other groups are removed.
// On failure text is unchanged.
DateConversion EplConvertDateCodes(std::string& text, DateFormats& job);

// A composite expression: dataText names other variables joined by "+",
// mask marks their places by runs of "*". Answers false when a name is
// unknown, a run is shorter than its variable's value, or nothing refers.
bool EplCompositeData(const std::string& dataText, const std::string& mask, const std::string& text,
                      const std::vector<VariableEntry>& variables, std::string* out);

}  // namespace vostel
