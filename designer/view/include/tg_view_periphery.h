// The frame port of the edit view with its periphery: rulers and grid,
// scrolling, the mouse's last place for new fields, the field status
// window and the field clipboard.
#pragma once
#include <windows.h>

#include "tg_field_editing.h"
#include "tg_field_turns.h"

namespace tgview {

// The field status window's texts follow a drag.
class StatusDragSink : public DragStatusSink {
public:
    void DraggedTo(int x, int y, int width, int height) override;
    void ResizedTo(int width, int height) override;
};

class PeripheryViewPort : public EditViewPort {
public:
    PeripheryViewPort();
    ~PeripheryViewPort() override;
    PeripheryViewPort(const PeripheryViewPort&) = delete;
    PeripheryViewPort& operator=(const PeripheryViewPort&) = delete;
    // The label, then the grid dots and the rulers, then the selection marks.
    void PaintLabelView(HWND hwnd, HDC hdc, const RECT& clip) override;
    void RecreateRulers() override;
    void HideRulers() override;
    void InvalidateRulers() override;
    void SetRulerCornerText(const char* text) override;
    void Scroll(HWND hwnd, bool vertical, int code, int position) override;
    void ScrollToFocusedField(int centre) override;
    POINT NewFieldPosition(int width, int height) override;
    // The mouse's place is noted and the wheel scrolls.
    void OnMouse(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) override;
    void FieldClipboardCommand(HWND hwnd, int command, CommandSource source) override;
    void UpdateFieldStatus(int field) override;
    void CloseFieldStatus() override;

private:
    StatusDragSink drags_;
};

}  // namespace tgview
