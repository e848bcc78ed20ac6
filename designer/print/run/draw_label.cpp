// One label on the bound driver: per field, in table order, which field
// follows, its data for this label, fixed or variable, then the output of
// its kind.
#include <algorithm>
#include <cstring>
#include <vector>

#include "run_internal.h"
#include "tg_data_links.h"
#include "tg_db_fields.h"
#include "tg_date_macros.h"
#include "tg_format_chars.h"
#include "tg_kind_layout.h"
#include "tg_print_host.h"
#include "tg_print_output.h"
#include "tg_stripe_rfid_rules.h"
#include "tg_text_style.h"

namespace tgprint {
namespace {

constexpr char kInvalidKind[] = "Invalid type in pDrawLabel";
// Colour index bytes of symbols and circles (KindData 19) and MaxiCode (17).
constexpr std::size_t kSymbolColour = 19, kMaxiColour = 17;
constexpr int kFirstKind = tg::kKindText, kLastKind = tg::kKindRfid;

struct LabelOrigin {
    int x = 0, y = 0;
};
LabelOrigin g_origin;

// The colour index byte of a kind (KindData offsets).
int ColourIndexOf(const tg::FieldRecord& f) {
    switch (f.kind) {
    case tg::kKindText: case tg::kKindCounterText: return f.kd.text.dialogColour;
    case tg::kKindBarcode: case tg::kKindCounterBarcode: return f.kd.barcode.dialogColour;
    case tg::kKindRectangle: case tg::kKindLine: return f.kd.raw[kShapeColour];
    case tg::kKindMultiText: return f.kd.multi.reserved15[3];
    case tg::kKindPdf417: case tg::kKindDataMatrix: case tg::kKindCircle: case tg::kKindCodablock:
    case tg::kKindQrCode:
        return f.kd.raw[kSymbolColour];
    case tg::kKindMaxiCode: return f.kd.raw[kMaxiColour];
    default: return 0;
    }
}

void SendColour(const tg::FieldRecord& f) { Query(ColourIndexOf(f), DQ_SET_COLOR); }

bool IsCounter(const tg::FieldRecord& f) {
    return f.kind == tg::kKindCounterText || f.kind == tg::kKindCounterBarcode;
}

RECT DeviceRect(const tg::FieldRecord& f) {
    RECT r = ToDots(RECT{f.left, f.top, f.right, f.bottom});
    OffsetRect(&r, g_origin.x, g_origin.y);
    return r;
}

constexpr char kDateMacroStart[] = "<<d";  // what every date macro opens with
constexpr int kDriverCountsDateText = 2;  // a query 143 answer: the printer keeps the text's dates

// Whether the printer may get the text with its date macros (1) or Tagdesk
// must expand them (0); force asks the printer even without query 178.
int PrinterHandlesDateCodes(unsigned capBit, int force, const std::string& text) {
    // Most texts hold no date macro.
    if (text.find(kDateMacroStart) == std::string::npos) return 1;
    std::string expanded = text;
    if (!tg::ExpandDateCodes(expanded)) return 1;
    if (capBit != DC_DATE_CODES_2 && !RunState().alwaysDownloadFonts && !force) return 0;
    const unsigned caps = static_cast<unsigned>(DrvGetCapabilities());
    if (!(caps & capBit)) return 0;
    if ((tg::GetDayShiftInMacro(text) || tg::GetMonthShiftInMacro(text)) && !(caps & DC_DATE_SHIFTS)) return 0;
    const std::string fresh = text;
    const int answer = QueryPtr(fresh.c_str(), DQ_CLOCK_FIELD_TEST);
    if (answer == -1) return 0;
    if (answer == kDriverCountsDateText) ++RunState().dateCodeCount;
    return 1;
}

// Date macros the printer cannot take are expanded in place; 0 then.
int PrepareDateCodesForPrinter(unsigned capBit, int force, std::string& text) {
    const int kept = PrinterHandlesDateCodes(capBit, force, text);
    if (!kept) tg::ExpandDateCodes(text);
    return kept;
}

void SendCounterRecord(const DriverCounterRecord& record) {
    DriverCounterRecord copy = record;
    QueryPtr(&copy, DQ_SET_COUNTER_FIELD);
}

// The counter's value for this label; its label number then moves on.
std::string CounterTextForLabel(tg::FieldRecord& f, int index) {
    PrintRunState& s = RunState();
    const std::int32_t number = CounterLabelNumber(f);
    std::uint16_t& slot = f.kind == tg::kKindCounterText ? f.kd.text.counterLabelNumber : f.kd.barcode.counterLabelNumber;
    slot = static_cast<std::uint16_t>(number);
    std::string text;
    if (!PrinterCounterValue(f, number, &text)) text = FieldValue(f);
    if (number && s.linkedFields) WithCounterValue(index, text, [] { tg::RecalcLinkedFields(0); });
    tg::FieldRecord& again = tg::Model().tablePtr[index];
    std::uint16_t& after =
        again.kind == tg::kKindCounterText ? again.kd.text.counterLabelNumber : again.kd.barcode.counterLabelNumber;
    after = static_cast<std::uint16_t>(number + 1);
    return text;
}

constexpr std::size_t kWorkBlock = 32767;  // a field's text as printed, and its NUL

bool MaskHasFormatChars(const std::string& mask) {
    const tg::FormatChars c = tg::GetFormatChars();
    return mask.find_first_of(std::string{c.acceptAll, c.alphaNum, c.upperCase}) != std::string::npos;
}

// A typed value in a printer font under a formatting mask: the driver may
// convert it in place; the field then takes the converted text's length.
void FilterPromptedText(tg::FieldRecord& f, std::string& text) {
    if (f.kind != tg::kKindText || f.kd.text.fontNumber == 0) return;
    const std::string mask = FieldMask(f);
    if (!MaskHasFormatChars(mask)) return;
    QueryPtr(mask.c_str(), DQ_FIELD_MASK);
    std::vector<char> work(kWorkBlock, '\0');
    std::memcpy(work.data(), text.data(), std::min(text.size(), kWorkBlock - 1));
    DriverTextRecord record{};
    record.font = static_cast<tg::PtrWord>(f.kd.text.fontNumber);
    record.text = reinterpret_cast<tg::PtrWord>(work.data());
    record.flag = 1;
    QueryPtr(&record, DQ_TEXT_FILTER);
    // Whatever the driver wrote, the text ends inside the block.
    work.back() = '\0';
    text = work.data();
    tg::ExpandDateCodes(text);
    const tg::TextKindData& t = f.kd.text;
    const int turns = f.rotation >= 0 ? (f.rotation & 3) : 0;
    const SIZE size = MeasureFieldText(nullptr, t.fontNumber, t.widthSize, t.heightSize, t.style, text,
                                       t.driverSizeCode, turns, "");
    if (size.cx <= 0) return;
    RECT r{f.left, f.top, f.right, f.bottom};
    tg::SetRectLengthRotated(r, size.cx, turns);
    f.left = r.left;
    f.top = r.top;
    f.right = r.right;
    f.bottom = r.bottom;
}

// The current record of a symbol fed by the job's links into the field,
// its rectangle following the new symbol; false: not printed.
bool FetchSymbolRecord(int kind, int index) {
    RECT unused{};
    switch (kind) {
    case tg::kKindPdf417: return tg::RefreshPdf417FromDb(nullptr, index, 0, 0, 0, &unused) != 0;
    case tg::kKindDataMatrix: return tg::RefreshDataMatrixFromDb(nullptr, index, 0, 0, 0, &unused) != 0;
    case tg::kKindQrCode: return tg::RefreshQrCodeFromDb(nullptr, index, 0, 0, 0, &unused) != 0;
    case tg::kKindCodablock: return tg::RefreshCodablockFromDb(nullptr, index, 0, 0, 0, &unused) != 0;
    case tg::kKindMaxiCode:
        return tg::RefreshMaxiCodeFromDb(nullptr, nullptr, nullptr, nullptr, index, 0, 0, 0, &unused) != 0;
    default: return true;
    }
}

// Fixed, prompted, linked or database data of a text or barcode; the
// data printed comes back in text; linked is set for a field resolved as
// linked, whose own mask is then not sent. false: the field is not printed.
bool ResolveSource(int index, std::string& text, bool& linked) {
    tg::FieldRecord& f = tg::Model().tablePtr[index];
    text = FieldValue(f);
    linked = false;
    switch (FieldMarker(f)) {
    case tg::kSourcePrompted:
        FieldCall(0, DQ_FIELD_VARIABLE, f);
        FilterPromptedText(f, text);
        return true;
    case tg::kSourceExpression:
        linked = ResolveLinkedField(index, text);
        return true;
    case tg::kSourceDatabase:
        FieldCall(0, DQ_FIELD_VARIABLE, f);
        // Without the job's links the field is left out; with them it holds
        // this record's value, fetched as the label began.
        return RunState().jobUsesLinks;
    default:
        if (!(f.kd.common.flags & kFieldVariable) &&
            (f.kind == tg::kKindText || text.find(kDateMacroStart) == std::string::npos))
            Query(0, DQ_FIELD_FIXED);
        return true;
    }
}

void OutputText(tg::FieldRecord& f, int index, const RECT& rect, std::string text, bool counter, bool sendMask) {
    const std::string mask = FieldMask(f);
    if (counter) {
        SendColour(f);
        FieldCall(0, DQ_FIELD_VARIABLE, f);
    }
    if (IsDisabled(f)) return;
    if (!PrepareDateCodesForPrinter(DC_DATE_CODES, counter ? 1 : f.kd.text.fontNumber, text))
        FieldCall(0, DQ_FIELD_VARIABLE, f);
    if (counter && (RunState().analysis.result || f.kd.text.fontNumber == 0)) SendCounterRecord(PrinterCounterRecord());
    if (sendMask) QueryPtr(mask.c_str(), DQ_FIELD_MASK);
    if (counter && (f.kd.text.flags & kTextNoLeadingZeros)) {
        std::string plain(text);
        tg::StripLeadingZeros(&plain[0], mask.c_str());
        text = plain.c_str();
    }
    TextOutputRequest r;
    r.rect = rect;
    r.text = text;
    r.inverse = (f.kd.text.flags & kTextInverseFlag) != 0;
    r.style = f.kd.text.style;
    r.width = f.kd.text.widthSize;
    r.height = f.kd.text.heightSize;
    r.font = f.kd.text.fontNumber;
    r.rotation = f.rotation;
    r.spacing = f.kd.text.driverSizeCode;
    r.alignment = f.kd.text.alignment;
    r.index = index;
    r.kind = f.kind;
    r.fixedSize = (f.kd.text.flags & kTextFixedSize) != 0;
    if (f.overrideFlags & kWindowsFontOverride) r.face = WindowsFace(f);
    r.mirrored = (f.kd.text.attributes & kTextMirrored) != 0;
    Output().Text(r);
}

// The readable line of a GS1-128 content, from behind its leading function
// character.
std::string Gs1ReadableText(const std::string& content) {
    const bool leadingFunction = !content.empty() && tg::IsSpecialCode(static_cast<unsigned char>(content[0]));
    return Host().HumanReadableGs1(leadingFunction ? content.substr(1) : content);
}

void OutputBarcode(tg::FieldRecord& f, int index, const RECT& rect, std::string text, bool counter, bool sendMask) {
    tg::BarcodeKindData& b = f.kd.barcode;
    if (counter) {
        FieldCall(0, DQ_FIELD_VARIABLE, f);
        if (RunState().analysis.result || b.asBitmap) SendCounterRecord(PrinterCounterRecord());
    }
    if (!PrepareDateCodesForPrinter(DC_DATE_CODES_2, 1, text)) FieldCall(0, DQ_FIELD_VARIABLE, f);
    if (IsDisabled(f)) return;
    if (counter) SendColour(f);
    // An add-on the printer draws beside its main code is not output alone.
    if (IsAddOnPrintedWithMainCode(index)) return;
    QueryPtr(f.kd.raw, DQ_SET_FIELD);
    if (sendMask) QueryPtr(FieldMask(f).c_str(), DQ_FIELD_MASK);
    // A date the printer writes itself is checked as it will print.
    std::string printed = text;
    tg::ExpandDateCodes(printed);
    if (b.barType == BC_AI_EAN128 && !b.asBitmap) {
        const std::string readable = Gs1ReadableText(printed);
        QueryPtr(readable.c_str(), DQ_SET_HUMAN_READABLE);
    }
    if (!RunShell().BarcodeContentPrintable(b.barType, printed, b.symbologyOptions)) {
        StopRunOnRefusedField(f);
        return;
    }
    BarcodeOutputRequest r;
    r.rect = rect;
    r.asBitmap = BarcodePrintsAsBitmap(b);
    r.type = b.barType;
    r.ratio = b.ratio - kRatioBase;
    r.module = b.moduleWidth - kModuleBase;
    r.height = b.barHeight;
    r.readable = (b.options & kBarReadable) != 0;
    r.checkDigit = b.checkDigit;
    r.rotation = f.rotation;
    r.mirrored = tg::IsFieldMirrored(f.kd, f.kind) != 0;
    r.inverse = tg::IsFieldInverse(f.kd, f.kind) != 0;
    r.text = RunShell().BarcodeTextToOem(b.barType, text);
    r.index = index;
    Output().Barcode(r);
}

}  // namespace

void StopRunOnRefusedField(const tg::FieldRecord& f) {
    RunShell().ReportRefusedBarcode(Slot(f.kd.common.name));
    // Left to itself a driver would end the begun label with what it holds:
    // some print the fields drawn so far, some the last label again.
    Query(0, DQ_ABORT);
    InterlockedExchange(&RunState().cancel, 1);
    InterlockedExchange(&RunState().abort, 1);
}

namespace {

// A database picture without the job's links, or one the current record
// gave nothing, is left out.
bool RecordFieldLeftOut(const tg::FieldRecord& f, int index) {
    const bool fromDatabase =
        f.kind == tg::kKindBitmap && f.kd.picture.marker == static_cast<std::uint16_t>(tg::kSourceDatabase);
    return fromDatabase && (!RunState().jobUsesLinks || RecordFieldMissing(index));
}

// A record that cannot be read ends the job, also when its message is not
// shown: nothing more of the series would be right.
void StopJobOnLinkFailure() {
    InterlockedExchange(&RunState().cancel, 1);
    InterlockedExchange(&RunState().abort, 1);
}

void OutputKind(tg::FieldRecord& f, int index) {
    // A text takes its rectangle after its data, which may resize it.
    const RECT rect = f.kind == tg::kKindText ? RECT{} : DeviceRect(f);
    switch (f.kind) {
    case tg::kKindText:
    case tg::kKindBarcode: {
        std::string text;
        bool linked = false;
        // A disabled barcode is resolved only when other fields may read its
        // value; the colour goes before the data, a disabled text's too.
        const bool barcode = f.kind == tg::kKindBarcode;
        const char marker = FieldMarker(f);
        if (barcode && IsDisabled(f) && marker != tg::kSourceExpression && marker != tg::kSourceDatabase) return;
        if (!barcode || !IsDisabled(f)) SendColour(f);
        if (!ResolveSource(index, text, linked)) return;
        tg::FieldRecord& g = tg::Model().tablePtr[index];
        // The data may have changed the field's size.
        if (g.kind == tg::kKindText) OutputText(g, index, DeviceRect(g), text, false, !linked);
        else OutputBarcode(g, index, rect, text, false, !linked);
        return;
    }
    case tg::kKindCounterText:
    case tg::kKindCounterBarcode: {
        const std::string text = CounterTextForLabel(f, index);
        tg::FieldRecord& g = tg::Model().tablePtr[index];
        if (!RunState().labelsDiffer && !(g.kd.common.flags & kFieldVariable)) Query(0, DQ_FIELD_FIXED);
        if (g.kind == tg::kKindCounterText) OutputText(g, index, rect, text, true, true);
        else OutputBarcode(g, index, rect, text, true, true);
        return;
    }
    case tg::kKindRectangle: {
        if (IsDisabled(f)) return;
        SendColour(f);
        const int width = XToDots(ReadU16(f.kd.raw + kShapeLineWidth));
        Output().Box(rect, width, ReadU16(f.kd.raw + kShapeExtra), ColourIndexOf(f));
        return;
    }
    case tg::kKindLine: {
        if (IsDisabled(f)) return;
        SendColour(f);
        const bool fill = (static_cast<unsigned>(Query(0, DQ_CAPABILITIES2)) & DC2_NATIVE_LINES) != 0;
        Output().Line(rect, f.rotation, ReadU16(f.kd.raw + kShapeExtra), ColourIndexOf(f), fill && f.kd.shape.lastInOrder);
        return;
    }
    case tg::kKindCircle: {
        if (IsDisabled(f)) return;
        Query(f.kd.raw[kCircleLineColour], DQ_SET_COLOR);
        const int width = XToDots(ReadU16(f.kd.raw + kShapeLineWidth));
        Output().Circle(rect, width, f, index);
        return;
    }
    case tg::kKindBitmap:
    case tg::kKindPicture:
        if (IsDisabled(f)) return;
        // The printer holds another picture from an earlier job.
        if (PictureMustBeSentAgain(index)) FieldCall(0, DQ_FIELD_VARIABLE, f);
        SendColour(f);
        if (RecordFieldLeftOut(f, index)) return;
        // A picture named by the database changes from record to record.
        if (f.kind == tg::kKindBitmap && f.kd.picture.marker == static_cast<std::uint16_t>(tg::kSourceDatabase))
            FieldCall(0, DQ_FIELD_VARIABLE, f);
        Output().Other(f, index, rect);
        return;
    case tg::kKindPdf417:
    case tg::kKindDataMatrix:
    case tg::kKindCodablock:
    case tg::kKindQrCode:
    case tg::kKindMaxiCode: {
        if (IsDisabled(f)) return;
        // A symbol fed by the job's links takes this label's record first;
        // a record that cannot be fetched has told the operator.
        if (RunState().jobUsesLinks && SymbolFedByLinks(f)) {
            FieldCall(0, DQ_FIELD_VARIABLE, f);
            if (!FetchSymbolRecord(f.kind, index)) return;
        }
        tg::FieldRecord& g = tg::Model().tablePtr[index];
        SendColour(g);
        Output().Other(g, index, DeviceRect(g));
        return;
    }
    case tg::kKindMagstripe:
    case tg::kKindRfid:
        if (IsDisabled(f)) return;
        if (StripeOrRfidFromDatabase(f)) {
            FieldCall(0, DQ_FIELD_VARIABLE, f);
            // Without the job's links, or without this record's value, the
            // field is left out.
            if (!RunState().jobUsesLinks || !FetchStripeOrRfidData(f)) return;
        }
        Output().Other(f, index, rect);
        return;
    default:
        if (IsDisabled(f)) return;
        SendColour(f);
        Output().Other(f, index, rect);
        return;
    }
}

}  // namespace

namespace {

// The current record's value of a column over a link byte (0 is link 1);
// false when it cannot be fetched (the operator is told).
bool FetchColumnValue(std::uint8_t linkByte, const std::string& column, std::string& value) {
    const int link = linkByte == 0 ? 1 : linkByte;
    const int n = tg::GetDbFieldValue(link, column.c_str(), value, tg::kDbTextMax, "", 0);
    if (n >= 0) return true;
    tg::ShowDbError(link, n, column.c_str());
    return false;
}

}  // namespace

bool FetchStripeOrRfidData(tg::FieldRecord& f) {
    std::string value;
    if (f.kind == tg::kKindRfid) {
        const tg::RfidKindData& k = f.kd.rfid;
        // A record whose column is empty has nothing to write into the tag.
        if (!FetchColumnValue(f.kd.raw[tg::kRfidDbLink], Slot(k.source), value) || value.empty()) return false;
        // No more than the transponder takes from the start block.
        const int blocks = Query(k.transponder, DQ_RFID_BLOCK_COUNT);
        const int blockSize = Query(k.transponder, DQ_RFID_BLOCK_SIZE);
        if (blockSize > 0) {
            const int room = tg::RfidMaxDataLength((blocks >> 16) & 0xFFFF, blockSize, k.startBlock, k.hexData != 0);
            if (static_cast<int>(value.size()) > room) value.resize(static_cast<std::size_t>(room));
        }
        if (!tg::StoreFieldDataBlock(f, value.c_str())) return false;
        tg::PutU16LE(f.kd.raw + tg::kRfidDataLength, static_cast<std::uint16_t>(value.size()));
        return true;
    }
    const tg::MagstripeKindData& k = f.kd.stripe;
    const std::string sources[tg::kMagstripeTrackCount] = {Slot(k.track1), Slot(k.track2), Slot(k.track3)};
    for (int t = 0; t < tg::kMagstripeTrackCount; ++t) {
        if (!k.trackOn[t] || !IsPlainAsciiChar(k.markers[t])) continue;
        if (!FetchColumnValue(k.markers[t], sources[t], value)) return false;
        // A track writes capitals only, and no more than its room.
        const bool hex = k.binary[t] != 0;
        if (!hex) CharUpperBuffA(&value[0], static_cast<DWORD>(value.size()));
        value.resize(std::min(value.size(), static_cast<std::size_t>(tg::MagstripeTrackLimit(t + 1, hex))));
        if (!tg::SetMagstripeTrack(f, value, t + 1)) return false;
    }
    return true;
}

POINT CurrentLabelOrigin() { return POINT{g_origin.x, g_origin.y}; }

int pDrawLabel(int x, int y, int /*repaint*/) {
    tg::ModelState& m = tg::Model();
    if (!m.table || !m.tablePtr) return 1;
    bool any = false;
    for (int i = 0; i < m.slotCount; ++i) any = any || m.tablePtr[i].inUse;
    if (!any) return 0;
    g_origin = LabelOrigin{x, y};
    UpdateCounterFields();
    // The record's values, all of them before any field is drawn: a value
    // that cannot be fetched has told the operator and ends the job before
    // this label has begun.
    if (RunState().jobUsesLinks) {
        if (!JobDataLinks().FetchNamedFields() || !FetchRecordFields()) {
            StopJobOnLinkFailure();
            return 0;
        }
        ResizeDatabaseFields(false);
    }
    for (int i = 0; i < m.slotCount; ++i) {
        Query(0, DQ_BEGIN_FIELD);
        PumpMessagesSoon();
        if (RunState().abort) return 0;
        tg::FieldRecord& f = m.tablePtr[i];
        if (!f.inUse) continue;
        RunState().fieldVariable = RunState().fieldForced = false;
        SetFieldPrintSide(i);
        char name[tg::kFieldNameMax + 2] = {};
        std::memcpy(name, f.kd.common.name, tg::kFieldNameMax + 1);
        QueryPtr(name, DQ_SET_FIELD_NAME);
        if ((f.kd.common.flags & kFieldVariable) && !IsDisabled(f) && !IsCounter(f))
            FieldCall(0, DQ_FIELD_VARIABLE, f);
        if (f.kind < kFirstKind || f.kind > kLastKind) {
            MessageBoxA(RunShell().MainWindow(), kInvalidKind, "", MB_OK | MB_ICONSTOP);
            continue;
        }
        OutputKind(f, i);
    }
    return 1;
}

}  // namespace tgprint
