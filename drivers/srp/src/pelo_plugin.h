// Pelo's window side inside the plug-in: the resources of the library and
// the DRIVERINFO dialog.
#pragma once
#include "srp_driver.h"

namespace pelo {

// Texts and dialogs from the library's own resources.
class PluginScreen : public Screen {
public:
    explicit PluginScreen(HINSTANCE module) : module_(module) {}
    bool LoadText(int number, std::string* out) override;
    void ShowDriverInfo(const Driver& driver) override;
    void StopMessage(const char* text, const char* caption) override;

private:
    HINSTANCE module_;
};

// The DRIVERINFO dialog procedure; a dialog opened without a driver shows
// the fallback's lists.
INT_PTR DriverInfoProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, const Driver& fallback);

}  // namespace pelo

// The exported dialog procedure of DRIVERINFO.
extern "C" INT_PTR CALLBACK fnDriverInfo(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
