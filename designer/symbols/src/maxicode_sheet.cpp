// The MaxiCode property sheet: its page PP_MAXICODE and the country
// chooser MAXICODELANGUAGE.
#include <windows.h>

#include <commctrl.h>
#include <prsht.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "symbol_db_setup.h"
#include "symbol_dialog_common.h"
#include "tg_colour_choice.h"
#include "tg_field_dialogs.h"
#include "tg_field_options_page.h"
#include "tg_lang.h"
#include "tg_model.h"
#include "tg_print_driver.h"
#include "tg_references.h"
#include "tg_server_links.h"
#include "tg_symbol_calls.h"
#include "tg_symbol_dialogs.h"
#include "tg_symbol_res.h"
#include "tg_symbol_rules.h"
#include "tg_text_dialogs.h"

namespace tg {

using namespace symdlg;

namespace {

constexpr int kPartCount = 4;
enum Part { kPartMessage = 0, kPartPostal = 1, kPartCountry = 2, kPartClass = 3 };
// Record order of the markers and source names: message, postal, country, class.
struct PartControls {
    int source, name, edit;
};
const PartControls kParts[kPartCount] = {
    {IDC_MAXI_MESSAGE_SOURCE, IDC_MAXI_MESSAGE_NAME, IDC_MAXI_MESSAGE},
    {IDC_MAXI_POSTAL_SOURCE, IDC_MAXI_POSTAL_NAME, IDC_MAXI_POSTAL},
    {IDC_MAXI_COUNTRY_SOURCE, IDC_MAXI_COUNTRY_NAME, IDC_MAXI_COUNTRY},
    {IDC_MAXI_CLASS_SOURCE, IDC_MAXI_CLASS_NAME, IDC_MAXI_CLASS}};
constexpr std::uint8_t kMarkerTyped = 127, kMarkerOtherFields = 126, kMarkerDatabaseColumn = 0;
constexpr int kSourceTyped = 0, kSourceOther = 1, kSourceDatabase = 2;
constexpr int kPartLink = 1;  // the page fetches its parts over database link 0, which is link 1
constexpr int kMessageStored = 299;
constexpr int kNativeAlways = 2, kNativeWithGraphic = 1;
constexpr std::size_t kMaxiColour = 17;  // KindData offset
// The lock bit the model and the view read for this kind (the field lock
// commands use it too), so that a field locked on the sheet stays put.
constexpr std::uint8_t kMaxiOptLocked = 0x10;

const int kPrimaryOnly[] = {IDC_MAXI_POSTAL_LABEL,  IDC_MAXI_POSTAL,        IDC_MAXI_POSTAL_SOURCE,
                            IDC_MAXI_POSTAL_NAME,   IDC_MAXI_COUNTRY_LABEL, IDC_MAXI_COUNTRY,
                            IDC_MAXI_COUNTRY_SOURCE, IDC_MAXI_COUNTRY_NAME, IDC_MAXI_CLASS_LABEL,
                            IDC_MAXI_CLASS,         IDC_MAXI_CLASS_SOURCE,  IDC_MAXI_CLASS_NAME,
                            IDC_MAXI_SELECT_COUNTRY, IDC_MAXI_SOURCE_HEAD,  IDC_MAXI_NAME_HEAD};
const int kWithoutPrimaryOnly[] = {IDC_MAXI_SOURCE_HEAD2, IDC_MAXI_NAME_HEAD2};

const DialogTextPair kPageTexts[] = {
    {IDC_MAXI_NAME_LABEL, 20010},  {IDC_MAXI_COLOR_LABEL, 20016}, {IDC_MAXI_NUMBER_LABEL, 20212},
    {IDC_MAXI_COUNT_LABEL, 20213}, {IDC_MAXI_PRIMARY, 20205},     {IDC_MAXI_POSTAL_LABEL, 20206},
    {IDC_MAXI_COUNTRY_LABEL, 20207}, {IDC_MAXI_SELECT_COUNTRY, 20211}, {IDC_MAXI_CLASS_LABEL, 20208},
    {IDC_MAXI_SOURCE_HEAD, 20209}, {IDC_MAXI_SOURCE_HEAD2, 20209}, {IDC_MAXI_NAME_HEAD, 20210},
    {IDC_MAXI_NAME_HEAD2, 20210},  {IDC_MAXI_ASBITMAP, 20042},    {0, 0}};

// The working copy: its defaults once, then the values last edited.
struct MaxiWorking {
    KindData kd{};
    int index = -1;
    std::string message;
    bool noPrint = false, preprinted = false, locked = false;
    int suspended = 0;
    bool defaults = false;
};
MaxiWorking g_maxi;
HINSTANCE g_instance = nullptr;

void SetMaxiDefaults(MaxiCodeKindData& m) {
    std::memset(&m, 0, sizeof m);
    for (std::uint8_t& marker : m.markers) marker = kMarkerTyped;
    m.primary = 1;
    m.symbolNumber = m.symbolCount = 1;
    m.mode = 2;
    std::memcpy(m.postalCode, "000000000", kMaxiCodePostalMax);
    m.country = kMaxiCodeNoPrimaryCountry;
    m.serviceClass = kMaxiCodeNoPrimaryClass;
}

int SourceOfMarker(std::uint8_t marker) {
    return marker == kMarkerTyped ? kSourceTyped : marker == kMarkerOtherFields ? kSourceOther : kSourceDatabase;
}

void FillPartNames(HWND page, int part, int source, const char* current) {
    const PartControls& c = kParts[part];
    SendDlgItemMessageA(page, c.name, CB_RESETCONTENT, 0, 0);
    if (source == kSourceOther) FillSourceNameList(page, c.name, '"', current, 0);
    if (source == kSourceDatabase) FillServerColumns(page, c.name, kPartLink, current ? current : "");
    if (current && *current) SetItemString(page, c.name, current);
    EnableItem(page, c.name, source != kSourceTyped);
}

int PartSource(HWND page, int part) {
    const LRESULT at = SendDlgItemMessageA(page, kParts[part].source, CB_GETCURSEL, 0, 0);
    return at == CB_ERR ? -1 : static_cast<int>(at);
}

void ShowPrimaryControls(HWND page, bool on) {
    for (int id : kPrimaryOnly) ShowItem(page, id, on);
    for (int id : kWithoutPrimaryOnly) ShowItem(page, id, !on);
    SetItemString(page, IDC_MAXI_MESSAGE_LABEL,
                  on ? LangText(20203, "Secondary message") : LangText(20204, "Message"));
    SendDlgItemMessageA(page, IDC_MAXI_MESSAGE, EM_LIMITTEXT,
                        on ? kMaxiCodeMessageWithPrimary : kMaxiCodeMessageWithout, 0);
}

void LimitPostalCode(HWND page) {
    const int limit = PostalCodeLimit(FindMaxiCodeCountry(ItemString(page, IDC_MAXI_COUNTRY).c_str()));
    std::string code = ItemString(page, IDC_MAXI_POSTAL);
    if (static_cast<int>(code.size()) > limit) SetItemString(page, IDC_MAXI_POSTAL, code.substr(0, limit));
    SendDlgItemMessageA(page, IDC_MAXI_POSTAL, EM_LIMITTEXT, static_cast<WPARAM>(limit), 0);
}

// The current value of the field or formula a part takes from other fields,
// shown in the part's edit as far as it fits; the numbers' parts show a
// digit for every other character (the postal code keeps letters where the
// typed country allows them).
void ShowPartValue(HWND page, int part) {
    const int source = PartSource(page, part);
    if (source != kSourceOther && source != kSourceDatabase) return;
    const PartControls& c = kParts[part];
    const std::string name = ItemString(page, c.name, 24);
    if (name.empty()) return;
    constexpr std::size_t kPartValueMax = 399;
    std::string value;
    if (source == kSourceOther) {
        value = EvaluateFieldExpression(1, kPartValueMax, FindFieldInExpression(name), name, nullptr, nullptr);
    } else {
        // The column's current value, fetched once; one request at a time.
        static bool fetching = false;
        if (fetching) return;
        fetching = true;
        const int got = tgcmd::RequestServerItemOnce(kPartLink, name.c_str(), value, kPartValueMax + 1);
        fetching = false;
        if (!got) return;
    }
    bool letters = false;
    if (part == kPartPostal)
        if (const MaxiCodeCountry* row = FindMaxiCodeCountry(ItemString(page, IDC_MAXI_COUNTRY).c_str()))
            letters = ((row->formatA | row->formatB) & kPostalLetters) != 0;
    if (part != kPartMessage)
        for (char& ch : value)
            if (!(ch >= '0' && ch <= '9') && !(letters && IsCharAlphaA(ch))) ch = '0';
    const auto limit = static_cast<std::size_t>(SendDlgItemMessageA(page, c.edit, EM_GETLIMITTEXT, 0, 0));
    if (value.size() > limit) value.resize(limit);
    SetItemString(page, c.edit, value);
}

void UpdateMaxiCodePrintMode(HWND page) {
    const int native = tgprint::DrvQuery(0, DQ_NATIVE_MAXICODE);
    bool numbers = true;
    if (native == kNativeAlways) {
        EnableItem(page, IDC_MAXI_ASBITMAP, true);
    } else if (native == kNativeWithGraphic) {
        EnableItem(page, IDC_MAXI_ASBITMAP, true);
        numbers = Checked(page, IDC_MAXI_ASBITMAP);
    } else {
        Check(page, IDC_MAXI_ASBITMAP, true);
        EnableItem(page, IDC_MAXI_ASBITMAP, false);
    }
    for (int id : {IDC_MAXI_NUMBER_LABEL, IDC_MAXI_NUMBER, IDC_MAXI_COUNT_LABEL, IDC_MAXI_COUNT})
        ShowItem(page, id, numbers);
}

// Reads the page into m; false when it is not valid. Parts taken from
// other fields or a database are checked when they are printed.
bool ValidateMaxiCodePage(HWND page, MaxiCodeKindData& m) {
    const bool primary = Checked(page, IDC_MAXI_PRIMARY);
    for (int part = 0; part < kPartCount; ++part) {
        if (part != kPartMessage && !primary) continue;
        const int source = PartSource(page, part);
        if (source < 0) return false;
        std::string name = ItemString(page, kParts[part].name, 24);
        if (source != kSourceTyped && name.empty()) return false;
        m.markers[part] = source == kSourceTyped ? kMarkerTyped
                          : source == kSourceOther ? kMarkerOtherFields
                                                   : kMarkerDatabaseColumn;
        std::memset(m.parts[part], 0, sizeof m.parts[part]);
        if (source != kSourceTyped) std::memcpy(m.parts[part], name.data(), name.size());
    }
    m.asBitmap = Checked(page, IDC_MAXI_ASBITMAP) ? 1 : 0;
    MaxiCodePage typed;
    typed.primary = primary;
    typed.symbolNumber = ItemString(page, IDC_MAXI_NUMBER);
    typed.symbolCount = ItemString(page, IDC_MAXI_COUNT);
    typed.postalCode = ItemString(page, IDC_MAXI_POSTAL, kMaxiCodePostalMax);
    typed.country = ItemString(page, IDC_MAXI_COUNTRY);
    typed.serviceClass = ItemString(page, IDC_MAXI_CLASS);
    typed.message = m.markers[kPartMessage] == kMarkerTyped ? ItemString(page, IDC_MAXI_MESSAGE) : std::string();
    // Sourced parts stand as placeholders that pass the checks.
    if (primary && m.markers[kPartPostal] != kMarkerTyped) typed.postalCode = "0";
    if (primary && m.markers[kPartCountry] != kMarkerTyped) typed.country = "999";
    if (primary && m.markers[kPartClass] != kMarkerTyped) typed.serviceClass = "001";
    MaxiCodeValues v;
    if (!ValidateMaxiCodeValues(typed, &v)) return false;
    m.primary = primary ? 1 : 0;
    m.symbolNumber = static_cast<std::uint8_t>(v.symbolNumber);
    m.symbolCount = static_cast<std::uint8_t>(v.symbolCount);
    m.mode = static_cast<std::uint8_t>(v.mode);
    if (primary) {
        std::memset(m.postalCode, 0, sizeof m.postalCode);
        if (m.markers[kPartPostal] == kMarkerTyped) std::memcpy(m.postalCode, v.postalCode.data(), v.postalCode.size());
        if (m.markers[kPartCountry] == kMarkerTyped) m.country = static_cast<std::uint16_t>(v.country);
        if (m.markers[kPartClass] == kMarkerTyped) m.serviceClass = static_cast<std::uint16_t>(v.serviceClass);
    }
    return true;
}

void UpdateMaxiCodeOkState(HWND page) {
    if (g_maxi.suspended) return;
    MaxiCodeKindData scratch = g_maxi.kd.maxi;
    EnableWindow(GetDlgItem(GetParent(page), IDOK), ValidateMaxiCodePage(page, scratch) ? TRUE : FALSE);
}

void ShowNumber(HWND page, int id, const char* format, int value) {
    char text[16];
    std::snprintf(text, sizeof text, format, value);
    SetItemString(page, id, text);
}

void InitMaxiCodePage(HWND page) {
    MaxiWorking& w = g_maxi;
    MaxiCodeKindData& m = w.kd.maxi;
    ++w.suspended;
    SendDlgItemMessageA(page, IDC_SYM_NAME, EM_LIMITTEXT, kNameChars, 0);
    LocaliseDialog(page, kPageTexts);
    const char* sources[] = {"typed", "other fields", "database"};
    const int sourceTexts[] = {20200, 20201, 20202};
    for (const PartControls& c : kParts)
        for (int i = 0; i < 3; ++i) {
            const std::string text = LangText(sourceTexts[i], sources[i]);
            SendDlgItemMessageA(page, c.source, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        }
    SetItemString(page, IDC_SYM_NAME, std::string(m.name, strnlen(m.name, kNameChars)));
    SetItemString(page, IDC_MAXI_MESSAGE, w.message);
    Check(page, IDC_MAXI_PRIMARY, m.primary != 0);
    for (int part = 0; part < kPartCount; ++part) {
        const int source = SourceOfMarker(m.markers[part]);
        SendDlgItemMessageA(page, kParts[part].source, CB_SETCURSEL, static_cast<WPARAM>(source), 0);
        const std::string name(m.parts[part], strnlen(m.parts[part], sizeof m.parts[part]));
        FillPartNames(page, part, source, name.c_str());
    }
    Check(page, IDC_MAXI_ASBITMAP, m.asBitmap != 0);
    if (m.symbolNumber == 0) m.symbolNumber = 1;
    if (m.symbolCount == 0) m.symbolCount = 1;
    if (m.symbolNumber > m.symbolCount) m.symbolNumber = m.symbolCount;
    SendDlgItemMessageA(page, IDC_MAXI_NUMBER, EM_LIMITTEXT, kMaxiCodeNumberDigits, 0);
    SendDlgItemMessageA(page, IDC_MAXI_COUNT, EM_LIMITTEXT, kMaxiCodeNumberDigits, 0);
    ShowNumber(page, IDC_MAXI_NUMBER, "%d", m.symbolNumber);
    ShowNumber(page, IDC_MAXI_COUNT, "%d", m.symbolCount);
    SetItemString(page, IDC_MAXI_POSTAL, std::string(m.postalCode, strnlen(m.postalCode, kMaxiCodePostalMax)));
    SendDlgItemMessageA(page, IDC_MAXI_COUNTRY, EM_LIMITTEXT, kMaxiCodeCodeDigits, 0);
    SendDlgItemMessageA(page, IDC_MAXI_CLASS, EM_LIMITTEXT, kMaxiCodeCodeDigits, 0);
    ShowNumber(page, IDC_MAXI_COUNTRY, "%03d", m.country);
    ShowNumber(page, IDC_MAXI_CLASS, "%03d", m.serviceClass);
    LimitPostalCode(page);
    ShowPrimaryControls(page, m.primary != 0);
    UpdateMaxiCodePrintMode(page);
    --w.suspended;
    UpdateMaxiCodeOkState(page);
}

bool ApplyMaxiCodePage(HWND page) {
    MaxiWorking& w = g_maxi;
    MaxiCodeKindData& m = w.kd.maxi;
    tgprint::DrvQuery(w.kd.raw[kMaxiColour], DQ_SET_COLOR);
    m.flags = 0;
    const std::string name = ItemString(page, IDC_SYM_NAME, kMaxiCodeNameKept);
    std::memset(m.name, 0, sizeof m.name);
    std::memcpy(m.name, name.data(), name.size());
    // The options page is the sheet's second page: its boxes are read here,
    // with the rest of the sheet.
    const FieldOptionsState& o = FieldOptions();
    w.noPrint = o.noPrint;
    w.preprinted = o.preprinted;
    w.locked = o.locked;
    m.options = static_cast<std::uint8_t>(m.options & ~(kMaxiOptLocked | kOptPreprinted));
    if (w.preprinted) m.options |= kOptPreprinted;
    if (w.locked) m.options |= kMaxiOptLocked;
    if (!ValidateMaxiCodePage(page, m)) {
        MessageBeep(MB_ICONEXCLAMATION);
        return false;
    }
    w.message = m.markers[kPartMessage] == kMarkerTyped ? ItemString(page, IDC_MAXI_MESSAGE, kMessageStored)
                                                       : std::string();
    return true;
}

int CountryRowOf(HWND page) {
    const MaxiCodeCountry* row = FindMaxiCodeCountry(ItemString(page, IDC_MAXI_COUNTRY).c_str());
    return row ? static_cast<int>(row - MaxiCodeCountries()) : 0;
}

INT_PTR CALLBACK MaxiCodePageProc(HWND page, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_INITDIALOG: InitMaxiCodePage(page); return TRUE;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lp);
        if (header->code == PSN_APPLY) {
            SetWindowLongPtrA(page, DWLP_MSGRESULT, ApplyMaxiCodePage(page) ? PSNRET_NOERROR : PSNRET_INVALID_NOCHANGEPAGE);
            return TRUE;
        }
        if (header->code == PSN_SETACTIVE) {
            const bool colours = DriverColourTable(0).size() >= 2;
            ShowItem(page, IDC_MAXI_COLOR, colours);
            ShowItem(page, IDC_MAXI_COLOR_LABEL, colours);
            UpdateMaxiCodeOkState(page);
            SetWindowLongPtrA(page, DWLP_MSGRESULT, 0);
            return TRUE;
        }
        return FALSE;
    }
    case WM_DRAWITEM:
        if (wp == IDC_MAXI_COLOR) {
            DrawColorIndexButton(page, *reinterpret_cast<const DRAWITEMSTRUCT*>(lp), IDC_MAXI_COLOR,
                                 DriverColourTable(0), g_maxi.kd.raw[kMaxiColour]);
            return TRUE;
        }
        return FALSE;
    case WM_COMMAND: {
        const int id = LOWORD(wp), code = HIWORD(wp);
        switch (id) {
        case IDC_MAXI_PRIMARY:
            ShowPrimaryControls(page, Checked(page, IDC_MAXI_PRIMARY));
            UpdateMaxiCodeOkState(page);
            return TRUE;
        case IDC_MAXI_ASBITMAP: UpdateMaxiCodePrintMode(page); return TRUE;
        case IDC_MAXI_COUNTRY:
            if (code == EN_CHANGE) LimitPostalCode(page);
            [[fallthrough]];
        case IDC_SYM_NAME:
        case IDC_MAXI_NUMBER:
        case IDC_MAXI_COUNT:
        case IDC_MAXI_POSTAL:
        case IDC_MAXI_CLASS:
        case IDC_MAXI_MESSAGE:
            if (code == EN_CHANGE) UpdateMaxiCodeOkState(page);
            return TRUE;
        case IDC_MAXI_MESSAGE_SOURCE:
        case IDC_MAXI_POSTAL_SOURCE:
        case IDC_MAXI_COUNTRY_SOURCE:
        case IDC_MAXI_CLASS_SOURCE:
            if (code == CBN_SELCHANGE)
                for (int part = 0; part < kPartCount; ++part)
                    if (kParts[part].source == id) FillPartNames(page, part, PartSource(page, part), "");
            UpdateMaxiCodeOkState(page);
            return TRUE;
        case IDC_MAXI_MESSAGE_NAME:
        case IDC_MAXI_POSTAL_NAME:
        case IDC_MAXI_COUNTRY_NAME:
        case IDC_MAXI_CLASS_NAME:
            if (code == CBN_SELCHANGE || code == CBN_EDITCHANGE) {
                for (int part = 0; part < kPartCount; ++part)
                    if (kParts[part].name == id && code == CBN_SELCHANGE) {
                        // The selection becomes the combo's text only after this notice.
                        SetItemString(page, id, SelectedItemText(page, id));
                        ShowPartValue(page, part);
                    }
                UpdateMaxiCodeOkState(page);
            }
            return TRUE;
        case IDC_MAXI_SELECT_COUNTRY: {
            const int row = ChooseMaxiCodeCountry(g_instance, page, CountryRowOf(page));
            if (row >= 0 && row < MaxiCodeCountryCount()) {
                SetItemString(page, IDC_MAXI_COUNTRY, MaxiCodeCountries()[row].code);
                LimitPostalCode(page);
                UpdateMaxiCodeOkState(page);
            }
            return TRUE;
        }
        case IDC_MAXI_COLOR: {
            const int chosen = ChooseDriverColour(page, DriverColourTable(0), g_maxi.kd.raw[kMaxiColour]);
            if (chosen >= 0) {
                g_maxi.kd.raw[kMaxiColour] = static_cast<std::uint8_t>(chosen);
                InvalidateRect(GetDlgItem(page, IDC_MAXI_COLOR), nullptr, TRUE);
            }
            return TRUE;
        }
        default: return FALSE;
        }
    }
    default: return FALSE;
    }
}

int g_countrySelected = 0;

INT_PTR CALLBACK CountryDlgProc(HWND dialog, UINT msg, WPARAM wp, LPARAM) {
    if (msg == WM_INITDIALOG) {
        HWND list = GetDlgItem(dialog, IDC_MAXI_COUNTRY_LIST);
        for (int i = 0; i < MaxiCodeCountryCount(); ++i)
            SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(MaxiCodeCountries()[i].name));
        SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(g_countrySelected < 0 ? 0 : g_countrySelected), 0);
        return TRUE;
    }
    if (msg == WM_COMMAND && LOWORD(wp) == IDOK) {
        const LRESULT at = SendDlgItemMessageA(dialog, IDC_MAXI_COUNTRY_LIST, LB_GETCURSEL, 0, 0);
        if (at != LB_ERR) EndDialog(dialog, at);
        return TRUE;
    }
    if (msg == WM_COMMAND && LOWORD(wp) == IDCANCEL) {
        EndDialog(dialog, -1);
        return TRUE;
    }
    return FALSE;
}

void LoadMaxiCodeWorkingCopy() {
    MaxiWorking& w = g_maxi;
    if (!w.defaults) {
        SetMaxiDefaults(w.kd.maxi);
        w.defaults = true;
    }
    FieldRecord r;
    if (w.index >= 0 && ReadRecord(w.index, &r)) {
        w.kd = r.kd;
        w.preprinted = (r.kd.maxi.options & kOptPreprinted) != 0;
        w.locked = (r.kd.maxi.options & kMaxiOptLocked) != 0;
        w.noPrint = r.noPrint != 0;
        w.message = FieldTextBlock(r.longData);
    } else {
        w.kd.maxi.flags = 0;
        w.noPrint = w.preprinted = w.locked = false;
        w.message.clear();
    }
}

}  // namespace

int ChooseMaxiCodeCountry(HINSTANCE instance, HWND parent, int selected) {
    g_countrySelected = selected;
    return static_cast<int>(DialogBoxNested(instance, "MAXICODELANGUAGE", parent, CountryDlgProc, 0));
}

int MaxiCodePropertySheet(HINSTANCE instance, HWND parent) {
    g_instance = instance;
    MaxiWorking& w = g_maxi;
    w.index = Model().editedField;
    LoadMaxiCodeWorkingCopy();
    FieldOptionsState& options = FieldOptions();
    options = FieldOptionsState{};
    options.noPrint = w.noPrint;
    options.preprinted = w.preprinted;
    options.locked = w.locked;
    const std::string caption = LangText(585, "MaxiCode");
    const std::string pageTitle = LangText(20005, "MaxiCode");
    PROPSHEETPAGEA maxiPage{};
    maxiPage.dwSize = sizeof maxiPage;
    maxiPage.dwFlags = PSP_USETITLE;
    maxiPage.hInstance = instance;
    maxiPage.pszTemplate = "PP_MAXICODE";
    maxiPage.pfnDlgProc = MaxiCodePageProc;
    maxiPage.pszTitle = pageTitle.c_str();
    std::vector<PROPSHEETPAGEA> pages{maxiPage, FieldOptionsPage(instance)};
    PROPSHEETHEADERA header{};
    header.dwSize = sizeof header;
    header.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW;
    header.hwndParent = parent;
    header.hInstance = instance;
    header.pszCaption = caption.c_str();
    header.nPages = static_cast<UINT>(pages.size());
    header.ppsp = pages.data();
    if (PropertySheetA(&header) <= 0) return 0;
    MaxiCodeKindData& m = w.kd.maxi;
    SIZE size{};
    GetMaxiCodeSize(&size, m.symbolNumber, m.symbolCount, m.mode,
                    std::string(m.postalCode, strnlen(m.postalCode, sizeof m.postalCode)).c_str(), m.country,
                    m.serviceClass, w.message.c_str(), m.primary);
    // A symbol the encoder cannot make would be a field of no size.
    if (size.cx == 0 || size.cy == 0) {
        MessageBeep(MB_ICONEXCLAMATION);
        return 0;
    }
    const std::uint32_t block = w.message.empty() ? 0 : NewTextBlock(w.message);
    if (StoreSymbolField(w.index, kKindMaxiCode, w.kd, block, w.noPrint ? 1 : 0, size) < 0) return 0;
    // A locked field is out of reach of the mouse: it leaves the selection.
    if (w.locked) TextDialogShellServices().ClearSelection();
    return 1;
}

}  // namespace tg
