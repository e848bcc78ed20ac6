#include "view_shell.h"

#include "tg_app_state.h"
#include "tg_settings.h"

namespace tgview::shell {

HWND MainWindow() { return tg::App().mainWindow; }
bool EditMode() { return tg::App().mode == tg::kModeEdit; }
bool PrintMode() { return tg::App().mode == tg::kModePrint; }
int ViewMode() { return static_cast<int>(tg::App().viewMode); }
int ZoomFactor() { return tg::App().zoomLevel ? static_cast<int>(tg::App().zoomLevel) : 1; }

RECT ClientRect() {
    const tg::Rect32& r = tg::App().viewRect;
    return RECT{r.left, r.top, r.right, r.bottom};
}

void SetClientRect(const RECT& r) { tg::App().viewRect = tg::Rect32{r.left, r.top, r.right, r.bottom}; }
HWND DataEntryPanel() { return tg::App().dataEntryPanel; }
int CountryCode() { return static_cast<int>(tg::Program().countryCode); }
bool SuppressZeroOption() { return tg::Options().supressZero != 0; }

}  // namespace tgview::shell
