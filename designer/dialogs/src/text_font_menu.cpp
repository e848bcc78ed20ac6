// Font, style and size of the text dialogs: the MENU_TEXT bar with the
// driver's printer fonts, the Windows face with its preview in the data
// edit, "Size in points", and the DOTSIZE and TEXTSIZE dialogs.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <windows.h>

#include <commctrl.h>

#include "dialog_common.h"
#include "labfield.h"
#include "text_dialog_common.h"
#include "tg_font_sizes.h"
#include "tg_text_dialog_res.h"
#include "tg_text_style.h"

namespace tg {
namespace {

constexpr int kMessageOtherFont = 53;
constexpr int kMessagePrinterFontTitle = 54;
constexpr int kFontsListedFirst = 5;
constexpr int kFontsSeparatorAt = 126;
// In tenths of a millimetre 0x50 is 80, which LabelUnitsToPoints turns into 23 points.
constexpr std::uint16_t kScalableSwitchSize = kFontSizeAbsolute | 0x50;  // 8.0 mm
// CreateFont takes a negative height as the character height without internal leading, so the
// preview text is 14 pixels high whatever the face.
constexpr int kPreviewHeight = -14;
constexpr int kMenuStyleTitle = 10301;
// Paired by index with kMenuItems. LocalizeTextMenu loops over the length of kMenuItems, so a new
// item needs an entry at the same place in both tables.
constexpr int kMenuTexts[] = {10302, 10303, 10304, 10305, 10306, 10307, 10308, 10309, 10310};
constexpr int kMenuItems[] = {IDM_TXT_OTHERFONT, IDM_TXT_NORMAL,       IDM_TXT_BOLD,
                              IDM_TXT_ITALIC,    IDM_TXT_UNDERLINE,    IDM_TXT_PROPORTIONAL,
                              IDM_TXT_FIXEDSPACING, IDM_TXT_EXPANSION, IDM_TXT_TTFONT};
constexpr int kSizeSmallIndex = 12;  // sizes up to this are printer size indices
constexpr int kDefaultLargestSpacing = 15;
constexpr int kDefaultFactorMax = 12;
// Must stay in ascending order: FillSizes stops at the first entry above the maximum and drops
// repeats by comparing with the entry before.
constexpr int kDotSizes[] = {1,  2,  3,  4,  5,  6,  7,   8,   9,   10,  12,  14,  16,  18,  20,  22,  24,  30,  36, 42,
                             48, 54, 60, 70, 80, 90, 100, 120, 140, 160, 180, 200, 250, 300, 350, 400, 450, 500, 600, 640};
// Keep ascending as well. The last entry accepted by DotSizeDlgProc becomes the upper spacing
// limit when the driver gives none.
constexpr int kDotSpacings[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,   10,  11,  12,  13, 14,
                                15, 20, 25, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 125};

HMENU Bar() { return TextDialogs().menuBar; }
// The style popup is found by position. With a font popup in front fontMenuOffset is 0 and the
// position is 1; once BuildTextMenu has deleted that popup the offset is -1 and the position is 0.
HMENU StylePopup() {
    HMENU bar = Bar();
    return bar ? GetSubMenu(bar, TextDialogs().fontMenuOffset + 1) : nullptr;
}

// A null menu is accepted here and in CheckItem, so callers can pass StylePopup() straight on when
// the dialog has no menu bar.
void GreyItem(HMENU menu, int id, bool grey) {
    if (menu) EnableMenuItem(menu, static_cast<UINT>(id), MF_BYCOMMAND | (grey ? MF_GRAYED : MF_ENABLED));
}
void CheckItem(HMENU menu, int id, bool on) {
    if (menu) CheckMenuItem(menu, static_cast<UINT>(id), MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
}

// Works in layers: defaults are set first, then the driver is asked about the items of this font,
// and the ticks are settled last. The order matters because the final loop reads the grey state
// left after the query.
void EnableStyleMenu(HMENU menu, int style, int font) {
    const bool windowsDriver = IsWindowsPrinterDriver() != 0;
    for (int id : {IDM_TXT_NORMAL, IDM_TXT_BOLD, IDM_TXT_ITALIC, IDM_TXT_UNDERLINE}) GreyItem(menu, id, !windowsDriver);
    GreyItem(menu, IDM_TXT_PROPORTIONAL, false);
    GreyItem(menu, IDM_TXT_FIXEDSPACING, false);
    CheckItem(menu, IDM_TXT_PROPORTIONAL, style != IDM_TXT_FIXEDSPACING);
    CheckItem(menu, IDM_TXT_FIXEDSPACING, style == IDM_TXT_FIXEDSPACING);
    // The packed query carries 32-bit values. A menu handle fits, since Windows keeps handles to
    // 32 significant bits even in 64-bit processes.
    std::int32_t pair[2] = {static_cast<std::int32_t>(HandleToULong(menu)), font};
    DialogPrintServices().DrvQueryPacked(pair, kDqStyleItems);
    CheckStyleItems(menu, style);
    // A greyed spacing item must not stay ticked, so its tick is removed after the driver has had
    // its say.
    for (int id : {IDM_TXT_PROPORTIONAL, IDM_TXT_FIXEDSPACING})
        if (GetMenuState(menu, static_cast<UINT>(id), MF_BYCOMMAND) & MF_GRAYED) CheckItem(menu, id, false);
}

// Used for printer fonts that are not scalable. Both spacing ticks go, the four styles are opened
// again, and RefreshFontMenu then lets the driver adjust the whole bar for the font.
void ResetStyleMenu(HWND dialog, HMENU menu, int font) {
    CheckItem(menu, IDM_TXT_PROPORTIONAL, false);
    CheckItem(menu, IDM_TXT_FIXEDSPACING, false);
    GreyItem(menu, IDM_TXT_PROPORTIONAL, !IsWindowsPrinterDriver());
    GreyItem(menu, IDM_TXT_FIXEDSPACING, true);
    for (int id : {IDM_TXT_NORMAL, IDM_TXT_BOLD, IDM_TXT_ITALIC, IDM_TXT_UNDERLINE}) GreyItem(menu, id, false);
    RefreshFontMenu(dialog, Bar(), font);
}

// A Windows face has no fixed or proportional choice, so both items are unticked and greyed while
// the four styles stay available.
void EnableWindowsFontStyleMenu(HMENU menu) {
    for (int id : {IDM_TXT_PROPORTIONAL, IDM_TXT_FIXEDSPACING}) {
        CheckItem(menu, id, false);
        GreyItem(menu, id, true);
    }
    for (int id : {IDM_TXT_NORMAL, IDM_TXT_BOLD, IDM_TXT_ITALIC, IDM_TXT_UNDERLINE}) GreyItem(menu, id, false);
}

// An empty chosenWindowsFont switches the preview off. The dialog kind doubles as the multi-line
// argument: 0 is the single-line dialog.
void RefreshPreview(HWND dialog) {
    const TextWords w = CurrentTextWords();
    const std::string& face = TextDialogs().chosenWindowsFont;
    ShowFontPreview(dialog, face.empty() ? 0 : 1, face.c_str(), *w.style, TextDialogs().textDialogKind);
}

// Brings the controls in line with the font after the words have been written.
// ShowPointSizeControls gets the flags by pointer because it may set or clear the points flag
// itself.
void AfterFontChange(HWND dialog, int font) {
    const TextWords w = CurrentTextWords();
    if (TextDialogs().textDialogKind == 0) UpdateTextLayoutControls(dialog, font, *w.flags, CheckedMarker(dialog, false));
    ShowPointSizeControls(dialog, font, w.flags, *w.height);
    const bool scalable = font == 0 || IsScalableDriverFont(font);
    // Inverse is unticked before it is disabled, otherwise a font that is not scalable would keep
    // a tick the user can no longer remove.
    if (!scalable) Check(dialog, IDC_TXT_INVERSE, false);
    EnableItem(dialog, IDC_TXT_INVERSE, scalable);
}

// Takes the current text over to a printer font. The old font number is saved at the top because
// the size rules and the menu ticks need both numbers, and the font word is overwritten near the
// end.
void PrinterFontCommand(HWND dialog, int font) {
    TextDialogState& st = TextDialogs();
    const TextWords w = CurrentTextWords();
    const int old = *w.font;
    st.chosenWindowsFont.clear();
    RefreshTextColourControls(dialog);
    ShowFontPreview(dialog, 0, "", *w.style, st.textDialogKind);
    if (IsWindowsOrScalableFont(font)) {
        *w.flags &= static_cast<std::uint8_t>(~kTextFlagPoints);
        // A font that is not scalable may have left size indices in the words, which mean nothing
        // to a scalable one, so the size starts again at 8.0 mm. Coming from font 0 the size is
        // kept.
        if (old != 0 && !IsWindowsOrScalableFont(old)) {
            *w.style = IDM_TXT_PROPORTIONAL;
            *w.width = kScalableSwitchSize;
            *w.height = kScalableSwitchSize;
        }
        EnableStyleMenu(StylePopup(), *w.style, font);
        if (Bar()) EnableMenuItem(Bar(), static_cast<UINT>(st.fontMenuOffset + 1), MF_BYPOSITION | MF_ENABLED);
        // A width with no value beside the absolute bit gets half the height: a height of 80 gives
        // a width of 40, that is 4.0 mm for 8.0 mm.
        if ((*w.width & ~kFontSizeAbsolute) == 0 && (IsWindowsPrinterDriver() || old == 0))
            *w.width = static_cast<std::uint16_t>(((*w.height & ~kFontSizeAbsolute) / 2) | kFontSizeAbsolute);
    } else {
        ResetStyleMenu(dialog, StylePopup(), font);
        // Size, spacing and style are replaced together, and just when FontChangeResetsSize finds
        // that the old values cannot carry over. Otherwise the text keeps them.
        if (FontChangeResetsSize(font, old)) {
            *w.flags &= static_cast<std::uint8_t>(~kTextFlagPoints);
            *w.width = kNewPrinterFontWidth;
            *w.height = kNewPrinterFontHeight;
            int spacing = GetDriverFontDefault(0, font);
            // The spacing word is stored with kSpacingWordBase added, so the dialogs subtract the
            // base before they show it. Dialog kind 1 needs a spacing of at least 1.
            if (st.textDialogKind == 1 && spacing < 1) spacing = 1;
            *w.spacing = static_cast<std::uint16_t>(kSpacingWordBase + spacing);
            *w.style = kStylePlain;
            CheckStyleItems(StylePopup(), kStylePlain);
        }
    }
    // Font numbers serve as the command ids of the popup, so the tick can be moved by number. The
    // popup is null when the driver listed no fonts.
    if (st.fontPopup) {
        CheckMenuItem(st.fontPopup, static_cast<UINT>(old), MF_BYCOMMAND | MF_UNCHECKED);
        CheckMenuItem(st.fontPopup, static_cast<UINT>(font), MF_BYCOMMAND | MF_CHECKED);
    }
    *w.font = static_cast<std::int16_t>(font);
    RefreshFontMenu(dialog, Bar(), font);
    AfterFontChange(dialog, font);
}

// The style word is changed first, and the ticks are then derived from it, so the menu cannot
// drift from the stored style.
void StyleCommand(HWND dialog, int id) {
    const TextWords w = CurrentTextWords();
    *w.style = StyleAfterCommand(*w.style, id);
    CheckStyleItems(StylePopup(), *w.style);
    HMENU menu = StylePopup();
    CheckItem(menu, IDM_TXT_PROPORTIONAL, *w.style == IDM_TXT_PROPORTIONAL);
    CheckItem(menu, IDM_TXT_FIXEDSPACING, *w.style == IDM_TXT_FIXEDSPACING);
    // The preview shows bold, italic and underline but not spacing, so a change of spacing needs
    // no new preview font.
    if (id != IDM_TXT_PROPORTIONAL && id != IDM_TXT_FIXEDSPACING) RefreshPreview(dialog);
    DrawMenuBar(dialog);
}

// Lets the user pick a Windows face, which is stored as font 0 plus its name. On cancel the words
// stay as they are, but the preview and controls are still brought up to date.
void TrueTypeCommand(HWND dialog) {
    TextDialogState& st = TextDialogs();
    const TextWords w = CurrentTextWords();
    char face[64] = {};
    // The present face goes in as the preselection and the same buffer brings the choice back. A
    // name longer than 63 characters is cut.
    std::snprintf(face, sizeof face, "%s", st.chosenWindowsFont.c_str());
    const bool chosen = TextDialogShellServices().TrueTypeFontDialog(dialog, face) == IDOK && face[0];
    if (chosen) {
        st.chosenWindowsFont = face;
        HMENU style = StylePopup();
        CheckItem(style, IDM_TXT_PROPORTIONAL, false);
        CheckItem(style, IDM_TXT_FIXEDSPACING, false);
        if (Bar()) EnableMenuItem(Bar(), static_cast<UINT>(st.fontMenuOffset + 1), MF_BYPOSITION | MF_ENABLED);
        // Spacing left by a printer font does not apply to a Windows face, so it goes back to
        // zero, which is the bare base value. From one Windows face to another it is kept.
        if (*w.font != 0) {
            if (st.fontPopup) CheckMenuItem(st.fontPopup, static_cast<UINT>(*w.font), MF_BYCOMMAND | MF_UNCHECKED);
            *w.spacing = kSpacingWordBase;
        }
        *w.font = 0;
        // A word without the mark is no set of bold, italic and underline bits, as with the
        // spacing styles, so it is replaced by plain.
        if ((*w.style & kStyleWordMark) == 0) *w.style = kStylePlain;
        EnableWindowsFontStyleMenu(style);
        CheckStyleItems(style, *w.style);
        // Size indices of a printer font become absolute sizes here. Height comes first because
        // the default width is worked out from it.
        if (!(*w.height & kFontSizeAbsolute)) *w.height = DefaultCharHeight();
        if (!(*w.width & kFontSizeAbsolute)) *w.width = DefaultCharWidth(*w.height);
        RefreshTextColourControls(dialog);
    }
    RefreshPreview(dialog);
    AfterFontChange(dialog, *w.font);
    EnableItem(dialog, IDC_TXT_INVERSE, true);
}

}  // namespace

// Command ids double as style words. Normal and the two spacing commands replace the style, while
// bold, italic and underline toggle: from plain, Bold gives bold, Italic then gives both, and a
// second Bold leaves italic.
std::uint16_t StyleAfterCommand(std::uint16_t style, int command) {
    if (command == IDM_TXT_NORMAL) return kStylePlain;
    if (command == IDM_TXT_FIXEDSPACING || command == IDM_TXT_PROPORTIONAL) return static_cast<std::uint16_t>(command);
    const std::uint16_t bits = static_cast<std::uint16_t>(command);
    // Bits are combined just with a marked word; a spacing style is dropped to plain first, so its
    // id does not mix with the attribute bits.
    if ((style & kStyleWordMark) == 0) style = kStylePlain;
    // Subtracting kStyleCommandPlain leaves the attribute bit alone, so switching it off does not
    // take away the part all style words share.
    if ((style & bits) == bits) return static_cast<std::uint16_t>(style & ~(bits - kStyleCommandPlain));
    return static_cast<std::uint16_t>(style | bits);
}

// For a printer font without the Windows driver, a width of 12 becomes kWidthIndexBase + 12 and 13
// becomes 13 with the absolute bit. With the Windows driver or a Windows face, 12 is an absolute
// size too.
std::uint16_t DotSizeWord(int value, bool width, bool windowsDriver, bool windowsFace) {
    // Small values of a printer font are its size indices.
    if (value <= kSizeSmallIndex && !windowsDriver && !windowsFace)
        return static_cast<std::uint16_t>((width ? kWidthIndexBase : kHeightIndexBase) + value);
    return static_cast<std::uint16_t>(value | kFontSizeAbsolute);
}

std::uint16_t PointsHeightWord(int points) {
    return static_cast<std::uint16_t>(kFontSizeAbsolute + PointsToLabelUnits(points));
}

// Label units are tenths of a millimetre: 254 of them make an inch, as do 72 points. MulDiv rounds
// to the nearest, so 42 units (11.9) give 12 points.
int LabelUnitsToPoints(int units) { return MulDiv(units, 72, 254); }

// Normal is ticked on an exact match, the others when the mark and their own bit are both present,
// so bold and italic can be ticked together.
void CheckStyleItems(HMENU menu, int style) {
    if (!menu) return;
    auto on = [style](int bits) { return (style & bits) == bits; };
    CheckItem(menu, IDM_TXT_NORMAL, style == kStylePlain);
    CheckItem(menu, IDM_TXT_BOLD, on(kStyleWordMark | kStyleBold));
    CheckItem(menu, IDM_TXT_ITALIC, on(kStyleWordMark | kStyleItalic));
    CheckItem(menu, IDM_TXT_UNDERLINE, on(kStyleWordMark | kStyleUnderline));
}

// Asks the driver for the sizes of a font, one byte each in points. An empty result stands for no
// list: a count of zero or less, one above kMaxListedSizes, or no pointer.
std::vector<unsigned char> DriverSizeList(int font) {
    DriverSizeListRecord record{0, static_cast<PtrWord>(font)};
    const int count = DialogPrintServices().DrvQueryPtr(&record, kDqSizeList);
    if (count <= 0 || count > kMaxListedSizes || !record.sizes) return {};
    const auto* first = reinterpret_cast<const unsigned char*>(record.sizes);
    // The bytes are copied, so callers can keep the list without relying on the driver's memory.
    return std::vector<unsigned char>(first, first + count);
}

// Returns 1 when the size has to start afresh. It is kept for the same font, between two Windows
// or scalable fonts, between two fonts with point sizes, and when the old font has a size list.
int FontChangeResetsSize(int newFont, int oldFont) {
    if (newFont == oldFont) return 0;
    if (IsWindowsOrScalableFont(newFont) && IsWindowsOrScalableFont(oldFont)) return 0;
    if (Query(newFont, kDqPointSizes) && Query(oldFont, kDqPointSizes)) return 0;
    return DriverSizeList(oldFont).empty() ? 1 : 0;
}

// Puts the translated texts into the menu. Run it before BuildTextMenu: the font popup is
// recognised by the placeholder item at its top, which BuildTextMenu deletes.
int LocalizeTextMenu(HMENU menu) {
    TextDialogShell& shell = TextDialogShellServices();
    const int offset = GetMenuItemCount(menu) > 0 && GetSubMenu(menu, 0) &&
                               GetMenuItemID(GetSubMenu(menu, 0), 0) == static_cast<UINT>(IDM_TXT_OTHERFONT)
                           ? 0
                           : -1;
    const std::string title = shell.Text(kMenuStyleTitle);
    // The item is rewritten whole, so the submenu handle must be given again for the popup to stay
    // attached.
    if (!title.empty()) ModifyMenuA(menu, static_cast<UINT>(offset + 1), MF_BYPOSITION | MF_POPUP,
                                    reinterpret_cast<UINT_PTR>(GetSubMenu(menu, offset + 1)), title.c_str());
    for (size_t i = 0; i < sizeof kMenuItems / sizeof kMenuItems[0]; ++i) {
        const std::string t = shell.Text(kMenuTexts[i]);
        if (t.empty()) continue;
        // ModifyMenu replaces the flags together with the text. The grey and tick states are read
        // first and handed back, or translating would reset them.
        const UINT state = GetMenuState(menu, static_cast<UINT>(kMenuItems[i]), MF_BYCOMMAND);
        // GetMenuState answers -1 for an item the menu does not have, and such an item is passed
        // over.
        if (state == static_cast<UINT>(-1)) continue;
        ModifyMenuA(menu, static_cast<UINT>(kMenuItems[i]), MF_BYCOMMAND | MF_STRING | (state & (MF_GRAYED | MF_CHECKED)),
                    static_cast<UINT_PTR>(kMenuItems[i]), t.c_str());
    }
    return 1;
}

// Hands the driver the menu and the font number so it can adjust the items. Windows does not
// repaint a changed menu bar by itself, hence DrawMenuBar.
void RefreshFontMenu(HWND dialog, HMENU menu, int fontNumber) {
    std::int32_t pair[2] = {static_cast<std::int32_t>(HandleToULong(menu)), fontNumber};
    DialogPrintServices().DrvQueryPacked(pair, kDqFontMenu);
    DrawMenuBar(dialog);
}

// Replaces the first popup of the bar by one listing the printer's fonts. EnumPrinterFonts starts
// at 0, takes the previous number to get the next font and its name, and returns 0 at the end.
void BuildTextMenu(HWND dialog) {
    TextDialogState& st = TextDialogs();
    HMENU bar = st.menuBar;
    if (!bar) return;
    // Fetched while the font popup is still in front; once item 0 is deleted the style popup moves
    // to position 0.
    HMENU style = GetSubMenu(bar, 1);
    GreyItem(style, IDM_TXT_PROPORTIONAL, true);
    GreyItem(style, IDM_TXT_FIXEDSPACING, true);
    TextDialogShell& shell = TextDialogShellServices();
    char name[64] = {};
    int font = shell.EnumPrinterFonts(name, 0);
    if (!font) {
        DeleteMenu(bar, 0, MF_BYPOSITION);
        // The offset of -1 makes each position computed from fontMenuOffset move one to the left,
        // matching the shortened bar.
        st.fontMenuOffset = -1;
        st.fontPopup = nullptr;
        DrawMenuBar(dialog);
        return;
    }
    st.fontMenuOffset = 0;
    if (st.counterTextMode) ClearDriverFieldRect();
    HMENU popup = CreatePopupMenu();
    std::string title = shell.Message(kMessagePrinterFontTitle);
    if (title.empty()) title = "Printer Font";
    // ModifyMenu destroys the submenu it replaces, and the new popup now belongs to the bar, so it
    // is freed along with it.
    ModifyMenuA(bar, 0, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(popup), title.c_str());
    std::string other = shell.Message(kMessageOtherFont);
    if (other.empty()) other = "Other Font";
    // The placeholder is an anchor: inserting by command puts a font in front of it, so the first
    // fonts keep their order while later ones are appended behind.
    AppendMenuA(popup, MF_STRING, IDM_TXT_OTHERFONT, other.c_str());
    bool separatorLast = false;
    // Two layouts, chosen by the first font number. Low numbers give a group of up to five fonts
    // and a separator; otherwise one font goes before the placeholder and one after it.
    if (font < IDM_TXT_OTHERFONT) {
        for (int i = 0; i < kFontsListedFirst && font; ++i) {
            InsertMenuA(popup, IDM_TXT_OTHERFONT, MF_BYCOMMAND | MF_STRING, static_cast<UINT_PTR>(font), name);
            font = shell.EnumPrinterFonts(name, font);
        }
        // The font after the fifth is left out (it would take the
        // placeholder's number when the fonts are numbered on).
        if (font) font = shell.EnumPrinterFonts(name, font);
        AppendMenuA(popup, MF_SEPARATOR, 0, nullptr);
        separatorLast = true;
    } else {
        InsertMenuA(popup, IDM_TXT_OTHERFONT, MF_BYCOMMAND | MF_STRING, static_cast<UINT_PTR>(font), name);
        font = shell.EnumPrinterFonts(name, font);
        if (font) {
            AppendMenuA(popup, MF_STRING, static_cast<UINT_PTR>(font), name);
            separatorLast = false;
            font = shell.EnumPrinterFonts(name, font);
        }
    }
    bool separated = false;
    while (font) {
        // One separator is put before the first font numbered 126 or higher: 124, 125, 126, 127
        // are split between 125 and 126. It is left out if the popup already ends in a separator,
        // so two never stand together.
        if (font >= kFontsSeparatorAt && !separated) {
            if (!separatorLast) AppendMenuA(popup, MF_SEPARATOR, 0, nullptr);
            separated = true;
        }
        AppendMenuA(popup, MF_STRING, static_cast<UINT_PTR>(font), name);
        separatorLast = false;
        font = shell.EnumPrinterFonts(name, font);
    }
    // The anchor has done its work and must go, as it is no font the user could pick.
    DeleteMenu(popup, IDM_TXT_OTHERFONT, MF_BYCOMMAND);
    if (st.counterTextMode) ClearDriverFieldRect();
    st.fontPopup = popup;
    RefreshFontMenu(dialog, bar, *CurrentTextWords().font);
}

// With menuBar cleared, a second call does nothing and Bar() returns null, which the menu helpers
// here accept.
void DestroyDialogMenu() {
    TextDialogState& st = TextDialogs();
    st.fontPopup = nullptr;  // a popup of the bar goes with it
    if (st.menuBar) DestroyMenu(st.menuBar);
    st.menuBar = nullptr;
}

// Shows the data edit in the chosen face, or in the dialog font when there is no preview. The
// preview font is owned by the dialog state; ReleasePreviewFont frees the last one.
void ShowFontPreview(HWND dialog, int on, const char* face, int style, int multiLine) {
    TextDialogState& st = TextDialogs();
    HWND edit = GetDlgItem(dialog, IDC_TXT_DATA);
    // In the single-line dialog a mask rules out the preview, even when the caller asks for it.
    if (!multiLine && GetWindowTextLengthA(GetDlgItem(dialog, IDC_TXT_MASK)) > 0) on = 0;
    HFONT dialogFont = TextDialogShellServices().DialogFont();
    if (!dialogFont) dialogFont = reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0));
    const bool hadPreview = st.previewFont != nullptr;
    if (st.previewFont) {
        // The edit gets another font before the old one is deleted, because a control goes on
        // using the handle it was given and does not own it.
        SendMessageA(edit, WM_SETFONT, reinterpret_cast<WPARAM>(dialogFont), TRUE);
        DeleteObject(st.previewFont);
        st.previewFont = nullptr;
    }
    if (!on || !face || !*face) {
        if (!multiLine) SendMessageA(edit, LFM_SETCONTROLCHARMODE, 0, 0);
        // If there was a preview, the dialog font has been set above already, so a second repaint
        // is avoided.
        if (!hadPreview) SendMessageA(edit, WM_SETFONT, reinterpret_cast<WPARAM>(dialogFont), TRUE);
        return;
    }
    if (!multiLine) SendMessageA(edit, LFM_SETCONTROLCHARMODE, 1, 0);
    char plain[64];
    std::snprintf(plain, sizeof plain, "%s", face);
    // The character set is read from the face name before StripCharsetPrefix edits the copy, since
    // CreateFont needs the bare name.
    const int charset = CharsetOfFace(plain);
    StripCharsetPrefix(plain);
    // An attribute counts just together with the word mark, so the id of a spacing style is not
    // mistaken for bold or italic.
    auto has = [style](int bits) { return (style & (kStyleWordMark | bits)) == (kStyleWordMark | bits); };
    st.previewFont = CreateFontA(kPreviewHeight, 0, 0, 0, has(kStyleBold) ? FW_BOLD : FW_NORMAL, has(kStyleItalic),
                                 has(kStyleUnderline), 0, static_cast<DWORD>(charset), OUT_DEFAULT_PRECIS,
                                 CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, plain);
    // If the font cannot be created, the edit keeps the font it has and previewFont stays null, so
    // there is nothing to free later.
    if (!st.previewFont) return;
    SendMessageA(edit, WM_SETFONT, reinterpret_cast<WPARAM>(st.previewFont), TRUE);
    if (multiLine) {
        // The measuring counter is raised around ApplyTabStops. Being a counter, it goes back to
        // its former value even if it was already raised.
        ++GetTextStyleOptions().measuring;
        ApplyTabStops(dialog);
        --GetTextStyleOptions().measuring;
    }
}

// Same order as in ShowFontPreview: the edit lets go of the font, then it is deleted. The font is
// freed even if the edit no longer exists.
void ReleasePreviewFont(HWND dialog) {
    TextDialogState& st = TextDialogs();
    HFONT dialogFont = TextDialogShellServices().DialogFont();
    if (!dialogFont) dialogFont = reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0));
    if (HWND edit = GetDlgItem(dialog, IDC_TXT_DATA))
        SendMessageA(edit, WM_SETFONT, reinterpret_cast<WPARAM>(dialogFont), FALSE);
    if (st.previewFont) DeleteObject(st.previewFont);
    st.previewFont = nullptr;
}

// Shows or hides the point size field and keeps the points flag in step. For a printer font the
// driver decides whether sizes are in points; for font 0 the flag holds the user's choice and is
// left alone.
void ShowPointSizeControls(HWND dialog, int fontNumber, std::uint8_t* flags, std::uint16_t heightWord) {
    const bool single = TextDialogs().textDialogKind == 0;
    bool inPoints = false;
    if (fontNumber != 0) {
        ShowItemIf(dialog, IDC_TXT_POINTS, false);
        ShowItemIf(dialog, IDC_TXT_MIRROR, false);
        Check(dialog, IDC_TXT_MIRROR, false);
        if (single) ShowItemIf(dialog, IDC_TXT_AUTOUNDERLINE, false);
        if (Query(fontNumber, kDqPointSizes)) {
            ShowItemIf(dialog, IDC_TXT_POINTS, true);
            ShowItemIf(dialog, IDC_TXT_AUTOUNDERLINE, true);
            Check(dialog, IDC_TXT_POINTS, true);
            *flags |= kTextFlagPoints;
            int units = heightWord & ~kFontSizeAbsolute;
            // A height below 2 units is no usable size, so 42 is shown instead, which comes out as
            // 12 points.
            if (units < 2) units = 42;
            SetDlgItemInt(dialog, IDC_TXT_POINTSIZE, static_cast<UINT>(LabelUnitsToPoints(units)), FALSE);
            inPoints = true;
        } else {
            *flags &= static_cast<std::uint8_t>(~kTextFlagPoints);
        }
    } else {
        ShowItemIf(dialog, IDC_TXT_POINTS, true);
        ShowItemIf(dialog, IDC_TXT_MIRROR, true);
        if (single) ShowItemIf(dialog, IDC_TXT_AUTOUNDERLINE, true);
        inPoints = (*flags & kTextFlagPoints) != 0;
        Check(dialog, IDC_TXT_POINTS, inPoints);
        if (inPoints)
            SetDlgItemInt(dialog, IDC_TXT_POINTSIZE,
                          static_cast<UINT>(LabelUnitsToPoints(heightWord & ~kFontSizeAbsolute)), FALSE);
        else
            SetDlgItemTextA(dialog, IDC_TXT_POINTSIZE, "");
    }
    for (int id : {IDC_TXT_POINTSIZE, IDC_TXT_POINTSPIN, IDC_TXT_MULTIPOINTSPIN, IDC_TXT_POINTLABEL})
        ShowItemIf(dialog, id, inPoints);
    // The bar item after the style popup is greyed while the size is given in points, because the
    // height then comes from the point field.
    if (HMENU bar = Bar())
        EnableMenuItem(bar, static_cast<UINT>(TextDialogs().fontMenuOffset + 2),
                       MF_BYPOSITION | (inPoints ? MF_GRAYED : MF_ENABLED));
    DrawMenuBar(dialog);
}

// Entry for the menu and the points check box. It returns false for ids it does not handle, so the
// caller can go on with them.
bool TextMenuCommand(HWND dialog, int id) {
    // Printer fonts have their own numbers as command ids, so the whole range is tested before the
    // fixed commands.
    if (id >= kFirstPrinterFont && id <= kLastPrinterFont) {
        PrinterFontCommand(dialog, id);
        return true;
    }
    switch (id) {
    case IDM_TXT_NORMAL:
    case IDM_TXT_BOLD:
    case IDM_TXT_ITALIC:
    case IDM_TXT_UNDERLINE:
    case IDM_TXT_FIXEDSPACING:
    case IDM_TXT_PROPORTIONAL: StyleCommand(dialog, id); return true;
    case IDM_TXT_TTFONT: TrueTypeCommand(dialog); return true;
    // The font decides the dialog: TEXTSIZE with enlargement factors for printer fonts that are
    // not scalable, DOTSIZE with lengths for the rest. With a size in points there is just a beep.
    case IDM_TXT_EXPANSION: {
        const TextWords w = CurrentTextWords();
        if (*w.font != 0 && !IsWindowsOrScalableFont(*w.font)) {
            TextDialogShellServices().RunDialog("TEXTSIZE", dialog, TextSizeDlgProc, 0);
        } else if (*w.flags & kTextFlagPoints) {
            Beep();
        } else {
            TextDialogShellServices().RunDialog("DOTSIZE", dialog, DotSizeDlgProc, 0);
        }
        return true;
    }
    case IDC_TXT_POINTS: {
        const TextWords w = CurrentTextWords();
        // For a printer font the tick itself is not consulted. ShowPointSizeControls below then
        // sets or clears the flag and the box by what the driver supports.
        if (*w.font != 0) {
            if (Query(*w.font, kDqPointSizes)) *w.flags |= kTextFlagPoints;
        } else if (Checked(dialog, IDC_TXT_POINTS)) {
            *w.flags |= kTextFlagPoints;
        } else {
            *w.flags &= static_cast<std::uint8_t>(~kTextFlagPoints);
        }
        ShowPointSizeControls(dialog, *w.font, w.flags, *w.height);
        return true;
    }
    default: return false;
    }
}

// ---- DOTSIZE ----

namespace {

// Limits shared by the list filling, the spin buttons and OK of DOTSIZE. It is reset at each
// WM_INITDIALOG, and a maximum of 0 means no upper limit.
struct DotSizeState {
    int spacingMin = 0, spacingMax = 0;
    bool spacingIsCount = false;
    int sizeMax = 0;
};
DotSizeState g_dot;

std::string LengthText(int units) { return TextDialogShellServices().FormatLength(units); }

// Reads a field either as a plain count or as a length in the user's unit. For a count the whole
// text must be a number: "12" passes, while "12a" and an empty field fail and leave the output
// untouched.
bool ReadValue(HWND dialog, int id, bool count, int* out) {
    char text[32] = {};
    GetDlgItemTextA(dialog, id, text, sizeof text);
    if (count) {
        char* end = nullptr;
        const long v = std::strtol(text, &end, 10);
        if (end == text || *end) return false;
        *out = static_cast<int>(v);
        return true;
    }
    return TextDialogShellServices().ParseLength(text, out);
}

// Offers the driver's minimum first, even if it is not in the table, then the table sizes in
// range. With 15 to 50 the candidates are 15, 16, 18 and so on up to 48; a maximum of 0 leaves the
// end open.
void FillSizes(HWND dialog, int list, int minimum, int maximum) {
    HWND l = GetDlgItem(dialog, list);
    std::string previous;
    if (minimum > 0) {
        previous = LengthText(minimum);
        SendMessageA(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(previous.c_str()));
    }
    for (int size : kDotSizes) {
        if (size < minimum) continue;
        if (maximum > 0 && size > maximum) break;
        const std::string s = LengthText(size);
        // Close sizes can come out as the same text in the chosen unit. Repeats are dropped, and
        // so are sizes whose text reads as zero.
        if (s == previous || s == LengthText(0)) continue;
        SendMessageA(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str()));
        previous = s;
        g_dot.sizeMax = size;
    }
}

// OK is available while all three fields can be read. Ranges are not tested here; DotSizeOk pulls
// the values into range.
void CheckDotOk(HWND dialog) {
    int v = 0;
    const bool ok = ReadValue(dialog, IDC_DOT_WIDTH, false, &v) && ReadValue(dialog, IDC_DOT_HEIGHT, false, &v) &&
                    ReadValue(dialog, IDC_DOT_SPACING, g_dot.spacingIsCount, &v);
    EnableItem(dialog, IDOK, ok);
}

// A field that cannot be read counts as 0. A step that would leave the range is ignored, not
// clamped: at the minimum, a step of -1 leaves the text alone.
void StepLength(HWND dialog, int edit, int delta, int minimum, int maximum, bool count) {
    int v = 0;
    if (!ReadValue(dialog, edit, count, &v)) v = 0;
    v += delta;
    if (v < minimum || (maximum > 0 && v > maximum)) return;
    SetDlgItemTextA(dialog, edit, count ? std::to_string(v).c_str() : LengthText(v).c_str());
}

// Reads all fields before it writes a word, so an unreadable one leaves the text's size as it was
// and the dialog open.
bool DotSizeOk(HWND dialog) {
    const TextWords w = CurrentTextWords();
    const bool face = HasWindowsFont();
    int width = 0, height = 0, spacing = 0;
    if (!ReadValue(dialog, IDC_DOT_WIDTH, false, &width) || !ReadValue(dialog, IDC_DOT_HEIGHT, false, &height) ||
        !ReadValue(dialog, IDC_DOT_SPACING, g_dot.spacingIsCount, &spacing)) {
        Beep();
        return false;
    }
    // The driver's limits hold for its own fonts; a Windows face takes the values as entered.
    if (!face) {
        if (spacing < g_dot.spacingMin) spacing = g_dot.spacingMin;
        if (g_dot.spacingMax && spacing > g_dot.spacingMax) spacing = g_dot.spacingMax;
        std::int32_t margins[2] = {0, 0};
        DialogPrintServices().DrvQueryPtr(margins, kDqMargins);
        // Each value packs two limits, the minimum in the low 16 bits and the maximum in the high
        // 16. 0x02800005 means 5 to 640, and a limit of 0 is not applied.
        const int minW = margins[0] & 0xFFFF, maxW = (margins[0] >> 16) & 0xFFFF;
        const int minH = margins[1] & 0xFFFF, maxH = (margins[1] >> 16) & 0xFFFF;
        if (minW && width < minW) width = minW;
        if (maxW && width > maxW) width = maxW;
        if (minH && height < minH) height = minH;
        if (maxH && height > maxH) height = maxH;
    }
    const bool windowsDriver = IsWindowsPrinterDriver() != 0;
    *w.width = DotSizeWord(width, true, windowsDriver, face);
    *w.height = DotSizeWord(height, false, windowsDriver, face);
    *w.spacing = static_cast<std::uint16_t>(spacing + kSpacingWordBase);
    return true;
}

}  // namespace

INT_PTR CALLBACK DotSizeDlgProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
    INT_PTR colour = 0;
    if (DialogColour(dialog, msg, wp, lp, 2, &colour)) return colour;
    switch (msg) {
    case WM_INITDIALOG: {
        static const DialogTextItem kTexts[] = {{0, 6800}};
        Localise(dialog, kTexts, 1);
        const TextWords w = CurrentTextWords();
        const std::string unit = TextDialogShellServices().UnitName();
        for (int id : {IDC_UNIT_LABEL0, IDC_UNIT_LABEL1, IDC_UNIT_LABEL2}) SetDlgItemTextA(dialog, id, unit.c_str());
        // Reset before the lists are filled, because FillSizes and the spacing queries below write
        // into it.
        g_dot = DotSizeState{};
        int minW = 0, maxW = 0, minH = 0, maxH = 0;
        // Font 0 has no driver margins. The limits stay 0, so the lists offer the full table.
        if (*w.font != 0) {
            std::int32_t margins[2] = {0, 0};
            DialogPrintServices().DrvQueryPtr(margins, kDqMargins);
            minW = margins[0] & 0xFFFF;
            maxW = (margins[0] >> 16) & 0xFFFF;
            minH = margins[1] & 0xFFFF;
            maxH = (margins[1] >> 16) & 0xFFFF;
        }
        FillSizes(dialog, IDC_DOT_WIDTHLIST, minW, maxW);
        FillSizes(dialog, IDC_DOT_HEIGHTLIST, minH, maxH);
        int width = FontSizeValue(*w.width, kWidthIndexBase), height = FontSizeValue(*w.height, kHeightIndexBase);
        if (width < 1) width = 1;
        if (height < 1) height = 1;
        // Comes after the raise to 1 on purpose: for font 0 an absolute width of zero is a value
        // of its own and is shown as 0.
        if (*w.font == 0 && *w.width == kFontSizeAbsolute) width = 0;
        SetDlgItemTextA(dialog, IDC_DOT_WIDTH, LengthText(width).c_str());
        SetDlgItemTextA(dialog, IDC_DOT_HEIGHT, LengthText(height).c_str());
        int spacing = static_cast<int>(*w.spacing) - kSpacingWordBase;
        g_dot.spacingMin = Query(*w.font, kDqSmallestSpacing);
        g_dot.spacingMax = Query(*w.font, kDqLargestSpacing);
        g_dot.spacingIsCount = Query(*w.font, kDqSpacingIsCount) != 0;
        // When the spacing is a count it has no unit and cannot be typed or stepped; the user
        // picks it from the list, which still writes into the disabled field.
        if (g_dot.spacingIsCount) {
            SetDlgItemTextA(dialog, IDC_UNIT_LABEL2, "");
            EnableItem(dialog, IDC_DOT_SPACING, false);
            ShowItemIf(dialog, IDC_DOT_SPACINGSPIN, false);
            if (spacing < g_dot.spacingMin) spacing = g_dot.spacingMin;
            if (g_dot.spacingMax && spacing > g_dot.spacingMax) spacing = g_dot.spacingMax;
            SetDlgItemInt(dialog, IDC_DOT_SPACING, static_cast<UINT>(spacing), TRUE);
        } else {
            SetDlgItemTextA(dialog, IDC_DOT_SPACING, LengthText(spacing).c_str());
        }
        HWND list = GetDlgItem(dialog, IDC_DOT_SPACINGLIST);
        std::string previous;
        int lastListed = 0;
        for (int v : kDotSpacings) {
            if (v < g_dot.spacingMin || (g_dot.spacingMax && v > g_dot.spacingMax)) continue;
            const std::string s = g_dot.spacingIsCount ? std::to_string(v) : LengthText(v);
            if (s == previous) continue;
            SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str()));
            previous = s;
            lastListed = v;
        }
        // Has to follow the loop, where 0 still means no limit. Afterwards the largest listed
        // spacing bounds the spin button and OK.
        if (!g_dot.spacingMax) g_dot.spacingMax = lastListed;
        const bool hideSpacing = *w.font != 0 && (Query(*w.font, kDqNoSpacing) ||
                                                  (TextDialogs().counterTextMode && Query(*w.font, kDqCounterSpacing)));
        // The controls are hidden, not emptied, so CheckDotOk and DotSizeOk still find a readable
        // spacing in the field.
        if (hideSpacing)
            for (int id : {IDC_DOT_SPACING, IDC_DOT_SPACINGSPIN, IDC_DOT_SPACINGLIST, IDC_UNIT_LABEL2})
                ShowItemIf(dialog, id, false);
        CheckDotOk(dialog);
        return TRUE;
    }
    case WM_NOTIFY: {
        const NMHDR* h = reinterpret_cast<const NMHDR*>(lp);
        if (h->code != UDN_DELTAPOS) return FALSE;
        const int delta = -reinterpret_cast<const NMUPDOWN*>(lp)->iDelta;
        // Just the sign of the change counts, so a held arrow that speeds up still moves by one
        // unit per notification.
        const int step = delta > 0 ? 1 : -1;
        if (h->idFrom == IDC_DOT_WIDTHSPIN) StepLength(dialog, IDC_DOT_WIDTH, step, 0, g_dot.sizeMax, false);
        if (h->idFrom == IDC_DOT_HEIGHTSPIN) StepLength(dialog, IDC_DOT_HEIGHT, step, 0, g_dot.sizeMax, false);
        if (h->idFrom == IDC_DOT_SPACINGSPIN)
            StepLength(dialog, IDC_DOT_SPACING, step, g_dot.spacingMin, g_dot.spacingMax, g_dot.spacingIsCount);
        // A dialog procedure passes its result through DWLP_MSGRESULT. Nonzero keeps the up-down
        // control from moving its own position, as the value lives in the edit field.
        SetWindowLongPtrA(dialog, DWLP_MSGRESULT, 1);
        return TRUE;
    }
    case WM_COMMAND: {
        const int id = LOWORD(wp), code = HIWORD(wp);
        if ((id == IDC_DOT_WIDTHLIST || id == IDC_DOT_HEIGHTLIST || id == IDC_DOT_SPACINGLIST) &&
            code == LBN_SELCHANGE) {
            HWND l = GetDlgItem(dialog, id);
            const LRESULT sel = SendMessageA(l, LB_GETCURSEL, 0, 0);
            char text[64] = {};
            // The text must be shorter than the 64 byte buffer, leaving room for the closing null;
            // a longer entry is not copied.
            if (sel != LB_ERR && SendMessageA(l, LB_GETTEXTLEN, static_cast<WPARAM>(sel), 0) < 64) {
                SendMessageA(l, LB_GETTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(text));
                const int edit = id == IDC_DOT_WIDTHLIST ? IDC_DOT_WIDTH
                                                         : id == IDC_DOT_HEIGHTLIST ? IDC_DOT_HEIGHT : IDC_DOT_SPACING;
                SetDlgItemTextA(dialog, edit, text);
                SetFocus(GetDlgItem(dialog, edit));
            }
            return TRUE;
        }
        if ((id == IDC_DOT_WIDTH || id == IDC_DOT_HEIGHT || id == IDC_DOT_SPACING) && code == EN_CHANGE) {
            CheckDotOk(dialog);
            return TRUE;
        }
        if (id == IDOK) {
            if (DotSizeOk(dialog)) EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (id == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    }
    default: return FALSE;
    }
}

// ---- TEXTSIZE ----

namespace {

// Limits and sizes for TEXTSIZE, reset at each WM_INITDIALOG. The defaults, spacing up to 15 and
// factors up to 12, hold where the driver names no limit. A list in sizes changes the meaning of
// the spacing word to an index into it.
struct TextSizeState {
    int spacingMin = 0, spacingMax = kDefaultLargestSpacing;
    int widthMax = kDefaultFactorMax, heightMax = kDefaultFactorMax;
    std::vector<unsigned char> sizes;  // points
};
TextSizeState g_tsz;

// Fills the box in points or in the user's unit. Its index must match the index in g_tsz.sizes, so
// the box must not sort its entries. A selection out of range, CB_ERR included, falls back to the
// first entry.
void FillSizeList(HWND dialog, int selected) {
    HWND l = GetDlgItem(dialog, IDC_TSZ_SIZELIST);
    SendMessageA(l, CB_RESETCONTENT, 0, 0);
    const bool points = Checked(dialog, IDC_TSZ_POINTS);
    for (unsigned char p : g_tsz.sizes) {
        const std::string s = points ? std::to_string(p) : LengthText(PointsToLabelUnits(p));
        SendMessageA(l, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str()));
    }
    SendMessageA(l, CB_SETCURSEL, selected >= 0 && selected < static_cast<int>(g_tsz.sizes.size()) ? selected : 0, 0);
}

// An unreadable field counts as 0, so one step up from an empty width gives 1. Steps outside the
// range are ignored.
void StepInt(HWND dialog, int edit, int step, int minimum, int maximum) {
    BOOL ok = FALSE;
    int v = static_cast<int>(GetDlgItemInt(dialog, edit, &ok, TRUE)) + step;
    if (v < minimum || v > maximum) return;
    SetDlgItemInt(dialog, edit, static_cast<UINT>(v), TRUE);
}

}  // namespace

INT_PTR CALLBACK TextSizeDlgProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
    INT_PTR colour = 0;
    if (DialogColour(dialog, msg, wp, lp, 2, &colour)) return colour;
    switch (msg) {
    case WM_INITDIALOG: {
        static const DialogTextItem kTexts[] = {{0, 6650}};
        Localise(dialog, kTexts, 1);
        const TextWords w = CurrentTextWords();
        g_tsz = TextSizeState{};
        // Here the words hold a base plus an enlargement factor. Anything below factor 1 is shown
        // as 1.
        int width = static_cast<int>(*w.width) - kWidthIndexBase, height = static_cast<int>(*w.height) - kHeightIndexBase;
        if (width < 1) width = 1;
        if (height < 1) height = 1;
        const int spacing = static_cast<int>(*w.spacing) - kSpacingWordBase;
        g_tsz.sizes = DriverSizeList(*w.font);
        SetDlgItemInt(dialog, IDC_TSZ_WIDTH, static_cast<UINT>(width), FALSE);
        SetDlgItemInt(dialog, IDC_TSZ_HEIGHT, static_cast<UINT>(height), FALSE);
        if (Query(*w.font, kDqFixedSizes)) {
            for (int id : {IDC_TSZ_WIDTH, IDC_TSZ_HEIGHT, IDC_TSZ_WIDTHSPIN, IDC_TSZ_HEIGHTSPIN}) EnableItem(dialog, id, false);
            Check(dialog, IDC_TSZ_POINTS, true);
        }
        const int largest = Query(*w.font, kDqLargestSpacing);
        g_tsz.spacingMax = largest ? largest : kDefaultLargestSpacing;
        g_tsz.spacingMin = Query(*w.font, kDqSmallestSpacing);
        // Width and height limits come packed in one value: 0x0608 means a width factor up to 8
        // and a height factor up to 6. A zero byte keeps the default.
        const int maxima = Query(*w.font, kDqFactorMaxima);
        if (maxima & 0xFF) g_tsz.widthMax = maxima & 0xFF;
        if ((maxima >> 8) & 0xFF) g_tsz.heightMax = (maxima >> 8) & 0xFF;
        SetDlgItemTextA(dialog, IDC_TSZ_UNIT, TextDialogShellServices().UnitName().c_str());
        const bool list = !g_tsz.sizes.empty();
        // Spacing field and size list exclude each other, as both are stored in the spacing word.
        ShowItemIf(dialog, IDC_TSZ_SPACING, !list);
        ShowItemIf(dialog, IDC_TSZ_SPACINGSPIN, !list);
        for (int id : {IDC_TSZ_SIZELIST, IDC_TSZ_POINTS, IDC_TSZ_UNIT}) ShowItemIf(dialog, id, list);
        if (list) {
            if (!Checked(dialog, IDC_TSZ_UNIT)) Check(dialog, IDC_TSZ_POINTS, true);
            // With a size list the spacing value is the index of the chosen size: 2 selects the
            // third entry.
            FillSizeList(dialog, spacing);
        } else {
            SetDlgItemInt(dialog, IDC_TSZ_SPACING, static_cast<UINT>(spacing), TRUE);
        }
        if (Query(*w.font, kDqNoSpacing))
            for (int id : {IDC_TSZ_SPACING, IDC_TSZ_SPACINGSPIN}) ShowItemIf(dialog, id, false);
        return TRUE;
    }
    case WM_NOTIFY: {
        const NMHDR* h = reinterpret_cast<const NMHDR*>(lp);
        if (h->code != UDN_DELTAPOS) return FALSE;
        const int step = reinterpret_cast<const NMUPDOWN*>(lp)->iDelta < 0 ? 1 : -1;
        if (h->idFrom == IDC_TSZ_WIDTHSPIN) StepInt(dialog, IDC_TSZ_WIDTH, step, 1, g_tsz.widthMax);
        if (h->idFrom == IDC_TSZ_HEIGHTSPIN) StepInt(dialog, IDC_TSZ_HEIGHT, step, 1, g_tsz.heightMax);
        if (h->idFrom == IDC_TSZ_SPACINGSPIN) StepInt(dialog, IDC_TSZ_SPACING, step, g_tsz.spacingMin, g_tsz.spacingMax);
        SetWindowLongPtrA(dialog, DWLP_MSGRESULT, 1);
        return TRUE;
    }
    case WM_COMMAND: {
        const int id = LOWORD(wp);
        if (id == IDC_TSZ_POINTS || id == IDC_TSZ_UNIT) {
            // Changing the unit rewrites the texts but not the order, so the index read before the
            // refill selects the same size again.
            FillSizeList(dialog, static_cast<int>(SendDlgItemMessageA(dialog, IDC_TSZ_SIZELIST, CB_GETCURSEL, 0, 0)));
            return TRUE;
        }
        if (id == IDOK) {
            const TextWords w = CurrentTextWords();
            BOOL ok = FALSE;
            const int width = static_cast<int>(GetDlgItemInt(dialog, IDC_TSZ_WIDTH, &ok, FALSE));
            const int height = static_cast<int>(GetDlgItemInt(dialog, IDC_TSZ_HEIGHT, &ok, FALSE));
            *w.width = static_cast<std::uint16_t>(width + kWidthIndexBase);
            *w.height = static_cast<std::uint16_t>(height + kHeightIndexBase);
            if (!g_tsz.sizes.empty()) {
                LRESULT sel = SendDlgItemMessageA(dialog, IDC_TSZ_SIZELIST, CB_GETCURSEL, 0, 0);
                // With nothing selected, or an index beyond the list, the first size is stored.
                if (sel == CB_ERR || sel >= static_cast<LRESULT>(g_tsz.sizes.size())) sel = 0;
                *w.spacing = static_cast<std::uint16_t>(kSpacingWordBase + sel);
            } else {
                // Read as a signed number, since the driver's smallest spacing may lie below zero.
                const int spacing = static_cast<int>(GetDlgItemInt(dialog, IDC_TSZ_SPACING, &ok, TRUE));
                *w.spacing = static_cast<std::uint16_t>(kSpacingWordBase + spacing);
            }
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (id == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    }
    default: return FALSE;
    }
}

}  // namespace tg
