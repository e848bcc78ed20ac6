#include "mfclite.h"

namespace mfl {

std::string WindowText(HWND w) {
    int n = GetWindowTextLengthA(w);
    std::string s(static_cast<size_t>(n > 0 ? n : 0) + 1, '\0');
    GetWindowTextA(w, &s[0], n + 1);
    s.resize(static_cast<size_t>(n > 0 ? n : 0));
    return s;
}

std::string ListText(HWND list, int index, bool comboBox) {
    LRESULT n = SendMessageA(list, comboBox ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, index, 0);
    if (n < 0) return "";
    std::string s(static_cast<size_t>(n) + 1, '\0');
    SendMessageA(list, comboBox ? CB_GETLBTEXT : LB_GETTEXT, index, reinterpret_cast<LPARAM>(&s[0]));
    s.resize(static_cast<size_t>(n));
    return s;
}

std::vector<std::string> ListItems(HWND list, bool comboBox) {
    std::vector<std::string> out;
    LRESULT n = SendMessageA(list, comboBox ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
    for (int i = 0; i < n; ++i) out.push_back(ListText(list, i, comboBox));
    return out;
}

PROPSHEETPAGEA PropertyPage::Describe() {
    PROPSHEETPAGEA p = {};
    p.dwSize = sizeof p;
    p.dwFlags = useTitle ? PSP_USETITLE : PSP_DEFAULT;
    p.hInstance = module;
    p.pszTemplate = MAKEINTRESOURCEA(templateId);
    p.pfnDlgProc = &PropertyPage::Proc;
    p.pszTitle = useTitle ? title.c_str() : nullptr;
    p.lParam = reinterpret_cast<LPARAM>(this);
    return p;
}

INT_PTR CALLBACK PropertyPage::Proc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_INITDIALOG) {
        auto* page = reinterpret_cast<PropertyPage*>(reinterpret_cast<PROPSHEETPAGEA*>(lp)->lParam);
        SetWindowLongPtrA(w, DWLP_USER, reinterpret_cast<LONG_PTR>(page));
        page->hwnd = w;
    }
    auto* page = reinterpret_cast<PropertyPage*>(GetWindowLongPtrA(w, DWLP_USER));
    if (!page) return FALSE;
    try {
        return page->Handle(msg, wp, lp);
    } catch (...) {
        try {
            page->OnError();
        } catch (...) {
        }
        return FALSE;
    }
}

INT_PTR PropertyPage::Handle(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_INITDIALOG:
        return OnInitDialog();
    case WM_COMMAND:
        return OnCommand(LOWORD(wp), HIWORD(wp), reinterpret_cast<HWND>(lp));
    case WM_CTLCOLORSTATIC: {
        HBRUSH b = OnCtlColorStatic(reinterpret_cast<HDC>(wp), reinterpret_cast<HWND>(lp));
        return reinterpret_cast<INT_PTR>(b);
    }
    case WM_NOTIFY: {
        auto* n = reinterpret_cast<NMHDR*>(lp);
        LRESULT result = 0;
        switch (n->code) {
        case PSN_SETACTIVE:
            result = OnSetActive() ? 0 : -1;
            break;
        case PSN_WIZNEXT:
            result = OnWizardNext();
            break;
        case PSN_WIZBACK:
            result = OnWizardBack();
            break;
        case PSN_WIZFINISH:
            result = OnWizardFinish() ? FALSE : TRUE;
            break;
        default:
            return FALSE;
        }
        SetWindowLongPtrA(hwnd, DWLP_MSGRESULT, result);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

namespace {
thread_local WizardSheet* t_starting = nullptr;
}

int CALLBACK WizardSheet::Callback(HWND w, UINT msg, LPARAM) {
    if (msg == PSCB_INITIALIZED && t_starting) {
        WizardSheet* sheet = t_starting;
        sheet->hwnd = w;
        try {
            sheet->OnInitialized();
        } catch (...) {
        }
    }
    return 0;
}

INT_PTR WizardSheet::DoModal(const std::string& caption) {
    std::vector<PROPSHEETPAGEA> descs;
    for (PropertyPage* p : pages) descs.push_back(p->Describe());
    PROPSHEETHEADERA h = {};
    h.dwSize = sizeof h;
    h.dwFlags = PSH_PROPSHEETPAGE | PSH_WIZARD | PSH_USECALLBACK;
    h.hwndParent = nullptr;
    h.pszCaption = caption.c_str();
    h.nPages = static_cast<UINT>(descs.size());
    h.nStartPage = 0;
    h.ppsp = descs.data();
    h.pfnCallback = &WizardSheet::Callback;
    t_starting = this;
    INT_PTR r = PropertySheetA(&h);
    t_starting = nullptr;
    hwnd = nullptr;
    return r;
}

INT_PTR CALLBACK Dialog::Proc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_INITDIALOG) {
        SetWindowLongPtrA(w, DWLP_USER, lp);
        reinterpret_cast<Dialog*>(lp)->hwnd = w;
    }
    auto* d = reinterpret_cast<Dialog*>(GetWindowLongPtrA(w, DWLP_USER));
    if (!d) return FALSE;
    try {
        if (msg == WM_INITDIALOG) return d->OnInitDialog();
        if (msg == WM_COMMAND) return d->OnCommand(LOWORD(wp), HIWORD(wp), reinterpret_cast<HWND>(lp));
    } catch (...) {
        try {
            d->OnError();
        } catch (...) {
        }
    }
    return FALSE;
}

INT_PTR Dialog::DoModal(HWND owner) {
    return DialogBoxParamA(module, MAKEINTRESOURCEA(templateId), owner, &Dialog::Proc, reinterpret_cast<LPARAM>(this));
}

}  // namespace mfl
