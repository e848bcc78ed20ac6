// Linear barcodes: Tagdesk's barcode type codes (100 to 122) mapped onto
// Strikod's symbologies (0 to 18) and drawn through its exports, for the
// view, the print engine and drivers that have Tagdesk draw on their own
// device context (driver service codes 0, 1 and 2).
#pragma once
#include <windows.h>

#include <cstdint>

#include "tg_driver_contract.h"

namespace tg {

// Tagdesk's barcode type codes.
enum BarcodeTypeCode : int {
    kBarCodabar = 100,
    kBarCode39 = 101,
    kBarInterleaved25 = 102,
    kBarEan13 = 103,
    kBarEan8 = 104,
    kBarIndustrial25 = 105,
    kBarMatrix25 = 106,
    kBarExtension = 107,
    kBarCode128 = 108,
    kBarUpcA = 109,
    kBarUpcE = 110,
    kBarAddOn2 = 111,
    kBarAddOn5 = 112,
    kBarEan128 = 113,
    kBarCode93 = 114,
    kBarItf14 = 115,
    kBarCode32 = 116,
    kBarMsi = 117,
    kBarCode39Mod10 = 118,
    kBarMs7 = 119,
    kBarAiEan128 = 120,
    kBarRss = 121,
    kBarPharmacode = 122,
};
constexpr int kFirstDrawnType = kBarCodabar;
constexpr int kLastDrawnType = kBarMs7;

// Library flags passed for the EAN-128 layout and their request twins.
constexpr DWORD kBarFlagEan128Layout = 0x01;
constexpr DWORD kBarFlagEan128Readable = 0x02;
constexpr DWORD kBarFlagCode128Fnc = 0x04;
constexpr DWORD kMs7FrameThickness = 8;
// Module width words: 300 plus the width in dots.
constexpr int kModuleWordBase = 300;

// Kind data offsets of the announced barcode field (record offset - 8).
constexpr int kKdBarType = 181 - 8;
constexpr int kKdModuleWord = 185 - 8;
constexpr int kKdReadableFlag = 189 - 8;
constexpr int kKdAsBitmap = 192 - 8;
constexpr int kKdLayoutByte1 = 211 - 8;
constexpr int kKdLayoutByte2 = 212 - 8;
constexpr int kKdQuietZone = 214 - 8;
constexpr int kKdRssVariant = 216 - 8;

// BarType of a type code; 121 and 122 unchanged, anything else 0.
int BarcodeLibraryIndex(int type);
// 1 when the library drew the symbol; 0 when it failed or the type is not
// drawn here.
int DrawLinearBarcode(BarcodeDrawRequest* request);
// The symbol length in the units of the module width.
int ServiceBarcodeLength(const BarcodeLengthRequest* request);
// Symbol length in module widths for library indexes 1 to 17 (Strikod's
// length calculation); 0 for the others.
int CalcSymbolLength(int libIndex, int variant, int ratio, int moduleWidth, const char* data, int layout1,
                     int layout2, int leftQuiet, int rightQuiet);
int CalcUpcECheckDigit(const char* data);

}  // namespace tg
