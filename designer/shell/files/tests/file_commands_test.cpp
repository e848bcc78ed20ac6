// The open and save commands, with the file dialogs replaced and once for real.
#include <atomic>
#include <thread>

#include "files_fixture.h"
#include "tg_file_commands_no_program.h"
#include "process_windows.h"
#include "tg_file_commands.h"
#include "tg_model_no_program.h"
#include "tg_values_no_program.h"
#include "tg_files_no_program.h"
#include "tg_each_test.h"

// Every seam this program links starts each test installed with its
// no-program base; fixtures install their fakes over them.
static const bool kSeamsInstalled = tgtest::InstallBeforeEachTest<tg::NoProgramModel, tg::NoProgramValues, tg::NoProgramFiles, tgtest_files::NoProgramFileCommands>();

namespace {

using namespace tgtest_files;

// The file dialogs: a test picks the file or cancels; the common dialogs
// when it does neither.
struct FakeDialogs : NullFileCommandShell {
    // An empty function falls through to the base class, which is how RealSaveDialog reaches the
    // common dialog.
    std::function<BOOL(OPENFILENAMEA*)> getOpenFileName, getSaveFileName;
    BOOL ChooseOpenFile(OPENFILENAMEA* ofn) override {
        return getOpenFileName ? getOpenFileName(ofn) : NullFileCommandShell::ChooseOpenFile(ofn);
    }
    BOOL ChooseSaveFile(OPENFILENAMEA* ofn) override {
        return getSaveFileName ? getSaveFileName(ofn) : NullFileCommandShell::ChooseSaveFile(ofn);
    }
};

// Installs dialogs as the shell of the file commands for the length of one test. The shell is not
// owned by the commands, so TearDown takes it out before the member is destroyed.
class CommandsTest : public FilesTest {
protected:
    void SetUp() override {
        FilesTest::SetUp();
        tg::SetFileCommandShell(&dialogs);
    }
    void TearDown() override {
        tg::SetFileCommandShell(nullptr);
        FilesTest::TearDown();
    }
    // Answers both dialogs the way the common ones do, by writing the path into the caller's
    // buffer and returning TRUE. The path is captured by value because the lambda outlives this
    // call.
    void Choose(const std::string& path) {
        auto pick = [path](OPENFILENAMEA* ofn) {
            std::strcpy(ofn->lpstrFile, path.c_str());
            return TRUE;
        };
        dialogs.getSaveFileName = pick;
        dialogs.getOpenFileName = pick;
    }
    void Cancel() {
        dialogs.getSaveFileName = [](OPENFILENAMEA*) { return FALSE; };
        dialogs.getOpenFileName = [](OPENFILENAMEA*) { return FALSE; };
    }
    FakeDialogs dialogs;
};

TEST_F(CommandsTest, AFailedSaveKeepsTheFileItWasToReplace) {
    AddText("A");
    tg::LabelDoc& d = tg::Doc();
    d.fileName = Path("KEEP.LBL");
    d.untitled = false;
    // A good save first, so there are bytes on disk that the failing save could damage.
    ASSERT_EQ(tg::SaveCurrentLabel(nullptr, 0), 1);
    const auto original = FileBytes(d.fileName);
    tg::KindData pic = Named("NoPicture");
    pic.picture.marker = 0x20;
    Add(tg::kKindPicture, pic, 0, 0, 10, 10, 0);  // its metafile cannot be had
    EXPECT_EQ(tg::SaveCurrentLabel(nullptr, 0), 0);
    EXPECT_TRUE(Shows(tg::kMsgError, "metafile:getbits"));
    EXPECT_EQ(FileBytes(d.fileName), original);
    // The failed save must not clear the flag, or the unsaved picture could be lost without a
    // question.
    EXPECT_TRUE(tg::Model().labelChanged);

    // A new file that fails is not left behind.
    Choose(Path("NEW.LBL"));
    EXPECT_EQ(tg::SaveLabelAs(nullptr, 0), 0);
    EXPECT_EQ(GetFileAttributesA(Path("NEW.LBL").c_str()), INVALID_FILE_ATTRIBUTES);
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA(Path("tg*.tmp").c_str(), &fd);
    // The file name in the message is printed only when the search found something, so fd is
    // filled by then.
    EXPECT_EQ(h, INVALID_HANDLE_VALUE) << "no scratch file left: " << fd.cFileName;
    if (h != INVALID_HANDLE_VALUE) FindClose(h);
}

TEST_F(CommandsTest, SaveLabelAs) {
    AddText("A");
    tg::LabelDoc& d = tg::Doc();
    std::string caption;
    fakes.setCaption = [&](const char* c) { caption = c; };
    Cancel();
    EXPECT_EQ(tg::SaveLabelAs(nullptr, 0), 0);

    Choose(Path("RENAMED.LBL"));
    tg::Model().labelChanged = false;
    // With nameOnly set the label takes the name but no file appears, which the empty FileBytes
    // below confirms.
    ASSERT_EQ(tg::SaveLabelAs(nullptr, 1), 1);
    EXPECT_EQ(d.fileName, Path("RENAMED.LBL"));
    EXPECT_TRUE(tg::Model().labelChanged) << "name only: the label is to be saved yet";
    EXPECT_FALSE(d.untitled);
    EXPECT_TRUE(FileBytes(Path("RENAMED.LBL")).empty());

    OPENFILENAMEA seen{};
    std::string filter, initialDir;
    fakes.loadText = [](int id) { return id == tg::kTextLabelFilter ? std::string("Labels|*.LBL|") : std::string(); };
    dialogs.getSaveFileName = [&](OPENFILENAMEA* ofn) {
        // The copied record still points at locals of SaveLabelAs, which are gone after the call.
        // Filter and folder are therefore copied here, and only the flags are read from seen
        // later.
        seen = *ofn;
        initialDir = ofn->lpstrInitialDir ? ofn->lpstrInitialDir : "";
        // The length is given because the text contains NULs: "Labels" and its NUL make 7, "*.LBL"
        // and its NUL make 6, and the final NUL that ends the list makes 14.
        filter.assign(ofn->lpstrFilter, 14);
        std::strcpy(ofn->lpstrFile, Path("SAVED.LBL").c_str());
        return TRUE;
    };
    ASSERT_EQ(tg::SaveLabelAs(nullptr, 0), 1);
    EXPECT_EQ(filter, std::string("Labels\0*.LBL\0\0", 14));
    EXPECT_TRUE(seen.Flags & OFN_OVERWRITEPROMPT);
    // The name-only step left RENAMED.LBL's full path in fileName, so the dialog opens in that
    // file's folder.
    EXPECT_EQ(initialDir, dir);
    EXPECT_EQ(caption, Path("SAVED.LBL"));
    EXPECT_FALSE(tg::Model().labelChanged);
    EXPECT_EQ(FileBytes(Path("SAVED.LBL")).size(), 544u);
}

TEST_F(CommandsTest, OpenThroughTheDialogAndOnRequest) {
    AddText("One");
    AddText("Two", 20);
    std::string label = Path("PALLET.LBL");
    // The file holds two fields, which tells it apart from the one-field label opened next.
    ASSERT_EQ(tg::WriteLabel(label.c_str(), tg::kSaveNew), 1);
    tg::CloseLabel();
    tg::LabelDoc& d = tg::Doc();
    AddText("Open");
    // With a changed label open, a question would be due; the request must suppress it.
    tg::Model().labelChanged = true;

    // Requested from outside without asking: a bare name without extension.
    d.openWithoutAsking = true;
    d.requestedName = "PALLET";
    ASSERT_EQ(tg::ChooseAndOpenLabel(nullptr), 1);
    EXPECT_EQ(tg::TableCopy().size(), 2u);
    EXPECT_TRUE(shown.empty()) << "no question";
    // "PALLET" gained its extension and was resolved to the full path.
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
    // Cutting the file to 400 bytes makes the read fail partway.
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
    // Overwritten after the stock file was created, so the 123 expected below can only come from
    // the file.
    tg::Model().settings.width = 999;
    d.stockMode = true;
    Choose(Path("MINI.STK"));
    ASSERT_EQ(tg::ChooseAndOpenLabel(nullptr), 1);
    EXPECT_EQ(tg::Model().settings.width, 123);
    // The two fields of the open label survive reading the stock.
    EXPECT_EQ(tg::TableCopy().size(), 2u);
}

// The real common dialog, filled in and confirmed from another thread.
TEST_F(CommandsTest, RealSaveDialog) {
    AddText("A");
    std::string target = Path("DIALOG.LBL");
    // Shared by two threads: set here, polled by the driver.
    std::atomic<bool> done{false};
    std::thread driver([&] {
        // Until the dialog has gone: fill in the name and press OK; a dialog
        // still open after half a minute is cancelled so the test cannot hang.
        for (int i = 0; !done; ++i) {
            Sleep(100);
            // "#32770" is the window class of Windows dialogs.
            HWND dlg = tgtest::FindProcessWindow(GetCurrentProcessId(), "#32770");
            if (!dlg) continue;
            // Each round sleeps 100 ms, so 300 rounds make the half minute.
            if (i > 300) {
                PostMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
                continue;
            }
            if (!IsWindowVisible(dlg)) continue;
            HWND edit = GetDlgItem(dlg, 0x47C);        // file name combo box
            if (!edit) edit = GetDlgItem(dlg, 0x480);  // file name edit
            if (!edit) continue;
            SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(target.c_str()));
            // Posted, so the driver does not wait while the dialog handles OK. The loop goes round
            // again until done is set, so a press that came too early is repeated.
            PostMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dlg, IDOK)));
        }
    });
    int r = tg::SaveLabelAs(nullptr, 0);
    // Must come before the join, since the driver loops until it sees the flag.
    done = true;
    driver.join();
    // Checked only after the join: a failed ASSERT returns at once, and destroying a thread that
    // is still joinable would end the program.
    ASSERT_EQ(r, 1);
    EXPECT_EQ(tg::Doc().fileName, target);
    EXPECT_EQ(FileBytes(target).size(), 544u);
}

TEST_F(CommandsTest, SaveStockAsNamesTheStockAfterTheFile) {
    std::string chosen = Path("WIDE.TAGS.STK");
    OPENFILENAMEA seen{};
    std::vector<std::string> starts;
    dialogs.getSaveFileName = [&](OPENFILENAMEA* ofn) {
        seen = *ofn;
        // Records the name each dialog opens with, before it is overwritten by the answer.
        starts.push_back(ofn->lpstrFile);
        std::strcpy(ofn->lpstrFile, chosen.c_str());
        return TRUE;
    };
    char name[MAX_PATH] = "C:\\stocks\\OLD.STK";
    ASSERT_EQ(tg::SaveStockAs(nullptr, name), 1);
    // The stock name ends at the first dot, not the last: "WIDE.TAGS.STK" gives "WIDE".
    EXPECT_STREQ(name, "WIDE");
    // Five characters are compared so that the NUL after the short name is checked too.
    EXPECT_EQ(std::string(tg::Model().settings.stockName, 5), std::string("WIDE\0", 5));
    EXPECT_STREQ(seen.lpstrDefExt, "STK");
    EXPECT_EQ(FileBytes(chosen).size(), 142u);

    chosen = Path("LONGSTOCKNAME.STK");
    ASSERT_EQ(tg::SaveStockAs(nullptr, name), 1);
    // The 13 letters of LONGSTOCKNAME are cut to 8.
    EXPECT_EQ(std::string(tg::Model().settings.stockName, 8), "LONGSTOC");
    EXPECT_EQ(tg::Model().settings.flags, 0) << "eight characters fill the field without a NUL";
    // The first dialog drops the folder of the passed name; the second starts from the "WIDE" that
    // the first call wrote back into name.
    EXPECT_EQ(starts, (std::vector<std::string>{"OLD.STK", "WIDE"}));
}

TEST_F(CommandsTest, TicksWriteTheWorkingCopyAndKeepTheLabelChanged) {
    tg::LabelDoc& d = tg::Doc();
    // Two ticks make one auto-save: the first only counts down, the second writes and starts the
    // count again at 2.
    d.autoSaveInterval = 2;
    tg::ResetAutoSaveCountdown();
    d.labelOpen = false;
    tg::AutoSaveTick();
    EXPECT_EQ(d.countdown, 2) << "no label open: no count";
    d.labelOpen = true;
    tg::KindData kd = Named("T");
    kd.text.fontNumber = 1;
    Add(tg::kKindText, kd, 0, 0, 10, 10);
    // Empties the undo list, so that CanUndo below would show a step added by the auto-save.
    tg::UndoClear();
    ASSERT_TRUE(tg::Model().labelChanged);
    tg::AutoSaveTick();
    EXPECT_FALSE(tgtest_files::FilesTest::FileBytes(Path("UNTITLED.TMP")).size());
    tg::AutoSaveTick();
    EXPECT_EQ(FileBytes(Path("UNTITLED.TMP")).size(), 544u);
    // The working copy does not stand in for a save, so the operator is still asked on closing.
    EXPECT_TRUE(tg::Model().labelChanged);
    EXPECT_FALSE(tg::CanUndo()) << "an auto-save is no undo step";
    EXPECT_EQ(d.countdown, 2);

    // A working copy that cannot be written whole leaves the last good one.
    auto good = FileBytes(Path("UNTITLED.TMP"));
    tg::KindData pic = Named("Broken");
    pic.picture.marker = 0x20;
    Add(tg::kKindPicture, pic, 0, 0, 10, 10, 0);
    // Two ticks again, to reach the next write, which fails on the picture.
    tg::AutoSaveTick();
    tg::AutoSaveTick();
    EXPECT_EQ(FileBytes(Path("UNTITLED.TMP")), good);
    tg::DeleteField(1);

    // The program ends without closing: the next start reads the copy back.
    tg::ResetModel();
    tg::ResetDoc();
    tg::UndoInit();
    tg::Doc().autoSaveInterval = 2;
    tg::RecoverUntitledTempFile();
    // Only the text field comes back, from the last copy that was written whole.
    ASSERT_EQ(tg::TableCopy().size(), 1u);
    EXPECT_TRUE(tg::Doc().untitled);

    // A normal save removes the working copy.
    dialogs.getSaveFileName = [&](OPENFILENAMEA* ofn) {
        std::strcpy(ofn->lpstrFile, Path("SAVED.LBL").c_str());
        return TRUE;
    };
    ASSERT_EQ(tg::SaveLabelAs(nullptr, 0), 1);
    EXPECT_TRUE(FileBytes(Path("UNTITLED.TMP")).empty());
    // From now on the working copy goes by the label's own name.
    EXPECT_EQ(tg::Doc().tempName, Path("SAVED.TMP"));
}

TEST_F(CommandsTest, AskSaveIfChanged) {
    tg::LabelDoc& d = tg::Doc();
    tg::Model().labelChanged = false;
    // An unchanged label lets the caller go on without a message.
    EXPECT_EQ(tg::AskSaveIfChanged(nullptr), 1);
    EXPECT_TRUE(shown.empty());
    AddText("A");
    fakes.loadText = [](int id) { return id == tg::kTextUntitled ? std::string("(untitled)") : std::string(); };
    answer = IDCANCEL;
    EXPECT_EQ(tg::AskSaveIfChanged(nullptr), 0);
    EXPECT_TRUE(Shows(tg::kMsgSaveChanges, "(untitled)"));
    answer = IDNO;
    EXPECT_EQ(tg::AskSaveIfChanged(nullptr), 1);
    answer = IDYES;
    // With a name and untitled off, Yes saves straight to that file; no dialog answer is set up
    // because none is needed.
    d.fileName = Path("ASKED.LBL");
    d.untitled = false;
    EXPECT_EQ(tg::AskSaveIfChanged(nullptr), 1);
    EXPECT_EQ(FileBytes(Path("ASKED.LBL")).size(), 544u);
}

}  // namespace
