#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "test_env.h"
#include "tg_calendar.h"
#include "tg_date_macros.h"

using namespace tg;

namespace {

std::string Expand(const std::string& text, int* result = nullptr) {
    std::string s = text;
    int r = ExpandDateCodes(s);
    if (result) *result = r;
    return s;
}

class DateMacros : public ::testing::Test {
protected:
    tgvtest::DateEnv env{"date_macros", "[FirstDay]\r\nMondayIsFirst=1\r\n"};
};

}  // namespace

TEST_F(DateMacros, EveryCodeWordOnATuesdayInMarch) {
    SetFixedClock(2024, 3, 5, 14, 7, 9);
    struct Case { const char* macro; const char* out; } cases[] = {
        {"YYYY", "2024"}, {"NNN", "MAR"},      {"AAA", "TUE"},  {"NN!", "MARCH"}, {"AA!", "TUESDAY"},
        {"JJJ", "065"},   {"jjj", "064"},      {"ZZZ", "065"},  {"zzz", "064"},   {"DD", "05"},
        {"MM", "03"},     {"YY", "24"},        {"hh", "14"},    {"mm", "07"},     {"ss", "09"},
        {"AA", "TU"},     {"WW", "10"},        {"NN", "MA"},    {"JJ", "65"},     {"jj", "64"},
        {"ZZ", "65"},     {"zz", "64"},        {"RD00000", ""}, {"RW020000", ""}, {"RM0050000", ""},
        {"U", "2"},       {"C", "B"},          {"Y", "4"},      {"S", "??????????"}, {"D", "5"},
        {"W", "10"},      {"M", "3"},          {"J", "65"},     {"j", "64"},      {"Z", "65"},
        {"z", "64"},
    };
    ASSERT_EQ(sizeof cases / sizeof cases[0], 36u);
    for (size_t i = 0; i < 36; ++i) {
        const DateCodeWord& w = kDateCodeWords[i];
        ASSERT_EQ(std::strncmp(cases[i].macro, w.word, std::strlen(w.word)), 0) << i;
        size_t len = 0;
        EXPECT_EQ(ParseDateCodeWord(w.word, 0, &len), w.id) << w.word;
        EXPECT_EQ(len, std::strlen(w.word));
        EXPECT_EQ(Expand(std::string("<<d") + cases[i].macro + ">>"), cases[i].out) << cases[i].macro;
    }
    EXPECT_EQ(kDateCodeWords[36].word, nullptr);
    EXPECT_EQ(kDateCodeWords[36].id, -1);
}

TEST_F(DateMacros, FormatsAndOffsets) {
    struct Case { int y, m, d; const char* text; const char* out; } cases[] = {
        {2024, 3, 5, "<<dDD.MM.YYYY>>", "05.03.2024"},
        {2024, 3, 5, "<<dD.M.Y>>", "5.3.4"},
        {2023, 1, 31, "<<dMM+1DD>>", "0228"},
        {2023, 1, 31, "<<dDD+1MM>>", "0102"},
        {2023, 12, 30, "<<dJJJ+10YYYY>>", "0092024"},
        {2024, 1, 5, "<<dZZZ+10>>", "015"},
        {2024, 1, 5, "<<dJJJ+10>>", "015"},
        {2024, 1, 5, "<<dZZZ+10DD>>", "01505"},
        {2024, 3, 5, "<<dNNN>>/<<dNnn>>/<<dnnn>>/<<dNn!>>", "MAR/Mar/mar/March"},
        {2024, 3, 1, "<<dJJJ jjj>>", "061 060"},
        {2024, 2, 29, "<<djjj>>", "366"},
        {2024, 3, 5, "<<d19YY>> <<d20YY>> <<d\"19\"YY>>", "2024 2024 2024"},
        {2024, 3, 5, "<<dDD+0>>", "05+0"},
        {2024, 3, 5, "<<dDD", "05"},
        {2024, 3, 5, "<<d\"Day\" DD>>", "Day 05"},
        {2024, 3, 5, "<<dYYYY-1 MM-3>>", "2022 12"},
        {2024, 3, 5, "<<dWW+1>>", "11"},
        {1996, 3, 5, "<<dWW W U>>", "00 0 0"},
    };
    for (const auto& c : cases) {
        SetFixedClock(c.y, c.m, c.d, 12, 0, 0);
        int r = 0;
        EXPECT_EQ(Expand(c.text, &r), c.out) << c.text;
        EXPECT_EQ(r, 1);
    }
}

TEST_F(DateMacros, TextsWithoutMacros) {
    SetFixedClock(2024, 3, 5);
    int r = 1;
    EXPECT_EQ(Expand("ab<<xcd", &r), "abcd");
    EXPECT_EQ(r, 0);
    EXPECT_EQ(Expand("plain", &r), "plain");
    EXPECT_EQ(r, 0);
    EXPECT_EQ(Expand("", &r), "");
    EXPECT_EQ(r, 0);
}

TEST_F(DateMacros, ExpansionStaysInsideTheBuffer) {
    SetFixedClock(2024, 3, 5);
    char buf[40];
    std::strcpy(buf, "<<dAA!AA!AA!AA!AA!AA!AA!AA!>>");
    ASSERT_EQ(ExpandDateCodes(buf, sizeof buf), 1);
    EXPECT_EQ(std::strlen(buf), 39u);
    EXPECT_EQ(std::string(buf).substr(0, 14), "TUESDAYTUESDAY");
    std::string big;
    for (int i = 0; i < 40; ++i) big += "<<dNN!NN!>>";
    ExpandDateCodes(big);
    EXPECT_LE(big.size(), kDateTextMax);
}

TEST_F(DateMacros, MaskAndCaseHelpers) {
    SetFixedClock(2024, 3, 5);
    std::string v = "12";
    ExpandDateCodesInMask(v, "^^-^^");
    EXPECT_EQ(v, "12-00");
    v = "12345";
    ExpandDateCodesInMask(v, "^^-^^");
    EXPECT_EQ(v, "12-45");
    v = "x";
    ExpandDateCodesInMask(v, "_<<dDD>>|");
    EXPECT_EQ(v, "x05A");
    v = "keep";
    ExpandDateCodesInMask(v, "");
    EXPECT_EQ(v, "keep");
    std::string t = "batch <<dmm>> x";
    UppercaseOutsideDateCodes(t);
    EXPECT_EQ(t, "BATCH <<dmm>> X");
    EXPECT_EQ(GetDayShiftInMacro("<<dMM+2DD+12>>"), 12);
    EXPECT_EQ(GetMonthShiftInMacro("<<dMM+2DD+12>>"), 2);
    EXPECT_EQ(GetDayShiftInMacro("<<dDD-3>>"), 0);
    EXPECT_EQ(GetDayShiftInMacro("<<dDD+>>"), 0);
}

TEST_F(DateMacros, DateCodeInfoRecordsTheLastMacro) {
    SetFixedClock(2024, 3, 5, 14, 7, 9);
    DateCodeInfo info{};
    EXPECT_EQ(GetTextDateCodeInfo(&info, "no macro"), 0);
    ASSERT_EQ(GetTextDateCodeInfo(&info, "<<dDD+1>>"), 1);
    EXPECT_EQ(info.year, 2024);
    EXPECT_EQ(info.day, 6);
    EXPECT_EQ(info.dayOfWeek, 2);  // the clock's Tuesday; offsets do not update it
    EXPECT_EQ(info.hour, 14);
    EXPECT_EQ(info.second, 9);
    SetFirstDayOfWeek(0);
    ASSERT_EQ(GetTextDateCodeInfo(&info, "<<dAAA>>"), 1);
    EXPECT_EQ(info.dayOfWeek, 3);  // Tuesday counted from Sunday
}
