// The field status window: while one field is selected in edit mode, a
// small child window of the main window shows its kind, number, name,
// position, size, centre, rotation, alignment and font or barcode type in
// the display unit; the position, size and font texts also go to the
// status bar's panes.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

namespace tgview {

// The language text of a kind's word and the word without one.
int FieldKindTextNumber(int kind);
// " 90", "180", "270", or "  0" for any other word (free angles too).
std::string RotationText(std::int16_t rotation);
// A Windows font name as the status shows it: "::" and two hex digits of a
// character set before the face give the face and the set's name.
std::string FaceLineText(const std::string& fontName);

void ShowFieldStatus();
void CloseFieldStatus();
void UpdateFieldStatus(int index);
void ShowFieldPosition(int x, int y, int width, int height);
void ShowFieldSize(int width, int height);
HWND FieldStatusWindow();
INT_PTR CALLBACK FieldStatusDlgProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);

}  // namespace tgview
