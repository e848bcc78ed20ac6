/*
 * Drives windows from a test, in the calling process or another one, and reads back what they
 * show. The lookups poll the window list of a process until a class, caption or control matches,
 * and the handles they return feed the helpers that post or send messages to them. Screen captures
 * come back as Pixels, which are compared, counted, cropped or saved, with a settling loop for
 * windows that are still painting. Process owns the handles that Start fills in, so a program is
 * started first, driven through its process id, then waited for or ended by the destructor.
 */
#include "ui_driver.h"

#include <algorithm>

#include <winternl.h>
#include <commctrl.h>

#include <cstdio>
#include <cstring>

#include "process_windows.h"

namespace tgui {

namespace {

// The polling loops add up their sleeps, not clock time, so slow searches stretch the wait. A
// timeout of 100 looks at 0, 50 and 100, and a timeout of 0 still looks once.
constexpr int kPollMs = 50;
constexpr int kMessageBoxTextId = 0xFFFF;

// Names longer than 127 bytes are cut. If the call fails, the zeroed buffer gives an empty string.
std::string ClassOf(HWND hwnd) {
    char name[128] = {};
    GetClassNameA(hwnd, name, sizeof name);
    return name;
}

}  // namespace

// A pid of 0 stands for the calling process and an empty cls matches every class. The class
// comparison is case-sensitive.
std::vector<HWND> TopWindows(DWORD pid, const std::string& cls, bool visibleOnly) {
    std::vector<HWND> found;
    for (HWND w : tgtest::ProcessWindows(pid ? pid : GetCurrentProcessId())) {
        if (visibleOnly && !IsWindowVisible(w)) continue;
        if (!cls.empty() && ClassOf(w) != cls) continue;
        found.push_back(w);
    }
    return found;
}

// An empty caption accepts the first window of the class, while any other must match the whole
// title exactly.
HWND WaitForWindow(DWORD pid, const std::string& cls, const std::string& caption, int timeoutMs) {
    for (int waited = 0; waited <= timeoutMs; waited += kPollMs) {
        for (HWND w : TopWindows(pid, cls))
            if (caption.empty() || TextOf(w) == caption) return w;
        Sleep(kPollMs);
    }
    return nullptr;
}

// A window that is only hidden counts as gone too, so true does not prove that it was destroyed.
bool WaitGone(HWND hwnd, int timeoutMs) {
    for (int waited = 0; waited <= timeoutMs; waited += kPollMs) {
        if (!IsWindow(hwnd) || !IsWindowVisible(hwnd)) return true;
        Sleep(kPollMs);
    }
    return false;
}

// Text is cut at 1023 bytes, and an empty result can mean either no text or a failed read.
std::string TextOf(HWND hwnd) {
    char text[1024] = {};
    GetWindowTextA(hwnd, text, sizeof text);
    return text;
}

std::string ItemText(HWND dialog, int id) {
    char text[1024] = {};
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

std::string MessageBoxText(HWND box) { return ItemText(box, kMessageBoxTextId); }

// Posting returns at once, so this suits a button that opens a modal dialog: the caller can go on
// to wait for that dialog. The command goes straight to the dialog procedure, whether or not the
// button is enabled.
void Press(HWND dialog, int id) {
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// Unlike Press, this returns after the dialog has handled the command or the timeout has run out.
// A handler that runs a modal dialog would hold the caller until the timeout.
void Click(HWND dialog, int id, int timeoutMs) {
    Send(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)), timeoutMs);
}

bool WaitForItemText(HWND dialog, int id, const std::string& text, int timeoutMs) {
    for (int waited = 0; waited <= timeoutMs; waited += kPollMs) {
        if (ItemText(dialog, id) == text) return true;
        Sleep(kPollMs);
    }
    return false;
}

bool WaitVisible(HWND hwnd, int timeoutMs) {
    for (int waited = 0; waited <= timeoutMs; waited += kPollMs) {
        if (IsWindowVisible(hwnd)) return true;
        Sleep(kPollMs);
    }
    return false;
}

// Empties the calling thread's queue without waiting for new messages. The time is checked after
// each dispatch, so a slow handler is not interrupted, and false means the limit was passed. The
// unsigned subtraction stays right when the tick count wraps.
bool RunWaitingMessages(int timeoutMs) {
    const DWORD start = GetTickCount();
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
        if (GetTickCount() - start > static_cast<DWORD>(timeoutMs)) return false;
    }
    return true;
}

LRESULT Send(HWND window, UINT msg, WPARAM wp, LPARAM lp, int timeoutMs) {
    // Stays 0 when the send fails or times out, so callers cannot tell that from a window that
    // answered 0. For a window of the calling thread the procedure is called directly and the
    // timeout has no effect.
    DWORD_PTR result = 0;
    SendMessageTimeoutA(window, msg, wp, lp, SMTO_NORMAL, static_cast<UINT>(timeoutMs), &result);
    return static_cast<LRESULT>(result);
}

// The point is in client coordinates. On button up the mask is 0 because the button is no longer
// held by then.
void Mouse(HWND window, UINT msg, POINT p) {
    Send(window, msg, msg == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(p.x, p.y));
}

void SetItemText(HWND dialog, int id, const std::string& text) { SetDlgItemTextA(dialog, id, text.c_str()); }

// "#32770" is the system's window class for dialogs. Message boxes have it as well, so this can
// return one of them.
HWND WaitForDialog(DWORD pid, const std::string& caption, int timeoutMs) {
    return WaitForWindow(pid, "#32770", caption, timeoutMs);
}

// Requiring the text control keeps out an ordinary dialog with the same caption. Here an empty
// caption is not a wildcard: it matches only a box without a title.
HWND WaitForMessageBox(DWORD pid, const std::string& caption, int timeoutMs) {
    for (int waited = 0; waited <= timeoutMs; waited += kPollMs) {
        for (HWND w : TopWindows(pid, "#32770"))
            if (GetDlgItem(w, kMessageBoxTextId) && TextOf(w) == caption) return w;
        Sleep(kPollMs);
    }
    return nullptr;
}

// GetDlgItem looks at direct children only, so a control on a property sheet's page is not found
// this way; WaitForSheetPage goes one level deeper.
HWND WaitForDialogWithItem(DWORD pid, int itemId, int timeoutMs) {
    for (int waited = 0; waited <= timeoutMs; waited += kPollMs) {
        for (HWND w : TopWindows(pid, "#32770"))
            if (GetDlgItem(w, itemId)) return w;
        Sleep(kPollMs);
    }
    return nullptr;
}

namespace {

// The pages of a sheet are child dialogs of it. Passing the previous child back to FindWindowExA
// continues the search after it, until a page holds the control.
HWND PageOf(HWND sheet, int control) {
    for (HWND child = FindWindowExA(sheet, nullptr, "#32770", nullptr); child;
         child = FindWindowExA(sheet, child, "#32770", nullptr))
        if (GetDlgItem(child, control)) return child;
    return nullptr;
}

// A message sent to the page is taken once its thread is back in its
// loop, so the page has done its set-up by then.
HWND SetUp(HWND page, int timeoutMs) {
    // The outcome is dropped, so a page whose thread does not answer in time is still returned.
    DWORD_PTR ignored = 0;
    SendMessageTimeoutA(page, WM_NULL, 0, 0, SMTO_NORMAL, static_cast<UINT>(timeoutMs), &ignored);
    return page;
}

}  // namespace

// The timeout applies once to finding the page and again to its set-up, so the call can take about
// twice as long.
HWND SheetPageWith(HWND sheet, int control, int timeoutMs) {
    for (int waited = 0; waited <= timeoutMs; waited += kPollMs) {
        if (HWND page = PageOf(sheet, control)) return SetUp(page, timeoutMs);
        Sleep(kPollMs);
    }
    return nullptr;
}

HWND WaitForSheetPage(DWORD pid, int control, int timeoutMs) {
    for (int waited = 0; waited <= timeoutMs; waited += kPollMs) {
        for (HWND w : TopWindows(pid, "#32770"))
            if (HWND page = PageOf(w, control)) return SetUp(page, timeoutMs);
        Sleep(kPollMs);
    }
    return nullptr;
}

bool AcceptNewFieldSheet(DWORD pid, HWND main, UINT command, int pageControl, int timeoutMs) {
    // Posted, because a command that runs a modal sheet would not return before the sheet closes,
    // and this thread has to press its OK button.
    PostMessageA(main, WM_COMMAND, command, 0);
    HWND page = WaitForSheetPage(pid, pageControl, timeoutMs);
    if (!page) return false;
    HWND sheet = GetParent(page);
    PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
    // False covers both a page that never appeared and a sheet that stayed open after OK.
    return WaitGone(sheet, timeoutMs);
}

// Copies from the screen, not from a window, so whatever covers the area is captured too. An empty
// or inverted rectangle returns no pixels.
Pixels CaptureScreen(const RECT& rect) {
    Pixels out;
    out.width = rect.right - rect.left;
    out.height = rect.bottom - rect.top;
    if (out.width <= 0 || out.height <= 0) return out;
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = out.width;
    // A negative height stores the top row first. With 32 bits a pixel the rows have no padding,
    // so the copy below can walk the bits as one run.
    bi.bmiHeader.biHeight = -out.height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, dib);
    BitBlt(mem, 0, 0, out.width, out.height, screen, rect.left, rect.top, SRCCOPY);
    // GDI may batch its calls, so the copy must be flushed before the bits are read directly.
    GdiFlush();
    out.rgb.resize(static_cast<std::size_t>(out.width) * out.height);
    const auto* p = static_cast<const std::uint32_t*>(bits);
    // The bitmap holds red in the high byte and COLORREF holds it in the low one: 0x00102030
    // becomes 0x00302010.
    for (std::size_t i = 0; i < out.rgb.size(); ++i)
        out.rgb[i] = RGB((p[i] >> 16) & 0xFF, (p[i] >> 8) & 0xFF, p[i] & 0xFF);
    // A bitmap cannot be deleted properly while it is selected into a device context, so the old
    // one goes back first.
    SelectObject(mem, old);
    DeleteObject(dib);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    return out;
}

// Returns the last colour seen even if want never appeared, so the caller has to compare. A window
// from 100 to 200 across and 50 to 90 down is sampled from 148,69 to 152,71.
COLORREF MiddleColour(HWND window, COLORREF want) {
    RECT r;
    GetWindowRect(window, &r);
    const RECT middle{(r.left + r.right) / 2 - 2, (r.top + r.bottom) / 2 - 1, (r.left + r.right) / 2 + 2,
                      (r.top + r.bottom) / 2 + 1};
    COLORREF face = 0;
    for (int waited = 0; waited < 5000; waited += 100) {
        face = CaptureScreen(middle).At(0, 0);
        if (face == want) break;
        Sleep(100);
    }
    return face;
}

// Compares the channel average with 128: grey 128 sums to 384 and is not dark, while pure red sums
// to 255 and is.
bool Dark(COLORREF c) { return GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 128; }

// The rectangle is clipped to the picture, and its right and bottom edges are exclusive.
int DarkIn(const Pixels& p, const RECT& r) {
    int n = 0;
    for (int y = std::max<LONG>(r.top, 0); y < r.bottom && y < p.height; ++y)
        for (int x = std::max<LONG>(r.left, 0); x < r.right && x < p.width; ++x) n += Dark(p.At(x, y));
    return n;
}

// The result keeps the full size of r, with white wherever r leaves the picture: x from -2 to 3
// gives two white columns, then columns 0 to 2. White is not dark, so the padding adds nothing to
// DarkIn.
Pixels CropPixels(const Pixels& p, const RECT& r) {
    Pixels out;
    out.width = r.right - r.left;
    out.height = r.bottom - r.top;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            out.rgb.push_back(x >= 0 && y >= 0 && x < p.width && y < p.height ? p.At(x, y) : RGB(255, 255, 255));
    return out;
}

Pixels CaptureClient(HWND window) {
    RECT c{};
    GetClientRect(window, &c);
    POINT corner{0, 0};
    ClientToScreen(window, &corner);
    OffsetRect(&c, corner.x, corner.y);
    return CaptureScreen(c);
}

// Settled means two captures in a row are equal, not empty and accepted by done. On timeout the
// last capture is returned with no sign of failure, so callers must check the content themselves.
Pixels SettledPixels(HWND window, const std::function<Pixels()>& capture,
                     const std::function<bool(const Pixels&)>& done, int timeoutMs) {
    // A paint that is due is done now; the answer comes once the window's
    // thread has dealt with everything before it.
    RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    Send(window, WM_NULL, 0, 0, timeoutMs);
    const DWORD start = GetTickCount();
    Pixels shown = capture();
    for (;;) {
        // A window's thread puts its drawing on the screen when it waits for
        // messages: this one's own windows too, and another's meanwhile.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_ALLINPUT);
        Sleep(kPollMs);
        Pixels again = capture();
        // Two empty captures would compare equal, hence the separate check.
        const bool settled = again.rgb == shown.rgb && !again.rgb.empty() && done(again);
        if (settled || GetTickCount() - start > static_cast<DWORD>(timeoutMs)) return again;
        shown = std::move(again);
    }
}

// Takes the strip one menu row high directly above the client area. With the client corner at
// 108,151, a width of 400 and a row of 20, that is 108,131 to 508,151.
Pixels CaptureMenuBar(HWND window) {
    RECT client;
    GetClientRect(window, &client);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    const int height = GetSystemMetrics(SM_CYMENU);
    return CaptureScreen(RECT{origin.x, origin.y - height, origin.x + client.right, origin.y});
}

Pixels PaintedMenuBar(HWND window) {
    return SettledPixels(window, [window] { return CaptureMenuBar(window); }, [](const Pixels& p) {
        const COLORREF menu = GetSysColor(COLOR_MENU);
        const auto background = std::count(p.rgb.begin(), p.rgb.end(), menu);
        // More than half the pixels must have the exact menu colour, which rules out a bar not yet
        // filled, and at least one must be dark, which rules out a bar without its text. Of 8000
        // pixels, 4001 are enough.
        return 2 * static_cast<std::size_t>(background) > p.rgb.size() && DarkIn(p, RECT{0, 0, p.width, p.height}) > 0;
    });
}

bool SavePixels(const Pixels& px, const std::string& path) {
    // Bitmap rows are padded to a multiple of 4 bytes: a width of 5 needs 15 and takes 16. The
    // padding stays zero from the vector's initialisation.
    const int row = (px.width * 3 + 3) & ~3;
    std::vector<unsigned char> file(54 + static_cast<std::size_t>(row) * px.height);
    BITMAPFILEHEADER head{};
    head.bfType = 0x4D42;
    head.bfSize = static_cast<DWORD>(file.size());
    head.bfOffBits = 54;
    BITMAPINFOHEADER info{};
    info.biSize = sizeof info;
    info.biWidth = px.width;
    info.biHeight = px.height;
    info.biPlanes = 1;
    info.biBitCount = 24;
    std::memcpy(file.data(), &head, sizeof head);
    std::memcpy(file.data() + sizeof head, &info, sizeof info);
    for (int y = 0; y < px.height; ++y) {
        // The positive height in the header means the bottom row comes first, so the rows are
        // written upside down. The 54 bytes skipped are the two headers, 14 and 40.
        unsigned char* line = file.data() + 54 + static_cast<std::size_t>(px.height - 1 - y) * row;
        for (int x = 0; x < px.width; ++x) {
            const COLORREF c = px.At(x, y);
            line[3 * x] = GetBValue(c);
            line[3 * x + 1] = GetGValue(c);
            line[3 * x + 2] = GetRValue(c);
        }
    }
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    DWORD put = 0;
    const bool ok = WriteFile(f, file.data(), static_cast<DWORD>(file.size()), &put, nullptr) && put == file.size();
    CloseHandle(f);
    return ok;
}

namespace {

// The head of a process's parameter block up to its current directory (the
// system headers name only the later fields).
struct ProcessParametersHead {
    // The order and types of these fields matter, since they alone place currentDirectory at its
    // offset: 56 bytes in a 64-bit build, 36 in a 32-bit one.
    ULONG maximumLength, length, flags, debugFlags;
    HANDLE consoleHandle;
    ULONG consoleFlags;
    HANDLE standardInput, standardOutput, standardError;
    UNICODE_STRING currentDirectory;
};

// A text of another process's parameter block, picked by which.
template <class Pick>
std::string ProcessParameterText(DWORD pid, Pick which) {
    // Any step that fails, from opening the process to reading the text, ends in an empty string.
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
    if (!process) return {};
    std::string result;
    PROCESS_BASIC_INFORMATION info{};
    ULONG got = 0;
    PEB peb{};
    RTL_USER_PROCESS_PARAMETERS params{};
    SIZE_T read = 0;
    // Each address found is valid only in the other process, so every link is copied over before
    // the next is followed: the PEB, then the parameter block, then the text.
    if (NtQueryInformationProcess(process, ProcessBasicInformation, &info, sizeof info, &got) == 0 &&
        ReadProcessMemory(process, info.PebBaseAddress, &peb, sizeof peb, &read) &&
        ReadProcessMemory(process, peb.ProcessParameters, &params, sizeof params, &read)) {
        const UNICODE_STRING& text = which(params);
        // Length counts bytes, not characters, and leaves out any terminator.
        std::wstring wide(text.Length / sizeof(wchar_t), L'\0');
        if (!wide.empty() && ReadProcessMemory(process, text.Buffer, &wide[0], text.Length, &read)) {
            // The first call only measures. Because the source length is given explicitly, n
            // includes no terminator and the string gets exactly the converted bytes.
            const int n = WideCharToMultiByte(CP_ACP, 0, wide.c_str(), static_cast<int>(wide.size()), nullptr, 0,
                                              nullptr, nullptr);
            result.resize(static_cast<std::size_t>(n));
            WideCharToMultiByte(CP_ACP, 0, wide.c_str(), static_cast<int>(wide.size()), &result[0], n, nullptr,
                                nullptr);
        }
    }
    CloseHandle(process);
    return result;
}

}  // namespace

std::string CommandLineOf(DWORD pid) {
    return ProcessParameterText(pid, [](const RTL_USER_PROCESS_PARAMETERS& p) -> const UNICODE_STRING& {
        return p.CommandLine;
    });
}

std::string CurrentDirectoryOf(DWORD pid) {
    // Keeps the cast below inside the local copy of the block, which is only as large as the
    // system's type.
    static_assert(sizeof(ProcessParametersHead) <= sizeof(RTL_USER_PROCESS_PARAMETERS), "parameter block head");
    return ProcessParameterText(pid, [](const RTL_USER_PROCESS_PARAMETERS& p) -> const UNICODE_STRING& {
        return reinterpret_cast<const ProcessParametersHead*>(&p)->currentDirectory;
    });
}

Process::~Process() {
    if (pi.hProcess) {
        // A zero wait only asks whether the process still runs. One that does is ended with code
        // 99, so a test that stops early does not leave its program behind.
        if (WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(pi.hProcess, 99);
        CloseHandle(pi.hProcess);
    }
    if (pi.hThread) CloseHandle(pi.hThread);
}

namespace {

// What a program that did not end shows: its windows and their texts, so
// that a failure names the question or dialog it waits on.
BOOL CALLBACK DescribeChild(HWND child, LPARAM) {
    const std::string text = TextOf(child);
    if (!text.empty()) std::fprintf(stderr, "    %s \"%s\"\n", ClassOf(child).c_str(), text.c_str());
    return TRUE;
}

void DescribeWindows(DWORD pid) {
    std::fprintf(stderr, "process %lu is still running; its windows:\n", static_cast<unsigned long>(pid));
    for (HWND w : tgtest::ProcessWindows(pid)) {
        std::fprintf(stderr, "  %s \"%s\"%s\n", ClassOf(w).c_str(), TextOf(w).c_str(),
                     IsWindowVisible(w) ? " visible" : "");
        // Hidden windows are listed by themselves, without their children, to keep the report
        // short.
        if (!IsWindowVisible(w)) continue;
        EnumChildWindows(w, DescribeChild, 0);
    }
}

}  // namespace

// STILL_ACTIVE is returned when no process was started and when the wait did not succeed. A
// timeout of 0 is a quiet probe, as the windows are listed only after a real wait.
DWORD Process::Wait(int timeoutMs) {
    if (!pi.hProcess) return STILL_ACTIVE;
    if (WaitForSingleObject(pi.hProcess, static_cast<DWORD>(timeoutMs)) != WAIT_OBJECT_0) {
        if (timeoutMs > 0) DescribeWindows(pi.dwProcessId);
        return STILL_ACTIVE;
    }
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(pi.hProcess, &code);
    return code;
}

bool Start(Process& p, const std::string& exe, const std::string& args, const std::string& dir) {
    STARTUPINFOA si{};
    si.cb = sizeof si;
    // The program path is quoted so that spaces in it do not split it. The arguments are appended
    // as given, so the caller quotes those that need it.
    const std::string cmd = "\"" + exe + "\"" + (args.empty() ? "" : " " + args);
    return tgtest::CreateTestProcess(exe.c_str(), cmd, false, dir.empty() ? nullptr : dir.c_str(), si, p.pi);
}

// The grid lies over the chooser's invisible group box: cells of
// (width - 119) / 16 by (height - 119) / 16 pixels, 7 apart, 16 a row.
HWND PickColourCell(DWORD pid, int cell, bool doubleClick, int timeoutMs) {
    constexpr int kGridBox = 8351, kGap = 7, kMargin = 119, kPerRow = 16;
    HWND chooser = WaitForDialogWithItem(pid, kGridBox, timeoutMs);
    if (!chooser) return nullptr;
    HWND grid = nullptr;
    // The chooser can be found before its grid exists, so the grid gets a wait of its own, again
    // up to the full timeout.
    for (int waited = 0; waited < timeoutMs && !grid; waited += 50) {
        grid = FindWindowExA(chooser, nullptr, "TG_COLORBUTTONS", nullptr);
        if (!grid) Sleep(50);
    }
    if (!grid) return nullptr;
    RECT client{};
    GetClientRect(grid, &client);
    // The margin of 119 is 17 gaps of 7, one on each side of the 16 cells. A client area of 439 by
    // 279 gives cells of 20 by 10, and cell 18, in column 2 of row 1, is clicked at its centre,
    // 71,29.
    const int w = (client.right - kMargin) / kPerRow, h = (client.bottom - kMargin) / kPerRow;
    const POINT p{(w + kGap) * (cell % kPerRow) + kGap + w / 2, (h + kGap) * (cell / kPerRow) + kGap + h / 2};
    Send(grid, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    Send(grid, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    // Windows reports the second press of a double click as this message in place of another
    // button down, so it follows the complete first click.
    if (doubleClick) Send(grid, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    return chooser;
}

}  // namespace tgui
