// Field rotation: quarter turns of any kind the driver can print in the new
// orientation, and free angles of texts in a Windows font and of bitmaps.
#include "tg_field_editing.h"
#include "tg_field_turns.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "editing_internal.h"
#include "tg_barcode_rules.h"
#include "tg_bitmap_rotate.h"
#include "tg_date_macros.h"
#include "tg_driver_contract.h"
#include "tg_font_sizes.h"
#include "tg_model.h"
#include "tg_paragraphs.h"
#include "tg_shell_ports.h"
#include "tg_text_style.h"
#include "tg_view.h"
#include "tg_view_driver.h"
#include "view_internal.h"
#include "view_shell.h"

namespace tgview {
namespace {

constexpr int kQuarterTurns = 4;
constexpr int kUnitSquare = 1000;       // label units scaled to dots at once
constexpr int kSmallTextDots = 70;      // smaller texts are drawn enlarged
constexpr int kSpacingBase = 400;
constexpr std::size_t kTurnedTextMax = 4096;
constexpr int kBoldWeight = 700, kNormalWeight = 400;
constexpr std::uint8_t kFixedSizeFlag = 0x04;
constexpr std::uint8_t kReverseFlag = 0x01;  // white on the drawing colour
constexpr std::uint16_t kStyleBold = 0x1002, kStyleItalic = 0x1004, kStyleUnderline = 0x1008;

bool Has(std::uint16_t style, std::uint16_t bits) { return (style & bits) == bits; }

std::int16_t QuarterWord(int n) { return static_cast<std::int16_t>(((n % kQuarterTurns) + kQuarterTurns) % kQuarterTurns); }

// Record of a field while the table is locked.
tg::FieldRecord* Field(int index) {
    tg::FieldRecord* t = tg::FieldTableAddress();
    return t ? &t[index] : nullptr;
}

bool ValidIndex(int index) {
    const tg::ModelState& m = tg::Model();
    return m.table && index >= 0 && index < m.slotCount;
}

// Barcodes and symbols printed as bitmaps turn with any printer.
bool PrintedAsBitmap(const tg::FieldRecord& r) {
    switch (r.kind) {
    case tg::kKindBarcode:
    case tg::kKindCounterBarcode: return r.kd.barcode.asBitmap != 0;
    case tg::kKindPdf417: return r.kd.pdf417.asBitmap != 0;
    case tg::kKindDataMatrix: return r.kd.dataMatrix.asBitmap != 0;
    case tg::kKindCodablock: return r.kd.codablock.asBitmap != 0;
    case tg::kKindQrCode: return r.kd.qr.asBitmap != 0;
    case tg::kKindMaxiCode: return r.kd.maxi.asBitmap != 0;
    default: return false;
    }
}

// The quarter turn n after the driver had its say.
int CheckedTurn(const tg::FieldRecord& r, int n) {
    tg::ViewDriver& driver = tg::ViewDriverServices();
    switch (r.kind) {
    case tg::kKindText:
    case tg::kKindCounterText:
        if (r.kd.text.fontNumber == 0) return n;
        driver.QueryInt(r.kd.text.fontNumber, DQ_IS_SCALABLE_FONT);
        break;
    case tg::kKindMultiText:
        if (r.kd.multi.fontNumber == 0) return n;
        driver.QueryInt(r.kd.multi.fontNumber, DQ_IS_SCALABLE_FONT);
        break;
    case tg::kKindCircle: break;
    default:
        if (PrintedAsBitmap(r)) return n;
        break;
    }
    // An answer that leads out of the quarter turns refuses the turn: the
    // word must not become a free angle.
    const int checked = n + driver.QueryInt((r.kind << 16) | n, DQ_CHECK_ROTATION);
    return checked >= 0 && checked < kQuarterTurns ? checked : r.rotation;
}

std::string ValueWithDates(const tg::FieldRecord& r) {
    std::string text = tg::FieldSlotText(r.kd.text.value, sizeof r.kd.text.value);
    tg::ExpandDateCodes(text);
    return text;
}

struct LabelUnitsDc {
    HWND hwnd = shell::MainWindow();
    HDC dc = GetDC(hwnd);
    LabelUnitsDc() {
        if (dc) SetLabelMapping(dc, kViewRealSize);
    }
    ~LabelUnitsDc() {
        if (dc) ReleaseDC(hwnd, dc);
    }
    LabelUnitsDc(const LabelUnitsDc&) = delete;
    LabelUnitsDc& operator=(const LabelUnitsDc&) = delete;
};

// The measured text, rotation and all, of a text record.
SIZE MeasuredText(const tg::FieldRecord& r, const std::string& text) {
    LabelUnitsDc screen;
    const std::string face = GetFieldFontName(r);
    const int turn = r.rotation & 3;
    SIZE size = MeasureWindowsFontText(screen.dc, face.c_str(), r.kd.text.widthSize, r.kd.text.heightSize,
                                       r.kd.text.style, text.c_str(), r.kd.text.driverSizeCode, turn);
    if (QuarterTurned(turn)) std::swap(size.cx, size.cy);
    return size;
}

RECT CentredOn(const RECT& field, SIZE size) {
    RECT out{};
    out.left = field.left + (field.right - field.left) / 2 - size.cx / 2;
    out.top = field.top + (field.bottom - field.top) / 2 - size.cy / 2;
    out.right = out.left + size.cx;
    out.bottom = out.top + size.cy;
    if (out.left < 0) out = RECT{0, out.top, size.cx, out.bottom};
    if (out.top < 0) out = RECT{out.left, 0, out.right, size.cy};
    return out;
}

// The unturned rectangle of a free-angle text: measured with a blank
// appended and no rotation, centred on the field.
RECT UnturnedTextRect(tg::FieldRecord& r) {
    const std::int16_t word = r.rotation;
    r.rotation = 0;
    const RECT field{r.left, r.top, r.right, r.bottom};
    const RECT t = CentredOn(field, MeasuredText(r, ValueWithDates(r) + " "));
    r.rotation = word;
    return t;
}

// A rectangle turned about its centre, in y-down coordinates; corner gets
// where its top-left corner goes.
RECT TurnedAboutCentre(const RECT& r, int degrees, POINT* corner) {
    RECT box{};
    POINT p{};
    tg::RotatedRectBounds(&p, r.left, r.top, r.right, r.bottom, &box, degrees, 0, 0);
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    if (corner) *corner = POINT{cx + p.x, cy - p.y};
    return RECT{cx + box.left, cy - box.top, cx + box.right, cy - box.bottom};
}

// The size of a text or barcode after a turn: what it measures in its
// new orientation.
void FitSizeToOrientation(tg::FieldRecord& r, RECT& rect) {
    const int turn = r.rotation & 3;
    tg::ModelView& view = tg::ModelViewServices();
    switch (r.kind) {
    case tg::kKindText:
    case tg::kKindCounterText: {
        const tg::TextKindData& t = r.kd.text;
        if (t.fontNumber != 0 || t.alignment != kAlignLeft || !(t.flags & kFixedSizeFlag)) return;
        LabelUnitsDc screen;
        const std::string face = GetFieldFontName(r);
        SIZE size{};
        tg::MeasureStyledText(screen.dc, 0, t.widthSize, t.heightSize, t.style, &size, ValueWithDates(r).c_str(),
                              t.driverSizeCode, turn, face.c_str());
        if (size.cx > 0 && size.cy > 0) view.SetRectSizeRotated(rect, size.cx, size.cy, turn);
        return;
    }
    case tg::kKindBarcode:
    case tg::kKindCounterBarcode: {
        const tg::BarcodeKindData& b = r.kd.barcode;
        std::string value = tg::FieldSlotText(b.value, sizeof b.value);
        tg::ExpandDateCodes(value);
        tg::ViewDriverServices().AnnounceField(r.kd.raw);
        const int across = tg::CalcBarcodeFieldSize(r.kd);
        const int along = tg::CalcBarcodeWidth(tg::BarTypeToDriverType(b.barType), b.ratio, b.moduleWidth,
                                               static_cast<int>(value.size()), value, b.asBitmap, r.kd, turn);
        if (along > 0 && across > 0) view.SetRectSizeRotated(rect, along, across, turn);
        return;
    }
    case tg::kKindMultiText: {
        const tg::MultiTextKindData& t = r.kd.multi;
        if (t.fontNumber != 0) return;
        LabelUnitsDc screen;
        const std::string face = GetFieldFontName(r);
        std::uint32_t tabs = 0;
        std::memcpy(&tabs, t.reserved35, sizeof tabs);
        SIZE size{};
        tg::MeasureMultiLineText(screen.dc, 0, t.widthSize, t.heightSize, t.style, &size,
                                 tg::FieldTextBlock(r.longData).c_str(), t.driverSizeCode, tabs, turn, face.c_str());
        if (size.cx > 0 && size.cy > 0) view.SetRectSizeRotated(rect, size.cx, size.cy, turn);
        return;
    }
    default: return;
    }
}

}  // namespace

RECT QuarterTurnRect(const RECT& r) {
    const int w = r.right - r.left, h = r.bottom - r.top;
    RECT out{r.left + w / 2 - h / 2, r.top + h / 2 - w / 2, 0, 0};
    if (out.left < 0) out.left = 0;
    if (out.top < 0) out.top = 0;
    out.right = out.left + h;
    out.bottom = out.top + w;
    return out;
}

std::uint32_t AnchorPoint(int left, int top, int right, int bottom, int alignment, int rotation) {
    const int mx = (left + right) / 2, my = (top + bottom) / 2;
    POINT p{left, top};
    if (rotation >= 0 && rotation <= 3) {
        if (alignment == kAlignCentre) {
            const POINT c[] = {{mx, top}, {right, my}, {mx, bottom}, {left, my}};
            p = c[rotation];
        } else if (alignment == kAlignRight) {
            const POINT c[] = {{right, top}, {right, bottom}, {left, bottom}, {left, top}};
            p = c[rotation];
        } else {
            const POINT c[] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
            p = c[rotation];
        }
    }
    return (static_cast<std::uint32_t>(p.x) & 0xFFFF) | (static_cast<std::uint32_t>(p.y) << 16);
}

void MoveFieldRect(int index, int left, int top, int right, int bottom) {
    if (!ValidIndex(index)) return;
    tg::FieldRecord* r = Field(index);
    if (!r) return;
    const RECT before{r->left, r->top, r->right, r->bottom};
    r->left = left;
    r->top = top;
    r->right = right;
    r->bottom = bottom;
    RepaintMovedField(index, before, RECT{left, top, right, bottom});
}

void RotateFieldQuarter(int index) {
    tg::ModelState& m = tg::Model();
    if (!m.fieldsExist || !ValidIndex(index)) return;
    if (!tg::FieldTableLock(m.table)) return;
    struct Unlock {
        ~Unlock() { tg::FieldTableUnlock(tg::Model().table); }
    } unlock;
    tg::FieldRecord* r = Field(index);
    if (!r || !r->inUse || tg::IsFreeAngle(r->rotation)) return;
    if (r->kind == tg::kKindPicture && !tg::Ports().view->ConvertPictureToBitmap(index)) return;
    r = Field(index);
    if (!r || r->kind == tg::kKindPicture) return;
    MeasureGuard guard;
    const int o = r->rotation;
    int n = o;
    bool turnRect = false;
    switch (r->kind) {
    case tg::kKindBitmap:
        tg::RotateFieldBitmap(*r);
        if (r->kd.picture.marker == static_cast<std::uint16_t>(tg::kSourceDatabase)) n = QuarterWord(o + 1);
        turnRect = true;
        break;
    case tg::kKindRectangle: turnRect = true; break;
    case tg::kKindLine: n = QuarterWord(o + 1); break;
    case tg::kKindMagstripe:
    case tg::kKindRfid: return;
    default:
        n = CheckedTurn(*r, QuarterWord(o + 1));
        if (n == o) return;
        break;
    }
    r->rotation = static_cast<std::int16_t>(n);
    RECT rect{r->left, r->top, r->right, r->bottom};
    if (turnRect || ((n - o) & 1)) rect = QuarterTurnRect(rect);
    FitSizeToOrientation(*r, rect);
    MoveFieldRect(index, rect.left, rect.top, rect.right, rect.bottom);
    // A named main barcode takes its add-ons along.
    r = Field(index);
    if (r && edit::IsBarcodeKind(r->kind) && r->kd.barcode.name[0]) RealignAddOnBarcodes(index);
    tg::ModelViewServices().UpdateFieldStatus(index);
    m.labelChanged = true;
}

void RotateSelectedFields(int count) {
    const std::vector<int> selected = tg::Model().selection.indices;
    for (int i = 0; i < count && i < static_cast<int>(selected.size()); ++i) RotateFieldQuarter(selected[static_cast<std::size_t>(i)]);
}

void TextFieldRect(RECT* out, int index) {
    tg::FieldRecord* r = Field(index);
    if (!r || !out) return;
    const RECT field{r->left, r->top, r->right, r->bottom};
    *out = CentredOn(field, MeasuredText(*r, ValueWithDates(*r)));
}

void RotateFieldQuarterTurns(bool wasFree, int index, int degrees) {
    tg::FieldRecord* r = Field(index);
    if (!r) return;
    if (wasFree && r->cachedBitmap) {
        DeleteObject(tg::SlotToHandle(r->cachedBitmap));
        r->cachedBitmap = 0;
    }
    const int q = degrees / kDegreesPerQuarter;
    RECT rect{r->left, r->top, r->right, r->bottom};
    if (r->kind == tg::kKindBitmap) {
        r->rotation = 0;
        const RECT remembered = rect;
        const std::int32_t* u = r->kd.picture.unturnedRect;
        if (u[2] != u[0] && u[3] != u[1]) {
            r->left = u[0], r->top = u[1], r->right = u[2], r->bottom = u[3];
        }
        for (int i = 0; i < q; ++i) RotateFieldQuarter(index);
        r = Field(index);
        rect = RECT{r->left, r->top, r->right, r->bottom};
        r->left = remembered.left, r->top = remembered.top, r->right = remembered.right, r->bottom = remembered.bottom;
    } else {
        MeasureGuard guard;
        r->rotation = QuarterWord(q);
        TextFieldRect(&rect, index);
    }
    MoveFieldRect(index, rect.left, rect.top, rect.right, rect.bottom);
}

HFONT CreateRotatedFont(const char* face, int width, int height, bool bold, bool italic, bool underline, int degrees) {
    char name[LF_FACESIZE * 2] = {};
    lstrcpynA(name, face ? face : "", sizeof name);
    const int charset = CharsetOfFace(name);
    StripCharsetPrefix(name);
    const int escapement = -degrees * 10;
    return CreateFontA(height >= 1 ? -height : height, width, escapement, escapement, bold ? kBoldWeight : kNormalWeight,
                       italic, underline, FALSE, static_cast<DWORD>(charset), OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                       DEFAULT_QUALITY, DEFAULT_PITCH, name);
}

namespace {

struct TextSizes {
    int width, height, spacing;
};

// The text's character sizes in printer dots.
TextSizes DotSizes(const tg::FieldRecord& r) {
    TextSizes s{tg::FontSizeValue(r.kd.text.widthSize, 0), tg::FontSizeValue(r.kd.text.heightSize, 0),
                r.kd.text.driverSizeCode - kSpacingBase};
    const RECT dots = tg::LabelRectToDots(RECT{0, 0, kUnitSquare, kUnitSquare});
    const int sx = dots.right - dots.left, sy = dots.bottom - dots.top;
    if (sx > 0 && sy > 0) {
        s.width = MulDiv(s.width, sx, kUnitSquare);
        s.spacing = MulDiv(s.spacing, sx, kUnitSquare);
        s.height = MulDiv(s.height, sy, kUnitSquare);
    }
    return s;
}

// The text of a turned text's bitmap: the value, cut to its room, through
// the driver's text hook when it has one, then its dates expanded.
std::string HookedText(const tg::FieldRecord& r) {
    std::string text = tg::FieldSlotText(r.kd.text.value, sizeof r.kd.text.value);
    if (text.size() > kTurnedTextMax) text.resize(kTurnedTextMax);
    tg::ViewDriver& driver = tg::ViewDriverServices();
    if (driver.Capabilities() & DC_TEXT_HOOK) {
        text.resize(kTurnedTextMax + 1, '\0');
        driver.Query(reinterpret_cast<tg::PtrWord>(text.data()), DQ_TEXT_HOOK);
        text.resize(strnlen(text.c_str(), kTurnedTextMax));
    }
    tg::ExpandDateCodes(text);
    return text;
}

HFONT TurnedTextFont(const tg::FieldRecord& r, int width, int height, int degrees) {
    const std::string face = GetFieldFontName(r);
    const std::uint16_t style = r.kd.text.style;
    return CreateRotatedFont(face.c_str(), width, height, Has(style, kStyleBold), Has(style, kStyleItalic),
                             Has(style, kStyleUnderline), degrees);
}

// The turned text drawn at (x, y) of a bitmap size.cx x size.cy.
HBITMAP RenderRotatedTextBitmap(const tg::FieldRecord& r, POINT at, SIZE size, int degrees) {
    const std::string text = HookedText(r);
    TextSizes s = DotSizes(r);
    const int k = s.height > 0 && s.height < kSmallTextDots ? std::max(1, (s.height + kSmallTextDots - 1) / s.height) : 1;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    const bool colour = tg::ViewDriverServices().QueryInt(0, DQ_COLOR_BITMAPS) != 0;
    const int bw = std::max<LONG>(1, size.cx) * k, bh = std::max<LONG>(1, size.cy) * k;
    HBITMAP big = colour ? CreateCompatibleBitmap(screen, bw, bh) : CreateBitmap(bw, bh, 1, 1, nullptr);
    HBITMAP result = nullptr;
    if (dc && big) {
        HGDIOBJ oldBitmap = SelectObject(dc, big);
        SetMapMode(dc, MM_TEXT);
        const bool opaque = (r.kd.text.flags & kReverseFlag) != 0;
        const COLORREF ink = colour ? tg::GetCurrentColorRgb() : RGB(0, 0, 0);
        HBRUSH fill = CreateSolidBrush(opaque ? ink : RGB(255, 255, 255));
        RECT all{0, 0, bw, bh};
        FillRect(dc, &all, fill);
        DeleteObject(fill);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, opaque ? RGB(255, 255, 255) : ink);
        HFONT font = TurnedTextFont(r, s.width * k, s.height * k, degrees);
        HGDIOBJ oldFont = SelectObject(dc, font);
        SetTextCharacterExtra(dc, s.spacing * k);
        TextOutA(dc, at.x * k, at.y * k, text.c_str(), static_cast<int>(text.size()));
        SelectObject(dc, oldFont);
        DeleteObject(font);
        SelectObject(dc, oldBitmap);
        result = big;
        if (k >= 2) {
            const int w = bw / k, h = bh / k;
            HBITMAP small = colour ? CreateCompatibleBitmap(screen, w, h) : CreateBitmap(w, h, 1, 1, nullptr);
            HDC to = CreateCompatibleDC(screen);
            if (small && to) {
                HGDIOBJ a = SelectObject(dc, big), b = SelectObject(to, small);
                // Thin strokes of a one-bit picture survive the shrink only when
                // black wins.
                SetStretchBltMode(to, colour ? HALFTONE : BLACKONWHITE);
                StretchBlt(to, 0, 0, w, h, dc, 0, 0, bw, bh, SRCCOPY);
                SelectObject(dc, a);
                SelectObject(to, b);
                DeleteObject(big);
                result = small;
            } else if (small) {
                DeleteObject(small);
            }
            if (to) DeleteDC(to);
        }
    } else if (big) {
        DeleteObject(big);
    }
    if (dc) DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return result;
}

void ReplaceCachedBitmap(tg::FieldRecord& r, HBITMAP bitmap) {
    if (r.cachedBitmap) DeleteObject(tg::SlotToHandle(r.cachedBitmap));
    r.cachedBitmap = bitmap ? tg::HandleToSlot(bitmap) : 0;
}

}  // namespace

void TurnedTextPainter::DrawFreeAngleText(HDC hdc, tg::FieldRecord& r, int, int degrees) {
    const RECT t = UnturnedTextRect(r);
    // The text is centred on the field: it turns about the field's centre.
    POINT start{};
    TurnedAboutCentre(t, degrees, &start);
    SelectTextColorTable(0);
    if (r.kd.text.flags & kReverseFlag) {
        HBRUSH fill = CreateSolidBrush(GetCurrentColorRgb());
        const RECT field{r.left, r.top, r.right, r.bottom};
        FillRect(hdc, &field, fill);
        DeleteObject(fill);
    }
    SetTextFieldColours(hdc, r.kind, r);
    const std::string text = ValueWithDates(r);
    HFONT font = TurnedTextFont(r, tg::FontSizeValue(r.kd.text.widthSize, 0), tg::FontSizeValue(r.kd.text.heightSize, 0),
                                degrees);
    HGDIOBJ oldFont = SelectObject(hdc, font);
    SetTextCharacterExtra(hdc, r.kd.text.driverSizeCode - kSpacingBase);
    TextOutA(hdc, start.x, start.y, text.c_str(), static_cast<int>(text.size()));
    SelectObject(hdc, oldFont);
    DeleteObject(font);
}

void RotateTextFree(int index, int degrees, RECT* rect) {
    tg::FieldRecord* r = Field(index);
    if (!r) return;
    MeasureGuard guard;
    const std::int16_t old = r->rotation;
    RotateFieldQuarterTurns(tg::IsFreeAngle(old), index, 0);
    r = Field(index);
    r->rotation = tg::FreeAngleWord(degrees);
    RECT turned{r->left, r->top, r->right, r->bottom};
    if (r->kind == tg::kKindBitmap) {
        const std::uint32_t palette = r->kd.picture.paletteValid ? r->kd.picture.palette : 0;
        ReplaceCachedBitmap(*r, tg::RotateBitmap(static_cast<HBITMAP>(tg::SlotToHandle(r->longData)), degrees, palette));
        std::int32_t* u = r->kd.picture.unturnedRect;
        const bool keep = tg::IsFreeAngle(old) && tg::FreeAngleDegrees(old) % kDegreesPerQuarter != 0 && u[2] != u[0] &&
                          u[3] != u[1];
        const RECT unturned = keep ? RECT{u[0], u[1], u[2], u[3]} : RECT{r->left, r->top, r->right, r->bottom};
        u[0] = unturned.left, u[1] = unturned.top, u[2] = unturned.right, u[3] = unturned.bottom;
        turned = TurnedAboutCentre(unturned, degrees, nullptr);
    } else {
        const RECT t = UnturnedTextRect(*r);
        r->left = t.left, r->top = t.top, r->right = t.right, r->bottom = t.bottom;
        const RECT dots = tg::LabelRectToDots(t);
        POINT corner{};
        const RECT box = TurnedAboutCentre(dots, degrees, &corner);
        const SIZE size{box.right - box.left, box.bottom - box.top};
        const POINT at{corner.x - box.left, corner.y - box.top};
        ReplaceCachedBitmap(*r, RenderRotatedTextBitmap(*r, at, size, degrees));
        turned = TurnedAboutCentre(t, degrees, nullptr);
    }
    if (rect) *rect = turned;
}

bool ParseRotationAngle(const char* text, int* degrees) {
    if (!text || !*text) return false;
    int value = 0;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9' || value > kFullTurnDegrees * 10) return false;
        value = value * 10 + (*p - '0');
    }
    *degrees = value % kFullTurnDegrees;
    return true;
}

}  // namespace tgview
