// Images: stored as PCX pictures and placed by name with flash memory,
// loaded raw with each label otherwise.
#include <gtest/gtest.h>

#include "fake_host.h"
#include "plugin_library.h"

using pelo_test::Fixture;

namespace {

// 10 x 3 monochrome: a white row, a black row, a striped row (set = white).
struct Mono {
    HBITMAP bitmap;
    Mono() {
        const BYTE bits[] = {0xFF, 0xC0, 0x00, 0x00, 0xAA, 0x80};
        bitmap = CreateBitmap(10, 3, 1, 1, bits);
    }
    ~Mono() { DeleteObject(bitmap); }
};

std::string Bytes(std::initializer_list<int> b) {
    std::string s;
    for (int v : b) s += static_cast<char>(v);
    return s;
}

std::string PcxHeader(int rowBytes, int xMaximum, int rows) {
    std::string h(128, '\0');
    h[0] = 10;
    h[1] = 1;
    h[2] = 1;
    h[3] = 1;
    h[8] = static_cast<char>(xMaximum);
    h[10] = static_cast<char>(rows - 1);
    h[19] = h[20] = h[21] = '\xFF';
    h[65] = 1;
    h[66] = static_cast<char>(rowBytes);
    h[68] = 1;
    return h;
}

}  // namespace

TEST(PeloImages, WithoutFlashTheImageLoadsRawAtOnce) {
    Fixture f("SRP770");
    f.TemplateMode(true);
    f.Start(1);
    f.Take();
    Mono m;
    ASSERT_EQ(f.drv.BitBlt(5, 7, m.bitmap), 1);
    // CR LF "LD", x, y, bytes per row, rows (16-bit little-endian), the rows
    // inverted so that set bits print, nothing beyond the width, an empty line.
    EXPECT_EQ(f.Take(), Bytes({'\r', '\n', 'L', 'D', 5, 0, 7, 0, 2, 0, 3, 0, 0x00, 0x00, 0xFF, 0xC0, 0x55, 0x40,
                               '\r', '\n'}));
    f.drv.NextLabel();
    EXPECT_EQ(f.Take(), "P1\r\n\r\n");  // placed by its load, nothing at print
    // The next label loads it again.
    ASSERT_EQ(f.drv.BitBlt(300, 2, m.bitmap), 1);
    EXPECT_EQ(f.Take().substr(0, 12), Bytes({'\r', '\n', 'L', 'D', 0x2C, 1, 2, 0, 2, 0, 3, 0}));
    f.drv.EndPrintLabel(0);
}

TEST(PeloImages, RowsBeyondTheLabelLengthAreCut) {
    Fixture f("SRP770");
    f.Q(DQ_SET_LABEL_SIZE, (832u << 16) | 9u);
    f.TemplateMode(true);
    f.Start(1);
    f.Take();
    Mono m;
    ASSERT_EQ(f.drv.BitBlt(0, 7, m.bitmap), 1);
    EXPECT_EQ(f.Take(), Bytes({'\r', '\n', 'L', 'D', 0, 0, 7, 0, 2, 0, 2, 0, 0x00, 0x00, 0xFF, 0xC0, '\r', '\n'}));
    f.drv.EndPrintLabel(0);
}

TEST(PeloImages, WithFlashTheImageIsStoredAsPcxAndPlacedByName) {
    Fixture f("SRP770 FLASH");
    f.TemplateMode(true);
    f.Start(1);
    f.Take();
    Mono m;
    ASSERT_EQ(f.drv.BitBlt(5, 7, m.bitmap), 1);
    // Rows of an even byte count, bits beyond the width white.
    const std::string rows = Bytes({0xC2, 0xFF, 0x00, 0x3F, 0xAA, 0xBF});
    EXPECT_EQ(f.Take(), "IS134,'BM001'" + PcxHeader(2, 9, 3) + rows + "\r\n\r\n");
    f.QText(DQ_SET_FIELD_NAME, "LOGOFILE123");
    ASSERT_EQ(f.drv.BitBlt(100, 50, m.bitmap), 1);
    EXPECT_EQ(f.Take().substr(0, 14), "IS134,'LOGOFIL");
    f.drv.NextLabel();
    // Fixed images only: no template; the images are placed by name.
    EXPECT_EQ(f.Take(), "IR5,7,'BM001'\r\nIR100,50,'LOGOFILE'\r\nP1\r\n\r\n");
    // The next label places the stored images again without sending them.
    ASSERT_EQ(f.drv.BitBlt(5, 7, m.bitmap), 1);
    ASSERT_EQ(f.drv.BitBlt(100, 50, m.bitmap), 1);
    EXPECT_EQ(f.Take(), "");
    EXPECT_EQ(f.drv.EndPrintLabel(0), 1);
    // Stored images go at the end of the job.
    EXPECT_EQ(f.Take(), "IR5,7,'BM001'\r\nIR100,50,'LOGOFILE'\r\nP1\r\n\r\nID*\r\n");
}

TEST(PeloImages, AVariableImageIsStoredAgainForEachLabel) {
    Fixture f("SRP770 FLASH");
    f.TemplateMode(true);
    f.Start(2);
    f.Take();
    Mono m;
    f.Q(DQ_FIELD_VARIABLE);
    ASSERT_EQ(f.drv.BitBlt(5, 7, m.bitmap), 1);
    f.Take();
    f.drv.NextLabel();
    EXPECT_EQ(f.Take(), "\r\nTD*\r\n\r\nTS'Tagmro'\r\nIR5,7,'BM001'\r\nTE\r\n\r\nTR'Tagmro'\r\n\r\n?\r\nP1\r\n\r\n");
    f.Q(DQ_FIELD_VARIABLE);
    ASSERT_EQ(f.drv.BitBlt(5, 7, m.bitmap), 1);
    EXPECT_EQ(f.Take().substr(0, 28), "\r\nID'BM001'\r\n\r\nIS134,'BM001'");
    f.drv.EndPrintLabel(0);
    EXPECT_EQ(f.Take(), "TR'Tagmro'\r\n\r\n?\r\nP2\r\n\r\nID*\r\n");
}

TEST(PeloImages, ColourPicturesAreDitheredToInk) {
    HBITMAP colour = tgtest::TwoToneScreenBitmap(16, 2, 8);

    Fixture f("SRP770");
    f.TemplateMode(true);
    f.Start(1);
    f.Take();
    ASSERT_EQ(f.drv.BitBlt(0, 0, colour), 1);
    EXPECT_EQ(f.Take(), Bytes({'\r', '\n', 'L', 'D', 0, 0, 0, 0, 2, 0, 2, 0, 0xFF, 0x00, 0xFF, 0x00, '\r', '\n'}));
    EXPECT_TRUE(f.screen.messages.empty());
    f.drv.EndPrintLabel(0);
    DeleteObject(colour);
    EXPECT_EQ(f.drv.BitBlt(0, 0, nullptr), 0);
}

TEST(PeloImages, LargeImagesReportProgressOnLocalPorts) {
    const int rows = 120;
    std::vector<BYTE> bits(static_cast<std::size_t>(rows) * 2, 0xFF);
    HBITMAP tall = CreateBitmap(16, rows, 1, 1, bits.data());
    Fixture f("SRP770");
    f.TemplateMode(true);
    ASSERT_EQ(f.drv.StartPrintLabel("com2", "label", 1, 400, 832, 0, 0, 0, 0), 1);
    ASSERT_EQ(f.drv.BitBlt(0, 0, tall), 1);
    std::vector<std::string> expected{"progress start 120"};
    for (int r = 12; r <= rows; r += 12) expected.push_back("progress " + std::to_string(r));
    expected.push_back("progress end");
    EXPECT_EQ(pelo_test::Service().calls, expected);
    f.drv.EndPrintLabel(0);

    Fixture remote("SRP770");
    remote.TemplateMode(true);
    ASSERT_EQ(remote.drv.StartPrintLabel("IP:printer:9100", "label", 1, 400, 832, 0, 0, 0, 0), 1);
    ASSERT_EQ(remote.drv.BitBlt(0, 0, tall), 1);
    EXPECT_TRUE(pelo_test::Service().calls.empty());
    remote.drv.EndPrintLabel(0);
    DeleteObject(tall);
}
