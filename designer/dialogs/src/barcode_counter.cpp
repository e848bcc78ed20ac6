/*
 * Moves a counter barcode's settings between the kind data and the dialog's own controls. The
 * settings are 16-bit words at fixed offsets of sourceHead plus a label number and an option byte;
 * reading and writing both go through CounterParams, so the layout is known in one place. The
 * barcode dialog fills name, content and mask first, then has the counter's controls initialised,
 * offers commands here before handling them itself, and has the controls stored just before it
 * builds the field.
 */
#include "barcode_counter.h"

#include <commctrl.h>

#include <algorithm>
#include <string>

#include "dialog_common.h"
#include "tg_barcode_res.h"
#include "tg_bytes.h"
#include "tg_clock.h"
#include "tg_counters.h"
#include "tg_value_dialogs.h"

namespace tg {
namespace {

constexpr int kNameChars = 13;
constexpr int kValueChars = 77;
constexpr int kHelpCommand = 200;  // Help of the main window
// Offsets of the counter's words in the source head.
constexpr int kGroupAt = 0, kRepeatAt = 2, kStepAt = 6, kDirectionAt = 8;

bool Checked(HWND d, int id) { return IsDlgButtonChecked(d, id) == BST_CHECKED; }
void Check(HWND d, int id, bool on) { CheckDlgButton(d, id, on ? BST_CHECKED : BST_UNCHECKED); }

struct OptionBox {
    int box;
    std::uint8_t bit;
};
// Initialising and storing both walk this table, so an option added here is shown and saved. An
// option bit without a box has to be kept by hand in StoreCounterBarcodeControls.
const OptionBox kOptionBoxes[] = {{IDC_BAR_COUNTER_UPDATE_FILE, kCounterUpdateFile},
                                  {IDC_BAR_COUNTER_GLOBAL, kCounterGlobal},
                                  {IDC_BAR_COUNTER_CLEAR, kCounterClearAtReset}};

struct SpinBox {
    int arrows, edit;
};
const SpinBox kSpins[] = {{IDC_BAR_COUNTER_GROUP_SPIN, IDC_BAR_COUNTER_GROUP},
                          {IDC_BAR_COUNTER_STEP_SPIN, IDC_BAR_COUNTER_STEP}};
constexpr int kMaxCount = 0xFFFF;  // the counter's words

// A marker other than '!' and '"' falls back to the fixed source.
int SourceRadio(char marker) { return marker == '!' ? IDC_BAR_SRC_VARIABLE : marker == '"' ? IDC_BAR_SRC_OTHER : IDC_BAR_SRC_FIXED; }

// "Global" on: an unnamed counter gets a name of the clock's minute and
// second, and the counter file's value and format of that name come in.
void SwitchGlobalOn(HWND d) {
    std::string name = DlgText(d, IDC_BAR_NAME, kNameChars);
    if (name.empty()) {
        name = NewGlobalCounterName(ClockNow());
        SetDlgItemTextA(d, IDC_BAR_NAME, name.c_str());
    }
    // Set before the file is read, so updating stays on even when the file has no counter of that
    // name.
    Check(d, IDC_BAR_COUNTER_UPDATE_FILE, true);
    std::string value, format;
    if (!ReadCounterFromFile(name, value, format)) return;
    // An empty format or value leaves what the operator has in the control.
    if (!format.empty()) SetDlgItemTextA(d, IDC_BAR_MASK, format.c_str());
    if (!value.empty()) SetDlgItemTextA(d, IDC_BAR_CONTENT, value.c_str());
}

}  // namespace

CounterParams CounterParamsOf(const BarcodeKindData& b) {
    CounterParams p;
    p.groupSize = GetU16LE(b.sourceHead + kGroupAt);
    p.repeatMode = GetU16LE(b.sourceHead + kRepeatAt);
    p.stepSize = GetU16LE(b.sourceHead + kStepAt);
    p.direction = GetU16LE(b.sourceHead + kDirectionAt);
    p.labelNumber = b.counterLabelNumber;
    p.options = b.counterOptions;
    return p;
}

// The casts keep the low 16 bits: a group size of 70000 would be stored as 4464. Counts must
// therefore be limited before they come here.
void SetCounterParams(BarcodeKindData& b, const CounterParams& p) {
    PutU16LE(b.sourceHead + kGroupAt, static_cast<std::uint16_t>(p.groupSize));
    PutU16LE(b.sourceHead + kRepeatAt, static_cast<std::uint16_t>(p.repeatMode));
    PutU16LE(b.sourceHead + kStepAt, static_cast<std::uint16_t>(p.stepSize));
    PutU16LE(b.sourceHead + kDirectionAt, static_cast<std::uint16_t>(p.direction));
    b.counterLabelNumber = static_cast<std::uint16_t>(p.labelNumber);
    b.counterOptions = p.options;
}

void InitCounterBarcodeControls(HWND d, const BarcodeKindData& b) {
    CounterParams p = CounterParamsOf(b);
    // Works on the local copy, so showing the dialog does not alter the kind data.
    NormaliseCounterParams(p);
    // The arrows step group and step size by one.
    for (const SpinBox& spin : kSpins) {
        HWND arrows = GetDlgItem(d, spin.arrows);
        SendMessageA(arrows, UDM_SETBUDDY, reinterpret_cast<WPARAM>(GetDlgItem(d, spin.edit)), 0);
        // The range binds the arrows but not typing, which is why storing limits the number again.
        SendMessageA(arrows, UDM_SETRANGE32, 1, kMaxCount);
    }
    SetDlgItemInt(d, IDC_BAR_COUNTER_GROUP, static_cast<UINT>(p.groupSize), FALSE);
    SetDlgItemInt(d, IDC_BAR_COUNTER_STEP, static_cast<UINT>(p.stepSize), FALSE);
    CheckRadioButton(d, IDC_BAR_COUNTER_BATCH, IDC_BAR_COUNTER_CYCLE,
                     p.repeatMode == kRepeatGroup ? IDC_BAR_COUNTER_CYCLE : IDC_BAR_COUNTER_BATCH);
    CheckRadioButton(d, IDC_BAR_COUNTER_UP, IDC_BAR_COUNTER_DOWN,
                     p.direction == kDirectionDown ? IDC_BAR_COUNTER_DOWN : IDC_BAR_COUNTER_UP);
    for (const OptionBox& o : kOptionBoxes) Check(d, o.box, (p.options & o.bit) != 0);
    if ((p.options & kCounterClearAtReset) && CounterFields().ResetDue()) {
        // The reset is due: the counter's digits start from zeros.
        std::string content = DlgText(d, IDC_BAR_CONTENT, kValueChars);
        ReplaceFormatChars(content, DlgText(d, IDC_BAR_MASK, kValueChars));
        SetDlgItemTextA(d, IDC_BAR_CONTENT, content.c_str());
    }
    EnableRepeatControls(d);
    ShowLinkedFieldList(d, SourceRadio(b.marker));
}

bool CounterBarcodeCommand(HWND d, int id, int code) {
    switch (id) {
    case IDC_BAR_COUNTER_GLOBAL:
        // Acts on switching on; switching off leaves the name, the texts and the update option as
        // they are.
        if (code == BN_CLICKED && Checked(d, IDC_BAR_COUNTER_GLOBAL)) SwitchGlobalOn(d);
        return true;
    case IDC_BAR_COUNTER_CLEAR:
        // Clearing at reset brings file updating with it, and unchecking it later does not take
        // that back.
        if (code == BN_CLICKED && Checked(d, IDC_BAR_COUNTER_CLEAR)) Check(d, IDC_BAR_COUNTER_UPDATE_FILE, true);
        return true;
    case IDC_BAR_COUNTER_LINKED:
        if (code == CBN_SELCHANGE) TakeLinkedFieldFromList(d, kKindCounterBarcode);
        return true;
    case IDC_BAR_INFO:  // "Help..." here
        // Posted, so the main window handles it after this command has returned.
        PostMessageA(GetParent(d), WM_COMMAND, kHelpCommand, 0);
        return true;
    case IDC_BAR_SRC_FIXED: case IDC_BAR_SRC_VARIABLE: case IDC_BAR_SRC_OTHER:
        ShowLinkedFieldList(d, id);
        return false;  // the barcode dialog follows the source too
    default: return false;
    }
}

void StoreCounterBarcodeControls(HWND d, BarcodeKindData& b) {
    // Starts from the stored parameters so that the label number, which has no control here,
    // survives.
    CounterParams p = CounterParamsOf(b);
    // A number beyond the counter's 16-bit word is taken as its largest.
    auto count = [d](int id) { return static_cast<int>(std::min<UINT>(GetDlgItemInt(d, id, nullptr, FALSE), kMaxCount)); };
    p.groupSize = count(IDC_BAR_COUNTER_GROUP);
    p.stepSize = count(IDC_BAR_COUNTER_STEP);
    NormaliseCounterParams(p);
    p.repeatMode = Checked(d, IDC_BAR_COUNTER_CYCLE) ? kRepeatGroup : kRepeatBatch;
    p.direction = Checked(d, IDC_BAR_COUNTER_DOWN) ? kDirectionDown : kDirectionUp;
    // The log bit has no box in this dialog, so it is kept while the other bits are rebuilt from
    // the boxes.
    p.options &= kCounterLog;
    for (const OptionBox& o : kOptionBoxes)
        if (Checked(d, o.box)) p.options |= o.bit;
    SetCounterParams(b, p);
}

}  // namespace tg
