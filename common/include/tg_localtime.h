// The local-time record the shell and the drivers hand around: seven ints in
// the order day, day of week (0 = Sunday), month, year, hour, minute, second.
#pragma once

namespace tg {

enum LocalTimeField {
    kTimeDay = 0,
    kTimeDayOfWeek = 1,
    kTimeMonth = 2,
    kTimeYear = 3,
    kTimeHour = 4,
    kTimeMinute = 5,
    kTimeSecond = 6,
    kTimeFieldCount = 7,
};

void GetLocalTimeRecord(int record[kTimeFieldCount]);

}  // namespace tg
