// The program-wide records.
#include "tg_app_state.h"

#include <cstdio>
#include <cstring>

#include "tg_settings.h"
#include "tg_utils.h"

namespace tg {
namespace {
AppState g_app;
ProgramInfo g_program;
ShellState g_shell;
ToolsBridgeState g_tools;
}  // namespace

AppState& App() { return g_app; }
ProgramInfo& Program() { return g_program; }
ShellState& Shell() { return g_shell; }
ToolsBridgeState& ToolsBridge() { return g_tools; }

void InitAppState(AppState& app, ProgramInfo* program, OptionsRecord* options) {
    // The member initialisers carry the start values (saved view mode 140,
    // untitled 1, copies 1, reset-job 1, timer id 2, the -1 values, the
    // last value 1, the two set-up sheet bytes 1).
    app = AppState{};
    app.program = program;
    app.options = options;
    app.clipboardFormats[0] = app.clipboardFormats[1] = 0;
}

std::string ProgramDirectoryOf(const std::string& modulePath) {
    std::size_t slash = modulePath.find_last_of('\\');
    if (slash == std::string::npos) return std::string();
    if (slash == 2 && modulePath[1] == ':') return modulePath.substr(0, 3);
    return modulePath.substr(0, slash);
}

void InitProgramInfo(HINSTANCE instance, const char* commandLine) {
    ProgramInfo& p = g_program;
    std::snprintf(p.fileFilter, sizeof p.fileFilter, "%s", "*.LBL");
    p.configPtr = &p.config;
    std::snprintf(p.displayName, sizeof p.displayName, "%s", "Tagmaro");
    p.instance = instance;
    char module[300] = {};
    GetModuleFileNameA(instance, module, 299);
    std::string text = module;
    if (commandLine && *commandLine) text += std::string(" ") + commandLine;
    std::snprintf(p.commandText, sizeof p.commandText, "%s", text.c_str());
    std::snprintf(p.programDir, sizeof p.programDir, "%s", ProgramDirectoryOf(module).c_str());
    char sep[11];
    GetProfileStringA("intl", "sThousand", " ", sep, sizeof sep);
    p.thousandsSeparator = sep[0];
    GetProfileStringA("intl", "sDecimal", " ", sep, sizeof sep);
    p.decimalSeparator = sep[0];
    p.windows9x = static_cast<std::uint32_t>(IsWindows9x());
    p.windowsNt = static_cast<std::uint32_t>(IsWindowsNtPlatform());
    p.commandLine = commandLine;
    p.fullScreen[0] = GetSystemMetrics(SM_CXFULLSCREEN);
    p.fullScreen[1] = GetSystemMetrics(SM_CYFULLSCREEN);
}

std::string ProgramConfigPath() {
    char module[MAX_PATH] = {};
    GetModuleFileNameA(g_program.instance, module, sizeof module - 1);
    return ConfigPathForModule(module);
}

int ReadProgramConfigFile() { return ReadConfigFile(ProgramConfigPath(), g_program.config); }
int WriteProgramConfigFile() { return WriteConfigFile(ProgramConfigPath(), g_program.config); }

namespace {
// Calls f(live value, saved copy) for the six view flags and the view mode.
template <class F>
void EachViewFlag(F f) {
    AppState& a = g_app;
    OptionsRecord& o = Options();
    f(o.showRuler, a.savedShowRuler);
    f(o.showCrossHair, a.savedShowCrossHair);
    f(o.showGrid, a.savedShowGrid);
    f(o.showCoordinates, a.savedShowCoordinates);
    f(o.showFieldStatus, a.savedShowFieldStatus);
    f(o.showFieldBorder, a.savedShowFieldBorder);
    f(a.viewMode, a.savedViewMode);
}
}  // namespace

void SaveViewFlags() {
    if (g_app.savedViewFlagsValid) return;
    EachViewFlag([](std::uint32_t& live, std::uint32_t& saved) { saved = live; });
    g_app.savedViewFlagsValid = 1;
}

void RestoreViewFlags() {
    if (!g_app.savedViewFlagsValid) return;
    EachViewFlag([](std::uint32_t& live, std::uint32_t& saved) { live = saved; });
    g_app.savedViewFlagsValid = 0;
}

void ResetProgramState() {
    g_program = ProgramInfo{};
    g_program.configPtr = &g_program.config;
    g_shell = ShellState{};
    g_tools = ToolsBridgeState{};
    Options() = OptionsRecord{};
    SetDefaultMaskChars(Options());
    Toolbars() = ToolbarLayout{};
    SavedWindowRect() = MainWindowRect{};
    RecentFiles() = RecentFileList{};
    InitAppState(g_app, &g_program, &Options());
}

}  // namespace tg
