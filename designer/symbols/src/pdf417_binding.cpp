// Stackel, the PDF417 encoder: one entry point by ordinal 1.
#include <cstring>
#include <string>

#include "library_file.h"
#include "tg_symbol_libs.h"
#include "tg_utils.h"

namespace tg {

namespace {

Stackel_Pdf417_t g_encode = nullptr;

}  // namespace

HMODULE LoadPdf417Encoder(const char* path) {
    HMODULE m = LoadLibraryFile(path);
    if (!m) return nullptr;
    auto fn = Entry<Stackel_Pdf417_t>(m, MAKEINTRESOURCEA(STACKEL_ORD_ENCODE));
    if (!fn) {
        FreeLibrary(m);
        return nullptr;
    }
    g_encode = fn;
    return m;
}

void UnloadPdf417Encoder(HMODULE module) {
    g_encode = nullptr;
    if (module) FreeLibrary(module);
}

int DrawPdf417(HDC dc, Pdf417Params* params, const char* data, int length, int structured) {
    if (!g_encode) return kPdf417NoEncoder;
    if (!structured) return g_encode(dc, params, data, length);
    // The wrapped text replaces data and length.
    std::string text = data && length > 0 ? std::string(data, static_cast<size_t>(length)) : std::string();
    HGLOBAL block = MakeStructuredData(text.c_str());
    if (!block) return STACKEL_ERROR_MEMORY;
    const char* wrapped = static_cast<const char*>(GlobalLock(block));
    int result = STACKEL_ERROR_MEMORY;
    if (wrapped) {
        result = g_encode(dc, params, wrapped, static_cast<int>(std::strlen(wrapped)));
        GlobalUnlock(block);
    }
    GlobalFree(block);
    return result;
}

std::uint16_t CalcPdf417Layout(const char* data, Pdf417Params* params) {
    if (!g_encode || !params) return 0;
    const int length = data ? static_cast<int>(std::strlen(data)) : 0;
    if (g_encode(nullptr, params, data, length) < 0) return 0;
    return params->dataColumns;
}

}  // namespace tg
