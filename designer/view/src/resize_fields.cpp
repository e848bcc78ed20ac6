// Resizing the focused field by one of its sizing handles, and the
// geometry of text rectangles along their rotation.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "editing_internal.h"
#include "tg_barcode_rules.h"
#include "tg_bitmap_fields.h"
#include "tg_driver_contract.h"
#include "tg_field_dialogs.h"
#include "tg_font_sizes.h"
#include "tg_model.h"
#include "tg_view.h"
#include "view_internal.h"

namespace tgview {

using namespace edit;

namespace {

constexpr int kPerMille = 1000;
constexpr int kMinModuleIndex = 1, kMaxModuleIndex = 40;
constexpr int kHeightSearchSteps = 10;
constexpr std::uint16_t kAbsoluteSize = 0x4000;
constexpr std::uint16_t kSizeValueMask = 0x3FFF;
constexpr int kWidthIndexBase = 300, kHeightIndexBase = 350;
constexpr std::uint8_t kTextFixedSize = 0x04;
constexpr int kMinFontUnits = 2;
// A text without a width takes 40 % of its height.
constexpr int kDefaultWidthPercent = 40;
// Driver queries of the largest character width and height.
constexpr int kDqMaxCharWidth = 16, kDqMaxCharHeight = 17;

struct Resize {
    unsigned handle = 0;
    POINT last{}, anchor{};
    bool corner = false;
    bool widthMode = false;
    int ratio = 0;
    RECT limits{};
    RECT startView{}, startLabel{};
    std::int16_t rotation = 0;
    std::uint16_t startHeight = 0;
};
Resize g_resize;

bool IsTextKind(int kind) { return kind == tg::kKindText || kind == tg::kKindCounterText; }
bool KeepsAspect(int kind) {
    return kind == tg::kKindPicture || kind == tg::kKindBitmap || kind == tg::kKindCircle;
}

// The minimum size of a kind: one label unit, so no ratio divides by zero.
int AtLeastOne(int v) { return v == 0 ? 1 : v; }

void MoveCursorTo(HWND view, POINT p) {
    HWND w = ViewWindow(view);
    if (!w) return;
    ClientToScreen(w, &p);
    SetCursorPos(p.x, p.y);
}

int FontWidthToUnits(std::uint16_t word) {
    return (word & kAbsoluteSize) ? (word & kSizeValueMask) : MulDiv(word - kWidthIndexBase, 256, 12);
}
int FontHeightToUnits(std::uint16_t word) {
    return (word & kAbsoluteSize) ? (word & kSizeValueMask) : MulDiv(word - kHeightIndexBase, 256, 12);
}

std::uint16_t MakeSizeWord(int units, int rotation, int font, bool height) {
    if (font != 0) {
        const int code = (QuarterTurned(rotation) != height) ? kDqMaxCharWidth : kDqMaxCharHeight;
        const int most = Driver().QueryInt(font, code);
        if (most > 0) units = std::min(units, most);
    }
    if (font != 0 || height) units = std::max(units, kMinFontUnits);
    units = std::clamp(units, 0, static_cast<int>(kSizeValueMask));
    return static_cast<std::uint16_t>(kAbsoluteSize | units);
}

// Bar height word whose field extent comes nearest the target across extent.
bool FitBarHeight(tg::FieldRecord& r, int newAcross, int oldAcross) {
    tg::KindData kd = r.kd;
    const int trial = g_resize.startHeight - oldAcross + newAcross;
    if (trial <= 0) return false;
    kd.barcode.barHeight = static_cast<std::uint16_t>(trial);
    tg::SetBarReadableText(kd.barcode, false);
    const int first = Measure().FieldHeight(kd);
    if (first <= 0) return false;
    kd = r.kd;
    int h = first;
    const int target = newAcross + first - trial;
    for (int n = 0; n < kHeightSearchSteps; ++n) {
        kd.barcode.barHeight = static_cast<std::uint16_t>(std::max(h, 1));
        const int s = Measure().FieldHeight(kd);
        const int next = h - s + target;
        if (std::abs(next - h) <= 1) break;
        h = next;
    }
    if (h <= 0) return false;
    r.kd.barcode.barHeight = static_cast<std::uint16_t>(h);
    return true;
}

}  // namespace

int AspectRatio(const RECT& labelRect) {
    const RECT r = Normalised(labelRect);
    return (r.bottom - r.top) * kPerMille / AtLeastOne(r.right - r.left);
}

int HeightForRatio(int width, int ratio) {
    width = AtLeastOne(width);
    int h = ratio * width / kPerMille;
    while (h * kPerMille / width < ratio) ++h;
    while (h * kPerMille / width > ratio && h > 0) --h;
    return h;
}

void SetRectSizeRotated(RECT& rect, int along, int across, int rotation) {
    switch (rotation) {
    case 1: rect.left = rect.right - across; rect.bottom = rect.top + along; break;
    case 2: rect.left = rect.right - along; rect.top = rect.bottom - across; break;
    case 3: rect.right = rect.left + across; rect.top = rect.bottom - along; break;
    default: rect.right = rect.left + along; rect.bottom = rect.top + across; break;
    }
    if (rect.left < 0) OffsetRect(&rect, -rect.left, 0);
    if (rect.top < 0) OffsetRect(&rect, 0, -rect.top);
}

int ScaledModuleIndex(int index, int alongChange, int oldAlong) {
    int next = index + MulDiv(index, MulDiv(100, alongChange, AtLeastOne(oldAlong)), 100);
    if (next == index) next += (alongChange > 0) - (alongChange < 0);
    return std::clamp(next, kMinModuleIndex, kMaxModuleIndex);
}

int SetBarcodeRectWidth(const tg::KindData& kd, int side, RECT& rect) {
    tg::KindData copy = kd;
    tg::BarUpcCheckPos(copy.barcode) = 0;
    tg::BarQuietZones(copy.barcode) = 0;
    const int width = Measure().Width(copy, side);
    switch (side) {
    case 1: rect.bottom = rect.top + width; break;
    case 2: rect.left = rect.right - width; break;
    case 3: rect.top = rect.bottom - width; break;
    default: rect.right = rect.left + width; break;
    }
    return width;
}

namespace {

constexpr std::uint8_t kTextPointsFlag = 0x08;
constexpr std::uint8_t kMultiDatabaseRuleFlag = 0x08;

bool WindowsFont(const tg::FieldRecord& r, int fontNumber) { return fontNumber == 0 || (r.overrideFlags & 1); }

// On the Windows printer driver only the Windows font is sized by handles.
bool DriverAllowsSizing(const tg::FieldRecord& r, int fontNumber) {
    return WindowsFont(r, fontNumber) || !tg::IsWindowsPrinterDriver();
}

// A printer font that does not scale keeps its own sizes.
bool ScalableFont(const tg::FieldRecord& r, int fontNumber) {
    return WindowsFont(r, fontNumber) || tg::IsWindowsOrScalableFont(fontNumber);
}

// Centred and right-aligned texts only get wider, whatever their font.
bool TextResizable(const tg::FieldRecord& r, bool byAlignment) {
    const tg::TextKindData& t = r.kd.text;
    if (byAlignment && t.alignment != kAlignLeft) return true;
    return DriverAllowsSizing(r, t.fontNumber) && ScalableFont(r, t.fontNumber) && !(t.flags & kTextPointsFlag);
}

bool MultiTextResizable(const tg::FieldRecord& r) {
    const tg::MultiTextKindData& t = r.kd.multi;
    if ((t.flags & kMultiDatabaseRuleFlag) || r.kd.shape.lastInOrder != 0) return false;
    if (!DriverAllowsSizing(r, t.fontNumber)) return false;
    const bool scalable = ScalableFont(r, t.fontNumber);
    return t.marker == '#' ? scalable || t.alignment != kAlignLeft : scalable;
}

}  // namespace

bool FieldResizable(int index) {
    const std::vector<tg::FieldRecord> t = Fields();
    if (index < 0 || index >= static_cast<int>(t.size()) || !t[index].inUse) return false;
    const tg::FieldRecord& r = t[index];
    switch (r.kind) {
    case tg::kKindText: return TextResizable(r, true);
    case tg::kKindCounterText: return TextResizable(r, false);
    case tg::kKindBitmap: case tg::kKindCounterBarcode:
    case tg::kKindRectangle: case tg::kKindLine: case tg::kKindCircle: case tg::kKindMagstripe: case tg::kKindRfid:
        return true;
    case tg::kKindBarcode: {
        const int variant = r.kd.barcode.symbologyOptions & tg::kOpt2RssVariant;
        return !(r.kd.barcode.barType == BC_RSS && (variant == 2 || variant == 3 || variant == 6));
    }
    case tg::kKindMultiText:
        return MultiTextResizable(r);
    case tg::kKindPicture:
        return ConvertPictureToBitmap(index);  // only its bitmap resizes
    default:
        return false;  // symbols keep their size
    }
}

int TrackFieldMouse(HWND view, int x, int y, int phase, int index, RECT* rect, unsigned handle) {
    const std::vector<tg::FieldRecord> t = Fields();
    if (index < 0 || index >= static_cast<int>(t.size()) || !rect) return 0;
    const tg::FieldRecord& rec = t[index];
    Resize& s = g_resize;
    if (phase == 1) {
        s = Resize{};
        s.handle = handle;
        s.limits = LabelBoundsOnView();
        const RECT& r = *rect;
        const LONG mx = (r.left + r.right) / 2, my = (r.top + r.bottom) / 2;
        POINT dragged{};
        switch (handle) {
        case kHandleTopLeft: dragged = {r.left, r.top}; s.anchor = {r.right, r.bottom}; break;
        case kHandleTopRight: dragged = {r.right, r.top}; s.anchor = {r.left, r.bottom}; break;
        case kHandleBottomLeft: dragged = {r.left, r.bottom}; s.anchor = {r.right, r.top}; break;
        case kHandleBottomRight: dragged = {r.right, r.bottom}; s.anchor = {r.left, r.top}; break;
        case kHandleTop: dragged = {mx, r.top}; break;
        case kHandleRight: dragged = {r.right, my}; break;
        case kHandleBottom: dragged = {mx, r.bottom}; break;
        default: dragged = {r.left, my}; break;
        }
        s.corner = (handle & kHandleCorners) != 0;
        MoveCursorTo(view, dragged);
        s.last = dragged;
        s.startView = *rect;
        s.startLabel = LabelRectOf(rec);
        s.rotation = rec.rotation;
        if (IsBarcodeKind(rec.kind)) s.startHeight = rec.kd.barcode.barHeight;
        if (s.corner) s.ratio = AspectRatio(s.startLabel);
        x = s.last.x;
        y = s.last.y;
    }
    x = std::clamp<int>(x, s.limits.left, s.limits.right);
    y = std::clamp<int>(y, s.limits.top, s.limits.bottom);
    int dx = x - s.last.x, dy = y - s.last.y;
    const bool free = tg::IsFreeAngle(s.rotation);
    const int rot = s.rotation & 3;
    bool moveCursor = false;
    if (IsBarcodeKind(rec.kind) && rec.kd.barcode.textAlignment == 0 && !free) {
        const bool widthHandle = QuarterTurned(rot) ? (handle == kHandleTop || handle == kHandleBottom)
                                                    : (handle == kHandleLeft || handle == kHandleRight);
        s.widthMode = widthHandle;
        if (QuarterTurned(rot) == widthHandle) dx = 0;
        else dy = 0;
    } else if (IsTextKind(rec.kind) && rec.kd.text.alignment != kAlignLeft && !(rec.kd.text.flags & kTextFixedSize) &&
               !free) {
        if (QuarterTurned(rot)) dx = 0;
        else dy = 0;
    } else if (KeepsAspect(rec.kind) && s.corner) {
        const int newX = s.last.x + dx;
        const int ratio = (handle == kHandleTopRight || handle == kHandleBottomLeft) ? -s.ratio : s.ratio;
        const int newY = ((newX - s.anchor.x) * ratio + s.anchor.y * kPerMille) / kPerMille;
        dy = newY - s.last.y;
        moveCursor = true;
    } else if (rec.kind == tg::kKindLine && s.corner) {
        if (QuarterTurned(rot)) dx = 0;
        else dy = 0;
        moveCursor = true;
    }
    if (phase == 2 && !dx && !dy) return 0;
    if (phase != 1) DrawDottedRect(view, *rect);
    RECT& r = *rect;
    if (handle & (kHandleTopLeft | kHandleBottomLeft | kHandleLeft)) r.left += dx;
    if (handle & (kHandleTopRight | kHandleBottomRight | kHandleRight)) r.right += dx;
    if (handle & (kHandleTopLeft | kHandleTopRight | kHandleTop)) r.top += dy;
    if (handle & (kHandleBottomLeft | kHandleBottomRight | kHandleBottom)) r.bottom += dy;
    if (phase != 3) DrawDottedRect(view, r);
    if (phase == 2) {
        RECT size{};
        DeviceToLabel(&size, &r);
        DragStatus().ResizedTo(std::abs(size.right - size.left), std::abs(size.bottom - size.top));
    }
    s.last = POINT{s.last.x + dx, s.last.y + dy};
    if (moveCursor && phase == 2) MoveCursorTo(view, s.last);
    if (phase != 3) return 0;

    RECT dragged{};
    DeviceToLabel(&dragged, &r);
    // The edges the handle did not drag keep their label units: converting
    // them back from pixels would shift them by the rounding.
    const RECT& start = s.startLabel;
    if (!(handle & (kHandleTopLeft | kHandleBottomLeft | kHandleLeft))) dragged.left = start.left;
    if (!(handle & (kHandleTopRight | kHandleBottomRight | kHandleRight))) dragged.right = start.right;
    if (!(handle & (kHandleTopLeft | kHandleTopRight | kHandleTop))) dragged.top = start.top;
    if (!(handle & (kHandleBottomLeft | kHandleBottomRight | kHandleBottom))) dragged.bottom = start.bottom;
    r = Normalised(r);
    if (EqualRect(&r, &s.startView)) return 0;
    RECT n = Normalised(dragged);
    if (KeepsAspect(rec.kind) && s.corner) n.bottom = n.top + HeightForRatio(n.right - n.left, s.ratio);
    tg::ModelState& m = tg::Model();
    tg::FieldRecord* live = tg::FieldTableLock(m.table);
    if (!live) {
        tg::FieldTableUnlock(m.table);
        return 0;
    }
    tg::FieldRecord& f = live[index];
    auto store = [&f](const RECT& to) {
        f.left = to.left;
        f.top = to.top;
        f.right = to.right;
        f.bottom = to.bottom;
    };
    const bool leftText = IsTextKind(f.kind) && f.kd.text.alignment == kAlignLeft;
    const bool scaledMulti = f.kind == tg::kKindMultiText && !free && tg::CheckDbMultiText(f.kd);
    const bool later = (f.kind == tg::kKindText && leftText) || f.kind == tg::kKindCounterText || IsBarcodeKind(f.kind) ||
                       scaledMulti;
    if (!later) store(n);
    const RECT old = s.startLabel;
    const bool turned = QuarterTurned(rot);
    const int oldAlong = turned ? old.bottom - old.top + 1 : old.right - old.left + 1;
    const int oldAcross = turned ? old.right - old.left + 1 : old.bottom - old.top + 1;
    const int newAlong = turned ? n.bottom - n.top + 1 : n.right - n.left + 1;
    const int newAcross = turned ? n.right - n.left + 1 : n.bottom - n.top + 1;
    int changed = 1;
    if (IsTextKind(f.kind) && !free) {
        if (tg::TextRectFollowsContent(f.kd)) {
            const int font = f.kd.text.fontNumber;
            int width = FontWidthToUnits(f.kd.text.widthSize);
            const int height = FontHeightToUnits(f.kd.text.heightSize);
            if (width == 0) width = height * kDefaultWidthPercent / 100;
            f.kd.text.widthSize = MakeSizeWord(MulDiv(width, newAlong, oldAlong), rot, font, false);
            f.kd.text.heightSize = MakeSizeWord(MulDiv(height, newAcross, oldAcross), rot, font, true);
            FitResizedTextSizes(f);
        }
        RECT sized{n.left, n.top, f.right, f.bottom};
        SetRectSizeRotated(sized, newAlong, newAcross, rot);
        store(sized);
    } else if (scaledMulti) {
        tg::MultiTextKindData& t = f.kd.multi;
        int width = FontWidthToUnits(t.widthSize);
        const int height = FontHeightToUnits(t.heightSize);
        if (width == 0) width = height * kDefaultWidthPercent / 100;
        t.widthSize = MakeSizeWord(MulDiv(width, newAlong, oldAlong), rot, t.fontNumber, false);
        t.heightSize = MakeSizeWord(MulDiv(height, newAcross, oldAcross), rot, t.fontNumber, true);
        FitResizedMultiTextSizes(f);
        RECT sized{n.left, n.top, f.right, f.bottom};
        SetRectSizeRotated(sized, newAlong, newAcross, rot);
        store(sized);
    } else if (IsBarcodeKind(f.kind)) {
        if (newAcross != oldAcross && !s.widthMode) {
            if (FitBarHeight(f, newAcross, oldAcross)) {
                if (f.kd.barcode.barType == BC_RSS) {
                    if (f.kd.barcode.barHeight != s.startHeight)
                        store(RECT{n.left, n.top, n.right, n.top + (old.bottom - old.top) + (f.kd.barcode.barHeight - s.startHeight)});
                } else {
                    store(n);
                }
            } else {
                changed = 0;
            }
        } else if (s.widthMode && newAlong != oldAlong && f.kd.barcode.textAlignment == 0) {
            const int code = f.kd.barcode.moduleWidth;
            int next = ScaledModuleIndex(code - tg::kWidthIdBase, newAlong - oldAlong, oldAlong);
            next = std::clamp(tg::NextEnabledSizeStep(f.kd, next, (newAlong > oldAlong) ? 1 : -1), kMinModuleIndex,
                              kMaxModuleIndex);
            f.kd.barcode.moduleWidth = static_cast<std::uint16_t>(tg::kWidthIdBase + next);
            int side = 0;
            if (turned) side = handle == kHandleTop ? 3 : 1;
            else side = handle == kHandleLeft ? 2 : 0;
            RECT sized = old;
            SetBarcodeRectWidth(f.kd, side, sized);
            if (f.kd.barcode.barType == BC_RSS) sized.bottom = sized.top + Measure().FieldHeight(f.kd);
            store(sized);
        } else {
            changed = 0;
        }
    } else if (f.kind == tg::kKindLine) {
        const int thickness = std::max(1, turned ? static_cast<int>(n.right - n.left) : static_cast<int>(n.bottom - n.top));
        const std::uint16_t word = static_cast<std::uint16_t>(thickness);
        std::memcpy(&f.kd.shape.params15[0], &word, sizeof word);
    } else if (IsTextKind(f.kind) && later) {
        changed = 0;  // a left-aligned text at a free angle keeps the size of its turned text
    }
    const RECT now = LabelRectOf(f);
    tg::FieldTableUnlock(m.table);
    RECT both{};
    const RECT a = Normalised(old), b = Normalised(now);
    UnionRect(&both, &a, &b);
    InvalidateFieldRectWide(view, both, true);
    *rect = ToView(now);
    return changed;
}

}  // namespace tgview
