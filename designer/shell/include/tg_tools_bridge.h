// The frame's calls of the toolbar and status bar library, the three maps
// from Tools toolbar items to commands, the choice between a Tools toolbar
// and an own floating one for each button, and the Tools library's
// registered messages. Every call does nothing and answers 0 until the
// library has been bound to the main window.
#pragma once
#include <windows.h>

#include <cstdint>

#include "tg_toolbar_items.h"

namespace tg {

constexpr int kToolbarStandard = 266, kToolbarCommand = 522, kToolbarView = 779;
// The state key of the Tools arrangement: the product's display name.
constexpr char kToolsStateKey[] = "Tagmaro";
// The help item's text is lengthened so that Tools draws it wide enough.
constexpr int kHelpItemBlanks = 33;

// {item number, command id}; a zero pair ends a map.
struct ToolItem {
    std::uint32_t item, command;
};
const ToolItem* StandardToolbarMap();
const ToolItem* CommandToolbarMap();
const ToolItem* ViewToolbarMap();
// The map of Tools toolbar 1, 2 or 3 (266, 522, 779); null for another.
const ToolItem* ToolbarMapOfNumber(int number);
int ToolItemOfCommand(int command, const ToolItem* map);
int CommandOfToolItem(int item, const ToolItem* map);
// The command a Tools button id stands for (the zoom button becomes zoom
// out while the zoom factor is in use); 0 for none.
int CommandOfToolsButton(int buttonId);

int InitTools(HWND main);
bool ToolsReady();
void ResetToolsBridge();
HWND SbCreate();
int IdShow();
int SbShow();
int SbHide();
int SbSetText(int pane, const char* text);
int SbSetEuropeTimeFormat(bool millimetres);
int SbGetHeight();
int TlGetClientRect(RECT* out);
int TbCreate(int toolbar);
int TbShow(int toolbar, int show);
int TbIsVisible(int toolbar);
int TbRestoreState(const char* key);
int TbSaveState(const char* key);
int TbSetOwnDrawMenu(HMENU menu, int command, const char* text, int toolbar, int item);
int TbValidItemId(int id);
int TbGetIdx(int buttonId);      // 1, 2 or 3: the Tools toolbar of the button
int TbGetItemIdx(int buttonId);  // the button's item number on its toolbar
int TbEnableItem(int toolbar, int item, int state);
int TbGetHeight();

// A message for the button of `command`: the enable message goes to the
// Tools toolbar that holds it when that one is shown (answer 0); otherwise
// the message goes to the own toolbar window when one is given.
LRESULT ToolbarItemMessage(HWND own, UINT message, int command, WPARAM value);
void SetOwnDrawMenus(HMENU menu);
void CreateToolsToolbars();
void ShowToolsToolbars();
void HideToolsToolbars();
void CreateOwnToolbars(HINSTANCE instance, HWND main);
void DestroyOwnToolbars(HINSTANCE instance);
void SetWindowTopmost(HWND window, int flag);
void SetCommandToolbarDocked();
void ClearCommandToolbarDocked();
void SetViewToolbarDocked();
void ClearViewToolbarDocked();
// WM_USER+2 (wParam id, lParam state) to the own view toolbar when it exists.
void ViewToolbarSetState(std::uint32_t state, int id);
// WM_USER+3 (press or release) to the own view toolbar when it exists.
void ViewToolbarSetPressed(std::uint32_t state, int id);

// The registered messages of the Tools library; RegisterToolsMessages
// registers them once.
void RegisterToolsMessages();
// True when msg is one of them; *result is the answer.
bool HandleToolsMessage(HWND main, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result);
// The tool tip of a Tools button: the menu text of its command without
// "&", "." and control characters; its length.
int ToolTipTextOf(HWND main, int buttonId, char* buffer, int size);

// The own toolbars behind the shell's button calls.
class OwnToolbarItems : public ToolbarItems {
public:
    void ItemMessage(int command, UINT message, WPARAM value) override;
    HWND ViewToolbarWindow() override;
    void UpdateEditToolbar() override;
};

}  // namespace tg
