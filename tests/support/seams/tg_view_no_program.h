// The label view's neighbours with no program around it, as the tests'
// bases: the bound driver and the field status window's drag news. A test
// installs them itself; the view has no fallback.
#pragma once
#include "tg_installed.h"
#include "tg_field_editing.h"
#include "tg_view.h"

namespace tgview {

// The answers with no driver: no printable area, no fonts, nothing to set.
class NoViewDriver : public ViewDriver {
public:
    int Query(tg::PtrWord, int) override { return 0; }
    std::uint32_t Capabilities() override { return 0; }
    int PrintMaxWidth() override { return 0; }
    int PrintMaxHeight() override { return 0; }
    void PrinterToActual(RECT* out, const RECT* in) override { *out = *in; }
    void PrintOrigin(int, int, const RECT* rect, LONG* x, LONG* y) override {
        *x = rect->left;
        *y = rect->top;
    }
    HFONT FieldFont(HDC, int, int, int, int, int, int) override { return nullptr; }
    void SetFieldPrintSide(const tg::FieldRecord&) override {}
};

// Without a status window a drag is shown nowhere.
class NoDragStatus : public DragStatusSink {
public:
    void DraggedTo(int, int, int, int) override {}
    void ResizedTo(int, int) override {}
};
// The label view's neighbours, installed for a test's life: no driver,
// the painters' own frames and texts, and drags shown nowhere.
struct NoProgramView {
    tgtest::Installed<NoViewDriver, &SetViewDriver> driver;
    tgtest::Installed<FieldArtPainter, &SetFieldArtPainter> art;
    tgtest::Installed<FreeAngleTextPainter, &SetFreeAngleTextPainter> freeTexts;
    tgtest::Installed<NoDragStatus, &SetDragStatusSink> drags;
};

}  // namespace tgview
