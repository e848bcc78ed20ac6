// Tagdesk.exe filling a bitmap field from a picture file that another
// program names over the pipe: a one-bit BMP of a Code 128 printed through
// the ZPL driver, drawn by an outside ZPL renderer and read by an outside
// decoder; a broken file that leaves the picture as it was; and an 8-bit
// colour BMP on a driver that prints colour bitmaps, which keeps its
// colours and reaches the driver with its palette. And the graphic field
// dialog of Field > Picture and Edit field: pictures imported through its
// file dialog, pasted from the clipboard, dithered in its dither dialog and
// printed through Kormin.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bmp_fixtures.h"
#include "host_process.h"
#include "kormin_print.h"
#include "oracle.h"
#include "pixels.h"
#include "remote_tagdesk.h"
#include "strikod.h"
#include "tg_driver_contract.h"
#include "tg_label_doc.h"
#include "tg_model.h"
#include "tg_picture_res.h"
#include "tg_router.h"
#include "tg_shell_res.h"

namespace tgtest_app {
namespace {

constexpr int kLongWait = 30000;
// 0.1 mm; 90 % of the width is the 500 units a placeable metafile fills.
constexpr int kLabelWidth = 556, kLabelLength = 300;
constexpr int kDotsPerMm = 8;
constexpr int kCodeW = 400, kCodeH = 120;             // pixels = dots at 8 a millimetre
constexpr char kCodeText[] = "PIC-42";

// A Code 128 of the text with quiet zones, drawn by the barcode library on a
// white canvas: dark or not, row by row; empty when it cannot be drawn.
std::vector<bool> Code128Dark(const char* text) {
    std::uint32_t* bits = nullptr;
    HBITMAP canvas = tgtest::CreateWhiteDib(kCodeW, kCodeH, &bits);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, canvas);
    RECT rect{0, 0, kCodeW - 1, kCodeH - 1};
    char data[64] = {};
    std::strcpy(data, text);
    const int drawn = TgBar_DrawCode128(dc, &rect, 0, data, kCodeH, 30, 0, 0, 0, 10, 10);
    SelectObject(dc, old);
    DeleteDC(dc);
    const tgtest::Pixels p = tgtest::ReadPixels(canvas);
    DeleteObject(canvas);
    return drawn && !p.Empty() ? p.Dark() : std::vector<bool>{};
}

// That symbol as a one-bit BMP.
bmpfix::Bytes Code128Bmp(const char* text) {
    const std::vector<bool> dark = Code128Dark(text);
    if (dark.empty()) return {};
    std::vector<std::uint32_t> pixels;
    for (bool d : dark) pixels.push_back(d ? 0u : 1u);
    return bmpfix::BmpFile(kCodeW, kCodeH, 1, {0x000000, 0xFFFFFF}, pixels);
}

// That symbol as a 24-bit BMP of dark blue bars on light grey.
constexpr std::uint32_t kLightGrey = 0xC8C8C8, kDarkBlue = 0x202070;
bmpfix::Bytes Code128ColourBmp(const char* text) {
    const std::vector<bool> dark = Code128Dark(text);
    if (dark.empty()) return {};
    std::vector<std::uint32_t> pixels;
    for (bool d : dark) pixels.push_back(d ? kDarkBlue : kLightGrey);
    return bmpfix::BmpFile(kCodeW, kCodeH, 24, {}, pixels);
}

// That symbol as a placeable metafile of black rectangles, one a bar, in a
// box of its pixels.
bmpfix::Bytes Code128Metafile(const char* text) {
    const std::vector<bool> dark = Code128Dark(text);
    if (dark.empty()) return {};
    HDC dc = CreateMetaFileA(nullptr);
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    SelectObject(dc, GetStockObject(NULL_PEN));
    const int y = kCodeH / 2;
    for (int x = 0; x < kCodeW;) {
        if (!dark[static_cast<std::size_t>(y * kCodeW + x)]) {
            ++x;
            continue;
        }
        int end = x;
        while (end < kCodeW && dark[static_cast<std::size_t>(y * kCodeW + end)]) ++end;
        Rectangle(dc, x, 0, end + 1, kCodeH + 1);  // a null pen leaves out the right and bottom edges
        x = end;
    }
    HMETAFILE mf = CloseMetaFile(dc);
    const UINT size = GetMetaFileBitsEx(mf, 0, nullptr);
    bmpfix::Bytes file(22 + size, 0);
    GetMetaFileBitsEx(mf, size, file.data() + 22);
    DeleteMetaFile(mf);
    bmpfix::Put32(file, 0, 0x9AC6CDD7u);
    bmpfix::Put16(file, 10, kCodeW);
    bmpfix::Put16(file, 12, kCodeH);
    bmpfix::Put16(file, 14, 1440);
    return file;
}

// A label with the bitmap field PIC (a small white picture) at rect.
bool WritePictureLabel(const std::string& path, const RECT& rect, std::int16_t rotation, int width, int length) {
    BeginModelLabel();
    std::vector<std::uint8_t> white(16, 0xFF);
    HBITMAP picture = CreateBitmap(8, 8, 1, 1, white.data());
    tg::KindData kd{};
    std::memcpy(kd.common.name, "PIC", 3);
    kd.picture.marker = ' ';
    tg::AddField(rect.left, rect.top, rect.right, rect.bottom, &kd, tg::kKindBitmap, rotation, tg::HandleToSlot(picture), 0, 0);
    return EndModelLabel(path, width, length);
}

std::string Upper(std::string s) {
    if (!s.empty()) CharUpperBuffA(&s[0], static_cast<DWORD>(s.size()));
    return s;
}

class TagdeskPictureFiles : public RemoteTagdesk {
protected:
    void TearDown() override {
        RemoteTagdesk::TearDown();
        SetEnvironmentVariableA("TAGMARO_TESTDRV_ANSWERS", nullptr);
    }
    // Tagdesk in a folder whose pictures live in PICS, on the label.
    void Start(const std::string& dir, const RECT& field, std::int16_t rotation = 0) {
        dir_ = dir;
        pictures_ = dir_ + "\\PICS";
        CreateDirectoryA(pictures_.c_str(), nullptr);
        const std::string ini = dir_ + "\\label.ini";
        WritePrivateProfileStringA("Directories", "GraphicDirectory", pictures_.c_str(), ini.c_str());
        WritePrivateProfileStringA("DDEserver", "ServerName", service_.c_str(), ini.c_str());
        WritePrivateProfileStringA("DDEserver", "ServerTopic", topic_.c_str(), ini.c_str());
        StartAndWaitForPipe(dir_);
        label_ = dir_ + "\\PICTURE.LBL";
        ASSERT_TRUE(WritePictureLabel(label_, field, rotation, width_, length_));
        ASSERT_EQ(Pipe({"-x", "LABEL " + label_}).output, "1\n");
        const DWORD start = GetTickCount();
        while (Pipe({"-r", "PRNSTAT", "-r", "GETLABELNAME"}).output != "READY\n" + label_ + "\n") {
            ASSERT_LT(GetTickCount() - start, static_cast<DWORD>(kLongWait)) << "the label was not opened";
            Sleep(100);
        }
    }
    // The one label printed to the port file, rendered; what the decoder reads.
    std::vector<tgtest::Decoded> PrintAndDecode(const std::string& png) {
        const std::string file = PrintAndRender(png);
        return file.empty() ? std::vector<tgtest::Decoded>{} : tgtest::ZXingRead(file, "-noscale");
    }
    // The one label printed to the port file, rendered to png in the folder;
    // the rendering's path, empty when there is none.
    std::string PrintAndRender(const std::string& png) {
        const std::string port = dir_ + "\\out.prn";
        DeleteFileA(port.c_str());
        EXPECT_EQ(Pipe({"-x", "PRINT 1"}).output, "1\n");
        const std::vector<std::string> labels = printtest::ZplLabels(WaitForZplLabels(port, 1));
        if (labels.size() != 1) {
            ADD_FAILURE() << "labels printed: " << labels.size();
            return {};
        }
        const std::string file = dir_ + "\\" + png;
        if (!tgtest::RenderZpl(printtest::ZplForRenderer(labels[0]), width_ / 10.0, length_ / 10.0,
                               kDotsPerMm, file)) {
            ADD_FAILURE() << "the renderer failed";
            return {};
        }
        return file;
    }
    // The picture file of the Code 128 poked into PIC (the poke's value:
    // the file and what follows it), printed and read.
    void ExpectPokedCodePrints(const std::string& value, const char* text = kCodeText) {
        ASSERT_EQ(Pipe({"-x", "POKE PIC " + value}).output, "1\n");
        const std::vector<tgtest::Decoded> found = PrintAndDecode(value.substr(0, value.find(' ')) + ".png");
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].format, "Code128");
        EXPECT_EQ(found[0].text, text);
    }
    // The bitmap fields as the server lists them, pictures included.
    std::string BitmapFieldsOverThePipe() {
        const std::string file = dir_ + "\\picture.bin";
        DeleteFileA(file.c_str());
        EXPECT_EQ(Pipe({"-o", file, "-r", "ENUMFIELDS 1 5"}).exitCode, 0u);
        return ReadText(file);
    }
    // The size of PIC's picture as the server sends it.
    SIZE PictureSizeOverThePipe() {
        const std::string reply = BitmapFieldsOverThePipe();
        const std::string head = "5 0 0 \"PIC\" ";
        const std::size_t at = reply.find(' ', head.size()) + 1;
        if (reply.compare(0, head.size(), head) != 0 || reply.size() < at + sizeof(BITMAPINFOHEADER)) return SIZE{};
        BITMAPINFOHEADER h{};
        std::memcpy(&h, reply.data() + at, sizeof h);
        return SIZE{h.biWidth, h.biHeight < 0 ? -h.biHeight : h.biHeight};
    }
    // The picture of PIC as the server sends it (a packed 24-bit DIB).
    tgtest::Pixels PictureOverThePipe() {
        const std::string reply = BitmapFieldsOverThePipe();
        const std::string head = "5 0 0 \"PIC\" ";
        if (reply.compare(0, head.size(), head) != 0) return {};
        const std::size_t length = std::strtoul(reply.c_str() + head.size(), nullptr, 10);
        const std::size_t at = reply.find(' ', head.size()) + 1;
        if (reply.size() < at + length) return {};
        return tgtest::PixelsOfPackedDib(reply.substr(at, length));
    }

    // The rendered label's dark pixels.
    int DarkPixels(const std::string& png) {
        const tgtest::UnixResult r = tgtest::RunUnix("convert " + tgtest::ShellQuote(tgtest::UnixPath(png)) +
                                                     " -colorspace gray -threshold 50% -format '%[fx:w*h*(1-mean)]' info:");
        EXPECT_EQ(r.exitCode, 0) << r.output;
        return static_cast<int>(std::strtod(r.output.c_str(), nullptr) + 0.5);
    }
    void Quit() {
        Pipe({"-x", "QUIT"});
        EXPECT_EQ(program_.Wait(kLongWait), 0u);
        main_ = nullptr;
    }

    std::string dir_, pictures_, label_;
    int width_ = kLabelWidth, length_ = kLabelLength;  // of the label, 0.1 mm
};

TEST_F(TagdeskPictureFiles, APokedOneBitPictureIsPrintedAndABrokenOneLeavesItAsItWas) {
    service_ = Upper(cmdtest::UniqueName("tgb"));
    topic_ = "PIC";
    // 400 x 120 dots at 8 a millimetre: the picture prints at its own size.
    Start(KorminPrintFolder("pic_kormin"), RECT{20, 20, 20 + kCodeW * 10 / kDotsPerMm, 20 + kCodeH * 10 / kDotsPerMm});
    const bmpfix::Bytes code = Code128Bmp(kCodeText);
    ASSERT_FALSE(code.empty());
    ASSERT_TRUE(bmpfix::WriteFileBytes(pictures_ + "\\CODE.BMP", code));
    ASSERT_TRUE(bmpfix::WriteFileBytes(pictures_ + "\\BROKEN.BMP", bmpfix::Bytes(code.begin(), code.end() - 200)));

    ExpectPokedCodePrints("CODE.BMP");

    const std::string before = BitmapFieldsOverThePipe();
    ASSERT_NE(before.find("\"PIC\""), std::string::npos);
    ASSERT_EQ(Pipe({"-x", "POKE PIC BROKEN.BMP"}).output, "1\n");
    EXPECT_TRUE(BitmapFieldsOverThePipe() == before) << "the truncated file must not replace the picture";
}

// Pictures made by an outside converter from the Code 128 picture: GIF and
// JPEG read by Imagrel beside the program, a 24-bit BMP and a 24-bit PCX;
// each is poked into the field of a Tagdesk of its own, printed and its
// Code 128 read again.
TEST_F(TagdeskPictureFiles, ConvertedPicturesArePrintedAndTheirCodeIsReadAgain) {
    struct Case {
        const char* name;
        const char* as;
    } cases[] = {{"CODE.GIF", ""},
                 {"CODE.JPG", "-quality 100 "},
                 {"CODE24.BMP", "-type TrueColor BMP3:"},
                 {"CODE.PCX", "-type TrueColor PCX:"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service_ = Upper(cmdtest::UniqueName("tgj"));
        topic_ = "IMG";
        const std::string dir = KorminPrintFolder(std::string("pic_") + c.name);
        ASSERT_TRUE(CopyFileA((BinDir() + "\\Imagrel.dll").c_str(), (dir + "\\Imagrel.dll").c_str(), FALSE));
        Start(dir, RECT{20, 20, 20 + kCodeW * 10 / kDotsPerMm, 20 + kCodeH * 10 / kDotsPerMm});
        const std::string bmp = pictures_ + "\\CODE.BMP";
        ASSERT_TRUE(bmpfix::WriteFileBytes(bmp, Code128Bmp(kCodeText)));
        const tgtest::UnixResult made = tgtest::RunUnix("convert " + tgtest::ShellQuote(tgtest::UnixPath(bmp)) + " " +
                                                        c.as + tgtest::ShellQuote(tgtest::UnixPath(pictures_ + "\\" + c.name)));
        ASSERT_EQ(made.exitCode, 0) << made.output;
        ExpectPokedCodePrints(c.name);
        Quit();
    }
}

// A placeable metafile is played into a bitmap of 90 % of the label's width
// (here the field's 400 dots) and printed.
TEST_F(TagdeskPictureFiles, APlaceableMetafileIsPlayedIntoABitmapAndPrinted) {
    service_ = Upper(cmdtest::UniqueName("tgw"));
    topic_ = "WMF";
    Start(KorminPrintFolder("pic_metafile"), RECT{20, 20, 20 + kCodeW * 10 / kDotsPerMm, 20 + kCodeH * 10 / kDotsPerMm});
    const bmpfix::Bytes metafile = Code128Metafile(kCodeText);
    ASSERT_FALSE(metafile.empty());
    ASSERT_TRUE(bmpfix::WriteFileBytes(pictures_ + "\\CODE.WMF", metafile));
    ExpectPokedCodePrints("CODE.WMF");
}

// The picture turns with a field turned a quarter.
TEST_F(TagdeskPictureFiles, APictureTurnsWithItsField) {
    service_ = Upper(cmdtest::UniqueName("tgt"));
    topic_ = "TRN";
    Start(MakeProgramFolder("pic_turned"), RECT{20, 20, 20 + kCodeH * 10 / kDotsPerMm, 20 + kCodeW * 10 / kDotsPerMm}, 1);
    ASSERT_TRUE(bmpfix::WriteFileBytes(pictures_ + "\\CODE.BMP", Code128Bmp(kCodeText)));
    ASSERT_EQ(Pipe({"-x", "POKE PIC CODE.BMP"}).output, "1\n");
    const SIZE size = PictureSizeOverThePipe();
    EXPECT_EQ(size.cx, kCodeH);
    EXPECT_EQ(size.cy, kCodeW);
}

// Two jobs of one Tagdesk with another picture poked between them: the
// printer holds the first one, so the second job must download its own.
TEST_F(TagdeskPictureFiles, APictureChangedBetweenTwoPrintsIsDownloadedAgain) {
    service_ = Upper(cmdtest::UniqueName("tgs"));
    topic_ = "TWO";
    Start(KorminPrintFolder("pic_two_jobs"), RECT{20, 20, 20 + kCodeW * 10 / kDotsPerMm, 20 + kCodeH * 10 / kDotsPerMm});
    ASSERT_TRUE(bmpfix::WriteFileBytes(pictures_ + "\\CODE.BMP", Code128Bmp(kCodeText)));
    ASSERT_TRUE(bmpfix::WriteFileBytes(pictures_ + "\\OTHER.BMP", Code128Bmp("NEW-77")));
    ExpectPokedCodePrints("CODE.BMP");
    ExpectPokedCodePrints("OTHER.BMP", "NEW-77");
    // The same picture once more: the printer's copy is used.
    const std::string port = dir_ + "\\out.prn";
    DeleteFileA(port.c_str());
    ASSERT_EQ(Pipe({"-x", "POKE PIC OTHER.BMP"}).output, "1\n");
    ASSERT_EQ(Pipe({"-x", "PRINT 1"}).output, "1\n");
    const std::string zpl = WaitForZplLabels(port, 1);
    EXPECT_NE(zpl.find("^XGBTMAP001"), std::string::npos);
    EXPECT_EQ(zpl.find("~DG"), std::string::npos);
}

// A colour picture on a printer without colour bitmaps is dithered, not cut
// at a threshold: its light grey background (200) and its dark blue bars
// (grey 41) print their shares of dots, so that the whole is as dark as the
// picture's grey.
TEST_F(TagdeskPictureFiles, AColourPictureOnAOneColourPrinterPrintsDitheredAsDarkAsItsGrey) {
    service_ = Upper(cmdtest::UniqueName("tgg"));
    topic_ = "GRY";
    Start(KorminPrintFolder("pic_grey"), RECT{20, 20, 20 + kCodeW * 10 / kDotsPerMm, 20 + kCodeH * 10 / kDotsPerMm});
    ASSERT_TRUE(bmpfix::WriteFileBytes(pictures_ + "\\GREY.BMP", Code128ColourBmp(kCodeText)));
    ASSERT_EQ(Pipe({"-x", "POKE PIC GREY.BMP"}).output, "1\n");
    const std::vector<bool> dark = Code128Dark(kCodeText);
    ASSERT_FALSE(dark.empty());
    const double bars = static_cast<double>(std::count(dark.begin(), dark.end(), true)) / dark.size();
    auto grey = [](std::uint32_t rgb) {
        return (0.299 * (rgb >> 16 & 0xFF) + 0.587 * (rgb >> 8 & 0xFF) + 0.114 * (rgb & 0xFF)) / 255.0;
    };
    const double expected = bars * (1 - grey(kDarkBlue)) + (1 - bars) * (1 - grey(kLightGrey));
    const std::string png = PrintAndRender("grey.png");
    ASSERT_FALSE(png.empty());
    const double printed = static_cast<double>(DarkPixels(png)) / (kCodeW * kCodeH);
    EXPECT_NEAR(printed, expected, 0.03);
    EXPECT_GT(printed, bars + 0.05) << "the light grey prints dots too";
}

// A poke that names a turn: the picture is turned a quarter (its size
// swapped), prints turned into a field of that shape and still reads.
TEST_F(TagdeskPictureFiles, APictureTurnedByItsPokePrintsTurned) {
    service_ = Upper(cmdtest::UniqueName("tgq"));
    topic_ = "QTR";
    length_ = 600;
    Start(KorminPrintFolder("pic_poke_turn"), RECT{20, 20, 20 + kCodeH * 10 / kDotsPerMm, 20 + kCodeW * 10 / kDotsPerMm});
    ASSERT_TRUE(bmpfix::WriteFileBytes(pictures_ + "\\CODE.BMP", Code128Bmp(kCodeText)));
    ASSERT_EQ(Pipe({"-x", "POKE PIC CODE.BMP 90"}).output, "1\n");
    const SIZE size = PictureSizeOverThePipe();
    EXPECT_EQ(size.cx, kCodeH);
    EXPECT_EQ(size.cy, kCodeW);
    ExpectPokedCodePrints("CODE.BMP 90");
}

TEST_F(TagdeskPictureFiles, AnEightBitColourPictureKeepsItsColoursAndReachesTheDriverWithAPalette) {
    service_ = Upper(cmdtest::UniqueName("tgc"));
    topic_ = "COL";
    SetEnvironmentVariableA("TAGMARO_TESTDRV_ANSWERS", (std::to_string(DQ_COLOR_BITMAPS) + "=1").c_str());
    Start(MakeProgramFolder("pic_colour"), RECT{20, 20, 300, 200});
    constexpr int kW = 7, kH = 5;
    std::vector<std::uint32_t> table(256, 0), pixels;
    for (int i = 0; i < 256; ++i)
        table[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>((i * 37 + 11) % 256) << 16 |
                                             static_cast<std::uint32_t>((i * 53 + 7) % 256) << 8 |
                                             static_cast<std::uint32_t>((i * 29 + 101) % 256);
    for (int i = 0; i < kW * kH; ++i) pixels.push_back(static_cast<std::uint32_t>(i * 7 % 256));
    ASSERT_TRUE(bmpfix::WriteFileBytes(pictures_ + "\\COLOUR.BMP", bmpfix::BmpFile(kW, kH, 8, table, pixels)));

    ASSERT_EQ(Pipe({"-x", "POKE PIC COLOUR.BMP"}).output, "1\n");
    const tgtest::Pixels sent = PictureOverThePipe();
    ASSERT_EQ(sent.width, kW);
    ASSERT_EQ(sent.height, kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            EXPECT_EQ(sent.Rgb(x, y), table[pixels[static_cast<std::size_t>(y * kW + x)]]) << x << "," << y;

    const std::string log = dir_ + "\\driver.log";
    ASSERT_EQ(Pipe({"-x", "PRINT 1"}).output, "1\n");
    const DWORD start = GetTickCount();
    while (ReadText(log).find("EndPrintLabel") == std::string::npos) {
        ASSERT_LT(GetTickCount() - start, static_cast<DWORD>(kLongWait)) << "the label was not printed";
        Sleep(100);
    }
    const std::string text = ReadText(log);
    const std::string palette = "DQ_SET_BITMAP_PALETTE value=";
    const std::size_t at = text.find(palette);
    ASSERT_NE(at, std::string::npos) << "no palette reached the driver";
    EXPECT_NE(text.compare(at + palette.size(), 4, "0x0\n"), 0) << "the palette was null";
    const std::size_t blit = text.find("pBitBlt", at);
    ASSERT_NE(blit, std::string::npos);
    EXPECT_EQ(text.find("bitmap=0x0\n", blit), std::string::npos) << "the picture did not reach the driver";
}

// The readers' edge cases in the running program, each file poked into the
// label's picture: a placeable metafile takes 90 % of the label's width, or
// of its length when that is the smaller share; a plain one 500 x 500; a GIF
// named .JPG is read as GIF, a ".JPEG" is no picture; four planes of a PCX add
// up to the colour index; a version 5 PCX without its palette marker takes the
// header's colours; a Paint file keeps 464 of its 1000 rows; the B format's
// run counts 0 and 200 repeat 256 and 200 times.
TEST_F(TagdeskPictureFiles, TheReadersEdgeCasesHoldInTheRunningProgram) {
    auto metafile = [](bool placeable) {
        HDC dc = CreateMetaFileA(nullptr);
        Rectangle(dc, 0, 0, 1000, 1000);
        HMETAFILE mf = CloseMetaFile(dc);
        const UINT size = GetMetaFileBitsEx(mf, 0, nullptr);
        const std::size_t head = placeable ? 22 : 0;
        bmpfix::Bytes file(head + size, 0);
        GetMetaFileBitsEx(mf, size, file.data() + head);
        DeleteMetaFile(mf);
        if (placeable) {
            bmpfix::Put32(file, 0, 0x9AC6CDD7u);
            bmpfix::Put16(file, 10, 2000);
            bmpfix::Put16(file, 12, 1000);
            bmpfix::Put16(file, 14, 1440);
        }
        return file;
    };
    for (int length : {600, 400}) {
        SCOPED_TRACE(length);
        service_ = Upper(cmdtest::UniqueName("tge"));
        topic_ = "EDG";
        width_ = 1000;
        length_ = length;
        const std::string dir = KorminPrintFolder("pic_edges_" + std::to_string(length));
        ASSERT_TRUE(CopyFileA((BinDir() + "\\Imagrel.dll").c_str(), (dir + "\\Imagrel.dll").c_str(), FALSE));
        Start(dir, RECT{20, 20, 120, 70});
        ASSERT_TRUE(bmpfix::WriteFileBytes(pictures_ + "\\BOX.WMF", metafile(true)));
        ASSERT_EQ(Pipe({"-x", "POKE PIC BOX.WMF"}).output, "1\n");
        const SIZE placeable = PictureSizeOverThePipe();
        // 900 x 450 or 720 x 360 label units at 8 dots a millimetre.
        EXPECT_EQ(placeable.cx, length == 600 ? 720 : 576);
        EXPECT_EQ(placeable.cy, length == 600 ? 360 : 288);
        if (length == 400) {
            Quit();
            continue;
        }
        ASSERT_TRUE(bmpfix::WriteFileBytes(pictures_ + "\\PLAIN.WMF", metafile(false)));
        ASSERT_EQ(Pipe({"-x", "POKE PIC PLAIN.WMF"}).output, "1\n");
        EXPECT_EQ(PictureSizeOverThePipe().cx, 500);
        EXPECT_EQ(PictureSizeOverThePipe().cy, 500);

        const std::string bmp = pictures_ + "\\SMALL.BMP";
        std::vector<std::uint32_t> pixels(32 * 16, 0xFF0000);
        ASSERT_TRUE(bmpfix::WriteFileBytes(bmp, bmpfix::BmpFile(32, 16, 24, {}, pixels)));
        for (const char* name : {"GIF.JPG", "REAL.JPEG"}) {
            const tgtest::UnixResult made = tgtest::RunUnix("convert " + tgtest::ShellQuote(tgtest::UnixPath(bmp)) +
                                                            (name[0] == 'G' ? " GIF:" : " JPEG:") +
                                                            tgtest::ShellQuote(tgtest::UnixPath(pictures_ + "\\" + name)));
            ASSERT_EQ(made.exitCode, 0) << made.output;
        }
        ASSERT_EQ(Pipe({"-x", "POKE PIC GIF.JPG"}).output, "1\n");
        EXPECT_EQ(PictureSizeOverThePipe().cx, 32) << "a GIF named .JPG is read as GIF";
        ASSERT_EQ(Pipe({"-x", "POKE PIC REAL.JPEG"}).output, "1\n");
        EXPECT_EQ(PictureSizeOverThePipe().cx, 32) << "a .JPEG is no picture: the picture stays";

        // Four planes of one bit, 8 x 1: pixel x adds up the planes' bits.
        bmpfix::Bytes pcx = bmpfix::PcxHeader(5, 1, 4, 8, 1, 1);
        pcx.insert(pcx.end(), {0xAA, 0xC1, 0xCC, 0xC1, 0xF0, 0xC1, 0xFF});  // bytes from 0xC0 on as runs of one
        ASSERT_TRUE(bmpfix::WriteFileBytes(pictures_ + "\\PLANES.PCX", pcx));
        ASSERT_EQ(Pipe({"-x", "POKE PIC PLANES.PCX"}).output, "1\n");
        tgtest::Pixels got = PictureOverThePipe();
        ASSERT_EQ(got.width, 8);
        for (int x = 0; x < 8; ++x) {
            const std::uint32_t v = static_cast<std::uint32_t>(15 - x);  // from the planes' bit patterns
            EXPECT_EQ(got.Rgb(x, 0), v << 16 | (2 * v) << 8 | 3 * v) << x;
        }
        // Eight bits of version 5, long enough for a palette at its end but
        // without the marker: the header's colours.
        bmpfix::Bytes vga = bmpfix::PcxHeader(5, 8, 1, 4, 1, 4);
        vga.insert(vga.end(), {1, 2, 3, 5});
        vga.resize(vga.size() + 800, 0);
        ASSERT_TRUE(bmpfix::WriteFileBytes(pictures_ + "\\NOMARK.PCX", vga));
        ASSERT_EQ(Pipe({"-x", "POKE PIC NOMARK.PCX"}).output, "1\n");
        got = PictureOverThePipe();
        ASSERT_EQ(got.width, 4);
        EXPECT_EQ(got.Rgb(3, 0), 0x050A0Fu);

        bmpfix::Bytes paint = bmpfix::PaintHeader(false, 1000, 1000);
        paint.resize(paint.size() + 125 * 1000, 0xFF);
        ASSERT_TRUE(bmpfix::WriteFileBytes(pictures_ + "\\TALL.MSP", paint));
        ASSERT_EQ(Pipe({"-x", "POKE PIC TALL.MSP"}).output, "1\n");
        EXPECT_EQ(PictureSizeOverThePipe().cy, 464);

        // Two rows of 2040 pixels (256 bytes): a run of 256 black bytes, then
        // 200 white bytes and 56 black ones.
        bmpfix::Bytes b(152, 0);
        b[0] = 'B';
        b[1] = 'C';
        bmpfix::Put32(b, 36, 128);
        bmpfix::Put32(b, 52, 2040);
        bmpfix::Put32(b, 56, 2);
        b.insert(b.end(), {0xF6, 0x00, 0x00, 0xF6, 200, 0xFF});
        b.resize(b.size() + 56, 0x00);
        ASSERT_TRUE(bmpfix::WriteFileBytes(pictures_ + "\\RUNS.B", b));
        ASSERT_EQ(Pipe({"-x", "POKE PIC RUNS.B"}).output, "1\n");
        got = PictureOverThePipe();
        ASSERT_EQ(got.width, 2040);
        ASSERT_EQ(got.height, 2);
        for (int x : {0, 1000, 2039}) EXPECT_EQ(got.Rgb(x, 0) & 0xFFFFFF, 0u) << x;
        for (int x : {0, 1599}) EXPECT_EQ(got.Rgb(x, 1) & 0xFFFFFF, 0xFFFFFFu) << x;
        for (int x : {1600, 2039}) EXPECT_EQ(got.Rgb(x, 1) & 0xFFFFFF, 0u) << x;
        Quit();
    }
}

// ---- The graphic field dialog.

constexpr int kFileNameCombo = 1148, kFileNameEdit = 1152, kFileTypeCombo = 1136;
constexpr char kQrText[] = "PICTURE-QR-2026";

class TagdeskGraphicDialog : public TagdeskPictureFiles {
protected:
    // Tagdesk with its picture label, its pictures folder and Imagrel.
    void StartWithImagrel(const std::string& nameOrDir) {
        service_ = Upper(cmdtest::UniqueName("tgd"));
        topic_ = "GFX";
        const bool folder = nameOrDir.find('\\') != std::string::npos;
        const std::string dir = folder ? nameOrDir : KorminPrintFolder(nameOrDir);
        ASSERT_TRUE(CopyFileA((BinDir() + "\\Imagrel.dll").c_str(), (dir + "\\Imagrel.dll").c_str(), FALSE));
        Start(dir, RECT{20, 20, 120, 70});
    }
    // DIALOG_GRAPHIC opened by Field > Picture, or by editing field index.
    HWND OpenDialog(int index = -1) {
        if (index < 0) PostMessageA(main_, WM_COMMAND, CMD_NEW_PICTURE, 0);
        else PostMessageA(main_, WM_COMMAND, tg::kEditFieldCommand, static_cast<LPARAM>(index));
        return tgui::WaitForDialogWithItem(program_.Id(), IDC_GRAPHIC_IMPORT, kLongWait);
    }
    // Import in the dialog and the file chosen in its file dialog; the
    // file dialog's type list (its texts) into *types.
    void ImportFile(HWND dialog, const std::string& path, std::vector<std::string>* types = nullptr) {
        tgui::Press(dialog, IDC_GRAPHIC_IMPORT);
        HWND open = tgui::WaitForDialogWithItem(program_.Id(), kFileNameCombo, kLongWait);
        ASSERT_NE(open, nullptr) << "Import opened no file dialog";
        if (types) {
            // The file dialog's lists are wide.
            HWND list = GetDlgItem(open, kFileTypeCombo);
            const LRESULT n = SendMessageW(list, CB_GETCOUNT, 0, 0);
            for (LRESULT i = 0; i < n; ++i) {
                wchar_t text[256] = {};
                if (SendMessageW(list, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0) < 255)
                    SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
                char narrow[256] = {};
                WideCharToMultiByte(CP_ACP, 0, text, -1, narrow, sizeof narrow, nullptr, nullptr);
                types->push_back(narrow);
            }
        }
        tgui::SetItemText(open, kFileNameCombo, path);
        tgui::SetItemText(open, kFileNameEdit, path);
        tgui::Press(open, IDOK);
        ASSERT_TRUE(tgui::WaitGone(open, kLongWait));
    }
    // The dither dialog that opens for a colour picture.
    HWND WaitForDither() { return tgui::WaitForDialogWithItem(program_.Id(), IDC_DITHER_BRIGHTNESS, kLongWait); }
    // The label saved by the program and its fields read back.
    std::vector<tg::FieldRecord> SavedFields() {
        const std::string saved = dir_ + "\\SAVED.LBL";
        DeleteFileA(saved.c_str());
        EXPECT_EQ(Pipe({"-x", "SAVE 0 " + saved}).output, "1\n");
        const DWORD start = GetTickCount();
        while (GetFileAttributesA(saved.c_str()) == INVALID_FILE_ATTRIBUTES && GetTickCount() - start < kLongWait)
            Sleep(100);
        EXPECT_TRUE(tgtest::WaitForClosedFile(saved, kLongWait));
        return UsedFieldsOf(saved);
    }
    void MakePicture(const std::string& command) {
        const tgtest::UnixResult made = tgtest::RunUnix(command);
        ASSERT_EQ(made.exitCode, 0) << made.output;
    }
    std::string Unix(const std::string& path) { return tgtest::ShellQuote(tgtest::UnixPath(path)); }
};

// A QR Code drawn by the outside ZPL renderer, converted by ImageMagick to
// BMP, PCX, GIF and JPEG, each imported through the dialog into a label of
// its own (dithered, as the printer prints no colour) and printed through
// Kormin: every rendering of the print reads as the QR's text. The first
// dialog also shows the picture types of the file dialog and the scanner
// controls off, as no TWAIN library is there.
TEST_F(TagdeskGraphicDialog, ConvertedPicturesImportedThroughTheDialogPrintTheirQrCode) {
    const std::string png = tgtest::TempDir("pic_qr_source") + "\\QR.PNG";
    ASSERT_TRUE(tgtest::RenderZpl(std::string("^XA^FO16,16^BQN,2,4^FDQA,") + kQrText + "^FS^XZ", 30, 30, kDotsPerMm,
                                  png));
    const struct Case {
        const char* name;
        const char* as;
    } cases[] = {{"QR.BMP", "-type TrueColor BMP3:"}, {"QR.PCX", "-type TrueColor PCX:"}, {"QR.GIF", ""},
                 {"QR.JPG", "-quality 95 "}};
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        length_ = 400;
        StartWithImagrel(std::string("pic_dialog_") + c.name);
        const std::string picture = pictures_ + "\\" + c.name;
        MakePicture("convert " + Unix(png) + " " + c.as + Unix(picture));
        HWND dialog = OpenDialog();
        ASSERT_NE(dialog, nullptr) << "Field > Picture opened no graphic dialog";
        std::vector<std::string> types;
        if (first) {
            for (int id : {IDC_GRAPHIC_SCANNERGROUP, IDC_GRAPHIC_SELECTSOURCE, IDC_GRAPHIC_GETPICTURE})
                EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, id))) << id;
            EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, IDC_GRAPHIC_DITHERING)));
        }
        ImportFile(dialog, picture, first ? &types : nullptr);
        if (first) {
            ASSERT_GE(types.size(), 3u);
            EXPECT_NE(types[1].find("JPEG"), std::string::npos) << "the JPEG and GIF pair before the last pair: "
                                                                << types[0] << " / " << types[1] << " / " << types[2];
        }
        first = false;
        HWND dither = WaitForDither();
        ASSERT_NE(dither, nullptr) << "a colour picture on a one-colour printer opens the dither dialog";
        tgui::Press(dither, IDOK);
        ASSERT_TRUE(tgui::WaitGone(dialog, kLongWait));
        const std::vector<tgtest::Decoded> found = PrintAndDecode(std::string(c.name) + ".png");
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].format, "QRCode");
        EXPECT_EQ(found[0].text, kQrText);
        Quit();
    }
}

// A colour gradient dithered in 4 x 4 cells by dither.dll beside the program
// and in 8 x 8 cells by the built-in dither prints one bit a pixel, as dark
// on the whole as the gradient's grey.
TEST_F(TagdeskGraphicDialog, AGradientDitheredInEitherMatrixPrintsAsDarkAsItsGrey) {
    constexpr int kW = 160, kH = 80;
    for (int matrix : {IDC_DITHER_4X4, IDC_DITHER_8X8}) {
        SCOPED_TRACE(matrix);
        const std::string dir = KorminPrintFolder("pic_gradient_" + std::to_string(matrix));
        const std::string library = dir + "\\dither.dll";
        if (matrix == IDC_DITHER_4X4) ASSERT_TRUE(CopyFileA((BinDir() + "\\dither.dll").c_str(), library.c_str(), FALSE));
        else DeleteFileA(library.c_str());
        StartWithImagrel(dir);
        const std::string picture = pictures_ + "\\GRADIENT.BMP";
        MakePicture("convert -size " + std::to_string(kW) + "x" + std::to_string(kH) +
                    " gradient:'#F0A050'-'#183060' -type TrueColor BMP3:" + Unix(picture));
        const tgtest::UnixResult grey = tgtest::RunUnix("convert " + Unix(picture) +
                                                        " -grayscale Rec601Luma -format '%[fx:mean]' info:");
        ASSERT_EQ(grey.exitCode, 0) << grey.output;
        const double expected = 1.0 - std::strtod(grey.output.c_str(), nullptr);
        HWND dialog = OpenDialog();
        ASSERT_NE(dialog, nullptr);
        ImportFile(dialog, picture);
        HWND dither = WaitForDither();
        ASSERT_NE(dither, nullptr);
        tgui::Click(dither, matrix);
        tgui::Press(dither, IDOK);
        ASSERT_TRUE(tgui::WaitGone(dialog, kLongWait));
        const std::string png = PrintAndRender("gradient.png");
        ASSERT_FALSE(png.empty());
        const double darkness = static_cast<double>(DarkPixels(png)) / (kW * kH);
        EXPECT_NEAR(darkness, expected, 0.05);
        Quit();
    }
}

// The dither dialog of a picture whose settings were never chosen: 8 x 8,
// its check box on, brightness 0; paging from 250 stops at 255; Cancel ends
// the graphic dialog too and makes no field. A damaged file is reported and
// makes none either.
TEST_F(TagdeskGraphicDialog, TheDitherDialogStartsAtEightByEightStopsAt255AndItsCancelCancelsTheDialog) {
    StartWithImagrel("pic_dither_dialog");
    const std::string picture = pictures_ + "\\COLOUR.BMP";
    MakePicture("convert -size 40x20 gradient:red-blue -type TrueColor BMP3:" + Unix(picture));
    HWND dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr);
    ImportFile(dialog, picture);
    HWND dither = WaitForDither();
    ASSERT_NE(dither, nullptr);
    EXPECT_EQ(IsDlgButtonChecked(dither, IDC_DITHER_8X8), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dither, IDC_DITHER_KEEPSIZE), BST_CHECKED);
    EXPECT_EQ(tgui::ItemText(dither, IDC_DITHER_VALUE), "(0)");
    HWND bar = GetDlgItem(dither, IDC_DITHER_BRIGHTNESS);
    tgui::Send(dither, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 505), reinterpret_cast<LPARAM>(bar));
    EXPECT_EQ(tgui::ItemText(dither, IDC_DITHER_VALUE), "(250)");
    for (int page = 0; page < 2; ++page) {
        tgui::Send(dither, WM_HSCROLL, SB_PAGERIGHT, reinterpret_cast<LPARAM>(bar));
        EXPECT_EQ(tgui::ItemText(dither, IDC_DITHER_VALUE), "(255)");
    }
    tgui::Press(dither, IDCANCEL);
    EXPECT_TRUE(tgui::WaitGone(dither, kLongWait));
    EXPECT_TRUE(tgui::WaitGone(dialog, kLongWait)) << "Cancel in the dither dialog cancels the graphic dialog";

    // A damaged file is reported; the dialog stays and makes nothing.
    const bmpfix::Bytes code = Code128Bmp(kCodeText);
    ASSERT_TRUE(bmpfix::WriteFileBytes(pictures_ + "\\BROKEN.BMP", bmpfix::Bytes(code.begin(), code.end() - 200)));
    dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr);
    ImportFile(dialog, pictures_ + "\\BROKEN.BMP");
    HWND box = tgui::WaitForMessageBox(program_.Id(), "Tagmaro", kLongWait);
    ASSERT_NE(box, nullptr) << "no message for the damaged file";
    EXPECT_NE(tgui::MessageBoxText(box).find("cannot be read"), std::string::npos) << tgui::MessageBoxText(box);
    tgui::Press(box, IDOK);
    ASSERT_TRUE(tgui::WaitGone(box, kLongWait));
    EXPECT_TRUE(IsWindow(dialog)) << "the dialog stays open";
    tgui::Press(dialog, IDCANCEL);
    ASSERT_TRUE(tgui::WaitGone(dialog, kLongWait));
    const std::vector<tg::FieldRecord> fields = SavedFields();
    ASSERT_EQ(fields.size(), 1u) << "only the label's own picture";
}

// With a driver that prints colour bitmaps a colour picture becomes its
// field without the dither dialog.
TEST_F(TagdeskGraphicDialog, WithAColourPrinterTheDitherDialogNeverOpens) {
    service_ = Upper(cmdtest::UniqueName("tgk"));
    topic_ = "CLR";
    SetEnvironmentVariableA("TAGMARO_TESTDRV_ANSWERS", (std::to_string(DQ_COLOR_BITMAPS) + "=1").c_str());
    Start(MakeProgramFolder("pic_dialog_colour"), RECT{20, 20, 120, 70});
    const std::string picture = pictures_ + "\\COLOUR.BMP";
    MakePicture("convert -size 40x20 gradient:red-blue -type TrueColor BMP3:" + Unix(picture));
    HWND dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr);
    ImportFile(dialog, picture);
    ASSERT_TRUE(tgui::WaitGone(dialog, kLongWait)) << "the picture was taken without a dither step";
    EXPECT_EQ(tgui::WaitForDialogWithItem(program_.Id(), IDC_DITHER_BRIGHTNESS, 0), nullptr);
    const std::vector<tg::FieldRecord> fields = SavedFields();
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(fields[1].kind, tg::kKindBitmap);
    EXPECT_EQ(fields[1].right - fields[1].left, 50) << "40 dots at 8 a millimetre";
}

// With a TWAIN library in the program directory the scanner controls are
// on, and Get picture makes the source's picture a field.
TEST_F(TagdeskGraphicDialog, AScannerPictureBecomesAFieldThroughGetPicture) {
    service_ = Upper(cmdtest::UniqueName("tgs"));
    topic_ = "SCN";
    const std::string dir = KorminPrintFolder("pic_scanner");
    ASSERT_TRUE(CopyFileA((BinDir() + "\\tg_test_eztw32.dll").c_str(), (dir + "\\eztw32.dll").c_str(), FALSE));
    Start(dir, RECT{20, 20, 120, 70});
    HWND dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr);
    for (int id : {IDC_GRAPHIC_SCANNERGROUP, IDC_GRAPHIC_SELECTSOURCE, IDC_GRAPHIC_GETPICTURE})
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, id))) << id;
    tgui::Press(dialog, IDC_GRAPHIC_GETPICTURE);
    ASSERT_TRUE(tgui::WaitGone(dialog, kLongWait));
    const std::vector<tg::FieldRecord> fields = SavedFields();
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(fields[1].kind, tg::kKindBitmap);
    EXPECT_EQ(fields[1].right - fields[1].left, 20) << "16 dots at 8 a millimetre";
    EXPECT_EQ(fields[1].bottom - fields[1].top, 10);
}

// Paste takes a bitmap (its dots at 8 a millimetre as label units) and
// metafiles (their extents in 0.01 mm, else 300 x 300), each at the view's
// top-left corner.
TEST_F(TagdeskGraphicDialog, PastedBitmapsAndMetafilesGetTheirSizesAtTheViewsCorner) {
    StartWithImagrel("pic_paste");
    auto paste = [this](UINT format, HANDLE data) {
        SCOPED_TRACE(format);
        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        ASSERT_NE(SetClipboardData(format, data), nullptr);
        CloseClipboard();
        HWND dialog = OpenDialog();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDC_GRAPHIC_PASTE)));
        tgui::Press(dialog, IDC_GRAPHIC_PASTE);
        ASSERT_TRUE(tgui::WaitGone(dialog, kLongWait));
    };
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(200 / 8 * 100), 0x0F);
    paste(CF_BITMAP, CreateBitmap(200, 100, 1, 1, bits.data()));
    auto metafile = [](LONG xExt, LONG yExt) {
        HDC dc = CreateMetaFileA(nullptr);
        Rectangle(dc, 0, 0, 100, 100);
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof(METAFILEPICT));
        auto* pict = static_cast<METAFILEPICT*>(GlobalLock(block));
        *pict = METAFILEPICT{MM_ANISOTROPIC, xExt, yExt, CloseMetaFile(dc)};
        GlobalUnlock(block);
        return static_cast<HANDLE>(block);
    };
    paste(CF_METAFILEPICT, metafile(5000, 2000));
    paste(CF_METAFILEPICT, metafile(0, 0));
    const std::vector<tg::FieldRecord> fields = SavedFields();
    ASSERT_EQ(fields.size(), 4u);
    struct Want {
        int kind, width, height;
    } wants[] = {{tg::kKindBitmap, 250, 125}, {tg::kKindPicture, 500, 200}, {tg::kKindPicture, 300, 300}};
    for (std::size_t i = 0; i < 3; ++i) {
        const tg::FieldRecord& f = fields[i + 1];
        EXPECT_EQ(f.kind, wants[i].kind) << i;
        EXPECT_EQ(f.right - f.left, wants[i].width) << i;
        EXPECT_EQ(f.bottom - f.top, wants[i].height) << i;
        EXPECT_EQ(f.left, fields[1].left) << i;
        EXPECT_EQ(f.top, fields[1].top) << i;
    }
    EXPECT_GE(fields[1].left, 0);
    EXPECT_GE(fields[1].top, 0);
}

// Edit field on the label's picture opens the dialog with its picture, which
// Copy puts on the clipboard; Import of another picture replaces it in the
// old field's rectangle.
TEST_F(TagdeskGraphicDialog, ImportingWhileEditingReplacesThePictureInItsRectangle) {
    StartWithImagrel("pic_replace");
    ASSERT_TRUE(bmpfix::WriteFileBytes(pictures_ + "\\CODE.BMP", Code128Bmp(kCodeText)));
    HWND dialog = OpenDialog(0);
    ASSERT_NE(dialog, nullptr) << "Edit field opened no graphic dialog";
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, IDC_GRAPHIC_DITHERING)));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDC_GRAPHIC_COPY)));
    EXPECT_EQ(tgui::ItemText(dialog, IDC_GRAPHIC_NAME), "PIC");
    // Copy puts the field's picture on the clipboard as a device-independent bitmap.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    CloseClipboard();
    tgui::Click(dialog, IDC_GRAPHIC_COPY);
    bool copied = false;
    for (const DWORD start = GetTickCount(); !copied && GetTickCount() - start < static_cast<DWORD>(kLongWait);) {
        if (OpenClipboard(nullptr)) {
            if (HGLOBAL dib = GetClipboardData(CF_DIB)) {
                const auto* h = static_cast<const BITMAPINFOHEADER*>(GlobalLock(dib));
                copied = h && h->biWidth == 8 && h->biHeight == 8;
                GlobalUnlock(dib);
            }
            CloseClipboard();
        }
        if (!copied) Sleep(100);
    }
    EXPECT_TRUE(copied) << "the 8 x 8 picture on the clipboard";
    ImportFile(dialog, pictures_ + "\\CODE.BMP");
    ASSERT_TRUE(tgui::WaitGone(dialog, kLongWait));
    const std::vector<tg::FieldRecord> fields = SavedFields();
    ASSERT_EQ(fields.size(), 1u) << "the old field goes";
    EXPECT_EQ(fields[0].kind, tg::kKindBitmap);
    EXPECT_EQ(fields[0].left, 20);
    EXPECT_EQ(fields[0].top, 20);
    EXPECT_EQ(fields[0].right, 120);
    EXPECT_EQ(fields[0].bottom, 70);
    EXPECT_EQ(std::string(fields[0].kd.picture.name), "PIC");
    std::int32_t header[3] = {};  // the new picture's type, width and height
    std::memcpy(header, fields[0].kd.picture.bitmapHeader, sizeof header);
    EXPECT_EQ(header[1], kCodeW);
    EXPECT_EQ(header[2], kCodeH);
}

}  // namespace
}  // namespace tgtest_app
