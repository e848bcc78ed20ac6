// The shell's file commands: Open, Save as and Save stock as through the
// common file dialogs, and the open-label request of the frames. They call
// the label files (tg_label_doc.h) and the value engine.
#pragma once
#include <windows.h>
#include <commdlg.h>

namespace tg {

// What the file commands ask of the shell around them: the file dialogs
// (the common dialogs in the program), the wait cursor and the frame after a
// load (driver capabilities, toolbars, print-mode frame).
class FileCommandShell {
public:
    virtual ~FileCommandShell() = default;
    virtual BOOL ChooseOpenFile(OPENFILENAMEA* ofn) = 0;
    virtual BOOL ChooseSaveFile(OPENFILENAMEA* ofn) = 0;
    virtual void WaitCursor(bool /*on*/) = 0;
    virtual void AfterLoadFrame() = 0;
};
// Null: none installed (a call then ends the program); not owned.
void SetFileCommandShell(FileCommandShell* shell);

// Before the open label is closed: asks whether to save a changed label
// and saves it (an untitled one through Save as); 0 when the operator
// cancels or the save failed.
int AskSaveIfChanged(HWND window);
// Save as: nameOnly keeps the new name without writing the file.
int SaveLabelAs(HWND owner, int nameOnly);
// Open: the label requested from outside (Doc().requestedName, with or
// without asking to save first) or the one chosen in the dialog; stock
// mode reads a stock file's settings only.
int ChooseAndOpenLabel(HWND owner);
void LoadLabelAndRefresh(HWND owner);
// Save stock as: name (at least 260 bytes) becomes the chosen file's base name.
int SaveStockAs(HWND owner, char* name);

}  // namespace tg
