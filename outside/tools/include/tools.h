// Tools: the toolbar strip and status bar library of the main window. This
// stand-in builds both on the common controls: three toolbars in one strip
// along the top of the main window (with tool tips) and a status bar of four
// text panes and a clock. It tells the main window of events through four
// registered messages:
//   "ToolsLibraryAboutRequested"   the clock pane was double-clicked
//   "ToolsLibraryToolTipText"      wParam button id, lParam a text buffer of
//                                  kToolsTipTextMax characters to fill
//   "ToolsLibraryToolBarIsDraged"  the strip's layout changed
//   "ToolsLibraryToolBarIsClosed"  wParam the toolbar id; the operator closed
//                                  it (right click on the toolbar)
#pragma once
#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

// The toolbars Tools knows and their numbers 1 to 3 (tb_GetIdx).
#define TOOLS_TOOLBAR_STANDARD 266
#define TOOLS_TOOLBAR_COMMAND 522
#define TOOLS_TOOLBAR_VIEW 779
// Buttons carry the ids TOOLS_BUTTON_ID_BASE + number * TOOLS_BUTTON_ID_STRIDE
// + item (items from 1).
#define TOOLS_BUTTON_ID_BASE 0x6000
#define TOOLS_BUTTON_ID_STRIDE 0x40
// Room of the tool tip buffer, with its NUL.
#define TOOLS_TIP_TEXT_MAX 128

// Binds the library to the program's main window; nonzero on success.
int tl_InitTools(HWND main);
// The main window's client area left free by the toolbar strip and the
// status bar.
int tl_GetClientRect(RECT* out);

int tb_Create(int toolbar);
int tb_Show(int toolbar, int show);
int tb_IsVisible(int toolbar);
int tb_EnableItemEx(int toolbar, int item, int state);
int tb_GetIdx(int buttonId);
int tb_GetItemIdx(int buttonId);
int tb_ValidItemID(int id);
int tb_SetOwnDrawMenu(HMENU menu, int command, const char* text, int toolbar, int item);
// The arrangement (which toolbars show) kept under a key: a section of
// label.ini beside the program; the empty key keeps it in memory only.
int tb_SaveState(const char* key);
int tb_RestoreState(const char* key);
int tb_GetHeight(void);

// The status bar: panes 0 to 3 carry texts, a fifth the clock.
HWND sb_Create(void);
int sb_Show(void);
int sb_Hide(void);
int sb_SetText(int pane, const char* text);
int sb_ShowSecond(int show);
// 1: 24-hour clock, 0: 12-hour clock with AM / PM.
int sb_SetEuropeTimeForamt(int european);
int sb_GetHeight(void);
int id_Show(void);

#ifdef __cplusplus
}
#endif
