// The main dialog: 12 printer rows over the edited configuration image,
// the driver lists and the load and save commands.
#include <string>
#include <vector>

#include "driver_probe.h"
#include "driver_table.h"
#include "port_text.h"
#include "portmanz.h"
#include "portmanz_ids.h"
#include "texts.h"

namespace portmanz {
namespace {

constexpr int kPortCaptionChars = 78;
constexpr char kMessageCaption[] = "Portmanz";

const TextPair kMainTexts[] = {
    {IDC_COL_PRINTER, TXT_COL_PRINTER}, {IDC_COL_DRIVER, TXT_COL_DRIVER},     {IDC_COL_CHARTAB, TXT_COL_CHARTAB},
    {IDC_COL_PARAM, TXT_COL_PARAM},     {IDC_COL_PORT, TXT_COL_PORT},         {IDC_COL_INFO, TXT_COL_INFO},
    {IDC_INFO_FIRST + 0, TXT_INFO},     {IDC_INFO_FIRST + 1, TXT_INFO},       {IDC_INFO_FIRST + 2, TXT_INFO},
    {IDC_INFO_FIRST + 3, TXT_INFO},     {IDC_INFO_FIRST + 4, TXT_INFO},       {IDC_INFO_FIRST + 5, TXT_INFO},
    {IDC_INFO_FIRST + 6, TXT_INFO},     {IDC_INFO_FIRST + 7, TXT_INFO},       {IDC_INFO_FIRST + 8, TXT_INFO},
    {IDC_INFO_FIRST + 9, TXT_INFO},     {IDC_INFO_FIRST + 10, TXT_INFO},      {IDC_INFO_FIRST + 11, TXT_INFO},
    {IDC_EDIT_FIRST + 0, TXT_EDIT},     {IDC_EDIT_FIRST + 1, TXT_EDIT},       {IDC_EDIT_FIRST + 2, TXT_EDIT},
    {IDC_EDIT_FIRST + 3, TXT_EDIT},     {IDC_EDIT_FIRST + 4, TXT_EDIT},       {IDC_EDIT_FIRST + 5, TXT_EDIT},
    {IDC_EDIT_FIRST + 6, TXT_EDIT},     {IDC_EDIT_FIRST + 7, TXT_EDIT},       {IDC_EDIT_FIRST + 8, TXT_EDIT},
    {IDC_EDIT_FIRST + 9, TXT_EDIT},     {IDC_EDIT_FIRST + 10, TXT_EDIT},      {IDC_EDIT_FIRST + 11, TXT_EDIT},
    {IDC_ALIAS_PORT, TXT_ALIAS_BUTTON}, {IDC_LOAD, TXT_LOAD},                 {IDC_SAVE, TXT_SAVE},
    {IDC_QUIT, TXT_QUIT},               {IDC_SETUP_LABEL, TXT_SETUP_LABEL},   {IDC_COL_PREFIX, TXT_COL_PREFIX},
    {0, 0}};

// What the dialog keeps beside the image for each row.
struct RowState {
    bool hasPrefixes = false;
    std::vector<std::string> prefixes;
    std::string boxText;  // the parameter box's text, without the prefix
};

struct DialogState {
    bool initialising = false;
    int filling = 0;  // > 0 while the code itself sets control texts
    std::string portCaption;
    bool deferredPending = false;
    std::string deferred;
    RowState rows[kRowsPerPage];
};
DialogState g_state;

struct Filling {
    Filling() { ++g_state.filling; }
    ~Filling() { --g_state.filling; }
};

SetupState& Setup() { return App().setup; }

std::string ControlText(HWND dialog, int id, int maxChars) {
    std::vector<char> buf(static_cast<std::size_t>(maxChars) + 1, '\0');
    GetDlgItemTextA(dialog, id, buf.data(), maxChars + 1);
    return buf.data();
}

std::string ComboEntry(HWND combo, int index) {
    if (index < 0) return {};
    const LRESULT n = SendMessageA(combo, CB_GETLBTEXTLEN, index, 0);
    if (n == CB_ERR || n < 0) return {};
    std::vector<char> buf(static_cast<std::size_t>(n) + 1, '\0');
    SendMessageA(combo, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(buf.data()));
    return buf.data();
}

std::string SelectedEntry(HWND dialog, int id) {
    HWND combo = GetDlgItem(dialog, id);
    return ComboEntry(combo, static_cast<int>(SendMessageA(combo, CB_GETCURSEL, 0, 0)));
}

void Show(HWND dialog, int id, bool visible) { ShowWindow(GetDlgItem(dialog, id), visible ? SW_SHOW : SW_HIDE); }

// The left edge of a control in dialog client coordinates.
int ControlLeft(HWND dialog, int id) {
    RECT r;
    GetWindowRect(GetDlgItem(dialog, id), &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r.left;
}

void RefreshSaveButton(HWND dialog) {
    if (Setup().IsSetupChanged()) EnableWindow(GetDlgItem(dialog, IDC_SAVE), TRUE);
}

std::string PrinterList(const std::vector<int>& printers) {
    std::string out;
    for (int p : printers) out += (out.empty() ? " " : ", ") + std::to_string(p);
    return out;
}

// Names what a shorter layout leaves out; true when the operator saves anyway.
bool ConfirmLayoutLoss(HWND owner, const LayoutLoss& loss) {
    std::string text = TextOr(TXT_LAYOUT_LOSES, "This file layout keeps fewer printers, no aliases and shorter "
                                                "texts. Saving in it loses:");
    if (!loss.slots.empty())
        text += "\r\n" + TextOr(TXT_LOST_PRINTERS, "printers beyond the layout:") + PrinterList(loss.slots);
    if (!loss.aliases.empty())
        text += "\r\n" + TextOr(TXT_LOST_ALIASES, "the aliases of printers") + PrinterList(loss.aliases);
    if (!loss.cutTexts.empty())
        text += "\r\n" + TextOr(TXT_CUT_TEXTS, "port or parameter texts cut short for printers") +
                PrinterList(loss.cutTexts);
    text += "\r\n\r\n" + TextOr(TXT_SAVE_ANYWAY, "Save in this layout anyway?");
    const std::string caption = TextOr(TXT_CAPTION, kWindowClass);
    return ShowMessage(owner, text, caption.c_str(), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}

// The prefix the row's prefix box has chosen, when it is in use.
std::string ChosenPrefix(HWND dialog, int row) {
    if (!g_state.rows[row].hasPrefixes) return {};
    return SelectedEntry(dialog, IDC_PREFIX_FIRST + row);
}

void StoreParams(HWND dialog, int row) {
    Setup().SetParams(Setup().SlotOfRow(row), ComposeParameterText(ChosenPrefix(dialog, row), g_state.rows[row].boxText));
}

bool RowVisible(int row) { return SetupState::RowOnPage(Setup().page, row); }

void FillDriverCombos(HWND dialog, int firstId, int count) {
    const std::vector<std::string> names = FindDriverFiles(App().programDir);
    for (int i = 0; i < count; ++i) {
        HWND combo = GetDlgItem(dialog, firstId + i);
        SendMessageA(combo, CB_RESETCONTENT, 0, 0);
        SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(""));
        for (const std::string& n : names) SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(n.c_str()));
    }
}

// Asks the row's driver for its models and parameters and lays the two
// boxes out for what it offers.
void FillParameterCombos(HWND dialog, int row, const std::string& driverName) {
    RowState& rs = g_state.rows[row];
    HWND param = GetDlgItem(dialog, IDC_PARAM_FIRST + row);
    HWND prefix = GetDlgItem(dialog, IDC_PREFIX_FIRST + row);
    rs.hasPrefixes = false;
    rs.prefixes.clear();
    if (!driverName.empty()) {
        Filling f;
        SetWindowTextA(param, "");
        DriverProbe probe(DriverFilePath(App().programDir, driverName));
        if (probe.Usable()) {
            SendMessageA(param, CB_RESETCONTENT, 0, 0);
            SendMessageA(prefix, CB_RESETCONTENT, 0, 0);
            std::vector<std::string> words;
            if (probe.ModelTable(words)) {
                const ModelOffer offer = SplitModelTable(words);
                rs.hasPrefixes = offer.hasPrefixes;
                rs.prefixes = offer.prefixes;
                for (const std::string& p : offer.prefixes)
                    SendMessageA(prefix, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(p.c_str()));
                for (const std::string& p : offer.parameters)
                    SendMessageA(param, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(p.c_str()));
            }
        }
    }
    RECT r;
    GetWindowRect(param, &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    const int left = ControlLeft(dialog, rs.hasPrefixes ? IDC_COL_PARAM : IDC_COL_PREFIX);
    SetWindowPos(param, nullptr, left, r.top, r.right - left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(prefix, rs.hasPrefixes && RowVisible(row) ? SW_SHOW : SW_HIDE);
    if (!g_state.initialising) {
        InvalidateRect(param, nullptr, TRUE);
        InvalidateRect(prefix, nullptr, TRUE);
    }
}

void ShowSlotParameters(HWND dialog, int row, const std::string& text) {
    Filling f;
    RowState& rs = g_state.rows[row];
    std::string prefix, box;
    SplitParameterText(text, rs.hasPrefixes ? rs.prefixes : std::vector<std::string>{}, prefix, box);
    HWND prefixBox = GetDlgItem(dialog, IDC_PREFIX_FIRST + row);
    const LRESULT at = prefix.empty() ? CB_ERR
                                      : SendMessageA(prefixBox, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                     reinterpret_cast<LPARAM>(prefix.c_str()));
    SendMessageA(prefixBox, CB_SETCURSEL, at == CB_ERR ? static_cast<WPARAM>(-1) : static_cast<WPARAM>(at), 0);
    const bool driverChosen = SendDlgItemMessageA(dialog, IDC_DRIVER_FIRST + row, CB_GETCURSEL, 0, 0) != CB_ERR;
    rs.boxText = driverChosen ? box : "";
    SetDlgItemTextA(dialog, IDC_PARAM_FIRST + row, rs.boxText.c_str());
}

void ClearParameterCombos(HWND dialog) {
    Filling f;
    for (int r = 0; r < kRowsPerPage; ++r) {
        SendDlgItemMessageA(dialog, IDC_PARAM_FIRST + r, CB_RESETCONTENT, 0, 0);
        SendDlgItemMessageA(dialog, IDC_PREFIX_FIRST + r, CB_RESETCONTENT, 0, 0);
        SetDlgItemTextA(dialog, IDC_PARAM_FIRST + r, "");
        g_state.rows[r] = RowState{};
    }
}

// One row filled from the edited image.
void ShowRow(HWND dialog, int row) {
    Filling f;
    const int slot = Setup().SlotOfRow(row);
    const tg::PrinterSlot s = Setup().Slot(slot);
    SetDlgItemTextA(dialog, IDC_PORT_FIRST + row, s.device.c_str());
    SetDlgItemTextA(dialog, IDC_ALIAS_FIRST + row, s.alias.c_str());
    HWND driver = GetDlgItem(dialog, IDC_DRIVER_FIRST + row);
    const LRESULT at = s.driverName.empty()
                           ? CB_ERR
                           : SendMessageA(driver, CB_FINDSTRING, static_cast<WPARAM>(-1),
                                          reinterpret_cast<LPARAM>(s.driverName.c_str()));
    SendMessageA(driver, CB_SETCURSEL, at == CB_ERR ? static_cast<WPARAM>(-1) : static_cast<WPARAM>(at), 0);
    FillParameterCombos(dialog, row, s.driverName);
    ShowSlotParameters(dialog, row, s.params);
    SetDlgItemInt(dialog, IDC_CHARTAB_FIRST + row, s.charTable, FALSE);
}

void ShowPrinterPage(HWND dialog, int page) {
    SetupState& s = Setup();
    s.page = page;
    for (int r = 0; r < kRowsPerPage; ++r) {
        const bool visible = RowVisible(r);
        Show(dialog, IDC_PORT_FIRST + r, visible && !s.aliasMode);
        Show(dialog, IDC_ALIAS_FIRST + r, visible && s.aliasMode);
        for (int id : {IDC_EDIT_FIRST, IDC_DRIVER_FIRST, IDC_CHARTAB_FIRST, IDC_PARAM_FIRST, IDC_INFO_FIRST})
            Show(dialog, id + r, visible);
        if (visible)
            ShowRow(dialog, r);
        else
            Show(dialog, IDC_PREFIX_FIRST + r, false);
    }
    for (int slot = 0; slot < tg::kConfigSlots; ++slot)
        Show(dialog, IDC_PRINTER_NO_FIRST + slot, slot / kRowsPerPage == page);
}

void SetAliasMode(HWND dialog, bool on) {
    SetupState& s = Setup();
    s.aliasMode = on;
    const std::string alias = TextOr(TXT_ALIAS, "Alias"), port = TextOr(TXT_PORT, "Port");
    SetDlgItemTextA(dialog, IDC_ALIAS_PORT, (on ? port : alias).c_str());
    SetDlgItemTextA(dialog, IDC_COL_PORT, on ? alias.c_str() : g_state.portCaption.c_str());
    for (int r = 0; r < kRowsPerPage; ++r) {
        const bool visible = RowVisible(r);
        Show(dialog, IDC_PORT_FIRST + r, visible && !on);
        Show(dialog, IDC_ALIAS_FIRST + r, visible && on);
    }
}

void ToggleAliasPort(HWND dialog) { SetAliasMode(dialog, !Setup().aliasMode); }

void ShowDriverInfo(HWND dialog, int row) {
    const std::string name = SelectedEntry(dialog, IDC_DRIVER_FIRST + row);
    if (name.empty()) return;
    DriverProbe probe(DriverFilePath(App().programDir, name));
    probe.ShowInfo(pServer, Setup().Slot(Setup().SlotOfRow(row)).charTable);
}

void EditRowPort(HWND dialog, int row) {
    std::string text = ControlText(dialog, IDC_PORT_FIRST + row, kEditPortTextChars);
    if (EditPortText(dialog, text)) SetDlgItemTextA(dialog, IDC_PORT_FIRST + row, text.c_str());
}

void ApplyDeferredText(HWND dialog, int control) {
    if (!g_state.deferredPending) return;
    Filling f;
    SetDlgItemTextA(dialog, control, g_state.deferred.c_str());
    g_state.deferred.clear();
    g_state.deferredPending = false;
}

// A chosen parameter entry joins the text already in the box.
void AppendChosenParameter(HWND dialog, int row) {
    RowState& rs = g_state.rows[row];
    const std::string entry = SelectedEntry(dialog, IDC_PARAM_FIRST + row);
    if (!entry.empty() && AppendParameterEntry(ChosenPrefix(dialog, row), rs.boxText, entry))
        StoreParams(dialog, row);
    else if (!entry.empty())
        MessageBeep(MB_ICONWARNING);
    // The combo box shows only the chosen entry once the selection ends:
    // the joined text goes back in afterwards.
    g_state.deferred = rs.boxText;
    g_state.deferredPending = true;
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_DEFERRED_TEXT, IDC_PARAM_FIRST + row), 0);
}

void ParameterTyped(HWND dialog, int row) {
    RowState& rs = g_state.rows[row];
    const std::string typed = ControlText(dialog, IDC_PARAM_FIRST + row, kStoredParamChars);
    if (ComposeParameterText(ChosenPrefix(dialog, row), typed).size() > static_cast<std::size_t>(kStoredParamChars)) {
        // More than the slot keeps: refuse rather than cut it unseen.
        MessageBeep(MB_ICONWARNING);
        Filling f;
        SetDlgItemTextA(dialog, IDC_PARAM_FIRST + row, rs.boxText.c_str());
        return;
    }
    rs.boxText = typed;
    StoreParams(dialog, row);
}

bool InRow(int id, int first, int& row) {
    row = id - first;
    return row >= 0 && row < kRowsPerPage;
}

// Controls whose notification changes the table.
bool IsChange(int id, int code, int& row) {
    if (InRow(id, IDC_PORT_FIRST, row) || InRow(id, IDC_ALIAS_FIRST, row) || InRow(id, IDC_CHARTAB_FIRST, row))
        return code == EN_CHANGE;
    if (InRow(id, IDC_DRIVER_FIRST, row) || InRow(id, IDC_PREFIX_FIRST, row)) return code == CBN_SELCHANGE;
    if (InRow(id, IDC_PARAM_FIRST, row)) return code == CBN_EDITCHANGE || code == CBN_SELENDOK;
    return InRow(id, IDC_EDIT_FIRST, row);
}

void SetupDlgInit(HWND dialog) {
    g_state = DialogState{};
    g_state.initialising = true;
    App().dialog = dialog;
    LocalizeDialog(dialog, kMainTexts);
    g_state.portCaption = ControlText(dialog, IDC_COL_PORT, kPortCaptionChars);
    SetDlgItemTextA(dialog, IDC_SETUP_FILE, Setup().setupFile.c_str());
    SendDlgItemMessageA(dialog, IDC_SETUP_FILE, EM_LIMITTEXT, kSetupFileChars, 0);
    // Edits take no more than the slot keeps, so nothing is cut unseen.
    for (int r = 0; r < kRowsPerPage; ++r) {
        SendDlgItemMessageA(dialog, IDC_PORT_FIRST + r, EM_LIMITTEXT, kStoredPortChars, 0);
        SendDlgItemMessageA(dialog, IDC_ALIAS_FIRST + r, EM_LIMITTEXT, kStoredAliasChars, 0);
        SendDlgItemMessageA(dialog, IDC_CHARTAB_FIRST + r, EM_LIMITTEXT, 2, 0);
        SendDlgItemMessageA(dialog, IDC_PARAM_FIRST + r, CB_LIMITTEXT, kStoredParamChars, 0);
    }
    for (int slot = 0; slot < tg::kConfigSlots; ++slot) SetDlgItemInt(dialog, IDC_PRINTER_NO_FIRST + slot, slot + 1, FALSE);
    FillDriverCombos(dialog, IDC_DRIVER_FIRST, kRowsPerPage);
    ShowPrinterPage(dialog, 0);
    EnableWindow(GetDlgItem(dialog, IDC_SAVE), FALSE);
    // The template's menu is not shown in a child window.
    RECT r;
    GetWindowRect(dialog, &r);
    SetWindowPos(dialog, nullptr, 0, 0, r.right - r.left, r.bottom - r.top - GetSystemMetrics(SM_CYMENU),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetFocus(GetDlgItem(dialog, IDC_SETUP_FILE));
    g_state.initialising = false;
}

// One notification of a row control; the caller has checked the edit lock.
bool RowCommand(HWND dialog, int id, int code) {
    SetupState& s = Setup();
    int row = 0;
    if (InRow(id, IDC_PORT_FIRST, row)) {
        if (code == EN_CHANGE) s.SetPort(s.SlotOfRow(row), ControlText(dialog, id, kStoredPortChars));
    } else if (InRow(id, IDC_ALIAS_FIRST, row)) {
        if (code == EN_CHANGE) s.SetAlias(s.SlotOfRow(row), ControlText(dialog, id, kStoredAliasChars));
    } else if (InRow(id, IDC_CHARTAB_FIRST, row)) {
        if (code == EN_CHANGE) s.SetCharTable(s.SlotOfRow(row), ReadCharTableField(ControlText(dialog, id, 9)));
    } else if (InRow(id, IDC_DRIVER_FIRST, row)) {
        if (code == CBN_SELCHANGE) {
            const std::string name = SelectedEntry(dialog, id);
            s.SetDriver(s.SlotOfRow(row), name);
            FillParameterCombos(dialog, row, name);
            ShowSlotParameters(dialog, row, "");
        }
    } else if (InRow(id, IDC_PREFIX_FIRST, row)) {
        if (code == CBN_SELCHANGE) StoreParams(dialog, row);
    } else if (InRow(id, IDC_PARAM_FIRST, row)) {
        if (code == CBN_EDITCHANGE) ParameterTyped(dialog, row);
        if (code == CBN_SELENDOK) AppendChosenParameter(dialog, row);
    } else if (InRow(id, IDC_INFO_FIRST, row)) {
        ShowDriverInfo(dialog, row);
    } else if (InRow(id, IDC_EDIT_FIRST, row)) {
        EditRowPort(dialog, row);
    } else {
        return false;
    }
    return true;
}

BOOL SetupDlgCommand(HWND dialog, int id, int code) {
    SetupState& s = Setup();
    int row = 0;
    if (IsChange(id, code, row) && g_state.filling == 0 && !RequestEditAccess(dialog)) {
        ShowRow(dialog, row);  // the refused change is undone on screen
        return TRUE;
    }
    if (g_state.filling > 0 && (IsChange(id, code, row) || id == IDC_SETUP_FILE)) return TRUE;
    switch (id) {
    case IDC_LOAD: SendMessageA(App().mainWindow, WM_COMMAND, IDM_LOAD, 0); break;
    case IDC_SAVE: SendMessageA(App().mainWindow, WM_COMMAND, IDM_SAVE, 0); break;
    case IDC_QUIT:
        // The dialog may be gone once this returns.
        SendMessageA(App().mainWindow, WM_COMMAND, IDM_QUIT, 0);
        return TRUE;
    case IDC_SETUP_FILE: s.setupFile = ControlText(dialog, id, kSetupFileChars); break;
    case IDC_PAGE_FIRST:
    case IDC_PAGE_FIRST + 1:
    case IDC_PAGE_FIRST + 2:
        ClearParameterCombos(dialog);
        ShowPrinterPage(dialog, id - IDC_PAGE_FIRST);
        break;
    case IDC_ALIAS_PORT: ToggleAliasPort(dialog); break;
    case IDC_DEFERRED_TEXT: ApplyDeferredText(dialog, code); break;
    case IDM_ABOUT: ShowAboutBox(dialog); break;
    default:
        if (!RowCommand(dialog, id, code)) return FALSE;
        break;
    }
    RefreshSaveButton(dialog);
    return TRUE;
}

}  // namespace

void LoadSetupIntoDialog(HWND dialog) {
    if (!dialog) return;
    SetupState& s = Setup();
    SetAliasMode(dialog, false);
    if (s.setupFile.empty()) return;
    const int r = s.Load();
    ClearParameterCombos(dialog);
    ShowPrinterPage(dialog, 0);
    EnableWindow(GetDlgItem(dialog, IDC_SAVE), FALSE);
    if (r == tg::kConfigMissing)
        ShowMessage(dialog, "Can't open filename", kMessageCaption, MB_OK | MB_ICONWARNING);
    else if (r < 0)
        ShowMessage(dialog, "Setup File Corrupted", kMessageCaption, MB_OK | MB_ICONWARNING);
}

bool SaveSetupFromDialog(HWND dialog, tg::ConfigLayoutId layout) {
    SetupState& s = Setup();
    if (s.setupFile.empty()) return false;
    tg::ConfigRecord target;
    // Another protected file keeps its passwords once they are given.
    const bool guarded = s.TargetNeedsPassword(target);
    if (guarded && !RequestPassword(dialog, target)) return false;
    const LayoutLoss loss = s.LossIn(layout);
    if (loss.Any() && !ConfirmLayoutLoss(dialog, loss)) return false;
    const int r = s.Save(layout, guarded ? &target : nullptr);
    if (r == 0) {
        ShowMessage(dialog, "Can't save filename", "Error", MB_OK | MB_ICONWARNING);
    } else if (r == tg::kConfigPasswordNotKept) {
        ShowMessage(dialog,
                    TextOr(TXT_PASSWORD_NOT_KEPT, "The older layout cannot keep the password: nothing was saved."),
                    "Error", MB_OK | MB_ICONWARNING);
    }
    if (dialog) RefreshSaveButton(dialog);
    return r == 1;
}

}  // namespace portmanz

extern "C" INT_PTR CALLBACK fnSetupDlg(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    try {
        switch (message) {
        case WM_INITDIALOG: portmanz::SetupDlgInit(dialog); return FALSE;
        case WM_COMMAND: return portmanz::SetupDlgCommand(dialog, LOWORD(wParam), HIWORD(wParam));
        default: break;
        }
    } catch (...) {
    }
    return FALSE;
}
