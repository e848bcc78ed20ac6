#include "zpl_config.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "tg_driver_util.h"

namespace kormin {
namespace {

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

bool EndsWith(const std::string& s, const char* suffix) {
    size_t n = std::strlen(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

// A decimal number with an optional sign, and nothing else.
bool ParseDecimal(const std::string& s, int& out) {
    if (s.empty()) return false;
    size_t i = (s[0] == '-' || s[0] == '+') ? 1 : 0;
    if (i == s.size()) return false;
    for (size_t j = i; j < s.size(); ++j)
        if (!std::isdigit(static_cast<unsigned char>(s[j]))) return false;
    out = std::atoi(s.c_str());
    return true;
}

struct ModelName {
    const char* name;
    int code;
    bool zpl2;
};

// Option words that select a model; "II" rows set the ZPL II flag too.
const ModelName kModelNames[] = {
    {"90XIIII", 88, true},   {"90A", 89, false},      {"90", 90, false},
    {"91", 91, false},       {"92", 92, false},       {"93", 93, false},
    {"95", 95, false},       {"96XIIII", 96, true},   {"105", 105, false},
    {"105S", 106, true},     {"105S6", 107, true},    {"105S12", 108, true},
    {"105SE", 109, true},    {"105SE6", 110, true},   {"105SE12", 111, true},
    {"105SL", 112, true},    {"105SL12", 113, true},  {"T312M", 113, true},
    {"OLD140", 139, false},  {"140", 140, false},     {"130", 140, false},
    {"130W", 140, false},    {"142", 142, false},     {"143", 143, false},
    {"140XIIII", 144, true}, {"160", 160, true},      {"160S", 160, true},
    {"110PAX3-8", 165, true}, {"110PAX3-12", 166, true}, {"110PAX3-24", 167, true},
    {"170", 170, true},      {"170XIIII", 171, true}, {"172PAX2", 172, true},
    {"170PAX3-8", 172, true}, {"173PAX2", 173, true}, {"170PAX3-12", 173, true},
    {"220XIIII", 219, true}, {"220", 220, false},     {"221", 221, false},
    {"222", 222, false},     {"223", 223, false},     {"300", 300, false},
    {"S400", 400, true},     {"STRIPE400", 400, true}, {"T402", 402, true},
    {"506", 506, false},     {"508", 508, false},     {"S600", 600, true},
    {"STRIPE600", 600, true}, {"R402", 1000, true},   {"Z4000-200", 4000, true},
    {"Z4000-300", 4001, true}, {"Z4M-200", 4002, true}, {"Z4M-300", 4003, true},
    {"Z6000-200", 6000, true}, {"Z6000-300", 6001, true}, {"Z6M-200", 6002, true},
    {"Z6M-300", 6003, true}, {"L6020", 6020, false},  {"HERMA", 9999, false},
};

// Speed or density column values.
constexpr int kDefault = -1;  // 7 / 61 with ZPL II, else 4 / 0
constexpr int kAsZpl2 = -2;   // 61 with ZPL II, else 0

struct ModelRow {
    int code;
    int dots;
    int width;     // 0.1 mm
    int length;    // 0.1 mm without extra memory
    int lengthMem; // with extra memory on labels (0: same as length)
    int lengthCont;// with extra memory on continuous stock (0: as lengthMem)
    int speed;
    int density;
};

const ModelRow kModels[] = {
    {88, 118, 860, 9910, 0, 0, 8, 61},     {89, 60, 800, 7620, 0, 0, 5, 0},
    {91, 118, 868, 1734, 0, 0, 3, kAsZpl2}, {92, 60, 800, 7620, 0, 0, kDefault, kDefault},
    {93, 60, 800, 7620, 0, 0, kDefault, kDefault}, {95, 60, 800, 7620, 0, 0, 3, kAsZpl2},
    {96, 236, 810, 5080, 0, 0, 4, 61},     {105, 80, 1040, 3280, 0, 0, 3, kAsZpl2},
    {106, 80, 1040, 6410, 0, 0, 5, 61},    {107, 60, 1040, 6600, 0, 0, 5, 61},
    {108, 118, 1040, 6410, 0, 0, 5, 61},   {109, 80, 1040, 9400, 0, 0, 6, 61},
    {110, 60, 1040, 16510, 0, 0, 6, 61},   {111, 118, 1040, 4060, 0, 0, 4, 61},
    {112, 80, 1040, 26920, 0, 0, 8, 61},   {113, 118, 1040, 16510, 0, 0, 8, 61},
    {139, 80, 1280, 2540, 0, 0, 4, 0},     {140, 80, 1280, 7620, 9910, 65535, kDefault, kDefault},
    {142, 80, 1280, 2540, 0, 0, kDefault, kDefault}, {143, 80, 1280, 2540, 0, 0, kDefault, kDefault},
    {144, 80, 1280, 9910, 0, 0, 12, 61},   {160, 80, 1600, 6410, 0, 0, 5, 61},
    {165, 80, 1040, 9900, 0, 0, 12, 30},   {166, 118, 1040, 9900, 0, 0, 8, 30},
    {167, 236, 810, 5080, 0, 0, 4, 30},    {170, 118, 1680, 2540, 9910, 31240, 5, 61},
    {171, 118, 1680, 9910, 0, 0, 8, 61},   {172, 80, 1680, 5080, 9900, 67560, 12, 30},
    {173, 120, 1680, 2030, 9900, 29710, 8, 30}, {180, 236, 900, 5000, 0, 0, 7, 61},
    {219, 80, 2160, 9910, 0, 0, 10, 61},   {221, 80, 2160, 4572, 0, 0, 2, kAsZpl2},
    {222, 80, 2160, 4572, 0, 0, 2, kAsZpl2}, {223, 80, 2160, 4572, 0, 0, 2, kAsZpl2},
    {300, 80, 1040, 1520, 0, 0, kDefault, kDefault}, {400, 80, 1040, 9140, 0, 0, 4, 61},
    {402, 80, 1040, 5590, 0, 0, 1, 0},     {506, 60, 1040, 4572, 0, 0, kDefault, kDefault},
    {508, 80, 1040, 4572, 0, 0, kDefault, kDefault}, {600, 80, 1040, 9910, 0, 0, 6, 61},
    {1000, 80, 1040, 5570, 0, 0, 7, 61},   {4000, 80, 1040, 9400, 35000, 35000, 10, 61},
    {4001, 118, 1040, 4060, 15490, 15490, 6, 61}, {4002, 80, 1040, 26920, 0, 0, 10, 61},
    {4003, 118, 1040, 16510, 0, 0, 6, 61}, {6000, 80, 1680, 5840, 21000, 21000, 10, 61},
    {6001, 118, 1680, 2540, 9650, 9650, 6, 61}, {6002, 80, 1680, 26670, 0, 0, 10, 61},
    {6003, 118, 1680, 12450, 0, 0, 6, 61}, {6020, 118, 2060, 4000, 0, 0, kDefault, kAsZpl2},
    {9999, 80, 2100, 1500, 0, 0, kDefault, kAsZpl2},
};

const ResidentFont kFonts[] = {
    {100, "A - 9x5", 9, 5, 1},       {101, "B - Uppercase", 11, 7, 2}, {102, "C - 18x10", 18, 10, 2},
    {103, "D - 18x10", 18, 10, 2},   {104, "OCR B", 28, 15, 5},        {105, "DUMMY", 0, 0, 0},
    {106, "F - 26x13", 26, 13, 3},   {107, "G - 60x40", 60, 40, 8},    {108, "OCR-A", 21, 13, 6},
    {109, "Vector font", 15, 12, 0},
};
const ResidentFont kFont104Model172 = {104, "OCR B", 16, 16, 5};
const ResidentFont kFont104Model173 = {104, "OCR B", 41, 20, 5};
const ResidentFont kFont108Model173 = {108, "OCR-A", 30, 19, 6};

struct CharsetPair {
    unsigned char from, to;
};

// National letters (code page 850) -> the ASCII positions the printer's
// national set prints them at.
const CharsetPair kUk[] = {{0x9C, 0x23}};
const CharsetPair kHolland[] = {{0xF5, 0x40}};
const CharsetPair kDanish[] = {{0x92, 0x5B}, {0x9D, 0x5C}, {0x8F, 0x5D}, {0x91, 0x7B}, {0x9B, 0x7C}, {0x86, 0x7D}};
const CharsetPair kSweden[] = {{0x9A, 0x23}, {0x8E, 0x5B}, {0x99, 0x5C}, {0x8F, 0x5D}, {0x9A, 0x5E},
                               {0x82, 0x27}, {0x84, 0x7B}, {0x94, 0x7C}, {0x86, 0x7D}};
const CharsetPair kGermany[] = {{0xF5, 0x40}, {0x8E, 0x5B}, {0x99, 0x5C}, {0x9A, 0x5D},
                                {0x84, 0x7B}, {0x94, 0x7C}, {0x81, 0x7D}, {0xE1, 0x7E}};
const CharsetPair kFrance1[] = {{0x9C, 0x23}, {0x85, 0x40}, {0x87, 0x5C}, {0x82, 0x7B}, {0x97, 0x7D}, {0x8A, 0x7E}};
const CharsetPair kFrance2[] = {{0x85, 0x40}, {0x83, 0x5B}, {0x87, 0x5C}, {0x88, 0x5D}, {0x8C, 0x5E},
                                {0x93, 0x27}, {0x82, 0x7B}, {0x97, 0x7C}, {0x8A, 0x7D}, {0x96, 0x7E}};
const CharsetPair kItaly[] = {{0x9C, 0x23}, {0xF5, 0x40}, {0x87, 0x5C}, {0x82, 0x5D}, {0x97, 0x27},
                              {0x85, 0x7B}, {0x95, 0x7C}, {0x8A, 0x7D}, {0x8D, 0x7E}};
const CharsetPair kSpain[] = {{0xF5, 0x40}, {0xA5, 0x5C}, {0xA4, 0x7C}, {0x87, 0x7D}};
const CharsetPair kMisc[] = {{0x9C, 0x23}, {0x8E, 0x5B}, {0x99, 0x5C}, {0x9A, 0x5D}, {0x84, 0x27},
                             {0x89, 0x7B}, {0x8B, 0x7C}, {0x94, 0x7D}, {0x81, 0x7E}};

struct CharsetTable {
    const CharsetPair* pairs;
    size_t count;
};
template <size_t N>
constexpr CharsetTable T(const CharsetPair (&a)[N]) { return {a, N}; }

CharsetTable CharsetFor(int n) {
    switch (n) {
    case 2: return T(kUk);
    case 3: return T(kHolland);
    case 4: return T(kDanish);
    case 5: return T(kSweden);
    case 6: return T(kGermany);
    case 7: return T(kFrance1);
    case 8: return T(kFrance2);
    case 9: return T(kItaly);
    case 10: return T(kSpain);
    case 11: return T(kMisc);
    default: return {nullptr, 0};
    }
}

const char* const kModelWords[] = {
    "__90", "__90a", "__90xi2", "__90xiiii", "__91", "__92", "__93", "__95", "__95xi", "__96xiiii",
    "__105", "__105s", "__105se", "__105sl", "__105s6", "__105se6", "__105s12", "__105se12", "__105sl12",
    "__130", "__130w", "__140", "__140xi", "__140xiiii", "__142", "__142xi", "__143", "__143xi", "__160",
    "__160s", "__170", "__170xi", "__170xiiii", "__110pax3-8", "__110pax3-12", "__110pax3-24", "__172pax2",
    "__170pax3-8", "__173pax2", "__170pax3-12", "__stripe400", "__s400", "__stripe600", "__s600",
    "__z4000-200", "__z6000-200", "__z4m-200", "__z6m-200", "__z4000-300", "__z6000-300", "__z4m-300",
    "__z6m-300", "__220xi", "__220xiiii", "__221", "__222", "__223", "__300", "__506", "__508", "__t312m",
    "__old140", "__t402", "__r402", "__Herma", "m", "zpl", "zpl2", "pa", "pb", "lj", "-d", "r300", "r600",
    "l6020", "cl", "cdi%}{", "cll1", "r", "tt", "he", "hs", "eff", "bfc", "pmR", "pmT", "pmP", "pmC",
    "mtT", "mtD", "nc1", "nc0", "opcY", "opcN", "bw", ""};

// Model words and plain words once the ZPL II suffix is gone.
void ApplyWord(const std::string& word, Config& cfg) {
    for (const ModelName& m : kModelNames) {
        if (word != m.name) continue;
        if (m.code == 180 || (word == "90" && cfg.xi2)) {
            cfg.model = 180;
        } else {
            cfg.model = m.code;
        }
        cfg.oldModel = (word == "130" || word == "130W");
        cfg.wide = word == "130W";
        if (m.zpl2) cfg.zpl2 = true;
        if (word == "T312M") cfg.t312m = true;
        if (word == "170PAX3-8" || word == "170PAX3-12") cfg.extraMemory = true;
        if (word == "R402") {
            cfg.rfidModel = true;
            cfg.centredOrigin = true;
            cfg.centredOffset = -8;
        }
        return;
    }
    if (word == "PA") cfg.binaryShortcuts = false;
    else if (word == "PB") {
        cfg.binaryShortcuts = true;
        cfg.formatPrefix = 0x1E;
        cfg.commandPrefix = 0x10;
    } else if (word == "ZPL2") cfg.zpl2 = true;
    else if (word == "ZPL") {
    } else if (word == "TT") cfg.trueType = true;
    else if (word == "R") cfg.resetBeforeLabel = true;
}

}  // namespace

void ParseModelOptions(const char* text, const std::string& moduleBase, Config& cfg) {
    cfg = Config{};
    if (Upper(moduleBase) == "CPL") cfg.model = kModelCpl;
    if (!text) return;
    char token[256];
    const char* p = text;
    for (;;) {
        p = tgdrv::OptReadToken(token, sizeof token, p, 0);
        if (!token[0]) break;
        std::string raw = token;
        if (raw.size() == 1 && (raw[0] == 'C' || raw[0] == 'c')) {
            // C=xyz: separator, format prefix, command prefix.
            p = tgdrv::OptSkipBlanks(p);
            if (*p == '=') p = tgdrv::OptSkipBlanks(p + 1);
            p = tgdrv::OptReadToken(token, sizeof token, p, 0);
            size_t n = std::strlen(token);
            if (n > 0) cfg.fieldSeparator = token[0];
            if (n > 1) cfg.formatPrefix = token[1];
            if (n > 2) cfg.commandPrefix = token[2];
            continue;
        }
        std::string w = Upper(raw);
        int n = 0;
        if (w == "PMR" || w == "PMT" || w == "PMP" || w == "PMC") cfg.printModeLetter = w[2];
        else if (w == "MTT" || w == "MTD") cfg.mediaTypeLetter = w[2];
        else if (StartsWith(w, "NC")) {
            if (ParseDecimal(w.substr(2), n)) {
                cfg.hasPauseOverride = true;
                cfg.pauseOverride = n;
            }
        } else if (w == "OPCY" || w == "OPCN") cfg.quantityOverride = w[3];
        else if (w == "-D") cfg.copyToFile = true;
        else if (w == "LJ") cfg.leftJustify = true;
        else if (w == "BFC") cfg.backfeedOnCut = true;
        else if (w == "EFF") cfg.extraFileFirst = true;
        else if (w == "M") cfg.extraMemory = true;
        else if (w == "BW") cfg.blackWhiteBitmaps = true;
        else if (w == "L6020") cfg.model = kModelCpl;
        else if (w == "R300") cfg.cplResolution = 300;
        else if (w == "R600") cfg.cplResolution = 600;
        else if (w == "OLD140") { cfg.model = kModelOld140; cfg.oldModel = false; }
        else if (w == "R402") ApplyWord(w, cfg);
        else if (w == "T402") { cfg.model = kModelT402; cfg.zpl2 = true; cfg.oldModel = false; }
        else if (w == "HERMA") { cfg.model = kModelHerma; cfg.oldModel = false; }
        else if (StartsWith(w, "AX")) { if (ParseDecimal(w.substr(2), n)) cfg.xOffset = n; }
        else if (StartsWith(w, "AY")) { if (ParseDecimal(w.substr(2), n)) cfg.yOffset = n; }
        else if (StartsWith(w, "HE")) cfg.he = true;
        else if (StartsWith(w, "HS")) cfg.hs = true;
        else if (w == "CL") cfg.clock = true;
        else if (StartsWith(w, "CDI") && raw.size() == 6) {
            cfg.clockIndicators[0] = raw[3];
            cfg.clockIndicators[1] = raw[4];
            cfg.clockIndicators[2] = raw[5];
        } else if (StartsWith(w, "CLL")) {
            if (ParseDecimal(w.substr(3), n)) cfg.clockLanguage = n;
        } else {
            if (w.size() > 2 && EndsWith(w, "XI")) {
                cfg.zpl2 = true;
                w.resize(w.size() - 2);
            } else if (w.size() > 2 && EndsWith(w, "X")) {
                cfg.zpl2 = true;
                w.resize(w.size() - 1);
            } else if (w.size() > 3 && EndsWith(w, "XI2")) {
                cfg.zpl2 = true;
                cfg.xi2 = true;
                w.resize(w.size() - 3);
            }
            ApplyWord(w, cfg);
        }
    }
    // "90" with the XI2 suffix is its own model.
    if (cfg.model == 90 && cfg.xi2) cfg.model = 180;
    cfg.fontTable = (cfg.model == 172 || cfg.model == 173) ? cfg.model : 0;
}

ModelParams DerivePrinterParameters(const Config& cfg, bool continuous) {
    ModelParams mp;
    int width = 1280, length = 2540, speed = kDefault, density = kDefault, dots = 80;
    if (cfg.model == 90) {
        dots = cfg.zpl2 ? 118 : 60;
        width = cfg.zpl2 ? 870 : 800;
        length = cfg.zpl2 ? (cfg.extraMemory ? (continuous ? 60700 : 9910) : 5080) : 7620;
        speed = cfg.zpl2 ? 7 : 4;
        density = cfg.zpl2 ? 61 : 0;
    } else if (cfg.model == 220) {
        width = 2160;
        length = cfg.extraMemory ? (continuous ? 53080 : 9910) : (continuous ? 4570 : 4060);
    } else {
        for (const ModelRow& r : kModels) {
            if (r.code != cfg.model) continue;
            dots = r.dots;
            width = r.width;
            length = r.length;
            if (cfg.extraMemory && r.lengthMem) length = (continuous && r.lengthCont) ? r.lengthCont : r.lengthMem;
            speed = r.speed;
            density = r.density;
            break;
        }
        if (cfg.model == 140 && cfg.wide) width = 2160;
        if (cfg.model == kModelCpl && cfg.cplResolution == 600) dots = 236;
    }
    if (speed == kDefault) speed = cfg.zpl2 ? 7 : 4;
    if (density == kDefault || density == kAsZpl2) density = cfg.zpl2 ? 61 : 0;
    mp.dotsPer10mm = dots;
    mp.maxWidthDots = UnitsToDots(width, dots);
    mp.maxLengthDots = UnitsToDots(length, dots);
    mp.maxSpeed = speed;
    mp.maxDensity = density;
    return mp;
}

const ResidentFont* FindResidentFont(const Config& cfg, int number) {
    if (cfg.fontTable == 172 && number == 104) return &kFont104Model172;
    if (cfg.fontTable == 173 && number == 104) return &kFont104Model173;
    if (cfg.fontTable == 173 && number == 108) return &kFont108Model173;
    for (const ResidentFont& f : kFonts)
        if (f.number == number) return &f;
    return nullptr;
}

unsigned char TranslateCharset(int charset, unsigned char c) {
    CharsetTable t = CharsetFor(charset);
    for (size_t i = 0; i < t.count; ++i)
        if (t.pairs[i].from == c) return t.pairs[i].to;
    return c;
}

std::string TranslateText(int charset, const std::string& text) {
    std::string out = text;
    TranslateTextInPlace(charset, out);
    return out;
}

void TranslateTextInPlace(int charset, std::string& text) {
    if (CharsetFor(charset).count == 0) return;  // a set without replacements
    for (char& c : text) c = static_cast<char>(TranslateCharset(charset, static_cast<unsigned char>(c)));
}

bool Is105SClass(int m) { return m == 106 || m == 107 || m == 108 || m == 160; }

bool Is105Series(int m) { return (m >= 106 && m <= 113) || m == 160; }

bool GreysFontCOnly(int m) {
    return m == 89 || m == 91 || m == 140 || (m >= 142 && m <= 144) || (m >= 219 && m <= 223);
}

bool KeepsEveryFont(int m) {
    return (m >= 106 && m <= 113) || m == 130 || m == 160 || m == 170 || m == 171 || m == 400 || m == 402 ||
           m == 506 || m == 508 || m == 600 || m == kModelHerma;
}

bool UsesHexCompression(const Config& cfg) {
    if (cfg.oldModel) return false;
    if (cfg.zpl2) return true;
    const int m = cfg.model;
    if (m < 90 || m == 92 || m == 93 || m == 96 || (m >= 106 && m <= 113) || m == 140 ||
        (m >= 142 && m <= 144) || m == 160 || (m >= 165 && m <= 173) || m == 180 || (m >= 219 && m <= 221))
        return true;
    return m > 223 && m != 400 && m != 506 && m != 508 && m != 600 && m != kModelHerma;
}

int PrintModeCount(const Config& cfg) {
    if (cfg.model == kModelHerma) return 5;
    if (!cfg.zpl2) return 0;
    return cfg.model == kModel170 ? 3 : 5;
}

const char* const* ModelWordList() { return kModelWords; }

}  // namespace kormin
