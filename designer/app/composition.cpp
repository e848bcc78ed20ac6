#include "composition.h"

#include <cstring>

#include "tg_app_state.h"
#include "tg_counters.h"
#include "tg_dialog_services.h"
#include "tg_file_commands.h"
#include "tg_print_job.h"
#include "tg_model.h"
#include "tg_print_log.h"
#include "tg_value_dialogs.h"
#include "tg_router.h"
#include "tg_shell_ports.h"

namespace tagdesk {

tg::LabelPrinterInfo ModelLabelPrinter::CurrentLabel() {
    const tg::LabelSettings& s = tg::Model().settings;
    tg::LabelPrinterInfo info;
    info.labelOpen = tg::Doc().labelOpen;
    info.driverName.assign(s.driverName, strnlen(s.driverName, sizeof s.driverName));
    info.storedSlot = s.printerIndex;
    return info;
}

bool ShellPrinterChoice::PrinterChosenExplicitly() { return tg::App().print.explicitChoice != 0; }
// Slot 0 also means "not chosen yet": the label's own printer is looked for anew.
void ShellPrinterChoice::ResetPrinterChoice() { tg::App().print.currentSlot = 0; }
void ShellPrinterChoice::SelectPrinterForLabel() { tg::SelectPrinterForLabel(); }
void ShellPrinterChoice::RefreshPrinterSelection() { tg::RefreshPrinterSelection(); }
bool ShellPrinterChoice::TableInPrintOrder() { return tg::App().numbered && !tg::App().designOrder; }
void ShellPrinterChoice::SortFields(bool designOrder) {
    if (designOrder) tg::SortFieldsToDesignOrder();
    else tg::SortFieldsToPrintOrder();
}

void ValueEngineContent::LoadCounters() { tg::LoadCountersFromFile(); }
void ValueEngineContent::RefreshAfterLoad() { tg::RefreshAfterOpen(); }

void ValueEngineRefresh::RefreshVariableFieldsForced(int printing) { tg::RefreshVariableFieldsForced(printing); }

int PrintBarcodeLayout::DrawingType(int barType) { return tgprint::BarTypeToDriverType(barType); }

Composition::Composition() {
    tgprint::SetPrintHost(&printHost_);
    // One print seam for everyone who asks the driver.
    tg::SetModelPrint(&print_);
    tg::SetUnitsPrintServices(&print_);
    tg::SetDialogPrint(&print_);
    // The value engine works on the model's table; the model's formulas are the value engine's.
    tg::SetFieldTable(&fieldTable_);
    tg::SetModelFormulas(&formulas_);
    tg::SetLabelPrinterSource(&labelPrinter_);
    tg::SetFilesPrint(&printerChoice_);
    tg::SetFilesContent(&content_);
    // The shell is the neighbour of the model, the label files, the dialogs
    // and the value engine: its message box, texts, caption and settings.
    tg::SetModelShell(&modelShell_);
    tg::SetFilesShell(&filesShell_);
    tg::SetDialogShell(&dialogShell_);
    tg::SetDateSettingsSource({"", "", &languageTexts_});
    tg::SetValueSettings(&valueSettings_);
    tg::SetLogFieldSource(&logFields_);
    tg::SetCounterFileReport(&counterReport_);
    tg::SetCounterFieldServices(&counterServices_);
    // The variable-field refresh: its messages and the barcode drawing types.
    tg::SetRefreshShell(&refreshShell_);
    tg::SetBarcodeLayout(&barcodeLayout_);
    // The frame around the file commands; the print run keeps its default
    // until the print engine is built.
    tg::SetFileCommandShell(&tg::FrameFileCommands());
    // The shell's button calls reach the Tools toolbars and the own ones.
    tg::SetToolbarItems(&toolbars_);
    // The command server: DDE service and pipe, started and stopped by the shell.
    tg::ShellPorts ports = tg::Ports();
    ports.server = &commandServer_;
    ports.refresh = &refreshPort_;
    tg::SetShellPorts(ports);
}

Composition::~Composition() {
    // The driver may call back until it is unloaded: the host outlives it.
    tgprint::UnloadPrinterDriver();
    tg::SetToolbarItems(nullptr);
    tg::ShellPorts ports = tg::Ports();
    ports.server = nullptr;
    ports.refresh = nullptr;
    tg::SetShellPorts(ports);
    tg::SetFileCommandShell(nullptr);
    tg::SetBarcodeLayout(nullptr);
    tg::SetRefreshShell(nullptr);
    tg::SetCounterFieldServices(nullptr);
    tg::SetCounterFileReport(nullptr);
    tg::SetLogFieldSource(nullptr);
    tg::SetValueSettings(nullptr);
    tg::SetDateSettingsSource({});
    tg::SetDialogShell(nullptr);
    tg::SetFilesShell(nullptr);
    tg::SetModelShell(nullptr);
    tg::SetFilesContent(nullptr);
    tg::SetFilesPrint(nullptr);
    tg::SetLabelPrinterSource(nullptr);
    tg::SetModelFormulas(nullptr);
    tg::SetFieldTable(nullptr);
    tg::SetDialogPrint(nullptr);
    tg::SetUnitsPrintServices(nullptr);
    tg::SetModelPrint(nullptr);
    tgprint::SetPrintHost(nullptr);
}

}  // namespace tagdesk
