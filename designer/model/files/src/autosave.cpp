// The working copy that auto-save keeps beside the label file.
#include "files_internal.h"

namespace tg {

namespace {

constexpr const char* kUntitledTemp = "UNTITLED.TMP";

std::string InDirectory(const std::string& dir, const char* name) {
    if (dir.empty()) return name;
    return dir.back() == '\\' ? dir + name : dir + "\\" + name;
}

}  // namespace

std::string TempFileNameFor(const std::string& labelName, const std::string& labelDirectory) {
    if (labelName.empty()) return InDirectory(labelDirectory, kUntitledTemp);
    std::size_t dot = labelName.rfind('.');
    std::size_t slash = labelName.find_last_of("\\/");
    bool hasDot = dot != std::string::npos && dot > 0 && (slash == std::string::npos || dot > slash);
    return hasDot ? labelName.substr(0, dot) + ".TMP" : labelName + ".TMP";
}

void ResetAutoSaveCountdown() {
    LabelDoc& d = Doc();
    d.countdown = d.autoSaveInterval;
}

void MakeTempFileName(const char* labelName, std::string& out) {
    LabelDoc& d = Doc();
    if (!d.autoSaveInterval || d.autoSaving) return;
    out = TempFileNameFor(labelName ? labelName : "", files::LabelDirectory());
}

void SetTempFileName(const char* labelName) { MakeTempFileName(labelName, Doc().tempName); }

int TempFileExists(const char* path) {
    if (!Doc().autoSaveInterval || !path || !*path) return 0;
    HANDLE f = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return 0;
    CloseHandle(f);
    return 1;
}

void DeleteTempFile() {
    LabelDoc& d = Doc();
    if (!d.autoSaveInterval || d.autoSaving) return;
    if (!d.tempName.empty() && files::FileExists(d.tempName)) {
        DeleteFileA(d.tempName.c_str());
        d.tempName.clear();
    }
}

void AutoSaveTick() {
    LabelDoc& d = Doc();
    ModelState& m = Model();
    if (!d.autoSaveInterval || !d.labelOpen || !d.countdown) return;
    if (--d.countdown) return;
    d.countdown = d.autoSaveInterval;
    if (d.tempName.empty()) d.tempName = InDirectory(files::LabelDirectory(), kUntitledTemp);
    bool changed = m.labelChanged;
    ++m.repaintSuppress;
    d.autoSaving = true;
    // The copy replaces the previous one only when it was written whole.
    WriteLabel(d.tempName.c_str(), kSaveAuto);
    --m.repaintSuppress;
    m.labelChanged = changed;
    d.autoSaving = false;
}

void RecoverUntitledTempFile() {
    LabelDoc& d = Doc();
    if (!d.autoSaveInterval) return;
    d.tempName = InDirectory(files::LabelDirectory(), kUntitledTemp);
    if (!TempFileExists(d.tempName.c_str())) return;
    LoadLabelFromHandle(d.tempName.c_str(), d.tempName.c_str());
}

}  // namespace tg
