// The print log lines.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "null_shell_ports.h"
#include "oracle.h"
#include "tg_app_state.h"
#include "tg_clock.h"
#include "tg_print_log.h"
#include "tg_settings.h"

namespace {

// Compares the print log's text byte for byte for starts, stops, print jobs and field data. The
// fixture resets the program state, points the log at a file in a temporary directory and installs
// a fixed clock and a fake field list, so the expected stamp is 2026-03-07,08:05:09 throughout.
// What gets logged depends on flags in tg::Options(), so a test sets these first, then calls
// LogStartStop or LogPrint and reads the file. Clock and field list are registered by address and
// have to be unregistered before the fixture is destroyed.
tg::LocalDateTime StampTime() {
    tg::LocalDateTime t;
    t.year = 2026;
    t.month = 3;
    t.day = 7;
    t.hour = 8;
    t.minute = 5;
    t.second = 9;
    return t;
}

// Eight slots cover the choice of logged fields; 1 to 5 appear in the log and 0, 6 and 7 do not.
// Slots 0 and 1 share a kind and differ in the marker, while slot 6 has both marker and attribute
// and is still left out for its kind. Slot 3 has no name and is logged by its index, as <3>.
std::vector<tg::LogFieldInfo> Fields() {
    std::vector<tg::LogFieldInfo> f(8);
    auto set = [&](int i, int kind, char marker, std::uint8_t attr, const char* name, const char* value) {
        f[i].inUse = true;
        f[i].kind = kind;
        f[i].sourceMarker = marker;
        f[i].attributes = attr;
        f[i].name = name;
        f[i].value = value;
    };
    set(0, 1, ' ', 0, "fixed", "not logged");
    set(1, 1, '!', 0, "typed", "ABC  ");          // trailing blanks dropped
    set(2, 2, ' ', 0x08, "bar", "12345");
    set(3, 1, '!', 0, "", "no name");
    set(4, 3, ' ', 0, "count", "0007");
    set(5, 6, ' ', 0, "cbar", "99");
    set(6, 7, '!', 0x08, "multi", "skipped kind");
    set(7, 3, ' ', 0, "off", "disabled");
    // Slot 7 has the same kind, marker and attributes as the logged slot 4, so only this flag can
    // keep it out.
    f[7].printDisabled = true;
    return f;
}

struct FakeFields : tgtest_shell::NullLogFieldSource {
    // The leading colons are needed: inside the struct the plain name finds the member function,
    // which returns this very list.
    std::vector<tg::LogFieldInfo> list = ::Fields();
    std::vector<tg::LogFieldInfo> Fields() override { return list; }
};

// A file that cannot be opened reads as empty text, so a log that was not created compares equal
// to "".
std::string ReadText(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

class PrintLog : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to come first, since it would wipe the directory and file name set below. It also
        // clears the flags an earlier test switched on.
        tg::ResetProgramState();
        dir = tgtest::TempDir("shell_printlog");
        std::snprintf(tg::Program().programDir, 260, "%s", dir.c_str());
        std::snprintf(tg::Options().logFile, 260, "%s", "print.log");   // bare name: program directory
        path = dir + "\\print.log";
        // The log appends, so lines left from an earlier test would show up in the comparison.
        DeleteFileA(path.c_str());
        tg::SetClock(&clock);
        tg::SetLogFieldSource(&fields);
    }
    void TearDown() override {
        tg::SetClock(nullptr);
        tg::SetLogFieldSource(nullptr);
    }
    tg::FixedClock clock{StampTime()};
    FakeFields fields;
    std::string dir, path;
};

TEST_F(PrintLog, StartAndStopLines) {
    tg::LogStartStop(1);
    EXPECT_EQ(ReadText(path), "");   // flag not set
    tg::Options().logStart = 1;
    tg::Options().logStop = 1;
    tg::LogStartStop(1);
    tg::LogStartStop(0);
    EXPECT_EQ(ReadText(path), "Start,2026-03-07,08:05:09\r\nStop,2026-03-07,08:05:09\r\n");
}

TEST_F(PrintLog, PrintLineWithAndWithoutPrinter) {
    tg::Options().logPrint = 1;
    // The first argument is written last: 3 follows 10 and 20. The label path is cut to its file
    // name, and driver and port are left out until logPrinter is set.
    tg::LogPrint(3, "C:\\labels\\box.lbl", "LZPL.DLL", "IP:10.0.0.1:9100", 10, 20);
    tg::Options().logPrinter = 1;
    // The driver is logged with the ending .D32, although only "LEPL" was passed.
    tg::LogPrint(1, "box.lbl", "LEPL", "COM1", 0, 5);
    EXPECT_EQ(ReadText(path),
              "Print,2026-03-07,08:05:09,box.lbl,10,20,3\r\n"
              "Print,2026-03-07,08:05:09,box.lbl,0,5,1,LEPL.D32,COM1\r\n");
}

TEST_F(PrintLog, FieldDataLines) {
    tg::Options().logPrint = 1;
    tg::Options().logVarFields = 1;
    tg::LogPrint(1, "a.lbl", "LZPL", "LPT1", 1, 1);
    EXPECT_EQ(ReadText(path),
              "Print,2026-03-07,08:05:09,a.lbl,1,1,1\r\n"
              "FieldData,2026-03-07,08:05:09,typed,\"ABC\"\r\n"
              "FieldData,2026-03-07,08:05:09,bar,\"12345\"\r\n"
              "FieldData,2026-03-07,08:05:09,<3>,\"no name\"\r\n"
              "FieldData,2026-03-07,08:05:09,count,\"0007\"\r\n"
              "FieldData,2026-03-07,08:05:09,cbar,\"99\"\r\n");
}

// Values, and names and paths that hold a separator or a quote, are CSV
// fields: quoted, their quotes doubled; a plain name stays unquoted.
TEST_F(PrintLog, ValuesAndNamesAreCsvFields) {
    // Both entries are copies of slot 1, which is known to be logged, so only name and value vary
    // here.
    fields.list = {fields.list[1], fields.list[1]};  // typed texts, logged
    fields.list[0].name = "lot,no";
    fields.list[0].value = "say \"hi\", then";
    fields.list[1].name = "plain";
    // The value is quote, comma, quote. Each quote is doubled and the whole is put in quotes,
    // which gives the three quotes on either side of the comma in the expected line.
    fields.list[1].value = "\",\"";
    tg::Options().logPrint = tg::Options().logPrinter = tg::Options().logVarFields = 1;
    tg::LogPrint(2, "C:\\labels\\a,b.lbl", "LZPL", "C:\\out\\x,\"y.prn", 1, 2);
    EXPECT_EQ(ReadText(path),
              "Print,2026-03-07,08:05:09,\"a,b.lbl\",1,2,2,LZPL.D32,\"C:\\out\\x,\"\"y.prn\"\r\n"
              "FieldData,2026-03-07,08:05:09,\"lot,no\",\"say \"\"hi\"\", then\"\r\n"
              "FieldData,2026-03-07,08:05:09,plain,\"\"\",\"\"\"\r\n");
}

TEST_F(PrintLog, NothingWithoutAFileName) {
    // An empty file name outweighs the flags: no file is created even though they are set.
    tg::Options().logFile[0] = 0;
    tg::Options().logStart = tg::Options().logPrint = tg::Options().logVarFields = 1;
    tg::LogStartStop(1);
    tg::LogPrint(1, "a.lbl", "x", "y", 1, 1);
    EXPECT_EQ(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(PrintLog, FullPathAndAppending) {
    std::string other = dir + "\\sub.log";
    // The unnamed stream is closed at the end of this statement, so the old line is on disk before
    // the log opens the file.
    std::ofstream(other, std::ios::binary) << "old\r\n";
    std::snprintf(tg::Options().logFile, 260, "%s", other.c_str());
    tg::Options().logStop = 1;
    tg::LogStartStop(0);
    EXPECT_EQ(ReadText(other), "old\r\nStop,2026-03-07,08:05:09\r\n");
}

}  // namespace
