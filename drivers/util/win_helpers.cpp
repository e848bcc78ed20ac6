// Thin system wrappers of the drivers.
#include <fstream>

#include "tg_driver_util.h"

#include "tg_localtime.h"

namespace tgdrv {

void CenterDialog(HWND window) {
    RECT r;
    if (!GetWindowRect(window, &r)) return;
    const int width = r.right - r.left + 1;
    const int height = r.bottom - r.top + 1;
    SetWindowPos(window, nullptr, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                 (GetSystemMetrics(SM_CYSCREEN) - height) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW);
}

BOOL TextExtentPoint(HDC hdc, const char* text, int length, SIZE* size) {
    return GetTextExtentPoint32A(hdc, text, length, size);
}

void DriverLocalTime(int record[7]) { tg::GetLocalTimeRecord(record); }

namespace {

std::string ModulePath(HMODULE module) {
    char path[MAX_PATH] = {};
    const DWORD n = GetModuleFileNameA(module, path, MAX_PATH);
    return std::string(path, n < MAX_PATH ? n : 0);
}

std::size_t FileNameStart(const std::string& path) {
    const std::size_t slash = path.find_last_of("\\/:");
    return slash == std::string::npos ? 0 : slash + 1;
}

}  // namespace

std::string ModuleBaseName(HMODULE module) {
    const std::string path = ModulePath(module);
    const std::string name = path.substr(FileNameStart(path));
    return name.substr(0, name.find('.'));
}

std::string ModuleFolder(HMODULE module) {
    const std::string path = ModulePath(module);
    return path.substr(0, FileNameStart(path));
}

bool SendFileInBlocks(const std::string& path, std::size_t blockSize,
                      const std::function<bool(const char* data, std::size_t length)>& write) {
    std::ifstream in(path, std::ios::binary);
    if (!in || blockSize == 0) return false;
    std::vector<char> block(blockSize);
    while (in) {
        in.read(block.data(), static_cast<std::streamsize>(block.size()));
        const std::streamsize n = in.gcount();
        if (n <= 0) break;
        if (!write(block.data(), static_cast<std::size_t>(n))) return false;
    }
    return true;
}

}  // namespace tgdrv
