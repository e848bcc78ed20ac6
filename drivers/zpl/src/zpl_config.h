// Kormin's configuration: the option string parsed into a model and its
// settings, and the parameters derived from the model table.
#pragma once
#include <cstdint>
#include <string>

#include "tg_driver_contract.h"

namespace kormin {

constexpr int kModelCpl = 6020;
constexpr int kModelHerma = 9999;
constexpr int kModelRfid = 1000;
constexpr int kModelOld140 = 139;
constexpr int kModelT402 = 402;
constexpr int kModel170 = 170;

constexpr int kDummyFont = 105;   // "DUMMY": writes nothing
constexpr int kVectorFont = 109;  // scalable "^A0"

struct Config {
    int model = 140;
    bool oldModel = false;
    bool wide = false;
    bool zpl2 = false;
    bool xi2 = false;
    char fieldSeparator = ',';
    char formatPrefix = '^';
    char commandPrefix = '~';
    bool binaryShortcuts = false;
    char printModeLetter = 0;
    char mediaTypeLetter = 0;
    bool hasPauseOverride = false;
    int pauseOverride = 0;
    char quantityOverride = 0;
    bool copyToFile = false;
    bool leftJustify = false;
    bool backfeedOnCut = false;
    bool extraFileFirst = false;
    bool extraMemory = false;
    bool blackWhiteBitmaps = false;
    bool trueType = false;
    bool resetBeforeLabel = false;
    int xOffset = 0;
    int yOffset = 0;
    int cplResolution = 0;
    bool rfidModel = false;
    bool centredOrigin = false;
    int centredOffset = 0;
    bool t312m = false;
    bool he = false;
    bool hs = false;
    bool clock = false;
    char clockIndicators[3] = {'%', '}', '{'};
    int clockLanguage = 1;
    int fontTable = 0;  // 0 default, 172 or 173 for those models' variants
};

// Parameters of the configured model; lengths kept in dots.
struct ModelParams {
    int dotsPer10mm = 80;
    int maxWidthDots = 0;
    int maxLengthDots = 0;
    int maxSpeed = 4;
    int maxDensity = 0;
};

struct ResidentFont {
    int number;
    const char* name;
    int height;
    int width;
    int gap;
};

// Resets cfg, then applies every option word of text. moduleBase is the
// driver's own file base name: a copy named "CPL" drives the CPL printer.
void ParseModelOptions(const char* text, const std::string& moduleBase, Config& cfg);
// continuousStock is the job record's flag (extra-memory lengths depend on it).
ModelParams DerivePrinterParameters(const Config& cfg, bool continuousStock);

// The resident font of number (100..109) in the configured table; null otherwise.
const ResidentFont* FindResidentFont(const Config& cfg, int number);

// Translates one byte through international character set n.
unsigned char TranslateCharset(int charset, unsigned char c);
std::string TranslateText(int charset, const std::string& text);
void TranslateTextInPlace(int charset, std::string& text);

// Model groups.
// 105S, 105S6, 105S12 and 160: media tracking commands and a pause at the
// end of a job.
bool Is105SClass(int model);
// 105S to 105SL12 and 160: print mode 2 by default.
bool Is105Series(int model);
// Plain ZPL models whose font menu keeps only font C (code 44 greys 102).
bool GreysFontCOnly(int model);
// Plain ZPL models whose font menu keeps every font.
bool KeepsEveryFont(int model);
// ZPL hexadecimal compression of downloaded graphics.
bool UsesHexCompression(const Config& cfg);

// Print-mode count of the model (0 when it has no print modes).
int PrintModeCount(const Config& cfg);

// The model word list for the port configuration program, ending with "".
const char* const* ModelWordList();

inline int UnitsToDots(int v, int dots) { return LabelToDots(v, dots); }
inline int DotsToUnits(int v, int dots) {
    if (dots <= 0) return 0;
    long long p = static_cast<long long>(v) * 100;
    return static_cast<int>(p >= 0 ? (p + dots / 2) / dots : -((-p + dots / 2) / dots));
}

}  // namespace kormin
