// Open and save through the common file dialogs: the dialog chooses the
// file, the label files write or read it.
#include "tg_file_commands.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "tg_label_doc.h"
#include "tg_references.h"
#include "tg_seam.h"

namespace tg {

namespace {

// Runs the open and save commands. Each one prepares a name buffer, filter and folder, has the
// installed shell show the dialog and passes the chosen path to the label-file functions. Doc()
// and Model() hold the state shared by the commands, and the name, caption and changed flag follow
// only once the read or write has succeeded. Opening a label first goes through AskSaveIfChanged,
// which can lead into SaveLabelAs, so a cancelled or failed save also stops the open.
Seam<FileCommandShell> g_shell{"FileCommandShell"};

FileCommandShell& Shell() { return g_shell.Get(); }

// The common dialogs' record for a file buffer of MAX_PATH characters; the
// filter and the folder must outlive it.
OPENFILENAMEA DialogRecord(HWND owner, const std::string& filter, char* file, const char* defExt, DWORD flags,
                           const std::string& initialDir) {
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filter.c_str();
    ofn.lpstrFile = file;
    ofn.nMaxFile = MAX_PATH;
    // With a null folder the dialog picks its own starting folder.
    ofn.lpstrInitialDir = initialDir.empty() ? nullptr : initialDir.c_str();
    ofn.lpstrDefExt = defExt;
    ofn.Flags = flags;
    return ofn;
}

bool FileExists(const std::string& path) {
    DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// The result has no trailing backslash: "C:\LABELS\A.LBL" gives "C:\LABELS". A bare name gives an
// empty string, which SaveLabelAs takes as the cue to use the label directory.
std::string FolderOf(const std::string& path) {
    std::size_t cut = path.find_last_of('\\');
    return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

std::string FilePart(const std::string& path) {
    std::size_t cut = path.find_last_of("\\/:");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Only the last path part is searched, so a dot in a folder name does not count: "C:\V1.2\PALLET"
// becomes "C:\V1.2\PALLET.LBL". A leading dot does not start an extension either.
std::string WithDefaultExtension(const std::string& name, const char* ext) {
    std::string part = FilePart(name);
    std::size_t dot = part.rfind('.');
    return dot != std::string::npos && dot > 0 ? name : name + "." + ext;
}

void SetCaption(const std::string& text) { FilesShellServices().SetCaption(text.c_str()); }

}  // namespace

void SetFileCommandShell(FileCommandShell* shell) { g_shell.Install(shell); }

// 1 means the caller may go on, whether nothing needed saving, the operator declined or the save
// succeeded.
int AskSaveIfChanged(HWND window) {
    LabelDoc& d = Doc();
    if (!d.labelOpen || !Model().labelChanged) return 1;
    std::string untitled = FilesShellServices().LoadText(kTextUntitled);
    if (untitled.empty()) untitled = "Untitled";
    std::string arg = d.untitled || d.fileName.empty() ? untitled : d.fileName;
    int answer = FilesShellServices().ShowMessage(kMsgSaveChanges, arg.c_str(), MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDNO) return 1;
    // Not only Cancel: any answer other than Yes or No keeps the label open.
    if (answer != IDYES) return 0;
    if (d.untitled || d.fileName.empty()) return SaveLabelAs(window, 0);
    return SaveCurrentLabel(window, 0);
}

int SaveLabelAs(HWND owner, int nameOnly) {
    LabelDoc& d = Doc();
    char file[MAX_PATH] = {};
    std::string part = FilePart(d.fileName);
    // The zeroed buffer takes at most 259 characters, so the terminating NUL survives a longer
    // name. The folder is left out because it travels separately as the initial directory.
    std::memcpy(file, part.c_str(), std::min<std::size_t>(part.size(), MAX_PATH - 1));
    std::string folder = FolderOf(d.fileName);
    if (folder.empty()) folder = Model().labelDirectory;
    std::string filter = FileFilterText(kTextLabelFilter, "Labels (*.LBL)|*.LBL|");
    OPENFILENAMEA ofn = DialogRecord(owner, filter, file, "LBL",
                                     OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | (d.longFileNames ? OFN_LONGNAMES : 0),
                                     folder);
    if (!Shell().ChooseSaveFile(&ofn)) return 0;
    std::string chosen = file;
    if (nameOnly) {
        d.fileName = chosen;
        SetCaption(chosen);
        d.untitled = false;
        // Nothing has been written under the new name yet, so the label must still count as
        // changed.
        Model().labelChanged = true;
        return 1;
    }
    bool existed = false;
    int mode = PrepareSaveTarget(chosen, existed);
    if (!mode) {
        ReportCannotCreate(chosen);
        return 0;
    }
    // Stock mode writes no label here: the chosen path is deleted again when existed is still
    // false, and the result is 0.
    if (d.stockMode) {
        if (!existed) DeleteFileA(chosen.c_str());
        return 0;
    }
    FilesShellServices().DestroyPrintModeWindows();
    // Leaving here keeps the old name, caption and changed flag, so the operator can try again.
    if (!WriteLabel(chosen.c_str(), mode)) return 0;
    UndoClear();
    d.fileName = chosen;
    SetCaption(chosen);
    d.untitled = false;
    Model().labelChanged = false;
    return 1;
}

int ChooseAndOpenLabel(HWND owner) {
    LabelDoc& d = Doc();
    std::string path;
    bool requested = d.openWithoutAsking || d.openAfterAsking;
    if (requested) {
        if (d.openAfterAsking && !AskSaveIfChanged(owner)) {
            // A request counts once: the flags are dropped on a cancel too, or the next open would
            // skip the dialog and take the old name again.
            d.openWithoutAsking = d.openAfterAsking = false;
            return 0;
        }
        path = ResolveLabelPath(WithDefaultExtension(d.requestedName, "LBL"));
    } else {
        if (!d.stockMode && !AskSaveIfChanged(owner)) return 0;
        const char* pattern = d.stockMode ? "*.STK" : "*.LBL";
        std::string filter = d.stockMode ? FileFilterText(kTextStockFilter, "Stock files (*.STK)|*.STK|")
                                         : FileFilterText(kTextLabelFilter, "Labels (*.LBL)|*.LBL|");
        char file[MAX_PATH] = {};
        std::strcpy(file, pattern);
        const std::string dir = d.stockMode ? std::string() : Model().labelDirectory;
        // The buffer starts as the pattern, and pattern + 2 skips "*." to give "LBL" or "STK" as
        // the default extension. The record only borrows filter, file and dir, so they stay named
        // locals until the dialog returns.
        OPENFILENAMEA ofn = DialogRecord(
            owner, filter, file, pattern + 2,
            OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | (d.longFileNames ? OFN_LONGNAMES : 0), dir);
        if (Shell().ChooseOpenFile(&ofn)) path = file;
    }
    d.openWithoutAsking = d.openAfterAsking = false;
    if (path.empty() || !FileExists(path)) return 0;
    d.openFile = path;
    // A stock file replaces no label, so name, caption and changed flag are left alone.
    if (d.stockMode) return ReadStockFile(nullptr);

    FilesShellServices().DestroyPrintModeWindows();
    Shell().WaitCursor(true);
    ModelState& m = Model();
    // A counter, so suppression can nest; it must come down again on failure too, which is why ok
    // is checked for the return only after the cleanup.
    ++m.repaintSuppress;
    // The open label stays as it is unless the file reads through.
    int ok = OpenLabelFile(path.c_str());
    FilesPrint& print = FilesPrintServices();
    if (ok && !print.PrinterChosenExplicitly()) print.ResetPrinterChoice();
    --m.repaintSuppress;
    if (ok) RecalcLinkedFields(0);
    FilesViewServices().Repaint();
    Shell().WaitCursor(false);
    if (!ok) return 0;
    SetCaption(path);
    d.fileName = path;
    d.untitled = false;
    // Cleared after the recalculation, so that a change flagged by it does not mark a freshly
    // opened label as changed.
    m.labelChanged = false;
    return 1;
}

void LoadLabelAndRefresh(HWND owner) {
    LabelDoc& d = Doc();
    d.stockMode = false;
    // Read before the call, because ChooseAndOpenLabel clears both flags.
    bool requested = d.openWithoutAsking || d.openAfterAsking;
    ChooseAndOpenLabel(owner);
    if (requested && d.requester) {
        // The result of the open is not looked at: the requester is told after a cancelled or
        // failed load as well. Its window may have closed meanwhile, hence the check.
        if (IsWindow(d.requester)) PostMessageA(d.requester, WM_COMMAND, 1004, 0);
        d.requester = nullptr;
    }
    Shell().AfterLoadFrame();
    Model().loading = false;
}

int SaveStockAs(HWND owner, char* name) {
    char file[MAX_PATH] = {};
    const char* start = std::strrchr(name, '\\');
    // The dialog starts with the part after the last backslash: "C:\stocks\OLD.STK" offers
    // "OLD.STK".
    start = start ? start + 1 : name;
    std::memcpy(file, start, strnlen(start, MAX_PATH - 1));
    std::string filter = FileFilterText(kTextStockFilter, "Stock files (*.STK)|*.STK|");
    OPENFILENAMEA ofn = DialogRecord(owner, filter, file, "STK", OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY, {});
    if (!Shell().ChooseSaveFile(&ofn)) return 0;
    // name is both input and output; a cancelled dialog returns earlier and leaves it as it was.
    return SaveStockNamed(file, name);
}

}  // namespace tg
