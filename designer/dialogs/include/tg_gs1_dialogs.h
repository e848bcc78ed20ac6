// The GS1-128 composer AIEAN128 over the barcode dialog's content and mask,
// and the SSCC settings dialog ADVAIEAN128.
#pragma once
#include <windows.h>

namespace tg {

// 1 when a composed content was written into the barcode dialog.
INT_PTR RunAiEan128Dialog(HWND barcodeDialog);
// 1 when the settings were written to label.ini. ssccControls: the serial
// controls are enabled (the composer's current AI is 00, or none).
INT_PTR RunSsccSettingsDialog(HWND owner, bool ssccControls);

}  // namespace tg
