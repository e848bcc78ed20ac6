#pragma once
#include <windows.h>

namespace tg {

// The library at path when the file is there and loads; 0 otherwise, with
// no message.
HMODULE LoadLibraryFile(const char* path);

// An entry point as the function type it has.
template <class Fn>
Fn Entry(HMODULE module, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace tg
