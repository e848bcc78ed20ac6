// The thin Win32 defaults of the collaborator interfaces: main window
// plumbing over MainWindow(), the driver's print-mode list in a hidden
// combo box, and bitmaps turned into packed 24-bit DIBs.
#include <windows.h>

#include <cstring>

#include "tg_command.h"
#include "tg_command_host.h"
#include "tg_driver_contract.h"
#include "tg_model.h"
#include "tg_pump.h"

namespace tgcmd {

namespace {
constexpr int kPrintModeComboId = 0x7FF0;
constexpr int kComboTextMax = 1024;
}  // namespace

bool CommandShell::PostCommand(int id, LPARAM lParam) {
    return PostMessageA(MainWindow(), WM_COMMAND, static_cast<WPARAM>(id), lParam) != FALSE;
}

void CommandShell::SendCommand(int id) { SendMessageA(MainWindow(), WM_COMMAND, static_cast<WPARAM>(id), 0); }

void CommandShell::PostClose() { PostMessageA(MainWindow(), WM_SYSCOMMAND, SC_CLOSE, 0); }

HWND CommandShell::ActiveWindow() { return GetActiveWindow(); }

bool CommandShell::MainWindowMinimised() { return IsIconic(MainWindow()) != FALSE; }

bool CommandShell::MainWindowVisible() { return IsWindowVisible(MainWindow()) != FALSE; }

void CommandShell::ShowOrHideMainWindow(bool show) {
    HWND w = MainWindow();
    if (!show)
        ShowWindow(w, SW_HIDE);
    else
        ShowWindow(w, IsIconic(w) ? SW_SHOWMINIMIZED : SW_SHOWNORMAL);
}

void CommandShell::FocusMainWindow() { SetFocus(MainWindow()); }

void CommandShell::RepaintMainWindow() { InvalidateRect(MainWindow(), nullptr, TRUE); }

void CommandShell::UpdateMainWindow() { UpdateWindow(MainWindow()); }

void CommandShell::SetActive(HWND window) { SetActiveWindow(window); }

void CommandShell::PumpPendingMessages(HWND printCancelWindow) { tgcmd::PumpPendingMessages(printCancelWindow); }

void CommandShell::WaitMilliseconds(DWORD ms) { tg::PumpWait(ms); }

void CommandShell::WaitForMessages(DWORD ms) { MsgWaitForMultipleObjects(0, nullptr, FALSE, ms, QS_ALLINPUT); }

DWORD CommandShell::TickCount() { return GetTickCount(); }

SIZE CommandShell::ScreenSize() { return SIZE{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

int CommandPrintEngine::FillPrintModes(HWND parent, std::vector<std::string>& modes) {
    modes.clear();
    HWND combo = CreateWindowA("COMBOBOX", "", WS_CHILD | CBS_DROPDOWNLIST, 0, 0, 10, 10, parent,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(kPrintModeComboId)),
                               GetModuleHandleA(nullptr), nullptr);
    if (!combo) return 0;
    int answer = DrvQuery(reinterpret_cast<tg::PtrWord>(combo), DQ_FILL_PRINT_MODES);
    if (answer) {
        LRESULT count = SendMessageA(combo, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            LRESULT length = SendMessageA(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
            if (length < 0 || length > kComboTextMax) continue;
            std::string text(static_cast<std::size_t>(length) + 1, 0);
            SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&text[0]));
            text.resize(std::strlen(text.c_str()));
            modes.push_back(text);
        }
    }
    DestroyWindow(combo);
    return answer;
}

bool CommandView::DibFromBitmap(HBITMAP bitmap, std::vector<std::uint8_t>& dib) {
    dib.clear();
    BITMAP bm{};
    if (!bitmap || !GetObjectA(bitmap, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0) return false;
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = bm.bmWidth;
    header.biHeight = bm.bmHeight;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    const std::size_t stride = (static_cast<std::size_t>(bm.bmWidth) * 3 + 3) & ~static_cast<std::size_t>(3);
    const std::size_t rows = stride * static_cast<std::size_t>(bm.bmHeight);
    header.biSizeImage = static_cast<DWORD>(rows);
    dib.assign(sizeof header + rows, 0);
    std::memcpy(dib.data(), &header, sizeof header);
    HDC dc = GetDC(nullptr);
    int got = GetDIBits(dc, bitmap, 0, static_cast<UINT>(bm.bmHeight), dib.data() + sizeof header,
                        reinterpret_cast<BITMAPINFO*>(dib.data()), DIB_RGB_COLORS);
    ReleaseDC(nullptr, dc);
    // GetDIBits may have filled in the header; the colour table stays empty.
    std::memcpy(dib.data(), &header, sizeof header);
    if (got != bm.bmHeight) {
        dib.clear();
        return false;
    }
    return true;
}

void CommandView::DeleteBitmap(HBITMAP bitmap) {
    if (bitmap) DeleteObject(bitmap);
}

bool CommandView::FieldPictureDib(int index, std::vector<std::uint8_t>& dib) {
    std::vector<tg::FieldRecord> fields = tg::Model().table ? tg::TableCopy() : std::vector<tg::FieldRecord>();
    if (index < 0 || index >= static_cast<int>(fields.size())) return false;
    const tg::FieldRecord& rec = fields[index];
    std::uint32_t slot = tg::IsFreeAngle(rec.rotation) && rec.cachedBitmap ? rec.cachedBitmap : rec.longData;
    return slot && DibFromBitmap(static_cast<HBITMAP>(tg::SlotToHandle(slot)), dib);
}

}  // namespace tgcmd
