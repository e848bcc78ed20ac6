// The barcode field dialog: type, ratio and width menus, the per-type
// controls, the live content check and OK, which builds the field.
#include "tg_barcode_dialog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>

#include <commctrl.h>

#include "barcode_counter.h"
#include "dialog_common.h"
#include "labfield.h"
#include "tg_barcode_res.h"
#include "tg_barcode_rules.h"
#include "tg_colour_choice.h"
#include "tg_date_dialogs.h"
#include "tg_counters.h"
#include "tg_date_macros.h"
#include "tg_db_sources.h"
#include "tg_field_dialogs.h"
#include "tg_gs1.h"
#include "tg_gs1_dialogs.h"
#include "tg_hibc_dialog.h"
#include "tg_model.h"
#include "tg_text_dialogs.h"

namespace tg {
namespace {

constexpr int kMainScheme = 1;              // DlgColorScheme1
constexpr int kNameChars = 14;
constexpr int kStoredNameChars = 12;
constexpr int kContentChars = 76;
constexpr int kMaskChars = 77;
constexpr int kCaptionChars = 80;
constexpr int kAiCaptionText = 5147;
constexpr int kAddOnInfoText = 312;
constexpr int kInvalidContentText = 300;
constexpr int kMsiNoCheckText = 310;
constexpr int kUnlinkedAddOnText = 321, kNoLinkText = 322, kNoMainFieldText = 323;
constexpr int kMessageArgument = 2;
constexpr int kHeightText = 23, kEmptyText = 25, kCheckDigitText = 27;
constexpr int kMinHeight = 4;  // display units
constexpr int kHeightChars = 20;
constexpr int kMaxDisplayHeight = 0x7FFF;
constexpr int kMaxDecimals = 15;
constexpr int kMaxDbLink = 4;
constexpr int kSourceChars = 100;
constexpr int kPercentLimit = 500;
constexpr int kMenuTitleTexts[] = {10400, 10401, 10402};
constexpr int kMenuTitleCount = 3;  // Type, Ratio, Width
constexpr int kNarrowWidths[] = {307, 308};
// LoadMenuBar and BarcodeSizeOffered load the same template, so the size check outside the dialog
// sees the menu the operator would.
constexpr char kBarcodeMenu[] = "MENU_BARCODE";
// Types the menu template greys: offered as bitmaps, natively only where the
// driver's menu answer enables them.
constexpr int kBitmapOnlyTypes[] = {BC_CODE32, BC_MSI, BC_MS7, BC_RSS, BC_PHARMACODE};
constexpr char kLinkMark = '>';
constexpr char kDigitPlaceholder = '^';
constexpr char kDefaultDecDigit = '^';

// State of the one open dialog that has no place in the kind data. The Prepare functions set most
// of it before the dialog opens, OnOk leaves lastIndex for the caller, and defaultType outlives a
// single dialog.
struct DialogState {
    // While true, changes the program makes in controls are kept from DataSourceCommand and from
    // refreshing the length display.
    bool initialising = false;
    bool counterMode = false;  // CounterBarcodeMode
    // Depth of commands running inside one another, counted by BarcodeCommandGuard.
    int nesting = 0;
    std::uint8_t noPrint = 0;
    // Belongs to the field record, not the kind data: taken from the edited field and handed back
    // to BuildBarcodeField, 0 for a new field.
    std::int16_t rotation = 0;
    bool locked = false;
    bool preprinted = false;
    std::string oldContent;
    // The template's caption of the advanced button, saved because UpdateAdvancedButton overwrites
    // it for AI EAN-128.
    std::string advancedCaption;
    HMENU menu = nullptr;
    int lastIndex = -1;
    int defaultType = 0;
    POINT position{0, 0};
};
DialogState g;

// The block the controls edit directly. Cancel does not undo these changes; the field table is
// written from OnOk, and PrepareBarcodeDialog loads the block again for the next dialog.
BarcodeKindData& Work() { return WorkingBlock(kKindBarcode).barcode; }
BarcodeDialogHost& Host() { return BarcodeDialogHostServices(); }
PrintServices& Print() { return DialogPrintServices(); }
int Query(PtrWord v, int code) { return Print().DrvQuery(v, code); }
// Passes the address of a block, text or handle to the same driver call that Query uses for plain
// numbers. The query code decides how the driver reads the address, so code and pointed type must
// match.
template <class T>
int QueryPtr(T* p, int code) { return Print().DrvQuery(reinterpret_cast<PtrWord>(p), code); }
HINSTANCE InstanceOf(HWND w) { return reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(w, GWLP_HINSTANCE)); }
bool Checked(HWND d, int id) { return IsDlgButtonChecked(d, id) == BST_CHECKED; }
void Check(HWND d, int id, bool on) { CheckDlgButton(d, id, on ? BST_CHECKED : BST_UNCHECKED); }
void Enable(HWND d, int id, bool on) { EnableWindow(GetDlgItem(d, id), on ? TRUE : FALSE); }
void Show(HWND d, int id, bool on) { ShowWindow(GetDlgItem(d, id), on ? SW_SHOW : SW_HIDE); }
void EnableItem(HMENU m, int id, bool on) { EnableMenuItem(m, static_cast<UINT>(id), MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED)); }
// GetMenuState answers -1 for an item that is not in the menu; the grey bit is set in that too, so
// a missing item counts as not enabled.
bool ItemEnabled(HMENU m, int id) { return !(GetMenuState(m, static_cast<UINT>(id), MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED)); }
// A slot filled to its last byte has no terminator, so the length is bounded by the slot.
std::string Slot(const char* s, size_t n) { return std::string(s, strnlen(s, n)); }
// Clears the whole slot first, so no tail of a longer earlier text is left, and copies at most n -
// 1 bytes to keep a terminator: a 12-byte slot takes 11 characters.
void Store(char* slot, size_t n, const std::string& s) {
    std::memset(slot, 0, n);
    std::memcpy(slot, s.data(), std::min(s.size(), n - 1));
}
bool In(int type, std::initializer_list<int> list) { return std::find(list.begin(), list.end(), type) != list.end(); }

// The driver is given the working block before it is asked about menu and dialog, so that its
// answers fit the current type. Call it again after a change of type or of bitmap printing.
void AdjustDialog(HWND d) {
    QueryPtr(&WorkingBlock(kKindBarcode), DQ_SET_FIELD);
    if (g.menu) QueryPtr(g.menu, DQ_DISABLE_MENU_ITEMS);
    QueryPtr(d, DQ_ADJUST_BARCODE_DIALOG);
}

// ---- Colours ----

// The driver's colours for this field (entries of three bytes, red, green
// and blue); a barcode printed as a bitmap takes the drawing colours.
std::vector<COLORREF> DriverColours() { return DriverColourTable(Work().asBitmap ? 1 : 0); }

// A counter barcode's colour list holds the driver's colours, the field's
// selected (the first when it is beyond the list).
bool FillColourList(HWND d, const std::vector<COLORREF>& colours) {
    FillColorCombo(d, BarColourIndex(Work()), colours);
    return !colours.empty();
}

std::uint8_t ListedColour(HWND d) {
    return static_cast<std::uint8_t>(GetColorComboSelection(d, static_cast<int>(DriverColours().size())));
}

// The colour button is shown when the driver offers two colours or more,
// a counter barcode's colour list when it offers any.
void ShowColourControls(HWND d) {
    const std::vector<COLORREF> colours = DriverColours();
    // The two modes use the same control id for different controls: a button that needs a choice
    // of two colours, and a list that is filled here before it is shown.
    const bool shown = g.counterMode ? FillColourList(d, colours) : colours.size() >= 2;
    for (int id : {IDC_BAR_COLOR_GROUP, IDC_BAR_COLOR}) {
        Show(d, id, shown);
        Enable(d, id, shown);
    }
    InvalidateRect(GetDlgItem(d, IDC_BAR_COLOR), nullptr, TRUE);
}

void ChooseFieldColour(HWND d) {
    const int chosen = Host().ChooseColour(d, DriverColours(), BarColourIndex(Work()));
    // A negative answer means no choice was made; the field keeps its colour.
    if (chosen < 0) return;
    BarColourIndex(Work()) = static_cast<std::uint8_t>(chosen);
    InvalidateRect(GetDlgItem(d, IDC_BAR_COLOR), nullptr, TRUE);
}

// ---- Control rules ----

bool LockCheckDigitBox(HWND d, int type) {
    // Three cases: types shown with a check digit and locked, types shown without one and locked,
    // and the rest, left to the operator. This sets the box alone; checkDigit in the working block
    // is set by the callers' own code, as ChooseType does.
    if (In(type, {BC_EAN13, BC_EAN8, BC_UPCA, BC_UPCE, BC_ITF, BC_CODE32, BC_CODE39_MOD10})) {
        Check(d, IDC_BAR_CHECKDIGIT, true);
        Enable(d, IDC_BAR_CHECKDIGIT, false);
        return true;
    }
    if (In(type, {BC_CODE128, BC_ADDON2, BC_ADDON5, BC_EAN128, BC_CODE93, BC_AI_EAN128, BC_RSS, BC_PHARMACODE})) {
        Check(d, IDC_BAR_CHECKDIGIT, false);
        Enable(d, IDC_BAR_CHECKDIGIT, false);
        return true;
    }
    Enable(d, IDC_BAR_CHECKDIGIT, true);
    return false;
}

// Alignment is offered when the source is not fixed and the type is in the list. When it is off,
// the buttons are greyed but their marks and the stored value stay.
void UpdateAlignmentControls(HWND d, int type, char marker, int alignment) {
    const bool on = marker != kSourceFixed &&
                    In(type, {BC_CODABAR, BC_CODE39, BC_INTERLEAVED_2OF5, BC_INDUSTRIAL_2OF5, BC_MATRIX_2OF5, BC_CODE128,
                              BC_EAN128, BC_CODE93, BC_CODE32, BC_MSI, BC_CODE39_MOD10, BC_AI_EAN128, BC_RSS});
    // The three button ids follow one another, so alignment 0, 1 or 2 is the offset from the left
    // button. The clamp sends a stored 7 to the right button rather than to an unrelated control.
    if (on) CheckRadioButton(d, IDC_BAR_ALIGN_LEFT, IDC_BAR_ALIGN_RIGHT, IDC_BAR_ALIGN_LEFT + std::clamp(alignment, 0, 2));
    for (int id : {IDC_BAR_ALIGN_GROUP, IDC_BAR_ALIGN_LEFT, IDC_BAR_ALIGN_CENTER, IDC_BAR_ALIGN_RIGHT}) Enable(d, id, on);
}

void UpdateAdvancedButton(HWND d, int type) {
    const bool advanced = In(type, {BC_CODABAR, BC_UPCA, BC_UPCE, BC_ADDON2, BC_ADDON5, BC_MSI, BC_RSS, BC_AI_EAN128});
    SetDlgItemTextA(d, IDC_BAR_ADVANCED, type == BC_AI_EAN128 ? "EAN128..." : g.advancedCaption.c_str());
    Show(d, IDC_BAR_ADVANCED, advanced);
    Enable(d, IDC_BAR_ADVANCED, advanced);
    Show(d, IDC_BAR_AI, type == BC_EAN128);
    // AI EAN-128 text and mask are composed in their own dialog, so both edits are locked for that
    // type.
    Enable(d, IDC_BAR_CONTENT, type != BC_AI_EAN128);
    Enable(d, IDC_BAR_MASK, type != BC_AI_EAN128);
    // The driver is asked last because the lines above have just shown and enabled controls it may
    // want changed. Bitmap printing does not depend on it.
    if ((advanced || type == BC_EAN128) && !Work().asBitmap) QueryPtr(d, DQ_ADJUST_BARCODE_DIALOG);
}

void UpdateQuietZoneControl(HWND d) {
    // Decides in a fixed order: types that leave no choice, then bitmap printing, then a driver
    // without the option, then a driver that forces it. The outcome goes into the working block as
    // well as the box, since the box's click handler toggles the stored value.
    BarcodeKindData& b = Work();
    const int type = b.barType;
    if (type == BC_MS7 || type == BC_PHARMACODE) {
        BarQuietZones(b) = type == BC_MS7 ? 1 : 0;
        Show(d, IDC_BAR_QUIET, false);
        return;
    }
    Show(d, IDC_BAR_QUIET, true);
    if (b.asBitmap) {
        Enable(d, IDC_BAR_QUIET, true);
        Check(d, IDC_BAR_QUIET, BarQuietZones(b) != 0);
        return;
    }
    if (Query(0, kDqQuietZoneChoice) == 0) {
        Enable(d, IDC_BAR_QUIET, false);
        Check(d, IDC_BAR_QUIET, false);
        BarQuietZones(b) = 0;
        return;
    }
    Enable(d, IDC_BAR_QUIET, true);
    // The high word carries two flags, readable text as 2 and quiet zones as 1; the low word
    // carries the type id. Readable text on with quiet zones off gives 0x20000 plus the type.
    const unsigned value = ((BarHasReadableText(b) ? 2u : 0u) | (BarQuietZones(b) ? 1u : 0u)) << 16 |
                           static_cast<unsigned>(type);
    const int forced = Query(value, kDqQuietZoneForced);
    // An answer of 0 leaves the choice open, 1 forces quiet zones on and other values force them
    // off; a forced box is locked.
    if (forced) {
        BarQuietZones(b) = forced == 1 ? 1 : 0;
        Enable(d, IDC_BAR_QUIET, false);
    }
    Check(d, IDC_BAR_QUIET, BarQuietZones(b) != 0);
}

void InverseForcesQuietZones(HWND d) {
    if (!Checked(d, IDC_BAR_INVERSE)) return;
    // Setting a box from code sends no click, so the stored flag must be set alongside it.
    // Unchecking "Inverse" later leaves the quiet zones on.
    Check(d, IDC_BAR_QUIET, true);
    BarQuietZones(Work()) = 1;
}

void UpdateKeepSizeControl(HWND d) {
    const bool shown = Checked(d, IDC_BAR_ASBITMAP);
    Show(d, IDC_BAR_KEEPSIZE, shown);
    if (!shown) {
        Check(d, IDC_BAR_KEEPSIZE, false);
        // The bit is cleared with the box. A bit left on behind a hidden box would reach the built
        // field unseen, and the next click would toggle it the wrong way.
        Work().options = static_cast<std::uint8_t>(Work().options & ~kBarOptKeepSize);
    }
}

// "Mirror", "Inverse" and "Keep size" only while printing as a bitmap.
void ShowBitmapOnlyControls(HWND d) {
    BarcodeKindData& b = Work();
    Show(d, IDC_BAR_MIRROR, b.asBitmap != 0);
    Show(d, IDC_BAR_INVERSE, b.asBitmap != 0);
    // Same rule as for the hidden "Keep size" box: the bits go when the boxes cannot be seen.
    if (!b.asBitmap) b.options = static_cast<std::uint8_t>(b.options & ~(kBarOptMirror | kBarOptInverse));
    UpdateKeepSizeControl(d);
}

// The start position serves linked and database sources, the link number and data button a
// database, and the decimals a linked source alone. With both flags false the whole section is
// greyed, as for fixed and prompted values and for counters.
void EnableBarcodeSourceControls(HWND d, bool linked, bool database) {
    for (int id : {IDC_BAR_SOURCE_LIST, IDC_BAR_START, IDC_BAR_START_SPIN}) Enable(d, id, linked || database);
    for (int id : {IDC_BAR_DBLINK, IDC_BAR_DBLINK_SPIN, IDC_BAR_GETDATA}) Enable(d, id, database);
    const bool decimals = linked && !database;
    for (int id : {IDC_BAR_DECIMALS, IDC_BAR_DECIMALS_SPIN, IDC_BAR_DECIMALS_LABEL, IDC_BAR_DECPOINT}) {
        Enable(d, id, decimals);
        Show(d, id, decimals);
    }
}

void EnableAllBarcodeMenuItems(HMENU m) {
    if (!m) return;
    for (int id = IDM_BAR_WIDTH_FIRST; id <= IDM_BAR_WIDTH_LAST; ++id) EnableItem(m, id, true);
    // The range ends at AI EAN-128; the two types handled next are enabled only if their library
    // answers.
    for (int id = IDM_BAR_TYPE_FIRST; id <= BC_AI_EAN128; ++id) EnableItem(m, id, true);
    if (RssLibraryAnswers()) EnableItem(m, BC_RSS, true);
    if (PharmacodeLibraryAnswers()) EnableItem(m, BC_PHARMACODE, true);
    for (int id = IDM_BAR_RATIO_FIRST; id <= IDM_BAR_RATIO_LAST; ++id) EnableItem(m, id, true);
}

// For display only. Both placeholder constants are '^' here, so the mask is shown as stored, but
// callers keep the original for the kind data and never store the shown text.
std::string ShownMask(const std::string& mask) {
    std::string m = mask;
    std::replace(m.begin(), m.end(), kDigitPlaceholder, kDefaultDecDigit);
    return m;
}

void SetDlgMaskText(HWND d, const std::string& mask) {
    const std::string shown = ShownMask(mask);
    const std::string content = DlgText(d, IDC_BAR_CONTENT, kContentChars);
    FieldLayoutServices().SetFormatCharsOnControl(d, IDC_BAR_CONTENT, shown.c_str());
    // A labfield empties its text on a new format; the operator's content is
    // shown again through it (a plain edit keeps it and is left alone).
    if (DlgText(d, IDC_BAR_CONTENT, kContentChars) != content) SetEditTextWithMask(d, IDC_BAR_CONTENT, shown, content);
    SetDlgItemTextA(d, IDC_BAR_MASK, shown.c_str());
    // Stores the mask as passed in, so control and working block agree once this returns.
    Store(Work().mask, sizeof Work().mask, mask);
}

// Fills the content and, if asked, the mask control. It does not store the mask: the callers do
// that or read it from the block.
void SetBarcodeContentControls(HWND d, const std::string& mask, std::string content, int type, bool fill, bool showMask) {
    if (fill) {
        const char filler = In(type, {BC_CODE128, BC_EAN128, BC_CODE93, BC_AI_EAN128, BC_RSS}) ? '?' : '0';
        for (size_t i = 0; i < mask.size() && i < content.size(); ++i)
            if (mask[i] == '_') content[i] = filler;
    }
    SetEditTextWithMask(d, IDC_BAR_CONTENT, ShownMask(mask), content);
    if (showMask) SetDlgItemTextA(d, IDC_BAR_MASK, ShownMask(mask).c_str());
}

void SetRssContentDefaults(HWND d, bool reset) {
    const int variant = Work().symbologyOptions & kOpt2RssVariant;
    // The expanded variants take content of varying length, so they get no mask. The others get 16
    // digit places, which is also the length of the default content below.
    const bool expanded = variant == kRssExpanded || variant == kRssExpandedStacked;
    SetDlgMaskText(d, expanded ? "" : std::string(16, kDigitPlaceholder));
    if (reset) SetDlgItemTextA(d, IDC_BAR_CONTENT, expanded ? "" : "0100000000000000");
}

// ---- Menus ----

void CheckMenuRange(HMENU m, int first, int last, int chosen) {
    CheckMenuRadioItem(m, static_cast<UINT>(first), static_cast<UINT>(last), static_cast<UINT>(chosen), MF_BYCOMMAND);
}

void SetRatioPopup(HWND d, bool on) {
    if (!g.menu) return;
    // Popups are addressed by position; 1 is the ratio menu, between type and width.
    EnableMenuItem(g.menu, 1, MF_BYPOSITION | (on ? MF_ENABLED : MF_GRAYED));
    // The bar itself is not repainted when a popup's state changes, so it is redrawn here; without
    // a dialog there is nothing to draw.
    if (d) DrawMenuBar(d);
}

void ApplyOddWidthRule(HMENU width, int type, int ratio, std::uint16_t& widthId) {
    if (!BarAllowsOddWidth(type, ratio)) {
        // widthId refers to the stored module width, so the field itself moves to the next even
        // width: 3 becomes 4. The last width has no neighbour above it and stays.
        if ((widthId - kWidthIdBase) % 2 == 1 && widthId < kWidthIdLast) ++widthId;
        for (int id = IDM_BAR_WIDTH_FIRST; id <= IDM_BAR_WIDTH_LAST; id += 2) EnableItem(width, id, false);
        return;
    }
    // Goes upwards in pairs and enables an odd width when the even one above it is enabled. It
    // ends at the first greyed even width, taking the wider ones as not available either.
    for (int odd = IDM_BAR_WIDTH_FIRST; odd + 1 <= IDM_BAR_WIDTH_LAST; odd += 2) {
        if (!ItemEnabled(width, odd + 1)) break;  // the odd item below it keeps its state
        EnableItem(width, odd, true);
    }
}

// Works from the working block in steps that build on one another: default greying, the driver's
// corrections, ratios, the odd-width rule, the check mark, and last the item texts, which read the
// final state. It can change the stored module width. d may be null when no dialog is open.
void UpdateBarcodeMenus(HWND d, HMENU m, bool counterMode) {
    if (!m) return;
    BarcodeKindData& b = Work();
    const int type = b.barType;
    struct Sample {
        int type;
        const char* content;
        int nominal;
    };
    // Sample contents with the width that counts as 100 percent of each symbol. A type without an
    // entry gets no percentages and none of the EAN/UPC width limits.
    static const Sample kSamples[] = {{BC_EAN13, "1234567890123", 317}, {BC_EAN8, "12345678", 223},
                                      {BC_UPCA, "123456789012", 317}, {BC_UPCE, "1234567", 170}};
    const Sample* sample = nullptr;
    for (const Sample& s : kSamples)
        if (s.type == type) sample = &s;
    if (type == BC_ITF) SetRatioPopup(d, false);
    if (!b.asBitmap) {
        // EAN and UPC on a printer without the Windows-printer capability lose these widths here,
        // before the driver is asked, so the driver's answer has the last word.
        const bool eanOnPrinter = sample && !(Print().DrvGetCapabilities() & DC_WINDOWS_PRINTER);
        for (int id : {301, 304, 305, 306}) EnableItem(m, id, !eanOnPrinter);
        if (eanOnPrinter)
            for (int id : kNarrowWidths) EnableItem(m, id, false);
        // The wider items and the bitmap-only types start out grey; the driver call below enables
        // those it can print itself.
        for (int id = 309; id <= IDM_BAR_WIDTH_LAST; ++id) EnableItem(m, id, false);
        for (int id : kBitmapOnlyTypes) EnableItem(m, id, false);
        // The record holds menu handle, type, ratio and counter flag, in that order. Windows
        // handles have 32 significant bits, so the narrowing loses nothing. Code 39 with modulo 10
        // is put to the driver as plain Code 39.
        std::int32_t record[4] = {static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(m)),
                                  type == BC_CODE39_MOD10 ? BC_CODE39 : type, b.ratio, counterMode ? 1 : 0};
        QueryPtr(record, DQ_ADJUST_BARCODE_MENU);
        // Has to follow the driver's menu call, because this item depends on a capability bit of
        // its own and the loop above has just greyed it.
        if (PharmacodeLibraryAnswers())
            EnableItem(m, BC_PHARMACODE, (Query(0, DQ_CAPABILITIES2) & DC2_BARCODE_MENU_122) != 0);
    }
    const bool noRatio = In(type, {BC_EAN13, BC_EAN8, BC_CODE128, BC_UPCA, BC_UPCE, BC_ADDON2, BC_ADDON5, BC_EAN128,
                                   BC_CODE93, BC_ITF, BC_MSI, BC_AI_EAN128, BC_RSS, BC_PHARMACODE});
    // A bitmap may use a ratio even for types whose bars otherwise leave no choice.
    for (int id = IDM_BAR_RATIO_FIRST; id <= IDM_BAR_RATIO_LAST; ++id) EnableItem(m, id, !noRatio || b.asBitmap);
    if (!noRatio && d && !b.asBitmap) AdjustDialog(d);
    // Needs the greying finished, since it reads which even widths are still enabled; it must also
    // precede the check mark, because it may move the chosen width.
    ApplyOddWidthRule(m, type, b.ratio, b.moduleWidth);
    CheckMenuRange(m, IDM_BAR_WIDTH_FIRST, IDM_BAR_WIDTH_LAST, b.moduleWidth);
    // Width texts: the first word, and for EAN/UPC as a bitmap the size in
    // percent of the nominal symbol.
    KindData copy = WorkingBlock(kKindBarcode);
    // Readable text and quiet zones are taken out of a copy, so the percentages compare bars alone
    // and the field keeps its settings.
    SetBarReadableText(copy.barcode, false);
    BarQuietZones(copy.barcode) = 0;
    // The copy is made the current field for the width calculations. The saved pointer must be
    // restored before the function returns, because the copy is a local variable.
    const KindData* saved = CurrentBarcodeField();
    SetCurrentBarcodeField(&copy);
    bool percents = sample && b.asBitmap;
    for (int id = IDM_BAR_WIDTH_FIRST; id <= IDM_BAR_WIDTH_LAST; ++id) {
        char text[40];
        std::snprintf(text, sizeof text, "%d", id - kWidthIdBase);
        if (percents && ItemEnabled(m, id)) {
            const int w = CalcBarcodeWidth(type, b.ratio, id, static_cast<int>(std::strlen(sample->content)),
                                           sample->content, 1, copy, 0);
            // For EAN-13 with nominal 317, a calculated width of 634 gives 200, and width 4 would
            // then read "4  (200%)".
            const int percent = MulDiv(100, w, sample->nominal);
            // The first size at 500 percent or more ends the percentages for itself and for the
            // wider items after it.
            if (percent >= kPercentLimit) percents = false;
            else std::snprintf(text + std::strlen(text), sizeof text - std::strlen(text), "  (%d%c)", percent, '%');
        }
        // ModifyMenuA replaces the item's flags together with its text, so grey state, check mark
        // and column break are read back and passed again; otherwise the steps above would be
        // undone.
        ModifyMenuA(m, static_cast<UINT>(id),
                    MF_BYCOMMAND | MF_STRING | (GetMenuState(m, static_cast<UINT>(id), MF_BYCOMMAND) &
                                                (MF_GRAYED | MF_CHECKED | MF_MENUBARBREAK)),
                    static_cast<UINT_PTR>(id), text);
    }
    SetCurrentBarcodeField(saved);
}

// ---- Reading and writing controls ----

// The height edit holds the bar height in the label's display unit.
void ShowHeight(HWND d, int labelUnits) {
    SetDlgItemTextA(d, IDC_BAR_HEIGHT, Host().FormatDisplay(Host().UnitToDisplay(labelUnits)).c_str());
}

// The typed height in display units; -1 when it is not a length or does
// not fit the 16-bit display value (its top bit is the sign).
int TypedDisplayHeight(HWND d) {
    int display = 0;
    // The out parameter is used only after a successful parse; callers take -1 as refusal or, for
    // the arrows, as zero.
    if (!Host().ParseDisplay(DlgText(d, IDC_BAR_HEIGHT, kHeightChars), &display)) return -1;
    return display >= 0 && display <= kMaxDisplayHeight ? display : -1;
}

void ShowDataLength(HWND d) {
    SetDlgItemInt(d, IDC_BAR_CONTENT_LENGTH, static_cast<UINT>(DlgText(d, IDC_BAR_CONTENT, kContentChars).size()), FALSE);
    SetDlgItemInt(d, IDC_BAR_MASK_LENGTH, static_cast<UINT>(DlgText(d, IDC_BAR_MASK, kMaskChars).size()), FALSE);
}

char CheckedMarker(HWND d) {
    // The radio button ids are the marker characters themselves, so the checked id is the marker.
    // With none checked the source is fixed.
    for (int id = IDC_BAR_SRC_FIXED; id <= IDC_BAR_SRC_DATABASE; ++id)
        if (Checked(d, id)) return static_cast<char>(id);
    return kSourceFixed;
}

// The labfield control where Strikod offers it, else the plain edit of the template.
void UseLabfieldControl(HWND d) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    // The class is sought without a module first and then in Strikod.dll. If it is found in
    // neither place, or the window cannot be created, the template's edit remains and the rest of
    // the dialog works with that.
    if (!GetClassInfoExA(nullptr, "labfield", &wc) && !GetClassInfoExA(GetModuleHandleA("Strikod.dll"), "labfield", &wc))
        return;
    HWND edit = GetDlgItem(d, IDC_BAR_CONTENT);
    RECT r;
    GetWindowRect(edit, &r);
    // The rectangle comes in screen coordinates, while a child window is placed in those of its
    // parent.
    MapWindowPoints(nullptr, d, reinterpret_cast<POINT*>(&r), 2);
    const DWORD style = static_cast<DWORD>(GetWindowLongA(edit, GWL_STYLE));
    // Takes over the old edit's id, style and place, so the other code reaches it through the same
    // IDC_BAR_CONTENT.
    HWND field = CreateWindowExA(WS_EX_CLIENTEDGE, "labfield", "", style, r.left, r.top, r.right - r.left,
                                 r.bottom - r.top, d, reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_BAR_CONTENT)),
                                 wc.hInstance, nullptr);
    if (!field) return;
    // Placed directly behind the old edit before that is destroyed, which keeps the content's
    // place in the Tab order.
    SetWindowPos(field, edit, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    DestroyWindow(edit);
}

void LoadMenuBar(HWND d) {
    g.menu = LoadMenuA(InstanceOf(d), kBarcodeMenu);
    if (!g.menu) return;
    for (int i = 0; i < kMenuTitleCount; ++i) {
        const std::string title = DialogShellServices().Text(kMenuTitleTexts[i]);
        // Without a translated title the template's stays. The popup handle is passed again,
        // because changing an item with MF_POPUP sets its submenu too.
        if (!title.empty())
            ModifyMenuA(g.menu, static_cast<UINT>(i), MF_BYPOSITION | MF_POPUP,
                        reinterpret_cast<UINT_PTR>(GetSubMenu(g.menu, i)), title.c_str());
    }
    SetMenu(d, g.menu);
}

// The template leaves no room for the menu bar: one caption height more.
void GrowByCaption(HWND d) {
    RECT r;
    GetWindowRect(d, &r);
    SetWindowPos(d, nullptr, 0, 0, r.right - r.left, r.bottom - r.top + GetSystemMetrics(SM_CYCAPTION),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// With [VIEW] SmallMenu the three popup titles become the program's bitmaps
// of the size nearest the menu height.
void ApplyMenuBitmaps(HWND d) {
    if (!g.menu || !Host().SmallMenu()) return;
    // Sizes whose bitmap is missing keep height 0. The first title's bitmap stands for the others
    // when the size is chosen.
    int heights[kMenuBitmapSizes] = {};
    for (int size = 0; size < kMenuBitmapSizes; ++size) {
        BITMAP bm{};
        HBITMAP bitmap = Host().MenuBitmap(0, size);
        if (bitmap && GetObjectA(bitmap, sizeof bm, &bm)) heights[size] = bm.bmHeight;
    }
    const int size = ChooseMenuBitmapSize(heights, GetSystemMetrics(SM_CYMENU));
    for (int title = 0; title < kMenuTitleCount; ++title) {
        HBITMAP bitmap = Host().MenuBitmap(title, size);
        if (!bitmap) continue;
        MENUITEMINFOA item{};
        item.cbSize = sizeof item;
        // With MIIM_TYPE only type and content of the item change, so its popup stays attached.
        item.fMask = MIIM_TYPE;
        item.fType = MFT_BITMAP;
        item.dwTypeData = reinterpret_cast<LPSTR>(bitmap);
        SetMenuItemInfoA(g.menu, static_cast<UINT>(title), TRUE, &item);
    }
    SetMenu(d, g.menu);
}

// Control texts from the language file (control id, text number).
const DialogTextItem kBarcodeTexts[] = {
    {IDC_BAR_SRC_FIXED, 5104},   {IDC_BAR_SRC_VARIABLE, 5105}, {IDC_BAR_SRC_OTHER, 5106},
    {IDC_BAR_SRC_DATABASE, 5107}, {IDC_BAR_NOPRINT, 5108},      {IDC_BAR_INVERSE, 5109},
    {IDC_BAR_INFO, 5110},         {IDC_BAR_GETDATA, 5114},      {IDC_BAR_ALIGN_LEFT, 5117},
    {IDC_BAR_ALIGN_CENTER, 5118}, {IDC_BAR_ALIGN_RIGHT, 5119},  {IDC_BAR_ALIGN_GROUP, 5120},
    {IDC_BAR_DATES, 5122},        {IDC_BAR_FIXED_LENGTH, 5124}, {IDC_BAR_FORMAT, 5125},
    {IDC_BAR_LOG, 5133},          {IDC_BAR_CHECKDIGIT, 5140},   {IDC_BAR_ASBITMAP, 5141},
    {IDC_BAR_KEEPSIZE, 5144},     {IDC_BAR_READABLE, 5145},     {IDC_BAR_QUIET, 5146},
    {IDC_BAR_LOCKED, 20025},      {IDC_BAR_PREPRINTED, 20026},  {IDOK, 20040},
    {IDCANCEL, 20041},
};

// Function keys type the FNC bytes of the types that carry them.
bool TakesFunctionKeys(int type) { return In(type, {BC_CODE128, BC_EAN128, BC_AI_EAN128, BC_RSS}); }

// Needed after a change of type, since the labfield keeps the setting until told otherwise.
void AllowFunctionKeys(HWND d, int type) {
    SendDlgItemMessageA(d, IDC_BAR_CONTENT, LFM_ALLOWFUNCTIONKEYS, TakesFunctionKeys(type) ? 1 : 0, 0);
}

void InitBarcodeDlg(HWND d) {
    BarcodeKindData& b = Work();
    // Comes before the content is filled, because it may destroy the template's edit and put
    // another window in its place.
    UseLabfieldControl(d);
    // In counter mode BarcodeDlgProc has loaded the menu already; loading it here again would lose
    // that handle.
    if (!g.counterMode) {
        Localise(d, kBarcodeTexts, static_cast<int>(std::size(kBarcodeTexts)));
        LoadMenuBar(d);
    }
    const std::string aiCaption = DialogShellServices().Text(kAiCaptionText);
    if (!aiCaption.empty()) SetDlgItemTextA(d, IDC_BAR_AI, aiCaption.c_str());
    char caption[kCaptionChars + 1] = {};
    SendDlgItemMessageA(d, IDC_BAR_NAME, EM_LIMITTEXT, kNameChars, 0);
    // Must be read before UpdateAdvancedButton runs further down, which may write another caption.
    GetDlgItemTextA(d, IDC_BAR_ADVANCED, caption, sizeof caption);
    g.advancedCaption = caption;
    Print().ApplyPrinterEntry();
    const std::string unit = Host().UnitName();
    if (!unit.empty()) SetDlgItemTextA(d, IDC_BAR_UNIT, unit.c_str());
    // Added grey; the menu updates below decide whether it can be chosen.
    if (g.menu && PharmacodeLibraryAnswers())
        AppendMenuA(GetSubMenu(g.menu, 0), MF_STRING | MF_GRAYED, BC_PHARMACODE, "Pharma Code");
    if (g.menu)
        for (int id : kNarrowWidths) EnableItem(g.menu, id, false);
    // The block stays the current field until WM_DESTROY resets the pointer.
    SetCurrentBarcodeField(&WorkingBlock(kKindBarcode));
    Check(d, IDC_BAR_LOCKED, g.locked);
    Check(d, IDC_BAR_PREPRINTED, g.preprinted);
    Check(d, IDC_BAR_MIRROR, (b.options & kBarOptMirror) != 0);
    Check(d, IDC_BAR_INVERSE, (b.options & kBarOptInverse) != 0);
    InverseForcesQuietZones(d);
    if (b.asBitmap && g.menu) {
        // A field printed as a bitmap may be of any type, its own included.
        EnableAllBarcodeMenuItems(g.menu);
        for (int id : kNarrowWidths) EnableItem(g.menu, id, true);
    }
    UpdateBarcodeMenus(d, g.menu, g.counterMode);
    if (!b.asBitmap) AdjustDialog(d);
    // A printer with this capability prints barcodes as bitmaps, so the setting is forced on, its
    // box locked and the menu opened up to the types and sizes a bitmap allows.
    if (Print().DrvQuery(0, DQ_CAPABILITIES2) & DC2_BARCODES_AS_BITMAPS) {
        b.asBitmap = 1;
        Enable(d, IDC_BAR_ASBITMAP, false);
        EnableAllBarcodeMenuItems(g.menu);
    }
    Check(d, IDC_BAR_ASBITMAP, b.asBitmap != 0);
    SetDlgItemTextA(d, IDC_BAR_NAME, Slot(b.name, sizeof b.name).c_str());
    // Control codes are shown as letters, so a content holding them keeps them.
    SendDlgItemMessageA(d, IDC_BAR_CONTENT, LFM_ALLOWFUNCTIONKEYS, 0, 0);
    SendDlgItemMessageA(d, IDC_BAR_CONTENT, LFM_SETCONTROLCODEMODE, 1, 0);
    const std::string content = Slot(b.value, sizeof b.value);
    if (b.barType == BC_AI_EAN128) {
        // Shown with the AIs in parentheses, the mask in step with it.
        const std::string readable = ParenthesisedAiContent(content);
        const std::string mask = BuildAiReadableMask(Slot(b.mask, sizeof b.mask), readable);
        SetEditTextWithMask(d, IDC_BAR_CONTENT, ShownMask(mask), readable);
        SetDlgItemTextA(d, IDC_BAR_MASK, ShownMask(mask).c_str());
    } else {
        SetBarcodeContentControls(d, Slot(b.mask, sizeof b.mask), content, b.barType, false, true);
    }
    g.oldContent = content;
    ShowHeight(d, b.barHeight);
    Check(d, IDC_BAR_READABLE, BarHasReadableText(b));
    Check(d, IDC_BAR_CHECKDIGIT, b.checkDigit != 0);
    Check(d, IDC_BAR_KEEPSIZE, BarKeepsSize(b));
    const int lastSource = g.counterMode ? IDC_BAR_SRC_OTHER : IDC_BAR_SRC_DATABASE;
    const int marker = static_cast<unsigned char>(b.marker);
    // The database button is hidden in counter mode, so the radio range ends one earlier there. A
    // marker outside the range selects the fixed source.
    CheckRadioButton(d, IDC_BAR_SRC_FIXED, lastSource,
                     marker >= IDC_BAR_SRC_FIXED && marker <= lastSource ? marker : IDC_BAR_SRC_FIXED);
    if (g.menu) {
        CheckMenuRange(g.menu, IDM_BAR_TYPE_FIRST, IDM_BAR_TYPE_LAST, b.barType);
        CheckMenuRange(g.menu, IDM_BAR_RATIO_FIRST, IDM_BAR_RATIO_LAST, b.ratio);
    }
    Check(d, IDC_BAR_NOPRINT, g.noPrint != 0);
    UpdateAdvancedButton(d, b.barType);
    LockCheckDigitBox(d, b.barType);
    AllowFunctionKeys(d, b.barType);
    ApplyMenuBitmaps(d);
    ShowColourControls(d);
    Check(d, IDC_BAR_AI, b.barType == BC_EAN128 && (b.symbologyOptions & kOpt2AiContent));
    // A counter leaves here, so what follows (linked sources, decimals, HIBC, data length) is set
    // up for plain barcodes alone. Controls needed in both modes belong above this line or in both
    // branches.
    if (g.counterMode) {
        // A counter's value comes from its counter: no database, no data-source section.
        for (int id : {IDC_BAR_SRC_DATABASE, IDC_BAR_DBLINK, IDC_BAR_DBLINK_SPIN}) Show(d, id, false);
        EnableBarcodeSourceControls(d, false, false);
        InitCounterBarcodeControls(d, b);
        ShowBitmapOnlyControls(d);
        UpdateQuietZoneControl(d);
        UpdateAlignmentControls(d, b.barType, b.marker, b.textAlignment);
        if (g.menu) DrawMenuBar(d);
        return;
    }
    // A stored 0 is shown as 1, the lowest link. Decimals and decimal point get defaults that a
    // linked source may replace below.
    SetDlgItemInt(d, IDC_BAR_DBLINK, std::max<int>(b.dbLink, 1), FALSE);
    SetDlgItemInt(d, IDC_BAR_DECIMALS, 2, FALSE);
    Check(d, IDC_BAR_DECPOINT, true);
    SetDlgItemInt(d, IDC_BAR_START, std::max<int>(BarStartPos(b), 1), FALSE);
    const bool linked = b.marker == kSourceExpression, database = b.marker == kSourceDatabase;
    if (linked || database) {
        char source[kSourceChars + 1] = {};
        GetFieldSourceName(kKindBarcode, WorkingBlock(kKindBarcode), source);
        char expression[kSourceChars + 1] = {};
        GetSourceExpression(source, expression);
        int decimals = 0;
        GetSourceDecimals(source, &decimals);
        // OnOk writes a linked source as name, decimals and point flag, such as "Total:2:1".
        // Without a colon the source carries no decimals and the defaults above stay.
        if (std::strchr(source, ':')) {
            SetDlgItemInt(d, IDC_BAR_DECIMALS, static_cast<UINT>(std::clamp(decimals, 0, kMaxDecimals)), FALSE);
            Check(d, IDC_BAR_DECPOINT, IsSourceDecimalPointOn(source) != 0);
        }
        FillSourceNameList(d, IDC_BAR_SOURCE_LIST, b.marker, expression, b.dbLink);
        SetDlgItemTextA(d, IDC_BAR_SOURCE_LIST, expression);
    }
    EnableBarcodeSourceControls(d, linked, database);
    Check(d, IDC_BAR_FIXED_LENGTH, (BarOptionByte(b) & kBarFixedLength) != 0);
    // The popup is enabled for types with a choice of ratio, and for a bitmap whatever its type.
    SetRatioPopup(d, In(b.barType, {BC_CODABAR, BC_CODE39, BC_INTERLEAVED_2OF5, BC_INDUSTRIAL_2OF5, BC_MATRIX_2OF5,
                                    BC_EXTENSION, BC_CODE32, BC_CODE39_MOD10, BC_MS7, BC_PHARMACODE}) ||
                         b.asBitmap);
    if (b.barType == BC_ADDON2 || b.barType == BC_ADDON5) {
        SetDlgItemTextA(d, IDC_BAR_INFOLINE, DialogShellServices().Text(kAddOnInfoText).c_str());
    }
    UpdateQuietZoneControl(d);
    UpdateAlignmentControls(d, b.barType, b.marker, b.textAlignment);
    if (b.barType == BC_PHARMACODE) {
        Check(d, IDC_BAR_READABLE, false);
        Enable(d, IDC_BAR_READABLE, false);
    }
    // A structured field's mask comes from the HIBC dialog, so the mask edit is locked while the
    // flag is set.
    const bool hibc = (b.flags & kBarFlagHibc) != 0;
    Show(d, IDC_BAR_HIBC, hibc || In(b.barType, {BC_CODE39, BC_INTERLEAVED_2OF5, BC_CODE128, BC_EAN128}));
    Check(d, IDC_BAR_HIBC, hibc);
    Show(d, IDC_BAR_HIBC_DIALOG, hibc);
    if (hibc) Enable(d, IDC_BAR_MASK, false);
    ShowBitmapOnlyControls(d);
    Check(d, IDC_BAR_LOG, (BarOptionByte(b) & kBarLogData) != 0);
    FillFormatCharCombo(d, 1);
    ShowDataLength(d);
    GrowByCaption(d);
    if (g.menu) DrawMenuBar(d);
}

// ---- Choosing a type ----

void ChooseType(HWND d, int type) {
    // Switches the working block and the controls to another type: old type's flags and texts
    // first, then the type's own defaults, then driver and menus, which need the finished block.
    // Structured data is dropped, since its text was composed for the old type.
    BarcodeKindData& b = Work();
    Check(d, IDC_BAR_HIBC, false);
    b.flags = static_cast<std::uint8_t>(b.flags & ~kBarFlagHibc);
    Show(d, IDC_BAR_HIBC, In(type, {BC_CODE39, BC_INTERLEAVED_2OF5, BC_CODE128, BC_EAN128}));
    Show(d, IDC_BAR_HIBC_DIALOG, false);
    UpdateAlignmentControls(d, type, CheckedMarker(d), b.textAlignment);
    UpdateAdvancedButton(d, type);
    Enable(d, IDC_BAR_CHECKDIGIT, true);
    LockCheckDigitBox(d, type);
    AllowFunctionKeys(d, type);
    // Options are cleared for the new type and restored below for the EAN-128 and RSS types, which
    // interpret them. The saved copy is also needed for the default mask.
    const std::uint8_t keptOptions = b.symbologyOptions;
    b.symbologyOptions = 0;
    SetDlgItemTextA(d, IDC_BAR_INFOLINE, "");
    Enable(d, IDC_BAR_CONTENT, true);
    Enable(d, IDC_BAR_MASK, true);
    const std::string mask = DefaultBarcodeMask(type, keptOptions);
    // Tells whether the type brings its own mask, which may be an empty one. If it does not, a
    // default mask of the previous type is removed further down.
    bool setsMask = !mask.empty() || type == BC_INTERLEAVED_2OF5 || type == BC_INDUSTRIAL_2OF5 ||
                    type == BC_MATRIX_2OF5 || type == BC_MSI;
    int check = 0;
    bool ratioOn = false;
    auto eanWidth = [&] {
        // Width 302 and the default are accepted for these types; another width goes back to the
        // default.
        if (b.moduleWidth != 302 && b.moduleWidth != kWidthIdDefault) b.moduleWidth = kWidthIdDefault;
    };
    switch (type) {
    case BC_CODABAR: case BC_CODE39: ratioOn = true; break;
    case BC_INTERLEAVED_2OF5: case BC_INDUSTRIAL_2OF5: case BC_MATRIX_2OF5:
        SetDlgMaskText(d, "");
        ratioOn = true;
        break;
    case BC_EAN13: case BC_EAN8: check = 1; eanWidth(); break;
    case BC_UPCA:
        check = 1;
        BarUpcCheckPos(b) = 1;
        BarUpcSystemPos(b) = 1;
        eanWidth();
        break;
    case BC_UPCE:
        check = 1;
        BarUpcCheckPos(b) = 0;
        BarUpcSystemPos(b) = 1;
        eanWidth();
        break;
    case BC_ADDON2: case BC_ADDON5: {
        SetDlgItemTextA(d, IDC_BAR_INFOLINE, DialogShellServices().Text(kAddOnInfoText).c_str());
        eanWidth();
        break;
    }
    case BC_EAN128: case BC_AI_EAN128:
        SetDlgItemTextA(d, IDC_BAR_CONTENT, "");
        b.symbologyOptions = keptOptions;
        break;
    case BC_ITF: check = 1; b.ratio = kRatio25; break;
    case BC_CODE32: check = 1; ratioOn = true; break;
    case BC_MSI:
        SetDlgMaskText(d, "");
        // The stored choice is carried through, because checkDigit is overwritten from this
        // variable after the switch.
        check = b.checkDigit;  // left to the operator
        break;
    case BC_CODE39_MOD10: check = 1; ratioOn = true; break;
    case BC_MS7: check = 1; BarQuietZones(b) = 1; eanWidth(); break;
    case BC_RSS:
        check = 1;
        b.symbologyOptions = keptOptions;
        setsMask = true;
        break;
    case BC_PHARMACODE: ratioOn = true; break;
    default: break;
    }
    // Set before the default mask and content go in, because a change of content can run
    // LiveContentCheck, which judges by barType.
    b.barType = static_cast<std::uint16_t>(type);
    if (!mask.empty() && type != BC_RSS) SetDlgMaskText(d, mask);
    if (type == BC_RSS) SetRssContentDefaults(d, true);
    b.checkDigit = static_cast<std::uint8_t>(check);
    Check(d, IDC_BAR_CHECKDIGIT, check != 0);
    if (g.menu) CheckMenuRange(g.menu, IDM_BAR_TYPE_FIRST, IDM_BAR_TYPE_LAST, type);
    // The driver learns the new type first and may then adjust things for it; menus and check
    // marks are drawn afterwards from the resulting block.
    QueryPtr(&WorkingBlock(kKindBarcode), DQ_SET_FIELD);
    if (!b.asBitmap) QueryPtr(d, DQ_ADJUST_FIELD_BLOCK);
    UpdateBarcodeMenus(d, g.menu, g.counterMode);
    SetRatioPopup(d, ratioOn || b.asBitmap);
    if (g.menu) CheckMenuRange(g.menu, IDM_BAR_RATIO_FIRST, IDM_BAR_RATIO_LAST, b.ratio);
    if (!setsMask) {
        // Only a mask recognised as some type's default is dropped; one the operator typed is kept
        // across the change of type.
        const std::string current = Slot(b.mask, sizeof b.mask);
        if (IsDefaultBarcodeMask(current) || IsDefaultBarcodeMask(DlgText(d, IDC_BAR_MASK, kMaskChars))) SetDlgMaskText(d, "");
    }
    UpdateQuietZoneControl(d);
    // An empty AI EAN-128 is composed at once.
    if (type == BC_AI_EAN128 && DlgText(d, IDC_BAR_CONTENT, kContentChars).empty() &&
        DlgText(d, IDC_BAR_MASK, kMaskChars).empty())
        PostMessageA(d, WM_COMMAND, IDC_BAR_ADVANCED, 0);
    // This type prints neither readable text nor a check digit, so both boxes are cleared and
    // locked. Other types get the readable box back, which an earlier choice of this type may have
    // locked.
    if (type == BC_PHARMACODE) {
        for (int id : {IDC_BAR_READABLE, IDC_BAR_CHECKDIGIT}) {
            Check(d, id, false);
            Enable(d, id, false);
        }
    } else {
        Enable(d, IDC_BAR_READABLE, true);
    }
    AdjustDialog(d);
}

// ---- The live content check ----

std::string DriverCopy(int first, const std::string& content) {
    // The driver changes the content in place, so it gets a buffer larger than the longest
    // content. At most kMaxBarContent bytes are copied and the last byte is zeroed afterwards, so
    // the returned text ends inside the buffer.
    std::vector<char> buffer(kMaxBarContent + 4, '\0');
    std::memcpy(buffer.data(), content.data(), std::min<size_t>(content.size(), kMaxBarContent));
    BarcodeRequest req{};
    req.first = static_cast<PtrWord>(first);
    req.content = reinterpret_cast<PtrWord>(buffer.data());
    QueryPtr(&req, kDqBarcodeRequest);
    buffer.back() = 0;
    return buffer.data();
}

// Two steps: the menu's type id to the driver's type, and that to the code the validation uses.
int LibCodeOf(int type) { return BarLibraryCode(BarTypeToDriverType(type)); }

void LiveContentCheck(HWND d) {
    BarcodeKindData& b = Work();
    // Runs on a change of the content. Colour and mask go to the driver before it is asked for its
    // copy of the text. Unfit content only beeps, because half-typed text is normal here; OnOk is
    // what refuses it.
    std::string typed = DlgText(d, IDC_BAR_CONTENT, kContentChars);
    if (g.counterMode) BarColourIndex(b) = ListedColour(d);
    Query(BarColourIndex(b), DQ_SET_COLOR);
    Store(b.mask, sizeof b.mask, DlgText(d, IDC_BAR_MASK, kMaskChars));
    const std::string mask = Slot(b.mask, sizeof b.mask);
    QueryPtr(mask.c_str(), DQ_FIELD_MASK);
    std::string copy = DriverCopy(b.barType, typed);
    if (!ValidateBarcodeContent(LibCodeOf(b.barType), copy, b.symbologyOptions)) {
        MessageBeep(MB_ICONQUESTION);
        return;
    }
    // EAN-128 has its check character in the symbol and not in the text, so there is nothing to
    // complete for it.
    if (!BarTypeNeedsCheck(b.barType, b.checkDigit) || b.barType == BC_EAN128 || b.barType == BC_AI_EAN128) return;
    HWND control = GetDlgItem(d, IDC_BAR_CONTENT);
    DWORD start = 0, end = 0;
    SendMessageA(control, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    // Typing at the end without a mask leaves no place for the check digit, so a 0 is added for
    // it: for EAN-8, "9638507" becomes "96385070". A Codabar text that ends in a stop letter A to
    // D gets none, nor does an RSS text of 16 characters or more.
    if (mask.empty() && !copy.empty() && end == typed.size()) {
        const char last = copy.back();
        const bool stop = (last >= 'A' && last <= 'D') || (last >= 'a' && last <= 'd');
        if ((b.barType != BC_CODABAR || !stop) && (b.barType != BC_RSS || copy.size() < 16)) copy += '0';
    }
    if (AppendBarcodeCheckDigit(b.barType, b.symbologyOptions, copy) == kCheckImpossible) return;
    // The result is taken over if it has the same length or one character more. Writing it raises
    // another change notification; a text that already equals the result is not written again,
    // which ends the chain.
    if (copy != typed && copy.size() <= typed.size() + 1 && copy.size() >= typed.size()) {
        // Only the check digit at the end is the program's.
        typed = copy;
        SetDlgItemTextA(d, IDC_BAR_CONTENT, typed.c_str());
        // Without a mask the caret goes before the check digit, at 7 of 8 characters, so further
        // typing lands ahead of it. With a mask it goes to the end.
        SendMessageA(control, EM_SETSEL, typed.size() - (mask.empty() ? 1 : 0), typed.size() - (mask.empty() ? 1 : 0));
    }
}

// ---- OK ----

std::string WithoutParentheses(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c != '(' && c != ')') out += c;
    return out;
}

// Shows the message and returns false, so a check in OnOk can refuse and keep the dialog open in
// one statement.
bool Stay(HWND d, int text) {
    ShowValueMessage(d, kMessageArgument, text);
    return false;
}

bool OnOk(HWND d) {
    BarcodeKindData& b = Work();
    KindData& work = WorkingBlock(kKindBarcode);
    // From here on a is the text as typed, and bText further down the driver's version of it. The
    // checks run on bText; storeA decides which of the two is kept in the field.
    std::string a = DlgText(d, IDC_BAR_CONTENT, kContentChars);
    g.locked = Checked(d, IDC_BAR_LOCKED);
    g.preprinted = Checked(d, IDC_BAR_PREPRINTED);
    b.flags = static_cast<std::uint8_t>((b.flags & ~(kBarFlagLocked | kBarFlagPreprinted)) |
                                        (g.locked ? kBarFlagLocked : 0) | (g.preprinted ? kBarFlagPreprinted : 0));
    // Both bits are rebuilt from their boxes, and stay off unless the field prints as a bitmap.
    b.options = static_cast<std::uint8_t>(b.options & ~(kBarOptMirror | kBarOptInverse));
    if (b.asBitmap && Checked(d, IDC_BAR_MIRROR)) b.options |= kBarOptMirror;
    if (b.asBitmap && Checked(d, IDC_BAR_INVERSE)) b.options |= kBarOptInverse;
    if (g.counterMode) BarColourIndex(b) = ListedColour(d);
    Query(BarColourIndex(b), DQ_SET_COLOR);
    if (b.barType == BC_AI_EAN128) {
        b.symbologyOptions |= kOpt2AiContent;
        a = WithoutParentheses(a);
    }
    // Printed natively, UPC-E goes through the driver's digit filling first, so the checks below
    // see the filled text.
    if (b.barType == BC_UPCE && !b.asBitmap) {
        std::vector<char> buffer(kMaxBarContent + 4, '\0');
        std::memcpy(buffer.data(), a.data(), std::min<size_t>(a.size(), kMaxBarContent));
        QueryPtr(buffer.data(), DQ_FILL_BUFFER_DIGITS);
        buffer.back() = 0;
        a = buffer.data();
    }
    std::string mask = DlgText(d, IDC_BAR_MASK, kMaskChars);
    if (b.barType == BC_AI_EAN128) mask = WithoutParentheses(mask);
    if (!mask.empty() && In(b.barType, {BC_CODE128, BC_EAN128, BC_AI_EAN128, BC_RSS})) {
        // A "|" over a function code keeps that code in the mask.
        mask = ResolveMaskEscapes(mask, a);
        if (b.barType != BC_AI_EAN128) SetDlgItemTextA(d, IDC_BAR_MASK, ShownMask(mask).c_str());
    }
    Store(b.mask, sizeof b.mask, mask);
    QueryPtr(mask.c_str(), DQ_FIELD_MASK);
    std::string bText = DriverCopy(b.barType, a);
    // With a mask, a driver copy of another length is used for checking and building, but the
    // typed text is what the field keeps as its value.
    const bool storeA = !mask.empty() && bText.size() != a.size();
    const int type = b.barType;
    if (!ValidateBarcodeContent(LibCodeOf(type), bText, b.symbologyOptions)) {
        ShowValueMessage(d, kMessageArgument, kInvalidContentText);
        // The check runs on a scratch copy, so bText stays as the driver returned it.
        std::string probe = bText;
        if (BarTypeNeedsCheck(type, b.checkDigit) && !CheckBarcodeCheckDigit(type, probe, b.symbologyOptions)) {
            // If the check digit is wrong too, a corrected text is shown, but the dialog stays
            // open: the operator has to press OK again, and the checks then run from the start.
            ZeroFillMaskStars(bText, mask);
            AppendBarcodeCheckDigit(type, b.symbologyOptions, bText);
            SetDlgItemTextA(d, IDC_BAR_CONTENT, bText.c_str());
        }
        return false;
    }
    if (type == BC_INTERLEAVED_2OF5) {
        // Interleaved 2 of 5 encodes digits in pairs, so a text such as "12345" does not come out
        // even. Date codes are expanded first because they change the length; an answer of 0 from
        // the warning returns to the dialog.
        std::string expanded = bText;
        ExpandDateCodes(expanded);
        if (expanded.size() % 2 == 1 && RunInterleaveWarning(d, bText) == 0) return false;
    }
    Store(b.name, sizeof b.name, DlgText(d, IDC_BAR_NAME, kStoredNameChars));
    if ((type == BC_ADDON2 || type == BC_ADDON5) && !b.asBitmap) {
        HWND main = GetParent(d);
        // A name beginning with '>' ties the add-on to the main barcode named after it: ">Main"
        // looks for "Main". This needs a driver that supports links and an existing main field.
        // Without the mark, the driver may refuse a lone add-on.
        if (b.name[0] == kLinkMark) {
            if (Query(0, DQ_PRINTER_COUNTER) == 0) return Stay(main, kNoLinkText);
            if (FindEanFieldByName(b.name + 1) < 0) return Stay(main, kNoMainFieldText);
        } else if (Query(0, DQ_REFUSES_UNLINKED_ADDON)) {
            return Stay(main, kUnlinkedAddOnText);
        }
    }
    const char marker = CheckedMarker(d);
    b.marker = marker;
    if (marker == kSourceDatabase) {
        BOOL ok = FALSE;
        const UINT link = GetDlgItemInt(d, IDC_BAR_DBLINK, &ok, FALSE);
        // Links run from 1 to 4: 9 is stored as 4, and an unreadable number as 1.
        b.dbLink = static_cast<std::uint8_t>(ok ? std::clamp<UINT>(link, 1, kMaxDbLink) : 1);
    }
    // A counter must not get here: its parameters occupy the same bytes of the kind data as the
    // head of the source name.
    if (!g.counterMode && (marker == kSourceExpression || marker == kSourceDatabase)) {
        std::string source = DlgText(d, IDC_BAR_SOURCE_LIST, kSourceChars);
        if (marker == kSourceExpression) {
            BOOL ok = FALSE;
            const UINT decimals = GetDlgItemInt(d, IDC_BAR_DECIMALS, &ok, FALSE);
            if (!ok || decimals > kMaxDecimals) {
                DialogShellServices().ShowMessage(d, kMessageArgument, 0, "Invalid number of decimals!");
                return false;
            }
            // Builds the form InitBarcodeDlg reads back: "Total" with two decimals and the point
            // on becomes "Total:2:1".
            source += ":" + std::to_string(decimals) + (Checked(d, IDC_BAR_DECPOINT) ? ":1" : ":0");
        }
        SetFieldSourceName(kKindBarcode, work, source.c_str(), marker == kSourceDatabase ? 1 : 0);
        BOOL ok = FALSE;
        const UINT startPos = GetDlgItemInt(d, IDC_BAR_START, &ok, FALSE);
        // The position is kept in one byte and starts at 1, so 0, 300 or an unreadable entry all
        // become 1.
        BarStartPos(b) = static_cast<std::uint8_t>(ok && startPos > 0 && startPos < 256 ? startPos : 1);
    }
    const int display = TypedDisplayHeight(d);
    // An unreadable height (-1) and 0 both end as 0 and are refused. Settings stored above stay in
    // the working block then; the next OK writes them again.
    const int height = display > 0 ? Host().DisplayToUnit(display) : 0;
    if (height <= 0) return Stay(d, kHeightText);
    b.barHeight = static_cast<std::uint16_t>(height);
    if (a.empty()) return Stay(d, kEmptyText);
    std::string probe = bText;
    if (BarTypeNeedsCheck(type, b.checkDigit) && !CheckBarcodeCheckDigit(type, probe, b.symbologyOptions)) {
        // On yes the corrected text is only shown, and the dialog still stays open, so the
        // operator sees the new digit before confirming it with another OK.
        if (DialogShellServices().AskYesNo(d, kMessageArgument, kCheckDigitText) != IDYES) return false;
        AppendBarcodeCheckDigit(type, b.symbologyOptions, bText);
        // Puts the corrected text over the end of the typed one and keeps what stands before it:
        // with 10 characters typed and 8 in bText, the first 2 stay.
        if (bText.size() <= a.size()) a.replace(a.size() - bText.size(), bText.size(), bText);
        SetBarcodeContentControls(d, mask, a, type, false, true);
        return false;
    }
    // The driver gets the finished block before the field is built from it.
    QueryPtr(&work, DQ_SET_FIELD);
    if (!b.asBitmap) QueryPtr(d, DQ_ADJUST_FIELD_BLOCK);
    const int fixed = BarcodeContentLength(type, "", b.symbologyOptions);
    if (fixed > 0) {
        // Length is judged with date codes expanded, since that is what gets printed. A text that
        // is too short is filled with zeros at its end: 6 characters for a fixed length of 8 get
        // "00".
        std::string expanded = bText;
        ExpandDateCodes(expanded);
        if (static_cast<int>(expanded.size()) > fixed) return Stay(d, kInvalidContentText);
        if (static_cast<int>(bText.size()) < fixed) bText.resize(static_cast<size_t>(fixed), '0');
    }
    if ((type == BC_EAN128 && (b.symbologyOptions & kOpt2AiContent)) || type == BC_RSS) {
        PadBarcodeContent(bText, type, 0, b.symbologyOptions, mask);
    }
    // Must come before BuildBarcodeField, which takes the counter's words from this block.
    if (g.counterMode) StoreCounterBarcodeControls(d, b);
    SetNewBarcodePosition(g.position);
    // Starts as the edited field's index, negative for a new field; BuildBarcodeField may replace
    // it with the index of the built field.
    int index = Model().editedField;
    if (!BuildBarcodeField(Model().editedField, bText, work, g.rotation, g.noPrint, &index,
                           g.counterMode ? kKindCounterBarcode : kKindBarcode))
        return false;
    const std::string stored = storeA ? a : bText;
    Store(b.value, sizeof b.value, stored);
    if (index >= 0) {
        // The field was built from bText, so the value to keep and the flags are written into its
        // record afterwards. The table is unlocked on both paths, before the add-on barcodes are
        // placed.
        FieldRecord* t = FieldTableLock(Model().table);
        if (t && index < Model().slotCount) {
            Store(t[index].kd.barcode.value, sizeof t[index].kd.barcode.value, stored);
            t[index].kd.barcode.flags = b.flags;
        }
        FieldTableUnlock(Model().table);
        FieldLayoutServices().PlaceAddOnBarcodes(index);
    }
    g.lastIndex = index;
    return true;
}

// ---- Commands ----

void Toggle(std::uint8_t& byte, std::uint8_t bit) { byte = static_cast<std::uint8_t>(byte ^ bit); }

void SwitchAsBitmap(HWND d) {
    BarcodeKindData& b = Work();
    // Flipped first, because the helpers below read the setting from the working block.
    b.asBitmap = b.asBitmap ? 0 : 1;
    UpdateKeepSizeControl(d);
    if (b.asBitmap) {
        Enable(d, IDC_BAR_READABLE, true);
        EnableAllBarcodeMenuItems(g.menu);
        UpdateAdvancedButton(d, b.barType);
    } else {
        // Back to native printing, the driver's limits apply again: the block is adjusted, the
        // narrow widths greyed, and menu and dialog put to the driver once more.
        QueryPtr(d, DQ_ADJUST_FIELD_BLOCK);
        if (g.menu)
            for (int id : kNarrowWidths) EnableItem(g.menu, id, false);
        AdjustDialog(d);
    }
    Show(d, IDC_BAR_MIRROR, b.asBitmap != 0);
    Show(d, IDC_BAR_INVERSE, b.asBitmap != 0);
    // After both branches, because switching to bitmap has just enabled the box for whatever type
    // is set.
    if (b.barType == BC_PHARMACODE) Enable(d, IDC_BAR_READABLE, false);
    UpdateQuietZoneControl(d);
    UpdateBarcodeMenus(d, g.menu, g.counterMode);
    if (g.menu) {
        CheckMenuRange(g.menu, IDM_BAR_RATIO_FIRST, IDM_BAR_RATIO_LAST, b.ratio);
        // Asks the state of the current ratio's item, so it has to follow UpdateBarcodeMenus,
        // which sets it.
        SetRatioPopup(d, b.asBitmap || ItemEnabled(g.menu, b.ratio));
    }
}

void Advanced(HWND d) {
    BarcodeKindData& b = Work();
    switch (b.barType) {
    case BC_UPCA: case BC_UPCE: RunUpcAdvancedDialog(d); break;
    case BC_MSI: RunMsiAdvancedDialog(d); break;
    case BC_CODABAR: RunCodabarAdvancedDialog(d); break;
    case BC_ADDON2: case BC_ADDON5:
        // The link dialog gets no name argument, so the typed name is put in the block before it
        // and shown from there afterwards.
        Store(b.name, sizeof b.name, DlgText(d, IDC_BAR_NAME, kNameChars));
        RunAddOnLinkDialog(d);
        SetDlgItemTextA(d, IDC_BAR_NAME, Slot(b.name, sizeof b.name).c_str());
        break;
    case BC_RSS:
        // The variant may have changed, so the mask is set anew; false keeps the typed content.
        if (RunRssAdvancedDialog(d, Checked(d, IDC_BAR_READABLE)) == 1) SetRssContentDefaults(d, false);
        break;
    case BC_AI_EAN128:
        // The dialog leaves its mask in the control with parentheses; the block keeps it without
        // them.
        if (RunAiEan128Dialog(d) == 1) Store(b.mask, sizeof b.mask, WithoutParentheses(DlgText(d, IDC_BAR_MASK, kMaskChars)));
        break;
    default: break;
    }
}

void SpinEdit(HWND d, int id, int delta, int minimum, int maximum) {
    BOOL ok = FALSE;
    int v = static_cast<int>(GetDlgItemInt(d, id, &ok, FALSE));
    // An unreadable edit counts as 0 and is lifted to the minimum. At the limits the value stands
    // still: 255 plus 1 stays 255 for the start position.
    v = std::clamp(v + delta, minimum, maximum);
    SetDlgItemInt(d, id, static_cast<UINT>(v), FALSE);
}

void SpinHeight(HWND d, int delta) {
    const int h = TypedDisplayHeight(d);
    const int next = (h < 0 ? 0 : h) + delta;
    // A step that would go below 4 display units is ignored, so the edit keeps its text.
    if (next >= kMinHeight) SetDlgItemTextA(d, IDC_BAR_HEIGHT, Host().FormatDisplay(next).c_str());
}

// ---- Structured data ----

void ToggleStructuredData(HWND d) {
    BarcodeKindData& b = Work();
    const bool on = Checked(d, IDC_BAR_HIBC);
    // Switching off clears the structure kind too, so a later switch on does not start from an old
    // one.
    b.flags = static_cast<std::uint8_t>(on ? (b.flags | kStructOn) : (b.flags & ~(kStructOn | kStructKindBits)));
    Show(d, IDC_BAR_HIBC_DIALOG, on);
    Enable(d, IDC_BAR_MASK, !on);
}

// The HIBC dialog over this one: its text and mask become the content, the
// field is asked at print time, and it keeps the structure and the
// elements typed then.
void ComposeStructuredData(HWND d) {
    // Hands the dialog a copy of the current settings and takes results over only if it was
    // confirmed, so cancelling changes nothing here.
    BarcodeKindData& b = Work();
    HibcDialogContext c;
    c.barType = b.barType;
    c.structFlags = b.flags;
    c.variable = BarOptionByte(b);
    c.existing = Model().editedField >= 0;
    c.name = DlgText(d, IDC_BAR_NAME, kNameChars);
    c.content = DlgText(d, IDC_BAR_CONTENT, kContentChars);
    HibcDialogResult r;
    if (!RunHibcDialog(d, c, &r)) return;
    b.flags = static_cast<std::uint8_t>((b.flags & ~kStructKindBits) | (r.structFlags & kStructKindBits) | kStructOn);
    // The option byte's fixed-length bit is no element flag: it stays.
    BarOptionByte(b) = static_cast<std::uint8_t>((BarOptionByte(b) & kBarFixedLength) | r.variable);
    b.marker = kSourcePrompted;
    // The buttons are set from code and send no click, so the marker above and the source controls
    // below are set by hand to match.
    for (int id = IDC_BAR_SRC_FIXED; id <= IDC_BAR_SRC_DATABASE; ++id) Check(d, id, id == IDC_BAR_SRC_VARIABLE);
    EnableBarcodeSourceControls(d, false, false);
    Store(b.mask, sizeof b.mask, r.mask);
    SetBarcodeContentControls(d, r.mask, r.data, b.barType, false, true);
}

// A database source needs a server: without one the operator may go back
// to a fixed value. A database value fills no mask and starts at link 1.
bool ChooseDatabaseSource(HWND d) {
    if (!ConfirmDatabaseSource(d)) {
        CheckRadioButton(d, IDC_BAR_SRC_FIXED, IDC_BAR_SRC_DATABASE, IDC_BAR_SRC_FIXED);
        // Button and marker go back together; the caller then continues as if the fixed source had
        // been chosen.
        Work().marker = kSourceFixed;
        return false;
    }
    // Clearing the edits raises notifications that would otherwise reach DataSourceCommand as if
    // the operator had typed.
    g.initialising = true;
    SetDlgItemTextA(d, IDC_BAR_MASK, "");
    std::memset(Work().mask, 0, sizeof Work().mask);
    SetDlgItemInt(d, IDC_BAR_DBLINK, 1, FALSE);
    SetDlgItemTextA(d, IDC_BAR_SOURCE_LIST, "");
    g.initialising = false;
    return true;
}

void BarcodeDlgCommand(HWND d, int id, int notification) {
    // Order matters: the counter's own commands come first, then the data source section, then the
    // menu id ranges, then the single controls. A handler that returns true ends the command.
    BarcodeKindData& b = Work();
    if (g.counterMode && CounterBarcodeCommand(d, id, notification)) return;
    if (!g.counterMode && !g.initialising && DataSourceCommand(kKindBarcode, d, id, notification)) return;
    if (id >= IDM_BAR_TYPE_FIRST && id <= IDM_BAR_TYPE_LAST) {
        if (id != BC_EXTENSION) ChooseType(d, id);
        return;
    }
    if (id >= IDM_BAR_RATIO_FIRST && id <= IDM_BAR_RATIO_LAST) {
        b.ratio = static_cast<std::uint16_t>(id);
        if (g.menu) CheckMenuRange(g.menu, IDM_BAR_RATIO_FIRST, IDM_BAR_RATIO_LAST, id);
        // The odd widths depend on the ratio, so the width menu has to be worked out again.
        UpdateBarcodeMenus(d, g.menu, g.counterMode);
        return;
    }
    if (id >= IDM_BAR_WIDTH_FIRST && id <= IDM_BAR_WIDTH_LAST) {
        b.moduleWidth = static_cast<std::uint16_t>(id);
        if (g.menu) CheckMenuRange(g.menu, IDM_BAR_WIDTH_FIRST, IDM_BAR_WIDTH_LAST, id);
        return;
    }
    switch (id) {
    case IDOK:
        // A refused OK leaves the dialog open with the operator's entries.
        if (OnOk(d)) EndDialog(d, 1);
        return;
    case IDCANCEL:
        EndDialog(d, 0);
        return;
    case IDC_BAR_CHECKDIGIT:
        // The first group may switch its check digit; for other types the value follows from the
        // type. The range test relies on the type ids from Code 128 to Code 93 being consecutive.
        // The box is then set from the stored value, not the other way round.
        if (In(b.barType, {BC_CODABAR, BC_CODE39, BC_INTERLEAVED_2OF5, BC_EAN8, BC_INDUSTRIAL_2OF5, BC_MATRIX_2OF5, BC_MSI}))
            b.checkDigit = b.checkDigit ? 0 : 1;
        else if ((b.barType >= BC_CODE128 && b.barType <= BC_CODE93) || b.barType == BC_CODE39_MOD10 ||
                 b.barType == BC_AI_EAN128 || b.barType == BC_RSS)
            b.checkDigit = 1;
        else
            b.checkDigit = 0;
        Check(d, IDC_BAR_CHECKDIGIT, b.checkDigit != 0);
        return;
    // This and the similar cases flip the stored bit without reading the box. Code that sets one
    // of these boxes must therefore set its bit too, or the two run opposite to each other from
    // then on.
    case IDC_BAR_READABLE: Toggle(b.options, kBarOptReadable); return;
    case IDC_BAR_KEEPSIZE: Toggle(b.options, kBarOptKeepSize); return;
    case IDC_BAR_QUIET: BarQuietZones(b) = BarQuietZones(b) ? 0 : 1; return;
    case IDC_BAR_INVERSE: InverseForcesQuietZones(d); return;
    case IDC_BAR_ALIGN_LEFT: case IDC_BAR_ALIGN_CENTER: case IDC_BAR_ALIGN_RIGHT:
        b.textAlignment = static_cast<std::uint8_t>(id - IDC_BAR_ALIGN_LEFT);
        UpdateAlignmentControls(d, b.barType, CheckedMarker(d), b.textAlignment);
        return;
    case IDC_BAR_FIXED_LENGTH: Toggle(BarOptionByte(b), kBarFixedLength); return;
    case IDC_BAR_LOG: Toggle(BarOptionByte(b), kBarLogData); return;
    case IDC_BAR_FORMAT: case IDC_BAR_FORMAT_INSERT: case IDC_BAR_FORMAT_DELETE:
        // The text dialogs' format controls: the same ids, the same handling.
        FormatCharCommand(d, id);
        return;
    case IDC_BAR_ASBITMAP:
        SwitchAsBitmap(d);
        ShowColourControls(d);
        return;
    case IDC_BAR_COLOR:
        // A counter's colour is a list under the same id; it is read when the content is checked
        // and on OK.
        if (!g.counterMode) ChooseFieldColour(d);
        return;
    case IDC_BAR_AI: b.symbologyOptions = Checked(d, IDC_BAR_AI) ? kOpt2AiContent : 0; return;
    case IDC_BAR_ADVANCED: Advanced(d); return;
    case IDC_BAR_HIBC: ToggleStructuredData(d); return;
    case IDC_BAR_HIBC_DIALOG: ComposeStructuredData(d); return;
    case IDC_BAR_INFO: Host().RunDialog("TEXTFIELDHELP", d, TextFieldHelpDlgProc); return;
    case IDC_BAR_DATES: RunDatesOnControl(d, IDC_BAR_CONTENT, kContentChars); return;
    case IDC_BAR_NOPRINT: g.noPrint = g.noPrint ? 0 : 1; return;
    case IDC_BAR_PREPRINTED:
        // A preprinted field is not printed, so the two settings move together; switching this off
        // also switches "no print" off.
        g.preprinted = !g.preprinted;
        g.noPrint = g.preprinted ? 1 : 0;
        Check(d, IDC_BAR_NOPRINT, g.preprinted);
        ShowColourControls(d);
        return;
    case IDC_BAR_LOCKED: g.locked = !g.locked; return;
    case IDC_BAR_SRC_FIXED: case IDC_BAR_SRC_VARIABLE: case IDC_BAR_SRC_OTHER: case IDC_BAR_SRC_DATABASE:
        // A refused database source has already been set back to fixed, so the rest of the case
        // carries on with that id.
        if (id == IDC_BAR_SRC_DATABASE && notification == BN_CLICKED && !g.counterMode && !ChooseDatabaseSource(d))
            id = IDC_BAR_SRC_FIXED;
        UpdateAlignmentControls(d, b.barType, static_cast<char>(id), b.textAlignment);
        if (g.counterMode) return;
        EnableBarcodeSourceControls(d, id == IDC_BAR_SRC_OTHER, id == IDC_BAR_SRC_DATABASE);
        if (id == IDC_BAR_SRC_OTHER || id == IDC_BAR_SRC_DATABASE) {
            // Read before the list is filled again, so the current text can be passed to it.
            const std::string current = DlgText(d, IDC_BAR_SOURCE_LIST, kSourceChars);
            FillSourceNameList(d, IDC_BAR_SOURCE_LIST, static_cast<char>(id), current.c_str(),
                               static_cast<int>(GetDlgItemInt(d, IDC_BAR_DBLINK, nullptr, FALSE)));
        }
        return;
    case IDC_BAR_MASK:
        // The mask takes effect when its edit loses the focus, not while it is being typed; its
        // '_' places are then filled in the content.
        if (notification == EN_KILLFOCUS) {
            const std::string mask = DlgText(d, IDC_BAR_MASK, kMaskChars);
            Store(b.mask, sizeof b.mask, mask);
            SetBarcodeContentControls(d, mask, DlgText(d, IDC_BAR_CONTENT, kContentChars), b.barType, true, false);
        }
        return;
    case IDC_BAR_CONTENT:
        if (notification == EN_CHANGE) LiveContentCheck(d);
        return;
    default: return;
    }
}

void BarcodeCommandGuard(HWND d, int id, int notification) {
    // A command that opens a message or another dialog can take the focus from the mask edit.
    // Handling that here would rewrite the content in the middle of the outer command.
    if (id == IDC_BAR_MASK && g.nesting > 0) return;
    ++g.nesting;
    BarcodeDlgCommand(d, id, notification);
    --g.nesting;
    // The command may have closed the dialog, hence the window test. The flag keeps the length
    // display's own notifications from counting as input.
    if (!g.initialising && !g.counterMode && IsWindow(d)) {
        g.initialising = true;
        ShowDataLength(d);
        g.initialising = false;
    }
}

}  // namespace

bool BarcodeSizeOffered(int size) {
    // The menu of the program's own templates, built as the dialog builds it.
    HMENU menu = LoadMenuA(GetModuleHandleA(nullptr), kBarcodeMenu);
    // Without a menu to ask, no size is turned down.
    if (!menu) return true;
    // The answer is for the type and ratio now in the working block. No dialog is passed, so only
    // the menu is worked on.
    UpdateBarcodeMenus(nullptr, menu, false);
    const bool offered = ItemEnabled(menu, kWidthIdBase + size);
    DestroyMenu(menu);
    return offered;
}

// 0 stands for no default; new fields then start as Code 39 without a mask.
void SetDefaultBarcodeType(int type) { g.defaultType = type; }
void SetNewBarcodePosition(POINT labelPoint) {
    g.position = labelPoint;
    SetBarcodeInsertionPoint(labelPoint);
}
int LastBarcodeFieldIndex() { return g.lastIndex; }

void PrepareCounterBarcodeDialog(int editedIndex) {
    // Has to come first: it resets counterMode and fills the working block that the counter
    // parameters below are written to.
    PrepareBarcodeDialog(editedIndex);
    g.counterMode = true;
    // A new counter counts up by one, label by label, without options.
    if (editedIndex < 0) SetCounterParams(Work(), CounterParams{});
}

void PrepareBarcodeDialog(int editedIndex) {
    KindData& work = WorkingBlock(kKindBarcode);
    BarcodeKindData& b = work.barcode;
    g.counterMode = false;
    Model().editedField = editedIndex;
    g.lastIndex = -1;
    g.rotation = 0;
    if (editedIndex >= 0) {
        const std::vector<FieldRecord> table = TableCopy();
        if (editedIndex < static_cast<int>(table.size())) {
            const FieldRecord& r = table[static_cast<size_t>(editedIndex)];
            // b refers into work, so the flags read below are those of the field just copied. An
            // index beyond the table leaves the block as it was.
            work = r.kd;
            g.noPrint = r.noPrint;
            g.rotation = r.rotation;
            g.locked = (b.flags & kBarFlagLocked) != 0;
            g.preprinted = (b.flags & kBarFlagPreprinted) != 0;
            g.position = POINT{r.left, r.top};
        }
        return;
    }
    DropLongValueRefs(kKindBarcode, work);
    if (g.defaultType == 0) {
        b.barType = BC_CODE39;
        std::memset(b.mask, 0, sizeof b.mask);
        b.checkDigit = 0;
    } else {
        b.barType = static_cast<std::uint16_t>(g.defaultType);
        // symbologyOptions and textAlignment are among the members this function does not reset,
        // so a new field takes them over from the block's last use, here already for its mask.
        Store(b.mask, sizeof b.mask, DefaultBarcodeMask(g.defaultType, b.symbologyOptions));
        b.checkDigit = In(g.defaultType, {BC_EAN13, BC_EAN8, BC_UPCA, BC_UPCE, BC_ITF, BC_CODE32, BC_CODE39_MOD10}) ? 1 : 0;
    }
    std::memset(b.name, 0, sizeof b.name);
    std::memset(b.value, 0, sizeof b.value);
    b.barHeight = kNewBarHeight;
    b.marker = kSourceFixed;
    b.moduleWidth = kWidthIdDefault;
    b.ratio = kRatio2;
    BarRssTextPoints(b) = kNewRssTextPoints;
    // Replaces the whole byte: readable text on, mirror, inverse and keep size off.
    b.options = kBarOptReadable;
    b.asBitmap = 0;
    BarUpcCheckPos(b) = 0;
    BarUpcSystemPos(b) = 0;
    b.flags = 0;
    g.noPrint = 0;
    g.locked = false;
    g.preprinted = false;
}

INT_PTR CALLBACK BarcodeDlgProc(HWND d, UINT msg, WPARAM wp, LPARAM lp) {
    INT_PTR colour = 0;
    // Colour messages are answered first, and the brush is returned directly, as Windows expects
    // from a dialog procedure for them.
    if (DialogColour(d, msg, wp, lp, kMainScheme, &colour)) return colour;
    switch (msg) {
    case WM_INITDIALOG:
        g.initialising = true;
        // A counter barcode's dialog installs the menu itself.
        if (g.counterMode) {
            // Must precede InitBarcodeDlg, which fills the menu but does not load it in counter
            // mode and returns before it would enlarge the window.
            LoadMenuBar(d);
            GrowByCaption(d);
        }
        InitBarcodeDlg(d);
        g.initialising = false;
        return TRUE;
    case WM_COMMAND:
        BarcodeCommandGuard(d, LOWORD(wp), HIWORD(wp));
        return TRUE;
    case WM_DRAWITEM:
        if (wp != IDC_BAR_COLOR) return FALSE;
        if (g.counterMode)
            ColorComboDrawItem(d, *reinterpret_cast<const DRAWITEMSTRUCT*>(lp),
                               static_cast<int>(DriverColours().size()));
        else
            DrawColorIndexButton(d, *reinterpret_cast<const DRAWITEMSTRUCT*>(lp), IDC_BAR_COLOR, DriverColours(),
                                 BarColourIndex(Work()));
        return TRUE;
    case WM_MEASUREITEM:
        return ColorComboMeasureItem(d, *reinterpret_cast<MEASUREITEMSTRUCT*>(lp)) ? TRUE : FALSE;
    case WM_NOTIFY: {
        const NMHDR* h = reinterpret_cast<const NMHDR*>(lp);
        if (h && h->code == UDN_DELTAPOS) {
            // The arrow's direction is reversed: a negative iDelta raises the edit. Its size is
            // ignored, so a step is one unit.
            const int delta = reinterpret_cast<const NMUPDOWN*>(lp)->iDelta < 0 ? 1 : -1;
            switch (h->idFrom) {
            case IDC_BAR_HEIGHT_SPIN: SpinHeight(d, delta); break;
            case IDC_BAR_START_SPIN: SpinEdit(d, IDC_BAR_START, delta, 1, 255); break;
            case IDC_BAR_DECIMALS_SPIN: SpinEdit(d, IDC_BAR_DECIMALS, delta, 0, kMaxDecimals); break;
            case IDC_BAR_DBLINK_SPIN: SpinEdit(d, IDC_BAR_DBLINK, delta, 1, kMaxDbLink); break;
            // Arrows without a case here, such as the counter's group and step, go on to change
            // their own edits.
            default: return FALSE;
            }
            // A non-zero result forbids the position change, so the arrows do not run into the end
            // of their range. A dialog procedure has to return it through DWLP_MSGRESULT.
            SetWindowLongPtrA(d, DWLP_MSGRESULT, 1);  // the control's own position stays
            return TRUE;
        }
        return FALSE;
    }
    case WM_DESTROY:
        // Windows destroys a menu still attached to a window, so it is detached before
        // DestroyMenu. The handle is then zeroed because the helpers test it, and the current
        // field is reset so that it does not outlast the dialog.
        SetMenu(d, nullptr);
        if (g.menu) DestroyMenu(g.menu);
        g.menu = nullptr;
        SetCurrentBarcodeField(nullptr);
        return FALSE;
    default:
        return FALSE;
    }
}

}  // namespace tg
