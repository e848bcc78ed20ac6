/*
 * Binds a scanning library at run time and passes calls on to it through one shared table of
 * function pointers. TwainLoad fills the table and TwainUnload empties it; while it is empty the
 * wrappers return 0 or null, or do nothing.
 */
#include "tg_twain.h"

#include "eztw32.h"

namespace tg {

namespace {

// Either wholly empty or wholly filled, because TwainLoad stores it only after every pointer has
// been found.
struct TwainCalls {
    HMODULE module = nullptr;
    TWAIN_FreeNative_t freeNative = nullptr;
    TWAIN_AcquireNative_t acquireNative = nullptr;
    TWAIN_OpenDefaultSource_t openDefaultSource = nullptr;
    TWAIN_SetHideUI_t setHideUI = nullptr;
    TWAIN_SelectImageSource_t selectImageSource = nullptr;
    TWAIN_IsAvailable_t isAvailable = nullptr;
};
TwainCalls g_twain;

template <class Fn>
Fn Bind(HMODULE module, const char* name) {
    // A name the library does not export gives null, which TwainLoad checks for.
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

HMODULE TwainLoad(const char* path) {
    // A library already bound is returned whatever the path, and no count is kept, so a single
    // TwainUnload ends it for every caller.
    if (g_twain.module) return g_twain.module;
    if (!path || GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) return nullptr;
    HMODULE module = LoadLibraryA(path);
    if (!module) return nullptr;
    // The values are matched to the fields by position, so their order must follow TwainCalls.
    TwainCalls calls{module,
                     Bind<TWAIN_FreeNative_t>(module, "TWAIN_FreeNative"),
                     Bind<TWAIN_AcquireNative_t>(module, "TWAIN_AcquireNative"),
                     Bind<TWAIN_OpenDefaultSource_t>(module, "TWAIN_OpenDefaultSource"),
                     Bind<TWAIN_SetHideUI_t>(module, "TWAIN_SetHideUI"),
                     Bind<TWAIN_SelectImageSource_t>(module, "TWAIN_SelectImageSource"),
                     Bind<TWAIN_IsAvailable_t>(module, "TWAIN_IsAvailable")};
    if (!calls.freeNative || !calls.acquireNative || !calls.openDefaultSource || !calls.setHideUI ||
        !calls.selectImageSource || !calls.isAvailable) {
        FreeLibrary(module);
        return nullptr;
    }
    g_twain = calls;
    return module;
}

void TwainUnload(HMODULE module) {
    if (module && module == g_twain.module) FreeLibrary(module);
    // Pointers into a freed library must not remain; the empty table also lets TwainLoad bind
    // again.
    g_twain = TwainCalls{};
}

bool TwainBound() { return g_twain.module != nullptr; }

// A result of 0 can mean that no library is bound as well as the library's own answer.
int TwainIsAvailable() { return g_twain.isAvailable ? g_twain.isAvailable() : 0; }
void TwainSelectImageSource(HWND window) {
    if (g_twain.selectImageSource) g_twain.selectImageSource(window);
}
void TwainSetHideUI(int flag) {
    if (g_twain.setHideUI) g_twain.setHideUI(flag);
}
int TwainOpenDefaultSource() { return g_twain.openDefaultSource ? g_twain.openDefaultSource() : 0; }
HANDLE TwainAcquireNative(HWND window, unsigned pixelTypes) {
    return g_twain.acquireNative ? g_twain.acquireNative(window, pixelTypes) : nullptr;
}
// The block goes back to the library that supplied it, so it must be freed before TwainUnload.
void TwainFreeNative(HANDLE block) {
    if (g_twain.freeNative && block) g_twain.freeNative(block);
}

}  // namespace tg
