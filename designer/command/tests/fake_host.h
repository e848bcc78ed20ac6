// Collaborators of the command interpreters that answer from their fields
// and record every call, one line each ("post 105 17185"). Without a window
// the main-window plumbing only records; with one it also acts on it. The
// label model underneath is the real one.
#pragma once
#include <windows.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tg_command_host.h"
#include "tg_model.h"

namespace cmdtest {

// The ordered log that the fakes write and the tests read. Methods that read it hand out copies
// made under the lock, so a test can walk through the lines while another thread goes on adding.
class Recorder {
public:
    void Add(const std::string& line);
    std::vector<std::string> Lines();
    std::vector<std::string> Since(std::size_t mark);
    // Call before the command under test and pass the result to Since, to see only what that
    // command caused.
    std::size_t Mark();
    bool Has(const std::string& line);
    void Clear();
    // Also appends every line to this file.
    void WriteTo(const std::string& path) { file_ = path; }

private:
    // Held while the file is written too, so lines from several threads keep one order in memory
    // and on disk.
    std::mutex lock_;
    std::vector<std::string> lines_;
    // Empty means no file. WriteTo sets it without the lock, so call it before other threads begin
    // to record.
    std::string file_;
};

// The fields are the shell's whole state: a test sets them to choose the answers, and the setters
// store into them, so a command that sets a value reads the same value back later.
class FakeShell : public tgcmd::CommandShell {
public:
    explicit FakeShell(Recorder& r) : log(r) {}
    // Held by reference, so the recorder must outlive the shell.
    Recorder& log;
    // Looked at afresh on every call, so it can be given or taken away in the middle of a test.
    HWND window = nullptr;
    bool labelOpen = true, labelChanged = false, remoteControl = false, labelLoading = false;
    std::string labelFileName = "C:\\LABELS\\TEST.LBL";
    int viewRotation = 0, mode = 1;
    RECT viewRect{0, 0, 300, 100};
    // Plain answers that nothing here counts up: RepaintMainWindow logs its line but leaves
    // repaints alone, so a test that needs another number sets it.
    unsigned nesting = 0, repaints = 0;
    int clickProperty = 0;
    // What StartPrintRequest returns; set it to see how a command deals with another result.
    int startPrintAnswer = 1;
    std::string port = "FILE:OUT.PRN", driver = "KORMIN";
    int slot = 2;
    std::vector<std::string> printers{"[COM1][KORMIN][]", "[LPT1][VOSTEL][]"};
    std::size_t printerCursor = 0;
    // Used as answers only while window is null; with a window the base class is asked instead.
    bool minimised = false, visible = true;
    SIZE screen{1280, 1024};
    // Must be at least 1, as WaitForMessages divides by it.
    DWORD tickScale = 1;           // TickCount runs this much faster than time
    // Belongs to the test, which creates and closes it; null means no signal.
    HANDLE pumpSignal = nullptr;   // set whenever PumpPendingMessages runs
    std::string service, topic;

    HWND MainWindow() override { return window; }
    bool LabelOpen() override { return labelOpen; }
    void SetLabelOpen(bool open) override;
    bool LabelChanged() override { return labelChanged; }
    void SetLabelChanged(bool changed) override;
    void SetRemoteControl(bool on) override;
    bool LabelLoading() override { return labelLoading; }
    void SetLabelLoading(bool on) override;
    std::string LabelFileName() override { return labelFileName; }
    void SetLabelFileName(const std::string& path) override;
    int ViewRotation() override { return viewRotation; }
    int Mode() override { return mode; }
    void SetMode(int m) override;
    RECT ViewRect() override { return viewRect; }
    void SetViewRect(const RECT& rect) override;
    unsigned CommandNestingDepth() override { return nesting; }
    unsigned RepaintCount() override { return repaints; }
    void SetClientName(const std::string& s, const std::string& t) override;
    void SetPrefixedPrint(bool prefixed) override;
    void SetPrintReturnWindow(HWND window) override;
    void SetNoMaximize(int value) override;
    void SetDriverCommandPort(const std::string& p) override;
    int PrintStatusClickProperty() override { return clickProperty; }
    void SetPrintStatusClickProperty(int value) override;
    void StoreServerNames(const std::string& s, const std::string& t) override;
    void SetNoSameCount(std::uint16_t count) override;
    void SetCutAfterCount(std::uint16_t count) override;
    void MarkPrintRequest() override;
    int StartPrintRequest(int copies, int autoFlag) override;
    int OpenLabelRequest(const std::string& name) override;
    void LoadLabelAndRefresh() override;
    int RestoreFromIcon() override;
    void SelectPrinterDevice(const std::string& device) override;
    int DrvEndJob() override;
    void AlignFieldToField(const std::string& field, const std::string& reference, int edge, int offset) override;
    int ReadConfigFile() override;
    void SelectPrinterForLabel() override;
    std::string CurrentPrinterPort() override { return port; }
    std::string CurrentPrinterDriver() override { return driver; }
    int CurrentPrinterSlot() override { return slot; }
    int EnumPrintersText3(std::string& out, int first) override;
    int EnumPrintersText4(std::string& out, int first) override;
    void SetViewRotation(int quarterTurns) override;
    void ShowMainWindow(int state) override;
    void DestroyPrintModeWindows() override;
    void SetMainCaption(const std::string& path) override;
    // The number is part of the text for 200 to 205, so a test can tell which message was used:
    // 203 gives "link text 203".
    std::string MessageText(int number) override {
        if (number >= 200 && number <= 205) return "link text " + std::to_string(number);
        return number == tgcmd::kMsgUntitled ? "Untitled" : "?";
    }

    bool PostCommand(int id, LPARAM lParam) override;
    void SendCommand(int id) override;
    void PostClose() override;
    HWND ActiveWindow() override;
    bool MainWindowMinimised() override;
    bool MainWindowVisible() override;
    void ShowOrHideMainWindow(bool show) override;
    void FocusMainWindow() override;
    void RepaintMainWindow() override;
    void UpdateMainWindow() override;
    void SetActive(HWND window) override;
    void PumpPendingMessages(HWND printCancelWindow) override;
    void WaitMilliseconds(DWORD ms) override;
    void WaitForMessages(DWORD ms) override;
    DWORD TickCount() override;
    SIZE ScreenSize() override { return screen; }

    // What the field shows while the window is painted after PATCHDATA.
    std::vector<std::string> paintedValues;
};

// Print engine that never prints. Settings a command makes are kept in the fields and logged, and
// the getters read the same fields, so a save, change and restore by a command can be followed in
// the log and checked at the end.
class FakePrint : public tgcmd::CommandPrintEngine {
public:
    explicit FakePrint(Recorder& r) : log(r) {}
    Recorder& log;
    // No method here changes busy; the test switches it to play a running print job.
    bool busy = false, cancelled = false, keepCancel = false, noDbErrors = false;
    std::uint32_t printed = 0;
    int keepOpen = 0;
    std::uint16_t noEmpty = 0;
    int skipCount = 0, startOffset = 0, sheetOption = 0;
    HWND cancelWindow = nullptr;
    int range = 0x0501;                 // DQ_SPEED_RANGE / DQ_DENSITY_RANGE
    // Keyed by query code. A code that is missing gets the default of its case in DrvQuery: 7 for
    // the alarm and ribbon queries, 1 for printer requests and output groups, 0 for codes without
    // a case. Codes with a fixed result do not look here.
    std::map<int, int> answers;         // other codes
    std::vector<std::uint8_t> colours;  // RGB triplets for DQ_COLOR_TABLE
    std::string printerAnswer = "ANSWER";
    // Leaves the text without a terminator, to check that the caller bounds its own reading.
    bool fillWholeText = false;         // sub-code 12: write all the room given
    // The room the caller offered in its latest sub-code 12 request, from which a test can check
    // the buffer size.
    std::uint32_t lastTextSize = 0;
    std::vector<std::string> printModes{"Thermal", "Transfer"};

    int DrvQuery(tg::PtrWord value, int code) override;
    int DrvActualToPrinter(RECT* out, const RECT* in) override;
    int DrvGetPrintMaxWidth() override { return 1040; }
    int DrvGetPrintMaxHeight() override { return 9999; }
    void SheetPrintHold(HWND window) override;
    void SheetPrintFlush(HWND window) override;
    void ClosePrintDataLinks() override;
    int GetSheetSkipCount() override { return skipCount; }
    void SetSheetSkipCount(int n) override;
    int GetSheetStartOffset() override { return startOffset; }
    void SetSheetStartOffset(int n) override;
    void SetSheetOption(int n) override;
    void SetBatchKey(std::uint8_t key, std::uint16_t value) override;
    bool PrintBusy() override { return busy; }
    bool PrintCancelled() override { return cancelled; }
    void SetPrintCancelled(bool c) override;
    std::uint32_t PrintedLabelCount() override { return printed; }
    void SetPrintedLabelCount(std::uint32_t count) override;
    void SetKeepOpenValue(int value) override;
    void SetKeepCancel(bool keep) override;
    void SetNoEmptyValue(std::uint16_t value) override;
    void SetNoDbErrorMessages(bool silent) override;
    HWND PrintCancelWindow() override { return cancelWindow; }
    void ForgetPrintCancelWindow() override;
    void RestoreSavedPrintCursor() override;
    int FillPrintModes(HWND parent, std::vector<std::string>& modes) override;
};

// Draws a computed pattern in place of the label. It reads the view rectangle and mode from the
// shell while rendering, so it must be given the same shell the commands use.
class FakeView : public tgcmd::CommandView {
public:
    FakeView(Recorder& r, FakeShell& s) : log(r), shell(s) {}
    Recorder& log;
    FakeShell& shell;
    // Sum of the deltas passed in, separate from the shell's own nesting. It is back at 0 when a
    // command has paired its calls, and a rendering between +1 and -1 logs "nesting 1".
    int nesting = 0;

    // A view-sized picture: colour (x * 7 + y * 3) & 0xFF in every channel.
    HBITMAP RenderLabelToBitmap(const RECT& labelRect) override;
    HBITMAP RenderFieldToBitmap(int index, const RECT& rect, COLORREF background) override;
    void AddRenderNesting(int delta) override { nesting += delta; }
    void InvalidateFieldRect(const RECT& labelRect, bool erase) override;
    void RecalcView() override;
    // Along the line: characters x height / 2; across: the height.
    SIZE MeasureText(const tgcmd::TextMeasure& text) override;
};

// Label operations on the real field table, so their effect is checked by reading fields back as
// well as from the log.
class FakeLabel : public tgcmd::CommandLabel {
public:
    FakeLabel(Recorder& r, FakeShell& s) : log(r), shell(s) {}
    Recorder& log;
    FakeShell& shell;
    // SetFakeDbValue only fills this buffer; the fields take it over at the next
    // RefreshVariableFields.
    std::string fakeValue;

    int CloseLabel() override;
    // As the value engine does for the field named "__DBFAKE__": its value
    // (text kinds) or its data block (the others) becomes the buffer's text.
    void RefreshVariableFields(int goToTop) override;
    void SetFakeDbValue(const std::string& value) override;
    void SetFieldFontOverride(int index, const std::string& face) override;
    std::string FieldFontName(int index) override;
    void FitDriverFontSizes(int font, std::uint16_t& widthWord, std::uint16_t& heightWord) override;
};

// The four together, wired to one recorder.
struct FakeHost {
    // Declared first because members are built in order and destroyed in reverse: the log exists
    // before the fakes that refer to it and outlasts them. For the same reason the shell comes
    // before the view and the label.
    Recorder log;
    FakeShell shell{log};
    FakePrint print{log};
    FakeView view{log, shell};
    FakeLabel label{log, shell};
    // Holds pointers into this object, so the FakeHost must stay in place and alive as long as the
    // result is used.
    tgcmd::CommandHost Host() { return tgcmd::CommandHost{&shell, &print, &view, &label}; }
};

// ---- Labels for the tests (the real model).

// An empty label of 800 x 500 label units.
void NewLabel();
// Only builds the record; nothing enters the label until it is passed to AddField, so a test can
// alter it first.
tg::KindData TextKind(const char* name, const char* value, int font = 0);
// The Add functions return the new field's index, which Field, FieldValue and FieldData take.
int AddText(const char* name, const char* value, RECT r = RECT{100, 100, 300, 150}, int font = 0);
int AddBarcode(const char* name, const char* value);
// Kinds whose data live in a long-data text block.
int AddBlockField(int kind, const char* name, const char* data, char marker = ' ');
int AddShape(int kind, const char* name);
// The caller owns the block until its key is stored in a field.
std::uint32_t TextBlock(const std::string& text);
// For text, barcode and counter kinds; the others are read with FieldData.
std::string FieldValue(int index);
std::string FieldData(int index);  // the long-data text
tg::FieldRecord Field(int index);

}  // namespace cmdtest
