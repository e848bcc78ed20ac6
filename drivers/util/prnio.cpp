// PrnIOfunction: the instance table and the reading of a call record.
#include "tg_driver_entry.h"

namespace tgdrv {
namespace {

// An instance as the host holds it: a locked DriverInstance block.
struct InstanceBlock {
    HGLOBAL self;
    DriverEntry* entry;
};

int I(tg::PtrWord w) { return PrnIntFromWord(w); }
int U16(tg::PtrWord w) { return PrnIntFromWord(w) & 0xFFFF; }
int U8(tg::PtrWord w) { return PrnIntFromWord(w) & 0xFF; }
template <class T> T* P(tg::PtrWord w) { return PrnPtrFromWord<T>(w); }
template <class H> H Handle(tg::PtrWord w) { return reinterpret_cast<H>(w); }

}  // namespace

InstanceTable::~InstanceTable() {
    for (auto& e : entries_) FreeDriverInstance(P<void>(e.first));
}

int InstanceTable::Create(PrnIORecord& record, std::unique_ptr<DriverEntry> entry) {
    if (!entry) return 0;
    auto* block = static_cast<InstanceBlock*>(CreateDriverInstance(sizeof(InstanceBlock)));
    if (!block) return 0;
    block->entry = entry.get();
    const tg::PtrWord key = PrnWordFromPtr(block);
    std::lock_guard<std::mutex> guard(lock_);
    entries_[key] = std::move(entry);
    record.instance = key;
    return 1;
}

int InstanceTable::Free(const PrnIORecord& record) {
    std::unique_ptr<DriverEntry> entry;
    {
        std::lock_guard<std::mutex> guard(lock_);
        auto it = entries_.find(record.instance);
        if (it == entries_.end()) return 0;
        entry = std::move(it->second);
        entries_.erase(it);
    }
    entry.reset();
    FreeDriverInstance(P<void>(record.instance));
    return 1;
}

DriverEntry* InstanceTable::Find(tg::PtrWord instance) {
    std::lock_guard<std::mutex> guard(lock_);
    auto it = entries_.find(instance);
    return it == entries_.end() ? nullptr : it->second.get();
}

std::intptr_t PrnIODispatch(DriverEntry& d, const PrnIORecord& r) {
    const tg::PtrWord* a = r.args;
    switch (static_cast<int>(r.command)) {
    case PIO_START_PRINT_LABEL:
        return d.StartPrintLabel(P<const char>(a[0]), P<const char>(a[1]), U16(a[2]), I(a[3]), I(a[4]), U8(a[5]),
                                 U8(a[6]), U8(a[7]), U16(a[8]));
    case PIO_NEXT_LABEL:
        d.NextLabel();
        return 1;
    // The end's own answer: 0 when the job was cut short, so that the host
    // does not count it as printed.
    case PIO_END_PRINT_LABEL: return d.EndPrintLabel(U16(a[0]));
    case PIO_BITBLT: return d.BitBlt(I(a[0]), I(a[1]), Handle<HBITMAP>(a[2]));
    case PIO_BARCODE:
        return d.BarCode(P<RECT>(a[0]), I(a[1]), I(a[2]), I(a[3]), I(a[4]), I(a[5]), I(a[6]), P<const char>(a[7]),
                         a[8]);
    case PIO_TEXT:
        return d.Text(P<RECT>(a[0]), P<const char>(a[1]), I(a[2]), I(a[3]), I(a[4]), I(a[5]), I(a[6]), I(a[7]),
                      I(a[8]), Handle<HDC>(a[9]));
    case PIO_RECTANGLE: return d.Rectangle(P<RECT>(a[0]), I(a[1]));
    case PIO_LINE: return d.Line(P<RECT>(a[0]), I(a[1]), I(a[2]));
    case PIO_CIRCLE: return d.Circle(P<RECT>(a[0]), I(a[1]), I(a[3]), I(a[4]), I(a[5]));
    case PIO_GET_PRINTER_NAME: return d.Query(a[0], I(a[1]));
    case PIO_ACTUAL_TO_PRINTER: return a[0] && a[1] ? d.ActualToPrinter(P<RECT>(a[0]), P<const RECT>(a[1])) : 0;
    case PIO_PRINTER_TO_ACTUAL: return a[0] && a[1] ? d.PrinterToActual(P<RECT>(a[0]), P<const RECT>(a[1])) : 0;
    case PIO_GET_PRINT_ORIGIN:
        return d.GetPrintOrigin(I(a[0]), I(a[1]), P<const RECT>(a[2]), P<LONG>(a[3]), P<LONG>(a[4]));
    case PIO_GET_BARCODE_WIDTH: return d.GetBarCodeWidth(I(a[0]), I(a[1]), I(a[2]), I(a[3]), P<const char>(a[4]));
    case PIO_GET_BARCODE_HEIGHT: return d.GetBarCodeHeight(I(a[0]), I(a[1]), P<const RECT>(a[2]));
    case PIO_FIELD_CHAR_STEP:
        return d.FieldCharStep(Handle<HDC>(a[0]), I(a[1]), I(a[2]), I(a[3]), I(a[4]), P<SIZE>(a[5]),
                               P<const char>(a[6]), I(a[7]));
    case PIO_GET_PRINT_MAX_WIDTH: return d.GetPrintMaxWidth();
    case PIO_GET_PRINT_MAX_HEIGHT: return d.GetPrintMaxHeight();
    case PIO_FIELD_FONT:
        // The second argument is the value no driver reads.
        return reinterpret_cast<std::intptr_t>(
            d.FieldFont(Handle<HDC>(a[0]), I(a[2]), I(a[3]), I(a[4]), I(a[5]), I(a[6]), I(a[7])));
    case PIO_ENUM_FONTS: return d.EnumFonts(P<char>(a[0]), I(a[1]));
    default: return 0;
    }
}

std::intptr_t PrnIOCall(PrnIORecord* record, InstanceTable& table, std::unique_ptr<DriverEntry> (*newEntry)()) {
    if (!record) return 0;
    try {
        switch (static_cast<int>(record->command)) {
        case PIO_CREATE: return table.Create(*record, newEntry ? newEntry() : nullptr);
        case PIO_FREE: return table.Free(*record);
        default: {
            DriverEntry* entry = table.Find(record->instance);
            return entry ? PrnIODispatch(*entry, *record) : 0;
        }
        }
    } catch (...) {
        return 0;
    }
}

}  // namespace tgdrv
