// Portmanz: the program's state, its start and its window and dialog
// procedures (exported by ordinal).
#pragma once
#include <windows.h>

#include <string>

#include "setup_state.h"
#include "tg_common.h"

namespace portmanz {

struct Program {
    HINSTANCE instance = nullptr;   // the module that holds the resources
    std::string programDir;         // upper-cased, with its trailing backslash
    std::string languageCode;       // file-name part of [Language] CountryDLL
    bool japanese = false;          // language text 9999 reads "JAP"
    bool loadAtStart = false;       // a setup file was named on the command line
    SetupState setup;
    HWND mainWindow = nullptr;
    HWND dialog = nullptr;
};

Program& App();

constexpr char kWindowClass[] = "Portmanz";
constexpr char kVersion[] = "4.00";
// Longest main window caption.
constexpr int kCaptionChars = 79;

// The whole run: language file, window, message loop. programDir is the
// folder of the program (drivers are loaded only from there); arguments is
// the command line after the program name. The loop's result, or 0 when
// the program cannot start.
int SetupMain(HINSTANCE instance, const std::string& programDir, const char* arguments);
int RunMainWindow(const char* arguments);

// The main dialog's parts the main window calls.
void LoadSetupIntoDialog(HWND dialog);
// Saves in the layout given (for this save only), after the password of
// another protected file it would overwrite and the operator's consent to
// what a shorter layout leaves out; true when written.
bool SaveSetupFromDialog(HWND dialog, tg::ConfigLayoutId layout);
void ShowAboutBox(HWND owner);
// Opens the edit-port dialog on text; true with the built text on OK.
bool EditPortText(HWND owner, std::string& text);
// Asks the edit password when one is set and not yet given; true when
// editing may go on.
bool RequestEditAccess(HWND owner);
// Asks the edit password of rec; true when it was given. A damaged
// password record is reported and refused without asking.
bool RequestPassword(HWND owner, const tg::ConfigRecord& rec);

int ShowMessage(HWND owner, const std::string& text, const char* caption, UINT flags);

}  // namespace portmanz

extern "C" {
LRESULT CALLBACK PortmanzWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK fnAboutDlg(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK fnSetupDlg(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK fnEditPortDlg(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The service callback handed to a driver before its information dialog.
int WINAPI pServer(int code, tg::PtrWord argument);
}
