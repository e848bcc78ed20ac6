// Whole jobs: set-up, templates with variables and counters, labels after
// the template label, and what a failing port does to the job.
#include <gtest/gtest.h>

#include "fake_host.h"

using pelo_test::Fixture;
using pelo_test::Lines;

namespace {

// The worked job: SRP770 with FLASH, template mode, one label, copies 2.
const char kWorkedStream[] =
    "CB\r\nSB0\r\nSS1\r\nSD9\r\nSW832\r\nSL400,30,C\r\nSM0,0\r\nSOT\r\nCS0,0\r\n\r\n\r\n"
    "\r\nTD*\r\n\r\n"
    "TS'Tagmro'\r\n"
    "T50,40,2,1,1,0,0,N,N,'HELLO'\r\n"
    "B1150,100,0,2,6,80,0,1,0,'*12345*'\r\n"
    "SV00,4,N\r\n"
    "T50,200,0,1,1,0,0,N,N,V00\r\n"
    "TE\r\n\r\n"
    "TR'Tagmro'\r\n\r\n"
    "?\r\n"
    "WXYZ\r\n"
    "P2\r\n\r\n";

void WorkedFields(Fixture& f) {
    f.QText(DQ_FIELD_MASK, "");
    RECT hello{50, 40, 130, 65};
    EXPECT_EQ(f.drv.Text(&hello, "HELLO", 0, 0, 301, 351, 102, 0, 400), 1);
    RECT bar{150, 100, 400, 180};
    EXPECT_EQ(f.drv.BarCode(&bar, 101, 0, 2, 100, 1, 0, "12345", 0), 1);
    f.VariableMarks("____");
    RECT variable{50, 200, 86, 216};
    EXPECT_EQ(f.drv.Text(&variable, "WXYZ", 0, 0, 301, 351, 100, 0, 400), 1);
}

}  // namespace

TEST(PeloJob, WorkedJobIsByteExact) {
    Fixture f("SRP770 FLASH");
    f.TemplateMode(true);
    ASSERT_EQ(f.drv.StartPrintLabel("LPT1", "label", 2, 400, 832, 0, 2, 10, 0), 1);
    WorkedFields(f);
    EXPECT_EQ(f.drv.EndPrintLabel(0), 1);
    EXPECT_EQ(f.Take(), kWorkedStream);
    EXPECT_EQ(f.sink->document, "PELO");
    EXPECT_TRUE(f.sink->overwrite);  // template mode starts the file anew
}

TEST(PeloJob, LaterLabelsRecallTheTemplateAndSendOnlyValues) {
    Fixture f("SRP770 FLASH");
    f.TemplateMode(true);
    ASSERT_EQ(f.drv.StartPrintLabel("LPT1", "label", 3, 400, 832, 0, 0, 0, 0), 1);
    WorkedFields(f);
    EXPECT_EQ(f.drv.NextLabel(), 1);
    f.Take();
    EXPECT_FALSE(f.drv.templateMode());
    RECT hello{50, 40, 130, 65}, bar{150, 100, 400, 180}, variable{50, 200, 86, 216};
    f.drv.Text(&hello, "HELLO", 0, 0, 301, 351, 102, 0, 400);
    f.drv.BarCode(&bar, 101, 0, 2, 100, 1, 0, "12345", 0);
    f.VariableMarks("____");
    f.drv.Text(&variable, "QRST", 0, 0, 301, 351, 100, 0, 400);
    f.drv.EndPrintLabel(0);
    EXPECT_EQ(f.Take(), "TR'Tagmro'\r\n\r\n?\r\nQRST\r\nP3\r\n\r\n");
}

TEST(PeloJob, WithoutFlashEveryLabelWritesAllFieldsAndVariablesAsText) {
    Fixture f("SRP770");
    f.TemplateMode(true);
    ASSERT_EQ(f.Start(1), 1);
    f.Take();
    f.Text(10, 10, "FIXED", 102);
    f.VariableMarks("AB__");
    f.Text(10, 50, "AB12");
    f.drv.NextLabel();
    EXPECT_EQ(f.Take(), "T10,10,2,1,1,0,0,N,N,'FIXED'\r\nT10,50,0,1,1,0,0,N,N,'AB12'\r\nP1\r\n\r\n");
    f.Text(10, 10, "FIXED", 102);  // a fixed field only takes its number
    f.VariableMarks("AB__");
    f.Text(10, 60, "AB34");
    f.drv.EndPrintLabel(0);
    EXPECT_EQ(f.Take(), "T10,10,2,1,1,0,0,N,N,'FIXED'\r\nT10,60,0,1,1,0,0,N,N,'AB34'\r\nP1\r\n\r\n");
    // A later job without template mode uses the same list.
    f.TemplateMode(false);
    ASSERT_EQ(f.Start(4), 1);
    EXPECT_FALSE(f.sink->overwrite);
    f.Text(10, 10, "OTHER", 102);
    f.VariableMarks("AB__");
    f.Text(10, 60, "AB56");
    f.drv.EndPrintLabel(0);
    EXPECT_EQ(f.Take(), "T10,10,2,1,1,0,0,N,N,'FIXED'\r\nT10,60,0,1,1,0,0,N,N,'AB56'\r\nP4\r\n\r\n");
}

TEST(PeloJob, VariableRunsKeepTheirFixedPartsInTheTemplate) {
    Fixture f("SRP770 FLASH");
    f.TemplateMode(true);
    f.Start(1);
    f.Take();
    f.VariableMarks("No.___ kg");
    f.Text(5, 5, "No.123 kg");
    f.VariableMarks("");
    f.Bar(101, "AB7", RECT{10, 40, 200, 100});
    f.drv.EndPrintLabel(0);
    const std::vector<std::string> l = Lines(f.Take());
    ASSERT_GE(l.size(), 15u);
    EXPECT_EQ(l[3], "TS'Tagmro'");
    EXPECT_EQ(l[4], "SV00,3,N");
    EXPECT_EQ(l[5], "T5,5,0,1,1,0,0,N,N,'No.'V00' kg'");
    // A Code 39 value carries its start and stop characters, and its
    // definition has room for them.
    EXPECT_EQ(l[6], "SV01,5,N");
    EXPECT_EQ(l[7], "B110,40,0,2,6,80,0,0,0,V01");
    EXPECT_EQ(l[12], "?");
    EXPECT_EQ(l[13], "123");
    EXPECT_EQ(l[14], "*AB7*");
}

TEST(PeloJob, CounterDefinitionsInTemplatesAndOutside) {
    {
        Fixture f("SRP770 FLASH");
        f.TemplateMode(true);
        f.Start(1);
        f.Take();
        f.CounterMarks("^^^^", -1);
        f.Text(20, 30, "0007");
        f.drv.EndPrintLabel(0);
        const std::vector<std::string> l = Lines(f.Take());
        ASSERT_GE(l.size(), 12u);
        EXPECT_EQ(l[4], "SC0,4,N,-1");
        EXPECT_EQ(l[5], "T20,30,0,1,1,0,0,N,N,C0");
        EXPECT_EQ(l[10], "?");
        EXPECT_EQ(l[11], "0007");
    }
    {
        Fixture f("SRP770");
        f.TemplateMode(true);
        f.Start(1);
        f.Take();
        f.CounterMarks("#^^^^ pcs", 12);
        f.Text(20, 30, "N0007 pcs");
        f.drv.EndPrintLabel(0);
        EXPECT_EQ(f.Take(), "AC0,4,+2,'0007'\r\nT20,30,0,1,1,0,0,N,N,'N'C0' pcs'\r\nP1\r\n\r\n");
    }
}

TEST(PeloJob, SpeedDensityAndLengthLines) {
    struct Case {
        int speed, density;
        const char* options;
        int tracking;
        int continuous;
        const char* expected;
    } cases[] = {
        {2, 10, "SRP770", 0, 0, "CB|SB0|SS1|SD9|SW832|SL400,30,C|SM0,0|SOT|CS0,0||"},
        {5, 25, "SRP770", 0, 0, "CB|SB0|SS2|SD20|SW832|SL400,30,C|SM0,0|SOT|CS0,0||"},
        {0, 0, "SRP770 DB ct3", 0, 0, "CB|SB1|SD20|SW832|SL400,30,C|SM0,0|SOT|CS0,3||"},
        {4, 20, "SRP770", 1, 0, "CB|SB0|SS3|SD19|SW832|SL400,24,G|SM0,0|SOT|CS0,0||"},
        {1, 1, "SRP770", 2, 0, "CB|SB0|SS0|SD0|SW832|SL400,0,B,24|SM0,0|SOT|CS0,0||"},
        {1, 1, "SRP770", 1, 1, "CB|SB0|SS0|SD0|SW832|SL400,0,C|SM7,-3|SOT|CS0,0||"},
    };
    for (const Case& c : cases) {
        Fixture f(c.options);
        f.Q(DQ_SET_MEDIA_TRACKING, static_cast<tg::PtrWord>(c.tracking));
        f.Q(DQ_SET_GAP_LENGTH, 30);  // 3 mm
        if (c.continuous) {
            std::uint8_t job[92] = {};
            job[12] = 7;
            job[16] = 0xFD;
            job[17] = job[18] = job[19] = 0xFF;
            job[20] = 1;
            f.Q(DQ_SET_JOB, reinterpret_cast<tg::PtrWord>(job));
        }
        f.TemplateMode(true);
        ASSERT_EQ(f.Start(1, c.speed, c.density), 1);
        std::string joined;
        for (const std::string& l : Lines(f.Take())) joined += (joined.empty() ? "" : "|") + l;
        EXPECT_EQ(joined, c.expected) << c.options << " speed " << c.speed << " density " << c.density;
    }
}

TEST(PeloJob, MediaTypeAndCutterOnTheModelsThatHaveThem) {
    Fixture f("SRP780C");
    f.Q(DQ_SET_MEDIA_TYPE, 1);
    f.TemplateMode(true);
    f.Start(1, 0, 0, 5);
    const std::vector<std::string> setup = Lines(f.Take());
    EXPECT_EQ(setup[5], "STt");
    f.Text(1, 1, "A");
    f.drv.EndPrintLabel(0);
    EXPECT_EQ(f.Take(), "T1,1,0,1,1,0,0,N,N,'A'\r\nCUTy,5\r\nP1\r\n\r\n");

    Fixture g("SRP770IIC");
    g.Q(DQ_SET_MEDIA_TYPE, 2);  // no media types on this model
    g.TemplateMode(true);
    g.Start(2);
    for (const std::string& l : Lines(g.Take())) EXPECT_NE(l.substr(0, 2), "ST");
    g.drv.EndPrintLabel(0);
    EXPECT_EQ(g.Take(), "CUTn\r\nP2\r\n\r\n");
}

TEST(PeloJob, FieldListHoldsEightHundredAndRefusesMore) {
    Fixture f("SRP770");
    f.TemplateMode(true);
    f.Start(1);
    for (int i = 0; i < 800; ++i) ASSERT_EQ(f.Text(i, 0, "x"), 1) << i;
    EXPECT_EQ(f.Text(1, 1, "over"), 0);
    RECT r{0, 0, 10, 10};
    EXPECT_EQ(f.drv.Rectangle(&r, 2), 0);
    EXPECT_EQ(f.Bar(101, "1"), 0);
    EXPECT_EQ(f.drv.fields().size(), 800u);
    EXPECT_EQ(f.drv.EndPrintLabel(0), 0) << "the job reports the fields it dropped";
    EXPECT_EQ(f.sink->bytes.find("over"), std::string::npos);
}

TEST(PeloJob, AShortWriteStopsTheJobAndEndAnswersZero) {
    Fixture f("SRP770");
    f.TemplateMode(true);
    f.Start(1);
    f.Text(1, 1, "FIRST");
    f.Text(1, 40, "SECOND");
    f.sink->failAfter = static_cast<long>(f.sink->bytes.size()) + 10;
    EXPECT_EQ(f.drv.EndPrintLabel(0), 0);
    EXPECT_EQ(f.sink->bytes.find("SECOND"), std::string::npos);
    // The next job starts sound.
    f.sink->failAfter = -1;
    f.Take();
    f.TemplateMode(false);
    ASSERT_EQ(f.Start(1), 1);
    EXPECT_EQ(f.drv.EndPrintLabel(0), 1);
    EXPECT_NE(f.Take().find("SECOND"), std::string::npos);
}

TEST(PeloJob, ACancelledWriteOrAnAbortPrintsNothingMore) {
    Fixture f("SRP770");
    f.TemplateMode(true);
    f.Start(1);
    f.Text(1, 1, "A");
    f.sink->failAfter = static_cast<long>(f.sink->bytes.size());
    f.sink->cancel = true;
    EXPECT_EQ(f.drv.NextLabel(), 0);
    f.sink->failAfter = -1;
    f.Text(1, 1, "B");
    EXPECT_EQ(f.drv.EndPrintLabel(0), 0);
    EXPECT_EQ(f.Take().find("P"), std::string::npos);

    Fixture g("SRP770");
    g.TemplateMode(true);
    g.Start(3);
    g.Text(1, 1, "A");
    EXPECT_EQ(g.Q(DQ_ABORT), 0);
    EXPECT_TRUE(g.sink->aborted);
    EXPECT_EQ(g.drv.EndPrintLabel(0), 0);
}

TEST(PeloJob, APortThatDoesNotOpenFailsTheStart) {
    class ClosedPort : public pelo_test::MemoryPort {
    public:
        ClosedPort() : MemoryPort(std::make_shared<pelo_test::Sink>()) {}
        bool Open(const std::string&, const std::string&, bool) override { return false; }
    };
    pelo_test::FakeScreen screen;
    pelo::Driver drv(std::make_unique<ClosedPort>(), screen);
    EXPECT_EQ(drv.StartPrintLabel("LPT1", "x", 1, 400, 832, 0, 0, 0, 0), 0);
}

TEST(PeloJob, FlagsComeAsRecordsOrAsTheValueItself) {
    // The print run sends the keep-open and template flags as the value.
    Fixture f("SRP770 FLASH");
    EXPECT_EQ(f.Q(DQ_KEEP_CHANNEL_OPEN, 1), 1);
    EXPECT_EQ(f.sink->keepOpen, 1);
    EXPECT_EQ(f.Q(DQ_FULL_SETUP_FLAG, 1), 1);
    f.QText(DQ_SET_EXTRA_FILE, "");
    EXPECT_TRUE(f.drv.templateMode());
}

TEST(PeloJob, KeepOpenReachesThePortAndCloseDropsTheKeptChannel) {
    Fixture f("SRP770");
    std::int32_t keep = 1;
    EXPECT_EQ(f.Q(DQ_KEEP_CHANNEL_OPEN, reinterpret_cast<tg::PtrWord>(&keep)), 1);
    EXPECT_EQ(f.sink->keepOpen, 1);
    EXPECT_EQ(f.Q(DQ_CLOSE_CHANNEL), 1);
    EXPECT_EQ(f.sink->keptClosed, 1);
}
