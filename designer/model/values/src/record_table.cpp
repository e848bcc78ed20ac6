#include <windows.h>

#include <algorithm>
#include <cstring>

#include "tg_bytes.h"
#include "tg_common.h"
#include "tg_references.h"

namespace tg {
namespace {

constexpr size_t kSlotChars = 77;

bool IsTextKind(int kind) { return kind == kKindText || kind == kKindCounterText; }
bool IsBarcodeKind(int kind) { return kind == kKindBarcode || kind == kKindCounterBarcode; }
bool IsCounterKind(int kind) { return kind == kKindCounterText || kind == kKindCounterBarcode; }


// A string slot holds its text, or a reference to a global block with it.
std::string SlotText(const char* slot, size_t size) {
    if (HoldsLongValueRef(slot)) {
        HGLOBAL mem = GlobalFromKey(LongValueKey(slot));
        const char* p = mem ? static_cast<const char*>(GlobalLock(mem)) : nullptr;
        std::string s = p ? std::string(p, strnlen(p, GlobalSize(mem))) : "";
        if (p) GlobalUnlock(mem);
        return s;
    }
    return std::string(slot, strnlen(slot, size));
}

void WriteSlot(char* slot, size_t size, const std::string& text) {
    if (HoldsLongValueRef(slot)) FreeKeyedGlobal(LongValueKey(slot));
    std::memset(slot, 0, size);
    std::memcpy(slot, text.data(), std::min(text.size(), std::min(size - 1, kSlotChars)));
}

}  // namespace

std::string RecordContent::SourceName(const FieldRecord& r) {
    const char* head = r.kind == kKindText || r.kind == kKindCounterText ? r.kd.text.sourceHead : r.kd.barcode.sourceHead;
    return std::string(head, strnlen(head, 10));
}

RecordFieldTable::RecordFieldTable(FieldRecord* records, int count, RecordContent* content)
    : records_(records), count_(records ? count : 0), content_(content) {}

RecordContent& RecordFieldTable::Content() const {
    static RecordContent defaults;
    return content_ ? *content_ : defaults;
}

int RecordFieldTable::Count() const { return count_; }

bool RecordFieldTable::Read(int index, FieldView& out) const {
    if (index < 0 || index >= count_) return false;
    const FieldRecord& r = records_[index];
    out = FieldView{};
    out.inUse = r.inUse != 0;
    out.kind = r.kind;
    out.name = std::string(r.kd.common.name, strnlen(r.kd.common.name, sizeof r.kd.common.name));
    out.flags = r.kd.common.flags;
    if (IsTextKind(r.kind)) {
        const TextKindData& t = r.kd.text;
        out.marker = t.marker;
        out.value = SlotText(t.value, sizeof t.value);
        out.mask = SlotText(t.mask, sizeof t.mask);
        out.counter.groupSize = GetU16LE(t.sourceHead);
        out.counter.repeatMode = GetU16LE(t.sourceHead + 2);
        out.counter.stepSize = GetU16LE(t.sourceHead + 6);
        out.counter.direction = GetU16LE(t.sourceHead + 8);
        out.counter.labelNumber = t.counterLabelNumber;
        out.counter.options = t.options;
    } else if (IsBarcodeKind(r.kind)) {
        const BarcodeKindData& b = r.kd.barcode;
        out.marker = b.marker;
        out.value = SlotText(b.value, sizeof b.value);
        out.mask = SlotText(b.mask, sizeof b.mask);
        out.barType = b.barType;
        out.counter.groupSize = GetU16LE(b.sourceHead);
        out.counter.repeatMode = GetU16LE(b.sourceHead + 2);
        out.counter.stepSize = GetU16LE(b.sourceHead + 6);
        out.counter.direction = GetU16LE(b.sourceHead + 8);
        out.counter.labelNumber = b.counterLabelNumber;
        out.counter.options = b.counterOptions;
    } else if (r.kind == kKindCodablock) {
        out.marker = r.kd.codablock.marker;
        if (HGLOBAL mem = GlobalFromKey(r.longData)) {
            const char* p = static_cast<const char*>(GlobalLock(mem));
            if (p) out.value = std::string(p, strnlen(p, GlobalSize(mem)));
            GlobalUnlock(mem);
        }
    } else {
        return true;
    }
    if (out.marker == kSourceExpression && !IsCounterKind(r.kind)) out.source = Content().SourceName(r);
    out.start = Content().StartPosition(r);
    out.fixedLength = Content().FixedLength(r);
    return true;
}

void RecordFieldTable::WriteValue(int index, const std::string& value) {
    if (index < 0 || index >= count_) return;
    FieldRecord& r = records_[index];
    if (IsTextKind(r.kind)) WriteSlot(r.kd.text.value, sizeof r.kd.text.value, value);
    else if (IsBarcodeKind(r.kind)) WriteSlot(r.kd.barcode.value, sizeof r.kd.barcode.value, value);
}

void RecordFieldTable::WriteMask(int index, const std::string& mask) {
    if (index < 0 || index >= count_) return;
    FieldRecord& r = records_[index];
    if (IsTextKind(r.kind)) WriteSlot(r.kd.text.mask, sizeof r.kd.text.mask, mask);
    else if (IsBarcodeKind(r.kind)) WriteSlot(r.kd.barcode.mask, sizeof r.kd.barcode.mask, mask);
}

void RecordFieldTable::SetCounterLabelNumber(int index, int number) {
    if (index < 0 || index >= count_) return;
    FieldRecord& r = records_[index];
    if (r.kind == kKindCounterText) r.kd.text.counterLabelNumber = static_cast<std::uint16_t>(number);
    else if (r.kind == kKindCounterBarcode) r.kd.barcode.counterLabelNumber = static_cast<std::uint16_t>(number);
}

void RecordFieldTable::Lock() { Content().Lock(); }
void RecordFieldTable::Unlock() { Content().Unlock(); }
void RecordFieldTable::FieldChanged(int index, int mode) { Content().FieldChanged(index, mode); }

}  // namespace tg
