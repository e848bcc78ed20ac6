/*
 * Keeps label.ini edits as an ordered log and answers reads from the log's newest end before
 * falling back to the file. Commit replays the log through the in-memory ini writer and then sets
 * the engine's settings. PendingInForce instead replays it into a temporary copy and points the
 * engine at that copy until its destructor runs. Both reload the shift and name lists after the
 * ini changes under them. Engine settings are shared by the whole program, so do not commit while
 * a PendingInForce lives: its destructor would put the old rule and modes back.
 */
#include "date_pending.h"

#include <windows.h>

#include <cstdlib>

#include "tg_calendar.h"
#include "tg_inimem.h"

namespace tg {
namespace {

// Names match without regard to case, as in the profile functions, so a pending edit of "Names"
// also answers a read of "NAMES".
bool SameName(const std::string& a, const std::string& b) { return lstrcmpiA(a.c_str(), b.c_str()) == 0; }

// A file of our own in the temporary folder; empty when none can be made.
std::string NewPrivateFile() {
    char dir[MAX_PATH] = "", path[MAX_PATH] = "";
    const DWORD n = GetTempPathA(MAX_PATH, dir);
    // A length of MAX_PATH or more means the buffer was too small and dir holds no path. Passing 0
    // makes GetTempFileNameA create the file, so whoever takes the name must delete it.
    if (n == 0 || n >= MAX_PATH || !GetTempFileNameA(dir, "tgd", 0, path)) return {};
    return path;
}

}  // namespace

PendingDateSettings PendingDateSettings::FromEngine() {
    PendingDateSettings p;
    p.rule = GetDateChangeRuleState();
    p.julianMode = GetJulianMode();
    p.julianAddMode = GetJulianAddMode();
    p.mondayFirst = IsMondayFirst();
    return p;
}

PendingDateSettings::Found PendingDateSettings::Edited(const std::string& section, const std::string& key,
                                                       std::string* value) const {
    // Newest first, so the last edit wins. After Set A/x, DeleteSection A, Set A/y, a read of y
    // finds its value, while x meets the deletion first and is Missing.
    for (auto e = edits_.rbegin(); e != edits_.rend(); ++e) {
        if (!SameName(e->section, section)) continue;
        if (e->kind == EditKind::DeleteSection) return Found::Missing;
        if (!SameName(e->key, key)) continue;
        if (e->kind == EditKind::DeleteKey) return Found::Missing;
        *value = e->value;
        return Found::Value;
    }
    return Found::NotEdited;
}

std::string PendingDateSettings::Read(const std::string& section, const std::string& key, const char* def,
                                      int size) const {
    std::string value;
    switch (Edited(section, key, &value)) {
    // As with the profile functions, size counts the terminator: 260 leaves at most 259
    // characters.
    case Found::Value: return value.substr(0, static_cast<size_t>(size > 0 ? size - 1 : 0));
    case Found::Missing: return def;
    case Found::NotEdited: break;
    }
    std::string out(static_cast<size_t>(size) + 1, '\0');
    const DWORD n = GetPrivateProfileStringA(section.c_str(), key.c_str(), def, out.data(), static_cast<DWORD>(size),
                                             DateSettingsIniPath().c_str());
    out.resize(n);
    return out;
}

int PendingDateSettings::ReadInt(const std::string& section, const std::string& key, int def) const {
    std::string value;
    switch (Edited(section, key, &value)) {
    // Text that does not start with a number reads as 0, not def; "12abc" reads as 12.
    case Found::Value: return value.empty() ? def : static_cast<int>(std::strtol(value.c_str(), nullptr, 10));
    case Found::Missing: return def;
    case Found::NotEdited: break;
    }
    return static_cast<int>(GetPrivateProfileIntA(section.c_str(), key.c_str(), def, DateSettingsIniPath().c_str()));
}

void PendingDateSettings::Write(const std::string& section, const std::string& key, const std::string& value) {
    edits_.push_back({EditKind::Set, section, key, value});
}
void PendingDateSettings::Write(const std::string& section, const std::string& key, int value) {
    Write(section, key, std::to_string(value));
}
void PendingDateSettings::DeleteKey(const std::string& section, const std::string& key) {
    edits_.push_back({EditKind::DeleteKey, section, key, {}});
}
void PendingDateSettings::DeleteSection(const std::string& section) {
    // Earlier edits of the section stay in the log, hidden because the backward search stops here.
    edits_.push_back({EditKind::DeleteSection, section, {}, {}});
}

void PendingDateSettings::ApplyTo(const std::string& path) const {
    for (const Edit& e : edits_) {
        // A null key makes the profile function delete the whole section, a null value just the
        // key.
        const char* key = e.kind == EditKind::DeleteSection ? nullptr : e.key.c_str();
        const char* value = e.kind == EditKind::Set ? e.value.c_str() : nullptr;
        WritePrivateProfileStringA(e.section.c_str(), key, value, path.c_str());
    }
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, path.c_str());
}

// The file goes first, so each failure return comes before the engine's settings are touched.
bool PendingDateSettings::Commit() const {
    if (!edits_.empty()) {
        const std::string& path = DateSettingsIniPath();
        // A missing label.ini starts empty; one that cannot be read is not
        // replaced by the date keys alone.
        if (!IniMemLoad(path.c_str()) && GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) return false;
        for (const Edit& e : edits_) {
            const char* section = e.section.c_str();
            const int done = e.kind == EditKind::Set         ? IniMemSetString(section, e.key.c_str(), e.value.c_str())
                             : e.kind == EditKind::DeleteKey ? IniMemDeleteKey(section, e.key.c_str())
                                                             : IniMemDeleteSection(section);
            if (!done) {
                // Drops the partly edited contents, so that one failed edit leaves label.ini with
                // none of them.
                IniMemRelease();
                return false;
            }
        }
        // Only deletions in a file that is not there: nothing to write.
        if (IniMemLoaded() && !IniMemSave(path.c_str())) return false;
    }
    GetDateChangeRuleState() = rule;
    SetJulianModes(julianMode, julianAddMode);
    SetFirstDayOfWeek(mondayFirst ? 1 : 0);
    if (!edits_.empty()) {
        ReloadShiftList();
        ReloadNameLists();
    }
    return true;
}

PendingInForce::PendingInForce(const PendingDateSettings& pending)
    : source_(GetDateSettingsSource()),
      rule_(GetDateChangeRuleState()),
      julianMode_(GetJulianMode()),
      julianAddMode_(GetJulianAddMode()),
      mondayFirst_(IsMondayFirst()) {
    GetDateChangeRuleState() = pending.rule;
    SetJulianModes(pending.julianMode, pending.julianAddMode);
    SetFirstDayOfWeek(pending.mondayFirst ? 1 : 0);
    // copy_ stays empty on this path, which tells the destructor that the source was not switched.
    if (!pending.HasIniEdits()) return;
    // label.ini with the edits, for the engine's readers; without a copy
    // the engine reads label.ini as it is.
    copy_ = NewPrivateFile();
    if (copy_.empty()) return;
    // FALSE lets the copy overwrite, as NewPrivateFile has already created the target.
    if (!CopyFileA(DateSettingsIniPath().c_str(), copy_.c_str(), FALSE)) {
        // No label.ini yet (or none to be read now): the edits alone.
        HANDLE h = CreateFileA(copy_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
    pending.ApplyTo(copy_);
    DateSettingsSource shown = source_;
    shown.iniPath = copy_;
    // Pinned to its present value before the switch, so that moving iniPath to the temporary
    // folder cannot move it.
    shown.programDir = DateSettingsProgramDir();
    SetDateSettingsSource(shown);
    ReloadShiftList();
    ReloadNameLists();
}

PendingInForce::~PendingInForce() {
    GetDateChangeRuleState() = rule_;
    SetJulianModes(julianMode_, julianAddMode_);
    SetFirstDayOfWeek(mondayFirst_ ? 1 : 0);
    if (copy_.empty()) return;
    // The source goes back before the reloads, or the lists would be read from the copy again.
    SetDateSettingsSource(source_);
    ReloadShiftList();
    ReloadNameLists();
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, copy_.c_str());
    DeleteFileA(copy_.c_str());
}

}  // namespace tg
