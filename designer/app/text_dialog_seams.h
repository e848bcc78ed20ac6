// Tagdesk's objects behind the text dialogs' seams: the shell's texts,
// units, dialogs and printer fonts for the dialogs, and the dialogs for the
// edit-mode commands that open them.
#pragma once
#include "tg_dialog_services.h"
#include "tg_field_dialog_port.h"
#include "tg_text_dialogs.h"

namespace tagdesk {

class ShellTextDialogs : public tg::TextDialogShell {
public:
    HINSTANCE Instance() override;
    INT_PTR RunDialog(const char* name, HWND owner, DLGPROC proc, LPARAM param) override;
    INT_PTR RunLangDialog(const char* name, HWND owner, DLGPROC proc, LPARAM param) override;
    std::string Text(int number) override;
    std::string Message(int number) override;
    HWND MainWindow() override;
    // Where the operator last pointed on the label (the view decides).
    POINT NewFieldPosition() override;
    void RefreshPrinterSelection() override;
    // The view's selection, emptied when a dialog locks its field.
    void ClearSelection() override;
    int EnumPrinterFonts(char* name, int previous) override;
    std::string UnitName() override;
    std::string FormatLength(int labelUnits) override;
    bool ParseLength(const char* text, int* labelUnits) override;
    void LabelChanged() override;
    std::string CurrentPrinterPort() override;
    void RefitFreeAngleText(int index) override;
    INT_PTR TrueTypeFontDialog(HWND owner, char* face) override;
    std::string MapFontFace(const char* stored, std::uint8_t hash) override;
    int WhiteColourIndex() override;
    int ChooseColour(HWND owner, const std::vector<COLORREF>& colours, int current) override;
    bool SmallMenu() override;
};

// The field dialogs' layout of a text or a barcode and their hand-over of
// format characters, for the field work outside the dialogs.
class TextDialogLayout : public tg::FieldLayout {
public:
    int ApplyTextFieldToLabel(int index, const char* text, tg::KindData& kd, int rotation, std::uint8_t noPrint,
                              RECT* outRect, const char* fontName) override;
    bool BarcodeContentChangesSize(const tg::KindData& kd, const char* oldContent, const char* newContent,
                                   int rotation) override;
    void BuildBarcodeField(int index, const char* content, tg::KindData& kd, int rotation, std::uint8_t noPrint,
                           RECT* outRect) override;
    void MeasureMultiText(const tg::KindData& kd, const char* text, int rotation, const char* windowsFace, int& width,
                          int& height) override;
    bool BarAllowsOddWidth(int barType, int ratio) override;
    bool BarcodeSizeEnabled(int size) override;
    void SetFormatCharsOnControl(HWND dialog, int control, const char* mask) override;
    void PlaceAddOnBarcodes(int index) override;
};

// The text kinds' dialogs; other kinds wait for their dialogs.
class TextFieldDialogs : public tg::FieldDialogPort {
public:
    bool NewField(HWND main, int command) override;
    bool EditField(HWND main, int index) override;
};

}  // namespace tagdesk
