// What the sheet's files share: the working copy, the shell, the selection
// steps of the printer page and the driver queries named by number.
#pragma once
#include <string>

#include "tg_print_driver.h"
#include "tg_setup_sheet.h"

namespace tgprint {

// Driver queries of the sheet that the contract leaves unnamed.
constexpr int kQueryDefaultSpeed = 63;
constexpr int kQueryDefaultDensity = 64;
constexpr int kQueryDefaultMediaType = 123;
constexpr int kQueryPrinterPageSelect = 151;  // with the page window
constexpr tg::PtrWord kLeftOriginProbe = 20;  // asked with DQ_LEFT_ORIGIN
constexpr int kQueryFoilSaver = DQ_USES_PRINT_BANDS;     // a driver that saves foil computes bands
constexpr int kQueryMediaTypeCount = DQ_ZPL2_TEST;       // the media types a ZPL II printer offers
constexpr int kQueryPrintModeCount = DQ_PRINT_MODE_COUNT;
constexpr int kQueryContinuousRow = 150;      // with the page window
constexpr int kQueryGapSensor = DQ_THIRD_ENTRY_SELECTED; // with the sensor list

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
// The sheet's OK and Cancel, run from the page that answers the sheet's
// apply and reset notifications; a driver query running keeps the sheet.
bool HandleSheetNotify(HWND page, const NMHDR* hdr);
// Makes the window of every page of the sheet that page belongs to.
void CreateAllSetupPages(HWND page);
// The properties page's values into the working copies: 1 taken, 0 refused
// (the caller beeps), -1 refused and reported.
int CollectPropertiesPage();
// A printer applied to the properties page; with force its defaults.
void ApplyPrinterToProperties(bool force);
// The size page's fields from the working copy.
void ShowSizeFields();
// The size page's values into the working copy: false when width, length,
// columns or rows make no label (the caller beeps).
bool CollectSizePage();
// The printable range beside the width and length fields.
void ShowMaxSizeCaptions();
// The width or the length field of the size page is empty.
bool SizeFieldsEmpty();
// The fit question for a layout FitCheck found too wide or too high: true
// when the operator keeps it.
bool KeepMisfitLayout(HWND owner, int fit);
// The size page brought to the front of the sheet.
void ShowSizePage();

}  // namespace tgprint
