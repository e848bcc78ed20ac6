/*
 * Connects the print engine's run with the shell: one class starts the run, one answers its
 * questions and takes its reports, and one gives the shell access to the run's cancel window, data
 * entry panel and sheet printing. Options go to the run as a snapshot made by Settings(), and the
 * remote flags come back through StoreRemoteFlags(). Both sides share the application state and
 * the run state, whose two printing flags decide whether the label may be analysed anew. Refusals
 * and failures reach the user as message boxes owned by the main window.
 */
#include "print_run_seams.h"

#include <string>

#include "tg_app_state.h"
#include "tg_barcode_rules.h"
#include "tg_counters.h"
#include "tg_data_entry.h"
#include "tg_label_doc.h"
#include "tg_lang.h"
#include "tg_main_window.h"
#include "tg_model.h"
#include "tg_print_log.h"
#include "tg_settings.h"
#include "tg_shell_ports.h"
#include "tg_shell_state.h"
#include "tg_text_ids.h"

namespace tagdesk {

// The label settings arrive by value, so the caller's own record cannot change through this call.
void EnginePrintRun::PrintLabels(const char* port, const char* labelName, tg::LabelSettings settings,
                                 int charTable, const char* parameters) {
    tgprint::PrintLabels(port, labelName, settings, charTable, parameters);
}

// The result is a copy: an option changed in the application after this call reaches the run only
// when it asks again.
tgprint::PrintRunSettings ShellPrintRunShell::Settings() {
    const tg::AppState& app = tg::App();
    const tg::PrintOptions& p = app.print;
    tgprint::PrintRunSettings s;
    s.quantity = static_cast<std::int32_t>(p.copies);
    s.skipCount = static_cast<std::int32_t>(p.labelsToSkip);
    s.blankAfterJob = static_cast<std::int16_t>(p.blankLabels);
    s.cutInterval = static_cast<std::int16_t>(p.cutAfterNumber);
    s.cutAtEnd = app.endOfJob != 0;
    s.printToFile = p.printToFile != 0;
    s.appendToFile = p.appendToFile != 0;
    s.remoteRequest = app.outsideRequest != 0;
    s.remoteNewOutput = app.remoteNewOutput != 0;
    s.portChanged = app.remotePortChanged != 0;
    s.labelReopened = app.remoteLabelReopened != 0;
    s.noSameCount = static_cast<std::int32_t>(app.noSameCount);
    s.testPrint = app.testPrint != 0;
    s.keepCancel = app.keepCancel != 0;
    s.printStatusMode = static_cast<int>(app.printStatusClickProperty);
    // The job counts as the last slot when it is marked so or when no printer mask is set: lastJob
    // 0 with printerMask 0 gives true, lastJob 0 with printerMask 2 gives false.
    s.lastSlot = p.lastJob != 0 || !p.printerMask;
    return s;
}

// Only these three flags go back to the application; changes the run makes to other members of its
// settings stay with the run.
void ShellPrintRunShell::StoreRemoteFlags(const tgprint::PrintRunSettings& s) {
    tg::AppState& app = tg::App();
    app.remoteNewOutput = s.remoteNewOutput ? 1 : 0;
    app.remotePortChanged = s.portChanged ? 1 : 0;
    app.remoteLabelReopened = s.labelReopened ? 1 : 0;
}
void ShellPrintRunShell::CountPrintedLabels(int labels) {
    // The count is cast to unsigned, so a negative one must be kept out: -1 would be added as
    // 4294967295.
    if (labels > 0) tg::App().printedLabelCount += static_cast<std::uint32_t>(labels);
}
// This is the shell's cancel flag among the print options. The run state has a cancel flag of its
// own, which JobCancelled() and ClearCancelFlags() change.
void ShellPrintRunShell::SetCancelled(bool on) { tg::App().print.cancel = on ? 1 : 0; }
HWND ShellPrintRunShell::MainWindow() { return tg::App().mainWindow; }

void ShellPrintRunShell::TurnLabelOrientationInverse() {
    tg::AppState& app = tg::App();
    tg::Ports().view->TurnLabelOrientationInverse(0);
    // The view's rotation is read only after the view has turned the label. Rotations 1 and 5 give
    // 1, rotations 0 and 4 give 0.
    app.outputOrientation = app.viewRotation % 4 != 0 ? 1 : 0;
}

void ShellPrintRunShell::TurnLabelOrientation() {
    tg::Ports().view->TurnLabelOrientation(0);
    tg::App().outputOrientation = 0;
}
bool ShellPrintRunShell::InPrintMode() { return tg::App().mode == tg::kModePrint; }
// The model's flag is the one the save question reads: values written while
// a job prints set it.
bool ShellPrintRunShell::LabelChanged() { return tg::App().labelChanged != 0 || tg::Model().labelChanged; }
void ShellPrintRunShell::SetLabelChanged(bool on) { tg::SetLabelChanged(on); }
void ShellPrintRunShell::LogPrint(int quantity, const char* label, const char* output, int width, int length) {
    const tg::LabelSettings& s = tg::Model().settings;
    // The name may fill its array without a terminator, so its length is bounded before the string
    // is made.
    const std::string driver(s.driverName, strnlen(s.driverName, sizeof s.driverName));
    tg::LogPrint(quantity, label, driver.c_str(), output, width, length);
}
void ShellPrintRunShell::ReportAppendFailure(const char* target, const char* kept) {
    const std::string text =
        std::string("The print output could not be added to ") + target + ". It is kept in " + kept + ".";
    // MessageBoxA returns only when the user has closed the box, so the caller waits here.
    MessageBoxA(tg::App().mainWindow, text.c_str(), tg::MessageText(tg::IDS_NOTE), MB_OK | MB_ICONEXCLAMATION);
}
// The run's quantity is not looked at: the counters are stored whatever number was printed.
void ShellPrintRunShell::RunFinished(int) { tg::StoreCountersToFile(); }
void ShellPrintRunShell::RewriteLabelFile() {
    // The open document's own name: a label opened by File > Open or by
    // another program's LABEL has one as much as a command-line label.
    const tg::LabelDoc& doc = tg::Doc();
    const std::string& name = doc.fileName;
    // A document without a file of its own is not written, and its changed mark stays.
    if (name.empty() || doc.untitled) return;
    // The file may have been moved or deleted since it was opened, so the writer is told whether
    // it replaces a file or makes a new one.
    const bool existed = GetFileAttributesA(name.c_str()) != INVALID_FILE_ATTRIBUTES;
    // The changed mark falls only when the writer returns 1; after any other result the label
    // still counts as changed.
    if (tg::WriteLabelFileLocked(name.c_str(), existed ? tg::kSaveExisting : tg::kSaveNew) == 1)
        tg::App().labelChanged = 0;
}

bool ShellPrintRunShell::BarcodeContentPrintable(int barType, const std::string& content, int options) {
    // The type is translated twice, to the driver's type and then to the library's code.
    // BarcodeTextToOem() takes the same path, so both work by the same code for a given type.
    return tg::ValidateBarcodeContent(tg::BarLibraryCode(tg::BarTypeToDriverType(barType)), content, options);
}

std::string ShellPrintRunShell::BarcodeTextToOem(int barType, const std::string& text) {
    return tg::BarcodeTextToOem(tg::BarLibraryCode(tg::BarTypeToDriverType(barType)), text);
}

void ShellPrintRunShell::ReportRefusedBarcode(const std::string& fieldName) {
    const std::string text = "The barcode field " + fieldName +
                             " holds a content its barcode type cannot print. Nothing more of this job is printed.";
    MessageBoxA(tg::App().mainWindow, text.c_str(), tg::MessageText(tg::IDS_NOTE), MB_OK | MB_ICONEXCLAMATION);
}

void ShellPrintRunShell::ReportDriverRefusal(const std::string& output) {
    const std::string text = "The printer driver did not accept the print job for " + output +
                             ": its labels may be missing or incomplete. Printing has stopped.";
    MessageBoxA(tg::App().mainWindow, text.c_str(), tg::MessageText(tg::IDS_NOTE), MB_OK | MB_ICONEXCLAMATION);
}

void ShellPrintRunShell::ReportSsccOverflow() {
    const char* text = "The SSCC serial number has grown beyond its length: no further SSCC can be numbered. "
                       "Printing has stopped; set a new serial number in the SSCC settings.";
    MessageBoxA(tg::App().mainWindow, text, tg::MessageText(tg::IDS_NOTE), MB_OK | MB_ICONEXCLAMATION);
}

void ShellPrintRunShell::ReportUnprintableFields(const std::string& names) {
    const std::string text = "These fields cannot be written by this printer and are left out of the labels: " + names + ".";
    MessageBoxA(tg::App().mainWindow, text.c_str(), tg::MessageText(tg::IDS_NOTE), MB_OK | MB_ICONEXCLAMATION);
}

std::string ShellPrintRunShell::Text(int number) { return tg::LangStringOrDefault(number, ""); }
// Asking is not free of effects: the call also moves the schedule in the label's ini file on, so
// it should be made once per decision.
bool ShellPrintRunShell::CounterResetDue() { return tg::SaveNextResetTime(tg::LabelIniPath().c_str()) != 0; }
void ShellPrintRunShell::LocaliseDialog(HWND) {}

HWND CancelWindowPrintPort::PrintCancelWindow() {
    HWND window = tgprint::RunState().cancelWindow;
    // The stored handle can outlive its window, so a handle Windows no longer knows is answered as
    // no window.
    return window && IsWindow(window) ? window : nullptr;
}
void CancelWindowPrintPort::DestroyPrintCancelWindow() { tgprint::DestroyPrintCancelWindow(); }
void CancelWindowPrintPort::ClosePrintCancelWindow(HWND window) { tgprint::ClosePrintCancelWindow(window); }
void CancelWindowPrintPort::CancelPrintRun() { tgprint::CancelPrintRun(); }
HWND CancelWindowPrintPort::CreateDataEntryPanel(HWND main) { return tgprint::CreateDataEntryPanel(main); }
void CancelWindowPrintPort::LayoutDataEntryPanel() { tgprint::LayoutDataEntryPanel(); }
// Before the panel goes, the fields get their own values back.
void CancelWindowPrintPort::RebuildDataEntryWindows() { tgprint::CloseDataEntryPanel(); }
int CancelWindowPrintPort::CollectDataEntryValues() { return tgprint::CollectDataEntryValues(); }
bool CancelWindowPrintPort::HasPromptedFields() { return tgprint::HasPromptedFields() != 0; }
void CancelWindowPrintPort::ShowFieldValuesInEntries() { tgprint::ShowFieldValuesInEntries(); }
void CancelWindowPrintPort::SheetPrintTimerTick(HWND main) { tgprint::SheetPrintTimerTick(main); }
void CancelWindowPrintPort::SheetPrintFlushNow(HWND main) { tgprint::SheetPrintFlushNow(main); }
void CancelWindowPrintPort::SheetPrintFreePage() { tgprint::SheetPrintFreePage(); }
bool CancelWindowPrintPort::LabelHasDatabaseFields() {
    tgprint::PrintRunState& run = tgprint::RunState();
    // A running job keeps the analysis it printed by, and its driver the
    // print sides it was sent.
    if (run.printing || tg::App().printing) return run.analysis.links;
    // The analysis walks the table at the address the model last handed out.
    tg::FieldTableAddress();
    // This overwrites the analysis in the run state, which is why it must not be reached while a
    // job prints.
    tgprint::AnalyseLabelForPrint(tg::Model().settings, 1);
    return run.analysis.links;
}
void ShellPrintRunShell::MarkPrintRequest() { tg::MarkPrintRequest(); }
void ShellPrintRunShell::SheetJobRunning(bool on) {
    // Only a flush outside a run: a run's own printing flag stays as the run set it.
    tg::AppState& app = tg::App();
    // The member remembers that this object raised the flag, so only its own raise is taken back.
    // With printing at 0, on sets both and off clears both. With printing already at 1, on changes
    // nothing, and the later off finds the member false and leaves the run's flag at 1. Calls do
    // not nest: after two calls with on, one off clears the flag.
    if (on && !app.printing) {
        app.printing = 1;
        sheetJobPrinting_ = true;
    } else if (!on && sheetJobPrinting_) {
        app.printing = 0;
        sheetJobPrinting_ = false;
    }
}

}  // namespace tagdesk
