#include "oracle.h"

#include "pixels.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tgtest {
namespace {

std::string EnvOr(const char* name, const char* fallback) {
    const char* v = std::getenv(name);
    return (v && *v) ? v : fallback;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) out.push_back(line);
    }
    return out;
}

// The build folder: CTest hands it over as a host path (Wine maps the host
// root as Z:); a test program started by hand finds it above the program
// directory it sits in.
std::string BuildDir() {
    std::string root = EnvOr("TAGMARO_BUILD", "");
    if (!root.empty() && root[0] == '/') {
        for (char& c : root) if (c == '/') c = '\\';
        return "Z:" + root;
    }
    if (!root.empty()) return root;
    char self[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    root = self;
    root = root.substr(0, root.find_last_of('\\'));  // <build>\bin
    return root.substr(0, root.find_last_of('\\'));
}

}  // namespace

std::string TempDir(const std::string& name) {
    std::string dir = BuildDir() + "\\testtmp";
    CreateDirectoryA(dir.c_str(), nullptr);
    // Parts of one program run side by side (CTest shards): each has its
    // own tree, so that equal names do not meet.
    const std::string part = EnvOr("TAGMARO_ISOLATE", "");
    if (!part.empty()) {
        dir += "\\" + part;
        CreateDirectoryA(dir.c_str(), nullptr);
    }
    dir += "\\" + name;
    CreateDirectoryA(dir.c_str(), nullptr);
    // Empty it so each run starts clean.
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((dir + "\\*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                DeleteFileA((dir + "\\" + fd.cFileName).c_str());
        } while (FindNextFileA(h, &fd));
        FindClose(h);
    }
    return dir;
}

bool WaitUntil(const std::function<bool()>& done, unsigned timeoutMs) {
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start >= timeoutMs) return false;
        Sleep(10);
    }
    return true;
}

bool WaitForClosedFile(const std::string& path, unsigned timeoutMs) {
    return WaitUntil(
        [&] {
            // Opened only once it has content: an open handle would stop a
            // writer that replaces an empty file by renaming its own onto it.
            WIN32_FILE_ATTRIBUTE_DATA a{};
            if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &a) || !(a.nFileSizeLow || a.nFileSizeHigh))
                return false;
            HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (f == INVALID_HANDLE_VALUE) return false;
            CloseHandle(f);
            return true;
        },
        timeoutMs);
}

bool DeleteClosedFile(const std::string& path, unsigned timeoutMs) {
    return WaitUntil([&] { return DeleteFileA(path.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND; }, timeoutMs);
}

bool SetWriteTimeBack(const std::string& path) {
    constexpr ULONGLONG kHour = 36000000000ULL;  // in 100 ns
    HANDLE f = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    FILETIME written{};
    bool ok = GetFileTime(f, nullptr, nullptr, &written) != 0;
    if (ok) {
        ULARGE_INTEGER t{};
        t.LowPart = written.dwLowDateTime;
        t.HighPart = written.dwHighDateTime;
        t.QuadPart -= kHour;
        written.dwLowDateTime = t.LowPart;
        written.dwHighDateTime = t.HighPart;
        ok = SetFileTime(f, nullptr, nullptr, &written) != 0;
    }
    CloseHandle(f);
    return ok;
}

bool MakeSqliteFile(const std::string& winPath, const std::string& statements) {
    DeleteFileA(winPath.c_str());
    const UnixResult r = RunUnix("sqlite3 " + ShellQuote(UnixPath(winPath)) + " " + ShellQuote(statements));
    return r.exitCode == 0;
}

std::string SqliteConnection(const std::string& winPath) {
    return "DRIVER=SQLite3;Database=" + UnixPath(winPath);
}

std::string UnixPath(const std::string& winPath) {
    using Fn = char*(CDECL*)(LPCWSTR);
    static Fn fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    if (!fn) return winPath;
    wchar_t wide[MAX_PATH * 2];
    MultiByteToWideChar(CP_ACP, 0, winPath.c_str(), -1, wide, MAX_PATH * 2);
    char* unix = fn(wide);
    if (!unix) return winPath;
    std::string out = unix;
    HeapFree(GetProcessHeap(), 0, unix);
    return out;
}

std::string ShellQuote(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        if (c == '\'') out += "'\\''";
        else out += c;
    }
    return out + "'";
}

UnixResult RunUnix(const std::string& shellCommand, unsigned timeoutMs) {
    // Wine starts host programs but gives no waitable handle or pipes for
    // them, so the command writes its output and status to files and we
    // poll for the status file, which appears last.
    // One folder per process: TempDir empties its folder, and test programs
    // run side by side.
    static LONG counter = 0;
    static const std::string dir = TempDir("unixrun_" + std::to_string(GetCurrentProcessId()));
    char tag[64];
    std::snprintf(tag, sizeof tag, "%lu_%ld", GetCurrentProcessId(), InterlockedIncrement(&counter));
    std::string out = dir + "\\" + tag + ".out";
    std::string rc = dir + "\\" + tag + ".rc";
    std::string script = "(" + shellCommand + ") >" + ShellQuote(UnixPath(out)) + " 2>&1; echo $? >" +
                         ShellQuote(UnixPath(rc)) + ".tmp; mv " + ShellQuote(UnixPath(rc)) + ".tmp " +
                         ShellQuote(UnixPath(rc));
    // CreateProcess parses the line Windows-style: wrap the script in double
    // quotes and escape the ones inside.
    std::string line = "/bin/sh -c \"";
    size_t slashes = 0;
    for (char c : script) {
        if (c == '\\') {
            ++slashes;
        } else {
            // Backslashes are literal unless a quote follows them.
            if (c == '"') line.append(slashes + 1, '\\');
            slashes = 0;
        }
        line += c;
    }
    line.append(slashes, '\\');
    line += "\"";
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    std::vector<char> buf(line.begin(), line.end());
    buf.push_back(0);
    UnixResult r;
    if (!CreateProcessA(nullptr, buf.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &si,
                        &pi))
        return r;
    if (pi.hProcess) CloseHandle(pi.hProcess);
    if (pi.hThread) CloseHandle(pi.hThread);
    DWORD start = GetTickCount();
    while (GetFileAttributesA(rc.c_str()) == INVALID_FILE_ATTRIBUTES) {
        if (GetTickCount() - start > timeoutMs) return r;
        Sleep(5);
    }
    r.exitCode = std::atoi(ReadFile(rc).c_str());
    r.output = ReadFile(out);
    DeleteFileA(rc.c_str());
    DeleteFileA(out.c_str());
    return r;
}

bool SavePixels(int width, int height, const std::function<bool(int, int)>& isBlack, const std::string& path) {
    if (width <= 0 || height <= 0) return false;
    const int stride = (width * 3 + 3) & ~3;
    std::vector<unsigned char> rows(static_cast<size_t>(stride) * height, 0);
    for (int y = 0; y < height; ++y) {
        unsigned char* row = &rows[static_cast<size_t>(height - 1 - y) * stride];
        for (int x = 0; x < width; ++x) {
            unsigned char v = isBlack(x, y) ? 0 : 255;
            row[x * 3] = row[x * 3 + 1] = row[x * 3 + 2] = v;
        }
    }
    BITMAPFILEHEADER fh{};
    BITMAPINFOHEADER ih{};
    ih.biSize = sizeof ih;
    ih.biWidth = width;
    ih.biHeight = height;
    ih.biPlanes = 1;
    ih.biBitCount = 24;
    ih.biCompression = BI_RGB;
    ih.biSizeImage = static_cast<DWORD>(rows.size());
    fh.bfType = 0x4D42;
    fh.bfOffBits = sizeof fh + sizeof ih;
    fh.bfSize = fh.bfOffBits + ih.biSizeImage;
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(&fh), sizeof fh);
    f.write(reinterpret_cast<const char*>(&ih), sizeof ih);
    f.write(reinterpret_cast<const char*>(rows.data()), static_cast<std::streamsize>(rows.size()));
    return static_cast<bool>(f);
}

bool SaveBitmap(HBITMAP bmp, const std::string& path) {
    const Pixels p = ReadPixels(bmp);
    return !p.Empty() && SaveFramed(p, 0, path);
}

std::vector<Decoded> ZXingRead(const std::string& winPath, const std::string& extraArgs) {
    std::vector<Decoded> out;
    UnixResult r = RunUnix("ZXingReader -1 -escape " + extraArgs + " " + ShellQuote(UnixPath(winPath)));
    // One line per symbol: FILE Format "text"
    for (const std::string& line : Lines(r.output)) {
        size_t q = line.find(" \"");
        if (q == std::string::npos || line.back() != '"') continue;
        size_t sp = line.rfind(' ', q - 1);
        Decoded d;
        d.format = line.substr(sp + 1, q - sp - 1);
        d.text = line.substr(q + 2, line.size() - q - 3);
        out.push_back(d);
    }
    return out;
}

std::vector<Decoded> ZbarRead(const std::string& winPath) {
    std::vector<Decoded> out;
    UnixResult r = RunUnix("zbarimg -q --nodbus " + ShellQuote(UnixPath(winPath)));
    for (const std::string& line : Lines(r.output)) {
        size_t c = line.find(':');
        if (c == std::string::npos) continue;
        out.push_back({line.substr(0, c), line.substr(c + 1)});
    }
    return out;
}

std::vector<Decoded> ZxingWasmRead(const std::string& winPath) {
    std::vector<Decoded> out;
    const std::string script = EnvOr("TAGMARO_SRC", ".") + "/tests/support/zxing_wasm_read.cjs";
    UnixResult r = RunUnix("node " + ShellQuote(script) + " " + ShellQuote(EnvOr("TAGMARO_ORACLES", "")) + " " +
                           ShellQuote(UnixPath(winPath)));
    if (r.exitCode != 0) return out;
    for (const std::string& line : Lines(r.output)) {
        const size_t c = line.find(' ');
        if (c == std::string::npos) continue;
        out.push_back({line.substr(0, c), line.substr(c + 1)});
    }
    return out;
}

bool RenderZpl(const std::string& zpl, double widthMm, double heightMm, int dotsPerMm,
               const std::string& pngWinPath) {
    std::string zplPath = pngWinPath + ".zpl";
    {
        std::ofstream f(zplPath, std::ios::binary);
        f << zpl;
        if (!f) return false;
    }
    std::string script = EnvOr("TAGMARO_SRC", ".") + "/tests/support/zpl_render.cjs";
    char dims[96];
    std::snprintf(dims, sizeof dims, " %g %g %d", widthMm, heightMm, dotsPerMm);
    UnixResult r = RunUnix("TAGMARO_ORACLES=" + ShellQuote(EnvOr("TAGMARO_ORACLES", "")) + " node " +
                           ShellQuote(script) + " " + ShellQuote(UnixPath(pngWinPath)) + " " +
                           ShellQuote(UnixPath(zplPath)) + dims);
    return r.exitCode == 0;
}

}  // namespace tgtest
