// The frame's calls of the toolbar and status bar library. Every call does
// nothing and answers 0 until the library has been bound to the main window.
#pragma once
#include <windows.h>

namespace tg {

int InitTools(HWND main);
bool ToolsReady();
void ResetToolsBridge();
HWND SbCreate();
int IdShow();
int SbShow();
int SbHide();
int SbSetEuropeTimeFormat(bool millimetres);
int SbGetHeight();
int TlGetClientRect(RECT* out);
int TbRestoreState(const char* key);
int TbValidItemId(int id);
int TbGetIdx(int buttonId);      // 1, 2 or 3: the Tools toolbar of the button
int TbGetItemIdx(int buttonId);  // the button's item number on its toolbar
int TbEnableItem(int toolbar, int item, int state);

}  // namespace tg
