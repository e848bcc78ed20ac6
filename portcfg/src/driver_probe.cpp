#include "driver_probe.h"

#include <windows.h>

#include <algorithm>

#include "driver_table.h"

namespace portmanz {
namespace {

bool FileExists(const std::string& path) {
    const DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

std::string Upper(std::string s) {
    if (!s.empty()) CharUpperBuffA(&s[0], static_cast<DWORD>(s.size()));
    return s;
}

// A handle that closes its search.
struct DriverSearch {
    HANDLE handle = INVALID_HANDLE_VALUE;
    ~DriverSearch() {
        if (handle != INVALID_HANDLE_VALUE) FindClose(handle);
    }
};

bool FindFirstDriverFile(const std::string& folder, DriverSearch& search, WIN32_FIND_DATAA& data) {
    search.handle = FindFirstFileA((folder + "*." + kDriverExtension).c_str(), &data);
    return search.handle != INVALID_HANDLE_VALUE;
}

bool FindNextDriverFile(DriverSearch& search, WIN32_FIND_DATAA& data) {
    return FindNextFileA(search.handle, &data) != 0;
}

// The pattern also matches longer extensions with some file systems:
// only ".D32" itself counts.
bool IsDriverFile(const WIN32_FIND_DATAA& data, std::string& base) {
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return false;
    const std::string name = data.cFileName;
    const std::size_t dot = name.find_last_of('.');
    if (dot == std::string::npos || Upper(name.substr(dot + 1)) != kDriverExtension) return false;
    base = name.substr(0, dot);
    return !base.empty();
}

}  // namespace

std::vector<std::string> FindDriverFiles(const std::string& folder) {
    std::vector<std::string> names;
    DriverSearch search;
    WIN32_FIND_DATAA data;
    for (bool more = FindFirstDriverFile(folder, search, data); more; more = FindNextDriverFile(search, data)) {
        std::string base;
        if (IsDriverFile(data, base) && base.size() <= static_cast<std::size_t>(kStoredDriverChars))
            names.push_back(base);
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return lstrcmpiA(a.c_str(), b.c_str()) < 0;
    });
    return names;
}

std::string DriverFilePath(const std::string& folder, const std::string& name) {
    if (name.empty() || name.find_first_of("\\/:") != std::string::npos || name == "." || name == "..")
        return {};
    const std::string upper = Upper(name);
    const bool prefixed = upper[0] == 'L';
    const std::string first = folder + (prefixed ? upper : "L" + upper) + "." + kDriverExtension;
    if (FileExists(first)) return first;
    const std::string plain = folder + upper + "." + kDriverExtension;
    if (!prefixed && FileExists(plain)) return plain;
    return {};
}

DriverProbe::DriverProbe(const std::string& path) {
    if (path.empty()) return;
    const UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    HMODULE m = LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    SetErrorMode(oldMode);
    if (!m) return;
    module_ = m;
    query_ = reinterpret_cast<GetPrinterNameFn>(
        reinterpret_cast<void*>(GetProcAddress(m, MAKEINTRESOURCEA(ORD_GET_PRINTER_NAME))));
}

DriverProbe::~DriverProbe() {
    if (module_) FreeLibrary(static_cast<HMODULE>(module_));
}

int DriverProbe::Query(tg::PtrWord value, int code) const { return query_ ? query_(value, code) : 0; }

bool DriverProbe::ModelTable(std::vector<std::string>& words) const {
    words.clear();
    if (!Usable()) return false;
    Query(0, DQ_INIT);
    const char* const* table = nullptr;
    const int answer = Query(reinterpret_cast<tg::PtrWord>(&table), DQ_MODEL_TABLE);
    // The texts belong to the driver: copy them before it goes.
    if (answer && table) words = ReadModelTable(table);
    Query(0, DQ_EXIT);
    return answer && table;
}

void DriverProbe::ShowInfo(DriverServiceCallbackFn service, int codePage) const {
    if (!Usable()) return;
    Query(0, DQ_INIT);
    Query(reinterpret_cast<tg::PtrWord>(service), DQ_SET_SERVICE_CALLBACK);
    Query(static_cast<tg::PtrWord>(codePage), DQ_SET_CODE_PAGE);
    Query(0, DQ_DRIVER_INFO_DIALOG);
    Query(0, DQ_EXIT);
}

}  // namespace portmanz
