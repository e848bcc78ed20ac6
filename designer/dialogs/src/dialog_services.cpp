#include "tg_dialog_services.h"

#include "tg_model.h"
#include "tg_seam.h"

namespace tg {
namespace {

Seam<DialogShell> g_shell{"DialogShell"};
Seam<FieldLayout> g_layout{"FieldLayout"};
Seam<ServerLinks> g_links{"ServerLinks"};
Seam<PrintServices> g_print{"DialogPrint"};

}  // namespace

void SetDialogShell(DialogShell* shell) { g_shell.Install(shell); }
void SetFieldLayout(FieldLayout* layout) { g_layout.Install(layout); }
void SetServerLinks(ServerLinks* links) { g_links.Install(links); }
void SetDialogPrint(PrintServices* print) { g_print.Install(print); }

DialogShell& DialogShellServices() { return g_shell.Get(); }
FieldLayout& FieldLayoutServices() { return g_layout.Get(); }
ServerLinks& ServerLinkServices() { return g_links.Get(); }
PrintServices& DialogPrintServices() { return g_print.Get(); }

}  // namespace tg
