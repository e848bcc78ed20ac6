#include "canvas.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace strikod {

namespace {

// Where a logical position lands in device units under the saved mapping,
// in 64 bits, before GDI is asked to do it in 32.
double ToDeviceWide(long long v, long long windowOrg, long long windowExt, long long viewportOrg,
                    long long viewportExt) {
    if (windowExt == 0) return static_cast<double>(v);
    return static_cast<double>(v - windowOrg) * static_cast<double>(viewportExt) / static_cast<double>(windowExt) +
           static_cast<double>(viewportOrg);
}

bool WithinCoordinates(double v) {
    return v >= -static_cast<double>(kMaxDeviceCoordinate) && v <= static_cast<double>(kMaxDeviceCoordinate);
}

bool WithinExtent(double a, double b) { return std::fabs(b - a) <= static_cast<double>(kMaxDeviceExtent); }

// Set only by the holder of the scratch surface's lock; another thread's
// context never equals the surface's, so it never reads the target.
std::atomic<HDC> g_directDc{nullptr};
const DirectPixels* g_direct = nullptr;

const DirectPixels* DirectFor(HDC dc) { return dc && g_directDc.load() == dc ? g_direct : nullptr; }

}  // namespace

bool DirectPixels::AllUnwritten(int y0, int y1) const {
    if (!unwritten) return false;
    for (int y = y0; y < y1; ++y)
        if (!(*unwritten)[static_cast<size_t>(y)]) return false;
    return true;
}

void DirectPixels::Whiten(int y0, int y1) const {
    if (!unwritten) return;
    // Rows lie end to end, so a run of unwritten rows is one fill.
    const int end = std::min(y1, height);
    for (int y = std::max(y0, 0); y < end;) {
        if (!(*unwritten)[static_cast<size_t>(y)]) {
            ++y;
            continue;
        }
        const int first = y;
        while (y < end && (*unwritten)[static_cast<size_t>(y)]) (*unwritten)[static_cast<size_t>(y++)] = 0;
        __stosd(reinterpret_cast<unsigned long*>(bits + static_cast<size_t>(first) * static_cast<size_t>(width)),
                kDirectWhite, static_cast<size_t>(y - first) * static_cast<size_t>(width));
    }
}

void DirectPixels::MarkWritten(int y0, int y1) const {
    if (!unwritten) return;
    for (int y = std::max(y0, 0); y < std::min(y1, height); ++y) (*unwritten)[static_cast<size_t>(y)] = 0;
}

DirectPixelsScope::DirectPixelsScope(const DirectPixels& target) : previous_(g_direct) {
    g_direct = &target;
    g_directDc.store(target.dc);
}
DirectPixelsScope::~DirectPixelsScope() {
    g_directDc.store(previous_ ? previous_->dc : nullptr);
    g_direct = previous_;
}

Canvas::Canvas(HDC dc, RECT* rect, DWORD rotation, int barHeight, COLORREF colour)
    : dc_(dc), rect_(rect), rot_(static_cast<int>(rotation & 3)) {
    mapMode_ = GetMapMode(dc_);
    GetWindowExtEx(dc_, &winExt_);
    GetViewportExtEx(dc_, &viewExt_);
    GetWindowOrgEx(dc_, &winOrg_);
    GetViewportOrgEx(dc_, &viewOrg_);

    // The rectangle and the bar height as the mapping turns them into
    // pixels, computed wide: a refused geometry leaves the context alone.
    const double x1 = ToDeviceWide(rect->left, winOrg_.x, winExt_.cx, viewOrg_.x, viewExt_.cx);
    const double x2 = ToDeviceWide(rect->right, winOrg_.x, winExt_.cx, viewOrg_.x, viewExt_.cx);
    const double y1 = ToDeviceWide(rect->top, winOrg_.y, winExt_.cy, viewOrg_.y, viewExt_.cy);
    const double y2 = ToDeviceWide(rect->bottom, winOrg_.y, winExt_.cy, viewOrg_.y, viewExt_.cy);
    const double heightAcross = ToDeviceWide(barHeight, 0, rot_ % 2 ? winExt_.cx : winExt_.cy, 0,
                                             rot_ % 2 ? viewExt_.cx : viewExt_.cy);
    valid_ = WithinCoordinates(x1) && WithinCoordinates(x2) && WithinCoordinates(y1) && WithinCoordinates(y2) &&
             WithinExtent(x1, x2) && WithinExtent(y1, y2) && WithinExtent(0, heightAcross);
    if (!valid_) return;

    // MM_TEXT at the origin without a world transform maps each point to
    // itself, so the two conversions below are asked of GDI only otherwise.
    const bool identity = mapMode_ == MM_TEXT && !winOrg_.x && !winOrg_.y && !viewOrg_.x && !viewOrg_.y &&
                          GetGraphicsMode(dc_) == GM_COMPATIBLE;
    POINT pts[2] = {{rect->left, rect->top}, {rect->right, rect->bottom}};
    if (!identity) LPtoDP(dc_, pts, 2);
    cornerA_ = pts[0];
    cornerB_ = pts[1];
    // A mapping with y (or x) growing the other way still gives a proper rectangle.
    dev_ = {std::min(pts[0].x, pts[1].x), std::min(pts[0].y, pts[1].y), std::max(pts[0].x, pts[1].x),
            std::max(pts[0].y, pts[1].y)};

    // A plain MM_TEXT context at the origin (the scratch surface's) is
    // already the mapping drawn in.
    restore_ = true;
    mappingSet_ = mapMode_ != MM_TEXT || winOrg_.x || winOrg_.y || viewOrg_.x || viewOrg_.y;
    if (mappingSet_) {
        SetWindowOrgEx(dc_, 0, 0, nullptr);
        SetViewportOrgEx(dc_, 0, 0, nullptr);
    }
    POINT hp = {barHeight, barHeight};
    if (!identity) LPtoDP(dc_, &hp, 1);
    h_ = std::abs(rot_ % 2 ? hp.x : hp.y);
    if (mappingSet_) SetMapMode(dc_, MM_TEXT);

    const int w = dev_.right - dev_.left, h = dev_.bottom - dev_.top;
    along_ = (rot_ % 2 ? h : w) + 1;
    across_ = rot_ % 2 ? w : h;

    // A filled rectangle with a one-pixel solid pen of the brush's colour
    // covers [left, right) x [top, bottom) in MM_TEXT; a plain RGB colour
    // copied onto a 32-bit DIB is that colour's pixel value.
    const DirectPixels* direct = DirectFor(dc_);
    surface_ = direct;
    if (direct) kept_ = direct->kept;
    if (direct && (colour >> 24) == 0 && GetROP2(dc_) == R2_COPYPEN &&
        GetGraphicsMode(dc_) == GM_COMPATIBLE) {
        direct_ = direct;
        pixel_ = static_cast<DWORD>(GetRValue(colour)) << 16 | static_cast<DWORD>(GetGValue(colour)) << 8 |
                 GetBValue(colour);
        GdiFlush();
    }
    // Bars stored straight into the pixels need no pen or brush.
    if (direct_) return;
    BeforeGdiDraws();
    brush_ = CreateSolidBrush(colour);
    pen_ = CreatePen(PS_SOLID, 1, colour);
    oldBrush_ = static_cast<HBRUSH>(SelectObject(dc_, brush_));
    oldPen_ = static_cast<HPEN>(SelectObject(dc_, pen_));
}

Canvas::~Canvas() { Restore(); }

void Canvas::Restore() {
    if (!restore_) return;
    restore_ = false;
    if (pen_) {
        SelectObject(dc_, oldPen_);
        SelectObject(dc_, oldBrush_);
        DeleteObject(pen_);
        DeleteObject(brush_);
        pen_ = nullptr;
    }
    if (!mappingSet_) return;
    SetMapMode(dc_, mapMode_);
    if (mapMode_ == MM_ISOTROPIC || mapMode_ == MM_ANISOTROPIC) {
        SetWindowExtEx(dc_, winExt_.cx, winExt_.cy, nullptr);
        SetViewportExtEx(dc_, viewExt_.cx, viewExt_.cy, nullptr);
    }
    SetWindowOrgEx(dc_, winOrg_.x, winOrg_.y, nullptr);
    SetViewportOrgEx(dc_, viewOrg_.x, viewOrg_.y, nullptr);
}

void Canvas::BeforeGdiDraws() {
    if (surface_) {
        GdiFlush();
        surface_->WhitenAll();
    }
}

void Canvas::Inset(int t) {
    inset_ = t;
    along_ -= 2 * t;
}

int Canvas::LogicalToDevice(int v) const {
    const int ext = rot_ % 2 ? winExt_.cx : winExt_.cy;
    const int view = rot_ % 2 ? viewExt_.cx : viewExt_.cy;
    return ext ? std::abs(MulDivNear(v, view, ext)) : v;
}

bool Canvas::TextFits(int widthModules) const {
    const long long height = static_cast<long long>(across_) - 2 * inset_ - h_;
    const long long width = static_cast<long long>(widthModules) * m_;
    return height <= kMaxTextPixels && width <= kMaxTextPixels;
}

bool Canvas::SetModule(const Symbol& s, unsigned ratio, unsigned leftQuiet, unsigned rightQuiet, int length) {
    if (!valid_) return false;
    const int q = static_cast<int>(leftQuiet + rightQuiet);
    ratio_ = ratio;
    if (s.modular)
        m10_ = length * 10 / (s.modules + q);
    else
        m10_ = length * 100 / (s.wideTerm * static_cast<int>(ratio) + (s.narrowTerm + q) * 10);
    m_ = q == 0 ? m10_ / 10 : (m10_ + 5) / 10;
    if (m_ < 1) return false;
    w_ = (m_ * static_cast<int>(ratio) + 5) / 10;
    x0_ = leftQuiet ? static_cast<int>(leftQuiet) * m10_ / 10 : 0;
    return true;
}

void Canvas::SetModuleDirect(int m10, int m, int x0) {
    m10_ = m10;
    m_ = m;
    w_ = m;
    x0_ = x0;
}

POINT Canvas::ToDevice(int x, int y) const {
    const int W = dev_.right - dev_.left, H = dev_.bottom - dev_.top;
    switch (rot_) {
        case 1: return {dev_.left + W - y, dev_.top + x};
        case 2: return {dev_.left + W - x, dev_.top + H - y};
        case 3: return {dev_.left + y, dev_.top + H - x};
        default: return {dev_.left + x, dev_.top + y};
    }
}

void Canvas::Band(int l, int t, int r, int b) {
    l += inset_;
    r += inset_;
    t += inset_;
    b += inset_;
    const int W = dev_.right - dev_.left, H = dev_.bottom - dev_.top;
    RECT d;
    switch (rot_) {
        case 1: d = {W - b, l, W - t, r}; break;
        case 2: d = {W - r, H - b, W - l, H - t}; break;
        case 3: d = {t, H - r, b, H - l}; break;
        default: d = {l, t, r, b}; break;
    }
    if (direct_) {
        Fill(dev_.left + d.left, dev_.top + d.top, dev_.left + d.right, dev_.top + d.bottom);
        return;
    }
    Rectangle(dc_, dev_.left + d.left, dev_.top + d.top, dev_.left + d.right, dev_.top + d.bottom);
}

void Canvas::Fill(int l, int t, int r, int b) {
    if (l == r || t == b) return;  // GDI draws nothing for an empty rectangle
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    l = std::max(l, 0);
    t = std::max(t, 0);
    r = std::min(r, direct_->width);
    b = std::min(b, direct_->height);
    if (l >= r) return;
    direct_->Whiten(t, b);
    for (int y = t; y < b; ++y) {
        DWORD* row = direct_->bits + static_cast<size_t>(y) * static_cast<size_t>(direct_->width);
        std::fill(row + l, row + std::max(l, r), pixel_);
    }
}

int Canvas::Lay(const Symbol& s, int top, int bottom) {
    if (direct_ && rot_ % 2 == 0) return LayRows(s, top, bottom);
    int x = x0_;
    for (const Element& e : s.elements) {
        const int width = ElementWidth(e);
        if (e.dark) Band(x, top, x + width, bottom + e.guard * m_);
        x += width;
    }
    return x;
}

// Upright or upside down on the direct pixels, bars of one height: one
// device row of them is stored and copied down the bars' height. Bars that
// reach below the others are laid one by one.
int Canvas::LayRows(const Symbol& s, int top, int bottom) {
    int x = x0_;
    bool sameHeight = true;
    for (const Element& e : s.elements) sameHeight = sameHeight && (!e.dark || e.guard == 0);
    if (!sameHeight || bottom <= top) {
        for (const Element& e : s.elements) {
            const int width = ElementWidth(e);
            if (e.dark) Band(x, top, x + width, bottom + e.guard * m_);
            x += width;
        }
        return x;
    }
    // The device rows of [top, bottom) in symbol space, as Band turns them.
    const int H = dev_.bottom - dev_.top;
    const int t = top + inset_, b = bottom + inset_;
    int y0 = rot_ == 2 ? dev_.top + H - b : dev_.top + t;
    int y1 = rot_ == 2 ? dev_.top + H - t : dev_.top + b;
    y0 = std::max(y0, 0);
    y1 = std::min(y1, direct_->height);
    if (y0 >= y1) {
        for (const Element& e : s.elements) x += ElementWidth(e);
        return x;
    }
    // Rows not yet written take the first one whole, white between the bars.
    const bool whole = direct_->AllUnwritten(y0, y1);
    int left = direct_->width, right = 0;
    for (const Element& e : s.elements) {
        const int width = ElementWidth(e);
        if (e.dark && width) {
            const int W = dev_.right - dev_.left;
            int l = x + inset_, r = x + width + inset_;
            if (rot_ == 2) {
                const int turned = W - r;
                r = W - l;
                l = turned;
            }
            l += dev_.left;
            r += dev_.left;
            Fill(l, y0, r, y0 + 1);
            left = std::min(left, std::max(std::min(l, r), 0));
            right = std::max(right, std::min(std::max(l, r), direct_->width));
        }
        x += width;
    }
    if (left < right) {
        if (whole) {
            left = 0;
            right = direct_->width;
            direct_->MarkWritten(y0 + 1, y1);
        } else {
            direct_->Whiten(y0 + 1, y1);
        }
        const DWORD* first = direct_->bits + static_cast<size_t>(y0) * static_cast<size_t>(direct_->width);
        if (whole) {
            // Whole rows lie end to end: the rows made so far are copied
            // after themselves, a block twice the size each time.
            const size_t row = static_cast<size_t>(direct_->width);
            DWORD* const base = direct_->bits + static_cast<size_t>(y0) * row;
            for (size_t done = 1, all = static_cast<size_t>(y1 - y0); done < all; done *= 2)
                __movsb(reinterpret_cast<unsigned char*>(base + done * row), reinterpret_cast<const unsigned char*>(base),
                        std::min(done, all - done) * row * sizeof(DWORD));
            return x;
        }
        for (int y = y0 + 1; y < y1; ++y) {
            DWORD* row = direct_->bits + static_cast<size_t>(y) * static_cast<size_t>(direct_->width);
            std::copy(first + left, first + right, row + left);
        }
    }
    return x;
}

int Canvas::ElementWidth(const Element& e) const {
    switch (e.width) {
        case Width::Narrow: return m_;
        case Width::Wide: return w_;
        case Width::WideAndHalf: return m_ * static_cast<int>(ratio_) * 15 / 100;
        case Width::Modules: return e.count * m_;
    }
    return m_;
}

HFONT Canvas::MakeFont(const Font& f) const {
    const int esc = rot_ ? (4 - rot_) * 900 : 0;
    return CreateFontA(-f.height, f.width, esc, esc, 900, FALSE, FALSE, FALSE, f.charset, 0, 0, 0, 0, "Arial");
}

Canvas::SelectedFont::SelectedFont(const Canvas& c, const Font& f) : dc_(c.dc_) {
    KeptFont* kept = c.kept_;
    const int esc = c.rot_ ? (4 - c.rot_) * 900 : 0;
    c.keptSelected_ = false;
    if (kept && kept->font && kept->height == f.height && kept->width == f.width && kept->escapement == esc &&
        kept->charset == f.charset) {
        if (GetCurrentObject(dc_, OBJ_FONT) != kept->font) SelectObject(dc_, kept->font);
        c.keptSelected_ = true;
        return;
    }
    made_ = c.MakeFont(f);
    old_ = SelectObject(dc_, made_);
    if (!kept || !made_) return;
    c.keptSelected_ = true;
    // The new font replaces the kept one, which is no longer selected.
    if (kept->font) DeleteObject(kept->font);
    kept->height = f.height;
    kept->width = f.width;
    kept->escapement = esc;
    kept->charset = f.charset;
    kept->font = made_;
    kept->Forget();
    made_ = nullptr;
}

Canvas::SelectedFont::~SelectedFont() {
    if (!made_) return;
    SelectObject(dc_, old_);
    DeleteObject(made_);
}

Canvas::Font Canvas::MainFont(int widthModules, int gapHalves) const {
    Font f;
    f.height = across_ - 2 * inset_ - h_;
    f.width = widthModules * m_;
    f.gapHalves = gapHalves;
    return f;
}

const KeptFont::Measure* Canvas::KeptMeasure(unsigned char c) {
    if (!keptSelected_ || !kept_ || !kept_->font) return nullptr;
    KeptFont::Measure& m = kept_->measures[c];
    if (!m.known) {
        const char ch = static_cast<char>(c);
        m.extent = {};
        GetTextExtentPoint32A(dc_, &ch, 1, &m.extent);
        m.abcOk = GetCharABCWidthsA(dc_, c, c, &m.abc) != FALSE;
        m.known = true;
    }
    return &m;
}

SIZE Canvas::CharExtent(unsigned char c) {
    if (const KeptFont::Measure* m = KeptMeasure(c)) return m->extent;
    const char ch = static_cast<char>(c);
    SIZE sz{};
    GetTextExtentPoint32A(dc_, &ch, 1, &sz);
    return sz;
}

bool Canvas::CharAbc(unsigned char c, ABC& abc) {
    if (const KeptFont::Measure* m = KeptMeasure(c)) {
        abc = m->abc;
        return m->abcOk;
    }
    return GetCharABCWidthsA(dc_, c, c, &abc) != FALSE;
}

int Canvas::CharWidth(char c, const Font& f) {
    const SelectedFont font(*this, f);
    return CharExtent(static_cast<unsigned char>(c)).cx;
}

void Canvas::Char(char c, int x, int y, const Font& f) {
    if (f.height <= 0) return;
    const SelectedFont font(*this, f);
    BeforeGdiDraws();
    const POINT p = ToDevice(x, y);
    TextOutA(dc_, p.x, p.y, &c, 1);
}

void Canvas::Text(const std::string& text, int xFrom, int xTo, int y, const Font& f) {
    if (text.empty() || f.height <= 0) return;
    const SelectedFont font(*this, f);
    const int cw = CharExtent(static_cast<unsigned char>(text[0])).cx, n = static_cast<int>(text.size());
    const int gap = f.gapHalves * m_ / 2;
    int total = (n - 1) * gap + n * cw;
    const int available = xTo - xFrom + 1;
    int step = cw + gap, start;
    if (total > available) {
        // Squeezed: every character gets an equal share of the room.
        step = available / n;
        start = xFrom;
    } else {
        start = xFrom + (xTo - xFrom - total + 1) / 2;
    }
    if (TextInOneCall(text, start, step, y)) return;
    BeforeGdiDraws();
    for (int i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(text[static_cast<size_t>(i)]);
        const POINT p = ToDevice(start + i * step, y);
        if (c < 32) {
            // Control characters show as their letter in inverse colours.
            const COLORREF fg = GetTextColor(dc_), bg = GetBkColor(dc_);
            const int mode = SetBkMode(dc_, OPAQUE);
            SetTextColor(dc_, bg);
            SetBkColor(dc_, fg);
            char shown = static_cast<char>(c + 64);
            TextOutA(dc_, p.x, p.y, &shown, 1);
            SetTextColor(dc_, fg);
            SetBkColor(dc_, bg);
            SetBkMode(dc_, mode);
        } else {
            TextOutA(dc_, p.x, p.y, reinterpret_cast<const char*>(&c), 1);
        }
    }
}

bool Canvas::BackgroundFrom(int y) const {
    // Everything from y across to the far edge, along the whole symbol.
    const int W = dev_.right - dev_.left, H = dev_.bottom - dev_.top;
    const POINT a = ToDevice(-1, y), b = ToDevice((rot_ % 2 ? H : W) + 1, (rot_ % 2 ? W : H) + 1);
    const int l = std::max(0L, std::min(a.x, b.x)), r = std::min<LONG>(direct_->width, std::max(a.x, b.x) + 1);
    const int t = std::max(0L, std::min(a.y, b.y)), bottom = std::min<LONG>(direct_->height, std::max(a.y, b.y) + 1);
    for (int row = t; row < bottom; ++row) {
        if (direct_->Unwritten(row)) continue;
        const DWORD* p = direct_->bits + static_cast<size_t>(row) * static_cast<size_t>(direct_->width);
        // One test a row: the loop over its pixels then has no branch.
        DWORD differs = 0;
        for (int x = l; x < r; ++x) differs |= p[x] ^ kDirectWhite;
        if (differs) return false;
    }
    return true;
}

bool Canvas::TextInOneCall(const std::string& text, int start, int step, int y) {
    // Only on the scratch surface, whose state is known: there one call with
    // the same advances puts every glyph where one call per character does.
    // Unturned only: turned, GDI places advanced glyphs through rounded
    // sines, which land a pixel off now and then.
    if (!direct_ || rot_ != 0 || GetTextAlign(dc_) != (TA_TOP | TA_LEFT | TA_NOUPDATECP) || GetTextCharacterExtra(dc_) != 0)
        return false;
    const bool opaque = GetBkMode(dc_) == OPAQUE;
    // A cell's opaque background then paints white on white, and covers no
    // ink of the character before it.
    if (opaque && (GetBkColor(dc_) != RGB(255, 255, 255) || !BackgroundFrom(y))) return false;
    const size_t n = text.size();
    // A human-readable line is short: its advances and wide characters fit
    // on the stack.
    if (n > kMaxOneCallText) return false;
    INT dx[kMaxOneCallText];
    WCHAR wide[kMaxOneCallText];
    for (size_t i = 0; i < n; ++i) {
        dx[i] = step;
        wide[i] = static_cast<WCHAR>(static_cast<unsigned char>(text[i]));
    }
    for (size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 32 || c > 126) return false;  // inverse characters; code page bytes
        if (!opaque) continue;
        ABC abc{};
        if (!CharAbc(c, abc)) return false;
        const int advance = abc.abcA + static_cast<int>(abc.abcB) + abc.abcC;
        if (i + 1 < n && (advance > step || abc.abcA + static_cast<int>(abc.abcB) > step)) return false;
    }
    const POINT p = ToDevice(start, y);
    BeforeGdiDraws();
    const int mode = SetBkMode(dc_, TRANSPARENT);
    // Printable ASCII in the kept Western font is the same characters in
    // UTF-16, so the wide call spares GDI its code page conversion.
    if (keptSelected_ && kept_ && kept_->charset == ANSI_CHARSET)
        ExtTextOutW(dc_, p.x, p.y, 0, nullptr, wide, static_cast<UINT>(n), dx);
    else
        ExtTextOutA(dc_, p.x, p.y, 0, nullptr, text.data(), static_cast<UINT>(n), dx);
    SetBkMode(dc_, mode);
    return true;
}

namespace {
// Device coordinate -> the caller's logical coordinate on one axis.
int ToLogical(int d, int viewOrg, int viewExt, int winOrg, int winExt) {
    if (viewExt == 0) return d;
    return MulDivNear(d - viewOrg, winExt, viewExt) + winOrg;
}
}  // namespace

void Canvas::WriteBack(int e) {
    e += inset_;
    const int fx = rot_ == 0 ? dev_.left + e : dev_.right - e;
    const int fy = rot_ == 1 ? dev_.top + e : dev_.bottom - e;
    const int lx = ToLogical(fx, viewOrg_.x, viewExt_.cx, winOrg_.x, winExt_.cx);
    const int ly = ToLogical(fy, viewOrg_.y, viewExt_.cy, winOrg_.y, winExt_.cy);
    const bool bRight = cornerB_.x >= cornerA_.x, bBelow = cornerB_.y >= cornerA_.y;
    switch (rot_) {
        case 0: (bRight ? rect_->right : rect_->left) = lx; break;
        case 1: (bBelow ? rect_->bottom : rect_->top) = ly; break;
        case 2: (bRight ? rect_->left : rect_->right) = lx; break;
        default: (bBelow ? rect_->top : rect_->bottom) = ly; break;
    }
    lastEnd_ = e - inset_;
}

void Canvas::Extend(int pixels) {
    int e = lastEnd_ + pixels;
    WriteBack(e);
    if (rot_ >= 2) {
        LONG& nearEdge = rot_ == 2 ? (cornerB_.x >= cornerA_.x ? rect_->left : rect_->right)
                               : (cornerB_.y >= cornerA_.y ? rect_->top : rect_->bottom);
        if (nearEdge < 0) nearEdge = 0;
    }
}

int Canvas::CallerLength() const { return lastEnd_; }

}  // namespace strikod
