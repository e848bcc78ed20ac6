// Attribute switches shared by view, dialogs and print engine, alignment of
// the selection to the label, and the evaluation order of the table.
#include <algorithm>
#include <cstring>

#include "model_internal.h"
#include "tg_driver_contract.h"

namespace tg {

namespace {

constexpr int kAlignLeft = 1561;
constexpr int kNone = -1;

struct MirrorBits {
    int mirrorAt, mirrorBit;
    int inverseAt, inverseBit;
    int conditionAt;  // "printed as a bitmap" byte; kNone: no condition
};

bool MirrorBitsOf(int kind, MirrorBits& b) {
    switch (kind) {
    case kKindText:
    case kKindCounterText: b = {200, 0x40, kNone, 0, kNone}; return true;
    case kKindBarcode:
    case kKindCounterBarcode: b = {181, 0x02, 181, 0x04, 184}; return true;
    case kKindPicture:
    case kKindBitmap: b = {148, 0x40, kNone, 0, kNone}; return true;
    case kKindMultiText: b = {97, 0x40, kNone, 0, kNone}; return true;
    case kKindPdf417: b = {95, 0x40, 95, 0x04, 81}; return true;
    case kKindDataMatrix: b = {89, 0x40, 89, 0x04, 77}; return true;
    case kKindCodablock: b = {91, 0x40, 91, 0x04, 77}; return true;
    case kKindQrCode: b = {94, 0x40, 94, 0x04, 80}; return true;
    case kKindMaxiCode: b = {142, 0x40, 142, 0x04, 141}; return true;
    default: return false;
    }
}

bool PrintedAsBitmap(const KindData& kd, const MirrorBits& b) {
    return b.conditionAt == kNone || kd.raw[b.conditionAt] != 0;
}

void SetBit(KindData& kd, int at, int bit, bool on) {
    if (on)
        kd.raw[at] |= static_cast<std::uint8_t>(bit);
    else
        kd.raw[at] &= static_cast<std::uint8_t>(~bit);
}

int Caps2() { return ModelDrvQueryInt(0, DQ_CAPABILITIES2); }

}  // namespace

int IsFieldMirrored(const KindData& kd, int kind) {
    MirrorBits b;
    if (!Model().enableMirror || !MirrorBitsOf(kind, b)) return 0;
    return (kd.raw[b.mirrorAt] & b.mirrorBit) && PrintedAsBitmap(kd, b) ? 1 : 0;
}

void SetFieldMirrored(KindData& kd, int kind, int on) {
    MirrorBits b;
    if (!MirrorBitsOf(kind, b)) return;
    SetBit(kd, b.mirrorAt, b.mirrorBit, on && PrintedAsBitmap(kd, b));
}

int IsFieldInverse(const KindData& kd, int kind) {
    MirrorBits b;
    if (!MirrorBitsOf(kind, b) || b.inverseAt == kNone) return 0;
    bool barcode = kind == kKindBarcode || kind == kKindCounterBarcode;
    if (barcode && !PrintedAsBitmap(kd, b)) return 0;
    return (kd.raw[b.inverseAt] & b.inverseBit) ? 1 : 0;
}

void SetFieldInverse(KindData& kd, int kind, int on) {
    MirrorBits b;
    if (!MirrorBitsOf(kind, b) || b.inverseAt == kNone) return;
    SetBit(kd, b.inverseAt, b.inverseBit, on && PrintedAsBitmap(kd, b));
}

int TextRectFollowsContent(const KindData& kd) {
    return kd.text.alignment == kAlignLeft && !(kd.text.flags & 0x04) ? 1 : 0;
}

int CheckDbMultiText(const KindData& kd) {
    const MultiTextKindData& t = kd.multi;
    if (t.marker != kSourceDatabase) return 1;
    if ((t.flags & 0x10) && t.alignment != kAlignLeft) return 1;
    bool fontOk = t.fontNumber ? ModelDrvQueryInt(t.fontNumber, DQ_IS_FIXED_FONT) != 0 : (t.flags & 0x08) != 0;
    return fontOk ? 0 : 1;
}

std::int32_t ScaleCoordinatePerMille(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d,
                                     std::int32_t e, std::int32_t f) {
    // 32-bit arithmetic as the mouse sizing expects, wrapping rather than UB.
    auto u = [](std::int32_t v) { return static_cast<std::uint32_t>(v); };
    auto s = [](std::uint32_t v) { return static_cast<std::int32_t>(v); };
    std::int32_t sum = s((u(a) - u(d) + u(b)) * u(f) + u(e) * 1000u);
    return s(u(sum / 1000) - u(c));
}

int DriverKindCapability(int kind) {
    int caps = Caps2();
    if ((caps & DC2_NO_BITMAPS) || kind < 2 || kind > 12) return 0;
    if (kind == kKindBarcode) return (caps & DC2_BARCODES_AS_BITMAPS) ? 1 : 0;
    if (kind == kKindRectangle || kind == kKindLine) return (caps & DC2_NATIVE_BOXES) ? 1 : 0;
    if (kind == kKindCircle) return (caps & DC2_NATIVE_CIRCLES) ? 0 : 1;
    return 0;
}

namespace {

void UppercaseText(char* text) { ModelFormulaServices().UppercaseOutsideDateCodes(text); }

void UppercaseSlot(char* slot, std::size_t size) {
    if (std::uint32_t key = LongValueKey(slot)) {
        std::string text = detail::BlockText(key);
        UppercaseText(&text[0]);
        if (char* p = static_cast<char*>(GlobalLock(GlobalFromKey(key)))) {
            std::memcpy(p, text.c_str(), text.size());
            GlobalUnlock(GlobalFromKey(key));
        }
        return;
    }
    std::string text(slot, std::find(slot, slot + size, '\0'));
    UppercaseText(&text[0]);
    std::memcpy(slot, text.data(), text.size());
}

}  // namespace

void UppercaseDriverFontTexts() {
    ModelState& m = Model();
    FieldRecord* t = FieldTableLock(m.table);
    if (!t) return;
    for (int i = 0; i < m.slotCount; ++i) {
        FieldRecord& rec = t[i];
        if (!rec.inUse || rec.noPrint) continue;
        if (rec.kind == kKindText || rec.kind == kKindCounterText) {
            if (!rec.kd.text.fontNumber || !ModelDrvQueryInt(rec.kd.text.fontNumber, DQ_IS_UPPERCASE_FONT)) continue;
            UppercaseSlot(rec.kd.text.mask, sizeof rec.kd.text.mask);
            UppercaseSlot(rec.kd.text.value, sizeof rec.kd.text.value);
        } else if (rec.kind == kKindMultiText) {
            if (!rec.kd.multi.fontNumber || !ModelDrvQueryInt(rec.kd.multi.fontNumber, DQ_IS_UPPERCASE_FONT)) continue;
            UppercaseTextBlock(rec.longData);
        }
    }
    FieldTableUnlock(m.table);
}

void GrowRectForFramedMultiText(RECT& rect) {
    ModelState& m = Model();
    FieldRecord* t = detail::PeekTable();
    if (!t) return;
    for (int i = 0; i < m.slotCount; ++i) {
        const FieldRecord& rec = t[i];
        if (!rec.inUse || rec.kind != kKindMultiText) continue;
        RECT r = detail::RecordRect(rec), both;
        if (!IntersectRect(&both, &r, &rect)) continue;
        if (rec.kd.multi.flags & 0x01) {
            int dx = ((rec.right - rec.left) * 4 + 50) / 100;
            int dy = ((rec.bottom - rec.top) * 4 + 50) / 100;
            rect.left = std::max<LONG>(0, rect.left - dx);
            rect.top = std::max<LONG>(0, rect.top - dy);
            rect.right += dx;
            rect.bottom += dy;
        }
        break;
    }
    detail::UnpeekTable();
}

void BreakReferenceLoop(int index) {
    ModelState& m = Model();
    FieldRecord* t = FieldTableLock(m.table);
    if (!t) return;
    auto same = [&](int a, int b) {
        return t[a].inUse && t[b].inUse && t[a].kd.common.name[0] &&
               detail::CompareNames(detail::NameOf(t[a].kd).c_str(), detail::NameOf(t[b].kd).c_str()) == 0;
    };
    auto clear = [&](int i) {
        ModelShellServices().Beep();
        std::memset(t[i].kd.common.name, 0, sizeof t[i].kd.common.name);
    };
    if (index >= 0 && index < m.slotCount) {
        for (int j = 0; j < m.slotCount; ++j)
            if (j != index && same(index, j)) {
                clear(index);
                break;
            }
    } else if (index == -1) {
        for (int later = m.slotCount - 1; later > 0; --later)
            for (int earlier = 0; earlier < later; ++earlier)
                if (same(later, earlier)) {
                    clear(later);
                    break;
                }
    }
    FieldTableUnlock(m.table);
}

void AlignSelectionToLabel(HWND window, int command, const int* selected, int count, int focused) {
    (void)window;
    ModelState& m = Model();
    FieldRecord* t = FieldTableLock(m.table);
    if (!t) return;
    ModelView& view = ModelViewServices();
    view.HideSelectionMarks();
    m.selection.count = 0;
    const int width = m.settings.width, length = m.settings.height;
    for (int n = 0; n < count; ++n) {
        int i = selected[n];
        if (i < 0 || i >= m.slotCount || !t[i].inUse) continue;
        FieldRecord& r = t[i];
        int dx = 0, dy = 0;
        switch (command) {
        case 211: dx = -r.left; break;
        case 212: dy = -r.top; break;
        case 213: dx = width - r.right; break;
        case 214: dy = length - r.bottom; break;
        case 215: dx = width / 2 - (r.right - r.left + 1) / 2 - r.left; break;
        case 216: dy = length / 2 - (r.bottom - r.top + 1) / 2 - r.top; break;
        default: break;
        }
        if (!dx && !dy) continue;
        view.OffsetFieldRectBy(r, dx, dy, i);
    }
    m.selection.count = count;
    view.SelectionScreenRect();
    if (focused >= 0 && focused < m.slotCount) detail::SetTrackRectOf(t[focused]);
    FieldTableUnlock(m.table);
    view.ShowSelectionMarks();
}

bool IsSingleLineText(int kind) { return kind == kKindText || kind == kKindCounterText; }

namespace {

struct TextAttributeOffsets {
    int height, width, style, sizeCode, font;
};
TextAttributeOffsets AttributesOf(int kind) {
    if (IsSingleLineText(kind)) return {191, 177, 175, 193, 179};
    return {31, 27, 25, 33, 29};
}

void CopyWord(KindData& to, int toAt, const KindData& from, int fromAt) {
    std::memcpy(to.raw + toAt, from.raw + fromAt, 2);
}

bool WordDiffers(const KindData& a, const KindData& b, int at) { return std::memcmp(a.raw + at, b.raw + at, 2) != 0; }

}  // namespace

void SetFieldFontOverride(FieldRecord& target, const FieldRecord& source, bool windowsFont) {
    if (windowsFont) {
        std::memcpy(target.fontName, source.fontName, sizeof target.fontName);
        target.faceCheck = source.faceCheck;
        target.overrideFlags |= 0x01;
    } else {
        target.overrideFlags &= static_cast<std::uint8_t>(~0x01);
    }
}

bool MergeTextChanges(FieldRecord& dst, const FieldRecord& src, const FieldRecord& oldCopy, KindData& kd,
                      std::int16_t& font) {
    bool srcSingle = IsSingleLineText(src.kind), dstSingle = IsSingleLineText(dst.kind);
    bool groupsOk = (srcSingle || src.kind == kKindMultiText) && (dstSingle || dst.kind == kKindMultiText) &&
                    !(src.kind == kKindMultiText && dstSingle && dst.kind != kKindText);
    if (!dst.inUse || !groupsOk) return false;
    TextAttributeOffsets so = AttributesOf(src.kind), to = AttributesOf(dst.kind);
    kd = dst.kd;
    if (src.kd.common.flags != oldCopy.kd.common.flags) {
        if (srcSingle == dstSingle)
            kd.common.flags = static_cast<std::uint8_t>((kd.common.flags & 0xC0) | (src.kd.common.flags & 0x3F));
        else
            kd.common.flags = src.kd.common.flags;
    }
    const std::pair<int, int> words[] = {{so.height, to.height}, {so.width, to.width}, {so.style, to.style},
                                         {so.sizeCode, to.sizeCode}, {so.font, to.font}};
    for (auto [from, into] : words)
        if (WordDiffers(src.kd, oldCopy.kd, from)) CopyWord(kd, into, src.kd, from);
    if ((src.overrideFlags ^ oldCopy.overrideFlags) & 0x01)
        dst.overrideFlags = static_cast<std::uint8_t>((dst.overrideFlags & ~0x01) | (src.overrideFlags & 0x01));
    if (src.faceCheck != oldCopy.faceCheck) dst.faceCheck = src.faceCheck;
    if (src.noPrint != oldCopy.noPrint) dst.noPrint = src.noPrint;
    if (std::memcmp(src.fontName, oldCopy.fontName, sizeof src.fontName) != 0)
        std::memcpy(dst.fontName, src.fontName, sizeof dst.fontName);
    std::memcpy(&font, kd.raw + to.font, 2);
    return true;
}

void UppercaseTextBlock(std::uint32_t key) {
    if (!key) return;
    LongValueRef ref{kLongValueMagic, key};
    UppercaseSlot(reinterpret_cast<char*>(&ref), sizeof ref);
}

namespace {

// The expression that field j is built from; empty when none. Asking a
// MaxiCode, stripe or RFID field presets its depth.
bool ReferenceExpression(FieldRecord* t, int j, std::string& expr) {
    FieldRecord& r = t[j];
    expr.clear();
    const bool quoted = detail::MarkerOf(r.kind, r.kd) == kSourceExpression;
    switch (r.kind) {
    case kKindText:
    case kKindBarcode:
        if (quoted) {
            char buf[128];
            GetFieldSourceName(r.kind, r.kd, buf);
            expr = buf;
        }
        break;
    case kKindCounterText:
    case kKindCounterBarcode:
        if (quoted && r.kd.common.name[0] == '&') expr = detail::NameOf(r.kd).substr(1);
        break;
    case kKindMultiText: if (quoted) expr = detail::BlockText(r.kd.multi.expression); break;
    case kKindPdf417:
    case kKindDataMatrix:
    case kKindCodablock:
    case kKindQrCode:
        if (quoted) {
            std::uint32_t key = 0;
            std::size_t at = r.kind == kKindPdf417       ? offsetof(Pdf417KindData, expression)
                             : r.kind == kKindDataMatrix ? offsetof(DataMatrixKindData, expression)
                             : r.kind == kKindCodablock  ? offsetof(CodablockKindData, expression)
                                                         : offsetof(QrCodeKindData, expression);
            std::memcpy(&key, r.kd.raw + at, 4);
            expr = detail::BlockText(key);
        }
        break;
    case kKindMaxiCode: r.referenceDepth = 1001; break;
    case kKindRfid: r.referenceDepth = 1000; break;
    case kKindMagstripe: {
        r.referenceDepth = 1001;
        char* tracks[] = {r.kd.stripe.track1, r.kd.stripe.track2, r.kd.stripe.track3};
        const std::size_t sizes[] = {41, 25, 41};
        for (int k = 0; k < 3; ++k) {
            if (!r.kd.stripe.trackOn[k] || r.kd.stripe.markers[k] != kMarkerTrackRefers) continue;
            if (std::uint32_t key = LongValueKey(tracks[k]))
                expr = detail::BlockText(key);
            else
                expr.assign(tracks[k], std::find(tracks[k], tracks[k] + sizes[k], '\0'));
            break;
        }
        break;
    }
    default: break;
    }
    return !expr.empty();
}

int FindReferencedField(const std::string& part) { return ModelFormulaServices().FindFieldInExpression(part.c_str()); }

int ReferenceDepth(FieldRecord* t, const std::string& expr) {
    ModelState& m = Model();
    if (ModelFormulaServices().FormulaIsValid(expr.c_str())) return 0;
    int depth = 0;
    std::size_t start = 0;
    while (start <= expr.size()) {
        std::size_t end = expr.find('+', start);
        if (end == std::string::npos) end = expr.size();
        int j = FindReferencedField(expr.substr(start, end - start));
        std::string inner;
        if (j >= 0 && j < m.slotCount && !t[j].visited && ReferenceExpression(t, j, inner)) {
            t[j].visited = 1;
            depth = std::max(depth, ReferenceDepth(t, inner) + 1);
            t[j].visited = 0;
        }
        start = end + 1;
    }
    return depth;
}

}  // namespace

void ResetFieldMarks() {
    ModelState& m = Model();
    FieldRecord* t = FieldTableLock(m.table);
    if (!t) return;
    for (int i = 0; i < m.slotCount; ++i) {
        t[i].referenceDepth = 0;
        t[i].visited = 0;
        t[i].sortOrigin = i;
    }
    const int caps = Caps2();
    for (int i = 0; i < m.slotCount; ++i) {
        FieldRecord& r = t[i];
        if (!r.inUse) continue;
        std::string expr;
        if (r.kind == kKindLine && r.kd.shape.lastInOrder) {
            r.referenceDepth = 10000;
        } else if (IsSingleLineText(r.kind) && (caps & DC2_TEXTS_LAST)) {
            r.referenceDepth = 9000;
        } else if (ReferenceExpression(t, i, expr)) {
            r.visited = 1;
            r.referenceDepth = ReferenceDepth(t, expr) + 1;
            r.visited = 0;
        } else {
            r.referenceDepth = 0;
        }
    }
    // Equal depths keep their table order.
    std::vector<FieldRecord> sorted(t, t + m.slotCount);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const FieldRecord& a, const FieldRecord& b) { return a.referenceDepth < b.referenceDepth; });
    std::copy(sorted.begin(), sorted.end(), t);
    FieldTableUnlock(m.table);
    if (m.selection.count) {
        auto moved = [&](int old) {
            for (int i = 0; i < m.slotCount; ++i)
                if (sorted[i].sortOrigin == old) return i;
            return -1;
        };
        m.selection.focused = m.selection.focused >= 0 ? moved(m.selection.focused) : -1;
        for (int& i : m.selection.indices) i = moved(i);
        ModelViewServices().UpdateFieldStatus(m.selection.focused);
    }
}

}  // namespace tg
