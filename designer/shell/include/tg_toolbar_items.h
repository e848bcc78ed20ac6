// The shell's side of the own toolbars: enabling command buttons, the
// rotate button's selection state, the view toolbar's state, and the
// draw-last question of the field order (RefreshCaption and
// FieldCanRotate1Degree are the main window's, tg_main_window.h). The toolbars
// themselves are behind ToolbarItems; without them every call does nothing.
#pragma once
#include <windows.h>

#include <cstdint>

namespace tg {

// The toolbar bridge's messages to a button of the own toolbars.
constexpr UINT kToolbarEnableItem = WM_USER + 1;
constexpr UINT kToolbarSetItemState = WM_USER + 2;

// Command identifiers of the buttons the shell sets.
constexpr int kCmdRotate = 122;
constexpr int kCmdShowCoordinates = 144;
constexpr int kCmdShowCrossHair = 145;
constexpr int kCmdShowRuler = 147;
constexpr int kCmdShowFieldStatus = 148;
constexpr int kCmdShowFieldBorder = 149;
constexpr int kCmdFrontPage = 154;
constexpr int kCmdBackPage = 155;
constexpr int kCmdBarcode = 161;
constexpr int kCmdPicture = 162;
constexpr int kCmdAutoBarcode = 164;
constexpr int kCmdLine = 166;
constexpr int kCmdRectangle = 167;

// The own toolbars.
class ToolbarItems {
public:
    virtual ~ToolbarItems() = default;
    // A message to the button of `command` on the command toolbar.
    virtual void ItemMessage(int /*command*/, UINT /*message*/, WPARAM /*value*/) = 0;
    // The own view toolbar's window, null when there is none.
    virtual HWND ViewToolbarWindow() = 0;
    // The edit toolbar's buttons follow the selection.
    virtual void UpdateEditToolbar() = 0;
};
// Null: none installed (a call then ends the program); not owned.
void SetToolbarItems(ToolbarItems* toolbar);

void ToolbarEnableItem(int command, int state);
void ToolbarSetSelectionState(int state);
void EnableBarcodeButtons(int state);
void EnablePictureButton(int state);
void EnableBoxLineButtons(int state);
void ViewToolbarRefresh();
// The draw-last byte of a field (a line drawn after every other field).
int FieldDrawLastFlag(int index);

}  // namespace tg
