// Record access and small helpers of the refresh.
#include <algorithm>
#include <cstring>

#include "refresh_internal.h"
#include "tg_model.h"
#include "tg_paragraphs.h"

namespace tg {
namespace {

constexpr int kAlignLeft = 1561;
constexpr std::uint8_t kMultiFixedSize = 0x04;  // the flags' fixed-size bit of texts
constexpr std::uint8_t kMultiDbLeftOnly = 0x10;

}  // namespace

std::string SlotString(const char* slot, std::size_t size) { return std::string(slot, strnlen(slot, size)); }

std::string SlotText(const char* slot, std::size_t size) {
    if (std::uint32_t key = LongValueKey(slot)) return FieldTextBlock(key);
    return SlotString(slot, size);
}

void WriteSlotText(char* slot, std::size_t size, const std::string& text) {
    if (std::uint32_t key = LongValueKey(slot)) FreeKeyedGlobal(key);
    std::memset(slot, 0, size);
    std::memcpy(slot, text.data(), std::min(text.size(), size - 1));
}

std::string KeyedText(std::uint32_t key) { return key ? FieldTextBlock(key) : std::string(); }

std::uint32_t NewKeyedText(const std::string& text) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, text.size() + 1);
    if (!block) return 0;
    if (char* p = static_cast<char*>(GlobalLock(block))) {
        std::memcpy(p, text.c_str(), text.size() + 1);
        GlobalUnlock(block);
    }
    return KeyFromGlobal(block);
}

bool ReplaceLongData(int index, const std::string& text) {
    const std::uint32_t key = NewKeyedText(text);
    if (!key) return false;
    FieldRecord* r = FieldAt(index);
    if (r->longData) FreeKeyedGlobal(r->longData);
    r->longData = key;
    return true;
}

bool FetchDbItem(int link, const std::string& item, std::string& value, int max) {
    const int n = RequestDbItem(link, item, value, max);
    if (n < 0) {
        ShowDbError(link, n, item.c_str());
        return false;
    }
    if (n == 0) value.clear();
    return true;
}

PlainTableLock::PlainTableLock() : table_(Model().table) {
    if (table_) GlobalLock(table_);
}

PlainTableLock::~PlainTableLock() {
    if (table_) GlobalUnlock(table_);
}

FieldRecord* FieldAt(int index) {
    ModelState& m = Model();
    if (index < 0 || index >= m.slotCount) return nullptr;
    FieldRecord* t = FieldTableAddress();
    return t ? &t[index] : nullptr;
}

void InvalidateFieldOf(const FieldRecord& r) {
    if (RefreshShellServices().MainWindowMinimised()) return;
    ModelViewServices().InvalidateFieldRect(RectOf(r));
}

void StoreFileName(std::uint8_t* slot, std::size_t size, const std::string& value) {
    const std::string name = StripPath(value).substr(0, std::min(kStoredFileNameMax, size - 1));
    std::memset(slot, 0, size);
    std::memcpy(slot, name.data(), name.size());
}

bool ParagraphTextOf(int index, const std::string& value, const ParagraphSettings& p, int codePage,
                     std::string& text) {
    ParagraphOptions o;
    o.skip = p.skip;
    o.count = p.count;
    o.wrap = p.wrap;
    o.wholeParagraph = p.wholeParagraph;
    o.lineLength = p.lineLength;
    o.ansi = p.ansi;
    o.utf8 = p.utf8;
    o.codePage = codePage;
    ParagraphText out;
    if (!LoadParagraphText(p.flags, value, o, out) || out.text.empty()) return false;
    if (out.cut)
        RefreshShellServices().FieldProblem(
            index, "the paragraph text was cut at " + std::to_string(out.text.size()) + " characters");
    text = out.text;
    return true;
}

void SetRectLengthRotated(RECT& rect, int length, int rotation) {
    switch (rotation) {
    case 1: rect.bottom = rect.top + length; break;
    case 2: rect.left = rect.right - length; break;
    case 3: rect.top = rect.bottom - length; break;
    default: rect.right = rect.left + length; break;
    }
}

int DriverCallForField(PtrWord value, int code, int index) {
    ModelState& m = Model();
    if (!m.table || index < 0 || index >= m.slotCount) return 0;
    FieldRecord* t = static_cast<FieldRecord*>(GlobalLock(m.table));
    const bool printed = t && t[index].noPrint == 0;
    if (t) GlobalUnlock(m.table);
    if (!printed) return 0;
    return ModelPrintServices().DrvQuery(value, code);
}

int IsFieldBlockPrintable(const KindData& kd) {
    const MultiTextKindData& t = kd.multi;
    if (t.flags & kMultiFixedSize) return 0;
    if (t.marker != kSourceDatabase || !(t.flags & kMultiDbLeftOnly)) return 1;
    return t.alignment == kAlignLeft ? 1 : 0;
}

std::string StripPath(const std::string& path) {
    const std::size_t cut = path.rfind('\\');
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace tg
