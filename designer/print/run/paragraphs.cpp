// Multi-line texts on the driver: line by line with their tab stops and
// alignment between the paragraph queries, or the whole field as one bitmap
// when it is in a Windows font the printer cannot take.
#include <algorithm>
#include <cstring>
#include <string>

#include "run_internal.h"
#include "tg_font_sizes.h"
#include "tg_kind_layout.h"
#include "tg_paragraphs.h"
#include "tg_print_output.h"
#include "tg_text_dialogs.h"
#include "tg_text_style.h"

namespace tgprint {
namespace {

constexpr std::uint8_t kMultiInverse = 0x01;
constexpr int kAttributeInverse = 0x8000;
constexpr int kWindowsPitchStep = 8;      // dots: a downloaded font's line raster
constexpr std::size_t kLineMax = 32766;   // characters of one line sent at once
constexpr char kPitchProbe[] = "X";

// What every line of one field shares.
struct Paragraph {
    tg::FieldRecord* field = nullptr;
    std::string face;      // the Windows face, "" in a printer font
    std::uint32_t tabs = 0;
    int rotation = 0;
    bool inverse = false;
    HDC dc = nullptr;
};

int Turns(const tg::FieldRecord& f) { return f.rotation >= 0 ? (f.rotation & 3) : 0; }

SIZE MeasureLine(const Paragraph& p, const std::string& text) {
    const tg::MultiTextKindData& m = p.field->kd.multi;
    return MeasureFieldText(p.dc, m.fontNumber, m.widthSize, m.heightSize, m.style, text, m.driverSizeCode,
                            p.rotation, p.face);
}

// A whole line's extent along the text, its tabs at their stops.
int MeasureTabbedLine(const Paragraph& p, const std::string& line) {
    const tg::MultiTextKindData& m = p.field->kd.multi;
    if (m.fontNumber != 0) {
        std::string plain = line;
        std::replace(plain.begin(), plain.end(), '\t', ' ');
        return MeasureLine(p, plain).cx;
    }
    SIZE extent{0, 0};
    tg::MeasureMultiLineText(p.dc, m.fontNumber, m.widthSize, m.heightSize, m.style, &extent, line.c_str(),
                             m.driverSizeCode, p.tabs, p.rotation, p.face.c_str());
    return extent.cx;
}

// A length along the text in dots.
int AlongToDots(int units, int rotation) { return (rotation & 1) ? YToDots(units) : XToDots(units); }
int AcrossToDots(int units, int rotation) { return (rotation & 1) ? XToDots(units) : YToDots(units); }

// The part of the line rectangle from offset `at` along the text, `length` long.
RECT SegmentRect(const RECT& line, int at, int length, int rotation) {
    RECT r = line;
    switch (rotation) {
    case 1: r.top = line.top + at; r.bottom = r.top + length; break;
    case 2: r.right = line.right - at; r.left = r.right - length; break;
    case 3: r.bottom = line.bottom - at; r.top = r.bottom - length; break;
    default: r.left = line.left + at; r.right = r.left + length; break;
    }
    return r;
}

void SendSegment(const Paragraph& p, const RECT& line, int atUnits, const std::string& text) {
    if (text.empty()) return;
    const tg::MultiTextKindData& m = p.field->kd.multi;
    const SIZE size = MeasureLine(p, text);
    TextOutputRequest r;
    r.rect = SegmentRect(line, AlongToDots(atUnits, p.rotation), AlongToDots(size.cx, p.rotation), p.rotation);
    r.text = text;
    r.inverse = p.inverse;
    r.style = m.style;
    r.width = m.widthSize;
    r.height = m.heightSize;
    r.font = m.fontNumber;
    r.rotation = p.rotation;
    r.spacing = m.driverSizeCode;
    r.kind = tg::kKindMultiText;
    r.face = p.face;
    // Text from a database changes from label to label.
    if (p.field->kd.multi.marker == tg::kSourceDatabase) FieldCall(0, DQ_FIELD_VARIABLE, *p.field);
    SendPrinterText(r);
}

// One line: each piece between tabs at its tab stop.
void DrawTextLineWithTabs(const Paragraph& p, const RECT& line, const std::string& text) {
    const tg::MultiTextKindData& m = p.field->kd.multi;
    std::string running, segment;
    int at = 0;  // label units along the text
    for (char c : text) {
        if (c != '\t') {
            running += c;
            segment += c;
            continue;
        }
        SendSegment(p, line, at, segment);
        segment.clear();
        // The fitting works on a line buffer of its own size.
        char buffer[tg::kTabLineMax + 1] = {};
        const std::size_t n = std::min(running.size(), tg::kTabLineMax);
        std::memcpy(buffer, running.data(), n);
        SIZE size{0, 0};
        const int fitted = tg::FitTextToWidth(p.dc, buffer, static_cast<int>(n), p.tabs, m.fontNumber, m.style,
                                              m.widthSize, m.heightSize, m.driverSizeCode, p.rotation, &size,
                                              p.face.c_str());
        if (fitted >= 0) {
            running.assign(buffer, strnlen(buffer, sizeof buffer));
            at = size.cx;
        } else {
            running += ' ';
            at = MeasureLine(p, running).cx;
        }
    }
    SendSegment(p, line, at, segment);
}

// The first line's rectangle: the field cut to one pitch at its start edge.
RECT FirstLineRect(const RECT& field, int pitch, int rotation) {
    RECT r = field;
    switch (rotation) {
    case 1: r.left = r.right - pitch; break;
    case 2: r.top = r.bottom - pitch; break;
    case 3: r.right = r.left + pitch; break;
    default: r.bottom = r.top + pitch; break;
    }
    return r;
}

void NextLine(RECT& r, int pitch, int rotation) {
    switch (rotation) {
    case 1: OffsetRect(&r, -pitch, 0); break;
    case 2: OffsetRect(&r, 0, -pitch); break;
    case 3: OffsetRect(&r, pitch, 0); break;
    default: OffsetRect(&r, 0, pitch); break;
    }
}

// The line rectangle's start edge taken from an aligned rectangle.
void TakeStartEdge(RECT& line, const RECT& aligned, int rotation) {
    switch (rotation) {
    case 1: line.top = aligned.top; break;
    case 2: line.right = aligned.right; break;
    case 3: line.bottom = aligned.bottom; break;
    default: line.left = aligned.left; break;
    }
}

// The lines of a text: cut at CR (the CRs and LFs after it skipped) and at
// the longest line sent at once.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t e = i;
        while (e < text.size() && text[e] != '\r' && e - i < kLineMax) ++e;
        lines.push_back(text.substr(i, e - i));
        i = e;
        while (i < text.size() && (text[i] == '\r' || text[i] == '\n')) ++i;
    }
    return lines;
}

}  // namespace

std::string WindowsFace(const tg::FieldRecord& f) {
    char face[64] = {};
    tg::GetFieldFontName(face, f);
    return face;
}

int FontValueWithFlag(int font, int value, int flags) {
    if (!(flags & kMultiInverse)) return value;
    if (font != 0 && !tg::IsScalableDriverFont(font)) return value;
    return value | kAttributeInverse;
}

void AlignRectInRect(RECT& r, int extent, int rotation, int alignWord) {
    const int size = (rotation & 1) ? r.bottom - r.top : r.right - r.left;
    if (alignWord == kAlignRight) {
        switch (rotation & 3) {
        case 1: r.top = r.bottom - extent; break;
        case 2: r.right = r.left + extent; break;
        case 3: r.bottom = r.top + extent; break;
        default: r.left = r.right - extent; break;
        }
    } else if (alignWord == kAlignCentre) {
        const int shift = (size - extent) / 2;
        switch (rotation & 3) {
        case 1: r.top += shift; break;
        case 2: r.right -= shift; break;
        case 3: r.bottom -= shift; break;
        default: r.left += shift; break;
        }
    }
}

int ParagraphPitchDots(int pitch, bool windowsFont) {
    if (!windowsFont) return pitch;
    return std::max(kWindowsPitchStep, (pitch + kWindowsPitchStep / 2) / kWindowsPitchStep * kWindowsPitchStep);
}

int SpreadLineStep(int across, int lines, int pitch, bool windowsFont) {
    if (lines <= 0) return pitch;
    // A box no taller than its lines keeps them one pitch apart.
    const int spread = across / lines;
    return spread > pitch ? ParagraphPitchDots(spread, windowsFont) : pitch;
}

void SendSeparationColour(const tg::FieldRecord& f, int colourIndex) {
    if (tg::FieldIsTransparent(f.kd, f.kind)) Query(Bitmaps().SeparationColour(colourIndex), DQ_BITMAP_COLOR_KEY);
}

void PrintMultiTextBitmap(tg::FieldRecord& f, const RECT& rect) {
    if (SendHeldBitmap(rect)) return;
    Query(1, DQ_SELECT_COLOR_TABLE);
    tg::PtrWord table = 0;
    QueryPtr(&table, DQ_COLOR_TABLE);
    HBITMAP b = Bitmaps().MultiTextBitmap(f, rect);
    if (!b) return;
    SendSeparationColour(f, f.kd.raw[kMultiColour]);
    DrawBitmapInRect(rect, b, nullptr, false, nullptr, tg::IsFieldMirrored(f.kd, f.kind) != 0, false);
    DeleteObject(b);
}

void DrawParagraphText(int index, const RECT& rect, int dx, int dy) {
    tg::ModelState& model = tg::Model();
    if (!model.tablePtr || index < 0 || index >= model.slotCount) return;
    tg::FieldRecord& f = model.tablePtr[index];
    const std::string text = tg::FieldTextBlock(f.longData);
    if (!f.longData || text.empty()) return;
    const tg::MultiTextKindData& m = f.kd.multi;
    Paragraph p;
    p.field = &f;
    p.rotation = Turns(f);
    p.tabs = tg::MultiTabStops(f.kd);
    p.inverse = (FontValueWithFlag(m.fontNumber, m.alignment, m.flags) & kAttributeInverse) != 0;
    if (m.fontNumber == 0) {
        p.face = WindowsFace(f);
        TextOutputRequest asked;
        asked.kind = tg::kKindMultiText;
        asked.font = 0;
        asked.face = p.face;
        asked.inverse = (m.flags & kMultiInverse) != 0;
        asked.style = m.style;
        if (!RequestFieldFontDownload(asked)) {
            PrintMultiTextBitmap(f, rect);
            return;
        }
    }
    MeasureContext measure;
    p.dc = measure.get();
    RECT whole = rect;
    QueryPtr(&whole, DQ_BEGIN_PARAGRAPH);
    const int spacing = f.kd.raw[tg::kMultiLinePitch];
    const int pitch = ParagraphPitchDots(AcrossToDots(spacing ? spacing : MeasureLine(p, kPitchProbe).cy, p.rotation),
                                         m.fontNumber == 0);
    // A failed measurement leaves the field unprinted rather than its lines
    // on top of each other.
    if (pitch <= 0) {
        QueryPtr(&whole, DQ_END_PARAGRAPH);
        return;
    }
    const std::vector<std::string> lines = SplitLines(text);
    // Without a line spacing the view spreads the lines evenly over the box;
    // they print where it shows them, each still one measured line high.
    const int across = (p.rotation & 1) ? rect.right - rect.left : rect.bottom - rect.top;
    const int step = spacing || lines.empty() ? pitch : SpreadLineStep(across, static_cast<int>(lines.size()), pitch,
                                                                       m.fontNumber == 0);
    RECT line = FirstLineRect(rect, pitch, p.rotation);
    const RECT field{f.left, f.top, f.right, f.bottom};
    for (const std::string& textLine : lines) {
        if (m.alignment == kAlignCentre || m.alignment == kAlignRight) {
            RECT aligned = field;
            AlignRectInRect(aligned, MeasureTabbedLine(p, textLine), p.rotation, m.alignment);
            aligned = ToDots(aligned);
            OffsetRect(&aligned, dx, dy);
            TakeStartEdge(line, aligned, p.rotation);
        }
        DrawTextLineWithTabs(p, line, textLine);
        NextLine(line, step, p.rotation);
    }
    QueryPtr(&whole, DQ_END_PARAGRAPH);
}

}  // namespace tgprint
