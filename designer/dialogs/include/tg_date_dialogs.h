// The date format dialog DATES, which composes the date macro of a field's
// text from a list of date elements, and the date setting dialogs it opens
// (shifts, date change, first day of the week, year and name formats, name
// spellings, day codes, the Julian word).
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace tg {

// DATES over a field's text: true on OK with the composed text in `text`
// (the text around the first macro is kept). The date settings its dialogs
// changed are held apart until OK writes them to label.ini and puts them in
// force; Cancel writes nothing and leaves the settings as they were. When
// label.ini cannot be written, OK says so and DATES stays open.
bool RunDatesDialog(HWND owner, std::string& text);
INT_PTR CALLBACK DatesDlgProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);
// A field dialog's "Dates...": DATES over the text of its data control (at
// most maxChars), which takes the composed text on OK.
bool RunDatesOnControl(HWND dialog, int control, int maxChars);

// One entry of the "Selected Auto-codes" list.
struct DateEntry {
    int code = -1;      // the code word's id; -1 literal text or an offset
    std::string text;   // as it goes into the macro
    std::string argument;
};
// A text split for DATES: what stands before the first macro, its entries,
// and what follows it.
struct DateComposition {
    std::string prefix, suffix;
    std::vector<DateEntry> entries;
    bool rollover = false;
};
DateComposition SplitDateText(const std::string& text);
// The text again: prefix, "<<d", the date-change code when rollover is on,
// the entries, ">>" and the suffix.
std::string ComposeDateText(const DateComposition& c);
// An entry as the list shows it (double quotes as single ones).
std::string DateEntryShown(const DateEntry& e);

// The element list of DATES (24 entries).
struct DateElement {
    const char* name;
    int nameText;
    const char* info;
    int infoText;
    int group;
    const char* word;     // the default word; null for a separator
    const char* inserts;  // what a separator inserts
};
constexpr int kDateElements = 24;
extern const DateElement kDateElementTable[kDateElements];
// The word a Julian element takes when inserted: JulianMode + 2 x
// JulianAddMode selects JJJ, jjj, ZZZ or zzz, cut to `letters`.
std::string JulianWord(int letters, int julianMode, int julianAddMode);

// The printer writes this date format itself (query 143 is not -1).
bool PrinterSupportsDateChange(const std::string& text);
// The date-change rule to the printer (query 177); true when it took it
// or the operator accepts its refusal.
bool SendDateChangeToPrinter(HWND dialog, int mode, int weekdayOrDay, int hour, int minute, bool keep);
bool AskPrinterDateChangeFailed(HWND dialog);

}  // namespace tg
