// label.ini through the settings table and the profile keys.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "oracle.h"
#include "tg_app_state.h"
#include "tg_clock.h"
#include "tg_settings.h"

namespace {

// Checks how label.ini and the program's option records are turned into each other, and how the
// next counter reset is worked out. A test starts from reset program state, writes a small ini
// file into one shared directory, calls a reader and inspects the records. Writers are checked
// through the Windows profile call instead of the program's own reader, so one mistake cannot hide
// in both directions. The reset tests also install a clock that answers from a global time, and
// take it out again before they end.
std::string Dir() {
    static std::string d = tgtest::TempDir("shell_settings");
    return d;
}

// The stream closes on return, so the text is on disk before the caller uses the path. A file of
// the same name is replaced.
std::string Ini(const char* name, const std::string& text) {
    std::string p = Dir() + "\\" + name;
    std::ofstream f(p, std::ios::binary);
    f << text;
    return p;
}

// The marker text keeps an absent key apart from an empty value. The path must be a full one,
// because the profile call looks for a bare file name in the Windows directory.
std::string Key(const std::string& path, const char* section, const char* key) {
    char buf[300];
    GetPrivateProfileStringA(section, key, "<missing>", buf, sizeof buf, path.c_str());
    return buf;
}

// Rows are compared with the settings table by index, so a row added to or moved in the table has
// to be added or moved here too. The third text is what the writer produces, hence colours in
// their RGB(...) form.
struct Row {
    const char* section;
    const char* key;
    const char* written;   // the default as written back
};

// Every row of the table with its default, in table order.
const Row kRows[] = {
    {"Database", "ServerProgram", ""}, {"DDEserver", "ServerName", ""}, {"DDEserver", "ServerTopic", ""},
    {"FormatCharacters", "FORMCHAR_ACCEPTALL", "_"}, {"FormatCharacters", "FORMCHAR_ALPHANUM", "\\"},
    {"FormatCharacters", "FORMCHAR_UPPERCASE", "|"}, {"FormatCharacters", "FORMCHAR_SIGNEDDECDIGIT", "~"},
    {"FormatCharacters", "FORMCHAR_DECDIGIT", "^"}, {"VIEW", "ViewMode", ""}, {"VIEW", "ShowCoordinates", "0"},
    {"VIEW", "ShowCrossHair", "0"}, {"VIEW", "ShowGrid", "0"}, {"VIEW", "ShowRuler", "0"},
    {"VIEW", "ShowFieldStatus", "0"}, {"VIEW", "ShowFieldBorder", "0"}, {"VIEW", "CommandToolbar", "0"},
    {"VIEW", "ViewToolbar", "0"}, {"VIEW", "ViewDocked", "0"}, {"VIEW", "CommandDocked", "0"},
    {"VIEW", "SaveScreenPos", "0"}, {"VIEW", "Metric", "0"}, {"VIEW", "WindowlikeToolbar", "0"},
    {"Logging", "LogFile", ""}, {"Logging", "LogPrint", "0"}, {"Logging", "LogVarFields", "0"},
    {"Logging", "LogPrinter", "0"}, {"Logging", "LogStart", "0"}, {"Logging", "LogStop", "0"},
    {"Logging", "AutoSaveInterval", "0"}, {"Options", "SortFieldByName", "0"}, {"Options", "DefaultBarcode", "101"},
    {"Options", "ActivateSpooler", "1"}, {"Options", "AlwaysAllowProgramExit", "1"},
    {"Options", "AlwaysRequireEditPassword", "0"}, {"Options", "DisplayPrinterAlias", "0"},
    {"Options", "AllowPrintToDiffPrinters", "0"}, {"Options", "DoNotRememberPrintQty", "0"},
    {"Options", "SkipCode128FncWhenCopy", "1"}, {"Options", "PrintToMany", "0"}, {"Options", "EnableMirror", "0"},
    {"Options", "Alwaysalloweditlabel", "0"}, {"Options", "ResetInterval", "0"}, {"Options", "Hour", "0"},
    {"Options", "Minute", "0"}, {"Options", "Weekday", "0"}, {"Options", "Day", "0"}, {"Options", "Month", "0"},
    {"NextResetCounterTime", "ResetTime", "0"}, {"Color", "DialogBackground", "RGB(192,192,192)"},
    {"Color", "Dialog2Background", "RGB(255,255,128)"}, {"Color", "PrintStatusText", "RGB(255,0,0)"},
    {"Color", "StartupDialogBackground", "RGB(0,0,255)"}, {"Color", "StartupDialogText", "RGB(255,255,0)"},
    {"Color", "DefaultDialogBackground", "1"}, {"Color", "DefaultDialog2Background", "1"},
    {"Color", "DefaultPrintStatusText", "1"}, {"Color", "DefaultStartupDialogBackground", "1"},
    {"Color", "DefaultStartupDialogText", "1"},
};

class Settings : public ::testing::Test {
protected:
    void SetUp() override { tg::ResetProgramState(); }
};

TEST_F(Settings, EveryRowReadsItsDefaultAndWritesItBack) {
    const tg::SettingEntry* t = tg::SettingsTable();
    int n = 0;
    // A null section ends the table. The limit inside the loop stops a longer table from reading
    // past the 58 rows of kRows.
    for (; t[n].section; ++n) {
        ASSERT_LT(n, 58);
        EXPECT_STREQ(t[n].section, kRows[n].section) << n;
        EXPECT_STREQ(t[n].key, kRows[n].key) << n;
    }
    EXPECT_EQ(n, 58);
    // Put junk everywhere, then read an empty file: every default comes back.
    std::memset(static_cast<void*>(&tg::Options()), 0x55, sizeof(tg::OptionsRecord));
    std::string empty = Ini("empty.ini", "");
    // A null section name selects the whole table. The empty file exists, so the read reports 1
    // and puts defaults in place of the junk.
    ASSERT_EQ(tg::ReadSettingsTable(empty.c_str(), t, nullptr), 1);
    std::string out = Dir() + "\\written.ini";
    // The output must hold only what this write produces, so a file from an earlier run is removed
    // first.
    DeleteFileA(out.c_str());
    ASSERT_EQ(tg::WriteSettingsTable(out.c_str(), t, nullptr), 1);
    for (const Row& r : kRows) EXPECT_EQ(Key(out, r.section, r.key), r.written) << r.section << "/" << r.key;
    EXPECT_EQ(tg::Options().dialogBackground, RGB(192, 192, 192));
    EXPECT_EQ(tg::Options().startupDialogText, RGB(255, 255, 0));
}

// A missing file differs from an empty one: it returns 0 and applies no defaults, so 77 stays.
TEST_F(Settings, MissingFileKeepsTheValues) {
    tg::Options().defaultBarcode = 77;
    EXPECT_EQ(tg::ReadSettingsTable((Dir() + "\\nope.ini").c_str(), tg::SettingsTable(), nullptr), 0);
    EXPECT_EQ(tg::Options().defaultBarcode, 77u);
}

TEST_F(Settings, ValuesAndMalformedValues) {
    // The colour lines fail in different ways: two parts instead of three, text after the bracket,
    // a wrong word in front. Each falls back to its own default, while the first line shows that
    // lower case and blanks before a number are accepted.
    std::string p = Ini("values.ini",
                        "[Color]\nDialogBackground=rgb( 10, 20,30)\nDialog2Background=RGB(10,20)\n"
                        "PrintStatusText=RGB(1,2,3)x\nStartupDialogText=HSV(1,2,3)\n"
                        "[FormatCharacters]\nFORMCHAR_ALPHANUM=#abc\n"
                        "[VIEW]\nShowGrid=yes\nShowRuler= 1\nShowCoordinates=-3\n"
                        "[DDEserver]\nServerName=" + std::string(100, 'n') + "\n"
                        "[Options]\nDefaultBarcode=12 \nHour=x7\n");
    ASSERT_EQ(tg::ReadSettingsTable(p.c_str(), tg::SettingsTable(), nullptr), 1);
    const tg::OptionsRecord& o = tg::Options();
    EXPECT_EQ(o.dialogBackground, RGB(10, 20, 30));
    EXPECT_EQ(o.dialog2Background, RGB(255, 255, 128));   // its default text
    EXPECT_EQ(o.printStatusText, RGB(255, 0, 0));
    EXPECT_EQ(o.startupDialogText, RGB(255, 255, 0));
    // The file has no FORMCHAR_ACCEPTALL key, so the default applies. Of "#abc" only the first
    // character is taken.
    EXPECT_EQ(o.maskChars[0], '_');
    EXPECT_EQ(o.maskChars[1], '#');
    // The table has five FORMCHAR rows, so the sixth mask character has no key and must still be
    // 0xA4 after the read.
    EXPECT_EQ(static_cast<unsigned char>(o.maskChars[5]), 0xA4);
    // The table reads this key as a number, so "yes" gives 0. The flag reader further down turns
    // the same text into 1.
    EXPECT_EQ(o.showGrid, 0u);
    EXPECT_EQ(o.showRuler, 1u);
    // The field is unsigned; the cast shows that the minus sign survived the reading.
    EXPECT_EQ(static_cast<std::int32_t>(o.showCoordinates), -3);
    // Of the 100 characters in the file 79 are kept, the rest being cut.
    EXPECT_EQ(std::string(o.serverName), std::string(79, 'n'));
    EXPECT_EQ(o.defaultBarcode, 12u);
    EXPECT_EQ(o.hour, 0u);
    // Flag keys read one by one: on unless exactly "0".
    tg::ReadViewSettings(p.c_str());
    // Same file, other rule: ReadViewSettings replaces the 0 from the table read, so the order of
    // the two calls decides the final value.
    EXPECT_EQ(o.showGrid, 1u);
    std::string flags = Ini("flags.ini", "[F]\nzero=0\nzeros=00\nempty=\nno=no\n");
    // Neither 0 nor 1, so a call that left the flag alone would be noticed.
    std::uint32_t f = 9;
    tg::ReadFlagKey("F", "zero", &f, flags.c_str());
    EXPECT_EQ(f, 0u);
    for (const char* k : {"zeros", "empty", "no"}) {
        tg::ReadFlagKey("F", k, &f, flags.c_str());
        EXPECT_EQ(f, 1u) << k;
    }
    // For an absent key the flag comes from the default text, which is "0" unless the caller
    // passes another.
    tg::ReadFlagKey("F", "missing", &f, flags.c_str());
    EXPECT_EQ(f, 0u);
    tg::ReadFlagKey("F", "missing", &f, flags.c_str(), "1");
    EXPECT_EQ(f, 1u);
}

TEST_F(Settings, MalformedColourKeepsTheDefault) {
    std::string p = Ini("colour.ini", "[Color]\nDialogBackground=RGB(10,20)\n");
    // A colour that is neither the file's nor the default, so the result shows that the malformed
    // text brings in the table's default and does not leave the old value standing.
    tg::Options().dialogBackground = RGB(1, 1, 1);
    ASSERT_EQ(tg::ReadSettingsTable(p.c_str(), tg::SettingsTable(), "Color"), 1);
    EXPECT_EQ(tg::Options().dialogBackground, RGB(192, 192, 192));
}

TEST_F(Settings, ColourTexts) {
    // Blanks may stand before a number but not before the bracket or a comma. All three numbers
    // and the closing bracket are required, and 256 is out of range.
    struct { const char* text; bool ok; COLORREF c; } cases[] = {
        {"RGB(0,0,0)", true, 0},         {"rgb(255,255,255)", true, RGB(255, 255, 255)},
        {"RGB(  1,  2,  3)", true, RGB(1, 2, 3)}, {"RGB (1,2,3)", false, 0}, {"RGB(1 ,2,3)", false, 0},
        {"RGB(1,2,3", false, 0},         {"RGB(,2,3)", false, 0},         {"RGB(256,0,0)", false, 0},
        {"", false, 0},
    };
    for (const auto& c : cases) {
        COLORREF got = 0;
        EXPECT_EQ(tg::ParseColorText(c.text, &got), c.ok) << c.text;
        // The output is compared only after a success; what it holds after a refusal is left open
        // here.
        if (c.ok) {
            EXPECT_EQ(got, c.c) << c.text;
        }
    }
}

TEST_F(Settings, OneSectionOnlyIsWrittenIntoTheFile) {
    std::string p = Ini("section.ini", "[Options]\nHour=5\n[NextResetCounterTime]\nResetTime=1\n");
    tg::Options().resetTime = 12345;
    // Memory says 9 and the file says 5. The file must keep its 5, because only the named section
    // is written.
    tg::Options().hour = 9;
    ASSERT_EQ(tg::WriteSettingsTable(p.c_str(), tg::SettingsTable(), "NextResetCounterTime"), 1);
    EXPECT_EQ(Key(p, "NextResetCounterTime", "ResetTime"), "12345");
    EXPECT_EQ(Key(p, "Options", "Hour"), "5");
    EXPECT_EQ(Key(p, "Color", "DialogBackground"), "<missing>");
}

TEST_F(Settings, UnreadableFileIsNotOverwritten) {
    std::string p = Ini("locked.ini", "[Keep]\nthis=1\n");
    // Share mode 0 makes every other open fail while the handle lives. The writer then cannot read
    // the present content and has to give up with 0; treating the file as empty would lose [Keep].
    HANDLE lock = CreateFileA(p.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    EXPECT_EQ(tg::WriteSettingsTable(p.c_str(), tg::SettingsTable(), nullptr), 0);
    // Has to happen before the checks, since the profile call could not open the file either.
    CloseHandle(lock);
    EXPECT_EQ(Key(p, "Keep", "this"), "1");
    EXPECT_EQ(Key(p, "Color", "DialogBackground"), "<missing>");
}

TEST_F(Settings, OptionSettingsDeriveUnitAndViewMode) {
    std::string p = Ini("options.ini", "[VIEW]\nMetric=1\nViewMode=REALSIZE\n[Directories]\nLabelDirectory=C:\\L\n");
    tg::ReadOptionSettings(p.c_str());
    // The unit has no key of its own; it follows from Metric, where 1 means millimetres.
    EXPECT_EQ(tg::Options().unit, tg::kUnitMillimetre);
    EXPECT_EQ(tg::Options().viewModeCode, tg::kViewRealSize);
    EXPECT_STREQ(tg::Options().labelDirectory, "C:\\L");
    // Writing goes the other way: Metric and ViewMode must come from the changed unit and mode
    // code, not from the 1 and REALSIZE read earlier.
    tg::Options().unit = tg::kUnitInch;
    tg::Options().viewModeCode = tg::kViewWholeLabel;
    tg::WriteOptionSettings(p.c_str());
    EXPECT_EQ(Key(p, "VIEW", "Metric"), "0");
    EXPECT_EQ(Key(p, "VIEW", "ViewMode"), "ALL");
    EXPECT_EQ(Key(p, "Directories", "LabelDirectory"), "C:\\L");
    // SaveScreenPos switched in the options stays switched when the view
    // keys are written next.
    for (std::uint32_t on : {1u, 0u}) {
        // The view writer runs second, so an outdated copy of the flag on its side would overwrite
        // the value just written. Both directions are tried, as one value alone could be right by
        // chance.
        tg::Options().saveScreenPos = on;
        tg::WriteOptionSettings(p.c_str());
        tg::SaveViewSettings(p.c_str());
        EXPECT_EQ(Key(p, "VIEW", "SaveScreenPos"), on ? "1" : "0");
    }
}

TEST_F(Settings, ViewSettingsAndScreenPosition) {
    std::string p = Ini("view.ini",
                        "[VIEW]\nViewMode=ALL\nMetric=0\nSaveScreenPos=1\nScreenPos=10, 20,300,400\n"
                        "CommandToolPos=5,6\nCommandToolColumns=3\nViewToolPos=7\nViewToolColumns=x\n");
    // Preset values that the file must not disturb: ViewToolPos has one number instead of two, and
    // ViewToolColumns has none.
    tg::Toolbars().viewX = 99;
    tg::Toolbars().viewColumns = 98;
    tg::ReadViewSettings(p.c_str());
    EXPECT_EQ(tg::App().viewMode, tg::kViewWholeLabel);
    EXPECT_EQ(tg::App().savedViewMode, tg::kViewWholeLabel);
    EXPECT_EQ(tg::App().unit, tg::kUnitInch);
    const tg::MainWindowRect& r = tg::SavedWindowRect();
    // The saved rectangle counts as valid because all four numbers are present; the blank before
    // 20 does no harm. With three numbers, as below, the mark is cleared again.
    EXPECT_EQ(r.valid, 1u);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.bottom, 400);
    EXPECT_EQ(tg::Toolbars().commandX, 5);
    EXPECT_EQ(tg::Toolbars().commandY, 6);
    EXPECT_EQ(tg::Toolbars().commandColumns, 3);
    EXPECT_EQ(tg::Toolbars().viewX, 99);
    EXPECT_EQ(tg::Toolbars().viewColumns, 98);
    tg::ParseScreenPos("1,2,3");
    EXPECT_EQ(tg::SavedWindowRect().valid, 0u);
    tg::ParseScreenPos((std::string(250, '7') + ",1,2,3").c_str());   // an overlong item is cut, not overrun
    EXPECT_EQ(tg::SavedWindowRect().valid, 0u);

    std::string out = Ini("saved.ini", "");
    tg::Options().showRuler = 1;
    // View mode and unit still come from view.ini, read above, and only the ruler flag was changed
    // since. The new file therefore shows ALL, 1 and 0.
    tg::SaveViewSettings(out.c_str());
    EXPECT_EQ(Key(out, "VIEW", "ViewMode"), "ALL");
    EXPECT_EQ(Key(out, "VIEW", "ShowRuler"), "1");
    EXPECT_EQ(Key(out, "VIEW", "Metric"), "0");
}

TEST_F(Settings, RecentFiles) {
    tg::AddRecentFile("C:\\LABELS\\A.LBL");
    // Paths are stored in lower case, and adding one marks the list as changed.
    EXPECT_STREQ(tg::RecentFiles().entries[0], "c:\\labels\\a.lbl");
    EXPECT_EQ(tg::RecentFiles().changed, 1u);
    tg::RecentFiles().changed = 0;
    // The path is already at the top, in whatever case it is given, so the list does not count as
    // changed.
    tg::AddRecentFile("C:\\LABELS\\A.LBL");
    EXPECT_EQ(tg::RecentFiles().changed, 0u);
    // Nine names go in, newest first: f8 ends in slot 0 and f1 in slot 7, which pushes f0 and the
    // first path further back than the slots checked here.
    for (int i = 0; i < 9; ++i) tg::AddRecentFile(("f" + std::to_string(i)).c_str());
    EXPECT_STREQ(tg::RecentFiles().entries[0], "f8");
    EXPECT_STREQ(tg::RecentFiles().entries[7], "f1");
    // An empty name is ignored and takes no slot.
    tg::AddRecentFile("");
    EXPECT_STREQ(tg::RecentFiles().entries[0], "f8");
    std::string p = Ini("recent.ini", "");
    tg::WriteRecentFiles(p.c_str());
    // The list is emptied so that what is checked next can only come from the file. Slot 3 is f5,
    // counting down from f8.
    tg::RecentFiles() = tg::RecentFileList{};
    tg::ReadRecentFiles(p.c_str());
    EXPECT_STREQ(tg::RecentFiles().entries[3], "f5");
}

// NowClock reads this on each call, so a test moves the time by assigning here, with no need to
// install the clock again.
SYSTEMTIME g_now;
struct NowClock : tg::Clock {
    tg::LocalDateTime Now() override { return tg::FromSystemTime(g_now); }
};

// The weekday is taken as given, not worked out from the date, so the caller must pass the right
// one where it matters. Sunday is 0, as in SYSTEMTIME; seconds stay 0.
SYSTEMTIME At(int y, int mo, int d, int dow, int h, int mi) {
    SYSTEMTIME t{};
    t.wYear = static_cast<WORD>(y);
    t.wMonth = static_cast<WORD>(mo);
    t.wDay = static_cast<WORD>(d);
    t.wDayOfWeek = static_cast<WORD>(dow);
    t.wHour = static_cast<WORD>(h);
    t.wMinute = static_cast<WORD>(mi);
    return t;
}

// Monthly and yearly resets move by the calendar, not by a month's or a
// year's length: January into February, and the leap days.
TEST_F(Settings, ResetDatesFollowTheCalendarInJanuaryAndLeapYears) {
    // Interval 2 is monthly and uses only the day, 3 is yearly and uses month and day. The last
    // three numbers are the expected date. In the first row 06:00 on 31 January has passed by
    // 09:00, so February is next, and its lack of a 31st brings the day down to 28.
    struct Case {
        std::uint32_t interval, month, day;
        SYSTEMTIME now;
        int y, m, d;
    } cases[] = {
        {2, 0, 31, At(2023, 1, 31, 2, 9, 0), 2023, 2, 28},    // past today's moment: February's last day
        {2, 0, 31, At(2024, 1, 31, 3, 9, 0), 2024, 2, 29},    // in a leap year the 29th
        {2, 0, 15, At(2023, 1, 20, 5, 9, 0), 2023, 2, 15},
        {2, 0, 31, At(2023, 1, 5, 4, 9, 0), 2023, 1, 31},     // still ahead this month
        {2, 0, 30, At(2024, 2, 10, 6, 9, 0), 2024, 2, 29},    // clamped within this month
        {3, 3, 1, At(2024, 3, 2, 6, 9, 0), 2025, 3, 1},       // a leap year does not add 366 days
        {3, 2, 29, At(2024, 3, 1, 5, 9, 0), 2025, 2, 28},
        {3, 1, 10, At(2023, 1, 20, 5, 9, 0), 2024, 1, 10},
        {3, 2, 29, At(2024, 1, 20, 6, 9, 0), 2024, 2, 29},
    };
    NowClock clock;
    tg::SetClock(&clock);
    for (const Case& c : cases) {
        tg::OptionsRecord o{};
        o.resetInterval = c.interval;
        o.month = c.month;
        o.day = c.day;
        // The reset is due at 06:00 while the cases run at 09:00, so a reset day equal to today
        // has already passed.
        o.hour = 6;
        o.minute = 0;
        g_now = c.now;
        // The weekday is passed as 0 whatever the date, since the count of minutes depends on date
        // and time alone.
        const std::uint32_t want = tg::MinutesSince1980(At(c.y, c.m, c.d, 0, 6, 0));
        EXPECT_EQ(tg::NextResetTime(o, 1), want) << c.now.wYear << "-" << c.now.wMonth << "-" << c.now.wDay;
    }
    // The moment stored in label.ini is the same calendar date.
    std::string p = Ini("reset_january.ini", "");
    g_now = At(2023, 1, 31, 2, 9, 0);
    tg::Options().resetInterval = 2;
    tg::Options().day = 31;
    tg::Options().hour = 6;
    tg::Options().minute = 0;
    // A stored moment of 0 lies in the past, so the save has to work out a new one and report 1.
    tg::Options().resetTime = 0;
    EXPECT_EQ(tg::SaveNextResetTime(p.c_str()), 1);
    const std::uint32_t feb28 = tg::MinutesSince1980(At(2023, 2, 28, 0, 6, 0));
    EXPECT_EQ(tg::Options().resetTime, feb28);
    EXPECT_EQ(Key(p, "NextResetCounterTime", "ResetTime"), std::to_string(feb28));
    tg::SetClock(nullptr);
}

TEST_F(Settings, NextCounterResetMoment) {
    NowClock clock;
    tg::SetClock(&clock);
    EXPECT_EQ(tg::MinutesSince1980(At(1980, 1, 1, 2, 0, 0)), 0u);
    // The 366 days of 1980 make 527040 minutes, and one more minute gives 527041.
    EXPECT_EQ(tg::MinutesSince1980(At(1981, 1, 1, 4, 0, 1)), 366u * 1440u + 1u);   // 1980 is a leap year
    tg::OptionsRecord o{};
    o.hour = 6;
    o.minute = 30;
    // Wednesday 16 December 2026, 06:30.
    g_now = At(2026, 12, 16, 3, 6, 30);
    std::uint32_t today = tg::MinutesSince1980(g_now);
    // Now is exactly the reset time. With 0 as the last argument this moment still counts; with 1
    // the result is the following one, 1440 minutes later.
    EXPECT_EQ(tg::NextResetTime(o, 0), today);
    EXPECT_EQ(tg::NextResetTime(o, 1), today + 1440);
    o.resetInterval = 1;
    o.weekday = 0;
    // From Wednesday, day 3, to Sunday, day 0 of the next week, is four days.
    EXPECT_EQ(tg::NextResetTime(o, 0), today + 4 * 1440);
    o.weekday = 3;
    // The weekday is today's and the time is now, so asking for a later moment goes a full week
    // ahead.
    EXPECT_EQ(tg::NextResetTime(o, 1), today + 7 * 1440);
    o.resetInterval = 2;
    o.day = 10;
    // The 10th was six days ago, so the reset moves on by December's 31 days to 10 January, 25
    // days from now.
    EXPECT_EQ(tg::NextResetTime(o, 0), today - 6 * 1440 + 31 * 1440);
    o.resetInterval = 3;
    o.month = 12;
    o.day = 17;
    EXPECT_EQ(tg::NextResetTime(o, 0), today + 1440);

    std::string p = Ini("reset.ini", "");
    tg::Options().hour = 6;
    tg::Options().minute = 30;
    // One minute ahead of now: the stored moment is not yet due, so nothing is replaced and the
    // call returns 0.
    tg::Options().resetTime = today + 1;
    EXPECT_EQ(tg::SaveNextResetTime(p.c_str()), 0);
    // A moment equal to now is due. The interval is still 0 after the reset of the state, which
    // means daily, so the new moment is a day later.
    tg::Options().resetTime = today;
    EXPECT_EQ(tg::SaveNextResetTime(p.c_str()), 1);
    EXPECT_EQ(tg::Options().resetTime, today + 1440);
    EXPECT_EQ(Key(p, "NextResetCounterTime", "ResetTime"), std::to_string(today + 1440));
    // Only the reset moment is written; the other options in memory, such as the hour, must not
    // reach the file.
    EXPECT_EQ(Key(p, "Options", "Hour"), "<missing>");
    // The clock is a local object and was installed by address, so it must be removed before the
    // test returns.
    tg::SetClock(nullptr);
}

TEST_F(Settings, NextListItem) {
    char out[32];
    // Blanks are dropped inside an item as well as around it, so "  1 2 " gives "12". The result
    // points just past the separator, ready for the next call.
    const char* rest = tg::NextListItem("  1 2 ,x", out, ',');
    EXPECT_STREQ(out, "12");
    EXPECT_STREQ(rest, "x");
    rest = tg::NextListItem(rest, out, ',');
    EXPECT_STREQ(out, "x");
    // After the last item the rest is an empty string, not null, so it can be handed in again.
    EXPECT_STREQ(rest, "");
    char small[3];
    // Three bytes leave room for two characters and the terminator, so the item is cut to "ab".
    tg::NextListItem("abcdef;g", small, ';', sizeof small);
    EXPECT_STREQ(small, "ab");
}

}  // namespace
