// The GS1-128 composer: the operator picks application identifiers from the
// owner-drawn list, types each one's data through its mask and orders them;
// OK writes the composed content and mask into the barcode dialog.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dialog_common.h"
#include "tg_barcode_dialog.h"
#include "tg_barcode_res.h"
#include "tg_calendar.h"
#include "tg_clock.h"
#include "tg_gs1.h"
#include "tg_gs1_dialogs.h"
#include "tg_gs1_res.h"
#include "tg_text_dialogs.h"

namespace tg {
namespace {

// Keeps the chosen identifiers as a vector in output order and mirrors it line by line in a second
// list box, while one shared data box edits the entry that g.current names. Clicks in the first
// list go through a subclass procedure to ListClick, which adds, removes or opens an entry.
// StoreCurrent writes the data box back before a click, a move, the settings dialog or OK goes on,
// and a refusal there stops that action. Compose hands the result to the barcode dialog that owns
// the window. A second, smaller dialog edits the SSCC settings from which the data of new 00, 01
// and 02 entries is built.
constexpr int kSetupScheme = 2;  // DlgColorScheme2
constexpr int kBarcodeChars = 199;
constexpr int kDataChars = 80;
constexpr int kDescriptionChars = 199;
constexpr int kOffsetChars = 12;
constexpr int kMessageArgument = 2;
constexpr const char* kNoDescription = "Application Identifier (AI) %s";
constexpr const char* kDateWord = "YYMMDD";
constexpr COLORREF kCurrentColour = RGB(255, 0, 0), kSelectedColour = RGB(0, 0, 255);
constexpr COLORREF kNumberOnSelected = RGB(255, 255, 0);
constexpr int kTextOk = 20040, kTextCancel = 20041;

const DialogTextItem kComposerTexts[] = {
    {0, 7900}, {IDC_AI_HINT_SELECT, 7901}, {IDC_AI_HINT_FIELDS, 7904}, {IDC_AI_HINT_MOVE, 7905},
    {IDC_AI_CLEAR, 7906}, {IDC_AI_HINT_CHANGE, 7907}, {IDC_AI_VARIABLE, 7908}, {IDC_AI_CLOCK, 7909},
    {IDC_AI_OFFSET_LABEL, 7910}, {IDOK, kTextOk}, {IDCANCEL, kTextCancel}};
const DialogTextItem kSsccTexts[] = {{0, 7600}, {IDC_SSCC_ILN_LABEL, 7601}, {IDOK, kTextOk}, {IDCANCEL, kTextCancel}};

// State of the open composer, held in one file-wide object because the two list subclass
// procedures and the drawing code get no pointer to it. InitComposer resets it, so one composer
// can be open at a time.
struct Composer {
    HWND dialog = nullptr;
    HWND barcode = nullptr;
    // Entry i is line i of the chosen list box, and code that changes one must change the other.
    // Each entry's index is its place in AiTable(), which is also its line in the selection list.
    std::vector<AiEntry> entries;
    int current = -1;  // table index of the AI whose data 1461 shows
    int boundary = 0;  // x between AI number and description
    // The list boxes' own window procedures: unhandled messages go on to them, and RestoreLists
    // puts them back.
    WNDPROC listProc = nullptr, chosenProc = nullptr;
};
Composer g;

void Beep() { DialogShellServices().Beep(); }
void Enable(HWND d, int id, bool on) { EnableWindow(GetDlgItem(d, id), on ? TRUE : FALSE); }
void Show(HWND d, int id, bool on) { ShowWindow(GetDlgItem(d, id), on ? SW_SHOW : SW_HIDE); }
bool Checked(HWND d, int id) { return IsDlgButtonChecked(d, id) == BST_CHECKED; }
void Check(HWND d, int id, bool on) { CheckDlgButton(d, id, on ? BST_CHECKED : BST_UNCHECKED); }
// Works on g.dialog, so InitComposer must set that before the first call.
LRESULT Send(int id, UINT msg, WPARAM wp = 0, LPARAM lp = 0) { return SendDlgItemMessageA(g.dialog, id, msg, wp, lp); }

// Does no range check; ListClick tests a clicked index against AiTableCount() before it gets here.
const Ean128AIRecord& Record(int index) { return AiTable()[index]; }

// Turns a table index into a position in g.entries, -1 when that identifier is not chosen. The
// position shifts when entries are moved or removed, so look it up again rather than keep it.
int EntryOf(int tableIndex) {
    for (std::size_t i = 0; i < g.entries.size(); ++i)
        if (g.entries[i].index == tableIndex) return static_cast<int>(i);
    return -1;
}

// Falls back to a generic line naming the identifier when there is no text number or the language
// text is empty. The cut at kDescriptionChars also keeps the list line small enough for the buffer
// in DrawListLine.
std::string Description(const char* ai) {
    const int id = AiDescriptionId(ai);
    std::string text = id ? DialogShellServices().Text(id).substr(0, kDescriptionChars) : std::string();
    if (text.empty()) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, kNoDescription, ai);
        text = buffer;
    }
    return text;
}

// A list box has no message to replace a line, so the line is deleted and inserted again at the
// same place. Deleting loses the selection, which is why it is set again; the rewritten line
// therefore ends up selected, whichever line was selected before.
void RewriteChosenLine(int entry) {
    const std::string line = FormatAiEntry(g.entries[static_cast<std::size_t>(entry)]);
    Send(IDC_AI_CHOSEN, LB_DELETESTRING, static_cast<WPARAM>(entry));
    Send(IDC_AI_CHOSEN, LB_INSERTSTRING, static_cast<WPARAM>(entry), reinterpret_cast<LPARAM>(line.c_str()));
    Send(IDC_AI_CHOSEN, LB_SETCURSEL, static_cast<WPARAM>(entry));
}

void RefillChosen() {
    Send(IDC_AI_CHOSEN, LB_RESETCONTENT);
    for (const AiEntry& e : g.entries)
        Send(IDC_AI_CHOSEN, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(FormatAiEntry(e).c_str()));
}

// Builds the length text from the record. A two-digit identifier with 18 fixed digits gives "20
// (n2+n18)"; with up to 20 alphanumeric characters it gives "22  (n2+a1..a20)".
void ShowLengthDescription(const Ean128AIRecord& r) {
    const int prefix = static_cast<int>(r.codeLength);
    char text[96];
    int n = std::snprintf(text, sizeof text, "%d  (", prefix + static_cast<int>(r.dataLength));
    if (prefix) n += std::snprintf(text + n, sizeof text - n, "n%d+", prefix);
    const char kind = r.numeric ? 'n' : 'a';
    if (r.variable) n += std::snprintf(text + n, sizeof text - n, "%c1..%c%d", kind, kind, static_cast<int>(r.dataLength));
    else n += std::snprintf(text + n, sizeof text - n, "%c%d", kind, static_cast<int>(r.dataLength));
    std::string s = std::string(text) + ")";
    if (IsDateAi(r.aiText)) {
        std::string word = DialogShellServices().Text(kAiDateFormatText);
        s += " - " + (word.empty() ? std::string(kDateWord) : word);
    }
    SetDlgItemTextA(g.dialog, IDC_AI_LENGTH, s.c_str());
    // The data box shows the identifier in front of the data, so its limit counts both.
    Send(IDC_AI_DATA, EM_LIMITTEXT, static_cast<WPARAM>(prefix + r.dataLength));
    const bool sscc = IsCheckDigitAi(r.aiText);
    // The settings button appears for the check digit identifiers and the clock controls for the
    // date ones, so controls that do not apply to the entry stay hidden.
    Show(g.dialog, IDC_AI_ADVANCED, sscc);
    for (int id : {IDC_AI_CLOCK, IDC_AI_OFFSET, IDC_AI_OFFSET_LABEL}) Show(g.dialog, id, IsDateAi(r.aiText));
}

// Loads all controls from the entry without storing what they held before; callers run
// StoreCurrent first where typed data could be lost.
void ShowEntry(const AiEntry& e) {
    const Ean128AIRecord& r = *e.record;
    ShowLengthDescription(r);
    FieldLayoutServices().SetFormatCharsOnControl(g.dialog, IDC_AI_DATA, AiEntryMask(r, GetFormatChars()).c_str());
    SetDlgItemTextA(g.dialog, IDC_AI_DATA, (std::string(r.aiText) + e.data).c_str());
    Check(g.dialog, IDC_AI_VARIABLE, e.variable);
    Check(g.dialog, IDC_AI_CLOCK, e.useClock);
    SetDlgItemInt(g.dialog, IDC_AI_OFFSET, static_cast<UINT>(e.dayOffset), TRUE);
    Enable(g.dialog, IDC_AI_DATA, true);
    Enable(g.dialog, IDC_AI_VARIABLE, true);
}

// With no current entry the data box is emptied and disabled, so nothing can be typed that
// StoreCurrent would have nowhere to put.
void ClearCurrent() {
    g.current = -1;
    SetDlgItemTextA(g.dialog, IDC_AI_DATA, "");
    Check(g.dialog, IDC_AI_VARIABLE, false);
    Enable(g.dialog, IDC_AI_DATA, false);
    Enable(g.dialog, IDC_AI_VARIABLE, false);
    SetDlgItemTextA(g.dialog, IDC_AI_LENGTH, "");
    for (int id : {IDC_AI_CLOCK, IDC_AI_OFFSET, IDC_AI_OFFSET_LABEL, IDC_AI_ADVANCED}) Show(g.dialog, id, false);
}

// The data control's text back into the current entry; false (with a
// beep) for a date AI whose date is not a valid YYMMDD.
bool StoreCurrent() {
    if (g.current < 0) return true;
    const int at = EntryOf(g.current);
    if (at < 0) return true;
    AiEntry& e = g.entries[static_cast<std::size_t>(at)];
    std::string text = DlgText(g.dialog, IDC_AI_DATA, kDataChars);
    const std::string ai = e.record->aiText;
    // The identifier is taken off only when the text still begins with it; otherwise the whole
    // text counts as data.
    if (text.compare(0, ai.size(), ai) == 0) text.erase(0, ai.size());
    const bool clock = Checked(g.dialog, IDC_AI_CLOCK);
    // With the clock box ticked the typed date is not checked. Otherwise the first six characters
    // must be a valid date, and on failure the entry keeps its old values.
    if (IsDateAi(ai) && !clock && !IsValidYYMMDD(text.substr(0, 6).c_str())) {
        Beep();
        return false;
    }
    e.data = text;
    e.variable = Checked(g.dialog, IDC_AI_VARIABLE);
    if (IsDateAi(ai)) {
        e.useClock = clock;
        const std::string offset = DlgText(g.dialog, IDC_AI_OFFSET, kOffsetChars);
        // Text that does not start with a number gives an offset of 0; a minus sign is accepted,
        // so "-5" gives -5.
        e.dayOffset = static_cast<int>(std::strtol(offset.c_str(), nullptr, 10));
    }
    RewriteChosenLine(at);
    return true;
}

// Start value of a new entry: 00 gets a leading 0, the ILN, the zero-filled serial and a final 0;
// 01 and 02 get just the leading 0 and the ILN, leaving the rest to be typed. Identifiers that are
// neither these nor dates start empty.
std::string DefaultData(const Ean128AIRecord& r) {
    const std::string ai = r.aiText;
    const SsccSettings& s = Sscc();
    if (ai == "00") return "0" + s.iln + ZeroFilled(s.serial, SsccSerialLength(s.iln)) + "0";
    if (ai == "01" || ai == "02") return "0" + s.iln;
    if (IsDateAi(ai)) {
        const SYSTEMTIME t = ToSystemTime(ClockNow());
        char date[16];
        // The year is cut to two digits: the 9th of March in a year ending in 24 gives 240309.
        std::snprintf(date, sizeof date, "%02d%02d%02d", t.wYear % 100, t.wMonth, t.wDay);
        return date;
    }
    return {};
}

// Expects StoreCurrent to have run, since ShowEntry overwrites the data box. A conflict with the
// chosen entries or a full list is refused before anything is changed.
void AddEntry(int index) {
    const Ean128AIRecord& r = Record(index);
    if (AiConflicts(r.aiText, g.entries) || g.entries.size() >= kMaxAiEntries) {
        Beep();
        return;
    }
    AiEntry e;
    e.index = index;
    e.record = &r;
    e.data = DefaultData(r);
    // A new entry inherits the variable box as it stands, that is, the setting of the entry shown
    // until now.
    e.variable = Checked(g.dialog, IDC_AI_VARIABLE);
    g.entries.push_back(e);
    Send(IDC_AI_LIST, LB_SETSEL, TRUE, index);
    g.current = index;
    Send(IDC_AI_CHOSEN, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(FormatAiEntry(e).c_str()));
    Send(IDC_AI_CHOSEN, LB_SETCURSEL, g.entries.size() - 1);
    ShowEntry(e);
    SetFocus(GetDlgItem(g.dialog, IDC_AI_DATA));
}

// g.current is a table index and not a position, so erasing another entry leaves it valid; it is
// cleared only when the removed entry was the one shown.
void RemoveEntry(int index) {
    const int at = EntryOf(index);
    if (at >= 0) {
        g.entries.erase(g.entries.begin() + at);
        Send(IDC_AI_CHOSEN, LB_DELETESTRING, static_cast<WPARAM>(at));
    }
    Send(IDC_AI_LIST, LB_SETSEL, FALSE, index);
    if (g.current == index) ClearCurrent();
}

void MakeCurrent(int index) {
    const int at = EntryOf(index);
    if (at < 0) return;
    g.current = index;
    Send(IDC_AI_CHOSEN, LB_SETCURSEL, static_cast<WPARAM>(at));
    ShowEntry(g.entries[static_cast<std::size_t>(at)]);
}

// A click left of the boundary toggles the identifier, and one on the description opens an entry
// already chosen. The edited entry is stored first, and if its date is refused the click has no
// effect.
void ListClick(int index, int x) {
    if (index < 0 || index >= AiTableCount() || !StoreCurrent()) return;
    const bool selected = EntryOf(index) >= 0;
    if (x < g.boundary) {
        if (selected) RemoveEntry(index);
        else AddEntry(index);
    } else if (selected) {
        MakeCurrent(index);
    }
    // The whole list is repainted because the line that was current before changes colour as well
    // as the clicked one.
    InvalidateRect(GetDlgItem(g.dialog, IDC_AI_LIST), nullptr, TRUE);
}

// Moves the selected line of the chosen list to the line under the mouse. The selection must be
// read before StoreCurrent, which rewrites the current entry's line and so selects that one
// instead.
void MoveChosen(int y) {
    const int from = static_cast<int>(Send(IDC_AI_CHOSEN, LB_GETCURSEL));
    if (from < 0 || !StoreCurrent()) return;
    const int height = std::max(1, static_cast<int>(Send(IDC_AI_CHOSEN, LB_GETITEMHEIGHT)));
    int to = y / height + static_cast<int>(Send(IDC_AI_CHOSEN, LB_GETTOPINDEX));
    to = std::clamp(to, 0, static_cast<int>(g.entries.size()) - 1);
    if (to == from) return;
    const AiEntry moved = g.entries[static_cast<std::size_t>(from)];
    g.entries.erase(g.entries.begin() + from);
    g.entries.insert(g.entries.begin() + to, moved);
    RefillChosen();
    Send(IDC_AI_CHOSEN, LB_SETCURSEL, static_cast<WPARAM>(to));
}

LRESULT CALLBACK ListSubclass(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_LBUTTONDOWN) {
        const LRESULT hit = SendMessageA(w, LB_ITEMFROMPOINT, 0, lp);
        // A non-zero high word means the point lies outside the list's client area. The x
        // coordinate is read as signed.
        if (!HIWORD(hit)) ListClick(LOWORD(hit), static_cast<short>(LOWORD(lp)));
        SetFocus(w);
        // The click is not passed on, so the list box does not change its own selection; AddEntry
        // and RemoveEntry set it to match g.entries.
        return 0;
    }
    // Swallowed too, so the second press of a double click does not undo the first.
    if (msg == WM_LBUTTONDBLCLK) return 0;
    return CallWindowProcA(g.listProc, w, msg, wp, lp);
}

LRESULT CALLBACK ChosenSubclass(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_RBUTTONDOWN) {
        MoveChosen(static_cast<short>(HIWORD(lp)));
        return 0;
    }
    return CallWindowProcA(g.chosenProc, w, msg, wp, lp);
}

void DrawListLine(const DRAWITEMSTRUCT& di) {
    // Windows sends item -1 for an empty list, which has no text to fetch.
    if (di.itemID == static_cast<UINT>(-1)) return;
    const int index = static_cast<int>(di.itemID);
    const bool selected = EntryOf(index) >= 0;
    // White for an identifier not chosen, red for the one being edited, blue for the other chosen
    // ones.
    const COLORREF back = !selected ? RGB(255, 255, 255) : index == g.current ? kCurrentColour : kSelectedColour;
    HBRUSH brush = CreateSolidBrush(back);
    FillRect(di.hDC, &di.rcItem, brush);
    DeleteObject(brush);
    char text[kDescriptionChars + 16] = {};
    SendMessageA(di.hwndItem, LB_GETTEXT, di.itemID, reinterpret_cast<LPARAM>(text));
    HGDIOBJ old = SelectObject(di.hDC, GetStockObject(SYSTEM_FIXED_FONT));
    SetBkMode(di.hDC, TRANSPARENT);
    const char* colon = std::strchr(text, ':');
    // The head runs up to and including the colon: a colon at offset 8 gives 9 characters. Without
    // a colon the head is empty and the whole line is drawn as description.
    const int head = colon ? static_cast<int>(colon - text + 1) : 0;
    SIZE size{};
    GetTextExtentPoint32A(di.hDC, text, head, &size);
    // The drawn head's right edge becomes the dividing line ListClick tests, so what the operator
    // sees and where a click toggles agree.
    g.boundary = di.rcItem.left + size.cx;
    SetTextColor(di.hDC, selected ? kNumberOnSelected : RGB(0, 0, 0));
    TextOutA(di.hDC, di.rcItem.left, di.rcItem.top, text, head);
    SetTextColor(di.hDC, selected ? RGB(255, 255, 255) : RGB(0, 0, 0));
    TextOutA(di.hDC, g.boundary, di.rcItem.top, text + head, static_cast<int>(std::strlen(text + head)));
    SelectObject(di.hDC, old);
}

// The boundary before the first paint: the AI column in the fixed font.
void MeasureBoundary() {
    HWND list = GetDlgItem(g.dialog, IDC_AI_LIST);
    HDC dc = GetDC(list);
    HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FIXED_FONT));
    SIZE size{};
    GetTextExtentPoint32A(dc, "(0000)  :", 8, &size);
    SelectObject(dc, old);
    ReleaseDC(list, dc);
    g.boundary = size.cx;
}

void InitComposer(HWND d) {
    g = Composer{};
    g.dialog = d;
    g.barcode = GetWindow(d, GW_OWNER);
    Localise(d, kComposerTexts, static_cast<int>(std::size(kComposerTexts)));
    // Each control's old procedure is kept for CallWindowProcA. The subclass procedures forward
    // through these fields, so both must be set for message handling to work.
    g.listProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(GetDlgItem(d, IDC_AI_LIST), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ListSubclass)));
    g.chosenProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(GetDlgItem(d, IDC_AI_CHOSEN), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ChosenSubclass)));
    Send(IDC_AI_CHOSEN, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(SYSTEM_FIXED_FONT)), FALSE);
    ReadSsccSettings();
    // Lines are added in table order, so a line number can serve directly as a table index; the
    // list box must not sort its lines.
    for (int i = 0; i < AiTableCount(); ++i) {
        const std::string line = FormatAiListLine(Record(i).aiText, Description(Record(i).aiText));
        Send(IDC_AI_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    }
    MeasureBoundary();
    // Content already in the barcode dialog is split back into entries, so an earlier composition
    // can be edited again.
    const std::string content = DlgText(g.barcode, IDC_BAR_CONTENT, kBarcodeChars);
    const std::string mask = DlgText(g.barcode, IDC_BAR_MASK, kBarcodeChars);
    g.entries = ParseAiContent(content, mask, GetFormatChars());
    RefillChosen();
    // The selection list's own highlighting has to be brought in line with the parsed entries; no
    // entry is current until the operator opens one.
    for (const AiEntry& e : g.entries) Send(IDC_AI_LIST, LB_SETSEL, TRUE, e.index);
    ClearCurrent();
}

// Runs on OK or Cancel and again on WM_DESTROY. Clearing the saved procedures makes the second
// call do nothing.
void RestoreLists() {
    if (g.listProc)
        SetWindowLongPtrA(GetDlgItem(g.dialog, IDC_AI_LIST), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g.listProc));
    if (g.chosenProc)
        SetWindowLongPtrA(GetDlgItem(g.dialog, IDC_AI_CHOSEN), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g.chosenProc));
    g.listProc = g.chosenProc = nullptr;
}

// Writes to the barcode dialog only after every check has passed, so a refusal leaves its mask and
// content as they were and keeps the composer open.
bool Compose() {
    if (!StoreCurrent()) return false;
    const AiComposition c = ComposeAiContent(g.entries, GetFormatChars());
    if (c.status == AiComposeStatus::EmptyEntry) {
        Beep();
        return false;
    }
    if (c.status == AiComposeStatus::TooLong) {
        Beep();
        DialogShellServices().ShowMessage(g.dialog, kMessageArgument, kAiTooLongText, "");
        return false;
    }
    SetDlgItemTextA(g.barcode, IDC_BAR_MASK, c.mask.c_str());
    SetEditTextWithMask(g.barcode, IDC_BAR_CONTENT, c.mask, c.content);
    return true;
}

// After the SSCC settings changed: the prefix (and serial) of 00, 01, 02.
void TakeSsccSettings() {
    const SsccSettings& s = Sscc();
    for (std::size_t i = 0; i < g.entries.size(); ++i) {
        AiEntry& e = g.entries[i];
        const std::string ai = e.record->aiText;
        if (!IsCheckDigitAi(ai)) continue;
        const char first = e.data.empty() ? '0' : e.data[0];
        if (ai == "00") {
            e.data = std::string(1, first) + s.iln + ZeroFilled(s.serial, SsccSerialLength(s.iln)) + "0";
        } else {
            const std::string rest = e.data.size() > 1 + s.iln.size() ? e.data.substr(1 + s.iln.size()) : "";
            e.data = std::string(1, first) + s.iln + rest;
        }
        RewriteChosenLine(static_cast<int>(i));
        // The data box must follow the changed entry, or the next StoreCurrent would write the old
        // digits back over it.
        if (e.index == g.current) ShowEntry(e);
    }
}

INT_PTR CALLBACK AiEan128DlgProc(HWND d, UINT msg, WPARAM wp, LPARAM lp) {
    INT_PTR colour = 0;
    if (DialogColour(d, msg, wp, lp, kSetupScheme, &colour)) return colour;
    switch (msg) {
    case WM_INITDIALOG:
        InitComposer(d);
        return TRUE;
    case WM_DRAWITEM:
        if (wp != IDC_AI_LIST) return FALSE;
        DrawListLine(*reinterpret_cast<const DRAWITEMSTRUCT*>(lp));
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wp)) {
        case IDOK:
            if (!Compose()) return TRUE;
            RestoreLists();
            EndDialog(d, 1);
            return TRUE;
        case IDCANCEL:
            RestoreLists();
            EndDialog(d, 0);
            return TRUE;
        case IDC_AI_CLEAR:
            // Clears without StoreCurrent, so an invalid date in the data box does not block it.
            // In LB_SETSEL, index -1 addresses all lines.
            g.entries.clear();
            Send(IDC_AI_LIST, LB_SETSEL, FALSE, -1);
            Send(IDC_AI_CHOSEN, LB_RESETCONTENT);
            ClearCurrent();
            InvalidateRect(GetDlgItem(d, IDC_AI_LIST), nullptr, TRUE);
            return TRUE;
        case IDC_AI_ADVANCED: {
            // The serial, step and group fields are usable for 00 or when nothing is current; for
            // 01 and 02 only the ILN can be changed.
            const bool sscc = g.current < 0 || std::strcmp(Record(g.current).aiText, "00") == 0;
            // Typed data is stored first because TakeSsccSettings works on the entries and then
            // reloads the data box from them.
            if (StoreCurrent() && RunSsccSettingsDialog(d, sscc) == 1) TakeSsccSettings();
            return TRUE;
        }
        default: return FALSE;
        }
    case WM_DESTROY:
        RestoreLists();
        return FALSE;
    default: return FALSE;
    }
}

// ---- ADVAIEAN128 ----

bool g_ssccControls = true;

// The room for the serial depends on the ILN, so this runs on each change of the ILN. EM_LIMITTEXT
// restricts typing only, so a serial already too long is cut here: with a limit of 7, "1234567890"
// becomes "1234567".
void LimitSerial(HWND d) {
    const std::string iln = DlgText(d, IDC_SSCC_ILN, 9);
    const std::size_t limit = SsccSerialLength(iln);
    SendDlgItemMessageA(d, IDC_SSCC_SERIAL, EM_LIMITTEXT, limit, 0);
    const std::string serial = DlgText(d, IDC_SSCC_SERIAL, 16);
    if (serial.size() > limit) SetDlgItemTextA(d, IDC_SSCC_SERIAL, serial.substr(0, limit).c_str());
}

// The fallback applies when the text does not begin with a number, as when it is empty. "0" gives
// 0, and "12x" gives 12.
long NumberOr(HWND d, int id, long fallback) {
    const std::string text = DlgText(d, id, 20);
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    return end == text.c_str() ? fallback : v;
}

INT_PTR CALLBACK SsccDlgProc(HWND d, UINT msg, WPARAM wp, LPARAM lp) {
    INT_PTR colour = 0;
    if (DialogColour(d, msg, wp, lp, kSetupScheme, &colour)) return colour;
    if (msg == WM_INITDIALOG) {
        Localise(d, kSsccTexts, static_cast<int>(std::size(kSsccTexts)));
        RECT r{}, o{};
        GetWindowRect(d, &r);
        HWND owner = GetWindow(d, GW_OWNER);
        if (owner) GetWindowRect(owner, &o);
        else SystemParametersInfoA(SPI_GETWORKAREA, 0, &o, 0);
        // Centres the dialog on its owner, or on the work area without one: an owner from 100 to
        // 900 and a width of 300 give (100 + 900 - 300) / 2 = 350, leaving 250 on either side.
        SetWindowPos(d, nullptr, (o.left + o.right - (r.right - r.left)) / 2, (o.top + o.bottom - (r.bottom - r.top)) / 2,
                     0, 0, SWP_NOSIZE | SWP_NOZORDER);
        for (int id : {IDC_SSCC_SERIAL, IDC_SSCC_STEP, IDC_SSCC_GROUP, IDC_SSCC_SERIAL_GROUP, IDC_SSCC_STEP_LABEL,
                       IDC_SSCC_GROUP_LABEL})
            Enable(d, id, g_ssccControls);
        const SsccSettings& s = Sscc();
        SendDlgItemMessageA(d, IDC_SSCC_ILN, EM_LIMITTEXT, 9, 0);
        SetDlgItemTextA(d, IDC_SSCC_ILN, s.iln.c_str());
        SetDlgItemTextA(d, IDC_SSCC_SERIAL, s.serial.c_str());
        char number[32];
        std::snprintf(number, sizeof number, "%ld", static_cast<long>(s.step));
        SetDlgItemTextA(d, IDC_SSCC_STEP, number);
        std::snprintf(number, sizeof number, "%lu", static_cast<unsigned long>(s.group));
        SetDlgItemTextA(d, IDC_SSCC_GROUP, number);
        // Needed once more after the serial is filled in, since text set by the program is not
        // held to the edit limit.
        LimitSerial(d);
        return TRUE;
    }
    if (msg != WM_COMMAND) return FALSE;
    switch (LOWORD(wp)) {
    case IDC_SSCC_ILN:
        if (HIWORD(wp) == EN_CHANGE) LimitSerial(d);
        return TRUE;
    case IDOK: {
        // A reference to the shared settings, so the composer sees the new values as soon as the
        // dialog returns.
        SsccSettings& s = Sscc();
        // The ILN must be normalised before the next line, which derives the serial's length from
        // it.
        s.iln = NormalisedIln(DlgText(d, IDC_SSCC_ILN, 9));
        s.serial = ZeroFilled(DlgText(d, IDC_SSCC_SERIAL, 16), SsccSerialLength(s.iln));
        s.step = static_cast<std::int32_t>(NumberOr(d, IDC_SSCC_STEP, 1));
        const long group = NumberOr(d, IDC_SSCC_GROUP, 1);
        // The group is unsigned, so a negative entry becomes 0 instead of wrapping to a huge
        // number.
        s.group = group < 0 ? 0u : static_cast<std::uint32_t>(group);
        // Written at once: cancelling the composer afterwards does not take these settings back.
        WriteSsccSettings();
        EndDialog(d, 1);
        return TRUE;
    }
    case IDCANCEL:
        EndDialog(d, 0);
        return TRUE;
    default: return FALSE;
    }
}

}  // namespace

// Returns 1 after OK, when the barcode dialog's mask and content have been replaced, and 0 after
// Cancel. The window passed in must be the barcode dialog, as InitComposer finds it again as the
// owner.
INT_PTR RunAiEan128Dialog(HWND barcodeDialog) {
    return BarcodeDialogHostServices().RunDialog("AIEAN128", barcodeDialog, AiEan128DlgProc);
}

INT_PTR RunSsccSettingsDialog(HWND owner, bool ssccControls) {
    g_ssccControls = ssccControls;
    return BarcodeDialogHostServices().RunDialog("ADVAIEAN128", owner, SsccDlgProc);
}

}  // namespace tg
