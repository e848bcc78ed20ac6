#include <windows.h>

#include <cstdio>
#include <vector>

#include "dialog_common.h"
#include "tg_dialog_template.h"
#include "tg_formula.h"
#include "tg_value_dialogs.h"

namespace tg {
namespace {

constexpr int kFormulaChars = 511;

struct Original {
    std::string name, text, file;
};

// The formula dialog is modal on the user-interface thread: one state.
struct FormulaDialogState {
    std::vector<Original> originals;
    std::vector<std::string> files;  // list item data: index + 1; 0 = a new line
    std::string newName, newFormula;
};
FormulaDialogState g_dlg;

const DialogTextItem kFormulaTexts[] = {{0, 7500},
                                        {IDC_FORMULA_LIST_LABEL, 7501},
                                        {IDC_FORMULA_EDIT_LABEL, 7502},
                                        {IDC_FORMULA_NEW, 7503},
                                        {IDC_FORMULA_DELETE, 7504},
                                        {IDCANCEL, 20041},
                                        {IDOK, 20040}};
const DialogTextItem kNewVarTexts[] = {{0, 5900},
                                       {IDC_NEWVAR_NAME_LABEL, 5901},
                                       {IDC_NEWVAR_FORMULA_LABEL, 5902},
                                       {IDOK, 20040},
                                       {IDCANCEL, 20041}};

std::string ListLine(HWND list, int i) {
    LRESULT n = SendMessageA(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
    if (n == LB_ERR) return "";
    std::string s(static_cast<size_t>(n) + 1, '\0');
    SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(s.data()));
    s.resize(static_cast<size_t>(n));
    return s;
}

int AddLine(HWND list, const std::string& line, LPARAM origin) {
    auto i = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    if (i >= 0) SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(i), origin);
    return static_cast<int>(i);
}

LPARAM OriginOf(const std::string& file) {
    for (size_t i = 0; i < g_dlg.files.size(); ++i)
        if (_stricmp(g_dlg.files[i].c_str(), file.c_str()) == 0) return static_cast<LPARAM>(i + 1);
    g_dlg.files.push_back(file);
    return static_cast<LPARAM>(g_dlg.files.size());
}

void FillList(HWND dialog) {
    HWND list = GetDlgItem(dialog, IDC_FORMULA_LIST);
    g_dlg = FormulaDialogState{};
    for (const FormulaEntry& e : FormulaTableEntries()) {
        char line[kFormulaChars + 200];
        std::snprintf(line, sizeof line, "%s                             :%s", e.name.c_str(), e.text.c_str());
        AddLine(list, line, OriginOf(e.file));
        g_dlg.originals.push_back({e.name, e.text, e.file});
    }
}

struct Line {
    std::string key, value, file;
};

std::vector<Line> ListLines(HWND list) {
    std::vector<Line> lines;
    auto count = SendMessageA(list, LB_GETCOUNT, 0, 0);
    for (int i = 0; i < count; ++i) {
        std::string s = ListLine(list, i);
        size_t colon = s.find(':');
        Line l;
        std::string head = colon == std::string::npos ? s : s.substr(0, colon);
        l.key = head.substr(0, head.find(' '));
        l.value = colon == std::string::npos ? "" : s.substr(colon + 1);
        auto origin = SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0);
        if (origin > 0 && static_cast<size_t>(origin) <= g_dlg.files.size()) l.file = g_dlg.files[static_cast<size_t>(origin - 1)];
        if (!l.key.empty()) lines.push_back(l);
    }
    return lines;
}

// Each formula goes back to the file it came from; new ones to the last
// formula file (the settings file when none is listed). Only the last file's
// section is rewritten whole; in the others only deleted and changed keys
// are touched.
bool WriteBack(HWND list) {
    const std::string target = LastFormulaFile().empty() ? FormulaSettingsFile() : LastFormulaFile();
    if (target.empty()) return true;
    const std::vector<Line> lines = ListLines(list);
    bool ok = true;
    auto mine = [&](const std::string& file) { return file.empty() || _stricmp(file.c_str(), target.c_str()) == 0; };
    WritePrivateProfileStringA("Formula", nullptr, nullptr, target.c_str());
    for (const Line& l : lines)
        if (mine(l.file))
            ok = WritePrivateProfileStringA("Formula", l.key.c_str(), l.value.c_str(), target.c_str()) && ok;
    for (const Original& o : g_dlg.originals) {
        if (mine(o.file)) continue;
        const Line* now = nullptr;
        for (const Line& l : lines)
            if (_stricmp(l.file.c_str(), o.file.c_str()) == 0 && _stricmp(l.key.c_str(), o.name.c_str()) == 0) now = &l;
        if (!now) ok = WritePrivateProfileStringA("Formula", o.name.c_str(), nullptr, o.file.c_str()) && ok;
        else if (now->value != o.text)
            ok = WritePrivateProfileStringA("Formula", o.name.c_str(), now->value.c_str(), o.file.c_str()) && ok;
    }
    return ok;
}

DialogTemplate FormulaTemplate() {
    DialogTemplate t("Label Formula Dialog", 300, 200);
    t.Label(IDC_FORMULA_LIST_LABEL, "Variables:", 7, 7, 100, 8)
        .Add(0x83, IDC_FORMULA_LIST, "", 7, 18, 286, 110,
             WS_BORDER | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT)
        .Label(IDC_FORMULA_EDIT_LABEL, "Formula:", 7, 134, 100, 8)
        .Edit(IDC_FORMULA_EDIT, 7, 145, 286, 14)
        .Button(IDC_FORMULA_NEW, "New Variable", 7, 176, 70, 14)
        .Button(IDC_FORMULA_DELETE, "Delete Variable", 82, 176, 70, 14)
        .Button(IDOK, "OK", 170, 176, 58, 14, BS_DEFPUSHBUTTON)
        .Button(IDCANCEL, "Cancel", 235, 176, 58, 14);
    return t;
}

DialogTemplate NewVarTemplate() {
    DialogTemplate t("Add New Variable and Formula", 260, 90);
    t.Label(IDC_NEWVAR_NAME_LABEL, "Variable name:", 7, 7, 100, 8)
        .Edit(IDC_NEWVAR_NAME, 7, 18, 246, 14)
        .Label(IDC_NEWVAR_FORMULA_LABEL, "Formula:", 7, 38, 100, 8)
        .Edit(IDC_NEWVAR_FORMULA, 7, 49, 246, 14)
        .Button(IDOK, "OK", 130, 70, 58, 14, BS_DEFPUSHBUTTON)
        .Button(IDCANCEL, "Cancel", 195, 70, 58, 14);
    return t;
}

void OnCommand(HWND dialog, int id, int code) {
    HWND list = GetDlgItem(dialog, IDC_FORMULA_LIST);
    const auto sel = SendMessageA(list, LB_GETCURSEL, 0, 0);
    switch (id) {
    case IDC_FORMULA_LIST:
        if (code == LBN_SELCHANGE) {
            std::string line = ListLine(list, static_cast<int>(sel));
            size_t colon = line.find(':');
            SetDlgItemTextA(dialog, IDC_FORMULA_EDIT, colon == std::string::npos ? "" : line.c_str() + colon + 1);
            EnableWindow(GetDlgItem(dialog, IDC_FORMULA_DELETE), sel != LB_ERR);
        }
        break;
    case IDC_FORMULA_EDIT:
        if (code == EN_KILLFOCUS && sel != LB_ERR) {
            std::string line = ListLine(list, static_cast<int>(sel));
            size_t colon = line.find(':');
            if (colon == std::string::npos) break;
            auto origin = SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(sel), 0);
            line = line.substr(0, colon + 1) + DlgText(dialog, IDC_FORMULA_EDIT, kFormulaChars);
            SendMessageA(list, LB_DELETESTRING, static_cast<WPARAM>(sel), 0);
            AddLine(list, line, origin);
            EnableWindow(GetDlgItem(dialog, IDC_FORMULA_DELETE), FALSE);
        }
        break;
    case IDC_FORMULA_DELETE:
        SendDlgItemMessageA(dialog, IDC_FORMULA_EDIT, EM_SETSEL, 0, -1);
        SetDlgItemTextA(dialog, IDC_FORMULA_EDIT, "");
        if (sel != LB_ERR) SendMessageA(list, LB_DELETESTRING, static_cast<WPARAM>(sel), 0);
        EnableWindow(GetDlgItem(dialog, IDC_FORMULA_DELETE), FALSE);
        break;
    case IDC_FORMULA_NEW: {
        DialogTemplate t = NewVarTemplate();
        if (DialogBoxIndirectParamA(GetModuleHandleA(nullptr), t.Get(), dialog, NewVarDlgProc, 0) == 1) {
            char line[2 * kFormulaChars + 40];
            std::snprintf(line, sizeof line, "%s                              :%s", g_dlg.newName.c_str(),
                          g_dlg.newFormula.c_str());
            AddLine(list, line, 0);
        }
        break;
    }
    case IDOK: {
        if (!WriteBack(list)) ShowValueMessage(dialog, 2, 0, "write:formula");
        const std::string settings = FormulaSettingsFile();
        FormulaFilesFree();
        FormulaFilesLoad(settings);
        EndDialog(dialog, 1);
        break;
    }
    case IDCANCEL:
        EndDialog(dialog, 0);
        break;
    default:
        break;
    }
}

}  // namespace

INT_PTR CALLBACK NewVarDlgProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
    INT_PTR colour = 0;
    if (DialogColour(dialog, msg, wp, lp, 2, &colour)) return colour;
    switch (msg) {
    case WM_INITDIALOG:
        Localise(dialog, kNewVarTexts, 5);
        SendDlgItemMessageA(dialog, IDC_NEWVAR_NAME, EM_LIMITTEXT, kFormulaChars, 0);
        SendDlgItemMessageA(dialog, IDC_NEWVAR_FORMULA, EM_LIMITTEXT, kFormulaChars, 0);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wp) == IDOK) {
            g_dlg.newName = DlgText(dialog, IDC_NEWVAR_NAME, kFormulaChars);
            g_dlg.newFormula = DlgText(dialog, IDC_NEWVAR_FORMULA, kFormulaChars);
            EndDialog(dialog, 1);
            return TRUE;
        }
        if (LOWORD(wp) == IDCANCEL) {
            EndDialog(dialog, 0);
            return TRUE;
        }
        break;
    default:
        break;
    }
    return FALSE;
}

INT_PTR CALLBACK FormulaDlgProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
    INT_PTR colour = 0;
    if (DialogColour(dialog, msg, wp, lp, 1, &colour)) return colour;
    switch (msg) {
    case WM_INITDIALOG:
        Localise(dialog, kFormulaTexts, 7);
        FillList(dialog);
        EnableWindow(GetDlgItem(dialog, IDC_FORMULA_DELETE), FALSE);
        return TRUE;
    case WM_COMMAND:
        OnCommand(dialog, LOWORD(wp), HIWORD(wp));
        return TRUE;
    default:
        break;
    }
    return FALSE;
}

INT_PTR RunFormulaDialog(HWND owner) {
    DialogTemplate t = FormulaTemplate();
    return DialogBoxIndirectParamA(GetModuleHandleA(nullptr), t.Get(), owner, FormulaDlgProc, 0);
}



}  // namespace tg
