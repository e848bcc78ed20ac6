// GS1 DataBar Expanded and Expanded Stacked (ISO/IEC 24724 clause 7): the
// element string as a bit field in 12-bit symbol characters, with the
// check character and the finder patterns between them.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "databar.h"
#include "databar_rows.h"

namespace rss {

namespace {

struct Group {
    int oddN, oddMax, evenN, evenMax, evenCount, count;
};
// Symbol character groups of 17 modules (7.2.1, Table 10).
constexpr Group kGroups[] = {{12, 7, 5, 2, 4, 348}, {10, 5, 7, 4, 20, 1040}, {8, 4, 9, 5, 52, 1560},
                             {6, 3, 11, 6, 104, 1040}, {4, 1, 13, 8, 204, 204}};
constexpr int kModulus = 211;  // 7.2.6: the checksum
// The first three elements of finder patterns A to F; the last two are 1 1 (7.2.3, Table 11).
constexpr int kFinders[6][3] = {{1, 8, 4}, {3, 6, 4}, {3, 4, 6}, {3, 2, 8}, {2, 6, 5}, {2, 2, 9}};
// Finder sequences by the number of symbol characters; negative: reversed
// (7.2.4, Table 12).
constexpr int kFinderSets[10][11] = {
    {1, -1}, {1, -2, 2}, {1, -3, 2, -4}, {1, -5, 2, -4, 3}, {1, -5, 2, -4, 4, -6},
    {1, -5, 2, -4, 5, -6, 6}, {1, -1, 2, -2, 3, -3, 4, -4}, {1, -1, 2, -2, 3, -3, 4, -5, 5},
    {1, -1, 2, -2, 3, -3, 4, -5, 6, -6}, {1, -1, 2, -2, 3, -4, 4, -5, 5, -6, 6}};
// Weight of the first element of a data character beside a given finder
// (7.2.6, Table 14): two entries per finder position.
constexpr int kCharWeights[24] = {0,   1,   20,  189, 193, 62,  185, 113, 150, 46, 76, 43,
                                  16,  109, 70,  134, 148, 6,   120, 79,  103, 161, 55, 45};
constexpr int kMinDataChars = 3;
constexpr int kMaxDataChars = 21;
constexpr int kBitsPerChar = 12;
constexpr int kRowHeight = 34;   // 7.3: at least 34X
constexpr char kFnc1 = '\x1d';
constexpr unsigned char kFieldFnc1 = 170;  // FNC1 as the GS1-128 content form writes it

class Bits {
public:
    void Put(unsigned value, int count) {
        for (int i = count - 1; i >= 0; --i) bits_.push_back((value >> i) & 1);
    }
    void Set(size_t at, bool v) { bits_[at] = v; }
    size_t Size() const { return bits_.size(); }
    unsigned Read(size_t at, int count) const {
        unsigned v = 0;
        for (int i = 0; i < count; ++i) v = v << 1 | (at + i < bits_.size() && bits_[at + i] ? 1u : 0u);
        return v;
    }

private:
    std::vector<bool> bits_;
};

// The predefined lengths of AI and data by the AI's first two digits;
// every other element ends with FNC1 unless it is the last (7.2.5.4).
int PredefinedLength(const std::string& ai) {
    static const struct {
        const char* prefix;
        int length;
    } kTable[] = {{"00", 20}, {"01", 16}, {"02", 16}, {"03", 16}, {"04", 18}, {"11", 8}, {"12", 8},
                  {"13", 8},  {"14", 8},  {"15", 8},  {"16", 8},  {"17", 8},  {"18", 8}, {"19", 8},
                  {"20", 4},  {"31", 10}, {"32", 10}, {"33", 10}, {"34", 10}, {"35", 10}, {"36", 10},
                  {"41", 16}};
    for (const auto& e : kTable)
        if (ai.compare(0, 2, e.prefix) == 0) return e.length;
    return 0;
}

struct Element {
    std::string ai, data;
};

// "(AI)data(AI)data..."; FNC1 bytes of the content form are dropped.
bool ParseElements(const std::string& text, std::vector<Element>& out) {
    std::string t;
    for (char c : text)
        if (static_cast<unsigned char>(c) != kFieldFnc1) t += c;
    size_t i = 0;
    while (i < t.size()) {
        if (t[i] != '(') return false;
        const size_t close = t.find(')', i);
        if (close == std::string::npos) return false;
        Element e;
        e.ai = t.substr(i + 1, close - i - 1);
        if (e.ai.size() < 2 || e.ai.size() > 4) return false;
        for (char c : e.ai)
            if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        const size_t next = t.find('(', close);
        e.data = t.substr(close + 1, next == std::string::npos ? std::string::npos : next - close - 1);
        if (e.data.empty()) return false;
        const int fixed = PredefinedLength(e.ai);
        if (fixed && static_cast<int>(e.ai.size() + e.data.size()) != fixed) return false;
        out.push_back(e);
        i = next == std::string::npos ? t.size() : next;
    }
    return !out.empty();
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsNumeric(char c) { return IsDigit(c) || c == kFnc1; }
int NumericValue(char c) { return c == kFnc1 ? 10 : c - '0'; }

// Alphanumeric subset values (7.2.5.5.2, Table 16).
int AlphaValue(char c, int& bits) {
    bits = 5;
    if (IsDigit(c)) return c - '0' + 5;
    if (c == kFnc1) return 15;
    bits = 6;
    if (c >= 'A' && c <= 'Z') return 32 + (c - 'A');
    static const char kPunct[] = "*,-./";
    const char* p = c ? std::strchr(kPunct, c) : nullptr;
    return p ? 58 + static_cast<int>(p - kPunct) : -1;
}

// ISO/IEC 646 subset values (7.2.5.5.3, Table 17).
int IsoValue(char c, int& bits) {
    bits = 5;
    if (IsDigit(c)) return c - '0' + 5;
    if (c == kFnc1) return 15;
    bits = 7;
    if (c >= 'A' && c <= 'Z') return 64 + (c - 'A');
    if (c >= 'a' && c <= 'z') return 90 + (c - 'a');
    bits = 8;
    static const char kPunct[] = "!\"%&'()*+,-./:;<=>?_ ";
    const char* p = c ? std::strchr(kPunct, c) : nullptr;
    return p ? 232 + static_cast<int>(p - kPunct) : -1;
}

// Latches (7.2.5.5).
constexpr unsigned kNumericToAlpha = 0;  // 0000
constexpr unsigned kToNumeric = 0;       // 000
constexpr unsigned kAlphaIsoToggle = 4;  // 00100, also the pad pattern

size_t NumericRun(const std::string& s, size_t at) {
    size_t i = at;
    while (i < s.size() && IsNumeric(s[i])) ++i;
    return i - at;
}

bool GeneralPurpose(const std::string& s, Bits& bits, bool& numericAtEnd) {
    enum { kNumeric, kAlpha, kIso } mode = kNumeric;
    size_t pos = 0;
    while (pos < s.size()) {
        const char c = s[pos];
        if (mode == kNumeric) {
            if (pos + 1 < s.size() && IsNumeric(c) && IsNumeric(s[pos + 1]) && !(c == kFnc1 && s[pos + 1] == kFnc1)) {
                bits.Put(static_cast<unsigned>(11 * NumericValue(c) + NumericValue(s[pos + 1]) + 8), 7);
                pos += 2;
            } else if (pos + 1 == s.size() && IsDigit(c)) {
                bits.Put(static_cast<unsigned>(11 * NumericValue(c) + 10 + 8), 7);  // with an FNC1 filler
                ++pos;
            } else {
                int n = 0;
                bits.Put(kNumericToAlpha, 4);
                mode = kAlpha;
                if (AlphaValue(c, n) < 0) {
                    bits.Put(kAlphaIsoToggle, 5);
                    mode = kIso;
                }
            }
            continue;
        }
        const size_t run = NumericRun(s, pos);
        if (run >= 6 || (run >= 4 && pos + run == s.size())) {
            bits.Put(kToNumeric, 3);
            mode = kNumeric;
            continue;
        }
        int n = 0;
        if (mode == kAlpha) {
            const int v = AlphaValue(c, n);
            if (v < 0) {
                bits.Put(kAlphaIsoToggle, 5);
                mode = kIso;
                continue;
            }
            bits.Put(static_cast<unsigned>(v), n);
        } else {
            const int v = IsoValue(c, n);
            if (v < 0) return false;
            bits.Put(static_cast<unsigned>(v), n);
        }
        if (c == kFnc1) mode = kNumeric;  // FNC1 latches back to numeric
        ++pos;
    }
    numericAtEnd = mode == kNumeric;
    return true;
}

// Eight element widths of a character, forward or mirrored; adds to the checksum.
void Character(int value, int weight, bool forward, int* out, int& checksum) {
    int g = 0;
    while (g < 4 && value >= kGroups[g].count) value -= kGroups[g++].count;
    const Group& gr = kGroups[g];
    int odd[4], even[4];
    ElementWidths(value / gr.evenCount, gr.oddN, 4, gr.oddMax, false, odd);
    ElementWidths(value % gr.evenCount, gr.evenN, 4, gr.evenMax, true, even);
    int wOdd = weight, wEven = weight * 3 % kModulus;
    for (int i = 0; i < 4; ++i) {
        out[forward ? 2 * i : 7 - 2 * i] = odd[i];
        out[forward ? 2 * i + 1 : 6 - 2 * i] = even[i];
        checksum = (checksum + wOdd * odd[i] + wEven * even[i]) % kModulus;
        wOdd = wOdd * 9 % kModulus;
        wEven = wEven * 9 % kModulus;
    }
}


// A segment pair: its left character, finder and right character.
constexpr int kPairElements = 21;
constexpr int kCharElements = 8;
constexpr int kFinderElements = 5;
constexpr int kMaxPairs = (kMaxDataChars + 2) / 2;

std::vector<bool> RowModules(const std::vector<int>& elements, bool barFirst) {
    std::vector<int> e = {1, 1};
    e.insert(e.end(), elements.begin(), elements.end());
    e.insert(e.end(), {1, 1});
    return Modules(e, barFirst);
}

// One symbol row as printed, the first modules of its finders and where it
// starts in the symbol.
struct PrintedRow {
    std::vector<bool> modules;
    std::vector<size_t> finders;
    size_t offset = 0;
};

Row SeparatorOf(const PrintedRow& row, size_t width) {
    Row r = AdjacentSeparator(row.modules, row.finders);
    std::vector<bool> padded(width, false);
    for (size_t i = 0; i < r.dark.size() && row.offset + i < width; ++i) padded[row.offset + i] = r.dark[i];
    r.dark = std::move(padded);
    return r;
}

}  // namespace

Status EncodeExpanded(const Request& request, Symbol& out) {
    std::string content;
    std::vector<Element> elements;
    bool method1 = false;
    if (request.gs1Syntax) {
        if (!ParseElements(request.text, elements)) return Status::kBadData;
        for (size_t i = 0; i < elements.size(); ++i) {
            content += elements[i].ai + elements[i].data;
            if (i + 1 < elements.size() && !PredefinedLength(elements[i].ai)) content += kFnc1;
            out.readableFields.push_back("(" + elements[i].ai + ")" + elements[i].data);
            out.readable += out.readableFields.back();
        }
        method1 = elements[0].ai == "01" && ParseGtin(elements[0].data) == elements[0].data;
    } else {
        for (char c : request.text)
            content += static_cast<unsigned char>(c) == kFieldFnc1 ? kFnc1 : c;
        out.readable = request.text;
        out.readableFields = {request.text};
    }
    if (content.empty()) return Status::kBadData;

    Bits bits;
    bits.Put(request.linked ? 1 : 0, 1);
    size_t vls = 0;
    if (method1) {  // 7.2.5.2: "1", the GTIN's first digit, then twelve in groups of three
        bits.Put(1, 1);
        vls = bits.Size();
        bits.Put(0, 2);
        const std::string& gtin = elements[0].data;
        bits.Put(static_cast<unsigned>(gtin[0] - '0'), 4);
        for (int g = 0; g < 4; ++g) bits.Put(static_cast<unsigned>(std::stoi(gtin.substr(1 + 3 * g, 3))), 10);
        content.erase(0, 16);
    } else {  // 7.2.5.3: "00"
        bits.Put(0, 2);
        vls = bits.Size();
        bits.Put(0, 2);
    }
    bool numericAtEnd = true;
    if (!GeneralPurpose(content, bits, numericAtEnd)) return Status::kBadData;
    int size = std::max(kMinDataChars, static_cast<int>((bits.Size() + kBitsPerChar - 1) / kBitsPerChar));
    if (size > kMaxDataChars) return Status::kBadData;
    // Rows of segments: all in one, or segmentsPerRow each (7.4).
    int perRow = request.variant == kExpandedStacked ? request.segmentsPerRow : size + 1;
    if (request.variant == kExpandedStacked && (perRow < 2 || perRow > 20 || perRow % 2)) return Status::kBadData;
    // A stacked symbol's last row holds two segments at least: one more
    // symbol character of padding where it would hold one (7.2.5.6, 7.4).
    if (size + 1 > perRow && (size + 1) % perRow == 1) ++size;
    // Pad with 0000 (out of numeric) and then 00100 repeated (7.2.5.6).
    const size_t total = static_cast<size_t>(size) * kBitsPerChar;
    if (bits.Size() < total && numericAtEnd) bits.Put(0, static_cast<int>(std::min<size_t>(4, total - bits.Size())));
    while (bits.Size() < total) {
        const int n = static_cast<int>(std::min<size_t>(5, total - bits.Size()));
        bits.Put(kAlphaIsoToggle >> (5 - n), n);
    }
    // Variable length field: odd number of symbol characters, more than 14.
    bits.Set(vls, (size + 1) % 2 == 1);
    bits.Set(vls + 1, size > 13);

    const int* finders = kFinderSets[(size - 2) / 2];
    const int pairs = (size + 2) / 2;
    int checksum = 0;
    int segments[kMaxPairs][kPairElements] = {};  // per segment pair; the last may end at its finder
    for (int i = 0; i < pairs; ++i) {
        const int f = finders[i];
        const int j = f > 0 ? 2 * f : -2 * f + 1;
        int* e = segments[i];
        if (i > 0)
            Character(static_cast<int>(bits.Read(static_cast<size_t>(2 * i - 1) * kBitsPerChar, kBitsPerChar)),
                      kCharWeights[2 * (j - 2)], true, &e[0], checksum);
        const int* fp = kFinders[(f > 0 ? f : -f) - 1];
        const int finder[kFinderElements] = {fp[0], fp[1], fp[2], 1, 1};
        for (int k = 0; k < kFinderElements; ++k) e[kCharElements + k] = f > 0 ? finder[k] : finder[4 - k];
        if (size > 2 * i)
            Character(static_cast<int>(bits.Read(static_cast<size_t>(2 * i) * kBitsPerChar, kBitsPerChar)),
                      kCharWeights[2 * (j - 2) + 1], false, &e[kCharElements + kFinderElements], checksum);
    }
    int dummy = 0;
    Character((size - 3) * kModulus + checksum, 1, true, &segments[0][0], dummy);  // check character

    const int symbolChars = size + 1;
    perRow = std::min(perRow, symbolChars);
    std::vector<PrintedRow> rows;
    size_t width = 0;
    bool evenRow = false;
    constexpr int kLeftSegment = kCharElements + kFinderElements;
    for (int first = 0; first < symbolChars; first += perRow) {
        const int last = std::min(symbolChars, first + perRow);  // segments first .. last-1
        std::vector<int> e;
        std::vector<size_t> finderElements;  // within e, before the guards
        for (int s = first; s < last; ++s) {
            const int* pair = segments[s / 2];
            if (s % 2 == 0) {
                finderElements.push_back(e.size() + kCharElements);
                e.insert(e.end(), pair, pair + kLeftSegment);
            } else {
                e.insert(e.end(), pair + kLeftSegment, pair + kPairElements);
            }
        }
        // A segment that starts at a right character begins with that
        // character alone: its elements follow the finder of the pair.
        const bool barFirst = (first / 2) % 2 == 1;
        PrintedRow row;
        row.modules = RowModules(e, barFirst ^ (first % 2 == 1));
        const bool reverse = evenRow ^ ((first / 2) % 2 == 1);
        const bool lastRow = last == symbolChars && first > 0;
        const int finderCount = (last - first + 1) / 2;
        const bool shifted = reverse && lastRow && finderCount % 2 == 1;  // cannot turn: set right by one
        const size_t n = row.modules.size();
        for (size_t at : finderElements) {
            const size_t start = 2 + ModulesBefore(e, at);  // after the two guard elements
            row.finders.push_back(reverse && !shifted ? n - start - kFinderModules : start);
        }
        if (shifted) row.offset = 1;
        else if (reverse) std::reverse(row.modules.begin(), row.modules.end());
        width = std::max(width, n + row.offset);
        rows.push_back(std::move(row));
        evenRow = !evenRow;
    }
    out.widthModules = static_cast<int>(width);
    for (size_t r = 0; r < rows.size(); ++r) {
        if (r > 0) {
            out.rows.push_back(SeparatorOf(rows[r - 1], width));
            out.rows.push_back(Checkerboard(static_cast<int>(width)));
            out.rows.push_back(SeparatorOf(rows[r], width));
        }
        Row bar;
        bar.dark.assign(width, false);
        for (size_t i = 0; i < rows[r].modules.size(); ++i) bar.dark[rows[r].offset + i] = rows[r].modules[i];
        bar.minModules = kRowHeight;
        out.rows.push_back(std::move(bar));
    }
    return Status::kOk;
}

Status Encode(const Request& request, Symbol& out) {
    out = Symbol{};
    switch (request.variant) {
    case kOmni: case kTruncated: case kStacked: case kStackedOmni: case kLimited: return EncodeLinear(request, out);
    case kExpanded: case kExpandedStacked: return EncodeExpanded(request, out);
    default: return Status::kBadVariant;
    }
}

}  // namespace rss
