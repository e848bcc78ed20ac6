// The print run: a request for N labels of the open label on one printer
// slot turned into driver jobs (batches that fill whole pages, the job
// record, pages, passes and copies), the drawing of one label on the bound
// driver, the counter values of each label, the pre-print analysis and the
// print-cancel window.
#pragma once
#include <windows.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tg_driver_contract.h"
#include "tg_field_record.h"
#include "tg_format_chars.h"
#include "tg_label_settings.h"

namespace tgprint {

// Query codes the print run asks that the contract leaves unnamed; each
// only a question, answered 0 by a driver that does not know it.
enum PrintRunQuery : int {
    DQ_NEEDS_DATA_PER_LABEL = 24,    // nonzero: symbols and pictures go label by label
    DQ_COUNTER_FONT_REFUSED = 118,   // a text counter in this printer font is refused
    DQ_SSCC_COUNTER = 200,           // the printer counts an SSCC in a GS1-128 counter
};

// The print settings the run reads, as the shell holds them.
struct PrintRunSettings {
    std::int32_t quantity = 1;
    std::int32_t skipCount = 0;
    std::int16_t blankAfterJob = 0;
    std::int16_t cutInterval = 0;
    bool cutAtEnd = false;
    bool printToFile = false;
    bool appendToFile = false;
    bool remoteRequest = false;
    bool remoteNewOutput = false;
    bool portChanged = false;
    bool labelReopened = false;
    bool keepCancel = false;
    bool testPrint = false;
    bool lastSlot = true;
    std::int32_t noSameCount = 0;
    int printStatusMode = 0;         // 0 normal, 1 no Cancel button, 2 invisible
};

// What the run needs of the program around it; the program answers every
// call.
class PrintRunShell {
public:
    virtual ~PrintRunShell() = default;
    virtual PrintRunSettings Settings() = 0;
    // The shell's cancel flag: a cancelled run stops its remaining printers.
    virtual void SetCancelled(bool /*on*/) = 0;
    // The remote flags (new output, port changed, label reopened) as the
    // run leaves them: the next Settings() answers them.
    virtual void StoreRemoteFlags(const PrintRunSettings& /*settings*/) = 0;
    // Labels a job printed, counted for the program that asked for them.
    virtual void CountPrintedLabels(int /*labels*/) = 0;
    virtual HWND MainWindow() = 0;
    virtual bool InPrintMode() = 0;
    virtual bool LabelChanged() = 0;
    virtual void SetLabelChanged(bool /*on*/) = 0;
    // The label turned to its unturned orientation for a batch and back.
    virtual void TurnLabelOrientationInverse() = 0;
    virtual void TurnLabelOrientation() = 0;
    virtual void LogPrint(int /*quantity*/, const char* /*label*/, const char* /*output*/, int /*width*/,
                          int /*length*/) = 0;
    // The counter reset schedule: nonzero when counters are reset now.
    virtual bool CounterResetDue() = 0;
    // A language text, "" when there is none.
    virtual std::string Text(int /*number*/) = 0;
    virtual void LocaliseDialog(HWND /*dialog*/) = 0;
    // A print file that could not be added to the target; it is kept.
    virtual void ReportAppendFailure(const char* /*target*/, const char* /*kept*/) = 0;
    // The job's end, seen by the program: repaint, counters stored.
    virtual void RunFinished(int /*quantity*/) = 0;
    // The open label written again to its file, when it has one: its
    // counters keep the values they reached.
    virtual void RewriteLabelFile() = 0;
    // Whether a barcode field's content is one its type can print; a refused
    // one is reported by the field's name and ends the job, so no wrong
    // barcode leaves the printer.
    virtual bool BarcodeContentPrintable(int /*barType*/, const std::string& /*content*/, int /*options*/) = 0;
    virtual void ReportRefusedBarcode(const std::string& /*fieldName*/) = 0;
    // The driver refused a job at its end (a field it could not send, a
    // table full): the job stopped and its labels are not counted.
    virtual void ReportDriverRefusal(const std::string& /*output*/) = 0;
    // Fields of the label that this run cannot print (magnetic stripes,
    // RFID), by name, before the run prints the rest, the operator's or
    // another program's.
    virtual void ReportUnprintableFields(const std::string& /*names*/) = 0;
    // The SSCC serial grew beyond its length: the run stopped before the
    // first label it could not number.
    virtual void ReportSsccOverflow() = 0;
    // A barcode's text in the character set its symbology is printed in.
    virtual std::string BarcodeTextToOem(int /*barType*/, const std::string& text) = 0;
    // A sheet page is begun for other programs' requests: the run is theirs.
    virtual void MarkPrintRequest() = 0;
    // A sheet page flushed outside a run prints: the program counts as
    // printing (its commands wait) until it is done.
    virtual void SheetJobRunning(bool /*on*/) = 0;
};
void SetPrintRunShell(PrintRunShell* shell);
PrintRunShell& RunShell();

// Outputs of the pre-print analysis.
struct PrintAnalysis {
    int result = 0;
    bool links = false;
    bool perPageJobs = false;
    bool ssccPresent = false;
    int ssccField = -1;
    int printerCounters = 0;
    std::uint32_t reason = 0;
};

// Reason bits of the analysis.
enum AnalysisReason : std::uint32_t {
    AR_NO_PRINTER_COUNTERS = 0x0001,
    AR_COUNTER_ON_SHEET = 0x0002,
    AR_DATA_PER_LABEL = 0x0004,
    AR_COUNTER_RULES = 0x0008,
    AR_DATE_MACROS = 0x0010,
    AR_WINDOWS_FONT = 0x0020,
    AR_BITMAP_BARCODE = 0x0040,
    AR_COUNTER_TOO_LONG = 0x0080,
    AR_TOO_MANY_COUNTERS = 0x0100,
    AR_DATABASE = 0x0200,
    AR_MASK_REFUSED = 0x0400,
    AR_BARCODE_COUNTER = 0x0800,
    AR_TEXT_COUNTER = 0x1000,
    AR_SSCC = 0x2000,
};

// The run's state, owned by the print engine.
struct PrintRunState {
    bool printing = false;
    bool batchInProgress = false;
    bool labelDrawing = false;
    std::int32_t labelsLeft = 0;     // wide: a run of more than 65,535 labels prints them all
    std::int32_t labelsPrinted = 0;
    std::int32_t labelsBeforeJob = 0;  // labelsPrinted when the job started
    std::int32_t labelIndexOnPage = 0;
    int doneCount = 0, progressTotal = 0;
    volatile LONG cancel = 0;
    volatile LONG abort = 0;
    bool ssccStopped = false;  // the next SSCC serial did not fit: the job ends after its last good label
    int jobCounter = 0;
    int linkResult = 0;
    bool extraFileSent = false;
    bool pendingRemainder = false;
    bool identical = false;
    bool labelsDiffer = false;
    int alwaysDownloadFonts = 0;     // query 178 of the batch
    int keepsBitmaps = 0;            // query 74 of the job
    int pageIndex = 0;               // published for the bitmap output
    bool channelKept = false;        // the driver keeps its channel for the run's next batch
    bool fieldVariable = false;      // the field being drawn was marked variable
    bool fieldForced = false;        // its bitmap must be sent on this label
    // Of each bitmap field: the picture the printer holds from the jobs so
    // far (a fingerprint), and the fields whose picture changed since.
    std::map<int, std::uint64_t> heldPictures;
    std::set<int> changedPictures;
    int skipCount = 0;               // of the job running
    std::string previousOutput;
    PrintAnalysis analysis;
    HWND cancelWindow = nullptr;
    HCURSOR savedCursor = nullptr;   // before the batch's wait cursor
    int counterShown = 0, counterTotal = 0;
    bool counterSuspended = false;
    int baseLabelNumber = 0;
    int dateCodeCount = 0;           // texts whose dates the printer keeps
    bool linkedFields = true;        // a field of the job's label takes data from others
    bool jobUsesLinks = false;       // the job reads its fields' data over database links
};
PrintRunState& RunState();
void ResetRunState();

// ---- The run.
void PrintLabels(const char* output, const char* labelName, tg::LabelSettings settings, int charTable,
                 const char* options);
// The job record as it goes with DQ_SET_JOB (offsets 20 to 35 filled, the
// set-up codes sent).
void SendLabelParamsToDriver(PrintJobParams* params);
void ResetScheduledCounters();

// ---- One label on the driver.
int pDrawLabel(int x, int y, int repaint);

// ---- Print-side field routines.
void SendLabelSizesToDriver(const tg::LabelSettings& settings);
void SetFieldPrintSide(int index);
// The same for a field record of the open label (the view's painting).
void SetFieldPrintSide(const tg::FieldRecord& record);
int CountPrintableFields();
// Whether a printable field that Tagdesk draws as a graphic can change from
// label to label (the driver's question DS_VARIABLE_GRAPHICS).
bool LabelHasVariableGraphics();
bool IsPlainAsciiChar(int c);
// Whether a format character of the options (chars) allows c: a digit for
// the digit character, anything for accept-all, a letter or digit for
// alphanumeric, "A" to "Z" for upper case, a digit, "-" or "+" for the
// signed digit; any other format character allows only itself.
bool MatchesFormatChar(char c, char formatChar, const tg::FormatChars& chars);
int ExtractMarkedPart(int* outStart, int* outEnd, std::string* out, const std::string& text, const char* mask);
void TrimTrailing(std::string& text);
// The printed text of a mask whose '*' take the data's characters in turn
// (a barcode's special codes left out when it feeds a text).
std::string MergeMaskData(const std::string& mask, const std::string& data, int kind, int sourceKind);
// The mask the driver gets for field f linked to source: the source's mask
// merged in from the field's start position on.
std::string LinkedFieldMask(const tg::FieldRecord& f, const tg::FieldRecord& source);
// Follows the data a text or barcode (kind) takes from other fields, from
// its source name: the first field named (-1 for none), whether a source
// further down is prompted or frozen, whether an expression joins several
// fields, and the value when it changes per label or is variable. Nonzero
// when the value counts as linked; a chain is followed 4 levels deep, a
// longer one counts as fixed.
int ResolveFieldLink(int kind, const std::string& source, int* outIndex, bool* outVariable, bool* outHasPlus,
                     std::string* outValue);
// Where a text from start position on shows the check digit of a GS1-128
// data text: (digit << 16) | position, -1 when it shows none.
int FindAiCheckDigitPos(const std::string& data, int start);

// ---- Print bands: which horizontal stripes of the sheet hold fields.
constexpr std::uint32_t kMaxPrintBands = 50;
struct PrintBandList {
    std::uint32_t count;
    std::uint32_t bands[kMaxPrintBands];  // first dot row low 16, end row high 16
};
static_assert(sizeof(PrintBandList) == 4 + 4 * kMaxPrintBands, "PrintBandList");
// The sheet in dots, as the job holds it.
struct BandLayout {
    int rows = 1, columns = 1, pitchX = 0, pitchY = 0, length = 0, x = 0, y = 0;
};
// Sends the bands of every colour pass (DQ_SET_BANDS); the lists sent.
std::vector<PrintBandList> ComputePrintBands(const BandLayout& layout);
// One field's rows: joined with every band they overlap, else a band of
// their own.
void AddBand(PrintBandList& list, std::uint32_t first, std::uint32_t end);
int FieldColorIndex(const tg::FieldRecord& field);

// ---- Counter values.
constexpr int kCounterModeEvery = 54;   // the value changes every repeat-count labels
constexpr int kCounterModeGroups = 55;  // a mode the printer must allow
constexpr int kCounterUp = 56;
constexpr int kMaxCounterRun = 40;

// 0 found (start, count and the value's digits under the run), -1 not.
int FindCounterDigits(int* outStart, int* outCount, const std::string& mask, const std::string& value,
                      bool hasCheckDigit, std::string* outDigits);
// The per-position addends of n: radix 10 under a digit, 26 elsewhere.
void SplitMixedRadix(const std::string& digits, std::vector<unsigned>& out, std::uint64_t n);
void AddToDigitString(std::string& digits, std::uint64_t n);
void SubtractFromDigitString(std::string& digits, std::uint64_t n);
// The value of a counter field for its label number; 1 done, 0 not a
// counter or no usable placeholder run. Fills the printer counter record.
int PrinterCounterValue(const tg::FieldRecord& field, std::string* out);
// The same for a label number given whole: the record's slot holds 16 bits,
// a run counts further.
int PrinterCounterValue(const tg::FieldRecord& field, std::int32_t labelNumber, std::string* out);
// Whether a counter's stored value moves on after every job (prompted, or
// kept in the label file): its label numbers then count from the job's start.
bool CounterAdvancesPerJob(const tg::FieldRecord& field);
// The label number of the label being drawn, for a counter field.
std::int32_t CounterLabelNumber(const tg::FieldRecord& field);
const DriverCounterRecord& PrinterCounterRecord();
void UpdateCounterFields();
// After a run: every prompted counter and every counter kept in the label
// file takes its value for labelNumber; 1 when one kept in the file changed.
int UpdateEntryWindowText(int labelNumber);

// ---- Pre-print analysis.
int AllLabelsIdentical();
int AnalyseLabelForPrint(const tg::LabelSettings& settings, int force);

// ---- Print-cancel window, progress and message pump.
constexpr int IDC_PC_TITLE = 8120;
constexpr int IDC_PC_COUNTER = 3600;
constexpr int IDC_PC_BAR = 3601;
constexpr int IDC_PC_BITMAP_BAR = 3602;
constexpr int IDC_PC_BITMAP_TEXT = 3603;
HWND CreatePrintCancelWindow(HWND owner);
void DestroyPrintCancelWindow();
// KILLCANCEL: the run lets go of its window (a new job makes its own); the
// window itself closes later, through ClosePrintCancelWindow.
void ForgetPrintCancelWindow();
// Closes window when it is the run's cancel window or one it forgot.
void ClosePrintCancelWindow(HWND window);
// Cancel pressed: the run's cancel and abort flags, and the shell's.
void CancelPrintRun();
// The cursor a batch replaced with the wait cursor, put back and forgotten.
void RestoreSavedPrintCursor();
INT_PTR CALLBACK PrintCancelDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void ShowPrintProgress(HWND dialog, int done, int total, int copies, int sets);
void StepPrintProgress(HWND dialog, int n);
void PumpMessages();

// ---- Sheets of several labels, gathered from other programs' requests.
// Places the batch's labels on the pending page; 1 when the caller is to
// print now: with SheetPageReady() the page (layout and quantity then
// describe it, RunPreparedSheetPage prints it), else the label itself.
int SheetPrintPrepare(tg::LabelSettings* layout, int* quantity, bool portChanged, const std::string& output,
                      const std::string& label, int charTable, const std::string& options);
bool SheetPageReady();
// A counter's value changes from label to label: such a label is printed in
// jobs of its own rather than frozen onto sheet pages.
bool LabelHasCounters();
void RunPreparedSheetPage(int quantity);
// After a page job: 1 when labels of the request still wait.
int SheetPrintRestore();
// A cancelled page job: its labels and the rest of the request are dropped,
// the next request starts a page of its own.
void SheetPrintDropPage();
// A request's first page decides afresh whether its jobs feed the run's
// blank labels after the job; a page of skipped positions and a trimmed
// flush feed none.
void SheetRequestStarts();
bool SheetJobFeedsNoTrailer();
void SheetPrintFlush(HWND main);
void SheetPrintFlushNow(HWND main);
void SheetPrintHold();
void SheetPrintTimerTick(HWND main);
void SheetPrintFreePage();
int GetSheetSkipCount();
void SetSheetSkipCount(int n);
int GetSheetStartOffset();
void SetSheetStartOffset(int n);
void SetTrimFlushedSheet(bool on);
void SetColumnExtraOffset(int column, int offset);
void ClearColumnExtraOffsets();
// The sum of the offsets of every column up to this one.
int ColumnExtraOffset(int column);
// Labels placed on the pending page.
int SheetLabelsWaiting();
// The page stands in for the label's field table (a job of it runs).
bool SheetPageStandsIn();
// The name of a field's copy at a position: unique and within the name slot.
std::string ReplicatedFieldName(int column, int row, int field, const std::string& name);
void ReplicateFields(tg::FieldRecord* destination, const tg::FieldRecord* fields, int column, int row, int count,
                     int dx, int dy);

}  // namespace tgprint
