// The frame around the file commands: the common file dialogs, the wait
// cursor while a label is read and the frame of the mode after a load.
#include "tg_app_state.h"
#include "tg_file_commands.h"
#include "tg_label_doc.h"
#include "tg_main_window.h"
#include "tg_router.h"
#include "tg_text_ids.h"
#include "tg_units.h"

namespace tg {

namespace {

class FrameFileShell : public FileCommandShell {
public:
    BOOL ChooseOpenFile(OPENFILENAMEA* ofn) override { return GetOpenFileNameA(ofn); }
    BOOL ChooseSaveFile(OPENFILENAMEA* ofn) override { return GetSaveFileNameA(ofn); }

    void WaitCursor(bool on) override {
        if (on) saved_ = SetCursor(LoadCursor(nullptr, IDC_WAIT));
        else if (saved_) SetCursor(saved_);
        if (!on) saved_ = nullptr;
    }

    void AfterLoadFrame() override {
        AppState& app = App();
        HWND main = app.mainWindow;
        if (!main) return;
        const std::string& name = Doc().fileName;
        SetMainCaption(name.empty() ? MessageText(IDS_UNTITLED) : name.c_str());
        if (app.mode == kModePrint) {
            if (!Doc().labelOpen) return;
            RestoreViewFlags();
            EnterPrintMode(main, 1);
            return;
        }
        UpdateDriverCapabilities();
        UpdateStopPrintMenu(main);
    }

private:
    HCURSOR saved_ = nullptr;
};

}  // namespace

FileCommandShell& FrameFileCommands() {
    static FrameFileShell shell;
    return shell;
}

}  // namespace tg
