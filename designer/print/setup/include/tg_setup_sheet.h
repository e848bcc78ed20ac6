// The label set-up sheet: the modal property sheet on working copies of the
// open label's settings and link block, and its first page, "Printer
// Select", which binds the chosen printer's driver and starts the port
// configuration program. The shell opens it through its print port.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tg_common.h"
#include "tg_label_settings.h"
#include "tg_setup_sheet_res.h"
#include "metrola.h"

namespace tg {
struct ConfigRecord;
}

namespace tgprint {

// ---- Commands and texts of the sheet (controls: tg_setup_sheet_res.h) ----
constexpr int CMD_PRINTER_PAGE_START = 996;   // posted by the printer page to itself
constexpr int CMD_SHOW_LABEL_SIZE = 1050;     // brings the Label Size page to the front

constexpr int kTextPrinterSelect = 6000;
constexpr int kTextParameters = 6001;
constexpr int kTextPortSetup = 6003;
constexpr int kTextTargetPrinter = 6005;
constexpr int kTextModifyLabel = 6008;        // sheet caption, set-up of the open label
constexpr int kTextNewLabel = 6009;           // sheet caption, new label
constexpr int kTextAlias = 5811;
constexpr int kTextLabelStocks = 6006;        // the button that opens the stock dialog
constexpr int kTextStockCaption = 6400;       // the stock dialog's caption and its messages' caption
constexpr int kTextAvailableStocks = 6401;
constexpr int kTextStockOpen = 6402;
constexpr int kTextStockSave = 6403;
constexpr int kTextStockNameEmpty = 6404;
constexpr int kTextStockMissing = 6405;
constexpr int kTextStockExists = 6406;
constexpr int kMsgStockUnreadable = 42;       // message table, "%%" the path
constexpr int kTextLabelProperties = 6100;    // page title
constexpr int kTextEmptyLabels = 6101;
constexpr int kTextPrintSpeed = 6102;
constexpr int kTextPrintDensity = 6103;
constexpr int kTextThermalPaper = 6104;
constexpr int kTextFoilSaver = 6105;
constexpr int kTextContinuous = 6106;
constexpr int kTextFlipLabel = 6107;
constexpr int kTextSensor = 6108;
constexpr int kTextMediaType = 6109;
constexpr int kTextGap = 6110;
constexpr int kTextGapOfSensor = 6111;        // the gap caption of a sensor that measures one
constexpr int kTextPrintMode = 6112;
constexpr int kTextIgnoreDates = 6113;
constexpr int kTextGapOffset = 6114;
constexpr int kTextFirstUnit = 6115;
constexpr int kTextSecondUnit = 6116;
constexpr int kTextApplySettings = 6007;
constexpr int kMsgSpeedInvalid = 57;          // message table
constexpr int kMsgDensityInvalid = 58;
constexpr int kMsgValueRange = 59;
constexpr int kTextLabelSize = 6200;          // page title
constexpr int kTextLabelWidth = 6203;
constexpr int kTextLabelLength = 6204;
constexpr int kTextLeftOrigin = 6205;
constexpr int kTextTopOrigin = 6206;
constexpr int kTextColumns = 6207;
constexpr int kTextRows = 6208;
constexpr int kTextPitchX = 6209;
constexpr int kTextPitchY = 6210;
constexpr int kTextThirdUnit = 6211;
constexpr int kTextFourthUnit = 6212;
constexpr int kTextFifthUnit = 6213;
constexpr int kTextSixthUnit = 6214;
constexpr int kTextShowDetails = 6215;
constexpr int kTextUseMaxWidth = 6216;
constexpr int kTextExtraInfo = 6300;          // page title
constexpr int kTextExtraFile = 6301;
constexpr int kTextDriverInfo = 6303;
constexpr int kTextNegativeOffset = 6304;
constexpr int kTextNegativeXOffset = 6305;
constexpr int kTextHeadPressure = 6306;
constexpr int kTextSkipSpeed = 6307;
constexpr int kTextDoubleCut = 6308;
constexpr int kTextStartPosition = 6309;
constexpr int kTextCutPosition = 6310;
constexpr int kTextSkipLabel = 6311;
constexpr int kTextTubeDiameter = 6312;
constexpr int kTextTubeLength = 6313;
constexpr int kTextTubePosition = 6314;
constexpr int kTextDatabaseInfo = 6002;
constexpr int kTextPasswordProtected = 6004;
constexpr int kTextStartPrintPosition = 70;   // the first offset row of a driver with both offsets
constexpr int kTextTotalLabelLength = 71;
constexpr int kTextServerCaption = 7800;      // DATABASEINFO
constexpr int kTextServerGroup = 7801;
constexpr int kTextServerName = 7802;
constexpr int kTextServerTopic = 7803;
constexpr int kTextServerRowFirst = 7804;     // "1:" .. "4:" are 7804 .. 7807
constexpr int kTextOk = 20040;
constexpr int kTextCancel = 20041;
constexpr int kMsgTooLong = 21;               // message table: the fit questions
constexpr int kMsgTooWide = 22;
constexpr int kMsgCaption = 3;
constexpr int kTextAskAccept = 2100;          // follows the fit question
constexpr int kPrinterPageIndex = 0;
constexpr int kSizePageIndex = 1;
constexpr int kPropertiesPageIndex = 2;
constexpr int kExtraInfoPageIndex = 3;

constexpr int kSheetModeNew = 0;
constexpr int kSheetModeModify = 1;
constexpr int kSetupPageCount = 4;
constexpr int kPageTitleChars = 39;

// One page of the sheet; an entry with an empty template ends the table.
struct SetupPage {
    char title[80];
    const char* templateName;
    DLGPROC procedure;
    int titleText;
};

// What the sheet needs of the program around it that is not the label
// model, the configuration or the driver binding: the frame's dialog
// colours and alias switch, and its message box for a missing driver.
class SetupSheetShell {
public:
    virtual ~SetupSheetShell() = default;
    // A colour message of a page answered with the dialogs' colours.
    virtual bool DialogColor(HWND page, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) = 0;
    // The same with the second colour scheme (the extra page, DATABASEINFO).
    virtual bool SecondDialogColor(HWND page, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) = 0;
    // The printer lists' alias display, shared with the print options.
    virtual bool AliasView() = 0;
    virtual void ToggleAliasView() = 0;
    virtual void DrawAliasButton(HWND page, const DRAWITEMSTRUCT* item) = 0;
    // "Printer driver not found: " and the name.
    virtual void ShowDriverNotFound(const char* name) = 0;
    // The program was started with -CO: new labels are continuous where the
    // driver allows it.
    virtual bool NewLabelsContinuous() = 0;
    // The program's message box: message table text number with "%%" the
    // argument.
    virtual void ShowMessage(int number, const char* argument, UINT flags) = 0;
    // An arrow press on a page's numeric field, stepped as the frame's spin
    // buttons step it, within minimum..maximum.
    // Units1 and Units10 step lengths by 1 or 10 display units within
    // minimum..maximum (maximum 0: none).
    enum class FieldStep { EmptyLabels, Speed, Density, Units10, Units1 };
    virtual void StepField(HWND page, FieldStep step, int edit, bool up, int minimum, int maximum) = 0;
};
// Null: none installed (a call then ends the program); not owned.
void SetSetupSheetShell(SetupSheetShell* shell);

struct SetupSheetState {
    int sheetMode = kSheetModeModify;
    bool linksEdited = false;
    bool extraInfoApplied = false;
    bool setupQueryActive = false;
    bool printerPageBusy = false;
    bool applyingPrinter = false;
    bool sameDriverChosen = false;
    int lastPrinterListIndex = -1;
    HWND pages[kSetupPageCount] = {};
    std::uint8_t speedMin = 0, speedMax = 0, densityMin = 0, densityMax = 0;
    tg::LinkBlock setupLinks{};   // the working copy of the label's link block
    bool accepted = false;        // the sheet's OK took the pages
    std::vector<int> listSlots;   // printer list position -> configuration slot
};
SetupSheetState& SheetState();

// 1 when OK committed the working copies into the label, else 0.
INT_PTR RunSetupPropertySheet(HWND owner, int mode);
// The label's own settings from the bound driver's defaults.
void InitLabelSettingsFromDriver();
int DriverQuerySetup(tg::PtrWord value, int code);
int CollectSetupPages(HWND page);
void ApplyNewPrinter(HWND page);
int SelectLabelPrinter(HWND page);
// Hands the current slot's device, options and code page to the bound
// driver; its answer to the last of them.
int ApplyPrinterEntry();
void ShowMaxSizes(HWND page);
void FillPrinterList(HWND page);
int ReadPrinterChoice(HWND page);
void UpdateSetupSheetCaption(HWND page);
void PrinterSelectionChanged(HWND page);
void StartPortConfiguration(HWND page);
INT_PTR CALLBACK PrinterSelectPageProc(HWND page, UINT msg, WPARAM wp, LPARAM lp);
INT_PTR CALLBACK LabelPropertiesPageProc(HWND page, UINT msg, WPARAM wp, LPARAM lp);
// Speed, density and the lists from the driver (with force: its defaults);
// also the foil saver row, or without force the flip row.
void UpdateSpeedDensity(bool force, HWND page);
// The continuous, gap and thermal paper rows after a printer change.
void UpdatePropertiesRows(HWND page);
void ShowApplySettingsButton();

// ---- "Label Size" and the stock picture ----
INT_PTR CALLBACK LabelSizePageProc(HWND page, UINT msg, WPARAM wp, LPARAM lp);
INT_PTR CALLBACK ExtraInfoPageProc(HWND page, UINT msg, WPARAM wp, LPARAM lp);
INT_PTR CALLBACK DatabaseInfoDlgProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);
// Sizes empty fields from the printer (after a printer change).
void RecomputeFromPrinter(HWND page);
// 0 the working layout fits the printer, 1 too wide, 2 too high.
int FitCheck();
// Makes the layout fit in the direction FitCheck reported.
void ShrinkToFit(HWND page, int result);
void SetLeftOriginFromDriver(HWND page, int columns, int width);
void ShowPitches();
// The working layout to the driver as the print run sends it, in dots.
void SendSetupLayoutToDriver();
// The visualiser library and its one session; the sheet releases it.
int LoadMetrola(HWND page);
int UnloadMetrola();
bool MetrolaLoaded();
// The caption of the box that says the visualiser is missing.
constexpr char kMetrolaMissingCaption[] = "Savner metrola.dll!";

// ---- Fit rules, without windows (label units) ----
enum FitResult { kLayoutFits = 0, kLayoutTooWide = 1, kLayoutTooHigh = 2 };
int FitLayout(const tg::LabelSettings& s, int maxWidth, int maxHeight);
// Too wide: every column as wide as maxWidth / columns allows, the pitch
// the same.
void ShrinkAcross(tg::LabelSettings& s, int maxWidth);
// The horizontal pitch after a change of the columns: raised to the width
// with more than one column, 0 with one or none.
int PitchForColumns(int columns, int width, int pitch);
// The vertical pitch after a change of the rows: raised to the length with
// more than one row, else kept.
int PitchForRows(int rows, int length, int pitch);
// The metrola picture's layout of the working copy (one label with details).
StockLayout PictureLayout(const tg::LabelSettings& s, bool showDetails);

// ---- "Extra Info" rules, without windows ----
// A signed range answer: low byte lowest, second byte highest.
struct SignedRange {
    int lowest = 0, highest = 0;
};
SignedRange DriverSignedRange(int answer);
int ClampToRange(int value, const SignedRange& r);
// Query 142's six millimetre bytes as label-unit limits.
struct TubeLimits {
    int diameterMin = 0, diameterMax = 0, lengthMin = 0, lengthMax = 0, positionMin = 0, positionMax = 0;
};
TubeLimits TubeLimitsFromRecord(const std::uint8_t record[6]);
// A value limited to minimum..maximum as 16-bit unsigned numbers compare.
int ClampUnsigned16(int value, int minimum, int maximum);
constexpr int kServerNameChars = 14;          // service and topic names
constexpr int kExtraFileChars = 11;
// Takes the Extra Info page's values into the working copies; false (the
// page shown, the field focused) when the head pressure is not a number.
bool CollectExtraInfoPage();
void UpdateExtraInfoPage();

// ---- Speed and density steps, without windows ----
// What a speed (or density) field offers: the limits from the driver's
// range answer (low byte lowest, second byte highest; a lowest of 1 counts
// as 0 unless the driver has a default other than 0), whether the field is
// enabled (two different limits) and the value it shows.
struct DriverStepChoice {
    std::uint8_t minimum = 0, maximum = 0;
    bool enabled = false;
    std::uint8_t value = 0;
};
// stored: the working value, kept without force while within the limits;
// driverDefault is asked only when the default is needed.
template <class AskDefault>
DriverStepChoice ChooseDriverStep(int range, std::uint8_t stored, bool force, AskDefault driverDefault) {
    DriverStepChoice c;
    const int low = range & 0xFF;
    const int high = (range >> 8) & 0xFF;
    c.minimum = static_cast<std::uint8_t>(low == 1 ? 0 : low);
    c.maximum = static_cast<std::uint8_t>(high);
    if (!range) return c;
    c.enabled = low != high;
    if (!force && stored >= c.minimum && stored <= c.maximum) {
        c.value = stored;
        return c;
    }
    const int value = driverDefault();
    if (value != 0 && low == 1) c.minimum = 1;
    c.value = static_cast<std::uint8_t>(value);
    return c;
}
// The entries "0" to "count" of a list the driver does not fill itself.
std::vector<std::string> NumberedListEntries(int count);
// The range message: "%s%s(%d-%d)!" of the two texts and the limits.
std::string RangeMessage(const std::string& invalid, const std::string& range, int minimum, int maximum);

// ---- The printer list and the start line, without windows ----
struct PrinterListEntry {
    int slot;
    std::string text;
};
// One entry per slot in use: the driver name, then a tab and "(port)" in
// lower case, then a tab, ": " and the parameters; in alias view cut at
// the first "(" and, when the slot has an alias, the alias instead.
std::vector<PrinterListEntry> BuildPrinterList(const tg::ConfigRecord& config, bool aliasView);
// The position of the first entry that begins with search (letter case
// aside), looked for from the entry of fromSlot on and then from the top;
// -1 when none does.
int FindPrinterEntry(const std::vector<PrinterListEntry>& list, const std::string& search, int fromSlot);
// An entry's text up to its first blank, "(" or tab.
std::string EntryHead(const std::string& text);
// How the port configuration program is started: the file that runs and
// the command line it gets.
struct PortConfigurationStart {
    std::string application;
    std::string commandLine;
};
PortConfigurationStart PortConfigurationCommand(const std::string& programDir, const std::string& configPath);

// ---- Label stocks ----
constexpr int kStockNameChars = 99;    // the dialog's name field
constexpr int kStockLabelNameChars = 8;
// What the stock dialog ended with: 963 open stockPath, 964 save under
// newStockName, 2 (or 1) nothing.
struct StockChoice {
    std::string stockPath;
    std::string newStockName;
};
// The list's names from the stock files' names, in their order: each
// without its last four characters when it is longer than three.
std::vector<std::string> StockListNames(const std::vector<std::string>& fileNames);
// A typed stock name names a file of the program directory only: one that
// would reach another folder or device is refused.
bool StockNameAllowed(const std::string& typed);
// The name a stock is saved under and the label is named after: the typed
// name without its extension, at most its first 8 characters.
std::string StockSaveName(const std::string& typed);
// The modal stock dialog over owner; its result as above.
INT_PTR RunStockDialog(HWND owner, StockChoice& choice);
INT_PTR CALLBACK StockDlgProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);
// "Label Stocks" on a page of the sheet: the dialog, then the chosen stock
// read into the working copies or the working copies saved as a stock.
void OpenLabelStocks(HWND page);

}  // namespace tgprint
