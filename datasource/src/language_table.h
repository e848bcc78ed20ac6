// The wizard's texts in the operator's language, from ".LAN" files: a
// [LANGUAGE_INFO] section (name and code) and, after the line
// "[ID_AND_TEXT]", KEY="text" lines.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace zumo {

struct LanguageEntry {
    std::string path;
    std::string name;  // upper case
    long code = 0;
};

struct TextEntry {
    std::string id;  // upper case
    std::string text;
};

// The language a new table asks for first, then by name.
constexpr long kDefaultLanguageCode = 44;
constexpr const char* kDefaultLanguageName = "English";

class LanguageTable {
public:
    LanguageTable();
    virtual ~LanguageTable() = default;

    long EnumLanguageFiles(const std::string& folder);
    long EnumLanguages(HWND window, BOOL isListBox) const;
    int LoadLanguageByName(const std::string& name);
    int LoadLanguageByCode(long code);
    std::string GetText(const std::string& key) const;

    const std::string& CurrentName() const { return currentName; }
    long CurrentCode() const { return currentCode; }
    const std::vector<LanguageEntry>& Languages() const { return languages; }

    // One text line of a language file (without its line end); sets *inTexts
    // at the "[ID_AND_TEXT]" line; true with *entry filled for a text line.
    static bool ParseLine(std::string line, bool* inTexts, TextEntry* entry);

private:
    int MakeCurrent(const LanguageEntry& entry);
    int LoadFile();
    void Clear();

    std::string currentPath;
    std::string currentName;
    long currentCode = 0;
    std::vector<LanguageEntry> languages;
    std::vector<TextEntry> texts;
};

std::string UpperCase(std::string s);
std::string TrimSpacesTabs(const std::string& s);

}  // namespace zumo
