// The language file library over real files.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <fstream>
#include <set>
#include <string>

#include "oracle.h"
#include "phrasel.h"
#include "phrasel_format.h"

namespace {

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary);
    f << text;
}

struct ParseCase {
    int number;
    bool present;
    const char* text;
};

TEST(PhraselFormat, ReadsTheTextsSectionOnly) {
    const std::string file =
        "; a comment\r\n"
        "[about]\r\n15=not a text\r\n"
        "[Texts]\r\n"
        "15 = Tagmaro (%s) - %s \r\n"
        "16=\"  (Untitled)  \"\r\n"
        "17=Line one\\nline two\r\n"
        "18=C:\\temp\\a\\t\r\n"
        "19=first\r\n19=second\r\n"
        "IDS_X=named keys are not texts\r\n"
        "# another comment\r\n"
        "20=\r\n"
        "[other]\r\n21=outside\n";
    phrasel::TextMap texts;
    ASSERT_TRUE(phrasel::ParseLanguageText(file, texts));
    const ParseCase cases[] = {
        {15, true, "Tagmaro (%s) - %s"}, {16, true, "  (Untitled)  "},
        {17, true, "Line one\nline two"}, {18, true, "C:\\temp\\a\\t"},
        {19, true, "first"},             {20, true, ""},
        {21, false, ""},
    };
    for (const ParseCase& c : cases) {
        auto it = texts.find(c.number);
        ASSERT_EQ(it != texts.end(), c.present) << c.number;
        if (c.present) {
            EXPECT_EQ(it->second, c.text) << c.number;
        }
    }
    EXPECT_EQ(texts.size(), 6u);
}

TEST(PhraselFormat, WithoutTextsSectionIsNoLanguageFile) {
    phrasel::TextMap texts;
    EXPECT_FALSE(phrasel::ParseLanguageText("15=a\r\n[other]\r\n1=b\r\n", texts));
    EXPECT_FALSE(phrasel::ParseLanguageText(std::string("\0\1\2MZ", 5), texts));
    EXPECT_TRUE(phrasel::ParseLanguageText("\xEF\xBB\xBF[texts]\n1=b\n", texts));
    EXPECT_EQ(texts[1], "b");
}

TEST(Phrasel, LoadsAndCutsTexts) {
    const std::string dir = tgtest::TempDir("phrasel_load");
    const std::string path = dir + "\\eng.lng";
    WriteFile(path, "[texts]\r\n9998=TAGMARO\r\n9999=English\r\n15=Tagmaro (%s) - %s\r\n");
    PHRASEL file = Phrasel_LoadLanguageFile(path.c_str(), nullptr);
    ASSERT_NE(file, nullptr);
    char buf[8];
    EXPECT_EQ(Phrasel_LoadString(file, 15, buf, sizeof buf), 7);
    EXPECT_STREQ(buf, "Tagmaro");
    std::strcpy(buf, "junk");
    EXPECT_EQ(Phrasel_LoadString(file, 12345, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "");
    Phrasel_UnloadLanguageFile(file);
    std::strcpy(buf, "junk");
    EXPECT_EQ(Phrasel_LoadString(file, 15, buf, sizeof buf), 0);  // a released handle answers nothing
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(Phrasel_LoadLanguageFile((dir + "\\missing.lng").c_str(), nullptr), nullptr);
}

TEST(Phrasel, EnumeratesTheProductsLanguageFiles) {
    const std::string dir = tgtest::TempDir("phrasel_enum");
    WriteFile(dir + "\\eng.lng", "[texts]\n9998=TAGMARO\n9999=English\n");
    WriteFile(dir + "\\dem.lng", "[texts]\n9998=tagmaro\n9999=Deutsch\n");
    WriteFile(dir + "\\qbx.lng", "[texts]\n9998=QBXHOST\n9999=English\n");   // another product
    WriteFile(dir + "\\bad.lng", "not a language file");
    std::set<std::string> seen;
    char name[PHRASEL_NAME_SIZE], file[PHRASEL_FILE_SIZE];
    const std::string pattern = dir + "\\???.lng";
    for (int first = 1; Phrasel_EnumLanguageFiles(name, file, "TAGMARO", pattern.c_str(), first); first = 0)
        seen.insert(std::string(name) + "|" + file);
    EXPECT_EQ(seen, (std::set<std::string>{"Deutsch|" + dir + "\\dem.lng", "English|" + dir + "\\eng.lng"}));
    // A new search starts over.
    EXPECT_EQ(Phrasel_EnumLanguageFiles(name, file, "TAGMARO", pattern.c_str(), 1), 1);
    EXPECT_EQ(Phrasel_EnumLanguageFiles(name, file, "TAGMARO", (dir + "\\*.none").c_str(), 1), 0);
}

}  // namespace
