// The main window procedure: it routes each message to the frame, the view
// or the print run; the logic lives in the functions it calls.
#include <windowsx.h>

#include <string>
#include <vector>

#include "tg_app_state.h"
#include "tg_config.h"
#include "tg_edit_commands.h"
#include "tg_file_commands.h"
#include "tg_label_doc.h"
#include "tg_main_window.h"
#include "tg_model.h"
#include "tg_print_job.h"
#include "tg_settings.h"
#include "tg_shell_dialogs.h"
#include "tg_shell_ports.h"
#include "tg_shell_res.h"
#include "tg_shell_state.h"
#include "tg_toolbar_items.h"
#include "tg_startup.h"
#include "tg_text_ids.h"
#include "tg_tools_bridge.h"
#include "tg_utils.h"

namespace tg {

namespace {

constexpr int kMessageTextMax = 80;
constexpr int kPlaceHeightPercent = 94;
// RegisterWindowMessage hands out numbers from here on.
constexpr UINT kFirstRegisteredMessage = 0xC000;

// Set only by the program's own quit path.

bool InEditMode() { return App().mode == kModeEdit; }

void CheckEditItem(int id, bool on) {
    if (Shell().editMenu) CheckMenuItem(Shell().editMenu, static_cast<UINT>(id), MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
}

LRESULT OnOwnToolbarClosed(HWND closed) {
    ToolbarLayout& bars = Toolbars();
    if (closed && closed == bars.commandWindow) {
        bars.commandToolbar = 0;
        bars.commandWindow = nullptr;
        CheckEditItem(CMD_COMMAND_TOOLBAR, false);
        return 1;
    }
    if (closed && closed == bars.viewWindow) {
        bars.viewToolbar = 0;
        bars.viewWindow = nullptr;
        CheckEditItem(CMD_VIEW_TOOLBAR, false);
        return 1;
    }
    return 0;
}

void StoreRect(Rect32& to, const RECT& r) { to = Rect32{r.left, r.top, r.right, r.bottom}; }

void OnSize(HWND hwnd, UINT type, int, int) {
    AppState& app = App();
    app.repaintPending = 1;
    RefreshCaption();
    if (app.placeWindow && type == SIZE_RESTORED && !app.placeDone && !app.placeGuard) {
        app.placeGuard = 1;
        const ProgramInfo& p = Program();
        MoveWindow(hwnd, 0, 0, p.fullScreen[0], MulDiv(p.fullScreen[1], kPlaceHeightPercent, 100), TRUE);
        app.placeGuard = 0;
        app.placeDone = 1;
        return;
    }
    RECT view;
    GetViewClientRect(hwnd, &view);
    if (type != SIZE_MINIMIZED && type != SIZE_MAXHIDE) Ports().view->RecalcView();
    if (app.mode == kModePrint) Ports().print->LayoutDataEntryPanel();
    if (InEditMode() && Model().selection.count && type != SIZE_MINIMIZED) Ports().view->HideSelectionMarks();
    UpdateDriverCapabilities();
}

void OnPaint(HWND hwnd) {
    AppState& app = App();
    ShellState& shell = Shell();
    if (app.paintStop) return;
    if (!app.viewRect.left && !app.viewRect.top && !app.viewRect.right && !app.viewRect.bottom) {
        RECT r;
        GetViewClientRect(hwnd, &r);
    }
    Ports().view->SuspendCursorMarks();
    int skip = 0, wasPending = 0;
    if (InEditMode()) {
        skip = PaintBlocked(&wasPending);
        if (app.forcePaint) skip = 0;
        if (!skip && shell.deferredToolbarRestore) {
            shell.deferredToolbarRestore = 0;
            TbRestoreState(kToolsStateKey);
        }
    }
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (!skip) {
        if (InEditMode()) Ports().view->PaintLabelView(hwnd, dc, ps.rcPaint);
        else Ports().view->PaintPrintModeView(dc);
    }
    EndPaint(hwnd, &ps);
    Ports().view->ResumeCursorMarks();
    // The paint dropped for a pending repaint is the one before the real
    // one: ask for that one, or nothing would show until the next change.
    if (skip && wasPending) InvalidateRect(hwnd, nullptr, FALSE);
    if (wasPending || shell.toolbarRebuild) {
        if (InEditMode()) {
            if (Options().startMinimised) {
                Options().startMinimised = 0;
                shell.deferredToolbarRestore = 1;
            } else {
                TbRestoreState(kToolsStateKey);
            }
        }
        if (shell.toolbarRebuild) {
            SbHide();
            SbShow();
        }
        shell.toolbarRebuild = 0;
    }
}

// The caption double-click: maximise without recording it.
constexpr WPARAM kCaptionMaximize = SC_MAXIMIZE + 2;

LRESULT OnSysCommand(HWND hwnd, WPARAM wp, LPARAM lp) {
    AppState& app = App();
    if (wp == kCaptionMaximize) return app.print.noMaximize ? 0 : DefWindowProcA(hwnd, WM_SYSCOMMAND, wp, lp);
    const UINT command = static_cast<UINT>(wp & 0xFFF0);
    switch (command) {
    case SC_MAXIMIZE: {
        if (app.print.noMaximize) return 0;
        if (!IsIconic(hwnd)) InvalidateRect(hwnd, nullptr, FALSE);
        Options().maxiMized = 1;
        LRESULT r = DefWindowProcA(hwnd, WM_SYSCOMMAND, wp, lp);
        Shell().toolbarRebuild = 1;
        return r;
    }
    case SC_RESTORE: {
        if (app.print.noMaximize) return 0;
        if (!IsIconic(hwnd)) {
            Options().maxiMized = 0;
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        app.repaintPending = 1;
        LRESULT r = DefWindowProcA(hwnd, WM_SYSCOMMAND, wp, lp);
        Shell().toolbarRebuild = 1;
        return r;
    }
    case SC_CLOSE:
        if (Shell().closeWithoutAsking) return DefWindowProcA(hwnd, WM_SYSCOMMAND, wp, lp);
        if (ConfigHasPassword(Program().config, ConfigPassword::Exit) && !AskPassword(hwnd, true)) return 0;
        ExitProgram(hwnd);
        return 0;
    default:
        return DefWindowProcA(hwnd, WM_SYSCOMMAND, wp, lp);
    }
}

bool IsArrowKey(WPARAM vk) { return vk == VK_LEFT || vk == VK_UP || vk == VK_RIGHT || vk == VK_DOWN; }

bool CanMoveByKey() {
    const ModelState& m = Model();
    return m.selection.count > 0 && !App().mouseOperation && m.table;
}

// One arrow key press (with its auto-repeat) is one undo step; its release
// ends it, also when the release went to another window.
void ReleaseArrowLock() {
    ShellState& shell = Shell();
    if (!shell.arrowLock) return;
    shell.arrowLock = 0;
    ModelState& m = Model();
    if (m.table && m.lockNesting > 0) FieldTableUnlock(m.table);
}

// Page Up and Down scroll by pages (with Shift across), the arrows by lines.
void ScrollViewByKey(HWND hwnd, WPARAM vk) {
    if (!InEditMode() || !Doc().labelOpen) return;
    ViewPort& view = *Ports().view;
    switch (vk) {
    case VK_PRIOR: view.Scroll(hwnd, !Shell().shift, SB_PAGEUP, 0); break;
    case VK_NEXT: view.Scroll(hwnd, !Shell().shift, SB_PAGEDOWN, 0); break;
    case VK_UP: view.Scroll(hwnd, true, SB_LINEUP, 0); break;
    case VK_DOWN: view.Scroll(hwnd, true, SB_LINEDOWN, 0); break;
    case VK_LEFT: view.Scroll(hwnd, false, SB_LINEUP, 0); break;
    case VK_RIGHT: view.Scroll(hwnd, false, SB_LINEDOWN, 0); break;
    default: break;
    }
}

void OnKey(HWND hwnd, WPARAM vk, bool down, LPARAM lp) {
    ShellState& shell = Shell();
    if (down) {
        if (vk == VK_TAB) {
            Ports().view->OnMouse(hwnd, WM_KEYDOWN, vk, lp);
            ToolbarSetSelectionState(Model().selection.count > 0 ? 1 : 0);
        } else if (vk == VK_SHIFT) {
            shell.shift = 1;
        } else if (IsArrowKey(vk) && CanMoveByKey()) {
            if (!shell.arrowLock) {
                FieldTableLock(Model().table);
                shell.arrowLock = 1;
            }
            const int repeat = LOWORD(lp) ? LOWORD(lp) : 1;
            for (int i = 0; i < repeat; ++i) MoveSelectionByKey(hwnd, static_cast<int>(vk), lp);
            SetLabelChanged(true);
        } else if (vk == VK_PRIOR || vk == VK_NEXT || (IsArrowKey(vk) && !Model().selection.count)) {
            // Page keys, and the arrows while nothing is selected, scroll the view.
            ScrollViewByKey(hwnd, vk);
        }
        return;
    }
    if (vk == VK_SHIFT) {
        shell.shift = 0;
    } else if (IsArrowKey(vk)) {
        ReleaseArrowLock();
    }
}

void OnContextMenu(HWND hwnd, int x, int y) {
    ShellState& shell = Shell();
    if (!InEditMode() || shell.leftDrag) return;
    POINT pt{x, y};
    ClientToScreen(hwnd, &pt);
    // A locked field under the point (which it then focuses) offers its unlock.
    HMENU popup = Model().selection.count          ? shell.fieldsPopupSub
                  : LockedFieldAtPoint(hwnd, x, y) >= 0 ? shell.unlockPopupSub
                                                        : shell.labelPopupSub;
    if (!popup) return;
    App().popupPoint[0] = pt.x;
    App().popupPoint[1] = pt.y;
    TrackPopupMenu(popup, 0, pt.x, pt.y, 0, hwnd, nullptr);
    // The chosen item's command waits in the queue: it is noted as the
    // pop-up's, so that a paste goes where the menu was opened.
    MSG chosen{};
    shell.popupCommand = PeekMessageA(&chosen, hwnd, WM_COMMAND, WM_COMMAND, PM_NOREMOVE) ? LOWORD(chosen.wParam) : 0;
}

}  // namespace

int RegisterMainWindowClass(HINSTANCE instance) {
    RegisterToolsMessages();
    WNDCLASSA wc{};
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = MainWndProc;
    wc.cbWndExtra = kMainWindowExtraBytes;
    wc.hInstance = instance;
    wc.hIcon = LoadIconA(instance, "0Label");
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = kMainWindowClass;
    return RegisterClassA(&wc) ? 1 : 0;
}

std::string MessageWithArgument(int number, const char* argument) {
    char text[kMessageTextMax] = {};
    if (number >= 0 && number < kMessageCount) StrCopyN(text, MessageText(number), sizeof text);
    else LoadDisplayString(Program().instance, number, text, sizeof text);
    std::string arg = argument ? argument : "";
    // Each "%%" of at most 79 characters may take the whole argument.
    std::vector<char> out(sizeof text + (sizeof text / 2) * arg.size() + 1);
    SubstituteArg(text, arg.c_str(), out.data());
    return out.data();
}

int ShowMessage(HWND owner, int number, const char* argument, UINT flags) {
    return MessageBoxA(owner, MessageWithArgument(number, argument).c_str(), MessageText(IDS_NOTE), flags & 0xFFFF);
}

HDC GetDisplayDC(HWND hwnd) { return GetDC(hwnd); }
void ReleaseDisplayDC(HWND hwnd, HDC dc) { ReleaseDC(hwnd, dc); }

void GetViewClientRect(HWND hwnd, RECT* out) {
    GetClientRect(hwnd, out);
    if (App().mode == kModePrint) {
        out->bottom -= SbGetHeight();
    } else {
        RECT tools{};
        if (TlGetClientRect(&tools)) {
            out->top = tools.top;
            out->right = tools.right;
            out->bottom = tools.bottom;
        }
    }
    if (out->bottom < out->top) out->bottom = out->top;
    StoreRect(App().viewRect, *out);
    StoreRect(App().lastViewRect, *out);
}

void GetViewClientRectIconic(HWND hwnd, RECT* out) {
    if (IsIconic(hwnd)) {
        const Rect32& r = App().lastViewRect;
        *out = RECT{r.left, r.top, r.right, r.bottom};
        return;
    }
    GetViewClientRect(hwnd, out);
}

BOOL SetMainMenu(HWND hwnd, HMENU menu) {
    if (menu && hwnd == App().mainWindow && Options().smallMenu) {
        for (UINT id : {CMD_BAR_REDRAW, CMD_BAR_PRINT, CMD_BAR_TESTPRINT}) DeleteMenu(menu, id, MF_BYCOMMAND);
    }
    return SetMenu(hwnd, menu);
}

void RefreshFieldStatus() {
    const Selection& s = Model().selection;
    Ports().view->UpdateFieldStatus(s.count == 1 && !s.indices.empty() ? s.indices[0] : -1);
}

int PaintBlocked(int* repaintWasPending) {
    AppState& app = App();
    const ShellState& shell = Shell();
    if (repaintWasPending) *repaintWasPending = 0;
    if (app.repaintPending) {
        app.repaintPending = 0;
        if (repaintWasPending) *repaintWasPending = 1;
        return 1;
    }
    return app.paintSuspend || app.printing || shell.startupPaintBlock || shell.modeSwitch ? 1 : 0;
}

void SetLabelChanged(bool changed) {
    App().labelChanged = changed ? 1 : 0;
    Model().labelChanged = changed;
}

int ExitProgram(HWND hwnd) {
    AppState& app = App();
    ShellState& shell = Shell();
    // Checked before anything is taken down: a refused exit keeps the
    // print-mode panel too.
    if (!Options().alwaysAllowProgramExit && app.printing) {
        MessageBeep(0);
        shell.restart = 0;
        return 0;
    }
    if (app.printing && PrintRunActive()) {
        // The run's message pump brought the request here: closing the label
        // under it would leave the run drawing freed fields. It is cancelled
        // as its Cancel button does, and the exit follows once it has ended.
        shell.exitAfterPrint = 1;
        // The button's own path also tells the driver to drop the label it
        // has begun.
        HWND cancel = Ports().print->PrintCancelWindow();
        if (cancel && IsWindow(cancel)) SendMessageA(cancel, WM_COMMAND, IDCANCEL, 0);
        else Ports().print->CancelPrintRun();
        return 0;
    }
    if (app.print.entryWindows) Ports().print->RebuildDataEntryWindows();
    if (app.dataEntryPanel) {
        DestroyWindow(app.dataEntryPanel);
        app.dataEntryPanel = nullptr;
    }
    app.leaving = 1;
    if (!AskSaveIfChanged(hwnd)) {
        app.leaving = 0;
        // A language change waited for this exit; it does not happen now.
        shell.restart = 0;
        return 0;
    }
    shell.shuttingDown = 1;
    DeleteTempFile();
    QuitServerProgram();
    CloseLabel();
    // Their placement stays in the layout for the shut-down to write.
    DestroyOwnToolbars(Program().instance);
    SetMainMenu(hwnd, nullptr);
    DestroyPrintMenu();
    DestroyEditMenu();
    Ports().view->CloseFieldStatus();
    DestroyWindow(hwnd);
    app.mainWindow = nullptr;
    app.leaving = 0;
    return 1;
}

LRESULT CALLBACK MainWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    AppState& app = App();
    LRESULT toolsResult = 0;
    if (msg >= kFirstRegisteredMessage && HandleToolsMessage(hwnd, msg, wp, lp, &toolsResult)) return toolsResult;
    switch (msg) {
    case kOwnToolbarClosed:
        return OnOwnToolbarClosed(reinterpret_cast<HWND>(wp));
    case WM_ENTERSIZEMOVE:
        SbHide();
        break;
    case WM_EXITSIZEMOVE: {
        SbShow();
        RECT r;
        GetViewClientRect(hwnd, &r);
        if (InEditMode()) {
            TbRestoreState(kToolsStateKey);
            Shell().rulersRebuild = 1;
            Ports().view->RecreateRulers();
            Shell().rulersRebuild = 0;
        }
        break;
    }
    case WM_CREATE:
        SetTimer(hwnd, app.timerId, kMainTimerMs, nullptr);
        ResetAutoSaveCountdown();
        app.backgroundBrush = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
        return 0;
    case WM_DESTROY:
        if (app.requestCancelButton && app.outsideRequest) {
            DestroyWindow(app.requestCancelButton);
            app.requestCancelButton = nullptr;
        }
        Shell().statusBarShown = 0;
        KillTimer(hwnd, app.timerId);
        FreeShellResources();
        PostQuitMessage(0);
        return 0;
    case WM_MOVE:
        return 0;
    case WM_SIZE:
        OnSize(hwnd, static_cast<UINT>(wp), LOWORD(lp), HIWORD(lp));
        return 0;
    case WM_ACTIVATE:
        if (app.mode == kModePrint && app.dataEntryPanel) {
            if (LOWORD(wp) == WA_INACTIVE) {
                app.savedFocus = GetFocus();
            } else if (!HIWORD(wp)) {
                SetFocus(app.savedFocus ? app.savedFocus : hwnd);
                app.savedFocus = nullptr;
            }
        }
        return 0;
    case WM_PAINT:
        OnPaint(hwnd);
        return 0;
    case WM_CLOSE:
        ExitProgram(hwnd);
        return 0;
    case WM_QUERYENDSESSION: {
        app.leaving = 1;
        const int r = AskSaveIfChanged(hwnd);
        app.leaving = 0;
        return static_cast<LRESULT>(r & 0xFFFF);
    }
    case WM_ENDSESSION:
        return 0;
    case WM_SETCURSOR:
        if (app.outputOrientation) return 1;
        break;
    case WM_KILLFOCUS:
        ReleaseArrowLock();
        break;
    case WM_WINDOWPOSCHANGED:
        // The system's handling sends the WM_SIZE that lays out the status
        // bar and the view after every resize.
        break;
    case WM_KEYDOWN:
    case WM_KEYUP:
        OnKey(hwnd, wp, msg == WM_KEYDOWN, lp);
        return 0;
    case WM_COMMAND:
        RouteMainCommand(hwnd, LOWORD(wp), lp, HIWORD(wp));
        return 0;
    case WM_SYSCOMMAND:
        return OnSysCommand(hwnd, wp, lp);
    case WM_TIMER:
        Ports().print->SheetPrintTimerTick(hwnd);
        AutoSaveTick();
        break;
    case WM_HSCROLL:
    case WM_VSCROLL:
        Ports().view->Scroll(hwnd, msg == WM_VSCROLL, LOWORD(wp), static_cast<short>(HIWORD(wp)));
        return 0;
    case WM_INITMENU:
        UpdateMenuState(reinterpret_cast<HMENU>(wp));
        return 0;
    case WM_MOUSEMOVE:
        Ports().view->OnMouse(hwnd, msg, wp, lp);
        break;
    case WM_MOUSEWHEEL:
        Ports().view->OnMouse(hwnd, msg, wp, lp);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_NCLBUTTONUP:
    case WM_RBUTTONDOWN:
        Ports().view->OnMouse(hwnd, msg, wp, lp);
        // Rotate, Cut and Copy on the toolbars follow the selection the button made.
        if ((msg == WM_LBUTTONUP || msg == WM_NCLBUTTONUP) && App().mode == kModeEdit)
            ToolbarSetSelectionState(Model().selection.count > 0 ? 1 : 0);
        if (msg == WM_NCLBUTTONUP) break;
        return 0;
    case WM_RBUTTONUP:
        OnContextMenu(hwnd, GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

int IsFieldOnClipboard() {
    const AppState& app = App();
    return (app.clipboardFormats[0] && IsClipboardFormatAvailable(app.clipboardFormats[0])) ||
                   (app.clipboardFormats[1] && IsClipboardFormatAvailable(app.clipboardFormats[1]))
               ? 1
               : 0;
}

void RegisterFieldClipboardFormats() {
    App().clipboardFormats[0] = RegisterClipboardFormatA("LABELFIELD");
    App().clipboardFormats[1] = RegisterClipboardFormatA("LABELMFIELD");
}

int FieldCanRotate1Degree(int selectionCount) {
    const ModelState& m = Model();
    if (!m.table || selectionCount <= 0 || !Doc().labelOpen || m.selection.focused < 0) return 0;
    const int focused = m.selection.focused;
    const int kind = GetFieldKind(focused);
    if (kind == kKindBitmap) return 1;
    if (kind == kKindText) return GetFieldFontNumber(focused) == 0 ? 1 : 0;
    if (kind == kKindPicture) return Ports().view->ConvertPictureToBitmap(focused) ? 1 : 0;
    return 0;
}

}  // namespace tg
