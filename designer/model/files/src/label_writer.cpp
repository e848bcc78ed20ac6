// Writing the open label: the whole file image is built in memory and then
// put beside the target, which it replaces only when every byte is on disk.
#include <algorithm>
#include <cstring>
#include <new>

#include "files_internal.h"
#include "tg_bytes.h"
#include "picture_blocks.h"

namespace tg {

namespace {

// Carries the text that BuildLabelImage shows once the throw has unwound the writers. It keeps
// only the pointer, so the word must outlive the throw; the words thrown here are string literals.
struct SaveError {
    const char* word;
};

// Collects the data that will stand after the header and the directory. start_ is the file
// position of the first data byte, so Offset() gives positions in the finished file, not in data_:
// with 100 bytes collected it returns start_ + 100.
class ImageWriter {
public:
    explicit ImageWriter(std::size_t dataStart) : start_(dataStart) {}
    std::uint32_t Offset() const { return static_cast<std::uint32_t>(start_ + data_.size()); }
    // The limit covers header, directory and data together, and is tested before anything is
    // copied, so a refused piece leaves the data as it was.
    void Append(const void* p, std::size_t n, const char* word) {
        if (start_ + data_.size() + n > kMaxLabelFile) throw SaveError{word};
        const auto* b = static_cast<const std::uint8_t*>(p);
        data_.insert(data_.end(), b, b + n);
    }
    void Append(const std::vector<std::uint8_t>& v, const char* word) { Append(v.data(), v.size(), word); }
    std::vector<std::uint8_t>& Data() { return data_; }

private:
    std::size_t start_;
    std::vector<std::uint8_t> data_;
};

// The bytes of a movable block held under a key; false when there is none.
bool KeyedBlockBytes(std::uint32_t key, std::vector<std::uint8_t>& out) {
    HGLOBAL mem = GlobalFromKey(key);
    if (!mem) return false;
    // GlobalSize may be more than was asked for at allocation, so the copy can carry some bytes
    // past the real content.
    std::size_t size = GlobalSize(mem);
    const auto* p = static_cast<const std::uint8_t*>(GlobalLock(mem));
    if (!p) return false;
    out.assign(p, p + size);
    GlobalUnlock(mem);
    return true;
}

// Long data of a slot in the file record: block after the data so far, its
// size in the slot's u16 at offset 8.
void WriteSlotLongData(ImageWriter& w, std::uint8_t* slot) {
    std::vector<std::uint8_t> block;
    if (!BuildLongDataBytes(block, slot, nullptr, nullptr, 1)) throw SaveError{"save:Globalalloc"};
    // BuildLongDataBytes wipes the key only when it produced a block. A reference whose key no
    // longer has a block comes back with nothing built, and its stale key would otherwise reach
    // the file.
    if (HoldsLongValueRef(slot)) std::memset(slot + 4, 0, 4);
    if (block.empty()) return;
    // The slot has only 16 bits for the size: a block of 65535 bytes still fits, one of 65536
    // stops the save.
    if (block.size() > 0xFFFF) throw SaveError{"File write"};
    PutU16LE(slot + 8, static_cast<std::uint16_t>(block.size()));
    w.Append(block, "File write");
}

// Swaps the key in the slot's first four bytes for the file offset of its text. A key of zero, or
// one without a block, becomes offset zero, which thus stands for no text.
void WriteLinkedText(ImageWriter& w, std::uint8_t* slot) {
    std::uint32_t key = GetU32LE(slot);
    if (!key || !GlobalFromKey(key)) {
        std::memset(slot, 0, 4);
        return;
    }
    std::string text = files::BlockText(key);
    // Taken before the append, which moves the offset past the text.
    std::uint32_t at = w.Offset();
    // The closing zero is written too: no length is kept for this text, so the zero marks its end.
    w.Append(text.c_str(), text.size() + 1, "File write");
    std::memcpy(slot, &at, 4);
}

// A key without a block is no error: the entry keeps size zero and the save goes on. The caller
// must have set e.offset just before, as the bytes land at the current end of the data.
void WriteDataBlock(ImageWriter& w, LabelDirEntry& e, std::uint32_t key, const char* word) {
    std::vector<std::uint8_t> bytes;
    if (!KeyedBlockBytes(key, bytes)) return;
    w.Append(bytes, word);
    e.size = static_cast<std::uint32_t>(bytes.size());
}

// Names the field kind in the message when its data would push the file over the limit.
const char* DataWord(int kind) {
    switch (kind) {
    case kKindMultiText: return "multitext:write";
    case kKindPdf417: return "pdf417:write";
    case kKindDataMatrix: return "Datamatrix:write";
    case kKindCodablock: return "CodablockF:write";
    case kKindQrCode: return "QRCode:write";
    case kKindRfid: return "RfId:write";
    case kKindMaxiCode: return "MaxiCode:write";
    case kKindMagstripe: return "MagStripe:write";
    default: return "File write";
    }
}

// One-bit bitmaps are stored as bare rows, all others as a packed DIB. The sizes needed to rebuild
// the bare rows go into the file record's header, not into the data. If GetObjectA knows no such
// bitmap, the entry stays without data.
void WriteBitmap(ImageWriter& w, LabelDirEntry& e, FieldRecord& rec) {
    HBITMAP bmp = static_cast<HBITMAP>(SlotToHandle(rec.longData));
    BITMAP bm{};
    if (!GetObjectA(bmp, sizeof bm, &bm)) return;
    const bool mono = bm.bmPlanes * bm.bmBitsPixel < 2;
    // Monochrome rows are stored word-aligned, whatever the bitmap's own rows.
    BitmapHeader32 h{bm.bmType, bm.bmWidth, bm.bmHeight, mono ? files::MonoRowBytes(bm.bmWidth) : bm.bmWidthBytes,
                     bm.bmPlanes, bm.bmBitsPixel, 0};
    PackBitmapHeader(e.rec.kd + 17, &h);
    std::vector<std::uint8_t> bits;
    if (mono) {
        if (!files::MonoBits(bmp, bm, bits)) throw SaveError{"bitmap:getbits"};
    } else {
        // The palette slot counts only while paletteValid is set; otherwise the colours are read
        // without a palette.
        HPALETTE pal = rec.kd.picture.paletteValid ? static_cast<HPALETTE>(SlotToHandle(rec.kd.picture.palette)) : nullptr;
        if (!FilesViewServices().PackedDibFromBitmap(bmp, pal, bits)) throw SaveError{"bitmap:getbits"};
    }
    w.Append(bits, "bitmap:write");
    e.size = static_cast<std::uint32_t>(bits.size());
}

}  // namespace

// Gives the data of one field as WriteField would store it, but without directory entry, offsets
// or linked slots. On failure the reason goes to *failure when the caller passed one; on success
// *failure is left as it was.
bool FieldDataBytes(const FieldRecord& in, std::vector<std::uint8_t>& out, const char** failure) {
    static const char* const kNone = "";
    const char* dummy = kNone;
    // Binds to the caller's pointer or to a local one, so the failure paths below can assign
    // without testing for null.
    const char*& word = failure ? *failure : dummy;
    out.clear();
    // BuildLongDataBytes takes a writable slot, while the record passed in is const: the head
    // pointers below point into this copy.
    FieldRecord rec = in;
    switch (rec.kind) {
    case kKindText:
    case kKindCounterText:
    case kKindBarcode:
    case kKindCounterBarcode: {
        const bool text = rec.kind == kKindText || rec.kind == kKindCounterText;
        std::uint8_t* head = nullptr;
        // Counter kinds leave head null, so their block can hold a value and a mask chunk but no
        // reference chunk.
        if (rec.kind == kKindText) head = reinterpret_cast<std::uint8_t*>(rec.kd.text.sourceHead);
        if (rec.kind == kKindBarcode) head = reinterpret_cast<std::uint8_t*>(rec.kd.barcode.sourceHead);
        const char* value = text ? rec.kd.text.value : rec.kd.barcode.value;
        const char* mask = text ? rec.kd.text.mask : rec.kd.barcode.mask;
        // Called with clear 0, so the key stays in the slot. A field with only short strings
        // succeeds with out empty.
        if (!BuildLongDataBytes(out, head, value, mask, 0)) return word = "CutCopy:GAlloc", false;
        return true;
    }
    case kKindPicture:
        if (!files::MetafileBits(static_cast<HMETAFILE>(SlotToHandle(rec.longData)), out))
            return word = "metafile:getbits", false;
        return true;
    case kKindBitmap: {
        HBITMAP bmp = static_cast<HBITMAP>(SlotToHandle(rec.longData));
        BITMAP bm{};
        if (!bmp || !GetObjectA(bmp, sizeof bm, &bm)) return word = "bitmap:not found", false;
        if (bm.bmPlanes * bm.bmBitsPixel < 2) {
            if (!files::MonoBits(bmp, bm, out)) return word = "bitmap:getbits", false;
            return true;
        }
        HPALETTE pal = rec.kd.picture.paletteValid ? static_cast<HPALETTE>(SlotToHandle(rec.kd.picture.palette)) : nullptr;
        if (!FilesViewServices().PackedDibFromBitmap(bmp, pal, out)) return word = "bitmap:getbits", false;
        return true;
    }
    // Shapes have no data outside their record: success with out empty.
    case kKindRectangle:
    case kKindLine:
    case kKindCircle: return true;
    default:
        if (rec.kind < kKindText || rec.kind > kKindRfid) return word = "CutCopy:GAlloc", false;
        // A zero key means the field has no data, which is fine; a key whose block is gone is a
        // failure. WriteDataBlock lets both pass.
        if (rec.longData && !KeyedBlockBytes(rec.longData, out)) return word = "CutCopy:GAlloc", false;
        return true;
    }
}

namespace {

// Fills one directory entry and appends the field's data. Keys are wiped and offsets set in e.rec,
// the file form, so the live record keeps its handles. Counter fields and shapes take the default
// branch: a record with size zero.
void WriteField(ImageWriter& w, LabelDirEntry& e, FieldRecord& rec) {
    e.kind = rec.kind;
    // Must come before any append, since it marks where this field's data starts.
    e.offset = w.Offset();
    RecordToFile(e.rec, rec);
    std::uint8_t* fkd = e.rec.kd;
    switch (rec.kind) {
    case kKindText:
    case kKindBarcode: {
        std::vector<std::uint8_t> block;
        // Where the slot lies in the file form of the two kinds; the in-memory record is not used
        // for it.
        std::uint8_t* head = fkd + (rec.kind == kKindText ? 125 : 133);
        if (!BuildLongDataBytes(block, head, rec.kd.text.value, rec.kd.text.mask, 1))
            throw SaveError{"save:Globalalloc"};
        // As in WriteSlotLongData, this catches a reference for which no block was built.
        if (HoldsLongValueRef(head)) std::memset(head + 4, 0, 4);
        w.Append(block, "Long text/bar:write");
        e.size = static_cast<std::uint32_t>(block.size());
        break;
    }
    case kKindPicture: {
        std::vector<std::uint8_t> bits;
        if (!files::MetafileBits(static_cast<HMETAFILE>(SlotToHandle(rec.longData)), bits))
            throw SaveError{"metafile:getbits"};
        w.Append(bits, "metafile:write");
        e.size = static_cast<std::uint32_t>(bits.size());
        // The slot's block follows the metafile and is not counted in e.size. The slot records a
        // size but no position, so the block is found at offset plus size, and this order must
        // stay.
        WriteSlotLongData(w, fkd + 93);
        break;
    }
    case kKindBitmap:
        // A bitmap field without a handle is saved as a bare record, whereas a picture field
        // without a metafile stops the save.
        if (!rec.longData) break;
        WriteBitmap(w, e, rec);
        // At a free angle the file record has its rectangle and the eight bytes at 83 exchanged.
        // The live record is not touched.
        if (IsFreeAngle(rec.rotation)) {
            std::uint8_t turned[8];
            std::memcpy(turned, e.rec.rect, 8);
            std::memcpy(e.rec.rect, fkd + 83, 8);
            std::memcpy(fkd + 83, turned, 8);
        }
        WriteSlotLongData(w, fkd + 93);
        break;
    case kKindMultiText:
    case kKindPdf417:
    case kKindDataMatrix:
    case kKindCodablock:
    case kKindQrCode:
    case kKindRfid:
    case kKindMaxiCode:
    case kKindMagstripe: {
        WriteDataBlock(w, e, rec.longData, DataWord(rec.kind));
        // Slot blocks follow the main data in the order FileSlotOffsets lists them. Each slot
        // holds only its size, so another order would give slots the wrong blocks.
        for (std::size_t at : FileSlotOffsets(rec.kind)) WriteSlotLongData(w, fkd + at);
        // Offset zero means that the kind has no expression. Without the quote mark the bytes at x
        // stay as RecordToFile left them.
        if (std::size_t x = FileExpressionOffset(rec.kind)) {
            bool quote = rec.kind == kKindMultiText ? rec.kd.multi.marker == '"' : fkd[15] == '"';
            if (quote) WriteLinkedText(w, fkd + x);
        }
        break;
    }
    default: break;
    }
}

}  // namespace

// Builds header, directory and data in that order. Field offsets depend on the directory's length,
// so fields are counted first and written in a second pass. Errors are shown here; after false,
// out must not be used.
bool BuildLabelImage(std::vector<std::uint8_t>& out) {
    ModelState& m = Model();
    // Moving back-page fields for the save form is no undo step.
    bool wasSaving = m.saving;
    // WriteLabel has already set this flag, so the old value is put back at the end rather than
    // false.
    m.saving = true;
    if (m.backShown)
        m.settings.flags |= kLabelBackShown;
    else
        m.settings.flags &= static_cast<std::uint8_t>(~kLabelBackShown);
    if (m.frontShown)
        m.settings.flags |= kLabelFrontShown;
    else
        m.settings.flags &= static_cast<std::uint8_t>(~kLabelFrontShown);
    // Paired with LeaveBothPages below. Both catch blocks fall through to it, so a failed save
    // leaves the pages too.
    EnterBothPages();
    bool ok = false;
    FieldRecord* table = m.table ? static_cast<FieldRecord*>(GlobalLock(m.table)) : nullptr;
    try {
        int n = 0;
        for (int i = 0; table && i < m.slotCount; ++i) n += table[i].inUse ? 1 : 0;
        // The header counts entries in a signed 16-bit field and the trailer takes one of them,
        // which leaves room for 32766 fields.
        if (n + 1 > 0x7FFF) throw SaveError{"save:Globalalloc"};
        std::vector<LabelDirEntry> dir(n + 1);
        std::memset(dir.data(), 0, dir.size() * sizeof(LabelDirEntry));
        // Data starts behind the full directory: three fields make four entries, so the first
        // offset is kHeaderSize + 4 * kDirEntrySize.
        ImageWriter w(kHeaderSize + kDirEntrySize * dir.size());
        int e = 0;
        for (int i = 0; table && i < m.slotCount; ++i)
            if (table[i].inUse) WriteField(w, dir[e++], table[i]);
        // The last entry is no field: it carries the label's links. It adds no data, so its offset
        // equals the length of the whole file.
        LabelDirEntry& trailer = dir[n];
        trailer.kind = kTrailerKind;
        trailer.offset = w.Offset();
        trailer.rec.inUse = 1;
        trailer.rec.kind = kTrailerKind;
        std::memcpy(trailer.rec.kd, &m.links, sizeof m.links);

        LabelFileHeader h{};
        std::memcpy(h.magic, kLabelMagic, 4);
        h.settings = m.settings;
        h.entries = static_cast<std::int16_t>(n + 1);
        h.version[0] = kVersionHigh;
        h.version[1] = kVersionLow;
        files::StockBlockFromLinks(h.stock, m.links.stock);
        out.resize(kHeaderSize + kDirEntrySize * dir.size());
        std::memcpy(out.data(), &h, kHeaderSize);
        // Copies the entries as they lie in memory, which needs LabelDirEntry to be exactly
        // kDirEntrySize bytes.
        std::memcpy(out.data() + kHeaderSize, dir.data(), kDirEntrySize * dir.size());
        out.insert(out.end(), w.Data().begin(), w.Data().end());
        ok = true;
    } catch (const SaveError& err) {
        files::ErrorMessage(err.word);
    } catch (const std::bad_alloc&) {
        files::ErrorMessage("save:Globalalloc");
    }
    if (table) GlobalUnlock(m.table);
    LeaveBothPages();
    m.saving = wasSaving;
    return ok;
}

// Writes a temporary file and renames it over the target, so a failure on the way leaves the old
// file as it was.
bool ReplaceFileWith(const char* path, const std::vector<std::uint8_t>& bytes) {
    std::string target = path;
    std::string dir = ".";
    std::size_t cut = target.find_last_of("\\/");
    // The temporary file goes into the target's own folder, because MoveFileExA without the copy
    // flag cannot move a file to another volume. A root keeps its backslash: "C:\a" gives "C:\",
    // while "C:\x\a" gives "C:\x". A bare name uses the current folder.
    if (cut != std::string::npos) dir = target.substr(0, cut == 2 && target[1] == ':' ? 3 : cut);
    char temp[MAX_PATH] = {};
    // With 0 as the number this also creates the file, so every failure from here on has to delete
    // it.
    if (!GetTempFileNameA(dir.c_str(), "tg", 0, temp)) return false;
    HANDLE f = CreateFileA(temp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    bool ok = f != INVALID_HANDLE_VALUE;
    std::size_t done = 0;
    while (ok && done < bytes.size()) {
        // 70000 bytes go out as 32768, 32768 and 4464. A short write counts as a failure even when
        // WriteFile reports success.
        DWORD piece = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 32768)), wrote = 0;
        ok = WriteFile(f, bytes.data() + done, piece, &wrote, nullptr) && wrote == piece;
        done += wrote;
    }
    if (f != INVALID_HANDLE_VALUE) {
        // Flushing before the rename keeps the target from being replaced by data not yet on disk.
        // The handle shares nothing, so it must be closed before the move.
        ok = FlushFileBuffers(f) && ok;
        CloseHandle(f);
    }
    if (ok) ok = MoveFileExA(temp, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    if (!ok) DeleteFileA(temp);
    return ok;
}

// BuildLabelImage reports its own errors, so only a failed replacement needs a message here. The
// target is not touched until the image is complete.
int WriteLabelFile(const char* fileName, int mode) {
    std::vector<std::uint8_t> image;
    bool ok = BuildLabelImage(image);
    if (ok && !ReplaceFileWith(fileName, image)) {
        files::ErrorMessage("write:label");
        ok = false;
    }
    if (!ok && mode == kSaveNew) {
        // The caller created the file for this save: nothing of it stays.
        WIN32_FILE_ATTRIBUTE_DATA a{};
        // Only an empty file is removed; a target that holds bytes stays, even in this mode.
        if (GetFileAttributesExA(fileName, GetFileExInfoStandard, &a) && !a.nFileSizeHigh && !a.nFileSizeLow)
            DeleteFileA(fileName);
    }
    return ok ? 1 : 0;
}

// Directory entries follow the table's order at the time of writing, so the sorting must enclose
// the whole write. The second call is made after a failed write too.
int WriteLabelFileLocked(const char* fileName, int mode) {
    FilesPrint& print = FilesPrintServices();
    bool printOrder = print.TableInPrintOrder();
    if (printOrder) print.SortFields(true);
    int r = WriteLabelFile(fileName, mode);
    if (printOrder) print.SortFields(false);
    return r;
}

// Outermost step of a save: the label is turned upright before the image is built and turned back
// whatever the result.
int WriteLabel(const char* fileName, int mode) {
    ModelState& m = Model();
    LabelDoc& d = Doc();
    m.saving = true;
    FilesViewServices().TurnLabelUpright();
    int r = WriteLabelFileLocked(fileName, mode);
    FilesViewServices().TurnLabelBack();
    // A failed save or an autosave keeps the present temporary file and its name; only a full save
    // moves on to a new name.
    if (r && !d.autoSaving) {
        DeleteTempFile();
        MakeTempFileName(fileName, d.tempName);
    }
    m.saving = false;
    return r;
}

}  // namespace tg
