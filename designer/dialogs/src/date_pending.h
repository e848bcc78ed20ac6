// The date settings DATES holds from its setting dialogs' OK to its own:
// the label.ini edits in their order and the settings the date engine keeps
// in memory. Nothing of them reaches label.ini or the engine before DATES'
// OK; Cancel simply drops them.
#pragma once
#include <string>
#include <vector>

#include "tg_date_settings.h"

namespace tg {

class PendingDateSettings {
public:
    // The engine's settings as they are now, and no edits.
    static PendingDateSettings FromEngine();

    // label.ini as the edits so far leave it.
    std::string Read(const std::string& section, const std::string& key, const char* def = "", int size = 260) const;
    int ReadInt(const std::string& section, const std::string& key, int def) const;
    void Write(const std::string& section, const std::string& key, const std::string& value);
    void Write(const std::string& section, const std::string& key, int value);
    void DeleteKey(const std::string& section, const std::string& key);
    void DeleteSection(const std::string& section);
    bool HasIniEdits() const { return !edits_.empty(); }
    // The edits applied, in order, to the ini file at `path` through the
    // profile functions (a private copy for the engine to read).
    void ApplyTo(const std::string& path) const;

    // label.ini through the program's ini writer (its waits for a file
    // another program holds), then the engine's settings; false when
    // label.ini could not be written, and then nothing is in force.
    bool Commit() const;

    DateChangeRule rule;
    int julianMode = 0, julianAddMode = 0;
    bool mondayFirst = false;

private:
    enum class EditKind { Set, DeleteKey, DeleteSection };
    struct Edit {
        EditKind kind;
        std::string section, key, value;
    };
    enum class Found { NotEdited, Missing, Value };
    Found Edited(const std::string& section, const std::string& key, std::string* value) const;

    std::vector<Edit> edits_;
};

// While one lives the engine sees the pending settings (for DATES' example
// and the names its dialogs show); afterwards its own again, so that
// nothing else in the program (a print another program asks for while
// DATES is open) meets them.
class PendingInForce {
public:
    explicit PendingInForce(const PendingDateSettings& pending);
    ~PendingInForce();
    PendingInForce(const PendingInForce&) = delete;
    PendingInForce& operator=(const PendingInForce&) = delete;

private:
    DateSettingsSource source_;
    DateChangeRule rule_;
    int julianMode_, julianAddMode_;
    bool mondayFirst_;
    std::string copy_;  // the private label.ini the engine reads; empty without edits
};

}  // namespace tg
