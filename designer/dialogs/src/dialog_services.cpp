#include "tg_dialog_services.h"

#include <cstring>

#include "tg_dialogs_no_program.h"
#include "tg_model.h"
#include "tg_seam.h"

namespace tg {
namespace {

Seam<DialogShell, NoProgramDialogShell> g_shell;
Seam<FieldLayout, NoProgramFieldLayout> g_layout;
Seam<ServerLinks, NoProgramServerLinks> g_links;
PrintServices* g_print = nullptr;

}  // namespace

void SetDialogShell(DialogShell* shell) { g_shell.Install(shell); }
void SetFieldLayout(FieldLayout* layout) { g_layout.Install(layout); }
void SetServerLinks(ServerLinks* links) { g_links.Install(links); }
void SetDialogPrint(PrintServices* print) { g_print = print; }

DialogShell& DialogShellServices() { return g_shell.Get(); }
FieldLayout& FieldLayoutServices() { return g_layout.Get(); }
ServerLinks& ServerLinkServices() { return g_links.Get(); }
PrintServices& DialogPrintServices() { return g_print ? *g_print : NoPrintServices(); }

int NoProgramFieldLayout::ApplyTextFieldToLabel(int index, const char* /*text*/, KindData& kd, int /*rotation*/,
                                                std::uint8_t /*noPrint*/, RECT* /*outRect*/,
                                                const char* /*fontName*/) {
    FieldRecord* t = FieldTableAddress();
    if (!t || index < 0 || index >= Model().slotCount) return -1;
    std::memcpy(&t[index].kd, &kd, KindDataSize(t[index].kind));
    return index;
}

}  // namespace tg
