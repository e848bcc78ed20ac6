// The "Options" page that every field property sheet ends with: disable
// printing, preprinted and locked. The page edits FieldOptions(); the
// sheet that adds it fills that state before it runs and stores it in its
// field when it is accepted.
#pragma once
#include <windows.h>
#include <commctrl.h>

namespace tg {

struct FieldOptionsState {
    bool noPrint = false;
    bool preprinted = false;
    bool locked = false;
    // The magnetic stripe and RFID sheets have no preprinted choice.
    bool hidePreprinted = false;
};
// The state of the sheet that runs; one sheet runs at a time.
FieldOptionsState& FieldOptions();

// Set while a sheet opened from the toolbar runs: its first page accepts
// the sheet at once with its defaults.
void SetSheetAcceptsAtOnce(bool on);
bool SheetAcceptsAtOnce();
// Posts the sheet's OK when SheetAcceptsAtOnce, else centres the sheet;
// for the first page's WM_INITDIALOG.
void AcceptAtOnceOrCentre(HWND page);

// The page's procedure (template "PP_OPTIONS").
INT_PTR CALLBACK ShowFieldOptionsPage(HWND page, UINT msg, WPARAM wp, LPARAM lp);

// The page, titled by language text 20003, for a sheet's page array.
PROPSHEETPAGEA FieldOptionsPage(HINSTANCE instance);

}  // namespace tg
