#include "symbol_field_dialogs.h"

#include "tg_app_state.h"
#include "tg_model.h"
#include "tg_shell_res.h"
#include "tg_startup.h"
#include "tg_symbol_dialogs.h"

namespace tagdesk {
namespace {

struct SymbolKind {
    int command, kind, library;
};
constexpr int kNoLibrary = -1;
constexpr SymbolKind kSymbolKinds[] = {
    {CMD_NEW_PDF417, tg::kKindPdf417, tg::kLibPdf417},
    {CMD_NEW_DATAMATRIX, tg::kKindDataMatrix, tg::kLibDataMatrix},
    {CMD_NEW_QRCODE, tg::kKindQrCode, tg::kLibQrCode},
    {CMD_NEW_MAXICODE, tg::kKindMaxiCode, tg::kLibMaxiCode},
    {CMD_NEW_CODABLOCK, tg::kKindCodablock, kNoLibrary},  // encoded by Tagdesk itself
};

const SymbolKind* Find(int command, int kind) {
    for (const SymbolKind& k : kSymbolKinds)
        if (k.command == command || k.kind == kind) return &k;
    return nullptr;
}

void Run(HWND main, const SymbolKind& k, int index) {
    tg::Model().editedField = index;
    const HINSTANCE instance = tg::Program().instance;
    int made = 0;
    switch (k.kind) {
    case tg::kKindPdf417: made = tg::Pdf417Dialog(instance, "PDF417", main); break;
    case tg::kKindDataMatrix: made = tg::DataMatrixDialog(instance, "DATAMATRIX", main); break;
    case tg::kKindQrCode: made = tg::QrCodeDialog(instance, "QRCODE", main); break;
    case tg::kKindCodablock: made = tg::CodablockFieldDialog(instance, "CODABLOCK", main); break;
    default: made = tg::MaxiCodePropertySheet(instance, main); break;
    }
    if (made) tg::Model().labelChanged = true;
    tg::Model().editedField = -1;
}

bool Available(const SymbolKind* k) { return k && (k->library == kNoLibrary || tg::Shell().optionalLibs[k->library]); }

}  // namespace

bool SymbolFieldDialogs::NewField(HWND main, int command) {
    const SymbolKind* k = Find(command, -1);
    if (!Available(k)) return others_ && others_->NewField(main, command);
    Run(main, *k, -1);
    return true;
}

bool SymbolFieldDialogs::EditField(HWND main, int index) {
    const SymbolKind* k = Find(-1, tg::GetFieldKind(index));
    if (!Available(k)) return others_ && others_->EditField(main, index);
    Run(main, *k, index);
    return true;
}

}  // namespace tagdesk
