// The bound driver of the view's bitmaps with no program around them, as
// the tests' base. A test installs it itself; the bitmaps have no fallback.
#pragma once
#include "tg_installed.h"
#include "tg_view_driver.h"

namespace tg {

// With no driver bound: queries answer 0, rectangles stay in label units
// and the announced field is only remembered.
class NoViewDriver : public ViewDriver {
public:
    int Query(PtrWord, int) override { return 0; }
    std::uint32_t Capabilities() override { return 0; }
    int ActualToPrinter(RECT* out, const RECT* in) override {
        *out = *in;
        return 0;
    }
    int PrinterToActual(RECT* out, const RECT* in) override {
        *out = *in;
        return 0;
    }
    void AnnounceField(const std::uint8_t* kindData) override { announced_ = kindData; }
    const std::uint8_t* AnnouncedField() override { return announced_; }
    void SendFieldPrintSide(int) override {}

private:
    const std::uint8_t* announced_ = nullptr;
};

// The bitmaps' driver, installed for a test's life.
struct NoProgramViewBitmaps {
    tgtest::Installed<NoViewDriver, &SetViewDriver> driver;
};

}  // namespace tg
