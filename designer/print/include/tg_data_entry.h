// The print-time data entry panel: one row per prompted field at the right
// edge of the print-mode view, where the operator types the values of the
// next print; the typed values go into the fields before each print and
// the fields get their own values back when print mode ends.
#pragma once
#include <windows.h>

#include <string>

#include "tg_field_record.h"
#include "tg_format_chars.h"

namespace tgprint {

// The empty child template of the panel.
constexpr char kDataEntryTemplate[] = "PRINT_LABEL";
// The main window's commands the panel sends.
constexpr int kCmdPrintLabels = 105;
constexpr int kCmdToEditMode = 108;
// MessageTable texts of the check digit question.
constexpr int kMsgErrorWithArgument = 2;
constexpr int kMsgWrongCheckDigit = 27;
// An entry without a mask is this many characters wide.
constexpr int kPlainEntryChars = 32;
// A text field's value as the entry takes it back.
constexpr int kEntryTextMax = 76;

// What the panel needs of the program around it.
class DataEntryShell {
public:
    virtual ~DataEntryShell() = default;
    virtual HINSTANCE Instance() = 0;
    virtual HWND MainWindow() = 0;
    // The print-mode view's client rectangle (also while minimised).
    virtual RECT ViewClientRect() = 0;
    virtual HFONT PanelFont() = 0;
    // A format character of the options record, or the quote.
    virtual bool IsFormatCharOrQuote(int c) = 0;
    virtual int ViewRotation() = 0;
    // The label turned by a quarter turn while the panel closes; the
    // caption and the undo lists follow once it is done.
    virtual void TurnLabelQuarter() = 0;
    virtual void LabelTurnsDone() = 0;
    virtual void RecalcView() = 0;
    // The field's rectangle (label units) inverted on the view.
    virtual void InvertFieldOnView(const RECT& /*label*/) = 0;
    virtual void InvalidateFieldRect(const RECT& /*label*/) = 0;
    virtual void ShowFieldStatus(int /*index*/) = 0;
    virtual bool PrintJobRunning() = 0;
    virtual unsigned PrintCount() = 0;
    // The print was asked for by another program (its window keeps the focus).
    virtual bool PrintAskedByOtherProgram() = 0;
    // The label repainted with its variable contents recomputed.
    virtual void RedrawLabelContents() = 0;
    virtual void EntryWindowsActive(bool /*on*/) = 0;
    // MessageTable text number with text argument in place of "%%"; the
    // box's answer.
    virtual int AskYesNo(HWND /*owner*/, int /*number*/, int /*argument*/) = 0;
    // A barcode's check digit rules: whether a content's check digit is
    // wrong for the type (with the field's check digit option), and the
    // content with the right one written in (false when none can be).
    virtual bool WrongCheckDigit(int /*barType*/, int /*checkDigit*/, int /*option2*/,
                                 const std::string& /*text*/) = 0;
    virtual bool CorrectCheckDigit(int /*barType*/, int /*option2*/, std::string& /*text*/) = 0;
};
// Null: none installed (a call then ends the program); not owned.
void SetDataEntryShell(DataEntryShell* shell);
DataEntryShell& EntryShell();

// The element boxes of structured barcodes and Codablock F fields.
class StructuredEntries {
public:
    virtual ~StructuredEntries() = default;
    // The panel is being built: the table of the fields with boxes.
    virtual void BuildEntryTable() = 0;
    virtual bool HasVariableParts(int /*index*/) = 0;
    // Widths (characters) of the field's captions and values.
    virtual void ElementWidths(int /*index*/, int* /*nameChars*/, int* /*valueChars*/) = 0;
    // Boxes made from (x, y) on, one row each; *rows grows by the rows used.
    virtual int CreateEntryControls(int /*index*/, HWND /*panel*/, int /*x*/, int /*y*/, int /*rowPitch*/,
                                    int* /*rows*/) = 0;
    virtual void PaintCaptions(int /*index*/, HDC /*dc*/, int* /*row*/, int /*rowPitch*/) = 0;
    // The focus is one of the field's boxes: true, the box after it (0 when
    // it is the last) and whether the focused box holds an element that
    // would be taken.
    virtual bool NextEntryControl(int /*index*/, HWND /*focus*/, int* /*nextId*/, bool* /*valid*/) = 0;
    virtual int FirstEntryControl(int /*index*/) = 0;
    virtual bool OwnsControl(int /*id*/, int* /*index*/) = 0;
    // One box into its field; false when its element was refused.
    virtual bool StoreEntry(int /*id*/) = 0;
    // Every box of the field; false at the first refused element.
    virtual bool StoreFieldEntries(int /*index*/) = 0;
    // The boxes show the field's elements again (another program set them).
    virtual void ShowFieldValues(int /*index*/) = 0;
    virtual void FreeEntryTable() = 0;
    virtual void RefreshCodablockParams() = 0;
};
void SetStructuredEntries(StructuredEntries* entries);
StructuredEntries& Structured();

// A text, counter text, barcode or counter barcode asked for at print
// time, or a structured field with elements to fill in.
bool IsPromptedField(int index, const tg::FieldRecord& field);
int HasPromptedFields();

// The shown mask: each mask character equal to m1 becomes m2, any other
// but m3 takes the value's character at its place, m3 stays; only as far
// as the value reaches.
std::string ApplyInputMask(char m1, char m2, char m3, const std::string& mask, const std::string& value);
// How a prompted field's entry shows: the mask the LabField control
// takes ("" for a plain edit) from the field's name, mask and value.
struct EntryForm {
    std::string mask;   // empty: a plain edit window
    int widthChars = kPlainEntryChars;
};
EntryForm EntryFormOf(const std::string& name, const std::string& mask, const std::string& value, bool barcode,
                      int barType, const tg::FormatChars& chars);

// An entry window of the panel at (x, y) with control id id: a masked
// LabField one character wider than a non-empty mask, else a plain edit
// plainChars wide holding at most limit characters.
struct EntryWindowSpec {
    int x = 0, y = 0;
    std::string mask, value;
    int id = 0;
    int plainChars = kPlainEntryChars;
    int limit = kEntryTextMax;
    bool functionKeys = false;
};
HWND CreateEntryWindow(const EntryWindowSpec& spec);

// The panel window over the main window; null when it cannot be made.
HWND CreateDataEntryPanel(HWND main);
int OpenDataEntryPanel(HWND panel);
void LayoutDataEntryPanel();
// Takes every entry into its field; 1 when a barcode's check digit is wrong.
int CollectDataEntryValues();
// The entries show the fields' own values (another program set them).
void ShowFieldValuesInEntries();
void CloseDataEntryPanel();
void EnableDataEntryWindows(bool enable);
// The counter field's value shown in its entry.
void ShowEntryValue(int index);
int MoveToNextEntry();
INT_PTR CALLBACK DataEntryPanelProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
bool DataEntryActive();

}  // namespace tgprint
