// Tagdesk's composition root: the one place that owns the objects behind
// every seam of the designer and installs them into the libraries that ask.
// Seams without a real neighbour yet keep their libraries' defaults.
#pragma once
#include "print_host.h"
#include "command_host.h"
#include "dialog_seams.h"
#include "shell_seams.h"
#include "tg_refresh.h"
#include "tg_tools_bridge.h"
#include "tg_label_doc.h"
#include "tg_print_driver.h"
#include "tg_units.h"
#include "tg_values_model.h"

namespace tagdesk {

// The slot choice learns the open label's printer from the label model.
class ModelLabelPrinter : public tg::LabelPrinterSource {
public:
    tg::LabelPrinterInfo CurrentLabel() override;
};

// A label read from a file takes its printer slot from the shell's slot
// choice unless a printer was chosen explicitly.
class ShellPrinterChoice : public tg::FilesPrint {
public:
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
    void FieldProblem(int index, const std::string& what) override;
};

// Barcode drawing types as the bound driver takes them.
class PrintBarcodeLayout : public tg::BarcodeLayout {
public:
    int DrawingType(int barType) override;
};

class Composition {
public:
    Composition();   // installs every seam
    ~Composition();  // unbinds the driver, then every seam
    Composition(const Composition&) = delete;
    Composition& operator=(const Composition&) = delete;

private:
    tgprint::BoundDriverServices print_;
    TagdeskPrintHost printHost_;
    tg::ModelFieldTable fieldTable_;
    tg::ValueEngineFormulas formulas_;
    ModelLabelPrinter labelPrinter_;
    ShellPrinterChoice printerChoice_;
    ValueEngineContent content_;
    ShellModelServices modelShell_;
    ShellFilesServices filesShell_;
    ShellDialogServices dialogShell_;
    LanguageFileTexts languageTexts_;
    ShellValueSettings valueSettings_;
    ModelLogFields logFields_;
    ShellCounterFileReport counterReport_;
    ShellCounterServices counterServices_;
    ShellRefreshReports refreshShell_;
    PrintBarcodeLayout barcodeLayout_;
    tg::OwnToolbarItems toolbars_;
    TagdeskCommandServer commandServer_;
    ValueEngineRefresh refreshPort_;
};

}  // namespace tagdesk
