#include "tg_shell_ports.h"

namespace tg {

namespace {

InstalledShellPorts g_ports;

}  // namespace

void SetShellPorts(const ShellPorts& ports) {
    g_ports.view.Install(ports.view);
    g_ports.print.Install(ports.print);
    g_ports.server.Install(ports.server);
    g_ports.refresh.Install(ports.refresh);
}

const InstalledShellPorts& Ports() { return g_ports; }

}  // namespace tg
