// The date format dialog DATES and the date setting dialogs it opens.
#include "tg_date_dialogs.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "date_pending.h"
#include "dialog_common.h"
#include "tg_calendar.h"
#include "tg_date_macros.h"
#include "tg_date_res.h"
#include "tg_date_settings.h"
#include "tg_dialog_services.h"
#include "tg_driver_contract.h"

namespace tg {

// The rows stand in the order of the list of available elements: InitDates adds them in this
// order, and AddElement and DatesCommand use the list's selection as an index here. A row has
// either a code word or a literal to insert, and AddElement takes the literal when the word is
// null. The hyphen is stored with its quotes, so that digits typed behind it are not taken for an
// offset. A text number of 0 makes Lang use the built-in text.
const DateElement kDateElementTable[kDateElements] = {
    {"Year (YY)", 2150, "The year in two digits", 2172, 0, "YY", nullptr},
    {"Month (MM)", 2151, "The month in two digits", 2173, 1, "MM", nullptr},
    {"Month (M)", 2152, "The month without a leading zero", 2174, 2, "M", nullptr},
    {"Month name", 2153, "The name of the month", 2175, 3, "Nnn", nullptr},
    {"Week (WW)", 2154, "The week number in two digits", 2176, 4, "WW", nullptr},
    {"Week (W)", 2155, "The week number without a leading zero", 2177, 5, "W", nullptr},
    {"Day of year (JJJ)", 2156, "The day of the year in three digits", 2178, 6, "JJJ", nullptr},
    {"Day of year (JJ)", 2157, "The day of the year in at least two digits", 2179, 7, "JJ", nullptr},
    {"Day of year (J)", 2158, "The day of the year without leading zeros", 2180, 8, "J", nullptr},
    {"Day (DD)", 2159, "The day of the month in two digits", 2181, 9, "DD", nullptr},
    {"Day (D)", 2160, "The day of the month without a leading zero", 2182, 10, "D", nullptr},
    {"Day name", 2161, "The name of the weekday", 2183, 11, "Aaa", nullptr},
    {"Weekday number", 2162, "The number of the weekday, 1 for the first day of the week", 2184, 12, "U", nullptr},
    {"Day code", 2236, "The day code of the weekday", 2237, 17, "C", nullptr},
    {"Shift", 2163, "The code of the shift of the time of day", 2185, 16, "S", nullptr},
    {"Hour", 2164, "The hour in two digits", 2186, 13, "hh", nullptr},
    {"Minute", 2165, "The minute in two digits", 2187, 14, "mm", nullptr},
    {"Second", 2166, "The second in two digits", 2188, 15, "ss", nullptr},
    {"Blank", 2167, "A blank", 2189, -1, nullptr, " "},
    {"':'", 0, "A colon", 2190, -1, nullptr, ":"},
    {"'/'", 0, "A slash", 2191, -1, nullptr, "/"},
    {"'.'", 0, "A full stop", 2192, -1, nullptr, "."},
    {"','", 0, "A comma", 2193, -1, nullptr, ","},
    {"'-'", 0, "A hyphen", 0, -1, nullptr, "\"-\""},
};

namespace {

constexpr int kMaxOffset = 999;
// The limit counts the characters typed into the literal edit; AddLiteralText adds the two quotes
// on top of it.
constexpr int kMaxLiteralChars = 39;
constexpr int kShiftRows = 6;
constexpr int kShiftCodeChars = 8;
constexpr int kOwnRows = 12;
constexpr int kWeekDays = 7;
constexpr int kNameChars = 18;
constexpr int kDqDateFormat = 143;      // can the printer write this date format itself
constexpr int kDqDateChange = 177;      // the date-change rule to the printer
// This is the value added to the mode, not a bit position: modes 0 to 2 become 8 to 10 when the
// keep flag is set.
constexpr int kKeepFlagBit = 8;
constexpr int kMessageFileError = 2;    // a file step failed; the argument names it

// Ids of the code words (the date macros' table).
enum WordId : int {
    // The values must match the ids in kDateCodeWords, which TableWord searches and
    // ParseDateCodeWord returns. kIdRD, kIdRW and kIdRM must stay consecutive and in this order,
    // because TakeRCode gets the mode 0, 1 or 2 by subtracting kIdRD.
    kIdYY = 0, kIdMM = 1, kIdDD = 2, kIdHh = 3, kIdMin = 4, kIdSs = 5, kIdJJJ = 6, kIdYYYY = 7, kIdNNN = 8,
    kIdNN = 9, kIdAAA = 10, kIdAA = 11, kIdWW = 12, kIdU = 13, kIdY = 14, kIdNNFull = 15, kIdAAFull = 16,
    kIdS = 17, kIdD = 18, kIdW = 19, kIdM = 20, kIdJJ = 21, kIdJ = 22, kIdC = 23, kIdRD = 24, kIdRW = 25,
    kIdRM = 26, kIdjjj = 27, kIdZZZ = 28, kIdzzz = 29, kIdjj = 30, kIdZZ = 31, kIdzz = 32, kIdj = 33, kIdZ = 34,
    kIdz = 35,
};

// The property dialog of a word.
enum class Property { None, Year, MonthName, DayName, Julian, DayCodes };

// Units shown beside the offset edit.
constexpr int kUnitYears = 2194, kUnitMonths = 2195, kUnitDays = 2196, kUnitHours = 2197, kUnitWeeks = 2198;

// Ties a code word to what DATES offers for it: the dialog behind the property button and the unit
// shown beside the offset edit.
struct DialogWord {
    int id;
    int group;
    Property property;
    int unit;  // 0: no offset controls
};
// A word left out of this table can still stand in a text, but DATES then shows no offset controls
// for it and keeps its property button disabled.
const DialogWord kDialogWords[] = {
    {kIdYYYY, 0, Property::Year, kUnitYears},     {kIdYY, 0, Property::Year, kUnitYears},
    {kIdY, 0, Property::Year, kUnitYears},        {kIdMM, 1, Property::None, kUnitMonths},
    {kIdM, 2, Property::None, kUnitMonths},       {kIdNNN, 3, Property::MonthName, kUnitMonths},
    {kIdNN, 3, Property::MonthName, kUnitMonths}, {kIdNNFull, 3, Property::MonthName, kUnitMonths},
    {kIdWW, 4, Property::None, kUnitWeeks},       {kIdW, 5, Property::None, kUnitWeeks},
    {kIdJJJ, 6, Property::Julian, kUnitDays},     {kIdjjj, 6, Property::Julian, kUnitDays},
    {kIdZZZ, 6, Property::Julian, kUnitDays},     {kIdzzz, 6, Property::Julian, kUnitDays},
    {kIdJJ, 7, Property::Julian, kUnitDays},      {kIdZZ, 7, Property::Julian, kUnitDays},
    {kIdzz, 7, Property::Julian, kUnitDays},      {kIdjj, 7, Property::Julian, 0},
    {kIdJ, 8, Property::Julian, kUnitDays},       {kIdj, 8, Property::Julian, kUnitDays},
    {kIdZ, 8, Property::Julian, kUnitDays},       {kIdz, 8, Property::Julian, kUnitDays},
    {kIdDD, 9, Property::None, kUnitDays},        {kIdD, 10, Property::None, kUnitDays},
    {kIdC, 17, Property::DayCodes, kUnitDays},    {kIdAAA, 11, Property::DayName, kUnitDays},
    {kIdAA, 11, Property::DayName, kUnitDays},    {kIdAAFull, 11, Property::DayName, kUnitDays},
    {kIdU, 12, Property::None, kUnitDays},        {kIdHh, 13, Property::None, kUnitHours},
    {kIdMin, 14, Property::None, 0},              {kIdSs, 15, Property::None, 0},
    {kIdS, 16, Property::None, 0},
};

// Gives null for an id outside the table. That includes -1, the code of literals and offsets, so
// the callers use the null test to tell those entries from words.
const DialogWord* WordInfo(int id) {
    for (const DialogWord& w : kDialogWords)
        if (w.id == id) return &w;
    return nullptr;
}

// The word list ends at a null word. An unknown id gives an empty string and not null, so callers
// can take strlen of the result.
const char* TableWord(int id) {
    for (const DateCodeWord* w = kDateCodeWords; w->word; ++w)
        if (w->id == id) return w->word;
    return "";
}

// The built-in text stands in both when the number is 0 and when the language has no text for it;
// a null default gives an empty string.
std::string Lang(int number, const char* def) {
    if (number) {
        std::string t = DialogShellServices().Text(number);
        if (!t.empty()) return t;
    }
    return def ? def : "";
}

// The comparison minds the case: "JJ" matches, but "jj" does not, as it already names one of the
// other varieties made by JulianWord.
bool IsJulianDefault(const char* word) {
    return word && (std::strcmp(word, "JJJ") == 0 || std::strcmp(word, "JJ") == 0 || std::strcmp(word, "J") == 0);
}

// "+n" or "-n" entries.
bool IsOffset(const DateEntry& e) {
    // The code must be negative and at least one digit must follow the sign, so "+3" counts and
    // "+" does not. A quoted literal such as "+3" typed by the operator starts with its quote and
    // so stays a literal.
    return e.code < 0 && e.text.size() > 1 && (e.text[0] == '+' || e.text[0] == '-') &&
           std::all_of(e.text.begin() + 1, e.text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// Ends the run of literal characters that SplitDateText has collected and empties it for the next
// run. A run equal to one of the table's literals stays as it is, one that starts with a quote
// too, and other runs are put in quotes: ":" stays bare, while a bare - becomes "-" in quotes. The
// quotes keep the text from being read as code words when the macro is composed and split again.
void AddLiteral(std::vector<DateEntry>& entries, std::string& literal) {
    if (literal.empty()) return;
    DateEntry e;
    for (const DateElement& el : kDateElementTable)
        if (el.inserts && literal == el.inserts) e.text = literal;
    if (e.text.empty()) e.text = literal.front() == '"' ? literal : "\"" + literal + "\"";
    entries.push_back(e);
    literal.clear();
}

// How many digits stand behind an R code.
int RCodeDigits(int id) { return id == kIdRD ? 5 : id == kIdRW ? 6 : 7; }

// Puts the rule of an R code into the date engine's own state, so a caller that wants to keep the
// engine's settings must have others in force around it, as InitDates does. The body is the digits
// behind the two letters: the keep flag, then one digit of weekday for RW or two of month day for
// RM, then hhmm. For RW130630 the body "130630" gives keep 1, weekday 3 and the time 0630.
void TakeRCode(const std::string& body, int id) {
    SetDateChangeActive(true);
    SetDateChangeMode(id - kIdRD);
    // With too few digits the change is active in the given mode, but keep flag, day and time stay
    // as they were.
    if (body.size() < static_cast<size_t>(RCodeDigits(id))) return;
    size_t at = 0;
    SetDateChangeKeep(body[at++]);
    if (id == kIdRW) SetDateChangeWeekday(body[at++]);
    if (id == kIdRM) {
        SetDateChangeMonthDay(body.c_str() + at);
        at += 2;
    }
    // By now the position is 1 for RD, 2 for RW and 3 for RM, so four digits of time remain in a
    // body of full length.
    SetDateChangeTime(body.c_str() + at);
}

}  // namespace

// The two modes pick one of four spellings and the letter count cuts it to length. Two letters
// with julianMode 1 and julianAddMode 0 give pick 1, "jjj", and so "jj"; one letter with 0 and 1
// gives pick 2 and "Z". Values out of range are clamped, so the result has one to three letters.
std::string JulianWord(int letters, int julianMode, int julianAddMode) {
    static const char* const kWords[] = {"JJJ", "jjj", "ZZZ", "zzz"};
    const int pick = std::clamp(julianMode, 0, 1) + 2 * std::clamp(julianAddMode, 0, 1);
    return std::string(kWords[pick]).substr(0, static_cast<size_t>(std::clamp(letters, 1, 3)));
}

// Cuts a text into what stands before its first "<<", the entries of the date macro and what
// follows the closing ">>". "Best <<dDD.MM+3>> end" gives the prefix "Best ", the entries DD, ".",
// MM and +3, and the suffix " end". ComposeDateText puts the parts together again. An R code
// changes the date engine's rule on the way, through TakeRCode.
DateComposition SplitDateText(const std::string& text) {
    DateComposition c;
    const size_t open = text.find("<<");
    c.prefix = text.substr(0, open);
    // Without "<<" the substr above has already taken the whole text as prefix, and there are no
    // entries.
    if (open == std::string::npos) return c;
    // A first "<<" that does not open a date macro sends the rest of the text to the suffix
    // unread, even if a "<<d" comes later in it.
    if (open + 2 >= text.size() || text[open + 2] != 'd') {
        c.suffix = text.substr(open);
        return c;
    }
    size_t pos = open + 3;
    std::string literal;
    bool quoted = false;
    while (pos < text.size()) {
        // Inside quotes ">>" is ordinary text. If the closing ">>" is missing, the loop runs to
        // the end of the text and the suffix stays empty.
        if (!quoted && text.compare(pos, 2, ">>") == 0) {
            pos += 2;
            break;
        }
        const char ch = text[pos];
        // The quotes are kept in the literal, so AddLiteral sees from the first character that the
        // run is quoted already.
        if (ch == '"') {
            quoted = !quoted;
            literal += ch;
            ++pos;
            continue;
        }
        size_t consumed = 0;
        const int id = quoted ? -1 : ParseDateCodeWord(text, pos, &consumed);
        // The test for zero consumed characters also guards the loop: a word that used up nothing
        // would leave the position where it is for ever.
        if (id < 0 || consumed == 0) {
            literal += ch;
            ++pos;
            continue;
        }
        // The literal collected so far must become an entry before the word does, or the two would
        // change places.
        AddLiteral(c.entries, literal);
        // An R code makes no entry: it becomes the rollover flag plus the engine's rule, and
        // ComposeDateText writes it anew at the front of the macro wherever it stood before. The
        // position moves over two letters and 5 to 7 digits, but not past the end of a text that
        // is cut short.
        if (id >= kIdRD && id <= kIdRM) {
            c.rollover = true;
            TakeRCode(text.substr(pos + 2, static_cast<size_t>(RCodeDigits(id))), id);
            pos = std::min(text.size(), pos + 2 + static_cast<size_t>(RCodeDigits(id)));
            continue;
        }
        // The word as typed with its argument; an offset behind it apart.
        size_t wordEnd = pos + std::strlen(TableWord(id));
        // LastDateCodeArgument takes no position, so it has to be read here, before the loop
        // parses another word.
        DateEntry word{id, {}, LastDateCodeArgument()};
        // The parenthesis counts as the word's argument only if it closes within the characters
        // the parser used. In NNN(ini1)+2 the word's entry becomes NNN(ini1), and the +2 left over
        // becomes an entry of its own, right behind it, where ShowOffsetControls, SetOffset and
        // DeleteEntry look for it.
        if (wordEnd < text.size() && text[wordEnd] == '(') {
            const size_t close = text.find(')', wordEnd);
            if (close != std::string::npos && close < pos + consumed) wordEnd = close + 1;
        }
        word.text = text.substr(pos, wordEnd - pos);
        c.entries.push_back(word);
        if (pos + consumed > wordEnd) c.entries.push_back(DateEntry{-1, text.substr(wordEnd, pos + consumed - wordEnd), {}});
        pos += consumed;
    }
    AddLiteral(c.entries, literal);
    // The clamp matters for "<<d" at the very end and for an R code cut short; substr throws when
    // it starts beyond the end.
    c.suffix = text.substr(std::min(pos, text.size()));
    return c;
}

// Builds the text from its parts, the reverse of SplitDateText. The R code comes from the date
// engine's rule and not from the composition, so DATES calls this with its pending settings in
// force while it is open.
std::string ComposeDateText(const DateComposition& c) {
    std::string macro;
    if (c.rollover) {
        const DateChangeRule& r = GetDateChangeRuleState();
        char code[16] = {};
        // The time is kept as minutes after midnight: mode 1 with keep, weekday 3 and 390 minutes
        // gives 6 and 30, and so RW130630. SplitDateText relies on these fixed widths to know
        // where the code ends.
        const int hh = r.changeMinutes / 60, mm = r.changeMinutes % 60, keep = r.keep ? 1 : 0;
        if (r.mode == 1) std::snprintf(code, sizeof code, "RW%d%d%02d%02d", keep, r.weekday, hh, mm);
        else if (r.mode == 2) std::snprintf(code, sizeof code, "RM%d%02d%02d%02d", keep, r.monthDay, hh, mm);
        else std::snprintf(code, sizeof code, "RD%d%02d%02d", keep, hh, mm);
        macro += code;
    }
    for (const DateEntry& e : c.entries) macro += e.text;
    // Without entries and without rollover no empty "<<d>>" is left in the text.
    if (macro.empty()) return c.prefix + c.suffix;
    return c.prefix + "<<d" + macro + ">>" + c.suffix;
}

// For the list only: double quotes show as apostrophes, while the entry itself keeps the quotes
// that ComposeDateText needs.
std::string DateEntryShown(const DateEntry& e) {
    std::string s = e.text;
    std::replace(s.begin(), s.end(), '"', '\'');
    return s;
}

// Asks with a copy, because the driver call takes a writable pointer. The answer -1 means that the
// printer cannot write the format; other answers count as support.
bool PrinterSupportsDateChange(const std::string& text) {
    std::string copy = text;
    return DialogPrintServices().DrvQueryPtr(copy.data(), kDqDateFormat) != -1;
}

// True means that the change stands although the printer refused it. With no text for the question
// the operator is not asked and the change stands too.
bool AskPrinterDateChangeFailed(HWND dialog) {
    DialogShell& shell = DialogShellServices();
    MessageBeep(MB_ICONEXCLAMATION);
    const std::string text = shell.Text(2232);
    if (text.empty()) return true;
    const std::string question = text + shell.Text(2100);
    return MessageBoxA(dialog, question.c_str(), shell.Text(66).c_str(), MB_YESNO | MB_ICONSTOP) == IDYES;
}

// Packs the rule into four bytes, lowest first: mode with keep flag, weekday or day, hour, minute.
// Mode 1 with keep, weekday 3 and 6:30 gives the bytes 9, 3, 6 and 30, or 0x1E060309. An answer of
// 0 is a refusal, and then the operator decides.
bool SendDateChangeToPrinter(HWND dialog, int mode, int weekdayOrDay, int hour, int minute, bool keep) {
    const std::uint32_t value = static_cast<std::uint32_t>((mode + (keep ? kKeepFlagBit : 0)) & 0xFF) |
                                (static_cast<std::uint32_t>(weekdayOrDay & 0xFF) << 8) |
                                (static_cast<std::uint32_t>(hour & 0xFF) << 16) |
                                (static_cast<std::uint32_t>(minute & 0xFF) << 24);
    if (DialogPrintServices().DrvQueryInt(static_cast<int>(value), kDqDateChange) != 0) return true;
    return AskPrinterDateChangeFailed(dialog);
}

namespace {

// ---- The state of the open DATES ----
struct DatesState {
    // Points to the working copy in RunDatesDialog, which ShowComposition overwrites with each
    // change. It is valid only while that function runs.
    std::string* text = nullptr;
    DateComposition c;
    // The date settings its dialogs changed, in force only from its OK.
    PendingDateSettings pending;
};
// There is one state for the whole process, because the dialog procedures have no other way to
// share it. DATES can therefore be open only once at a time.
DatesState g_dates;

PendingDateSettings& Pending() { return g_dates.pending; }

int Selected(HWND d, int list) { return static_cast<int>(SendDlgItemMessageA(d, list, LB_GETCURSEL, 0, 0)); }

// Sets the position even when it returns false, and then it may be -1; use it only after true.
// List rows and entries match one to one, as FillSelectedList adds a row for each entry.
bool EntrySelected(HWND d, int* at) {
    *at = Selected(d, IDC_DATES_SELECTED);
    return *at >= 0 && *at < static_cast<int>(g_dates.c.entries.size());
}

// Null means either that nothing is selected or that the selected entry is a literal or an offset.
// Callers treat both alike.
const DialogWord* SelectedWord(HWND d, int* at) {
    if (!EntrySelected(d, at)) return nullptr;
    return WordInfo(g_dates.c.entries[static_cast<size_t>(*at)].code);
}

// The composed text and its example, with the date settings as DATES'
// dialogs left them.
std::string ComposedText() {
    // This has to be a named object, so that it lives until the text is composed; an unnamed one
    // would be gone at the end of its own line, and the R code would then be composed from the
    // engine's rule.
    PendingInForce pending(Pending());
    return ComposeDateText(g_dates.c);
}

// Brings the working text, the format line and the example line up to date together.
// ExpandDateCodes replaces the codes in place, so the example starts from a copy and the text
// keeps its codes.
void ShowComposition(HWND d) {
    PendingInForce pending(Pending());
    const std::string text = ComposeDateText(g_dates.c);
    *g_dates.text = text;
    SetDlgItemTextA(d, IDC_DATES_FORMAT, text.c_str());
    std::string example = text;
    ExpandDateCodes(example);
    SetDlgItemTextA(d, IDC_DATES_EXAMPLE, example.c_str());
}

// Rebuilds the list from the entries. A position outside them, such as -1 or one past the end,
// leaves nothing selected. LB_SETCURSEL sends no LBN_SELCHANGE, so the buttons have to be updated
// separately, as Changed does.
void FillSelectedList(HWND d, int select) {
    HWND list = GetDlgItem(d, IDC_DATES_SELECTED);
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    for (const DateEntry& e : g_dates.c.entries)
        SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(DateEntryShown(e).c_str()));
    if (select >= 0 && select < static_cast<int>(g_dates.c.entries.size()))
        SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(select), 0);
}

// The controls appear only for a word that has a unit. A hidden edit keeps its old text, which
// does no more than wait until the next word is selected.
void ShowOffsetControls(HWND d) {
    int at = -1;
    const DialogWord* w = SelectedWord(d, &at);
    const bool shown = w && w->unit;
    for (int id : {IDC_DATES_UNIT, IDC_DATES_OFFSET, IDC_DATES_ADD, IDC_DATES_SUBTRACT})
        ShowWindow(GetDlgItem(d, id), shown ? SW_SHOW : SW_HIDE);
    if (!shown) return;
    SetDlgItemTextA(d, IDC_DATES_UNIT, Lang(w->unit, "Offset").c_str());
    // An offset is looked for directly behind its word and shown without its sign: with DD and -3
    // the edit shows 3, and with no offset it shows 0. The sign is chosen again by the add or
    // subtract button.
    const size_t next = static_cast<size_t>(at) + 1;
    std::string offset = "0";
    if (next < g_dates.c.entries.size() && IsOffset(g_dates.c.entries[next]))
        offset = g_dates.c.entries[next].text.substr(1);
    SetDlgItemTextA(d, IDC_DATES_OFFSET, offset.c_str());
}

// Derives the state of all the buttons from the two selections and the literal edit, so it can be
// called after any change. Both insert buttons need a selected entry because they put the new one
// in front of it; the append buttons do not.
void UpdateButtons(HWND d) {
    const int element = Selected(d, IDC_DATES_AVAILABLE);
    int at = -1;
    const bool entry = EntrySelected(d, &at);
    const bool literal = GetWindowTextLengthA(GetDlgItem(d, IDC_DATES_TEXT)) > 0;
    const DialogWord* w = entry ? WordInfo(g_dates.c.entries[static_cast<size_t>(at)].code) : nullptr;
    EnableWindow(GetDlgItem(d, IDC_DATES_APPEND), element >= 0);
    EnableWindow(GetDlgItem(d, IDC_DATES_INSERT), element >= 0 && entry);
    EnableWindow(GetDlgItem(d, IDC_DATES_PROPERTY), w && w->property != Property::None);
    EnableWindow(GetDlgItem(d, IDC_DATES_DELETE), entry);
    EnableWindow(GetDlgItem(d, IDC_DATES_APPEND_TEXT), literal);
    EnableWindow(GetDlgItem(d, IDC_DATES_INSERT_TEXT), literal && entry);
    ShowOffsetControls(d);
}

// The common end of an edit to the entries. The list comes first, since UpdateButtons reads the
// selection that FillSelectedList has just set.
void Changed(HWND d, int select) {
    FillSelectedList(d, select);
    ShowComposition(d);
    UpdateButtons(d);
}

// A new element or offset the printer refuses, and the operator too, goes
// again.
void OfferToPrinter(HWND d, size_t at) {
    // The entry must already stand in the composition, because the printer is asked about the
    // whole text. The operator is asked only after a refusal, and a yes keeps the entry.
    if (PrinterSupportsDateChange(ComposedText()) || AskPrinterDateChangeFailed(d)) return;
    g_dates.c.entries.erase(g_dates.c.entries.begin() + static_cast<long>(at));
}

// Append puts the element behind the last entry, insert in front of the selected one. Words are
// offered to the printer, the table's literals are not.
void AddElement(HWND d, bool insert) {
    const int element = Selected(d, IDC_DATES_AVAILABLE);
    if (element < 0 || element >= kDateElements) return;
    int at = static_cast<int>(g_dates.c.entries.size());
    if (insert && !EntrySelected(d, &at)) return;
    const DateElement& el = kDateElementTable[element];
    DateEntry e;
    if (el.word) {
        e.text = el.word;
        // On insert a day-of-year word takes the variety set in JULIANPROPERTY: with both modes at
        // 1, "JJ" becomes "zz".
        if (insert && IsJulianDefault(el.word))
            e.text = JulianWord(static_cast<int>(std::strlen(el.word)), Pending().julianMode, Pending().julianAddMode);
        size_t consumed = 0;
        // The code is parsed from the final text, as the table's word may just have been exchanged
        // for another with a different id.
        e.code = ParseDateCodeWord(e.text, 0, &consumed);
    } else {
        e.text = el.inserts;
    }
    g_dates.c.entries.insert(g_dates.c.entries.begin() + at, e);
    if (el.word) OfferToPrinter(d, static_cast<size_t>(at));
    // If the printer refused the element, this position now holds the entry that stood behind it,
    // or lies past the end, where FillSelectedList selects nothing.
    Changed(d, at);
}

// The typed text goes between quotes, so DD typed here is printed as the letters DD and not as the
// day. Empty text adds nothing.
void AddLiteralText(HWND d, bool insert) {
    int at = static_cast<int>(g_dates.c.entries.size());
    if (insert && !EntrySelected(d, &at)) return;
    const std::string typed = DlgText(d, IDC_DATES_TEXT, kMaxLiteralChars);
    if (typed.empty()) return;
    g_dates.c.entries.insert(g_dates.c.entries.begin() + at, DateEntry{-1, "\"" + typed + "\"", {}});
    Changed(d, at);
}

// Replaces the selected word's offset. With DD and +3 in the list, 5 and the subtract button give
// DD and -5; 0 just takes the offset away.
void SetOffset(HWND d, bool add) {
    int at = -1;
    const DialogWord* w = SelectedWord(d, &at);
    const std::string typed = DlgText(d, IDC_DATES_OFFSET, 8);
    const bool number = !typed.empty() &&
                        std::all_of(typed.begin(), typed.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
    // At most 8 digits are read, so atoi cannot overflow before the limit of 999 is tested. A
    // wrong value only beeps and leaves the entries alone.
    if (!w || !w->unit || !number || std::atoi(typed.c_str()) > kMaxOffset) {
        MessageBeep(MB_ICONEXCLAMATION);
        return;
    }
    std::vector<DateEntry>& entries = g_dates.c.entries;
    const size_t next = static_cast<size_t>(at) + 1;
    // The old offset goes before the new one comes, so that a word has no more than one behind it.
    if (next < entries.size() && IsOffset(entries[next])) entries.erase(entries.begin() + static_cast<long>(next));
    if (std::atoi(typed.c_str()) != 0) {
        entries.insert(entries.begin() + static_cast<long>(next), DateEntry{-1, (add ? "+" : "-") + typed, {}});
        OfferToPrinter(d, next);
    }
    Changed(d, at);
}

void DeleteEntry(HWND d) {
    int at = -1;
    if (!EntrySelected(d, &at)) return;
    std::vector<DateEntry>& entries = g_dates.c.entries;
    entries.erase(entries.begin() + at);
    // After the first erase, what stood behind the deleted entry has moved to the same position.
    // An offset there belonged to the deleted word and goes with it, since alone it would attach
    // itself to the entry before.
    if (static_cast<size_t>(at) < entries.size() && IsOffset(entries[static_cast<size_t>(at)]))
        entries.erase(entries.begin() + at);
    // Selects the entry that moved up, or the new last one. With no entries left this is -1, and
    // nothing is selected.
    Changed(d, std::min(at, static_cast<int>(entries.size()) - 1));
}

// ---- Menu ----
const DialogTextItem kMenuTexts[] = {{IDM_DATES_SHIFTS, 10101}, {IDM_DATES_DAILY, 10103}, {IDM_DATES_WEEKLY, 10104},
                                     {IDM_DATES_MONTHLY, 10105}, {IDM_DATES_FIRSTDAY, 10106}};

// Commands are found by id, but the two popups have no command id and are found by position: the
// first of the bar and the second inside it. They are given their own submenu handle again,
// because MF_POPUP needs one. Items without a translated text keep that of the resource.
void LocaliseMenu(HMENU menu) {
    if (!menu) return;
    for (const DialogTextItem& t : kMenuTexts) {
        const std::string text = DialogShellServices().Text(t.text);
        if (!text.empty()) ModifyMenuA(menu, static_cast<UINT>(t.control), MF_BYCOMMAND | MF_STRING,
                                       static_cast<UINT_PTR>(t.control), text.c_str());
    }
    const std::string setup = DialogShellServices().Text(10100), change = DialogShellServices().Text(10102);
    HMENU sub = GetSubMenu(menu, 0);
    if (!setup.empty()) ModifyMenuA(menu, 0, MF_BYPOSITION | MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(sub), setup.c_str());
    if (sub && !change.empty())
        ModifyMenuA(sub, 1, MF_BYPOSITION | MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(GetSubMenu(sub, 1)),
                    change.c_str());
}

void CheckChangeMode(HWND d) {
    DateChangeRule& r = Pending().rule;
    // A mode out of range is reset in the pending rule itself and not just for display. The items
    // below stand in the order of the modes: 0 daily, 1 weekly, 2 monthly.
    if (r.mode < 0 || r.mode > 2) r.mode = 0;
    const int items[] = {IDM_DATES_DAILY, IDM_DATES_WEEKLY, IDM_DATES_MONTHLY};
    HMENU menu = GetMenu(d);
    for (int i = 0; i < 3; ++i)
        CheckMenuItem(menu, static_cast<UINT>(items[i]), MF_BYCOMMAND | (i == r.mode ? MF_CHECKED : MF_UNCHECKED));
}

// ---- The sub-dialogs ----
const DialogTextItem kOkCancelTexts[] = {{IDOK, 20040}, {IDCANCEL, 20041}};

// A caption number of 0, or a number without a text, keeps the caption of the resource.
void LocaliseSub(HWND d, int captionText) {
    Localise(d, kOkCancelTexts, 2);
    if (captionText) {
        const std::string caption = DialogShellServices().Text(captionText);
        if (!caption.empty()) SetWindowTextA(d, caption.c_str());
    }
}

// Runs the dialog modally and returns the value given to EndDialog: 1 for OK, 0 for Cancel. A
// dialog that cannot be created gives -1, so callers compare with 1 and do not just test for
// non-zero.
INT_PTR RunSub(HWND owner, const char* name, DLGPROC proc, LPARAM param = 0) {
    return DialogBoxParamA(GetModuleHandleA(nullptr), name, owner, proc, param);
}

bool ColourMessage(HWND d, UINT msg, WPARAM wp, LPARAM lp, INT_PTR* result) {
    return DialogColour(d, msg, wp, lp, 2, result);
}

// "hh:mm" with hours 0-23 and minutes 0-59; the minutes after midnight.
bool ParseTime(const std::string& text, int* minutes) {
    // Both parts need two digits: "06:30" gives 390, while "6:30" fails. On failure the result is
    // left untouched.
    if (text.size() != 5 || text[2] != ':') return false;
    for (int i : {0, 1, 3, 4})
        if (!std::isdigit(static_cast<unsigned char>(text[static_cast<size_t>(i)]))) return false;
    const int h = std::atoi(text.substr(0, 2).c_str()), m = std::atoi(text.substr(3, 2).c_str());
    if (h > 23 || m > 59) return false;
    *minutes = h * 60 + m;
    return true;
}
std::string TimeText(int minutes) {
    char t[8];
    // The remainder by 24 keeps the hour within two digits, so 1440 shows as 00:00.
    std::snprintf(t, sizeof t, "%02d:%02d", minutes / 60 % 24, minutes % 60);
    return t;
}
// The settings file holds times as hours times 100 plus minutes: 390 minutes are written as 630,
// and FromHhmm turns 630 back into 390.
int Hhmm(int minutes) { return minutes / 60 * 100 + minutes % 60; }
int FromHhmm(int hhmm) { return hhmm / 100 * 60 + hhmm % 100; }

// The entry the property dialogs work on.
DateEntry g_property;

// Letters of `word` in the case of `model`'s letter at the same place
// (beyond its end: its last letter's).
std::string CaseLike(const std::string& word, const std::string& model) {
    // Used when a year word changes its length: YYYY in the manner of "yy" becomes "yyyy". An
    // empty model leaves the word as it is.
    std::string out = word;
    for (size_t i = 0; i < out.size() && !model.empty(); ++i) {
        const char m = model[std::min(i, model.size() - 1)];
        if (std::isupper(static_cast<unsigned char>(m))) out[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[i])));
        else if (std::islower(static_cast<unsigned char>(m))) out[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(out[i])));
    }
    return out;
}

std::string WithArgument(const std::string& word, const std::string& argument) {
    return argument.empty() ? word : word + "(" + argument + ")";
}

// Edits the copy in g_property, which OpenProperty puts back into the list only after OK. The
// three radio buttons must have consecutive ids in the order of the ids array.
INT_PTR CALLBACK YearFormatProc(HWND d, UINT msg, WPARAM wp, LPARAM lp) {
    INT_PTR colour = 0;
    if (ColourMessage(d, msg, wp, lp, &colour)) return colour;
    const int ids[] = {kIdYYYY, kIdYY, kIdY};
    switch (msg) {
    case WM_INITDIALOG:
        LocaliseSub(d, 0);
        for (int i = 0; i < 3; ++i)
            if (ids[i] == g_property.code) CheckRadioButton(d, IDC_YEAR_YYYY, IDC_YEAR_Y, IDC_YEAR_YYYY + i);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wp) == IDOK) {
            for (int i = 0; i < 3; ++i)
                if (IsDlgButtonChecked(d, IDC_YEAR_YYYY + i) == BST_CHECKED) {
                    g_property.text = CaseLike(TableWord(ids[i]), g_property.text);
                    g_property.code = ids[i];
                }
            EndDialog(d, 1);
        } else if (LOWORD(wp) == IDCANCEL) {
            EndDialog(d, 0);
        }
        return TRUE;
    default: return FALSE;
    }
}

bool MonthWord(int id) { return id == kIdNNN || id == kIdNN || id == kIdNNFull; }

// Language files beside the program and the own spellings: shown name and
// spelling name.
struct Spelling {
    std::string shown, name;
    bool own = false;
};
// Lists what can spell the names: first the current language, then the language files, then the
// own spellings of the pending settings. The first row is added without condition, so the result
// is not empty, which FillSpellings and ChosenSpelling rely on. An own spelling has the name "ini"
// and its number, for example "ini2".
std::vector<Spelling> Spellings(bool months) {
    std::vector<Spelling> out;
    out.push_back({CurrentLanguageName().empty() ? "Current language" : CurrentLanguageName(), "", false});
    WIN32_FIND_DATAA f{};
    HANDLE h = FindFirstFileA((DateSettingsProgramDir() + "\\*.lng").c_str(), &f);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::string name = f.cFileName;
            // The name is cut at the first dot, so a file name with several dots loses everything
            // behind the first.
            name = name.substr(0, name.find('.'));
            if (!name.empty()) out.push_back({name, name, false});
        } while (FindNextFileA(h, &f));
        FindClose(h);
    }
    const char* countKey = months ? "NumberOfOwnSpelledMonths" : "NumberOfOwnSpelledDays";
    const char* aliasKey = months ? "OwnSpelledMonth" : "OwnSpelledDay";
    const int count = Pending().ReadInt("OwnSpelling", countKey, 0);
    // Own spellings are numbered from 1 without gaps up to the stored count; DeleteOwnSpelling
    // closes the gap it makes to keep this true.
    for (int n = 1; n <= count; ++n)
        out.push_back({Pending().Read("OwnSpelling", aliasKey + std::to_string(n)), "ini" + std::to_string(n), true});
    return out;
}

// Carries the choice between the name format dialog, the language dialog and OWNLANGUAGE, which
// run one inside the other. NameFormatProc fills it on opening and reads it back on its OK.
struct LanguageChoice {
    bool months = false;
    std::string chosen;  // spelling name
    int ownNumber = 0;   // the own spelling OWNLANGUAGE edits; 0 a new one
};
LanguageChoice g_language;

// The names of a spelling are stored in a section called after its alias, not after its number.
// Renaming must therefore move the section, while renumbering need not.
std::string MonthOrDaySection(const std::string& alias, bool months) { return alias + (months ? "/Months" : "/Days"); }

// Edits one own spelling, of twelve months or seven days, in the pending settings. The numbered
// keys under OwnSpelling hold the aliases, and the alias's own section holds the names.
INT_PTR CALLBACK OwnSpellingProc(HWND d, UINT msg, WPARAM wp, LPARAM lp) {
    INT_PTR colour = 0;
    if (ColourMessage(d, msg, wp, lp, &colour)) return colour;
    const bool months = g_language.months;
    const int rows = months ? kOwnRows : kWeekDays;
    const char* countKey = months ? "NumberOfOwnSpelledMonths" : "NumberOfOwnSpelledDays";
    const char* aliasKey = months ? "OwnSpelledMonth" : "OwnSpelledDay";
    switch (msg) {
    case WM_INITDIALOG: {
        // The labels name the months and days as DATES' settings stand.
        PendingInForce pending(Pending());
        LocaliseSub(d, months ? 0 : 2220);
        std::string alias;
        if (g_language.ownNumber) alias = Pending().Read("OwnSpelling", aliasKey + std::to_string(g_language.ownNumber));
        SetDlgItemTextA(d, IDC_OWN_ALIAS, alias.c_str());
        // Labels and edits alternate in the resource, hence the step of 2 in their ids. For days
        // the last five rows are hidden.
        for (int i = 0; i < kOwnRows; ++i) {
            const bool shown = i < rows;
            ShowWindow(GetDlgItem(d, IDC_OWN_LABEL_FIRST + 2 * i), shown ? SW_SHOW : SW_HIDE);
            ShowWindow(GetDlgItem(d, IDC_OWN_EDIT_FIRST + 2 * i), shown ? SW_SHOW : SW_HIDE);
            if (!shown) continue;
            SendDlgItemMessageA(d, IDC_OWN_EDIT_FIRST + 2 * i, EM_LIMITTEXT, kNameChars, 0);
            // The rows begin with Monday whichever day starts the week, so that Day1 in the
            // settings is Monday. With Sunday first, GetDayName counts from Sunday: row 0 asks for
            // 1, and row 6 for 7 % 7 = 0, which is Sunday.
            const std::string label = months ? GetMonthName(i, "") : GetDayName((i + (IsMondayFirst() ? 0 : 1)) % 7, "");
            if (label.find('?') == std::string::npos) SetDlgItemTextA(d, IDC_OWN_LABEL_FIRST + 2 * i, label.c_str());
            if (!alias.empty())
                SetDlgItemTextA(d, IDC_OWN_EDIT_FIRST + 2 * i,
                                Pending().Read(MonthOrDaySection(alias, months), (months ? "Month" : "Day") + std::to_string(i + 1))
                                    .c_str());
        }
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wp) == IDCANCEL) EndDialog(d, 0);
        if (LOWORD(wp) != IDOK) return TRUE;
        {
            const std::string alias = DlgText(d, IDC_OWN_ALIAS, kNameChars);
            // The alias names the section the names are stored in, so the dialog stays open until
            // there is one.
            if (alias.empty()) {
                MessageBeep(MB_ICONEXCLAMATION);
                return TRUE;
            }
            int n = g_language.ownNumber;
            // A new spelling takes the next number: with two stored, the count becomes 3 and the
            // alias goes under number 3.
            if (!n) {
                n = Pending().ReadInt("OwnSpelling", countKey, 0) + 1;
                Pending().Write("OwnSpelling", countKey, n);
                Pending().Write("OwnSpelling", aliasKey + std::to_string(n), alias);
            } else {
                const std::string old = Pending().Read("OwnSpelling", aliasKey + std::to_string(n));
                // After a rename the section of the old alias would stay behind unused. It can be
                // dropped because the names are written anew from the edits below.
                if (old != alias) {
                    Pending().DeleteSection(MonthOrDaySection(old, months));
                    Pending().Write("OwnSpelling", aliasKey + std::to_string(n), alias);
                }
            }
            const std::string section = MonthOrDaySection(alias, months);
            for (int i = 0; i < rows; ++i)
                Pending().Write(section, (months ? "Month" : "Day") + std::to_string(i + 1),
                                DlgText(d, IDC_OWN_EDIT_FIRST + 2 * i, kNameChars));
            // Hands the number back to LanguageProc, which selects the spelling as "ini" plus this
            // number; for a new one it was 0 until here.
            g_language.ownNumber = n;
            EndDialog(d, 1);
        }
        return TRUE;
    default: return FALSE;
    }
}

// Selects the spelling that g_language names, or the current language in row 0 if the name is not
// found. Rows must stay in the order of Spellings, as ChosenSpelling uses the row as an index.
void FillSpellings(HWND d) {
    HWND list = GetDlgItem(d, IDC_LANG_LIST);
    SendMessageA(list, CB_RESETCONTENT, 0, 0);
    int select = 0;
    const std::vector<Spelling> all = Spellings(g_language.months);
    for (size_t i = 0; i < all.size(); ++i) {
        SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(all[i].shown.c_str()));
        if (all[i].name == g_language.chosen) select = static_cast<int>(i);
    }
    SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(select), 0);
    EnableWindow(GetDlgItem(d, IDC_LANG_DELETE), all[static_cast<size_t>(select)].own);
}

// Builds the list again rather than keeping it, so the box must be refilled with FillSpellings
// after each change to the own spellings. Without a selection it gives the current language.
Spelling ChosenSpelling(HWND d) {
    const std::vector<Spelling> all = Spellings(g_language.months);
    const LRESULT at = SendDlgItemMessageA(d, IDC_LANG_LIST, CB_GETCURSEL, 0, 0);
    return at >= 0 && static_cast<size_t>(at) < all.size() ? all[static_cast<size_t>(at)] : all.front();
}

void DeleteOwnSpelling(HWND d) {
    const Spelling s = ChosenSpelling(d);
    if (!s.own) return;
    const bool months = g_language.months;
    const char* countKey = months ? "NumberOfOwnSpelledMonths" : "NumberOfOwnSpelledDays";
    const std::string aliasKey = months ? "OwnSpelledMonth" : "OwnSpelledDay";
    // The number follows the three letters "ini" of the name.
    const int n = std::atoi(s.name.c_str() + 3), count = Pending().ReadInt("OwnSpelling", countKey, 0);
    Pending().DeleteSection(MonthOrDaySection(s.shown, months));
    // The aliases behind the deleted one move down by one, then the last key goes. Deleting number
    // 2 of 3 copies alias 3 to key 2, deletes key 3 and sets the count to 2. The name sections
    // stay where they are, since they go by alias.
    for (int i = n; i < count; ++i)
        Pending().Write("OwnSpelling", aliasKey + std::to_string(i),
                        Pending().Read("OwnSpelling", aliasKey + std::to_string(i + 1)));
    Pending().DeleteKey("OwnSpelling", aliasKey + std::to_string(count));
    Pending().Write("OwnSpelling", countKey, count - 1);
    g_language.chosen.clear();
    FillSpellings(d);
}

INT_PTR CALLBACK LanguageProc(HWND d, UINT msg, WPARAM wp, LPARAM lp) {
    INT_PTR colour = 0;
    if (ColourMessage(d, msg, wp, lp, &colour)) return colour;
    switch (msg) {
    case WM_INITDIALOG:
        LocaliseSub(d, g_language.months ? 2212 : 2210);
        if (std::string t = DialogShellServices().Text(g_language.months ? 2213 : 2211); !t.empty())
            SetDlgItemTextA(d, IDC_LANG_OWN, t.c_str());
        FillSpellings(d);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wp)) {
        case IDC_LANG_LIST:
            if (HIWORD(wp) == CBN_SELCHANGE) EnableWindow(GetDlgItem(d, IDC_LANG_DELETE), ChosenSpelling(d).own);
            return TRUE;
        case IDC_LANG_OWN: {
            const Spelling s = ChosenSpelling(d);
            // Starting from the current language or a language file, 0 makes OWNLANGUAGE create a
            // spelling; starting from an own one, that one is edited.
            g_language.ownNumber = s.own ? std::atoi(s.name.c_str() + 3) : 0;
            if (RunSub(d, "OWNLANGUAGE", OwnSpellingProc) == 1) {
                g_language.chosen = "ini" + std::to_string(g_language.ownNumber);
                FillSpellings(d);
            }
            return TRUE;
        }
        case IDC_LANG_DELETE: DeleteOwnSpelling(d); return TRUE;
        case IDOK: g_language.chosen = ChosenSpelling(d).name; EndDialog(d, 1); return TRUE;
        case IDCANCEL: EndDialog(d, 0); return TRUE;
        default: return TRUE;
        }
    default: return FALSE;
    }
}

// Name words: length (two, three letters, full) and capitals.
const int kMonthIds[] = {kIdNN, kIdNNN, kIdNNFull}, kDayIds[] = {kIdAA, kIdAAA, kIdAAFull};

// The values are the positions of the capitals buttons: 0 for all capitals, 1 for the first
// letter, 2 for none. "NNN" with 1 becomes "Nnn".
std::string CapitalsApplied(const std::string& word, int capitals) {
    std::string out = word;
    for (size_t i = 0; i < out.size(); ++i) {
        const bool upper = capitals == 0 || (capitals == 1 && i == 0);
        out[i] = static_cast<char>(upper ? std::toupper(static_cast<unsigned char>(out[i]))
                                         : std::tolower(static_cast<unsigned char>(out[i])));
    }
    return out;
}

// Serves both month and day names; the code of the word in g_property decides which. OK stays
// within that kind, so the decision holds for the whole life of the dialog.
INT_PTR CALLBACK NameFormatProc(HWND d, UINT msg, WPARAM wp, LPARAM lp) {
    INT_PTR colour = 0;
    if (ColourMessage(d, msg, wp, lp, &colour)) return colour;
    const bool months = MonthWord(g_property.code);
    const int* ids = months ? kMonthIds : kDayIds;
    switch (msg) {
    case WM_INITDIALOG: {
        LocaliseSub(d, months ? 2201 : 2200);
        for (int i = 0; i < 3; ++i)
            if (ids[i] == g_property.code) CheckRadioButton(d, IDC_NAME_TWO, IDC_NAME_FULL, IDC_NAME_TWO + i);
        const std::string& w = g_property.text;
        // The first two letters are enough to tell the styles apart: "NNN" is all capitals, "Nnn"
        // has a first capital, and "nnn" has none.
        const bool firstUpper = !w.empty() && std::isupper(static_cast<unsigned char>(w[0]));
        const bool secondUpper = w.size() > 1 && std::isupper(static_cast<unsigned char>(w[1]));
        CheckRadioButton(d, IDC_NAME_ALLCAPS, IDC_NAME_NOCAPS,
                         firstUpper ? (secondUpper ? IDC_NAME_ALLCAPS : IDC_NAME_FIRSTCAP) : IDC_NAME_NOCAPS);
        g_language.months = months;
        g_language.chosen = g_property.argument;
        return TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(wp)) {
        case IDC_NAME_LANGUAGE: RunSub(d, "DAYMONTHLANGUAGE", LanguageProc); return TRUE;
        case IDOK: {
            // Should no button be checked, the word gets three letters in all capitals.
            int length = 1, capitals = 0;
            for (int i = 0; i < 3; ++i) {
                if (IsDlgButtonChecked(d, IDC_NAME_TWO + i) == BST_CHECKED) length = i;
                if (IsDlgButtonChecked(d, IDC_NAME_ALLCAPS + i) == BST_CHECKED) capitals = i;
            }
            g_property.code = ids[length];
            // The current language is stored as no argument, even if it was picked by its file
            // name. Such a word goes on following the language when that is changed.
            g_property.argument = g_language.chosen == CurrentLanguageName() ? std::string() : g_language.chosen;
            // The argument is added after the capitals are applied, because the case of a
            // spelling's name must not be altered.
            g_property.text = WithArgument(CapitalsApplied(TableWord(g_property.code), capitals), g_property.argument);
            EndDialog(d, 1);
            return TRUE;
        }
        case IDCANCEL: EndDialog(d, 0); return TRUE;
        default: return TRUE;
        }
    default: return FALSE;
    }
}

// Sets the two modes in the pending settings and rewrites the selected word to match them. Other
// day-of-year words in the list keep their spelling.
INT_PTR CALLBACK JulianProc(HWND d, UINT msg, WPARAM wp, LPARAM lp) {
    INT_PTR colour = 0;
    if (ColourMessage(d, msg, wp, lp, &colour)) return colour;
    switch (msg) {
    case WM_INITDIALOG:
        LocaliseSub(d, 0);
        CheckRadioButton(d, IDC_JULIAN_NORMAL, IDC_JULIAN_SPECIAL,
                         Pending().julianMode ? IDC_JULIAN_SPECIAL : IDC_JULIAN_NORMAL);
        CheckRadioButton(d, IDC_JULIAN_MODULO, IDC_JULIAN_ADD,
                         Pending().julianAddMode ? IDC_JULIAN_ADD : IDC_JULIAN_MODULO);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wp) == IDOK) {
            const int mode = IsDlgButtonChecked(d, IDC_JULIAN_SPECIAL) == BST_CHECKED ? 1 : 0;
            const int add = IsDlgButtonChecked(d, IDC_JULIAN_ADD) == BST_CHECKED ? 1 : 0;
            // Only a changed mode is written to the settings. The fields below are set as well,
            // because AddElement and this dialog's next opening read them and not the keys.
            if (mode != Pending().julianMode) Pending().Write("Julian", "JulianMode", mode);
            if (add != Pending().julianAddMode) Pending().Write("Julian", "JulianAddMode", add);
            Pending().julianMode = mode;
            Pending().julianAddMode = add;
            // The number of letters is kept from the present word: "JJ" with both modes at 1
            // becomes "zz".
            const std::string word = JulianWord(static_cast<int>(std::strlen(TableWord(g_property.code))), mode, add);
            size_t consumed = 0;
            g_property.code = ParseDateCodeWord(word, 0, &consumed);
            g_property.text = word;
            EndDialog(d, 1);
        } else if (LOWORD(wp) == IDCANCEL) {
            EndDialog(d, 0);
        }
        return TRUE;
    default: return FALSE;
    }
}

// The Monday-first number of row i counted from the first day of the week.
int DayCodeNumber(int row) { return Pending().mondayFirst ? row + 1 : (row == 0 ? 7 : row); }

// Uses the OWNLANGUAGE template with its alias fields hidden and seven of its rows. It changes the
// settings but not g_property, so OpenProperty puts the same entry back.
INT_PTR CALLBACK DayCodesProc(HWND d, UINT msg, WPARAM wp, LPARAM lp) {
    INT_PTR colour = 0;
    if (ColourMessage(d, msg, wp, lp, &colour)) return colour;
    switch (msg) {
    case WM_INITDIALOG: {
        LocaliseSub(d, 2238);
        for (int id : {IDC_OWN_ALIAS, IDC_OWN_ALIAS_LABEL}) ShowWindow(GetDlgItem(d, id), SW_HIDE);
        // The day names and codes as DATES' settings stand.
        PendingInForce pending(Pending());
        for (int i = 0; i < kOwnRows; ++i) {
            const bool shown = i < kWeekDays;
            ShowWindow(GetDlgItem(d, IDC_OWN_LABEL_FIRST + 2 * i), shown ? SW_SHOW : SW_HIDE);
            ShowWindow(GetDlgItem(d, IDC_OWN_EDIT_FIRST + 2 * i), shown ? SW_SHOW : SW_HIDE);
            if (!shown) continue;
            SetDlgItemTextA(d, IDC_OWN_LABEL_FIRST + 2 * i, GetDayName(i, "").c_str());
            SendDlgItemMessageA(d, IDC_OWN_EDIT_FIRST + 2 * i, EM_LIMITTEXT, 1, 0);
            // The code is a single character and needs a terminator to be set as text.
            const char code[2] = {GetDayCode(DayCodeNumber(i)), '\0'};
            SetDlgItemTextA(d, IDC_OWN_EDIT_FIRST + 2 * i, code);
        }
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wp) == IDOK) {
            // The rows are shown from the first day of the week but stored by Monday-first number:
            // with Sunday first, row 0 is written to Day7 and row 1 to Day1.
            for (int i = 0; i < kWeekDays; ++i)
                Pending().Write("Daycodes", "Day" + std::to_string(DayCodeNumber(i)),
                                DlgText(d, IDC_OWN_EDIT_FIRST + 2 * i, 1));
            EndDialog(d, 1);
        } else if (LOWORD(wp) == IDCANCEL) {
            EndDialog(d, 0);
        }
        return TRUE;
    default: return FALSE;
    }
}

// ---- Shifts ----
int ShiftCount(HWND d) {
    // Gives -1 when no number is typed, which ShowShiftRows takes as "keep the rows as they are",
    // so clearing the edit to type a new count does not hide them. Counts above 6 become 6.
    const std::string typed = DlgText(d, IDC_SHIFT_COUNT, 2);
    if (typed.empty() || !std::isdigit(static_cast<unsigned char>(typed[0]))) return -1;
    return std::min(std::atoi(typed.c_str()), kShiftRows);
}

int g_shiftRows = 0;

// Shows the rows for the count, derives the end times and enables OK only when the start time of
// each shown row can be read.
void ShowShiftRows(HWND d) {
    const int n = ShiftCount(d);
    if (n >= 0) g_shiftRows = n;
    bool valid = true;
    for (int i = 0; i < kShiftRows; ++i) {
        const bool shown = i < g_shiftRows;
        for (int id : {IDC_SHIFT_LABEL_FIRST, IDC_SHIFT_CODE_FIRST, IDC_SHIFT_START_FIRST, IDC_SHIFT_END_FIRST})
            ShowWindow(GetDlgItem(d, id + i), shown ? SW_SHOW : SW_HIDE);
        int minutes = 0;
        if (shown && !ParseTime(DlgText(d, IDC_SHIFT_START_FIRST + i, 5), &minutes)) valid = false;
    }
    // A shift ends when the next one starts, and the last ends with the start of the first: of
    // three rows, row 2 takes its end from row (2 + 1) % 3 = 0. With no rows the loop does not
    // run, so there is no division by zero.
    for (int i = 0; i < g_shiftRows; ++i) {
        int end = 0;
        const bool ok = ParseTime(DlgText(d, IDC_SHIFT_START_FIRST + (i + 1) % g_shiftRows, 5), &end);
        SetDlgItemTextA(d, IDC_SHIFT_END_FIRST + i, ok ? TimeText(end).c_str() : "");
    }
    EnableWindow(GetDlgItem(d, IDOK), valid);
}

INT_PTR CALLBACK ShiftSetupProc(HWND d, UINT msg, WPARAM wp, LPARAM lp) {
    INT_PTR colour = 0;
    if (ColourMessage(d, msg, wp, lp, &colour)) return colour;
    switch (msg) {
    case WM_INITDIALOG: {
        LocaliseSub(d, 0);
        // Set before the edits are filled, because setting their text sends EN_CHANGE and so calls
        // ShowShiftRows while the dialog is still being built.
        g_shiftRows = std::clamp(Pending().ReadInt("Shifts", "NumberOfShiftCodes", 0), 0, kShiftRows);
        SendDlgItemMessageA(d, IDC_SHIFT_COUNT, EM_LIMITTEXT, 1, 0);
        SetDlgItemTextA(d, IDC_SHIFT_COUNT, std::to_string(g_shiftRows).c_str());
        for (int i = 0; i < kShiftRows; ++i) {
            SendDlgItemMessageA(d, IDC_SHIFT_CODE_FIRST + i, EM_LIMITTEXT, kShiftCodeChars, 0);
            SendDlgItemMessageA(d, IDC_SHIFT_START_FIRST + i, EM_LIMITTEXT, 5, 0);
            const std::string n = std::to_string(i + 1);
            SetDlgItemTextA(d, IDC_SHIFT_CODE_FIRST + i, Pending().Read("Shifts", "ShiftName" + n, "", kShiftCodeChars + 1).c_str());
            SetDlgItemTextA(d, IDC_SHIFT_START_FIRST + i,
                            TimeText(FromHhmm(Pending().ReadInt("Shifts", "ShiftStart" + n, 0))).c_str());
        }
        ShowShiftRows(d);
        return TRUE;
    }
    case WM_COMMAND:
        if (HIWORD(wp) == EN_CHANGE) ShowShiftRows(d);
        if (LOWORD(wp) == IDCANCEL) EndDialog(d, 0);
        if (LOWORD(wp) != IDOK) return TRUE;
        // Checks the rows once more and then uses the state of the OK button as the result, so
        // nothing is written while a start time cannot be read.
        ShowShiftRows(d);
        if (!IsWindowEnabled(GetDlgItem(d, IDOK))) return TRUE;
        // The section is cleared first, so that fewer shifts than before leave no old rows behind.
        // With a count of 0 it stays empty.
        Pending().DeleteSection("Shifts");
        if (g_shiftRows > 0) {
            Pending().Write("Shifts", "NumberOfShiftCodes", g_shiftRows);
            for (int i = 0; i < g_shiftRows; ++i) {
                int start = 0;
                ParseTime(DlgText(d, IDC_SHIFT_START_FIRST + i, 5), &start);
                const std::string n = std::to_string(i + 1);
                Pending().Write("Shifts", "ShiftName" + n, DlgText(d, IDC_SHIFT_CODE_FIRST + i, kShiftCodeChars));
                Pending().Write("Shifts", "ShiftStart" + n, Hhmm(start));
            }
        }
        EndDialog(d, 1);
        return TRUE;
    default: return FALSE;
    }
}

// ---- Date change ----
int g_changeMode = 0;

// 6820 Sunday (weekday 7), 6821 Monday (1) ... 6826 Saturday (6).
int WeekdayOfRadio(int id) { return id == IDC_CHANGE_SUNDAY ? 7 : id - IDC_CHANGE_SUNDAY; }
// The reverse of WeekdayOfRadio: 7 goes to the Sunday button, 1 to 6 to those after it.
int RadioOfWeekday(int weekday) { return weekday == 7 ? IDC_CHANGE_SUNDAY : IDC_CHANGE_SUNDAY + weekday; }

void CheckChangeTime(HWND d) {
    int minutes = 0;
    EnableWindow(GetDlgItem(d, IDOK), ParseTime(DlgText(d, IDC_CHANGE_TIME, 5), &minutes));
}

// Runs the daily, weekly and monthly dialogs, whose templates differ in their controls;
// g_changeMode, set by MenuCommand before opening, tells which one it is. Weekday and month day
// controls are touched only in their own mode.
INT_PTR CALLBACK DateChangeProc(HWND d, UINT msg, WPARAM wp, LPARAM lp) {
    INT_PTR colour = 0;
    if (ColourMessage(d, msg, wp, lp, &colour)) return colour;
    DateChangeRule& r = Pending().rule;
    switch (msg) {
    case WM_INITDIALOG:
        LocaliseSub(d, 0);
        SendDlgItemMessageA(d, IDC_CHANGE_TIME, EM_LIMITTEXT, 5, 0);
        SetDlgItemTextA(d, IDC_CHANGE_TIME, TimeText(r.changeMinutes).c_str());
        CheckRadioButton(d, IDC_CHANGE_KEEP_OFF, IDC_CHANGE_KEEP_ON, r.keep ? IDC_CHANGE_KEEP_ON : IDC_CHANGE_KEEP_OFF);
        if (g_changeMode == 1)
            CheckRadioButton(d, IDC_CHANGE_SUNDAY, IDC_CHANGE_SATURDAY, RadioOfWeekday(std::clamp(r.weekday, 1, 7)));
        if (g_changeMode == 2) SetDlgItemTextA(d, IDC_CHANGE_DAY, std::to_string(std::clamp(r.monthDay, 1, 31)).c_str());
        CheckChangeTime(d);
        return TRUE;
    case WM_COMMAND: {
        if (LOWORD(wp) == IDC_CHANGE_TIME && HIWORD(wp) == EN_CHANGE) CheckChangeTime(d);
        if (LOWORD(wp) == IDCANCEL) EndDialog(d, 0);
        if (LOWORD(wp) != IDOK) return TRUE;
        int minutes = 0;
        if (!ParseTime(DlgText(d, IDC_CHANGE_TIME, 5), &minutes)) return TRUE;
        const bool keep = IsDlgButtonChecked(d, IDC_CHANGE_KEEP_ON) == BST_CHECKED;
        // Starts from the rule's present values, so the weekday stays as it was if no button is
        // checked.
        int weekday = r.weekday, day = r.monthDay;
        if (g_changeMode == 1)
            for (int id = IDC_CHANGE_SUNDAY; id <= IDC_CHANGE_SATURDAY; ++id)
                if (IsDlgButtonChecked(d, id) == BST_CHECKED) weekday = WeekdayOfRadio(id);
        if (g_changeMode == 2) {
            day = std::atoi(DlgText(d, IDC_CHANGE_DAY, 2).c_str());
            // A day that is empty, 0 or above 31 becomes the first of the month.
            if (day < 1 || day > 31) day = 1;
        }
        const int which = g_changeMode == 1 ? weekday : g_changeMode == 2 ? day : 0;
        // The printer is asked before anything is stored. If it refuses and the operator says no,
        // the dialog stays open with the pending rule unchanged.
        if (!SendDateChangeToPrinter(d, g_changeMode, which, minutes / 60, minutes % 60, keep)) return TRUE;
        r.mode = g_changeMode;
        r.keep = keep;
        r.changeMinutes = minutes;
        // Weekday and month day are kept for the other modes: a weekly change does not alter the
        // day that a monthly one last used.
        if (g_changeMode == 1) r.weekday = weekday;
        if (g_changeMode == 2) r.monthDay = day;
        Pending().Write("DateChange", "DelayedChange", keep ? 1 : 0);
        Pending().Write("DateChange", "ChangeAtTime", Hhmm(minutes));
        Pending().Write("DateChange", "ChangeMode", g_changeMode);
        if (g_changeMode == 1) Pending().Write("DateChange", "ChangeWeekday", weekday);
        if (g_changeMode == 2) Pending().Write("DateChange", "ChangeDate", day);
        EndDialog(d, 1);
        return TRUE;
    }
    default: return FALSE;
    }
}

INT_PTR CALLBACK FirstDayProc(HWND d, UINT msg, WPARAM wp, LPARAM lp) {
    INT_PTR colour = 0;
    if (ColourMessage(d, msg, wp, lp, &colour)) return colour;
    switch (msg) {
    case WM_INITDIALOG:
        LocaliseSub(d, 0);
        CheckRadioButton(d, IDC_FIRST_MONDAY, IDC_FIRST_SUNDAY, Pending().mondayFirst ? IDC_FIRST_MONDAY : IDC_FIRST_SUNDAY);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wp) == IDOK) {
            const bool monday = IsDlgButtonChecked(d, IDC_FIRST_MONDAY) == BST_CHECKED;
            // The key goes to the settings on DATES' OK, while the field takes effect at once in
            // the dialogs, for instance in DayCodeNumber.
            Pending().Write("FirstDay", "MondayIsFirst", monday ? 1 : 0);
            Pending().mondayFirst = monday;
            EndDialog(d, 1);
        } else if (LOWORD(wp) == IDCANCEL) {
            EndDialog(d, 0);
        }
        return TRUE;
    default: return FALSE;
    }
}

void OpenProperty(HWND d) {
    int at = -1;
    const DialogWord* w = SelectedWord(d, &at);
    if (!w || w->property == Property::None) return;
    // The property dialogs work on this copy, so Cancel leaves the entry untouched. They are modal
    // and do not alter the list of entries, which keeps the position valid for writing back.
    g_property = g_dates.c.entries[static_cast<size_t>(at)];
    INT_PTR ok = 0;
    switch (w->property) {
    case Property::Year: ok = RunSub(d, "YEARFORMAT", YearFormatProc); break;
    case Property::MonthName:
    case Property::DayName: ok = RunSub(d, "NAMEFORMAT", NameFormatProc); break;
    case Property::Julian: ok = RunSub(d, "JULIANPROPERTY", JulianProc); break;
    case Property::DayCodes: ok = RunSub(d, "OWNLANGUAGE", DayCodesProc); break;
    case Property::None: break;
    }
    if (ok == 1) g_dates.c.entries[static_cast<size_t>(at)] = g_property;
    // Done after Cancel as well, because the own spelling dialogs opened below may already have
    // changed the pending settings, and with them the example.
    Changed(d, at);
}

void MenuCommand(HWND d, int id) {
    switch (id) {
    case IDM_DATES_SHIFTS: RunSub(d, "SHIFTSETUP", ShiftSetupProc); break;
    case IDM_DATES_DAILY:
    case IDM_DATES_WEEKLY:
    case IDM_DATES_MONTHLY: {
        g_changeMode = id == IDM_DATES_DAILY ? 0 : id == IDM_DATES_WEEKLY ? 1 : 2;
        const char* name = g_changeMode == 0 ? "DATECHANGE" : g_changeMode == 1 ? "DATEWEEKLYCHANGE" : "DATEMONTHLYCHANGE";
        // The check mark moves only after OK, since a cancelled dialog leaves the rule's mode as
        // it was.
        if (RunSub(d, name, DateChangeProc) == 1) CheckChangeMode(d);
        break;
    }
    case IDM_DATES_FIRSTDAY: RunSub(d, "FIRSTDAY", FirstDayProc); break;
    // An id that is no menu command returns here and does not compose the text again.
    default: return;
    }
    ShowComposition(d);
}

const DialogTextItem kDatesTexts[] = {{IDOK, 20040}, {IDCANCEL, 20041}};

// Fills the dialog from the text. The text is shown as it came; it is composed anew only with the
// first change or on OK.
void InitDates(HWND d) {
    Localise(d, kDatesTexts, 2);
    LocaliseMenu(GetMenu(d));
    HWND available = GetDlgItem(d, IDC_DATES_AVAILABLE);
    for (const DateElement& e : kDateElementTable)
        SendMessageA(available, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Lang(e.nameText, e.name).c_str()));
    // Cleared before the text is split, so that only an R code in the text itself can make the
    // change active, not a rule left over from the engine.
    Pending().rule.active = false;
    {
        // The text's date-change code sets the rule DATES works with.
        PendingInForce pending(Pending());
        g_dates.c = SplitDateText(*g_dates.text);
        // TakeRCode has written to the engine's state, so the rule must be copied from there
        // before the pending settings cease to be in force at the end of this block.
        Pending().rule = GetDateChangeRuleState();
        SetDlgItemTextA(d, IDC_DATES_FORMAT, g_dates.text->c_str());
        std::string example = *g_dates.text;
        if (ExpandDateCodes(example)) SetDlgItemTextA(d, IDC_DATES_EXAMPLE, example.c_str());
    }
    // CheckDlgButton sends no command, so this does not run the IDC_DATES_ROLLOVER branch of
    // DatesCommand.
    CheckDlgButton(d, IDC_DATES_ROLLOVER, g_dates.c.rollover ? BST_CHECKED : BST_UNCHECKED);
    SendDlgItemMessageA(d, IDC_DATES_TEXT, EM_LIMITTEXT, kMaxLiteralChars, 0);
    // Has to come after the rule was read from the text, as the R code sets the mode that is
    // checked in the menu.
    CheckChangeMode(d);
    FillSelectedList(d, -1);
    UpdateButtons(d);
}

void DatesCommand(HWND d, int id, int code) {
    switch (id) {
    case IDC_DATES_AVAILABLE:
        if (code == LBN_DBLCLK) AddElement(d, false);
        if (code == LBN_SELCHANGE) {
            const int at = Selected(d, IDC_DATES_AVAILABLE);
            if (at >= 0 && at < kDateElements) {
                const DateElement& e = kDateElementTable[at];
                SetDlgItemTextA(d, IDC_DATES_INFO, Lang(e.infoText, e.info).c_str());
            }
            UpdateButtons(d);
        }
        return;
    case IDC_DATES_SELECTED:
        if (code == LBN_SELCHANGE) UpdateButtons(d);
        if (code == LBN_DBLCLK) OpenProperty(d);
        return;
    case IDC_DATES_TEXT:
        if (code == EN_CHANGE) UpdateButtons(d);
        return;
    case IDC_DATES_APPEND: AddElement(d, false); return;
    case IDC_DATES_INSERT: AddElement(d, true); return;
    case IDC_DATES_APPEND_TEXT: AddLiteralText(d, false); return;
    case IDC_DATES_INSERT_TEXT: AddLiteralText(d, true); return;
    case IDC_DATES_ADD: SetOffset(d, true); return;
    case IDC_DATES_SUBTRACT: SetOffset(d, false); return;
    case IDC_DATES_DELETE: DeleteEntry(d); return;
    case IDC_DATES_PROPERTY: OpenProperty(d); return;
    case IDC_DATES_ROLLOVER:
        // The flag in the composition decides whether ComposeDateText writes the R code; the
        // pending rule is kept in step with it for the example.
        g_dates.c.rollover = IsDlgButtonChecked(d, IDC_DATES_ROLLOVER) == BST_CHECKED;
        Pending().rule.active = g_dates.c.rollover;
        ShowComposition(d);
        return;
    case IDOK:
        // The settings its dialogs changed reach label.ini now; when they
        // cannot, DATES stays open with nothing lost.
        if (!Pending().Commit()) {
            ShowValueMessage(d, kMessageFileError, 0, "write:label.ini");
            return;
        }
        EndDialog(d, 1);
        return;
    case IDCANCEL: EndDialog(d, 0); return;
    default: MenuCommand(d, id); return;
    }
}

}  // namespace

INT_PTR CALLBACK DatesDlgProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
    INT_PTR colour = 0;
    if (DialogColour(dialog, msg, wp, lp, 2, &colour)) return colour;
    switch (msg) {
    case WM_INITDIALOG: InitDates(dialog); return TRUE;
    case WM_COMMAND: DatesCommand(dialog, LOWORD(wp), HIWORD(wp)); return TRUE;
    default: return FALSE;
    }
}

// Works on a copy of the text and on a copy of the engine's date settings, so Cancel, or a dialog
// that cannot be created (-1), leaves the caller's text as it was.
bool RunDatesDialog(HWND owner, std::string& text) {
    std::string edited = text;
    g_dates = DatesState{};
    g_dates.text = &edited;
    g_dates.pending = PendingDateSettings::FromEngine();
    const INT_PTR result = DialogBoxParamA(GetModuleHandleA(nullptr), "DATES", owner, DatesDlgProc, 0);
    const bool ok = result == 1;
    // On Cancel the pending settings simply go.
    if (ok) text = ComposeDateText(g_dates.c);
    // Drops the pointer to the local text before that text goes out of scope, together with the
    // pending settings.
    g_dates = DatesState{};
    return ok;
}

// The control is written only after OK; on false it keeps its text.
bool RunDatesOnControl(HWND dialog, int control, int maxChars) {
    std::string text = DlgText(dialog, control, maxChars);
    if (!RunDatesDialog(dialog, text)) return false;
    SetDlgItemTextA(dialog, control, text.c_str());
    return true;
}

}  // namespace tg
