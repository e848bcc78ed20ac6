// The print-time data entry panel: built when print mode starts, one row
// per prompted field; the typed values go into the field records before a
// print, and every field gets its own record back when the panel closes.
#include "tg_data_entry.h"

#include "tg_seam.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "labfield.h"
#include "tg_date_macros.h"
#include "tg_field_dialogs.h"
#include "tg_model.h"
#include "tg_references.h"
#include "tg_text_dialogs.h"

namespace tgprint {
namespace {

// Lets an operator type the values of prompted fields beside the label and carries them between
// entry windows and field records. Opening the panel measures the fields, copies what print mode
// may change and creates the entries; leaving an entry, or collecting all of them before a print,
// writes the text back and recalculates linked fields. Closing turns the label back and restores
// the copies. The functions share the single g_panel and find fields by table index, since the
// table may move. Structured barcodes and Codablock F fields go through StructuredEntries,
// everything else of the program through DataEntryShell.
tg::Seam<DataEntryShell> g_shell{"DataEntryShell"};
tg::Seam<StructuredEntries> g_structured{"StructuredEntries"};

// Barcode types whose accept-all positions take digits only.
bool DigitBarType(int type) {
    return (type >= 100 && type <= 106) || (type >= 109 && type <= 113) || (type >= 115 && type <= 119);
}
// Barcode types whose entry types Code 128 function characters.
bool FunctionKeyBarType(int type) { return type == 113 || type == 120; }

// The most characters a barcode's value slot holds.
constexpr int kBarcodeTextMax = 77;
// A structured barcode (text flag at KindData 14).
constexpr std::uint8_t kStructuredFlag = 0x08;
// Counter texts that pass their value on without leading zeros.
constexpr std::uint8_t kNoLeadingZeros = 0x02;
// Counters kept in the label file keep the value they reached.
constexpr std::uint8_t kKeptInFile = 0x01;

// One field as it stood when the panel opened. Position, rotation, picture and Codablock text lie
// outside the KindData, so each is kept beside it. The bitmap is the record's own copy until
// CloseDataEntryPanel hands it to the field.
struct DataEntryRecord {
    int field = -1;
    tg::KindData kd{};
    std::int32_t left = 0, top = 0, right = 0, bottom = 0, anchorX = 0, anchorY = 0;
    std::int16_t rotation = 0;
    HBITMAP bitmap = nullptr;  // a free-angle text's turned picture
    std::string data;          // a Codablock F field's data text
};

struct DataEntryPanel {
    HWND window = nullptr;
    int charWidth = 8, rowHeight = 16;
    int nameWidth = 0, valueWidth = 0;
    int rotation = 0;
    // prompted counts fields, made counts the windows created for them; a structured field can add
    // several to made.
    int prompted = 0, made = 0;
    HWND first = nullptr;
    // built says that records hold copies to be restored, active that the panel is shown and its
    // commands are obeyed. Closing clears active first, while the copies are still needed.
    bool active = false, built = false;
    // current is the field whose entry has the focus, pendingCheck the field left with a wrong
    // check digit, to be asked about when the next entry gains the focus; -1 means none.
    int current = -1, pendingCheck = -1;
    // Set while the code itself moves the focus or shows a question, so that OnCommand ignores the
    // focus notifications this causes.
    bool inFocusChange = false;
    std::vector<DataEntryRecord> records;
    // What each entry showed when it and its field last agreed: an entry
    // the operator has not changed since leaves its field as another
    // program may have set it.
    std::map<HWND, std::string> synced;
};
DataEntryPanel g_panel;

// A third of a row is left as spacing: a row height of 16 gives a pitch of 21, and the entry
// window in it is 17 high.
int RowPitch() { return g_panel.rowHeight * 4 / 3; }

tg::FieldRecord* Table() { return tg::Model().tablePtr; }
int Slots() { return tg::Model().slotCount; }

bool IsTextKind(int kind) { return kind == tg::kKindText || kind == tg::kKindCounterText; }
bool IsBarcodeKind(int kind) { return kind == tg::kKindBarcode || kind == tg::kKindCounterBarcode; }

template <std::size_t N>
std::string SlotText(const char (&slot)[N]) {
    // strnlen keeps the read inside a slot that is filled to its last byte without a terminator.
    return std::string(slot, strnlen(slot, N));
}
template <std::size_t N>
void SetSlotText(char (&slot)[N], const std::string& text) {
    std::memset(slot, 0, N);
    // Text longer than the slot is cut at N - 1 characters, so the zero left by memset always ends
    // it.
    std::memcpy(slot, text.data(), std::min(text.size(), N - 1));
}

// The field's name, mask and value slots (texts and barcodes share them).
std::string NameOf(const tg::FieldRecord& f) { return SlotText(f.kd.common.name); }
std::string MaskOf(const tg::FieldRecord& f) { return SlotText(f.kd.text.mask); }
std::string ValueOf(const tg::FieldRecord& f) { return SlotText(f.kd.text.value); }
bool IsStructured(const tg::FieldRecord& f) {
    return (IsBarcodeKind(f.kind) && (f.kd.barcode.flags & kStructuredFlag)) || f.kind == tg::kKindCodablock;
}
// The record holds the window handle in 32 bits. That is enough on 64-bit Windows too, where
// window handles carry only 32 significant bits.
HWND EntryOf(const tg::FieldRecord& f) { return f.entryWindow ? static_cast<HWND>(ULongToHandle(f.entryWindow)) : nullptr; }

std::string WindowText(HWND w) {
    char text[260] = {};
    GetWindowTextA(w, text, sizeof text);
    return text;
}

bool IsLabField(HWND w) {
    char cls[32] = {};
    GetClassNameA(w, cls, sizeof cls);
    return lstrcmpiA(cls, LABFIELD_CLASS) == 0;
}

void SelectAll(HWND w) {
    // A LABFIELD control is left alone here; MoveToNextEntry places the caret in one with a click
    // instead.
    if (!IsLabField(w)) SendMessageA(w, EM_SETSEL, 0, -1);
}

// The mask characters a field's name gives: its first three characters as
// far as each is a format character.
struct NameMaskChars {
    char m1 = 0, m2 = 0, m3 = 0;
};
// m2 falls back to m1 when the second character is no format character, so ApplyInputMask then
// leaves the m1 positions as they are. m3 is set only when all of the first three are format
// characters; 0 means there is none.
NameMaskChars NameMask(const std::string& name) {
    DataEntryShell& shell = EntryShell();
    NameMaskChars c;
    if (name.empty() || !shell.IsFormatCharOrQuote(static_cast<unsigned char>(name[0]))) return c;
    c.m1 = name[0];
    c.m2 = name.size() > 1 && shell.IsFormatCharOrQuote(static_cast<unsigned char>(name[1])) ? name[1] : c.m1;
    if (name.size() > 2 && name[1] == c.m2 && shell.IsFormatCharOrQuote(static_cast<unsigned char>(name[2])))
        c.m3 = name[2];
    return c;
}

// The name without its leading format characters.
std::string ShownName(const std::string& name) {
    std::size_t at = 0;
    while (at < name.size() && EntryShell().IsFormatCharOrQuote(static_cast<unsigned char>(name[at]))) ++at;
    return name.substr(at);
}

bool WrongCheckDigit(const tg::FieldRecord& f, const std::string& text) {
    if (!IsBarcodeKind(f.kind)) return false;
    std::string expanded = text;
    // A text with date codes has no final digits yet, so it is never reported as wrong. The codes
    // are expanded in a copy, and the check below gets the text as typed.
    if (tg::ExpandDateCodes(expanded)) return false;
    const tg::BarcodeKindData& b = f.kd.barcode;
    return EntryShell().WrongCheckDigit(b.barType, b.checkDigit, b.symbologyOptions, text);
}

void InvertField(int index) {
    if (index < 0 || index >= Slots() || !Table()) return;
    const tg::FieldRecord& f = Table()[index];
    EntryShell().InvertFieldOnView(RECT{f.left, f.top, f.right, f.bottom});
}

// Builds the entry of an unstructured field. The field index becomes the control id, and synced
// starts with what the window really shows rather than the field's value, because CopyBackField
// later compares window text with window text.
HWND CreateFieldEntryWindow(bool isBarcode, int x, int y, const tg::FieldRecord& f, int index) {
    const tg::FormatChars chars = tg::GetFormatChars();
    const EntryForm form = EntryFormOf(NameOf(f), MaskOf(f), ValueOf(f), isBarcode, f.kd.barcode.barType, chars);
    EntryWindowSpec spec;
    spec.x = x, spec.y = y;
    spec.mask = form.mask;
    spec.value = ValueOf(f);
    spec.id = index;
    spec.limit = isBarcode ? kBarcodeTextMax : kEntryTextMax;
    spec.functionKeys = isBarcode && FunctionKeyBarType(f.kd.barcode.barType);
    HWND w = CreateEntryWindow(spec);
    if (w) g_panel.synced[w] = WindowText(w);
    return w;
}

void MeasureFont() {
    DataEntryPanel& p = g_panel;
    HDC dc = GetDC(p.window);
    if (!dc) return;
    HGDIOBJ old = SelectObject(dc, EntryShell().PanelFont());
    TEXTMETRICA tm{};
    if (GetTextMetricsA(dc, &tm)) {
        // The widest character of the font is used, so a column of n such widths holds any n
        // characters. Without a device context the defaults of 8 and 16 stay.
        p.charWidth = tm.tmMaxCharWidth > 0 ? tm.tmMaxCharWidth : 8;
        p.rowHeight = tm.tmHeight + tm.tmExternalLeading + 4 * GetSystemMetrics(SM_CYBORDER);
    }
    SelectObject(dc, old);
    ReleaseDC(p.window, dc);
}

void PlacePanel() {
    DataEntryPanel& p = g_panel;
    if (!p.window) return;
    // An inactive panel is hidden and shrunk to nothing, so it covers no part of the view.
    if (!p.active) {
        SetWindowPos(p.window, nullptr, 0, 0, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
        return;
    }
    const RECT view = EntryShell().ViewClientRect();
    const int width = p.nameWidth + p.valueWidth;
    // The panel sits at the right edge over the full height of the view: with a view from 0 to
    // 1000 and a width of 300 it starts at 700.
    SetWindowPos(p.window, nullptr, view.right - width, view.top, width, view.bottom - view.top,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

// Works in two passes over the table, since the columns must be measured over all prompted fields
// before the first window can be placed. Returns 1 when at least one entry window was made; each
// way out after the lock releases it.
int BuildDataEntryPanel() {
    DataEntryPanel& p = g_panel;
    tg::ModelState& m = tg::Model();
    MeasureFont();
    // Remembered so that CloseDataEntryPanel can turn the label back to the orientation the saved
    // positions belong to.
    p.rotation = EntryShell().ViewRotation();
    if (!m.table || !tg::FieldTableLock(m.table)) return 0;
    Structured().BuildEntryTable();
    int longestName = 0, longestValue = 0;
    p.prompted = 0;
    for (int i = 0; i < Slots(); ++i) {
        tg::FieldRecord& f = Table()[i];
        if (!f.inUse || !IsPromptedField(i, f)) continue;
        ++p.prompted;
        if (IsStructured(f)) {
            int name = 0, value = 0;
            Structured().ElementWidths(i, &name, &value);
            longestName = std::max(longestName, name);
            longestValue = std::max(longestValue, value);
            continue;
        }
        // The value is as long as its mask, padded with blanks.
        std::string value = ValueOf(f);
        const std::string mask = MaskOf(f);
        if (value.size() < mask.size()) {
            value.resize(mask.size(), ' ');
            SetSlotText(f.kd.text.value, value);
        }
        longestValue = std::max(longestValue, mask.empty() ? kPlainEntryChars : static_cast<int>(mask.size()));
        longestName = std::max(longestName, static_cast<int>(NameOf(f).size()));
    }
    if (!p.prompted) {
        tg::FieldTableUnlock(m.table);
        return 0;
    }
    p.nameWidth = (longestName + 2) * p.charWidth;
    // The two extra characters leave room for the border and a margin. With a longest mask of 12
    // and a character width of 8 the column is 112 wide, while the masked entry itself takes 13 *
    // 8 = 104.
    p.valueWidth = (longestValue + 2) * p.charWidth;
    p.records.clear();
    p.made = 0;
    p.first = nullptr;
    int row = 0;
    for (int i = 0; i < Slots(); ++i) {
        tg::FieldRecord& f = Table()[i];
        if (!f.inUse || !IsPromptedField(i, f)) continue;
        DataEntryRecord r;
        r.field = i;
        // The copy must be taken before the field's entry exists, because from then on typed
        // values can reach the record.
        r.kd = f.kd;
        r.left = f.left, r.top = f.top, r.right = f.right, r.bottom = f.bottom;
        r.anchorX = f.anchorX, r.anchorY = f.anchorY;
        r.rotation = f.rotation;
        if (f.kind == tg::kKindCodablock) r.data = tg::FieldTextBlock(f.longData);
        // The turned picture is duplicated, since the field's own bitmap may be replaced while the
        // panel is open. CopyImage with zero width and height keeps the original size.
        if (f.kind == tg::kKindText && tg::IsFreeAngle(f.rotation) && f.cachedBitmap)
            r.bitmap = static_cast<HBITMAP>(
                CopyImage(static_cast<HBITMAP>(ULongToHandle(f.cachedBitmap)), IMAGE_BITMAP, 0, 0, 0));
        HWND entry = nullptr;
        if (IsStructured(f)) {
            // row goes in by address because one structured field can fill several rows. OnPaint
            // passes its row to PaintCaptions the same way, and both must advance alike or the
            // captions drift away from their boxes.
            const int made = Structured().CreateEntryControls(i, p.window, p.nameWidth, row * RowPitch(), RowPitch(), &row);
            p.made += made;
            if (made && !p.first) p.first = GetDlgItem(p.window, Structured().FirstEntryControl(i));
        } else {
            entry = CreateFieldEntryWindow(IsBarcodeKind(f.kind), p.nameWidth, row * RowPitch(), f, i);
            ++row;
        }
        // The table may have moved while the window was made.
        tg::FieldRecord& again = Table()[i];
        // Stays 0 for a structured field, whose controls are found by their ids through
        // StructuredEntries instead.
        again.entryWindow = entry ? HandleToULong(entry) : 0;
        if (entry) {
            ++p.made;
            if (!p.first) p.first = entry;
        }
        p.records.push_back(r);
    }
    tg::FieldTableUnlock(m.table);
    p.built = true;
    // With no window made there is nothing to edit or restore: the bitmap copies are released and
    // built is cleared, so CloseDataEntryPanel returns at once.
    if (!p.made) {
        for (DataEntryRecord& r : p.records)
            if (r.bitmap) DeleteObject(r.bitmap);
        p.records.clear();
        p.built = false;
    }
    return p.made ? 1 : 0;
}

// Looks for the handle among the fields' entries first, then asks StructuredEntries by control id.
// Returns -1 for a control that belongs to no field.
int FieldOfControl(HWND w) {
    if (!w || !Table()) return -1;
    for (int i = 0; i < Slots(); ++i)
        if (Table()[i].inUse && Table()[i].entryWindow && EntryOf(Table()[i]) == w) return i;
    int owner = -1;
    if (Structured().OwnsControl(GetDlgCtrlID(w), &owner)) return owner;
    return -1;
}

// The entry's text into its field; bad becomes 1 for a wrong check digit
// (or a refused element). A structured field takes the element box given.
void CopyBackField(int index, int* bad, HWND box = nullptr) {
    if (index < 0 || index >= Slots() || !Table()) return;
    tg::FieldRecord& f = Table()[index];
    HWND entry = EntryOf(f);
    if (IsStructured(f)) {
        // The rectangle is copied by value because storing may change the record or move the
        // table, which would leave f unusable afterwards.
        const RECT before{f.left, f.top, f.right, f.bottom};
        const bool stored = box ? Structured().StoreEntry(GetDlgCtrlID(box)) : Structured().StoreFieldEntries(index);
        if (!stored && bad) *bad = 1;
        EntryShell().InvalidateFieldRect(before);
        return;
    }
    if (!entry) return;
    const RECT before{f.left, f.top, f.right, f.bottom};
    std::string text = WindowText(entry);
    if (IsTextKind(f.kind) && text.size() > static_cast<std::size_t>(kEntryTextMax)) text.resize(kEntryTextMax);
    // A wrong check digit only raises bad; the text is stored all the same. The test stands before
    // the comparison with synced, so an unchanged wrong entry is still reported at each
    // collection.
    if (!IsTextKind(f.kind) && WrongCheckDigit(f, text) && bad) *bad = 1;
    const auto known = g_panel.synced.find(entry);
    if (known != g_panel.synced.end() && known->second == text) return;
    g_panel.synced[entry] = text;
    // Fields that refer to this counter are changed from the old value to the new one, so the old
    // value has to be read before SetFieldValueAt overwrites it. With "0041" stored and "0042"
    // typed, the references go from "41" to "42". The strings are rebuilt from c_str() because
    // stripping in place leaves their size unchanged.
    if (f.kind == tg::kKindCounterText && (f.kd.text.flags & kNoLeadingZeros) && f.kd.text.name[0]) {
        std::string oldValue = ValueOf(f), newValue = text;
        tg::StripLeadingZeros(oldValue.data(), nullptr);
        tg::StripLeadingZeros(newValue.data(), nullptr);
        tg::ApplyFieldReferenceToAll(index, std::string(newValue.c_str()), std::string(oldValue.c_str()));
    }
    // The field is fetched by its index again, since the reference update above may have touched
    // the table.
    if (text != ValueOf(Table()[index])) tg::SetFieldValueAt(index, text.c_str());
    EntryShell().InvalidateFieldRect(before);
}

// Offers to correct the wrong check digit of the pending field, then puts the focus back into its
// entry whatever the answer. Without an entry window it only drops the pending check.
void AskToCorrect() {
    DataEntryPanel& p = g_panel;
    const int index = p.pendingCheck;
    if (index < 0 || index >= Slots() || !Table()) return;
    HWND entry = EntryOf(Table()[index]);
    if (!entry) {
        p.pendingCheck = -1;
        return;
    }
    std::string text = WindowText(entry);
    if (WrongCheckDigit(Table()[index], text)) {
        p.inFocusChange = true;
        const int answer = EntryShell().AskYesNo(EntryShell().MainWindow(), kMsgErrorWithArgument, kMsgWrongCheckDigit);
        if (answer == IDYES && Table()) {
            const tg::BarcodeKindData& b = Table()[index].kd.barcode;
            if (EntryShell().CorrectCheckDigit(b.barType, b.symbologyOptions, text)) {
                SetWindowTextA(entry, text.c_str());
                // Window, synced text and field value are changed together; otherwise the next
                // CopyBackField would take the correction for something the operator typed.
                g_panel.synced[entry] = WindowText(entry);
                tg::SetFieldValueAt(index, text.c_str());
            }
        }
        p.inFocusChange = false;
    }
    // Cleared even after a No, so the question is asked once per attempt to leave. EntryLosesFocus
    // sets it again if the digit is still wrong.
    p.pendingCheck = -1;
    p.inFocusChange = true;
    SetFocus(entry);
    SelectAll(entry);
    p.inFocusChange = false;
    // The notification of the SetFocus above was ignored, so the current field has to be recorded
    // by hand.
    p.current = index;
}

void EntryGainsFocus(int index) {
    DataEntryPanel& p = g_panel;
    // Leaving field A with a wrong digit and entering B arrives here with index B. The focus
    // returns to A, so A is highlighted again and B never becomes current.
    if (p.pendingCheck >= 0) {
        AskToCorrect();
        InvertField(p.current);
        return;
    }
    p.current = index;
    InvertField(index);
    EntryShell().ShowFieldStatus(index);
}

void EntryLosesFocus(int index, HWND control) {
    DataEntryPanel& p = g_panel;
    InvertField(index);
    if (index >= 0 && index < Slots() && Table()) {
        const tg::FieldRecord& f = Table()[index];
        HWND entry = EntryOf(f);
        if (entry && !IsStructured(f)) {
            if (WrongCheckDigit(f, WindowText(entry))) p.pendingCheck = index;
            else if (p.pendingCheck == index) p.pendingCheck = -1;
        }
        int bad = 0;
        // A structured field stores only the box being left; its other boxes are stored when they
        // lose the focus or when all values are collected.
        CopyBackField(index, &bad, IsStructured(f) ? control : nullptr);
        tg::RecalcLinkedFields(1);
    }
    p.current = -1;
}

// Enter walks through the entries and prints only from the last one. Any other result of
// MoveToNextEntry, a focus outside the entries included, ends here.
void PressEnter() {
    DataEntryPanel& p = g_panel;
    DataEntryShell& shell = EntryShell();
    if (MoveToNextEntry() != 0) return;
    HWND focus = GetFocus();
    const int index = FieldOfControl(focus);
    // The last entry still has the focus, so EntryLosesFocus has not tested it yet. Setting
    // pendingCheck and calling EntryGainsFocus asks the same question before any label is printed.
    if (index >= 0 && Table() && !IsStructured(Table()[index]) && WrongCheckDigit(Table()[index], WindowText(focus))) {
        p.pendingCheck = index;
        EntryGainsFocus(index);
        return;
    }
    // The count is compared after the command to redraw only when something was printed.
    // SendMessage returns when the command has been handled, so both readings enclose it.
    const unsigned count = shell.PrintCount();
    SendMessageA(shell.MainWindow(), WM_COMMAND, kCmdPrintLabels, 0);
    // The print command may have closed the panel, and then first is no longer valid.
    if (!p.built) return;
    if (!shell.PrintAskedByOtherProgram() && p.first && IsWindow(p.first)) {
        SetFocus(p.first);
        SelectAll(p.first);
    }
    if (shell.PrintCount() != count) shell.RedrawLabelContents();
}

void OnPaint(HWND dialog) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(dialog, &ps);
    if (!dc) return;
    if (ps.fErase) FillRect(dc, &ps.rcPaint, GetSysColorBrush(COLOR_WINDOW));
    HGDIOBJ old = SelectObject(dc, EntryShell().PanelFont());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    // Rows are counted with the same table order and the same prompted test as in
    // BuildDataEntryPanel; a change to one of them must be made in the other, or names stand
    // beside the wrong entries.
    int row = 0;
    if (g_panel.built && Table()) {
        for (int i = 0; i < Slots(); ++i) {
            const tg::FieldRecord& f = Table()[i];
            if (!f.inUse || !IsPromptedField(i, f)) continue;
            if (IsStructured(f)) {
                Structured().PaintCaptions(i, dc, &row, RowPitch());
                continue;
            }
            const std::string name = ShownName(NameOf(f));
            TextOutA(dc, 0, row * RowPitch() + 2, name.c_str(), static_cast<int>(name.size()));
            ++row;
        }
    }
    SelectObject(dc, old);
    EndPaint(dialog, &ps);
}

void OnCommand(HWND dialog, int id, int code, HWND control) {
    DataEntryPanel& p = g_panel;
    if (!tg::Model().fieldsExist || !p.active || EntryShell().PrintJobRunning()) return;
    // Enter and Escape come as the dialog's IDOK and IDCANCEL; the entries'
    // own ids are their fields' indices, so lParam may name one of them.
    if (code == BN_CLICKED && (id == IDOK || id == IDCANCEL)) {
        // BN_CLICKED is 0 while the EN_ focus codes are not, so a focus change in the entry of
        // field 1, whose id equals IDOK, is not taken for Enter. The switch to edit mode is posted
        // and so runs only after this message is finished.
        if (id == IDCANCEL) PostMessageA(EntryShell().MainWindow(), WM_COMMAND, kCmdToEditMode, 0);
        else PressEnter();
        return;
    }
    (void)dialog;
    if (!control) return;
    if (p.inFocusChange) return;
    const int index = FieldOfControl(control);
    if (index < 0) return;
    if (code == EN_SETFOCUS) EntryGainsFocus(index);
    else if (code == EN_KILLFOCUS) EntryLosesFocus(index, control);
}

}  // namespace

void SetDataEntryShell(DataEntryShell* shell) { g_shell.Install(shell); }
DataEntryShell& EntryShell() { return *g_shell; }
void SetStructuredEntries(StructuredEntries* entries) { g_structured.Install(entries); }
StructuredEntries& Structured() { return *g_structured; }

// A field is prompted when its source marker says so, or when it is structured and has variable
// parts. The marker is read through the text layout for barcodes too, which relies on both layouts
// having it at the same place.
bool IsPromptedField(int index, const tg::FieldRecord& f) {
    if (!f.inUse) return false;
    if ((IsTextKind(f.kind) || IsBarcodeKind(f.kind)) && f.kd.text.marker == tg::kSourcePrompted) return true;
    if (f.kind == tg::kKindCodablock || (IsBarcodeKind(f.kind) && (f.kd.barcode.flags & kStructuredFlag)))
        return Structured().HasVariableParts(index);
    return false;
}

int HasPromptedFields() {
    tg::ModelState& m = tg::Model();
    if (!m.table || !tg::FieldTableLock(m.table)) return 0;
    int found = 0;
    for (int i = 0; i < Slots() && !found; ++i)
        if (IsPromptedField(i, Table()[i])) found = 1;
    tg::FieldTableUnlock(m.table);
    return found;
}

// Builds the mask an entry shows. Positions holding m1 become m2, positions holding m3 stay, and
// others take the value's character. With m1 '#', m2 '9', no m3, mask "##-#" and value "12/3" the
// result is "99/9". Positions beyond the end of the value keep the mask's character.
std::string ApplyInputMask(char m1, char m2, char m3, const std::string& mask, const std::string& value) {
    std::string shown = mask;
    for (std::size_t i = 0; i < value.size() && i < shown.size(); ++i) {
        if (shown[i] == m1) shown[i] = m2;
        else if (!m3 || shown[i] != m3) shown[i] = value[i];
    }
    return shown;
}

EntryForm EntryFormOf(const std::string& name, const std::string& mask, const std::string& value, bool barcode,
                      int barType, const tg::FormatChars& chars) {
    EntryForm form;
    // A mask that is empty or accepts everything restricts nothing; the form is returned without a
    // mask, which makes CreateEntryWindow choose a plain edit box.
    if (mask.empty() || mask.find_first_not_of(chars.acceptAll) == std::string::npos) return form;
    form.widthChars = static_cast<int>(mask.size()) + 1;
    const NameMaskChars c = NameMask(name);
    form.mask = c.m1 ? ApplyInputMask(c.m1, c.m2, c.m3, mask, value) : mask;
    if (barcode && DigitBarType(barType)) std::replace(form.mask.begin(), form.mask.end(), chars.acceptAll, chars.digit);
    return form;
}

// WM_INITDIALOG is handled before this returns, so the entries already exist by then. A label
// without prompted fields still yields a window, but a hidden one.
HWND CreateDataEntryPanel(HWND main) {
    return CreateDialogParamA(EntryShell().Instance(), kDataEntryTemplate, main, DataEntryPanelProc, 0);
}

int OpenDataEntryPanel(HWND panel) {
    DataEntryPanel& p = g_panel;
    // Must be set before building, which uses the window as parent of the entries and for
    // measuring the font.
    p.window = panel;
    p.active = BuildDataEntryPanel() != 0;
    if (p.active) EnableDataEntryWindows(true);
    EntryShell().EntryWindowsActive(p.active);
    PlacePanel();
    return p.active ? 1 : 0;
}

void LayoutDataEntryPanel() { PlacePanel(); }

// The mask decides the kind of control: LABFIELD with a mask, a standard edit box without. The
// mask is set before the text, as in ShowEntryValue. Returns null when the window cannot be
// created.
HWND CreateEntryWindow(const EntryWindowSpec& spec) {
    DataEntryPanel& p = g_panel;
    HINSTANCE instance = EntryShell().Instance();
    HMENU id = reinterpret_cast<HMENU>(static_cast<INT_PTR>(spec.id));
    HWND w = nullptr;
    if (!spec.mask.empty()) {
        w = CreateWindowExA(0, LABFIELD_CLASS, "", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, spec.x, spec.y + 1,
                            (static_cast<int>(spec.mask.size()) + 1) * p.charWidth, p.rowHeight + 1, p.window, id,
                            instance, nullptr);
        if (!w) return nullptr;
        SendMessageA(w, LFM_ALLOWFUNCTIONKEYS, spec.functionKeys ? 1 : 0, 0);
        tg::SetFormatCharsOnControl(w, 0, spec.mask.c_str());
        SendMessageA(w, WM_SETFONT, reinterpret_cast<WPARAM>(EntryShell().PanelFont()), 0);
        SetWindowTextA(w, spec.value.c_str());
    } else {
        w = CreateWindowExA(0, "EDIT", spec.value.c_str(),
                            WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, spec.x, spec.y + 1,
                            spec.plainChars * p.charWidth, p.rowHeight + 1, p.window, id, instance, nullptr);
        if (!w) return nullptr;
        // EM_LIMITTEXT restricts typing only, not text set by the program. A masked entry gets no
        // such limit.
        SendMessageA(w, EM_LIMITTEXT, static_cast<WPARAM>(spec.limit), 0);
        SendMessageA(w, WM_SETFONT, reinterpret_cast<WPARAM>(EntryShell().PanelFont()), 0);
    }
    return w;
}

bool DataEntryActive() { return g_panel.active; }

// Writes every entry to its field before a print and returns 1 when a check digit is wrong or an
// element was refused. Linked fields are recalculated once, after all values are in, so they see
// the complete set.
int CollectDataEntryValues() {
    DataEntryPanel& p = g_panel;
    if (!p.built || !Table()) return 0;
    int bad = 0;
    for (int i = 0; i < Slots(); ++i) {
        if (!Table() || !Table()[i].inUse) continue;
        const tg::FieldRecord& f = Table()[i];
        // A structured field has no entry window of its own, so it is recognised by its prompted
        // state.
        if (f.entryWindow || (IsStructured(f) && IsPromptedField(i, f))) CopyBackField(i, &bad);
    }
    tg::RecalcLinkedFields(1);
    // Paints the areas invalidated by the stores now instead of waiting for the message loop.
    if (HWND main = EntryShell().MainWindow()) UpdateWindow(main);
    if (bad) MessageBeep(MB_ICONEXCLAMATION);
    return bad;
}

void ShowEntryValue(int index) {
    if (!g_panel.built || index < 0 || index >= Slots() || !Table()) return;
    const tg::FieldRecord& f = Table()[index];
    HWND entry = EntryOf(f);
    if (!entry || IsStructured(f)) return;
    if (IsLabField(entry)) {
        // The mask is worked out afresh because ApplyInputMask puts characters of the value into
        // it, so a new value can need a new mask.
        const EntryForm form = EntryFormOf(NameOf(f), MaskOf(f), ValueOf(f), IsBarcodeKind(f.kind),
                                           f.kd.barcode.barType, tg::GetFormatChars());
        if (!form.mask.empty()) tg::SetFormatCharsOnControl(entry, 0, form.mask.c_str());
    }
    SetWindowTextA(entry, ValueOf(f).c_str());
    // Marks window and field as agreeing, so the next CopyBackField does not write this text back
    // as if the operator had typed it.
    g_panel.synced[entry] = WindowText(entry);
}

void ShowFieldValuesInEntries() {
    if (!g_panel.built || !Table()) return;
    for (int i = 0; i < Slots(); ++i) {
        if (!Table() || !Table()[i].inUse) continue;
        if (Table()[i].entryWindow) ShowEntryValue(i);
        else if (IsStructured(Table()[i])) Structured().ShowFieldValues(i);
    }
}

void EnableDataEntryWindows(bool enable) {
    if (!Table()) return;
    for (int i = 0; i < Slots(); ++i)
        if (HWND w = Table()[i].inUse ? EntryOf(Table()[i]) : nullptr) EnableWindow(w, enable ? TRUE : FALSE);
    if (!g_panel.window) return;
    int owner = -1;
    // Controls of structured fields are not held in the records, so they are picked out of the
    // panel's children by id.
    for (HWND w = GetWindow(g_panel.window, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
        if (Structured().OwnsControl(GetDlgCtrlID(w), &owner)) EnableWindow(w, enable ? TRUE : FALSE);
}

// Moves the focus to the entry after the focused one, in table order. Returns 1 when it moved or
// the last element is refused, 0 when the focus is in the last entry, and -1 when it is in none.
int MoveToNextEntry() {
    HWND focus = GetFocus();
    if (!focus || !Table()) return -1;
    bool seen = false, remain = false;
    for (int i = 0; i < Slots(); ++i) {
        const tg::FieldRecord& f = Table()[i];
        if (!f.inUse) continue;
        HWND next = nullptr;
        if (IsStructured(f)) {
            int id = 0;
            bool valid = true;
            // True means that the focus is inside this field: a nonzero id is its next box, 0
            // means the last box, and the search goes on in the following fields. remain matters
            // only if none is found there.
            if (Structured().NextEntryControl(i, focus, &id, &valid)) {
                if (id) next = GetDlgItem(g_panel.window, id);
                else seen = true;
                remain = !valid;
            } else if (seen) {
                if (const int firstId = Structured().FirstEntryControl(i)) next = GetDlgItem(g_panel.window, firstId);
            }
        } else if (HWND w = EntryOf(f)) {
            if (seen) next = w;
            else if (w == focus) seen = true;
        }
        if (!next) continue;
        if (IsLabField(next)) {
            // A click at the control's left edge stands in for SetFocus and also sets the caret at
            // the start.
            SendMessageA(next, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 1));
            SendMessageA(next, WM_LBUTTONUP, 0, MAKELPARAM(1, 1));
        } else {
            SetFocus(next);
        }
        SelectAll(next);
        return 1;
    }
    if (seen && remain) {
        // The last box holds an element that would be refused: no print.
        MessageBeep(0);
        SelectAll(focus);
        return 1;
    }
    // The focus in the last entry: the caller prints.
    return seen ? 0 : -1;
}

void CloseDataEntryPanel() {
    DataEntryPanel& p = g_panel;
    if (!p.built) return;
    tg::ModelState& m = tg::Model();
    EnableDataEntryWindows(false);
    // Focus changes while the windows go store nothing over the fields'
    // own values.
    p.active = false;
    const bool locked = m.table && tg::FieldTableLock(m.table);
    bool turned = false;
    // Done before the records are restored, because the saved rectangles and anchors belong to the
    // orientation at opening. Four quarter turns make a full circle, so the limit ends the loop
    // even if the rotation never matches.
    for (int turns = 0; turns < 4 && EntryShell().ViewRotation() != p.rotation; ++turns) {
        EntryShell().TurnLabelQuarter();
        turned = true;
    }
    if (turned) EntryShell().LabelTurnsDone();
    for (DataEntryRecord& r : p.records) {
        if (!Table() || r.field < 0 || r.field >= Slots()) continue;
        tg::FieldRecord& f = Table()[r.field];
        const bool text = IsTextKind(f.kind);
        const bool kept = (text && f.kind == tg::kKindCounterText && (f.kd.text.options & kKeptInFile)) ||
                          (f.kind == tg::kKindCounterBarcode && (f.kd.barcode.counterOptions & kKeptInFile));
        if (kept) {
            // The counter keeps the value it reached.
            const tg::KindData now = f.kd;
            // The whole saved KindData goes back first, then the reached value and its label
            // number are laid over it, so a mask or flag changed in print mode does not survive.
            f.kd = r.kd;
            std::memcpy(f.kd.text.value, now.text.value, sizeof f.kd.text.value);
            if (text) f.kd.text.counterLabelNumber = now.text.counterLabelNumber;
            else f.kd.barcode.counterLabelNumber = now.barcode.counterLabelNumber;
        } else {
            f.kd = r.kd;
        }
        f.left = r.left, f.top = r.top, f.right = r.right, f.bottom = r.bottom;
        f.anchorX = r.anchorX, f.anchorY = r.anchorY;
        f.rotation = r.rotation;
        // The data text is stored outside the KindData, so restoring kd does not bring it back. It
        // is written only when it differs.
        if (f.kind == tg::kKindCodablock && tg::FieldTextBlock(f.longData) != r.data)
            tg::StoreFieldDataBlock(f, r.data.c_str());
        // Ownership passes to the field: its present bitmap is deleted, the copy takes its place
        // and the record's handle is cleared so that it has one owner.
        if (r.bitmap) {
            if (f.cachedBitmap) DeleteObject(static_cast<HBITMAP>(ULongToHandle(f.cachedBitmap)));
            f.cachedBitmap = HandleToULong(r.bitmap);
            r.bitmap = nullptr;
        }
    }
    if (Table()) {
        for (int i = 0; i < Slots(); ++i) {
            tg::FieldRecord& f = Table()[i];
            // Destroying a focused entry sends a focus notification, which OnCommand drops because
            // active is already false. The table is tested again before the handle is cleared,
            // since messages have run in between.
            if (HWND w = f.inUse ? EntryOf(f) : nullptr) DestroyWindow(w);
            if (Table()) Table()[i].entryWindow = 0;
        }
    }
    Structured().FreeEntryTable();
    p.records.clear();
    p.synced.clear();
    p.built = false;
    p.active = false;
    p.first = nullptr;
    p.current = p.pendingCheck = -1;
    EntryShell().EntryWindowsActive(false);
    // Comes after the loop above, so it works on the restored Codablock data.
    Structured().RefreshCodablockParams();
    if (locked) tg::FieldTableUnlock(m.table);
}

INT_PTR CALLBACK DataEntryPanelProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        DataEntryPanel& p = g_panel;
        p.inFocusChange = false;
        p.current = p.pendingCheck = -1;
        OpenDataEntryPanel(dialog);
        EntryShell().RecalcView();
        if (p.active && p.first) {
            SetFocus(p.first);
            SelectAll(p.first);
        }
        // FALSE tells the dialog manager to leave the focus where the code above put it.
        return FALSE;
    }
    case WM_ERASEBKGND: {
        RECT r;
        GetClientRect(dialog, &r);
        FillRect(reinterpret_cast<HDC>(wParam), &r, GetSysColorBrush(COLOR_WINDOW));
        // A dialog procedure passes its message result through DWLP_MSGRESULT. The 1 reports the
        // background as erased, so BeginPaint does not ask OnPaint to fill it again.
        SetWindowLongPtrA(dialog, DWLP_MSGRESULT, 1);
        return TRUE;
    }
    case WM_PAINT:
        OnPaint(dialog);
        return TRUE;
    case WM_COMMAND:
        OnCommand(dialog, LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
        return TRUE;
    case WM_DESTROY:
        // Only the handle is forgotten; the saved records stay until CloseDataEntryPanel restores
        // them. PlacePanel and EnableDataEntryWindows test the handle for null.
        if (g_panel.window == dialog) g_panel.window = nullptr;
        return FALSE;
    default: return FALSE;
    }
}

}  // namespace tgprint
