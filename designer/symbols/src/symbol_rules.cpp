/*
 * Checks typed values for MaxiCode, QR and PDF417 symbols and turns them into numbers and text. A
 * MaxiCode page goes through ValidateMaxiCodeValues, which picks the mode from the country table,
 * and MaxiCodeText lays such values out as one line. For QR, MixedTextFromSegments writes a
 * notation of marker, mode letter and content that CheckQrMixedText reads by the same rules.
 * ParseCount, ValidateMaxiCodeValues and ReadPdfValues write their result only on success, so a
 * caller's old values survive a refusal. Nothing here keeps state beyond constant tables.
 */
#include "tg_symbol_rules.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tg {

namespace {

// Postal code formats per destination country (UPS MaxiCode carrier
// message, ISO 3166 numeric codes); the last row ends the table.
const MaxiCodeCountry kCountries[] = {
    {"Algeria", "012", 2, 2, 5, 0},
    {"Argentina", "032", 2, 2, 4, 0},
    {"Armenia", "051", 2, 2, 6, 0},
    {"Australia", "036", 2, 2, 4, 0},
    {"Austria", "040", 2, 2, 4, 0},
    {"Azerbaijan", "031", 2, 2, 6, 0},
    {"Bahrain", "048", 2, 2, 3, 4},
    {"Bangladesh", "050", 2, 2, 4, 0},
    {"Belarus", "112", 2, 2, 6, 0},
    {"Belgium", "056", 2, 2, 4, 0},
    {"Bosnia Herzegovina", "070", 2, 2, 5, 0},
    {"Brazil", "076", 2, 2, 5, 8},
    {"Brunei Darussalam", "096", 2, 2, 4, 0},
    {"Bulgaria", "100", 2, 2, 4, 0},
    {"Canada", "124", 3, 3, kPostalLetters | 6, 0},
    {"China", "156", 2, 2, 6, 0},
    {"Costa Rica", "188", 2, 2, 4, 0},
    {"Croatia", "191", 2, 2, 5, 0},
    {"Cuba", "192", 2, 2, 5, 0},
    {"Cyprus", "196", 2, 2, 4, 0},
    {"Czech Republic", "203", 2, 2, 5, 0},
    {"Denmark", "208", 2, 2, 4, 0},
    {"Dominican Republic", "214", 2, 2, 4, 0},
    {"Ecuador", "218", 3, 3, kPostalLetters | 6, 0},
    {"Egypt", "818", 2, 2, 5, 0},
    {"El Salvador", "222", 2, 2, 5, 0},
    {"Estonia", "233", 2, 2, 4, 0},
    {"Finland", "246", 2, 2, 5, 0},
    {"France", "250", 2, 2, 5, 0},
    {"Georgia", "268", 2, 2, 6, 0},
    {"Germany", "280", 2, 2, 5, 0},
    {"Greece", "300", 2, 2, 5, 0},
    {"Guatemala", "320", 2, 2, 5, 0},
    {"Guinea-Bissau", "624", 2, 2, 4, 0},
    {"Haiti", "332", 2, 2, 4, 0},
    {"Honduras", "340", 3, 3, kPostalLetters | 6, 0},
    {"Hungary", "348", 2, 2, 4, 0},
    {"Iceland", "352", 2, 2, 3, 0},
    {"India", "356", 2, 2, 6, 0},
    {"Indonesia", "360", 2, 2, 5, 0},
    {"Iran", "364", 2, 2, 5, 0},
    {"Israel", "376", 2, 2, 5, 0},
    {"Italy", "380", 2, 2, 5, 0},
    {"Japan", "392", 2, 2, 3, 5},
    {"Jordan", "400", 2, 2, 5, 0},
    {"Kazakhstan", "398", 2, 2, 6, 0},
    {"Kenya", "404", 2, 2, 5, 0},
    {"Republic of Korea", "410", 2, 2, 6, 0},
    {"Kuwait", "414", 2, 2, 5, 0},
    {"Kyrgzstan", "417", 2, 2, 6, 0},
    {"Lao", "418", 2, 2, 4, 0},
    {"Latvia", "428", 2, 2, 4, 0},
    {"Lithuania", "440", 2, 2, 4, 0},
    {"Luxembourg", "442", 2, 2, 4, 0},
    {"Madagascar", "450", 2, 2, 3, 0},
    {"Malaysia", "458", 2, 2, 5, 0},
    {"Maldives", "462", 2, 2, 4, 0},
    {"Malta", "470", 3, 3, kPostalLetters | 5, kPostalLetters | 6},
    {"Mexico", "484", 2, 2, 5, 0},
    {"Moldova", "498", 2, 2, 4, 0},
    {"Monaco", "492", 2, 2, 5, 0},
    {"Mongolia", "496", 2, 2, 6, 0},
    {"Morocco", "504", 2, 2, 5, 0},
    {"Mozambique", "508", 2, 2, 5, 0},
    {"Nepal", "524", 2, 2, 5, 0},
    {"Netherlands", "528", 2, 3, 4, kPostalLetters | 6},
    {"New Zealand", "554", 2, 2, 4, 7},
    {"Nicaragua", "558", 2, 2, 4, 7},
    {"Norway", "578", 2, 2, 4, 0},
    {"Oman", "512", 2, 2, 3, 0},
    {"Pakistan", "586", 2, 2, 5, 0},
    {"Philippines", "608", 2, 2, 4, 0},
    {"Poland", "616", 2, 2, 5, 0},
    {"Portugal", "620", 2, 2, 4, 0},
    {"Romania", "642", 2, 2, 7, 0},
    {"Russian", "643", 2, 2, 6, 0},
    {"Saudi Arabia", "682", 2, 2, 5, 0},
    {"Singapore", "702", 2, 2, 6, 0},
    {"Slovakia", "703", 2, 2, 5, 0},
    {"Slovenia", "705", 2, 2, 4, 0},
    {"South Africa", "710", 2, 2, 4, 0},
    {"Spain", "724", 2, 2, 5, 0},
    {"Sri Lanka", "144", 2, 2, 5, 0},
    {"Sudan", "736", 2, 2, 4, 0},
    {"Swaziland", "748", 3, 3, kPostalLetters | 4, 0},
    {"Sweden", "752", 2, 2, 5, 0},
    {"Switzerland", "756", 2, 2, 4, 0},
    {"Tajikistan", "762", 2, 2, 6, 0},
    {"Thailand", "764", 2, 2, 5, 0},
    {"Tunisia", "788", 2, 2, 4, 0},
    {"Turkmenistan", "795", 2, 2, 6, 0},
    {"United Kingdom", "826", 3, 3, kPostalLetters | 6, kPostalLetters | 7},
    {"United States of America", "840", 2, 2, 5, 9},
    {"Uruguay", "858", 2, 2, 5, 0},
    {"Uzbekistan", "860", 2, 2, 6, 0},
    {"Venezuela", "862", 2, 2, 4, 0},
    {"Viet Nam", "704", 2, 2, 5, 0},
    {"former Yugoslav Rep of Macedonia", "807", 2, 2, 5, 0},
    {"Yugoslavia", "890", 2, 2, 5, 0},
    {"Zambia", "894", 2, 2, 5, 0},
    {"", "000", 0, 0, 0, 0},
};
// The closing "000" row is left out of the count, so loops bounded by it never reach that row.
constexpr int kCountryRows = static_cast<int>(sizeof kCountries / sizeof kCountries[0]) - 1;
static_assert(kCountryRows == 100, "MaxiCode country rows");

// Mode given to a country code that has no row, where no postal format can decide it.
constexpr int kUnknownCountryMode = 2;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
// Call only after IsHexDigit has accepted the character. Lower-case letters sort after upper-case
// ones in ASCII, so one comparison with 'a' tells the two apart: 'B' and 'b' both give 11.
int HexValue(char c) { return IsDigit(c) ? c - '0' : (c >= 'a' ? c - 'a' + 10 : c - 'A' + 10); }
bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }

// The alphanumeric set of ISO/IEC 18004, 7.4.4.
bool IsQrAlnum(char c) {
    return IsDigit(c) || (c >= 'A' && c <= 'Z') || std::strchr(" $%*+-./:", c) != nullptr;
}

// The low bits of a format hold the exact length and kPostalLetters is a flag beside them; 0 means
// the country has no such format. With the flag set only the length is checked, so digits and
// other characters pass as well as letters. Without it every character must be a digit.
bool FitsFormat(const std::string& code, std::uint8_t format) {
    if (format == 0 || code.size() != static_cast<std::size_t>(format & kPostalLength)) return false;
    if (format & kPostalLetters) return true;
    for (char c : code)
        if (!IsDigit(c)) return false;
    return true;
}

}  // namespace

const MaxiCodeCountry* MaxiCodeCountries() { return kCountries; }
int MaxiCodeCountryCount() { return kCountryRows; }

// Compares the code as text, so leading zeros count: "036" finds Australia, "36" finds nothing.
// "000" gives null too, because the end row is outside the count.
const MaxiCodeCountry* FindMaxiCodeCountry(const char* code) {
    if (!code) return nullptr;
    for (int i = 0; i < kCountryRows; ++i)
        if (std::strcmp(kCountries[i].code, code) == 0) return &kCountries[i];
    return nullptr;
}

// Longest postal code the row allows, or the general maximum when there is no row. The letter flag
// is masked off first, since it would otherwise be compared as part of the length. The United
// States has 5 and 9, so the limit is 9.
int PostalCodeLimit(const MaxiCodeCountry* row) {
    if (!row) return kMaxiCodePostalMax;
    const int a = row->formatA & kPostalLength, b = row->formatB & kPostalLength;
    return a > b ? a : b;
}

// Accepts digits only: a sign, a space or an empty field is refused, while leading zeros are fine
// ("007" gives 7). The limit of nine characters keeps the largest result, 999999999, inside a
// 32-bit int, so the multiplication below needs no overflow check. On failure *value is left
// alone.
bool ParseCount(const std::string& text, int* value) {
    if (text.empty() || text.size() > 9) return false;
    int v = 0;
    for (char c : text) {
        if (!IsDigit(c)) return false;
        v = v * 10 + (c - '0');
    }
    *value = v;
    return true;
}

// Builds the fields in fixed order, separated by spaces, with the message in quotes: symbol 0 of
// 0, mode 2, "12345", country 840, class 1 and message HI give 1 1 2 12345 840 001 "HI". Null
// strings count as empty.
std::string MaxiCodeText(int symbolNumber, int symbolCount, int mode, const char* postalCode, int country,
                         int serviceClass, const char* message, int primary) {
    // Without a primary message the caller's mode, postal code, country and class are replaced by
    // fixed fillers, so all positions in the line stay occupied.
    if (!primary) {
        mode = kMaxiCodeNoPrimaryMode;
        postalCode = kMaxiCodeNoPrimaryPostal;
        country = kMaxiCodeNoPrimaryCountry;
        serviceClass = kMaxiCodeNoPrimaryClass;
    }
    char head[64];
    // A field that names no structured append is symbol 1 of 1.
    std::snprintf(head, sizeof head, "%d %d %d %.10s %03d %03d ", symbolNumber ? symbolNumber : 1,
                  symbolCount ? symbolCount : 1, mode, postalCode ? postalCode : "", country, serviceClass);
    // The message is copied without escaping, so it should have passed MaxiCodeMessageSafe first.
    // The length limit applies to the whole text, header and quotes included.
    std::string text = std::string(head) + "\"" + (message ? message : "") + "\"";
    if (text.size() > static_cast<std::size_t>(kMaxiCodeTextMax)) text.resize(kMaxiCodeTextMax);
    return text;
}

// The comparison is strict, so on a tie the lower resolution stays: 250 is 50 away from both 200
// and 300 and gives 200. Values beyond either end give 200 or 1200.
int NearestMaxiCodeDpi(int dpi) {
    static const int kDpis[] = {200, 300, 400, 600, 1200};
    int best = kDpis[0];
    for (int candidate : kDpis)
        if (std::abs(candidate - dpi) < std::abs(best - dpi)) best = candidate;
    return best;
}

// A quote inside the message would end the quoted field of MaxiCodeText early.
bool MaxiCodeMessageSafe(const std::string& message) { return message.find('"') == std::string::npos; }

// The postal code stands unquoted between spaces in MaxiCodeText, so a space would shift the
// fields after it and a quote would look like the start of the message. The cast keeps bytes above
// 127 from comparing as negative and being taken for control characters. An empty code passes
// here; the caller tests for that.
bool MaxiCodePostalSafe(const std::string& postalCode) {
    for (char c : postalCode)
        if (c == ' ' || c == '"' || static_cast<unsigned char>(c) < ' ') return false;
    return true;
}

// Collects everything in a local copy and assigns it to *out only at the two successful exits. The
// mode is never typed in: it follows from the country and the shape of the postal code.
bool ValidateMaxiCodeValues(const MaxiCodePage& page, MaxiCodeValues* out) {
    MaxiCodeValues v;
    if (!ParseCount(page.symbolNumber, &v.symbolNumber) || v.symbolNumber == 0) return false;
    if (!ParseCount(page.symbolCount, &v.symbolCount)) return false;
    // Since the number is already known to be at least 1, this also rules out a count of 0.
    if (v.symbolNumber > v.symbolCount) return false;
    if (!MaxiCodeMessageSafe(page.message)) return false;
    // Postal code, country and class are not looked at in this case, so leftovers in those fields
    // cannot cause a refusal.
    if (!page.primary) {
        v.mode = kMaxiCodeNoPrimaryMode;
        *out = v;
        return true;
    }
    if (page.postalCode.empty() || page.postalCode.size() > static_cast<std::size_t>(kMaxiCodePostalMax) ||
        !MaxiCodePostalSafe(page.postalCode))
        return false;
    // ParseCount alone would accept a shorter code such as "84", so the length is checked
    // separately.
    if (page.country.size() != static_cast<std::size_t>(kMaxiCodeCodeDigits) || !ParseCount(page.country, &v.country))
        return false;
    // The lookup uses the typed text and not the parsed number, because the table keeps leading
    // zeros.
    if (const MaxiCodeCountry* row = FindMaxiCodeCountry(page.country.c_str())) {
        // Format A is tried before B, and the one that fits decides the mode. For the Netherlands
        // "1234" fits A and gives mode 2, while "1234AB" fits B and gives mode 3. A known country
        // whose formats both fail is refused.
        if (FitsFormat(page.postalCode, row->formatA)) v.mode = row->modeA;
        else if (FitsFormat(page.postalCode, row->formatB)) v.mode = row->modeB;
        else return false;
    } else {
        v.mode = kUnknownCountryMode;
    }
    if (page.serviceClass.size() != static_cast<std::size_t>(kMaxiCodeCodeDigits) ||
        !ParseCount(page.serviceClass, &v.serviceClass))
        return false;
    v.postalCode = page.postalCode;
    *out = v;
    return true;
}

// Only the numeric and alphanumeric modes restrict characters; other modes pass unchecked. Line
// breaks are skipped, so text typed over several lines is accepted. Lower-case letters fail the
// alphanumeric mode.
bool CheckQrModeChars(const std::string& text, int mode) {
    if (mode != kQrNumeric && mode != kQrAlnum) return true;
    for (char c : text) {
        if (IsLineBreak(c)) continue;
        if (mode == kQrNumeric ? !IsDigit(c) : !IsQrAlnum(c)) return false;
    }
    return true;
}

// Mixed text is a chain of segments, each a marker, a mode letter and content. In ">N12>BA>>B" the
// first segment is numeric "12" and the second is byte content "A>>B", whose doubled marker stands
// for one literal ">".
bool CheckQrMixedText(const std::string& text, int mode) {
    if (mode != kQrMixed) return CheckQrModeChars(text, mode);
    if (text.empty() || text[0] != kQrMarker) return false;
    std::size_t at = 0;
    while (at < text.size()) {
        // Every pass starts at a marker; one with no letter after it, as at the end of the text,
        // is refused.
        if (text[at] != kQrMarker || at + 1 >= text.size()) return false;
        int segmentMode;
        switch (text[at + 1]) {
        case 'N': segmentMode = kQrNumeric; break;
        case 'A': segmentMode = kQrAlnum; break;
        case 'B': segmentMode = kQrByte; break;
        case 'K': segmentMode = kQrKanji; break;
        default: return false;
        }
        // The segment ends at a ">" that is not doubled.
        std::size_t end = at + 2;
        // A doubled marker is stepped over as a pair, so in a run of three the first two are
        // content and the third opens the next segment.
        while (end < text.size()) {
            if (text[end] == kQrMarker) {
                if (end + 1 < text.size() && text[end + 1] == kQrMarker) {
                    end += 2;
                    continue;
                }
                break;
            }
            ++end;
        }
        // The content is checked with its markers still doubled. As ">" is in neither restricted
        // set, an escaped marker is refused in numeric and alphanumeric segments. An empty segment
        // passes.
        if (!CheckQrModeChars(text.substr(at + 2, end - at - 2), segmentMode)) return false;
        at = end;
    }
    return true;
}

// Reads two hex digits per byte and skips line breaks between pairs, but not inside one: "41", a
// break and "42" give "AB", while a break between 4 and 1 fails. Pass null for bytes to check
// only; otherwise a failure leaves it empty.
bool DecodeHexText(const std::string& text, std::string* bytes) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        if (IsLineBreak(text[i])) {
            ++i;
            continue;
        }
        // The end is tested first, so an odd last digit is refused before the next character is
        // read.
        if (i + 1 >= text.size() || !IsHexDigit(text[i]) || !IsHexDigit(text[i + 1])) {
            if (bytes) bytes->clear();
            return false;
        }
        out.push_back(static_cast<char>(HexValue(text[i]) * 16 + HexValue(text[i + 1])));
        i += 2;
    }
    if (bytes) *bytes = std::move(out);
    return true;
}

bool CheckHexText(const std::string& text) { return DecodeHexText(text, nullptr); }

// Doubles each marker, so "a>b" becomes "a>>b" and CheckQrMixedText does not take it for a segment
// start.
std::string EscapeMarkers(const std::string& text) {
    std::string out;
    for (char c : text) {
        out.push_back(c);
        if (c == kQrMarker) out.push_back(kQrMarker);
    }
    return out;
}

// The mode number indexes kLetters, so the letter order must agree with the switch in
// CheckQrMixedText. A segment with a mode outside 0 to 3 is dropped together with its bytes.
// Content is not checked against its mode here.
std::string MixedTextFromSegments(const std::vector<QrSegmentText>& segments) {
    static const char kLetters[] = "NABK";
    std::string out;
    for (const QrSegmentText& s : segments) {
        if (s.mode < 0 || s.mode > 3) continue;
        out.push_back(kQrMarker);
        out.push_back(kLetters[s.mode]);
        out += EscapeMarkers(s.bytes);
    }
    return out;
}

// Columns come first in the text although rows come first in the parameters: 10 rows and 20
// columns give "20 * 10".
std::string FormatDmSize(int rows, int columns) {
    char text[32];
    std::snprintf(text, sizeof text, "%d * %d", columns, rows);
    return text;
}

// A height or row count of 0 is accepted as it is; other heights must be at least the module
// width, and other row counts must lie within the PDF417 limits.
bool ReadPdfValues(const Pdf417Typed& typed, Pdf417Values* out) {
    Pdf417Values v;
    if (!ParseCount(typed.moduleWidth, &v.moduleWidth) || v.moduleWidth == 0) return false;
    if (!ParseCount(typed.moduleHeight, &v.moduleHeight) || (v.moduleHeight != 0 && v.moduleHeight < v.moduleWidth))
        return false;
    if (!ParseCount(typed.rows, &v.rows) || (v.rows != 0 && (v.rows < kPdfMinRows || v.rows > kPdfMaxRows)))
        return false;
    if (!ParseCount(typed.level, &v.level) || v.level > kPdfMaxLevel) return false;
    v.fixedColumns = typed.fixedColumns;
    // The column text is parsed only when columns are fixed, so whatever stands in an unused field
    // does not matter.
    if (v.fixedColumns && !ParseCount(typed.columns, &v.columns)) return false;
    if (!v.fixedColumns) v.columns = 0;
    *out = v;
    return true;
}

// Scales the rows by symbolSize over half the label width, then clamps them to the allowed range.
// Rows 10, size 155 and width 200 give (1550 + 50) / 100 = 16 before clamping. A zero input
// returns rows unchanged, which avoids dividing by zero and keeps a row count of 0 from being
// raised to the minimum. The product is taken in long long so that it cannot overflow int.
int RescaledPdfRows(int rows, int symbolSize, int labelWidth) {
    const int half = labelWidth / 2;
    if (rows == 0 || symbolSize == 0 || half == 0) return rows;
    // Rounded to the nearest row, as MulDiv does.
    const long long scaled = (static_cast<long long>(rows) * symbolSize + half / 2) / half;
    return scaled < kPdfMinRows ? kPdfMinRows : scaled > kPdfMaxRows ? kPdfMaxRows : static_cast<int>(scaled);
}

}  // namespace tg
