// The options property sheet over the options record: view modes,
// logging, options with the counter reset schedule, directories, dialog
// colours, database server names and format characters.
#pragma once
#include <windows.h>

#include <cstdint>

namespace tg {

// Runs the sheet; 1 when it was closed with OK (label.ini then holds what
// the pages show), else 0 (the record is as it was before).
int OptionsDialog(HWND owner);
// The Setup command: the sheet with the program icon, then the dialog
// colours built again from the record.
void SetupCommand(HWND window);

// The view's display unit (2200 millimetres, 2201 inches) with what shows
// it: the ruler corner, the grid or rulers, the status bar clock and the
// field status.
void SetViewUnit(HWND window, std::uint32_t unit);

// The colour chooser of the Colors page: the Windows colour dialog; on a
// new colour the colour and its brush are replaced, the button repainted,
// and 1 returned.
int ChooseDialogColor(HWND dialog, int controlId, COLORREF* colour, HBRUSH* brush);

// The default barcode list of the Options page, in its order.
struct DefaultBarcodeEntry {
    const char* name;
    int code;
};
constexpr int kDefaultBarcodes = 21;
extern const DefaultBarcodeEntry kDefaultBarcodeList[kDefaultBarcodes];

}  // namespace tg
