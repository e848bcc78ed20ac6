/*
 * Shows the place, size, rotation, font and alignment of one field in a small window and, in
 * shorter form, in the panes of the status bar. UpdateFieldStatus is the centre: it takes a field
 * index, reads a copy of the field table, and fills the window and panes or, for an index without
 * a field, hides and clears them. The texts shared by both displays are kept in one state object,
 * so the panes can be written even without a window. While a field is being moved or sized, the
 * position and size functions can be called alone.
 */
#include "tg_field_status.h"

#include <cstdio>
#include <cstring>

#include "tg_app_state.h"
#include "tg_config.h"
#include "tg_field_status_res.h"
#include "tg_label_doc.h"
#include "tg_lang.h"
#include "tg_model.h"
#include "tg_settings.h"
#include "tg_shell_state.h"
#include "tg_text_dialogs.h"
#include "tg_text_ids.h"
#include "tg_tools_bridge.h"
#include "tg_units.h"
#include "tg_utils.h"

namespace tgview {
namespace {

constexpr int kTextChars = 80;  // at most 79 characters and the end
// The window stands this share of its width left of the client's right edge.
constexpr int kPlacePercent = 170;
constexpr int kPlaceTop = 100;
constexpr int kPaneFont = 0, kPanePosition = 1, kPaneSize = 2, kPanePrinter = 3;
// The alignment values stored in a field; AlignmentText reads any other value as left.
constexpr std::uint16_t kAlignCentre = 1562, kAlignRight = 1563;
constexpr std::size_t kCharsetPrefix = 4;  // "::" and two hex digits

// The window's caption and labels from the language file.
const tg::DialogTextPair kStatusTexts[] = {
    {0, tg::IDS_STATUS_HEADING},
    {IDC_FS_NAME_LABEL, tg::IDS_STATUS_TXNAME},
    {IDC_FS_X_LABEL, tg::IDS_STATUS_TXPOSX},
    {IDC_FS_Y_LABEL, tg::IDS_STATUS_TXPOSY},
    {IDC_FS_WIDTH_LABEL, tg::IDS_STATUS_TXWIDTH},
    {IDC_FS_HEIGHT_LABEL, tg::IDS_STATUS_TXHEIGHT},
    {IDC_FS_CENTRE_X_LABEL, tg::IDS_STATUS_TXCENTERX},
    {IDC_FS_CENTRE_Y_LABEL, tg::IDS_STATUS_TXCENTERY},
    {IDC_FS_ROTATION_LABEL, tg::IDS_STATUS_TXROTATION},
    {IDC_FS_ALIGNMENT_LABEL, tg::IDS_STATUS_TXALIGN},
    {0, 0},
};

// Ties a field kind to the number of its text in the language file and to an English word used
// when that text is missing.
struct KindText {
    int kind, number;
    const char* word;
};
constexpr KindText kKindTexts[] = {
    {tg::kKindText, tg::IDS_STATUS_TEXT, "TEXT"},
    {tg::kKindBarcode, tg::IDS_STATUS_BAR, "BAR"},
    {tg::kKindCounterText, tg::IDS_STATUS_AUTOTEXT, "AUTOTEXT"},
    {tg::kKindCounterBarcode, tg::IDS_STATUS_AUTOBAR, "AUTOBAR"},
    {tg::kKindPicture, tg::IDS_STATUS_GRAPHIC, "PICTURE"},
    {tg::kKindBitmap, tg::IDS_STATUS_BITMAP, "BITMAP"},
    {tg::kKindCircle, tg::IDS_STATUS_CIRCLE, "CIRCLE"},
    {tg::kKindRectangle, tg::IDS_STATUS_RECTANGLE, "RECTANGLE"},
    {tg::kKindLine, tg::IDS_STATUS_LINE, "LINE"},
    {tg::kKindMultiText, tg::IDS_STATUS_MULTITEXT, "MULTITEXT"},
    {tg::kKindPdf417, tg::IDS_STATUS_PDF417, "PDF417"},
    {tg::kKindDataMatrix, tg::IDS_STATUS_DATAMATRIX, "DATAMATRIX"},
    {tg::kKindCodablock, tg::IDS_STATUS_CODABLOCKF, "CODABLOCK-F"},
    {tg::kKindQrCode, tg::IDS_STATUS_QRCODE, "QRCODE"},
    {tg::kKindMaxiCode, tg::IDS_STATUS_MAXICODE, "MaxiCode"},
    {tg::kKindMagstripe, tg::IDS_STATUS_MAGSTRIPE, "Magnetic Stripe"},
    {tg::kKindRfid, tg::IDS_STATUS_RFID, "RfID"},
};

struct SetName {
    int charset;
    const char* name;
};
constexpr SetName kSetNames[] = {
    {128, "Japanese"}, {129, "Korean"},  {130, "Big Korean"}, {134, "Chinese"}, {136, "Big Chinese"},
    {161, "Greek"},    {162, "Turkish"}, {163, "Vietnamese"}, {177, "Hebrew"},  {178, "Arabic"},
    {204, "Russian"},  {222, "Thai"},    {238, "Eastern Europe"},
};

// The strings repeat what the window shows, because the panes are composed from them. A kind of -1
// matches no field, so the next update sets up the alignment line anew.
struct StatusState {
    HWND window = nullptr;
    bool visible = false;
    int kind = -1;
    std::string x, y, width, height, font;
};
StatusState g_status;

HWND Main() { return tg::App().mainWindow; }

// Writes to the window if there is one, and keeps a copy of the five texts the panes need in
// either case.
void SetStatusText(int id, const std::string& text) {
    if (g_status.window) SetDlgItemTextA(g_status.window, id, text.c_str());
    switch (id) {
    case IDC_FS_X: g_status.x = text; break;
    case IDC_FS_Y: g_status.y = text; break;
    case IDC_FS_WIDTH: g_status.width = text; break;
    case IDC_FS_HEIGHT: g_status.height = text; break;
    case IDC_FS_FONT: g_status.font = text; break;
    default: break;
    }
}

// Converts label units into the display unit before formatting.
std::string Length(int v) {
    char text[32] = {};
    tg::FormatLength(text, tg::UnitToDisplay(static_cast<std::uint16_t>(v)));
    return text;
}

// Walks the printer's fonts until the number matches; an unknown font gives an empty text.
std::string PrinterFontName(int font) {
    char name[kTextChars] = {};
    int number = 0;
    // Each answer names the font after the one asked for, 0 after the last.
    for (int guard = 0; guard < 10000; ++guard) {
        number = tg::TextDialogShellServices().EnumPrinterFonts(name, number);
        if (!number) return {};
        if (number == font) return name;
    }
    return {};
}

void ShowFieldFont(int index, int font) {
    // A number other than 0 means a printer font; with 0 the name is looked up through the field's
    // index and may carry a character set prefix, which FaceLineText turns into words.
    if (font != 0) {
        SetStatusText(IDC_FS_FONT, PrinterFontName(font));
        return;
    }
    char name[128] = {};
    tg::GetFieldFontNameByIndex(name, index);
    SetStatusText(IDC_FS_FONT, FaceLineText(name));
}

void ShowBarcodeTypeName(int type) {
    HMENU menu = LoadMenuA(tg::Program().instance, "MENU_BARCODE");
    char text[kTextChars] = {};
    if (menu) {
        // The barcode type doubles as the command id in this menu, so the menu's own item text
        // serves as the type's name. A failed load or an unknown type leaves the line empty.
        GetMenuStringA(menu, static_cast<UINT>(type), text, sizeof text, MF_BYCOMMAND);
        DestroyMenu(menu);
    }
    SetStatusText(IDC_FS_FONT, text);
}

std::string AlignmentText(int alignment) {
    const int number = alignment == kAlignCentre ? tg::IDS_CENTER : alignment == kAlignRight ? tg::IDS_RIGHT
                                                                                             : tg::IDS_LEFT;
    char text[kTextChars] = {};
    tg::LoadDisplayString(tg::Program().instance, number, text, sizeof text);
    return text;
}

const char* KindWord(int kind) {
    for (const KindText& k : kKindTexts)
        if (k.kind == kind) return k.word;
    return "Field";
}

bool ShowsAlignment(int kind) {
    return kind == tg::kKindText || kind == tg::kKindCounterText || kind == tg::kKindMultiText;
}

void WritePanes(bool hidden) {
    if (!tg::Shell().statusBarShown) return;
    tg::SbSetText(kPanePosition, hidden ? "" : (g_status.x + ", " + g_status.y).c_str());
    tg::SbSetText(kPaneSize, hidden ? "" : (g_status.width + " x " + g_status.height).c_str());
    // Without an open label there is no printer to choose for it, so only the font pane is cleared
    // and the printer pane keeps its text.
    if (!tg::Doc().labelOpen) {
        tg::SbSetText(kPaneFont, "");
        return;
    }
    tg::SbSetText(kPaneFont, g_status.font.c_str());
    // Must come before the slot is read, so that currentSlot is the one selected for this label.
    tg::SelectPrinterForLabel();
    const tg::PrinterSlot slot = tg::GetPrinterSlot(tg::Program().config, tg::App().print.currentSlot);
    tg::SbSetText(kPanePrinter, (slot.device + " - " + slot.params).c_str());
}

}  // namespace

int FieldKindTextNumber(int kind) {
    for (const KindText& k : kKindTexts)
        if (k.kind == kind) return k.number;
    return tg::IDS_STATUS_FIELD;
}

// Padded with blanks to three characters, so the values line up. Anything but 1, 2 or 3 quarter
// turns, a free angle included, reads as 0.
std::string RotationText(std::int16_t rotation) {
    switch (rotation) {
    case 1: return " 90";
    case 2: return "180";
    case 3: return "270";
    default: return "  0";
    }
}

// Turns the stored form into a readable one: "::A1Arial" has the set A1, which is 161, and becomes
// "Arial (Greek)". A name without the prefix is returned unchanged; a set that is unreadable or
// not in the table gives the face alone.
std::string FaceLineText(const std::string& fontName) {
    if (fontName.compare(0, 2, "::") != 0 || fontName.size() < kCharsetPrefix) return fontName;
    std::uint8_t set = 0;
    const std::string face = fontName.substr(kCharsetPrefix);
    if (!tg::ParseHexByte(fontName.c_str() + 2, &set)) return face;
    for (const SetName& s : kSetNames)
        if (s.charset == set) return face + " (" + s.name + ")";
    return face;
}

HWND FieldStatusWindow() { return g_status.window; }

// Takes label units; the centre is derived from the corner and the size, so x 100 with width 50
// gives 125. The pane follows only while the status window is visible.
void ShowFieldPosition(int x, int y, int width, int height) {
    SetStatusText(IDC_FS_X, Length(x));
    SetStatusText(IDC_FS_Y, Length(y));
    SetStatusText(IDC_FS_CENTRE_X, Length(x + width / 2));
    SetStatusText(IDC_FS_CENTRE_Y, Length(y + height / 2));
    if (g_status.visible && tg::Shell().statusBarShown) tg::SbSetText(kPanePosition, (g_status.x + ", " + g_status.y).c_str());
}

void ShowFieldSize(int width, int height) {
    SetStatusText(IDC_FS_WIDTH, Length(width));
    SetStatusText(IDC_FS_HEIGHT, Length(height));
    if (g_status.visible && tg::Shell().statusBarShown)
        tg::SbSetText(kPaneSize, (g_status.width + " x " + g_status.height).c_str());
}

void ShowFieldStatus() {
    HWND main = Main();
    // Does nothing if the window already exists, or if there is no main window to own it.
    if (g_status.window || !main) return;
    g_status.kind = -1;
    g_status.visible = false;
    g_status.window = tg::CreateDialogLang(tg::Program().instance, "FIELDSTATUS", main, FieldStatusDlgProc, 0);
    const tg::Selection& s = tg::Model().selection;
    UpdateFieldStatus(s.count == 1 ? s.focused : -1);
}

void CloseFieldStatus() {
    // The handle may already be dead, as Windows destroys an owned window together with its owner;
    // hence the IsWindow test. The state is reset in either case, so the window can be created
    // again.
    if (g_status.window && IsWindow(g_status.window)) DestroyWindow(g_status.window);
    g_status.window = nullptr;
    g_status.visible = false;
    g_status.kind = -1;
}

void UpdateFieldStatus(int index) {
    tg::ModelState& m = tg::Model();
    // The option creates the window the first time a label shows a field.
    if (!g_status.window && tg::Options().showFieldStatus && tg::Doc().labelOpen && tg::App().mode == tg::kModeEdit &&
        Main())
        ShowFieldStatus();
    const std::vector<tg::FieldRecord> table = tg::TableCopy();
    // The bounds are tested before the slot is read, so -1 is the regular way to say that no
    // single field is selected.
    const bool none = index < 0 || index >= static_cast<int>(table.size()) || !m.table || !table[index].inUse;
    if (none) {
        // Hidden rather than destroyed, so the window returns with the next field without being
        // built again.
        if (g_status.window) ShowWindow(g_status.window, SW_HIDE);
        g_status.visible = false;
        g_status.x.clear(), g_status.y.clear(), g_status.width.clear(), g_status.height.clear(), g_status.font.clear();
        WritePanes(true);
        return;
    }
    if (g_status.window && !g_status.visible) {
        // Shown without being activated, so the main window stays the active one.
        ShowWindow(g_status.window, SW_SHOWNOACTIVATE);
        g_status.visible = true;
    }
    const tg::FieldRecord& r = table[static_cast<std::size_t>(index)];
    // The alignment line is switched only when the kind changes, which spares needless showing and
    // hiding on every update.
    if (r.kind != g_status.kind) {
        g_status.kind = r.kind;
        if (g_status.window) {
            const int show = ShowsAlignment(r.kind) ? SW_SHOW : SW_HIDE;
            ShowWindow(GetDlgItem(g_status.window, IDC_FS_ALIGNMENT), show);
            ShowWindow(GetDlgItem(g_status.window, IDC_FS_ALIGNMENT_LABEL), show);
        }
    }
    if (g_status.window) {
        char title[kTextChars + 32];
        // Index 4 of 12 slots reads "TEXT 5/12": the index starts at 0 but the display at 1, and
        // the total counts slots.
        std::snprintf(title, sizeof title, "%s %d/%d", tg::LangStringOrDefault(FieldKindTextNumber(r.kind), KindWord(r.kind)),
                      index + 1, m.slotCount);
        SetWindowTextA(g_status.window, title);
        // The length is bounded because a name that fills its array has no terminating zero.
        SetDlgItemTextA(g_status.window, IDC_FS_NAME,
                        std::string(r.kd.common.name, strnlen(r.kd.common.name, sizeof r.kd.common.name)).c_str());
    }
    const int width = r.right - r.left, height = r.bottom - r.top;
    ShowFieldSize(width, height);
    SetStatusText(IDC_FS_ROTATION, RotationText(r.rotation));
    ShowFieldPosition(tg::FieldPosOnPage(r), r.top, width, height);
    // Cleared first, so that kinds without a font or barcode type, such as a circle, do not keep
    // the previous field's text.
    SetStatusText(IDC_FS_FONT, "");
    switch (r.kind) {
    case tg::kKindMultiText:
        SetStatusText(IDC_FS_ALIGNMENT, AlignmentText(r.kd.multi.alignment));
        ShowFieldFont(index, r.kd.multi.fontNumber);
        break;
    case tg::kKindText:
    case tg::kKindCounterText:
        SetStatusText(IDC_FS_ALIGNMENT, AlignmentText(r.kd.text.alignment));
        ShowFieldFont(index, r.kd.text.fontNumber);
        break;
    case tg::kKindBarcode:
    case tg::kKindCounterBarcode: ShowBarcodeTypeName(r.kd.barcode.barType); break;
    default: break;
    }
    // The window never keeps the keyboard: the label's keys stay the view's.
    if (g_status.window) {
        HWND focus = GetFocus();
        // Moves the focus only if this window or one of its controls has it; a focus elsewhere is
        // left alone.
        if (focus && (focus == g_status.window || IsChild(g_status.window, focus))) SetFocus(Main());
    }
    WritePanes(false);
}

INT_PTR CALLBACK FieldStatusDlgProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_INITDIALOG: {
        tg::LocaliseDialog(dialog, kStatusTexts);
        RECT own{}, client{};
        GetWindowRect(dialog, &own);
        GetClientRect(GetParent(dialog), &client);
        const int w = own.right - own.left;
        // For a window 200 wide, 170 percent is 340: in a client area 1000 wide its left edge
        // stands at 660.
        SetWindowPos(dialog, nullptr, client.right - MulDiv(w, kPlacePercent, 100), kPlaceTop, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        // FALSE tells the dialog manager not to give the focus to a control of this window.
        return FALSE;
    }
    case WM_KEYDOWN:
        // Posted on to the parent, so a key that arrives here still acts on the label.
        PostMessageA(GetParent(dialog), WM_KEYDOWN, wp, lp);
        return TRUE;
    case WM_SETFOCUS:
        // wp names the window that has just lost the focus; it gets it back, or the parent does if
        // that window is gone.
        if (HWND lost = reinterpret_cast<HWND>(wp); lost && IsWindow(lost)) SetFocus(lost);
        else SetFocus(GetParent(dialog));
        return TRUE;
    default:
        return FALSE;
    }
}

}  // namespace tgview
