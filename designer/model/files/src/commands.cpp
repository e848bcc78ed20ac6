// Saving the open label under its name, and making its database fields
// fixed. The file-dialog commands that choose a name are the shell's.
#include <cstring>

#include "files_internal.h"

namespace tg {

int PrepareSaveTarget(const std::string& path, bool& existed) {
    existed = files::FileExists(path);
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, existed ? OPEN_EXISTING : CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return 0;
    CloseHandle(f);
    return existed ? kSaveExisting : kSaveNew;
}

void ReportCannotCreate(const std::string& name) {
    files::Beep();
    files::Message(kMsgCannotCreate, name.c_str(), MB_OK | MB_ICONSTOP);
}

std::string ResolveLabelPath(const std::string& name) {
    if (name.find_first_of("\\/:") != std::string::npos) return name;
    std::string dir = files::LabelDirectory();
    if (dir.empty()) return name;
    return dir.back() == '\\' ? dir + name : dir + "\\" + name;
}

std::string FileFilterText(int textId, const char* fallback) { return files::FilterFromText(files::Text(textId, fallback)); }

int SaveCurrentLabel(HWND owner, int flag) {
    (void)owner;
    LabelDoc& d = Doc();
    if (!d.labelOpen) return 1;
    if (d.fileName.empty()) return 0;
    FilesShellServices().DestroyPrintModeWindows();
    if (flag == kSaveFlagDetach) DetachDatabaseSources(0);
    std::string path = ResolveLabelPath(d.fileName);
    bool existed = false;
    int mode = PrepareSaveTarget(path, existed);
    if (!mode) {
        ReportCannotCreate(d.fileName);
        return 0;
    }
    if (!WriteLabel(path.c_str(), mode)) return 0;
    UndoClear();
    Model().labelChanged = false;
    return 1;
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
