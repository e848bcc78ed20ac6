// The size steps of a barcode resized with the mouse.
#include <cstring>

#include "tg_dialog_services.h"
#include "tg_field_dialogs.h"

namespace tg {

int NextEnabledSizeStep(const KindData& barcode, int size, int direction) {
    FieldLayout& layout = FieldLayoutServices();
    const BarcodeKindData& b = barcode.barcode;
    if (!layout.BarAllowsOddWidth(b.barType, b.ratio) && (size & 1)) size += direction > 0 ? 1 : -1;
    if (b.asBitmap) return size;
    // The size menu is built from the barcode working attribute block.
    std::memcpy(&WorkingBlock(kKindBarcode), &barcode, sizeof barcode);
    auto enabled = [&](int s) { return layout.BarcodeSizeEnabled(s); };
    if (size >= 1 && size <= 40 && enabled(size)) return size;
    if (size >= 2) {
        for (int s = 40; s >= 1; --s)
            if (enabled(s)) return s;
    } else {
        for (int s = 1; s <= 40; ++s)
            if (enabled(s)) return s;
    }
    return size;
}

}  // namespace tg
