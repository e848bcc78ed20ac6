// The single-line and multi-line text field dialogs. Both edit the kind's
// working attribute block and change the field table only on OK, under
// one outermost table lock, so that a dialog's change is one undo step.
#include <windows.h>

#include <commctrl.h>
#include <commdlg.h>

#include <cstdio>
#include <cstring>

#include "dialog_common.h"
#include "labfield.h"
#include "text_dialog_common.h"
#include "tg_colour_choice.h"
#include "tg_date_dialogs.h"
#include "tg_common.h"
#include "tg_date_macros.h"
#include "tg_db_sources.h"
#include "tg_field_dialogs.h"
#include "tg_font_sizes.h"
#include "tg_kind_layout.h"
#include "tg_paragraphs.h"
#include "tg_references.h"
#include "tg_seam.h"
#include "tg_text_dialog_res.h"
#include "tg_paragraph_file.h"
#include "tg_text_style.h"
#include "tg_values_model.h"

namespace tg {
namespace {

// Runs the modal dialogs that create or edit one text field, single-line or multi-line.
// RunTextFieldDialog puts the field index, negative for a new field, into the shared state. The
// dialog procedure then fills the kind's working block from the record or from defaults, and the
// commands change that block. OK checks the controls, measures the text and then writes the record
// and its Windows font; a failed check leaves the dialog open. Both dialogs use the same state
// object, so one must end before the other starts.
Seam<TextDialogShell> g_textShell{"TextDialogShell"};
// One instance serves both dialogs and the helpers that reach it through TextDialogs(). The chosen
// face and the two template flags outlive a dialog, which is how the next new text can start with
// the font of the last one.
TextDialogState g_state;

constexpr int kMinDefaultPoints = 8;
constexpr int kPointRuleNumerator = 22, kPointRuleDenominator = 2500;
constexpr int kMinPointsSpin = 2, kMaxPointsSpin = 999;
constexpr int kMaxDecimals = 15;
constexpr int kMaxDbLink = 4;
constexpr int kDatesDataChars = 77;  // of the data that goes to DATES
constexpr int kMaxStartPosition = 255;
constexpr int kMaxLineSpacing = 255;
constexpr int kMirrorText = 20072;
constexpr int kMultiSourceChars = 300;
constexpr int kFaceChars = kTextFaceChars;
// The one line whose height comes from the sample letter; PitchLines subtracts it from the line
// count.
constexpr int kOneLetterHeight = 1;
constexpr char kOneLetter[] = "A";
constexpr int kRecalcText = 1;     // the value engine's text mode
constexpr int kScalableAlign = 2;  // query 57 above 1: the font can be aligned

// Language texts of the dialogs' controls.
const DialogTextItem kSingleTexts[] = {
    {0, 5100},         {IDC_TXT_FIXED, 5104},     {IDC_TXT_VARIABLE, 5105},   {IDC_TXT_OTHER, 5106},
    {IDC_TXT_DATABASE, 5107}, {IDC_TXT_DISABLEPRINT, 5108}, {IDC_TXT_INVERSE, 5109}, {IDC_TXT_INFO, 5110},
    {IDC_TXT_GETDATA, 5114}, {IDC_TXT_FIT, 5116},     {IDC_TXT_LEFT, 5117},       {IDC_TXT_CENTER, 5118},
    {IDC_TXT_RIGHT, 5119},  {IDC_TXT_ALIGNGROUP, 5120}, {IDC_TXT_POINTS, 5121},  {IDC_TXT_DATES, 5122},
    {IDC_TXT_AUTOUNDERLINE, 5123}, {IDC_TXT_FIXEDLENGTH, 5124}, {IDC_TXT_USEFORMAT, 5125},
    {IDC_TXT_LOGDATA, 5133}, {IDC_TXT_BACKLABEL, 5135}, {IDC_TXT_TRANSPARENT, 5136},
    {IDC_TXT_LOCKED, 20025}, {IDC_TXT_PREPRINTED, 20026}, {IDOK, 20040},      {IDCANCEL, 20041},
};
const DialogTextItem kMultiTexts[] = {
    {IDC_TXT_FIXED, 5104},  {IDC_TXT_OTHER, 5106},   {IDC_TXT_DATABASE, 5107}, {IDC_TXT_DISABLEPRINT, 5108},
    {IDC_TXT_INVERSE, 5109}, {IDC_TXT_LEFT, 5117},   {IDC_TXT_CENTER, 5118},  {IDC_TXT_RIGHT, 5119},
    {IDC_TXT_ALIGNGROUP, 5120}, {IDC_TXT_POINTS, 5121}, {IDC_TXT_BACKLABEL, 5135}, {IDC_TXT_TRANSPARENT, 5136},
    {IDC_TXT_IMPORT, 20075}, {IDC_TXT_DBSETUP, 20074}, {IDC_TXT_LOCKED, 20025}, {IDC_TXT_PREPRINTED, 20026},
    {IDOK, 20040},          {IDCANCEL, 20041},
};

template <std::size_t N>
void LocaliseTable(HWND dialog, const DialogTextItem (&table)[N]) {
    // The table's length is deduced from the array, so entries can be added without a count to
    // keep in step.
    Localise(dialog, table, static_cast<int>(N));
}

// A value or mask slot of the working block: at most 77 characters.
void SetSlot(char* slot, std::size_t size, const std::string& text) {
    // Clearing first leaves zeros behind a shorter text, and copying at most size - 1 bytes keeps
    // a closing zero behind a long one. In a slot of 78 bytes a text of 90 characters is cut to
    // 77, without any report to the caller.
    std::memset(slot, 0, size);
    std::memcpy(slot, text.data(), text.size() < size - 1 ? text.size() : size - 1);
}

// A reference into the shared block, not a copy: what a command handler writes through it is what
// OK later stores.
TextKindData& Single() { return WorkingBlock(kKindText).text; }
MultiTextKindData& Multi() { return WorkingBlock(kKindMultiText).multi; }
// Reaches multi-line bytes that have no named member, by their offset into the raw kind data. The
// offset is not checked, so pass one of the named offset constants.
std::uint8_t& MultiByte(std::size_t at) { return WorkingBlock(kKindMultiText).raw[at]; }

void SetSpinRange(HWND dialog, int spin, int low, int high) {
    // A dialog whose template lacks the spin control is left alone.
    if (HWND s = GetDlgItem(dialog, spin)) SendMessageA(s, UDM_SETRANGE32, static_cast<WPARAM>(low), high);
}

// GetDlgItemInt gives 0 for an empty or unreadable box, so the result alone cannot tell an entered
// 0 from a bad entry. Callers have to look at ok before they trust the number.
int ReadInt(HWND dialog, int id, bool* ok) {
    BOOL good = FALSE;
    const int v = static_cast<int>(GetDlgItemInt(dialog, id, &good, TRUE));
    *ok = good != 0;
    return v;
}

void LoadMenuBar(HWND dialog) {
    TextDialogState& st = g_state;
    st.menuBar = LoadMenuA(TextDialogShellServices().Instance(), "MENU_TEXT");
    if (!st.menuBar) return;
    // The popup menus are looked up by position relative to this offset, so it starts again at 0
    // for a freshly loaded bar.
    st.fontMenuOffset = 0;
    LocalizeTextMenu(st.menuBar);
    SetMenu(dialog, st.menuBar);
}

void RemoveMenuBar(HWND dialog) {
    // Detaching comes first: a window destroys the menu that is still attached to it, and the menu
    // must not be destroyed twice.
    SetMenu(dialog, nullptr);
    DestroyDialogMenu();
}

void GrowAndCentre(HWND dialog) {
    RECT r;
    GetWindowRect(dialog, &r);
    const int w = r.right - r.left, h = r.bottom - r.top + GetSystemMetrics(SM_CYCAPTION);
    RECT work{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    // Half of the spare room goes on either side. With a work area that starts at 0 and is 1040
    // high, a dialog 600 high after growing gets its top at (1040 - 600) / 2 = 220. A dialog
    // higher than the work area gets a negative offset and starts above it.
    MoveWindow(dialog, work.left + (work.right - work.left - w) / 2, work.top + (work.bottom - work.top - h) / 2, w,
               h, TRUE);
}

void SetDialogFont(HWND dialog, int id) {
    if (HFONT f = TextDialogShellServices().DialogFont())
        SendDlgItemMessageA(dialog, id, WM_SETFONT, reinterpret_cast<WPARAM>(f), TRUE);
}

int DriverWhiteIndex() { return TextDialogShellServices().WhiteColourIndex(); }

// The driver's colours of the current face: its drawing colours for a
// Windows face, its printer colours otherwise.
std::vector<COLORREF> TextColours() { return DriverColourTable(HasWindowsFont() ? 1 : 0); }

// The text colour is a named member for single-line text but a raw byte for multi-line text. Going
// through this function keeps the colour code free of that difference.
std::uint8_t& TextColourIndex() { return g_state.textDialogKind == 0 ? Single().dialogColour : MultiByte(kMultiTextColour); }
std::uint8_t& BackgroundColourIndex() {
    return g_state.textDialogKind == 0 ? Single().colourIndex : Multi().colourIndex;
}
// The reference points into the block of the dialog kind in force, so textDialogKind must be set
// before a colour button is drawn or handled. Both dialog procedures set it ahead of their message
// switch.
std::uint8_t& ColourIndexOf(int button) {
    return button == IDC_TXT_COLOUR ? TextColourIndex() : BackgroundColourIndex();
}

// The colour buttons choose among the driver's colours.
void ChooseButtonColour(HWND dialog, int button) {
    // A counter's colour does not come from these buttons, so a command for them changes nothing
    // in that mode.
    if (g_state.counterTextMode) return;
    const int chosen = TextDialogShellServices().ChooseColour(dialog, TextColours(), ColourIndexOf(button));
    // A negative answer means that no colour was chosen; the block keeps its old index.
    if (chosen < 0) return;
    ColourIndexOf(button) = static_cast<std::uint8_t>(chosen);
    InvalidateRect(GetDlgItem(dialog, button), nullptr, TRUE);
}

bool DrawColourButtonItem(HWND dialog, const DRAWITEMSTRUCT& item) {
    // False for other owner-drawn controls lets the dialog procedure report the message as not
    // handled.
    if (item.CtlID != IDC_TXT_COLOUR && item.CtlID != IDC_TXT_BACKCOLOUR) return false;
    DrawColorIndexButton(dialog, item, static_cast<int>(item.CtlID), TextColours(),
                         ColourIndexOf(static_cast<int>(item.CtlID)));
    return true;
}

void ShowColourControls(HWND dialog) {
    // There is something to choose only from two colours up. With an empty table or a single
    // colour the buttons and the background label are hidden.
    const bool colours = TextColours().size() >= 2;
    for (int id : {IDC_TXT_COLOUR, IDC_TXT_BACKCOLOUR, IDC_TXT_BACKLABEL}) ShowItemIf(dialog, id, colours);
    for (int id : {IDC_TXT_COLOUR, IDC_TXT_BACKCOLOUR}) InvalidateRect(GetDlgItem(dialog, id), nullptr, TRUE);
    // Transparency needs three things at once: a choice of colours, a Windows face and the
    // driver's capability bit. The face can change while the dialog is open, so the answer is
    // worked out again on each call.
    const bool transparentAllowed =
        colours && HasWindowsFont() && (Query(0, kDqCapabilities2) & static_cast<int>(kCaps2Transparent)) != 0;
    ShowItemIf(dialog, IDC_TXT_TRANSPARENT, transparentAllowed);
    std::uint8_t& options = g_state.textDialogKind == 0 ? Single().options : MultiByte(kMultiOptions);
    // The bit is dropped from the working block and not just hidden, because OK would otherwise
    // still act on it and replace the background colour. Going back to a Windows face later does
    // not set it again.
    if (!transparentAllowed) options &= static_cast<std::uint8_t>(~kOptionTransparent);
    Check(dialog, IDC_TXT_TRANSPARENT, (options & kOptionTransparent) != 0);
}

void CheckMarker(HWND dialog, char marker, int last) {
    // The marker byte doubles as the id of its radio button, so it is checked directly when it
    // lies between IDC_TXT_FIXED and last. Any other value falls back to the fixed radio. The
    // casts matter because a plain char can be negative from 128 up and would then fail the
    // comparison.
    CheckRadioButton(dialog, IDC_TXT_FIXED, last, static_cast<unsigned char>(marker) >= IDC_TXT_FIXED &&
                                                          static_cast<unsigned char>(marker) <= last
                                                      ? static_cast<unsigned char>(marker)
                                                      : IDC_TXT_FIXED);
}

int AlignmentRadio(HWND dialog) {
    // Whatever is not centre or right counts as left, so a group without a checked button also
    // gives a valid alignment.
    if (Checked(dialog, IDC_TXT_CENTER)) return kAlignCentre;
    if (Checked(dialog, IDC_TXT_RIGHT)) return kAlignRight;
    return kAlignLeft;
}

void ShowData(HWND dialog) {
    const TextKindData& t = Single();
    // The format characters go to the control before the value, so that the value arrives in a box
    // that already has its mask. The handler for leaving the mask box keeps the same order.
    SetFormatCharsOnControl(dialog, IDC_TXT_DATA, FieldSlotText(t.mask, sizeof t.mask).c_str());
    SetDlgItemTextA(dialog, IDC_TXT_DATA, FieldSlotText(t.value, sizeof t.value).c_str());
}

void RefreshTextPreview(HWND dialog) {
    const TextWords w = CurrentTextWords();
    ShowFontPreview(dialog, HasWindowsFont() ? 1 : 0, g_state.chosenWindowsFont.c_str(), *w.style,
                    g_state.textDialogKind);
}

// The default font of a new text: the driver's, else Arial in points.
void NewTextFont(std::int16_t& font, std::uint16_t& width, std::uint16_t& height, std::uint16_t& spacing,
                 std::uint8_t& flags) {
    font = static_cast<std::int16_t>(Query(0, kDqDefaultFont));
    // The spacing word carries its number on top of a base of 400: a driver default of 3 is stored
    // as 403, and a default of 0 as 400.
    spacing = static_cast<std::uint16_t>(kSpacingWordBase + GetDriverFontDefault(0, font));
    // A number other than 0 is a printer font. A Windows or scalable font starts with the default
    // character height and a width worked out from it, while the rest start with fixed width and
    // height words. Number 0 goes on to the Windows face below.
    if (font) {
        if (IsWindowsOrScalableFont(font)) {
            height = DefaultCharHeight();
            width = DefaultCharWidth(height);
        } else {
            width = kNewPrinterFontWidth;
            height = kNewPrinterFontHeight;
        }
        return;
    }
    g_state.chosenWindowsFont = "Arial";
    flags |= kTextFlagPoints;
    // The size follows the label height: 22/2500 of it, rounded to the nearest point. A height of
    // 1000 gives 8.8 and so 9 points; a height of 500 gives 4.4 and so 4, which is then raised to
    // the minimum of 8.
    int points = MulDiv(kPointRuleNumerator, Model().settings.height, kPointRuleDenominator);
    if (points < kMinDefaultPoints) points = kMinDefaultPoints;
    // A size in points takes three words together: the height holds the points, the width is
    // marked absolute and the spacing is the bare base. SingleLineOk and MultiLineOk write the
    // same three, so a change here belongs there too.
    height = PointsHeightWord(points);
    width = kFontSizeAbsolute;
    spacing = kSpacingWordBase;
}

std::uint8_t DialogBits(std::uint8_t noPrint, std::uint8_t state, std::uint8_t inverseFlags) {
    // Collects flags that a record keeps in three places (its print flag, the state byte and the
    // text flags) into the dialog's one set of bits. The record's bits and the dialog's bits are
    // separate sets, so each is translated by itself, and the OK functions translate them back.
    std::uint8_t b = 0;
    if (noPrint) b |= kDlgNoPrint;
    if (state & kStatePreprinted) b |= kDlgPreprinted;
    if (state & kStateLocked) b |= kDlgLocked;
    if (state & kStateAutoUnderline) b |= kDlgAutoUnderline;
    if (inverseFlags & kTextFlagInverse) b |= kDlgInverse;
    return b;
}

// Flips the remembered bit without looking at the check box. Box and bit must therefore have
// started in step, which StatusChecks sees to during set-up.
void Toggle(std::uint8_t bit) { g_state.flags.bits ^= bit; }
bool Has(std::uint8_t bit) { return (g_state.flags.bits & bit) != 0; }

void StatusChecks(HWND dialog) {
    Check(dialog, IDC_TXT_DISABLEPRINT, Has(kDlgNoPrint));
    Check(dialog, IDC_TXT_PREPRINTED, Has(kDlgPreprinted));
    Check(dialog, IDC_TXT_LOCKED, Has(kDlgLocked));
    Check(dialog, IDC_TXT_AUTOUNDERLINE, Has(kDlgAutoUnderline));
}

bool StatusCommand(HWND dialog, int id) {
    switch (id) {
    case IDC_TXT_DISABLEPRINT: Toggle(kDlgNoPrint); return true;
    case IDC_TXT_PREPRINTED:
        Toggle(kDlgPreprinted);
        // Preprinted takes no-print along with it: switching it on sets no-print, and switching it
        // off clears no-print even if the user had set that by hand before. The other box is then
        // updated here, because the click did not touch it.
        if (Has(kDlgPreprinted)) g_state.flags.bits |= kDlgNoPrint;
        else g_state.flags.bits &= static_cast<std::uint8_t>(~kDlgNoPrint);
        Check(dialog, IDC_TXT_DISABLEPRINT, Has(kDlgNoPrint));
        ShowColourControls(dialog);
        return true;
    case IDC_TXT_LOCKED: Toggle(kDlgLocked); return true;
    case IDC_TXT_INVERSE: Toggle(kDlgInverse); return true;
    case IDC_TXT_COLOUR:
    case IDC_TXT_BACKCOLOUR: ChooseButtonColour(dialog, id); return true;
    default: return false;
    }
}

// The upper-case and double-byte rules of the driver's printer font.
bool DoubleByteRefuses(HWND dialog, int font, const std::string& text) {
    // The rule applies when the driver asks for the check and the font is double-byte. One letter
    // from a to z is then enough: "ABC 12" passes, while "ABc 12" shows the message and returns
    // true, which makes OK keep the dialog open.
    if (!(DriverCaps() & kCapsDoubleByteCheck) || !Query(font, kDqDoubleByteFont)) return false;
    for (unsigned char c : text)
        if (c >= 'a' && c <= 'z') {
            ShowValueMessage(dialog, kMessageArgument, kTextUpperCaseOnly);
            return true;
        }
    return false;
}

// Measures a text on the main window in the real-size mapping.
// With a line pitch, the lines after the first stand that far apart.
void PitchLines(HDC dc, const KindData& kd, int lineCount, int rotation, const char* face, SIZE* size) {
    const MultiTextKindData& m = kd.multi;
    // A pitch of 0 means that no fixed pitch is set, and the height measured before stays as it
    // is.
    if (!kd.raw[kMultiLinePitch]) return;
    SIZE one{};
    MeasureStyledText(dc, m.fontNumber, m.widthSize, m.heightSize, m.style, &one, kOneLetter, m.driverSizeCode,
                      rotation, face);
    // Each line after the first adds one pitch, and one letter height is added for the remaining
    // line. Three lines at a pitch of 50 with a letter 40 high give 2 * 50 + 40 = 140. This
    // replaces the measured height; the width is not touched.
    size->cy = (lineCount - kOneLetterHeight) * kd.raw[kMultiLinePitch] + one.cy;
}

// Borrows the main window's device context for the length of a block and puts it back at the end,
// on early returns too. While an instance lives, the measuring count is raised and the label
// mapping for real size is in force. Copying is ruled out, since a second destructor would release
// the same context again.
class Measuring {
public:
    Measuring() : window_(TextDialogShellServices().MainWindow()), dc_(GetDC(window_)) {
        ++GetTextStyleOptions().measuring;
        // Saved before the mapping is set, so that the destructor can bring back the context as it
        // was borrowed.
        saved_ = SaveDC(dc_);
        TextMeasureServices().SetLabelMapping(dc_, kViewRealSize);
    }
    ~Measuring() {
        // Restoring has to come before releasing, as the handle must not be used once it has been
        // released.
        RestoreDC(dc_, saved_);
        ReleaseDC(window_, dc_);
        --GetTextStyleOptions().measuring;
    }
    HDC dc() const { return dc_; }
    Measuring(const Measuring&) = delete;
    Measuring& operator=(const Measuring&) = delete;

private:
    // The order of these members counts: they are initialised in the order of declaration, and
    // GetDC needs window_ to be set already.
    HWND window_;
    HDC dc_;
    int saved_;
};

// An outermost table lock held from construction (or from Begin, when the
// label had no table yet) to End or destruction: everything changed
// meanwhile is one undo step.
class OneUndoStep {
public:
    OneUndoStep() { Begin(); }
    ~OneUndoStep() { End(); }
    void Begin() {
        // held_ is set only when the lock was obtained, so a second Begin takes no second lock and
        // a second End releases nothing. Without a table Begin does nothing and may be called
        // again once there is one.
        if (!held_ && Model().table) held_ = FieldTableLock(Model().table) != nullptr;
    }
    void End() {
        if (held_) FieldTableUnlock(Model().table);
        held_ = false;
    }
    OneUndoStep(const OneUndoStep&) = delete;
    OneUndoStep& operator=(const OneUndoStep&) = delete;

private:
    // True while this object has a lock to give back; it keeps locks and unlocks in pairs.
    bool held_ = false;
};

// The chosen Windows face as the field's font override, or none.
void SetWindowsFontOf(int index) {
    // A negative index stands for no field and is passed over. An empty face clears the override,
    // so a field changed to a printer font does not keep its former Windows face.
    if (index < 0) return;
    if (HasWindowsFont()) SetFieldFontOverride(index, g_state.chosenWindowsFont.c_str());
    else ClearFieldFontOverride(index);
}

void EndTextDialog(HWND dialog, INT_PTR result, bool multi) {
    ReleasePreviewFont(dialog);
    // In counter-text mode the bar belongs to CounterTextDlgProc, which takes it off on
    // WM_DESTROY.
    if (!g_state.counterTextMode) RemoveMenuBar(dialog);
    if (multi && g_state.savedEditProc) {
        // The edit control gets its own window procedure back while it still exists. Clearing the
        // pointer afterwards marks the control as restored, and the next dialog saves a new one.
        SetWindowLongPtrA(GetDlgItem(dialog, IDC_TXT_DATA), GWLP_WNDPROC,
                          reinterpret_cast<LONG_PTR>(g_state.savedEditProc));
        g_state.savedEditProc = nullptr;
    }
    EndDialog(dialog, result);
}

// ---- Single-line OK ----

bool SingleLineOk(HWND dialog) {
    // The controls are copied into the working block step by step, and a check that fails returns
    // false with the earlier steps left in the block. The field table is not touched before
    // ApplyTextFieldToLabel, so the user can correct the entry and press OK again.
    TextDialogState& st = g_state;
    TextKindData& t = Single();
    KindData& kd = WorkingBlock(kKindText);
    // These three bits are cleared together and set again from the dialog's bits. The other bits
    // of the byte, such as the colour and UTF-8 marks, pass through unchanged.
    t.attributes = static_cast<std::uint8_t>(t.attributes & ~(kStatePreprinted | kStateLocked | kStateAutoUnderline));
    if (Has(kDlgPreprinted)) t.attributes |= kStatePreprinted;
    if (Has(kDlgLocked)) {
        t.attributes |= kStateLocked;
        TextDialogShellServices().ClearSelection();
    }
    if (Has(kDlgAutoUnderline)) t.attributes |= kStateAutoUnderline;
    if (GetDlgItem(dialog, IDC_TXT_MIRROR)) SetFieldMirrored(kd, kKindText, Checked(dialog, IDC_TXT_MIRROR));
    // For a counter this box is disabled and was not filled from the record during set-up, so
    // reading it would overwrite the stored bit with a meaningless state.
    if (GetDlgItem(dialog, IDC_TXT_UTF8) && !st.counterTextMode) {
        if (Checked(dialog, IDC_TXT_UTF8)) t.attributes |= kStateUtf8;
        else t.attributes &= static_cast<std::uint8_t>(~kStateUtf8);
    }
    Query(t.dialogColour, kDqSetColour);
    const std::string data = DlgText(dialog, IDC_TXT_DATA, kMaxDataChars);
    // With sizes in points the edit box decides, and the width and spacing take the same words as
    // in NewTextFont. An entry that is empty, not a number or below kMinAcceptedPoints beeps and
    // keeps the dialog open.
    if (t.flags & kTextFlagPoints) {
        bool ok = false;
        const int points = ReadInt(dialog, IDC_TXT_POINTSIZE, &ok);
        if (!ok || points < kMinAcceptedPoints) {
            Beep();
            return false;
        }
        t.heightSize = PointsHeightWord(points);
        t.widthSize = kFontSizeAbsolute;
        t.driverSizeCode = kSpacingWordBase;
    }
    const char marker = CheckedMarker(dialog, false);
    t.marker = marker;
    if (marker == kSourceDatabase) {
        bool ok = false;
        const int link = ReadInt(dialog, IDC_TXT_DBLINK, &ok);
        // A link outside 1 to 4, or an unreadable entry, becomes link 1: an entry of 7 is stored
        // as 1, not as the nearest limit of 4.
        t.dbLink = static_cast<std::uint8_t>(ok && link >= 1 && link <= kMaxDbLink ? link : 1);
    }
    std::string source;
    // A counter keeps its own parameters where a linked text keeps its source.
    if (!st.counterTextMode && (marker == kSourceExpression || marker == kSourceDatabase)) {
        source = DlgText(dialog, IDC_TXT_SOURCELIST, kSourceListChars);
        if (marker == kSourceExpression) {
            bool ok = false;
            // This read only finds out whether the box holds a number at all; the value used comes
            // from ClampDecimalsEntry. The decimals then follow the source name after a colon, so
            // "price" with 2 decimals is stored as "price:2". InitSingleLineTextDlg takes the two
            // apart again.
            ReadInt(dialog, IDC_TXT_DECIMALS, &ok);
            const int decimals = ClampDecimalsEntry(dialog, IDC_TXT_DECIMALS);
            if (!ok) {
                ShowValueMessage(dialog, kMessageArgument, 0, "Invalid number of decimals!");
                return false;
            }
            source += ":" + std::to_string(decimals);
        }
        SetFieldSourceName(kKindText, kd, source.c_str(), marker == kSourceDatabase ? 1 : 0);
        bool ok = false;
        const int start = ReadInt(dialog, IDC_TXT_STARTPOS, &ok);
        // Position 1 is the lowest, so 0, a negative number or an unreadable entry is stored as 1.
        kd.raw[kTextStartPosition] = static_cast<std::uint8_t>(ok && start > 0 ? start : 1);
    }
    const std::string name = DlgText(dialog, IDC_TXT_NAME, kMaxNameChars);
    // The slot is cleared first, so a shorter name leaves no characters of the old one behind.
    std::memset(t.name, 0, sizeof t.name);
    std::memcpy(t.name, name.data(), name.size());
    std::string mask = DlgText(dialog, IDC_TXT_MASK, kMaxMaskChars);
    if (data.empty()) {
        ShowValueMessage(dialog, kMessageArgument, kTextNoText);
        return false;
    }
    // For an expression source that contains "*$", thirty asterisks replace whatever the mask box
    // holds. The step has to stand between reading the box and filling the slot.
    if (marker == kSourceExpression && source.find("*$") != std::string::npos) mask.assign(30, '*');
    SetSlot(t.mask, sizeof t.mask, mask);
    t.alignment = static_cast<std::uint16_t>(AlignmentRadio(dialog));
    if (!(t.fontNumber == 0 && Checked(dialog, IDC_TXT_FIT))) t.flags &= static_cast<std::uint8_t>(~kTextFlagFit);
    if (DoubleByteRefuses(dialog, t.fontNumber, data)) return false;
    if (Has(kDlgInverse)) t.flags |= kTextFlagInverse;
    else t.flags &= static_cast<std::uint8_t>(~kTextFlagInverse);
    if (t.options & kOptionTransparent) {
        const int white = DriverWhiteIndex();
        // A transparent text gets the driver's white as its background index, or 0 if the text
        // itself has that colour. With white at index 7, a text of colour 2 gets background 7 and
        // a text of colour 7 gets 0.
        t.colourIndex = static_cast<std::uint8_t>(white == t.dialogColour ? 0 : white);
    }
    // Stays -1 unless ApplyTextFieldToLabel reports a field, and SetWindowsFontOf passes over a
    // negative index.
    int index = -1;
    const std::uint8_t noPrint = Has(kDlgNoPrint) ? 1 : 0;
    // The field and its Windows font change as one undo step.
    OneUndoStep step;
    if (!ApplyTextFieldToLabel(st.editedFieldIndex, data.c_str(), kd, st.flags.rotation, noPrint, &index,
                               st.chosenWindowsFont.c_str()))
        return false;
    // On a label without a table the constructor could take no lock. The call above may have added
    // the first field, so the lock is tried again before the font is set; if it is already held,
    // this does nothing.
    step.Begin();
    SetWindowsFontOf(st.editedFieldIndex >= 0 ? st.editedFieldIndex : index);
    return true;
}

// ---- Multi-line OK ----

bool MultiLineOk(HWND dialog) {
    // Goes through the same stages as SingleLineOk, but the text does not live in the kind data:
    // it goes into a global memory block whose key the record stores. That block is allocated
    // after the checks and the measuring, so a refused entry leaves no memory behind.
    TextDialogState& st = g_state;
    MultiTextKindData& m = Multi();
    KindData& kd = WorkingBlock(kKindMultiText);
    Query(MultiByte(kMultiTextColour), kDqSetColour);
    if (m.flags & kTextFlagPoints) {
        bool ok = false;
        const int points = ReadInt(dialog, IDC_TXT_POINTSIZE, &ok);
        if (!ok || points < kMinAcceptedPoints) {
            Beep();
            return false;
        }
        m.heightSize = PointsHeightWord(points);
        m.widthSize = kFontSizeAbsolute;
        m.driverSizeCode = kSpacingWordBase;
    }
    m.attributes = static_cast<std::uint8_t>(m.attributes & ~(kStatePreprinted | kStateLocked | kStateAutoUnderline));
    if (Has(kDlgLocked)) m.attributes |= kStateLocked;
    if (Has(kDlgPreprinted)) m.attributes |= kStatePreprinted;
    if (Has(kDlgAutoUnderline)) m.attributes |= kStateAutoUnderline;
    SetFieldMirrored(kd, kKindMultiText, Checked(dialog, IDC_TXT_MIRROR));
    bool ok = false;
    const int spacing = ReadInt(dialog, IDC_TXT_LINESPACING, &ok);
    // The pitch has a single byte. Entries from 1 to 255 are stored as they are; an empty box, 0
    // or 300 gives 0, which PitchLines takes as no fixed pitch.
    kd.raw[kMultiLinePitch] = static_cast<std::uint8_t>(ok && spacing > 0 && spacing <= kMaxLineSpacing ? spacing : 0);
    const std::uint32_t tabs = st.openingTabMask ? st.openingTabMask : MaskFromRuler(st.rulerFlags);
    // Copied bytewise, because the offset into the raw data need not be aligned for a 32-bit word.
    std::memcpy(kd.raw + kMultiTabStops, &tabs, sizeof tabs);
    // Tab stops and inverse rule each other out, and the tabs win. The dialog bit is cleared here,
    // ahead of the step below that copies it into the flags.
    if (tabs) st.flags.bits &= static_cast<std::uint8_t>(~kDlgInverse);
    const std::string name = DlgText(dialog, IDC_TXT_NAME, kMultiNameChars);
    std::memset(m.name, 0, sizeof m.name);
    std::memcpy(m.name, name.data(), name.size());
    HWND edit = GetDlgItem(dialog, IDC_TXT_DATA);
    const int lines = static_cast<int>(SendMessageA(edit, EM_GETLINECOUNT, 0, 0));
    std::string text = GetMultiLineEditText(dialog, IDC_TXT_DATA, lines);
    if (text.empty()) {
        ShowValueMessage(dialog, kMessageArgument, kTextNoText);
        return false;
    }
    // Upper-casing comes before the double-byte check, so with a font that has both properties
    // lower-case letters outside the date codes are converted instead of refused.
    if (m.fontNumber && Query(m.fontNumber, kDqUppercaseFont))
        ModelFormulaServices().UppercaseOutsideDateCodes(text.data());
    if (DoubleByteRefuses(dialog, m.fontNumber, text)) return false;
    if (Has(kDlgInverse)) m.flags |= kTextFlagInverse;
    else m.flags &= static_cast<std::uint8_t>(~kTextFlagInverse);
    const int lineCount = CountTextLines(text.c_str());
    SIZE size{};
    {
        Measuring measuring;
        std::uint16_t width = m.widthSize, height = m.heightSize;
        // The driver may alter the wanted size, so the fitted numbers go back into the block
        // before the text is measured. The rectangle and the stored field then rest on the same
        // size.
        FitDriverFontSizes(m.fontNumber, &width, &height);
        m.widthSize = width;
        m.heightSize = height;
        // A new field has no rotation yet and is measured upright.
        const int rotation = st.editedFieldIndex >= 0 ? st.flags.rotation : 0;
        MeasureMultiLineText(measuring.dc(), m.fontNumber, m.widthSize, m.heightSize, m.style, &size, text.c_str(),
                             m.driverSizeCode, static_cast<int>(tabs), rotation, st.chosenWindowsFont.c_str());
        FitMultiTextToLabel(measuring.dc(), &size, kd, rotation, text.c_str(), st.chosenWindowsFont.c_str());
        // Has to follow the two calls above, since it replaces the height they arrived at.
        PitchLines(measuring.dc(), kd, lineCount, rotation, st.chosenWindowsFont.c_str(), &size);
    }
    // A rectangle without width or height cannot be placed on the label. Leaving here is still
    // free of clean-up, as no memory has been allocated yet.
    if (size.cx <= 0 || size.cy <= 0) {
        Beep();
        return false;
    }
    // The text block: length + 1 bytes, owned by the field.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, text.size() + 1);
    if (!block) return false;
    if (char* p = static_cast<char*>(GlobalLock(block))) {
        std::memcpy(p, text.c_str(), text.size() + 1);
        GlobalUnlock(block);
    }
    // The stored length includes the closing zero: a text of 4 characters is stored as 5.
    const std::uint16_t stored = static_cast<std::uint16_t>(text.size() + 1);
    std::memcpy(kd.raw + kMultiDataLength, &stored, sizeof stored);
    const std::uint16_t count = static_cast<std::uint16_t>(lineCount);
    std::memcpy(kd.raw + kMultiLineCount, &count, sizeof count);
    const char marker = m.marker;
    // Only an expression has a source template. It gets a memory block and a key of its own, apart
    // from the text that the edit box shows.
    if (marker == kSourceExpression) {
        const std::string source = DlgText(dialog, IDC_TXT_SOURCELIST, kMultiSourceChars);
        if (HGLOBAL s = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, source.size() + 1)) {
            if (char* p = static_cast<char*>(GlobalLock(s))) {
                std::memcpy(p, source.c_str(), source.size() + 1);
                GlobalUnlock(s);
            }
            m.expression = KeyFromGlobal(s);
        }
    }
    if (MultiByte(kMultiOptions) & kOptionTransparent) {
        const int white = DriverWhiteIndex();
        m.colourIndex = static_cast<std::uint8_t>(white == MultiByte(kMultiTextColour) ? 0 : white);
    }
    // Lets the next new multi-line text start from this block's font. The single-line template is
    // withdrawn at the same time, because both kinds share chosenWindowsFont and it now belongs to
    // this text. ApplyTextFieldToLabel does the same the other way round.
    st.multiTextTemplateValid = true;
    st.textTemplateValid = false;
    const std::uint32_t key = KeyFromGlobal(block);
    const std::uint8_t noPrint = Has(kDlgNoPrint) ? 1 : 0;
    OneUndoStep step;
    if (st.editedFieldIndex >= 0) {
        // A second lock inside the one that step holds. Its unlock therefore does not end the undo
        // step; step.End() below does that, and the old text block must stay alive until then.
        FieldTableLock(Model().table);
        std::uint32_t old = 0;
        if (FieldRecord* t = FieldTableAddress()) {
            FieldRecord& rec = t[st.editedFieldIndex];
            rec.noPrint = noPrint;
            old = rec.longData;
            rec.longData = key;
        }
        ApplyWorkingAttributes(st.editedFieldIndex, size.cx, size.cy);
        SetWindowsFontOf(st.editedFieldIndex);
        FieldTableUnlock(Model().table);
        step.End();
        // The field holds the new block and the undo step its own copy of
        // the old one: only now may the old block go.
        if (old && old != key) FreeKeyedGlobal(old);
    } else {
        const POINT at = TextDialogShellServices().NewFieldPosition();
        AddField(at.x, at.y, at.x + size.cx, at.y + size.cy, &kd, kKindMultiText, 0, key, noPrint, 1);
        // AddField may just have given the label its first table, so the lock is tried again as in
        // SingleLineOk. The new field is found through lastAdded, which has to be read before
        // another field is added.
        step.Begin();
        SetWindowsFontOf(Model().lastAdded);
    }
    st.workingText = key;
    return true;
}

// ---- Initialisation ----

void InitMultiLineTextDlg(HWND dialog) {
    TextDialogState& st = g_state;
    st.pasteFont = nullptr;
    HWND edit = GetDlgItem(dialog, IDC_TXT_DATA);
    // The replaced procedure is kept for EndTextDialog, which puts it back. A pointer that is set
    // also tells that function that there is something to restore.
    st.savedEditProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PasteUnicodeEditProc)));
    LocaliseTable(dialog, kMultiTexts);
    LoadMenuBar(dialog);
    SendDlgItemMessageA(dialog, IDC_TXT_NAME, EM_LIMITTEXT, kMultiNameChars, 0);
    TextDialogShellServices().RefreshPrinterSelection();
    MultiTextKindData& m = Multi();
    KindData& kd = WorkingBlock(kKindMultiText);
    std::memset(st.rulerFlags, 0, sizeof st.rulerFlags);
    st.openingTabMask = 0;
    std::string text;
    if (st.editedFieldIndex >= 0) {
        char face[64] = {};
        // An existing field is read into the state and the working block, and the rest of the
        // set-up works on those copies. The font name comes first, through a call that takes and
        // gives back its own table lock.
        GetFieldFontNameByIndex(face, st.editedFieldIndex);
        st.chosenWindowsFont = face;
        FieldTableLock(Model().table);
        if (FieldRecord* t = FieldTableAddress()) {
            const FieldRecord& rec = t[st.editedFieldIndex];
            std::memcpy(&kd, &rec.kd, KindDataSize(kKindMultiText));
            st.workingText = rec.longData;
            st.flags.bits = DialogBits(rec.noPrint, rec.kd.multi.attributes, rec.kd.multi.flags);
            // Only the two bits for the quarter turns are kept, so the value lies between 0 and 3.
            st.flags.rotation = rec.rotation & 3;
            text = FieldTextBlock(rec.longData);
        }
        FieldTableUnlock(Model().table);
        st.openingTabMask = MultiTabStops(kd);
        RulerFromMask(st.openingTabMask, st.rulerFlags);
        SetDlgItemInt(dialog, IDC_TXT_LINESPACING, kd.raw[kMultiLinePitch], FALSE);
        Query((m.flags & kTextFlagInverse) ? 1 : 0, kDqSetInverse);
    } else {
        MultiByte(kMultiTextColour) = 0;
        // A new text starts with colour index 0 on the driver's white. The block may still hold
        // the previous text, so colours, name, flags and lengths are reset one by one, while the
        // font words are kept for the template case below.
        m.colourIndex = static_cast<std::uint8_t>(DriverWhiteIndex());
        m.attributes = kStateColourSet;
        m.flags = 0;
        std::memset(m.name, 0, sizeof m.name);
        std::memset(kd.raw + kMultiDataLength, 0, 2);
        std::memset(kd.raw + kMultiLineCount, 0, 2);
        st.flags = FieldDialogFlags{};
        m.marker = kSourceFixed;
        st.workingText = 0;
        // Without an earlier multi-line text, font and size come from the driver's default. With
        // one, the font words in the block are used again and only the face is brought into line
        // with them: font 0 needs a face, and a printer font must have none, because
        // HasWindowsFont() goes by the face alone.
        if (!st.multiTextTemplateValid) {
            kd.raw[kMultiLinePitch] = 0;
            m.alignment = kAlignLeft;
            NewTextFont(m.fontNumber, m.widthSize, m.heightSize, m.driverSizeCode, m.flags);
        } else if (m.fontNumber == 0 && st.chosenWindowsFont.empty()) {
            st.chosenWindowsFont = "Arial";
        } else if (m.fontNumber != 0) {
            st.chosenWindowsFont.clear();
        }
        m.style = kStylePlain;
        // This bit is added only after NewTextFont has had its chance to set the points bit, and
        // both are kept.
        m.flags |= kMultiFlagParagraph;
        Query(0, kDqSetInverse);
        SetFieldMirrored(kd, kKindMultiText, 0);
    }
    Check(dialog, IDC_TXT_MIRROR, IsFieldMirrored(kd, kKindMultiText) != 0);
    ShowColourControls(dialog);
    BuildTextMenu(dialog);
    CheckStyleItems(GetSubMenu(st.menuBar, st.fontMenuOffset + 1), m.style);
    // This dialog has no prompted source, so a stored marker other than database or expression is
    // turned into fixed before the radio buttons and source controls are set from it.
    if (m.marker != kSourceDatabase && m.marker != kSourceExpression) m.marker = kSourceFixed;
    CheckMarker(dialog, m.marker, IDC_TXT_DATABASE);
    SetDlgItemTextA(dialog, IDC_TXT_NAME, std::string(m.name, strnlen(m.name, sizeof m.name)).c_str());
    SetDlgItemTextA(dialog, IDC_TXT_DATA, text.c_str());
    StatusChecks(dialog);
    Check(dialog, IDC_TXT_INVERSE, Has(kDlgInverse));
    EnableItem(dialog, IDC_TXT_INVERSE, m.fontNumber == 0 || IsScalableDriverFont(m.fontNumber));
    CheckRadioButton(dialog, IDC_TXT_LEFT, IDC_TXT_RIGHT,
                     m.alignment >= kAlignLeft && m.alignment <= kAlignRight ? m.alignment : kAlignLeft);
    FillSourceNameList(dialog, IDC_TXT_SOURCELIST, m.marker, "", 0);
    EnableSourceControls(dialog, m.marker);
    ShowPointSizeControls(dialog, m.fontNumber, &m.flags, m.heightSize);
    SetSpinRange(dialog, IDC_TXT_MULTIPOINTSPIN, kMinPointsSpin, kMaxPointsSpin);
    SetSpinRange(dialog, IDC_TXT_LINESPACINGSPIN, 1, kMaxLineSpacing);
    BuildTabRuler(dialog);
    RefreshTextPreview(dialog);
    ApplyTabStops(dialog);
    UpdateInverseCheck(dialog);
    const std::string sourceTemplate = m.marker == kSourceExpression && m.expression ? FieldTextBlock(m.expression) : "";
    // Set after FillSourceNameList has filled the same control, so that the stored template is
    // what the box shows in the end.
    if (!sourceTemplate.empty()) SetDlgItemTextA(dialog, IDC_TXT_SOURCELIST, sourceTemplate.c_str());
    BeginSourceTemplate(sourceTemplate);
    GrowAndCentre(dialog);
}

}  // namespace

// Measures in the real-size mapping as MultiLineOk does, but from the given kind data and without
// fitting the font to the driver or the box to the label. kd is not changed, so its size words
// should already be the fitted ones. A fixed pitch is taken into account.
SIZE MeasureMultiTextField(const KindData& kd, const char* text, int rotation, const char* face) {
    const MultiTextKindData& m = kd.multi;
    std::uint32_t tabs = 0;
    std::memcpy(&tabs, kd.raw + kMultiTabStops, sizeof tabs);
    Measuring measuring;
    SIZE size{};
    MeasureMultiLineText(measuring.dc(), m.fontNumber, m.widthSize, m.heightSize, m.style, &size, text,
                         m.driverSizeCode, static_cast<int>(tabs), rotation, face);
    PitchLines(measuring.dc(), kd, CountTextLines(text), rotation, face, &size);
    return size;
}

char CheckedMarker(HWND dialog, bool multi) {
    // The buttons are asked in turn, and fixed is the answer when none of them is checked. With
    // multi set, the prompted source is left out, as the multi-line dialog does not use it.
    if (Checked(dialog, IDC_TXT_DATABASE)) return kSourceDatabase;
    if (Checked(dialog, IDC_TXT_OTHER)) return kSourceExpression;
    if (!multi && Checked(dialog, IDC_TXT_VARIABLE)) return kSourcePrompted;
    return kSourceFixed;
}

std::string SetNewTextFont(TextKindData& t) {
    // Offers the default font of a new text to callers outside the dialogs. The result is the face
    // that goes with it: empty for a printer font, otherwise the one NewTextFont has just put into
    // chosenWindowsFont. In that second case the call changes the dialogs' shared state as well.
    NewTextFont(t.fontNumber, t.widthSize, t.heightSize, t.driverSizeCode, t.flags);
    return t.fontNumber ? std::string() : g_state.chosenWindowsFont;
}

// ---- Shell defaults ----

std::string TextDialogShell::FormatLength(int labelUnits) {
    char s[32];
    // The sign is written separately, because whole-number division would lose it for small
    // values. 125 becomes "12.5", and -7 becomes "-0.7", although -7 / 10 is 0.
    const int v = labelUnits < 0 ? -labelUnits : labelUnits;
    std::snprintf(s, sizeof s, "%s%d.%d", labelUnits < 0 ? "-" : "", v / 10, v % 10);
    return s;
}

bool TextDialogShell::ParseLength(const char* text, int* labelUnits) {
    if (!text || !*text) return false;
    double v = 0;
    char tail = 0;
    // The extra %c catches anything left after the number: "12.5" yields one item and is accepted,
    // "12.5x" yields two and is refused. An accepted number is multiplied by 10 and rounded,
    // halves away from zero, so "12.36" gives 124 and "-0.7" gives -7. On refusal labelUnits keeps
    // its old value.
    if (std::sscanf(text, "%lf%c", &v, &tail) != 1) return false;
    *labelUnits = static_cast<int>(v * 10 + (v < 0 ? -0.5 : 0.5));
    return true;
}

// face is both input and output: it preselects the font and receives the chosen name, so it must
// be a terminated string in a buffer of at least kFaceChars + 1 bytes. On cancel it is left
// unchanged. Only TrueType screen fonts are offered.
INT_PTR TextDialogShell::TrueTypeFontDialog(HWND owner, char* face) {
    LOGFONTA lf{};
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", face);
    CHOOSEFONTA cf{};
    cf.lStructSize = sizeof cf;
    cf.hwndOwner = owner;
    cf.lpLogFont = &lf;
    cf.Flags = CF_SCREENFONTS | CF_TTONLY | CF_INITTOLOGFONTSTRUCT;
    if (!ChooseFontA(&cf)) return IDCANCEL;
    std::snprintf(face, kFaceChars + 1, "%s", lf.lfFaceName);
    return IDOK;
}

std::string TextDialogShell::MapFontFace(const char* stored, std::uint8_t /*hash*/) {
    // A name that fills the record's slot has no closing zero, so the length is limited to the
    // slot's size. An empty name becomes Arial.
    const std::string face(stored, strnlen(stored, sizeof(FieldRecord::fontName)));
    return face.empty() ? std::string("Arial") : face;
}

void LocaliseSingleLineDialog(HWND dialog) { LocaliseTable(dialog, kSingleTexts); }
void LoadTextMenu(HWND dialog) { LoadMenuBar(dialog); }
void GrowForMenuAndCentre(HWND dialog) { GrowAndCentre(dialog); }

void SetTextDialogShell(TextDialogShell* shell) { g_textShell.Install(shell); }
TextDialogShell& TextDialogShellServices() { return g_textShell.Get(); }
TextDialogState& TextDialogs() { return g_state; }
// A face that is not empty is the sign of a Windows font. The colours, the preview and the font
// override all go by it, so the string has to be emptied when a text changes to a printer font.
bool HasWindowsFont() { return !g_state.chosenWindowsFont.empty(); }

// ---- Shared routines ----

int FieldIsTransparent(const KindData& kd, int kind) {
    // Counter texts are laid out like single-line texts here, while multi-line texts keep the
    // option byte at an offset of their own. A kind without this option gives 0.
    if (kind == kKindText || kind == kKindCounterText) return (kd.text.options & kOptionTransparent) ? 1 : 0;
    if (kind == kKindMultiText) return (kd.raw[kMultiOptions] & kOptionTransparent) ? 1 : 0;
    return 0;
}

void EnableSourceControls(HWND dialog, char marker) {
    // Import goes with fixed text, the database set-up with a database source and the source list
    // with an expression, so one of the three is enabled. Any other marker leaves the controls as
    // they stand.
    if (marker == kSourceFixed || marker == kSourceDatabase) {
        const bool fixed = marker == kSourceFixed;
        EnableItem(dialog, IDC_TXT_IMPORT, fixed);
        EnableItem(dialog, IDC_TXT_DBSETUP, !fixed);
        EnableItem(dialog, IDC_TXT_SOURCELIST, false);
        ShowItemIf(dialog, IDC_TXT_CRLFINFO, false);
    } else if (marker == kSourceExpression) {
        EnableItem(dialog, IDC_TXT_IMPORT, false);
        EnableItem(dialog, IDC_TXT_DBSETUP, false);
        EnableItem(dialog, IDC_TXT_SOURCELIST, true);
        ShowItemIf(dialog, IDC_TXT_CRLFINFO, true);
    }
}

void UpdateFixedLengthOption(HWND dialog, char marker, std::uint8_t* optionByte) {
    // The option is offered just for values that come from a source. For fixed and prompted text
    // the bit is cleared along with the box, so that an option the user cannot see does not stay
    // in force. optionByte may be null; then only the controls change.
    if (marker == kSourceFixed || marker == kSourcePrompted) {
        Check(dialog, IDC_TXT_FIXEDLENGTH, false);
        if (optionByte) *optionByte &= static_cast<std::uint8_t>(~kFixedFieldLength);
        ShowItemIf(dialog, IDC_TXT_FIXEDLENGTH, false);
    } else {
        ShowItemIf(dialog, IDC_TXT_FIXEDLENGTH, true);
    }
}

void UpdateTextLayoutControls(HWND dialog, int fontNumber, int textFlags, char marker) {
    if (g_state.counterTextMode) return;
    // Fit needs a Windows font or a printer font that can be aligned. A fixed text can be aligned
    // only with a printer font that answers 2 or more; other sources need Fit to be possible but
    // switched off. In a Windows font a fixed text therefore has no alignment, while a database
    // text has one as long as Fit is off.
    const bool fitOn = fontNumber == 0 || Query(fontNumber, kDqCanAlign) != 0;
    EnableItem(dialog, IDC_TXT_FIT, fitOn);
    bool align;
    if (marker == kSourceFixed) align = fontNumber != 0 && Query(fontNumber, kDqCanAlign) >= kScalableAlign;
    else align = fitOn && !(textFlags & kTextFlagFit);
    for (int id : {IDC_TXT_ALIGNGROUP, IDC_TXT_LEFT, IDC_TXT_CENTER, IDC_TXT_RIGHT}) EnableItem(dialog, id, align);
}

int GetFieldFontName(char* out, const FieldRecord& record) {
    // Emptied first, so that out is a valid string on each way out. It needs room for kFaceChars +
    // 1 bytes. The result is the length of the name, and 0 stands for a field without a Windows
    // font or of a kind that is not text.
    out[0] = 0;
    if (!UsesWindowsFont(record)) return 0;
    if (record.kind != kKindText && record.kind != kKindCounterText && record.kind != kKindMultiText) return 0;
    const std::string face = TextDialogShellServices().MapFontFace(record.fontName, record.faceCheck);
    std::snprintf(out, kFaceChars + 1, "%s", face.c_str());
    return static_cast<int>(std::strlen(out));
}

int GetFieldFontNameByIndex(char* out, int index) {
    out[0] = 0;
    // An index outside the table, such as the -1 of a new field, gives an empty name and 0.
    if (index < 0 || index >= Model().slotCount) return 0;
    FieldTableLock(Model().table);
    int n = 0;
    if (const FieldRecord* t = FieldTableAddress()) n = GetFieldFontName(out, t[index]);
    FieldTableUnlock(Model().table);
    return n;
}

void GetChosenWindowsFont(HWND /*dialog*/, char* out) {
    std::snprintf(out, kFaceChars + 1, "%s", g_state.chosenWindowsFont.c_str());
}

// Stores text and attributes in field index, or adds a field when index is negative. It returns 1
// with the field's number in outIndex, or 0 after a beep, with the table untouched, when nothing
// measurable is left. kd is changed: it receives the value and the fitted sizes. An existing field
// is updated through ApplyWorkingAttributes, which is not handed kd, so kd should be the working
// block itself.
int ApplyTextFieldToLabel(int index, const char* text, KindData& kd, int rotation, std::uint8_t noPrint,
                          int* outIndex, const char* windowsFace) {
    TextKindData& t = kd.text;
    std::string shown = text ? text : "";
    // The slot takes the text as it was given. The later steps work on shown, a copy for
    // measuring, so a date code stays a code in the field and is not frozen to the day of editing.
    SetSlot(t.value, sizeof t.value, shown);
    if (t.fontNumber && Query(t.fontNumber, kDqUppercaseFont)) ModelFormulaServices().UppercaseOutsideDateCodes(shown.data());
    SIZE size{};
    {
        Measuring measuring;
        if (DriverCaps() & kCapsTextHook) DialogPrintServices().DrvQueryPtr(shown.data(), kDqTextHook);
        ExpandDateCodes(shown);
        // The fitted size is written back to kd, so that the text is measured and stored with the
        // same numbers.
        std::uint16_t width = t.widthSize, height = t.heightSize;
        FitDriverFontSizes(t.fontNumber, &width, &height);
        t.widthSize = width;
        t.heightSize = height;
        if (t.fontNumber) {
            std::string mask = FieldSlotText(t.mask, sizeof t.mask);
            // The driver is given the mask before the text, since the rewrite query below follows
            // on from it. A Windows font skips this whole part.
            DialogPrintServices().DrvQueryPtr(mask.data(), kDqInputMask);
            std::vector<char> buffer(shown.begin(), shown.end());
            // Leaves the driver room to lengthen the text in place: a text of 10 characters gets
            // 10 + 77 + 1 = 88 bytes, with zeros behind the text.
            buffer.resize(shown.size() + kMaxDataChars + 1, '\0');
            // The driver reads the text where the contract's record has it.
            DriverTextRecord record{};
            record.font = static_cast<PtrWord>(t.fontNumber);
            record.reserved[0] = t.widthSize;
            record.reserved[1] = t.heightSize;
            record.reserved[2] = t.driverSizeCode;
            record.text = reinterpret_cast<PtrWord>(buffer.data());
            record.flag = 1;
            DialogPrintServices().DrvQueryPtr(&record, kDqRewriteText);
            shown = buffer.data();
            // A text that the driver reduces to nothing cannot be placed. Returning from inside
            // this block still gives the device context back, through the destructor of measuring.
            if (shown.empty()) {
                Beep();
                return 0;
            }
        }
        MeasureStyledText(measuring.dc(), t.fontNumber, t.widthSize, t.heightSize, t.style, &size, shown.c_str(),
                          t.driverSizeCode, rotation, windowsFace);
        FitTextToLabel(measuring.dc(), &size, kd, rotation, shown.c_str(), windowsFace);
    }
    if (size.cx <= 0 || size.cy <= 0) {
        Beep();
        return 0;
    }
    g_state.textTemplateValid = true;
    g_state.multiTextTemplateValid = false;
    if (index < 0) {
        const POINT at = TextDialogShellServices().NewFieldPosition();
        AddField(at.x, at.y, at.x + size.cx, at.y + size.cy, &kd, kKindText, 0, 0, noPrint, 1);
        if (outIndex) *outIndex = Model().lastAdded;
        return 1;
    }
    std::string oldValue;
    FieldTableLock(Model().table);
    if (FieldRecord* table = FieldTableAddress()) {
        FieldRecord& rec = table[index];
        // Taken before the record is overwritten, because the update of the dependent fields below
        // needs the old value. The old rectangle is kept for the same reason.
        oldValue = FieldSlotText(rec.kd.text.value, sizeof rec.kd.text.value);
        const RECT old{rec.left, rec.top, rec.right, rec.bottom};
        // True when the field has no mask.
        const bool mask = FieldSlotText(t.mask, sizeof t.mask).empty();
        if (mask && (t.alignment == kAlignCentre || t.alignment == kAlignRight)) {
            // A centred or right-aligned text without a mask keeps its old length, so that there
            // is room to align in, and takes only its new height. After an odd quarter turn the
            // text runs along the vertical side: a box 300 wide and 80 high gives 300 when upright
            // and 80 when turned.
            const int along = (rec.rotation & 1) ? old.bottom - old.top : old.right - old.left;
            ApplyWorkingAttributes(index, along, size.cy);
        } else if (TextRectFollowsContent(kd)) {
            ApplyWorkingAttributes(index, size.cx, size.cy);
            // The anchor is worked out from the old rectangle and the alignment the field had when
            // the dialog opened, not from the size and alignment just chosen.
            const POINT a = ModelViewServices().AnchorPoint(old.left, old.top, old.right, old.bottom,
                                                            g_state.openingAlignment, rec.rotation);
            table = FieldTableAddress();
            table[index].anchorX = a.x;
            table[index].anchorY = a.y;
        } else {
            ApplyWorkingAttributes(index, size.cx, size.cy);
        }
        if ((table = FieldTableAddress())) table[index].noPrint = noPrint;
    }
    FieldTableUnlock(Model().table);
    // A text at a free angle is turned again at its new size.
    if (FieldTableLock(Model().table)) {
        const FieldRecord* table = FieldTableAddress();
        const bool free = table && IsFreeAngle(table[index].rotation);
        if (free) TextDialogShellServices().RefitFreeAngleText(index);
        FieldTableUnlock(Model().table);
    }
    // The fields made from this one follow its new value.
    if (t.marker != kSourceExpression && t.name[0]) {
        // The value passed on comes from the slot and not from shown, so dependent fields get the
        // text before date codes and the driver changed it. The references are updated first and
        // the recalculation follows. Fields without a name and fields with an expression source
        // are left out.
        ApplyFieldReferenceToAll(index, FieldSlotText(t.value, sizeof t.value), oldValue);
        RecalcFieldFromReferences(kRecalcText, index, true);
    }
    if (outIndex) *outIndex = index;
    return 1;
}

// ---- Single-line dialog ----

void InitSingleLineTextDlg(HWND dialog) {
    TextDialogState& st = g_state;
    // A counter's dialog has its texts and its menu bar already, put up by CounterTextDlgProc
    // before it passed WM_INITDIALOG on. Doing it here as well would load a second bar.
    if (!st.counterTextMode) {
        LocaliseTable(dialog, kSingleTexts);
        LoadMenuBar(dialog);
    }
    if (GetDlgItem(dialog, IDC_TXT_MIRROR)) {
        const std::string mirror = TextDialogShellServices().Text(kMirrorText);
        if (!mirror.empty()) SetDlgItemTextA(dialog, IDC_TXT_MIRROR, mirror.c_str());
    }
    SendDlgItemMessageA(dialog, IDC_TXT_NAME, EM_LIMITTEXT, kMultiNameChars, 0);
    LimitSourceListText(dialog, kSourceListChars);
    for (int msg : {LFM_ALLOWFUNCTIONKEYS, LFM_SETCONTROLCODEMODE, LFM_SETCONTROLCHARMODE})
        SendDlgItemMessageA(dialog, IDC_TXT_DATA, static_cast<UINT>(msg), 0, 0);
    TextDialogShellServices().RefreshPrinterSelection();
    TextKindData& t = Single();
    KindData& kd = WorkingBlock(kKindText);
    if (st.editedFieldIndex < 0) {
        t.dialogColour = 0;
        t.colourIndex = static_cast<std::uint8_t>(DriverWhiteIndex());
        t.attributes |= kStateColourSet;
        // The block may still hold the text edited last. Its references to long values are dropped
        // along with its name, mask and value, so that the new field does not share them.
        DropLongValueRefs(kKindText, kd);
        std::memset(t.name, 0, sizeof t.name);
        std::memset(t.mask, 0, sizeof t.mask);
        std::memset(t.value, 0, sizeof t.value);
        st.flags = FieldDialogFlags{};
        // Without a template everything is set to defaults. With one, the font, size and style of
        // the last text stay: a printer font starts with no flags and no face, and a Windows font
        // keeps the points bit alone, so that fit and inverse are not inherited.
        if (!st.textTemplateValid) {
            t.flags = 0;
            t.marker = kSourceFixed;
            t.alignment = kAlignLeft;
            t.style = kStylePlain;
            NewTextFont(t.fontNumber, t.widthSize, t.heightSize, t.driverSizeCode, t.flags);
        } else if (t.fontNumber) {
            t.flags = 0;
            st.chosenWindowsFont.clear();
        } else {
            t.flags &= kTextFlagPoints;
            if (st.chosenWindowsFont.empty()) st.chosenWindowsFont = "Arial";
        }
        Query(0, kDqSetInverse);
        SetFieldMirrored(kd, kKindText, 0);
    } else {
        char face[64] = {};
        GetFieldFontNameByIndex(face, st.editedFieldIndex);
        st.chosenWindowsFont = face;
        FieldTableLock(Model().table);
        if (const FieldRecord* table = FieldTableAddress()) {
            const FieldRecord& rec = table[st.editedFieldIndex];
            std::memcpy(&kd, &rec.kd, KindDataSize(kKindText));
            st.flags.bits = DialogBits(rec.noPrint, rec.kd.text.attributes, rec.kd.text.flags);
            st.flags.rotation = rec.rotation & 3;
        }
        FieldTableUnlock(Model().table);
        // A fixed text needs a font that answers 2 or more to be aligned, the same limit as in
        // UpdateTextLayoutControls. A stored alignment below that limit goes back to left.
        if (t.marker == kSourceFixed && Query(t.fontNumber, kDqCanAlign) < kScalableAlign) t.alignment = kAlignLeft;
        Query((t.flags & kTextFlagInverse) ? 1 : 0, kDqSetInverse);
    }
    Check(dialog, IDC_TXT_MIRROR, IsFieldMirrored(kd, kKindText) != 0);
    if (!st.counterTextMode) ShowColourControls(dialog);
    BuildTextMenu(dialog);
    if (st.menuBar) CheckStyleItems(GetSubMenu(st.menuBar, st.fontMenuOffset + 1), t.style);
    CheckMarker(dialog, t.marker, st.counterTextMode ? IDC_TXT_OTHER : IDC_TXT_DATABASE);
    SetDlgItemTextA(dialog, IDC_TXT_NAME, std::string(t.name, strnlen(t.name, sizeof t.name)).c_str());
    SendDlgItemMessageA(dialog, IDC_TXT_MASK, EM_LIMITTEXT, kMaxMaskChars, 0);
    SetDialogFont(dialog, IDC_TXT_MASK);
    SetDialogFont(dialog, IDC_TXT_DATA);
    SetDlgItemTextA(dialog, IDC_TXT_MASK, FieldSlotText(t.mask, sizeof t.mask).c_str());
    ShowData(dialog);
    st.openingValue = FieldSlotText(t.value, sizeof t.value);
    if (!st.counterTextMode) {
        SetDlgItemInt(dialog, IDC_TXT_DECIMALS, 2, FALSE);
        SetDlgItemInt(dialog, IDC_TXT_DBLINK, t.marker == kSourceDatabase && t.dbLink ? t.dbLink : 1, FALSE);
        if (t.marker == kSourceExpression || t.marker == kSourceDatabase) {
            char source[128] = {}, expression[128] = {};
            // The stored source name holds the expression and its decimals together, so it is
            // taken apart for two controls. Zero decimals are shown if none are found, and the
            // list is filled before its text is set.
            GetFieldSourceName(kKindText, kd, source);
            int decimals = 0;
            GetSourceDecimals(source, &decimals);
            GetSourceExpression(source, expression);
            SetDlgItemInt(dialog, IDC_TXT_DECIMALS, static_cast<UINT>(decimals), FALSE);
            FillSourceNameList(dialog, IDC_TXT_SOURCELIST, t.marker, expression, t.dbLink);
            SetDlgItemTextA(dialog, IDC_TXT_SOURCELIST, expression);
            SetDlgItemInt(dialog, IDC_TXT_STARTPOS, kd.raw[kTextStartPosition] ? kd.raw[kTextStartPosition] : 1,
                          FALSE);
            TakeSourceSample(dialog, expression);
        } else {
            TakeSourceSample(dialog, "");
        }
        EnableLinkAndDbControls(dialog, t.marker == kSourceExpression || t.marker == kSourceDatabase,
                                t.marker == kSourceDatabase, kKindText);
        Check(dialog, IDC_TXT_UTF8, (t.attributes & kStateUtf8) != 0);
    }
    if (DriverCaps() & kCapsTextHook) SendDlgItemMessageA(dialog, IDC_TXT_DATA, LFM_SETSYMBOLCODES, 1, 0);
    StatusChecks(dialog);
    if (st.counterTextMode) ClearDriverFieldRect();
    Check(dialog, IDC_TXT_INVERSE, (t.flags & kTextFlagInverse) != 0);
    const bool scalable = t.fontNumber == 0 || IsScalableDriverFont(t.fontNumber);
    if (!scalable) Check(dialog, IDC_TXT_INVERSE, false);
    EnableItem(dialog, IDC_TXT_INVERSE, scalable);
    // Checked before the value is used, because the radio group and openingAlignment below both
    // rely on one of the three known alignments.
    if (!(t.alignment >= kAlignLeft && t.alignment <= kAlignRight)) t.alignment = kAlignLeft;
    // Remembered for ApplyTextFieldToLabel, which needs the alignment that belonged to the old
    // rectangle.
    st.openingAlignment = t.alignment;
    UpdateTextLayoutControls(dialog, t.fontNumber, t.flags, t.marker);
    // Has to run before the box is set on the next line, as it clears the option bit for fixed and
    // prompted sources.
    UpdateFixedLengthOption(dialog, t.marker, &t.options);
    Check(dialog, IDC_TXT_FIXEDLENGTH, (t.options & kFixedFieldLength) != 0);
    CheckRadioButton(dialog, IDC_TXT_LEFT, IDC_TXT_RIGHT, t.alignment);
    Check(dialog, IDC_TXT_FIT, (t.flags & kTextFlagFit) != 0);
    ShowPointSizeControls(dialog, t.fontNumber, &t.flags, t.heightSize);
    SetSpinRange(dialog, IDC_TXT_POINTSPIN, kMinPointsSpin, kMaxPointsSpin);
    SetSpinRange(dialog, IDC_TXT_STARTSPIN, 1, kMaxStartPosition);
    SetSpinRange(dialog, IDC_TXT_DECIMALSSPIN, 0, kMaxDecimals);
    SetSpinRange(dialog, IDC_TXT_DBLINKSPIN, 1, kMaxDbLink);
    SetFocus(GetDlgItem(dialog, IDC_TXT_DATA));
    RefreshTextPreview(dialog);
    Check(dialog, IDC_TXT_LOGDATA, (t.options & kOptionLogData) != 0);
    FillFormatCharCombo(dialog, 1);
    ShowDataLength(dialog);
    ShowMaskLength(dialog);
    if (!st.counterTextMode) GrowAndCentre(dialog);
}

// A database source needs a server: without one the operator may go back
// to a fixed value. A database value fills no mask; its list is of link 1.
static bool ChooseDatabaseSource(HWND dialog, int radio) {
    TextDialogState& st = g_state;
    // After a refusal the radio is back on fixed and the result is false; the caller then has to
    // treat the click as one on the fixed radio.
    if (!ConfirmDatabaseSource(dialog)) {
        CheckRadioButton(dialog, IDC_TXT_FIXED, radio, IDC_TXT_FIXED);
        return false;
    }
    // Emptying the controls sends change notifications, and the flag keeps the source and preview
    // handlers from acting on them. The former value is put back instead of a plain false, so that
    // the function does not end a set-up still in progress.
    const bool was = st.initialising;
    st.initialising = true;
    if (GetDlgItem(dialog, IDC_TXT_MASK)) SetDlgItemTextA(dialog, IDC_TXT_MASK, "");
    if (GetDlgItem(dialog, IDC_TXT_DBLINK)) SetDlgItemInt(dialog, IDC_TXT_DBLINK, 1, FALSE);
    SetDlgItemTextA(dialog, IDC_TXT_SOURCELIST, "");
    st.initialising = was;
    return true;
}

void SingleLineTextDlgCommand(HWND dialog, int id, int code) {
    TextDialogState& st = g_state;
    TextKindData& t = Single();
    // A click on a source radio first brings the marker and the dependent controls up to date and
    // then goes on, since this block does not return. It is skipped during set-up, when no user
    // has clicked, and for counters, whose source stays as it is.
    if (!st.counterTextMode && !st.initialising && id >= IDC_TXT_FIXED && id <= IDC_TXT_DATABASE &&
        code == BN_CLICKED) {
        // After a refusal id itself is changed, so that the rest of the function, including the
        // switch, sees a click on the fixed radio.
        if (id == IDC_TXT_DATABASE && !ChooseDatabaseSource(dialog, IDC_TXT_DATABASE)) id = IDC_TXT_FIXED;
        const char marker = CheckedMarker(dialog, false);
        t.marker = marker;
        EnableLinkAndDbControls(dialog, marker == kSourceExpression || marker == kSourceDatabase,
                                marker == kSourceDatabase, kKindText);
        if (marker == kSourceExpression || marker == kSourceDatabase)
            FillSourceNameList(dialog, IDC_TXT_SOURCELIST, marker, "", marker == kSourceDatabase ? 1 : 0);
        UpdateTextLayoutControls(dialog, t.fontNumber, t.flags, marker);
        UpdateFixedLengthOption(dialog, marker, &t.options);
    }
    // The helpers see a command before the menu and the switch do. A true answer means that it has
    // been dealt with, and nothing below runs for it.
    if (!st.counterTextMode && !st.initialising && DataSourceCommand(kKindText, dialog, id, code)) return;
    if (!st.counterTextMode && !st.initialising && LinkedPreviewCommand(dialog, id, code, CheckedMarker(dialog, false)))
        return;
    if (id == IDC_TXT_MASK && code == EN_KILLFOCUS) {
        const char marker = CheckedMarker(dialog, false);
        if (marker == kSourceFixed || marker == kSourcePrompted) {
            // The text is read before the format characters change and set again afterwards, so
            // that it is shown under the new mask. Texts that come from a source are left alone.
            const std::string data = DlgText(dialog, IDC_TXT_DATA, kMaxDataChars);
            SetFormatCharsOnControl(dialog, IDC_TXT_DATA, DlgText(dialog, IDC_TXT_MASK, kMaxMaskChars).c_str());
            SetDlgItemTextA(dialog, IDC_TXT_DATA, data.c_str());
            ShowDataLength(dialog);
        }
        return;
    }
    if (TextMenuCommand(dialog, id)) return;
    switch (id) {
    case IDC_TXT_FIXED:
        if (code == BN_CLICKED) {
            CheckRadioButton(dialog, IDC_TXT_LEFT, IDC_TXT_RIGHT, IDC_TXT_LEFT);
            UpdateFixedLengthOption(dialog, kSourceFixed, &t.options);
        }
        return;
    case IDC_TXT_MASK:
        if (code == EN_CHANGE) {
            RefreshTextPreview(dialog);
            ShowMaskLength(dialog);
        }
        return;
    case IDC_TXT_DATA:
        if (code == EN_CHANGE) ShowDataLength(dialog);
        return;
    case IDC_TXT_INFO:
        TextDialogShellServices().RunDialog("TEXTFIELDHELP", dialog, TextFieldHelpDlgProc, 0);
        return;
    case IDC_TXT_DATES: RunDatesOnControl(dialog, IDC_TXT_DATA, kDatesDataChars); return;
    // This option and the log option are flipped straight in the working block. SingleLineOk does
    // not read their boxes, so leaving out the flip would lose the click.
    case IDC_TXT_FIXEDLENGTH: t.options ^= kFixedFieldLength; return;
    case IDC_TXT_LOGDATA: t.options ^= kOptionLogData; return;
    case IDC_TXT_USEFORMAT:
    case IDC_TXT_INSERT:
    case IDC_TXT_DELETE: FormatCharCommand(dialog, id); return;
    case IDC_TXT_FIT:
        if (Checked(dialog, IDC_TXT_FIT)) {
            t.flags |= kTextFlagFit;
            // A fitted text has nothing left to align, so the radio goes back to left. The flag
            // must be changed before UpdateTextLayoutControls runs, because that function decides
            // from it.
            CheckRadioButton(dialog, IDC_TXT_LEFT, IDC_TXT_RIGHT, IDC_TXT_LEFT);
        } else {
            t.flags &= static_cast<std::uint8_t>(~kTextFlagFit);
        }
        UpdateTextLayoutControls(dialog, t.fontNumber, t.flags, CheckedMarker(dialog, false));
        return;
    case IDC_TXT_AUTOUNDERLINE:
        Toggle(kDlgAutoUnderline);
        // The dialog's bit and the block's bit are flipped together to stay equal; OK writes the
        // block's bit again from the dialog's.
        t.attributes ^= kStateAutoUnderline;
        return;
    case IDC_TXT_TRANSPARENT:
        t.options ^= kOptionTransparent;
        ShowColourControls(dialog);
        return;
    case IDOK:
        if (SingleLineOk(dialog)) EndTextDialog(dialog, 1, false);
        return;
    case IDCANCEL: EndTextDialog(dialog, 0, false); return;
    default: StatusCommand(dialog, id); return;
    }
}

INT_PTR CALLBACK SingleLineTextDlgProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
    INT_PTR colour = 0;
    if (DialogColour(dialog, msg, wp, lp, 1, &colour)) return colour;
    // Set ahead of the switch because the shared colour, font and preview code picks the
    // single-line or the multi-line block by this value.
    g_state.textDialogKind = 0;
    switch (msg) {
    case WM_INITDIALOG:
        // Filling the controls sends notifications back through WM_COMMAND. The flag keeps the
        // source handling from taking them for the user's input.
        g_state.initialising = true;
        InitSingleLineTextDlg(dialog);
        g_state.initialising = false;
        // FALSE because the set-up has put the focus on the data box itself; with TRUE the dialog
        // manager would move it to the first control.
        return FALSE;
    case WM_COMMAND: SingleLineTextDlgCommand(dialog, LOWORD(wp), HIWORD(wp)); return TRUE;
    case WM_DRAWITEM: return DrawColourButtonItem(dialog, *reinterpret_cast<const DRAWITEMSTRUCT*>(lp)) ? TRUE : FALSE;
    default: return FALSE;
    }
}

// ---- Multi-line dialog ----

// After the database set-up: a value that is the text itself is shown as
// the text, so that the field holds the current record's until the refresh.
static void ShowDatabaseText(HWND dialog) {
    const KindData& kd = WorkingBlock(kKindMultiText);
    // Without this flag the database item is not the text itself, so the box keeps what it shows.
    if (!(kd.raw[kMultiFlags] & kTextInSource)) return;
    char source[kSourceListChars + 1] = {};
    GetFieldSourceName(kKindMultiText, kd, source);
    std::string value;
    // An empty source name, or a request that fails, leaves the present text in place.
    if (!*source || !ServerLinkServices().RequestServerItemOnce(kd.raw[kMultiDbLink], source, value, kDbParagraphChars))
        return;
    if (kd.raw[kMultiState] & kTextUtf8) value = Utf8ForControl(GetDlgItem(dialog, IDC_TXT_DATA), value);
    if (!value.empty()) SetDlgItemTextA(dialog, IDC_TXT_DATA, value.c_str());
}

void MultiLineTextDlgCommand(HWND dialog, int id, int code) {
    TextDialogState& st = g_state;
    MultiTextKindData& m = Multi();
    if (!st.initialising && InsertSourceValue(dialog, id, code)) return;
    if (TextMenuCommand(dialog, id)) return;
    switch (id) {
    case IDC_TXT_FIXED:
    case IDC_TXT_OTHER:
    case IDC_TXT_DATABASE:
        if (code != BN_CLICKED) return;
        // A refused database choice goes on as a click on fixed. No radio is reset here, since
        // CheckMarker below sets the whole group from the marker.
        if (id == IDC_TXT_DATABASE && !ConfirmDatabaseSource(dialog)) id = IDC_TXT_FIXED;
        m.marker = id == IDC_TXT_FIXED ? kSourceFixed : id == IDC_TXT_OTHER ? kSourceExpression : kSourceDatabase;
        if (id == IDC_TXT_DATABASE) m.flags |= kMultiFlagParagraph;
        CheckMarker(dialog, m.marker, IDC_TXT_DATABASE);
        EnableSourceControls(dialog, m.marker);
        if (m.marker == kSourceExpression) FillSourceNameList(dialog, IDC_TXT_SOURCELIST, m.marker, "", 0);
        return;
    case IDC_TXT_LEFT:
    case IDC_TXT_CENTER:
    // The ids of these radios are the stored alignment values themselves, so the id goes straight
    // into the block. MultiLineOk does not read the group again.
    case IDC_TXT_RIGHT: m.alignment = static_cast<std::uint16_t>(id); return;
    case IDC_TXT_DBSETUP:
        if (code == BN_CLICKED && RunDbMultiTextSetup(dialog, kKindMultiText) == 1) ShowDatabaseText(dialog);
        return;
    case IDC_TXT_IMPORT:
        // The chosen paragraphs of a text file become the text, read in the
        // code page of the font the data box shows.
        if (code == BN_CLICKED) {
            const auto shown = reinterpret_cast<HFONT>(SendDlgItemMessageA(dialog, IDC_TXT_DATA, WM_GETFONT, 0, 0));
            SelectParagraphFile(dialog, kKindMultiText, CodePageOfFont(shown));
        }
        return;
    case IDC_TXT_INVERSE:
        Toggle(kDlgInverse);
        // With tab stops on the ruler inverse is not available, so the box just clicked is looked
        // at again. MultiLineOk clears the bit in that case too.
        if (MaskFromRuler(st.rulerFlags)) UpdateInverseCheck(dialog);
        return;
    case IDC_TXT_TRANSPARENT:
        MultiByte(kMultiOptions) ^= kOptionTransparent;
        ShowColourControls(dialog);
        return;
    case IDOK:
        if (MultiLineOk(dialog)) EndTextDialog(dialog, 1, true);
        return;
    case IDCANCEL: EndTextDialog(dialog, 0, true); return;
    default: StatusCommand(dialog, id); return;
    }
}

INT_PTR CALLBACK MultiLineTextDlgProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
    INT_PTR colour = 0;
    if (DialogColour(dialog, msg, wp, lp, 1, &colour)) return colour;
    g_state.textDialogKind = 1;
    switch (msg) {
    case WM_INITDIALOG:
        g_state.initialising = true;
        InitMultiLineTextDlg(dialog);
        g_state.initialising = false;
        return TRUE;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // The casts to short keep the sign of the coordinates: -5 arrives in the low word as 65531
        // and would otherwise count as a point far to the right.
        ToggleTabAtPoint(dialog, static_cast<int>(wp), static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp)));
        return TRUE;
    case WM_COMMAND: MultiLineTextDlgCommand(dialog, LOWORD(wp), HIWORD(wp)); return TRUE;
    case WM_DRAWITEM: return DrawColourButtonItem(dialog, *reinterpret_cast<const DRAWITEMSTRUCT*>(lp)) ? TRUE : FALSE;
    default: return FALSE;
    }
}

int RunTextFieldDialog(HWND owner, int kind, int index) {
    // Returns 1 when the label was changed and 0 otherwise. A negative index creates a new field,
    // except for a counter text, which can only be edited here: with a negative index no dialog
    // opens and the result is 0, as for a kind that is not listed.
    TextDialogState& st = g_state;
    st.editedFieldIndex = index;
    INT_PTR result = 0;
    if (kind == kKindText) {
        result = TextDialogShellServices().RunLangDialog("SINGLELINETEXT", owner, SingleLineTextDlgProc, 0);
    } else if (kind == kKindCounterText && index >= 0) {
        // The mode has to be set before the dialog starts, because its set-up already depends on
        // it. It is reset straight afterwards, or the next plain text would be treated as a
        // counter.
        st.counterTextMode = true;
        result = TextDialogShellServices().RunLangDialog("SINGLELINETEXT", owner, CounterTextDlgProc, 0);
        st.counterTextMode = false;
    } else if (kind == kKindMultiText) {
        result = TextDialogShellServices().RunDialog("MULTILINETEXT", owner, MultiLineTextDlgProc, 0);
    }
    // Reset after OK and Cancel alike, so that no later code takes the old index for a field still
    // being edited.
    st.editedFieldIndex = -1;
    if (result == 1) {
        if (index < 0) BreakReferenceLoop(-1);
        TextDialogShellServices().LabelChanged();
        return 1;
    }
    return 0;
}

void RefreshTextColourControls(HWND dialog) {
    // CounterTextDlgProc hides the colour buttons of a counter; refreshing them here could show
    // them again.
    if (!g_state.counterTextMode) ShowColourControls(dialog);
}

}  // namespace tg
