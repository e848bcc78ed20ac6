// The counter's own controls of AUTOBAR, the barcode dialog in counter mode:
// group and step size, batch or group, up or down, the counter file options
// and the field a counter starts from.
#pragma once
#include <windows.h>

#include "tg_field_record.h"
#include "tg_references.h"

namespace tg {

// The counter's words in a counter barcode's kind data (they take the
// place of the source name's head).
CounterParams CounterParamsOf(const BarcodeKindData& b);
void SetCounterParams(BarcodeKindData& b, const CounterParams& p);

void InitCounterBarcodeControls(HWND dialog, const BarcodeKindData& b);
// True when the command was the counter's own and nothing else is to be done.
bool CounterBarcodeCommand(HWND dialog, int id, int code);
// The counter's controls into the kind data, before the field is built.
void StoreCounterBarcodeControls(HWND dialog, BarcodeKindData& b);

}  // namespace tg
