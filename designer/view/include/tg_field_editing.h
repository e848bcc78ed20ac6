// Editing fields on the label view with the mouse and the keys: the
// selection and its hit test, the sizing-handle frame, moving, resizing and
// aligning fields, and add-on barcodes kept beside their EAN or UPC symbol.
// Points and frames are view pixels of the main window's client area; field
// rectangles are label units. Every change of the records runs between
// FieldTableLock and FieldTableUnlock, so it is one undo step.
#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

#include "tg_field_record.h"

namespace tgview {

// The selection list's room.
constexpr int kMaxSelected = 500;

// TrackHandleCode: the sizing handle (or the frame) under a point.
enum TrackHandleCode : unsigned {
    kHandleNone = 0,
    kHandleTopLeft = 1,
    kHandleTopRight = 2,
    kHandleBottomRight = 4,
    kHandleBottomLeft = 8,
    kHandleTop = 16,
    kHandleRight = 32,
    kHandleBottom = 64,
    kHandleLeft = 128,
    kHandleInside = 256,
};
constexpr unsigned kHandleCorners = 0x0F;
constexpr std::uint16_t kHandleMaskAll = 255;

// The shell's mouse operation kinds while the button is held.
constexpr unsigned kMouseOpMove = 130;
constexpr unsigned kMouseOpResize = 131;

// The view's selection state beside the model's list of selected fields
// (Model().selection: count, indices, focused).
struct SelectionState {
    bool buttonDown = false;
    RECT focusedRect{};     // the focused field, view pixels
    unsigned dragKind = 0;  // kMouseOpResize while a handle is dragged
    unsigned handleCode = 0;
    RECT frame{};           // the selection's union, or the rubber band
    bool moveFrame = false; // a drag moves the frame (else: a rubber band)
    POINT lastPoint{};
    POINT anchorPoint{};
    int lastClickedField = -1;
    bool keyboardSelecting = false;
};
SelectionState& Selecting();
void ResetSelecting();

// Where a field being dragged or resized is going (label units), for the
// field status window.
class DragStatusSink {
public:
    virtual ~DragStatusSink() = default;
    virtual void DraggedTo(int x, int y, int width, int height) = 0;
    virtual void ResizedTo(int width, int height) = 0;
};
void SetDragStatusSink(DragStatusSink* sink);  // null: none installed; not owned
DragStatusSink& DragStatus();

// The sizing-handle frame of the focused field.
struct SizingFrame {
    HWND view = nullptr;
    RECT rect{};
    std::uint16_t handleMask = kHandleMaskAll;
    int drawMode = 0;  // 0 outline, 1 inverted
    std::int16_t halfWidth = 3, halfHeight = 3;
    std::uint16_t fullWidth = 6, fullHeight = 6;
};
SizingFrame& TrackFrame();
// Half sizes from the system's icon size; (cx + 7) / 12 each.
void InitTrackHandleSize(int iconWidth, int iconHeight);
void InitTrackHandleSize();
void SetTrackMode(int mode);
void SetTrackRect(HWND view, const RECT& rect, bool draw);
void DrawTrackRect(HDC hdc);
// The handle rectangle around a handle point (right and bottom excluded).
RECT HandleRect(POINT at);
unsigned HitTestTrackRect(int x, int y);
RECT InflateByHandle(const RECT& in);

// Whether the driver's second capability word lets the view select a kind.
bool KindSelectable(int kind, std::uint32_t caps2);
bool KindSelectable(int kind);
// The hit test: of the fields under the point the smallest perimeter wins,
// on a tie the selected one, then the lower index. -1 for none.
int FindFieldAtPoint(int x, int y, RECT* outRect, bool skipLocked);

bool IsFieldSelected(int index);
RECT GetSelectionScreenRect();
RECT GetSelectionLabelRect();
RECT SelectionFrameOfList(const std::vector<int>& list);
void ClearSelection(HWND view);
void InvalidateSelectedFields(HWND view);
void InvalidateFieldRect(HWND view, const RECT& labelRect, bool erase);
void InvalidateFieldRectWide(HWND view, const RECT& labelRect, bool erase);

// The rubber band.
RECT RubberBandRect(int x, int y);
// Fields the band meets, in index order; at most kMaxSelected are listed.
int CollectFieldsInRubberBand(std::vector<int>* list);

// The mouse and the keys.
void BeginMouseSelection(HWND view, POINT point);
void SelectFieldForDrag(HWND view, int index, POINT point);
void TrackRubberBand(HWND view, POINT point);
void DragSelectionFrame(HWND view, POINT point);
void EndMouseSelection(HWND view, POINT point);
void CancelSelectionMove();
void SelectNextField(HWND view, bool backwards);
// The main window's mouse messages and Tab in edit mode.
void OnViewMouse(HWND view, UINT msg, WPARAM wp, LPARAM lp);
// The selection marks, painted with the view; hide and show repaint them.
void HideSelectionMarks();
void ShowSelectionMarks();
void PaintSelectionMarks(HDC hdc);

// Moving.
void MoveSelectedFields(HWND view, int dx, int dy);
// Moves a label-unit rectangle by (dx, dy), never past the label's bounds.
POINT LimitMoveToBounds(const RECT& rect, const RECT& bounds, int dx, int dy);
int DragFieldFrame(HWND view, int x, int y, int phase, int index, RECT* rect);
// The label-unit rectangle the last single-field drag ended on.
RECT LastDraggedLabelRect();
void RealignAllAddOnBarcodes();
int FollowMotherBarcode(HWND view, int index);
void CenterRotatedBitmapRect(int index, const RECT& rect);

// Resizing.
int TrackFieldMouse(HWND view, int x, int y, int phase, int index, RECT* rect, unsigned handle);
// A picture is turned into a bitmap field first, and resizable when it was.
bool FieldResizable(int index);
// A resized text's new character sizes as the driver offers them, shrunk
// when the text would not fit the label.
void FitResizedTextSizes(tg::FieldRecord& record);
void FitResizedMultiTextSizes(tg::FieldRecord& record);
// A centred or right-aligned text narrower than its text is widened to it
// (keeping its centre, or its text's end); 1 when it changed.
int GrowTextFieldToText(HWND view, int index, bool repaint);
// The bitmap, picture or circle height that keeps ratio (height * 1000 / width).
int HeightForRatio(int width, int ratio);
int AspectRatio(const RECT& labelRect);
void SetRectSizeRotated(RECT& rect, int along, int across, int rotation);
// A module width index moved by a change of the along extent, 1..40.
int ScaledModuleIndex(int index, int alongChange, int oldAlong);
int SetBarcodeRectWidth(const tg::KindData& kd, int side, RECT& rect);

// The edit command on a PDF417, Data Matrix, QR Code or MaxiCode field whose
// encoder library is not loaded: no dialog, the field counts as changed.
// False for any other field.
bool EditSymbolWithoutEncoder(int index);

// Aligning and add-on barcodes.
void AlignSelectedFields(HWND view, int command, const std::vector<int>& list, int reference);
void OffsetFieldRectBy(tg::FieldRecord& record, int dx, int dy, int index);
int AttachAddOnBarcode(int index, RECT& rect);
void RealignAddOnBarcodes(int index);
int EanModuleWidth(int type, const tg::FieldRecord& record);
// An add-on named ">" and its main symbol's name placed beside that symbol.
int PlaceNamedAddOn(int index);

}  // namespace tgview
