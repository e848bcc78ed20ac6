// SSCC numbering of a print run: the GS1-128 field with AI 00 takes the
// installation's serial on its first label, the next one after every group
// of labels, and label.ini keeps the serial the next run starts from.
#include "run_internal.h"
#include "tg_barcode_res.h"
#include "tg_gs1.h"

namespace tgprint {
namespace {

constexpr const char* kSsccAi = "00";

tg::FieldRecord* SsccRecord() {
    const PrintRunState& s = RunState();
    tg::ModelState& m = tg::Model();
    if (!s.analysis.ssccPresent || !m.tablePtr || s.analysis.ssccField < 0 || s.analysis.ssccField >= m.slotCount)
        return nullptr;
    return &m.tablePtr[s.analysis.ssccField];
}

std::string ValueOf(const tg::FieldRecord& f) { return Slot(f.kd.barcode.value); }

}  // namespace

bool IsSsccBarcodeField(int index) {
    tg::ModelState& m = tg::Model();
    if (!m.tablePtr || index < 0 || index >= m.slotCount) return false;
    const tg::FieldRecord& f = m.tablePtr[index];
    return f.inUse && f.kind == tg::kKindBarcode && f.kd.barcode.barType == BC_AI_EAN128 &&
           tg::FindAiField(ValueOf(f), kSsccAi) >= 0;
}

bool StartSsccNumbering() {
    tg::FieldRecord* f = SsccRecord();
    if (!f) return true;
    tg::ResetSsccCounter();
    if (!tg::SsccSerialFits()) return false;
    std::string value = ValueOf(*f);
    tg::CurrentSscc(value);
    SetSlot(f->kd.barcode.value, value);
    return true;
}

bool StepSsccForNextLabel() {
    tg::FieldRecord* f = SsccRecord();
    if (!f) return true;
    std::string value = ValueOf(*f);
    tg::NextSscc(value);
    SetSlot(f->kd.barcode.value, value);
    return tg::SsccSerialFits();
}

SsccPassState SaveSsccForPasses() {
    SsccPassState state;
    if (tg::FieldRecord* f = SsccRecord()) {
        state.saved = tg::SaveSsccSerial();
        state.value = ValueOf(*f);
        state.kept = true;
    }
    return state;
}

void RestoreSsccForPass(const SsccPassState& state) {
    tg::FieldRecord* f = SsccRecord();
    if (!f || !state.kept) return;
    tg::RestoreSsccSerial(state.saved);
    SetSlot(f->kd.barcode.value, state.value);
}

void FinishSsccNumbering() {
    tg::FieldRecord* f = SsccRecord();
    if (!f) return;
    // A serial past its length stays so: the next run refuses to start
    // rather than number from the cut digits again.
    if (tg::SsccSerialFits()) {
        std::string value = ValueOf(*f);
        tg::NextSscc(value);
        SetSlot(f->kd.barcode.value, value);
    }
    tg::WriteSsccSettings();
}

void ShowNextSscc() {
    tg::FieldRecord* f = SsccRecord();
    if (!f) return;
    std::string value = ValueOf(*f);
    tg::CurrentSscc(value);
    SetSlot(f->kd.barcode.value, value);
    // The mask's literal positions follow the value; typed positions stay.
    std::string mask = Slot(f->kd.barcode.mask);
    const tg::FormatChars fc = tg::GetFormatChars();
    for (std::size_t i = 0; i < mask.size() && i < value.size(); ++i)
        if (mask[i] != fc.digit && mask[i] != fc.sixth) mask[i] = value[i];
    SetSlot(f->kd.barcode.mask, mask);
}

}  // namespace tgprint
