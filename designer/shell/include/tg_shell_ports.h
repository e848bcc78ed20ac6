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
    virtual void InvalidateFieldRect(const RECT&) {}
    // A picture field made a bitmap field (for free rotation).
    virtual bool ConvertPictureToBitmap(int /*field*/) { return false; }
    virtual void UpdateFieldStatus(int /*field*/) {}
    virtual void CloseFieldStatus() {}
    // Mouse and scrolling.
    virtual void OnMouse(HWND, UINT, WPARAM, LPARAM) {}
    virtual void Scroll(HWND, bool /*vertical*/, int /*code*/, int /*position*/) {}
};

class PrintRunPort {
public:
    virtual ~PrintRunPort() = default;
    virtual void SheetPrintTimerTick(HWND) {}
    virtual void SheetPrintFreePage() {}
    virtual HWND PrintCancelWindow() { return nullptr; }
    virtual void DestroyPrintCancelWindow() {}
    virtual void RebuildDataEntryWindows() {}
    virtual void LayoutDataEntryPanel() {}
    // The print analysis found fields fed from database links.
    virtual bool LabelHasDatabaseFields() { return false; }
};

class CommandServerPort {
public:
    virtual ~CommandServerPort() = default;
    virtual void Start() {}
    virtual void Stop() {}
    virtual void CloseAllServerLinks() {}
};

struct ShellPorts {
    ViewPort* view = nullptr;
    PrintRunPort* print = nullptr;
    CommandServerPort* server = nullptr;
};
// The ports in use; members left null take the do-nothing defaults.
void SetShellPorts(const ShellPorts& ports);
const ShellPorts& Ports();

}  // namespace tg
