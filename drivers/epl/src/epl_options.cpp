// The option words of the configured printer and the model table.
#include "epl_options.h"

#include <cstring>

#include "tg_driver_contract.h"
#include "tg_driver_util.h"

namespace vostel {
namespace {

enum ClockRule { kClockNone, kClockOn, kClockForcedOff };

struct ModelWord {
    const char* word;
    int model;
    bool family2844;
    bool formVariables;
};

// Option words that select a model, compared case-insensitively.
const ModelWord kModelWords[] = {
    {"TLP-2642", 1, false, false},       {"ZEBRA-TLP2844", 1, true, true}, {"TLP-2844", 1, true, true},
    {"TLP-3842", 2, true, true},         {"TLP-3642", 2, false, false},    {"LP-3842", 3, true, false},
    {"LP-3642", 3, false, false},        {"LP-2622", 4, false, false},     {"LP-2122", 5, false, false},
    {"LP-2142", 6, false, false},        {"P-2242", 7, false, false},      {"TRANSPORT", 7, false, false},
    {"LP-2242", 8, false, false},        {"LP-2642", 9, false, false},     {"ZEBRA-LP2844", 9, true, false},
    {"LP-2844", 9, true, false},         {"TLP-2242", 10, false, false},   {"TLP-2046", 11, false, false},
    {"QB-440", 12, false, false},        {"QB-450", 13, false, false},     {"QB-450V", 14, false, false},
    {"QB-485", 15, false, false},        {"QB-440V", 17, false, false},    {"ECLIPSE", 18, false, false},
    {"STRATA", 19, false, false},        {"SRP-770", 20, false, false},    {"AP3.4", 21, false, false},
    {"AP2.4", 22, false, false},
};

struct ModelDimensions {
    int model;
    int maxLength;  // 0.1 mm
    int maxWidth;   // 0.1 mm; 0 takes the print head word
    int dotsPer10mm;
    ClockRule clock;
    int memoryKb;   // 0 keeps the configured size
};

const ModelDimensions kModels[] = {
    {1, 6090, 1040, 80, kClockOn, 0},   {2, 2760, 1040, 118, kClockOn, 0}, {3, 2760, 1040, 118, kClockOn, 0},
    {4, 5610, 560, 80, kClockOn, 0},    {5, 1016, 560, 80, kClockOn, 0},   {6, 5080, 1040, 80, kClockOn, 0},
    {7, 6000, 1040, 80, kClockNone, 0}, {8, 2540, 0, 80, kClockNone, 0},   {9, 6090, 1040, 80, kClockOn, 0},
    {10, 6000, 1040, 80, kClockOn, 0},  {11, 6000, 1040, 80, kClockOn, 0}, {12, 8890, 1040, 80, kClockNone, 482},
    {13, 9950, 1270, 120, kClockNone, 1000}, {14, 9950, 1270, 120, kClockNone, 1000},
    {15, 6613, 2030, 118, kClockNone, 2000}, {17, 8890, 1040, 80, kClockNone, 482},
    {18, 6000, 1040, 80, kClockOn, 0},  {19, 2790, 2160, 80, kClockNone, 0},
    {20, 1520, 1040, 80, kClockForcedOff, 0}, {21, 6000, 1010, 80, kClockOn, 0},
    {22, 6000, 1010, 80, kClockOn, 0},
};

// Without a model word: 254 mm long, the 4-inch head unless the 2-inch word came.
constexpr int kDefaultLength = 2540;
constexpr int kFourInchWidth = 1080;  // 4.25 inch
constexpr int kTwoInchWidth = 599;    // 2.36 inch
constexpr int kModelLp2242 = 8;
constexpr int kModelTransport = 7;
constexpr int kModelStrata = 19;
constexpr int kStrataMemory = 482;

const char* const kModelList[] = {
    "__TLP-2642", "__Zebra-TLP2844", "__TLP-2844", "__TLP-3642", "__TLP-3842", "__LP-3842", "__LP-3642",
    "__LP-2622",  "__LP-2122",       "__LP-2142",  "__P-2242",   "__Transport", "__LP-2242", "__LP-2642",
    "__Zebra-LP2844", "__LP-2844",   "__TLP-2242", "__TLP-2046", "__Eclipse",  "__QB-440",  "__QB-440V",
    "__QB-450",   "__QB-450V",       "__QB-485",   "__Strata",   "__SRP-770",  "__AP3.4",   "__AP2.4",
    nullptr};

// "<prefix><digits>" with at least one digit; the number is capped so that
// an absurd word cannot overflow.
bool PrefixedNumber(const std::string& word, const char* prefix, int* value) {
    const std::size_t n = std::strlen(prefix);
    if (word.size() <= n || word.compare(0, n, prefix) != 0) return false;
    long v = 0;
    for (std::size_t i = n; i < word.size(); ++i) {
        const int d = tgdrv::OptDecimalDigit(word[i]);
        if (d < 0) return false;
        if (v < 1000000) v = v * 10 + d;
    }
    *value = static_cast<int>(v);
    return true;
}

int MemoryFromWord(int kb, int current) {
    if (kb <= 128) return current;
    if (kb <= 256) return 245;
    if (kb <= 384) return 364;
    return 482;
}

const ModelDimensions* FindModel(int model) {
    for (const ModelDimensions& m : kModels)
        if (m.model == model) return &m;
    return nullptr;
}

bool InList(int v, std::initializer_list<int> list) {
    for (int x : list)
        if (x == v) return true;
    return false;
}

bool InRange(int v, int lo, int hi) { return v >= lo && v <= hi; }

}  // namespace

void ParseEplOptions(const char* text, Options& o) {
    o = Options{};
    int headWord = 0;  // 2 or 4 inch
    bool transport = false;
    bool noClock = false;
    char token[256];
    const char* p = text ? text : "";
    while (*(p = tgdrv::OptSkipBlanks(p))) {
        const char* next = tgdrv::OptReadToken(token, sizeof token, p, 0);
        if (next == p) break;  // nothing consumed
        p = next;
        std::string w = token;
        for (char& c : w) c = tgdrv::OptUpperChar(c);
        if (w.empty()) continue;

        bool modelWord = false;
        for (const ModelWord& m : kModelWords) {
            if (w != m.word) continue;
            o.model = m.model;
            o.family2844 = o.family2844 || m.family2844;
            o.formVariables = o.formVariables || m.formVariables;
            if (m.model == kModelTransport) transport = true;
            if (m.model == kModelStrata) o.memoryKb = kStrataMemory;
            modelWord = true;
            break;
        }
        if (modelWord) continue;
        int n = 0;
        if (w == "CUT") o.cutter = true;
        else if (w == "T") o.tearOff = true;
        else if (w == "D") o.directThermal = true;
        else if (w == "+") o.series = kSeriesLpPlus;
        else if (w == "BF") o.backfeed = true;
        else if (w == "FM") o.flash = true;
        else if (w == "NS") o.noSensor = true;
        else if (w == "NM") o.noMemory = true;
        else if (w == "ND") o.noDownload = true;
        else if (w == "BW") o.dither = true;
        else if (w == "2\"") headWord = 2;
        else if (w == "4\"") headWord = 4;
        else if (w == "NV") o.noVariable = true;
        else if (w == "NC") noClock = true;
        else if (w == "DG") o.formVariables = true;
        else if (PrefixedNumber(w, "VP", &n)) o.verticalPitch = n;
        else if (PrefixedNumber(w, "M", &n)) {
            if (!transport) o.memoryKb = MemoryFromWord(n, o.memoryKb);
        } else if (PrefixedNumber(w, "N", &n)) o.country = n;
        else if (w[0] == 'C') o.clock = true;
        else if (w[0] == 'E') o.verifierE = w;
        else if (w[0] == 'V') o.verifierV = w;
    }

    int maxLength = kDefaultLength;
    int maxWidth = headWord == 2 ? kTwoInchWidth : kFourInchWidth;
    if (const ModelDimensions* m = FindModel(o.model)) {
        maxLength = m->maxLength;
        if (m->maxWidth) maxWidth = m->maxWidth;
        o.dotsPer10mm = m->dotsPer10mm;
        if (m->clock == kClockOn) o.clock = true;
        if (m->clock == kClockForcedOff) o.clock = false;
        if (m->memoryKb) o.memoryKb = m->memoryKb;
    }
    if (o.model == kModelLp2242 || o.model == 0) maxWidth = headWord == 2 ? kTwoInchWidth : kFourInchWidth;
    if (InList(o.model, {12, 13, 14, 15, 17})) o.series = kSeriesQb;
    if (noClock) o.clock = false;
    o.maxWidthDots = LabelToDots(maxWidth, o.dotsPer10mm);
    o.maxLengthDots = LabelToDots(maxLength, o.dotsPer10mm);
}

const char* const* EplModelList() { return kModelList; }

int EplSpeedRange(const Options& o) {
    const int m = o.model;
    if (InRange(m, 1, 10) || InRange(m, 12, 15) || InList(m, {17, 19, 21})) return 0x0300;
    if (m == 11) return 0x0602;
    if (m == 18) return 0x0200;
    if (m == 20) return 0x0401;
    return o.series == kSeriesLpPlus ? 0x0200 : 0x0300;
}

int EplDensityRange(const Options& o) {
    const int m = o.model;
    if (InRange(m, 1, 4) || InRange(m, 7, 12) || InRange(m, 17, 19) || InList(m, {21, 22})) return 0x0F00;
    if (InList(m, {5, 6})) return 0x0700;
    if (InRange(m, 13, 15)) return 0x1400;
    if (m == 20) return 0x1501;
    return o.series == kSeriesLpPlus ? 0x0700 : 0x0F00;
}

int EplSpeedCommand(const Options& o, int s) {
    const int m = o.model;
    if (m == 0) {
        if (o.series == kSeriesLpPlus) return s > 2 ? 2 : s;
        return (s > 3 ? 3 : s) - 1;
    }
    if (InRange(m, 1, 10) || InList(m, {21, 22})) return s - 1;
    if (InList(m, {12, 17})) return s == 2 ? 6 : s == 3 ? 10 : 3;
    if (InRange(m, 13, 15)) return s == 2 ? 5 : s == 3 ? 8 : 3;
    if (m == 18) return s == 2 ? 4 : 2;
    return s;  // 11, 19, 20
}

int EplModelNumber63(const Options& o) {
    switch (o.model) {
    case 11: case 18: return 2;
    case 12: case 13: case 17: return 1;
    case 14: return 6;
    case 15: return 4;
    default: return 0;
    }
}

int EplModelNumber64(const Options& o) {
    const int m = o.model;
    if (InRange(m, 1, 12) || InRange(m, 17, 19) || InList(m, {21, 22})) return 7;
    if (InRange(m, 13, 15)) return 10;
    if (m == 20) return 11;
    return o.series == kSeriesLpPlus ? 7 : 15;
}

}  // namespace vostel
