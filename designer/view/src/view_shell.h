// The shell's view state as the view reads it. The shell's and the value
// engine's headers cannot meet in one source file (both name the real-size
// view mode), so the painters reach the shell's records through these.
#pragma once
#include <windows.h>

namespace tgview::shell {

HWND MainWindow();
bool EditMode();
bool PrintMode();
int ViewMode();
int ZoomFactor();  // 1 at least
RECT ClientRect();
void SetClientRect(const RECT& rect);
HWND DataEntryPanel();
int CountryCode();
bool SuppressZeroOption();
// Text measurements of the value engine running (its guard).
bool ValueEngineMeasuring();

}  // namespace tgview::shell
