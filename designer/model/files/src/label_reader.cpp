// Reading a label file. The whole file is read and checked first: every
// offset, count and size must lie inside it. Only a file that reads
// through replaces the open label, so a bad file loses nothing.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include "files_internal.h"
#include "picture_blocks.h"
#include "tg_bytes.h"
#include "tg_driver_contract.h"

namespace tg {

namespace {

struct LoadError {
    const char* word;  // null: a message was shown already
};

constexpr std::size_t kMaxDataBlock = 16u << 20;

struct ParsedField {
    FieldRecord rec{};
    std::vector<std::uint8_t> data;  // main block
    bool hasData = false;
    std::uint8_t codablockFlags = 0;
    std::string face;                // matched Windows font, when any
    // The key words this reader filled (KindData offset of the word, key):
    // the only blocks the parsed record owns. Every other word of the
    // record came from the file and is no key.
    std::vector<std::pair<std::size_t, std::uint32_t>> made;
    std::uint32_t linkedAt = 0;      // file offset of the linked text
    bool linked = false;
};

constexpr std::size_t kNoSlot = 0;
constexpr std::size_t kTextHead = offsetof(TextKindData, sourceHead);
constexpr std::size_t kBarcodeHead = offsetof(BarcodeKindData, sourceHead);
constexpr std::size_t kRefKeyWord = offsetof(LongValueRef, key);

// Gives back what the reader made for a field that goes no further.
void FreeParsed(ParsedField& p) {
    for (const auto& m : p.made) {
        FreeKeyedGlobal(m.second);
        std::memset(p.rec.kd.raw + m.first, 0, 4);
    }
    p.made.clear();
}

// The record as it goes to the table: nothing of the file's words names a
// block or an object, only what the reader made.
void SealParsed(ParsedField& p) {
    ClearForeignHandles(p.rec);
    for (const auto& m : p.made) std::memcpy(p.rec.kd.raw + m.first, &m.second, 4);
}

class ImageReader {
public:
    ImageReader(const std::vector<std::uint8_t>& image) : img_(image) {}
    std::size_t Size() const { return img_.size(); }
    const std::uint8_t* At(std::size_t pos) const { return img_.data() + pos; }
    bool Fits(std::size_t pos, std::size_t n) const { return pos <= img_.size() && n <= img_.size() - pos; }

    // Long data at pos of n bytes into the slot at KindData offset slotAt
    // (kNoSlot: a kind without one) and into value and mask.
    void LongData(std::size_t& pos, std::size_t n, ParsedField& p, std::size_t slotAt, char* value,
                  char* mask) const {
        if (!Fits(pos, n)) throw LoadError{"long data:read"};
        p.made.reserve(p.made.size() + 1);
        std::uint8_t* slot = slotAt == kNoSlot ? nullptr : p.rec.kd.raw + slotAt;
        if (!GetLongData(At(pos), n, slot, value, mask, 1)) throw LoadError{nullptr};
        if (slot && HoldsLongValueRef(slot)) p.made.emplace_back(slotAt + kRefKeyWord, LongValueKey(slot));
        pos += n;
    }
    // The text at the file offset the entry named; the expression word at
    // KindData offset at then holds its key.
    void LinkedText(ParsedField& p, std::size_t at) const {
        std::memset(p.rec.kd.raw + at, 0, 4);
        if (!p.linked || p.linkedAt >= img_.size()) return;
        std::size_t avail = std::min<std::size_t>(img_.size() - p.linkedAt, kLinkedTextMax);
        const char* text = reinterpret_cast<const char*>(At(p.linkedAt));
        std::size_t n = strnlen(text, avail);
        if (n > kLinkedTextMax - 1) n = kLinkedTextMax - 1;
        p.made.reserve(p.made.size() + 1);
        HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, n + 1);
        char* t = mem ? static_cast<char*>(GlobalLock(mem)) : nullptr;
        if (!t) {
            if (mem) GlobalFree(mem);
            throw LoadError{"load GlobalAlloc"};
        }
        std::memcpy(t, text, n);
        GlobalUnlock(mem);
        std::uint32_t key = KeyFromGlobal(mem);
        std::memcpy(p.rec.kd.raw + at, &key, 4);
        p.made.emplace_back(at, key);
    }
    // Long data of the slots that hold the magic and a size.
    void SlotTail(std::size_t& pos, ParsedField& p) const {
        for (std::size_t s : FileSlotOffsets(p.rec.kind)) {
            std::size_t at = s == 93 ? 113 : s;
            std::uint8_t* slot = p.rec.kd.raw + at;
            std::uint16_t n = GetU16LE(slot + 8);
            if (GetU32LE(slot) == kLongValueMagic && n) {
                LongData(pos, n, p, at, nullptr, nullptr);
                // The size served the file only.
                slot[8] = slot[9] = 0;
            }
        }
    }

private:
    const std::vector<std::uint8_t>& img_;
};

const char* ReadWord(int kind) {
    switch (kind) {
    case kKindPicture: return "load metafile:read";
    case kKindBitmap: return "load bitmap:read";
    case kKindMultiText: return "load multiline:read";
    case kKindPdf417: return "load pdf417:read";
    case kKindDataMatrix: return "load datamatrix:read";
    case kKindCodablock: return "Load CodablockF:read";
    case kKindQrCode: return "load qrcode:read";
    case kKindRfid: return "load rfid:read";
    case kKindMaxiCode: return "load maxicode:read";
    case kKindMagstripe: return "load magstripe:read";
    default: return "long data:read";
    }
}

bool PrintsWithWindowsFont(const FieldRecord& rec) {
    std::int16_t font = rec.kind == kKindMultiText ? rec.kd.multi.fontNumber : rec.kd.text.fontNumber;
    return (rec.overrideFlags & 1) || font == 0;
}

std::string MatchFace(const FieldRecord& rec) {
    char stored[13] = {};
    std::memcpy(stored, rec.fontName, 12);
    std::string face;
    if (!FilesViewServices().MatchFontName(stored, face)) face = "Arial";
    return face;
}

bool IsOldSettings(const LabelSettings& s) {
    if (s.pitchX || s.pitchY || s.originX || s.originY || s.emptyLabels) return false;
    std::int32_t v[9];
    std::memcpy(v, &s, sizeof v);
    return v[0] >= 0 && v[1] >= 128 && v[1] < 3000 && v[2] >= 128 && v[2] < 3000 && v[3] >= 1 && v[3] <= 8;
}

void ConvertOldSettings(LabelSettings& s) {
    std::int32_t v[9];
    std::memcpy(v, &s, sizeof v);
    char stock[16];
    std::snprintf(stock, sizeof stock, "%d", static_cast<int>(v[0]));
    std::memset(s.stockName, 0, sizeof s.stockName);
    std::memcpy(s.stockName, stock, std::min<std::size_t>(std::strlen(stock), sizeof s.stockName));
    s.width = static_cast<std::uint16_t>(v[1]);
    s.height = static_cast<std::uint16_t>(v[2]);
    s.across = static_cast<std::uint8_t>(v[3]);
    s.pitchX = static_cast<std::int16_t>(v[4]);
    s.pitchY = static_cast<std::int16_t>(v[5]);
    s.originX = static_cast<std::int16_t>(v[6] & 0xFF);
    s.originY = static_cast<std::int16_t>(v[7] & 0xFF);
    s.emptyLabels = 0;
    s.speed = 0;
    s.density = 0;
    s.driverName[0] = 0;
    s.flags = 0;
    s.printerIndex = 0;
    s.down = 0;
}

struct ParsedLabel {
    LabelSettings settings{};
    bool old = false;
    std::uint16_t version = 0;
    bool haveLinks = false;
    LinkBlock links{};
    std::vector<ParsedField> fields;
    ~ParsedLabel() {
        for (auto& f : fields) FreeParsed(f);
    }
};

void ParseEntry(const ImageReader& r, const LabelDirEntry& e, ParsedLabel& out) {
    int kind = static_cast<std::int16_t>(e.kind);
    if (kind == kTrailerKind) {
        std::memcpy(&out.links, e.rec.kd, sizeof out.links);
        out.haveLinks = true;
        return;
    }
    if (kind < 1 || kind > 17) return;
    if (e.size && (!r.Fits(e.offset, e.size) || e.size > kMaxDataBlock)) throw LoadError{ReadWord(kind)};
    out.fields.emplace_back();
    ParsedField& p = out.fields.back();
    FieldRecord& rec = p.rec;
    FileFieldRecord stored = e.rec;
    stored.kind = static_cast<std::uint16_t>(kind);  // the entry's kind decides
    RecordFromFile(rec, stored);
    // The expression word of a linked text holds a file offset; apart from
    // that, no word of the stored record means anything here.
    std::size_t expression = FileExpressionOffset(kind);
    if (expression) {
        bool quote = kind == kKindMultiText ? rec.kd.multi.marker == '"' : rec.kd.raw[15] == '"';
        p.linked = quote;
        p.linkedAt = quote ? GetU32LE(rec.kd.raw + expression) : 0;
    }
    ClearForeignHandles(rec);
    std::size_t pos = e.offset;
    auto takeData = [&] {
        p.data.assign(r.At(e.offset), r.At(e.offset) + e.size);
        p.hasData = true;
        pos = e.offset + e.size;
    };
    switch (kind) {
    case kKindText:
    case kKindCounterText:
        if (out.old) rec.kd.text.driverSizeCode = 401;
        if (PrintsWithWindowsFont(rec)) p.face = MatchFace(rec);
        // A counter has no source name: its head holds the counter
        // parameters, and a reference chunk has no place to go.
        if (e.size)
            r.LongData(pos, e.size, p, kind == kKindText ? kTextHead : kNoSlot, rec.kd.text.value, rec.kd.text.mask);
        break;
    case kKindBarcode:
    case kKindCounterBarcode:
        FilesContentServices().RefreshBarcodeOnLoad(rec);
        if (e.size)
            r.LongData(pos, e.size, p, kind == kKindBarcode ? kBarcodeHead : kNoSlot, rec.kd.barcode.value,
                       rec.kd.barcode.mask);
        break;
    case kKindPicture:
        takeData();
        r.SlotTail(pos, p);
        break;
    case kKindBitmap:
        if (!e.size) {
            rec.rotation = 0;
            break;
        }
        takeData();
        if (IsFreeAngle(rec.rotation)) {
            std::int32_t turned[4] = {rec.left, rec.top, rec.right, rec.bottom};
            std::int32_t* unturned = rec.kd.picture.unturnedRect;
            rec.left = unturned[0], rec.top = unturned[1], rec.right = unturned[2], rec.bottom = unturned[3];
            std::memcpy(unturned, turned, sizeof turned);
        }
        r.SlotTail(pos, p);
        break;
    case kKindMultiText:
    case kKindPdf417:
    case kKindDataMatrix:
    case kKindCodablock:
    case kKindQrCode:
    case kKindRfid:
    case kKindMaxiCode:
    case kKindMagstripe: {
        if (!e.size) {
            FreeParsed(p);
            out.fields.pop_back();
            return;
        }
        if (kind == kKindCodablock) p.codablockFlags = e.rec.kd[96];
        if (kind == kKindMultiText && PrintsWithWindowsFont(rec)) p.face = MatchFace(rec);
        takeData();
        r.SlotTail(pos, p);
        if (expression) r.LinkedText(p, expression);
        break;
    }
    default: break;
    }
    // A value or mask read above may begin like a reference: it is text.
    SealParsed(p);
}

void ParseImage(const std::vector<std::uint8_t>& image, const char* name, ParsedLabel& out) {
    ImageReader r(image);
    if (image.size() < kHeaderSize) throw LoadError{"read:label"};
    LabelFileHeader h;
    std::memcpy(&h, image.data(), sizeof h);
    if (std::memcmp(h.magic, kLabelMagic, 4) != 0) {
        files::Message(kMsgNotLabel, name, MB_OK | MB_ICONSTOP);
        throw LoadError{nullptr};
    }
    out.settings = h.settings;
    // The old layout has no flags byte: what stands there is part of a size.
    bool old = IsOldSettings(out.settings);
    if (old) ConvertOldSettings(out.settings);
    if ((out.settings.flags & kLabelPassword) && !FilesShellServices().EditPasswordGiven())
        throw LoadError{nullptr};
    if (old) {
        files::Message(kMsgInfo, "Old label version", MB_OK | MB_ICONINFORMATION);
        out.old = true;
    }
    if (h.entries < 0) throw LoadError{"load:Globalalloc"};
    out.version = static_cast<std::uint16_t>((h.version[0] << 8) | h.version[1]);
    std::size_t entries = static_cast<std::size_t>(h.entries);
    if (!r.Fits(kHeaderSize, entries * kDirEntrySize)) throw LoadError{"load:field"};
    for (std::size_t i = 0; i < entries; ++i) {
        LabelDirEntry e;
        std::memcpy(&e, r.At(kHeaderSize + i * kDirEntrySize), sizeof e);
        ParseEntry(r, e, out);
    }
}

// Gives the parsed field its objects and adds it to the table.
void CommitField(ParsedField& p) {
    ModelState& m = Model();
    FieldRecord& rec = p.rec;
    int kind = rec.kind;
    std::uint32_t longData = 0;
    std::uint32_t cached = 0;
    switch (kind) {
    case kKindText:
    case kKindCounterText:
        std::memcpy(&WorkingBlock(kind), &rec.kd, 202);
        ModelDrvQuery(&WorkingBlock(kind), DQ_READ_TEXT_BLOCK);
        std::memcpy(&rec.kd, &WorkingBlock(kind), 202);  // as the driver left it
        break;
    case kKindBarcode:
    case kKindCounterBarcode: std::memcpy(&WorkingBlock(kind), &rec.kd, 209); break;
    case kKindPicture: {
        HMETAFILE mf = files::MetafileFromBits(p.data.data(), p.data.size());
        if (!mf) {
            FreeParsed(p);
            return;
        }
        longData = HandleToSlot(mf);
        break;
    }
    case kKindBitmap: {
        if (!p.hasData) break;
        PackedBitmapHeader ph;
        std::uint8_t file17[14];
        PackBitmapHeader(file17, rec.kd.picture.bitmapHeader);
        std::memcpy(&ph, file17, sizeof ph);
        HBITMAP bmp = nullptr;
        HPALETTE pal = nullptr;
        if (ph.planes * ph.bitsPixel < 2)
            bmp = files::MonoBitmapFromRows(ph.width, ph.height, ph.widthBytes, p.data.data(), p.data.size());
        else if (const std::vector<std::uint8_t> dib = files::CheckedPackedDib(p.data.data(), p.data.size());
                 !dib.empty())
            bmp = FilesViewServices().BitmapFromPackedDib(dib, rec.kd.picture.paletteValid ? &pal : nullptr);
        if (!bmp) {
            FreeParsed(p);
            return;
        }
        BITMAP bm{};
        GetObjectA(bmp, sizeof bm, &bm);
        BitmapHeader32 bh{bm.bmType, bm.bmWidth, bm.bmHeight, bm.bmWidthBytes, bm.bmPlanes, bm.bmBitsPixel, 0};
        std::memcpy(rec.kd.picture.bitmapHeader, &bh, sizeof bh);
        rec.kd.picture.paletteValid = pal ? 1 : 0;
        rec.kd.picture.palette = pal ? HandleToSlot(pal) : 0;
        longData = HandleToSlot(bmp);
        if (IsFreeAngle(rec.rotation))
            if (HBITMAP turned = FilesViewServices().RotateBitmap(bmp, FreeAngleDegrees(rec.rotation), pal))
                cached = HandleToSlot(turned);
        break;
    }
    default:
        if (p.hasData) {
            HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, p.data.size());
            void* q = mem ? GlobalLock(mem) : nullptr;
            if (!q) {
                if (mem) GlobalFree(mem);
                FreeParsed(p);
                return;
            }
            std::memcpy(q, p.data.data(), p.data.size());
            GlobalUnlock(mem);
            longData = KeyFromGlobal(mem);
            if (kind == kKindMultiText) {
                std::memcpy(&WorkingBlock(kind), &rec.kd, 103);
                ModelDrvQuery(&WorkingBlock(kind), DQ_READ_MULTILINE_BLOCK);
                std::memcpy(&rec.kd, &WorkingBlock(kind), 103);
            }
            if (kind == kKindDataMatrix && rec.kd.dataMatrix.paramsMarker != 0x55AA)
                FilesContentServices().InitDataMatrixParams(rec.kd, mem);
        }
        break;
    }
    m.lastAdded = -1;
    bool turnText = (kind == kKindText || kind == kKindCounterText) && (rec.overrideFlags & 1) && IsFreeAngle(rec.rotation);
    if (turnText) ++m.repaintSuppress, m.viewMovesFields = true;
    AddField(rec.left, rec.top, rec.right, rec.bottom, &rec.kd, rec.kind, rec.rotation, longData, rec.noPrint, 0);
    p.made.clear();  // the table's now, or freed with the field below
    int index = m.lastAdded;
    if (turnText) --m.repaintSuppress, m.viewMovesFields = false;
    if (index < 0) {
        // No room: the field's objects go with it.
        FieldRecord lost = rec;
        lost.longData = longData;
        lost.cachedBitmap = cached;
        FreeFieldData(lost);
        return;
    }
    FieldRecord* t = static_cast<FieldRecord*>(GlobalLock(m.table));
    if (t) {
        FieldRecord& added = t[index];
        added.anchorX = rec.anchorX;
        added.anchorY = rec.anchorY;
        added.faceCheck = rec.faceCheck;
        std::memcpy(added.fontName, rec.fontName, sizeof added.fontName);
        added.overrideFlags = rec.overrideFlags;
        added.cachedBitmap = cached;
        GlobalUnlock(m.table);
    }
    if (!p.face.empty()) LoadFieldFontOverride(index, p.face.c_str());
    if (kind == kKindText || kind == kKindCounterText) {
        FilesView& view = FilesViewServices();
        view.GrowTextFieldToText(index);
        if (turnText) {
            view.RotateTextFree(index);
            if ((t = static_cast<FieldRecord*>(GlobalLock(m.table)))) {
                t[index].left = rec.left, t[index].top = rec.top, t[index].right = rec.right, t[index].bottom = rec.bottom;
                GlobalUnlock(m.table);
            }
        }
    }
    if (kind == kKindCodablock) FilesContentServices().SetHibcVariableParts(index, p.codablockFlags, rec.kd.raw[87]);
}

void CommitLabel(ParsedLabel& pl) {
    ModelState& m = Model();
    LabelDoc& d = Doc();
    FilesPrint& print = FilesPrintServices();
    if (m.fieldsExist) DeleteField(-1);
    m.selection = Selection{};
    ResetLinkDefaults();
    m.loading = true;
    m.settings = pl.settings;
    d.oldLabel = pl.old;
    if (!print.PrinterChosenExplicitly()) {
        print.ResetPrinterChoice();
        print.SelectPrinterForLabel();
    }
    m.settings.flags &= static_cast<std::uint8_t>(~kLabelWidthCombined);
    d.setup = m.settings;
    NewLabel();
    print.RefreshPrinterSelection();
    print.SendLabelSizesToDriver();
    ModelDrvQueryInt(pl.version, DQ_LABEL_FILE_VERSION);
    m.backShown = true;
    m.frontShown = false;
    UpdatePageState();
    ++m.repaintSuppress;
    if (pl.haveLinks) m.links = pl.links;
    for (auto& f : pl.fields) {
        CommitField(f);
        f.rec = FieldRecord{};  // its blocks now belong to the table
    }
    pl.fields.clear();
    --m.repaintSuppress;
    m.settings.width = static_cast<std::uint16_t>(CombinedLengthForTwoSided(m.settings.width));
    d.setup.width = m.settings.width;
    m.backShown = (m.settings.flags & kLabelBackShown) != 0;
    m.frontShown = (m.settings.flags & kLabelFrontShown) != 0 || !m.backShown;
    UpdatePageState();
    m.loading = false;
    m.labelChanged = false;
    d.labelOpen = true;
}

}  // namespace

int AddFieldFromData(const FieldRecord& in, const std::uint8_t* data, std::size_t size) {
    const int kind = in.kind;
    if (kind < kKindText || kind > kKindRfid || (size && !data) || size > kMaxDataBlock) return -1;
    const std::vector<std::uint8_t> bytes(data, data + size);
    const ImageReader r(bytes);
    ParsedField p;
    p.rec = in;
    FieldRecord& rec = p.rec;
    rec.inUse = 1;
    // Words that named another run's objects, and references of its slots.
    DropLongValueRefs(rec);
    ClearForeignHandles(rec);
    ModelState& m = Model();
    const int before = m.lastAdded;
    try {
        std::size_t pos = 0;
        switch (kind) {
        case kKindText:
        case kKindCounterText:
            if (PrintsWithWindowsFont(rec)) p.face = MatchFace(rec);
            if (size)
                r.LongData(pos, size, p, kind == kKindText ? kTextHead : kNoSlot, rec.kd.text.value, rec.kd.text.mask);
            break;
        case kKindBarcode:
        case kKindCounterBarcode:
            if (size)
                r.LongData(pos, size, p, kind == kKindBarcode ? kBarcodeHead : kNoSlot, rec.kd.barcode.value,
                           rec.kd.barcode.mask);
            break;
        case kKindRectangle:
        case kKindLine:
        case kKindCircle: break;
        default:
            if (!size) return -1;
            if (kind == kKindMultiText && PrintsWithWindowsFont(rec)) p.face = MatchFace(rec);
            p.data = bytes;
            p.hasData = true;
            break;
        }
        SealParsed(p);
        m.lastAdded = -1;
        CommitField(p);
    } catch (const LoadError& e) {
        if (e.word) files::ErrorMessage(e.word);
        FreeParsed(p);
        m.lastAdded = before;
        return -1;
    } catch (const std::bad_alloc&) {
        FreeParsed(p);
        m.lastAdded = before;
        return -1;
    }
    return m.lastAdded;
}

bool ReadWholeFile(const char* path, std::vector<std::uint8_t>& out, std::size_t limit) {
    out.clear();
    HANDLE f = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size{};
    bool ok = GetFileSizeEx(f, &size) && size.QuadPart >= 0 && static_cast<std::uint64_t>(size.QuadPart) <= limit;
    if (ok) {
        try {
            out.resize(static_cast<std::size_t>(size.QuadPart));
        } catch (const std::bad_alloc&) {
            ok = false;
        }
    }
    std::size_t done = 0;
    while (ok && done < out.size()) {
        DWORD piece = static_cast<DWORD>(std::min<std::size_t>(out.size() - done, 32768)), got = 0;
        ok = ReadFile(f, out.data() + done, piece, &got, nullptr) && got == piece;
        done += got;
    }
    CloseHandle(f);
    if (!ok) out.resize(done);
    return ok;
}

bool ReadFileHead(const char* path, std::size_t n, std::vector<std::uint8_t>& out) {
    out.assign(n, 0);
    HANDLE f = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) {
        out.clear();
        return false;
    }
    DWORD got = 0;
    if (!ReadFile(f, out.data(), static_cast<DWORD>(n), &got, nullptr)) got = 0;
    CloseHandle(f);
    out.resize(got);
    return true;
}

int ReadLabelImage(const std::vector<std::uint8_t>& image, const char* name) {
    try {
        ParsedLabel parsed;
        ParseImage(image, name, parsed);
        CommitLabel(parsed);
        return 1;
    } catch (const LoadError& e) {
        if (e.word) files::ErrorMessage(e.word);
    } catch (const std::bad_alloc&) {
        files::ErrorMessage("load:Globalalloc");
    }
    return 0;
}

int ReadLabelFile(const char* path, const char* name) {
    std::vector<std::uint8_t> image;
    if (!ReadWholeFile(path, image) && image.size() < kHeaderSize) {
        files::ErrorMessage("read:label");
        return 0;
    }
    return ReadLabelImage(image, name ? name : path);
}

int LoadLabelFromHandle(const char* path, const char* name) {
    FilesPrintServices().ClearBatchKeys();
    int r = ReadLabelFile(path, name);
    if (r) {
        ResetFieldMarks();
        FilesContentServices().LoadCounters();
        FilesContentServices().RefreshAfterLoad();
    }
    return r;
}

int OpenLabelFile(const char* fileName) {
    LabelDoc& d = Doc();
    int r;
    if (d.autoSaveInterval) {
        DeleteTempFile();
        MakeTempFileName(fileName, d.tempName);
    }
    if (d.autoSaveInterval && TempFileExists(d.tempName.c_str()))
        r = LoadLabelFromHandle(d.tempName.c_str(), fileName);
    else
        r = LoadLabelFromHandle(fileName, fileName);
    if (r) FilesViewServices().ShowFieldStatus();
    FilesViewServices().Repaint();
    return r;
}

void LoadFieldFontOverride(int index, const char* face) {
    ModelState& m = Model();
    if (index < 0 || index >= m.slotCount || !m.table) return;
    FieldRecord* t = FieldTableLock(m.table);
    if (!t) return;
    FieldRecord& rec = t[index];
    bool same = strncmp(rec.fontName, face, sizeof rec.fontName) == 0;
    rec.overrideFlags |= 1;
    std::memset(rec.fontName, 0, sizeof rec.fontName);
    std::memcpy(rec.fontName, face, strnlen(face, sizeof rec.fontName));
    std::uint8_t hash = 0;
    if (FilesViewServices().FontNameHash(rec.fontName, hash))
        rec.faceCheck = hash;
    else if (!same)
        rec.faceCheck = 0;
    FieldTableUnlock(m.table);
}

}  // namespace tg
