#include "texts.h"

#include <vector>

#include "phrasel.h"

namespace portmanz {
namespace {

PHRASEL g_language = nullptr;

}  // namespace

bool LoadLanguage(const std::string& path) {
    UnloadLanguage();
    g_language = Phrasel_LoadLanguageFile(path.c_str(), nullptr);
    return g_language != nullptr;
}

void UnloadLanguage() {
    if (g_language) Phrasel_UnloadLanguageFile(g_language);
    g_language = nullptr;
}

std::string LoadDialogText(int number, int maxChars) {
    if (!g_language || maxChars < 1) return {};
    std::vector<char> buf(static_cast<std::size_t>(maxChars) + 1, '\0');
    const int n = Phrasel_LoadString(g_language, number, buf.data(), maxChars + 1);
    return std::string(buf.data(), n > 0 ? static_cast<std::size_t>(n) : 0);
}

std::string TextOr(int number, const char* fallback) {
    std::string t = LoadDialogText(number);
    return t.empty() ? fallback : t;
}

void LocalizeDialog(HWND window, const TextPair* table) {
    for (const TextPair* p = table; p && p->text; ++p) {
        const std::string t = LoadDialogText(p->text);
        if (t.empty()) continue;
        if (p->control == 0)
            SetWindowTextA(window, t.c_str());
        else
            SetDlgItemTextA(window, p->control, t.c_str());
    }
}

}  // namespace portmanz
