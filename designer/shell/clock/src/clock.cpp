#include "tg_clock.h"

#include "tg_localtime.h"

namespace tg {
namespace {

Clock*& Installed() {
    static Clock* clock = nullptr;
    return clock;
}

SystemClock& TheSystemClock() {
    static SystemClock clock;
    return clock;
}

}  // namespace

LocalDateTime SystemClock::Now() {
    int r[kTimeFieldCount];
    GetLocalTimeRecord(r);
    LocalDateTime t;
    t.year = r[kTimeYear];
    t.month = r[kTimeMonth];
    t.day = r[kTimeDay];
    t.dayOfWeek = r[kTimeDayOfWeek];
    t.hour = r[kTimeHour];
    t.minute = r[kTimeMinute];
    t.second = r[kTimeSecond];
    return t;
}

void SetClock(Clock* clock) { Installed() = clock; }

Clock& CurrentClock() { return Installed() ? *Installed() : TheSystemClock(); }

LocalDateTime ClockNow() { return CurrentClock().Now(); }

int GregorianDayOfWeek(int year, int month, int day) {
    static const int shift[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (month < 1 || month > 12) return 0;
    int y = month < 3 ? year - 1 : year;
    int w = (y + y / 4 - y / 100 + y / 400 + shift[month - 1] + day) % 7;
    return w < 0 ? w + 7 : w;
}

void SetFixedClock(int year, int month, int day, int hour, int minute, int second) {
    static FixedClock pinned;
    LocalDateTime t;
    t.year = year;
    t.month = month;
    t.day = day;
    t.dayOfWeek = GregorianDayOfWeek(year, month, day);
    t.hour = hour;
    t.minute = minute;
    t.second = second;
    pinned.Set(t);
    SetClock(&pinned);
}

SYSTEMTIME ToSystemTime(const LocalDateTime& t) {
    SYSTEMTIME s{};
    s.wYear = static_cast<WORD>(t.year);
    s.wMonth = static_cast<WORD>(t.month);
    s.wDay = static_cast<WORD>(t.day);
    s.wDayOfWeek = static_cast<WORD>(t.dayOfWeek);
    s.wHour = static_cast<WORD>(t.hour);
    s.wMinute = static_cast<WORD>(t.minute);
    s.wSecond = static_cast<WORD>(t.second);
    return s;
}

LocalDateTime FromSystemTime(const SYSTEMTIME& s) {
    LocalDateTime t;
    t.year = s.wYear;
    t.month = s.wMonth;
    t.day = s.wDay;
    t.dayOfWeek = s.wDayOfWeek;
    t.hour = s.wHour;
    t.minute = s.wMinute;
    t.second = s.wSecond;
    return t;
}

}  // namespace tg
