// Before a job: will every label look the same, and can the printer make
// the series from one format by counting itself?
#include "run_internal.h"

namespace tgprint {
namespace {

// Judges a label before printing by walking the field table, in two separate ways.
// AllLabelsIdentical stops at the first field whose content can change from label to label.
// AnalyseLabelForPrint instead collects reason bits and flags in RunState().analysis, with a Walk
// object holding the driver's answers and the counter step seen so far. Both rely on the same
// helpers for database sources, date macros and the NOSAME count, so a change there affects both
// answers.
constexpr char kDbFakeName[] = "__DBFAKE__";
constexpr char kDateMacroStart[] = "<<d";

bool HasDateMacro(const std::string& text) { return text.find(kDateMacroStart) != std::string::npos; }

// Date macros stay with the host: it expands them for every label.
bool PrinterTakesDateMacros(const std::string& text) { return !HasDateMacro(text); }

// A database-sourced field keeps the labels identical only while the NOSAME
// count covers the whole quantity.
bool NoSameHolds() {
    const PrintRunSettings s = RunShell().Settings();
    // A quantity of 0 counts as 1. A NOSAME count of 0 never holds, and 5 against a quantity of 10
    // fails too.
    return s.noSameCount != 0 && s.noSameCount >= (s.quantity ? s.quantity : 1);
}

bool IsDbSource(char marker) { return marker == tg::kSourceDatabase; }
bool IsDbFake(const tg::FieldRecord& f) { return Slot(f.kd.common.name) == kDbFakeName; }

// The marker sits in a different member for each symbol kind, so the kind has to pick it; other
// kinds answer false.
bool SymbolIsDb(const tg::FieldRecord& f) {
    switch (f.kind) {
    case tg::kKindPdf417: return f.kd.pdf417.marker == static_cast<std::uint8_t>(tg::kSourceDatabase);
    case tg::kKindDataMatrix: return f.kd.dataMatrix.marker == static_cast<std::uint8_t>(tg::kSourceDatabase);
    case tg::kKindQrCode: return f.kd.qr.marker == static_cast<std::uint8_t>(tg::kSourceDatabase);
    case tg::kKindCodablock: return f.kd.codablock.marker == static_cast<std::uint8_t>(tg::kSourceDatabase);
    default: return false;
    }
}

// Lives for one analysis and writes straight into the shared result through out. It is filled by
// position, so the order of the members up to multi must match the initializer in
// AnalyseLabelForPrint.
struct Walk {
    PrintAnalysis& out;
    unsigned caps, caps2;
    int perLabel, maxLength;
    bool multi;
    int firstStep = 0;
    bool haveStep = false;

    // Tests run on after a refusal, so one counter can set several reason bits. The text flag must
    // match the field's kind, since it decides whether the text or the barcode data is read.
    void CounterRules(const tg::FieldRecord& f, bool text) {
        const CounterWords w = CounterWordsOf(f);
        if (w.mode == kCounterModeGroups && !(caps & DC_COUNTER_MODE_55)) Refuse(AR_COUNTER_RULES);
        // Step 0 is treated as 1, so counters with steps 0 and 1 agree in the comparison below.
        const int step = w.step ? w.step : 1;
        // When the format stays in the printer, counters must share one step: 1, 1, 2 is refused
        // at the third. Each step is compared with that of the counter before it.
        if (caps2 & DC2_FORMAT_STAYS) {
            if (haveStep && step != firstStep) Refuse(AR_COUNTER_RULES);
            firstStep = step;
            haveStep = true;
        }
        // An answer of 0 means no limit on the step; the length limit below treats 0 the same way.
        const int maxStep = Query(0, DQ_MAX_COUNTER_STEP);
        if (maxStep && step > maxStep) Refuse(AR_COUNTER_RULES);
        std::string part;
        const std::string mask = FieldMask(f);
        if (maxLength && ExtractMarkedPart(nullptr, nullptr, &part, FieldValue(f), mask.c_str()) > maxLength)
            Refuse(AR_COUNTER_TOO_LONG);
        if (QueryPtr(mask.c_str(), DQ_TEXT_END_CHECK)) Refuse(AR_MASK_REFUSED);
        if (multi) Refuse(AR_COUNTER_ON_SHEET);
        if (text) {
            // Font number 0 is refused without asking the driver and also calls for per-page jobs;
            // other fonts are put to the driver.
            if (f.kd.text.fontNumber == 0) {
                out.perPageJobs = true;
                Refuse(AR_WINDOWS_FONT);
            } else if (Query(f.kd.text.fontNumber, DQ_COUNTER_FONT_REFUSED)) {
                Refuse(AR_TEXT_COUNTER);
            }
            if (!PrinterTakesDateMacros(FieldValue(f))) Refuse(AR_DATE_MACROS);
        } else {
            if (f.kd.barcode.asBitmap) {
                out.perPageJobs = true;
                Refuse(AR_BITMAP_BARCODE);
            }
            if ((f.kd.barcode.options & 0x01) && !Query(f.kd.barcode.barType, DQ_BARCODE_TYPE_SUPPORTED))
                Refuse(AR_BARCODE_COUNTER);
        }
    }
    // Bits only accumulate and the result only drops to 0, so a later field cannot undo an earlier
    // refusal.
    void Refuse(std::uint32_t bit) {
        out.reason |= bit;
        out.result = 0;
    }
    void DataPerLabel() {
        if (perLabel) Refuse(AR_DATA_PER_LABEL);
    }
    // A covering NOSAME count avoids the refusal, but the field is still noted as a link unless it
    // bears the fake name.
    void Database(const tg::FieldRecord& f) {
        if (!NoSameHolds()) Refuse(AR_DATABASE);
        if (!IsDbFake(f)) out.links = true;
    }
};

}  // namespace

// Returns 1 for an empty table. Disabled fields are ignored, and kinds not listed in the switch
// count as unchanging.
int AllLabelsIdentical() {
    tg::ModelState& m = tg::Model();
    if (!m.tablePtr || !m.slotCount) return 1;
    for (int i = 0; i < m.slotCount; ++i) {
        const tg::FieldRecord& f = m.tablePtr[i];
        if (!f.inUse || IsDisabled(f)) continue;
        SetFieldPrintSide(i);
        switch (f.kind) {
        case tg::kKindText:
        case tg::kKindBarcode: {
            const char marker = FieldMarker(f);
            // Prompted and expression fields end the check whatever the NOSAME count is; that
            // count can excuse database sources only.
            if (marker == tg::kSourcePrompted || marker == tg::kSourceExpression) return 0;
            if (IsDbSource(marker) && !NoSameHolds()) return 0;
            if (!PrinterTakesDateMacros(FieldValue(f))) return 0;
            // Every label, or every group of labels, gets its own SSCC.
            if (IsSsccBarcodeField(i) && tg::Sscc().step != 0) return 0;
            break;
        }
        case tg::kKindCounterText:
        case tg::kKindCounterBarcode:
            return 0;
        case tg::kKindBitmap:
            if (f.kd.picture.marker == static_cast<std::uint16_t>(tg::kSourceDatabase) && !NoSameHolds()) return 0;
            break;
        case tg::kKindMultiText:
            if (f.kd.multi.marker == tg::kSourceDatabase && !NoSameHolds()) return 0;
            break;
        case tg::kKindPdf417: case tg::kKindDataMatrix: case tg::kKindCodablock: case tg::kKindQrCode:
            if (SymbolIsDb(f) && !NoSameHolds()) return 0;
            break;
        default:
            break;
        }
    }
    return 1;
}

int AnalyseLabelForPrint(const tg::LabelSettings& settings, int force) {
    PrintAnalysis& out = RunState().analysis;
    // Clears what the previous analysis left, then starts from 1, which only a refusal lowers. The
    // record is shared, so the next call overwrites it.
    out = PrintAnalysis{};
    out.result = 1;
    Walk walk{out, static_cast<unsigned>(Query(0, DQ_CAPABILITIES)), static_cast<unsigned>(Query(0, DQ_CAPABILITIES2)),
              Query(0, DQ_NEEDS_DATA_PER_LABEL), Query(0, DQ_MAX_VARIABLE_LENGTH), false};
    const bool sheet = settings.across > 1 || settings.down >= 2;
    if (sheet) {
        // Without force, a sheet layout ends here before a field is looked at, so no reason bit
        // explains the 0. With force the walk goes on, and multi makes each counter refuse.
        if (!force) return 0;
        walk.multi = true;
    }
    tg::ModelState& m = tg::Model();
    if (m.tablePtr) {
        for (int i = 0; i < m.slotCount; ++i) {
            const tg::FieldRecord& f = m.tablePtr[i];
            if (!f.inUse) continue;
            const bool textOrBarcode = f.kind == tg::kKindText || f.kind == tg::kKindBarcode;
            // Disabled text and barcode fields stay in the walk, because their source, name and
            // date macros can still affect the result.
            if (IsDisabled(f) && !textOrBarcode) continue;
            SetFieldPrintSide(i);
            // Without force, the first text or barcode field after a refusal ends the whole loop.
            // If a counter in slot 2 was refused, a picture in slot 3 is still examined, but a
            // text in slot 4 stops the walk, and later fields add no flags or reasons. Pass force
            // to gather them all.
            if (!force && textOrBarcode && out.result == 0) break;
            switch (f.kind) {
            case tg::kKindText:
            case tg::kKindBarcode: {
                if (f.kd.common.name[0] == '@') out.links = true;
                const char marker = FieldMarker(f);
                if (IsDbSource(marker)) walk.Database(f);
                // A copy of other fields that the printer cannot follow.
                if (marker == tg::kSourceExpression) walk.Refuse(AR_MASK_REFUSED);
                if (f.kind == tg::kKindBarcode && f.kd.barcode.asBitmap) {
                    if (IsDbSource(marker)) out.perPageJobs = true;
                    walk.DataPerLabel();
                }
                // Only a field that is both disabled and nameless is exempt; a disabled one with a
                // name still counts. If several SSCC fields are reached, ssccField keeps the last.
                if (f.kind == tg::kKindBarcode && IsSsccBarcodeField(i) && !(IsDisabled(f) && !f.kd.common.name[0])) {
                    out.ssccPresent = true;
                    out.ssccField = i;
                    walk.Refuse(AR_SSCC);
                }
                if (!PrinterTakesDateMacros(FieldValue(f)) && !(IsDisabled(f) && !f.kd.common.name[0])) {
                    if (f.kind == tg::kKindText && f.kd.text.fontNumber == 0) {
                        out.perPageJobs = true;
                        walk.Refuse(AR_WINDOWS_FONT);
                    }
                    if (f.kind == tg::kKindBarcode && f.kd.barcode.asBitmap) {
                        out.perPageJobs = true;
                        walk.Refuse(AR_BITMAP_BARCODE);
                    }
                    walk.Refuse(AR_DATE_MACROS);
                }
                break;
            }
            case tg::kKindCounterText:
            case tg::kKindCounterBarcode:
                if (!IsDisabled(f)) ++out.printerCounters;
                walk.CounterRules(f, f.kind == tg::kKindCounterText);
                break;
            case tg::kKindPicture:
                walk.DataPerLabel();
                break;
            case tg::kKindBitmap:
                // Unlike other database fields, a bitmap sets links even under the fake name, and
                // it asks for per-page jobs even when NOSAME holds.
                if (f.kd.picture.marker == static_cast<std::uint16_t>(tg::kSourceDatabase)) {
                    walk.Database(f);
                    out.links = true;
                    out.perPageJobs = true;
                }
                walk.DataPerLabel();
                break;
            case tg::kKindMultiText:
                if (f.kd.multi.marker == tg::kSourceDatabase) walk.Database(f);
                break;
            case tg::kKindPdf417: case tg::kKindDataMatrix: case tg::kKindQrCode: case tg::kKindCodablock: {
                if (SymbolIsDb(f)) walk.Database(f);
                const int native = f.kind == tg::kKindPdf417      ? DQ_NATIVE_PDF417
                                   : f.kind == tg::kKindDataMatrix ? DQ_NATIVE_DATAMATRIX
                                   : f.kind == tg::kKindQrCode     ? DQ_NATIVE_QRCODE
                                                                   : DQ_NATIVE_CODABLOCK;
                // A symbol the driver cannot print natively is treated like a picture. It needs
                // per-page jobs only if its database content may change within the run.
                if (!Query(0, native)) {
                    if (SymbolIsDb(f) && !NoSameHolds()) out.perPageJobs = true;
                    walk.DataPerLabel();
                }
                break;
            }
            case tg::kKindMaxiCode:
                if (!Query(0, DQ_NATIVE_MAXICODE)) walk.DataPerLabel();
                break;
            default:
                break;
            }
        }
    }
    if (out.result && out.printerCounters) {
        // The driver gets the counter count and answers with its limit, 0 meaning none. With 5
        // counters, an answer of 3 refuses and 5 passes.
        const int limit = Query(out.printerCounters, DQ_FIXED_VALUE);
        if (limit && limit < out.printerCounters) walk.Refuse(AR_TOO_MANY_COUNTERS);
    }
    // Checked last and regardless of the fields: without printer counters even a label of fixed
    // text returns 0, and the reasons found earlier are kept beside this one.
    if (!(walk.caps & DC_PRINTER_COUNTERS)) {
        out.reason |= AR_NO_PRINTER_COUNTERS;
        out.result = 0;
        return 0;
    }
    return out.result;
}

}  // namespace tgprint
