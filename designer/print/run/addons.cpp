// EAN and UPC add-ons: a driver that prints an add-on together with its
// main code gets the add-on's digits with the main code, and the add-on
// field is then not output on its own.
#include <cstring>
#include <string>

#include "run_internal.h"
#include "tg_print_output.h"

namespace tgprint {
namespace {

constexpr char kAddOnPrefix = '>';

bool IsBarcodeKind(const tg::FieldRecord& f) {
    return f.inUse && (f.kind == tg::kKindBarcode || f.kind == tg::kKindCounterBarcode);
}

bool IsMainCodeType(int type) {
    return type == BC_EAN13 || type == BC_EAN8 || type == BC_UPCA || type == BC_UPCE;
}

bool IsAddOnType(int type) { return type == BC_ADDON2 || type == BC_ADDON5; }

// The first barcode field of the name whose type passes; -1.
template <class TypeTest>
int FindBarcodeNamed(const std::string& name, TypeTest wanted) {
    const tg::ModelState& m = tg::Model();
    if (!m.tablePtr || name.empty()) return -1;
    for (int i = 0; i < m.slotCount; ++i) {
        const tg::FieldRecord& f = m.tablePtr[i];
        if (IsBarcodeKind(f) && wanted(f.kd.barcode.barType) && Slot(f.kd.common.name) == name) return i;
    }
    return -1;
}

}  // namespace

int IsAddOnPrintedWithMainCode(int index) {
    const tg::ModelState& m = tg::Model();
    if (!m.tablePtr || index < 0 || index >= m.slotCount) return 0;
    const tg::FieldRecord& f = m.tablePtr[index];
    if (!IsBarcodeKind(f)) return 0;
    const tg::BarcodeKindData& b = f.kd.barcode;
    const std::string name = Slot(f.kd.common.name);
    const bool native = b.asBitmap == 0;
    if (IsMainCodeType(b.barType)) {
        if (!native || name.empty() || !Query(b.barType, DQ_PRINTER_COUNTER)) return 0;
        const int addOn = FindBarcodeNamed(kAddOnPrefix + name, IsAddOnType);
        if (addOn >= 0) {
            const std::string digits = Slot(m.tablePtr[addOn].kd.barcode.value);
            QueryPtr(digits.c_str(), DQ_ADDON_TEXT);
        }
        return 0;
    }
    if (!IsAddOnType(b.barType)) return 0;
    if (Query(0, DQ_REFUSES_UNLINKED_ADDON) != 0 || !Query(b.barType, DQ_PRINTER_COUNTER)) return 0;
    if (!native || name.size() < 2 || name[0] != kAddOnPrefix) return 0;
    return FindBarcodeNamed(name.substr(1), IsMainCodeType) >= 0 ? 1 : 0;
}

}  // namespace tgprint
