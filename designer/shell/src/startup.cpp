// Start-up in its order, the message loop and shut-down in reverse order.
#include <cstring>
#include <string>

#include "celmora.h"
#include "tg_app_state.h"
#include "tg_config.h"
#include "tg_date_settings.h"
#include "tg_dialog_colors.h"
#include "tg_driver_contract.h"
#include "tg_formula.h"
#include "tg_label_doc.h"
#include "tg_lang.h"
#include "tg_language_choice.h"
#include "tg_main_window.h"
#include "tg_model.h"
#include "tg_print_driver.h"
#include "tg_print_log.h"
#include "tg_references.h"
#include "tg_settings.h"
#include "tg_shell_dialogs.h"
#include "tg_shell_ports.h"
#include "tg_router.h"
#include "tg_shell_res.h"
#include "tg_shell_state.h"
#include "tg_symbol_libs.h"
#include "tg_startup.h"
#include "tg_text_ids.h"
#include "tg_tokens.h"
#include "tg_label_toolbar.h"
#include "tg_tools_bridge.h"
#include "tg_units.h"
#include "tg_utils.h"

namespace tg {

namespace {

constexpr std::size_t kWorkBlockSize = 32 * 1024;
constexpr LPARAM kFirstStringAtom = 0xC000;
const char kFatalCaption[] = "FATAL ERROR: Label will be aborted";

int FatalBox(const char* text, const char* caption, UINT flags) { return MessageBoxA(nullptr, text, caption, flags); }

std::string IniPath() { return LabelIniPath(); }

// ---- Optional libraries ----
struct LibraryEntry {
    OptionalLibrary slot;
    const char* file;
    int ordinals[5];      // 0 ends
    const char* names[6]; // null ends
    // The symbol bindings that load the library themselves, so that their
    // wrappers have its entry points; null: loaded and checked here.
    HMODULE (*load)(const char* path);
    void (*unload)(HMODULE module);
};
// In the order they are loaded.
const LibraryEntry kLibraries[] = {
    {kLibPdf417, kStackelFile, {0}, {nullptr}, LoadPdf417Encoder, UnloadPdf417Encoder},
    {kLibDataMatrix, "Gridello.dll", {2, 3, 5, 6, 7}, {nullptr}, nullptr, nullptr},
    {kLibQrCode, "Squarel.dll", {0}, {"QrCode_Encode", "QrCode_SplitDataIntoBlocks", nullptr}, nullptr, nullptr},
    {kLibMaxiCode, "Octilo.dll", {0}, {"MaxiCode_Encode", nullptr}, nullptr, nullptr},
    {kLibRss, kRssFile, {0}, {nullptr}, RssLoad, RssUnload},
    {kLibPharmacode, kCodeletFile, {0}, {nullptr}, PharmacodeLoad, PharmacodeUnload},
    {kLibTwain, "eztw32.dll", {0},
     {"TWAIN_FreeNative", "TWAIN_AcquireNative", "TWAIN_OpenDefaultSource", "TWAIN_SetHideUI",
      "TWAIN_SelectImageSource", "TWAIN_IsAvailable"}, nullptr, nullptr},
};

bool FileExists(const char* path) {
    const DWORD a = GetFileAttributesA(path);
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// Loaded only when the file is there and every entry point it needs is.
HMODULE LoadLibraryEntry(const LibraryEntry& e) {
    char path[260];
    MakePath(path, e.file, Program().programDir);
    if (!FileExists(path)) return nullptr;
    if (e.load) return e.load(path);
    HMODULE m = LoadLibraryA(path);
    if (!m) return nullptr;
    bool all = true;
    for (int ordinal : e.ordinals) {
        if (!ordinal) break;
        all = all && GetProcAddress(m, MAKEINTRESOURCEA(ordinal));
    }
    for (const char* name : e.names) {
        if (!name) break;
        all = all && GetProcAddress(m, name);
    }
    if (all) return m;
    FreeLibrary(m);
    return nullptr;
}

const char* const kShellBitmapNames[kShellBitmapCount] = {
    "check", "uncheck", "disable", "left", "top", "right", "bottom", "hcenter", "vcenter", "dock", "prnfont",
    "ttfont", "style", "size", "mprnfont", "mttfont", "mstyle", "msize", "bprnfont", "bttfont", "bstyle",
    "bsize", "bartype", "mbartype", "bbartype", "ratio", "mratio", "bratio", "width", "mwidth", "bwidth",
};

// ---- The first instance ----
void BringFirstInstanceToFront() {
    HWND first = FindWindowA(kMainWindowClass, nullptr);
    if (!first) return;
    if (IsIconic(first)) ShowWindow(first, SW_RESTORE);
    SetForegroundWindow(first);
}

// ---- The message loop ----
void ThreadCommand(MSG& m, bool& drop) {
    AppState& app = App();
    switch (LOWORD(m.wParam)) {
    case CMD_OUTSIDE_COPIES:
        SetNoSameCount(static_cast<std::uint16_t>(m.lParam));
        app.requestedCopies = HIWORD(m.lParam);
        app.outsideRequest = 1;
        drop = true;
        break;
    case CMD_OUTSIDE_MARK:
        app.outsideRequest = 1;
        MarkPrintRequest();
        drop = true;
        break;
    case CMD_PRINT:
    case CMD_BAR_PRINT:
        app.outsideRequest = 1;
        if (!StartPrintRequest(LOWORD(m.lParam), HIWORD(m.lParam))) drop = true;
        else m.lParam = kMarkerOutsidePrint;
        break;
    case CMD_OPEN: {
        // Another program cannot hand over a pointer into its own memory:
        // the label's name comes as a global atom.
        app.outsideRequest = 1;
        char name[MAX_PATH] = {};
        const ATOM atom = static_cast<ATOM>(m.lParam);
        if (m.lParam >= kFirstStringAtom && m.lParam <= 0xFFFF && GlobalGetAtomNameA(atom, name, sizeof name))
            OpenLabelRequest(name);
        break;
    }
    }
}

int MessageLoop() {
    AppState& app = App();
    MSG m;
    int got;
    while ((got = GetMessageA(&m, nullptr, 0, 0)) > 0) {
        if (!m.hwnd) {
            m.hwnd = app.mainWindow;
            bool drop = false;
            if (m.message == WM_COMMAND) ThreadCommand(m, drop);
            if (drop || !m.hwnd) continue;
        }
        HWND cancel = Ports().print->PrintCancelWindow();
        if (cancel && !app.printStatusClickProperty && m.message >= WM_LBUTTONDOWN &&
            m.message <= WM_LBUTTONDBLCLK && m.hwnd == GetDlgItem(cancel, IDCANCEL)) {
            app.print.cancel = 1;
            app.cancel2 = 1;
            Ports().print->CancelPrintRun();
        }
        if (app.mode == kModePrint && app.dataEntryPanel && IsDialogMessageA(app.dataEntryPanel, &m)) continue;
        if (cancel && IsDialogMessageA(cancel, &m)) continue;
        if ((m.message == WM_PAINT || m.message == WM_ERASEBKGND) && m.hwnd == app.mainWindow) {
            int pending = 0;
            if (PaintBlocked(&pending)) {
                // Dropped paints must not come back at once.
                ValidateRect(m.hwnd, nullptr);
                if (pending) InvalidateRect(m.hwnd, nullptr, FALSE);
                continue;
            }
        }
        if (app.mainWindow && Program().accelerators &&
            TranslateAcceleratorA(app.mainWindow, Program().accelerators, &m))
            continue;
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
    return got < 0 ? 0 : static_cast<int>(m.wParam);
}

void ShutDown() {
    AppState& app = App();
    const std::string ini = IniPath();
    WriteFlagKey("VIEW", "MaxiMized", Options().maxiMized, ini.c_str());
    Ports().print->SheetPrintFreePage();
    Ports().view->UnloadPictureLibraries();
    UndoFree();
    FreeDateSettings();
    LogStartStop(0);
    LabField_Unregister(Program().instance);
    UnloadOptionalLibraries();
    if (app.workBlock) {
        GlobalUnlock(app.workBlock);
        GlobalFree(app.workBlock);
        app.workBlock = nullptr;
        app.workBlockPtr = nullptr;
    }
    DestroyAllLabelToolbars(Program().instance);
    SaveToolbarArrangement(ini.c_str());
    DeleteShellBitmaps();
    Ports().server->CloseAllServerLinks();
    Ports().server->Stop();
    FreeDialogColors();
    FreeTextList(Program().messageTable, kMessageCount);
    DestroyPrintMenu();
    DestroyEditMenu();
}

// Failure path after the command server has started.
int FailAfterServer() {
    Ports().server->Stop();
    DeleteShellBitmaps();
    FreeDialogColors();
    LogStartStop(0);
    FreeShellResources();
    UnloadOptionalLibraries();
    return 0;
}

void OpenCommandLineLabel(HWND main, const char* commandLine) {
    AppState& app = App();
    ShellState& shell = Shell();
    const std::string name = FirstCommandWord(commandLine);
    StrCopyN(app.labelFileName, name.c_str(), sizeof app.labelFileName);
    if (name.empty()) return;
    const HFILE file = OpenFileRead(name.c_str(), OF_READ);
    if (file == HFILE_ERROR) {
        app.labelFileName[0] = '\0';
        return;
    }
    _lclose(file);
    shell.newLabelRequest = 0;
    shell.skipStartScreen = 1;
    app.untitled = 0;
    // The label read is the one Save writes back.
    if (OpenLabelFile(name.c_str())) {
        Doc().fileName = name;
        Doc().untitled = false;
    }
    RecalcLinkedFields(0);
    InvalidateRect(main, nullptr, TRUE);
    UpdateDriverCapabilities();
    SetMainCaption(name.c_str());
    if (Doc().labelOpen && app.mode == kModePrint) {
        SetLabelChanged(false);
        EnterPrintMode(main, 1);
        tgprint::DrvQuery(reinterpret_cast<tg::PtrWord>(shell.printMenu), DQ_INSTALL_PRINT_MENU);
    } else {
        tgprint::DrvQuery(reinterpret_cast<tg::PtrWord>(GetMenu(main)), DQ_INSTALL_EDIT_MENU);
    }
    UpdateStopPrintMenu(main);
}

int ChooseMode(const char* commandLine) {
    const char* p = commandLine ? SkipBlanks(commandLine) : "";
    const bool edit = Shell().startEditMode != 0, print = Options().startPrintMode != 0;
    if (*p && *p != '-') {
        const std::string word = FirstCommandWord(p);
        const HFILE file = word.empty() ? HFILE_ERROR : OpenFileRead(word.c_str(), OF_READ);
        if (file != HFILE_ERROR) {
            _lclose(file);
            return edit ? kModeEdit : kModePrint;
        }
    }
    if (*p && (edit || print)) return edit ? kModeEdit : kModePrint;
    return static_cast<int>(DialogBoxLang(Program().instance, "STARTUP", nullptr, StartupDialogProc));
}

}  // namespace

const char* ShellBitmapName(int index) {
    return index >= 0 && index < kShellBitmapCount ? kShellBitmapNames[index] : "";
}

std::string FirstCommandWord(const char* commandLine) {
    const char* p = commandLine ? SkipBlanks(commandLine) : "";
    if (*p == '-' || !*p) return {};
    if (*p == '"') {
        const char* end = std::strchr(p + 1, '"');
        return end ? std::string(p + 1, end) : std::string(p + 1);
    }
    const char* end = std::strchr(p, ' ');
    return end ? std::string(p, end) : std::string(p);
}

bool IsRestartCommandLine(const char* commandLine) {
    std::string line = commandLine ? commandLine : "";
    while (!line.empty() && line.back() == ' ') line.pop_back();
    const std::size_t n = sizeof kRestartWord - 1;
    return line.size() >= n && line.compare(line.size() - n, n, kRestartWord) == 0 &&
           (line.size() == n || line[line.size() - n - 1] == ' ');
}

int ShowDriverNotFound(const char* driverName) {
    const std::string text = std::string("Printer driver not found: ") + (driverName ? driverName : "");
    return MessageBoxA(App().mainWindow, text.c_str(), MessageText(IDS_FATALERROR), MB_OK | MB_ICONEXCLAMATION);
}

void DrvSetCharTable(int table) { tgprint::DrvQuery(static_cast<tg::PtrWord>(table), DQ_SET_CODE_PAGE); }

int InitMainWindowClass(HINSTANCE instance) {
    return RegisterMainWindowClass(instance) && RegisterLabelToolbarClass(instance) ? 1 : 0;
}

int LoadMainAccelerators(HINSTANCE instance) {
    Program().accelerators = LoadAcceleratorsRes(instance, "TAGMARO_ACCELERATOR");
    return Program().accelerators ? 1 : 0;
}

void LoadShellBitmaps(HINSTANCE instance) {
    for (int i = 0; i < kShellBitmapCount; ++i) Shell().shellBitmaps[i] = LoadBitmapA(instance, kShellBitmapNames[i]);
}

void DeleteShellBitmaps() {
    for (HBITMAP& b : Shell().shellBitmaps) {
        if (b) DeleteObject(b);
        b = nullptr;
    }
}

void LoadOptionalLibraries() {
    for (const LibraryEntry& e : kLibraries) Shell().optionalLibs[e.slot] = LoadLibraryEntry(e);
}

void UnloadOptionalLibraries() {
    for (const LibraryEntry& e : kLibraries) {
        HMODULE& m = Shell().optionalLibs[e.slot];
        if (m && e.unload) e.unload(m);
        else if (m) FreeLibrary(m);
        m = nullptr;
    }
    for (HMODULE& m : Shell().optionalLibs) {
        if (m) FreeLibrary(m);
        m = nullptr;
    }
}

void QuitServerProgram() {
    // Nothing starts the database server program for the shell, so there is
    // none to tell to quit.
    Shell().serverProgramStarted = 0;
}

int CallOptionalHook(HWND, int, int, int) { return 0; }

void FreeShellResources() {
    AppState& app = App();
    QuitServerProgram();
    Ports().print->DestroyPrintCancelWindow();
    tgprint::UnloadPrinterDriver();
    if (app.backgroundBrush) DeleteObject(app.backgroundBrush);
    app.backgroundBrush = nullptr;
    for (HBITMAP& b : Shell().logoBitmaps) {
        if (b) DeleteObject(b);
        b = nullptr;
    }
    Ports().view->FreeFontTable();
}

int StartUp(HINSTANCE instance, const char* commandLine) {
    AppState& app = App();
    ProgramInfo& program = Program();
    ResetLinkDefaults();
    ApplyCommandLineOptions(commandLine ? commandLine : "");
    if (!LoadTextList(program.messageTable, kMessageCount)) {
        FatalBox("Can't initialize string", kFatalCaption, MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    if (!LoadMainAccelerators(instance)) {
        FatalBox(MessageText(IDS_INITACCELER), MessageText(IDS_FATALERROR), MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    const int config = ReadProgramConfigFile();
    if (config != kConfigOk) {
        const int text = config == kConfigMissing      ? IDS_CONFIGOPEN
                         : config == kConfigBadChecksum ? IDS_CONFIGCORRUPTED
                                                        : IDS_CONFIGSIGN;
        FatalBox(MessageText(text), MessageText(IDS_FATALERROR), MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    const PrinterSlot slot = GetPrinterSlot(program.config, 0);
    if (!tgprint::LoadPrinterDriverByName(slot.driverName.c_str())) {
        ShowDriverNotFound(slot.driverName.c_str());
        return 0;
    }
    DrvSetCharTable(slot.charTable);
    LoadOptionalLibraries();
    const int mode = ChooseMode(commandLine);
    app.mode = static_cast<std::uint16_t>(mode);
    if (mode != kModeEdit && mode != kModePrint) return 0;
    HWND main = CreateWindowExA(0, kMainWindowClass, "", WS_OVERLAPPEDWINDOW | WS_HSCROLL | WS_VSCROLL | WS_CLIPCHILDREN,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance,
                                nullptr);
    if (!main) return 0;
    app.mainWindow = main;
    Ports().server->WindowCreated(main);
    SetMainCaption(MessageText(IDS_UNTITLED));
    return 1;
}

int AppRun(HINSTANCE instance, HINSTANCE previous, const char* commandLine, int show) {
    AppState& app = App();
    ShellState& shell = Shell();
    OptionsRecord& options = Options();
    const std::string ini = IniPath();
    shell.starting = shell.startupPaintBlock = 0;
    app.unit = kUnitMillimetre;
    ReadOptionSettings(ini.c_str());
    // The label files look for bare names and pictures in these folders.
    Model().labelDirectory = options.labelDirectory;
    Model().graphicDirectory = options.graphicDirectory;
    // Fields are drawn and printed mirrored only while the option is on.
    Model().enableMirror = options.enableMirror != 0;
    LogStartStop(1);
    LoadShellBitmaps(instance);
    ReadViewSettings(ini.c_str());
    Ports().server->Start();
    BuildDialogColors();
    if (!previous && !InitMainWindowClass(instance)) {
        FatalBox("Can't initialize label !", kFatalCaption, MB_OK | MB_ICONEXCLAMATION);
        return FailAfterServer();
    }
    Ports().view->LoadFontTable();
    shell.starting = 1;
    shell.startupPaintBlock = 1;
    if (!StartUp(instance, commandLine)) {
        FreeShellResources();
        UnloadOptionalLibraries();
        FreeTextList(Program().messageTable, kMessageCount);
        return FailAfterServer();
    }
    HWND main = app.mainWindow;
    shell.newLabelRequest = app.mode == kModeEdit && shell.skipStartScreen ? 1 : 0;
    Ports().view->InitScrollSteps(main);
    if (!shell.statusBar) {
        InitTools(main);
        SbCreate();
        IdShow();
    }
    if (app.mode == kModeEdit && !options.startMinimised) {
        CreateToolsToolbars();
        ShowToolsToolbars();
        ToolsBridge().arrangementRestored = 1;
    }
    if (!LabField_Register(instance)) {
        LabField_Unregister(instance);
        if (!LabField_Register(instance)) {
            FatalBox("REBOOT OPERATING SYSTEM", "Label has been previously aborted!", MB_OK);
            return FailAfterServer();
        }
    }
    if (app.mode == kModePrint) {
        RestoreViewFlags();
        EnterPrintMode(main, 1);
    } else if (!EnterEditMode(main)) {
        shell.closeWithoutAsking = 1;
    }
    int showCommand = show;
    if (options.startMinimised) {
        shell.newLabelRequest = 0;
        showCommand = SW_MINIMIZE;
    }
    if (options.startMaximised) showCommand = SW_MAXIMIZE;
    const MainWindowRect& saved = SavedWindowRect();
    if (options.saveScreenPos && saved.valid)
        MoveWindow(main, saved.left, saved.top, saved.right - saved.left, saved.bottom - saved.top, FALSE);
    Ports().view->InitTrackHandleSize();
    Ports().view->LoadPictureLibraries();
    UndoInit();
    LoadDateSettings();
    RegisterFieldClipboardFormats();
    OpenCommandLineLabel(main, commandLine);
    if (!app.labelFileName[0]) RecoverUntitledTempFile();
    SetLabelChanged(false);
    shell.starting = 0;
    if (options.maxiMized && !options.startMinimised) showCommand = SW_MAXIMIZE;
    // Queued before the window shows, so that a request another program
    // sends once it sees the window is handled after the new label.
    if (shell.newLabelRequest) PostMessageA(main, WM_COMMAND, CMD_NEW, 0);
    ShowWindow(main, showCommand);
    UpdateWindow(main);
    CreateOwnToolbars(instance, main);
    Ports().view->RecreateRulers();
    app.workBlock = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kWorkBlockSize);
    app.workBlockPtr = app.workBlock ? GlobalLock(app.workBlock) : nullptr;
    app.displayPrinterAlias = options.displayPrinterAlias;
    shell.startupPaintBlock = 0;
    // The paints the start-up dropped (a label named on the command line
    // among them) come now.
    InvalidateRect(main, nullptr, FALSE);
    UpdateDriverCapabilities();
    const int result = MessageLoop();
    ShutDown();
    return result;
}

int AppInit(HINSTANCE instance, HINSTANCE previous, const char* commandLine, int show) {
    ProgramInfo& program = Program();
    InitProgramInfo(instance, commandLine);
    std::string languagePath;
    if (!OpenStartLanguage(program.programDir, &languagePath)) {
        std::string text = "Cannot load Tagmaro resource DLL";
        if (!languagePath.empty()) text += ": \"" + languagePath + "\"";
        text += "\r\nTagmaro cannot run.";
        MessageBoxA(nullptr, text.c_str(), "ERROR!", MB_OK | MB_ICONSTOP);
        return 0;
    }
    StrCopyN(program.languageFile, FileNamePart(languagePath.c_str()), sizeof program.languageFile);
    DetectLanguageScript();
    program.countryCode = static_cast<std::uint32_t>(SystemCountryCode());
    ShellState& shell = Shell();
    shell.languageBitmap = LoadBitmapA(instance, "earthlanguage");
    if (HBITMAP menuColoured = shell.languageBitmap ? MenuColorBitmap(shell.languageBitmap) : nullptr) {
        DeleteObject(shell.languageBitmap);
        shell.languageBitmap = menuColoured;
    }
    const std::string ini = IniPath();
    ReadRecentFiles(ini.c_str());
    FormulaFilesLoad(ini);
    const int result = AppRun(instance, previous, commandLine, show);
    DestroyPopupMenus();
    FormulaFilesFree();
    if (RecentFiles().changed) WriteRecentFiles(ini.c_str());
    if (shell.languageBitmap) DeleteObject(shell.languageBitmap);
    shell.languageBitmap = nullptr;
    CloseLanguageFile();
    if (shell.restart) {
        // Not WinExec: it would wait for the new copy, which waits for this
        // one to let go of the mutex.
        std::string again = std::string(program.commandText) + " " + kRestartWord;
        STARTUPINFOA si{};
        si.cb = sizeof si;
        si.dwFlags = STARTF_USESHOWWINDOW;
        si.wShowWindow = SW_SHOWNORMAL;
        PROCESS_INFORMATION pi{};
        if (CreateProcessA(nullptr, &again[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
            CloseHandle(pi.hThread);
            CloseHandle(pi.hProcess);
        }
    }
    return result;
}

int AppMain(HINSTANCE instance, HINSTANCE previous, const char* commandLine, int show) {
    ResetProgramState();
    HANDLE mutex = CreateMutexA(nullptr, TRUE, kProgramMutex);
    if (!mutex) return 0;
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        // Another copy runs. A restart waits for the old copy to let go;
        // anything else shows the running copy and ends.
        const bool restart = IsRestartCommandLine(commandLine);
        const DWORD wait = restart ? WaitForSingleObject(mutex, kRestartWaitMs) : WAIT_TIMEOUT;
        if (wait != WAIT_OBJECT_0 && wait != WAIT_ABANDONED) {
            BringFirstInstanceToFront();
            CloseHandle(mutex);
            return 0;
        }
    }
    const int result = AppInit(instance, previous, commandLine, show);
    UndoFreeSnapshot();
    ReleaseMutex(mutex);
    CloseHandle(mutex);
    return result;
}

}  // namespace tg
