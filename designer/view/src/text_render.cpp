/*
 * Draws one run of text so that it fills its box. PaintTextLines converts the box and font from
 * the caller's mapping to device pixels, switches to plain pixel coordinates, adjusts the font
 * until the run fits and spreads the remaining difference over the characters. The chosen font
 * size stays in a cache shared through RenderCache, and later runs take it over unchanged until a
 * caller clears the valid flag, as must be done before each new text. Runs that cannot touch the
 * clip region are counted but not drawn.
 */
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "view_shell.h"
#include "tg_driver_contract.h"
#include "tg_font_sizes.h"
#include "tg_model.h"
#include "tg_paragraphs.h"
#include "tg_text_style.h"
#include "tg_utils.h"
#include "tg_view.h"
#include "view_internal.h"

namespace tgview {
namespace {

// Holds the font size of the last run painted. The fitting in PaintTextLines is skipped while its
// valid flag is set.
TextRenderCache g_cache;
TextRunCounts g_runs;

constexpr std::uint8_t kTextNoLeadingZeros = 0x02;
constexpr std::uint8_t kMultiKeepWidth = 0x20;
constexpr std::uint8_t kTextFixedSize = 0x04;
// Added to the record's address when the driver is told where the field mask is, so it depends on
// the layout of FieldRecord.
constexpr int kOffsetTextMask = 23;
constexpr int kFixedCellMargin = 10;     // per cent of a character cell left free
constexpr int kShrinkPercent = 80;       // of the missing height, for Windows fonts
constexpr int kOverflowTolerated = 10;   // per cent too wide a text may stay
constexpr int kOverflowWeight = 150;

// The values that text and multi-line records have in common, gathered so that PaintTextLines need
// not ask for the kind at each use.
struct FieldWords {
    bool multi;
    int fontNumber, widthWord, heightWord, heightIndex, styleWord, alignment, colour;
    std::uint32_t tabs;
    std::uint8_t flags;
};

// Any kind other than multi-line is read as single-line text, which has no tabs and gets 0 for
// them.
FieldWords WordsOf(const tg::FieldRecord& r) {
    if (r.kind == tg::kKindMultiText) {
        const tg::MultiTextKindData& m = r.kd.multi;
        std::uint32_t tabs = 0;
        // Copied bytewise, so the source needs no particular alignment.
        std::memcpy(&tabs, m.reserved35, sizeof tabs);
        return FieldWords{true, m.fontNumber, m.widthSize, m.heightSize, m.driverSizeCode, m.style, m.alignment,
                          RecordByte(r, kOffsetMultiColour), tabs, m.flags};
    }
    const tg::TextKindData& t = r.kd.text;
    return FieldWords{false, t.fontNumber, t.widthSize, t.heightSize, t.driverSizeCode, t.style, t.alignment,
                      RecordByte(r, kOffsetTextColour), 0, t.flags};
}

// The extent of the run in the selected font, and the box it is fitted
// into (the extent itself where the text is not to be stretched).
SIZE MeasureRunForFit(HDC hdc, const tg::FieldRecord& rec, const FieldWords& w, const std::string& run, SIZE* box) {
    const SIZE ext = MeasureTextLines(hdc, run.c_str(), tg::kDriverHeightBase, 0);
    bool keep = false;
    // Where the run keeps its natural size, box becomes its extent and the caller finds no
    // difference to fit. This holds for multi-line text with its flag set, for centred text, and
    // for right-aligned text in a Windows font.
    if (w.multi) keep = (w.flags & kMultiKeepWidth) != 0;
    else keep = w.alignment == kAlignCentre || (w.alignment == kAlignRight && w.fontNumber == 0);
    (void)rec;
    if (keep) *box = ext;
    return ext;
}

// Selects a new font made from lf, deleting the one made before.
class RunFont {
public:
    explicit RunFont(HDC hdc) : hdc_(hdc) {}
    ~RunFont() {
        if (font_) {
            SelectObject(hdc_, old_);
            DeleteObject(font_);
        }
    }
    RunFont(const RunFont&) = delete;
    RunFont& operator=(const RunFont&) = delete;
    // If creation fails, the font made before stays selected and in use. The new font is selected
    // before the old one is deleted, because GDI does not free a selected font. Only the first
    // call records the context's original font, which the destructor puts back.
    bool Make(const LOGFONTA& lf) {
        HFONT font = CreateFontIndirectA(&lf);
        if (!font) return false;
        HGDIOBJ previous = SelectObject(hdc_, font);
        if (font_) DeleteObject(font_);
        else old_ = previous;
        font_ = font;
        return true;
    }

private:
    HDC hdc_;
    HFONT font_ = nullptr;
    HGDIOBJ old_ = nullptr;
};

// Converting a double outside the range of LONG is undefined. Stopping at half the range also
// leaves room for the 1 that RunMayShow adds.
LONG ClampCoordinate(double v) { return static_cast<LONG>(std::clamp(v, INT_MIN / 2.0, INT_MAX / 2.0)); }

// Whether any ink of the run drawn at start could fall inside the context's
// clip region: the run's cell, turned by the font's escapement, widened by a
// character either way along it and a quarter cell across it.
bool RunMayShow(HDC hdc, POINT start, const std::vector<int>& advances, int extra) {
    const DWORD type = GetObjectType(hdc);
    if (type != OBJ_DC && type != OBJ_MEMDC) return true;  // a metafile keeps everything
    // Only a run placed by its top left corner has a cell known from here.
    if (GetTextAlign(hdc) & (TA_UPDATECP | TA_RIGHT | TA_CENTER | TA_BOTTOM | TA_BASELINE)) return true;
    TEXTMETRICA tm{};
    LOGFONTA lf{};
    if (!GetTextMetricsA(hdc, &tm) || !GetObjectA(GetCurrentObject(hdc, OBJ_FONT), sizeof lf, &lf)) return true;
    double along = 0;
    // Absolute values make the length an upper bound even where squeezing has made an advance
    // negative.
    for (int a : advances) along += std::abs(a) + std::abs(extra);
    const double side = tm.tmMaxCharWidth + tm.tmOverhang, across = tm.tmHeight / 4.0 + tm.tmOverhang;
    // Escapement is in tenths of a degree, so 1800 is half a turn. At 900, c is 0 and s is 1: the
    // run goes up the screen and its cell extends to the right of the start.
    const double angle = lf.lfEscapement * 3.14159265358979323846 / 1800.0;
    // Device y grows downwards: the run goes along (c, -s) and its cell
    // reaches down from the start along (s, c).
    const double c = std::cos(angle), s = std::sin(angle);
    double left = start.x, top = start.y, right = start.x, bottom = start.y;
    // Visits the four corners of the widened cell and takes the upright rectangle around them.
    for (double t : {-side, along + side})
        for (double d : {-across, tm.tmHeight + across}) {
            const double x = start.x + t * c + d * s, y = start.y - t * s + d * c;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    // Rounded outwards, with 1 added because the right and bottom edges of a RECT are not part of
    // it.
    const RECT reach{ClampCoordinate(std::floor(left)), ClampCoordinate(std::floor(top)),
                     ClampCoordinate(std::ceil(right)) + 1, ClampCoordinate(std::ceil(bottom)) + 1};
    return RectVisible(hdc, &reach) != FALSE;
}

}  // namespace

TextRenderCache& RenderCache() { return g_cache; }
TextRunCounts& TextRuns() { return g_runs; }

// Spreads spare pixels over the gaps between characters, none after the last. Four widths of 10
// with a spare of 8 give a gap of 2 and a rest of 2, placed on every second character: 13, 12, 13,
// 10, in total 48. The lead byte of a double-byte character advances by 0 and its second byte
// carries the width. With fewer than two characters there is no gap and spare is ignored. Both
// vectors must have the same length.
std::vector<int> CharAdvances(const std::vector<int>& widths, const std::vector<bool>& leadByte, int spare) {
    const int len = static_cast<int>(widths.size());
    std::vector<int> positions;
    for (int i = 0; i < len; ++i)
        if (!leadByte[i]) positions.push_back(i);
    const int n = static_cast<int>(positions.size());
    const int gap = n < 2 ? 0 : spare / (n - 1);
    int rest = n < 2 ? 0 : spare % (n - 1);
    std::vector<int> adv(len, 0);
    for (int i = 0; i < len; ++i) adv[i] = leadByte[i] ? 0 : widths[i] + (i >= len - 1 ? 0 : gap);
    if (rest) {
        // A negative spare leaves a negative rest, so sign and step are turned round and pixels
        // are taken away: a spare of -5 over four widths of 10 gives 8, 9, 8, 10.
        int step = n / rest, sign = 1;
        if (step < 0) {
            sign = -1;
            rest = -rest;
            step = -step;
        }
        if (step < 1) step = 1;
        for (int c = 0; c < n - 1 && rest > 0; c += step, --rest) adv[positions[c]] += sign;
    }
    return adv;
}

// Lowers the font height for a run that is too wide by more than a tenth. A width of 200 that is
// 40 over is 20 per cent too wide; weighted to 30, it turns a height of -39 into -30. The sign of
// the height is kept.
LONG OverflowFontHeight(LONG height, int spare, int tw) {
    if (spare >= 0 || tw <= 0) return height;
    const int overflow = MulDiv(100, -spare, tw);
    if (overflow <= kOverflowTolerated) return height;
    return MulDiv(height, 100, MulDiv(overflow, kOverflowWeight, 100) + 100);
}

void PaintTextLines(HDC hdc, int x, int y, const char* text, int length, int step, int rotation, int flags,
                    tg::FieldRecord& rec, int maxWidth, const LOGFONTA& font) {
    if (!text || length <= 0) return;
    const FieldWords w = WordsOf(rec);
    const bool quarter = QuarterTurned(rotation);
    // Every change to the context from here on is undone by RestoreDC, so each later exit has to
    // call it.
    const int saved = SaveDC(hdc);
    SetTextCharacterExtra(hdc, 0);
    // Converted now, while the caller's mapping is still in force; right alignment needs these
    // device positions later.
    POINT boxPx[2] = {{rec.left, rec.top}, {rec.right, rec.bottom}};
    LPtoDP(hdc, boxPx, 2);
    const bool rightAlign = !w.multi && w.alignment == kAlignRight;
    // A private copy, since the driver gets its address and may change the characters in place.
    std::string run(text, static_cast<std::size_t>(length));
    if (w.fontNumber != 0) {
        Driver().QueryInt(w.colour, DQ_SET_COLOR);
        if (!w.multi) Driver().Query(reinterpret_cast<tg::PtrWord>(&rec) + kOffsetTextMask, DQ_FIELD_MASK);
        // The screen's {text, 0} head, padded to the contract's text record
        // with the text again in its place: a driver reading the record
        // never reads past what was handed over.
        const tg::PtrWord textWord = reinterpret_cast<tg::PtrWord>(&run[0]);
        tg::PtrWord filter[sizeof(DriverTextRecord) / sizeof(tg::PtrWord)] = {};
        filter[0] = textWord;
        filter[offsetof(DriverTextRecord, text) / sizeof(tg::PtrWord)] = textWord;
        step = Driver().Query(reinterpret_cast<tg::PtrWord>(filter), DQ_TEXT_FILTER);
        // A driver that leaves no first character has nothing more to be drawn here.
        if (run.empty() || !run[0]) {
            RestoreDC(hdc, saved);
            return;
        }
    }
    (void)step;
    // The extents must be read before the mapping is replaced below: box and font are converted to
    // device pixels with these ratios. A window extent of 0 is taken as 1 to avoid dividing by
    // zero.
    SIZE ve{}, we{};
    GetViewportExtEx(hdc, &ve);
    GetWindowExtEx(hdc, &we);
    const int vx = ve.cx, vy = ve.cy, wx = we.cx ? we.cx : 1, wy = we.cy ? we.cy : 1;
    POINT start{x, y};
    LPtoDP(hdc, &start, 1);
    LOGFONTA lf = font;
    const int scheme = DbcsCountryOf(lf);
    if (w.multi) {
        // A multi-line text is measured at real size; a single line is laid
        // out in device units below, and setting the real-size mapping for
        // it would only ask the display for its size (see the view's
        // mapping).
        MeasureGuard guard;
        SetLabelMapping(hdc, kViewRealSize);
    }
    int bw = 0, bh = 0;
    if (w.multi) {
        SIZE ext{};
        const std::string face = GetFieldFontName(rec);
        tg::MeasureMultiLineText(hdc, w.fontNumber, w.widthWord, w.heightWord, w.styleWord, &ext, run.c_str(),
                                 w.heightIndex, w.tabs, rotation, face.c_str());
        bw = ext.cx;
        bh = ext.cy;
        const MultiLineLayout& layout = MultiLayout();
        // Widens or narrows the line by the same ratio as the whole paragraph: a line of 50, with
        // a whole width of 200 and a box of 300, gets 75.
        if (w.alignment == kAlignLeft && layout.wholeWidth) bw = MulDiv(bw, layout.boxAlong, layout.wholeWidth);
        // A maxWidth of 0 means no limit.
        if (maxWidth && bw > maxWidth) bw = maxWidth;
    } else {
        bw = quarter ? rec.bottom - rec.top : rec.right - rec.left;
        bh = quarter ? rec.right - rec.left : rec.bottom - rec.top;
    }
    // In a quarter turn the run lies along the vertical axis, so its length takes the y ratio and
    // its height the x ratio. A length of 300 with viewport 200 to window 1000 comes to 60 pixels.
    SIZE box = quarter ? SIZE{tg::MulDiv64(bw, vy, wy), tg::MulDiv64(bh, vx, wx)}
                       : SIZE{tg::MulDiv64(bw, vx, wx), tg::MulDiv64(bh, vy, wy)};
    // With pixel mapping and both origins at zero, the device coordinates in start can be used
    // directly for drawing.
    SetMapMode(hdc, MM_TEXT);
    SetWindowOrgEx(hdc, 0, 0, nullptr);
    SetViewportOrgEx(hdc, 0, 0, nullptr);
    const bool cached = g_cache.valid;
    int extra = 0;
    // A run that follows another of the same text takes its final size, so all pieces of a line
    // look alike; only the spacing is still worked out for it.
    if (cached) {
        lf.lfHeight = g_cache.height;
        lf.lfWidth = g_cache.width;
        extra = g_cache.extra;
    } else if (quarter) {
        lf.lfHeight = MulDiv(lf.lfHeight, vx, wx);
        lf.lfWidth = MulDiv(lf.lfWidth, vy, wy);
    } else {
        lf.lfHeight = MulDiv(lf.lfHeight, vy, wy);
        lf.lfWidth = MulDiv(lf.lfWidth, vx, wx);
    }
    RunFont made(hdc);
    if (!made.Make(lf)) {
        RestoreDC(hdc, saved);
        return;
    }
    SetTextCharacterExtra(hdc, extra);
    SIZE ext = MeasureRunForFit(hdc, rec, w, run, &box);
    // The start is set back from the box edge where the text finishes by the run's length,
    // replacing the position the caller gave along that direction.
    if (rightAlign) {
        switch (rotation) {
        case 1: start.y = boxPx[1].y - ext.cx; break;
        case 2: start.x = boxPx[0].x + ext.cx; break;
        case 3: start.y = boxPx[0].y + ext.cx; break;
        default: start.x = boxPx[1].x - ext.cx; break;
        }
    }
    // Positive means room left over, negative means the run is too long or too high.
    int spare = box.cx - ext.cx;
    const int spareH = box.cy - ext.cy;
    // A counter with its leading zeros removed keeps its natural spacing instead of having its
    // digits spread over the box. The same is repeated after fitting, because spare is worked out
    // anew there.
    if (rec.kind == tg::kKindCounterText && (flags & kTextNoLeadingZeros)) spare = 0;
    if (!cached && ext.cx > 0 && ext.cy > 0) {
        const bool printerFont = w.fontNumber != 0;
        const int widthValue = tg::FontSizeValue(w.widthWord, tg::kWidthIndexBase);
        // Gives a fixed-size text nine tenths of its character cell, at most twice the font
        // height: a box of 200 with 5 characters has cells of 40 and a width of 36, or 30 if the
        // height is 15. Other texts change width in step with height, and a width of 0 stays 0,
        // which leaves the choice to GDI.
        auto widthFromBox = [&](LONG newHeight, LONG oldHeight) {
            if (!w.multi && (w.flags & kTextFixedSize)) {
                const int cell = box.cx / length;
                LONG width = cell - MulDiv(cell, kFixedCellMargin, 100);
                const LONG most = 2 * std::abs(newHeight);
                return width > most ? most : width;
            }
            return lf.lfWidth ? static_cast<LONG>(MulDiv(lf.lfWidth, newHeight, oldHeight ? oldHeight : 1)) : 0L;
        };
        if (spareH >= 0) {
            if (printerFont) {
                lf.lfHeight = MulDiv(lf.lfHeight, box.cy, ext.cy);
                if (lf.lfWidth) lf.lfWidth = MulDiv(lf.lfWidth, box.cx, ext.cx);
                made.Make(lf);
            } else if (widthValue != 0) {
                const LONG old = lf.lfHeight;
                // A font height may be negative, meaning character height rather than cell height,
                // so the difference is applied away from zero. The shrinking branch below likewise
                // moves towards zero.
                lf.lfHeight = lf.lfHeight > 0 ? lf.lfHeight + spareH : lf.lfHeight - spareH;
                lf.lfWidth = widthFromBox(lf.lfHeight, old);
                made.Make(lf);
            }
            ext = MeasureTextLines(hdc, run.c_str(), tg::kDriverHeightBase, 0);
            spare = box.cx - ext.cx;
        } else {
            // Driver fonts are scaled straight to the box, while Windows fonts give up only part
            // of the missing height: 10 pixels too high turns -50 into -42.
            int shrink = printerFont ? spareH : MulDiv(spareH, kShrinkPercent, 100);
            if (shrink == 0) shrink = -1;
            if (printerFont) {
                lf.lfHeight = MulDiv(lf.lfHeight, box.cy, ext.cy);
                if (lf.lfWidth) lf.lfWidth = MulDiv(lf.lfWidth, box.cx, ext.cx);
            } else {
                const LONG old = lf.lfHeight;
                lf.lfHeight = lf.lfHeight >= 1 ? lf.lfHeight + shrink : lf.lfHeight - shrink;
                if (widthValue != 0) lf.lfWidth = widthFromBox(lf.lfHeight, old);
            }
            made.Make(lf);
            ext = MeasureTextLines(hdc, run.c_str(), tg::kDriverHeightBase, 0);
            spare = box.cx - ext.cx;
            // With no width of its own, the font can only become narrower by becoming lower, so
            // the height is reduced once more if the run is still clearly too wide.
            if (spare < 0 && widthValue == 0) {
                const LONG height = OverflowFontHeight(lf.lfHeight, spare, ext.cx);
                if (height != lf.lfHeight) {
                    lf.lfHeight = height;
                    made.Make(lf);
                    ext = MeasureTextLines(hdc, run.c_str(), tg::kDriverHeightBase, 0);
                    spare = box.cx - ext.cx;
                }
            }
        }
        if (rec.kind == tg::kKindCounterText && (flags & kTextNoLeadingZeros)) spare = 0;
    }
    std::vector<int> widths(run.size(), 0);
    std::vector<bool> lead(run.size(), false);
    for (std::size_t i = 0; i < run.size(); ++i) {
        // A lead byte counts only if another byte follows, so a cut-off one at the end is measured
        // alone and i + 1 stays within the run. The pair is measured together and its width stored
        // at the second byte, as CharAdvances expects.
        const bool isLead = IsDbcsLead(scheme, static_cast<unsigned char>(run[i])) && i + 1 < run.size();
        SIZE c{};
        tg::TextExtent(hdc, run.c_str() + i, isLead ? 2 : 1, &c);
        if (isLead) {
            lead[i] = true;
            widths[i + 1] = c.cx;
            ++i;
        } else {
            widths[i] = c.cx;
        }
    }
    const std::vector<int> adv = CharAdvances(widths, lead, spare);
    // GDI rasterises every glyph in full before it clips: a far-off run of a
    // label scaled up many times would cost seconds and show nothing.
    if (RunMayShow(hdc, start, adv, extra)) {
        ExtTextOutA(hdc, start.x, start.y, 0, nullptr, run.c_str(), static_cast<UINT>(run.size()), adv.data());
        ++g_runs.drawn;
    } else {
        ++g_runs.offView;
    }
    // Stored even when the run was out of view, so the next piece of the same text still gets the
    // matching size.
    g_cache = TextRenderCache{true, lf.lfHeight, lf.lfWidth, extra};
    RestoreDC(hdc, saved);
}

}  // namespace tgview
