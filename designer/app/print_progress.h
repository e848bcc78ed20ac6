// Tagdesk's print host with the print-cancel window and the print run
// behind it: the bars the driver calls move, the driver's word that its job
// was cancelled, and what the run tells of the label.
#pragma once
#include "print_host.h"

namespace tagdesk {

class CancelWindowPrintHost : public TagdeskPrintHost {
public:
    void ProgressBarStart(int total) override;
    void ProgressBarSet(int value) override;
    void ProgressBarStop() override;
    void DriverProgressStart(int total) override;
    void DriverProgressSet(int value) override;
    void DriverProgressStop() override;
    void JobCancelled(bool setCancelFlag) override;
    void ClearCancelFlags() override;
    bool LabelHasVariableGraphics() override;
    int CalcGs1CheckDigits(std::string& content) override;
};

}  // namespace tagdesk
