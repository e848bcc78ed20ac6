// Tagdesk.exe under Wine with each of the suite's printer drivers as the
// driver of printer slot 0: the driver is loaded through the binding and
// names itself in the caption, and Vostel's service menu command, given to
// Tagdesk as its menu gives it, reaches the configured port through
// Tagdesk's own service callback.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "program_folder.h"
#include "ui_driver.h"

namespace tgtest_app {
namespace {

const char kMainClass[] = "Tagmaro32";
constexpr int kLongWait = 30000;
constexpr int kServiceCommand = 250;  // the service menu item the EPL driver installs
// Vostel's SERVICE dialog and the buttons of its message boxes.
constexpr int kCalibrateButton = 1043;
constexpr int kQuitButton = 1;

struct DriverCase {
    const char* slotName;  // as the configuration names it
    const char* file;      // the plug-in file the binding loads
    const char* name;      // the driver's answer to the name query
};

const DriverCase kDrivers[] = {
    {"KORMIN", "LKORMIN.D32", "LKORMIN"},  // its module's name
    {"VOSTEL", "LVOSTEL.D32", "VOSTEL"},
    {"PELO", "LPELO.D32", "PELO"},
    {"GDIVA", "LGDIVA.D32", "GDIVA"},
};

std::string DriverFolder(const DriverCase& d, const std::string& name) {
    FolderOptions o;
    o.driver = d.slotName;
    const std::string dir = MakeProgramFolder(name, o);
    CopyFileA((BinDir() + "\\" + d.file).c_str(), (dir + "\\" + d.file).c_str(), FALSE);
    return dir;
}

TEST(TagdeskDrivers, EachDriverRunsAsTheFirstSlot) {
    for (const DriverCase& d : kDrivers) {
        SCOPED_TRACE(d.slotName);
        const std::string dir = DriverFolder(d, std::string("drv_") + d.slotName);
        tgui::Process program;
        ASSERT_TRUE(tgui::Start(program, dir + "\\Tagdesk.exe", "-E", dir));
        HWND main = tgui::WaitForWindow(program.Id(), kMainClass, "", kLongWait);
        ASSERT_NE(main, nullptr);
        // The caption holds the bound plug-in's own answer.
        EXPECT_EQ(tgui::TextOf(main), std::string("Tagmaro [") + d.name + "] - (Untitled)");
        PostMessageA(main, WM_CLOSE, 0, 0);
        EXPECT_EQ(program.Wait(kLongWait), 0u);
    }
}

// The operator calibrates the EPL printer from Tagdesk's Service menu: the
// driver finds the slot's port through Tagdesk's callback and sends it the
// calibration command.
TEST(TagdeskDrivers, VostelCalibratesFromTheServiceMenu) {
    const std::string dir = DriverFolder(kDrivers[1], "drv_vostel_service");
    const std::string port = dir + "\\out.prn";
    DeleteFileA(port.c_str());
    tgui::Process program;
    ASSERT_TRUE(tgui::Start(program, dir + "\\Tagdesk.exe", "-E", dir));
    HWND main = tgui::WaitForWindow(program.Id(), kMainClass, "", kLongWait);
    ASSERT_NE(main, nullptr);
    PostMessageA(main, WM_COMMAND, kServiceCommand, 0);
    HWND service = tgui::WaitForDialogWithItem(program.Id(), kCalibrateButton, kLongWait);
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(tgui::TextOf(service), "Vostel Service Menu");
    tgui::Press(service, kCalibrateButton);
    HWND ask = tgui::WaitForMessageBox(program.Id(), "Stop", kLongWait);
    ASSERT_NE(ask, nullptr);
    tgui::Press(ask, IDYES);
    HWND done = tgui::WaitForMessageBox(program.Id(), "OK", kLongWait);
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(tgui::MessageBoxText(done), "Completed");
    tgui::Press(done, IDOK);
    tgui::WaitGone(done);
    tgui::Press(service, kQuitButton);
    tgui::WaitGone(service);
    EXPECT_EQ(ReadText(port), "\n\nxa\n\n");
    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.Wait(kLongWait), 0u);
}

}  // namespace
}  // namespace tgtest_app
