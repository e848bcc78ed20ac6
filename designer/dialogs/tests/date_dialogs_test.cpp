// The DATES dialog's split of a field text into its elements and the text
// composed again from them, and the date settings it holds until its OK.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../src/date_pending.h"
#include "test_env.h"
#include "tg_calendar.h"
#include "tg_date_dialogs.h"
#include "tg_date_macros.h"
#include "tg_date_settings.h"

namespace {

// Reduces the entries to their texts, in order, so that a whole split can be compared with one
// list.
std::vector<std::string> Texts(const tg::DateComposition& c) {
    std::vector<std::string> out;
    for (const tg::DateEntry& e : c.entries) out.push_back(e.text);
    return out;
}

TEST(DatesSplit, TheFirstMacroIsSplitIntoItsElementsAndComposedAgain) {
    // Only the first macro is split: in the row with two, the second stays whole in the suffix.
    // Text without a macro goes entirely to the prefix and leaves no entries.
    const struct {
        const char* text;
        const char* prefix;
        std::vector<std::string> entries;
        const char* suffix;
        bool rollover;
    } cases[] = {
        {"Batch <<dYY+1MM>> end", "Batch ", {"YY", "+1", "MM"}, " end", false},
        {"<<dDD\"-\">>", "", {"DD", "\"-\""}, "", false},
        {"<<dDD.MM.YYYY>>", "", {"DD", ".", "MM", ".", "YYYY"}, "", false},
        {"<<dNnn(ini1)+2DD>>x<<dMM>>", "", {"Nnn(ini1)", "+2", "DD"}, "x<<dMM>>", false},
        {"<<dDD\"lot\"MM>>", "", {"DD", "\"lot\"", "MM"}, "", false},
        {"<<dRD10600DD>>", "", {"DD"}, "", true},
        {"plain text", "plain text", {}, "", false},
    };
    for (const auto& c : cases) {
        const tg::DateComposition got = tg::SplitDateText(c.text);
        EXPECT_EQ(got.prefix, c.prefix) << c.text;
        EXPECT_EQ(Texts(got), c.entries) << c.text;
        EXPECT_EQ(got.suffix, c.suffix) << c.text;
        // The date-change code at the head of a macro shows up as this flag and not as an entry,
        // so RD10600DD lists DD alone.
        EXPECT_EQ(got.rollover, c.rollover) << c.text;
        // The split may lose nothing, not even what the entries don't show: composing must give
        // back the text character for character, with the date-change code and the quotes.
        EXPECT_EQ(tg::ComposeDateText(got), c.text) << "composed again";
    }
}

TEST(DatesSplit, AWordKeepsItsSpellingArgumentAndLiteralsShowInSingleQuotes) {
    const tg::DateComposition c = tg::SplitDateText("<<dAaa(dem)\"-\">>");
    ASSERT_EQ(c.entries.size(), 2u);
    // The argument is kept apart without its brackets, while the entry's text still carries them,
    // as Nnn(ini1) does in the table above.
    EXPECT_EQ(c.entries[0].argument, "dem");
    EXPECT_EQ(tg::DateEntryShown(c.entries[1]), "'-'");
}

// In these cases the first argument gives the number of letters, a 1 in the second makes them
// small, and a 1 in the third turns J into Z.
TEST(DatesSplit, TheJulianSettingsChooseTheInsertedWord) {
    EXPECT_EQ(tg::JulianWord(3, 0, 0), "JJJ");
    EXPECT_EQ(tg::JulianWord(2, 1, 0), "jj");
    EXPECT_EQ(tg::JulianWord(1, 0, 1), "Z");
    EXPECT_EQ(tg::JulianWord(1, 1, 1), "z");
}

std::string FileText(const std::string& path) {
    // Binary mode keeps each carriage return, so the comparisons hold byte for byte. A file that
    // can't be opened reads as an empty text.
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

void AppendText(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary | std::ios::app);
    f << text;
}

std::string Expanded(const std::string& text) {
    // The expansion works in place, so it is given a copy and the caller's text stays usable for
    // the next call.
    std::string s = text;
    tg::ExpandDateCodes(s);
    return s;
}

TEST(DatesPending, ReadsSeeTheEditsOverLabelIniAndLabelIniStaysAsItWas) {
    const std::string text =
        "[Shifts]\r\nNumberOfShiftCodes=2\r\nShiftName1=A\r\nShiftName2=B\r\n[Daycodes]\r\nDay1=LONGCODE\r\n";
    tgvtest::DateEnv env("dates_pending_read", text);
    tg::PendingDateSettings p = tg::PendingDateSettings::FromEngine();
    // The section and key are spelt differently from label.ini on purpose: the edit has to cover
    // ShiftName1 there and not stand beside it as a second key.
    p.Write("shifts", "SHIFTNAME1", "X");
    p.DeleteKey("Shifts", "ShiftName2");
    p.Write("OwnSpelling", "NumberOfOwnSpelledDays", 3);
    // The size counts the closing zero, as it does for the Windows profile functions, so a size of
    // 3 leaves two characters of LONGCODE.
    const struct {
        const char* section;
        const char* key;
        int size;
        const char* want;
    } reads[] = {
        {"Shifts", "ShiftName1", 260, "X"},          // an edit, in any case of the names
        {"Shifts", "ShiftName2", 260, "none"},       // a deleted key reads as missing
        {"Shifts", "NumberOfShiftCodes", 260, "2"},  // an untouched key from label.ini
        {"Daycodes", "Day1", 3, "LO"},               // cut to the room as the profile functions do
        {"OwnSpelling", "NumberOfOwnSpelledDays", 260, "3"},
    };
    for (const auto& r : reads) EXPECT_EQ(p.Read(r.section, r.key, "none", r.size), r.want) << r.key;
    EXPECT_EQ(p.ReadInt("OwnSpelling", "NumberOfOwnSpelledDays", 0), 3);
    EXPECT_EQ(p.ReadInt("Shifts", "NumberOfShiftCodes", 0), 2);
    // A deleted key gives the caller's default, although label.ini still holds a value for it.
    EXPECT_EQ(p.ReadInt("Shifts", "ShiftName2", 7), 7);
    // Deleting the section also hides keys that were never edited: NumberOfShiftCodes is still 2
    // in the file but must now read as missing.
    p.DeleteSection("Shifts");
    EXPECT_EQ(p.Read("Shifts", "NumberOfShiftCodes", "gone"), "gone");
    EXPECT_EQ(p.ReadInt("Shifts", "NumberOfShiftCodes", -1), -1);
    p.Write("Shifts", "ShiftName1", "Y");
    EXPECT_EQ(p.Read("Shifts", "ShiftName1"), "Y") << "a key set again after its section went";
    // All the edits above lived in memory only. The file is compared with the full original text,
    // so one stray write would show.
    EXPECT_EQ(FileText(env.ini), text);
}

// Monday 4 March 2024, 23:00; label.ini: shift "A" all day, weeks from Sunday.
constexpr char kShiftA[] = "[Shifts]\r\nNumberOfShiftCodes=1\r\nShiftName1=A\r\nShiftStart1=600\r\n";
// Three codes with quoted blanks between them give the shift, the day code and the weekday number
// in one string: A A 2 before the edits and N Q 1 with them.
constexpr char kShiftCodeAndWeekday[] = "<<dS\" \"C\" \"U>>";

// Edits that make the night shift "N", Monday's code "Q" and Monday the
// first day of the week.
tg::PendingDateSettings NightShiftMondayFirst() {
    tg::PendingDateSettings p = tg::PendingDateSettings::FromEngine();
    // The deletion has to come before the writes below. It clears the old shift keys, and made
    // afterwards it would take the new ones with it.
    p.DeleteSection("Shifts");
    p.Write("Shifts", "NumberOfShiftCodes", 1);
    p.Write("Shifts", "ShiftName1", "N");
    // The clock in these tests stands at 23:00, after this start at 22:00.
    p.Write("Shifts", "ShiftStart1", 2200);
    p.Write("Daycodes", "Day1", "Q");
    p.Write("FirstDay", "MondayIsFirst", 1);
    // These members are set beside the keys. The Julian mode and the rule have no key in the file
    // expected after a commit, yet the engine must report them.
    p.mondayFirst = true;
    p.julianMode = 1;
    p.rule.mode = 1;
    return p;
}

TEST(DatesPending, TheEngineSeesThePendingSettingsOnlyWhileTheyAreInForce) {
    tgvtest::DateEnv env("dates_pending_force", kShiftA);
    tg::SetFixedClock(2024, 3, 4, 23, 0, 0);
    const tg::PendingDateSettings p = NightShiftMondayFirst();
    EXPECT_EQ(Expanded(kShiftCodeAndWeekday), "A A 2");
    {
        // The settings hold for the life of this object, so the inner block decides when they end
        // and the checks after it see the old ones again.
        tg::PendingInForce shown(p);
        EXPECT_EQ(Expanded(kShiftCodeAndWeekday), "N Q 1");
        EXPECT_EQ(tg::GetJulianMode(), 1);
        EXPECT_EQ(tg::GetDateChangeRuleState().mode, 1);
        // A macro's own date-change code moves the rule only while in force.
        EXPECT_EQ(Expanded("<<dRM0010000DD>>"), "01");
    }
    // Each setting is asked for separately, because the shift text, the first weekday, the Julian
    // mode and the rule could each be left behind on its own.
    EXPECT_EQ(Expanded(kShiftCodeAndWeekday), "A A 2");
    EXPECT_FALSE(tg::IsMondayFirst());
    EXPECT_EQ(tg::GetJulianMode(), 0);
    EXPECT_EQ(tg::GetDateChangeRuleState().mode, 0);
    EXPECT_EQ(FileText(env.ini), kShiftA);
}

TEST(DatesPending, CommitWritesTheEditsInOrderBesideOtherKeysAndPutsThemInForce) {
    tgvtest::DateEnv env("dates_pending_commit",
                         std::string(kShiftA) + "[Other]\r\nkey=kept\r\n[Mine/Days]\r\nDay1=x\r\n");
    tg::SetFixedClock(2024, 3, 4, 23, 0, 0);
    tg::PendingDateSettings p = NightShiftMondayFirst();
    p.DeleteSection("Mine/Days");
    // Deleting a key that isn't there must neither fail the commit nor disturb the other key of
    // that section.
    p.DeleteKey("Other", "absent");
    // Another program's key, written while the edits were pending.
    AppendText(env.ini, "[Late]\r\nkey=also kept\r\n");
    ASSERT_TRUE(p.Commit());
    // The deleted shift section comes back at the end with its new keys, followed by the others in
    // the order they were edited. The late section survives, so the commit works on the file as it
    // is now and not on an earlier copy.
    EXPECT_EQ(FileText(env.ini),
              "[Other]\r\nkey=kept\r\n[Late]\r\nkey=also kept\r\n"
              "[Shifts]\r\nNumberOfShiftCodes=1\r\nShiftName1=N\r\nShiftStart1=2200\r\n"
              "[Daycodes]\r\nDay1=Q\r\n[FirstDay]\r\nMondayIsFirst=1\r\n");
    EXPECT_EQ(Expanded(kShiftCodeAndWeekday), "N Q 1");
    EXPECT_EQ(tg::GetJulianMode(), 1);
    EXPECT_EQ(tg::GetDateChangeRuleState().mode, 1);
}

TEST(DatesPending, ACommitThatCannotWriteLabelIniPutsNothingInForce) {
    tgvtest::DateEnv env("dates_pending_held", kShiftA);
    tg::SetFixedClock(2024, 3, 4, 23, 0, 0);
    const tg::PendingDateSettings p = NightShiftMondayFirst();
    // A share mode of 0 keeps everyone else from opening the file while this handle is open, so
    // the commit can't write.
    HANDLE held = CreateFileA(env.ini.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(p.Commit());
    // The handle must be closed before the file is read, or the comparison would meet the same
    // lock.
    CloseHandle(held);
    EXPECT_EQ(FileText(env.ini), kShiftA);
    EXPECT_EQ(Expanded(kShiftCodeAndWeekday), "A A 2");
    EXPECT_FALSE(tg::IsMondayFirst());
    // The failed commit used nothing up: p is const and still holds the edits, so a second try
    // succeeds.
    ASSERT_TRUE(p.Commit()) << "the same edits, once the file is free";
    EXPECT_EQ(Expanded(kShiftCodeAndWeekday), "N Q 1");
}

TEST(DatesPending, OnlyDeletionsInAMissingLabelIniWriteNoFile) {
    tgvtest::DateEnv env("dates_pending_missing");
    // The environment may have made the file, so it is removed to start from a missing one.
    DeleteFileA(env.ini.c_str());
    tg::PendingDateSettings p = tg::PendingDateSettings::FromEngine();
    p.DeleteSection("Shifts");
    // There is nothing to delete, and that counts as success. No empty label.ini may be left
    // behind.
    EXPECT_TRUE(p.Commit());
    EXPECT_EQ(GetFileAttributesA(env.ini.c_str()), INVALID_FILE_ATTRIBUTES);
    // The earlier deletion is still pending in p, and together with this first real write the file
    // is created with the one key.
    p.Write("FirstDay", "MondayIsFirst", 1);
    EXPECT_TRUE(p.Commit());
    EXPECT_EQ(FileText(env.ini), "[FirstDay]\r\nMondayIsFirst=1\r\n");
}

}  // namespace
