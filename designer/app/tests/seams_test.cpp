// Tagdesk's objects behind the seams whose neighbour is the shell, each with
// the real shell and the real model on the other side.
#include <cstring>

#include "command_switches.h"
#include "null_shell_ports.h"
#include "shell_fixture.h"
#include "shell_bridge.h"
#include "print_progress.h"
#include "reference_seams.h"
#include "shell_seams.h"
#include "squarel.h"
#include "tg_driver_contract.h"
#include "tg_counters.h"
#include "tg_format_chars.h"
#include "tg_gs1.h"
#include "tg_print_driver.h"
#include "tg_print_log.h"
#include "tg_print_run.h"
#include "tg_references.h"
#include "tg_refresh.h"
#include "tg_refresh_no_program.h"
#include "tg_startup.h"
#include "tg_text_ids.h"
#include "tg_toolbar_items.h"
#include "tg_values_model.h"
#include "ui_driver.h"

namespace tgtest_app {
namespace {

// The record is zeroed first, so a name copied without its terminator still ends in a zero byte,
// provided it is shorter than the name array.
tg::KindData Named(const char* name) {
    tg::KindData kd{};
    std::memcpy(kd.common.name, name, std::strlen(name));
    return kd;
}

// Goes through the model's own AddField and hands back the index the model kept in lastAdded, so
// callers must use that index and not assume a position. The value is copied with no length check
// and has to fit kd.text.value. A nonzero noPrint adds the field as one left out of printing.
int AddText(const char* name, const char* value, char marker, std::uint8_t attributes, int kind = tg::kKindText,
            std::uint8_t noPrint = 0) {
    tg::KindData kd = Named(name);
    std::strcpy(kd.text.value, value);
    kd.text.marker = marker;
    kd.text.attributes = attributes;
    tg::AddField(10, 10, 200, 60, &kd, static_cast<std::uint16_t>(kind), 0, 0, noPrint, 0);
    return tg::Model().lastAdded;
}

// The barcode counterpart of AddText: the marker is always blank, so in the log test only the
// options byte can tell one barcode from another.
int AddBarcode(const char* name, const char* value, std::uint8_t options) {
    tg::KindData kd = Named(name);
    std::strcpy(kd.barcode.value, value);
    kd.barcode.marker = ' ';
    kd.barcode.barType = 101;
    kd.barcode.options = options;
    tg::AddField(10, 70, 200, 160, &kd, tg::kKindBarcode, 0, 0, 0, 0);
    return tg::Model().lastAdded;
}

// Puts the real model's field table behind the field-table seam for each test. Other seams are set
// by the test that needs them, usually with an object local to its body.
class Seams : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        dir_ = tgtest::TempDir("tagdesk_seams");
        ini_ = dir_ + "\\label.ini";
        tg::SetFieldTable(&table_);
    }
    // Clears global pointers that would otherwise outlive the fixture's table and the tests' local
    // objects, and does so even when an ASSERT leaves a test early. It runs before the shell is
    // torn down. Seams not listed here, such as the refresh shell, the print host or the symbol
    // fields, are reset by the tests that set them.
    void TearDown() override {
        tg::SetFieldTable(nullptr);
        tg::SetCounterFileReport(nullptr);
        tg::SetLogFieldSource(nullptr);
        tg::SetValueSettings(nullptr);
        tg::SetDateSettingsSource({});
        ShellTest::TearDown();
    }
    std::string dir_, ini_;
    tg::ModelFieldTable table_;
};

}  // namespace

TEST_F(Seams, ACounterFileThatCannotBeWrittenReachesTheOperator) {
    // The folder is never created, so the counter file named in label.ini cannot be opened for
    // writing and the store has to take its failure path.
    const std::string counterFile = dir_ + "\\missing folder\\counters.ini";
    WriteText(ini_, "[FormulaFiles]\r\nfile1=" + counterFile + "\r\n");
    tg::SetDateSettingsSource({ini_, dir_, nullptr});
    tagdesk::ShellCounterFileReport report;
    tg::SetCounterFileReport(&report);
    tg::KindData kd = Named("CNT");
    std::strcpy(kd.text.value, "0001");
    std::strcpy(kd.text.mask, "^^^^");
    kd.text.options = tg::kCounterGlobal;
    tg::AddField(10, 10, 200, 60, &kd, tg::kKindCounterText, 0, 0, 0, 0);

    std::string shown;
    // StoreCountersToFile does not return while its message box is open, so the answering script
    // has to be started before the call. It notes the text first and then presses OK, because the
    // text is gone once the box closes.
    tgui::Script operatorAnswers([&] {
        if (HWND box = tgui::WaitForMessageBox(0, tg::MessageText(tg::IDS_NOTE), 20000)) {
            shown = tgui::MessageBoxText(box);
            tgui::Press(box, IDOK);
        }
    });
    EXPECT_FALSE(tg::StoreCountersToFile());
    // Joining first makes sure the script has finished writing shown before it is compared.
    operatorAnswers.Join();
    EXPECT_EQ(shown, counterFile + " cannot be written.");
}

// NODBERRORMSG from another program reaches the refresh's error report.
TEST_F(Seams, AnotherProgramsSwitchSilencesTheDatabaseErrors) {
    struct Boxes : tg::NoProgramRefreshShell {
        int shown = 0;
        // Counts the call and answers OK at once through the comma operator, so no real box opens
        // and the test needs no operator script.
        int ShowMessageBox(const std::string&, const std::string&, UINT) override { return ++shown, IDOK; }
    } boxes;
    tagdesk::CommandRefreshSwitches switches;
    tg::SetRefreshShell(&boxes);
    tg::SetRefreshPrintRun(&switches);
    // With the switch still off the error must show. This proves that the count of 1 further down
    // comes from the silencing and not from a report that never worked.
    tg::ShowDbError(1, tg::kDbEndOfData, "COLUMN");
    EXPECT_EQ(boxes.shown, 1);
    switches.silentDbErrors = true;
    // Two different error codes are tried after the switch is set. The count stays at 1 only if
    // both are silenced.
    tg::ShowDbError(1, tg::kDbEndOfData, "COLUMN");
    tg::ShowDbError(1, tg::kDbNoAnswer, "COLUMN");
    EXPECT_EQ(boxes.shown, 1) << "a silenced database error was shown";
    tg::SetRefreshPrintRun(nullptr);
    tg::SetRefreshShell(nullptr);
}

TEST_F(Seams, ThePrintLogTakesItsFieldLinesFromTheModel) {
    // The log lines carry date and time, so the clock is pinned to let the whole file be compared
    // as one text.
    tg::SetFixedClock(2026, 3, 7, 8, 5, 9);
    const std::string log = dir_ + "\\print.log";
    // The comparison covers the complete file, so lines left by an earlier run would make it fail.
    DeleteFileA(log.c_str());
    tg::OptionsRecord& o = tg::Options();
    std::snprintf(o.logFile, sizeof o.logFile, "%s", log.c_str());
    o.logPrint = o.logVarFields = 1;
    // Each field tries one rule of the selection. FIXED and PLAIN have neither the '!' marker nor
    // bit 0x08 and stay out; TYPED gets in by its marker, MARKED and BAR by the bit, and COUNT by
    // being a counter. OFF has both marks, yet its noPrint flag keeps it out. TYPED also shows
    // that trailing blanks are cut: "ABC  " is logged as "ABC".
    AddText("FIXED", "not logged", ' ', 0);
    AddText("TYPED", "ABC  ", '!', 0);
    AddText("MARKED", "M1", ' ', 0x08);
    AddText("OFF", "disabled", '!', 0x08, tg::kKindText, 1);
    AddBarcode("BAR", "12345", 0x08);
    AddBarcode("PLAIN", "999", 0);
    AddText("COUNT", "0007", ' ', 0, tg::kKindCounterText);
    tagdesk::ModelLogFields fields;
    tg::SetLogFieldSource(&fields);
    tg::LogPrint(2, "C:\\LABELS\\A.LBL", "LZPL.D32", "COM1", 3, 4);
    // Reading the fields for the log must release every lock it takes on the model; a count left
    // above zero would show here.
    EXPECT_EQ(tg::Model().lockNesting, 0);
    EXPECT_EQ(ReadText(log),
              "Print,2026-03-07,08:05:09,A.LBL,3,4,2\r\n"
              "FieldData,2026-03-07,08:05:09,TYPED,\"ABC\"\r\n"
              "FieldData,2026-03-07,08:05:09,MARKED,\"M1\"\r\n"
              "FieldData,2026-03-07,08:05:09,BAR,\"12345\"\r\n"
              "FieldData,2026-03-07,08:05:09,COUNT,\"0007\"\r\n");
    // Takes the pinned time away again, since the clock is global and is not reset in TearDown.
    tg::SetClock(nullptr);
}

TEST_F(Seams, TheValueEngineTakesTheShellsMaskCharactersAndSeparators) {
    tagdesk::ShellValueSettings settings;
    tg::SetValueSettings(&settings);
    // The built-in set, with the sixth character 0xA4.
    EXPECT_EQ(tg::GetFormatChars().sixth, static_cast<char>(0xA4));
    EXPECT_EQ(tg::GetFormatChars().digit, '^');
    // label.ini's digit character reaches the counters' masks.
    WriteText(ini_, "[FormatCharacters]\r\nFORMCHAR_DECDIGIT=#\r\n");
    ASSERT_EQ(tg::ReadOptionSettings(ini_.c_str()), 1);
    // With '#' as the digit character, 1234 fills the four places around the fixed hyphen and
    // gives 12-34. The old '^' is now plain text, so the mask "^^" comes back unchanged and takes
    // nothing from the input.
    EXPECT_EQ(tg::FillInputMask("##-##", "1234"), "12-34");
    EXPECT_EQ(tg::FillInputMask("^^", "12"), "^^");
    // The separators the program read at start.
    tg::Program().decimalSeparator = ',';
    tg::Program().thousandsSeparator = '.';
    // The separators are asked for after the program's values were changed, so the settings object
    // has to read them at the time of the call and not keep a copy from its construction.
    EXPECT_EQ(tg::GetNumberSeparators().decimal, ',');
    EXPECT_EQ(tg::GetNumberSeparators().thousands, '.');
    // SkipCode128FncWhenCopy of label.ini (on unless set).
    EXPECT_TRUE(tg::SkipCode128FncWhenCopy());
    // The option was on with no entry in label.ini, so only an explicit 0 followed by another read
    // of the settings can turn it off.
    WriteText(ini_, "[Options]\r\nSkipCode128FncWhenCopy=0\r\n");
    ASSERT_EQ(tg::ReadOptionSettings(ini_.c_str()), 1);
    EXPECT_FALSE(tg::SkipCode128FncWhenCopy());
}

TEST_F(Seams, ADriverAsksWhetherACharacterFitsAFormatCharacter) {
    tagdesk::ShellValueSettings settings;
    tg::SetValueSettings(&settings);
    // Changing the digit character first proves that the driver's question is answered from the
    // current settings: '5' fits '#' but no longer fits '^', which now matches only as a literal,
    // like 'Q'.
    WriteText(ini_, "[FormatCharacters]\r\nFORMCHAR_DECDIGIT=#\r\n");
    ASSERT_EQ(tg::ReadOptionSettings(ini_.c_str()), 1);
    tagdesk::CancelWindowPrintHost host;
    tgprint::SetPrintHost(&host);
    struct Case {
        char c, format;
        int allowed;
    } cases[] = {
        {'5', '#', 1}, {'a', '#', 0}, {'x', '_', 1},  {'a', '\\', 1}, {'7', '\\', 1}, {'-', '\\', 0},
        {'A', '|', 1}, {'a', '|', 0}, {'-', '~', 1},  {'+', '~', 1},    {'5', '~', 1},    {'x', '~', 0},
        {'Q', 'Q', 1}, {'R', 'Q', 0}, {'5', '^', 0},  // '^' is no longer the digit character
    };
    for (const Case& c : cases) {
        // The format character goes in the high word and the tested character in the low word: '5'
        // against '#' is 0x00230035. The casts to unsigned char keep a character above 0x7F from
        // being sign-extended into the other half.
        const tg::PtrWord arg = static_cast<tg::PtrWord>(static_cast<unsigned char>(c.format)) << 16 |
                                static_cast<unsigned char>(c.c);
        EXPECT_EQ(tgprint::DriverServiceCallback(DS_FORMAT_CHAR_MATCH, arg), c.allowed) << c.c << " " << c.format;
    }
    tgprint::SetPrintHost(nullptr);
}

TEST_F(Seams, ADriversQrCodeTextIsSplitBySquarel) {
    tagdesk::CancelWindowPrintHost host;
    tgprint::SetPrintHost(&host);
    // The record only points into the caller's string, so that string must outlive the record and
    // must not be resized while it is in use.
    auto record = [](std::string& data) {
        QrSplitRecord r{};
        r.model = QR_MODEL_2;
        r.data = &data[0];
        r.length = static_cast<int>(data.size());
        return r;
    };
    // Ten digits, ten capitals and eight small letters give the splitter a reason to change mode,
    // hence the check for more than one segment. The copy gives the direct call a buffer of its
    // own, so neither call can affect the other's input.
    std::string text = "1234567890ABCDEFGHIJabcdefgh", copy = text;
    // Without Squarel: no segments.
    QrSplitRecord none = record(text);
    EXPECT_EQ(tgprint::DriverServiceCallback(DS_QR_SPLIT, reinterpret_cast<tg::PtrWord>(&none)), 0);
    HMODULE squarel = LoadLibraryA((BinDir() + "\\Squarel.dll").c_str());
    ASSERT_NE(squarel, nullptr);
    // The callback finds the library through this slot of the shell, so the handle has to be
    // stored before the second request.
    tg::Shell().optionalLibs[tg::kLibQrCode] = squarel;
    QrSplitRecord asked = record(text), direct = record(copy);
    const int segments = tgprint::DriverServiceCallback(DS_QR_SPLIT, reinterpret_cast<tg::PtrWord>(&asked));
    // Calling the same export directly supplies the expected result. The test therefore checks
    // that the callback passes the record through intact, without fixing Squarel's own choice of
    // segments.
    const auto split = reinterpret_cast<QrCodeSplitFn>(
        reinterpret_cast<void*>(GetProcAddress(squarel, "QrCode_SplitDataIntoBlocks")));
    ASSERT_NE(split, nullptr);
    EXPECT_GT(segments, 1);
    EXPECT_EQ(segments, split(&direct));
    for (int i = 0; i < segments; ++i) {
        EXPECT_EQ(asked.segments[i].mode, direct.segments[i].mode) << i;
        EXPECT_EQ(asked.segments[i].length, direct.segments[i].length) << i;
    }
    // The slot is emptied before the library is freed, so the shell never holds a handle to an
    // unloaded module.
    tg::Shell().optionalLibs[tg::kLibQrCode] = nullptr;
    FreeLibrary(squarel);
    tgprint::SetPrintHost(nullptr);
}

namespace {

// The own toolbars as the toolbar bridge would take the shell's calls.
struct RecordingToolbar : tgtest_shell::NullToolbarItems {
    std::vector<std::string> items;
    int editRefreshes = 0;
    // Stays null until the test has created its window; the shell asks for it through
    // ViewToolbarWindow.
    HWND view = nullptr;
    // Turns each call into a short text such as "161 enable 1". A message other than enable is
    // written with "?", so it shows up as a mismatch instead of passing unnoticed.
    void ItemMessage(int command, UINT message, WPARAM value) override {
        items.push_back(std::to_string(command) + (message == tg::kToolbarEnableItem ? " enable " : " ? ") +
                        std::to_string(value));
    }
    HWND ViewToolbarWindow() override { return view; }
    void UpdateEditToolbar() override { ++editRefreshes; }
};

// A plain window procedure has no access to the test's objects, so the messages are collected in a
// global that the test clears before use.
std::vector<std::string> g_viewToolbarMessages;
LRESULT CALLBACK ViewToolbarProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == tg::kToolbarSetItemState) {
        g_viewToolbarMessages.push_back(std::to_string(wp) + "=" + std::to_string(lp));
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

}  // namespace

TEST_F(Seams, ToolbarButtonsFollowTheShellsState) {
    RecordingToolbar toolbar;
    tg::SetToolbarItems(&toolbar);
    // The four calls account for the expected list in order: barcodes enable 161 and 164, the
    // picture call disables 162, box and line enable 167 and 166, and an empty selection disables
    // 122 and refreshes the edit toolbar once.
    tg::EnableBarcodeButtons(1);
    tg::EnablePictureButton(0);
    tg::EnableBoxLineButtons(1);
    tg::ToolbarSetSelectionState(0);
    EXPECT_EQ(toolbar.items, (std::vector<std::string>{"161 enable 1", "164 enable 1", "162 enable 0", "167 enable 1",
                                                        "166 enable 1", "122 enable 0"}));
    EXPECT_EQ(toolbar.editRefreshes, 1);

    WNDCLASSA wc{};
    wc.lpfnWndProc = ViewToolbarProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "TagdeskTestViewToolbar";
    RegisterClassA(&wc);
    toolbar.view = CreateWindowExA(0, wc.lpszClassName, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(toolbar.view, nullptr);
    toolbar.items.clear();
    g_viewToolbarMessages.clear();
    // The window already exists here, so the silence comes from the viewToolbar flag being off and
    // not from a missing window.
    tg::ViewToolbarRefresh();  // the view toolbar is not wanted
    EXPECT_TRUE(g_viewToolbarMessages.empty());
    tg::Toolbars().viewToolbar = 1;
    tg::App().viewMode = tg::kViewWholeLabel;
    tg::Options().showCrossHair = 1;
    tg::Options().showFieldBorder = 1;
    tg::Model().settings.flags = tg::kLabelTwoSided;
    // No message loop runs in this test, so the item states must be sent, not posted, to be in the
    // list by the next line. The enabling of 154 and 155 takes the other route, through
    // ItemMessage.
    tg::ViewToolbarRefresh();
    EXPECT_EQ(g_viewToolbarMessages,
              (std::vector<std::string>{"141=1", "144=0", "145=1", "147=0", "148=0", "149=1"}));
    EXPECT_EQ(toolbar.items, (std::vector<std::string>{"154 enable 1", "155 enable 1"}));
    DestroyWindow(toolbar.view);
    tg::SetToolbarItems(nullptr);
}

TEST_F(Seams, RotationByDegreesAndTheDrawLastFlagAskTheFieldTable) {
    EXPECT_EQ(tg::FieldCanRotate1Degree(1), 0);  // no field table
    const int windowsText = AddText("T", "x", ' ', 0);
    tg::KindData printerFont = Named("P");
    // A nonzero font number is the only relevant difference from the first text, whose number
    // stays 0 from the zeroed record; it makes the field refuse rotation by single degrees.
    printerFont.text.fontNumber = 3;
    tg::AddField(10, 10, 50, 50, &printerFont, tg::kKindText, 0, 0, 0, 0);
    const int printerText = tg::Model().lastAdded;
    tg::KindData line = Named("L");
    line.shape.lastInOrder = 1;
    tg::AddField(10, 10, 50, 11, &line, tg::kKindLine, 0, 0, 0, 0);
    const int lineField = tg::Model().lastAdded;
    tg::Doc().labelOpen = true;
    tg::Model().selection.focused = windowsText;
    // The argument says whether something is selected, while the field itself comes from
    // selection.focused. Both are needed, as is an open label, which is why the same field is
    // asked again below with each condition missing in turn.
    EXPECT_EQ(tg::FieldCanRotate1Degree(1), 1);
    EXPECT_EQ(tg::FieldCanRotate1Degree(0), 0);  // nothing selected
    tg::Model().selection.focused = printerText;
    EXPECT_EQ(tg::FieldCanRotate1Degree(1), 0);
    tg::Model().selection.focused = lineField;
    EXPECT_EQ(tg::FieldCanRotate1Degree(1), 0);
    tg::Doc().labelOpen = false;
    tg::Model().selection.focused = windowsText;
    EXPECT_EQ(tg::FieldCanRotate1Degree(1), 0);  // no label open
    EXPECT_EQ(tg::FieldDrawLastFlag(lineField), 1);
    EXPECT_EQ(tg::FieldDrawLastFlag(windowsText), 0);
    // An index with no field behind it answers 0, so callers need no range check of their own.
    EXPECT_EQ(tg::FieldDrawLastFlag(99), 0);
}

TEST_F(Seams, RefreshCaptionShowsTheKeptPath) {
    HWND main = MainWindow();
    ASSERT_NE(main, nullptr);
    std::snprintf(tg::App().captionPath, sizeof tg::App().captionPath, "%s", "C:\\LABELS\\BOX.LBL");
    // The title is emptied first, so a caption left from earlier cannot satisfy the check; the
    // name has to come from captionPath.
    SetWindowTextA(main, "");
    tg::RefreshCaption();
    EXPECT_NE(tagdesk::ShellWindowCaption().find("BOX.LBL"), std::string::npos) << tagdesk::ShellWindowCaption();
}

// The symbol fields' rules with the sizes left unknown, as without encoders.
struct RulesWithoutSizes : tagdesk::SymbolFieldRules {
    // False means that the size is unknown. The tests below look at the texts built for the
    // fields, which must be stored even then.
    bool SymbolSize(const tg::FieldRecord&, const std::string&, SIZE&) override { return false; }
    bool MaxiCodeSize(const tg::FieldRecord&, const std::string&, int, int, const std::string&, SIZE&) override {
        return false;
    }
};

// A field record holds only a reference to its long text, so the text has to be fetched from its
// block in a second step.
std::string LongTextOf(int index) { return tg::FieldTextBlock(tg::TableCopy()[static_cast<std::size_t>(index)].longData); }

TEST_F(Seams, TheReferencesAndTheRefreshTakeThePrintEnginesCountersAndDropFunctionBytes) {
    tagdesk::EngineReferenceServices references;
    // The first 0xAA is dropped, but the one right after 0xBC stays while the 0xBC itself goes.
    // The literals are split because B and C are hex digits and would otherwise be read as part of
    // the escape before them.
    EXPECT_EQ(references.StripSpecialCodes("A\xAA" "B\xBC\xAA" "C\xB9"), "AB\xAA" "C");
    EXPECT_EQ(references.StripSpecialCodes(""), "");
    const std::string fnc1(1, tg::kGs1Fnc1);
    EXPECT_TRUE(references.HoldsAi00(fnc1 + "00123456789012345675"));
    EXPECT_FALSE(references.HoldsAi00(fnc1 + "0109501101530003"));

    tg::KindData kd = Named("CNT");
    std::strcpy(kd.text.value, "0001");
    std::strcpy(kd.text.mask, "^^^^");
    // The counter's settings are 16-bit little-endian words at fixed offsets in sourceHead; offset
    // 4 is not written and stays zero. Together with the mask they make a counter that rises by
    // one with every label.
    tg::PutU16LE(kd.text.sourceHead, 1);
    tg::PutU16LE(kd.text.sourceHead + 2, tgprint::kCounterModeEvery);
    tg::PutU16LE(kd.text.sourceHead + 6, 1);
    tg::PutU16LE(kd.text.sourceHead + 8, tgprint::kCounterUp);
    tg::AddField(10, 10, 200, 60, &kd, tg::kKindCounterText, 0, 0, 0, 0);
    const int counter = tg::Model().lastAdded;
    const int text = AddText("T", "x", ' ', 0);
    tagdesk::CommandRefreshSwitches run;
    // Each value is formed afresh from the stored 0001 and the labels printed: 0 gives 0001, 2
    // gives 0003 and 5 gives 0006. Had a call changed the stored value, the later results would be
    // too high.
    for (int printed : {0, 2, 5}) {
        tgprint::RunState().labelsPrinted = printed;
        std::string value;
        ASSERT_TRUE(references.CounterValue(counter, value)) << printed;
        EXPECT_EQ(value, "000" + std::to_string(1 + printed)) << "the engine's value for label " << printed;
        EXPECT_EQ(run.CurrentLabelNumber(), printed);
    }
    std::string none;
    EXPECT_FALSE(references.CounterValue(text, none)) << "a text forms no counter value";
    EXPECT_FALSE(references.CounterValue(99, none));
    // Before a refresh pass the engine numbers the counters for the label.
    tgprint::RunState().labelsPrinted = 3;
    // The label number adds the position on the page to the labels already printed, so 3 + 1 gives
    // 4. UpdateCounterFields writes that number into the counter's record.
    tgprint::RunState().labelIndexOnPage = 1;
    run.UpdateCounterFields();
    EXPECT_EQ(tg::TableCopy()[static_cast<std::size_t>(counter)].kd.text.counterLabelNumber, 4);
    EXPECT_EQ(run.CurrentLabelNumber(), 4);
    // The run state is global, so the label counts set here would carry over into later tests.
    tgprint::ResetRunState();
}

TEST_F(Seams, ATemplateFieldNamingAChangedFieldIsBuiltAgainAtOnce) {
    RulesWithoutSizes rules;
    tg::SetSymbolFields(&rules);
    AddText("LOT", "L7", ' ', 0);
    tagdesk::RefreshingTemplateFields templates;
    for (int kind : {tg::kKindQrCode, tg::kKindDataMatrix, tg::kKindPdf417, tg::kKindCodablock, tg::kKindMultiText}) {
        tg::KindData kd = Named("S");
        tg::AddField(10, 100, 200, 160, &kd, static_cast<std::uint16_t>(kind), 0, 0, 0, 0);
        const int symbol = tg::Model().lastAdded;
        // The text is read back with no refresh in between, so this call alone must resolve the
        // expression: the literal X followed by LOT's value L7 gives XL7. Each kind gets a new
        // field, so no result can be left from the kind before.
        templates.RefreshTemplateField(symbol, kind, "\"X\"+LOT");
        EXPECT_EQ(LongTextOf(symbol), "XL7") << "kind " << kind;
    }
    tg::SetSymbolFields(nullptr);
}

// A track built from fields is resolved and kept in the field's track block.
TEST_F(Seams, AStripeTrackBuiltFromFieldsIsKeptInTheFieldsTrackBlock) {
    RulesWithoutSizes rules;
    tg::SetSymbolFields(&rules);
    AddText("LOT", "L7", ' ', 0);
    tg::KindData kd = Named("STRIPE");
    // Only the first and third tracks are on and marked as built from fields. The second stays off
    // with a different marker and must come back empty, which also shows that the tracks are not
    // shifted together.
    kd.stripe.trackOn[0] = kd.stripe.trackOn[2] = 1;
    kd.stripe.markers[0] = kd.stripe.markers[2] = static_cast<std::uint8_t>(tg::kMarkerTrackRefers);
    std::strcpy(kd.stripe.track1, "\"M-\"+LOT");
    std::strcpy(kd.stripe.track3, "LOT+\"/3\"");
    kd.stripe.markers[1] = 127;
    tg::AddField(10, 100, 400, 160, &kd, tg::kKindMagstripe, 0, 0, 0, 0);
    const int stripe = tg::Model().lastAdded;
    RECT out{};
    ASSERT_EQ(tg::RefreshMagstripeFromDb(nullptr, stripe, 0, 0, 0, &out), 1);
    const std::uint32_t block = tg::TableCopy()[static_cast<std::size_t>(stripe)].longData;
    EXPECT_EQ(rules.GetMagstripeTrack(block, 1), "M-L7");
    EXPECT_EQ(rules.GetMagstripeTrack(block, 2), "");
    EXPECT_EQ(rules.GetMagstripeTrack(block, 3), "L7/3");
    // SetMagstripeTrack may change the block reference it is given, so it gets a copy. That allows
    // both checks: the reference is the same and the old track text is still there.
    std::uint32_t kept = block;
    rules.SetMagstripeTrack(kept, "", 1);
    EXPECT_EQ(kept, block);
    EXPECT_EQ(rules.GetMagstripeTrack(block, 1), "M-L7") << "an empty text changes nothing";
    tg::SetSymbolFields(nullptr);
}

// A GS1-128 barcode built from a field gets the check digits of its AIs.
TEST_F(Seams, AGs1BarcodeBuiltFromAFieldGetsItsCheckDigits) {
    struct Gs1Layout : tg::NoProgramBarcodeLayout {
        // Stands in for the bar type lookup and gives every barcode the same flags, so the result
        // does not depend on a printer driver's bar types.
        int BarTypeFlags(const tg::KindData&) override { return 0x02; }
    } layout;
    RulesWithoutSizes rules;
    tg::SetBarcodeLayout(&layout);
    tg::SetSymbolFields(&rules);
    const std::string fnc1(1, tg::kGs1Fnc1);
    // The last digit is wrong on purpose. For 0950110153000 the weights 3 and 1 in turn add up to
    // 47, so the check digit is 3, and the linked barcode must end in 3 where the source ends in
    // 9.
    AddText("GTIN", (fnc1 + "0109501101530009").c_str(), ' ', 0);
    tg::KindData kd = Named("GS1");
    kd.barcode.marker = '"';
    kd.barcode.barType = 113;
    std::strcpy(kd.barcode.mask, "*****************");
    tg::SetFieldSourceName(tg::kKindBarcode, kd, "GTIN", 1);
    tg::AddField(10, 100, 400, 160, &kd, tg::kKindBarcode, 0, 0, 0, 0);
    const int gs1 = tg::Model().lastAdded;
    // The update is started by the name of the source field, as after a change to GTIN. The record
    // is copied only afterwards, because a copy taken earlier would still hold the old value.
    tg::UpdateLinkedField(gs1, "GTIN");
    const tg::FieldRecord r = tg::TableCopy()[static_cast<std::size_t>(gs1)];
    EXPECT_EQ(std::string(r.kd.barcode.value), fnc1 + "0109501101530003");
    tg::SetSymbolFields(nullptr);
    tg::SetBarcodeLayout(nullptr);
}

}  // namespace tgtest_app
