// The edit-mode and print-mode frames, the caption, and the commands the
// frame itself answers; the other commands join with their subsystems.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "tg_app_state.h"
#include "tg_config.h"
#include "tg_driver_contract.h"
#include "tg_label_doc.h"
#include "tg_language_choice.h"
#include "tg_main_window.h"
#include "tg_model.h"
#include "tg_print_driver.h"
#include "tg_references.h"
#include "tg_settings.h"
#include "tg_shell_dialogs.h"
#include "tg_shell_ports.h"
#include "tg_shell_res.h"
#include "tg_shell_state.h"
#include "tg_text_ids.h"
#include "tg_tools_bridge.h"
#include "tg_units.h"
#include "tg_utils.h"

namespace tg {

namespace {

bool g_editEntered = false;

// The view flags in the order edit mode switches them back on, with their
// toggle commands.
struct ViewFlag {
    std::uint32_t OptionsRecord::*flag;
    int command;
};
const ViewFlag kViewFlags[] = {
    {&OptionsRecord::showRuler, CMD_SHOW_RULER},         {&OptionsRecord::showCrossHair, CMD_SHOW_CROSSHAIR},
    {&OptionsRecord::showGrid, CMD_SHOW_GRID},           {&OptionsRecord::showCoordinates, CMD_SHOW_COORDINATES},
    {&OptionsRecord::showFieldStatus, CMD_SHOW_FIELDSTATUS}, {&OptionsRecord::showFieldBorder, CMD_SHOW_FIELDBORDER},
};

constexpr int kPictureKinds[] = {kKindPicture, kKindBitmap};
constexpr int kRequestButtonTextMax = 49;
constexpr char kRequestButtonFallback[] = " ----> ";

bool IsPicture(const FieldRecord& r) {
    for (int k : kPictureKinds)
        if (r.kind == k) return true;
    return false;
}

bool HasName(const FieldRecord& r) { return r.kd.common.name[0] != '\0'; }

int ByPlace(const FieldRecord& a, const FieldRecord& b) {
    if (a.top != b.top) return a.top < b.top ? -1 : 1;
    if (a.left != b.left) return a.left < b.left ? -1 : 1;
    return 0;
}

// Sorts the table's records by order, under the table lock.
template <class Less>
void SortTable(Less less) {
    ModelState& m = Model();
    if (!m.table) return;
    FieldRecord* t = FieldTableLock(m.table);
    if (t) std::stable_sort(t, t + m.slotCount, less);
    FieldTableUnlock(m.table);
}

// Step 7 of print mode: the design positions kept, the table in data-entry
// order, the print positions kept.
void NumberFieldsForEntry() {
    ModelState& m = Model();
    AppState& app = App();
    if (!m.table) return;
    FieldRecord* t = FieldTableLock(m.table);
    if (t) {
        for (int i = 0; i < m.slotCount; ++i) t[i].designPosition = i;
        const bool byName = Options().sortFieldByName != 0;
        std::stable_sort(t, t + m.slotCount, [byName](const FieldRecord& a, const FieldRecord& b) {
            return CompareDataEntryOrder(a, b, byName) < 0;
        });
        for (int i = 0; i < m.slotCount; ++i) t[i].printPosition = i;
        app.numbered = 1;
        app.designOrder = 0;
    }
    FieldTableUnlock(m.table);
}

}  // namespace

std::uint32_t* ViewFlagOfCommand(int command) {
    for (const ViewFlag& f : kViewFlags)
        if (f.command == command) return &(Options().*f.flag);
    return nullptr;
}

std::string FormatCaption(const char* format, const char* first, const char* second) {
    // The format comes from the language file: only "%s" (twice) and "%%"
    // are read as placeholders; everything else is text.
    std::string out;
    const char* args[2] = {first ? first : "", second ? second : ""};
    int used = 0;
    for (const char* p = format ? format : ""; *p; ++p) {
        if (p[0] == '%' && p[1] == 's' && used < 2) {
            out += args[used++];
            ++p;
        } else if (p[0] == '%' && p[1] == '%') {
            out += '%';
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

int CompareDataEntryOrder(const FieldRecord& a, const FieldRecord& b, bool byName) {
    // Free slots go last, where the table grows.
    if (!a.inUse || !b.inUse) return a.inUse == b.inUse ? 0 : (a.inUse ? -1 : 1);
    if (IsPicture(a) != IsPicture(b)) return IsPicture(a) ? -1 : 1;
    if (!HasName(a) && !HasName(b)) return ByPlace(a, b);
    if (byName) {
        char na[sizeof a.kd.common.name + 1] = {}, nb[sizeof b.kd.common.name + 1] = {};
        std::memcpy(na, a.kd.common.name, sizeof a.kd.common.name);
        std::memcpy(nb, b.kd.common.name, sizeof b.kd.common.name);
        return lstrcmpA(na, nb);
    }
    return ByPlace(a, b);
}

void SortFieldsToDesignOrder() {
    AppState& app = App();
    if (!app.numbered || app.designOrder || !Model().table) return;
    SortTable([](const FieldRecord& a, const FieldRecord& b) { return a.designPosition < b.designPosition; });
    app.designOrder = 1;
}

void SortFieldsToPrintOrder() {
    AppState& app = App();
    if (!app.numbered || !app.designOrder || !Model().table) return;
    SortTable([](const FieldRecord& a, const FieldRecord& b) { return a.printPosition < b.printPosition; });
    app.designOrder = 0;
}

void ShowRequestCancelButton(int show) {
    AppState& app = App();
    HWND main = app.mainWindow;
    if (!show || app.requestCancelButton || !main) return;
    if (IsIconic(main)) {
        ShowWindow(main, SW_SHOWNORMAL);
        UpdateWindow(main);
    }
    char text[kRequestButtonTextMax + 1] = {};
    LoadDisplayString(Program().instance, IDS_CANCEL, text, sizeof text);
    if (!text[0]) StrCopyN(text, kRequestButtonFallback, sizeof text);
    SIZE extent{};
    HDC dc = GetDC(main);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(main, WM_GETFONT, 0, 0)));
    GetTextExtentPoint32A(dc, text, static_cast<int>(std::strlen(text)), &extent);
    if (old) SelectObject(dc, old);
    ReleaseDC(main, dc);
    const int width = extent.cx * 3 / 2, height = extent.cy * 3 / 2;
    const Rect32& v = app.viewRect;
    const int x = v.left + (v.right - v.left - width) / 2;
    const int y = v.bottom - 2 * height;
    app.requestCancelButton =
        CreateWindowExA(0, "BUTTON", text, WS_CHILD | WS_VISIBLE, x, y, width, height, main,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(CMD_CANCEL_REQUEST)), Program().instance, nullptr);
    if (app.requestCancelButton)
        SetWindowPos(app.requestCancelButton, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void CancelOutsideRequest() {
    AppState& app = App();
    ShellState& shell = Shell();
    if (app.requestCancelButton) {
        DestroyWindow(app.requestCancelButton);
        app.requestCancelButton = nullptr;
    }
    if (shell.restoreMinimised) {
        shell.restoreMinimised = 0;
        if (app.mainWindow) ShowWindow(app.mainWindow, SW_MINIMIZE);
    }
    if (app.noticeDue && TakeRequesterLink()) {
        app.noticeDue = 0;
        SendToRequester("PRINTFINISHED ABORTED");
        if (app.requesterWindow && IsWindow(app.requesterWindow)) SetForegroundWindow(app.requesterWindow);
    }
    app.printing = 0;
    app.requestFrame = 0;
    app.outsideRequest = 0;
}

int LeavePrintMode(HWND hwnd) {
    AppState& app = App();
    ++app.paintSuspend;
    int entered = 0;
    if (!Options().alwaysAllowEditLabel) {
        app.leaving = 1;
        entered = EnterEditMode(hwnd);
        if (entered) {
            app.requestFrame = 0;
            app.mode = kModeEdit;
        }
        app.leaving = 0;
        // A refused password keeps print mode, and with it the entry order.
        if (entered) {
            SortFieldsToDesignOrder();
            app.numbered = 0;
        }
        RedrawLabel(1);
    } else {
        entered = EnterEditMode(hwnd);
        RedrawLabel(0);
    }
    app.paintSuspend = 0;
    InvalidateRect(hwnd, nullptr, TRUE);
    return entered;
}

void DestroyPrintModeWindows() {
    AppState& app = App();
    if (app.dataEntryPanel) {
        Ports().print->RebuildDataEntryWindows();
        DestroyWindow(app.dataEntryPanel);
        app.dataEntryPanel = nullptr;
    }
    if (app.requestCancelButton) {
        DestroyWindow(app.requestCancelButton);
        app.requestCancelButton = nullptr;
    }
}

int EnterEditMode(HWND hwnd) {
    AppState& app = App();
    ShellState& shell = Shell();
    if (app.savedZoomLevel != -1) app.zoomLevel = static_cast<std::uint32_t>(app.savedZoomLevel - 1);
    if ((Options().alwaysRequireEditPassword || !g_editEntered) &&
        ConfigHasPassword(Program().config, ConfigPassword::Edit)) {
        if (shell.statusBar) {
            SbHide();
            SbShow();
        }
        if (!AskPassword(hwnd, false)) {
            if (!app.frameBuilt) {
                shell.closeWithoutAsking = 1;
                PostMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
            }
            return 0;
        }
    }
    shell.modeSwitch = 1;
    app.extraFileSent = 0;
    Model().selection = Selection{};
    app.requestFrame = 0;
    SetLabelChanged(false);
    g_editEntered = true;
    if (shell.statusBar) {
        SbSetEuropeTimeFormat(app.unit == kUnitMillimetre);
        if (!shell.statusBarShown) {
            SbShow();
            shell.statusBarShown = 1;
        }
    }
    if (!shell.editMenu) {
        shell.editMenu = LoadEditMenu(Program().instance);
        SetOwnDrawMenus(shell.editMenu);
    }
    SetMainMenu(hwnd, shell.editMenu);
    UpdateStopPrintMenu(hwnd);
    if (!shell.starting) {
        const std::uint16_t mode = app.mode;
        app.mode = kModeEdit;
        TbRestoreState(Program().displayName);
        app.mode = mode;
    }
    DestroyPrintModeWindows();
    LeaveBothPagesView();
    Ports().view->RecalcView();
    app.mode = kModeEdit;
    RestoreViewFlags();
    for (const ViewFlag& f : kViewFlags) {
        std::uint32_t& flag = Options().*f.flag;
        if (!flag) continue;
        flag = 0;
        SendMessageA(hwnd, WM_COMMAND, static_cast<WPARAM>(f.command), 0);
    }
    if (app.savedViewMode) {
        // The view command changes nothing when the mode is already set.
        app.viewMode = 0;
        SendMessageA(hwnd, WM_COMMAND, app.savedViewMode, 0);
    }
    RecalcLinkedFields(1);
    app.frameBuilt = 1;
    if (app.savedViewMode) PostMessageA(hwnd, WM_COMMAND, CMD_START_SCREEN, 0);
    RefreshFieldStatus();
    shell.modeSwitch = 0;
    UpdateMenuState(shell.editMenu);
    shell.toolbarRebuild = 1;
    if (!shell.starting) {
        ShowToolsToolbars();
        CreateOwnToolbars(Program().instance, hwnd);
    }
    return 1;
}

void EnterPrintMode(HWND hwnd, int fromCommand) {
    AppState& app = App();
    ShellState& shell = Shell();
    OptionsRecord& options = Options();
    PrintRunPort& print = *Ports().print;
    shell.modeSwitch = 1;
    HideToolsToolbars();
    DestroyOwnToolbars(Program().instance);
    if ((fromCommand || app.remotePrintPending) && IsIconic(hwnd) && print.HasPromptedFields()) {
        shell.restoreMinimised = 1;
        ShowWindow(hwnd, SW_SHOWNORMAL);
        Ports().view->RecalcView();
    }
    app.savedZoomLevel = static_cast<std::int32_t>(app.zoomLevel);
    app.extraFileSent = 0;
    if (!shell.printMenu) {
        shell.printMenu = LoadPrintMenu(Program().instance);
        RefreshPrinterSelection();
        tgprint::DrvQuery(reinterpret_cast<tg::PtrWord>(shell.printMenu), DQ_INSTALL_PRINT_MENU);
    }
    if (shell.printMenu && options.smallMenu) {
        for (UINT id : {CMD_STOP_PRINTER, CMD_REDRAW, CMD_ABOUT}) DeleteMenu(shell.printMenu, id, MF_BYCOMMAND);
    }
    SetMainMenu(hwnd, shell.printMenu);
    const int forOutside = app.requestFrame && app.remotePrintPending ? 1 : 0;
    if (shell.printMenu)
        EnableMenuItem(shell.printMenu, CMD_TO_EDIT_MODE,
                       MF_BYCOMMAND | (!options.alwaysAllowEditLabel && forOutside ? MF_GRAYED : MF_ENABLED));
    DrawMenuBar(hwnd);
    ShowRequestCancelButton(forOutside);
    if (Doc().labelOpen) {
        SaveViewFlags();
        for (const ViewFlag& f : kViewFlags) options.*f.flag = 0;
        if (shell.printMenu) {
            EnableMenuItem(shell.printMenu, CMD_PRINT, MF_BYCOMMAND | MF_ENABLED);
            EnableMenuItem(shell.printMenu, CMD_BAR_PRINT, MF_BYCOMMAND | MF_ENABLED);
        }
        UpdateStopPrintMenu(hwnd);
        Ports().view->HideRulers();
        Ports().view->HideCursorMarks();
        Ports().view->CloseFieldStatus();
        app.viewMode = kViewWholeLabel;
        EnterBothPagesView();
        Ports().view->RecalcView();
        if (!app.dataEntryPanel) {
            NumberFieldsForEntry();
            app.dataEntryPanel = print.CreateDataEntryPanel(hwnd);
        }
    }
    shell.modeSwitch = 0;
    app.frameBuilt = 1;
    shell.toolbarRebuild = 1;
}

void SetMainCaption(const char* labelPath) {
    AppState& app = App();
    HWND main = app.mainWindow;
    if (!main) return;
    const std::string path = labelPath ? labelPath : "";
    StrCopyN(app.captionPath, path.c_str(), sizeof app.captionPath);
    char driver[260] = {};
    tgprint::DrvQuery(reinterpret_cast<tg::PtrWord>(driver), DQ_DRIVER_NAME);
    const std::string file = FileNamePart(path.c_str());
    const std::string recent = file == MessageText(IDS_UNTITLED) ? std::string() : path;
    std::string caption;
    if (!IsIconic(main)) {
        caption = FormatCaption(MessageText(IDS_TITLE), driver, file.c_str());
        if (Options().skipDisplayDriverName) {
            const std::size_t dash = caption.find('-');
            if (dash != std::string::npos) caption = caption.substr(dash + 1);
        }
        if (app.viewRotation) {
            char rotated[128];
            std::snprintf(rotated, sizeof rotated, "(%s %d %s)", MessageText(IDS_ROTATED),
                          static_cast<int>(app.viewRotation * 90), MessageText(IDS_DEGREES));
            caption += rotated;
        }
    } else {
        caption = Options().skipDisplayDriverName ? file : std::string(driver) + " - " + file;
    }
    SetWindowTextA(main, caption.c_str());
    if (!IsIconic(main)) {
        SetTwoSidedTitle(main);
        if (!recent.empty()) AddRecentFile(recent.c_str());
        UpdateDriverCapabilities();
    }
}

void RefreshCaption() { SetMainCaption(App().captionPath); }


}  // namespace tg
