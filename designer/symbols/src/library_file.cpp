#include "library_file.h"

#include "tg_utils.h"

namespace tg {

HMODULE LoadLibraryFile(const char* path) {
    // The attribute query has no path limit, unlike OpenFile's 128 bytes.
    if (!path || !*path) return nullptr;
    const DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return nullptr;
    return LoadDll(path);
}

}  // namespace tg
