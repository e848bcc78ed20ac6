// Counter values at print time: the run of counter placeholders in a
// field's mask advanced by the label number in a mixed radix that keeps
// digits digits and letters letters.
#include <cstring>

#include "run_internal.h"
#include "tg_data_entry.h"
#include "tg_counters.h"

namespace tgprint {
namespace {

DriverCounterRecord g_counterRecord{};

bool IsCounterPlaceholder(char c) { return c == '^' || c == '\\'; }

// The range a counter character runs in: its first character and size; 0
// for a character that does not count.
int RangeOf(char c, char* first) {
    if (c >= '0' && c <= '9') { *first = '0'; return 10; }
    if (c >= 'A' && c <= 'Z') { *first = 'A'; return 26; }
    if (c >= 'a' && c <= 'z') { *first = 'a'; return 26; }
    return 0;
}

// Check characters at the end of a counter barcode's value.
int TrailingCheckChars(const tg::BarcodeKindData& b) {
    if (!b.checkDigit) return 0;
    switch (b.barType) {
    case BC_CODE128: case BC_ADDON2: case BC_ADDON5: case BC_EAN128: case BC_CODE93: return 0;
    case BC_MSI: return (b.symbologyOptions & kBarSecondMsiCheck) ? 2 : 1;
    default: return 1;
    }
}

}  // namespace

CounterWords CounterWordsOf(const tg::FieldRecord& f) {
    CounterWords w;
    const std::uint8_t* kd = f.kd.raw;
    const std::size_t base = f.kind == tg::kKindCounterText ? kTextCounterWords : kBarcodeCounterWords;
    w.repeat = ReadU16(kd + base + kCounterRepeat);
    w.mode = ReadU16(kd + base + kCounterMode);
    w.step = static_cast<std::int16_t>(ReadU16(kd + base + kCounterStep));
    w.direction = ReadU16(kd + base + kCounterDirection);
    w.labelNumber = f.kind == tg::kKindCounterText ? f.kd.text.counterLabelNumber : f.kd.barcode.counterLabelNumber;
    return w;
}

int FindCounterDigits(int* outStart, int* outCount, const std::string& mask, const std::string& value,
                      bool hasCheckDigit, std::string* outDigits) {
    const int length = static_cast<int>(mask.size());
    if (length == 0 || (hasCheckDigit && length < 2)) return -1;
    int last = length - 1 - (hasCheckDigit ? 1 : 0);
    while (last >= 0 && !IsCounterPlaceholder(mask[static_cast<std::size_t>(last)])) --last;
    if (last < 0) return -1;
    int first = last;
    while (first > 0 && IsCounterPlaceholder(mask[static_cast<std::size_t>(first - 1)])) --first;
    const int count = last - first + 1;
    if (count > kMaxCounterRun) return -1;
    if (static_cast<int>(value.size()) < first + count) return -1;
    *outStart = first;
    *outCount = count;
    if (outDigits) *outDigits = value.substr(static_cast<std::size_t>(first), static_cast<std::size_t>(count));
    return 0;
}

namespace {

// The radix of a place in SplitMixedRadix.
unsigned PlaceRadix(char c) { return (c >= '0' && c <= '9') ? 10 : 26; }

}  // namespace

void SplitMixedRadix(const std::string& digits, std::vector<unsigned>& out, std::uint64_t n) {
    out.assign(digits.size(), 0);
    for (std::size_t i = digits.size(); i-- > 0;) {
        const unsigned radix = PlaceRadix(digits[i]);
        out[i] = static_cast<unsigned>(n % radix);
        n /= radix;
    }
}

// Both walk the places from the right, taking each place's share of n as
// SplitMixedRadix gives it, without a table of the shares.
void AddToDigitString(std::string& digits, std::uint64_t n) {
    unsigned carry = 0;
    for (std::size_t i = digits.size(); i-- > 0;) {
        const unsigned radix = PlaceRadix(digits[i]);
        const unsigned add = static_cast<unsigned>(n % radix);
        n /= radix;
        char first = 0;
        const int size = RangeOf(digits[i], &first);
        if (!size) continue;  // its addend is dropped, the carry moves on
        unsigned sum = static_cast<unsigned>(digits[i] - first) + add + carry;
        carry = 0;
        if (sum >= static_cast<unsigned>(size)) {
            carry = sum / static_cast<unsigned>(size);
            sum %= static_cast<unsigned>(size);
        }
        digits[i] = static_cast<char>(first + static_cast<int>(sum));
    }
}

void SubtractFromDigitString(std::string& digits, std::uint64_t n) {
    int borrow = 0;
    for (std::size_t i = digits.size(); i-- > 0;) {
        const unsigned radix = PlaceRadix(digits[i]);
        const unsigned sub = static_cast<unsigned>(n % radix);
        n /= radix;
        char first = 0;
        const int size = RangeOf(digits[i], &first);
        if (!size) continue;
        int diff = (digits[i] - first) - static_cast<int>(sub) - borrow;
        borrow = 0;
        if (diff < 0) {
            borrow = 1;
            diff += size;
        }
        digits[i] = static_cast<char>(first + diff);
    }
}

int PrinterCounterValue(const tg::FieldRecord& field, std::string* out) {
    return PrinterCounterValue(field, CounterWordsOf(field).labelNumber, out);
}

int PrinterCounterValue(const tg::FieldRecord& field, std::int32_t labelNumber, std::string* out) {
    if (field.kind != tg::kKindCounterText && field.kind != tg::kKindCounterBarcode) return 0;
    const bool text = field.kind == tg::kKindCounterText;
    std::string mask = text ? Slot(field.kd.text.mask) : Slot(field.kd.barcode.mask);
    std::string value = text ? Slot(field.kd.text.value) : Slot(field.kd.barcode.value);
    const int checks = text ? 0 : TrailingCheckChars(field.kd.barcode);
    std::string cutValue, cutMask;
    if (checks == 2) {
        // The second check character stays out of the computation.
        if (!value.empty()) { cutValue = value.substr(value.size() - 1); value.pop_back(); }
        if (!mask.empty()) { cutMask = mask.substr(mask.size() - 1); mask.pop_back(); }
    }
    int start = 0, count = 0;
    std::string digits;
    if (FindCounterDigits(&start, &count, mask, value, checks > 0, out ? &digits : nullptr) != 0) return 0;
    const CounterWords w = CounterWordsOf(field);
    const int repeat = w.repeat ? w.repeat : 1;
    g_counterRecord.labelsPerNumber = repeat;
    g_counterRecord.increment = w.direction == kCounterUp ? w.step : -w.step;
    g_counterRecord.direction = w.mode == kCounterModeEvery ? 1 : 0;
    g_counterRecord.noLeadingZeros = text && (field.kd.text.flags & kTextNoLeadingZeros) ? 1 : 0;
    // Without a place for the value only the driver's record is wanted.
    if (!out) return 1;
    const std::int32_t factor = w.mode == kCounterModeEvery ? labelNumber / repeat : labelNumber % repeat;
    long long delta = static_cast<long long>(factor) * w.step;
    if (w.direction != kCounterUp) delta = -delta;
    if (delta >= 0) AddToDigitString(digits, static_cast<std::uint64_t>(delta));
    else SubtractFromDigitString(digits, static_cast<std::uint64_t>(-delta));
    *out = value.substr(0, static_cast<std::size_t>(start)) + digits +
           value.substr(static_cast<std::size_t>(start + count)) + cutValue;
    return 1;
}

const DriverCounterRecord& PrinterCounterRecord() { return g_counterRecord; }

bool CounterAdvancesPerJob(const tg::FieldRecord& f) {
    if (f.kind == tg::kKindCounterText)
        return f.kd.text.marker == tg::kSourcePrompted || (f.kd.text.options & tg::kCounterUpdateFile);
    if (f.kind == tg::kKindCounterBarcode)
        return f.kd.barcode.marker == tg::kSourcePrompted || (f.kd.barcode.counterOptions & tg::kCounterUpdateFile);
    return false;
}

std::int32_t CounterLabelNumber(const tg::FieldRecord& f) {
    const PrintRunState& s = RunState();
    const std::int32_t number = s.baseLabelNumber + s.labelsPrinted + s.labelIndexOnPage;
    return CounterAdvancesPerJob(f) ? number - s.labelsBeforeJob : number;
}

void UpdateCounterFields() {
    tg::ModelState& m = tg::Model();
    if (!m.table || !m.tablePtr) return;
    PrintRunState& s = RunState();
    for (int i = 0; i < m.slotCount; ++i) {
        tg::FieldRecord& f = m.tablePtr[i];
        if (!f.inUse) continue;
        SetFieldPrintSide(i);
        if (f.kind != tg::kKindCounterText && f.kind != tg::kKindCounterBarcode) continue;
        const std::int32_t number = CounterLabelNumber(f);
        if (f.kind == tg::kKindCounterText) f.kd.text.counterLabelNumber = static_cast<std::uint16_t>(number);
        else f.kd.barcode.counterLabelNumber = static_cast<std::uint16_t>(number);
        const char marker = f.kind == tg::kKindCounterText ? f.kd.text.marker : f.kd.barcode.marker;
        const bool named = f.kd.common.name[0] != 0;
        const bool recalc = number > 0 && named && s.linkedFields &&
                            (marker == tg::kSourceFixed || marker == tg::kSourcePrompted || marker == 0);
        // The driver's counter record follows every counter; the value only
        // a recalculation needs.
        std::string value;
        if (!PrinterCounterValue(f, number, recalc ? &value : nullptr)) continue;
        if (recalc) WithCounterValue(i, value, [&] { tg::RecalcFieldFromReferences(0, i, false); });
    }
}

int UpdateEntryWindowText(int labelNumber) {
    tg::ModelState& m = tg::Model();
    if (!m.tablePtr) return 0;
    int kept = 0;
    for (int i = 0; i < m.slotCount; ++i) {
        tg::FieldRecord& f = m.tablePtr[i];
        if (!f.inUse) continue;
        const bool text = f.kind == tg::kKindCounterText;
        if (!text && f.kind != tg::kKindCounterBarcode) continue;
        const bool inFile = ((text ? f.kd.text.options : f.kd.barcode.counterOptions) & tg::kCounterUpdateFile) != 0;
        if (!CounterAdvancesPerJob(f)) continue;
        if (text) f.kd.text.counterLabelNumber = static_cast<std::uint16_t>(labelNumber);
        else f.kd.barcode.counterLabelNumber = static_cast<std::uint16_t>(labelNumber);
        std::string value;
        if (!PrinterCounterValue(f, labelNumber, &value)) continue;
        if (text) SetSlot(f.kd.text.value, value);
        else SetSlot(f.kd.barcode.value, value);
        // The panel shows the value the next run starts from.
        ShowEntryValue(i);
        if (inFile) kept = 1;
    }
    return kept;
}

}  // namespace tgprint
