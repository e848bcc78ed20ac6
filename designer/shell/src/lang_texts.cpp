// The open language file and the texts, dialogs and templates read from it.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tg_app_state.h"
#include "tg_lang.h"
#include "tg_settings.h"
#include "tg_text_ids.h"

namespace tg {

namespace {

PHRASEL g_language = nullptr;
LanguageScript g_script;
const char kProductWord[] = "Tagmaro";
constexpr int kWorkText = 1024;
constexpr int kListText = 80;      // 79 characters and the terminator
constexpr int kDialogText = 200;   // 199 characters and the terminator

void CopyCut(char* out, int size, const std::string& text) {
    if (size <= 0) return;
    std::size_t n = text.size() < static_cast<std::size_t>(size - 1) ? text.size() : size - 1;
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

}  // namespace

bool OpenLanguageFile(const char* path) {
    CloseLanguageFile();
    g_language = Phrasel_LoadLanguageFile(path, reinterpret_cast<const PhraselTextId*>(LanguageTextIdentifiers));
    return g_language != nullptr;
}

void CloseLanguageFile() {
    if (g_language) Phrasel_UnloadLanguageFile(g_language);
    g_language = nullptr;
}

PHRASEL GetLanguageHandle() { return g_language; }
void SetLanguageHandle(PHRASEL handle) { g_language = handle; }

int LoadLangString(int number, char* buffer, int size) {
    if (!g_language) return 0;
    return Phrasel_LoadString(g_language, number, buffer, size);
}

int LoadDisplayString(HINSTANCE, int number, char* buffer, int size) {
    const int n = LoadLangString(number, buffer, size);
    if (n <= 0) return n;
    const char* at = std::strstr(buffer, kProductWord);
    if (!at) return n;
    std::string text(static_cast<const char*>(buffer), at);
    text += Program().displayName;
    text += at + sizeof kProductWord - 1;
    CopyCut(buffer, size, text);
    return static_cast<int>(std::strlen(buffer));
}

int LoadDisplayStringEsc(HINSTANCE instance, int number, char* out, int size) {
    if (!out || size <= 0) return 0;
    out[0] = '\0';
    char work[kWorkText] = {};
    if (LoadDisplayString(instance, number, work, sizeof work) <= 0) return 0;
    std::string text;
    for (const char* p = work; *p; ++p) {
        if (p[0] == '\\' && p[1] == 'a') {
            text += '\b';
            ++p;
        } else if (p[0] == '\\' && p[1] == 't') {
            text += '\t';
            ++p;
        } else {
            text += *p;
        }
    }
    CopyCut(out, size, text);
    return static_cast<int>(std::strlen(out));
}

const char* LangStringOrDefault(int number, const char* def) {
    static char buffer[200];
    buffer[0] = '\0';
    if (LoadDisplayString(nullptr, number, buffer, sizeof buffer) <= 0 || !buffer[0])
        CopyCut(buffer, sizeof buffer, def ? def : "");
    return buffer;
}

int LoadTextList(char** list, int count) {
    for (int i = 0; i < count; ++i) {
        char text[kListText] = {};
        if (LoadLangString(i, text, sizeof text) == 0) continue;
        const std::size_t n = std::strlen(text) + 1;
        list[i] = static_cast<char*>(std::malloc(n));
        if (!list[i]) return 0;
        std::memcpy(list[i], text, n);
    }
    return 1;
}

const char* MessageText(int number) {
    if (number < 0 || number >= kMessageCount) return "";
    const char* t = Program().messageTable[number];
    return t ? t : "";
}

void LocaliseDialog(HWND dialog, const DialogTextPair* table) {
    if (!table) return;
    for (const DialogTextPair* p = table; p->text; ++p) {
        char text[kDialogText] = {};
        if (LoadLangString(static_cast<int>(p->text), text, sizeof text) <= 0 || !text[0]) continue;
        if (p->control == 0) SetWindowTextA(dialog, text);
        else SetDlgItemTextA(dialog, static_cast<int>(p->control), text);
    }
}

LanguageScript& LangScript() { return g_script; }

void DetectLanguageScript() {
    g_script = LanguageScript{};
    char code[8] = {};
    if (LoadLangString(IDS_COUNTRYNAME, code, sizeof code) <= 0) return;
    CharUpperA(code);
    if (std::strcmp(code, "JAP") == 0) g_script.asian = g_script.japanese = true;
    if (std::strcmp(code, "KOR") == 0) g_script.asian = g_script.korean = true;
    if (std::strcmp(code, "CHI") == 0) g_script.asian = g_script.chinese = true;
}

std::string LangTemplateName(const char* name) {
    return g_script.japanese ? std::string("JAP") + name : std::string(name);
}

INT_PTR DialogBoxLang(HINSTANCE instance, const char* name, HWND owner, DLGPROC proc) {
    return DialogBoxParamA(instance, LangTemplateName(name).c_str(), owner, proc, 0);
}

HWND CreateDialogLang(HINSTANCE instance, const char* name, HWND owner, DLGPROC proc, LPARAM param) {
    return CreateDialogParamA(instance, LangTemplateName(name).c_str(), owner, proc, param);
}

namespace {
void EnableOwnToolbars(BOOL on) {
    const ToolbarLayout& bars = Toolbars();
    for (HWND w : {bars.commandWindow, bars.viewWindow})
        if (w && IsWindow(w)) EnableWindow(w, on);
}
}  // namespace

NestedDialogScope::NestedDialogScope() {
    if (App().nestedDialogs++ == 0) EnableOwnToolbars(FALSE);
}

NestedDialogScope::~NestedDialogScope() {
    if (--App().nestedDialogs == 0) EnableOwnToolbars(TRUE);
}

INT_PTR DialogBoxNested(HINSTANCE instance, const char* name, HWND owner, DLGPROC proc, LPARAM param) {
    INT_PTR result = 0;
    {
        NestedDialogScope nested;
        result = DialogBoxParamA(instance, LangTemplateName(name).c_str(), owner, proc, param);
    }
    if (owner && IsWindow(owner)) SetFocus(owner);
    return result;
}

INT_PTR RunModalDialog(HINSTANCE instance, const char* name, HWND owner, DLGPROC proc) {
    return DialogBoxNested(instance, name, owner, proc, 0);
}

HWND CreateDialogPlain(HINSTANCE instance, const char* name, HWND owner, DLGPROC proc, LPARAM param) {
    return CreateDialogParamA(instance, name, owner, proc, param);
}

HMENU LoadMenuByName(HINSTANCE instance, const char* name) { return LoadMenuA(instance, name); }

HACCEL LoadAcceleratorsRes(HINSTANCE instance, const char* name) { return LoadAcceleratorsA(instance, name); }

}  // namespace tg
