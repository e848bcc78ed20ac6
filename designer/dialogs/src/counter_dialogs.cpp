#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstring>

#include "dialog_common.h"
#include "tg_clock.h"
#include "tg_counters.h"
#include "tg_dialog_template.h"
#include "tg_driver_contract.h"
#include "tg_seam.h"
#include "tg_value_dialogs.h"

namespace tg {
namespace {

constexpr int kNameChars = 13;
constexpr int kValueChars = 77;
constexpr std::uint8_t kTextNoLeadingZeros = 0x02;
constexpr std::uint8_t kTextSizeInPoints = 0x08;

// The counter dialogs are modal on the user-interface thread: one state.
struct CounterDialogState {
    CounterDialogSetup setup;
    CounterDialogResult result;
};
CounterDialogState g_counter;

Seam<CounterFieldServices> g_fieldServices{"CounterFieldServices"};

CounterFieldServices& Fields() { return g_fieldServices.Get(); }

const DialogTextItem kAutoTextTexts[] = {{0, 6750},    {IDC_COUNTER_NO_ZEROS, 6759}, {IDC_COUNTER_HELP, 6760},
                                         {IDC_COUNTER_UPDATE_FILE, 6716}, {IDC_COUNTER_GLOBAL, 6718},
                                         {IDC_COUNTER_CLEAR_AT_RESET, 6719}, {IDOK, 20040}, {IDCANCEL, 20041}};
const DialogTextItem kAutoBarTexts[] = {{0, 6700},   {IDC_COUNTER_UPDATE_FILE, 6716}, {IDC_COUNTER_GLOBAL, 6718},
                                        {IDC_COUNTER_CLEAR_AT_RESET, 6719}, {IDOK, 20040}, {IDCANCEL, 20041}};

bool Checked(HWND d, int id) { return IsDlgButtonChecked(d, id) == BST_CHECKED; }
void SetCheck(HWND d, int id, bool on) { CheckDlgButton(d, id, on ? BST_CHECKED : BST_UNCHECKED); }

DialogTemplate CounterTemplate(bool barcode) {
    DialogTemplate t(barcode ? "Auto Barcode" : "Auto Text", 300, 200);
    t.Label(-1, "Name:", 7, 9, 40, 8)
        .Edit(IDC_COUNTER_NAME, 50, 7, 90, 14)
        .Add(0x85, IDC_COUNTER_LINKED, "", 50, 7, 90, 100, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP)
        .Radio(IDC_SOURCE_FIXED, "Fixed", 150, 7, 45, 10, true)
        .Radio(IDC_SOURCE_PROMPTED, "Variable", 150, 19, 45, 10, false)
        .Radio(IDC_SOURCE_OTHER, "From other field", 150, 31, 80, 10, false)
        .Label(-1, "Format:", 7, 47, 40, 8)
        .Edit(IDC_COUNTER_MASK, 50, 45, 150, 14)
        .Label(-1, "Content:", 7, 65, 40, 8)
        .Edit(IDC_COUNTER_CONTENT, 50, 63, 150, 14)
        .Label(-1, "Group size:", 7, 85, 40, 8)
        .Edit(IDC_COUNTER_GROUP, 50, 83, 30, 14, ES_NUMBER)
        .Label(-1, "Step size:", 90, 85, 40, 8)
        .Edit(IDC_COUNTER_STEP, 130, 83, 30, 14, ES_NUMBER)
        .Radio(IDC_COUNTER_BATCH, "Batch", 7, 103, 45, 10, true)
        .Radio(IDC_COUNTER_CYCLE, "Group", 55, 103, 45, 10, false)
        .Radio(IDC_COUNTER_UP, "Up", 110, 103, 35, 10, true)
        .Radio(IDC_COUNTER_DOWN, "Down", 150, 103, 35, 10, false)
        .Check(IDC_COUNTER_UPDATE_FILE, "Update file", 7, 119, 80, 10)
        .Check(IDC_COUNTER_GLOBAL, "Global", 90, 119, 60, 10)
        .Check(IDC_COUNTER_CLEAR_AT_RESET, "Clear counter on given time", 150, 119, 140, 10);
    if (barcode) {
        t.Label(-1, "Height:", 7, 137, 40, 8).Edit(IDC_COUNTER_HEIGHT, 50, 135, 40, 14, ES_NUMBER);
    } else {
        t.Check(IDC_COUNTER_INVERSE, "Inverse", 7, 135, 60, 10)
            .Check(IDC_COUNTER_NO_ZEROS, "Suppress leading zeros", 90, 135, 120, 10)
            .Check(IDC_COUNTER_POINTS, "Size in points", 7, 153, 80, 10)
            .Edit(IDC_COUNTER_POINT_SIZE, 90, 151, 30, 14, ES_NUMBER);
    }
    t.Button(IDC_COUNTER_HELP, "Help...", 7, 176, 58, 14)
        .Button(IDOK, "OK", 170, 176, 58, 14, BS_DEFPUSHBUTTON)
        .Button(IDCANCEL, "Cancel", 235, 176, 58, 14);
    return t;
}

// The spin buttons beside the number edits and the step each moves by.
struct SpinStep {
    int buddy;
    int step;
};
const SpinStep kTextSpins[] = {{IDC_COUNTER_GROUP, 1}, {IDC_COUNTER_STEP, 1}, {IDC_COUNTER_POINT_SIZE, 2}};
const SpinStep kBarcodeSpins[] = {{IDC_COUNTER_GROUP, 1}, {IDC_COUNTER_STEP, 1}, {IDC_COUNTER_HEIGHT, 1}};
constexpr int kSpinIdBase = 0x7000;
constexpr int kSpinMax = 9999;

void CreateSpinButtons(HWND d, bool barcode) {
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_UPDOWN_CLASS};
    InitCommonControlsEx(&icc);
    const SpinStep* spins = barcode ? kBarcodeSpins : kTextSpins;
    for (int i = 0; i < 3; ++i) {
        HWND buddy = GetDlgItem(d, spins[i].buddy);
        if (!buddy) continue;
        HWND spin = CreateWindowExA(0, UPDOWN_CLASSA, "",
                                    WS_CHILD | WS_VISIBLE | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS |
                                        UDS_NOTHOUSANDS,
                                    0, 0, 0, 0, d, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kSpinIdBase + spins[i].buddy)),
                                    GetModuleHandleA(nullptr), nullptr);
        if (!spin) continue;
        SendMessageA(spin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy), 0);
        SendMessageA(spin, UDM_SETRANGE32, 0, kSpinMax);
    }
}

// A spin button moves its number by its own step.
bool OnSpin(const NMHDR* h, bool barcode) {
    if (h->code != UDN_DELTAPOS) return false;
    const SpinStep* spins = barcode ? kBarcodeSpins : kTextSpins;
    for (int i = 0; i < 3; ++i) {
        if (static_cast<int>(h->idFrom) != kSpinIdBase + spins[i].buddy) continue;
        reinterpret_cast<NMUPDOWN*>(const_cast<NMHDR*>(h))->iDelta *= spins[i].step;
        return true;
    }
    return false;
}

// The text and barcode dialogs' menus, where the program has them.
void LoadCounterMenu(HWND d, bool barcode) {
    if (HMENU menu = LoadMenuA(GetModuleHandleA(nullptr), barcode ? "MENU_BARCODE" : "MENU_TEXT")) SetMenu(d, menu);
}

int SourceRadio(char marker) { return marker == '!' ? IDC_SOURCE_PROMPTED : marker == '"' ? IDC_SOURCE_OTHER : IDC_SOURCE_FIXED; }

void InitCounterDialog(HWND d) {
    const CounterDialogSetup& s = g_counter.setup;
    const bool barcode = s.kind == kKindCounterBarcode;
    if (barcode) Localise(d, kAutoBarTexts, 6);
    else Localise(d, kAutoTextTexts, 8);
    LoadCounterMenu(d, barcode);
    CreateSpinButtons(d, barcode);
    SendDlgItemMessageA(d, IDC_COUNTER_NAME, EM_LIMITTEXT, kNameChars, 0);
    SendDlgItemMessageA(d, IDC_COUNTER_MASK, EM_LIMITTEXT, kValueChars, 0);
    SendDlgItemMessageA(d, IDC_COUNTER_CONTENT, EM_LIMITTEXT, kValueChars, 0);
    CounterParams p;  // a new field: group 1, Batch, step 1, Up, no options
    if (s.editingIndex >= 0) p = s.field.counter;
    NormaliseCounterParams(p);
    SetDlgItemTextA(d, IDC_COUNTER_NAME, s.field.name.c_str());
    SetDlgItemTextA(d, IDC_COUNTER_MASK, s.field.mask.c_str());
    std::string content = s.field.value;
    if ((p.options & kCounterClearAtReset) && Fields().ResetDue())
        ReplaceFormatChars(content, s.field.mask);
    SetDlgItemTextA(d, IDC_COUNTER_CONTENT, content.c_str());
    SetDlgItemInt(d, IDC_COUNTER_GROUP, static_cast<UINT>(p.groupSize), FALSE);
    SetDlgItemInt(d, IDC_COUNTER_STEP, static_cast<UINT>(p.stepSize), FALSE);
    CheckRadioButton(d, IDC_COUNTER_BATCH, IDC_COUNTER_CYCLE, p.repeatMode == kRepeatGroup ? IDC_COUNTER_CYCLE : IDC_COUNTER_BATCH);
    CheckRadioButton(d, IDC_COUNTER_UP, IDC_COUNTER_DOWN, p.direction == kDirectionDown ? IDC_COUNTER_DOWN : IDC_COUNTER_UP);
    SetCheck(d, IDC_COUNTER_UPDATE_FILE, p.options & kCounterUpdateFile);
    SetCheck(d, IDC_COUNTER_GLOBAL, p.options & kCounterGlobal);
    SetCheck(d, IDC_COUNTER_CLEAR_AT_RESET, p.options & kCounterClearAtReset);
    if (!barcode) {
        SetCheck(d, IDC_COUNTER_INVERSE, s.field.flags & 0x01);
        SetCheck(d, IDC_COUNTER_NO_ZEROS, s.field.flags & 0x02);
        const bool points = (s.field.flags & kTextSizeInPoints) && (s.heightWord & kSizeWordAbsolute);
        SetCheck(d, IDC_COUNTER_POINTS, points);
        if (points)
            SetDlgItemInt(d, IDC_COUNTER_POINT_SIZE,
                          static_cast<UINT>(((s.heightWord & ~kSizeWordAbsolute) * 72 + 127) / 254), FALSE);
    } else {
        SetDlgItemInt(d, IDC_COUNTER_HEIGHT, 100, FALSE);
    }
    g_counter.result = CounterDialogResult{};
    g_counter.result.marker = s.field.marker == '!' || s.field.marker == '"' ? s.field.marker : ' ';
    g_counter.result.params.options = p.options & kCounterLog;
    g_counter.result.locked = s.locked;
    EnableRepeatControls(d);
    const int radio = SourceRadio(g_counter.result.marker);
    CheckRadioButton(d, IDC_SOURCE_FIXED, IDC_SOURCE_OTHER, radio);
    ShowLinkedFieldList(d, radio);
    if (radio == IDC_SOURCE_OTHER) TakeLinkedFieldFromList(d, s.kind);
}

void ShowContent(HWND d, const std::string& content) {
    SetDlgItemTextA(d, IDC_COUNTER_CONTENT, content.substr(0, kValueChars).c_str());
}

// The counter barcode's content checks, in the order the operator meets
// them; each refusal shows why (or the corrected content) and keeps the
// dialog open.
bool BarcodeContentAccepted(HWND d, CounterDialogResult& r) {
    const int type = g_counter.setup.field.barType;
    CounterFieldServices& f = Fields();
    const bool checked = f.TakesCheckDigit(type);
    if (!f.ValidateBarcode(r.content)) {
        ShowValueMessage(d, 2, 300);
        if (checked && !f.CheckDigitRight(type, r.content)) {
            std::string fixed = r.content;
            ZeroFillMaskStars(fixed, r.mask);
            ShowContent(d, f.AppendBarcodeCheckDigit(type, fixed));
        }
        return false;
    }
    if (type == BC_INTERLEAVED_2OF5 && r.content.size() % 2 == 1) {
        const INT_PTR answer = RunInterleaveQuestion(d);
        if (answer == IDC_I25_ZERO_DIGIT) ShowContent(d, "0" + r.content);
        if (answer != IDC_I25_DUMMY_DIGIT) return false;
    }
    if (checked && !f.CheckDigitRight(type, r.content) && r.content.find("<<d") == std::string::npos) {
        if (DialogShellServices().AskYesNo(d, 2, 27) == IDYES) ShowContent(d, f.AppendBarcodeCheckDigit(type, r.content));
        return false;
    }
    return true;
}

bool OnCounterOk(HWND d) {
    const CounterDialogSetup& s = g_counter.setup;
    const bool barcode = s.kind == kKindCounterBarcode;
    CounterDialogResult r = g_counter.result;
    r.name = DlgText(d, IDC_COUNTER_NAME, kNameChars);
    r.mask = DlgText(d, IDC_COUNTER_MASK, kValueChars);
    r.content = DlgText(d, IDC_COUNTER_CONTENT, kValueChars);
    if (barcode) {
        BOOL ok = FALSE;
        r.height = static_cast<int>(GetDlgItemInt(d, IDC_COUNTER_HEIGHT, &ok, TRUE));
        if (!ok || r.height <= 0) {
            ShowValueMessage(d, 2, 23);
            return false;
        }
    }
    if (r.content.empty()) {
        ShowValueMessage(d, 2, barcode ? 25 : 26);
        return false;
    }
    if (barcode && !BarcodeContentAccepted(d, r)) return false;
    r.params.groupSize = static_cast<int>(GetDlgItemInt(d, IDC_COUNTER_GROUP, nullptr, FALSE));
    r.params.stepSize = static_cast<int>(GetDlgItemInt(d, IDC_COUNTER_STEP, nullptr, FALSE));
    NormaliseCounterParams(r.params);
    r.params.repeatMode = Checked(d, IDC_COUNTER_CYCLE) ? kRepeatGroup : kRepeatBatch;
    r.params.direction = Checked(d, IDC_COUNTER_DOWN) ? kDirectionDown : kDirectionUp;
    if (Checked(d, IDC_COUNTER_UPDATE_FILE)) r.params.options |= kCounterUpdateFile;
    if (Checked(d, IDC_COUNTER_GLOBAL)) r.params.options |= kCounterGlobal;
    if (Checked(d, IDC_COUNTER_CLEAR_AT_RESET)) r.params.options |= kCounterClearAtReset;
    if (!barcode) {
        r.textFlags = static_cast<std::uint8_t>((Checked(d, IDC_COUNTER_INVERSE) ? 0x01 : 0) |
                                                (Checked(d, IDC_COUNTER_NO_ZEROS) ? kTextNoLeadingZeros : 0));
        if (Checked(d, IDC_COUNTER_POINTS)) {
            const int points = static_cast<int>(GetDlgItemInt(d, IDC_COUNTER_POINT_SIZE, nullptr, FALSE));
            if (points < kMinPoints) {
                DialogShellServices().Beep();
                return false;
            }
            r.textFlags |= kTextSizeInPoints;
            r.heightWord = kSizeWordAbsolute + points * 254 / 72;
            r.widthWord = kSizeWordAbsolute;
            r.driverSizeCode = kDriverSizePoints;
        }
        // A printer font counts by itself: the driver gets the counter's record.
        if (s.fontNumber != 0) {
            DriverCounterRecord record = MakeDriverCounterRecord(r.params, (r.textFlags & kTextNoLeadingZeros) != 0);
            DialogPrintServices().DrvQueryPtr(&record, DQ_SET_COUNTER_FIELD);
        }
    }
    int index = s.editingIndex;
    if (!Fields().Apply(s, r, &index)) return false;
    g_counter.result = r;
    // The new value reaches the fields that refer to this counter.
    if (r.marker != '"' && !r.name.empty() && index >= 0) {
        const std::string value = (r.textFlags & kTextNoLeadingZeros) ? WithoutLeadingZeros(r.content) : r.content;
        ApplyFieldReferenceToAll(index, value, s.field.value);
        RecalcFieldFromReferences(1, index, true);
    }
    return true;
}

// The global counter's stored format and content, when the counter file has them.
void LoadCounterIntoDialog(HWND d, const std::string& section) {
    std::string value, format;
    if (!ReadCounterFromFile(section, value, format)) return;
    if (!format.empty()) SetDlgItemTextA(d, IDC_COUNTER_MASK, format.c_str());
    if (!value.empty()) SetDlgItemTextA(d, IDC_COUNTER_CONTENT, value.c_str());
}

INT_PTR CounterDlgProc(HWND d, UINT msg, WPARAM wp, LPARAM lp) {
    INT_PTR colour = 0;
    if (DialogColour(d, msg, wp, lp, 1, &colour)) return colour;
    switch (msg) {
    case WM_INITDIALOG:
        InitCounterDialog(d);
        return TRUE;
    case WM_NOTIFY:
        OnSpin(reinterpret_cast<const NMHDR*>(lp), g_counter.setup.kind == kKindCounterBarcode);
        return FALSE;
    case WM_COMMAND: {
        const int id = LOWORD(wp), code = HIWORD(wp);
        switch (id) {
        case IDC_COUNTER_GLOBAL:
            if (code == BN_CLICKED && Checked(d, IDC_COUNTER_GLOBAL)) {
                std::string name = DlgText(d, IDC_COUNTER_NAME, kNameChars);
                if (name.empty()) {
                    name = NewGlobalCounterName(ClockNow());
                    SetDlgItemTextA(d, IDC_COUNTER_NAME, name.c_str());
                }
                SetCheck(d, IDC_COUNTER_UPDATE_FILE, true);
                LoadCounterIntoDialog(d, name);
            }
            return TRUE;
        case IDC_COUNTER_CLEAR_AT_RESET:
            if (code == BN_CLICKED && Checked(d, IDC_COUNTER_CLEAR_AT_RESET)) SetCheck(d, IDC_COUNTER_UPDATE_FILE, true);
            return TRUE;
        case IDC_SOURCE_FIXED:
        case IDC_SOURCE_PROMPTED:
        case IDC_SOURCE_OTHER:
            if (code == BN_CLICKED) {
                g_counter.result.marker = static_cast<char>(id);
                CheckRadioButton(d, IDC_SOURCE_FIXED, IDC_SOURCE_OTHER, id);
                ShowLinkedFieldList(d, id);
            }
            return TRUE;
        case IDC_COUNTER_LINKED:
            if (code == CBN_SELCHANGE) TakeLinkedFieldFromList(d, g_counter.setup.kind);
            return TRUE;
        case IDC_COUNTER_HELP:
            PostMessageA(GetParent(d), WM_COMMAND, 200, 0);
            return TRUE;
        case IDOK:
            if (OnCounterOk(d)) EndDialog(d, 1);
            return TRUE;
        case IDCANCEL:
            EndDialog(d, 0);
            return TRUE;
        default:
            break;
        }
        break;
    }
    default:
        break;
    }
    return FALSE;
}

}  // namespace

void SetCounterFieldServices(CounterFieldServices* services) { g_fieldServices.Install(services); }
CounterFieldServices& CounterFields() { return g_fieldServices.Get(); }

void EnableRepeatControls(HWND dialog) {
    const BOOL enable = DialogPrintServices().DrvQuery(0, DQ_NO_COUNTER_GROUPS) == 0;
    EnableWindow(GetDlgItem(dialog, IDC_COUNTER_GROUP), enable);
    EnableWindow(GetDlgItem(dialog, IDC_COUNTER_CYCLE), enable);
}

void ShowLinkedFieldList(HWND dialog, int source) {
    HWND combo = GetDlgItem(dialog, IDC_COUNTER_LINKED);
    HWND name = GetDlgItem(dialog, IDC_COUNTER_NAME);
    if (source != IDC_SOURCE_OTHER) {
        EnableWindow(name, TRUE);
        ShowWindow(name, SW_SHOW);
        ShowWindow(combo, SW_HIDE);
        return;
    }
    EnableWindow(name, FALSE);
    ShowWindow(name, SW_HIDE);
    ShowWindow(combo, SW_SHOW);
    SendMessageA(combo, CB_RESETCONTENT, 0, 0);
    if (FieldTable* t = GetFieldTable()) {
        for (int i = 0; i < t->Count(); ++i) {
            FieldView f;
            if (!t->Read(i, f) || !f.inUse || f.name.empty() || f.name[0] == '&') continue;
            std::string n = f.name.substr(0, 14);
            SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(n.c_str()));
        }
    }
    std::string current = DlgText(dialog, IDC_COUNTER_NAME, kNameChars);
    if (!current.empty() && current[0] == '&')
        SendMessageA(combo, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(current.c_str() + 1));
}

void TakeLinkedFieldFromList(HWND dialog, int kind) {
    HWND combo = GetDlgItem(dialog, IDC_COUNTER_LINKED);
    auto sel = SendMessageA(combo, CB_GETCURSEL, 0, 0);
    if (sel == CB_ERR) return;
    char name[64] = "";
    if (SendMessageA(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(sel), 0) >= static_cast<LRESULT>(sizeof name)) return;
    SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(name));
    std::string linked = std::string("&") + name;
    SetDlgItemTextA(dialog, IDC_COUNTER_NAME, linked.substr(0, kNameChars).c_str());
    int index = FindFieldInExpression(name);
    std::string value = GetFieldValue(kind == kKindCounterBarcode ? 2 : 1, 155, index, nullptr, nullptr);
    std::string mask = DlgText(dialog, IDC_COUNTER_MASK, kValueChars);
    SetDlgItemTextA(dialog, IDC_COUNTER_CONTENT, FillInputMask(mask, value).substr(0, kValueChars).c_str());
}

INT_PTR CALLBACK AutoTextDlgProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_INITDIALOG) g_counter.setup.kind = kKindCounterText;
    return CounterDlgProc(dialog, msg, wp, lp);
}

INT_PTR CALLBACK AutoBarDlgProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_INITDIALOG) g_counter.setup.kind = kKindCounterBarcode;
    return CounterDlgProc(dialog, msg, wp, lp);
}

INT_PTR RunCounterDialog(HWND owner, const CounterDialogSetup& setup, CounterDialogResult* result) {
    g_counter.setup = setup;
    const bool barcode = setup.kind == kKindCounterBarcode;
    DialogTemplate t = CounterTemplate(barcode);
    INT_PTR r = DialogBoxIndirectParamA(GetModuleHandleA(nullptr), t.Get(), owner,
                                        barcode ? AutoBarDlgProc : AutoTextDlgProc, 0);
    if (r == 1 && result) *result = g_counter.result;
    return r;
}

void SetEditTextWithMask(HWND dialog, int control, const std::string& mask, const std::string& text) {
    std::string m = mask, t = text;
    FitTextToMask(m, t);
    FieldLayoutServices().SetFormatCharsOnControl(dialog, control, m.c_str());
    SetDlgItemTextA(dialog, control, "");
    SetDlgItemTextA(dialog, control, t.c_str());
}

// ---- INTERLEAVE2_5 ----

namespace {

const DialogTextItem kInterleaveTexts[] = {{0, 8900},           {IDC_I25_DUMMY_DIGIT, 8901}, {0x7101, 8902},
                                           {0x7102, 8903},      {0x7103, 8904},              {0x7104, 8905},
                                           {IDC_I25_ZERO_DIGIT, 8906}, {IDCANCEL, 20041}};

INT_PTR CALLBACK InterleaveDlgProc(HWND d, UINT msg, WPARAM wp, LPARAM lp) {
    INT_PTR colour = 0;
    if (DialogColour(d, msg, wp, lp, 1, &colour)) return colour;
    switch (msg) {
    case WM_INITDIALOG:
        Localise(d, kInterleaveTexts, static_cast<int>(sizeof kInterleaveTexts / sizeof kInterleaveTexts[0]));
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wp) == IDC_I25_ZERO_DIGIT || LOWORD(wp) == IDC_I25_DUMMY_DIGIT || LOWORD(wp) == IDCANCEL) {
            EndDialog(d, LOWORD(wp));
            return TRUE;
        }
        break;
    default:
        break;
    }
    return FALSE;
}

}  // namespace

INT_PTR RunInterleaveQuestion(HWND owner) {
    DialogTemplate t("Interleave 2/5 WARNING", 240, 110);
    t.Label(0x7101, "Interleaved 2 of 5 codes an even number of digits.", 7, 7, 226, 10)
        .Label(0x7102, "This content has an odd number of digits.", 7, 19, 226, 10)
        .Label(0x7103, "A zero can be put in front of it,", 7, 31, 226, 10)
        .Label(0x7104, "or the printer adds a dummy digit.", 7, 43, 226, 10)
        .Button(IDC_I25_ZERO_DIGIT, "Insert Zero Digit", 7, 88, 70, 14, BS_DEFPUSHBUTTON)
        .Button(IDC_I25_DUMMY_DIGIT, "Insert Dummy Digit", 84, 88, 76, 14)
        .Button(IDCANCEL, "Cancel", 167, 88, 66, 14);
    return DialogBoxIndirectParamA(GetModuleHandleA(nullptr), t.Get(), owner, InterleaveDlgProc, 0);
}

// ---- INFOAUTONUM ----

namespace {

struct ReasonBox {
    unsigned bit;
    int box;
    const char* caption;
};
const ReasonBox kReasons[] = {
    {0x0001, 3105, "Printer has not autonumber fascilities"},
    {0x0002, 3106, "Mulitple labels pr. side"},
    {0x0004, 3107, "Bitmaps destroys auto operation"},
    {0x0008, 3108, "Printer cannot group numbering"},
    {0x0010, 3109, "Printer does not support date/time fields"},
    {0x0020, 3110, "True Type font in autofield"},
    {0x0040, 3111, "Auto barcode prints as bitmap"},
    {0x0080, 3112, "Too many digits in autofield"},
    {0x1000, 3112, nullptr},
    {0x0100, 3113, "Too many fields"},
    {0x0200, 3114, "Database field"},
    {0x0400, 3115, "Non-digits not legal in autofields"},
    {0x0800, 3116, "Printer has no barcode counting with checkdigits"},
    {0x2000, 3117, "Printer cannot count EAN128 AI-00 serial number"},
};
const DialogTextItem kInfoTexts[] = {{0, 7850},    {3100, 7851}, {3101, 7852}, {3102, 7853}, {3105, 7854},
                                     {3106, 7855}, {3107, 7856}, {3108, 7857}, {3109, 7858}, {3110, 7859},
                                     {3111, 7860}, {3112, 7861}, {3113, 7862}, {3114, 7863}, {3115, 7864},
                                     {3116, 7865}, {3117, 7866}, {IDOK, 20040}};

AutoNumInfo g_info;

// The boxes only show the state.
void ShowInfoState(HWND d) {
    int main = !g_info.labelOpen || !g_info.hasVariableFields ? IDC_AUTOINFO_NONE
               : g_info.printerCanCount                       ? IDC_AUTOINFO_PRINTER
                                                              : IDC_AUTOINFO_SOFTWARE;
    for (int id = IDC_AUTOINFO_NONE; id <= IDC_AUTOINFO_SOFTWARE; ++id) SetCheck(d, id, id == main);
    const bool has3117 = GetDlgItem(d, 3117) != nullptr;
    for (int box = 3105; box <= 3117; ++box) SetCheck(d, box, false);
    if (main != IDC_AUTOINFO_SOFTWARE) return;
    for (const ReasonBox& r : kReasons)
        if (g_info.reasonBits & r.bit) SetCheck(d, AutoNumReasonBox(r.bit, has3117), true);
}

}  // namespace

int AutoNumReasonBox(unsigned bit, bool dialogHas3117) {
    for (const ReasonBox& r : kReasons)
        if (r.bit == bit) return r.box == 3117 && !dialogHas3117 ? 3112 : r.box;
    return 0;
}

INT_PTR CALLBACK AutoNumInfoDlgProc(HWND d, UINT msg, WPARAM wp, LPARAM lp) {
    INT_PTR colour = 0;
    if (DialogColour(d, msg, wp, lp, 1, &colour)) return colour;
    switch (msg) {
    case WM_INITDIALOG:
        Localise(d, kInfoTexts, static_cast<int>(sizeof kInfoTexts / sizeof kInfoTexts[0]));
        ShowInfoState(d);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL) {
            EndDialog(d, 1);
        } else if (HIWORD(wp) == BN_CLICKED) {
            ShowInfoState(d);
        }
        return TRUE;
    default:
        break;
    }
    return FALSE;
}

INT_PTR RunAutoNumInfoDialog(HWND owner, const AutoNumInfo& info) {
    g_info = info;
    DialogTemplate t("Auto Numbering Information", 250, 230);
    t.Check(IDC_AUTOINFO_NONE, "No auto field on label", 7, 7, 230, 10)
        .Check(IDC_AUTOINFO_PRINTER, "Printer can autonumber", 7, 19, 230, 10)
        .Check(IDC_AUTOINFO_SOFTWARE, "The software will do the autonumbering, because:", 7, 31, 236, 10);
    int y = 45;
    for (const ReasonBox& r : kReasons) {
        if (!r.caption) continue;
        t.Check(r.box, r.caption, 17, y, 226, 10);
        y += 12;
    }
    t.Button(IDOK, "OK", 96, y + 6, 58, 14, BS_DEFPUSHBUTTON);
    return DialogBoxIndirectParamA(GetModuleHandleA(nullptr), t.Get(), owner, AutoNumInfoDlgProc, 0);
}

}  // namespace tg
