// The value engine's dialogs: the formula dialog with its new-variable
// dialog, the counter dialogs' counter part and the auto-numbering info.
#pragma once
#include <windows.h>

#include <string>

#include "tg_dialog_services.h"
#include "tg_references.h"

namespace tg {

// Control identifiers.
enum : int {
    IDC_FORMULA_LIST = 7100,
    IDC_FORMULA_EDIT = 7101,
    IDC_FORMULA_NEW = 7102,
    IDC_FORMULA_DELETE = 7103,
    IDC_FORMULA_LIST_LABEL = 8950,
    IDC_FORMULA_EDIT_LABEL = 8951,
    IDC_NEWVAR_NAME = 7200,
    IDC_NEWVAR_FORMULA = 7201,
    IDC_NEWVAR_NAME_LABEL = 8150,
    IDC_NEWVAR_FORMULA_LABEL = 8151,

    IDC_COUNTER_GROUP = 51,
    IDC_COUNTER_STEP = 52,
    IDC_COUNTER_BATCH = 54,
    IDC_COUNTER_CYCLE = 55,
    IDC_COUNTER_UP = 56,
    IDC_COUNTER_DOWN = 57,
    IDC_SOURCE_FIXED = 32,
    IDC_SOURCE_PROMPTED = 33,
    IDC_SOURCE_OTHER = 34,
    IDC_COUNTER_NAME = 1451,
    IDC_COUNTER_UPDATE_FILE = 1456,
    IDC_COUNTER_INVERSE = 1457,
    IDC_COUNTER_MASK = 1460,
    IDC_COUNTER_CONTENT = 1461,
    IDC_COUNTER_HELP = 1462,
    IDC_COUNTER_GLOBAL = 1469,
    IDC_COUNTER_LINKED = 1470,
    IDC_COUNTER_POINTS = 1465,
    IDC_COUNTER_POINT_SIZE = 1466,
    IDC_COUNTER_CLEAR_AT_RESET = 1488,
    IDC_COUNTER_HEIGHT = 1600,
    IDC_COUNTER_NO_ZEROS = 3700,

    IDC_I25_ZERO_DIGIT = 1,
    IDC_I25_DUMMY_DIGIT = 600,

    IDC_AUTOINFO_NONE = 3100,
    IDC_AUTOINFO_PRINTER = 3101,
    IDC_AUTOINFO_SOFTWARE = 3102,
    IDC_AUTOINFO_FIRST_REASON = 3105,
};

// ---- Formula dialog ----
INT_PTR CALLBACK FormulaDlgProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);
INT_PTR CALLBACK NewVarDlgProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);
// Runs FORMULADIALOG; 1 after OK (the caller recalculates the linked fields).
INT_PTR RunFormulaDialog(HWND owner);

// ---- Counter dialogs (the counter-specific part) ----
struct CounterDialogSetup {
    int kind = kKindCounterText;  // 3 or 6
    int editingIndex = -1;        // -1: a new field
    FieldView field;              // the field being edited
    bool locked = false;
    int fontNumber = 0;           // counter text: 0 a Windows font, else a printer font
    int heightWord = 0;           // counter text: its height size word
};
struct CounterDialogResult {
    std::string name, mask, content;
    char marker = ' ';
    CounterParams params;
    std::uint8_t textFlags = 0;  // 0x01 inverse, 0x02 no leading zeros
    int height = 0;              // counter barcode
    bool locked = false;
    // Counter text: the size words and the driver size code; "Size in
    // points" gives 0x4000 + points x 254 / 72, 0x4000 and 400.
    int heightWord = 0, widthWord = 0, driverSizeCode = 0;
};

constexpr int kSizeWordAbsolute = 0x4000;
constexpr int kDriverSizePoints = 400;
constexpr int kMinPoints = 3;
// What the counter dialogs ask of the rest of the field dialogs and of the
// shell's reset schedule. The driver is asked through DialogPrintServices()
// (query 145: the printer cannot count in groups).
class CounterFieldServices {
public:
    virtual ~CounterFieldServices() = default;
    // Creates or changes the field; false keeps the dialog open. *index is
    // the field's index (the edited one unless changed; -1 for a new field).
    virtual bool Apply(const CounterDialogSetup& setup, const CounterDialogResult& result, int* index) = 0;
    // The reset schedule says a reset is due.
    virtual bool ResetDue() = 0;
    // The program makes counter barcodes in the barcode dialog's counter
    // mode, so these four checks of a counter barcode here answer alone.
    // The symbology's check of a barcode content; true when it passes.
    virtual bool ValidateBarcode(const std::string& /*content*/) { return true; }
    // Whether the barcode type takes a check digit, and whether the
    // content's check digit is the right one.
    virtual bool TakesCheckDigit(int /*barType*/) { return false; }
    virtual bool CheckDigitRight(int /*barType*/, const std::string& /*content*/) { return true; }
    // The content with its right check digit in place of a wrong one.
    virtual std::string AppendBarcodeCheckDigit(int /*barType*/, const std::string& content) { return content; }
};
// Null: none installed (a call then ends the program); not owned.
void SetCounterFieldServices(CounterFieldServices* services);
CounterFieldServices& CounterFields();

INT_PTR CALLBACK AutoTextDlgProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);
INT_PTR CALLBACK AutoBarDlgProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);
// Runs AUTOTEXT (kind 3) or AUTOBAR (kind 6); 1 after OK.
INT_PTR RunCounterDialog(HWND owner, const CounterDialogSetup& setup, CounterDialogResult* result);
void ShowLinkedFieldList(HWND dialog, int source);
void TakeLinkedFieldFromList(HWND dialog, int kind);
void EnableRepeatControls(HWND dialog);

// The INTERLEAVE2_5 question for an odd-length Interleaved 2 of 5 content:
// IDC_I25_ZERO_DIGIT, IDC_I25_DUMMY_DIGIT or IDCANCEL.
INT_PTR RunInterleaveQuestion(HWND owner);

// Shows a field text with its mask in a labfield control (FitTextToMask,
// then the mask as the control's format, the text as its text).
void SetEditTextWithMask(HWND dialog, int control, const std::string& mask, const std::string& text);

// ---- INFOAUTONUM ----
struct AutoNumInfo {
    bool labelOpen = false;
    bool hasVariableFields = false;
    bool printerCanCount = false;
    unsigned reasonBits = 0;
};
INT_PTR CALLBACK AutoNumInfoDlgProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);
INT_PTR RunAutoNumInfoDialog(HWND owner, const AutoNumInfo& info);
// The check box that shows a reason bit (0 for none).
int AutoNumReasonBox(unsigned bit, bool dialogHas3117);

}  // namespace tg
