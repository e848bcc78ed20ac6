// Wine printers for the tests: the PostScript driver with a PPD whose page
// is the test label (4 x 3 inches at 300 dpi), 35 paper bins and two
// resident fonts, each printer's port a file. Added once per test program
// and removed at its end.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <thread>

namespace gdivatest {

constexpr const char kLabelPrinter[] = "Tagmaro Gdiva Label";
constexpr const char kOtherPrinter[] = "Tagmaro Gdiva Other";
constexpr int kPaperBins = 35;
// The label page: 288 x 216 points.
constexpr int kPageWidthPixels = 1200;
constexpr int kPageHeightPixels = 900;
constexpr int kLabelWidth = 1016;   // 0.1 mm
constexpr int kLabelLength = 762;

// The ports (Windows paths) of the two printers; empty until installed.
const std::string& LabelPort();
const std::string& OtherPort();
// True when both printers are there.
bool PrintersInstalled();
void SetDefault(const char* printer);

// A job's PostScript from a port file, cut at its end (the spooler writes
// each job over the file without shortening it); empty when there is none.
std::string ReadJob(const std::string& port);
void ForgetJob(const std::string& port);

// Watches for a dialog of this process with the given caption and runs the
// action on it from a second thread; the destructor waits for the watcher.
class DialogWatcher {
public:
    DialogWatcher(const char* caption, std::function<void(HWND)> action, DWORD timeoutMs = 20000);
    ~DialogWatcher();
    bool Seen() const { return seen_; }

private:
    std::thread thread_;
    volatile bool seen_ = false;
    volatile bool stop_ = false;
};

// Print dialog controls.
constexpr int kPrintDialogCopies = 0x482;

}  // namespace gdivatest
