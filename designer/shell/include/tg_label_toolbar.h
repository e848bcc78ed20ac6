// The floating toolbar windows "ClassLabelToolbar": the new-field and the
// view buttons when they are not docked in the Tools strip. Their button
// messages and state bits are those of the Windows toolbar control.
#pragma once
#include <windows.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace tg {

constexpr char kLabelToolbarClass[] = "ClassLabelToolbar";

// Button messages (wParam the command id).
constexpr UINT kLtEnable = WM_USER + 1;
constexpr UINT kLtCheck = WM_USER + 2;
constexpr UINT kLtPress = WM_USER + 3;
constexpr UINT kLtHide = WM_USER + 4;
constexpr UINT kLtIndeterminate = WM_USER + 5;
constexpr UINT kLtIsEnabled = WM_USER + 9;
constexpr UINT kLtIsChecked = WM_USER + 10;
constexpr UINT kLtIsPressed = WM_USER + 11;
constexpr UINT kLtIsHidden = WM_USER + 12;
constexpr UINT kLtIsIndeterminate = WM_USER + 13;
constexpr UINT kLtSetState = WM_USER + 17;
constexpr UINT kLtGetState = WM_USER + 18;
constexpr UINT kLtButtonCount = WM_USER + 24;

// State bits of a button.
constexpr std::uint8_t kLtChecked = 0x01, kLtPressed = 0x02, kLtEnabled = 0x04, kLtHidden = 0x08,
                       kLtIndeterminateBit = 0x10;
// Style bits of a button.
constexpr std::uint8_t kLtSeparator = 0x01, kLtCheckButton = 0x02, kLtGroupMember = 0x04, kLtGroupStart = 0x08;

// System menu items of a floating toolbar.
constexpr UINT kLtDockItem = 14000;
constexpr UINT kLtLayoutItemFirst = 15000;
constexpr int kLtMaxLayouts = 10;
constexpr int kLtMaxToolbars = 20;
// lParam of the WM_COMMAND a click sends: left and right mouse button.
constexpr LPARAM kLtLeftClick = 0x4321;
constexpr LPARAM kLtRightClick = 0x1234;
// Commands the system menu's dock item posts.
constexpr int kCmdDockCommandToolbar = 800;
constexpr int kCmdDockViewToolbar = 801;

constexpr int kLtKindView = 0, kLtKindCommand = 1;

// One button of a static table: bitmap resource name, command, low byte the
// initial state, high byte the style.
struct LabelToolbarButton {
    const char* bitmap;
    std::uint32_t command;
    std::uint16_t stateStyle;
    std::uint32_t reserved;
};

// The 12 new-field buttons and the 10 view buttons.
const std::vector<LabelToolbarButton>& CommandToolbarButtons();
const std::vector<LabelToolbarButton>& ViewToolbarButtons();

// {columns, rows} offered in the system menu for a toolbar of `count` buttons.
std::vector<std::pair<int, int>> LabelToolbarLayouts(int count);

int RegisterLabelToolbarClass(HINSTANCE instance);
HWND CreateLabelToolbar(HINSTANCE instance, HWND parent, const LabelToolbarButton* buttons, int count, int style,
                        int columns, int x, int y, int kind);
void DestroyLabelToolbar(HINSTANCE instance, HWND window, int* columns, int* x, int* y);
bool GetLabelToolbarPlacement(HWND window, int* columns, int* x, int* y);
void DestroyAllLabelToolbars(HINSTANCE instance);
bool LabelToolbarButtonRectOf(HWND window, int button, RECT* out);
LRESULT CALLBACK LabelToolbarWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

}  // namespace tg
