// Small routines the run and the drawing of a label share: label sizes
// sent before a job, a field's print side, printable fields, conversions.
#include <algorithm>
#include <cctype>
#include <iterator>

#include "run_internal.h"
#include "tg_label_doc.h"
#include "tg_stripe_rfid_rules.h"

namespace tgprint {

// The result starts as a copy of the input, so an edge the driver call leaves alone comes back
// unconverted instead of undefined.
RECT ToDots(const RECT& r) {
    RECT out = r;
    DrvActualToPrinter(&out, &r);
    return out;
}
// Puts the one value in the right edge of a rectangle whose other edges are zero and reads that
// edge back, so a single coordinate gets the same conversion as a whole rectangle. YToDots does
// the same with the bottom edge.
int XToDots(int x) { return ToDots(RECT{0, 0, x, 0}).right; }
int YToDots(int y) { return ToDots(RECT{0, 0, 0, y}).bottom; }

// The kind decides which member of the kind data is read; counters keep their value where the
// plain text or barcode does. Other kinds give an empty string, which a caller cannot tell from an
// empty value.
std::string FieldValue(const tg::FieldRecord& f) {
    switch (f.kind) {
    case tg::kKindText: case tg::kKindCounterText: return Slot(f.kd.text.value);
    case tg::kKindBarcode: case tg::kKindCounterBarcode: return Slot(f.kd.barcode.value);
    default: return {};
    }
}

std::string FieldMask(const tg::FieldRecord& f) {
    switch (f.kind) {
    case tg::kKindText: case tg::kKindCounterText: return Slot(f.kd.text.mask);
    case tg::kKindBarcode: case tg::kKindCounterBarcode: return Slot(f.kd.barcode.mask);
    default: return {};
    }
}

// Kinds without a text or barcode marker report as fixed, even when their own kind data names a
// source. Multi-line texts, symbols, stripes and RFID fields must be asked through their own
// members, as GraphicVaries does.
char FieldMarker(const tg::FieldRecord& f) {
    switch (f.kind) {
    case tg::kKindText: case tg::kKindCounterText: return f.kd.text.marker;
    case tg::kKindBarcode: case tg::kKindCounterBarcode: return f.kd.barcode.marker;
    default: return tg::kSourceFixed;
    }
}

bool IsDisabled(const tg::FieldRecord& f) { return f.noPrint != 0; }

bool StripeOrRfidFromDatabase(const tg::FieldRecord& f) {
    if (f.kind == tg::kKindRfid) return f.kd.rfid.marker == static_cast<std::uint8_t>(tg::kSourceDatabase);
    if (f.kind != tg::kKindMagstripe) return false;
    for (int t = 0; t < tg::kMagstripeTrackCount; ++t)
        if (f.kd.stripe.trackOn[t] && IsPlainAsciiChar(f.kd.stripe.markers[t])) return true;
    return false;
}

bool StripeOrRfidUnprintable(const tg::FieldRecord& f) {
    if (f.kind == tg::kKindMagstripe) return Query(0, DQ_MAGSTRIPE_SUPPORT) == 0;
    if (f.kind == tg::kKindRfid) return Query(0, DQ_RFID_SUPPORT) == 0;
    return false;
}

// A disabled field never reaches the driver and answers 0. Announcing a variable field also raises
// fieldVariable, which BitmapMustBeSent reads, so the field's bitmap is sent again and not
// recalled from the printer.
int FieldCall(int value, int code, const tg::FieldRecord& f) {
    if (IsDisabled(f)) return 0;
    if (code == DQ_FIELD_VARIABLE) RunState().fieldVariable = true;
    return Query(value, code);
}

void SendLabelSizesToDriver(const tg::LabelSettings& s) {
    static char answerBuffer[256];
    int a = 0;
    // The answer stays 0 for continuous labels. When it is not 0, the vertical offset is sent as 0
    // and is not added to the length either.
    if (!(s.flags & kLabelContinuous)) a = QueryPtr(answerBuffer, DQ_IS_2844_FAMILY);
    // A count of zero is read as one, so the (rows - 1) and (across - 1) products below come to
    // nothing.
    const int rows = s.down ? s.down : 1;
    const int across = s.across ? s.across : 1;
    int length = 0;
    int yOffset = s.originY;
    // Three rows with pitch 110 and height 100 give 2 * 110 + 100 = 320. A single row takes the
    // pitch when that is at least the height, and then drops the vertical offset; otherwise it
    // takes the height and keeps the offset.
    if (rows > 1) {
        length = (rows - 1) * s.pitchY + s.height;
    } else if (s.pitchY >= s.height) {
        length = s.pitchY;
        yOffset = 0;
    } else {
        length = s.height;
    }
    int width = tg::PageLengthFromCombined(s.width);
    // Only a single column is widened to its pitch. With several columns the pitch is counted
    // between them in the total below.
    if (across == 1 && s.pitchX >= width) width = s.pitchX;
    const RECT offsets = ToDots(RECT{0, 0, s.originX, a ? 0 : yOffset});
    // The vertical offset goes in the high word and the horizontal one in the low word: 20 across
    // and 5 down give 5 * 65536 + 20 = 327700. The mask keeps a negative low half from spilling
    // into the high one.
    Query(static_cast<int>((static_cast<std::uint32_t>(offsets.bottom) << 16) |
                           (static_cast<std::uint32_t>(offsets.right) & 0xFFFF)),
          DQ_SET_PRINT_OFFSETS);
    if (yOffset >= 1 && tg::Model().links.stock.length == 0 && a == 0) length += yOffset;
    const RECT total = ToDots(RECT{0, 0, s.originX + width + (across - 1) * s.pitchX, length});
    // The halves are the other way round from the offsets call: width in the high word, length in
    // the low word.
    Query(static_cast<int>((static_cast<std::uint32_t>(total.right) << 16) |
                           (static_cast<std::uint32_t>(total.bottom) & 0xFFFF)),
          DQ_SET_LABEL_SIZE);
}

// Without a table, or with an index outside it, the front side is still sent, so the side set for
// an earlier field does not carry over.
void SetFieldPrintSide(int index) {
    tg::ModelState& m = tg::Model();
    int back = 0;
    if (m.tablePtr && index >= 0 && index < m.slotCount && (m.settings.flags & tg::kLabelTwoSided) &&
        (m.tablePtr[index].kd.common.flags & tg::kFlagBackPage))
        back = 1;
    Query(back, DQ_SET_PRINT_SIDE);
}

void SetFieldPrintSide(const tg::FieldRecord& record) {
    const bool back = (tg::Model().settings.flags & tg::kLabelTwoSided) && (record.kd.common.flags & tg::kFlagBackPage);
    Query(back ? 1 : 0, DQ_SET_PRINT_SIDE);
}

int CountPrintableFields() {
    tg::ModelState& m = tg::Model();
    if (!m.tablePtr) return 0;
    int n = 0;
    for (int i = 0; i < m.slotCount; ++i)
        if (m.tablePtr[i].inUse && !IsDisabled(m.tablePtr[i])) ++n;
    return n;
}

// Control codes, 0 included, pass; 126, 127 and values outside 0 to 127 do not.
bool IsPlainAsciiChar(int c) { return c >= 0 && c < 128 && c != 126 && c != 127; }

// The format characters are settings, so the order of the tests counts: if two of them are the
// same character, the first match decides. The ranges are plain ASCII and do not depend on the
// locale. A format character with no special meaning must match itself.
bool MatchesFormatChar(char c, char formatChar, const tg::FormatChars& chars) {
    const bool digit = c >= '0' && c <= '9';
    const bool upper = c >= 'A' && c <= 'Z';
    if (formatChar == chars.digit) return digit;
    if (formatChar == chars.acceptAll) return true;
    if (formatChar == chars.alphaNum) return digit || upper || (c >= 'a' && c <= 'z');
    if (formatChar == chars.upperCase) return upper;
    if (formatChar == chars.signedDigit) return digit || c == '-' || c == '+';
    return c == formatChar;
}

void TrimTrailing(std::string& text) {
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
}

int ExtractMarkedPart(int* outStart, int* outEnd, std::string* out, const std::string& text, const char* mask) {
    if (text.empty()) return 0;
    int last = static_cast<int>(text.size()) - 1;
    int first = -1, end = -1;
    if (mask && *mask) {
        // The mask may be longer than the text; marks past the last character are ignored, so the
        // part lies inside the text.
        const int maskLast = std::min(last, static_cast<int>(std::strlen(mask)) - 1);
        for (int i = maskLast; i >= 0; --i)
            if (mask[i] == '^') { end = i; break; }
        if (end < 0) return 0;
        first = end;
        while (first > 0 && mask[first - 1] == '^') --first;
    } else {
        for (int i = last; i >= 0; --i)
            if (std::isdigit(static_cast<unsigned char>(text[static_cast<std::size_t>(i)]))) { end = i; break; }
        if (end < 0) return 0;
        first = end;
        while (first > 0 && std::isdigit(static_cast<unsigned char>(text[static_cast<std::size_t>(first - 1)]))) --first;
    }
    if (outStart) *outStart = first;
    if (outEnd) *outEnd = end;
    if (out) *out = text.substr(static_cast<std::size_t>(first), static_cast<std::size_t>(end - first + 1));
    return end - first + 1;
}

}  // namespace tgprint

namespace tgprint {
namespace {

constexpr char kDb = tg::kSourceDatabase;
// The constant is a char, which may be signed, so it is made an unsigned byte before it is
// compared with the wider unsigned marker.
bool IsDbWord(std::uint16_t marker) { return marker == static_cast<std::uint8_t>(kDb); }
// A MaxiCode part or stripe track whose data comes from somewhere.
bool SourceInUse(std::uint8_t marker) { return marker != 0 && marker < tg::kMarkerNoSource; }

// Data taken from other fields that are prompted or change per label.
bool LinkIsVariable(const tg::FieldRecord& f) {
    char source[512] = {};
    tg::GetFieldSourceName(f.kind, f.kd, source);
    int from = -1;
    bool variable = false, several = false;
    // Multi-line texts and symbols read their sources as a text does.
    const int kind = f.kind == tg::kKindBarcode ? tg::kKindBarcode : tg::kKindText;
    // Either answer is enough: the return value reports an expression that itself changes, the
    // flag a prompted or frozen field met along the chain. No value is asked for, hence the null.
    return ResolveFieldLink(kind, source, &from, &variable, &several, nullptr) != 0 || variable;
}

// Prompted, from a database, or from other fields that vary.
bool DataVaries(const tg::FieldRecord& f, char marker) {
    if (marker == tg::kSourcePrompted || marker == kDb) return true;
    return marker == tg::kSourceExpression && LinkIsVariable(f);
}

// Symbols drawn by Tagdesk from a database, or from varying fields when
// their data block exists.
bool SymbolVaries(const tg::FieldRecord& f, std::uint16_t marker) {
    if (!SymbolPrintsAsBitmap(f)) return false;
    if (IsDbWord(marker)) return true;
    return marker == static_cast<std::uint8_t>(tg::kSourceExpression) && f.longData && LinkIsVariable(f);
}

// A text or barcode counts only if it prints as a bitmap, which for texts means font number 0.
// Counters then need no source test, since they change by themselves. Stripes and RFID fields are
// judged by their source alone.
bool GraphicVaries(const tg::FieldRecord& f) {
    const tg::KindData& kd = f.kd;
    switch (f.kind) {
    case tg::kKindText: return kd.text.fontNumber == 0 && DataVaries(f, kd.text.marker);
    case tg::kKindBarcode: return BarcodePrintsAsBitmap(kd.barcode) && DataVaries(f, kd.barcode.marker);
    case tg::kKindCounterText: return kd.text.fontNumber == 0;
    case tg::kKindBitmap: return IsDbWord(kd.picture.marker);
    case tg::kKindCounterBarcode: return BarcodePrintsAsBitmap(kd.barcode);
    case tg::kKindMultiText:
        if (kd.multi.fontNumber != 0) return false;
        if (kd.multi.marker == kDb) return true;
        return kd.multi.marker == tg::kSourceExpression && f.longData && LinkIsVariable(f);
    case tg::kKindPdf417: return SymbolVaries(f, kd.pdf417.marker);
    case tg::kKindDataMatrix: return SymbolVaries(f, kd.dataMatrix.marker);
    case tg::kKindCodablock: return SymbolVaries(f, kd.codablock.marker);
    case tg::kKindQrCode: return SymbolVaries(f, kd.qr.marker);
    case tg::kKindMaxiCode:
        return SymbolPrintsAsBitmap(f) && std::any_of(std::begin(kd.maxi.markers), std::end(kd.maxi.markers), SourceInUse);
    case tg::kKindMagstripe:
        for (std::size_t t = 0; t < std::size(kd.stripe.trackOn); ++t)
            if (kd.stripe.trackOn[t] && SourceInUse(kd.stripe.markers[t])) return true;
        return false;
    case tg::kKindRfid: return IsDbWord(kd.rfid.marker);
    default: return false;
    }
}

}  // namespace

// Free slots and disabled fields are passed over, and the first field that varies ends the search.
bool LabelHasVariableGraphics() {
    const tg::ModelState& m = tg::Model();
    if (!m.tablePtr) return false;
    for (int i = 0; i < m.slotCount; ++i) {
        const tg::FieldRecord& f = m.tablePtr[i];
        if (f.inUse && !IsDisabled(f) && GraphicVaries(f)) return true;
    }
    return false;
}

}  // namespace tgprint
