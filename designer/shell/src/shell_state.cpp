// The remote request setters, the driver change, the label directory rule,
// the edit toolbar and the small driver queries the router, the frames and
// the command server share.
#include "tg_shell_state.h"
#include "tg_toolbar_items.h"

#include <direct.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "tg_app_state.h"
#include "tg_config.h"
#include "tg_dialog_colors.h"
#include "tg_driver_contract.h"
#include "tg_label_doc.h"
#include "tg_main_window.h"
#include "tg_model.h"
#include "tg_print_driver.h"
#include "tg_settings.h"
#include "tg_shell_ports.h"
#include "tg_shell_res.h"
#include "tg_startup.h"
#include "tg_tools_bridge.h"
#include "tg_units.h"
#include "tg_utils.h"

namespace tg {

namespace {

constexpr int kRequesterLinkSlot = 0;     // the slot of link 1, which the notice borrows
constexpr int kRequesterLink = 1;         // and its link number
constexpr char kAliasMark = '_';
constexpr std::size_t kAliasStart = 2;    // "_" and a separator come first

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string Prefixed(const std::string& name) { return Upper(DriverModuleName(name)); }

// The label's driver name as it stands in its settings.
std::string LabelDriverName() {
    const LabelSettings& s = Model().settings;
    return std::string(s.driverName, strnlen(s.driverName, sizeof s.driverName));
}

bool SlotHasDriver(const PrinterSlot& slot, const std::string& name, const std::string& module) {
    const std::string driver = Upper(slot.driverName);
    return !driver.empty() && (driver == Upper(name) || driver == module);
}

void SetLabelPrinterSlot(int slot) { Model().settings.printerIndex = static_cast<std::uint8_t>(slot); }

void RefreshStatusBar() {
    SbHide();
    SbShow();
}

bool IsConfiguredPort(const ConfigRecord& config, const std::string& upperText) {
    if (upperText.empty()) return false;
    for (int slot = 0; slot < kConfigSlots; ++slot) {
        const PrinterSlot s = GetPrinterSlot(config, slot);
        if (!s.driverName.empty() && Upper(s.device) == upperText) return true;
    }
    return false;
}

}  // namespace

// ---- Remote request setters ----

void SetNoSameCount(std::uint16_t count) { App().noSameCount = count; }

void SetCutAfterCount(std::uint16_t count) { App().print.cutAfterNumber = count; }

void MarkPrintRequest() {
    AppState& app = App();
    app.print.openPrint = 1;
    app.print.printRequest = 1;
    app.remoteNewOutput = 1;
    app.requesterWindow = GetForegroundWindow();
}

int StartPrintRequest(int copies, int flag) {
    AppState& app = App();
    app.restoredFromOutside = 0;
    if (!Doc().labelOpen) return 0;
    HWND main = app.mainWindow;
    app.requesterWindow = GetForegroundWindow();
    app.remoteCopies = static_cast<std::uint32_t>(copies);
    app.remotePrint = flag ? 1 : 0;
    app.remotePrintPending = 1;
    const bool prompted = Ports().print->HasPromptedFields();
    const bool printMode = app.mode == kModePrint;
    int result = 1;
    if (prompted && printMode) {
        RedrawLabel(1);
        if (main && !IsIconic(main)) {
            InvalidateRect(main, nullptr, TRUE);
            UpdateWindow(main);
        }
    }
    if (prompted) {
        if (!printMode && main) {
            SetFocus(main);
            if (IsIconic(main)) {
                ShowWindow(main, SW_RESTORE);
                RefreshStatusBar();
            }
        } else if (main) {
            if (IsIconic(main)) {
                EnableWindow(main, TRUE);
                ShowWindow(main, SW_RESTORE);
                UpdateWindow(main);
            }
            RefreshStatusBar();
            if (app.dataEntryPanel) SetFocus(app.dataEntryPanel);
            EnterPrintMode(main, 0);
            // The request prints the values the other program set: it does
            // not wait for the operator's entries.
        }
        app.entryRequested = 1;
    }
    app.print.printRequest = 1;
    app.remoteNewOutput = 1;
    app.noticeDue = 1;
    return result;
}

int OpenLabelRequest(const char* name) {
    AppState& app = App();
    LabelDoc& doc = Doc();
    const std::string label = name ? name : "";
    app.print.printRequest = 0;
    app.remoteNewOutput = 0;
    app.remoteLabelReopened = 1;
    app.labelRequested = app.labelNameRequested = 1;
    doc.openWithoutAsking = doc.openAfterAsking = true;
    doc.requestedName = label;
    std::snprintf(Shell().requestedLabel, sizeof Shell().requestedLabel, "%s", label.c_str());
    return ChangeToFileDirectory(label.c_str());
}

int RestoreFromIcon() {
    AppState& app = App();
    HWND main = app.mainWindow;
    app.restoredFromOutside = 1;
    if (!main) return 0;
    if (IsIconic(main)) {
        ShowWindow(main, Options().maxiMized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
        if (app.mode == kModeEdit) TbRestoreState(Program().displayName);
        RECT view;
        GetViewClientRect(main, &view);
    }
    const bool locked = !Options().alwaysAllowEditLabel && app.requestFrame;
    if (app.mode == kModePrint && !locked) {
        if (!LeavePrintMode(main)) return 0;
        TbRestoreState(Program().displayName);
        RECT view;
        GetViewClientRect(main, &view);
    }
    Ports().view->RecreateRulers();
    SbHide();
    return SbShow();
}

void SelectPrinterDevice(const char* device) {
    if (!Doc().labelOpen || !device) return;
    AppState& app = App();
    ConfigRecord& config = Program().config;
    const std::string text = Upper(device);
    if (!text.empty() && text[0] == kAliasMark) {
        const std::string alias = text.size() > kAliasStart ? text.substr(kAliasStart) : std::string();
        for (int slot = 0; slot < kConfigSlots; ++slot) {
            const PrinterSlot s = GetPrinterSlot(config, slot);
            if (s.driverName.empty() || Upper(s.alias) != alias) continue;
            SetLabelPrinterSlot(slot);
            app.print.currentSlot = static_cast<std::uint16_t>(slot);
            app.print.explicitChoice = 1;
            return;
        }
        return;
    }
    const std::string name = LabelDriverName();
    const std::string module = Prefixed(name);
    const int explicitSlot = app.print.currentSlot;
    const PrinterSlot chosen = GetPrinterSlot(config, explicitSlot);
    const bool explicitOfDriver = Upper(chosen.driverName) == module;
    if (explicitOfDriver && Upper(chosen.device) == text) {
        SetLabelPrinterSlot(explicitSlot);
        return;
    }
    app.print.explicitChoice = 0;
    int firstOfDriver = -1;
    for (int slot = 0; slot < kConfigSlots; ++slot) {
        const PrinterSlot s = GetPrinterSlot(config, slot);
        if (!SlotHasDriver(s, name, module)) continue;
        if (firstOfDriver < 0) firstOfDriver = slot;
        if (Upper(s.device) == text) {
            SetLabelPrinterSlot(slot);
            app.print.currentSlot = 0;
            return;
        }
    }
    // Another program names the output: only a port the configuration
    // already holds may become the slot's, never a file of its choosing.
    if (!IsConfiguredPort(config, text)) return;
    const int use = explicitOfDriver ? explicitSlot : firstOfDriver;
    if (use < 0) return;
    PrinterSlot s = GetPrinterSlot(config, use);
    s.device = device;
    SetPrinterSlot(config, use, s);
    SetLabelPrinterSlot(use);
    const std::string written = GetPrinterSlot(config, use).device;
    tgprint::DrvQuery(reinterpret_cast<tg::PtrWord>(written.c_str()), DQ_SET_PRINTER_NAME);
    app.print.currentSlot = 0;
}

int DrvEndJob() { return tgprint::DrvQuery(1, DQ_END_JOB); }

int SendToRequester(const char* text) {
    AppState& app = App();
    ServerLinkSlot& slot = Model().links.links[kRequesterLinkSlot];
    const ServerLinkSlot kept = slot;
    slot = ServerLinkSlot{};
    // The slot's fields hold 14 characters and their end.
    std::snprintf(slot.service, sizeof slot.service, "%s", app.requesterService);
    std::snprintf(slot.topic, sizeof slot.topic, "%s", app.requesterTopic);
    CommandServerPort& server = *Ports().server;
    int result = server.OpenServerLink(kRequesterLink);
    if (result == 0) {
        result = server.SendServerExecute(kRequesterLink, text);
        server.CloseServerLink(kRequesterLink);
    }
    slot = kept;
    return result;
}

bool TakeRequesterLink() {
    AppState& app = App();
    if (!app.requesterService[0]) {
        const ServerLinkSlot& first = Model().links.links[0];
        const std::string service(first.service, strnlen(first.service, sizeof first.service));
        const std::string topic(first.topic, strnlen(first.topic, sizeof first.topic));
        std::snprintf(app.requesterService, sizeof app.requesterService, "%s", service.c_str());
        std::snprintf(app.requesterTopic, sizeof app.requesterTopic, "%s", topic.c_str());
    }
    return app.requesterService[0] != '\0';
}

// ---- Driver and printer ----

int ChangeDriver(char* previous, const char* driverName) {
    char bound[100] = {};
    tgprint::DrvQuery(reinterpret_cast<tg::PtrWord>(bound), DQ_DRIVER_NAME);
    if (previous && previous != driverName) std::snprintf(previous, sizeof bound, "%s", bound);
    const std::string wanted = driverName ? driverName : "";
    if (!wanted.empty() && Prefixed(bound) == Prefixed(wanted)) return 1;
    int ok = 1;
    if (!tgprint::LoadPrinterDriverByName(wanted.c_str())) {
        ShowDriverNotFound(wanted.c_str());
        if (bound[0]) tgprint::LoadPrinterDriverByName(bound);
        ok = 0;
    }
    UpdateDriverCapabilities();
    return ok;
}

void UpdateDriverCapabilities() {
    const unsigned caps = static_cast<unsigned>(tgprint::DrvQuery(0, DQ_CAPABILITIES2));
    const bool noBitmaps = (caps & DC2_NO_BITMAPS) != 0;
    const bool barcodesAsBitmaps = noBitmaps && (caps & DC2_BARCODES_AS_BITMAPS);
    const bool nativeBoxes = noBitmaps && (caps & DC2_NATIVE_BOXES);
    ToolbarEnableItem(CMD_NEW_PICTURE, !noBitmaps);
    ToolbarEnableItem(CMD_NEW_BARCODE, !barcodesAsBitmaps);
    ToolbarEnableItem(CMD_NEW_COUNTER_BARCODE, !barcodesAsBitmaps);
    if (!barcodesAsBitmaps && tgprint::DrvQuery(0, DQ_NO_COUNTER_BARCODE)) ToolbarEnableItem(CMD_NEW_COUNTER_BARCODE, 0);
    ToolbarEnableItem(CMD_NEW_RECTANGLE, !nativeBoxes);
    ToolbarEnableItem(CMD_NEW_LINE, !nativeBoxes);
    UpdateEditToolbar();
}

INT_PTR OpenSetupSheet(HWND window, int flag) {
    ProgramInfo& program = Program();
    LabelSettings& s = Model().settings;
    const bool sideways = App().viewRotation == 1 || App().viewRotation == 3;
    program.icon = LoadIconA(program.instance, "0Label");
    if (sideways) std::swap(s.width, s.height);
    const INT_PTR result = Ports().print->RunSetupPropertySheet(window, flag);
    if (sideways) std::swap(s.width, s.height);
    if (program.icon) DestroyIcon(program.icon);
    program.icon = nullptr;
    FreeDialogColors();
    BuildDialogColors();
    return result;
}

// ---- Files and directories ----

int CreateLabelFile(const char* name) {
    const std::string path = ResolveLabelPath(name ? name : "");
    const HFILE file = _lcreat(path.c_str(), 0);
    return file == HFILE_ERROR ? -1 : static_cast<int>(file);
}

int OpenLabelFileHandle(const char* name) {
    const std::string path = ResolveLabelPath(name ? name : "");
    const HFILE file = OpenFileRead(path.c_str(), OF_READ);
    return file == HFILE_ERROR ? -1 : static_cast<int>(file);
}

std::string FileDirectoryPart(const std::string& path) {
    const bool drive = path.size() >= 2 && path[1] == ':';
    const std::string head = drive ? path.substr(0, 2) : std::string();
    const std::string rest = drive ? path.substr(2) : path;
    const std::size_t slash = rest.find_last_of('\\');
    if (slash == std::string::npos) return head;
    return head + rest.substr(0, slash == 0 ? 1 : slash);
}

int ChangeToFileDirectory(const char* path) { return ChangeWorkDirectory(FileDirectoryPart(path ? path : "").c_str()); }

int ChangeWorkDirectory(const char* directory) {
    std::string dir = directory ? directory : "";
    if (dir.empty()) dir = Options().labelDirectory;
    if (dir.empty()) dir = Program().programDir;
    dir = Upper(dir);
    if (dir.size() >= 2 && dir[1] == ':' && _chdrive(dir[0] - 'A' + 1) != 0) return -1;
    return _chdir(dir.c_str());
}

// ---- View, toolbar and redraw ----

void UpdateEditToolbar() {
    const bool selected = Model().selection.count > 0;
    ToolbarEnableItem(CMD_CUT, selected);
    ToolbarEnableItem(CMD_COPY, selected);
    ToolbarEnableItem(CMD_PASTE, IsFieldOnClipboard());
    ToolbarEnableItem(CMD_UNDO, CanUndo() > 0);
    ToolbarEnableItem(CMD_REDO, CanRedo() > 0);
}

void RedrawLabel(int printing) {
    Ports().refresh->RefreshVariableFieldsForced(printing);
    ++App().print.redrawCounter;
}

int CopyLabelPicture(int withFrame) {
    AppState& app = App();
    if (!Doc().labelOpen || !app.mainWindow) return 0;
    HDC dc = GetDisplayDC(app.mainWindow);
    Ports().view->SetLabelMapping(dc);
    ++app.paintSuspend;
    const Rect32& v = app.viewRect;
    Ports().view->CopyLabelPictureToClipboard(dc, RECT{v.left, v.top, v.right, v.bottom}, withFrame);
    --app.paintSuspend;
    ReleaseDisplayDC(app.mainWindow, dc);
    return 1;
}

}  // namespace tg
