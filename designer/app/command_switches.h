// What the variable-field refresh asks of the print run that another
// program's switches decide: NODBERRORMSG silences the database error
// messages. The command server sets it, the composition installs it.
#pragma once
#include "tg_refresh.h"

namespace tagdesk {

class CommandRefreshSwitches : public tg::RefreshPrintRun {
public:
    bool DbErrorsSuppressed() override { return silentDbErrors; }
    bool silentDbErrors = false;
};

}  // namespace tagdesk
