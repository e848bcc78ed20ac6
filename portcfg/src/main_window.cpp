// Start-up, the main window and its message loop, the about box and the
// driver service callback.
#include <string>

#include "command_line.h"
#include "portmanz.h"
#include "portmanz_ids.h"
#include "texts.h"
#include "tg_driver_contract.h"

namespace portmanz {
namespace {

constexpr int kCountryDllChars = 254;

const TextPair kAboutTexts[] = {{0, TXT_ABOUT_CAPTION},   {IDC_ABOUT_800, TXT_ABOUT_800},
                                {IDC_ABOUT_802, TXT_ABOUT_802}, {IDC_ABOUT_803, TXT_ABOUT_803},
                                {IDOK, TXT_OK},            {0, 0}};

struct MenuText {
    UINT command;
    int text;
};
const MenuText kMenuTexts[] = {{IDM_LOAD, TXT_LOAD}, {IDM_SAVE, TXT_SAVE}, {IDM_QUIT, TXT_QUIT},
                               {IDM_ABOUT, TXT_ABOUT_ITEM}};

std::string ReadCountryDll(const std::string& programDir) {
    char buf[kCountryDllChars + 1] = {};
    GetPrivateProfileStringA("Language", "CountryDLL", "", buf, sizeof buf, (programDir + "label.ini").c_str());
    return buf;
}

std::string Upper(std::string s) {
    if (!s.empty()) CharUpperBuffA(&s[0], static_cast<DWORD>(s.size()));
    return s;
}

HMENU MainMenu() {
    HMENU menu = LoadMenuA(App().instance, PMZ_MENU);
    if (!menu) return nullptr;
    for (const MenuText& m : kMenuTexts) {
        const std::string t = LoadDialogText(m.text);
        if (!t.empty()) ModifyMenuA(menu, m.command, MF_BYCOMMAND | MF_STRING, m.command, t.c_str());
    }
    return menu;
}

// The main window's client takes the dialog's size, centred on the screen.
void CenterMainWindow(HWND window, HWND dialog) {
    RECT d;
    GetWindowRect(dialog, &d);
    RECT r{0, 0, d.right - d.left, d.bottom - d.top};
    AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongPtrA(window, GWL_STYLE)), GetMenu(window) != nullptr,
                       static_cast<DWORD>(GetWindowLongPtrA(window, GWL_EXSTYLE)));
    const int w = r.right - r.left, h = r.bottom - r.top;
    const int x = (GetSystemMetrics(SM_CXSCREEN) - w) / 2, y = (GetSystemMetrics(SM_CYSCREEN) - h) / 2;
    SetWindowPos(window, nullptr, x > 0 ? x : 0, y > 0 ? y : 0, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(dialog, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Every way of closing asks the same question when the table has changed.
// True when the program may end.
bool ConfirmQuit(HWND window) {
    SetupState& s = App().setup;
    if (!s.IsSetupChanged()) return true;
    const std::string caption = TextOr(TXT_CAPTION, kWindowClass);
    const int answer = ShowMessage(window, TextOr(TXT_SAVE_QUESTION, "Save the changes?"), caption.c_str(),
                                   MB_YESNOCANCEL | MB_ICONHAND);
    if (answer == IDCANCEL) return false;
    if (answer == IDYES) return SaveSetupFromDialog(App().dialog, s.PlainSaveLayout());
    return true;
}

void RequestQuit(HWND window) {
    if (ConfirmQuit(window)) DestroyWindow(window);
}

void OnMainCommand(HWND window, int id) {
    const SetupState& s = App().setup;
    switch (id) {
    case IDM_LOAD:
        LoadSetupIntoDialog(App().dialog);
        break;
    case IDM_SAVE: SaveSetupFromDialog(App().dialog, s.PlainSaveLayout()); break;
    case IDM_QUIT: RequestQuit(window); break;
    // An older layout is this save's choice only.
    case IDM_SAVE_L2: SaveSetupFromDialog(App().dialog, tg::ConfigLayoutId::L2); break;
    case IDM_SAVE_L3: SaveSetupFromDialog(App().dialog, tg::ConfigLayoutId::L3); break;
    case IDM_SAVE_L4: SaveSetupFromDialog(App().dialog, tg::ConfigLayoutId::L4); break;
    case IDM_ABOUT: ShowAboutBox(window); break;
    default: break;
    }
}

LRESULT OnMainSysCommand(HWND window, WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == IDM_ABOUT) {  // our own item: no system bits to mask
        ShowAboutBox(window);
        return 0;
    }
    return DefWindowProcA(window, WM_SYSCOMMAND, wParam, lParam);
}

}  // namespace

Program& App() {
    static Program program;
    return program;
}

int ShowMessage(HWND owner, const std::string& text, const char* caption, UINT flags) {
    return MessageBoxA(owner, text.c_str(), caption, flags);
}

void ShowAboutBox(HWND owner) { DialogBoxParamA(App().instance, PMZ_ABOUT, owner, fnAboutDlg, 0); }

int RunMainWindow(const char* arguments) {
    Program& p = App();
    const CommandLine line = ParseCommandLine(arguments);
    p.setup.oldFormat = line.oldFormat;
    if (!line.setupFile.empty()) {
        p.setup.setupFile = line.setupFile;
        p.loadAtStart = true;
    }

    WNDCLASSA wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = PortmanzWndProc;
    wc.hInstance = p.instance;
    wc.hIcon = LoadIconA(p.instance, PMZ_ICON);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = kWindowClass;
    if (!RegisterClassA(&wc)) return 0;

    const std::string caption = LoadDialogText(TXT_CAPTION, kCaptionChars);
    p.mainWindow = CreateWindowExA(0, kWindowClass, caption.empty() ? kWindowClass : caption.c_str(),
                                   WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT,
                                   CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, p.instance, nullptr);
    if (!p.mainWindow) {
        UnregisterClassA(kWindowClass, p.instance);
        return 0;
    }
    if (HMENU sys = GetSystemMenu(p.mainWindow, FALSE)) {
        AppendMenuA(sys, MF_SEPARATOR, 0, nullptr);
        AppendMenuA(sys, MF_STRING, IDM_ABOUT, TextOr(TXT_ABOUT_ITEM, "About").c_str());
    }
    // The dialog is a child, so its template menu is not shown: the main
    // window offers the commands instead.
    SetMenu(p.mainWindow, MainMenu());

    p.dialog = CreateDialogParamA(p.instance, p.japanese ? PMZ_JAPMAINDLG : PMZ_MAINDLG, p.mainWindow, fnSetupDlg, 0);
    if (p.dialog) CenterMainWindow(p.mainWindow, p.dialog);
    ShowWindow(p.mainWindow, SW_SHOWNORMAL);
    if (p.dialog) ShowWindow(p.dialog, SW_SHOW);
    UpdateWindow(p.mainWindow);
    if (p.loadAtStart && p.dialog) LoadSetupIntoDialog(p.dialog);

    MSG msg{};
    int result = 0;
    for (;;) {
        const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
        if (got == 0) {
            result = static_cast<int>(msg.wParam);
            break;
        }
        if (got < 0) break;
        if (p.dialog && IsWindow(p.dialog) && IsDialogMessageA(p.dialog, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    if (p.dialog && IsWindow(p.dialog)) DestroyWindow(p.dialog);
    if (p.mainWindow && IsWindow(p.mainWindow)) DestroyWindow(p.mainWindow);
    p.dialog = p.mainWindow = nullptr;
    UnregisterClassA(kWindowClass, p.instance);
    return result;
}

int SetupMain(HINSTANCE instance, const std::string& programDir, const char* arguments) {
    Program& p = App();
    p = Program{};
    p.instance = instance;
    p.programDir = programDir;
    const std::string countryDll = ReadCountryDll(programDir);
    p.languageCode = LanguageCode(countryDll);
    const std::string languageFile = LanguageFilePath(programDir, countryDll);
    if (!LoadLanguage(languageFile)) {
        MessageBoxA(nullptr,
                    ("Cannot load PORTMANZ Text File: \"" + languageFile + "\"\r\nPORTMANZ cannot run.").c_str(),
                    "ERROR!", MB_OK | MB_ICONERROR);
        return 0;
    }
    p.japanese = Upper(LoadDialogText(TXT_LANGUAGE)) == "JAP";
    const int result = RunMainWindow(arguments);
    UnloadLanguage();
    return result;
}

}  // namespace portmanz

using namespace portmanz;

extern "C" {

LRESULT CALLBACK PortmanzWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    try {
        switch (message) {
        case WM_CLOSE: RequestQuit(window); return 0;
        case WM_DESTROY: PostQuitMessage(0); return 0;
        case WM_COMMAND: OnMainCommand(window, LOWORD(wParam)); return 0;
        case WM_SYSCOMMAND: return OnMainSysCommand(window, wParam, lParam);
        default: break;
        }
    } catch (...) {
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

INT_PTR CALLBACK fnAboutDlg(HWND dialog, UINT message, WPARAM, LPARAM) {
    try {
        switch (message) {
        case WM_INITDIALOG:
            LocalizeDialog(dialog, kAboutTexts);
            SetDlgItemTextA(dialog, IDC_ABOUT_VERSION,
                            (LoadDialogText(TXT_VERSION) + " " + kVersion).c_str());
            return TRUE;
        case WM_COMMAND:
            EndDialog(dialog, 1);
            return TRUE;
        default: break;
        }
    } catch (...) {
    }
    return FALSE;
}

int WINAPI pServer(int code, tg::PtrWord) {
    return code == DS_LANGUAGE_CHARS ? LanguageChars(App().languageCode) : 0;
}

}  // extern "C"
