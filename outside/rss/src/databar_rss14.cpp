// GS1 DataBar Omnidirectional, Truncated, Stacked, Stacked Omnidirectional
// (ISO/IEC 24724 clause 5) and Limited (clause 6).
#include <cctype>

#include "databar.h"
#include "databar_rows.h"

namespace rss {

namespace {

// One group of a character set: the totals and widest elements of the
// elements computed first and second, the multiplier that splits a value
// between them, and the number of values in the group (ISO/IEC 24724
// Tables 3 and 4; Limited Table 7).
struct Group {
    int firstN, firstMax, secondN, secondMax, multiplier, count;
};

// Outside characters (16 modules): odd elements first, no narrow one needed.
constexpr Group kOutside[] = {{12, 8, 4, 1, 1, 161}, {10, 6, 6, 3, 10, 800}, {8, 4, 8, 5, 34, 1054},
                              {6, 3, 10, 6, 70, 700}, {4, 1, 12, 8, 126, 126}};
// Inside characters (15 modules): even elements first.
constexpr Group kInside[] = {{10, 7, 5, 2, 4, 336}, {8, 5, 7, 4, 20, 700}, {6, 3, 9, 6, 48, 480}, {4, 1, 11, 8, 81, 81}};
// Limited characters (26 modules, seven odd and seven even elements).
constexpr Group kLimitedGroups[] = {{17, 6, 9, 3, 28, 183064},   {13, 5, 13, 4, 728, 637000},
                                    {9, 3, 17, 6, 6454, 180712}, {15, 5, 11, 4, 203, 490245},
                                    {11, 4, 15, 5, 2408, 488824}, {19, 8, 7, 1, 1, 17094},
                                    {7, 1, 19, 8, 16632, 16632}};

constexpr long long kPairMultiplier = 4537077;    // 5.2.1: left and right half of the value
constexpr int kCharMultiplier = 1597;             // a half: outside x 1597 + inside
constexpr long long kLinkValue = 10000000000000;  // the linkage flag adds 10^13
constexpr int kChecksumModulus = 79;              // 5.2.4
constexpr long long kLimitedMultiplier = 2013571; // 6.2.1
constexpr long long kLimitedLinkValue = 2015133531096;
constexpr int kLimitedModulus = 89;               // 6.2.4

// Checksum weights of the elements of characters 1 and 2, and 3 and 4 (5.2.4).
constexpr int kLeftWeights[16] = {1, 3, 9, 27, 2, 6, 18, 54, 4, 12, 36, 29, 8, 24, 72, 58};
constexpr int kRightWeights[16] = {16, 48, 65, 37, 32, 17, 51, 74, 64, 34, 23, 69, 49, 68, 46, 59};
// The first three elements of the nine finder patterns; the last two are 1 1 (5.2.3).
constexpr int kFinders[9][3] = {{3, 8, 2}, {3, 5, 5}, {3, 3, 7}, {3, 1, 9}, {2, 7, 4},
                                {2, 5, 6}, {2, 3, 8}, {1, 5, 7}, {1, 3, 9}};
// Limited: element weights of the left and right characters (6.2.4).
constexpr int kLimitedLeftWeights[14] = {1, 3, 9, 27, 81, 65, 17, 51, 64, 14, 42, 37, 22, 66};
constexpr int kLimitedRightWeights[14] = {20, 60, 2, 6, 18, 54, 73, 41, 34, 13, 39, 28, 84, 74};
// Limited: the 89 check characters, 14 element widths each (6.2.4, Table 8).
constexpr const char* kLimitedCheck[kLimitedModulus] = {
    "11111111113311", "11111111123211", "11111111133111", "11111112113211", "11111112123111",
    "11111113113111", "11111211113211", "11111211123111", "11111212113111", "11111311113111",
    "11121111113211", "11121111123111", "11121112113111", "11121211113111", "11131111113111",
    "12111111113211", "12111111123111", "12111112113111", "12111211113111", "12121111113111",
    "13111111113111", "11111111212311", "11111111222211", "11111111232111", "11111112212211",
    "11111112222111", "11111113212111", "11111211212211", "11111211222111", "11111212212111",
    "11111311212111", "11121111212211", "11121111222111", "11121112212111", "11121211212111",
    "11131111212111", "12111111212211", "12111111222111", "12111112212111", "12111211212111",
    "12121111212111", "13111111212111", "11111111311311", "11111111321211", "11111112311211",
    "11121111311211", "12111111311211", "11111121112311", "11111121122211", "11111121132111",
    "11111122112211", "11121121112211", "11121121122111", "11121122112111", "11121221112111",
    "11131121112111", "12111121112211", "12111121122111", "12121121112111", "11112111112311",
    "11112111122211", "11112111132111", "11112112112211", "11112112122111", "11112211112211",
    "12112111112211", "12112111122111", "12112112112111", "12112211112111", "12122111112111",
    "13112111112111", "11211111112311", "11211111122211", "11211111132111", "11211112112211",
    "11211112122111", "11211113112111", "11211211112211", "11211211122111", "11221111112211",
    "21111111122211", "21111111132111", "21111112112211", "21111112122111", "21111113112111",
    "21111211122111", "21111212112111", "21121111122111", "21111111221211",
};

// Heights in module widths (5.3.1, 5.3.2, 6.3).
constexpr int kOmniHeight = 33;
constexpr int kTruncatedHeight = 13;
constexpr int kStackedTopHeight = 5;
constexpr int kStackedBottomHeight = 7;
constexpr int kLimitedHeight = 10;
// A stacked row's elements: two guards, a character of eight, then the finder.
constexpr size_t kRowFinderElement = 10;

// The odd and even element widths of a character (seven each at most).
struct Halves {
    int first[7] = {}, second[7] = {};
};

Halves Character(const Group* groups, int groupCount, long long value, bool firstNoNarrow) {
    int g = 0;
    while (g < groupCount - 1 && value >= groups[g].count) value -= groups[g++].count;
    const Group& gr = groups[g];
    const int high = static_cast<int>(value / gr.multiplier);
    const int low = static_cast<int>(value % gr.multiplier);
    const int elements = groups == kLimitedGroups ? 7 : 4;
    Halves h;
    ElementWidths(high, gr.firstN, elements, gr.firstMax, firstNoNarrow, h.first);
    ElementWidths(low, gr.secondN, elements, gr.secondMax, !firstNoNarrow, h.second);
    return h;
}

int CheckDigit13(const std::string& d) {  // mod 10 over the first 13 digits
    int sum = 0;
    for (int i = 0; i < 13; ++i) sum += (d[static_cast<size_t>(i)] - '0') * (i % 2 ? 1 : 3);
    return (10 - sum % 10) % 10;
}

bool AllDigits(const std::string& s) {
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return !s.empty();
}

long long GtinValue(const std::string& gtin) {  // the 13 digits before the check digit
    return std::stoll(gtin.substr(0, 13));
}

std::vector<Row> OneRow(const std::vector<int>& elements, int height) {
    Row r;
    r.dark = Modules(elements, false);
    r.minModules = height;
    return {r};
}

}  // namespace

std::string ParseGtin(const std::string& text) {
    std::string d = text;
    if (d.size() == 18 && d.compare(0, 4, "(01)") == 0) d = d.substr(4);
    else if (d.size() == 16 && d.compare(0, 2, "01") == 0) d = d.substr(2);
    if (!AllDigits(d)) return {};
    if (d.size() == 13) return d + static_cast<char>('0' + CheckDigit13(d));
    if (d.size() != 14 || CheckDigit13(d) != d[13] - '0') return {};
    return d;
}

std::vector<int> Rss14Elements(long long value) {
    std::vector<int> bars(42, 0);
    const long long left = value / kPairMultiplier, right = value % kPairMultiplier;
    const Halves c1 = Character(kOutside, 5, left / kCharMultiplier, true);
    const Halves c2 = Character(kInside, 4, left % kCharMultiplier, true);
    const Halves c3 = Character(kOutside, 5, right / kCharMultiplier, true);
    const Halves c4 = Character(kInside, 4, right % kCharMultiplier, true);
    int checksum = 0;
    auto add = [&checksum](int width, int weight) { checksum = (checksum + width * weight) % kChecksumModulus; };
    for (int i = 0; i < 4; ++i) {
        const size_t u = static_cast<size_t>(i);
        // Character 1 reads forward, 2 backward, 3 backward from the right end, 4 forward.
        bars[2 * u] = c1.first[u];
        bars[2 * u + 1] = c1.second[u];
        add(c1.first[u], kLeftWeights[2 * i]);
        add(c1.second[u], kLeftWeights[2 * i + 1]);
        bars[19 - 2 * u] = c2.first[u];   // even elements
        bars[20 - 2 * u] = c2.second[u];  // odd elements
        add(c2.first[u], kLeftWeights[9 + 2 * i]);
        add(c2.second[u], kLeftWeights[8 + 2 * i]);
        bars[41 - 2 * u] = c3.first[u];
        bars[40 - 2 * u] = c3.second[u];
        add(c3.first[u], kRightWeights[2 * i]);
        add(c3.second[u], kRightWeights[2 * i + 1]);
        bars[22 + 2 * u] = c4.first[u];
        bars[21 + 2 * u] = c4.second[u];
        add(c4.first[u], kRightWeights[9 + 2 * i]);
        add(c4.second[u], kRightWeights[8 + 2 * i]);
    }
    // Checksum values 8 and 72 would give two alike finders: skipped (5.2.4).
    if (checksum >= 8) ++checksum;
    if (checksum >= 72) ++checksum;
    const int leftFinder = checksum / 9, rightFinder = checksum % 9;
    for (int i = 0; i < 3; ++i) {
        bars[8 + static_cast<size_t>(i)] = kFinders[leftFinder][i];
        bars[33 - static_cast<size_t>(i)] = kFinders[rightFinder][i];
    }
    bars[11] = bars[12] = 1;
    bars[29] = bars[30] = 1;
    return bars;
}

std::vector<int> LimitedElements(long long value) {
    std::vector<int> bars(42, 0);
    const Halves left = Character(kLimitedGroups, 7, value / kLimitedMultiplier, true);
    const Halves right = Character(kLimitedGroups, 7, value % kLimitedMultiplier, true);
    int checksum = 0;
    for (size_t i = 0; i < 7; ++i) {
        bars[2 * i] = left.first[i];
        bars[2 * i + 1] = left.second[i];
        bars[28 + 2 * i] = right.first[i];
        bars[29 + 2 * i] = right.second[i];
        checksum += left.first[i] * kLimitedLeftWeights[2 * i] + left.second[i] * kLimitedLeftWeights[2 * i + 1] +
                    right.first[i] * kLimitedRightWeights[2 * i] + right.second[i] * kLimitedRightWeights[2 * i + 1];
    }
    const char* check = kLimitedCheck[checksum % kLimitedModulus];
    for (size_t i = 0; i < 14; ++i) bars[14 + i] = check[i] - '0';
    return bars;
}

Status EncodeLinear(const Request& request, Symbol& out) {
    const std::string gtin = ParseGtin(request.text);
    if (gtin.empty()) return Status::kBadData;
    out.readable = "(01)" + gtin;
    out.readableFields = {out.readable};
    long long value = GtinValue(gtin);
    if (request.variant == kLimited) {
        if (gtin[0] > '1') return Status::kBadData;  // Limited holds indicator digits 0 and 1 only
        if (request.linked) value += kLimitedLinkValue;
        // Guards: space, bar at the left; space, bar and a 5-module space at the right.
        std::vector<int> e = {1, 1};
        const std::vector<int> bars = LimitedElements(value);
        e.insert(e.end(), bars.begin(), bars.end());
        e.insert(e.end(), {1, 1, 5});
        out.rows = OneRow(e, kLimitedHeight);
        out.widthModules = static_cast<int>(out.rows[0].dark.size());
        return Status::kOk;
    }
    if (request.linked) value += kLinkValue;
    const std::vector<int> bars = Rss14Elements(value);
    if (request.variant == kOmni || request.variant == kTruncated) {
        std::vector<int> e = {1, 1};
        e.insert(e.end(), bars.begin(), bars.end());
        e.insert(e.end(), {1, 1});
        out.rows = OneRow(e, request.variant == kOmni ? kOmniHeight : kTruncatedHeight);
        out.widthModules = static_cast<int>(out.rows[0].dark.size());
        return Status::kOk;
    }
    // Two rows: characters 1 and 2 above, 4 and 3 below, each with guards.
    std::vector<int> top = {1, 1}, bottom = {1, 1};
    top.insert(top.end(), bars.begin(), bars.begin() + 21);
    top.insert(top.end(), {1, 1});
    bottom.insert(bottom.end(), bars.begin() + 21, bars.end());
    bottom.insert(bottom.end(), {1, 1});
    Row upper, lower;
    upper.dark = Modules(top, false);
    lower.dark = Modules(bottom, true);
    out.widthModules = static_cast<int>(upper.dark.size());
    if (request.variant == kStacked) {
        upper.minModules = kStackedTopHeight;
        upper.share = kStackedTopHeight;
        lower.minModules = kStackedBottomHeight;
        lower.share = kStackedBottomHeight;
        out.rows = {upper, StackedSeparator(upper.dark, lower.dark), lower};
    } else {
        // Each row's finder: its first element follows the guard and one character.
        upper.minModules = lower.minModules = kOmniHeight;
        out.rows = {upper, AdjacentSeparator(upper.dark, {ModulesBefore(top, kRowFinderElement)}),
                    Checkerboard(out.widthModules),
                    AdjacentSeparator(lower.dark, {ModulesBefore(bottom, kRowFinderElement)}), lower};
    }
    return Status::kOk;
}

}  // namespace rss
