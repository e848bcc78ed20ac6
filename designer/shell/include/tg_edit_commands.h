// Edit-mode commands of the frame: the view modes and zoom steps, the view
// flags, the toolbar and docking commands, the field locks, the new-field
// commands and the print-cancel command.
#pragma once
#include <windows.h>

#include <cstdint>

namespace tg {

// The place of a field made from its kind's template when the program has
// no dialog for the command (label units).
constexpr int kTemplateFieldLeft = 50, kTemplateFieldTop = 50;
constexpr int kTemplateFieldWidth = 300, kTemplateFieldHeight = 100;

// Zoom factors above this would overflow the extents GDI keeps for a label
// this size (label units); 1 at least.
std::uint32_t MaxZoomLevel(int labelWidth, int labelLength);

void ViewModeCommand(HWND window, int id, LPARAM lp);
void ViewFlagCommand(HWND window, int id, LPARAM lp);
void ToolbarWantedCommand(HWND window, int id, LPARAM lp);
void DockCommand(HWND window, int id, LPARAM lp);
void LockCommand(HWND window, int id, LPARAM lp);
void NewFieldByKind(HWND window, int id, LPARAM lp);
// 600: the INFOAUTONUM dialog.
void AutoNumInfoCommand(HWND window, int id, LPARAM lp);
// Rotate field (quarter turn, or the free-angle dialog) and the label turns
// (flip, rotate label, rotate all fields).
void RotateFieldCommand(HWND window, int id, LPARAM lp);
void TurnLabelCommand(HWND window, int id, LPARAM lp);
// Destroys only the print run's own cancel window (the handle in lParam
// comes from anywhere).
void KillCancelCommand(HWND window, int id, LPARAM lp);

void LockAllFields();
void UnlockAllFields();
void LockField(int index);
void UnlockField(int index);
int LockedFieldAtPoint(HWND window, int x, int y);

}  // namespace tg
