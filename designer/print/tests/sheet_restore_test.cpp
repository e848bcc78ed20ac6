// A sheet page stands in for the label's own field table only while its
// job runs: when that job fails (the output refused, the driver's start of
// label refused), is cancelled while a label draws, or the pending page is
// freed at shut-down, the label's records, settings and table state are
// back byte for byte, and the next requests fill a page of their own.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "driver_log.h"
#include "fresh_label.h"
#include "print_labels.h"
#include "tg_label_doc.h"
#include "tg_model.h"
#include "tg_print_output.h"
#include "tg_print_run.h"
#include "tg_print_run_no_program.h"

using namespace tgprint;

namespace {

// Another program's requests: remote, within the NOSAME count.
struct RemoteShell : NoProgramRunShell {
    PrintRunSettings now;
    bool cancelled = false;
    PrintRunSettings Settings() override { return now; }
    void SetCancelled(bool on) override { cancelled = on; }
    void StoreRemoteFlags(const PrintRunSettings& s) override {
        now.remoteNewOutput = s.remoteNewOutput;
        now.portChanged = s.portChanged;
        now.labelReopened = s.labelReopened;
    }
};

// Everything of the label that a page job borrows or could touch.
struct LabelSnapshot {
    HGLOBAL table = nullptr;
    const tg::FieldRecord* records = nullptr;
    int slots = 0, nesting = 0;
    bool exists = false, reAdding = false;
    std::vector<unsigned char> recordBytes, settingsBytes;

    static LabelSnapshot Take() {
        const tg::ModelState& m = tg::Model();
        LabelSnapshot s;
        s.table = m.table;
        s.records = m.tablePtr;
        s.slots = m.slotCount;
        s.nesting = m.lockNesting;
        s.exists = m.fieldsExist;
        s.reAdding = m.undo.reAdding;
        if (m.tablePtr && m.slotCount > 0) {
            const auto* p = reinterpret_cast<const unsigned char*>(m.tablePtr);
            s.recordBytes.assign(p, p + static_cast<std::size_t>(m.slotCount) * sizeof(tg::FieldRecord));
        }
        const auto* set = reinterpret_cast<const unsigned char*>(&m.settings);
        s.settingsBytes.assign(set, set + sizeof m.settings);
        return s;
    }
    // The first difference from other, or empty.
    std::string Difference(const LabelSnapshot& o) const {
        if (table != o.table || records != o.records) return "another field table";
        if (slots != o.slots) return "slot count " + std::to_string(o.slots) + " for " + std::to_string(slots);
        if (exists != o.exists || nesting != o.nesting || reAdding != o.reAdding) return "table state";
        if (settingsBytes != o.settingsBytes) return "label settings";
        for (std::size_t i = 0; i < recordBytes.size() && i < o.recordBytes.size(); ++i)
            if (recordBytes[i] != o.recordBytes[i])
                return "field " + std::to_string(i / sizeof(tg::FieldRecord)) + " byte " +
                       std::to_string(i % sizeof(tg::FieldRecord));
        return recordBytes.size() == o.recordBytes.size() ? std::string() : "record count";
    }
};

// Presses the cancel window's Cancel while the page's first text draws.
struct CancelOnFirstText : FieldOutput {
    bool pressed = false;
    void Text(const TextOutputRequest& r) override {
        FieldOutput::Text(r);
        if (!pressed && RunState().cancelWindow) {
            pressed = true;
            SendMessageA(RunState().cancelWindow, WM_COMMAND, IDCANCEL, 0);
        }
    }
};

class SheetRestore : public drvtest::DriverTest {
protected:
    void SetUp() override {
        drvtest::DriverTest::SetUp();
        ClearDriverSwitches();
        SetPrintRunShell(&shell_);
        ASSERT_NO_FATAL_FAILURE(printtest::BindRecordingDriverOnANewLabel(&host_));
        // Three across, two down, continuous stock.
        tg::LabelSettings& s = tg::Model().settings;
        s.width = 500, s.height = 300, s.pitchX = 520, s.pitchY = 320;
        s.across = 3, s.down = 2;
        s.originX = s.originY = 0;
        s.flags = 0x01;
        shell_.now.remoteRequest = true;
        shell_.now.noSameCount = 32767;
        tg::KindData name = printtest::PrinterText("NAME", "SHEET");
        tg::AddField(10, 10, 200, 60, &name, tg::kKindText, 0, 0, 0, 0);
        tg::KindData code = printtest::Code128("CODE", "C128");
        tg::AddField(10, 80, 400, 200, &code, tg::kKindBarcode, 0, 0, 0, 0);
        tg::KindData box = printtest::Box("BOX", 4);
        tg::AddField(5, 5, 480, 280, &box, tg::kKindRectangle, 0, 0, 0, 0);
    }
    void TearDown() override {
        SetFieldOutput(nullptr);
        ClearDriverSwitches();
        SheetPrintFreePage();
        SetPrintRunShell(nullptr);
        ResetRunState();
        tg::ResetModel();
        drvtest::DriverTest::TearDown();
    }
    static void ClearDriverSwitches() {
        drvtest::SetEnv("TAGMARO_TESTDRV_ANSWERS", nullptr);
        drvtest::SetEnv("TAGMARO_TESTDRV_START", nullptr);
    }
    // One request of quantity labels, logged afresh.
    void Request(int quantity) {
        shell_.now.quantity = quantity;
        drvtest::StartLog(::testing::UnitTest::GetInstance()->current_test_info()->name() +
                          std::to_string(++requests_));
        PrintLabels("OUT.PRN", "SHEET.LBL", tg::Model().settings, 0, "OPTS");
    }
    // The next full page prints whole, from the label as it is.
    void ExpectAWholePageNext() {
        shell_.cancelled = false;
        Request(6);
        EXPECT_EQ(drvtest::CountLinesWith({"StartPrintLabel"}), 1);
        EXPECT_EQ(drvtest::CountLinesWith({"pText", "text=\"SHEET\""}), 6) << "labels of the failed page came back";
        EXPECT_EQ(SheetLabelsWaiting(), 0);
        EXPECT_FALSE(shell_.cancelled);
    }
    drvtest::FakeHost host_;
    RemoteShell shell_;
    int requests_ = 0;
};

// How a page job ends without printing.
struct PageFailure {
    const char* name;
    const char* answers;   // the driver's query answers; "35=-1" refuses the output
    const char* start;     // StartPrintLabel's answer
    bool cancelMidPage;    // Cancel pressed while the page's first label draws
    bool byFlush;          // the page goes at a flush, not when it is full
    int starts;            // StartPrintLabel calls the page job makes
};

void PrintTo(const PageFailure& f, std::ostream* os) { *os << f.name; }

class SheetPageFailure : public SheetRestore, public ::testing::WithParamInterface<PageFailure> {};

TEST_P(SheetPageFailure, LeavesTheLabelAsItWasAndDropsThePage) {
    const PageFailure& f = GetParam();
    Request(4);
    ASSERT_EQ(SheetLabelsWaiting(), 4);
    ASSERT_EQ(drvtest::CountLinesWith({"StartPrintLabel"}), 0);
    const LabelSnapshot before = LabelSnapshot::Take();

    drvtest::SetEnv("TAGMARO_TESTDRV_ANSWERS", f.answers);
    drvtest::SetEnv("TAGMARO_TESTDRV_START", f.start);
    CancelOnFirstText cancel;
    if (f.cancelMidPage) SetFieldOutput(&cancel);
    if (f.byFlush) {
        drvtest::StartLog(std::string("flush_") + f.name);
        SheetPrintFlush(nullptr);
    } else {
        Request(2);
    }
    SetFieldOutput(nullptr);
    ClearDriverSwitches();

    EXPECT_EQ(drvtest::CountLinesWith({"StartPrintLabel"}), f.starts);
    EXPECT_EQ(cancel.pressed, f.cancelMidPage);
    if (!f.byFlush) {
        EXPECT_TRUE(shell_.cancelled) << "the requester hears of it";
    }
    EXPECT_FALSE(SheetPageStandsIn());
    EXPECT_EQ(SheetLabelsWaiting(), 0) << "the failed page was kept";
    const std::string changed = LabelSnapshot::Take().Difference(before);
    EXPECT_TRUE(changed.empty()) << changed;
    EXPECT_STREQ(tg::Model().tablePtr[0].kd.text.value, "SHEET");
    ExpectAWholePageNext();
    EXPECT_TRUE(LabelSnapshot::Take().Difference(before).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, SheetPageFailure,
    ::testing::Values(PageFailure{"output_refused", "35=-1", nullptr, false, false, 0},
                      PageFailure{"start_refused", nullptr, "0", false, false, 1},
                      PageFailure{"cancelled_mid_page", nullptr, nullptr, true, false, 1},
                      PageFailure{"output_refused_at_flush", "35=-1", nullptr, false, true, 0},
                      PageFailure{"start_refused_at_flush", nullptr, "0", false, true, 1},
                      PageFailure{"cancelled_mid_flushed_page", nullptr, nullptr, true, true, 1}),
    [](const ::testing::TestParamInfo<PageFailure>& info) { return std::string(info.param.name); });

// Shut-down with labels on a pending page: the page goes, the label stays.
TEST_F(SheetRestore, FreeingAPendingPageAtShutDownLeavesTheLabelAsItWas) {
    Request(5);
    ASSERT_EQ(SheetLabelsWaiting(), 5);
    const LabelSnapshot before = LabelSnapshot::Take();
    SheetPrintFreePage();
    EXPECT_EQ(SheetLabelsWaiting(), 0);
    EXPECT_FALSE(SheetPageStandsIn());
    const std::string changed = LabelSnapshot::Take().Difference(before);
    EXPECT_TRUE(changed.empty()) << changed;
    ExpectAWholePageNext();
}

}  // namespace
