// PRINTSETUP: the print options asked before a print run, with the
// owner-drawn list of the configured printers.
#include <windows.h>
#include <commctrl.h>
#include <windowsx.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tg_app_state.h"
#include "tg_config.h"
#include "tg_dialog_colors.h"
#include "tg_driver_contract.h"
#include "tg_lang.h"
#include "tg_model.h"
#include "tg_print_driver.h"
#include "tg_settings.h"
#include "tg_shell_dialogs.h"
#include "tg_shell_res.h"
#include "tg_startup.h"
#include "tg_text_ids.h"
#include "tg_units.h"
#include "tg_utils.h"

namespace tg {

namespace {

constexpr int kDriverColumn = 8;
constexpr int kDeviceColumn = 35;
constexpr int kMarkLeft = 20, kMarkTop = 3, kTextLeft = 40;
constexpr int kMaxSelected = 32;
const char kPrintSection[] = "PRINT";
const char kPrinterMaskKey[] = "PrinterMask";

const DialogTextPair kPrintSetupTexts[] = {
    {0, IDS_PRINTSETUP_HEADING},          {IDC_PS_COPIES_TEXT, IDS_TXT_NOLABELS},
    {IDC_PS_BLANK_TEXT, IDS_TXPNBEMPTYLABELJOB}, {IDC_PS_PRINTER_GROUP, IDS_GRP_PRINTER},
    {IDC_PS_CUT_JOB_TEXT, IDS_TXT_CUTAFTERPRINT}, {IDC_PS_CUT_NUMBER_TEXT, IDS_TXT_CUTAFTERNUMBER},
    {IDC_PS_FILE, IDS_PORTFILE},          {IDC_PS_APPEND, IDS_APPENDTOFILE},
    {IDC_PS_SUBPRINTER_TEXT, IDS_TXSUBPRINTERNUMBER}, {IDC_PS_CUT_EACH_TEXT, IDS_TXT_CUTAFTEREACH},
    {IDC_PS_SKIP_TEXT, IDS_TXSKIPLABEL},  {IDC_PS_ALIAS, IDS_ALIAS},
    {IDCANCEL, IDS_CANCEL},               {IDOK, IDS_OK},
    {0, 0},
};

struct PrintSetupState {
    std::vector<int> slots;                // list position -> printer slot
    int savedSelection[kMaxSelected] = {};
    int savedCount = 0;
    int spinMax = 0;                       // of the number of labels; 0: none
    bool sheet = false;
};
PrintSetupState g_setup;
bool g_aliasDisplay = false;
int g_presetCount = 0;

std::string Lower(std::string s) {
    if (!s.empty()) CharLowerBuffA(&s[0], static_cast<DWORD>(s.size()));
    return s;
}

void Pad(std::string& s, std::size_t width) {
    if (s.size() < width) s.append(width - s.size(), ' ');
}

HWND List(HWND dlg) { return GetDlgItem(dlg, IDC_PS_PRINTERS); }

std::string UntitledName() { return MessageText(IDS_UNTITLED); }

void EnableItem(HWND dlg, int id, bool on) {
    if (HWND c = GetDlgItem(dlg, id)) EnableWindow(c, on ? TRUE : FALSE);
}

void SaveSelection(HWND dlg) {
    g_setup.savedCount = ListBox_GetSelItems(List(dlg), kMaxSelected, g_setup.savedSelection);
    if (g_setup.savedCount < 0) g_setup.savedCount = 0;
}

void SelectAll(HWND dlg, bool on) { ListBox_SetSel(List(dlg), on ? TRUE : FALSE, -1); }

int ReadInt(HWND dlg, int id, bool* ok) {
    BOOL good = FALSE;
    const int v = static_cast<int>(GetDlgItemInt(dlg, id, &good, TRUE));
    if (ok) *ok = good != 0;
    return good ? v : 0;
}

bool IsWindowsPrinterDriver() { return (tgprint::DrvGetCapabilities() & DC_WINDOWS_PRINTER) != 0; }

void ShowCutControls(HWND dlg) {
    const PrintOptions& p = App().print;
    CheckDlgButton(dlg, IDC_PS_CUT_JOB, p.cutAfterJob ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dlg, IDC_PS_CUT_EACH, p.cutAfterEach ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemInt(dlg, IDC_PS_CUT_NUMBER, p.cutAfterNumber, FALSE);
}

void SetPrintToFile(HWND dlg, bool on) {
    App().print.printToFile = on ? 1 : 0;
    CheckDlgButton(dlg, IDC_PS_FILE, on ? BST_CHECKED : BST_UNCHECKED);
    EnableItem(dlg, IDC_PS_FILE_NAME, on);
    if (on) SelectAll(dlg, false);
}

void OnInit(HWND dlg) {
    AppState& app = App();
    PrintOptions& p = app.print;
    const OptionsRecord& options = Options();
    LocaliseDialog(dlg, kPrintSetupTexts);
    const LabelSettings& label = Model().settings;
    g_setup = PrintSetupState{};
    g_setup.sheet = label.across > 1 || label.down > 1;
    for (int id : {IDC_PS_SKIP, IDC_PS_SKIP_TEXT}) ShowDlgItem(dlg, id, g_setup.sheet ? SW_SHOW : SW_HIDE);
    if (g_setup.sheet) SetDlgItemInt(dlg, IDC_PS_SKIP, 0, FALSE);
    p.labelsToSkip = 0;

    HWND list = List(dlg);
    SendMessageA(list, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(SYSTEM_FIXED_FONT)), FALSE);
    const ConfigRecord& config = Program().config;
    for (int slot = 0; slot < kConfigSlots; ++slot) {
        if (!ConfigSlotInUse(config, slot)) continue;
        const PrinterSlot s = GetPrinterSlot(config, slot);
        ListBox_AddString(list, PrinterListLine(s.driverName, s.device, s.params, app.labelFileName, UntitledName()).c_str());
        g_setup.slots.push_back(slot);
    }
    SelectAll(dlg, true);
    SelectPrinterForLabel();
    MarkMatchingPrinters(dlg);

    tgprint::DrvQuery(reinterpret_cast<tg::PtrWord>(dlg), DQ_ADJUST_PRINT_DIALOG);
    if (IsWindowsPrinterDriver()) {
        EnableItem(dlg, IDC_PS_FILE, false);
        EnableItem(dlg, IDC_PS_APPEND, false);
        p.printToFile = 0;
    }
    int copies = static_cast<int>(p.copies);
    if (g_presetCount) {
        copies = g_presetCount;
        g_presetCount = 0;
    } else if (options.doNotRememberPrintQty) {
        copies = 1;
        tgprint::DrvQuery(reinterpret_cast<tg::PtrWord>(&copies), DQ_ADJUST_COPIES);
    }
    SetDlgItemInt(dlg, IDC_PS_COPIES, static_cast<UINT>(copies), TRUE);

    SetDlgItemInt(dlg, IDC_PS_BLANK, label.emptyLabels, FALSE);
    if (p.cutAfterEach) p.cutAfterJob = 0;
    if (p.cutAfterJob) p.cutAfterNumber = static_cast<std::uint16_t>(copies);
    ShowCutControls(dlg);

    if (p.printToFile) {
        SetPrintToFile(dlg, true);
    } else {
        for (std::size_t i = 0; i < g_setup.slots.size(); ++i)
            if (g_setup.slots[i] == p.currentSlot) ListBox_SetSel(list, TRUE, static_cast<int>(i));
        char text[20] = {};
        GetPrivateProfileStringA(kPrintSection, kPrinterMaskKey, "", text, sizeof text, LabelIniPath().c_str());
        int ok = 0;
        const std::uint32_t mask = text[0] ? ParseHexValue(text, &ok) : 0;
        if (options.printToMany && ok && mask) {
            for (std::size_t i = 0; i < g_setup.slots.size(); ++i)
                if ((mask >> g_setup.slots[i]) & 1u && ListBox_GetSel(list, static_cast<int>(i)) > 0)
                    ListBox_SetSel(list, TRUE, static_cast<int>(i));
        }
    }
    EnableItem(dlg, IDC_PS_FILE_NAME, p.printToFile != 0);
    if (!(tgprint::DrvGetCapabilities() & DC_PRINT_DIALOG_GROUP)) {
        p.cutAfterJob = 0;
        p.cutAfterNumber = 0;
        ShowCutControls(dlg);
        for (int id : {IDC_PS_CUT_JOB, IDC_PS_CUT_JOB_TEXT, IDC_PS_CUT_NUMBER_TEXT, IDC_PS_CUT_EACH,
                       IDC_PS_CUT_EACH_TEXT, IDC_PS_CUT_NUMBER, IDC_PS_CUT_NUMBER_SPIN})
            EnableItem(dlg, id, false);
    } else {
        EnableItem(dlg, IDC_PS_CUT_NUMBER, !p.cutAfterJob);
        EnableItem(dlg, IDC_PS_CUT_NUMBER_SPIN, !p.cutAfterJob);
    }
    CheckDlgButton(dlg, IDC_PS_APPEND, p.appendToFile ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemTextA(dlg, IDC_PS_FILE_NAME, app.printFileName);
    const bool sub = (static_cast<unsigned>(tgprint::DrvQuery(0, DQ_CAPABILITIES2)) & 0x01u) != 0;
    for (int id : {IDC_PS_SUBPRINTER, IDC_PS_SUBPRINTER_TEXT}) ShowDlgItem(dlg, id, sub ? SW_SHOW : SW_HIDE);

    const int fixed = tgprint::DrvQuery(0, DQ_QUANTITY_LIMIT);
    if (fixed) {
        copies = 1;
        tgprint::DrvQuery(reinterpret_cast<tg::PtrWord>(&copies), DQ_ADJUST_COPIES);
        SetDlgItemInt(dlg, IDC_PS_COPIES, static_cast<UINT>(copies), TRUE);
        EnableItem(dlg, IDC_PS_BLANK, false);
        EnableItem(dlg, IDC_PS_BLANK_SPIN, false);
        if (fixed == 1) {
            for (int id : {IDC_PS_COPIES, IDC_PS_COPIES_TEXT, IDC_PS_COPIES_SPIN}) EnableItem(dlg, id, false);
        } else if (fixed > 1) {
            g_setup.spinMax = fixed - 1;
        }
    }
    SetForegroundWindow(dlg);
    SetFocus(GetDlgItem(dlg, IDC_PS_COPIES));
    SaveSelection(dlg);
}

void OnOk(HWND dlg) {
    AppState& app = App();
    PrintOptions& p = app.print;
    bool ok = false;
    int copies = ReadInt(dlg, IDC_PS_COPIES, &ok);
    if (!ok) {
        MessageBeep(0);
        return;
    }
    if (g_setup.sheet) {
        const LabelSettings& label = Model().settings;
        const int skip = ReadInt(dlg, IDC_PS_SKIP, &ok);
        if (!ok || skip < 0 || skip >= label.across * label.down) {
            MessageBeep(0);
            return;
        }
        p.labelsToSkip = static_cast<std::uint32_t>(skip);
    }
    tgprint::DrvQuery(static_cast<tg::PtrWord>(copies), DQ_SET_LABEL_COUNT);
    if (copies < 0) copies = 0;
    p.copies = static_cast<std::uint32_t>(copies);
    p.blankLabels = static_cast<std::uint32_t>(ReadInt(dlg, IDC_PS_BLANK, nullptr));
    p.cutAfterNumber = static_cast<std::uint16_t>(ReadInt(dlg, IDC_PS_CUT_NUMBER, nullptr));
    p.appendToFile = IsDlgButtonChecked(dlg, IDC_PS_APPEND) == BST_CHECKED ? 1 : 0;
    GetDlgItemTextA(dlg, IDC_PS_FILE_NAME, app.printFileName, sizeof app.printFileName);
    int result = 1;
    p.printerMask = 0;
    if (!p.printToFile) {
        int selected[kMaxSelected] = {};
        const int n = ListBox_GetSelItems(List(dlg), kMaxSelected, selected);
        // Bit i is printer slot i: the list holds only the slots in use.
        for (int i = 0; i < n; ++i)
            if (selected[i] >= 0 && selected[i] < static_cast<int>(g_setup.slots.size()))
                p.printerMask |= 1u << g_setup.slots[selected[i]];
        if (n > 0 && selected[0] < static_cast<int>(g_setup.slots.size()))
            p.currentSlot = static_cast<std::uint16_t>(g_setup.slots[selected[0]]);
        else result = 0;
    }
    char mask[16];
    std::snprintf(mask, sizeof mask, "%lx", static_cast<unsigned long>(p.printerMask));
    WritePrivateProfileStringA(kPrintSection, kPrinterMaskKey, mask, LabelIniPath().c_str());
    EndDialog(dlg, result);
}

void OnCommand(HWND dlg, int id, int code) {
    PrintOptions& p = App().print;
    switch (id) {
    case IDC_PS_COPIES:
        if (code == EN_CHANGE && p.cutAfterJob) {
            p.cutAfterNumber = static_cast<std::uint16_t>(ReadInt(dlg, IDC_PS_COPIES, nullptr));
            SetDlgItemInt(dlg, IDC_PS_CUT_NUMBER, p.cutAfterNumber, FALSE);
        }
        break;
    case IDC_PS_CUT_JOB:
        p.cutAfterJob = IsDlgButtonChecked(dlg, IDC_PS_CUT_JOB) == BST_CHECKED ? 1 : 0;
        if (p.cutAfterJob) {
            p.cutAfterNumber = static_cast<std::uint16_t>(ReadInt(dlg, IDC_PS_COPIES, nullptr));
            p.cutAfterEach = 0;
        } else {
            p.cutAfterNumber = 0;
        }
        ShowCutControls(dlg);
        EnableItem(dlg, IDC_PS_CUT_NUMBER, !p.cutAfterJob);
        EnableItem(dlg, IDC_PS_CUT_NUMBER_SPIN, !p.cutAfterJob);
        break;
    case IDC_PS_CUT_EACH:
        p.cutAfterEach = IsDlgButtonChecked(dlg, IDC_PS_CUT_EACH) == BST_CHECKED ? 1 : 0;
        if (p.cutAfterEach) {
            p.cutAfterJob = 0;
            p.cutAfterNumber = 1;
        } else {
            p.cutAfterNumber = 0;
        }
        ShowCutControls(dlg);
        EnableItem(dlg, IDC_PS_CUT_NUMBER, true);
        EnableItem(dlg, IDC_PS_CUT_NUMBER_SPIN, true);
        break;
    case IDC_PS_FILE:
        SetPrintToFile(dlg, true);
        break;
    case IDC_PS_ALIAS:
        ToggleAliasDisplay(List(dlg));
        InvalidateRect(GetDlgItem(dlg, IDC_PS_ALIAS), nullptr, TRUE);
        break;
    case IDC_PS_PRINTERS:
        if (code == LBN_SELCHANGE) {
            HWND list = List(dlg);
            const int caret = ListBox_GetCaretIndex(list);
            if (caret >= 0 && ListBox_GetSel(list, caret) > 0) {
                if (!Options().printToMany) {
                    SelectAll(dlg, false);
                    ListBox_SetSel(list, TRUE, caret);
                }
                App().print.printToFile = 0;
                CheckDlgButton(dlg, IDC_PS_FILE, BST_UNCHECKED);
                EnableItem(dlg, IDC_PS_FILE_NAME, false);
            }
        }
        SaveSelection(dlg);
        break;
    case IDOK:
        OnOk(dlg);
        break;
    case IDCANCEL:
        p.explicitChoice = 0;
        EndDialog(dlg, 0);
        break;
    }
}

// The up-down controls step their edits: up adds one, down takes one.
void OnSpin(HWND dlg, const NMUPDOWN* n) {
    const bool up = n->iDelta > 0;
    switch (n->hdr.idFrom) {
    case IDC_PS_COPIES_SPIN:
        if (up) SpinIntUp(dlg, IDC_PS_COPIES_SPIN, IDC_PS_COPIES, 0, g_setup.spinMax);
        else SpinIntDown(dlg, IDC_PS_COPIES_SPIN, IDC_PS_COPIES, 0);
        break;
    case IDC_PS_BLANK_SPIN:
        if (up) SpinIntUp(dlg, IDC_PS_BLANK_SPIN, IDC_PS_BLANK, 0, 0);
        else SpinIntDown(dlg, IDC_PS_BLANK_SPIN, IDC_PS_BLANK, 0);
        break;
    case IDC_PS_CUT_NUMBER_SPIN:
        if (up) SpinIntUp(dlg, IDC_PS_CUT_NUMBER_SPIN, IDC_PS_CUT_NUMBER, 0, 0);
        else SpinIntDown(dlg, IDC_PS_CUT_NUMBER_SPIN, IDC_PS_CUT_NUMBER, 0);
        break;
    }
}

}  // namespace

std::string PrintFileNameFor(const std::string& text, const std::string& labelPath, const std::string& untitled) {
    const std::size_t star = text.find('*');
    if (star == std::string::npos) return text;
    std::string name;
    if (!labelPath.empty()) {
        name = FileNamePart(labelPath.c_str());
        const std::size_t dot = name.find_last_of('.');
        if (dot != std::string::npos) name.resize(dot);
    } else {
        name = untitled;
        if (!name.empty() && name.front() == '(') name.erase(0, 1);
        if (!name.empty() && name.back() == ')') name.pop_back();
    }
    return text.substr(0, star) + name + text.substr(star + 1);
}

void PrintFileNameFromLabel(char* text) {
    const std::string out = PrintFileNameFor(text, App().labelFileName, UntitledName());
    StrCopyN(text, out.c_str(), 260);
}

std::string PrinterListLine(const std::string& driver, const std::string& device, const std::string& params,
                            const std::string& labelPath, const std::string& untitled) {
    std::string line = driver;
    Pad(line, kDriverColumn);
    if (!device.empty()) line += " (" + Lower(PrintFileNameFor(device, labelPath, untitled)) + ")";
    Pad(line, kDeviceColumn);
    if (!params.empty()) line += " : " + Lower(params);
    return line;
}

void SetPresetLabelCount(int count) { g_presetCount = count; }
bool AliasDisplayOn() { return g_aliasDisplay; }

void ToggleAliasDisplay(HWND list) {
    g_aliasDisplay = !g_aliasDisplay;
    if (list) InvalidateRect(list, nullptr, TRUE);
}

void GetPrinterAlias(int position, char* text) {
    std::string t = text;
    const std::size_t paren = t.find('(');
    if (paren != std::string::npos) t.resize(paren);
    const ConfigRecord& config = Program().config;
    int seen = 0;
    for (int slot = 0; slot < kConfigSlots; ++slot) {
        if (!ConfigSlotInUse(config, slot)) continue;
        if (seen++ != position) continue;
        const std::string alias = GetPrinterSlot(config, slot).alias;
        if (!alias.empty()) t = alias;
        break;
    }
    StrCopyN(text, t.c_str(), 260);
}

void MarkMatchingPrinters(HWND dlg) {
    HWND list = List(dlg);
    const ConfigRecord& config = Program().config;
    const PrintOptions& p = App().print;
    const std::string labelDriver(Model().settings.driverName,
                                  strnlen(Model().settings.driverName, sizeof Model().settings.driverName));
    const std::string currentParams = GetPrinterSlot(config, p.currentSlot).params;
    for (std::size_t i = 0; i < g_setup.slots.size(); ++i) {
        const PrinterSlot s = GetPrinterSlot(config, g_setup.slots[i]);
        const bool sameDriver = lstrcmpiA(s.driverName.c_str(), labelDriver.c_str()) == 0 ||
                                DriverModuleName(s.driverName) == DriverModuleName(labelDriver);
        const bool keep = (sameDriver && g_setup.slots[i] == p.currentSlot) || Options().allowPrintToDiffPrinters ||
                          s.params == currentParams;
        if (!keep) ListBox_SetSel(list, FALSE, static_cast<int>(i));
    }
}

void DrawPrinterListItem(HWND, const DRAWITEMSTRUCT* item) {
    if (!item || static_cast<int>(item->itemID) < 0) return;
    HDC dc = item->hDC;
    RECT r = item->rcItem;
    const bool selected = (item->itemState & ODS_SELECTED) != 0;
    const int position = static_cast<int>(item->itemID);
    char text[260] = {};
    if (SendMessageA(item->hwndItem, LB_GETTEXTLEN, position, 0) < static_cast<LRESULT>(sizeof text))
        SendMessageA(item->hwndItem, LB_GETTEXT, position, reinterpret_cast<LPARAM>(text));
    if (g_aliasDisplay) GetPrinterAlias(position, text);
    HBRUSH dialogBrush = CreateSolidBrush(DialogBackgroundColor());
    RECT number = r;
    number.right = r.left + kMarkLeft;
    FillRect(dc, &number, dialogBrush);
    RECT rest = r;
    rest.left = number.right;
    FillRect(dc, &rest, selected ? GetSysColorBrush(COLOR_WINDOW) : dialogBrush);
    DeleteObject(dialogBrush);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    char numberText[8];
    std::snprintf(numberText, sizeof numberText, "%d", position + 1);
    DrawTextA(dc, numberText, -1, &number, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    if (HBITMAP mark = Shell().shellBitmaps[selected ? kBitmapCheck : kBitmapUncheck]) {
        HDC mem = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(mem, mark);
        BitBlt(dc, r.left + kMarkLeft, r.top + kMarkTop, 16, 16, mem, 0, 0, SRCCOPY);
        SelectObject(mem, old);
        DeleteDC(mem);
    }
    RECT textRect = r;
    textRect.left = r.left + kTextLeft;
    DrawTextA(dc, text, -1, &textRect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

void DrawAliasButton(HWND, const DRAWITEMSTRUCT* item) {
    if (!item) return;
    RECT r = item->rcItem;
    HBRUSH face = g_aliasDisplay ? static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)) : GetSysColorBrush(COLOR_BTNFACE);
    FillRect(item->hDC, &r, face);
    DrawEdge(item->hDC, &r, (item->itemState & ODS_SELECTED) ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    char text[64] = {};
    GetWindowTextA(item->hwndItem, text, sizeof text);
    SetBkMode(item->hDC, TRANSPARENT);
    DrawTextA(item->hDC, text, -1, &r, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
}

INT_PTR CALLBACK PrintSetupDlgProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
    LRESULT colour = 0;
    if (HandleDialogColorMsg(dlg, msg, wp, lp, &colour, DlgColorScheme1)) return static_cast<INT_PTR>(colour);
    switch (msg) {
    case WM_INITDIALOG:
        OnInit(dlg);
        return FALSE;
    case WM_MEASUREITEM: {
        auto m = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
        if (m && m->CtlID == IDC_PS_PRINTERS) m->itemHeight = 22;
        return TRUE;
    }
    case WM_DRAWITEM: {
        auto item = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
        if (item && item->CtlID == IDC_PS_PRINTERS) DrawPrinterListItem(dlg, item);
        if (item && item->CtlID == IDC_PS_ALIAS) DrawAliasButton(dlg, item);
        return TRUE;
    }
    case WM_NOTIFY: {
        auto hdr = reinterpret_cast<const NMHDR*>(lp);
        if (hdr && hdr->code == UDN_DELTAPOS) {
            OnSpin(dlg, reinterpret_cast<const NMUPDOWN*>(lp));
            SetWindowLongPtrA(dlg, DWLP_MSGRESULT, TRUE);
            return TRUE;
        }
        break;
    }
    case WM_COMMAND:
        OnCommand(dlg, LOWORD(wp), HIWORD(wp));
        return TRUE;
    }
    return FALSE;
}

}  // namespace tg
