// The frame's small dialogs: start-up, about and command-line options;
// DIALOG_OPTIONS, PASSWORD, PRINTSETUP and the start screen OPEN_NEW_LABEL;
// the logo that the start and about dialogs show.
#pragma once
#include <windows.h>

#include <string>

namespace tg {

// ---- Start-up, about and command-line options ----
INT_PTR CALLBACK StartupDialogProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp);
INT_PTR CALLBACK AboutDialogProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp);
INT_PTR CALLBACK SmallInfoDialogProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp);
// Copies the bitmap into the rectangle: unscaled and centred when it fits,
// else stretched to the width (or the height) with its aspect kept.
void DrawBitmapFit(HDC dc, const RECT& rect, bool centre, HBITMAP bitmap);
// The place DrawBitmapFit gives the bitmap.
RECT BitmapFitRect(const RECT& rect, bool centre, int width, int height);
// Index of the logo bitmaps kept in the shell state.
constexpr int kAboutLogo = 0;    // on dialog colour 0
constexpr int kStartupLogo = 1;  // on dialog colour 3

// ---- The logo ----
// The logo library's bitmap, its key colour replaced by colour; 0 without
// the library or its bitmap. The caller deletes it.
HBITMAP LoadLogoBitmap(COLORREF colour);

// ---- DIALOG_OPTIONS and PASSWORD ----
INT_PTR CALLBACK OptionsDlgProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp);
// 1 when the right password was typed (the exit password while the shell's
// exit-password mode is set, else the edit password); 0 after three wrong
// tries or Cancel.
INT_PTR CALLBACK PasswordDlgProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp);
// Runs PASSWORD for the edit or the exit password; 1 when it was given.
int AskPassword(HWND owner, bool exitPassword);
constexpr int kPasswordTries = 3;

// ---- PRINTSETUP ----
INT_PTR CALLBACK PrintSetupDlgProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp);
// The first "*" replaced by the label's file name without directory and
// extension (the untitled name without its parentheses for a new label).
void PrintFileNameFromLabel(char* text);
std::string PrintFileNameFor(const std::string& text, const std::string& labelPath, const std::string& untitled);
// One printer list line: driver padded to 8, " (device)" in lower case with
// the label's name put in, padded to 35, then " : parameters" in lower case.
std::string PrinterListLine(const std::string& driver, const std::string& device, const std::string& params,
                            const std::string& labelPath, const std::string& untitled);
// GetPrinterAlias: the text cut at its first "(", or the alias of the
// position's slot among the slots in use when it has one.
void GetPrinterAlias(int position, char* text);
void ToggleAliasDisplay(HWND list);
bool AliasDisplayOn();
void MarkMatchingPrinters(HWND dlg);
void DrawPrinterListItem(HWND dlg, const DRAWITEMSTRUCT* item);
void DrawAliasButton(HWND dlg, const DRAWITEMSTRUCT* item);
// Set by the command server: the number of labels of the next PRINTSETUP.
void SetPresetLabelCount(int count);

// ---- OPEN_NEW_LABEL ----
// 101 new, 102 open, 0 neither.
INT_PTR CALLBACK OpenNewLabelDlgProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp);
// The start screen of command 230: at most once per run, not while the
// main window is minimised or when SkipOpenNewScreen is set; a choice is
// posted to the main window as its command.
void ShowStartScreen(HWND main);

}  // namespace tg
