// What the frame needs of the subsystems that plug into it: the label view,
// the print run and the command server. The program's composition root hands
// in the real ones, tests their fakes; every call is the program's to answer.
#pragma once
#include <windows.h>

#include "tg_seam.h"

namespace tg {

class ViewPort {
public:
    virtual ~ViewPort() = default;
    // Start-up and shut-down.
    virtual void LoadFontTable() = 0;
    virtual void FreeFontTable() = 0;
    virtual void InitScrollSteps(HWND) = 0;
    virtual void InitTrackHandleSize() = 0;
    // The picture reader and the dither library.
    virtual void LoadPictureLibraries() = 0;
    virtual void UnloadPictureLibraries() = 0;
    // Rulers and their corner's unit text.
    virtual void RecreateRulers() = 0;
    virtual void HideRulers() = 0;
    virtual void InvalidateRulers() = 0;
    virtual void SetRulerCornerText(const char*) = 0;
    // Painting.
    virtual void PaintLabelView(HWND, HDC, const RECT&) = 0;
    // Print mode's view; the crosshair and coordinates held around a paint.
    virtual void PaintPrintModeView(HDC) = 0;
    virtual void SuspendCursorMarks() = 0;
    virtual void ResumeCursorMarks() = 0;
    virtual void RecalcView() = 0;
    // Fields on the screen. The mapping between label units and view
    // pixels is one to one until the view maps them.
    virtual void HideSelectionMarks() = 0;
    virtual void ShowSelectionMarks() = 0;
    virtual RECT LabelToDevice(const RECT& label) = 0;
    virtual RECT DeviceToLabel(const RECT& device) = 0;
    // View pixels of a step of (dx, dy) label units.
    virtual POINT LabelStepToView(int dx, int dy) = 0;
    // The tracking of one field moved from `from` to `to` (view pixels):
    // the tracked rectangle follows.
    virtual void TrackFieldMove(HWND, int /*field*/, POINT from, POINT to, RECT* tracked) = 0;
    // Where that tracking left the field in label units, when the view
    // keeps it finer than its pixels (one unit a step); false: take the
    // tracked rectangle.
    virtual bool TrackedFieldLabelRect(RECT* /*label*/) = 0;
    virtual void InvalidateFieldRect(const RECT&) = 0;
    // A field moved from `before` to its stored rectangle `after` (label
    // units) shown at its new place.
    virtual void RepaintMovedField(int /*field*/, const RECT& before, const RECT& after) = 0;
    // After a field moved by the keys: an EAN or UPC symbol takes its
    // named add-ons along.
    virtual void FieldMovedByKeys(int /*field*/) = 0;
    // A picture field made a bitmap field (for free rotation).
    virtual bool ConvertPictureToBitmap(int /*field*/) = 0;
    // The field status window (FIELDSTATUS).
    virtual void UpdateFieldStatus(int /*field*/) = 0;
    virtual void CloseFieldStatus() = 0;
    virtual void HideCursorMarks() = 0;  // crosshair and cursor coordinates
    // Turns of the whole label (redraw 1: repaint afterwards).
    virtual void TurnLabelQuarter(int /*redraw*/) = 0;
    virtual void TurnLabelHalf(int /*redraw*/) = 0;
    virtual void TurnLabelOrientationInverse(int /*redraw*/) = 0;
    virtual void TurnLabelOrientation(int /*redraw*/) = 0;
    // Field turns: a quarter of one field or of the first count selected
    // ones; the free-angle dialog (0 when it did nothing).
    virtual void RotateFieldQuarter(int /*field*/) = 0;
    virtual void RotateSelectedFields(int /*count*/) = 0;
    virtual int RotateFieldDialog(int /*field*/) = 0;
    virtual void SetLabelMapping(HDC) = 0;
    virtual void CopyLabelPictureToClipboard(HDC, const RECT& /*view*/, int /*withFrame*/) = 0;
    // Mouse and scrolling.
    virtual void OnMouse(HWND, UINT, WPARAM, LPARAM) = 0;
    // The scroll bars' messages.
    virtual void Scroll(HWND, bool /*vertical*/, int /*code*/, int /*position*/) = 0;
    // After a change of the view mode or zoom: centred on the focused
    // field (centre != 0) or back at the label's corner.
    virtual void ScrollToFocusedField(int /*centre*/) = 0;
    // Where a new field of that size (0: not known yet) goes, in label units.
    virtual POINT NewFieldPosition(int /*width*/, int /*height*/) = 0;
    // The align commands (191-196) on the selected fields, the focused one
    // the reference; the selection emptied.
    virtual void AlignSelectedFields(HWND, int /*command*/) = 0;
    virtual void ClearSelection(HWND) = 0;
    // The field clipboard: Cut and Clear, Copy, Paste on the selection,
    // from the menu bar, the keyboard or a pop-up menu of the view.
    enum class CommandSource { Menu, Accelerator, Popup };
    virtual void FieldClipboardCommand(HWND, int /*command*/, CommandSource /*source*/) = 0;
};

class PrintRunPort {
public:
    virtual ~PrintRunPort() = default;
    virtual void SheetPrintTimerTick(HWND) = 0;
    virtual void SheetPrintFreePage() = 0;
    virtual HWND PrintCancelWindow() = 0;
    virtual void DestroyPrintCancelWindow() = 0;
    // The window KILLCANCEL named, closed when it is a print-cancel window
    // (also one the run has already forgotten).
    virtual void ClosePrintCancelWindow(HWND window) = 0;
    // A press on the cancel window's Cancel: the running job stops.
    virtual void CancelPrintRun() = 0;
    virtual void RebuildDataEntryWindows() = 0;
    virtual void LayoutDataEntryPanel() = 0;
    // The print-mode data entry panel PRINT_LABEL, owned by the main window;
    // null while the print run that fills it is not there.
    virtual HWND CreateDataEntryPanel(HWND /*main*/) = 0;
    // Takes the entered values into their fields; nonzero when a barcode
    // value is not valid for its type.
    virtual int CollectDataEntryValues() = 0;
    // The entries show the values the fields hold (set by another program).
    virtual void ShowFieldValuesInEntries() = 0;
    // A text, barcode or counter field (or Codablock F) takes its value at
    // print time.
    virtual bool HasPromptedFields() = 0;
    virtual void SheetPrintFlushNow(HWND) = 0;
    // The label set-up property sheet on the label's settings; its result.
    virtual INT_PTR RunSetupPropertySheet(HWND /*owner*/, int /*flag*/) = 0;
    virtual int InitSetupSheetFromLabel() = 0;
    // The print analysis found fields fed from database links.
    virtual bool LabelHasDatabaseFields() = 0;
};

class CommandServerPort {
public:
    virtual ~CommandServerPort() = default;
    virtual void Start() = 0;
    // The main window exists: pipe jobs can be posted to it.
    virtual void WindowCreated(HWND) = 0;
    virtual void Stop() = 0;
    virtual void CloseAllServerLinks() = 0;
    // The pipe threads' jobs (lParam of WM_COMMAND 0x8888 and 0x8889), run
    // on this thread.
    virtual void RequestItemOnMainThread(LPARAM /*job*/) = 0;
    virtual void RunCommandOnMainThread(LPARAM /*job*/) = 0;
    // Database server links 1 to 4 (reference counted); -1: no such link.
    virtual int OpenServerLink(int /*link*/) = 0;
    virtual int SendServerExecute(int /*link*/, const char* /*text*/) = 0;
    virtual int CloseServerLink(int /*link*/) = 0;
};

// The value engine's refresh of every variable field with the force flags.
class FieldRefreshPort {
public:
    virtual ~FieldRefreshPort() = default;
    virtual void RefreshVariableFieldsForced(int /*printing*/) = 0;
};

// The ports to install; a member left null leaves its port empty.
struct ShellPorts {
    ViewPort* view = nullptr;
    PrintRunPort* print = nullptr;
    CommandServerPort* server = nullptr;
    FieldRefreshPort* refresh = nullptr;
};
// The ports installed: a call through an empty one ends the program.
struct InstalledShellPorts {
    Seam<ViewPort> view{"ViewPort"};
    Seam<PrintRunPort> print{"PrintRunPort"};
    Seam<CommandServerPort> server{"CommandServerPort"};
    Seam<FieldRefreshPort> refresh{"FieldRefreshPort"};
};
void SetShellPorts(const ShellPorts& ports);
const InstalledShellPorts& Ports();

}  // namespace tg
