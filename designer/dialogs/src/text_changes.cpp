// Text attributes carried from one text field to another: the model merges
// them, the text dialogs lay the target out again.
#include <algorithm>
#include <cstring>
#include <string>

#include "tg_dialog_services.h"
#include "tg_driver_contract.h"
#include "tg_field_dialogs.h"

namespace tg {

namespace {

// Puts merged font and style attributes on an existing text field and fits its rectangle to them.
// ApplyTextChanges holds the table lock, lets MergeTextChanges decide whether there is anything to
// apply, and picks a helper by the target's kind. Each helper copies the merged data into the
// shared working block before the attributes are applied, and sets the font override last.
constexpr int kMsgError = 2;
constexpr int kTextLowerCaseRefused = 24;

void ApplyToSingleLine(int target, const FieldRecord& src, const KindData& kd, bool windowsFont) {
    FieldRecord& dst = FieldTableAddress()[target];
    std::memcpy(&WorkingBlock(dst.kind), &kd, KindDataSize(dst.kind));
    char value[79] = {};
    std::memcpy(value, dst.kd.text.value, sizeof dst.kd.text.value);
    char face[13] = {};
    std::memcpy(face, src.fontName, sizeof src.fontName);
    RECT r{};
    FieldLayoutServices().ApplyTextFieldToLabel(target, value, WorkingBlock(dst.kind), dst.rotation & 3, src.noPrint,
                                                &r, face);
    // The record is looked up afresh instead of through dst, a reference taken before the layout
    // call.
    SetFieldFontOverride(FieldTableAddress()[target], src, windowsFont);
}

void ApplyToMultiLine(int target, const FieldRecord& src, const KindData& kd, int font) {
    ModelState& m = Model();
    PrintServices& print = DialogPrintServices();
    FieldRecord& dst = FieldTableAddress()[target];
    std::string text = FieldTextBlock(dst.longData);
    bool upper = font && print.DrvQueryInt(font, DQ_IS_UPPERCASE_FONT);
    bool doubleByte = (print.DrvGetCapabilities() & 0x20) && font && print.DrvQueryInt(font, DQ_IS_DOUBLE_BYTE_FONT);
    bool hasLower = std::any_of(text.begin(), text.end(), [](char c) { return c >= 'a' && c <= 'z'; });
    // A double-byte font that is not an upper-case font refuses a text with a letter from a to z:
    // "Abc" ends here with a message and the field keeps its attributes. An upper-case font
    // passes, since the text is converted below.
    if (doubleByte && hasLower && !upper) {
        DialogShellServices().ShowMessage(nullptr, kMsgError, kTextLowerCaseRefused, "");
        return;
    }
    if (upper) UppercaseTextBlock(dst.longData);
    int w = 0, h = 0;
    char face[sizeof src.fontName + 1] = {};
    std::memcpy(face, src.fontName, sizeof src.fontName);
    ++m.repaintSuppress;
    FieldLayoutServices().MeasureMultiText(kd, FieldTextBlock(dst.longData).c_str(), dst.rotation & 3, face, w, h);
    --m.repaintSuppress;
    // A zero width or height gives no usable rectangle, so the old attributes stay.
    if (w && h) {
        std::memcpy(&WorkingBlock(kKindMultiText), &kd, KindDataSize(kKindMultiText));
        ApplyWorkingAttributes(target, w, h);
        SetFieldFontOverride(FieldTableAddress()[target], src, font == 0);
    } else {
        DialogShellServices().Beep();
    }
}

}  // namespace

void ApplyTextChanges(int target, int source, const FieldRecord& oldCopy) {
    ModelState& m = Model();
    if (!m.table || target < 0 || source < 0 || target >= m.slotCount || source >= m.slotCount) return;
    FieldRecord* t = FieldTableLock(m.table);
    if (!t) return;
    // A copy, because the helpers write to the table and still need the source's font afterwards.
    const FieldRecord src = t[source];
    KindData kd;
    std::int16_t font = 0;
    if (MergeTextChanges(t[target], src, oldCopy, kd, font)) {
        if (IsSingleLineText(t[target].kind))
            ApplyToSingleLine(target, src, kd, font == 0);
        else
            ApplyToMultiLine(target, src, kd, font);
    }
    FieldTableUnlock(m.table);
}

}  // namespace tg
