// Tagdesk: the label designer's program entry.
#include <windows.h>

#include <string>

#include "composition.h"
#include "tg_app_state.h"
#include "tg_config.h"
#include "tg_print_log.h"
#include "tg_settings.h"
#include "tg_tokens.h"

namespace {

const char kMainClass[] = "Tagmaro32";

// Result of reading the configuration file at start; start-up goes on
// without a good file for now.
int g_configResult = tg::kConfigMissing;

LRESULT CALLBACK MainWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcA(hwnd, msg, wp, lp);
    }
}

int ShowCommand(int show) {
    const tg::OptionsRecord& o = tg::Options();
    if (o.startMaximised) return SW_MAXIMIZE;
    if (o.startMinimised) return SW_MINIMIZE;
    if (o.maxiMized) return SW_MAXIMIZE;
    return show;
}

int Run(HINSTANCE inst, const char* cmdLine, int show, tagdesk::Composition& root) {
    tg::InitProgramInfo(inst, cmdLine);
    const std::string ini = tg::LabelIniPath();
    tg::ReadRecentFiles(ini.c_str());
    tg::App().unit = tg::kUnitMillimetre;
    tg::ReadOptionSettings(ini.c_str());
    tg::LogStartStop(1);
    tg::ReadViewSettings(ini.c_str());

    WNDCLASSA wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = MainWndProc;
    wc.hInstance = inst;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
    wc.lpszClassName = kMainClass;
    int rc = 0;
    if (RegisterClassA(&wc)) {
        tg::ApplyCommandLineOptions(cmdLine);
        g_configResult = tg::ReadProgramConfigFile();
        // The driver of the first printer slot is bound from the start, so
        // that it can call back into the program.
        if (g_configResult == tg::kConfigOk) root.BindSlotZeroDriver();
        HWND hwnd = CreateWindowA(kMainClass, "Tagmaro", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 900,
                                  650, nullptr, nullptr, inst, nullptr);
        if (hwnd) {
            tg::App().mainWindow = hwnd;
            ShowWindow(hwnd, ShowCommand(show));
            UpdateWindow(hwnd);
            MSG m;
            while (GetMessageA(&m, nullptr, 0, 0) > 0) {
                TranslateMessage(&m);
                DispatchMessageA(&m);
            }
            rc = static_cast<int>(m.wParam);
            tg::App().mainWindow = nullptr;
        }
    }
    tg::LogStartStop(0);
    if (tg::RecentFiles().changed) tg::WriteRecentFiles(ini.c_str());
    return rc;
}

}  // namespace

int WINAPI WinMain(HINSTANCE inst, HINSTANCE, LPSTR cmdLine, int show) {
    tg::ResetProgramState();
    // Held for the whole run.
    HANDLE mutex = CreateMutexA(nullptr, TRUE, "TAGMAROMUTEX");
    if (!mutex) return 0;
    int rc = 0;
    {
        tagdesk::Composition root;
        rc = Run(inst, cmdLine, show, root);
    }
    CloseHandle(mutex);
    return rc;
}
