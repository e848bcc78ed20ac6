/*
 * Turns metafile picture fields into bitmap fields and makes scaled or mirrored copies of bitmaps.
 * A conversion plays the metafile into a bitmap of the field's size in device pixels, appends that
 * as a new field, then moves the new record into the picture's slot so that the field keeps its
 * index. A bitmap belongs to the caller until a record has been added for it; after a failed
 * append the caller must still free it. Sizes are checked before a bitmap is created.
 */
#include "tg_bitmap_fields.h"

#include <cstdlib>
#include <cstring>

#include "tg_common.h"
#include "tg_field_editing.h"
#include "tg_label_file.h"
#include "tg_model.h"
#include "tg_view.h"
#include "view_internal.h"
#include "view_shell.h"

namespace tgview {

namespace {

// Wine makes bitmaps of any size and then faults drawing into them: the
// view makes none larger than this.
constexpr LONG kMaxBitmapSide = 16384;
// Limits the area as well as the sides: 16384 by 4096 is just allowed, 16384 by 16384 is not.
constexpr long long kMaxBitmapPixels = 64LL * 1024 * 1024;

// The mapping may run an axis backwards, which makes a difference negative, hence the absolute
// values.
SIZE ViewPixelSize(const RECT& label) {
    RECT device{};
    LabelToDevice(&device, &label);
    return SIZE{std::labs(device.right - device.left), std::labs(device.bottom - device.top)};
}

bool Makeable(SIZE s) {
    return s.cx > 0 && s.cy > 0 && s.cx <= kMaxBitmapSide && s.cy <= kMaxBitmapSide &&
           static_cast<long long>(s.cx) * s.cy <= kMaxBitmapPixels;
}

bool IsMono(const BITMAP& bm) { return bm.bmPlanes * bm.bmBitsPixel == 1; }

RECT LabelRect(const tg::FieldRecord& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

// The metafile played into a white bitmap of size under its mapping mode.
HBITMAP PlayPicture(HMETAFILE metafile, int mapMode, SIZE size, bool colour) {
    // An empty or oversized field ends here with null. Otherwise the caller owns the bitmap
    // returned.
    if (!Makeable(size)) return nullptr;
    HWND window = shell::MainWindow();
    HDC screen = GetDC(window);
    HDC memory = screen ? CreateCompatibleDC(screen) : nullptr;
    HBITMAP bitmap = nullptr;
    // A new memory DC holds a one-bit bitmap, so a bitmap compatible with it is monochrome; the
    // screen DC gives a colour one.
    if (memory) bitmap = CreateCompatibleBitmap(colour ? screen : memory, size.cx, size.cy);
    if (screen) ReleaseDC(window, screen);
    if (!bitmap) {
        if (memory) DeleteDC(memory);
        return nullptr;
    }
    HGDIOBJ old = SelectObject(memory, bitmap);
    // A new bitmap's contents are undefined, so it is whitened first, while the DC still counts in
    // pixels.
    PatBlt(memory, 0, 0, size.cx + 1, size.cy + 1, WHITENESS);
    SetMapMode(memory, mapMode ? mapMode : MM_TEXT);
    // In these two modes the metafile's drawing is scaled to the viewport, so the viewport is
    // given the bitmap's size.
    if (mapMode == MM_ISOTROPIC || mapMode == MM_ANISOTROPIC) SetViewportExtEx(memory, size.cx, size.cy, nullptr);
    PlayMetaFile(memory, metafile);
    SelectObject(memory, old);
    DeleteDC(memory);
    return bitmap;
}

}  // namespace

// The source stays the caller's, and so does the copy returned. The source must not be selected
// into another DC, or selecting it here fails and the result is null.
HBITMAP StretchedCopy(HBITMAP source, SIZE size, WORD planes, WORD bitsPixel, HPALETTE palette, bool mirror,
                      DWORD rop, int stretchMode) {
    BITMAP bm{};
    if (!source || !GetObjectA(source, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0 || !Makeable(size))
        return nullptr;
    HBITMAP copy = CreateBitmap(size.cx, size.cy, planes, bitsPixel, nullptr);
    HDC from = CreateCompatibleDC(nullptr), to = CreateCompatibleDC(nullptr);
    HGDIOBJ oldFrom = from ? SelectObject(from, source) : nullptr;
    HGDIOBJ oldTo = copy && to ? SelectObject(to, copy) : nullptr;
    bool drawn = false;
    if (oldFrom && oldTo) {
        HPALETTE oldPalette = nullptr;
        if (palette && planes * bitsPixel > 1) {
            oldPalette = SelectPalette(to, palette, FALSE);
            RealizePalette(to);
        }
        if (stretchMode) SetStretchBltMode(to, stretchMode);
        // When a colour source is copied to a monochrome bitmap, pixels of the source DC's
        // background colour become white and the rest black.
        SetBkColor(from, RGB(255, 255, 255));
        // A rop that combines source and destination needs a known ground; SRCAND over white, for
        // example, gives the source itself.
        PatBlt(to, 0, 0, size.cx, size.cy, WHITENESS);
        // A negative width draws from right to left: for 100 pixels it starts at 99 and ends at 0.
        const int x = mirror ? size.cx - 1 : 0, w = mirror ? -size.cx : size.cx;
        drawn = StretchBlt(to, x, 0, w, size.cy, from, 0, 0, bm.bmWidth, bm.bmHeight, rop) != FALSE;
        if (oldPalette) SelectPalette(to, oldPalette, FALSE);
    }
    // The bitmaps are selected out before the DCs go, so that the copy can be deleted or handed
    // on.
    if (oldTo) SelectObject(to, oldTo);
    if (oldFrom) SelectObject(from, oldFrom);
    if (to) DeleteDC(to);
    if (from) DeleteDC(from);
    if (!drawn && copy) {
        DeleteObject(copy);
        copy = nullptr;
    }
    return copy;
}

// Returns the new field's index, or -1 with bitmap and palette still the caller's. On success the
// record holds the bitmap handle.
int AppendBitmapField(HBITMAP bitmap, const RECT& rect, const tg::KindData& attributes, std::uint8_t noPrint,
                      HPALETTE palette) {
    BITMAP bm{};
    if (!bitmap || !GetObjectA(bitmap, sizeof bm, &bm)) return -1;
    const bool mono = IsMono(bm);
    tg::KindData kd = attributes;
    tg::PictureKindData& p = kd.picture;
    // The view paints the field from its own bitmap: the record's second
    // bitmap slot stays empty.
    p.mapModeOrBitmap2 = 0;
    const tg::BitmapHeader32 header{bm.bmType, bm.bmWidth, bm.bmHeight, bm.bmWidthBytes, bm.bmPlanes,
                                    bm.bmBitsPixel, 0};
    static_assert(sizeof header == sizeof p.bitmapHeader, "the stored bitmap header");
    std::memcpy(p.bitmapHeader, &header, sizeof header);
    p.paletteValid = !mono && palette ? 1 : 0;
    p.palette = p.paletteValid ? tg::HandleToSlot(palette) : 0;
    tg::ModelState& m = tg::Model();
    // Preset so that an AddField that adds nothing can be told from one that does.
    m.lastAdded = -1;
    tg::AddField(rect.left, rect.top, rect.right, rect.bottom, &kd, tg::kKindBitmap, 0, tg::HandleToSlot(bitmap),
                 noPrint, 0);
    if (m.lastAdded < 0) return -1;
    // The record of a monochrome bitmap does not refer to the palette, so it is freed here, once
    // the field exists.
    if (mono && palette) DeleteObject(palette);
    return m.lastAdded;
}

bool ConvertPictureToBitmap(int index) {
    tg::ModelState& m = tg::Model();
    const tg::FieldRecord* t = m.table ? tg::FieldTableAddress() : nullptr;
    if (!t || index < 0 || index >= m.slotCount || !t[index].inUse || t[index].kind != tg::kKindPicture) return false;
    // A copy, because the slot is overwritten below while the picture's values are still needed.
    const tg::FieldRecord picture = t[index];
    HMETAFILE metafile = static_cast<HMETAFILE>(tg::SlotToHandle(picture.longData));
    if (!metafile) return false;
    const RECT rect = LabelRect(picture);
    HBITMAP bitmap = PlayPicture(metafile, static_cast<int>(picture.kd.picture.mapModeOrBitmap2),
                                 ViewPixelSize(rect), DriverPrintsColourBitmaps());
    if (!bitmap) return false;

    // The field stays selected: its index and rectangle do not change.
    const tg::Selection selection = m.selection;
    if (selection.count) HideSelectionMarks();
    tg::FieldTableLock(m.table);
    // The bitmap keeps the picture's name, flags, colour and source.
    tg::KindData attributes = picture.kd;
    // In a picture this slot holds the mapping mode; in a bitmap field it would be read as a
    // second bitmap.
    attributes.picture.mapModeOrBitmap2 = 0;
    attributes.picture.paletteValid = 0;
    attributes.picture.palette = 0;
    const int added = AppendBitmapField(bitmap, rect, attributes, picture.noPrint, nullptr);
    // The table address is fetched again after the append rather than reusing t.
    tg::FieldRecord* live = added >= 0 ? tg::FieldTableAddress() : nullptr;
    if (live) {
        // The new record takes the picture's slot and its own is zeroed, so that one field refers
        // to the bitmap. With 5 slots and the new field at index 5, the count goes to 6 and back
        // to 5; a reused slot in the middle leaves it alone.
        live[index] = live[added];
        std::memset(&live[added], 0, sizeof live[added]);
        if (added == m.slotCount - 1) --m.slotCount;
        m.lastAdded = index;
        // Deleted once the picture's record has been replaced and no longer refers to it.
        DeleteMetaFile(metafile);
    } else if (added < 0) {
        DeleteObject(bitmap);
    }
    tg::FieldTableUnlock(m.table);
    // Put back before the marks are shown, so that they are drawn for the same fields as before.
    m.selection = selection;
    if (selection.count) ShowSelectionMarks();
    return live != nullptr;
}

}  // namespace tgview
