// Native field output where the driver draws the kind itself; bitmaps
// through the one funnel otherwise.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "ordered_dither.h"
#include "run_internal.h"
#include "tg_db_fields.h"
#include "tg_common.h"
#include "tg_print_output.h"
#include "tg_seam.h"
#include "tg_stripe_rfid_rules.h"
#include "tg_text_style.h"

namespace tgprint {
namespace {

FieldOutput g_nativeOutput;
// Never null: SetFieldOutput puts the native output back when given null.
FieldOutput* g_output = &g_nativeOutput;
tg::Seam<BitmapSource> g_bitmaps{"BitmapSource"};

// The dither settings of the bitmap field being printed; 0 0 (the
// defaults) for every other bitmap.
std::uint8_t g_ditherFlags = 0, g_ditherBrightness = 0;

unsigned Caps2() { return static_cast<unsigned>(Query(0, DQ_CAPABILITIES2)); }

// Boxes and lines: drawn by the driver, by the host as bitmaps, or not at all.
enum class ShapePath { Native, Bitmaps, None };
ShapePath ShapePathOf(unsigned caps2) {
    if (!(caps2 & DC2_NATIVE_BOXES)) return ShapePath::Native;
    return (caps2 & DC2_NO_BITMAPS) ? ShapePath::None : ShapePath::Bitmaps;
}

// A picture at a free angle prints its turned copy.
constexpr int kMaxPictureSide = 32767;  // dots: GDI takes larger bitmaps and then faults

// Without a turned copy the stored picture is used. The handle stays the field's own, so callers
// must not delete it.
HBITMAP PrintedPicture(const tg::FieldRecord& f) {
    const std::uint32_t slot = f.rotation < 0 && f.cachedBitmap ? f.cachedBitmap : f.longData;
    return static_cast<HBITMAP>(tg::SlotToHandle(slot));
}

// A picture (metafile) played into a white bitmap of the field's size in
// dots, under its mapping mode; null when it cannot be made.
HBITMAP PlayedPicture(const tg::FieldRecord& f, const RECT& rect) {
    HMETAFILE metafile = static_cast<HMETAFILE>(tg::SlotToHandle(f.longData));
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    if (!metafile || w <= 0 || h <= 0 || w > kMaxPictureSide || h > kMaxPictureSide) return nullptr;
    HDC screen = GetDC(nullptr);
    HDC memory = screen ? CreateCompatibleDC(screen) : nullptr;
    // Made compatible with the screen, because a new memory context holds a one-bit bitmap and
    // would yield a monochrome one.
    HBITMAP bitmap = memory ? CreateCompatibleBitmap(screen, w, h) : nullptr;
    if (screen) ReleaseDC(nullptr, screen);
    if (bitmap) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        // A new bitmap has undefined contents, and a metafile need not paint all of it.
        PatBlt(memory, 0, 0, w, h, WHITENESS);
        const int mapMode = static_cast<int>(f.kd.picture.mapModeOrBitmap2);
        SetMapMode(memory, mapMode ? mapMode : MM_TEXT);
        // Only these two modes let the viewport be set; the others have a fixed scale.
        if (mapMode == MM_ISOTROPIC || mapMode == MM_ANISOTROPIC) SetViewportExtEx(memory, w, h, nullptr);
        PlayMetaFile(memory, metafile);
        // The bitmap must leave the context before it is handed on, as GDI does not let it be
        // selected into another one meanwhile.
        SelectObject(memory, old);
    }
    if (memory) DeleteDC(memory);
    return bitmap;
}

// An empty or inverted rectangle gives no bitmap and sends nothing, which Box relies on for its
// side bars. No device context is passed on, so the bitmap is neither stretched nor dithered.
void SendSolid(const RECT& r) {
    HBITMAP b = CreateSolidBoxBitmap(r);
    if (!b) return;
    DrawBitmapInRect(r, b, nullptr, false, nullptr, false, false);
    DeleteObject(b);
}

}  // namespace

// This default uses one fixed cell pattern and ignores the flags, brightness and palette passed
// in.
HBITMAP BitmapSource::DitherBitmap(HBITMAP bitmap, std::uint8_t, std::uint8_t, HPALETTE) {
    return dither::DitherBitmapCells(bitmap, dither::kCells8);
}

void SetBitmapSource(BitmapSource* source) { g_bitmaps.Install(source); }
BitmapSource& Bitmaps() { return g_bitmaps.Get(); }
// Only the pointer is kept, so the output object must outlive its use or be taken out again with
// null.
void SetFieldOutput(FieldOutput* output) { g_output = output ? output : &g_nativeOutput; }
FieldOutput& Output() { return *g_output; }

namespace {

// The text's extent along its direction, in dots.
int MeasuredAlong(const TextOutputRequest& r, int width) {
    return XToDots(MeasureFieldText(nullptr, r.font, width, r.height, r.style, r.text, r.spacing, 0, "").cx);
}

// Odd quarter turns run the text down or up the label, so its length is compared with the
// rectangle's height.
int Along(const RECT& rect, int rotation) {
    return (rotation & 1) ? rect.bottom - rect.top : rect.right - rect.left;
}

}  // namespace

// With no context it makes one and calls itself with it; if none can be made, it goes on with the
// null one. Rotation and face count only for font 0.
SIZE MeasureFieldText(HDC dc, int font, int width, int height, int style, const std::string& text, int spacing,
                      int rotation, const std::string& face) {
    // Measured in label units: the driver's scalable font by GDI too.
    if (!dc) {
        MeasureContext measure;
        if (measure.get()) return MeasureFieldText(measure.get(), font, width, height, style, text, spacing, rotation, face);
    }
    SIZE extent{0, 0};
    // A printer font is measured by the driver that prints it.
    if (font != 0) DrvFieldCharStep(dc, font, width, height, style, &extent, text.c_str(), spacing);
    else tg::MeasureStyledText(dc, font, width, height, style, &extent, text.c_str(), spacing, rotation, face.c_str());
    return extent;
}

// Changes the request in place. A fixed-size text has its width scaled to fill the rectangle; a
// centred or right-aligned one has the edge where it starts moved inwards.
void FitPrinterText(TextOutputRequest& r) {
    const int turns = r.rotation & 3;
    if (r.fixedSize) {
        const int measured = MeasuredAlong(r, kFontSizeAbsolute);
        // The width comes either as an absolute size with a flag bit or as an offset from a base;
        // both are brought to the plain number.
        const int value = (r.width & kFontSizeAbsolute) ? (r.width & ~kFontSizeAbsolute) : r.width - kFontWidthBase;
        // A width of 120 in a room of 300 dots, where the text measures 200, becomes 120 * 300 /
        // 200 = 180, marked as absolute. A measure of zero leaves the width alone.
        if (measured > 0) r.width = MulDiv(value, Along(r.rect, turns), measured) | kFontSizeAbsolute;
        return;
    }
    if (r.kind != tg::kKindText || (r.alignment != kAlignCentre && r.alignment != kAlignRight)) return;
    // The driver aligns this font itself, and a shift here would move the text twice.
    if (Query(r.font, DQ_IS_FIXED_FONT) >= kDriverAlignsText) return;
    while (!r.text.empty() && r.text.back() == ' ') r.text.pop_back();
    // Measured after the trailing spaces are gone; they would count as width and push the visible
    // text to the left.
    const int extent = MeasuredAlong(r, r.width);
    // In a rectangle from 100 to 400 a text of 200 leaves 100: centred it starts at 150,
    // right-aligned at 200. The room is negative for a text that is too long, which then starts
    // outside the rectangle.
    const int room = Along(r.rect, turns) - extent;
    const int shift = r.alignment == kAlignRight ? room : room / 2;
    // The edge moved is where the text begins at each quarter turn; the opposite edge stays.
    switch (turns) {
    case 0: r.rect.left += shift; break;
    case 1: r.rect.top += shift; break;
    case 2: r.rect.right -= shift; break;
    default: r.rect.bottom -= shift; break;
    }
}

namespace {

std::string g_lastFontRequest;

// The request's bytes: face without its character-set prefix, NUL, the
// inverse flag, the style word low byte first.
std::string FontRequestBytes(const TextOutputRequest& r) {
    std::string face = r.face;
    face.push_back('\0');
    tg::StripCharsetPrefix(&face[0]);
    std::string bytes(face.c_str());
    bytes.push_back('\0');
    bytes.push_back(static_cast<char>(r.inverse ? 1 : 0));
    bytes.push_back(static_cast<char>(r.style & 0xFF));
    bytes.push_back(static_cast<char>((r.style >> 8) & 0xFF));
    return bytes;
}

bool AsksForFont(const TextOutputRequest& r) {
    if (r.font != 0) return false;
    // A multi-line text asks for its Windows font with or without an override.
    return r.kind == tg::kKindMultiText || (!r.face.empty() && (r.kind == tg::kKindText || r.kind == tg::kKindCounterText));
}

bool SendFontRequest(const TextOutputRequest& r) {
    const std::string bytes = FontRequestBytes(r);
    // The character set is taken from the full face name, as the bytes no longer have the prefix,
    // and is announced before the download it applies to.
    Query(tg::CharsetOfFace(r.face.c_str()), DQ_FONT_CHARSET);
    return QueryPtr(bytes.data(), DQ_DOWNLOAD_FONT) != 0;
}

}  // namespace

// True also means that no request was needed; false comes only from the driver's answer. With
// alwaysDownloadFonts nothing is sent here, and FieldOutput::Text uses the once-only form instead.
bool RequestFieldFontDownload(const TextOutputRequest& r) {
    if (RunState().alwaysDownloadFonts) return true;
    if (!AsksForFont(r)) return true;
    return SendFontRequest(r);
}

// Only the last request is remembered, so two fonts used in turn are each asked for again. The key
// is stored before the driver answers, and a repeat returns true whatever that answer was.
bool RequestFieldFontDownloadOnce(const TextOutputRequest& r) {
    if (!AsksForFont(r)) return true;
    const std::string key = std::to_string(r.kind) + ":" + FontRequestBytes(r);
    if (key == g_lastFontRequest) return true;
    g_lastFontRequest = key;
    return SendFontRequest(r);
}

// Chooses between printer text and a bitmap. A printer font or a downloaded Windows font goes out
// as text unless it stands at a free angle, which a negative rotation marks. The rest is recalled
// from the printer or drawn as a bitmap.
void FieldOutput::Text(const TextOutputRequest& request) {
    RECT rect = request.rect;
    // A Windows font the printer takes as a download prints as text.
    bool downloaded = false;
    if (request.font == 0 && !request.face.empty() && request.rotation >= 0 && !request.mirrored) {
        // With alwaysDownloadFonts the answer is dropped on purpose by the comma expression: the
        // text then prints as printer text in any case.
        downloaded = RunState().alwaysDownloadFonts ? (RequestFieldFontDownloadOnce(request), true)
                                                    : RequestFieldFontDownload(request);
    }
    if ((request.font != 0 || downloaded) && request.rotation >= 0) {
        SendPrinterText(request);
        return;
    }
    const TextOutputRequest& r = request;
    // Asked before the bitmap is made, since a held one makes the drawing needless.
    if (SendHeldBitmap(rect)) return;
    HBITMAP b = Bitmaps().TextBitmap(r);
    if (!b) return;
    const tg::ModelState& m = tg::Model();
    // A request may come without a valid slot; then no separation colour is sent.
    if (m.tablePtr && r.index >= 0 && r.index < m.slotCount) {
        const tg::FieldRecord& f = m.tablePtr[r.index];
        SendSeparationColour(f, f.kd.text.dialogColour);
    }
    DrawBitmapInRect(rect, b, nullptr, false, nullptr, false, r.inverse);
    DeleteObject(b);
}

void SendPrinterText(const TextOutputRequest& request) {
    // Fitting changes the text, width and rectangle, so it works on a copy.
    TextOutputRequest r = request;
    FitPrinterText(r);
    RECT rect = r.rect;
    DrvText(&rect, r.text.c_str(), r.inverse ? kTextInverse : 0, r.style, r.width, r.height, r.font, r.rotation,
            r.spacing, nullptr);
}

void FieldOutput::Barcode(const BarcodeOutputRequest& r) {
    RECT rect = r.rect;
    if (!r.asBitmap) {
        // Sent first, so that it is in place when the driver draws the barcode.
        Query(r.checkDigit, DQ_CHECK_DIGIT_FLAG);
        DrvBarCode(&rect, r.type, r.ratio, r.module, r.height, r.readable ? 1 : 0, r.rotation, r.text.c_str(), 0);
        return;
    }
    if (SendHeldBitmap(rect)) return;
    HBITMAP b = Bitmaps().BarcodeBitmap(r);
    if (!b) return;
    DrawBitmapInRect(rect, b, nullptr, false, nullptr, r.mirrored, r.inverse);
    DeleteObject(b);
}

void FieldOutput::Box(const RECT& r, int w, int extra, int) {
    const ShapePath path = ShapePathOf(Caps2());
    if (path == ShapePath::None) return;
    if (path == ShapePath::Native) {
        RECT rect = r;
        DrvRectangle(&rect, w, static_cast<tg::PtrWord>(static_cast<unsigned>(extra)));
        return;
    }
    // The top and bottom bars take the full width and the sides only the space between, so no
    // corner is sent twice. For a box 200 by 100 with a width of 4, the sides run from 4 to 96. A
    // box no higher than two line widths has empty sides, and these send nothing.
    SendSolid(RECT{r.left, r.top, r.right, r.top + w});
    SendSolid(RECT{r.left, r.bottom - w, r.right, r.bottom});
    SendSolid(RECT{r.left, r.top + w, r.left + w, r.bottom - w});
    SendSolid(RECT{r.right - w, r.top + w, r.right, r.bottom - w});
}

void FieldOutput::Line(const RECT& r, int direction, int reverse, int, bool reverseFlag) {
    const ShapePath path = ShapePathOf(Caps2());
    if (path == ShapePath::None) return;
    if (path == ShapePath::Native) {
        RECT rect = r;
        // The flag travels in the top bit of the reverse value, set as unsigned to avoid shifting
        // into the sign.
        DrvLine(&rect, direction, reverseFlag ? static_cast<int>(static_cast<unsigned>(reverse) | 0x80000000u) : reverse);
        return;
    }
    // As a bitmap the line is its whole rectangle in black, and the direction plays no part.
    SendSolid(r);
}

// The driver draws the circle if it can; otherwise a bitmap is made, unless the driver takes none.
// Whether it is filled is a flag of its own, apart from the fill colour.
void FieldOutput::Circle(const RECT& r, int w, const tg::FieldRecord& f, int) {
    const unsigned caps2 = Caps2();
    if (caps2 & DC2_NATIVE_CIRCLES) {
        RECT rect = r;
        DrvCircle(&rect, w, ReadU16(f.kd.raw + kCircleWord), (f.kd.common.flags & kCircleFilled) ? 1 : 0,
                  f.kd.raw[kCircleLineColour], f.kd.raw[kCircleFillColour]);
        return;
    }
    if (caps2 & DC2_NO_BITMAPS) return;
    HBITMAP b = Bitmaps().CircleBitmap(r, w, f);
    if (!b) return;
    DrawBitmapInRect(r, b, nullptr, false, nullptr, false, false);
    DeleteObject(b);
}

void FieldOutput::Other(const tg::FieldRecord& f, int index, const RECT& rect) {
    switch (f.kind) {
    case tg::kKindPdf417: case tg::kKindDataMatrix: case tg::kKindQrCode: case tg::kKindMaxiCode:
    case tg::kKindCodablock:
        PrintSymbolField(f, rect);
        return;
    case tg::kKindMultiText:
        // Without the job's links a database text is left out, and
        // announces nothing that the driver would carry to the next one.
        if (f.kd.multi.marker == tg::kSourceDatabase && (!RunState().jobUsesLinks || RecordFieldMissing(index)))
            return;
        DrawParagraphText(index, rect, CurrentLabelOrigin().x, CurrentLabelOrigin().y);
        return;
    case tg::kKindBitmap: {
        HBITMAP picture = PrintedPicture(f);
        if (!picture) return;
        HPALETTE palette = f.kd.picture.paletteValid ? static_cast<HPALETTE>(tg::SlotToHandle(f.kd.picture.palette)) : nullptr;
        // The context makes DrawBitmapInRect fit the picture to the rectangle and dither it where
        // needed; without one it is sent at its own size.
        HDC dc = CreateCompatibleDC(nullptr);
        g_ditherFlags = f.kd.picture.ditherOptions;
        g_ditherBrightness = f.kd.picture.ditherValue;
        DrawBitmapInRect(rect, picture, dc, false, palette, (f.kd.picture.flags2 & kPictureMirrored) != 0, false);
        // DrawBitmapInRect reads these shared settings, so they must be set before it and cleared
        // after, or the next bitmap would be dithered with this field's values.
        g_ditherFlags = g_ditherBrightness = 0;
        if (dc) DeleteDC(dc);
        return;
    }
    case tg::kKindPicture: {
        // The printer gets the picture as the bitmap it plays into.
        HBITMAP played = PlayedPicture(f, rect);
        if (!played) return;
        HDC dc = CreateCompatibleDC(nullptr);
        DrawBitmapInRect(rect, played, dc, false, nullptr, (f.kd.picture.flags2 & kPictureMirrored) != 0, false);
        if (dc) DeleteDC(dc);
        // This bitmap was made for the call, unlike the stored picture above, so it is deleted
        // here.
        DeleteObject(played);
        return;
    }
    case tg::kKindMagstripe:
        SendMagstripeToDriver(f);
        return;
    case tg::kKindRfid: {
        const tg::LabelSettings& label = tg::Model().settings;
        // The field's position is relative to the label, so the label's origin is added.
        SendRfidToDriver(f, f.left + label.originX, f.top + label.originY);
        return;
    }
    default:
        return;
    }
}

// Returns 0 without calling the driver only when no track has stored data and the field has no
// data block. Tracks that are switched off go out as empty strings, not null pointers.
int SendMagstripeToDriver(const tg::FieldRecord& f) {
    const tg::MagstripeKindData& k = f.kd.stripe;
    std::string texts[tg::kMagstripeTrackCount];
    bool any = false;
    for (int t = 0; t < tg::kMagstripeTrackCount; ++t) {
        const std::string stored = tg::GetMagstripeTrack(f.longData, t + 1);
        // Counts tracks that are switched off too, since their stored data also shows that the
        // field has data.
        any = any || !stored.empty();
        if (k.trackOn[t]) texts[t] = tg::MagstripePrintText(t + 1, k.binary[t] != 0, stored);
    }
    if (!any && !tg::GlobalFromKey(f.longData)) return 0;
    MagstripeDriverRecord record{};
    // Stops the build if the record's leading part no longer matches the 138 bytes copied from the
    // raw kind data.
    static_assert(sizeof record.head + 3 * 4 + sizeof record.sources + 1 == 138, "the kind data before the tracks");
    std::memcpy(&record, f.kd.raw, 138);
    // Valid only during the call, as the driver is told.
    for (int t = 0; t < tg::kMagstripeTrackCount; ++t) record.tracks[t] = texts[t].c_str();
    return QueryPtr(&record, DQ_MAGSTRIPE_WRITE);
}

// Sends nothing and returns 0 when the data block is absent or cannot be locked. The position is
// cut to 16 bits.
int SendRfidToDriver(const tg::FieldRecord& f, int x, int y) {
    HGLOBAL mem = tg::GlobalFromKey(f.longData);
    const char* data = mem ? static_cast<const char*>(GlobalLock(mem)) : nullptr;
    if (!data) return 0;
    // The block's size bounds the search for the end, so data without a closing NUL is not read
    // past. It is copied before the unlock, after which the pointer may no longer hold.
    const std::string text(data, strnlen(data, GlobalSize(mem)));
    GlobalUnlock(mem);
    RfidDriverRecord record = tg::RfidDriverRecordOf(f.kd, text.c_str());
    record.x = static_cast<std::uint16_t>(x);
    record.y = static_cast<std::uint16_t>(y);
    return QueryPtr(&record, DQ_RFID_WRITE);
}

bool BitmapMustBeSent() {
    const PrintRunState& s = RunState();
    // A field whose data changes from label to label is always sent again.
    return s.fieldForced || s.fieldVariable || (s.analysis.reason & AR_DATABASE);
}

void SendBitmapAtRect(const RECT& rect, HBITMAP bitmap) {
    // The Windows printer driver reads the rectangle; its address travels
    // whole in one pointer-width word.
    DrvBitBlt(reinterpret_cast<tg::PtrWord>(&rect), 0, bitmap);
}

namespace {

// Deletes the bitmap it holds.
class OwnedBitmap {
public:
    explicit OwnedBitmap(HBITMAP b = nullptr) : b_(b) {}
    ~OwnedBitmap() { if (b_) DeleteObject(b_); }
    // A copy would delete the same bitmap twice.
    OwnedBitmap(const OwnedBitmap&) = delete;
    OwnedBitmap& operator=(const OwnedBitmap&) = delete;
    HBITMAP get() const { return b_; }

private:
    HBITMAP b_;
};

// A bitmap that cannot be examined counts as colour.
bool IsMono(HBITMAP b) {
    BITMAP bm{};
    return GetObjectA(b, sizeof bm, &bm) && bm.bmPlanes * bm.bmBitsPixel < 2;
}

BITMAPINFO TopDown32(int w, int h) {
    BITMAPINFO bi{};
    // The negative height asks for the top row first. At 32 bits a pixel the rows need no padding,
    // so pixel x, y is at y * w + x.
    bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    return bi;
}

// The pixels as 32-bit 0x00RRGGBB, top row first.
bool ReadPixels(HBITMAP b, int& w, int& h, std::vector<std::uint32_t>& px) {
    BITMAP bm{};
    if (!b || !GetObjectA(b, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0) return false;
    w = bm.bmWidth;
    h = bm.bmHeight;
    BITMAPINFO bi = TopDown32(w, h);
    px.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    HDC screen = GetDC(nullptr);
    const int rows = GetDIBits(screen, b, 0, static_cast<UINT>(h), px.data(), &bi, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    // A partial read counts as a failure, so callers never work on half a picture.
    return rows == h;
}

// Weighted brightness in whole numbers, with weights that add up to 100. Pure red gives 255 * 30 =
// 7650, below 12800 and so dark; pure green gives 15045 and is light.
bool Dark(std::uint32_t p) {
    const unsigned r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    return r * 30 + g * 59 + b * 11 < 128 * 100;
}

HBITMAP MonoFromPixels(int w, int h, const std::vector<std::uint32_t>& px) {
    // Rows of a one-bit bitmap are padded to 16-bit words: 17 pixels take 4 bytes.
    const int stride = ((w + 15) / 16) * 2;
    // Starts all white, as a set bit is white here, and each dark pixel clears its bit. Pixel 10
    // is in byte 1 under mask 0x20.
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(stride) * static_cast<std::size_t>(h), 0xFF);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (Dark(px[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)]))
                bits[static_cast<std::size_t>(y * stride + x / 8)] &= static_cast<std::uint8_t>(~(0x80 >> (x % 8)));
    return CreateBitmap(w, h, 1, 1, bits.data());
}

HBITMAP ColourFromPixels(int w, int h, const std::vector<std::uint32_t>& px) {
    BITMAPINFO bi = TopDown32(w, h);
    HDC screen = GetDC(nullptr);
    HBITMAP b = CreateCompatibleBitmap(screen, w, h);
    // If not every row was stored, the bitmap is given up and null returned.
    if (b && SetDIBits(screen, b, 0, static_cast<UINT>(h), px.data(), &bi, DIB_RGB_COLORS) != h) {
        DeleteObject(b);
        b = nullptr;
    }
    ReleaseDC(nullptr, screen);
    return b;
}

// Reads the pixels, lets change alter them and builds a new bitmap, monochrome or colour as asked.
// The source is untouched, the caller owns the result, and an unreadable source gives null.
template <class Change>
HBITMAP ChangedCopy(HBITMAP source, bool mono, Change change) {
    int w = 0, h = 0;
    std::vector<std::uint32_t> px;
    if (!ReadPixels(source, w, h, px)) return nullptr;
    change(w, h, px);
    return mono ? MonoFromPixels(w, h, px) : ColourFromPixels(w, h, px);
}

// A colour picture stays colour, whatever context it is drawn for, so that
// a printer without colour gets it dithered: of the screen's
// format when the picture has it, else a 32-bit section that any picture
// can be drawn into.
HBITMAP ColourTarget(int w, int h, const BITMAP& source, HDC screen) {
    if (source.bmPlanes * source.bmBitsPixel == GetDeviceCaps(screen, PLANES) * GetDeviceCaps(screen, BITSPIXEL))
        return CreateCompatibleBitmap(screen, w, h);
    BITMAPINFO bi = TopDown32(w, h);
    void* bits = nullptr;
    return CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
}

}  // namespace

HBITMAP MirrorBitmap(HBITMAP bitmap) {
    return ChangedCopy(bitmap, IsMono(bitmap), [](int w, int h, std::vector<std::uint32_t>& px) {
        for (int y = 0; y < h; ++y) {
            auto row = px.begin() + static_cast<std::ptrdiff_t>(y) * w;
            std::reverse(row, row + w);
        }
    });
}

HBITMAP InvertBitmap(HBITMAP bitmap) {
    return ChangedCopy(bitmap, IsMono(bitmap), [](int, int, std::vector<std::uint32_t>& px) {
        // The top byte stays zero, as ReadPixels delivers it.
        for (std::uint32_t& p : px) p = ~p & 0xFFFFFFu;
    });
}

// Returns a new bitmap of exactly the rectangle's size, owned by the caller, or null for an empty
// rectangle or a bitmap that cannot be read.
HBITMAP StretchFieldBitmap(const RECT& rect, HBITMAP bitmap, HDC hdc, bool keepAspect, HPALETTE palette) {
    BITMAP bm{};
    const int W = rect.right - rect.left, H = rect.bottom - rect.top;
    if (!bitmap || W <= 0 || H <= 0 || !GetObjectA(bitmap, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0)
        return nullptr;
    RECT part{0, 0, W, H};
    if (keepAspect) {
        // A 200 by 100 picture in a 300 by 300 rectangle gets height 150 and runs from 75 to 225.
        // One of 100 by 200 would need height 600, so its width is fitted instead, to 150. The
        // 64-bit type holds the product with 1000.
        const long long h = static_cast<long long>(bm.bmHeight) * W * 1000 / bm.bmWidth / 1000;
        if (h <= H) {
            part.top = static_cast<LONG>((H - h) / 2);
            part.bottom = part.top + static_cast<LONG>(h);
        } else {
            const long long w = static_cast<long long>(bm.bmWidth) * H * 1000 / bm.bmHeight / 1000;
            part.left = static_cast<LONG>((W - w) / 2);
            part.right = part.left + static_cast<LONG>(w);
        }
    }
    const bool mono = bm.bmPlanes * bm.bmBitsPixel < 2;
    HDC screen = GetDC(nullptr);
    HDC base = hdc ? hdc : screen;
    HBITMAP out = mono ? CreateBitmap(W, H, 1, 1, nullptr) : ColourTarget(W, H, bm, screen);
    HDC from = CreateCompatibleDC(base), to = CreateCompatibleDC(base);
    if (out && from && to) {
        HGDIOBJ oldFrom = SelectObject(from, bitmap), oldTo = SelectObject(to, out);
        HPALETTE oldPalette = palette ? SelectPalette(to, palette, TRUE) : nullptr;
        if (palette) RealizePalette(to);
        // Keeps the margins white where the aspect ratio leaves part of the rectangle unused.
        PatBlt(to, 0, 0, W, H, WHITENESS);
        // Without a palette, black pixels win when the picture shrinks, so thin lines do not
        // vanish.
        SetStretchBltMode(to, palette ? HALFTONE : BLACKONWHITE);
        StretchBlt(to, part.left, part.top, part.right - part.left, part.bottom - part.top, from, 0, 0, bm.bmWidth,
                   bm.bmHeight, SRCCOPY);
        // The old palette and bitmaps go back before the contexts are deleted, leaving the new
        // bitmap free for the caller.
        if (palette) SelectPalette(to, oldPalette, TRUE);
        SelectObject(from, oldFrom);
        SelectObject(to, oldTo);
    } else if (out) {
        DeleteObject(out);
        out = nullptr;
    }
    if (from) DeleteDC(from);
    if (to) DeleteDC(to);
    ReleaseDC(nullptr, screen);
    return out;
}

// Mirrors, inverts, fits, dithers and sends, in that order. If a step before dithering fails, the
// picture goes on as it was. The copies made on the way are freed at every return; the caller's
// bitmap is never deleted.
void DrawBitmapInRect(const RECT& rect, HBITMAP bitmap, HDC hdc, bool keepAspect, HPALETTE palette, bool mirror,
                      bool invert) {
    if (!bitmap) return;
    OwnedBitmap mirrored(mirror ? MirrorBitmap(bitmap) : nullptr);
    HBITMAP current = mirrored.get() ? mirrored.get() : bitmap;
    OwnedBitmap inverted(invert ? InvertBitmap(current) : nullptr);
    if (inverted.get()) current = inverted.get();
    if (palette) QueryPtr(palette, DQ_SET_BITMAP_PALETTE);
    const bool windowsPrinter = (DrvGetCapabilities() & DC_WINDOWS_PRINTER) != 0;
    // Comes before the fitting and dithering, which a picture held by the printer does not need.
    if (!windowsPrinter && SendHeldBitmap(rect)) return;
    // With a device context the picture is fitted to the rectangle, and
    // dithered to one bit a pixel for a printer that takes no colour.
    OwnedBitmap stretched(hdc ? StretchFieldBitmap(rect, current, hdc, keepAspect, palette) : nullptr);
    if (stretched.get()) current = stretched.get();
    const bool dither = hdc && !IsMono(current) && !Query(0, DQ_COLOR_BITMAPS);
    OwnedBitmap oneBit(dither ? Bitmaps().DitherBitmap(current, g_ditherFlags, g_ditherBrightness, palette) : nullptr);
    // A picture that cannot be dithered is not sent in colour to a printer without it.
    if (dither && !oneBit.get()) return;
    if (oneBit.get()) current = oneBit.get();
    if (windowsPrinter) {
        SendBitmapAtRect(rect, current);
        return;
    }
    // Only the left and top edges travel here, so the size printed is the bitmap's own; without a
    // device context it must already fit the rectangle.
    DrvBitBlt(static_cast<tg::PtrWord>(static_cast<std::intptr_t>(rect.left)),
              static_cast<tg::PtrWord>(static_cast<std::intptr_t>(rect.top)), current);
}

// A null bitmap tells the driver to print the one it holds for that position. True means this was
// done and the caller must send nothing more.
bool SendHeldBitmap(const RECT& rect) {
    const PrintRunState& s = RunState();
    // The printer holds the bitmaps of the job's first page only: every
    // position of that page gets its own.
    if (!s.keepsBitmaps || s.pageIndex <= 0 || BitmapMustBeSent()) return false;
    if (DrvGetCapabilities() & DC_WINDOWS_PRINTER) return false;
    DrvBitBlt(static_cast<tg::PtrWord>(static_cast<std::intptr_t>(rect.left)),
              static_cast<tg::PtrWord>(static_cast<std::intptr_t>(rect.top)), nullptr);
    return true;
}

namespace {

// FNV-1a over what makes the printed picture: its pixels and size, the
// field's size, mirror flag and palette.
class Fingerprint {
public:
    // Takes all eight bytes, lowest first, so every value goes through the same number of rounds.
    void Add(std::uint64_t v) {
        for (int i = 0; i < 8; ++i) {
            hash_ ^= (v >> (8 * i)) & 0xFF;
            hash_ *= 0x100000001B3ull;
        }
    }
    std::uint64_t Value() const { return hash_; }

private:
    std::uint64_t hash_ = 0xCBF29CE484222325ull;
};

// An unreadable picture still gets a steady value from the field's size, mirror flag and palette.
// The palette goes in by its key, not by its colours.
std::uint64_t PictureFingerprint(const tg::FieldRecord& f) {
    Fingerprint print;
    int w = 0, h = 0;
    std::vector<std::uint32_t> px;
    if (ReadPixels(PrintedPicture(f), w, h, px)) {
        // Width and height are kept in separate halves, so 100 by 200 differs from 200 by 100.
        print.Add(static_cast<std::uint64_t>(w) << 32 | static_cast<std::uint32_t>(h));
        for (std::uint32_t p : px) print.Add(p);
    }
    print.Add(static_cast<std::uint64_t>(static_cast<std::uint32_t>(f.right - f.left)) << 32 |
              static_cast<std::uint32_t>(f.bottom - f.top));
    print.Add(f.kd.picture.flags2 & kPictureMirrored);
    print.Add(f.kd.picture.paletteValid ? f.kd.picture.palette : 0);
    return print.Value();
}

}  // namespace

// Compares each bitmap field with the fingerprint kept from the call before and lists the slots
// that differ or are new. A full setup lists none but still records them for the next comparison.
void NoteHeldPictures(bool fullSetup) {
    PrintRunState& s = RunState();
    s.changedPictures.clear();
    const tg::ModelState& m = tg::Model();
    if (!m.tablePtr) return;
    for (int i = 0; i < m.slotCount; ++i) {
        const tg::FieldRecord& f = m.tablePtr[i];
        if (!f.inUse || f.kind != tg::kKindBitmap) continue;
        const std::uint64_t now = PictureFingerprint(f);
        const auto held = s.heldPictures.find(i);
        // The comparison must come before the next line stores the new value over the old one.
        if (!fullSetup && (held == s.heldPictures.end() || held->second != now)) s.changedPictures.insert(i);
        s.heldPictures[i] = now;
    }
}

// True only at the first label position, before this job has printed a label.
bool PictureMustBeSentAgain(int index) {
    const PrintRunState& s = RunState();
    return s.labelsPrinted == s.labelsBeforeJob && s.labelIndexOnPage == 0 && s.changedPictures.count(index) != 0;
}

// Null for an empty rectangle; otherwise the caller deletes the bitmap.
HBITMAP CreateSolidBoxBitmap(const RECT& r) {
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return nullptr;
    // One bit per pixel, all black: the printer's ink.
    const int stride = ((w + 15) / 16) * 2;
    std::string bits(static_cast<std::size_t>(stride) * static_cast<std::size_t>(h), '\0');
    return CreateBitmap(w, h, 1, 1, bits.data());
}

}  // namespace tgprint
