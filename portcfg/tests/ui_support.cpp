#include "ui_support.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "oracle.h"
#include "process_windows.h"

namespace pmtest {
namespace {

constexpr int kWaitSteps = 500;  // of 20 ms: ten seconds
constexpr DWORD kWaitStep = 20;

HWND FindTopLevel(DWORD pid, const std::function<bool(HWND)>& match) {
    for (int i = 0; i < kWaitSteps; ++i) {
        for (HWND w : tgtest::ProcessWindows(pid))
            if (IsWindowVisible(w) && match(w)) return w;
        Sleep(kWaitStep);
    }
    return nullptr;
}

std::string ClassOf(HWND w) {
    char cls[64] = {};
    GetClassNameA(w, cls, sizeof cls);
    return cls;
}

}  // namespace

std::string BinDir() {
    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, sizeof self);
    std::string p = self;
    return p.substr(0, p.find_last_of('\\') + 1);
}

std::string MakeProgramFolder(const std::string& name, bool withLanguage) {
    const std::string dir = tgtest::TempDir(name) + "\\";
    const std::string bin = BinDir();
    {
        std::ofstream ini(dir + "label.ini", std::ios::binary);
        ini << "[Language]\r\nCountryDLL=eng.lng\r\n";
    }
    std::vector<std::string> files = {"LKORMIN.D32", "LVOSTEL.D32", "LPELO.D32", "LTESTORD.D32", "Portmanz.exe"};
    if (withLanguage) files.push_back("cfgeng32.lng");
    for (const std::string& f : files) CopyFileA((bin + f).c_str(), (dir + f).c_str(), FALSE);
    return dir;
}

HWND WaitForDialog(DWORD pid, const char* caption) {
    return FindTopLevel(pid, [caption](HWND w) {
        return ClassOf(w) == "#32770" && (!caption || Text(w) == caption);
    });
}

HWND WaitForMessageBox(DWORD pid, const std::string& text) {
    return FindTopLevel(pid, [&text](HWND w) {
        return ClassOf(w) == "#32770" && StaticTexts(w).find(text) != std::string::npos;
    });
}

HWND WaitForMainWindow(DWORD pid) {
    return FindTopLevel(pid, [](HWND w) { return ClassOf(w) == "Portmanz"; });
}

HWND MainDialog(HWND mainWindow) {
    for (int i = 0; i < kWaitSteps; ++i) {
        if (HWND d = FindWindowExA(mainWindow, nullptr, "#32770", nullptr)) return d;
        Sleep(kWaitStep);
    }
    return nullptr;
}

bool WaitGone(HWND window) {
    for (int i = 0; i < kWaitSteps; ++i) {
        if (!IsWindow(window)) return true;
        Sleep(kWaitStep);
    }
    return false;
}

bool WaitFor(const std::function<bool()>& done) {
    for (int i = 0; i < kWaitSteps; ++i) {
        if (done()) return true;
        Sleep(kWaitStep);
    }
    return done();
}

std::string Text(HWND window) {
    char buf[1024] = {};
    // WM_GETTEXT is carried across processes, GetWindowText is not.
    SendMessageA(window, WM_GETTEXT, sizeof buf, reinterpret_cast<LPARAM>(buf));
    return buf;
}

std::string ItemText(HWND dialog, int id) { return Text(GetDlgItem(dialog, id)); }

std::string StaticTexts(HWND window) {
    std::string all;
    for (HWND c = GetWindow(window, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (ClassOf(c) == "Static") all += Text(c) + "\n";
    return all;
}

std::vector<std::string> ComboItems(HWND combo) {
    std::vector<std::string> items;
    const LRESULT n = SendMessageA(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        char buf[512] = {};
        SendMessageA(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(buf));
        items.push_back(buf);
    }
    return items;
}

std::string ComboSelection(HWND combo) {
    const LRESULT at = SendMessageA(combo, CB_GETCURSEL, 0, 0);
    if (at == CB_ERR) return "<none>";
    char buf[512] = {};
    SendMessageA(combo, CB_GETLBTEXT, at, reinterpret_cast<LPARAM>(buf));
    return buf;
}

bool Visible(HWND dialog, int id) { return IsWindowVisible(GetDlgItem(dialog, id)) != 0; }

void SetItemText(HWND dialog, int id, const std::string& text) {
    SendMessageA(GetDlgItem(dialog, id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

bool ChooseComboEntry(HWND dialog, int id, const std::string& entry, int notification) {
    HWND combo = GetDlgItem(dialog, id);
    const LRESULT at =
        SendMessageA(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(entry.c_str()));
    if (at == CB_ERR) return false;
    SendMessageA(combo, CB_SETCURSEL, at, 0);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, notification), reinterpret_cast<LPARAM>(combo));
    return true;
}

void PostClick(HWND dialog, int id) {
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

void SendClick(HWND dialog, int id) {
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

std::string StartDriverLog(const std::string& folder) {
    const std::string path = folder + "driver.log";
    DeleteFileA(path.c_str());
    SetEnvironmentVariableA("TAGMARO_TESTDRV_LOG", path.c_str());
    return path;
}

std::vector<std::string> DriverLogLines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<int> LoggedQueryCodes(const std::string& path) {
    std::vector<int> codes;
    for (const std::string& line : DriverLogLines(path)) {
        const std::size_t at = line.find("GetPrinterName code=");
        if (at != std::string::npos) codes.push_back(std::atoi(line.c_str() + at + 20));
    }
    return codes;
}

std::vector<unsigned char> ReadFileBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(f), {});
}

void WriteFileBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace pmtest
