// rss.dll: the three exports; a symbol's rows painted into a new
// monochrome bitmap, with the human-readable line when asked for.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "databar.h"
#include "rss.h"

namespace {

constexpr int kMaxBitmapSide = 32767;  // GDI accepts more and then fails to paint

// Callers may pass null for a result they don't want; RSS_Limited_Encode does so for the maximum
// height.
void Set(int* word, int v) {
    if (word) *word = v;
}

// Joins the symbol's fields into the line to print. A space goes in only between fields, since it
// is added only once something stands before it. RSS_HR_NO_PARENTHESES drops every parenthesis,
// one inside the data as well: "(01)123" becomes "01123".
std::string ReadableText(const rss::Symbol& s, unsigned flags) {
    std::string out;
    for (const std::string& f : s.readableFields) {
        if (!out.empty() && (flags & RSS_HR_SPACES)) out += ' ';
        for (char c : f)
            if (!(flags & RSS_HR_NO_PARENTHESES) || (c != '(' && c != ')')) out += c;
    }
    return out;
}

// Minimum and separator are in pixels; shares is a sum of weights that Paint uses to divide spare
// height.
struct Heights {
    int minimum = 0, separator = 0, shares = 0;
};

// Separators have a fixed height and no share, so only bar rows grow. Two bar rows of 33 modules
// with three separators of 1, at 3 dots, give a minimum of 3 * (66 + 3) = 207.
Heights Measure(const rss::Symbol& s, int dots, int separatorModules) {
    Heights h;
    h.separator = separatorModules * dots;
    for (const rss::Row& r : s.rows) {
        if (r.separator) {
            h.minimum += h.separator;
        } else {
            h.minimum += r.minModules * dots;
            h.shares += r.share;
        }
    }
    return h;
}

// The bars as the bits of a monochrome bitmap (light 1, dark 0), each row of
// modules made once and copied down its height: one bitmap, no GDI call a bar.
class MonoPicture {
public:
    // CreateBitmap wants each line padded to 16 bits: a width of 150 gives 165 / 16 * 2 = 20
    // bytes. All bits start at 1, so whatever no row covers stays light.
    MonoPicture(int width, int height)
        : width_(width), height_(height), stride_((width + 15) / 16 * 2),
          bits_(static_cast<size_t>(stride_) * static_cast<size_t>(height), 0xFF) {}
    void Row(const std::vector<bool>& dark, int dots, int y, int h) {
        h = std::min(h, height_ - y);
        if (y < 0 || h <= 0) return;
        unsigned char* line = &bits_[static_cast<size_t>(y) * static_cast<size_t>(stride_)];
        for (size_t m = 0; m < dark.size(); ++m) {
            if (!dark[m]) continue;
            const int x0 = static_cast<int>(m) * dots, x1 = std::min(width_, x0 + dots);
            // The leftmost pixel is the high bit of its byte: x = 10 clears 0x20 in byte 1.
            for (int x = x0; x < x1; ++x) line[x >> 3] &= static_cast<unsigned char>(~(0x80u >> (x & 7)));
        }
        for (int k = 1; k < h; ++k) std::memcpy(line + static_cast<size_t>(k) * stride_, line, static_cast<size_t>(stride_));
    }
    // CreateBitmap copies the bits, so the handle outlives this object. The height must not exceed
    // the constructor's, or the read would pass the end of the buffer.
    HBITMAP Make(int height) const { return CreateBitmap(width_, height, 1, 1, bits_.data()); }

private:
    int width_, height_, stride_;
    std::vector<unsigned char> bits_;
};

// The text is measured before the bitmap is made, because its height adds to the total. The height
// must be at least hs.minimum, which Render checks, or the spare height would be negative.
HBITMAP Paint(const rss::Symbol& s, int dots, int height, const Heights& hs, const RssHumanReadable* hr) {
    const int width = s.widthModules * dots;
    HDC dc = nullptr;
    HFONT font = nullptr;
    std::string text;
    int textHeight = 0;
    if (hr && hr->wanted) {
        if (!(dc = CreateCompatibleDC(nullptr))) return nullptr;
        LOGFONTA lf = hr->font;
        // Works on a copy of the caller's font and ends the face name, which may fill its whole
        // array.
        lf.lfFaceName[LF_FACESIZE - 1] = 0;
        font = CreateFontIndirectA(&lf);
        text = ReadableText(s, hr->flags);
        SIZE ext{};
        HGDIOBJ old = SelectObject(dc, font);
        GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &ext);
        SelectObject(dc, old);
        // One module of space is kept between text and bars, whichever side the text is on.
        textHeight = ext.cy + dots;
    }
    const int total = height + textHeight;
    HBITMAP bmp = nullptr;
    const int barsTop = hr && hr->wanted && hr->above ? textHeight : 0;
    // A size beyond the limit leaves the bitmap null, which Render reports as RSS_NO_MEMORY.
    if (width > 0 && width <= kMaxBitmapSide && total <= kMaxBitmapSide) {
        MonoPicture picture(width, total);
        const int extra = height - hs.minimum;
        int y = barsTop, sharesLeft = hs.shares, extraLeft = extra;
        for (const rss::Row& r : s.rows) {
            int h = hs.separator;
            if (!r.separator) {
                // Each row takes its part of what is still left, so rounding loses no pixel: 10
                // spare over shares 5 and 7 gives 10 * 5 / 12 = 4, then 6 * 7 / 7 = 6. The test
                // for zero avoids dividing by it.
                const int add = sharesLeft ? extraLeft * r.share / sharesLeft : 0;
                extraLeft -= add;
                sharesLeft -= r.share;
                h = r.minModules * dots + add;
            }
            picture.Row(r.dark, dots, y, h);
            y += h;
        }
        bmp = picture.Make(total);
    }
    if (bmp && font) {
        HGDIOBJ oldBmp = SelectObject(dc, bmp);
        HGDIOBJ old = SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(0, 0, 0));
        SetTextAlign(dc, TA_CENTER | TA_TOP);
        TextOutA(dc, width / 2, barsTop ? 0 : height + dots, text.c_str(), static_cast<int>(text.size()));
        SelectObject(dc, old);
        // The bitmap must leave the DC before it is handed out, as GDI won't select it into
        // another DC while it is held here.
        SelectObject(dc, oldBmp);
    }
    if (font) DeleteObject(font);
    if (dc) DeleteDC(dc);
    return bmp;
}

// The result code starts as done and is overwritten on failure. The height bounds are written only
// when the height is refused.
HBITMAP Render(int* scratch, int* minHeight, int* maxHeight, const rss::Request& request, int moduleDots,
               int separatorHeight, int height, const RssHumanReadable* hr) {
    Set(scratch, RSS_DONE);
    rss::Symbol s;
    const rss::Status st = rss::Encode(request, s);
    if (st != rss::Status::kOk) {
        Set(scratch, st == rss::Status::kBadVariant ? RSS_BAD_VARIANT : RSS_BAD_DATA);
        return nullptr;
    }
    const int dots = moduleDots < 1 ? 1 : moduleDots;  // validation asks with module width 0
    const Heights hs = Measure(s, dots, separatorHeight < 1 ? 1 : separatorHeight);
    const int maximum = kMaxBitmapSide / 2;  // leaves room for the human-readable line
    // The bounds cover the bars alone, without the text. An omnidirectional symbol at 3 dots asked
    // for 10 pixels is refused with 99 and 16383.
    if (height < hs.minimum || height > maximum) {
        Set(minHeight, hs.minimum);
        Set(maxHeight, maximum);
        Set(scratch, RSS_BAD_HEIGHT);
        return nullptr;
    }
    HBITMAP bmp = Paint(s, dots, height, hs, hr);
    if (!bmp) Set(scratch, RSS_NO_MEMORY);
    return bmp;
}

// Takes exactly the given number of bytes, so the text needs no terminating zero; null or a length
// below 1 gives an empty string.
std::string Text(const char* text, int length) {
    if (!text || length <= 0) return {};
    return std::string(text, static_cast<size_t>(length));
}

}  // namespace

extern "C" {

// No exception may cross the C boundary, so each export catches everything and answers
// RSS_NO_MEMORY with a null handle. The caller owns a returned bitmap and frees it with
// DeleteObject.
HBITMAP RSS_CALL RSS14_Encode(int* scratch, int* minHeight, int* maxHeight, int moduleDots, int separatorHeight,
                              int height, int composite, int variant, const char* text, int textLength,
                              const RssHumanReadable* readable) {
    try {
        // The number is passed on unchanged as the core's variant, so one outside this export's
        // range is turned away first.
        if (variant < RSS_OMNI || variant > RSS_STACKED_OMNI) {
            Set(scratch, RSS_BAD_VARIANT);
            return nullptr;
        }
        rss::Request r;
        r.variant = variant;
        r.text = Text(text, textLength);
        r.linked = composite != 0;
        return Render(scratch, minHeight, maxHeight, r, moduleDots, separatorHeight, height, readable);
    } catch (...) {
        Set(scratch, RSS_NO_MEMORY);
        return nullptr;
    }
}

HBITMAP RSS_CALL RSS_Limited_Encode(int* scratch, int* minHeight, int moduleDots, int height, int composite,
                                    const char* text, int textLength, const RssHumanReadable* readable) {
    try {
        rss::Request r;
        r.variant = rss::kLimited;
        r.text = Text(text, textLength);
        r.linked = composite != 0;
        // The upper height limit still applies here, but with no pointer for it the caller gets
        // only the minimum back.
        return Render(scratch, minHeight, nullptr, r, moduleDots, 1, height, readable);
    } catch (...) {
        Set(scratch, RSS_NO_MEMORY);
        return nullptr;
    }
}

HBITMAP RSS_CALL RSS_Enhanced_Encode(int* scratch, int* minHeight, int* maxHeight, int moduleDots,
                                     int separatorHeight, int segmentsPerRow, int height, int composite,
                                     int uccEanStandard, const char* text, int textLength,
                                     const RssHumanReadable* readable) {
    try {
        rss::Request r;
        // Zero segments means a single row; any other number selects the stacked form and is left
        // to the encoder to judge.
        r.variant = segmentsPerRow ? rss::kExpandedStacked : rss::kExpanded;
        r.segmentsPerRow = segmentsPerRow;
        r.text = Text(text, textLength);
        r.linked = composite != 0;
        r.gs1Syntax = uccEanStandard != 0;
        return Render(scratch, minHeight, maxHeight, r, moduleDots, separatorHeight, height, readable);
    } catch (...) {
        Set(scratch, RSS_NO_MEMORY);
        return nullptr;
    }
}

}  // extern "C"

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
