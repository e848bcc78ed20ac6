// Tagdesk.exe's label set-up sheet, opened from the menu commands: its
// "Setup..." button runs the real Portmanz.exe on Tagdesk's configuration
// file, the printer list shows the slot Portmanz saved, and the printer
// chosen there is the one the label is saved with; a printer whose driver
// is missing is refused and Cancel changes nothing.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <tlhelp32.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "oracle.h"
#include "portmanz_ids.h"
#include "program_folder.h"
#include "tg_config.h"
#include "tg_label_file.h"
#include "ui_driver.h"
#include "ui_support.h"
#include "setup_sheet_ui.h"

namespace tgtest_app {
namespace {

const char kMainClass[] = "Tagmaro32";
constexpr int kLongWait = 30000;
constexpr int kPollMs = 50;
constexpr int kSaveAgainMs = 1000;
// The sheet's page controls.
constexpr int kSetupButton = 975;
constexpr int kPrinterList = 991;
constexpr int kLabelStocks = 1001;
constexpr int kWidthField = 951;
// The stock dialog's controls.
constexpr int kStockNames = 1150;
constexpr int kStockOpen = 963;
constexpr int kStockSave = 964;
// The properties page's controls.
constexpr int kSpeedField = 959;
constexpr int kDensityField = 960;
constexpr int kContinuousBox = 969;
constexpr int kSensorList = 971;
constexpr int kGapField = 984;
constexpr int kApplySettings = 993;
// Tagdesk's menu commands (its resource header shares control ids with
// Portmanz's, so they are named here).
constexpr int kCommandNew = 101;
constexpr int kCommandSave = 103;
constexpr int kCommandModifyFormat = 107;

// A process that parent started from the named file, once it is there.
DWORD WaitForChild(DWORD parent, const char* exe) {
    for (int waited = 0; waited <= kLongWait; waited += kPollMs) {
        HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
        PROCESSENTRY32 e{};
        e.dwSize = sizeof e;
        DWORD found = 0;
        for (BOOL more = Process32First(snap, &e); more && !found; more = Process32Next(snap, &e))
            if (e.th32ParentProcessID == parent && lstrcmpiA(e.szExeFile, exe) == 0) found = e.th32ProcessID;
        CloseHandle(snap);
        if (found) return found;
        Sleep(kPollMs);
    }
    return 0;
}

HWND PrinterPage(HWND sheet) {
    for (HWND child = FindWindowExA(sheet, nullptr, "#32770", nullptr); child;
         child = FindWindowExA(sheet, child, "#32770", nullptr))
        if (GetDlgItem(child, kSetupButton)) return child;
    return nullptr;
}

void ChoosePrinter(HWND page, int position) {
    HWND list = GetDlgItem(page, kPrinterList);
    SendMessageA(list, LB_SETCURSEL, position, 0);
    PostMessageA(page, WM_COMMAND, MAKEWPARAM(kPrinterList, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
}

// A label of the ZPL driver's slot, two across.
bool WriteKorminLabel(const std::string& path) {
    tg::LabelSettings s{};
    if (!WriteTestLabel(path, 2, 1) || !ReadLabelSettings(path, s)) return false;
    std::memset(s.driverName, 0, sizeof s.driverName);
    std::memcpy(s.driverName, "KORMIN", 6);
    s.printerIndex = 0;
    s.width = 600;
    s.height = 400;
    std::string bytes = ReadText(path);
    std::memcpy(&bytes[offsetof(tg::LabelFileHeader, settings)], &s, sizeof s);
    WriteText(path, bytes);
    return true;
}

std::string SettingsDriver(const tg::LabelSettings& s) {
    return std::string(s.driverName, strnlen(s.driverName, sizeof s.driverName));
}

// Tagdesk's main window, its set-up sheet and the page a test works on.
struct OpenSheet {
    HWND main = nullptr, sheet = nullptr, page = nullptr;
};
// Tagdesk started from startDir on a label of the ZPL driver's slot, and
// its Modify format sheet.
void OpenModifySheet(tgui::Process& program, const std::string& dir, const std::string& label,
                     const std::string& startDir, OpenSheet& out) {
    ASSERT_TRUE(tgui::Start(program, dir + "\\Tagdesk.exe", "\"" + label + "\" -E", startDir));
    out.main = tgui::WaitForWindow(program.Id(), kMainClass, "", kLongWait);
    ASSERT_NE(out.main, nullptr);
    ASSERT_TRUE(WaitForCaption(out.main, "Tagmaro [LKORMIN] - " + label.substr(label.find_last_of('\\') + 1)));
    PostMessageA(out.main, WM_COMMAND, kCommandModifyFormat, 0);
    out.sheet = WaitForSheet(program.Id(), "Modify label");
    ASSERT_NE(out.sheet, nullptr);
    EXPECT_TRUE(WaitForCaption(out.sheet, "Modify label (KORMIN)"));
    out.page = PrinterPage(out.sheet);
    ASSERT_NE(out.page, nullptr);
}

// The operator's work in Portmanz: printer 2 becomes the EPL driver on a
// TCP/IP port, and the table is saved on the way out.
void EditSecondSlotInPortmanz(DWORD portmanz) {
    HWND main = pmtest::WaitForMainWindow(portmanz);
    ASSERT_NE(main, nullptr);
    HWND dialog = pmtest::MainDialog(main);
    ASSERT_NE(dialog, nullptr);
    const int row = 1;
    ASSERT_TRUE(pmtest::ChooseComboEntry(dialog, IDC_DRIVER_FIRST + row, "LVOSTEL", CBN_SELCHANGE));
    pmtest::PostClick(dialog, IDC_EDIT_FIRST + row);
    HWND edit = pmtest::WaitForDialog(portmanz, "Edit port");
    ASSERT_NE(edit, nullptr);
    SendMessageA(edit, WM_COMMAND, MAKEWPARAM(IDC_TYPE_TCPIP, BN_CLICKED), 0);
    pmtest::SetItemText(edit, IDC_FIRST_TEXT, "127.0.0.1");
    pmtest::SetItemText(edit, IDC_SECOND_TEXT, "9100");
    PostMessageA(edit, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(pmtest::WaitGone(edit));
    pmtest::PostClick(dialog, IDC_QUIT);
    HWND question = pmtest::WaitForMessageBox(portmanz, "The printer table has changed. Save the changes?");
    ASSERT_NE(question, nullptr);
    PostMessageA(question, WM_COMMAND, IDYES, 0);
}

// Modify format, "Setup...": Portmanz runs from the program folder on the
// configuration file; after it ends the list shows its new slot, which is
// then chosen and saved with the label. The folder's name has a blank, and
// a program named after the folder's first word waits beside it.
TEST(TagdeskSetupSheet, SetupRunsPortmanzAndTheChosenPrinterIsSavedWithTheLabel) {
    const std::string parent = tgtest::TempDir("sheet_ports");
    FolderOptions o;
    o.driver = "KORMIN";
    const std::string dir = MakeProgramFolder("sheet_ports\\setup sheet", o);
    for (const char* file : {"Portmanz.exe", "cfgeng32.lng", "LKORMIN.D32", "LVOSTEL.D32"})
        ASSERT_TRUE(CopyFileA((BinDir() + "\\" + file).c_str(), (dir + "\\" + file).c_str(), FALSE)) << file;
    ASSERT_TRUE(CopyFileA((BinDir() + "\\tg_harness_probe.exe").c_str(), (parent + "\\setup.exe").c_str(), FALSE));
    const std::string label = dir + "\\PORTS.LBL";
    ASSERT_TRUE(WriteKorminLabel(label));

    tgui::Process program;
    OpenSheet opened;
    ASSERT_NO_FATAL_FAILURE(OpenModifySheet(program, dir, label, parent, opened));
    HWND main = opened.main, sheet = opened.sheet, page = opened.page;
    HWND list = GetDlgItem(page, kPrinterList);
    std::string lowerDir = dir;
    CharLowerBuffA(&lowerDir[0], static_cast<DWORD>(lowerDir.size()));
    EXPECT_EQ(ListItems(list), std::vector<std::string>{"KORMIN\t(" + lowerDir + "\\out.prn)"});

    tgui::Press(page, kSetupButton);
    const DWORD portmanz = WaitForChild(program.Id(), "Portmanz.exe");
    ASSERT_NE(portmanz, 0u) << "Portmanz was not started";
    EXPECT_EQ(tgui::CommandLineOf(portmanz), "\"" + dir + "\\Portmanz\" " + dir + "\\Tagdesk.CFG -l");
    // Started in the program folder; read from the running process, whose
    // own start may be rewriting the name (with or without its backslash).
    std::string current = tgui::CurrentDirectoryOf(portmanz);
    if (!current.empty() && current.back() == '\\') current.pop_back();
    EXPECT_EQ(current, dir);
    EditSecondSlotInPortmanz(portmanz);
    HANDLE ended = OpenProcess(SYNCHRONIZE, FALSE, portmanz);
    if (ended) {
        EXPECT_EQ(WaitForSingleObject(ended, kLongWait), WAIT_OBJECT_0);
        CloseHandle(ended);
    }

    // Tagdesk read the file again: the saved slot is in the list.
    std::vector<std::string> items;
    for (int waited = 0; waited <= kLongWait && items.size() < 2; waited += kPollMs) {
        items = ListItems(list);
        Sleep(kPollMs);
    }
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].rfind("LVOSTEL\t(ip:127.0.0.1:9100)", 0), 0u) << items[1];

    ChoosePrinter(page, 1);
    EXPECT_TRUE(WaitForCaption(sheet, "Modify label (LVOSTEL)"));
    PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
    ASSERT_TRUE(tgui::WaitGone(sheet));
    EXPECT_TRUE(WaitForCaption(main, "Tagmaro [VOSTEL] - PORTS.LBL")) << tgui::TextOf(main);

    // As with the stocks: Save again until the label has taken the sheet's
    // values.
    tg::LabelSettings saved{};
    for (int waited = 0; waited <= kLongWait; waited += kPollMs) {
        if (waited % kSaveAgainMs == 0) PostMessageA(main, WM_COMMAND, kCommandSave, 0);
        Sleep(kPollMs);
        if (ReadLabelSettings(label, saved) && SettingsDriver(saved) == "LVOSTEL") break;
    }
    EXPECT_EQ(SettingsDriver(saved), "LVOSTEL");
    EXPECT_EQ(saved.printerIndex, 1);
    EXPECT_EQ(saved.across, 1) << "another driver starts with one label across";
    EXPECT_EQ(saved.width, 600);

    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.Wait(kLongWait), 0u);
}

// The file names of the folder that match pattern, as the file system
// spells them.
std::vector<std::string> FilesLike(const std::string& dir, const char* pattern) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found{};
    HANDLE search = FindFirstFileA((dir + "\\" + pattern).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do names.push_back(found.cFileName);
    while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
}

std::string StockName(const tg::LabelSettings& s) {
    return std::string(s.stockName, strnlen(s.stockName, sizeof s.stockName));
}

// "Label Stocks": with no stock in the program folder the list is empty and
// Open of a typed name says the stock does not exist; Save of a 12-character
// name writes the sheet's values as the first 8 characters upper-cased with
// ".STK", and saving over it asks first; Open of that stock (typed with
// another extension) puts its values into the sheet, and OK gives them to
// the label that Save then writes.
TEST(TagdeskSetupSheet, LabelStocksAreSavedFromAndOpenedIntoTheSheet) {
    FolderOptions o;
    o.driver = "KORMIN";
    const std::string dir = MakeProgramFolder("sheet_stocks", o);
    ASSERT_TRUE(CopyFileA((BinDir() + "\\LKORMIN.D32").c_str(), (dir + "\\LKORMIN.D32").c_str(), FALSE));
    const std::string label = dir + "\\STOCKS.LBL";
    ASSERT_TRUE(WriteKorminLabel(label));

    tgui::Process program;
    OpenSheet opened;
    ASSERT_NO_FATAL_FAILURE(OpenModifySheet(program, dir, label, dir, opened));
    HWND main = opened.main, sheet = opened.sheet, page = opened.page;

    tgui::Press(page, kLabelStocks);
    HWND stocks = tgui::WaitForDialog(program.Id(), "Label Stocks");
    ASSERT_NE(stocks, nullptr);
    EXPECT_TRUE(ComboItems(GetDlgItem(stocks, kStockNames)).empty());
    tgui::SetItemText(stocks, kStockNames, "nostock");
    tgui::Press(stocks, kStockOpen);
    HWND box = tgui::WaitForMessageBox(program.Id(), "Label Stocks", kLongWait);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(tgui::MessageBoxText(box), "This stock does not exist.");
    tgui::Press(box, IDOK);
    ASSERT_TRUE(tgui::WaitGone(box));
    EXPECT_TRUE(IsWindowVisible(stocks)) << "the dialog stays after a missing stock";

    tgui::SetItemText(stocks, kStockNames, "labelstock12");
    tgui::Press(stocks, kStockSave);
    ASSERT_TRUE(tgui::WaitGone(stocks));
    std::vector<std::string> files;
    for (int waited = 0; waited <= kLongWait && files.empty(); waited += kPollMs) {
        files = FilesLike(dir, "*.STK");
        Sleep(kPollMs);
    }
    ASSERT_EQ(files, std::vector<std::string>{"LABELSTO.STK"});
    const std::string stock = dir + "\\LABELSTO.STK";
    tg::LabelSettings saved{};
    ASSERT_TRUE(ReadLabelSettings(stock, saved));
    EXPECT_EQ(StockName(saved), "labelsto");
    EXPECT_EQ(saved.width, 600);
    EXPECT_EQ(saved.height, 400);
    EXPECT_EQ(SettingsDriver(saved), "KORMIN");

    // Another size in the stock file, to be seen in the label.
    saved.width = 420;  // two across at the 60 mm pitch still fit the printer
    saved.height = 333;
    std::string bytes = ReadText(stock);
    std::memcpy(&bytes[offsetof(tg::LabelFileHeader, settings)], &saved, sizeof saved);
    WriteText(stock, bytes);

    // Opened from the size page's button this time: the printer page still
    // gives the stock its printer.
    HWND sizePage = PageWith(sheet, kWidthField);
    ASSERT_NE(sizePage, nullptr);
    tgui::Press(sizePage, kLabelStocks);
    stocks = tgui::WaitForDialog(program.Id(), "Label Stocks");
    ASSERT_NE(stocks, nullptr);
    EXPECT_EQ(ComboItems(GetDlgItem(stocks, kStockNames)), std::vector<std::string>{"LABELSTO"});
    // Saving over it asks first; Cancel keeps the dialog and the file.
    tgui::SetItemText(stocks, kStockNames, "LabelStoX");
    tgui::Press(stocks, kStockSave);
    box = tgui::WaitForMessageBox(program.Id(), "Label Stocks", kLongWait);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(tgui::MessageBoxText(box), "This stock exists already. Replace it?");
    tgui::Press(box, IDCANCEL);
    ASSERT_TRUE(tgui::WaitGone(box));
    EXPECT_TRUE(IsWindowVisible(stocks));
    tgui::SetItemText(stocks, kStockNames, "labelsto.txt");
    tgui::Press(stocks, kStockOpen);
    ASSERT_TRUE(tgui::WaitGone(stocks));
    EXPECT_TRUE(WaitForItemText(sizePage, kWidthField, "42.0"));
    EXPECT_EQ(tgui::TextOf(sheet), "Modify label (KORMIN)");

    PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
    ASSERT_TRUE(tgui::WaitGone(sheet));
    // The sheet's window is gone before the label takes its values, and a
    // Save taken in between writes the old ones: Save again until it shows.
    tg::LabelSettings written{};
    for (int waited = 0; waited <= kLongWait; waited += kPollMs) {
        if (waited % kSaveAgainMs == 0) PostMessageA(main, WM_COMMAND, kCommandSave, 0);
        Sleep(kPollMs);
        if (ReadLabelSettings(label, written) && written.width == 420) break;
    }
    EXPECT_EQ(written.width, 420);
    EXPECT_EQ(written.height, 333);
    EXPECT_EQ(StockName(written), "LABELSTO");

    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.Wait(kLongWait), 0u);
}

// New label in a started Tagdesk, and the sheet's properties page.
void OpenNewLabelProperties(tgui::Process& program, OpenSheet& out) {
    out.main = tgui::WaitForWindow(program.Id(), kMainClass, "", kLongWait);
    ASSERT_NE(out.main, nullptr);
    PostMessageA(out.main, WM_COMMAND, kCommandNew, 0);
    out.sheet = WaitForSheet(program.Id(), "New label");
    ASSERT_NE(out.sheet, nullptr);
    out.page = PageWith(out.sheet, kSpeedField);
    ASSERT_NE(out.page, nullptr);
}

// The driver log's lines from the label started for the settings on.
std::vector<std::string> LabelCalls(const std::string& log) {
    std::vector<std::string> calls;
    const std::string text = ReadText(log);
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        for (const char* op : {" StartPrintLabel ", " EndPrintLabel "})
            if (line.find(op) != std::string::npos) calls.push_back(op);
        at = end + 1;
    }
    return calls;
}

// New label on a driver whose speed range is 0x0401 with default 0 and
// whose density has equal limits: the speed offers 0..4 and a speed of 5
// is refused with the range message, the density is disabled, the sensor
// list the driver leaves empty is numbered, "Apply Settings..." ends the
// label it starts on the driver, and ticking "Continuous label" disables
// the sensor list and the gap.
TEST(TagdeskSetupSheet, LabelPropertiesFollowTheDriversRangesAndApplySettingsEndsItsLabel) {
    const std::string dir = MakeProgramFolder("sheet_properties");
    SetEnvironmentVariableA("TAGMARO_TESTDRV_CAPS", "0x5000");     // continuous, apply settings
    SetEnvironmentVariableA("TAGMARO_TESTDRV_CAPS2", "0x20");      // gap field
    SetEnvironmentVariableA("TAGMARO_TESTDRV_ANSWERS", "3=0x0401;63=0;4=0x0303;64=3;59=2");
    tgui::Process program;
    const bool started = tgui::Start(program, dir + "\\Tagdesk.exe", "-E", dir);
    for (const char* name : {"TAGMARO_TESTDRV_CAPS", "TAGMARO_TESTDRV_CAPS2", "TAGMARO_TESTDRV_ANSWERS"})
        SetEnvironmentVariableA(name, nullptr);
    ASSERT_TRUE(started);
    OpenSheet opened;
    ASSERT_NO_FATAL_FAILURE(OpenNewLabelProperties(program, opened));
    HWND main = opened.main, sheet = opened.sheet, page = opened.page;
    HWND speed = GetDlgItem(page, kSpeedField);
    HWND sensors = GetDlgItem(page, kSensorList);
    ASSERT_TRUE(WaitForItemText(page, kSpeedField, "0")) << tgui::ItemText(page, kSpeedField);
    EXPECT_TRUE(IsWindowEnabled(speed));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, kDensityField)));
    EXPECT_EQ(ComboItems(sensors), (std::vector<std::string>{"0", "1", "2"}));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, kGapField)));

    tgui::SetItemText(page, kSpeedField, "5");
    PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
    HWND box = tgui::WaitForMessageBox(program.Id(), "Error", kLongWait);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(tgui::MessageBoxText(box), "The print speed is not valid.The value must lie between %%.(0-4)!");
    tgui::Press(box, IDOK);
    ASSERT_TRUE(tgui::WaitGone(box));
    EXPECT_TRUE(IsWindowVisible(sheet)) << "a speed out of range keeps the sheet";

    tgui::SetItemText(page, kSpeedField, "2");
    tgui::Press(page, kApplySettings);
    std::vector<std::string> calls;
    for (int waited = 0; waited <= kLongWait && calls.size() < 2; waited += kPollMs) {
        calls = LabelCalls(dir + "\\driver.log");
        Sleep(kPollMs);
    }
    EXPECT_EQ(calls, (std::vector<std::string>{" StartPrintLabel ", " EndPrintLabel "}));

    SendMessageA(GetDlgItem(page, kContinuousBox), BM_SETCHECK, BST_CHECKED, 0);
    PostMessageA(page, WM_COMMAND, MAKEWPARAM(kContinuousBox, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(page, kContinuousBox)));
    EXPECT_TRUE(WaitForEnabled(sensors, false));
    EXPECT_TRUE(WaitForEnabled(GetDlgItem(page, kGapField), false));

    PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
    ASSERT_TRUE(tgui::WaitGone(sheet));
    PostMessageA(main, WM_CLOSE, 0, 0);
    HWND question = tgui::WaitForMessageBox(program.Id(), "Tagmaro", 5000);
    if (question) tgui::Press(question, IDNO);
    EXPECT_EQ(program.Wait(kLongWait), 0u);
}

// The same page on the EPL and SRP drivers: each one's own speed range
// refuses a speed above it with the range message, and its sensor list is
// the driver's.
TEST(TagdeskSetupSheet, LabelPropertiesTakeEachDriversOwnRange) {
    const struct {
        const char* driver;
        const char* file;
        const char* tooFast;
        const char* range;
    } cases[] = {
        {"VOSTEL", "LVOSTEL.D32", "4", "(0-3)!"},
        {"PELO", "LPELO.D32", "5", "(0-4)!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.driver);
        FolderOptions o;
        o.driver = c.driver;
        const std::string dir = MakeProgramFolder(std::string("sheet_range_") + c.driver, o);
        ASSERT_TRUE(CopyFileA((BinDir() + "\\" + c.file).c_str(), (dir + "\\" + c.file).c_str(), FALSE));
        tgui::Process program;
        ASSERT_TRUE(tgui::Start(program, dir + "\\Tagdesk.exe", "-E", dir));
        OpenSheet opened;
        ASSERT_NO_FATAL_FAILURE(OpenNewLabelProperties(program, opened));
        HWND main = opened.main, sheet = opened.sheet, page = opened.page;
        // The page is looked for again while its list is empty: the sheet
        // may make its pages again once the driver is bound.
        HWND sensors = GetDlgItem(page, kSensorList);
        for (int waited = 0; waited <= kLongWait && ComboItems(sensors).empty(); waited += kPollMs) {
            Sleep(kPollMs);
            if (HWND now = PageWith(sheet, kSpeedField)) page = now;
            sensors = GetDlgItem(page, kSensorList);
        }
        EXPECT_FALSE(ComboItems(sensors).empty());
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, kSpeedField)));

        tgui::SetItemText(page, kSpeedField, c.tooFast);
        PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
        HWND box = tgui::WaitForMessageBox(program.Id(), "Error", kLongWait);
        ASSERT_NE(box, nullptr);
        const std::string text = tgui::MessageBoxText(box);
        EXPECT_EQ(text.substr(text.size() - std::strlen(c.range)), c.range) << text;
        tgui::Press(box, IDOK);
        ASSERT_TRUE(tgui::WaitGone(box));
        PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
        ASSERT_TRUE(tgui::WaitGone(sheet));
        PostMessageA(main, WM_CLOSE, 0, 0);
        EXPECT_EQ(program.Wait(kLongWait), 0u);
    }
}

// New label: a printer whose driver file is missing is refused with the
// driver's name, the list goes back to the printer bound before, and Cancel
// leaves the program as it was.
TEST(TagdeskSetupSheet, NewLabelRefusesAMissingDriverAndCancelKeepsEverything) {
    FolderOptions o;
    o.driver = "KORMIN";
    const std::string dir = MakeProgramFolder("sheet_missing", o);
    ASSERT_TRUE(CopyFileA((BinDir() + "\\LKORMIN.D32").c_str(), (dir + "\\LKORMIN.D32").c_str(), FALSE));
    const std::string cfg = dir + "\\Tagdesk.CFG";
    tg::ConfigRecord rec;
    ASSERT_EQ(tg::ReadConfigFile(cfg, rec), tg::kConfigOk);
    tg::SetPrinterSlot(rec, 1, {"COM2", "NODRIVER", 0, "", ""});
    ASSERT_EQ(tg::WriteConfigFile(cfg, rec), 1);

    tgui::Process program;
    ASSERT_TRUE(tgui::Start(program, dir + "\\Tagdesk.exe", "-E", dir));
    HWND main = tgui::WaitForWindow(program.Id(), kMainClass, "", kLongWait);
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(WaitForCaption(main, "Tagmaro [LKORMIN] - (Untitled)"));

    PostMessageA(main, WM_COMMAND, kCommandNew, 0);
    HWND sheet = WaitForSheet(program.Id(), "New label");
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(WaitForCaption(sheet, "New label (KORMIN)"));
    HWND page = PrinterPage(sheet);
    ASSERT_NE(page, nullptr);
    HWND list = GetDlgItem(page, kPrinterList);
    EXPECT_EQ(ListItems(list).size(), 2u);

    ChoosePrinter(page, 1);
    HWND box = tgui::WaitForMessageBox(program.Id(), "Fatal error", kLongWait);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(tgui::MessageBoxText(box), "Printer driver not found: NODRIVER");
    tgui::Press(box, IDOK);
    ASSERT_TRUE(tgui::WaitGone(box));
    EXPECT_TRUE(WaitForCaption(sheet, "New label (KORMIN)"));
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 0);

    PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
    ASSERT_TRUE(tgui::WaitGone(sheet));
    EXPECT_TRUE(WaitForCaption(main, "Tagmaro [LKORMIN] - (Untitled)"));
    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.Wait(kLongWait), 0u);
}

// A label whose own printer's driver is missing, opened for Modify format:
// choosing another printer whose driver is missing too falls back to the
// label's entry once; that failing as well ends the selection (two boxes, no
// loop) and the sheet still answers and cancels.
TEST(TagdeskSetupSheet, ASecondFailedDriverEndsTheFallbackAndTheSheetStaysUsable) {
    FolderOptions o;
    o.driver = "KORMIN";
    const std::string dir = MakeProgramFolder("sheet_double_missing", o);
    ASSERT_TRUE(CopyFileA((BinDir() + "\\LKORMIN.D32").c_str(), (dir + "\\LKORMIN.D32").c_str(), FALSE));
    const std::string cfg = dir + "\\Tagdesk.CFG";
    tg::ConfigRecord rec;
    ASSERT_EQ(tg::ReadConfigFile(cfg, rec), tg::kConfigOk);
    tg::SetPrinterSlot(rec, 1, {"COM2", "NODRIVER", 0, "", ""});
    tg::SetPrinterSlot(rec, 2, {"COM3", "NODRIVE2", 0, "", ""});
    ASSERT_EQ(tg::WriteConfigFile(cfg, rec), 1);
    const std::string label = dir + "\\missing.lab";
    ASSERT_TRUE(WriteKorminLabel(label));
    {
        tg::LabelSettings s{};
        ASSERT_TRUE(ReadLabelSettings(label, s));
        std::memset(s.driverName, 0, sizeof s.driverName);
        std::memcpy(s.driverName, "NODRIVER", 8);
        s.printerIndex = 1;
        std::string bytes = ReadText(label);
        std::memcpy(&bytes[offsetof(tg::LabelFileHeader, settings)], &s, sizeof s);
        WriteText(label, bytes);
    }
    // Every box the program shows until it has been quiet for a while.
    auto answerBoxes = [](DWORD pid, int quietMs) {
        std::vector<std::string> texts;
        while (texts.size() < 5) {
            HWND box = tgui::WaitForMessageBox(pid, "Fatal error", quietMs);
            if (!box) break;
            texts.push_back(tgui::MessageBoxText(box));
            tgui::Press(box, IDOK);
            if (!tgui::WaitGone(box)) break;
        }
        return texts;
    };

    tgui::Process program;
    ASSERT_TRUE(tgui::Start(program, dir + "\\Tagdesk.exe", "\"" + label + "\" -E", dir));
    HWND main = tgui::WaitForWindow(program.Id(), kMainClass, "", kLongWait);
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(WaitForCaption(main, "Tagmaro [LKORMIN] - missing.lab"));
    PostMessageA(main, WM_COMMAND, kCommandModifyFormat, 0);
    HWND sheet = WaitForSheet(program.Id(), "Modify label");
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(WaitForCaption(sheet, "Modify label (NODRIVER)"));
    HWND page = PrinterPage(sheet);
    ASSERT_NE(page, nullptr);
    HWND list = GetDlgItem(page, kPrinterList);
    ASSERT_EQ(ListItems(list).size(), 3u);
    const LRESULT before = SendMessageA(list, LB_GETCURSEL, 0, 0);

    ChoosePrinter(page, 2);
    EXPECT_EQ(answerBoxes(program.Id(), 2000),
              (std::vector<std::string>{"Printer driver not found: NODRIVE2", "Printer driver not found: NODRIVER"}));
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), before);
    // The bound driver is untouched and a good printer can still be chosen.
    ChoosePrinter(page, 0);
    EXPECT_TRUE(WaitForCaption(sheet, "Modify label (KORMIN)"));
    EXPECT_TRUE(answerBoxes(program.Id(), 1000).empty());
    PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
    ASSERT_TRUE(tgui::WaitGone(sheet));
    EXPECT_TRUE(WaitForCaption(main, "Tagmaro [LKORMIN] - missing.lab"));
    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.Wait(kLongWait), 0u);
}

}  // namespace
}  // namespace tgtest_app
