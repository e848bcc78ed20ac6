// Database fields of a print job: frozen to the values they hold for a job
// whose labels all show the same record, fetched per record for a job that
// reads the links, sized to what they fetched, and given back as they were
// at the job's end.
#include "tg_db_fields.h"

#include <cstring>
#include <vector>

#include "run_internal.h"
#include "tg_data_links.h"
#include "tg_date_macros.h"
#include "tg_kind_layout.h"
#include "tg_model.h"
#include "tg_model_services.h"
#include "tg_paragraphs.h"
#include "tg_print_output.h"
#include "tg_print_run.h"
#include "tg_refresh.h"

namespace tgprint {
namespace {

// Or-ed onto a live element's byte, it leaves the lower seven bits alone: 0x01 becomes 0x81, and
// clearing the bit gives 0x01 back.
constexpr std::uint8_t kElementFrozen = 0x80;   // MaxiCode parts and stripe tracks
constexpr std::uint8_t kNoElementData = 127;
constexpr std::uint16_t kAlignLeft = 1561;
constexpr const char* kPictureExtension = ".BMP";
constexpr std::size_t kDbSourceBuffer = 512;  // a field's source name

// The marker widened to 16 bits, for the kinds that store it as a word.
const std::uint16_t kDbWord = static_cast<std::uint16_t>(tg::kSourceDatabase);
const std::uint16_t kFixedWord = static_cast<std::uint16_t>(tg::kSourceFixed);

bool IsSymbolWithWord(int kind) {
    return kind == tg::kKindPdf417 || kind == tg::kKindDataMatrix || kind == tg::kKindCodablock ||
           kind == tg::kKindQrCode || kind == tg::kKindRfid;
}

// The data-source marker of the kinds that carry one as a character or a
// word: its address and width; null for the others.
struct MarkerSlot {
    std::uint8_t* at = nullptr;
    bool word = false;
};

// The address points into the record itself, so a marker is tested and changed in the same place.
// It must not outlive the record or a move of the field table.
MarkerSlot MarkerOf(tg::FieldRecord& f) {
    switch (f.kind) {
    case tg::kKindText:
    case tg::kKindCounterText: return {reinterpret_cast<std::uint8_t*>(&f.kd.text.marker), false};
    case tg::kKindBarcode:
    case tg::kKindCounterBarcode: return {reinterpret_cast<std::uint8_t*>(&f.kd.barcode.marker), false};
    case tg::kKindMultiText: return {reinterpret_cast<std::uint8_t*>(&f.kd.multi.marker), false};
    case tg::kKindBitmap: return {reinterpret_cast<std::uint8_t*>(&f.kd.picture.marker), true};
    default:
        if (IsSymbolWithWord(f.kind)) return {f.kd.raw + tg::kSymbolMarker, true};
        return {};
    }
}

// A null slot matches no marker, so callers can pass a field of any kind without testing it first.
bool MarkerIs(const MarkerSlot& m, char marker) {
    if (!m.at) return false;
    return m.word ? ReadU16(m.at) == static_cast<std::uint16_t>(marker) : static_cast<char>(*m.at) == marker;
}

void SetMarker(const MarkerSlot& m, char marker) {
    if (!m.at) return;
    if (!m.word) {
        *m.at = static_cast<std::uint8_t>(marker);
        return;
    }
    // Both bytes are written, because MarkerIs compares the whole word. The copy goes through
    // memcpy since the address may lie at an odd offset in the raw kind data.
    const std::uint16_t w = static_cast<std::uint16_t>(marker);
    std::memcpy(m.at, &w, sizeof w);
}

// The MaxiCode parts or stripe tracks of a field; empty for other kinds.
std::pair<std::uint8_t*, std::size_t> ElementBytes(tg::FieldRecord& f) {
    // The pointer leads into the record, so callers change the elements in place. They take a null
    // pointer to mean that the kind has a single marker instead.
    if (f.kind == tg::kKindMaxiCode) return {f.kd.maxi.markers, sizeof f.kd.maxi.markers};
    if (f.kind == tg::kKindMagstripe) return {f.kd.stripe.markers, sizeof f.kd.stripe.markers};
    return {nullptr, 0};
}

bool LiveElement(std::uint8_t b) { return b != kNoElementData && IsPlainAsciiChar(b); }

// The elements each frozen field had turned fixed, so that the restore
// gives back exactly those: a part the operator detached stays detached.
struct FrozenElements {
    int index;
    // Bit e stands for element e: elements 0 and 2 frozen give 0x05. Eight elements are the most
    // it can record.
    std::uint8_t mask;
};
// Slot indexes of the fields the current record gave nothing. Each fetch starts the list anew, so
// it speaks for one record only.
std::vector<int>& Missing() {
    static std::vector<int> missing;
    return missing;
}

std::vector<FrozenElements>& Frozen() {
    static std::vector<FrozenElements> frozen;
    return frozen;
}

// Only for picture fields: a multi-line text keeps a global memory key in the same longData.
HBITMAP FieldBitmap(const tg::FieldRecord& f) { return static_cast<HBITMAP>(tg::SlotToHandle(f.longData)); }

// The field owns its bitmap, so the old one is deleted here and the new one passes to the field.
// The new handle must not be the one already held; null leaves the field without a picture.
void ReplaceFieldBitmap(tg::FieldRecord& f, HBITMAP bitmap) {
    if (HBITMAP old = FieldBitmap(f)) DeleteObject(old);
    f.longData = tg::HandleToSlot(bitmap);
}

void InvalidateField(const tg::FieldRecord& f) {
    HWND main = RunShell().MainWindow();
    if (main && IsIconic(main)) return;
    tg::ModelViewServices().InvalidateFieldRect(RECT{f.left, f.top, f.right, f.bottom});
}

// A picture as its file gives it (the graphics extension added when it has
// none); false when the file cannot be loaded (the field keeps its bitmap).
bool ReloadPictureFromFile(int index) {
    tg::FieldRecord& f = tg::Model().tablePtr[index];
    std::string name = Slot(f.kd.picture.fileName);
    if (name.empty()) return false;
    // A stored name "logo" is looked up as "logo.BMP"; a name with an extension is used as it
    // stands.
    if (!tg::HasFileExtension(name)) name += kPictureExtension;
    std::string path;
    if (!tg::ResolvePicturePath(name, path)) return false;
    tg::ModelState& m = tg::Model();
    // The changed flag is put back after the load, so that reloading a picture does not by itself
    // mark the label as edited.
    const bool changed = m.labelChanged;
    HBITMAP bitmap = tg::ModelPrintServices().LoadFieldPicture(path.c_str(), f.rotation, index);
    m.labelChanged = changed;
    if (!bitmap) return false;
    // The record is looked up again because a reference taken before the load would dangle if the
    // table had moved meanwhile.
    ReplaceFieldBitmap(tg::Model().tablePtr[index], bitmap);
    return true;
}

// The bitmap redrawn once at the size of its rectangle, kept as the field's
// own: the job then prints it unchanged on every label.
void StretchIntoRectangle(tg::FieldRecord& f) {
    // The original size is lost here, which is why the restore loads the picture from its file
    // again. If stretching fails, the field keeps its bitmap.
    HBITMAP bitmap = FieldBitmap(f);
    if (!bitmap) return;
    HPALETTE palette = f.kd.picture.paletteValid ? static_cast<HPALETTE>(tg::SlotToHandle(f.kd.picture.palette)) : nullptr;
    const RECT rect = ToDots(RECT{f.left, f.top, f.right, f.bottom});
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP stretched = StretchFieldBitmap(RECT{0, 0, rect.right - rect.left, rect.bottom - rect.top}, bitmap, dc, true,
                                           palette);
    if (dc) DeleteDC(dc);
    if (stretched) ReplaceFieldBitmap(f, stretched);
}

constexpr std::uint8_t kNoLink = 255;

bool TextOrBarcode(int kind) {
    return kind == tg::kKindText || kind == tg::kKindCounterText || kind == tg::kKindBarcode ||
           kind == tg::kKindCounterBarcode;
}

// Only a left-aligned database text without a fixed size follows its data. True means that the
// rectangle was rewritten, and the caller then repaints.
bool ResizeText(tg::FieldRecord& f) {
    const tg::TextKindData& t = f.kd.text;
    if (t.marker != tg::kSourceDatabase || t.alignment != kAlignLeft || (f.kd.common.flags & kTextFixedSize))
        return false;
    std::string text = FieldValue(f);
    // The width must be that of the text as printed, so date macros are expanded before measuring.
    tg::ExpandDateCodes(text);
    // Quarter turns from 0 to 3: a rotation of 5 counts as 1, and a negative one as 0.
    const int turns = f.rotation >= 0 ? (f.rotation & 3) : 0;
    const SIZE size = MeasureFieldText(nullptr, t.fontNumber, t.widthSize, t.heightSize, t.style, text,
                                       t.driverSizeCode, turns, WindowsFace(f));
    if (size.cx <= 0) return false;
    RECT r{f.left, f.top, f.right, f.bottom};
    tg::SetRectLengthRotated(r, size.cx, turns);
    f.left = r.left, f.top = r.top, f.right = r.right, f.bottom = r.bottom;
    return true;
}

bool ResizeBarcode(tg::FieldRecord& f) {
    const tg::BarcodeKindData& b = f.kd.barcode;
    // A nonzero human-readable alignment keeps the rectangle as it is.
    if (b.marker != tg::kSourceDatabase || b.textAlignment != 0) return false;
    // The driver and the layout code are both given this field before the width is calculated;
    // keep that order.
    QueryPtr(&f.kd, DQ_SET_FIELD);
    std::string content = FieldValue(f);
    tg::ExpandDateCodes(content);
    tg::BarcodeLayout& layout = tg::BarcodeLayoutServices();
    layout.SetCurrentBarcode(f.kd);
    const int width = layout.CalcBarcodeWidth(f.kd, content, f.rotation);
    if (width <= 0) return false;
    RECT r{f.left, f.top, f.right, f.bottom};
    tg::SetRectLengthRotated(r, width, f.rotation >= 0 ? (f.rotation & 3) : 0);
    f.left = r.left, f.top = r.top, f.right = r.right, f.bottom = r.bottom;
    return true;
}

// The field table's memory held for the resize when asked.
class OptionalTableLock {
public:
    // The handle is remembered, so the destructor unlocks exactly what was locked here. With no
    // lock asked for it stays null and both ends do nothing.
    explicit OptionalTableLock(bool lock) : table_(lock ? tg::Model().table : nullptr) {
        if (table_) GlobalLock(table_);
    }
    ~OptionalTableLock() {
        if (table_) GlobalUnlock(table_);
    }
    // A copy would unlock the table a second time.
    OptionalTableLock(const OptionalTableLock&) = delete;
    OptionalTableLock& operator=(const OptionalTableLock&) = delete;

private:
    HGLOBAL table_;
};

}  // namespace

void FreezeDatabaseFields() {
    tg::ModelState& m = tg::Model();
    // Cleared even when there is no table, so that masks of an earlier job cannot be applied to
    // this label's fields.
    Frozen().clear();
    if (!m.tablePtr) return;
    for (int i = 0; i < m.slotCount; ++i) {
        tg::FieldRecord& f = m.tablePtr[i];
        if (!f.inUse) continue;
        SetFieldPrintSide(i);
        const auto elements = ElementBytes(f);
        if (elements.first) {
            std::uint8_t mask = 0;
            for (std::size_t e = 0; e < elements.second; ++e) {
                if (!LiveElement(elements.first[e])) continue;
                elements.first[e] |= kElementFrozen;
                mask |= static_cast<std::uint8_t>(1u << e);
            }
            // A field without a live element gets no entry, and the restore then leaves its bytes
            // alone.
            if (mask) Frozen().push_back({i, mask});
            continue;
        }
        const MarkerSlot marker = MarkerOf(f);
        if (!MarkerIs(marker, tg::kSourceDatabase)) continue;
        // A fixed marker together with the variable flag is the sign by which the restore knows a
        // frozen field. Change the two together.
        SetMarker(marker, tg::kSourceFixed);
        f.kd.common.flags |= kFieldVariable;
        if (f.kind == tg::kKindBitmap) StretchIntoRectangle(f);
    }
}

void RestoreDatabaseFields() {
    tg::ModelState& m = tg::Model();
    if (!m.tablePtr) return;
    for (int i = 0; i < m.slotCount; ++i) {
        tg::FieldRecord& f = m.tablePtr[i];
        if (!f.inUse) continue;
        const auto elements = ElementBytes(f);
        if (elements.first) {
            // The recorded mask decides, not the bytes found now: with mask 0x05 only elements 0
            // and 2 lose the frozen bit.
            for (const FrozenElements& frozen : Frozen()) {
                if (frozen.index != i) continue;
                for (std::size_t e = 0; e < elements.second; ++e)
                    if (frozen.mask & (1u << e)) elements.first[e] &= static_cast<std::uint8_t>(~kElementFrozen);
            }
            continue;
        }
        const MarkerSlot marker = MarkerOf(f);
        if (!marker.at || !(f.kd.common.flags & kFieldVariable) || !MarkerIs(marker, tg::kSourceFixed)) continue;
        SetMarker(marker, tg::kSourceDatabase);
        f.kd.common.flags &= static_cast<std::uint8_t>(~kFieldVariable);
        if (f.kind == tg::kKindBitmap) {
            // The freeze may have replaced the bitmap by one stretched to the rectangle, so the
            // file is read again. If that fails, the field keeps the bitmap it has.
            ReloadPictureFromFile(i);
            InvalidateField(tg::Model().tablePtr[i]);
        }
    }
    Frozen().clear();
}

// Between freeze and restore the markers read fixed and this answers false, so ask before
// freezing.
bool LabelHasDatabaseFields() {
    tg::ModelState& m = tg::Model();
    if (!m.tablePtr) return false;
    for (int i = 0; i < m.slotCount; ++i) {
        // MaxiCode parts and stripe tracks do not make the job read the
        // database, as the label's analysis does not count them.
        tg::FieldRecord& f = m.tablePtr[i];
        if (f.inUse && MarkerIs(MarkerOf(f), tg::kSourceDatabase)) return true;
    }
    return false;
}

// Answers 1 for a field with a frozen element or, for the kinds with a single marker, with the
// variable flag set. A bad index or a kind without a marker gives 0.
int FieldHasVariableData(int index) {
    tg::ModelState& m = tg::Model();
    if (!m.tablePtr || index < 0 || index >= m.slotCount) return 0;
    tg::FieldRecord& f = m.tablePtr[index];
    const auto elements = ElementBytes(f);
    if (elements.first) {
        for (std::size_t e = 0; e < elements.second; ++e)
            if (elements.first[e] & kElementFrozen) return 1;
        return 0;
    }
    if (!MarkerOf(f).at) return 0;
    return (f.kd.common.flags & kFieldVariable) ? 1 : 0;
}

void ResizeDatabaseFields(bool lock) {
    tg::ModelState& m = tg::Model();
    if (!m.tablePtr) return;
    OptionalTableLock hold(lock);
    for (int i = 0; i < m.slotCount; ++i) {
        tg::FieldRecord& f = m.tablePtr[i];
        if (!f.inUse || IsDisabled(f)) continue;
        // The old rectangle is kept so that both the area the field leaves and the one it now
        // covers are repainted.
        const tg::FieldRecord before = f;
        bool resized = false;
        if (f.kind == tg::kKindText) resized = ResizeText(f);
        else if (f.kind == tg::kKindBarcode) resized = ResizeBarcode(f);
        else if (f.kind == tg::kKindBitmap) InvalidateField(f);
        if (!resized) continue;
        InvalidateField(before);
        InvalidateField(f);
    }
}

bool FetchRecordFields() {
    tg::ModelState& m = tg::Model();
    Missing().clear();
    if (!m.tablePtr) return true;
    for (int i = 0; i < m.slotCount; ++i) {
        tg::FieldRecord& f = m.tablePtr[i];
        // A field of no link keeps what it holds.
        if (!f.inUse || DatabaseLinkByte(f) == kNoLink) continue;
        // Stays 1 unless a refresh sets it, so a text or barcode whose column is empty is not
        // listed as missing.
        int got = 1;
        if (TextOrBarcode(f.kind)) {
            if (FieldMarker(f) != tg::kSourceDatabase) continue;
            const bool barcode = f.kind == tg::kKindBarcode || f.kind == tg::kKindCounterBarcode;
            const int link = DatabaseLinkByte(f);
            char source[kDbSourceBuffer] = {};
            tg::GetFieldSourceName(f.kind, f.kd, source);
            std::string value;
            // A link byte of 0 stands for link 1, here and in the error message.
            const int n = tg::GetDbFieldValue(link == 0 ? 1 : link, source, value, tg::kDbValueMax, FieldMask(f),
                                              barcode ? 1 : 0);
            if (n < 0) {
                tg::ShowDbError(link == 0 ? 1 : link, n, source);
                return false;
            }
            // Bounded where it is stored: the value slot holds 77 characters.
            char* slot = barcode ? f.kd.barcode.value : f.kd.text.value;
            // One byte more than the longest value is cleared, so the slot ends in a NUL even when
            // the value is cut to fit, and nothing of the previous record remains.
            std::memset(slot, 0, tg::kDbValueMax + 1);
            std::memcpy(slot, value.data(), std::min<std::size_t>(value.size(), tg::kDbValueMax));
        } else if (IsDisabled(f)) {
            // Tested only after texts and barcodes, which are fetched even when disabled.
            continue;
        } else if (f.kind == tg::kKindMultiText && f.kd.multi.marker == tg::kSourceDatabase) {
            FieldCall(0, DQ_FIELD_VARIABLE, f);
            got = tg::RefreshMultiTextFromDb(i);
        } else if (f.kind == tg::kKindBitmap && f.kd.picture.marker == kDbWord) {
            got = tg::RefreshBitmapFromDb(i);
        }
        // A negative answer ends the fetch, and pDrawLabel then stops the job. Zero only lists the
        // field as missing, and the loop goes on.
        if (got < 0) return false;
        if (got == 0) Missing().push_back(i);
    }
    return true;
}

// Valid until the next fetch; drawing uses it to leave out a picture the record did not supply.
bool RecordFieldMissing(int index) {
    for (int i : Missing())
        if (i == index) return true;
    return false;
}

// Copies what the pictures and multi-line texts show before the job's records overwrite it. An
// inactive guard saves nothing, so its destructor changes nothing.
RecordFieldsGuard::RecordFieldsGuard(bool active) {
    tg::ModelState& m = tg::Model();
    if (!active || !m.tablePtr) return;
    for (int i = 0; i < m.slotCount; ++i) {
        const tg::FieldRecord& f = m.tablePtr[i];
        if (!f.inUse || IsDisabled(f)) continue;
        Saved saved;
        saved.index = i;
        if (f.kind == tg::kKindBitmap && f.kd.picture.marker == kDbWord) {
            // Tells a field that was empty from one whose copy failed; the destructor treats the
            // two differently.
            saved.had = FieldBitmap(f) != nullptr;
            // A separate copy is needed because the first fetched picture may delete the original
            // bitmap.
            if (saved.had) saved.picture = CopyImage(FieldBitmap(f), IMAGE_BITMAP, 0, 0, 0);
            saved_.push_back(saved);
        } else if (f.kind == tg::kKindMultiText && f.kd.multi.marker == tg::kSourceDatabase) {
            // A copy of the text the field shows, put back at the end.
            HGLOBAL from = tg::GlobalFromKey(f.longData);
            saved.had = from != nullptr;
            if (from) {
                const SIZE_T size = GlobalSize(from);
                // At least one byte is asked for, since a movable block of size zero is allocated
                // as discarded and cannot be locked.
                HGLOBAL to = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size ? size : 1);
                const void* src = to ? GlobalLock(from) : nullptr;
                void* dst = src ? GlobalLock(to) : nullptr;
                if (dst) std::memcpy(dst, src, size);
                if (dst) GlobalUnlock(to);
                if (src) GlobalUnlock(from);
                // The copy is kept only once it is filled; when either lock fails, the new block
                // is freed.
                if (dst) saved.text = tg::KeyFromGlobal(to);
                else if (to) GlobalFree(to);
            }
            saved_.push_back(saved);
        }
    }
}

RecordFieldsGuard::~RecordFieldsGuard() {
    tg::ModelState& m = tg::Model();
    for (const Saved& s : saved_) {
        tg::FieldRecord* f = m.tablePtr && s.index < m.slotCount ? &m.tablePtr[s.index] : nullptr;
        // A field that was empty becomes empty again. If it had a picture but the copy failed, it
        // keeps its present one.
        if (f && f->kind == tg::kKindBitmap && (s.picture || !s.had)) {
            ReplaceFieldBitmap(*f, static_cast<HBITMAP>(s.picture));
        } else if (f && f->kind == tg::kKindMultiText && (s.text || !s.had)) {
            if (f->longData && f->longData != s.text) tg::FreeKeyedGlobal(f->longData);
            // The field owns the copy from here on, so it is not freed with the guard.
            f->longData = s.text;
        } else {
            // Nothing to give back to: the copies go.
            if (s.text) tg::FreeKeyedGlobal(s.text);
            if (s.picture) DeleteObject(static_cast<HBITMAP>(s.picture));
        }
        if (f) InvalidateField(*f);
    }
}

}  // namespace tgprint
