/*
 * Gets the picture of a bitmap field from a file: the file is read into a temporary field, whose
 * bitmap, palette and turn are carried over to the wanted field before the temporary one is
 * deleted. The field table stays locked while both records are in use.
 */
#include "print_services.h"

#include <cstring>
#include <string>

#include "tg_bitmap_rotate.h"
#include "tg_label_file.h"
#include "tg_model.h"
#include "tg_model_services.h"
#include "tg_picture_readers.h"
#include "tg_setup_sheet.h"
#include "tg_utils.h"

namespace tagdesk {

namespace {

constexpr int kTurnMask = 3;

// The appended field's picture turned as the field it goes to is turned.
void TurnAppendedPicture(tg::FieldRecord& appended, tg::FieldRecord& target, int rotation) {
    const auto word = static_cast<std::int16_t>(rotation);
    if (tg::IsFreeAngle(word)) {
        const tg::PictureKindData& p = appended.kd.picture;
        HBITMAP turned = tg::RotateBitmap(static_cast<HBITMAP>(tg::SlotToHandle(appended.longData)),
                                          tg::FreeAngleDegrees(word), p.paletteValid ? p.palette : 0);
        // On failure the target keeps the turned picture it had; the old one is deleted only once
        // its successor exists.
        if (!turned) return;
        if (target.cachedBitmap) DeleteObject(tg::SlotToHandle(target.cachedBitmap));
        target.cachedBitmap = tg::HandleToSlot(turned);
        return;
    }
    // Quarter turns change the appended field itself: a rotation of 3 turns it three times, 0 not
    // at all.
    for (int q = 0; q < (rotation & kTurnMask); ++q) tg::RotateFieldBitmap(appended);
}

}  // namespace

tg::PtrWord TagdeskPrintServices::ApplyPrinterEntry() {
    return static_cast<tg::PtrWord>(static_cast<std::intptr_t>(tgprint::ApplyPrinterEntry()));
}

HBITMAP TagdeskPrintServices::LoadFieldPicture(const char* file, int rotation, int index) {
    tg::ModelState& m = tg::Model();
    if (!file || !*file || index < 0 || index >= m.slotCount) return nullptr;
    char path[MAX_PATH] = {};
    if (std::strlen(file) >= sizeof path) return nullptr;
    std::strcpy(path, file);
    const std::string dir = tg::GetGraphicDirectory();
    // The 2 leaves room for a separator and the terminator: with MAX_PATH at 260, a directory of
    // 200 characters takes a file name of up to 57.
    if (dir.size() + std::strlen(file) + 2 >= sizeof path) return nullptr;
    tg::QualifyPath(path, dir.c_str());
    if (!tg::LoadGraphicFile(path, sink_)) return nullptr;
    const int added = m.lastAdded;
    tg::FieldRecord* t = tg::FieldTableLock(m.table);
    if (!t) return nullptr;
    if (added < 0 || added >= m.slotCount || added == index || t[added].kind != tg::kKindBitmap) {
        tg::FieldTableUnlock(m.table);
        return nullptr;
    }
    tg::FieldRecord& appended = t[added];
    tg::FieldRecord& target = t[index];
    // Turning comes before the palette moves, since a free angle reads the palette from the
    // appended record, and before longData is read, so that quarter turns show in the returned
    // bitmap.
    TurnAppendedPicture(appended, target, rotation);
    tg::PictureKindData& to = target.kd.picture;
    tg::PictureKindData& from = appended.kd.picture;
    if (to.paletteValid && to.palette) DeleteObject(tg::SlotToHandle(to.palette));
    to.paletteValid = from.paletteValid;
    to.palette = from.palette;
    from.paletteValid = 0;
    from.palette = 0;
    HBITMAP bitmap = static_cast<HBITMAP>(tg::SlotToHandle(appended.longData));
    // The field's header describes the bitmap it now gets.
    BITMAP bm{};
    if (GetObjectA(bitmap, sizeof bm, &bm)) {
        const tg::BitmapHeader32 header{bm.bmType, bm.bmWidth, bm.bmHeight, bm.bmWidthBytes, bm.bmPlanes,
                                        bm.bmBitsPixel, 0};
        std::memcpy(to.bitmapHeader, &header, sizeof to.bitmapHeader);
    }
    // Bitmap and palette have now left the record, so deleting the field cannot take them along;
    // the bitmap passes to the caller.
    appended.longData = 0;
    tg::FieldTableUnlock(m.table);
    tg::DeleteField(added);
    tg::ModelViewServices().RefreshFieldStatus();
    return bitmap;
}

}  // namespace tagdesk
