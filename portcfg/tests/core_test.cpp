// Portmanz's logic without windows: port texts, the command line, driver
// model tables, parameter texts and the setup state over real files.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "command_line.h"
#include "driver_probe.h"
#include "driver_table.h"
#include "oracle.h"
#include "port_text.h"
#include "setup_state.h"

using namespace portmanz;

namespace {

struct PortCase {
    const char* text;
    PortType type;
    const char* name;
    int port;
    const char* share;
    const char* working;
};

const PortCase kPortCases[] = {
    {"com3", kPortSerial, "com3", 0, "", "com3"},
    {"COM12", kPortSerial, "COM12", 0, "", "COM12"},
    {"COM123", kPortOther, "COM123", 0, "", "COM123"},
    {"xCOM4", kPortSerial, "xCOM4", 0, "", "xCOM4"},
    {"LPT1", kPortParallel, "LPT1", 0, "", "LPT1"},
    {"lpt", kPortParallel, "lpt", 0, "", "lpt"},
    {"LPTX9", kPortParallel, "LPTX9", 0, "", "LPTX9"},
    {"IP:h:9100", kPortTcpIp, "h", 9100, "", "IP:h"},
    {"ip:10.0.0.7:6101", kPortTcpIp, "10.0.0.7", 6101, "", "ip:10.0.0.7"},
    {"IP:h:0", kPortOther, "IP:h:0", 0, "", "IP:h:0"},
    {"IP:h:-5", kPortOther, "IP:h:-5", 0, "", "IP:h:-5"},
    {"IP:h:x1", kPortOther, "IP:h:x1", 0, "", "IP:h:x1"},
    {"IP:h", kPortOther, "IP:h", 0, "", "IP:h"},
    {"\\\\srv\\q", kPortShare, "srv", 0, "q", "\\\\srv"},
    {"\\\\srv", kPortOther, "\\\\srv", 0, "", "\\\\srv"},
    {"C:\\labels\\out.prn", kPortOther, "C:\\labels\\out.prn", 0, "", "C:\\labels\\out.prn"},
    {"Zebra on Desk", kPortOther, "Zebra on Desk", 0, "", "Zebra on Desk"},
};

TEST(PortText, ParsePortNameTable) {
    for (const PortCase& c : kPortCases) {
        const ParsedPort p = ParsePortName(c.text);
        EXPECT_EQ(p.type, c.type) << c.text;
        EXPECT_EQ(p.name, c.name) << c.text;
        EXPECT_EQ(p.port, c.port) << c.text;
        EXPECT_EQ(p.share, c.share) << c.text;
        EXPECT_EQ(p.working, c.working) << c.text;
    }
}

TEST(PortText, EntriesNumbersAndBuiltTexts) {
    EXPECT_TRUE(IsComPortEntry("com1"));
    EXPECT_TRUE(IsComPortEntry("COM99"));
    EXPECT_FALSE(IsComPortEntry("COM"));
    EXPECT_FALSE(IsComPortEntry("COM1X"));
    EXPECT_FALSE(IsComPortEntry("COM100"));
    EXPECT_TRUE(IsLptPortEntry("lpt"));
    EXPECT_FALSE(IsLptPortEntry("LP"));
    int v = 0;
    EXPECT_TRUE(ReadPortNumber("9100", v));
    EXPECT_EQ(v, 9100);
    EXPECT_TRUE(ReadPortNumber("-12 rest", v));
    EXPECT_EQ(v, -12);
    EXPECT_FALSE(ReadPortNumber("", v));
    EXPECT_FALSE(ReadPortNumber("-", v));
    EXPECT_FALSE(ReadPortNumber("91a", v));
    EXPECT_FALSE(ReadPortNumber("99999999999", v));
    EXPECT_EQ(BuildTcpIpPort("h", 9100), "ip:h:9100");
    EXPECT_EQ(BuildSharePort("srv", "q"), "\\\\srv\\q");
    EXPECT_EQ(LocalPortEntry(kPortSerial, 7), "COM7");
    EXPECT_EQ(LocalPortEntry(kPortParallel, 99), "LPT99");
    EXPECT_EQ(WithoutPortMarker(kPortTcpIp, "iP:host"), "host");
    EXPECT_EQ(WithoutPortMarker(kPortShare, "\\\\srv"), "srv");
    EXPECT_EQ(WithoutPortMarker(kPortOther, "IP:x"), "IP:x");
}

struct ArgCase {
    const char* line;
    const char* setupFile;
    bool oldFormat;
};

TEST(CommandLine, SetupFileAndOptions) {
    const ArgCase cases[] = {
        {"", "", false},
        {"C:\\prog\\TAGDESK.CFG -l", "C:\\prog\\TAGDESK.CFG", false},
        {"C:\\My Files\\ports.cfg -L", "C:\\My Files\\ports.cfg", false},
        {"-o ports", "", true},  // an option runs to the next " -"
        {"ports -O -8 -Slog.txt", "ports", true},
        {"\"C:\\a b\\c.cfg\" -l", "C:\\a b\\c.cfg", false},
        {"  x.cfg   ", "x.cfg", false},
    };
    for (const ArgCase& c : cases) {
        const CommandLine l = ParseCommandLine(c.line);
        EXPECT_EQ(l.setupFile, c.setupFile) << c.line;
        EXPECT_EQ(l.oldFormat, c.oldFormat) << c.line;
    }
}

TEST(CommandLine, QuotedEscapes) {
    const char* p = "\"a\\\"b\\\\c\\nd\\te\\x41\\xZZf\\qg\" next";
    std::string arg;
    ASSERT_TRUE(NextCommandLineArgument(p, arg));
    EXPECT_EQ(arg, "a\"b\\c\nd\teAZZf\\qg");
    ASSERT_TRUE(NextCommandLineArgument(p, arg));
    EXPECT_EQ(arg, "next");
    EXPECT_FALSE(NextCommandLineArgument(p, arg));
}

TEST(ModelTable, PrefixesThenParameters) {
    const char* const kormin[] = {"__90", "__140xi", "m", "zpl", "__odd", "", "after"};
    ModelOffer o = SplitModelTable(ReadModelTable(kormin));
    EXPECT_TRUE(o.hasPrefixes);
    EXPECT_EQ(o.prefixes, (std::vector<std::string>{"90", "140xi"}));
    EXPECT_EQ(o.parameters, (std::vector<std::string>{"m", "zpl", "odd"}));

    const char* const tlp[] = {"__TLP-2642", "__TLP-2742", "ct1", ""};
    o = SplitModelTable(ReadModelTable(tlp));
    EXPECT_TRUE(o.hasPrefixes);
    EXPECT_EQ(o.prefixes, (std::vector<std::string>{"TLP-2642", "TLP-2742"}));
    EXPECT_EQ(o.parameters, (std::vector<std::string>{"ct1"}));

    const char* const plain[] = {"FLASH", "__DB", ""};
    o = SplitModelTable(ReadModelTable(plain));
    EXPECT_FALSE(o.hasPrefixes);
    EXPECT_TRUE(o.prefixes.empty());
    EXPECT_EQ(o.parameters, (std::vector<std::string>{"FLASH", "DB"}));
    EXPECT_TRUE(ReadModelTable(nullptr).empty());
}

TEST(ParameterText, ComposeAppendAndSplit) {
    EXPECT_EQ(ComposeParameterText("", "m zpl"), "m zpl");
    EXPECT_EQ(ComposeParameterText("140xi", ""), "140xi");
    EXPECT_EQ(ComposeParameterText("140xi", "m"), "140xi m");

    std::string box;
    EXPECT_TRUE(AppendParameterEntry("140xi", box, "m"));
    EXPECT_EQ(box, "m");
    EXPECT_TRUE(AppendParameterEntry("140xi", box, "zpl"));
    EXPECT_EQ(box, "m zpl");
    EXPECT_FALSE(AppendParameterEntry("140xi", box, ""));
    // The slot keeps 100 characters, prefix included.
    std::string full(92, 'a');
    EXPECT_TRUE(AppendParameterEntry("140xi", full, "b"));  // 5 + 1 + 94 = 100
    EXPECT_EQ(full.size(), 94u);
    EXPECT_FALSE(AppendParameterEntry("140xi", full, "c"));
    EXPECT_EQ(full.size(), 94u);

    std::string prefix, rest;
    SplitParameterText("140XI   m zpl", {"90", "140xi"}, prefix, rest);
    EXPECT_EQ(prefix, "140xi");
    EXPECT_EQ(rest, "m zpl");
    // A first word the list does not offer stays in the text.
    SplitParameterText("lost m", {"90"}, prefix, rest);
    EXPECT_EQ(prefix, "");
    EXPECT_EQ(rest, "lost m");
    SplitParameterText("m zpl", {}, prefix, rest);
    EXPECT_EQ(rest, "m zpl");
}

TEST(ParameterText, CharacterTableField) {
    EXPECT_EQ(ReadCharTableField("12"), 12);
    EXPECT_EQ(ReadCharTableField("20"), 20);
    EXPECT_EQ(ReadCharTableField("25"), 0);
    EXPECT_EQ(ReadCharTableField(""), 0);
    EXPECT_EQ(ReadCharTableField("1x"), 0);
}

TEST(Language, FileNameCodeAndServiceAnswer) {
    EXPECT_EQ(LanguageFilePath("C:\\PROG\\", "eng.lng"), "C:\\PROG\\cfgeng32.lng");
    EXPECT_EQ(LanguageFilePath("C:\\PROG\\", ""), "C:\\PROG\\cfg32.lng");
    EXPECT_EQ(LanguageCode("C:\\x\\dut.lng"), "dut.lng");
    EXPECT_EQ(LanguageCode("D:fre.lng"), "fre.lng");
    EXPECT_EQ(LanguageChars("eng.lng"), 'e' + 'n' * 256);
    EXPECT_EQ(LanguageChars("x"), 'x');
    EXPECT_EQ(LanguageChars(""), 0);
}

// ---- The setup state over files written here.

using Bytes = std::vector<std::uint8_t>;

Bytes ReadBytes(const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), {});
}
void WriteBytes(const std::string& p, const Bytes& b) {
    std::ofstream f(p, std::ios::binary);
    f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

class State : public ::testing::Test {
protected:
    void SetUp() override {
        dir = tgtest::TempDir("portmanz_state");
        tg::SetConfigHashIterations(1000);
    }
    void TearDown() override { tg::SetConfigHashIterations(0); }
    std::string dir;
};

TEST_F(State, APlainSaveFollowsTheOptionAndAShorterLayoutNamesItsLoss) {
    SetupState s;
    EXPECT_EQ(s.PlainSaveLayout(), tg::ConfigLayoutId::L5);
    s.oldFormat = true;
    EXPECT_EQ(s.PlainSaveLayout(), tg::ConfigLayoutId::L2);
    s.oldFormat = false;

    s.SetPort(0, "COM1");
    s.SetAlias(1, "Dock");
    s.SetPort(2, std::string(17, 'p'));
    s.SetParams(3, std::string(21, 'q'));
    s.SetCharTable(4, 3);
    s.SetDriver(9, "LKORMIN");
    s.SetAlias(31, "Last");
    struct Case {
        tg::ConfigLayoutId layout;
        std::vector<int> slots, aliases, cut;
    } cases[] = {
        {tg::ConfigLayoutId::L2, {5, 10, 32}, {2}, {3, 4}},
        {tg::ConfigLayoutId::L3, {10, 32}, {2}, {3}},
        {tg::ConfigLayoutId::L4, {32}, {2}, {}},
        {tg::ConfigLayoutId::L5, {}, {}, {}},
    };
    for (const Case& c : cases) {
        const LayoutLoss loss = s.LossIn(c.layout);
        EXPECT_EQ(loss.slots, c.slots) << static_cast<int>(c.layout);
        EXPECT_EQ(loss.aliases, c.aliases) << static_cast<int>(c.layout);
        EXPECT_EQ(loss.cutTexts, c.cut) << static_cast<int>(c.layout);
        EXPECT_EQ(loss.Any(), !c.slots.empty()) << static_cast<int>(c.layout);
    }

    // What a shorter layout left out still counts as unsaved; a plain
    // Save afterwards writes the whole table.
    s.setupFile = dir + "\\short";
    ASSERT_EQ(s.Save(tg::ConfigLayoutId::L3), 1);
    EXPECT_EQ(ReadBytes(dir + "\\short.CFG").size(), 2048u);
    EXPECT_TRUE(s.IsSetupChanged());
    EXPECT_EQ(s.Slot(31).alias, "Last");
    ASSERT_EQ(s.Save(), 1);
    EXPECT_EQ(ReadBytes(dir + "\\short.CFG").size(), tg::kConfigSize);
    EXPECT_FALSE(s.IsSetupChanged());
    // A shorter layout that loses nothing leaves nothing unsaved.
    SetupState small;
    small.setupFile = dir + "\\small";
    small.SetPort(0, "COM1");
    ASSERT_EQ(small.Save(tg::ConfigLayoutId::L2), 1);
    EXPECT_FALSE(small.IsSetupChanged());
}

TEST_F(State, EditsSaveAndCountAsChanges) {
    SetupState s;
    s.setupFile = dir + "\\ports";
    EXPECT_EQ(s.Load(), tg::kConfigMissing);
    EXPECT_FALSE(s.IsSetupChanged());
    s.SetPort(2, "ip:127.0.0.1:9100");
    s.SetDriver(2, "lkormin");
    s.SetParams(2, "140xi m");
    s.SetCharTable(2, 4);
    s.SetAlias(2, "Dispatch");
    EXPECT_TRUE(s.IsSetupChanged());
    ASSERT_EQ(s.Save(), 1);
    EXPECT_FALSE(s.IsSetupChanged());
    EXPECT_EQ(ReadBytes(dir + "\\ports.CFG").size(), tg::kConfigSize);

    tg::ConfigRecord back;
    ASSERT_EQ(tg::ReadConfigFile(dir + "\\ports.CFG", back), tg::kConfigOk);
    const tg::PrinterSlot slot = tg::GetPrinterSlot(back, 2);
    EXPECT_EQ(slot.device, "IP:127.0.0.1:9100");
    EXPECT_EQ(slot.driverName, "LKORMIN");
    EXPECT_EQ(slot.params, "140xi m");
    EXPECT_EQ(slot.charTable, 4);
    EXPECT_EQ(slot.alias, "Dispatch");

    // A new driver clears the parameters; texts keep what the slot stores.
    s.SetDriver(2, "lvostel");
    EXPECT_EQ(s.Slot(2).params, "");
    s.SetPort(2, std::string(120, 'p'));
    EXPECT_EQ(s.Slot(2).device.size(), static_cast<std::size_t>(kStoredPortChars));
}

TEST_F(State, AFailedSaveKeepsTheChangesUnsaved) {
    SetupState s;
    s.setupFile = dir + "\\no such folder\\ports";
    s.Load();
    s.SetPort(0, "COM1");
    EXPECT_EQ(s.Save(), 0);
    EXPECT_TRUE(s.IsSetupChanged());
    s.setupFile.clear();
    EXPECT_EQ(s.Save(), kSaveNothing);
}

TEST_F(State, ADamagedFileLeavesAnEmptyTable) {
    tg::ConfigRecord rec{};
    std::strcpy(rec.device[0], "COM1");
    std::strcpy(rec.driver[0].name, "LKORMIN");
    Bytes file = tg::ConfigToFileBytes(rec, tg::ConfigLayoutId::L5);
    file[100] ^= 1;
    WriteBytes(dir + "\\bad.CFG", file);
    SetupState s;
    s.setupFile = dir + "\\bad.CFG";
    EXPECT_EQ(s.Load(), tg::kConfigBadChecksum);
    EXPECT_EQ(s.Slot(0).device, "");
    EXPECT_FALSE(s.IsSetupChanged());
}

TEST_F(State, TheEditPasswordLocksUntilGiven) {
    tg::ConfigRecord rec{};
    ASSERT_TRUE(tg::ConfigSetPassword(rec, tg::ConfigPassword::Edit, "ports"));
    ASSERT_EQ(tg::WriteConfigFile(dir + "\\locked.CFG", rec), 1);
    SetupState s;
    s.setupFile = dir + "\\locked";
    ASSERT_EQ(s.Load(), tg::kConfigOk);
    EXPECT_TRUE(s.HasEditPassword());
    EXPECT_FALSE(s.Unlocked());
    EXPECT_FALSE(s.Unlock("wrong"));
    EXPECT_FALSE(s.Unlocked());
    EXPECT_TRUE(s.Unlock("PORTS"));
    EXPECT_TRUE(s.Unlocked());
    // Loading again locks again.
    ASSERT_EQ(s.Load(), tg::kConfigOk);
    EXPECT_FALSE(s.Unlocked());
}

// ---- Driver files of a folder.

TEST(DriverFiles, OnlyPlainD32FilesThatFitASlot) {
    const std::string dir = tgtest::TempDir("portmanz_driverfiles");
    for (const char* name : {"LKORMIN.D32", "lzpl.d32", "LTOOLONGDRIVERNAME.D32", "NOTE.TXT", "LX.D32X"})
        WriteBytes(dir + "\\" + name, Bytes{1});
    CreateDirectoryA((dir + "\\LDIR.D32").c_str(), nullptr);
    EXPECT_EQ(FindDriverFiles(dir + "\\"), (std::vector<std::string>{"LKORMIN", "lzpl"}));

    EXPECT_EQ(DriverFilePath(dir + "\\", "lkormin"), dir + "\\LKORMIN.D32");
    EXPECT_EQ(DriverFilePath(dir + "\\", "KORMIN"), dir + "\\LKORMIN.D32");
    EXPECT_EQ(DriverFilePath(dir + "\\", "LNONE"), "");
    // Names that would leave the folder are no driver names.
    WriteBytes(dir + "\\..\\LOUTSIDE.D32", Bytes{1});
    EXPECT_EQ(DriverFilePath(dir + "\\", "..\\LOUTSIDE"), "");
    EXPECT_EQ(DriverFilePath(dir + "\\", "C:LKORMIN"), "");
    EXPECT_EQ(DriverFilePath(dir + "\\", ""), "");
    DeleteFileA((dir + "\\..\\LOUTSIDE.D32").c_str());

    // A file that is no library is simply unusable.
    DriverProbe probe(dir + "\\LKORMIN.D32");
    EXPECT_FALSE(probe.Usable());
    std::vector<std::string> words;
    EXPECT_FALSE(probe.ModelTable(words));
}

}  // namespace
