// The command stream of whole jobs, field by field.
#include <gtest/gtest.h>

#include <cstring>

#include "memory_port.h"
#include "plugin_library.h"
#include "zpl_driver.h"

using kormin_test::Sink;

namespace {

// One driver with its options set, writing into memory. The sink has to be declared before the
// driver, because members are built in that order and the driver's factory needs it.
struct Fixture {
    std::shared_ptr<Sink> sink = std::make_shared<Sink>();
    kormin::Driver drv{kormin_test::MemoryFactory(sink)};
    Fixture(const char* options) {
        drv.SetDesktop(kormin_test::NoWaits());
        drv.Query(reinterpret_cast<tg::PtrWord>(options), DQ_SET_OPTIONS);
    }
    // An open job in its writing pass, with the set-up already taken.
    void WritingPass() {
        drv.StartPrintLabel("LPT1", "job", 1, 0, 0, 0, 0);
        // The first query begins the scanning pass and the second the writing pass, which emits
        // ^XA. Take then drops that too, so the field tests see only their own commands.
        drv.Query(0, DQ_NEXT_PASS);
        drv.Query(0, DQ_NEXT_PASS);
        Take();
    }
    // Reading also empties the sink, so each check covers just the bytes since the previous one.
    std::string Take() {
        std::string s = sink->bytes;
        sink->bytes.clear();
        return s;
    }
};

// The host's Code 128 encoder as the service callback gives it: the result
// in the request buffer, and 0 as the answer.
int WINAPI FakeService(int code, tg::PtrWord arg) {
    if (code == DS_ENCODE_CODE128) {
        // "12" -> start C, 12, stop
        unsigned char* b = reinterpret_cast<unsigned char*>(arg);
        // The text in the request is ignored. 242 is expected to come out as >; and 241 as >: with
        // 140 as the digits 12, while 243 and 255 end the data and print nothing.
        const unsigned char enc[] = {242, 140, 241, 'A', 243, 255, 0};
        std::memcpy(b, enc, sizeof enc);
    }
    return 0;
}

}  // namespace

TEST(KorminStream, WorkedJobIsByteExact) {
    Fixture f("140XI");
    std::int32_t full = 1;
    // This flag is passed by address, whereas the media and mode settings below travel in the
    // argument itself.
    f.drv.Query(reinterpret_cast<tg::PtrWord>(&full), DQ_FULL_SETUP_FLAG);
    f.drv.Query(0, DQ_SET_EXTRA_FILE);
    f.drv.Query(1, DQ_SET_MEDIA_TYPE);
    f.drv.Query(1, DQ_SET_PRINT_MODE);
    f.drv.Query(0, DQ_SET_MEDIA_TRACKING);
    // The numbers are 5 copies, speed 3, which comes out as ^PR4, density 31, which comes out as
    // ^MD0, and no pause.
    ASSERT_EQ(f.drv.StartPrintLabel("LPT1", "job", 5, 0, 3, 31, 0), 1);
    EXPECT_EQ(f.Take(), "^XA^PON^XZ^XA^SZ2^MTT^MMT^XZ^XA^PR4^XZ^XA^MD0^XZ^XA^IA6^MNY^XZ^XA^CI0^XZ");

    // Positions gain one dot in each direction, so 100,50 becomes ^FO101,51. The box is 110 - 10 =
    // 100 wide and 60 - 10 = 50 high.
    RECT text{100, 50, 200, 80}, bar{20, 30, 300, 130}, box{10, 10, 110, 60};
    auto fields = [&] {
        // The rectangles are copied because the driver may change them, and both passes must start
        // from the same positions.
        RECT t = text, b = bar;
        f.drv.Text(&t, "ABC", 0, 0, 301, 351, 102, 0, 400, nullptr);
        // The bar height of 100 is in tenths of a millimetre: 10 mm at 8 dots per mm gives the 80
        // in ^BY and ^B3. It is not taken from the rectangle, which is 100 dots high.
        f.drv.BarCode(&b, 106, 0, 2, 100, 1, 0, "12345", 0);
        f.drv.Rectangle(&box, 3);
    };
    ASSERT_EQ(f.drv.Query(0, DQ_NEXT_PASS), 1);
    fields();
    EXPECT_EQ(f.Take(), "");  // the first pass only scans
    ASSERT_EQ(f.drv.Query(0, DQ_NEXT_PASS), 1);
    fields();
    EXPECT_EQ(f.Take(),
              "^XA^FO101,51^ACN,18,10^FDABC^FS\r\n"
              "^BY2,3.0,80^FO21,31^B3N,N,80,Y,N^FD12345^FS\r\n"
              "^FO11,11^GB100,50,3^FS\r\n");
    // The answer 0 tells the host that no further pass is wanted. Only EndPrintLabel then writes
    // the copy count and closes the label.
    EXPECT_EQ(f.drv.Query(0, DQ_NEXT_PASS), 0);
    EXPECT_EQ(f.drv.EndPrintLabel(0), 1);
    EXPECT_EQ(f.Take(), "^PQ5,0,0,N^XZ");
}

TEST(KorminStream, EmptyJobPrintsABlankAndPauseIsBounded) {
    Fixture f("140XI");
    ASSERT_EQ(f.drv.StartPrintLabel("LPT1", "job", 3, 0, 0, 0, 5), 1);
    // Neither pass draws anything. The driver puts in a field with a single space so that the
    // label still has content.
    f.drv.Query(0, DQ_NEXT_PASS);
    f.drv.Query(0, DQ_NEXT_PASS);
    f.drv.EndPrintLabel(0);
    std::string s = f.Take();
    EXPECT_NE(s.find("^AAN,9,5^FD ^FS\r\n"), std::string::npos) << s;
    EXPECT_NE(s.find("^PQ3,3,0,Y^XZ"), std::string::npos) << s;  // pause = min(copies, pause)
    EXPECT_EQ(s.find("^MD"), std::string::npos);  // density 0 writes nothing
    EXPECT_EQ(s.find("^PR"), std::string::npos);

    Fixture g("140XI");
    g.drv.StartPrintLabel("LPT1", "job", 1, 0, 8, 0, 0);  // above the maximum of 7
    EXPECT_EQ(g.Take().find("^PR"), std::string::npos);
}

// The caret has to be found in the scanning pass, because the prefix must change before the
// label's first field. The label is then written with # throughout, and a closing #CC^ restores
// the caret for what follows.
TEST(KorminStream, CaretInTextSwitchesPrefixForThatLabel) {
    Fixture f("140XI");
    f.drv.StartPrintLabel("LPT1", "job", 1, 0, 0, 0, 0);
    f.Take();
    RECT r{0, 0, 10, 10};
    f.drv.Query(0, DQ_NEXT_PASS);
    f.drv.Text(&r, "A^B", 0, 0, 301, 351, 100, 0, 400, nullptr);
    f.drv.Query(0, DQ_NEXT_PASS);
    // The scanning pass may have moved the rectangle, so it is set again to get the same origin.
    r = {0, 0, 10, 10};
    f.drv.Text(&r, "A^B", 0, 0, 301, 351, 100, 0, 400, nullptr);
    f.drv.EndPrintLabel(0);
    EXPECT_EQ(f.Take(), "^XA^CC##XZ#XA#FO1,1#AAN,9,5#FDA^B#FS\r\n#PQ1,0,0,N#XZ#XA#CC^^XZ");
}

// The copy count of 2 appears only where EndPrintLabel closes the last label; NextLabel closes the
// one before it with a count of 1.
TEST(KorminStream, NextLabelEndsOneLabelAndBeginsTheNext) {
    Fixture f("140XI");
    f.drv.StartPrintLabel("LPT1", "job", 2, 0, 0, 0, 0);
    f.Take();
    RECT box{0, 0, 5, 5};
    for (int label = 0; label < 2; ++label) {
        f.drv.Query(0, DQ_NEXT_PASS);
        f.drv.Query(0, DQ_NEXT_PASS);
        f.drv.Rectangle(&box, 1);
        f.drv.Query(0, DQ_NEXT_PASS);
        if (label == 0) {
            EXPECT_EQ(f.drv.NextLabel(), 1);
        }
    }
    f.drv.EndPrintLabel(0);
    EXPECT_EQ(f.Take(),
              "^XA^FO1,1^GB5,5,1^FS\r\n^PQ1,0,0,N^XZ^XA"
              "^FO1,1^GB5,5,1^FS\r\n^PQ2,0,0,N^XZ");
}

// Each row fixes the whole command for one barcode type, including how far readable text moves the
// origin: 10 dots to the right for type 103, 24 down for type 111.
TEST(KorminFields, BarcodeTypesAndShifts) {
    struct Case {
        int type, rotation, hr;
        const char* data;
        const char* expect;
    };
    // For types 103, 104 and 109 the final check digit is dropped, so 12345670 goes out as
    // 1234567. Type 100 takes its start and stop letters from the data, a123b giving A,B, and uses
    // A,A when there are none.
    const Case cases[] = {
        {100, 0, 1, "a123b", "^BY2,3.0,80^FO1,1^BKN,N,80,Y,N,A,B^FDa123b^FS\r\n"},
        {100, 0, 0, "1234", "^BY2,3.0,80^FO1,1^BKN,N,80,N,N,A,A^FD1234^FS\r\n"},
        {102, 1, 0, "1234", "^BY2,3.0,80^FO1,1^B2R,80,N,N,N^FD1234^FS\r\n"},
        {103, 0, 1, "4006381333931", "^BY2,2.0,80^FO11,1^BEN,80,Y,N^FD400638133393^FS\r\n"},
        {104, 2, 0, "12345670", "^BY2,2.0,80^FO1,1^B8I,80,N,N^FD1234567^FS\r\n"},
        {105, 3, 0, "12", "^BY2,2.0,80^FO1,1^BIB,80,N,N^FD12^FS\r\n"},
        {109, 0, 0, "012345678905", "^BY2,2.0,80^FO1,1^BUN,80,N,N,Y^FD01234567890^FS\r\n"},
        {110, 0, 0, "0123456", "^BY2,2.0,80^FO1,1^B9N,80,N,N,N^FD1230000045^FS\r\n"},
        {111, 0, 1, "12", "^BY2,2.0,80^FO1,25^BSN,80,Y,Y^FD12^FS\r\n"},
        {112, 3, 0, "12345", "^BY2,2.0,80^FO1,1^BSB,80,N,Y^FD12345^FS\r\n"},
        {114, 0, 0, "AB", "^BY2,2.0,80^FO1,1^BAN,80,N,N,N^FDAB^FS\r\n"},
        {106, 2, 1, "X", "^BY2,3.0,80^FO1,21^B3I,N,80,Y,N^FDX^FS\r\n"},
        {108, 0, 0, "12", "^BY2,2.0,80^FO1,1^BCN,80,N,N,N^FD>;12>:A^FS\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // A new driver for each row keeps one barcode's state from reaching the next.
        Fixture f("140XI");
        // The encoder matters for type 108, whose expected text is the fake result and not the
        // data in the row.
        f.drv.Query(reinterpret_cast<tg::PtrWord>(&FakeService), DQ_SET_SERVICE_CALLBACK);
        f.WritingPass();
        RECT r{0, 0, 100, 100};
        ASSERT_EQ(f.drv.BarCode(&r, c.type, 0, 2, 100, c.hr, c.rotation, c.data, 0), 1);
        EXPECT_EQ(f.Take(), c.expect);
    }
}

TEST(KorminFields, TextFontsInverseCountersAndLines) {
    Fixture f("140XI");
    f.WritingPass();
    RECT r{10, 10, 20, 20};
    // 301 and 351 stand for magnification 1 in width and height. Here 320 asks for 20 times the
    // width of 5 but is held at 10, giving 50, while the height stays 9.
    f.drv.Text(&r, "AB", 0, 0, 320, 351, 100, 0, 400, nullptr);  // magnification 20 -> 10
    EXPECT_EQ(f.Take(), "^FO11,11^AAN,9,50^FDAB^FS\r\n");
    r = {10, 10, 20, 20};
    // Vector font: 10 mm high, 5 mm wide at 8 dots per mm.
    f.drv.Text(&r, "AB", 0, 0, kFontSizeAbsolute | 50, kFontSizeAbsolute | 100, 109, 1, 400, nullptr);
    EXPECT_EQ(f.Take(), "^FO11,11^A0R,69,92^FDAB^FS\r\n");
    r = {100, 100, 0, 200};
    // A solid box is printed first and the text is reversed out of it with ^FR, so the order
    // matters. The box reaches 5 dots above and below: it starts at 101 - 5 = 96 and is 100 + 10 =
    // 110 high, and a border of 110 fills it.
    f.drv.Text(&r, "A", kTextInverse, 0, 301, 351, 102, 0, 400, nullptr);
    EXPECT_EQ(f.Take(), "^FO101,96^GB10,110,110^FS\r\n^FO101,101^ACN,18,10^FR^FDA^FS\r\n");

    DriverCounterRecord cr{3, 1, 0, 1};
    // The record is given again before each counter field. Leading zeros are stripped from the
    // start value, so 00123 becomes 123 and 000 leaves it empty.
    f.drv.Query(reinterpret_cast<tg::PtrWord>(&cr), DQ_SET_COUNTER_FIELD);
    r = {0, 0, 10, 10};
    f.drv.Text(&r, "00123", 0, 0, 301, 351, 100, 0, 400, nullptr);
    EXPECT_EQ(f.Take(), "^FO1,1^AAN,9,5^SN123,1,N^FS\r\n");
    f.drv.Query(reinterpret_cast<tg::PtrWord>(&cr), DQ_SET_COUNTER_FIELD);
    f.drv.Text(&r, "000", 0, 0, 301, 351, 100, 0, 400, nullptr);
    EXPECT_EQ(f.Take(), "^FO1,1^AAN,9,5^SN,1,N^FS\r\n");

    // The text that follows is written with ^FV in place of ^FD.
    f.drv.Query(0, DQ_FIELD_VARIABLE);
    f.drv.Text(&r, "V", 0, 0, 301, 351, 100, 0, 400, nullptr);
    EXPECT_EQ(f.Take(), "^FO1,1^AAN,9,5^FVV^FS\r\n");

    // A line is a box whose thin side is written as 0 and whose thickness is that side's extent: 8
    // - 5 = 3.
    RECT across{5, 5, 105, 8}, down{5, 5, 8, 105};
    f.drv.Line(&across, 0, 0);
    // This call turns label reversal on and must turn it off again with ^LRN, or later fields
    // would be reversed as well.
    f.drv.Line(&down, 1, -1);
    EXPECT_EQ(f.Take(), "^FO6,6^GB100,0,3^FS\r\n^LRY^FO6,6^GB0,100,3^FS\r\n^LRN");
    EXPECT_EQ(f.drv.Circle(), 0);

    RECT pdf{10, 20, 0, 0};
    // The line break becomes \&, which is how ZPL writes one inside PDF417 data. The 5 and the 12
    // go out as the security level and the number of rows; only the rectangle's corner is used.
    f.drv.BarCode(&pdf, 10, 5, 2, 8, 0, 0, "A\r\nB", 12);
    EXPECT_EQ(f.Take(), "^BY2,8^FO11,21^B7N,8,5,,12,N^FDA\\&B^FS");
}

// The refusal must come before anything is written: a field begun and then dropped would leave
// half a command in the stream.
TEST(KorminFields, TextLongerThanTheLimitIsRefused) {
    Fixture f("140XI");
    f.WritingPass();
    std::string big(5000, 'x');
    RECT r{0, 0, 10, 10};
    EXPECT_EQ(f.drv.Text(&r, big.c_str(), 0, 0, 301, 351, 100, 0, 400, nullptr), 0);
    EXPECT_EQ(f.Take(), "");
}

TEST(KorminJob, ShortWriteFailsTheRestOfTheJob) {
    Fixture f("140XI");
    ASSERT_EQ(f.drv.StartPrintLabel("LPT1", "job", 1, 0, 0, 0, 0), 1);
    f.drv.Query(0, DQ_NEXT_PASS);
    f.drv.Query(0, DQ_NEXT_PASS);
    f.sink->failWrites = true;
    RECT box{0, 0, 5, 5};
    EXPECT_EQ(f.drv.Rectangle(&box, 1), 0);
    // The port works again from here, so the next failure can only come from the state the driver
    // kept.
    f.sink->failWrites = false;
    EXPECT_EQ(f.drv.Rectangle(&box, 1), 0);  // dropped until the channel closes
    EXPECT_EQ(f.drv.EndPrintLabel(0), 0);     // and the job reports the failure
    // The next job starts clean.
    EXPECT_EQ(f.drv.StartPrintLabel("LPT1", "job", 1, 0, 0, 0, 0), 1);
    f.drv.Query(0, DQ_NEXT_PASS);
    f.drv.Query(0, DQ_NEXT_PASS);
    EXPECT_EQ(f.drv.Rectangle(&box, 1), 1);
    EXPECT_EQ(f.drv.EndPrintLabel(0), 1);
}

// Letters are repeat counts: G to Y stand for 1 to 19, and g to z for 20 to 400 in steps of 20. 45
// is h for 40 plus K for 5.
TEST(KorminGraphics, CompressionCounts) {
    EXPECT_EQ(kormin::CompressHexRow(std::string(40, 'F')), "hF");
    EXPECT_EQ(kormin::CompressHexRow(std::string(45, 'F')), "hKF");
    EXPECT_EQ(kormin::CompressHexRow("0000"), "J0");
    // A run of two stays as it is, since a count letter and the digit would take just as much
    // room.
    EXPECT_EQ(kormin::CompressHexRow("00A"), "00A");
    EXPECT_EQ(kormin::CompressHexRow(std::string(400, '0')), "z0");
    // 400 is the largest single count, so the 401st digit follows as a plain 0.
    EXPECT_EQ(kormin::CompressHexRow(std::string(401, '0')), "z00");
}

TEST(KorminGraphics, WhitePictureDownloadsAndRecalls) {
    for (bool compressed : {false, true}) {
        // The same picture is sent in both forms; the older model gets every row in full hex.
        Fixture f(compressed ? "140XI" : "OLD140");
        std::int32_t full = 1;
        f.drv.Query(reinterpret_cast<tg::PtrWord>(&full), DQ_FULL_SETUP_FLAG);
        f.drv.Query(0, DQ_SET_EXTRA_FILE);
        f.drv.StartPrintLabel("LPT1", "job", 1, 0, 0, 0, 0);
        f.Take();
        // Ten pixels are padded to 16 bits, so two rows take 4 bytes, as ~DG announces with 2 per
        // row. White is 1 in the bitmap but 0 in the download.
        std::uint8_t white[4] = {0xFF, 0xFF, 0xFF, 0xFF};
        HBITMAP bmp = CreateBitmap(10, 2, 1, 1, white);
        f.drv.Query(0, DQ_NEXT_PASS);
        // Downloads go out during the scanning pass, ahead of ^XA. Each call gets its own number,
        // even for the same bitmap.
        f.drv.BitBlt(5, 5, bmp);
        f.drv.BitBlt(5, 5, bmp);
        std::string pass1 = f.Take();
        if (compressed)
            EXPECT_EQ(pass1, "~DGBTMAP001,00004,002,\r\nJ0\r\n:\r\n~DGBTMAP002,00004,002,\r\nJ0\r\n:\r\n");
        else
            EXPECT_EQ(pass1, "~DGBTMAP001,00004,002,\r\n0000\r\n0000\r\n~DGBTMAP002,00004,002,\r\n0000\r\n0000\r\n");
        f.drv.Query(0, DQ_NEXT_PASS);
        // Numbering starts over in the writing pass, so pictures must be drawn in the same order
        // in both passes for each recall to find its download.
        f.drv.BitBlt(5, 5, bmp);
        f.drv.BitBlt(5, 5, bmp);
        EXPECT_EQ(f.Take(), "^XA^FO6,6^XGBTMAP001,1,1^FS\r\n^FO6,6^XGBTMAP002,1,1^FS\r\n");
        DeleteObject(bmp);
    }
}

namespace {
// A result as the contract has it: a start value first, 243 and 255 last.
int WINAPI AllFunctionBytes(int code, tg::PtrWord arg) {
    if (code != DS_ENCODE_CODE128) return 0;
    // 232 and 234 both become >6, and 233 and 235 both become >7. The Z behind 255 must not appear
    // in the output, which shows that reading stops at the end mark.
    const unsigned char enc[] = {240, 228, 229, 230, 231, 232, 234, 233, 235, 236, 241, 242, 140, 'A', 243, 255, 'Z', 0};
    std::memcpy(reinterpret_cast<void*>(arg), enc, sizeof enc);
    return 0;
}
// Leaves the request untouched and returns the same 0 as a working encoder, so the driver can tell
// failure only from the buffer.
int WINAPI FailingEncoder(int, tg::PtrWord) { return 0; }
}  // namespace

TEST(KorminFields, Code128InternalValuesBecomeZplEscapes) {
    Fixture f("140XI");
    f.drv.Query(reinterpret_cast<tg::PtrWord>(&AllFunctionBytes), DQ_SET_SERVICE_CALLBACK);
    f.WritingPass();
    RECT r{0, 0, 100, 100};
    ASSERT_EQ(f.drv.BarCode(&r, 113, 0, 2, 100, 0, 0, "x", 0), 1);
    EXPECT_EQ(f.Take(), "^BY2,2.0,80^FO1,1^BCN,80,N,N,N^FD>9>2>3>4>5>6>6>7>7>8>:>;12A^FS\r\n");
    // An encoding the host could not make prints nothing.
    f.drv.Query(reinterpret_cast<tg::PtrWord>(&FailingEncoder), DQ_SET_SERVICE_CALLBACK);
    EXPECT_EQ(f.drv.BarCode(&r, 108, 0, 2, 100, 0, 0, "x", 0), 0);
    EXPECT_EQ(f.Take(), "");
}

TEST(KorminGraphics, ColourPictureIsDitheredWithBw) {
    Fixture f("140XI BW");
    std::int32_t full = 1;
    f.drv.Query(reinterpret_cast<tg::PtrWord>(&full), DQ_FULL_SETUP_FLAG);
    f.drv.Query(0, DQ_SET_EXTRA_FILE);
    f.drv.StartPrintLabel("LPT1", "job", 1, 0, 0, 0, 0);
    f.Take();
    // 16 x 2, left half black, right half white, in 32 bits per pixel.
    HBITMAP bmp = tgtest::TwoToneScreenBitmap(16, 2, 8);
    f.drv.Query(0, DQ_NEXT_PASS);
    EXPECT_EQ(f.drv.BitBlt(0, 0, bmp), 1);
    // Eight black pixels are FF and eight white ones 00. The second row is the same and shrinks to
    // a colon.
    EXPECT_EQ(f.Take(), "~DGBTMAP001,00004,002,\r\nFF00\r\n:\r\n");
    DeleteObject(bmp);
    EXPECT_EQ(f.drv.Query(0, DQ_COLOR_BITMAPS), 1);
}

// Command words are made on the stack up to a size and in a string beyond
// it; both give the same bytes, and a character buffer ends at its NUL.
TEST(KorminStream, CommandWordsOfEverySizeAreWhole) {
    auto sink = std::make_shared<Sink>();
    kormin::StreamWriter out(kormin_test::MemoryFactory(sink));
    ASSERT_TRUE(out.Open("LPT1", "job", true));
    // The text ends at index 3 and other characters follow from index 4, so a writer that used the
    // array's full size would send them too.
    char buffer[16] = "PR4";
    std::memcpy(buffer + 4, "junk", 4);
    // The sizes run from empty to far beyond any short word, with a close group around 255 where
    // an error of one byte would show.
    for (const std::size_t n : {0u, 10u, 250u, 254u, 255u, 256u, 300u, 3000u}) {
        sink->bytes.clear();
        const std::string part(n, 'a');
        ASSERT_TRUE(out.Fmt("FD", part, 12, ",", -3L, 'c', buffer));
        // The writer may still hold the command, so it is flushed before the sink is compared.
        out.Flush();
        EXPECT_EQ(sink->bytes, "^FD" + part + "12,-3cPR4") << n;
    }
}
