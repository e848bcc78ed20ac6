// Turning fields and the whole label, clockwise on screen. A field turns by
// quarter turns (the driver may refuse an orientation it cannot print) or,
// for texts in a Windows font and bitmaps, by a free angle that keeps a
// turned bitmap at printer resolution in the field's cached bitmap slot.
// The label turns by quarter and half turns; the label files and the print
// run turn it back to the orientation it was laid out in and again after.
#pragma once
#include <windows.h>

#include <cstdint>

#include "tg_label_doc.h"
#include "tg_label_view.h"
#include "tg_view.h"

namespace tgview {

constexpr int kDegreesPerQuarter = 90;
constexpr int kFullTurnDegrees = 360;

// ---- Field rotation.
// The rectangle of a quarter turn about its centre (w, h swap), kept at
// or right of and below the label's origin.
RECT QuarterTurnRect(const RECT& r);
// The anchor of a text of that alignment and quarter turn; x in the low,
// y in the high half.
std::uint32_t AnchorPoint(int left, int top, int right, int bottom, int alignment, int rotation);
void RotateFieldQuarter(int index);
void RotateSelectedFields(int count);
void RotateFieldQuarterTurns(bool wasFree, int index, int degrees);
void RotateTextFree(int index, int degrees, RECT* rect);
// The measured text of a text field centred on its rectangle.
void TextFieldRect(RECT* out, int index);
// A rectangle stored with a repaint of the old and the new area.
void MoveFieldRect(int index, int left, int top, int right, int bottom);
HFONT CreateRotatedFont(const char* face, int width, int height, bool bold, bool italic, bool underline, int degrees);
// The angle typed into the free-angle dialog: a whole number, 360 to 999
// taken modulo 360; false for anything else.
bool ParseRotationAngle(const char* text, int* degrees);
// The free-angle dialog GETROTATION for the field; 0 when it does nothing.
int RotateFieldDialog(int index);

// The view's painter of a text at a free angle: its value in a turned font.
class TurnedTextPainter : public FreeAngleTextPainter {
public:
    void DrawFreeAngleText(HDC hdc, tg::FieldRecord& record, int index, int degrees) override;
};

// ---- The whole label.
void FreeAngleQuarterTurn(tg::FieldRecord& record);
void TurnLabelQuarter(int repaint);
void TurnLabelHalf(int repaint);
// The orientation setting is the shell's view rotation (0 to 3).
void TurnLabelOrientation(int repaint);
void TurnLabelOrientationInverse(int repaint);

// The frame's port with the turns and the screen marks, and the label
// files' view that turns the label back around a save and makes
// free-angle bitmaps after a load.
class EditViewPort : public ViewFramePort {
public:
    void SuspendCursorMarks() override;
    void ResumeCursorMarks() override;
    void HideCursorMarks() override;
    // The crosshair and the coordinates follow the mouse.
    void OnMouse(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) override;
    void TurnLabelQuarter(int redraw) override;
    void TurnLabelHalf(int redraw) override;
    void TurnLabelOrientationInverse(int redraw) override;
    void RotateFieldQuarter(int index) override;
    void RotateSelectedFields(int count) override;
    int RotateFieldDialog(int index) override;
    void TurnLabelOrientation(int redraw) override;
};

// The model's view services with a picture's quarter turn (a poke that
// names one).
class TurningModelServices : public ViewModelServices {
public:
    // A text's anchor along its alignment and quarter turn.
    POINT AnchorPoint(int left, int top, int right, int bottom, int alignment, int rotation) override;
    void RotateFieldBitmap(int index) override;
    // The field status window follows the selection.
    void UpdateFieldStatus(int index) override;
    void RefreshFieldStatus() override;
};

class TurningFilesView : public ViewFilesServices {
public:
    void TurnLabelUpright() override;
    void TurnLabelBack() override;
    void RotateTextFree(int index) override;
    HBITMAP RotateBitmap(HBITMAP bitmap, int degrees, HPALETTE palette) override;
    void ShowFieldStatus() override;
    int WhiteColorIndex() override;  // the bound driver's
};

class LabelView {
public:
    // Installs the model's and the measuring's parts; the destructor takes
    // them out again. The label files' view and the frame's port are the
    // owner's: the program's answers the edit view around the frame too.
    LabelView();
    ~LabelView();
    LabelView(const LabelView&) = delete;
    LabelView& operator=(const LabelView&) = delete;

private:
    TurningModelServices model_;
    ViewTextMeasureScope measure_;
};

}  // namespace tgview
