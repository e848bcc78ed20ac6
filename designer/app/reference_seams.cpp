// What the references ask of the print engine and the symbol fields in
// Tagdesk, and the template fields they build again.
#include "reference_seams.h"

#include <windows.h>

#include <string>

#include "tg_gs1.h"
#include "tg_model.h"
#include "tg_print_run.h"
#include "tg_text_style.h"

namespace tagdesk {

namespace {

// A copy of the record at index of the locked table; false when there is none.
bool RecordAt(int index, tg::FieldRecord& out) {
    // The caller gets a copy and can work on it after the table is unlocked; out is written only
    // when the slot exists and is in use.
    tg::ModelState& m = tg::Model();
    const tg::FieldRecord* t = tg::FieldTableLock(m.table);
    const bool found = t && index >= 0 && index < m.slotCount && t[index].inUse;
    if (found) out = t[index];
    tg::FieldTableUnlock(m.table);
    return found;
}

constexpr const char* kSsccAi = "00";

}  // namespace

bool EngineReferenceServices::CounterValue(int index, std::string& value) {
    tg::FieldRecord r{};
    if (!RecordAt(index, r)) return false;
    return tgprint::PrinterCounterValue(r, tgprint::CounterLabelNumber(r), &value) != 0;
}

std::string EngineReferenceServices::StripSpecialCodes(const std::string& text) {
    return tg::StripSpecialCodes(text);
}

// Only a negative result means that the identifier is absent; 0 counts as found.
bool EngineReferenceServices::HoldsAi00(const std::string& value) { return tg::FindAiField(value, kSsccAi) >= 0; }

// Measured on a screen device context in label units, the measurements
// counted as under way meanwhile.
void RefreshingTemplateFields::RefreshTemplateField(int index, int kind, const std::string& templateText) {
    RECT out{};
    const char* t = templateText.c_str();
    switch (kind) {
    case tg::kKindMultiText: {
        tg::FieldRecord r{};
        if (!RecordAt(index, r)) return;
        const std::string face = tg::BarcodeLayoutServices().FieldFontName(r);
        HDC dc = GetDC(nullptr);
        if (!dc) return;
        // The count is raised only once the record and the device context are there, so the early
        // returns above leave it balanced. The decrement and ReleaseDC must stay on every way out
        // from here.
        ++tg::Refresh().busy;
        tg::TextMeasureServices().SetLabelMapping(dc, tg::kViewRealSize);
        tg::RefreshTextField(dc, face.c_str(), t, index, 1, 0, 0, &out);
        --tg::Refresh().busy;
        ReleaseDC(nullptr, dc);
        return;
    }
    // The symbol kinds are refreshed without a device context from here; a kind not listed leaves
    // the field as it is.
    case tg::kKindPdf417: tg::RefreshPdf417Field(t, index, 1, 0, 0, &out); return;
    case tg::kKindDataMatrix: tg::RefreshDataMatrixField(t, index, 1, 0, 0, &out); return;
    case tg::kKindCodablock: tg::RefreshCodablockField(t, index, 1, 0, 0, &out); return;
    case tg::kKindQrCode: tg::RefreshQrField(t, index, 1, 0, 0, &out); return;
    default: return;
    }
}

void SymbolFieldRules::ApplyAiCheckDigits(std::string& text) { tg::ApplyAiCheckDigits(text); }

std::string SymbolFieldRules::ResolveMagstripeSource(int, const std::string& source) {
    // The index argument is not used: the field is looked for in the source's own expression.
    const int first = tg::FindFieldInExpression(tg::SourceExpressionOf(source));
    return tg::ResolveMagstripeSource(tg::kMagstripeSourceMax, first, source, nullptr, nullptr);
}

std::string SymbolFieldRules::GetMagstripeTrack(std::uint32_t block, int track) {
    return tg::GetMagstripeTrack(block, track);
}

void SymbolFieldRules::SetMagstripeTrack(std::uint32_t& block, const std::string& text, int track) {
    // An empty text leaves the track as it was rather than clearing it.
    if (text.empty()) return;
    // The setter works on a field record, so a blank one carries the block in longData. The
    // caller's block is replaced only when the setter reports success and otherwise keeps its old
    // value.
    tg::FieldRecord holder{};
    holder.longData = block;
    if (tg::SetMagstripeTrack(holder, text, track)) block = holder.longData;
}

}  // namespace tagdesk
