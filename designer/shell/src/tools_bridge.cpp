#include "tg_tools_bridge.h"

#include <cstring>
#include <string>

#include "tg_app_state.h"
#include "tg_label_toolbar.h"
#include "tg_main_window.h"
#include "tg_model.h"
#include "tg_settings.h"
#include "tg_shell_ports.h"
#include "tg_shell_res.h"
#include "tg_shell_state.h"
#include "tools.h"

namespace tg {

namespace {

bool g_ready = false;

constexpr ToolItem kStandardMap[] = {
    {1, CMD_NEW}, {2, CMD_OPEN}, {3, CMD_SAVE}, {4, CMD_PRINT}, {5, CMD_CUT}, {6, CMD_COPY},
    {7, CMD_PASTE}, {8, CMD_UNDO}, {9, CMD_REDO}, {10, CMD_HELP}, {0, 0},
};
constexpr ToolItem kCommandMap[] = {
    {1, CMD_NEW_TEXT}, {2, CMD_NEW_MULTITEXT}, {3, CMD_NEW_BARCODE}, {4, CMD_NEW_PICTURE},
    {5, CMD_NEW_COUNTER_TEXT}, {6, CMD_NEW_COUNTER_BARCODE}, {7, CMD_NEW_RECTANGLE}, {8, CMD_NEW_LINE},
    {9, CMD_NEW_CIRCLE}, {10, CMD_ROTATE_FIELD}, {0, 0},
};
constexpr ToolItem kViewMap[] = {
    {2, CMD_VIEW_REALSIZE}, {3, CMD_VIEW_WHOLE}, {4, CMD_ZOOM_IN}, {5, CMD_SHOW_CROSSHAIR},
    {6, CMD_SHOW_RULER}, {7, CMD_SHOW_FIELDSTATUS}, {8, CMD_SHOW_FIELDBORDER}, {9, CMD_SHOW_GRID},
    {10, CMD_PAGE_SWITCH}, {11, CMD_PAGE_BOTH}, {0, 0},
};
constexpr int kViewTitleItem = 1;  // item 1 of the view toolbar has no command

// The commands whose menu items Tools draws with their button's bitmap.
constexpr int kOwnDrawMenuCommands[] = {
    CMD_NEW, CMD_OPEN, CMD_SAVE, CMD_SAVEAS, CMD_PRINT, CMD_STOP_PRINTER, CMD_MODIFY_FORMAT, CMD_RENAME_LABEL,
    CMD_SETUP, CMD_FORMULA_SETUP, CMD_MAKE_FIXED, CMD_REDRAW, CMD_TESTPRINT, CMD_AUTONUM_INFO, CMD_EXIT, CMD_UNDO,
    CMD_REDO, CMD_EDIT_FIELD, CMD_ROTATE_DIALOG, CMD_ROTATE_FIELD, CMD_ROTATE_LABEL, CMD_FLIP_LABEL, CMD_ROTATE_ALL,
    CMD_ALIGN_LEFT, CMD_ALIGN_TOP, CMD_ALIGN_RIGHT, CMD_ALIGN_BOTTOM, CMD_ALIGN_HCENTER, CMD_ALIGN_VCENTER,
    CMD_ALIGNLABEL_LEFT, CMD_ALIGNLABEL_TOP, CMD_ALIGNLABEL_RIGHT, CMD_ALIGNLABEL_BOTTOM, CMD_ALIGNLABEL_HCENTER,
    CMD_ALIGNLABEL_VCENTER, CMD_CUT, CMD_COPY, CMD_PASTE, CMD_CLEAR, CMD_COPY_PICTURE, CMD_COPY_PICTURE_NOFRAME,
    CMD_LOCK_FIELD, CMD_LOCK_ALL, CMD_UNLOCK_ALL, CMD_OPTIONS, CMD_VIEW_REALSIZE, CMD_VIEW_WHOLE, CMD_ZOOM_IN,
    CMD_ZOOM_OUT, CMD_VIEW_ROTATE90, CMD_VIEW_ROTATE180, CMD_VIEW_ROTATE_RESET, CMD_SHOW_COORDINATES,
    CMD_SHOW_CROSSHAIR, CMD_SHOW_GRID, CMD_SHOW_RULER, CMD_SHOW_FIELDSTATUS, CMD_SHOW_FIELDBORDER,
    CMD_COMMAND_TOOLBAR, CMD_VIEW_TOOLBAR,
};
static_assert(sizeof kOwnDrawMenuCommands / sizeof kOwnDrawMenuCommands[0] == 60, "60 owner-drawn items");

struct ToolsMessages {
    UINT about = 0, toolTip = 0, dragged = 0, closed = 0;
};
ToolsMessages g_messages;

struct MapOfToolbar {
    int toolbar;
    const ToolItem* map;
};
constexpr MapOfToolbar kMaps[] = {
    {kToolbarStandard, kStandardMap}, {kToolbarCommand, kCommandMap}, {kToolbarView, kViewMap}};

bool InEditMode() { return App().mode == kModeEdit; }

void CheckEditItem(int id, bool on) {
    if (HMENU menu = Shell().editMenu)
        CheckMenuItem(menu, static_cast<UINT>(id), MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
}

std::uint32_t& ShownFlag(int toolbar) {
    ToolsBridgeState& b = ToolsBridge();
    if (toolbar == kToolbarCommand) return b.commandToolbarShown;
    if (toolbar == kToolbarView) return b.viewToolbarShown;
    return b.standardToolbarShown;
}

bool OwnButtonHolds(const std::vector<LabelToolbarButton>& buttons, int command) {
    for (const LabelToolbarButton& b : buttons)
        if (static_cast<int>(b.command) == command) return true;
    return false;
}

void OnToolbarClosed(WPARAM toolbar) {
    ToolbarLayout& bars = Toolbars();
    ToolsBridgeState& b = ToolsBridge();
    if (toolbar == static_cast<WPARAM>(kToolbarCommand)) {
        bars.commandToolbar = 0;
        b.commandToolbarShown = 0;
        CheckEditItem(CMD_COMMAND_TOOLBAR, false);
    } else if (toolbar == static_cast<WPARAM>(kToolbarView)) {
        bars.viewToolbar = 0;
        b.viewToolbarShown = 0;
        CheckEditItem(CMD_VIEW_TOOLBAR, false);
    } else if (toolbar == static_cast<WPARAM>(kToolbarStandard)) {
        bars.windowlikeToolbar = 0;
        b.standardToolbarShown = 0;
    }
}

LRESULT OnToolbarDragged(HWND main) {
    AppState& app = App();
    RECT r{};
    TlGetClientRect(&r);
    const Rect32& kept = app.toolsClientRect;
    if (r.left == kept.left && r.top == kept.top && r.right == kept.right && r.bottom == kept.bottom) return 0;
    app.toolsClientRect = Rect32{r.left, r.top, r.right, r.bottom};
    RECT view;
    GetViewClientRect(main, &view);
    if (IsWindowVisible(main) && !IsIconic(main)) {
        Shell().rulersRebuild = 1;
        Ports().view->RecreateRulers();
        Shell().rulersRebuild = 0;
    }
    return 0;
}

}  // namespace

const ToolItem* StandardToolbarMap() { return kStandardMap; }
const ToolItem* CommandToolbarMap() { return kCommandMap; }
const ToolItem* ViewToolbarMap() { return kViewMap; }

const ToolItem* ToolbarMapOfNumber(int number) {
    return number >= 1 && number <= 3 ? kMaps[number - 1].map : nullptr;
}

int ToolItemOfCommand(int command, const ToolItem* map) {
    for (const ToolItem* p = map; p && (p->item || p->command); ++p)
        if (static_cast<int>(p->command) == command) return static_cast<int>(p->item);
    return 0;
}

int CommandOfToolItem(int item, const ToolItem* map) {
    for (const ToolItem* p = map; p && (p->item || p->command); ++p)
        if (static_cast<int>(p->item) == item) return static_cast<int>(p->command);
    return 0;
}

int CommandOfToolsButton(int buttonId) {
    const int number = TbGetIdx(buttonId);
    const int command = CommandOfToolItem(TbGetItemIdx(buttonId), ToolbarMapOfNumber(number));
    const bool zoomed = App().zoomLevel > 1 || Shell().zoomOutModifier;
    return number == 3 && command == CMD_ZOOM_IN && zoomed ? CMD_ZOOM_OUT : command;
}

int InitTools(HWND main) {
    if (!tl_InitTools(main)) return 0;
    g_ready = true;
    tb_SaveState("");
    return 1;
}

bool ToolsReady() { return g_ready; }
void ResetToolsBridge() { g_ready = false; }

HWND SbCreate() {
    if (!g_ready) return nullptr;
    HWND bar = sb_Create();
    if (bar) sb_ShowSecond(0);
    Shell().statusBar = bar;
    return bar;
}

int IdShow() { return g_ready ? id_Show() : 0; }

int SbShow() {
    if (!g_ready || (App().mainWindow && IsIconic(App().mainWindow))) return 0;
    return sb_Show();
}

int SbHide() { return g_ready ? sb_Hide() : 0; }
int SbSetText(int pane, const char* text) { return g_ready ? sb_SetText(pane, text) : 0; }
int SbSetEuropeTimeFormat(bool millimetres) { return g_ready ? sb_SetEuropeTimeForamt(millimetres ? 1 : 0) : 0; }
int SbGetHeight() { return g_ready ? sb_GetHeight() : 0; }
int TlGetClientRect(RECT* out) { return g_ready ? tl_GetClientRect(out) : 0; }
int TbCreate(int toolbar) { return g_ready ? tb_Create(toolbar) : 0; }
int TbShow(int toolbar, int show) { return g_ready ? tb_Show(toolbar, show) : 0; }
int TbIsVisible(int toolbar) { return g_ready ? tb_IsVisible(toolbar) : 0; }
int TbSaveState(const char* key) { return g_ready ? tb_SaveState(key) : 0; }
int TbSetOwnDrawMenu(HMENU menu, int command, const char* text, int toolbar, int item) {
    return g_ready ? tb_SetOwnDrawMenu(menu, command, text, toolbar, item) : 0;
}
int TbValidItemId(int id) { return g_ready ? tb_ValidItemID(id) : 0; }
int TbGetIdx(int buttonId) { return g_ready ? tb_GetIdx(buttonId) : 0; }
int TbGetItemIdx(int buttonId) { return g_ready ? tb_GetItemIdx(buttonId) : 0; }
int TbEnableItem(int toolbar, int item, int state) { return g_ready ? tb_EnableItemEx(toolbar, item, state) : 0; }
int TbGetHeight() { return g_ready ? tb_GetHeight() : 0; }

int TbRestoreState(const char* key) {
    if (!g_ready) return 0;
    const int result = tb_RestoreState(key);
    const ToolbarLayout& bars = Toolbars();
    if (!(bars.viewToolbar && bars.viewDocked)) TbShow(kToolbarView, 0);
    if (!(bars.commandToolbar && bars.commandDocked)) TbShow(kToolbarCommand, 0);
    if (!bars.windowlikeToolbar) TbShow(kToolbarStandard, 0);
    return result;
}

LRESULT ToolbarItemMessage(HWND own, UINT message, int command, WPARAM value) {
    if (message == kToolbarEnableItem) {
        for (const MapOfToolbar& m : kMaps) {
            const int item = ToolItemOfCommand(command, m.map);
            if (!item) continue;
            if (ShownFlag(m.toolbar)) {
                TbEnableItem(m.toolbar, item, value ? 1 : 0);
                return 0;
            }
            break;
        }
    }
    return own ? SendMessageA(own, message, static_cast<WPARAM>(command), static_cast<LPARAM>(value)) : 0;
}

void SetOwnDrawMenus(HMENU menu) {
    if (!menu) return;
    for (int command : kOwnDrawMenuCommands) {
        char text[kMenuTextMax + kHelpItemBlanks + 1] = {};
        GetMenuStringA(menu, static_cast<UINT>(command), text, kMenuTextMax, MF_BYCOMMAND);
        if (command == CMD_HELP) std::memset(text + std::strlen(text), ' ', kHelpItemBlanks);
        int toolbar = 0, item = 0;
        for (const MapOfToolbar& m : kMaps) {
            if ((item = ToolItemOfCommand(command, m.map)) != 0) {
                toolbar = m.toolbar;
                break;
            }
        }
        TbSetOwnDrawMenu(menu, command, text, toolbar, item);
    }
}

void CreateToolsToolbars() {
    if (!InEditMode()) return;
    const ToolbarLayout& bars = Toolbars();
    if (bars.windowlikeToolbar) TbCreate(kToolbarStandard);
    if (bars.viewToolbar && bars.viewDocked) TbCreate(kToolbarView);
    if (bars.commandToolbar && bars.commandDocked) TbCreate(kToolbarCommand);
    TbRestoreState(kToolsStateKey);
}

void ShowToolsToolbars() {
    const ToolbarLayout& bars = Toolbars();
    ToolsBridgeState& b = ToolsBridge();
    const bool viewWanted = bars.viewToolbar && bars.viewDocked;
    const bool commandWanted = bars.commandToolbar && bars.commandDocked;
    if (!bars.windowlikeToolbar && !viewWanted && !commandWanted) return;
    if (!b.arrangementRestored) {
        CreateToolsToolbars();
        b.arrangementRestored = 1;
    }
    // Toolbars wanted later than the first creation are made now.
    if (bars.windowlikeToolbar && !b.standardToolbarShown && TbCreate(kToolbarStandard)) {
        TbShow(kToolbarStandard, 1);
        b.standardToolbarShown = 1;
    }
    if (viewWanted && !b.viewToolbarShown && TbCreate(kToolbarView)) {
        TbShow(kToolbarView, 1);
        b.viewToolbarShown = 1;
    }
    if (commandWanted && !b.commandToolbarShown && TbCreate(kToolbarCommand)) {
        TbShow(kToolbarCommand, 1);
        b.commandToolbarShown = 1;
    }
    TbEnableItem(kToolbarView, kViewTitleItem, 0);
    if (Options().showRuler) Ports().view->RecreateRulers();
}

void HideToolsToolbars() {
    for (int toolbar : {kToolbarStandard, kToolbarCommand, kToolbarView}) {
        std::uint32_t& shown = ShownFlag(toolbar);
        if (!shown) continue;
        if (TbIsVisible(toolbar)) TbShow(toolbar, 0);
        shown = 0;
    }
}

void CreateOwnToolbars(HINSTANCE instance, HWND main) {
    ShellState& shell = Shell();
    ToolsBridgeState& b = ToolsBridge();
    if (!InEditMode() || shell.starting || shell.shuttingDown || App().leaving || shell.rulersRebuild ||
        b.ownCreateNesting)
        return;
    ++b.ownCreateNesting;
    ToolbarLayout& bars = Toolbars();
    CheckEditItem(CMD_COMMAND_TOOLBAR, false);
    CheckEditItem(CMD_VIEW_TOOLBAR, false);
    if (bars.viewToolbar) {
        if (!bars.viewDocked && !bars.viewWindow) {
            const auto& buttons = ViewToolbarButtons();
            bars.viewWindow = CreateLabelToolbar(instance, main, buttons.data(), static_cast<int>(buttons.size()), 0,
                                                 bars.viewColumns ? bars.viewColumns : 1, bars.viewX, bars.viewY,
                                                 kLtKindView);
        }
        CheckEditItem(CMD_VIEW_TOOLBAR, true);
    }
    if (bars.commandToolbar) {
        if (!bars.commandDocked && !bars.commandWindow) {
            const auto& buttons = CommandToolbarButtons();
            bars.commandWindow = CreateLabelToolbar(instance, main, buttons.data(), static_cast<int>(buttons.size()),
                                                    0, bars.commandColumns ? bars.commandColumns : 1, bars.commandX,
                                                    bars.commandY, kLtKindCommand);
        }
        CheckEditItem(CMD_COMMAND_TOOLBAR, true);
    }
    ToolbarSetSelectionState(Model().selection.count > 0 ? 1 : 0);
    ViewToolbarRefresh();
    UpdateEditToolbar();
    --b.ownCreateNesting;
}

void DestroyOwnToolbars(HINSTANCE instance) {
    ToolbarLayout& bars = Toolbars();
    if (bars.commandWindow) {
        DestroyLabelToolbar(instance, bars.commandWindow, &bars.commandColumns, &bars.commandX, &bars.commandY);
        bars.commandWindow = nullptr;
    }
    if (bars.viewWindow) {
        DestroyLabelToolbar(instance, bars.viewWindow, &bars.viewColumns, &bars.viewX, &bars.viewY);
        bars.viewWindow = nullptr;
    }
}

void SetWindowTopmost(HWND window, int flag) {
    SetWindowPos(window, flag ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void SetCommandToolbarDocked() { Toolbars().commandDocked = 1; }
void ClearCommandToolbarDocked() { Toolbars().commandDocked = 0; }
void SetViewToolbarDocked() { Toolbars().viewDocked = 1; }
void ClearViewToolbarDocked() { Toolbars().viewDocked = 0; }

void ViewToolbarSetState(std::uint32_t state, int id) {
    if (HWND bar = Toolbars().viewWindow) SendMessageA(bar, kToolbarSetItemState, static_cast<WPARAM>(id), state);
}

void ViewToolbarSetPressed(std::uint32_t state, int id) {
    if (HWND bar = Toolbars().viewWindow) SendMessageA(bar, kLtPress, static_cast<WPARAM>(id), state);
}

void RegisterToolsMessages() {
    if (g_messages.about) return;
    g_messages.about = RegisterWindowMessageA("ToolsLibraryAboutRequested");
    g_messages.toolTip = RegisterWindowMessageA("ToolsLibraryToolTipText");
    g_messages.dragged = RegisterWindowMessageA("ToolsLibraryToolBarIsDraged");
    g_messages.closed = RegisterWindowMessageA("ToolsLibraryToolBarIsClosed");
}

int ToolTipTextOf(HWND main, int buttonId, char* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    buffer[0] = '\0';
    const int command = CommandOfToolsButton(buttonId);
    HMENU menu = main ? GetMenu(main) : nullptr;
    if (!command || !menu) return 0;
    char text[kMenuTextMax + 1] = {};
    GetMenuStringA(menu, static_cast<UINT>(command), text, kMenuTextMax, MF_BYCOMMAND);
    std::string out;
    for (const char* p = text; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '^') {
            if (p[1]) ++p;
            continue;
        }
        if (c == '&' || c == '.' || c < ' ') continue;
        out += static_cast<char>(c);
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    if (static_cast<int>(out.size()) >= size) out.resize(static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, out.c_str(), out.size() + 1);
    return static_cast<int>(out.size());
}

bool HandleToolsMessage(HWND main, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
    const ToolsMessages& m = g_messages;
    if (!m.about) return false;
    *result = 0;
    if (msg == m.about) {
        PostMessageA(main, WM_COMMAND, CMD_ABOUT, 0);
        return true;
    }
    if (msg == m.toolTip) {
        if (lp) {
            char* buffer = reinterpret_cast<char*>(lp);
            buffer[0] = '\0';
            if (InEditMode()) *result = ToolTipTextOf(main, static_cast<int>(wp), buffer, TOOLS_TIP_TEXT_MAX);
        }
        return true;
    }
    if (msg == m.dragged) {
        if (InEditMode()) *result = OnToolbarDragged(main);
        return true;
    }
    if (msg == m.closed) {
        if (InEditMode()) OnToolbarClosed(wp);
        return true;
    }
    return false;
}

void OwnToolbarItems::ItemMessage(int command, UINT message, WPARAM value) {
    const ToolbarLayout& bars = Toolbars();
    HWND own = nullptr;
    if (OwnButtonHolds(CommandToolbarButtons(), command)) own = bars.commandWindow;
    else if (OwnButtonHolds(ViewToolbarButtons(), command)) own = bars.viewWindow;
    ToolbarItemMessage(own, message, command, value);
}

HWND OwnToolbarItems::ViewToolbarWindow() { return Toolbars().viewWindow; }
void OwnToolbarItems::UpdateEditToolbar() { tg::UpdateEditToolbar(); }

}  // namespace tg
