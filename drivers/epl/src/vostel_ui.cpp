// The dialog procedures only route: what the buttons do is in the driver
// core (ServiceSession, ParseServicePosition).
#include "vostel_ui.h"

#include <cstdio>

#include "tg_driver_util.h"
#include "vostel_resource.h"

namespace vostel {
namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kLightGrey = RGB(192, 192, 192);
constexpr char kServiceCaption[] = "Vostel Service Menu";

struct Country {
    int code;
    const char* name;
};
const Country kCountries[] = {
    {1, "USA"},        {2, "Can-French"}, {3, "Latin America"}, {31, "Holland"},  {32, "Belgium"},
    {33, "France"},    {34, "Spain"},     {36, "Hungary"},      {38, "Yugoslavia"}, {351, "Portugal"},
    {358, "Finland"},  {39, "Italy"},     {41, "Switzerland"},  {42, "Slovakia"}, {44, "UK"},
    {45, "Denmark"},   {46, "Sweden"},    {47, "Norway"},       {48, "Poland"},   {49, "Germany"},
    {55, "Brazil"},    {61, "Intl. England"},
};

std::string LoadText(HINSTANCE module, int id) {
    char buf[512] = {};
    const int n = LoadStringA(module, static_cast<UINT>(id), buf, sizeof buf);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

std::string ItemText(HWND dialog, int id) {
    char buf[256] = {};
    GetDlgItemTextA(dialog, id, buf, sizeof buf);
    return buf;
}

// The information dialogs paint on one colour, texts on a transparent ground.
INT_PTR ColourMessage(UINT msg, WPARAM wp, COLORREF colour, HBRUSH brush) {
    switch (msg) {
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        SetBkMode(reinterpret_cast<HDC>(wp), TRANSPARENT);
        SetBkColor(reinterpret_cast<HDC>(wp), colour);
        return reinterpret_cast<INT_PTR>(brush);
    default:
        return 0;
    }
}

struct InfoContext {
    HINSTANCE module;
    COLORREF colour;
    HBRUSH brush;
};

INT_PTR CALLBACK InfoProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp);

INT_PTR ShowInfo(HINSTANCE module, HWND parent, const char* name, COLORREF colour) {
    InfoContext context{module, colour, CreateSolidBrush(colour)};
    const INT_PTR r = DialogBoxParamA(module, name, parent, InfoProc, reinterpret_cast<LPARAM>(&context));
    DeleteObject(context.brush);
    return r;
}

INT_PTR CALLBACK InfoProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
    auto* context = reinterpret_cast<InfoContext*>(GetWindowLongPtrA(dlg, DWLP_USER));
    if (context)
        if (INT_PTR r = ColourMessage(msg, wp, context->colour, context->brush)) return r;
    switch (msg) {
    case WM_INITDIALOG: {
        SetWindowLongPtrA(dlg, DWLP_USER, lp);
        context = reinterpret_cast<InfoContext*>(lp);
        if (HWND list = GetDlgItem(dlg, IDC_COUNTRY_LIST)) {
            for (const Country& c : kCountries) {
                char line[96];
                std::snprintf(line, sizeof line, "%03d                     %s", c.code, c.name);
                SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
            }
        }
        if (HWND list = GetDlgItem(dlg, IDC_VERIFY_LIST)) {
            for (int id = kStrVerifyFirst;; ++id) {
                const std::string line = LoadText(context->module, id);
                if (line.empty()) break;
                SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
            }
        }
        tgdrv::CenterDialog(dlg);
        return TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(wp)) {
        case IDOK:
        case IDCANCEL: EndDialog(dlg, LOWORD(wp)); return TRUE;
        case IDC_COUNTRY_INFO: ShowInfo(context->module, dlg, VOSTEL_DLG_COUNTRYINFO, kWhite); return TRUE;
        case IDC_CODEPAGE_INFO: ShowInfo(context->module, dlg, VOSTEL_DLG_CODEPAGEINFO, kWhite); return TRUE;
        case IDC_VERIFIER_OPTIONS: ShowInfo(context->module, dlg, VOSTEL_DLG_VERIFY, kLightGrey); return TRUE;
        default: return FALSE;
        }
    default:
        return FALSE;
    }
}

struct SelectContext {
    const std::vector<std::string>* ports;
    std::string* chosen;
};

INT_PTR CALLBACK SelectPortProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
    auto* context = reinterpret_cast<SelectContext*>(GetWindowLongPtrA(dlg, DWLP_USER));
    switch (msg) {
    case WM_INITDIALOG: {
        SetWindowLongPtrA(dlg, DWLP_USER, lp);
        context = reinterpret_cast<SelectContext*>(lp);
        HWND combo = GetDlgItem(dlg, IDC_PORT_COMBO);
        for (const std::string& p : *context->ports)
            SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(p.c_str()));
        LRESULT index = SendMessageA(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                     reinterpret_cast<LPARAM>(context->chosen->c_str()));
        SendMessageA(combo, CB_SETCURSEL, index == CB_ERR ? 0 : static_cast<WPARAM>(index), 0);
        tgdrv::CenterDialog(dlg);
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wp) == IDOK) {
            const std::string text = ItemText(dlg, IDC_PORT_COMBO);
            if (text.empty()) {
                MessageBeep(MB_ICONEXCLAMATION);
                return TRUE;
            }
            *context->chosen = text;
            EndDialog(dlg, IDOK);
            return TRUE;
        }
        if (LOWORD(wp) == IDCANCEL) {
            EndDialog(dlg, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

struct ServiceContext {
    HINSTANCE module;
    ServiceSession* session;
};

void ReportSend(HWND dlg, HINSTANCE module, const ServiceSession& s, bool sent) {
    if (sent)
        MessageBoxA(dlg, LoadText(module, kStrCompleted).c_str(), LoadText(module, kStrOk).c_str(), MB_OK);
    else
        MessageBoxA(dlg, (LoadText(module, kStrCouldNotOpen) + ": " + s.port()).c_str(), kServiceCaption,
                    MB_OK | MB_ICONSTOP);
}

bool Confirm(HWND dlg, HINSTANCE module, const std::string& text) {
    return MessageBoxA(dlg, text.c_str(), LoadText(module, kStrStop).c_str(), MB_YESNO) == IDYES;
}

INT_PTR CALLBACK ServiceProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
    auto* context = reinterpret_cast<ServiceContext*>(GetWindowLongPtrA(dlg, DWLP_USER));
    switch (msg) {
    case WM_INITDIALOG:
        SetWindowLongPtrA(dlg, DWLP_USER, lp);
        context = reinterpret_cast<ServiceContext*>(lp);
        SetDlgItemTextA(dlg, IDC_POSITION_EDIT, FormatServicePosition(context->session->positionTenths()).c_str());
        tgdrv::CenterDialog(dlg);
        return TRUE;
    case WM_COMMAND: {
        ServiceSession& s = *context->session;
        switch (LOWORD(wp)) {
        case IDC_POSITION_EDIT:
            if (HIWORD(wp) == EN_CHANGE) {
                int tenths = 0;
                EnableWindow(GetDlgItem(dlg, IDC_SET_POSITION),
                             ParseServicePosition(ItemText(dlg, IDC_POSITION_EDIT), &tenths) ? TRUE : FALSE);
            }
            return TRUE;
        case IDC_SET_POSITION: {
            int tenths = 0;
            if (!ParseServicePosition(ItemText(dlg, IDC_POSITION_EDIT), &tenths)) {
                MessageBeep(MB_ICONEXCLAMATION);
                return TRUE;
            }
            const std::string question =
                LoadText(context->module, kStrSettingPosition) + ": " + FormatServicePosition(tenths);
            if (Confirm(dlg, context->module, question)) ReportSend(dlg, context->module, s, s.SetPosition(tenths));
            return TRUE;
        }
        case IDC_CALIBRATE:
            if (Confirm(dlg, context->module, LoadText(context->module, kStrCalibrate)))
                ReportSend(dlg, context->module, s, s.Calibrate());
            return TRUE;
        case IDOK:
        case IDCANCEL:
            EndDialog(dlg, IDOK);
            return TRUE;
        default:
            return FALSE;
        }
    }
    default:
        return FALSE;
    }
}

}  // namespace

std::string ResourceUi::Text(int id) { return LoadText(module_, id); }

bool ResourceUi::SelectPort(HWND parent, const std::vector<std::string>& ports, std::string* chosen) {
    SelectContext context{&ports, chosen};
    return DialogBoxParamA(module_, VOSTEL_DLG_SELECTPORT, parent, SelectPortProc,
                           reinterpret_cast<LPARAM>(&context)) == IDOK;
}

void ResourceUi::RunService(HWND parent, ServiceSession& session) {
    ServiceContext context{module_, &session};
    DialogBoxParamA(module_, VOSTEL_DLG_SERVICE, parent, ServiceProc, reinterpret_cast<LPARAM>(&context));
}

void ResourceUi::DriverInfo(HWND parent) { ShowInfo(module_, parent, VOSTEL_DLG_DRIVERINFO, kWhite); }

void ResourceUi::ShowError(const char* text, const char* caption) {
    MessageBoxA(GetActiveWindow(), text, caption, MB_OK | MB_ICONSTOP);
}

}  // namespace vostel
