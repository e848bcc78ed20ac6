// What the view's editing files share: the field table as they read it,
// a field's view rectangle and the shell state they follow.
#pragma once
#include <windows.h>

#include <vector>

#include "tg_field_editing.h"
#include "tg_field_record.h"

namespace tgview::edit {

// A copy of the table for reading; empty without a table.
std::vector<tg::FieldRecord> Fields();
RECT LabelRectOf(const tg::FieldRecord& r);
RECT Normalised(RECT r);
// The field's rectangle on the view (normalised).
RECT ViewRectOf(const tg::FieldRecord& r);
RECT ToView(const RECT& label);
RECT ToLabel(const RECT& view);
bool IsBarcodeKind(int kind);
bool IsMainEanType(int type);
bool IsAddOnType(int type);
bool ShiftHeld();
bool KeyboardMove();
void MarkLabelChanged();
HWND ViewWindow(HWND given);
// The pen colour of the marks drawn inverting (NOTXOR: near black on white).
constexpr COLORREF kInvertingPen = RGB(1, 0, 0);
// A dotted frame drawn inverting: drawn twice it is gone.
void DrawDottedRect(HWND view, const RECT& r);
// The label's (0, 0, width, length) on the view.
RECT LabelBoundsOnView();

// How wide the width calculation makes a barcode (label units); tests
// install their own.
class BarcodeMeasure {
public:
    virtual ~BarcodeMeasure() = default;
    virtual int Width(const tg::KindData& kd, int rotation);
    virtual int FieldHeight(const tg::KindData& kd);
};
BarcodeMeasure& Measure();

}  // namespace tgview::edit

namespace tgview {
// Null restores the width calculation of the barcode rules; not owned.
void SetBarcodeMeasure(edit::BarcodeMeasure* measure);
}  // namespace tgview
