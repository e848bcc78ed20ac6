// What the label files get with no program installed around them: no
// messages, texts or caption, no edit password, no view to turn or repaint,
// stored face names taken as they are ("Arial" for none), no printer to
// choose and no value engine to refresh. The tests' fakes build on them,
// overriding only what they watch; a test installs them itself, as nothing in
// the program stands in for a missing one.
#pragma once
#include "tg_installed.h"
#include "tg_label_doc.h"

namespace tg {

class NoProgramFilesShell : public FilesShell {
public:
    int ShowMessage(int, const char*, UINT) override { return IDOK; }
    void Beep() override {}
    std::string LoadText(int) override { return {}; }
    void SetCaption(const char*) override {}
    std::string CurrentCaption() override { return {}; }
    bool EditPasswordGiven() override { return true; }
    void DestroyPrintModeWindows() override {}
};

class NoProgramFilesView : public FilesView {
public:
    void TurnLabelUpright() override {}
    void TurnLabelBack() override {}
    void RecalcView() override {}
    void Repaint() override {}
    void GrowTextFieldToText(int) override {}
    void RotateTextFree(int) override {}
    HBITMAP RotateBitmap(HBITMAP, int, HPALETTE) override { return nullptr; }
    bool MatchFontName(const char* stored, std::string& face) override {
        face = *stored ? stored : "Arial";
        return true;
    }
    bool FontNameHash(const char*, std::uint8_t&) override { return false; }
    void ShowFieldStatus() override {}
    int WhiteColorIndex() override { return 0; }
};

class NoProgramFilesPrint : public FilesPrint {
public:
    void SelectLabelPrinter() override {}
    bool PrinterChosenExplicitly() override { return false; }
    void ResetPrinterChoice() override {}
    void SelectPrinterForLabel() override {}
    void RefreshPrinterSelection() override {}
    void SendLabelSizesToDriver() override {}
    void ClearBatchKeys() override {}
    bool TableInPrintOrder() override { return false; }
    void SortFields(bool) override {}
};

class NoProgramFilesContent : public FilesContent {
public:
    void LoadCounters() override {}
    void RefreshAfterLoad() override {}
    void InitDataMatrixParams(KindData&, HGLOBAL) override {}
    void SetHibcVariableParts(int, std::uint8_t, std::uint8_t) override {}
    void RefreshBarcodeOnLoad(FieldRecord&) override {}
};

// The label files' bases, installed for a test's life.
struct NoProgramFiles {
    tgtest::Installed<NoProgramFilesShell, &SetFilesShell> shell;
    tgtest::Installed<NoProgramFilesView, &SetFilesView> view;
    tgtest::Installed<NoProgramFilesPrint, &SetFilesPrint> print;
    tgtest::Installed<NoProgramFilesContent, &SetFilesContent> content;
};

}  // namespace tg
