#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tg_driver_contract.h"

TEST(DriverContract, OrdinalTableHoldsTwentyDistinctEntries) {
    std::set<int> ordinals(std::begin(kDriverOrdinals), std::end(kDriverOrdinals));
    EXPECT_EQ(ordinals.size(), 20u);
    EXPECT_EQ(ordinals.count(ORD_GET_PRINTER_FONT_SIZE), 0u);  // never bound
    EXPECT_EQ(ordinals.count(ORD_PRNIO_FUNCTION), 0u);
    EXPECT_STREQ(kDriverOrdinalNames[16], "GetPrinterName");
    EXPECT_EQ(kDriverOrdinals[16], ORD_GET_PRINTER_NAME);
}

TEST(DriverContract, RecordWordsArePointerWidth) {
    PrnIORecord r{};
    r.args[9] = ~tg::PtrWord(0);
    EXPECT_EQ(reinterpret_cast<char*>(&r.args[9]) - reinterpret_cast<char*>(&r),
              static_cast<std::ptrdiff_t>(11 * sizeof(void*)));
    EXPECT_EQ(sizeof(BarcodeDrawRequest), 10 * sizeof(void*));
}

TEST(DriverContract, QueryCodesHaveTheirNames) {
    EXPECT_STREQ(DriverQueryCodeName(DQ_SET_FIELD), "DQ_SET_FIELD");
    EXPECT_STREQ(DriverQueryCodeName(254), "DQ_INIT");
    EXPECT_STREQ(DriverQueryCodeName(163), "DQ_MENU_COMMAND");
    EXPECT_STREQ(DriverQueryCodeName(15), "DQ_DRIVER_FONT_DEFAULT");
    EXPECT_EQ(DriverQueryCodeName(24), nullptr);
    EXPECT_STREQ(DriverQueryCodeName(21), "DQ_FILL_PATTERN_COUNT");
    EXPECT_TRUE(DriverQueryTakesText(DQ_SET_OPTIONS));
    EXPECT_FALSE(DriverQueryTakesText(DQ_SET_FIELD));
}

TEST(DriverContract, LabelUnitsRoundLikeMulDiv) {
    EXPECT_EQ(LabelToDots(1000, 80), 800);
    EXPECT_EQ(LabelToDots(15, 118), 18);   // 17.7 rounds up
    EXPECT_EQ(DotsToLabel(118, 118), 100);
    EXPECT_TRUE(HasTextStyle(kStyleMarker | kStyleBold, kStyleBold));
    EXPECT_FALSE(HasTextStyle(kStyleBold, kStyleBold));
}

TEST(DriverContract, InstanceBlockKnowsItsOwnHandle) {
    void* inst = CreateDriverInstance(100);
    ASSERT_NE(inst, nullptr);
    HGLOBAL mem = *static_cast<HGLOBAL*>(inst);
    EXPECT_EQ(GlobalLock(mem), inst);
    GlobalUnlock(mem);
    EXPECT_EQ(static_cast<unsigned char*>(inst)[99], 0);
    EXPECT_TRUE(FreeDriverInstance(inst));
    EXPECT_FALSE(FreeDriverInstance(nullptr));
}

TEST(DriverContract, CodesTheDriversAnswerHaveNames) {
    const struct {
        int code;
        const char* name;
    } named[] = {
        {-1, "DQ_MENU_COMMAND_NO_PARENT"}, {43, "DQ_FILL_BUFFER_DIGITS"},    {45, "DQ_DEFAULT_COUNTER_BARCODE"},
        {62, "DQ_DEFAULT_SENSOR"},         {65, "DQ_USES_PRINT_BANDS"},      {77, "DQ_NO_INTERSPACING"},
        {81, "DQ_REFUSES_UNLINKED_ADDON"}, {107, "DQ_ADJUST_COPIES"},        {110, "DQ_MAX_COUNTER_STEP"},
        {127, "DQ_SET_LABEL_COUNT"},       {153, "DQ_PRINTER_PAGE_APPLIED"}, {154, "DQ_PRINTER_PAGE_CHANGING"},
    };
    for (const auto& n : named) EXPECT_STREQ(DriverQueryCodeName(n.code), n.name) << n.code;
}

TEST(DriverContract, FlagsComeAsThemselvesOrAsARecordsFirstWord) {
    const std::int32_t record[2] = {5, 9};
    EXPECT_EQ(DriverFlagValue(reinterpret_cast<tg::PtrWord>(record)), 5);
    EXPECT_EQ(DriverFlagValue(1), 1);
    EXPECT_EQ(DriverFlagValue(0), 0);
    EXPECT_FALSE(DriverValueIsRecord(0xFFFF));
    EXPECT_TRUE(DriverValueIsRecord(reinterpret_cast<tg::PtrWord>(record)));
    const DriverCounterRecord counter{3, -2, 1, 1};
    const DriverCounterRecord read = DriverCounterValue(reinterpret_cast<tg::PtrWord>(&counter));
    EXPECT_EQ(read.labelsPerNumber, 3);
    EXPECT_EQ(read.increment, -2);
    EXPECT_EQ(DriverCounterValue(0).increment, 0) << "no record: zeros";
}
