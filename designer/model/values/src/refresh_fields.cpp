// The per-field refreshers: multi-line texts and two-dimensional symbols fed
// by a database or built from other fields, MaxiCode parts and stripe tracks.
// The print run calls them for one field while it draws a label, the
// reference recalculation when a field they name has changed.
#include <algorithm>
#include <cstring>

#include "refresh_internal.h"
#include "tg_driver_contract.h"
#include "tg_formula.h"
#include "tg_model.h"
#include "tg_paragraphs.h"
#include "tg_references.h"
#include "tg_text_style.h"

namespace tg {
namespace {

constexpr int kMagstripeTracks = 3;
constexpr std::size_t kMagstripeTrackMax = 400;
constexpr int kMagstripeMode = 16;
constexpr int kPartData = 0, kPartPostalCode = 1, kPartCountry = 2, kPartClass = 3;
constexpr int kLinkedTextMax = 100;

class ScreenDc {
public:
    ScreenDc() : dc_(GetDC(nullptr)) {}
    ~ScreenDc() {
        if (dc_) ReleaseDC(nullptr, dc_);
    }
    ScreenDc(const ScreenDc&) = delete;
    ScreenDc& operator=(const ScreenDc&) = delete;
    HDC get() const { return dc_; }

private:
    HDC dc_;
};

int TurnOf(const FieldRecord& r) { return IsFreeAngle(r.rotation) ? 0 : r.rotation; }

// The length of a field along its text.
int WidthAlongRotation(const FieldRecord& r) {
    const int turn = TurnOf(r);
    return turn == 1 || turn == 3 ? r.bottom - r.top : r.right - r.left;
}

void ResizeField(int index, int width, int height, bool invalidate) {
    FieldRecord* r = FieldAt(index);
    if (invalidate) InvalidateFieldOf(*r);
    RECT rect = RectOf(*r);
    ModelViewServices().SetRectSizeRotated(rect, width, height, TurnOf(*r));
    StoreRect(*r, rect);
    if (invalidate) InvalidateFieldOf(*r);
}

// The field's rectangle in printer units, offset, for the print run.
void ToPrinter(int index, int dx, int dy, RECT* out) {
    if (!out) return;
    FieldRecord* r = FieldAt(index);
    if (!r) return;
    RECT label = RectOf(*r), printer = label;
    ModelPrintServices().DrvActualToPrinter(&printer, &label);
    OffsetRect(&printer, dx, dy);
    *out = printer;
}

void TellDriverFieldRect(int index) {
    RECT empty{0, 0, 0, 0};
    DriverCallForField(reinterpret_cast<PtrWord>(&empty), DQ_SET_COUNTER_FIELD, index);
}

// A source slot's text: its own bytes or its long-value block (at most 100).
std::string SourceSlotText(const char* slot, std::size_t size) {
    if (LongValueKey(slot)) return KeyedText(LongValueKey(slot)).substr(0, kLinkedTextMax);
    return SlotString(slot, size);
}

bool IsSymbolKind(int kind) {
    return kind == kKindPdf417 || kind == kKindDataMatrix || kind == kKindCodablock || kind == kKindQrCode;
}

std::size_t SymbolDataRoom(int kind) {
    switch (kind) {
    case kKindPdf417: return kPdf417DataRoom;
    case kKindDataMatrix: return kDataMatrixDataRoom;
    case kKindCodablock: return kCodablockDataRoom;
    default: return kQrCodeDataRoom;
    }
}

// The data length word: Codablock F counts the text without its zero, the
// other symbols the block with it.
std::uint16_t SymbolDataLength(int kind, std::size_t textLength) {
    return static_cast<std::uint16_t>(kind == kKindCodablock ? textLength : textLength + 1);
}

}  // namespace

SIZE MultiTextSize(int index, const std::string& text, const std::string& fontName, HDC pitchDc) {
    FieldRecord* r = FieldAt(index);
    const MultiTextKindData t = r->kd.multi;
    const std::uint32_t tabs = MultiTabStops(r->kd);
    const int pitch = r->kd.raw[kMultiLinePitch];
    const int rotation = r->rotation;
    SIZE size{};
    bool cut = false;
    {
        ScreenDc screen;
        const int saved = SaveDC(screen.get());
        TextMeasureServices().SetLabelMapping(screen.get(), kViewRealSize);
        ++Refresh().busy;
        MeasureMultiLineText(screen.get(), t.fontNumber, t.widthSize, t.heightSize, t.style, &size, text.c_str(),
                             t.driverSizeCode, tabs, rotation, fontName.c_str(), &cut);
        if (pitch) {
            SIZE a{};
            MeasureStyledText(pitchDc ? pitchDc : screen.get(), t.fontNumber, t.widthSize, t.heightSize, t.style, &a,
                              "A", t.driverSizeCode, rotation, fontName.c_str());
            size.cy = pitch * (CountTextLines(text.c_str()) - 1) + a.cy;
        }
        --Refresh().busy;
        RestoreDC(screen.get(), saved);
    }
    if (cut) RefreshShellServices().FieldProblem(index, "a line with its tabs was measured cut at 251 characters");
    return size;
}

void SizeMultiText(int index, const std::string& text, const std::string& fontName) {
    const SIZE size = MultiTextSize(index, text, fontName, nullptr);
    FieldRecord* r = FieldAt(index);
    const int width = IsFieldBlockPrintable(r->kd) ? size.cx : WidthAlongRotation(*r);
    ResizeField(index, width, size.cy, true);
}

bool SymbolFromDatabase(int index, bool printing, bool takeWidth, bool redraw) {
    FieldRecord* r = FieldAt(index);
    if (!r || !IsSymbolKind(r->kind)) return false;
    char name[512] = "";
    GetFieldSourceName(r->kind, r->kd, name);
    Refresh().currentSourceName = name;
    const int link = r->kd.raw[kSymbolDbLink];
    std::string value;
    if (printing) RefreshPrintServices().SetFetchedWhilePrinting(true);
    if (!FetchDbItem(link, name, value, kDbTextMax)) return false;
    if (printing && !value.empty()) TellDriverFieldRect(index);
    ParagraphSettings settings = SymbolParagraphs(r->kd);
    settings.utf8 = false;
    std::string data;
    if (!ParagraphTextOf(index, value, settings, 0, data)) return false;
    // A record longer than the symbol takes is cut to its room.
    if (data.size() > SymbolDataRoom(r->kind)) data.resize(SymbolDataRoom(r->kind));
    // A Codablock F keeps its text as its dialog stores a typed one.
    if (r->kind == kKindCodablock) data.erase(data.find_last_not_of("\r\n") + 1);
    if (!ReplaceLongData(index, data)) return false;
    r = FieldAt(index);
    if (!(settings.flags & kTextInSource)) StoreFileName(r->kd.raw + kSymbolFileName, 20, value);
    PutU16LE(r->kd.raw + kSymbolDataLength, SymbolDataLength(r->kind, data.size()));
    SIZE size{};
    if (SymbolFieldServices().SymbolSize(*r, data, size))
        ResizeField(index, takeWidth ? size.cx : WidthAlongRotation(*r), size.cy, redraw);
    return true;
}

int RefreshSymbolFromTemplate(const char* templateText, int index, int redraw, int dx, int dy, RECT* out) {
    PlainTableLock lock;
    FieldRecord* r = FieldAt(index);
    if (!r || !templateText) return 0;
    std::string data;
    if (!SymbolFieldServices().ExpandFieldReferences(templateText, data)) return 0;
    TellDriverFieldRect(index);
    if (!ReplaceLongData(index, data)) return 0;
    r = FieldAt(index);
    SIZE size{};
    if (r->kind == kKindMultiText) {
        PutU16LE(r->kd.raw + kMultiDataLength, static_cast<std::uint16_t>(data.size()));
    } else {
        PutU16LE(r->kd.raw + kSymbolDataLength, static_cast<std::uint16_t>(data.size()));
        if (SymbolFieldServices().SymbolSize(*r, data, size)) ResizeField(index, size.cx, size.cy, redraw != 0);
    }
    ToPrinter(index, dx, dy, out);
    return 1;
}

int RefreshDataMatrixField(const char* t, int index, int redraw, int dx, int dy, RECT* out) {
    return RefreshSymbolFromTemplate(t, index, redraw, dx, dy, out);
}
int RefreshQrField(const char* t, int index, int redraw, int dx, int dy, RECT* out) {
    return RefreshSymbolFromTemplate(t, index, redraw, dx, dy, out);
}
int RefreshCodablockField(const char* t, int index, int redraw, int dx, int dy, RECT* out) {
    return RefreshSymbolFromTemplate(t, index, redraw, dx, dy, out);
}
int RefreshPdf417Field(const char* t, int index, int redraw, int dx, int dy, RECT* out) {
    return RefreshSymbolFromTemplate(t, index, redraw, dx, dy, out);
}

int RefreshTextField(HDC dc, const char* fontName, const char* templateText, int index, int redraw, int dx, int dy,
                     RECT* out) {
    PlainTableLock lock;
    FieldRecord* r = FieldAt(index);
    if (!r || r->kind != kKindMultiText || !templateText) return 0;
    std::string text;
    if (!SymbolFieldServices().ExpandFieldReferences(templateText, text)) return 0;
    TellDriverFieldRect(index);
    if (!ReplaceLongData(index, text)) return 0;
    PutU16LE(FieldAt(index)->kd.raw + kMultiDataLength, static_cast<std::uint16_t>(text.size()));
    const SIZE size = MultiTextSize(index, text, fontName ? fontName : "", dc);
    ResizeField(index, size.cx, size.cy, redraw != 0);
    ToPrinter(index, dx, dy, out);
    return 1;
}

namespace {

// The print run's database refresher of one symbol: it takes the symbol's
// whole size, so that a record that needs another symbol size (a QR Code
// of another version) is not stretched into the old one.
int SymbolFromDbWhilePrinting(int kind, int index, int redraw, int dx, int dy, RECT* out) {
    PlainTableLock lock;
    FieldRecord* r = FieldAt(index);
    if (!r || r->kind != kind) return 0;
    if (!SymbolFromDatabase(index, true, true, redraw != 0)) return 0;
    ToPrinter(index, dx, dy, out);
    return 1;
}

}  // namespace

int RefreshDataMatrixFromDb(char* /*buffer*/, int index, int redraw, int dx, int dy, RECT* out) {
    return SymbolFromDbWhilePrinting(kKindDataMatrix, index, redraw, dx, dy, out);
}

int RefreshQrCodeFromDb(char* /*buffer*/, int index, int redraw, int dx, int dy, RECT* out) {
    return SymbolFromDbWhilePrinting(kKindQrCode, index, redraw, dx, dy, out);
}

int RefreshPdf417FromDb(char* /*buffer*/, int index, int redraw, int dx, int dy, RECT* out) {
    return SymbolFromDbWhilePrinting(kKindPdf417, index, redraw, dx, dy, out);
}

int RefreshCodablockFromDb(char* /*buffer*/, int index, int redraw, int dx, int dy, RECT* out) {
    return SymbolFromDbWhilePrinting(kKindCodablock, index, redraw, dx, dy, out);
}

int MaxiCodeFromDatabase(int index, char* postalCodeOut, int* countryOut, int* classOut, int redraw, int dx, int dy,
                         RECT* out) {
    PlainTableLock lock;
    FieldRecord* r = FieldAt(index);
    if (!r || r->kind != kKindMaxiCode) return 0;
    bool dataFetched = false;
    std::string data;
    for (int part = kPartData; part <= kPartClass; ++part) {
        r = FieldAt(index);
        const std::uint8_t marker = r->kd.maxi.markers[part];
        if (!IsLiveDbSourceByte(marker)) continue;
        const std::string item = SourceSlotText(r->kd.maxi.parts[part], sizeof r->kd.maxi.parts[part]);
        const int link = LinkOfSourceByte(marker);
        std::string value;
        if (!FetchDbItem(link, item, value, kDbTextMax)) return 0;
        if (!value.empty()) TellDriverFieldRect(index);
        r = FieldAt(index);
        MaxiCodeKindData& m = r->kd.maxi;
        switch (part) {
        case kPartData:
            // Bounded as the page bounds a typed message.
            data = value.substr(0, m.primary ? kMaxiMessageRoomWithPrimary : kMaxiMessageRoomWithout);
            dataFetched = true;
            break;
        case kPartPostalCode:
            std::memset(m.postalCode, 0, sizeof m.postalCode);
            std::memcpy(m.postalCode, value.data(), std::min(value.size(), sizeof m.postalCode - 1));
            break;
        case kPartCountry: m.country = static_cast<std::uint16_t>(std::atoi(value.c_str())); break;
        default: m.serviceClass = static_cast<std::uint16_t>(std::atoi(value.c_str())); break;
        }
    }
    if (dataFetched) {
        r = FieldAt(index);
        if (data.empty()) {
            if (r->longData) FreeKeyedGlobal(r->longData);
            r->longData = 0;
        } else if (!ReplaceLongData(index, data)) {
            return 0;
        }
    }
    r = FieldAt(index);
    const MaxiCodeKindData& m = r->kd.maxi;
    const std::string postal = SlotString(m.postalCode, sizeof m.postalCode);
    if (postalCodeOut) std::memcpy(postalCodeOut, postal.c_str(), postal.size() + 1);
    if (countryOut) *countryOut = m.country;
    if (classOut) *classOut = m.serviceClass;
    SIZE size{};
    if (SymbolFieldServices().MaxiCodeSize(*r, postal, m.country, m.serviceClass, KeyedText(r->longData), size))
        ResizeField(index, WidthAlongRotation(*r), size.cy, redraw != 0);
    ToPrinter(index, dx, dy, out);
    return 1;
}

int RefreshMaxiCodeFromDb(char* postalCodeOut, int* countryOut, int* classOut, char* /*buffer*/, int index,
                          int redraw, int dx, int dy, RECT* out) {
    return MaxiCodeFromDatabase(index, postalCodeOut, countryOut, classOut, redraw, dx, dy, out);
}

int RefreshMagstripeFromDb(char* /*buffer*/, int index, int redraw, int dx, int dy, RECT* out) {
    PlainTableLock lock;
    FieldRecord* r = FieldAt(index);
    if (!r || r->kind != kKindMagstripe) return 0;
    SymbolFields& symbols = SymbolFieldServices();
    bool fromDatabase = false, allEmpty = true;
    for (int track = 0; track < kMagstripeTracks; ++track) {
        r = FieldAt(index);
        const MagstripeKindData& s = r->kd.stripe;
        const std::uint8_t marker = s.markers[track];
        if (!s.trackOn[track] || (marker & 0x80) || marker == kMarkerNoSource) continue;
        const char* slot = track == 0 ? s.track1 : track == 1 ? s.track2 : s.track3;
        const std::size_t size = track == 1 ? sizeof s.track2 : sizeof s.track1;
        const std::string source = SourceSlotText(slot, size);
        std::string text;
        if (marker == kMarkerTrackRefers) {
            if (FindFieldInExpression(source) < 0 && !symbols.IsQuotedLiteral(source) &&
                !FormulaIsValid(kMagstripeMode, source))
                continue;
            text = symbols.ResolveMagstripeSource(index, source).substr(0, kMagstripeTrackMax);
        } else {
            if (!FetchDbItem(LinkOfSourceByte(marker), source, text, kDbTextMax)) return 0;
            if (!text.empty()) TellDriverFieldRect(index);
            fromDatabase = true;
            allEmpty = allEmpty && text.empty();
        }
        r = FieldAt(index);
        std::uint32_t block = r->longData;
        symbols.SetMagstripeTrack(block, text, track + 1);
        FieldAt(index)->longData = block;
    }
    r = FieldAt(index);
    if (fromDatabase && allEmpty && r->longData) {
        FreeKeyedGlobal(r->longData);
        r->longData = 0;
    }
    if (redraw) InvalidateFieldOf(*r);
    ToPrinter(index, dx, dy, out);
    return 1;
}

}  // namespace tg
