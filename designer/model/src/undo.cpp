// Undo and redo: the outermost table lock snapshots the table, the
// outermost unlock stores the old versions of changed records as one step.
// A handle table keeps private copies of the drawing objects and data
// blocks records own, so a restored record always gets a live object.
// Text blocks (long values, expressions) are duplicated into each stored
// record, which owns its duplicates until it is restored or dropped.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>

#include "model_internal.h"

namespace tg {

namespace {

constexpr std::size_t kInitialEntries = 32;
constexpr std::size_t kGrowEntries = 16;

struct HandleSlot {
    int keyIndex;
    UndoCopyType type;
    std::size_t offset;  // record offset of the 32-bit handle slot
    bool condition;
};

constexpr std::size_t kKd = offsetof(FieldRecord, kd);

std::vector<HandleSlot> HandleSlots(const FieldRecord& rec, int kind) {
    bool free = IsFreeAngle(rec.rotation);
    switch (kind) {
    case kKindText: return {{0, kCopyCachedBitmap, offsetof(FieldRecord, cachedBitmap), free}};
    case kKindPicture: return {{0, kCopyMetafile, offsetof(FieldRecord, longData), true}};
    case kKindBitmap:
        return {{0, kCopyBitmap, kKd + offsetof(PictureKindData, mapModeOrBitmap2), true},
                {1, kCopyBitmap, offsetof(FieldRecord, longData), true},
                {2, kCopyCachedBitmap, offsetof(FieldRecord, cachedBitmap), free},
                {3, kCopyPalette, kKd + offsetof(PictureKindData, palette), rec.kd.picture.paletteValid != 0}};
    default:
        if (detail::HasDataBlock(kind)) return {{0, kCopyGlobal, offsetof(FieldRecord, longData), true}};
        return {};
    }
}

std::uint32_t GetHandle(const FieldRecord& rec, const HandleSlot& s) {
    std::uint32_t v;
    std::memcpy(&v, reinterpret_cast<const std::uint8_t*>(&rec) + s.offset, 4);
    return v;
}

void SetHandle(FieldRecord& rec, const HandleSlot& s, std::uint32_t v) {
    std::memcpy(reinterpret_cast<std::uint8_t*>(&rec) + s.offset, &v, 4);
}

std::uint32_t CopyObject(std::uint32_t object, std::uint32_t type) {
    switch (type) {
    case kCopyCachedBitmap:
    case kCopyBitmap: return HandleToSlot(DupBitmap(static_cast<HBITMAP>(SlotToHandle(object))));
    case kCopyMetafile: return HandleToSlot(DupMetafile(static_cast<HMETAFILE>(SlotToHandle(object))));
    case kCopyPalette: return HandleToSlot(DupPalette(static_cast<HPALETTE>(SlotToHandle(object))));
    case kCopyGlobal: return detail::DupBlockKey(object);
    default: return 0;
    }
}

void DeleteCopy(std::uint32_t object, std::uint32_t type) {
    if (!object) return;
    switch (type) {
    case kCopyMetafile: DeleteMetaFile(static_cast<HMETAFILE>(SlotToHandle(object))); break;
    case kCopyGlobal: detail::FreeBlock(object); break;
    default: DeleteObject(SlotToHandle(object)); break;
    }
}

UndoState& U() { return Model().undo; }

std::uint32_t AddHandleCopy(std::uint32_t object, std::uint32_t type) {
    UndoState& u = U();
    auto slot = std::find_if(u.handles.begin(), u.handles.end(), [](const UndoHandleEntry& e) { return !e.copy; });
    std::size_t at = static_cast<std::size_t>(slot - u.handles.begin());
    if (slot == u.handles.end()) {
        try {
            u.handles.push_back({});
        } catch (const std::bad_alloc&) {
            return 0;
        }
    }
    if (++u.keyCounter == 0) u.keyCounter = 1;
    u.handles[at] = {type, u.keyCounter, CopyObject(object, type)};
    return u.keyCounter;
}

UndoHandleEntry* FindEntry(std::uint32_t key) {
    if (!key) return nullptr;
    for (auto& e : U().handles)
        if (e.key == key && e.copy) return &e;
    return nullptr;
}

std::uint32_t FindHandleCopy(std::uint32_t key) {
    UndoHandleEntry* e = FindEntry(key);
    return e ? e->copy : 0;
}

bool OtherEntryHoldsKey(std::uint32_t key, const UndoList* list, std::size_t entry) {
    for (const UndoList* l : {&U().undo, &U().redo}) {
        for (std::size_t i = 0; i < l->index.size(); ++i) {
            if (l->index[i].step < 0 || (l == list && i == entry)) continue;
            const auto& keys = l->records[i].undoKeys;
            if (std::find(std::begin(keys), std::end(keys), key) != std::end(keys)) return true;
        }
    }
    return false;
}

// Hands the copy behind key to a restored record. While another stored
// record still refers to the key the table copy stays private and the
// restored record gets its own duplicate.
std::uint32_t TakeHandleCopy(std::uint32_t key, const UndoList* list, std::size_t entry) {
    UndoHandleEntry* e = FindEntry(key);
    if (!e) return 0;
    if (OtherEntryHoldsKey(key, list, entry)) return CopyObject(e->copy, e->type);
    std::uint32_t copy = e->copy;
    e->copy = 0;
    return copy;
}

void FreeHandleTable() {
    for (const auto& e : U().handles) DeleteCopy(e.copy, e.type);
    U().handles.clear();
    U().handles.shrink_to_fit();
}

void RegisterRecordHandles(FieldRecord* table, int slots) {
    for (int i = 0; i < slots; ++i) {
        FieldRecord& rec = table[i];
        for (const auto& s : HandleSlots(rec, rec.kind)) {
            if (!s.condition || FindHandleCopy(rec.undoKeys[s.keyIndex])) continue;
            rec.undoKeys[s.keyIndex] = AddHandleCopy(GetHandle(rec, s), s.type);
        }
    }
}

void ClearChangedHandleKeys(FieldRecord& cur, const FieldRecord& snap) {
    for (const auto& s : HandleSlots(cur, cur.kind))
        if (GetHandle(cur, s) != GetHandle(snap, s)) cur.undoKeys[s.keyIndex] = 0;
}

std::vector<std::uint32_t> TextKeys(FieldRecord& rec) {
    std::vector<std::uint32_t> keys;
    for (const auto& s : detail::TextBlockSlots(rec.kind, rec.kd))
        if (std::uint32_t k = detail::SlotKey(s)) keys.push_back(k);
    return keys;
}

void OwnTextBlocks(FieldRecord& rec) {
    for (const auto& s : detail::TextBlockSlots(rec.kind, rec.kd))
        if (std::uint32_t k = detail::SlotKey(s)) detail::SetSlotKey(s, detail::DupBlockKey(k));
}

void StripTextBlocks(FieldRecord& rec) {
    for (const auto& s : detail::TextBlockSlots(rec.kind, rec.kd))
        if (detail::SlotKey(s)) detail::ClearSlot(s);
}

void FreeEntry(UndoList& list, std::size_t i) {
    if (list.index[i].step < 0) return;
    for (std::uint32_t k : TextKeys(list.records[i])) detail::FreeBlock(k);
    list.index[i] = {-1, 0, 0};
}

void ClearList(UndoList& list) {
    for (std::size_t i = 0; i < list.index.size(); ++i) FreeEntry(list, i);
}

void ReleaseList(UndoList& list) {
    ClearList(list);
    list = UndoList{};
}

void CreateList(UndoList& list) {
    if (!list.index.empty()) return;
    list.records.assign(kInitialEntries, FieldRecord{});
    list.index.assign(kInitialEntries, UndoIndexEntry{-1, 0, 0});
}

std::size_t FreeEntries(const UndoList& list) {
    return static_cast<std::size_t>(
        std::count_if(list.index.begin(), list.index.end(), [](const UndoIndexEntry& e) { return e.step < 0; }));
}

// Makes room for n more entries in steps of 16; false when the list may
// not or cannot grow that far.
bool Reserve(UndoList& list, std::size_t n) {
    std::size_t limit = U().listLimit;
    while (FreeEntries(list) < n) {
        std::size_t grown = list.index.size() + kGrowEntries;
        if (limit && grown > limit) return false;
        try {
            list.records.resize(grown, FieldRecord{});
            list.index.resize(grown, UndoIndexEntry{-1, 0, 0});
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    return true;
}

struct Pending {
    FieldRecord rec;
    int field;
};

bool AppendStep(UndoList& list, bool redoList, const std::vector<Pending>& pending) {
    if (!Reserve(list, pending.size())) {
        // The list is full: tell the user, give up the older history and
        // keep this latest change undoable when it fits on its own.
        ModelShellServices().UndoHistoryFull(redoList);
        ClearList(list);
        if (!Reserve(list, pending.size())) return false;
    }
    std::size_t at = 0;
    for (const auto& p : pending) {
        while (list.index[at].step >= 0) ++at;
        list.records[at] = p.rec;
        list.index[at] = {list.stepCounter, p.field, static_cast<std::int16_t>(p.rec.kind)};
    }
    ++list.stepCounter;
    return true;
}

int FindLatestUndoEntry(int field, const UndoList& list, std::int32_t& step) {
    std::int32_t highest = -1;
    int first = -1;
    for (std::size_t i = 0; i < list.index.size(); ++i) {
        const auto& e = list.index[i];
        if (e.step < 0 || (field != -1 && e.field != field)) continue;
        if (e.step > highest) {
            highest = e.step;
            first = static_cast<int>(i);
        }
    }
    if (first >= 0 && (step == -1 || step == highest)) {
        step = highest;
        return first;
    }
    step = -1;
    return -1;
}

bool ListHasEntry(const UndoList& list) {
    ModelState& m = Model();
    int field = m.selection.count == 1 ? m.selection.focused : -1;
    std::int32_t step = -1;
    return FindLatestUndoEntry(field, list, step) >= 0;
}

int RestoreStep(bool undo) {
    ModelState& m = Model();
    UndoState& u = m.undo;
    UndoList& list = undo ? u.undo : u.redo;
    int field = m.selection.count == 1 ? m.selection.focused : -1;
    u.running = undo;
    std::int32_t step = -1;
    int e = FindLatestUndoEntry(field, list, step);
    bool locked = false, resort = false, any = false;
    while (e >= 0) {
        const FieldRecord stored = list.records[e];
        int index = list.index[e].field;
        FieldRecord* t = nullptr;
        int slot;
        if (m.table && index < m.slotCount) {
            if (!locked) locked = (FieldTableLock(m.table) != nullptr);
            t = detail::TableAddress();
            slot = index;
            if (m.selection.count == 1 &&
                (t[slot].left != stored.left || t[slot].top != stored.top || t[slot].right != stored.right ||
                 t[slot].bottom != stored.bottom))
                detail::SetTrackRectOf(stored);
        } else {
            // The slot left the table: re-create it at the end, and let the
            // step that this records see the table as it was before.
            int slotsBefore = locked ? -1 : (m.table ? m.slotCount : 0);
            u.reAdding = true;
            AddField(stored.left, stored.top, stored.right, stored.bottom, &stored.kd, stored.kind, stored.rotation, 0,
                     stored.noPrint, 0);
            u.reAdding = false;
            if (!m.table) break;
            resort = true;
            if (!locked) {
                locked = (FieldTableLock(m.table) != nullptr);
                if (slotsBefore >= 0) u.snapshotSlots = slotsBefore;
            }
            t = detail::TableAddress();
            slot = m.slotCount - 1;
        }
        if (!t) break;
        FieldRecord scratch = t[slot];
        t[slot] = stored;
        FieldRecord& restored = t[slot];
        if (scratch.kind && scratch.kind != stored.kind) {
            // A field that changed its kind (a picture made a bitmap): the
            // current objects go, the stored record gets its own copies
            // back, each in the slots of its kind.
            for (const auto& s : HandleSlots(scratch, scratch.kind))
                if (s.condition) DeleteCopy(GetHandle(scratch, s), s.type);
            for (const auto& s : HandleSlots(stored, stored.kind))
                if (s.condition)
                    SetHandle(restored, s,
                              TakeHandleCopy(stored.undoKeys[s.keyIndex], &list, static_cast<std::size_t>(e)));
            list.index[e] = {-1, 0, 0};
            any = true;
            e = FindLatestUndoEntry(field, list, step);
            continue;
        }
        int kind = scratch.kind ? scratch.kind : stored.kind;
        for (const auto& s : HandleSlots(scratch.kind ? scratch : stored, kind)) {
            std::uint32_t key = stored.undoKeys[s.keyIndex];
            std::uint32_t current = GetHandle(scratch, s);
            if (scratch.undoKeys[s.keyIndex] != key) {
                std::uint32_t copy = TakeHandleCopy(key, &list, static_cast<std::size_t>(e));
                SetHandle(restored, s, copy);
                if (current && current != copy) DeleteCopy(current, s.type);
            } else if (GetHandle(stored, s) != current) {
                SetHandle(restored, s, current);
            }
        }
        // The stored record's text blocks now belong to the table.
        list.index[e] = {-1, 0, 0};
        any = true;
        e = FindLatestUndoEntry(field, list, step);
    }
    if (locked) FieldTableUnlock(m.table);
    u.running = false;
    if (resort) ResetFieldMarks();
    return any ? 1 : 0;
}

}  // namespace

namespace detail {

void TakeSnapshot(FieldRecord* table, int slots) {
    ModelState& m = Model();
    UndoState& u = m.undo;
    u.haveSnapshot = false;
    u.snapshot.clear();
    std::size_t size = GlobalSize(m.table);
    if (!size) return;
    try {
        u.snapshot.resize(size);
    } catch (const std::bad_alloc&) {
        return;
    }
    RegisterRecordHandles(table, slots);
    std::memcpy(u.snapshot.data(), table, size);
    u.snapshotSlots = slots;
    u.haveSnapshot = true;
}

void RemoveFromSelection(int index) {
    Selection& sel = Model().selection;
    if (sel.count == 1) {
        if (sel.focused == index) {
            sel.focused = -1;
            sel.count = 0;
            sel.indices.clear();
        }
    } else if (sel.count > 1) {
        auto it = std::find(sel.indices.begin(), sel.indices.end(), index);
        if (it == sel.indices.end()) return;
        sel.indices.erase(it);
        sel.count = static_cast<int>(sel.indices.size());
        if (sel.count == 1) sel.focused = sel.indices[0];
    }
}

void RecordTableDiff() {
    ModelState& m = Model();
    UndoState& u = m.undo;
    if (!u.haveSnapshot) return;
    u.haveSnapshot = false;
    std::vector<std::uint8_t> snapBytes;
    snapBytes.swap(u.snapshot);
    auto* snap = reinterpret_cast<FieldRecord*>(snapBytes.data());
    int snapSlots = u.snapshotSlots;
    FieldRecord* cur = m.table ? TableAddress() : nullptr;
    int curSlots = cur ? m.slotCount : 0;

    std::vector<Pending> pending;
    std::vector<std::uint32_t> replacedKeys;  // text blocks of the old records
    int n = std::max(curSlots, snapSlots);
    for (int i = 0; i < n; ++i) {
        if (i < curSlots && i < snapSlots) {
            if (std::memcmp(&cur[i], &snap[i], sizeof(FieldRecord)) == 0) continue;
            if (snap[i].inUse && !cur[i].inUse) RemoveFromSelection(i);
            pending.push_back({snap[i], i});
            ClearChangedHandleKeys(cur[i], snap[i]);
        } else if (i < curSlots) {
            Pending p{cur[i], i};
            p.rec.inUse = 0;
            StripTextBlocks(p.rec);
            pending.push_back(p);
            std::fill(std::begin(cur[i].undoKeys), std::end(cur[i].undoKeys), 0u);
            continue;
        } else {
            if (snap[i].inUse) RemoveFromSelection(i);
            pending.push_back({snap[i], i});
        }
        for (std::uint32_t k : TextKeys(pending.back().rec)) replacedKeys.push_back(k);
    }
    if (pending.empty()) return;
    for (auto& p : pending) OwnTextBlocks(p.rec);
    // Text blocks that only the old records held were released meanwhile:
    // the stored records have their copies now.
    for (std::uint32_t k : replacedKeys)
        if (!TableOrSnapshotHoldsKey(k, nullptr)) FreeBlock(k);
    bool toRedo = u.running;
    if (!AppendStep(toRedo ? u.redo : u.undo, toRedo, pending))
        for (auto& p : pending)
            for (std::uint32_t k : TextKeys(p.rec)) FreeBlock(k);
}

}  // namespace detail

void UndoInit() {
    CreateList(U().undo);
    CreateList(U().redo);
}

void UndoFree() {
    ReleaseList(U().undo);
    ReleaseList(U().redo);
    FreeHandleTable();
}

void UndoFreeSnapshot() {
    U().snapshot.clear();
    U().snapshot.shrink_to_fit();
    U().haveSnapshot = false;
}

void UndoClear() {
    ClearList(U().undo);
    ClearList(U().redo);
    FreeHandleTable();
}

int CanUndo() { return ListHasEntry(U().undo) ? 1 : 0; }
int CanRedo() { return ListHasEntry(U().redo) ? 1 : 0; }
int Undo() { return RestoreStep(true); }
int Redo() { return RestoreStep(false); }

std::size_t UndoCopyCount() {
    const auto& h = U().handles;
    return static_cast<std::size_t>(std::count_if(h.begin(), h.end(), [](const UndoHandleEntry& e) { return e.copy; }));
}

HMETAFILE DupMetafile(HMETAFILE mf) { return mf ? CopyMetaFileA(mf, nullptr) : nullptr; }

HBITMAP DupBitmap(HBITMAP bmp) {
    if (!bmp) return nullptr;
    BITMAP info{};
    if (!GetObjectA(bmp, sizeof info, &info)) return nullptr;
    HBITMAP copy = CreateBitmap(info.bmWidth, info.bmHeight, info.bmPlanes, info.bmBitsPixel, nullptr);
    if (!copy) return nullptr;
    HDC screen = GetDC(nullptr);
    HDC src = CreateCompatibleDC(screen);
    HDC dst = CreateCompatibleDC(screen);
    HGDIOBJ oldSrc = SelectObject(src, bmp);
    HGDIOBJ oldDst = SelectObject(dst, copy);
    if (!oldDst) {
        // A format the screen cannot select: fall back to a screen bitmap.
        DeleteObject(copy);
        copy = CreateCompatibleBitmap(screen, info.bmWidth, info.bmHeight);
        oldDst = SelectObject(dst, copy);
    }
    BitBlt(dst, 0, 0, info.bmWidth, info.bmHeight, src, 0, 0, SRCCOPY);
    SelectObject(src, oldSrc);
    SelectObject(dst, oldDst);
    DeleteDC(src);
    DeleteDC(dst);
    ReleaseDC(nullptr, screen);
    return copy;
}

HPALETTE DupPalette(HPALETTE pal) {
    if (!pal) return nullptr;
    struct {
        WORD version;
        WORD count;
        PALETTEENTRY entries[256];
    } log{};
    log.version = 0x300;
    log.count = 256;
    GetPaletteEntries(pal, 0, 256, log.entries);
    return CreatePalette(reinterpret_cast<LOGPALETTE*>(&log));
}

HGLOBAL DupGlobalBlock(HGLOBAL mem) {
    if (!mem) return nullptr;
    std::size_t size = GlobalSize(mem);
    if (!size) return nullptr;
    HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    if (!copy) return nullptr;
    const void* from = GlobalLock(mem);
    void* to = GlobalLock(copy);
    if (from && to) std::memcpy(to, from, size);
    if (to) GlobalUnlock(copy);
    if (from) GlobalUnlock(mem);
    return copy;
}

}  // namespace tg
