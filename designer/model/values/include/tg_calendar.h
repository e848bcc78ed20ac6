// Calendar arithmetic: the 1980 minute calendar that moves macro dates and
// the day-number calendar (1582-9366) behind week and weekday numbers.
#pragma once
#include <cstdint>
#include <string>

namespace tg {

#pragma pack(push, 1)
struct PackedDateTime {
    std::uint16_t year;
    std::uint8_t month, day, dayOfWeek, hour, minute, second;
};
#pragma pack(pop)
static_assert(sizeof(PackedDateTime) == 8, "PackedDateTime is 8 bytes");

// The date macros' working date.
struct DateTimeRecord {
    std::int32_t day, dayOfWeek, month, year, hour, minute, second;
};
static_assert(sizeof(DateTimeRecord) == 28, "seven 32-bit values");

// --- 1980 calendar ---
int IsLeapYear(int year);
int SetFebruaryLength(int year);
std::uint8_t MonthLength(int month);  // 1-12 as last set; 0 otherwise
// Days in the month of that year (sets February for the year).
int DaysInMonth(int year, int month);
int DayOfYearOffset(int year, int month, int base);
int DayOfYear(int year, int month, int day, int add);
std::uint32_t DateToMinutes(const PackedDateTime& t);
void MinutesToDate(PackedDateTime& t, std::uint32_t minutes);
int IsValidYYMMDD(const char* text);

// Date moves on the macro's working date.
void AddHours(DateTimeRecord& r, int n);
void AddDays(DateTimeRecord& r, int n);
void AddWeeks(DateTimeRecord& r, int n);
void AddMonths(DateTimeRecord& r, int n);
void AddYears(DateTimeRecord& r, int n);

// --- day-number calendar ---
void SetFirstDayOfWeek(int mondayIsFirst);
bool IsMondayFirst();
// The weekday index of a weekday counted 0 = Sunday ... 6 = Saturday.
int WeekdayIndexOf(int sundayBasedDay);
int DateToDayNumber(long* dayNumber, int year, int month, int day);
int DayNumberToDate(long dayNumber, int* year, int* month, int* day);
int WeekdayOfDayNumber(long dayNumber);
int TimeToMinutes(long long* minutes, long dayNumber, int hour, int minute);
int DateTimeToMinutes(long long* minutes, int year, int month, int day, int hour, int minute);
int MinutesToDayTime(long long minutes, long* dayNumber, int* hour, int* minute);
int WeekNumberOfDayNumber(long dayNumber, int* week);
int WeekAndWeekday(int year, int month, int day, int* weekIndex, int* weekdayIndex);
int WeekIndexOfRecord(const DateTimeRecord& r);     // -1 before 1997
int WeekdayNumberOfRecord(const DateTimeRecord& r);  // 1 = first day; 0 before 1997

// --- next reset moment of the counter schedule ---
// Interval 0 daily, 1 weekly (weekday 0 = Sunday), 2 monthly, 3 yearly.
struct ResetSchedule {
    int interval = 0, month = 1, day = 1, weekday = 0, hour = 0, minute = 0;
};
// Minutes since 1 January 1980 of the first scheduled moment not before
// now + slack. Months and years advance by the calendar: the same day of the
// next month or year, clamped to that month's length.
std::uint32_t NextResetMinutes(const ResetSchedule& s, const DateTimeRecord& now, int slack);

}  // namespace tg
