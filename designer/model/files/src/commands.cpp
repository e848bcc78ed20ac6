// Open and save commands: choosing the file and handing it to the writer
// or the reader.
#include <cstring>

#include "files_internal.h"

namespace tg {

namespace {

BOOL RunDialog(bool save, OPENFILENAMEA* ofn) {
    const FilesHooks& h = Doc().hooks;
    if (save) return h.getSaveFileName ? h.getSaveFileName(ofn) : GetSaveFileNameA(ofn);
    return h.getOpenFileName ? h.getOpenFileName(ofn) : GetOpenFileNameA(ofn);
}

// The path to save to must be writable; an existing file keeps its bytes
// until the new image replaces it. Returns the save mode, or 0.
int PrepareTarget(const std::string& path, bool& existed) {
    existed = files::FileExists(path);
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, existed ? OPEN_EXISTING : CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return 0;
    CloseHandle(f);
    return existed ? kSaveExisting : kSaveNew;
}

void CannotCreate(const std::string& path) {
    files::Beep();
    files::Message(kMsgCannotCreate, path.c_str(), MB_OK | MB_ICONSTOP);
}

void SetCaption(const std::string& text) {
    const FilesHooks& h = Doc().hooks;
    if (h.setCaption) h.setCaption(text.c_str());
}

std::string FolderOf(const std::string& path) {
    std::size_t cut = path.find_last_of('\\');
    return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

std::string FilePart(const std::string& path) {
    std::size_t cut = path.find_last_of("\\/:");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// A bare name is looked up in the label directory.
std::string ResolveLabelPath(const std::string& name) {
    if (name.find_first_of("\\/:") != std::string::npos) return name;
    std::string dir = files::LabelDirectory();
    if (dir.empty()) return name;
    return dir.back() == '\\' ? dir + name : dir + "\\" + name;
}

std::string WithDefaultExtension(const std::string& name, const char* ext) {
    std::string part = FilePart(name);
    std::size_t dot = part.rfind('.');
    return dot != std::string::npos && dot > 0 ? name : name + "." + ext;
}

}  // namespace

int SaveCurrentLabel(HWND owner, int flag) {
    (void)owner;
    LabelDoc& d = Doc();
    if (!d.labelOpen) return 1;
    if (d.fileName.empty()) return 0;
    if (d.hooks.destroyPrintModeWindows) d.hooks.destroyPrintModeWindows();
    if (flag == kSaveFlagDetach) DetachDatabaseSources(0);
    std::string path = ResolveLabelPath(d.fileName);
    bool existed = false;
    int mode = PrepareTarget(path, existed);
    if (!mode) {
        CannotCreate(d.fileName);
        return 0;
    }
    if (!WriteLabel(path.c_str(), mode)) return 0;
    UndoClear();
    Model().labelChanged = false;
    return 1;
}

int SaveLabelAs(HWND owner, int nameOnly) {
    LabelDoc& d = Doc();
    char file[MAX_PATH] = {};
    std::string part = FilePart(d.fileName);
    std::memcpy(file, part.c_str(), std::min<std::size_t>(part.size(), MAX_PATH - 1));
    std::string folder = FolderOf(d.fileName);
    if (folder.empty()) folder = files::LabelDirectory();
    std::string filter = files::FilterFromText(files::Text(kTextLabelFilter, "Labels (*.LBL)|*.LBL|"));
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filter.c_str();
    ofn.lpstrFile = file;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    ofn.lpstrDefExt = "LBL";
    ofn.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | (d.longFileNames ? OFN_LONGNAMES : 0);
    if (!RunDialog(true, &ofn)) return 0;
    std::string chosen = file;
    if (nameOnly) {
        d.fileName = chosen;
        SetCaption(chosen);
        d.untitled = false;
        Model().labelChanged = true;
        return 1;
    }
    bool existed = false;
    int mode = PrepareTarget(chosen, existed);
    if (!mode) {
        CannotCreate(chosen);
        return 0;
    }
    if (d.stockMode) {
        if (!existed) DeleteFileA(chosen.c_str());
        return 0;
    }
    if (d.hooks.destroyPrintModeWindows) d.hooks.destroyPrintModeWindows();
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
    const FilesHooks& h = d.hooks;
    std::string path;
    bool requested = d.openWithoutAsking || d.openAfterAsking;
    if (requested) {
        if (d.openAfterAsking && !AskSaveIfChanged(owner)) {
            d.openWithoutAsking = d.openAfterAsking = false;
            return 0;
        }
        path = ResolveLabelPath(WithDefaultExtension(d.requestedName, "LBL"));
    } else {
        if (!d.stockMode && !AskSaveIfChanged(owner)) return 0;
        const char* pattern = d.stockMode ? "*.STK" : "*.LBL";
        std::string filter = d.stockMode ? files::FilterFromText(files::Text(kTextStockFilter, "Stock files (*.STK)|*.STK|"))
                                         : files::FilterFromText(files::Text(kTextLabelFilter, "Labels (*.LBL)|*.LBL|"));
        char file[MAX_PATH] = {};
        std::strcpy(file, pattern);
        std::string dir = files::LabelDirectory();
        OPENFILENAMEA ofn{};
        ofn.lStructSize = sizeof ofn;
        ofn.hwndOwner = owner;
        ofn.lpstrFilter = filter.c_str();
        ofn.lpstrFile = file;
        ofn.nMaxFile = MAX_PATH;
        ofn.lpstrDefExt = pattern + 2;
        ofn.lpstrInitialDir = !d.stockMode && !dir.empty() ? dir.c_str() : nullptr;
        ofn.Flags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | (d.longFileNames ? OFN_LONGNAMES : 0);
        if (RunDialog(false, &ofn)) path = file;
    }
    d.openWithoutAsking = d.openAfterAsking = false;
    if (path.empty() || !files::FileExists(path)) return 0;
    d.openFile = path;
    if (d.stockMode) return ReadStockFile(nullptr);

    if (h.destroyPrintModeWindows) h.destroyPrintModeWindows();
    if (h.waitCursor) h.waitCursor(true);
    ModelState& m = Model();
    ++m.repaintSuppress;
    // The open label stays as it is unless the file reads through.
    int ok = OpenLabelFile(path.c_str());
    if (ok && !(h.printerChosenExplicitly && h.printerChosenExplicitly()) && h.resetPrinterChoice) h.resetPrinterChoice();
    --m.repaintSuppress;
    if (ok && h.recalcLinkedFields) h.recalcLinkedFields();
    if (h.repaint) h.repaint();
    if (h.waitCursor) h.waitCursor(false);
    if (!ok) return 0;
    SetCaption(path);
    d.fileName = path;
    d.untitled = false;
    m.labelChanged = false;
    return 1;
}

void LoadLabelAndRefresh(HWND owner) {
    LabelDoc& d = Doc();
    d.stockMode = false;
    bool requested = d.openWithoutAsking || d.openAfterAsking;
    ChooseAndOpenLabel(owner);
    if (requested && d.requester) {
        if (IsWindow(d.requester)) PostMessageA(d.requester, WM_COMMAND, 1004, 0);
        d.requester = nullptr;
    }
    if (d.hooks.afterLoadFrame) d.hooks.afterLoadFrame();
    Model().loading = false;
}

int DetachDatabaseSources(int ask) {
    if (ask) {
        int answer = files::Message(kTextDetachQuestion, nullptr, MB_OKCANCEL | MB_ICONQUESTION);
        if (answer == IDCANCEL) return 0;
    }
    ModelState& m = Model();
    if (!m.table) return 1;
    FieldRecord* t = FieldTableLock(m.table);
    if (!t) return 1;
    for (int i = 0; i < m.slotCount; ++i) {
        FieldRecord& r = t[i];
        if (!r.inUse) continue;
        KindData& kd = r.kd;
        auto word = [&](std::size_t at) {
            if (kd.raw[at] == '#' && kd.raw[at + 1] == 0) kd.raw[at] = 0x20;
        };
        switch (r.kind) {
        case kKindText:
        case kKindBarcode:
            if (kd.text.marker == '#') kd.text.marker = ' ';
            break;
        case kKindBitmap: word(43); break;
        case kKindMultiText:
            if (kd.multi.marker == '#') kd.multi.marker = ' ';
            break;
        case kKindPdf417:
        case kKindDataMatrix:
        case kKindCodablock:
        case kKindQrCode: word(15); break;
        case kKindRfid: word(18); break;
        case kKindMaxiCode:
            for (auto& mk : kd.maxi.markers) mk = kMarkerNoSource;
            break;
        case kKindMagstripe:
            for (auto& mk : kd.stripe.markers) mk = kMarkerNoSource;
            break;
        default: break;
        }
    }
    FieldTableUnlock(m.table);
    return 1;
}

}  // namespace tg
