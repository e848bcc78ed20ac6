// The model's neighbours with no program around it, as the tests' fakes'
// bases: no messages, no formulas, and a view that draws nothing, takes
// label units as pixels, anchors a text at its rectangle's corner along its
// alignment only, keeps a new size at the top-left corner and moves the
// rectangle alone. A test installs them itself; the model has no fallback.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "tg_installed.h"
#include "tg_model_services.h"
#include "tg_print_services_no_program.h"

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
    POINT AnchorPoint(int left, int top, int right, int /*bottom*/, int alignment, int /*rotation*/) override {
        POINT p{left, top};
        if (alignment == kAlignCentre) p.x = (left + right) / 2;
        if (alignment == kAlignRight) p.x = right;
        return p;
    }
    void SetRectSizeRotated(RECT& r, int width, int height, int rotation) override {
        const bool across = rotation == 1 || rotation == 3;
        r.right = r.left + (across ? height : width);
        r.bottom = r.top + (across ? width : height);
    }
    void OffsetFieldRectBy(FieldRecord& r, int dx, int dy, int /*index*/) override {
        r.left += dx, r.right += dx, r.top += dy, r.bottom += dy;
    }

private:
    static constexpr int kAlignCentre = 1562, kAlignRight = 1563;
};

class NoProgramModelShell : public ModelShell {
public:
    void ShowMessage(int, int) override {}
    void Beep() override {}
    void UndoHistoryFull(bool) override {}
};

class NoProgramModelFormulas : public ModelFormulas {
public:
    bool FormulaIsValid(const char*) override { return false; }
    void EnumFormulaNames(std::vector<std::string>&) override {}
    void ScanNumberFormat(const char*, char&, char&) override {}
};

// The model's bases, installed for a test's life.
struct NoProgramModel {
    tgtest::Installed<NoProgramModelShell, &SetModelShell> shell;
    tgtest::Installed<NoProgramModelView, &SetModelView> view;
    tgtest::Installed<NoProgramModelFormulas, &SetModelFormulas> formulas;
    tgtest::Installed<NoDriverServices, &SetModelPrint> print;
};

}  // namespace tg
