// The driver colour choice that the field dialogs share: the driver's
// colour table as RGB, the system colour dialog over it, the nearest of
// the driver's colours, and the colour button's face.
#pragma once
#include <windows.h>

#include <vector>

namespace tg {

// The colours of the driver's table `selector` (0 the printer's, 1 the
// drawing colours); entries of three bytes, red, green and blue.
std::vector<COLORREF> DriverColourTable(int selector);

// The system's colour dialog with the driver's colours as its own: the
// index of the driver colour nearest to the choice, or -1 when cancelled.
int ChooseDriverColour(HWND owner, const std::vector<COLORREF>& colours, int current);

// The index of the colour nearest (in RGB distance) to rgb; -1 for none.
int NearestColourIndex(const std::vector<COLORREF>& colours, COLORREF rgb);

// An owner-drawn button's face in colour `index` of `colours` (an index
// beyond the list reads the first entry); nothing without colours.
void DrawColourButton(const DRAWITEMSTRUCT& item, const std::vector<COLORREF>& colours, int index);

}  // namespace tg
