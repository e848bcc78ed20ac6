#include "tg_stripe_rfid_sheets.h"

#include <commctrl.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dialog_common.h"
#include "tg_common.h"
#include "tg_dialog_services.h"
#include "tg_driver_contract.h"
#include "tg_field_dialogs.h"
#include "tg_field_options_page.h"
#include "tg_formula.h"
#include "tg_model.h"
#include "tg_references.h"
#include "tg_refresh.h"
#include "tg_seam.h"
#include "tg_stripe_rfid_res.h"
#include "tg_stripe_rfid_rules.h"
#include "tg_text_dialogs.h"

namespace tg {
namespace {

constexpr int kNameLimit = 14;
constexpr std::size_t kStoredName = 12;
constexpr int kCaptionChars = 100, kTitleChars = 80;
constexpr std::uint8_t kKeptFlag = 0x02, kLockedFlag = 0x10;
constexpr int kServerLink = 0;

// The source lists: fixed, other fields, database (language texts 20200-20202).
enum SourceChoice { kChoiceFixed = 0, kChoiceFields = 1, kChoiceDatabase = 2 };
const int kSourceTexts[] = {20200, 20201, 20202};
const char* const kSourceDefaults[] = {"Fixed", "From other field", "Database"};

// The pages' database link byte 0 stands for link 1.
constexpr int kPreviewLink = 1;
constexpr int kPreviewValueMax = 32766;
Seam<SheetDatabase> g_database{"SheetDatabase"};

PrintServices& Driver() { return DialogPrintServices(); }
TextDialogShell& Shell() { return TextDialogShellServices(); }

std::string LangText(int number, const char* fallback, std::size_t limit) {
    std::string text = DialogShellServices().Text(number);
    if (text.empty()) text = fallback;
    if (text.size() > limit) text.resize(limit);
    return text;
}

std::string ItemText(HWND page, int id) {
    HWND item = GetDlgItem(page, id);
    const int n = item ? GetWindowTextLengthA(item) : 0;
    std::string text(static_cast<std::size_t>(std::max(n, 0)) + 1, '\0');
    if (item) GetWindowTextA(item, &text[0], n + 1);
    text.resize(static_cast<std::size_t>(std::max(n, 0)));
    return text;
}

bool Checked(HWND page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }
void Check(HWND page, int id, bool on) { CheckDlgButton(page, id, on ? BST_CHECKED : BST_UNCHECKED); }

void FillSourceList(HWND page, int id, int choice) {
    HWND list = GetDlgItem(page, id);
    SendMessageA(list, CB_RESETCONTENT, 0, 0);
    for (int i = 0; i < 3; ++i)
        SendMessageA(list, CB_ADDSTRING, 0,
                     reinterpret_cast<LPARAM>(LangText(kSourceTexts[i], kSourceDefaults[i], kTitleChars).c_str()));
    SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(choice), 0);
}

int SourceChoiceOf(HWND page, int id) {
    const LRESULT at = SendDlgItemMessageA(page, id, CB_GETCURSEL, 0, 0);
    return at == CB_ERR ? kChoiceFixed : static_cast<int>(at);
}

// The name box of a source: the label's field names or the link's columns.
void FillNameBox(HWND page, int id, int choice, const std::string& current) {
    HWND box = GetDlgItem(page, id);
    EnableWindow(box, choice != kChoiceFixed);
    SendMessageA(box, CB_RESETCONTENT, 0, 0);
    if (choice != kChoiceFixed)
        FillSourceNameList(page, id, choice == kChoiceDatabase ? kSourceDatabase : kSourceExpression, current.c_str(),
                           kServerLink);
    SetWindowTextA(box, current.c_str());
}

// A combo box's selected entry; empty without one.
std::string SelectedEntry(HWND page, int id) {
    const LRESULT at = SendDlgItemMessageA(page, id, CB_GETCURSEL, 0, 0);
    if (at == CB_ERR) return {};
    char entry[128] = {};
    if (SendDlgItemMessageA(page, id, CB_GETLBTEXTLEN, static_cast<WPARAM>(at), 0) < static_cast<LRESULT>(sizeof entry))
        SendDlgItemMessageA(page, id, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(entry));
    return entry;
}

// The name of a source: the box's text, or its selected entry.
std::string SourceName(HWND page, int id) {
    const std::string name = ItemText(page, id);
    return name.empty() ? SelectedEntry(page, id) : name;
}

void StoreName(char (&name)[14], const std::string& text) {
    std::fill(std::begin(name), std::end(name), '\0');
    std::memcpy(name, text.data(), std::min(text.size(), kStoredName));
}

template <std::size_t N>
void StoreText(char (&slot)[N], const std::string& text) {
    std::fill(std::begin(slot), std::end(slot), '\0');
    std::memcpy(slot, text.data(), std::min(text.size(), N - 1));
}

void EnableOk(HWND page, bool on) {
    if (HWND ok = GetDlgItem(GetParent(page), IDOK)) EnableWindow(ok, on ? TRUE : FALSE);
}

// Refuses the page: a beep, the sheet stays open.
INT_PTR RefusePage(HWND page) {
    DialogShellServices().Beep();
    MessageBeep(MB_ICONEXCLAMATION);
    SetWindowLongPtrA(page, DWLP_MSGRESULT, PSNRET_INVALID_NOCHANGEPAGE);
    return TRUE;
}

// The block of a data text (its NUL included, at least `size` bytes); 0
// when no memory is left.
std::uint32_t NewBlock(const void* bytes, std::size_t count, std::size_t size) {
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, std::max(size, count + 1));
    if (!mem) return 0;
    if (void* p = GlobalLock(mem)) {
        std::memcpy(p, bytes, count);
        GlobalUnlock(mem);
    }
    return KeyFromGlobal(mem);
}

std::string BlockText(std::uint32_t key) {
    HGLOBAL mem = GlobalFromKey(key);
    const char* p = mem ? static_cast<const char*>(GlobalLock(mem)) : nullptr;
    if (!p) return {};
    std::string text(p, strnlen(p, GlobalSize(mem)));
    GlobalUnlock(mem);
    return text;
}

int FindFieldOfKind(int kind) {
    ModelState& m = Model();
    if (!m.table) return -1;
    FieldTableLock(m.table);
    int found = -1;
    if (const FieldRecord* t = FieldTableAddress())
        for (int i = 0; i < m.slotCount && found < 0; ++i)
            if (t[i].inUse && t[i].kind == kind) found = i;
    FieldTableUnlock(m.table);
    return found;
}

// What a sheet stores: its kind data and new data block, into field index
// or a new field of that size; the old block goes once the table holds the
// new one (the undo step keeps its own copy).
struct SheetResult {
    int kind = 0;
    int index = -1;
    KindData kd{};
    std::uint32_t block = 0;
    int width = 0, height = 0;  // a new field
};

void StoreResult(const SheetResult& r) {
    const FieldOptionsState& o = FieldOptions();
    const std::uint8_t noPrint = o.noPrint ? 1 : 0;
    ModelState& m = Model();
    WorkingBlock(r.kind) = r.kd;
    if (r.index >= 0) {
        FieldTableLock(m.table);
        std::uint32_t old = 0;
        int w = 0, h = 0;
        if (FieldRecord* t = FieldTableAddress()) {
            FieldRecord& rec = t[r.index];
            rec.noPrint = noPrint;
            old = rec.longData;
            rec.longData = r.block;
            w = rec.right - rec.left;
            h = rec.bottom - rec.top;
        }
        ApplyWorkingAttributes(r.index, w, h);
        FieldTableUnlock(m.table);
        if (old && old != r.block) FreeKeyedGlobal(old);
    } else {
        const POINT at = Shell().NewFieldPosition();
        AddField(at.x, at.y, at.x + r.width, at.y + r.height, &r.kd, static_cast<std::uint16_t>(r.kind), 0, r.block,
                 noPrint, 1);
        if (m.lastAdded < 0 && r.block) FreeKeyedGlobal(r.block);
    }
    if (o.locked) Shell().ClearSelection();
    Shell().LabelChanged();
}

// Runs a sheet of the kind's page and the Options page; true when OK.
bool RunSheet(HWND owner, const char* templateName, DLGPROC proc, int captionText, int titleText) {
    const HINSTANCE instance = Shell().Instance();
    const std::string caption = LangText(captionText, "", kCaptionChars);
    const std::string title = LangText(titleText, templateName + 3, kTitleChars);
    FieldOptions().hidePreprinted = true;
    PROPSHEETPAGEA pages[2] = {};
    pages[0].dwSize = sizeof pages[0];
    pages[0].dwFlags = PSP_USETITLE;
    pages[0].hInstance = instance;
    pages[0].pszTemplate = templateName;
    pages[0].pfnDlgProc = proc;
    pages[0].pszTitle = title.c_str();
    pages[1] = FieldOptionsPage(instance);
    PROPSHEETHEADERA header{};
    header.dwSize = sizeof header;
    header.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW | (caption.empty() ? 0 : PSH_PROPTITLE);
    header.hwndParent = owner;
    header.hInstance = instance;
    header.pszCaption = caption.c_str();
    header.nPages = 2;
    header.ppsp = pages;
    const INT_PTR result = PropertySheetA(&header);
    // Sheets opened after this one show their preprinted choice again.
    FieldOptions().hidePreprinted = false;
    return result > 0;
}

// ---- Magnetic stripe ----

constexpr int kStripeCaptionText = 586, kStripeTitleText = 20006;
constexpr int kStripeWidth = 200, kStripeHeight = 83;  // a new field, label units
constexpr std::uint8_t kMarkerFields = 126;
constexpr unsigned kIsoRequired[kMagstripeTrackCount] = {8, 16, 32};  // driver 191 bits
constexpr std::size_t kStripeNameRoom[kMagstripeTrackCount] = {40, 24, 40};

struct TrackControls {
    int enabled, text, iso, hex, source, name;
};
constexpr TrackControls kTrackControls[kMagstripeTrackCount] = {
    {IDC_MAG_ENABLED1, IDC_MAG_TEXT1, IDC_MAG_ISO1, IDC_MAG_HEX1, IDC_MAG_SOURCE1, IDC_MAG_NAME1},
    {IDC_MAG_ENABLED2, IDC_MAG_TEXT2, IDC_MAG_ISO2, IDC_MAG_HEX2, IDC_MAG_SOURCE2, IDC_MAG_NAME2},
    {IDC_MAG_ENABLED3, IDC_MAG_TEXT3, IDC_MAG_ISO3, IDC_MAG_HEX3, IDC_MAG_SOURCE3, IDC_MAG_NAME3},
};

struct StripeSheet {
    int index = -1;
    KindData kd{};
    std::array<std::string, kMagstripeTrackCount> tracks;
    unsigned isoRequired = 0;  // the driver's 191 answer
    bool initialising = false;
    bool accepted = false;
};
StripeSheet g_stripe;

char* StripeSource(MagstripeKindData& s, int t) { return t == 0 ? s.track1 : t == 1 ? s.track2 : s.track3; }

int ChoiceOfMarker(std::uint8_t marker) {
    if (marker == kMarkerNoSource) return kChoiceFixed;
    return marker == kMarkerFields ? kChoiceFields : kChoiceDatabase;
}

// Enables each track's controls as its checks stand; the text edits take
// their track's limit.
void StripeControlStates(HWND page) {
    for (int t = 0; t < kMagstripeTrackCount; ++t) {
        const TrackControls& c = kTrackControls[t];
        const bool on = Checked(page, c.enabled);
        const bool forcedIso = (g_stripe.isoRequired & kIsoRequired[t]) != 0;
        if (forcedIso) Check(page, c.iso, true);
        const bool iso = Checked(page, c.iso);
        if (iso) Check(page, c.hex, false);
        const bool hex = Checked(page, c.hex);
        EnableWindow(GetDlgItem(page, c.text), on);
        EnableWindow(GetDlgItem(page, c.iso), on && !forcedIso);
        EnableWindow(GetDlgItem(page, c.hex), on && !iso);
        EnableWindow(GetDlgItem(page, c.source), on);
        EnableWindow(GetDlgItem(page, c.name), on && SourceChoiceOf(page, c.source) != kChoiceFixed);
        const int limit = MagstripeTrackLimit(t + 1, hex);
        SendDlgItemMessageA(page, c.text, EM_LIMITTEXT, static_cast<WPARAM>(limit), 0);
        const std::string text = ItemText(page, c.text);
        if (static_cast<int>(text.size()) > limit) SetDlgItemTextA(page, c.text, text.substr(0, limit).c_str());
    }
}

// The page into the sheet's copies; whether it may be accepted. With no
// track enabled it may: the field then goes.
bool ReadStripePage(HWND page, StripeSheet& s) {
    MagstripeKindData& k = s.kd.stripe;
    bool valid = true;
    for (int t = 0; t < kMagstripeTrackCount; ++t) {
        const TrackControls& c = kTrackControls[t];
        const bool on = Checked(page, c.enabled);
        const bool iso = Checked(page, c.iso), hex = Checked(page, c.hex);
        const std::string text = ItemText(page, c.text);
        const int choice = SourceChoiceOf(page, c.source);
        const std::string name = SourceName(page, c.name);
        k.trackOn[t] = on ? 1 : 0;
        k.formats[t] = iso ? 1 : 0;
        k.binary[t] = hex ? 1 : 0;
        s.tracks[static_cast<std::size_t>(t)] = text;
        if (!on) continue;
        k.markers[t] = choice == kChoiceFixed ? kMarkerNoSource : choice == kChoiceFields ? kMarkerFields : 0;
        char* source = StripeSource(k, t);
        std::memset(source, 0, kStripeNameRoom[t] + 1);
        if (choice != kChoiceFixed) std::memcpy(source, name.data(), std::min(name.size(), kStripeNameRoom[t]));
        if (!MagstripeTrackTextValid(t + 1, iso, hex, text)) valid = false;
        if (choice != kChoiceFixed && name.empty()) valid = false;
    }
    k.reserved137[0] = Checked(page, IDC_MAG_SINGLE) ? 1 : 0;
    return valid;
}

void StripeChanged(HWND page) {
    if (g_stripe.initialising) return;
    StripeControlStates(page);
    StripeSheet scratch = g_stripe;
    EnableOk(page, ReadStripePage(page, scratch));
}

void InitStripePage(HWND page) {
    StripeSheet& s = g_stripe;
    s.initialising = true;
    SendDlgItemMessageA(page, IDC_SR_NAME, EM_LIMITTEXT, kNameLimit, 0);
    const std::string trackCaption = DialogShellServices().Text(20303);
    const int groups[kMagstripeTrackCount] = {IDC_MAG_GROUP1, IDC_MAG_GROUP2, IDC_MAG_GROUP3};
    MagstripeKindData& k = s.kd.stripe;
    char name[kNameLimit + 1] = {};
    std::snprintf(name, sizeof name, "%.*s", static_cast<int>(kStoredName), k.name);
    SetDlgItemTextA(page, IDC_SR_NAME, name);
    for (int t = 0; t < kMagstripeTrackCount; ++t) {
        const TrackControls& c = kTrackControls[t];
        if (!trackCaption.empty()) {
            char caption[kTitleChars + 16] = {};
            std::snprintf(caption, sizeof caption, trackCaption.c_str(), t + 1);
            SetDlgItemTextA(page, groups[t], caption);
        }
        const int choice = ChoiceOfMarker(k.markers[t]);
        FillSourceList(page, c.source, choice);
        FillNameBox(page, c.name, choice, choice == kChoiceFixed ? std::string() : std::string(StripeSource(k, t)));
        SendDlgItemMessageA(page, c.name, CB_LIMITTEXT, kStripeNameRoom[t], 0);
        Check(page, c.enabled, k.trackOn[t] != 0);
        Check(page, c.iso, k.formats[t] != 0);
        Check(page, c.hex, k.binary[t] != 0);
        SetDlgItemTextA(page, c.text, s.tracks[static_cast<std::size_t>(t)].c_str());
    }
    Check(page, IDC_MAG_SINGLE, k.reserved137[0] != 0);
    s.isoRequired = static_cast<unsigned>(Driver().DrvQueryInt(0, DQ_MAGSTRIPE_SUPPORT));
    s.initialising = false;
    AcceptAtOnceOrCentre(page);
    StripeChanged(page);
}

// The name a track's source box gives: its typed text while that ends with
// "+" or "*" (an expression being written), otherwise its chosen entry.
std::string ChosenName(HWND page, int id, int code) {
    const std::string typed = ItemText(page, id);
    if (code == CBN_EDITCHANGE || (!typed.empty() && (typed.back() == '+' || typed.back() == '*'))) return typed;
    const std::string entry = SelectedEntry(page, id);
    return entry.empty() ? typed : entry;
}

// What a source over other fields gives, as the run computes it for a field
// of that kind; false when the box names no field and holds no valid formula.
bool FieldsPreview(HWND page, int nameBox, int kind, int code, std::size_t room, std::string& out) {
    const std::string name = ChosenName(page, nameBox, code);
    const std::string expr = SourceExpressionOf(name);
    if (expr.empty() || (FindFieldInExpression(expr) < 0 && !FormulaIsValid(kind, expr))) return false;
    out = EvaluateFieldExpression(kind, room, FindFieldInExpression(expr), name, nullptr, nullptr);
    return true;
}

// The current record's value of the column a name box names, cut to room.
bool DatabasePreview(HWND page, int nameBox, int code, std::size_t room, std::string& out) {
    const std::string column = ChosenName(page, nameBox, code);
    if (column.empty() || !g_database.Get().CurrentValue(kPreviewLink, column, out, kPreviewValueMax)) return false;
    if (out.size() > room) out.resize(room);
    return true;
}

// A track taken from a database column shows the current record's value
// as the run writes it: in capitals unless in hex, cut to the track's room.
void PreviewDatabaseTrack(HWND page, int t, int code) {
    const TrackControls& c = kTrackControls[t];
    const bool hex = Checked(page, c.hex);
    std::string value;
    if (SourceChoiceOf(page, c.source) != kChoiceDatabase ||
        !DatabasePreview(page, c.name, code, static_cast<std::size_t>(MagstripeTrackLimit(t + 1, hex)), value))
        return;
    if (!hex) CharUpperBuffA(&value[0], static_cast<DWORD>(value.size()));
    SetDlgItemTextA(page, c.text, value.c_str());
}

// A track taken from other fields shows what the run will write for it,
// when its name box names a field, begins with a quoted literal or holds a
// valid formula.
void PreviewFieldsTrack(HWND page, int t, int code) {
    const TrackControls& c = kTrackControls[t];
    if (SourceChoiceOf(page, c.source) != kChoiceFields) return;
    const std::string name = ChosenName(page, c.name, code);
    const std::string expr = SourceExpressionOf(name);
    SymbolFields& symbols = SymbolFieldServices();
    if (expr.empty() || (FindFieldInExpression(expr) < 0 && !symbols.IsQuotedLiteral(expr) &&
                         !FormulaIsValid(kKindMagstripe, expr)))
        return;
    std::string value = symbols.ResolveMagstripeSource(FindFieldInExpression(expr), name);
    value.resize(std::min(value.size(), static_cast<std::size_t>(MagstripeTrackLimit(t + 1, Checked(page, c.hex)))));
    SetDlgItemTextA(page, c.text, value.c_str());
}

void StripeCommand(HWND page, int id, int code) {
    for (int t = 0; t < kMagstripeTrackCount; ++t) {
        const TrackControls& c = kTrackControls[t];
        if (id == c.enabled && code == BN_CLICKED && Checked(page, c.enabled)) Check(page, c.iso, true);
        if (id == c.source && code == CBN_SELCHANGE) {
            const int choice = SourceChoiceOf(page, c.source);
            FillNameBox(page, c.name, choice, {});
        }
        if (id == c.name && (code == CBN_SELCHANGE || code == CBN_EDITCHANGE)) {
            PreviewFieldsTrack(page, t, code);
            PreviewDatabaseTrack(page, t, code);
        }
    }
    if (code == BN_CLICKED || code == EN_CHANGE || code == CBN_SELCHANGE || code == CBN_EDITCHANGE) StripeChanged(page);
}

INT_PTR CALLBACK StripePageProc(HWND page, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_INITDIALOG:
        InitStripePage(page);
        return TRUE;
    case WM_COMMAND:
        StripeCommand(page, LOWORD(wp), HIWORD(wp));
        return TRUE;
    case WM_NOTIFY: {
        const auto* hdr = reinterpret_cast<const NMHDR*>(lp);
        if (hdr->code == PSN_SETACTIVE) {
            StripeChanged(page);
            return TRUE;
        }
        if (hdr->code != PSN_APPLY) return FALSE;
        StripeSheet& s = g_stripe;
        if (!ReadStripePage(page, s)) return RefusePage(page);
        StoreName(s.kd.stripe.name, ItemText(page, IDC_SR_NAME));
        s.accepted = true;
        return FALSE;
    }
    default:
        return FALSE;
    }
}

// ---- RFID ----

constexpr int kRfidCaptionText = 587, kRfidTitleText = 20007;
constexpr int kRfidWidth = 80, kRfidHeight = 140;  // a new field, label units
constexpr std::uint16_t kRfidFixed = ' ', kRfidFields = '"', kRfidDatabase = '#';
constexpr int kOffsetMax = 3200;  // 0.1 mm
constexpr int kRfidDataRead = 32767;
constexpr std::size_t kRfidNameRoom = 24;

struct RfidSheet {
    int index = -1;
    KindData kd{};
    std::string data;
    int first = 0, last = 0, blockSize = 0;
    bool accepted = false;
    bool initialising = false;
};
RfidSheet g_rfid;

int RfidChoice(std::uint16_t marker) {
    if (marker == kRfidDatabase) return kChoiceDatabase;
    return marker == kRfidFields ? kChoiceFields : kChoiceFixed;
}

void ReadTransponder(RfidSheet& s, int type) {
    const int blocks = Driver().DrvQueryInt(type, DQ_RFID_BLOCK_COUNT);
    s.first = blocks & 0xFFFF;
    s.last = (blocks >> 16) & 0xFFFF;
    s.blockSize = Driver().DrvQueryInt(type, DQ_RFID_BLOCK_SIZE);
}

int SelectedType(HWND page) {
    const LRESULT at = SendDlgItemMessageA(page, IDC_RFID_TYPE, CB_GETCURSEL, 0, 0);
    return at == CB_ERR ? 0 : static_cast<int>(at);
}

// The start block (counted from 0) brought into the type's range.
int InRange(const RfidSheet& s, int block) { return block < s.first || block > s.last ? s.first : block; }

void ShowStart(HWND page, int block) { SetDlgItemInt(page, IDC_RFID_START, static_cast<UINT>(block + 1), FALSE); }

// The data edit limited to what the transponder takes from the start block.
void LimitRfidDataLength(HWND page, const RfidSheet& s, int start) {
    const int limit = RfidMaxDataLength(s.last, s.blockSize, start, Checked(page, IDC_RFID_HEX));
    SendDlgItemMessageA(page, IDC_RFID_DATA, EM_LIMITTEXT, static_cast<WPARAM>(std::max(limit, 1)), 0);
    const std::string text = ItemText(page, IDC_RFID_DATA);
    if (limit > 0 && static_cast<int>(text.size()) > limit) SetDlgItemTextA(page, IDC_RFID_DATA, text.substr(0, limit).c_str());
}

bool ReadNumber(HWND page, int id, int* value) {
    BOOL ok = FALSE;
    *value = static_cast<int>(GetDlgItemInt(page, id, &ok, FALSE));
    return ok != FALSE;
}

bool ReadRfidPage(HWND page, RfidSheet& s) {
    RfidKindData& k = s.kd.rfid;
    std::string data = ItemText(page, IDC_RFID_DATA);
    if (data.size() > static_cast<std::size_t>(kRfidDataRead)) data.resize(kRfidDataRead);
    const bool hex = Checked(page, IDC_RFID_HEX);
    const int choice = SourceChoiceOf(page, IDC_RFID_SOURCE);
    const std::string name = SourceName(page, IDC_RFID_NAME);
    int start = 0, antenna = 0, chip = 0;
    // No data at all is taken: the field then goes.
    bool valid = data.empty() || !hex || IsHexPairs(data);
    if (choice != kChoiceFixed && name.empty()) valid = false;
    if (!ReadNumber(page, IDC_RFID_START, &start) || !ReadNumber(page, IDC_RFID_ANTENNA, &antenna) ||
        !ReadNumber(page, IDC_RFID_CHIP, &chip))
        valid = false;
    else if (start - 1 < s.first || start - 1 > s.last)
        valid = false;
    s.data = data;
    k.marker = choice == kChoiceDatabase ? kRfidDatabase : choice == kChoiceFields ? kRfidFields : kRfidFixed;
    StoreText(k.source, choice == kChoiceFixed ? std::string() : name.substr(0, kRfidNameRoom));
    k.hexData = hex ? 1 : 0;
    k.transponder = static_cast<std::uint8_t>(SelectedType(page));
    if (valid) k.startBlock = static_cast<std::uint8_t>(start - 1);
    k.writeProtect = Checked(page, IDC_RFID_PROTECT) ? 1 : 0;
    k.doNotDisplay = Checked(page, IDC_RFID_NO_DISPLAY) ? 1 : 0;
    k.antennaOffset = static_cast<std::uint32_t>(std::clamp(antenna, 0, kOffsetMax));
    k.chipOffset = static_cast<std::uint32_t>(std::clamp(chip, 0, kOffsetMax));
    return valid;
}

void RfidChanged(HWND page) {
    if (g_rfid.initialising) return;
    RfidSheet scratch = g_rfid;
    EnableOk(page, ReadRfidPage(page, scratch));
}

void InitRfidPage(HWND page) {
    RfidSheet& s = g_rfid;
    s.initialising = true;
    RfidKindData& k = s.kd.rfid;
    SendDlgItemMessageA(page, IDC_SR_NAME, EM_LIMITTEXT, kNameLimit, 0);
    char name[kNameLimit + 1] = {};
    std::snprintf(name, sizeof name, "%.*s", static_cast<int>(kStoredName), k.name);
    SetDlgItemTextA(page, IDC_SR_NAME, name);
    const int choice = RfidChoice(k.marker);
    FillSourceList(page, IDC_RFID_SOURCE, choice);
    FillNameBox(page, IDC_RFID_NAME, choice, choice == kChoiceFixed ? std::string() : std::string(k.source));
    SendDlgItemMessageA(page, IDC_RFID_NAME, CB_LIMITTEXT, kRfidNameRoom, 0);
    Driver().DrvQueryPtr(GetDlgItem(page, IDC_RFID_TYPE), DQ_FILL_RFID_TYPES);
    Driver().DrvQueryPtr(GetDlgItem(page, IDC_RFID_READ_TEST), DQ_SHOW_RFID_TEST);
    SendDlgItemMessageA(page, IDC_RFID_TYPE, CB_SETCURSEL, k.transponder, 0);
    Check(page, IDC_RFID_HEX, k.hexData != 0);
    Check(page, IDC_RFID_PROTECT, k.writeProtect != 0);
    Check(page, IDC_RFID_NO_DISPLAY, k.doNotDisplay != 0);
    ReadTransponder(s, SelectedType(page));
    k.startBlock = static_cast<std::uint8_t>(InRange(s, k.startBlock));
    ShowStart(page, k.startBlock);
    SetDlgItemInt(page, IDC_RFID_ANTENNA, std::min<std::uint32_t>(k.antennaOffset, kOffsetMax), FALSE);
    SetDlgItemInt(page, IDC_RFID_CHIP, std::min<std::uint32_t>(k.chipOffset, kOffsetMax), FALSE);
    SetDlgItemTextA(page, IDC_RFID_DATA, s.data.c_str());
    LimitRfidDataLength(page, s, k.startBlock);
    const bool antenna = Driver().DrvQueryInt(0, DQ_RFID_ANTENNA_OFFSET) != 0;
    const bool chip = Driver().DrvQueryInt(0, DQ_RFID_CHIP_OFFSET) != 0;
    for (int id : {IDC_RFID_ANTENNA, IDC_RFID_ANTENNA_SPIN, IDC_RFID_ANTENNA_LABEL, IDC_RFID_ANTENNA_UNIT})
        ShowWindow(GetDlgItem(page, id), antenna ? SW_SHOW : SW_HIDE);
    for (int id : {IDC_RFID_CHIP, IDC_RFID_CHIP_SPIN, IDC_RFID_CHIP_LABEL, IDC_RFID_CHIP_UNIT})
        ShowWindow(GetDlgItem(page, id), chip ? SW_SHOW : SW_HIDE);
    for (int spin : {IDC_RFID_START_SPIN, IDC_RFID_ANTENNA_SPIN, IDC_RFID_CHIP_SPIN}) CentreSpin(page, spin);
    s.initialising = false;
    AcceptAtOnceOrCentre(page);
    RfidChanged(page);
}

// A spin arrow: the start block within the type's range, the offsets from 0
// to their limit. The edits hold the values; the spins only step them.
INT_PTR RfidSpin(HWND page, const NMUPDOWN& n) {
    RfidSheet& s = g_rfid;
    const int id = static_cast<int>(n.hdr.idFrom);
    int value = 0;
    if (id == IDC_RFID_START_SPIN) {
        ReadNumber(page, IDC_RFID_START, &value);
        const int block = std::clamp(value - 1 + n.iDelta, s.first, s.last);
        ShowStart(page, block);
        s.kd.rfid.startBlock = static_cast<std::uint8_t>(block);
        LimitRfidDataLength(page, s, block);
    } else if (id == IDC_RFID_ANTENNA_SPIN || id == IDC_RFID_CHIP_SPIN) {
        const int edit = id == IDC_RFID_ANTENNA_SPIN ? IDC_RFID_ANTENNA : IDC_RFID_CHIP;
        ReadNumber(page, edit, &value);
        SetDlgItemInt(page, edit, static_cast<UINT>(std::clamp(value + n.iDelta, 0, kOffsetMax)), FALSE);
    } else {
        return FALSE;
    }
    RfidChanged(page);
    SetWindowLongPtrA(page, DWLP_MSGRESULT, TRUE);
    return TRUE;
}

void RfidReadTest(HWND page) {
    RfidSheet scratch = g_rfid;
    ReadRfidPage(page, scratch);
    RfidDriverRecord record = RfidDriverRecordOf(scratch.kd, scratch.data.c_str());
    // The live window and port, never slots read from a file.
    const std::string port = Shell().CurrentPrinterPort();
    record.port = port.c_str();
    record.owner = page;
    Driver().DrvQueryPtr(&record, DQ_RFID_READ_TEST);
}

void RfidCommand(HWND page, int id, int code) {
    RfidSheet& s = g_rfid;
    if (id == IDC_RFID_SOURCE && code == CBN_SELCHANGE) FillNameBox(page, IDC_RFID_NAME, SourceChoiceOf(page, id), {});
    if (id == IDC_RFID_TYPE && code == CBN_SELCHANGE) {
        ReadTransponder(s, SelectedType(page));
        int start = 0;
        ReadNumber(page, IDC_RFID_START, &start);
        const int block = InRange(s, start - 1);
        ShowStart(page, block);
        LimitRfidDataLength(page, s, block);
    }
    if ((id == IDC_RFID_HEX && code == BN_CLICKED) || (id == IDC_RFID_START && code == EN_CHANGE)) {
        int start = 0;
        if (ReadNumber(page, IDC_RFID_START, &start) && start - 1 >= s.first && start - 1 <= s.last)
            LimitRfidDataLength(page, s, start - 1);
    }
    if (id == IDC_RFID_READ_TEST && code == BN_CLICKED) RfidReadTest(page);
    std::string value;
    if (id == IDC_RFID_NAME && (code == CBN_SELCHANGE || code == CBN_EDITCHANGE)) {
        const int choice = SourceChoiceOf(page, IDC_RFID_SOURCE);
        // The data as the run writes it, cut to what the transponder takes.
        const auto room = static_cast<std::size_t>(SendDlgItemMessageA(page, IDC_RFID_DATA, EM_GETLIMITTEXT, 0, 0));
        if ((choice == kChoiceFields && FieldsPreview(page, IDC_RFID_NAME, kKindRfid, code, room, value)) ||
            (choice == kChoiceDatabase && DatabasePreview(page, IDC_RFID_NAME, code, room, value)))
            SetDlgItemTextA(page, IDC_RFID_DATA, value.c_str());
    }
    if (code == BN_CLICKED || code == EN_CHANGE || code == CBN_SELCHANGE || code == CBN_EDITCHANGE) RfidChanged(page);
}

INT_PTR ApplyRfidPage(HWND page) {
    RfidSheet& s = g_rfid;
    if (!ReadRfidPage(page, s)) return RefusePage(page);
    StoreName(s.kd.rfid.name, ItemText(page, IDC_SR_NAME));
    s.accepted = true;
    return FALSE;
}

INT_PTR CALLBACK RfidPageProc(HWND page, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_INITDIALOG:
        InitRfidPage(page);
        return TRUE;
    case WM_COMMAND:
        RfidCommand(page, LOWORD(wp), HIWORD(wp));
        return TRUE;
    case WM_NOTIFY:
        return FieldPageNotify(
            lp, [page](const NMUPDOWN& n) { return RfidSpin(page, n); }, [page] { RfidChanged(page); },
            [page] { return ApplyRfidPage(page); });
    default:
        return FALSE;
    }
}

// The record of field index of the kind, or false.
bool EditedRecord(int kind, int index, FieldRecord& out) {
    const std::vector<FieldRecord> table = TableCopy();
    if (index < 0 || index >= static_cast<int>(table.size())) return false;
    out = table[static_cast<std::size_t>(index)];
    return out.inUse && out.kind == kind;
}

// The flags of the kind data as the page leaves them: bit 1 kept from the
// edited field, the lock bit from the Options page, +22 cleared.
void ApplyFlags(std::uint8_t& options, std::uint8_t& flags, bool hadKept) {
    flags = 0;
    options = static_cast<std::uint8_t>((hadKept ? kKeptFlag : 0) | (FieldOptions().locked ? kLockedFlag : 0));
}

}  // namespace

void SetSheetDatabase(SheetDatabase* database) { g_database.Install(database); }

int FindMagstripeField() { return FindFieldOfKind(kKindMagstripe); }
int FindRfidField() { return FindFieldOfKind(kKindRfid); }

int MagstripePropertySheet(HWND owner, int index) {
    StripeSheet& s = g_stripe;
    s = StripeSheet{};
    s.index = index;
    FieldOptionsState& o = FieldOptions();
    o = FieldOptionsState{};
    FieldRecord r{};
    if (index >= 0) {
        if (!EditedRecord(kKindMagstripe, index, r)) return 0;
        s.kd = r.kd;
        for (int t = 0; t < kMagstripeTrackCount; ++t)
            s.tracks[static_cast<std::size_t>(t)] = GetMagstripeTrack(r.longData, t + 1);
        o.noPrint = r.noPrint != 0;
        o.locked = (r.kd.stripe.options & kLockedFlag) != 0;
    } else {
        for (int t = 0; t < kMagstripeTrackCount; ++t) {
            s.kd.stripe.markers[t] = kMarkerNoSource;
            s.kd.stripe.formats[t] = 1;
        }
    }
    if (!RunSheet(owner, "PP_MAGSTRIPE", StripePageProc, kStripeCaptionText, kStripeTitleText) || !s.accepted) return 0;
    SheetResult result;
    result.kind = kKindMagstripe;
    result.index = index;
    result.kd = s.kd;
    ApplyFlags(result.kd.stripe.options, result.kd.stripe.flags, index >= 0 && (r.kd.stripe.options & kKeptFlag));
    // Print-time slots are filled by the print run alone.
    std::fill(result.kd.stripe.reserved137 + 1, std::end(result.kd.stripe.reserved137), std::uint8_t{0});
    char block[kMagstripeBlockSize] = {};
    constexpr std::size_t kAt[kMagstripeTrackCount] = {0, 159, 240};
    for (int t = 0; t < kMagstripeTrackCount; ++t) {
        const std::string& text = s.tracks[static_cast<std::size_t>(t)];
        const std::size_t room = static_cast<std::size_t>(MagstripeTrackLimit(t + 1, true));
        std::memcpy(block + kAt[t], text.data(), std::min(text.size(), room));
    }
    result.block = NewBlock(block, sizeof block, kMagstripeBlockSize);
    if (!result.block) return 0;
    result.width = kStripeWidth;
    result.height = kStripeHeight;
    StoreResult(result);
    return 1;
}

int RfidPropertySheet(HWND owner, int index) {
    RfidSheet& s = g_rfid;
    s = RfidSheet{};
    s.index = index;
    FieldOptionsState& o = FieldOptions();
    o = FieldOptionsState{};
    FieldRecord r{};
    if (index >= 0) {
        if (!EditedRecord(kKindRfid, index, r)) return 0;
        s.kd = r.kd;
        s.data = BlockText(r.longData);
        o.noPrint = r.noPrint != 0;
        o.locked = (r.kd.rfid.options & kLockedFlag) != 0;
    } else {
        s.kd.rfid.marker = kRfidFixed;
        s.kd.rfid.byte46 = 1;
        s.kd.rfid.startBlock = 1;
    }
    if (!RunSheet(owner, "PP_RFID", RfidPageProc, kRfidCaptionText, kRfidTitleText) || !s.accepted) return 0;
    SheetResult result;
    result.kind = kKindRfid;
    result.index = index;
    result.kd = s.kd;
    ApplyFlags(result.kd.rfid.options, result.kd.rfid.flags, index >= 0 && (r.kd.rfid.options & kKeptFlag));
    std::fill(std::begin(result.kd.rfid.reserved60), std::end(result.kd.rfid.reserved60), std::uint8_t{0});
    result.block = s.data.empty() ? 0 : NewBlock(s.data.data(), s.data.size(), s.data.size() + 1);
    if (!s.data.empty() && !result.block) return 0;
    result.width = kRfidWidth;
    result.height = kRfidHeight;
    StoreResult(result);
    return 1;
}

}  // namespace tg
