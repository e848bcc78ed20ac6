// The edit commands in this process with a real main window: undo and redo
// through the commands, the field locks on
// the model's lock bits, the new-field commands, the print-cancel command,
// the zoom limit, the tool tip text and the toolbar bridge's maps.
#include <cstring>
#include <string>
#include <vector>

#include "null_shell_ports.h"
#include "shell_fixture.h"
#include "tg_counter_info_port.h"
#include "tg_edit_commands.h"
#include "tg_field_dialog_port.h"
#include "tg_label_toolbar.h"
#include "tg_shell_ports.h"
#include "tg_shell_res.h"
#include "tg_tools_bridge.h"
#include "tools.h"

#include <commctrl.h>

namespace tgtest_app {
namespace {

std::vector<std::uint8_t> TableBytes() {
    std::vector<std::uint8_t> out;
    for (const tg::FieldRecord& r : tg::TableCopy()) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(&r);
        out.insert(out.end(), p, p + sizeof r);
    }
    return out;
}

class EditCommands : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        tg::ResetLinkDefaults();
        tg::NewLabel();
        tg::Doc().labelOpen = true;
        tg::Model().settings.width = 1000;
        tg::Model().settings.height = 600;
        ASSERT_NE(MainWindow(), nullptr);
    }
    int Add(const char* name, int kind, RECT r) {
        tg::KindData kd{};
        std::memcpy(kd.common.name, name, std::strlen(name));
        tg::AddField(r.left, r.top, r.right, r.bottom, &kd, static_cast<std::uint16_t>(kind), 0, 0, 0, 0);
        return tg::Model().lastAdded;
    }
    void Command(int id, LPARAM lp = 0) { SendMessageA(main_, WM_COMMAND, static_cast<WPARAM>(id), lp); }
    tg::FieldRecord Record(int i) { return tg::TableCopy()[static_cast<std::size_t>(i)]; }
};

TEST_F(EditCommands, UndoAndRedoRestoreTheRecordsByteForByte) {
    const int a = Add("A", tg::kKindText, RECT{10, 10, 200, 60});
    Add("B", tg::kKindRectangle, RECT{10, 100, 200, 160});
    struct Step {
        const char* what;
        void (*change)(int index);
    };
    const Step steps[] = {
        {"move", [](int i) { tg::FieldRecord* t = tg::FieldTableLock(tg::Model().table); OffsetRect(reinterpret_cast<RECT*>(&t[i].left), 30, 40); tg::FieldTableUnlock(tg::Model().table); }},
        {"attribute", [](int i) { tg::FieldRecord* t = tg::FieldTableLock(tg::Model().table); t[i].kd.text.attributes ^= 0x40; tg::FieldTableUnlock(tg::Model().table); }},
        {"delete", [](int i) { tg::FieldTableLock(tg::Model().table); tg::DeleteField(i); tg::FieldTableUnlock(tg::Model().table); }},
    };
    for (const Step& s : steps) {
        const std::vector<std::uint8_t> before = TableBytes();
        s.change(a);
        const std::vector<std::uint8_t> after = TableBytes();
        ASSERT_NE(before, after) << s.what;
        Command(CMD_UNDO);
        EXPECT_EQ(TableBytes(), before) << "undo of the " << s.what;
        Command(CMD_REDO);
        EXPECT_EQ(TableBytes(), after) << "redo of the " << s.what;
        Command(CMD_UNDO);
    }
}

TEST_F(EditCommands, LocksUseTheModelsLockBits) {
    std::vector<int> indices;
    for (int kind = tg::kKindText; kind <= tg::kKindRfid; ++kind)
        indices.push_back(Add("K", kind, RECT{10, 10 + kind * 20, 100, 25 + kind * 20}));
    const std::vector<std::uint8_t> before = TableBytes();
    Command(CMD_LOCK_ALL);
    for (std::size_t k = 0; k < indices.size(); ++k) {
        const int kind = tg::kKindText + static_cast<int>(k);
        EXPECT_EQ(tg::IsFieldLocked(indices[k]) != 0, kind != tg::kKindPicture) << "kind " << kind;
    }
    Command(CMD_UNLOCK_ALL);
    EXPECT_EQ(TableBytes(), before);
    EXPECT_TRUE(tg::Model().labelChanged);
    // One field by the focused index.
    tg::Model().selection.focused = indices[1];
    Command(CMD_LOCK_FIELD);
    EXPECT_NE(tg::IsFieldLocked(indices[1]), 0);
    EXPECT_EQ(tg::IsFieldLocked(indices[0]), 0);
    EXPECT_EQ(tg::LockedFieldAtPoint(main_, 50, 10 + 2 * 20 + 5), indices[1]);
    EXPECT_EQ(tg::LockedFieldAtPoint(main_, 50, 10 + 1 * 20 + 5), -1) << "not locked";
    Command(CMD_UNLOCK_FIELD);
    EXPECT_EQ(tg::IsFieldLocked(indices[1]), 0);
}

// Field dialogs as their port says: only the text command has one here,
// and its operator cancels.
class RecordingDialogs : public tgtest_shell::NullFieldDialogPort {
public:
    bool NewField(HWND, int command) override {
        commands.push_back(command);
        return command == CMD_NEW_TEXT;
    }
    std::vector<int> commands;
};

TEST_F(EditCommands, NewFieldCommandsAddFromTheTemplateOrOpenTheDialog) {
    struct Case {
        int command;
        int kind;  // 0: nothing stays
    };
    const Case cases[] = {
        {CMD_NEW_TEXT, 0},  // the dialog runs and the operator made nothing
        {CMD_NEW_BARCODE, tg::kKindBarcode},  {CMD_NEW_PICTURE, tg::kKindPicture},
        {CMD_NEW_COUNTER_TEXT, tg::kKindCounterText}, {CMD_NEW_COUNTER_BARCODE, tg::kKindCounterBarcode},
        {CMD_NEW_MULTITEXT, tg::kKindMultiText}, {CMD_NEW_RECTANGLE, tg::kKindRectangle},
        {CMD_NEW_LINE, tg::kKindLine}, {CMD_NEW_CIRCLE, tg::kKindCircle},
        {CMD_NEW_PDF417, 0},  // no symbol library loaded
        {CMD_NEW_CODABLOCK, tg::kKindCodablock},
        {CMD_NEW_MAGSTRIPE, 0},  // no track: deleted again
        {CMD_NEW_RFID, 0},       // no data: deleted again
    };
    RecordingDialogs dialogs;
    tg::SetFieldDialogPort(&dialogs);
    for (const Case& c : cases) {
        std::vector<int> kinds;
        for (const tg::FieldRecord& r : tg::TableCopy())
            if (r.inUse) kinds.push_back(r.kind);
        Command(c.command);
        std::vector<int> now;
        for (const tg::FieldRecord& r : tg::TableCopy())
            if (r.inUse) now.push_back(r.kind);
        if (c.kind) kinds.push_back(c.kind);
        EXPECT_EQ(now, kinds) << c.command;
    }
    tg::SetFieldDialogPort(nullptr);
    EXPECT_EQ(dialogs.commands.size(), sizeof cases / sizeof cases[0] - 1) << "the PDF417 command ran a dialog";
}

// The analysis as its port says: 0 when the label cannot be printed as
// requested; the dialog shows are counted.
class ScriptedCounterInfo : public tgtest_shell::NullCounterInfoPort {
public:
    int AnalyseLabelForPrint() override {
        ++analyses;
        return answer;
    }
    void ShowAutoNumInfo(HWND) override { ++shown; }
    int answer = 0, analyses = 0, shown = 0;
};

TEST_F(EditCommands, ANewCounterIsAnalysedAndExplainedWhenRefused) {
    struct Case {
        int command;
        int answer;
        int analyses, shown;
    };
    const Case cases[] = {
        {CMD_NEW_COUNTER_TEXT, 0, 1, 1},    {CMD_NEW_COUNTER_BARCODE, 0, 1, 1},
        {CMD_NEW_COUNTER_TEXT, 1, 1, 0},    {CMD_NEW_COUNTER_BARCODE, 1, 1, 0},
        {CMD_NEW_TEXT, 0, 0, 0},            {CMD_NEW_CODABLOCK, 0, 0, 0},
        {CMD_AUTONUM_INFO, 1, 0, 1},
    };
    for (const Case& c : cases) {
        ScriptedCounterInfo info;
        info.answer = c.answer;
        tg::SetCounterInfoPort(&info);
        Command(c.command);
        tg::SetCounterInfoPort(nullptr);
        EXPECT_EQ(info.analyses, c.analyses) << c.command << " answered " << c.answer;
        EXPECT_EQ(info.shown, c.shown) << c.command << " answered " << c.answer;
    }
}

class CancelWindowRun : public tgtest_shell::NullPrintRunPort {
public:
    HWND PrintCancelWindow() override { return cancel; }
    void DestroyPrintCancelWindow() override {
        DestroyWindow(cancel);
        cancel = nullptr;
    }
    HWND cancel = nullptr;
};

TEST_F(EditCommands, KillCancelDestroysOnlyThePrintCancelWindow) {
    CancelWindowRun run;
    run.cancel = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    HWND other = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    tg::ShellPorts ports;
    ports.print = &run;
    tgtest_shell::InstallPortsOver(ports);
    HWND cancel = run.cancel;
    Command(823, reinterpret_cast<LPARAM>(other));
    EXPECT_TRUE(IsWindow(other));
    EXPECT_TRUE(IsWindow(cancel));
    Command(823, reinterpret_cast<LPARAM>(cancel));
    EXPECT_FALSE(IsWindow(cancel));
    DestroyWindow(other);
    tgtest_shell::RestoreBasePorts();
}

TEST_F(EditCommands, ZoomStopsWhereTheMappingWouldOverflow) {
    tg::Model().settings.width = 60000;
    const std::uint32_t top = tg::MaxZoomLevel(60000, 600);
    EXPECT_EQ(top, static_cast<std::uint32_t>(INT_MAX / 4 / 60000));
    tg::App().viewMode = tg::kViewZoom;
    tg::App().zoomLevel = top;
    Command(CMD_ZOOM_IN);
    EXPECT_EQ(tg::App().zoomLevel, top);
    Command(CMD_ZOOM_OUT);
    EXPECT_EQ(tg::App().zoomLevel, top - 1);
    EXPECT_EQ(tg::MaxZoomLevel(0, 0), static_cast<std::uint32_t>(INT_MAX / 4));
}

TEST_F(EditCommands, ToolTipsAreMenuTextsWithoutMarks) {
    ASSERT_EQ(tg::InitTools(main_), 1);
    HMENU menu = CreateMenu();
    AppendMenuA(menu, MF_STRING, CMD_PASTE, "&Paste..\tCtrl^x+V  ");
    AppendMenuA(menu, MF_STRING, CMD_ZOOM_OUT, "Zoom &out");
    SetMenu(main_, menu);
    char tip[TOOLS_TIP_TEXT_MAX];
    const int paste = TOOLS_BUTTON_ID_BASE + 1 * TOOLS_BUTTON_ID_STRIDE + 7;
    EXPECT_EQ(tg::ToolTipTextOf(main_, paste, tip, sizeof tip), 11);
    EXPECT_STREQ(tip, "PasteCtrl+V");
    // The zoom button while zoomed is zoom out.
    tg::App().zoomLevel = 2;
    EXPECT_EQ(tg::ToolTipTextOf(main_, TOOLS_BUTTON_ID_BASE + 3 * TOOLS_BUTTON_ID_STRIDE + 4, tip, sizeof tip), 8);
    EXPECT_STREQ(tip, "Zoom out");
    // Item 1 of the view toolbar has no command.
    EXPECT_EQ(tg::ToolTipTextOf(main_, TOOLS_BUTTON_ID_BASE + 3 * TOOLS_BUTTON_ID_STRIDE + 1, tip, sizeof tip), 0);
    EXPECT_STREQ(tip, "");
    SetMenu(main_, nullptr);
    DestroyMenu(menu);
    tg::ResetToolsBridge();
}

TEST_F(EditCommands, ToolsToolTipsComeFromTheLanguageFilesMenuTexts) {
    HMENU menu = tg::LoadEditMenu(tg::Program().instance);
    ASSERT_NE(menu, nullptr);
    SetMenu(main_, menu);
    ASSERT_EQ(tg::InitTools(main_), 1);
    ASSERT_EQ(tg::TbCreate(tg::kToolbarStandard), 1);
    HWND bar = GetDlgItem(main_, tg::kToolbarStandard);
    ASSERT_NE(bar, nullptr);
    // The tool tip asks the toolbar's parent for the text of the paste button.
    NMTTDISPINFOA info{};
    info.hdr.hwndFrom = bar;
    info.hdr.idFrom = TOOLS_BUTTON_ID_BASE + 1 * TOOLS_BUTTON_ID_STRIDE + 7;
    info.hdr.code = TTN_GETDISPINFOA;
    SendMessageA(main_, WM_NOTIFY, info.hdr.idFrom, reinterpret_cast<LPARAM>(&info));
    ASSERT_NE(info.lpszText, nullptr);
    // eng.lng: "&Paste" and the shortcut after a tab.
    EXPECT_STREQ(info.lpszText, "PasteCtrl+V");
    SetMenu(main_, nullptr);
    DestroyMenu(menu);
    tg::ResetToolsBridge();
}

TEST_F(EditCommands, ToolbarMapsAndTheOwnToolbarsLayouts) {
    EXPECT_EQ(tg::ToolItemOfCommand(CMD_NEW_COUNTER_BARCODE, tg::CommandToolbarMap()), 6);
    EXPECT_EQ(tg::CommandOfToolItem(1, tg::ViewToolbarMap()), 0);
    EXPECT_EQ(tg::CommandOfToolItem(11, tg::ViewToolbarMap()), CMD_PAGE_BOTH);
    EXPECT_EQ(tg::ToolItemOfCommand(CMD_EXIT, tg::StandardToolbarMap()), 0);
    const std::vector<std::pair<int, int>> ten = {{1, 10}, {10, 1}, {2, 5}, {3, 4}, {4, 3}, {5, 2}, {6, 2}};
    const std::vector<std::pair<int, int>> twelve = {{1, 12}, {12, 1}, {2, 6}, {3, 4}, {4, 3}, {5, 3}, {6, 2}, {7, 2}};
    EXPECT_EQ(tg::LabelToolbarLayouts(10), ten);
    EXPECT_EQ(tg::LabelToolbarLayouts(12), twelve);
}

}  // namespace
}  // namespace tgtest_app
