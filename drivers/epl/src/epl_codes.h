// What Vostel reads of a field's kind data beyond the contract's offsets,
// and its own menu item.
#pragma once
#include <cstdint>

#include "tg_driver_contract.h"

namespace vostel {

// Offsets into the kind data of DQ_SET_FIELD (the contract names the
// barcode type's, kKindDataBarcodeType).
constexpr int kBlockBarcodeFlags = 181;  // bit 0 cleared for EAN-128
constexpr int kBlockLayout1 = 203;
constexpr int kBlockLayout2 = 204;
constexpr int kFieldBlockSize = 300;

// The driver's "&Service" item in the host's menus.
constexpr unsigned kServiceMenuId = 250;

}  // namespace vostel
