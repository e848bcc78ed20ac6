/*
 * Draws a text field into a memory bitmap sized in printer dots, so that the text can then be
 * handled as a picture. The text is first measured on a screen context at real size, then the
 * field's box is trimmed and its font sizes scaled to fit, and last the runs are drawn through the
 * installed painter. The record and its text data are changed while this runs and put back before
 * the return, so the order of saving, drawing and restoring matters.
 */
#include "tg_text_bitmap.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "tg_barcode_render.h"
#include "tg_field_record.h"
#include "tg_font_sizes.h"
#include "tg_model.h"
#include "tg_text_style.h"
#include "tg_view_driver.h"

namespace tg {

namespace {

// Without the view no text runs are drawn.
struct ViewlessTextPainter : TextBitmapPainter {
    void DrawTextRuns(HDC, FieldRecord&, const RECT&, const char*) override {}
};
ViewlessTextPainter g_defaultPainter;
// Never null: it points at the default painter until another is installed and again after a null
// is passed in. The painter is not owned, so an installed one must live as long as it is in use.
TextBitmapPainter* g_painter = &g_defaultPainter;

constexpr std::uint8_t kTextInverse = 0x01;
constexpr std::uint8_t kTextFixedSize = 0x04;
constexpr int kSlantShare = 8;  // one eighth of a "W" for slanted letters
constexpr int kTenthMmPerInch = 254;
// 2 to the power of 26, or 67108864 pixels: a bitmap of 8192 by 8192 just passes, one of 10000 by
// 7000 is refused.
constexpr std::int64_t kMaxTextBitmapPixels = std::int64_t{1} << 26;

// A display context of the screen for one scope, its state saved.
class RealSizeDc {
public:
    RealSizeDc() : dc_(GetDC(nullptr)) {
        if (dc_) {
            // The state is saved before the painter changes the mapping, so the destructor can
            // undo it before the context goes back to the screen.
            saved_ = SaveDC(dc_);
            TextBitmapPainterServices().MapForRealSize(dc_);
        }
    }
    ~RealSizeDc() {
        if (!dc_) return;
        RestoreDC(dc_, saved_);
        ReleaseDC(nullptr, dc_);
    }
    RealSizeDc(const RealSizeDc&) = delete;
    RealSizeDc& operator=(const RealSizeDc&) = delete;
    HDC get() const { return dc_; }

private:
    HDC dc_;
    int saved_ = 0;
};

}  // namespace

void TextBitmapPainter::MapForRealSize(HDC dc) {
    // Label units of 0.1 mm at the display's own resolution, y down.
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, kTenthMmPerInch * 10, kTenthMmPerInch * 10, nullptr);
    SetViewportExtEx(dc, GetDeviceCaps(dc, LOGPIXELSX) * 100, GetDeviceCaps(dc, LOGPIXELSY) * 100, nullptr);
}

void SetTextBitmapPainter(TextBitmapPainter* painter) { g_painter = painter ? painter : &g_defaultPainter; }
TextBitmapPainter& TextBitmapPainterServices() { return *g_painter; }

// Maps labelRect onto deviceRect with its origin at x, y. The mode is set first because Windows
// ignores extents in the fixed mapping modes; the previous mode is returned for the caller to
// restore.
int SetAnisotropicMapping(HDC dc, const RECT& labelRect, const RECT& deviceRect, int x, int y) {
    const int previous = SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowOrgEx(dc, labelRect.left, labelRect.top, nullptr);
    SetWindowExtEx(dc, labelRect.right - labelRect.left + 1, labelRect.bottom - labelRect.top, nullptr);
    SetViewportOrgEx(dc, x, y, nullptr);
    SetViewportExtEx(dc, deviceRect.right - deviceRect.left + 1, deviceRect.bottom - deviceRect.top, nullptr);
    return previous;
}

void DrawTextRunsForBitmap(HDC dc, FieldRecord& record, const RECT& rect, const char* text) {
    TextBitmapPainterServices().DrawTextRuns(dc, record, rect, text);
}

// Returns a bitmap the caller must delete, or null for a null rect or text, a failed context, or a
// size that is refused or cannot be created. The rect comes back in the units of RectToDevice, and
// for centred or right-aligned text it may be narrowed to the text itself. It can be changed even
// when the result is null.
HBITMAP RenderTextFieldBitmap(FieldRecord& record, KindData& kd, RECT* rect, const char* text, int /*unused*/,
                              const char* fontName) {
    if (!rect || !text) return nullptr;
    ViewDriver& driver = ViewDriverServices();
    TextKindData& t = kd.text;
    RECT dots = *rect;
    // The dots must be taken first, while rect still holds the label's own units; the next call
    // converts rect itself.
    driver.ActualToPrinter(&dots, rect);
    RectToDevice(rect);

    HDC memory = CreateCompatibleDC(nullptr);
    if (!memory) return nullptr;
    SetMapMode(memory, MM_TEXT);
    // A free angle is measured as upright text; any other rotation is reduced to a quarter turn
    // from 0 to 3.
    const int rotation = IsFreeAngle(record.rotation) ? 0 : (record.rotation & 3);
    SIZE ext{}, w{};
    {
        // Without a screen context both extents stay zero, and the alignment, the scaling and the
        // slant below then drop out.
        RealSizeDc screen;
        if (screen.get()) {
            MeasureStyledText(screen.get(), t.fontNumber, t.widthSize, t.heightSize, t.style, &ext, text,
                              t.driverSizeCode, rotation, fontName);
            MeasureStyledText(screen.get(), t.fontNumber, t.widthSize, t.heightSize, t.style, &w, "W",
                              t.driverSizeCode, rotation, fontName);
        }
    }
    // At quarter turns 1 and 3 the text runs down the rectangle, so its length is the vertical
    // side and its height the horizontal one.
    const bool across = rotation == 1 || rotation == 3;
    int along = across ? rect->bottom - rect->top : rect->right - rect->left;
    int height = across ? rect->right - rect->left : rect->bottom - rect->top;
    const bool reverse = (t.flags & kTextInverse) && IsWindowsOrScalableFont(t.fontNumber);
    // These belong to the caller's record and are altered below. No path returns between here and
    // the restoring at the end.
    const std::uint16_t savedAlignment = t.alignment, savedWidth = t.widthSize, savedHeight = t.heightSize;
    const std::uint16_t savedIndex = t.driverSizeCode;

    // Alignment moves the start; the box becomes the text's own extent.
    if (t.alignment != kTextAlignLeft && !(t.flags & kTextFixedSize) && ext.cx > 0 && along > 0) {
        const int dotsAlong = across ? dots.bottom - dots.top : dots.right - dots.left;
        // With along 200, ext.cx 80 and 600 dots, centred text shifts by 60 and takes 240 dots
        // from dot 180 on; right-aligned text shifts by 120 and starts at dot 360. Text longer
        // than its field gives a negative shift, so the box then reaches past the field.
        const int shift = t.alignment == kTextAlignCentre ? (along - ext.cx) / 2 : t.alignment == kTextAlignRight ? along - ext.cx : 0;
        const int textDots = MulDiv(dotsAlong, ext.cx, along);
        const int dotsShift = t.alignment == kTextAlignCentre ? (dotsAlong - textDots) / 2
                              : t.alignment == kTextAlignRight ? dotsAlong - textDots
                                                           : 0;
        if (across) {
            rect->top += shift;
            rect->bottom = rect->top + ext.cx;
            dots.top += dotsShift;
            dots.bottom = dots.top + textDots;
        } else {
            rect->left += shift;
            rect->right = rect->left + ext.cx;
            dots.left += dotsShift;
            dots.right = dots.left + textDots;
        }
        // The box now begins where the text does, so aligning again while drawing would shift it
        // twice. With along equal to ext.cx the width scaling below becomes one to one.
        t.alignment = kTextAlignLeft;
        along = ext.cx;
    }
    if (ext.cx > 0 && ext.cy > 0) {
        // Each size grows by the ratio of the box to the measured text: a width value of 40 with
        // along 300 and ext.cx 200 becomes 60. The driver's size code is scaled only by its
        // distance from the base, so base plus 20 becomes base plus 30.
        t.widthSize = static_cast<std::uint16_t>(MulDiv(FontSizeValue(savedWidth, 0), along, ext.cx) | kFontSizeAbsolute);
        t.heightSize = static_cast<std::uint16_t>(MulDiv(FontSizeValue(savedHeight, 0), height, ext.cy) | kFontSizeAbsolute);
        t.driverSizeCode = static_cast<std::uint16_t>(MulDiv(savedIndex - kDriverHeightBase, along, ext.cx) + kDriverHeightBase);
    }

    // Keeps the divisor of the next MulDiv above zero for an empty box.
    const int labelAlong = along > 0 ? along : 1;
    const int dotsAlongNow = across ? dots.bottom - dots.top : dots.right - dots.left;
    // Room for the last slanted letter: a "W" of 80 units gives 10, which at 600 dots for 200
    // units is 30 dots, added in the direction the text runs.
    const int slant = MulDiv(w.cx / kSlantShare, dotsAlongNow, labelAlong);
    int bw = dots.right - dots.left + 1, bh = dots.bottom - dots.top + 1;
    if (across) bh += slant;
    else bw += slant;

    HBITMAP bitmap = nullptr;
    driver.QueryInt(1, DQ_SELECT_COLOR_TABLE);
    PtrWord table = 0;
    driver.QueryPtr(&table, DQ_COLOR_TABLE);
    const bool colour = driver.QueryInt(0, DQ_COLOR_BITMAPS) != 0;
    // The product is taken in 64 bits so that large sides cannot overflow before the limit is
    // checked.
    if (bw > 0 && bh > 0 && std::int64_t{bw} * bh <= kMaxTextBitmapPixels) {
        if (colour) {
            // A fresh memory context holds a monochrome bitmap, so a bitmap made compatible with
            // it would have no colours; the screen is used instead.
            HDC screen = GetDC(nullptr);
            bitmap = screen ? CreateCompatibleBitmap(screen, bw, bh) : nullptr;
            if (screen) ReleaseDC(nullptr, screen);
        } else {
            bitmap = CreateBitmap(bw, bh, 1, 1, nullptr);
        }
    }
    if (bitmap) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        const COLORREF window = GetSysColor(COLOR_WINDOW);
        const COLORREF current = GetCurrentColorRgb();
        COLORREF fill = window, background = window, textColour = current;
        if (reverse) {
            fill = background = current;
            textColour = RGB(255, 255, 255);
        } else if (colour && UsesWindowsFont(record)) {
            fill = GetColorRgb(t.colourIndex);
        }
        HBRUSH brush = CreateSolidBrush(fill);
        const RECT all{0, 0, bw, bh};
        FillRect(memory, &all, brush);
        DeleteObject(brush);
        SetBkColor(memory, background);
        SetTextColor(memory, textColour);

        // The painter receives the record as well as the box, so both must describe the same
        // rectangle, starting at the bitmap's own corner.
        const RECT savedRect{record.left, record.top, record.right, record.bottom};
        const RECT box = across ? RECT{0, 0, height, along} : RECT{0, 0, along, height};
        record.left = box.left;
        record.top = box.top;
        record.right = box.right;
        record.bottom = box.bottom;
        // The slant is left out here, so its extra dots stay beyond the mapped box and do not
        // stretch the text.
        const RECT device{0, 0, dots.right - dots.left, dots.bottom - dots.top};
        const int previous = SetAnisotropicMapping(memory, box, device, 0, 0);
        // While the switch is on, GetColorRgb answers with the system's text colour if the table
        // has fewer than 16 entries. The colours above are read before it is turned on.
        SetTextBitmapSwitch(true);
        DrawTextRunsForBitmap(memory, record, box, text);
        SetTextBitmapSwitch(false);
        SetMapMode(memory, previous);
        record.left = savedRect.left;
        record.top = savedRect.top;
        record.right = savedRect.right;
        record.bottom = savedRect.bottom;
        // The bitmap must leave the context before it is returned, since a bitmap can be selected
        // into only one context at a time.
        SelectObject(memory, old);
    }
    t.alignment = savedAlignment;
    t.widthSize = savedWidth;
    t.heightSize = savedHeight;
    t.driverSizeCode = savedIndex;
    DeleteDC(memory);
    return bitmap;
}

COLORREF SeparationColorRgb(int colourIndex) {
    // FindWhiteColorIndex also answers 0 when the table has no white, so index 0 then gives black.
    return colourIndex == FindWhiteColorIndex() ? RGB(0, 0, 0) : RGB(255, 255, 255);
}

}  // namespace tg
