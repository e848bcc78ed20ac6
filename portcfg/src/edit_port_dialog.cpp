// The edit-port dialog: a slot's port text composed from its parts.
#include <cstdio>
#include <string>
#include <vector>

#include "port_text.h"
#include "portmanz.h"
#include "portmanz_ids.h"
#include "texts.h"

namespace portmanz {
namespace {

const TextPair kEditPortTexts[] = {
    {0, TXT_EDITPORT_CAPTION},          {IDOK, TXT_OK},                     {IDCANCEL, TXT_CANCEL},
    {IDC_TYPE_SERIAL, TXT_TYPE_SERIAL}, {IDC_TYPE_TCPIP, TXT_TYPE_TCPIP},   {IDC_TYPE_PARALLEL, TXT_TYPE_PARALLEL},
    {IDC_TYPE_SHARE, TXT_TYPE_SHARE},   {IDC_TYPE_OTHER, TXT_TYPE_OTHER},   {IDC_TYPE_GROUP, TXT_TYPE_GROUP},
    {IDC_FIRST_LABEL, TXT_FIRST_LABEL}, {IDC_SECOND_LABEL, TXT_PORT_LABEL}, {0, 0}};

// The dialog's working state: the text it was opened with, cut by the
// parse, and the port number and share the parse found.
struct EditPortState {
    std::string working;
    int port = 0;
    std::string share;
};

EditPortState* State(HWND dialog) { return reinterpret_cast<EditPortState*>(GetWindowLongPtrA(dialog, DWLP_USER)); }

std::string ControlText(HWND dialog, int id, int maxChars) {
    std::vector<char> buf(static_cast<std::size_t>(maxChars) + 1, '\0');
    GetDlgItemTextA(dialog, id, buf.data(), maxChars + 1);
    return buf.data();
}

PortType CheckedType(HWND dialog) {
    for (int id = kPortSerial; id <= kPortOther; ++id)
        if (IsDlgButtonChecked(dialog, id) == BST_CHECKED) return static_cast<PortType>(id);
    return kPortOther;
}

void Show(HWND dialog, int id, bool visible) { ShowWindow(GetDlgItem(dialog, id), visible ? SW_SHOW : SW_HIDE); }

void SetLabel(HWND dialog, int id, int text) {
    SetDlgItemTextA(dialog, id, text ? LoadDialogText(text).c_str() : "");
}

void ShowPortTypeFields(HWND dialog, PortType type) {
    const bool local = type == kPortSerial || type == kPortParallel;
    const bool two = type == kPortTcpIp || type == kPortShare;
    switch (type) {
    case kPortSerial:
    case kPortParallel: SetLabel(dialog, IDC_SECOND_LABEL, 0); SetLabel(dialog, IDC_FIRST_LABEL, TXT_PORT_LABEL); break;
    case kPortTcpIp: SetLabel(dialog, IDC_SECOND_LABEL, TXT_PORT_LABEL); SetLabel(dialog, IDC_FIRST_LABEL, TXT_HOST_LABEL); break;
    case kPortShare:
        SetLabel(dialog, IDC_SECOND_LABEL, TXT_SHARE_LABEL);
        SetLabel(dialog, IDC_FIRST_LABEL, TXT_COMPUTER_LABEL);
        break;
    case kPortOther: SetLabel(dialog, IDC_SECOND_LABEL, 0); SetLabel(dialog, IDC_FIRST_LABEL, TXT_COL_PRINTER); break;
    }
    Show(dialog, IDC_LOCAL_PORT, local);
    Show(dialog, IDC_FIRST_TEXT, !local);
    Show(dialog, IDC_SECOND_TEXT, two);
    Show(dialog, IDC_SECOND_LABEL, two);
}

void FillLocalPortCombo(HWND dialog, PortType type, const std::string& working) {
    HWND combo = GetDlgItem(dialog, IDC_LOCAL_PORT);
    SendMessageA(combo, CB_RESETCONTENT, 0, 0);
    for (int n = 1; n <= kLocalPortCount; ++n) {
        const std::string entry = LocalPortEntry(type, n);
        SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
    }
    LRESULT at = SendMessageA(combo, CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(working.c_str()));
    SendMessageA(combo, CB_SETCURSEL, at == CB_ERR ? 0 : static_cast<WPARAM>(at), 0);
}

bool IsNumber(const std::string& text, int& value) { return ReadPortNumber(text, value); }

void UpdateEditPortOk(HWND dialog) {
    const std::string first = ControlText(dialog, IDC_FIRST_TEXT, kOtherPortChars);
    const std::string second = ControlText(dialog, IDC_SECOND_TEXT, kOtherPortChars);
    int number = 0;
    bool ok = false;
    switch (CheckedType(dialog)) {
    case kPortSerial:
    case kPortParallel: ok = SendDlgItemMessageA(dialog, IDC_LOCAL_PORT, CB_GETCURSEL, 0, 0) != CB_ERR; break;
    case kPortTcpIp: ok = !first.empty() && IsNumber(second, number); break;
    case kPortShare: ok = !first.empty() && !second.empty(); break;
    case kPortOther: ok = !first.empty(); break;
    }
    EnableWindow(GetDlgItem(dialog, IDOK), ok);
}

void ShowPortType(HWND dialog, PortType type, const std::string& text, int port, const std::string& share) {
    ShowPortTypeFields(dialog, type);
    switch (type) {
    case kPortSerial:
    case kPortParallel: FillLocalPortCombo(dialog, type, text); break;
    case kPortTcpIp:
        SetDlgItemTextA(dialog, IDC_FIRST_TEXT, WithoutPortMarker(type, text).c_str());
        SetDlgItemTextA(dialog, IDC_SECOND_TEXT, port ? std::to_string(port).c_str() : "");
        break;
    case kPortShare:
        SetDlgItemTextA(dialog, IDC_FIRST_TEXT, WithoutPortMarker(type, text).c_str());
        SetDlgItemTextA(dialog, IDC_SECOND_TEXT, share.c_str());
        break;
    case kPortOther: SetDlgItemTextA(dialog, IDC_FIRST_TEXT, text.c_str()); break;
    }
    UpdateEditPortOk(dialog);
}

void EditPortDlgInit(HWND dialog, EditPortState* state) {
    SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(state));
    LocalizeDialog(dialog, kEditPortTexts);
    // The built text must fit the slot.
    SendDlgItemMessageA(dialog, IDC_FIRST_TEXT, EM_LIMITTEXT, kStoredPortChars, 0);
    SendDlgItemMessageA(dialog, IDC_SECOND_TEXT, EM_LIMITTEXT, kStoredPortChars, 0);
    const ParsedPort parsed = ParsePortName(state->working);
    state->working = parsed.working;
    if (parsed.type == kPortTcpIp) state->port = parsed.port;
    if (parsed.type == kPortShare) state->share = parsed.share;
    CheckRadioButton(dialog, kPortSerial, kPortOther, parsed.type);
    const bool local = parsed.type == kPortSerial || parsed.type == kPortParallel;
    ShowPortType(dialog, parsed.type, local ? parsed.working : parsed.name, parsed.port, parsed.share);
}

// The text the checked type builds; false (the dialog stays) when the
// parts do not make one.
bool BuildPortText(HWND dialog, std::string& out) {
    const std::string first = ControlText(dialog, IDC_FIRST_TEXT, kOtherPortChars);
    const std::string second = ControlText(dialog, IDC_SECOND_TEXT, kOtherPortChars);
    int number = 0;
    switch (CheckedType(dialog)) {
    case kPortSerial:
    case kPortParallel: {
        HWND combo = GetDlgItem(dialog, IDC_LOCAL_PORT);
        const LRESULT at = SendMessageA(combo, CB_GETCURSEL, 0, 0);
        if (at == CB_ERR) return false;
        char entry[16] = {};
        SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(entry));
        out = entry;
        return true;
    }
    case kPortTcpIp:
        if (!ReadPortNumber(second, number) || number <= 0) {
            MessageBeep(MB_ICONWARNING);
            return false;
        }
        out = BuildTcpIpPort(first, number);
        break;
    case kPortShare: out = BuildSharePort(first, second); break;
    case kPortOther: out = first; break;
    }
    if (out.size() > static_cast<std::size_t>(kStoredPortChars)) {
        MessageBeep(MB_ICONWARNING);  // the slot could not keep it whole
        return false;
    }
    return true;
}

BOOL EditPortDlgCommand(HWND dialog, int id, int code) {
    EditPortState* state = State(dialog);
    if (!state) return FALSE;
    switch (id) {
    case IDOK: {
        std::string built;
        if (BuildPortText(dialog, built)) {
            state->working = built;
            EndDialog(dialog, 1);
        }
        return TRUE;
    }
    case IDCANCEL: EndDialog(dialog, 0); return TRUE;
    case IDC_TYPE_SERIAL:
    case IDC_TYPE_PARALLEL:
    case IDC_TYPE_TCPIP:
    case IDC_TYPE_SHARE:
    case IDC_TYPE_OTHER:
        if (code == BN_CLICKED) {
            CheckRadioButton(dialog, kPortSerial, kPortOther, id);
            ShowPortType(dialog, static_cast<PortType>(id), state->working, state->port, state->share);
        }
        return TRUE;
    case IDC_LOCAL_PORT:
        if (code == CBN_SELCHANGE) UpdateEditPortOk(dialog);
        return TRUE;
    case IDC_FIRST_TEXT:
    case IDC_SECOND_TEXT:
        if (code == EN_CHANGE) UpdateEditPortOk(dialog);
        return TRUE;
    default: return FALSE;
    }
}

}  // namespace

bool EditPortText(HWND owner, std::string& text) {
    EditPortState state;
    state.working = text.size() > static_cast<std::size_t>(kEditPortTextChars) ? text.substr(0, kEditPortTextChars) : text;
    if (DialogBoxParamA(App().instance, PMZ_EDITPORT, owner, fnEditPortDlg, reinterpret_cast<LPARAM>(&state)) != 1)
        return false;
    text = state.working;
    return true;
}

}  // namespace portmanz

extern "C" INT_PTR CALLBACK fnEditPortDlg(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    try {
        switch (message) {
        case WM_INITDIALOG:
            portmanz::EditPortDlgInit(dialog, reinterpret_cast<portmanz::EditPortState*>(lParam));
            return TRUE;
        case WM_COMMAND: return portmanz::EditPortDlgCommand(dialog, LOWORD(wParam), HIWORD(wParam));
        default: break;
        }
    } catch (...) {
    }
    return FALSE;
}
