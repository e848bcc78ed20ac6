// The barcode field dialog (BARCODE, with the menu bar MENU_BARCODE) and
// its option dialogs. The dialog edits the barcode working block and
// changes the field table only on OK.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

namespace tg {

// Puts the working block in the state the dialog opens with: an existing
// field's attributes (index >= 0) or those of a new barcode (-1), and sets
// the edited field's index. Run BarcodeDlgProc on "BARCODE" afterwards.
void PrepareBarcodeDialog(int editedIndex);
INT_PTR CALLBACK BarcodeDlgProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);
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

// The dialog's default [Options] DefaultBarcode (0: Code 39).
void SetDefaultBarcodeType(int type);

}  // namespace tg
