#include <gtest/gtest.h>

#include <string>

#include "fake_table.h"
#include "test_env.h"
#include "tg_counters.h"

using namespace tg;

TEST(Counters, BatchAndGroupSequences) {
    CounterParams p;
    p.stepSize = 2;
    p.groupSize = 3;
    const char* batch[] = {"0100", "0100", "0100", "0102", "0102", "0102"};
    const char* group[] = {"0100", "0102", "0104", "0100", "0102", "0104"};
    for (int n = 0; n < 6; ++n) {
        p.repeatMode = kRepeatBatch;
        EXPECT_EQ(CounterValueForLabel("0100", "^^^^", p, n), batch[n]) << n;
        p.repeatMode = kRepeatGroup;
        EXPECT_EQ(CounterValueForLabel("0100", "^^^^", p, n), group[n]) << n;
    }
    p.repeatMode = kRepeatBatch;
    p.groupSize = 1;
    p.direction = kDirectionDown;
    EXPECT_EQ(CounterValueForLabel("A0001", "A^^^^", p, 1), "A9999");
    EXPECT_EQ(CounterValueForLabel("AB12-07", "", p, 2), "AB12-03");
    p.groupSize = 0;
    p.stepSize = 0;
    EXPECT_EQ(CounterValueForLabel("5", "^", p, 1), "4");
    DriverCounterRecord r = MakeDriverCounterRecord(p, true);
    EXPECT_EQ(r.labelsPerNumber, 1);
    EXPECT_EQ(r.increment, -1);
    EXPECT_EQ(r.direction, 1);
    EXPECT_EQ(r.noLeadingZeros, 1);
}

TEST(Counters, MaskFunctions) {
    EXPECT_EQ(FillInputMask("^^-^^", "12A4"), "12-04");
    EXPECT_EQ(FillInputMask("^^-^^", "12"), "12-00");
    EXPECT_EQ(FillInputMask("", "12A4"), "12A4");
    EXPECT_EQ(FillInputMask("|\\~_*", "aB-x!"), "0B-x!");
    std::string t = "1 3 ";
    ZeroFillMaskStars(t, "** ^");
    EXPECT_EQ(t, "103 ");
    t = "X1234Y";
    ReplaceFormatChars(t, "X^^^^Y");
    EXPECT_EQ(t, "X0000Y");
    EXPECT_EQ(ExtractMaskDigits("AB042", "AB^^^"), "042");
    EXPECT_EQ(ExtractMaskDigits("AB", "AB^^^"), "");
    std::string v = "X0000Y";
    InsertMaskDigits(v, "X^^^^Y", "042");
    EXPECT_EQ(v, "X0420Y");
    EXPECT_EQ(WithoutLeadingZeros("0042"), "42");
    LocalDateTime now;
    now.minute = 7;
    now.second = 45;
    EXPECT_EQ(NewGlobalCounterName(now), "$$0745");
}

TEST(Counters, CounterFileKeepsGlobalCounters) {
    tgvtest::DateEnv env("counter_file");
    tgvtest::DateEnv::WriteText(env.ini, "[FormulaFiles]\r\nfile1=counters.ini\r\n");
    tgvtest::FakeTable t;
    t.Add(kKindText, "T", "x");
    t.Add(kKindCounterText, "SERIAL", "X0420Y", ' ', "", "X^^^^Y");
    t.Add(kKindCounterBarcode, "", "0007", ' ', "", "^^^^");
    t.Add(kKindCounterText, "LOCAL", "1");
    t.Add(kKindCounterText, "GONE", "9");
    t.fields[1].counter.options = kCounterGlobal | kCounterUpdateFile;
    t.fields[2].counter.options = kCounterGlobal;
    t.fields[4].counter.options = kCounterGlobal;
    t.fields[4].inUse = false;
    ASSERT_TRUE(StoreCountersToFile());
    const std::string file = env.dir + "\\counters.ini";
    EXPECT_EQ(CounterFilePath(), file);
    char buf[64];
    GetPrivateProfileStringA("$$3", "Value", "", buf, sizeof buf, file.c_str());
    EXPECT_STREQ(buf, "0007");
    GetPrivateProfileStringA("SERIAL", "Format", "", buf, sizeof buf, file.c_str());
    EXPECT_STREQ(buf, "X^^^^Y");
    EXPECT_EQ(GetPrivateProfileStringA("GONE", "Value", "", buf, sizeof buf, file.c_str()), 0u);
    EXPECT_EQ(GetPrivateProfileStringA("LOCAL", "Value", "", buf, sizeof buf, file.c_str()), 0u);

    WritePrivateProfileStringA("SERIAL", "Value", "AB042", file.c_str());
    WritePrivateProfileStringA("SERIAL", "Format", "AB^^^", file.c_str());
    WritePrivateProfileStringA("$$3", "Format", "", file.c_str());
    WritePrivateProfileStringA("$$3", "Value", "0123", file.c_str());
    t.fields[1].value = "X0000Y";
    LoadCountersFromFile();
    EXPECT_EQ(t.fields[1].value, "X0420Y");
    EXPECT_EQ(t.fields[2].value, "0123");
}

TEST(Counters, FailedCounterFileWriteIsReported) {
    tgvtest::DateEnv env("counter_file_fail");
    tgvtest::DateEnv::WriteText(env.ini, "[FormulaFiles]\r\nfile1=" + env.dir + "\\missing\\dir\\c.ini\r\n");
    tgvtest::FakeTable t;
    t.Add(kKindCounterText, "SERIAL", "0001");
    t.fields[0].counter.options = kCounterGlobal;
    std::string reported;
    struct Report : CounterFileReport {
        explicit Report(std::string& r) : to(r) {}
        void WriteFailed(const std::string& f) override { to = f; }
        std::string& to;
    } report(reported);
    SetCounterFileReport(&report);
    EXPECT_FALSE(StoreCountersToFile());
    EXPECT_EQ(reported, env.dir + "\\missing\\dir\\c.ini");
    SetCounterFileReport(nullptr);
}
