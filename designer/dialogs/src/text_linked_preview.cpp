// What a linked text shows while its dialog is open. A single-line text:
// the value of the field or formula named in the source list, cut from the
// start position and laid into the input mask, as the refresh will write
// it. A multi-line text: its template of fields and literals expanded.
#include <windows.h>

#include <string>

#include "dialog_common.h"
#include "text_dialog_common.h"
#include "tg_formula.h"
#include "tg_kind_layout.h"
#include "tg_references.h"
#include "tg_refresh.h"
#include "tg_text_dialog_res.h"

namespace tg {
namespace {

constexpr int kSampleChars = 155;
constexpr int kEvaluateText = 1;  // the value engine's text mode
constexpr int kMaxDecimals = 15;
constexpr int kPreparedSource = 7999;
constexpr int kTemplateChars = 300;

struct LinkedPreview {
    std::string sample;   // the source's value; empty: nothing to show
    int start = 1;        // 1-based start in the sample
    int sourceIndex = -1;
    std::string typed;    // the source list's text before a pick changes it
    std::string prepared; // a source composed from a selection, set one message later
    bool busy = false;    // our own writes into the mask and data
};
LinkedPreview g_preview;

bool Linked(char marker) { return marker == kSourceExpression || marker == kSourceDatabase; }

int StartPosition(HWND dialog) {
    BOOL ok = FALSE;
    const int start = static_cast<int>(GetDlgItemInt(dialog, IDC_TXT_STARTPOS, &ok, FALSE));
    return ok && start > 0 ? start : 1;
}

int Decimals(HWND dialog) {
    BOOL ok = FALSE;
    const int d = static_cast<int>(GetDlgItemInt(dialog, IDC_TXT_DECIMALS, &ok, FALSE));
    return !ok || d < 0 ? 0 : d > kMaxDecimals ? kMaxDecimals : d;
}

// The source text of the value engine: the name with its decimals.
std::string SourceText(const std::string& name, int decimals) { return name + ":" + std::to_string(decimals); }

bool NamesSource(const std::string& name) {
    return !name.empty() && (FindFieldInExpression(name) >= 0 || FormulaIsValid(kEvaluateText, name));
}

// The sample of a source name; false when the name names nothing.
bool TakeSample(HWND dialog, const std::string& name) {
    g_preview.sample.clear();
    g_preview.sourceIndex = -1;
    g_preview.start = StartPosition(dialog);
    if (!NamesSource(name)) return false;
    g_preview.sourceIndex = FindFieldInExpression(name);
    g_preview.sample = EvaluateFieldExpression(kEvaluateText, kSampleChars, g_preview.sourceIndex,
                                               SourceText(name, Decimals(dialog)), nullptr, nullptr);
    return true;
}

void ShowThroughMask(HWND dialog, const std::string& mask, const std::string& value) {
    g_preview.busy = true;
    SetEditTextWithMask(dialog, IDC_TXT_DATA, mask, value);
    g_preview.busy = false;
    ShowDataLength(dialog);
}

// The mask fitted to the sample and the data merged into it.
void RebuildMaskAndData(HWND dialog) {
    std::string mask = DlgText(dialog, IDC_TXT_MASK, kSampleChars);
    std::string data = g_preview.sample;
    const bool fixed = (WorkingBlock(kKindText).text.options & kFixedFieldLength) != 0;
    const int start = AdaptMaskToLinkedData(mask, data, g_preview.start, fixed);
    g_preview.busy = true;
    SetDlgItemTextA(dialog, IDC_TXT_MASK, mask.c_str());
    g_preview.busy = false;
    ShowMaskLength(dialog);
    std::string value;
    MergeLinkedData(value, mask, data, g_preview.sourceIndex, start);
    ShowThroughMask(dialog, mask, value);
}

// The preview chain for a source name: nothing named empties the data.
void PreviewSource(HWND dialog, const std::string& name) {
    if (!TakeSample(dialog, name)) {
        g_preview.busy = true;
        SetDlgItemTextA(dialog, IDC_TXT_DATA, "");
        g_preview.busy = false;
        ShowDataLength(dialog);
        return;
    }
    RebuildMaskAndData(dialog);
}

std::string SelectedSourceItem(HWND dialog) {
    HWND list = GetDlgItem(dialog, IDC_TXT_SOURCELIST);
    const LRESULT at = SendMessageA(list, CB_GETCURSEL, 0, 0);
    if (at == CB_ERR) return {};
    const LRESULT n = SendMessageA(list, CB_GETLBTEXTLEN, static_cast<WPARAM>(at), 0);
    if (n <= 0) return {};
    std::string item(static_cast<std::size_t>(n) + 1, '\0');
    SendMessageA(list, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(item.data()));
    item.resize(static_cast<std::size_t>(n));
    return item;
}

void Prepare(HWND dialog, const std::string& source) {
    g_preview.prepared = source;
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(kPreparedSource, IDC_TXT_SOURCELIST), 0);
}

// A picked item after "A+" or "A*" is joined to the text; the combo box
// puts the item alone into its edit, so the joined text is set afterwards.
void SourceListCommand(HWND dialog, int code) {
    std::string name = DlgText(dialog, IDC_TXT_SOURCELIST, kSourceListChars);
    if (code == CBN_SELCHANGE) {
        name = SelectedSourceItem(dialog);
        const std::string& before = g_preview.typed;
        if (!before.empty() && (before.back() == '+' || before.back() == '*')) {
            name = (before + name).substr(0, kSourceListChars);
            Prepare(dialog, name);
        }
    }
    g_preview.typed = name;
    PreviewSource(dialog, name);
}

// The multi-line text of a template of fields and literals.
void ShowExpansion(HWND dialog, const std::string& templateText) {
    std::string text;
    if (SymbolFieldServices().ExpandFieldReferences(templateText, text)) SetDlgItemTextA(dialog, IDC_TXT_DATA, text.c_str());
}

}  // namespace

void TakeSourceSample(HWND dialog, const std::string& sourceName) {
    g_preview = LinkedPreview{};
    g_preview.typed = sourceName;
    TakeSample(dialog, sourceName);
}

void BeginSourceTemplate(const std::string& templateText) {
    g_preview = LinkedPreview{};
    g_preview.typed = templateText;
}

bool InsertSourceValue(HWND dialog, int id, int code) {
    if (id == kPreparedSource) {
        if (code != IDC_TXT_SOURCELIST) return true;
        SetDlgItemTextA(dialog, IDC_TXT_SOURCELIST, g_preview.prepared.c_str());
        g_preview.typed = g_preview.prepared;
        ShowExpansion(dialog, g_preview.prepared);
        g_preview.prepared.clear();
        return true;
    }
    if (id != IDC_TXT_SOURCELIST) return false;
    if (code == CBN_EDITCHANGE) {
        g_preview.typed = DlgText(dialog, IDC_TXT_SOURCELIST, kTemplateChars);
        g_preview.prepared = g_preview.typed;
        ShowExpansion(dialog, g_preview.typed);
        return true;
    }
    if (code != CBN_SELENDOK) return false;
    const std::string item = SelectedSourceItem(dialog);
    std::string joined = g_preview.typed;
    if (!joined.empty() && joined.back() != '+') joined += '+';
    joined += item;
    if (item.empty() || joined.size() > static_cast<std::size_t>(kTemplateChars)) return true;
    Prepare(dialog, joined);
    return true;
}

bool LinkedPreviewCommand(HWND dialog, int id, int code, char marker) {
    if (g_preview.busy) return false;
    if (id == kPreparedSource) {
        if (code == IDC_TXT_SOURCELIST && !g_preview.prepared.empty()) {
            SetDlgItemTextA(dialog, IDC_TXT_SOURCELIST, g_preview.prepared.c_str());
            g_preview.typed = g_preview.prepared;
        }
        g_preview.prepared.clear();
        return true;
    }
    if (!Linked(marker)) return false;
    const std::string source = DlgText(dialog, IDC_TXT_SOURCELIST, kSourceListChars);
    switch (id) {
    case IDC_TXT_SOURCELIST:
        // Database items are fetched from the server link: no preview here.
        if (marker == kSourceExpression && (code == CBN_SELCHANGE || code == CBN_EDITCHANGE))
            SourceListCommand(dialog, code);
        return false;
    case IDC_TXT_STARTPOS:
        if (code == EN_SETFOCUS) {
            PreviewSource(dialog, source);
        } else if (code == EN_CHANGE) {
            BOOL ok = FALSE;
            if (GetDlgItemInt(dialog, IDC_TXT_STARTPOS, &ok, FALSE) == 0 && ok)
                SetDlgItemInt(dialog, IDC_TXT_STARTPOS, 1, FALSE);
            g_preview.start = StartPosition(dialog);
            if (!g_preview.sample.empty()) RebuildMaskAndData(dialog);
        }
        return false;
    case IDC_TXT_DECIMALS:
        if (code == EN_CHANGE && FormulaIsValid(kEvaluateText, source)) PreviewSource(dialog, source);
        return false;
    case IDC_TXT_MASK:
        if (code == EN_SETFOCUS) {
            TakeSample(dialog, source);
        } else if (code == EN_CHANGE && !g_preview.sample.empty()) {
            const std::string mask = DlgText(dialog, IDC_TXT_MASK, kMaxMaskChars);
            std::string value = DlgText(dialog, IDC_TXT_DATA, kMaxDataChars);
            MergeLinkedData(value, mask, g_preview.sample, g_preview.sourceIndex, g_preview.start);
            ShowThroughMask(dialog, mask, value);
        }
        return false;
    default: return false;
    }
}

}  // namespace tg
