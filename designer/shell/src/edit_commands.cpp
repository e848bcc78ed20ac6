#include "tg_edit_commands.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "tg_app_state.h"
#include "tg_counter_info_port.h"
#include "tg_field_dialog_port.h"
#include "tg_field_templates.h"
#include "tg_label_doc.h"
#include "tg_label_toolbar.h"
#include "tg_main_window.h"
#include "tg_model.h"
#include "tg_settings.h"
#include "tg_shell_ports.h"
#include "tg_shell_res.h"
#include "tg_shell_state.h"
#include "tg_tools_bridge.h"

namespace tg {

namespace {

constexpr int kLowWord = 0xFFFF;
constexpr int kMarkerZoomOut = 0x1234;  // right click on the zoom button
// GDI keeps mapping extents in 32 bits; the view multiplies them again.
constexpr long long kExtentLimit = INT_MAX / 4;

// Optional libraries that the symbol commands need (ShellState::optionalLibs).
constexpr int kLibPdf417 = 0, kLibDataMatrix = 1, kLibQrCode = 3, kLibMaxiCode = 4;

struct NewFieldKind {
    int command;
    int kind;
    int library;  // -1: none needed
};
constexpr NewFieldKind kNewFieldKinds[] = {
    {CMD_NEW_TEXT, kKindText, -1},
    {CMD_NEW_BARCODE, kKindBarcode, -1},
    {CMD_NEW_PICTURE, kKindPicture, -1},
    {CMD_NEW_COUNTER_TEXT, kKindCounterText, -1},
    {CMD_NEW_COUNTER_BARCODE, kKindCounterBarcode, -1},
    {CMD_NEW_MULTITEXT, kKindMultiText, -1},
    {CMD_NEW_RECTANGLE, kKindRectangle, -1},
    {CMD_NEW_LINE, kKindLine, -1},
    {CMD_NEW_CIRCLE, kKindCircle, -1},
    {CMD_NEW_PDF417, kKindPdf417, kLibPdf417},
    {CMD_NEW_DATAMATRIX, kKindDataMatrix, kLibDataMatrix},
    {CMD_NEW_CODABLOCK, kKindCodablock, -1},
    {CMD_NEW_QRCODE, kKindQrCode, kLibQrCode},
    {CMD_NEW_MAXICODE, kKindMaxiCode, kLibMaxiCode},
    {CMD_NEW_MAGSTRIPE, kKindMagstripe, -1},
    {CMD_NEW_RFID, kKindRfid, -1},
};

bool LabelOpen() { return Doc().labelOpen; }
bool Marked(LPARAM lp, int marker) { return (lp & kLowWord) == marker; }

void CheckEditItem(int id, bool on) {
    if (HMENU menu = Shell().editMenu)
        CheckMenuItem(menu, static_cast<UINT>(id), MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
}

int FindFieldOfKind(int kind) {
    const std::vector<FieldRecord> table = TableCopy();
    for (std::size_t i = 0; i < table.size(); ++i)
        if (table[i].inUse && table[i].kind == kind) return static_cast<int>(i);
    return -1;
}

// Visits every in-use record of kinds 1 to 17 with the block locked
// directly: no undo step.
template <class F>
void ForEachField(F f, int only = -1) {
    ModelState& m = Model();
    if (!m.table) return;
    auto* t = static_cast<FieldRecord*>(GlobalLock(m.table));
    if (!t) return;
    for (int i = 0; i < m.slotCount; ++i) {
        if (only >= 0 && i != only) continue;
        if (t[i].inUse && t[i].kind >= kKindText && t[i].kind <= kKindRfid) f(t[i]);
    }
    GlobalUnlock(m.table);
}

void AfterLockChange() {
    SetLabelChanged(true);
    RedrawLabel(1);
    if (HWND main = App().mainWindow) InvalidateRect(main, nullptr, TRUE);
}

void ClearSelectionMarks() {
    Ports().view->HideSelectionMarks();
    Model().selection = Selection{};
}

void SetLocks(bool locked, int only) {
    ForEachField([locked](FieldRecord& r) { SetFieldLockBit(r, locked); }, only);
    AfterLockChange();
}

void ReleaseModeButton(std::uint32_t mode) {
    if (mode == kViewZoom) ViewToolbarSetPressed(0, static_cast<int>(mode));
    else ViewToolbarSetState(0, static_cast<int>(mode));
}

int AddFromTemplate(int kind) {
    KindData kd = NewFieldTemplate(kind);
    // Without its picture or data block the label file would drop the field.
    const std::uint32_t longData = NewFieldLongData(kind);
    ModelState& m = Model();
    m.lastAdded = -1;
    const POINT at = Ports().view->NewFieldPosition(kTemplateFieldWidth, kTemplateFieldHeight);
    AddField(at.x, at.y, at.x + kTemplateFieldWidth, at.y + kTemplateFieldHeight, &kd, static_cast<std::uint16_t>(kind), 0,
             longData, 0, 0);
    if (m.lastAdded < 0) {
        FreeNewFieldLongData(kind, longData);
        return -1;
    }
    SetLabelChanged(true);
    return m.lastAdded;
}

}  // namespace

std::uint32_t MaxZoomLevel(int labelWidth, int labelLength) {
    const long long side = std::max<long long>({1, labelWidth, labelLength});
    return static_cast<std::uint32_t>(std::max<long long>(1, kExtentLimit / side));
}

void ViewModeCommand(HWND window, int id, LPARAM lp) {
    AppState& app = App();
    if (!app.zoomLevel) app.zoomLevel = 1;
    const std::uint32_t current = app.viewMode;
    std::uint32_t mode = current;
    if (id == CMD_ZOOM_IN && !Marked(lp, kMarkerZoomOut)) {
        if (app.zoomLevel == 1) {
            app.viewModeBeforeZoom = current == kViewZoom ? kViewRealSize : current;
            ReleaseModeButton(current);
        }
        const LabelSettings& s = Model().settings;
        if (app.zoomLevel < MaxZoomLevel(s.width, s.height)) ++app.zoomLevel;
        mode = kViewZoom;
    } else if (id == CMD_ZOOM_IN || id == CMD_ZOOM_OUT) {
        if (app.zoomLevel > 1 && --app.zoomLevel == 1) {
            ReleaseModeButton(current);
            mode = app.viewModeBeforeZoom ? app.viewModeBeforeZoom : kViewRealSize;
        }
    } else {
        // Only a zoom in use has a pressed zoom button to release.
        if (app.zoomLevel > 1 || current == kViewZoom) ViewToolbarSetPressed(0, CMD_ZOOM_IN);
        app.zoomLevel = 1;
        mode = static_cast<std::uint32_t>(id);
    }
    if ((mode == kViewRealSize || mode == kViewWholeLabel) && mode == current) return;
    app.forcePaint = 1;
    Ports().view->HideCursorMarks();
    CheckEditItem(static_cast<int>(current), false);
    CheckEditItem(static_cast<int>(mode), true);
    app.viewMode = mode;
    if (LabelOpen()) {
        Ports().view->RecalcView();
        Ports().view->ScrollToFocusedField(Model().selection.count);
    }
    if (mode == kViewZoom) ViewToolbarSetPressed(1, static_cast<int>(mode));
    else ViewToolbarSetState(1, static_cast<int>(mode));
    if (HWND own = Toolbars().viewWindow) InvalidateRect(own, nullptr, FALSE);
    InvalidateRect(window, nullptr, TRUE);
    app.forcePaint = 0;
}

void ViewFlagCommand(HWND window, int id, LPARAM) {
    std::uint32_t* flag = ViewFlagOfCommand(id);
    if (!flag) return;
    *flag = *flag ? 0 : 1;
    const bool on = *flag != 0;
    CheckEditItem(id, on);
    ViewPort& view = *Ports().view;
    switch (id) {
    case CMD_SHOW_COORDINATES:
    case CMD_SHOW_CROSSHAIR:
        if (!on) view.HideCursorMarks();
        break;
    case CMD_SHOW_RULER:
        if (on) {
            view.RecreateRulers();
            view.ShowSelectionMarks();
        } else {
            view.HideSelectionMarks();
            view.HideRulers();
        }
        break;
    case CMD_SHOW_FIELDSTATUS:
        if (!LabelOpen()) break;
        view.HideSelectionMarks();
        if (on) RefreshFieldStatus();
        else view.CloseFieldStatus();
        break;
    case CMD_SHOW_FIELDBORDER:
        if (LabelOpen()) view.HideSelectionMarks();
        break;
    default:
        break;
    }
    InvalidateRect(window, nullptr, TRUE);
    ViewToolbarSetState(*flag, id);
    if (!Shell().starting) SaveViewSettings(LabelIniPath().c_str());
}

void ToolbarWantedCommand(HWND window, int id, LPARAM) {
    ToolbarLayout& bars = Toolbars();
    std::uint32_t& wanted = id == CMD_COMMAND_TOOLBAR ? bars.commandToolbar : bars.viewToolbar;
    std::uint32_t& docked = id == CMD_COMMAND_TOOLBAR ? bars.commandDocked : bars.viewDocked;
    wanted = wanted ? 0 : 1;
    if (wanted) docked = 0;
    const HINSTANCE instance = Program().instance;
    DestroyOwnToolbars(instance);
    HideToolsToolbars();
    CreateOwnToolbars(instance, window);
    ShowToolsToolbars();
    CheckEditItem(id, wanted != 0);
}

void DockCommand(HWND window, int id, LPARAM) {
    const HINSTANCE instance = Program().instance;
    DestroyOwnToolbars(instance);
    ToolbarLayout& bars = Toolbars();
    switch (id) {
    case kCmdDockCommandToolbar: SetCommandToolbarDocked(); break;
    case kCmdDockViewToolbar:
        SetViewToolbarDocked();
        bars.windowlikeToolbar = 1;
        break;
    case kCmdDockViewToolbar + 1: ClearViewToolbarDocked(); break;
    default: ClearCommandToolbarDocked(); break;
    }
    CreateOwnToolbars(instance, window);
    if (id == kCmdDockCommandToolbar || id == kCmdDockViewToolbar) ShowToolsToolbars();
    Ports().view->RecreateRulers();
}

void LockAllFields() {
    if (!LabelOpen() || !Model().table) return;
    ClearSelectionMarks();
    SetLocks(true, -1);
}

void UnlockAllFields() {
    if (!LabelOpen() || !Model().table) return;
    ClearSelectionMarks();
    SetLocks(false, -1);
}

void LockField(int index) {
    if (index >= 0) SetLocks(true, index);
}

void UnlockField(int index) {
    if (index >= 0) SetLocks(false, index);
}

void LockCommand(HWND, int id, LPARAM) {
    switch (id) {
    case CMD_LOCK_ALL: LockAllFields(); break;
    case CMD_UNLOCK_ALL: UnlockAllFields(); break;
    case CMD_LOCK_FIELD: LockField(Model().selection.focused); break;
    default: UnlockField(Model().selection.focused); break;
    }
}

int LockedFieldAtPoint(HWND, int x, int y) {
    if (!LabelOpen() || !Model().table) return -1;
    const RECT device{x, y, x + 1, y + 1};
    const RECT label = Ports().view->DeviceToLabel(device);
    const POINT pt{label.left, label.top};
    const std::vector<FieldRecord> table = TableCopy();
    // The field drawn last lies on top.
    for (int i = static_cast<int>(table.size()) - 1; i >= 0; --i) {
        const FieldRecord& r = table[static_cast<std::size_t>(i)];
        const RECT rect{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                        std::max(r.top, r.bottom)};
        if (!r.inUse || !PtInRect(&rect, pt)) continue;
        if (!IsFieldLocked(i)) return -1;
        // Focused with nothing selected, for "Unlock this field" to find.
        if (Model().selection.count) SetFocusedField(i);
        else Model().selection.focused = i;
        return i;
    }
    return -1;
}

void NewFieldByKind(HWND window, int id, LPARAM lp) {
    if (!LabelOpen()) return;
    const NewFieldKind* entry = nullptr;
    for (const NewFieldKind& k : kNewFieldKinds)
        if (k.command == id) entry = &k;
    if (!entry) return;
    if (entry->library >= 0 && !Shell().optionalLibs[entry->library]) return;
    AppState& app = App();
    ModelState& m = Model();
    int edited = -1;
    if (entry->kind == kKindMagstripe || entry->kind == kKindRfid) edited = FindFieldOfKind(entry->kind);
    app.editedField = static_cast<std::uint32_t>(edited);
    m.editedField = edited;
    const int addedBefore = m.lastAdded;
    // The field's dialog creates the field itself when the operator confirms it.
    // A toolbar button (the own toolbars mark their clicks, the Tools
    // toolbars name their window) takes the sheet's defaults at once.
    app.newFieldFromToolbar = Marked(lp, kLtLeftClick) || (lp && IsWindow(reinterpret_cast<HWND>(lp))) ? 1 : 0;
    const bool dialog = FieldDialogs().NewField(window, id);
    app.newFieldFromToolbar = 0;
    int made = -1;
    if (!dialog && edited < 0) made = edited = AddFromTemplate(entry->kind);
    else if (edited < 0 && m.lastAdded != addedBefore && m.lastAdded >= 0 && GetFieldKind(m.lastAdded) == entry->kind)
        made = edited = m.lastAdded;
    // A new counter the printer cannot count itself is explained.
    const bool counter = entry->kind == kKindCounterText || entry->kind == kKindCounterBarcode;
    if (counter && made >= 0 && CounterInfo().AnalyseLabelForPrint() == 0) CounterInfo().ShowAutoNumInfo(window);
    // A stripe without tracks and an RFID field without data are dropped.
    if (edited >= 0 && GetFieldKind(edited) == entry->kind) {
        const std::vector<FieldRecord> table = TableCopy();
        const FieldRecord& r = table[static_cast<std::size_t>(edited)];
        const bool empty = entry->kind == kKindMagstripe
                               ? !(r.kd.stripe.trackOn[0] || r.kd.stripe.trackOn[1] || r.kd.stripe.trackOn[2])
                               : entry->kind == kKindRfid && r.longData == 0;
        if (empty) {
            DeleteField(edited);
            SetLabelChanged(true);
        }
    }
    BreakReferenceLoop(-1);
    InvalidateRect(window, nullptr, TRUE);
}

void AutoNumInfoCommand(HWND window, int, LPARAM) { CounterInfo().ShowAutoNumInfo(window); }

void KillCancelCommand(HWND, int, LPARAM lp) {
    Ports().print->ClosePrintCancelWindow(reinterpret_cast<HWND>(lp));
}

}  // namespace tg
