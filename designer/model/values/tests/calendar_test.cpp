#include <gtest/gtest.h>

#include "tg_calendar.h"
#include "tg_model_no_program.h"
#include "tg_values_no_program.h"
#include "tg_refresh_no_program.h"
#include "tg_references_no_program.h"
#include "tg_each_test.h"

// Every seam this program links starts each test installed with its
// no-program base; fixtures install their fakes over them.
static const bool kSeamsInstalled = tgtest::InstallBeforeEachTest<tg::NoProgramModel, tg::NoProgramValues, tg::NoProgramRefresh, tg::NoProgramReferences>();

using namespace tg;

namespace {
DateTimeRecord Rec(int y, int m, int d, int h = 0, int mi = 0) { return DateTimeRecord{d, 0, m, y, h, mi, 0}; }
}  // namespace

TEST(Calendar, SixDigitDates) {
    struct Case { const char* text; int valid; } cases[] = {
        {"240229", 1}, {"230229", 0}, {"991231", 1}, {"491231", 1}, {"240100", 1},
        {"241301", 0}, {"2401011", 0}, {"240001", 0}, {"24013a", 0}, {"", 0}, {"000229", 1}, {"500229", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(IsValidYYMMDD(c.text), c.valid) << c.text;
}

TEST(Calendar, MonthMovesClampTheDay) {
    struct Case { DateTimeRecord from; int months; int y, m, d; } cases[] = {
        {Rec(2024, 1, 31), 1, 2024, 2, 29}, {Rec(2023, 1, 31), 1, 2023, 2, 28}, {Rec(2024, 3, 31), 1, 2024, 4, 30},
        {Rec(2024, 1, 15), -1, 2023, 12, 15}, {Rec(2024, 2, 29), 12, 2025, 2, 28}, {Rec(2024, 5, 10), -29, 2021, 12, 10},
    };
    for (auto& c : cases) {
        AddMonths(c.from, c.months);
        EXPECT_EQ(c.from.year, c.y);
        EXPECT_EQ(c.from.month, c.m);
        EXPECT_EQ(c.from.day, c.d);
    }
}

TEST(Calendar, HourMovesCrossMonthEnds) {
    DateTimeRecord r = Rec(2023, 2, 28, 23, 30);
    AddHours(r, 24);
    EXPECT_EQ(r.month, 3);
    EXPECT_EQ(r.day, 1);
    EXPECT_EQ(r.hour, 23);
    EXPECT_EQ(r.minute, 30);
    r = Rec(2024, 1, 1, 0, 0);
    AddDays(r, -1);
    EXPECT_EQ(r.year, 2023);
    EXPECT_EQ(r.day, 31);
    PackedDateTime p{1980, 1, 1, 0, 0, 0, 0};
    EXPECT_EQ(DateToMinutes(p), 0u);
    p.year = 1979;
    EXPECT_EQ(DateToMinutes(p), 0u);
}

TEST(Calendar, DayOfYearCountsLikeACommonYear) {
    EXPECT_EQ(DayOfYear(2024, 2, 29, 0), 366);
    EXPECT_EQ(DayOfYear(2024, 3, 1, 0), 60);
    EXPECT_EQ(DayOfYear(2023, 3, 1, 0), 60);
    EXPECT_EQ(DayOfYearOffset(2024, 12, 31), 366);
}

TEST(Calendar, WeekNumbersFollowTheFourDayRule) {
    SetFirstDayOfWeek(1);
    int week = 0, wd = 0;
    ASSERT_TRUE(WeekAndWeekday(2024, 12, 31, &week, &wd));
    EXPECT_EQ(week + 1, 1);
    ASSERT_TRUE(WeekAndWeekday(2021, 1, 1, &week, &wd));
    EXPECT_EQ(week + 1, 53);
    ASSERT_TRUE(WeekAndWeekday(2024, 1, 1, &week, &wd));
    EXPECT_EQ(wd, 0);
    EXPECT_EQ(week + 1, 1);
    SetFirstDayOfWeek(0);
    ASSERT_TRUE(WeekAndWeekday(2024, 1, 7, &week, &wd));
    EXPECT_EQ(wd, 0);
    EXPECT_EQ(WeekdayNumberOfRecord(Rec(2024, 1, 7)), 1);
    EXPECT_EQ(WeekdayNumberOfRecord(Rec(1996, 1, 7)), 0);
    EXPECT_EQ(WeekIndexOfRecord(Rec(1996, 1, 7)), -1);
}

TEST(Calendar, DayNumbersRoundTripAndRefuseOutsideTheRange) {
    SetFirstDayOfWeek(1);
    long dn = 0;
    EXPECT_EQ(DateToDayNumber(&dn, 1581, 12, 31), 0);
    EXPECT_EQ(DateToDayNumber(&dn, 2023, 2, 29), 0);
    ASSERT_EQ(DateToDayNumber(&dn, 1582, 1, 1), 1);
    for (int y : {1582, 1900, 2000, 2024, 2100, 9366}) {
        for (int m = 1; m <= 12; ++m) {
            int last = DaysInMonth(y, m);
            for (int d : {1, last}) {
                int yy = 0, mm = 0, dd = 0;
                ASSERT_EQ(DateToDayNumber(&dn, y, m, d), 1);
                ASSERT_EQ(DayNumberToDate(dn, &yy, &mm, &dd), 1);
                EXPECT_EQ(yy * 10000 + mm * 100 + dd, y * 10000 + m * 100 + d);
            }
        }
    }
    ASSERT_EQ(DateToDayNumber(&dn, 2024, 3, 6), 1);  // a Wednesday
    EXPECT_EQ(WeekdayOfDayNumber(dn), 2);
    long long minutes = 0;
    EXPECT_EQ(TimeToMinutes(&minutes, dn, 24, 0), 0);
}

TEST(Calendar, NextResetMovesByTheCalendar) {
    struct Case { ResetSchedule s; DateTimeRecord now; int slack; int y, m, d, h, mi; } cases[] = {
        {{0, 1, 1, 0, 6, 30}, Rec(2024, 3, 5, 6, 30), 0, 2024, 3, 5, 6, 30},
        {{0, 1, 1, 0, 6, 30}, Rec(2024, 3, 5, 6, 30), 1, 2024, 3, 6, 6, 30},
        {{1, 1, 1, 0, 0, 0}, Rec(2024, 3, 6, 12, 0), 0, 2024, 3, 10, 0, 0},
        {{2, 1, 31, 0, 8, 0}, Rec(2024, 1, 31, 9, 0), 0, 2024, 2, 29, 8, 0},
        {{2, 1, 31, 0, 8, 0}, Rec(2024, 4, 1, 9, 0), 0, 2024, 4, 30, 8, 0},
        {{2, 1, 15, 0, 8, 0}, Rec(2024, 12, 20, 9, 0), 0, 2025, 1, 15, 8, 0},
        {{3, 3, 1, 0, 0, 0}, Rec(2024, 3, 2, 0, 0), 0, 2025, 3, 1, 0, 0},
        {{3, 2, 29, 0, 0, 0}, Rec(2024, 3, 2, 0, 0), 0, 2025, 2, 28, 0, 0},
        {{3, 1, 1, 0, 0, 0}, Rec(2023, 6, 1, 0, 0), 0, 2024, 1, 1, 0, 0},
    };
    for (const auto& c : cases) {
        PackedDateTime want{static_cast<std::uint16_t>(c.y), static_cast<std::uint8_t>(c.m), static_cast<std::uint8_t>(c.d),
                            0, static_cast<std::uint8_t>(c.h), static_cast<std::uint8_t>(c.mi), 0};
        EXPECT_EQ(NextResetMinutes(c.s, c.now, c.slack), DateToMinutes(want))
            << c.y << "-" << c.m << "-" << c.d;
    }
}
