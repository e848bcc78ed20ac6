// Small operations on the program's state that the command router, the
// print-mode frame and the command server share: the setters of the remote
// requests, the driver change, the label directory rule, the edit toolbar
// and a few one-line driver queries.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

namespace tg {

// ---- Remote request setters (user-interface thread) ----
void SetNoSameCount(std::uint16_t count);    // NOSAME
void SetCutAfterCount(std::uint16_t count);  // CUT
void MarkPrintRequest();                     // OPENPRINT
// PRINT: 1 when the caller is to start printing now; 0 without a label, or
// when the operator fills in the prompted fields first.
int StartPrintRequest(int copies, int flag);
// LABEL: the name is kept and its directory made current; that call's result.
int OpenLabelRequest(const char* name);
// EDIT: 0 when leaving print mode was refused.
int RestoreFromIcon();
// DEVICE: "_" + separator + alias selects that alias's slot; a device string
// of the label's driver selects its slot; any other text becomes the device
// string of the first slot of the label's driver.
void SelectPrinterDevice(const char* device);
int DrvEndJob();                             // ENDJOB
// "PRINTFINISHED" (or with " ABORTED") to the requester link through
// server link slot 1, which is restored afterwards; the send's result, -1
// when the link could not be opened.
int SendToRequester(const char* text);
// The requester link, taken from the label's first server link when no
// other program named one; true when there is a requester to tell.
bool TakeRequesterLink();

// ---- Driver and printer ----
// Loads the driver unless it is bound already; the previous driver's name
// goes into previous (at least 100 bytes). 0 when it could not be loaded:
// the previous one is loaded again.
int ChangeDriver(char* previous, const char* driverName);
// Runs the label set-up sheet; its result.
INT_PTR OpenSetupSheet(HWND window, int flag);

// ---- Files and directories ----
int CreateLabelFile(const char* name);       // a file handle or -1
int OpenLabelFileHandle(const char* name);   // a file handle or -1
int ChangeToFileDirectory(const char* path);
// Empty: the label directory, or the program directory. 0 when changed.
int ChangeWorkDirectory(const char* directory);
// The directory ChangeToFileDirectory makes current for a path ("" none).
std::string FileDirectoryPart(const std::string& path);

// ---- View, toolbar and redraw ----
void UpdateEditToolbar();
void RedrawLabel(int printing);
int CopyLabelPicture(int withFrame);

}  // namespace tg
