#include "tg_localtime.h"

#include <windows.h>

namespace tg {

void GetLocalTimeRecord(int record[kTimeFieldCount]) {
    SYSTEMTIME t;
    GetLocalTime(&t);
    record[kTimeDay] = t.wDay;
    record[kTimeDayOfWeek] = t.wDayOfWeek;
    record[kTimeMonth] = t.wMonth;
    record[kTimeYear] = t.wYear;
    record[kTimeHour] = t.wHour;
    record[kTimeMinute] = t.wMinute;
    record[kTimeSecond] = t.wSecond;
}

}  // namespace tg
