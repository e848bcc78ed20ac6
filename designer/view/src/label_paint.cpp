/*
 * Paints the open label: the paper with its shadow, the fields, their borders and the outline.
 * PaintLabelView leads the work and sets the mapping that the steps below it draw in. Fields are
 * drawn in two passes, preprinted ones first, with a byte table telling where each kind keeps its
 * preprinted bit and colour. The driver and the field painters are installed from outside. They
 * draw with a shared paint state and colour index, which the field loop sets before each call, and
 * RepaintMovedField uses the same state to draw a single field or leave it out.
 */
#include <cstring>

#include "tg_app_state.h"
#include "tg_field_editing.h"
#include "tg_driver_contract.h"
#include "tg_label_doc.h"
#include "tg_model.h"
#include "tg_seam.h"
#include "tg_settings.h"
#include "tg_screen_marks.h"
#include "tg_view.h"

namespace tgview {
namespace {

tg::Seam<ViewDriver> g_driver{"tgview::ViewDriver"};
tg::Seam<FieldArtPainter> g_art{"FieldArtPainter"};
tg::Seam<FreeAngleTextPainter> g_freeTexts{"FreeAngleTextPainter"};
PaintState g_paint;
int g_colorIndex = 0;

constexpr int kTwoSidedGap = 100;
constexpr int kTwoSidedLineWidth = 3;
// The paper's drop shadow, label units.
constexpr int kShadowTop = 4, kShadowLeft = 5, kShadowDepth = 3;

// Record offsets of the preprinted bit and the colour index byte by kind.
struct KindPaintBytes {
    int kind;
    int preprintedOffset;  // 0: none (drawn in the second pass)
    std::uint8_t preprintedBit;
    int colourOffset;      // 0: none
};
// The offsets count from the first byte of FieldRecord, so a changed record layout makes them
// wrong without a compile error. A text field has its colour in byte 206 and its preprinted bit
// 0x01 in byte 208.
constexpr KindPaintBytes kPaintBytes[] = {
    {tg::kKindText, 208, 0x01, 206},        {tg::kKindCounterText, 208, 0x01, 206},
    {tg::kKindBarcode, 22, 0x20, 210},      {tg::kKindCounterBarcode, 22, 0x20, 210},
    {tg::kKindPicture, 156, 0x01, 119},     {tg::kKindBitmap, 156, 0x01, 119},
    {tg::kKindMultiText, 105, 0x01, 26},    {tg::kKindRectangle, 32, 0x01, 31},
    {tg::kKindLine, 32, 0x01, 31},          {tg::kKindPdf417, 103, 0x20, 27},
    {tg::kKindDataMatrix, 97, 0x20, 27},    {tg::kKindCircle, 29, 0x01, 27},
    {tg::kKindCodablock, 99, 0x20, 27},     {tg::kKindQrCode, 102, 0x20, 27},
    {tg::kKindMaxiCode, 150, 0x20, 25},     {tg::kKindMagstripe, 0, 0, 0},
    {tg::kKindRfid, 0, 0, 0},
};

// Gives null for a kind that is not in the table, so callers must test it. PaintOneField does
// without the test because its three shape kinds are all listed.
const KindPaintBytes* PaintBytesOf(int kind) {
    for (const KindPaintBytes& k : kPaintBytes)
        if (k.kind == kind) return &k;
    return nullptr;
}

const std::uint8_t* Bytes(const tg::FieldRecord& r) { return reinterpret_cast<const std::uint8_t*>(&r); }

// Either rectangle may have its sides swapped, so copies are put in order first. Edges that only
// touch do not count: one ending at 10 does not meet one starting at 10.
bool RectsMeet(const RECT& a, const RECT& b) {
    RECT n = a, c = b;
    if (n.left > n.right) std::swap(n.left, n.right);
    if (n.top > n.bottom) std::swap(n.top, n.bottom);
    if (c.left > c.right) std::swap(c.left, c.right);
    if (c.top > c.bottom) std::swap(c.top, c.bottom);
    return n.left < c.right && c.left < n.right && n.top < c.bottom && c.top < n.bottom;
}

// With only one page shown, the other page's fields are hidden.
bool PageShown(const tg::FieldRecord& r) {
    const tg::ModelState& m = tg::Model();
    const bool back = (r.kd.common.flags & tg::kFlagBackPage) != 0;
    if (m.backShown && !m.frontShown) return back;
    if (m.frontShown && !m.backShown) return !back;
    // With both pages shown, or neither, nothing is hidden.
    return true;
}

void FillSolid(HDC hdc, const RECT& r, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(hdc, &r, brush);
    DeleteObject(brush);
}

// The null brush leaves the inside as painted before. Pen and brush are stock objects, so they are
// only deselected and not deleted.
void OutlineBlack(HDC hdc, const RECT& r) {
    HGDIOBJ pen = SelectObject(hdc, GetStockObject(BLACK_PEN));
    HGDIOBJ brush = SelectObject(hdc, GetStockObject(NULL_BRUSH));
    Rectangle(hdc, r.left, r.top, r.right, r.bottom);
    SelectObject(hdc, brush);
    SelectObject(hdc, pen);
}

// Selects the driver's colour table for the kind before drawing, since GetColorRgb reads whichever
// table is selected at that time.
void PaintOneField(HDC hdc, tg::FieldRecord& rec, int index) {
    const RECT rect{rec.left, rec.top, rec.right, rec.bottom};
    switch (rec.kind) {
    case tg::kKindText:
    case tg::kKindCounterText:
        SelectTextColorTable(rec.kd.text.fontNumber);
        // Only plain text takes the free angle way. A counter text is drawn by PaintTextField
        // whatever its rotation.
        if (rec.kind == tg::kKindText && tg::IsFreeAngle(rec.rotation)) {
            FreeAngleTexts().DrawFreeAngleText(hdc, rec, index, tg::FreeAngleDegrees(rec.rotation));
        } else {
            const std::string value = tg::FieldSlotText(rec.kd.text.value, sizeof rec.kd.text.value);
            PaintTextField(hdc, rec, rect, value.c_str());
        }
        break;
    case tg::kKindMultiText:
        SelectTextColorTable(rec.kd.multi.fontNumber);
        PaintMultiTextField(hdc, rec, rect);
        break;
    case tg::kKindRectangle:
    case tg::kKindLine:
    case tg::kKindCircle:
        SelectShapeColorTable(Bytes(rec)[PaintBytesOf(rec.kind)->colourOffset]);
        ArtPainter().PaintField(hdc, rec, index, g_paint.preprinted);
        break;
    case tg::kKindBarcode:
    case tg::kKindCounterBarcode:
        // The driver gets the address of the data in the locked table, not a copy, so the table
        // must stay locked while the barcode is drawn.
        Driver().Query(reinterpret_cast<tg::PtrWord>(&rec.kd), DQ_SET_FIELD);
        ArtPainter().PaintField(hdc, rec, index, g_paint.preprinted);
        break;
    default:
        ArtPainter().PaintField(hdc, rec, index, g_paint.preprinted);
        break;
    }
}

}  // namespace

void SetViewDriver(ViewDriver* driver) { g_driver.Install(driver); }
ViewDriver& Driver() { return g_driver.Get(); }
void SetFieldArtPainter(FieldArtPainter* painter) { g_art.Install(painter); }
FieldArtPainter& ArtPainter() { return g_art.Get(); }
void SetFreeAngleTextPainter(FreeAngleTextPainter* painter) { g_freeTexts.Install(painter); }
FreeAngleTextPainter& FreeAngleTexts() { return g_freeTexts.Get(); }

// The default ignores the angle and hands the field to the art painter.
void FreeAngleTextPainter::DrawFreeAngleText(HDC hdc, tg::FieldRecord& record, int index, int) {
    ArtPainter().PaintField(hdc, record, index, IsCurrentFieldPreprinted());
}

// The default draws only the field's frame. A field that does not print is grey unless it is
// preprinted. A pen of width 0 is one pixel wide in any mapping.
void FieldArtPainter::PaintField(HDC hdc, tg::FieldRecord& record, int, bool) {
    const bool grey = record.noPrint && !IsCurrentFieldPreprinted();
    HPEN pen = CreatePen(PS_SOLID, 0, grey ? kDisabledGrey : GetCurrentColorRgb());
    HGDIOBJ oldPen = SelectObject(hdc, pen);
    HGDIOBJ oldBrush = SelectObject(hdc, GetStockObject(NULL_BRUSH));
    Rectangle(hdc, record.left, record.top, record.right, record.bottom);
    SelectObject(hdc, oldBrush);
    SelectObject(hdc, oldPen);
    DeleteObject(pen);
}

void SetCurrentColorIndex(int index) { g_colorIndex = index; }
int CurrentColorIndex() { return g_colorIndex; }

// The driver's table has three bytes for each colour, red, green and blue, so index 2 starts at
// byte 6. An index out of range uses entry 0, and without a table the window text colour is used.
COLORREF GetColorRgb(int index) {
    tg::PtrWord table = 0;
    const int count = Driver().Query(reinterpret_cast<tg::PtrWord>(&table), DQ_COLOR_TABLE);
    if (count <= 0 || !table) return GetSysColor(COLOR_WINDOWTEXT);
    const int entry = index >= 0 && index < count ? index : 0;
    const auto* rgb = reinterpret_cast<const std::uint8_t*>(table) + entry * 3;
    return RGB(rgb[0], rgb[1], rgb[2]);
}

COLORREF GetCurrentColorRgb() { return GetColorRgb(g_colorIndex); }

PaintState& Paint() { return g_paint; }
bool IsCurrentFieldPreprinted() { return g_paint.preprinted; }
void SetCurrentFieldPreprinted(bool on) { g_paint.preprinted = on; }

// The result tells whether the kind has such a bit at all. The output is written in both cases,
// with false for a kind without one, which puts that field in the second pass.
bool FieldPreprintedBit(const tg::FieldRecord& record, bool* preprinted) {
    const KindPaintBytes* k = PaintBytesOf(record.kind);
    if (!k || !k->preprintedOffset) {
        *preprinted = false;
        return false;
    }
    *preprinted = (Bytes(record)[k->preprintedOffset] & k->preprintedBit) != 0;
    return true;
}

int FieldColourIndex(const tg::FieldRecord& record) {
    const KindPaintBytes* k = PaintBytesOf(record.kind);
    return k && k->colourOffset ? Bytes(record)[k->colourOffset] : 0;
}

void SelectTextColorTable(int fontNumber) {
    // Font number 0 selects table 1, and any other font selects table 0.
    Driver().QueryInt(fontNumber == 0 ? 1 : 0, DQ_SELECT_COLOR_TABLE);
    tg::PtrWord table = 0;
    Driver().Query(reinterpret_cast<tg::PtrWord>(&table), DQ_COLOR_TABLE);
}

void SelectShapeColorTable(int colourByte) {
    // With colour byte 0 the driver keeps the table it has.
    if (!colourByte) return;
    std::int32_t one = 1;
    Driver().Query(reinterpret_cast<tg::PtrWord>(&one), DQ_SELECT_COLOR_TABLE);
}

// Copies the label's device rectangle and then switches to mapping 0. The caller must put the copy
// back into Mapping() when it has finished.
void SaveLabelDeviceRect(HDC hdc, RECT* out) {
    *out = Mapping().labelDevice;
    SetLabelMapping(hdc, 0);
}

void PaintLabelPaper(HDC hdc) {
    const tg::LabelSettings& s = tg::Doc().setup;
    if (!tg::Doc().labelOpen || (s.flags & tg::kLabelTwoSided)) return;
    SetLabelMapping(hdc, 0);
    // The driver gives the largest print area in printer dots, which PrinterToActual converts
    // before it is drawn as paper.
    const RECT dots{0, 0, Driver().PrintMaxWidth(), Driver().PrintMaxHeight()};
    RECT area{};
    Driver().PrinterToActual(&area, &dots);
    FillSolid(hdc, area, kPaperYellow);
    OutlineBlack(hdc, area);
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    // The shadow starts a little lower and further right than the paper. For a paper from 0,0 to
    // 100,50 the right strip is 100,4 to 103,50 and the lower one 5,50 to 103,53.
    const RECT right{area.right, area.top + kShadowTop, area.right + kShadowDepth, area.bottom};
    const RECT below{area.left + kShadowLeft, area.bottom, area.right + kShadowDepth, area.bottom + kShadowDepth};
    FillRect(hdc, &right, black);
    FillRect(hdc, &below, black);
    RECT kept{};
    SaveLabelDeviceRect(hdc, &kept);
    const RECT label{0, 0, s.width, s.height};
    FillRect(hdc, &label, GetSysColorBrush(COLOR_WINDOW));
    const tg::LabelSettings& own = tg::Model().settings;
    for (int c = 0; c < own.across; ++c) {
        for (int r = 0; r < own.down; ++r) {
            // The first cell is the label itself, already filled above. The others show the
            // neighbouring labels in grey: with a pitch of 60 and a width of 50 the second one
            // runs from 60 to 110.
            if (c == 0 && r == 0) continue;
            const int x = c * own.pitchX, y = r * own.pitchY;
            const RECT other{x, y, x + own.width, y + own.height};
            FillSolid(hdc, other, kDisabledGrey);
            OutlineBlack(hdc, other);
        }
    }
    Mapping().labelDevice = kept;
}

bool PaintLabelOutline(HDC hdc, int) {
    if (!tg::Doc().labelOpen) return false;
    SetLabelMapping(hdc, 0);
    const tg::LabelSettings& s = tg::Doc().setup;
    const RECT r{0, 0, s.width, s.height};
    if (!(s.flags & tg::kLabelTwoSided)) {
        OutlineBlack(hdc, r);
        return true;
    }
    // Splits the width into two pages with a gap of 100. At a width of 1100 the front ends at 500,
    // the back starts at 600 and the red line lies at 550.
    const int frontRight = (r.right - kTwoSidedGap) / 2;
    OutlineBlack(hdc, RECT{r.left, r.top, frontRight, r.bottom});
    const tg::ModelState& m = tg::Model();
    if (m.backShown && m.frontShown) {
        HPEN red = CreatePen(PS_SOLID, kTwoSidedLineWidth, kTwoSidedLine);
        HGDIOBJ old = SelectObject(hdc, red);
        const int x = (r.left + r.right) / 2;
        MoveToEx(hdc, x, r.top, nullptr);
        LineTo(hdc, x, r.bottom);
        SelectObject(hdc, old);
        DeleteObject(red);
        OutlineBlack(hdc, RECT{frontRight + kTwoSidedGap, r.top, r.right, r.bottom});
    }
    return true;
}

void NormaliseFieldRect(int index) {
    tg::ModelState& m = tg::Model();
    if (!m.table || index < 0 || index >= m.slotCount) return;
    auto* t = static_cast<tg::FieldRecord*>(GlobalLock(m.table));
    if (!t) return;
    tg::FieldRecord& r = t[index];
    // The size is measured before the corner is moved, so a field from -10 to 20 becomes 0 to 30.
    // Swapped sides are turned over to the right: 80 to 50 becomes 80 to 110. An empty side gets 1
    // unit.
    const int w = std::abs(r.right - r.left), h = std::abs(r.bottom - r.top);
    if (r.left < 0) r.left = 0;
    if (r.top < 0) r.top = 0;
    r.right = r.left + (w ? w : 1);
    r.bottom = r.top + (h ? h : 1);
    GlobalUnlock(m.table);
}

// Returns 1 when the loops have run and 0 when there was nothing to draw, as while printing or
// without fields.
int DrawFieldsClipped(HDC hdc, RECT clip) {
    tg::ModelState& m = tg::Model();
    if (tg::App().printing || !m.fieldsExist || !tg::App().mode) return 0;
    RECT clipUnits{};
    DeviceToLabel(&clipUnits, &clip);
    if (!m.table) return 0;
    auto* t = static_cast<tg::FieldRecord*>(GlobalLock(m.table));
    if (!t) return 0;
    g_paint.painting = true;
    const bool borders = tg::Options().showFieldBorder != 0;
    // The first pass draws the preprinted fields, so that the others come to lie on top of them.
    for (int pass = 0; pass < 2; ++pass) {
        const bool preprintedPass = pass == 0;
        for (int i = 0; i < m.slotCount; ++i) {
            if (!t[i].inUse) continue;
            Driver().SetFieldPrintSide(t[i]);
            if (borders) {
                // NormaliseFieldRect locks the table itself. Memory may move while it is unlocked,
                // so the address is fetched again and the reference to the record is taken only
                // afterwards.
                GlobalUnlock(m.table);
                NormaliseFieldRect(i);
                t = static_cast<tg::FieldRecord*>(GlobalLock(m.table));
            }
            tg::FieldRecord& rec = t[i];
            if (!PageShown(rec)) continue;
            if (rec.right - rec.left <= 0) rec.right = rec.left + 1;
            if (rec.bottom - rec.top <= 0) rec.bottom = rec.top + 1;
            if (!RectsMeet(RECT{rec.left, rec.top, rec.right, rec.bottom}, clipUnits)) continue;
            if (g_paint.skipSingle && i == g_paint.singleField) continue;
            if (g_paint.onlySingle && i != g_paint.singleField) continue;
            bool preprinted = false;
            FieldPreprintedBit(rec, &preprinted);
            // The painters read this flag, so it must be right before they run. The test that
            // follows lets each field be drawn in one pass only.
            SetCurrentFieldPreprinted(preprinted);
            if (preprinted != preprintedPass) continue;
            SetCurrentColorIndex(FieldColourIndex(rec));
            // Whatever a painter selects or changes in the device context is undone before the
            // next field.
            const int saved = SaveDC(hdc);
            PaintOneField(hdc, rec, i);
            RestoreDC(hdc, saved);
        }
    }
    SetCurrentFieldPreprinted(false);
    g_paint.painting = false;
    GlobalUnlock(m.table);
    return 1;
}

void PaintLabelView(HWND, HDC hdc, const RECT& clip) {
    if (Mapping().recalcRunning || tg::App().printing) return;
    const int saved = SaveDC(hdc);
    // The field loop converts its clip rectangle with the mapping, so this comes first. The
    // outline is drawn after the fields so that they do not cover it.
    SetLabelMapping(hdc, static_cast<int>(tg::App().viewMode));
    // Drawing one field alone keeps what lies beneath it.
    if (!g_paint.renderToBitmap && !g_paint.onlySingle) PaintLabelPaper(hdc);
    RECT kept{};
    SaveLabelDeviceRect(hdc, &kept);
    DrawFieldsClipped(hdc, clip);
    if (tg::Options().showFieldBorder) {
        DrawFieldBorders(hdc);
        DrawLockedFieldFrames(hdc);
    }
    SetLabelMapping(hdc, 0);
    if (!g_paint.renderToBitmap) PaintLabelOutline(hdc, 0);
    RestoreDC(hdc, saved);
    // Put back last, when no further mapping change follows.
    Mapping().labelDevice = kept;
}

namespace {

// Paints the invalid part of the view now, also inside a keyboard move,
// which holds back the paints of its replayed mouse messages.
void PaintViewNow(HWND hwnd) {
    tg::AppState& app = tg::App();
    const std::uint32_t stopped = app.paintStop;
    app.paintStop = 0;
    // UpdateWindow sends the paint message directly and returns after the painting, so the stop is
    // lifted for just this one paint.
    UpdateWindow(hwnd);
    app.paintStop = stopped;
}

}  // namespace

// Paints twice. First the old place is erased and redrawn without the field, then the field alone
// is drawn at its new place. Selection marks and borders are switched off meanwhile.
void RepaintMovedField(int index, const RECT& before, const RECT& after) {
    HWND hwnd = tg::App().mainWindow;
    if (!hwnd || tg::Model().loading) return;
    tg::Selection& selection = tg::Model().selection;
    const int selected = selection.count;
    const std::uint32_t borders = tg::Options().showFieldBorder;
    const PaintState kept = g_paint;
    selection.count = 0;
    tg::Options().showFieldBorder = 0;
    g_paint.singleField = index;
    g_paint.skipSingle = true;
    g_paint.onlySingle = false;
    InvalidateFieldRect(hwnd, before, true);
    // Must paint at once. A paint left in the message queue would run after the flags have changed
    // again.
    PaintViewNow(hwnd);
    g_paint.skipSingle = false;
    g_paint.onlySingle = true;
    // Without erasing, so that what lies beneath the field stays visible.
    InvalidateFieldRect(hwnd, after, false);
    PaintViewNow(hwnd);
    // Only these three members are put back, and the rest of the paint state stays as the painting
    // left it.
    g_paint.singleField = kept.singleField;
    g_paint.skipSingle = kept.skipSingle;
    g_paint.onlySingle = kept.onlySingle;
    tg::Options().showFieldBorder = borders;
    selection.count = selected;
}

void InvalidateLabelArea() {
    HWND hwnd = tg::App().mainWindow;
    if (!tg::Doc().labelOpen || !hwnd) return;
    const tg::Rect32& c = tg::App().viewRect;
    // Starts to the right of and below the rulers, so they are not redrawn.
    const RECT area{Mapping().rulerWidth, Mapping().rulerHeight, c.right, c.bottom};
    InvalidateRect(hwnd, &area, TRUE);
}

}  // namespace tgview
