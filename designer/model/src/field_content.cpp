// What a field says and where its value comes from: source names in their
// split slots or long-value blocks, source expressions, the working blocks'
// source bytes, lookup by name and the remote setting of a field's data.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "model_internal.h"

namespace tg {

namespace {

constexpr const char* kDbFake = "__DBFAKE__";
constexpr int kMaxLinkedText = 100;
constexpr std::size_t kValueMax = 77;

struct SourceSlots {
    std::size_t head = 0;  // KindData offsets; head 0: the kind has none
    std::size_t headSize = 0;
    std::size_t cont = 0;
    std::size_t contSize = 0;
};

SourceSlots SourceSlotsOf(int kind) {
    switch (kind) {
    case kKindText: return {offsetof(TextKindData, sourceHead), 10, 49, 16};
    case kKindBarcode: return {offsetof(BarcodeKindData, sourceHead), 10, 49, 16};
    case kKindPicture:
    case kKindBitmap:
        return {offsetof(PictureKindData, sourceHead), 11, offsetof(PictureKindData, sourceCont), 15};
    case kKindMultiText:
        return {offsetof(MultiTextKindData, sourceHead), 11, offsetof(MultiTextKindData, sourceCont), 15};
    case kKindPdf417:
    case kKindDataMatrix:
    case kKindCodablock:
    case kKindQrCode:
    case kKindRfid: return {21, 25, 0, 0};
    default: return {};
    }
}

std::size_t BoundedLen(const char* p, std::size_t max) {
    std::size_t n = 0;
    while (n < max && p[n]) ++n;
    return n;
}

void CopyOut(char* out, const std::string& text) { std::memcpy(out, text.c_str(), text.size() + 1); }

}  // namespace

void SetFieldSourceName(int kind, KindData& kd, const char* name, int longName) {
    SourceSlots s = SourceSlotsOf(kind);
    if (!s.head || !name) return;
    std::uint8_t* head = kd.raw + s.head;
    if (std::uint32_t key = LongValueKey(head)) detail::ReleaseTextBlock(key, &kd);
    std::memset(head, 0, s.headSize);
    if (s.cont) std::memset(kd.raw + s.cont, 0, s.contSize);
    std::size_t len = std::strlen(name);
    if (len >= (longName ? 25u : 10u)) {
        if (std::uint32_t key = detail::NewTextBlock(name)) StoreLongValueRef(head, key);
    } else if (len < s.headSize) {
        std::memcpy(head, name, len + 1);
    } else {
        std::memcpy(head, name, s.headSize);
        std::size_t rest = std::min(len - s.headSize, s.contSize - 1);
        std::memcpy(kd.raw + s.cont, name + s.headSize, rest);
    }
}

int GetFieldSourceName(int kind, const KindData& kd, char* out) {
    out[0] = 0;
    if (detail::NameOf(kd) == kDbFake) {
        std::strcpy(out, kDbFake);
        return static_cast<int>(std::strlen(out));
    }
    char marker = detail::MarkerOf(kind, kd);
    if (kind == kKindCounterText || kind == kKindCounterBarcode) {
        if (marker == kSourceExpression && kd.common.name[0] == '&') CopyOut(out, detail::NameOf(kd).substr(1));
        return static_cast<int>(std::strlen(out));
    }
    SourceSlots s = SourceSlotsOf(kind);
    if (!s.head || marker == kSourceFixed || marker == kSourcePrompted || marker == 0) return 0;
    const std::uint8_t* head = kd.raw + s.head;
    std::string text;
    if (std::uint32_t key = LongValueKey(head)) {
        text = detail::BlockText(key, kMaxLinkedText);
    } else {
        const char* h = reinterpret_cast<const char*>(head);
        text.assign(h, BoundedLen(h, s.headSize));
        if (text.size() == s.headSize && s.cont) {
            const char* c = reinterpret_cast<const char*>(kd.raw + s.cont);
            text.append(c, BoundedLen(c, s.contSize));
        }
    }
    CopyOut(out, text);
    return static_cast<int>(text.size());
}

int GetLinkedValueText(char* out, const void* slot, int max) {
    std::uint32_t key = LongValueKey(slot);
    if (!key || max < 0 || !GlobalFromKey(key)) return 0;
    CopyOut(out, detail::BlockText(key, static_cast<std::size_t>(max)));
    return 1;
}

std::string FieldSlotText(const char* slot, std::size_t size) {
    if (std::uint32_t key = LongValueKey(slot)) return GlobalFromKey(key) ? detail::BlockText(key) : std::string();
    return std::string(slot, BoundedLen(slot, size));
}

void StoreFieldSlotText(FieldRecord& rec, char* slot, std::size_t size, const std::string& text) {
    if (!slot || !size) return;
    if (std::uint32_t key = LongValueKey(slot)) detail::ReleaseTextBlock(key, &rec);
    std::memset(slot, 0, size);
    std::memcpy(slot, text.data(), std::min(text.size(), std::min(size - 1, kValueMax)));
}

void GetSourceExpression(const char* source, char* out) {
    const char* colon = std::strchr(source, ':');
    std::size_t n = colon ? static_cast<std::size_t>(colon - source) : std::strlen(source);
    std::memcpy(out, source, n);
    out[n] = 0;
}

void GetSourceDecimals(const char* source, int* out) {
    *out = 0;
    const char* colon = std::strchr(source, ':');
    if (colon) *out = std::atoi(colon + 1);
}

int IsSourceDecimalPointOn(const char* source) {
    const char* first = std::strchr(source, ':');
    const char* second = first ? std::strchr(first + 1, ':') : nullptr;
    return (second && second[1] == '0') ? 0 : 1;
}

void RemoveDecimalPoint(char* text, char systemDecimal) {
    for (char* p = text; *p; ++p) {
        if (*p == '.' || *p == ',' || *p == systemDecimal) {
            std::memmove(p, p + 1, std::strlen(p + 1) + 1);
            return;
        }
    }
}

const char* GetWorkingSourceName(int kind) {
    static char buffer[kMaxLinkedText + 1];
    buffer[0] = 0;
    switch (kind) {
    case kKindText:
    case kKindBarcode:
    case kKindBitmap:
    case kKindMultiText:
    case kKindPdf417:
    case kKindDataMatrix:
    case kKindCodablock:
    case kKindQrCode:
    case kKindRfid: GetFieldSourceName(kind, WorkingBlock(kind), buffer); break;
    default: break;
    }
    return buffer;
}

void SetWorkingSourceMarker(int kind, char marker) {
    KindData& w = WorkingBlock(kind);
    switch (kind) {
    case kKindText:
    case kKindCounterText: w.text.marker = marker; break;
    case kKindBarcode:
    case kKindCounterBarcode: w.barcode.marker = marker; break;
    case kKindBitmap: w.picture.marker = static_cast<std::uint8_t>(marker); break;
    case kKindMultiText: w.multi.marker = marker; break;
    default: break;
    }
}

char GetWorkingSourceMarker(int kind) {
    switch (kind) {
    case kKindText:
    case kKindCounterText:
    case kKindBarcode:
    case kKindCounterBarcode:
    case kKindBitmap:
    case kKindMultiText: return detail::MarkerOf(kind, WorkingBlock(kind));
    default: return kSourceFixed;
    }
}

void SetWorkingDbColumn(int kind, int link) {
    auto byte = static_cast<std::uint8_t>(link);
    switch (kind) {
    case kKindText: WorkingBlock(kind).text.dbLink = byte; break;
    case kKindBarcode: WorkingBlock(kind).barcode.dbLink = byte; break;
    case kKindBitmap: WorkingBlock(kind).picture.dbLink = byte; break;
    default: break;
    }
}

char* GetWorkingMask(int kind, int* outLength) {
    static char scratch[19];
    switch (kind) {
    case kKindText:
    case kKindCounterText:
    case kKindBarcode:
    case kKindCounterBarcode:
        *outLength = 78;
        return WorkingBlock(kind).text.mask;  // texts and barcodes share the mask's place
    default: *outLength = 19; return scratch;
    }
}

int FindFieldByName(const char* name) {
    ModelState& m = Model();
    if (!name || !*name || std::strlen(name) > kFieldNameMax) return -1;
    FieldRecord* t = detail::PeekTable();
    if (!t) return -1;
    int found = -1;
    for (int i = 0; i < m.slotCount && found < 0; ++i)
        if (t[i].inUse && detail::CompareNames(detail::NameOf(t[i].kd).c_str(), name) == 0) found = i;
    detail::UnpeekTable();
    return found;
}

namespace {


// Value of a text or barcode (the same slots in both), with the input mask
// following the value's length.
void StoreTextValue(FieldRecord& rec, const char* value) {
    char* slot = rec.kd.text.value;
    if (std::uint32_t key = LongValueKey(slot)) detail::ReleaseTextBlock(key, &rec);
    std::memset(slot, 0, sizeof rec.kd.text.value);
    std::size_t len = std::min(std::strlen(value), kValueMax);
    std::memcpy(slot, value, len);
    if (rec.kind == kKindText && (rec.kd.text.flags & 0x04)) return;
    char* mask = rec.kd.text.mask;
    if (HoldsLongValueRef(mask)) return;
    auto* memo = reinterpret_cast<std::uint8_t*>(&rec) + offsetof(FieldRecord, longData);
    std::size_t maskLen = BoundedLen(mask, kValueMax);
    if (maskLen) {
        if (!len) {
            memo[0] = '#', memo[1] = '#', memo[2] = static_cast<std::uint8_t>(mask[0]);
            std::memset(mask, 0, sizeof rec.kd.text.mask);
        } else if (maskLen != len) {
            if (maskLen < len) std::memset(mask + maskLen, mask[0], len - maskLen);
            mask[len] = 0;
        }
    } else if (len && memo[0] == '#' && memo[1] == '#') {
        std::memset(mask, memo[2], len);
        mask[len] = 0;
    }
}

std::string FileNamePart(const std::string& path) {
    std::size_t cut = path.find_last_of("\\/:");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

bool SetBitmapByName(int index, const std::string& value) {
    std::string file = value.substr(0, value.find(' '));
    std::string rest = file.size() < value.size() ? value.substr(file.size()) : std::string();
    if (file.empty()) return false;
    std::string name = FileNamePart(file);
    if (name.find('.') == std::string::npos) file += ".BMP";
    std::string path;
    if (!ResolvePicturePath(file, path)) return false;
    FieldRecord* t = detail::TableAddress();
    HBITMAP bmp = ModelPrintServices().LoadFieldPicture(path.c_str(), t[index].rotation, index);
    if (!bmp) return false;
    int turns = 0;
    {
        std::size_t at = rest.find_first_not_of(' ');
        if (at != std::string::npos) {
            char* end = nullptr;
            long degrees = std::strtol(rest.c_str() + at, &end, 10);
            bool whole = end && (*end == 0 || *end == ' ');
            if (whole && degrees % 90 == 0) turns = static_cast<int>(((degrees % 360) + 360) % 360 / 90);
        }
    }
    t = detail::TableAddress();
    FieldRecord& rec = t[index];
    if (rec.longData) DeleteObject(SlotToHandle(rec.longData));
    rec.longData = HandleToSlot(bmp);
    std::memset(rec.kd.picture.fileName, 0, sizeof rec.kd.picture.fileName);
    std::string bare = FileNamePart(file).substr(0, 49);
    std::memcpy(rec.kd.picture.fileName, bare.c_str(), bare.size());
    for (int i = 0; i < turns; ++i) ModelViewServices().RotateFieldBitmap(index);
    return true;
}

bool SetBlockByName(FieldRecord& rec, const char* value) {
    std::uint32_t key = detail::NewTextBlock(*value ? value : " ");
    if (!key) return false;
    detail::FreeBlock(rec.longData);
    rec.longData = key;
    return true;
}

}  // namespace

bool StoreFieldDataBlock(FieldRecord& rec, const char* text) { return text && SetBlockByName(rec, text); }

namespace {
struct TrackPlace {
    std::size_t offset, room;
};
constexpr TrackPlace kTracks[3] = {{0, 158}, {159, 80}, {240, 214}};
}  // namespace

std::string GetMagstripeTrack(std::uint32_t block, int track) {
    HGLOBAL mem = GlobalFromKey(block);
    if (!mem || track < 1 || track > 3 || GlobalSize(mem) < kMagstripeBlockSize) return {};
    const char* p = static_cast<const char*>(GlobalLock(mem));
    if (!p) return {};
    const TrackPlace& t = kTracks[track - 1];
    std::string text(p + t.offset, BoundedLen(p + t.offset, t.room));
    GlobalUnlock(mem);
    return text;
}

bool SetMagstripeTrackBlock(std::uint32_t& block, const std::string& text, int track) {
    if (track < 1 || track > 3) return false;
    HGLOBAL mem = GlobalFromKey(block);
    if (!mem || GlobalSize(mem) < kMagstripeBlockSize) {
        HGLOBAL fresh = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kMagstripeBlockSize);
        if (!fresh) return false;
        if (mem) detail::FreeBlock(block);
        block = KeyFromGlobal(fresh);
        mem = fresh;
    }
    char* p = static_cast<char*>(GlobalLock(mem));
    if (!p) return false;
    // Each track keeps to its own room: a longer text never reaches the next.
    const TrackPlace& t = kTracks[track - 1];
    std::memset(p + t.offset, 0, t.room + 1);
    std::memcpy(p + t.offset, text.data(), std::min(text.size(), t.room));
    GlobalUnlock(mem);
    return true;
}

bool SetMagstripeTrack(FieldRecord& rec, const std::string& text, int track) {
    return SetMagstripeTrackBlock(rec.longData, text, track);
}

int StoreFieldData(int index, const char* value) {
    ModelState& m = Model();
    if (!value || index < 0 || index >= m.slotCount) return 0;
    FieldRecord* t = detail::TableAddress();
    if (!t) return 0;
    const int kind = t[index].kind;
    switch (kind) {
    case kKindText:
    case kKindCounterText:
    case kKindBarcode:
    case kKindCounterBarcode: StoreTextValue(t[index], value); return 1;
    case kKindBitmap: return SetBitmapByName(index, value) ? 1 : 0;
    default: return detail::HasDataBlock(kind) && SetBlockByName(t[index], value) ? 1 : 0;
    }
}

void ShowChangedField(int index) {
    ModelState& m = Model();
    if (index < 0 || index >= m.slotCount) return;
    if (FieldRecord* t = detail::PeekTable()) {
        FieldRecord rec = t[index];
        detail::UnpeekTable();
        detail::InvalidateField(rec);
    }
    ModelViewServices().UpdateMainWindow();
}

namespace {

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool HasParentStep(const std::string& path) {
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find_first_of("\\/", start);
        if (end == std::string::npos) end = path.size();
        if (path.compare(start, end - start, "..") == 0) return true;
        start = end + 1;
    }
    return false;
}

std::string WithSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '\\' && dir.back() != '/') dir += '\\';
    return dir;
}

bool FileExists(const std::string& path) {
    DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

bool ResolvePicturePath(const std::string& name, std::string& path) {
    ModelState& m = Model();
    if (name.empty()) return false;
    if (m.allowPicturePathsOutside) {
        path = name;
        return true;
    }
    if (HasParentStep(name)) return false;
    std::vector<std::string> dirs;
    for (const std::string* d : {&m.graphicDirectory, &m.labelDirectory})
        if (!d->empty()) dirs.push_back(WithSlash(*d));
    bool rooted = name[0] == '\\' || name[0] == '/' || name.find(':') != std::string::npos;
    if (rooted) {
        // A full path is taken only when it lies inside one of the directories.
        for (const auto& d : dirs)
            if (Lower(name).compare(0, d.size(), Lower(d)) == 0 && name.find(':', d.size()) == std::string::npos) {
                path = name;
                return true;
            }
        return false;
    }
    for (const auto& d : dirs)
        if (FileExists(d + name)) {
            path = d + name;
            return true;
        }
    path = dirs.empty() ? name : dirs.front() + name;
    return true;
}

void StripLeadingZeros(char* text, const char* format) {
    bool honour = format && format[0] == '#';
    char decimal = '.', thousands = ',';
    if (honour) ModelFormulaServices().ScanNumberFormat(format, decimal, thousands);
    std::size_t i = 0;
    bool sawZero = false;
    while (text[i] == '0' || (honour && text[i] == thousands)) {
        if (text[i] == '0') {
            if (honour && text[i + 1] == decimal) break;
            sawZero = true;
        }
        ++i;
    }
    if (!text[i] && sawZero) {
        std::strcpy(text, "0");
        return;
    }
    std::memmove(text, text + i, std::strlen(text + i) + 1);
}

int HasFormatChars(const char* text) { return std::strpbrk(text, "\\_|") ? 1 : 0; }

void ResetDriverFontCache(std::uint32_t value) { Model().driverFontCacheKind = value; }

int GetCounterDigitsStart() { return Model().counterDigitsStart; }

}  // namespace tg
