// Option strings, the model table and the answers that follow from them.
#include <gtest/gtest.h>

#include "epl_options.h"
#include "job.h"

using vostel::Options;
using vostel::ParseEplOptions;

TEST(VostelOptions, ModelTable) {
    struct Case {
        const char* text;
        int model, series, dots, widthTenths, lengthTenths, memory;
        bool clock, family2844, formVariables;
    };
    const Case cases[] = {
        {"", 0, 0, 80, 1080, 2540, 119, false, false, false},
        {"2\"", 0, 0, 80, 599, 2540, 119, false, false, false},
        {"TLP-2642", 1, 0, 80, 1040, 6090, 119, true, false, false},
        {"zebra-tlp2844", 1, 0, 80, 1040, 6090, 119, true, true, true},
        {"TLP-3842", 2, 0, 118, 1040, 2760, 119, true, true, true},
        {"LP-3842", 3, 0, 118, 1040, 2760, 119, true, true, false},
        {"LP-2622", 4, 0, 80, 560, 5610, 119, true, false, false},
        {"LP-2122", 5, 0, 80, 560, 1016, 119, true, false, false},
        {"TRANSPORT", 7, 0, 80, 1040, 6000, 119, false, false, false},
        {"LP-2242 2\"", 8, 0, 80, 599, 2540, 119, false, false, false},
        {"LP-2242", 8, 0, 80, 1080, 2540, 119, false, false, false},
        {"TLP-2642 2\"", 1, 0, 80, 1040, 6090, 119, true, false, false},
        {"LP-2844", 9, 0, 80, 1040, 6090, 119, true, true, false},
        {"TLP-2046", 11, 0, 80, 1040, 6000, 119, true, false, false},
        {"QB-440 M300", 12, 2, 80, 1040, 8890, 482, false, false, false},
        {"qb-450 cut", 13, 2, 120, 1270, 9950, 1000, false, false, false},
        {"QB-485", 15, 2, 118, 2030, 6613, 2000, false, false, false},
        {"QB-440V", 17, 2, 80, 1040, 8890, 482, false, false, false},
        {"ECLIPSE", 18, 0, 80, 1040, 6000, 119, true, false, false},
        {"STRATA", 19, 0, 80, 2160, 2790, 482, false, false, false},
        {"STRATA M200", 19, 0, 80, 2160, 2790, 245, false, false, false},
        {"SRP-770 C", 20, 0, 80, 1040, 1520, 119, false, false, false},
        {"AP2.4 +", 22, 1, 80, 1010, 6000, 119, true, false, false},
        {"TLP-2844 NC", 1, 0, 80, 1040, 6090, 119, false, true, true},
        {"C TLP-2642 DG", 1, 0, 80, 1040, 6090, 119, true, false, true},
        {"M200 TRANSPORT", 7, 0, 80, 1040, 6000, 245, false, false, false},
        {"TRANSPORT M200", 7, 0, 80, 1040, 6000, 119, false, false, false},
        {"M100", 0, 0, 80, 1080, 2540, 119, false, false, false},
        {"M300", 0, 0, 80, 1080, 2540, 364, false, false, false},
        {"M999", 0, 0, 80, 1080, 2540, 482, false, false, false},
        {"CLOCK", 0, 0, 80, 1080, 2540, 119, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Options o;
        ParseEplOptions(c.text, o);
        EXPECT_EQ(o.model, c.model);
        EXPECT_EQ(o.series, c.series);
        EXPECT_EQ(o.dotsPer10mm, c.dots);
        EXPECT_EQ(o.maxWidthDots, MulDiv(c.widthTenths, c.dots, 100));
        EXPECT_EQ(o.maxLengthDots, MulDiv(c.lengthTenths, c.dots, 100));
        EXPECT_EQ(o.memoryKb, c.memory);
        EXPECT_EQ(o.clock, c.clock);
        EXPECT_EQ(o.family2844, c.family2844);
        EXPECT_EQ(o.formVariables, c.formVariables);
    }
}

TEST(VostelOptions, FlagWords) {
    Options o;
    ParseEplOptions("CUT T D BF FM NS NM ND BW NV VP123 N049 E1,0,2,0,3 v1,2,0,1,1 VPX", o);
    EXPECT_TRUE(o.cutter && o.tearOff && o.directThermal && o.backfeed && o.flash && o.noSensor && o.noMemory &&
                o.noDownload && o.dither && o.noVariable);
    EXPECT_EQ(o.verticalPitch, 123);
    EXPECT_EQ(o.country, 49);
    EXPECT_EQ(o.verifierE, "E1,0,2,0,3");
    EXPECT_EQ(o.verifierV, "VPX") << "a later V word replaces the earlier";
    ParseEplOptions("", o);
    EXPECT_FALSE(o.cutter);
    EXPECT_EQ(o.country, 1) << "every parse starts from the defaults";
}

TEST(VostelOptions, RangesAndModelNumbers) {
    struct Case {
        const char* text;
        int speed, density, n63, n64, sensors;
    };
    const Case cases[] = {
        {"", 0x0300, 0x0F00, 0, 15, 1},
        {"+", 0x0200, 0x0700, 0, 7, 0},
        {"TLP-2642", 0x0300, 0x0F00, 0, 7, 1},
        {"TLP-2642 NS", 0x0300, 0x0F00, 0, 7, 0},
        {"LP-2122", 0x0300, 0x0700, 0, 7, 1},
        {"TLP-2046", 0x0602, 0x0F00, 2, 7, 1},
        {"QB-440", 0x0300, 0x0F00, 1, 7, 0},
        {"QB-450V", 0x0300, 0x1400, 6, 10, 0},
        {"QB-485", 0x0300, 0x1400, 4, 10, 0},
        {"ECLIPSE", 0x0200, 0x0F00, 2, 7, 1},
        {"SRP-770", 0x0401, 0x1501, 0, 11, 1},
        {"AP2.4", 0x0300, 0x0F00, 0, 7, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        vostel_test::Job j(c.text);
        EXPECT_EQ(j.drv.Query(0, DQ_SPEED_RANGE), c.speed);
        EXPECT_EQ(j.drv.Query(0, DQ_DENSITY_RANGE), c.density);
        EXPECT_EQ(j.drv.Query(0, DQ_MODEL_CLASS), c.n63);
        EXPECT_EQ(j.drv.Query(0, DQ_MODEL_LEVEL), c.n64);
        EXPECT_EQ(j.drv.Query(0, DQ_TEXT_FONT_QUERY), c.n64);
        EXPECT_EQ(j.drv.Query(0, DQ_SENSOR_MAX), c.sensors);
    }
}

TEST(VostelOptions, SpeedCommandByModel) {
    struct Case {
        const char* text;
        int speeds[4];  // for speed bytes 1..4
    };
    const Case cases[] = {
        {"", {0, 1, 2, 2}},        {"+", {1, 2, 2, 2}},        {"TLP-2642", {0, 1, 2, 3}},
        {"QB-440", {3, 6, 10, 3}}, {"QB-450", {3, 5, 8, 3}},   {"ECLIPSE", {2, 4, 2, 2}},
        {"TLP-2046", {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        Options o;
        ParseEplOptions(c.text, o);
        for (int s = 1; s <= 4; ++s) EXPECT_EQ(vostel::EplSpeedCommand(o, s), c.speeds[s - 1]) << c.text << " " << s;
    }
}

TEST(VostelOptions, ModelListForPortConfiguration) {
    const char* const* list = vostel::EplModelList();
    int n = 0;
    while (list[n]) {
        EXPECT_EQ(std::string(list[n]).rfind("__", 0), 0u) << list[n];
        // Every listed name selects a model.
        Options o;
        ParseEplOptions(list[n] + 2, o);
        EXPECT_NE(o.model, 0) << list[n];
        ++n;
    }
    EXPECT_EQ(n, 28);
    EXPECT_STREQ(list[0], "__TLP-2642");
    EXPECT_STREQ(list[27], "__AP2.4");
}
