// Tagdesk's print host: what the driver binding and the driver service
// callback learn from the running program, answered by the shell's records,
// the value engine's date settings and Strikod.
#pragma once
#include "tg_print_host.h"

namespace tagdesk {

class TagdeskPrintHost : public tgprint::PrintHost {
public:
    // Shell.
    HINSTANCE ProgramInstance() override;
    std::string ProgramDirectory() override;
    HMENU EditMenu() override;
    HMENU PrintMenu() override;
    bool InPrintMode() override;
    std::string LanguageFileName() override;
    char DecimalDigitFormatChar() override;
    bool MatchesFormatChar(char c, char formatChar) override;
    bool PrinterSlot(int index, std::string* driver, std::string* port) override;

    // The view.
    bool CurrentFieldPreprinted() override;

    // The graphic dialog's dither step; AUTOBAR does not tell that it is open.
    bool DitherDialogOpen() override;
    bool AutoBarDialogOpen() override;

    // Strikod, through the view's barcode drawing.
    int DrawLinearBarcode(BarcodeDrawRequest* request) override;
    int ServiceBarcodeLength(const BarcodeLengthRequest* request) override;
    int BarcodeLibraryIndex(int type) override;
    int CalcSymbolLength(int libIndex, int variant, int ratio, int module, const char* data, int layout1, int layout2,
                         int leftQuiet, int rightQuiet) override;
    int UpcECheckDigit(const char* data) override;
    std::string EncodeCode128(const std::string& text, bool fnc1) override;
    bool MakeInternalCode93(const std::string& text, std::string* out) override;
    std::string HumanReadableGs1(const std::string& content) override;
    int QuietZoneWord(int barType) override;

    // Squarel's segmentation of a QR Code text, for a driver that builds
    // the symbol's commands itself.
    int SplitQrCodeData(void* record) override;

    // The value engine's dates.
    bool ExpandDateCodes(std::string& text) override;
    bool GetTextDateCodeInfo(std::uint8_t* record10, const std::string& text) override;
    void GetDateChangeRule(std::int32_t rule[4]) override;
    void GetShiftTable(DriverShiftTable* table) override;
    void GetDayOrMonthNames(int selector, char (*names)[kDsDayNameSlot]) override;
    char DayCode(int weekday) override;
};

}  // namespace tagdesk
