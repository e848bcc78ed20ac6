// The word splitter and the command-line options.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tg_app_state.h"
#include "tg_settings.h"
#include "tg_tokens.h"
#include "tg_model_no_program.h"
#include "tg_values_no_program.h"
#include "null_shell_ports.h"
#include "tg_each_test.h"

// Every seam this program links starts each test installed with its
// no-program base; fixtures install their fakes over them.
static const bool kSeamsInstalled = tgtest::InstallBeforeEachTest<tg::NoProgramModel, tg::NoProgramValues, tgtest_shell::NoProgramShell>();

namespace {

struct TokenCase {
    const char* input;
    char stop;
    std::string word;
    int stopsAt;   // offset of the returned position
};

class Tokens : public ::testing::TestWithParam<TokenCase> {};

TEST_P(Tokens, WordAndPosition) {
    const TokenCase& c = GetParam();
    char out[256];
    const char* r = tg::GetNextTokenEx(out, c.input, c.stop);
    EXPECT_EQ(std::string(out), c.word) << c.input;
    EXPECT_EQ(r - c.input, c.stopsAt) << c.input;
}

INSTANTIATE_TEST_SUITE_P(
    Table, Tokens,
    ::testing::Values(
        TokenCase{"  abc def", 0, "abc", 5},               // blank ends, position at the blank
        TokenCase{"key=value", 0, "key", 3},                // position at "="
        TokenCase{"=value", 0, "", 0},                       // empty word, same position again
        TokenCase{"a,b", ',', "a", 1},                       // stop character
        TokenCase{"a,b", 0, "a,b", 3},
        TokenCase{"\tabc def", 0, "\tabc", 4},               // tabs are not skipped
        TokenCase{"", 0, "", 0},
        TokenCase{"   ", 0, "", 3},
        TokenCase{"\"a b\" c", 0, "a b", 5},                 // behind the closing quote
        TokenCase{"\"a=b,c\"", ',', "a=b,c", 7},
        TokenCase{"\"q\\\"x\\\\y\"", 0, "q\"x\\y", 9},
        TokenCase{"\"\\n\\r\\t\"", 0, "\n\r\t", 8},
        TokenCase{"\"\\x41\\x6a\\x5A\"", 0, "AjZ", 14},
        TokenCase{"\"\\x4g1\"", 0, "4g1", 7},                // bad \x: backslash and x dropped
        TokenCase{"\"\\xZZ\"", 0, "ZZ", 6},
        TokenCase{"\"\\qa\"", 0, "\\qa", 5},                 // other escapes stay
        TokenCase{"\"abc\\", 0, "abc\\", 5},                 // backslash at the end
        TokenCase{"\"abc def", 0, "abc def", 8}));           // unterminated runs to the end

TEST(Tokens, ReadQuotedWordWritesNoTerminator) {
    char out[8] = {'#', '#', '#', '#', '#', '#', '#', '#'};
    std::size_t n = 0;
    const char* text = "ab\"rest";
    const char* r = tg::ReadQuotedWord(&n, out, text);
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(out[2], '#');
    EXPECT_EQ(r - text, 3);
}

TEST(Tokens, BoundedFormCutsLongWords) {
    char out[4];
    const char* text = "abcdefgh x";
    EXPECT_EQ(tg::GetNextTokenN(out, sizeof out, text, 0) - text, 8);
    EXPECT_STREQ(out, "abc");
}

// Which record fields each option sets.
struct Flags {
    std::uint32_t cutEach, cutNumber, endOfJob, edit, minimised, place, maximised, printMode, unit, viewMode,
        border, coords, status, cross, ruler, cmdToolbar, viewToolbar;
    bool operator==(const Flags& o) const { return std::memcmp(this, &o, sizeof o) == 0; }
};

Flags Read() {
    const tg::AppState& a = tg::App();
    const tg::OptionsRecord& o = tg::Options();
    return Flags{a.print.cutAfterEach, a.print.cutAfterNumber, a.endOfJob, tg::Shell().startEditMode,
                 o.startMinimised, a.placeWindow, o.startMaximised, o.startPrintMode, a.unit, a.savedViewMode,
                 a.savedShowFieldBorder, a.savedShowCoordinates, a.savedShowFieldStatus, a.savedShowCrossHair,
                 a.savedShowRuler, tg::ToolsBridge().commandToolbarShown, tg::Toolbars().viewToolbar};
}

struct OptionCase {
    const char* line;
    void (*expect)(Flags&);
};

class Options : public ::testing::TestWithParam<OptionCase> {};

TEST_P(Options, SetExactlyTheirFlags) {
    tg::ResetProgramState();
    Flags want = Read();
    GetParam().expect(want);
    tg::ApplyCommandLineOptions(GetParam().line);
    EXPECT_TRUE(Read() == want) << GetParam().line;
}

INSTANTIATE_TEST_SUITE_P(
    Table, Options,
    ::testing::Values(
        OptionCase{"label.lbl -C", [](Flags& f) { f.cutEach = 1; f.cutNumber = 1; }},
        OptionCase{"-cx", [](Flags& f) { f.cutEach = 1; f.cutNumber = 1; }},
        OptionCase{"-Cabc", [](Flags& f) { f.cutEach = 1; f.cutNumber = 1; }},
        OptionCase{"-CE", [](Flags& f) { f.endOfJob = 1; }},
        OptionCase{"-ce", [](Flags& f) { f.endOfJob = 1; }},
        OptionCase{"-CO", [](Flags&) {}},
        OptionCase{"-e", [](Flags& f) { f.edit = 1; }},
        OptionCase{"-I", [](Flags& f) { f.minimised = 1; }},
        OptionCase{"-L", [](Flags& f) { f.place = 1; }},
        OptionCase{"-M", [](Flags& f) { f.maximised = 1; }},
        OptionCase{"-p", [](Flags& f) { f.printMode = 1; }},
        OptionCase{"-UI", [](Flags& f) { f.unit = tg::kUnitInch; }},
        OptionCase{"-UI -um", [](Flags& f) { f.unit = tg::kUnitMillimetre; }},
        OptionCase{"-U -UX", [](Flags&) {}},
        OptionCase{"-vA", [](Flags& f) { f.viewMode = tg::kViewWholeLabel; }},
        OptionCase{"-Va", [](Flags& f) { f.viewMode = tg::kViewWholeLabel; }},
        OptionCase{"-VB", [](Flags& f) { f.border = 1; }},
        OptionCase{"-VC", [](Flags& f) { f.coords = 1; }},
        OptionCase{"-VF", [](Flags& f) { f.status = 1; }},
        OptionCase{"-VL", [](Flags& f) { f.cross = 1; }},
        OptionCase{"-VR", [](Flags& f) { f.ruler = 1; }},
        OptionCase{"-VT", [](Flags& f) { f.cmdToolbar = 1; }},
        OptionCase{"-VV", [](Flags& f) { f.viewToolbar = 1; }},
        OptionCase{"-V -VZ -X -Q file #R", [](Flags&) {}},
        OptionCase{"\"my -P label.lbl\" -M", [](Flags& f) { f.maximised = 1; }},
        OptionCase{"-E -P -VR #R", [](Flags& f) { f.edit = 1; f.printMode = 1; f.ruler = 1; }}));

}  // namespace
