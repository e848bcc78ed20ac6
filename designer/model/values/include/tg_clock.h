// The one clock of the value engine: every date macro, shift, counter name
// and reset moment reads the local time through here, so tests pin it.
#pragma once
#include <functional>

namespace tg {

struct LocalDateTime {
    int year = 0, month = 0, day = 0;
    int dayOfWeek = 0;  // 0 = Sunday, as the Windows local time counts
    int hour = 0, minute = 0, second = 0;
};

using ClockFn = std::function<LocalDateTime()>;

// An empty function restores the Windows local clock.
void SetClock(ClockFn clock);
// Pins the clock to one moment (the day of the week is computed).
void SetFixedClock(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
LocalDateTime ClockNow();

// 0 = Sunday ... 6 = Saturday for any Gregorian date.
int GregorianDayOfWeek(int year, int month, int day);

}  // namespace tg
