// Driving Portmanz's windows from a test: a program folder of its own,
// windows found by process and caption, controls set and read by message.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace pmtest {

// The build's program directory, with its trailing backslash.
std::string BinDir();

// A fresh program folder: label.ini naming the English language file, the
// language file and the driver plug-ins of the build.
std::string MakeProgramFolder(const std::string& name, bool withLanguage = true);

// A visible top-level dialog of process pid whose caption is caption
// (any caption when null); null after ten seconds.
HWND WaitForDialog(DWORD pid, const char* caption);
// The same for a dialog that shows text in one of its static controls.
HWND WaitForMessageBox(DWORD pid, const std::string& text);
// The main window of Portmanz in process pid, once it is visible.
HWND WaitForMainWindow(DWORD pid);
// The main dialog: the main window's child dialog.
HWND MainDialog(HWND mainWindow);
// Waits until the window is gone; false after ten seconds.
bool WaitGone(HWND window);
// Waits until done() holds; false after ten seconds.
bool WaitFor(const std::function<bool()>& done);

std::string Text(HWND window);
std::string ItemText(HWND dialog, int id);
// Every static text of a window (a message box's message).
std::string StaticTexts(HWND window);
std::vector<std::string> ComboItems(HWND combo);
std::string ComboSelection(HWND combo);
bool Visible(HWND dialog, int id);

// Sets an edit's text (its change notification runs at once).
void SetItemText(HWND dialog, int id, const std::string& text);
// Selects the combo entry and tells the dialog as a user's choice does.
bool ChooseComboEntry(HWND dialog, int id, const std::string& entry, int notification);
// A button press that may open a modal window: posted, not waited for.
void PostClick(HWND dialog, int id);
// A button press that returns when the dialog has handled it.
void SendClick(HWND dialog, int id);

// Runs an operator beside the test (answering the dialogs a call opens)
// and joins it when it goes out of scope.
class Operator {
public:
    explicit Operator(std::function<void()> work) : thread_(std::move(work)) {}
    ~Operator() { Join(); }
    void Join() {
        if (thread_.joinable()) thread_.join();
    }

private:
    std::thread thread_;
};

// The recording test driver's log: set for this process, read back.
std::string StartDriverLog(const std::string& folder);
std::vector<std::string> DriverLogLines(const std::string& path);
// The query codes in the log's GetPrinterName lines, in order.
std::vector<int> LoggedQueryCodes(const std::string& path);

std::vector<unsigned char> ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::vector<unsigned char>& bytes);

}  // namespace pmtest
