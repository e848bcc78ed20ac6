// Format characters of input masks: the "Specify Field Format" controls of
// the text and barcode dialogs, the mask and data lengths, and the hand-over
// of the configured characters to a labfield control as a global atom.
#include <cstdio>
#include <cstring>

#include "labfield.h"
#include "tg_text_dialog_res.h"
#include "tg_text_dialogs.h"

namespace tg {
namespace {

// Language texts of the format list entries.
constexpr int kEntryAcceptAll = 1280;
constexpr int kEntryFromOther = 1281;
constexpr int kEntryAlphaNum = 1282;
constexpr int kEntryUpperCase = 1283;
constexpr int kEntrySignedDigit = 1284;
constexpr int kEntryDigit = 1285;
constexpr int kEntryTexts[] = {kEntryAcceptAll, kEntryFromOther, kEntryAlphaNum,
                               kEntryUpperCase, kEntrySignedDigit, kEntryDigit};
constexpr char kDataPosition = '*';
constexpr char kQuote = '\'';
constexpr int kMaskReadChars = 200;
constexpr int kLengthReadChars = 300;
constexpr int kFormatCharCount = 6;

// A missing text ends the format list there.
std::string EntryText(int text) { return TextDialogShellServices().Text(text); }

void ShowItem(HWND dialog, int id, bool on) {
    if (HWND c = GetDlgItem(dialog, id)) ShowWindow(c, on ? SW_SHOW : SW_HIDE);
}

void ShowLength(HWND dialog, int source, int target) {
    HWND out = GetDlgItem(dialog, target);
    if (!out) return;
    char text[kLengthReadChars + 1] = {};
    GetDlgItemTextA(dialog, source, text, sizeof text);
    char n[16];
    std::snprintf(n, sizeof n, "%d", static_cast<int>(std::strlen(text)));
    SetWindowTextA(out, n);
}

}  // namespace

int IsMaskCharacter(int c) {
    const FormatChars f = GetFormatChars();
    const char ch = static_cast<char>(c);
    return ch == kDataPosition || ch == kQuote || ch == f.acceptAll || ch == f.alphaNum || ch == f.upperCase ||
                   ch == f.signedDigit || ch == f.digit || ch == f.sixth
               ? 1
               : 0;
}

std::string FormatCharsAtomName(const FormatChars& f) {
    return std::string{f.acceptAll, f.alphaNum, f.upperCase, f.signedDigit, f.digit, f.sixth};
}

void SetFormatCharsOnControl(HWND window, int control, const char* mask) {
    HWND target = control ? GetDlgItem(window, control) : window;
    if (!target) return;
    const std::string name = FormatCharsAtomName(GetFormatChars());
    const ATOM atom = GlobalAddAtomA(name.c_str());
    SendMessageA(target, LFM_SETMASKEDTEXT, atom, reinterpret_cast<LPARAM>(mask ? mask : ""));
    // The control deletes the atom it read; one it could not read is ours.
    if (const ATOM left = GlobalFindAtomA(name.c_str())) GlobalDeleteAtom(left);
}

int FormatCharEntryText(int c, const FormatChars& f) {
    const char ch = static_cast<char>(c);
    if (ch == kDataPosition) return kEntryFromOther;
    if (ch == f.alphaNum) return kEntryAlphaNum;
    if (ch == f.upperCase) return kEntryUpperCase;
    if (ch == f.signedDigit) return kEntrySignedDigit;
    if (ch == f.digit) return kEntryDigit;
    return kEntryAcceptAll;
}

int FormatCharOfEntryText(int text, const FormatChars& f) {
    switch (text) {
    case kEntryFromOther: return kDataPosition;
    case kEntryAlphaNum: return static_cast<unsigned char>(f.alphaNum);
    case kEntryUpperCase: return static_cast<unsigned char>(f.upperCase);
    case kEntrySignedDigit: return static_cast<unsigned char>(f.signedDigit);
    case kEntryDigit: return static_cast<unsigned char>(f.digit);
    default: return static_cast<unsigned char>(f.acceptAll);
    }
}

void FillFormatCharCombo(HWND dialog, int init) {
    if (!GetDlgItem(dialog, IDC_TXT_USEFORMAT)) return;
    if (init) {
        HWND list = GetDlgItem(dialog, IDC_TXT_FORMATLIST);
        SendMessageA(list, CB_RESETCONTENT, 0, 0);
        for (int text : kEntryTexts) {
            const std::string s = EntryText(text);
            if (s.empty()) break;
            SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str()));
        }
        char mask[kMaskReadChars + 1] = {};
        GetDlgItemTextA(dialog, IDC_TXT_MASK, mask, sizeof mask);
        if (mask[0]) {
            CheckDlgButton(dialog, IDC_TXT_USEFORMAT, BST_CHECKED);
            SelectFormatCharEntry(dialog, static_cast<unsigned char>(mask[0]));
        }
    }
    const bool on = IsDlgButtonChecked(dialog, IDC_TXT_USEFORMAT) == BST_CHECKED;
    ShowItem(dialog, IDC_TXT_INSERT, on);
    ShowItem(dialog, IDC_TXT_DELETE, on);
    ShowItem(dialog, IDC_TXT_FORMATLIST, on);
}

void SelectFormatCharEntry(HWND dialog, int c) {
    HWND list = GetDlgItem(dialog, IDC_TXT_FORMATLIST);
    if (!list) return;
    const std::string want = EntryText(FormatCharEntryText(c, GetFormatChars()));
    LRESULT at = SendMessageA(list, CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(want.c_str()));
    if (at != CB_ERR) {
        char got[256] = {};
        if (SendMessageA(list, CB_GETLBTEXTLEN, static_cast<WPARAM>(at), 0) < static_cast<LRESULT>(sizeof got))
            SendMessageA(list, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(got));
        if (want != got) {
            const LRESULT again =
                SendMessageA(list, CB_FINDSTRING, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(want.c_str()));
            if (again != CB_ERR) at = again;
        }
    }
    SendMessageA(list, CB_SETCURSEL, at == CB_ERR ? 0 : static_cast<WPARAM>(at), 0);
}

int SelectedFormatChar(HWND dialog) {
    const FormatChars f = GetFormatChars();
    HWND list = GetDlgItem(dialog, IDC_TXT_FORMATLIST);
    const LRESULT sel = list ? SendMessageA(list, CB_GETCURSEL, 0, 0) : CB_ERR;
    if (sel == CB_ERR) return static_cast<unsigned char>(f.acceptAll);
    char got[256] = {};
    if (SendMessageA(list, CB_GETLBTEXTLEN, static_cast<WPARAM>(sel), 0) >= static_cast<LRESULT>(sizeof got))
        return static_cast<unsigned char>(f.acceptAll);
    SendMessageA(list, CB_GETLBTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(got));
    for (int text : kEntryTexts)
        if (EntryText(text) == got) return FormatCharOfEntryText(text, f);
    return static_cast<unsigned char>(f.acceptAll);
}

void FormatCharCommand(HWND dialog, int id) {
    if (id == IDC_TXT_USEFORMAT) {
        FillFormatCharCombo(dialog, 0);
        return;
    }
    if (id != IDC_TXT_INSERT && id != IDC_TXT_DELETE) return;
    HWND mask = GetDlgItem(dialog, IDC_TXT_MASK);
    const WPARAM c = id == IDC_TXT_INSERT ? static_cast<WPARAM>(SelectedFormatChar(dialog)) : VK_BACK;
    SendMessageA(mask, WM_CHAR, c, 1);
    ShowMaskLength(dialog);
    SetFocus(mask);
}

void ShowDataLength(HWND dialog) { ShowLength(dialog, IDC_TXT_DATA, IDC_TXT_DATALENGTH); }
void ShowMaskLength(HWND dialog) { ShowLength(dialog, IDC_TXT_MASK, IDC_TXT_MASKLENGTH); }

static_assert(sizeof(kEntryTexts) / sizeof(kEntryTexts[0]) == kFormatCharCount, "one entry per format list text");

}  // namespace tg
