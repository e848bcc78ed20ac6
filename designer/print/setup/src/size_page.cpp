// "Label Size", the set-up sheet's second page: the size of one label and
// the layout of the labels on the stock (columns, rows, pitches, origins),
// drawn at once as a scaled stock picture by the dimension visualiser
// Metrola, which the page loads and the sheet releases. The fit rules size
// the label from the printer's printable area and shrink a layout that does
// not fit.
#include <windows.h>
#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "setup_internal.h"
#include "tg_app_state.h"
#include "tg_dialog_colors.h"
#include "tg_label_doc.h"
#include "tg_lang.h"
#include "tg_units.h"

namespace tgprint {

namespace {

const tg::DialogTextPair kSizeTexts[] = {
    {IDC_USE_MAX_WIDTH, kTextUseMaxWidth},
    {IDC_WIDTH_CAPTION, kTextLabelWidth},
    {IDC_LENGTH_CAPTION, kTextLabelLength},
    {IDC_COLUMNS_CAPTION, kTextColumns},
    {IDC_ROWS_CAPTION, kTextRows},
    {IDC_PITCH_X_CAPTION, kTextPitchX},
    {IDC_PITCH_Y_CAPTION, kTextPitchY},
    {IDC_ORIGIN_X_CAPTION, kTextLeftOrigin},
    {IDC_ORIGIN_Y_CAPTION, kTextTopOrigin},
    {IDC_SHOW_DETAILS, kTextShowDetails},
    {IDC_LABEL_STOCKS, kTextLabelStocks},
    {0, 0},
};

constexpr int kSizeUnits = 6;
constexpr int kCountChars = 3;           // columns and rows are bytes
constexpr int kLengthChars = 8;
// SHRT_MIN is also the lowest pitch or origin the working copy can hold, so the arrows may step
// down into negative values as far as the field type goes.
constexpr int kUnitsNoLimit = SHRT_MIN;  // the arrows' lowest: none
// A driver whose answer is not 0 always takes the whole printable area.
constexpr int kQueryWholePrintableArea = 102;

// The lettered markers beside the captions, and their colours.
struct Indicator {
    int caption;
    char letter;
    COLORREF colour;
    // Page client coordinates. The values in the table stand until PlaceIndicators finds the
    // caption in the dialog, and remain in use if it does not.
    POINT at;
};
Indicator g_indicators[] = {
    {IDC_LENGTH_CAPTION, 'B', RGB(0, 128, 0), {10, 220}},
    {IDC_WIDTH_CAPTION, 'A', RGB(0, 128, 0), {10, 190}},
    {IDC_PITCH_Y_CAPTION, 'E', RGB(0, 0, 255), {10, 385}},
    {IDC_PITCH_X_CAPTION, 'D', RGB(0, 0, 255), {10, 355}},
};
// Client pixels from a caption's left edge back to its marker: a caption at x = 40 gets its letter
// at x = 10.
constexpr int kIndicatorOffset = 30;

// This outlives the sheet, so OnInit clears it each time the page is created.
bool g_showDetails = false;

// The visualiser library, its five entries and its one session.
struct VisualizerBinding {
    HMODULE library = nullptr;
    Metrola_InitSessionFn init = nullptr;
    Metrola_ExitSessionFn exit = nullptr;
    Metrola_SetColorsFn setColors = nullptr;
    Metrola_VisualizeFn visualize = nullptr;
    Metrola_ShowReferenceIndicatorFn indicator = nullptr;
    METROLA_SESSION session = nullptr;
    // True once the library, its entries and a session are all in place. LoadMetrola fills a local
    // binding and copies it here only then, so the pointers need no test of their own where this
    // is true.
    bool loaded = false;
};
VisualizerBinding g_metrola;

// Gives null when the library does not export the name; LoadMetrola tests for that before it calls
// an entry. The step through void* lets the generic procedure pointer become another function type
// without a compiler warning.
template <class Fn>
Fn Entry(HMODULE library, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

// Null before OnInit and after WM_DESTROY. The helpers below test for it, so the layout rules can
// also run on the working copy alone while the page does not exist.
HWND Page() { return SheetState().pages[kSizePageIndex]; }
tg::LabelSettings& S() { return WorkingSettings(); }

// The printer's printable area in label units.
SIZE MaxPrintable() {
    const RECT dots{0, 0, DrvGetPrintMaxWidth(), DrvGetPrintMaxHeight()};
    RECT units = dots;
    DrvPrinterToActual(&units, &dots);
    return SIZE{units.right - units.left, units.bottom - units.top};
}

// The output is 0 whenever the result is false, so a caller may ignore the result and take an
// absent page or an unreadable field as 0.
bool FieldLength(int id, int* out) {
    *out = 0;
    return Page() && tg::GetDlgItemLengthConv(Page(), id, out) != 0;
}
// A field that cannot be read counts as empty, and so does a typed 0, because neither gives a
// usable width or length.
bool FieldEmpty(int id) {
    int v = 0;
    return !FieldLength(id, &v) || v == 0;
}
// A count typed in a field; false when it is none.
bool FieldCount(int id, int* out) {
    // The last argument asks for an unsigned number, so a typed minus sign fails. The flag
    // separates a typed 0 (true, 0) from an empty field (false, 0); CollectSizePage accepts the
    // first and refuses the second.
    BOOL ok = FALSE;
    *out = Page() ? static_cast<int>(GetDlgItemInt(Page(), id, &ok, FALSE)) : 0;
    if (!ok) *out = 0;
    return ok != FALSE;
}

void ShowLength(int id, int v) {
    if (Page()) tg::SetDlgItemLengthConv(Page(), id, v);
}
void ShowUnsigned(int id, int v) {
    if (Page()) tg::SetDlgItemLengthUnsigned(Page(), id, v);
}
void ShowCount(int id, int v) {
    if (Page()) SetDlgItemInt(Page(), id, static_cast<UINT>(v), FALSE);
}

void Repaint() {
    HWND page = Page();
    HWND frame = page ? GetDlgItem(page, IDC_STOCK_PICTURE) : nullptr;
    if (!frame) return;
    RECT area{};
    GetWindowRect(frame, &area);
    // A null source window means screen coordinates, which GetWindowRect returns; the rectangle is
    // converted as two points. The page itself paints the picture in WM_PAINT, so the area must be
    // in the page's client coordinates.
    MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&area), 2);
    InvalidateRect(page, &area, TRUE);
}

// Limits instead of wrapping: 40000 becomes 32767, where a bare cast would give -25536. It serves
// the origins as well as the pitches.
std::int16_t Pitch(int v) { return static_cast<std::int16_t>(std::clamp(v, SHRT_MIN, SHRT_MAX)); }

// Query 155 with a length the driver may change in place.
int AdjustVertical(int& length) {
    tg::PtrWord value = static_cast<tg::PtrWord>(static_cast<std::intptr_t>(length));
    std::int32_t inPlace = length;
    const int answer = length ? DriverQuerySetup(reinterpret_cast<tg::PtrWord>(&inPlace), DQ_ADJUST_Y_POSITION)
                              : DriverQuerySetup(value, DQ_ADJUST_Y_POSITION);
    if (length) length = inPlace;
    return answer;
}

// The size page's fields into the working copy, without the checks of OK.
void TakeLayoutFields() {
    if (!Page()) return;
    tg::LabelSettings& s = S();
    int v = 0;
    if (FieldLength(IDC_WIDTH, &v)) s.width = static_cast<std::uint16_t>(std::clamp(v, 0, 0xFFFF));
    if (FieldLength(IDC_LENGTH, &v)) s.height = static_cast<std::uint16_t>(std::clamp(v, 0, 0xFFFF));
    FieldLength(IDC_PITCH_X, &v);
    s.pitchX = Pitch(v);
    FieldLength(IDC_PITCH_Y, &v);
    s.pitchY = Pitch(v);
    FieldLength(IDC_ORIGIN_X, &v);
    s.originX = Pitch(v);
    FieldLength(IDC_ORIGIN_Y, &v);
    s.originY = Pitch(v);
    if (FieldCount(IDC_COLUMNS, &v) && v <= 0xFF) s.across = static_cast<std::uint8_t>(v);
    if (FieldCount(IDC_ROWS, &v) && v <= 0xFF) s.down = static_cast<std::uint8_t>(v);
    // A count of 0 would later be a divisor and would make the number of steps between labels
    // negative, so at least one column and one row remain.
    if (!s.across) s.across = 1;
    if (!s.down) s.down = 1;
}

// The fields are taken over first because FitCheck judges the working copy, not the dialog.
// ShrinkToFit then changes just the direction that FitCheck reported.
void FitAfterLayoutChange(HWND page) {
    TakeLayoutFields();
    const int fit = FitCheck();
    if (fit != kLayoutFits) ShrinkToFit(page, fit);
}

// Raises the horizontal pitch to at least the label width when there are several columns, and sets
// it to 0 for one. With 3 columns, width 400 and pitch 300, the pitch becomes 400; a pitch of 450
// would stay.
void OnColumnsChanged(HWND page) {
    tg::LabelSettings& s = S();
    int columns = 0;
    FieldCount(IDC_COLUMNS, &columns);
    s.across = static_cast<std::uint8_t>(std::min(columns, 0xFF));
    // The pitch is read back from its field below, so the field must first show what the working
    // copy holds.
    ShowPitches();
    int width = 0, pitch = 0;
    FieldLength(IDC_WIDTH, &width);
    FieldLength(IDC_PITCH_X, &pitch);
    SetLeftOriginFromDriver(page, columns, width);
    const int raised = PitchForColumns(columns, width, pitch);
    // With one column PitchForColumns returns 0, and the field is written even if it already read
    // as 0, which replaces empty or unreadable text.
    if (raised != pitch || columns <= 1) {
        s.pitchX = Pitch(raised);
        ShowLength(IDC_PITCH_X, s.pitchX);
    }
    if (columns > 1) FitAfterLayoutChange(page);
}

// Unlike a single column, a single row keeps its pitch and ends here without a fit check. For more
// rows the pitch grows to at least the length: 4 rows of length 600 with pitch 0 get pitch 600.
void OnRowsChanged(HWND page) {
    tg::LabelSettings& s = S();
    int rows = 0;
    FieldCount(IDC_ROWS, &rows);
    s.down = static_cast<std::uint8_t>(std::min(rows, 0xFF));
    ShowPitches();
    if (rows <= 1) return;
    int length = 0, pitch = 0;
    FieldLength(IDC_LENGTH, &length);
    FieldLength(IDC_PITCH_Y, &pitch);
    const int raised = PitchForRows(rows, length, pitch);
    if (raised != pitch) {
        s.pitchY = Pitch(raised);
        ShowLength(IDC_PITCH_Y, s.pitchY);
    }
    FitAfterLayoutChange(page);
}

// Runs for the user's typing and also when the sheet writes a field, since setting an edit
// control's text raises EN_CHANGE. A handler here may therefore start others: an origin rewrites
// the pitches. The pitch cases write no field, which ends the chain.
void OnEditChange(HWND page, int id) {
    tg::LabelSettings& s = S();
    // Set while ShowSizeFields fills the page. Width, length and pitches are then still stored,
    // but nothing is derived from them, and origins and counts are skipped altogether, so
    // half-filled fields do not trigger driver queries or a shrink.
    const bool applying = SheetState().applyingPrinter;
    int v = 0;
    switch (id) {
    case IDC_WIDTH: {
        const bool valid = FieldLength(IDC_WIDTH, &v) && v >= 0 && v <= 0xFFFF;
        // A value out of range is stored as 0 and not cut to 16 bits, where 70000 would pass as
        // 4464.
        s.width = static_cast<std::uint16_t>(valid ? v : 0);
        int length = 0;
        // The left origin depends on the total width of the columns, so a new width asks the
        // driver for it again, provided the length field can be read too.
        if (valid && FieldLength(IDC_LENGTH, &length) && length >= 0 && !applying)
            SetLeftOriginFromDriver(page, s.across, s.width);
        break;
    }
    case IDC_LENGTH:
        s.height = static_cast<std::uint16_t>(FieldLength(IDC_LENGTH, &v) && v >= 0 && v <= 0xFFFF ? v : 0);
        break;
    case IDC_PITCH_X:
        FieldLength(id, &v);
        s.pitchX = Pitch(v);
        break;
    case IDC_PITCH_Y:
        FieldLength(id, &v);
        s.pitchY = Pitch(v);
        break;
    case IDC_ORIGIN_X:
    case IDC_ORIGIN_Y:
        if (applying) return;
        FieldLength(id, &v);
        (id == IDC_ORIGIN_X ? s.originX : s.originY) = Pitch(v);
        ShowPitches();
        break;
    case IDC_COLUMNS:
        if (applying) return;
        OnColumnsChanged(page);
        break;
    case IDC_ROWS:
        if (applying) return;
        OnRowsChanged(page);
        break;
    default:
        return;
    }
    Repaint();
}

void OnCommand(HWND page, int id, int code) {
    switch (id) {
    case IDC_USE_MAX_WIDTH:
        if (code == BN_CLICKED) {
            char text[32] = {};
            tg::FormatLength(text, tg::UnitToDisplay(MaxPrintable().cx));
            // Setting the text raises EN_CHANGE, and OnEditChange then stores the width and
            // updates the left origin; nothing needs storing here.
            SetDlgItemTextA(page, IDC_WIDTH, text);
        }
        break;
    case IDC_SHOW_DETAILS:
        if (code == BN_CLICKED) {
            g_showDetails = Button_GetCheck(GetDlgItem(page, IDC_SHOW_DETAILS)) == BST_CHECKED;
            Repaint();
        }
        break;
    case IDC_LABEL_STOCKS:
        if (code == BN_CLICKED) OpenLabelStocks(page);
        break;
    case CMD_SHOW_LABEL_SIZE:
        // The page handle is null, so the property sheet selects by index.
        if (HWND sheet = GetParent(page)) PropSheet_SetCurSel(sheet, nullptr, kSizePageIndex);
        break;
    default:
        if (code == EN_CHANGE) OnEditChange(page, id);
        break;
    }
}

bool OnArrows(HWND page, const NMUPDOWN* ud) {
    using Step = SetupSheetShell::FieldStep;
    // The up-down control reports a negative delta for this direction; the amount is ignored, and
    // the step comes from the table.
    const bool up = ud->iDelta < 0;
    struct Arrow {
        UINT_PTR arrows;
        int edit;
        Step step;
    };
    static const Arrow kArrows[] = {
        {IDC_PITCH_X_ARROWS, IDC_PITCH_X, Step::Units10},
        {IDC_PITCH_Y_ARROWS, IDC_PITCH_Y, Step::Units10},
        {IDC_ORIGIN_X_ARROWS, IDC_ORIGIN_X, Step::Units1},
        {IDC_ORIGIN_Y_ARROWS, IDC_ORIGIN_Y, Step::Units1},
    };
    for (const Arrow& a : kArrows)
        if (ud->hdr.idFrom == a.arrows) {
            SheetShell().StepField(page, a.step, a.edit, up, kUnitsNoLimit, 0);
            return true;
        }
    return false;
}

// Follows the captions to where the dialog really put them, since their pixel positions depend on
// the dialog's font and scaling. It runs once, from OnInit, before the first paint.
void PlaceIndicators(HWND page) {
    for (Indicator& i : g_indicators) {
        HWND caption = GetDlgItem(page, i.caption);
        if (!caption) continue;
        RECT r{};
        GetWindowRect(caption, &r);
        MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&r), 2);
        i.at = POINT{r.left - kIndicatorOffset, r.top};
    }
}

int DrawStockPicture(HWND page, HDC dc) {
    HWND frame = GetDlgItem(page, IDC_STOCK_PICTURE);
    if (!g_metrola.loaded || !frame) return 0;
    RECT area{};
    GetWindowRect(frame, &area);
    MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&area), 2);
    // Built from the working copy on each paint, so a handler that changes the layout has only to
    // store it and call Repaint.
    StockLayout layout = PictureLayout(S(), g_showDetails);
    const int drawn = g_metrola.visualize(g_metrola.session, dc, &area, &layout, 1, 1);
    for (const Indicator& i : g_indicators)
        g_metrola.indicator(g_metrola.session, dc, i.at.x, i.at.y, i.letter, i.colour);
    return drawn;
}

void OnInit(HWND page) {
    // This must come first: the field helpers find the dialog through this slot and do nothing
    // while it is null.
    SheetState().pages[kSizePageIndex] = page;
    tg::LocaliseDialog(page, kSizeTexts);
    tg::SetDlgUnitLabels(page, kSizeUnits);
    // The limit holds for typing only and still lets 999 through, so code that reads a count also
    // checks it against 255.
    for (int id : {IDC_COLUMNS, IDC_ROWS}) SendDlgItemMessageA(page, id, EM_LIMITTEXT, kCountChars, 0);
    for (int id : {IDC_WIDTH, IDC_LENGTH, IDC_PITCH_X, IDC_PITCH_Y, IDC_ORIGIN_X, IDC_ORIGIN_Y})
        SendDlgItemMessageA(page, id, EM_LIMITTEXT, kLengthChars, 0);
    g_showDetails = false;
    PlaceIndicators(page);
    // A library loaded earlier also gives 1, so the colours are set again each time the page is
    // created. On failure the page still works, without its picture.
    if (LoadMetrola(page))
        g_metrola.setColors(g_metrola.session, RGB(128, 128, 128), RGB(128, 128, 128), RGB(255, 255, 192),
                            RGB(255, 255, 255), RGB(128, 128, 128), GetSysColor(COLOR_BTNFACE), RGB(0, 128, 0),
                            RGB(128, 128, 128), RGB(0, 128, 0), RGB(0, 0, 255), RGB(0, 0, 255));
}

}  // namespace

// The extent is one pitch for each label after the first, plus one label. With 3 columns, pitch
// 420 and width 400 it is 2 * 420 + 400 = 1240. An extent equal to the maximum fits, and origins
// are not counted. Width is tested first, so a layout too large both ways is reported as too wide.
int FitLayout(const tg::LabelSettings& s, int maxWidth, int maxHeight) {
    const int columns = s.across ? s.across : 1;
    const int rows = s.down ? s.down : 1;
    if ((columns - 1) * s.pitchX + s.width > maxWidth) return kLayoutTooWide;
    if ((rows - 1) * s.pitchY + s.height > maxHeight) return kLayoutTooHigh;
    return kLayoutFits;
}

// Shares the area equally and sets the pitch to the label width, which closes gaps between
// columns. For 1000 units and 3 columns both become 333, and 2 * 333 + 333 = 999 fits; the integer
// division rounds down and so cannot exceed the maximum.
void ShrinkAcross(tg::LabelSettings& s, int maxWidth) {
    const int columns = s.across ? s.across : 1;
    s.width = static_cast<std::uint16_t>(std::clamp(maxWidth / columns, 0, 0xFFFF));
    s.flags &= static_cast<std::uint8_t>(~tg::kLabelWidthCombined);
    s.pitchX = Pitch(s.width);
}

// A single column has no neighbour, so its pitch is 0. Otherwise a pitch below the width would
// make labels overlap and is raised to it.
int PitchForColumns(int columns, int width, int pitch) {
    if (columns <= 1) return 0;
    return pitch < width ? width : pitch;
}

// A single row keeps the pitch it came with, unlike a single column in PitchForColumns.
int PitchForRows(int rows, int length, int pitch) {
    if (rows <= 1) return pitch;
    return pitch < length ? length : pitch;
}

StockLayout PictureLayout(const tg::LabelSettings& s, bool showDetails) {
    StockLayout l{};
    // The detail view draws one label and asks for the next one through showNext, in place of the
    // full grid of columns and rows.
    l.across = showDetails ? 1 : s.across;
    l.down = showDetails ? 1 : s.down;
    l.labelWidth = s.width;
    l.labelHeight = s.height;
    l.printableHeight = s.height;
    l.horizontalPitch = s.pitchX;
    l.verticalPitch = s.pitchY;
    l.leftMargin = s.originX;
    l.topMargin = s.originY;
    l.showNext = showDetails ? 1 : 0;
    return l;
}

void SendSetupLayoutToDriver() {
    const tg::LabelSettings& s = S();
    const tg::StockPart& stock = SheetState().setupLinks.stock;
    // Dots, as the print run's record carries them.
    const RECT units{s.originX, s.originY, s.pitchX, s.pitchY};
    RECT dots = units;
    DrvActualToPrinter(&dots, &units);
    // Zeroed first, so members not set here reach the driver as 0.
    PrintJobParams p{};
    p.rows = s.down;
    p.columns = s.across;
    p.horizontalPitch = dots.right;
    p.verticalPitch = dots.bottom;
    p.horizontalOffset = dots.left;
    p.verticalOffset = dots.top;
    p.continuous = (s.flags & kLabelContinuous) ? 1 : 0;
    p.gap = stock.offset138;
    p.gapOffset = stock.offset136;
    p.skipLabel = stock.setting140 == 0 ? 1 : 0;
    p.tubeDiameter = stock.tubeDiameter;
    p.tubeLength = stock.tubeLength;
    p.tubeLabelPosition = stock.tubePosition;
    // The driver receives the address of a local record, which is valid only for the duration of
    // this call.
    DriverQuerySetup(reinterpret_cast<tg::PtrWord>(&p), DQ_SET_JOB);
}

// Changes state as well as testing: it applies the printer entry, makes zero counts 1 and gives
// the driver the current layout. The area is read last, so that it is the driver's answer with
// this printer and layout in place.
int FitCheck() {
    ApplyPrinterEntry();
    tg::LabelSettings& s = S();
    if (!s.across) s.across = 1;
    if (!s.down) s.down = 1;
    SendSetupLayoutToDriver();
    const SIZE max = MaxPrintable();
    return FitLayout(s, max.cx, max.cy);
}

void ShrinkToFit(HWND page, int result) {
    tg::LabelSettings& s = S();
    const SIZE max = MaxPrintable();
    // Width, pitch and then origin: the driver works out the left origin from the new width, so
    // the query has to follow the shrink.
    if (result == kLayoutTooWide) {
        ShrinkAcross(s, max.cx);
        ShowUnsigned(IDC_WIDTH, s.width);
        ShowLength(IDC_PITCH_X, s.pitchX);
        SetLeftOriginFromDriver(page, s.across, s.width);
    } else if (result == kLayoutTooHigh) {
        const int rows = s.down ? s.down : 1;
        int length = max.cy / rows;
        // The height is stored before the query, because the driver may change the length in
        // place. Its adjusted value goes to the pitch alone.
        s.height = static_cast<std::uint16_t>(std::clamp(length, 0, 0xFFFF));
        const int answer = AdjustVertical(length);
        if (answer) {
            // A single row whose pitch is 0 keeps it, even when the driver returns a length.
            if (!(s.pitchY == 0 && rows < 2)) s.pitchY = Pitch(length);
        } else if (!(DrvGetCapabilities() & DC_WINDOWS_PRINTER) && rows < 2) {
            s.pitchY = 0;
        } else {
            // Rows keep a pitch of one label length, so they do not overlap.
            s.pitchY = Pitch(s.height);
        }
        ShowUnsigned(IDC_LENGTH, s.height);
        ShowLength(IDC_PITCH_Y, s.pitchY);
    }
}

void SetLeftOriginFromDriver(HWND, int columns, int width) {
    // The query works in dots and takes the total width of the columns by value. Two columns of
    // 400 go in as 800 units, are converted to dots, and the answer is converted back to units.
    // The right edge of a rectangle carries each number through the conversions.
    const RECT units{0, 0, columns * width, 0};
    RECT dots = units;
    DrvActualToPrinter(&dots, &units);
    const int answer = DriverQuerySetup(static_cast<tg::PtrWord>(static_cast<std::intptr_t>(dots.right)), DQ_LEFT_ORIGIN);
    const RECT back{0, 0, answer, 0};
    RECT label = back;
    DrvPrinterToActual(&label, &back);
    S().originX = Pitch(label.right);
    ShowLength(IDC_ORIGIN_X, S().originX);
}

void ShowPitches() {
    ShowLength(IDC_PITCH_X, S().pitchX);
    ShowLength(IDC_PITCH_Y, S().pitchY);
}

// Fills in a width or length that is missing, or both when the driver asks for the whole area, by
// dividing the printable area among the labels. Sizes already given are kept otherwise. It works
// with or without the page.
void RecomputeFromPrinter(HWND page) {
    tg::LabelSettings& s = S();
    const bool whole = DriverQuerySetup(0, kQueryWholePrintableArea) != 0;
    int columns = s.across, rows = s.down;
    if (Page()) {
        FieldCount(IDC_COLUMNS, &columns);
        FieldCount(IDC_ROWS, &rows);
    }
    // FieldCount leaves 0 for an unreadable field, so the lower limit turns that into one label
    // and keeps the divisions below valid.
    columns = std::clamp(columns, 1, 0xFF);
    rows = std::clamp(rows, 1, 0xFF);
    s.across = static_cast<std::uint8_t>(columns);
    s.down = static_cast<std::uint8_t>(rows);
    SendSetupLayoutToDriver();
    ApplyPrinterEntry();
    // Sent again after the printer entry has been applied, so the area read next is the answer to
    // this layout on that printer.
    SendSetupLayoutToDriver();
    const SIZE max = MaxPrintable();
    const bool noWidth = whole || (Page() ? FieldEmpty(IDC_WIDTH) : s.width == 0);
    const bool noLength = whole || (Page() ? FieldEmpty(IDC_LENGTH) : s.height == 0);
    if (noWidth) {
        s.flags &= static_cast<std::uint8_t>(~tg::kLabelWidthCombined);
        // With 1000 units and 2 columns, width and pitch both become 500; with one column the
        // width is 1000 and the pitch 0.
        s.width = static_cast<std::uint16_t>(std::clamp<LONG>(max.cx / columns, 0, 0xFFFF));
        s.pitchX = Pitch(columns >= 2 ? s.width : 0);
        ShowUnsigned(IDC_WIDTH, s.width);
        ShowLength(IDC_PITCH_X, s.pitchX);
        SetLeftOriginFromDriver(page, columns, s.width);
    }
    const bool windowsDriver = (DrvGetCapabilities() & DC_WINDOWS_PRINTER) != 0;
    int none = 0;
    // A driver without a vertical pitch of its own loses it only where one
    // row needs none: the rows of a sheet keep their distance.
    if (AdjustVertical(none) == 0 && !windowsDriver && rows < 2) s.pitchY = 0;
    if (noLength) {
        int length = static_cast<int>(max.cy / rows);
        s.height = static_cast<std::uint16_t>(std::clamp(length, 0, 0xFFFF));
        const int answer = AdjustVertical(length);
        // The pitch takes the length as the driver adjusted it, while the height keeps the plain
        // share. A single row with pitch 0 stays at 0.
        if ((answer || windowsDriver) && (s.pitchY != 0 || rows >= 2)) s.pitchY = Pitch(length);
        ShowUnsigned(IDC_LENGTH, s.height);
        ShowLength(IDC_PITCH_Y, s.pitchY);
    }
    ShowPitches();
}

// The size fields from the working copy, after a printer or a stock; the
// edit handlers leave the values the sheet writes itself as they are.
void ShowSizeFields() {
    SetupSheetState& st = SheetState();
    // The earlier value is put back at the end, so a caller that has already set the flag keeps it
    // set.
    const bool applying = st.applyingPrinter;
    st.applyingPrinter = true;
    const tg::LabelSettings& s = S();
    // A stored size of 0 means none is known, and the field then keeps its text.
    if (s.width) ShowUnsigned(IDC_WIDTH, s.width);
    if (s.height) ShowUnsigned(IDC_LENGTH, s.height);
    ShowPitches();
    ShowCount(IDC_COLUMNS, s.across);
    ShowCount(IDC_ROWS, s.down);
    ShowLength(IDC_ORIGIN_X, s.originX);
    ShowLength(IDC_ORIGIN_Y, s.originY);
    st.applyingPrinter = applying;
    Repaint();
}

// The sheet's OK: the size page's fields must make a label.
bool CollectSizePage() {
    HWND page = Page();
    if (!page) return true;
    tg::LabelSettings& s = S();
    int width = 0, length = 0, columns = 0, rows = 0;
    if (!FieldLength(IDC_WIDTH, &width) || width <= 0 || width > 0xFFFF) return false;
    if (!FieldLength(IDC_LENGTH, &length) || length <= 0 || length > 0xFFFF) return false;
    // An empty count is refused, but a typed 0 passes and is stored as 1 below.
    if (!FieldCount(IDC_COLUMNS, &columns) || columns > 0xFF) return false;
    if (!FieldCount(IDC_ROWS, &rows) || rows > 0xFF) return false;
    // Pitches and origins are taken as they are (0 when not valid); one the
    // label cannot hold is refused rather than cut.
    int lengths[4] = {};
    const int ids[4] = {IDC_PITCH_X, IDC_PITCH_Y, IDC_ORIGIN_X, IDC_ORIGIN_Y};
    for (int i = 0; i < 4; ++i) {
        FieldLength(ids[i], &lengths[i]);
        if (lengths[i] < SHRT_MIN || lengths[i] > SHRT_MAX) return false;
    }
    s.width = static_cast<std::uint16_t>(width);
    s.height = static_cast<std::uint16_t>(length);
    s.across = static_cast<std::uint8_t>(columns ? columns : 1);
    s.down = static_cast<std::uint8_t>(rows ? rows : 1);
    s.pitchX = static_cast<std::int16_t>(lengths[0]);
    s.pitchY = static_cast<std::int16_t>(lengths[1]);
    s.originX = static_cast<std::int16_t>(lengths[2]);
    s.originY = static_cast<std::int16_t>(lengths[3]);
    return true;
}

void ShowMaxSizeCaptions() {
    HWND page = Page();
    if (!page) return;
    const SIZE max = MaxPrintable();
    std::string unit = tg::GetUnitName();
    // Keeps the unit name up to its first space; without a space, find returns npos and the whole
    // name stays.
    unit = unit.substr(0, unit.find(' '));
    char step[32] = {}, width[32] = {}, length[32] = {};
    // One label unit may round down to 0 in the display unit, so the smallest step shown is at
    // least 1.
    tg::FormatLength(step, std::max(1, tg::UnitToDisplay(1)));
    tg::FormatLength(width, tg::UnitToDisplay(max.cx));
    tg::FormatLength(length, tg::UnitToDisplay(max.cy));
    char text[128] = {};
    std::snprintf(text, sizeof text, "%s  ( %s --> %s )", unit.c_str(), step, width);
    SetDlgItemTextA(page, IDC_UNIT_FIRST, text);
    std::snprintf(text, sizeof text, "%s  ( %s --> %s )", unit.c_str(), step, length);
    SetDlgItemTextA(page, IDC_UNIT_SECOND, text);
}

// False while the page does not exist, whatever sizes the working copy holds.
bool SizeFieldsEmpty() { return Page() && (FieldEmpty(IDC_WIDTH) || FieldEmpty(IDC_LENGTH)); }

int LoadMetrola(HWND page) {
    if (g_metrola.loaded) return 1;
    // The program directory's own copy only: no search path decides which
    // library the sheet runs.
    const std::string path = std::string(tg::Program().programDir) + "\\" + METROLA_DLL;
    HMODULE library = LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!library) {
        MessageBoxA(page, METROLA_DLL, kMetrolaMissingCaption, MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    VisualizerBinding b;
    b.library = library;
    b.exit = Entry<Metrola_ExitSessionFn>(library, METROLA_EXIT_SESSION);
    b.init = Entry<Metrola_InitSessionFn>(library, METROLA_INIT_SESSION);
    b.setColors = Entry<Metrola_SetColorsFn>(library, METROLA_SET_COLORS);
    b.visualize = Entry<Metrola_VisualizeFn>(library, METROLA_VISUALIZE);
    b.indicator = Entry<Metrola_ShowReferenceIndicatorFn>(library, METROLA_SHOW_REFERENCE_INDICATOR);
    // A library without every entry or without a session is no visualiser.
    if (!b.exit || !b.init || !b.setColors || !b.visualize || !b.indicator || !(b.session = b.init())) {
        FreeLibrary(library);
        MessageBoxA(page, METROLA_DLL, kMetrolaMissingCaption, MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    b.loaded = true;
    g_metrola = b;
    return 1;
}

int UnloadMetrola() {
    if (!g_metrola.loaded) return 0;
    // The session ends before the library is freed, because the exit entry is code inside that
    // library.
    g_metrola.exit(g_metrola.session);
    FreeLibrary(g_metrola.library);
    // Clears the pointers along with the flag, so a second call returns 0 and a later LoadMetrola
    // starts afresh.
    g_metrola = VisualizerBinding{};
    return 1;
}

bool MetrolaLoaded() { return g_metrola.loaded; }

INT_PTR CALLBACK LabelSizePageProc(HWND page, UINT msg, WPARAM wp, LPARAM lp) {
    LRESULT colour = 0;
    // Colour messages come first, and their result is returned directly: for these a dialog
    // procedure returns the brush itself and does not use DWLP_MSGRESULT.
    if (SheetShell().DialogColor(page, msg, wp, lp, &colour)) return static_cast<INT_PTR>(colour);
    switch (msg) {
    case WM_INITDIALOG:
        OnInit(page);
        return TRUE;
    case WM_PAINT: {
        PAINTSTRUCT ps{};
        HDC dc = BeginPaint(page, &ps);
        if (dc) DrawStockPicture(page, dc);
        // Called even when there was no device context or no picture, since BeginPaint needs its
        // matching EndPaint.
        EndPaint(page, &ps);
        return TRUE;
    }
    case WM_NOTIFY: {
        auto hdr = reinterpret_cast<const NMHDR*>(lp);
        if (hdr && hdr->code == UDN_DELTAPOS && OnArrows(page, reinterpret_cast<const NMUPDOWN*>(lp))) {
            // A nonzero result stops the up-down control from changing its own position; StepField
            // has already dealt with the edit field. A dialog procedure must pass that result
            // through DWLP_MSGRESULT, as its return value only says that the message was handled.
            SetWindowLongPtrA(page, DWLP_MSGRESULT, TRUE);
            return TRUE;
        }
        return FALSE;
    }
    case WM_COMMAND:
        OnCommand(page, LOWORD(wp), HIWORD(wp));
        return TRUE;
    case WM_DESTROY:
        // Cleared only if the slot still holds this window, so a late destroy cannot drop the
        // handle of a newer page.
        if (SheetState().pages[kSizePageIndex] == page) SheetState().pages[kSizePageIndex] = nullptr;
        return FALSE;
    }
    return FALSE;
}

}  // namespace tgprint
