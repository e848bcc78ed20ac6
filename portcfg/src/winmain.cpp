// Portmanz's entry: the program folder from the module path, then the run.
#include <windows.h>

#include <string>

#include "portmanz.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR arguments, int) {
    char path[MAX_PATH] = {};
    const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, n < MAX_PATH ? n : 0);
    if (!folder.empty()) CharUpperBuffA(&folder[0], static_cast<DWORD>(folder.size()));
    folder = folder.substr(0, folder.find_last_of('\\') + 1);
    return portmanz::SetupMain(instance, folder, arguments);
}
