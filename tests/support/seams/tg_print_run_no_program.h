// What the print run gets with no program installed around it: no settings
// beyond one label, nothing to turn, show or tell, and no bitmaps of the
// fields the driver cannot draw. The tests' fakes build on them, overriding
// only what they watch; a test installs them itself, as nothing in the
// program stands in for a missing one.
#pragma once
#include "tg_installed.h"
#include <string>

#include "tg_print_output.h"
#include "tg_print_run.h"

namespace tgprint {

class NoProgramBitmaps : public BitmapSource {
public:
    HBITMAP TextBitmap(const TextOutputRequest&) override { return nullptr; }
    HBITMAP BarcodeBitmap(const BarcodeOutputRequest&) override { return nullptr; }
    HBITMAP CircleBitmap(const RECT&, int, const tg::FieldRecord&) override { return nullptr; }
    HBITMAP SymbolBitmap(const tg::FieldRecord&, const RECT&) override { return nullptr; }
    HBITMAP MultiTextBitmap(tg::FieldRecord&, const RECT&) override { return nullptr; }
    int SeparationColour(int) override { return -1; }
    // Without encoders every symbol's data is taken as it is.
    bool SymbolFits(const tg::FieldRecord&, const std::string&, bool) override { return true; }
    int Pdf417DataColumns(const char*, int, int, int, int, int) override { return 0; }
};

class NoProgramRunShell : public PrintRunShell {
public:
    PrintRunSettings Settings() override { return {}; }
    void SetCancelled(bool) override {}
    void StoreRemoteFlags(const PrintRunSettings&) override {}
    void CountPrintedLabels(int) override {}
    HWND MainWindow() override { return nullptr; }
    bool InPrintMode() override { return false; }
    bool LabelChanged() override { return false; }
    void SetLabelChanged(bool) override {}
    void TurnLabelOrientationInverse() override {}
    void TurnLabelOrientation() override {}
    void LogPrint(int, const char*, const char*, int, int) override {}
    bool CounterResetDue() override { return false; }
    std::string Text(int) override { return {}; }
    void LocaliseDialog(HWND) override {}
    void ReportAppendFailure(const char*, const char*) override {}
    void RunFinished(int) override {}
    void RewriteLabelFile() override {}
    bool BarcodeContentPrintable(int, const std::string&, int) override { return true; }
    void ReportRefusedBarcode(const std::string&) override {}
    void ReportDriverRefusal(const std::string&) override {}
    void ReportUnprintableFields(const std::string&) override {}
    std::string BarcodeTextToOem(int, const std::string& text) override { return text; }
    void ReportSsccOverflow() override {}
    void MarkPrintRequest() override {}
    void SheetJobRunning(bool) override {}
};

// The print run's bases, installed for a test's life.
struct NoProgramPrintRun {
    tgtest::Installed<NoProgramBitmaps, &SetBitmapSource> bitmaps;
    tgtest::Installed<NoProgramRunShell, &SetPrintRunShell> shell;
};

}  // namespace tgprint
