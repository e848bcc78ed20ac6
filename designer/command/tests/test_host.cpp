// The command server's test host: a real main window and message loop with
// the command server started on it, a label of fields in the real model,
// and collaborators that answer from their fields and write every call to
// the log file named by --log. "QUIT" ends it.
//   tg_command_testhost --ini <label.ini> --log <file>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "fake_host.h"
#include "tg_command.h"
#include "tg_dialogs_no_program.h"
#include "tg_model_no_program.h"
#include "tg_values_no_program.h"

namespace {

constexpr const char* kClassName = "TgCommandTestHost";

cmdtest::FakeHost* g_host = nullptr;

LRESULT CALLBACK HostWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_COMMAND:
        if (tgcmd::HandleCommandJobMessage(wParam, lParam)) return 0;
        g_host->log.Add("command " + std::to_string(LOWORD(wParam)) + " " + std::to_string(lParam));
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        ++g_host->shell.repaints;
        return 0;
    }
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_CLOSE) {
            DestroyWindow(hwnd);
            return 0;
        }
        break;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: break;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

void MakeLabel() {
    cmdtest::NewLabel();
    cmdtest::AddText("NAME", "Hello");
    cmdtest::AddBarcode("BAR", "12345");
    for (int i = 0; i < 100; ++i) {
        char name[8];
        std::snprintf(name, sizeof name, "F%03d", i);
        int x = (i % 10) * 70, y = (i / 10) * 45;
        cmdtest::AddText(name, "", RECT{x, y, x + 60, y + 40});
    }
    cmdtest::AddBlockField(tg::kKindQrCode, "QR1", "QR data");
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    std::string ini, logPath;
    for (int i = 1; i + 1 < __argc; ++i) {
        std::string a = __argv[i];
        if (a == "--ini") ini = __argv[++i];
        else if (a == "--log") logPath = __argv[++i];
    }
    // The libraries' neighbours that the host does not record.
    tg::NoProgramModel model;
    tg::NoProgramValues values;
    tg::NoProgramDialogs dialogs;
    cmdtest::FakeHost host;
    g_host = &host;
    host.log.WriteTo(logPath);
    host.shell.viewRect = RECT{0, 0, 400, 300};
    host.shell.printers = {"[COM1][KORMIN][]", "[" + std::string(996, 'x') + "]", "[LPT1][VOSTEL][]"};
    MakeLabel();

    WNDCLASSA wc{};
    wc.lpfnWndProc = HostWndProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = kClassName;
    if (!RegisterClassA(&wc)) return 2;
    HWND window = CreateWindowA(kClassName, "Command test host", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr,
                                nullptr, instance, nullptr);
    if (!window) return 3;
    host.shell.window = window;
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);

    tgcmd::PipeServer* pipe = tgcmd::StartCommandServer(host.Host(), ini, window);
    host.log.Add("names " + host.shell.service + " " + host.shell.topic);
    host.log.Add(pipe ? "started" : "started without pipe");

    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    tgcmd::StopCommandServer();
    host.log.Add("stopped");
    g_host = nullptr;
    return 0;
}
