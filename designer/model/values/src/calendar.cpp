#include "tg_calendar.h"

#include <algorithm>
#include <cstring>

#include "tg_clock.h"

namespace tg {
namespace {

std::uint8_t g_monthLength[13] = {31, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// The day-number calendar counts from a year divisible by 400 so that a
// year and its distance from the base share their leap-year rule.
constexpr int kBaseYear = 1200;
constexpr int kFirstYear = 1582;
constexpr int kLastYear = 9366;
constexpr int kDaysBeforeMarchMonth[12] = {0, 31, 61, 92, 122, 153, 184, 214, 245, 275, 306, 337};

struct WeekState {
    bool mondayFirst = false;
    int index[7] = {0, 1, 2, 3, 4, 5, 6};  // by Sunday-based weekday
    int offset = 3;                         // index of Wednesday: 1 March 1200
};
WeekState g_week;

int MarchMonthOfDay(int dayOfMarchYear) {
    int m = 11;
    while (m > 0 && kDaysBeforeMarchMonth[m] > dayOfMarchYear) --m;
    return m;
}

DateTimeRecord WithDate(const DateTimeRecord& r, const PackedDateTime& p) {
    DateTimeRecord out = r;
    out.year = p.year;
    out.month = p.month;
    out.day = p.day;
    out.hour = p.hour;
    return out;
}

}  // namespace

int IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int SetFebruaryLength(int year) {
    int leap = IsLeapYear(year);
    g_monthLength[2] = leap ? 29 : 28;
    return leap;
}

std::uint8_t MonthLength(int month) { return month >= 1 && month <= 12 ? g_monthLength[month] : 0; }

int DaysInMonth(int year, int month) {
    SetFebruaryLength(year);
    return MonthLength(month);
}

int DayOfYearOffset(int year, int month, int base) {
    SetFebruaryLength(year);
    for (int m = 1; m < month && m <= 12; ++m) base += g_monthLength[m];
    return base;
}

int DayOfYear(int year, int month, int day, int add) {
    int v = DayOfYearOffset(year, month, day) + add;
    if (IsLeapYear(year)) {
        if (v > 60) return v - 1;
        if (v == 60) return 366;
    }
    return v;
}

std::uint32_t DateToMinutes(const PackedDateTime& t) {
    if (t.year < 1980) return 0;
    std::uint32_t days = 0;
    for (int y = 1980; y < t.year; ++y) days += IsLeapYear(y) ? 366 : 365;
    days += static_cast<std::uint32_t>(DayOfYearOffset(t.year, t.month, t.day));
    return (days * 24 + t.hour) * 60 + t.minute - 1440;
}

void MinutesToDate(PackedDateTime& t, std::uint32_t minutes) {
    t.minute = static_cast<std::uint8_t>(minutes % 60);
    t.hour = static_cast<std::uint8_t>((minutes / 60) % 24);
    std::uint32_t d = minutes / 1440;
    int year = 1980;
    for (;;) {
        std::uint32_t len = IsLeapYear(year) ? 366 : 365;
        if (d < len) break;
        d -= len;
        ++year;
    }
    SetFebruaryLength(year);
    int month = 1;
    while (month < 12 && d >= g_monthLength[month]) d -= g_monthLength[month++];
    t.year = static_cast<std::uint16_t>(year);
    t.month = static_cast<std::uint8_t>(month);
    t.day = static_cast<std::uint8_t>(d + 1);
}

int IsValidYYMMDD(const char* text) {
    if (!text || std::strlen(text) != 6) return 0;
    for (int i = 0; i < 6; ++i)
        if (text[i] < '0' || text[i] > '9') return 0;
    int yy = (text[0] - '0') * 10 + (text[1] - '0');
    int mm = (text[2] - '0') * 10 + (text[3] - '0');
    int dd = (text[4] - '0') * 10 + (text[5] - '0');
    if (mm < 1 || mm > 12) return 0;
    int year = yy < 50 ? 2000 + yy : 1900 + yy;
    return dd <= DaysInMonth(year, mm) ? 1 : 0;
}

void AddHours(DateTimeRecord& r, int n) {
    PackedDateTime p{};
    p.year = static_cast<std::uint16_t>(std::clamp(r.year, 0, 65535));
    p.month = static_cast<std::uint8_t>(r.month);
    p.day = static_cast<std::uint8_t>(r.day);
    p.hour = static_cast<std::uint8_t>(r.hour);
    p.minute = static_cast<std::uint8_t>(r.minute);
    long long m = static_cast<long long>(DateToMinutes(p)) + static_cast<long long>(n) * 60;
    if (m < 0) m = 0;  // before 1980: no defined result, stay at the start
    if (m > 0xFFFFFFFFLL) m = 0xFFFFFFFFLL;
    MinutesToDate(p, static_cast<std::uint32_t>(m));
    r = WithDate(r, p);
}

void AddDays(DateTimeRecord& r, int n) { AddHours(r, n * 24); }
void AddWeeks(DateTimeRecord& r, int n) { AddDays(r, n * 7); }

void AddMonths(DateTimeRecord& r, int n) {
    int m = (r.month - 1) + n;
    if (m >= 0) {
        r.year += m / 12;
        r.month = m % 12 + 1;
    } else {
        int back = (11 - m) / 12;
        r.year -= back;
        r.month = m + 12 * back + 1;
    }
    // The day is clamped to the last day of the new month.
    r.day = std::min(r.day, DaysInMonth(r.year, r.month));
}

void AddYears(DateTimeRecord& r, int n) { AddMonths(r, n * 12); }

void SetFirstDayOfWeek(int mondayIsFirst) {
    g_week.mondayFirst = mondayIsFirst != 0;
    for (int d = 0; d < 7; ++d) g_week.index[d] = g_week.mondayFirst ? (d + 6) % 7 : d;
    g_week.offset = g_week.index[3];
}

bool IsMondayFirst() { return g_week.mondayFirst; }

int WeekdayIndexOf(int sundayBasedDay) { return g_week.index[((sundayBasedDay % 7) + 7) % 7]; }

int DateToDayNumber(long* dayNumber, int year, int month, int day) {
    if (year < kFirstYear || year > kLastYear || month < 1 || month > 12 || day < 1) return 0;
    if (day > DaysInMonth(year, month)) return 0;
    long y = year - kBaseYear;
    int mm = month >= 3 ? month - 3 : month + 9;
    if (month < 3) --y;
    *dayNumber = day + y / 4 - y / 100 + y / 400 + 365 * y + kDaysBeforeMarchMonth[mm] + g_week.offset - 1;
    return 1;
}

int DayNumberToDate(long dayNumber, int* year, int* month, int* day) {
    if (dayNumber < g_week.offset) return 0;
    long d = dayNumber - g_week.offset;
    long cycles = d / 146097;
    d %= 146097;
    long centuries = std::min(d / 36524, 3L);
    d -= centuries * 36524;
    long quads = d / 1461;
    d %= 1461;
    long years = std::min(d / 365, 3L);
    d -= years * 365;
    int mm = MarchMonthOfDay(static_cast<int>(d));
    int y = static_cast<int>(kBaseYear + cycles * 400 + centuries * 100 + quads * 4 + years);
    *day = static_cast<int>(d - kDaysBeforeMarchMonth[mm] + 1);
    *month = mm < 10 ? mm + 3 : mm - 9;
    *year = mm >= 10 ? y + 1 : y;
    return 1;
}

int WeekdayOfDayNumber(long dayNumber) { return static_cast<int>(dayNumber % 7); }

int TimeToMinutes(long long* minutes, long dayNumber, int hour, int minute) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59) return 0;
    *minutes = (static_cast<long long>(dayNumber) * 24 + hour) * 60 + minute;
    return 1;
}

int DateTimeToMinutes(long long* minutes, int year, int month, int day, int hour, int minute) {
    long dn = 0;
    if (!DateToDayNumber(&dn, year, month, day)) return 0;
    return TimeToMinutes(minutes, dn, hour, minute);
}

int MinutesToDayTime(long long minutes, long* dayNumber, int* hour, int* minute) {
    *dayNumber = static_cast<long>(minutes / 1440);
    *hour = static_cast<int>((minutes % 1440) / 60);
    *minute = static_cast<int>(minutes % 60);
    return 1;
}

int WeekNumberOfDayNumber(long dayNumber, int* week) {
    long end = dayNumber + 6 - WeekdayOfDayNumber(dayNumber);
    int y = 0, m = 0, d = 0;
    if (!DayNumberToDate(end, &y, &m, &d)) return 0;
    for (;;) {
        long first = 0;
        if (!DateToDayNumber(&first, y, 1, 2)) return 0;
        // Week 1 is the first week with at least four days in the year.
        int idx = WeekdayOfDayNumber(first);
        first = idx >= 5 ? first + 7 - idx : first - idx;
        if (end >= first) {
            *week = static_cast<int>((end - first) / 7 + 1);
            return 1;
        }
        --y;
    }
}

int WeekAndWeekday(int year, int month, int day, int* weekIndex, int* weekdayIndex) {
    long dn = 0;
    int week = 0;
    if (!DateToDayNumber(&dn, year, month, day) || !WeekNumberOfDayNumber(dn, &week)) return 0;
    *weekdayIndex = WeekdayOfDayNumber(dn);
    *weekIndex = week - 1;
    return 1;
}

int WeekIndexOfRecord(const DateTimeRecord& r) {
    int week = 0, wd = 0;
    if (r.year < 1997 || !WeekAndWeekday(r.year, r.month, r.day, &week, &wd)) return -1;
    return week;
}

int WeekdayNumberOfRecord(const DateTimeRecord& r) {
    int week = 0, wd = 0;
    if (r.year < 1997 || !WeekAndWeekday(r.year, r.month, r.day, &week, &wd)) return 0;
    return wd + 1;
}

std::uint32_t NextResetMinutes(const ResetSchedule& s, const DateTimeRecord& now, int slack) {
    auto minutesOf = [](int year, int month, int day, int hour, int minute) -> long long {
        if (year < 1980) return 0;
        PackedDateTime p{};
        p.year = static_cast<std::uint16_t>(std::min(year, 65535));
        p.month = static_cast<std::uint8_t>(month);
        p.day = static_cast<std::uint8_t>(std::min(day, DaysInMonth(year, month)));
        p.hour = static_cast<std::uint8_t>(hour);
        p.minute = static_cast<std::uint8_t>(minute);
        return DateToMinutes(p);
    };
    const int hour = std::clamp(s.hour, 0, 23), minute = std::clamp(s.minute, 0, 59);
    const long long limit = minutesOf(now.year, now.month, now.day, now.hour, now.minute) + slack;
    long long c = minutesOf(now.year, now.month, now.day, hour, minute);
    switch (s.interval) {
    case 1: {
        int today = GregorianDayOfWeek(now.year, now.month, now.day);
        int want = ((s.weekday % 7) + 7) % 7;
        c += static_cast<long long>((want - today + 7) % 7) * 1440;
        if (c < limit) c += 7 * 1440;
        break;
    }
    case 2: {
        int day = std::clamp(s.day, 1, 31);
        c = minutesOf(now.year, now.month, day, hour, minute);
        if (c < limit) {
            int y = now.month == 12 ? now.year + 1 : now.year;
            int m = now.month == 12 ? 1 : now.month + 1;
            c = minutesOf(y, m, day, hour, minute);
        }
        break;
    }
    case 3: {
        int month = std::clamp(s.month, 1, 12), day = std::clamp(s.day, 1, 31);
        c = minutesOf(now.year, month, day, hour, minute);
        if (c < limit) c = minutesOf(now.year + 1, month, day, hour, minute);
        break;
    }
    default:
        if (c < limit) c += 1440;
        break;
    }
    return static_cast<std::uint32_t>(std::clamp<long long>(c, 0, 0xFFFFFFFFLL));
}

}  // namespace tg
