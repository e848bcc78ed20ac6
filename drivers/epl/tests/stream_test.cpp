// Whole jobs as EPL streams, compared byte for byte.
#include <gtest/gtest.h>

#include <fstream>

#include "job.h"
#include "oracle.h"

using namespace vostel_test;

TEST(VostelStream, WorkedJobIsByteExact) {
    Job j(kWorkedOptions);
    j.SetUp(400, 30);  // 30 tenths = 24 dots
    ASSERT_EQ(j.drv.StartPrintLabel("LABEL1.PRN", "C:\\LABELS\\LABEL1.LBL", 3, 1, 2, 10, 0), 1);
    j.Render([&] { WorkedFields(j.drv, "Lot 7"); });
    EXPECT_EQ(j.drv.EndPrintLabel(0), 1);
    EXPECT_EQ(j.Take(), std::string(kWorkedSetup) + kWorkedForm + kWorkedPrint + "Lot 7\r\nP3\r\n");
    ASSERT_EQ(j.ports.log->opens.size(), 1u);
    EXPECT_EQ(j.ports.log->opens[0].name, "LABEL1.PRN");
    EXPECT_TRUE(j.ports.log->opens[0].overwrite) << "a whole label replaces the file";
    EXPECT_EQ(j.ports.log->closes, 1);
}

TEST(VostelStream, SecondLabelSendsOnlyItsVariable) {
    Job j(kWorkedOptions);
    j.SetUp(400, 30);
    ASSERT_EQ(j.drv.StartPrintLabel("LABEL1.PRN", "LABEL1.LBL", 3, 1, 2, 10, 0), 1);
    j.Render([&] { WorkedFields(j.drv, "Lot 7"); });
    EXPECT_EQ(j.drv.NextLabel(), 1);
    EXPECT_EQ(j.Take(), std::string(kWorkedSetup) + kWorkedForm + kWorkedPrint + "Lot 7\r\nP3\r\n\r\nFR\"LABEL1\"\r\n");
    j.Render([&] { WorkedFields(j.drv, "Lot 8"); });
    EXPECT_EQ(j.drv.EndPrintLabel(0), 1);
    EXPECT_EQ(j.Take(), "A50,200,0,1,1,1,N,V00\r\nO\r\n?\r\nLot 8\r\nP3\r\n");
}

TEST(VostelStream, CopiesZeroSendsNoSetUp) {
    Job j(kWorkedOptions);
    j.SetUp(400, 30);
    j.drv.StartPrintLabel("X", "LABEL1.LBL", 0, 1, 0, 10, 0);
    j.Render([&] { WorkedFields(j.drv, "v"); });
    j.drv.EndPrintLabel(0);
    const std::string s = j.Take();
    EXPECT_EQ(s.rfind("JB\r\n\r\nFK\"LABEL1\"", 0), 0u) << s;
    EXPECT_EQ(s.find("WN"), std::string::npos);
    EXPECT_EQ(s.find("I8,"), std::string::npos);
    EXPECT_EQ(s.find("\r\nS"), std::string::npos) << "no speed line with speed 0";
}

TEST(VostelStream, OptionsLines) {
    struct Case {
        const char* options;
        int copies, cut, printMode, mediaType, value66;
        const char* line;
    };
    const Case cases[] = {
        {"TLP-2642", 3, 0, 0, 0, 1, "O"},
        {"TLP-2642 T", 3, 0, 0, 0, 1, "ON"},
        {"TLP-2642 T CUT", 9, 5, 0, 0, 1, "ON,C5"},
        {"TLP-2642 CUT D", 9, 5, 0, 0, 1, "OC5,D"},
        {"TLP-2642 CUT", 3, 5, 0, 0, 1, "OC3"},  // the cut count is at most the copies
        {"TLP-2642 D", 3, 0, 0, 0, 1, "OD"},
        {"QB-450 CUT", 4, 2, 1, 2, 0, "OC2NRDF"},
        {"QB-450", 4, 0, 3, 0, 1, "OPF"},
        {"QB-440 E1,0,2,0,3 V1,2,0,1,1", 1, 0, 0, 0, 1, "OE1,0,2,0,3V1,2,0,1,1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        Job j(c.options);
        j.SetUp(400, 30);
        j.drv.Query(static_cast<tg::PtrWord>(c.printMode), DQ_SET_PRINT_MODE);
        j.drv.Query(static_cast<tg::PtrWord>(c.mediaType), DQ_SET_MEDIA_TYPE);
        j.drv.Query(static_cast<tg::PtrWord>(c.value66), DQ_SET_FOIL_SAVER);
        j.drv.StartPrintLabel("X", "L.LBL", c.copies, 0, 0, 0, c.cut);
        RECT r{1, 1, 5, 5};
        j.Render([&] { j.drv.Rectangle(&r, 1); });
        j.drv.EndPrintLabel(0);
        const std::string s = j.Take();
        const std::size_t p = s.find("\r\nP");
        ASSERT_NE(p, std::string::npos) << s;
        const std::size_t o = s.rfind("\r\nO", p - 1);
        EXPECT_EQ(s.substr(o + 2, p - o - 2), c.line) << s;
    }
}

TEST(VostelStream, TooLongVariableRebuildsTheNextLabelWhole) {
    Job j(kWorkedOptions);
    j.SetUp(400, 30);
    j.drv.StartPrintLabel("X", "LABEL1.LBL", 1, 1, 2, 10, 0);
    const std::string thirty(30, 'x');
    j.Render([&] { WorkedFields(j.drv, "first"); });
    j.drv.NextLabel();
    j.Take();
    // The second value does not fit the form's variable: this label is a
    // whole form again, with the value as a fixed text.
    j.Render([&] { WorkedFields(j.drv, thirty.c_str()); });
    j.drv.NextLabel();
    std::string s = j.Take();
    EXPECT_NE(s.find("FS\"LABEL1\"\r\nZT"), std::string::npos) << s;
    EXPECT_NE(s.find("A50,40,0,3,1,1,N,\"HELLO\""), std::string::npos) << s;
    EXPECT_NE(s.find("A50,200,0,1,1,1,N,\"" + thirty + "\""), std::string::npos) << s;
    EXPECT_EQ(s.find("V00"), std::string::npos) << s;
    // The label after it is built from all fields too, with its variable back.
    j.Render([&] { WorkedFields(j.drv, "third"); });
    j.drv.EndPrintLabel(0);
    s = j.Take();
    EXPECT_NE(s.find("V00,29,N,\"PROMPT\""), std::string::npos) << s;
    EXPECT_NE(s.find("A50,40,0,3,1,1,N,\"HELLO\""), std::string::npos) << s;
    EXPECT_NE(s.find("?\r\nthird\r\nP1\r\n"), std::string::npos) << s;

    // A first label whose value is too long is stored with the text fixed.
    Job k(kWorkedOptions);
    k.SetUp(400, 30);
    k.drv.StartPrintLabel("X", "LABEL1.LBL", 1, 1, 2, 10, 0);
    k.Render([&] { WorkedFields(k.drv, thirty.c_str()); });
    k.drv.NextLabel();
    s = k.Take();
    EXPECT_EQ(s.find("V00"), std::string::npos) << s;
    EXPECT_EQ(s.find("?"), std::string::npos) << s;
    k.Take();
    k.Render([&] { WorkedFields(k.drv, "short"); });
    k.drv.EndPrintLabel(0);
    s = k.Take();
    EXPECT_NE(s.find("FS\"LABEL1\"\r\nV00,29,N,\"PROMPT\""), std::string::npos) << "resent whole: " << s;
}

TEST(VostelStream, TrailerLabelsFollowAsABlankForm) {
    Job j(kWorkedOptions);
    j.SetUp(400, 30);
    j.drv.StartPrintLabel("X", "LABEL1.LBL", 1, 1, 0, 10, 0);
    RECT r{1, 1, 5, 5};
    j.Render([&] { j.drv.Rectangle(&r, 1); });
    j.Take();
    EXPECT_EQ(j.drv.EndPrintLabel(2), 1);
    EXPECT_EQ(j.Take(),
              "FE\r\n\r\nFR\"LABEL1\"\r\nO\r\nP1\r\n"
              "\r\nFK\"LABEL1\"\r\nFS\"LABEL1\"\r\nZT\r\nQ400,24+0\r\nR0,0\r\nD10\r\n"
              "A10,10,0,1,1,1,N,\" \"\r\nFE\r\n\r\nFR\"LABEL1\"\r\nO\r\nP2\r\n");
}

TEST(VostelStream, AnEmptyJobPrintsABlankText) {
    Job j(kWorkedOptions);
    j.SetUp(400, 30);
    j.drv.StartPrintLabel("X", "LABEL1.LBL", 1, 1, 0, 10, 0);
    j.Render([] {});
    j.Take();
    j.drv.EndPrintLabel(0);
    EXPECT_EQ(j.Take(), "A10,10,0,3,1,1,N,\" \"\r\nFE\r\n\r\nFR\"LABEL1\"\r\nO\r\nP1\r\n");
}

TEST(VostelStream, FormNameAndLengthLines) {
    struct Case {
        const char* options;
        int tracking, offset, correction;
        bool continuous;
        const char* q;
    };
    const Case cases[] = {
        {"TLP-2642", 0, 0, 0, false, "Q400,24+0"},
        {"TLP-2642", 0, 25, 0, false, "Q400,24+20"},
        {"TLP-2642", 1, -25, 0, false, "Q400,B24-20"},
        {"TLP-2642", 1, 25, 0, true, "Q0,0"},
        {"TLP-2844", 0, 0, 16, false, "Q384,24+0"},   // the 2844 family's length correction
        {"TLP-2642", 0, 0, 16, false, "Q400,24+0"},   // others ignore it
        {"TLP-3642 VP600", 0, 0, 0, false, "Q461,247+0"},  // grows by 20 % of the pitch's rest; the rest is the gap
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.q);
        Job j(c.options);
        j.SetUp(400, 30);
        j.drv.Query(static_cast<tg::PtrWord>(c.tracking), DQ_SET_MEDIA_TRACKING);
        j.drv.Query(static_cast<tg::PtrWord>(static_cast<std::uint32_t>(c.offset)), DQ_SET_LABEL_OFFSET);
        j.drv.Query(static_cast<tg::PtrWord>(static_cast<std::uint32_t>(c.correction) << 16), DQ_SET_PRINT_OFFSETS);
        std::uint8_t job[92] = {};
        job[20] = c.continuous ? 1 : 0;
        j.drv.Query(Word(job), DQ_SET_JOB);
        j.drv.StartPrintLabel("X", "C:\\LABELS\\SHIPPING_LONG.LBL", 1, 0, 0, 0, 0);
        RECT r{1, 1, 5, 5};
        j.Render([&] { j.drv.Rectangle(&r, 1); });
        j.drv.EndPrintLabel(0);
        const std::string s = j.Take();
        EXPECT_NE(s.find("FS\"SHIPPING\"\r\nZT\r\n" + std::string(c.q) + "\r\n"), std::string::npos) << s;
        if (c.continuous) {
            EXPECT_NE(s.find("A0,384,0,1,1,1,N,\" \"\r\nFE"), std::string::npos) << s;
        }
    }
}

TEST(VostelStream, CountersAreStoredAndCounted) {
    Job j(kWorkedOptions);
    j.SetUp(400, 30);
    j.drv.StartPrintLabel("X", "LABEL1.LBL", 2, 1, 0, 10, 0);
    j.Render([&] {
        DriverCounterRecord c{3, -2, 0, 0};
        j.drv.Query(Word("SERIAL"), DQ_SET_FIELD_NAME);
        j.drv.Query(Word(&c), DQ_SET_COUNTER_FIELD);
        RECT r{10, 10, 50, 30};
        j.drv.Text(&r, "0100", 0, 0, 301, 351, 101, 0, 400, nullptr);
    });
    j.drv.EndPrintLabel(0);
    const std::string s = j.Take();
    EXPECT_NE(s.find("C0,4,L,-2,\"SERIAL\"\r\n"), std::string::npos) << s;
    EXPECT_NE(s.find("A10,10,0,2,1,1,N,C0\r\n"), std::string::npos) << s;
    EXPECT_NE(s.find("?\r\n0100\r\nP2,3\r\n"), std::string::npos) << s;
}

TEST(VostelStream, TablesRefuseWhatDoesNotFit) {
    Job j(kWorkedOptions);
    j.SetUp(400, 30);
    j.drv.StartPrintLabel("X", "LABEL1.LBL", 1, 1, 0, 10, 0);
    std::vector<int> answers;
    j.Render([&] {
        answers.clear();
        for (int i = 0; i < 12; ++i) {
            DriverCounterRecord c{1, 1, 0, 0};
            j.drv.Query(Word(&c), DQ_SET_COUNTER_FIELD);
            RECT r{10, 10 + 20 * i, 50, 30 + 20 * i};
            answers.push_back(j.drv.Text(&r, "1", 0, 0, 301, 351, 100, 0, 400, nullptr));
        }
    });
    EXPECT_EQ(j.drv.EndPrintLabel(0), 0) << "the job reports the counters it dropped";
    const std::string s = j.Take();
    EXPECT_EQ(answers, (std::vector<int>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0})) << "the second rendering refuses too";
    EXPECT_NE(s.find("C9,1,L,+1"), std::string::npos) << s;
    EXPECT_EQ(s.find("C10"), std::string::npos) << s;
    EXPECT_EQ(s.find("A10,210,"), std::string::npos) << "the refused field sends nothing: " << s;

    Job v(kWorkedOptions);
    v.SetUp(400, 30);
    v.drv.StartPrintLabel("X", "LABEL1.LBL", 1, 1, 0, 10, 0);
    int refused = 0;
    v.Render([&] {
        for (int i = 0; i < 102; ++i) {
            v.drv.Query(0, DQ_FIELD_VARIABLE);
            RECT r{10, 10, 50, 30};
            if (!v.drv.Text(&r, "v", 0, 0, 301, 351, 100, 0, 400, nullptr)) ++refused;
        }
    });
    EXPECT_EQ(v.drv.EndPrintLabel(0), 0) << "the job reports the variables it dropped";
    EXPECT_EQ(refused, 4);  // two fields, in both renderings
    const std::string form = v.Take();
    EXPECT_NE(form.find("V99,29,N"), std::string::npos) << "EPL2 names V00 to V99";
    EXPECT_EQ(form.find("V100"), std::string::npos);
}

TEST(VostelStream, AShortWriteEndsTheJobWithAFailure) {
    Job j(kWorkedOptions);
    j.SetUp(400, 30);
    ASSERT_EQ(j.drv.StartPrintLabel("X", "LABEL1.LBL", 1, 1, 0, 10, 0), 1);
    j.drv.Query(0, DQ_NEXT_PASS);
    WorkedFields(j.drv, "v");
    j.ports.log->failWrites = true;
    EXPECT_EQ(j.drv.Query(0, DQ_NEXT_PASS), 0) << "the form could not be stored";
    j.ports.log->failWrites = false;
    RECT box{1, 1, 5, 5};
    EXPECT_EQ(j.drv.Rectangle(&box, 1), 0) << "the rest of the job is dropped";
    EXPECT_EQ(j.drv.EndPrintLabel(0), 0);
    EXPECT_EQ(j.ports.log->closes, 1);
    j.Take();
    // The next job starts clean.
    j.SetUp(400, 30);
    ASSERT_EQ(j.drv.StartPrintLabel("X", "LABEL1.LBL", 1, 1, 0, 10, 0), 1);
    j.Render([&] { j.drv.Rectangle(&box, 1); });
    EXPECT_EQ(j.drv.EndPrintLabel(0), 1);
    EXPECT_NE(j.Take().find("X1,1,1,5,5"), std::string::npos);
}

TEST(VostelStream, CancelInTheWriteErrorDialogAbortsUntilReset) {
    Job j(kWorkedOptions);
    j.SetUp(400, 30);
    j.ports.log->failWrites = true;
    j.ports.log->cancel = true;
    EXPECT_EQ(j.drv.StartPrintLabel("X", "LABEL1.LBL", 1, 1, 0, 10, 0), 0);
    j.drv.EndPrintLabel(0);
    j.ports.log->failWrites = j.ports.log->cancel = false;
    EXPECT_EQ(j.drv.StartPrintLabel("X", "LABEL1.LBL", 1, 1, 0, 10, 0), 0) << "aborted";
    std::int32_t flag = 0;
    j.drv.Query(Word(&flag), DQ_FULL_SETUP_FLAG);  // clears the abort on printers without form variables
    EXPECT_EQ(j.drv.StartPrintLabel("X", "LABEL1.LBL", 1, 1, 0, 10, 0), 1);
    j.drv.EndPrintLabel(0);
}

TEST(VostelStream, AbortQueryStopsThePortAndTheJob) {
    Job j("TLP-2844");
    j.SetUp(400, 30);
    std::int32_t whole = 1;
    j.drv.Query(Word(&whole), DQ_FULL_SETUP_FLAG);
    j.drv.Query(0, DQ_SET_EXTRA_FILE);
    ASSERT_EQ(j.drv.StartPrintLabel("X", "LABEL1.LBL", 1, 1, 0, 10, 0), 1);
    EXPECT_EQ(j.drv.Query(0, DQ_ABORT), 1);
    EXPECT_EQ(j.ports.log->aborts, 1);
    RECT r{1, 1, 5, 5};
    j.drv.Query(0, DQ_NEXT_PASS);
    EXPECT_EQ(j.drv.Query(0, DQ_NEXT_PASS), 0);
    EXPECT_EQ(j.drv.Rectangle(&r, 1), 0);
    std::int32_t zero = 0;
    j.drv.Query(Word(&zero), DQ_FULL_SETUP_FLAG);
    EXPECT_EQ(j.drv.StartPrintLabel("X", "LABEL1.LBL", 1, 1, 0, 10, 0), 0) << "0 does not clear it on this printer";
    j.drv.Query(Word(&whole), DQ_FULL_SETUP_FLAG);
    EXPECT_EQ(j.drv.StartPrintLabel("X", "LABEL1.LBL", 1, 1, 0, 10, 0), 1);
}

TEST(VostelStream, FlagsComeAsRecordsOrAsTheValueItself) {
    // The print run sends the keep-open and full set-up flags as the value.
    Job j("TLP-2844");
    j.SetUp(400, 30);
    EXPECT_EQ(j.drv.Query(1, DQ_KEEP_CHANNEL_OPEN), 1);
    ASSERT_EQ(j.drv.StartPrintLabel("X", "LABEL1.LBL", 1, 1, 0, 10, 0), 1);
    EXPECT_EQ(j.ports.log->keepOpen, 1);
    EXPECT_EQ(j.drv.Query(0, DQ_ABORT), 1);
    j.drv.EndPrintLabel(0);
    EXPECT_EQ(j.drv.Query(1, DQ_FULL_SETUP_FLAG), 1);
    j.drv.Query(0, DQ_SET_EXTRA_FILE);
    EXPECT_EQ(j.drv.StartPrintLabel("X", "LABEL1.LBL", 1, 1, 0, 10, 0), 1) << "the flag 1 cleared the abort";
    j.drv.EndPrintLabel(0);
}

TEST(VostelStream, FormVariablePrintersRecallTheStoredForm) {
    Job j("TLP-2844 N47");
    j.drv.Query(static_cast<tg::PtrWord>(400), DQ_SET_LABEL_SIZE);
    j.drv.Query(static_cast<tg::PtrWord>(30), DQ_SET_GAP_LENGTH);
    std::int32_t whole = 1;
    j.drv.Query(Word(&whole), DQ_FULL_SETUP_FLAG);
    j.drv.Query(0, DQ_SET_EXTRA_FILE);
    j.drv.StartPrintLabel("X", "LABEL1.LBL", 1, 1, 2, 10, 0);
    j.Render([&] { WorkedFields(j.drv, "a"); });
    j.drv.EndPrintLabel(0);
    EXPECT_NE(j.Take().find("FS\"LABEL1\""), std::string::npos);
    // The next job keeps the stored form.
    whole = 0;
    j.drv.Query(Word(&whole), DQ_FULL_SETUP_FLAG);
    j.drv.Query(0, DQ_SET_EXTRA_FILE);
    ASSERT_EQ(j.drv.StartPrintLabel("X", "LABEL1.LBL", 1, 1, 2, 10, 0), 1);
    EXPECT_EQ(j.Take(), "\r\nFR\"LABEL1\"\r\n");
    j.Render([&] { WorkedFields(j.drv, "b"); });
    j.drv.EndPrintLabel(0);
    EXPECT_EQ(j.Take(), "A50,200,0,1,1,1,N,V00\r\nO\r\n?\r\nb\r\nP1\r\n");
    EXPECT_FALSE(j.ports.log->opens.back().overwrite) << "appends when the form stays";
}

TEST(VostelStream, TheExtraDataFileFollowsTheSetUp) {
    const std::string path = tgtest::TempDir("vostel_extra") + "\\extra.txt";
    const std::string content(1300, 'e');
    {
        std::ofstream f(path, std::ios::binary);
        f << content;
    }
    Job j(kWorkedOptions);
    j.SetUp(400, 30);
    j.drv.Query(Word(path.c_str()), DQ_SET_EXTRA_FILE);
    ASSERT_EQ(j.drv.StartPrintLabel("X", "LABEL1.LBL", 1, 1, 0, 10, 0), 1);
    EXPECT_EQ(j.Take(), "JB\r\n" + content);
    j.drv.EndPrintLabel(0);
}
