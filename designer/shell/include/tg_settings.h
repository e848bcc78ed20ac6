// label.ini: the options record, the settings table and its engine, the
// view, window and toolbar keys, the recent-file list and the counter
// reset schedule.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

namespace tg {

struct OptionsRecord {
    COLORREF dialogBackground = 0, dialog2Background = 0, printStatusText = 0;
    COLORREF startupDialogBackground = 0, startupDialogText = 0;
    std::uint32_t defaultDialogBackground = 0, defaultDialog2Background = 0, defaultPrintStatusText = 0;
    std::uint32_t defaultStartupDialogBackground = 0, defaultStartupDialogText = 0;
    std::uint32_t resetInterval = 0;   // 0 daily, 1 weekly, 2 monthly, 3 yearly
    std::uint32_t hour = 0, minute = 0, weekday = 0, day = 0, month = 0;
    std::uint32_t resetTime = 0;       // minutes since 1 January 1980 00:00 local
    char serverName[80] = {};
    char serverTopic[80] = {};
    // Mask characters: any, letter or digit, upper case, signed number,
    // digit, and a sixth one not stored in label.ini.
    char maskChars[6] = {};
    std::uint32_t viewModeCode = 0;
    std::uint32_t showCoordinates = 0, showCrossHair = 0, showGrid = 0, showRuler = 0;
    std::uint32_t showFieldStatus = 0, showFieldBorder = 0;
    std::uint32_t commandToolbar = 0, viewToolbar = 0, viewDocked = 0, commandDocked = 0;
    std::uint32_t windowlikeToolbar = 0, saveScreenPos = 0;
    std::uint32_t unit = 0, metric = 0;
    char logFile[260] = {};
    std::uint32_t logPrint = 0, logVarFields = 0, logPrinter = 0, logStart = 0, logStop = 0;
    std::uint32_t autoSaveInterval = 0;
    std::uint32_t sortFieldByName = 0, defaultBarcode = 0, activateSpooler = 0, alwaysAllowProgramExit = 0;
    std::uint32_t alwaysRequireEditPassword = 0, printToMany = 0, enableMirror = 0, alwaysAllowEditLabel = 0;
    std::uint32_t displayPrinterAlias = 0, allowPrintToDiffPrinters = 0, doNotRememberPrintQty = 0;
    std::uint32_t skipCode128FncWhenCopy = 0;
    char serverProgram[200] = {};
    char viewMode[40] = {};
    char graphicDirectory[260] = {};
    char labelDirectory[260] = {};
    std::uint32_t skipDisplayDriverName = 0, smallMenu = 0, maxiMized = 0, supressZero = 0;
    // Start-up switches of the command line.
    std::uint32_t startMinimised = 0;   // -I
    std::uint32_t startMaximised = 0;   // -M
    std::uint32_t startPrintMode = 0;   // -P
};

// Run-time state of the two own toolbars.
struct ToolbarLayout {
    std::uint32_t commandToolbar = 0, viewToolbar = 0, viewDocked = 0, windowlikeToolbar = 0, commandDocked = 0;
    HWND commandWindow = nullptr;
    std::int32_t commandColumns = 0, commandX = 0, commandY = 0;
    HWND viewWindow = nullptr;
    std::int32_t viewColumns = 0, viewX = 0, viewY = 0;
};

struct MainWindowRect {
    std::uint32_t saveScreenPos = 0;
    std::uint32_t valid = 0;
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

constexpr int kRecentFiles = 8;
struct RecentFileList {
    char entries[kRecentFiles][260] = {};
    std::uint32_t changed = 0;
};

OptionsRecord& Options();
ToolbarLayout& Toolbars();
MainWindowRect& SavedWindowRect();
RecentFileList& RecentFiles();
// Sets the six mask characters to their built-in values.
void SetDefaultMaskChars(OptionsRecord& options);

// Value types of the settings table (6 does not exist).
enum SettingType : std::uint32_t {
    kSetInt = 0, kSetFlag = 1, kSetLong = 2, kSetText = 3, kSetChar = 4, kSetByte = 5,
    kSetRadio = 7, kSetListIndex = 8, kSetColor = 9, kSetHex = 10,
};

struct SettingEntry {
    const char* section;        // null ends the table
    const char* key;
    std::uint32_t type;
    void* variable;
    std::uint32_t size;         // capacity of a text variable
    std::uintptr_t def;         // integer, or pointer to the default text (types 3, 4, 9, 10)
    std::uint32_t firstControl;
    std::uint32_t lastControl;
};

// The 58 rows bound to Options(), ended by a null row.
const SettingEntry* SettingsTable();
constexpr int kSettingsTableRows = 58;

// Reads or writes the entries of one section (all when section is null).
int ReadSettingsTable(const char* iniPath, const SettingEntry* table, const char* section);
int WriteSettingsTable(const char* iniPath, const SettingEntry* table, const char* section);
int SettingsToDialog(const char* section, HWND dlg, const SettingEntry* table);
int DialogToSettings(const char* section, HWND dlg, const SettingEntry* table);

// "RGB(r,g,b)" in any case with blanks before the numbers; false when malformed.
bool ParseColorText(const char* text, COLORREF* out);

// What writing the options and the view keys ask of the label view and the
// own toolbars.
class SettingsView {
public:
    virtual ~SettingsView() = default;
    virtual void RecreateRulers() = 0;
    virtual void ShowSelectionMarks() = 0;
    virtual void HideSelectionMarks() = 0;
    virtual void HideRulers() = 0;
    virtual void SetViewToolbarButton(int /*command*/, std::uint32_t /*state*/) = 0;
    // Position and column count of an own toolbar (0 command, 1 view);
    // false when it does not exist.
    virtual bool ToolbarPlacement(int /*which*/, int* /*x*/, int* /*y*/, int* /*columns*/) = 0;
};
// Null: none installed (a call then ends the program); not owned.
void SetSettingsView(SettingsView* view);

int ReadOptionSettings(const char* iniPath);
int WriteOptionSettings(const char* iniPath);
void ReadViewSettings(const char* iniPath);
void SaveViewSettings(const char* iniPath);
// CommandToolPos, CommandToolColumns, ViewToolPos and ViewToolColumns of
// the own toolbars the settings view knows; also written at shut-down.
void SaveToolbarArrangement(const char* iniPath);
void ReadFlagKey(const char* section, const char* key, std::uint32_t* flag, const char* iniPath,
                 const char* def = "0");
void WriteFlagKey(const char* section, const char* key, std::uint32_t value, const char* iniPath);
void ParseScreenPos(const char* text);
// Copies the next item (blanks dropped) into out, at most outSize - 1
// characters; returns the position behind the separator or the end.
const char* NextListItem(const char* text, char* out, char separator, std::size_t outSize = 260);

void ReadRecentFiles(const char* iniPath);
void WriteRecentFiles(const char* iniPath);
void AddRecentFile(const char* path);

// The reset schedule reads the designer's one clock (tg_clock.h).
std::uint32_t MinutesSince1980(const SYSTEMTIME& t);
std::uint32_t NextResetTime(const OptionsRecord& options, std::uint32_t slack);
int SaveNextResetTime(const char* iniPath);

// The program directory's label.ini path.
std::string LabelIniPath();

}  // namespace tg
