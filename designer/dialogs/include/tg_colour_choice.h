// Printer colours and the colour chooser that every dialog shares: the
// bound driver's colour table as RGB, the SELECT_COLOR grid over it, the
// owner-drawn colour buttons and the owner-drawn colour list.
#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

#include "tg_colour_res.h"

namespace tg {

// The colours of the driver's table `selector` (0 the printer's, 1 the
// drawing colours); entries of three bytes, red, green and blue. Asked of
// the bound driver at every call, so a changed driver gives its own table.
std::vector<COLORREF> DriverColourTable(int selector);

// ---- The chooser (SELECT_COLOR with its "TG_COLORBUTTONS" grid) ----
constexpr char kColourGridClass[] = "TG_COLORBUTTONS";
constexpr int kColourCellsPerRow = 16;

// The chooser over the driver's table `selector`: the chosen index, or -1
// when cancelled (or when the grid's class cannot be registered).
int ColorSelectDialog(HWND parent, bool preprinted, int current, int selector);
// The same over colours already read from the driver.
int ChooseDriverColour(HWND owner, const std::vector<COLORREF>& colours, int current);
// The index of the colour nearest (in RGB distance) to rgb; -1 for none.
int NearestColourIndex(const std::vector<COLORREF>& colours, COLORREF rgb);
// Cell i of the grid: 7 pixels apart, 16 a row.
RECT ColourCellRect(int i, int cellWidth, int cellHeight);
// The cell under a client point, -1 between cells or beyond the colours.
int ColourCellAt(POINT p, int cellWidth, int cellHeight, int count);

// ---- Owner-drawn colour buttons ----
struct ColorButtonEntry {
    std::int32_t controlId;  // -1 ends a list
    HBRUSH* faceBrush;
    COLORREF* textColour;    // null: the button's own
};
const ColorButtonEntry* FindColorButton(const ColorButtonEntry* list, int controlId);
// Owner drawing of a push button from its list entry; 1 (also for an item
// that is no button, which is left untouched).
int DrawColorButton(HWND dialog, const DRAWITEMSTRUCT& item, const ColorButtonEntry* list, bool focusFrame);
// Every second pixel of the rectangle's outline, trimmed to odd sizes.
void DrawDottedFrame(HDC hdc, const RECT& rect);
// A button (0 means the list 3801) faced in colour `index` of `colours`
// (an index beyond the list reads the first entry); 1, or 0 for another
// control.
int DrawColorIndexButton(HWND dialog, const DRAWITEMSTRUCT& item, int buttonId, const std::vector<COLORREF>& colours,
                         int index);

// ---- The owner-drawn colour list (3801 with its label 3800) ----
constexpr int kColourItemHeight = 14;
// Hides the label and disables the list with fewer than 2 colours.
void ShowColorControls(HWND dialog, int colourCount, int labelId, int listId);
// One item per colour (its COLORREF the item data); `selected` chosen (0
// beyond the list); the list and its label enabled only with colours.
void FillColorCombo(HWND dialog, int selected, const std::vector<COLORREF>& colours);
// The selected colour index; 0 with none or beyond the table.
int GetColorComboSelection(HWND dialog, int colourCount);
int ColorComboMeasureItem(HWND dialog, MEASUREITEMSTRUCT& item);
int ColorComboDrawItem(HWND dialog, const DRAWITEMSTRUCT& item, int colourCount);
void DrawColorSwatch(const DRAWITEMSTRUCT& item);

}  // namespace tg
