// Label units and display units, length texts, and the printer slot of the
// open label.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "tg_print_services.h"

namespace tg {

int UnitToTenthInch(int v);
int UnitToHundredthInch(int v);
int TenthInchToUnit(int v);
int HundredthInchToUnit(int v);
int UnitToDisplay(int v);           // by App().unit
int DisplayToUnit(int v);
const char* GetUnitName();          // MessageTable text 68 or 69, else ""
void SetDlgUnitLabels(HWND dlg, int n);

// Length texts in display units by the given unit (2200 / 2201).
std::string FormatLengthIn(std::uint32_t unit, int v, bool unsignedMode);
bool ParseLengthIn(std::uint32_t unit, const char* text, int* out);
// The same by App().unit and the program-wide unsigned mode.
void FormatLength(char* buffer, int v);
int ParseLength(const char* text, int* out);
void SetDlgItemLength(HWND dlg, int id, int v);
int GetDlgItemLength(HWND dlg, int id, int* out);
void SetDlgItemLengthConv(HWND dlg, int id, int v);
void SetDlgItemLengthUnsigned(HWND dlg, int id, int v);
int GetDlgItemLengthConv(HWND dlg, int id, int* out);

// What the slot choice needs of the open label; the label model supplies it.
struct LabelPrinterInfo {
    bool labelOpen = false;
    std::string driverName;
    int storedSlot = 0;
};
class LabelPrinterSource {
public:
    virtual ~LabelPrinterSource() = default;
    virtual LabelPrinterInfo CurrentLabel() = 0;
};
// Null: no label is open. The source is not owned.
void SetLabelPrinterSource(LabelPrinterSource* source);

// "L" + the upper-cased name unless it starts with "L" already.
std::string DriverModuleName(const std::string& name);
// The slot search: from the stored slot to 31, then 0 to 31; -1 when no
// slot in use has the driver name or its module name.
int FindPrinterSlot(const struct ConfigRecord& config, const std::string& driverName, int storedSlot);
void SelectPrinterForLabel();
void GetCurrentPrinterPort(char* out);
void GetCurrentPrinterDriver(char* out);
// The print engine the slot functions call (the driver query channel and
// the printer entry); null: none installed (a call then ends the program).
// Not owned.
void SetUnitsPrintServices(PrintServices* print);
constexpr int kMenuStopPrint = 110;
// SelectPrinterForLabel, then the current slot goes to the driver.
std::uintptr_t RefreshPrinterSelection();
// Stop print (menu item 110) is enabled only when the driver can stop the
// current slot's printer.
void UpdateStopPrintMenu(HWND hwnd);
int EnumPrintersText3(char* out, int restart);
int EnumPrintersText4(char* out, int restart);

void WaitMilliseconds(DWORD ms);
int CharsetToCodePage(int charset);
int IsFormatCharOrQuote(int c);
void SetMouseCapture(HWND hwnd);
void ReleaseMouseCapture();

}  // namespace tg
