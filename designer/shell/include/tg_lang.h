// Language texts: the one open language file, texts by number with the
// product word replaced, the message table, dialog localisation and dialogs
// in the language's template variant.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "phrasel.h"

namespace tg {

// ---- The open language file ----
bool OpenLanguageFile(const char* path);
void CloseLanguageFile();
PHRASEL GetLanguageHandle();
void SetLanguageHandle(PHRASEL handle);

// Text `number` into buffer (size bytes with the terminator); 0 without
// touching the buffer when no file is open.
int LoadLangString(int number, char* buffer, int size);
// The same with the first "Tagmaro" replaced by the display name.
int LoadDisplayString(HINSTANCE instance, int number, char* buffer, int size);
// LoadDisplayString, then "\a" becomes the byte 8 (right alignment in menu
// texts) and "\t" a tab.
int LoadDisplayStringEsc(HINSTANCE instance, int number, char* out, int size);
// LoadDisplayString into one 200-byte buffer, or the default when empty.
const char* LangStringOrDefault(int number, const char* def);
// Copies of texts 0 to count - 1 (at most 79 characters) for the non-empty
// ones; 0 when memory runs out. FreeTextList frees them.
int LoadTextList(char** list, int count);
// MessageTable text, or "" when it is missing.
const char* MessageText(int number);

// ---- Dialogs ----
struct DialogTextPair {
    std::uint32_t control;  // 0: the dialog's caption
    std::uint32_t text;     // 0 ends the table
};
void LocaliseDialog(HWND dialog, const DialogTextPair* table);

// Set from text 9999: "JAP", "KOR" or "CHI" (upper-cased, cut to seven
// characters) mark the Asian scripts; Japanese dialogs use the templates
// named "JAP" + the name.
struct LanguageScript {
    bool asian = false, japanese = false, korean = false, chinese = false;
};
LanguageScript& LangScript();
void DetectLanguageScript();
std::string LangTemplateName(const char* name);

INT_PTR DialogBoxLang(HINSTANCE instance, const char* name, HWND owner, DLGPROC proc);
HWND CreateDialogLang(HINSTANCE instance, const char* name, HWND owner, DLGPROC proc, LPARAM param);
// Modal dialogs opened inside others: while any is open the own toolbar
// windows are disabled; the owner gets the focus back afterwards.
INT_PTR DialogBoxNested(HINSTANCE instance, const char* name, HWND owner, DLGPROC proc, LPARAM param);
INT_PTR RunModalDialog(HINSTANCE instance, const char* name, HWND owner, DLGPROC proc);
// Counts a modal dialog shown by other means among the nested ones for its
// lifetime.
class NestedDialogScope {
public:
    NestedDialogScope();
    ~NestedDialogScope();
    NestedDialogScope(const NestedDialogScope&) = delete;
    NestedDialogScope& operator=(const NestedDialogScope&) = delete;
};
HWND CreateDialogPlain(HINSTANCE instance, const char* name, HWND owner, DLGPROC proc, LPARAM param);
HMENU LoadMenuByName(HINSTANCE instance, const char* name);
HACCEL LoadAcceleratorsRes(HINSTANCE instance, const char* name);

}  // namespace tg
