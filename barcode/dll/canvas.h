// The drawing pipeline every draw export shares: the caller's rectangle in
// device pixels, the module width, bars as filled rectangles turned by the
// rotation, the drawn end written back, and the human-readable characters.
// The caller's mapping, pen, brush and font are put back on return.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "strikod_core.h"

namespace strikod {

// What a label can need, in device pixels: a refused geometry draws nothing.
// Corners of the caller's rectangle stay within GDI's 27-bit coordinates,
// so that no sum of a corner and an extent overflows.
constexpr long long kMaxDeviceCoordinate = 1LL << 27;
// The rectangle's extents and the bar height.
constexpr long long kMaxDeviceExtent = 32767;
// Height and width of the human-readable characters: a glyph is
// rasterised whole, and a glyph of thousands of pixels takes seconds.
constexpr int kMaxTextPixels = 1024;
// The longest human-readable line drawn in one text call; a longer one is
// drawn a character at a time, which puts the glyphs in the same places.
constexpr size_t kMaxOneCallText = 128;

// The font a surface's context keeps selected between draws: selecting a
// font costs more under Wine than drawing a line of text with it.
// Its characters' measures are kept with it: each asked of GDI once.
struct KeptFont {
    int height = 0, width = 0, escapement = 0;
    BYTE charset = 0;
    HFONT font = nullptr;
    struct Measure {
        bool known = false;
        bool abcOk = false;
        SIZE extent{};  // GetTextExtentPoint32A of the character alone
        ABC abc{};      // GetCharABCWidthsA, when abcOk
    };
    Measure measures[256];
    void Forget() {
        for (Measure& m : measures) m.known = false;
    }
};

// White on a 32-bit DIB, as GDI's white brush stores it.
constexpr DWORD kDirectWhite = 0x00FFFFFF;

// A 32-bit top-down DIB selected into dc that bars may be written into
// directly: set for the current thread while a draw on it runs. Its rows
// that hold nothing yet stand for white: a row of bars is then written
// once, not white first and the bars over it.
struct DirectPixels {
    HDC dc = nullptr;
    DWORD* bits = nullptr;
    int width = 0, height = 0;
    KeptFont* kept = nullptr;
    std::vector<char>* unwritten = nullptr;  // one flag a row, null when all are written

    bool Unwritten(int y) const { return unwritten && (*unwritten)[static_cast<size_t>(y)]; }
    // Whether every row of [y0, y1) is unwritten.
    bool AllUnwritten(int y0, int y1) const;
    // Writes white into the unwritten rows of [y0, y1).
    void Whiten(int y0, int y1) const;
    void WhitenAll() const { Whiten(0, height); }
    // The rows of [y0, y1) are about to be written whole by the caller.
    void MarkWritten(int y0, int y1) const;
};
class DirectPixelsScope {
public:
    explicit DirectPixelsScope(const DirectPixels& target);
    ~DirectPixelsScope();
    DirectPixelsScope(const DirectPixelsScope&) = delete;
    DirectPixelsScope& operator=(const DirectPixelsScope&) = delete;

private:
    const DirectPixels* previous_;
};

class Canvas {
public:
    // Takes nothing from the device context when the geometry is refused.
    Canvas(HDC dc, RECT* rect, DWORD rotation, int barHeight, COLORREF colour);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // False when the rectangle or the bar height lies outside what a label
    // can need; nothing may be drawn then.
    bool Valid() const { return valid_; }
    // Whether the main text line of a font widthModules modules wide stays
    // within kMaxTextPixels.
    bool TextFits(int widthModules) const;

    int Along() const { return along_; }          // L: device pixels along the bars
    int Across() const { return across_; }        // extent across the bars (W' or H')
    int BarHeight() const { return h_; }          // H
    int Module() const { return m_; }
    int Module10() const { return m10_; }
    int X0() const { return x0_; }

    // Keeps the symbol t device pixels inside every edge (MS7's frame).
    void Inset(int t);
    int LogicalToDevice(int v) const;  // a length of the caller's units in pixels

    // Module width from the symbol's divisor and length; false below 1 pixel.
    bool SetModule(const Symbol& s, unsigned ratio, unsigned leftQuiet, unsigned rightQuiet, int length);
    void SetModuleDirect(int m10, int m, int x0);
    void SetX0(int x0) { x0_ = x0; }

    // Draws the elements from x0 with bars from top to bottom (symbol space);
    // returns the drawn end.
    int Lay(const Symbol& s, int top, int bottom);
    void Band(int l, int t, int r, int b);  // a filled rectangle in symbol space
    int ElementWidth(const Element& e) const;

    // The human-readable characters.
    struct Font {
        int height = 0;       // character height in pixels
        int width = 0;        // character width in pixels
        int gapHalves = 2;    // gap in half modules
        BYTE charset = ANSI_CHARSET;
    };
    Font MainFont(int widthModules, int gapHalves) const;
    // Centres text between xFrom and xTo (symbol space) at y across.
    void Text(const std::string& text, int xFrom, int xTo, int y, const Font& f);
    // One character with its reference point at (x, y) in symbol space.
    void Char(char c, int x, int y, const Font& f);
    int CharWidth(char c, const Font& f);
    void Transparent() { SetBkMode(dc_, TRANSPARENT); }

    // Writes the drawn end (symbol space) into the caller's rectangle.
    void WriteBack(int e);
    // Lengthens the caller's rectangle at its far end by a length in pixels.
    void Extend(int pixels);
    int CallerLength() const;  // the caller's rectangle along the bars, in pixels

private:
    POINT ToDevice(int x, int y) const;
    int LayRows(const Symbol& s, int top, int bottom);
    void Fill(int l, int t, int r, int b);  // device pixels, as Rectangle would
    // GDI is about to draw on the context: the direct pixels must all be there.
    void BeforeGdiDraws();
    // Whether the direct pixels from y across on are all white.
    bool BackgroundFrom(int y) const;
    // Draws the characters at start + i * step in one call when that gives
    // the same pixels as one call each; false when nothing was drawn.
    bool TextInOneCall(const std::string& text, int start, int step, int y);
    HFONT MakeFont(const Font& f) const;
    // One character's measures in the selected font: from the kept font's
    // table on a direct surface, else asked of GDI.
    SIZE CharExtent(unsigned char c);
    bool CharAbc(unsigned char c, ABC& abc);
    const KeptFont::Measure* KeptMeasure(unsigned char c);
    // A font selected for a scope: the kept one on a direct surface, else
    // made, and put back and deleted at the end.
    class SelectedFont {
    public:
        SelectedFont(const Canvas& c, const Font& f);
        ~SelectedFont();
        SelectedFont(const SelectedFont&) = delete;
        SelectedFont& operator=(const SelectedFont&) = delete;

    private:
        HDC dc_;
        HFONT made_ = nullptr;
        HGDIOBJ old_ = nullptr;
    };
    void Restore();

    HDC dc_;
    RECT* rect_;
    int rot_;
    bool valid_ = false;
    // Saved mapping of the caller.
    int mapMode_;
    SIZE winExt_, viewExt_;
    POINT winOrg_, viewOrg_;
    // Device rectangle, normalised.
    RECT dev_;
    POINT cornerA_, cornerB_;  // device points of the caller's (left, top) and (right, bottom)
    int along_ = 0, across_ = 0, h_ = 0;
    int inset_ = 0;
    int lastEnd_ = 0;
    int m10_ = 0, m_ = 0, w_ = 0, x0_ = 0;
    unsigned ratio_ = 0;
    // Where bars go as plain stores, null when GDI draws them.
    const DirectPixels* direct_ = nullptr;
    // The scratch surface when the context is its, whether or not bars go
    // straight into its pixels.
    const DirectPixels* surface_ = nullptr;
    KeptFont* kept_ = nullptr;
    mutable bool keptSelected_ = false;  // the kept font is the one selected
    DWORD pixel_ = 0;
    HPEN pen_ = nullptr, oldPen_ = nullptr;
    HBRUSH brush_ = nullptr, oldBrush_ = nullptr;
    bool restore_ = false;  // the caller's mapping and objects are to be put back
    bool mappingSet_ = false;  // the mapping was changed
};

}  // namespace strikod
