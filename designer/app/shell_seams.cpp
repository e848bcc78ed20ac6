#include "shell_seams.h"

#include "shell_bridge.h"
#include "tg_app_state.h"
#include "tg_model.h"
#include "tg_settings.h"

namespace tagdesk {

void ShellModelServices::ShowMessage(int message, int argumentText) {
    ShellMessage(nullptr, message, ShellText(argumentText).c_str(), MB_OK | MB_ICONEXCLAMATION);
}
void ShellModelServices::Beep() { MessageBeep(MB_OK); }
// The change stays, only not undoable: a beep, as for any refused step.
void ShellModelServices::UndoHistoryFull(bool) { MessageBeep(MB_ICONEXCLAMATION); }

int ShellFilesServices::ShowMessage(int message, const char* argument, UINT flags) {
    return ShellMessage(nullptr, message, argument, flags);
}
void ShellFilesServices::Beep() { MessageBeep(MB_OK); }
std::string ShellFilesServices::LoadText(int textId) { return ShellText(textId); }
void ShellFilesServices::SetCaption(const char* caption) { ShellSetCaption(caption); }
std::string ShellFilesServices::CurrentCaption() { return ShellWindowCaption(); }
bool ShellFilesServices::EditPasswordGiven() { return ShellAskEditPassword(); }
void ShellFilesServices::DestroyPrintModeWindows() { ShellDestroyPrintModeWindows(); }

std::string LanguageFileTexts::Text(int textNumber) { return ShellText(textNumber); }

tg::FormatChars ShellValueSettings::Characters() {
    const char* m = tg::Options().maskChars;
    tg::FormatChars c;
    c.acceptAll = m[0];
    c.alphaNum = m[1];
    c.upperCase = m[2];
    c.signedDigit = m[3];
    c.digit = m[4];
    c.sixth = m[5];
    return c;
}

tg::NumberSeparators ShellValueSettings::Separators() {
    tg::NumberSeparators s;
    s.decimal = tg::Program().decimalSeparator;
    s.thousands = tg::Program().thousandsSeparator;
    return s;
}

bool ShellValueSettings::SkipCode128Fnc() { return tg::Options().skipCode128FncWhenCopy != 0; }

std::vector<tg::LogFieldInfo> ModelLogFields::Fields() {
    std::vector<tg::LogFieldInfo> out;
    tg::ModelState& m = tg::Model();
    tg::FieldRecord* t = tg::FieldTableAddress();
    if (!t) return out;
    for (int i = 0; i < m.slotCount; ++i) {
        const tg::FieldRecord& r = t[i];
        tg::LogFieldInfo f;
        f.inUse = r.inUse != 0;
        f.printDisabled = r.noPrint != 0;
        f.kind = r.kind;
        f.name.assign(r.kd.common.name, strnlen(r.kd.common.name, sizeof r.kd.common.name));
        if (r.kind == tg::kKindText || r.kind == tg::kKindCounterText) {
            f.sourceMarker = r.kd.text.marker;
            f.attributes = r.kd.text.attributes;
            f.value = tg::FieldSlotText(r.kd.text.value, sizeof r.kd.text.value);
        } else if (r.kind == tg::kKindBarcode || r.kind == tg::kKindCounterBarcode) {
            f.sourceMarker = r.kd.barcode.marker;
            f.attributes = r.kd.barcode.options;
            f.value = tg::FieldSlotText(r.kd.barcode.value, sizeof r.kd.barcode.value);
        }
        out.push_back(f);
    }
    return out;
}

void ModelLogFields::Lock() { tg::FieldTableLock(tg::Model().table); }
void ModelLogFields::Unlock() { tg::FieldTableUnlock(tg::Model().table); }

void ShellCounterFileReport::WriteFailed(const std::string& file) {
    ShellMessage(nullptr, kMsgCannotWrite, file.c_str(), MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace tagdesk
