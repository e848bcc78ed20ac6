/*
 * Presents an array of field records through the table interface that the reference code reads and
 * writes. Reading turns one record into a fresh FieldView, choosing the union member by the
 * record's kind; simple texts and barcodes yield value, mask and counter settings, two-dimensional
 * symbols a marker and template, and composite kinds a list of parts. Writing goes back into the
 * record by the same kind tests, and kinds without the requested slot are left untouched. What the
 * record alone cannot answer, such as start position, locking and change notices, is passed to a
 * RecordContent, either the caller's or a shared default.
 */
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "tg_bytes.h"
#include "tg_common.h"
#include "tg_model.h"
#include "tg_references.h"
#include "tg_refresh.h"

namespace tg {
namespace {

bool IsTextKind(int kind) { return kind == kKindText || kind == kKindCounterText; }
bool IsBarcodeKind(int kind) { return kind == kKindBarcode || kind == kKindCounterBarcode; }
bool IsCounterKind(int kind) { return kind == kKindCounterText || kind == kKindCounterBarcode; }

std::string CountText(int v) { return std::to_string(v); }

// A signed decimal number with blanks around it; *ok 0 when it is none.
int ParseSignedNumber(const std::string& text, int* ok) {
    *ok = 0;
    size_t i = text.find_first_not_of(' ');
    if (i == std::string::npos) return 0;
    int sign = 1;
    if (text[i] == '-' || text[i] == '+') sign = text[i++] == '-' ? -1 : 1;
    long long v = 0;
    size_t digits = 0;
    // The loop stops once v reaches 0x7FFFFFFF, so v cannot overflow a long long. Any digit still
    // unread then counts as trailing text and the number is refused. 2147483647 is accepted,
    // 21474836470 is not, and " -12 " gives -12.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && v < 0x7FFFFFFF; ++i, ++digits) v = v * 10 + (text[i] - '0');
    if (!digits || text.find_first_not_of(' ', i) != std::string::npos || v > 0x7FFFFFFF) return 0;
    *ok = 1;
    return static_cast<int>(sign * v);
}

void SetTemplate(FieldView& out, unsigned marker, std::uint32_t expression) {
    out.marker = static_cast<char>(marker);
    out.templateText = FieldTextBlock(expression);
}

// Multi-line texts and symbols: marker and template; MaxiCode, stripe and
// RFID: their parts.
void ReadOtherKind(const FieldRecord& r, FieldView& out) {
    const KindData& kd = r.kd;
    switch (r.kind) {
    case kKindMultiText: SetTemplate(out, static_cast<unsigned char>(kd.multi.marker), kd.multi.expression); break;
    case kKindPdf417: SetTemplate(out, kd.pdf417.marker, kd.pdf417.expression); break;
    case kKindDataMatrix: SetTemplate(out, kd.dataMatrix.marker, kd.dataMatrix.expression); break;
    case kKindQrCode: SetTemplate(out, kd.qr.marker, kd.qr.expression); break;
    case kKindMaxiCode: {
        const MaxiCodeKindData& m = kd.maxi;
        // The order of these texts fixes the part numbers. A part's position in out.parts is later
        // handed back to WritePart, so it has to agree with the kMaxiPart constants used there.
        const std::string texts[kMaxiParts] = {FieldTextBlock(r.longData),
                                               std::string(m.postalCode, strnlen(m.postalCode, sizeof m.postalCode)),
                                               CountText(m.country), CountText(m.serviceClass)};
        for (int p = 0; p < kMaxiParts; ++p)
            out.parts.push_back({static_cast<char>(m.markers[p]), FieldSlotText(m.parts[p], sizeof m.parts[p]), texts[p]});
        break;
    }
    case kKindMagstripe: {
        const MagstripeKindData& m = kd.stripe;
        const std::string sources[kStripeTracks] = {FieldSlotText(m.track1, sizeof m.track1),
                                                    FieldSlotText(m.track2, sizeof m.track2),
                                                    FieldSlotText(m.track3, sizeof m.track3)};
        // Parts count from 0 but the track functions count from 1, hence t + 1; WritePart makes
        // the same shift.
        for (int t = 0; t < kStripeTracks; ++t)
            out.parts.push_back({static_cast<char>(m.markers[t]), sources[t], GetMagstripeTrack(r.longData, t + 1)});
        break;
    }
    case kKindRfid: {
        char source[512] = "";
        GetFieldSourceName(r.kind, kd, source);
        out.marker = static_cast<char>(kd.rfid.marker);
        // The single RFID part repeats the field's marker, because the recalculation tests the
        // marker of the part and not that of the field.
        out.parts.push_back({out.marker, source, FieldTextBlock(r.longData)});
        break;
    }
    default:
        break;
    }
}

}  // namespace

std::string RecordContent::SourceName(const FieldRecord& r) {
    // The head need not be zero-terminated, so strnlen limits the name to its ten bytes. Every
    // kind other than the two text kinds is read through the barcode member.
    const char* head = r.kind == kKindText || r.kind == kKindCounterText ? r.kd.text.sourceHead : r.kd.barcode.sourceHead;
    return std::string(head, strnlen(head, 10));
}

RecordFieldTable::RecordFieldTable(FieldRecord* records, int count, RecordContent* content)
    : records_(records), count_(records ? count : 0), content_(content) {}

RecordContent& RecordFieldTable::Content() const {
    // One default object serves all tables created without a content of their own, so calls
    // through Content() never need a null test.
    static RecordContent defaults;
    return content_ ? *content_ : defaults;
}

int RecordFieldTable::Count() const { return count_; }

bool RecordFieldTable::Read(int index, FieldView& out) const {
    // A bad index leaves out as it was; from here on the view is reset first, so nothing from an
    // earlier read can remain in it.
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
        out.value = FieldSlotText(t.value, sizeof t.value);
        out.mask = FieldSlotText(t.mask, sizeof t.mask);
        // For counters the ten bytes of sourceHead hold 16-bit little-endian numbers instead of a
        // source name: the bytes 2C 01 read as 300. They are decoded for plain texts too, where
        // the same bytes can be a name, so the counter members mean something only for counter
        // kinds.
        out.counter.groupSize = GetU16LE(t.sourceHead);
        out.counter.repeatMode = GetU16LE(t.sourceHead + 2);
        out.counter.stepSize = GetU16LE(t.sourceHead + 6);
        out.counter.direction = GetU16LE(t.sourceHead + 8);
        out.counter.labelNumber = t.counterLabelNumber;
        out.counter.options = t.options;
    } else if (IsBarcodeKind(r.kind)) {
        const BarcodeKindData& b = r.kd.barcode;
        out.marker = b.marker;
        out.value = FieldSlotText(b.value, sizeof b.value);
        out.mask = FieldSlotText(b.mask, sizeof b.mask);
        out.barType = b.barType;
        out.typeFlags = BarcodeLayoutServices().BarTypeFlags(r.kd);
        out.counter.groupSize = GetU16LE(b.sourceHead);
        out.counter.repeatMode = GetU16LE(b.sourceHead + 2);
        out.counter.stepSize = GetU16LE(b.sourceHead + 6);
        out.counter.direction = GetU16LE(b.sourceHead + 8);
        out.counter.labelNumber = b.counterLabelNumber;
        out.counter.options = b.counterOptions;
    } else if (r.kind == kKindCodablock) {
        SetTemplate(out, r.kd.codablock.marker, r.kd.codablock.expression);
        // The codablock text lives in a global memory block instead of a slot in the record.
        // GlobalSize bounds the search for the terminator, so a block without a zero byte is not
        // read past its end. With no block the value stays empty.
        if (HGLOBAL mem = GlobalFromKey(r.longData)) {
            const char* p = static_cast<const char*>(GlobalLock(mem));
            if (p) out.value = std::string(p, strnlen(p, GlobalSize(mem)));
            GlobalUnlock(mem);
        }
    } else {
        // These kinds have no single source, start position or fixed length, so they return before
        // the content is asked for them.
        ReadOtherKind(r, out);
        return true;
    }
    // Counter kinds are left out because their sourceHead bytes are the counter numbers read above
    // and would come out as a meaningless name.
    if (out.marker == kSourceExpression && !IsCounterKind(r.kind)) out.source = Content().SourceName(r);
    out.start = Content().StartPosition(r);
    out.fixedLength = Content().FixedLength(r);
    return true;
}

void RecordFieldTable::WriteValue(int index, const std::string& value) {
    if (index < 0 || index >= count_) return;
    FieldRecord& r = records_[index];
    if (IsTextKind(r.kind)) StoreFieldSlotText(r, r.kd.text.value, sizeof r.kd.text.value, value);
    else if (IsBarcodeKind(r.kind)) StoreFieldSlotText(r, r.kd.barcode.value, sizeof r.kd.barcode.value, value);
}

void RecordFieldTable::WriteMask(int index, const std::string& mask) {
    if (index < 0 || index >= count_) return;
    FieldRecord& r = records_[index];
    if (IsTextKind(r.kind)) StoreFieldSlotText(r, r.kd.text.mask, sizeof r.kd.text.mask, mask);
    else if (IsBarcodeKind(r.kind)) StoreFieldSlotText(r, r.kd.barcode.mask, sizeof r.kd.barcode.mask, mask);
}

void RecordFieldTable::WritePart(int index, int part, const std::string& text) {
    if (index < 0 || index >= count_) return;
    FieldRecord& r = records_[index];
    if (r.kind == kKindMaxiCode) {
        MaxiCodeKindData& m = r.kd.maxi;
        int ok = 0;
        switch (part) {
        case kMaxiPartData: StoreFieldDataBlock(r, text.c_str()); break;
        case kMaxiPartPostalCode:
            // Clearing the whole array first and copying at most one byte less than its size keeps
            // the code zero-terminated and leaves no tail of a longer old code behind.
            std::memset(m.postalCode, 0, sizeof m.postalCode);
            std::memcpy(m.postalCode, text.data(), std::min(text.size(), sizeof m.postalCode - 1));
            break;
        case kMaxiPartCountry:
        case kMaxiPartClass: {
            const int v = ParseSignedNumber(text, &ok);
            // Text that is not a number leaves the stored country or service class as it was,
            // instead of setting it to 0.
            if (!ok) break;
            (part == kMaxiPartCountry ? m.country : m.serviceClass) = static_cast<std::uint16_t>(v);
            break;
        }
        default: break;
        }
    } else if (r.kind == kKindMagstripe) {
        SetMagstripeTrack(r, text, part + 1);
    } else if (r.kind == kKindRfid && part == 0) {
        StoreFieldDataBlock(r, text.c_str());
    }
}

// Only the two counter kinds carry this number; for other kinds the call does nothing. The number
// is stored in 16 bits.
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
