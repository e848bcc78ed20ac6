// The barcode field dialog (BARCODE, with the menu bar MENU_BARCODE) and
// its option dialogs. The dialog edits the barcode working block and
// changes the field table only on OK.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tg {

constexpr int kMenuBitmapSizes = 3;

// What the barcode dialog asks of the program beyond the field dialogs'
// shell: the label's display unit, the SmallMenu option, the dialogs it
// opens over itself.
class BarcodeDialogHost {
public:
    virtual ~BarcodeDialogHost() = default;
    // Display values are tenths of millimetres or hundredths of inches.
    virtual std::string UnitName() = 0;
    virtual int UnitToDisplay(int labelUnits) = 0;
    virtual int DisplayToUnit(int display) = 0;
    virtual std::string FormatDisplay(int display);
    // False when the text is not a length in the display unit.
    virtual bool ParseDisplay(const std::string& text, int* display);
    virtual bool SmallMenu() = 0;
    // The program's bitmap of a menu title (0 Type, 1 Ratio, 2 Width) in one
    // of its sizes (0 to kMenuBitmapSizes - 1); the program keeps it.
    virtual HBITMAP MenuBitmap(int title, int size) = 0;
    // A modal dialog of the program's templates; -1 when there is none.
    virtual INT_PTR RunDialog(const char* name, HWND owner, DLGPROC proc) = 0;
    // The colour chooser over the driver's colours: the chosen colour's
    // index, or -1 when cancelled. The default is the SELECT_COLOR grid.
    virtual int ChooseColour(HWND owner, const std::vector<COLORREF>& colours, int current);
};
// Null: none installed (a call then ends the program); not owned.
void SetBarcodeDialogHost(BarcodeDialogHost* host);
BarcodeDialogHost& BarcodeDialogHostServices();

// Puts the working block in the state the dialog opens with: an existing
// field's attributes (index >= 0) or those of a new barcode (-1), and sets
// the edited field's index. Run BarcodeDlgProc on "BARCODE" afterwards.
void PrepareBarcodeDialog(int editedIndex);
// The same for a counter barcode field (kind 6): the dialog then runs in
// counter-barcode mode (its sources end at "From other field", the counter's
// own bytes are left as they are).
void PrepareCounterBarcodeDialog(int editedIndex);
INT_PTR CALLBACK BarcodeDlgProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);
// Whether the size menu built from the barcode working block offers module
// width size (1 to 40) on the bound driver; every size without the menu.
bool BarcodeSizeOffered(int size);
// Where a new barcode field goes (label units).
void SetNewBarcodePosition(POINT labelPoint);
// The index of the field the last OK created or changed, -1 when none.
int LastBarcodeFieldIndex();

// The option dialogs over the barcode dialog; each works on the working
// block and ends with 1 after OK, 0 on Cancel.
INT_PTR RunUpcAdvancedDialog(HWND owner);
INT_PTR RunRssAdvancedDialog(HWND owner, bool humanReadable);
INT_PTR RunMsiAdvancedDialog(HWND owner);
INT_PTR RunCodabarAdvancedDialog(HWND owner);
INT_PTR RunAddOnLinkDialog(HWND owner);
// INTERLEAVE2_5 over the barcode dialog: "Insert Zero Digit" writes "0" +
// content into the owner's content control and ends with 0 as "OK" does;
// "Insert Dummy Digit" ends with 1.
INT_PTR RunInterleaveWarning(HWND owner, const std::string& content);

// The mask that OK stores for types 108, 113, 120 and 121: each "|" over a
// special code of the content takes that code.
std::string ResolveMaskEscapes(const std::string& mask, const std::string& content);


// The menu bar's bitmap titles: the size whose height is nearest the menu
// height is shown, a difference of 100 pixels or more does not count, and
// the first size stands when none counts.
int ChooseMenuBitmapSize(const int heights[kMenuBitmapSizes], int menuHeight);

// The dialog's default [Options] DefaultBarcode (0: Code 39).
void SetDefaultBarcodeType(int type);

}  // namespace tg
