// The service menu: the ports it asks the host for, the port it picks, and
// the commands it sends.
#include <gtest/gtest.h>

#include "job.h"

using namespace vostel_test;

TEST(VostelService, PositionAndCalibrationCommands) {
    EXPECT_EQ(vostel::ServicePositionCommand(15, 80), "\n\np12,0,-12,0,0\n\n");
    EXPECT_EQ(vostel::ServicePositionCommand(-15, 80), "\n\np-12,0,12,0,0\n\n");
    EXPECT_EQ(vostel::ServicePositionCommand(15, 0), "\n\np12,0,-12,0,0\n\n") << "80 dots without a resolution";
    EXPECT_EQ(vostel::ServicePositionCommand(30, 118), "\n\np35,0,-35,0,0\n\n");
    EXPECT_STREQ(vostel::kCalibrateCommand, "\n\nxa\n\n");
}

TEST(VostelService, PositionTexts) {
    struct Case {
        const char* text;
        bool valid;
        int tenths;
    };
    const Case cases[] = {
        {"1.5", true, 15},   {"-1.5", true, -15}, {" -  2.0 ", true, -20}, {"-3.0", true, -30},
        {"3", true, 30},     {"0", true, 0},      {"2.", true, 20},        {"1.55", false, 0},
        {"3.1", false, 0},   {"-3.1", false, 0},  {"", false, 0},          {"-", false, 0},
        {".5", false, 0},    {"1,5", false, 0},   {"1.5x", false, 0},      {"+1", false, 0},
    };
    for (const Case& c : cases) {
        int t = 99;
        EXPECT_EQ(vostel::ParseServicePosition(c.text, &t), c.valid) << c.text;
        if (c.valid) {
            EXPECT_EQ(t, c.tenths) << c.text;
        }
    }
    EXPECT_EQ(vostel::FormatServicePosition(15), "1.5");
    EXPECT_EQ(vostel::FormatServicePosition(-15), "-1.5");
    EXPECT_EQ(vostel::FormatServicePosition(0), "0.0");
}

TEST(VostelService, AsksForTheDriversOwnPortsAndSendsToThem) {
    Job j("TLP-2642");
    Host().slots = {{"ZEBRA", "LPT1"}, {"VOSTEL", "COM2"}, {"roraviv", "LPT3"}};
    j.ui.setPosition = true;
    j.ui.position = 15;
    j.ui.calibrate = true;
    EXPECT_EQ(j.drv.Query(0, DQ_MENU_COMMAND), 1);
    // Asked with the driver's own file name, with and without prefix and extension.
    EXPECT_EQ(Host().askedNames, (std::vector<std::string>{"LVOSTEL", "VOSTEL", "LVOSTEL.D32", "VOSTEL.D32"}));
    EXPECT_EQ(j.ui.services, 1);
    EXPECT_TRUE(j.ui.offered.empty()) << "one port: no choice";
    EXPECT_EQ(j.ui.servicePort, "COM2");
    EXPECT_EQ(j.ui.sent, (std::vector<bool>{true, true}));
    EXPECT_EQ(j.ports.log->bytes["COM2"], "\n\np12,0,-12,0,0\n\n\n\nxa\n\n");
    ASSERT_EQ(j.ports.log->opens.size(), 2u);
    EXPECT_EQ(j.ports.log->opens[0].document, "Service");
    EXPECT_EQ(j.drv.servicePosition(), 15);

    j.ports.log->failOpen = true;
    j.ui.calibrate = false;
    EXPECT_EQ(j.drv.Query(0, DQ_MENU_COMMAND), 1);
    EXPECT_EQ(j.ui.sent.back(), false) << "reported as not sent";
}

TEST(VostelService, SeveralPortsAreOfferedOnceEach) {
    Job j("");
    Host().slots = {{"LVOSTEL", "LPT2"}, {"vostel", "COM1"}, {"VOSTEL.D32", "LPT2"}};
    j.ui.select = "COM1";
    EXPECT_EQ(j.drv.Query(0, DQ_MENU_COMMAND_NO_PARENT), 1);
    EXPECT_EQ(j.ui.offered, (std::vector<std::string>{"COM1", "LPT2"}));
    EXPECT_EQ(j.ui.servicePort, "COM1");
    j.ui.select.clear();
    j.drv.Query(0, DQ_MENU_COMMAND);
    EXPECT_EQ(j.ui.preselected, "COM1") << "the last chosen port comes first";
    j.ui.selectOk = false;
    EXPECT_EQ(j.drv.Query(0, DQ_MENU_COMMAND), 0) << "cancelled";
    EXPECT_EQ(j.ui.services, 2);

    Job same("");
    Host().slots = {{"VOSTEL", "LPT2"}, {"VOSTEL", "LPT2"}};
    EXPECT_EQ(same.drv.Query(0, DQ_MENU_COMMAND), 1);
    EXPECT_TRUE(same.ui.offered.empty()) << "equal ports: no choice";
}
