#include "tg_tools_bridge.h"

#include "tg_app_state.h"
#include "tools.h"

namespace tg {

namespace {
bool g_ready = false;
}  // namespace

int InitTools(HWND main) {
    if (!tl_InitTools(main)) return 0;
    g_ready = true;
    tb_SaveState("");
    return 1;
}

bool ToolsReady() { return g_ready; }
void ResetToolsBridge() { g_ready = false; }

HWND SbCreate() {
    if (!g_ready) return nullptr;
    HWND bar = sb_Create();
    if (bar) sb_ShowSecond(0);
    Shell().statusBar = bar;
    return bar;
}

int IdShow() { return g_ready ? id_Show() : 0; }

int SbShow() {
    if (!g_ready || (App().mainWindow && IsIconic(App().mainWindow))) return 0;
    return sb_Show();
}

int SbHide() { return g_ready ? sb_Hide() : 0; }
int SbSetEuropeTimeFormat(bool millimetres) { return g_ready ? sb_SetEuropeTimeForamt(millimetres ? 1 : 0) : 0; }
int SbGetHeight() { return g_ready ? sb_GetHeight() : 0; }
int TlGetClientRect(RECT* out) { return g_ready ? tl_GetClientRect(out) : 0; }
int TbRestoreState(const char* key) { return g_ready ? tb_RestoreState(key) : 0; }
int TbValidItemId(int id) { return g_ready ? tb_ValidItemID(id) : 0; }
int TbGetIdx(int buttonId) { return g_ready ? tb_GetIdx(buttonId) : 0; }
int TbGetItemIdx(int buttonId) { return g_ready ? tb_GetItemIdx(buttonId) : 0; }
int TbEnableItem(int toolbar, int item, int state) { return g_ready ? tb_EnableItemEx(toolbar, item, state) : 0; }

}  // namespace tg
