// What the frame needs of the subsystems that plug into it: the label view,
// the print run and the command server. Each default does nothing, the
// answer of a program in which that subsystem is not there; the program's
// composition root hands in the real ones, tests their fakes.
#pragma once
#include <windows.h>

namespace tg {

class ViewPort {
public:
    virtual ~ViewPort() = default;
    // Start-up and shut-down.
    virtual void LoadFontTable() {}
    virtual void FreeFontTable() {}
    virtual void InitScrollSteps(HWND) {}
    virtual void InitTrackHandleSize() {}
    // The picture reader and the dither library.
    virtual void LoadPictureLibraries() {}
    virtual void UnloadPictureLibraries() {}
    virtual void RecreateRulers() {}
    virtual void HideRulers() {}
    virtual void InvalidateRulers() {}
    virtual void SetRulerCornerText(const char*) {}
    // Painting.
    virtual void PaintLabelView(HWND, HDC, const RECT&) {}
    virtual void PaintPrintModeView(HDC) {}
    virtual void SuspendCursorMarks() {}
    virtual void ResumeCursorMarks() {}
    virtual void RecalcView() {}
    // Fields on the screen. The mapping between label units and view
    // pixels is one to one until the view maps them.
    virtual void HideSelectionMarks() {}
    virtual void ShowSelectionMarks() {}
    virtual RECT LabelToDevice(const RECT& label) { return label; }
    virtual RECT DeviceToLabel(const RECT& device) { return device; }
    // View pixels of a step of (dx, dy) label units.
    virtual POINT LabelStepToView(int dx, int dy) { return POINT{dx, dy}; }
    // The tracking of one field moved from `from` to `to` (view pixels):
    // the tracked rectangle follows.
    virtual void TrackFieldMove(HWND, int /*field*/, POINT from, POINT to, RECT* tracked) {
        OffsetRect(tracked, to.x - from.x, to.y - from.y);
    }
    // Where that tracking left the field in label units, when the view
    // keeps it finer than its pixels (one unit a step); false: take the
    // tracked rectangle.
    virtual bool TrackedFieldLabelRect(RECT* /*label*/) { return false; }
    virtual void InvalidateFieldRect(const RECT&) {}
    // A field moved from `before` to its stored rectangle `after` (label
    // units) shown at its new place.
    virtual void RepaintMovedField(int /*field*/, const RECT& before, const RECT& after) {
        InvalidateFieldRect(before);
        InvalidateFieldRect(after);
    }
    // After a field moved by the keys: an EAN or UPC symbol takes its
    // named add-ons along.
    virtual void FieldMovedByKeys(int /*field*/) {}
    // A picture field made a bitmap field (for free rotation).
    virtual bool ConvertPictureToBitmap(int /*field*/) { return false; }
    virtual void UpdateFieldStatus(int /*field*/) {}
    virtual void CloseFieldStatus() {}
    virtual void HideCursorMarks() {}  // crosshair and cursor coordinates
    // Turns of the whole label (redraw 1: repaint afterwards).
    virtual void TurnLabelQuarter(int /*redraw*/) {}
    virtual void TurnLabelHalf(int /*redraw*/) {}
    virtual void TurnLabelOrientationInverse(int /*redraw*/) {}
    virtual void TurnLabelOrientation(int /*redraw*/) {}
    // Field turns: a quarter of one field or of the first count selected
    // ones; the free-angle dialog (0 when it did nothing).
    virtual void RotateFieldQuarter(int /*field*/) {}
    virtual void RotateSelectedFields(int /*count*/) {}
    virtual int RotateFieldDialog(int /*field*/) { return 0; }
    virtual void SetLabelMapping(HDC) {}
    virtual void CopyLabelPictureToClipboard(HDC, const RECT& /*view*/, int /*withFrame*/) {}
    // Mouse and scrolling.
    virtual void OnMouse(HWND, UINT, WPARAM, LPARAM) {}
    virtual void Scroll(HWND, bool /*vertical*/, int /*code*/, int /*position*/) {}
    // After a change of the view mode or zoom: centred on the focused
    // field (centre != 0) or back at the label's corner.
    virtual void ScrollToFocusedField(int /*centre*/) {}
    // Where a new field of that size (0: not known yet) goes, in label units.
    virtual POINT NewFieldPosition(int /*width*/, int /*height*/) { return POINT{50, 50}; }
    // The align commands (191-196) on the selected fields, the focused one
    // the reference; the selection emptied.
    virtual void AlignSelectedFields(HWND, int /*command*/) {}
    virtual void ClearSelection(HWND) {}
    // The field clipboard: Cut and Clear, Copy, Paste on the selection,
    // from the menu bar, the keyboard or a pop-up menu of the view.
    enum class CommandSource { Menu, Accelerator, Popup };
    virtual void FieldClipboardCommand(HWND, int /*command*/, CommandSource /*source*/) {}
};

class PrintRunPort {
public:
    virtual ~PrintRunPort() = default;
    virtual void SheetPrintTimerTick(HWND) {}
    virtual void SheetPrintFreePage() {}
    virtual HWND PrintCancelWindow() { return nullptr; }
    virtual void DestroyPrintCancelWindow() {}
    // The window KILLCANCEL named, closed when it is a print-cancel window
    // (also one the run has already forgotten).
    virtual void ClosePrintCancelWindow(HWND window) {
        if (window && window == PrintCancelWindow()) DestroyPrintCancelWindow();
    }
    // A press on the cancel window's Cancel: the running job stops.
    virtual void CancelPrintRun() {}
    virtual void RebuildDataEntryWindows() {}
    virtual void LayoutDataEntryPanel() {}
    // The print-mode data entry panel PRINT_LABEL, owned by the main window;
    // null while the print run that fills it is not there.
    virtual HWND CreateDataEntryPanel(HWND /*main*/) { return nullptr; }
    // Takes the entered values into their fields; nonzero when a barcode
    // value is not valid for its type.
    virtual int CollectDataEntryValues() { return 0; }
    // The entries show the values the fields hold (set by another program).
    virtual void ShowFieldValuesInEntries() {}
    // A text, barcode or counter field (or Codablock F) takes its value at
    // print time.
    virtual bool HasPromptedFields() { return false; }
    virtual void SheetPrintFlushNow(HWND) {}
    // The label set-up property sheet on the label's settings; its result.
    virtual INT_PTR RunSetupPropertySheet(HWND /*owner*/, int /*flag*/) { return 0; }
    virtual int InitSetupSheetFromLabel() { return 0; }
    // The print analysis found fields fed from database links.
    virtual bool LabelHasDatabaseFields() { return false; }
};

class CommandServerPort {
public:
    virtual ~CommandServerPort() = default;
    virtual void Start() {}
    // The main window exists: pipe jobs can be posted to it.
    virtual void WindowCreated(HWND) {}
    virtual void Stop() {}
    virtual void CloseAllServerLinks() {}
    // The pipe threads' jobs (lParam of WM_COMMAND 0x8888 and 0x8889), run
    // on this thread.
    virtual void RequestItemOnMainThread(LPARAM /*job*/) {}
    virtual void RunCommandOnMainThread(LPARAM /*job*/) {}
    // Database server links 1 to 4 (reference counted); -1: no such link.
    virtual int OpenServerLink(int /*link*/) { return -1; }
    virtual int SendServerExecute(int /*link*/, const char* /*text*/) { return -1; }
    virtual int CloseServerLink(int /*link*/) { return -1; }
};

// The value engine's refresh of every variable field with the force flags.
class FieldRefreshPort {
public:
    virtual ~FieldRefreshPort() = default;
    virtual void RefreshVariableFieldsForced(int /*printing*/) {}
};

struct ShellPorts {
    ViewPort* view = nullptr;
    PrintRunPort* print = nullptr;
    CommandServerPort* server = nullptr;
    FieldRefreshPort* refresh = nullptr;
};
// The ports in use; members left null take the do-nothing defaults.
void SetShellPorts(const ShellPorts& ports);
const ShellPorts& Ports();

}  // namespace tg
