// The library's calls over the text form: open files stay in memory until
// they are unloaded.
#include "phrasel.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "phrasel_format.h"

struct PhraselFile {
    phrasel::TextMap texts;
};

namespace {

std::vector<std::unique_ptr<PhraselFile>> g_files;

bool ReadFileBytes(const char* path, std::string& out) {
    HANDLE f = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size{};
    bool ok = GetFileSizeEx(f, &size) && size.QuadPart >= 0 &&
              static_cast<unsigned long long>(size.QuadPart) <= phrasel::kMaxFileBytes;
    if (ok) {
        out.resize(static_cast<std::size_t>(size.QuadPart));
        DWORD read = 0;
        ok = out.empty() || (ReadFile(f, &out[0], static_cast<DWORD>(out.size()), &read, nullptr) &&
                             read == out.size());
    }
    CloseHandle(f);
    return ok;
}

bool LoadTexts(const char* path, phrasel::TextMap& texts) {
    std::string bytes;
    return path && ReadFileBytes(path, bytes) && phrasel::ParseLanguageText(bytes, texts);
}

void CopyCut(char* out, std::size_t size, const std::string& text) {
    std::size_t n = std::min(text.size(), size - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

// The enumeration in progress.
struct Search {
    HANDLE handle = INVALID_HANDLE_VALUE;
    std::string dir;
    bool pending = false;   // data holds a match not yet reported
    WIN32_FIND_DATAA data{};
};
Search g_search;

void EndSearch() {
    if (g_search.handle != INVALID_HANDLE_VALUE) FindClose(g_search.handle);
    g_search.handle = INVALID_HANDLE_VALUE;
    g_search.pending = false;
}

}  // namespace

extern "C" {

PHRASEL Phrasel_LoadLanguageFile(const char* path, const PhraselTextId* /*identifiers*/) {
    auto file = std::make_unique<PhraselFile>();
    if (!LoadTexts(path, file->texts)) return nullptr;
    g_files.push_back(std::move(file));
    return g_files.back().get();
}

void Phrasel_UnloadLanguageFile(PHRASEL file) {
    auto it = std::find_if(g_files.begin(), g_files.end(), [file](const auto& p) { return p.get() == file; });
    if (it != g_files.end()) g_files.erase(it);
}

int Phrasel_LoadString(PHRASEL file, int number, char* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    buffer[0] = '\0';
    auto open = std::find_if(g_files.begin(), g_files.end(), [file](const auto& p) { return p.get() == file; });
    if (open == g_files.end()) return 0;
    auto it = (*open)->texts.find(number);
    if (it == (*open)->texts.end()) return 0;
    CopyCut(buffer, static_cast<std::size_t>(size), it->second);
    return static_cast<int>(std::strlen(buffer));
}

int Phrasel_EnumLanguageFiles(char* nameOut, char* fileOut, const char* productKey, const char* pattern,
                              int first) {
    if (first) {
        EndSearch();
        if (!pattern) return 0;
        std::string p = pattern;
        std::size_t cut = p.find_last_of("\\/:");
        g_search.dir = cut == std::string::npos ? std::string() : p.substr(0, cut + 1);
        g_search.handle = FindFirstFileA(pattern, &g_search.data);
        g_search.pending = g_search.handle != INVALID_HANDLE_VALUE;
    }
    while (g_search.pending) {
        const WIN32_FIND_DATAA found = g_search.data;
        g_search.pending = FindNextFileA(g_search.handle, &g_search.data) != 0;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        const std::string path = g_search.dir + found.cFileName;
        phrasel::TextMap texts;
        if (!LoadTexts(path.c_str(), texts)) continue;
        auto product = texts.find(PHRASEL_PRODUCT_TEXT);
        if (product == texts.end() || !productKey || lstrcmpiA(product->second.c_str(), productKey) != 0) continue;
        auto language = texts.find(PHRASEL_LANGUAGE_TEXT);
        if (nameOut) CopyCut(nameOut, PHRASEL_NAME_SIZE, language == texts.end() ? std::string() : language->second);
        if (fileOut) CopyCut(fileOut, PHRASEL_FILE_SIZE, path);
        return 1;
    }
    EndSearch();
    return 0;
}

}  // extern "C"
