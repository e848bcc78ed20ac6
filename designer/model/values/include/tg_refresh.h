// The variable-field refresh: before a label is shown after its sources
// changed, and before a batch is printed, every field whose value is not
// fixed is brought up to date in one pass over the field table (counters,
// values built from other fields, database values, pictures named by a
// database, paragraph texts and symbol data), together with the per-field
// refreshers the print run calls while it draws a label, the database value
// fetch and the database error messages.
//
// The refresh reaches its neighbours through the small interfaces below; the
// program installs and answers every one.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "tg_common.h"
#include "tg_field_record.h"

namespace tg {

// ---- Database links ----

constexpr int kDbLinkCount = 4;
constexpr const char* kDbFakeItem = "__DBFAKE__";
constexpr const char* kDbSkipCommand = "SKIP";
constexpr int kDbWorkBuffer = 32767;
constexpr int kDbValueMax = 77;
constexpr int kDbTextMax = 32766;

// Results of a link request besides a length.
constexpr int kDbUnknownLink = -1;
constexpr int kDbNoAnswer = -2;
constexpr int kDbRefused = -3;
constexpr int kDbNothing = -4;
constexpr int kDbEndOfData = -5;

// Language texts of the database messages.
constexpr int kTextDbNotConnected = 201;
constexpr int kTextDbRequestError = 202;
constexpr int kTextDbErrorTitle = 203;
constexpr int kTextDbNakReceived = 205;
constexpr std::size_t kDbMessageTextMax = 140;
constexpr std::size_t kDbTitleMax = 40;

// The command server's client links to the database server programs and the
// print engine's use of them. Link numbers are 1 to 4.
class DataLinks {
public:
    virtual ~DataLinks() = default;
    // Opens every link the label's fields use and marks them open; false
    // when one does not open.
    virtual bool OpenPrintLinks() = 0;
    virtual bool LinkOpen(int link) = 0;
    // Moves every open link to its first record; false on failure.
    virtual bool GotoTop() = 0;
    // An execute command over a link: 0 sent, -1 no link, -2 refused.
    virtual int Execute(int link, const char* command) = 0;
    // The value of an item, cut at max characters: its length, or a
    // negative result (out then empty).
    virtual int Request(int link, const char* item, std::string& out, int max) = 0;
    // The print engine's own link fields.
    virtual void FetchPrintLinks() = 0;
    virtual void ClosePrintLinks() = 0;
};

// ---- The print engine ----

// What the refresh asks of the print run. The defaults left stand for the
// print engine's drawing state: this program's engine draws its own fields
// and never outputs through the refreshers, so while they run no field is
// being output, and what they tell of a field has no reader.
class RefreshPrintRun {
public:
    virtual ~RefreshPrintRun() = default;
    // Before a pass: every counter field's label number and value, passed
    // on to the fields that refer to it.
    virtual void UpdateCounterFields() = 0;
    // Classifies the label's fields; true when it uses database links.
    virtual bool AnalyseLabelForPrint();
    // The inverse query shares its number with the engine's print-side
    // query, which the engine sends itself before it outputs a field; the
    // refresh leaves the driver as the engine set it.
    virtual void SetPrintInverse(int /*index*/) {}
    virtual void GetFieldPrinterSize(int /*index*/) {}
    virtual void SetFetchedWhilePrinting(bool /*on*/) {}
    // The label being printed (the sum of the run's two label counts).
    virtual int CurrentLabelNumber() = 0;
    // Every field's rectangle goes to the driver.
    virtual bool AllFieldsToDriver() { return false; }
    virtual RECT CurrentFieldRect() { return RECT{0, 0, 0, 0}; }
    virtual bool DbErrorsSuppressed() = 0;
    virtual void DbErrorShown() = 0;
    // A counter field's value for the current label (its label number set
    // first); false when none is formed. The default: the value engine's.
    virtual bool FormCounterValue(int index, std::string& value);
    // Fits a text field's rectangle to a measured width; the default sets
    // the length along a quarter turn.
    virtual void FitRectToTextWidth(FieldRecord& record, int index, int width);
    // Code page of a field's font: 1252 unless its character set gives another.
    virtual int FieldCodePage(const FieldRecord& record);
};

// ---- The shell ----

class RefreshShell {
public:
    virtual ~RefreshShell() = default;
    // Language text; the default: the English wording of the database texts.
    virtual std::string Text(int number);
    // A message box owned by the main window; its result.
    virtual int ShowMessageBox(const std::string& text, const std::string& title, UINT flags) = 0;
    virtual bool MainWindowMinimised() = 0;
    virtual void Beep() = 0;
    // A field's content could not be taken whole or as named; nothing was
    // written past an end.
    virtual void FieldProblem(int index, const std::string& what) = 0;
};

// ---- The field dialogs' barcode layout ----

// A GS1-128 barcode whose type flags hold this bit has the check digits of
// its AIs rewritten whenever its data is built from other fields.
constexpr int kBarGs1_128 = 113;
constexpr int kBarFlagAiCheckDigits = 0x02;

class BarcodeLayout {
public:
    virtual ~BarcodeLayout() = default;
    // The kind data the measuring functions work on from now on.
    virtual void SetCurrentBarcode(const KindData& kd) = 0;
    virtual int DrawingType(int barType) = 0;
    // Width in label units with quiet zones; 0 when unknown (kept as it is).
    virtual int CalcBarcodeWidth(const KindData& kd, const std::string& content, int rotation) = 0;
    // Whether the rectangle follows the new content: unless the field keeps its size.
    virtual bool BarcodeContentChangesSize(const KindData& kd, const std::string& oldContent,
                                           const std::string& newContent, int rotation);
    virtual int BarcodeContentLength(int barType, const std::string& mask, int options) = 0;
    virtual char CalcCheckDigit(int barType, int flags, const std::string& content) = 0;
    virtual int BarTypeFlags(const KindData& kd) = 0;
    virtual void PadBarcodeContent(std::string& content, int drawingType, int fixedLength, int typeFlags,
                                   const std::string& mask) = 0;
    // The "+"-joined names hold at most one counter; whether one is there
    // and the length of the linked data. The default: from the fields named.
    virtual bool CheckLinkCounterOrder(const std::string& expression, bool& hasCounter, int& length);
    // The face of a field printed in a Windows font; empty for others.
    virtual std::string FieldFontName(const FieldRecord& record);
};

// ---- The two-dimensional symbols ----

class SymbolFields {
public:
    virtual ~SymbolFields() = default;
    // A symbol's width and height in label units for its data; false when
    // unknown (the rectangle is kept).
    virtual bool SymbolSize(const FieldRecord& record, const std::string& data, SIZE& size) = 0;
    virtual bool MaxiCodeSize(const FieldRecord& record, const std::string& postalCode, int country,
                              int serviceClass, const std::string& data, SIZE& size) = 0;
    // A template of quoted literals and field names joined by "+" expanded
    // into text; false when nothing results.
    virtual bool ExpandFieldReferences(const std::string& templateText, std::string& out);
    // The check digits of the application identifiers 00, 01 and 02 in a
    // GS1-128 data text, rewritten.
    virtual void ApplyAiCheckDigits(std::string& text) = 0;
    virtual bool IsQuotedLiteral(const std::string& text);
    // The text of a track that refers to other fields (at most 400 bytes).
    virtual std::string ResolveMagstripeSource(int index, const std::string& source) = 0;
    virtual std::string GetMagstripeTrack(std::uint32_t block, int track) = 0;
    // Stores a track in the field's track block (created when needed), cut
    // to the track's room; an empty text changes nothing.
    virtual void SetMagstripeTrack(std::uint32_t& block, const std::string& text, int track) = 0;
};

// Null: none installed (a call then ends the program); none is owned.
void SetDataLinks(DataLinks* links);
void SetRefreshPrintRun(RefreshPrintRun* print);
void SetRefreshShell(RefreshShell* shell);
void SetBarcodeLayout(BarcodeLayout* layout);
void SetSymbolFields(SymbolFields* symbols);
DataLinks& DataLinkServices();
RefreshPrintRun& RefreshPrintServices();
RefreshShell& RefreshShellServices();
BarcodeLayout& BarcodeLayoutServices();
SymbolFields& SymbolFieldServices();

// ---- State ----

struct RefreshState {
    bool inProgress = false;          // from the links' positioning to the end of a pass
    std::string currentSourceName;    // of the field being refreshed
    std::string lastDbItemName;       // the item last asked of a link, until the next error box
    std::string fakeDbValue;          // what the item kDbFakeItem answers
    bool forceFetch = false;          // the two force flags of a forced refresh
    bool forceRecalc = false;
    int busy = 0;                     // recalculations and measurements under way
    int passes = 0;                   // passes run, for those who wait for one
};
RefreshState& Refresh();

// ---- The whole-label refresh ----

// gotoTop nonzero moves the links to their first record, zero to the next.
void RefreshVariableFields(int gotoTop);
// With both force flags set; the force flags and the label-changed flag are
// restored afterwards.
void RefreshVariableFieldsForced(int printing);
// Where the program refreshes: after a label was read (links at their first
// record), before the view shows the label after a source change (first
// record), and before a batch is printed (the links move on).
void RefreshAfterOpen();
void RefreshBeforeDisplay();
void RefreshBeforePrint();

// ---- Linked fields ----

void UpdateLinkedField(int index, const char* source);

// ---- Database values and messages ----

int GetDbFieldValue(int link, const char* item, std::string& out, int max, const std::string& templateText,
                    int zeroFill);
int SendSkipToLinks();
void ReportDbResult(int link, int result);
int DbErrorBox(int link, int textNumber, const char* extra);
// A link result as the print engine reports it (0 and -4 silent).
void ShowDbError(int link, int result, const char* name);
// The message text of a database error box, without showing it.
std::string DbErrorText(int link, int textNumber, const char* extra);

// ---- Per-field refreshers (the print run while it draws a label) ----

// The field's rectangle goes out in printer units, offset by (dx, dy).
int RefreshDataMatrixFromDb(char* buffer, int index, int redraw, int dx, int dy, RECT* out);
int RefreshQrCodeFromDb(char* buffer, int index, int redraw, int dx, int dy, RECT* out);
int RefreshPdf417FromDb(char* buffer, int index, int redraw, int dx, int dy, RECT* out);
int RefreshCodablockFromDb(char* buffer, int index, int redraw, int dx, int dy, RECT* out);
int RefreshMaxiCodeFromDb(char* postalCodeOut, int* countryOut, int* classOut, char* buffer, int index, int redraw,
                          int dx, int dy, RECT* out);
int RefreshMagstripeFromDb(char* buffer, int index, int redraw, int dx, int dy, RECT* out);
// The current record's picture of a database bitmap field and the current
// record's text of a database multi-line text (measured to it): 1 when the
// field took them, 0 when the record gave none to take, -1 when the request
// failed (it was shown).
int RefreshBitmapFromDb(int index);
int RefreshMultiTextFromDb(int index);
int RefreshDataMatrixField(const char* templateText, int index, int redraw, int dx, int dy, RECT* out);
int RefreshQrField(const char* templateText, int index, int redraw, int dx, int dy, RECT* out);
int RefreshCodablockField(const char* templateText, int index, int redraw, int dx, int dy, RECT* out);
int RefreshPdf417Field(const char* templateText, int index, int redraw, int dx, int dy, RECT* out);
int RefreshTextField(HDC dc, const char* fontName, const char* templateText, int index, int redraw, int dx, int dy,
                     RECT* out);

// ---- Helpers shared by the refreshers ----

// Only the length along the rotation: 0 right, 1 bottom, 2 left, 3 top.
void SetRectLengthRotated(RECT& rect, int length, int rotation);
// Sends a value to the driver for a field unless no table is loaded or the
// field is not printed.
int DriverCallForField(PtrWord value, int code, int index);
// 1 when a multi-line field's measured width is its width.
int IsFieldBlockPrintable(const KindData& multiKind);
// The part of a path after its last backslash.
std::string StripPath(const std::string& path);

}  // namespace tg
