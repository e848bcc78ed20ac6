/*
 * Connects the view's free functions to the port and service classes through which the frame, the
 * model and the file code reach the view. Most methods only forward, with some adding an order of
 * calls, a null window check or a copy of shared selection state. Rectangles are converted with
 * the mapping saved by the last layout, so a recalculation must have run before the results mean
 * anything. Text measuring works the other way round: a scope object registers a measurer with the
 * model code and takes it out again when it ends.
 */
#include "tg_label_view.h"

#include "tg_bitmap_fields.h"
#include "tg_field_editing.h"
#include "tg_model.h"

#include <algorithm>
#include <vector>

#include "view_shell.h"
#include "tg_text_style.h"
#include "tg_view.h"
#include "view_internal.h"

namespace tgview {
namespace {

// Repainted rectangles reach one pixel beyond the field: its frame and
// rounding.
constexpr int kInvalidateMargin = 1;

// Converts the label rectangle to pixels, puts its edges in order and widens it before marking it
// for repaint. The sorting has to come first, since inflating a reversed rectangle would shrink
// it: edges 50 and 20 become 20 and 50, then 19 and 51. Without a main window nothing happens.
void InvalidateLabelRect(const RECT& label) {
    HWND main = shell::MainWindow();
    if (!main) return;
    RECT device{};
    tgview::LabelToDevice(&device, &label);
    if (device.left > device.right) std::swap(device.left, device.right);
    if (device.top > device.bottom) std::swap(device.top, device.bottom);
    InflateRect(&device, kInvalidateMargin, kInvalidateMargin);
    InvalidateRect(main, &device, TRUE);
}

}  // namespace

// Adapter handed to the model code by pointer; ViewTextMeasureScope owns the instance and decides
// how long it is registered.
class ViewTextMeasure : public tg::TextMeasure {
public:
    SIZE MeasureWindowsFontText(HDC dc, const char* face, int widthWord, int heightWord, int styleWord,
                                const char* text, int heightIndex, int rotation) override;
    void SetLabelMapping(HDC dc, int mode) override;
};

void ViewFramePort::LoadFontTable() { tgview::LoadFontTable(); }
void ViewFramePort::FreeFontTable() { tgview::FreeFontTable(); }
void ViewFramePort::InitScrollSteps(HWND hwnd) { tgview::InitScrollSteps(hwnd); }
// The marks are painted after the label so that they lie on top of the fields.
void ViewFramePort::PaintLabelView(HWND hwnd, HDC hdc, const RECT& clip) {
    tgview::PaintLabelView(hwnd, hdc, clip);
    PaintSelectionMarks(hdc);
}
// The bitmap fields' screen copies are not remade: nothing draws them.
void ViewFramePort::RecalcView() { tgview::RecalcView(); }

RECT ViewFramePort::LabelToDevice(const RECT& label) {
    RECT out{};
    tgview::LabelToDevice(&out, &label);
    return out;
}

RECT ViewFramePort::DeviceToLabel(const RECT& device) {
    RECT out{};
    tgview::DeviceToLabel(&out, &device);
    return out;
}

// Scales a distance, not a position, so origin and scroll offset play no part and the sign is
// kept. With extents of 300 pixels to 200 units, a step of 10 gives 15.
POINT ViewFramePort::LabelStepToView(int dx, int dy) {
    SIZE in{dx, dy}, out{};
    LabelSizeToDevice(&out, &in);
    return POINT{out.cx, out.cy};
}

void ViewFramePort::InvalidateFieldRect(const RECT& label) { InvalidateLabelRect(label); }
bool ViewFramePort::ConvertPictureToBitmap(int field) { return tgview::ConvertPictureToBitmap(field); }
void ViewFramePort::RepaintMovedField(int field, const RECT& before, const RECT& after) {
    tgview::RepaintMovedField(field, before, after);
}
void ViewFramePort::FieldMovedByKeys(int field) { RealignAddOnBarcodes(field); }
void ViewFramePort::SetLabelMapping(HDC hdc) { tgview::SetLabelMapping(hdc, 0); }

// The caller's rectangle is ignored. The one used dates from the last layout, so a label size
// changed since then needs RecalcView first.
void ViewFramePort::CopyLabelPictureToClipboard(HDC hdc, const RECT&, int withFrame) {
    // The picture has the label's own aspect: its rectangle on the view.
    tgview::CopyLabelPictureToClipboard(shell::MainWindow(), hdc, Mapping().labelDevice, withFrame);
}

void ViewFramePort::InitTrackHandleSize() { tgview::InitTrackHandleSize(); }
void ViewFramePort::HideSelectionMarks() { tgview::HideSelectionMarks(); }
void ViewFramePort::ShowSelectionMarks() { tgview::ShowSelectionMarks(); }

// Plays a whole drag in one call: phase 1 at the starting point, then phases 2 and 3 both at the
// end point. The same tracked rectangle is passed through all three.
void ViewFramePort::TrackFieldMove(HWND hwnd, int field, POINT from, POINT to, RECT* tracked) {
    DragFieldFrame(hwnd, from.x, from.y, 1, field, tracked);
    DragFieldFrame(hwnd, to.x, to.y, 2, field, tracked);
    DragFieldFrame(hwnd, to.x, to.y, 3, field, tracked);
}

// Reports the rectangle left by the latest drag, so call it after TrackFieldMove. The result is
// true even when no drag has taken place.
bool ViewFramePort::TrackedFieldLabelRect(RECT* label) {
    *label = LastDraggedLabelRect();
    return true;
}

void ViewFramePort::OnMouse(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) { OnViewMouse(hwnd, msg, wp, lp); }

void ViewFramePort::AlignSelectedFields(HWND hwnd, int command) {
    const tg::Selection& s = tg::Model().selection;
    // Works on a copy of the selected indices, so changes to the selection during the alignment do
    // not disturb the list. A count larger than the index array is cut to the array's size.
    const std::vector<int> list(s.indices.begin(), s.indices.begin() + std::min<int>(s.count, static_cast<int>(s.indices.size())));
    tgview::AlignSelectedFields(hwnd, command, list, s.focused);
}

void ViewFramePort::ClearSelection(HWND hwnd) { tgview::ClearSelection(hwnd); }

void ViewModelServices::HideSelectionMarks() { tgview::HideSelectionMarks(); }
void ViewModelServices::ShowSelectionMarks() { tgview::ShowSelectionMarks(); }
// Returns nothing: the new frame is stored in the shared selection state, where the mouse code
// keeps it too.
void ViewModelServices::SelectionScreenRect() { Selecting().frame = GetSelectionScreenRect(); }

void ViewModelServices::OffsetFieldRectBy(tg::FieldRecord& rec, int dx, int dy, int index) {
    tgview::OffsetFieldRectBy(rec, dx, dy, index);
}

// The view paints the sizing frames with each paint, so taking the frame
// away repaints the selection's marks.
void ViewModelServices::DrawTrackRect() { tgview::HideSelectionMarks(); }
// Uses the window already recorded in the track frame, as the caller passes none.
void ViewModelServices::SetTrackRect(const RECT& deviceRect) {
    tgview::SetTrackRect(TrackFrame().view, deviceRect, false);
}

void ViewModelServices::SetRectSizeRotated(RECT& rect, int width, int height, int rotation) {
    tgview::SetRectSizeRotated(rect, width, height, rotation);
}

void ViewModelServices::InvalidateFieldRect(const RECT& labelRect) { InvalidateLabelRect(labelRect); }

// Only marks the window; the painting waits for the next paint message or for UpdateMainWindow.
void ViewModelServices::InvalidateAll() {
    if (HWND main = shell::MainWindow()) InvalidateRect(main, nullptr, TRUE);
}

// Paints at once whatever has been invalidated so far, and does nothing when no area is pending.
void ViewModelServices::UpdateMainWindow() {
    if (HWND main = shell::MainWindow()) UpdateWindow(main);
}

RECT ViewModelServices::LabelToDevice(const RECT& labelRect) {
    RECT out{};
    tgview::LabelToDevice(&out, &labelRect);
    return out;
}

void ViewFilesServices::RecalcView() { tgview::RecalcView(); }

void ViewFilesServices::Repaint() {
    if (HWND main = shell::MainWindow()) InvalidateRect(main, nullptr, TRUE);
}

// The reader repaints the whole label once it is read.
void ViewFilesServices::GrowTextFieldToText(int index) { tgview::GrowTextFieldToText(shell::MainWindow(), index, false); }

// Reports success for every stored name; the choice of a face is left entirely to MapFontFace.
bool ViewFilesServices::MatchFontName(const char* stored, std::string& face) {
    face = MapFontFace(stored, 0);
    return true;
}

// Returns false and leaves the hash untouched until the font table is loaded, so callers must
// check the result before using the value.
bool ViewFilesServices::FontNameHash(const char* face, std::uint8_t& hash) {
    if (!FontTableLoaded()) return false;
    hash = tgview::FontNameHash(face);
    return true;
}

SIZE ViewTextMeasure::MeasureWindowsFontText(HDC dc, const char* face, int widthWord, int heightWord, int styleWord,
                                             const char* text, int heightIndex, int rotation) {
    return tgview::MeasureWindowsFontText(dc, face, widthWord, heightWord, styleWord, text, heightIndex, rotation);
}

// The guard has to exist before the mapping is applied and last until it is done, because applying
// a mapping in edit mode can also change the main window's scroll ranges.
void ViewTextMeasure::SetLabelMapping(HDC dc, int mode) {
    MeasureGuard guard;
    tgview::SetLabelMapping(dc, mode);
}

// Registers a plain pointer, which stays valid because the scope owns the measurer. Scopes must
// not be nested: the end of an inner one leaves no measurer registered, not the outer one.
ViewTextMeasureScope::ViewTextMeasureScope() : measure_(std::make_unique<ViewTextMeasure>()) {
    tg::SetTextMeasure(measure_.get());
}

// The destructor's body runs before the member is destroyed, so the pointer is withdrawn while the
// measurer still exists.
ViewTextMeasureScope::~ViewTextMeasureScope() { tg::SetTextMeasure(nullptr); }

}  // namespace tgview
