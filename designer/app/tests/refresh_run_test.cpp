// Tagdesk.exe brings a label's variable fields up to date when it reads the
// label: a field built from a field with a date macro, and a counter that
// follows a field, measured in a printer font by the recording driver; the
// texts it is asked to measure are the refreshed values. A text copied from
// a Code 128 barcode loses the barcode's function bytes when the options
// ask for it, and the label's sizes go to the driver as it is read; its own
// printer becomes the bound driver, and an older text takes the driver's
// white as its background.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "program_folder.h"
#include "tg_label_doc.h"
#include "tg_model.h"
#include "tg_shell_res.h"
#include "ui_driver.h"

namespace tgtest_app {
namespace {

constexpr int kLongWait = 30000;
constexpr int kMessageBoxText = 0xFFFF;  // the text item of a message box
constexpr std::uint8_t kColourValid = 0x08;  // of a text's attributes
constexpr int kGs1_128 = 113;
constexpr std::uint8_t kAiCheckDigits = 0x02;  // of a GS1-128 barcode's options
constexpr unsigned char kFnc1 = 170;

// A Code 128 barcode BC whose value holds function bytes, and COPY, a text
// in printer font 1 that takes BC's value.
bool WriteCode128CopyLabel(const std::string& path, const char* barcodeValue) {
    return WriteLabelOf(path, [&] {
        tg::KindData bc{};
        std::memcpy(bc.common.name, "BC", 2);
        std::strcpy(bc.barcode.value, barcodeValue);
        bc.barcode.marker = ' ';
        bc.barcode.barType = 108;
        tg::AddField(50, 50, 400, 150, &bc, tg::kKindBarcode, 0, 0, 0, 0);
        tg::KindData copy = PrinterFontText("COPY", "old", '"', "********");
        tg::SetFieldSourceName(tg::kKindText, copy, "BC", 1);
        tg::AddField(50, 200, 400, 300, &copy, tg::kKindText, 0, 0, 0, 0);
    });
}

// What Tagdesk.exe showed and told its driver, started on a label, once its
// start-up was done (its first paint too).
struct Opened {
    std::string log, caption;
    bool boxShown = false;
};

Opened OpenLabel(const std::string& dir, const std::string& label) {
    Opened opened;
    tgui::Process program;
    if (!tgui::Start(program, dir + "\\Tagdesk.exe", "\"" + label + "\"", dir)) return opened;
    HWND main = tgui::WaitForWindow(program.Id(), "Tagmaro32", "", kLongWait);
    if (!main) return opened;
    tgui::Send(main, WM_NULL, 0, 0);
    opened.log = ReadText(dir + "\\driver.log");
    opened.caption = tgui::TextOf(main);
    opened.boxShown = tgui::WaitForDialogWithItem(program.Id(), kMessageBoxText, 0) != nullptr;
    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.Wait(kLongWait), 0u);
    return opened;
}

std::string LogOfOpening(const std::string& dir, const std::string& label) { return OpenLabel(dir, label).log; }

// The fields of the label once Tagdesk.exe (its driver with those colours
// when given) has read it and saved it again.
std::vector<tg::FieldRecord> FieldsSavedByTagdesk(const std::string& dir, const std::string& label,
                                                  const char* colours = nullptr) {
    if (colours) SetEnvironmentVariableA("TAGMARO_TESTDRV_COLOURS", colours);
    tgui::Process program;
    const bool started = tgui::Start(program, dir + "\\Tagdesk.exe", "\"" + label + "\"", dir);
    SetEnvironmentVariableA("TAGMARO_TESTDRV_COLOURS", nullptr);
    HWND main = started ? tgui::WaitForWindow(program.Id(), "Tagmaro32", "", kLongWait) : nullptr;
    if (!main) return {};
    tgui::Send(main, WM_COMMAND, CMD_SAVE, 0);
    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.Wait(kLongWait), 0u);
    return UsedFieldsOf(label);
}

TEST(TagdeskRefresh, ALabelReadFromTheCommandLineHasItsVariableFieldsRefreshed) {
    const std::string dir = MakeProgramFolder("run_refresh");
    const std::string label = dir + "\\REFRESH.LBL";
    ASSERT_TRUE(WriteLinkedLabel(label, "L<<dYYYY>>"));
    SYSTEMTIME before{};
    GetLocalTime(&before);
    const std::string log = LogOfOpening(dir, label);
    SYSTEMTIME after{};
    GetLocalTime(&after);
    // STAMP takes LOT's value and is measured with its date expanded; the
    // counter takes SRC's value through its mask.
    const std::string stamped = "text=\"L" + std::to_string(before.wYear) + "\"";
    const std::string stampedLater = "text=\"L" + std::to_string(after.wYear) + "\"";
    EXPECT_GE(Count(log, stamped) + Count(log, stampedLater), 1) << log;
    EXPECT_GE(Count(log, "FieldCharStep hdc=") , 2);
    EXPECT_GE(Count(log, "text=\"0042\""), 1) << "the counter follows SRC";
    EXPECT_EQ(Count(log, "text=\"old\""), 0) << "the stored value is never measured";
    EXPECT_EQ(Count(log, "text=\"0000\""), 0);
}

TEST(TagdeskRefresh, ATextCopiedFromACode128BarcodeLosesItsFunctionBytesWhenTheOptionsAsk) {
    const struct {
        const char* option;
        const char* measured;
    } cases[] = {
        {"1", "text=\"ABCD\""},
        {"0", "text=\"AB\xAB" "CD\""},
    };
    for (const auto& c : cases) {
        FolderOptions options;
        options.moreIni = std::string("[Options]\r\nSkipCode128FncWhenCopy=") + c.option + "\r\n";
        const std::string dir = MakeProgramFolder(std::string("run_fnc") + c.option, options);
        const std::string label = dir + "\\FNC.LBL";
        ASSERT_TRUE(WriteCode128CopyLabel(label, "AB\xAB" "CD"));
        const std::string log = LogOfOpening(dir, label);
        EXPECT_GE(Count(log, c.measured), 1) << "option " << c.option << "\n" << log;
        EXPECT_EQ(Count(log, "text=\"old\""), 0) << "the stored value is never measured";
    }
}

TEST(TagdeskRefresh, ALabelReadFromTheCommandLineSendsItsSizesToTheDriver) {
    const std::string dir = MakeProgramFolder("run_sizes");
    const std::string label = dir + "\\SIZES.LBL";
    ASSERT_TRUE(WriteTestLabel(label, 2, 1));
    const std::string log = LogOfOpening(dir, label);
    const std::size_t size = log.find("DQ_SET_LABEL_SIZE");
    const std::size_t version = log.find("DQ_LABEL_FILE_VERSION");
    ASSERT_NE(size, std::string::npos) << log;
    ASSERT_NE(version, std::string::npos) << log;
    EXPECT_LT(size, version) << "the sizes go before the file's version, as the label is started";
    EXPECT_GE(Count(log, "DQ_SET_PRINT_OFFSETS"), 1);
}

// The label's own printer becomes the bound driver as the label is read; one
// that names none, or a driver that is not there, keeps the bound one.
TEST(TagdeskRefresh, ALabelReadFromTheCommandLineBindsItsOwnPrinter) {
    const struct {
        const char* labelDriver;
        const char* bound;
    } cases[] = {
        {"KORMIN", "[LKORMIN]"},
        {"NOSUCH", "[TESTDRV]"},
        {"", "[TESTDRV]"},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string dir = MakeProgramFolder("run_printer" + std::to_string(n++));
        ASSERT_TRUE(CopyFileA((BinDir() + "\\LKORMIN.D32").c_str(), (dir + "\\LKORMIN.D32").c_str(), FALSE));
        const std::string label = dir + "\\OWN.LBL";
        ASSERT_TRUE(WriteTestLabel(label, 1, 1, {}, 0, c.labelDriver));
        const Opened opened = OpenLabel(dir, label);
        EXPECT_NE(opened.caption.find(c.bound), std::string::npos) << c.labelDriver << ": " << opened.caption;
        EXPECT_FALSE(opened.boxShown) << c.labelDriver;
    }
}

// A text stored without a valid colour takes the bound driver's first pure
// white as its background when the label is read, and keeps it when saved.
TEST(TagdeskRefresh, AnOlderTextTakesTheDriversWhiteAsItsBackground) {
    const struct {
        const char* colours;
        int white;
    } cases[] = {
        {"000000,FF0000,FFFFFF", 2},
        {"000000,FFFFFE", 0},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string dir = MakeProgramFolder("run_white" + std::to_string(n++));
        const std::string label = dir + "\\WHITE.LBL";
        ASSERT_TRUE(WriteTestLabel(label));
        const std::vector<tg::FieldRecord> fields = FieldsSavedByTagdesk(dir, label, c.colours);
        ASSERT_EQ(fields.size(), 1u) << c.colours;
        EXPECT_NE(fields[0].kd.text.attributes & kColourValid, 0) << c.colours;
        EXPECT_EQ(fields[0].kd.text.colourIndex, c.white) << c.colours;
    }
}

// A GS1-128 barcode built from a field gets its AIs' check digits when the
// label is read.
TEST(TagdeskRefresh, AGs1BarcodeBuiltFromAFieldGetsItsCheckDigitsAsTheLabelIsRead) {
    const std::string dir = MakeProgramFolder("run_gs1");
    const std::string label = dir + "\\GS1.LBL";
    const std::string fnc1(1, static_cast<char>(kFnc1));
    ASSERT_TRUE(WriteLabelOf(label, [&] {
        tg::KindData gtin = PrinterFontText("GTIN", (fnc1 + "0109501101530009").c_str(), ' ', "");
        tg::AddField(50, 50, 400, 150, &gtin, tg::kKindText, 0, 0, 0, 0);
        tg::KindData bc{};
        std::memcpy(bc.common.name, "GS1", 3);
        bc.barcode.marker = '"';
        bc.barcode.barType = kGs1_128;
        bc.barcode.symbologyOptions = kAiCheckDigits;
        std::strcpy(bc.barcode.mask, "*****************");
        tg::SetFieldSourceName(tg::kKindBarcode, bc, "GTIN", 1);
        tg::AddField(50, 200, 600, 350, &bc, tg::kKindBarcode, 0, 0, 0, 0);
    }));
    const std::vector<tg::FieldRecord> fields = FieldsSavedByTagdesk(dir, label);
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(std::string(fields[1].kd.barcode.value), fnc1 + "0109501101530003");
}

}  // namespace
}  // namespace tgtest_app
