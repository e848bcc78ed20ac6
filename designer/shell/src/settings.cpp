// The settings table and its engine, and the label.ini keys read and
// written one by one with the profile functions.
#include "tg_settings.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "tg_app_state.h"
#include "tg_calendar.h"
#include "tg_clock.h"
#include "tg_inimem.h"
#include "tg_seam.h"
#include "tg_utils.h"

namespace tg {
namespace {

// The table rows, the view key list and the accessors all point into these file-wide records. A
// change made through Options() or Toolbars() is therefore what the next write sees, with no copy
// to refresh.
OptionsRecord g_options;
ToolbarLayout g_toolbars;
MainWindowRect g_windowRect;
RecentFileList g_recent;
Seam<SettingsView> g_view{"SettingsView"};

// A row's default is one integer-sized field that holds either a number or the address of a string
// literal, and the row's type decides which. Literals live as long as the program, so the stored
// address stays good. DefText may be used only on rows whose default was made with Text, such as
// text, character and colour rows.
std::uintptr_t Text(const char* s) { return reinterpret_cast<std::uintptr_t>(s); }
const char* DefText(const SettingEntry& e) { return reinterpret_cast<const char*>(e.def); }

// Each row gives section, key, type, variable, size, default, first control and last control. Size
// matters only to kSetText, where it is the capacity of the buffer, and last control only to
// kSetRadio. The type must match the real width of the variable, because the engine casts the
// untyped pointer by type alone.
const SettingEntry* BuildTable() {
    OptionsRecord& o = g_options;
    static const SettingEntry table[] = {
        {"Database", "ServerProgram", kSetText, o.serverProgram, 200, Text(""), 0, 0},
        {"DDEserver", "ServerName", kSetText, o.serverName, 80, Text(""), 0, 0},
        {"DDEserver", "ServerTopic", kSetText, o.serverTopic, 80, Text(""), 0, 0},
        {"FormatCharacters", "FORMCHAR_ACCEPTALL", kSetChar, &o.maskChars[0], 0, Text("_"), 0, 0},
        {"FormatCharacters", "FORMCHAR_ALPHANUM", kSetChar, &o.maskChars[1], 0, Text("\\"), 0, 0},
        {"FormatCharacters", "FORMCHAR_UPPERCASE", kSetChar, &o.maskChars[2], 0, Text("|"), 0, 0},
        {"FormatCharacters", "FORMCHAR_SIGNEDDECDIGIT", kSetChar, &o.maskChars[3], 0, Text("~"), 0, 0},
        {"FormatCharacters", "FORMCHAR_DECDIGIT", kSetChar, &o.maskChars[4], 0, Text("^"), 0, 0},
        {"VIEW", "ViewMode", kSetText, o.viewMode, 40, Text(""), 0, 0},
        {"VIEW", "ShowCoordinates", kSetInt, &o.showCoordinates, 0, 0, 0, 0},
        {"VIEW", "ShowCrossHair", kSetInt, &o.showCrossHair, 0, 0, 0, 0},
        {"VIEW", "ShowGrid", kSetInt, &o.showGrid, 0, 0, 0, 0},
        {"VIEW", "ShowRuler", kSetInt, &o.showRuler, 0, 0, 0, 0},
        {"VIEW", "ShowFieldStatus", kSetInt, &o.showFieldStatus, 0, 0, 0, 0},
        {"VIEW", "ShowFieldBorder", kSetInt, &o.showFieldBorder, 0, 0, 0, 0},
        {"VIEW", "CommandToolbar", kSetInt, &o.commandToolbar, 0, 0, 0, 0},
        {"VIEW", "ViewToolbar", kSetInt, &o.viewToolbar, 0, 0, 0, 0},
        {"VIEW", "ViewDocked", kSetInt, &o.viewDocked, 0, 0, 0, 0},
        {"VIEW", "CommandDocked", kSetInt, &o.commandDocked, 0, 0, 0, 0},
        {"VIEW", "SaveScreenPos", kSetInt, &o.saveScreenPos, 0, 0, 0, 0},
        {"VIEW", "Metric", kSetInt, &o.metric, 0, 0, 0, 0},
        {"VIEW", "WindowlikeToolbar", kSetInt, &o.windowlikeToolbar, 0, 0, 0, 0},
        {"Logging", "LogFile", kSetText, o.logFile, 260, Text(""), 0, 0},
        {"Logging", "LogPrint", kSetInt, &o.logPrint, 0, 0, 0, 0},
        {"Logging", "LogVarFields", kSetInt, &o.logVarFields, 0, 0, 0, 0},
        {"Logging", "LogPrinter", kSetInt, &o.logPrinter, 0, 0, 0, 0},
        {"Logging", "LogStart", kSetInt, &o.logStart, 0, 0, 0, 0},
        {"Logging", "LogStop", kSetInt, &o.logStop, 0, 0, 0, 0},
        {"Logging", "AutoSaveInterval", kSetInt, &o.autoSaveInterval, 0, 0, 0, 0},
        {"Options", "SortFieldByName", kSetInt, &o.sortFieldByName, 0, 0, 0, 0},
        {"Options", "DefaultBarcode", kSetInt, &o.defaultBarcode, 0, 101, 0, 0},
        {"Options", "ActivateSpooler", kSetInt, &o.activateSpooler, 0, 1, 0, 0},
        {"Options", "AlwaysAllowProgramExit", kSetInt, &o.alwaysAllowProgramExit, 0, 1, 0, 0},
        {"Options", "AlwaysRequireEditPassword", kSetInt, &o.alwaysRequireEditPassword, 0, 0, 0, 0},
        {"Options", "DisplayPrinterAlias", kSetInt, &o.displayPrinterAlias, 0, 0, 0, 0},
        {"Options", "AllowPrintToDiffPrinters", kSetInt, &o.allowPrintToDiffPrinters, 0, 0, 0, 0},
        {"Options", "DoNotRememberPrintQty", kSetInt, &o.doNotRememberPrintQty, 0, 0, 0, 0},
        {"Options", "SkipCode128FncWhenCopy", kSetInt, &o.skipCode128FncWhenCopy, 0, 1, 0, 0},
        {"Options", "PrintToMany", kSetInt, &o.printToMany, 0, 0, 0, 0},
        {"Options", "EnableMirror", kSetInt, &o.enableMirror, 0, 0, 0, 0},
        {"Options", "Alwaysalloweditlabel", kSetInt, &o.alwaysAllowEditLabel, 0, 0, 0, 0},
        {"Options", "ResetInterval", kSetListIndex, &o.resetInterval, 0, 0, 6048, 0},
        {"Options", "Hour", kSetListIndex, &o.hour, 0, 0, 6053, 0},
        {"Options", "Minute", kSetListIndex, &o.minute, 0, 0, 6052, 0},
        {"Options", "Weekday", kSetListIndex, &o.weekday, 0, 0, 6054, 0},
        {"Options", "Day", kSetListIndex, &o.day, 0, 0, 6055, 0},
        {"Options", "Month", kSetListIndex, &o.month, 0, 0, 6056, 0},
        {"NextResetCounterTime", "ResetTime", kSetInt, &o.resetTime, 0, 0, 0, 0},
        {"Color", "DialogBackground", kSetColor, &o.dialogBackground, 0, Text("RGB(192,192,192)"), 0, 0},
        {"Color", "Dialog2Background", kSetColor, &o.dialog2Background, 0, Text("RGB(255,255,128)"), 0, 0},
        {"Color", "PrintStatusText", kSetColor, &o.printStatusText, 0, Text("RGB(255,0,0)"), 0, 0},
        {"Color", "StartupDialogBackground", kSetColor, &o.startupDialogBackground, 0, Text("RGB(0,0,255)"), 0, 0},
        {"Color", "StartupDialogText", kSetColor, &o.startupDialogText, 0, Text("RGB(255,255,0)"), 0, 0},
        {"Color", "DefaultDialogBackground", kSetFlag, &o.defaultDialogBackground, 0, 1, 6105, 0},
        {"Color", "DefaultDialog2Background", kSetFlag, &o.defaultDialog2Background, 0, 1, 6106, 0},
        {"Color", "DefaultPrintStatusText", kSetFlag, &o.defaultPrintStatusText, 0, 1, 6107, 0},
        {"Color", "DefaultStartupDialogBackground", kSetFlag, &o.defaultStartupDialogBackground, 0, 1, 6108, 0},
        {"Color", "DefaultStartupDialogText", kSetFlag, &o.defaultStartupDialogText, 0, 1, 6109, 0},
        {nullptr, nullptr, 0, nullptr, 0, 0, 0, 0},
    };
    // The extra row is the null terminator, whose empty section ends the loops over a table.
    // Adding or removing a setting means changing kSettingsTableRows too, or the build stops here.
    static_assert(sizeof table / sizeof table[0] == kSettingsTableRows + 1, "settings rows");
    return table;
}

// A null section selects the whole table. Section names are compared without regard to case, as
// the profile functions do.
bool Selected(const SettingEntry& e, const char* section) {
    return !section || lstrcmpiA(e.section, section) == 0;
}

// The fallback belongs to the caller: reading from the file passes the row's default, while
// reading from a dialog passes 1.
int ParseDecimal(const char* text, int def) {
    int ok = 0;
    int v = ParseSignedInt(text, &ok);
    return ok ? v : def;
}

// kSetByte writes a single byte, so 300 would be kept as 44. The other integer types write four
// bytes, which would overrun a one-byte variable whose row carried the wrong type.
void StoreInt(const SettingEntry& e, int v) {
    if (e.type == kSetByte)
        *static_cast<std::uint8_t*>(e.variable) = static_cast<std::uint8_t>(v);
    else
        *static_cast<std::int32_t*>(e.variable) = v;
}

int LoadInt(const SettingEntry& e) {
    if (e.type == kSetByte) return *static_cast<const std::uint8_t*>(e.variable);
    return *static_cast<const std::int32_t*>(e.variable);
}

// ParseColorText leaves its output alone on failure, so starting from 0 makes a default that does
// not parse come out as black.
COLORREF DefaultColor(const SettingEntry& e) {
    COLORREF c = 0;
    ParseColorText(DefText(e), &c);
    return c;
}

// Takes one value from the file already held in memory and converts it by type. IniMemGetString is
// given no path, so IniMemLoad has to succeed first; ReadSettingsTable sees to that.
void ReadEntry(const SettingEntry& e) {
    char buf[261];
    switch (e.type) {
    case kSetInt: case kSetFlag: case kSetLong: case kSetRadio: case kSetListIndex: case kSetByte: {
        char d[16];
        // The numeric default goes in as text, so a missing key and a present one take the same
        // path. For DefaultBarcode a missing key yields "101", which parses back to 101. The
        // default is passed to ParseDecimal again to cover a key that is present but not a number.
        std::snprintf(d, sizeof d, "%d", static_cast<int>(e.def));
        IniMemGetString(e.section, e.key, d, buf, 81);
        StoreInt(e, ParseDecimal(buf, static_cast<int>(e.def)));
        break;
    }
    case kSetText:
        IniMemGetString(e.section, e.key, DefText(e), static_cast<char*>(e.variable), e.size);
        break;
    case kSetChar: {
        // Only the first character of the default is offered, and only the first character of the
        // result is kept. A value that comes back empty stores 0, which FormatEntry turns back
        // into an empty string.
        char d[2] = {DefText(e)[0], 0};
        IniMemGetString(e.section, e.key, d, buf, 11);
        *static_cast<char*>(e.variable) = buf[0];
        break;
    }
    case kSetColor: {
        IniMemGetString(e.section, e.key, DefText(e), buf, sizeof buf);
        // Left unset on purpose of the conditional below: it is read only after a successful
        // parse, and a bad value falls back to the row's default colour.
        COLORREF c;
        *static_cast<COLORREF*>(e.variable) = ParseColorText(buf, &c) ? c : DefaultColor(e);
        break;
    }
    case kSetHex: {
        IniMemGetString(e.section, e.key, DefText(e), buf, sizeof buf);
        // Unlike a colour, text that is not valid hex becomes 0 and not the row's default.
        int ok = 0;
        std::uint32_t v = ParseHexValue(buf, &ok);
        *static_cast<std::uint32_t*>(e.variable) = ok ? v : 0;
        break;
    }
    default: break;
    }
}

// The reverse of ReadEntry, and its output must stay readable by it. Colours are written as
// "RGB(255,0,0)", a form ParseColorText accepts. SettingsToDialog also uses this text to fill edit
// controls.
std::string FormatEntry(const SettingEntry& e) {
    char buf[300];
    switch (e.type) {
    case kSetText: return static_cast<const char*>(e.variable);
    case kSetChar: {
        char c = *static_cast<const char*>(e.variable);
        return c ? std::string(1, c) : std::string();
    }
    case kSetColor: {
        COLORREF c = *static_cast<const COLORREF*>(e.variable);
        std::snprintf(buf, sizeof buf, "RGB(%d,%d,%d)", GetRValue(c), GetGValue(c), GetBValue(c));
        return buf;
    }
    case kSetHex:
        std::snprintf(buf, sizeof buf, "%X", *static_cast<const std::uint32_t*>(e.variable));
        return buf;
    case kSetLong:
        std::snprintf(buf, sizeof buf, "%ld", static_cast<long>(LoadInt(e)));
        return buf;
    default:
        std::snprintf(buf, sizeof buf, "%d", LoadInt(e));
        return buf;
    }
}

// The "\x01" default tells a missing key from one that is present but empty: the first returns
// false and leaves out unchanged, the second returns true with an empty string. A value longer
// than size - 1 characters is cut.
bool ReadKey(const char* section, const char* key, std::string& out, const char* iniPath, DWORD size = 260) {
    char buf[1024];
    if (size > sizeof buf) size = sizeof buf;
    GetPrivateProfileStringA(section, key, "\x01", buf, size, iniPath);
    if (std::strcmp(buf, "\x01") == 0) return false;
    out = buf;
    return true;
}

void WriteKey(const char* section, const char* key, const std::string& value, const char* iniPath) {
    WritePrivateProfileStringA(section, key, value.c_str(), iniPath);
}

// "x,y" where both parse.
bool ParsePair(const std::string& text, std::int32_t* x, std::int32_t* y) {
    // Both halves are parsed into locals before either target is written, so a pair with one bad
    // half leaves the old position whole. From "12,34" the first call puts "12" in a and returns a
    // pointer to "34" for the second.
    char a[64], b[64];
    const char* p = NextListItem(text.c_str(), a, ',', sizeof a);
    NextListItem(p, b, ',', sizeof b);
    int okA = 0, okB = 0;
    int va = ParseSignedInt(a, &okA), vb = ParseSignedInt(b, &okB);
    if (!okA || !okB) return false;
    *x = va;
    *y = vb;
    return true;
}

// The [VIEW] flag keys read and written one by one.
struct ViewFlagKey {
    const char* key;
    std::uint32_t* flag;
};
// The toolbar flags here point into g_toolbars and SaveScreenPos into g_windowRect, while the
// settings table binds the same INI keys to fields of g_options. Those keys therefore have two
// copies in memory, and whichever writer runs last decides what the file holds. The Show flags
// point at the same g_options fields as the table and have one copy.
const std::vector<ViewFlagKey>& ViewFlagKeys() {
    OptionsRecord& o = g_options;
    static const std::vector<ViewFlagKey> keys = {
        {"ShowCoordinates", &o.showCoordinates},
        {"ShowCrossHair", &o.showCrossHair},
        {"ShowGrid", &o.showGrid},
        {"ShowRuler", &o.showRuler},
        {"ShowFieldStatus", &o.showFieldStatus},
        {"ShowFieldBorder", &o.showFieldBorder},
        {"CommandToolbar", &g_toolbars.commandToolbar},
        {"ViewToolbar", &g_toolbars.viewToolbar},
        {"WindowlikeToolbar", &g_toolbars.windowlikeToolbar},
        {"ViewDocked", &g_toolbars.viewDocked},
        {"CommandDocked", &g_toolbars.commandDocked},
        {"SaveScreenPos", &g_windowRect.saveScreenPos},
    };
    return keys;
}

}  // namespace

OptionsRecord& Options() { return g_options; }
ToolbarLayout& Toolbars() { return g_toolbars; }
MainWindowRect& SavedWindowRect() { return g_windowRect; }
RecentFileList& RecentFiles() { return g_recent; }

// The first five characters match the defaults of the FormatCharacters rows. The sixth has no row,
// so it is neither read from nor written to the INI file by the table. The cast on 0xA4 is needed
// because the value does not fit a signed char, and a braced list rejects narrowing.
void SetDefaultMaskChars(OptionsRecord& options) {
    const char chars[6] = {'_', '\\', '|', '~', '^', static_cast<char>(0xA4)};
    std::memcpy(options.maskChars, chars, sizeof chars);
}

const SettingEntry* SettingsTable() {
    static const SettingEntry* table = BuildTable();
    return table;
}

// Accepts "RGB(r,g,b)" in either case and writes the output only when the whole text is valid.
// Null text is treated as empty and refused.
bool ParseColorText(const char* text, COLORREF* out) {
    std::string t = text ? text : "";
    if (!t.empty()) CharUpperBuffA(&t[0], static_cast<DWORD>(t.size()));
    std::size_t open = t.find('(');
    if (open == std::string::npos || t.compare(0, open, "RGB") != 0) return false;
    std::size_t p = open + 1;
    int v[3];
    // Spaces are allowed before a number but not after it: "RGB(1, 2,3)" passes and "RGB(1 ,2,3)"
    // fails. At most four digits are taken, so n cannot overflow. "0255" gives 255, while "00255"
    // stops after 0025 and fails because the next character is a 5 and not a comma.
    for (int i = 0; i < 3; ++i) {
        while (p < t.size() && t[p] == ' ') ++p;
        std::size_t start = p;
        int n = 0;
        while (p < t.size() && IsDecimalDigit(static_cast<unsigned char>(t[p])) && p - start < 4)
            n = n * 10 + (t[p++] - '0');
        if (p == start || n > 255) return false;
        v[i] = n;
        char want = i < 2 ? ',' : ')';
        if (p >= t.size() || t[p] != want) return false;
        ++p;
    }
    // Anything after the closing bracket, even a space, makes the text invalid.
    if (p != t.size()) return false;
    *out = RGB(v[0], v[1], v[2]);
    return true;
}

int ReadSettingsTable(const char* iniPath, const SettingEntry* table, const char* section) {
    // On a failed load no variable is touched, so the rows' defaults are not applied either.
    // Callers that need defaults in that case must have set them beforehand.
    if (!IniMemLoad(iniPath)) return 0;
    for (const SettingEntry* e = table; e->section; ++e)
        if (Selected(*e, section)) ReadEntry(*e);
    IniMemRelease();
    return 1;
}

// Loads the file, changes the selected keys in memory and saves it back, so keys outside the table
// or the chosen section are not dropped.
int WriteSettingsTable(const char* iniPath, const SettingEntry* table, const char* section) {
    // A missing file counts as empty; one that exists but cannot be read
    // is left alone rather than replaced by the table's keys alone.
    if (!IniMemLoad(iniPath) && GetFileAttributesA(iniPath) != INVALID_FILE_ATTRIBUTES) return 0;
    int r = 1;
    bool setAny = false;
    for (const SettingEntry* e = table; e->section; ++e) {
        if (!Selected(*e, section)) continue;
        // A failed set ends the loop and fixes the result at 0, but control still reaches
        // IniMemSave below.
        if (!IniMemSetString(e->section, e->key, FormatEntry(*e).c_str())) {
            r = 0;
            break;
        }
        setAny = true;
    }
    // A file that could not be written is reported too.
    if (!IniMemSave(iniPath) && setAny) r = 0;
    return r;
}

// Calls f(entry, control id) for the entries of the section that have a
// control; 1 when the section has an entry at all.
template <class F>
int ForBoundEntries(const char* section, const SettingEntry* table, F f) {
    int found = 0;
    for (const SettingEntry* e = table; e->section; ++e) {
        if (!Selected(*e, section)) continue;
        found = 1;
        // A first control of 0 means the row has no control on a dialog. Such rows, like those of
        // the Database section, still make the result 1.
        if (e->firstControl) f(e, static_cast<int>(e->firstControl));
    }
    return found;
}

int SettingsToDialog(const char* section, HWND dlg, const SettingEntry* table) {
    return ForBoundEntries(section, table, [dlg](const SettingEntry* e, int id) {
        char buf[300];
        switch (e->type) {
        // The final TRUE makes the control show the number as signed, so -5 appears as "-5"
        // despite the cast to UINT.
        case kSetInt: SetDlgItemInt(dlg, id, static_cast<UINT>(LoadInt(*e)), TRUE); break;
        case kSetFlag: CheckDlgButton(dlg, id, LoadInt(*e) ? BST_CHECKED : BST_UNCHECKED); break;
        case kSetRadio: {
            // The stored value is an offset from the first button of the group. With buttons 100
            // to 103, a value of 2 picks 102; a value of 7 would give 107, beyond the last, so 100
            // is picked instead.
            int v = LoadInt(*e);
            int last = static_cast<int>(e->lastControl);
            int pick = id + v;
            if (v < 0 || pick > last) pick = id;
            CheckRadioButton(dlg, id, last, pick);
            break;
        }
        case kSetListIndex: SendDlgItemMessageA(dlg, id, CB_SETCURSEL, static_cast<WPARAM>(LoadInt(*e)), 0); break;
        case kSetColor: break;
        // Text, character, long, byte and hex rows share the file's own text form from
        // FormatEntry.
        default:
            std::snprintf(buf, sizeof buf, "%s", FormatEntry(*e).c_str());
            SetDlgItemTextA(dlg, id, buf);
            break;
        }
    });
}

// The counterpart of SettingsToDialog: it changes only the variables in memory. Writing them to
// disk takes a separate WriteSettingsTable call.
int DialogToSettings(const char* section, HWND dlg, const SettingEntry* table) {
    return ForBoundEntries(section, table, [dlg](const SettingEntry* e, int id) {
        char buf[261] = {};
        switch (e->type) {
        case kSetInt: case kSetLong: case kSetByte:
            GetDlgItemTextA(dlg, id, buf, sizeof buf);
            // An entry that does not parse as a number stores 1, whatever default the row has.
            StoreInt(*e, ParseDecimal(buf, 1));
            break;
        // Only a fully checked box gives 1; the indeterminate state of a three-state box counts as
        // 0.
        case kSetFlag: StoreInt(*e, IsDlgButtonChecked(dlg, id) == BST_CHECKED ? 1 : 0); break;
        case kSetText:
            GetDlgItemTextA(dlg, id, buf, sizeof buf);
            StrCopyN(static_cast<char*>(e->variable), buf, static_cast<int>(e->size));
            // Sets the last byte to zero whatever the copy did, so the text always ends inside its
            // buffer. This needs a size of at least 1 in each kSetText row.
            static_cast<char*>(e->variable)[e->size - 1] = 0;
            break;
        case kSetChar:
            GetDlgItemTextA(dlg, id, buf, sizeof buf);
            *static_cast<char*>(e->variable) = buf[0];
            break;
        case kSetRadio: {
            // If no button in the range is checked, the value stays 0, which stands for the first
            // button.
            int v = 0;
            for (int c = id; c <= static_cast<int>(e->lastControl); ++c)
                if (IsDlgButtonChecked(dlg, c) == BST_CHECKED) {
                    v = c - id;
                    break;
                }
            StoreInt(*e, v);
            break;
        }
        case kSetListIndex: {
            LRESULT sel = SendDlgItemMessageA(dlg, id, CB_GETCURSEL, 0, 0);
            // CB_ERR is -1 and means nothing is selected. It is stored as 0 so that the index
            // never goes negative here.
            StoreInt(*e, sel == CB_ERR ? 0 : static_cast<int>(sel));
            break;
        }
        case kSetHex: {
            GetDlgItemTextA(dlg, id, buf, sizeof buf);
            int ok = 0;
            std::uint32_t v = ParseHexValue(buf, &ok);
            *static_cast<std::uint32_t*>(e->variable) = ok ? v : 0;
            break;
        }
        // Colour rows end up here and keep their value, just as SettingsToDialog shows nothing for
        // them.
        default: break;
        }
    });
}

// WriteOptionSettings and SaveToolbarArrangement reach the user interface only through the view
// installed here.
void SetSettingsView(SettingsView* view) { g_view.Install(view); }

int ReadOptionSettings(const char* iniPath) {
    OptionsRecord& o = g_options;
    ReadSettingsTable(iniPath, SettingsTable(), nullptr);
    GetPrivateProfileStringA("Directories", "GraphicDirectory", "", o.graphicDirectory, 260, iniPath);
    GetPrivateProfileStringA("Directories", "LabelDirectory", "", o.labelDirectory, 260, iniPath);
    // Unit and view mode code are derived from fields the table has just loaded, so these lines
    // must follow ReadSettingsTable. The match is exact: any mode other than "REALSIZE", including
    // an empty one, means the whole label.
    o.unit = o.metric ? kUnitMillimetre : kUnitInch;
    o.viewModeCode = std::strcmp(o.viewMode, "REALSIZE") == 0 ? kViewRealSize : kViewWholeLabel;
    // The WIN.INI spooler key is the whole system's: only the options
    // sheet writes it, when the operator changes that option.
    return 1;
}

int WriteOptionSettings(const char* iniPath) {
    OptionsRecord& o = g_options;
    // Unit and view mode code are the masters when writing. Metric and the view mode text are
    // rebuilt from them before the table is written, so a value put straight into either of those
    // two fields is lost.
    o.metric = o.unit == kUnitMillimetre ? 1 : 0;
    std::snprintf(o.viewMode, sizeof o.viewMode, "%s", o.viewModeCode == kViewRealSize ? "REALSIZE" : "ALL");
    if (o.showRuler) {
        g_view.Get().RecreateRulers();
        g_view.Get().ShowSelectionMarks();
    } else {
        g_view.Get().HideSelectionMarks();
        g_view.Get().HideRulers();
    }
    // Both flags are put back after the table write, so the record leaves this function with the
    // values it has here, whatever the calls in between do to it.
    std::uint32_t commandToolbar = o.commandToolbar, viewToolbar = o.viewToolbar;
    g_view.Get().SetViewToolbarButton(147, o.showRuler);
    WriteSettingsTable(iniPath, SettingsTable(), nullptr);
    // The view keys write the window record's copy: it follows the sheet.
    g_windowRect.saveScreenPos = o.saveScreenPos;
    o.commandToolbar = commandToolbar;
    o.viewToolbar = viewToolbar;
    WritePrivateProfileStringA("Directories", "GraphicDirectory", o.graphicDirectory, iniPath);
    WritePrivateProfileStringA("Directories", "LabelDirectory", o.labelDirectory, iniPath);
    return 1;
}

void ReadFlagKey(const char* section, const char* key, std::uint32_t* flag, const char* iniPath,
                 const char* def) {
    // Eight characters at most are kept, and only an exact "0" counts as off. "1", "no", "00" and
    // an empty value all give 1. A missing key takes def, or "0" when def is null.
    char buf[9];
    GetPrivateProfileStringA(section, key, def ? def : "0", buf, sizeof buf, iniPath);
    *flag = std::strcmp(buf, "0") == 0 ? 0 : 1;
}

void WriteFlagKey(const char* section, const char* key, std::uint32_t value, const char* iniPath) {
    WritePrivateProfileStringA(section, key, value ? "1" : "0", iniPath);
}

// Copies one item without its spaces and returns where the next one starts. For "1 0, 20" the item
// is "10" and the result points just after the comma. At the end of the text it returns the
// terminator, so further calls give empty items and do not run past the end.
const char* NextListItem(const char* text, char* out, char separator, std::size_t outSize) {
    const char* p = SkipBlanks(text);
    std::size_t n = 0;
    while (*p && *p != separator) {
        // An item too long for the buffer is cut, but the scan goes on to the separator so the
        // next call still starts at the right place. With an outSize of 0 nothing is written.
        if (*p != ' ' && n + 1 < outSize) out[n++] = *p;
        ++p;
    }
    if (outSize) out[n] = 0;
    return *p == separator ? p + 1 : p;
}

void ParseScreenPos(const char* text) {
    MainWindowRect& r = g_windowRect;
    // The record is marked invalid and zeroed first, and the four numbers are gathered in v before
    // any is stored. A text with a bad item therefore leaves valid at 0 and an all-zero rectangle,
    // never a partly filled one. "10,20,810,620" gives left 10, top 20, right 810 and bottom 620.
    r.valid = 0;
    r.left = r.top = r.right = r.bottom = 0;
    char item[64];
    std::int32_t v[4];
    const char* p = text;
    for (int i = 0; i < 4; ++i) {
        p = NextListItem(p, item, ',', sizeof item);
        int ok = 0;
        v[i] = ParseSignedInt(item, &ok);
        if (!ok) return;
    }
    r.left = v[0];
    r.top = v[1];
    r.right = v[2];
    r.bottom = v[3];
    r.valid = 1;
}

void ReadViewSettings(const char* iniPath) {
    OptionsRecord& o = g_options;
    AppState& app = App();
    ReadFlagKey("VIEW", "SkipOpenNewScreen", &Shell().skipStartScreen, iniPath);
    ReadFlagKey("VIEW", "SkipDisplayDriverName", &o.skipDisplayDriverName, iniPath);
    ReadFlagKey("VIEW", "SmallMenu", &o.smallMenu, iniPath);
    ReadFlagKey("VIEW", "MaxiMized", &o.maxiMized, iniPath);
    char mode[41];
    GetPrivateProfileStringA("VIEW", "ViewMode", "REALSIZE", mode, sizeof mode, iniPath);
    // A missing key reads as "REALSIZE", but a text that matches neither name leaves the current
    // view mode as it was.
    if (std::strcmp(mode, "REALSIZE") == 0) app.viewMode = kViewRealSize;
    if (std::strcmp(mode, "ALL") == 0) app.viewMode = kViewWholeLabel;
    app.savedViewMode = app.viewMode;
    for (const ViewFlagKey& k : ViewFlagKeys()) ReadFlagKey("VIEW", k.key, k.flag, iniPath);
    ReadFlagKey("Options", "#SupressZero", &o.supressZero, iniPath);
    std::string pos;
    // The result can be ignored: for a missing key pos stays empty, and ParseScreenPos decides
    // from the text whether the rectangle is valid.
    ReadKey("VIEW", "ScreenPos", pos, iniPath);
    ParseScreenPos(pos.c_str());
    // A missing Metric key means millimetres here, through the "1" default. The table's default
    // for the same key is 0, which ReadOptionSettings turns into inches, so the two readers differ
    // when the key is absent.
    std::uint32_t metric = 1;
    ReadFlagKey("VIEW", "Metric", &metric, iniPath, "1");
    app.unit = metric ? kUnitMillimetre : kUnitInch;
    SaveViewFlags();
    // The flag was loaded by the ViewFlagKeys loop above, so this block has to come after it. A
    // missing or malformed key leaves the matching toolbar value as it was.
    if (g_windowRect.saveScreenPos) {
        std::string v;
        int ok = 0;
        if (ReadKey("VIEW", "CommandToolPos", v, iniPath))
            ParsePair(v, &g_toolbars.commandX, &g_toolbars.commandY);
        if (ReadKey("VIEW", "CommandToolColumns", v, iniPath)) {
            int n = ParseSignedInt(v.c_str(), &ok);
            if (ok) g_toolbars.commandColumns = n;
        }
        if (ReadKey("VIEW", "ViewToolPos", v, iniPath)) ParsePair(v, &g_toolbars.viewX, &g_toolbars.viewY);
        if (ReadKey("VIEW", "ViewToolColumns", v, iniPath)) {
            int n = ParseSignedInt(v.c_str(), &ok);
            if (ok) g_toolbars.viewColumns = n;
        }
    }
}

void SaveViewSettings(const char* iniPath) {
    AppState& app = App();
    WritePrivateProfileStringA("VIEW", "ViewMode", app.viewMode == kViewWholeLabel ? "ALL" : "REALSIZE", iniPath);
    for (const ViewFlagKey& k : ViewFlagKeys()) WriteFlagKey("VIEW", k.key, *k.flag, iniPath);
    WriteFlagKey("VIEW", "Metric", app.unit == kUnitMillimetre, iniPath);
    RECT r;
    // A minimised window reports a rectangle far off the screen, so it is not stored. The limit on
    // the left edge still lets through the slightly negative value of a maximised window: -8 is
    // saved, -200 is not. When a test fails, the ScreenPos already in the file stays.
    if (g_windowRect.saveScreenPos && app.mainWindow && IsWindow(app.mainWindow) && !IsIconic(app.mainWindow) &&
        GetWindowRect(app.mainWindow, &r) && r.left > -50) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%ld,%ld,%ld,%ld", r.left, r.top, r.right, r.bottom);
        WriteKey("VIEW", "ScreenPos", buf, iniPath);
    }
    SaveToolbarArrangement(iniPath);
}

void SaveToolbarArrangement(const char* iniPath) {
    // Both arrays are indexed by the number handed to ToolbarPlacement, 0 for the command toolbar
    // and 1 for the view toolbar, so their order must stay in step with the view.
    const char* posKeys[2] = {"CommandToolPos", "ViewToolPos"};
    const char* colKeys[2] = {"CommandToolColumns", "ViewToolColumns"};
    char buf[64];
    for (int which = 0; which < 2; ++which) {
        int x = 0, y = 0, cols = 0;
        // Placement comes from the view and not from g_toolbars. If the view gives none, the keys
        // already in the file are kept.
        if (!g_view.Get().ToolbarPlacement(which, &x, &y, &cols)) continue;
        std::snprintf(buf, sizeof buf, "%d,%d", x, y);
        WriteKey("VIEW", posKeys[which], buf, iniPath);
        std::snprintf(buf, sizeof buf, "%d", cols);
        WriteKey("VIEW", colKeys[which], buf, iniPath);
    }
}

void ReadRecentFiles(const char* iniPath) {
    // Room for "File", up to three digits and the terminator. Slot 0 is stored as File1, and a
    // missing key empties its slot.
    char key[8];
    for (int i = 0; i < kRecentFiles; ++i) {
        std::snprintf(key, sizeof key, "File%d", i + 1);
        GetPrivateProfileStringA("LastLabels", key, "", g_recent.entries[i], 260, iniPath);
    }
}

void WriteRecentFiles(const char* iniPath) {
    char key[8];
    for (int i = 0; i < kRecentFiles; ++i) {
        std::snprintf(key, sizeof key, "File%d", i + 1);
        // An empty slot is written as an empty value, which clears a path left there by an
        // earlier, longer list.
        WritePrivateProfileStringA("LastLabels", key, g_recent.entries[i], iniPath);
    }
}

void AddRecentFile(const char* path) {
    if (!path || !*path) return;
    char lower[260];
    std::snprintf(lower, sizeof lower, "%s", path);
    CharLowerA(lower);
    // Only the newest entry is compared, in lower case. Opening the same file twice in a row
    // changes nothing, but a path further down the list is added again at the top.
    if (std::strcmp(lower, g_recent.entries[0]) == 0) return;
    g_recent.changed = 1;
    // The slots lie next to each other in memory, so one move shifts them all down by one and
    // drops the oldest. The ranges overlap, which is why this is memmove.
    std::memmove(g_recent.entries[1], g_recent.entries[0], 260 * (kRecentFiles - 1));
    std::memcpy(g_recent.entries[0], lower, 260);
    // Each slot owns a fixed command number, slot 0 being 202. The text is replaced under the same
    // number, so the menu items must already exist with these numbers.
    for (HMENU menu : {Shell().editMenu, Shell().printMenu}) {
        if (!menu) continue;
        for (int i = 0; i < kRecentFiles; ++i)
            ModifyMenuA(menu, 202 + i, MF_BYCOMMAND | MF_STRING, 202 + i, g_recent.entries[i]);
    }
}

std::uint32_t MinutesSince1980(const SYSTEMTIME& t) {
    // Month, day, hour and minute all fit in a byte. The seconds are not passed on, so two times
    // within the same minute compare as equal.
    auto byte = [](WORD v) { return static_cast<std::uint8_t>(v); };
    return DateToMinutes(PackedDateTime{t.wYear, byte(t.wMonth), byte(t.wDay), 0, byte(t.wHour), byte(t.wMinute), 0});
}

// The value engine's calendar moves the schedule: a monthly or yearly reset
// lands on the same day of the next month or year, clamped to its length.
std::uint32_t NextResetTime(const OptionsRecord& options, std::uint32_t slack) {
    const LocalDateTime t = ClockNow();
    auto i = [](std::uint32_t v) { return static_cast<int>(v); };
    const ResetSchedule s{i(options.resetInterval), i(options.month), i(options.day),
                          i(options.weekday),       i(options.hour),  i(options.minute)};
    const DateTimeRecord now{t.day, t.dayOfWeek, t.month, t.year, t.hour, t.minute, t.second};
    // The cap keeps a large slack positive after the cast: 0xFFFFFFFF becomes 2147483647 and not
    // -1.
    return NextResetMinutes(s, now, static_cast<int>(std::min<std::uint32_t>(slack, 0x7FFFFFFF)));
}

// Moves the reset time on once it has been reached and returns 1 then, or 0 while it still lies
// ahead. The exact minute counts as reached, and so does a stored 0, the table's default, which
// makes the first call schedule a reset. Only the NextResetCounterTime section is written, so
// other unsaved options stay out of the file.
int SaveNextResetTime(const char* iniPath) {
    if (MinutesSince1980(ToSystemTime(ClockNow())) < g_options.resetTime) return 0;
    g_options.resetTime = NextResetTime(g_options, 1);
    WriteSettingsTable(iniPath, SettingsTable(), "NextResetCounterTime");
    return 1;
}

// The directory is needed because the profile functions look for a bare file name in the Windows
// directory.
std::string LabelIniPath() {
    char path[520];
    MakePath(path, "label.ini", Program().programDir);
    return path;
}

}  // namespace tg
