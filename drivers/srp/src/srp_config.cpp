#include "srp_config.h"

#include <cstdlib>
#include <cstring>

#include "tg_driver_util.h"

namespace pelo {
namespace {

const PrinterFont kFonts[] = {
    {100, "6 pt, 9x16", 9, 16, '0', 0, false, false},
    {101, "8 pt, 12x20", 12, 20, '1', 0, false, false},
    {102, "10 pt, 16x25", 16, 25, '2', 0, false, false},
    {103, "12 pt, 19x30", 19, 30, '3', 0, false, false},
    {104, "15 pt, 24x38 (bold)", 24, 38, '4', 0, false, true},
    {105, "DUMMY", 0, 0, '0', 0, false, false},
    {106, "20 pt, 32x50 (bold)", 32, 50, '5', 0, false, true},
    {130, "30 pt, 48x76 (bold)", 48, 76, '6', 0, false, true},
    {131, "Korean 16x16", 16, 16, 'a', 9, false, true},
    {132, "Korean 24x24", 24, 24, 'b', 16, false, true},
    {133, "Japanese 24x24", 24, 24, 'j', 16, true, false},
    {134, "14 pt, 22x34", 22, 34, '7', 0, false, true},
    {135, "18 pt, 28x44", 28, 44, '8', 0, false, true},
    {136, "24 pt, 37x58", 37, 58, '9', 0, false, true},
    {137, "Korean 20x20", 20, 20, 'c', 12, false, true},
    {138, "Korean 26x26", 26, 26, 'd', 16, false, true},
    {139, "Korean 20x26", 20, 26, 'e', 16, false, true},
};
constexpr int kFontCount = sizeof kFonts / sizeof kFonts[0];

const CodePage kCodePages[kCodePageCount] = {
    {"USA", "CP 437"},           {"Latin1", "CP 850"},
    {"Latin2", "CP 852"},        {"Portuguese", "CP 860"},
    {"Canadian French", "CP 863"}, {"Nordic", "CP 865"},
    {"Latin1", "WCP 1252"},      {"European Combined", "CP 865 + WCP 1252"},
    {"Turkish", "CP 857"},       {"Greek", "CP 737"},
    {"Latin2", "WCP 1250"},      {"Greek", "WCP 1253"},
    {"Turkish", "WCP 1254"},     {"Cyrillic", "CP 855"},
    {"Hebrew", "CP 862"},        {"Cyrillic", "CP 866"},
    {"Cyrillic", "WCP 1251"},    {"Hebrew", "WCP 1255"},
    {"Greek", "CP 928"},         {"Arabic", "CP 864"},
    {"Baltic", "CP 775"},        {"Baltic", "WCP 1257"},
};

const char* const kCharsets[kCharsetCount] = {
    "USA",   "France", "Germany",      "UK",    "Denmark 1",        "Sweden", "Italy", "Spain 1",
    "Norway", "Denmark 2", "Japan", "Spain 2", "Latin America", "Korea", "Slovenia/Croatia", "China"};

const char* const kModelWords[] = {
    "__SRP770", "__SRP770II", "__SRP770IIC", "__SRP780", "__SRP780C", "FLASH", "DB", "SB",
    "ct0", "ct1", "ct2", "ct3", "ct4", "ct5", "ct6", "ct7", "ct8",
    "ct10", "ct11", "ct12", "ct13", "ct14", "ct15", ""};

constexpr int kHighestFontSrp770 = 133;
constexpr int kHighestFontOthers = 139;

void SetModel(Config& cfg, int model) {
    cfg.model = model;
    const bool later = model != kSrp770;
    cfg.cutter = model == kSrp770IIC || model == kSrp780C;
    cfg.mediaTypes = model == kSrp780 || model == kSrp780C;
    cfg.nativeQr = later;
    cfg.highestFont = later ? kHighestFontOthers : kHighestFontSrp770;
    cfg.codePageRows = later ? 22 : 10;
    cfg.charsetRows = later ? 16 : 7;
}

bool Same(const char* word, const char* name) { return lstrcmpiA(word, name) == 0; }

int CharsetWord(const char* word) {
    const char* digits = word + 2;
    if (!*digits) return 0;
    for (const char* p = digits; *p; ++p)
        if (tgdrv::OptDecimalDigit(*p) < 0) return 0;
    const long n = std::strtol(digits, nullptr, 10);
    return n >= 1 && n <= 15 ? static_cast<int>(n) : 0;
}

}  // namespace

void ParseOptions(const char* options, Config& cfg) {
    cfg = Config{};
    SetModel(cfg, kSrp770);
    if (!options) return;
    char word[64];
    const char* p = options;
    while (*tgdrv::OptSkipBlanks(p)) {
        p = tgdrv::OptReadToken(word, sizeof word, p, 0);
        if (Same(word, "SRP770")) SetModel(cfg, kSrp770);
        else if (Same(word, "SRP770II")) SetModel(cfg, kSrp770II);
        else if (Same(word, "SRP770IIC")) SetModel(cfg, kSrp770IIC);
        else if (Same(word, "SRP780")) SetModel(cfg, kSrp780);
        else if (Same(word, "SRP780C")) SetModel(cfg, kSrp780C);
        else if (Same(word, "FLASH")) cfg.flash = true;
        else if (Same(word, "DB")) {
            cfg.doubleBuffering = true;
            cfg.maxWidth = kMaxWidthDots;
            cfg.maxLength = kMaxLengthDouble;
        } else if (Same(word, "SB")) {
            cfg.doubleBuffering = false;
            cfg.maxWidth = kMaxWidthDots;
            cfg.maxLength = kMaxLengthSingle;
        } else if (tgdrv::OptUpperChar(word[0]) == 'C' && tgdrv::OptUpperChar(word[1]) == 'T') {
            cfg.charset = CharsetWord(word);
        }
    }
}

const PrinterFont& FirstFont() { return kFonts[0]; }

const PrinterFont& FindFont(int number) {
    for (const PrinterFont& f : kFonts)
        if (f.number == number) return f;
    return kFonts[0];
}

const PrinterFont* NextFont(int number) {
    for (int i = 0; i + 1 < kFontCount; ++i)
        if (kFonts[i].number == number) return &kFonts[i + 1];
    return nullptr;
}

const CodePage& CodePageAt(int index) { return kCodePages[index]; }
const char* CharsetName(int index) { return kCharsets[index]; }
const char* const* ModelWordList() { return kModelWords; }

}  // namespace pelo
