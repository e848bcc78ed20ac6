// The main window "Tagmaro32": its class and window procedure, the paint
// filter, keyboard moves, the menu state, closing and exit, the program's
// message box; the menus and their texts; the two mode frames, the caption
// and the commands the frame handles itself.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "tg_lang.h"
#include "tg_print_job.h"

namespace tg {

constexpr char kMainWindowClass[] = "Tagmaro32";
constexpr int kMainWindowExtraBytes = 40;
constexpr UINT kMainTimerMs = 1000;
constexpr UINT kOwnToolbarClosed = WM_USER + 14;
// Menu texts longer than this are cut.
constexpr int kMenuTextMax = 100;

// ---- Window ----
int RegisterMainWindowClass(HINSTANCE instance);
LRESULT CALLBACK MainWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
// The program-wide message box: text number below 73 from the message
// table, else from the language file; "%%" becomes the argument; caption
// message text 3; flags are the MessageBox style.
int ShowMessage(HWND owner, int number, const char* argument, UINT flags);
// That message's text with its "%%" replaced.
std::string MessageWithArgument(int number, const char* argument);
HDC GetDisplayDC(HWND hwnd);
void ReleaseDisplayDC(HWND hwnd, HDC dc);
void GetViewClientRect(HWND hwnd, RECT* out);
void GetViewClientRectIconic(HWND hwnd, RECT* out);
BOOL SetMainMenu(HWND hwnd, HMENU menu);
void RefreshFieldStatus();
int ExitProgram(HWND hwnd);
// 1 when painting of the main window is skipped now; *repaintWasPending
// tells that a pending repaint was consumed.
int PaintBlocked(int* repaintWasPending);
void SetZoomItemText(HMENU menu, int id, char sign);
// The menu state of WM_INITMENU.
void UpdateMenuState(HMENU menu);
// One arrow key step of the selection.
void MoveSelectionByKey(HWND hwnd, int virtualKey, LPARAM lp);
// Sets the label-changed marks of the shell and the model together.
void SetLabelChanged(bool changed);
int IsFieldOnClipboard();
void RegisterFieldClipboardFormats();
int FieldCanRotate1Degree(int selectionCount);

// ---- Menus ----
struct MenuTextPair {
    std::uint32_t command;
    std::uint32_t text;  // 0 ends the table
};
// Texts for the items by their command, and for the popups in depth-first
// order; an empty text leaves the resource text.
void LocaliseMenu(HMENU menu, const MenuTextPair* items, const std::uint32_t* popupTitles, int popupCount);
HMENU LoadEditMenu(HINSTANCE instance);
HMENU LoadPrintMenu(HINSTANCE instance);
int LocaliseLabelPopup(HMENU popup);
int LocaliseFieldsPopup(HMENU popup);
int LocaliseUnlockPopup(HMENU popup);
void InsertRecentFileItems(HMENU menu);
void DestroyEditMenu();
void DestroyPrintMenu();
void DestroyPopupMenus();

// ---- Frames ----
int EnterEditMode(HWND hwnd);
void EnterPrintMode(HWND hwnd, int fromCommand = 1);
void SetMainCaption(const char* labelPath);
// The caption format with its two "%s" filled; other "%" stay text.
std::string FormatCaption(const char* format, const char* first, const char* second);
void RefreshCaption();
void UpdateDriverCapabilities();
void DestroyPrintModeWindows();
// The view flag of the options that toggle command 144 to 149 switches.
std::uint32_t* ViewFlagOfCommand(int command);
// Print mode to edit mode (the Edit command): 0 when the edit password was
// refused and print mode stays.
int LeavePrintMode(HWND hwnd);
// The request cancel button of a print mode entered for another program.
void ShowRequestCancelButton(int show);
// Command 2: the outside request ends without a print.
void CancelOutsideRequest();
// The main window's WM_COMMAND.
void RouteMainCommand(HWND hwnd, int id, LPARAM control, int notification);

}  // namespace tg
