// The label view's answers with no view around the model: nothing drawn,
// label units taken as pixels, a text anchored at its rectangle's corner
// along its alignment only, a new size kept at the top-left corner and a
// move of the rectangle alone. The model falls back on it, and tests build
// their fakes on it; the program's view derives from ModelView, so it must
// answer every call.
#pragma once
#include <windows.h>

#include "tg_model_services.h"

namespace tg {

class NoProgramModelView : public ModelView {
public:
    void InvalidateFieldRect(const RECT&) override {}
    void InvalidateAll() override {}
    void UpdateMainWindow() override {}
    void HideSelectionMarks() override {}
    void ShowSelectionMarks() override {}
    void DrawTrackRect() override {}
    void SetTrackRect(const RECT&) override {}
    RECT LabelToDevice(const RECT& labelRect) override { return labelRect; }
    void UpdateFieldStatus(int) override {}
    void RefreshFieldStatus() override {}
    void SelectionScreenRect() override {}
    void RotateFieldBitmap(int) override {}
    POINT AnchorPoint(int left, int top, int right, int bottom, int alignment, int rotation) override;
    void SetRectSizeRotated(RECT& rect, int width, int height, int rotation) override;
    void OffsetFieldRectBy(FieldRecord& rec, int dx, int dy, int index) override;
};

}  // namespace tg
