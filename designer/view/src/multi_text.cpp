/*
 * Draws multi-line text fields, with tab stops, line spacing, alignment, quarter turns, reverse
 * and mirrored output. PaintMultiTextField fills the background and then draws through
 * DrawMultiTextField, directly or inside DrawFieldMirrored. DrawMultiTextLines measures the whole
 * block, works out each line's start and hands the line to DrawTabbedLine. The lines share
 * g_layout, which is filled before the first one and cleared after the last. The font mode and the
 * Mapping() counters are also switched on for the drawing, so an exit added in between has to
 * restore them.
 */
#include <cstdlib>
#include <cstring>

#include "view_shell.h"
#include "tg_font_sizes.h"
#include "tg_model.h"
#include "tg_paragraphs.h"
#include "tg_text_style.h"
#include "tg_utils.h"
#include "tg_view.h"
#include "view_internal.h"

namespace tgview {
namespace {

MultiLineLayout g_layout;

constexpr std::uint8_t kMultiReverse = 0x01;
constexpr std::uint8_t kMultiProportional = 0x02;
// Tested in the record byte at kOffsetMultiAttributes, while the two bits above belong to the kind
// block's flags.
constexpr std::uint8_t kMultiMirrored = 0x40;
// These offsets count from the start of the record as RecordByte reads it, so they must change
// together with the record's layout.
constexpr int kOffsetMultiSpacing = 30;
constexpr int kOffsetMultiAttributes = 105;
constexpr int kReverseGrowPercent = 2;

// The tab setting sits in raw reserved bytes; copying it out avoids reading a 32-bit value through
// a pointer of another type.
std::uint32_t TabsOf(const tg::MultiTextKindData& m) {
    std::uint32_t tabs = 0;
    std::memcpy(&tabs, m.reserved35, sizeof tabs);
    return tabs;
}

// Measures a text at real size on the view window's display context.
class RealSizeContext {
public:
    // Members are initialised in the order they are declared: the guard first, then the window,
    // its context and the saved state. Each depends on the one before, so keep that order.
    RealSizeContext() : window_(shell::MainWindow()), dc_(GetDC(window_)), saved_(SaveDC(dc_)) {
        SetLabelMapping(dc_, kViewRealSize);
    }
    // The saved state is restored before the context goes back to the window, so the real-size
    // mapping does not stay on it.
    ~RealSizeContext() {
        RestoreDC(dc_, saved_);
        ReleaseDC(window_, dc_);
    }
    // A copy would restore and release the same context a second time.
    RealSizeContext(const RealSizeContext&) = delete;
    RealSizeContext& operator=(const RealSizeContext&) = delete;
    HDC dc() const { return dc_; }

private:
    // Declared first so that it is destroyed last, after the context has been released.
    MeasureGuard guard_;
    HWND window_;
    HDC dc_;
    int saved_;
};

// Measures on a real-size context of its own, so the result does not depend on the mapping of the
// context being painted.
int MeasureAlong(const tg::FieldRecord& rec, const std::string& text) {
    const tg::MultiTextKindData& m = rec.kd.multi;
    RealSizeContext real;
    SIZE ext{};
    const std::string face = GetFieldFontName(rec);
    tg::MeasureStyledText(real.dc(), m.fontNumber, m.widthSize, m.heightSize, m.style, &ext, text.c_str(),
                          m.driverSizeCode, 0, face.c_str());
    return ext.cx;
}

// The height of one line of the field's font at real size.
int MeasureLineHeight(const tg::FieldRecord& rec) {
    const tg::MultiTextKindData& m = rec.kd.multi;
    RealSizeContext real;
    SIZE ext{};
    const std::string face = GetFieldFontName(rec);
    // A single letter gives the height used for each line, whatever the line contains.
    tg::MeasureStyledText(real.dc(), m.fontNumber, m.widthSize, m.heightSize, m.style, &ext, "X", m.driverSizeCode, 0,
                          face.c_str());
    return ext.cy;
}

// The part of the box its lines take, cut at the edge the text starts from:
// a printer's start offset follows the height of its lines, not the box's.
RECT LinesBox(const RECT& rect, int rotation, int lines, int lineHeight) {
    // Three lines of 40 in a box from 100 to 300 take 120: unturned text keeps 100..220, rotation
    // 2 keeps 180..300. Without a usable line height, or when the lines fill the box, the whole
    // box is returned.
    RECT r = rect;
    const int across = QuarterTurned(rotation) ? rect.right - rect.left : rect.bottom - rect.top;
    const int used = lines * lineHeight;
    if (lineHeight <= 0 || used >= across) return r;
    switch (rotation) {
    case 1: r.left = r.right - used; break;
    case 2: r.top = r.bottom - used; break;
    case 3: r.right = r.left + used; break;
    default: r.bottom = r.top + used; break;
    }
    return r;
}

// Turns a distance along the text into an x/y offset. Text runs right when unturned, down for
// rotation 1, left for 2 and up for 3, so 50 at rotation 2 is (-50, 0).
POINT Along(int rotation, int a) {
    switch (rotation) {
    case 1: return POINT{0, a};
    case 2: return POINT{-a, 0};
    case 3: return POINT{0, -a};
    default: return POINT{a, 0};
    }
}

// The room from a point to the rectangle's end along the text.
int RoomAlong(const tg::FieldRecord& rec, int rotation, int x, int y, int a) {
    // Uses the same directions as Along. Unturned, with the field's right edge at 500, x at 100
    // and 150 already used, 250 is left; past the edge the result is negative.
    switch (rotation) {
    case 1: return rec.bottom - a - y;
    case 2: return x - a - rec.left;
    case 3: return y - a - rec.top;
    default: return rec.right - a - x;
    }
}

// Paints the line piece by piece between tabs. running holds the line so far and is what gets
// measured, segment only the text since the last tab, and a the distance from the line's start at
// which the segment begins.
void DrawTabbedLine(HDC hdc, int x, int y, const std::string& line, std::uint32_t tabs, int fontNumber,
                    int rotation, int step, int flags, tg::FieldRecord& rec, const LOGFONTA& lf) {
    const tg::MultiTextKindData& m = rec.kd.multi;
    const std::string face = GetFieldFontName(rec);
    std::string running, segment;
    int a = 0;
    bool hadTab = false;
    for (char c : line) {
        if (c != '\t') {
            running += c;
            segment += c;
            continue;
        }
        const POINT d = Along(rotation, a);
        PaintTextLines(hdc, x + d.x, y + d.y, segment.c_str(), static_cast<int>(segment.size()), step, rotation,
                       flags, rec, 0, lf);
        SetTextCharacterExtra(hdc, step);
        // Tab stops are found from the start of the line, so the text so far is measured as a
        // whole. The extra zeroed byte keeps the buffer terminated when the text is cut at
        // kTabLineMax.
        char buffer[tg::kTabLineMax + 1] = {};
        const std::size_t n = std::min(running.size(), tg::kTabLineMax);
        std::memcpy(buffer, running.data(), n);
        SIZE size{};
        int found = -1;
        {
            RealSizeContext real;
            found = tg::FitTextToWidth(real.dc(), buffer, static_cast<int>(n), tabs, fontNumber, m.style, m.widthSize,
                                       m.heightSize, m.driverSizeCode, 0, &size, face.c_str());
        }
        if (found >= 0) {
            // The fit works on the buffer itself, so its content becomes the line so far and the
            // next tab is measured from there.
            running.assign(buffer, strnlen(buffer, sizeof buffer));
            a = size.cx;
        } else {
            // Without a fitting stop the tab counts as one space.
            running += ' ';
            a = MeasureAlong(rec, running);
        }
        segment.clear();
        hadTab = true;
    }
    int room = 0;
    if (hadTab) {
        room = RoomAlong(rec, rotation, x, y, a);
        MultiLineLayout& layout = g_layout;
        if (room != 0) {
            // Keeps the texts after the last tab in one column. With 80 left at 300 and a widest
            // tail of 100, this line's tail moves back to 280 and gets 100 of room. That column is
            // stored, and later tabbed lines use it too.
            if (!layout.tailColumnSet && layout.widestTail > room) {
                a -= layout.widestTail - room;
                room = layout.widestTail;
                layout.tailColumn = a;
                layout.tailColumnSet = true;
            } else if (layout.tailColumnSet) {
                a = layout.tailColumn;
                room = RoomAlong(rec, rotation, x, y, a);
            }
        }
    }
    const POINT d = Along(rotation, a);
    // Paints the text after the last tab, or the whole line if it has none; a line without tabs
    // passes 0 as its room.
    PaintTextLines(hdc, x + d.x, y + d.y, segment.c_str(), static_cast<int>(segment.size()), step, rotation, flags,
                   rec, hadTab ? room : 0, lf);
}

}  // namespace

MultiLineLayout& MultiLayout() { return g_layout; }

// Carriage returns separate lines, and line feeds after one belong to it. A return at the very end
// adds no line and is reported through endsWithCr: "A\r\nB\r\n" gives 2 and true. Null or empty
// text counts as one line.
int CountCrLines(const char* text, bool* endsWithCr) {
    int lines = 1;
    bool ends = false;
    const std::size_t n = text ? std::strlen(text) : 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (text[i] != '\r') continue;
        std::size_t k = i + 1;
        while (k < n && text[k] == '\n') ++k;
        if (k < n) ++lines;
        else ends = true;
    }
    if (endsWithCr) *endsWithCr = ends;
    return lines;
}

// A set spacing is simply multiplied. Otherwise the box is shared out evenly, each offset worked
// out from the full height so that rounding does not add up: 100 over 3 lines gives 33 and 67.
int LineOffset(int k, int lines, int across, int spacing) {
    if (k == 0) return 0;
    if (spacing) return k * spacing;
    return lines > 0 ? MulDiv(across, k, lines) : 0;
}

// Cuts a line to what fits in kLineBuffer with its terminator. It walks from the start because
// only that shows which bytes are lead bytes; a double-byte character that would straddle the
// limit is left out whole.
std::string BoundedLine(const char* text, std::size_t length, bool doubleByte, int countryCode) {
    const std::size_t most = kLineBuffer - 1;
    if (length <= most) return std::string(text, length);
    std::size_t cut = 0;
    while (cut < most) {
        const std::size_t n = doubleByte && IsDbcsLead(countryCode, static_cast<unsigned char>(text[cut])) ? 2 : 1;
        if (cut + n > most) break;
        cut += n;
    }
    return std::string(text, cut);
}

void DrawMultiTextLines(HDC hdc, tg::FieldRecord& rec, const RECT& rect) {
    tg::MultiTextKindData& m = rec.kd.multi;
    const std::string text = tg::FieldTextBlock(rec.longData);
    if (text.empty()) return;
    SetNaturalWidthFonts((m.flags & kMultiProportional) != 0);
    ++Mapping().drawingText;
    ++Mapping().measuring;
    RenderCache().valid = false;
    const bool quarter = QuarterTurned(rec.rotation);
    // Lines stack across the box and text runs along it, so a quarter turn swaps the two: a box
    // 300 wide and 120 high has 300 across and 120 along.
    const int across = quarter ? rect.right - rect.left : rect.bottom - rect.top;
    const int along = quarter ? rect.bottom - rect.top : rect.right - rect.left;
    // The layout is reset for each call, but a tail column set beforehand through MultiLayout() is
    // carried over.
    const bool tailSet = g_layout.tailColumnSet;
    const int tailColumn = g_layout.tailColumn;
    g_layout = MultiLineLayout{};
    g_layout.tailColumnSet = tailSet;
    g_layout.tailColumn = tailColumn;
    g_layout.active = true;
    g_layout.boxAlong = along;
    const int spacing = RecordByte(rec, kOffsetMultiSpacing);
    g_layout.fixedSpacing = spacing != 0;
    const std::uint32_t tabs = TabsOf(m);
    const std::string face = GetFieldFontName(rec);
    {
        // The braces end the measuring context before the font is made and the drawing starts.
        RealSizeContext real;
        SIZE whole{};
        tg::MeasureMultiLineText(real.dc(), m.fontNumber, m.widthSize, m.heightSize, m.style, &whole, text.c_str(),
                                 m.driverSizeCode, tabs, rec.rotation, face.c_str());
        g_layout.widestTail = tg::MaxWidthAfterLastTab(real.dc(), text.c_str(), m.fontNumber, m.widthSize,
                                                       m.heightSize, m.style, m.driverSizeCode, rec.rotation,
                                                       face.c_str());
        g_layout.wholeWidth = tg::CheckDbMultiText(rec.kd) == 0 ? along : whole.cx;
    }
    HFONT font = CreateTextFieldFont(hdc, text.c_str(), rec, m.fontNumber, m.widthSize, m.heightSize, m.style,
                                     rec.rotation, m.driverSizeCode);
    LOGFONTA lf{};
    // If no font could be made, lf stays zeroed and nothing is selected, which the checks at the
    // end allow for.
    if (font) GetObjectA(font, sizeof lf, &lf);
    HGDIOBJ oldFont = font ? SelectObject(hdc, font) : nullptr;
    const int lines = CountCrLines(text.c_str());
    LONG x0 = 0, y0 = 0;
    // Font number 0 places its text by the whole box; other numbers use only the part the lines
    // take up.
    const RECT linesBox = m.fontNumber != 0 ? LinesBox(rect, rec.rotation, lines, MeasureLineHeight(rec)) : rect;
    TextStartCorner(lines, m.fontNumber, rec.rotation, linesBox, &x0, &y0);
    SetTextFieldColours(hdc, tg::kKindMultiText, rec);
    const int step = tg::GetDriverFontHeight(m.fontNumber, m.widthSize, m.driverSizeCode);
    const int country = DbcsCountryOf(lf);
    std::size_t i = 0;
    for (int k = 0; i < text.size(); ++k) {
        std::size_t e = i;
        while (e < text.size() && text[e] != '\r') ++e;
        const std::string line = BoundedLine(text.c_str() + i, e - i, country != 0, country);
        const int pos = LineOffset(k, lines, across, spacing);
        POINT p{x0, y0};
        // Lines follow each other at right angles to the text: downward when unturned, leftward
        // for rotation 1, upward for 2 and rightward for 3.
        switch (rec.rotation) {
        case 1: p.x = x0 - pos; break;
        case 2: p.y = y0 - pos; break;
        case 3: p.x = x0 + pos; break;
        default: p.y = y0 + pos; break;
        }
        // Centred and right-aligned lines are each shifted by their own measured length; other
        // alignments keep the start corner.
        if (m.alignment == kAlignCentre || m.alignment == kAlignRight)
            AlignOffset(m.alignment, rec.rotation, rect.left, rect.top, rect.right, rect.bottom, &p,
                        MeasureAlong(rec, line));
        DrawTabbedLine(hdc, p.x, p.y, line, tabs, m.fontNumber, rec.rotation, step, m.flags, rec, lf);
        i = e;
        while (i < text.size() && (text[i] == '\r' || text[i] == '\n')) ++i;
    }
    SetFieldColours(hdc, 0, 0);
    // A font cannot be deleted while it is selected into a context, so the old one goes back
    // first.
    if (oldFont) SelectObject(hdc, oldFont);
    if (font) DeleteObject(font);
    SetNaturalWidthFonts(false);
    g_layout = MultiLineLayout{};
    --Mapping().measuring;
    --Mapping().drawingText;
}

// Clears the tail column first, so that only this field's own lines can set it; DrawMultiTextLines
// on its own would keep one.
void DrawMultiTextField(HDC hdc, tg::FieldRecord& rec, const RECT& rect) {
    g_layout.tailColumnSet = false;
    g_layout.tailColumn = 0;
    DrawMultiTextLines(hdc, rec, rect);
}

void PaintMultiTextField(HDC hdc, tg::FieldRecord& rec, const RECT& rect) {
    if (tg::FieldTextBlock(rec.longData).empty()) return;
    const bool colourBitmaps = DriverPrintsColourBitmaps();
    const bool coloured = colourBitmaps && tg::UsesWindowsFont(rec);
    HBRUSH brush = nullptr;
    if (rec.kd.multi.flags & kMultiReverse) {
        const int w = rect.right - rect.left, h = rect.bottom - rect.top;
        // The reverse background extends 2 percent beyond each side, cut off at the label's edges:
        // a field 400 wide starting at 5 grows by 8 and so starts at 0.
        const int gx = MulDiv(w, kReverseGrowPercent, 100), gy = MulDiv(h, kReverseGrowPercent, 100);
        const tg::LabelSettings& s = tg::Model().settings;
        const RECT frame{std::max<LONG>(rect.left - gx, 0), std::max<LONG>(rect.top - gy, 0),
                         std::min<LONG>(rect.right + gx, s.width), std::min<LONG>(rect.bottom + gy, s.height)};
        if (coloured) {
            brush = CreateSolidBrush(GetColorRgb(RecordByte(rec, kOffsetMultiColour)));
            FillRect(hdc, &frame, brush);
        } else {
            // Without colour the frame is plain black. PatBlt needs no brush for that, so brush
            // stays null.
            PatBlt(hdc, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, BLACKNESS);
        }
    } else if (coloured && !(RecordByte(rec, kOffsetMultiTransparent) & kTransparentBit)) {
        // An opaque background covers exactly the field, without the growth used for reverse.
        brush = CreateSolidBrush(GetColorRgb(RecordByte(rec, kOffsetMultiBackground)));
        FillRect(hdc, &rect, brush);
    }
    const bool mirrored = (RecordByte(rec, kOffsetMultiAttributes) & kMultiMirrored) &&
                          tg::IsFieldMirrored(rec.kd, rec.kind);
    if (mirrored) {
        // The callback draws the same field into the helper's context at the rectangle it
        // supplies. The helper also gets the brush, so it is deleted only afterwards.
        DrawFieldMirrored(hdc, rec, rect, colourBitmaps, brush,
                          [&](HDC mem, const RECT& moved) { DrawMultiTextField(mem, rec, moved); });
    } else {
        DrawMultiTextField(hdc, rec, rect);
    }
    if (brush) DeleteObject(brush);
}

}  // namespace tgview
