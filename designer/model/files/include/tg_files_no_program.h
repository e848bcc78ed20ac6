// What the label files get with no program installed around them: no
// messages, texts or caption, no edit password, no view to turn or repaint,
// stored face names taken as they are ("Arial" for none), no printer to
// choose and no value engine to refresh. The files fall back on them, and
// tests build their fakes on them, overriding only what they watch; the
// program's own classes derive from the interfaces, so they must answer
// every call.
#pragma once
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

}  // namespace tg
