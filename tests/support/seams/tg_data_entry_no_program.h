// What the data entry panel gets with no program around it: no main window or
// view, the stock dialog font, the format characters of the value engine, no
// print job, No for a question and no check digit rules; and no element
// boxes, so a structured field has no entry of its own. The tests' fakes
// build on them, overriding only what they watch; a test installs them
// itself, as nothing in the program stands in for a missing one.
#pragma once
#include "tg_installed.h"
#include <windows.h>

#include <string>

#include "tg_data_entry.h"
#include "tg_format_chars.h"

namespace tgprint {

class NoProgramDataEntryShell : public DataEntryShell {
public:
    HINSTANCE Instance() override { return GetModuleHandleA(nullptr); }
    HWND MainWindow() override { return nullptr; }
    RECT ViewClientRect() override { return RECT{0, 0, 0, 0}; }
    HFONT PanelFont() override { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }
    bool IsFormatCharOrQuote(int c) override {
        if (c == '\'') return true;
        const tg::FormatChars f = tg::GetFormatChars();
        const char ch = static_cast<char>(c);
        return ch == f.acceptAll || ch == f.alphaNum || ch == f.upperCase || ch == f.signedDigit || ch == f.digit;
    }
    int ViewRotation() override { return 0; }
    void TurnLabelQuarter() override {}
    void LabelTurnsDone() override {}
    void RecalcView() override {}
    void InvertFieldOnView(const RECT&) override {}
    void InvalidateFieldRect(const RECT&) override {}
    void ShowFieldStatus(int) override {}
    bool PrintJobRunning() override { return false; }
    unsigned PrintCount() override { return 0; }
    bool PrintAskedByOtherProgram() override { return false; }
    void RedrawLabelContents() override {}
    void EntryWindowsActive(bool) override {}
    int AskYesNo(HWND, int, int) override { return IDNO; }
    bool WrongCheckDigit(int, int, int, const std::string&) override { return false; }
    bool CorrectCheckDigit(int, int, std::string&) override { return false; }
};

class NoProgramStructuredEntries : public StructuredEntries {
public:
    void BuildEntryTable() override {}
    bool HasVariableParts(int) override { return false; }
    void ElementWidths(int, int*, int*) override {}
    int CreateEntryControls(int, HWND, int, int, int, int*) override { return 0; }
    void PaintCaptions(int, HDC, int*, int) override {}
    bool NextEntryControl(int, HWND, int*, bool*) override { return false; }
    int FirstEntryControl(int) override { return 0; }
    bool OwnsControl(int, int*) override { return false; }
    bool StoreEntry(int) override { return true; }
    bool StoreFieldEntries(int) override { return true; }
    void ShowFieldValues(int) override {}
    void FreeEntryTable() override {}
    void RefreshCodablockParams() override {}
};

// The data entry panel's bases, installed for a test's life.
struct NoProgramDataEntry {
    tgtest::Installed<NoProgramDataEntryShell, &SetDataEntryShell> shell;
    tgtest::Installed<NoProgramStructuredEntries, &SetStructuredEntries> structured;
};

}  // namespace tgprint
