// The command router: every WM_COMMAND of the main window goes through
// RouteMainCommand to the edit-mode or the print-mode handler, each a table
// from command id to handler. Ids whose subsystem is not built yet stand in
// one table of their own and do nothing.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "tg_app_state.h"
#include "tg_config.h"
#include "tg_driver_contract.h"
#include "tg_edit_commands.h"
#include "tg_field_dialog_port.h"
#include "tg_field_dialogs.h"
#include "tg_file_commands.h"
#include "tg_label_doc.h"
#include "tg_lang.h"
#include "tg_language_choice.h"
#include "tg_main_window.h"
#include "tg_options_sheet.h"
#include "tg_model.h"
#include "tg_print_driver.h"
#include "tg_print_job.h"
#include "tg_references.h"
#include "tg_router.h"
#include "tg_settings.h"
#include "tg_shell_dialogs.h"
#include "tg_shell_ports.h"
#include "tg_shell_res.h"
#include "tg_shell_state.h"
#include "tg_startup.h"
#include "tg_text_ids.h"
#include "tg_toolbar_items.h"
#include "tg_tools_bridge.h"
#include "tg_units.h"
#include "tg_utils.h"
#include "tg_value_dialogs.h"

namespace tg {

namespace {

using Handler = void (*)(HWND window, int id, LPARAM lp);

struct CommandEntry {
    int first, last;
    Handler handler;
};

constexpr int kLowWord = 0xFFFF;
constexpr int kUnitTogglesAt = 2206;
constexpr int kKillCancelCommand = 823;
constexpr int kMenuCommandOffset = 89;  // commands 250-254 are driver queries 161-165

bool Marked(LPARAM lp, int marker) { return (lp & kLowWord) == marker; }
bool LabelOpen() { return Doc().labelOpen; }
// The option bit a new label takes when the driver's second capability
// word asks for it.
constexpr std::uint8_t kLabelDriverOption = 0x02;

void InvalidateAll(HWND window) { InvalidateRect(window, nullptr, TRUE); }

void CheckEditItem(int id, bool on) {
    if (HMENU menu = Shell().editMenu)
        CheckMenuItem(menu, static_cast<UINT>(id), MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
}

void Caption() {
    const std::string& name = Doc().fileName;
    SetMainCaption(name.empty() ? MessageText(IDS_UNTITLED) : name.c_str());
}

void InstallDriverMenu(HWND window, bool printMode) {
    HMENU menu = printMode ? Shell().printMenu : GetMenu(window);
    tgprint::DrvQuery(reinterpret_cast<tg::PtrWord>(menu), printMode ? DQ_INSTALL_PRINT_MENU : DQ_INSTALL_EDIT_MENU);
}

// ---- Handlers shared by both modes ----

void Redraw(HWND window, int, LPARAM) {
    RedrawLabel(1);
    InvalidateAll(window);
}

void About(HWND window, int, LPARAM) { DialogBoxNested(Program().instance, "ABOUT", window, AboutDialogProc, 0); }

void OpenLabel(HWND window, int id, LPARAM) {
    if (id >= CMD_RECENT_FIRST && id <= CMD_RECENT_LAST) {
        const char* entry = RecentFiles().entries[id - CMD_RECENT_FIRST];
        if (!entry[0]) return;
        std::snprintf(Shell().requestedLabel, sizeof Shell().requestedLabel, "%s", entry);
        Doc().requestedName = entry;
        Doc().openAfterAsking = true;
        App().labelRequested = 1;
        ChangeToFileDirectory(entry);
    }
    LoadLabelAndRefresh(window);
    RefreshPrinterSelection();
    InstallDriverMenu(window, App().mode == kModePrint);
}

void StopPrinter(HWND, int, LPARAM) {
    RefreshPrinterSelection();
    const std::string device = GetPrinterSlot(Program().config, App().print.currentSlot).device;
    tgprint::DrvQuery(reinterpret_cast<tg::PtrWord>(device.c_str()), DQ_STOP_PRINTER);
}

// The sides of a two-sided label the view shows: 154 turns to the other
// side (the front when neither would be left), 155 between both sides and
// the front alone.
void PageSides(HWND window, int id, LPARAM) {
    ModelState& m = Model();
    if (!LabelOpen() || !(m.settings.flags & kLabelTwoSided)) {
        MessageBeep(0);
        return;
    }
    if (id == CMD_PAGE_SWITCH) {
        m.frontShown = !m.frontShown;
        m.backShown = !m.backShown;
        if (!m.frontShown && !m.backShown) m.frontShown = true;
    } else if (m.frontShown && m.backShown) {
        m.backShown = false;
    } else {
        m.frontShown = m.backShown = true;
    }
    Ports().view->RecalcView();
    SetTwoSidedTitle(window);
    InvalidateAll(window);
}

void ViewRotation(HWND, int id, LPARAM) {
    AppState& app = App();
    if (!LabelOpen()) return;
    ViewPort& view = *Ports().view;
    if (app.mode == kModeEdit) {
        view.HideSelectionMarks();
        Model().selection = Selection{};
    }
    if (id == CMD_VIEW_ROTATE90 || id == CMD_VIEW_ROTATE180) {
        FieldTableLock(Model().table);
        EnterBothPages();
        if (id == CMD_VIEW_ROTATE90) view.TurnLabelQuarter(1);
        else view.TurnLabelHalf(1);
        LeaveBothPages();
        FieldTableUnlock(Model().table);
        app.viewRotation = (app.viewRotation + (id == CMD_VIEW_ROTATE90 ? 1 : 2)) % 4;
    } else {
        view.TurnLabelOrientationInverse(1);
        app.viewRotation = 0;
    }
    RefreshCaption();
    if (app.mode == kModeEdit) UndoClear();
}

void Language(HWND window, int, LPARAM) {
    // The new copy starts once this one has ended (in print mode too): a
    // copy started beside it would find the program's mutex held, show this
    // one and end.
    if (LanguageDialog(window, Program().programDir) == 1) {
        Shell().restart = 1;
        PostMessageA(window, WM_COMMAND, CMD_EXIT, 0);
    }
}

void DriverMenuCommand(HWND window, int id, LPARAM) {
    AppState& app = App();
    if (app.mode == kModePrint) {
        RefreshPrinterSelection();
        tgprint::DrvQuery(reinterpret_cast<tg::PtrWord>(window), id - kMenuCommandOffset);
        return;
    }
    if (app.printing || app.driverMenuBusy) {
        MessageBeep(0);
        return;
    }
    app.driverMenuBusy = 1;
    tgprint::DrvQuery(reinterpret_cast<tg::PtrWord>(window), id - kMenuCommandOffset);
    app.driverMenuBusy = 0;
}

void Save(HWND window, int, LPARAM lp) {
    const int flag = Marked(lp, kMarkerSecondary) ? kSaveFlagDetach : 0;
    if (!SaveCurrentLabel(window, flag) && LabelOpen() && App().mode == kModeEdit) SaveLabelAs(window, 0);
}

// ---- Edit-mode handlers ----

void Nothing(HWND, int, LPARAM) {}

void NewLabelCommand(HWND window, int, LPARAM) {
    AppState& app = App();
    ShellState& shell = Shell();
    LabelDoc& doc = Doc();
    if (!AskSaveIfChanged(window)) return;
    const std::string name = doc.fileName;
    const bool untitled = doc.untitled, changed = Model().labelChanged;
    doc.untitled = true;
    app.untitled = 1;
    SetLabelChanged(false);
    doc.fileName.clear();
    app.labelFileName[0] = '\0';
    SetMainCaption(MessageText(IDS_UNTITLED));
    app.newLabel = 1;
    bool made = false;
    if (shell.newLabelRequest) {
        shell.newLabelRequest = 0;
        made = Ports().print->InitSetupSheetFromLabel() != 0;
    }
    if (!made) made = OpenSetupSheet(window, 0) != 0;
    if (!made) {
        doc.fileName = name;
        doc.untitled = untitled;
        app.untitled = untitled ? 1 : 0;
        std::snprintf(app.labelFileName, sizeof app.labelFileName, "%s", name.c_str());
        SetLabelChanged(changed);
        Caption();
    } else {
        UpdateStopPrintMenu(window);
        // The server links the sheet just gave the new label outlive the
        // closing of the old one.
        const LinkBlock links = Model().links;
        CloseLabel();
        Model().links = links;
        SetMainCaption(MessageText(IDS_UNTITLED));
        NewLabel();
        InstallDriverMenu(window, false);
        DrawMenuBar(window);
        app.forcePaint = 1;
        if (static_cast<unsigned>(tgprint::DrvQuery(0, DQ_CAPABILITIES2)) & DC2_DATE_FLAG)
            Model().settings.flags |= kLabelDriverOption;
    }
    DeleteTempFile();
    SetTempFileName(doc.fileName.c_str());
    UpdateDriverCapabilities();
}

void SaveAs(HWND window, int id, LPARAM) {
    if (LabelOpen()) SaveLabelAs(window, id == CMD_RENAME_LABEL ? 1 : 0);
}

void ModifyFormat(HWND window, int, LPARAM) {
    AppState& app = App();
    app.newLabel = 0;
    if (!OpenSetupSheet(window, 1)) return;
    Caption();
    SetLabelChanged(true);
    UpdateStopPrintMenu(window);
    NewLabel();
    UpdateDriverCapabilities();
    InstallDriverMenu(window, false);
    DrawMenuBar(window);
    app.forcePaint = 1;
}

bool IsTextKind(int kind) { return kind == kKindText || kind == kKindCounterText || kind == kKindMultiText; }

// Edit field (120): the focused field's dialog; a text attribute changed
// there is given to every other selected text too.
void EditFocusedField(HWND window, int, LPARAM) {
    if (!LabelOpen()) return;
    ModelState& m = Model();
    int index = m.selection.focused;
    if (index < 0 && m.selection.count == 1 && !m.selection.indices.empty()) index = m.selection.indices[0];
    if (index < 0 || index >= m.slotCount || GetFieldKind(index) == 0) return;
    Ports().view->HideCursorMarks();
    FieldTableLock(m.table);
    const FieldRecord kept = TableCopy()[static_cast<std::size_t>(index)];
    const bool wasChanged = App().labelChanged != 0;
    SetLabelChanged(false);
    FieldDialogs().EditField(window, index);
    const bool changed = App().labelChanged != 0;
    if (changed && IsTextKind(GetFieldKind(index))) {
        const std::vector<int> selected = m.selection.indices;
        for (int other : selected)
            if (other != index && other >= 0 && other < m.slotCount && IsTextKind(GetFieldKind(other)))
                ApplyTextChanges(other, index, kept);
        InvalidateRect(window, nullptr, TRUE);
    }
    SetLabelChanged(changed || wasChanged);
    FieldTableUnlock(m.table);
}

// The new-field commands that 820's codes -2 to -8 stand for.
constexpr int kRequestNewField[] = {CMD_NEW_TEXT,      CMD_NEW_MULTITEXT, CMD_NEW_BARCODE, CMD_NEW_PICTURE,
                                    CMD_NEW_RECTANGLE, CMD_NEW_LINE,      CMD_NEW_CIRCLE};
constexpr int kRequestLabelSetup = -1;

// 820, another program's request to edit field n: the window comes to the
// front (topmost while the dialog is open); -1 is the label set-up and -2
// to -8 a new field of the kinds above.
void EditFieldRequest(HWND window, int, LPARAM lp) {
    if (!LabelOpen()) return;
    ModelState& m = Model();
    const int code = static_cast<std::int16_t>(LOWORD(lp));
    const int newFields = static_cast<int>(sizeof kRequestNewField / sizeof kRequestNewField[0]);
    Ports().view->HideCursorMarks();
    FieldTableLock(m.table);
    SetForegroundWindow(window);
    SetFocus(window);
    SetWindowTopmost(window, 1);
    const bool wasChanged = App().labelChanged != 0;
    SetLabelChanged(false);
    if (code == kRequestLabelSetup) {
        ModifyFormat(window, CMD_MODIFY_FORMAT, 0);
    } else if (code < kRequestLabelSetup && code >= kRequestLabelSetup - newFields) {
        NewFieldByKind(window, kRequestNewField[kRequestLabelSetup - code - 1], 0);
    } else if (code >= 0 && code < m.slotCount && GetFieldKind(code) != 0) {
        FieldDialogs().EditField(window, code);
    }
    SetWindowTopmost(window, 0);
    const bool changed = App().labelChanged != 0;
    if (changed) {
        App().forcePaint = 1;
        InvalidateRect(window, nullptr, TRUE);
    }
    SetLabelChanged(changed || wasChanged);
    FieldTableUnlock(m.table);
}

void FormulaSetup(HWND window, int, LPARAM) {
    if (RunFormulaDialog(window)) RecalcLinkedFields(1);
}

void MakeFieldsFixed(HWND, int, LPARAM) {
    if (!DetachDatabaseSources(1)) return;
    Doc().fileName.clear();
    App().labelFileName[0] = '\0';
    SetMainCaption("");
}

void UndoRedo(HWND window, int id, LPARAM) {
    if (id == CMD_UNDO ? Undo() : Redo()) InvalidateAll(window);
    UpdateEditToolbar();
}

void CopyPicture(HWND, int id, LPARAM) {
    CopyLabelPicture(id == CMD_COPY_PICTURE ? 1 : 0);
    UpdateEditToolbar();
}

void OptionsDialog(HWND window, int, LPARAM) {
    DialogBoxNested(Program().instance, "DIALOG_OPTIONS", window, OptionsDlgProc, 0);
}

void CommandOptions(HWND window, int, LPARAM) {
    DialogBoxNested(Program().instance, "COMMANDOPTIONS", window, SmallInfoDialogProc, 0);
}

void SaveScreenPosition(HWND, int, LPARAM) {
    OptionsRecord& o = Options();
    o.saveScreenPos = o.saveScreenPos ? 0 : 1;
    // The view settings write and read the window record's copy.
    SavedWindowRect().saveScreenPos = o.saveScreenPos;
    CheckEditItem(CMD_SAVE_SCREEN_POS, o.saveScreenPos != 0);
}

void SaveViewModes(HWND, int, LPARAM) {
    SaveViewSettings(LabelIniPath().c_str());
    const ToolsBridgeState& b = ToolsBridge();
    if (b.standardToolbarShown || b.commandToolbarShown || b.viewToolbarShown) TbSaveState(kToolsStateKey);
    MessageBeep(0);
}

void AlignOnLabel(HWND window, int id, LPARAM) {
    const Selection& s = Model().selection;
    if (!LabelOpen() || s.count < 1) return;
    AlignSelectionToLabel(window, id, s.indices.data(), s.count, s.focused);
}

void AlignFields(HWND window, int id, LPARAM) {
    if (!LabelOpen() || Model().selection.count < 2) return;
    Ports().view->AlignSelectedFields(window, id);
}

void UnselectAll(HWND window, int, LPARAM) { Ports().view->ClearSelection(window); }

// The accelerator table's commands carry 1 as their notification.
constexpr int kAcceleratorNotification = 1;

void FieldClipboard(HWND window, int id, LPARAM lp) {
    ShellState& shell = Shell();
    const bool popup = shell.popupCommand == static_cast<std::uint32_t>(id);
    shell.popupCommand = 0;
    if (!LabelOpen()) return;
    if (id != CMD_PASTE && Model().selection.count < 1) return;
    using Source = ViewPort::CommandSource;
    const Source source = popup ? Source::Popup
                                : HIWORD(lp) == kAcceleratorNotification ? Source::Accelerator : Source::Menu;
    Ports().view->FieldClipboardCommand(window, id, source);
    ToolbarSetSelectionState(Model().selection.count > 0 ? 1 : 0);
}

void Help(HWND, int, LPARAM) {
    std::string language = Program().languageFile;
    language = language.substr(0, language.find('.'));
    for (char& c : language) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    const char* file = language == "dem" ? "labeldem.hlp" : (language == "jap" || language == "all") ? "labeljap.hlp"
                                                                                                      : "Tagdesk.hlp";
    const std::string command = std::string("WinHlp32 ") + Program().programDir + "\\" + file;
    WinExec(command.c_str(), SW_SHOWNORMAL);
}

void StartScreen(HWND window, int, LPARAM) { ShowStartScreen(window); }

void ToggleUnit(HWND window, int, LPARAM) {
    SetViewUnit(window, App().unit == kUnitMillimetre ? kUnitInch : kUnitMillimetre);
}

void Setup(HWND window, int, LPARAM) { SetupCommand(window); }

// The command server's PRINT is another program's request too: its
// copies print without asking the operator.
void TakeRemotePrint(LPARAM lp) {
    AppState& app = App();
    if (Marked(lp, kMarkerOutsidePrint) && app.remotePrintPending && !app.outsideRequest) {
        app.outsideRequest = 1;
        app.requestedCopies = app.remoteCopies;
    }
    app.remotePrintPending = 0;
}

// The print command of edit mode; a print that arrives inside another
// command waits for the outermost one.
void Print(HWND window, int, LPARAM lp) {
    AppState& app = App();
    ShellState& shell = Shell();
    if (app.requestCancelButton && app.outsideRequest) {
        DestroyWindow(app.requestCancelButton);
        app.requestCancelButton = nullptr;
    }
    app.print.printerMask = 0;
    if (shell.commandDepth > 1) {
        app.deferredPrint = 1;
        app.deferredPrintLParam = static_cast<std::uint32_t>(lp);
        return;
    }
    if (!Marked(lp, kMarkerOutsidePrint)) {
        app.print.cancel = 0;
        app.cancel2 = 0;
    }
    if (Marked(lp, kMarkerSecondary)) {
        TestPrint(window);
        return;
    }
    if (!LabelOpen()) {
        ShowMessage(window, IDS_PRINTNOLABSELECTED, nullptr, MB_ICONEXCLAMATION);
        return;
    }
    if (!shell.serverMultiLabel && (app.restoredFromOutside || (app.print.printRequest && !app.outsideRequest)))
        SetNoSameCount(kNoSameForPrintCommand);
    // Another program's print takes the values it set; the operator's
    // switches to print mode to type them.
    if (!Marked(lp, kMarkerOutsidePrint) && Ports().print->HasPromptedFields()) {
        app.mode = kModePrint;
        ++app.paintSuspend;
        EnterPrintMode(window, 1);
        RECT view;
        GetViewClientRect(window, &view);
        --app.paintSuspend;
        InvalidateAll(window);
        return;
    }
    TakeRemotePrint(lp);
    StartPrintJob(window);
}

void TestPrintCommand(HWND window, int, LPARAM) { TestPrint(window); }

// ---- Print-mode handlers ----

void CancelRequest(HWND, int, LPARAM) { CancelOutsideRequest(); }

// The exit password, when set, is asked first; a refusal also drops a
// restart that waited for this exit.
bool ExitPasswordGiven(HWND window) {
    if (!ConfigHasPassword(Program().config, ConfigPassword::Exit) || AskPassword(window, true)) return true;
    Shell().restart = 0;
    return false;
}

void ExitCommand(HWND window, int, LPARAM) {
    if (ExitPasswordGiven(window)) ExitProgram(window);
}

void PrintInPrintMode(HWND window, int, LPARAM lp) {
    AppState& app = App();
    app.print.printerMask = 0;
    if (Model().fieldsExist && app.print.entryWindows && app.dataEntryPanel &&
        GetActiveWindow() == app.dataEntryPanel) {
        // The entry being edited is taken when it loses the focus.
        HWND focus = GetFocus();
        SetFocus(window);
        SetFocus(focus);
    }
    if (Marked(lp, kMarkerOutsidePrint)) {
        // The values another program set are printed, and the entries show them.
        Ports().print->ShowFieldValuesInEntries();
    } else if (Ports().print->CollectDataEntryValues() != 0) {
        return;
    }
    TakeRemotePrint(lp);
    StartPrintJob(window);
}

void ToEditMode(HWND window, int, LPARAM) { LeavePrintMode(window); }

// The port another program named (RIBBONRESET) goes to the driver.
void DriverCommand(HWND, int, LPARAM) {
    tgprint::DrvQuery(reinterpret_cast<tg::PtrWord>(App().driverCommandPort), DQ_DRIVER_COMMAND);
}

// ---- The tables ----

const CommandEntry kEditCommands[] = {
    {CMD_REDRAW, CMD_REDRAW, Redraw},
    {CMD_BAR_REDRAW, CMD_BAR_REDRAW, Redraw},
    {CMD_TESTPRINT, CMD_TESTPRINT, TestPrintCommand},
    {CMD_BAR_TESTPRINT, CMD_BAR_TESTPRINT, TestPrintCommand},
    {CMD_EXIT, CMD_EXIT, Nothing},  // the router itself asks and exits
    {CMD_ABOUT, CMD_ABOUT, About},
    {CMD_NEW, CMD_NEW, NewLabelCommand},
    {CMD_OPEN, CMD_OPEN, OpenLabel},
    {CMD_RECENT_FIRST, CMD_RECENT_LAST, OpenLabel},
    {CMD_SAVE, CMD_SAVE, Save},
    {CMD_SAVEAS, CMD_SAVEAS, SaveAs},
    {CMD_RENAME_LABEL, CMD_RENAME_LABEL, SaveAs},
    {CMD_PRINT, CMD_PRINT, Print},
    {CMD_BAR_PRINT, CMD_BAR_PRINT, Print},
    {CMD_MODIFY_FORMAT, CMD_MODIFY_FORMAT, ModifyFormat},
    {CMD_STOP_PRINTER, CMD_STOP_PRINTER, StopPrinter},
    {CMD_MAKE_FIXED, CMD_MAKE_FIXED, MakeFieldsFixed},
    {CMD_FORMULA_SETUP, CMD_FORMULA_SETUP, FormulaSetup},
    {CMD_UNDO, CMD_REDO, UndoRedo},
    {CMD_OPTIONS, CMD_OPTIONS, OptionsDialog},
    {CMD_SETUP, CMD_SETUP, Setup},
    {CMD_VIEW_ROTATE90, CMD_VIEW_ROTATE_RESET, ViewRotation},
    {CMD_PAGE_SWITCH, CMD_PAGE_BOTH, PageSides},
    {CMD_COPY_PICTURE, CMD_COPY_PICTURE, CopyPicture},
    {CMD_COPY_PICTURE_NOFRAME, CMD_COPY_PICTURE_NOFRAME, CopyPicture},
    {CMD_VIEW_REALSIZE, CMD_VIEW_WHOLE, ViewModeCommand},
    {CMD_ZOOM_IN, CMD_ZOOM_IN, ViewModeCommand},
    {CMD_ZOOM_OUT, CMD_ZOOM_OUT, ViewModeCommand},
    {CMD_SHOW_COORDINATES, CMD_SHOW_FIELDBORDER, ViewFlagCommand},
    {CMD_COMMAND_TOOLBAR, CMD_VIEW_TOOLBAR, ToolbarWantedCommand},
    {CMD_UNLOCK_ALL, CMD_LOCK_ALL, LockCommand},
    {CMD_UNLOCK_FIELD, CMD_LOCK_FIELD, LockCommand},
    {CMD_NEW_TEXT, CMD_NEW_RFID, NewFieldByKind},
    {CMD_ROTATE_FIELD, CMD_ROTATE_FIELD, RotateFieldCommand},
    {CMD_ROTATE_DIALOG, CMD_ROTATE_DIALOG, RotateFieldCommand},
    {CMD_FLIP_LABEL, CMD_ROTATE_LABEL, TurnLabelCommand},
    {CMD_ROTATE_ALL, CMD_ROTATE_ALL, TurnLabelCommand},
    {kDockCommandFirst, kDockCommandLast, DockCommand},
    {CMD_SAVE_SCREEN_POS, CMD_SAVE_SCREEN_POS, SaveScreenPosition},
    {CMD_SAVE_VIEW_MODES, CMD_SAVE_VIEW_MODES, SaveViewModes},
    {CMD_COMMAND_OPTIONS, CMD_COMMAND_OPTIONS, CommandOptions},
    {CMD_ALIGNLABEL_LEFT, CMD_ALIGNLABEL_VCENTER, AlignOnLabel},
    {CMD_ALIGN_LEFT, CMD_ALIGN_VCENTER, AlignFields},
    {CMD_UNSELECT_ALL, CMD_UNSELECT_ALL, UnselectAll},
    {CMD_CLEAR, CMD_CLEAR, FieldClipboard},
    {CMD_CUT, CMD_PASTE, FieldClipboard},
    {CMD_HELP, CMD_HELP, Help},
    {CMD_LANGUAGE, CMD_LANGUAGE, Language},
    {CMD_START_SCREEN, CMD_START_SCREEN, StartScreen},
    {CMD_DRIVER_MENU_FIRST, CMD_DRIVER_MENU_LAST, DriverMenuCommand},
    {kKillCancelCommand, kKillCancelCommand, KillCancelCommand},
    {kUnitTogglesAt, kUnitTogglesAt, ToggleUnit},
    {CMD_EDIT_FIELD, CMD_EDIT_FIELD, EditFocusedField},
    {kEditFieldCommand, kEditFieldCommand, EditFieldRequest},
    {kDriverCommand, kDriverCommand, DriverCommand},
    {CMD_AUTONUM_INFO, CMD_AUTONUM_INFO, AutoNumInfoCommand},
};

const CommandEntry kPrintCommands[] = {
    {CMD_CANCEL_REQUEST, CMD_CANCEL_REQUEST, CancelRequest},
    {CMD_REDRAW, CMD_REDRAW, Redraw},
    {CMD_BAR_REDRAW, CMD_BAR_REDRAW, Redraw},
    {CMD_EXIT, CMD_EXIT, ExitCommand},
    {CMD_ABOUT, CMD_ABOUT, About},
    {CMD_OPEN, CMD_OPEN, OpenLabel},
    {CMD_RECENT_FIRST, CMD_RECENT_LAST, OpenLabel},
    {CMD_SAVE, CMD_SAVE, Save},
    {CMD_PRINT, CMD_PRINT, PrintInPrintMode},
    {CMD_BAR_PRINT, CMD_BAR_PRINT, PrintInPrintMode},
    {CMD_TO_EDIT_MODE, CMD_TO_EDIT_MODE, ToEditMode},
    {CMD_STOP_PRINTER, CMD_STOP_PRINTER, StopPrinter},
    {CMD_VIEW_ROTATE90, CMD_VIEW_ROTATE_RESET, ViewRotation},
    {CMD_LANGUAGE, CMD_LANGUAGE, Language},
    {CMD_DRIVER_MENU_FIRST, CMD_DRIVER_MENU_LAST, DriverMenuCommand},
    {kKillCancelCommand, kKillCancelCommand, KillCancelCommand},
};

template <class Entry, std::size_t N>
const Entry* Find(const Entry (&table)[N], int id) {
    for (const Entry& e : table)
        if (id >= e.first && id <= e.last) return &e;
    return nullptr;
}

}  // namespace

int ToolbarItemCommand(int toolbar, int item, bool zoomOut) {
    const int command = CommandOfToolItem(item, ToolbarMapOfNumber(toolbar));
    return toolbar == 3 && command == CMD_ZOOM_IN && zoomOut ? CMD_ZOOM_OUT : command;
}

CommandRoute EditCommandRoute(int id) {
    if (Find(kEditCommands, id)) return CommandRoute::Handled;
    return CommandRoute::None;
}

CommandRoute PrintCommandRoute(int id) { return Find(kPrintCommands, id) ? CommandRoute::Handled : CommandRoute::None; }

void EditModeCommand(HWND window, int id, LPARAM lp) {
    AppState& app = App();
    ++app.commandNesting;
    if (const CommandEntry* e = Find(kEditCommands, id)) {
        e->handler(window, id, lp);
    }
    if (--app.commandNesting == 0 && app.deferredPrint) {
        const LPARAM deferred = static_cast<LPARAM>(app.deferredPrintLParam);
        app.deferredPrint = 0;
        app.deferredPrintLParam = 0;
        if (IsWindow(window)) PostMessageA(window, WM_COMMAND, CMD_PRINT, deferred);
    }
}

void PrintModeCommand(HWND window, int id, LPARAM lp) {
    if (const CommandEntry* e = Find(kPrintCommands, id)) e->handler(window, id, lp);
}

void RouteMainCommand(HWND window, int id, LPARAM control, int notification) {
    ShellState& shell = Shell();
    if (id == CMD_PIPE_REQUEST) {
        Ports().server->RequestItemOnMainThread(control);
        return;
    }
    if (id == CMD_PIPE_COMMAND) {
        Ports().server->RunCommandOnMainThread(control);
        return;
    }
    if (id == CMD_SHEET_FLUSH) {
        Ports().print->SheetPrintFlushNow(window);
        return;
    }
    if (TbValidItemId(id)) {
        id = ToolbarItemCommand(TbGetIdx(id), TbGetItemIdx(id), shell.zoomOutModifier != 0 || App().zoomLevel > 1);
        if (!id) return;
    }
    ++shell.commandDepth;
    // 823 carries a window handle whole; the others a marker in the low word.
    const LPARAM lp = id == kKillCancelCommand
                          ? control
                          : static_cast<LPARAM>((static_cast<std::uint32_t>(notification) << 16) |
                                                (static_cast<std::uint32_t>(control) & kLowWord));
    if (App().mode == kModePrint) {
        PrintModeCommand(window, id, lp);
    } else {
        bool go = true;
        if (id == CMD_EXIT) {
            if (!ExitPasswordGiven(window)) go = false;
            else ExitProgram(window);
        }
        if (go && IsWindow(window)) EditModeCommand(window, id, lp);
    }
    --shell.commandDepth;
}

}  // namespace tg
