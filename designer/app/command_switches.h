// What the variable-field refresh asks of the print run: the engine's
// counter fields and the number of the label being printed, and what
// another program's switches decide: NODBERRORMSG silences the database
// error messages. The command server sets it, the composition installs it.
// A database error shown while a job prints cancels the job.
#pragma once
#include "tg_print_run.h"
#include "tg_refresh.h"

namespace tagdesk {

class CommandRefreshSwitches : public tg::RefreshPrintRun {
public:
    void UpdateCounterFields() override { tgprint::UpdateCounterFields(); }
    int CurrentLabelNumber() override {
        const tgprint::PrintRunState& s = tgprint::RunState();
        return s.labelsPrinted + s.labelIndexOnPage;
    }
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
