// TTFONT: the operator picks a face of the font table by its display name.
#include <cstdio>
#include <string>

#include "tg_dialog_template.h"
#include "tg_lang.h"
#include "tg_view.h"

namespace tgview {
namespace {

constexpr int kFaceList = 3000;
constexpr int kSample = 3001;
constexpr int kFaceLabel = 3002;
constexpr int kSampleGroup = 3003;
constexpr int kSampleHeight = 40;  // pixels
constexpr int kTextHeading = 7050, kTextFace = 7051, kTextExample = 7052;
constexpr const char* kCaption = "Select Windows True Type Font ";
constexpr const char* kSampleText = "AaBbCcDdEeFfGgHhIiJjKkLlMmNnOoPp..";
constexpr const char* kFallbackFace = "Arial";

const tg::DialogTextPair kFontDialogTexts[] = {
    {0, kTextHeading}, {kFaceLabel, kTextFace}, {kSampleGroup, kTextExample}, {0, 0},
};

struct FontDialogState {
    std::string* face;
    HFONT sample = nullptr;
};

std::string ItemText(HWND list, LRESULT item) {
    const LRESULT n = SendMessageA(list, CB_GETLBTEXTLEN, static_cast<WPARAM>(item), 0);
    if (n == CB_ERR || n < 0) return {};
    std::string text(static_cast<std::size_t>(n) + 1, '\0');
    SendMessageA(list, CB_GETLBTEXT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(n));
    return text;
}

// A display name back as the table's entry name.
std::string EntryOfDisplayName(const std::string& shown) {
    std::string face = shown;
    const std::size_t bracket = face.find(" [");
    if (bracket != std::string::npos) face.resize(bracket);
    const int charset = CharsetByName(ExtractBracketText(shown));
    if (shown.find('[') == std::string::npos || charset == 0) return face;
    char prefix[8] = {};
    std::snprintf(prefix, sizeof prefix, "::%02x", charset);
    return prefix + face;
}

void ShowSample(HWND dlg, FontDialogState& s) {
    HWND list = GetDlgItem(dlg, kFaceList);
    const LRESULT item = SendMessageA(list, CB_GETCURSEL, 0, 0);
    if (item == CB_ERR) return;
    const std::string shown = ItemText(list, item);
    std::string face = shown;
    const std::size_t bracket = face.find(" [");
    if (bracket != std::string::npos) face.resize(bracket);
    const std::string set = ExtractBracketText(shown);
    const int charset = shown.find('[') == std::string::npos ? DEFAULT_CHARSET : CharsetByName(set);
    HFONT font = CreateFontA(-kSampleHeight, 0, 0, 0, FW_NORMAL, 0, 0, 0, static_cast<BYTE>(charset), 0, 0, 0, 0,
                             face.c_str());
    SendDlgItemMessageA(dlg, kSample, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    if (s.sample) DeleteObject(s.sample);
    s.sample = font;
}

void DropSample(FontDialogState& s) {
    if (s.sample) DeleteObject(s.sample);
    s.sample = nullptr;
}

void InitFontDialog(HWND dlg, FontDialogState& s) {
    tg::LocaliseDialog(dlg, kFontDialogTexts);
    HWND list = GetDlgItem(dlg, kFaceList);
    for (const std::string& entry : FontTableEntries())
        SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(FaceDisplayName(entry).c_str()));
    const LRESULT count = SendMessageA(list, CB_GETCOUNT, 0, 0);
    LRESULT chosen = CB_ERR;
    for (LRESULT i = 0; i < count && chosen == CB_ERR; ++i)
        if (FontNameEqual(EntryOfDisplayName(ItemText(list, i)).c_str(), s.face->c_str())) chosen = i;
    if (chosen == CB_ERR) chosen = SendMessageA(list, CB_FINDSTRING, static_cast<WPARAM>(-1),
                                                reinterpret_cast<LPARAM>(kFallbackFace));
    if (chosen != CB_ERR) SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
    SetDlgItemTextA(dlg, kSample, kSampleText);
    ShowSample(dlg, s);
}

INT_PTR CALLBACK FontDialogProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
    auto* s = reinterpret_cast<FontDialogState*>(GetWindowLongPtrA(dlg, DWLP_USER));
    switch (msg) {
    case WM_INITDIALOG:
        SetWindowLongPtrA(dlg, DWLP_USER, lp);
        InitFontDialog(dlg, *reinterpret_cast<FontDialogState*>(lp));
        return TRUE;
    case WM_COMMAND:
        if (!s) return FALSE;
        if (LOWORD(wp) == kFaceList && HIWORD(wp) == CBN_SELCHANGE) {
            ShowSample(dlg, *s);
            return TRUE;
        }
        if (LOWORD(wp) == IDOK) {
            HWND list = GetDlgItem(dlg, kFaceList);
            const LRESULT item = SendMessageA(list, CB_GETCURSEL, 0, 0);
            if (item != CB_ERR) *s->face = EntryOfDisplayName(ItemText(list, item));
            DropSample(*s);
            EndDialog(dlg, 1);
            return TRUE;
        }
        if (LOWORD(wp) == IDCANCEL) {
            DropSample(*s);
            EndDialog(dlg, 0);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

}  // namespace

int TrueTypeFontDialog(HWND owner, std::string& face) {
    tg::DialogTemplate t(kCaption, 220, 120);
    t.Label(kFaceLabel, "True Type Font:", 8, 8, 120, 10);
    t.Add(0x85, kFaceList, "", 8, 20, 204, 120, CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_TABSTOP);
    t.Add(0x80, kSampleGroup, "True Type Font example:", 8, 40, 204, 54, BS_GROUPBOX);
    t.Label(kSample, "", 14, 52, 192, 38);
    t.Button(IDOK, "OK", 100, 100, 50, 14, BS_DEFPUSHBUTTON);
    t.Button(IDCANCEL, "Cancel", 162, 100, 50, 14);
    FontDialogState state{&face};
    const INT_PTR r = DialogBoxIndirectParamA(GetModuleHandleA(nullptr), t.Get(), owner, FontDialogProc,
                                              reinterpret_cast<LPARAM>(&state));
    return r == 1 ? 1 : 0;
}

}  // namespace tgview
