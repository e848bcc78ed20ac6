#include "tg_toolbar_items.h"

#include <utility>
#include <vector>

#include "tg_app_state.h"
#include "tg_model.h"
#include "tg_seam.h"
#include "tg_settings.h"

namespace tg {
namespace {

Seam<ToolbarItems> g_toolbar{"ToolbarItems"};
ToolbarItems& Toolbar() { return g_toolbar.Get(); }

constexpr std::size_t kDrawLastByte = 22;  // a line's draw-last flag in its kind data

}  // namespace

void SetToolbarItems(ToolbarItems* toolbar) { g_toolbar.Install(toolbar); }

void ToolbarEnableItem(int command, int state) {
    Toolbar().ItemMessage(command, kToolbarEnableItem, static_cast<WPARAM>(state));
}

void ToolbarSetSelectionState(int state) {
    ToolbarEnableItem(kCmdRotate, state);
    Toolbar().UpdateEditToolbar();
}

void EnableBarcodeButtons(int state) {
    ToolbarEnableItem(kCmdBarcode, state);
    ToolbarEnableItem(kCmdAutoBarcode, state);
}

void EnablePictureButton(int state) { ToolbarEnableItem(kCmdPicture, state); }

void EnableBoxLineButtons(int state) {
    ToolbarEnableItem(kCmdRectangle, state);
    ToolbarEnableItem(kCmdLine, state);
}

void ViewToolbarRefresh() {
    HWND bar = Toolbar().ViewToolbarWindow();
    if (!Toolbars().viewToolbar || !bar) return;
    const OptionsRecord& o = Options();
    SendMessageA(bar, kToolbarSetItemState, App().viewMode, 1);
    const std::pair<int, std::uint32_t> flags[] = {{kCmdShowCoordinates, o.showCoordinates},
                                                   {kCmdShowCrossHair, o.showCrossHair},
                                                   {kCmdShowRuler, o.showRuler},
                                                   {kCmdShowFieldStatus, o.showFieldStatus},
                                                   {kCmdShowFieldBorder, o.showFieldBorder}};
    for (const auto& f : flags) SendMessageA(bar, kToolbarSetItemState, static_cast<WPARAM>(f.first), f.second);
    const int twoSided = (Model().settings.flags & kLabelTwoSided) ? 1 : 0;
    ToolbarEnableItem(kCmdFrontPage, twoSided);
    ToolbarEnableItem(kCmdBackPage, twoSided);
}

int FieldDrawLastFlag(int index) {
    if (index < 0 || index >= Model().slotCount) return 0;
    const std::vector<FieldRecord> table = TableCopy();
    const FieldRecord& r = table[static_cast<std::size_t>(index)];
    return r.inUse ? r.kd.raw[kDrawLastByte] : 0;
}

}  // namespace tg
