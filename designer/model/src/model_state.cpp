#include <cstddef>
#include <cstring>

#include "model_internal.h"
#include "tg_seam.h"

namespace tg {

namespace {

Seam<ModelShell> g_shell{"ModelShell"};
Seam<ModelView> g_view{"ModelView"};
Seam<ModelFormulas> g_formulas{"ModelFormulas"};
Seam<PrintServices> g_print{"ModelPrint"};

}  // namespace

ModelState& Model() {
    static ModelState state;
    return state;
}

void SetModelShell(ModelShell* shell) { g_shell.Install(shell); }
void SetModelView(ModelView* view) { g_view.Install(view); }
void SetModelPrint(PrintServices* print) { g_print.Install(print); }
void SetModelFormulas(ModelFormulas* formulas) { g_formulas.Install(formulas); }

ModelShell& ModelShellServices() { return g_shell.Get(); }
ModelView& ModelViewServices() { return g_view.Get(); }
PrintServices& ModelPrintServices() { return g_print.Get(); }
ModelFormulas& ModelFormulaServices() { return g_formulas.Get(); }

int ModelFormulas::FindFieldInExpression(const char* part) {
    std::string p = part ? part : "";
    std::size_t a = p.find_first_not_of(' '), b = p.find_last_not_of(' ');
    if (a == std::string::npos) return -1;
    return FindFieldByName(p.substr(a, b - a + 1).c_str());
}

void ModelFormulas::UppercaseOutsideDateCodes(char* text) { CharUpperA(text); }

void ResetModel() {
    ModelState& m = Model();
    if (m.table) {
        m.fieldsExist = true;
        DeleteField(-1);
    }
    UndoFree();
    UndoFreeSnapshot();
    ModelState fresh;
    fresh.enableMirror = m.enableMirror;
    fresh.labelDirectory = m.labelDirectory;
    fresh.graphicDirectory = m.graphicDirectory;
    fresh.allowPicturePathsOutside = m.allowPicturePathsOutside;
    m = std::move(fresh);
}

int ModelDrvQuery(void* value, int code) { return ModelPrintServices().DrvQueryPtr(value, code); }

int ModelDrvQueryInt(int value, int code) { return ModelPrintServices().DrvQueryInt(value, code); }

FieldRecord* FieldTableAddress() { return detail::TableAddress(); }

std::string FieldTextBlock(std::uint32_t key) { return detail::BlockText(key); }

namespace detail {

FieldRecord* PeekTable() {
    ModelState& m = Model();
    return m.table ? static_cast<FieldRecord*>(GlobalLock(m.table)) : nullptr;
}

void UnpeekTable() {
    ModelState& m = Model();
    if (m.table) GlobalUnlock(m.table);
}

FieldRecord* TableAddress() {
    FieldRecord* p = PeekTable();
    UnpeekTable();
    Model().tablePtr = p;
    return p;
}

std::uint32_t NewTextBlock(const char* text) {
    std::size_t len = std::strlen(text);
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, len + 1);
    if (!mem) return 0;
    if (char* p = static_cast<char*>(GlobalLock(mem))) {
        std::memcpy(p, text, len + 1);
        GlobalUnlock(mem);
    }
    return KeyFromGlobal(mem);
}

std::string BlockText(std::uint32_t key, std::size_t max) {
    HGLOBAL mem = GlobalFromKey(key);
    if (!mem) return {};
    std::size_t size = GlobalSize(mem);
    const char* p = static_cast<const char*>(GlobalLock(mem));
    if (!p) return {};
    std::size_t n = 0;
    while (n < size && n < max && p[n]) ++n;
    std::string text(p, n);
    GlobalUnlock(mem);
    return text;
}

bool FreeBlock(std::uint32_t key) {
    HGLOBAL mem = GlobalFromKey(key);
    if (!mem) return false;
    while (GlobalFlags(mem) & GMEM_LOCKCOUNT) {
        if (!GlobalUnlock(mem)) break;
    }
    return FreeKeyedGlobal(key);
}

std::uint32_t DupBlockKey(std::uint32_t key) {
    HGLOBAL copy = DupGlobalBlock(GlobalFromKey(key));
    return copy ? KeyFromGlobal(copy) : 0;
}

std::vector<TextBlockSlot> TextBlockSlots(int kind, KindData& kd) {
    std::vector<TextBlockSlot> slots;
    auto ref = [&](void* p) { slots.push_back({static_cast<std::uint8_t*>(p), true}); };
    auto key = [&](std::size_t offset) { slots.push_back({kd.raw + offset, false}); };
    switch (kind) {
    case kKindText:
        ref(kd.text.sourceHead), ref(kd.text.value), ref(kd.text.mask);
        break;
    case kKindBarcode:
        ref(kd.barcode.sourceHead), ref(kd.barcode.value), ref(kd.barcode.mask);
        break;
    case kKindPicture:
    case kKindBitmap: ref(kd.picture.sourceHead); break;
    case kKindMultiText:
        ref(kd.multi.sourceHead), key(offsetof(MultiTextKindData, expression));
        break;
    case kKindPdf417:
        ref(kd.pdf417.source), key(offsetof(Pdf417KindData, expression));
        break;
    case kKindDataMatrix:
        ref(kd.dataMatrix.source), key(offsetof(DataMatrixKindData, expression));
        break;
    case kKindCodablock:
        ref(kd.codablock.source), key(offsetof(CodablockKindData, expression));
        break;
    case kKindQrCode:
        ref(kd.qr.source), key(offsetof(QrCodeKindData, expression));
        break;
    case kKindRfid: ref(kd.rfid.source); break;
    case kKindMaxiCode:
        for (auto& part : kd.maxi.parts) ref(part);
        break;
    case kKindMagstripe:
        ref(kd.stripe.track1), ref(kd.stripe.track2), ref(kd.stripe.track3);
        break;
    default: break;
    }
    return slots;
}

std::uint32_t SlotKey(const TextBlockSlot& s) {
    if (s.isRef) return LongValueKey(s.at);
    std::uint32_t key;
    std::memcpy(&key, s.at, 4);
    return key;
}

void ClearSlot(const TextBlockSlot& s) { std::memset(s.at, 0, s.isRef ? sizeof(LongValueRef) : 4); }

void SetSlotKey(const TextBlockSlot& s, std::uint32_t key) {
    if (!key) {
        ClearSlot(s);
    } else if (s.isRef) {
        StoreLongValueRef(s.at, key);
    } else {
        std::memcpy(s.at, &key, 4);
    }
}

static bool RecordHoldsKey(FieldRecord& rec, std::uint32_t key, const void* except) {
    const auto* lo = reinterpret_cast<const std::uint8_t*>(&rec);
    const auto* p = static_cast<const std::uint8_t*>(except);
    if (p >= lo && p < lo + sizeof rec) return false;
    for (const auto& s : TextBlockSlots(rec.kind, rec.kd))
        if (SlotKey(s) == key) return true;
    return false;
}

bool TableOrSnapshotHoldsKey(std::uint32_t key, const void* except) {
    ModelState& m = Model();
    bool held = false;
    if (FieldRecord* t = PeekTable()) {
        for (int i = 0; i < m.slotCount && !held; ++i)
            held = t[i].inUse && RecordHoldsKey(t[i], key, except);
        UnpeekTable();
    }
    if (!held && m.undo.haveSnapshot) {
        auto* snap = reinterpret_cast<FieldRecord*>(m.undo.snapshot.data());
        for (int i = 0; i < m.undo.snapshotSlots && !held; ++i)
            held = snap[i].inUse && RecordHoldsKey(snap[i], key, except);
    }
    return held;
}

void ReleaseTextBlock(std::uint32_t key, const void* owner) {
    if (!key || TableOrSnapshotHoldsKey(key, owner)) return;
    FreeBlock(key);
}

RECT RecordRect(const FieldRecord& rec) { return RECT{rec.left, rec.top, rec.right, rec.bottom}; }

void InvalidateField(const FieldRecord& rec) { ModelViewServices().InvalidateFieldRect(RecordRect(rec)); }

void SetTrackRectOf(const FieldRecord& rec) {
    ModelView& v = ModelViewServices();
    v.SetTrackRect(v.LabelToDevice(RecordRect(rec)));
}

// The DataSourceMarker of a KindData; 0 for kinds without one.
char MarkerOf(int kind, const KindData& kd) {
    switch (kind) {
    case kKindText:
    case kKindCounterText: return kd.text.marker;
    case kKindBarcode:
    case kKindCounterBarcode: return kd.barcode.marker;
    case kKindPicture:
    case kKindBitmap: return static_cast<char>(kd.raw[offsetof(PictureKindData, marker)]);
    case kKindMultiText: return kd.multi.marker;
    case kKindPdf417:
    case kKindDataMatrix:
    case kKindCodablock:
    case kKindQrCode: return static_cast<char>(kd.raw[15]);
    case kKindRfid: return static_cast<char>(kd.raw[offsetof(RfidKindData, marker)]);
    default: return 0;
    }
}

bool HasDataBlock(int kind) {
    return kind == kKindMultiText || kind == kKindPdf417 || kind == kKindDataMatrix || kind == kKindCodablock ||
           kind == kKindQrCode || kind == kKindMaxiCode || kind == kKindMagstripe || kind == kKindRfid;
}

std::string NameOf(const KindData& kd) {
    std::size_t n = 0;
    while (n < sizeof kd.common.name && kd.common.name[n]) ++n;
    return std::string(kd.common.name, n);
}

int CompareNames(const char* a, const char* b) {
    return CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, a, -1, b, -1) - CSTR_EQUAL;
}

}  // namespace detail
}  // namespace tg
