// Finding, loading, binding and unloading the driver plug-in.
#include <cstring>

#include "tg_print_driver.h"
#include "tg_print_host.h"
#include "tg_seam.h"

namespace tgprint {

namespace {

// Keeps one driver library at a time in a single shared binding record, which the functions below
// read or change. A load by name builds candidate paths; for each, the old library is unloaded,
// the new one loaded, its entries bound, and DQ_INIT sent before the callback and menus. Unloading
// runs the other way: the farewell queries go out through the entries, which are cleared before
// the library is freed. The path outlives unloading, so a failed load can bring the last library
// back.
DriverBinding g_binding;

tg::Seam<PrintHost> g_host{"PrintHost"};

std::string Upper(std::string s) {
    if (!s.empty()) CharUpperBuffA(&s[0], static_cast<DWORD>(s.size()));
    return s;
}

// Offset of the first "." that is not part of "..", or npos.
std::size_t FirstDot(const std::string& s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '.') continue;
        // Both dots of a pair are skipped: in "A..B.C" the answer is 4, not 1.
        if ((i + 1 < s.size() && s[i + 1] == '.') || (i > 0 && s[i - 1] == '.')) continue;
        return i;
    }
    return std::string::npos;
}

// Puts extension in place of the file part's own (or appends it).
std::string ReplaceExtension(const std::string& path, const char* extension) {
    std::size_t slash = path.find_last_of("\\/");
    std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    std::size_t dot = path.find_last_of('.');
    // A dot left of the last slash belongs to a folder: "C:\v1.2\LABC" has its dot at 5 and its
    // file part at 8, so nothing is cut.
    std::string base = dot != std::string::npos && dot >= start ? path.substr(0, dot) : path;
    return base + "." + extension;
}

bool FileExists(const std::string& path) {
    DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// Leaves module and boundPath alone; the callers manage those.
void ClearEntries() {
    g_binding.prnIO = nullptr;
    g_binding.instance = 0;
    for (auto& e : g_binding.ordinals) e = nullptr;
}

// Sends DQ_INIT, the callback and the menus to a freshly bound driver.
// Answers the init answer.
int Initialise() {
    int answer = DrvQuery(reinterpret_cast<tg::PtrWord>(g_host->ProgramInstance()), DQ_INIT);
    return answer;
}

void HandOverCallbackAndMenus() {
    DrvQuery(reinterpret_cast<tg::PtrWord>(&DriverServiceCallback), DQ_SET_SERVICE_CALLBACK);
    DrvInstallMenus();
}

}  // namespace

std::string PrintHost::ProgramDirectory() {
    char path[MAX_PATH];
    // On failure n is 0, so the result is an empty string. The folder comes without its trailing
    // backslash.
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string s(path, n);
    std::size_t slash = s.find_last_of('\\');
    return slash == std::string::npos ? std::string() : s.substr(0, slash);
}

void SetPrintHost(PrintHost* host) { g_host.Install(host); }
PrintHost& Host() { return g_host.Get(); }

const DriverBinding& Binding() { return g_binding; }
void ClearLoadFailed() { g_binding.loadFailed = false; }
void SetCurrentFieldBlock(const std::uint8_t* kindData) { g_binding.fieldBlock = kindData; }

int AddDriverPrefix(char* out, std::size_t outSize, char* name) {
    CharUpperA(name);
    const bool prefixed = name[0] == 'L';
    std::string result = prefixed ? std::string(name) : "L" + std::string(name);
    if (outSize) {
        // A result that does not fit is cut to outSize - 1 characters, leaving room for the NUL;
        // with outSize 0 nothing is written, yet the return value still tells whether "L" was
        // added.
        std::size_t n = result.size() < outSize ? result.size() : outSize - 1;
        std::memcpy(out, result.data(), n);
        out[n] = '\0';
    }
    return prefixed ? 0 : 1;
}

void DrvInstallMenus() {
    if (g_host->InPrintMode()) {
        if (HMENU m = g_host->PrintMenu()) DrvQuery(reinterpret_cast<tg::PtrWord>(m), DQ_INSTALL_PRINT_MENU);
    } else {
        if (HMENU m = g_host->EditMenu()) DrvQuery(reinterpret_cast<tg::PtrWord>(m), DQ_INSTALL_EDIT_MENU);
    }
}

int BindDriverFunctions(HMODULE module) {
    ClearEntries();
    auto prnIO = reinterpret_cast<PrnIOfunctionFn>(
        reinterpret_cast<void*>(GetProcAddress(module, "PrnIOfunction")));
    if (prnIO) {
        PrnIORecord create{};
        // The single entry is used only when the call succeeds and also yields an instance;
        // otherwise binding falls through to the ordinals.
        if (prnIO(&create) && create.instance) {
            g_binding.prnIO = prnIO;
            g_binding.instance = create.instance;
            return 1;
        }
    }
    bool all = true;
    for (int i = 0; i < kDriverOrdinalCount; ++i) {
        g_binding.ordinals[i] = GetProcAddress(module, MAKEINTRESOURCEA(kDriverOrdinals[i]));
        // The loop goes on past a missing entry, so those found stay in the table even when the
        // answer is 0.
        all = all && g_binding.ordinals[i];
    }
    return all ? 1 : 0;
}

void UnloadPrinterDriver() {
    // boundPath may still be set here; only module tells whether a library is loaded.
    if (!g_binding.module) return;
    HMENU menu = g_host->InPrintMode() ? g_host->PrintMenu() : g_host->EditMenu();
    if (menu) DrvQuery(reinterpret_cast<tg::PtrWord>(menu), DQ_REMOVE_MENU);
    DrvQuery(reinterpret_cast<tg::PtrWord>(g_host->ProgramInstance()), DQ_EXIT);
    // Freed after DQ_EXIT, because the queries above still need the instance.
    if (g_binding.instance && g_binding.prnIO) {
        PrnIORecord free{};
        free.instance = g_binding.instance;
        free.command = PIO_FREE;
        g_binding.prnIO(&free);
    }
    // The entries die with the library: no call may reach it afterwards.
    ClearEntries();
    g_binding.fieldBlock = nullptr;
    FreeLibrary(g_binding.module);
    g_binding.module = nullptr;
}

int LoadDriverModule(const char* path, const char* extension, const char* /*driverName*/) {
    const std::string full = ReplaceExtension(path, extension);
    // The path alone is not enough, since it is kept after unloading. The comparison is
    // case-sensitive.
    if (g_binding.module && g_binding.boundPath == full) return 1;
    UnloadPrinterDriver();

    if (HMODULE module = LoadLibraryA(full.c_str())) {
        g_binding.boundPath = full;
        g_binding.module = module;
        const int bound = BindDriverFunctions(module);
        g_binding.initAnswer = 0;
        if (bound) {
            const int answer = Initialise();
            g_binding.initAnswer = answer;
            // Only a negative answer is a refusal; zero and positive ones are accepted, and the
            // value is kept because DrvQueryPacked chooses its form by it.
            if (answer < 0) {
                g_binding.initAnswer = 0;
                g_binding.loadFailed = true;
                UnloadPrinterDriver();
                return 0;
            }
        }
        HandOverCallbackAndMenus();
        return bound;
    }

    // Put the previous driver back so that the caller keeps a working one.
    g_binding.loadFailed = true;
    if (!g_binding.boundPath.empty()) {
        if (HMODULE module = LoadLibraryA(g_binding.boundPath.c_str())) {
            g_binding.module = module;
            if (BindDriverFunctions(module)) {
                if (Initialise() >= 0) HandOverCallbackAndMenus();
                else UnloadPrinterDriver();  // a refusing driver is not kept either
            }
        }
    }
    return 0;
}

int LoadPrinterDriverByName(const char* name) {
    if (!name) return 0;
    std::string s(name);
    std::size_t slash = s.find_last_of('\\');
    std::string dir = slash == std::string::npos ? std::string() : s.substr(0, slash + 1);
    std::string file = slash == std::string::npos ? s : s.substr(slash + 1);
    if (dir.empty()) {
        dir = g_host->ProgramDirectory();
        if (!dir.empty() && dir.back() != '\\') dir += '\\';
    }
    // Cuts at the first lone dot, so "abc.x.d32" becomes "abc".
    std::size_t dot = FirstDot(file);
    if (dot != std::string::npos) file.resize(dot);
    file = Upper(file);
    // Compared after the extension is cut and the name upper-cased; both names share one driver
    // file.
    if (file == "P8400" || file == "P4600") file = "RAVLIN";

    char prefixed[MAX_PATH];
    const int added = AddDriverPrefix(prefixed, sizeof prefixed, &file[0]);
    // Checked first because LoadDriverModule unloads the current driver before it tries the new
    // file.
    if (FileExists(dir + prefixed + ".D32")) {
        if (int r = LoadDriverModule((dir + prefixed).c_str(), "D32", name)) return r;
    }
    // The name already began with "L", so a second attempt would use the same path.
    if (!added) return 0;
    int r = LoadDriverModule((dir + file).c_str(), "D32", name);
    // A failed attempt with the prefixed file may have set the flag: if LABC.D32 refuses but
    // ABC.D32 loads, the whole call counts as a success.
    if (r) g_binding.loadFailed = false;
    return r;
}

}  // namespace tgprint
