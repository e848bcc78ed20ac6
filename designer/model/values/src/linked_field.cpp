// A text or barcode field whose data comes from other fields or a formula:
// its current data merged into its input mask, and the printer told that it
// is variable when a counter stands among the fields it names.
#include <algorithm>
#include <cstring>

#include "refresh_internal.h"
#include "tg_driver_contract.h"
#include "tg_formula.h"
#include "tg_model.h"
#include "tg_references.h"

namespace tg {
namespace {

constexpr std::size_t kLinkedDataMax = 76;

bool IsTextKind(int kind) { return kind == kKindText || kind == kKindCounterText; }
bool IsBarcodeKind(int kind) { return kind == kKindBarcode || kind == kKindCounterBarcode; }
bool IsCounterKind(int kind) { return kind == kKindCounterText || kind == kKindCounterBarcode; }

char SystemDecimal() {
    char buf[4] = "";
    GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, buf, sizeof buf);
    return buf[0] ? buf[0] : '.';
}

void RemoveFirstDecimalSeparator(std::string& s) {
    const char system = SystemDecimal();
    for (std::size_t i = 0; i < s.size(); ++i)
        if (s[i] == '.' || s[i] == ',' || s[i] == system) {
            s.erase(i, 1);
            return;
        }
}

int KindOf(int index) {
    FieldRecord* r = FieldAt(index);
    return r && r->inUse ? r->kind : 0;
}

void WriteValue(int index, const std::string& value) {
    FieldRecord* r = FieldAt(index);
    if (!r) return;
    char* slot = IsTextKind(r->kind) ? r->kd.text.value : r->kd.barcode.value;
    WriteSlotText(slot, sizeof r->kd.text.value, value);
}

// The field's rectangle as the print run outputs it, for the driver.
void SendFieldRect(int index) {
    RECT rect = RefreshPrintServices().CurrentFieldRect();
    DriverCallForField(reinterpret_cast<PtrWord>(&rect), DQ_SET_COUNTER_FIELD, index);
}

}  // namespace

void UpdateLinkedField(int index, const char* sourceText) {
    FieldRecord* r = FieldAt(index);
    if (!r || !sourceText) return;
    const std::string source = sourceText;
    const std::string expression = SourceExpressionOf(source);
    const int kind = r->kind;
    bool composite = expression.find('+') != std::string::npos;
    const int ref = FindFieldInExpression(expression);
    const bool formula = FormulaIsValid(kind, expression) != 0;
    if (ref < 0 && !formula) return;
    if (formula) composite = true;
    const bool refCounter = ref >= 0 && IsCounterKind(KindOf(ref));
    if (!IsTextKind(kind) && !IsBarcodeKind(kind)) return;

    r = FieldAt(index);
    int start;
    bool fixedLength = false;
    int barType = 0;
    if (IsTextKind(kind)) {
        start = r->kd.raw[kTextStartPosition];
    } else {
        start = r->kd.raw[kBarStartPosition];
        if (start && !refCounter) --start;
        barType = r->kd.barcode.barType;
        fixedLength = (r->kd.raw[kBarOptions] & kFixedFieldLength) != 0;
    }
    const std::string mask = SlotText(r->kd.text.mask, sizeof r->kd.text.mask);

    std::string data = composite ? EvaluateFieldExpression(kind, kDbValueMax, ref, source, nullptr, nullptr)
                                 : GetFieldValue(kind, kDbValueMax, ref, nullptr, nullptr);
    if (data.size() > kLinkedDataMax) data.resize(kLinkedDataMax);
    RefreshPrintRun& print = RefreshPrintServices();

    if (!data.empty()) {
        if (kind == kKindBarcode && !IsSourceDecimalPointOn(source.c_str())) RemoveFirstDecimalSeparator(data);
        std::string value;
        MergeLinkedData(value, mask, data, ref, start);
        if (IsBarcodeKind(kind)) {
            BarcodeLayout& layout = BarcodeLayoutServices();
            r = FieldAt(index);
            const int typeFlags = layout.BarTypeFlags(r->kd);
            if (fixedLength) layout.PadBarcodeContent(value, layout.DrawingType(barType), 1, typeFlags, mask);
            if (barType == kBarGs1_128 && (typeFlags & kBarFlagAiCheckDigits))
                SymbolFieldServices().ApplyAiCheckDigits(value);
        }
        WriteValue(index, value);
        bool hasCounter = false;
        int length = 0;
        if (BarcodeLayoutServices().CheckLinkCounterOrder(expression, hasCounter, length) && hasCounter) {
            DriverCallForField(0, DQ_FIELD_VARIABLE, index);
            r = FieldAt(index);
            // A text goes on with its rectangle when it prints in a Windows font,
            // as the empty-data path decides for texts.
            const bool own = IsBarcodeKind(kind) ? r->kd.barcode.asBitmap != 0 : r->kd.text.fontNumber == 0;
            if (print.AllFieldsToDriver() || own) {
                SendFieldRect(index);
                DriverCallForField(static_cast<PtrWord>(length), DQ_BEGIN_FIELD, index);
            }
        }
        return;
    }

    const auto stars = static_cast<int>(std::count(mask.begin(), mask.end(), '*'));
    if (!refCounter) return;
    std::string counterValue;
    if (!print.FormCounterValue(ref, counterValue)) return;
    std::string value = mask;
    MergeLinkedData(value, mask, counterValue, ref, start);
    WriteValue(index, value);
    if (start) --start;
    if (stars <= GetCounterDigitsStart() - start) return;
    DriverCallForField(0, DQ_FIELD_VARIABLE, index);
    r = FieldAt(index);
    const int refKind = KindOf(ref);
    const bool own = (refKind == kKindCounterText && IsTextKind(kind) && r->kd.text.fontNumber == 0) ||
                     (refKind == kKindCounterBarcode && IsBarcodeKind(kind) && r->kd.barcode.asBitmap != 0);
    if (print.AllFieldsToDriver() || own) SendFieldRect(index);
}

}  // namespace tg
