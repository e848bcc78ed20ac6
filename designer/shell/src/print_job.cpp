// The start of a print job, in the order it runs: the options, the port, the
// driver, the field order, one run per printer, the append, the notice.
#include "tg_print_job.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "tg_app_state.h"
#include "tg_config.h"
#include "tg_driver_contract.h"
#include "tg_label_doc.h"
#include "tg_lang.h"
#include "tg_main_window.h"
#include "tg_model.h"
#include "tg_print_driver.h"
#include "tg_seam.h"
#include "tg_shell_dialogs.h"
#include "tg_shell_ports.h"
#include "tg_shell_state.h"
#include "tg_startup.h"
#include "tg_text_ids.h"
#include "tg_units.h"
#include "tg_utils.h"

namespace tg {

namespace {

Seam<PrintRun> g_run{"PrintRun"};

constexpr std::size_t kAppendBlock = 512;
constexpr char kTempPrefix[] = "tg";
constexpr char kUntitledJobName[] = "Untitled";
constexpr char kPrintFinished[] = "PRINTFINISHED";
constexpr char kAborted[] = " ABORTED";

struct JobPrinter {
    std::string device, driver, params;
    int charTable = 0;
};

JobPrinter PrinterOf(int slot) {
    const PrinterSlot s = GetPrinterSlot(Program().config, slot);
    return JobPrinter{s.device, s.driverName, s.params, s.charTable};
}

void HandJobOptionsToDriver() {
    // The job options record begins with the copies, which the driver may change.
    tgprint::DrvQuery(reinterpret_cast<tg::PtrWord>(&App().print.copies), DQ_ADJUST_COPIES);
}

// The print-mode table is walked in design order by the run.
void SortForRun(bool designOrder) {
    if (App().mode != kModePrint || !Model().table) return;
    if (designOrder) SortFieldsToDesignOrder();
    else SortFieldsToPrintOrder();
}

void RunPrinter(const JobPrinter& printer, const char* port) {
    CurrentPrintRun().PrintLabels(port, PrintLabelName().c_str(), Model().settings, printer.charTable,
                                  printer.params.c_str());
}

// The program that asked for the print is known and will hear of the end.
bool RequesterKnown() { return App().noticeDue && TakeRequesterLink(); }

// A failed append keeps the job's output: the requester hears "ABORTED",
// else the operator learns of it and of the file that holds it.
void ReportAppendFailure(HWND window, const std::string& target, const std::string& kept) {
    if (RequesterKnown()) return;
    std::string text = MessageWithArgument(IDS_PRINTAPPENDFAILED, target.c_str());
    if (!kept.empty()) text += " " + MessageWithArgument(IDS_PRINTOUTPUTKEPT, kept.c_str());
    MessageBoxA(window, text.c_str(), MessageText(IDS_NOTE), MB_OK | MB_ICONEXCLAMATION);
}

// Steps 3 to 11: the run itself. false when the output could not be put
// where it was meant to go.
bool RunJob(HWND window) {
    AppState& app = App();
    ShellState& shell = Shell();
    PrintOptions& p = app.print;
    const JobPrinter current = PrinterOf(p.currentSlot);
    const std::string port = p.printToFile ? std::string(app.printFileName) : current.device;
    std::snprintf(shell.portBuffer, sizeof shell.portBuffer, "%s", port.c_str());
    CharUpperA(shell.portBuffer);
    const bool device = IsDevicePort(shell.portBuffer);

    std::string temp;
    if (!p.keepChannelOpen && !device && p.appendToFile) {
        temp = NewPrintTempFile();
        if (temp.empty()) {
            ReportAppendFailure(window, shell.portBuffer, {});
            return false;
        }
        std::snprintf(shell.appendTarget, sizeof shell.appendTarget, "%s", shell.portBuffer);
        std::snprintf(shell.portBuffer, sizeof shell.portBuffer, "%s", temp.c_str());
    }

    char previous[100] = {};
    ChangeDriver(previous, current.driver.c_str());
    UpdateStopPrintMenu(window);
    app.printing = 1;
    SortForRun(true);
    if (p.printerMask) {
        p.lastJob = 0;
        p.firstJob = 1;
        for (int slot = 0; slot < kConfigSlots; ++slot) {
            const std::uint32_t bit = 1u << slot;
            if (!(p.printerMask & bit)) continue;
            if (!(p.printerMask & ~((bit << 1) - 1))) p.lastJob = 1;
            const JobPrinter printer = PrinterOf(slot);
            RunPrinter(printer, printer.device.c_str());
            p.firstJob = 0;
            if (p.cancel) break;
        }
    } else {
        p.firstJob = p.lastJob = 1;
        RunPrinter(current, shell.portBuffer);
    }
    SortForRun(false);
    ChangeDriver(previous, previous);

    bool delivered = true;
    if (!temp.empty() && !AppendFile(shell.appendTarget, temp.c_str())) {
        delivered = false;
        ReportAppendFailure(window, shell.appendTarget, temp);
    }
    HandJobOptionsToDriver();
    return delivered;
}

// Step 13: the notice to the program that asked for the print.
void NotifyRequester(int ok) {
    AppState& app = App();
    if (!app.noticeDue || !TakeRequesterLink()) return;
    app.noticeDue = 0;
    if (app.print.cancel) ok = 0;
    std::string text = kPrintFinished;
    if (!ok) text += kAborted;
    SendToRequester(text.c_str());
    if (app.requesterWindow && IsWindow(app.requesterWindow)) SetForegroundWindow(app.requesterWindow);
}

// The exit asked for during the run goes on now that it has unwound.
void ExitIfAskedDuringRun(HWND window) {
    ShellState& shell = Shell();
    if (!shell.exitAfterPrint) return;
    shell.exitAfterPrint = 0;
    if (window && IsWindow(window)) PostMessageA(window, WM_CLOSE, 0, 0);
}

}  // namespace

bool PrintRunActive() { return App().jobStartGuard || App().testPrint; }

void SetPrintRun(PrintRun* run) { g_run.Install(run); }
PrintRun& CurrentPrintRun() { return g_run.Get(); }

std::string PrintLabelName() {
    const std::string& name = Doc().fileName;
    return name.empty() ? std::string(kUntitledJobName) : name;
}

bool IsDevicePort(const char* port) {
    if (!port || std::strlen(port) < 4) return false;
    std::string p(port);
    for (char& c : p) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    p[3] = '0';
    return p == "COM0" || p == "LPT0";
}

std::string NewPrintTempFile() {
    char folder[MAX_PATH] = {};
    const DWORD n = GetTempPathA(sizeof folder, folder);
    if (!n || n >= sizeof folder) return {};
    char name[MAX_PATH] = {};
    if (!GetTempFileNameA(folder, kTempPrefix, 0, name)) return {};
    return name;
}

int AppendFile(const char* target, const char* source) {
    HANDLE in = CreateFileA(source, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
    if (in == INVALID_HANDLE_VALUE) return 0;
    HANDLE out = CreateFileA(target, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                             nullptr);
    bool whole = false;
    if (out != INVALID_HANDLE_VALUE) {
        whole = SetFilePointer(out, 0, nullptr, FILE_END) != INVALID_SET_FILE_POINTER;
        char block[kAppendBlock];
        DWORD got = 0;
        while (whole) {
            if (!ReadFile(in, block, sizeof block, &got, nullptr)) whole = false;
            if (!whole || got == 0) break;
            DWORD put = 0;
            if (!WriteFile(out, block, got, &put, nullptr) || put != got) whole = false;
        }
        CloseHandle(out);
    }
    CloseHandle(in);
    if (whole) DeleteFileA(source);
    return whole ? 1 : 0;
}

int StartPrintJob(HWND window) {
    AppState& app = App();
    ShellState& shell = Shell();
    PrintOptions& p = app.print;
    if (app.jobStartGuard) return 1;
    app.jobStartGuard = 1;
    int ok = 0;
    if (app.outsideRequest) {
        ok = 1;
        p.copies = app.requestedCopies;
        // The operator's last dialog chose its skip for its own run only.
        p.labelsToSkip = 0;
        SelectPrinterForLabel();
    } else {
        if (p.resetJob) {
            p.resetJob = 0;
            p.copies = 1;
            HandJobOptionsToDriver();
        }
        ok = DialogBoxLang(Program().instance, "PRINTSETUP", window, PrintSetupDlgProc) == 1 ? 1 : 0;
    }
    if (ok && !RunJob(window)) ok = 0;

    if (shell.restoreMinimised) {
        Ports().print->DestroyPrintCancelWindow();
        shell.restoreMinimised = 0;
        ShowWindow(window, SW_MINIMIZE);
    }
    NotifyRequester(ok);
    if (shell.foregroundPending) {
        shell.foregroundPending = 0;
        AllowAnyForeground();
    }
    app.outsideRequest = 0;
    app.printing = 0;
    app.requestFrame = 0;
    if (window && !IsIconic(window)) {
        InvalidateRect(window, nullptr, FALSE);
        UndoClear();
    }
    app.jobStartGuard = 0;
    ExitIfAskedDuringRun(window);
    return 0;
}

void TestPrint(HWND window) {
    AppState& app = App();
    PrintOptions& p = app.print;
    p.printerMask = 0;
    if (app.printing) {
        MessageBeep(0);
        return;
    }
    if (!Doc().labelOpen) {
        ShowMessage(window, IDS_PRINTNOLABSELECTED, nullptr, MB_ICONEXCLAMATION);
        return;
    }
    app.printing = app.testPrint = 1;
    p.cutAfterNumber = 0;
    p.cutAfterJob = 0;
    p.copies = 1;
    HandJobOptionsToDriver();
    SelectPrinterForLabel();
    const JobPrinter printer = PrinterOf(p.currentSlot);
    char previous[100] = {};
    ChangeDriver(previous, printer.driver.c_str());
    if (_stricmp(previous, printer.driver.c_str()) != 0) DrvSetCharTable(printer.charTable);
    UpdateStopPrintMenu(window);
    p.cancel = 0;
    RunPrinter(printer, printer.device.c_str());
    ChangeDriver(previous, previous);
    InvalidateRect(window, nullptr, FALSE);
    app.printing = app.testPrint = 0;
    ExitIfAskedDuringRun(window);
}

}  // namespace tg
