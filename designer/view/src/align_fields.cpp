// The align commands, and add-on barcodes placed beside their EAN or UPC
// symbol whenever one of them moves or changes.
#include <algorithm>
#include <cstring>
#include <string>

#include "editing_internal.h"
#include "tg_barcode_rules.h"
#include "tg_driver_contract.h"
#include "tg_model.h"
#include "tg_settings.h"
#include "tg_shell_res.h"
#include "tg_view.h"

namespace tgview {

using namespace edit;

namespace edit {

// The value may fill its array without a closing zero, so strnlen bounds the copy. kd goes to the
// driver by address, so it must stay alive and unmoved for the whole call.
int BarcodeMeasure::Width(const tg::KindData& kd, int rotation) {
    const tg::BarcodeKindData& b = kd.barcode;
    const std::string value(b.value, strnlen(b.value, sizeof b.value));
    Driver().Query(reinterpret_cast<tg::PtrWord>(&kd), DQ_SET_FIELD);
    return tg::CalcBarcodeWidth(tg::BarTypeToDriverType(b.barType), b.ratio, b.moduleWidth,
                                static_cast<int>(value.size()), value, b.asBitmap, kd, rotation);
}

int BarcodeMeasure::FieldHeight(const tg::KindData& kd) { return tg::CalcBarcodeFieldSize(kd); }

namespace {
BarcodeMeasure g_defaultMeasure;
// Never null: SetBarcodeMeasure puts the default back when it is given null.
BarcodeMeasure* g_measure = &g_defaultMeasure;
}  // namespace

BarcodeMeasure& Measure() { return *g_measure; }

}  // namespace edit

// The pointer is kept, not copied or owned, so the caller's object must outlive its use here.
// Passing null before destroying it restores the default.
void SetBarcodeMeasure(edit::BarcodeMeasure* measure) { edit::g_measure = measure ? measure : &edit::g_defaultMeasure; }

namespace {

// A gap of nine modules separates an add-on from its symbol.
constexpr int kAddOnGapModules = 9;
// Modules across an EAN-8, a UPC-E and the other main symbols.
constexpr int kEan8Modules = 67, kUpcEModules = 48, kEan13Modules = 95;

// IntersectRect reports no overlap for an empty rectangle, so a side of zero length is widened to
// one unit first. A rectangle with left and right both 100 is tested as 100 to 101 and can still
// meet a symbol lying over it. Rectangles that merely share an edge do not meet.
bool Meets(const RECT& a, const RECT& b) {
    RECT x = Normalised(a), y = Normalised(b), out{};
    if (x.right == x.left) ++x.right;
    if (x.bottom == x.top) ++x.bottom;
    if (y.right == y.left) ++y.right;
    if (y.bottom == y.top) ++y.bottom;
    return IntersectRect(&out, &x, &y) != 0;
}

// At rotations 1 and 3 a symbol's length runs down the label, so width and height change roles.
bool QuarterTurn(int rotation) { return rotation == 1 || rotation == 3; }

std::string NameOf(const tg::BarcodeKindData& b) { return std::string(b.name, strnlen(b.name, sizeof b.name)); }

}  // namespace

// Repaints both the old and the new place, so the old rectangle is taken before the record
// changes. A zero move returns early and leaves the label unmarked.
void OffsetFieldRectBy(tg::FieldRecord& record, int dx, int dy, int index) {
    if (!dx && !dy) return;
    const RECT before = LabelRectOf(record);
    record.left += dx;
    record.right += dx;
    record.top += dy;
    record.bottom += dy;
    RepaintMovedField(index, before, LabelRectOf(record));
    MarkLabelChanged();
}

// The edge commands line the fields up with the reference field, which itself stays put. The
// centre commands use the rectangle of the whole selection instead, and there the reference moves
// like the others.
void AlignSelectedFields(HWND view, int command, const std::vector<int>& list, int reference) {
    tg::ModelState& m = tg::Model();
    tg::FieldRecord* t = tg::FieldTableLock(m.table);
    if (!t || reference < 0 || reference >= m.slotCount) {
        tg::FieldTableUnlock(m.table);
        return;
    }
    const bool centring = command == CMD_ALIGN_HCENTER || command == CMD_ALIGN_VCENTER;
    // Taken before the selection count is cleared and before any field moves, so each field is
    // aligned to the same fixed rectangle.
    const RECT ref = centring ? GetSelectionLabelRect() : LabelRectOf(t[reference]);
    const int kept = m.selection.count;
    // Code called while the fields move sees no selection; the count comes back before the frame
    // is worked out again.
    m.selection.count = 0;
    for (int i : list) {
        if (i < 0 || i >= m.slotCount || !t[i].inUse || (i == reference && !centring)) continue;
        tg::FieldRecord& r = t[i];
        int dx = 0, dy = 0;
        switch (command) {
        case CMD_ALIGN_LEFT: dx = ref.left - r.left; break;
        case CMD_ALIGN_TOP: dy = ref.top - r.top; break;
        case CMD_ALIGN_RIGHT: dx = ref.right - r.right; break;
        case CMD_ALIGN_BOTTOM: dy = ref.bottom - r.bottom; break;
        // Both halves round up. With ref from 100 to 300 and a field from 120 to 170, dx is 100 +
        // 100 - 25 - 120 = 55, which puts the field at 175 to 225.
        case CMD_ALIGN_HCENTER: dx = (ref.right - ref.left + 1) / 2 + ref.left - (r.right - r.left + 1) / 2 - r.left; break;
        case CMD_ALIGN_VCENTER: dy = (ref.bottom - ref.top + 1) / 2 + ref.top - (r.bottom - r.top + 1) / 2 - r.top; break;
        default: break;
        }
        OffsetFieldRectBy(r, dx, dy, i);
    }
    m.selection.count = kept;
    // The frame and the focused rectangle are derived from the moved records, so this has to
    // follow the loop and precede the unlock.
    Selecting().frame = SelectionFrameOfList(list);
    Selecting().focusedRect = ViewRectOf(t[reference]);
    tg::FieldTableUnlock(m.table);
    InvalidateSelectedFields(view);
}

// Divides the symbol's measured width by its module count, with the readable text switched off in
// a copy so that the record keeps its setting. The result is rounded down: an EAN-13 of 285 units
// gives 3, one of 250 gives 2, and one under 95 gives 0.
int EanModuleWidth(int type, const tg::FieldRecord& record) {
    tg::KindData kd = record.kd;
    tg::SetBarReadableText(kd.barcode, false);
    const int w = Measure().Width(kd, record.rotation & 3);
    switch (type) {
    case BC_EAN8: return w * 10 / kEan8Modules / 10;
    case BC_UPCE: return w * 10 / kUpcEModules / 10;
    default: return w * 10 / kEan13Modules / 10;
    }
}

// On entry rect is where to look for a main symbol; on success it holds the add-on's new place.
// The first main symbol in table order that meets rect is taken. A return of 0 leaves rect and the
// record as they were. Repainting is left to the caller.
int AttachAddOnBarcode(int index, RECT& rect) {
    tg::ModelState& m = tg::Model();
    tg::FieldRecord* t = tg::FieldTableLock(m.table);
    if (!t || index < 0 || index >= m.slotCount) {
        tg::FieldTableUnlock(m.table);
        return 0;
    }
    int main = -1;
    for (int i = 0; i < m.slotCount && main < 0; ++i) {
        const tg::FieldRecord& r = t[i];
        if (i != index && r.inUse && IsBarcodeKind(r.kind) && IsMainEanType(r.kd.barcode.barType) &&
            Meets(LabelRectOf(r), rect))
            main = i;
    }
    if (main < 0) {
        tg::FieldTableUnlock(m.table);
        return 0;
    }
    // The main symbol is a copy, so nothing below alters its record, while add refers to the live
    // one.
    tg::FieldRecord mainRec = t[main];
    tg::FieldRecord& add = t[index];
    RECT M = LabelRectOf(mainRec);
    const int mainType = mainRec.kd.barcode.barType;
    // For these UPC symbols the width is worked out anew, in M alone, and the add-on is placed
    // from that edge.
    if ((mainType == BC_UPCA || mainType == BC_UPCE) && tg::BarUpcCheckPos(mainRec.kd.barcode))
        SetBarcodeRectWidth(mainRec.kd, add.rotation & 3, M);
    tg::BarcodeKindData& b = add.kd.barcode;
    b.moduleWidth = mainRec.kd.barcode.moduleWidth;
    // Quiet zones are off while the width is measured and are put back afterwards. The check
    // position setting stays cleared.
    const std::uint8_t quiet = tg::BarQuietZones(b);
    tg::BarQuietZones(b) = 0;
    tg::BarUpcCheckPos(b) = 0;
    // Read before the rotation is replaced below, because the old rectangle still lies in the old
    // direction. An add-on that keeps its size uses this length; otherwise it is measured.
    int width = QuarterTurn(add.rotation) ? add.bottom - add.top : add.right - add.left;
    if (!tg::BarKeepsSize(b)) width = Measure().Width(add.kd, add.rotation & 3);
    tg::BarQuietZones(b) = quiet;
    add.rotation = mainRec.rotation;
    b.barHeight = mainRec.kd.barcode.barHeight;
    // A main symbol with quiet zones gets no extra gap. Otherwise a module width of 3 gives a gap
    // of 27 units.
    const int gap = tg::BarQuietZones(mainRec.kd.barcode) ? 0 : kAddOnGapModules * EanModuleWidth(mainType, mainRec);
    // The main symbol's size across its reading direction, which the add-on takes over so that the
    // two line up.
    const int across = QuarterTurn(mainRec.rotation) ? M.right - M.left : M.bottom - M.top;
    RECT n{};
    // The add-on follows the main symbol in reading direction: right of it unrotated, then below,
    // left and above for 1, 2 and 3. Unrotated, with M from 100 to 385, a gap of 27 and a width of
    // 60, it spans 412 to 472.
    switch (mainRec.rotation) {
    case 1: n = RECT{M.right - across, M.bottom + gap, M.right, M.bottom + gap + width}; break;
    case 2: n = RECT{M.left - gap - width, M.bottom - across, M.left - gap, M.bottom}; break;
    case 3: n = RECT{M.left, M.top - gap - width, M.left + across, M.top - gap}; break;
    default: n = RECT{M.right + gap, M.top, M.right + gap + width, M.top + across}; break;
    }
    add.left = n.left;
    add.top = n.top;
    add.right = n.right;
    add.bottom = n.bottom;
    rect = n;
    tg::FieldTableUnlock(m.table);
    return 1;
}

// Add-ons are tied to their main symbol by name: for a symbol named A they carry the name >A. The
// loop reads a copy of the table, so sizes and old places stay readable while the live records
// change.
void RealignAddOnBarcodes(int index) {
    const std::vector<tg::FieldRecord> t = Fields();
    if (index < 0 || index >= static_cast<int>(t.size())) return;
    const tg::FieldRecord& mainRec = t[index];
    if (!mainRec.inUse || !IsBarcodeKind(mainRec.kind) || !IsMainEanType(mainRec.kd.barcode.barType)) return;
    const std::string linkName = ">" + NameOf(mainRec.kd.barcode);
    for (int i = 0; i < static_cast<int>(t.size()); ++i) {
        const tg::FieldRecord& r = t[i];
        if (!r.inUse || !IsBarcodeKind(r.kind) || !IsAddOnType(r.kd.barcode.barType)) continue;
        if (NameOf(r.kd.barcode) != linkName) continue;
        const RECT old = LabelRectOf(r);
        // The add-on is first laid on the main symbol's top left corner at its present size, so
        // that AttachAddOnBarcode finds an overlap. It then moves it to its final place.
        RECT placed{mainRec.left, mainRec.top, mainRec.left + (r.right - r.left), mainRec.top + (r.bottom - r.top)};
        tg::ModelState& m = tg::Model();
        tg::FieldRecord* live = tg::FieldTableLock(m.table);
        if (live) {
            live[i].left = placed.left;
            live[i].top = placed.top;
            live[i].right = placed.right;
            live[i].bottom = placed.bottom;
        }
        // AttachAddOnBarcode takes and releases its own lock inside this one.
        const int attached = live ? AttachAddOnBarcode(i, placed) : 0;
        tg::FieldTableUnlock(m.table);
        if (attached) {
            InvalidateFieldRect(nullptr, placed, true);
            InvalidateFieldRect(nullptr, old, true);
        }
    }
}

// The barcode dialog's placement of a new or changed add-on named after
// its main symbol.
int PlaceNamedAddOn(int index) {
    // This copy still holds the old rectangle after the live record is overwritten, and the last
    // repaint needs it.
    const std::vector<tg::FieldRecord> t = Fields();
    if (index < 0 || index >= static_cast<int>(t.size())) return 0;
    const tg::FieldRecord& r = t[index];
    if (!r.inUse || !IsBarcodeKind(r.kind) || !IsAddOnType(r.kd.barcode.barType) || r.kd.barcode.name[0] != '>')
        return 0;
    // The leading > is skipped, so an add-on named >A looks for A.
    const int main = tg::FindEanFieldByName(NameOf(r.kd.barcode).c_str() + 1);
    if (main < 0) return 0;
    tg::ModelState& m = tg::Model();
    tg::FieldRecord* live = tg::FieldTableLock(m.table);
    int attached = 0;
    RECT placed{};
    if (live) {
        // Starts on top of the main symbol, as in RealignAddOnBarcodes, for the overlap search to
        // succeed.
        placed = RECT{t[main].left, t[main].top, t[main].left + (r.right - r.left), t[main].top + (r.bottom - r.top)};
        live[index].left = placed.left;
        live[index].top = placed.top;
        live[index].right = placed.right;
        live[index].bottom = placed.bottom;
        attached = AttachAddOnBarcode(index, placed);
    }
    tg::FieldTableUnlock(m.table);
    if (attached) {
        InvalidateFieldRect(nullptr, placed, true);
        InvalidateFieldRect(nullptr, LabelRectOf(r), true);
    }
    return attached;
}

}  // namespace tgview
