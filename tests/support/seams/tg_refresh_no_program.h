// What the variable-field refresh gets with no program installed around it:
// no database links, a print run that has printed nothing and forms no
// counters, nothing shown but a beep, barcodes of unknown width and symbols
// of unknown size, and stripe tracks that are not kept. The tests' fakes
// build on them, overriding only what they watch; a test installs them
// itself, as nothing in the program stands in for a missing one.
#pragma once
#include "tg_installed.h"
#include "tg_refresh.h"

namespace tg {

class NoProgramDataLinks : public DataLinks {
public:
    bool OpenPrintLinks() override { return false; }
    bool LinkOpen(int) override { return false; }
    bool GotoTop() override { return false; }
    int Execute(int, const char*) override { return kDbUnknownLink; }
    int Request(int, const char*, std::string& out, int) override {
        out.clear();
        return kDbUnknownLink;
    }
    void FetchPrintLinks() override {}
    void ClosePrintLinks() override {}
};

class NoProgramRefreshPrint : public RefreshPrintRun {
public:
    void UpdateCounterFields() override {}
    int CurrentLabelNumber() override { return 0; }
    bool DbErrorsSuppressed() override { return false; }
    void DbErrorShown() override {}
};

class NoProgramRefreshShell : public RefreshShell {
public:
    int ShowMessageBox(const std::string&, const std::string&, UINT) override { return IDOK; }
    bool MainWindowMinimised() override { return false; }
    void Beep() override { MessageBeep(0); }
    void FieldProblem(int, const std::string&) override {}
};

class NoProgramBarcodeLayout : public BarcodeLayout {
public:
    void SetCurrentBarcode(const KindData&) override {}
    int DrawingType(int barType) override { return barType; }
    int CalcBarcodeWidth(const KindData&, const std::string&, int) override { return 0; }
    int BarcodeContentLength(int, const std::string&, int) override { return 0; }
    char CalcCheckDigit(int, int, const std::string&) override { return 0; }
    int BarTypeFlags(const KindData&) override { return 0; }
    void PadBarcodeContent(std::string&, int, int, int, const std::string&) override {}
};

class NoProgramSymbolFields : public SymbolFields {
public:
    bool SymbolSize(const FieldRecord&, const std::string&, SIZE&) override { return false; }
    bool MaxiCodeSize(const FieldRecord&, const std::string&, int, int, const std::string&, SIZE&) override {
        return false;
    }
    void ApplyAiCheckDigits(std::string&) override {}
    std::string ResolveMagstripeSource(int, const std::string&) override { return {}; }
    std::string GetMagstripeTrack(std::uint32_t, int) override { return {}; }
    void SetMagstripeTrack(std::uint32_t&, const std::string&, int) override {}
};

// The refresh's bases, installed for a test's life.
struct NoProgramRefresh {
    tgtest::Installed<NoProgramDataLinks, &SetDataLinks> links;
    tgtest::Installed<NoProgramRefreshPrint, &SetRefreshPrintRun> print;
    tgtest::Installed<NoProgramRefreshShell, &SetRefreshShell> shell;
    tgtest::Installed<NoProgramBarcodeLayout, &SetBarcodeLayout> barcodes;
    tgtest::Installed<NoProgramSymbolFields, &SetSymbolFields> symbols;
};

}  // namespace tg
