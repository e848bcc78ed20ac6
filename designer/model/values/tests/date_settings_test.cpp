#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "test_env.h"
#include "tg_calendar.h"
#include "tg_date_macros.h"
#include "tg_date_settings.h"

using namespace tg;

namespace {
std::string Expand(const std::string& text) {
    std::string s = text;
    ExpandDateCodes(s);
    return s;
}
}  // namespace

TEST(DateChange, DailyChangeWithAndWithoutKeepFlag) {
    tgvtest::DateEnv env("date_change_daily");
    struct Case { const char* text; int h, m; const char* out; } cases[] = {
        {"<<dRD10600DD>>", 5, 59, "09"}, {"<<dRD10600DD>>", 6, 0, "10"},
        {"<<dRD00600DD>>", 5, 59, "10"}, {"<<dRD00600DD>>", 6, 0, "11"},
        {"<<dDD>>", 23, 59, "10"},  // a macro without an R code changes nothing
    };
    for (const auto& c : cases) {
        SetFixedClock(2024, 3, 10, c.h, c.m, 0);
        EXPECT_EQ(Expand(c.text), c.out) << c.text << " " << c.h << ":" << c.m;
    }
}

TEST(DateChange, WeeklyAndMonthlyRules) {
    tgvtest::DateEnv env("date_change_weekly", "[FirstDay]\r\nMondayIsFirst=1\r\n");
    SetFixedClock(2024, 3, 4, 9, 0, 0);  // Monday
    EXPECT_EQ(Expand("<<dRW050000DD>>"), "08");
    EXPECT_EQ(Expand("<<dRW150000DD.MM>>"), "01.03");
    SetFixedClock(2024, 3, 8, 13, 0, 0);  // Friday after the change time
    EXPECT_EQ(Expand("<<dRW051200DD>>"), "15");
    EXPECT_EQ(Expand("<<dRW051400DD>>"), "08");
    SetFixedClock(2024, 4, 1, 9, 0, 0);
    EXPECT_EQ(Expand("<<dRM0310000DDMM>>"), "3105");
    EXPECT_EQ(Expand("<<dRM1310000DDMM>>"), "3103");
    SetFixedClock(2024, 4, 15, 9, 0, 0);
    EXPECT_EQ(Expand("<<dRM0150800DDMM>>"), "1505");
}

TEST(DateChange, ImpossibleRulesCountAsNoRule) {
    tgvtest::DateEnv env("date_change_bad", "[FirstDay]\r\nMondayIsFirst=1\r\n");
    SetFixedClock(2024, 3, 4, 9, 0, 0);
    EXPECT_EQ(Expand("<<dRW090000DD>>"), "04");
    EXPECT_EQ(Expand("<<dRW000000DD>>"), "04");
    EXPECT_EQ(Expand("<<dRM0320000DD>>"), "04");
    EXPECT_EQ(Expand("<<dRM0000000DD>>"), "04");
    EXPECT_EQ(Expand("<<dRW05DD>>"), "04");  // digits missing
    SetFixedClock(1990, 3, 4, 9, 0, 0);
    EXPECT_EQ(Expand("<<dRW050000DD>>"), "04");
    SetFixedClock(1970, 3, 4, 9, 0, 0);
    EXPECT_EQ(Expand("<<dRM0310000DD>>"), "04");
}

TEST(DateSettings, ShiftsAroundMidnight) {
    tgvtest::DateEnv env("shifts",
                         "[Shifts]\r\nNumberOfShiftCodes=3\r\nShiftName1=A\r\nShiftStart1=600\r\n"
                         "ShiftName2=B\r\nShiftStart2=1400\r\nShiftName3=C\r\nShiftStart3=2200\r\n");
    struct Case { int h, m; const char* code; } cases[] = {
        {23, 59, "C"}, {0, 0, "C"}, {5, 59, "C"}, {6, 0, "A"}, {13, 59, "A"}, {14, 0, "B"}, {22, 0, "C"},
    };
    for (const auto& c : cases) {
        SetFixedClock(2024, 3, 5, c.h, c.m, 0);
        EXPECT_EQ(Expand("<<dS>>"), c.code) << c.h << ":" << c.m;
    }
    DriverShiftTable t{};
    ASSERT_EQ(GetShiftTable(&t), 1);
    EXPECT_EQ(t.count, 3u);
    EXPECT_EQ(t.entries[0].startHour, 6u);
    EXPECT_STREQ(t.entries[2].code, "C");
    EXPECT_EQ(std::memcmp(t.entries[3].code, "        ", 8), 0);
}

TEST(DateSettings, SpellingsFromOwnSectionsAndLanguageFiles) {
    tgvtest::DateEnv env("spellings",
                         "[FirstDay]\r\nMondayIsFirst=1\r\n"
                         "[OwnSpelling]\r\nNumberOfOwnSpelledMonths=2\r\nOwnSpelledMonth1=Dansk\r\n"
                         "NumberOfOwnSpelledDays=1\r\nOwnSpelledDay1=Dansk\r\n"
                         "[Dansk/Months]\r\nMonth3=Marts\r\n[Dansk/Days]\r\nDay2=Tirsdag\r\n"
                         "[Daycodes]\r\nDay2=X\r\n");
    tgvtest::DateEnv::WriteText(env.dir + "\\deutsch.lng",
                                "[texts]\r\nIDS_JANUARY=\"Januar\"\r\nIDS_MARCH=\"Maerz\"\r\n"
                                "IDS_MONDAY=\"Montag\"\r\nIDS_TUESDAY=\"Dienstag\"\r\n");
    SetFixedClock(2024, 3, 5, 12, 0, 0);
    EXPECT_EQ(Expand("<<dNN!(ini1)>>"), "MARTS");
    EXPECT_EQ(Expand("<<dAa!(ini1)>>"), "Tirsdag");
    EXPECT_EQ(Expand("<<dNNN(ini3)>>"), "???");
    EXPECT_EQ(Expand("<<dNn!(ini3)>>"), "???????????");
    EXPECT_EQ(Expand("<<dNn!(deutsch) Aa!(deutsch)>>"), "Maerz Dienstag");
    EXPECT_EQ(Expand("<<dNn!(nosuchfile)>>"), "March");
    EXPECT_EQ(Expand("<<dC>>"), "X");
    EXPECT_EQ(GetDayCode(1), 'A');
}

TEST(DateSettings, SundayFirstNamesAndDriverRecords) {
    tgvtest::DateEnv env("sunday_first",
                         "[DateChange]\r\nChangeAtTime=1430\r\nChangeMode=1\r\nChangeWeekday=9\r\n");
    EXPECT_EQ(GetDayName(0, ""), "Sunday");
    EXPECT_EQ(GetDayCodeForWeekday(1), 'G');
    EXPECT_EQ(GetDayCodeForWeekday(2), 'A');
    DriverDateChange dc{};
    GetDateChangeRule(&dc);
    EXPECT_EQ(dc.hour, 14);
    EXPECT_EQ(dc.minute, 30);
    EXPECT_EQ(dc.mode, 1);
    EXPECT_EQ(dc.dayOrWeekday, 1);  // out-of-range weekday reads as Monday
    DriverDayNames names{};
    names.selector = 0;
    GetDayOrMonthNames(&names);
    EXPECT_STREQ(names.names[0], "Sunday");
    EXPECT_STREQ(names.names[6], "Saturday");
    DriverDayCodes codes{};
    GetDayCodes(&codes);
    EXPECT_STREQ(codes.codes, "ABCDEFG");
}
