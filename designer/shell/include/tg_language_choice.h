// Choosing the language file: from label.ini, from the locale, or by the
// operator in the chooser LABELLANGUAGE; the sibling programs follow.
#pragma once
#include <windows.h>

#include <string>

namespace tg {

// ---- Choosing the language ----
// Where the user's country code comes from; tests replace it.
class LocaleSource {
public:
    virtual ~LocaleSource() = default;
    // LOCALE_ICOUNTRY of the user default locale; false when unreadable.
    virtual bool UserCountry(int* code);
    // LOCALE_IDEFAULTCOUNTRY of the system default locale; false likewise.
    virtual bool SystemCountry(int* code);
};
void SetLocaleSource(LocaleSource* source);  // null: the system's

// The built-in table: "dem.lng" for 43, "eng.lng" for an unknown code.
std::string LanguageFileForCountry(int countryCode);
// out (at least 13 bytes) is left unchanged when the code cannot be read.
void LanguageFileFromLocale(char* out);
int SystemCountryCode();

constexpr int kLanguageListMax = 50;
constexpr int kLanguageNameSize = 50;
struct LanguageEntry {
    char name[kLanguageNameSize];
    char file[260];
};
// The chooser's list of the program directory's "???.lng" files of this
// product; 0 without memory.
int BuildLanguageList(const char* programDir);
void FreeLanguageList();
int LanguageListCount();
int CurrentLanguageIndex();
const LanguageEntry* LanguageAt(int index);
int FindLanguageByName(const char* name);
// The chooser LABELLANGUAGE; 1 when another language was chosen and
// written to label.ini.
int LanguageDialog(HWND owner, const char* programDir);
// The database server program's language: the qbx*.lng resource modules
// of the program directory (loaded as data only) are searched for the one
// of that language.
void SetQbxLanguage(HWND owner, const char* languageName);
// The print spooler's and the ODBC program's ini files follow the language.
void SetSiblingLanguages(const char* languageFile);

// The language loop of the start: label.ini [Language] CountryDLL, filled
// from the locale when empty, opened from the program directory; the
// chooser when it fails. True with the file open; false when the operator
// gave up (pathOut: the last path tried).
bool OpenStartLanguage(const char* programDir, std::string* pathOut);

}  // namespace tg
