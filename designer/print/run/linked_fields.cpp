// Texts and barcodes whose data comes from other fields, resolved as they
// print: the value made again from the sources as they stand for this
// label, and the mask the driver gets with the source's mask merged in.
#include <utility>
#include <vector>

#include "run_internal.h"
#include "tg_kind_layout.h"
#include "tg_model.h"
#include "tg_text_style.h"

namespace tgprint {
namespace {

constexpr std::size_t kSourceNameBuffer = 512;
constexpr char kTakesData = '*';

bool IsTextKind(int kind) { return kind == tg::kKindText || kind == tg::kKindCounterText; }
bool IsBarcodeKind(int kind) { return kind == tg::kKindBarcode || kind == tg::kKindCounterBarcode; }
bool IsSpecial(char c) { return tg::IsSpecialCode(static_cast<unsigned char>(c)) != 0; }

void SetCounterValue(tg::FieldRecord& f, const std::string& value) {
    if (f.kind == tg::kKindCounterText) SetSlot(f.kd.text.value, value);
    else SetSlot(f.kd.barcode.value, value);
}

// Runs fn with every counter holding its value for the label being drawn,
// as the sources a linked field reads; the stored values come back after.
template <class Fn>
void WithCountersOfThisLabel(Fn fn) {
    tg::ModelState& m = tg::Model();
    const PrintRunState& s = RunState();
    const int number = s.labelIndexOnPage + s.labelsPrinted;
    std::vector<std::pair<int, std::string>> stored;
    for (int i = 0; i < m.slotCount; ++i) {
        tg::FieldRecord& f = m.tablePtr[i];
        if (!f.inUse || (f.kind != tg::kKindCounterText && f.kind != tg::kKindCounterBarcode)) continue;
        tg::FieldRecord forLabel = f;
        std::uint16_t& slot = f.kind == tg::kKindCounterText ? forLabel.kd.text.counterLabelNumber
                                                              : forLabel.kd.barcode.counterLabelNumber;
        slot = static_cast<std::uint16_t>(number);
        std::string value;
        if (!PrinterCounterValue(forLabel, &value)) continue;
        stored.emplace_back(i, FieldValue(f));
        SetCounterValue(f, value);
    }
    fn();
    for (const auto& [i, value] : stored) SetCounterValue(m.tablePtr[i], value);
}

int StartPosition(const tg::FieldRecord& f) {
    const int start = IsTextKind(f.kind) ? f.kd.raw[tg::kTextStartPosition] : 1;
    return start < 1 ? 1 : start;
}

}  // namespace

std::string MergeMaskData(const std::string& mask, const std::string& data, int kind, int sourceKind) {
    const bool skipCodes = IsBarcodeKind(sourceKind) && IsTextKind(kind);
    std::string out;
    std::size_t next = 0;
    for (const char c : mask) {
        if (skipCodes && IsSpecial(c)) continue;
        if (c != kTakesData) {
            out += c;
            continue;
        }
        while (skipCodes && next < data.size() && IsSpecial(data[next])) ++next;
        if (next < data.size()) out += data[next++];
    }
    return out;
}

std::string LinkedFieldMask(const tg::FieldRecord& f, const tg::FieldRecord& source) {
    const std::size_t cut = static_cast<std::size_t>(StartPosition(f) - 1);
    std::string sourceMask = FieldMask(source);
    // A source without a mask is plain data: every position its own.
    if (sourceMask.empty()) sourceMask.assign(FieldValue(source).size(), kTakesData);
    std::string merged = MergeMaskData(std::string(cut, kTakesData) + FieldMask(f), sourceMask, f.kind, source.kind);
    if (merged.size() > cut) merged.erase(0, cut);
    return merged;
}

void ResolveLinkedField(int index, std::string& text, std::string& mask) {
    tg::FieldRecord& f = tg::Model().tablePtr[index];
    char buffer[kSourceNameBuffer] = {};
    tg::GetFieldSourceName(f.kind, f.kd, buffer);
    const std::string source = buffer;
    const std::string expression = tg::SourceExpressionOf(source);
    const int from = tg::FindFieldInExpression(expression);
    FieldCall(0, DQ_FIELD_VARIABLE, f);
    text = FieldValue(f);
    mask = FieldMask(f);
    if (from == index) return;
    // The stored value may be older than its sources, or merged without the
    // start position: the printed one is made now.
    const std::string before = text;
    WithCountersOfThisLabel([&] { tg::UpdateLinkedField(index, source.c_str()); });
    tg::ModelState& m = tg::Model();
    const tg::FieldRecord& now = m.tablePtr[index];
    text = FieldValue(now);
    if (text != before) tg::RecalcFieldFromReferences(0, index, false);
    if (from >= 0 && from < m.slotCount && expression.find('+') == std::string::npos)
        mask = LinkedFieldMask(m.tablePtr[index], m.tablePtr[from]);
}

}  // namespace tgprint

namespace tgprint {

bool LabelHasLinkedFields() {
    const tg::FieldTable* table = tg::GetFieldTable();
    if (!table) return false;
    for (int i = 0; i < table->Count(); ++i) {
        tg::FieldView f;
        if (!table->Read(i, f) || !f.inUse) continue;
        if (f.marker == tg::kSourceExpression) return true;
        for (const tg::FieldView::Part& part : f.parts)
            if (!part.expression.empty()) return true;
    }
    return false;
}

}  // namespace tgprint
