#include "tg_shell_ports.h"

namespace tg {

namespace {

// With no subsystem installed the frame shows no label, prints nothing and
// serves no other program.
class NoView final : public ViewPort {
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
class NoPrintRun final : public PrintRunPort {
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
class NoServer final : public CommandServerPort {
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
class NoRefresh final : public FieldRefreshPort {
    void RefreshVariableFieldsForced(int) override {}
};

NoView g_noView;
NoPrintRun g_noPrintRun;
NoServer g_noServer;
NoRefresh g_noRefresh;
ShellPorts g_ports{&g_noView, &g_noPrintRun, &g_noServer, &g_noRefresh};

}  // namespace

void SetShellPorts(const ShellPorts& ports) {
    g_ports.view = ports.view ? ports.view : &g_noView;
    g_ports.print = ports.print ? ports.print : &g_noPrintRun;
    g_ports.server = ports.server ? ports.server : &g_noServer;
    g_ports.refresh = ports.refresh ? ports.refresh : &g_noRefresh;
}

const ShellPorts& Ports() { return g_ports; }

}  // namespace tg
