// What the variable-field refresh asks of the print run that another
// program's switches decide: NODBERRORMSG silences the database error
// messages. The command server sets it, the composition installs it. A
// database error shown while a job prints cancels the job.
#pragma once
#include "tg_print_run.h"
#include "tg_refresh.h"

namespace tagdesk {

class CommandRefreshSwitches : public tg::RefreshPrintRun {
public:
    bool DbErrorsSuppressed() override { return silentDbErrors; }
    void DbErrorShown() override {
        tgprint::PrintRunState& s = tgprint::RunState();
        if (!s.printing) return;
        InterlockedExchange(&s.cancel, 1);
        InterlockedExchange(&s.abort, 1);
    }
    bool silentDbErrors = false;
};

}  // namespace tagdesk
