// Vostel's configuration: the option string of the configured printer read
// into a model and its settings, and the answers that follow from the model.
#pragma once
#include <string>

namespace vostel {

enum Series : int { kSeriesTlp = 0, kSeriesLpPlus = 1, kSeriesQb = 2 };

struct Options {
    int model = 0;                // 0 (no model word) or 1..22
    int series = kSeriesTlp;
    int dotsPer10mm = 80;
    int maxWidthDots = 0;         // from the model's 0.1 mm values
    int maxLengthDots = 0;
    int memoryKb = 119;
    bool clock = false;           // the printer's clock prints date codes
    bool family2844 = false;      // 2844 and 3842 models
    bool formVariables = false;   // variable bitmaps stored, forms recalled at job start
    bool cutter = false;          // "CUT"
    bool tearOff = false;         // "T"
    bool directThermal = false;   // "D"
    bool backfeed = false;        // "BF"
    bool flash = false;           // "FM"
    bool noSensor = false;        // "NS"
    bool noMemory = false;        // "NM"
    bool noDownload = false;      // "ND"
    bool dither = false;          // "BW"
    bool noVariable = false;      // "NV"
    int verticalPitch = 0;        // "VP<x>", 0.1 mm
    int country = 1;              // "N<yyy>"
    std::string verifierE, verifierV;

    bool IsQb() const { return series == kSeriesQb; }
};

// Resets the options to their defaults and applies every word of text.
void ParseEplOptions(const char* text, Options& o);

// The model list of the port configuration program: "__" names, then null.
const char* const* EplModelList();

// Range answers (maximum x 256 + minimum).
int EplSpeedRange(const Options& o);
int EplDensityRange(const Options& o);
// The value of the "S" command for the speed byte s (not 0).
int EplSpeedCommand(const Options& o, int s);
// Numbers by model that the host asks with queries 63 and 64.
int EplModelNumber63(const Options& o);
int EplModelNumber64(const Options& o);

}  // namespace vostel
