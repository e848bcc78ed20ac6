// Language texts and the choice of the language file, in this process.
#include <cstring>
#include <string>

#include "shell_fixture.h"
#include "tg_language_choice.h"
#include "tg_shell_res.h"
#include "tg_text_ids.h"
#include "ui_driver.h"
#include "tg_each_test.h"
#include "tg_model_no_program.h"
#include "tg_values_no_program.h"
#include "tg_files_no_program.h"
#include "tg_refresh_no_program.h"
#include "tg_references_no_program.h"
#include "null_shell_ports.h"
#include "tg_file_commands_no_program.h"
#include "tg_dialogs_no_program.h"
#include "tg_view_no_program.h"
#include "tg_view_bitmaps_no_program.h"
#include "tg_print_no_host.h"
#include "tg_print_run_no_program.h"
#include "tg_data_entry_no_program.h"
#include "tg_setup_sheet_no_program.h"

// Every seam this program links starts each test installed with its
// no-program base; fixtures install their fakes over them.
static const bool kSeamsInstalled = tgtest::InstallBeforeEachTest<
    tg::NoProgramModel, tg::NoProgramValues, tg::NoProgramFiles, tg::NoProgramRefresh, tg::NoProgramReferences,
    tgtest_shell::NoProgramShell, tgtest_shell::NoProgramFrame, tgtest_files::NoProgramFileCommands, tg::NoProgramDialogs,
    tg::NoProgramBarcodeDialog, tgview::NoProgramView, tg::NoProgramViewBitmaps, tgprint::NoProgramPrintHost,
    tgprint::NoProgramPrintRun, tgprint::NoProgramDataEntry, tgprint::NoProgramSetupSheet>();

namespace tgtest_app {
namespace {

class LanguageTextsTest : public ShellTest {
protected:
    // A language file of the test's own, open as the program's.
    void OpenOwnFile(const std::string& texts) {
        dir_ = tgtest::TempDir(std::string("lang_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        const std::string path = dir_ + "\\own.lng";
        WriteText(path, "[texts]\r\n9998=TAGMARO\r\n" + texts);
        ASSERT_TRUE(tg::OpenLanguageFile(path.c_str()));
    }
    std::string dir_;
};

TEST_F(LanguageTextsTest, DisplayStringReplacesOnlyTheFirstProductWord) {
    OpenOwnFile("500=Tagmaro and Tagmaro\r\n501=no product word\r\n");
    std::snprintf(tg::Program().displayName, sizeof tg::Program().displayName, "%s", "LabelCraft");
    char text[80];
    EXPECT_EQ(tg::LoadDisplayString(nullptr, 500, text, sizeof text), 22);
    EXPECT_STREQ(text, "LabelCraft and Tagmaro");
    EXPECT_EQ(tg::LoadDisplayString(nullptr, 501, text, sizeof text), 15);
    EXPECT_STREQ(text, "no product word");
    // Cut to the buffer like the text it replaces.
    char small[8];
    tg::LoadDisplayString(nullptr, 500, small, sizeof small);
    EXPECT_STREQ(small, "LabelCr");
}

TEST_F(LanguageTextsTest, DisplayStringEscTurnsBackslashAIntoByte8) {
    OpenOwnFile("600=&Open...\\aCtrl+O\r\n601=a\\tb\\xc\\\\d\r\n");
    char text[80];
    EXPECT_EQ(tg::LoadDisplayStringEsc(nullptr, 600, text, sizeof text), 15);
    EXPECT_STREQ(text, "&Open...\x08" "Ctrl+O");
    tg::LoadDisplayStringEsc(nullptr, 601, text, sizeof text);
    EXPECT_STREQ(text, "a\tb\\xc\\\\d");
    std::strcpy(text, "junk");
    EXPECT_EQ(tg::LoadDisplayStringEsc(nullptr, 602, text, sizeof text), 0);
    EXPECT_STREQ(text, "");
}

TEST_F(LanguageTextsTest, MissingTextsKeepTheirDefaults) {
    OpenOwnFile("5700=Options from the file\r\n");
    EXPECT_STREQ(tg::LangStringOrDefault(4711, "the default"), "the default");
    EXPECT_STREQ(tg::LangStringOrDefault(5700, "the default"), "Options from the file");
    // A dialog keeps its template's texts where the file has none.
    HWND dlg = tg::CreateDialogLang(tg::Program().instance, "DIALOG_OPTIONS", nullptr, tg::OptionsDlgProc, 0);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(tgui::TextOf(dlg), "Options from the file");
    EXPECT_EQ(tgui::ItemText(dlg, IDC_CHANGE_PASSWORD), "Change &password...");
    EXPECT_EQ(tgui::ItemText(dlg, IDOK), "OK");
    DestroyWindow(dlg);
    // The message table keeps nothing for a missing text.
    char* table[tg::kMessageCount] = {};
    ASSERT_EQ(tg::LoadTextList(table, tg::kMessageCount), 1);
    for (char* t : table) EXPECT_EQ(t, nullptr);
}

TEST_F(LanguageTextsTest, TheShippedFileHasEveryMessageText) {
    for (int i = 0; i < tg::kMessageCount; ++i) EXPECT_STRNE(tg::MessageText(i), "") << i;
    EXPECT_STREQ(tg::MessageText(tg::IDS_TITLE), "Tagmaro [%s] - %s");
}

struct ScriptCase {
    const char* text;
    bool japanese;
};

TEST_F(LanguageTextsTest, OnlyTheCodeJapMarksJapanese) {
    const ScriptCase cases[] = {{"JAP", true}, {"jap", true}, {"Japanese", false}, {"English", false}};
    for (const ScriptCase& c : cases) {
        OpenOwnFile(std::string("9999=") + c.text + "\r\n");
        tg::DetectLanguageScript();
        EXPECT_EQ(tg::LangScript().japanese, c.japanese) << c.text;
        EXPECT_EQ(tg::LangTemplateName("PASSWORD"), c.japanese ? "JAPPASSWORD" : "PASSWORD");
    }
}

struct CountryCase {
    int code;
    const char* file;
};

TEST(LanguageChoice, CountryCodesPickTheirFiles) {
    const CountryCase cases[] = {{31, "dut.lng"}, {33, "fre.lng"}, {34, "spa.lng"},  {39, "ita.lng"},
                                 {43, "dem.lng"}, {49, "dem.lng"}, {45, "dkk.lng"},  {46, "swe.lng"},
                                 {47, "nor.lng"}, {81, "jap.lng"}, {358, "fin.lng"}, {82, "eng.lng"},
                                 {86, "eng.lng"}, {1, "eng.lng"}};
    for (const CountryCase& c : cases) EXPECT_EQ(tg::LanguageFileForCountry(c.code), c.file) << c.code;
}

class FixedLocale : public tg::LocaleSource {
public:
    explicit FixedLocale(int code) : code_(code) {}
    bool UserCountry(int* code) override {
        *code = code_;
        return true;
    }
    bool SystemCountry(int* code) override {
        *code = code_;
        return true;
    }

private:
    int code_;
};

class LanguageChoiceTest : public ShellTest {
protected:
    void TearDown() override {
        tg::SetLocaleSource(nullptr);
        ShellTest::TearDown();
    }
    std::string UseFolder(const char* name) {
        const std::string dir = tgtest::TempDir(name);
        std::snprintf(tg::Program().programDir, sizeof tg::Program().programDir, "%s", dir.c_str());
        return dir;
    }
};

TEST_F(LanguageChoiceTest, AnEmptyKeyIsFilledFromTheLocale) {
    const std::string dir = UseFolder("lang_locale43");
    CopyFileA((BinDir() + "\\dem.lng").c_str(), (dir + "\\dem.lng").c_str(), FALSE);
    WriteText(dir + "\\label.ini", "[Language]\r\nCountryDLL=\r\n");
    FixedLocale austria(43);
    tg::SetLocaleSource(&austria);
    std::string path;
    ASSERT_TRUE(tg::OpenStartLanguage(dir.c_str(), &path));
    EXPECT_EQ(path, dir + "\\dem.lng");
    EXPECT_EQ(Ini(dir, "Language", "CountryDLL"), "dem.lng");
    EXPECT_EQ(Ini(dir, "Language", "QbxCountryDLL"), "QBXdem.lng");
    char value[64] = {};
    GetPrivateProfileStringA("Language", "CountryDLL", "", value, sizeof value, (dir + "\\Lintberry.ini").c_str());
    EXPECT_STREQ(value, "Lintbdem.lng");
    GetPrivateProfileStringA("Language", "CountryDLL", "", value, sizeof value, (dir + "\\Fathom2.ini").c_str());
    EXPECT_STREQ(value, "odbcdem.lng");
    char text[80];
    tg::LoadLangString(tg::IDS_COUNTRYNAME, text, sizeof text);
    EXPECT_STREQ(text, "Deutsch");
    EXPECT_EQ(tg::SystemCountryCode(), 43);
}

TEST_F(LanguageChoiceTest, TheListHoldsFiftyLanguagesAtMost) {
    const std::string dir = UseFolder("lang_sixty");
    for (int i = 0; i < 60; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "l%02d.lng", i);
        WriteText(dir + "\\" + name, "[texts]\r\n9998=TAGMARO\r\n9999=Language " + std::to_string(i) + "\r\n");
    }
    WriteText(dir + "\\label.ini", "[Language]\r\nCountryDLL=L07.LNG\r\n");
    ASSERT_EQ(tg::BuildLanguageList(dir.c_str()), 1);
    EXPECT_EQ(tg::LanguageListCount(), tg::kLanguageListMax);
    const int current = tg::CurrentLanguageIndex();
    ASSERT_GE(current, 0);
    EXPECT_STREQ(tg::LanguageAt(current)->name, "Language 7");
    EXPECT_EQ(tg::FindLanguageByName("Language 7"), current);
    EXPECT_EQ(tg::FindLanguageByName("language 7"), -1);
    tg::FreeLanguageList();
}

// The database server program's language files are resource modules;
// loading one must not run its code.
TEST_F(LanguageChoiceTest, QbxFilesAreReadAsDataOnly) {
    const std::string dir = UseFolder("lang_qbx");
    const std::string probe = BinDir() + "\\..\\testdata\\qbxprobe.lng";
    ASSERT_TRUE(CopyFileA(probe.c_str(), (dir + "\\qbxdem.lng").c_str(), FALSE)) << probe;
    ASSERT_TRUE(CopyFileA(probe.c_str(), (dir + "\\qbx.lng").c_str(), FALSE));
    const std::string marker = dir + "\\code-ran.txt";
    SetEnvironmentVariableA("TAGMARO_QBX_MARKER", marker.c_str());
    WriteText(dir + "\\label.ini", "[Language]\r\nCountryDLL=dem.lng\r\n");
    tg::SetQbxLanguage(nullptr, "DEUTSCH");
    SetEnvironmentVariableA("TAGMARO_QBX_MARKER", nullptr);
    EXPECT_EQ(Ini(dir, "Language", "QbxCountryDLL"), "qbxdem.lng");
    EXPECT_EQ(GetFileAttributesA(marker.c_str()), INVALID_FILE_ATTRIBUTES) << "the planted module's code ran";
    // A name of another language matches nothing.
    WriteText(dir + "\\label.ini", "[Language]\r\n");
    tg::SetQbxLanguage(nullptr, "Francais");
    EXPECT_EQ(Ini(dir, "Language", "QbxCountryDLL"), "");
    // Loaded as a module, the same file runs its code.
    SetEnvironmentVariableA("TAGMARO_QBX_MARKER", marker.c_str());
    HMODULE asCode = LoadLibraryA((dir + "\\qbxdem.lng").c_str());
    SetEnvironmentVariableA("TAGMARO_QBX_MARKER", nullptr);
    ASSERT_NE(asCode, nullptr);
    FreeLibrary(asCode);
    EXPECT_NE(GetFileAttributesA(marker.c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
}  // namespace tgtest_app
