/*
 * Turns bitmaps and metafiles into label fields and holds a picture back while the dither step is
 * open. SetPastedPicture chooses between storing it in g_pending and calling CreateBitmapField,
 * which also accepts the clipboard's bitmap. PasteMetafilePicture handles the clipboard's
 * metafile. Both creators can place the picture over the edited field when Shift is held, and
 * otherwise use the top left of the visible label. Handles change owner on the way: once the field
 * is added they belong to it, and until then each failure path has to free them.
 */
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

// Holds one picture at a time; storing a new one first releases the old.
PendingPicture g_pending;
// A pasted metafile without extents gets this size (label units).
constexpr int kMetafileDefaultSide = 300;
// Clipboard extents are in 0.01 mm, label units 0.1 mm.
constexpr int kMetafileExtentPerUnit = 10;

// GetKeyState sets the top bit while the key is down, which makes the result negative.
bool ShiftHeld() { return GetKeyState(VK_SHIFT) < 0; }

// The bitmap's dots as label units; a driver that measures in device units
// of its own (the Windows printer) is corrected by its own conversion.
RECT NaturalFieldRect(const BITMAP& bm) {
    // The label rectangle starts out equal to the dots, so a driver that leaves it alone gives one
    // unit per dot.
    const RECT dots{0, 0, bm.bmWidth, bm.bmHeight};
    RECT label = dots;
    tg::ViewDriverServices().PrinterToActual(&label, &dots);
    RECT device = label;
    tg::RectToDevice(&device);
    int w = label.right - label.left, h = label.bottom - label.top;
    const int dw = device.right - device.left, dh = device.bottom - device.top;
    // Scales the size by its ratio to the device size: 400 units that come out as 800 device units
    // become 200. An empty device size leaves it as it is.
    if (dw > 0) w = MulDiv(w, w, dw);
    if (dh > 0) h = MulDiv(h, h, dh);
    const POINT at = VisibleOriginLabelPoint();
    return RECT{at.x, at.y, at.x + w, at.y + h};
}

}  // namespace

POINT VisibleOriginLabelPoint() {
    const ViewMapping& m = Mapping();
    // The pixel just past both rulers is the first that shows the label; a one-pixel rectangle
    // there is mapped back to label units.
    const RECT corner{m.rulerWidth, m.rulerHeight, m.rulerWidth + 1, m.rulerHeight + 1};
    RECT label{};
    DeviceToLabel(&label, &corner);
    // A view that shows space left of or above the label puts the field at
    // the label's edge rather than off the label.
    return POINT{std::max(0L, label.left), std::max(0L, label.top)};
}

PendingPicture& Pending() { return g_pending; }

// Handles are deleted only if the entry owns them; otherwise they are just forgotten. The entry
// ends up empty both ways.
void ClearPendingPicture() {
    if (g_pending.owned) {
        if (g_pending.bitmap) DeleteObject(g_pending.bitmap);
        if (g_pending.palette) DeleteObject(g_pending.palette);
    }
    g_pending = PendingPicture{};
}

// During the dither step the picture waits with its palette, owned by the pending entry, and rect
// is not kept.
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
    // Needs the clipboard open. Returns null if it holds no bitmap or one without a size.
    if (!held || !GetObjectA(held, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0) return nullptr;
    return StretchedCopy(held, SIZE{bm.bmWidth, bm.bmHeight}, bm.bmPlanes, bm.bmBitsPixel, nullptr, false, SRCCOPY,
                         COLORONCOLOR);
}

}  // namespace

// Takes over the bitmap and the current palette: a failure deletes both, so the caller must not
// use or free the bitmap afterwards.
int CreateBitmapField(HBITMAP bitmap, const RECT* rect) {
    // The clipboard's bitmap: 0 opens the clipboard here, -1 finds it open.
    const bool fromClipboard = !bitmap || bitmap == reinterpret_cast<HBITMAP>(static_cast<INT_PTR>(-1));
    const bool opened = !bitmap && OpenClipboard(nullptr);
    if (fromClipboard) {
        // With -1 the caller has opened the clipboard, so it is read but not closed here. If
        // opening it failed, there is nothing to copy.
        bitmap = (opened || bitmap) ? ClipboardBitmapCopy() : nullptr;
        if (opened) CloseClipboard();
        if (!bitmap) {
            // The palette is taken and deleted on failure too, so it does not stay behind for a
            // later picture.
            if (HPALETTE left = tg::TakeCurrentPalette()) DeleteObject(left);
            return 0;
        }
        // A clipboard picture ignores the caller's rectangle and is placed by the rules below.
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
    } else if (!ShiftHeld() || model.editedField < 0) {
        // The bitmap's natural size applies unless Shift is held while a field is being edited;
        // then the picture takes that field's rectangle.
        r = NaturalFieldRect(bm);
    } else {
        const tg::FieldRecord* t = tg::FieldTableLock(model.table);
        if (t && model.editedField < model.slotCount) {
            const tg::FieldRecord& edited = t[model.editedField];
            r = RECT{edited.left, edited.top, edited.right, edited.bottom};
        }
        if (t) tg::FieldTableUnlock(model.table);
    }
    // The picture kind's template with the current dither settings; the
    // template itself keeps no handle.
    tg::KindData kd = tg::WorkingBlock(tg::kKindBitmap);
    tg::PictureKindData& p = kd.picture;
    p.mapModeOrBitmap2 = 0;
    p.paletteValid = 0;
    p.palette = 0;
    const tg::DitherSettings dither = tg::CurrentDitherSettings();
    p.ditherOptions = dither.flags;
    p.ditherValue = dither.brightness;
    // A negative result means no field took the handles, so they are freed here. After success
    // they must not be.
    if (AppendBitmapField(bitmap, r, kd, 0, palette) < 0) {
        DeleteObject(bitmap);
        if (palette) DeleteObject(palette);
        return 0;
    }
    return 1;
}

// Returns 1 only when the new field is confirmed in the table. The clipboard is closed on each
// path after it was opened.
int PasteMetafilePicture() {
    if (!OpenClipboard(nullptr)) return 0;
    int made = 0;
    HGLOBAL held = GetClipboardData(CF_METAFILEPICT);
    const auto* picture = held ? static_cast<const METAFILEPICT*>(GlobalLock(held)) : nullptr;
    if (picture) {
        tg::ModelState& model = tg::Model();
        RECT r{};
        const tg::FieldRecord* t = nullptr;
        // The table is locked inside the condition, so a failed lock falls back to the default
        // placement.
        if (ShiftHeld() && model.editedField >= 0 && (t = tg::FieldTableLock(model.table)) != nullptr) {
            if (model.editedField < model.slotCount) {
                const tg::FieldRecord& edited = t[model.editedField];
                r = RECT{edited.left, edited.top, edited.right, edited.bottom};
            }
            tg::FieldTableUnlock(model.table);
        } else {
            const POINT at = VisibleOriginLabelPoint();
            // An extent of 5000 gives 500 label units, or 50 mm. Missing or negative extents use
            // the default side, and one below 10, which divides to 0, is raised to 1 below.
            const int w = picture->xExt > 0 ? picture->xExt / kMetafileExtentPerUnit : kMetafileDefaultSide;
            const int h = picture->yExt > 0 ? picture->yExt / kMetafileExtentPerUnit : kMetafileDefaultSide;
            r = RECT{at.x, at.y, at.x + std::max(1, w), at.y + std::max(1, h)};
        }
        // The clipboard keeps its metafile, so the field needs a copy of its own.
        HMETAFILE copy = picture->hMF ? CopyMetaFileA(picture->hMF, nullptr) : nullptr;
        if (copy) {
            tg::KindData kd = tg::WorkingBlock(tg::kKindPicture);
            kd.picture.mapModeOrBitmap2 = static_cast<std::uint32_t>(picture->mm);
            kd.picture.paletteValid = 0;
            kd.picture.palette = 0;
            const std::uint32_t slot = tg::HandleToSlot(copy);
            // AddField's outcome is read from lastAdded, so it is cleared first. Only a valid
            // index whose record holds this very handle counts as success; otherwise the copy is
            // deleted.
            model.lastAdded = -1;
            tg::AddField(r.left, r.top, r.right, r.bottom, &kd, tg::kKindPicture, 0, slot, 0, 0);
            const int last = model.lastAdded;
            t = tg::FieldTableLock(model.table);
            made = t && last >= 0 && last < model.slotCount && t[last].longData == slot;
            if (t) tg::FieldTableUnlock(model.table);
            if (!made) DeleteMetaFile(copy);
        }
        // picture points into the clipboard's memory, so it is released only after its last use
        // and before the clipboard closes.
        GlobalUnlock(held);
    }
    CloseClipboard();
    return made;
}

}  // namespace tgview
