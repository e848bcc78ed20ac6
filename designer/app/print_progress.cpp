// The print-cancel window's two bars as the driver calls move them: the
// label's drawing calls and the driver's own progress; and the driver's
// word that its job was cancelled.
#include <windows.h>

#include <vector>

#include "print_progress.h"
#include "strikod.h"
#include "tg_dialog_colors.h"
#include "tg_print_run.h"

namespace tagdesk {
namespace {

// A job makes a drawing call per field and label: a bar is painted again
// only when its percentage moves.
struct ShownBar {
    int total = 0;
    int percent = -1;
    bool Moves(int value) {
        const int clipped = value < total ? value : total;
        const int now = total > 0 ? MulDiv(100, clipped, total) : 0;
        if (now == percent) return false;
        percent = now;
        return true;
    }
};
ShownBar g_fieldBar, g_driverBar;

HWND CancelWindow() { return tgprint::RunState().cancelWindow; }

}  // namespace

void CancelWindowPrintHost::ProgressBarStart(int total) {
    g_fieldBar = ShownBar{total, 0};
    tg::ProgressBarStart(CancelWindow(), total);
}

void CancelWindowPrintHost::ProgressBarSet(int value) {
    if (g_fieldBar.Moves(value)) tg::ProgressBarSet(CancelWindow(), value);
}

void CancelWindowPrintHost::ProgressBarStop() { tg::ProgressBarStop(CancelWindow()); }

void CancelWindowPrintHost::DriverProgressStart(int total) {
    g_driverBar = ShownBar{total, 0};
    tg::DriverProgressStart(CancelWindow(), total);
}

void CancelWindowPrintHost::DriverProgressSet(int value) {
    if (g_driverBar.Moves(value)) tg::DriverProgressSet(CancelWindow(), value);
}

void CancelWindowPrintHost::DriverProgressStop() { tg::DriverProgressStop(CancelWindow()); }

void CancelWindowPrintHost::JobCancelled(bool setCancelFlag) {
    tgprint::PrintRunState& s = tgprint::RunState();
    s.jobCounter = -1;
    if (setCancelFlag) InterlockedExchange(&s.cancel, 1);
}

void CancelWindowPrintHost::ClearCancelFlags() {
    tgprint::PrintRunState& s = tgprint::RunState();
    InterlockedExchange(&s.cancel, 0);
    InterlockedExchange(&s.abort, 0);
}

bool CancelWindowPrintHost::LabelHasVariableGraphics() { return tgprint::LabelHasVariableGraphics(); }

int CancelWindowPrintHost::CalcGs1CheckDigits(std::string& content) {
    std::vector<char> text(content.begin(), content.end());
    text.push_back('\0');
    const int offset = TgBar_CalcEAN128AIcheckDigits(text.data());
    content = text.data();
    return offset;
}

}  // namespace tagdesk
