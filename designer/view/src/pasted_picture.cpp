#include "tg_pasted_picture.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "tg_bitmap_fields.h"
#include "tg_dither.h"
#include "tg_field_record.h"
#include "tg_label_file.h"
#include "tg_model.h"
#include "tg_view.h"
#include "tg_view_driver.h"

namespace tgview {

namespace {

RECT g_newFieldRect{};
PendingPicture g_pending;
// A pasted metafile without extents gets this size (label units).
constexpr int kMetafileDefaultSide = 300;
// Clipboard extents are in 0.01 mm, label units 0.1 mm.
constexpr int kMetafileExtentPerUnit = 10;

bool ShiftHeld() { return GetKeyState(VK_SHIFT) < 0; }

// The bitmap's dots as label units; a driver that measures in device units
// of its own (the Windows printer) is corrected by its own conversion.
RECT NaturalFieldRect(const BITMAP& bm) {
    const RECT dots{0, 0, bm.bmWidth, bm.bmHeight};
    RECT label = dots;
    tg::ViewDriverServices().PrinterToActual(&label, &dots);
    RECT device = label;
    tg::RectToDevice(&device);
    int w = label.right - label.left, h = label.bottom - label.top;
    const int dw = device.right - device.left, dh = device.bottom - device.top;
    if (dw > 0) w = MulDiv(w, w, dw);
    if (dh > 0) h = MulDiv(h, h, dh);
    const POINT at = VisibleOriginLabelPoint();
    return RECT{at.x, at.y, at.x + w, at.y + h};
}

// The bitmap stretched to the field's size in view pixels, in its format.
HBITMAP MakeScreenCopy(HBITMAP bitmap, const BITMAP& bm, const RECT& label) {
    RECT device{};
    LabelToDevice(&device, &label);
    const int w = std::max(1L, std::labs(device.right - device.left));
    const int h = std::max(1L, std::labs(device.bottom - device.top));
    if (w > tg::kPictureMaxSide || h > tg::kPictureMaxSide) return nullptr;
    HBITMAP copy = CreateBitmap(w, h, bm.bmPlanes, bm.bmBitsPixel, nullptr);
    if (!copy) return nullptr;
    HDC source = CreateCompatibleDC(nullptr);
    HDC target = CreateCompatibleDC(nullptr);
    bool drawn = false;
    if (source && target) {
        HGDIOBJ oldSource = SelectObject(source, bitmap);
        HGDIOBJ oldTarget = SelectObject(target, copy);
        SetStretchBltMode(target, COLORONCOLOR);
        drawn = StretchBlt(target, 0, 0, w, h, source, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY) != 0;
        SelectObject(target, oldTarget);
        SelectObject(source, oldSource);
    }
    if (source) DeleteDC(source);
    if (target) DeleteDC(target);
    if (!drawn) {
        DeleteObject(copy);
        return nullptr;
    }
    return copy;
}

}  // namespace

POINT VisibleOriginLabelPoint() {
    const ViewMapping& m = Mapping();
    const RECT corner{m.rulerWidth, m.rulerHeight, m.rulerWidth + 1, m.rulerHeight + 1};
    RECT label{};
    DeviceToLabel(&label, &corner);
    // A view that shows space left of or above the label puts the field at
    // the label's edge rather than off the label.
    return POINT{std::max(0L, label.left), std::max(0L, label.top)};
}

RECT NewFieldRect() { return g_newFieldRect; }

PendingPicture& Pending() { return g_pending; }

void ClearPendingPicture() {
    if (g_pending.owned) {
        if (g_pending.bitmap) DeleteObject(g_pending.bitmap);
        if (g_pending.palette) DeleteObject(g_pending.palette);
    }
    g_pending = PendingPicture{};
}

int SetPastedPicture(HBITMAP bitmap, const RECT* rect) {
    if (!tg::DitherStepOpen()) return CreateBitmapField(bitmap, rect);
    HPALETTE palette = tg::TakeCurrentPalette();
    ClearPendingPicture();
    g_pending = PendingPicture{bitmap, palette, true};
    return 1;
}

namespace {

// The clipboard's bitmap copied into a new one of its format; the clipboard
// keeps its own.
HBITMAP ClipboardBitmapCopy() {
    HBITMAP held = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP));
    BITMAP bm{};
    if (!held || !GetObjectA(held, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0) return nullptr;
    return StretchedCopy(held, SIZE{bm.bmWidth, bm.bmHeight}, bm.bmPlanes, bm.bmBitsPixel, nullptr, false, SRCCOPY,
                         COLORONCOLOR);
}

}  // namespace

int CreateBitmapField(HBITMAP bitmap, const RECT* rect) {
    // The clipboard's bitmap: 0 opens the clipboard here, -1 finds it open.
    const bool fromClipboard = !bitmap || bitmap == reinterpret_cast<HBITMAP>(static_cast<INT_PTR>(-1));
    const bool opened = !bitmap && OpenClipboard(nullptr);
    if (fromClipboard) {
        bitmap = (opened || bitmap) ? ClipboardBitmapCopy() : nullptr;
        if (opened) CloseClipboard();
        if (!bitmap) {
            if (HPALETTE left = tg::TakeCurrentPalette()) DeleteObject(left);
            return 0;
        }
        rect = nullptr;
    }
    HPALETTE palette = tg::TakeCurrentPalette();
    BITMAP bm{};
    if (!bitmap || !GetObjectA(bitmap, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0) {
        if (bitmap) DeleteObject(bitmap);
        if (palette) DeleteObject(palette);
        return 0;
    }
    tg::ModelState& model = tg::Model();
    RECT r{};
    if (rect) {
        r = *rect;
        g_newFieldRect = r;
    } else if (!ShiftHeld() || model.editedField < 0) {
        r = NaturalFieldRect(bm);
    } else {
        const tg::FieldRecord* t = tg::FieldTableLock(model.table);
        if (t && model.editedField < model.slotCount) {
            const tg::FieldRecord& edited = t[model.editedField];
            r = RECT{edited.left, edited.top, edited.right, edited.bottom};
        }
        if (t) tg::FieldTableUnlock(model.table);
    }
    HBITMAP screen = MakeScreenCopy(bitmap, bm, r);
    const bool mono = bm.bmPlanes * bm.bmBitsPixel < 2;
    if (!screen) {
        DeleteObject(bitmap);
        if (palette) DeleteObject(palette);
        return 0;
    }
    // The picture kind's template with this bitmap's own slots; the
    // template itself keeps no handle.
    tg::KindData kd = tg::WorkingBlock(tg::kKindBitmap);
    tg::PictureKindData& p = kd.picture;
    p.mapModeOrBitmap2 = tg::HandleToSlot(screen);
    const tg::BitmapHeader32 header{bm.bmType, bm.bmWidth, bm.bmHeight, bm.bmWidthBytes, bm.bmPlanes, bm.bmBitsPixel, 0};
    static_assert(sizeof header == sizeof p.bitmapHeader, "bitmap header");
    std::memcpy(p.bitmapHeader, &header, sizeof header);
    if (mono && palette) {
        DeleteObject(palette);
        palette = nullptr;
    }
    const tg::DitherSettings dither = tg::CurrentDitherSettings();
    p.ditherOptions = dither.flags;
    p.ditherValue = dither.brightness;
    p.paletteValid = palette ? 1 : 0;
    p.palette = palette ? tg::HandleToSlot(palette) : 0;
    const std::uint32_t slot = tg::HandleToSlot(bitmap);
    tg::AddField(r.left, r.top, r.right, r.bottom, &kd, tg::kKindBitmap, 0, slot, 0, 0);
    // The table could not grow when the last field added is not this one.
    const int last = model.lastAdded;
    const tg::FieldRecord* t = tg::FieldTableLock(model.table);
    const bool added = t && last >= 0 && last < model.slotCount && t[last].longData == slot;
    if (t) tg::FieldTableUnlock(model.table);
    if (!added) {
        DeleteObject(screen);
        DeleteObject(bitmap);
        if (palette) DeleteObject(palette);
        return 0;
    }
    return 1;
}

int PasteMetafilePicture() {
    if (!OpenClipboard(nullptr)) return 0;
    int made = 0;
    HGLOBAL held = GetClipboardData(CF_METAFILEPICT);
    const auto* picture = held ? static_cast<const METAFILEPICT*>(GlobalLock(held)) : nullptr;
    if (picture) {
        tg::ModelState& model = tg::Model();
        RECT r{};
        const tg::FieldRecord* t = nullptr;
        if (ShiftHeld() && model.editedField >= 0 && (t = tg::FieldTableLock(model.table)) != nullptr) {
            if (model.editedField < model.slotCount) {
                const tg::FieldRecord& edited = t[model.editedField];
                r = RECT{edited.left, edited.top, edited.right, edited.bottom};
            }
            tg::FieldTableUnlock(model.table);
        } else {
            const POINT at = VisibleOriginLabelPoint();
            const int w = picture->xExt > 0 ? picture->xExt / kMetafileExtentPerUnit : kMetafileDefaultSide;
            const int h = picture->yExt > 0 ? picture->yExt / kMetafileExtentPerUnit : kMetafileDefaultSide;
            r = RECT{at.x, at.y, at.x + std::max(1, w), at.y + std::max(1, h)};
        }
        HMETAFILE copy = picture->hMF ? CopyMetaFileA(picture->hMF, nullptr) : nullptr;
        if (copy) {
            tg::KindData kd = tg::WorkingBlock(tg::kKindPicture);
            kd.picture.mapModeOrBitmap2 = static_cast<std::uint32_t>(picture->mm);
            kd.picture.paletteValid = 0;
            kd.picture.palette = 0;
            const std::uint32_t slot = tg::HandleToSlot(copy);
            model.lastAdded = -1;
            tg::AddField(r.left, r.top, r.right, r.bottom, &kd, tg::kKindPicture, 0, slot, 0, 0);
            const int last = model.lastAdded;
            t = tg::FieldTableLock(model.table);
            made = t && last >= 0 && last < model.slotCount && t[last].longData == slot;
            if (t) tg::FieldTableUnlock(model.table);
            if (!made) DeleteMetaFile(copy);
        }
        GlobalUnlock(held);
    }
    CloseClipboard();
    return made;
}

}  // namespace tgview
