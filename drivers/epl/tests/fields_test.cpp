// Field commands and the measuring answers.
#include <gtest/gtest.h>

#include <cstring>

#include "job.h"

using namespace vostel_test;

namespace {

// A job in whole-label mode whose second rendering is under way.
struct Pass2 : Job {
    explicit Pass2(const char* options) : Job(options) {
        SetUp(400, 30);
        drv.StartPrintLabel("X", "L.LBL", 1, 0, 0, 0, 0);
        drv.Query(0, DQ_NEXT_PASS);
        Take();
    }
    // The field in both renderings; answers what the second one wrote.
    template <class F> std::string Field(F field) {
        field();
        drv.Query(0, DQ_NEXT_PASS);
        Take();
        field();
        return Take();
    }
};

}  // namespace

TEST(VostelFields, BarcodeCodesAndData) {
    struct Case {
        const char* options;
        int type, ratio, module, rotation;
        bool checkDigit;
        const char* addOn;
        const char* data;
        const char* line;
    };
    const Case cases[] = {
        {"TLP-2642", 100, 0, 2, 0, false, "", "1234", "B10,20,0,K,2,6,80,N,\"A1234A\""},
        {"TLP-2642", 100, 1, 3, 0, false, "", "b12c", "B10,20,0,K,4,10,80,N,\"b12c\""},
        {"TLP-2642", 101, 2, 2, 1, true, "", "ABC1", "B200,20,1,3C,2,4,80,N,\"ABC\""},
        {"TLP-2642", 101, 0, 2, 0, false, "", "ABC1", "B10,20,0,3,2,6,80,N,\"ABC1\""},
        {"TLP-2642", 102, 0, 2, 2, true, "", "12345670", "B200,100,2,2D,2,6,80,N,\"1234567\""},
        {"TLP-2844", 103, 0, 2, 0, false, "12", "4006381333931", "B10,20,0,E32,2,2,80,N,\"400638133393112\""},
        {"QB-440", 103, 0, 2, 0, false, "", "4006381333931", "B10,20,0,E30,2,2,80,N,\"400638133393\""},
        {"TLP-2642", 104, 0, 2, 0, false, "", "12345670", "B0,20,0,E80,2,2,80,N,\"12345670\""},
        {"TLP-2642", 104, 0, 2, 3, false, "", "12345670", "B10,116,3,E80,2,2,80,N,\"12345670\""},
        {"TLP-2642", 109, 0, 2, 0, false, "12345", "012345678905", "B10,20,0,UA5,2,2,80,N,\"01234567890512345\""},
        {"TLP-2642", 110, 0, 2, 0, false, "", "0123456", "B10,20,0,UE0,2,2,80,N,\"0123456\""},
        {"TLP-2642", 113, 0, 2, 0, false, "", "\xAA" "0012345", "B10,20,0,1E,2,2,80,N,\"0012345\""},
        {"TLP-2642", 114, 0, 2, 0, false, "", "AB-1", "B10,20,0,9,2,2,80,N,\"AB-1\""},
        {"TLP-2642", 115, 0, 2, 0, true, "", "12345678901231", "B10,20,0,2D,2,6,80,N,\"1234567890123\""},
        {"TLP-2642", 108, 0, 2, 0, false, "", "a\"b", "B10,20,0,1,2,2,80,N,\"a\\\"b\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        Pass2 p(c.options);
        const std::string line = p.Field([&] {
            p.drv.Query(c.checkDigit ? 1 : 0, DQ_CHECK_DIGIT_FLAG);
            p.drv.Query(Word(c.addOn), DQ_ADDON_TEXT);
            RECT r{10, 20, 200, 100};
            p.drv.BarCode(&r, c.type, c.ratio, c.module, 100, 0, c.rotation, c.data, 0);
        });
        EXPECT_EQ(line, std::string(c.line) + "\r\n");
    }
}

TEST(VostelFields, OwnTypeCode39Mod10SendsNoPrinterCheckDigit) {
    Pass2 p("TLP-2642");
    std::uint8_t block[vostel::kFieldBlockSize] = {};
    const std::uint16_t own = 118;
    std::memcpy(block + kKindDataBarcodeType, &own, sizeof own);
    const std::string line = p.Field([&] {
        p.drv.Query(Word(block), DQ_SET_FIELD);
        p.drv.Query(1, DQ_CHECK_DIGIT_FLAG);
        RECT r{10, 20, 200, 100};
        p.drv.BarCode(&r, 101, 0, 2, 100, 1, 0, "ABC1", 0);
    });
    EXPECT_EQ(line, "B10,20,0,3,2,6,80,B,\"ABC1\"\r\n");
}

TEST(VostelFields, TextsBoxesLinesAndSymbols) {
    Pass2 p("TLP-2642");
    std::string s = p.Field([&] {
        RECT a{-5, 30, 100, 60};
        p.drv.Text(&a, "Hi", kTextInverse, 0, 302, 353, 104, 0, 400, nullptr);
        RECT b{10, 30, 100, 60};
        p.drv.Text(&b, "", kTextInverse, 0, 301, 351, 101, 1, 400, nullptr);
        RECT c{10, 30, 100, 60};
        p.drv.Text(&c, "no font", 0, 0, 301, 351, 105, 0, 400, nullptr);  // not a resident font
        RECT d{10, 30, 100, 60};
        p.drv.Text(&d, "up", 0, 0, 301, 351, 100, 2, 400, nullptr);
        RECT box{-3, 5, 90, 80};
        p.drv.Rectangle(&box, 4);
        RECT line{5, -2, 105, 4};
        p.drv.Line(&line);
        RECT pdf{10, 20, 109, 59};
        p.drv.BarCode(&pdf, 10, 3, 2, 8, 0, 1, "AB\tC", (7u << 16) | 12u);
        EXPECT_EQ(p.drv.Circle(), 0);
    });
    EXPECT_EQ(s,
              "A0,30,0,5,2,3,R,\"Hi\"\r\n"
              "A100,30,1,2,1,1,N,\" \"\r\n"
              "A100,60,2,1,1,1,N,\"up\"\r\n"
              "X0,5,4,90,80\r\n"
              "LO5,0,101,5\r\n"
              "b109,20,P,40,100,s3,c1,f0,x2,y8,r12,l7,o1,\"AB\tC\"\r\n");
}

TEST(VostelFields, DateGroupsInTexts) {
    struct Case {
        const char* options;
        const char* text;
        const char* line;  // the A line of the second rendering
        const char* job;   // what the whole job holds as well
    };
    const Case cases[] = {
        // The printer's clock prints the date: a reference and the form's format.
        {"TLP-2642", "Date: <<dDD.MM.YY>>", "A10,10,0,3,1,1,N,\"Date: \"TD", "ZT\r\nTDdd.mn.y2\r\nQ400"},
        // Without a clock the group stays for the host.
        {"TLP-2642 NC", "<<dDD>>", "A10,10,0,3,1,1,N,\"<<dDD>>\"", "P1"},
        // A date the clock cannot print makes the field a variable, expanded by the host.
        {"TLP-2642", "<<dDD+1.MM>>", "A10,10,0,3,1,1,N,V00", "?\r\n25.12.26\r\nP1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Pass2 p(c.options);
        Host().dateValue = "25.12.26";
        const std::string s = p.Field([&] {
            RECT r{10, 10, 100, 30};
            p.drv.Text(&r, c.text, 0, 0, 301, 351, 102, 0, 400, nullptr);
        });
        EXPECT_EQ(s, std::string(c.line) + "\r\n");
        p.drv.EndPrintLabel(0);
        EXPECT_NE(p.ports.log->all.find(c.job), std::string::npos) << p.ports.log->all;
    }
}

TEST(VostelFields, CompositeVariablesReferToTheirParts) {
    Pass2 p("TLP-2642");
    auto fields = [&] {
        RECT r{10, 10, 100, 30};
        p.drv.Query(Word("LOT"), DQ_SET_FIELD_NAME);
        p.drv.Query(Word("!"), DQ_FIELD_VARIABLE);
        p.drv.Text(&r, "1234", 0, 0, 301, 351, 100, 0, 400, nullptr);
        p.drv.Query(Word("BOTH"), DQ_SET_FIELD_NAME);
        p.drv.Query(Word("LOT"), DQ_FIELD_VARIABLE);
        p.drv.Query(Word("Lot ****"), DQ_FIELD_MASK);
        p.drv.Text(&r, "Lot 1234", 0, 0, 301, 351, 100, 0, 400, nullptr);
    };
    fields();
    p.drv.Query(0, DQ_NEXT_PASS);
    const std::string form = p.Take();
    EXPECT_NE(form.find("V00,29,N,\"LOT\"\r\nZT"), std::string::npos) << "the composite is no variable: " << form;
    fields();
    EXPECT_EQ(p.Take(), "A10,10,0,1,1,1,N,V00\r\nA10,10,0,1,1,1,N,\"Lot \"V00\r\n");
}

TEST(VostelFields, BitmapsDownloadAndPlace) {
    Pass2 p("TLP-2642");
    // 7 x 2, all black: each row is one byte whose padding bit prints white.
    const std::uint8_t black[4] = {0, 0, 0, 0};
    HBITMAP bmp = CreateBitmap(7, 2, 1, 1, black);
    p.drv.Query(Word("LOGO_LONG_NAME"), DQ_SET_FIELD_NAME);
    EXPECT_EQ(p.drv.BitBlt(-4, 8, bmp), 1);
    const std::string pass1 = p.Take();
    // 128 bytes of PCX header and one byte for each row.
    const std::string head = "GK\"LOGO_LON\"\r\nGM\"LOGO_LON\"130\r\n\x0A\x01\x01\x01";
    ASSERT_EQ(pass1.size(), head.size() - 4 + 130);
    EXPECT_EQ(pass1.substr(0, head.size()), head);
    EXPECT_EQ(pass1.substr(pass1.size() - 2), "\x01\x01");
    p.drv.Query(0, DQ_NEXT_PASS);
    p.Take();
    p.drv.Query(Word("LOGO_LONG_NAME"), DQ_SET_FIELD_NAME);
    EXPECT_EQ(p.drv.BitBlt(-4, 8, bmp), 1);
    EXPECT_EQ(p.Take(), "GG0,8,\"LOGO_LON\"\r\n");
    DeleteObject(bmp);
}

TEST(VostelMeasure, TextExtentsFontsAndUnits) {
    Job j("TLP-2642");
    SIZE s{};
    // Font 102: 12 x 20 dots, 2 between characters and lines; 80 dots per 10 mm.
    j.drv.FieldCharStep(102, 301, 351, &s, "ABC");
    EXPECT_EQ(s.cx, (3 * 12 + 2 * 2) * 100 / 80);
    EXPECT_EQ(s.cy, 22 * 100 / 80 + 1);  // 27.5 rounds up
    j.drv.FieldCharStep(100, 302, 353, &s, "AB\r\nABCD\r\n");
    EXPECT_EQ(s.cx, (4 * 8 + 3 * 2) * 2 * 100 / 80);
    EXPECT_EQ(s.cy, 2 * 3 * 14 * 100 / 80);
    Host().dateValue = "24.12.2026";
    j.drv.FieldCharStep(100, 301, 351, &s, "<<dDD>>");
    EXPECT_EQ(s.cx, MulDiv(10 * 8 + 9 * 2, 100, 80)) << "measured with its dates expanded";

    Job q("QB-450");  // 120 dots per 10 mm: the same fonts, more dots
    q.drv.FieldCharStep(102, 301, 351, &s, "ABC");
    EXPECT_EQ(s.cx, MulDiv(MulDiv(36, 120, 80) + 4, 100, 120));

    char name[64];
    int n = 0, font = 0;
    std::vector<int> fonts;
    while ((font = j.drv.EnumFonts(name, font)) != 0 && ++n < 10) fonts.push_back(font);
    EXPECT_EQ(fonts, (std::vector<int>{100, 101, 102, 103, 104}));
    j.drv.EnumFonts(name, 103);
    EXPECT_STREQ(name, "24 points, 32 x 48 dots");

    HFONT f = j.drv.FieldFont(101, 302, 352, kStyleMarker | kStyleUnderline, 1);
    LOGFONTA lf{};
    ASSERT_TRUE(GetObjectA(f, sizeof lf, &lf));
    EXPECT_EQ(lf.lfHeight, -40);  // 2 x 16 dots = 4 mm
    EXPECT_EQ(lf.lfWidth, 25);
    EXPECT_EQ(lf.lfEscapement, 2700);
    EXPECT_TRUE(lf.lfUnderline);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_STREQ(lf.lfFaceName, "Courier New");
    DeleteObject(f);

    RECT in{10, 20, 125, 1000}, out{};
    EXPECT_EQ(j.drv.ActualToPrinter(&out, &in), 800);
    EXPECT_EQ(out.right, 100);
    RECT back{};
    j.drv.PrinterToActual(&back, &out);
    EXPECT_EQ(back.right, 125);
    LONG x = 0, y = 0;
    RECT field{-5, 10, 50, 60};
    EXPECT_EQ(j.drv.GetPrintOrigin(3, &field, &x, &y), 60);
    EXPECT_EQ(x, -5) << "not clamped";
}

TEST(VostelMeasure, BarcodeWidthAskTheHost) {
    Job j("TLP-2642");
    Host().lengthAnswer = 160;
    Host().dateValue = "0423";
    EXPECT_EQ(j.drv.GetBarCodeWidth(101, 201, 303, "A<<dMM>>"), 200);  // 160 dots = 20 mm
    EXPECT_EQ(Host().lastLength.type, 101u);
    EXPECT_EQ(Host().lastLength.moduleWidth, 4u) << "an odd module becomes even for 2.5";
    EXPECT_EQ(Host().lastLength.ratio, 25u);
    EXPECT_EQ(Host().lastLengthData, "A0423");
    EXPECT_EQ(j.drv.GetBarCodeWidth(101, 202, 302, "A"), 200);
    EXPECT_EQ(Host().lastLength.ratio, 20u);
    EXPECT_EQ(j.drv.GetBarCodeWidth(101, 200, 300, "A"), 0) << "no module, no width";
    j.drv.Query(7, DQ_BARCODE_ORIENTATION);
    EXPECT_EQ(j.drv.GetBarCodeWidth(101, 200, 302, "A"), 160) << "other orientations answer dots";
    j.drv.Query(0, DQ_SET_SERVICE_CALLBACK);
    EXPECT_EQ(j.drv.GetBarCodeWidth(101, 200, 302, "A"), 0);

    EXPECT_EQ(j.drv.GetBarCodeHeight(100, 302, true), 130);
    EXPECT_EQ(j.drv.GetBarCodeHeight(100, 302, false), 100);
    std::uint8_t block[vostel::kFieldBlockSize] = {};
    const std::uint16_t ean = 103;
    std::memcpy(block + kKindDataBarcodeType, &ean, sizeof ean);
    j.drv.Query(Word(block), DQ_SET_FIELD);
    EXPECT_EQ(j.drv.GetBarCodeHeight(100, 302, false), 100 + 10 * 100 / 80 + 1);  // 10 dots of guard bars
}

TEST(VostelFields, VariableGraphicsTravelWithTheDataAndColourIsDithered) {
    Job j("TLP-2844 BW");
    j.SetUp(400, 30);
    j.drv.StartPrintLabel("X", "L.LBL", 1, 0, 0, 0, 0);
    // 16 x 2 true-colour pixels: the left half black, the right half white.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = 16;
    info.bmiHeader.biHeight = -2;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void* pixels = nullptr;
    HBITMAP bmp = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    ASSERT_NE(bmp, nullptr);
    for (int row = 0; row < 2; ++row) {
        auto* line = static_cast<std::uint8_t*>(pixels) + row * 48;
        std::memset(line, 0, 24);
        std::memset(line + 24, 0xFF, 24);
    }
    j.Render([&] {
        j.drv.Query(0, DQ_FIELD_VARIABLE);
        EXPECT_EQ(j.drv.BitBlt(3, 4, bmp), 1);
    });
    j.drv.EndPrintLabel(0);
    DeleteObject(bmp);
    const std::string s = j.Take();
    EXPECT_EQ(s.find("GM"), std::string::npos) << "not stored in the printer";
    EXPECT_NE(s.find(std::string("O\r\nGW3,4,2,2,\x00\xFF\x00\xFF\r\nP1\r\n", 23)), std::string::npos) << s;
}

TEST(VostelFields, QbPrintersWithoutFlashTakeGraphicsDirectly) {
    Job j("QB-440");
    j.SetUp(400, 30);
    j.drv.StartPrintLabel("X", "L.LBL", 1, 0, 0, 0, 0);
    const std::uint8_t white[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    HBITMAP bmp = CreateBitmap(16, 2, 1, 1, white);
    j.drv.Query(0, DQ_NEXT_PASS);
    j.Take();
    EXPECT_EQ(j.drv.BitBlt(7, 9, bmp), 1);
    EXPECT_EQ(j.Take(), "") << "nothing in the first rendering";
    j.drv.Query(0, DQ_NEXT_PASS);
    j.Take();
    EXPECT_EQ(j.drv.BitBlt(7, 9, bmp), 1);
    const std::string s = j.Take();
    // 128 bytes of header, then each row of two white bytes as one run.
    EXPECT_EQ(s.substr(0, 12), std::string("GX7,9,132\x0A\x01\x01", 12));
    EXPECT_EQ(s.substr(s.size() - 4), "\xC2\xFF\xC2\xFF");
    DeleteObject(bmp);
}

TEST(VostelFields, LargeGraphicsReportProgressOnLocalPorts) {
    for (const char* port : {"LPT1", "lpt2:", "C:\\OUT.PRN"}) {
        SCOPED_TRACE(port);
        Job j("TLP-2642");
        j.SetUp(400, 30);
        j.drv.StartPrintLabel(port, "L.LBL", 1, 0, 0, 0, 0);
        std::vector<std::uint8_t> white(static_cast<std::size_t>(2) * 120, 0xFF);
        HBITMAP bmp = CreateBitmap(16, 120, 1, 1, white.data());
        j.drv.Query(0, DQ_NEXT_PASS);
        EXPECT_EQ(j.drv.BitBlt(0, 0, bmp), 1);
        DeleteObject(bmp);
        std::vector<std::pair<int, int>> expect;
        if (std::string(port) == "LPT1") {
            expect.emplace_back(DS_PROGRESS_START, 120);
            for (int r = 0; r < 120; r += 12) expect.emplace_back(DS_PROGRESS_SET, r);
            expect.emplace_back(DS_PROGRESS_END, 0);
        }
        EXPECT_EQ(Host().progress, expect);
    }
}
