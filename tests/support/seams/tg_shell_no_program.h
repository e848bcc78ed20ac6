// What the frame gets with no subsystem plugged into it: no label shown,
// nothing printed, no other program served. The tests' fakes build on them,
// overriding only what they watch; a test installs them itself, as nothing in
// the program stands in for a missing one.
#pragma once
#include <windows.h>

#include "tg_shell_ports.h"

namespace tg {

// The edit view around the label's frame with nothing behind it: no
// picture libraries, rulers, print-mode view, cursor marks, status window,
// turns, scrolling or field clipboard, and no visible corner for a new
// field. Base answers the frame's own calls (the view's tests put it
// around the view's frame port alone).
template <class Base>
class NoViewPeriphery : public Base {
public:
    static constexpr POINT kNewFieldPosition{50, 50};

    void LoadPictureLibraries() override {}
    void UnloadPictureLibraries() override {}
    void RecreateRulers() override {}
    void HideRulers() override {}
    void InvalidateRulers() override {}
    void SetRulerCornerText(const char*) override {}
    void PaintPrintModeView(HDC) override {}
    void SuspendCursorMarks() override {}
    void ResumeCursorMarks() override {}
    void UpdateFieldStatus(int) override {}
    void CloseFieldStatus() override {}
    void HideCursorMarks() override {}
    void TurnLabelQuarter(int) override {}
    void TurnLabelHalf(int) override {}
    void TurnLabelOrientationInverse(int) override {}
    void TurnLabelOrientation(int) override {}
    void RotateFieldQuarter(int) override {}
    void RotateSelectedFields(int) override {}
    int RotateFieldDialog(int) override { return 0; }
    void Scroll(HWND, bool, int, int) override {}
    void ScrollToFocusedField(int) override {}
    POINT NewFieldPosition(int, int) override { return kNewFieldPosition; }
    void FieldClipboardCommand(HWND, int, ViewPort::CommandSource) override {}
};

// No label: nothing painted or tracked, label units taken as pixels.
class NoViewFrame : public ViewPort {
public:
    void LoadFontTable() override {}
    void FreeFontTable() override {}
    void InitScrollSteps(HWND) override {}
    void InitTrackHandleSize() override {}
    void PaintLabelView(HWND, HDC, const RECT&) override {}
    void RecalcView() override {}
    void HideSelectionMarks() override {}
    void ShowSelectionMarks() override {}
    RECT LabelToDevice(const RECT& label) override { return label; }
    RECT DeviceToLabel(const RECT& device) override { return device; }
    POINT LabelStepToView(int dx, int dy) override { return POINT{dx, dy}; }
    void TrackFieldMove(HWND, int, POINT from, POINT to, RECT* tracked) override {
        OffsetRect(tracked, to.x - from.x, to.y - from.y);
    }
    bool TrackedFieldLabelRect(RECT*) override { return false; }
    void InvalidateFieldRect(const RECT&) override {}
    void RepaintMovedField(int, const RECT&, const RECT&) override {}
    void FieldMovedByKeys(int) override {}
    bool ConvertPictureToBitmap(int) override { return false; }
    void SetLabelMapping(HDC) override {}
    void CopyLabelPictureToClipboard(HDC, const RECT&, int) override {}
    void OnMouse(HWND, UINT, WPARAM, LPARAM) override {}
    void AlignSelectedFields(HWND, int) override {}
    void ClearSelection(HWND) override {}
};

class NoProgramViewPort : public NoViewPeriphery<NoViewFrame> {};

class NoProgramPrintRunPort : public PrintRunPort {
public:
    void SheetPrintTimerTick(HWND) override {}
    void SheetPrintFreePage() override {}
    HWND PrintCancelWindow() override { return nullptr; }
    void DestroyPrintCancelWindow() override {}
    void ClosePrintCancelWindow(HWND) override {}
    void CancelPrintRun() override {}
    void RebuildDataEntryWindows() override {}
    void LayoutDataEntryPanel() override {}
    HWND CreateDataEntryPanel(HWND) override { return nullptr; }
    int CollectDataEntryValues() override { return 0; }
    void ShowFieldValuesInEntries() override {}
    bool HasPromptedFields() override { return false; }
    void SheetPrintFlushNow(HWND) override {}
    INT_PTR RunSetupPropertySheet(HWND, int) override { return 0; }
    int InitSetupSheetFromLabel() override { return 0; }
    bool LabelHasDatabaseFields() override { return false; }
};

class NoProgramCommandServerPort : public CommandServerPort {
public:
    void Start() override {}
    void WindowCreated(HWND) override {}
    void Stop() override {}
    void CloseAllServerLinks() override {}
    void RequestItemOnMainThread(LPARAM) override {}
    void RunCommandOnMainThread(LPARAM) override {}
    int OpenServerLink(int) override { return -1; }
    int SendServerExecute(int, const char*) override { return -1; }
    int CloseServerLink(int) override { return -1; }
};

class NoProgramFieldRefreshPort : public FieldRefreshPort {
public:
    void RefreshVariableFieldsForced(int) override {}
};

}  // namespace tg
