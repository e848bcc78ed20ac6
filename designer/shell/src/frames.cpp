// The edit-mode and print-mode frames, the caption, and the commands the
// frame itself answers; the other commands join with their subsystems.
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

void ToggleViewFlag(HWND hwnd, int command) {
    for (const ViewFlag& f : kViewFlags) {
        if (f.command != command) continue;
        std::uint32_t& flag = Options().*f.flag;
        flag = flag ? 0 : 1;
        if (HMENU menu = Shell().editMenu)
            CheckMenuItem(menu, static_cast<UINT>(command), MF_BYCOMMAND | (flag ? MF_CHECKED : MF_UNCHECKED));
        InvalidateRect(hwnd, nullptr, TRUE);
    }
}

void SetViewMode(HWND hwnd, int command) {
    App().viewMode = static_cast<std::uint32_t>(command);
    if (HMENU menu = Shell().editMenu) {
        CheckMenuItem(menu, CMD_VIEW_REALSIZE, MF_BYCOMMAND | (command == CMD_VIEW_REALSIZE ? MF_CHECKED : MF_UNCHECKED));
        CheckMenuItem(menu, CMD_VIEW_WHOLE, MF_BYCOMMAND | (command == CMD_VIEW_WHOLE ? MF_CHECKED : MF_UNCHECKED));
    }
    Ports().view->RecalcView();
    InvalidateRect(hwnd, nullptr, TRUE);
}

void Exit(HWND hwnd) {
    if (ConfigHasPassword(Program().config, ConfigPassword::Exit) && !AskPassword(hwnd, true)) return;
    ExitProgram(hwnd);
}

}  // namespace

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

namespace {

void EditModeCommand(HWND hwnd, int id) {
    HINSTANCE instance = Program().instance;
    switch (id) {
    case CMD_ABOUT: DialogBoxNested(instance, "ABOUT", hwnd, AboutDialogProc, 0); break;
    case CMD_OPTIONS: DialogBoxNested(instance, "DIALOG_OPTIONS", hwnd, OptionsDlgProc, 0); break;
    case CMD_COMMAND_OPTIONS: DialogBoxNested(instance, "COMMANDOPTIONS", hwnd, SmallInfoDialogProc, 0); break;
    case CMD_LANGUAGE:
        if (LanguageDialog(hwnd, Program().programDir) == 1) {
            Shell().restart = 1;
            PostMessageA(hwnd, WM_COMMAND, CMD_EXIT, 0);
        }
        break;
    case CMD_START_SCREEN: ShowStartScreen(hwnd); break;
    case CMD_VIEW_REALSIZE:
    case CMD_VIEW_WHOLE: SetViewMode(hwnd, id); break;
    case CMD_SHOW_COORDINATES:
    case CMD_SHOW_CROSSHAIR:
    case CMD_SHOW_GRID:
    case CMD_SHOW_RULER:
    case CMD_SHOW_FIELDSTATUS:
    case CMD_SHOW_FIELDBORDER: ToggleViewFlag(hwnd, id); break;
    }
}

void PrintModeCommand(HWND hwnd, int id) {
    switch (id) {
    case CMD_EXIT: Exit(hwnd); break;
    case CMD_ABOUT: DialogBoxNested(Program().instance, "ABOUT", hwnd, AboutDialogProc, 0); break;
    case CMD_TO_EDIT_MODE: {
        AppState& app = App();
        ++app.paintSuspend;
        app.leaving = 1;
        if (EnterEditMode(hwnd)) {
            app.requestFrame = 0;
            app.mode = kModeEdit;
        }
        app.leaving = 0;
        app.paintSuspend = 0;
        InvalidateRect(hwnd, nullptr, TRUE);
        break;
    }
    case CMD_LANGUAGE:
        // As in edit mode: the new copy starts once this one has ended, since
        // a copy started beside it would only show this one and end.
        if (LanguageDialog(hwnd, Program().programDir) == 1) {
            Shell().restart = 1;
            PostMessageA(hwnd, WM_COMMAND, CMD_EXIT, 0);
        }
        break;
    }
}

}  // namespace

void RouteMainCommand(HWND hwnd, int id, LPARAM, int) {
    if (id == CMD_PIPE_REQUEST || id == CMD_PIPE_COMMAND || id == CMD_SHEET_FLUSH) return;
    ShellState& shell = Shell();
    ++shell.commandDepth;
    if (App().mode == kModePrint) {
        PrintModeCommand(hwnd, id);
    } else if (id == CMD_EXIT) {
        Exit(hwnd);
    } else {
        EditModeCommand(hwnd, id);
    }
    --shell.commandDepth;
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
    if (!shell.editMenu) shell.editMenu = LoadEditMenu(Program().instance);
    SetMainMenu(hwnd, shell.editMenu);
    UpdateStopPrintMenu(hwnd);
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
    if (app.savedViewMode) SendMessageA(hwnd, WM_COMMAND, app.savedViewMode, 0);
    RecalcLinkedFields(1);
    app.frameBuilt = 1;
    if (app.savedViewMode) PostMessageA(hwnd, WM_COMMAND, CMD_START_SCREEN, 0);
    RefreshFieldStatus();
    shell.modeSwitch = 0;
    UpdateMenuState(shell.editMenu);
    shell.toolbarRebuild = 1;
    return 1;
}

void EnterPrintMode(HWND hwnd, int) {
    AppState& app = App();
    ShellState& shell = Shell();
    OptionsRecord& options = Options();
    shell.modeSwitch = 1;
    app.savedZoomLevel = static_cast<std::int32_t>(app.zoomLevel);
    app.extraFileSent = 0;
    if (!shell.printMenu) shell.printMenu = LoadPrintMenu(Program().instance);
    if (shell.printMenu && options.smallMenu) {
        for (UINT id : {CMD_STOP_PRINTER, CMD_REDRAW, CMD_ABOUT}) DeleteMenu(shell.printMenu, id, MF_BYCOMMAND);
    }
    SetMainMenu(hwnd, shell.printMenu);
    const bool forOutside = app.requestFrame && app.remotePrint;
    if (shell.printMenu)
        EnableMenuItem(shell.printMenu, CMD_TO_EDIT_MODE,
                       MF_BYCOMMAND | (!options.alwaysAllowEditLabel && forOutside ? MF_GRAYED : MF_ENABLED));
    DrawMenuBar(hwnd);
    if (Doc().labelOpen) {
        SaveViewFlags();
        for (const ViewFlag& f : kViewFlags) options.*f.flag = 0;
        if (shell.printMenu) {
            EnableMenuItem(shell.printMenu, CMD_PRINT, MF_BYCOMMAND | MF_ENABLED);
            EnableMenuItem(shell.printMenu, CMD_BAR_PRINT, MF_BYCOMMAND | MF_ENABLED);
        }
        UpdateStopPrintMenu(hwnd);
        Ports().view->CloseFieldStatus();
        app.viewMode = kViewWholeLabel;
        EnterBothPagesView();
        Ports().view->RecalcView();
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

void UpdateDriverCapabilities() {
    // The capability word decides the command toolbar's buttons; the
    // menus read it when they open.
}

}  // namespace tg
