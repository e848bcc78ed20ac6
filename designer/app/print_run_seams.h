// The print engine's run as Tagdesk starts it: the shell's print options
// read by the run, its cancel flag, and the view's turn of the label.
#pragma once
#include "setup_sheet_seams.h"
#include "tg_print_job.h"
#include "tg_print_run.h"

namespace tagdesk {

class EnginePrintRun : public tg::PrintRun {
public:
    void PrintLabels(const char* port, const char* labelName, tg::LabelSettings settings, int charTable,
                     const char* parameters) override;
};

class ShellPrintRunShell : public tgprint::PrintRunShell {
public:
    tgprint::PrintRunSettings Settings() override;
    void StoreRemoteFlags(const tgprint::PrintRunSettings& settings) override;
    void CountPrintedLabels(int labels) override;
    void SetCancelled(bool on) override;
    HWND MainWindow() override;
    bool InPrintMode() override;
    bool LabelChanged() override;
    void SetLabelChanged(bool on) override;
    // The view turns the label to its unturned orientation for a batch.
    void TurnLabelOrientationInverse() override;
    void TurnLabelOrientation() override;
    void LogPrint(int quantity, const char* label, const char* output, int width, int length) override;
    void ReportAppendFailure(const char* target, const char* kept) override;
    void RunFinished(int quantity) override;
    void RewriteLabelFile() override;
    bool BarcodeContentPrintable(int barType, const std::string& content, int options) override;
    std::string BarcodeTextToOem(int barType, const std::string& text) override;
    void ReportRefusedBarcode(const std::string& fieldName) override;
    void ReportDriverRefusal(const std::string& output) override;
    void ReportUnprintableFields(const std::string& names) override;
    void ReportSsccOverflow() override;
    std::string Text(int number) override;
    void MarkPrintRequest() override;
    void SheetJobRunning(bool on) override;
    // label.ini's counter reset schedule, moved on when it falls due.
    bool CounterResetDue() override;
    // Answered as nothing yet: the print-cancel window keeps its template's
    // texts.
    void LocaliseDialog(HWND dialog) override;

private:
    bool sheetJobPrinting_ = false;
};

// The shell's print port with the run's print-cancel window behind it: the
// message loop and the command server see the window the run shows.
class CancelWindowPrintPort : public SetupSheetPrintPort {
public:
    HWND PrintCancelWindow() override;
    void DestroyPrintCancelWindow() override;
    void ClosePrintCancelWindow(HWND window) override;
    void CancelPrintRun() override;
    // The data entry panel of print mode.
    HWND CreateDataEntryPanel(HWND main) override;
    void LayoutDataEntryPanel() override;
    void RebuildDataEntryWindows() override;
    int CollectDataEntryValues() override;
    bool HasPromptedFields() override;
    void ShowFieldValuesInEntries() override;
    // Sheets of several labels.
    void SheetPrintTimerTick(HWND main) override;
    void SheetPrintFlushNow(HWND main) override;
    void SheetPrintFreePage() override;
    // The print analysis of the open label found fields fed from database
    // links (what "make all fields fixed" undoes).
    bool LabelHasDatabaseFields() override;
};

}  // namespace tagdesk
