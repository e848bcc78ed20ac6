#include "tg_shell_ports.h"

#include "tg_shell_no_program.h"

namespace tg {

namespace {

// With no subsystem installed the frame shows no label, prints nothing and
// serves no other program.
NoProgramViewPort g_noView;
NoProgramPrintRunPort g_noPrintRun;
NoProgramCommandServerPort g_noServer;
NoProgramFieldRefreshPort g_noRefresh;
ShellPorts g_ports{&g_noView, &g_noPrintRun, &g_noServer, &g_noRefresh};

}  // namespace

void SetShellPorts(const ShellPorts& ports) {
    g_ports.view = ports.view ? ports.view : &g_noView;
    g_ports.print = ports.print ? ports.print : &g_noPrintRun;
    g_ports.server = ports.server ? ports.server : &g_noServer;
    g_ports.refresh = ports.refresh ? ports.refresh : &g_noRefresh;
}

const ShellPorts& Ports() { return g_ports; }

}  // namespace tg
