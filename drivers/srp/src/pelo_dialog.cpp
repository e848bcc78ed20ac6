// The library's resources: Pelo's texts in its languages, the DRIVERINFO
// dialog and its stop messages.
#include "pelo_plugin.h"
#include "srp_format.h"
#include "srp_texts.h"
#include "tg_driver_util.h"

namespace pelo {
namespace {

struct ControlText {
    int control;
    int text;
};
const ControlText kControlTexts[] = {
    {SRP_IDC_CODE_PAGE_GROUP, SRP_TX_CODE_PAGES},     {SRP_IDC_CHARSET_GROUP, SRP_TX_CHARACTER_SET},
    {SRP_IDC_FLASH_GROUP, SRP_TX_FLASH_GROUP},        {SRP_IDC_BUFFERING_GROUP, SRP_TX_BUFFERING},
    {SRP_IDC_DOUBLE_BUFFERING, SRP_TX_DOUBLE_BUFFERING}, {SRP_IDC_SINGLE_BUFFERING, SRP_TX_SINGLE_BUFFERING},
    {SRP_IDC_FLASH, SRP_TX_FLASH},                    {SRP_IDC_FLASH_NOTE, SRP_TX_FLASH_NOTE},
    {SRP_IDC_FLASH_WARNING, SRP_TX_FLASH_WARNING},    {SRP_IDC_PARAMETERS, SRP_TX_PARAMETERS},
    {IDOK, SRP_TX_OK},
};

constexpr int kCodePageTabs[] = {20, 100};
constexpr int kCharsetTab = 30;

void AddRow(HWND list, const std::string& row) {
    SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.c_str()));
}

void FillDriverInfo(HWND dialog, const Driver& driver) {
    std::string text;
    // A text that does not load leaves the template's wording.
    if (driver.LanguageText(SRP_TX_INFO_TITLE, &text)) SetWindowTextA(dialog, text.c_str());
    for (const ControlText& c : kControlTexts)
        if (driver.LanguageText(c.text, &text)) SetDlgItemTextA(dialog, c.control, text.c_str());

    const Config& cfg = driver.config();
    HWND pages = GetDlgItem(dialog, SRP_IDC_CODE_PAGE_LIST);
    SendMessageA(pages, LB_SETTABSTOPS, 2, reinterpret_cast<LPARAM>(kCodePageTabs));
    for (int i = 0; i < cfg.codePageRows && i < kCodePageCount; ++i)
        AddRow(pages, Format("%d\t%s\t%s", i, CodePageAt(i).language, CodePageAt(i).name));
    HWND sets = GetDlgItem(dialog, SRP_IDC_CHARSET_LIST);
    SendMessageA(sets, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&kCharsetTab));
    for (int i = 0; i < cfg.charsetRows && i < kCharsetCount; ++i) AddRow(sets, Format("CT%d\t%s", i, CharsetName(i)));
    tgdrv::CenterDialog(dialog);
}

}  // namespace

bool PluginScreen::LoadText(int number, std::string* out) {
    char text[512];
    const int n = LoadStringA(module_, static_cast<UINT>(number), text, sizeof text);
    if (n <= 0) return false;
    out->assign(text, static_cast<std::size_t>(n));
    return true;
}

void PluginScreen::ShowDriverInfo(const Driver& driver) {
    DialogBoxParamA(module_, SRP_DRIVER_INFO_DIALOG, GetActiveWindow(), fnDriverInfo,
                    reinterpret_cast<LPARAM>(&driver));
}

void PluginScreen::StopMessage(const char* text, const char* caption) {
    MessageBoxA(GetActiveWindow(), text, caption, MB_OK | MB_ICONSTOP);
}

INT_PTR DriverInfoProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, const Driver& fallback) {
    switch (message) {
    case WM_INITDIALOG:
        FillDriverInfo(dialog, lParam ? *reinterpret_cast<const Driver*>(lParam) : fallback);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, 1);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

}  // namespace pelo
