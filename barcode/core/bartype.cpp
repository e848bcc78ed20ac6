// Per-BarType properties and the calls that dispatch on the type: content
// checks, check characters, lengths and heights.
#include "strikod_core.h"

namespace strikod {
namespace {

// Answers questions about a bar code type from its number: whether a text fits it, what its check
// character is, and how long and high the symbol becomes. The property calls read one table row
// per type and answer 0 or false for a number beyond the table. CheckChar calculates;
// DataHasOkCheck compares a result with the character already in the data, and MakeCheckInData
// writes it there, so the data has to include the check position beforehand. SymbolLength repeats
// arithmetic of the Build functions and must change together with them.
struct TypeInfo {
    // 0 means the length is free. ContentOk does not read this field but has its own lengths, so a
    // change here needs the same change there.
    int fixedLength;
    bool checkPossible;
    bool checkCompulsory;
    unsigned quietZone;  // low byte left, high byte right
};

// Indexed directly by the type number, so the rows must stay in the order of the type constants. A
// row left out would not fail to compile: the later types would take the wrong row and the last
// would be all zero.
const TypeInfo kTypes[kLastType + 1] = {
    {0, true, false, 0x0A0A},   // Codabar
    {0, true, false, 0x0A0A},   // Code 39
    {0, true, false, 0x0A0A},   // Interleaved 2 of 5
    {13, true, true, 0x070B},   // EAN-13
    {8, true, true, 0x0707},    // EAN-8
    {0, true, false, 0x0A0A},   // Industrial 2 of 5
    {0, true, false, 0x0A0A},   // Matrix 2 of 5
    {0, false, false, 0x0A0A},  // Code 128
    {12, true, true, 0x070B},   // UPC-A
    {7, false, false, 0x050B},  // UPC-E
    {2, false, false, 0x0707},  // 2-digit add-on
    {5, false, false, 0x0707},  // 5-digit add-on
    {0, true, false, 0x0A0A},   // GS1-128
    {0, false, false, 0x0A0A},  // Code 93
    {9, true, true, 0x0A0A},    // Code 32
    {0, true, true, 0x0A0A},    // MSI
    {0, true, true, 0x0A0A},    // Code 39 modulo 10
    {8, true, true, 0x0E0E},    // MS7
    {14, true, true, 0x0A0A},   // ITF-14
};

bool DigitsOfLength(const std::string& d, size_t n) { return d.size() == n && AllDigits(d); }

}  // namespace

int FixedDataLength(unsigned type) { return type <= kLastType ? kTypes[type].fixedLength : 0; }
bool CheckDigitPossible(unsigned type) { return type <= kLastType && kTypes[type].checkPossible; }
bool CheckDigitCompulsory(unsigned type) { return type <= kLastType && kTypes[type].checkCompulsory; }
unsigned QuietZoneWord(unsigned type) { return type <= kLastType ? kTypes[type].quietZone : 0; }

bool ContentOk(unsigned type, const std::string& data, unsigned flags) {
    switch (type) {
        case kCodabar: {
            // The normalised text has at least its start and stop letters, so size() - 2 below
            // cannot wrap. The Luhn check works on digits only, hence the stricter test of the
            // characters between the letters when that flag is set.
            CodabarText t = NormaliseCodabar(data);
            if (!t.valid) return false;
            return !(flags & kFlagLuhn) || AllDigits(t.text.substr(1, t.text.size() - 2));
        }
        case kCode39:
            for (char c : data)
                if (Code39Value(c) < 0) return false;
            return true;
        case kInterleaved: case kIndustrial: case kMatrix: case kCode39Mod10: case kItf14:
            return AllDigits(data);
        case kEan13: return DigitsOfLength(data, 13);
        case kEan8: case kMs7: return DigitsOfLength(data, 8);
        // Without kFlagAiText every text is accepted here; one that is too long shows up later,
        // when EncodeCode128 returns an empty string.
        case kCode128: case kGs1_128: return !(flags & kFlagAiText) || AiSyntaxOk(data);
        case kUpcA: return DigitsOfLength(data, 12);
        // ExpandUpcE knows number systems 0 and 1 only, so other first digits are refused here
        // too. The seven digits do not include the check digit.
        case kUpcE: return DigitsOfLength(data, 7) && (data[0] == '0' || data[0] == '1');
        case kAddOn2: return DigitsOfLength(data, 2);
        case kAddOn5: return DigitsOfLength(data, 5);
        case kCode93: {
            bool ok = false;
            // Only ok matters here: the conversion fails at the first character that has no Code
            // 93 form.
            InternalCode93(data, ok);
            return ok;
        }
        case kCode32: return DigitsOfLength(data, 9);
        case kMsi: return AllDigits(data) && data.size() <= 15;
        default: return false;
    }
}

// Expects data with the check position already in it. The modulo 10 types drop the last character
// before calculating, and Code39Mod43 and Code32Check leave it out themselves. A result of 0, not
// '0', means that there is no check character for this type or this data.
char CheckChar(unsigned type, unsigned flags, const std::string& data) {
    switch (type) {
        case kCodabar: return CodabarCheck(data, (flags & kFlagLuhn) != 0);
        case kCode39: return Code39Mod43(data);
        case kInterleaved: case kEan13: case kEan8: case kIndustrial: case kMatrix: case kUpcA: case kMs7:
        case kItf14:
            if (data.size() < 2) return '0';
            return Mod10Weight31(data.substr(0, data.size() - 1));
        case kCode32: return Code32Check(data);
        case kMsi: return (flags & kFlagMsiMod11) ? MsiMod11(data) : MsiMod10(data);
        case kCode39Mod10: return Code39Mod10(data);
        default: return 0;
    }
}

// Changes data when it is too short: it is padded first so that the positions read below exist. An
// empty EAN text becomes "00", and a Codabar "A5" becomes "A5A".
bool DataHasOkCheck(unsigned type, std::string& data, unsigned flags) {
    if (type > kLastType) return false;
    if (type == kCodabar) {
        if (data.size() < 3) {
            const char second = data.size() > 1 && data[1] >= '0' && data[1] <= '9' ? data[1] : '0';
            data = std::string("A") + second + "A";
        }
    } else if (type == kMsi && (flags & kFlagMsiTwo)) {
        if (data.size() < 3) data.resize(3, '0');
    } else if (data.size() < 2) {
        data.resize(2, '0');
    }
    switch (type) {
        case kGs1_128: {
            if (!(flags & kFlagAiText)) return true;
            std::string copy = data;
            // The check digits are recalculated in a copy; if that changes nothing, those in the
            // data were right.
            CalcAiCheckDigits(copy);
            return copy == data;
        }
        case kCode93: {
            if (data.size() < 2) return false;
            // The last two characters are C and then K, while Code93Check returns K in the high
            // byte and C in the low one, so the comparison is crosswise.
            const unsigned ck = Code93Check(data.substr(0, data.size() - 2));
            return static_cast<uint8_t>(data[data.size() - 1]) == (ck >> 8) &&
                   static_cast<uint8_t>(data[data.size() - 2]) == (ck & 0xFF);
        }
        case kMsi: {
            const bool mod11 = (flags & kFlagMsiMod11) != 0;
            // With two check digits the last character belongs to the second one, so it is cut off
            // and first ends at the position of the first check digit.
            const std::string first = data.substr(0, data.size() - ((flags & kFlagMsiTwo) ? 1 : 0));
            const char c1 = mod11 ? MsiMod11(first) : MsiMod10(first);
            if (!c1 || first.back() != c1) return false;
            return !(flags & kFlagMsiTwo) || data.back() == MsiMod10(data);
        }
        default: {
            // In Codabar the check character stands before the stop letter, otherwise it is the
            // last character.
            const size_t place = type == kCodabar ? data.size() - 2 : data.size() - 1;
            const char c = CheckChar(type, 0, data);
            return c && data[place] == c;
        }
    }
}

// Overwrites the character at the check position and never lengthens the data, apart from padding
// a short MSI text. Returns 0 when nothing could be calculated or, outside MSI and GS1-128, when
// the right character was there already.
int MakeCheckInData(unsigned type, unsigned flags, std::string& data) {
    if (type > kLastType) return 0;
    if (type == kGs1_128) {
        CalcAiCheckDigits(data);
        return 1;
    }
    if (type == kMsi) {
        const bool two = (flags & kFlagMsiTwo) != 0;
        if (data.size() < (two ? 3u : 2u)) data.resize(two ? 3 : 2, '0');
        std::string first = data.substr(0, data.size() - (two ? 1 : 0));
        const char c1 = (flags & kFlagMsiMod11) ? MsiMod11(first) : MsiMod10(first);
        if (!c1) return 0;
        // The first check digit must be in place before the second is calculated, as that one is
        // taken from the whole string.
        data[first.size() - 1] = c1;
        if (two) {
            const char c2 = MsiMod10(data);
            if (!c2) return 0;
            data.back() = c2;
        }
        return 1;
    }
    if (data.empty()) return 0;
    if (type == kCodabar && data.size() < 2) return 0;
    const size_t place = type == kCodabar ? data.size() - 2 : data.size() - 1;
    const char c = CheckChar(type, 0, data);
    // No check character for the type or the data: nothing to write.
    if (!c || c == data[place]) return 0;
    data[place] = c;
    return 1;
}

// Adds up the symbol in units of module, then quiet zones and room for text outside the bars.
// ratio is wide to narrow in tenths, so 25 means 2.5.
int SymbolLength(unsigned type, unsigned ratio, int module, const std::string& data, bool humanReadable,
                 unsigned textFlags, unsigned leftQuiet, unsigned rightQuiet) {
    if (data.empty()) return 0;
    const int w = (module * static_cast<int>(ratio) + 5) / 10;
    // The ratio is taken again from the rounded wide width. With module 3 and ratio 25, w is 8 and
    // r is 27, so the length follows the bars as drawn. A module of 0 must not reach the division.
    const int r = ratio == 0 || module == 0 ? 0 : (w * 100 / module + 5) / 10;
    const int n = static_cast<int>(data.size());
    const int M = module;
    int s = 0;
    switch (type) {
        case kCodabar: {
            CodabarText t = NormaliseCodabar(data);
            const int nn = static_cast<int>(t.text.size());
            s = MulDivNear((t.threeWide + 2 * nn) * r + 60 * nn - 20, M, 10);
            break;
        }
        // Same terms as BuildCode39, with narrow counts times 10 because r is in tenths. One
        // character at r = 30 gives 160 + 310 = 470, or 47 modules.
        case kCode39: case kCode39Mod10: s = MulDivNear((3 * r + 70) * n + 6 * r + 130, M, 10); break;
        case kInterleaved: case kItf14: {
            // Digits are drawn in pairs, so an odd count is rounded up to the next even one.
            const int e = n + (n % 2);
            s = MulDivNear((2 * e + 1) * r + 30 * e + 60, M, 10);
            break;
        }
        case kEan13: case kUpcA: s = 95 * M; break;
        case kEan8: case kMs7: s = 67 * M; break;
        case kUpcE: s = 51 * M; break;
        case kAddOn2: s = 20 * M; break;
        case kAddOn5: s = 47 * M; break;
        case kIndustrial: s = MulDivNear((2 * n + 1) * r + 80 * n + 60, M, 10); break;
        case kMatrix: s = MulDivNear((2 * n + 3) * r + 40 * n + 90, M, 10); break;
        case kCode128: case kGs1_128: {
            const std::string internal = EncodeCode128(data, type == kGs1_128);
            const size_t end = internal.find('\xff');
            // The internal string lacks the check character, so its symbols up to the stop plus
            // one give k. "1234" gives start, 12, 34, stop, thus k = 5 and 57 modules, the stop
            // being 2 modules wider than the others.
            const int k = end == std::string::npos ? 0 : static_cast<int>(end) + 1;
            s = (11 * k + 2) * M;
            break;
        }
        case kCode93: {
            bool ok = false;
            const int symbols = static_cast<int>(InternalCode93(data, ok).size()) - 1;
            s = (9 * symbols + 37) * M;
            break;
        }
        // The Code 39 formula for the six characters that Code32Base32 returns.
        case kCode32: s = MulDivNear(24 * r + 550, M, 10); break;
        case kMsi: s = (12 * n + 7) * M; break;
        default: break;
    }
    int total = s + static_cast<int>(leftQuiet + rightQuiet) * M;
    // The extra room is a percentage of the bars alone, without quiet zones. An EAN-13 of 9500
    // gets 1140 more. For UPC-A and UPC-E the two low bytes of textFlags each switch on their own
    // share.
    if (humanReadable) {
        if (type == kEan13) total += MulDivNear(s, 12, 100);
        if (type == kUpcA) {
            if (textFlags & 0xFF) total += MulDivNear(s, 9, 100);
            if (textFlags & 0xFF00) total += MulDivNear(s, 9, 100);
        }
        if (type == kUpcE) {
            if (textFlags & 0xFF) total += MulDivNear(s, 14, 100);
            if (textFlags & 0xFF00) total += MulDivNear(s, 22, 100);
        }
    }
    return total;
}

int SymbolHeight(unsigned type, bool humanReadable, int barHeight, int moduleX100) {
    if (humanReadable) return barHeight + MulDivNear(barHeight, 25, 100);
    // Guard bars reach 5 modules lower, as kGuard has it in the EAN code; moduleX100 is the module
    // in hundredths, and the division truncates, so 250 adds 12. With text the extra quarter is
    // used instead.
    if (type == kEan13 || type == kEan8) return barHeight + moduleX100 * 5 / 100;
    return barHeight;
}

}  // namespace strikod
