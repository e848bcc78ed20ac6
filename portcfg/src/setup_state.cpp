#include "setup_state.h"

#include <windows.h>

#include <cstring>

#include "driver_table.h"
#include "port_text.h"

namespace portmanz {
namespace {

std::string Upper(std::string s) {
    if (!s.empty()) CharUpperBuffA(&s[0], static_cast<DWORD>(s.size()));
    return s;
}

std::string Cut(const std::string& s, int chars) {
    return s.size() > static_cast<std::size_t>(chars) ? s.substr(0, chars) : s;
}

void PutText(char* field, std::size_t width, const std::string& text) {
    std::memset(field, 0, width);
    std::memcpy(field, text.data(), text.size() < width ? text.size() : width - 1);
}

void CopyPasswords(const tg::ConfigRecord& from, tg::ConfigRecord& to) {
    std::memcpy(to.editPassword, from.editPassword, sizeof to.editPassword);
    std::memcpy(to.exitPassword, from.exitPassword, sizeof to.exitPassword);
    to.passwords = from.passwords;
}

bool ValidSlot(int slot) { return slot >= 0 && slot < tg::kConfigSlots; }

}  // namespace

int SetupState::Load() {
    int r = tg::LoadSetupFile(setupFile, baseline);
    if (r != tg::kConfigOk) baseline = tg::ConfigRecord{};
    edited = baseline;
    unlocked_ = !HasEditPassword();
    return r;
}

LayoutLoss SetupState::LossIn(tg::ConfigLayoutId layout) const {
    LayoutLoss loss;
    const tg::ConfigLayout& lay = tg::GetConfigLayout(layout);
    for (int slot = 0; slot < tg::kConfigSlots; ++slot) {
        const tg::PrinterSlot s = Slot(slot);
        if (slot >= lay.slots) {
            if (!s.device.empty() || !s.driverName.empty() || !s.params.empty() || !s.alias.empty() || s.charTable)
                loss.slots.push_back(slot + 1);
            continue;
        }
        if (!lay.aliasAt && !s.alias.empty()) loss.aliases.push_back(slot + 1);
        if (s.device.size() > lay.deviceWidth || s.params.size() > lay.paramsWidth) loss.cutTexts.push_back(slot + 1);
    }
    return loss;
}

int SetupState::Save(tg::ConfigLayoutId layout, const tg::ConfigRecord* passwordsOf) {
    if (setupFile.empty()) return kSaveNothing;
    const bool lossy = layout != tg::ConfigLayoutId::L5 && LossIn(layout).Any();
    tg::ConfigRecord written = edited;
    if (passwordsOf) CopyPasswords(*passwordsOf, written);
    const int r = tg::SaveSetupFile(setupFile, written, layout);
    if (r != 1) return r;
    CopyPasswords(written, edited);
    if (!lossy) {
        baseline = written;
        edited = baseline;
        return 1;
    }
    // The file holds the shorter table: read it back from the same bytes.
    const std::vector<std::uint8_t> bytes = tg::ConfigToFileBytes(written, layout);
    tg::ConfigRecord held;
    if (tg::ConfigFromFileBytes(bytes.data(), bytes.size(), held) == tg::kConfigOk) std::memcpy(held.stamp, "L5", 2);
    baseline = held;
    return 1;
}

bool SetupState::IsSetupChanged() const { return std::memcmp(&baseline, &edited, sizeof edited) != 0; }

bool SetupState::TargetNeedsPassword(tg::ConfigRecord& target) const {
    if (setupFile.empty() || tg::LoadSetupFile(setupFile, target) != tg::kConfigOk) return false;
    if (!tg::ConfigHasPassword(target, tg::ConfigPassword::Edit)) return false;
    // The loaded table's own file (or a copy with its password) was
    // unlocked with it, or cannot be edited without it.
    return std::memcmp(target.editPassword, baseline.editPassword, sizeof target.editPassword) != 0 ||
           std::memcmp(&target.passwords.edit, &baseline.passwords.edit, sizeof target.passwords.edit) != 0 ||
           tg::ConfigHasPasswordBlock(target) != tg::ConfigHasPasswordBlock(baseline);
}

bool SetupState::HasEditPassword() const { return tg::ConfigHasPassword(baseline, tg::ConfigPassword::Edit); }

bool SetupState::Unlock(const char* typed) {
    if (tg::ConfigCheckPassword(baseline, tg::ConfigPassword::Edit, typed)) unlocked_ = true;
    return unlocked_;
}

void SetupState::SetPort(int slot, const std::string& text) {
    if (ValidSlot(slot)) PutText(edited.device[slot], tg::kSlotTextSize, Upper(Cut(text, kStoredPortChars)));
}

void SetupState::SetAlias(int slot, const std::string& text) {
    if (ValidSlot(slot)) PutText(edited.alias[slot], tg::kSlotTextSize, Cut(text, kStoredAliasChars));
}

void SetupState::SetDriver(int slot, const std::string& name) {
    if (!ValidSlot(slot)) return;
    PutText(edited.driver[slot].name, sizeof edited.driver[slot].name, Upper(name));
    PutText(edited.params[slot], tg::kSlotTextSize, "");
}

void SetupState::SetCharTable(int slot, int number) {
    if (ValidSlot(slot)) edited.driver[slot].charTable = static_cast<std::uint8_t>(number);
}

void SetupState::SetParams(int slot, const std::string& text) {
    if (ValidSlot(slot)) PutText(edited.params[slot], tg::kSlotTextSize, Cut(text, kStoredParamChars));
}

std::string LanguageCode(const std::string& countryDll) {
    std::size_t at = 0;
    if (countryDll.size() >= 2 && countryDll[1] == ':') at = 2;
    const std::size_t slash = countryDll.find_last_of('\\');
    if (slash != std::string::npos && slash + 1 > at) at = slash + 1;
    return countryDll.substr(at);
}

std::string LanguageFilePath(const std::string& programDir, const std::string& countryDll) {
    const std::string base = countryDll.substr(0, countryDll.find('.'));
    return programDir + "cfg" + base + "32.lng";
}

int LanguageChars(const std::string& code) {
    const int first = code.size() > 0 ? static_cast<signed char>(code[0]) : 0;
    const int second = code.size() > 1 ? static_cast<signed char>(code[1]) : 0;
    return first + second * 256;
}

}  // namespace portmanz
