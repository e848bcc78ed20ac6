// The PDF417, Data Matrix, QR Code and Codablock F field dialogs and their
// information dialogs.
#include "tg_symbol_dialogs.h"

#include <commctrl.h>

#include <cstring>
#include <string>
#include <vector>

#include "squarel.h"
#include "stackel.h"
#include "symbol_db_setup.h"
#include "symbol_dialog_common.h"
#include "tg_dialog_services.h"
#include "tg_codablock.h"
#include "tg_dialog_colors.h"
#include "tg_field_dialogs.h"
#include "tg_hibc_dialog.h"
#include "tg_lang.h"
#include "tg_model.h"
#include "tg_paragraph_file.h"
#include "tg_print_driver.h"
#include "tg_symbol_calls.h"
#include "tg_symbol_res.h"
#include "tg_symbol_rules.h"
#include "tg_symbol_libs.h"
#include "tg_units.h"
#include "tg_utils.h"

namespace tg {

using namespace symdlg;

namespace {

HINSTANCE g_instance = nullptr;

constexpr int kSymbolCodePage = 1252;  // of a text file's UTF-8 paragraphs

// KindData offsets of the data block's size and the colour index.
constexpr std::size_t kSymbolDataSize = 17, kSymbolColour = 19;

void SetDataSize(KindData& kd, std::size_t bytes) {
    const auto n = static_cast<std::uint16_t>(bytes);
    kd.raw[kSymbolDataSize] = static_cast<std::uint8_t>(n & 0xFF);
    kd.raw[kSymbolDataSize + 1] = static_cast<std::uint8_t>(n >> 8);
}

// What one use of a dialog edits: the kind's bytes and the flags beside them.
struct Working {
    KindData kd{};
    int index = -1;
    std::string data;
    bool noPrint = false, locked = false, preprinted = false;
    int initialising = 0;
};

std::string Name(const char* name) { return std::string(name, strnlen(name, kNameChars)); }
void PutName(char* out, const std::string& name) {
    std::memset(out, 0, kNameChars);
    std::memcpy(out, name.data(), name.size() < kNameChars ? name.size() : kNameChars);
}

int Number(HWND dialog, int id, bool* ok) {
    int value = 0;
    *ok = ParseCount(ItemString(dialog, id), &value);
    return value;
}

// The display length of label units, with the unit's name.
void ShowLength(HWND dialog, int id, int unitId, int labelUnits) {
    char text[32] = {};
    FormatLength(text, UnitToDisplay(labelUnits));
    SetItemString(dialog, id, text);
    if (unitId) SetItemString(dialog, unitId, GetUnitName());
}

// After the database settings' OK the symbol's data come from the column.
bool SetUpDatabaseSource(HWND dialog, int kind, Working& w, std::uint16_t& marker) {
    if (!RunSymbolDbSetup(g_instance, dialog, kind, w.kd)) return false;
    marker = kMarkerDatabase;
    return true;
}

void SelectMarkerRadio(HWND dialog, std::uint16_t marker, bool otherFields) {
    Check(dialog, IDC_SYM_FIXED, marker == kMarkerFixed);
    Check(dialog, IDC_SYM_DATABASE, marker == kMarkerDatabase);
    if (otherFields) Check(dialog, IDC_SYM_OTHER_FIELDS, marker == kMarkerOtherFields);
    EnableItem(dialog, IDC_SYM_SOURCE_LIST, marker == kMarkerOtherFields || marker == kMarkerDatabase);
    EnableItem(dialog, IDC_SYM_IMPORT, marker == kMarkerFixed);
}

// The text file's paragraphs into the data box, the file's coding into the
// dialog's working copy; false when none were read.
bool ImportTextFile(HWND dialog, int kind, KindData& working) {
    return SelectParagraphFile(dialog, kind, kSymbolCodePage, working) != 0;
}

// After an import the data box is read as on OK: an empty one is said.
bool ImportedDataPresent(HWND dialog) {
    if (!DataText(dialog, IDC_SYM_DATA).empty()) return true;
    DialogShellServices().ShowMessage(dialog, kMessageNoText, kTextNoData, nullptr);
    return false;
}

// Locked, preprinted and disable printing from the option byte and record.
void TakeFlags(Working& w, const FieldRecord& r, std::uint8_t options) {
    w.noPrint = r.noPrint != 0;
    w.locked = (options & kOptLocked) != 0;
    w.preprinted = (options & kOptPreprinted) != 0;
    w.data = FieldTextBlock(r.longData);
}

void ShowFlags(HWND dialog, const Working& w) {
    Check(dialog, IDC_SYM_NOPRINT, w.noPrint);
    Check(dialog, IDC_SYM_LOCKED, w.locked);
    Check(dialog, IDC_SYM_PREPRINTED, w.preprinted);
}

std::uint8_t OptionsFrom(HWND dialog, std::uint8_t options, bool asBitmap) {
    options &= static_cast<std::uint8_t>(~(kOptInverse | kOptMirror | kOptLocked | kOptPreprinted));
    if (asBitmap && Checked(dialog, IDC_SYM_INVERSE)) options |= kOptInverse;
    if (asBitmap && Checked(dialog, IDC_SYM_MIRROR)) options |= kOptMirror;
    if (Checked(dialog, IDC_SYM_LOCKED)) options |= kOptLocked;
    if (Checked(dialog, IDC_SYM_PREPRINTED)) options |= kOptPreprinted;
    return options;
}

// "Preprinted" also sets "Disable print" to its own state.
void CommonCheckBox(HWND dialog, int id) {
    if (id == IDC_SYM_PREPRINTED) Check(dialog, IDC_SYM_NOPRINT, Checked(dialog, IDC_SYM_PREPRINTED));
}

void ShowInverseMirror(HWND dialog, bool asBitmap) {
    ShowItem(dialog, IDC_SYM_INVERSE, asBitmap);
    ShowItem(dialog, IDC_SYM_MIRROR, asBitmap);
}

// ---------------------------------------------------------------- PDF417

constexpr std::uint16_t kPdfDefaultWidth = 5, kPdfDefaultHeight = 15, kPdfDefaultRows = 6;
const DialogTextPair kPdfTexts[] = {
    {0, 6550},      {IDC_PDF_FIELD_GROUP, 583}, {IDC_PDF_NAME_LABEL, 5102}, {IDC_PDF_TYPE_GROUP, 5103},
    {IDC_SYM_FIXED, 5104}, {IDC_SYM_DATABASE, 5107}, {IDC_SYM_IMPORT, 20075}, {IDC_SYM_DBSETUP, 20074},
    {IDC_SYM_COLOR_LABEL, 20016}, {IDC_PDF_DATA_LABEL, 5130}, {IDC_PDF_WIDTH_LABEL, 20070},
    {IDC_PDF_HEIGHT_LABEL, 20019}, {IDC_PDF_LEVEL_LABEL, 6552}, {IDC_PDF_ROWS_LABEL, 6551},
    {IDC_PDF_FIXED_COLUMNS, 20020}, {IDC_PDF_COLUMNS_LABEL, 6553}, {IDC_SYM_ASBITMAP, 5141},
    {IDC_SYM_LOCKED, 20025}, {IDC_SYM_PREPRINTED, 20026}, {IDC_SYM_NOPRINT, 5108}, {IDC_SYM_INVERSE, 5109},
    {IDC_SYM_MIRROR, 20072}, {IDC_SYM_STRUCTURED, 20205}, {IDC_PDF_INFO, 5110}, {IDOK, 20040},
    {IDCANCEL, 20041}, {0, 0}};
const DialogTextPair kPdfParamTexts[] = {{0, 6570},        {8400, 6571}, {8401, 6572}, {8402, 6573}, {8403, 6574},
                                         {8404, 6575},     {8405, 6576}, {IDOK, 20040}, {0, 0}};
const Spin kPdfSpins[] = {{IDC_PDF_WIDTH_SPIN, IDC_PDF_MODULE_WIDTH, 1, 0},
                          {IDC_PDF_HEIGHT_SPIN, IDC_PDF_MODULE_HEIGHT, 0, 0},
                          {IDC_PDF_ROWS_SPIN, IDC_PDF_ROWS, kPdfMinRows, kPdfMaxRows},
                          {IDC_PDF_LEVEL_SPIN, IDC_PDF_LEVEL, 0, kPdfMaxLevel},
                          {IDC_PDF_COLUMNS_SPIN, IDC_PDF_COLUMNS, kPdfMinColumns, kPdfMaxColumns}};

Working g_pdf;
Pdf417Params g_pdfParams{};
int g_pdfLayoutDepth = 0;

Pdf417Params PdfRecord(const Pdf417Values& v, int degrees) {
    Pdf417Params p{};
    p.moduleWidth = static_cast<std::uint16_t>(v.moduleWidth);
    p.moduleHeight = static_cast<std::uint16_t>(v.moduleHeight);
    p.rows = static_cast<std::uint16_t>(v.rows);
    p.level = static_cast<std::uint16_t>(v.level);
    p.rotation = static_cast<std::uint16_t>(degrees);
    p.dataColumns = static_cast<std::uint16_t>(v.fixedColumns ? v.columns : 0);
    p.fixedColumns = v.fixedColumns ? 1 : 0;
    p.signature = STACKEL_SIGNATURE;
    return p;
}

bool ReadPdfControls(HWND dialog, Pdf417Values* v) {
    Pdf417Typed typed;
    typed.moduleWidth = ItemString(dialog, IDC_PDF_MODULE_WIDTH);
    typed.moduleHeight = ItemString(dialog, IDC_PDF_MODULE_HEIGHT);
    typed.rows = ItemString(dialog, IDC_PDF_ROWS);
    typed.level = ItemString(dialog, IDC_PDF_LEVEL);
    typed.columns = ItemString(dialog, IDC_PDF_COLUMNS);
    typed.fixedColumns = Checked(dialog, IDC_PDF_FIXED_COLUMNS);
    return ReadPdfValues(typed, v);
}

// The encoder's layout of the data: the rows and columns it chose.
bool LayOutPdf(const Pdf417Values& v, const std::string& data, bool structured, Pdf417Params* out) {
    Pdf417Params p = PdfRecord(v, 0);
    if (DrawPdf417(nullptr, &p, data.c_str(), static_cast<int>(data.size()), structured ? 1 : 0) < 0) return false;
    *out = p;
    return true;
}

void UpdatePdfLayout(HWND dialog) {
    if (g_pdf.initialising || g_pdfLayoutDepth) return;
    ++g_pdfLayoutDepth;
    Pdf417Values v;
    Pdf417Params p{};
    const std::string data = DataText(dialog, IDC_SYM_DATA);
    if (ReadPdfControls(dialog, &v) && !data.empty() &&
        LayOutPdf(v, data.substr(0, kPdfMaxData), Checked(dialog, IDC_SYM_STRUCTURED), &p)) {
        SetDlgItemInt(dialog, IDC_PDF_ROWS, p.rows, FALSE);
        SetDlgItemInt(dialog, IDC_PDF_COLUMNS, p.dataColumns, FALSE);
    }
    --g_pdfLayoutDepth;
}

// The rows of an imported text follow its symbol's extent across the label:
// its width, or its height when the field stands at a quarter or three
// quarter turn.
void RescalePdfRows(const std::string& data, Pdf417Values& v, bool structured, bool quietZone, int degrees) {
    SIZE size{};
    GetPdf417Size(&size, v.moduleWidth, v.moduleHeight, v.rows, v.level, v.fixedColumns ? 1 : 0, v.columns,
                  data.c_str(), structured ? 1 : 0, quietZone ? 1 : 0, 1);
    const bool across = degrees == 90 || degrees == 270;
    v.rows = RescaledPdfRows(v.rows, across ? size.cy : size.cx, Model().settings.width);
}

void EnablePdfRowsOrColumns(HWND dialog) {
    const bool fixed = Checked(dialog, IDC_PDF_FIXED_COLUMNS);
    for (int id : {IDC_PDF_ROWS_LABEL, IDC_PDF_ROWS, IDC_PDF_ROWS_SPIN}) EnableItem(dialog, id, !fixed);
    for (int id : {IDC_PDF_COLUMNS_LABEL, IDC_PDF_COLUMNS, IDC_PDF_COLUMNS_SPIN}) EnableItem(dialog, id, fixed);
}

void InitPdf417Dlg(HWND dialog) {
    Working& w = g_pdf;
    ++w.initialising;
    LocaliseDialog(dialog, kPdfTexts);
    SendDlgItemMessageA(dialog, IDC_SYM_NAME, EM_LIMITTEXT, kNameChars, 0);
    Pdf417KindData& p = w.kd.pdf417;
    const bool native = tgprint::DrvQuery(0, DQ_NATIVE_PDF417) != 0;
    FieldRecord r;
    if (w.index >= 0 && ReadRecord(w.index, &r)) {
        w.kd = r.kd;
        TakeFlags(w, r, p.options);
        Pdf417Values v{p.moduleWidth, p.moduleHeight, p.rows, p.ecLevel, p.dataColumns, p.fixedColumns != 0};
        Pdf417Params laid{};
        if (!w.data.empty() && LayOutPdf(v, w.data, p.structured != 0, &laid)) {
            p.rows = laid.rows;
            p.dataColumns = laid.dataColumns;
        }
    } else {
        const std::uint8_t keep = p.options;
        w.kd = KindData{};
        p.flags = kFlagColumnIsData;
        p.marker = kMarkerFixed;
        p.moduleWidth = kPdfDefaultWidth;
        p.moduleHeight = kPdfDefaultHeight;
        p.rows = kPdfDefaultRows;
        p.asBitmap = native ? 0 : 1;
        p.options = static_cast<std::uint8_t>(keep & ~(kOptInverse | kOptMirror));
        w.data.clear();
        w.noPrint = false;
    }
    FillColourList(dialog, IDC_SYM_COLOR, w.kd.raw[kSymbolColour]);
    if (!native) {
        p.asBitmap = 1;
        EnableItem(dialog, IDC_SYM_ASBITMAP, false);
    }
    Check(dialog, IDC_SYM_ASBITMAP, p.asBitmap != 0);
    SetItemString(dialog, IDC_SYM_NAME, Name(p.name));
    SetItemString(dialog, IDC_SYM_DATA, w.data);
    ShowFlags(dialog, w);
    Check(dialog, IDC_SYM_STRUCTURED, p.structured != 0);
    if (p.marker != kMarkerDatabase) p.marker = kMarkerFixed;
    SelectMarkerRadio(dialog, p.marker, false);
    EnableItem(dialog, IDC_SYM_DBSETUP, DataLinkConfigured());
    SetDlgItemInt(dialog, IDC_PDF_MODULE_WIDTH, p.moduleWidth, FALSE);
    SetDlgItemInt(dialog, IDC_PDF_MODULE_HEIGHT, p.moduleHeight, FALSE);
    SetDlgItemInt(dialog, IDC_PDF_ROWS, p.rows, FALSE);
    SetDlgItemInt(dialog, IDC_PDF_LEVEL, p.ecLevel, FALSE);
    SetDlgItemInt(dialog, IDC_PDF_COLUMNS, p.dataColumns, FALSE);
    Check(dialog, IDC_SYM_MIRROR, (p.options & kOptMirror) != 0);
    Check(dialog, IDC_SYM_INVERSE, (p.options & kOptInverse) != 0);
    ShowInverseMirror(dialog, p.asBitmap != 0);
    Check(dialog, IDC_PDF_FIXED_COLUMNS, p.fixedColumns != 0);
    EnablePdfRowsOrColumns(dialog);
    --w.initialising;
}

INT_PTR CALLBACK Pdf417ParamsDlgProc(HWND dialog, UINT msg, WPARAM wp, LPARAM) {
    if (msg == WM_INITDIALOG) {
        LocaliseDialog(dialog, kPdfParamTexts);
        const SIZE s = ScaleDotsToLabelUnits(SIZE{g_pdfParams.symbolWidth, g_pdfParams.symbolHeight});
        ShowLength(dialog, IDC_PDFP_WIDTH, IDC_SYM_UNIT_WIDTH, s.cx);
        ShowLength(dialog, IDC_PDFP_HEIGHT, IDC_SYM_UNIT_HEIGHT, s.cy);
        SetDlgItemInt(dialog, IDC_PDFP_CODEWORDS, g_pdfParams.codewords, FALSE);
        SetDlgItemInt(dialog, IDC_PDFP_CHECKWORDS, g_pdfParams.checkWords, FALSE);
        SetDlgItemInt(dialog, IDC_PDFP_PADWORDS, g_pdfParams.padWords, FALSE);
        SetDlgItemInt(dialog, IDC_PDFP_COLUMNS, g_pdfParams.dataColumns, FALSE);
        SetItemString(dialog, IDC_PDFP_DATA, ItemString(GetParent(dialog), IDC_SYM_DATA, 32767));
        return TRUE;
    }
    if (msg == WM_COMMAND && (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL)) {
        EndDialog(dialog, 1);
        return TRUE;
    }
    return FALSE;
}

bool Pdf417Ok(HWND dialog) {
    Working& w = g_pdf;
    Pdf417KindData& p = w.kd.pdf417;
    Pdf417Values v;
    if (!ReadPdfControls(dialog, &v)) {
        MessageBeep(MB_ICONEXCLAMATION);
        return false;
    }
    const std::string data = DataText(dialog, IDC_SYM_DATA);
    if (data.empty()) {
        DialogShellServices().ShowMessage(dialog, kMessageNoText, kTextNoData, nullptr);
        return false;
    }
    // Longer text would be cut silently: say how much fits instead.
    if (static_cast<int>(data.size()) > kPdfMaxData) {
        MessageText(dialog, "The content holds " + std::to_string(data.size()) +
                                " characters; a PDF417 field takes at most " + std::to_string(kPdfMaxData) + ".");
        return false;
    }
    const bool asBitmap = Checked(dialog, IDC_SYM_ASBITMAP);
    w.kd.raw[kSymbolColour] = static_cast<std::uint8_t>(ColourSelection(dialog, IDC_SYM_COLOR));
    p.asBitmap = asBitmap ? 1 : 0;
    p.options = OptionsFrom(dialog, p.options, asBitmap);
    p.moduleWidth = static_cast<std::uint16_t>(v.moduleWidth);
    p.moduleHeight = static_cast<std::uint16_t>(v.moduleHeight);
    p.rows = static_cast<std::uint16_t>(v.rows);
    p.ecLevel = static_cast<std::uint16_t>(v.level);
    p.dataColumns = static_cast<std::uint16_t>(v.columns);
    p.fixedColumns = v.fixedColumns ? 1 : 0;
    PutName(p.name, ItemString(dialog, IDC_SYM_NAME, kNameChars));
    p.structured = Checked(dialog, IDC_SYM_STRUCTURED) ? 1 : 0;
    SIZE size{};
    GetPdf417Size(&size, v.moduleWidth, v.moduleHeight, v.rows, v.level, p.fixedColumns, v.columns, data.c_str(),
                  p.structured, (p.options & kOptInverse) ? 1 : 0, 1);
    if (size.cx == 0 || size.cy == 0) {
        MessageBeep(MB_ICONEXCLAMATION);
        return false;
    }
    const std::uint32_t block = NewTextBlock(data);
    if (!block) return false;
    SetDataSize(w.kd, data.size() + 1);
    return StoreSymbolField(w.index, kKindPdf417, w.kd, block, Checked(dialog, IDC_SYM_NOPRINT) ? 1 : 0, size) >= 0;
}

INT_PTR CALLBACK Pdf417DlgProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_INITDIALOG: InitPdf417Dlg(dialog); return TRUE;
    case WM_NOTIFY:
        if (StepSpin(dialog, reinterpret_cast<const NMHDR*>(lp), kPdfSpins, static_cast<int>(std::size(kPdfSpins)))) {
            if (reinterpret_cast<const NMHDR*>(lp)->idFrom == IDC_PDF_LEVEL_SPIN) UpdatePdfLayout(dialog);
            return TRUE;
        }
        return FALSE;
    case WM_COMMAND: {
        const int id = LOWORD(wp), code = HIWORD(wp);
        switch (id) {
        case IDC_SYM_FIXED:
        case IDC_SYM_DATABASE:
            g_pdf.kd.pdf417.marker = static_cast<std::uint16_t>(id);
            if (id == IDC_SYM_DATABASE) g_pdf.kd.pdf417.flags |= kFlagColumnIsData;
            SelectMarkerRadio(dialog, static_cast<std::uint16_t>(id), false);
            return TRUE;
        case IDC_SYM_PREPRINTED: CommonCheckBox(dialog, id); return TRUE;
        case IDC_SYM_ASBITMAP: ShowInverseMirror(dialog, Checked(dialog, IDC_SYM_ASBITMAP)); return TRUE;
        case IDC_SYM_DBSETUP:
            if (SetUpDatabaseSource(dialog, kKindPdf417, g_pdf, g_pdf.kd.pdf417.marker)) {
                SelectMarkerRadio(dialog, kMarkerDatabase, false);
                UpdatePdfLayout(dialog);
            }
            return TRUE;
        case IDC_PDF_FIXED_COLUMNS: {
            EnablePdfRowsOrColumns(dialog);
            bool ok = false;
            if (Checked(dialog, IDC_PDF_FIXED_COLUMNS)) {
                if (Number(dialog, IDC_PDF_COLUMNS, &ok) < kPdfMinColumns || !ok)
                    SetDlgItemInt(dialog, IDC_PDF_COLUMNS, kPdfMinColumns, FALSE);
            } else if (Number(dialog, IDC_PDF_ROWS, &ok) < kPdfMinRows || !ok) {
                SetDlgItemInt(dialog, IDC_PDF_ROWS, kPdfMinRows, FALSE);
            }
            return TRUE;
        }
        case IDC_SYM_DATA:
        case IDC_PDF_ROWS:
        case IDC_PDF_LEVEL:
        case IDC_PDF_COLUMNS:
            if (code == EN_CHANGE) UpdatePdfLayout(dialog);
            return TRUE;
        case IDC_SYM_IMPORT: {
            Pdf417Values v;
            if (!ImportTextFile(dialog, kKindPdf417, g_pdf.kd) || !ReadPdfControls(dialog, &v)) return TRUE;
            RescalePdfRows(DataText(dialog, IDC_SYM_DATA).substr(0, kPdfMaxData), v,
                           Checked(dialog, IDC_SYM_STRUCTURED), (g_pdf.kd.pdf417.options & kOptInverse) != 0,
                           FieldDegrees(g_pdf.index));
            SetDlgItemInt(dialog, IDC_PDF_ROWS, static_cast<UINT>(v.rows), FALSE);
            UpdatePdfLayout(dialog);
            return TRUE;
        }
        case IDC_PDF_INFO: {
            Pdf417Values v;
            const std::string data = DataText(dialog, IDC_SYM_DATA);
            if (!ReadPdfControls(dialog, &v)) return TRUE;
            g_pdfParams = PdfRecord(v, FieldDegrees(g_pdf.index));
            if (DrawPdf417(nullptr, &g_pdfParams, data.c_str(), static_cast<int>(data.size()), 0) < 0) {
                MessageBeep(MB_ICONEXCLAMATION);
                return TRUE;
            }
            ++g_pdfLayoutDepth;
            SetDlgItemInt(dialog, IDC_PDF_ROWS, g_pdfParams.rows, FALSE);
            --g_pdfLayoutDepth;
            DialogBoxNested(g_instance, "PDFPARAMS", dialog, Pdf417ParamsDlgProc, 0);
            return TRUE;
        }
        case IDOK:
            if (Pdf417Ok(dialog)) EndDialog(dialog, 1);
            return TRUE;
        case IDCANCEL: EndDialog(dialog, 0); return TRUE;
        default: return FALSE;
        }
    }
    default: return FALSE;
    }
}

// ----------------------------------------------------------- Data Matrix

constexpr std::uint16_t kDmDefaultModule = 4;
constexpr int kDmExpressionChars = 499;
const DialogTextPair kDmTexts[] = {
    {0, 20060},         {1487, 5101},       {IDC_DM_NAME_LABEL, 5102}, {1491, 5103},
    {IDC_SYM_FIXED, 5104}, {IDC_SYM_OTHER_FIELDS, 5106}, {IDC_SYM_DATABASE, 5107}, {IDC_SYM_IMPORT, 20075},
    {IDC_SYM_DBSETUP, 20074}, {IDC_SYM_COLOR_LABEL, 5115}, {IDC_DM_DATA_LABEL, 5130}, {IDC_DM_HINT, 20061},
    {IDC_DM_LEVEL_LABEL, 20062}, {IDC_DM_SIZE_LABEL, 20063}, {IDC_DM_MODULE_LABEL, 20070}, {IDC_DM_PIXELS, 20071},
    {IDC_SYM_LOCKED, 20025}, {IDC_SYM_PREPRINTED, 20026}, {IDC_SYM_NOPRINT, 5108}, {IDC_SYM_ASBITMAP, 20073},
    {IDC_SYM_INVERSE, 5109}, {IDC_SYM_MIRROR, 20072}, {IDC_SYM_STRUCTURED, 20205}, {IDC_DM_INFO, 5110},
    {IDOK, 20040}, {IDCANCEL, 20041}, {0, 0}};
const DialogTextPair kDmParamTexts[] = {{0, 6590}, {1422, 6571}, {1423, 6572}, {IDOK, 20040}, {0, 0}};
const Spin kDmSpins[] = {{IDC_DM_MODULE_SPIN, IDC_DM_MODULE, 1, 0}};
constexpr char kDmAuto[] = "Auto";

Working g_dm;
SIZE g_dmInfoSize{};

// Gridello makes ECC 200 only: the list offers that level alone.
void FillDmLevels(HWND dialog) {
    HWND list = GetDlgItem(dialog, IDC_DM_LEVEL);
    SendMessageA(list, CB_RESETCONTENT, 0, 0);
    const LRESULT at = SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("ECC-200"));
    SendMessageA(list, CB_SETITEMDATA, static_cast<WPARAM>(at), kDataMatrixEcc200Index);
    SendMessageA(list, CB_SETCURSEL, 0, 0);
}

int DmLevel(HWND dialog) {
    const LRESULT at = SendDlgItemMessageA(dialog, IDC_DM_LEVEL, CB_GETCURSEL, 0, 0);
    return at == CB_ERR ? kDataMatrixEcc200Index
                        : static_cast<int>(SendDlgItemMessageA(dialog, IDC_DM_LEVEL, CB_GETITEMDATA,
                                                                static_cast<WPARAM>(at), 0));
}

void FillDmSizes(HWND dialog, const DataMatrixKindData& d) {
    HWND list = GetDlgItem(dialog, IDC_DM_SIZE);
    SendMessageA(list, CB_RESETCONTENT, 0, 0);
    SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kDmAuto));
    int selected = 0, row = 1;
    for (const auto& [rows, columns] : DataMatrixLegalSizes()) {
        const std::string text = FormatDmSize(rows, columns);
        SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        if (d.byte90 && d.rows == rows && d.columns == columns) selected = row;
        ++row;
    }
    SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

// The fixed size chosen, false for "Auto".
bool DmChosenSize(HWND dialog, int* rows, int* columns) {
    const LRESULT at = SendDlgItemMessageA(dialog, IDC_DM_SIZE, CB_GETCURSEL, 0, 0);
    if (at == CB_ERR || at == 0) return false;
    const std::string text = SelectedItemText(dialog, IDC_DM_SIZE);
    for (const auto& [r, c] : DataMatrixLegalSizes())
        if (FormatDmSize(r, c) == text) {
            *rows = r;
            *columns = c;
            return true;
        }
    return false;
}

void InitDataMatrixDlg(HWND dialog) {
    Working& w = g_dm;
    ++w.initialising;
    LocaliseDialog(dialog, kDmTexts);
    SetItemString(dialog, IDC_DM_PIXELS, "(" + ItemString(dialog, IDC_DM_PIXELS) + ")");
    SendDlgItemMessageA(dialog, IDC_SYM_NAME, EM_LIMITTEXT, kNameChars, 0);
    DataMatrixKindData& d = w.kd.dataMatrix;
    const bool native = tgprint::DrvQuery(0, DQ_NATIVE_DATAMATRIX) != 0;
    FieldRecord r;
    std::string expression;
    if (w.index >= 0 && ReadRecord(w.index, &r)) {
        w.kd = r.kd;
        TakeFlags(w, r, d.options);
        if (d.marker == kMarkerOtherFields) expression = FieldTextBlock(d.expression);
    } else {
        const std::uint8_t keep = d.options;
        w.kd = KindData{};
        d.flags = kFlagColumnIsData;
        d.marker = kMarkerFixed;
        d.moduleWidth = d.moduleHeight = kDmDefaultModule;
        d.asBitmap = native ? 0 : 1;
        d.options = static_cast<std::uint8_t>(keep & ~(kOptInverse | kOptMirror));
        w.data.clear();
        w.noPrint = false;
    }
    InitDataMatrixParams(w.kd);
    FillDmLevels(dialog);
    FillDmSizes(dialog, d);
    FillColourList(dialog, IDC_SYM_COLOR, w.kd.raw[kSymbolColour]);
    if (!native) {
        d.asBitmap = 1;
        EnableItem(dialog, IDC_SYM_ASBITMAP, false);
    }
    Check(dialog, IDC_SYM_ASBITMAP, d.asBitmap != 0);
    SetItemString(dialog, IDC_SYM_NAME, Name(d.name));
    SetItemString(dialog, IDC_SYM_DATA, w.data);
    ShowFlags(dialog, w);
    Check(dialog, IDC_SYM_MIRROR, (d.options & kOptMirror) != 0);
    Check(dialog, IDC_SYM_INVERSE, (d.options & kOptInverse) != 0);
    if (d.marker != kMarkerOtherFields && d.marker != kMarkerDatabase) d.marker = kMarkerFixed;
    if (d.marker == kMarkerOtherFields) FillSourceNameListEx(dialog, IDC_SYM_SOURCE_LIST, '"', "", 0, 100, 0);
    Check(dialog, IDC_SYM_STRUCTURED, d.structured != 0);
    SelectMarkerRadio(dialog, d.marker, true);
    EnableItem(dialog, IDC_SYM_DBSETUP, DataLinkConfigured());
    if (d.marker == kMarkerOtherFields) SetItemString(dialog, IDC_SYM_SOURCE_LIST, expression);
    SetDlgItemInt(dialog, IDC_DM_MODULE, d.moduleWidth, FALSE);
    ShowInverseMirror(dialog, d.asBitmap != 0);
    --w.initialising;
}

INT_PTR CALLBACK DmParamsDlgProc(HWND dialog, UINT msg, WPARAM wp, LPARAM) {
    if (msg == WM_INITDIALOG) {
        LocaliseDialog(dialog, kDmParamTexts);
        ShowLength(dialog, IDC_DMP_WIDTH, IDC_SYM_UNIT_WIDTH, g_dmInfoSize.cx);
        ShowLength(dialog, IDC_DMP_HEIGHT, IDC_SYM_UNIT_HEIGHT, g_dmInfoSize.cy);
        SetItemString(dialog, IDC_DMP_DATA, ItemString(GetParent(dialog), IDC_SYM_DATA, 32767));
        return TRUE;
    }
    if (msg == WM_COMMAND && (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL)) {
        EndDialog(dialog, 1);
        return TRUE;
    }
    return FALSE;
}

// The symbol's size in label units for the dialog's values; 0 x 0 when
// the library refuses them.
SIZE DmSize(HWND dialog, const std::string& data, bool structured, bool quietZone, int degrees, int* module) {
    bool ok = false;
    *module = Number(dialog, IDC_DM_MODULE, &ok) & 0xFFFF;
    SIZE size{};
    if (!ok || *module == 0) return size;
    int rows = 0, columns = 0;
    DmChosenSize(dialog, &rows, &columns);
    GetDataMatrixSize(&size, degrees, *module, *module, DmLevel(dialog), rows, columns,
                      data.c_str(), structured ? 1 : 0, quietZone ? 1 : 0, 1);
    return size;
}

bool DataMatrixOk(HWND dialog) {
    Working& w = g_dm;
    DataMatrixKindData& d = w.kd.dataMatrix;
    bool ok = false;
    const int module = Number(dialog, IDC_DM_MODULE, &ok) & 0xFFFF;
    if (!ok || module == 0) {
        MessageBeep(MB_ICONEXCLAMATION);
        return false;
    }
    const std::string data = DataText(dialog, IDC_SYM_DATA);
    if (data.empty()) {
        DialogShellServices().ShowMessage(dialog, kMessageNoText, kTextNoData, nullptr);
        return false;
    }
    const bool asBitmap = Checked(dialog, IDC_SYM_ASBITMAP);
    w.kd.raw[kSymbolColour] = static_cast<std::uint8_t>(ColourSelection(dialog, IDC_SYM_COLOR));
    d.asBitmap = asBitmap ? 1 : 0;
    d.options = OptionsFrom(dialog, d.options, asBitmap);
    d.moduleWidth = d.moduleHeight = static_cast<std::uint16_t>(module);
    PutName(d.name, ItemString(dialog, IDC_SYM_NAME, kNameChars));
    d.structured = Checked(dialog, IDC_SYM_STRUCTURED) ? 1 : 0;
    d.paramsMarker = kDataMatrixParamsMarker;
    int rows = 0, columns = 0;
    d.byte90 = DmChosenSize(dialog, &rows, &columns) ? 1 : 0;
    d.rows = static_cast<std::uint16_t>(rows);
    d.columns = static_cast<std::uint16_t>(columns);
    d.eccIndex = static_cast<std::uint8_t>(DmLevel(dialog));
    int unused = 0;
    // Unturned: the field's turn is applied to the rectangle when it is stored.
    const SIZE size = DmSize(dialog, data, d.structured != 0, (d.options & kOptInverse) != 0, 0, &unused);
    if (size.cx == 0 || size.cy == 0) {
        MessageBeep(MB_ICONEXCLAMATION);
        return false;
    }
    const std::uint32_t block = NewTextBlock(data);
    if (!block) return false;
    SetDataSize(w.kd, data.size() + 1);
    const std::uint32_t oldExpression = d.expression;
    d.expression = 0;
    if (d.marker == kMarkerOtherFields)
        d.expression = NewTextBlock(ItemString(dialog, IDC_SYM_SOURCE_LIST, kDmExpressionChars));
    return StoreSymbolField(w.index, kKindDataMatrix, w.kd, block, Checked(dialog, IDC_SYM_NOPRINT) ? 1 : 0, size,
                            w.index >= 0 ? oldExpression : 0) >= 0;
}

INT_PTR CALLBACK DataMatrixDlgProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_INITDIALOG: InitDataMatrixDlg(dialog); return TRUE;
    case WM_NOTIFY:
        return StepSpin(dialog, reinterpret_cast<const NMHDR*>(lp), kDmSpins, static_cast<int>(std::size(kDmSpins)));
    case WM_COMMAND: {
        const int id = LOWORD(wp);
        switch (id) {
        case IDC_SYM_FIXED:
        case IDC_SYM_OTHER_FIELDS:
        case IDC_SYM_DATABASE:
            g_dm.kd.dataMatrix.marker = static_cast<std::uint16_t>(id);
            if (id == IDC_SYM_DATABASE) g_dm.kd.dataMatrix.flags |= kFlagColumnIsData;
            SendDlgItemMessageA(dialog, IDC_SYM_SOURCE_LIST, CB_RESETCONTENT, 0, 0);
            if (id != IDC_SYM_FIXED)
                FillSourceNameListEx(dialog, IDC_SYM_SOURCE_LIST, id == IDC_SYM_DATABASE ? '#' : '"', "", 0, 100, 0);
            SelectMarkerRadio(dialog, static_cast<std::uint16_t>(id), true);
            return TRUE;
        case IDC_SYM_PREPRINTED: CommonCheckBox(dialog, id); return TRUE;
        case IDC_SYM_ASBITMAP: ShowInverseMirror(dialog, Checked(dialog, IDC_SYM_ASBITMAP)); return TRUE;
        case IDC_SYM_IMPORT:
            if (ImportTextFile(dialog, kKindDataMatrix, g_dm.kd)) ImportedDataPresent(dialog);
            return TRUE;
        case IDC_SYM_DBSETUP:
            if (SetUpDatabaseSource(dialog, kKindDataMatrix, g_dm, g_dm.kd.dataMatrix.marker)) {
                char source[101] = {};
                GetFieldSourceName(kKindDataMatrix, g_dm.kd, source);
                SelectMarkerRadio(dialog, kMarkerDatabase, true);
                SetItemString(dialog, IDC_SYM_SOURCE_LIST, source);
            }
            return TRUE;
        case IDC_DM_INFO: {
            int module = 0;
            g_dmInfoSize =
                DmSize(dialog, DataText(dialog, IDC_SYM_DATA), false, false, FieldDegrees(g_dm.index), &module);
            if (g_dmInfoSize.cx == 0 || g_dmInfoSize.cy == 0) {
                MessageBeep(MB_ICONEXCLAMATION);
                return TRUE;
            }
            DialogBoxNested(g_instance, "DATAMATRIXPARAMS", dialog, DmParamsDlgProc, 0);
            return TRUE;
        }
        case IDOK:
            if (DataMatrixOk(dialog)) EndDialog(dialog, 1);
            return TRUE;
        case IDCANCEL: EndDialog(dialog, 0); return TRUE;
        default: return FALSE;
        }
    }
    default: return FALSE;
    }
}

// --------------------------------------------------------------- QR Code

constexpr std::uint16_t kQrDefaultModule = 4;
constexpr int kQrModelMicro = 2, kQrLevelQ = 2, kQrLevelH = 3;
constexpr int kQrKindText = 584, kQrHexText = 20302;
const DialogTextPair kQrTexts[] = {
    {0, 6530},          {4046, 583},        {IDC_QR_NAME_LABEL, 5102}, {4051, 5103},
    {IDC_SYM_FIXED, 5104}, {IDC_SYM_DATABASE, 5107}, {IDC_SYM_IMPORT, 20075}, {IDC_SYM_DBSETUP, 20074},
    {IDC_SYM_COLOR_LABEL, 20016}, {IDC_QR_DATA_LABEL, 5130}, {IDC_QR_MODULE_LABEL, 20070}, {IDC_QR_PIXELS, 20071},
    {IDC_QR_MODEL_LABEL, 6532}, {IDC_QR_LEVEL_LABEL, 6531}, {IDC_QR_MODE_LABEL, 6533}, {IDC_SYM_LOCKED, 20025},
    {IDC_SYM_PREPRINTED, 20026}, {IDC_SYM_ASBITMAP, 5141}, {IDC_SYM_NOPRINT, 5108}, {IDC_SYM_INVERSE, 5109},
    {IDC_QR_HEX, kQrHexText}, {IDC_SYM_STRUCTURED, 20205}, {IDC_QR_INFO, 5110}, {IDOK, 20040}, {IDCANCEL, 20041},
    {0, 0}};
const DialogTextPair kQrParamTexts[] = {{0, 6510}, {4073, 6511}, {4074, 6512}, {IDOK, 20040}, {0, 0}};
const Spin kQrSpins[] = {{IDC_QR_MODULE_SPIN, IDC_QR_MODULE, 1, 0}};

struct ListText {
    int text;
    const char* fallback;
};
const ListText kQrModels[] = {{3034, "Model 1"}, {3035, "Model 2"}, {3036, "Micro QR"}};
const ListText kQrLevels[] = {{3030, "L"}, {3031, "M"}, {3032, "Q"}, {3033, "H"}};
const ListText kQrModes[] = {{3037, "Automatic"}, {3038, "Numeric"}, {3039, "Alphanumeric"},
                             {3040, "Byte"},      {3041, "Kanji"},   {3042, "Mixed"}};

Working g_qr;
SIZE g_qrInfoSize{};

template <std::size_t N>
void FillList(HWND dialog, int id, const ListText (&texts)[N], int selected) {
    HWND list = GetDlgItem(dialog, id);
    SendMessageA(list, CB_RESETCONTENT, 0, 0);
    for (const ListText& t : texts) {
        const std::string text = LangText(t.text, t.fallback);
        SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

int ListIndex(HWND dialog, int id) {
    const LRESULT at = SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0);
    return at == CB_ERR ? -1 : static_cast<int>(at);
}

bool ReadQrControls(HWND dialog, QrCodeKindData& q) {
    bool ok = false;
    const int module = Number(dialog, IDC_QR_MODULE, &ok) & 0xFFFF;
    const int model = ListIndex(dialog, IDC_QR_MODEL), level = ListIndex(dialog, IDC_QR_LEVEL),
              mode = ListIndex(dialog, IDC_QR_MODE);
    if (!ok || module == 0 || model < 0 || level < 0 || mode < 0) {
        MessageBeep(MB_ICONEXCLAMATION);
        return false;
    }
    q.moduleSize = q.moduleSize2 = static_cast<std::uint16_t>(module);
    q.model = static_cast<std::uint8_t>(model);
    q.ecLevel = static_cast<std::uint8_t>(level);
    q.charMode = static_cast<std::uint8_t>(mode);
    q.hexData = (mode == kQrByte && Checked(dialog, IDC_QR_HEX)) ? 1 : 0;
    return true;
}

bool CheckQrData(HWND dialog) {
    const int mode = ListIndex(dialog, IDC_QR_MODE);
    if (mode < 0) return false;
    const std::string text = ItemString(dialog, IDC_SYM_DATA);
    if (mode == kQrNumeric || mode == kQrAlnum || mode == kQrMixed) return CheckQrMixedText(text, mode);
    if (mode == kQrByte && Checked(dialog, IDC_QR_HEX)) return CheckHexText(text);
    return true;
}

void UpdateQrOkState(HWND dialog) {
    const bool byteMode = ListIndex(dialog, IDC_QR_MODE) == kQrByte;
    if (!byteMode) Check(dialog, IDC_QR_HEX, false);
    EnableItem(dialog, IDC_QR_HEX, byteMode);
    EnableItem(dialog, IDOK, CheckQrData(dialog));
}

void ConvertToMixedText(HWND dialog, int model) {
    std::string text = ItemString(dialog, IDC_SYM_DATA, 32767);
    if (text.empty()) return;
    QrSplitRecord record{};
    record.model = model;
    record.data = &text[0];
    record.length = static_cast<int>(text.size());
    const int count = SplitQrCodeData(&record);
    std::vector<QrSegmentText> segments;
    for (int i = 0; i < count && i < QR_MAX_SEGMENTS; ++i) {
        const QrSegment& s = record.segments[i];
        if (s.start && s.length > 0) segments.push_back({s.mode, std::string(s.start, static_cast<std::size_t>(s.length))});
    }
    SetItemString(dialog, IDC_SYM_DATA, MixedTextFromSegments(segments));
}

void InitQrCodeDlg(HWND dialog) {
    Working& w = g_qr;
    ++w.initialising;
    LocaliseDialog(dialog, kQrTexts);
    SendDlgItemMessageA(dialog, IDC_SYM_DATA, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(ANSI_FIXED_FONT)), 0);
    SendDlgItemMessageA(dialog, IDC_SYM_NAME, EM_LIMITTEXT, kNameChars, 0);
    QrCodeKindData& q = w.kd.qr;
    const bool native = tgprint::DrvQuery(0, DQ_NATIVE_QRCODE) != 0;
    FieldRecord r;
    if (w.index >= 0 && ReadRecord(w.index, &r)) {
        w.kd = r.kd;
        TakeFlags(w, r, q.options);
    } else {
        const std::uint8_t keep = q.options;
        w.kd = KindData{};
        q.flags = kFlagColumnIsData;
        q.marker = kMarkerFixed;
        q.moduleSize = q.moduleSize2 = kQrDefaultModule;
        q.asBitmap = native ? 0 : 1;
        q.options = keep;
        w.data.clear();
        w.noPrint = w.locked = w.preprinted = false;
    }
    FillList(dialog, IDC_QR_MODEL, kQrModels, q.model);
    FillList(dialog, IDC_QR_LEVEL, kQrLevels, q.ecLevel);
    FillList(dialog, IDC_QR_MODE, kQrModes, q.charMode);
    FillColourList(dialog, IDC_SYM_COLOR, w.kd.raw[kSymbolColour]);
    if (!native) {
        q.asBitmap = 1;
        EnableItem(dialog, IDC_SYM_ASBITMAP, false);
    }
    Check(dialog, IDC_SYM_ASBITMAP, q.asBitmap != 0);
    SetItemString(dialog, IDC_SYM_NAME, Name(q.name));
    SetItemString(dialog, IDC_SYM_DATA, w.data);
    ShowFlags(dialog, w);
    Check(dialog, IDC_SYM_STRUCTURED, q.structured != 0);
    Check(dialog, IDC_SYM_INVERSE, (q.options & kOptInverse) != 0);
    if (q.marker != kMarkerDatabase) q.marker = kMarkerFixed;
    SelectMarkerRadio(dialog, q.marker, false);
    EnableItem(dialog, IDC_SYM_DBSETUP, DataLinkConfigured());
    SetDlgItemInt(dialog, IDC_QR_MODULE, q.moduleSize, FALSE);
    Check(dialog, IDC_QR_HEX, q.hexData != 0);
    UpdateQrOkState(dialog);
    --w.initialising;
}

INT_PTR CALLBACK QrParamsDlgProc(HWND dialog, UINT msg, WPARAM wp, LPARAM) {
    if (msg == WM_INITDIALOG) {
        LocaliseDialog(dialog, kQrParamTexts);
        ShowLength(dialog, IDC_QRP_WIDTH, IDC_SYM_UNIT_WIDTH, g_qrInfoSize.cx);
        ShowLength(dialog, IDC_QRP_HEIGHT, IDC_SYM_UNIT_HEIGHT, g_qrInfoSize.cy);
        SetItemString(dialog, IDC_QRP_DATA, ItemString(GetParent(dialog), IDC_SYM_DATA, 32767));
        return TRUE;
    }
    if (msg == WM_COMMAND && (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL)) {
        EndDialog(dialog, 1);
        return TRUE;
    }
    return FALSE;
}

// Hex data that is no pairs of hex digits is said, naming the field, and
// the data box takes the focus; true when the data is none such.
bool QrHexDataRead(HWND dialog, const QrCodeKindData& q) {
    if (!q.hexData || CheckHexText(ItemString(dialog, IDC_SYM_DATA))) return true;
    std::string name = ItemString(dialog, IDC_SYM_NAME, kNameChars);
    if (name.empty()) name = LangText(kQrKindText, "QRCODE");
    const std::string text =
        name + " (" + LangText(kQrHexText, "Hex mode") + "): " + LangText(kTextContentRefused, kContentRefused);
    DialogShellServices().ShowMessage(dialog, kMessageArgumentOnly, 0, text.c_str());
    SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, IDC_SYM_DATA)), TRUE);
    return false;
}

bool QrCodeOk(HWND dialog) {
    Working& w = g_qr;
    QrCodeKindData& q = w.kd.qr;
    w.kd.raw[kSymbolColour] = static_cast<std::uint8_t>(ColourSelection(dialog, IDC_SYM_COLOR));
    if (!ReadQrControls(dialog, q)) return false;
    // OK is off while the hex data is bad; an OK that comes all the same
    // (a message from another program, say) is answered with the reason.
    if (!QrHexDataRead(dialog, q)) return false;
    q.asBitmap = Checked(dialog, IDC_SYM_ASBITMAP) ? 1 : 0;
    // The "Inverse" box sets the bit the painter honours.
    q.options = OptionsFrom(dialog, static_cast<std::uint8_t>(q.options & ~kOptMirror), true) |
                static_cast<std::uint8_t>(q.options & kOptMirror);
    PutName(q.name, ItemString(dialog, IDC_SYM_NAME, kNameChars));
    q.structured = Checked(dialog, IDC_SYM_STRUCTURED) ? 1 : 0;
    const std::string data = DataText(dialog, IDC_SYM_DATA);
    if (data.empty()) {
        DialogShellServices().ShowMessage(dialog, kMessageNoText, kTextNoData, nullptr);
        return false;
    }
    SIZE size{};
    GetQrCodeSize(&size, q.moduleSize, q.moduleSize2, q.model, q.ecLevel, q.charMode, data.c_str(), q.structured,
                  q.hexData);
    if (size.cx == 0 || size.cy == 0) {
        MessageBeep(MB_ICONEXCLAMATION);
        return false;
    }
    const std::uint32_t block = NewTextBlock(data);
    if (!block) return false;
    SetDataSize(w.kd, data.size() + 1);
    return StoreSymbolField(w.index, kKindQrCode, w.kd, block, Checked(dialog, IDC_SYM_NOPRINT) ? 1 : 0, size) >= 0;
}

INT_PTR CALLBACK QrCodeDlgProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_INITDIALOG: InitQrCodeDlg(dialog); return TRUE;
    case WM_NOTIFY:
        return StepSpin(dialog, reinterpret_cast<const NMHDR*>(lp), kQrSpins, static_cast<int>(std::size(kQrSpins)));
    case WM_COMMAND: {
        const int id = LOWORD(wp), code = HIWORD(wp);
        switch (id) {
        case IDC_SYM_FIXED:
        case IDC_SYM_DATABASE:
            g_qr.kd.qr.marker = static_cast<std::uint16_t>(id);
            if (id == IDC_SYM_DATABASE) g_qr.kd.qr.flags |= kFlagColumnIsData;
            SelectMarkerRadio(dialog, static_cast<std::uint16_t>(id), false);
            return TRUE;
        case IDC_SYM_PREPRINTED: CommonCheckBox(dialog, id); return TRUE;
        case IDC_SYM_DATA:
            if (code == EN_CHANGE && !g_qr.initialising) UpdateQrOkState(dialog);
            return TRUE;
        case IDC_QR_MODEL:
        case IDC_QR_LEVEL:
            if (code == CBN_SELCHANGE && ListIndex(dialog, IDC_QR_MODEL) == kQrModelMicro &&
                ListIndex(dialog, IDC_QR_LEVEL) == kQrLevelH)
                SendDlgItemMessageA(dialog, IDC_QR_LEVEL, CB_SETCURSEL, kQrLevelQ, 0);
            return TRUE;
        case IDC_QR_MODE:
            if (code == CBN_SELCHANGE) {
                if (ListIndex(dialog, IDC_QR_MODE) == kQrMixed) ConvertToMixedText(dialog, ListIndex(dialog, IDC_QR_MODEL));
                UpdateQrOkState(dialog);
            }
            return TRUE;
        case IDC_QR_HEX: UpdateQrOkState(dialog); return TRUE;
        case IDC_SYM_DBSETUP:
            if (SetUpDatabaseSource(dialog, kKindQrCode, g_qr, g_qr.kd.qr.marker)) {
                SelectMarkerRadio(dialog, kMarkerDatabase, false);
                UpdateQrOkState(dialog);
            }
            return TRUE;
        case IDC_SYM_IMPORT: {
            QrCodeKindData q = g_qr.kd.qr;
            if (ImportTextFile(dialog, kKindQrCode, g_qr.kd) && ReadQrControls(dialog, q)) ImportedDataPresent(dialog);
            UpdateQrOkState(dialog);
            return TRUE;
        }
        case IDC_QR_INFO: {
            QrCodeKindData q = g_qr.kd.qr;
            if (!ReadQrControls(dialog, q)) return TRUE;
            const std::string data = DataText(dialog, IDC_SYM_DATA);
            g_qrInfoSize = SIZE{};
            GetQrCodeSize(&g_qrInfoSize, q.moduleSize, q.moduleSize2, q.model, q.ecLevel, q.charMode, data.c_str(),
                          Checked(dialog, IDC_SYM_STRUCTURED) ? 1 : 0, q.hexData);
            DialogBoxNested(g_instance, "QRCODEPARAMS", dialog, QrParamsDlgProc, 0);
            return TRUE;
        }
        case IDOK:
            if (QrCodeOk(dialog)) EndDialog(dialog, 1);
            return TRUE;
        case IDCANCEL: EndDialog(dialog, 0); return TRUE;
        default: return FALSE;
        }
    }
    default: return FALSE;
    }
}

// ------------------------------------------------------------ Codablock F

constexpr std::uint16_t kCbDefaultModule = 4, kCbDefaultRowHeight = 40, kCbDefaultColumns = 10;
constexpr std::uint8_t kCbDefaultSeparator = 5;
constexpr std::uint8_t kCbStructuredFlags = kStructOn;  // "HIBCC": exactly this
constexpr int kCbMaxText = 2727;
constexpr int kCbHibcContentChars = 69;
constexpr int kCbInfoChars = 32767;
const DialogTextPair kCbTexts[] = {
    {0, 8350},           {IDC_CB_FIELD_GROUP, 8351}, {IDC_CB_NAME_LABEL, 8352}, {IDC_CB_TYPE_GROUP, 8356},
    {IDC_SYM_FIXED, 5104}, {IDC_SYM_DATABASE, 5107}, {IDC_SYM_IMPORT, 8358}, {IDC_SYM_DBSETUP, 20074},
    {IDC_SYM_COLOR_LABEL, 5115}, {IDC_CB_INFO, 8355}, {IDC_CB_DATA_LABEL, 8357}, {IDC_CB_MODULE_LABEL, 8353},
    {IDC_CB_PIXELS, 8354}, {IDC_CB_COLUMNS_LABEL, 8360}, {IDC_CB_ROW_LABEL, 8361}, {IDC_SYM_UNIT_WIDTH, 6115},
    {IDC_CB_SEPARATOR_LABEL, 8363}, {IDC_SYM_UNIT_HEIGHT, 6116}, {IDC_CB_EANUCC, 8366}, {IDC_CB_HIBC, 8365},
    {IDC_CB_HIBC_DIALOG, 8364}, {IDC_SYM_STRUCTURED, 8359}, {IDC_CB_IGNORE_BREAKS, 8362},
    {IDC_SYM_LOCKED, 20025}, {IDC_SYM_PREPRINTED, 20026}, {IDC_SYM_NOPRINT, 5108}, {IDC_SYM_ASBITMAP, 5141},
    {IDOK, 20040},       {IDCANCEL, 20041},          {0, 0}};
const DialogTextPair kCbParamTexts[] = {{0, 7550},
                                        {IDC_CBP_WIDTH_LABEL, 7551},
                                        {IDC_CBP_HEIGHT_LABEL, 7552},
                                        {IDC_SYM_UNIT_WIDTH, 6115},
                                        {IDC_SYM_UNIT_HEIGHT, 6116},
                                        {IDOK, 20040},
                                        {0, 0}};
const Spin kCbSpins[] = {{IDC_CB_MODULE_SPIN, IDC_CB_MODULE, 1, 0},
                         {IDC_CB_COLUMNS_SPIN, IDC_CB_COLUMNS, kCodablockMinColumns, kCodablockMaxColumns}};

Working g_cb;
HibcElementBlock g_cbBlock{};  // HibcDialogBlock
SIZE g_cbInfoSize{};
std::string g_cbInfoText;

// While "HIBCC" is checked the text comes from the HIBC dialog.
void UpdateHibcControls(HWND dialog) {
    const bool hibc = Checked(dialog, IDC_CB_HIBC);
    ShowItem(dialog, IDC_CB_HIBC_DIALOG, hibc);
    if (hibc) {
        Check(dialog, IDC_SYM_STRUCTURED, false);
        Check(dialog, IDC_CB_IGNORE_BREAKS, true);
        g_cb.kd.codablock.structured = 0;
        g_cb.kd.codablock.ignoreLineBreaks = 1;
        g_cb.kd.codablock.flags = kCbStructuredFlags;
    }
    EnableItem(dialog, IDC_SYM_STRUCTURED, !hibc);
    EnableItem(dialog, IDC_CB_IGNORE_BREAKS, !hibc);
    EnableItem(dialog, IDC_SYM_DATA, !hibc);
}

void ShowCodablockData(HWND dialog, const CodablockKindData& c, const std::string& text) {
    Check(dialog, IDC_CB_HIBC, (c.flags & kStructOn) != 0);
    Check(dialog, IDC_CB_EANUCC, c.gs1 != 0);
    SetDlgItemInt(dialog, IDC_CB_MODULE, c.moduleWidth, FALSE);
    SetDlgItemInt(dialog, IDC_CB_COLUMNS, c.columns, FALSE);
    SetDlgItemLengthConv(dialog, IDC_CB_ROW, c.rowHeight);
    SetDlgItemLengthConv(dialog, IDC_CB_SEPARATOR, c.rowSeparatorHeight);
    Check(dialog, IDC_CB_IGNORE_BREAKS, c.ignoreLineBreaks != 0);
    SetItemString(dialog, IDC_SYM_DATA, text);
}

// Checks and reads the controls, beeping at the first bad value.
bool ReadCodablockControls(HWND dialog, CodablockKindData& c, std::string* text) {
    if (Checked(dialog, IDC_CB_HIBC))
        c.flags = kCbStructuredFlags;
    else
        c.flags = static_cast<std::uint8_t>(c.flags & ~kStructOn);
    c.gs1 = Checked(dialog, IDC_CB_EANUCC) ? 1 : 0;
    bool ok = false;
    const int module = Number(dialog, IDC_CB_MODULE, &ok);
    if (!ok || module <= 0 || module > 0xFFFF) return MessageBeep(MB_ICONEXCLAMATION), false;
    c.moduleWidth = static_cast<std::uint16_t>(module);
    const int columns = Number(dialog, IDC_CB_COLUMNS, &ok);
    if (!ok || columns < kCodablockMinColumns || columns > kCodablockMaxColumns)
        return MessageBeep(MB_ICONEXCLAMATION), false;
    c.columns = static_cast<std::uint16_t>(columns);
    int row = 0;
    if (!GetDlgItemLengthConv(dialog, IDC_CB_ROW, &row) || row <= 0 || row > 0xFFFF)
        return MessageBeep(MB_ICONEXCLAMATION), false;
    c.rowHeight = static_cast<std::uint16_t>(row);
    c.ignoreLineBreaks = Checked(dialog, IDC_CB_IGNORE_BREAKS) ? 1 : 0;
    int separator = 0;
    if (!GetDlgItemLengthConv(dialog, IDC_CB_SEPARATOR, &separator) || separator <= 0 || separator > 0xFF)
        return MessageBeep(MB_ICONEXCLAMATION), false;
    c.rowSeparatorHeight = static_cast<std::uint8_t>(separator);
    *text = ItemString(dialog, IDC_SYM_DATA, kCbMaxText);
    return true;
}

void InitCodablockDlg(HWND dialog) {
    Working& w = g_cb;
    ++w.initialising;
    LocaliseDialog(dialog, kCbTexts);
    SendDlgItemMessageA(dialog, IDC_SYM_NAME, EM_LIMITTEXT, kNameChars, 0);
    SetItemString(dialog, IDC_SYM_UNIT_WIDTH, GetUnitName());
    SetItemString(dialog, IDC_SYM_UNIT_HEIGHT, GetUnitName());
    CodablockKindData& c = w.kd.codablock;
    FieldRecord r;
    g_cbBlock = HibcElementBlock{};
    if (w.index >= 0 && ReadRecord(w.index, &r)) {
        w.kd = r.kd;
        TakeFlags(w, r, c.options);
        GetStructuredDataParams(w.index, &g_cbBlock);
    } else {
        const std::uint8_t keep = c.options;
        w.kd = KindData{};
        c.flags = kFlagColumnIsData;
        c.marker = kMarkerFixed;
        c.moduleWidth = kCbDefaultModule;
        c.rowHeight = kCbDefaultRowHeight;
        c.columns = kCbDefaultColumns;
        c.ignoreLineBreaks = 1;
        c.rowSeparatorHeight = kCbDefaultSeparator;
        c.options = keep;
        w.data.clear();
        w.noPrint = w.locked = w.preprinted = false;
    }
    FillColourList(dialog, IDC_SYM_COLOR, w.kd.raw[kSymbolColour]);
    // The print engine prints this field only as a bitmap, also for a driver
    // that would draw Codablock F itself: the box stays checked.
    c.asBitmap = 1;
    EnableItem(dialog, IDC_SYM_ASBITMAP, false);
    Check(dialog, IDC_SYM_ASBITMAP, true);
    SetItemString(dialog, IDC_SYM_NAME, Name(c.name));
    ShowFlags(dialog, w);
    if (c.marker != kMarkerDatabase) c.marker = kMarkerFixed;
    SelectMarkerRadio(dialog, c.marker, false);
    EnableItem(dialog, IDC_SYM_DBSETUP, DataLinkConfigured());
    Check(dialog, IDC_SYM_STRUCTURED, c.structured != 0);
    ShowCodablockData(dialog, c, w.data);
    UpdateHibcControls(dialog);
    --w.initialising;
}

INT_PTR CALLBACK CodablockParamsDlgProc(HWND dialog, UINT msg, WPARAM wp, LPARAM) {
    if (msg == WM_INITDIALOG) {
        LocaliseDialog(dialog, kCbParamTexts);
        ShowLength(dialog, IDC_CBP_WIDTH, IDC_SYM_UNIT_WIDTH, g_cbInfoSize.cx);
        ShowLength(dialog, IDC_CBP_HEIGHT, IDC_SYM_UNIT_HEIGHT, g_cbInfoSize.cy);
        if (g_cb.kd.codablock.structured)
            FormatStructuredDataForDisplay(dialog, IDC_CBP_DATA, g_cbInfoText.c_str());
        else
            SetItemString(dialog, IDC_CBP_DATA, g_cbInfoText);
        return TRUE;
    }
    if (msg == WM_COMMAND && (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL)) {
        EndDialog(dialog, 1);
        return TRUE;
    }
    return FALSE;
}

// The symbol size of the working values and a text; zero when it does not fit.
SIZE CodablockSize(const CodablockKindData& c, const std::string& text) {
    SIZE size{};
    if (!CodablockRender(nullptr, &size, 0, 0, 0, c.gs1, c.moduleWidth, c.rowHeight, c.columns,
                         c.rowSeparatorHeight, c.structured, c.ignoreLineBreaks, text.c_str(), 0))
        size = SIZE{};
    return size;
}

void CodablockInfo(HWND dialog) {
    CodablockKindData c = g_cb.kd.codablock;
    std::string text;
    if (!ReadCodablockControls(dialog, c, &text)) return;
    c.structured = Checked(dialog, IDC_SYM_STRUCTURED) ? 1 : 0;
    g_cbInfoSize = CodablockSize(c, text);
    if (g_cbInfoSize.cx == 0 || g_cbInfoSize.cy == 0) {
        MessageBeep(MB_ICONEXCLAMATION);
        return;
    }
    const CodablockKindData kept = g_cb.kd.codablock;
    g_cb.kd.codablock.structured = c.structured;
    g_cbInfoText = ItemString(dialog, IDC_SYM_DATA, kCbInfoChars);
    DialogBoxNested(g_instance, "CODABLOCKPARAMS", dialog, CodablockParamsDlgProc, 0);
    g_cb.kd.codablock = kept;
}

// The HIBC dialog over this one composes the text and the element block.
void ComposeCodablockHibc(HWND dialog) {
    HibcDialogContext in;
    in.codablock = true;
    in.uccEan = Checked(dialog, IDC_CB_EANUCC);
    in.structFlags = kCbStructuredFlags;
    in.block = g_cbBlock;
    in.existing = g_cb.index >= 0;
    in.content = ItemString(dialog, IDC_SYM_DATA, kCbHibcContentChars);
    HibcDialogResult out;
    if (!RunHibcDialog(dialog, in, &out)) return;
    g_cbBlock = out.block;
    SetItemString(dialog, IDC_SYM_DATA, out.twoLine);
}

// The text without its closing line breaks; an empty one is said.
bool CodablockTextPresent(HWND dialog, std::string& text) {
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
    if (!text.empty()) return true;
    DialogShellServices().ShowMessage(dialog, kMessageNoText, kTextNoData, nullptr);
    return false;
}

// A text file's paragraphs as the data, read back as OK reads them.
void ImportCodablockText(HWND dialog) {
    CodablockKindData c = g_cb.kd.codablock;
    std::string text;
    if (!ImportTextFile(dialog, kKindCodablock, g_cb.kd) || !ReadCodablockControls(dialog, c, &text)) return;
    if (CodablockTextPresent(dialog, text)) ShowCodablockData(dialog, c, text);
}

bool CodablockOk(HWND dialog) {
    Working& w = g_cb;
    CodablockKindData& c = w.kd.codablock;
    w.kd.raw[kSymbolColour] = static_cast<std::uint8_t>(ColourSelection(dialog, IDC_SYM_COLOR));
    std::string text;
    if (!ReadCodablockControls(dialog, c, &text)) return false;
    c.options = OptionsFrom(dialog, c.options, false) | static_cast<std::uint8_t>(c.options & (kOptInverse | kOptMirror));
    PutName(c.name, ItemString(dialog, IDC_SYM_NAME, kNameChars));
    c.structured = Checked(dialog, IDC_SYM_STRUCTURED) ? 1 : 0;
    if (!CodablockTextPresent(dialog, text)) return false;
    const SIZE size = CodablockSize(c, text);
    if (size.cx == 0 || size.cy == 0) {
        MessageBeep(MB_ICONEXCLAMATION);
        return false;
    }
    const std::uint32_t block = NewTextBlock(text);
    if (!block) return false;
    SetDataSize(w.kd, text.size());  // the length without its zero
    const int index = StoreSymbolField(w.index, kKindCodablock, w.kd, block, Checked(dialog, IDC_SYM_NOPRINT) ? 1 : 0,
                                       size);
    if (index < 0) return false;
    SetStructuredDataParams(index, (c.flags & kStructOn) ? &g_cbBlock : nullptr);
    return true;
}

bool CodablockSpin(HWND dialog, const NMHDR* header) {
    if (header->code != UDN_DELTAPOS) return false;
    const int id = static_cast<int>(header->idFrom);
    if (id != IDC_CB_ROW_SPIN && id != IDC_CB_SEPARATOR_SPIN)
        return StepSpin(dialog, header, kCbSpins, static_cast<int>(std::size(kCbSpins)));
    const int edit = id == IDC_CB_ROW_SPIN ? IDC_CB_ROW : IDC_CB_SEPARATOR;
    // A negative delta raises the value.
    if (reinterpret_cast<const NMUPDOWN*>(header)->iDelta < 0)
        SpinUnitsUp10(dialog, id, edit, 0, 0);
    else
        SpinUnitsDown10(dialog, id, edit, 0, 0);
    return true;
}

INT_PTR CALLBACK CodablockDlgProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_INITDIALOG: InitCodablockDlg(dialog); return TRUE;
    case WM_NOTIFY: return CodablockSpin(dialog, reinterpret_cast<const NMHDR*>(lp));
    case WM_COMMAND: {
        const int id = LOWORD(wp);
        switch (id) {
        case IDC_SYM_FIXED:
        case IDC_SYM_DATABASE:
            g_cb.kd.codablock.marker = static_cast<std::uint16_t>(id);
            if (id == IDC_SYM_DATABASE) g_cb.kd.codablock.flags |= kFlagColumnIsData;
            SelectMarkerRadio(dialog, static_cast<std::uint16_t>(id), false);
            return TRUE;
        case IDC_SYM_PREPRINTED: CommonCheckBox(dialog, id); return TRUE;
        case IDC_CB_HIBC:
            if (!Checked(dialog, IDC_CB_HIBC))
                g_cb.kd.codablock.flags = static_cast<std::uint8_t>(g_cb.kd.codablock.flags & ~kStructOn);
            UpdateHibcControls(dialog);
            return TRUE;
        case IDC_CB_HIBC_DIALOG: ComposeCodablockHibc(dialog); return TRUE;
        case IDC_SYM_DBSETUP:
            if (SetUpDatabaseSource(dialog, kKindCodablock, g_cb, g_cb.kd.codablock.marker))
                SelectMarkerRadio(dialog, kMarkerDatabase, false);
            return TRUE;
        case IDC_SYM_IMPORT: ImportCodablockText(dialog); return TRUE;
        case IDC_CB_INFO: CodablockInfo(dialog); return TRUE;
        case IDOK:
            if (CodablockOk(dialog)) EndDialog(dialog, 1);
            return TRUE;
        case IDCANCEL: EndDialog(dialog, 0); return TRUE;
        default: return FALSE;
        }
    }
    default: return FALSE;
    }
}

int RunDialog(HINSTANCE instance, const char* name, HWND parent, DLGPROC proc, Working& w) {
    g_instance = instance;
    w.index = Model().editedField;
    return DialogBoxLang(instance, name, parent, proc) == 1 ? 1 : 0;
}

}  // namespace

void InitDataMatrixParams(KindData& kd) {
    DataMatrixKindData& d = kd.dataMatrix;
    if (d.paramsMarker == kDataMatrixParamsMarker) return;
    d.paramsMarker = kDataMatrixParamsMarker;
    d.byte90 = 0;
    d.rows = d.columns = 0;
    d.eccIndex = kDataMatrixEcc200Index;
}

int Pdf417Dialog(HINSTANCE instance, const char* templateName, HWND parent) {
    return RunDialog(instance, templateName ? templateName : "PDF417", parent, Pdf417DlgProc, g_pdf);
}

int DataMatrixDialog(HINSTANCE instance, const char*, HWND parent) {
    return RunDialog(instance, "DATAMATRIX", parent, DataMatrixDlgProc, g_dm);
}

int QrCodeDialog(HINSTANCE instance, const char* templateName, HWND parent) {
    return RunDialog(instance, templateName ? templateName : "QRCODE", parent, QrCodeDlgProc, g_qr);
}

int CodablockFieldDialog(HINSTANCE instance, const char* templateName, HWND parent) {
    return RunDialog(instance, templateName ? templateName : "CODABLOCK", parent, CodablockDlgProc, g_cb);
}

}  // namespace tg
