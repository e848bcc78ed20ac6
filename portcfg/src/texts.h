// Portmanz's texts: its own language file through Phrasel, and dialogs
// localised from tables of (control id, text number) pairs.
#pragma once
#include <windows.h>

#include <string>

namespace portmanz {

// Longest text taken for a control.
constexpr int kDialogTextChars = 199;

struct TextPair {
    int control;  // 0: the window's caption
    int text;     // 0 ends the table
};

bool LoadLanguage(const std::string& path);
void UnloadLanguage();
// One text of the language file; empty when the number has none.
std::string LoadDialogText(int number, int maxChars = kDialogTextChars);
// The text, or fallback when the file has none.
std::string TextOr(int number, const char* fallback);
// Every non-empty text of the table replaces its control's text.
void LocalizeDialog(HWND window, const TextPair* table);

}  // namespace portmanz
