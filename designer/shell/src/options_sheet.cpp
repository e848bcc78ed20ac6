// The options property sheet. The pages edit the options record while the
// sheet is open; Cancel puts the record back as it was, OK writes label.ini
// and then makes the view follow what changed.
#include "tg_options_sheet.h"

#include <commctrl.h>
#include <commdlg.h>
#include <prsht.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "tg_app_state.h"
#include "tg_colour_choice.h"
#include "tg_dialog_colors.h"
#include "tg_lang.h"
#include "tg_main_window.h"
#include "tg_options_res.h"
#include "tg_settings.h"
#include "tg_shell_ports.h"
#include "tg_shell_res.h"
#include "tg_text_ids.h"
#include "tg_tools_bridge.h"
#include "tg_units.h"

namespace tg {

// The option stores the code, not the row: row 2 is INTERL2_5 and is stored as 102.
// ShowDefaultBarcode uses the row of the list box as an index into this table, so the box must
// show the entries in this order.
const DefaultBarcodeEntry kDefaultBarcodeList[kDefaultBarcodes] = {
    {"CODABAR", 100},   {"CODE39", 101}, {"INTERL2_5", 102}, {"EAN13", 103},      {"EAN8", 104},
    {"INDUST2_5", 105}, {"MATRIX2_5", 106}, {"CUSTOM", 107}, {"CODE128", 108},    {"UPC_A", 109},
    {"UPC_E", 110},     {"ADDON_2", 111}, {"ADDON_5", 112},  {"EAN128", 113},     {"CODE93", 114},
    {"ITF", 115},       {"CODE32", 116}, {"MSI", 117},       {"CODE39MOD10", 118}, {"MS7", 119},
    {"AIEAN128", 120},
};

namespace {

constexpr int kTitleChars = 80;
constexpr int kPathChars = 260;
constexpr int kServerProgramChars = 200;
constexpr int kServerNameChars = 80;
constexpr int kLabelTextChars = 79;
constexpr int kColourCaptionChars = 80;
constexpr int kCustomColours = 16;
// Must equal the number of filled rows in kPageTable, because OptionsDialog sizes its title and
// page arrays with it.
constexpr int kPages = 7;
constexpr int kFormatChars = 5;
constexpr int kDialogColours = 5;

// The schedule lists' texts follow each other: daily, weekly, monthly,
// yearly; January to December.
constexpr int kTextDaily = IDS_DAILY;
constexpr int kTextJanuary = IDS_JANUARY;
constexpr int kTextServerNameLabel = IDS_TG_DDESERVERNAME, kTextServerTopicLabel = IDS_TG_DDESERVERTOPIC;
// These are rows of the interval list, filled in the order daily, weekly, monthly, yearly. Daily
// is row 0 and needs no name here, since it shows no extra control.
constexpr int kIntervalWeekly = 1, kIntervalMonthly = 2, kIntervalYearly = 3;
// Sunday first, then Monday to Saturday.
const int kWeekdayTexts[] = {IDS_SUNDAY, IDS_MONDAY, IDS_MONDAY + 1, IDS_MONDAY + 2, IDS_MONDAY + 3, IDS_MONDAY + 4,
                             IDS_MONDAY + 5};
// The default lists are read with the same index as the text numbers, so their order must match:
// index 0 is Sunday in both weekday lists. LangText falls back on them when the language file has
// no text.
const char* const kWeekdayDefaults[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday",
                                        "Saturday"};
const char* const kMonthDefaults[] = {"January", "February", "March",     "April",   "May",      "June",
                                      "July",    "August",   "September", "October", "November", "December"};
const char* const kIntervalDefaults[] = {"Daily", "Weekly", "Monthly", "Yearly"};

const DialogTextPair kViewTexts[] = {
    {0, IDS_DIALOG_VIEW_HEADING}, {IDC_OPT_VIEW_GROUP, IDS_VIEW_SHOW},
    {IDC_OPT_SHOW_COORDINATES, IDS_VIEW_COORDINATES}, {IDC_OPT_SHOW_CROSSHAIR, IDS_VIEW_CROSSHAIR},
    {IDC_OPT_SHOW_GRID, IDS_VIEW_GRID}, {IDC_OPT_SHOW_RULER, IDS_VIEW_RULER},
    {IDC_OPT_SHOW_FIELDSTATUS, IDS_VIEW_FSTATUS}, {IDC_OPT_SHOW_FIELDBORDER, IDS_VIEW_FBORDER},
    {IDC_OPT_VIEW_TOOLBAR, IDS_VIEW_TOOLBAR}, {IDC_OPT_COMMAND_TOOLBAR, IDS_VIEW_COMMANDBAR},
    {IDC_OPT_METRIC, IDS_VIEW_METRIC}, {IDC_OPT_SAVE_SCREEN_POS, IDS_VIEW_SAVE_SCREEN_POS},
    {IDC_OPT_VIEWMODE_GROUP, IDS_VIEW_MODE}, {IDC_OPT_VIEW_ALL, IDS_VIEW_ALL},
    {IDC_OPT_VIEW_REALSIZE, IDS_VIEW_REALSIZE}, {IDCANCEL, IDS_CANCEL}, {IDOK, IDS_OK}, {0, 0},
};
const DialogTextPair kLoggingTexts[] = {
    {IDC_OPT_LOG_GROUP, IDS_LOGGING_TXFILEPATH}, {IDC_OPT_LOG_PRINT, IDS_LOGGING_PRINT},
    {IDC_OPT_LOG_VARFIELDS, IDS_LOGGING_VARFIELDS}, {IDC_OPT_LOG_PRINTER, IDS_LOGGING_PRINTER},
    {IDC_OPT_LOG_START, IDS_LOGGING_START}, {IDC_OPT_LOG_STOP, IDS_LOGGING_STOP}, {0, 0},
};
const DialogTextPair kOptionsTexts[] = {
    {IDC_OPT_INTERVAL_LABEL, IDS_OPTIONS_TXRESETINTERVAL}, {IDC_OPT_TIME_LABEL, IDS_OPTIONS_TXHOURMINUTE},
    {IDC_OPT_DAY_LABEL, IDS_OPTIONS_TXDAYOFMONTH}, {IDC_OPT_RESET_GROUP, IDS_OPTIONS_GRPCOUNTERRESET},
    {IDC_OPT_SORT_BY_NAME, IDS_OPTIONS_SORT}, {IDC_OPT_BARCODE_LABEL, IDS_OPTIONS_TXDEFAULTBARCODE},
    {IDC_OPT_ACTIVATE_SPOOLER, IDS_OPTIONS_ACTIVATESPOOLER}, {IDC_OPT_PRINT_TO_MANY, IDS_OPTIONS_ALLOWPRINTTOMANY},
    {IDC_OPT_PRINTER_ALIAS, IDS_OPTIONS_SHOWALIAS}, {IDC_OPT_DIFF_PRINTERS, IDS_OPTIONS_IGNOREPRINTERPAR},
    {IDC_OPT_NO_REMEMBER_QTY, IDS_OPTIONS_DONOTREMEMBERPRINTQTY}, {IDC_OPT_SKIP_FNC, IDS_OPTIONS_IGNOREFUNCCODES},
    {IDOK, IDS_OK}, {IDCANCEL, IDS_CANCEL}, {0, 0},
};
const DialogTextPair kDirectoryTexts[] = {
    {IDC_OPT_GRAPHIC_LABEL, IDS_OPTIONS_TXGRAPHICDIR}, {IDC_OPT_LABEL_LABEL, IDS_OPTIONS_TXLABELDIR}, {0, 0},
};
const DialogTextPair kColourTexts[] = {
    {0, IDS_COLORSHEADING}, {IDC_OPT_COLOR_LABEL_FIRST, IDS_COLOR_TXDIALOG1BACKGROUND},
    {IDC_OPT_COLOR_LABEL_FIRST + 1, IDS_COLOR_TXDIALOG2BACKGROUND},
    {IDC_OPT_COLOR_LABEL_FIRST + 2, IDS_COLOR_TXPRINTSTATUSTEXT},
    {IDC_OPT_COLOR_LABEL_FIRST + 3, IDS_COLOR_TXSTARTDIALOGBACKGROUND},
    {IDC_OPT_COLOR_LABEL_FIRST + 4, IDS_COLOR_TXSTARTDIALOGTEXT}, {IDC_OPT_COLOR_FIRST, IDS_PUSH},
    {IDC_OPT_COLOR_FIRST + 1, IDS_PUSH}, {IDC_OPT_COLOR_FIRST + 2, IDS_PUSH}, {IDC_OPT_COLOR_FIRST + 3, IDS_PUSH},
    {IDC_OPT_COLOR_LAST, IDS_PUSH}, {IDC_OPT_DEFAULT_FIRST, IDS_DEFAULT}, {IDC_OPT_DEFAULT_FIRST + 1, IDS_DEFAULT},
    {IDC_OPT_DEFAULT_FIRST + 2, IDS_DEFAULT}, {IDC_OPT_DEFAULT_FIRST + 3, IDS_DEFAULT},
    {IDC_OPT_DEFAULT_LAST, IDS_DEFAULT}, {IDOK, IDS_OK}, {IDCANCEL, IDS_CANCEL}, {0, 0},
};
const DialogTextPair kDatabaseTexts[] = {
    {0, IDS_DIALOG_DATABASE_HEADING}, {IDC_OPT_DATABASE_GROUP, IDS_DIALOG_DATABASE_SERVER_LOAD},
    {IDC_OPT_SERVER_NAME_LABEL, IDS_TXDATABASE_NAME}, {IDC_OPT_SERVER_TOPIC_LABEL, IDS_TXDATABASE_TOPIC},
    {IDCANCEL, IDS_CANCEL}, {IDOK, IDS_OK}, {0, 0},
};
const DialogTextPair kFormatTexts[] = {
    {0, IDS_DIALOG_FORMAT_HEADING}, {IDC_OPT_FORMAT_GROUP, IDS_DIALOG_FORMAT_ACCEPT_ALL},
    {IDC_OPT_FORMAT_LABEL_FIRST, IDS_DIALOG_FORMAT_ALPHA_NUM},
    {IDC_OPT_FORMAT_LABEL_FIRST + 1, IDS_DIALOG_FORMAT_UPPERCASE},
    {IDC_OPT_FORMAT_LABEL_FIRST + 2, IDS_DIALOG_FORMAT_SIGNED_NUM},
    {IDC_OPT_FORMAT_LABEL_FIRST + 3, IDS_DIALOG_FORMAT_NUMBERS}, {IDCANCEL, IDS_CANCEL}, {IDOK, IDS_OK}, {0, 0},
};

// ---- What the open sheet works on ----
struct SheetState {
    OptionsRecord before;  // the record as the sheet found it
    bool confirmed = false;  // a page was told to apply: the sheet's OK
    // One brush for each dialog colour, made by the colours page and freed by FreeSheetBrushes
    // once the sheet has closed.
    HBRUSH brushes[kDialogColours] = {};
};
SheetState g_sheet;

// Maps an index from 0 to 4 to a field of the options record. The same index picks the brush, the
// entry in g_colourButtons and the button IDC_OPT_COLOR_FIRST + i, so the order here must follow
// the buttons. The index is not checked.
COLORREF* DialogColour(int i) {
    OptionsRecord& o = Options();
    COLORREF* colours[kDialogColours] = {&o.dialogBackground, &o.dialog2Background, &o.printStatusText,
                                         &o.startupDialogBackground, &o.startupDialogText};
    return colours[i];
}

// A text that is missing or empty gives the default, so a tab or a list row is not left blank.
std::string LangText(int number, const char* def) {
    char text[kTitleChars + 1] = {};
    if (LoadDisplayString(Program().instance, number, text, sizeof text) > 0 && text[0]) return text;
    return def;
}

void Check(HWND page, int id, std::uint32_t on) { CheckDlgButton(page, id, on ? BST_CHECKED : BST_UNCHECKED); }
// Flips the stored flag instead of asking the check box. Box and flag agree because each page sets
// its boxes from the flags when it starts; a flag of 5 becomes 0, and 0 becomes 1.
void Toggle(std::uint32_t& flag) { flag = flag ? 0 : 1; }

// Cuts the text to size - 1 characters and ends it with a zero byte, so size must be the full size
// of the target.
void ReadText(HWND page, int id, char* out, int size) { GetDlgItemTextA(page, id, out, size); }

// The steps every page takes: its texts and its own OK and Cancel hidden.
void InitPage(HWND page, const DialogTextPair* texts) {
    LocaliseDialog(page, texts);
    ShowWindow(GetDlgItem(page, IDOK), SW_HIDE);
    ShowWindow(GetDlgItem(page, IDCANCEL), SW_HIDE);
}

// The notification's code for a page: PSN_APPLY, PSN_KILLACTIVE, ...
// PSN_APPLY goes to every page that was shown once OK is pressed.
UINT SheetNotice(LPARAM lp) {
    const UINT code = reinterpret_cast<const NMHDR*>(lp)->code;
    if (code == PSN_APPLY) g_sheet.confirmed = true;
    return code;
}

// ---- Page 1: view modes ----
struct FlagBox {
    // Holds a dialog control id in the page tables, but a menu command id in kViewCommands.
    int control;
    std::uint32_t OptionsRecord::*flag;
};
const FlagBox kViewBoxes[] = {
    {IDC_OPT_SHOW_COORDINATES, &OptionsRecord::showCoordinates}, {IDC_OPT_SHOW_CROSSHAIR, &OptionsRecord::showCrossHair},
    {IDC_OPT_SHOW_GRID, &OptionsRecord::showGrid},               {IDC_OPT_SHOW_RULER, &OptionsRecord::showRuler},
    {IDC_OPT_SHOW_FIELDSTATUS, &OptionsRecord::showFieldStatus}, {IDC_OPT_SHOW_FIELDBORDER, &OptionsRecord::showFieldBorder},
    {IDC_OPT_VIEW_TOOLBAR, &OptionsRecord::viewToolbar},         {IDC_OPT_COMMAND_TOOLBAR, &OptionsRecord::commandToolbar},
    {IDC_OPT_METRIC, &OptionsRecord::metric},                    {IDC_OPT_SAVE_SCREEN_POS, &OptionsRecord::saveScreenPos},
};
// The view flags and the edit-mode commands that show them.
const FlagBox kViewCommands[] = {
    {CMD_SHOW_COORDINATES, &OptionsRecord::showCoordinates}, {CMD_SHOW_CROSSHAIR, &OptionsRecord::showCrossHair},
    {CMD_SHOW_GRID, &OptionsRecord::showGrid},               {CMD_SHOW_RULER, &OptionsRecord::showRuler},
    {CMD_SHOW_FIELDSTATUS, &OptionsRecord::showFieldStatus}, {CMD_SHOW_FIELDBORDER, &OptionsRecord::showFieldBorder},
};

void InitViewPage(HWND page) {
    InitPage(page, kViewTexts);
    OptionsRecord& o = Options();
    for (const FlagBox& b : kViewBoxes) Check(page, b.control, o.*b.flag);
    // Works on a lower-case copy, so the record keeps its spelling. Any text other than
    // "realsize", also an empty one, selects the whole-label button.
    std::string mode = o.viewMode;
    for (char& c : mode) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    CheckRadioButton(page, IDC_OPT_VIEW_ALL, IDC_OPT_VIEW_REALSIZE,
                     mode == "realsize" ? IDC_OPT_VIEW_REALSIZE : IDC_OPT_VIEW_ALL);
}

// Changes go straight into the options record at the click, so this page has nothing to collect
// when OK is pressed; Cancel undoes them through the saved copy.
void ViewPageCommand(int id) {
    OptionsRecord& o = Options();
    for (const FlagBox& b : kViewBoxes)
        if (b.control == id) Toggle(o.*b.flag);
    switch (id) {
    // The loop above has already flipped the metric flag, so the unit follows the new state: a
    // click on an empty box sets metric to 1 and the unit to millimetres.
    case IDC_OPT_METRIC: o.unit = o.metric ? kUnitMillimetre : kUnitInch; break;
    case IDC_OPT_VIEW_ALL:
        // The mode is kept twice, as text and as code, and both must change together.
        std::snprintf(o.viewMode, sizeof o.viewMode, "%s", "ALL");
        o.viewModeCode = kViewWholeLabel;
        break;
    case IDC_OPT_VIEW_REALSIZE:
        std::snprintf(o.viewMode, sizeof o.viewMode, "%s", "REALSIZE");
        o.viewModeCode = kViewRealSize;
        break;
    default: break;
    }
}

INT_PTR CALLBACK ViewPageProc(HWND page, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_INITDIALOG: InitViewPage(page); return TRUE;
    case WM_COMMAND:
        if (HIWORD(wp) == BN_CLICKED) ViewPageCommand(LOWORD(wp));
        return TRUE;
    case WM_NOTIFY: SheetNotice(lp); return FALSE;
    default: return FALSE;
    }
}

// ---- Page 2: logging ----
const FlagBox kLogBoxes[] = {
    {IDC_OPT_LOG_PRINT, &OptionsRecord::logPrint},     {IDC_OPT_LOG_VARFIELDS, &OptionsRecord::logVarFields},
    {IDC_OPT_LOG_PRINTER, &OptionsRecord::logPrinter}, {IDC_OPT_LOG_START, &OptionsRecord::logStart},
    {IDC_OPT_LOG_STOP, &OptionsRecord::logStop},
};

// The check boxes change the record at each click, while the file name is read only when the page
// is left or OK is pressed.
INT_PTR CALLBACK LoggingPageProc(HWND page, UINT msg, WPARAM wp, LPARAM lp) {
    OptionsRecord& o = Options();
    switch (msg) {
    case WM_INITDIALOG:
        InitPage(page, kLoggingTexts);
        SendDlgItemMessageA(page, IDC_OPT_LOG_FILE, EM_LIMITTEXT, kPathChars - 1, 0);
        SetDlgItemTextA(page, IDC_OPT_LOG_FILE, o.logFile);
        for (const FlagBox& b : kLogBoxes) Check(page, b.control, o.*b.flag);
        return TRUE;
    case WM_COMMAND:
        if (HIWORD(wp) == BN_CLICKED)
            for (const FlagBox& b : kLogBoxes)
                if (b.control == LOWORD(wp)) Toggle(o.*b.flag);
        return TRUE;
    case WM_NOTIFY:
        // The second call is reached only when the first did not give PSN_KILLACTIVE. Returning
        // FALSE afterwards lets the sheet leave the page or close.
        if (SheetNotice(lp) == PSN_KILLACTIVE || SheetNotice(lp) == PSN_APPLY)
            ReadText(page, IDC_OPT_LOG_FILE, o.logFile, sizeof o.logFile);
        return FALSE;
    default: return FALSE;
    }
}

// ---- Page 3: options and the counter reset schedule ----
const FlagBox kOptionBoxes[] = {
    {IDC_OPT_SORT_BY_NAME, &OptionsRecord::sortFieldByName},
    {IDC_OPT_ACTIVATE_SPOOLER, &OptionsRecord::activateSpooler},
    {IDC_OPT_PRINT_TO_MANY, &OptionsRecord::printToMany},
    {IDC_OPT_PRINTER_ALIAS, &OptionsRecord::displayPrinterAlias},
    {IDC_OPT_DIFF_PRINTERS, &OptionsRecord::allowPrintToDiffPrinters},
    {IDC_OPT_NO_REMEMBER_QTY, &OptionsRecord::doNotRememberPrintQty},
    {IDC_OPT_SKIP_FNC, &OptionsRecord::skipCode128FncWhenCopy},
};

void AddItem(HWND page, int id, const std::string& text) {
    SendDlgItemMessageA(page, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// Row and number differ by first: hours start at 0, so hour 7 is row 7, but days start at 1, so
// day 7 is row 6. Numbers below 10 get a leading zero.
void FillNumbers(HWND page, int id, int first, int last) {
    char text[8];
    for (int n = first; n <= last; ++n) {
        std::snprintf(text, sizeof text, "%02d", n);
        AddItem(page, id, text);
    }
}

// Weekly shows the weekday, monthly the day, yearly the day and the month. Daily shows none of
// them, and neither does a list without a choice, which reports -1.
void ShowScheduleControls(HWND page) {
    const LRESULT interval = SendDlgItemMessageA(page, IDC_OPT_RESET_INTERVAL, CB_GETCURSEL, 0, 0);
    const bool weekly = interval == kIntervalWeekly, monthly = interval == kIntervalMonthly,
               yearly = interval == kIntervalYearly;
    ShowWindow(GetDlgItem(page, IDC_OPT_RESET_WEEKDAY), weekly ? SW_SHOW : SW_HIDE);
    ShowWindow(GetDlgItem(page, IDC_OPT_DAY_LABEL), monthly || yearly ? SW_SHOW : SW_HIDE);
    ShowWindow(GetDlgItem(page, IDC_OPT_RESET_DAY), monthly || yearly ? SW_SHOW : SW_HIDE);
    ShowWindow(GetDlgItem(page, IDC_OPT_RESET_MONTH), yearly ? SW_SHOW : SW_HIDE);
}

void ShowDefaultBarcode(HWND page) {
    const LRESULT chosen = SendDlgItemMessageA(page, IDC_OPT_BARCODE_LIST, LB_GETCURSEL, 0, 0);
    // No selection gives a negative row; the stored code and the shown name then stay as they are.
    if (chosen < 0 || chosen >= kDefaultBarcodes) return;
    SetDlgItemTextA(page, IDC_OPT_BARCODE_NAME, kDefaultBarcodeList[chosen].name);
    Options().defaultBarcode = static_cast<std::uint32_t>(kDefaultBarcodeList[chosen].code);
}

// The order matters: the lists must have their rows before a row can be selected, and the schedule
// controls come last because their visibility is read from the interval list.
void InitOptionsPage(HWND page) {
    InitPage(page, kOptionsTexts);
    OptionsRecord& o = Options();
    for (const FlagBox& b : kOptionBoxes) Check(page, b.control, o.*b.flag);
    OSVERSIONINFOA version{};
    version.dwOSVersionInfoSize = sizeof version;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    // The box is only hidden on NT-based Windows. Its flag keeps the stored value, and the rest of
    // the page works as usual.
    if (GetVersionExA(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_NT)
        ShowWindow(GetDlgItem(page, IDC_OPT_ACTIVATE_SPOOLER), SW_HIDE);
#pragma GCC diagnostic pop
    for (const DefaultBarcodeEntry& e : kDefaultBarcodeList) {
        const LRESULT at = SendDlgItemMessageA(page, IDC_OPT_BARCODE_LIST, LB_ADDSTRING, 0,
                                               reinterpret_cast<LPARAM>(e.name));
        // The row comes from the list box's own answer. A stored code that is not in the table
        // leaves the list without a selection and the name field untouched.
        if (e.code == static_cast<int>(o.defaultBarcode)) {
            SendDlgItemMessageA(page, IDC_OPT_BARCODE_LIST, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
            SetDlgItemTextA(page, IDC_OPT_BARCODE_NAME, e.name);
        }
    }
    FillNumbers(page, IDC_OPT_RESET_HOUR, 0, 23);
    FillNumbers(page, IDC_OPT_RESET_MINUTE, 0, 59);
    for (int i = 0; i < 4; ++i) AddItem(page, IDC_OPT_RESET_INTERVAL, LangText(kTextDaily + i, kIntervalDefaults[i]));
    FillNumbers(page, IDC_OPT_RESET_DAY, 1, 31);
    for (int i = 0; i < 12; ++i) AddItem(page, IDC_OPT_RESET_MONTH, LangText(kTextJanuary + i, kMonthDefaults[i]));
    for (int i = 0; i < 7; ++i) AddItem(page, IDC_OPT_RESET_WEEKDAY, LangText(kWeekdayTexts[i], kWeekdayDefaults[i]));
    SettingsToDialog("Options", page, SettingsTable());
    // Day and month are counted from 1: a stored 0 shows no choice.
    SendDlgItemMessageA(page, IDC_OPT_RESET_DAY, CB_SETCURSEL, static_cast<WPARAM>(static_cast<int>(o.day) - 1), 0);
    SendDlgItemMessageA(page, IDC_OPT_RESET_MONTH, CB_SETCURSEL, static_cast<WPARAM>(static_cast<int>(o.month) - 1),
                        0);
    ShowScheduleControls(page);
}

// Day and month are taken from the rows after DialogToSettings has run, so the values computed
// here are the ones that stay. Row 4 of the day list is stored as day 5.
void ApplyOptionsPage(HWND page) {
    OptionsRecord& o = Options();
    DialogToSettings("Options", page, SettingsTable());
    // A box without a choice gives 1.
    auto fromOne = [page](int id) {
        const LRESULT chosen = SendDlgItemMessageA(page, id, CB_GETCURSEL, 0, 0);
        return static_cast<std::uint32_t>(chosen < 0 ? 1 : chosen + 1);
    };
    o.day = fromOne(IDC_OPT_RESET_DAY);
    o.month = fromOne(IDC_OPT_RESET_MONTH);
}

INT_PTR CALLBACK OptionsPageProc(HWND page, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_INITDIALOG: InitOptionsPage(page); return TRUE;
    case WM_COMMAND: {
        const int id = LOWORD(wp), code = HIWORD(wp);
        if (code == BN_CLICKED)
            for (const FlagBox& b : kOptionBoxes)
                if (b.control == id) Toggle(Options().*b.flag);
        // A double click is handled like a change of selection, and setting the same code twice
        // does no harm.
        if (id == IDC_OPT_BARCODE_LIST && (code == LBN_SELCHANGE || code == LBN_DBLCLK)) ShowDefaultBarcode(page);
        if (id == IDC_OPT_RESET_INTERVAL && code == CBN_SELCHANGE) ShowScheduleControls(page);
        return TRUE;
    }
    case WM_NOTIFY:
        // The schedule is read only on PSN_APPLY. Switching to another page does not destroy this
        // one, so its controls still hold the choices when OK is pressed.
        if (SheetNotice(lp) == PSN_APPLY) ApplyOptionsPage(page);
        return FALSE;
    default: return FALSE;
    }
}

// ---- Page 4: directories ----
INT_PTR CALLBACK DirectoriesPageProc(HWND page, UINT msg, WPARAM, LPARAM lp) {
    OptionsRecord& o = Options();
    switch (msg) {
    case WM_INITDIALOG:
        InitPage(page, kDirectoryTexts);
        for (int id : {IDC_OPT_GRAPHIC_DIR, IDC_OPT_LABEL_DIR})
            SendDlgItemMessageA(page, id, EM_LIMITTEXT, kPathChars - 1, 0);
        SetDlgItemTextA(page, IDC_OPT_GRAPHIC_DIR, o.graphicDirectory);
        SetDlgItemTextA(page, IDC_OPT_LABEL_DIR, o.labelDirectory);
        return TRUE;
    case WM_NOTIFY:
        // Both paths are stored when the page is left and again on OK, so an edit made after
        // returning to the page is picked up too.
        if (SheetNotice(lp) == PSN_KILLACTIVE || SheetNotice(lp) == PSN_APPLY) {
            ReadText(page, IDC_OPT_GRAPHIC_DIR, o.graphicDirectory, sizeof o.graphicDirectory);
            ReadText(page, IDC_OPT_LABEL_DIR, o.labelDirectory, sizeof o.labelDirectory);
        }
        return FALSE;
    default: return FALSE;
    }
}

// ---- Page 5: dialog colours ----
ColorButtonEntry g_colourButtons[kDialogColours + 1];

INT_PTR CALLBACK ColorsPageProc(HWND page, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_INITDIALOG:
        InitPage(page, kColourTexts);
        for (int i = 0; i < kDialogColours; ++i) {
            // Brushes are made only when the slot is empty, from the colour the record holds at
            // that moment.
            if (!g_sheet.brushes[i]) g_sheet.brushes[i] = CreateSolidBrush(*DialogColour(i));
            // The entry keeps the address of the brush slot, not the brush. When ChooseDialogColor
            // puts a new brush in the slot, the next draw finds it there.
            g_colourButtons[i] = ColorButtonEntry{IDC_OPT_COLOR_FIRST + i, &g_sheet.brushes[i], nullptr};
        }
        // The entry with control -1 marks the end of the table, which is why the array has one
        // place more than there are colours.
        g_colourButtons[kDialogColours] = ColorButtonEntry{-1, nullptr, nullptr};
        SettingsToDialog("Color", page, SettingsTable());
        SetFocus(GetDlgItem(page, IDC_OPT_COLOR_FIRST));
        // FALSE tells Windows that the page has set the focus itself; TRUE would move it to the
        // default control.
        return FALSE;
    case WM_DRAWITEM:
        return DrawColorButton(page, *reinterpret_cast<const DRAWITEMSTRUCT*>(lp), g_colourButtons, false);
    case WM_COMMAND: {
        const int id = LOWORD(wp);
        if (HIWORD(wp) == BN_CLICKED && id >= IDC_OPT_COLOR_FIRST && id <= IDC_OPT_COLOR_LAST) {
            const int i = id - IDC_OPT_COLOR_FIRST;
            // The colour goes into the options record at once; only the saved copy brings the old
            // one back on Cancel.
            ChooseDialogColor(page, id, DialogColour(i), &g_sheet.brushes[i]);
        }
        return TRUE;
    }
    case WM_NOTIFY:
        if (SheetNotice(lp) == PSN_APPLY) DialogToSettings("Color", page, SettingsTable());
        return FALSE;
    default: return FALSE;
    }
}

// ---- Page 6: database server names ----
struct TextEdit {
    // The text pointer leads into the options record itself, and size counts the closing zero
    // byte.
    int control;
    char* text;
    int size;
};

// The sizes are constants instead of sizeof, so they must not exceed the record's arrays: ReadText
// writes up to that many bytes. Changing an array in the record means checking its constant here.
void DatabaseEdits(TextEdit (&edits)[3]) {
    OptionsRecord& o = Options();
    edits[0] = {IDC_OPT_SERVER_PROGRAM, o.serverProgram, kServerProgramChars};
    edits[1] = {IDC_OPT_SERVER_NAME, o.serverName, kServerNameChars};
    edits[2] = {IDC_OPT_SERVER_TOPIC, o.serverTopic, kServerNameChars};
}

INT_PTR CALLBACK DatabasePageProc(HWND page, UINT msg, WPARAM, LPARAM lp) {
    TextEdit edits[3];
    DatabaseEdits(edits);
    switch (msg) {
    case WM_INITDIALOG:
        InitPage(page, kDatabaseTexts);
        for (const TextEdit& e : edits) {
            SendDlgItemMessageA(page, e.control, EM_LIMITTEXT, static_cast<WPARAM>(e.size - 1), 0);
            SetDlgItemTextA(page, e.control, e.text);
        }
        // InitPage has already given these two labels their texts from kDatabaseTexts. A text
        // found here replaces it, while a missing or empty one leaves the first in place.
        for (const auto& label : {std::pair<int, int>{IDC_OPT_SERVER_NAME_LABEL, kTextServerNameLabel},
                                  std::pair<int, int>{IDC_OPT_SERVER_TOPIC_LABEL, kTextServerTopicLabel}}) {
            char text[kLabelTextChars + 1] = {};
            if (LoadDisplayString(Program().instance, label.second, text, sizeof text) > 0 && text[0])
                SetDlgItemTextA(page, label.first, text);
        }
        return TRUE;
    case WM_NOTIFY:
        if (SheetNotice(lp) == PSN_KILLACTIVE || SheetNotice(lp) == PSN_APPLY)
            for (const TextEdit& e : edits) ReadText(page, e.control, e.text, e.size);
        return FALSE;
    default: return FALSE;
    }
}

// ---- Page 7: format characters ----
INT_PTR CALLBACK FormatPageProc(HWND page, UINT msg, WPARAM, LPARAM lp) {
    char* chars = Options().maskChars;
    switch (msg) {
    case WM_INITDIALOG:
        InitPage(page, kFormatTexts);
        for (int i = 0; i < kFormatChars; ++i) {
            SendDlgItemMessageA(page, IDC_OPT_FORMAT_FIRST + i, EM_LIMITTEXT, 1, 0);
            // maskChars is handled as single characters, not as a string, so each one gets its own
            // closing zero byte for the edit control. A stored zero byte shows as an empty edit.
            const char text[2] = {chars[i], '\0'};
            SetDlgItemTextA(page, IDC_OPT_FORMAT_FIRST + i, text);
        }
        return TRUE;
    case WM_NOTIFY:
        if (SheetNotice(lp) == PSN_KILLACTIVE || SheetNotice(lp) == PSN_APPLY)
            for (int i = 0; i < kFormatChars; ++i) {
                char text[4] = {};
                GetDlgItemTextA(page, IDC_OPT_FORMAT_FIRST + i, text, sizeof text);
                chars[i] = text[0];  // an emptied edit stores a zero byte
            }
        return FALSE;
    default: return FALSE;
    }
}

struct PageEntry {
    const char* titleDefault;
    int titleText;
    const char* templateName;  // null ends the table
    DLGPROC proc;
};
// The row order is the order of the tabs, and the sheet opens on the first. The row with a null
// template name ends the loop in OptionsDialog, so it must stay last.
const PageEntry kPageTable[kPages + 1] = {
    {"View modes", IDS_SETUP_VIEWMODE, "DIALOG_VIEW", ViewPageProc},
    {"Logging", IDS_SETUP_LOGGING, "LOGGING", LoggingPageProc},
    {"Options", IDS_SETUP_OPTIONS, "OPTIONS", OptionsPageProc},
    {"Directories", IDS_SETUP_DIRECTORIES, "DIRECTORIES", DirectoriesPageProc},
    {"Colors", IDS_SETUP_COLORS, "COLORS", ColorsPageProc},
    {"Database", IDS_SETUP_DATABASE, "DIALOG_DATABASE", DatabasePageProc},
    {"Format characters", IDS_SETUP_FORMCHAR, "DIALOG_FORMAT", FormatPageProc},
    {nullptr, 0, nullptr, nullptr},
};

// Clears each slot after freeing it, because the colours page keeps a brush that is already there;
// a stale handle would otherwise be used when the sheet opens next time.
void FreeSheetBrushes() {
    for (HBRUSH& b : g_sheet.brushes) {
        if (b) DeleteObject(b);
        b = nullptr;
    }
}

// After OK: each view flag the pages changed is shown through its view
// command (which flips it), the WIN.INI spooler key is written only when
// its option changed, and the unit goes to the view.
void ApplyConfirmedOptions(HWND owner) {
    OptionsRecord& o = Options();
    const OptionsRecord& before = g_sheet.before;
    // The view commands belong to the main window; the sheet's owner stands in for it when there
    // is none.
    HWND main = App().mainWindow ? App().mainWindow : owner;
    for (const FlagBox& v : kViewCommands) {
        if (o.*v.flag == before.*v.flag) continue;
        // The command flips the flag, so it has to start from the old value. If the grid was 0 and
        // the page made it 1, the flag goes back to 0 here and the command turns it into 1;
        // without this step the command would undo the choice.
        o.*v.flag = before.*v.flag;
        SendMessageA(main, WM_COMMAND, static_cast<WPARAM>(v.control), 0);
    }
    if (o.activateSpooler != before.activateSpooler)
        WriteProfileStringA("Windows", "Spooler", o.activateSpooler ? "Yes" : "No");
    // Worked out from the new schedule, and before the settings are written, as are the flags
    // above: SendMessageA returns only after the command has been handled.
    o.resetTime = NextResetTime(o, 0);
    WriteOptionSettings(LabelIniPath().c_str());
    // Compared with the unit the view uses now, not with the saved copy, so the rulers are left
    // alone when they already show the chosen unit.
    if (o.unit != App().unit) SetViewUnit(main, o.unit);
}

}  // namespace

// Returns 1 when a different colour was chosen and 0 after Cancel or when the same colour was
// picked; colour and brush then stay untouched. On a change the caller's brush is replaced, so
// *brush must be null or a brush the caller owns.
int ChooseDialogColor(HWND dialog, int controlId, COLORREF* colour, HBRUSH* brush) {
    COLORREF custom[kCustomColours];
    // The colour dialog needs room for 16 custom colours. The array is local, so custom colours
    // the user mixes are gone at the next call.
    for (COLORREF& c : custom) c = RGB(255, 255, 255);
    CHOOSECOLORA cc{};
    cc.lStructSize = sizeof cc;
    cc.hwndOwner = dialog;
    cc.rgbResult = *colour;
    cc.lpCustColors = custom;
    cc.Flags = CC_RGBINIT;
    if (!ChooseColorA(&cc) || cc.rgbResult == *colour) return 0;
    *colour = cc.rgbResult;
    // The old brush is freed before its handle is overwritten, or it would leak with every change.
    if (*brush) DeleteObject(*brush);
    *brush = CreateSolidBrush(*colour);
    InvalidateRect(GetDlgItem(dialog, controlId), nullptr, TRUE);
    return 1;
}

// Stores the unit first and then refreshes what shows it: ruler corner, rulers, status bar and
// field status. The status bar is switched only while it is shown.
void SetViewUnit(HWND window, std::uint32_t unit) {
    AppState& app = App();
    app.unit = unit;
    Ports().view->SetRulerCornerText(GetUnitName());
    // With the grid on, the whole window is redrawn; without it, redrawing the rulers is enough.
    if (Options().showGrid) InvalidateRect(window, nullptr, TRUE);
    else Ports().view->InvalidateRulers();
    if (Shell().statusBarShown) SbSetEuropeTimeFormat(app.unit == kUnitMillimetre);
    RefreshFieldStatus();
}

int OptionsDialog(HWND owner) {
    // The sheet gets pointers into these strings, so they must live until PropertySheetA returns.
    // The fixed array also keeps them from moving while the pages are filled in.
    std::string titles[kPages];
    PROPSHEETPAGEA pages[kPages] = {};
    int count = 0;
    for (; kPageTable[count].templateName; ++count) {
        const PageEntry& e = kPageTable[count];
        titles[count] = LangText(e.titleText, e.titleDefault);
        PROPSHEETPAGEA& p = pages[count];
        p.dwSize = sizeof p;
        p.dwFlags = PSP_USETITLE;
        p.hInstance = Program().instance;
        p.pszTemplate = e.templateName;
        p.pfnDlgProc = e.proc;
        p.pszTitle = titles[count].c_str();
    }
    if (count == 0) {
        MessageBoxA(owner, "No Pages", "Property Pages", MB_OK);
        return 0;
    }
    // The settings file is read before the copy is taken, so Cancel returns to what the record
    // held after this read, not to its state before the dialog was opened.
    ReadOptionSettings(LabelIniPath().c_str());
    g_sheet.before = Options();
    // The flag lives on between calls and has to be cleared, or an earlier OK would count for this
    // sheet.
    g_sheet.confirmed = false;
    PROPSHEETHEADERA header{};
    header.dwSize = sizeof header;
    // PSH_NOAPPLYNOW removes the Apply button, so PSN_APPLY can only come from OK and confirmed
    // means exactly that. PSH_PROPSHEETPAGE makes the sheet read the pages array through ppsp.
    header.dwFlags = PSH_PROPSHEETPAGE | PSH_PROPTITLE | PSH_USEHICON | PSH_NOAPPLYNOW;
    header.hwndParent = owner;
    header.hInstance = Program().instance;
    header.hIcon = Program().icon;
    header.pszCaption = "Tagmaro";
    header.nPages = static_cast<UINT>(count);
    header.nStartPage = 0;
    header.ppsp = pages;
    INT_PTR result = 0;
    {
        // The scope object lives in its own block, so it ends as soon as the sheet closes and does
        // not cover the work done after OK.
        NestedDialogScope nested;
        result = PropertySheetA(&header);
    }
    // Comes before the two ways out, so the brushes are freed after Cancel and after OK alike.
    FreeSheetBrushes();
    // The flag tells OK from Cancel. A result of 0 is not treated as Cancel, and a negative one
    // means the sheet failed, which restores the record just the same.
    if (result < 0 || !g_sheet.confirmed) {
        // Cancel: nothing the pages changed stays.
        Options() = g_sheet.before;
        return 0;
    }
    ApplyConfirmedOptions(owner);
    return 1;
}

void SetupCommand(HWND window) {
    ProgramInfo& p = Program();
    // The icon has to be in Program() before the call, because OptionsDialog takes the sheet's
    // icon from there.
    p.icon = LoadIconA(p.instance, "0Label");
    OptionsDialog(window);
    if (p.icon) DestroyIcon(p.icon);
    p.icon = nullptr;
    // The shared dialog colours are released and built again after every run, whatever
    // OptionsDialog returned, so dialogs opened later use the colours now in the record.
    FreeDialogColors();
    BuildDialogColors();
}

}  // namespace tg
