// Tools: the toolbar strip and status bar library of the main window. This
// stand-in draws the status bar (four text panes and a clock); the toolbar
// calls answer "no toolbar" until the toolbars are built.
#pragma once
#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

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
