// The paragraph file chooser: the file dialog with the paragraph settings
// beside it, then the chosen paragraphs into the calling dialog's data edit.
#include "tg_paragraph_file.h"

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <string>

#include "tg_field_record.h"
#include "tg_kind_layout.h"
#include "tg_dialog_services.h"
#include "tg_model.h"
#include "tg_paragraph_file_res.h"
#include "tg_paragraphs.h"

namespace tg {
namespace {

constexpr int kTextFileFilter = 2002;
constexpr int kScreenBottomGap = 30;
constexpr int kSpinTop = 0x7FFFFFFF;  // the fields have no upper limit
const DialogTextItem kParagraphTexts[] = {{0, 6900},           {IDC_PAR_SKIP_LABEL, 6901}, {IDC_PAR_COUNT_LABEL, 6902},
                                          {IDC_PAR_LINE_LABEL, 6903}, {IDC_PAR_WHOLE, 6904},     {IDC_PAR_ANSI, 5401}};

constexpr std::uint8_t kUtf8Bit = 0x80;

// Where a kind keeps its coding flags: the ANSI byte and the byte whose bit
// 7 is the UTF-8 flag (the symbols' option byte). Only the multi-line text
// offers the Unicode box, so a symbol's bit is cleared by every import.
bool CodingPlaces(int kind, std::size_t* ansi, std::size_t* utf8) {
    *ansi = kSymbolAnsi;
    switch (kind) {
    case kKindMultiText: *ansi = kMultiAnsi; *utf8 = kMultiState; return true;
    case kKindPdf417: *utf8 = offsetof(Pdf417KindData, options); return true;
    case kKindDataMatrix: *utf8 = offsetof(DataMatrixKindData, options); return true;
    case kKindCodablock: *utf8 = offsetof(CodablockKindData, options); return true;
    case kKindQrCode: *utf8 = offsetof(QrCodeKindData, options); return true;
    default: return false;
    }
}

// Language text 2002 ends with the character that separates its parts.
std::string TextFileFilter() {
    std::string filter = DialogShellServices().Text(kTextFileFilter);
    if (filter.size() < 2) filter = "Text files (*.TXT)|*.TXT|";
    const char separator = filter.back();
    for (char& c : filter)
        if (c == separator) c = '\0';
    filter.push_back('\0');
    return filter;
}

INT_PTR CALLBACK SelectParagraphDlgProc(HWND dialog, UINT msg, WPARAM, LPARAM) {
    if (msg == WM_INITDIALOG) {
        DialogShellServices().Localise(dialog, kParagraphTexts, static_cast<int>(std::size(kParagraphTexts)));
        for (int spin : {IDC_PAR_SKIP_SPIN, IDC_PAR_COUNT_SPIN, IDC_PAR_LINE_SPIN})
            SendDlgItemMessageA(dialog, spin, UDM_SETRANGE32, 0, kSpinTop);
        RECT r{};
        GetWindowRect(dialog, &r);
        const int width = r.right - r.left, height = r.bottom - r.top;
        SetWindowPos(dialog, HWND_TOP, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                     GetSystemMetrics(SM_CYSCREEN) - kScreenBottomGap - height, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
        return TRUE;
    }
    return FALSE;  // commands are ignored
}

int Number(HWND dialog, int id) {
    BOOL ok = FALSE;
    const UINT value = GetDlgItemInt(dialog, id, &ok, FALSE);
    return ok && value <= static_cast<UINT>(kSpinTop) ? static_cast<int>(value) : 0;
}

}  // namespace

int SelectParagraphFile(HWND dialog, int kind, int codePage) {
    return SelectParagraphFile(dialog, kind, codePage, WorkingBlock(kind));
}

int SelectParagraphFile(HWND dialog, int kind, int codePage, KindData& working) {
    std::size_t ansiAt = 0, utf8At = 0;
    const bool coded = CodingPlaces(kind, &ansiAt, &utf8At);
    // The hidden Unicode box of the symbols stays unchecked.
    const bool unicodeBox = kind == kKindMultiText;
    const bool utf8 = coded && unicodeBox && (working.raw[utf8At] & kUtf8Bit) != 0;
    const bool ansi = coded && !utf8 && working.raw[ansiAt] != 0;

    HWND settings = CreateDialogParamA(GetModuleHandleA(nullptr), "SELECTPARAGRAPH", dialog, SelectParagraphDlgProc, 0);
    if (settings) {
        SetDlgItemInt(settings, IDC_PAR_SKIP, 0, FALSE);
        SetDlgItemInt(settings, IDC_PAR_COUNT, 0, FALSE);
        SetDlgItemInt(settings, IDC_PAR_LINE_LENGTH, kParagraphLineMax, FALSE);
        CheckDlgButton(settings, IDC_PAR_ANSI, ansi ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(settings, IDC_PAR_UNICODE, utf8 ? BST_CHECKED : BST_UNCHECKED);
        ShowWindow(GetDlgItem(settings, IDC_PAR_UNICODE), unicodeBox ? SW_SHOW : SW_HIDE);
        ShowWindow(settings, SW_SHOWNOACTIVATE);
    }
    EnableWindow(dialog, FALSE);

    const std::string filter = TextFileFilter();
    char path[MAX_PATH] = {};
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = dialog;
    ofn.lpstrFilter = filter.c_str();
    ofn.lpstrFile = path;
    ofn.nMaxFile = sizeof path;
    ofn.lpstrDefExt = "TXT";
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    const bool chosen = GetOpenFileNameA(&ofn) != 0;

    ParagraphOptions options;
    options.codePage = codePage;
    bool useAnsi = ansi, useUtf8 = utf8;
    if (settings) {
        if (chosen) {
            useUtf8 = unicodeBox && IsDlgButtonChecked(settings, IDC_PAR_UNICODE) == BST_CHECKED;
            useAnsi = !useUtf8 && IsDlgButtonChecked(settings, IDC_PAR_ANSI) == BST_CHECKED;
        }
        options.skip = Number(settings, IDC_PAR_SKIP);
        options.count = Number(settings, IDC_PAR_COUNT);
        options.lineLength = std::min(Number(settings, IDC_PAR_LINE_LENGTH), kParagraphLineMax);
        options.wholeParagraph = IsDlgButtonChecked(settings, IDC_PAR_WHOLE) == BST_CHECKED;
        DestroyWindow(settings);
    } else {
        options.lineLength = kParagraphLineMax;
    }
    EnableWindow(dialog, TRUE);
    SetActiveWindow(dialog);
    if (!chosen) return 0;
    if (coded) {
        working.raw[ansiAt] = useAnsi ? 1 : 0;
        working.raw[utf8At] = static_cast<std::uint8_t>(useUtf8 ? working.raw[utf8At] | kUtf8Bit
                                                                : working.raw[utf8At] & ~kUtf8Bit);
    }
    return LoadParagraphsIntoEdit(dialog, path, 0, options.skip, options.count, options.lineLength != 0,
                                  options.wholeParagraph, options.lineLength, useAnsi, useUtf8, codePage);
}

}  // namespace tg
