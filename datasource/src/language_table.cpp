/*
 * Finds .LAN files, keeps a list of the languages they name and holds the texts of one current
 * language in memory. EnumLanguageFiles fills the list; the two Load methods search it, and
 * MakeCurrent and LoadFile then read the chosen file into texts for GetText to search. Scanning
 * must come before loading, and a scan also drops the current language. Code 0 means that no
 * language is current, so lookups then give empty text.
 */
#include "language_table.h"

#include <cstdlib>
#include <memory>

namespace zumo {

std::string UpperCase(std::string s) {
    if (!s.empty()) CharUpperBuffA(&s[0], static_cast<DWORD>(s.size()));
    return s;
}

std::string TrimSpacesTabs(const std::string& s) {
    size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

LanguageTable::LanguageTable() {
    EnumLanguageFiles("");
    LoadLanguageByCode(kDefaultLanguageCode);
    LoadLanguageByName(kDefaultLanguageName);
}

// Leaves languages alone, so a Load call can clear the old texts and still search the list.
void LanguageTable::Clear() {
    texts.clear();
    currentPath.clear();
    currentName.clear();
    currentCode = 0;
}

// Counts each .LAN file found, while languages takes only those with a name and a nonzero code, so
// the result can exceed the number of entries added.
long LanguageTable::EnumLanguageFiles(const std::string& folder) {
    Clear();
    std::string dir;
    if (!folder.empty()) {
        dir = folder + "\\";
    } else {
        char self[MAX_PATH] = {0};
        GetModuleFileNameA(nullptr, self, MAX_PATH);
        dir = self;
        size_t slash = dir.find_last_of('\\');
        dir = slash == std::string::npos ? std::string() : dir.substr(0, slash + 1);
    }
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((dir + "*.LAN").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return 0;
    long count = 0;
    do {
        // In a do-while, continue goes to the FindNextFileA test, so a folder is passed over
        // without stalling the scan.
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        ++count;
        std::string path = dir + fd.cFileName;
        char name[260] = {0}, code[260] = {0};
        GetPrivateProfileStringA("LANGUAGE_INFO", "IDS_COUNTRY_NAME", "", name, sizeof name, path.c_str());
        GetPrivateProfileStringA("LANGUAGE_INFO", "IDS_COUNTRY_CODE", "", code, sizeof code, path.c_str());
        long number = std::atol(code);
        if (name[0] && number != 0) languages.push_back({path, UpperCase(name), number});
    } while (FindNextFileA(h, &fd));
    FindClose(h);
    return count;
}

long LanguageTable::EnumLanguages(HWND window, BOOL isListBox) const {
    for (const LanguageEntry& e : languages)
        SendMessageA(window, isListBox ? LB_ADDSTRING : CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e.name.c_str()));
    return static_cast<long>(languages.size());
}

// Returns 0 if nothing new was read: the name equals the current upper-case one exactly, no entry
// matches, or the file cannot be opened. In the last two cases the table has been cleared.
int LanguageTable::LoadLanguageByName(const std::string& name) {
    if (name == currentName) return 0;
    Clear();
    std::string wanted = UpperCase(name);
    for (const LanguageEntry& e : languages)
        if (e.name == wanted) return MakeCurrent(e);
    return 0;
}

int LanguageTable::LoadLanguageByCode(long code) {
    if (code == currentCode) return 0;
    Clear();
    for (const LanguageEntry& e : languages)
        if (e.code == code) return MakeCurrent(e);
    return 0;
}

int LanguageTable::MakeCurrent(const LanguageEntry& e) {
    currentPath = e.path;
    currentName = e.name;
    currentCode = e.code;
    return LoadFile();
}

// The line is cut at its first semicolon, even inside quotes, so a text cannot hold one. After the
// section line, ' ids_ok = "Go = on" ; note' splits at the first equals sign and gives the id
// IDS_OK and the text Go = on.
bool LanguageTable::ParseLine(std::string line, bool* inTexts, TextEntry* entry) {
    size_t semi = line.find(';');
    if (semi != std::string::npos) line.resize(semi);
    line = TrimSpacesTabs(line);
    if (!*inTexts) {
        if (line == "[ID_AND_TEXT]") *inTexts = true;
        return false;
    }
    size_t eq = line.find('=');
    if (line.empty() || eq == std::string::npos) return false;
    std::string key = TrimSpacesTabs(UpperCase(line.substr(0, eq)));
    std::string value = TrimSpacesTabs(line.substr(eq + 1));
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') return false;
    entry->id = key;
    entry->text = value.substr(1, value.size() - 2);
    return true;
}

int LanguageTable::LoadFile() {
    if (currentPath.empty()) return 0;
    HANDLE h = CreateFileA(currentPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        Clear();
        return 0;
    }
    // The whole file at once: a line of any length is read whole.
    std::string data;
    char buf[4096];
    DWORD got = 0;
    while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got > 0) data.append(buf, got);
    CloseHandle(h);
    bool inTexts = false;
    size_t start = 0;
    while (start < data.size()) {
        // For "A\r\nB" the first pass finds lf at 2 and moves start to 3; the second finds none,
        // takes "B" and sets start to the size, ending the loop.
        size_t lf = data.find('\n', start);
        std::string line = data.substr(start, lf == std::string::npos ? std::string::npos : lf - start);
        start = lf == std::string::npos ? data.size() : lf + 1;
        // The character before the line feed is the carriage return.
        if (lf != std::string::npos && !line.empty()) line.pop_back();
        TextEntry e;
        if (ParseLine(line, &inTexts, &e)) texts.push_back(std::move(e));
    }
    return 1;
}

std::string LanguageTable::GetText(const std::string& key) const {
    if (key.empty() || currentCode == 0) return "";
    std::string wanted = UpperCase(key);
    for (const TextEntry& e : texts)
        if (e.id == wanted) return e.text;
    return "";
}

}  // namespace zumo
