// A field's data set by name, as the command server's POKE asks: texts and
// barcodes are laid out again as their dialogs would, the model stores it.
#include <algorithm>
#include <cstring>

#include "tg_dialog_services.h"
#include "tg_field_dialogs.h"

namespace tg {

namespace {

void LayOutText(int& index, const FieldRecord& rec, const char* value) {
    const int kind = rec.kind;
    if (!*value || (kind == kKindText && (rec.kd.text.flags & 0x04))) return;  // fixed size keeps its place
    std::memcpy(&WorkingBlock(kind), &rec.kd, KindDataSize(kind));
    RECT r{};
    char font[13] = {};
    std::memcpy(font, rec.fontName, sizeof rec.fontName);
    int at = FieldLayoutServices().ApplyTextFieldToLabel(index, value, WorkingBlock(kind), rec.rotation, rec.noPrint,
                                                         &r, font);
    if (at >= 0) index = at;
}

void RebuildBarcode(int index, const FieldRecord& rec, const char* value) {
    if (!*value) return;
    const int kind = rec.kind;
    std::memcpy(&WorkingBlock(kind), &rec.kd, KindDataSize(kind));
    char old[79] = {};
    std::memcpy(old, rec.kd.barcode.value, sizeof rec.kd.barcode.value);
    FieldLayout& layout = FieldLayoutServices();
    if (layout.BarcodeContentChangesSize(rec.kd, old, value, rec.rotation)) {
        RECT r{};
        layout.BuildBarcodeField(index, value, WorkingBlock(kind), rec.rotation, rec.noPrint, &r);
    }
}

}  // namespace

int SetFieldDataByName(const char* name, const char* value) {
    ModelState& m = Model();
    int index = FindFieldByName(name);
    if (index < 0 || !value) return 0;
    FieldRecord* t = FieldTableLock(m.table);  // one undo step
    if (!t) return 0;
    const int savedSuppress = m.repaintSuppress;
    m.repaintSuppress = 1;
    const FieldRecord rec = t[index];
    switch (rec.kind) {
    case kKindText:
    case kKindCounterText: LayOutText(index, rec, value); break;
    case kKindBarcode:
    case kKindCounterBarcode: RebuildBarcode(index, rec, value); break;
    default: break;
    }
    const int changed = StoreFieldData(index, value);
    m.repaintSuppress = savedSuppress;
    if (changed) ShowChangedField(index);
    FieldTableUnlock(m.table);
    return changed;
}

int SetFieldValueAt(int index, const char* value) {
    ModelState& m = Model();
    if (index < 0 || index >= m.slotCount || !value) return 0;
    FieldRecord* t = FieldTableLock(m.table);
    if (!t) return 0;
    const int savedSuppress = m.repaintSuppress;
    m.repaintSuppress = 1;
    const FieldRecord rec = t[index];
    int changed = 0;
    if (rec.kind == kKindText || rec.kind == kKindCounterText || rec.kind == kKindBarcode ||
        rec.kind == kKindCounterBarcode) {
        if (rec.kind == kKindText || rec.kind == kKindCounterText) LayOutText(index, rec, value);
        else RebuildBarcode(index, rec, value);
        FieldRecord& now = FieldTableAddress()[index];
        if (HoldsLongValueRef(now.kd.text.value)) {
            StoreFieldData(index, value);
        } else {
            // The mask stays as the field has it: the value is the entry's.
            std::memset(now.kd.text.value, 0, sizeof now.kd.text.value);
            std::memcpy(now.kd.text.value, value, std::min(std::strlen(value), sizeof now.kd.text.value - 1));
        }
        changed = 1;
    }
    m.repaintSuppress = savedSuppress;
    if (changed) ShowChangedField(index);
    FieldTableUnlock(m.table);
    return changed;
}

}  // namespace tg
