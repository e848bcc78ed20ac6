// What the new counter commands and command 600 ask of the print engine and
// the counter dialogs: the pre-print analysis of the open label and the
// INFOAUTONUM dialog.
#pragma once
#include <windows.h>

namespace tg {

class CounterInfoPort {
public:
    virtual ~CounterInfoPort() = default;
    // AnalyseLabelForPrint on the label's settings with force; 0 when the
    // label cannot be printed as requested.
    virtual int AnalyseLabelForPrint() = 0;
    // INFOAUTONUM, modal over the main window.
    virtual void ShowAutoNumInfo(HWND /*main*/) = 0;
};
// Null: none installed (a call then ends the program); not owned.
void SetCounterInfoPort(CounterInfoPort* port);
CounterInfoPort& CounterInfo();

}  // namespace tg
