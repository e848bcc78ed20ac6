// The one clock of the designer: date macros, shifts, counter names, the
// counter reset schedule and the print log read the local time through here,
// so that tests pin it.
#pragma once
#include <windows.h>

namespace tg {

struct LocalDateTime {
    int year = 0, month = 0, day = 0;
    int dayOfWeek = 0;  // 0 = Sunday, as the Windows local time counts
    int hour = 0, minute = 0, second = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual LocalDateTime Now() = 0;
};

// The Windows local time.
class SystemClock : public Clock {
public:
    LocalDateTime Now() override;
};

// Always the same moment.
class FixedClock : public Clock {
public:
    explicit FixedClock(const LocalDateTime& moment = {}) : moment_(moment) {}
    void Set(const LocalDateTime& moment) { moment_ = moment; }
    LocalDateTime Now() override { return moment_; }

private:
    LocalDateTime moment_;
};

// The clock in use; null restores the system clock. The clock is not owned.
void SetClock(Clock* clock);
Clock& CurrentClock();
LocalDateTime ClockNow();
// Pins the clock to one moment (the day of the week is computed).
void SetFixedClock(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

// 0 = Sunday ... 6 = Saturday for any Gregorian date.
int GregorianDayOfWeek(int year, int month, int day);

// The Windows form of a moment (no milliseconds) and back.
SYSTEMTIME ToSystemTime(const LocalDateTime& t);
LocalDateTime FromSystemTime(const SYSTEMTIME& t);

}  // namespace tg
