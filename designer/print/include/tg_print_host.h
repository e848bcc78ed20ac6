// What the driver binding and the driver service callback need from the
// rest of Tagdesk (shell, model, barcode library, print run). Tagdesk fills
// it in; tests fake it. Only the program's own module and folder and the
// extension hook that nothing installs have a default.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "tg_driver_contract.h"

namespace tgprint {

class PrintHost {
public:
    virtual ~PrintHost() = default;

    // Shell.
    virtual HINSTANCE ProgramInstance() = 0;
    virtual std::string ProgramDirectory();  // default: the program's folder
    virtual HMENU EditMenu() = 0;
    virtual HMENU PrintMenu() = 0;
    virtual bool InPrintMode() = 0;
    // The extension hook (event, a, b). Nothing in the system installs one,
    // so every call answers 0 and the caller takes its normal path; a
    // program may override it to hook in.
    virtual int CallOptionalHook(int /*event*/, int /*a*/, int /*b*/) { return 0; }
    // File part of "label.ini" [Language] CountryDLL, e.g. "DEU.LAN".
    virtual std::string LanguageFileName() = 0;
    // FORMCHAR_DECDIGIT of the options record.
    virtual char DecimalDigitFormatChar() = 0;
    // Printer slot i (0..31) of the configuration: driver name and port text.
    virtual bool PrinterSlot(int /*index*/, std::string* /*driver*/, std::string* /*port*/) = 0;

    // Print-status dialog: the print progress bar and the driver's bar.
    virtual void ProgressBarStart(int /*total*/) = 0;
    virtual void ProgressBarSet(int /*value*/) = 0;
    virtual void ProgressBarStop() = 0;
    virtual void DriverProgressStart(int /*total*/) = 0;
    virtual void DriverProgressSet(int /*value*/) = 0;
    virtual void DriverProgressStop() = 0;

    // View and dialog state.
    virtual bool CurrentFieldPreprinted() = 0;
    virtual bool DitherDialogOpen() = 0;
    virtual bool AutoBarDialogOpen() = 0;

    // Print run.
    virtual void JobCancelled(bool /*setCancelFlag*/) = 0;  // status -1; cancel flag too when asked
    virtual void ClearCancelFlags() = 0;
    virtual bool LabelHasVariableGraphics() = 0;
    virtual bool MatchesFormatChar(char /*c*/, char /*formatChar*/) = 0;

    // Barcodes (view and the barcode library).
    virtual int DrawLinearBarcode(BarcodeDrawRequest* /*request*/) = 0;
    virtual int ServiceBarcodeLength(const BarcodeLengthRequest* /*request*/) = 0;
    virtual int UpcECheckDigit(const char* /*data*/) = 0;
    // Shortest Code 128 internal string, ended by 243 and 255; empty on failure.
    virtual std::string EncodeCode128(const std::string& /*text*/, bool /*fnc1*/) = 0;
    // Internal Code 93 string; false when a character cannot be encoded.
    virtual bool MakeInternalCode93(const std::string& /*text*/, std::string* /*out*/) = 0;
    virtual int BarcodeLibraryIndex(int /*type*/) = 0;
    virtual int QuietZoneWord(int /*barType*/) = 0;
    virtual int CalcSymbolLength(int /*libIndex*/, int /*variant*/, int /*ratio*/, int /*module*/,
                                 const char* /*data*/, int /*layout1*/, int /*layout2*/, int /*leftQuiet*/,
                                 int /*rightQuiet*/) = 0;
    virtual int SplitQrCodeData(void* /*record*/) = 0;
    // The readable line of a GS1-128 content ("(01)0950..."); "" without the
    // barcode library.
    virtual std::string HumanReadableGs1(const std::string& /*content*/) = 0;
    // The check digits of a GS1-128 data text's AI 00, 01 and 02 fields
    // written in place; the offset of the data of the last one, -1 for none.
    virtual int CalcGs1CheckDigits(std::string& /*content*/) = 0;

    // Dates.
    virtual bool ExpandDateCodes(std::string& /*text*/) = 0;
    // Fills the 10-byte date-code record; false when the text holds no date code.
    virtual bool GetTextDateCodeInfo(std::uint8_t* /*record10*/, const std::string& /*text*/) = 0;
    virtual void GetDateChangeRule(std::int32_t rule[4]) = 0;
    virtual void GetShiftTable(DriverShiftTable* table) = 0;
    // selector 0: 7 day names, 1: 12 month names, each NUL-terminated in its slot.
    virtual void GetDayOrMonthNames(int /*selector*/, char (*/*names*/)[kDsDayNameSlot]) = 0;
    virtual char DayCode(int /*weekday*/) = 0;
};

// The host in use, which Tagdesk installs (null: none; a call then ends the
// program).
void SetPrintHost(PrintHost* host);
PrintHost& Host();

}  // namespace tgprint
