// Tagdesk's objects behind the seams of the edit-mode commands: the view
// and the own toolbars for the settings code, and the print analysis and
// the INFOAUTONUM dialog for the counter commands.
#pragma once
#include "tg_counter_info_port.h"
#include "tg_settings.h"

namespace tagdesk {

// Writing the settings reaches the label view through the shell's view port
// and the own floating toolbars, whose placement is written to label.ini.
class ShellSettingsView : public tg::SettingsView {
public:
    void RecreateRulers() override;
    void ShowSelectionMarks() override;
    void HideSelectionMarks() override;
    void HideRulers() override;
    void SetViewToolbarButton(int command, std::uint32_t state) override;
    bool ToolbarPlacement(int which, int* x, int* y, int* columns) override;
};

class EngineCounterInfo : public tg::CounterInfoPort {
public:
    int AnalyseLabelForPrint() override;
    void ShowAutoNumInfo(HWND main) override;
};

}  // namespace tagdesk
