// The HIBC dialog and its five element panels: which panels show for the
// structure chosen, the edit filters and hints, the completeness rules that
// enable OK, reading an existing text back, and the composition on OK.
#include "tg_hibc_dialog.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <iterator>

#include "dialog_common.h"
#include "tg_barcode_rules.h"
#include "tg_hibc_res.h"

namespace tg {
namespace {

enum Panel : int { kLicPri, kEanPri, kLicSec, kAi22, kAi240, kPanelCount };
constexpr const char* kPanelTemplates[kPanelCount] = {"FORMATLICPRI", "FORMATEANPRI", "FORMATLICSEC",
                                                      "FORMATEANAI22", "FORMATEANAI240"};
// Where the panels lie in the dialog (dialog units): the primary row, then
// the secondary row.
constexpr int kPanelX = 12, kPrimaryY = 100, kSecondaryY = 142;
constexpr int kColourScheme = 2;  // DlgColorScheme2
constexpr int kMessageText = 2;   // message 2: a language text as argument
constexpr int kIncorrectFormatText = 3013, kNoPrimaryText = 3014;
constexpr int kReadChars = 127;
constexpr int kContentChars = 69;
constexpr char kLotHint[] = "Lot/Batch/Serial number";

const DialogTextItem kHibcTexts[] = {
    {0, 7700},
    {IDC_HIBC_TYPE_GROUP, 7701},      {IDC_HIBC_PRIMARY, 7702},         {IDC_HIBC_SECONDARY, 7703},
    {IDC_HIBC_CONCATENATED, 7704},    {IDC_HIBC_FORMAT_GROUP, 7705},    {IDC_HIBC_PRIMARY_GROUP, 7706},
    {IDC_HIBC_PRI_LIC, 7707},         {IDC_HIBC_PRI_SCC14, 7708},       {IDC_HIBC_SECONDARY_GROUP, 7709},
    {IDC_HIBC_SEC_LIC, 7710},         {IDC_HIBC_SEC_AI22, 7711},        {IDC_HIBC_SEC_AI240, 7712},
    {IDC_HIBC_SPEC_GROUP, 7713},      {IDC_HIBC_KEEP_FORMAT, 7714},     {IDOK, 20040},
    {IDCANCEL, 20041},
};
const DialogTextItem kLicPriTexts[] = {
    {0, 8150},
    {IDC_LICPRI_GROUP, 8151},       {IDC_LICPRI_LIC_LABEL, 8152},   {IDC_LICPRI_PCN_LABEL, 8153},
    {IDC_LICPRI_UNIT_LABEL, 8154},  {IDC_LICPRI_LINK_LABEL, 8155},  {IDC_LICPRI_VAR_LIC, 8156},
    {IDC_LICPRI_VAR_PCN, 8157},     {IDC_LICPRI_VAR_UNIT, 8158},
};
const DialogTextItem kEanPriTexts[] = {
    {0, 8250},
    {IDC_EANPRI_GROUP, 8251},          {IDC_EANPRI_INDICATOR_LABEL, 8252}, {IDC_EANPRI_MANUFACTURER_LABEL, 8253},
    {IDC_EANPRI_LINK_LABEL, 8254},     {IDC_EANPRI_VAR_INDICATOR, 8255},   {IDC_EANPRI_VAR_MANUFACTURER, 8256},
};
const DialogTextItem kLicSecTexts[] = {
    {0, 8200},
    {IDC_LICSEC_GROUP, 8201},          {IDC_LICSEC_REF_LABEL, 8202},      {IDC_LICSEC_REF_NUMERIC, 8203},
    {IDC_LICSEC_REF_DOLLAR, 8204},     {IDC_LICSEC_REF_DOUBLE, 8205},     {IDC_LICSEC_QTY_LABEL, 8206},
    {IDC_LICSEC_QTY_2, 8207},          {IDC_LICSEC_QTY_5, 8208},          {IDC_LICSEC_DATE_LABEL, 8209},
    {IDC_LICSEC_DATE_MMYY, 8210},      {IDC_LICSEC_DATE_MMDDYY, 8211},    {IDC_LICSEC_DATE_YYMMDD, 8212},
    {IDC_LICSEC_DATE_YYJJJ, 8213},     {IDC_LICSEC_DATE_YYJJJHH, 8214},   {IDC_LICSEC_DATE_YYMMDDHH, 8215},
    {IDC_LICSEC_DATE_NONE, 8216},      {IDC_LICSEC_LOT_LABEL, 8217},      {IDC_LICSEC_LINK_LABEL, 8218},
    {IDC_LICSEC_CHECK_LABEL, 8219},    {IDC_LICSEC_VAR_QTY, 8220},        {IDC_LICSEC_VAR_DATE, 8221},
    {IDC_LICSEC_VAR_LOT, 8222},        {IDC_LICSEC_QTY_NONE, 8223},
};
const DialogTextItem kAi22Texts[] = {
    {0, 8300},
    {IDC_AI22_GROUP, 8301},          {IDC_AI22_ID_LABEL, 8302},        {IDC_AI22_QTY_LABEL, 8303},
    {IDC_AI22_QTY_2, 8304},          {IDC_AI22_QTY_5, 8305},           {IDC_AI22_QTY_NONE, 8306},
    {IDC_AI22_DATE_LABEL, 8307},     {IDC_AI22_DATE_MMYY, 8308},       {IDC_AI22_DATE_MMDDYY, 8309},
    {IDC_AI22_DATE_YYMMDD, 8310},    {IDC_AI22_DATE_YYJJJ, 8311},      {IDC_AI22_DATE_YYJJJHH, 8312},
    {IDC_AI22_DATE_YYMMDDHH, 8313},  {IDC_AI22_DATE_NONE, 8314},       {IDC_AI22_LOT_LABEL, 8315},
    {IDC_AI22_LINK_LABEL, 8316},     {IDC_AI22_VAR_QTY, 8317},         {IDC_AI22_VAR_DATE, 8318},
    {IDC_AI22_VAR_LOT, 8319},
};
const DialogTextItem kAi240Texts[] = {
    {0, 7650},
    {IDC_AI240_GROUP, 7651}, {IDC_AI240_ID_LABEL, 7652}, {IDC_AI240_PCN_LABEL, 7653}, {IDC_AI240_VAR_PCN, 7654},
};

// The quantity and date controls of the two secondary panels.
struct SecondaryIds {
    int qty2, qty5, qtyNone, qty, varQty;
    int dateFirst, dateNone, date, varDate;  // dateFirst (MMYY) .. +5 (YYJJJHH), then none
    int lot, varLot;
};
constexpr SecondaryIds kLicSecIds = {IDC_LICSEC_QTY_2,     IDC_LICSEC_QTY_5,     IDC_LICSEC_QTY_NONE,
                                     IDC_LICSEC_QTY,       IDC_LICSEC_VAR_QTY,   IDC_LICSEC_DATE_MMYY,
                                     IDC_LICSEC_DATE_NONE, IDC_LICSEC_DATE,      IDC_LICSEC_VAR_DATE,
                                     IDC_LICSEC_LOT,       IDC_LICSEC_VAR_LOT};
constexpr SecondaryIds kAi22Ids = {IDC_AI22_QTY_2,     IDC_AI22_QTY_5,   IDC_AI22_QTY_NONE,  IDC_AI22_QTY,
                                   IDC_AI22_VAR_QTY,   IDC_AI22_DATE_MMYY, IDC_AI22_DATE_NONE, IDC_AI22_DATE,
                                   IDC_AI22_VAR_DATE,  IDC_AI22_LOT,     IDC_AI22_VAR_LOT};

// An edit, the language text of its hint, its filter and its date radios.
struct EditRule {
    int panel, id, hint;
    EditFilter filter;
    const SecondaryIds* dates;  // a date edit: checked while typing
};
const EditRule kEditRules[] = {
    {kLicPri, IDC_LICPRI_LIC, 3000, EditFilter::kLic, nullptr},
    {kLicPri, IDC_LICPRI_PCN, 3001, EditFilter::kAlphaNumeric, nullptr},
    {kLicPri, IDC_LICPRI_UNIT, 3002, EditFilter::kDigits, nullptr},
    {kEanPri, IDC_EANPRI_INDICATOR, 3007, EditFilter::kDigits, nullptr},
    {kEanPri, IDC_EANPRI_MANUFACTURER, 3008, EditFilter::kDigits, nullptr},
    {kLicSec, IDC_LICSEC_QTY, 3004, EditFilter::kDigits, nullptr},
    {kLicSec, IDC_LICSEC_DATE, 3005, EditFilter::kDigits, &kLicSecIds},
    {kLicSec, IDC_LICSEC_LOT, 0, EditFilter::kAlphaNumeric, nullptr},
    {kAi22, IDC_AI22_QTY, 3009, EditFilter::kDigits, nullptr},
    {kAi22, IDC_AI22_DATE, 3010, EditFilter::kDigits, &kAi22Ids},
    {kAi22, IDC_AI22_LOT, 3011, EditFilter::kAlphaNumeric, nullptr},
    {kAi240, IDC_AI240_PCN, 3012, EditFilter::kAlphaNumeric, nullptr},
};

// A "var." box, its element edit and its flag.
struct VarBox {
    int panel, box, edit;
    std::uint8_t flag;
};
constexpr VarBox kVarBoxes[] = {
    {kLicPri, IDC_LICPRI_VAR_LIC, IDC_LICPRI_LIC, kVarLic},
    {kLicPri, IDC_LICPRI_VAR_PCN, IDC_LICPRI_PCN, kVarPcn},
    {kLicPri, IDC_LICPRI_VAR_UNIT, IDC_LICPRI_UNIT, kVarUnit},
    {kEanPri, IDC_EANPRI_VAR_INDICATOR, IDC_EANPRI_INDICATOR, kVarLic},
    {kEanPri, IDC_EANPRI_VAR_MANUFACTURER, IDC_EANPRI_MANUFACTURER, kVarPcn},
    {kLicSec, IDC_LICSEC_VAR_QTY, IDC_LICSEC_QTY, kVarQuantity},
    {kLicSec, IDC_LICSEC_VAR_DATE, IDC_LICSEC_DATE, kVarDate},
    {kLicSec, IDC_LICSEC_VAR_LOT, IDC_LICSEC_LOT, kVarLot},
    {kAi22, IDC_AI22_VAR_QTY, IDC_AI22_QTY, kVarQuantity},
    {kAi22, IDC_AI22_VAR_DATE, IDC_AI22_DATE, kVarDate},
    {kAi22, IDC_AI22_VAR_LOT, IDC_AI22_LOT, kVarLot},
    {kAi240, IDC_AI240_VAR_PCN, IDC_AI240_PCN, kVarLot},
};

struct State {
    HibcDialogContext in;
    HibcDialogResult* out = nullptr;
    HWND dialog = nullptr;
    HWND panels[kPanelCount] = {};
    bool keepFormat = false;
    bool followCompleteness = false;  // OK follows the panels from the first change on
    bool filling = false;
};
State* s_ = nullptr;

bool Checked(HWND w, int id) { return IsDlgButtonChecked(w, id) == BST_CHECKED; }
void Check(HWND w, int id, bool on) { CheckDlgButton(w, id, on ? BST_CHECKED : BST_UNCHECKED); }
void Enable(HWND w, int id, bool on) { EnableWindow(GetDlgItem(w, id), on ? TRUE : FALSE); }
bool Enabled(HWND w, int id) { return IsWindowEnabled(GetDlgItem(w, id)) != FALSE; }
void Show(HWND w, int id, bool on) { ShowWindow(GetDlgItem(w, id), on ? SW_SHOW : SW_HIDE); }
void Limit(HWND w, int id, int chars) { SendDlgItemMessageA(w, id, EM_LIMITTEXT, static_cast<WPARAM>(chars), 0); }
std::string Text(HWND w, int id) { return DlgText(w, id, kReadChars); }
void SetText(HWND w, int id, const std::string& t) {
    if (Text(w, id) != t) SetDlgItemTextA(w, id, t.c_str());
}
HWND P(int panel) { return s_->panels[panel]; }
bool Visible(int panel) { return P(panel) && IsWindowVisible(P(panel)); }
void Choose(HWND w, int first, int last, int id) { CheckRadioButton(w, first, last, id); }
void Beep() { MessageBeep(MB_ICONEXCLAMATION); }

// The field is one whose formats are HIBC LIC (Code 39, Code 128, a
// Codablock F field without EAN/UCC), UCC/EAN with AI(240) (EAN-128,
// Codablock F with EAN/UCC) or the SCC-14 alone (Interleaved 2 of 5).
bool HibcFamily() {
    return s_->in.codablock ? !s_->in.uccEan : (s_->in.barType == BC_CODE39 || s_->in.barType == BC_CODE128);
}
bool WithPrefix() { return s_->in.codablock || s_->in.barType == BC_EAN128; }

int CheckedDateFormat(HWND w, const SecondaryIds& ids) {
    for (int f = kDateMMYY; f <= kDateYYJJJHH; ++f)
        if (Checked(w, ids.dateFirst + f - kDateMMYY)) return f;
    return kDateNone;
}
int CheckedQuantity(HWND w, const SecondaryIds& ids) {
    return Checked(w, ids.qty2) ? kQuantity2 : Checked(w, ids.qty5) ? kQuantity5 : kQuantityNone;
}
int CheckedReference(HWND w) {
    return Checked(w, IDC_LICSEC_REF_DOLLAR) ? kRefDollar
           : Checked(w, IDC_LICSEC_REF_DOUBLE) ? kRefDoubleDollar
                                                : kRefNumeric;
}

// ---- Panel radios ----

void ChooseDate(HWND w, const SecondaryIds& ids, int format) {
    Choose(w, ids.dateFirst, ids.dateNone, format == kDateNone ? ids.dateNone : ids.dateFirst + format - kDateMMYY);
    Enable(w, ids.date, format != kDateNone);
    if (format != kDateNone) Limit(w, ids.date, DateFormatLength(format));
}

void EnableDateRadios(HWND w, const SecondaryIds& ids, bool on) {
    for (int id = ids.dateFirst; id <= ids.dateNone; ++id) Enable(w, id, on);
}

void ChooseQuantity(HWND w, const SecondaryIds& ids, int choice) {
    Choose(w, ids.qty2, ids.qtyNone, choice == kQuantity2 ? ids.qty2 : choice == kQuantity5 ? ids.qty5 : ids.qtyNone);
    Enable(w, ids.qty, choice != kQuantityNone);
    if (choice != kQuantityNone) Limit(w, ids.qty, choice == kQuantity2 ? 2 : kQuantityChars);
    if (choice == kQuantityNone && &ids == &kLicSecIds) SetText(w, ids.qty, "");
}

void EnableQuantity(HWND w, const SecondaryIds& ids, bool on) {
    for (int id : {ids.qty2, ids.qty5, ids.qtyNone, ids.qty}) Enable(w, id, on);
}

void ChooseReference(HWND w, int reference) {
    const SecondaryIds& ids = kLicSecIds;
    Choose(w, IDC_LICSEC_REF_NUMERIC, IDC_LICSEC_REF_DOUBLE,
           IDC_LICSEC_REF_NUMERIC + reference);
    if (reference == kRefNumeric) {
        EnableQuantity(w, ids, false);
        EnableDateRadios(w, ids, false);
        Enable(w, IDC_LICSEC_DATE_YYJJJ, true);
        ChooseDate(w, ids, kDateYYJJJ);
    } else if (reference == kRefDollar) {
        EnableQuantity(w, ids, false);
        EnableDateRadios(w, ids, false);
        Enable(w, ids.date, false);
    } else {
        EnableQuantity(w, ids, true);
        ChooseQuantity(w, ids, kQuantity2);
        EnableDateRadios(w, ids, true);
        ChooseDate(w, ids, kDateYYJJJ);
    }
    Limit(w, ids.lot, kLotChars);
}

// Each "var." box of a panel is enabled exactly when its element's edit is.
void EnableVariableCheckBoxes(int panel) {
    for (const VarBox& v : kVarBoxes)
        if (v.panel == panel) Enable(P(panel), v.box, Enabled(P(panel), v.edit));
}

void SetVariableCheckBoxes(std::uint8_t flags, bool uccEan, bool ai240) {
    for (const VarBox& v : kVarBoxes) {
        const bool ucc = v.panel == kEanPri || v.panel == kAi22 || v.panel == kAi240;
        if (ucc != uccEan || (v.panel == kAi240 && !ai240) || (v.panel == kAi22 && ai240)) continue;
        Check(P(v.panel), v.box, (flags & v.flag) != 0);
    }
}

// The flags of the visible panels' "var." boxes that are enabled and checked.
std::uint8_t VariableFlags() {
    std::uint8_t flags = 0;
    for (const VarBox& v : kVarBoxes)
        if (Visible(v.panel) && Enabled(P(v.panel), v.box) && Checked(P(v.panel), v.box))
            flags = static_cast<std::uint8_t>(flags | v.flag);
    return flags;
}

// ---- Structure ----

int GetStructureKind(HWND d) {
    const bool priLic = Checked(d, IDC_HIBC_PRI_LIC), priEan = Checked(d, IDC_HIBC_PRI_SCC14);
    const bool secLic = Checked(d, IDC_HIBC_SEC_LIC), sec22 = Checked(d, IDC_HIBC_SEC_AI22),
               sec240 = Checked(d, IDC_HIBC_SEC_AI240);
    if (Checked(d, IDC_HIBC_PRIMARY)) return priLic ? kStructHibcPrimary : priEan ? kStructUccPrimary : kStructNone;
    if (Checked(d, IDC_HIBC_SECONDARY)) return secLic ? kStructHibcSecondary : sec22 ? kStructUccSecondary : kStructNone;
    if (Checked(d, IDC_HIBC_CONCATENATED)) {
        if (priLic && secLic) return kStructHibcConcatenated;
        if (priEan && sec22) return kStructUcc22;
        if (priEan && sec240) return kStructUcc240;
    }
    return kStructNone;
}

void ShowPanels(int primary, int secondary, bool primaryLink, bool secondaryLink) {
    for (int p = 0; p < kPanelCount; ++p) ShowWindow(P(p), p == primary || p == secondary ? SW_SHOW : SW_HIDE);
    for (int id : {IDC_LICPRI_LINK, IDC_LICPRI_LINK_LABEL}) Show(P(kLicPri), id, primaryLink);
    for (int id : {IDC_LICSEC_LINK, IDC_LICSEC_LINK_LABEL}) Show(P(kLicSec), id, secondaryLink);
}

void EnableGroups(HWND d, bool primary, bool secondary) {
    Enable(d, IDC_HIBC_PRIMARY_GROUP, primary);
    Enable(d, IDC_HIBC_SECONDARY_GROUP, secondary);
}

void ChooseStructure(HWND d, int id) {
    Choose(d, IDC_HIBC_PRIMARY, IDC_HIBC_CONCATENATED, id);
    const bool hibc = HibcFamily();
    if (id == IDC_HIBC_PRIMARY) {
        EnableGroups(d, true, false);
        Enable(d, IDC_HIBC_PRI_LIC, hibc);
        Enable(d, IDC_HIBC_PRI_SCC14, !hibc);
        for (int s : {IDC_HIBC_SEC_LIC, IDC_HIBC_SEC_AI22, IDC_HIBC_SEC_AI240}) Enable(d, s, false);
        Choose(d, IDC_HIBC_PRI_LIC, IDC_HIBC_PRI_SCC14, hibc ? IDC_HIBC_PRI_LIC : IDC_HIBC_PRI_SCC14);
        if (hibc) ShowPanels(kLicPri, -1, true, false);
        else ShowPanels(kEanPri, -1, false, false);
    } else if (id == IDC_HIBC_SECONDARY) {
        EnableGroups(d, false, true);
        Enable(d, IDC_HIBC_PRI_LIC, false);
        Enable(d, IDC_HIBC_PRI_SCC14, false);
        Enable(d, IDC_HIBC_SEC_LIC, hibc);
        Enable(d, IDC_HIBC_SEC_AI22, !hibc);
        Enable(d, IDC_HIBC_SEC_AI240, false);
        Choose(d, IDC_HIBC_SEC_LIC, IDC_HIBC_SEC_AI240, hibc ? IDC_HIBC_SEC_LIC : IDC_HIBC_SEC_AI22);
        if (hibc) ShowPanels(-1, kLicSec, false, true);
        else ShowPanels(-1, kAi22, false, false);
    } else {
        EnableGroups(d, true, true);
        Enable(d, IDC_HIBC_PRI_LIC, hibc);
        Enable(d, IDC_HIBC_PRI_SCC14, !hibc);
        Enable(d, IDC_HIBC_SEC_LIC, hibc);
        Enable(d, IDC_HIBC_SEC_AI22, !hibc);
        Enable(d, IDC_HIBC_SEC_AI240, !hibc);
        Choose(d, IDC_HIBC_PRI_LIC, IDC_HIBC_PRI_SCC14, hibc ? IDC_HIBC_PRI_LIC : IDC_HIBC_PRI_SCC14);
        if (hibc) {
            Choose(d, IDC_HIBC_SEC_LIC, IDC_HIBC_SEC_AI240, IDC_HIBC_SEC_LIC);
            ShowPanels(kLicPri, kLicSec, false, false);
        } else {
            const int sec = Checked(d, IDC_HIBC_SEC_AI240) ? IDC_HIBC_SEC_AI240 : IDC_HIBC_SEC_AI22;
            Choose(d, IDC_HIBC_SEC_LIC, IDC_HIBC_SEC_AI240, sec);
            ShowPanels(kEanPri, sec == IDC_HIBC_SEC_AI240 ? kAi240 : kAi22, false, false);
        }
    }
}

// ---- Preview and completeness ----

HibcPanelValues ReadPanels() {
    HibcPanelValues v;
    HWND w = P(kLicPri);
    v.lic = Text(w, IDC_LICPRI_LIC);
    v.pcn = Text(w, IDC_LICPRI_PCN);
    v.unit = Text(w, IDC_LICPRI_UNIT);
    w = P(kLicSec);
    v.reference = CheckedReference(w);
    v.quantity = CheckedQuantity(w, kLicSecIds);
    v.quantityText = Text(w, IDC_LICSEC_QTY);
    v.date = CheckedDateFormat(w, kLicSecIds);
    v.dateText = Text(w, IDC_LICSEC_DATE);
    v.lot = Text(w, IDC_LICSEC_LOT);
    w = P(kEanPri);
    v.indicator = Text(w, IDC_EANPRI_INDICATOR);
    v.manufacturer = Text(w, IDC_EANPRI_MANUFACTURER);
    w = P(kAi22);
    v.aiQuantity = CheckedQuantity(w, kAi22Ids);
    v.aiQuantityText = Text(w, IDC_AI22_QTY);
    v.aiDate = CheckedDateFormat(w, kAi22Ids);
    v.aiDateText = Text(w, IDC_AI22_DATE);
    v.aiLot = Text(w, IDC_AI22_LOT);
    v.pcn240 = Text(P(kAi240), IDC_AI240_PCN);
    return v;
}

bool Between(const std::string& s, std::size_t low, std::size_t high) { return s.size() >= low && s.size() <= high; }

bool QuantityComplete(int choice, const std::string& text) {
    return choice == kQuantityNone || text.size() == (choice == kQuantity2 ? 2u : static_cast<std::size_t>(kQuantityChars));
}
bool DateComplete(int format, const std::string& text) {
    return format == kDateNone || text.size() == static_cast<std::size_t>(DateFormatLength(format));
}

bool LicPriComplete(const HibcPanelValues& v) {
    return v.lic.size() == static_cast<std::size_t>(kLicChars) && Between(v.pcn, 1, kHibcPcnChars) && v.unit.size() == 1;
}
bool LicSecComplete(const HibcPanelValues& v) {
    bool ok = v.lot.size() <= static_cast<std::size_t>(kLotChars);
    if (v.reference == kRefNumeric) ok = ok && v.dateText.size() == 5 && IsDigitText(v.dateText);
    if (v.reference == kRefDoubleDollar)
        ok = ok && QuantityComplete(v.quantity, v.quantityText) && DateComplete(v.date, v.dateText);
    return ok;
}
bool EanPriComplete(const HibcPanelValues& v) {
    return v.indicator.size() == 1 && v.manufacturer.size() == static_cast<std::size_t>(kManufacturerChars) &&
           IsDigitText(v.indicator + v.manufacturer);
}
bool Ai22Complete(const HibcPanelValues& v) {
    return QuantityComplete(v.aiQuantity, v.aiQuantityText) && DateComplete(v.aiDate, v.aiDateText) &&
           v.aiLot.size() <= static_cast<std::size_t>(kLotChars);
}
bool Ai240Complete(const HibcPanelValues& v) { return Between(v.pcn240, 1, kHibcPcnChars); }

bool PanelComplete(int panel, const HibcPanelValues& v) {
    switch (panel) {
    case kLicPri: return LicPriComplete(v);
    case kLicSec: return LicSecComplete(v);
    case kEanPri: return EanPriComplete(v);
    case kAi22: return Ai22Complete(v);
    case kAi240: return Ai240Complete(v);
    default: return true;
    }
}

bool AllVisibleComplete(const HibcPanelValues& v) {
    for (int p = 0; p < kPanelCount; ++p)
        if (Visible(p) && !PanelComplete(p, v)) return false;
    return true;
}

char LinkFor(int kind) {
    if (kind != kStructHibcSecondary && kind != kStructUccSecondary) return 0;
    return FindLinkCharacterForName(s_->in.name);
}

std::string Last(const std::string& s, std::size_t back = 1) {
    return s.size() >= back ? std::string(1, s[s.size() - back]) : std::string();
}

void UpdateHibcPreview(HWND d) {
    const HibcPanelValues v = ReadPanels();
    const int kind = GetStructureKind(d);
    const ComposedStructure c = ComposeStructuredText(kind, v, WithPrefix(), LinkFor(kind));
    const bool priOk = LicPriComplete(v);
    SetText(P(kLicPri), IDC_LICPRI_LINK, priOk ? Last(c.data) : "");
    if (!LicSecComplete(v)) {
        SetText(P(kLicSec), IDC_LICSEC_LINK, "");
        SetText(P(kLicSec), IDC_LICSEC_CHECK, "");
    } else if (kind == kStructHibcSecondary) {
        SetText(P(kLicSec), IDC_LICSEC_LINK, Last(c.data, 2));
        SetText(P(kLicSec), IDC_LICSEC_CHECK, Last(c.data));
    } else {
        SetText(P(kLicSec), IDC_LICSEC_CHECK, priOk ? Last(c.data) : "");
    }
    const std::string primary = ComposeStructuredText(kStructUccPrimary, v, WithPrefix(), 0).data;
    SetText(P(kEanPri), IDC_EANPRI_LINK, EanPriComplete(v) ? Last(primary) : "");
    SetText(P(kAi22), IDC_AI22_LINK, Ai22Complete(v) ? Last(c.data) : "");
    // A secondary without a primary on the label: said on the hint line
    // while composing; OK asks for the primary.
    if (c.missingLink) SetDlgItemTextA(d, IDC_HIBC_HINT, DialogShellServices().Text(kNoPrimaryText).c_str());
    if (s_->followCompleteness) Enable(d, IDOK, AllVisibleComplete(v));
}

// ---- Reading an existing text back ----

std::string Field(const char* slot, std::size_t size) { return std::string(slot, strnlen(slot, size)); }
#define FIELD(slot) Field(slot, sizeof(slot))

int DateFormatOfFlag(char flag) {
    if (flag == '0' || flag == '1') return kDateMMYY;
    if (flag >= '2' && flag <= '6') return flag - '0';
    return kDateNone;
}

void FillSecondaryDates(HWND w, const SecondaryIds& ids, char quantityFlag, const std::string& quantity,
                        char dateFlag, const std::string& date) {
    if (quantityFlag == '8' || quantityFlag == '9') {
        ChooseQuantity(w, ids, quantityFlag == '8' ? kQuantity2 : kQuantity5);
        SetText(w, ids.qty, quantity);
    } else {
        ChooseQuantity(w, ids, kQuantityNone);
        SetText(w, ids.qty, "");
        Enable(w, ids.qty, false);
        Enable(w, ids.varQty, false);
    }
    if (dateFlag) {
        ChooseDate(w, ids, DateFormatOfFlag(dateFlag));
        SetText(w, ids.date, dateFlag == '7' ? "" : date);
    }
}

void FillHibcDialogFromText(HWND d, bool concatenated, bool primary, bool uccEan, std::string text) {
    s_->filling = true;
    ChooseStructure(d, concatenated ? IDC_HIBC_CONCATENATED : primary ? IDC_HIBC_PRIMARY : IDC_HIBC_SECONDARY);
    Check(d, IDC_HIBC_KEEP_FORMAT, s_->keepFormat);
    HibcElementBlock b{};
    RemoveLineBreaks(text);
    if (uccEan) {
        if (concatenated) ParseUccEanConcatenated(text, b);
        else if (primary) ParseUccEanPrimary(text, b);
        else ParseUccEanSecondary(text, b);
        const UccEanLayout& u = b.ucc;
        if (concatenated || primary) {
            HWND w = P(kEanPri);
            SetText(w, IDC_EANPRI_INDICATOR, u.indicator ? std::string(1, u.indicator) : "");
            SetText(w, IDC_EANPRI_MANUFACTURER, FIELD(u.manufacturer));
            SetText(w, IDC_EANPRI_LINK, u.link ? std::string(1, u.link) : "");
        }
        if (!primary || concatenated) {
            if (std::strncmp(u.ai, "240", 3) == 0) {
                ChooseStructure(d, IDC_HIBC_CONCATENATED);
                Choose(d, IDC_HIBC_SEC_LIC, IDC_HIBC_SEC_AI240, IDC_HIBC_SEC_AI240);
                ShowPanels(kEanPri, kAi240, false, false);
                SetText(P(kAi240), IDC_AI240_PCN, FIELD(u.lot));
            } else {
                HWND w = P(kAi22);
                FillSecondaryDates(w, kAi22Ids, u.quantityFlag, FIELD(u.quantity), u.dateFlag, FIELD(u.date));
                SetText(w, IDC_AI22_LOT, FIELD(u.lot));
                SetText(w, IDC_AI22_LINK, u.link ? std::string(1, u.link) : "");
            }
        }
    } else {
        if (concatenated) ParseHibcConcatenated(text, b);
        else if (primary) ParseHibcPrimary(text, b);
        else ParseHibcSecondary(text, b);
        const HibcLayout& h = b.hibc;
        if (concatenated || primary) {
            HWND w = P(kLicPri);
            SetText(w, IDC_LICPRI_LIC, FIELD(h.lic));
            SetText(w, IDC_LICPRI_PCN, FIELD(h.pcn));
            SetText(w, IDC_LICPRI_UNIT, h.unit ? std::string(1, h.unit) : "");
            if (primary && !concatenated) SetText(w, IDC_LICPRI_LINK, h.link ? std::string(1, h.link) : "");
        }
        if (!primary || concatenated) {
            HWND w = P(kLicSec);
            const std::string reference = FIELD(h.reference);
            if (reference.size() == 1 && reference[0] >= '0' && reference[0] <= '9') {
                ChooseReference(w, kRefNumeric);
                SetText(w, IDC_LICSEC_DATE, FIELD(h.date));
            } else if (reference == "$$") {
                ChooseReference(w, kRefDoubleDollar);
                FillSecondaryDates(w, kLicSecIds, h.quantityFlag, FIELD(h.quantity), h.dateFlag, FIELD(h.date));
            } else {
                ChooseReference(w, kRefDollar);
            }
            SetText(w, IDC_LICSEC_LOT, FIELD(h.lot));
            SetText(w, IDC_LICSEC_CHECK, h.check ? std::string(1, h.check) : "");
            if (!concatenated) SetText(w, IDC_LICSEC_LINK, h.link ? std::string(1, h.link) : "");
        }
    }
    for (int p : {kLicSec, kAi22}) EnableVariableCheckBoxes(p);
    s_->filling = false;
}

// ---- Keyboard order ----

// The controls that take Tab themselves and move the focus across panels.
struct TabStop {
    int panel, id;
};
constexpr TabStop kTabStops[] = {
    {kLicPri, IDC_LICPRI_LIC},        {kLicPri, IDC_LICPRI_PCN},         {kLicPri, IDC_LICPRI_UNIT},
    {kLicSec, IDC_LICSEC_QTY},        {kLicSec, IDC_LICSEC_DATE},        {kLicSec, IDC_LICSEC_LOT},
    {kLicSec, IDC_LICSEC_REF_NUMERIC}, {kLicSec, IDC_LICSEC_REF_DOLLAR}, {kLicSec, IDC_LICSEC_REF_DOUBLE},
    {kEanPri, IDC_EANPRI_INDICATOR},  {kEanPri, IDC_EANPRI_MANUFACTURER}, {kAi22, IDC_AI22_QTY},
    {kAi22, IDC_AI22_DATE},           {kAi22, IDC_AI22_LOT},             {kAi22, IDC_AI22_QTY_2},
    {kAi22, IDC_AI22_QTY_5},          {kAi22, IDC_AI22_QTY_NONE},
};
constexpr UINT_PTR kTabSubclass = 1;
bool g_shiftDown = false;  // follows the Shift key's down and up

HWND Item(int panel, int id) { return GetDlgItem(P(panel), id); }
// The checked one of three radios; the last when neither of the first two is.
HWND CheckedOfThree(int panel, int first) {
    for (int id = first; id < first + 2; ++id)
        if (Checked(P(panel), id)) return Item(panel, id);
    return Item(panel, first + 2);
}
HWND OkOrCancel() { return GetDlgItem(s_->dialog, Enabled(s_->dialog, IDOK) ? IDOK : IDCANCEL); }
HWND Cancel() {
    g_shiftDown = false;
    return GetDlgItem(s_->dialog, IDCANCEL);
}
// The first enabled of the ids, else fallback.
HWND FirstEnabled(int panel, std::initializer_list<int> ids, HWND fallback) {
    for (int id : ids)
        if (Enabled(P(panel), id)) return Item(panel, id);
    return fallback;
}

// Where Tab (or Shift+Tab) goes from a control of the secondary panels.
HWND SecondaryNext(int panel, const SecondaryIds& ids, HWND radio, HWND before, int id, bool back) {
    if (id == ids.qty) return back ? radio : FirstEnabled(panel, {ids.date, ids.lot}, OkOrCancel());
    if (id == ids.date) return back ? FirstEnabled(panel, {ids.qty}, radio) : Item(panel, ids.lot);
    if (id == ids.lot) return back ? FirstEnabled(panel, {ids.date, ids.qty}, radio) : OkOrCancel();
    // One of the radios.
    return back ? before : FirstEnabled(panel, {ids.qty, ids.date, ids.lot}, OkOrCancel());
}

HWND NextFocus(int panel, int id, bool back) {
    switch (id) {
    case IDC_LICPRI_LIC: return back ? Cancel() : Item(kLicPri, IDC_LICPRI_PCN);
    case IDC_LICPRI_PCN: return Item(kLicPri, back ? IDC_LICPRI_LIC : IDC_LICPRI_UNIT);
    case IDC_LICPRI_UNIT:
        if (back) return Item(kLicPri, IDC_LICPRI_PCN);
        return Visible(kLicSec) ? CheckedOfThree(kLicSec, IDC_LICSEC_REF_NUMERIC) : OkOrCancel();
    case IDC_EANPRI_INDICATOR: return back ? Cancel() : Item(kEanPri, IDC_EANPRI_MANUFACTURER);
    case IDC_EANPRI_MANUFACTURER:
        if (back) return Item(kEanPri, IDC_EANPRI_INDICATOR);
        if (Visible(kAi22)) return CheckedOfThree(kAi22, IDC_AI22_QTY_2);
        if (Visible(kAi240)) return Item(kAi240, IDC_AI240_PCN);
        return OkOrCancel();
    default: break;
    }
    if (panel == kLicSec)
        return SecondaryNext(kLicSec, kLicSecIds, CheckedOfThree(kLicSec, IDC_LICSEC_REF_NUMERIC),
                             Visible(kLicPri) ? Item(kLicPri, IDC_LICPRI_UNIT) : Cancel(), id, back);
    return SecondaryNext(kAi22, kAi22Ids, CheckedOfThree(kAi22, IDC_AI22_QTY_2),
                         Visible(kEanPri) ? Item(kEanPri, IDC_EANPRI_MANUFACTURER) : Cancel(), id, back);
}

LRESULT CALLBACK TabProc(HWND w, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR panel) {
    switch (msg) {
    case WM_GETDLGCODE: return DefSubclassProc(w, msg, wp, lp) | DLGC_WANTTAB;
    case WM_KEYUP:
        if (wp == VK_SHIFT) g_shiftDown = false;
        break;
    case WM_KEYDOWN:
        if (wp == VK_SHIFT) g_shiftDown = true;
        if (wp == VK_TAB && s_) {
            const HWND next = NextFocus(static_cast<int>(panel), GetDlgCtrlID(w), g_shiftDown);
            if (next) SetFocus(next);
            return 0;
        }
        break;
    case WM_CHAR:
        if (wp == '\t') return 0;
        break;
    case WM_NCDESTROY: RemoveWindowSubclass(w, TabProc, kTabSubclass); break;
    default: break;
    }
    return DefSubclassProc(w, msg, wp, lp);
}

void SubclassTabStops() {
    g_shiftDown = false;
    for (const TabStop& t : kTabStops)
        SetWindowSubclass(Item(t.panel, t.id), TabProc, kTabSubclass, static_cast<DWORD_PTR>(t.panel));
}

// ---- Opening ----

void CreatePanels(HWND d) {
    const HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(d, GWLP_HINSTANCE));
    for (int p = 0; p < kPanelCount; ++p) {
        s_->panels[p] = CreateDialogParamA(instance, kPanelTemplates[p], d, HibcDlgProc, 1);
        if (!s_->panels[p]) continue;
        RECT r{kPanelX, p == kLicPri || p == kEanPri ? kPrimaryY : kSecondaryY, 0, 0};
        MapDialogRect(d, &r);
        SetWindowPos(s_->panels[p], HWND_TOP, r.left, r.top, 0, 0, SWP_NOSIZE | SWP_HIDEWINDOW);
    }
}

void PanelDefaults() {
    Limit(P(kLicPri), IDC_LICPRI_LIC, kLicChars);
    Limit(P(kLicPri), IDC_LICPRI_PCN, kHibcPcnChars);
    Limit(P(kLicPri), IDC_LICPRI_UNIT, 1);
    Limit(P(kEanPri), IDC_EANPRI_INDICATOR, 1);
    Limit(P(kEanPri), IDC_EANPRI_MANUFACTURER, kManufacturerChars);
    ChooseReference(P(kLicSec), kRefNumeric);
    HWND w = P(kAi22);
    SetDlgItemTextA(w, IDC_AI22_ID, "22");
    ChooseQuantity(w, kAi22Ids, kQuantity2);
    ChooseDate(w, kAi22Ids, kDateMMYY);
    Limit(w, IDC_AI22_LOT, kLotChars);
    SetDlgItemTextA(P(kAi240), IDC_AI240_ID, "240");
    Limit(P(kAi240), IDC_AI240_PCN, kHibcPcnChars);
    for (int p = 0; p < kPanelCount; ++p) EnableVariableCheckBoxes(p);
}

// The structure choices the field's type allows.
void StructureChoices(HWND d) {
    if (!s_->in.codablock && s_->in.barType == BC_INTERLEAVED_2OF5) {
        ChooseStructure(d, IDC_HIBC_PRIMARY);
        for (int id : {IDC_HIBC_SECONDARY, IDC_HIBC_CONCATENATED, IDC_HIBC_PRI_LIC, IDC_HIBC_SEC_LIC,
                       IDC_HIBC_SEC_AI22, IDC_HIBC_SEC_AI240})
            Enable(d, id, false);
        return;
    }
    ChooseStructure(d, IDC_HIBC_CONCATENATED);
    if (s_->in.codablock) {
        Enable(d, IDC_HIBC_PRIMARY, false);
        Enable(d, IDC_HIBC_SECONDARY, false);
    }
}

BOOL InitHibcDialog(HWND d) {
    s_->dialog = d;
    Localise(d, kHibcTexts, static_cast<int>(std::size(kHibcTexts)));
    CreatePanels(d);
    for (HWND p : s_->panels)
        if (!p) {
            EndDialog(d, IDCANCEL);
            return TRUE;
        }
    PanelDefaults();
    SubclassTabStops();
    StructureChoices(d);
    const HibcDialogContext& in = s_->in;
    const bool structured = (in.structFlags & kStructOn) != 0 || in.codablock;
    const bool uccEan = in.codablock ? in.uccEan : !(in.structFlags & kStructHibc);
    const bool concatenated = in.codablock || (in.structFlags & kStructConcatenated);
    const bool primary = !concatenated && (in.structFlags & kStructPrimary);
    if (structured && !in.content.empty()) {
        const std::uint8_t variable = in.codablock ? (uccEan ? in.block.ucc.variable : in.block.hibc.variable) : in.variable;
        s_->keepFormat = (variable & kVarKeepFormat) != 0;
        const bool valid = ValidateStructuredText(concatenated, primary, uccEan, in.content);
        if ((in.existing || in.codablock) && !valid &&
            DialogShellServices().AskYesNo(d, kMessageText, kIncorrectFormatText) != IDYES) {
            EndDialog(d, IDCANCEL);
            return TRUE;
        }
        FillHibcDialogFromText(d, concatenated, primary, uccEan, in.content);
        const std::size_t second = in.content.size() > 16 && in.content[16] == '\r' ? 18 : 16;
        const bool ai240 = uccEan && concatenated && in.content.size() >= second + 3 &&
                           in.content.compare(second, 3, "240") == 0;
        SetVariableCheckBoxes(variable, uccEan, ai240);
        s_->followCompleteness = true;
        UpdateHibcPreview(d);
        if (!valid) Enable(d, IDOK, false);
    }
    return TRUE;
}

// ---- Commands ----

const EditRule* RuleOf(int panel, int id) {
    for (const EditRule& r : kEditRules)
        if (r.panel == panel && r.id == id) return &r;
    return nullptr;
}

void EditNotification(HWND d, int panel, const EditRule& r, int code) {
    HWND w = P(panel);
    if (code == EN_SETFOCUS) {
        SetDlgItemTextA(d, IDC_HIBC_HINT, r.hint ? DialogShellServices().Text(r.hint).c_str() : kLotHint);
        return;
    }
    if (code == EN_KILLFOCUS) {
        SetDlgItemTextA(d, IDC_HIBC_HINT, "");
        return;
    }
    if (code != EN_CHANGE || s_->filling) return;
    const std::string typed = Text(w, r.id);
    bool beep = false;
    std::string kept = FilterElementText(r.filter, typed, &beep);
    if (r.dates && !beep) kept = DateAfterTyping(kept, CheckedDateFormat(w, *r.dates), &beep);
    if (beep) {
        Beep();
        s_->filling = true;
        SetText(w, r.id, kept);
        SendDlgItemMessageA(w, r.id, EM_SETSEL, static_cast<WPARAM>(kept.size()), static_cast<LPARAM>(kept.size()));
        s_->filling = false;
    }
    s_->followCompleteness = true;
    UpdateHibcPreview(d);
}

void PanelRadio(HWND d, int panel, int id) {
    HWND w = P(panel);
    if (panel == kLicSec) {
        if (id >= IDC_LICSEC_REF_NUMERIC && id <= IDC_LICSEC_REF_DOUBLE) ChooseReference(w, id - IDC_LICSEC_REF_NUMERIC);
    }
    const SecondaryIds* ids = panel == kLicSec ? &kLicSecIds : panel == kAi22 ? &kAi22Ids : nullptr;
    if (ids) {
        if (id == ids->qty2) ChooseQuantity(w, *ids, kQuantity2);
        else if (id == ids->qty5) ChooseQuantity(w, *ids, kQuantity5);
        else if (id == ids->qtyNone) ChooseQuantity(w, *ids, kQuantityNone);
        else if (id >= ids->dateFirst && id < ids->dateNone) ChooseDate(w, *ids, id - ids->dateFirst + kDateMMYY);
        else if (id == ids->dateNone) ChooseDate(w, *ids, kDateNone);
    }
    s_->followCompleteness = true;
    UpdateHibcPreview(d);
    EnableVariableCheckBoxes(panel);
}

int PanelOf(HWND w) {
    for (int p = 0; p < kPanelCount; ++p)
        if (s_->panels[p] == w) return p;
    return -1;
}

void PanelCommand(HWND panelWindow, int id, int code) {
    const int panel = PanelOf(panelWindow);
    if (panel < 0) return;
    HWND d = s_->dialog;
    if (const EditRule* r = RuleOf(panel, id)) {
        EditNotification(d, panel, *r, code);
        return;
    }
    if (code != BN_CLICKED) return;
    const LONG style = GetWindowLongA(GetDlgItem(panelWindow, id), GWL_STYLE) & BS_TYPEMASK;
    if (style == BS_RADIOBUTTON) PanelRadio(d, panel, id);
}

bool Ok(HWND d) {
    const int kind = GetStructureKind(d);
    const HibcPanelValues v = ReadPanels();
    if (kind == kStructNone || !AllVisibleComplete(v)) {
        Beep();
        return false;
    }
    const ComposedStructure c = ComposeStructuredText(kind, v, WithPrefix(), LinkFor(kind));
    if (c.missingLink) {
        // The link and check positions would stay '*': the structure needs
        // its primary on the label first.
        DialogShellServices().ShowMessage(d, kMessageText, kNoPrimaryText, "");
        return false;
    }
    if (c.data.empty()) {
        Beep();
        return false;
    }
    s_->keepFormat = Checked(d, IDC_HIBC_KEEP_FORMAT);
    HibcDialogResult& out = *s_->out;
    out.kind = kind;
    out.mask = c.mask;
    out.data = c.data;
    out.twoLine = c.twoLine.empty() ? c.data : c.twoLine;
    std::uint8_t variable = VariableFlags();
    variable = static_cast<std::uint8_t>(s_->keepFormat ? (variable | kVarKeepFormat) : (variable & ~kVarKeepFormat));
    out.variable = variable;
    out.block = CollectHibcElements(kind, c.data, variable);
    out.structFlags = StructureFlagsFor(kind, s_->in.structFlags);
    return true;
}

void DialogCommand(HWND d, int id, int code) {
    switch (id) {
    case IDOK:
        if (Ok(d)) EndDialog(d, IDOK);
        return;
    case IDCANCEL: EndDialog(d, IDCANCEL); return;
    case IDC_HIBC_PRIMARY: case IDC_HIBC_SECONDARY: case IDC_HIBC_CONCATENATED:
        if (code == BN_CLICKED && !Checked(d, id)) {
            ChooseStructure(d, id);
            s_->followCompleteness = true;
            UpdateHibcPreview(d);
        }
        return;
    case IDC_HIBC_SEC_AI22: case IDC_HIBC_SEC_AI240:
        if (code == BN_CLICKED && !Checked(d, id) && Checked(d, IDC_HIBC_CONCATENATED)) {
            Choose(d, IDC_HIBC_SEC_LIC, IDC_HIBC_SEC_AI240, id);
            ShowPanels(kEanPri, id == IDC_HIBC_SEC_AI240 ? kAi240 : kAi22, false, false);
            s_->followCompleteness = true;
            UpdateHibcPreview(d);
        }
        return;
    default: return;
    }
}

}  // namespace

INT_PTR CALLBACK HibcDlgProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    INT_PTR colour = 0;
    if (DialogColour(w, msg, wp, lp, kColourScheme, &colour)) return colour;
    if (!s_) return FALSE;
    const bool panel = GetParent(w) == s_->dialog && s_->dialog;
    switch (msg) {
    case WM_INITDIALOG:
        if (lp == 1) {
            static const struct {
                const char* name;
                const DialogTextItem* table;
                int count;
            } kTables[] = {
                {"FORMATLICPRI", kLicPriTexts, static_cast<int>(std::size(kLicPriTexts))},
                {"FORMATEANPRI", kEanPriTexts, static_cast<int>(std::size(kEanPriTexts))},
                {"FORMATLICSEC", kLicSecTexts, static_cast<int>(std::size(kLicSecTexts))},
                {"FORMATEANAI22", kAi22Texts, static_cast<int>(std::size(kAi22Texts))},
                {"FORMATEANAI240", kAi240Texts, static_cast<int>(std::size(kAi240Texts))},
            };
            // Panels are told apart by their controls.
            for (const auto& t : kTables)
                if (GetDlgItem(w, t.table[1].control)) Localise(w, t.table, t.count);
            return TRUE;
        }
        return InitHibcDialog(w);
    case WM_COMMAND:
        if (panel)
            PanelCommand(w, LOWORD(wp), HIWORD(wp));
        else
            DialogCommand(w, LOWORD(wp), HIWORD(wp));
        return TRUE;
    case WM_CLOSE:
        if (!panel) EndDialog(w, IDCANCEL);
        return TRUE;
    default: return FALSE;
    }
}

bool RunHibcDialog(HWND owner, const HibcDialogContext& context, HibcDialogResult* result) {
    State state;
    state.in = context;
    HibcDialogResult scratch;
    state.out = result ? result : &scratch;
    State* outer = s_;
    s_ = &state;
    const HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(owner, GWLP_HINSTANCE));
    const INT_PTR r = DialogBoxParamA(instance, "HIBC", owner, HibcDlgProc, 0);
    s_ = outer;
    return r == IDOK;
}

}  // namespace tg
