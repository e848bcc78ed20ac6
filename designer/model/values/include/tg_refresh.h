// The variable-field refresh: before a label is shown after its sources
// changed, and before a batch is printed, every field whose value is not
// fixed is brought up to date in one pass over the field table (counters,
// values built from other fields, database values, pictures named by a
// database, paragraph texts and symbol data), together with the per-field
// refreshers the print run calls while it draws a label, the database value
// fetch and the database error messages.
//
// The refresh reaches its neighbours through the small interfaces below; the
// defaults are the least behaviour (no links, no print run, nothing shown,
// no symbol sizes).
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
    virtual bool OpenPrintLinks() { return false; }
    virtual bool LinkOpen(int /*link*/) { return false; }
    // Moves every open link to its first record; false on failure.
    virtual bool GotoTop() { return false; }
    // An execute command over a link: 0 sent, -1 no link, -2 refused.
    virtual int Execute(int /*link*/, const char* /*command*/) { return kDbUnknownLink; }
    // The value of an item, cut at max characters: its length, or a
    // negative result (out then empty).
    virtual int Request(int /*link*/, const char* /*item*/, std::string& out, int /*max*/) {
        out.clear();
        return kDbUnknownLink;
    }
    // The print engine's own link fields.
    virtual void FetchPrintLinks() {}
    virtual void ClosePrintLinks() {}
};

// ---- The print engine ----

// What the refresh asks of the print run; the defaults: counters as they
// are, the label uses links when a field has a live database source, no
// driver state.
class RefreshPrintRun {
public:
    virtual ~RefreshPrintRun() = default;
    virtual void UpdateCounterFields() {}
    // Classifies the label's fields; true when it uses database links.
    virtual bool AnalyseLabelForPrint();
    virtual void SetPrintInverse(int /*index*/) {}
    virtual void GetFieldPrinterSize(int /*index*/) {}
    virtual void SetFetchedWhilePrinting(bool /*on*/) {}
    // The label being printed (the sum of the run's two label counts).
    virtual int CurrentLabelNumber() { return 0; }
    // Every field's rectangle goes to the driver.
    virtual bool AllFieldsToDriver() { return false; }
    virtual RECT CurrentFieldRect() { return RECT{0, 0, 0, 0}; }
    virtual bool DbErrorsSuppressed() { return false; }
    virtual void DbErrorShown() {}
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
    virtual int ShowMessageBox(const std::string& /*text*/, const std::string& /*title*/, UINT /*flags*/) {
        return IDOK;
    }
    virtual bool MainWindowMinimised() { return false; }
    virtual void Beep() { MessageBeep(0); }
    // A field's content could not be taken whole or as named; nothing was
    // written past an end.
    virtual void FieldProblem(int /*index*/, const std::string& /*what*/) {}
};

// ---- The field dialogs' barcode layout ----

class BarcodeLayout {
public:
    virtual ~BarcodeLayout() = default;
    // The kind data the measuring functions work on from now on.
    virtual void SetCurrentBarcode(const KindData& /*kd*/) {}
    virtual int DrawingType(int barType) { return barType; }
    // Width in label units with quiet zones; 0 when unknown (kept as it is).
    virtual int CalcBarcodeWidth(const KindData& /*kd*/, const std::string& /*content*/, int /*rotation*/) {
        return 0;
    }
    // Whether the rectangle follows the new content: unless the field keeps its size.
    virtual bool BarcodeContentChangesSize(const KindData& kd, const std::string& oldContent,
                                           const std::string& newContent, int rotation);
    virtual int BarcodeContentLength(int /*barType*/, const std::string& /*mask*/, int /*options*/) { return 0; }
    virtual char CalcCheckDigit(int /*barType*/, int /*flags*/, const std::string& /*content*/) { return 0; }
    virtual int BarTypeFlags(const KindData& /*kd*/) { return 0; }
    virtual void PadBarcodeContent(std::string& /*content*/, int /*drawingType*/, int /*fixedLength*/,
                                   int /*typeFlags*/, const std::string& /*mask*/) {}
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
    virtual bool SymbolSize(const FieldRecord& /*record*/, const std::string& /*data*/, SIZE& /*size*/) {
        return false;
    }
    virtual bool MaxiCodeSize(const FieldRecord& /*record*/, const std::string& /*postalCode*/, int /*country*/,
                              int /*serviceClass*/, const std::string& /*data*/, SIZE& /*size*/) {
        return false;
    }
    // A template of quoted literals and field names joined by "+" expanded
    // into text; false when nothing results.
    virtual bool ExpandFieldReferences(const std::string& templateText, std::string& out);
    virtual void ApplyAiCheckDigits(std::string& /*text*/) {}
    virtual bool IsQuotedLiteral(const std::string& text);
    // The text of a track that refers to other fields (at most 400 bytes),
    // as an expression over fields or a formula gives it.
    virtual std::string ResolveMagstripeSource(int index, const std::string& source);
    virtual std::string GetMagstripeTrack(std::uint32_t block, int track);
    // Stores a track in the field's track block (created when needed), cut
    // to the track's room.
    virtual void SetMagstripeTrack(std::uint32_t& block, const std::string& text, int track);
};

// Null restores a default; none is owned.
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
int RefreshMaxiCodeFromDb(char* postalCodeOut, int* countryOut, int* classOut, char* buffer, int index, int redraw,
                          int dx, int dy, RECT* out);
int RefreshMagstripeFromDb(char* buffer, int index, int redraw, int dx, int dy, RECT* out);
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
