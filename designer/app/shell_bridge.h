// The shell's calls that Tagdesk's seam objects make, kept apart from the
// designer libraries' headers (the shell's language layer and the dialogs
// each have their own table of dialog texts).
#pragma once
#include <windows.h>

#include <string>

namespace tagdesk {

// The shell's message box on the main window (or owner): message `number`
// with `argument` in place of its "%%".
int ShellMessage(HWND owner, int number, const char* argument, UINT flags);
// A text of the language file with the product's name put in; "" when missing.
std::string ShellText(int number);
// A control's (0: the dialog's) text from the language file, unless missing.
void ShellLocaliseControl(HWND dialog, int control, int text);
// The dialog colour scheme's answer to a colour message (0: not handled).
INT_PTR ShellColourMessage(HWND dialog, UINT msg, WPARAM wp, LPARAM lp, int scheme);
void ShellSetCaption(const char* labelPath);
std::string ShellWindowCaption();
bool ShellAskEditPassword();
void ShellDestroyPrintModeWindows();

}  // namespace tagdesk
