// The dialog colour set and the four colour schemes.
#include "tg_app_state.h"
#include "tg_dialog_colors.h"
#include "tg_settings.h"

namespace tg {

namespace {

constexpr int kIndexButton = 3;
constexpr int kIndexDialog = 4;
constexpr int kIndexStatic = 6;

// Schemes 1 and 2: buttons and statics on the colour, transparent.
HBRUSH PlainScheme(HDC dc, int index, int slot) {
    if (index == kIndexButton || index == kIndexStatic) {
        SetBkColor(dc, DialogColor(slot));
        SetBkMode(dc, TRANSPARENT);
        return DialogBrush(slot);
    }
    return index == kIndexDialog ? DialogBrush(slot) : nullptr;
}

}  // namespace

int HandleDialogColorMsg(HWND dialog, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result, DialogColorScheme scheme) {
    if (msg < WM_CTLCOLORMSGBOX || msg > WM_CTLCOLORSTATIC) return 0;
    HBRUSH brush = scheme ? scheme(dialog, reinterpret_cast<HDC>(wp), reinterpret_cast<HWND>(lp),
                                   static_cast<int>(msg - WM_CTLCOLORMSGBOX))
                          : nullptr;
    if (result) *result = reinterpret_cast<LRESULT>(brush);
    return 1;
}

HBRUSH DlgColorScheme1(HWND, HDC dc, HWND, int index) { return PlainScheme(dc, index, kColorDialog); }
HBRUSH DlgColorScheme2(HWND, HDC dc, HWND, int index) { return PlainScheme(dc, index, kColorDialog2); }

HBRUSH DlgColorScheme3(HWND, HDC dc, HWND, int index) {
    if (index == kIndexButton || index == kIndexStatic) {
        SetTextColor(dc, DialogColor(kColorPrintStatusText));
        SetBkMode(dc, TRANSPARENT);
        return DialogBrush(kColorDialog2);
    }
    return index == kIndexDialog ? DialogBrush(kColorDialog2) : nullptr;
}

HBRUSH DlgColorScheme4(HWND, HDC dc, HWND, int index) {
    if (index == kIndexDialog) return DialogBrush(kColorStartupBackground);
    if (index == kIndexStatic) {
        SetBkColor(dc, DialogColor(kColorStartupBackground));
        SetTextColor(dc, DialogColor(kColorStartupText));
        return DialogBrush(kColorStartupBackground);
    }
    return nullptr;
}

void BuildDialogColors() {
    const OptionsRecord& o = Options();
    ShellState& s = Shell();
    struct Source {
        COLORREF colour;
        std::uint32_t useDefault;
        int system;
    };
    const Source sources[kDialogColorSlots] = {
        {o.dialogBackground, o.defaultDialogBackground, COLOR_BTNFACE},
        {o.dialog2Background, o.defaultDialog2Background, COLOR_BTNFACE},
        {o.printStatusText, o.defaultPrintStatusText, COLOR_WINDOWTEXT},
        {o.startupDialogBackground, o.defaultStartupDialogBackground, COLOR_BTNFACE},
        {o.startupDialogText, o.defaultStartupDialogText, COLOR_WINDOWTEXT},
    };
    FreeDialogColors();
    for (int i = 0; i < kDialogColorSlots; ++i) {
        s.dialogColors[i] = sources[i].useDefault ? GetSysColor(sources[i].system) : sources[i].colour;
        s.dialogBrushes[i] = CreateSolidBrush(s.dialogColors[i]);
    }
}

void FreeDialogColors() {
    for (HBRUSH& b : Shell().dialogBrushes) {
        if (b) DeleteObject(b);
        b = nullptr;
    }
}

COLORREF DialogColor(int slot) {
    return slot >= 0 && slot < kDialogColorSlots ? Shell().dialogColors[slot] : 0;
}

HBRUSH DialogBrush(int slot) {
    return slot >= 0 && slot < kDialogColorSlots ? Shell().dialogBrushes[slot] : nullptr;
}

COLORREF DialogBackgroundColor() { return DialogColor(kColorDialog); }

}  // namespace tg
