// Texts and barcodes whose data comes from other fields, resolved as they
// print: the value made again from the sources as they stand for this
// label, and the mask the driver gets with the source's mask merged in.
#include <cctype>
#include <utility>
#include <vector>

#include "run_internal.h"
#include "tg_date_macros.h"
#include "tg_formula.h"
#include "tg_print_host.h"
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

// Whatever is not a counter text is written as a barcode, so only the two counter kinds may be
// passed in.
void SetCounterValue(tg::FieldRecord& f, const std::string& value) {
    if (f.kind == tg::kKindCounterText) SetSlot(f.kd.text.value, value);
    else SetSlot(f.kd.barcode.value, value);
}

// Runs fn with every counter holding its value for the label being drawn,
// as the sources a linked field reads; the stored values come back after.
template <class Fn>
void WithCountersOfThisLabel(Fn fn) {
    tg::ModelState& m = tg::Model();
    std::vector<std::pair<int, std::string>> stored;
    for (int i = 0; i < m.slotCount; ++i) {
        tg::FieldRecord& f = m.tablePtr[i];
        if (!f.inUse || (f.kind != tg::kKindCounterText && f.kind != tg::kKindCounterBarcode)) continue;
        std::string value;
        // A counter for which no printer value can be made keeps its stored one and is not noted
        // for restoring.
        if (!PrinterCounterValue(f, CounterLabelNumber(f), &value)) continue;
        // The stored value must be saved before the next line overwrites it.
        stored.emplace_back(i, FieldValue(f));
        SetCounterValue(f, value);
    }
    fn();
    for (const auto& [i, value] : stored) SetCounterValue(m.tablePtr[i], value);
}

// Positions count from 1, and a stored 0 is read as 1. Only texts have a start position; a barcode
// takes its source from the beginning.
int StartPosition(const tg::FieldRecord& f) {
    const int start = IsTextKind(f.kind) ? f.kd.raw[tg::kTextStartPosition] : 1;
    return start < 1 ? 1 : start;
}

}  // namespace

// Each '*' takes the next data character and other mask characters are copied: "A**-*" with "123"
// gives "A12-3". Once the data runs out, a '*' adds nothing, so "1" gives "A1-"; data left over is
// ignored. When a barcode feeds a text, special codes are dropped from both the mask and the data.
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

// The field's own mask is led by one '*' for each source position before its start, so those
// positions are used up and then cut off. With start 3, own mask "**-" and source mask "XY**", the
// merge of "****-" gives "XY**-" and the result is "**-".
std::string LinkedFieldMask(const tg::FieldRecord& f, const tg::FieldRecord& source) {
    const std::size_t cut = static_cast<std::size_t>(StartPosition(f) - 1);
    std::string sourceMask = FieldMask(source);
    // A source without a mask is plain data: every position its own.
    if (sourceMask.empty()) sourceMask.assign(FieldValue(source).size(), kTakesData);
    std::string merged = MergeMaskData(std::string(cut, kTakesData) + FieldMask(f), sourceMask, f.kind, source.kind);
    if (merged.size() > cut) merged.erase(0, cut);
    return merged;
}

namespace {

// Nesting of ResolveFieldLink: a chain is followed at most this deep.
int g_linkDepth = 0;
constexpr int kLinkDepthLimit = 5;
constexpr std::size_t kLinkValueMax = 149;

class LinkDepth {
public:
    LinkDepth() { ++g_linkDepth; }
    ~LinkDepth() { --g_linkDepth; }
    // A copy would lower the depth a second time for one rise.
    LinkDepth(const LinkDepth&) = delete;
    LinkDepth& operator=(const LinkDepth&) = delete;
};

std::string SourceNameOf(const tg::FieldRecord& f) {
    char buffer[kSourceNameBuffer] = {};
    tg::GetFieldSourceName(f.kind, f.kd, buffer);
    return buffer;
}

// The frozen mark of a text or barcode (database values held for a job).
bool IsFrozen(const tg::FieldRecord& f) { return (f.kd.common.flags & kFieldVariable) != 0; }

// Data characters of a GS1 field whose check digit the barcode library
// fills in: SSCC (00) 18, GTIN (01) and contained GTIN (02) 14.
constexpr std::size_t kSsccLength = 18, kGtinLength = 14;

}  // namespace

// Returns 1 when the expression itself changes or is variable. Otherwise it follows the named
// field while that is a text or barcode with an expression of its own. If A names B and B names a
// prompted C, and neither expression changes, the result is 0 with outVariable set and outIndex at
// C. The three pointers before outValue must not be null; outValue may be.
int ResolveFieldLink(int kind, const std::string& source, int* outIndex, bool* outVariable, bool* outHasPlus,
                     std::string* outValue) {
    LinkDepth depth;
    // Only the outermost call clears the flags, so what deeper levels find is added to them.
    if (g_linkDepth == 1) {
        *outVariable = false;
        *outHasPlus = false;
    }
    if (g_linkDepth >= kLinkDepthLimit) return 0;
    const std::string expression = tg::SourceExpressionOf(source);
    if (expression.find('+') != std::string::npos) *outHasPlus = true;
    const int index = tg::FindFieldInExpression(expression);
    *outIndex = index;
    int result = 0;
    // An expression that names no field is still evaluated when it is a valid formula.
    if (index >= 0 || tg::FormulaIsValid(kind, expression)) {
        int changes = 0, variable = 0;
        const std::string value =
            tg::EvaluateFieldExpression(kind, kLinkValueMax, index, source, &changes, &variable);
        result = changes || variable ? 1 : 0;
        // The value is handed over only with a result of 1; otherwise the caller's string stays as
        // it was.
        if (outValue && result) *outValue = value;
    }
    tg::ModelState& m = tg::Model();
    if (index < 0 || index >= m.slotCount || result) return result;
    const tg::FieldRecord& from = m.tablePtr[index];
    // This stands before the kind test, so a frozen source counts whatever its kind.
    if (IsFrozen(from)) *outVariable = true;
    // The chain is followed through plain texts and barcodes only; a counter ends it.
    if (from.kind != tg::kKindText && from.kind != tg::kKindBarcode) return result;
    if (FieldMarker(from) == tg::kSourceExpression)
        return ResolveFieldLink(from.kind, SourceNameOf(from), outIndex, outVariable, outHasPlus, outValue);
    if (FieldMarker(from) == tg::kSourcePrompted) *outVariable = true;
    return result;
}

// Returns the check digit's character in the high word and its zero-based position, counted from
// the start position, in the low word, or -1. For "0112345678901231" with offset 2 the run is 14
// digits and ends at position 15. With start 1 the answer is '1' (49) * 65536 + 15 = 3211279; with
// start 3 the position is 13.
int FindAiCheckDigitPos(const std::string& data, int start) {
    std::string plain;
    for (const char c : data)
        if (!IsSpecial(c)) plain += c;
    std::string text = plain;
    tg::ExpandDateCodes(text);
    // The number of characters that expanding the date codes added, negative when the text became
    // shorter.
    const long grown = static_cast<long>(text.size()) - static_cast<long>(plain.size());
    const int offset = Host().CalcGs1CheckDigits(text);
    // An offset below 2 leaves no room for the two identifier characters read next, and the
    // subtraction would wrap round.
    if (offset < 2 || static_cast<std::size_t>(offset) > text.size()) return -1;
    const std::size_t length = text.compare(static_cast<std::size_t>(offset) - 2, 2, "00") == 0 ? kSsccLength
                                                                                               : kGtinLength;
    std::size_t count = 0;
    while (count < length && offset + count < text.size() &&
           std::isdigit(static_cast<unsigned char>(text[offset + count])))
        ++count;
    if (count < 2) return -1;
    long position = static_cast<long>(offset + count - 1);
    const unsigned char digit = static_cast<unsigned char>(text[static_cast<std::size_t>(position)]);
    const long first = start > 1 ? start - 1 : 0;
    const std::size_t macro = plain.find("<<");
    // When the start lies beyond the macro, the position goes back to the unexpanded text: a macro
    // of 10 characters that expands to 6 makes the growth -4 and moves the position up by 4.
    if (macro != std::string::npos && first > static_cast<long>(macro)) position -= grown;
    position -= first;
    // The check digit lies before the start position, so the linked field does not show it.
    if (position < 0) return -1;
    return static_cast<int>((static_cast<unsigned>(digit) << 16) | static_cast<unsigned>(position));
}

// Returns true when the field was announced as linked with changing data; the text is filled in
// either way. The index must be a valid slot, as it is not tested here. The driver hears about the
// variable data and the mask before the final value is made, and all of it runs while the counters
// hold this label's values.
bool ResolveLinkedField(int index, std::string& text) {
    tg::ModelState& m = tg::Model();
    const std::string source = SourceNameOf(m.tablePtr[index]);
    const std::string expression = tg::SourceExpressionOf(source);
    if (tg::FindFieldInExpression(expression) == index) {
        // A field named by its own source: its stored value as it is.
        FieldCall(0, DQ_FIELD_VARIABLE, m.tablePtr[index]);
        text = FieldValue(m.tablePtr[index]);
        return false;
    }
    bool linked = false;
    // The sources as they stand for this label: counters at its number.
    WithCountersOfThisLabel([&] {
        tg::FieldRecord& f = m.tablePtr[index];
        int from = -1;
        bool variable = false, several = false;
        std::string data;
        const int answer = ResolveFieldLink(f.kind, source, &from, &variable, &several, &data);
        if (variable && from >= 0) {
            std::string value = FieldValue(f);
            tg::MergeLinkedData(value, FieldMask(f), data, from, StartPosition(f));
            if (f.kind == tg::kKindText) SetSlot(f.kd.text.value, value);
            else SetSlot(f.kd.barcode.value, value);
        }
        if (from >= 0 && from < m.slotCount) {
            if (answer) {
                FieldCall(0, DQ_FIELD_VARIABLE, f);
                linked = true;
                if (several) QueryPtr("", DQ_FIELD_MASK);
            } else {
                // FieldCall carries only an int, so the call that passes the expression makes its
                // own test for a disabled field.
                if (variable && !IsDisabled(f)) QueryPtr(expression.c_str(), DQ_FIELD_VARIABLE);
                // With several sources joined by '+' there is no single source mask to merge.
                if (!several) {
                    const tg::FieldRecord& src = m.tablePtr[from];
                    const std::string merged = LinkedFieldMask(f, src);
                    QueryPtr(merged.c_str(), DQ_FIELD_MASK);
                    // A GS1 source has its check digit filled in on output, so the driver is told
                    // where it falls in this field.
                    if (src.kind == tg::kKindBarcode && src.kd.barcode.barType == BC_EAN128 &&
                        (src.kd.barcode.symbologyOptions & kBarAiCheckDigits))
                        Query(FindAiCheckDigitPos(FieldValue(src), StartPosition(f)), DQ_AI_CHECK_DIGIT_POS);
                }
            }
        }
        // The stored value may be older than its sources, or merged without
        // the start position: the printed one is made now.
        const std::string before = FieldValue(m.tablePtr[index]);
        tg::UpdateLinkedField(index, source.c_str());
        text = FieldValue(m.tablePtr[index]);
        if (text != before) tg::RecalcFieldFromReferences(0, index, false);
    });
    return linked;
}

}  // namespace tgprint

namespace tgprint {

// Reads through the field table, not the model, and answers false without one. Fields made of
// several parts may have an expression in a part while their own marker says otherwise, so the
// parts are searched too.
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
