// Program-wide date settings of label.ini: the date-change rule, first day of
// the week, shifts, day codes and the spellings of day and month names.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "tg_calendar.h"

namespace tg {

// The language texts of the loaded language file (2120-2131 months,
// 2140-2146 days); the shell's language layer, or a test, is behind it.
class LanguageTexts {
public:
    virtual ~LanguageTexts() = default;
    virtual std::string Text(int textNumber) = 0;
};

// Where the settings come from.
struct DateSettingsSource {
    std::string iniPath;               // label.ini; empty: beside the program
    std::string programDir;            // folder of the .lng files; empty: the program's
    LanguageTexts* texts = nullptr;    // null: no language file; not owned
};

struct DateChangeRule {
    bool active = false;
    int mode = 0;           // 0 daily, 1 weekly, 2 monthly
    int changeMinutes = 0;  // after midnight
    bool keep = false;
    int weekday = 1;   // 1 = Monday ... 7 = Sunday
    int monthDay = 1;  // 1-31
};

void SetDateSettingsSource(DateSettingsSource source);
const DateSettingsSource& GetDateSettingsSource();
const std::string& DateSettingsIniPath();

void LoadDateSettings();
void FreeDateSettings();
// Reload after a dialog rewrote the keys.
void ReloadShiftList();
void ReloadNameLists();

DateChangeRule& GetDateChangeRuleState();
int GetJulianMode();
int GetJulianAddMode();
// The Julian word choice as the DATES dialog sets it.
void SetJulianModes(int mode, int addMode);
// The name of the current language (CountryDLL up to its first ".").
const std::string& CurrentLanguageName();
// The folder of the language files.
const std::string& DateSettingsProgramDir();

std::string GetMonthName(int month0, const std::string& spelling);
std::string GetDayName(int weekdayIndex, const std::string& spelling);
std::string GetShiftCode(const DateTimeRecord& r);
char GetDayCode(int n);
char GetDayCodeForWeekday(int weekdayNumber);

// R-code setters of the macro formatter.
void SetDateChangeActive(bool on);
void SetDateChangeMode(int mode);
void SetDateChangeKeep(char digit);
void SetDateChangeWeekday(char digit);
void SetDateChangeMonthDay(const char* twoDigits);
void SetDateChangeTime(const char* fourDigits);

// Moves the record by the rule while it is active; an impossible rule
// (weekday outside 1-7, day outside 1-31, a date the calendar cannot place)
// counts as no rule.
void ApplyDateChange(DateTimeRecord& r);

// Day name of the record's date; writes the weekday number into dayOfWeek.
std::string DayNameOfRecord(DateTimeRecord& r, const std::string& spelling);

// Records handed to printer drivers.
#pragma pack(push, 1)
struct DriverDateChange {
    std::int32_t hour, minute, mode, dayOrWeekday;
};
struct DriverShiftEntry {
    std::uint32_t startHour, startMinute;
    char code[12];
};
struct DriverShiftTable {
    std::uint32_t count;
    DriverShiftEntry entries[6];
};
struct DriverDayNames {
    char spelling[8];
    std::uint32_t selector;  // 0 day names, 1 month names
    char names[12][20];
};
struct DriverDayCodes {
    char codes[8];
};
#pragma pack(pop)
static_assert(sizeof(DriverDateChange) == 16, "DS_DATE_CHANGE record");
static_assert(sizeof(DriverShiftEntry) == 20, "shift entry");
static_assert(sizeof(DriverShiftTable) == 124, "DS_SHIFT_TABLE record");
static_assert(sizeof(DriverDayNames) == 252, "DS_DAY_NAMES record");
static_assert(offsetof(DriverDayNames, names) == 12, "names follow the selector");

int GetDateChangeRule(DriverDateChange* out);
int GetShiftTable(DriverShiftTable* out);
int GetDayOrMonthNames(DriverDayNames* rec);
int GetDayCodes(DriverDayCodes* out);

int GetProfileStringNoQuotes(const char* section, const char* key, const char* def, char* out, int size,
                             const char* file);

}  // namespace tg
