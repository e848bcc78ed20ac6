// Execute commands: one command line from another program opens, saves and
// unloads labels, sets label and field properties, starts, holds and
// cancels printing, drives the printer's channel and steers the main
// window. Long work is posted to the main window and runs after the call.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "args.h"
#include "tg_command_interp.h"
#include "tg_driver_contract.h"
#include "tg_field_dialogs.h"
#include "tg_model.h"

namespace tgcmd {

namespace {

// The vocabulary, in the order words are tried.
enum ExecuteWord : int {
    kNoSame, kSetKeepOpen, kCloseOutputDev, kOpenPrint, kReopenPrint, kClosePrint, kEndJob, kPoke,
    kClientName, kCut, kSave, kAlign, kLabelSize, kXyOffset, kViewRotation, kTextField, kEnableField,
    kPrint, kCancelPrint, kLoadConfig, kKeepCancel, kKillCancel, kLabel, kDevice, kEdit, kNoMaximize,
    kIcon, kQuit, kRefresh, kRibbonReset, kNoBatchLabels, kNoEmpty, kSpeed, kDensity, kUnloadLabel,
    kExecuteWordCount
};
constexpr const char* kExecuteWords[kExecuteWordCount] = {
    "NOSAME", "SETKEEPOPEN", "CLOSEOUTPUTDEV", "OPENPRINT", "REOPENPRINT", "CLOSEPRINT", "ENDJOB", "POKE",
    "CLIENTNAME", "CUT", "SAVE", "ALIGN", "LABELSIZE", "XYOFFSET", "VIEWROTATION", "TEXTFIELD", "ENABLEFIELD",
    "PRINT", "CANCELPRINT", "LOADCONFIG", "KEEPCANCEL", "KILLCANCEL", "LABEL", "DEVICE", "EDIT", "NOMAXIMIZE",
    "ICON", "QUIT", "REFRESH", "RIBBONRESET", "NOBATCHLABELS", "NOEMPTY", "SPEED", "DENSITY", "UNLOADLABEL"};

constexpr const char* kPrefix = "QBX_";
constexpr std::size_t kPrefixLength = 4;
constexpr std::size_t kPathMax = 259;
constexpr DWORD kQuitWaitMs = 2;
constexpr int kLabelSizeMax = 32767;  // the pitches beside the sizes are signed 16-bit

int FindExecuteWord(const std::string& word) {
    for (int i = 0; i < kExecuteWordCount; ++i)
        if (CompareNoCase(word, kExecuteWords[i]) == 0) return i;
    return -1;
}

bool QuarterTurned(int viewRotation) { return viewRotation == 1 || viewRotation == 3; }

// Unlocks the field table locks SETKEEPOPEN took, as far as they are still
// counted (a label load starts the count again).
void ReleaseKeepOpenLocks(CommandState& state) {
    tg::ModelState& m = tg::Model();
    while (state.keepOpenLocks > 0) {
        --state.keepOpenLocks;
        if (m.table && m.lockNesting > 0) tg::FieldTableUnlock(m.table);
    }
}

// SPEED and DENSITY: {value, minimum, maximum}; the driver fills in the
// limits and may change the value.
std::uint8_t LimitedByDriver(CommandPrintEngine& print, int value, int code) {
    std::int32_t record[3] = {value, 0, 0};
    print.DrvQuery(RecordArg(record), code);
    return static_cast<std::uint8_t>(record[0]);
}

}  // namespace

int CommandInterpreter::RunCommand(char* line) {
    if (!line) return 0;
    char* args = std::strchr(line, ' ');
    if (args) {
        *args++ = 0;
        while (*args == ' ') ++args;
    } else {
        args = line + std::strlen(line);
    }
    std::string word = line;
    bool prefixed = word.size() >= kPrefixLength && CompareNoCase(word.substr(0, kPrefixLength), kPrefix) == 0;
    if (prefixed) word.erase(0, kPrefixLength);
    return Execute(word, prefixed, args);
}

void CommandInterpreter::OpenPrintSequence() {
    CommandShell& shell = *host_.shell;
    CommandPrintEngine& print = *host_.print;
    print.SetPrintedLabelCount(0);
    print.SetPrintCancelled(false);
    state_.printSequence = true;
    if (shell.LabelOpen()) print.SheetPrintHold(shell.MainWindow());
    shell.MarkPrintRequest();
}

int CommandInterpreter::Print(bool prefixed, const char* text) {
    CommandShell& shell = *host_.shell;
    CommandPrintEngine& print = *host_.print;
    if (print.PrintBusy() || print.PrintCancelled()) return 0;
    Args args(text);
    int copies = 0;
    if (!args.Number(copies)) return 1;
    bool autoFlag = CompareNoCase(args.Word(), "AUTO") == 0;
    shell.SetPrefixedPrint(prefixed);
    if (!shell.StartPrintRequest(copies, autoFlag ? 1 : 0)) return 1;
    shell.SetPrintReturnWindow(shell.ActiveWindow());
    shell.PostCommand(kCmdPrint, kMarkRemotePrint);
    return 1;
}

int CommandInterpreter::Execute(const std::string& word, bool prefixed, char* text) {
    CommandShell& shell = *host_.shell;
    CommandPrintEngine& print = *host_.print;
    tg::LabelSettings& settings = tg::Model().settings;
    Args args(text);
    int n = 0;
    switch (FindExecuteWord(word)) {
    case kNoSame:
        if (args.Number(n)) shell.SetNoSameCount(static_cast<std::uint16_t>(n));
        return 1;
    case kSetKeepOpen: {
        n = args.NumberOr(0);
        if (shell.LabelOpen()) {
            if (n) print.SheetPrintHold(shell.MainWindow());
            print.SetKeepOpenValue(n);
            // The table stays locked until CLOSEOUTPUTDEV.
            if (n && tg::FieldTableLock(tg::Model().table)) ++state_.keepOpenLocks;
            print.DrvQuery(static_cast<tg::PtrWord>(n), DQ_KEEP_CHANNEL_OPEN);
        }
        return 1;
    }
    case kCloseOutputDev:
        if (shell.LabelOpen()) {
            ReleaseKeepOpenLocks(state_);
            print.SheetPrintFlush(shell.MainWindow());
            print.DrvQuery(0, DQ_CLOSE_CHANNEL);
            print.SetKeepOpenValue(0);
            print.ClosePrintDataLinks();
        } else {
            print.DrvQuery(0, DQ_CLOSE_CHANNEL);
            print.SetKeepOpenValue(0);
        }
        return 1;
    case kOpenPrint:
        if (state_.printSequence) return 0;
        OpenPrintSequence();
        return 1;
    case kReopenPrint:
        OpenPrintSequence();
        return 1;
    case kClosePrint:
        state_.printSequence = false;
        return 0;
    case kEndJob:
        print.SheetPrintFlush(shell.MainWindow());
        shell.DrvEndJob();
        return 0;
    case kPoke: {
        std::string name = Upper(args.Word());
        tg::SetFieldDataByName(name.c_str(), args.Rest());
        return 1;
    }
    case kClientName: {
        std::string rest = args.Rest();
        std::size_t colon = rest.find(':');
        std::string service = rest.substr(0, colon);
        std::string topic = colon == std::string::npos ? std::string() : rest.substr(colon + 1);
        // The parts become a pipe name: a backslash would let the peer name
        // any pipe or share path, another machine's too.
        if (service.find('\\') != std::string::npos || topic.find('\\') != std::string::npos) return 0;
        shell.SetClientName(service.substr(0, kClientNameMax), topic.substr(0, kClientNameMax));
        return 0;
    }
    case kCut:
        shell.SetCutAfterCount(static_cast<std::uint16_t>(args.NumberOr(0)));
        return 1;
    case kSave: {
        n = args.NumberOr(0);
        std::string path = args.Rest();
        if (!path.empty()) shell.SetLabelFileName(path.substr(0, kPathMax));
        shell.PostCommand(kCmdSave, n == 1 ? kMarkSaveDetached : 0);
        return 1;
    }
    case kAlign: {
        std::string field = args.Word();
        std::string reference = args.Word();
        int edge = 0;
        if (!args.Number(edge)) return 1;
        shell.AlignFieldToField(field, reference, edge, args.NumberOr(0));
        return 1;
    }
    case kLabelSize: {
        int across = 0, down = 0;
        if (!args.Number(across) || !args.Number(down)) return 1;
        if (QuarterTurned(shell.ViewRotation())) std::swap(across, down);
        if (across < 1 || down < 1 || across > kLabelSizeMax || down > kLabelSizeMax) return 1;
        if (settings.width == across && settings.height == down) return 1;
        if (settings.pitchY == settings.height) settings.pitchY = static_cast<std::int16_t>(down);
        settings.width = static_cast<std::uint16_t>(across);
        settings.height = static_cast<std::uint16_t>(down);
        shell.RepaintMainWindow();
        return 1;
    }
    case kXyOffset: {
        int x = 0, y = 0;
        if (!args.Number(x) || !args.Number(y)) return 1;
        if (QuarterTurned(shell.ViewRotation())) std::swap(x, y);
        settings.originX = static_cast<std::int16_t>(x);
        settings.originY = static_cast<std::int16_t>(y);
        return 1;
    }
    case kViewRotation:
        if (args.Number(n) && n >= 0 && n <= 3) shell.SetViewRotation(n);
        return 1;
    case kTextField:
        ParseTextFieldCommand(host_, args.Rest());
        return 1;
    case kEnableField: {
        std::string name = Upper(args.Word());
        if (!args.Number(n)) return 0;
        DdeShowField(host_, name, n);
        return 1;
    }
    case kPrint: return Print(prefixed, text);
    case kCancelPrint:
        shell.PostCommand(kCmdStopPrint, 0);
        return 1;
    case kLoadConfig:
        shell.ReadConfigFile();
        return 0;
    case kKeepCancel:
        if (shell.LabelOpen()) print.SheetPrintHold(shell.MainWindow());
        print.SetKeepCancel(true);
        return 1;
    case kKillCancel: {
        if (shell.LabelOpen()) print.SheetPrintFlush(shell.MainWindow());
        print.SetKeepCancel(false);
        print.SetPrintCancelled(false);
        if (HWND cancel = print.PrintCancelWindow()) {
            print.ForgetPrintCancelWindow();
            shell.PostCommand(kCmdClosePrintCancel, reinterpret_cast<LPARAM>(cancel));
        }
        print.RestoreSavedPrintCursor();
        return 1;
    }
    case kLabel:
        shell.SetRemoteControl(true);
        shell.OpenLabelRequest(std::string(args.Rest()).substr(0, kPathMax));
        shell.SetLabelLoading(true);
        shell.PostCommand(kCmdOpenLabel, 0);
        return 1;
    case kDevice:
        shell.SelectPrinterDevice(args.Rest());
        return 0;
    case kEdit:
        shell.RestoreFromIcon();
        return 1;
    case kNoMaximize:
        shell.SetNoMaximize(args.NumberOr(0));
        return 0;
    case kIcon:
        shell.ShowMainWindow(SW_SHOWMINIMIZED);
        host_.view->RecalcView();
        return 1;
    case kQuit:
        shell.WaitMilliseconds(kQuitWaitMs);
        shell.SetLabelChanged(false);
        shell.SetRemoteControl(false);
        shell.PostClose();
        return 1;
    case kRefresh:
        shell.SetRemoteControl(true);
        shell.PostCommand(kCmdRedraw, 0);
        return 1;
    case kRibbonReset: {
        std::string port = args.Rest();
        shell.SetDriverCommandPort(port.empty() ? shell.CurrentPrinterPort() : port);
        shell.PostCommand(kCmdDriverCommand, 0);
        return 1;
    }
    case kNoBatchLabels: {
        std::int32_t pair[2] = {0, 0};
        if (!args.Number(pair[0]) || !args.Number(pair[1])) return 1;
        print.DrvQuery(RecordArg(pair), DQ_NO_BATCH_LABELS);
        return 1;
    }
    case kNoEmpty:
        if (args.Number(n)) print.SetNoEmptyValue(static_cast<std::uint16_t>(n));
        return 1;
    case kSpeed:
        if (args.Number(n)) settings.speed = LimitedByDriver(print, n, DQ_SPEED_LIMITS);
        return 1;
    case kDensity:
        if (args.Number(n)) settings.density = LimitedByDriver(print, n, DQ_DENSITY_LIMITS);
        return 1;
    case kUnloadLabel:
        ReleaseKeepOpenLocks(state_);
        shell.DestroyPrintModeWindows();
        host_.label->CloseLabel();
        shell.SetLabelOpen(false);
        shell.SetLabelFileName("");
        shell.SetMainCaption(shell.MessageText(kMsgUntitled));
        return 1;
    default: return 0;
    }
}

}  // namespace tgcmd
