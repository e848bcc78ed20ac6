// Vostel's streams read back by the test EPL reader and decoded by an outside
// barcode reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "epl_reader.h"
#include "job.h"
#include "oracle.h"

using namespace vostel_test;

namespace {

std::vector<std::string> Decode(const eplread::Label& label, const std::string& name) {
    const std::string bmp = tgtest::TempDir("vostel_render") + "\\" + name + ".bmp";
    EXPECT_TRUE(eplread::SaveLabel(label, bmp));
    std::vector<std::string> out;
    for (const auto& d : tgtest::ZXingRead(bmp, "-noscale")) out.push_back(d.format + ":" + d.text);
    std::sort(out.begin(), out.end());
    return out;
}

// A picture of Interleaved 2 of 5 "123456", narrow 3 and wide 9 pixels.
HBITMAP ItfPicture() {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    HBITMAP bmp = CreateBitmap(400, 120, 1, 1, nullptr);
    HGDIOBJ old = SelectObject(dc, bmp);
    RECT all{0, 0, 400, 120};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    const char* runs = "1111" "3113111133" "3131131113" "3113331111" "311";  // start, 12, 34, 56, stop
    int x = 30;
    bool dark = true;
    for (const char* p = runs; *p; ++p) {
        const int w = (*p - '0') * 3;
        if (dark) {
            RECT b{x, 10, x + w, 110};
            FillRect(dc, &b, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        }
        x += w;
        dark = !dark;
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    return bmp;
}

}  // namespace

TEST(VostelRender, WorkedJobCode128Decodes) {
    Job j(kWorkedOptions);
    j.SetUp(400, 30);
    j.drv.StartPrintLabel("X", "LABEL1.LBL", 3, 1, 2, 10, 0);
    j.Render([&] { WorkedFields(j.drv, "Lot 7"); });
    j.drv.NextLabel();
    j.Render([&] { WorkedFields(j.drv, "Lot 8"); });
    j.drv.EndPrintLabel(0);
    const eplread::Result r = eplread::ReadEpl(j.Take(), 832, 400);
    EXPECT_TRUE(r.problems.empty()) << ::testing::PrintToString(r.problems);
    ASSERT_EQ(r.labels.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const eplread::Label& l = r.labels[i];
        EXPECT_EQ(l.quantity, 3);
        ASSERT_GE(l.texts.size(), 2u);
        EXPECT_EQ(l.texts[0].text, "HELLO");
        EXPECT_EQ(l.texts[0].font, 3);
        // The second label sends the variable's line once more beside the form's.
        for (std::size_t t = 1; t < l.texts.size(); ++t) {
            EXPECT_EQ(l.texts[t].text, i == 0 ? "Lot 7" : "Lot 8");
            EXPECT_EQ(l.texts[t].x, 50);
            EXPECT_EQ(l.texts[t].y, 200);
        }
        EXPECT_TRUE(l.Black(21, 21) && l.Black(398, 298)) << "the box";
        EXPECT_EQ(Decode(l, "worked" + std::to_string(i)), std::vector<std::string>{"Code128:12345"});
    }
}

TEST(VostelRender, LinearSymbolsDecode) {
    struct Case {
        int type;
        const char* data;
        bool checkDigit;
        const char* expect;
    };
    const Case cases[] = {
        {100, "1234", false, "Codabar:1234"},
        {101, "TG-42", false, "Code39:TG-42"},
        {101, "TG-42X", true, "Code39:TG-42X"},  // the printer's check character replaces the host's
        {102, "12345670", false, "ITF:12345670"},
        {103, "4006381333931", false, "EAN-13:4006381333931"},
        {104, "96385074", false, "EAN-8:96385074"},
        {109, "036000291452", false, "UPC-A:036000291452"},
        {114, "CODE 93", false, "Code93:CODE 93"},
        {108, "Label 7", false, "Code128:Label 7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expect);
        Job j("TLP-2642");
        j.SetUp(400, 30);
        j.drv.StartPrintLabel("X", "SYM.LBL", 1, 0, 0, 0, 0);
        j.Render([&] {
            j.drv.Query(c.checkDigit ? 1 : 0, DQ_CHECK_DIGIT_FLAG);
            RECT r{60, 60, 700, 300};
            j.drv.BarCode(&r, c.type, 0, 3, 250, 0, 0, c.data, 0);
        });
        j.drv.EndPrintLabel(0);
        const std::string stream = j.Take();
        const eplread::Result r = eplread::ReadEpl(stream, 832, 400);
        EXPECT_TRUE(r.problems.empty()) << ::testing::PrintToString(r.problems);
        ASSERT_EQ(r.labels.size(), 1u) << stream;
        std::vector<std::string> decoded = Decode(r.labels[0], "sym" + std::to_string(c.type));
        if (c.checkDigit) {
            // Code 39's check character is not part of the data ZXing reports.
            for (auto& d : decoded)
                if (!d.empty()) d.pop_back();
            EXPECT_EQ(decoded, std::vector<std::string>{std::string(c.expect).substr(0, std::strlen(c.expect) - 1)});
        } else {
            EXPECT_EQ(decoded, std::vector<std::string>{c.expect});
        }
    }
}

TEST(VostelRender, TurnedBarcodesAndAVariableGraphicDecode) {
    Job j("TLP-2844");
    j.SetUp(800, 30);
    j.drv.StartPrintLabel("X", "TURN.LBL", 1, 0, 0, 0, 0);
    HBITMAP bmp = ItfPicture();
    j.Render([&] {
        RECT r{700, 50, 780, 400};
        j.drv.BarCode(&r, 108, 0, 3, 100, 0, 1, "TURNED", 0);
        j.drv.Query(0, DQ_FIELD_VARIABLE);
        j.drv.BitBlt(100, 500, bmp);
    });
    j.drv.EndPrintLabel(0);
    DeleteObject(bmp);
    const std::string stream = j.Take();
    EXPECT_NE(stream.find("GW100,500,50,120,"), std::string::npos) << "a variable graphic of a form-variable printer";
    const eplread::Result r = eplread::ReadEpl(stream, 832, 800);
    EXPECT_TRUE(r.problems.empty()) << ::testing::PrintToString(r.problems);
    ASSERT_EQ(r.labels.size(), 1u);
    EXPECT_EQ(Decode(r.labels[0], "turned"), (std::vector<std::string>{"Code128:TURNED", "ITF:123456"}));
}

TEST(VostelRender, AStoredGraphicDecodes) {
    Job j("TLP-2642");
    j.SetUp(400, 30);
    j.drv.StartPrintLabel("X", "PIC.LBL", 1, 0, 0, 0, 0);
    HBITMAP bmp = ItfPicture();
    j.Render([&] { j.drv.BitBlt(200, 150, bmp); });
    j.drv.EndPrintLabel(0);
    DeleteObject(bmp);
    const std::string stream = j.Take();
    EXPECT_NE(stream.find("GM\"BM001\""), std::string::npos);
    EXPECT_NE(stream.find("GG200,150,\"BM001\""), std::string::npos);
    const eplread::Result r = eplread::ReadEpl(stream, 832, 400);
    EXPECT_TRUE(r.problems.empty()) << ::testing::PrintToString(r.problems);
    ASSERT_EQ(r.labels.size(), 1u);
    EXPECT_EQ(Decode(r.labels[0], "stored"), std::vector<std::string>{"ITF:123456"});
}
