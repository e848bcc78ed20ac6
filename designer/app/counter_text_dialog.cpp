#include "counter_text_dialog.h"

#include <cstring>
#include <string>

#include "dialog_seams.h"
#include "tg_bytes.h"
#include "tg_field_templates.h"
#include "tg_main_window.h"
#include "tg_model.h"
#include "tg_text_dialogs.h"

namespace tagdesk {
namespace {

// Counter words in a counter text's kind data, from the source head on.
constexpr std::size_t kGroupAt = 0, kRepeatAt = 2, kStepAt = 6, kDirectionAt = 8;

void CopySlot(char* slot, std::size_t size, const std::string& text) {
    std::memset(slot, 0, size);
    std::memcpy(slot, text.data(), text.size() < size - 1 ? text.size() : size - 1);
}

// The dialog's answer over the counter text's template.
void StoreResult(tg::TextKindData& t, const tg::CounterDialogResult& r) {
    CopySlot(t.name, sizeof t.name, r.name);
    CopySlot(t.mask, sizeof t.mask, r.mask);
    t.marker = r.marker;
    constexpr std::uint8_t kDialogFlags = 0x01 | 0x02;
    t.flags = static_cast<std::uint8_t>((t.flags & ~kDialogFlags) | r.textFlags);
    std::memset(t.sourceHead, 0, sizeof t.sourceHead);
    tg::PutU16LE(t.sourceHead + kGroupAt, static_cast<std::uint16_t>(r.params.groupSize));
    tg::PutU16LE(t.sourceHead + kRepeatAt, static_cast<std::uint16_t>(r.params.repeatMode));
    tg::PutU16LE(t.sourceHead + kStepAt, static_cast<std::uint16_t>(r.params.stepSize));
    tg::PutU16LE(t.sourceHead + kDirectionAt, static_cast<std::uint16_t>(r.params.direction));
    t.counterLabelNumber = 0;
    t.options = r.params.options;
    if (r.textFlags & 0x08) {
        t.heightSize = static_cast<std::uint16_t>(r.heightWord);
        t.widthSize = static_cast<std::uint16_t>(r.widthWord);
        t.driverSizeCode = static_cast<std::uint16_t>(r.driverSizeCode);
    }
}

// The single-line text and the counter text share one working block: the
// counter's words must not stay in it for the next text.
class KeepWorkingBlock {
public:
    KeepWorkingBlock() : saved_(tg::WorkingBlock(tg::kKindCounterText)) {}
    ~KeepWorkingBlock() { tg::WorkingBlock(tg::kKindCounterText) = saved_; }
    KeepWorkingBlock(const KeepWorkingBlock&) = delete;
    KeepWorkingBlock& operator=(const KeepWorkingBlock&) = delete;

private:
    tg::KindData saved_;
};

// The outermost table lock: what changes meanwhile is one undo step.
class TableHeld {
public:
    TableHeld() { Take(); }
    ~TableHeld() {
        if (held_) tg::FieldTableUnlock(tg::Model().table);
    }
    void Take() {
        if (!held_ && tg::Model().table) held_ = tg::FieldTableLock(tg::Model().table) != nullptr;
    }
    TableHeld(const TableHeld&) = delete;
    TableHeld& operator=(const TableHeld&) = delete;

private:
    bool held_ = false;
};

// The counter text's template; a template no text has sized yet takes a
// new text's font. *face: the Windows face to measure with.
tg::KindData CounterTextTemplate(std::string* face) {
    tg::KindData kd = tg::NewFieldTemplate(tg::kKindCounterText);
    std::string chosen = "Arial";
    if (!kd.text.widthSize || !kd.text.heightSize) chosen = tg::SetNewTextFont(kd.text);
    if (face) *face = chosen;
    return kd;
}

}  // namespace

bool AddCounterTextField(const tg::CounterDialogResult& result, int* index) {
    KeepWorkingBlock keep;
    tg::KindData& kd = tg::WorkingBlock(tg::kKindCounterText);
    std::string face;
    kd = CounterTextTemplate(&face);
    StoreResult(kd.text, result);
    CopySlot(kd.text.value, sizeof kd.text.value, result.content);
    if (result.locked) kd.text.attributes |= 0x02;
    tg::ModelState& m = tg::Model();
    TableHeld step;
    const POINT at = tg::TextDialogShellServices().NewFieldPosition();
    m.lastAdded = -1;
    tg::AddField(at.x, at.y, at.x + 1, at.y + 1, &kd, tg::kKindCounterText, 0, 0, 0, 1);
    const int added = m.lastAdded;
    if (added < 0) return false;
    step.Take();
    // The text dialogs' measuring gives the field its size.
    int measured = -1;
    if (!tg::ApplyTextFieldToLabel(added, result.content.c_str(), kd, 0, 0, &measured, face.c_str())) {
        tg::DeleteField(added);
        m.lastAdded = -1;
        return false;
    }
    m.lastAdded = added;
    tg::SetLabelChanged(true);
    if (index) *index = added;
    return true;
}

void RunNewCounterTextDialog(HWND main) {
    const tg::KindData kd = CounterTextTemplate(nullptr);
    tg::CounterDialogSetup setup;
    setup.kind = tg::kKindCounterText;
    setup.editingIndex = -1;
    setup.field.kind = tg::kKindCounterText;
    setup.field.value = tg::FieldSlotText(kd.text.value, sizeof kd.text.value);
    setup.field.mask = tg::FieldSlotText(kd.text.mask, sizeof kd.text.mask);
    setup.field.flags = kd.text.flags;
    setup.fontNumber = kd.text.fontNumber;
    setup.heightWord = kd.text.heightSize;
    tg::CounterDialogResult result;
    // The field and what its value passes on to the fields that refer to
    // it are one undo step.
    TableHeld step;
    tg::RunCounterDialog(main, setup, &result);
}

bool ShellCounterServices::Apply(const tg::CounterDialogSetup& setup, const tg::CounterDialogResult& result,
                                 int* index) {
    // Only a new counter text is made here; AUTOTEXT opens for nothing else.
    if (setup.kind != tg::kKindCounterText || setup.editingIndex >= 0) return true;
    return AddCounterTextField(result, index);
}

}  // namespace tagdesk
