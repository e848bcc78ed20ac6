// What the sheet's files share: the working copy, the shell, the selection
// steps of the printer page and the driver queries named by number.
#pragma once
#include <string>

#include "tg_setup_sheet.h"

namespace tgprint {

// Driver queries of the sheet that the contract leaves unnamed.
constexpr int kQueryDefaultSpeed = 63;
constexpr int kQueryDefaultDensity = 64;
constexpr int kQueryDefaultMediaType = 123;
constexpr int kQueryPrinterPageSelect = 151;  // with the page window
constexpr tg::PtrWord kLeftOriginProbe = 20;  // asked with DQ_LEFT_ORIGIN

constexpr std::uint8_t kLabelContinuous = 0x01;
constexpr std::uint8_t kLabelIgnoreDates = 0x02;

SetupSheetShell& SheetShell();
// The working copy of the label's settings (the document's set-up copy).
tg::LabelSettings& WorkingSettings();
std::string WorkingDriverName();
// The defaults from the bound driver into the working copies.
void ComputeDriverDefaults();
std::string SheetCaption(int mode);
// A selection on the printer page: its list's choice applied to the sheet.
void PrinterSelection(HWND page);

}  // namespace tgprint
