#include "tg_field_options_page.h"

#include <cstdio>
#include <iterator>
#include <string>

#include "tg_dialog_services.h"
#include "tg_field_options_res.h"

namespace tg {
namespace {

constexpr int kOptionsTitleText = 20003;
constexpr int kTitleChars = 80;
constexpr char kOptionsTemplate[] = "PP_OPTIONS";
constexpr char kDefaultTitle[] = "Options";

const DialogTextItem kOptionTexts[] = {
    {IDC_OPT_LOCKED, 20025}, {IDC_OPT_PREPRINTED, 20026}, {IDC_OPT_DISABLE_PRINTING, 20027}};

FieldOptionsState g_options;
bool g_acceptAtOnce = false;
char g_title[kTitleChars + 1] = {};

void Check(HWND page, int id, bool on) { CheckDlgButton(page, id, on ? BST_CHECKED : BST_UNCHECKED); }

void ShowChecks(HWND page) {
    const FieldOptionsState& o = g_options;
    Check(page, IDC_OPT_DISABLE_PRINTING, o.noPrint);
    Check(page, IDC_OPT_PREPRINTED, o.preprinted);
    Check(page, IDC_OPT_LOCKED, o.locked);
    ShowWindow(GetDlgItem(page, IDC_OPT_PREPRINTED), o.hidePreprinted ? SW_HIDE : SW_SHOW);
}

void OnCommand(HWND page, int id) {
    FieldOptionsState& o = g_options;
    switch (id) {
    case IDC_OPT_DISABLE_PRINTING: o.noPrint = !o.noPrint; break;
    case IDC_OPT_PREPRINTED:
        o.preprinted = !o.preprinted;
        // A preprinted field is on the stock already: it is not printed.
        if (o.preprinted) o.noPrint = true;
        break;
    case IDC_OPT_LOCKED: o.locked = !o.locked; break;
    default: return;
    }
    ShowChecks(page);
}

}  // namespace

FieldOptionsState& FieldOptions() { return g_options; }

void SetSheetAcceptsAtOnce(bool on) { g_acceptAtOnce = on; }
bool SheetAcceptsAtOnce() { return g_acceptAtOnce; }

void AcceptAtOnceOrCentre(HWND page) {
    HWND sheet = GetParent(page);
    if (g_acceptAtOnce) {
        PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
        return;
    }
    RECT r{};
    GetWindowRect(sheet, &r);
    SetWindowPos(sheet, nullptr, (GetSystemMetrics(SM_CXSCREEN) - (r.right - r.left)) / 2,
                 (GetSystemMetrics(SM_CYSCREEN) - (r.bottom - r.top)) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR CALLBACK ShowFieldOptionsPage(HWND page, UINT msg, WPARAM wp, LPARAM) {
    switch (msg) {
    case WM_INITDIALOG:
        DialogShellServices().Localise(page, kOptionTexts, static_cast<int>(std::size(kOptionTexts)));
        ShowChecks(page);
        return TRUE;
    case WM_COMMAND:
        if (HIWORD(wp) == BN_CLICKED) OnCommand(page, LOWORD(wp));
        return TRUE;
    default:
        return FALSE;
    }
}

PROPSHEETPAGEA FieldOptionsPage(HINSTANCE instance) {
    const std::string title = DialogShellServices().Text(kOptionsTitleText);
    std::snprintf(g_title, sizeof g_title, "%s", title.empty() ? kDefaultTitle : title.c_str());
    PROPSHEETPAGEA p{};
    p.dwSize = sizeof p;
    p.dwFlags = PSP_USETITLE;
    p.hInstance = instance;
    p.pszTemplate = kOptionsTemplate;
    p.pfnDlgProc = ShowFieldOptionsPage;
    p.pszTitle = g_title;
    return p;
}

}  // namespace tg
