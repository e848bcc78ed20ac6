// The open and save commands, with the file dialogs replaced and once for real.
#include <atomic>
#include <thread>

#include "files_fixture.h"
#include "process_windows.h"

namespace {

using namespace tgtest_files;

class CommandsTest : public FilesTest {
protected:
    void Choose(const std::string& path) {
        auto pick = [path](OPENFILENAMEA* ofn) {
            std::strcpy(ofn->lpstrFile, path.c_str());
            return TRUE;
        };
        tg::Doc().hooks.getSaveFileName = pick;
        tg::Doc().hooks.getOpenFileName = pick;
    }
    void Cancel() {
        tg::Doc().hooks.getSaveFileName = [](OPENFILENAMEA*) { return FALSE; };
        tg::Doc().hooks.getOpenFileName = [](OPENFILENAMEA*) { return FALSE; };
    }
    int AddText(const char* name, int top = 0) {
        tg::KindData kd = Named(name);
        kd.text.fontNumber = 1;
        return Add(tg::kKindText, kd, 0, top, 50, top + 10);
    }
};

TEST_F(CommandsTest, SaveCurrentLabel) {
    tg::LabelDoc& d = tg::Doc();
    d.labelOpen = false;
    EXPECT_EQ(tg::SaveCurrentLabel(nullptr, 0), 1) << "no label: nothing to do";
    d.labelOpen = true;
    EXPECT_EQ(tg::SaveCurrentLabel(nullptr, 0), 0) << "untitled";

    AddText("A");
    d.fileName = "BOX.LBL";  // a bare name lives in the label directory
    d.untitled = false;
    ASSERT_EQ(tg::SaveCurrentLabel(nullptr, 0), 1);
    EXPECT_EQ(FileBytes(Path("BOX.LBL")).size(), 544u);
    EXPECT_FALSE(tg::Model().labelChanged);

    d.fileName = dir + "\\no such folder\\BOX.LBL";
    int beeps = 0;
    d.hooks.beep = [&] { ++beeps; };
    EXPECT_EQ(tg::SaveCurrentLabel(nullptr, 0), 0) << "a file that cannot be made is a failed save";
    EXPECT_TRUE(Shows(tg::kMsgCannotCreate, d.fileName));
    EXPECT_EQ(beeps, 1);
}

TEST_F(CommandsTest, AFailedSaveKeepsTheFileItWasToReplace) {
    AddText("A");
    tg::LabelDoc& d = tg::Doc();
    d.fileName = Path("KEEP.LBL");
    d.untitled = false;
    ASSERT_EQ(tg::SaveCurrentLabel(nullptr, 0), 1);
    const auto original = FileBytes(d.fileName);
    tg::KindData pic = Named("NoPicture");
    pic.picture.marker = 0x20;
    Add(tg::kKindPicture, pic, 0, 0, 10, 10, 0);  // its metafile cannot be had
    EXPECT_EQ(tg::SaveCurrentLabel(nullptr, 0), 0);
    EXPECT_TRUE(Shows(tg::kMsgError, "metafile:getbits"));
    EXPECT_EQ(FileBytes(d.fileName), original);
    EXPECT_TRUE(tg::Model().labelChanged);

    // A new file that fails is not left behind.
    Choose(Path("NEW.LBL"));
    EXPECT_EQ(tg::SaveLabelAs(nullptr, 0), 0);
    EXPECT_EQ(GetFileAttributesA(Path("NEW.LBL").c_str()), INVALID_FILE_ATTRIBUTES);
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA(Path("tg*.tmp").c_str(), &fd);
    EXPECT_EQ(h, INVALID_HANDLE_VALUE) << "no scratch file left: " << fd.cFileName;
    if (h != INVALID_HANDLE_VALUE) FindClose(h);
}

TEST_F(CommandsTest, SaveLabelAs) {
    AddText("A");
    tg::LabelDoc& d = tg::Doc();
    std::string caption;
    d.hooks.setCaption = [&](const char* c) { caption = c; };
    Cancel();
    EXPECT_EQ(tg::SaveLabelAs(nullptr, 0), 0);

    Choose(Path("RENAMED.LBL"));
    tg::Model().labelChanged = false;
    ASSERT_EQ(tg::SaveLabelAs(nullptr, 1), 1);
    EXPECT_EQ(d.fileName, Path("RENAMED.LBL"));
    EXPECT_TRUE(tg::Model().labelChanged) << "name only: the label is to be saved yet";
    EXPECT_FALSE(d.untitled);
    EXPECT_TRUE(FileBytes(Path("RENAMED.LBL")).empty());

    OPENFILENAMEA seen{};
    std::string filter, initialDir;
    d.hooks.loadText = [](int id) { return id == tg::kTextLabelFilter ? std::string("Labels|*.LBL|") : std::string(); };
    d.hooks.getSaveFileName = [&](OPENFILENAMEA* ofn) {
        seen = *ofn;
        initialDir = ofn->lpstrInitialDir ? ofn->lpstrInitialDir : "";
        filter.assign(ofn->lpstrFilter, 14);
        std::strcpy(ofn->lpstrFile, Path("SAVED.LBL").c_str());
        return TRUE;
    };
    ASSERT_EQ(tg::SaveLabelAs(nullptr, 0), 1);
    EXPECT_EQ(filter, std::string("Labels\0*.LBL\0\0", 14));
    EXPECT_TRUE(seen.Flags & OFN_OVERWRITEPROMPT);
    EXPECT_EQ(initialDir, dir);
    EXPECT_EQ(caption, Path("SAVED.LBL"));
    EXPECT_FALSE(tg::Model().labelChanged);
    EXPECT_EQ(FileBytes(Path("SAVED.LBL")).size(), 544u);
}

TEST_F(CommandsTest, OpenThroughTheDialogAndOnRequest) {
    AddText("One");
    AddText("Two", 20);
    std::string label = Path("PALLET.LBL");
    ASSERT_EQ(tg::WriteLabel(label.c_str(), tg::kSaveNew), 1);
    tg::CloseLabel();
    tg::LabelDoc& d = tg::Doc();
    AddText("Open");
    tg::Model().labelChanged = true;

    // Requested from outside without asking: a bare name without extension.
    d.openWithoutAsking = true;
    d.requestedName = "PALLET";
    ASSERT_EQ(tg::ChooseAndOpenLabel(nullptr), 1);
    EXPECT_EQ(tg::TableCopy().size(), 2u);
    EXPECT_TRUE(shown.empty()) << "no question";
    EXPECT_EQ(d.fileName, label);
    EXPECT_FALSE(d.openWithoutAsking);

    // After asking: Cancel stops the load.
    AddText("Three", 40);
    d.openAfterAsking = true;
    d.requestedName = "PALLET";
    answer = IDCANCEL;
    EXPECT_EQ(tg::ChooseAndOpenLabel(nullptr), 0);
    EXPECT_TRUE(Shows(tg::kMsgSaveChanges, label));
    EXPECT_EQ(tg::TableCopy().size(), 3u);

    // Through the dialog: a damaged file leaves the open label as it is.
    answer = IDNO;
    std::vector<std::uint8_t> bad = FileBytes(label);
    bad.resize(400);
    WriteBytes(Path("BAD.LBL"), bad);
    Choose(Path("BAD.LBL"));
    EXPECT_EQ(tg::ChooseAndOpenLabel(nullptr), 0);
    EXPECT_EQ(tg::TableCopy().size(), 3u);
    EXPECT_EQ(d.fileName, label);
    Choose(label);
    ASSERT_EQ(tg::ChooseAndOpenLabel(nullptr), 1);
    EXPECT_EQ(tg::TableCopy().size(), 2u);
    EXPECT_FALSE(tg::Model().labelChanged);

    // Stock mode reads only the settings.
    tg::Model().settings.width = 123;
    ASSERT_EQ(tg::CreateStockFile("MINI"), 1);
    tg::Model().settings.width = 999;
    d.stockMode = true;
    Choose(Path("MINI.STK"));
    ASSERT_EQ(tg::ChooseAndOpenLabel(nullptr), 1);
    EXPECT_EQ(tg::Model().settings.width, 123);
    EXPECT_EQ(tg::TableCopy().size(), 2u);
}

TEST_F(CommandsTest, DetachDatabaseSources) {
    tg::KindData t = Named("Db");
    t.text.marker = '#';
    t.text.fontNumber = 1;
    Add(tg::kKindText, t, 0, 0, 10, 10);
    tg::KindData q = Named("Qr");
    q.raw[15] = '#';
    Add(tg::kKindQrCode, q, 0, 0, 10, 10);
    tg::KindData m = Named("Maxi");
    m.maxi.markers[0] = '#';
    Add(tg::kKindMaxiCode, m, 0, 0, 10, 10);
    tg::KindData c = Named("Count");
    c.text.marker = '#';
    Add(tg::kKindCounterText, c, 0, 0, 10, 10);
    answer = IDCANCEL;
    EXPECT_EQ(tg::DetachDatabaseSources(1), 0);
    EXPECT_EQ(tg::TableCopy()[0].kd.text.marker, '#');
    answer = IDOK;
    EXPECT_EQ(tg::DetachDatabaseSources(1), 1);
    auto table = tg::TableCopy();
    EXPECT_EQ(table[0].kd.text.marker, ' ');
    EXPECT_EQ(table[1].kd.raw[15], 0x20);
    EXPECT_EQ(table[2].kd.maxi.markers[0], 127);
    EXPECT_EQ(table[3].kd.text.marker, '#') << "counters stay";

    tg::Doc().fileName = Path("DB.LBL");
    tg::Doc().untitled = false;
    table[0].kd.text.marker = '#';
    tg::KindData again = Named("Db2");
    again.text.marker = '#';
    again.text.fontNumber = 1;
    int i = Add(tg::kKindText, again, 0, 0, 10, 10);
    shown.clear();
    ASSERT_EQ(tg::SaveCurrentLabel(nullptr, tg::kSaveFlagDetach), 1);
    EXPECT_TRUE(shown.empty()) << "the remote save asks nothing";
    EXPECT_EQ(tg::TableCopy()[i].kd.text.marker, ' ');
}

TEST_F(CommandsTest, AskSaveIfChanged) {
    tg::LabelDoc& d = tg::Doc();
    tg::Model().labelChanged = false;
    EXPECT_EQ(tg::AskSaveIfChanged(nullptr), 1);
    EXPECT_TRUE(shown.empty());
    AddText("A");
    d.hooks.loadText = [](int id) { return id == tg::kTextUntitled ? std::string("(untitled)") : std::string(); };
    answer = IDCANCEL;
    EXPECT_EQ(tg::AskSaveIfChanged(nullptr), 0);
    EXPECT_TRUE(Shows(tg::kMsgSaveChanges, "(untitled)"));
    answer = IDNO;
    EXPECT_EQ(tg::AskSaveIfChanged(nullptr), 1);
    answer = IDYES;
    d.fileName = Path("ASKED.LBL");
    d.untitled = false;
    EXPECT_EQ(tg::AskSaveIfChanged(nullptr), 1);
    EXPECT_EQ(FileBytes(Path("ASKED.LBL")).size(), 544u);
}

// The real common dialog, filled in and confirmed from another thread.
TEST_F(CommandsTest, RealSaveDialog) {
    AddText("A");
    std::string target = Path("DIALOG.LBL");
    std::atomic<bool> done{false};
    std::thread driver([&] {
        // Until the dialog has gone: fill in the name and press OK; a dialog
        // still open after half a minute is cancelled so the test cannot hang.
        for (int i = 0; !done; ++i) {
            Sleep(100);
            HWND dlg = tgtest::FindProcessWindow(GetCurrentProcessId(), "#32770");
            if (!dlg) continue;
            if (i > 300) {
                PostMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
                continue;
            }
            if (!IsWindowVisible(dlg)) continue;
            HWND edit = GetDlgItem(dlg, 0x47C);        // file name combo box
            if (!edit) edit = GetDlgItem(dlg, 0x480);  // file name edit
            if (!edit) continue;
            SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(target.c_str()));
            PostMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dlg, IDOK)));
        }
    });
    int r = tg::SaveLabelAs(nullptr, 0);
    done = true;
    driver.join();
    ASSERT_EQ(r, 1);
    EXPECT_EQ(tg::Doc().fileName, target);
    EXPECT_EQ(FileBytes(target).size(), 544u);
}

}  // namespace
