#include <gtest/gtest.h>

#include "tg_channel.h"

using namespace tgchan;

TEST(PortNames, Grammar) {
    enum Kind { Ip, Com, Dev, File };
    struct Case { const char* name; Kind kind; const char* host; int port; } cases[] = {
        {"ip:host:9100", Ip, "host", 9100},   {"IP:host:9100", Ip, "host", 9100},
        {"Ip:10.1.2.3:6101", Ip, "10.1.2.3", 6101}, {"IP:printer", Ip, "printer", 0},
        {"IP:printer:", Ip, "printer", 0},    {"IP:host:91a", File, "", 0},
        {"IPX:host:9100", File, "", 0},        {"COM1", Com, "", 0},
        {"com4", Com, "", 0},                  {"COM10", File, "", 0},
        {"COMX", File, "", 0},                 {"LPT12", Dev, "", 0},
        {"lpt1", Dev, "", 0},                  {"USB1", Dev, "", 0},
        {"LPT123", File, "", 0},               {"LPT1:", File, "", 0},
        {"C:\\OUT\\BOX.PRN", File, "", 0},
    };
    for (const auto& c : cases) {
        std::string host;
        int port = -1;
        const bool ip = ParseIpPortName(c.name, &host, &port);
        const Kind kind = ip ? Ip : IsComPortName(c.name) ? Com : IsLptOrUsbPortName(c.name) ? Dev : File;
        EXPECT_EQ(kind, c.kind) << c.name;
        if (ip) {
            EXPECT_EQ(host, c.host) << c.name;
            EXPECT_EQ(port, c.port) << c.name;
        }
    }
}

TEST(PortNames, SerialSettingsText) {
    struct Case { const char* text; bool ok; int settings; int flow; } cases[] = {
        {"9600,n,8,1,X", true, 7 * 32 + 0 + 0 + 3, 1},
        {"128000,E,7,2", true, 12 * 32 + 3 * 8 + 4 + 2, 0},
        {" 19200 , o , 8 , 2 ,P", true, 8 * 32 + 8 + 4 + 3, 2},
        {"110,N,7,1,Q", true, 0 + 0 + 0 + 2, 0},
        {"115200,n,8,1", true, 11 * 32 + 3, 0},
        {"9601,n,8,1", false, 0, 0},
        {"9600,x,8,1", false, 0, 0},
        {"9600,n,9,1", false, 0, 0},
        {"9600,n,8,3", false, 0, 0},
        {"xyz", false, 0, 0},
    };
    for (const auto& c : cases) {
        int settings = -1, flow = -1;
        EXPECT_EQ(ParseComSettings(c.text, &settings, &flow), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(settings, c.settings) << c.text;
            EXPECT_EQ(flow, c.flow) << c.text;
        }
    }
}

TEST(PortNames, PathParts) {
    EXPECT_STREQ(PathFileName("C:\\OUT\\BOX.PRN"), "BOX.PRN");
    EXPECT_STREQ(PathFileName("C:BOX.PRN"), "BOX.PRN");
    EXPECT_STREQ(PathFileName("BOX"), "BOX");
    EXPECT_EQ(StripFolderAndExtension("D:\\LABELS\\BOX.V2.LBL"), "BOX.V2");
    EXPECT_EQ(StripFolderAndExtension("BOX"), "BOX");
}
