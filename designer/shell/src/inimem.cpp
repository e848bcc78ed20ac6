// An ini file held in memory: lines end with LF (a CR before it is
// optional); "[name]" starts a section; "key = value" lines inside one.
#include "tg_inimem.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <new>

#include "tg_config.h"
#include "tg_utils.h"

namespace tg {
namespace {

struct IniCopy {
    std::string text;
    bool modified = false;
    bool loaded = false;
};
IniCopy g_ini;

// Another program reading the file (or the system's own profile calls in
// another process) holds it open for a moment: such a clash is waited out,
// never taken for a missing or unwritable file.
constexpr int kBusyTries = 100;
constexpr DWORD kBusyPauseMs = 20;

bool FileBusy() {
    const DWORD e = GetLastError();
    return e == ERROR_SHARING_VIOLATION || e == ERROR_LOCK_VIOLATION || e == ERROR_ACCESS_DENIED;
}

bool SameText(const std::string& a, const char* b) { return lstrcmpiA(a.c_str(), b) == 0; }

// Section name of a header line ("[" first), else false.
bool HeaderName(const std::string& line, std::string& name) {
    if (line.empty() || line[0] != '[') return false;
    std::size_t end = line.find(']', 1);
    name = line.substr(1, end == std::string::npos ? std::string::npos : end - 1);
    return true;
}

void CopyOut(const std::string& value, char* out, std::size_t size) {
    if (!out || size == 0) return;
    std::size_t n = value.size() < size - 1 ? value.size() : size - 1;
    std::memcpy(out, value.data(), n);
    out[n] = 0;
}

}  // namespace

int IniMemNextLine(std::string& line, std::size_t& pos) {
    const std::string& t = g_ini.text;
    if (pos >= t.size()) return -1;
    std::size_t end = pos;
    while (end < t.size() && t[end] != '\n' && t[end] != 0) ++end;
    std::size_t cut = end;
    if (cut > pos && t[cut - 1] == '\r') --cut;
    line.assign(t, pos, cut - pos);
    pos = end < t.size() ? end + 1 : end;
    return static_cast<int>(line.size());
}

int IniMemSplitKeyValue(const std::string& line, std::string& key, std::string& value) {
    std::size_t eq = line.find('=');
    if (eq == std::string::npos) return 0;
    std::size_t kend = eq;
    while (kend > 0 && line[kend - 1] == ' ') --kend;
    key = line.substr(0, kend);
    std::size_t v = eq + 1;
    while (v < line.size() && line[v] == ' ') ++v;
    value = line.substr(v);
    return key.empty() ? 0 : 1;
}

int IniMemLoad(const char* path) {
    g_ini = IniCopy{};
    HANDLE h = INVALID_HANDLE_VALUE;
    for (int tries = 0; h == INVALID_HANDLE_VALUE; ++tries) {
        h = CreateFileA(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE && (!FileBusy() || tries + 1 >= kBusyTries)) return 0;
        if (h == INVALID_HANDLE_VALUE) Sleep(kBusyPauseMs);
    }
    LARGE_INTEGER size{};
    bool ok = GetFileSizeEx(h, &size) && size.QuadPart < 0x40000000;
    std::string text;
    if (ok) {
        try {
            text.resize(static_cast<std::size_t>(size.QuadPart));
        } catch (const std::bad_alloc&) {
            ok = false;
        }
    }
    DWORD got = 0;
    if (ok && !text.empty())
        ok = ReadFile(h, &text[0], static_cast<DWORD>(text.size()), &got, nullptr) && got == text.size();
    CloseHandle(h);
    if (!ok) return 0;
    g_ini.text = std::move(text);
    g_ini.loaded = true;
    return 1;
}

int IniMemGetString(const char* section, const char* key, const char* def, char* out, std::size_t size) {
    if (g_ini.loaded) {
        std::size_t pos = 0;
        std::string line, name, k, v;
        bool inSection = false;
        while (IniMemNextLine(line, pos) >= 0) {
            if (HeaderName(line, name)) {
                if (inSection) break;   // only the first such section counts
                inSection = SameText(name, section);
                continue;
            }
            if (inSection && IniMemSplitKeyValue(line, k, v) && SameText(k, key)) {
                CopyOut(v, out, size);
                return 1;
            }
        }
    }
    CopyOut(def ? def : "", out, size);
    return 0;
}

int IniMemGetInt(const char* section, const char* key, int def) {
    char d[16], text[81];
    std::snprintf(d, sizeof d, "%d", def);
    IniMemGetString(section, key, d, text, sizeof text);
    int ok = 0;
    int v = ParseSignedInt(text, &ok);
    return ok ? v : def;
}

int IniMemSetString(const char* section, const char* key, const char* value) {
    try {
        const std::string keyLine = std::string(key) + "=" + (value ? value : "") + "\r\n";
        std::string out;
        out.reserve(g_ini.text.size() + keyLine.size() + std::strlen(section) + 8);
        bool entered = false, placed = false;
        std::size_t pos = 0;
        std::string line, name, k, v;
        while (IniMemNextLine(line, pos) >= 0) {
            if (!placed) {
                if (HeaderName(line, name)) {
                    if (entered) {
                        out += keyLine;   // last line of its section
                        placed = true;
                    } else if (SameText(name, section)) {
                        entered = true;
                    }
                } else if (entered && IniMemSplitKeyValue(line, k, v) && SameText(k, key)) {
                    out += keyLine;
                    placed = true;
                    continue;
                }
            }
            out += line;
            out += "\r\n";
        }
        if (!placed) {
            if (!entered) out += std::string("[") + section + "]\r\n";
            out += keyLine;
        }
        g_ini.text.swap(out);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    g_ini.loaded = true;
    g_ini.modified = true;
    return 1;
}

namespace {

// Rewrites the copy without the lines `drop` picks; it is told whether a
// section has begun, the name of the section the line lies in (a header
// its own) and the line. False when memory runs out.
template <class Drop>
bool RewriteWithout(Drop drop) {
    if (!g_ini.loaded) return true;
    try {
        std::string out;
        out.reserve(g_ini.text.size() + 2);
        bool dropped = false;
        std::size_t pos = 0;
        std::string line, name, current;
        bool inSection = false;
        while (IniMemNextLine(line, pos) >= 0) {
            if (HeaderName(line, name)) {
                current = name;
                inSection = true;
            }
            if (drop(inSection, current, line)) {
                dropped = true;
                continue;
            }
            out += line;
            out += "\r\n";
        }
        if (!dropped) return true;
        g_ini.text.swap(out);
    } catch (const std::bad_alloc&) {
        return false;
    }
    g_ini.modified = true;
    return true;
}

}  // namespace

int IniMemDeleteKey(const char* section, const char* key) {
    // Only the first section of that name holds keys, as for reads.
    bool seen = false, done = false;
    std::string k, v, name;
    return RewriteWithout([&](bool inSection, const std::string& current, const std::string& line) {
        if (HeaderName(line, name)) {
            if (seen) done = true;
            seen = seen || SameText(current, section);
            return false;
        }
        return inSection && seen && !done && IniMemSplitKeyValue(line, k, v) && SameText(k, key);
    }) ? 1 : 0;
}

int IniMemDeleteSection(const char* section) {
    return RewriteWithout([section](bool inSection, const std::string& current, const std::string&) {
        return inSection && SameText(current, section);
    }) ? 1 : 0;
}

int IniMemSave(const char* path) {
    if (!g_ini.loaded) return 0;
    int r = 1;
    // A copy emptied by deletions is written too.
    if (g_ini.modified) {
        bool written = WriteFileReplacing(path, g_ini.text.data(), g_ini.text.size());
        for (int tries = 1; !written && FileBusy() && tries < kBusyTries; ++tries) {
            Sleep(kBusyPauseMs);
            written = WriteFileReplacing(path, g_ini.text.data(), g_ini.text.size());
        }
        if (!written) r = 0;
        // The system's profile calls keep a parsed copy of the file; drop it
        // so that their next write starts from what was written here.
        WritePrivateProfileStringA(nullptr, nullptr, nullptr, path);
    }
    IniMemRelease();
    return r;
}

void IniMemRelease() { g_ini = IniCopy{}; }
bool IniMemLoaded() { return g_ini.loaded; }
const std::string& IniMemText() { return g_ini.text; }

}  // namespace tg
