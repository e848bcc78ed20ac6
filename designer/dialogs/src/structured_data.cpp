// HIBC LIC and UCC/EAN structured data: check characters, element checks,
// parsers and builders of the texts, links between fields by name, and the
// composition of a text from the HIBC dialog's element values.
#include "tg_structured_data.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

#include "tg_model.h"

namespace tg {
namespace {

// The Code 39 set; a character's HIBC value is its position.
constexpr char kHibcSet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";
// Equals the number of characters in kHibcSet, so a remainder is a valid index into the set.
// Change the two together.
constexpr int kHibcModulus = 43;
constexpr char kPrefix01[] = "01";
constexpr char kAi22[] = "22";
constexpr char kAi240[] = "240";
constexpr char kPlaceholder = '*';
constexpr char kAlphaMask = '\\';
constexpr char kDigitMask = '^';
// Offsets in a text that starts with "01": thirteen digits at 2 to 14, then the check digit at 15.
// The bare 14-digit form lies two positions lower, so these offsets do not fit it.
constexpr std::size_t kPrimaryDigitsAt = 2, kPrimaryCheckAt = 15, kPrimaryDigits = 13;
// Long texts at this length or more hold no structure.
constexpr std::size_t kMaxStructuredText = 90;

bool Digit(char c) { return c >= '0' && c <= '9'; }
// The Windows call follows the system's language settings, so letters outside A to Z may pass as
// well.
bool AlphaNum(char c) { return c && IsCharAlphaNumericA(c); }
bool Letter(char c) { return c && IsCharAlphaA(c); }

// Zero-fills the slot first, then copies at most size - 1 bytes. The slot therefore ends in a NUL
// and holds no remains of a longer old value; text that is too long is cut without notice. The
// size must be at least 1.
void Put(char* slot, std::size_t size, const std::string& s) {
    std::memset(slot, 0, size);
    std::memcpy(slot, s.data(), std::min(s.size(), size - 1));
}
// Stops at the first NUL or at the end of the slot, so a slot filled to its last byte without a
// terminator is read correctly.
std::string Get(const char* slot, std::size_t size) { return std::string(slot, strnlen(slot, size)); }
// PUT and GET take the size with sizeof, so the slot must be a real array. With a pointer they
// would use the pointer's size.
#define PUT(slot, s) Put(slot, sizeof(slot), s)
#define GET(slot) Get(slot, sizeof(slot))

// substr throws when the start lies beyond the end; here such a start gives an empty string, so
// parsers can ask for a tail without testing the length first.
std::string Sub(const std::string& s, std::size_t at, std::size_t n = std::string::npos) {
    return at >= s.size() ? std::string() : s.substr(at, n);
}
// A position past the end reads as NUL, which is neither a digit nor a flag, so callers can look
// ahead freely.
char At(const std::string& s, std::size_t i) { return i < s.size() ? s[i] : '\0'; }

// Two digits (three for the Julian day) at a position, as a number.
int Number(const std::string& s, std::size_t at, std::size_t n) {
    // Nothing is checked here: a position past the end counts as -48 and other non-digits distort
    // the value too. Check length and digits before relying on the result.
    int v = 0;
    for (std::size_t i = 0; i < n; ++i) v = v * 10 + (At(s, at + i) - '0');
    return v;
}
bool InRange(const std::string& s, std::size_t at, std::size_t n, int low, int high) {
    const int v = Number(s, at, n);
    return v >= low && v <= high;
}
bool Month(const std::string& s, std::size_t at) { return InRange(s, at, 2, 1, 12); }
// The day is not compared with the month, so 31 passes for February as well.
bool Day(const std::string& s, std::size_t at) { return InRange(s, at, 2, 1, 31); }
// Two-digit years from 51 to 99 are rejected.
bool Year(const std::string& s, std::size_t at) { return InRange(s, at, 2, 0, 50); }
// Both 0 and 24 are accepted as hours.
bool Hour(const std::string& s, std::size_t at) { return InRange(s, at, 2, 0, 24); }
bool Julian(const std::string& s, std::size_t at) { return InRange(s, at, 3, 1, 366); }

// An optional quantity ('8' + 2 digits, '9' + 5 digits) then an optional
// date flag with its date, from at; false when one is malformed.
bool QuantityAndDate(const std::string& s, std::size_t& at) {
    const char q = At(s, at);
    if (q == '8' || q == '9') {
        const std::size_t n = q == '8' ? 2 : 5;
        // The size test is needed beside the digit test, because IsDigitText accepts a short or
        // empty remainder.
        if (!IsDigitText(Sub(s, at + 1, n)) || s.size() < at + 1 + n) return false;
        at += 1 + n;
    }
    const char f = At(s, at);
    // No digit here, or an 8 or 9, means there is no date, and at stays on the first character of
    // the lot.
    if (!Digit(f) || f == '8' || f == '9') return true;
    const std::size_t n = static_cast<std::size_t>(DateElementLength(f));
    // Flags 0 and 1 are also the first digit of the month, so they stay part of the date. In
    // "8050625" the quantity is 05, and the flag 0 opens the date 0625, June 25; at ends at 7.
    // Flags 2 to 7 stand before the date and are skipped.
    if (f != '0' && f != '1') ++at;
    if (f == '7') return true;
    const std::string date = Sub(s, at, n);
    if (date.size() != n || !IsDigitText(date) || !ValidateHibcDate(date, f)) return false;
    at += n;
    return true;
}

// Expects the text without its final link character, which the callers cut off. A bare "22"
// passes, since quantity, date and lot may all be absent.
bool Ai22Body(const std::string& s) {
    if (s.size() < 2 || s.size() > 30 || s.compare(0, 2, kAi22) != 0) return false;
    std::size_t at = 2;
    if (!QuantityAndDate(s, at)) return false;
    const std::string rest = Sub(s, at);
    return rest.size() <= static_cast<std::size_t>(kLotChars) && IsAlphaNumericText(rest);
}

// Accepts 16 characters starting with "01", or 14 without the prefix. Just the thirteen digits are
// tested, so the last position may still hold a placeholder.
bool UccPrimary(const std::string& s) {
    if (s.size() == 16 && s.compare(0, 2, kPrefix01) == 0) return IsDigitText(s.substr(2, kPrimaryDigits));
    return s.size() == 14 && IsDigitText(s.substr(0, kPrimaryDigits));
}

// The bounds are those of Ai22Body plus one for the link character, which is cut off untested.
bool UccSecondary(const std::string& s) {
    return s.size() >= 3 && s.size() <= 31 && Ai22Body(s.substr(0, s.size() - 1));
}

bool UccConcatenated(const std::string& s) {
    if (s.size() < 19 || s.size() > 49 || s.compare(0, 2, kPrefix01) != 0) return false;
    // With a line break the second part starts at 18, otherwise at 16, right after "01", thirteen
    // digits and the check digit.
    const std::string second = Sub(s, At(s, 16) == '\r' ? 18 : 16);
    if (second.compare(0, 3, kAi240) == 0) {
        // The 240 form has no trailing link character, so the whole remainder is the PCN. The 22
        // form below drops its last character first.
        const std::string pcn = second.substr(3);
        return !pcn.empty() && pcn.size() <= static_cast<std::size_t>(kHibcPcnChars) && IsAlphaNumericText(pcn);
    }
    return IsDigitText(s.substr(2, kPrimaryDigits)) && !second.empty() && Ai22Body(second.substr(0, second.size() - 1));
}

// The body is the text between '+' and the check character: a LIC starting with a letter, an
// alphanumeric PCN and one closing unit digit.
bool HibcPrimaryBody(const std::string& s) {
    if (s.size() < 6 || s.size() > 18) return false;
    return Letter(s[0]) && IsAlphaNumericText(s.substr(0, kLicChars)) && Digit(s.back()) &&
           IsAlphaNumericText(s.substr(kLicChars, s.size() - kLicChars - 1));
}

bool HibcSecondaryBody(const std::string& s) {
    if (s.size() >= 32 || s.empty()) return false;
    if (s[0] >= '0' && At(s, 1) <= '9') {
        // In the numeric form five date digits come first, without any '$', and the rest is the
        // lot.
        const std::string julian = s.substr(0, 5);
        return julian.size() == 5 && IsDigitText(julian) && IsAlphaNumericText(Sub(s, 5));
    }
    // Must be tested before the single '$': that branch would take "$$" too and reject it, because
    // the second '$' is not alphanumeric.
    if (s.compare(0, 2, "$$") == 0) {
        std::size_t at = 2;
        return QuantityAndDate(s, at) && IsAlphaNumericText(Sub(s, at));
    }
    if (s[0] == '$') return IsAlphaNumericText(s.substr(1));
    return false;
}

// The body's 6 to 18 characters plus '+' and the check character give 8 to 20. The check character
// is not compared here.
bool HibcPrimary(const std::string& s) {
    return s.size() >= 8 && s.size() <= 20 && s[0] == '+' && HibcPrimaryBody(s.substr(1, s.size() - 2));
}

// Cuts off three characters: the '+' in front, and the link and check characters at the end.
bool HibcSecondary(const std::string& s) {
    return s.size() >= 4 && s.size() <= 34 && s[0] == '+' && HibcSecondaryBody(s.substr(1, s.size() - 3));
}

bool HibcConcatenated(const std::string& s) {
    if (s.size() < 10 || s.size() > 53 || s[0] != '+') return false;
    // The first slash is the separator. A later one can be the check character, since '/' belongs
    // to the Code 39 set.
    const std::size_t slash = s.find('/');
    if (slash == std::string::npos) return false;
    const std::string primary = s.substr(1, slash - 1);
    // Skips the slash, and also two more characters when a CR LF follows it.
    const std::string second = Sub(s, slash + (At(s, slash + 1) == '\r' ? 3 : 1));
    // These limits also make sure that second is not empty before its last character is cut off
    // below.
    if (primary.size() < 6 || primary.size() > 18 || second.size() < 2 || second.size() > 31) return false;
    return HibcSecondaryBody(second.substr(0, second.size() - 1)) && HibcPrimaryBody(primary);
}

// ---- Parsing ----

// The quantity and date after "$$" (HIBC) or "22" (UCC/EAN), from at;
// false when too few characters remain.
bool ReadQuantityAndDate(const std::string& s, std::size_t& at, char& quantityFlag, char* quantity,
                         std::size_t quantitySize, char& dateFlag, char* date, std::size_t dateSize) {
    // Follows the same steps as QuantityAndDate but tests neither digits nor date ranges, so
    // placeholders are stored as they stand. Slots that do not occur are left untouched, as are
    // values already stored when it returns false; callers should start with a zeroed block.
    const char q = At(s, at);
    if (q == '8' || q == '9') {
        const std::size_t n = q == '8' ? 2 : 5;
        if (s.size() < at + 1 + n) return false;
        quantityFlag = q;
        Put(quantity, quantitySize, s.substr(at + 1, n));
        at += 1 + n;
    }
    const char f = At(s, at);
    if (!Digit(f)) return true;
    const int n = DateElementLength(f);
    // The flag is recorded, but at does not move, because 0 or 1 is also the first of the four
    // date characters.
    if (f == '0' || f == '1') {
        dateFlag = f;
    } else if (f >= '2' && f <= '7') {
        dateFlag = f;
        ++at;
    } else {
        // An 8 or 9 at this point is no date flag, so it is left as the start of the lot.
        return true;
    }
    // Flag 7 ends here: it is stored with an empty date, which differs from having no flag at all.
    if (n == 0) return true;
    if (s.size() < at + static_cast<std::size_t>(n)) return false;
    Put(date, dateSize, s.substr(at, static_cast<std::size_t>(n)));
    at += static_cast<std::size_t>(n);
    return true;
}

void ParseHibcPrimaryPart(const std::string& s, HibcElementBlock& b, bool concatenated) {
    HibcLayout& h = b.hibc;
    h.flag = At(s, 0);
    // Short input ends the parse early, and what was stored so far stays in the block.
    if (s.size() < 5) return;
    PUT(h.lic, s.substr(1, kLicChars));
    const std::size_t slash = s.find('/', 5);
    if (slash == std::string::npos) {
        // A concatenated text without a slash returns with h.slash unset, which
        // ParseHibcConcatenated takes as the sign to stop.
        if (concatenated || s.size() < 8) return;
        // Seven characters are not PCN: five before it, the unit and the check character after it.
        // "+A123ABC1*" has ten, so the PCN is the three from 5, "ABC", the unit is '1' and the
        // link is '*'.
        PUT(h.pcn, s.substr(5, s.size() - 7));
        h.unit = s[s.size() - 2];
        h.link = s.back();
        return;
    }
    // A slash before 7 leaves no room for a PCN character. In "+A123ABC1/" it stands at 9, so the
    // PCN is three characters from 5 and the unit is at 8.
    if (slash < 7 || slash >= 20) return;
    PUT(h.pcn, s.substr(5, slash - 6));
    h.unit = s[slash - 1];
    if (concatenated) h.slash = '/';
}

void ParseHibcSecondaryPart(const std::string& s, std::size_t at, HibcElementBlock& b, bool secondaryOnly) {
    HibcLayout& h = b.hibc;
    const std::string r = Sub(s, at);
    if (r.size() < 2) return;
    std::size_t i = 0;
    if (r[0] >= '0' && r[1] <= '9') {
        if (r.size() < 5) return;
        PUT(h.date, r.substr(0, 5));
        // The text has no flag character in this form. The 5 is supplied because five digits of
        // year and day of year have the layout of flag 5, and the first digit goes into reference,
        // where BuildStructuredText recognises the numeric form by it.
        h.dateFlag = '5';
        PUT(h.reference, r.substr(0, 1));
        i = 5;
    } else if (r.compare(0, 2, "$$") == 0) {
        PUT(h.reference, "$$");
        i = 2;
        if (!ReadQuantityAndDate(r, i, h.quantityFlag, h.quantity, sizeof h.quantity, h.dateFlag, h.date,
                                 sizeof h.date))
            return;
    } else {
        PUT(h.reference, "$");
        i = 1;
    }
    const std::string tail = Sub(r, i);
    // With an empty or overlong tail, the quantity and date already read remain, while check, link
    // and lot stay unset.
    if (tail.empty() || tail.size() > 14) return;
    h.check = tail.back();
    std::size_t lot = tail.size() - 1;
    // A secondary standing alone has a link before its check character; in a concatenated text
    // there is none. The tail "LOT1XY" gives check 'Y', link 'X' and lot "LOT1" when alone, but
    // lot "LOT1X" when concatenated.
    if (secondaryOnly && lot > 0) {
        h.link = tail[lot - 1];
        --lot;
    }
    if (lot) PUT(h.lot, tail.substr(0, lot));
}

// Where a UCC/EAN primary's digits start: after "01", or at once in the
// bare 14 digits of an Interleaved 2 of 5 field.
std::size_t UccDigitsAt(const std::string& s) {
    return (s.size() == 14 && s.compare(0, 2, kPrefix01) != 0) ? 0 : kPrimaryDigitsAt;
}

void ParseUccPrimaryPart(const std::string& s, HibcElementBlock& b) {
    UccEanLayout& u = b.ucc;
    const std::size_t at = UccDigitsAt(s);
    // Without the prefix the slot stays empty, and BuildStructuredText then writes the text
    // without "01" again.
    if (at) PUT(u.prefix, s.substr(0, 2));
    if (s.size() <= at) return;
    u.indicator = s[at];
    if (s.size() < at + 1 + kManufacturerChars) return;
    PUT(u.manufacturer, s.substr(at + 1, kManufacturerChars));
    // The character after the manufacturer digits is the primary's check digit, kept as the link;
    // it is NUL when the text ends before it.
    u.link = At(s, at + 1 + kManufacturerChars);
}

void ParseUccSecondaryPart(const std::string& s, std::size_t at, HibcElementBlock& b) {
    UccEanLayout& u = b.ucc;
    const std::string r = Sub(s, at);
    if (r.size() < 3) return;
    if (r.compare(0, 3, kAi240) == 0) {
        std::memcpy(u.ai, kAi240, sizeof kAi240);  // its NUL runs into offset 21
        // The PCN shares the lot slot; u.ai tells which of the two it holds.
        PUT(u.lot, r.substr(3));
        return;
    }
    // Whatever does not start with 240 is stored as 22, and its first two characters are skipped
    // unread.
    PUT(u.ai, kAi22);
    std::size_t i = 2;
    if (!ReadQuantityAndDate(r, i, u.quantityFlag, u.quantity, sizeof u.quantity, u.dateFlag, u.date, sizeof u.date))
        return;
    const std::string tail = Sub(r, i);
    if (tail.empty() || tail.size() > 14) return;
    // In a concatenated text the primary part has already set the link to its check digit, and
    // that value is kept. A secondary alone takes it from its last character.
    if (!u.link) u.link = tail.back();
    if (tail.size() > 1) PUT(u.lot, tail.substr(0, tail.size() - 1));
}

// After the primary part: an optional CR LF.
std::size_t SkipLineBreak(const std::string& s, std::size_t at) {
    // CR and LF are each optional on their own, and without them at is returned unchanged.
    if (At(s, at) == '\r') ++at;
    if (At(s, at) == '\n') ++at;
    return at;
}

// The reverse of reading a date. Flag '0' with "0625" gives "0625", because the flag is already
// the first digit; flag '3' with "250630" gives "3250630"; flag '7' gives just "7".
std::string DateWithFlag(char flag, const std::string& date) {
    if (!flag) return {};
    if (flag == '0' || flag == '1') return date;
    return std::string(1, flag) + (flag == '7' ? std::string() : date);
}

// ---- Composition ----

struct Strings {
    // Both strings grow in step, so position i in the mask describes position i in the data. Fixed
    // text appears in both, while typed text shows as a mask character for each character typed.
    std::string mask, data;
    void Fixed(const std::string& s) { mask += s; data += s; }
    void Typed(const std::string& s, char placeholder) {
        mask.append(s.size(), placeholder);
        data += s;
    }
};

void HibcPrimaryPanel(const HibcPanelValues& v, Strings& s) {
    s.Fixed("+");
    s.Typed(v.lic, kAlphaMask);
    s.Typed(v.pcn, kAlphaMask);
    s.Typed(v.unit, kDigitMask);
    // Reserves the last position. The check character then replaces '*' in the data, while the
    // mask keeps it to show a computed character.
    s.Fixed(std::string(1, kPlaceholder));
    SetHibcCheckCharacter(s.data);
}

void QuantityPart(int choice, const std::string& text, Strings& s) {
    if (choice == kQuantityNone) return;
    s.Fixed(choice == kQuantity2 ? "8" : "9");
    s.Typed(text, kDigitMask);
}

void DatePart(int format, const std::string& text, Strings& s) {
    if (format == kDateNone) {
        s.Fixed("7");
        return;
    }
    // The format number serves as the flag digit, so the numbering of the formats must agree with
    // the flags in DateElementLength. MMYY gets no flag, since the first digit of its month acts
    // as one.
    if (format != kDateMMYY) s.Fixed(std::string(1, static_cast<char>('0' + format)));
    s.Typed(text, kDigitMask);
}

void HibcSecondaryPanel(const HibcPanelValues& v, Strings& s) {
    s.Fixed("+");
    if (v.reference == kRefNumeric) {
        s.Typed(v.dateText, kDigitMask);
    } else if (v.reference == kRefDollar) {
        s.Fixed("$");
    } else {
        s.Fixed("$$");
        QuantityPart(v.quantity, v.quantityText, s);
        DatePart(v.date, v.dateText, s);
    }
    s.Typed(v.lot, kAlphaMask);
    // Two places, for the link and then the check character. ComposeStructuredText fills or drops
    // them.
    s.Fixed(std::string(2, kPlaceholder));
}

void UccPrimaryPanel(const HibcPanelValues& v, bool withPrefix, Strings& s) {
    if (withPrefix) s.Fixed(kPrefix01);
    s.Typed(v.indicator, kDigitMask);
    s.Typed(v.manufacturer, kDigitMask);
    s.Fixed(std::string(1, kPlaceholder));
    // The prefix does not count towards the check digit. Positions are taken from the start of the
    // data, so s must be empty when this is called.
    s.data.back() = Mod10CheckDigit(s.data.substr(withPrefix ? kPrimaryDigitsAt : 0));
}

void Ai22Panel(const HibcPanelValues& v, Strings& s) {
    s.Fixed(kAi22);
    QuantityPart(v.aiQuantity, v.aiQuantityText, s);
    DatePart(v.aiDate, v.aiDateText, s);
    s.Typed(v.aiLot, kAlphaMask);
    s.Fixed(std::string(1, kPlaceholder));
}

void Ai240Panel(const HibcPanelValues& v, Strings& s) {
    s.Fixed(kAi240);
    s.Typed(v.pcn240, kAlphaMask);
}

// ---- Field table ----

// Runs f on the locked table; the table is released on every path.
template <class F>
auto WithTable(F f) -> decltype(f(static_cast<FieldRecord*>(nullptr), 0)) {
    // When the table cannot be locked, f does not run and the result is the zero value of its
    // type: 0, false or NUL. The callback must return something, which is why callbacks without a
    // result return 0.
    ModelState& m = Model();
    FieldRecord* t = FieldTableLock(m.table);
    if (!t) return decltype(f(t, 0))();
    auto result = f(t, m.slotCount);
    FieldTableUnlock(m.table);
    return result;
}

bool IsStructuredBarcode(const FieldRecord& r) {
    // The kind is tested before the barcode flags are read, because the kind data is laid out
    // differently for other kinds of field.
    return r.inUse && r.kind == kKindBarcode && (r.kd.barcode.flags & kStructOn);
}
bool IsPrimaryOnly(const FieldRecord& r) {
    return IsStructuredBarcode(r) && (r.kd.barcode.flags & kStructPrimary) &&
           !(r.kd.barcode.flags & kStructConcatenated);
}
bool IsSecondaryOnly(const FieldRecord& r) {
    // No flag marks a secondary; it is recognised by having neither the primary nor the
    // concatenated flag.
    return IsStructuredBarcode(r) && !(r.kd.barcode.flags & (kStructPrimary | kStructConcatenated));
}

// The best-matching field by name among the candidates; later fields win
// equal scores. -1 when there is no candidate.
template <class Pred>
int BestByName(const FieldRecord* t, int count, const std::string& name, Pred candidate) {
    // Starting at -1 lets a candidate with score 0 win, so a field is found even when no character
    // of the name agrees.
    int best = -1, bestScore = -1;
    for (int i = 0; i < count; ++i) {
        if (!candidate(t[i])) continue;
        const char* other = t[i].kd.common.name;
        const int score = LinkNameScore(name.data(), name.size(), other, strnlen(other, sizeof t[i].kd.common.name));
        if (score >= bestScore) {
            best = i;
            bestScore = score;
        }
    }
    return best;
}

std::string ValueOf(const FieldRecord& r) { return Get(r.kd.barcode.value, sizeof r.kd.barcode.value); }

// The element block has no member of its own: it lies directly behind the Codablock data inside
// the record's kind data. Use this just for Codablock fields, as other kinds may keep their own
// data there.
HibcElementBlock* CodablockBlock(FieldRecord& r) {
    static_assert(sizeof(CodablockKindData) + sizeof(HibcElementBlock) <= sizeof(KindData),
                  "the element block lies inside the kind data");
    return reinterpret_cast<HibcElementBlock*>(reinterpret_cast<std::uint8_t*>(&r.kd) + sizeof(CodablockKindData));
}

}  // namespace

// Adds the set positions of all characters but the last, which is the place for the result;
// characters outside the set add nothing. For "+A1*" the sum is 41 + 10 + 1 = 52, and 52 % 43 = 9
// gives '9'.
char HibcCheckCharacter(const std::string& text) {
    int sum = 0;
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        const char* at = text[i] ? std::strchr(kHibcSet, text[i]) : nullptr;
        if (at) sum += static_cast<int>(at - kHibcSet);
    }
    return kHibcSet[sum % kHibcModulus];
}

// Overwrites the last character, so a placeholder must already stand there or a character of the
// data is lost.
void SetHibcCheckCharacter(std::string& text) {
    if (!text.empty()) text.back() = HibcCheckCharacter(text);
}

// Weights 3 and 1 alternate from the right, starting just before the last character, which is
// ignored. For "1234*" the sum is 12 + 3 + 6 + 1 = 22, so the digit is 8. A non-digit adds nothing
// but still uses up a weight. The outer % 10 turns a 10 into 0.
char Mod10CheckDigit(const std::string& text) {
    int sum = 0, weight = 3;
    for (std::size_t i = text.size() >= 1 ? text.size() - 1 : 0; i-- > 0; weight = 4 - weight)
        if (Digit(text[i])) sum += (text[i] - '0') * weight;
    return static_cast<char>('0' + (10 - sum % 10) % 10);
}

void ApplyPrimaryCheckDigit(std::string& text, bool applies, bool alsoLast) {
    if (!applies || text.size() <= kPrimaryCheckAt) return;
    // One character more than the thirteen digits is passed, because Mod10CheckDigit leaves out
    // the last one.
    const char k = Mod10CheckDigit(text.substr(kPrimaryDigitsAt, kPrimaryDigits + 1));
    text[kPrimaryCheckAt] = k;
    // The AI 22 form ends with a link character that repeats the primary's check digit.
    if (alsoLast) text.back() = k;
}

// An empty text passes, here and in IsDigitText. Callers that need at least one character must
// test for it.
bool IsAlphaNumericText(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return AlphaNum(c); });
}
bool IsDigitText(const std::string& text) { return std::all_of(text.begin(), text.end(), Digit); }

// Tests the parts at the positions given by the flag: for '3', "250630" is year 25, month 06, day
// 30. The length is not tested, so compare it with DateElementLength first. Flags without a date,
// such as '7', pass.
bool ValidateHibcDate(const std::string& d, char flag) {
    switch (flag) {
    case '0': case '1': return Month(d, 0) && Year(d, 2);
    case '2': return Month(d, 0) && Day(d, 2) && Year(d, 4);
    case '3': return Year(d, 0) && Month(d, 2) && Day(d, 4);
    case '4': return Year(d, 0) && Month(d, 2) && Day(d, 4) && Hour(d, 6);
    case '5': return Julian(d, 2);
    case '6': return Julian(d, 2) && Hour(d, 5);
    default: return true;
    }
}

// The length leaves out a separate flag character. For 0 and 1 the four characters include the
// flag, as it is the first digit of the month.
int DateElementLength(char flag) {
    switch (flag) {
    case '0': case '1': return 4;
    case '2': case '3': return 6;
    case '4': return 8;
    case '5': return 5;
    case '6': return 7;
    default: return 0;
    }
}

std::string FilterElementText(EditFilter filter, const std::string& text, bool* beep) {
    *beep = false;
    if (text.empty()) return text;
    auto good = filter == EditFilter::kDigits ? Digit : AlphaNum;
    const bool all = std::all_of(text.begin(), text.end(), good);
    const bool startsRight = filter != EditFilter::kLic || Letter(text[0]);
    if (startsRight && all) return text;
    *beep = true;
    // When the last character is a wrong one, just that is dropped: "12x" becomes "12" for digits.
    // If the fault lies elsewhere, as in "1x2" or a LIC starting with a digit, the text is
    // cleared.
    if (startsRight && !good(text.back())) return text.substr(0, text.size() - 1);
    return {};
}

std::string DateAfterTyping(const std::string& t, int format, bool* beep) {
    *beep = false;
    struct Component {
        std::size_t complete;  // characters typed when it is checked
        bool (*ok)(const std::string&, std::size_t);
        std::size_t at, cut;
    };
    // Parts are tested in order once enough characters are there, and the first bad one cuts the
    // text back to where that part began. For MMDDYY, "0645" passes the month 06, fails the day 45
    // and comes back as "06".
    auto check = [&](std::initializer_list<Component> list) -> std::string {
        for (const Component& c : list)
            if (t.size() >= c.complete && !c.ok(t, c.at)) {
                *beep = true;
                return t.substr(0, c.cut);
            }
        return t;
    };
    switch (format) {
    case kDateMMYY: return check({{2, Month, 0, 0}});
    case kDateMMDDYY: return check({{2, Month, 0, 0}, {4, Day, 2, 2}});
    case kDateYYMMDD: return check({{4, Month, 2, 2}, {6, Day, 4, 4}});
    case kDateYYMMDDHH: return check({{4, Month, 2, 2}, {6, Day, 4, 4}, {8, Hour, 6, 6}});
    // The day of the year can be judged after all five characters, so "25400" falls back to the
    // year, "25".
    case kDateYYJJJ: return check({{5, Julian, 2, 2}});
    case kDateYYJJJHH: return check({{5, Julian, 2, 2}, {7, Hour, 5, 5}});
    default: return t;
    }
}

bool ValidateStructuredText(bool concatenated, bool primary, bool isUccEan, const std::string& text) {
    // The concatenated flag outranks the primary flag, and a text with neither is taken as a
    // secondary.
    if (concatenated) return isUccEan ? UccConcatenated(text) : HibcConcatenated(text);
    if (primary) return isUccEan ? UccPrimary(text) : HibcPrimary(text);
    return isUccEan ? UccSecondary(text) : HibcSecondary(text);
}

void ResetHibcElements(HibcElementBlock& b) {
    // The layouts lie over the raw bytes, so the clearing would wipe this byte too. It is saved
    // and put back.
    const std::uint8_t reserved = b.hibc.reserved59;
    std::memset(b.raw, 0, sizeof b.raw);
    b.hibc.reserved59 = reserved;
}

void ResetUccEanElements(HibcElementBlock& b) { std::memset(b.raw, 0, sizeof b.raw); }

void ParseHibcPrimary(const std::string& text, HibcElementBlock& b) { ParseHibcPrimaryPart(text, b, false); }

void ParseHibcSecondary(const std::string& text, HibcElementBlock& b) {
    // The flag is stored here because the shared parser starts after it, at 1.
    b.hibc.flag = At(text, 0);
    ParseHibcSecondaryPart(text, 1, b, true);
}

void ParseHibcConcatenated(const std::string& text, HibcElementBlock& b) {
    ParseHibcPrimaryPart(text, b, true);
    // The slash is stored when the primary part was read to its end. Pass a cleared block: an old
    // '/' left in it would let parsing go on without a separator in the text.
    if (b.hibc.slash != '/') return;
    ParseHibcSecondaryPart(text, SkipLineBreak(text, text.find('/', 5) + 1), b, false);
}

void ParseUccEanPrimary(const std::string& text, HibcElementBlock& b) { ParseUccPrimaryPart(text, b); }

void ParseUccEanSecondary(const std::string& text, HibcElementBlock& b) { ParseUccSecondaryPart(text, 0, b); }

void ParseUccEanConcatenated(const std::string& text, HibcElementBlock& b) {
    ParseUccPrimaryPart(text, b);
    // The primary part with its prefix takes 16 characters, so the secondary starts there or after
    // a line break.
    ParseUccSecondaryPart(text, SkipLineBreak(text, 16), b);
}

bool BlockHasVariableElements(const HibcElementBlock& b, bool isUccEan) {
    return isUccEan ? (b.ucc.variable & kUccEanElementBits) != 0 : (b.hibc.variable & kHibcElementBits) != 0;
}

void RemoveLineBreaks(std::string& text) {
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }), text.end());
}

std::string BuildStructuredText(const HibcElementBlock& b, bool isUccEan, int part, char link) {
    const char shownLink = link ? link : kPlaceholder;
    if (isUccEan) {
        const UccEanLayout& u = b.ucc;
        std::string t;
        if (part != kPartSecondary) {
            t = GET(u.prefix);
            if (u.indicator) t += u.indicator;
            t += GET(u.manufacturer);
            // The 'L' just reserves a position. A primary alone gets its check digit there at
            // once; otherwise it is filled at the end through ApplyPrimaryCheckDigit.
            t += 'L';
            const std::size_t digits = t.size() - GET(u.prefix).size();
            if (part == kPartPrimary) {
                t.back() = Mod10CheckDigit(t.substr(t.size() - digits));
                return t;
            }
        }
        // Takes two or three characters according to the identifier itself, so the result does not
        // depend on where the NUL lies.
        const std::string ai = Get(u.ai, std::strncmp(u.ai, kAi240, 3) == 0 ? 3 : 2);
        t += ai;
        if (ai == kAi240) {
            t += GET(u.lot);
            ApplyPrimaryCheckDigit(t, true, false);
            return t;
        }
        if (u.quantityFlag) t += u.quantityFlag + GET(u.quantity);
        t += DateWithFlag(u.dateFlag, GET(u.date));
        t += GET(u.lot);
        t += 'L';
        // The last 'L' becomes the link: in a concatenated text a copy of the primary's check
        // digit, in a secondary the link passed in, or '*' without one.
        if (part == kPartConcatenated)
            ApplyPrimaryCheckDigit(t, true, true);
        else
            t.back() = shownLink;
        return t;
    }
    const HibcLayout& h = b.hibc;
    std::string t(1, h.flag ? h.flag : '+');
    if (part != kPartSecondary) {
        t += GET(h.lic) + GET(h.pcn);
        if (h.unit) t += h.unit;
        if (part == kPartPrimary) {
            t += kPlaceholder;
            SetHibcCheckCharacter(t);
            return t;
        }
        t += '/';
    }
    const std::string reference = GET(h.reference);
    // A single digit marks the numeric form, where the date is written without its flag.
    if (reference.size() == 1 && Digit(reference[0])) {
        t += GET(h.date);
    } else if (reference == "$$") {
        t += reference;
        if (h.quantityFlag) t += h.quantityFlag + GET(h.quantity);
        t += DateWithFlag(h.dateFlag, GET(h.date));
    } else if (reference == "$") {
        t += reference;
    }
    t += GET(h.lot);
    if (part == kPartSecondary) t += shownLink;
    t += kPlaceholder;
    // The check character also covers the link, so a secondary without a link keeps '*' in both
    // places.
    if (part == kPartConcatenated || link) SetHibcCheckCharacter(t);
    return t;
}

// Counts equal characters at equal positions, case-sensitively, up to the end of the shorter name:
// "PART1" and "PART2" score 4. An inserted character shifts the rest and lowers the score.
int LinkNameScore(const char* a, std::size_t aSize, const char* b, std::size_t bSize) {
    int score = 0;
    for (std::size_t i = 0; i < aSize && i < bSize && a[i] && b[i]; ++i)
        if (a[i] == b[i]) ++score;
    return score;
}

char FindLinkCharacterForName(const std::string& name) {
    return WithTable([&](FieldRecord* t, int count) -> char {
        const int best = BestByName(t, count, name, [](const FieldRecord& r) {
            return IsStructuredBarcode(r) && (r.kd.barcode.flags & kStructPrimary);
        });
        if (best < 0) return 0;
        const std::string value = ValueOf(t[best]);
        // The link is the last character of the primary's value, its check character. No candidate
        // or an empty value gives 0, which callers treat as a missing link.
        return value.empty() ? 0 : value.back();
    });
}

char FindLinkCharacter(int fieldIndex) {
    // The name is copied out first, so that the table is released before FindLinkCharacterForName
    // locks it again.
    std::string name;
    WithTable([&](FieldRecord* t, int count) {
        if (fieldIndex >= 0 && fieldIndex < count)
            name = Get(t[fieldIndex].kd.common.name, sizeof t[fieldIndex].kd.common.name);
        return 0;
    });
    return FindLinkCharacterForName(name);
}

bool HasPrimaryStructuredField() {
    return WithTable([](FieldRecord* t, int count) {
        for (int i = 0; i < count; ++i)
            if (IsStructuredBarcode(t[i]) && (t[i].kd.barcode.flags & kStructPrimary)) return true;
        return false;
    });
}

void UpdateSecondaryLink(int primaryIndex) {
    WithTable([&](FieldRecord* t, int count) {
        // Nothing happens unless the index names a primary that is not concatenated.
        if (primaryIndex < 0 || primaryIndex >= count || !IsPrimaryOnly(t[primaryIndex])) return 0;
        const std::string primary = ValueOf(t[primaryIndex]);
        if (primary.empty()) return 0;
        const std::string name = Get(t[primaryIndex].kd.common.name, sizeof t[primaryIndex].kd.common.name);
        const int best = BestByName(t, count, name, IsSecondaryOnly);
        if (best < 0) return 0;
        std::string value = ValueOf(t[best]);
        if (value.size() < 2) return 0;
        // The link stands next to last and is part of the check sum, so it must be written before
        // the check character is computed.
        value[value.size() - 2] = primary.back();
        SetHibcCheckCharacter(value);
        Put(t[best].kd.barcode.value, sizeof t[best].kd.barcode.value, value);
        return 0;
    });
}

bool GetStructuredDataParams(int fieldIndex, HibcElementBlock* out) {
    return WithTable([&](FieldRecord* t, int count) {
        // When false is returned here or below, out has not been written.
        if (fieldIndex < 0 || fieldIndex >= count) return false;
        FieldRecord& r = t[fieldIndex];
        if (!r.inUse || r.kind != kKindCodablock || !(r.kd.codablock.flags & kStructOn)) return false;
        std::memcpy(out, CodablockBlock(r), sizeof *out);
        // Handle values a stored record brought along name no window of ours.
        std::memset(out->raw + offsetof(HibcLayout, handles), 0, sizeof out->hibc.handles);
        return true;
    });
}

void SetStructuredDataParams(int fieldIndex, const HibcElementBlock* block) {
    WithTable([&](FieldRecord* t, int count) {
        if (fieldIndex < 0 || fieldIndex >= count || t[fieldIndex].kind != kKindCodablock) return 0;
        HibcElementBlock* slot = CodablockBlock(t[fieldIndex]);
        // Cleared first, so a null block leaves the field with empty elements.
        std::memset(slot, 0, sizeof *slot);
        if (block) std::memcpy(slot, block, sizeof *slot);
        // Handles are removed when storing as well as when reading, so none is kept in the record.
        std::memset(slot->raw + offsetof(HibcLayout, handles), 0, sizeof slot->hibc.handles);
        return 0;
    });
}

void SetHibcVariableParts(int fieldIndex, std::uint8_t flags, bool isUccEan) {
    std::string text;
    const bool structured = WithTable([&](FieldRecord* t, int count) {
        if (fieldIndex < 0 || fieldIndex >= count) return false;
        const FieldRecord& r = t[fieldIndex];
        if (!r.inUse || r.kind != kKindCodablock || !(r.kd.codablock.flags & kStructOn)) return false;
        // The text is copied out while the table is locked; parsing and storing follow after the
        // release, because SetStructuredDataParams locks the table itself.
        text = FieldTextBlock(r.longData);
        return true;
    });
    if (!structured) return;
    if (text.size() >= kMaxStructuredText) text.clear();
    HibcElementBlock b{};
    RemoveLineBreaks(text);
    if (isUccEan) {
        ParseUccEanConcatenated(text, b);
        // Parsing leaves the variable bits alone, so they are set afterwards, in the member of the
        // layout in use.
        b.ucc.variable = flags;
    } else {
        ParseHibcConcatenated(text, b);
        b.hibc.variable = flags;
    }
    SetStructuredDataParams(fieldIndex, &b);
}

char DateFlagOf(int format, const std::string& date) {
    if (format == kDateNone) return '7';
    // The flag is the first digit of the typed month, or NUL while the date is empty.
    if (format == kDateMMYY) return At(date, 0);
    return static_cast<char>('0' + format);
}

int DateFormatLength(int format) {
    // Indexed by format number; the lengths match DateElementLength for flags 1 to 6, without a
    // separate flag character.
    static constexpr int kLengths[] = {0, 4, 6, 6, 8, 5, 7};
    return format >= 0 && format <= kDateYYJJJHH ? kLengths[format] : 0;
}

ComposedStructure ComposeStructuredText(int kind, const HibcPanelValues& v, bool withPrefix, char link) {
    ComposedStructure out;
    Strings s;
    switch (kind) {
    case kStructHibcPrimary: HibcPrimaryPanel(v, s); break;
    case kStructUccPrimary: UccPrimaryPanel(v, withPrefix, s); break;
    case kStructHibcSecondary:
        HibcSecondaryPanel(v, s);
        if (link) {
            // The link goes in before the check character is computed over it. Without a link both
            // places stay '*' and missingLink tells the caller.
            s.data[s.data.size() - 2] = link;
            SetHibcCheckCharacter(s.data);
        } else {
            out.missingLink = true;
        }
        break;
    case kStructUccSecondary:
        Ai22Panel(v, s);
        if (link)
            s.data.back() = link;
        else
            out.missingLink = true;
        break;
    case kStructHibcConcatenated: {
        HibcPrimaryPanel(v, s);
        Strings second;
        HibcSecondaryPanel(v, second);
        // The slash takes the place of the primary's check character, because a concatenated text
        // carries a single one at its very end.
        s.mask.back() = '/';
        s.data.back() = '/';
        const std::size_t primaryEnd = s.data.size();
        // Drops the second '+' and one of the two trailing placeholders: "+$LOT1**" adds "$LOT1*".
        // The remaining one is for the common check character.
        s.mask += second.mask.substr(1, second.mask.size() - 2);
        s.data += second.data.substr(1, second.data.size() - 2);
        SetHibcCheckCharacter(s.data);
        out.twoLine = s.data.substr(0, primaryEnd) + "\r\n" + s.data.substr(primaryEnd);
        break;
    }
    case kStructUcc22:
    case kStructUcc240: {
        // The check digit below is placed by offsets that count the "01", so this kind gives an
        // empty result without the prefix.
        if (kind == kStructUcc240 && !withPrefix) return out;
        UccPrimaryPanel(v, withPrefix, s);
        const std::size_t primaryEnd = s.data.size();
        if (kind == kStructUcc22) {
            Ai22Panel(v, s);
            ApplyPrimaryCheckDigit(s.data, withPrefix, true);
            // Without the prefix the fixed offsets do not apply. UccPrimaryPanel has already
            // computed the check digit, so it is copied from the end of the primary part to the
            // link position.
            if (!withPrefix) s.data.back() = s.data[primaryEnd - 1];
        } else {
            Ai240Panel(v, s);
            ApplyPrimaryCheckDigit(s.data, true, false);
        }
        // The break is added just to this copy; data stays one line, and primaryEnd marks the end
        // of the primary part.
        out.twoLine = s.data.substr(0, primaryEnd) + "\r\n" + s.data.substr(primaryEnd);
        break;
    }
    default: return out;
    }
    out.mask = s.mask;
    out.data = s.data;
    return out;
}

// Relies on the UCC/EAN kinds being numbered without a gap between these two; a new kind placed
// between them counts as UCC/EAN.
bool IsUccEanKind(int kind) { return kind >= kStructUccPrimary && kind <= kStructUcc240; }

HibcElementBlock CollectHibcElements(int kind, const std::string& data, std::uint8_t variable) {
    HibcElementBlock b{};
    std::string text = data;
    // With line breaks removed, the two-line form and the single-line form parse alike.
    RemoveLineBreaks(text);
    switch (kind) {
    case kStructHibcPrimary: ParseHibcPrimary(text, b); break;
    case kStructHibcSecondary: ParseHibcSecondary(text, b); break;
    case kStructHibcConcatenated: ParseHibcConcatenated(text, b); break;
    case kStructUccPrimary: ParseUccEanPrimary(text, b); break;
    case kStructUccSecondary: ParseUccEanSecondary(text, b); break;
    case kStructUcc22: case kStructUcc240: ParseUccEanConcatenated(text, b); break;
    default: break;
    }
    if (IsUccEanKind(kind))
        b.ucc.variable = variable;
    else
        b.hibc.variable = variable;
    return b;
}

// Changes just the structure bits and keeps the others.
std::uint8_t StructureFlagsFor(int kind, std::uint8_t flags) {
    const bool hibc = !IsUccEanKind(kind);
    switch (kind) {
    case kStructHibcPrimary: case kStructUccPrimary:
        flags = static_cast<std::uint8_t>((flags & ~kStructConcatenated) | kStructPrimary);
        break;
    case kStructHibcSecondary: case kStructUccSecondary:
        flags = static_cast<std::uint8_t>(flags & ~(kStructPrimary | kStructConcatenated));
        break;
    // The primary bit stays as it was; the concatenated bit is what decides in
    // ValidateStructuredText.
    default: flags = static_cast<std::uint8_t>(flags | kStructConcatenated); break;
    }
    return static_cast<std::uint8_t>(hibc ? (flags | kStructHibc) : (flags & ~kStructHibc));
}

}  // namespace tg
