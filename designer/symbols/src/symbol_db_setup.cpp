// The database settings dialog of the PDF417, Data Matrix, Codablock F and
// QR Code fields: which server link and column feed the symbol, whether the
// column holds the data or the name of a text file, and the paragraphs
// taken. "Get data..." picks the column from the current record's values.
#include "symbol_db_setup.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "symbol_dialog_common.h"
#include "tg_bytes.h"
#include "tg_db_sources.h"
#include "tg_kind_layout.h"
#include "tg_lang.h"
#include "tg_model.h"
#include "tg_paragraphs.h"
#include "tg_server_links.h"
#include "tg_symbol_res.h"

namespace tg::symdlg {
namespace {

constexpr int kLinkFirst = 1, kLinkLast = 4;
constexpr int kLineLengthMax = 250;          // a limited line never holds more
constexpr int kSourceNameMax = 100;
constexpr int kPreviewChars = 32512;         // the column's text shown once
constexpr int kCountShownMax = 255;
constexpr char kTextFileExtension[] = ".TXT";
constexpr int kTextIsData = 5408, kTextIsFile = 5407;
constexpr int kSymbolCodePage = 1252;

const DialogTextPair kDbSetupTexts[] = {
    {0, 5400},          {IDC_SDB_ANSI, 5401},         {IDC_SDB_IS_DATA, 5402},    {IDC_SDB_LIMIT, 5403},
    {IDC_SDB_WHOLE, 5404}, {IDC_SDB_LINK_LABEL, 5107}, {IDC_SDB_COLUMN_LABEL, 5111}, {IDC_SDB_COUNT_LABEL, 5405},
    {IDC_SDB_SKIP_LABEL, 5406}, {IDC_SDB_PARAGRAPH_GROUP, 5409}, {IDC_SDB_DB_GROUP, 5410},
    {IDC_SDB_LINE_LENGTH_LABEL, 5411}, {IDC_SDB_GETDATA, 5114}, {IDOK, 20040}, {IDCANCEL, 20041}, {0, 0}};
const Spin kDbSetupSpins[] = {{IDC_SDB_LINK_SPIN, IDC_SDB_LINK, kLinkFirst, kLinkLast},
                              {IDC_SDB_COUNT_SPIN, IDC_SDB_COUNT, 0, kCountShownMax},
                              {IDC_SDB_SKIP_SPIN, IDC_SDB_SKIP, 0, kCountShownMax},
                              {IDC_SDB_LINE_LENGTH_SPIN, IDC_SDB_LINE_LENGTH, 1, kLineLengthMax}};

struct DbSetup {
    int kind = 0;
    KindData edited{};  // the dialog's own copy until OK
    int filling = 0;
};

std::string StoredFileName(const KindData& kd) {
    const char* p = reinterpret_cast<const char*>(kd.raw + kSymbolFileName);
    return std::string(p, strnlen(p, kStoredFileNameMax));
}

int Link(const KindData& kd) { return std::clamp<int>(kd.raw[kSymbolDbLink], kLinkFirst, kLinkLast); }

bool ReadNumber(HWND dialog, int id, int* out) {
    BOOL ok = FALSE;
    *out = static_cast<int>(GetDlgItemInt(dialog, id, &ok, FALSE));
    return ok != FALSE;
}

void FillColumns(HWND dialog, int link, const std::string& current) {
    DbSetup& s = *reinterpret_cast<DbSetup*>(GetWindowLongPtrA(dialog, DWLP_USER));
    ++s.filling;
    FillServerColumns(dialog, IDC_SYM_SOURCE_LIST, link, current);
    --s.filling;
}

void ShowTextLabel(HWND dialog) {
    const bool isData = Checked(dialog, IDC_SDB_IS_DATA);
    SetItemString(dialog, IDC_SDB_TEXT_LABEL,
                  isData ? LangText(kTextIsData, "Data:") : LangText(kTextIsFile, "Text file:"));
}

void EnableLineLimit(HWND dialog, bool on) {
    for (int id : {IDC_SDB_LINE_LENGTH, IDC_SDB_LINE_LENGTH_SPIN, IDC_SDB_WHOLE}) EnableItem(dialog, id, on);
}

void InitDbSetup(HWND dialog, DbSetup& s) {
    SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(&s));
    LocaliseDialog(dialog, kDbSetupTexts);
    const KindData& kd = s.edited;
    char source[kSourceNameMax + 1] = {};
    GetFieldSourceName(s.kind, kd, source);
    const int link = Link(kd);
    SetDlgItemInt(dialog, IDC_SDB_LINK, static_cast<UINT>(link), FALSE);
    FillColumns(dialog, link, source);
    const bool isData = (kd.raw[kSymbolFlags] & kTextInSource) != 0;
    Check(dialog, IDC_SDB_IS_DATA, isData);
    Check(dialog, IDC_SDB_ANSI, kd.raw[kSymbolAnsi] == 1);
    ShowTextLabel(dialog);
    std::string text;
    if (*source && isData) {
        if (tgcmd::RequestServerItemOnce(link, source, text, kPreviewChars)) SetItemString(dialog, IDC_SDB_TEXT, text);
    } else if (*source) {
        text = StoredFileName(kd);
        if (!text.empty() && !HasFileExtension(text)) text += kTextFileExtension;
        SetItemString(dialog, IDC_SDB_TEXT, text);
    }
    SetDlgItemInt(dialog, IDC_SDB_COUNT, std::max<UINT>(kd.raw[kSymbolCount], 1), FALSE);
    SetDlgItemInt(dialog, IDC_SDB_SKIP, kd.raw[kSymbolSkip], FALSE);
    const bool limited = kd.raw[kSymbolLineLimit] != 0;
    Check(dialog, IDC_SDB_LIMIT, limited);
    Check(dialog, IDC_SDB_WHOLE, limited && kd.raw[kSymbolWholeParagraph] != 0);
    SetDlgItemInt(dialog, IDC_SDB_LINE_LENGTH, limited ? GetU16LE(kd.raw + kSymbolLineLength) : 0, FALSE);
    EnableLineLimit(dialog, limited);
}

// The checks of OK, each failure beeping; the settings into the copy.
bool ReadDbSetup(HWND dialog, DbSetup& s) {
    KindData& kd = s.edited;
    int link = 0, count = 0, skip = 0, length = 0;
    const bool limited = Checked(dialog, IDC_SDB_LIMIT);
    const std::string source = ItemString(dialog, IDC_SYM_SOURCE_LIST, kSourceNameMax);
    if (!ReadNumber(dialog, IDC_SDB_LINK, &link) || link < kLinkFirst || link > kLinkLast || source.empty() ||
        !ReadNumber(dialog, IDC_SDB_COUNT, &count) || count > kCountShownMax ||
        !ReadNumber(dialog, IDC_SDB_SKIP, &skip) || skip > kCountShownMax ||
        (limited && (!ReadNumber(dialog, IDC_SDB_LINE_LENGTH, &length) || length < 1))) {
        MessageBeep(MB_ICONEXCLAMATION);
        return false;
    }
    const bool isData = Checked(dialog, IDC_SDB_IS_DATA);
    kd.raw[kSymbolAnsi] = Checked(dialog, IDC_SDB_ANSI) ? 1 : 0;
    kd.raw[kSymbolFlags] = static_cast<std::uint8_t>(isData ? kd.raw[kSymbolFlags] | kTextInSource
                                                            : kd.raw[kSymbolFlags] & ~kTextInSource);
    kd.raw[kSymbolLineLimit] = limited ? 1 : 0;
    kd.raw[kSymbolWholeParagraph] = limited && Checked(dialog, IDC_SDB_WHOLE) ? 1 : 0;
    PutU16LE(kd.raw + kSymbolLineLength, static_cast<std::uint16_t>(limited ? std::min(length, kLineLengthMax) : 0));
    // The settings make the column the source: the name is read by it.
    PutU16LE(kd.raw + kSymbolMarker, static_cast<std::uint16_t>(kSourceDatabase));
    kd.raw[kSymbolDbLink] = static_cast<std::uint8_t>(link);
    // The field still owns a long name's block until its dialog's OK: this
    // copy forgets it rather than freeing it.
    std::memset(kd.raw + kSymbolSource, 0, kSymbolFileName - kSymbolSource);
    SetFieldSourceName(s.kind, kd, source.c_str(), 1);
    std::string file = ItemString(dialog, IDC_SDB_TEXT).substr(0, kStoredFileNameMax);
    if (!isData && !file.empty() && !HasFileExtension(file))
        file = file.substr(0, kStoredFileNameMax - (sizeof kTextFileExtension - 1)) + kTextFileExtension;
    std::memset(kd.raw + kSymbolFileName, 0, kStoredFileNameMax + 1);
    std::memcpy(kd.raw + kSymbolFileName, file.data(), file.size());
    kd.raw[kSymbolCount] = static_cast<std::uint8_t>(count == 0 ? 1 : count);
    kd.raw[kSymbolSkip] = static_cast<std::uint8_t>(skip);
    return true;
}

INT_PTR CALLBACK SymbolDbSetupDlgProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_INITDIALOG: InitDbSetup(dialog, *reinterpret_cast<DbSetup*>(lp)); return TRUE;
    case WM_NOTIFY:
        return StepSpin(dialog, reinterpret_cast<const NMHDR*>(lp), kDbSetupSpins,
                        static_cast<int>(std::size(kDbSetupSpins)));
    case WM_COMMAND: {
        auto* s = reinterpret_cast<DbSetup*>(GetWindowLongPtrA(dialog, DWLP_USER));
        if (!s) return FALSE;
        switch (LOWORD(wp)) {
        case IDC_SDB_LINK: {
            int link = 0;
            // Another link lists its own columns.
            if (HIWORD(wp) == EN_CHANGE && !s->filling && ReadNumber(dialog, IDC_SDB_LINK, &link) &&
                link >= kLinkFirst && link <= kLinkLast)
                FillColumns(dialog, link, ItemString(dialog, IDC_SYM_SOURCE_LIST, kSourceNameMax));
            return TRUE;
        }
        case IDC_SDB_IS_DATA: ShowTextLabel(dialog); return TRUE;
        case IDC_SDB_GETDATA:
            // SHOWDBDATA reads this dialog's column list and link number.
            if (HIWORD(wp) == BN_CLICKED) RunShowDbData(dialog, IDC_SDB_TEXT);
            return TRUE;
        case IDC_SDB_LIMIT: {
            const bool on = Checked(dialog, IDC_SDB_LIMIT);
            Check(dialog, IDC_SDB_WHOLE, on);
            SetDlgItemInt(dialog, IDC_SDB_LINE_LENGTH, on ? kLineLengthMax : 0, FALSE);
            EnableLineLimit(dialog, on);
            return TRUE;
        }
        case IDOK:
            if (ReadDbSetup(dialog, *s)) EndDialog(dialog, 1);
            return TRUE;
        case IDCANCEL: EndDialog(dialog, 0); return TRUE;
        default: return FALSE;
        }
    }
    default: return FALSE;
    }
}

}  // namespace

void FillServerColumns(HWND dialog, int control, int link, const std::string& current) {
    HWND list = GetDlgItem(dialog, control);
    SendMessageA(list, CB_RESETCONTENT, 0, 0);
    std::string column;
    for (int first = 1; tgcmd::GetServerName(first, link, column); first = 0)
        SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(column.c_str()));
    SendMessageA(list, CB_LIMITTEXT, kSourceNameMax, 0);
    const LRESULT at = current.empty() ? CB_ERR
                                       : SendMessageA(list, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                      reinterpret_cast<LPARAM>(current.c_str()));
    if (at != CB_ERR) SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
    SetItemString(dialog, control, current);
}

bool DataLinkConfigured() {
    for (const ServerLinkSlot& slot : Model().links.links)
        if (slot.service[0]) return true;
    return false;
}

int RunSymbolDbSetup(HINSTANCE instance, HWND symbolDialog, int kind, KindData& working) {
    DbSetup s;
    s.kind = kind;
    s.edited = working;
    if (DialogBoxNested(instance, "SYMBOLDBSETUP", symbolDialog, SymbolDbSetupDlgProc,
                        reinterpret_cast<LPARAM>(&s)) != 1)
        return 0;
    working = s.edited;
    // The column's current value: the data itself, or the text file it names.
    char source[kSourceNameMax + 1] = {};
    GetFieldSourceName(kind, working, source);
    std::string value;
    if (!tgcmd::RequestServerItemOnce(Link(working), source, value, kPreviewChars)) return 1;
    const ParagraphSettings p = ReadParagraphSettings(working, kSymbolParagraphPlaces);
    const int flags = (p.flags & kTextInSource) ? kParagraphTextIsValue : 0;
    LoadParagraphsIntoEdit(symbolDialog, value.c_str(), flags, p.skip, p.count, p.wrap ? 1 : 0,
                           p.wholeParagraph ? 1 : 0, p.lineLength, p.ansi ? 1 : 0, 0, kSymbolCodePage);
    return 1;
}

}  // namespace tg::symdlg
