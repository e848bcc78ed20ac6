// Choosing the language file: from label.ini, from the locale, or by the
// operator in the chooser; and keeping the sibling programs in step.
#include <windowsx.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "tg_app_state.h"
#include "tg_dialog_colors.h"
#include "tg_lang.h"
#include "tg_language_choice.h"
#include "tg_text_ids.h"
#include "tg_utils.h"

namespace tg {

namespace {

constexpr int kLanguageCombo = 1461;
constexpr int kCountryDllChars = 2048;
const char kLanguageSection[] = "Language";
const char kCountryDllKey[] = "CountryDLL";
const char kQbxCountryDllKey[] = "QbxCountryDLL";
const char kProductKey[] = "TAGMARO";
const char kQbxProduct[] = "qbxhost";

LocaleSource g_systemLocale;
LocaleSource* g_locale = &g_systemLocale;

struct LanguageList {
    std::vector<LanguageEntry> entries;
    int current = -1;
    std::string dir;
};
std::unique_ptr<LanguageList> g_list;
std::string g_chooserDir;

bool ParseCountry(const char* text, int* code) {
    int ok = 0;
    const int v = ParseSignedInt(text, &ok);
    if (!ok) return false;
    *code = v;
    return true;
}

std::string IniPathIn(const std::string& dir) {
    char path[260];
    MakePath(path, "label.ini", dir.c_str());
    return path;
}

std::string Lower(std::string s) {
    if (!s.empty()) CharLowerBuffA(&s[0], static_cast<DWORD>(s.size()));
    return s;
}

void CopyText(char* out, std::size_t size, const std::string& text) {
    std::snprintf(out, size, "%s", text.c_str());
}

const DialogTextPair kLanguageTexts[] = {{1, IDS_OK}, {2, IDS_CANCEL}, {0, 0}};

INT_PTR CALLBACK LanguageDialogProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
    LRESULT colour = 0;
    if (HandleDialogColorMsg(dlg, msg, wp, lp, &colour, DlgColorScheme1)) return static_cast<INT_PTR>(colour);
    switch (msg) {
    case WM_INITDIALOG: {
        LocaliseDialog(dlg, kLanguageTexts);
        CenterWindow(dlg);
        HWND combo = GetDlgItem(dlg, kLanguageCombo);
        for (const LanguageEntry& e : g_list->entries) ComboBox_AddString(combo, e.name);
        if (g_list->current >= 0)
            SendMessageA(combo, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                         reinterpret_cast<LPARAM>(g_list->entries[g_list->current].name));
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wp) == IDOK) {
            HWND combo = GetDlgItem(dlg, kLanguageCombo);
            const int sel = ComboBox_GetCurSel(combo);
            char name[kLanguageNameSize] = {};
            if (sel >= 0 && ComboBox_GetLBTextLen(combo, sel) < kLanguageNameSize)
                ComboBox_GetLBText(combo, sel, name);
            if (sel < 0 || !name[0]) {
                MessageBeep(0);
                return TRUE;
            }
            int result = 0;
            const int index = FindLanguageByName(name);
            if (index >= 0 && index != g_list->current) {
                const std::string file = FileNamePart(g_list->entries[index].file);
                if (WritePrivateProfileStringA(kLanguageSection, kCountryDllKey, file.c_str(),
                                               IniPathIn(g_list->dir).c_str()))
                    result = 1;
                SetQbxLanguage(dlg, name);
                SetSiblingLanguages(file.c_str());
            }
            EndDialog(dlg, result);
            return TRUE;
        }
        if (LOWORD(wp) == IDCANCEL) {
            EndDialog(dlg, 0);
            return TRUE;
        }
        break;
    }
    return FALSE;
}

}  // namespace

bool LocaleSource::UserCountry(int* code) {
    char text[16] = {};
    return GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, text, sizeof text) && ParseCountry(text, code);
}

bool LocaleSource::SystemCountry(int* code) {
    char text[16] = {};
    return GetLocaleInfoA(LOCALE_SYSTEM_DEFAULT, LOCALE_IDEFAULTCOUNTRY, text, sizeof text) &&
           ParseCountry(text, code);
}

void SetLocaleSource(LocaleSource* source) { g_locale = source ? source : &g_systemLocale; }

std::string LanguageFileForCountry(int countryCode) {
    struct Entry {
        int code;
        const char* base;
    };
    static const Entry table[] = {
        {31, "dut"}, {33, "fre"}, {34, "spa"}, {39, "ita"}, {43, "dem"}, {49, "dem"},
        {45, "dkk"}, {46, "swe"}, {47, "nor"}, {81, "jap"}, {358, "fin"},
    };
    for (const Entry& e : table)
        if (e.code == countryCode) return std::string(e.base) + ".lng";
    return "eng.lng";
}

void LanguageFileFromLocale(char* out) {
    int code = 0;
    if (!g_locale->UserCountry(&code)) return;
    std::strcpy(out, LanguageFileForCountry(code).c_str());
}

int SystemCountryCode() {
    int code = 0;
    return g_locale->SystemCountry(&code) ? code : 0;
}

int BuildLanguageList(const char* programDir) {
    FreeLanguageList();
    g_chooserDir = programDir ? programDir : "";
    char current[260] = {};
    GetPrivateProfileStringA(kLanguageSection, kCountryDllKey, "", current, sizeof current,
                             IniPathIn(g_chooserDir).c_str());
    const std::string currentName = Lower(FileNamePart(current));
    try {
        g_list = std::make_unique<LanguageList>();
    } catch (const std::bad_alloc&) {
        return 0;
    }
    g_list->dir = g_chooserDir;
    const std::string pattern = g_chooserDir + "\\???.lng";
    char name[PHRASEL_NAME_SIZE], file[PHRASEL_FILE_SIZE];
    for (int first = 1; static_cast<int>(g_list->entries.size()) < kLanguageListMax &&
                        Phrasel_EnumLanguageFiles(name, file, kProductKey, pattern.c_str(), first);
         first = 0) {
        if (!name[0]) continue;
        LanguageEntry e{};
        CopyText(e.name, sizeof e.name, name);
        CopyText(e.file, sizeof e.file, Lower(file));
        if (currentName == FileNamePart(e.file)) g_list->current = static_cast<int>(g_list->entries.size());
        g_list->entries.push_back(e);
    }
    return 1;
}

void FreeLanguageList() { g_list.reset(); }
int LanguageListCount() { return g_list ? static_cast<int>(g_list->entries.size()) : 0; }
int CurrentLanguageIndex() { return g_list ? g_list->current : -1; }

const LanguageEntry* LanguageAt(int index) {
    if (!g_list || index < 0 || index >= LanguageListCount()) return nullptr;
    return &g_list->entries[index];
}

int FindLanguageByName(const char* name) {
    for (int i = 0; i < LanguageListCount(); ++i)
        if (std::strcmp(g_list->entries[i].name, name) == 0) return i;
    return -1;
}

int LanguageDialog(HWND owner, const char* programDir) {
    int result = 0;
    if (BuildLanguageList(programDir) && LanguageListCount() > 0)
        result = static_cast<int>(
            DialogBoxLang(Program().instance, "LABELLANGUAGE", owner, LanguageDialogProc));
    FreeLanguageList();
    return result;
}

void SetQbxLanguage(HWND, const char* languageName) {
    const std::string want = Lower(languageName ? languageName : "");
    const std::string dir = Program().programDir;
    char path[260];
    for (int found = FindFirstMatchingFile((dir + "\\qbx*.lng").c_str(), path); found;
         found = FindNextMatchingFile(path)) {
        const std::string file = FileNamePart(path);
        if (Lower(file).compare(0, 7, "qbx.lng") == 0) continue;
        // A language file is data: nothing in it may run.
        HMODULE module = LoadLibraryExA(path, nullptr, LOAD_LIBRARY_AS_DATAFILE);
        if (!module) continue;
        char product[100] = {}, language[100] = {};
        LoadStringA(module, IDS_PROGRAM, product, sizeof product);
        LoadStringA(module, IDS_COUNTRYNAME, language, sizeof language);
        FreeLibrary(module);
        if (Lower(product) == kQbxProduct && Lower(language) == want) {
            WritePrivateProfileStringA(kLanguageSection, kQbxCountryDllKey, file.c_str(), IniPathIn(dir).c_str());
            break;
        }
    }
    EndFileSearch();
}

void SetSiblingLanguages(const char* languageFile) {
    std::string base = languageFile ? languageFile : "";
    base = base.substr(0, base.find('.'));
    const std::string dir = Program().programDir;
    char path[260];
    WritePrivateProfileStringA(kLanguageSection, kCountryDllKey, ("Lintb" + base + ".lng").c_str(),
                               MakePath(path, "Lintberry.ini", dir.c_str()));
    WritePrivateProfileStringA(kLanguageSection, kCountryDllKey, ("odbc" + base + ".lng").c_str(),
                               MakePath(path, "Fathom2.ini", dir.c_str()));
}

bool OpenStartLanguage(const char* programDir, std::string* pathOut) {
    const std::string ini = IniPathIn(programDir);
    for (;;) {
        std::vector<char> name(kCountryDllChars + 1);
        GetPrivateProfileStringA(kLanguageSection, kCountryDllKey, "", name.data(),
                                 static_cast<DWORD>(name.size()), ini.c_str());
        if (!name[0]) {
            char fromLocale[260] = {};
            LanguageFileFromLocale(fromLocale);
            if (fromLocale[0]) {
                WritePrivateProfileStringA(kLanguageSection, kCountryDllKey, fromLocale, ini.c_str());
                WritePrivateProfileStringA(kLanguageSection, kQbxCountryDllKey,
                                           (std::string("QBX") + fromLocale).c_str(), ini.c_str());
                SetSiblingLanguages(fromLocale);
                std::strcpy(name.data(), fromLocale);
            }
        }
        std::string path;
        if (name[0]) path = std::string(programDir) + "\\" + name.data();
        if (pathOut) *pathOut = path;
        if (!path.empty() && OpenLanguageFile(path.c_str())) return true;
        if (LanguageDialog(nullptr, programDir) != 1) return false;
    }
}

}  // namespace tg
