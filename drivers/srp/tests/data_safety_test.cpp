// Field data never becomes SRP commands: the language quotes data between
// single quotes and has no escape, so data that holds a quote or a line end
// is refused, the rest of the label is printed and the job reports it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "fake_host.h"

using pelo_test::Fixture;
using pelo_test::Lines;

namespace {

// Every line of a stream is a whole command: its quoted strings are closed
// and none is the data's own.
void ExpectOnlyWholeCommands(const std::string& stream) {
    for (const std::string& line : Lines(stream)) {
        EXPECT_EQ(std::count(line.begin(), line.end(), '\'') % 2, 0) << line;
        EXPECT_NE(line, "P9") << "a print command from the data";
        EXPECT_EQ(line.find("ID*"), std::string::npos) << line;
    }
}

const char* const kHostile[] = {"it's", "A'\r\nP9\r\n'", "B\nP9", "C\rID*"};

}  // namespace

TEST(PeloDataSafety, QuotesAndLineEndsInFieldDataAreRefused) {
    struct Case {
        const char* name;
        const char* options;
        std::function<int(Fixture&, const char*)> field;
    };
    const Case cases[] = {
        {"text", "SRP770", [](Fixture& f, const char* d) { return f.Text(60, 250, d); }},
        {"template text", "SRP770 FLASH", [](Fixture& f, const char* d) { return f.Text(60, 250, d); }},
        {"variable text", "SRP770 FLASH",
         [](Fixture& f, const char* d) {
             f.VariableMarks("");
             return f.Text(60, 250, d);
         }},
        {"counter", "SRP770 FLASH",
         [](Fixture& f, const char* d) {
             f.CounterMarks("^^^^", 1);
             return f.Text(60, 250, d);
         }},
        {"barcode", "SRP770", [](Fixture& f, const char* d) { return f.Bar(BC_CODE39, d); }},
        {"QR Code", "SRP770", [](Fixture& f, const char* d) { return f.Bar(NS_QRCODE, d); }},
        {"PDF417", "SRP770", [](Fixture& f, const char* d) { return f.Bar(NS_PDF417, d, RECT{10, 10, 200, 100}); }},
    };
    for (const char* data : kHostile) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " " + data);
            Fixture f(c.options);
            f.TemplateMode(true);
            ASSERT_EQ(f.Start(1), 1);
            EXPECT_EQ(f.Text(50, 40, "HELLO", 102), 1);
            EXPECT_EQ(c.field(f, data), 0);
            EXPECT_EQ(f.drv.EndPrintLabel(0), 0) << "the job reports the refused field";
            const std::string stream = f.Take();
            ExpectOnlyWholeCommands(stream);
            EXPECT_NE(stream.find("T50,40,2,1,1,0,0,N,N,'HELLO'"), std::string::npos) << stream;
        }
    }
}

TEST(PeloDataSafety, AVariableValueOfALaterLabelIsRefusedToo) {
    Fixture f("SRP770 FLASH");
    f.TemplateMode(true);
    ASSERT_EQ(f.Start(2), 1);
    f.VariableMarks("");
    EXPECT_EQ(f.Text(60, 250, "Lot 7"), 1);
    EXPECT_EQ(f.drv.NextLabel(), 1);
    f.VariableMarks("");
    EXPECT_EQ(f.Text(60, 250, "x\r\nP9"), 0);
    EXPECT_EQ(f.drv.EndPrintLabel(0), 0);
    const std::string stream = f.Take();
    ExpectOnlyWholeCommands(stream);
    EXPECT_EQ(stream.find("Lot 7", stream.find("P1")), std::string::npos) << "the last label does not repeat the old value";
}

TEST(PeloDataSafety, AnImageNameThatCannotBeQuotedIsNumbered) {
    const BYTE bits[] = {0xFF, 0xC0, 0x00, 0x00};
    HBITMAP bitmap = CreateBitmap(10, 2, 1, 1, bits);
    Fixture f("SRP770 FLASH");
    f.TemplateMode(true);
    ASSERT_EQ(f.Start(1), 1);
    f.QText(DQ_SET_FIELD_NAME, "Joe's");
    EXPECT_EQ(f.drv.BitBlt(5, 7, bitmap), 1);
    EXPECT_EQ(f.drv.EndPrintLabel(0), 1);
    const std::string stream = f.Take();
    EXPECT_NE(stream.find("IS"), std::string::npos);
    EXPECT_NE(stream.find(",'BM001'"), std::string::npos) << stream;
    EXPECT_NE(stream.find("IR5,7,'BM001'"), std::string::npos) << stream;
    EXPECT_EQ(stream.find("Joe"), std::string::npos);
    DeleteObject(bitmap);
}
