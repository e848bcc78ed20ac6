// Gdiva's drawing on the printer's device context: texts, barcodes drawn by
// the host, pictures (recoloured, transparent, or composed in the label
// bitmap), lines, boxes and circles.
#include <algorithm>
#include <cstring>
#include <vector>

#include "gdi_driver.h"
#include "tg_charset.h"
#include "tg_driver_util.h"

namespace gdiva {

namespace {

// Label bitmaps larger than this are not made (GDI accepts them and then
// fails while drawing).
constexpr int kLabelBitmapMaxSide = 20000;
constexpr long long kLabelBitmapMaxPixels = 64LL * 1024 * 1024;

// Selects an object for a scope and deletes what it made.
class Selected {
public:
    Selected(HDC dc, HGDIOBJ object, bool owned) : dc_(dc), object_(object), owned_(owned) {
        old_ = object ? SelectObject(dc, object) : nullptr;
    }
    ~Selected() {
        if (old_) SelectObject(dc_, old_);
        if (owned_ && object_) DeleteObject(object_);
    }
    Selected(const Selected&) = delete;
    Selected& operator=(const Selected&) = delete;

private:
    HDC dc_;
    HGDIOBJ object_, old_;
    bool owned_;
};

struct GlobalBlock {
    HGLOBAL h;
    explicit GlobalBlock(HGLOBAL block) : h(block) {}
    ~GlobalBlock() {
        if (h) GlobalFree(h);
    }
    GlobalBlock(const GlobalBlock&) = delete;
    GlobalBlock& operator=(const GlobalBlock&) = delete;
};

// A packed DIB's header and bits.
struct DibView {
    BITMAPINFO* info = nullptr;
    BYTE* bits = nullptr;
    int width = 0, height = 0;
};

DibView ViewDib(void* block) {
    DibView v;
    v.info = static_cast<BITMAPINFO*>(block);
    const BITMAPINFOHEADER& h = v.info->bmiHeader;
    v.bits = static_cast<BYTE*>(block) + h.biSize + tgdrv::DibPaletteBytes(&h);
    v.width = h.biWidth;
    v.height = std::abs(h.biHeight);
    return v;
}

// Transparent drawing of a 24-bit DIB: a mask in which the key colour is
// white and every other pixel black, drawn with AND, then the picture with
// the key colour made black, drawn with OR.
void DrawKeyed(HDC target, int x, int y, const DibView& dib, COLORREF key) {
    const int stride = ((dib.width * 24 + 31) / 32) * 4;
    const std::size_t size = static_cast<std::size_t>(stride) * dib.height;
    std::vector<BYTE> mask(dib.bits, dib.bits + size), image(dib.bits, dib.bits + size);
    for (int row = 0; row < dib.height; ++row)
        for (int col = 0; col < dib.width; ++col) {
            BYTE* m = &mask[static_cast<std::size_t>(row) * stride + col * 3];
            BYTE* p = &image[static_cast<std::size_t>(row) * stride + col * 3];
            const bool isKey = RGB(p[2], p[1], p[0]) == key;
            std::memset(m, isKey ? 0xFF : 0x00, 3);
            if (isKey) std::memset(p, 0, 3);
        }
    StretchDIBits(target, x, y, dib.width, dib.height, 0, 0, dib.width, dib.height, mask.data(), dib.info,
                  DIB_RGB_COLORS, SRCAND);
    StretchDIBits(target, x, y, dib.width, dib.height, 0, 0, dib.width, dib.height, image.data(), dib.info,
                  DIB_RGB_COLORS, SRCPAINT);
}

// A one-bit picture in the given colour: black pixels take the colour.
HBITMAP Recolour(HBITMAP mono, COLORREF colour) {
    BITMAP bm{};
    if (!GetObjectA(mono, sizeof bm, &bm)) return nullptr;
    HDC screen = GetDC(nullptr);
    HBITMAP out = CreateCompatibleBitmap(screen, bm.bmWidth, bm.bmHeight);
    HDC source = CreateCompatibleDC(screen);
    HDC target = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    if (out && source && target) {
        HGDIOBJ oldSource = SelectObject(source, mono);
        HGDIOBJ oldTarget = SelectObject(target, out);
        SetTextColor(target, colour);
        SetBkColor(target, RGB(255, 255, 255));
        StretchBlt(target, 0, 0, bm.bmWidth, bm.bmHeight, source, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
        SelectObject(source, oldSource);
        SelectObject(target, oldTarget);
    }
    if (source) DeleteDC(source);
    if (target) DeleteDC(target);
    return out;
}

struct FontCollector {
    std::vector<DeviceFont>* fonts;
};

int CALLBACK CollectDeviceFont(const LOGFONTA* font, const TEXTMETRICA* metrics, DWORD type, LPARAM data) {
    // The 64 KB block of 120-byte entries the fonts were always read into.
    constexpr std::size_t kMaxFonts = 64 * 1024 / 120;
    auto* list = reinterpret_cast<FontCollector*>(data)->fonts;
    if ((type & TRUETYPE_FONTTYPE) || !(type & DEVICE_FONTTYPE)) return 1;
    if (list->size() >= kMaxFonts) return 0;
    DeviceFont f;
    f.logFont = *font;
    f.metrics = *metrics;
    f.type = type;
    list->push_back(f);
    return 1;
}

}  // namespace

// ---- Fonts.

void Driver::ReadPrinterFonts() {
    fonts_.clear();
    textCaps_ = 0;
    if (!opts_.printerFonts || !dc_) return;
    textCaps_ = GetDeviceCaps(dc_, TEXTCAPS);
    FontCollector collector{&fonts_};
    EnumFontFamiliesA(dc_, nullptr, reinterpret_cast<FONTENUMPROCA>(CollectDeviceFont),
                      reinterpret_cast<LPARAM>(&collector));
}

bool Driver::FontListed(int font) const {
    return font >= kFirstDeviceFont && font - kFirstDeviceFont < static_cast<int>(fonts_.size());
}

HFONT Driver::MakeFont(int font, int width, int height, int style, int rotation, int spacing, bool printing) const {
    if (!FontListed(font)) return nullptr;
    const DeviceFont& f = fonts_[static_cast<std::size_t>(font - kFirstDeviceFont)];
    LOGFONTA lf = f.logFont;
    lf.lfWeight = HasTextStyle(style, kStyleBold) ? FW_HEAVY : FW_NORMAL;
    lf.lfItalic = HasTextStyle(style, kStyleItalic) ? TRUE : FALSE;
    lf.lfUnderline = HasTextStyle(style, kStyleUnderline) ? TRUE : FALSE;
    lf.lfEscapement = lf.lfOrientation = FontEscapement(rotation);
    const bool across = (rotation & 1) != 0;  // quarter turns swap the axes
    if (f.Scalable()) {
        const SIZE s = PrinterFontSize(width, height);
        lf.lfWidth = s.cx;
        lf.lfHeight = std::abs(s.cy);
        if (printing) {
            lf.lfWidth = LabelToPixels(s.cx, across ? perY_ : perX_);
            lf.lfHeight = LabelToPixels(std::abs(s.cy), across ? perX_ : perY_);
        }
    } else if (!printing) {
        lf.lfWidth = PixelsToLabel(lf.lfWidth, perX_);
        lf.lfHeight = PixelsToLabel(lf.lfHeight, perY_);
    }
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfOutPrecision = spacing == 0xFFFF ? OUT_DEVICE_PRECIS : OUT_TT_PRECIS;
    return CreateFontIndirectA(&lf);
}

int Driver::GetPrinterFontSize(SIZE* out, int, int width, int height) const {
    if (!out) return 0;
    *out = PrinterFontSize(width, height);
    return 1;
}

HFONT Driver::FieldFont(HDC, int font, int width, int height, int style, int rotation, int spacing) {
    return MakeFont(font, width, height, style, rotation, spacing, false);
}

int Driver::FieldCharStep(HDC, int font, int width, int height, int style, SIZE* out, const char* text,
                          int spacing) {
    if (!out) return 0;
    *out = SIZE{0, 0};
    BusyScope busy(*this);
    if (!EnsureContext(true)) return 0;
    HFONT made = MakeFont(font, width, height, style, 0, spacing, true);
    Selected selected(dc_, made, true);
    const int extra = SetTextCharacterExtra(dc_, Px(ExtraSpacing(spacing)));
    TEXTMETRICA tm{};
    GetTextMetricsA(dc_, &tm);
    int widest = 0, total = 0;
    for (const std::string& line : SplitLines(text ? text : "")) {
        SIZE s{0, tm.tmHeight};
        if (!line.empty()) GetTextExtentPoint32A(dc_, line.c_str(), static_cast<int>(line.size()), &s);
        widest = std::max(widest, static_cast<int>(s.cx));
        total += s.cy ? s.cy : tm.tmHeight;
    }
    SetTextCharacterExtra(dc_, extra);
    out->cx = PixelsToLabel(widest, perX_);
    out->cy = PixelsToLabel(total, perY_);
    return 1;
}

int Driver::EnumFonts(char* name, int font) {
    if (!opts_.printerFonts || !name) return 0;
    if (font == 0 && fonts_.empty() && !dc_) {
        BusyScope busy(*this);
        EnsureContext(true);
    }
    const int index = font == 0 ? 0 : font - kFirstDeviceFont + 1;
    if (index < 0 || index >= static_cast<int>(fonts_.size())) return 0;
    const LOGFONTA& lf = fonts_[static_cast<std::size_t>(index)].logFont;
    const std::size_t n = strnlen(lf.lfFaceName, LF_FACESIZE - 1);
    std::memcpy(name, lf.lfFaceName, n);
    name[n] = '\0';
    return kFirstDeviceFont + index;
}

// ---- Geometry.

RECT Driver::ToPixels(const RECT& r) const { return RECT{Px(r.left), Py(r.top), Px(r.right), Py(r.bottom)}; }

int Driver::ActualToPrinter(RECT* out, const RECT* in) const {
    if (!out || !in) return 0;
    *out = *in;
    return 1;
}

int Driver::PrinterToActual(RECT* out, const RECT* in) const { return ActualToPrinter(out, in); }

int Driver::GetPrintOrigin(int, int rotation, const RECT* rect, LONG* x, LONG* y) const {
    if (!rect) return 0;
    const POINT p = PrintOrigin(rotation, *rect);
    if (x) *x = p.x;
    if (y) *y = p.y;
    return 1;
}

int Driver::GetBarCodeWidth(int type, int ratioCode, int moduleWord, int, const char* data) const {
    if (!service_ || !data) return 0;
    BarcodeLengthRequest request{};
    request.type = static_cast<std::uint32_t>(type);
    request.ratio = static_cast<std::uint32_t>(RatioFromCode(ratioCode));
    request.leftQuiet = 10;
    request.rightQuiet = 0;
    request.data = data;
    request.moduleWidth = static_cast<std::uint32_t>(ModuleFromWord(moduleWord));
    return service_(DS_BARCODE_LENGTH, reinterpret_cast<tg::PtrWord>(&request));
}

int Driver::GetBarCodeHeight(int height, int sizeWord, const RECT* rect) const {
    int fieldType = 0;
    if (fieldBlock_) fieldType = fieldBlock_[kBlockBarcodeType] | fieldBlock_[kBlockBarcodeType + 1] << 8;
    return BarcodeHeight(height, sizeWord, rect != nullptr, fieldType);
}

// ---- Colours.

COLORREF Driver::CurrentColor() const { return colors_.Color(colorIndex_); }

COLORREF Driver::InkColor() const { return opts_.colour ? CurrentColor() : GetSysColor(COLOR_WINDOWTEXT); }

// ---- Drawing.

int Driver::Text(RECT* rect, const char* text, int, int style, int width, int height, int font, int rotation,
                 int spacing, HDC) {
    if (!Drawable() || !rect) return 0;
    BusyScope busy(*this);
    std::string s = tg::OemToAnsi(std::string(text ? text : ""));
    if (s.empty()) s = " ";
    if (opts_.colour) SetTextColor(dc_, CurrentColor());
    Selected selected(dc_, MakeFont(font, width, height, style, rotation, spacing, true), true);
    const POINT origin = PrintOrigin(rotation, *rect);
    const int extra = ExtraSpacing(spacing);
    const int oldExtra = SetTextCharacterExtra(dc_, (rotation & 1) ? Py(extra) : Px(extra));
    const BOOL ok = TextOutA(dc_, Px(origin.x), Py(origin.y), s.c_str(), static_cast<int>(s.size()));
    SetTextCharacterExtra(dc_, oldExtra);
    return ok ? 1 : 0;
}

int Driver::BarCode(RECT* rect, int type, int ratio, int, int height, int humanReadable, int rotation,
                    const char* data, tg::PtrWord extra) {
    if (!Drawable() || !rect || !data || !*data || !service_) return 0;
    BusyScope busy(*this);
    RECT pixels = ToPixels(*rect);
    const RECT before = pixels;
    BarcodeDrawRequest request{};
    request.hdc = reinterpret_cast<tg::PtrWord>(dc_);
    request.rect = reinterpret_cast<tg::PtrWord>(&pixels);
    request.type = PrnWordFromInt(type);
    request.ratio = PrnWordFromInt(RatioFromIndex(ratio));
    request.height = PrnWordFromInt(Px(height));
    request.humanReadable = PrnWordFromInt(humanReadable);
    request.rotation = PrnWordFromInt(rotation);
    request.data = reinterpret_cast<tg::PtrWord>(data);
    request.flags = extra;
    const COLORREF ink = InkColor();
    Selected pen(dc_, CreatePen(PS_SOLID, 0, ink), true);
    if (opts_.colour) {
        SetTextColor(dc_, ink);
        service_(DS_BARCODE_COLOR, static_cast<tg::PtrWord>(ink));
    }
    const int drawn = service_(DS_DRAW_BARCODE, reinterpret_cast<tg::PtrWord>(&request));
    // The far edge the symbol used comes back in label units.
    if (pixels.right != before.right) rect->right = PixelsToLabel(pixels.right, perX_);
    if (pixels.bottom != before.bottom) rect->bottom = PixelsToLabel(pixels.bottom, perY_);
    if (pixels.left != before.left) rect->left = PixelsToLabel(pixels.left, perX_);
    if (pixels.top != before.top) rect->top = PixelsToLabel(pixels.top, perY_);
    return drawn;
}

bool Driver::DrawPicture(HDC target, int x, int y, HBITMAP bitmap, bool useKey, COLORREF key) {
    const bool intoLabel = target == labelBitmap_.dc;
    if (intoLabel && !useKey) {
        BITMAP bm{};
        if (!GetObjectA(bitmap, sizeof bm, &bm)) return false;
        HDC source = CreateCompatibleDC(target);
        if (!source) return false;
        HGDIOBJ old = SelectObject(source, bitmap);
        const BOOL ok = ::BitBlt(target, x, y, bm.bmWidth, bm.bmHeight, source, 0, 0, opts_.pictureRop);
        SelectObject(source, old);
        DeleteDC(source);
        return ok != 0;
    }
    GlobalBlock dib(tgdrv::CaptureBitmapDib(bitmap, BI_RGB, opts_.colour ? 24 : 0, opts_.colour ? palette_ : nullptr));
    if (!dib.h) return false;
    void* block = GlobalLock(dib.h);
    if (!block) return false;
    const DibView view = ViewDib(block);
    bool ok = true;
    if (useKey && view.info->bmiHeader.biBitCount == 24)
        DrawKeyed(target, x, y, view, key);
    else
        ok = StretchDIBits(target, x, y, view.width, view.height, 0, 0, view.width, view.height, view.bits, view.info,
                           DIB_RGB_COLORS, opts_.pictureRop) != 0;
    GlobalUnlock(dib.h);
    return ok;
}

int Driver::BitBlt(tg::PtrWord position, HBITMAP bitmap) {
    if (!Drawable() || !position || !bitmap) return 0;
    BusyScope busy(*this);
    const std::int32_t key = colorKey_;
    colorKey_ = -1;
    const bool useKey = opts_.colour && key != -1;
    const auto* xy = reinterpret_cast<const std::int32_t*>(position);
    const int x = Px(xy[0]), y = Py(xy[1]);
    BITMAP bm{};
    if (!GetObjectA(bitmap, sizeof bm, &bm)) return 0;
    HBITMAP picture = bitmap;
    HBITMAP recoloured = nullptr;
    if (opts_.colour && bm.bmPlanes * bm.bmBitsPixel == 1) {
        recoloured = Recolour(bitmap, CurrentColor());
        if (!recoloured) return 0;
        picture = recoloured;
    }
    bool ok;
    if (labelBitmap_.signature == LabelBitmap::kSignature) {
        ok = DrawPicture(labelBitmap_.dc, x, y, picture, useKey, static_cast<COLORREF>(key));
        if (ok) {
            const RECT drawn{x, y, x + bm.bmWidth, y + bm.bmHeight};
            if (labelBitmap_.uses++ == 0) labelBitmap_.used = drawn;
            else UnionRect(&labelBitmap_.used, &labelBitmap_.used, &drawn);
        }
    } else {
        ok = DrawPicture(dc_, x, y, picture, useKey, static_cast<COLORREF>(key));
    }
    if (recoloured) DeleteObject(recoloured);
    return ok ? 1 : 0;
}

int Driver::Line(const RECT* rect, int, int) {
    if (!Drawable() || !rect) return 0;
    BusyScope busy(*this);
    RECT r = ToPixels(*rect);
    if (opts_.lineRect) {
        const COLORREF c = opts_.colour ? CurrentColor() : RGB(0, 0, 0);
        Selected brush(dc_, CreateSolidBrush(c), true);
        Selected pen(dc_, CreatePen(PS_SOLID, 0, c), true);
        if (const BOOL drawn = ::Rectangle(dc_, r.left, r.top, r.right, r.bottom)) return drawn;
    }
    // One pixel wider and taller, so that a line of no thickness still shows.
    r.right += 1;
    r.bottom += 1;
    HBRUSH brush = CreateSolidBrush(InkColor());
    FillRect(dc_, &r, brush);
    DeleteObject(brush);
    return 0;
}

int Driver::Rectangle(const RECT* rect, int t) {
    if (!Drawable() || !rect) return 0;
    const RECT& r = *rect;
    const RECT top{r.left, r.top, r.right, r.top + t};
    const RECT right{r.right - t, r.top + t, r.right, r.bottom - t};
    const RECT bottom{r.left, r.bottom - t, r.right, r.bottom};
    const RECT left{r.left, r.top + t, r.left + t, r.bottom - t};
    Line(&top, 0, 0);
    Line(&right, 1, 0);
    Line(&bottom, 0, 0);
    Line(&left, 1, 0);
    return 0;
}

int Driver::Circle(const RECT* rect, int lineWidth, int fill, int lineColor, int fillColor) {
    if (!Drawable() || !rect) return 0;
    BusyScope busy(*this);
    const RECT r = ToPixels(*rect);
    const int pen = Px(lineWidth);
    Selected selectedPen(dc_, CreatePen(PS_SOLID, pen, colors_.Color(lineColor)), true);
    HGDIOBJ brush = fill ? CreateSolidBrush(colors_.Color(fillColor)) : GetStockObject(NULL_BRUSH);
    Selected selectedBrush(dc_, brush, fill != 0);
    const int half = pen / 2;
    Ellipse(dc_, r.left + half, r.top + half, r.right - half, r.bottom - half);
    return 0;
}

// ---- Label bitmap.

void Driver::CreateLabelBitmap() {
    FreeLabelBitmap();
    if (!dc_) return;
    int width = Px(labelWidth_), height = Py(labelLength_);
    if (width <= 0 || height <= 0) {
        width = GetDeviceCaps(dc_, HORZRES);
        height = GetDeviceCaps(dc_, VERTRES);
    }
    if (width <= 0 || height <= 0 || width > kLabelBitmapMaxSide || height > kLabelBitmapMaxSide ||
        static_cast<long long>(width) * height > kLabelBitmapMaxPixels)
        return;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    bi.bmiHeader.biCompression = BI_RGB;
    LabelBitmap b;
    b.dc = CreateCompatibleDC(nullptr);
    b.bitmap = b.dc ? CreateDIBSection(b.dc, &bi, DIB_RGB_COLORS, &b.bits, nullptr, 0) : nullptr;
    if (!b.bitmap) {
        if (b.dc) DeleteDC(b.dc);
        return;
    }
    b.old = SelectObject(b.dc, b.bitmap);
    PatBlt(b.dc, 0, 0, width, height, WHITENESS);
    b.width = width;
    b.height = height;
    b.signature = LabelBitmap::kSignature;
    labelBitmap_ = b;
}

void Driver::PrintLabelBitmap() {
    LabelBitmap& b = labelBitmap_;
    if (b.signature == LabelBitmap::kSignature && b.uses > 0 && dc_ && docOpen_) {
        GdiFlush();
        RECT used = b.used;
        const RECT whole{0, 0, b.width, b.height};
        IntersectRect(&used, &used, &whole);
        if (!IsRectEmpty(&used)) {
            BITMAPINFO bi{};
            bi.bmiHeader.biSize = sizeof bi.bmiHeader;
            bi.bmiHeader.biWidth = b.width;
            bi.bmiHeader.biHeight = b.height;
            bi.bmiHeader.biPlanes = 1;
            bi.bmiHeader.biBitCount = 24;
            bi.bmiHeader.biCompression = BI_RGB;
            const int w = used.right - used.left, h = used.bottom - used.top;
            // The rows are stored bottom-up.
            StretchDIBits(dc_, used.left, used.top, w, h, used.left, b.height - used.bottom, w, h, b.bits, &bi,
                          DIB_RGB_COLORS, SRCCOPY);
        }
    }
    FreeLabelBitmap();
}

void Driver::FreeLabelBitmap() {
    LabelBitmap& b = labelBitmap_;
    if (b.dc) {
        if (b.old) SelectObject(b.dc, b.old);
        DeleteDC(b.dc);
    }
    if (b.bitmap) DeleteObject(b.bitmap);
    b = LabelBitmap{};
}

}  // namespace gdiva
