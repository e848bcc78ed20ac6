// Field commands: texts, barcodes, boxes and lines, and the geometry
// answers the host lays fields out with.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "strikod.h"
#include "zpl_driver.h"

namespace kormin {
namespace {

// ZPL takes at most 3072 bytes of field data; longer texts are refused
// rather than cut.
constexpr std::size_t kMaxFieldText = 3072;

// Caps a resident font's magnification at 10, the largest ZPL takes: 12 becomes 10. There is no
// lower bound, so zero or negative values pass through.
int Clamp10(int v) { return v > 10 ? 10 : v; }

// Lines of a text: "\r" ends a line; runs of "\r" and "\n" separate lines.
std::vector<std::string> SplitLines(const std::string& text) {
    // A run of line ends counts as one break, so blank lines vanish: "a\r\n\r\nb" gives "a" and
    // "b".
    std::vector<std::string> lines;
    std::string cur;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(cur);
            cur.clear();
            while (i + 1 < text.size() && (text[i + 1] == '\r' || text[i + 1] == '\n')) ++i;
        } else {
            cur += c;
        }
    }
    // The last line is added even when empty: an empty text gives one empty line and "a\r" gives
    // "a" and "". Callers can rely on at least one line.
    lines.push_back(cur);
    return lines;
}

// The lengths of SplitLines' lines, without making them.
template <typename F>
void ForEachLineLength(const char* text, F line) {
    // Must follow the same rules as SplitLines, or the two measuring paths of FieldCharStep would
    // count lines differently. "ab\r\nc" reports 2, then 1. Looking at c[1] stays in bounds
    // because the terminator ends the run.
    std::size_t length = 0;
    for (const char* c = text; *c; ++c) {
        if (*c == '\r' || *c == '\n') {
            line(length);
            length = 0;
            while (c[1] == '\r' || c[1] == '\n') ++c;
        } else {
            ++length;
        }
    }
    line(length);
}

}  // namespace

// Rotation counts quarter turns and is masked to 0..3. Old models get only N and R, so a half turn
// prints as N and three quarters as R.
char Driver::Orientation(int rotation) const {
    static const char kLetters[] = {'N', 'R', 'I', 'B'};
    rotation &= 3;
    if (cfg_.oldModel) {
        if (rotation == 2) return 'N';
        if (rotation == 3) return 'R';
    }
    return kLetters[rotation];
}

bool Driver::FieldOrigin(int x, int y) {
    // The configured offset goes in before the limit, so an offset that pushes a field off the
    // edge still gives a valid position. Coordinates are written one higher than the host's: 0 and
    // -5 both give 1, 99 gives 100.
    long fx = static_cast<long>(x) + cfg_.xOffset, fy = static_cast<long>(y) + cfg_.yOffset;
    fx = fx < 0 ? 1 : fx + 1;
    fy = fy < 0 ? 1 : fy + 1;
    return out_.Fmt("FO", fx, ",", fy);
}

namespace {

// Gathered in four words that stay in registers: a bitset set byte by byte
// waits on memory for every byte.
ByteSet BytesOf(const std::string& data) {
    std::uint64_t w0 = 0, w1 = 0, w2 = 0, w3 = 0;
    for (const char ch : data) {
        // Going through unsigned char keeps bytes above 127 from turning negative. The top two
        // bits then pick the word and the low six the bit: 'A' (65) sets bit 1 of w1.
        const unsigned c = static_cast<unsigned char>(ch);
        const std::uint64_t bit = std::uint64_t{1} << (c & 63);
        const unsigned word = c >> 6;
        w0 |= word == 0 ? bit : 0;
        w1 |= word == 1 ? bit : 0;
        w2 |= word == 2 ? bit : 0;
        w3 |= word == 3 ? bit : 0;
    }
    // A bitset is built from at most 64 bits at a time, so the highest word goes in first and is
    // shifted up three times, ending in bits 192 to 255.
    ByteSet bytes(w3);
    for (const std::uint64_t w : {w2, w1, w0}) {
        bytes <<= 64;
        bytes |= ByteSet(w);
    }
    return bytes;
}

// A field text's length, counted only up to just past the limit.
std::size_t FieldTextLength(const char* text) {
    // Anything too long comes back as 3073, which callers recognise with a plain comparison
    // against the limit, without walking the whole text.
    std::size_t n = 0;
    while (n <= kMaxFieldText && text[n]) ++n;
    return n;
}

bool SameText(const std::string& s, const char* text, std::size_t length) {
    if (s.size() != length) return false;
    for (std::size_t i = 0; i < length; ++i)
        if (s[i] != text[i]) return false;
    return true;
}

// A cheap test for two adjacent '<', so that a text without date codes skips both the clock and
// the host callback.
bool HasDateCodes(const std::string& t) {
    for (std::size_t i = 1; i < t.size(); ++i)
        if (t[i] == '<' && t[i - 1] == '<') return true;
    return false;
}

}  // namespace

bool Driver::FieldDataSafe(const std::string& data) { return FieldDataSafe(BytesOf(data)); }

// Pass 1 only adds the bytes to the label's set and accepts them. Pass 2 compares them with the
// prefixes in use, because a prefix character inside field data would be read by the printer as
// the start of a command.
bool Driver::FieldDataSafe(const ByteSet& bytes) {
    if (InPass1()) {
        job_.labelBytes |= bytes;
        return true;
    }
    auto holds = [&bytes](char c) { return bytes.test(static_cast<unsigned char>(c)); };
    const Prefixes& p = out_.prefixes;
    bool safe = !holds(p.format) && !holds(p.command);
    // With binary shortcuts these bytes begin and end formats and fields.
    if (out_.binaryShortcuts) safe = safe && !holds('\x02') && !holds('\x03') && !holds('\x0F');
    // The flag belongs to the job and is not reset here, so one refused field stays on record
    // after its caller has returned 0.
    if (!safe) job_.refused = true;
    return safe;
}

// Only the count and the search position go back to zero. Keeping the records lets their strings
// reuse their memory for the next label.
void Driver::ForgetPreparedFields() {
    job_.labelBytes.reset();
    job_.preparedCount = 0;  // the records stay, to be filled again
    job_.preparedNext = 0;
}

// The reference lasts only until the next call: in pass 1 a later emplace_back may move the
// records, and in pass 2 the next unseen field overwrites job_.unprepared.
const PreparedField& Driver::PrepareField(int kind, const char* raw, std::size_t length) {
    if (!InPass1()) {
        // Pass 2 meets the fields in pass 1's order; one it skips is passed over.
        for (std::size_t i = job_.preparedNext; i < job_.preparedCount; ++i) {
            const PreparedField& f = job_.prepared[i];
            // The untranslated text is compared, since that is what the host passes both times.
            // Moving the position past the match gives two identical fields a record each. When
            // nothing matches the position stays, so later fields can still be found.
            if (f.kind != kind || !SameText(f.raw, raw, length)) continue;
            job_.preparedNext = i + 1;
            return f;
        }
    }
    // Reached in pass 2 only for a field without a record. Its bytes are missing from labelBytes,
    // so the pass 2 check in FieldDataSafe is the first to see them.
    PreparedField* f = &job_.unprepared;
    if (InPass1()) {
        if (job_.preparedCount == job_.prepared.size()) job_.prepared.emplace_back();
        f = &job_.prepared[job_.preparedCount++];
    }
    f->kind = kind;
    f->raw.assign(raw, length);
    // The text comes first because the symbol data is made from the translated and expanded text,
    // not from raw.
    PrepareText(f->raw, f->text, &f->clock);
    if (kind == kPreparedText) f->data.clear();  // a text writes its text
    else if (kind == NS_PDF417) f->data = Pdf417Body(f->text);
    else BarcodeData(kind, f->text, f->data);
    // The bytes are those that reach the printer, after translation and encoding, so the prefix
    // check covers what is really written.
    f->bytes = BytesOf(kind == kPreparedText ? f->text : f->data);
    return *f;
}

bool Driver::WriteData(const std::string& data) {
    // A counter field becomes a ZPL serial field: start value, increment and the leading zero
    // flag. The mark is used up here, so it applies to one field.
    if (job_.counterMark) {
        job_.counterMark = false;
        std::string start = data;
        if (job_.counter.noLeadingZeros) {
            // Everything before the first digit from 1 to 9 goes: "0012" starts at "12", and "000"
            // leaves an empty start value.
            size_t i = start.find_first_of("123456789");
            start = i == std::string::npos ? std::string() : start.substr(i);
        }
        job_.serialPrinted = true;
        job_.replicates = job_.counter.labelsPerNumber;
        return out_.Fmt("SN", start, ",", job_.counter.increment, ",", job_.counter.noLeadingZeros ? 'N' : 'Y') &&
               out_.FieldEnd();
    }
    // Marked fields go out as variable data (FV), others as FD. The Herma model gets FD for both.
    const bool variable = job_.variableMark && cfg_.model != kModelHerma;
    return out_.Fmt('F', variable ? 'V' : 'D') && out_.Put(data) && out_.FieldEnd();
}

void Driver::PrepareText(const std::string& text, std::string& t, bool* clockFields) {
    t = text;
    // Translation comes before the search for date codes, so the codes are recognised in the
    // printer's character set.
    TranslateTextInPlace(job_.charset, t);
    *clockFields = false;
    if (!HasDateCodes(t)) return;
    std::string clocked;
    if (cfg_.clock && ClockText(t, &clocked)) {
        *clockFields = true;
        // The text now holds clock codes instead of a date. Callers see the flag and write
        // ClockIndicators before the field.
        t = std::move(clocked);
        return;
    }
    // The strict comparison leaves room for the terminating zero. A longer text, or one without a
    // host callback, keeps its date codes as they stand.
    if (service_ && t.size() < kDsDateTextBuffer) {
        // The host expands date codes in place, within its buffer size.
        std::vector<char> buf(kDsDateTextBuffer, 0);
        std::memcpy(buf.data(), t.data(), t.size());
        service_(DS_EXPAND_DATE_CODES, reinterpret_cast<tg::PtrWord>(buf.data()));
        // Ends the buffer even if the host filled it completely, since the next line reads it as a
        // C string.
        buf.back() = 0;
        t = buf.data();
    }
}

// Returns 1 when the field is accepted, 0 when it is not written and -1 when the CPL model's font
// download fails. Pass 1 prepares data and sends fonts, pass 2 writes. In pass 2 rect is also an
// output, set to the extent the text takes.
int Driver::Text(RECT* rect, const char* text, int attribute, int style, int width, int height, int font,
                 int rotation, int spacing, HDC measure) {
    // A null or empty text becomes one space, so it still makes a field.
    const char* const given = (text && *text) ? text : " ";
    const std::size_t length = FieldTextLength(given);
    if (length > kMaxFieldText) return 0;
    const bool inverse = (attribute & kTextInverse) != 0;
    if (InPass1()) {
        // The dummy font writes nothing, so its text must not limit the choice of prefixes.
        if (font != kDummyFont) FieldDataSafe(PrepareField(kPreparedText, given, length).bytes);
        // Fonts go out in pass 1, before pass 2 writes the fields that use them. Pass 2 then
        // checks the entry's downloaded flag.
        if (font == 0 && cfg_.trueType) {
            if (cfg_.model == kModelCpl) {
                if (DownloadTrueTypeFile() < 0) return -1;
            } else if (lastFontEntry_ >= 0) {
                DownloadFontFile(fonts_[lastFontEntry_]);
            }
        }
        return 1;
    }
    if (!rect) return 0;
    const bool wasVariable = job_.variableMark;
    job_.fieldPrinted = true;
    // Outside a full setup the CPL model gets only variable and counter fields. Others count as
    // printed but send nothing. The return comes before PrepareField, so the next lookup passes
    // over this field's record.
    if (cfg_.model == kModelCpl && !wasVariable && !job_.fullSetup && !job_.counterMark) {
        job_.variableMark = false;
        return 1;
    }
    if (font == kDummyFont) {
        // The marks are cleared even though nothing is written, or they would carry over to the
        // next field.
        EndField();
        return inverse ? 1 : 0;
    }
    const PreparedField& field = PrepareField(kPreparedText, given, length);
    const bool clock = field.clock;
    const std::string& t = field.text;
    if (!FieldDataSafe(field.bytes)) {
        EndField();
        return 0;
    }
    const FontEntry* downloaded = nullptr;
    SIZE ext{0, 0};
    if (font >= kFirstPrinterFont && font <= kVectorFont) {
        // The vector font is measured on the caller's context, as it shows.
        FieldCharStep(font == kVectorFont ? measure : nullptr, font, width, height, style, &ext, t.c_str(),
                      spacing);
        // FieldCharStep answers in host units, 100 to 10 mm, while rect is in dots.
        ext.cx = UnitsToDots(ext.cx, model_.dotsPer10mm);
        ext.cy = UnitsToDots(ext.cy, model_.dotsPer10mm);
    } else if (font == 0) {
        // The index is tested first because -1 means that no font entry has been chosen.
        if (lastFontEntry_ < 0 || !fonts_[lastFontEntry_].downloaded) {
            EndField();
            return 0;
        }
        downloaded = &fonts_[lastFontEntry_];
        // A downloaded font is not measured: the caller's rectangle gives its extent, with the
        // starting edge moved in by 16 percent for rotations 0 and 3. A height of 100 moves top by
        // 16 and leaves 84.
        int fh = rect->bottom - rect->top, fw = rect->right - rect->left;
        if ((rotation & 3) == 0) rect->top += fh * 16 / 100;
        if ((rotation & 3) == 3) rect->left += fw * 16 / 100;
        ext.cx = fw;
        ext.cy = fh;
    }
    // Only the edge at the end of the reading direction moves. Rotations 2 and 3 read towards left
    // and top, so there the extent shifts the corner that FieldOrigin uses later.
    switch (rotation & 3) {
    case 0: rect->right = rect->left + ext.cx; break;
    case 1: rect->bottom = rect->top + ext.cx; break;
    case 2: rect->left = rect->right - ext.cx; break;
    default: rect->top = rect->bottom - ext.cx; break;
    }
    bool ok = true;
    // Inverse text needs a black box under it first. The box is 5 percent larger on each side and
    // kept within the label: left 100 and right 299 give 90 and 309. A line thickness equal to the
    // box height fills it.
    if (inverse) {
        long w = rect->right - rect->left, h = rect->bottom - rect->top;
        long l = rect->left - (w + 1) * 5 / 100, r = rect->right + (w + 1) * 5 / 100;
        long tp = rect->top - (h + 1) * 5 / 100, b = rect->bottom + (h + 1) * 5 / 100;
        if (l < 1) l = 0;
        if (tp < 1) tp = 0;
        if (b > model_.maxLengthDots) b = model_.maxLengthDots;
        if (r > model_.maxWidthDots) r = model_.maxWidthDots;
        long bh = b - tp;
        ok = FieldOrigin(static_cast<int>(l), static_cast<int>(tp)) &&
             out_.Fmt("GB", r - l, ",", bh, ",", bh) && out_.FieldEnd();
    }
    if (clock) ok = ok && ClockIndicators();
    ok = ok && FieldOrigin(rect->left, rect->top);
    const char o = Orientation(rotation);
    if (font >= kFirstPrinterFont && font < kVectorFont) {
        const ResidentFont* rf = FindResidentFont(cfg_, font);
        // Indexed by font number minus 100. The slot of 105, the dummy font, is not reached but
        // keeps the rest aligned: 106 gives 'F'.
        static const char kLetter[] = {'A', 'B', 'C', 'D', 'E', 'A', 'F', 'G', 'H'};
        char letter = kLetter[font - kFirstPrinterFont];
        int mh = Clamp10(height - kFontHeightBase), mw = Clamp10(width - kFontWidthBase);
        ok = ok && out_.Fmt("A", letter, o, ",", rf->height * mh, ",", rf->width * mw);
    } else if (font == kVectorFont) {
        // A size is either flagged as absolute or counted from a base. Both forms reduce to host
        // units before the conversion to dots.
        int hu = (height & kFontSizeAbsolute) ? height - kFontSizeAbsolute : height - kFontHeightBase;
        int wu = (width & kFontSizeAbsolute) ? width - kFontSizeAbsolute : width - kFontWidthBase;
        int h = UnitsToDots(hu, model_.dotsPer10mm), w = UnitsToDots(wu, model_.dotsPer10mm);
        // The scaling fits the requested cell to the printer's scalable font: a height of 40 dots
        // is written as 34, a width of 16 as 36.
        ok = ok && out_.Fmt("A0", o, ",", h * 87 / 100, ",", w * 230 / 100);
    } else if (downloaded && cfg_.model != kModelCpl) {
        int h = rect->bottom - rect->top, w = rect->right - rect->left;
        int hh = h * 87 / 100 * 67 / 58, ww = w * 250 / 100;
        // A zero width takes its value from the height: for h = 84, 84 * 87 / 100 is 73 and the
        // width becomes 82.
        if (ww == 0) ww = (h * 87 / 100) * 665 / 585;
        ok = ok && out_.Fmt("A", downloaded->letter, o, ",", hh, ",", ww);
    }
    // FR reverses the text against what is already there, so it depends on the box written above.
    if (inverse) ok = ok && out_.Fmt("FR");
    ok = ok && WriteData(t);
    EndField();
    return ok ? 1 : 0;
}

// Names the characters that introduce clock codes in the next field's data. Without this command
// the printer would print the codes as plain text.
bool Driver::ClockIndicators() {
    const char* c = cfg_.clockIndicators;
    return out_.Fmt("FC", c[0], ",", c[1], ",", c[2]);
}

// The host's encoding, read from the request buffer whatever the callback
// answers: a start value, the symbol characters, the stop value and 255.
// Into out, whose room is kept from label to label; empty when it fails.
void Driver::EncodeCode128(const std::string& data, bool ean128, std::string& out) const {
    // Cleared first, so that each early return leaves an empty result, which BarCode refuses to
    // print.
    out.clear();
    // The two extra bytes are the flag in front and the terminating zero behind.
    if (!service_ || data.size() + 2 > kDsCode128Request) return;
    unsigned char buf[kDsCode128Request] = {};
    buf[0] = ean128 ? 1 : 0;
    std::memcpy(buf + 1, data.data(), data.size());
    service_(DS_ENCODE_CODE128, reinterpret_cast<tg::PtrWord>(buf));
    // On success the host replaces the flag with a start value. Anything outside A to C counts as
    // failure.
    if (buf[0] < TGC128_INT_STARTA || buf[0] > TGC128_INT_STARTC) return;
    std::size_t stop = 1;
    while (stop + 1 < sizeof buf && !(buf[stop] == TGC128_INT_STOP && buf[stop + 1] == TGC128_INT_END)) ++stop;
    // No stop and end pair within the buffer means an incomplete answer, and nothing is printed.
    if (stop + 1 >= sizeof buf) return;
    // Each value makes at most three characters (a pair beyond 99).
    char text[3 * kDsCode128Request];
    char* at = text;
    auto two = [&at](char a, char b) {
        at[0] = a;
        at[1] = b;
        at += 2;
    };
    // The start value at index 0 is translated like the rest. The stop value is left out, as the
    // printer adds its own.
    for (std::size_t i = 0; i < stop; ++i) {
        const unsigned char b = buf[i];
        switch (b) {
        case TGC128_INT_FNC3: two('>', '2'); break;
        case TGC128_INT_FNC2: two('>', '3'); break;
        case TGC128_INT_SHIFT: two('>', '4'); break;
        case TGC128_INT_CODEC: two('>', '5'); break;
        // In Code 128 one symbol value serves both meanings: 100 is "code B" in set A and FNC4 in
        // set B. 101 works the same way for "code A", hence the shared invocation codes here and
        // below.
        case TGC128_INT_CODEB: case TGC128_INT_FNC4B: two('>', '6'); break;
        case TGC128_INT_CODEA: case TGC128_INT_FNC4A: two('>', '7'); break;
        case TGC128_INT_FNC1: two('>', '8'); break;
        case TGC128_INT_STARTA: two('>', '9'); break;
        case TGC128_INT_STARTB: two('>', ':'); break;
        case TGC128_INT_STARTC: two('>', ';'); break;
        default:
            if (b == '>') {
                two('>', '0');  // '>' starts an invocation code: value 30 is the character
            } else if (b >= TGC128_INT_PAIR0) {
                const int pair = b - TGC128_INT_PAIR0;  // 0-99 as two digits
                if (pair > 99) *at++ = static_cast<char>('0' + pair / 100);
                // The leading zero must stay, since the printer reads set C digits in pairs: 7 is
                // written "07". A value of 102 becomes "102".
                two(static_cast<char>('0' + pair / 10 % 10), static_cast<char>('0' + pair % 10));
            } else {
                *at++ = static_cast<char>(b);
            }
        }
    }
    out.assign(text, static_cast<std::size_t>(at - text));
}

// The data a symbology writes, into out; empty when it cannot be made.
void Driver::BarcodeData(int type, const std::string& d, std::string& out) const {
    switch (type) {
    // EAN and UPC-A data stops before the check digit, which the printer works out itself. Shorter
    // data is passed on as it is.
    case BC_EAN13: out.assign(d, 0, 12); return;
    case BC_EAN8: out.assign(d, 0, 7); return;
    case BC_CODE128:
    case BC_EAN128: EncodeCode128(d, type == BC_EAN128, out); return;
    case BC_UPCA: out.assign(d, 0, 11); return;
    case BC_UPCE: {
        // Widens the short form to ten digits: the first digit is dropped, five zeros follow the
        // next three, then the rest up to the limit. "0123456" gives "123" + "00000" + "456", cut
        // to "1230000045". The size tests keep substr within range.
        std::string e = d.size() > 1 ? d.substr(1, 3) : std::string();
        e += "00000";
        if (d.size() > 4) e += d.substr(4);
        out.assign(e, 0, 10);
        return;
    }
    case BC_ADDON2: out.assign(d, 0, 2); return;
    case BC_ADDON5: out.assign(d, 0, 5); return;
    default: out = d; return;
    }
}

int Driver::BarCode(RECT* rect, int type, int ratio, int module, int height, int humanReadable, int rotation,
                    const char* data, tg::PtrWord extra) {
    // Unlike Text, an empty barcode is refused, with no space put in its place.
    if (!data || !*data) return 0;
    const std::size_t length = FieldTextLength(data);
    if (length > kMaxFieldText) return 0;
    if (InPass1()) {
        FieldDataSafe(PrepareField(type, data, length).bytes);
        return 1;
    }
    if (!rect) return 0;
    const bool wasVariable = job_.variableMark;
    job_.fieldPrinted = true;
    // Fetched before the CPL test below, so the search position moves on even when the field is
    // then skipped.
    const PreparedField& field = PrepareField(type, data, length);
    const bool clock = field.clock;
    if (type == NS_PDF417) {
        const int r = NativePdf417(rect, ratio, module, height, rotation, field, extra);
        // NativePdf417 leaves the marks alone on all its paths, so they are cleared here.
        EndField();
        return r;
    }
    if (cfg_.model == kModelCpl && !wasVariable && !job_.fullSetup && !job_.counterMark) {
        job_.variableMark = false;
        return 1;
    }
    const std::string& d = field.data;
    // Empty data means that the encoding failed. The test also guards d.front() and d.back() in
    // the Codabar case.
    if (d.empty() || !FieldDataSafe(field.bytes)) {
        EndField();
        return 0;
    }
    const int h = UnitsToDots(height, model_.dotsPer10mm);
    const char hr = humanReadable ? 'Y' : 'N';
    // The symbology's parameters: [lead] height "," hr tail.
    char letter = '3';
    std::string_view lead = "";
    std::string_view tail = ",N";
    char codabarTail[] = ",N,A,A";  // the start and stop characters go in
    int ratioUsed = ratio;
    switch (type) {
    case BC_CODABAR: {
        // The first and last data characters become start and stop if they are A to D in either
        // case, otherwise 'A' is used: "b123d" gives the tail ",N,B,D".
        auto se = [](char c) {
            c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
            return (c >= 'A' && c <= 'D') ? c : 'A';
        };
        letter = 'K';
        lead = "N,";
        codabarTail[3] = se(d.front());
        codabarTail[5] = se(d.back());
        tail = codabarTail;
        break;
    }
    case BC_INTERLEAVED_2OF5: letter = '2'; tail = ",N,N"; break;
    case BC_EAN13: letter = 'E'; ratioUsed = 2; break;
    case BC_EAN8: letter = '8'; ratioUsed = 2; break;
    case BC_INDUSTRIAL_2OF5: letter = 'I'; ratioUsed = 3; break;
    case BC_CODE128:
    case BC_EAN128: letter = 'C'; ratioUsed = 2; tail = ",N,N"; break;
    case BC_UPCA: letter = 'U'; ratioUsed = 2; tail = ",N,Y"; break;
    case BC_UPCE:
        letter = '9';
        ratioUsed = 2;
        // For UPC-E the job's setting decides whether the check digit appears in the readable
        // line.
        tail = job_.checkDigit ? ",N,Y" : ",N,N";
        break;
    case BC_ADDON2:
    // The final Y puts the readable digits above the bars, which is why the origin moves 24 dots
    // further down.
    case BC_ADDON5: letter = 'S'; ratioUsed = 2; tail = ",Y"; break;
    case BC_CODE93: letter = 'A'; ratioUsed = 2; tail = ",N,N"; break;
    // All other types are written as Code 39, whose check digit parameter comes before the height.
    default: letter = '3'; lead = "N,"; break;
    }
    // 0 means 3.0, 1 means 2.5 and any other value 2.0. Symbologies with fixed bar widths set 2
    // above, whatever the caller asked for.
    const std::string_view ratioText = ratioUsed == 0 ? "3.0" : ratioUsed == 1 ? "2.5" : "2.0";
    long x = rect->left, y = rect->top;
    const int rot = rotation & 3;
    if (humanReadable) {
        // The symbol's length along its bars, which lies vertically for odd rotations. EAN-13 and
        // UPC symbols move in by a tenth of it to leave room for the digit printed outside the
        // bars: 300 dots give 30.
        const long n = (rot == 1 || rot == 3) ? rect->bottom - rect->top : rect->right - rect->left;
        if (rot == 1) x += h * 25 / 100;
        if (rot == 2) y += h * 25 / 100;
        if (type == BC_EAN13) {
            if (rot == 1) y += n * 10 / 100;
            if (rot == 0) x += n * 10 / 100;
        } else if (type == BC_UPCA || type == BC_UPCE) {
            if (rot == 1 || rot == 3) y += n * 10 / 100;
            else x += n * 10 / 100;
        } else if (type == BC_ADDON2 || type == BC_ADDON5) {
            if (rot == 1) x -= 24;
            else if (rot == 2) y -= 24;
            else if (rot == 3) x += 24;
            else y += 24;
        }
    }
    // BY sets the defaults that the barcode command then uses, so it has to come first. A Code 39
    // field 80 dots high continues with "B3N,N,80,Y,N".
    bool ok = out_.Fmt("BY", module, ",", ratioText, ",", h);
    if (clock) ok = ok && ClockIndicators();
    ok = ok && FieldOrigin(static_cast<int>(x), static_cast<int>(y)) &&
         out_.Fmt("B", letter, Orientation(rotation), ",", lead, h, ",", hr, tail) && WriteData(d);
    EndField();
    return ok ? 1 : 0;
}

// PDF417 data: line feeds as "\&", carriage returns dropped.
std::string Driver::Pdf417Body(const std::string& data) {
    std::string body;
    // "a\r\nb" becomes "a\&b", so a Windows line end makes a single break.
    for (char c : data) {
        if (c == '\n') body += "\\&";
        else if (c != '\r') body += c;
    }
    return body;
}

int Driver::NativePdf417(const RECT* rect, int ratio, int module, int height, int rotation,
                         const PreparedField& field, tg::PtrWord extra) {
    if (cfg_.model == kModelCpl && !job_.fullSetup && !job_.variableMark) return 1;
    // The low 16 bits of extra hold the row count. WriteData is bypassed, so a counter mark does
    // not make this a serial field.
    const int rows = static_cast<int>(extra & 0xFFFF);
    const std::string& body = field.data;
    if (!FieldDataSafe(field.bytes)) return 0;
    const bool variable = job_.variableMark && cfg_.model != kModelHerma;
    // The ratio argument fills the security level's place. The column count stays empty and is
    // left to the printer.
    const bool ok = out_.Fmt("BY", module, ",", height) && FieldOrigin(rect->left, rect->top) &&
                    out_.Fmt("B7", Orientation(rotation), ",", height, ",", ratio, ",,", rows, ",N") &&
                    out_.Fmt('F', variable ? 'V' : 'D') && out_.Put(body) && out_.FieldSeparator();
    return ok ? 1 : 0;
}

int Driver::Rectangle(const RECT* rect, int thickness) {
    // A box holds no data that could clash with the prefixes, so pass 1 has nothing to note.
    if (InPass1()) return 1;
    if (!rect) return 0;
    job_.fieldPrinted = true;
    bool ok = FieldOrigin(rect->left, rect->top) &&
              out_.Fmt("GB", rect->right - rect->left, ",", rect->bottom - rect->top, ",", thickness) &&
              out_.FieldEnd();
    return ok ? 1 : 0;
}

int Driver::Line(const RECT* rect, int direction, int reverse) {
    if (InPass1()) return 1;
    if (!rect) return 0;
    job_.fieldPrinted = true;
    long w = rect->right - rect->left, h = rect->bottom - rect->top;
    // For directions 1 and 3 a square counts as a downward line, for others as a horizontal one.
    bool down = (direction == 1 || direction == 3) ? h >= w : h > w;
    bool ok = true;
    if (reverse < 0) ok = out_.Fmt("LRY");
    // A line is a box with one side 0 and the other dimension as its thickness: 100 by 3 gives
    // "GB100,0,3".
    ok = ok && FieldOrigin(rect->left, rect->top) &&
         (down ? out_.Fmt("GB0,", h, ",", w) : out_.Fmt("GB", w, ",0,", h)) && out_.FieldEnd();
    // LRY stays in force until it is switched off. Without LRN the following fields would print
    // reversed too.
    if (reverse < 0) ok = ok && out_.Fmt("LRN");
    return ok ? 1 : 0;
}

int Driver::ActualToPrinter(RECT* out, const RECT* in) const {
    const int d = model_.dotsPer10mm;
    // The size is converted by itself and added to the origin, so equal fields stay equal wherever
    // they lie. out and in must be different rectangles, because out is filled while in is still
    // being read.
    out->left = UnitsToDots(in->left, d);
    out->top = UnitsToDots(in->top, d);
    out->right = out->left + UnitsToDots(in->right - in->left, d);
    out->bottom = out->top + UnitsToDots(in->bottom - in->top, d);
    return out->bottom;
}

int Driver::PrinterToActual(RECT* out, const RECT* in) const {
    const int d = model_.dotsPer10mm;
    out->left = DotsToUnits(in->left, d);
    out->top = DotsToUnits(in->top, d);
    // At 80 dots per 10 mm, left 2 and right 4 give 3 and 3 + 3 = 6, while converting 4 directly
    // would give 5.
    out->right = out->left + DotsToUnits(in->right - in->left, d);
    out->bottom = out->top + DotsToUnits(in->bottom - in->top, d);
    return out->bottom;
}

int Driver::GetPrintOrigin(int lines, int rotation, const RECT* rect, LONG* x, LONG* y) const {
    if (!rect || !x || !y) return 0;
    rotation &= 3;
    long extent = (rotation == 1 || rotation == 3) ? rect->right - rect->left : rect->bottom - rect->top;
    // Moves the origin outward by 19 percent of one line's height: 200 over 2 lines gives 19. No
    // lines means no shift, which also avoids dividing by zero.
    long d = lines > 0 ? extent * 19 / (lines * 100L) : 0;
    switch (rotation) {
    case 0: *x = rect->left; *y = rect->top - d; break;
    case 1: *x = rect->right + d; *y = rect->top; break;
    case 2: *x = rect->right; *y = rect->bottom + d; break;
    default: *x = rect->left - d; *y = rect->bottom; break;
    }
    return 1;
}

int Driver::GetBarCodeWidth(int type, int ratioCode, int moduleWord, int length, const char* data) const {
    const int ratioTenths = ratioCode == 200 ? 30 : ratioCode == 201 ? 25 : 20;
    if ((type >= 100 && type <= 104) || type == 106 || (type >= 108 && type <= 114)) {
        // These types are measured by the host, so without its callback the width is 0.
        if (!service_) return 0;
        BarcodeLengthRequest req{};
        req.type = static_cast<std::uint32_t>(type);
        req.ratio = static_cast<std::uint32_t>(ratioTenths);
        req.leftQuiet = 10;
        req.rightQuiet = 0;
        req.data = data;
        req.moduleWidth = static_cast<std::uint32_t>(moduleWord - kFontWidthBase);
        int dots = service_(DS_BARCODE_LENGTH, reinterpret_cast<tg::PtrWord>(&req));
        return DotsToUnits(dots, model_.dotsPer10mm);
    }
    if (type == 105) {
        // The module width is kept in hundredths of a unit to save precision. With 2 dots at 80
        // per 10 mm, m is 250. Ratio code 200 and length 10 then give 250 * 2 * 158 / 200 = 395,
        // or 39.5 mm.
        long m = DotsToUnits((moduleWord - kFontWidthBase) * 100, model_.dotsPer10mm);
        if (ratioCode == 201) m *= 2;
        int e = ratioCode == 200 ? 6 : ratioCode == 201 ? 5 : 4;
        return static_cast<int>(m * 2 * (static_cast<long>(length) * (e + 8) + 2 * e + 6) / 200);
    }
    return 0;
}

int Driver::GetBarCodeHeight(int height, int sizeWord, const RECT* rect) const {
    if (rect) return height + height * 25 / 100;
    if (fieldBlock_) {
        std::uint16_t t;
        // Offset 173 is odd, so the value is copied out rather than read through a pointer.
        std::memcpy(&t, fieldBlock_ + 173, sizeof t);
        if (t == 103 || t == 104) return height + DotsToUnits(sizeWord * 5 - 1500, model_.dotsPer10mm);
    }
    return height;
}

int Driver::FieldCharStep(HDC hdc, int font, int width, int height, int style, SIZE* out, const char* text,
                          int spacing) const {
    if (!out) return 0;
    // With a context the vector font is measured through GDI. Everything else, including the
    // vector font without a context, is calculated from the font table below.
    if (font == kVectorFont && hdc) {
        const std::vector<std::string> lines = SplitLines(text ? text : "");
        HFONT f = FieldFont(hdc, font, width, height, style, 0, spacing);
        HGDIOBJ old = SelectObject(hdc, f);
        long widest = 0, charHeight = 0;
        for (const std::string& line : lines) {
            long w = 0;
            for (char c : line) {
                // A hyphen is measured as three, and a control character as the character 64
                // places higher: 9 counts as 'I'.
                std::string s = c == '-' ? "---" : std::string(1, (static_cast<unsigned char>(c) < 32) ? c + 64 : c);
                SIZE sz{};
                GetTextExtentPoint32A(hdc, s.c_str(), static_cast<int>(s.size()), &sz);
                w += sz.cx;
                charHeight = std::max<long>(charHeight, sz.cy);
            }
            // Spacing falls between characters only. The test matters because size() - 1 would
            // wrap around on an empty line.
            if (!line.empty()) w += static_cast<long>(line.size() - 1) * (spacing - kSpacingBase);
            widest = std::max(widest, w);
        }
        // The old font must go back first, since a font still selected into a context cannot be
        // deleted.
        SelectObject(hdc, old);
        DeleteObject(f);
        out->cx = widest;
        out->cy = static_cast<LONG>(lines.size() * charHeight * 85 / 100);
        return 1;
    }
    const ResidentFont* rf = FindResidentFont(cfg_, font);
    // An unknown number is measured as font 100.
    if (!rf) rf = FindResidentFont(cfg_, 100);
    const int mw = width - kFontWidthBase, mh = height - kFontHeightBase;
    const int extra = UnitsToDots((spacing - kSpacingBase) * mw, model_.dotsPer10mm);
    long widest = 0;
    std::size_t lineCount = 0;
    ForEachLineLength(text ? text : "", [&](std::size_t length) {
        const long n = static_cast<long>(length);
        // n characters have n - 1 gaps between them. Five characters 5 wide with gap 1, magnified
        // twice, take 50 + 8 = 58 dots.
        const long w = n * mw * rf->width + (extra + static_cast<long>(mw) * rf->gap) * (n > 0 ? n - 1 : 0);
        widest = std::max(widest, w);
        ++lineCount;
    });
    out->cx = DotsToUnits(static_cast<int>(widest), model_.dotsPer10mm);
    out->cy = DotsToUnits(static_cast<int>(lineCount * mh * rf->height), model_.dotsPer10mm);
    return 1;
}

int Driver::GetPrinterFontSize(SIZE* out, int font, int width, int height) const {
    if (!out) return 0;
    if (font == kVectorFont) {
        out->cx = (width & kFontSizeAbsolute) ? width - kFontSizeAbsolute : width - kFontWidthBase;
        out->cy = (height & kFontSizeAbsolute) ? height - kFontSizeAbsolute : height - kFontHeightBase;
        return 1;
    }
    if (font > 108) font = 108;
    const ResidentFont* rf = FindResidentFont(cfg_, font);
    if (!rf) rf = FindResidentFont(cfg_, 100);
    // Percentages that enlarge the glyph cell, f2 for its height and f1 for its width. A height of
    // 9 magnified twice at 135 gives 24 dots.
    int f2 = 135, f1 = 125;
    if (font == 101) { f2 = 155; f1 = 130; }
    else if (font == 102 || font == 103 || font == 107) { f2 = 135; f1 = 115; }
    else if (font == 106) { f2 = 125; f1 = 120; }
    else if (font == 108) { f2 = 145; f1 = 140; }
    const int mw = width - kFontWidthBase, mh = height - kFontHeightBase;
    out->cx = DotsToUnits(rf->width * mw * f1 / 100, model_.dotsPer10mm);
    out->cy = DotsToUnits(rf->height * mh * f2 / 100, model_.dotsPer10mm);
    return 1;
}

// The caller owns the returned font and must delete it, as FieldCharStep does.
HFONT Driver::FieldFont(HDC, int font, int width, int height, int style, int rotation, int) const {
    LOGFONTA lf{};
    SIZE size{};
    if (font == kDummyFont) {
        // Here the width argument carries a point size. A point is about 3.53 tenths of a
        // millimetre, so 10 becomes 35.
        size.cy = (width - kFontWidthBase) * 353 / 100;
        size.cx = 0;
        std::strcpy(lf.lfFaceName, "Courier New");
    } else {
        GetPrinterFontSize(&size, font, width, height);
        if (font == kVectorFont) {
            std::strcpy(lf.lfFaceName, "Arial");
            lf.lfPitchAndFamily = DEFAULT_PITCH | FF_SWISS;
            lf.lfWeight = FW_NORMAL;
        } else {
            std::strcpy(lf.lfFaceName, "Courier New");
            lf.lfPitchAndFamily = FIXED_PITCH | FF_SWISS;
            lf.lfWeight = FW_BOLD;
        }
    }
    lf.lfHeight = size.cy * 110 / 100;
    lf.lfWidth = size.cx;
    // GDI turns counterclockwise in tenths of a degree, while rotation counts clockwise quarters:
    // 1 gives 2700.
    lf.lfEscapement = lf.lfOrientation = (rotation & 3) ? 3600 - (rotation & 3) * 900 : 0;
    // Both bits must be set, one alone does not underline.
    lf.lfUnderline = (style & 0x1008) == 0x1008;
    lf.lfCharSet = DEFAULT_CHARSET;
    return CreateFontIndirectA(&lf);
}

int Driver::EnumFonts(char* name, int font) const {
    // Starts at 100 for 0, otherwise after the font given, so a caller feeds each result back in
    // until 0 ends the list. Old models stop at 107.
    int n = font == 0 ? 100 : font + 1;
    const int last = cfg_.oldModel ? 107 : 109;
    for (; n <= last; ++n) {
        const ResidentFont* rf = FindResidentFont(cfg_, n);
        if (!rf || !rf->name[0]) continue;
        if (name) std::strcpy(name, rf->name);
        return n;
    }
    return 0;
}

}  // namespace kormin
