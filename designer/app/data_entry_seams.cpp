#include "data_entry_seams.h"

#include <utility>

#include "tg_app_state.h"
#include "tg_barcode_rules.h"
#include "tg_lang.h"
#include "tg_main_window.h"
#include "tg_model.h"
#include "tg_print_job.h"
#include "tg_shell_ports.h"
#include "tg_shell_state.h"
#include "tg_units.h"

namespace tagdesk {
namespace {
constexpr int kPanelFontPoints = 10;
}

ShellDataEntry::~ShellDataEntry() {
    if (font_) DeleteObject(font_);
}

HINSTANCE ShellDataEntry::Instance() { return tg::Program().instance; }
HWND ShellDataEntry::MainWindow() { return tg::App().mainWindow; }

RECT ShellDataEntry::ViewClientRect() {
    RECT r{};
    if (HWND main = tg::App().mainWindow) tg::GetViewClientRectIconic(main, &r);
    return r;
}

// A readable font of the system's message face, made once.
HFONT ShellDataEntry::PanelFont() {
    if (!font_) {
        NONCLIENTMETRICSA metrics{};
        metrics.cbSize = sizeof metrics;
        LOGFONTA face{};
        if (SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) face = metrics.lfMessageFont;
        else lstrcpyA(face.lfFaceName, "MS Sans Serif");
        HDC screen = GetDC(nullptr);
        face.lfHeight = -MulDiv(kPanelFontPoints, screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96, 72);
        if (screen) ReleaseDC(nullptr, screen);
        font_ = CreateFontIndirectA(&face);
    }
    return font_ ? font_ : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

bool ShellDataEntry::IsFormatCharOrQuote(int c) { return tg::IsFormatCharOrQuote(c) != 0; }
int ShellDataEntry::ViewRotation() { return static_cast<int>(tg::App().viewRotation % 4); }

void ShellDataEntry::TurnLabelQuarter() {
    tg::Ports().view->TurnLabelQuarter(1);
    tg::App().viewRotation = (tg::App().viewRotation + 1) % 4;
}

void ShellDataEntry::LabelTurnsDone() {
    tg::RefreshCaption();
    tg::UndoClear();
}

void ShellDataEntry::RecalcView() { tg::Ports().view->RecalcView(); }

void ShellDataEntry::InvertFieldOnView(const RECT& label) {
    HWND main = tg::App().mainWindow;
    if (!main || IsIconic(main)) return;
    RECT device = tg::Ports().view->LabelToDevice(label);
    if (device.left > device.right) std::swap(device.left, device.right);
    if (device.top > device.bottom) std::swap(device.top, device.bottom);
    HDC dc = GetDC(main);
    if (!dc) return;
    InvertRect(dc, &device);
    ReleaseDC(main, dc);
}

void ShellDataEntry::InvalidateFieldRect(const RECT& label) { tg::Ports().view->InvalidateFieldRect(label); }
void ShellDataEntry::ShowFieldStatus(int index) { tg::Ports().view->UpdateFieldStatus(index); }
bool ShellDataEntry::PrintJobRunning() { return tg::App().printing != 0; }
unsigned ShellDataEntry::PrintCount() { return tg::App().printedLabelCount; }
bool ShellDataEntry::PrintAskedByOtherProgram() { return tg::App().outsideRequest != 0; }

void ShellDataEntry::RedrawLabelContents() {
    tg::SortFieldsToDesignOrder();
    tg::RedrawLabel(0);
    tg::SortFieldsToPrintOrder();
    if (HWND main = tg::App().mainWindow) InvalidateRect(main, nullptr, FALSE);
}

void ShellDataEntry::EntryWindowsActive(bool on) { tg::App().print.entryWindows = on ? 1 : 0; }

int ShellDataEntry::AskYesNo(HWND owner, int number, int argument) {
    return tg::ShowMessage(owner, number, tg::MessageText(argument), MB_YESNO | MB_ICONQUESTION);
}

bool ShellDataEntry::WrongCheckDigit(int barType, int checkDigit, int option2, const std::string& text) {
    if (!tg::BarTypeNeedsCheck(barType, checkDigit)) return false;
    std::string probe = text;
    return !tg::CheckBarcodeCheckDigit(barType, probe, option2);
}

bool ShellDataEntry::CorrectCheckDigit(int barType, int option2, std::string& text) {
    return tg::AppendBarcodeCheckDigit(barType, option2, text) != tg::kCheckImpossible;
}

}  // namespace tagdesk
