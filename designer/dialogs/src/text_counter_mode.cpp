// A counter text edited through the single-line text dialog in
// counter-text mode: the counter's own part around it puts up the texts and
// the text menu bar, and keeps what belongs to the counter (its source and
// parameters, its colour list) out of the operator's reach.
#include <windows.h>

#include <string>

#include "text_dialog_common.h"
#include "tg_text_dialog_res.h"

namespace tg {
namespace {

constexpr int kCounterTextCaption = 6750;

// The source section: a counter's parameters live where a linked text
// keeps its source name.
const int kCounterKeeps[] = {IDC_TXT_FIXED,    IDC_TXT_VARIABLE,     IDC_TXT_OTHER,      IDC_TXT_DATABASE,
                             IDC_TXT_SOURCELIST, IDC_TXT_STARTPOS,   IDC_TXT_STARTSPIN,  IDC_TXT_DECIMALS,
                             IDC_TXT_DECIMALSSPIN, IDC_TXT_DBLINK,   IDC_TXT_DBLINKSPIN, IDC_TXT_GETDATA,
                             IDC_TXT_UTF8};
// The colour buttons: a counter picks its colour from a list instead.
const int kCounterHides[] = {IDC_TXT_COLOUR, IDC_TXT_BACKCOLOUR, IDC_TXT_BACKLABEL, IDC_TXT_TRANSPARENT};

}  // namespace

INT_PTR CALLBACK CounterTextDlgProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_INITDIALOG: {
        LocaliseSingleLineDialog(dialog);
        const std::string caption = TextDialogShellServices().Text(kCounterTextCaption);
        if (!caption.empty()) SetWindowTextA(dialog, caption.c_str());
        LoadTextMenu(dialog);
        const INT_PTR result = SingleLineTextDlgProc(dialog, msg, wp, lp);
        for (int id : kCounterKeeps) EnableItem(dialog, id, false);
        for (int id : kCounterHides) ShowItemIf(dialog, id, false);
        GrowForMenuAndCentre(dialog);
        return result;
    }
    case WM_DESTROY:
        // The bar is ours: taken off before the window would destroy it.
        SetMenu(dialog, nullptr);
        DestroyDialogMenu();
        return FALSE;
    default: return SingleLineTextDlgProc(dialog, msg, wp, lp);
    }
}

}  // namespace tg
