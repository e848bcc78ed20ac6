// Bases for the tests' fakes of the shell's neighbours: every call does
// nothing and answers "none", so a fake overrides only what it watches.
#pragma once
#include <windows.h>

#include <cstdint>
#include <type_traits>
#include <vector>

#include "tg_counter_info_port.h"
#include "tg_installed.h"
#include "tg_print_services_no_program.h"
#include "tg_units.h"
#include "tg_field_dialog_port.h"
#include "tg_print_job.h"
#include "tg_print_log.h"
#include "tg_settings.h"
#include "tg_shell_no_program.h"
#include "tg_shell_ports.h"
#include "tg_toolbar_items.h"

namespace tgtest_shell {

struct NullViewPort : tg::NoProgramViewPort {
    void RepaintMovedField(int, const RECT& before, const RECT& after) override {
        InvalidateFieldRect(before);
        InvalidateFieldRect(after);
    }
};

struct NullPrintRunPort : tg::NoProgramPrintRunPort {
    void ClosePrintCancelWindow(HWND window) override {
        if (window && window == PrintCancelWindow()) DestroyPrintCancelWindow();
    }
};

using NullCommandServerPort = tg::NoProgramCommandServerPort;
using NullFieldRefreshPort = tg::NoProgramFieldRefreshPort;

struct NullSettingsView : tg::SettingsView {
    void RecreateRulers() override {}
    void ShowSelectionMarks() override {}
    void HideSelectionMarks() override {}
    void HideRulers() override {}
    void SetViewToolbarButton(int, std::uint32_t) override {}
    bool ToolbarPlacement(int, int*, int*, int*) override { return false; }
};

struct NullToolbarItems : tg::ToolbarItems {
    void ItemMessage(int, UINT, WPARAM) override {}
    HWND ViewToolbarWindow() override { return nullptr; }
    void UpdateEditToolbar() override {}
};

struct NullLogFieldSource : tg::LogFieldSource {
    std::vector<tg::LogFieldInfo> Fields() override { return {}; }
    void Lock() override {}
    void Unlock() override {}
};

struct NullFieldDialogPort : tg::FieldDialogPort {
    bool NewField(HWND, int) override { return false; }
    bool EditField(HWND, int) override { return false; }
};

struct NullCounterInfoPort : tg::CounterInfoPort {
    int AnalyseLabelForPrint() override { return 1; }
    void ShowAutoNumInfo(HWND) override {}
};

// The job is started, but nothing is printed and nothing reaches a driver.
struct NullPrintRun : tg::PrintRun {
    void PrintLabels(const char*, const char*, tg::LabelSettings, int, const char*) override {}
};

// The frame's four ports, installed for a test's life.
struct InstalledShellPorts {
    NullViewPort view;
    NullPrintRunPort print;
    NullCommandServerPort server;
    NullFieldRefreshPort refresh;
    InstalledShellPorts() {
        Install();
        current = this;
    }
    ~InstalledShellPorts() {
        tg::SetShellPorts({});
        current = nullptr;
    }
    void Install() { tg::SetShellPorts({&view, &print, &server, &refresh}); }
    InstalledShellPorts(const InstalledShellPorts&) = delete;
    InstalledShellPorts& operator=(const InstalledShellPorts&) = delete;

    static inline InstalledShellPorts* current = nullptr;
};

// A fixture's own ports over the ones in place (members left null keep
// theirs), and the bases back.
inline void InstallPortsOver(const tg::ShellPorts& with) {
    const tg::InstalledShellPorts& now = tg::Ports();
    tg::SetShellPorts({with.view ? with.view : &*now.view, with.print ? with.print : &*now.print,
                       with.server ? with.server : &*now.server, with.refresh ? with.refresh : &*now.refresh});
}
inline void RestoreBasePorts() {
    if (InstalledShellPorts::current) InstalledShellPorts::current->Install();
}

// The shell's settings view and print seam, installed for a test's life.
struct NoProgramShell {
    tgtest::Installed<NullSettingsView, &tg::SetSettingsView> settingsView;
    tgtest::Installed<tg::NoDriverServices, &tg::SetUnitsPrintServices> print;
};

// The frame's neighbours, installed for a test's life.
struct NoProgramFrame {
    InstalledShellPorts ports;
    tgtest::Installed<NullToolbarItems, &tg::SetToolbarItems> toolbars;
    tgtest::Installed<NullFieldDialogPort, &tg::SetFieldDialogPort> fieldDialogs;
    tgtest::Installed<NullCounterInfoPort, &tg::SetCounterInfoPort> counterInfo;
    tgtest::Installed<NullPrintRun, &tg::SetPrintRun> printRun;
};

// The program must provide every one of these calls itself.
static_assert(std::is_abstract_v<tg::ViewPort> && std::is_abstract_v<tg::PrintRunPort> &&
                  std::is_abstract_v<tg::CommandServerPort> && std::is_abstract_v<tg::FieldRefreshPort> &&
                  std::is_abstract_v<tg::SettingsView> && std::is_abstract_v<tg::ToolbarItems> &&
                  std::is_abstract_v<tg::FieldDialogPort> && std::is_abstract_v<tg::CounterInfoPort> &&
                  std::is_abstract_v<tg::PrintRun>,
              "unwired calls");

}  // namespace tgtest_shell
