// What the field dialogs get with no program installed around them: no
// language texts or colours, a beep for a message, No for a question, no
// measuring, millimetres, text menus, no dialogs over a dialog and no
// database links. The tests' fakes build on them, overriding only what they
// watch; a test installs them itself, as nothing in the program stands in for
// a missing one.
#pragma once
#include "tg_print_services_no_program.h"
#include "tg_installed.h"
#include <windows.h>

#include <cstring>
#include <string>

#include "tg_barcode_dialog.h"
#include "tg_dialog_services.h"
#include "tg_model.h"
#include "tg_text_dialogs.h"
#include "tg_stripe_rfid_sheets.h"
#include "tg_value_dialogs.h"

namespace tg {

class NoProgramDialogShell : public DialogShell {
public:
    void Localise(HWND, const DialogTextItem*, int) override {}
    INT_PTR ColourMessage(HWND, UINT, WPARAM, LPARAM, int) override { return 0; }
    int ShowMessage(HWND, int, int, const char*) override {
        MessageBeep(MB_ICONEXCLAMATION);
        return IDOK;
    }
    int AskYesNo(HWND, int, int) override { return IDNO; }
    int AskWithCaption(HWND, int, int, UINT) override { return IDNO; }
    void Beep() override {}
    std::string Text(int) override { return {}; }
};

class NoProgramFieldLayout : public FieldLayout {
public:
    // The kind's bytes stored unmeasured into an existing field (the caller
    // holds the table lock).
    int ApplyTextFieldToLabel(int index, const char* /*text*/, KindData& kd, int /*rotation*/,
                              std::uint8_t /*noPrint*/, RECT* /*outRect*/, const char* /*fontName*/) override {
        FieldRecord* t = FieldTableAddress();
        if (!t || index < 0 || index >= Model().slotCount) return -1;
        std::memcpy(&t[index].kd, &kd, KindDataSize(t[index].kind));
        return index;
    }
    bool BarcodeContentChangesSize(const KindData&, const char*, const char*, int) override { return false; }
    void BuildBarcodeField(int, const char*, KindData&, int, std::uint8_t, RECT*) override {}
    void MeasureMultiText(const KindData&, const char*, int, const char*, int& width, int& height) override {
        width = height = 0;
    }
    bool BarAllowsOddWidth(int, int) override { return true; }
    bool BarcodeSizeEnabled(int) override { return true; }
    void SetFormatCharsOnControl(HWND, int, const char*) override {}
    void PlaceAddOnBarcodes(int) override {}
};

// No command server: a link lists no columns.
class NoProgramServerLinks : public ServerLinks {
public:
    int GetServerName(int, int, char*) override { return 0; }
    int RequestServerItemOnce(int, const char*, std::string& out, int) override {
        out.clear();
        return 0;
    }
    int OpenFirstServerLink() override { return 0; }
};

// No servers: a record's column has no value.
class NoProgramSheetDatabase : public SheetDatabase {
public:
    bool CurrentValue(int, const std::string&, std::string& out, int) override {
        out.clear();
        return false;
    }
};

class NoProgramCounterServices : public CounterFieldServices {
public:
    bool Apply(const CounterDialogSetup&, const CounterDialogResult&, int*) override { return true; }
    bool ResetDue() override { return false; }
};

class NoProgramBarcodeHost : public BarcodeDialogHost {
public:
    std::string UnitName() override { return "mm"; }
    int UnitToDisplay(int labelUnits) override { return labelUnits; }
    int DisplayToUnit(int display) override { return display; }
    bool SmallMenu() override { return false; }
    HBITMAP MenuBitmap(int, int) override { return nullptr; }
    INT_PTR RunDialog(const char*, HWND, DLGPROC) override { return -1; }
};

// Without a program there is no view, so no selection or turned text.
class NoProgramTextDialogShell : public TextDialogShell {
public:
    HINSTANCE Instance() override { return GetModuleHandleA(nullptr); }
    INT_PTR RunDialog(const char* name, HWND owner, DLGPROC proc, LPARAM param) override {
        return DialogBoxParamA(Instance(), name, owner, proc, param);
    }
    INT_PTR RunLangDialog(const char* name, HWND owner, DLGPROC proc, LPARAM param) override {
        return RunDialog(name, owner, proc, param);
    }
    std::string Text(int) override { return {}; }
    std::string Message(int) override { return {}; }
    HWND MainWindow() override { return nullptr; }
    POINT NewFieldPosition() override { return POINT{kDefaultFieldOffset, kDefaultFieldOffset}; }
    void ClearSelection() override {}
    void RefreshPrinterSelection() override {}
    int EnumPrinterFonts(char*, int) override { return 0; }
    std::string UnitName() override { return "mm"; }
    int ChooseColour(HWND owner, const std::vector<COLORREF>& colours, int current) override {
        return ChooseDriverColour(owner, colours, current);
    }
    int WhiteColourIndex() override { return 0; }
    bool SmallMenu() override { return false; }
    void LabelChanged() override {}
    std::string CurrentPrinterPort() override { return {}; }
    void RefitFreeAngleText(int) override {}
};

// The field dialogs' bases, installed for a test's life.
struct NoProgramDialogs {
    tgtest::Installed<NoProgramDialogShell, &SetDialogShell> shell;
    tgtest::Installed<NoProgramFieldLayout, &SetFieldLayout> layout;
    tgtest::Installed<NoProgramServerLinks, &SetServerLinks> links;
    tgtest::Installed<NoDriverServices, &SetDialogPrint> print;
    tgtest::Installed<NoProgramCounterServices, &SetCounterFieldServices> counters;
    tgtest::Installed<NoProgramTextDialogShell, &SetTextDialogShell> textShell;
    tgtest::Installed<NoProgramSheetDatabase, &SetSheetDatabase> sheetDatabase;
};

// The barcode dialog's host, installed for a test's life.
struct NoProgramBarcodeDialog {
    tgtest::Installed<NoProgramBarcodeHost, &SetBarcodeDialogHost> host;
};

}  // namespace tg
