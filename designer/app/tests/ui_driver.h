// Driving real windows from a test: finding a process's windows, reading
// and pressing dialog controls, message boxes, screen pixels and another
// process's command line.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace tgui {

// Top-level windows of a process (0: this process) and class ("" any).
std::vector<HWND> TopWindows(DWORD pid, const std::string& cls, bool visibleOnly = true);
// The first such window whose caption matches (empty: any), or null after
// timeoutMs.
HWND WaitForWindow(DWORD pid, const std::string& cls, const std::string& caption, int timeoutMs = 30000);
// Waits until the window is gone; false after timeoutMs.
bool WaitGone(HWND hwnd, int timeoutMs = 30000);

std::string TextOf(HWND hwnd);
std::string ItemText(HWND dialog, int id);
// The text of a message box (its static text control).
std::string MessageBoxText(HWND box);
// Posts a button's click to its dialog.
void Press(HWND dialog, int id);
// Sends a button's click to its dialog: back once the dialog has handled it
// (a click that opens a modal window comes back when that window closes).
void Click(HWND dialog, int id, int timeoutMs = 30000);
// Waits until a dialog control holds the text; false after timeoutMs.
bool WaitForItemText(HWND dialog, int id, const std::string& text, int timeoutMs = 10000);
// Waits until the window is visible; false after timeoutMs.
bool WaitVisible(HWND hwnd, int timeoutMs = 10000);
// Runs the messages waiting for this thread, its paints too, until none is
// left (the screen then shows what they drew); false when they keep coming
// for timeoutMs.
bool RunWaitingMessages(int timeoutMs = 10000);
// A message sent and waited for (up to timeoutMs); its answer, 0 on a timeout.
LRESULT Send(HWND window, UINT msg, WPARAM wp, LPARAM lp, int timeoutMs = 30000);
// A mouse message at a client point, the left button down unless it is the release.
void Mouse(HWND window, UINT msg, POINT p);
void SetItemText(HWND dialog, int id, const std::string& text);

// A dialog box of this or another process, by caption; waits up to timeoutMs.
HWND WaitForDialog(DWORD pid, const std::string& caption, int timeoutMs = 30000);
// A message box (a dialog with the message text control) by caption.
HWND WaitForMessageBox(DWORD pid, const std::string& caption, int timeoutMs = 30000);
// Dialogs that have a control of this id.
HWND WaitForDialogWithItem(DWORD pid, int itemId, int timeoutMs = 30000);
// The page of a property sheet that holds the control, once the page has
// done its set-up; null after timeoutMs. Of one sheet, or of any sheet of
// the process.
HWND SheetPageWith(HWND sheet, int control, int timeoutMs = 30000);
HWND WaitForSheetPage(DWORD pid, int control, int timeoutMs = 30000);
// A new field made through its property sheet: the command posted to the
// main window, the sheet's page with the control awaited and OK pressed;
// true once the sheet has closed.
bool AcceptNewFieldSheet(DWORD pid, HWND main, UINT command, int pageControl, int timeoutMs = 30000);
// The width entry of the rectangle sheet's page.
constexpr int kRectangleWidthField = 8331;

// The program's colour chooser (SELECT_COLOR): cell `cell` of its grid
// clicked, or double-clicked (which closes it); the chooser, null when it
// did not open.
HWND PickColourCell(DWORD pid, int cell, bool doubleClick, int timeoutMs = 10000);

// Runs fn on a thread of its own while the calling thread goes on (a modal
// dialog on the test's thread, say); Join waits for it.
class Script {
public:
    explicit Script(std::function<void()> fn) : thread_(std::move(fn)) {}
    ~Script() { Join(); }
    void Join() {
        if (thread_.joinable()) thread_.join();
    }

private:
    std::thread thread_;
};

// Pixels of the screen inside rect.
struct Pixels {
    int width = 0, height = 0;
    std::vector<COLORREF> rgb;
    COLORREF At(int x, int y) const { return rgb[static_cast<std::size_t>(y) * width + x]; }
};
Pixels CaptureScreen(const RECT& rect);
// The menu bar of a window as the screen shows it, and so once the window
// has drawn it: the menu colour with dark titles on it.
Pixels CaptureMenuBar(HWND window);
Pixels PaintedMenuBar(HWND window);
// The colour the screen shows in the middle of a window, read until it is
// `want` or 5 seconds passed.
COLORREF MiddleColour(HWND window, COLORREF want);
// Pixels of a window's client area as the screen shows them.
Pixels CaptureClient(HWND window);
// What capture shows once the window has painted: its due paint done and
// answered, then looks taken until two in a row agree and done holds; the
// last look after timeoutMs.
Pixels SettledPixels(HWND window, const std::function<Pixels()>& capture,
                     const std::function<bool(const Pixels&)>& done, int timeoutMs = 10000);
// Dark as a decoder sees it: below half of full brightness.
bool Dark(COLORREF c);
// The dark pixels inside rect (clipped to the picture).
int DarkIn(const Pixels& px, const RECT& rect);
// The pixels inside rect (which may reach past the picture: white there).
Pixels CropPixels(const Pixels& px, const RECT& rect);
// Writes pixels as a 24-bit BMP file (for looking at a failed check).
bool SavePixels(const Pixels& px, const std::string& path);

// The command line another process was started with, and its current
// directory (with its closing backslash).
std::string CommandLineOf(DWORD pid);
std::string CurrentDirectoryOf(DWORD pid);

// A started program.
struct Process {
    PROCESS_INFORMATION pi{};
    ~Process();
    DWORD Id() const { return pi.dwProcessId; }
    // The exit code, or STILL_ACTIVE after timeoutMs.
    DWORD Wait(int timeoutMs = 30000);
};
bool Start(Process& p, const std::string& exe, const std::string& args, const std::string& dir = "");

}  // namespace tgui
