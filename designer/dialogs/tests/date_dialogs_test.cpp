// The DATES dialog's split of a field text into its elements and the text
// composed again from them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tg_date_dialogs.h"
#include "tg_date_settings.h"

namespace {

std::vector<std::string> Texts(const tg::DateComposition& c) {
    std::vector<std::string> out;
    for (const tg::DateEntry& e : c.entries) out.push_back(e.text);
    return out;
}

TEST(DatesSplit, TheFirstMacroIsSplitIntoItsElementsAndComposedAgain) {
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
        EXPECT_EQ(got.rollover, c.rollover) << c.text;
        EXPECT_EQ(tg::ComposeDateText(got), c.text) << "composed again";
    }
}

TEST(DatesSplit, AWordKeepsItsSpellingArgumentAndLiteralsShowInSingleQuotes) {
    const tg::DateComposition c = tg::SplitDateText("<<dAaa(dem)\"-\">>");
    ASSERT_EQ(c.entries.size(), 2u);
    EXPECT_EQ(c.entries[0].argument, "dem");
    EXPECT_EQ(tg::DateEntryShown(c.entries[1]), "'-'");
}

TEST(DatesSplit, TheJulianSettingsChooseTheInsertedWord) {
    EXPECT_EQ(tg::JulianWord(3, 0, 0), "JJJ");
    EXPECT_EQ(tg::JulianWord(2, 1, 0), "jj");
    EXPECT_EQ(tg::JulianWord(1, 0, 1), "Z");
    EXPECT_EQ(tg::JulianWord(1, 1, 1), "z");
}

}  // namespace
