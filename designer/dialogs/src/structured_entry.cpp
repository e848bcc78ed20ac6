// The element boxes of structured fields in the print-time data entry
// panel: made from the field's element block, checked and stored one by
// one, and the field's text rebuilt with its check characters each time.
#include "tg_structured_entry.h"

#include <algorithm>
#include <cstring>

#include "tg_field_dialogs.h"
#include "tg_model.h"

namespace tg {
namespace {

// Chooses how an element is measured, checked and stored. ElementWidth, ElementReadLength and
// ValidateHibcElement switch on it without a default, so a new rule needs a case in each; one left
// out falls through to width 0 or a refusal.
enum class Rule { kLic, kAlphaNumeric, kOneDigit, kManufacturer, kQuantity, kDate, kLot };
struct ElementInfo {
    // The bit is tested against the block's variable byte; an element gets a box only when its bit
    // is set there.
    std::uint8_t bit;
    const char* caption;  // fixed texts, spelled as the form always showed them
    Rule rule;
};
// Indexed directly by element number, so the rows must stay in the order of the kElem constants
// that PutElement and StoredElement switch on.
constexpr ElementInfo kHibcElements[kHibcElementCount] = {
    {kVarLic, "LIC", Rule::kLic},          {kVarPcn, "PCN", Rule::kAlphaNumeric},
    {kVarUnit, "UM", Rule::kOneDigit},     {kVarQuantity, "Quan", Rule::kQuantity},
    {kVarDate, "Date", Rule::kDate},       {kVarLot, "Lot", Rule::kLot},
};
// Reuses the HIBC bits for other elements: kVarLic marks the one-digit indicator here and kVarPcn
// the manufacturer number. A bit therefore means nothing without knowing which of the two layouts
// applies.
constexpr ElementInfo kUccEanElements[kUccEanElementCount] = {
    {kVarLic, "Pacakage indicator", Rule::kOneDigit}, {kVarPcn, "Manu. number.", Rule::kManufacturer},
    {kVarQuantity, "Quan", Rule::kQuantity},          {kVarDate, "Date", Rule::kDate},
    {kVarLot, "Lot", Rule::kLot},
};
// A one-character element's box is read this far.
constexpr int kOneCharRead = 9;
constexpr int kTwoDigitQuantity = 2;
constexpr char kQuantityFlag2 = '8';

// Null for an element number outside the layout's table. The public functions rely on this to
// answer 0, an empty caption or a refusal instead of reading past the table.
const ElementInfo* Info(int element, bool ucc) {
    if (element < 0 || element >= ElementCount(ucc)) return nullptr;
    return ucc ? &kUccEanElements[element] : &kHibcElements[element];
}

// These three pick the layout by the caller's ucc, which has to agree with how the block was
// filled.
std::uint8_t VariableOf(const HibcElementBlock& b, bool ucc) { return ucc ? b.ucc.variable : b.hibc.variable; }
char DateFlag(const HibcElementBlock& b, bool ucc) { return ucc ? b.ucc.dateFlag : b.hibc.dateFlag; }
char QuantityFlag(const HibcElementBlock& b, bool ucc) { return ucc ? b.ucc.quantityFlag : b.hibc.quantityFlag; }

template <std::size_t N>
std::string SlotText(const char (&slot)[N]) { return FieldSlotText(slot, N); }
// The text, cut to fit, and zeros after it.
template <std::size_t N>
void PutSlot(char (&slot)[N], const std::string& text) {
    // One place is held back for the closing zero. The fill also clears what a longer old value
    // left behind: "12" put into a char[5] that held "3456" gives '1', '2' and three zeros.
    const std::size_t n = std::min(text.size(), N - 1);
    std::memcpy(slot, text.data(), n);
    std::fill(slot + n, slot + N, '\0');
}

// IsCharAlphaA goes by the system's language settings, so accented letters can count too, unlike
// in ElementMask, which takes plain A to Z.
bool Letter(char c) { return c && IsCharAlphaA(c); }
bool Digit(char c) { return c >= '0' && c <= '9'; }

// Writes without any check and ignores an unknown element. Values come here through
// StoreHibcElement, which validates them first.
void PutElement(HibcElementBlock& b, int element, bool ucc, const std::string& v) {
    if (ucc) {
        UccEanLayout& u = b.ucc;
        switch (element) {
        // A single character has no closing zero of its own, so '\0' stands for an empty element;
        // StoredElement turns it back into an empty string.
        case kElemIndicator: u.indicator = v.empty() ? '\0' : v[0]; break;
        case kElemManufacturer: PutSlot(u.manufacturer, v); break;
        case kElemUccQuantity: PutSlot(u.quantity, v); break;
        case kElemUccDate: PutSlot(u.date, v); break;
        case kElemUccLot: PutSlot(u.lot, v); break;
        default: break;
        }
        return;
    }
    HibcLayout& h = b.hibc;
    switch (element) {
    case kElemLic: PutSlot(h.lic, v); break;
    case kElemPcn: PutSlot(h.pcn, v); break;
    case kElemUnit: h.unit = v.empty() ? '\0' : v[0]; break;
    case kElemQuantity: PutSlot(h.quantity, v); break;
    case kElemDate: PutSlot(h.date, v); break;
    case kElemLot: PutSlot(h.lot, v); break;
    default: break;
    }
}

// An MMYY date's flag is its own first digit, and a Julian date's reference
// its first digit: both follow a new date.
void FollowNewDate(HibcElementBlock& b, bool ucc, const std::string& date) {
    if (date.empty()) return;
    char& flag = ucc ? b.ucc.dateFlag : b.hibc.dateFlag;
    // With MMYY, going from "0525" to "1125" turns the flag from '0' to '1'. Flags other than
    // these two name a format that doesn't change with the date's value, so they stay.
    if (flag == '0' || flag == '1') flag = date[0];
    // Applies only when the reference is exactly one digit: a second character, or a first one
    // that isn't a digit, leaves it as it is.
    if (!ucc && Digit(b.hibc.reference[0]) && !b.hibc.reference[1]) b.hibc.reference[0] = date[0];
}

// The width the element has in this very block: quantity and date depend on its flags, the others
// are fixed by their rule. ElementReadLength gives the flag-independent length for reading a box.
int ElementWidth(const HibcElementBlock& b, int element, bool ucc) {
    const ElementInfo* e = Info(element, ucc);
    if (!e) return 0;
    switch (e->rule) {
    case Rule::kLic: return kLicChars;
    case Rule::kAlphaNumeric: return kHibcPcnChars;
    case Rule::kOneDigit: return 1;
    case Rule::kManufacturer: return kManufacturerChars;
    // Flag '8' means a two-digit quantity; any other flag gives the full kQuantityChars.
    case Rule::kQuantity: return QuantityFlag(b, ucc) == kQuantityFlag2 ? kTwoDigitQuantity : kQuantityChars;
    case Rule::kDate: return DateElementLength(DateFlag(b, ucc));
    case Rule::kLot: return kLotChars;
    }
    return 0;
}

// Counts just the elements that get a box, so fixed ones don't widen the caption column. With LIC,
// Quan and Lot variable the result is 4; with none variable it is 0.
int CaptionWidth(const HibcElementBlock& b, bool ucc) {
    int width = 0;
    for (int e = 0; e < ElementCount(ucc); ++e)
        if (VariableOf(b, ucc) & ElementBit(e, ucc))
            width = std::max(width, static_cast<int>(std::strlen(ElementCaption(e, ucc))));
    return width;
}

int FieldWidth(const HibcElementBlock& b, bool ucc) {
    int width = 0;
    for (int e = 0; e < ElementCount(ucc); ++e)
        if (VariableOf(b, ucc) & ElementBit(e, ucc)) width = std::max(width, ElementWidth(b, e, ucc));
    return width;
}

// A field's block as the panel reads it: a barcode's from its text, a
// Codablock F field's from its record; part is BuildStructuredText's.
struct FieldBlock {
    // Stays false until a block has really been read. Callers must test it first, because the
    // block is otherwise just zeros.
    bool ok = false;
    bool codablock = false;
    bool uccEan = false;
    int part = kPartConcatenated;
    HibcElementBlock block{};
};
// Copies kind and flags while the table is locked and unlocks it before the parsing calls, which
// take the index and not the record. An index out of range or a slot not in use leaves ok false.
FieldBlock ReadFieldBlock(int index) {
    FieldBlock fb;
    ModelState& m = Model();
    int kind = 0;
    std::uint8_t flags = 0;
    if (FieldRecord* t = FieldTableLock(m.table)) {
        if (index >= 0 && index < m.slotCount && t[index].inUse) {
            kind = t[index].kind;
            // Read for any kind of field, but used only in the barcode branch below, where this
            // member of the record applies.
            flags = t[index].kd.barcode.flags;
        }
        FieldTableUnlock(m.table);
    }
    if (kind == kKindBarcode) {
        fb.uccEan = !(flags & kStructHibc);
        // The concatenated flag wins over the primary one; with neither set the field is a
        // secondary.
        fb.part = (flags & kStructConcatenated) ? kPartConcatenated : (flags & kStructPrimary) ? kPartPrimary
                                                                                                : kPartSecondary;
        fb.ok = ParseHibcFieldData(index, &fb.block, fb.uccEan);
    } else if (kind == kKindCodablock) {
        fb.codablock = true;
        fb.uccEan = CodablockIsUccEan(index);
        fb.ok = GetStructuredDataParams(index, &fb.block);
    }
    return fb;
}

// A Codablock F field's data text and its length (without the zero).
constexpr std::size_t kDataSizeAt = 17;
void StoreCodablockText(int index, const std::string& text) {
    ModelState& m = Model();
    FieldRecord* t = FieldTableLock(m.table);
    if (!t) return;
    // The length is written only after the data block was stored, so a failed store leaves the old
    // length standing.
    if (index >= 0 && index < m.slotCount && t[index].kind == kKindCodablock &&
        StoreFieldDataBlock(t[index], text.c_str())) {
        const auto n = static_cast<std::uint16_t>(text.size());
        // Low byte first, whatever the machine's order: a text of 300 characters (0x012C) gives
        // 0x2C at 17 and 0x01 at 18.
        t[index].kd.raw[kDataSizeAt] = static_cast<std::uint8_t>(n & 0xFF);
        t[index].kd.raw[kDataSizeAt + 1] = static_cast<std::uint8_t>(n >> 8);
    }
    FieldTableUnlock(m.table);
}

// The link character of a secondary-only field: its primary's check
// character; with no primary on the label, the link its own text carries.
char LinkFor(int index, const FieldBlock& fb) {
    // Zero tells BuildStructuredText that there is no link to carry; only a secondary standing by
    // itself is given one.
    if (fb.part != kPartSecondary) return 0;
    if (const char link = FindLinkCharacter(index)) return link;
    return fb.uccEan ? fb.block.ucc.link : fb.block.hibc.link;
}

std::string BoxText(HWND box, int chars) {
    // GetWindowTextA counts the closing zero in its limit, hence the extra place. Longer text is
    // cut to chars, and a failed call leaves the zeroed buffer, which reads as empty.
    std::vector<char> text(static_cast<std::size_t>(chars) + 1, '\0');
    GetWindowTextA(box, text.data(), chars + 1);
    return text.data();
}

// Null for an element without a box and for a number past the slots, which a split control id can
// produce. Handles are kept as 32-bit values; Windows uses no more than that of a handle, even in
// 64-bit programs.
HWND BoxOf(const HibcEntryRecord& r, int element) {
    if (element < 0 || element >= kEntryBoxSlots || !r.boxes[element]) return nullptr;
    return static_cast<HWND>(ULongToHandle(r.boxes[element]));
}

}  // namespace

// Ids start after the first slotCount numbers, and each field gets a block of kElementIdStep. An
// element must stay below that step, or its id would run into the next field's block.
int ElementControlId(int slotCount, int field, int element) { return slotCount + kElementIdStep * field + element; }

// The inverse of ElementControlId. It needs the same slotCount the id was made with, or it names
// another field. Ids below slotCount are refused and leave both outputs untouched; a true result
// doesn't mean that the field or box exists.
bool SplitEntryControlId(int slotCount, int id, int* field, int* element) {
    if (id < slotCount) return false;
    *field = (id - slotCount) / kElementIdStep;
    *element = (id - slotCount) % kElementIdStep;
    return true;
}

int ElementCount(bool isUccEan) { return isUccEan ? int{kUccEanElementCount} : int{kHibcElementCount}; }
std::uint8_t ElementBit(int element, bool isUccEan) {
    const ElementInfo* e = Info(element, isUccEan);
    return e ? e->bit : 0;
}
const char* ElementCaption(int element, bool isUccEan) {
    const ElementInfo* e = Info(element, isUccEan);
    return e ? e->caption : "";
}

// Gives the element as plain text, empty when unset. Its length matters as much as its content:
// ValidateHibcElement and ElementInputLimit take the stored length as the required one for
// quantities and dates.
std::string StoredElement(const HibcElementBlock& b, int element, bool isUccEan) {
    auto one = [](char c) { return c ? std::string(1, c) : std::string(); };
    if (isUccEan) {
        const UccEanLayout& u = b.ucc;
        switch (element) {
        case kElemIndicator: return one(u.indicator);
        case kElemManufacturer: return SlotText(u.manufacturer);
        case kElemUccQuantity: return SlotText(u.quantity);
        case kElemUccDate: return SlotText(u.date);
        case kElemUccLot: return SlotText(u.lot);
        default: return {};
        }
    }
    const HibcLayout& h = b.hibc;
    switch (element) {
    case kElemLic: return SlotText(h.lic);
    case kElemPcn: return SlotText(h.pcn);
    case kElemUnit: return one(h.unit);
    case kElemQuantity: return SlotText(h.quantity);
    case kElemDate: return SlotText(h.date);
    case kElemLot: return SlotText(h.lot);
    default: return {};
    }
}

int HibcCaptionWidth(const HibcElementBlock& b) { return CaptionWidth(b, false); }
int UccEanCaptionWidth(const HibcElementBlock& b) { return CaptionWidth(b, true); }
int HibcFieldWidth(const HibcElementBlock& b) { return FieldWidth(b, false); }
int UccEanFieldWidth(const HibcElementBlock& b) { return FieldWidth(b, true); }

// Goes by the rule alone, not by the block's flags, so a quantity with flag '8' is still read up
// to kQuantityChars. An overlong entry is thus seen and refused by the length check, not silently
// cut to fit.
int ElementReadLength(int element, bool isUccEan) {
    const ElementInfo* e = Info(element, isUccEan);
    if (!e) return 0;
    switch (e->rule) {
    case Rule::kLic: return kLicChars;
    case Rule::kAlphaNumeric: return kHibcPcnChars;
    case Rule::kOneDigit: return kOneCharRead;
    case Rule::kManufacturer: return kManufacturerChars;
    case Rule::kQuantity: return kQuantityChars;
    case Rule::kDate: return kDateChars;
    case Rule::kLot: return kLotChars;
    }
    return 0;
}

// Quantity and date hold to their stored length because validation wants exactly that length.
// Other elements are held to it only under kVarKeepFormat, and get their full width when nothing
// is stored.
int ElementInputLimit(const HibcElementBlock& b, int element, bool isUccEan) {
    const ElementInfo* e = Info(element, isUccEan);
    if (!e) return 0;
    const int stored = static_cast<int>(StoredElement(b, element, isUccEan).size());
    const bool keep = (VariableOf(b, isUccEan) & kVarKeepFormat) != 0;
    switch (e->rule) {
    case Rule::kOneDigit: return 1;
    case Rule::kQuantity:
    case Rule::kDate:
        // An empty stored value would lift the edit's limit altogether.
        return stored ? stored : std::max(1, ElementWidth(b, element, isUccEan));
    default: return keep && stored ? stored : ElementWidth(b, element, isUccEan);
    }
}

// Position by position, a digit must meet a digit and a letter a letter, in either case; anything
// else must be the same character. Stored "A12-B" accepts "q07-Z" but neither "112-B" nor "A12/B".
// An empty stored value accepts only an empty entry.
bool MatchElementFormat(const std::string& stored, const std::string& typed) {
    if (stored.size() != typed.size()) return false;
    for (std::size_t i = 0; i < stored.size(); ++i) {
        const char s = stored[i], t = typed[i];
        if (!((Digit(s) && Digit(t)) || (Letter(s) && Letter(t)) || s == t)) return false;
    }
    return true;
}

// Stored "Ab1" turns a typed "cD2" into "Cd2". Without equal lengths the positions don't
// correspond, so the text comes back as typed.
std::string AdoptElementCase(const std::string& stored, const std::string& typed) {
    std::string out = typed;
    if (stored.size() != typed.size()) return out;
    for (std::size_t i = 0; i < out.size(); ++i) {
        // A letter typed where the stored text has none has no case to copy and is left alone.
        if (!Letter(out[i]) || !Letter(stored[i])) continue;
        char c[2] = {out[i], 0};
        if (IsCharUpperA(stored[i])) CharUpperA(c);
        else if (IsCharLowerA(stored[i])) CharLowerA(c);
        out[i] = c[0];
    }
    return out;
}

// Punctuation stays in the mask as itself. Letters become the alphanumeric mask character, so the
// mask alone doesn't insist on a letter; MatchElementFormat does that when the entry is checked.
std::string ElementMask(const std::string& stored, const FormatChars& chars) {
    std::string mask = stored;
    for (char& c : mask) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) c = chars.alphaNum;
        else if (Digit(c)) c = chars.digit;
    }
    return mask;
}

bool ValidateHibcElement(const HibcElementBlock& b, int element, bool isUccEan, const std::string& typed) {
    const ElementInfo* e = Info(element, isUccEan);
    if (!e) return false;
    const std::string stored = StoredElement(b, element, isUccEan);
    // With the format kept, the stored text is the pattern and the rules by element below don't
    // apply. A date must still be a real one, since "1399" matches the pattern of "1225".
    if (VariableOf(b, isUccEan) & kVarKeepFormat) {
        if (!MatchElementFormat(stored, typed)) return false;
        return e->rule != Rule::kDate || ValidateHibcDate(typed, DateFlag(b, isUccEan));
    }
    switch (e->rule) {
    case Rule::kLic:
        // The length test comes first, so typed[0] is read only once there is text. A LIC must
        // also begin with a letter.
        return typed.size() >= static_cast<std::size_t>(kLicChars) && IsAlphaNumericText(typed) && Letter(typed[0]);
    case Rule::kAlphaNumeric: return !typed.empty() && IsAlphaNumericText(typed);
    case Rule::kOneDigit: return !typed.empty() && IsDigitText(typed);
    case Rule::kManufacturer:
        return typed.size() >= static_cast<std::size_t>(kManufacturerChars) && IsDigitText(typed);
    // Must have as many digits as the stored quantity: with "050" stored, "125" passes and "25" is
    // refused.
    case Rule::kQuantity: return typed.size() == stored.size() && IsDigitText(typed);
    case Rule::kDate:
        return typed.size() == stored.size() && IsDigitText(typed) && ValidateHibcDate(typed, DateFlag(b, isUccEan));
    // The one rule here that lets an element be emptied.
    case Rule::kLot: return typed.empty() || IsAlphaNumericText(typed);
    }
    return false;
}

// On refusal neither the block nor the text is changed. On success typed may come back with other
// capitals, so the caller can show what was stored.
bool StoreHibcElement(HibcElementBlock& b, int element, bool isUccEan, std::string* typed) {
    const ElementInfo* e = Info(element, isUccEan);
    if (!e || !ValidateHibcElement(b, element, isUccEan, *typed)) return false;
    std::string value = *typed;
    switch (e->rule) {
    case Rule::kLic:
    case Rule::kAlphaNumeric:
    case Rule::kLot: {
        const std::string stored = StoredElement(b, element, isUccEan);
        // Must come before PutElement, which overwrites the stored text whose case is followed.
        value = AdoptElementCase(stored, value);
        // HIBC knows capitals only: a letter with no stored one to follow
        // would get a check character no reader agrees with.
        if (!isUccEan && stored.size() != value.size())
            std::transform(value.begin(), value.end(), value.begin(),
                           [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; });
        *typed = value;
        break;
    }
    // The box may be read for up to kOneCharRead characters, but the layout has room for one.
    case Rule::kOneDigit: value = value.substr(0, 1); break;
    case Rule::kDate: FollowNewDate(b, isUccEan, value); break;
    default: break;
    }
    PutElement(b, element, isUccEan, value);
    return true;
}

// ---- The panel's boxes ----

StructuredElementEntries::~StructuredElementEntries() { FreeEntryTable(); }

// Starts anew: the old boxes are destroyed along with the table, and CreateEntryControls must be
// called again for each field. Entry pointers from Find are invalid afterwards.
void StructuredElementEntries::BuildEntryTable() {
    FreeEntryTable();
    ModelState& m = Model();
    FieldRecord* t = FieldTableLock(m.table);
    if (!t) return;
    for (int i = 0; i < m.slotCount; ++i) {
        const FieldRecord& r = t[i];
        if (!r.inUse) continue;
        Entry e;
        e.record.field = i;
        // A barcode is listed only when its value is prompted for; a structured Codablock field is
        // listed whatever its source.
        if (r.kind == kKindBarcode && r.kd.barcode.marker == kSourcePrompted && (r.kd.barcode.flags & kStructOn)) {
            e.uccEan = !(r.kd.barcode.flags & kStructHibc);
        } else if (r.kind == kKindCodablock && (r.kd.codablock.flags & kStructOn)) {
            e.codablock = true;
            e.uccEan = r.kd.codablock.gs1 != 0;
        } else {
            continue;
        }
        table_.push_back(e);
    }
    FieldTableUnlock(m.table);
}

int StructuredElementEntries::FindHibcEntryRecord(int index) const {
    for (std::size_t k = 0; k < table_.size(); ++k)
        if (table_[k].record.field == index) return static_cast<int>(k);
    return -1;
}

StructuredElementEntries::Entry* StructuredElementEntries::Find(int index) {
    const int k = FindHibcEntryRecord(index);
    return k < 0 ? nullptr : &table_[static_cast<std::size_t>(k)];
}

bool StructuredElementEntries::HasVariableParts(int index) { return HibcFieldHasVariableParts(index); }

// Leaves both outputs as they were when the field can't be read, so the caller must set them
// beforehand.
void StructuredElementEntries::ElementWidths(int index, int* nameChars, int* valueChars) {
    const FieldBlock fb = ReadFieldBlock(index);
    if (!fb.ok) return;
    *nameChars = fb.uccEan ? UccEanCaptionWidth(fb.block) : HibcCaptionWidth(fb.block);
    *valueChars = fb.uccEan ? UccEanFieldWidth(fb.block) : HibcFieldWidth(fb.block);
}

// Needs the table from BuildEntryTable. Returns the number of boxes made for this field and adds
// the same number to rows, which runs on across fields.
int StructuredElementEntries::CreateEntryControls(int index, HWND panel, int x, int y, int rowPitch, int* rows) {
    Entry* e = Find(index);
    if (!e) return 0;
    const FieldBlock fb = ReadFieldBlock(index);
    if (!fb.ok) return 0;
    panel_ = panel;
    const HibcElementBlock& b = fb.block;
    const bool keep = (VariableOf(b, fb.uccEan) & kVarKeepFormat) != 0;
    const FormatChars chars = GetFormatChars();
    const int slots = Model().slotCount;
    int made = 0;
    for (int element = 0; element < ElementCount(fb.uccEan); ++element) {
        if (!(VariableOf(b, fb.uccEan) & ElementBit(element, fb.uccEan))) continue;
        tgprint::EntryWindowSpec spec;
        spec.x = x;
        // Counts boxes made, not elements, so fixed elements leave no gap: with y 10 and a pitch
        // of 20, the third box is at 50 whatever its element number.
        spec.y = y + made * rowPitch;
        spec.value = StoredElement(b, element, fb.uccEan);
        spec.mask = keep ? ElementMask(spec.value, chars) : std::string();
        spec.id = ElementControlId(slots, index, element);
        spec.limit = ElementInputLimit(b, element, fb.uccEan);
        spec.plainChars = std::max(1, ElementWidth(b, element, fb.uccEan)) + 1;
        HWND box = tgprint::CreateEntryWindow(spec);
        if (!box) break;  // the field's remaining boxes are not made
        SendMessageA(box, EM_LIMITTEXT, static_cast<WPARAM>(spec.limit), 0);
        e->record.boxes[element] = HandleToULong(box);
        // Remembers what the box shows. StoreBox compares against it, so an untouched box is
        // neither checked nor stored.
        e->synced[element] = spec.value;
        ++made;
        ++*rows;
    }
    return made;
}

// Walks the boxes in the same element order as CreateEntryControls, so captions and boxes fall on
// the same rows as long as row starts alike. An element whose box wasn't made takes no row.
void StructuredElementEntries::PaintCaptions(int index, HDC dc, int* row, int rowPitch) {
    const Entry* e = Find(index);
    if (!e) return;
    for (int element = 0; element < kEntryBoxSlots; ++element) {
        if (!BoxOf(e->record, element)) continue;
        const char* caption = ElementCaption(element, e->uccEan);
        TextOutA(dc, 0, *row * rowPitch + 2, caption, static_cast<int>(std::strlen(caption)));
        ++*row;
    }
}

// False means the focus is not in one of this field's boxes, and the outputs are untouched.
// Otherwise nextId is 0 after the field's last box, and valid tells whether the text would be
// accepted; nothing is stored here.
bool StructuredElementEntries::NextEntryControl(int index, HWND focus, int* nextId, bool* valid) {
    const Entry* e = Find(index);
    if (!e || !focus) return false;
    int at = -1;
    for (int element = 0; element < kEntryBoxSlots && at < 0; ++element)
        if (BoxOf(e->record, element) == focus) at = element;
    if (at < 0) return false;
    *nextId = 0;
    for (int element = at + 1; element < kEntryBoxSlots && !*nextId; ++element)
        if (HWND box = BoxOf(e->record, element)) *nextId = GetDlgCtrlID(box);
    const FieldBlock fb = ReadFieldBlock(index);
    *valid = fb.ok && ValidateHibcElement(fb.block, at, e->uccEan, BoxText(focus, ElementReadLength(at, e->uccEan)));
    return true;
}

int StructuredElementEntries::FirstEntryControl(int index) {
    const Entry* e = Find(index);
    if (!e) return 0;
    for (int element = 0; element < kEntryBoxSlots; ++element)
        if (HWND box = BoxOf(e->record, element)) return GetDlgCtrlID(box);
    return 0;
}

bool StructuredElementEntries::OwnsControl(int id, int* index) {
    int field = 0, element = 0;
    if (!SplitEntryControlId(Model().slotCount, id, &field, &element)) return false;
    const Entry* e = Find(field);
    if (!e || !BoxOf(e->record, element)) return false;
    *index = field;
    return true;
}

// False only for a refused entry. A missing box, an unreadable field or unchanged text counts as
// done, so none of these holds the user in the box.
bool StructuredElementEntries::StoreBox(Entry& e, int element) {
    HWND box = BoxOf(e.record, element);
    if (!box) return true;
    const int index = e.record.field;
    // Read again for each box, because storing the one before has already rewritten the field. A
    // block kept from earlier would undo that change.
    FieldBlock fb = ReadFieldBlock(index);
    if (!fb.ok) return true;
    std::string typed = BoxText(box, ElementReadLength(element, fb.uccEan));
    if (typed == e.synced[element]) return true;
    const std::string before = typed;
    if (!StoreHibcElement(fb.block, element, fb.uccEan, &typed)) {
        // Refused: the box gets the focus back once this focus change is over.
        MessageBeep(0);
        // TRUE as the last argument says that the first is a window handle and not a direction.
        // Posted rather than sent, it is handled after the current focus messages.
        if (HWND parent = GetParent(box)) PostMessageA(parent, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(box), TRUE);
        return false;
    }
    if (typed != before) SetWindowTextA(box, typed.c_str());
    e.synced[element] = typed;
    const std::string text = BuildStructuredText(fb.block, fb.uccEan, fb.part, LinkFor(index, fb));
    if (fb.codablock) {
        // A Codablock field keeps its element block apart from its text, so both are written; a
        // barcode's block is parsed from its text, and storing that is enough.
        SetStructuredDataParams(index, &fb.block);
        StoreCodablockText(index, text);
        return true;
    }
    SetFieldValueAt(index, text.c_str());
    // The primary's check character has just changed with its text, and a HIBC secondary carries
    // it as its link. This must follow SetFieldValueAt, so that the new text is in place.
    if (!fb.uccEan && fb.part == kPartPrimary) UpdateSecondaryLink(index);
    return true;
}

// Ids that belong to no box here give true, so it can be called for any control that loses the
// focus.
bool StructuredElementEntries::StoreEntry(int id) {
    int field = 0, element = 0;
    if (!SplitEntryControlId(Model().slotCount, id, &field, &element)) return true;
    Entry* e = Find(field);
    return e ? StoreBox(*e, element) : true;
}

// Stops at the first refused box; those before it stay stored.
bool StructuredElementEntries::StoreFieldEntries(int index) {
    Entry* e = Find(index);
    if (!e) return true;
    for (int element = 0; element < kEntryBoxSlots; ++element)
        if (!StoreBox(*e, element)) return false;
    return true;
}

void StructuredElementEntries::ShowFieldValues(int index) {
    Entry* e = Find(index);
    if (!e) return;
    const FieldBlock fb = ReadFieldBlock(index);
    if (!fb.ok) return;
    for (int element = 0; element < kEntryBoxSlots; ++element) {
        HWND box = BoxOf(e->record, element);
        if (!box) continue;
        // Setting synced along with the box makes the shown value count as unchanged at the next
        // StoreBox. Text typed but not yet stored is lost.
        e->synced[element] = StoredElement(fb.block, element, fb.uccEan);
        SetWindowTextA(box, e->synced[element].c_str());
    }
}

void StructuredElementEntries::FreeEntryTable() {
    // Only the boxes made here, while they are still the panel's own.
    for (const Entry& e : table_) {
        for (int element = 0; element < kEntryBoxSlots; ++element) {
            // The handle may be stale if the panel has already gone, and Windows can give the same
            // value to a new window. Parent and control id are therefore compared before anything
            // is destroyed.
            HWND box = BoxOf(e.record, element);
            if (box && IsWindow(box) && panel_ && GetParent(box) == panel_ &&
                GetDlgCtrlID(box) == ElementControlId(Model().slotCount, e.record.field, element))
                DestroyWindow(box);
        }
    }
    table_.clear();
    panel_ = nullptr;
}

void StructuredElementEntries::RefreshCodablockParams() { RefreshHibcCodablockParams(); }

}  // namespace tg
