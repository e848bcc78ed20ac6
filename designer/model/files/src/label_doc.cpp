// The open label's life and the page state of two-sided labels.
#include <cstring>

#include "files_internal.h"
#include "tg_seam.h"

namespace tg {

namespace {

Seam<FilesShell> g_shell{"FilesShell"};
Seam<FilesView> g_view{"FilesView"};
Seam<FilesPrint> g_print{"FilesPrint"};
Seam<FilesContent> g_content{"FilesContent"};

}  // namespace

LabelDoc& Doc() {
    static LabelDoc doc;
    return doc;
}

void SetFilesShell(FilesShell* shell) { g_shell.Install(shell); }
void SetFilesView(FilesView* view) { g_view.Install(view); }
void SetFilesPrint(FilesPrint* print) { g_print.Install(print); }
void SetFilesContent(FilesContent* content) { g_content.Install(content); }

FilesShell& FilesShellServices() { return g_shell.Get(); }
FilesView& FilesViewServices() { return g_view.Get(); }
FilesPrint& FilesPrintServices() { return g_print.Get(); }
FilesContent& FilesContentServices() { return g_content.Get(); }

void ResetDoc() {
    LabelDoc& d = Doc();
    LabelDoc fresh;
    fresh.programDirectory = d.programDirectory;
    fresh.untitledName = d.untitledName;
    d = std::move(fresh);
}

namespace files {

std::string BlockText(std::uint32_t key) {
    HGLOBAL mem = GlobalFromKey(key);
    if (!mem) return {};
    std::size_t size = GlobalSize(mem);
    const char* p = static_cast<const char*>(GlobalLock(mem));
    if (!p) return {};
    std::string text(p, strnlen(p, size));
    GlobalUnlock(mem);
    return text;
}

bool KeyHasBlock(std::uint32_t key) { return GlobalFromKey(key) != nullptr; }

int WhiteColorIndex() { return FilesViewServices().WhiteColorIndex(); }

void NotePictureDither(std::uint8_t options, std::uint8_t value) { FilesViewServices().SetPictureDither(options, value); }

int Message(int message, const char* argument, UINT flags) {
    return FilesShellServices().ShowMessage(message, argument ? argument : "", flags);
}

void ErrorMessage(const char* word) { Message(kMsgError, word, MB_OK | MB_ICONSTOP); }

void Beep() { FilesShellServices().Beep(); }

std::string Text(int id, const char* fallback) {
    std::string t = FilesShellServices().LoadText(id);
    return t.empty() ? fallback : t;
}

std::string FilterFromText(std::string text) {
    if (text.empty()) return text;
    char sep = text.back();
    for (char& c : text)
        if (c == sep) c = '\0';
    return text;
}

std::string LabelDirectory() { return Model().labelDirectory; }

bool FileExists(const std::string& path) {
    DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace files

void ResetLinkDefaults() {
    LinkBlock& l = Model().links;
    std::memset(l.links, 0, sizeof l.links);
    std::strcpy(l.links[0].service, "LabelServer");
    std::strcpy(l.links[0].topic, "LabelData");
}

int NewLabel() {
    ModelState& m = Model();
    LabelDoc& d = Doc();
    FilesPrintServices().SelectLabelPrinter();
    if (m.selection.count) {
        ModelViewServices().HideSelectionMarks();
        m.selection = Selection{};
    }
    ModelViewServices().UpdateFieldStatus(-1);
    d.labelOpen = true;
    UndoClear();
    FilesViewServices().RecalcView();
    return 1;
}

int CloseLabel() {
    LabelDoc& d = Doc();
    if (!d.labelOpen) return 1;
    ModelState& m = Model();
    m.selection = Selection{};
    if (m.fieldsExist) DeleteField(-1);
    ResetLinkDefaults();
    return 1;
}

int PageLengthFromCombined(int width) {
    const LabelSettings& s = Model().settings;
    if ((s.flags & kLabelTwoSided) && (s.flags & kLabelWidthCombined)) return (width - 100) / 2;
    return width;
}

int CombinedLengthForTwoSided(int width) {
    ModelState& m = Model();
    LabelDoc& d = Doc();
    if (!(m.settings.flags & kLabelTwoSided)) {
        m.secondPageOffset = 0;
        return width;
    }
    if ((m.settings.flags & kLabelWidthCombined) || d.setupOpen) return width;
    m.secondPageOffset = width + 100;
    m.settings.flags |= kLabelWidthCombined;
    d.setup.flags |= kLabelWidthCombined;
    return 2 * width + 100;
}

std::string TwoSidedTitle(const std::string& caption) {
    const ModelState& m = Model();
    std::string t = caption.substr(0, 128);
    std::size_t bracket = t.rfind('[');
    if (bracket != std::string::npos && t.find('[', 1) != std::string::npos && bracket > 0)
        t.resize(bracket);
    else
        t += ' ';
    if (m.backShown && m.frontShown)
        t += "[Both pages]";
    else if (m.backShown)
        t += "[Back page]";
    else
        t += "[Front page]";
    return t;
}

void SetTwoSidedTitle(HWND window) {
    if (!(Model().settings.flags & kLabelTwoSided)) return;
    if (window && IsIconic(window)) return;
    std::string caption;
    if (window) {
        char text[129] = {};
        GetWindowTextA(window, text, sizeof text);
        caption = text;
    } else {
        caption = FilesShellServices().CurrentCaption();
    }
    std::string t = TwoSidedTitle(caption);
    if (window)
        SetWindowTextA(window, t.c_str());
    else
        FilesShellServices().SetCaption(t.c_str());
}

void UpdatePageState() {
    ModelState& m = Model();
    LabelDoc& d = Doc();
    if (!(m.settings.flags & kLabelTwoSided)) {
        m.frontShown = d.prevFront = true;
        m.backShown = d.prevBack = false;
        return;
    }
    int code = 4 * m.backShown + d.prevBack + 8 * m.frontShown + 2 * d.prevFront;
    int shift = 0;
    if (code == 6 || code == 7) shift = -m.secondPageOffset;
    if (code == 9 || code == 13) shift = m.secondPageOffset;
    if (m.table && shift) {
        if (FieldRecord* t = FieldTableLock(m.table)) {
            for (int i = 0; i < m.slotCount; ++i) {
                if (t[i].inUse && (t[i].kd.common.flags & kFlagBackPage)) {
                    t[i].left += shift;
                    t[i].right += shift;
                }
            }
            FieldTableUnlock(m.table);
        }
    }
    SetTwoSidedTitle(nullptr);
    d.prevBack = m.backShown;
    d.prevFront = m.frontShown;
}

void EnterBothPages() {
    ModelState& m = Model();
    LabelDoc& d = Doc();
    d.saveSlot = PageSlot{m.backShown, m.frontShown, true};
    m.backShown = true;
    m.frontShown = false;
    UpdatePageState();
    m.settings.width = static_cast<std::uint16_t>(PageLengthFromCombined(m.settings.width));
    m.settings.flags &= static_cast<std::uint8_t>(~kLabelWidthCombined);
    d.setup.width = m.settings.width;
    d.setup.flags &= static_cast<std::uint8_t>(~kLabelWidthCombined);
}

void LeaveBothPages() {
    ModelState& m = Model();
    LabelDoc& d = Doc();
    m.settings.width = static_cast<std::uint16_t>(CombinedLengthForTwoSided(m.settings.width));
    d.setup.width = m.settings.width;
    m.backShown = d.saveSlot.back;
    m.frontShown = d.saveSlot.front;
    UpdatePageState();
}

void EnterBothPagesView() {
    ModelState& m = Model();
    LabelDoc& d = Doc();
    d.printSlot = PageSlot{m.backShown, m.frontShown, true};
    m.backShown = m.frontShown = true;
    UpdatePageState();
}

void LeaveBothPagesView() {
    ModelState& m = Model();
    LabelDoc& d = Doc();
    if (!d.printSlot.used) return;
    d.printSlot.used = false;
    m.backShown = d.printSlot.back;
    m.frontShown = d.printSlot.front;
    UpdatePageState();
}

int FieldPosOnPage(const FieldRecord& rec) {
    const ModelState& m = Model();
    if (!(m.settings.flags & kLabelTwoSided) || !(rec.kd.common.flags & kFlagBackPage) ||
        (m.backShown && !m.frontShown))
        return rec.left;
    return rec.left - PageLengthFromCombined(m.settings.width) - 100;
}

int IsBackPageOnly() {
    const LabelSettings& s = Model().settings;
    const ModelState& m = Model();
    return (s.flags & kLabelTwoSided) && m.backShown && m.frontShown ? 1 : 0;
}

}  // namespace tg
