// DIALOG_GRAPHIC: a picture field from a file, the clipboard or a scanner,
// or the settings of an existing one. Every new picture ends in one bitmap
// step: dithered first when it is colour and the printer prints no colour
// bitmaps, then made a bitmap field (replacing the edited one).
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tg_app_state.h"
#include "tg_bitmap_fields.h"
#include "tg_colour_choice.h"
#include "tg_db_sources.h"
#include "tg_field_dialogs.h"
#include "tg_dib.h"
#include "tg_dither.h"
#include "tg_driver_contract.h"
#include "tg_graphic_dialog.h"
#include "tg_lang.h"
#include "tg_main_window.h"
#include "tg_model.h"
#include "tg_pasted_picture.h"
#include "tg_picture_readers.h"
#include "tg_picture_res.h"
#include "tg_settings.h"
#include "tg_shell_res.h"
#include "tg_text_ids.h"
#include "tg_twain.h"
#include "tg_view.h"
#include "tg_view_driver.h"
#include "view_internal.h"

namespace tgview {

namespace {

// The name box takes 12 characters, and the code stores the name with a room of 13, so a full name
// keeps its closing zero.
constexpr int kNameChars = 12;
// Link numbers outside this range are clamped, so a stored 0 becomes 1 and a typed 9 becomes 4.
constexpr int kFirstDatabase = 1, kLastDatabase = 4;
// Bits of flags2 that have a check box here. ReadOptions rewrites these three and leaves the other
// bits of the byte alone.
constexpr std::uint8_t kOptionPreprinted = 0x01, kOptionLocked = 0x02, kOptionMirror = 0x40;
// The marker tells the picture's source. The code tests only for the database value, so any other
// value counts as fixed.
constexpr std::uint16_t kMarkerFixed = ' ', kMarkerDatabase = '#';
constexpr int kMessageFileError = 2;
constexpr int kTextPictureUnreadable = 37, kTextNothingToPaste = 17;
constexpr char kDefaultPattern[] = "*.BMP";
constexpr char kDefaultExtension[] = ".BMP";
constexpr char kGraphicFilter[] =
    "Pictures (*.BMP;*.WMF;*.PCX;*.MSP;*.B)|*.BMP;*.WMF;*.PCX;*.MSP;*.B|All files (*.*)|*.*|";
constexpr unsigned kAnyPixelType = 0;

const tg::DialogTextPair kTexts[] = {{0, tg::IDS_GRAPHIC_DIALOG_HEADING},
                                     {IDC_GRAPHIC_IMPORT, tg::IDS_LOADGRAPHFILE},
                                     {IDC_GRAPHIC_PASTE, tg::IDS_RPASTE},
                                     {IDC_GRAPHIC_COPY, tg::IDS_GRAPHIC_COPY},
                                     {IDC_GRAPHIC_SCANNERGROUP, tg::IDS_GRAPHIC_GRPVIDEOINPUT},
                                     {IDC_GRAPHIC_SELECTSOURCE, tg::IDS_GRAPHIC_SELECTSOURCE},
                                     {IDC_GRAPHIC_GETPICTURE, tg::IDS_GRAPHIC_GETPICTURE},
                                     {IDC_GRAPHIC_DITHERING, tg::IDS_DITHER},
                                     {0, 0}};

// The dialog's working state: one dialog is open at a time.
struct GraphicState {
    // Index in the field table, or -1 for a new picture.
    int edited = -1;
    // Working copy of the field's data. The record in the table stays unchanged until Accept
    // writes to it or a new field replaces it, so leaving by Cancel needs no undo.
    tg::KindData kd{};
    std::uint8_t noPrint = 0;
    // Copied when the dialog opens, because BitmapStep needs the old place for the new field at a
    // time when the table is not locked.
    RECT editedRect{};
    // The combo box items carry only an index into this list, so the list and the combo box must
    // be filled together, as FillColours does.
    std::vector<COLORREF> colours;
};
GraphicState g_state;
// Kept outside g_state because RunGraphicDialog resets that at each opening. Windows counts file
// filters from 1.
int g_lastFilterIndex = 1;

bool Checked(HWND d, int id) { return IsDlgButtonChecked(d, id) == BST_CHECKED; }
void Check(HWND d, int id, bool on) { CheckDlgButton(d, id, on ? BST_CHECKED : BST_UNCHECKED); }
void Enable(HWND d, int id, bool on) { EnableWindow(GetDlgItem(d, id), on ? TRUE : FALSE); }

// Stops at size, so a stored text that fills its array without a closing zero is not read past its
// end.
std::string Field(const char* text, std::size_t size) { return std::string(text, strnlen(text, size)); }
// Clears the whole target first, then copies at most size - 1 characters, so the text is cut and
// still ends in a zero. The size must be at least 1, since 0 would wrap around in the subtraction.
void Store(char* to, std::size_t size, const std::string& text) {
    std::memset(to, 0, size);
    std::memcpy(to, text.data(), std::min(text.size(), size - 1));
}
// The buffer starts zeroed, so an empty or missing control gives an empty string. A text longer
// than MAX_PATH - 1 characters is cut.
std::string ItemText(HWND d, int id) {
    char text[MAX_PATH] = {};
    GetDlgItemTextA(d, id, text, sizeof text);
    return text;
}

// Windows also offers CF_BITMAP when only a DIB was copied, so a DIB counts here too. The answer
// decides whether the Paste button is enabled.
bool ClipboardHasPicture() {
    return IsClipboardFormatAvailable(CF_METAFILEPICT) || IsClipboardFormatAvailable(CF_BITMAP);
}

// One plane of 1 bit gives 1 and is not colour, one plane of 24 bits gives 24 and is. A null
// handle gives false, so callers may ask about an empty pending picture.
bool IsColour(HBITMAP b) {
    BITMAP bm{};
    return b && GetObjectA(b, sizeof bm, &bm) && bm.bmPlanes * bm.bmBitsPixel > 1;
}

// With no selection, as when the driver has no colours and the combo box is empty, the stored
// index is kept, so the field does not lose its colour.
int SelectedColour(HWND d) {
    const LRESULT at = SendDlgItemMessageA(d, IDC_GRAPHIC_COLOUR, CB_GETCURSEL, 0, 0);
    return at == CB_ERR ? g_state.kd.picture.byte111 : static_cast<int>(at);
}

// Runs when the dialog opens and again when the preprinted box changes, so it first empties the
// combo box and reads the driver's table anew. Without colours the combo box and its label are
// hidden.
void FillColours(HWND d) {
    g_state.colours = tg::DriverColourTable(0);
    HWND combo = GetDlgItem(d, IDC_GRAPHIC_COLOUR);
    SendMessageA(combo, CB_RESETCONTENT, 0, 0);
    const bool any = !g_state.colours.empty();
    ShowWindow(combo, any ? SW_SHOW : SW_HIDE);
    ShowWindow(GetDlgItem(d, IDC_GRAPHIC_COLOURLABEL), any ? SW_SHOW : SW_HIDE);
    // The combo box is owner-drawn, and its items hold the number i where a text pointer would
    // otherwise go. A combo box style that stores strings would take i for an address.
    for (std::size_t i = 0; i < g_state.colours.size(); ++i)
        SendMessageA(combo, CB_ADDSTRING, 0, static_cast<LPARAM>(i));
    if (any) {
        // Brings a stored index into the range of the present driver's table: 9 with 8 colours
        // selects 7. The test above keeps an empty table from giving -1.
        const int index = std::min<int>(g_state.kd.picture.byte111, static_cast<int>(g_state.colours.size()) - 1);
        SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    }
}

// Windows sends item -1 when it draws an empty combo box. That and an index past the colour list
// are left undrawn.
void DrawColourItem(const DRAWITEMSTRUCT& item) {
    if (item.itemID == static_cast<UINT>(-1) || item.itemID >= g_state.colours.size()) return;
    FillRect(item.hDC, &item.rcItem,
             GetSysColorBrush(item.itemState & ODS_SELECTED ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    // The swatch is 2 pixels smaller on each side, so the highlight of the selected item stays
    // visible as a frame around it.
    RECT swatch = item.rcItem;
    InflateRect(&swatch, -2, -2);
    HBRUSH brush = CreateSolidBrush(g_state.colours[item.itemID]);
    FillRect(item.hDC, &swatch, brush);
    DeleteObject(brush);
    FrameRect(item.hDC, &swatch, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}

void EnableSourceControls(HWND d) {
    const bool database = g_state.kd.picture.marker == kMarkerDatabase;
    for (int id : {IDC_GRAPHIC_DBNUMBER, IDC_GRAPHIC_DBSPIN, IDC_GRAPHIC_GETDATA, IDC_GRAPHIC_SOURCELIST})
        Enable(d, id, database);
    // The file box is disabled for both sources, but its text can still be read, and Accept does
    // so for a database picture.
    Enable(d, IDC_GRAPHIC_FILE, false);
}

void InitDialog(HWND d) {
    tg::LocaliseDialog(d, kTexts);
    tg::ModelState& m = tg::Model();
    const bool editing = g_state.edited >= 0;
    // Drops what an earlier dialog may have left, before the edited field's handles are put in its
    // place below.
    ClearPendingPicture();
    if (!editing) {
        g_state.kd = tg::KindData{};
        g_state.kd.picture.marker = kMarkerFixed;
        g_state.noPrint = 0;
        ShowWindow(GetDlgItem(d, IDC_GRAPHIC_DITHERING), SW_HIDE);
        Enable(d, IDC_GRAPHIC_COPY, false);
    } else {
        // If the table cannot be locked, the state keeps the zeros from RunGraphicDialog, and the
        // dialog opens as an empty fixed picture.
        const tg::FieldRecord* t = tg::FieldTableLock(m.table);
        if (t) {
            const tg::FieldRecord& r = t[g_state.edited];
            g_state.kd = r.kd;
            g_state.noPrint = r.noPrint;
            g_state.editedRect = RECT{r.left, r.top, r.right, r.bottom};
            if (r.kind == tg::kKindBitmap) {
                // The pending picture here shares the handles of the field's record and is no
                // copy. Unlike in BitmapStep, only the bitmap and the palette are set.
                Pending().bitmap = static_cast<HBITMAP>(tg::SlotToHandle(r.longData));
                Pending().palette = r.kd.picture.paletteValid
                                        ? static_cast<HPALETTE>(tg::SlotToHandle(r.kd.picture.palette))
                                        : nullptr;
            }
            tg::FieldTableUnlock(m.table);
        }
        // Only a bitmap field has a pending bitmap, so Copy stays off for a metafile picture.
        Enable(d, IDC_GRAPHIC_COPY, Pending().bitmap != nullptr);
    }
    const tg::PictureKindData& p = g_state.kd.picture;
    Check(d, IDC_GRAPHIC_DISABLEPRINT, g_state.noPrint != 0);
    Check(d, IDC_GRAPHIC_PREPRINTED, (p.flags2 & kOptionPreprinted) != 0);
    Check(d, IDC_GRAPHIC_LOCKED, (p.flags2 & kOptionLocked) != 0);
    Check(d, IDC_GRAPHIC_MIRROR, (p.flags2 & kOptionMirror) != 0);
    FillColours(d);
    // The limit holds only for typing, not for text set by the program, so the stored name is cut
    // by Field in the next line.
    SendDlgItemMessageA(d, IDC_GRAPHIC_NAME, EM_LIMITTEXT, kNameChars, 0);
    SetDlgItemTextA(d, IDC_GRAPHIC_NAME, Field(p.name, kNameChars).c_str());
    SetDlgItemTextA(d, IDC_GRAPHIC_FILE, Field(p.fileName, sizeof p.fileName).c_str());
    Enable(d, IDC_GRAPHIC_PASTE, ClipboardHasPicture());
    const bool database = p.marker == kMarkerDatabase;
    if (database) {
        const int link = std::clamp<int>(p.dbLink, kFirstDatabase, kLastDatabase);
        SetDlgItemInt(d, IDC_GRAPHIC_DBNUMBER, static_cast<UINT>(link), FALSE);
        const std::string source = Field(p.sourceHead, sizeof p.sourceHead);
        tg::FillSourceNameList(d, IDC_GRAPHIC_SOURCELIST, tg::kSourceDatabase, source.c_str(), link);
        SetDlgItemTextA(d, IDC_GRAPHIC_SOURCELIST, source.c_str());
    }
    Check(d, IDC_GRAPHIC_FIXED, !database);
    Check(d, IDC_GRAPHIC_DATABASE, database);
    EnableSourceControls(d);
    // The scanner's controls only while a TWAIN source manager is there.
    const bool twain = tg::TwainIsAvailable() != 0;
    for (int id : {IDC_GRAPHIC_SCANNERGROUP, IDC_GRAPHIC_SELECTSOURCE, IDC_GRAPHIC_GETPICTURE}) Enable(d, id, twain);
}

// The new field (the model's last added) gets the dialog's name, colour,
// print and option values; the edited field goes.
void FinishNewField(HWND d) {
    tg::ModelState& m = tg::Model();
    // Callers set lastAdded to -1 before they create the field and come here only when it has
    // become 0 or more, so it names the field just made.
    const int added = m.lastAdded;
    tg::FieldRecord* t = tg::FieldTableLock(m.table);
    if (t && added >= 0 && added < m.slotCount) {
        tg::PictureKindData& p = t[added].kd.picture;
        Store(p.name, kNameChars + 1, ItemText(d, IDC_GRAPHIC_NAME));
        const int colour = SelectedColour(d);
        p.byte111 = static_cast<std::uint8_t>(colour);
        p.flags2 = g_state.kd.picture.flags2;
        t[added].noPrint = g_state.noPrint;
        tg::ViewDriverServices().QueryInt(colour, DQ_SET_COLOR);
    }
    if (t) tg::FieldTableUnlock(m.table);
    // The old field goes last, after the table is unlocked and the new field has its values. The
    // comparison with added keeps the new field from being deleted if both have the same index.
    if (g_state.edited >= 0 && g_state.edited != added) tg::DeleteField(g_state.edited);
    m.labelChanged = true;
    InvalidateRect(tg::App().mainWindow, nullptr, TRUE);
}

// The option byte from the check boxes.
void ReadOptions(HWND d) {
    // The three bits are cleared first, so an unchecked box switches its bit off. For example,
    // 0x13 with only Mirror checked becomes 0x10 and then 0x50. It has to run before the state is
    // copied into a working block.
    std::uint8_t& options = g_state.kd.picture.flags2;
    options &= static_cast<std::uint8_t>(~(kOptionPreprinted | kOptionLocked | kOptionMirror));
    if (Checked(d, IDC_GRAPHIC_LOCKED)) options |= kOptionLocked;
    if (Checked(d, IDC_GRAPHIC_PREPRINTED)) options |= kOptionPreprinted;
    if (Checked(d, IDC_GRAPHIC_MIRROR)) options |= kOptionMirror;
    g_state.noPrint = Checked(d, IDC_GRAPHIC_DISABLEPRINT) ? 1 : 0;
}

// The bitmap step: a colour picture for a printer without colour bitmaps is
// dithered first (its dialog may end the graphic dialog), then the bitmap
// becomes the field. Takes the bitmap and the palette over.
void BitmapStep(HWND d, HBITMAP bitmap, HPALETTE palette) {
    // A picture with one bit per pixel, or a printer that prints colour bitmaps, goes straight on
    // to the field below.
    if (IsColour(bitmap) && !DriverPrintsColourBitmaps()) {
        ClearPendingPicture();
        // The dither dialog gets no picture argument. It works on the pending picture, so the
        // bitmap must be placed there before the dialog runs.
        Pending() = PendingPicture{bitmap, palette, true};
        tg::SetDitherStepOpen(true);
        const INT_PTR chosen = RunDitherDialog(d);
        tg::SetDitherStepOpen(false);
        // Leaving the dither step ends the graphic dialog too. Nothing has been created or deleted
        // by then, so an edited field stays as it was.
        if (chosen != 1) {
            ClearPendingPicture();
            EndDialog(d, 0);
            return;
        }
        // The dither step may have replaced the picture.
        bitmap = Pending().bitmap;
        palette = Pending().palette;
        // Emptied by assignment and not through ClearPendingPicture, because the two handles are
        // still needed below. If they stayed pending, the clearing at WM_DESTROY would reach the
        // handles of the new field.
        Pending() = PendingPicture{};
    }
    ReadOptions(d);
    tg::WorkingBlock(tg::kKindBitmap) = g_state.kd;
    tg::PictureKindData& w = tg::WorkingBlock(tg::kKindBitmap).picture;
    // The copied state still carries the bitmap and palette values of the edited field. They are
    // zeroed so that the new field does not point to handles of a field that FinishNewField
    // deletes.
    w.mapModeOrBitmap2 = 0;
    w.paletteValid = 0;
    w.palette = 0;
    // CreateBitmapField has no palette parameter, so the palette is handed over as the current one
    // and must be set before the call.
    tg::SetCurrentPalette(palette);
    tg::ModelState& m = tg::Model();
    // The -1 shows afterwards whether a field was really added.
    m.lastAdded = -1;
    // An edited picture passes its old rectangle for the field that replaces it. A new one passes
    // null.
    const int made = CreateBitmapField(bitmap, g_state.edited >= 0 ? &g_state.editedRect : nullptr);
    // On failure the dialog stays open and the edited field is still in the table.
    if (!made || m.lastAdded < 0) return;
    FinishNewField(d);
    EndDialog(d, 1);
}

// Loads the picture file; a file that gives no picture is reported and the
// dialog stays.
void LoadStep(HWND d, const std::string& path) {
    // The picture reader delivers its result through a sink. This one only keeps the bitmap and
    // takes over the current palette at that moment, so that BitmapStep, and not the reader,
    // decides what becomes of them.
    struct Capture : tg::PictureSink {
        HBITMAP bitmap = nullptr;
        HPALETTE palette = nullptr;
        int SetPastedPicture(HBITMAP b, const RECT*) override {
            bitmap = b;
            palette = tg::TakeCurrentPalette();
            return 1;
        }
    } capture;
    // Both tests are needed, since a reader could report success without having delivered a
    // bitmap.
    if (!tg::LoadGraphicFile(path.c_str(), capture) || !capture.bitmap) {
        std::string text = tg::LangStringOrDefault(kTextPictureUnreadable, "The picture %% cannot be read.");
        // The path replaces the first %% of the text, so C:\A.BMP gives "The picture C:\A.BMP
        // cannot be read." A translation without %% is shown unchanged.
        const std::size_t at = text.find("%%");
        if (at != std::string::npos) text.replace(at, 2, path);
        tg::ShowMessage(d, kMessageFileError, text.c_str(), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    BitmapStep(d, capture.bitmap, capture.palette);
}

// The working block keeps the full path when it is short enough, else the
// file name, else nothing.
void StoreFileName(const std::string& path) {
    char* to = g_state.kd.picture.fileName;
    const std::size_t room = sizeof g_state.kd.picture.fileName;
    // The colon counts as a separator too, so C:A.BMP gives A.BMP.
    const std::size_t slash = path.find_last_of("\\/:");
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // The strict comparison leaves a byte for the closing zero: C:\PICS\A.BMP has 13 characters
    // and needs a room of 14.
    if (path.size() < room) Store(to, room, path);
    else if (name.size() < room) Store(to, room, name);
}

void Import(HWND d) {
    std::string filter = PictureFileFilter();
    // Windows expects the filter as zero-separated pairs with an extra zero at the end. Each bar
    // becomes a zero, and the zero pushed after them closes the list.
    std::replace(filter.begin(), filter.end(), '|', '\0');
    filter.push_back('\0');
    char file[MAX_PATH] = {};
    // The file box starts with a pattern made from the last file's extension: LOGO.PCX gives
    // *.PCX, and a name without a dot gives *.BMP.
    const std::string last = Field(g_state.kd.picture.fileName, sizeof g_state.kd.picture.fileName);
    const std::size_t dot = last.find_last_of('.');
    const std::string pattern = dot == std::string::npos ? kDefaultPattern : "*" + last.substr(dot);
    Store(file, sizeof file, pattern);
    const std::string dir = tg::GetGraphicDirectory();
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = d;
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = static_cast<DWORD>(g_lastFilterIndex);
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrInitialDir = dir.c_str();
    ofn.Flags = OFN_LONGNAMES | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    // Cancelling leaves the filter index, the directory and the stored file name as they were.
    if (!GetOpenFileNameA(&ofn)) return;
    g_lastFilterIndex = static_cast<int>(ofn.nFilterIndex);
    const std::string path = file;
    const std::size_t slash = path.find_last_of("\\/");
    // The directory is remembered before the picture is loaded, so the next Import starts there
    // even if this file cannot be read.
    if (slash != std::string::npos) {
        tg::Model().graphicDirectory = path.substr(0, slash);
        Store(tg::Options().graphicDirectory, sizeof tg::Options().graphicDirectory, path.substr(0, slash));
    }
    // Must come before LoadStep, because BitmapStep copies the state, file name included, into the
    // new field's working block.
    StoreFileName(path);
    LoadStep(d, path);
}

// Tries the formats in the order DIB, bitmap, metafile. Windows can make a DIB from a copied
// bitmap, so the bitmap branch is reached only when no DIB can be had.
void Paste(HWND d) {
    Store(g_state.kd.picture.name, kNameChars + 1, ItemText(d, IDC_GRAPHIC_NAME));
    if (!OpenClipboard(d)) return;
    // The clipboard owns this memory, so it is not freed here, and everything needed from it is
    // taken before the clipboard is closed.
    if (HGLOBAL dib = GetClipboardData(CF_DIB)) {
        HPALETTE palette = tg::CreateDibPalette(dib);
        HBITMAP bitmap = tg::PictureBitmapFromDib(tg::PackedDibBytes(dib), d, palette);
        // Closed before BitmapStep, which may open the dither dialog. Otherwise other programs
        // could not use the clipboard while that dialog waits.
        CloseClipboard();
        if (!bitmap) {
            // Without a bitmap nobody takes the palette over, so it is deleted here.
            if (palette) DeleteObject(palette);
            return;
        }
        BitmapStep(d, bitmap, palette);
        return;
    }
    if (IsClipboardFormatAvailable(CF_BITMAP)) {
        HPALETTE palette = nullptr;
        if (HPALETTE held = static_cast<HPALETTE>(GetClipboardData(CF_PALETTE))) {
            // This DIB is made only to build a palette of our own from it. The clipboard's bitmap
            // and palette still belong to the clipboard, while the packed DIB is ours and is freed
            // at once.
            HGLOBAL packed = tg::DibFromBitmap(static_cast<HBITMAP>(GetClipboardData(CF_BITMAP)), BI_RGB, 0, held);
            if (packed) {
                palette = tg::CreateDibPalette(packed);
                GlobalFree(packed);
            }
        }
        ReadOptions(d);
        tg::WorkingBlock(tg::kKindBitmap) = g_state.kd;
        tg::SetCurrentPalette(palette);
        tg::Model().lastAdded = -1;
        // The value -1 is no real bitmap handle. Unlike in the DIB branch, the clipboard is still
        // open during this call and is closed only after it returns.
        const int made = CreateBitmapField(reinterpret_cast<HBITMAP>(static_cast<INT_PTR>(-1)), nullptr);
        CloseClipboard();
        if (made && tg::Model().lastAdded >= 0) {
            FinishNewField(d);
            EndDialog(d, 1);
        }
        return;
    }
    // Both answers are noted here because the clipboard is closed before PasteMetafilePicture is
    // called.
    const bool metafile = IsClipboardFormatAvailable(CF_METAFILEPICT) != 0;
    const bool withPalette = IsClipboardFormatAvailable(CF_PALETTE) != 0;
    CloseClipboard();
    if (!metafile) {
        tg::ShowMessage(d, kMessageFileError, tg::LangStringOrDefault(kTextNothingToPaste, ""),
                        MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    ReadOptions(d);
    tg::WorkingBlock(tg::kKindPicture) = g_state.kd;
    tg::Model().lastAdded = -1;
    if (!PasteMetafilePicture() || tg::Model().lastAdded < 0) return;
    // A metafile with a palette becomes a bitmap field at once.
    if (withPalette) ConvertPictureToBitmap(tg::Model().lastAdded);
    // Runs after a possible conversion, so name, colour and options are written to the field in
    // its final form.
    FinishNewField(d);
    EndDialog(d, 1);
}

// Puts a DIB made from the pending bitmap on the clipboard. The pending picture itself is only
// read.
void CopyPicture(HWND d) {
    HBITMAP bitmap = Pending().bitmap;
    HGLOBAL dib = bitmap ? tg::DibFromBitmap(bitmap, BI_RGB, 0, Pending().palette) : nullptr;
    if (dib && OpenClipboard(d)) {
        if (IsClipboardFormatAvailable(CF_PALETTE) || IsClipboardFormatAvailable(CF_BITMAP) ||
            IsClipboardFormatAvailable(CF_DIB))
            EmptyClipboard();
        // Once SetClipboardData succeeds, Windows owns the memory, so the pointer is cleared. In
        // the other cases it is freed below.
        if (SetClipboardData(CF_DIB, dib)) dib = nullptr;
        CloseClipboard();
    }
    if (dib) GlobalFree(dib);
    // The clipboard may hold a picture now, so the Paste button is set again.
    Enable(d, IDC_GRAPHIC_PASTE, ClipboardHasPicture());
    MessageBeep(MB_OK);
}

void Dithering(HWND d) {
    // The dither dialog works on shared settings. They are loaded from the working copy first, and
    // copied back below only after it was confirmed.
    tg::CurrentDitherSettings() = tg::DitherSettings{g_state.kd.picture.ditherOptions, g_state.kd.picture.ditherValue};
    // With no bitmap, a one-bit picture or a printer with colour bitmaps there is nothing to
    // dither, so it only beeps.
    if (!IsColour(Pending().bitmap) || DriverPrintsColourBitmaps()) {
        MessageBeep(MB_OK);
        return;
    }
    tg::SetDitherStepOpen(true);
    const INT_PTR chosen = RunDitherDialog(d);
    tg::SetDitherStepOpen(false);
    // Leaving the dither dialog ends this dialog as well, with the result of a cancel.
    if (chosen != 1) {
        EndDialog(d, 0);
        return;
    }
    g_state.kd.picture.ditherOptions = tg::CurrentDitherSettings().flags;
    g_state.kd.picture.ditherValue = tg::CurrentDitherSettings().brightness;
}

// Fetches one picture from the default source. A source that does not open, or an acquire that
// gives nothing, leaves the dialog as it was.
void GetPicture(HWND d) {
    tg::TwainSetHideUI(0);
    if (!tg::TwainOpenDefaultSource()) return;
    HANDLE block = tg::TwainAcquireNative(d, kAnyPixelType);
    if (!block) return;
    HPALETTE palette = tg::CreateDibPalette(block);
    HBITMAP bitmap = tg::PictureBitmapFromDib(tg::PackedDibBytes(block), d, palette);
    // The block is freed only after palette and bitmap have been made from it, and before the
    // bitmap is tested, so both outcomes release it.
    tg::TwainFreeNative(block);
    if (!bitmap) {
        if (palette) DeleteObject(palette);
        return;
    }
    BitmapStep(d, bitmap, palette);
}

// A fixed picture has its settings written into the existing record. A database picture instead
// loads the named file and becomes a new bitmap field through LoadStep.
void Accept(HWND d) {
    ReadOptions(d);
    tg::PictureKindData& p = g_state.kd.picture;
    Store(p.name, kNameChars + 1, ItemText(d, IDC_GRAPHIC_NAME));
    tg::ModelState& m = tg::Model();
    // Locking the field empties the whole selection.
    if (p.flags2 & kOptionLocked) m.selection = tg::Selection{};
    if (p.marker != kMarkerDatabase) {
        if (g_state.edited < 0) return;  // a new fixed picture comes from Import, Paste or Get picture
        tg::FieldRecord* t = tg::FieldTableLock(m.table);
        if (t) {
            // Only the members that this dialog edits are copied. The record keeps its handles,
            // and a file name left in the state by an Import that failed does not reach it.
            tg::FieldRecord& r = t[g_state.edited];
            r.noPrint = g_state.noPrint;
            tg::PictureKindData& to = r.kd.picture;
            to.byte111 = static_cast<std::uint8_t>(SelectedColour(d));
            to.marker = p.marker;
            to.flags2 = p.flags2;
            to.ditherOptions = p.ditherOptions;
            to.ditherValue = p.ditherValue;
            std::memcpy(to.name, p.name, sizeof to.name);
            tg::FieldTableUnlock(m.table);
        }
        m.labelChanged = true;
        InvalidateRect(tg::App().mainWindow, nullptr, TRUE);
        EndDialog(d, 1);
        return;
    }
    Store(p.sourceHead, sizeof p.sourceHead, ItemText(d, IDC_GRAPHIC_SOURCELIST));
    BOOL ok = FALSE;
    const UINT link = GetDlgItemInt(d, IDC_GRAPHIC_DBNUMBER, &ok, FALSE);
    // An empty box or one without a number gives link 1. A typed 7 is brought down to 4.
    p.dbLink = static_cast<std::uint8_t>(ok ? std::clamp<UINT>(link, kFirstDatabase, kLastDatabase) : kFirstDatabase);
    std::string file = ItemText(d, IDC_GRAPHIC_FILE);
    // A database picture also needs a file to show, so without a name the dialog stays open.
    if (file.empty()) {
        MessageBeep(MB_OK);
        return;
    }
    const std::size_t dot = file.find_last_of('.'), slash = file.find_last_of("\\/:");
    // A dot counts as an extension only after the last separator: C:\V1.2\LOGO becomes
    // C:\V1.2\LOGO.BMP, while LOGO.PCX stays as it is.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) file += kDefaultExtension;
    StoreFileName(file);
    LoadStep(d, file);
}

void OnCommand(HWND d, int id) {
    switch (id) {
    case IDC_GRAPHIC_FIXED:
    case IDC_GRAPHIC_DATABASE:
        // A database source needs a server; without one the operator may go back.
        if (id == IDC_GRAPHIC_DATABASE && g_state.kd.picture.marker != kMarkerDatabase &&
            !tg::ConfirmDatabaseSource(d)) {
            // After a refusal the radio button goes back, and the changed id makes the rest of the
            // branch treat the click as one on Fixed.
            CheckRadioButton(d, IDC_GRAPHIC_FIXED, IDC_GRAPHIC_DATABASE, IDC_GRAPHIC_FIXED);
            id = IDC_GRAPHIC_FIXED;
        }
        g_state.kd.picture.marker = static_cast<std::uint16_t>(id == IDC_GRAPHIC_DATABASE ? kMarkerDatabase
                                                                                          : kMarkerFixed);
        // The link's columns: a new link number lists them as it changes.
        if (id == IDC_GRAPHIC_DATABASE && !GetDlgItemInt(d, IDC_GRAPHIC_DBNUMBER, nullptr, FALSE))
            SetDlgItemInt(d, IDC_GRAPHIC_DBNUMBER, kFirstDatabase, FALSE);
        else if (id == IDC_GRAPHIC_DATABASE)
            tg::FillSourceNameList(d, IDC_GRAPHIC_SOURCELIST, tg::kSourceDatabase,
                                   ItemText(d, IDC_GRAPHIC_SOURCELIST).c_str(), tg::DialogLinkNumber(d));
        EnableSourceControls(d);
        return;
    case IDC_GRAPHIC_PREPRINTED:
        // The painter shows preprinted fields in their own colours.
        SetCurrentFieldPreprinted(Checked(d, IDC_GRAPHIC_PREPRINTED));
        FillColours(d);
        return;
    case IDC_GRAPHIC_IMPORT: Import(d); return;
    case IDC_GRAPHIC_PASTE: Paste(d); return;
    case IDC_GRAPHIC_COPY: CopyPicture(d); return;
    case IDC_GRAPHIC_DITHERING: Dithering(d); return;
    case IDC_GRAPHIC_SELECTSOURCE: tg::TwainSelectImageSource(d); return;
    case IDC_GRAPHIC_GETPICTURE: GetPicture(d); return;
    case IDOK: Accept(d); return;
    case IDCANCEL: EndDialog(d, 0); return;
    default: return;
    }
}

// Only the sign of the step counts, so one click moves the link by one. At 4 a step up gives 5 and
// is clamped back to 4, and a box without a number counts as 1.
void OnDatabaseSpin(HWND d, const NMUPDOWN& n) {
    BOOL ok = FALSE;
    int value = static_cast<int>(GetDlgItemInt(d, IDC_GRAPHIC_DBNUMBER, &ok, FALSE));
    if (!ok) value = kFirstDatabase;
    value = std::clamp(value + (n.iDelta > 0 ? 1 : n.iDelta < 0 ? -1 : 0), kFirstDatabase, kLastDatabase);
    SetDlgItemInt(d, IDC_GRAPHIC_DBNUMBER, static_cast<UINT>(value), FALSE);
}

}  // namespace

// An empty translation falls back to the built-in list, and the picture readers then add their own
// types. The result still uses bars, which Import turns into zeros.
std::string PictureFileFilter() {
    std::string filter = tg::LangStringOrDefault(tg::IDS_FILTER_GRAPHICFILE, kGraphicFilter);
    if (filter.empty()) filter = kGraphicFilter;
    tg::AddPictureReaderFilter(filter);
    return filter;
}

namespace {

INT_PTR GraphicDialogMessage(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_INITDIALOG:
        InitDialog(dialog);
        return TRUE;
    case WM_MEASUREITEM:
        if (wp == IDC_GRAPHIC_COLOUR) {
            // Windows asks for this height before WM_INITDIALOG, so the answer must not depend on
            // the dialog's state. With 2 pixels off at the top and bottom, the swatch is 10 high.
            reinterpret_cast<MEASUREITEMSTRUCT*>(lp)->itemHeight = 14;
            return TRUE;
        }
        break;
    case WM_DRAWITEM:
        if (wp == IDC_GRAPHIC_COLOUR) {
            DrawColourItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lp));
            return TRUE;
        }
        break;
    case WM_NOTIFY: {
        const auto* hdr = reinterpret_cast<const NMHDR*>(lp);
        if (hdr && hdr->idFrom == IDC_GRAPHIC_DBSPIN && hdr->code == UDN_DELTAPOS) {
            OnDatabaseSpin(dialog, *reinterpret_cast<const NMUPDOWN*>(lp));
            // The return value of a dialog procedure only says that the message was handled. The
            // real answer goes here, and TRUE keeps the spin control from moving its own position.
            SetWindowLongPtrA(dialog, DWLP_MSGRESULT, TRUE);
            return TRUE;
        }
        break;
    }
    case WM_COMMAND:
        // The columns of the database source and the current record's file name.
        if (tg::DataSourceCommand(tg::kKindBitmap, dialog, LOWORD(wp), HIWORD(wp))) return TRUE;
        OnCommand(dialog, LOWORD(wp));
        return TRUE;
    case WM_DESTROY:
        ClearPendingPicture();
        return FALSE;
    default: break;
    }
    return FALSE;
}

}  // namespace

INT_PTR CALLBACK GraphicDialogProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
    // No exception leaves the dialog: memory that runs out ends the step.
    try {
        return GraphicDialogMessage(dialog, msg, wp, lp);
    } catch (...) {
        return FALSE;
    }
}

// Resets the shared state, so the dialog must not be opened from within itself. The model's
// editedField names the field only while the dialog runs.
INT_PTR RunGraphicDialog(HWND owner, int index) {
    g_state = GraphicState{};
    g_state.edited = index;
    tg::Model().editedField = index;
    // The dialog's preprinted box changes the painter's flag directly, so its value is saved here
    // and put back afterwards.
    const bool preprinted = IsCurrentFieldPreprinted();
    const INT_PTR result = tg::DialogBoxLang(tg::Program().instance, "DIALOG_GRAPHIC", owner, GraphicDialogProc);
    SetCurrentFieldPreprinted(preprinted);
    tg::Model().editedField = -1;
    ClearPendingPicture();
    // DialogBox results other than 1, such as -1 when the dialog could not be created, are
    // reported as 0.
    return result == 1 ? 1 : 0;
}

// Commands for other field kinds go on to the next handler, and without one the answer is false.
// For pictures it is true even after a cancel, as it says that the command was handled.
bool PictureFieldDialogs::NewField(HWND main, int command) {
    if (command != CMD_NEW_PICTURE) return others_ && others_->NewField(main, command);
    RunGraphicDialog(main, -1);
    return true;
}

bool PictureFieldDialogs::EditField(HWND main, int index) {
    const int kind = tg::GetFieldKind(index);
    // Metafile and bitmap fields share this dialog. Other kinds are passed on in the same way as
    // in NewField.
    if (kind != tg::kKindPicture && kind != tg::kKindBitmap) return others_ && others_->EditField(main, index);
    RunGraphicDialog(main, index);
    return true;
}

}  // namespace tgview
