#include "tg_clock.h"

#include <windows.h>

namespace tg {
namespace {
ClockFn& CurrentClock() {
    static ClockFn clock;
    return clock;
}
}  // namespace

void SetClock(ClockFn clock) { CurrentClock() = std::move(clock); }

int GregorianDayOfWeek(int year, int month, int day) {
    static const int shift[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (month < 1 || month > 12) return 0;
    int y = month < 3 ? year - 1 : year;
    int w = (y + y / 4 - y / 100 + y / 400 + shift[month - 1] + day) % 7;
    return w < 0 ? w + 7 : w;
}

void SetFixedClock(int year, int month, int day, int hour, int minute, int second) {
    LocalDateTime t;
    t.year = year;
    t.month = month;
    t.day = day;
    t.dayOfWeek = GregorianDayOfWeek(year, month, day);
    t.hour = hour;
    t.minute = minute;
    t.second = second;
    SetClock([t] { return t; });
}

LocalDateTime ClockNow() {
    if (CurrentClock()) return CurrentClock()();
    SYSTEMTIME st;
    GetLocalTime(&st);
    LocalDateTime t;
    t.year = st.wYear;
    t.month = st.wMonth;
    t.day = st.wDay;
    t.dayOfWeek = st.wDayOfWeek;
    t.hour = st.wHour;
    t.minute = st.wMinute;
    t.second = st.wSecond;
    return t;
}

}  // namespace tg
