/*
 * Paints single-line text fields and supplies the alignment, colour and font helpers that go with
 * them. PaintTextField cleans up the text, measures it, fits the box or the sizes to each other
 * and writes the results into the record. DrawTextRuns then reads them from there, picks colours
 * and font, and hands each piece of text to PaintTextLines. The record thus serves as scratch
 * space: both functions change its rectangle, PaintTextField its sizes and alignment too, and each
 * must put back what it changed before returning.
 */
#include <cstdlib>
#include <cstring>

#include "view_shell.h"
#include "tg_date_macros.h"
#include "tg_driver_contract.h"
#include "tg_font_sizes.h"
#include "tg_model.h"
#include "tg_text_style.h"
#include "tg_utils.h"
#include "tg_view.h"
#include "view_internal.h"

namespace tgview {
namespace {

// Limits the text taken by PaintTextField to 2047 characters, and is the size of the buffer a
// driver's text hook works in.
constexpr std::size_t kWorkBuffer = 2048;
constexpr std::uint8_t kTextReverse = 0x01;
constexpr std::uint8_t kTextNoLeadingZeros = 0x02;
constexpr std::uint8_t kTextFixedSize = 0x04;
constexpr std::uint8_t kTextVariable = 0x40;
// This bit and kTextMirrored are tested in the byte at kOffsetTextAttributes, not in the flags
// byte, so sharing the values 0x04 and 0x40 with kTextFixedSize and kTextVariable causes no clash.
constexpr std::uint8_t kAutoUnderline = 0x04;
constexpr std::uint8_t kTextMirrored = 0x40;
// The offsets are byte positions handed to RecordByte, so they depend on the exact layout of
// FieldRecord.
constexpr int kOffsetTextTransparent = 205;
constexpr int kOffsetTextAttributes = 208;
constexpr int kOffsetTextBackground = 209;
// A field whose name begins with this character loses its leading zeros when the shell's option is
// on, even without kTextNoLeadingZeros.
constexpr char kSuppressZeroName = '#';

bool IsDigit69(char c) { return c == '6' || c == '9'; }

// Ends the current run. Empty pieces are dropped, so two style codes in a row leave no empty run
// behind.
void Flush(std::vector<StyledRun>& runs, std::string& current, std::uint16_t style) {
    if (!current.empty()) runs.push_back(StyledRun{current, style});
    current.clear();
}

// Texts are measured at the view's real size. Its scale is the screen's own,
// the same whatever window, label or scroll position (only the origin
// differs, which no extent depends on), while setting a mapping costs about
// a millisecond a call under Wine: one memory context, mapped once, serves
// every measure.
HDC RealSizeMeasureContext() {
    // Built on the first call only. If the context could not be made, the null stays, and
    // MeasureAtRealSize reports a zero size from then on.
    static HDC context = [] {
        HDC made = CreateCompatibleDC(nullptr);
        if (made) SetLabelMapping(made, kViewRealSize);
        return made;
    }();
    return context;
}

// Measures through RealSizeMeasureContext, leaving it as it was.
SIZE MeasureAtRealSize(const tg::FieldRecord& record, int fontNumber, const char* text) {
    const tg::TextKindData& kd = record.kd.text;
    SIZE ext{};
    HDC dc = RealSizeMeasureContext();
    if (!dc) return ext;
    // The saved state matters because the context is shared: a font or setting left behind here
    // would leak into the next measure.
    const int saved = SaveDC(dc);
    const std::string face = GetFieldFontName(record);
    tg::MeasureStyledText(dc, fontNumber, kd.widthSize, kd.heightSize, kd.style, &ext, text, kd.driverSizeCode,
                          record.rotation, face.c_str());
    RestoreDC(dc, saved);
    return ext;
}

}  // namespace

bool shell::ValueEngineMeasuring() { return tg::GetTextStyleOptions().measuring > 0; }

// A count rather than a flag, so guards can nest and measuring ends only when the outermost one
// goes.
MeasureGuard::MeasureGuard() { ++Mapping().measuring; }
MeasureGuard::~MeasureGuard() { --Mapping().measuring; }

bool DriverPrintsColourBitmaps() { return Driver().QueryInt(0, DQ_COLOR_BITMAPS) != 0; }

// A monochrome bitmap is combined by AND, which leaves the target as it was wherever the source is
// white; one with colour is copied over it. A bitmap that cannot be queried is copied as well.
int RasterOpForBitmap(HBITMAP bitmap) {
    BITMAP bm{};
    if (!GetObjectA(bitmap, sizeof bm, &bm)) return SRCCOPY;
    return bm.bmBitsPixel > 1 || bm.bmPlanes > 1 ? SRCCOPY : SRCAND;
}

// Cuts the text wherever its style changes and drops the inline codes themselves. With the
// automatic rule on and no underline in force, "A69B" gives "A" in the given style, "69" with word
// mark and underline, then "B" with the word mark still set but underline cleared. Empty text
// gives no runs.
std::vector<StyledRun> SplitStyledRuns(const std::string& text, std::uint16_t style, bool autoUnderline) {
    std::vector<StyledRun> runs;
    std::string current;
    bool autoOn = false;  // underline switched on by the automatic rule
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (tg::IsInlineStyleCode(c)) {
            Flush(runs, current, style);
            style = tg::ApplyInlineStyleCode(style, c);
            autoOn = false;
            ++i;
            continue;
        }
        if (autoUnderline && IsDigit69(text[i])) {
            // Both bits must be set for the digit to count as underlined. If the style already has
            // them, autoOn stays false and the digit joins the current run, so an underline the
            // text asked for is not ended by the rule.
            const bool underline = (style & (tg::kStyleWordMark | tg::kStyleUnderline)) ==
                                   (tg::kStyleWordMark | tg::kStyleUnderline);
            if (!underline) {
                // The digit is read again with underline on.
                Flush(runs, current, style);
                style = static_cast<std::uint16_t>(style | tg::kStyleWordMark | tg::kStyleUnderline);
                autoOn = true;
                continue;
            }
            // The underline lasts over neighbouring 6s and 9s and is closed at the first other
            // character or at the end of the text, which is why the next character is looked at
            // here.
            if (autoOn) {
                current += text[i];
                ++i;
                if (i >= text.size() || !IsDigit69(text[i])) {
                    Flush(runs, current, style);
                    style = static_cast<std::uint16_t>(style & ~tg::kStyleUnderline);
                    autoOn = false;
                }
                continue;
            }
        }
        current += text[i];
        ++i;
    }
    Flush(runs, current, style);
    return runs;
}

// Returns the part of the box that a text of length along takes up. A box from 10 to 110 with a
// text of 40 gives 40 to 80 when centred and 70 to 110 when right-aligned at rotation 0. A text
// longer than its box makes d negative, so a centred one sticks out on both sides. The size across
// the text is left alone, and so is the whole box for other alignments.
RECT AlignTextRect(const RECT& rect, int alignment, int rotation, int along) {
    RECT r = rect;
    const bool quarter = QuarterTurned(rotation);
    const int box = quarter ? r.bottom - r.top : r.right - r.left;
    if (alignment == kAlignCentre) {
        const int d = (box - along) / 2;
        if (quarter) {
            r.top += d;
            r.bottom = r.top + along;
        } else {
            r.left += d;
            r.right = r.left + along;
        }
    } else if (alignment == kAlignRight) {
        // The end that stays fixed is where the text finishes: right at rotation 0, bottom at 1,
        // left at 2 and top at 3.
        switch (rotation) {
        case 0: r.left = r.right - along; break;
        case 1: r.top = r.bottom - along; break;
        case 2: r.right = r.left + along; break;
        case 3: r.bottom = r.top + along; break;
        default: break;
        }
    }
    return r;
}

// Moves a start point instead of a box, by the free length along the text: half of it when
// centred, all of it when right-aligned. With a box from 0 to 100 and w of 40, x moves by 30 or 60
// at rotation 0. Rotations 2 and 3 run towards smaller coordinates, so there the same amount is
// subtracted.
void AlignOffset(int alignment, int rotation, int l, int t, int r, int b, POINT* p, int w) {
    if (alignment == kAlignCentre) {
        switch (rotation) {
        case 0: p->x += (r - l - w) / 2; break;
        case 1: p->y += (b - t - w) / 2; break;
        case 2: p->x -= (r - l - w) / 2; break;
        case 3: p->y -= (b - t - w) / 2; break;
        default: break;
        }
    } else if (alignment == kAlignRight) {
        switch (rotation) {
        case 0: p->x += r - l - w; break;
        case 1: p->y += b - t - w; break;
        case 2: p->x += w + l - r; break;
        case 3: p->y += w + t - b; break;
        default: break;
        }
    }
}

// Gives the corner where the first character sits: text runs right from the top left at rotation
// 0, down from the top right at 1, left from the bottom right at 2 and up from the bottom left at
// 3. For a nonzero font number the driver decides the origin itself.
void TextStartCorner(int lines, int fontNumber, int rotation, const RECT& rect, LONG* x, LONG* y) {
    if (fontNumber != 0) {
        Driver().QueryInt(fontNumber, DQ_IS_SCALABLE_FONT);
        Driver().PrintOrigin(lines, rotation, &rect, x, y);
        return;
    }
    switch (rotation) {
    case 1: *x = rect.right; *y = rect.top; break;
    case 2: *x = rect.right; *y = rect.bottom; break;
    case 3: *x = rect.left; *y = rect.bottom; break;
    default: *x = rect.left; *y = rect.top; break;
    }
}

// Font number 0 means a Windows font created from the field's face name; other numbers are passed
// to the driver. DrawTextRuns deletes the result in either case.
HFONT CreateTextFieldFont(HDC hdc, const char*, const tg::FieldRecord& record, int fontNumber, int widthWord,
                          int heightWord, int styleWord, int rotation, int heightIndex) {
    if (fontNumber == 0) {
        const std::string face = GetFieldFontName(record);
        return CreateFieldFont(face.c_str(), widthWord, heightWord, styleWord, rotation, heightIndex, 0);
    }
    return Driver().FieldFont(hdc, fontNumber, widthWord, heightWord, styleWord, rotation, heightIndex);
}

// A disabled field turns grey unless it is preprinted, which keeps its own colour.
void SetFieldTextColour(HDC hdc, COLORREF colour, int disable) {
    SetTextColor(hdc, disable && !IsCurrentFieldPreprinted() ? kDisabledGrey : colour);
}

// The colour passed in is the field's background. Reversing swaps the roles: the current colour
// fills behind the letters and the background colour draws them. A disabled field uses the window
// colour in place of the one passed.
void ApplyFieldColours(HDC hdc, int flags, int disable, COLORREF colour) {
    const COLORREF chosen = disable ? GetSysColor(COLOR_WINDOW) : colour;
    if (flags & kTextReverse) {
        SetBkColor(hdc, GetCurrentColorRgb());
        SetTextColor(hdc, chosen);
    } else {
        SetBkColor(hdc, chosen);
        SetFieldTextColour(hdc, GetCurrentColorRgb(), disable);
    }
}

void SetFieldColours(HDC hdc, int flags, int disable) { ApplyFieldColours(hdc, flags, disable, GetSysColor(COLOR_WINDOW)); }

// Chooses background mode and colour from the record, then lets ApplyFieldColours set them. Kinds
// other than text, counter text and multi-line text leave the context untouched.
void SetTextFieldColours(HDC hdc, int kind, const tg::FieldRecord& record) {
    int transparentOffset = 0, backgroundOffset = 0, flags = 0;
    if (kind == tg::kKindText || kind == tg::kKindCounterText) {
        transparentOffset = kOffsetTextTransparent;
        backgroundOffset = kOffsetTextBackground;
        flags = record.kd.text.flags;
    } else if (kind == tg::kKindMultiText) {
        transparentOffset = kOffsetMultiTransparent;
        backgroundOffset = kOffsetMultiBackground;
        flags = record.kd.multi.flags;
    } else {
        return;
    }
    const bool colourBitmaps = DriverPrintsColourBitmaps();
    const bool windowsFont = tg::UsesWindowsFont(record) != 0;
    COLORREF background;
    // The field's own transparency and background colour count only for a Windows font on a driver
    // that prints colour bitmaps. White still matters in transparent mode, because a reversed
    // field draws its letters in the background colour.
    if (colourBitmaps && windowsFont && (RecordByte(record, transparentOffset) & kTransparentBit)) {
        SetBkMode(hdc, TRANSPARENT);
        background = RGB(255, 255, 255);
    } else if (colourBitmaps && windowsFont) {
        SetBkMode(hdc, OPAQUE);
        background = GetColorRgb(RecordByte(record, backgroundOffset));
    } else {
        // Otherwise the window colour stands in for the background, and only a reversed field is
        // opaque, since its bar has to be filled behind the letters.
        background = GetSysColor(COLOR_WINDOW);
        SetBkMode(hdc, (flags & kTextReverse) ? OPAQUE : TRANSPARENT);
    }
    ApplyFieldColours(hdc, flags, record.noPrint, background);
}

void DrawTextRuns(HDC hdc, tg::FieldRecord& record, const RECT& rect, const char* text) {
    // PaintTextLines stores the font size it settles on in this cache and reuses it while valid.
    // Clearing it here makes the first run of this text fit a size afresh, and the later runs
    // share it. Without this, the size of the text painted before would be carried over.
    RenderCache().valid = false;
    ++Mapping().drawingText;
    tg::TextKindData& kd = record.kd.text;
    SetTextFieldColours(hdc, 1, record);
    const std::string value = tg::FieldSlotText(kd.value, sizeof kd.value);
    const int fontNumber = kd.fontNumber;
    HFONT font = CreateTextFieldFont(hdc, value.c_str(), record, fontNumber, kd.widthSize, kd.heightSize, kd.style,
                                     record.rotation, kd.driverSizeCode);
    // PaintTextLines builds its own font from this description in device units. It is used below
    // for driver fonts; Windows-font runs each bring their own.
    LOGFONTA lf{};
    if (font) GetObjectA(font, sizeof lf, &lf);
    HGDIOBJ oldFont = font ? SelectObject(hdc, font) : nullptr;
    POINT start{};
    TextStartCorner(1, fontNumber, record.rotation, rect, &start.x, &start.y);
    std::string copy = text;
    // The driver may rewrite the text in place, so the string is widened to the full buffer with
    // zeros first and cut again at the first zero afterwards.
    if (Driver().Capabilities() & DC_TEXT_HOOK) {
        copy.resize(kWorkBuffer, '\0');
        Driver().Query(reinterpret_cast<tg::PtrWord>(copy.data()), DQ_TEXT_HOOK);
        copy.resize(std::strlen(copy.c_str()));
    }
    const bool fixed = (kd.flags & kTextFixedSize) != 0;
    // PaintTextLines can divide the box of a fixed-size text by the number of characters, so
    // trailing spaces would narrow every letter: a box of 100 gives cells of 25 for "AB" with two
    // spaces, but of 50 without them.
    if (fixed) {
        while (!copy.empty() && copy.back() == ' ') copy.pop_back();
    }
    // Comes after the hook, so date codes that the driver put into the text are expanded too.
    tg::ExpandDateCodes(copy);
    const bool variable = kd.marker != tg::kSourceFixed || (kd.flags & kTextVariable);
    // Texts from PaintTextField never enter here: it has already placed an unfixed text and set
    // its alignment to left. For a direct call, the extent measured is that of the field's stored
    // value, not of the text passed in.
    if (variable && !fixed && (kd.alignment == kAlignCentre || kd.alignment == kAlignRight)) {
        SIZE ext{};
        {
            MeasureGuard guard;
            ext = MeasureAtRealSize(record, fontNumber, value.c_str());
        }
        AlignOffset(kd.alignment, record.rotation, rect.left, rect.top, rect.right, rect.bottom, &start, ext.cx);
    }
    // PaintTextLines takes the box from the record, not from a parameter. The record therefore
    // gets the target rectangle for the duration, with the edge where the text begins moved to the
    // start point.
    const RECT kept{record.left, record.top, record.right, record.bottom};
    record.left = rect.left;
    record.top = rect.top;
    record.right = rect.right;
    record.bottom = rect.bottom;
    switch (record.rotation) {
    case 1: record.top = start.y; break;
    case 2: record.right = start.x; break;
    case 3: record.bottom = start.y; break;
    default: record.left = start.x; break;
    }
    // A driver font takes the whole text in one call, inline codes included; only Windows fonts
    // are split into styled runs.
    if (fontNumber != 0) {
        PaintTextLines(hdc, start.x, start.y, copy.c_str(), static_cast<int>(copy.size()),
                       tg::GetDriverFontHeight(fontNumber, kd.widthSize, kd.driverSizeCode), record.rotation, kd.flags,
                       record, 0, lf);
    } else {
        const std::string face = GetFieldFontName(record);
        const bool autoUnderline = (RecordByte(record, kOffsetTextAttributes) & kAutoUnderline) != 0;
        // Shared state, set only while the runs are measured and painted.
        Paint().autoUnderline = autoUnderline;
        int dx = 0, dy = 0;
        for (const StyledRun& run : SplitStyledRuns(copy, kd.style, autoUnderline)) {
            HFONT runFont = CreateFieldFont(face.c_str(), kd.widthSize, kd.heightSize, run.style, record.rotation,
                                            kd.driverSizeCode, 0);
            // A run without a font is skipped and takes no room, so the next run starts in its
            // place.
            if (!runFont) continue;
            LOGFONTA runLf{};
            GetObjectA(runFont, sizeof runLf, &runLf);
            HGDIOBJ before = SelectObject(hdc, runFont);
            const SIZE w = MeasureWindowsFontText(hdc, face.c_str(), kd.widthSize, kd.heightSize, run.style,
                                                  run.text.c_str(), kd.driverSizeCode, record.rotation);
            PaintTextLines(hdc, start.x + dx, start.y + dy, run.text.c_str(), static_cast<int>(run.text.size()), 0,
                           record.rotation, kd.flags, record, 0, runLf);
            // The run's font must be out of the context before it is deleted, as GDI does not free
            // a font that is still selected.
            SelectObject(hdc, before);
            DeleteObject(runFont);
            // The next run begins where this one ends, so its width is added along the reading
            // direction: down at rotation 1, left at 2 and up at 3.
            switch (record.rotation) {
            case 1: dy += w.cx; break;
            case 2: dx -= w.cx; break;
            case 3: dy -= w.cx; break;
            default: dx += w.cx; break;
            }
        }
        Paint().autoUnderline = false;
    }
    record.left = kept.left;
    record.top = kept.top;
    record.right = kept.right;
    record.bottom = kept.bottom;
    // Leaves the context with plain window background and current text colour, so that a reversed
    // or coloured field does not affect what is drawn next.
    SetFieldColours(hdc, 0, 0);
    if (oldFont) SelectObject(hdc, oldFont);
    if (font) DeleteObject(font);
    --Mapping().drawingText;
}

// Null or empty text paints nothing. Everything else is trimmed, expanded, measured and fitted
// before DrawTextRuns sees it.
void PaintTextField(HDC hdc, tg::FieldRecord& record, const RECT& rect, const char* text) {
    if (!text || !*text) return;
    tg::TextKindData& kd = record.kd.text;
    std::string buffer(text, strnlen(text, kWorkBuffer - 1));
    // Trailing spaces have width and would push a centred or right-aligned text away from its
    // place.
    if (kd.alignment != kAlignLeft) {
        while (!buffer.empty() && buffer.back() == ' ') buffer.pop_back();
    }
    tg::ExpandDateCodes(buffer);
    bool shortened = false;
    if ((kd.flags & kTextNoLeadingZeros) || (kd.name[0] == kSuppressZeroName && shell::SuppressZeroOption())) {
        // StripLeadingZeros edits a zero-terminated text in place with the field's mask, hence the
        // writable copy with one byte for the terminator.
        std::vector<char> digits(buffer.begin(), buffer.end());
        digits.resize(buffer.size() + 1, '\0');
        const std::string mask = tg::FieldSlotText(kd.mask, sizeof kd.mask);
        tg::StripLeadingZeros(digits.data(), mask.c_str());
        buffer = digits.data();
        shortened = true;
    }
    const std::uint16_t savedAlign = kd.alignment, savedWidth = kd.widthSize, savedHeight = kd.heightSize,
                        savedIndex = kd.driverSizeCode;
    const RECT savedRect{record.left, record.top, record.right, record.bottom};
    const bool quarter = QuarterTurned(record.rotation);
    const bool fixed = (kd.flags & kTextFixedSize) != 0;
    RECT work = rect;
    {
        MeasureGuard guard;
        SIZE ext{};
        // A fixed-size text is taken to measure exactly its box, so every ratio below is 1 and the
        // font sizes stay as they are.
        if (fixed) {
            ext = quarter ? SIZE{rect.bottom - rect.top, rect.right - rect.left}
                          : SIZE{rect.right - rect.left, rect.bottom - rect.top};
        } else {
            ext = MeasureAtRealSize(record, kd.fontNumber, buffer.c_str());
        }
        // With its zeros gone the text is shorter than the box. Cutting the box to the measured
        // length keeps the remaining digits at their width instead of stretching them over the old
        // one.
        if (shortened && kd.alignment == kAlignLeft) {
            if (quarter) work.bottom = work.top + ext.cx;
            else work.right = work.left + ext.cx;
            record.left = work.left;
            record.top = work.top;
            record.right = work.right;
            record.bottom = work.bottom;
        }
        // The box is closed around the text and alignment becomes left, so the text is not aligned
        // a second time later. In a box from 0 to 200, a right-aligned text of 80 gets 120 to 200.
        // Box and text then have the same length, so only the height can still be scaled.
        if (!fixed && kd.alignment != kAlignLeft) {
            work = AlignTextRect(work, kd.alignment, record.rotation, ext.cx);
            record.left = work.left;
            record.top = work.top;
            record.right = work.right;
            record.bottom = work.bottom;
            kd.alignment = kAlignLeft;
        }
        const int boxW = quarter ? work.bottom - work.top : work.right - work.left;
        const int boxH = quarter ? work.right - work.left : work.bottom - work.top;
        // A text that measures nothing keeps its sizes.
        if (ext.cx > 0 && ext.cy > 0) {
            const int widthValue = tg::FontSizeValue(kd.widthSize, tg::kWidthIndexBase);
            const int heightValue = tg::FontSizeValue(kd.heightSize, tg::kHeightIndexBase);
            // Each size is scaled by box over measured extent: a width value of 12 for a text
            // measuring 100 in a box of 150 becomes 18.
            const int newWidth = MulDiv(widthValue, boxW, ext.cx);
            const int newHeight = MulDiv(heightValue, boxH, ext.cy);
            const int newIndex = MulDiv(kd.driverSizeCode - tg::kDriverHeightBase, boxW, ext.cx);
            // Writes a size back in the form it had: an absolute one keeps its marker bit, any
            // other is stored as an offset from its base.
            auto word = [](int value, std::uint16_t old, int base) {
                return static_cast<std::uint16_t>((old & tg::kFontSizeAbsolute) ? (value | tg::kFontSizeAbsolute)
                                                                                : value + base);
            };
            if (kd.alignment == kAlignLeft) {
                kd.widthSize = word(newWidth, kd.widthSize, tg::kWidthIndexBase);
                kd.driverSizeCode = static_cast<std::uint16_t>(newIndex + tg::kDriverHeightBase);
            }
            kd.heightSize = word(newHeight, kd.heightSize, tg::kHeightIndexBase);
        }
    }
    // Both the attribute bit and IsFieldMirrored must agree. The mirrored path calls back with
    // another context and a moved rectangle, so the drawing code must use those and not hdc and
    // work.
    const bool mirrored = (RecordByte(record, kOffsetTextAttributes) & kTextMirrored) &&
                          tg::IsFieldMirrored(record.kd, record.kind);
    if (mirrored) {
        const bool colour = DriverPrintsColourBitmaps();
        DrawFieldMirrored(hdc, record, work, colour, nullptr,
                          [&](HDC mem, const RECT& moved) { DrawTextRuns(mem, record, moved, buffer.c_str()); });
    } else {
        DrawTextRuns(hdc, record, work, buffer.c_str());
    }
    // Undoes the temporary sizes, alignment and rectangle; left in place, they would be scaled
    // again at the next painting.
    kd.alignment = savedAlign;
    kd.widthSize = savedWidth;
    kd.heightSize = savedHeight;
    kd.driverSizeCode = savedIndex;
    record.left = savedRect.left;
    record.top = savedRect.top;
    record.right = savedRect.right;
    record.bottom = savedRect.bottom;
}

}  // namespace tgview
