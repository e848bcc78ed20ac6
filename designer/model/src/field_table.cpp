// The field table: one movable block of 308-byte slots, grown and shrunk
// only at its end, reached through the nesting lock that takes undo
// snapshots.
#include <algorithm>
#include <climits>
#include <cstring>

#include "model_internal.h"

namespace tg {

using detail::PeekTable;
using detail::UnpeekTable;

namespace {

constexpr int kMsgError = 2;
constexpr int kTextNoMemory = 19;

// Deletes a drawing object held in a slot; the slot's new value (0).
std::uint32_t DeleteGdi(std::uint32_t slot) {
    if (slot) DeleteObject(SlotToHandle(slot));
    return 0;
}

void FreeTextBlocks(FieldRecord& rec) {
    for (const auto& s : detail::TextBlockSlots(rec.kind, rec.kd)) {
        if (std::uint32_t key = detail::SlotKey(s)) {
            detail::ReleaseTextBlock(key, &rec);
            detail::ClearSlot(s);
        }
    }
}

void FreeLongDataBlock(FieldRecord& rec) {
    detail::FreeBlock(rec.longData);
    rec.longData = 0;
}

// Frees the table block whatever lock counts it still holds.
void FreeTable() {
    ModelState& m = Model();
    while (GlobalFlags(m.table) & GMEM_LOCKCOUNT) {
        if (!GlobalUnlock(m.table)) break;
    }
    GlobalFree(m.table);
    m.table = nullptr;
    m.tablePtr = nullptr;
}

}  // namespace

FieldRecord* FieldTableLock(HGLOBAL table) {
    if (!table) return nullptr;
    ModelState& m = Model();
    auto* p = static_cast<FieldRecord*>(GlobalLock(table));
    if (m.loading) {
        m.lockNesting = 0;
    } else if (m.saving || m.undo.reAdding) {
        // Only locked, as the matching unlock only unlocks: the nesting
        // stays balanced when these locks come inside another one.
    } else if (m.lockNesting) {
        ++m.lockNesting;
    } else {
        m.lockNesting = 1;
        if (p) detail::TakeSnapshot(p, m.slotCount);
    }
    m.tablePtr = p;
    return p;
}

int FieldTableUnlock(HGLOBAL table) {
    if (!table) return 1;
    ModelState& m = Model();
    if (m.loading || m.saving || m.undo.reAdding) {
        GlobalUnlock(table);
        return 1;
    }
    if (m.lockNesting > 0) --m.lockNesting;
    if (m.lockNesting == 0) detail::RecordTableDiff();
    if (GlobalFlags(table) & GMEM_LOCKCOUNT) GlobalUnlock(table);
    return 1;
}

void AddField(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom, const KindData* kd,
              std::uint16_t kind, std::int16_t rotation, std::uint32_t longData, std::uint8_t noPrint, int resort) {
    ModelState& m = Model();
    if (m.selection.count) {
        ModelViewServices().HideSelectionMarks();
        m.selection.count = 0;
        m.selection.indices.clear();
    }
    int slot = 0;
    if (m.table) {
        FieldRecord* t = PeekTable();
        bool lastInUse = t && t[m.slotCount - 1].inUse;
        UnpeekTable();
        slot = m.slotCount - 1;
        if (lastInUse) {
            HGLOBAL grown = GlobalReAlloc(m.table, (m.slotCount + 1) * kFieldRecordSize, GMEM_MOVEABLE | GMEM_ZEROINIT);
            if (!grown) {
                ModelShellServices().ShowMessage(kMsgError, kTextNoMemory);
                return;
            }
            m.table = grown;
            slot = m.slotCount++;
        }
    } else {
        m.table = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kFieldRecordSize);
        if (!m.table) {
            ModelShellServices().ShowMessage(kMsgError, kTextNoMemory);
            return;
        }
        m.slotCount = 1;
    }

    FieldRecord* t = FieldTableLock(m.table);
    if (!t) return;
    FieldRecord& rec = t[slot];
    // A reused slot's stale bytes (undo keys above all) must not carry over.
    std::memset(&rec, 0, sizeof rec);
    rec.left = left;
    rec.top = top;
    rec.right = left + std::max<std::int32_t>(1, right - left);
    rec.bottom = top + std::max<std::int32_t>(1, bottom - top);
    rec.kind = kind;
    if (kd) std::memcpy(&rec.kd, kd, sizeof rec.kd);
    rec.inUse = 1;
    rec.rotation = rotation;
    rec.noPrint = noPrint;
    if (!m.loading) {
        if (m.backShown && !m.frontShown) rec.kd.common.flags |= kFlagBackPage;
        if (m.backShown && m.frontShown && left >= m.secondPageOffset) rec.kd.common.flags |= kFlagBackPage;
    }
    if (kind == kKindText || kind == kKindCounterText) {
        POINT p = ModelViewServices().AnchorPoint(rec.left, rec.top, rec.right, rec.bottom, rec.kd.text.alignment,
                                                  rotation);
        rec.anchorX = p.x;
        rec.anchorY = p.y;
    }
    rec.longData = longData;
    m.fieldsExist = true;
    m.lastAdded = slot;
    if (!m.loading) m.labelChanged = true;
    if (!m.viewMovesFields && !m.readingOrAnalysing) detail::InvalidateField(rec);
    FieldTableUnlock(m.table);
    ModelViewServices().RefreshFieldStatus();
    if (resort) ResetFieldMarks();
}

void FreeFieldData(FieldRecord& rec) {
    switch (rec.kind) {
    case kKindText:
        if (IsFreeAngle(rec.rotation)) rec.cachedBitmap = DeleteGdi(rec.cachedBitmap);
        FreeTextBlocks(rec);
        break;
    case kKindBarcode: FreeTextBlocks(rec); break;
    case kKindPicture:
        if (rec.longData) DeleteMetaFile(static_cast<HMETAFILE>(SlotToHandle(rec.longData)));
        rec.longData = 0;
        FreeTextBlocks(rec);
        break;
    case kKindBitmap:
        rec.kd.picture.mapModeOrBitmap2 = DeleteGdi(rec.kd.picture.mapModeOrBitmap2);
        rec.longData = DeleteGdi(rec.longData);
        if (IsFreeAngle(rec.rotation)) rec.cachedBitmap = DeleteGdi(rec.cachedBitmap);
        if (rec.kd.picture.paletteValid) rec.kd.picture.palette = DeleteGdi(rec.kd.picture.palette);
        FreeTextBlocks(rec);
        break;
    default:
        if (detail::HasDataBlock(rec.kind)) {
            FreeLongDataBlock(rec);
            FreeTextBlocks(rec);
        }
        break;
    }
}

void DropLongValueRefs(std::uint16_t kind, KindData& kd) {
    // Only real references are cleared: a plain short name in the slot stays.
    for (const auto& s : detail::TextBlockSlots(kind, kd))
        if (s.isRef && HoldsLongValueRef(s.at)) detail::ClearSlot(s);
}

void DropLongValueRefs(FieldRecord& rec) { DropLongValueRefs(rec.kind, rec.kd); }

void ClearForeignHandles(FieldRecord& rec) {
    rec.cachedBitmap = 0;
    rec.longData = 0;
    rec.entryWindow = 0;
    std::memset(rec.undoKeys, 0, sizeof rec.undoKeys);
    auto dropKey = [](void* slot) {
        std::uint32_t magic;
        std::memcpy(&magic, slot, 4);
        if (magic == kLongValueMagic) std::memset(static_cast<std::uint8_t*>(slot) + 4, 0, 4);
    };
    switch (rec.kind) {
    case kKindBitmap:
        rec.kd.picture.mapModeOrBitmap2 = 0;
        rec.kd.picture.palette = 0;
        break;
    case kKindPicture: rec.kd.picture.palette = 0; break;
    // Counters own no block: value and mask are text only, and their heads
    // hold counter parameters.
    case kKindCounterText:
        dropKey(rec.kd.text.value);
        dropKey(rec.kd.text.mask);
        break;
    case kKindCounterBarcode:
        dropKey(rec.kd.barcode.value);
        dropKey(rec.kd.barcode.mask);
        break;
    default: break;
    }
    for (const auto& s : detail::TextBlockSlots(rec.kind, rec.kd)) {
        if (s.isRef)
            dropKey(s.at);
        else
            detail::ClearSlot(s);
    }
}

void DeleteField(int index) {
    ModelState& m = Model();
    if (!m.fieldsExist) return;
    if (index == -1 || index == 0xFFFF) {
        if (m.table) {
            if (FieldRecord* t = PeekTable()) {
                for (int i = 0; i < m.slotCount; ++i) {
                    if (!t[i].inUse) continue;
                    FreeFieldData(t[i]);
                    t[i].inUse = 0;
                }
            }
            FreeTable();
        }
        m.fieldsExist = false;
        m.selection = Selection{};
        m.slotCount = 0;
        ModelViewServices().InvalidateAll();
        m.labelChanged = true;
        return;
    }
    if (!m.table || index < 0 || index >= m.slotCount) return;
    FieldRecord* t = FieldTableLock(m.table);
    if (!t) return;
    FieldRecord& rec = t[index];
    RECT area = detail::RecordRect(rec);
    FreeFieldData(rec);
    rec.inUse = 0;
    if (m.selection.count) {
        if (m.selection.focused >= 0 && m.selection.focused < m.slotCount)
            detail::SetTrackRectOf(t[m.selection.focused]);
        ModelViewServices().UpdateFieldStatus(-1);
        m.selection.count = 0;
        m.selection.indices.clear();
    }
    FieldTableUnlock(m.table);
    if (!m.readingOrAnalysing) ModelViewServices().InvalidateFieldRect(area);
    if (index == m.slotCount - 1) {
        if (m.slotCount == 1) {
            FreeTable();
            m.fieldsExist = false;
        } else if (HGLOBAL shrunk = GlobalReAlloc(m.table, (m.slotCount - 1) * kFieldRecordSize, GMEM_MOVEABLE)) {
            m.table = shrunk;
        }
        --m.slotCount;
    }
    m.labelChanged = true;
}

KindData& WorkingBlock(int kind) {
    WorkingBlocks& w = Model().working;
    switch (kind) {
    case kKindText:
    case kKindCounterText: return w.text;
    case kKindMultiText: return w.multi;
    case kKindBarcode:
    case kKindCounterBarcode: return w.barcode;
    case kKindPicture:
    case kKindBitmap: return w.picture;
    case kKindPdf417: return w.pdf417;
    case kKindDataMatrix: return w.dataMatrix;
    case kKindQrCode: return w.qr;
    case kKindMaxiCode: return w.maxi;
    case kKindCodablock: return w.codablock;
    case kKindMagstripe: return w.stripe;
    case kKindRfid: return w.rfid;
    case kKindCircle: return w.circle;
    default: return w.shape;
    }
}

int ApplyWorkingAttributes(int index, int width, int height) {
    ModelState& m = Model();
    if (!m.table || index < 0 || index >= m.slotCount) return 0;
    FieldRecord* t = FieldTableLock(m.table);
    if (!t) return 0;
    FieldRecord& rec = t[index];
    detail::InvalidateField(rec);
    if (rec.kind != kKindPicture && rec.kind != kKindBitmap) {
        RECT r = detail::RecordRect(rec);
        ModelViewServices().SetRectSizeRotated(r, width, height, rec.rotation);
        rec.left = r.left, rec.top = r.top, rec.right = r.right, rec.bottom = r.bottom;
        std::memcpy(&rec.kd, &WorkingBlock(rec.kind), KindDataSize(rec.kind));
    }
    if (!m.repaintSuppress) {
        detail::InvalidateField(rec);
        ModelViewServices().DrawTrackRect();
        detail::SetTrackRectOf(rec);
    }
    return FieldTableUnlock(m.table);
}

namespace {

// Runs f on an in-use record read straight from the block; fallback when
// the slot is free or outside the table.
template <typename F>
int ReadField(int index, int fallback, F f) {
    ModelState& m = Model();
    if (index < 0 || index >= m.slotCount) return fallback;
    FieldRecord* t = PeekTable();
    if (!t) return fallback;
    int result = t[index].inUse ? f(t[index]) : fallback;
    UnpeekTable();
    return result;
}

}  // namespace

int GetFieldKind(int index) {
    return ReadField(index, -1, [](const FieldRecord& r) { return static_cast<int>(r.kind); });
}

int GetFieldFontNumber(int index) {
    return ReadField(index, -1, [](const FieldRecord& r) {
        if (r.kind == kKindText || r.kind == kKindCounterText) return static_cast<int>(r.kd.text.fontNumber);
        if (r.kind == kKindMultiText) return static_cast<int>(r.kd.multi.fontNumber);
        return -1;
    });
}

int GetFieldAlignment(int index) {
    return ReadField(index, -1, [](const FieldRecord& r) {
        if (r.kind == kKindText || r.kind == kKindCounterText) return static_cast<int>(r.kd.text.alignment);
        if (r.kind == kKindMultiText) return static_cast<int>(r.kd.multi.alignment);
        if (r.kind == kKindBarcode) return static_cast<int>(r.kd.barcode.textAlignment);
        return -1;
    });
}

int GetFieldFlags(int index) {
    return ReadField(index, 0, [](const FieldRecord& r) {
        return (r.kind >= 1 && r.kind <= 17) ? static_cast<int>(r.kd.common.flags) : 0;
    });
}

std::uint8_t* FieldLockByte(FieldRecord& r, std::uint8_t* mask) {
    KindData& k = r.kd;
    *mask = 0x02;
    switch (r.kind) {
    case kKindText:
    case kKindCounterText: return &k.text.attributes;
    case kKindBarcode:
    case kKindCounterBarcode: *mask = 0x10; return &k.barcode.flags;
    case kKindBitmap: return &k.picture.flags2;
    case kKindMultiText: return &k.multi.attributes;
    case kKindRectangle:
    case kKindLine: return &k.shape.options;
    case kKindCircle: return &k.circle.options;
    case kKindPdf417: *mask = 0x10; return &k.pdf417.options;
    case kKindDataMatrix: *mask = 0x10; return &k.dataMatrix.options;
    case kKindCodablock: *mask = 0x10; return &k.codablock.options;
    case kKindQrCode: *mask = 0x10; return &k.qr.options;
    case kKindMaxiCode: *mask = 0x10; return &k.maxi.options;
    case kKindMagstripe: *mask = 0x10; return &k.stripe.options;
    case kKindRfid: *mask = 0x10; return &k.rfid.options;
    default: return nullptr;
    }
}

bool SetFieldLockBit(FieldRecord& r, bool locked) {
    std::uint8_t mask = 0;
    std::uint8_t* byte = FieldLockByte(r, &mask);
    if (!byte) return false;
    if (locked) *byte = static_cast<std::uint8_t>(*byte | mask);
    else *byte = static_cast<std::uint8_t>(*byte & ~mask);
    return true;
}

int IsFieldLocked(int index) {
    return ReadField(index, 0, [](const FieldRecord& r) -> int {
        std::uint8_t mask = 0;
        const std::uint8_t* byte = FieldLockByte(const_cast<FieldRecord&>(r), &mask);
        return byte ? (*byte & mask) : 0;
    });
}

int EnumFieldNames(int restart, char* outName) {
    ModelState& m = Model();
    if (restart) m.enumCursor = 0;
    FieldRecord* t = PeekTable();
    if (!t) return 0;
    int found = 0;
    while (!found && m.enumCursor < m.slotCount) {
        const FieldRecord& r = t[m.enumCursor++];
        bool named = r.kind == kKindText || r.kind == kKindBarcode || r.kind == kKindCounterText ||
                     r.kind == kKindCounterBarcode || r.kind == kKindCodablock;
        if (r.inUse && named && r.kd.common.name[0]) {
            std::string name = detail::NameOf(r.kd);
            std::memcpy(outName, name.c_str(), name.size() + 1);
            found = 1;
        }
    }
    UnpeekTable();
    return found;
}

std::int32_t MulDiv64(std::int32_t a, std::int32_t b, std::int32_t c) {
    if (c == 0) return 0;
    // The product needs 64 bits; the quotient is clamped to the result type.
    std::int64_t q = static_cast<std::int64_t>(a) * b / c;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(q, INT32_MIN, INT32_MAX));
}

void SetFocusedField(int index) {
    ModelState& m = Model();
    if (!m.selection.count) return;
    ModelViewServices().DrawTrackRect();
    m.selection.focused = index;
}

std::vector<FieldRecord> TableCopy() {
    ModelState& m = Model();
    std::vector<FieldRecord> copy;
    if (FieldRecord* t = PeekTable()) {
        copy.assign(t, t + m.slotCount);
        UnpeekTable();
    }
    return copy;
}

}  // namespace tg
