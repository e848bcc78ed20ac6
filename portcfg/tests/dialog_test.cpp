// Portmanz's window and dialogs in a real screen, run in this process on a
// thread of their own and driven by messages, over the real driver
// plug-ins copied into a program folder of the test's own.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "portmanz.h"
#include "port_text.h"
#include "portmanz_ids.h"
#include "process_windows.h"
#include "tg_config.h"
#include "tg_driver_contract.h"
#include "ui_support.h"

using namespace pmtest;

namespace {

constexpr char kQuestionCaption[] = "Portmanz - printer ports of Tagmaro";
constexpr char kSaveQuestion[] = "The printer table has changed. Save the changes?";
constexpr char kLosesText[] = "Saving in it loses:";
constexpr char kDamagedText[] = "The password record of the configuration file is damaged.";

// Portmanz running in this process until it is closed.
class Session {
public:
    Session(const std::string& folder, const std::string& arguments)
        : thread_([this, folder, arguments] {
              result_ = portmanz::SetupMain(GetModuleHandleA(nullptr), folder, arguments.c_str());
          }) {
        main = WaitForMainWindow(GetCurrentProcessId());
        dialog = main ? MainDialog(main) : nullptr;
        // A sent message is taken only once the start-up load is done (or
        // waits in its message box).
        if (main) SendMessageA(main, WM_NULL, 0, 0);
    }
    ~Session() { CloseDiscarding(); }

    // Closes the window, answering "No" when asked to save.
    void CloseDiscarding() {
        if (!thread_.joinable()) return;
        if (main && IsWindow(main)) PostMessageA(main, WM_CLOSE, 0, 0);
        for (int i = 0; i < 500 && main && IsWindow(main); ++i) {
            if (HWND q = tgtest::FindProcessWindow(GetCurrentProcessId(), "#32770", kQuestionCaption))
                PostMessageA(q, WM_COMMAND, IDNO, 0);
            Sleep(20);
        }
        thread_.join();
    }
    int Result() {
        if (thread_.joinable()) thread_.join();
        return result_;
    }

    HWND main = nullptr;
    HWND dialog = nullptr;

private:
    int result_ = -1;
    std::thread thread_;
};

DWORD Self() { return GetCurrentProcessId(); }

// Presses a button of the message box or dialog that shows text.
bool Answer(const std::string& text, int button) {
    HWND box = WaitForMessageBox(Self(), text);
    if (!box) return false;
    PostMessageA(box, WM_COMMAND, button, 0);
    return WaitGone(box);
}

tg::ConfigRecord Table(std::initializer_list<tg::PrinterSlot> slots) {
    tg::ConfigRecord rec{};
    int i = 0;
    for (const tg::PrinterSlot& s : slots) tg::SetPrinterSlot(rec, i++, s);
    return rec;
}

class PortmanzDialog : public ::testing::Test {
protected:
    void SetUp() override {
        tg::SetConfigHashIterations(1000);
        folder = MakeProgramFolder(std::string("pmz_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        log = StartDriverLog(folder);
        // The recording driver keeps a thread_local text: a thread that used
        // it must not outlive the library, so the test holds it meanwhile.
        testDriver = LoadLibraryA((folder + "LTESTORD.D32").c_str());
        ASSERT_NE(testDriver, nullptr);
    }
    void TearDown() override {
        if (testDriver) FreeLibrary(testDriver);
        SetEnvironmentVariableA("TAGMARO_TESTDRV_LOG", nullptr);
        tg::SetConfigHashIterations(0);
    }
    std::string Write(const std::string& name, const tg::ConfigRecord& rec, tg::ConfigLayoutId layout) {
        WriteFileBytes(folder + name, tg::ConfigToFileBytes(rec, layout));
        return folder + name;
    }
    // The table written as Tagdesk writes it, with an edit password.
    std::string WriteLocked(const std::string& name, tg::ConfigRecord rec, const char* editPassword) {
        EXPECT_TRUE(tg::ConfigSetPassword(rec, tg::ConfigPassword::Edit, editPassword));
        EXPECT_EQ(tg::WriteConfigFile(folder + name, rec), 1);
        return folder + name;
    }
    std::string folder, log;
    HMODULE testDriver = nullptr;
};

TEST_F(PortmanzDialog, AnL2FileLoadsFourSlotsAndSavesAsL5WithItsPasswords) {
    tg::ConfigRecord rec = Table({{"COM1", "LKORMIN", 1, "140xi", ""},
                                  {"LPT2", "LVOSTEL", 0, "", ""},
                                  {"IP:10.0.0.9:9100", "LPELO", 3, "SRP780", ""},
                                  {"C:\\OUT.PRN", "LTESTORD", 0, "x", ""}});
    std::strcpy(rec.editPassword, "EDITPW");
    std::strcpy(rec.exitPassword, "EXITPW");
    const std::string path = Write("OLD.CFG", rec, tg::ConfigLayoutId::L2);
    ASSERT_EQ(ReadFileBytes(path).size(), 512u);

    Session run(folder, path + " -l");
    ASSERT_NE(run.dialog, nullptr);
    EXPECT_EQ(ItemText(run.dialog, IDC_PORT_FIRST + 0), "COM1");
    EXPECT_EQ(ItemText(run.dialog, IDC_PORT_FIRST + 2), "IP:10.0.0.9:9100");
    EXPECT_EQ(ComboSelection(GetDlgItem(run.dialog, IDC_DRIVER_FIRST + 1)), "LVOSTEL");
    EXPECT_EQ(ComboSelection(GetDlgItem(run.dialog, IDC_DRIVER_FIRST + 3)), "LTESTORD");
    EXPECT_EQ(ItemText(run.dialog, IDC_CHARTAB_FIRST + 2), "3");
    EXPECT_EQ(ItemText(run.dialog, IDC_PORT_FIRST + 4), "");
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(run.dialog, IDC_SAVE)));

    SendMessageA(run.main, WM_COMMAND, IDM_SAVE, 0);
    const auto saved = ReadFileBytes(path);
    ASSERT_EQ(saved.size(), tg::kConfigSize);
    EXPECT_EQ(std::memcmp(saved.data(), "L5", 2), 0);
    tg::ConfigRecord back;
    ASSERT_EQ(tg::ReadConfigFile(path, back), tg::kConfigOk);
    for (int s = 0; s < tg::kConfigSlots; ++s) {
        const tg::PrinterSlot a = tg::GetPrinterSlot(back, s), b = tg::GetPrinterSlot(rec, s);
        EXPECT_EQ(a.device, b.device) << s;
        EXPECT_EQ(a.driverName, b.driverName) << s;
        EXPECT_EQ(a.params, b.params) << s;
        EXPECT_EQ(a.charTable, b.charTable) << s;
        EXPECT_EQ(a.alias, "") << s;
    }
    EXPECT_TRUE(tg::ConfigCheckPassword(back, tg::ConfigPassword::Edit, "editpw"));
    EXPECT_FALSE(tg::ConfigCheckPassword(back, tg::ConfigPassword::Edit, "other"));
    EXPECT_TRUE(tg::ConfigCheckPassword(back, tg::ConfigPassword::Exit, "EXITPW"));
}

TEST_F(PortmanzDialog, MissingAndDamagedFilesAreReported) {
    // 512 bytes that claim to be "L3".
    tg::ConfigRecord rec = Table({{"COM1", "LKORMIN", 0, "", ""}});
    std::vector<unsigned char> l3 = tg::ConfigToFileBytes(rec, tg::ConfigLayoutId::L2);
    l3[1] = '3';
    unsigned sum = 0;
    for (std::size_t i = 0; i + 2 < l3.size(); ++i) sum += l3[i];
    l3[510] = static_cast<unsigned char>(sum);
    l3[511] = static_cast<unsigned char>(sum >> 8);
    WriteFileBytes(folder + "L3.CFG", l3);
    // An "L5" file with one byte changed behind its checksum.
    std::vector<unsigned char> l5 = tg::ConfigToFileBytes(rec, tg::ConfigLayoutId::L5);
    l5[4000] ^= 0x20;
    WriteFileBytes(folder + "SUM.CFG", l5);

    Session run(folder, folder + "L3.CFG -l");
    ASSERT_NE(run.dialog, nullptr);
    EXPECT_TRUE(Answer("Setup File Corrupted", IDOK));
    EXPECT_EQ(ItemText(run.dialog, IDC_PORT_FIRST), "");

    SetItemText(run.dialog, IDC_SETUP_FILE, folder + "SUM");
    PostClick(run.dialog, IDC_LOAD);
    EXPECT_TRUE(Answer("Setup File Corrupted", IDOK));

    SetItemText(run.dialog, IDC_SETUP_FILE, folder + "NONE.CFG");
    PostClick(run.dialog, IDC_LOAD);
    EXPECT_TRUE(Answer("Can't open filename", IDOK));
}

TEST_F(PortmanzDialog, DriverListsComeFromTheProgramFolderOnly) {
    // A plug-in planted beside the setup file is neither listed nor loaded.
    const std::string other = folder + "elsewhere\\";
    CreateDirectoryA(other.c_str(), nullptr);
    CopyFileA((BinDir() + "LTESTORD.D32").c_str(), (other + "LPLANT.D32").c_str(), FALSE);
    tg::ConfigRecord rec = Table({{"COM1", "LPLANT", 0, "", ""}});
    WriteFileBytes(other + "PORTS.CFG", tg::ConfigToFileBytes(rec, tg::ConfigLayoutId::L5));

    Session run(folder, other + "PORTS.CFG -l");
    ASSERT_NE(run.dialog, nullptr);
    std::vector<std::string> want = {""};
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((folder + "*.D32").c_str(), &fd);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    do want.push_back(std::string(fd.cFileName, std::strlen(fd.cFileName) - 4));
    while (FindNextFileA(h, &fd));
    FindClose(h);
    std::sort(want.begin() + 1, want.end());
    for (int r = 0; r < portmanz::kRowsPerPage; ++r)
        EXPECT_EQ(ComboItems(GetDlgItem(run.dialog, IDC_DRIVER_FIRST + r)), want) << r;
    EXPECT_EQ(ComboSelection(GetDlgItem(run.dialog, IDC_DRIVER_FIRST)), "<none>");
    EXPECT_EQ(GetModuleHandleA("LPLANT.D32"), nullptr);
    EXPECT_TRUE(DriverLogLines(log).empty());
}

TEST_F(PortmanzDialog, ParameterListsAreAskedOfTheDriver) {
    Session run(folder, folder + "NEW.CFG -l");
    ASSERT_TRUE(Answer("Can't open filename", IDOK));

    ASSERT_TRUE(ChooseComboEntry(run.dialog, IDC_DRIVER_FIRST, "LTESTORD", CBN_SELCHANGE));
    EXPECT_EQ(LoggedQueryCodes(log), (std::vector<int>{DQ_INIT, DQ_MODEL_TABLE, DQ_EXIT}));
    EXPECT_FALSE(Visible(run.dialog, IDC_PREFIX_FIRST));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(run.dialog, IDC_SAVE)));

    // Kormin offers its models as prefixes and the rest as parameters.
    ASSERT_TRUE(ChooseComboEntry(run.dialog, IDC_DRIVER_FIRST + 1, "LKORMIN", CBN_SELCHANGE));
    const auto models = ComboItems(GetDlgItem(run.dialog, IDC_PREFIX_FIRST + 1));
    ASSERT_GT(models.size(), 60u);
    EXPECT_EQ(models.front(), "90");
    EXPECT_NE(std::find(models.begin(), models.end(), "140xi"), models.end());
    const auto params = ComboItems(GetDlgItem(run.dialog, IDC_PARAM_FIRST + 1));
    ASSERT_FALSE(params.empty());
    EXPECT_EQ(params.front(), "m");
    EXPECT_NE(std::find(params.begin(), params.end(), "zpl"), params.end());
    EXPECT_TRUE(Visible(run.dialog, IDC_PREFIX_FIRST + 1));
    // The parameter box starts right of the prefix box.
    RECT box, col;
    GetWindowRect(GetDlgItem(run.dialog, IDC_PARAM_FIRST + 1), &box);
    GetWindowRect(GetDlgItem(run.dialog, IDC_COL_PARAM), &col);
    EXPECT_EQ(box.left, col.left);
    GetWindowRect(GetDlgItem(run.dialog, IDC_PARAM_FIRST), &box);
    GetWindowRect(GetDlgItem(run.dialog, IDC_COL_PREFIX), &col);
    EXPECT_EQ(box.left, col.left);

    portmanz::SetupState& s = portmanz::App().setup;
    ASSERT_TRUE(ChooseComboEntry(run.dialog, IDC_PREFIX_FIRST + 1, "140xi", CBN_SELCHANGE));
    EXPECT_EQ(s.Slot(1).params, "140xi");
    ASSERT_TRUE(ChooseComboEntry(run.dialog, IDC_PARAM_FIRST + 1, "m", CBN_SELENDOK));
    EXPECT_EQ(s.Slot(1).params, "140xi m");
    ASSERT_TRUE(ChooseComboEntry(run.dialog, IDC_PARAM_FIRST + 1, "zpl", CBN_SELENDOK));
    EXPECT_EQ(s.Slot(1).params, "140xi m zpl");
    // The joined text comes back into the box once the selection has ended.
    EXPECT_TRUE(WaitFor([&] { return ItemText(run.dialog, IDC_PARAM_FIRST + 1) == "m zpl"; }))
        << ItemText(run.dialog, IDC_PARAM_FIRST + 1);
    // Typing replaces the text after the prefix.
    SetItemText(run.dialog, IDC_PARAM_FIRST + 1, "cl");
    SendMessageA(run.dialog, WM_COMMAND, MAKEWPARAM(IDC_PARAM_FIRST + 1, CBN_EDITCHANGE),
                 reinterpret_cast<LPARAM>(GetDlgItem(run.dialog, IDC_PARAM_FIRST + 1)));
    EXPECT_EQ(s.Slot(1).params, "140xi cl");
    EXPECT_EQ(s.Slot(1).driverName, "LKORMIN");

    // Vostel and Pelo are offered too.
    const auto drivers = ComboItems(GetDlgItem(run.dialog, IDC_DRIVER_FIRST));
    EXPECT_NE(std::find(drivers.begin(), drivers.end(), "LVOSTEL"), drivers.end());
    EXPECT_NE(std::find(drivers.begin(), drivers.end(), "LPELO"), drivers.end());
}

TEST_F(PortmanzDialog, DriverInformationHandsOverTheServiceCallback) {
    Session run(folder, folder + "NEW.CFG -l");
    ASSERT_TRUE(Answer("Can't open filename", IDOK));
    ASSERT_TRUE(ChooseComboEntry(run.dialog, IDC_DRIVER_FIRST + 2, "LTESTORD", CBN_SELCHANGE));
    SetItemText(run.dialog, IDC_CHARTAB_FIRST + 2, "7");
    DeleteFileA(log.c_str());
    // The held plug-in keeps the callback it is given.
    SendClick(run.dialog, IDC_INFO_FIRST + 2);
    EXPECT_EQ(LoggedQueryCodes(log), (std::vector<int>{DQ_INIT, DQ_SET_SERVICE_CALLBACK, DQ_SET_CODE_PAGE,
                                                         DQ_DRIVER_INFO_DIALOG, DQ_EXIT}));
    const auto lines = DriverLogLines(log);
    ASSERT_EQ(lines.size(), 5u);
    char want[64];
    std::snprintf(want, sizeof want, "value=0x%llx", static_cast<unsigned long long>(reinterpret_cast<tg::PtrWord>(&pServer)));
    EXPECT_NE(lines[1].find(want), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find("value=0x7"), std::string::npos) << lines[2];
    auto service = reinterpret_cast<int(WINAPI*)(int, tg::PtrWord)>(
        reinterpret_cast<void*>(GetProcAddress(testDriver, "TestDrv_Service")));
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(service(DS_LANGUAGE_CHARS, 0), 'e' + 'n' * 256);
    EXPECT_EQ(service(DS_DRAW_BARCODE, 0), 0);
}

struct OpenCase {
    const char* port;
    int type;
    const char* local;   // selected local port, or null
    const char* first;   // 506
    const char* second;  // 507
};

TEST_F(PortmanzDialog, EditPortOpensEachTextAsItsType) {
    const OpenCase cases[] = {
        {"com3", IDC_TYPE_SERIAL, "COM3", nullptr, nullptr},
        {"COM12", IDC_TYPE_SERIAL, "COM12", nullptr, nullptr},
        {"COM123", IDC_TYPE_OTHER, nullptr, "COM123", nullptr},
        {"LPT2", IDC_TYPE_PARALLEL, "LPT2", nullptr, nullptr},
        {"LPTX", IDC_TYPE_PARALLEL, "LPT1", nullptr, nullptr},
        {"IP:h:9100", IDC_TYPE_TCPIP, nullptr, "h", "9100"},
        {"IP:h:0", IDC_TYPE_OTHER, nullptr, "IP:h:0", nullptr},
        {"\\\\srv\\q", IDC_TYPE_SHARE, nullptr, "srv", "q"},
        {"C:\\LABELS\\OUT.PRN", IDC_TYPE_OTHER, nullptr, "C:\\LABELS\\OUT.PRN", nullptr},
    };
    Session run(folder, "");
    ASSERT_NE(run.dialog, nullptr);
    for (const OpenCase& c : cases) {
        SetItemText(run.dialog, IDC_PORT_FIRST, c.port);
        PostClick(run.dialog, IDC_EDIT_FIRST);
        HWND d = WaitForDialog(Self(), "Edit port");
        ASSERT_NE(d, nullptr) << c.port;
        for (int t = IDC_TYPE_SERIAL; t <= IDC_TYPE_OTHER; ++t)
            EXPECT_EQ(IsDlgButtonChecked(d, t) == BST_CHECKED, t == c.type) << c.port << " " << t;
        EXPECT_EQ(Visible(d, IDC_LOCAL_PORT), c.local != nullptr) << c.port;
        if (c.local) {
            EXPECT_EQ(ComboSelection(GetDlgItem(d, IDC_LOCAL_PORT)), c.local) << c.port;
        }
        if (c.first) {
            EXPECT_EQ(ItemText(d, IDC_FIRST_TEXT), c.first) << c.port;
        }
        EXPECT_EQ(Visible(d, IDC_SECOND_TEXT), c.second != nullptr) << c.port;
        if (c.second) {
            EXPECT_EQ(ItemText(d, IDC_SECOND_TEXT), c.second) << c.port;
        }
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, IDOK))) << c.port;
        PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
        ASSERT_TRUE(WaitGone(d));
        EXPECT_EQ(ItemText(run.dialog, IDC_PORT_FIRST), c.port);
    }
    // OK writes a TCP/IP port back with the lower-case prefix.
    SetItemText(run.dialog, IDC_PORT_FIRST, "IP:h:9100");
    PostClick(run.dialog, IDC_EDIT_FIRST);
    HWND d = WaitForDialog(Self(), "Edit port");
    ASSERT_NE(d, nullptr);
    PostMessageA(d, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(WaitGone(d));
    EXPECT_EQ(ItemText(run.dialog, IDC_PORT_FIRST), "ip:h:9100");
    EXPECT_EQ(portmanz::App().setup.Slot(0).device, "IP:H:9100");
}

// Builds a port in the dialog opened on row 1 and returns the text OK gave.
std::string BuildPort(HWND mainDialog, int type, const std::function<void(HWND)>& fill) {
    PostClick(mainDialog, IDC_EDIT_FIRST + 1);
    HWND d = WaitForDialog(GetCurrentProcessId(), "Edit port");
    if (!d) return "<no dialog>";
    SendMessageA(d, WM_COMMAND, MAKEWPARAM(type, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(d, type)));
    fill(d);
    PostMessageA(d, WM_COMMAND, IDOK, 0);
    if (!WaitGone(d)) {
        PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
        WaitGone(d);
        return "<stayed open>";
    }
    return ItemText(mainDialog, IDC_PORT_FIRST + 1);
}

TEST_F(PortmanzDialog, EditPortBuildsEveryType) {
    Session run(folder, "");
    ASSERT_NE(run.dialog, nullptr);
    auto choose = [](const char* entry) {
        return [entry](HWND d) { ChooseComboEntry(d, IDC_LOCAL_PORT, entry, CBN_SELCHANGE); };
    };
    EXPECT_EQ(BuildPort(run.dialog, IDC_TYPE_SERIAL, choose("COM99")), "COM99");
    EXPECT_EQ(BuildPort(run.dialog, IDC_TYPE_PARALLEL, choose("LPT2")), "LPT2");
    EXPECT_EQ(BuildPort(run.dialog, IDC_TYPE_TCPIP,
                        [](HWND d) {
                            SetItemText(d, IDC_FIRST_TEXT, "printer");
                            SetItemText(d, IDC_SECOND_TEXT, "6101");
                        }),
              "ip:printer:6101");
    EXPECT_EQ(BuildPort(run.dialog, IDC_TYPE_SHARE,
                        [](HWND d) {
                            SetItemText(d, IDC_FIRST_TEXT, "server");
                            SetItemText(d, IDC_SECOND_TEXT, "zebra");
                        }),
              "\\\\server\\zebra");
    EXPECT_EQ(BuildPort(run.dialog, IDC_TYPE_OTHER, [](HWND d) { SetItemText(d, IDC_FIRST_TEXT, "C:\\out.prn"); }),
              "C:\\out.prn");
    EXPECT_EQ(portmanz::App().setup.Slot(1).device, "C:\\OUT.PRN");

    // A negative port number leaves OK enabled, but OK only beeps.
    PostClick(run.dialog, IDC_EDIT_FIRST + 1);
    HWND d = WaitForDialog(Self(), "Edit port");
    ASSERT_NE(d, nullptr);
    SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDC_TYPE_TCPIP, BN_CLICKED), 0);
    SetItemText(d, IDC_FIRST_TEXT, "printer");
    SetItemText(d, IDC_SECOND_TEXT, "-3");
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, IDOK)));
    SendMessageA(d, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(IsWindow(d));
    SetItemText(d, IDC_SECOND_TEXT, "x");
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, IDOK)));
    // Texts are limited to what a slot keeps.
    EXPECT_EQ(SendDlgItemMessageA(d, IDC_FIRST_TEXT, EM_GETLIMITTEXT, 0, 0), portmanz::kStoredPortChars);
    PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(WaitGone(d));
    EXPECT_EQ(ItemText(run.dialog, IDC_PORT_FIRST + 1), "C:\\out.prn");
}

TEST_F(PortmanzDialog, PagesCharacterTablesAliasesAndLimits) {
    tg::ConfigRecord rec{};
    tg::SetPrinterSlot(rec, 24, {"COM25", "LTESTORD", 2, "", "Twenty-five"});
    const std::string path = Write("PAGES.CFG", rec, tg::ConfigLayoutId::L5);
    Session run(folder, path + " -l");
    ASSERT_NE(run.dialog, nullptr);
    for (int r = 0; r < 12; ++r) {
        EXPECT_EQ(SendDlgItemMessageA(run.dialog, IDC_PORT_FIRST + r, EM_GETLIMITTEXT, 0, 0), portmanz::kStoredPortChars);
        EXPECT_EQ(SendDlgItemMessageA(run.dialog, IDC_ALIAS_FIRST + r, EM_GETLIMITTEXT, 0, 0), 79);
    }
    SendClick(run.dialog, IDC_PAGE_FIRST + 2);
    for (int r = 0; r < 12; ++r) {
        EXPECT_EQ(Visible(run.dialog, IDC_PORT_FIRST + r), r < 8) << r;
        EXPECT_EQ(Visible(run.dialog, IDC_DRIVER_FIRST + r), r < 8) << r;
        EXPECT_EQ(Visible(run.dialog, IDC_INFO_FIRST + r), r < 8) << r;
    }
    for (int s = 0; s < 32; ++s) EXPECT_EQ(Visible(run.dialog, IDC_PRINTER_NO_FIRST + s), s >= 24) << s;
    EXPECT_EQ(ItemText(run.dialog, IDC_PRINTER_NO_FIRST + 24), "25");
    EXPECT_EQ(ItemText(run.dialog, IDC_PORT_FIRST), "COM25");
    EXPECT_EQ(ItemText(run.dialog, IDC_CHARTAB_FIRST), "2");

    portmanz::SetupState& s = portmanz::App().setup;
    SetItemText(run.dialog, IDC_CHARTAB_FIRST, "25");
    EXPECT_EQ(s.Slot(24).charTable, 0);
    SetItemText(run.dialog, IDC_CHARTAB_FIRST, "12");
    EXPECT_EQ(s.Slot(24).charTable, 12);

    SendClick(run.dialog, IDC_ALIAS_PORT);
    EXPECT_EQ(ItemText(run.dialog, IDC_ALIAS_PORT), "Port");
    EXPECT_EQ(ItemText(run.dialog, IDC_COL_PORT), "Alias");
    EXPECT_FALSE(Visible(run.dialog, IDC_PORT_FIRST));
    EXPECT_TRUE(Visible(run.dialog, IDC_ALIAS_FIRST));
    EXPECT_FALSE(Visible(run.dialog, IDC_ALIAS_FIRST + 8));
    EXPECT_EQ(ItemText(run.dialog, IDC_ALIAS_FIRST), "Twenty-five");
    SetItemText(run.dialog, IDC_ALIAS_FIRST, "Dock");
    EXPECT_EQ(s.Slot(24).alias, "Dock");
    SendClick(run.dialog, IDC_ALIAS_PORT);
    EXPECT_EQ(ItemText(run.dialog, IDC_ALIAS_PORT), "Alias");
    EXPECT_EQ(ItemText(run.dialog, IDC_COL_PORT), "Port");
    EXPECT_TRUE(Visible(run.dialog, IDC_PORT_FIRST));

    SendClick(run.dialog, IDC_PAGE_FIRST);
    EXPECT_TRUE(Visible(run.dialog, IDC_PORT_FIRST + 11));
    EXPECT_EQ(ItemText(run.dialog, IDC_PORT_FIRST), "");
}

TEST_F(PortmanzDialog, TheEditPasswordIsAskedBeforeTheFirstChange) {
    const std::string path = WriteLocked("LOCKED.CFG", Table({{"COM1", "LTESTORD", 0, "", ""}}), "secret");
    const auto before = ReadFileBytes(path);
    Session run(folder, path + " -l");
    ASSERT_NE(run.dialog, nullptr);
    portmanz::SetupState& s = portmanz::App().setup;

    {  // Cancel: the change is undone.
        Operator op([] {
            HWND d = WaitForDialog(GetCurrentProcessId(), "Password");
            if (d) PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
        });
        SetItemText(run.dialog, IDC_PORT_FIRST, "COM2");
    }
    EXPECT_EQ(ItemText(run.dialog, IDC_PORT_FIRST), "COM1");
    EXPECT_EQ(s.Slot(0).device, "COM1");
    EXPECT_FALSE(s.IsSetupChanged());

    {  // A wrong password, then the right one.
        Operator op([] {
            const DWORD self = GetCurrentProcessId();
            HWND d = WaitForDialog(self, "Password");
            if (!d) return;
            SetItemText(d, IDC_PASSWORD, "wrong");
            PostMessageA(d, WM_COMMAND, IDOK, 0);
            if (HWND m = WaitForMessageBox(self, "Wrong password.")) {
                PostMessageA(m, WM_COMMAND, IDOK, 0);
                WaitGone(m);
            }
            SetItemText(d, IDC_PASSWORD, "SECRET");
            PostMessageA(d, WM_COMMAND, IDOK, 0);
        });
        SetItemText(run.dialog, IDC_PORT_FIRST, "COM2");
    }
    EXPECT_EQ(s.Slot(0).device, "COM2");
    // Given once, it is not asked again.
    SetItemText(run.dialog, IDC_PORT_FIRST, "COM3");
    EXPECT_EQ(s.Slot(0).device, "COM3");
    run.CloseDiscarding();
    EXPECT_EQ(ReadFileBytes(path), before);
}

TEST_F(PortmanzDialog, EveryCloseAsksToSaveTheChanges) {
    const std::string path = folder + "ASK.CFG";
    Session run(folder, path + " -l");
    ASSERT_TRUE(Answer("Can't open filename", IDOK));
    SetItemText(run.dialog, IDC_PORT_FIRST, "COM4");
    // The window's close box, not the Quit command.
    PostMessageA(run.main, WM_CLOSE, 0, 0);
    ASSERT_TRUE(Answer("The printer table has changed. Save the changes?", IDCANCEL));
    EXPECT_TRUE(IsWindow(run.main));
    PostMessageA(run.main, WM_SYSCOMMAND, SC_CLOSE, 0);
    ASSERT_TRUE(Answer("The printer table has changed. Save the changes?", IDNO));
    EXPECT_EQ(run.Result(), 0);
    EXPECT_EQ(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(PortmanzDialog, QuitWithYesSavesAndAFailedSaveKeepsTheWindow) {
    Session run(folder, folder + "NO SUCH FOLDER\\X.CFG -l");
    ASSERT_TRUE(Answer("Can't open filename", IDOK));
    SetItemText(run.dialog, IDC_PORT_FIRST, "COM5");
    PostClick(run.dialog, IDC_QUIT);
    ASSERT_TRUE(Answer("The printer table has changed. Save the changes?", IDYES));
    HWND error = WaitForDialog(Self(), "Error");
    ASSERT_NE(error, nullptr);
    EXPECT_NE(StaticTexts(error).find("Can't save filename"), std::string::npos);
    PostMessageA(error, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(WaitGone(error));
    EXPECT_TRUE(IsWindow(run.main));

    const std::string path = folder + "SAVED.CFG";
    SetItemText(run.dialog, IDC_SETUP_FILE, path);
    PostClick(run.dialog, IDC_QUIT);
    ASSERT_TRUE(Answer("The printer table has changed. Save the changes?", IDYES));
    EXPECT_EQ(run.Result(), 0);
    tg::ConfigRecord back;
    ASSERT_EQ(tg::ReadConfigFile(path, back), tg::kConfigOk);
    EXPECT_EQ(tg::GetPrinterSlot(back, 0).device, "COM5");
}

TEST_F(PortmanzDialog, OlderLayoutsThroughTheOptionAndTheMenu) {
    tg::ConfigRecord rec = Table({{"COM1", "LKORMIN", 0, "140xi", "First"}});
    std::strcpy(rec.editPassword, "OLDPW");
    const std::string path = Write("OLDER.CFG", rec, tg::ConfigLayoutId::L5);
    {  // -O: Save writes "L2", the old-form password passing through.
        Session run(folder, path + " -O");
        ASSERT_NE(run.dialog, nullptr);
        PostMessageA(run.main, WM_COMMAND, IDM_SAVE, 0);
        ASSERT_TRUE(Answer(kLosesText, IDYES));  // the alias
        SendMessageA(run.main, WM_NULL, 0, 0);
        const auto l2 = ReadFileBytes(path);
        ASSERT_EQ(l2.size(), 512u);
        EXPECT_EQ(std::memcmp(l2.data(), "L2", 2), 0);
        tg::ConfigRecord back;
        ASSERT_EQ(tg::ReadConfigFile(path, back), tg::kConfigOk);
        EXPECT_EQ(tg::GetPrinterSlot(back, 0).device, "COM1");
        EXPECT_TRUE(tg::ConfigCheckPassword(back, tg::ConfigPassword::Edit, "OLDPW"));
        // The menu's "L3" command: 2,048 bytes.
        PostMessageA(run.main, WM_COMMAND, IDM_SAVE_L3, 0);
        ASSERT_TRUE(Answer(kLosesText, IDYES));
        SendMessageA(run.main, WM_NULL, 0, 0);
        const auto l3 = ReadFileBytes(path);
        ASSERT_EQ(l3.size(), 2048u);
        EXPECT_EQ(std::memcmp(l3.data(), "L3", 2), 0);
    }
    // A hashed password cannot go into an older layout: nothing is written.
    tg::ConfigRecord hashed = Table({{"COM1", "LKORMIN", 0, "", ""}});
    ASSERT_TRUE(tg::ConfigSetPassword(hashed, tg::ConfigPassword::Exit, "out"));
    ASSERT_EQ(tg::WriteConfigFile(path, hashed), 1);
    const auto before = ReadFileBytes(path);
    Session run(folder, path + " -O -l");
    ASSERT_NE(run.dialog, nullptr);
    PostMessageA(run.main, WM_COMMAND, IDM_SAVE, 0);
    EXPECT_TRUE(Answer("The older file layout cannot keep the password.", IDOK));
    EXPECT_EQ(ReadFileBytes(path), before);
}

TEST_F(PortmanzDialog, AnOlderLayoutIsForOneSaveAndWarnsBeforeItLosesAnything) {
    tg::ConfigRecord rec = Table({{"COM1", "LTESTORD", 0, "", "First"},
                                  {"C:\\LABELS\\OUT12345.PRN", "LTESTORD", 0, "", ""},
                                  {"COM3", "LVOSTEL", 0, "", ""}});
    tg::SetPrinterSlot(rec, 20, {"COM21", "LVOSTEL", 0, "", "Dock"});
    const std::string path = Write("WIDE.CFG", rec, tg::ConfigLayoutId::L5);
    const auto before = ReadFileBytes(path);
    auto holdsEverything = [&] {
        tg::ConfigRecord back;
        if (tg::ReadConfigFile(path, back) != tg::kConfigOk) return false;
        for (int slot = 0; slot < tg::kConfigSlots; ++slot) {
            const tg::PrinterSlot a = tg::GetPrinterSlot(back, slot), b = tg::GetPrinterSlot(rec, slot);
            if (a.device != b.device || a.driverName != b.driverName || a.alias != b.alias) return false;
        }
        return true;
    };
    Session run(folder, path + " -l");
    ASSERT_NE(run.dialog, nullptr);

    // Refused at the warning: nothing is written.
    PostMessageA(run.main, WM_COMMAND, IDM_SAVE_L3, 0);
    HWND warning = WaitForMessageBox(Self(), kLosesText);
    ASSERT_NE(warning, nullptr);
    const std::string text = StaticTexts(warning);
    EXPECT_NE(text.find("printers beyond the layout: 21"), std::string::npos) << text;
    EXPECT_NE(text.find("the aliases of printers 1\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("cut short for printers 2\r\n"), std::string::npos) << text;
    PostMessageA(warning, WM_COMMAND, IDNO, 0);
    ASSERT_TRUE(WaitGone(warning));
    SendMessageA(run.main, WM_NULL, 0, 0);
    EXPECT_EQ(ReadFileBytes(path), before);

    // Accepted: the shorter file, and what it lost is still unsaved.
    PostMessageA(run.main, WM_COMMAND, IDM_SAVE_L3, 0);
    ASSERT_TRUE(Answer(kLosesText, IDYES));
    SendMessageA(run.main, WM_NULL, 0, 0);
    EXPECT_EQ(ReadFileBytes(path).size(), 2048u);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(run.dialog, IDC_SAVE)));

    // The next plain Save writes the whole table again, without a warning.
    SendMessageA(run.main, WM_COMMAND, IDM_SAVE, 0);
    EXPECT_EQ(ReadFileBytes(path).size(), tg::kConfigSize);
    EXPECT_TRUE(holdsEverything());

    // Quitting after a shorter save asks, and Yes saves the whole table.
    PostMessageA(run.main, WM_COMMAND, IDM_SAVE_L2, 0);
    ASSERT_TRUE(Answer(kLosesText, IDYES));
    SendMessageA(run.main, WM_NULL, 0, 0);
    EXPECT_EQ(ReadFileBytes(path).size(), 512u);
    PostClick(run.dialog, IDC_QUIT);
    ASSERT_TRUE(Answer(kSaveQuestion, IDYES));
    EXPECT_EQ(run.Result(), 0);
    EXPECT_EQ(ReadFileBytes(path).size(), tg::kConfigSize);
    EXPECT_TRUE(holdsEverything());
}

TEST_F(PortmanzDialog, SavingOverAnotherProtectedFileAsksItsPassword) {
    const std::string open = Write("OPEN.CFG", Table({{"COM1", "LTESTORD", 0, "", ""}}), tg::ConfigLayoutId::L5);
    tg::ConfigRecord locked = Table({{"COM9", "LVOSTEL", 0, "", ""}});
    ASSERT_TRUE(tg::ConfigSetPassword(locked, tg::ConfigPassword::Exit, "leave"));
    const std::string path = WriteLocked("LOCKED.CFG", locked, "secret");
    const auto before = ReadFileBytes(path);
    Session run(folder, open + " -l");
    ASSERT_NE(run.dialog, nullptr);
    SetItemText(run.dialog, IDC_SETUP_FILE, folder + "locked");

    // Cancelled: the protected file stays as it was.
    PostMessageA(run.main, WM_COMMAND, IDM_SAVE, 0);
    HWND ask = WaitForDialog(Self(), "Password");
    ASSERT_NE(ask, nullptr);
    PostMessageA(ask, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(WaitGone(ask));
    SendMessageA(run.main, WM_NULL, 0, 0);
    EXPECT_EQ(ReadFileBytes(path), before);

    // Given: the table is written and the file keeps its passwords.
    PostMessageA(run.main, WM_COMMAND, IDM_SAVE, 0);
    ask = WaitForDialog(Self(), "Password");
    ASSERT_NE(ask, nullptr);
    SetItemText(ask, IDC_PASSWORD, "Secret");
    PostMessageA(ask, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(WaitGone(ask));
    SendMessageA(run.main, WM_NULL, 0, 0);
    tg::ConfigRecord back;
    ASSERT_EQ(tg::ReadConfigFile(path, back), tg::kConfigOk);
    EXPECT_EQ(tg::GetPrinterSlot(back, 0).device, "COM1");
    EXPECT_TRUE(tg::ConfigCheckPassword(back, tg::ConfigPassword::Edit, "SECRET"));
    EXPECT_FALSE(tg::ConfigCheckPassword(back, tg::ConfigPassword::Edit, ""));
    EXPECT_TRUE(tg::ConfigCheckPassword(back, tg::ConfigPassword::Exit, "LEAVE"));
    // Its own file again: not asked.
    PostMessageA(run.main, WM_COMMAND, IDM_SAVE, 0);
    SendMessageA(run.main, WM_NULL, 0, 0);
    ask = FindWindowA("#32770", "Password");
    EXPECT_EQ(ask, nullptr);
    if (ask) PostMessageA(ask, WM_COMMAND, IDCANCEL, 0);
}

TEST_F(PortmanzDialog, ADoubleDotNameAndAPasswordNoOneCanType) {
    // Zero bytes where the old-form edit password lies.
    std::vector<unsigned char> file = tg::ConfigToFileBytes(Table({{"COM7", "LTESTORD", 0, "", ""}}),
                                                            tg::ConfigLayoutId::L2);
    std::memset(file.data() + 2, 0, 8);
    const std::uint16_t sum = tg::ConfigChecksum(file.data(), file.size());
    file[510] = static_cast<unsigned char>(sum);
    file[511] = static_cast<unsigned char>(sum >> 8);
    WriteFileBytes(folder + "DOTS..CFG", file);
    // The first dot not followed by another starts the extension.
    Session run(folder, folder + "DOTS..OLD -l");
    ASSERT_NE(run.dialog, nullptr);
    EXPECT_EQ(ItemText(run.dialog, IDC_PORT_FIRST), "COM7");
    bool told = false;  // said at once, not asked
    {
        Operator op([&told] {
            told = Answer(kDamagedText, IDOK);
            if (told) return;
            if (HWND d = WaitForDialog(GetCurrentProcessId(), "Password")) PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
        });
        SetItemText(run.dialog, IDC_PORT_FIRST, "COM8");
        op.Join();
    }
    EXPECT_TRUE(told);
    EXPECT_EQ(ItemText(run.dialog, IDC_PORT_FIRST), "COM7");
    EXPECT_FALSE(portmanz::App().setup.IsSetupChanged());
}

TEST_F(PortmanzDialog, TheAboutBoxFromTheSystemMenu) {
    Session run(folder, "");
    ASSERT_NE(run.dialog, nullptr);
    PostMessageA(run.main, WM_SYSCOMMAND, IDM_ABOUT, 0);
    HWND about = WaitForDialog(Self(), "About Portmanz");
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(ItemText(about, IDC_ABOUT_VERSION), "Portmanz version 4.00");
    EXPECT_EQ(ItemText(about, IDC_ABOUT_802), "Printer port configuration of Tagmaro");
    PostMessageA(about, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(WaitGone(about));
    EXPECT_EQ(Text(run.main), "Portmanz - printer ports of Tagmaro");
}

TEST_F(PortmanzDialog, AJapaneseLanguageFileTakesTheJapaneseDialog) {
    WriteFileBytes(folder + "label.ini", {});
    WritePrivateProfileStringA("Language", "CountryDLL", "jap.lng", (folder + "label.ini").c_str());
    const std::string texts = "[texts]\r\n1204=Port\r\n9999=jap\r\n";
    WriteFileBytes(folder + "cfgjap32.lng", std::vector<unsigned char>(texts.begin(), texts.end()));
    Session run(folder, "");
    ASSERT_NE(run.dialog, nullptr);
    LOGFONTA lf{};
    GetObjectA(reinterpret_cast<HFONT>(SendMessageA(run.dialog, WM_GETFONT, 0, 0)), sizeof lf, &lf);
    EXPECT_STREQ(lf.lfFaceName, "MS UI Gothic");
    EXPECT_EQ(portmanz::App().languageCode, "jap.lng");
}

}  // namespace
