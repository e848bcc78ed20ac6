// Codes and records that Vostel answers or reads beyond what the contract
// header names, and the barcode type codes it distinguishes.
#pragma once
#include <cstdint>

#include "tg_driver_contract.h"

namespace vostel {

// Not yet in tg_driver_contract.h
enum VostelQueryCode : int {
    DQ_SERVICE_SHORTCUT = -1,        // the service command without a parent window
    DQ_QUERY_43 = 43,
    DQ_QUERY_45 = 45,
    DQ_QB_GROUP_65 = 65,
    DQ_QUERY_77 = 77,
    DQ_QUERY_81 = 81,
    DQ_JOB_OPTIONS = 107,
    DQ_QUERY_110 = 110,
    DQ_QUERY_127 = 127,
    DQ_EMPTY_HOOK_153 = 153,
    DQ_EMPTY_HOOK_154 = 154,
};

// The text record of queries 51 and 101: word 0 the printer font number,
// word 5 the text (changed in place), word 6 a flag; words 1 to 4 are not
// read. Pointer-width words, as every call record between our modules.
struct DriverTextRecord {
    tg::PtrWord font;
    tg::PtrWord reserved[4];
    tg::PtrWord text;
    tg::PtrWord flag;
};
static_assert(offsetof(DriverTextRecord, text) == 5 * sizeof(tg::PtrWord), "DriverTextRecord.text");

// The request record of DQ_PRINTER_REQUEST: kind, one word, the argument.
struct DriverPrinterRequest {
    tg::PtrWord kind;
    tg::PtrWord reserved;
    tg::PtrWord argument;
};
constexpr int kRequestCalibrate = 12;
// End of the block marked above.

// Tagdesk's barcode type codes that the driver tells apart.
enum BarcodeTypeCode : int {
    kBarPdf417Native = 10,
    kBarCodabar = 100,
    kBarCode39 = 101,
    kBarInterleaved = 102,
    kBarEan13 = 103,
    kBarEan8 = 104,
    kBarCode128 = 108,
    kBarUpcA = 109,
    kBarUpcE = 110,
    kBarEan128 = 113,
    kBarCode93 = 114,
    kBarItf = 115,
    kBarCode39Mod10 = 118,
};

// The field block of DQ_SET_FIELD is the field record from its kind data on
// (record offset 8); these are offsets into that block.
constexpr int kBlockBarcodeType = 173;   // u16
constexpr int kBlockBarcodeFlags = 181;  // bit 0 cleared for EAN-128
constexpr int kBlockLayout1 = 203;
constexpr int kBlockLayout2 = 204;
constexpr int kFieldBlockSize = 300;

// Menu items of the host that the driver greys or enables.
constexpr unsigned kServiceMenuId = 250;

}  // namespace vostel
