// The property dispatch of the two-dimensional symbols whose encoder library
// is not loaded: no dialog opens.
#include "editing_internal.h"
#include "tg_app_state.h"
#include "tg_label_doc.h"
#include "tg_model.h"
#include "tg_references.h"
#include "tg_startup.h"

namespace tgview {

using namespace edit;

namespace {

// The optional library a symbol kind is drawn by; -1 for the other kinds.
int EncoderLibraryOf(int kind) {
    switch (kind) {
    case tg::kKindPdf417: return tg::kLibPdf417;
    case tg::kKindDataMatrix: return tg::kLibDataMatrix;
    case tg::kKindQrCode: return tg::kLibQrCode;
    case tg::kKindMaxiCode: return tg::kLibMaxiCode;
    default: return -1;
    }
}

}  // namespace

bool EditSymbolWithoutEncoder(int index) {
    const std::vector<tg::FieldRecord> t = Fields();
    if (!tg::Model().fieldsExist || index < 0 || index >= static_cast<int>(t.size()) || !t[index].inUse) return false;
    const int library = EncoderLibraryOf(t[index].kind);
    if (library < 0 || tg::Shell().optionalLibs[library]) return false;
    // Counted as changed wherever the field stands in the table.
    MarkLabelChanged();
    tg::ResetFieldMarks();
    tg::RecalcFieldFromReferences(0, index, true);
    Selecting().frame = GetSelectionScreenRect();
    tg::ModelViewServices().UpdateFieldStatus(index);
    tg::BreakReferenceLoop(index);
    return true;
}

}  // namespace tgview
