#include "symbol_dialog_common.h"

#include <commctrl.h>

#include <cstring>
#include <vector>

#include "tg_colour_choice.h"
#include "tg_common.h"
#include "tg_dialog_services.h"
#include "tg_model.h"
#include "tg_text_dialogs.h"

namespace tg::symdlg {

std::string ItemString(HWND dialog, int id, int max) {
    HWND item = GetDlgItem(dialog, id);
    if (!item) return {};
    const int length = GetWindowTextLengthA(item);
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    GetWindowTextA(item, &text[0], length + 1);
    text.resize(std::strlen(text.c_str()));
    if (static_cast<int>(text.size()) > max) text.resize(static_cast<std::size_t>(max));
    return text;
}

std::string SelectedItemText(HWND dialog, int id) {
    const LRESULT at = SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0);
    if (at == CB_ERR) return {};
    const LRESULT n = SendDlgItemMessageA(dialog, id, CB_GETLBTEXTLEN, static_cast<WPARAM>(at), 0);
    if (n <= 0) return {};
    std::string text(static_cast<std::size_t>(n) + 1, '\0');
    SendDlgItemMessageA(dialog, id, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&text[0]));
    text.resize(std::strlen(text.c_str()));
    return text;
}

void SetItemString(HWND dialog, int id, const std::string& text) { SetDlgItemTextA(dialog, id, text.c_str()); }
bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
void Check(HWND dialog, int id, bool on) { CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }
void ShowItem(HWND dialog, int id, bool on) { ShowWindow(GetDlgItem(dialog, id), on ? SW_SHOW : SW_HIDE); }
void EnableItem(HWND dialog, int id, bool on) { EnableWindow(GetDlgItem(dialog, id), on ? TRUE : FALSE); }

std::string DataText(HWND dialog, int id) {
    std::string text = ItemString(dialog, id);
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
    return text;
}

std::uint32_t NewTextBlock(const std::string& text) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, text.size() + 1);
    if (!block) return 0;
    if (char* p = static_cast<char*>(GlobalLock(block))) {
        std::memcpy(p, text.c_str(), text.size() + 1);
        GlobalUnlock(block);
    }
    return KeyFromGlobal(block);
}

bool ReadRecord(int index, FieldRecord* out) {
    const std::vector<FieldRecord> table = TableCopy();
    if (index < 0 || index >= static_cast<int>(table.size()) || !table[static_cast<std::size_t>(index)].inUse)
        return false;
    *out = table[static_cast<std::size_t>(index)];
    return true;
}

int FieldDegrees(int index) {
    FieldRecord r;
    if (!ReadRecord(index, &r) || IsFreeAngle(r.rotation) || r.rotation < 0) return 0;
    return (r.rotation & 3) * kDegreesPerTurn;
}

std::string LangText(int number, const char* fallback) {
    const std::string text = DialogShellServices().Text(number);
    return text.empty() ? fallback : text;
}

void FillColourList(HWND dialog, int id, int current) {
    HWND list = GetDlgItem(dialog, id);
    SendMessageA(list, CB_RESETCONTENT, 0, 0);
    const std::vector<COLORREF> colours = DriverColourTable(0);
    const int count = colours.empty() ? 1 : static_cast<int>(colours.size());
    for (int i = 0; i < count; ++i) {
        const std::string entry = std::to_string(i + 1);
        SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
    }
    SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(current >= 0 && current < count ? current : 0), 0);
    EnableWindow(list, count > 1);
}

int ColourSelection(HWND dialog, int id) {
    const LRESULT at = SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0);
    return at == CB_ERR ? 0 : static_cast<int>(at);
}

bool StepSpin(HWND dialog, const NMHDR* header, const Spin* spins, int count) {
    if (!header || header->code != UDN_DELTAPOS) return false;
    for (int i = 0; i < count; ++i) {
        const Spin& s = spins[i];
        if (static_cast<int>(header->idFrom) != s.spin) continue;
        const auto* delta = reinterpret_cast<const NMUPDOWN*>(header);
        BOOL ok = FALSE;
        int value = static_cast<int>(GetDlgItemInt(dialog, s.edit, &ok, FALSE));
        if (!ok) value = s.low;
        // A press upwards (negative delta) raises the value.
        value += delta->iDelta < 0 ? 1 : -1;
        if (value < s.low) value = s.low;
        if (s.high && value > s.high) value = s.high;
        SetDlgItemInt(dialog, s.edit, static_cast<UINT>(value), FALSE);
        SetWindowLongPtrA(dialog, DWLP_MSGRESULT, 1);  // the control keeps no position of its own
        return true;
    }
    return false;
}

int StoreSymbolField(int index, int kind, const KindData& kd, std::uint32_t data, std::uint8_t noPrint, SIZE size,
                     std::uint32_t oldExpression) {
    ModelState& m = Model();
    if (index < 0) {
        const POINT at = TextDialogShellServices().NewFieldPosition();
        m.lastAdded = -1;
        AddField(at.x, at.y, at.x + size.cx, at.y + size.cy, &kd, static_cast<std::uint16_t>(kind), 0, data, noPrint,
                 1);
        if (m.lastAdded < 0) {
            FreeKeyedGlobal(data);
            return -1;
        }
        return m.lastAdded;
    }
    if (!m.table) return -1;
    std::uint32_t old = 0;
    // One lock around both changes: one undo step.
    FieldRecord* t = FieldTableLock(m.table);
    if (!t) return -1;
    if (FieldRecord* live = FieldTableAddress()) {
        live[index].noPrint = noPrint;
        old = live[index].longData;
        live[index].longData = data;
    }
    std::memcpy(&WorkingBlock(kind), &kd, sizeof kd);
    ApplyWorkingAttributes(index, size.cx, size.cy);
    FieldTableUnlock(m.table);
    // The undo step holds its own copies: only now may the old blocks go.
    if (old && old != data) FreeKeyedGlobal(old);
    if (oldExpression) FreeKeyedGlobal(oldExpression);
    return index;
}

void MessageText(HWND owner, const std::string& text) {
    MessageBoxA(owner, text.c_str(), "Tagmaro", MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace tg::symdlg
