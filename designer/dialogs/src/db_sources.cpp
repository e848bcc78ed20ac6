// The database side of the field dialogs' data-source section, the record
// dialog SHOWDBDATA and the database paragraph set-up DBMULTITEXTSETUP.
// Every value comes from the server links through one fetch that opens the
// link, asks for the item and closes the link again.
#include "tg_db_sources.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>

#include "dialog_common.h"
#include "tg_db_dialogs_res.h"
#include "tg_dialog_services.h"
#include "tg_field_dialogs.h"
#include "tg_kind_layout.h"
#include "tg_model.h"
#include "tg_text_dialogs.h"
#include "tg_text_style.h"
#include "tg_value_dialogs.h"

namespace tg {
namespace {

// The first link also stands in for a link that is unset or unreadable, in DialogLinkNumber and
// InitSetupDialog.
constexpr int kFirstLink = 1, kLastLink = 4;
constexpr int kSourceNameChars = 100;
constexpr int kMaskChars = 155;
constexpr int kTextNoDatabaseServer = 65;  // message table
constexpr int kTextWarning = 66;
constexpr int kTextSetupDatabase = 2110;
constexpr int kTextContent = 5130;
constexpr int kTextData = 5408, kTextTextFile = 5407;
// Serves both as the length offered when the limit is switched on and as the highest one
// AcceptSetup stores.
constexpr int kDefaultLineLength = 250;
// Count and skip are stored in one byte each, and 255 is the largest number that fits.
constexpr int kMaxParagraphs = 255;
constexpr char kTextFileExtension[] = ".TXT";
// One bit of a byte that may hold other state, so it is set and cleared by masking and the byte is
// not overwritten.
constexpr std::uint8_t kUtf8State = 0x80;

// Set while a list is filled or a value fetched: the links pump messages
// meanwhile, and a pick that arrives then is refused.
bool g_busy = false;

// The destructor clears the flag outright and does not restore an earlier value, so scopes must
// not be nested: the inner one's end would lift the refusal while the outer work still runs.
struct BusyScope {
    BusyScope() { g_busy = true; }
    ~BusyScope() { g_busy = false; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
};

bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
void Check(HWND dialog, int id, bool on) { CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }

// Reads unsigned, so an empty box, letters or a minus sign give 0 with *ok false. Callers need *ok
// to tell that from a typed 0.
int ReadNumber(HWND dialog, int id, bool* ok) {
    BOOL good = FALSE;
    const int v = static_cast<int>(GetDlgItemInt(dialog, id, &good, FALSE));
    *ok = good != 0;
    return v;
}

// The messages are parameters because the combo box and list box versions take the same arguments,
// so one routine serves both.
std::string ListItem(HWND list, LRESULT at, UINT lengthMsg, UINT textMsg) {
    const LRESULT n = SendMessageA(list, lengthMsg, static_cast<WPARAM>(at), 0);
    // The error result is -1 and an empty entry gives 0; both come back as an empty string.
    if (n <= 0) return {};
    std::string item(static_cast<std::size_t>(n) + 1, '\0');
    SendMessageA(list, textMsg, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(item.data()));
    // The reported length may be larger than the text really is, so the string is cut at its
    // terminator.
    item.resize(std::strlen(item.c_str()));
    return item;
}

std::string SelectedColumn(HWND dialog) {
    HWND list = GetDlgItem(dialog, kDbSourceList);
    const LRESULT at = SendMessageA(list, CB_GETCURSEL, 0, 0);
    return at == CB_ERR ? std::string() : ListItem(list, at, CB_GETLBTEXTLEN, CB_GETLBTEXT);
}

// One value of the current record; false (the operator was told) when the
// link gave none.
bool FetchItem(int link, const std::string& item, std::string& value, int max) {
    BusyScope busy;
    return ServerLinkServices().RequestServerItemOnce(link, item.c_str(), value, max) != 0;
}

void FillColumns(HWND dialog, const std::string& current) {
    BusyScope busy;
    FillSourceNameList(dialog, kDbSourceList, kSourceDatabase, current.c_str(), DialogLinkNumber(dialog));
}

bool IsTextKind(int kind) { return kind == kKindText || kind == kKindCounterText; }
bool IsBarcodeKind(int kind) { return kind == kKindBarcode || kind == kKindCounterBarcode; }

// A picked column: kept in the working block and its value shown where the
// dialog shows its data.
void ShowPickedColumn(int kind, HWND dialog, const std::string& item) {
    const int link = DialogLinkNumber(dialog);
    KindData& kd = WorkingBlock(kind);
    // The name and link are stored before the fetch, so the pick stands in the working block even
    // when the server gives no value.
    SetFieldSourceName(kind, kd, item.c_str(), 1);
    SetWorkingDbColumn(kind, link);
    std::string value;
    if (!FetchItem(link, item, value, kDbValueChars)) return;
    if (kind == kKindBitmap) {
        SetDlgItemTextA(dialog, kDbPictureFile, value.c_str());
        return;
    }
    // Only text and barcode kinds go on to the UTF-8 and mask steps; the others show the value as
    // it came.
    if (!IsTextKind(kind) && !IsBarcodeKind(kind)) {
        SetDlgItemTextA(dialog, kDbDataControl, value.c_str());
        return;
    }
    if (IsTextKind(kind) && IsDlgButtonChecked(dialog, kDbUtf8) == BST_CHECKED)
        value = Utf8ForControl(GetDlgItem(dialog, kDbDataControl), value);
    const std::string mask = DlgText(dialog, kDbMaskControl, kMaskChars);
    // An empty mask sets no limit. A mask of 5 characters cuts "ABCDEFG" to "ABCDE". The cut
    // follows the UTF-8 conversion, so it counts characters as the control's code page stores
    // them.
    if (!mask.empty() && value.size() > mask.size()) value.resize(mask.size());
    SetEditTextWithMask(dialog, kDbDataControl, mask, value);
}

// ---- SHOWDBDATA ----

struct RecordDialog {
    HWND parent = nullptr;
    int target = 0;
};
// Filled by InitRecordDialog and read by SelectRecordLine. It is a single global, so one record
// dialog can be open at a time.
RecordDialog g_record;

constexpr DialogTextItem kRecordTexts[] = {
    {IDC_DBDATA_NAME, 5101}, {IDC_DBDATA_CONTENT, kTextContent}, {IDOK, 20040}, {IDCANCEL, 20041}};

// One tab stop where the "Content" header stands (dialog template units).
void SetContentTabStop(HWND dialog, HWND list) {
    RECT header{}, box{};
    GetWindowRect(GetDlgItem(dialog, IDC_DBDATA_CONTENT), &header);
    GetWindowRect(list, &box);
    const int baseUnit = std::max(1, static_cast<int>(LOWORD(GetDialogBaseUnits())));
    // List box tab stops are in dialog units, a quarter of the base width each: 160 pixels at a
    // base width of 8 give 160 * 4 / 8 = 80. The lower bounds keep out a zero divisor and a
    // negative stop.
    int stop = MulDiv(std::max(0L, header.left - box.left), 4, baseUnit);
    SendMessageA(list, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&stop));
}

void InitRecordDialog(HWND dialog, const int* target) {
    g_record.parent = GetWindow(dialog, GW_OWNER);
    // The target arrives as a pointer to a local of RunShowDbData, so its value is copied here and
    // the pointer is not kept.
    g_record.target = target ? *target : kDbDataControl;
    HWND parent = g_record.parent;
    Localise(dialog, kRecordTexts, static_cast<int>(sizeof kRecordTexts / sizeof kRecordTexts[0]));
    DialogShell& shell = DialogShellServices();
    const std::string title = shell.Text(kTextSetupDatabase), content = shell.Text(kTextContent);
    if (!title.empty() || !content.empty()) SetWindowTextA(dialog, (title + " " + content).c_str());
    HWND list = GetDlgItem(dialog, IDC_DBDATA_LIST);
    // The list takes the target control's font, so that values look here as they will once they
    // are taken over.
    if (HWND t = GetDlgItem(parent, g_record.target))
        if (LRESULT font = SendMessageA(t, WM_GETFONT, 0, 0)) SendMessageA(list, WM_SETFONT, static_cast<WPARAM>(font), TRUE);
    SetContentTabStop(dialog, list);
    HWND columns = GetDlgItem(parent, kDbSourceList);
    const int link = DialogLinkNumber(parent);
    const bool utf8 = IsDlgButtonChecked(parent, kDbUtf8) == BST_CHECKED;
    const LRESULT count = SendMessageA(columns, CB_GETCOUNT, 0, 0);
    // The columns are those already in the owner's list; nothing asks the server for names here.
    // Each column costs a fetch of its own.
    for (LRESULT i = 0; i < count; ++i) {
        const std::string item = ListItem(columns, i, CB_GETLBTEXTLEN, CB_GETLBTEXT);
        std::string value;
        // One failed fetch was reported; the others would fail the same way.
        if (!FetchItem(link, item, value, kDbRecordValueChars)) break;
        if (utf8) value = Utf8ForControl(GetDlgItem(parent, g_record.target), value);
        // The space and tab are a format shared with SelectRecordLine, which splits at the tab,
        // and with the search below. Change all three together.
        const std::string line = item + " \t" + value;
        SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    }
    const std::string current = DlgText(parent, kDbSourceList, kSourceNameChars);
    if (!current.empty()) {
        // LB_FINDSTRING matches the start of a line, so the separator is part of the search:
        // without it "Name" would also find a line for "Name2".
        const std::string head = current + " \t";
        const LRESULT at = SendMessageA(list, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(head.c_str()));
        if (at != LB_ERR) SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
    }
    EnableWindow(GetDlgItem(dialog, IDOK), SendMessageA(list, LB_GETCURSEL, 0, 0) != LB_ERR);
}

void SelectRecordLine(HWND dialog) {
    HWND list = GetDlgItem(dialog, IDC_DBDATA_LIST);
    const LRESULT at = SendMessageA(list, LB_GETCURSEL, 0, 0);
    if (at == LB_ERR) {
        DialogShellServices().Beep();
        return;
    }
    const std::string line = ListItem(list, at, LB_GETTEXTLEN, LB_GETTEXT);
    // The first tab ends the name, so tabs within the value survive.
    const std::size_t tab = line.find('\t');
    std::string name = line.substr(0, tab);
    // Takes off the space put before the tab, turning "City " into "City". For a name of spaces
    // alone the search gives npos, npos + 1 wraps to 0, and the whole string is erased.
    name.erase(name.find_last_not_of(' ') + 1);
    std::string value = tab == std::string::npos ? std::string() : line.substr(tab + 1);
    // A column without a value is handed over as one space, so the target is not left empty.
    if (value.empty()) value = " ";
    SetDlgItemTextA(g_record.parent, g_record.target, value.c_str());
    // Selecting by message raises no CBN_SELCHANGE, so the owner does not fetch the value just
    // written a second time.
    SendDlgItemMessageA(g_record.parent, kDbSourceList, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                        reinterpret_cast<LPARAM>(name.c_str()));
    EndDialog(dialog, 1);
}

// ---- DBMULTITEXTSETUP ----

// Where a kind keeps its database paragraph settings.
struct ParagraphSlots {
    // Link and fileName are byte offsets into KindData::raw, like the places beside them.
    ParagraphPlaces places;
    std::size_t link, fileName;
};

// Every kind other than kKindMultiText gets the symbol layout, so pass only kinds whose block has
// one of these two.
ParagraphSlots SlotsOf(int kind) {
    if (kind == kKindMultiText) return {kMultiParagraphPlaces, kMultiDbLink, kMultiFileName};
    return {kSymbolParagraphPlaces, kSymbolDbLink, kSymbolFileName};
}

// Kept from WM_INITDIALOG to OK, because WM_COMMAND does not carry the kind.
int g_setupKind = kKindMultiText;

constexpr DialogTextItem kSetupTexts[] = {
    {0, 5400},         {IDC_DBM_GETDATA, 5114},     {IDC_DBM_ANSI, 5401},        {IDC_DBM_TEXTINSOURCE, 5402},
    {IDC_DBM_LINELIMIT, 5403}, {IDC_DBM_WHOLEPARAGRAPH, 5404}, {IDC_DBM_LINKLABEL, 5107},
    {IDC_DBM_SOURCELABEL, 5111}, {IDC_DBM_COUNTLABEL, 5405}, {IDC_DBM_SKIPLABEL, 5406},
    {IDC_DBM_FORMATGROUP, 5409}, {IDC_DBM_DATABASEGROUP, 5410}, {IDC_DBM_LENGTHLABEL, 5411},
    {IDOK, 20040},     {IDCANCEL, 20041}};

bool HasExtension(const std::string& name) {
    const std::size_t dot = name.find_last_of('.'), slash = name.find_last_of("\\/:");
    // The dot must come after the last separator: "list.txt" has an extension, "C:\data.v1\list"
    // has none.
    return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}

std::string StoredFileName(const KindData& kd, std::size_t at) {
    const char* p = reinterpret_cast<const char*>(kd.raw + at);
    // Bounded, because a name that fills the field need not be followed by a terminator within it.
    return std::string(p, strnlen(p, kStoredFileNameMax));
}

void ShowFileLabel(HWND dialog) {
    const std::string text =
        DialogShellServices().Text(Checked(dialog, IDC_DBM_TEXTINSOURCE) ? kTextData : kTextTextFile);
    if (!text.empty()) SetDlgItemTextA(dialog, IDC_DBM_FILELABEL, text.c_str());
}

void SetSpin(HWND dialog, int spin, int low, int high) {
    SendDlgItemMessageA(dialog, spin, UDM_SETRANGE32, static_cast<WPARAM>(low), high);
}

void InitSetupDialog(HWND dialog, int kind) {
    g_setupKind = kind;
    const ParagraphSlots at = SlotsOf(kind);
    KindData& kd = WorkingBlock(kind);
    const ParagraphSettings p = ReadParagraphSettings(kd, at.places);
    Localise(dialog, kSetupTexts, static_cast<int>(sizeof kSetupTexts / sizeof kSetupTexts[0]));
    // The spin ranges limit only the arrows. A number can still be typed past them, so AcceptSetup
    // checks again.
    SetSpin(dialog, IDC_DBM_LINKSPIN, kFirstLink, kLastLink);
    SetSpin(dialog, IDC_DBM_COUNTSPIN, 0, kMaxParagraphs);
    SetSpin(dialog, IDC_DBM_SKIPSPIN, 0, kMaxParagraphs);
    SetSpin(dialog, IDC_DBM_LENGTHSPIN, 1, kDefaultLineLength);
    // A stored 0 means that no link was chosen yet and is shown as link 1.
    const int link = kd.raw[at.link] ? kd.raw[at.link] : kFirstLink;
    SetDlgItemInt(dialog, IDC_DBM_LINK, static_cast<UINT>(link), FALSE);
    char source[kSourceNameChars + 1] = {};
    GetFieldSourceName(kind, kd, source);
    FillColumns(dialog, source);
    SetDlgItemTextA(dialog, IDC_DBM_SOURCELIST, source);
    // The font has to be set before the fetch below: Utf8ForControl picks its code page from the
    // font of IDC_DBM_FILE.
    if (HWND owner = GetWindow(dialog, GW_OWNER))
        if (LRESULT font = SendDlgItemMessageA(owner, kDbDataControl, WM_GETFONT, 0, 0))
            SendDlgItemMessageA(dialog, IDC_DBM_FILE, WM_SETFONT, static_cast<WPARAM>(font), TRUE);
    const bool inSource = (p.flags & kTextInSource) != 0;
    std::string shown;
    // With a source, the box shows either the fetched text or the stored file name, depending on
    // the flag. Without one it stays empty.
    if (*source && inSource) {
        std::string value;
        if (FetchItem(link, source, value, kDbParagraphChars))
            shown = p.utf8 ? Utf8ForControl(GetDlgItem(dialog, IDC_DBM_FILE), value) : value;
    } else if (*source) {
        shown = StoredFileName(kd, at.fileName);
        if (!shown.empty() && !HasExtension(shown)) shown += kTextFileExtension;
    } else {
        std::memset(kd.raw + at.fileName, 0, kStoredFileNameMax);
    }
    SetDlgItemTextA(dialog, IDC_DBM_FILE, shown.c_str());
    // A count of 0 is shown as 1, the same value AcceptSetup stores for it.
    SetDlgItemInt(dialog, IDC_DBM_COUNT, static_cast<UINT>(p.count ? p.count : 1), FALSE);
    SetDlgItemInt(dialog, IDC_DBM_SKIP, static_cast<UINT>(p.skip), FALSE);
    SetLineLimitControls(dialog, p.wrap, p.wrap && p.wholeParagraph, p.wrap ? p.lineLength : 0);
    // ANSI and UTF-8 exclude each other, and UTF-8 wins when both are stored; AcceptSetup writes
    // them by the same rule.
    Check(dialog, IDC_DBM_ANSI, p.ansi && !p.utf8);
    Check(dialog, IDC_DBM_UTF8, p.utf8);
    Check(dialog, IDC_DBM_TEXTINSOURCE, inSource);
    // Offset 0 means the kind has no place for the UTF-8 bit, so the box is disabled here and
    // AcceptSetup skips the bit.
    EnableWindow(GetDlgItem(dialog, IDC_DBM_UTF8), at.places.utf8State != 0);
    ShowFileLabel(dialog);
}

void PutByte(KindData& kd, std::size_t at, int value) { kd.raw[at] = static_cast<std::uint8_t>(value); }

// Reads and checks every number and the source name before the first write, so a false return
// leaves the working block untouched. Keep new checks above the first PutByte.
bool AcceptSetup(HWND dialog) {
    const int kind = g_setupKind;
    const ParagraphSlots at = SlotsOf(kind);
    KindData& kd = WorkingBlock(kind);
    // lengthOk starts true because the length is read only when the limit is on; otherwise an
    // unused box would block OK.
    bool linkOk = false, countOk = false, skipOk = false, lengthOk = true;
    const int link = ReadNumber(dialog, IDC_DBM_LINK, &linkOk);
    const std::string source = DlgText(dialog, IDC_DBM_SOURCELIST, kSourceNameChars);
    int count = ReadNumber(dialog, IDC_DBM_COUNT, &countOk);
    const int skip = ReadNumber(dialog, IDC_DBM_SKIP, &skipOk);
    const bool limit = Checked(dialog, IDC_DBM_LINELIMIT);
    int length = 0;
    // A length that is too large is lowered, not refused: 300 is stored as 250. Count and skip
    // above their maximum are refused instead.
    if (limit) length = std::min(ReadNumber(dialog, IDC_DBM_LENGTH, &lengthOk), kDefaultLineLength);
    // A link outside 1..4 names no server slot.
    if (!linkOk || link < kFirstLink || link > kLastLink || source.empty() || !countOk || !skipOk || !lengthOk ||
        count > kMaxParagraphs || skip > kMaxParagraphs)
        return false;
    if (count == 0) count = 1;
    const bool inSource = Checked(dialog, IDC_DBM_TEXTINSOURCE), utf8 = Checked(dialog, IDC_DBM_UTF8);
    PutByte(kd, at.places.ansi, Checked(dialog, IDC_DBM_ANSI) && !utf8 ? 1 : 0);
    if (at.places.utf8State) {
        if (utf8) kd.raw[at.places.utf8State] |= kUtf8State;
        else kd.raw[at.places.utf8State] &= static_cast<std::uint8_t>(~kUtf8State);
    }
    // Other bits of the flags byte belong to other settings, so only this one changes.
    if (inSource) kd.raw[at.places.flags] |= kTextInSource;
    else kd.raw[at.places.flags] &= static_cast<std::uint8_t>(~kTextInSource);
    PutByte(kd, at.places.lineLimit, limit ? 1 : 0);
    PutByte(kd, at.places.wholeParagraph, limit && Checked(dialog, IDC_DBM_WHOLEPARAGRAPH) ? 1 : 0);
    // Depending on the kind, the length takes two bytes, low byte first, or a single one. The cap
    // of 250 makes it fit either way.
    if (at.places.wideLineLength) PutU16LE(kd.raw + at.places.lineLength, static_cast<std::uint16_t>(length));
    else PutByte(kd, at.places.lineLength, length);
    PutByte(kd, at.link, link);
    SetFieldSourceName(kind, kd, source.c_str(), 1);
    std::string file = DlgText(dialog, IDC_DBM_FILE, kStoredFileNameMax);
    // Text held in the source is no file name and gets no extension; otherwise "list" becomes
    // "list.TXT".
    if (!inSource && !file.empty() && !HasExtension(file)) file += kTextFileExtension;
    // The extension may have pushed the name past the field, so it is cut again. Clearing one byte
    // more than the maximum leaves a terminator even after a name of full length.
    file.resize(std::min(file.size(), kStoredFileNameMax));
    std::memset(kd.raw + at.fileName, 0, kStoredFileNameMax + 1);
    std::memcpy(kd.raw + at.fileName, file.data(), file.size());
    PutByte(kd, at.places.count, count);
    PutByte(kd, at.places.skip, skip);
    return true;
}

void SetupCommand(HWND dialog, int id, int code) {
    switch (id) {
    case IDC_DBM_LINELIMIT: {
        const bool on = Checked(dialog, IDC_DBM_LINELIMIT);
        // Switching the limit on also ticks whole paragraph and offers 250; switching it off
        // clears both and shows 0.
        SetLineLimitControls(dialog, on, on, on ? kDefaultLineLength : 0);
        return;
    }
    case IDC_DBM_TEXTINSOURCE: ShowFileLabel(dialog); return;
    case IDC_DBM_GETDATA:
        if (code == BN_CLICKED) RunShowDbData(dialog, IDC_DBM_FILE);
        return;
    case IDC_DBM_LINK:
        // Filling the list pumps messages, so a link change that arrives meanwhile is ignored
        // here; otherwise a second fill would start inside the first.
        if (code == EN_CHANGE && !g_busy) FillColumns(dialog, DlgText(dialog, IDC_DBM_SOURCELIST, kSourceNameChars));
        return;
    case IDOK:
        // The dialog closes only once the settings are stored. Refused input beeps and leaves it
        // open for correction.
        if (AcceptSetup(dialog)) EndDialog(dialog, 1);
        else DialogShellServices().Beep();
        return;
    case IDCANCEL: EndDialog(dialog, 0); return;
    default: return;
    }
}

// Setting the link number during initialisation raises EN_CHANGE, which would fill the column list
// again. While this is set, DbMultiTextDlgProc drops every WM_COMMAND, also those that arrive
// while a fetch pumps messages.
bool g_setupInitialising = false;

}  // namespace

// Converts to the code page that the control's font can show, found through the font's character
// set. CP_ACP stays in use when there is no device context or the character set is unknown.
std::string Utf8ForControl(HWND control, const std::string& utf8) {
    UINT codePage = CP_ACP;
    if (HDC dc = GetDC(control)) {
        HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageA(control, WM_GETFONT, 0, 0));
        // A fresh device context does not carry the control's font, so GetTextCharset would report
        // on another one. The old font is selected back before the release.
        HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
        CHARSETINFO info{};
        const int charset = GetTextCharset(dc);
        // With TCI_SRCCHARSET the function expects the character set number itself in the pointer
        // argument, hence the cast. GREEK_CHARSET, for example, gives code page 1253.
        if (TranslateCharsetInfo(reinterpret_cast<DWORD*>(static_cast<INT_PTR>(charset)), &info, TCI_SRCCHARSET))
            codePage = info.ciACP;
        if (old) SelectObject(dc, old);
        ReleaseDC(control, dc);
    }
    std::string out;
    // If the conversion fails, the caller gets the UTF-8 bytes unchanged rather than an empty
    // string.
    return Utf8ToCodePage(utf8, static_cast<int>(codePage), out) ? out : utf8;
}

int DialogLinkNumber(HWND dialog) {
    bool ok = false;
    const int link = ReadNumber(dialog, kDbLinkNumber, &ok);
    // An empty box or a number such as 7 counts as link 1. AcceptSetup, by contrast, refuses such
    // an entry.
    return ok && link >= kFirstLink && link <= kLastLink ? link : kFirstLink;
}

int ClampDecimalsEntry(HWND dialog, int control) {
    bool ok = false;
    const int decimals = ReadNumber(dialog, control, &ok);
    // An unreadable entry counts as 0 but is left in the box, so that the operator can clear it
    // and type a new number.
    if (!ok) return 0;
    if (decimals <= kMaxSourceDecimals) return decimals;
    // Writing the limit back raises EN_CHANGE and leads here again through DataSourceCommand. That
    // second pass finds a number within the limit and writes nothing, so it ends there.
    SetDlgItemInt(dialog, control, kMaxSourceDecimals, FALSE);
    return kMaxSourceDecimals;
}

bool ConfirmDatabaseSource(HWND dialog) {
    {
        // The inner block ends the busy state before the question appears, since the message box
        // runs a message loop of its own.
        BusyScope busy;
        if (ServerLinkServices().OpenFirstServerLink()) return true;
    }
    return DialogShellServices().AskWithCaption(dialog, kTextNoDatabaseServer, kTextWarning,
                                                MB_YESNO | MB_ICONEXCLAMATION) == IDYES;
}

bool DataSourceCommand(int kind, HWND dialog, int controlId, int notification) {
    // Stands before the database check, so decimals are limited whichever source is chosen.
    if (controlId == kDbDecimals && notification == EN_CHANGE) {
        ClampDecimalsEntry(dialog);
        return false;  // the dialog's own preview follows the new decimals
    }
    // True tells the calling dialog that the command is dealt with; false leaves it to the
    // dialog's own handling.
    if (IsDlgButtonChecked(dialog, kSourceDatabase) != BST_CHECKED) return false;
    switch (controlId) {
    case kDbSourceList:
        if (notification != CBN_SELCHANGE) return false;
        // The pick is refused with a beep but still reported as handled.
        if (g_busy) {
            DialogShellServices().Beep();
            return true;
        }
        if (const std::string item = SelectedColumn(dialog); !item.empty()) ShowPickedColumn(kind, dialog, item);
        return true;
    case kDbLinkNumber:
        if (notification != EN_CHANGE || g_busy) return false;
        FillColumns(dialog, DlgText(dialog, kDbSourceList, kSourceNameChars));
        return true;
    case kDbGetData:
        if (notification != BN_CLICKED) return false;
        // The link is recorded before the record dialog opens, since that dialog writes only to
        // controls and not to the working block.
        SetWorkingDbColumn(kind, DialogLinkNumber(dialog));
        RunShowDbData(dialog, kind == kKindBitmap ? kDbPictureFile : kDbDataControl);
        return true;
    default: return false;
    }
}

INT_PTR RunShowDbData(HWND parent, int target) {
    // The address of this local may be passed on because the dialog is modal and ends before the
    // function returns.
    int control = target;
    return TextDialogShellServices().RunDialog("SHOWDBDATA", parent, ShowDbDataDlgProc,
                                               reinterpret_cast<LPARAM>(&control));
}

INT_PTR CALLBACK ShowDbDataDlgProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
    INT_PTR colour = 0;
    // Colour messages are answered first, as their result is a value for Windows and not the TRUE
    // or FALSE of the others.
    if (DialogColour(dialog, msg, wp, lp, 2, &colour)) return colour;
    switch (msg) {
    case WM_INITDIALOG: InitRecordDialog(dialog, reinterpret_cast<const int*>(lp)); return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wp)) {
        case IDC_DBDATA_LIST:
            if (HIWORD(wp) == LBN_SELCHANGE)
                EnableWindow(GetDlgItem(dialog, IDOK),
                             SendDlgItemMessageA(dialog, IDC_DBDATA_LIST, LB_GETCURSEL, 0, 0) != LB_ERR);
            return TRUE;
        case IDOK: SelectRecordLine(dialog); return TRUE;
        case IDCANCEL: EndDialog(dialog, 0); return TRUE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}

// Used both at start-up and when the box is clicked, so that the tick, the enabled state and the
// length stay in step.
void SetLineLimitControls(HWND dialog, bool enable, bool wholeParagraph, int limit) {
    for (int id : {IDC_DBM_LENGTH, IDC_DBM_LENGTHSPIN, IDC_DBM_WHOLEPARAGRAPH})
        EnableWindow(GetDlgItem(dialog, id), enable);
    // CheckDlgButton raises no BN_CLICKED, so calling this from SetupCommand does not lead back
    // into it.
    Check(dialog, IDC_DBM_LINELIMIT, enable);
    Check(dialog, IDC_DBM_WHOLEPARAGRAPH, wholeParagraph);
    SetDlgItemInt(dialog, IDC_DBM_LENGTH, static_cast<UINT>(limit), FALSE);
}

INT_PTR RunDbMultiTextSetup(HWND parent, int kind) {
    // The kind travels as the lParam value itself, not as a pointer like the target of
    // RunShowDbData.
    return TextDialogShellServices().RunDialog("DBMULTITEXTSETUP", parent, DbMultiTextDlgProc, kind);
}

INT_PTR CALLBACK DbMultiTextDlgProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
    INT_PTR colour = 0;
    if (DialogColour(dialog, msg, wp, lp, 2, &colour)) return colour;
    switch (msg) {
    case WM_INITDIALOG:
        g_setupInitialising = true;
        InitSetupDialog(dialog, static_cast<int>(lp));
        g_setupInitialising = false;
        return TRUE;
    case WM_COMMAND:
        if (!g_setupInitialising) SetupCommand(dialog, LOWORD(wp), HIWORD(wp));
        return TRUE;
    default: return FALSE;
    }
}

}  // namespace tg
