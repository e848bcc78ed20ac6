// Tagdesk's composition root: the one place that owns the objects behind
// every seam of the designer and installs them into the libraries that ask.
// The libraries hold no stand-in of their own: a seam left empty here ends
// the program at its start-up check.
#pragma once
#include "print_progress.h"
#include "print_services.h"
#include "print_bitmaps.h"
#include "print_run_seams.h"
#include "command_host.h"
#include "data_entry_seams.h"
#include "tg_structured_entry.h"
#include "dialog_seams.h"
#include "edit_command_seams.h"
#include "barcode_field_dialogs.h"
#include "symbol_field_dialogs.h"
#include "tg_graphic_dialog.h"
#include "field_sheet_dialogs.h"
#include "shell_seams.h"
#include "text_dialog_seams.h"
#include "setup_sheet_seams.h"
#include "reference_seams.h"
#include "tg_refresh.h"
#include "tg_tools_bridge.h"
#include "tg_label_doc.h"
#include "tg_field_turns.h"
#include "tg_label_view.h"
#include "tg_view.h"
#include "tg_view_periphery.h"
#include "tg_print_driver.h"
#include "tg_units.h"
#include "tg_values_model.h"
#include "tg_picture_files.h"
#include "tg_view_art.h"
#include "tg_view_driver.h"

namespace tagdesk {

// The slot choice learns the open label's printer from the label model.
class ModelLabelPrinter : public tg::LabelPrinterSource {
public:
    tg::LabelPrinterInfo CurrentLabel() override;
};

// A label read from a file takes its printer slot from the shell's slot
// choice unless a printer was chosen explicitly, its printer becomes the
// bound driver and its sizes go to it; the sheet printer's batch keys are
// emptied before it is read.
class ShellPrinterChoice : public tg::FilesPrint {
public:
    void SelectLabelPrinter() override;
    void SendLabelSizesToDriver() override;
    void ClearBatchKeys() override;
    bool PrinterChosenExplicitly() override;
    void ResetPrinterChoice() override;
    void SelectPrinterForLabel() override;
    void RefreshPrinterSelection() override;
    // The label writer walks the table in design order.
    bool TableInPrintOrder() override;
    void SortFields(bool designOrder) override;
};

// After a label is read, the value engine loads its global counters and
// refreshes the label's variable fields.
class ValueEngineContent : public tg::FilesContent {
public:
    void LoadCounters() override;
    void RefreshAfterLoad() override;
    void InitDataMatrixParams(tg::KindData& dataMatrix, HGLOBAL data) override;
    void RefreshBarcodeOnLoad(tg::FieldRecord& rec) override;
    void SetHibcVariableParts(int index, std::uint8_t flags, std::uint8_t eanUcc) override;
};

// The label redraw after a source change refreshes the variable fields.
class ValueEngineRefresh : public tg::FieldRefreshPort {
public:
    void RefreshVariableFieldsForced(int printing) override;
};

// The refresh's messages: language texts and boxes owned by the main window.
class ShellRefreshReports : public tg::RefreshShell {
public:
    std::string Text(int number) override;
    int ShowMessageBox(const std::string& text, const std::string& title, UINT flags) override;
    bool MainWindowMinimised() override;
    void Beep() override;
    void FieldProblem(int index, const std::string& what) override;
};

// The refresh's barcode work follows the barcode type rules.
class PrintBarcodeLayout : public tg::BarcodeLayout {
public:
    void SetCurrentBarcode(const tg::KindData& kd) override;
    int DrawingType(int barType) override;
    int CalcBarcodeWidth(const tg::KindData& kd, const std::string& content, int rotation) override;
    int BarcodeContentLength(int barType, const std::string& mask, int options) override;
    char CalcCheckDigit(int barType, int flags, const std::string& content) override;
    int BarTypeFlags(const tg::KindData& kd) override;
    void PadBarcodeContent(std::string& content, int drawingType, int fixedLength, int typeFlags,
                           const std::string& mask) override;

private:
    tg::KindData current_{};
};

// The view's renderers ask the bound driver through the print engine.
class BoundViewDriver : public tg::ViewDriver {
public:
    int Query(tg::PtrWord value, int code) override;
    std::uint32_t Capabilities() override;
    int ActualToPrinter(RECT* out, const RECT* in) override;
    int PrinterToActual(RECT* out, const RECT* in) override;
    void AnnounceField(const std::uint8_t* kindData) override;
    const std::uint8_t* AnnouncedField() override;
    int DrawingType(int type) override;
    void SendFieldPrintSide(int index) override;
};

// Symbol sizes for the refresh of variable fields, from the encoders the
// start-up loaded.
class EncoderSymbolSizes : public SymbolFieldRules {
public:
    bool SymbolSize(const tg::FieldRecord& record, const std::string& data, SIZE& size) override;
    bool MaxiCodeSize(const tg::FieldRecord& record, const std::string& postalCode, int country, int serviceClass,
                      const std::string& data, SIZE& size) override;
};

// The label view asks the bound driver through the call shims.
class PrintViewDriver : public tgview::ViewDriver {
public:
    int Query(tg::PtrWord value, int code) override;
    std::uint32_t Capabilities() override;
    int PrintMaxWidth() override;
    int PrintMaxHeight() override;
    void PrinterToActual(RECT* out, const RECT* in) override;
    void PrintOrigin(int lines, int rotation, const RECT* rect, LONG* x, LONG* y) override;
    HFONT FieldFont(HDC hdc, int font, int width, int height, int style, int rotation, int spacing) override;
    void SetFieldPrintSide(const tg::FieldRecord& record) override;
};

// The view's frame port; print mode paints through the view's bitmaps.
class TagdeskViewPort : public tgview::PeripheryViewPort {
public:
    void PaintPrintModeView(HDC hdc) override;
    // The picture reader Imagrel, the dither library and the TWAIN
    // library, each when it is there.
    void LoadPictureLibraries() override;
    void UnloadPictureLibraries() override;

private:
    HMODULE twain_ = nullptr;
};

// The label files' view services: the label turned upright around a save
// and its colour pictures made and stored through the view's packed DIBs.
class LabelFilesView : public tgview::TurningFilesView {
public:
    HBITMAP BitmapFromPackedDib(const std::vector<std::uint8_t>& dib, HPALETTE* palette) override {
        return pictures_.BitmapFromPackedDib(dib, palette);
    }
    bool PackedDibFromBitmap(HBITMAP bitmap, HPALETTE palette, std::vector<std::uint8_t>& dib) override {
        return pictures_.PackedDibFromBitmap(bitmap, palette, dib);
    }

private:
    tg::ViewPictureFiles pictures_;
};

class Composition {
public:
    Composition();   // installs every seam
    ~Composition();  // unbinds the driver, then every seam
    Composition(const Composition&) = delete;
    Composition& operator=(const Composition&) = delete;

private:
    TagdeskPrintServices print_;
    CancelWindowPrintHost printHost_;
    tg::ModelFieldTable fieldTable_;
    tg::ValueEngineFormulas formulas_;
    ModelLabelPrinter labelPrinter_;
    ShellPrinterChoice printerChoice_;
    ValueEngineContent content_;
    ShellModelServices modelShell_;
    ShellFilesServices filesShell_;
    ShellDialogServices dialogShell_;
    CommandServerLinks serverLinks_;
    LanguageFileTexts languageTexts_;
    ShellValueSettings valueSettings_;
    ModelLogFields logFields_;
    ShellCounterFileReport counterReport_;
    ShellCounterServices counterServices_;
    ShellRefreshReports refreshShell_;
    EngineReferenceServices references_;
    RefreshingTemplateFields templateFields_;
    PrintBarcodeLayout barcodeLayout_;
    tg::OwnToolbarItems toolbars_;
    BoundViewDriver bitmapsDriver_;
    EncoderSymbolSizes symbolSizes_;
    PrintViewDriver viewDriver_;
    tgview::LabelView view_;
    tg::BitmapFieldArt fieldArt_;
    tgview::TurnedTextPainter freeTexts_;
    tg::ViewTextBitmapPainter textBitmaps_;
    TagdeskViewPort viewPort_;
    LabelFilesView labelFiles_;  // the label files' view services
    tgview::TurningModelServices modelView_;  // in place of the view's own model services
    BarcodeFieldDialogs barcodeDialogs_{&symbolFieldDialogs_};  // passes other kinds on
    SymbolFieldDialogs symbolFieldDialogs_{&sheetDialogs_};
    FieldSheetDialogs sheetDialogs_{&textFieldDialogs_};
    ServerSheetDatabase sheetDatabase_;
    tgview::PictureFieldDialogs pictureDialogs_{&barcodeDialogs_};
    ShellBarcodeDialogHost barcodeDialogHost_;
    EnginePrintRun printRun_;
    ShellPrintRunShell printRunShell_;
    ViewPrintBitmaps printBitmaps_;
    TagdeskCommandServer commandServer_;
    ValueEngineRefresh refreshPort_;
    ShellTextDialogs textDialogShell_;
    TextFieldDialogs textFieldDialogs_;
    TextDialogLayout textLayout_;
    FrameSetupSheet setupSheet_;
    CancelWindowPrintPort setupPort_;
    ShellDataEntry dataEntry_;
    tg::StructuredElementEntries structuredEntries_;
    ShellSettingsView settingsView_;
    EngineCounterInfo counterInfo_;
};

}  // namespace tagdesk
