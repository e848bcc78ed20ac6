// The menus of both modes and the three popups, with their texts from the
// language file, the alignment pictures and the recent-file items.
#include <string>

#include "tg_app_state.h"
#include "tg_driver_contract.h"
#include "tg_main_window.h"
#include "tg_print_driver.h"
#include "tg_settings.h"
#include "tg_shell_res.h"
#include "tg_startup.h"
#include "tg_text_ids.h"

namespace tg {

namespace {

// The edit menu: File, Edit, View, Field, the menu-bar items and Help.
const MenuTextPair kEditMenuTexts[] = {
    {CMD_NEW, IDS_MENU_NEW}, {CMD_OPEN, IDS_MENU_OPEN}, {CMD_SAVE, IDS_MENU_SAVE},
    {CMD_SAVEAS, IDS_MENU_SAVEAS}, {CMD_PRINT, IDS_MENU_PRINT}, {CMD_STOP_PRINTER, IDS_MENU_STOPPRINT},
    {CMD_MODIFY_FORMAT, IDS_MENU_LMODIFY}, {CMD_RENAME_LABEL, IDS_MENU_NEWLABELNAME}, {CMD_SETUP, IDS_MENU_SETUP},
    {CMD_FORMULA_SETUP, IDS_MENU_FORMULASETUP}, {CMD_MAKE_FIXED, IDS_MENU_MAKELOCAL}, {CMD_REDRAW, IDS_MENU_REDRAW},
    {CMD_TESTPRINT, IDS_MENU_TESTPRINT}, {CMD_AUTONUM_INFO, IDS_MENU_SHOWAUTOINFO}, {CMD_EXIT, IDS_MENU_EXIT},
    {CMD_UNDO, IDS_MENU_UNDO}, {CMD_REDO, IDS_MENU_REDO}, {CMD_EDIT_FIELD, IDS_MENU_REEDIT},
    {CMD_ROTATE_DIALOG, IDS_MENU_ROTATESMALL}, {CMD_ROTATE_FIELD, IDS_MENU_ROTATE},
    {CMD_ROTATE_LABEL, IDS_MENU_ROTATELABEL}, {CMD_FLIP_LABEL, IDS_MENU_UPSIDEDOWN}, {CMD_ROTATE_ALL, IDS_MENU_ROTATEALL},
    {CMD_ALIGN_LEFT, IDS_MENU_ALIGN_LEFT}, {CMD_ALIGN_TOP, IDS_MENU_ALIGN_TOP}, {CMD_ALIGN_RIGHT, IDS_MENU_ALIGN_RIGHT},
    {CMD_ALIGN_BOTTOM, IDS_MENU_ALIGN_BOTTOM}, {CMD_ALIGN_HCENTER, IDS_MENU_ALIGN_HORCENTER},
    {CMD_ALIGN_VCENTER, IDS_MENU_ALIGN_VERCENTER}, {CMD_ALIGNLABEL_LEFT, IDS_MENU_ALIGNLABEL_LEFT},
    {CMD_ALIGNLABEL_TOP, IDS_MENU_ALIGNLABEL_TOP}, {CMD_ALIGNLABEL_RIGHT, IDS_MENU_ALIGNLABEL_RIGHT},
    {CMD_ALIGNLABEL_BOTTOM, IDS_MENU_ALIGNLABEL_BOTTOM}, {CMD_ALIGNLABEL_HCENTER, IDS_MENU_ALIGNLABEL_HORCENTER},
    {CMD_ALIGNLABEL_VCENTER, IDS_MENU_ALIGNLABEL_VERCENTER}, {CMD_CUT, IDS_MENU_CUT}, {CMD_COPY, IDS_MENU_COPY},
    {CMD_PASTE, IDS_MENU_PASTE}, {CMD_CLEAR, IDS_MENU_DELETE}, {CMD_COPY_PICTURE, IDS_MENU_COPYLABEL},
    {CMD_COPY_PICTURE_NOFRAME, IDS_MENU_COPYLABEL_NOFRAME}, {CMD_LOCK_FIELD, IDS_MENU_LOCKTHIS},
    {CMD_LOCK_ALL, IDS_MENU_LOCKFIELDS}, {CMD_UNLOCK_ALL, IDS_MENU_UNLOCKFIELDS}, {CMD_OPTIONS, IDS_MENU_OPTIONS},
    {CMD_VIEW_REALSIZE, IDS_MENU_VIEWACT}, {CMD_VIEW_WHOLE, IDS_MENU_VIEWALL}, {CMD_ZOOM_IN, IDS_MENU_ZOOM},
    {CMD_ZOOM_OUT, IDS_MENU_ZOOM2}, {CMD_VIEW_ROTATE90, IDS_MENU_VIEWROTATE90},
    {CMD_VIEW_ROTATE180, IDS_MENU_VIEWROTATE180}, {CMD_VIEW_ROTATE_RESET, IDS_MENU_VIEWROTATECLEAR},
    {CMD_SHOW_COORDINATES, IDS_MENU_SCOORDINATES}, {CMD_SHOW_CROSSHAIR, IDS_MENU_SCROSSHAIR},
    {CMD_SHOW_GRID, IDS_MENU_SGRID}, {CMD_SHOW_RULER, IDS_MENU_SRULER}, {CMD_SHOW_FIELDSTATUS, IDS_MENU_SFIELDSTATUS},
    {CMD_SHOW_FIELDBORDER, IDS_MENU_SFIELDBORDERS}, {CMD_COMMAND_TOOLBAR, IDS_MENU_COMMANDTOOLBAR},
    {CMD_VIEW_TOOLBAR, IDS_MENU_VIEWTOOLBAR}, {CMD_SAVE_SCREEN_POS, IDS_MENU_SAVESCREENPOS},
    {CMD_SAVE_VIEW_MODES, IDS_MENU_SAVEVIEWMODES}, {CMD_NEW_TEXT, IDS_MENU_TEXT},
    {CMD_NEW_MULTITEXT, IDS_MENU_MULTITEXT}, {CMD_NEW_BARCODE, IDS_MENU_BARCODE}, {CMD_NEW_PICTURE, IDS_MENU_GRAPH},
    {CMD_NEW_COUNTER_TEXT, IDS_MENU_AUTOTEXT}, {CMD_NEW_COUNTER_BARCODE, IDS_MENU_AUTOBAR},
    {CMD_NEW_RECTANGLE, IDS_MENU_RECTANGLE}, {CMD_NEW_LINE, IDS_MENU_LINE}, {CMD_NEW_CIRCLE, IDS_MENU_CIRCLE},
    {CMD_NEW_PDF417, IDS_MENU_PDF417}, {CMD_NEW_DATAMATRIX, IDS_MENU_DATAMATRIX},
    {CMD_NEW_CODABLOCK, IDS_MENU_CODABLOCKF}, {CMD_NEW_QRCODE, IDS_MENU_QRCODE}, {CMD_NEW_MAXICODE, IDS_MENU_MAXICODE},
    {CMD_NEW_MAGSTRIPE, IDS_MENU_MAGSTRIPE}, {CMD_NEW_RFID, IDS_MENU_RFID}, {CMD_BAR_PRINT, IDS_MENU_PRINT2},
    {CMD_BAR_REDRAW, IDS_MENU_REDRAW2}, {CMD_BAR_TESTPRINT, IDS_MENU_TESTPRINT2}, {CMD_HELP, IDS_MENU_HELP},
    {CMD_ABOUT, IDS_MENU_ABOUT}, {CMD_COMMAND_OPTIONS, IDS_MENU_COMMANDOPTIONS}, {0, 0},
};
// Popup titles have no command id to match on, so they go by number: LocaliseLevel counts the
// popups depth first, each parent before the popups nested in it. An entry must stand at the
// number its popup gets in the menu resource. Adding or moving a popup there without the same
// change here shifts the titles of those after it.
const std::uint32_t kEditMenuPopups[] = {
    IDS_MENU_POPUP_FILE, IDS_MENU_POPUP_EDIT, IDS_MENU_POPUP_ALIGN_FIELDS, IDS_MENU_POPUP_ALIGN_LABEL,
    IDS_MENU_POPUP_VIEW, IDS_MENU_POPUP_FIELD, IDS_MENU_POPUP_2D_BARCODE, IDS_MENU_POPUP_HELP,
};

// Commands shared with the edit menu, such as CMD_OPEN, have their own text numbers here, so both
// modes can word them differently. The order of the pairs is free, as items are found by command,
// but {0, 0} must stay last: TextOf stops at the first text number 0.
const MenuTextPair kPrintMenuTexts[] = {
    {CMD_OPEN, IDS_MENU_PRINT_OPEN}, {CMD_EXIT, IDS_MENU_PRINT_EXIT}, {CMD_PRINT, IDS_MENU_PRINT_PRINT},
    {CMD_STOP_PRINTER, IDS_MENU_PRINT_STOPPRINT}, {CMD_REDRAW, IDS_MENU_PRINT_REDRAW},
    {CMD_TO_EDIT_MODE, IDS_MENU_PRINT_EDIT}, {CMD_VIEW_ROTATE90, IDS_MENU_PRINT_VIEWROTATE90},
    {CMD_VIEW_ROTATE180, IDS_MENU_PRINT_VIEWROTATE180}, {CMD_VIEW_ROTATE_RESET, IDS_MENU_PRINT_VIEWROTATECLEAR},
    {CMD_ABOUT, IDS_MENU_PRINT_ABOUT}, {0, 0},
};
const std::uint32_t kPrintMenuPopups[] = {IDS_MENU_PRINT_POPUP_FILE, IDS_MENU_PRINT_POPUP_VIEW};

const MenuTextPair kLabelPopupTexts[] = {
    {CMD_NEW_TEXT, IDS_MENU_POPUPLABEL_TEXT}, {CMD_NEW_MULTITEXT, IDS_MENU_POPUPLABEL_MULTITEXT},
    {CMD_NEW_BARCODE, IDS_MENU_POPUPLABEL_BARCODE}, {CMD_NEW_PICTURE, IDS_MENU_POPUPLABEL_GRAPH},
    {CMD_NEW_COUNTER_TEXT, IDS_MENU_POPUPLABEL_AUTOTEXT}, {CMD_NEW_COUNTER_BARCODE, IDS_MENU_POPUPLABEL_AUTOBAR},
    {CMD_NEW_RECTANGLE, IDS_MENU_POPUPLABEL_RECTANGLE}, {CMD_NEW_LINE, IDS_MENU_POPUPLABEL_LINE},
    {CMD_NEW_CIRCLE, IDS_MENU_POPUPLABEL_CIRCLE}, {CMD_NEW_PDF417, IDS_MENU_POPUPLABEL_PDF417},
    {CMD_NEW_DATAMATRIX, IDS_MENU_POPUPLABEL_DATAMATRIX}, {CMD_NEW_CODABLOCK, IDS_MENU_POPUPLABEL_CODABLOCKF},
    {CMD_NEW_QRCODE, IDS_MENU_POPUPLABEL_QRCODE}, {CMD_LOCK_FIELD, IDS_MENU_POPUPLABEL_LOCKTHIS},
    {CMD_LOCK_ALL, IDS_MENU_POPUPLABEL_LOCK}, {CMD_UNLOCK_ALL, IDS_MENU_POPUPLABEL_UNLOCKALL},
    {CMD_PASTE, IDS_MENU_POPUPLABEL_PASTE}, {CMD_PRINT, IDS_MENU_POPUPLABEL_PRINT},
    {CMD_TESTPRINT, IDS_MENU_POPUPLABEL_TESTPRINT}, {CMD_MODIFY_FORMAT, IDS_MENU_POPUPLABEL_LMODIFY}, {0, 0},
};
// LocaliseLabelPopup is handed the popup itself, so number 0 is the first popup nested inside it,
// not the label popup.
const std::uint32_t kLabelPopupPopups[] = {IDS_MENU_POPUPLABEL_POPUP_NEW};

const MenuTextPair kFieldsPopupTexts[] = {
    {CMD_COPY, IDS_MENU_POPUPFIELDS_COPY}, {CMD_PASTE, IDS_MENU_POPUPFIELDS_PASTE}, {CMD_CUT, IDS_MENU_POPUPFIELDS_CUT},
    {CMD_ROTATE_DIALOG, IDS_MENU_POPUPFIELDS_ROTATESMALL}, {CMD_ROTATE_FIELD, IDS_MENU_POPUPFIELDS_ROTATE},
    {CMD_LOCK_FIELD, IDS_MENU_POPUPFIELDS_LOCKTHIS}, {CMD_LOCK_ALL, IDS_MENU_POPUPFIELDS_LOCK},
    {CMD_UNLOCK_ALL, IDS_MENU_POPUPFIELDS_UNLOCKALL}, {CMD_ALIGN_LEFT, IDS_MENU_POPUPFIELDS_ALIGN_LEFT},
    {CMD_ALIGN_TOP, IDS_MENU_POPUPFIELDS_ALIGN_TOP}, {CMD_ALIGN_RIGHT, IDS_MENU_POPUPFIELDS_ALIGN_RIGHT},
    {CMD_ALIGN_BOTTOM, IDS_MENU_POPUPFIELDS_ALIGN_BOTTOM}, {CMD_ALIGN_HCENTER, IDS_MENU_POPUPFIELDS_ALIGN_HORCENTER},
    {CMD_ALIGN_VCENTER, IDS_MENU_POPUPFIELDS_ALIGN_VERCENTER}, {CMD_ALIGNLABEL_LEFT, IDS_MENU_POPUPFIELDS_ALIGNLABEL_LEFT},
    {CMD_ALIGNLABEL_TOP, IDS_MENU_POPUPFIELDS_ALIGNLABEL_TOP}, {CMD_ALIGNLABEL_RIGHT, IDS_MENU_POPUPFIELDS_ALIGNLABEL_RIGHT},
    {CMD_ALIGNLABEL_BOTTOM, IDS_MENU_POPUPFIELDS_ALIGNLABEL_BOTTOM},
    {CMD_ALIGNLABEL_HCENTER, IDS_MENU_POPUPFIELDS_ALIGNLABEL_HORCENTER},
    {CMD_ALIGNLABEL_VCENTER, IDS_MENU_POPUPFIELDS_ALIGNLABEL_VERCENTER}, {CMD_EDIT_FIELD, IDS_MENU_POPUPFIELDS_REEDIT},
    {CMD_UNSELECT_ALL, IDS_MENU_POPUPFIELDS_UNSELECTALL}, {0, 0},
};
// Numbers 0 and 1 are the first and second popups nested in the fields popup, in menu order.
const std::uint32_t kFieldsPopupPopups[] = {IDS_MENU_POPUPFIELDS_POPUP_FIELDS, IDS_MENU_POPUPFIELDS_POPUP_LABEL};

// This popup has no titles to translate, so LocaliseUnlockPopup passes a null title table with
// count 0.
const MenuTextPair kUnlockPopupTexts[] = {{CMD_UNLOCK_FIELD, IDS_MENU_POPUPUNLOCK_UNLOCKTHISFIELD}, {0, 0}};

// Takes the length from the array's type, so the count handed to LocaliseMenu follows the table
// when a title is added. A plain pointer does not compile here, which rules out a count taken from
// the wrong thing.
template <std::size_t N>
constexpr int Count(const std::uint32_t (&)[N]) {
    return static_cast<int>(N);
}

// Searches from the front, so the first pair for a command wins. A null list or an unlisted
// command gives 0, which SetItemText takes as "leave the item alone".
std::uint32_t TextOf(const MenuTextPair* items, UINT command) {
    for (const MenuTextPair* p = items; p && p->text; ++p)
        if (p->command == command) return p->text;
    return 0;
}

void SetItemText(HMENU menu, int position, std::uint32_t number) {
    char text[kMenuTextMax] = {};
    // Number 0 or a text that cannot be loaded keeps the wording from the menu resource, so a gap
    // in the language file does not blank an item.
    if (!number || LoadDisplayStringEsc(Program().instance, static_cast<int>(number), text, sizeof text) <= 0) return;
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    // With MIIM_STRING alone the item's id, check mark, picture and submenu stay as they are.
    info.fMask = MIIM_STRING;
    info.dwTypeData = text;
    SetMenuItemInfoA(menu, static_cast<UINT>(position), TRUE, &info);
}

// Walks one menu level and calls itself for each popup. The counter next is passed by reference
// and shared by the whole walk, so numbers run on across levels: if the popup numbered 1 holds two
// nested popups, these take 2 and 3 and the popup after it takes 4.
void LocaliseLevel(HMENU menu, const MenuTextPair* items, const std::uint32_t* popups, int popupCount, int& next) {
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        if (HMENU sub = GetSubMenu(menu, i)) {
            // The number is taken before going down, which puts a parent ahead of its children,
            // and it is used up even when the table has no title for it.
            const int index = next++;
            if (index < popupCount) SetItemText(menu, i, popups[index]);
            LocaliseLevel(sub, items, popups, popupCount, next);
            continue;
        }
        const UINT id = GetMenuItemID(menu, i);
        // Separators report id 0 and items without a command report -1; neither can be looked up.
        if (id && id != static_cast<UINT>(-1)) SetItemText(menu, i, TextOf(items, id));
    }
}

// The alignment items get the six alignment pictures beside their texts.
void SetAlignmentBitmaps(HMENU menu) {
    // The six pictures must lie in consecutive slots, in the same order as the commands counted up
    // from CMD_ALIGN_LEFT and from CMD_ALIGNLABEL_LEFT: slot 2 goes to both commands numbered 2
    // above their first.
    const HBITMAP* bitmaps = &Shell().shellBitmaps[kBitmapAlignLeft];
    for (int i = 0; i < 6; ++i) {
        if (!bitmaps[i]) continue;
        MENUITEMINFOA info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_BITMAP;
        info.hbmpItem = bitmaps[i];
        // FALSE finds the item by command id, also inside nested popups, so the top menu handle is
        // enough. Both items share one bitmap handle, which must therefore outlive the menu.
        SetMenuItemInfoA(menu, static_cast<UINT>(CMD_ALIGN_LEFT + i), FALSE, &info);
        SetMenuItemInfoA(menu, static_cast<UINT>(CMD_ALIGNLABEL_LEFT + i), FALSE, &info);
    }
}

// A popup can only be shown from a submenu, not from the menu bar a resource loads as, so the
// first submenu is returned. It belongs to *resource; the caller keeps that handle and destroys
// it, not the submenu.
HMENU LoadFirstSubmenu(HINSTANCE instance, const char* name, HMENU* resource) {
    *resource = LoadMenuByName(instance, name);
    return *resource ? GetSubMenu(*resource, 0) : nullptr;
}

}  // namespace

// The popup count restarts at 0 for each call, so every menu needs its own title table. A null
// menu is passed over.
void LocaliseMenu(HMENU menu, const MenuTextPair* items, const std::uint32_t* popupTitles, int popupCount) {
    if (!menu) return;
    int next = 0;
    LocaliseLevel(menu, items, popupTitles, popupCount, next);
}

int LocaliseLabelPopup(HMENU popup) {
    LocaliseMenu(popup, kLabelPopupTexts, kLabelPopupPopups, Count(kLabelPopupPopups));
    return 1;
}

int LocaliseFieldsPopup(HMENU popup) {
    LocaliseMenu(popup, kFieldsPopupTexts, kFieldsPopupPopups, Count(kFieldsPopupPopups));
    return 1;
}

int LocaliseUnlockPopup(HMENU popup) {
    LocaliseMenu(popup, kUnlockPopupTexts, nullptr, 0);
    return 1;
}

// Everything is inserted in front of CMD_EXIT, so each new item lands after the ones inserted
// before it. The result reads: language, separator, recent files from entry 0 upwards, separator,
// Exit. The menu must already contain CMD_EXIT, because that id is the anchor.
void InsertRecentFileItems(HMENU menu) {
    if (!menu) return;
    if (HBITMAP language = Shell().languageBitmap) {
        // The picture beside its text: a picture alone tells a newcomer nothing.
        char text[kMenuTextMax] = {};
        LoadDisplayString(Program().instance, IDS_MENU_LANGUAGE, text, sizeof text);
        MENUITEMINFOA item{};
        item.cbSize = sizeof item;
        // Id, text and picture are set in one call; without MIIM_ID the item would send no
        // CMD_LANGUAGE when chosen.
        item.fMask = MIIM_ID | MIIM_STRING | MIIM_BITMAP;
        item.wID = CMD_LANGUAGE;
        item.dwTypeData = text;
        item.hbmpItem = language;
        InsertMenuItemA(menu, CMD_EXIT, FALSE, &item);
        InsertMenuA(menu, CMD_EXIT, MF_BYCOMMAND | MF_SEPARATOR, 0, nullptr);
    }
    const RecentFileList& recent = RecentFiles();
    // Entry i gets the command CMD_RECENT_FIRST + i, so the command alone tells which file was
    // picked.
    for (int i = 0; i < kRecentFiles; ++i)
        InsertMenuA(menu, CMD_EXIT, MF_BYCOMMAND | MF_STRING, CMD_RECENT_FIRST + i, recent.entries[i]);
    InsertMenuA(menu, CMD_EXIT, MF_BYCOMMAND | MF_SEPARATOR, 0, nullptr);
}

// Builds a new edit menu on each call and returns it without storing it; DestroyEditMenu works on
// shell.editMenu, so the caller has to put the handle there. A menu that cannot be loaded gives
// null before any popup is touched.
HMENU LoadEditMenu(HINSTANCE instance) {
    ShellState& shell = Shell();
    HMENU menu = LoadMenuByName(instance, "MENU_LABEL");
    if (!menu) return nullptr;
    LocaliseMenu(menu, kEditMenuTexts, kEditMenuPopups, Count(kEditMenuPopups));
    // Exactly one of the two view items gets the check mark; a mode other than kViewWholeLabel
    // counts as real size.
    const bool whole = App().viewMode == kViewWholeLabel;
    CheckMenuItem(menu, CMD_VIEW_REALSIZE, MF_BYCOMMAND | (whole ? MF_UNCHECKED : MF_CHECKED));
    CheckMenuItem(menu, CMD_VIEW_WHOLE, MF_BYCOMMAND | (whole ? MF_CHECKED : MF_UNCHECKED));
    SetAlignmentBitmaps(menu);
    // The popups are loaded once and kept over later calls, with labelPopupSub standing for all
    // three. DestroyPopupMenus clears it, so the next call loads them again.
    if (!shell.labelPopupSub) {
        shell.labelPopupSub = LoadFirstSubmenu(instance, "MENU_POPUPLABEL", &shell.labelPopup);
        if (shell.labelPopupSub) LocaliseLabelPopup(shell.labelPopupSub);
        shell.fieldsPopupSub = LoadFirstSubmenu(instance, "MENU_POPUPFIELDS", &shell.fieldsPopup);
        if (shell.fieldsPopupSub) {
            LocaliseFieldsPopup(shell.fieldsPopupSub);
            SetAlignmentBitmaps(shell.fieldsPopupSub);
        }
        shell.unlockPopupSub = LoadFirstSubmenu(instance, "MENU_POPUPUNLOCK", &shell.unlockPopup);
        if (shell.unlockPopupSub) LocaliseUnlockPopup(shell.unlockPopupSub);
    }
    InsertRecentFileItems(menu);
    // The driver is given the menu last, when texts, pictures and recent files are in place.
    tgprint::DrvQuery(reinterpret_cast<tg::PtrWord>(menu), DQ_INSTALL_EDIT_MENU);
    return menu;
}

HMENU LoadPrintMenu(HINSTANCE instance) {
    HMENU menu = LoadMenuByName(instance, "MENU_PRINT");
    if (!menu) return nullptr;
    LocaliseMenu(menu, kPrintMenuTexts, kPrintMenuPopups, Count(kPrintMenuPopups));
    InsertRecentFileItems(menu);
    tgprint::DrvQuery(reinterpret_cast<tg::PtrWord>(menu), DQ_INSTALL_PRINT_MENU);
    return menu;
}

// Windows destroys a menu together with the window it is attached to, so the stored handle may
// already be dead; IsMenu checks that first. Clearing the handle makes a second call harmless.
void DestroyEditMenu() {
    ShellState& shell = Shell();
    if (shell.editMenu && IsMenu(shell.editMenu)) DestroyMenu(shell.editMenu);
    shell.editMenu = nullptr;
}

void DestroyPrintMenu() {
    ShellState& shell = Shell();
    if (shell.printMenu && IsMenu(shell.printMenu)) DestroyMenu(shell.printMenu);
    shell.printMenu = nullptr;
}

void DestroyPopupMenus() {
    ShellState& shell = Shell();
    // Destroying the loaded resource also destroys the submenu taken from it, so only the outer
    // handles go to DestroyMenu.
    for (HMENU* m : {&shell.labelPopup, &shell.fieldsPopup, &shell.unlockPopup}) {
        if (*m && IsMenu(*m)) DestroyMenu(*m);
        *m = nullptr;
    }
    // These pointed into the menus just destroyed. Clearing labelPopupSub also lets LoadEditMenu
    // load the popups anew.
    shell.labelPopupSub = shell.fieldsPopupSub = shell.unlockPopupSub = nullptr;
    if (shell.alignSubmenu && IsMenu(shell.alignSubmenu)) DestroyMenu(shell.alignSubmenu);
    shell.alignSubmenu = nullptr;
}

}  // namespace tg
