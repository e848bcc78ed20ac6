// Tagdesk's program-wide records: one instance each for the whole run, used
// only on the user-interface thread. The open label's field table,
// selection, label settings and link block belong to the label model.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "tg_config.h"

namespace tg {

struct OptionsRecord;

struct Rect32 {
    std::int32_t left, top, right, bottom;
};

constexpr std::uint16_t kModeEdit = 1;
constexpr std::uint16_t kModePrint = 2;
constexpr std::uint32_t kViewRealSize = 140;
constexpr std::uint32_t kViewWholeLabel = 141;
constexpr std::uint32_t kViewZoom = 143;
constexpr std::uint32_t kUnitMillimetre = 2200;
constexpr std::uint32_t kUnitInch = 2201;
constexpr int kMessageCount = 73;   // texts 0 to 72

// The print options that survive between print runs.
struct PrintOptions {
    std::uint32_t copies = 1;
    std::uint32_t labelsToSkip = 0;
    std::uint32_t blankLabels = 0;
    std::uint16_t currentSlot = 0;          // 0 also: not yet chosen
    std::uint32_t explicitChoice = 0;       // operator or server chose a printer
    std::uint32_t cancel = 0;
    std::uint32_t entryWindows = 0;
    std::uint32_t noMaximize = 0;
    std::uint32_t redrawCounter = 0;
    std::uint32_t keepChannelOpen = 0;
    std::uint16_t cutAfterNumber = 0;       // "Cut after no. printed:"
    std::uint16_t cutAfterJob = 0;
    std::uint32_t cutAfterEach = 0;         // "Cut after each:"
    std::uint32_t appendToFile = 0;
    std::uint32_t printToFile = 0;
    std::uint32_t printerMask = 0;
    std::uint32_t firstJob = 0, lastJob = 0;
    std::uint32_t printRequest = 0;
    std::uint32_t openPrint = 0;
    std::uint32_t resetJob = 1;
    std::uint32_t sensor = 0;
    std::uint32_t shapeCreation = 0;
    std::uint8_t extraInfo[16] = {};
};

struct ProgramInfo;

struct AppState {
    ProgramInfo* program = nullptr;
    OptionsRecord* options = nullptr;
    HWND mainWindow = nullptr;
    HWND dataEntryPanel = nullptr;
    Rect32 viewRect{}, lastViewRect{}, toolsClientRect{};
    HBRUSH backgroundBrush = nullptr;
    HWND requestCancelButton = nullptr;
    std::uint16_t mode = 0;
    std::uint32_t frameBuilt = 0;
    std::uint32_t viewMode = 0;
    std::uint32_t clipboardFormats[2] = {};
    std::uint32_t viewRotation = 0;
    // Snapshot of the view flags that EnterEditMode restores.
    std::uint32_t savedViewFlagsValid = 0;
    std::uint32_t savedShowRuler = 0, savedShowCrossHair = 0, savedShowGrid = 0;
    std::uint32_t savedShowCoordinates = 0, savedShowFieldStatus = 0, savedShowFieldBorder = 0;
    std::uint32_t savedViewMode = kViewRealSize;
    std::uint32_t untitled = 1;
    std::uint32_t labelChanged = 0;
    std::uint32_t outputOrientation = 0;
    std::uint32_t printRunValue = 0;
    std::uint32_t viewValue = 0;
    std::uint32_t placeDone = 0, placeGuard = 0;     // -L window placing
    std::uint32_t remoteCopies = 0;
    std::uint32_t remotePrint = 0;
    std::uint32_t remotePrintPending = 0;            // set by PRINT
    std::uint32_t entryRequested = 0;                // PRINT waits for the prompted fields
    std::uint32_t labelRequested = 0, labelNameRequested = 0;
    std::uint32_t requestedCopies = 0;
    HWND requesterWindow = nullptr;
    std::uint32_t noSameCount = 0;
    std::uint32_t printing = 0;
    std::uint32_t requestFrame = 0;
    std::uint32_t jobStartGuard = 0;
    std::uint32_t testPrint = 0;
    std::uint32_t driverMenuBusy = 0;
    char captionPath[260] = {};
    char labelFileName[260] = {};
    std::uint32_t repaintPending = 0;
    std::uint32_t paintSuspend = 0;
    std::uint32_t paintStop = 0;
    std::uint32_t labelOpen = 0;
    std::uint32_t numbered = 0, designOrder = 0;
    std::uint32_t displayPrinterAlias = 0;
    std::uint32_t restoredFromOutside = 0;
    std::uint32_t commandNesting = 0;
    std::uint32_t deferredPrint = 0, deferredPrintLParam = 0;
    std::uint32_t placeWindow = 0;                   // -L
    std::uint32_t noticeDue = 0;
    std::uint32_t leaving = 0;
    std::uint32_t timerId = 2;
    std::uint32_t unit = kUnitMillimetre;
    std::uint32_t nestedDialogs = 0;
    HGLOBAL workBlock = nullptr;
    void* workBlockPtr = nullptr;
    HWND savedFocus = nullptr;
    HWND mouseCapture = nullptr;
    std::uint32_t mouseOperation = 0;
    std::uint16_t focusedField = 0;
    Rect32 trackedRect{};
    std::uint32_t mouseOperationKind = 0;            // 130 move, 131 resize
    std::uint32_t trackedHandleCode = 0;
    std::uint32_t editedField = 0;                   // -1: a new field
    std::uint32_t newFieldFromToolbar = 0;           // the sheet takes its defaults at once
    char printFileName[260] = {};
    std::uint32_t popup = 0, pasteAtPopup = 0;
    std::int32_t popupPoint[2] = {};
    std::int32_t pasteNotification = 0;
    std::uint32_t zoomLevel = 0;                     // 0 is taken as 1
    std::int32_t savedZoomLevel = -1;
    std::uint32_t viewModeBeforeZoom = 0;
    std::uint32_t forcePaint = 0;
    PrintOptions print;
    std::uint32_t labelDirectoryFlag = 0;
    std::uint32_t keyboardMove = 0;
    std::uint32_t newLabel = 0;
    std::uint32_t outsideRequest = 0;
    char driverCommandPort[260] = {};               // RIBBONRESET's port for command 700
    char requesterService[200] = {};
    char requesterTopic[200] = {};
    std::int32_t printEngineValues[2] = {-1, 0};
    std::uint32_t cancel2 = 0;
    std::uint32_t endOfJob = 0;                      // -CE
    std::uint32_t newLabelsContinuous = 0;           // -CO
    std::uint32_t extraFileSent = 0;
    std::uint32_t lastValue = 1;
    // The print run's remote flags: a new output asked for (OPENPRINT,
    // PRINT), the port changed since the previous remote run, the label
    // opened again (LABEL); the run keeps them up to date.
    std::uint32_t remoteNewOutput = 0, remotePortChanged = 0, remoteLabelReopened = 0;
    std::uint32_t printedLabelCount = 0;             // since OPENPRINT, for GETPRINTCOUNT
    // PRNSTATPROPERTY, the print-cancel window's mode: 0 normal (a click on
    // its Cancel cancels at once), 1 without Cancel, 2 invisible.
    std::uint32_t printStatusClickProperty = 0;
    // KEEPCANCEL: the cancel window and the abort flag outlive the job.
    std::uint32_t keepCancel = 0;
    std::uint8_t setupSheetBytes[2] = {1, 1};
};

struct ProgramInfo {
    char commandText[300] = {};
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HACCEL accelerators = nullptr;
    char* messageTable[kMessageCount] = {};
    char fileFilter[20] = {};
    ConfigRecord config{};
    ConfigRecord* configPtr = nullptr;
    char programDir[260] = {};
    std::uint32_t windows9x = 0, windowsNt = 0;
    char languageFile[72] = {};
    char displayName[50] = {};
    std::uint32_t countryCode = 0;
    char decimalSeparator = '.', thousandsSeparator = ' ';
    const char* commandLine = nullptr;
    std::int32_t fullScreen[2] = {};
};

struct ShellState {
    std::uint32_t restart = 0;
    std::uint32_t closeWithoutAsking = 0;
    std::uint32_t exitPasswordMode = 0;
    std::uint32_t starting = 0, startupPaintBlock = 0;
    std::uint32_t modeSwitch = 0;
    std::uint32_t toolbarRebuild = 0, deferredToolbarRestore = 0, rulersRebuild = 0;
    std::uint32_t shuttingDown = 0;
    std::uint32_t exitAfterPrint = 0;                // an exit waits for the run's end
    std::uint32_t newLabelRequest = 0, skipStartScreen = 0;
    std::uint32_t restoreMinimised = 0;
    std::uint32_t shift = 0, arrowLock = 0, leftDrag = 0;
    std::uint32_t popupCommand = 0;  // the command a pop-up menu of the view chose, until it runs
    std::uint32_t zoomOutModifier = 0;
    std::uint32_t commandDepth = 0;
    std::uint32_t foregroundPending = 0;
    std::uint32_t serverMultiLabel = 0;
    std::uint32_t serverProgramStarted = 0;
    std::uint32_t startEditMode = 0;                 // -E
    HWND statusBar = nullptr;
    std::uint32_t statusBarShown = 0;
    HMENU editMenu = nullptr, printMenu = nullptr;
    HMENU labelPopup = nullptr, fieldsPopup = nullptr, unlockPopup = nullptr;
    HMENU labelPopupSub = nullptr, fieldsPopupSub = nullptr, unlockPopupSub = nullptr;
    HMENU alignSubmenu = nullptr;
    char requestedLabel[260] = {};
    char portBuffer[260] = {};
    char appendTarget[260] = {};
    HMODULE optionalLibs[7] = {};                    // PDF417, DM, Pharmacode, QR, MaxiCode, TWAIN, rss
    HBITMAP shellBitmaps[31] = {};
    HBITMAP languageBitmap = nullptr;
    HBITMAP logoBitmaps[2] = {};
    COLORREF dialogColors[5] = {};
    HBRUSH dialogBrushes[5] = {};
};

// The Tools bridge's own toolbar state that the command line can set.
struct ToolsBridgeState {
    std::uint32_t commandToolbarShown = 0;           // -VT; toolbar 522 shown
    std::uint32_t standardToolbarShown = 0, viewToolbarShown = 0;  // 266, 779
    std::uint32_t arrangementRestored = 0;
    std::uint32_t ownCreateNesting = 0;
};

// The program-wide instances.
AppState& App();
ProgramInfo& Program();
ShellState& Shell();
ToolsBridgeState& ToolsBridge();

// Stores the two pointers and sets the initial values (the records' member
// initialisers hold them).
void InitAppState(AppState& app, ProgramInfo* program, OptionsRecord* options);
// The directory of a module path: cut at its last backslash, keeping the
// backslash of a drive root ("C:\").
std::string ProgramDirectoryOf(const std::string& modulePath);
// Fills the program record at start: file filter, display name, instance,
// command text (module path, a blank and the command line), program
// directory, separators, platform flags and full-screen size.
void InitProgramInfo(HINSTANCE instance, const char* commandLine);

// The program's configuration file (its module path with the extension
// "CFG") read into or written from Program().config: see ReadConfigFile and
// WriteConfigFile of tg_config.h for the results.
std::string ProgramConfigPath();
int ReadProgramConfigFile();
int WriteProgramConfigFile();

// The view-flag snapshot: SaveViewFlags keeps the six view flags of the
// options and the view mode unless a snapshot is held; RestoreViewFlags
// puts them back and drops it.
void SaveViewFlags();
void RestoreViewFlags();

// Resets every program-wide record to its start values (start-up and tests).
void ResetProgramState();

}  // namespace tg
