// The print host's answers with no program installed: no menus, printer
// slots, bars, barcode library or dates. The tests' fakes build on them,
// overriding only what they watch; a test installs them itself, as nothing in
// the program stands in for a missing one.
#pragma once
#include "tg_installed.h"
#include <cstdint>
#include <string>

#include "tg_print_host.h"

namespace tgprint {

class NoProgramHost : public PrintHost {
public:
    HINSTANCE ProgramInstance() override { return GetModuleHandleA(nullptr); }
    HMENU EditMenu() override { return nullptr; }
    HMENU PrintMenu() override { return nullptr; }
    bool InPrintMode() override { return false; }
    std::string LanguageFileName() override { return {}; }
    char DecimalDigitFormatChar() override { return '^'; }
    bool PrinterSlot(int, std::string*, std::string*) override { return false; }
    void ProgressBarStart(int) override {}
    void ProgressBarSet(int) override {}
    void ProgressBarStop() override {}
    void DriverProgressStart(int) override {}
    void DriverProgressSet(int) override {}
    void DriverProgressStop() override {}
    bool CurrentFieldPreprinted() override { return false; }
    bool DitherDialogOpen() override { return false; }
    bool AutoBarDialogOpen() override { return false; }
    void JobCancelled(bool) override {}
    void ClearCancelFlags() override {}
    bool LabelHasVariableGraphics() override { return false; }
    bool MatchesFormatChar(char, char) override { return false; }
    int DrawLinearBarcode(BarcodeDrawRequest*) override { return 0; }
    int ServiceBarcodeLength(const BarcodeLengthRequest*) override { return 0; }
    int UpcECheckDigit(const char*) override { return 0; }
    std::string EncodeCode128(const std::string&, bool) override { return {}; }
    bool MakeInternalCode93(const std::string&, std::string*) override { return false; }
    int BarcodeLibraryIndex(int) override { return 0; }
    int QuietZoneWord(int) override { return 0; }
    int CalcSymbolLength(int, int, int, int, const char*, int, int, int, int) override { return 0; }
    int SplitQrCodeData(void*) override { return 0; }
    std::string HumanReadableGs1(const std::string&) override { return {}; }
    int CalcGs1CheckDigits(std::string&) override { return -1; }
    bool ExpandDateCodes(std::string&) override { return false; }
    bool GetTextDateCodeInfo(std::uint8_t*, const std::string&) override { return false; }
    void GetDateChangeRule(std::int32_t rule[4]) override { rule[0] = rule[1] = rule[2] = rule[3] = 0; }
    void GetShiftTable(DriverShiftTable* table) override { *table = DriverShiftTable{}; }
    void GetDayOrMonthNames(int, char (*)[kDsDayNameSlot]) override {}
    char DayCode(int) override { return 0; }
};

// The print host, installed for a test's life.
struct NoProgramPrintHost {
    tgtest::Installed<NoProgramHost, &SetPrintHost> host;
};

}  // namespace tgprint
