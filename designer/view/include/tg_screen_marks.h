// Marks of the edit-mode view drawn over the label: the crosshair through
// the mouse position and the cursor's label coordinates, both inverted so
// that drawing them again removes them, and the field borders with the red
// frames of locked fields.
#pragma once
#include <windows.h>

#include <string>

namespace tgview {

// The tag sits this many pixels right of the cursor.
constexpr int kCoordinateTagOffset = 8;
constexpr COLORREF kMarkPenColour = RGB(1, 0, 0);
constexpr COLORREF kLockedFrameColour = RGB(255, 0, 0);
constexpr int kLockedFrameWidth = 3;   // label units
constexpr int kLockedFrameMargin = 2;  // label units

int ShowCrosshair(int x, int y);
POINT HideCrosshair();
int ShowCursorCoordinates(int x, int y);
POINT HideCursorCoordinates();
bool CrosshairShown();
bool CoordinatesShown();
// The coordinate tag's text for a label point.
std::string CoordinateText(int x, int y);
void SuspendCursorMarks();
void ResumeCursorMarks();

void PolyRect(HDC hdc, int left, int top, int right, int bottom);
void DrawFieldBorders(HDC hdc);
void DrawLockedFieldFrames(HDC hdc);

}  // namespace tgview
