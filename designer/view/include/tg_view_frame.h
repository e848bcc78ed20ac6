// The label view's frame: the rulers along its top and left edges with the
// unit button in their corner, the grid dots over the label, and scrolling
// a label that does not fit the window. Ruler geometry is view pixels;
// scales and grid positions are label units (0.1 mm).
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace tgview {

// The corner button's child window id (the unit toggle command).
constexpr int kRulerCornerButtonId = 2206;
// Label units between the ticks of a millimetre scale and of an inch scale
// (hundredths of an inch), and the thin scale of a far-off range.
constexpr int kRulerStepMm = 20;
constexpr int kRulerStepInch = 25;
constexpr int kRulerStepFar = 500;
constexpr int kRulerFarLimit = 8192;
constexpr int kRulerLongTickEvery = 100;
constexpr int kRulerNumberEvery = 200;
// Grid spacing factors: MulDiv(i, factor, 10) label units.
constexpr int kGridFactorMm = 200;
constexpr int kGridFactorInch = 254;
// Label units between the two pages of a two-sided label.
constexpr int kTwoSidedPageGap = 100;

int ToRulerUnits(int v, bool inch);
int FromRulerUnits(int v, bool inch);
int RulerNumberValue(int v, bool inch);

// One tick and one number of a scale.
struct RulerTick {
    int position;  // device pixels along the ruler
    bool longTick;
};
struct RulerNumber {
    std::string text;
    RECT rect;     // where it is drawn (horizontal: x = position - 4)
};
struct RulerScale {
    std::vector<RulerTick> ticks;
    std::vector<RulerNumber> numbers;
};
// The ticks and numbers of a scale from a to b (label units); origin is
// the label unit the numbers count from. toDevice maps a label unit along
// the ruler to pixels; extent measures a number's text; across is the
// numbers' fixed coordinate (y of a horizontal ruler, x of a vertical one).
RulerScale ComputeRulerScale(int a, int b, bool inch, int origin, bool horizontal, int across,
                             const std::function<int(int)>& toDevice,
                             const std::function<SIZE(const std::string&)>& extent);
// Grid dot coordinates along one axis from 0 to farEnd (label units).
std::vector<int> GridPositions(int farEnd, bool inch);

// The metrics of the rulers as ComputeRulerSizes found them.
struct RulerMetrics {
    int charHeight = 0, charWidth = 0, aspectHeight = 0, toolbarBand = 0;
};
const RulerMetrics& Rulers();
int BelowToolbars(int v);
int AboveToolbars(int v);
void ComputeRulerSizes();
void RecreateRulers();
void HideRulers();
void InvalidateRulers();
void CreateRulerCornerButton();
void DestroyRulerCornerButton();
HWND RulerCornerButton();
void SetRulerCornerText(const char* text);
void DrawRulers(HDC hdc, const RECT& clip);
void DrawGridDots(HDC hdc, const RECT& clip);

// ---- Scrolling. Codes are the system's SB_ codes; delta in pixels.
int ScrollViewVertical(HWND hwnd, int code, int thumb);
int ScrollViewHorizontal(HWND hwnd, int code, int thumb);
void ScrollViewBy(HWND hwnd, int bar, int delta);
void ScrollToPosition(HWND hwnd, int x, int y);
void ScrollToFocusedField(int centre);
// The mouse wheel: lines of the vertical bar (the horizontal one with
// Shift or when only it is on) for a wheel delta.
void ScrollViewByWheel(HWND hwnd, int wheelDelta, bool horizontal);

// ---- The mouse on the view: the last client point it was seen at.
void NoteViewMouse(POINT client);
// That point in label units, when the mouse has been over the label area.
bool LastMouseLabelPoint(POINT* label);
// Where a new field of that size (0: not known yet) goes: at the last
// mouse point, else at the visible corner of the view, kept inside the
// label; a field already starting there sends the new one below it.
POINT NewFieldPosition(int width, int height);

}  // namespace tgview
