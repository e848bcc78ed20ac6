// The menu state at WM_INITMENU: what the driver, the loaded libraries,
// the selection, the clipboard and the undo lists allow.
#include <cstdio>
#include <cstring>
#include <string>

#include "tg_app_state.h"
#include "tg_driver_contract.h"
#include "tg_label_doc.h"
#include "tg_main_window.h"
#include "tg_model.h"
#include "tg_print_driver.h"
#include "tg_settings.h"
#include "tg_shell_ports.h"
#include "tg_shell_res.h"
#include "tg_startup.h"
#include "tg_text_ids.h"

namespace tg {

namespace {

constexpr int kFieldsPopupAlignSeparator = 10;
constexpr int kFieldsPopupAlignPosition = 11;
constexpr int kEditAlignPositionWithUndo = 8;
constexpr int kEditAlignPositionPlain = 6;
constexpr int kZoomTextMax = 40;

void Enable(HMENU menu, int id, bool on) {
    EnableMenuItem(menu, static_cast<UINT>(id), MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
}

bool LibraryLoaded(int which) { return Shell().optionalLibs[which] != nullptr; }

void FieldsPopupState(HMENU popup) {
    ShellState& shell = Shell();
    const int count = Model().selection.count;
    // The Align Fields submenu comes back when it was taken out before.
    if (shell.alignSubmenu && GetSubMenu(popup, kFieldsPopupAlignPosition) != shell.alignSubmenu) {
        char title[kMenuTextMax] = {};
        LoadDisplayStringEsc(Program().instance, IDS_ALIGN, title, sizeof title);
        if (!title[0]) std::strcpy(title, "Align fields");
        InsertMenuA(popup, kFieldsPopupAlignSeparator, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
        InsertMenuA(popup, kFieldsPopupAlignPosition, MF_BYPOSITION | MF_POPUP | MF_STRING,
                    reinterpret_cast<UINT_PTR>(shell.alignSubmenu), title);
        shell.alignSubmenu = nullptr;
    }
    Enable(popup, CMD_PASTE, IsFieldOnClipboard());
    Enable(popup, CMD_ROTATE_FIELD, count > 0);
    Enable(popup, CMD_ROTATE_DIALOG, FieldCanRotate1Degree(count) > 0);
    if (count == 1) {
        HMENU align = GetSubMenu(popup, kFieldsPopupAlignPosition);
        if (align) {
            RemoveMenu(popup, kFieldsPopupAlignPosition, MF_BYPOSITION);
            RemoveMenu(popup, kFieldsPopupAlignSeparator, MF_BYPOSITION);
            shell.alignSubmenu = align;
        }
    } else if (count > 1) {
        for (int id = CMD_ALIGN_LEFT; id <= CMD_ALIGN_VCENTER; ++id) Enable(popup, id, true);
    }
    App().popup = 1;
}

void EditMenuState(HMENU menu) {
    const int count = Model().selection.count;
    if (HMENU edit = GetSubMenu(menu, 1)) {
        const int at = GetMenuItemID(edit, 0) == CMD_UNDO ? kEditAlignPositionWithUndo : kEditAlignPositionPlain;
        EnableMenuItem(edit, at, MF_BYPOSITION | (count > 1 ? MF_ENABLED : MF_GRAYED));
    }
    for (int id = CMD_ALIGN_LEFT; id <= CMD_ALIGN_VCENTER; ++id) Enable(menu, id, count > 1);
    for (int id = CMD_ALIGNLABEL_FIRST; id <= CMD_ALIGNLABEL_VCENTER; ++id) Enable(menu, id, count > 0);
    Enable(menu, CMD_RENAME_LABEL, true);
    Enable(menu, CMD_MAKE_FIXED, Doc().labelOpen && Ports().print->LabelHasDatabaseFields());
    for (int id = CMD_EDIT_FIELD; id <= CMD_COPY; ++id) Enable(menu, id, count > 0);
    Enable(menu, CMD_PASTE, IsFieldOnClipboard());
    Enable(menu, CMD_ROTATE_DIALOG, FieldCanRotate1Degree(count) > 0);
    CheckMenuItem(menu, CMD_SAVE_SCREEN_POS, MF_BYCOMMAND | (Options().saveScreenPos ? MF_CHECKED : MF_UNCHECKED));

    const unsigned caps = static_cast<unsigned>(tgprint::DrvQuery(0, DQ_CAPABILITIES2));
    const bool path400 = (caps & DC2_NO_BITMAPS) != 0;
    const bool path800 = path400 && (caps & DC2_BARCODES_AS_BITMAPS);
    const bool boxes = path400 && (caps & DC2_NATIVE_BOXES);
    Enable(menu, CMD_NEW_PICTURE, !path400);
    for (int id : {CMD_NEW_BARCODE, CMD_NEW_COUNTER_BARCODE, CMD_NEW_CODABLOCK}) Enable(menu, id, !path800);
    Enable(menu, CMD_NEW_PDF417, !path800 && LibraryLoaded(kLibPdf417));
    Enable(menu, CMD_NEW_DATAMATRIX, !path800 && LibraryLoaded(kLibDataMatrix));
    Enable(menu, CMD_NEW_QRCODE, !path800 && LibraryLoaded(kLibQrCode));
    Enable(menu, CMD_NEW_MAXICODE, !path800 && LibraryLoaded(kLibMaxiCode));
    for (int id : {CMD_NEW_RECTANGLE, CMD_NEW_LINE, CMD_NEW_CIRCLE}) Enable(menu, id, !boxes);
    Enable(menu, CMD_UNDO, CanUndo() > 0);
    Enable(menu, CMD_REDO, CanRedo() > 0);
    SetZoomItemText(menu, CMD_ZOOM_IN, '+');
    SetZoomItemText(menu, CMD_ZOOM_OUT, '-');
    if (tgprint::DrvQuery(0, DQ_NO_COUNTER_BARCODE)) Enable(menu, CMD_NEW_COUNTER_BARCODE, false);
}

}  // namespace

void UpdateMenuState(HMENU menu) {
    if (!menu) return;
    Enable(menu, CMD_NEW_MAGSTRIPE, tgprint::DrvQuery(0, DQ_MAGSTRIPE_SUPPORT) != 0);
    Enable(menu, CMD_NEW_RFID, tgprint::DrvQuery(0, DQ_RFID_SUPPORT) != 0);
    App().popup = 0;
    if (App().mode != kModeEdit) return;
    const ShellState& shell = Shell();
    if (menu == shell.labelPopupSub || menu == shell.unlockPopupSub) {
        Enable(menu, CMD_PASTE, IsFieldOnClipboard());
        App().popup = 1;
    } else if (menu == shell.fieldsPopupSub) {
        FieldsPopupState(menu);
    } else if (menu == shell.editMenu) {
        EditMenuState(menu);
    }
}

void SetZoomItemText(HMENU menu, int id, char sign) {
    char text[kZoomTextMax + 1] = {};
    if (!GetMenuStringA(menu, static_cast<UINT>(id), text, sizeof text, MF_BYCOMMAND)) return;
    std::string t = text;
    std::size_t cut = t.find_first_of("+-");
    if (cut == std::string::npos) {
        while (!t.empty() && t.back() == ' ') t.pop_back();
        while (!t.empty() && t.back() >= '0' && t.back() <= '9') t.pop_back();
        while (!t.empty() && t.back() == ' ') t.pop_back();
        if (t.empty()) return;
        cut = t.size() - 1;
    }
    t.resize(cut);
    t += sign;
    const bool zoomed = App().viewMode == kViewZoom;
    if (zoomed) {
        char level[24];
        std::snprintf(level, sizeof level, " (= %u)", App().zoomLevel ? App().zoomLevel : 1u);
        t += level;
    }
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STRING;
    info.dwTypeData = &t[0];
    SetMenuItemInfoA(menu, static_cast<UINT>(id), FALSE, &info);
    CheckMenuItem(menu, static_cast<UINT>(id), MF_BYCOMMAND | (zoomed ? MF_CHECKED : MF_UNCHECKED));
}

}  // namespace tg
