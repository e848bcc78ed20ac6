// Tagdesk.exe prints through the ZPL driver to a file: multi-line texts in
// a printer font (line by line) and in a Windows font (one bitmap), drawn
// by an outside ZPL renderer, have each line where the view's own picture
// of the label (EXSCREEN2DIB) has it; an EAN-13 with a five-digit add-on
// beside it decodes with an outside decoder; and with the recording driver
// a GS1-128 barcode hands over the readable line the barcode library made.
// Symbols and barcodes the driver has no command for go as Tagdesk's
// bitmaps, each as itself.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "host_process.h"
#include "kormin_print.h"
#include "oracle.h"
#include "pixels.h"
#include "remote_tagdesk.h"
#include "tg_command_interp.h"
#include "tg_font_sizes.h"
#include "tg_kind_layout.h"
#include "tg_paragraphs.h"
#include "tg_text_dialog_res.h"
#include "tg_text_style.h"

namespace tgtest_app {
namespace {

constexpr int kLongWait = 30000;
constexpr int kPoll = 100;
constexpr int kLabelWidth = 800, kLabelLength = 480;  // 0.1 mm
constexpr int kDotsPerMm = 8;
constexpr int kDotsPerTenth = 10;                     // 0.1 mm per dot at 8 dots/mm: x 8 / 10
constexpr int kTolerance = kDotsPerMm;                // 1 mm
constexpr std::uint8_t kDark = 128;

// A picture as grey bytes, one a pixel, top row first.
struct Grey {
    int width = 0, height = 0;
    std::vector<std::uint8_t> px;
    bool Dark(int x, int y) const {
        return x >= 0 && y >= 0 && x < width && y < height &&
               px[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] < kDark;
    }
};

Grey FromPng(const std::string& png, int width, int height) {
    const std::string raw = png + ".gray";
    tgtest::RunUnix("convert " + tgtest::ShellQuote(tgtest::UnixPath(png)) + " -colorspace gray -depth 8 gray:" +
                    tgtest::ShellQuote(tgtest::UnixPath(raw)));
    const std::string bytes = ReadText(raw);
    Grey g;
    if (bytes.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) return g;
    g.width = width;
    g.height = height;
    g.px.assign(bytes.begin(), bytes.end());
    return g;
}

// A 24-bit bottom-up DIB as grey bytes.
Grey FromDib(const std::string& dib) {
    Grey g;
    BITMAPINFOHEADER bi{};
    if (dib.size() < sizeof bi) return g;
    std::memcpy(&bi, dib.data(), sizeof bi);
    if (bi.biBitCount != 24 || bi.biWidth <= 0 || bi.biHeight <= 0) return g;
    const std::size_t stride = (static_cast<std::size_t>(bi.biWidth) * 3 + 3) & ~std::size_t{3};
    if (dib.size() < sizeof bi + stride * static_cast<std::size_t>(bi.biHeight)) return g;
    g.width = bi.biWidth;
    g.height = bi.biHeight;
    g.px.resize(static_cast<std::size_t>(g.width) * static_cast<std::size_t>(g.height));
    for (int y = 0; y < g.height; ++y) {
        const auto* row = reinterpret_cast<const std::uint8_t*>(dib.data()) + sizeof bi +
                          stride * static_cast<std::size_t>(g.height - 1 - y);
        for (int x = 0; x < g.width; ++x) {
            const std::uint8_t* p = row + 3 * x;
            g.px[static_cast<std::size_t>(y) * static_cast<std::size_t>(g.width) + static_cast<std::size_t>(x)] =
                static_cast<std::uint8_t>((p[0] * 11 + p[1] * 59 + p[2] * 30) / 100);
        }
    }
    return g;
}

// The runs of inked rows between columns x0 and x1 and rows y0 and y1, as
// first and last row + 1: one a line of text.
std::vector<std::pair<int, int>> LineRuns(const Grey& g, int x0, int x1, int y0, int y1) {
    std::vector<std::pair<int, int>> runs;
    bool inLine = false;
    for (int y = y0; y < y1; ++y) {
        bool ink = false;
        for (int x = x0; x < x1 && !ink; ++x) ink = g.Dark(x, y);
        if (ink && !inLine) runs.emplace_back(y, y1);
        if (!ink && inLine) runs.back().second = y;
        inLine = ink;
    }
    return runs;
}

int Dots(int tenths) { return tenths * kDotsPerMm / kDotsPerTenth; }

// The lines of a field's rectangle (0.1 mm) in the view's picture and on the
// printed label: as many, each within 1 mm of the other at its top and its
// bottom.
void ExpectLinesAlike(const Grey& view, const Grey& printed, const char* name, const RECT& r, std::size_t lines) {
    const int x0 = Dots(r.left), x1 = Dots(r.right), y0 = Dots(r.top) - kTolerance, y1 = Dots(r.bottom) + kTolerance;
    const std::vector<std::pair<int, int>> shown = LineRuns(view, x0, x1, y0, y1);
    const std::vector<std::pair<int, int>> inked = LineRuns(printed, x0, x1, y0, y1);
    ASSERT_EQ(shown.size(), lines) << name << " in the view";
    ASSERT_EQ(inked.size(), lines) << name << " on the printed label";
    for (std::size_t k = 0; k < shown.size(); ++k) {
        EXPECT_LE(std::abs(shown[k].first - inked[k].first), kTolerance)
            << name << " line " << k << ": view top " << shown[k].first << ", printed " << inked[k].first;
        EXPECT_LE(std::abs(shown[k].second - inked[k].second), kTolerance)
            << name << " line " << k << ": view bottom " << shown[k].second << ", printed " << inked[k].second;
    }
}

// A multi-line text with a fixed line spacing (label units).
void AddParagraph(const char* name, const RECT& r, const char* text, int font, std::uint16_t width,
                  std::uint16_t height, int spacing, const char* face) {
    tg::KindData kd{};
    std::memcpy(kd.common.name, name, std::strlen(name));
    kd.multi.alignment = 1561;
    kd.multi.style = 0x1000;
    kd.multi.fontNumber = static_cast<std::int16_t>(font);
    kd.multi.widthSize = width;
    kd.multi.heightSize = height;
    kd.multi.driverSizeCode = 400;
    kd.multi.marker = tg::kSourceFixed;
    kd.raw[tg::kMultiLinePitch] = static_cast<std::uint8_t>(spacing);
    tg::AddField(r.left, r.top, r.right, r.bottom, &kd, tg::kKindMultiText, 0, 0, 0, 0);
    tg::ModelState& m = tg::Model();
    tg::StoreFieldDataBlock(m.tablePtr[m.lastAdded], text);
    if (face) tg::SetFieldFontOverride(m.lastAdded, face);
}

class TagdeskFieldOutput : public RemoteTagdesk {
protected:
    // Tagdesk with its command server in a folder whose printer slot 0 is
    // Kormin, or the recording driver.
    // qrEncoder: Squarel beside the recording driver.
    void Start(const std::string& folder, bool recording = false, const std::string& moreIni = {},
               bool qrEncoder = false) {
        service_ = cmdtest::UniqueName("tgo");
        topic_ = "OUT";
        const std::string server =
            "[DDEserver]\r\nServerName=" + service_ + "\r\nServerTopic=" + topic_ + "\r\n" + moreIni;
        if (recording) {
            FolderOptions o;
            o.moreIni = server;
            dir_ = MakeProgramFolder(folder, o);
            if (qrEncoder) {
                EXPECT_TRUE(CopyFileA((BinDir() + "\\Squarel.dll").c_str(), (dir_ + "\\Squarel.dll").c_str(), FALSE));
            }
        } else {
            dir_ = KorminPrintFolder(folder, server);
        }
        CharUpperA(&service_[0]);
        StartAndWaitForPipe(dir_);
        port_ = dir_ + "\\out.prn";
        DeleteFileA(port_.c_str());
    }
    void Open(const std::string& label) {
        ASSERT_EQ(Pipe({"-x", "LABEL " + label}).output, "1\n");
        const DWORD start = GetTickCount();
        while (Pipe({"-r", "PRNSTAT", "-r", "GETLABELNAME"}).output != "READY\n" + label + "\n") {
            ASSERT_LT(GetTickCount() - start, static_cast<DWORD>(kLongWait)) << "the label was not opened";
            Sleep(kPoll);
        }
    }
    // The view's picture of the whole label at w x h pixels, chunk by chunk.
    std::string ViewDib(int w, int h) {
        const std::string file = dir_ + "\\view.bin";
        DeleteFileA(file.c_str());
        Pipe({"-o", file, "-r", "EXSCREEN2DIB " + std::to_string(w) + "," + std::to_string(h)});
        std::string bytes = ReadText(file);
        if (bytes.size() < tgcmd::kDibChunkHeader) return {};
        tgcmd::DibChunkHeader head{};
        std::memcpy(&head, bytes.data(), sizeof head);
        const std::uint32_t chunks = (head.total + tgcmd::kDibChunkMax - 1) / tgcmd::kDibChunkMax;
        std::vector<std::string> more = {"-o", file};
        for (std::uint32_t i = 1; i < chunks; ++i) more.insert(more.end(), {"-r", "MORE_SCREEN2DIB"});
        DeleteFileA(file.c_str());
        if (chunks > 1) Pipe(more);
        std::string dib = bytes.substr(tgcmd::kDibChunkHeader);
        const std::string rest = chunks > 1 ? ReadText(file) : std::string();
        for (std::size_t at = 0; at + tgcmd::kDibChunkHeader <= rest.size();) {
            std::memcpy(&head, rest.data() + at, sizeof head);
            dib += rest.substr(at + tgcmd::kDibChunkHeader, head.chunk);
            at += tgcmd::kDibChunkHeader + head.chunk;
        }
        return dib;
    }
    // The view's picture of the whole label at the printer's resolution,
    // kept beside the printed one for a reader comparing the two.
    Grey ShownLabel() {
        const int w = Dots(kLabelWidth), h = Dots(kLabelLength);
        const Grey view = FromDib(ViewDib(w, h));
        if (view.width == w) tgtest::SavePixels(w, h, [&](int x, int y) { return view.Dark(x, y); }, dir_ + "\\view.bmp");
        return view;
    }
    // A printed label as the ZPL renderer draws it; empty when it cannot.
    Grey Rendered(const std::string& zplLabel, const std::string& name) {
        const std::string png = dir_ + "\\" + name + ".png";
        if (!tgtest::RenderZpl(printtest::ZplForRenderer(zplLabel), kLabelWidth / 10.0, kLabelLength / 10.0,
                               kDotsPerMm, png))
            return {};
        return FromPng(png, Dots(kLabelWidth), Dots(kLabelLength));
    }
    // One label printed through the recording driver: its log once the job
    // has ended.
    std::string PrintToRecordingDriver() {
        EXPECT_EQ(Pipe({"-x", "PRINT 1"}).output, "1\n");
        const std::string log = dir_ + "\\driver.log";
        std::string text = ReadText(log);
        for (int waited = 0; waited < kLongWait && text.find("EndPrintLabel") == std::string::npos; waited += kPoll) {
            Sleep(kPoll);
            text = ReadText(log);
        }
        return text;
    }
    std::string PrintOne() {
        EXPECT_EQ(Pipe({"-x", "PRINT 1"}).output, "1\n");
        return WaitForZplLabels(port_, 1);
    }

    std::string dir_, port_;
};

TEST_F(TagdeskFieldOutput, EveryLineOfAMultiLineTextPrintsWhereTheViewShowsIt) {
    Start("out_paragraphs");
    const std::string label = dir_ + "\\PARA.LBL";
    BeginModelLabel();
    // Printer font 102, 5 mm between the lines; Arial of 3 mm, 6 mm apart.
    AddParagraph("PFONT", RECT{40, 40, 600, 190}, "FIRST LINE\r\nSECOND\r\nTHIRD ONE", 102, 301, 351, 50, nullptr);
    AddParagraph("WFONT", RECT{40, 240, 600, 420}, "Alpha beta\r\nGamma\r\nDelta", 0, tg::kFontSizeAbsolute,
                 tg::kFontSizeAbsolute | 30, 60, "Arial");
    ASSERT_TRUE(EndModelLabel(label, kLabelWidth, kLabelLength));
    Open(label);
    const int w = Dots(kLabelWidth), h = Dots(kLabelLength);
    const Grey view = FromDib(ViewDib(w, h));
    ASSERT_EQ(view.width, w);
    ASSERT_EQ(view.height, h);
    // Kept beside the printed picture for a reader comparing the two.
    tgtest::SavePixels(w, h, [&](int x, int y) { return view.Dark(x, y); }, dir_ + "\\view.bmp");

    const std::string zpl = PrintOne();
    const std::vector<std::string> labels = printtest::ZplLabels(zpl);
    ASSERT_EQ(labels.size(), 1u) << zpl;
    EXPECT_NE(labels[0].find("^FDFIRST LINE^FS"), std::string::npos) << "the printer-font lines as text";
    EXPECT_NE(labels[0].find("^FDTHIRD ONE^FS"), std::string::npos);
    EXPECT_EQ(labels[0].find("^FDAlpha"), std::string::npos) << "the Windows-font text as a bitmap";
    const std::string png = dir_ + "\\para.png";
    ASSERT_TRUE(tgtest::RenderZpl(printtest::ZplForRenderer(labels[0]), kLabelWidth / 10.0, kLabelLength / 10.0,
                                  kDotsPerMm, png));
    const Grey printed = FromPng(png, w, h);
    ASSERT_EQ(printed.width, w);

    ExpectLinesAlike(view, printed, "PFONT", RECT{40, 40, 600, 190}, 3);
    ExpectLinesAlike(view, printed, "WFONT", RECT{40, 240, 600, 420}, 3);
}

TEST_F(TagdeskFieldOutput, SmallLettersInATallBoxPrintWhereTheViewShowsThem) {
    // Each field in a column of its own; the box much taller than its lines.
    struct Case {
        const char* name;
        int font;
        std::uint16_t height;
        int spacing;  // 0.1 mm between the lines, 0: automatic
        const char* face;
        int boxHeight;  // 0.1 mm
    } cases[] = {
        {"P40", 102, 351, 40, nullptr, 420},
        {"P0", 102, 351, 0, nullptr, 300},
        {"W70", 0, tg::kFontSizeAbsolute | 20, 70, "Arial", 420},
        {"W0", 0, tg::kFontSizeAbsolute | 20, 0, "Arial", 420},
    };
    Start("out_tall");
    const std::string label = dir_ + "\\TALL.LBL";
    BeginModelLabel();
    std::vector<RECT> boxes;
    int left = 20;
    for (const Case& c : cases) {
        boxes.push_back(RECT{left, 30, left + 170, 30 + c.boxHeight});
        AddParagraph(c.name, boxes.back(), "AB\r\nCD\r\nEF", c.font,
                     c.font ? std::uint16_t{301} : tg::kFontSizeAbsolute, c.height, c.spacing, c.face);
        left += 190;
    }
    ASSERT_TRUE(EndModelLabel(label, kLabelWidth, kLabelLength));
    Open(label);
    const Grey view = ShownLabel();
    ASSERT_EQ(view.width, Dots(kLabelWidth));
    const std::vector<std::string> labels = printtest::ZplLabels(PrintOne());
    ASSERT_EQ(labels.size(), 1u);
    const Grey printed = Rendered(labels[0], "tall");
    ASSERT_EQ(printed.width, Dots(kLabelWidth));
    for (std::size_t i = 0; i < boxes.size(); ++i) ExpectLinesAlike(view, printed, cases[i].name, boxes[i], 3);
}

TEST_F(TagdeskFieldOutput, AMultiLineTextMadeInItsDialogPrintsWhereTheViewShowsIt) {
    Start("out_para_dialog");
    const std::string label = dir_ + "\\MADE.LBL";
    BeginModelLabel();
    ASSERT_TRUE(EndModelLabel(label, kLabelWidth, kLabelLength));
    Open(label);
    PostMessageA(main_, WM_COMMAND, CMD_NEW_MULTITEXT, 0);
    HWND dialog = tgui::WaitForDialogWithItem(program_.Id(), IDC_TXT_DATA, kLongWait);
    ASSERT_NE(dialog, nullptr) << "the new multi-line text command opened no dialog";
    tgui::SetItemText(dialog, IDC_TXT_NAME, "MADE");
    // Capitals only: lines one font height apart keep a gap between them.
    tgui::SetItemText(dialog, IDC_TXT_DATA, "MADE HERE\r\nIN THE DIALOG\r\nTHREE LINES");
    tgui::Press(dialog, IDOK);
    ASSERT_TRUE(tgui::WaitGone(dialog, kLongWait));
    const std::string fields = Pipe({"-r", "ENUMFIELDS 1 0"}).output;
    ASSERT_NE(fields.find("\"MADE\""), std::string::npos) << fields;

    const Grey view = ShownLabel();
    ASSERT_EQ(view.width, Dots(kLabelWidth));
    const std::vector<std::string> labels = printtest::ZplLabels(PrintOne());
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_NE(labels[0].find("^FDIN THE DIALOG^FS"), std::string::npos) << labels[0].substr(0, 600);
    const Grey printed = Rendered(labels[0], "made");
    ASSERT_EQ(printed.width, Dots(kLabelWidth)) << "the renderer drew the printed label";
    // Wherever the dialog put the field: the whole label is compared.
    ExpectLinesAlike(view, printed, "MADE", RECT{0, 0, kLabelWidth, kLabelLength}, 3);
}

// The pixels of a BMP file the recording driver wrote; empty without one.
tgtest::Pixels BitmapFile(const std::string& path) {
    constexpr std::size_t kFileHeader = 14;
    const std::string bytes = ReadText(path);
    return bytes.size() > kFileHeader ? tgtest::PixelsOfPackedDib(bytes.substr(kFileHeader)) : tgtest::Pixels{};
}

// How many pixels of a picture have each colour, and how many pass a test.
std::map<std::uint32_t, int> ColourCounts(const tgtest::Pixels& p) {
    std::map<std::uint32_t, int> counts;
    for (std::uint32_t c : p.rgb) ++counts[c];
    return counts;
}
template <class Test>
int CountPixels(const tgtest::Pixels& p, Test test) {
    return static_cast<int>(std::count_if(p.rgb.begin(), p.rgb.end(), test));
}

TEST_F(TagdeskFieldOutput, AColourMultiLineTextGoesAsOneBitmapInItsColours) {
    // A driver of colour bitmaps with black, white, red and blue.
    constexpr std::uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kWhite = 0xFFFFFF;
    constexpr std::size_t kColourIndex = 18, kBackgroundIndex = 102, kOptions = 17;
    constexpr std::uint8_t kTransparent = 0x10, kInverse = 0x01;
    SetEnvironmentVariableA("TAGMARO_TESTDRV_ANSWERS", "100=1");
    SetEnvironmentVariableA("TAGMARO_TESTDRV_COLOURS", "000000,FFFFFF,FF0000,0000FF");
    SetEnvironmentVariableA("TAGMARO_TESTDRV_BITMAPS", ".");
    Start("out_colour_para", true);
    for (const char* name : {"TAGMARO_TESTDRV_ANSWERS", "TAGMARO_TESTDRV_COLOURS", "TAGMARO_TESTDRV_BITMAPS"})
        SetEnvironmentVariableA(name, nullptr);
    const std::string label = dir_ + "\\COLOUR.LBL";
    BeginModelLabel();
    // Red on blue; below it red on nothing, the background left out.
    AddParagraph("OPAQUE", RECT{40, 40, 600, 200}, "RED ON\r\nBLUE", 0, tg::kFontSizeAbsolute,
                 tg::kFontSizeAbsolute | 40, 60, "Arial");
    tg::ModelState& m = tg::Model();
    m.tablePtr[m.lastAdded].kd.raw[kColourIndex] = 2;
    m.tablePtr[m.lastAdded].kd.raw[kBackgroundIndex] = 3;
    AddParagraph("CLEAR", RECT{40, 260, 600, 420}, "RED ON\r\nNOTHING", 0, tg::kFontSizeAbsolute,
                 tg::kFontSizeAbsolute | 40, 60, "Arial");
    m.tablePtr[m.lastAdded].kd.raw[kColourIndex] = 2;
    m.tablePtr[m.lastAdded].kd.raw[kBackgroundIndex] = 3;
    m.tablePtr[m.lastAdded].kd.raw[kOptions] |= kTransparent;
    // Inverse: the text's colour behind the text, which takes the background's.
    AddParagraph("INVERSE", RECT{620, 40, 780, 200}, "BLUE\r\nON RED", 0, tg::kFontSizeAbsolute,
                 tg::kFontSizeAbsolute | 40, 60, "Arial");
    m.tablePtr[m.lastAdded].kd.raw[kColourIndex] = 2;
    m.tablePtr[m.lastAdded].kd.raw[kBackgroundIndex] = 3;
    m.tablePtr[m.lastAdded].kd.multi.flags |= kInverse;
    ASSERT_TRUE(EndModelLabel(label, kLabelWidth, kLabelLength));
    Open(label);
    const std::string text = PrintToRecordingDriver();
    // Each bitmap: the colour table chosen and read first; the transparent
    // one's left-out colour (white: its text is not white) just before it.
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(text.substr(at, end - at));
    std::vector<std::size_t> blits;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find("pBitBlt") != std::string::npos) blits.push_back(i);
    ASSERT_EQ(blits.size(), 3u) << text.substr(0, 3000);
    auto lastBefore = [&](const char* piece, std::size_t end) {
        for (std::size_t i = end; i-- > 0;)
            if (lines[i].find(piece) != std::string::npos) return static_cast<long>(i);
        return -1L;
    };
    for (std::size_t b : blits) {
        const long select = lastBefore("code=117 ", b), table = lastBefore("code=92 ", b);
        EXPECT_GE(select, 0);
        EXPECT_GT(table, select) << "the table is read after it is chosen";
    }
    EXPECT_LT(lastBefore("code=207 ", blits[0]), 0) << "no colour is left out of the opaque field";
    const long key = lastBefore("code=207 ", blits[1]);
    ASSERT_GT(key, static_cast<long>(blits[0]));
    EXPECT_NE(lines[static_cast<std::size_t>(key)].find("value=0xffffff"), std::string::npos) << lines[key];

    const tgtest::Pixels opaque = BitmapFile(dir_ + "\\bitblt1.bmp"), clear = BitmapFile(dir_ + "\\bitblt2.bmp");
    ASSERT_FALSE(opaque.Empty());
    ASSERT_FALSE(clear.Empty());
    // The field's device size (8 dots/mm here) and a little more.
    EXPECT_EQ(opaque.width, MulDiv(Dots(560) + 1, 105, 100));
    EXPECT_EQ(opaque.height, MulDiv(Dots(160) + 1, 103, 100));
    std::map<std::uint32_t, int> counts = ColourCounts(opaque);
    EXPECT_EQ(opaque.Rgb(0, 0), kBlue) << "the background colour behind the text";
    EXPECT_GT(counts[kRed], 50) << "the text in its colour";
    // Smoothed edges blend the two colours; nothing else is there.
    auto green = [](std::uint32_t c) { return (c >> 8) & 0xFF; };
    auto red = [](std::uint32_t c) { return (c >> 16) & 0xFF; };
    auto blue = [](std::uint32_t c) { return c & 0xFF; };
    EXPECT_EQ(CountPixels(opaque, [&](std::uint32_t c) { return green(c) != 0; }), 0) << "nothing but red and blue";
    counts = ColourCounts(clear);
    EXPECT_EQ(clear.Rgb(0, 0), kWhite) << "the colour the driver leaves out";
    EXPECT_GT(counts[kRed], 50);
    EXPECT_EQ(CountPixels(clear, [&](std::uint32_t c) { return red(c) != 0xFF || blue(c) != green(c); }), 0)
        << "red and white only";
    const tgtest::Pixels inverse = BitmapFile(dir_ + "\\bitblt3.bmp");
    ASSERT_FALSE(inverse.Empty());
    counts = ColourCounts(inverse);
    EXPECT_EQ(inverse.Rgb(0, 0), kRed);
    EXPECT_GT(counts[kBlue], 50);
    EXPECT_EQ(CountPixels(inverse, [&](std::uint32_t c) { return green(c) != 0; }), 0) << "nothing but red and blue";
}

tg::KindData Barcode(const char* name, const char* value, int type, bool asBitmap) {
    tg::KindData kd = printtest::Code128(name, value, "", 303);
    kd.barcode.barType = static_cast<std::uint16_t>(type);
    kd.barcode.asBitmap = asBitmap ? 1 : 0;
    return kd;
}

TEST_F(TagdeskFieldOutput, AnEan13WithItsFiveDigitAddOnDecodesFromThePrintedLabel) {
    Start("out_addon");
    const std::string label = dir_ + "\\ADDON.LBL";
    BeginModelLabel();
    tg::KindData main = Barcode("MAIN", "4006381333931", 103, false);
    tg::AddField(80, 60, 440, 260, &main, tg::kKindBarcode, 0, 0, 0, 0);
    // The renderer draws no add-on command: the add-on goes as the view's bitmap.
    tg::KindData addOn = Barcode(">MAIN", "12345", 112, true);
    tg::AddField(470, 60, 620, 260, &addOn, tg::kKindBarcode, 0, 0, 0, 0);
    // A typed value under a format mask goes to the driver's filter first.
    tg::KindData typed = printtest::PrinterText("TYPED", "LOT 42", "______", 102);
    typed.text.marker = tg::kSourcePrompted;
    tg::AddField(80, 320, 400, 360, &typed, tg::kKindText, 0, 0, 0, 0);
    ASSERT_TRUE(EndModelLabel(label, kLabelWidth, kLabelLength));
    Open(label);
    const std::vector<std::string> labels = printtest::ZplLabels(PrintOne());
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_NE(labels[0].find("^BE"), std::string::npos) << "the main code in the printer's command";
    EXPECT_NE(labels[0].find("LOT 42^FS"), std::string::npos) << labels[0].substr(0, 400);
    const std::string png = dir_ + "\\addon.png";
    ASSERT_TRUE(tgtest::RenderZpl(printtest::ZplForRenderer(labels[0]), kLabelWidth / 10.0, kLabelLength / 10.0,
                                  kDotsPerMm, png));
    const tgtest::UnixResult read =
        tgtest::RunUnix("zbarimg -q --nodbus -Sean5.enable " + tgtest::ShellQuote(tgtest::UnixPath(png)));
    EXPECT_NE(read.output.find("EAN-13:4006381333931"), std::string::npos) << read.output;
    EXPECT_NE(read.output.find("12345"), std::string::npos) << "the add-on: " << read.output;
}

TEST_F(TagdeskFieldOutput, AGs1BarcodeHandsTheDriverTheReadableLineOfTheBarcodeLibrary) {
    Start("out_gs1", true);
    const std::string label = dir_ + "\\GS1.LBL";
    BeginModelLabel();
    tg::KindData gs1 = Barcode("GS1", "\xAA" "0109501101530009" "10LOT7", 120, false);
    tg::AddField(40, 40, 700, 200, &gs1, tg::kKindBarcode, 0, 0, 0, 0);
    ASSERT_TRUE(EndModelLabel(label, kLabelWidth, kLabelLength));
    Open(label);
    const std::string text = PrintToRecordingDriver();
    EXPECT_NE(text.find("code=189 DQ_SET_HUMAN_READABLE value=0x"), std::string::npos) << text.substr(0, 2000);
    EXPECT_NE(text.find("text=\"(01)09501101530009(10)LOT7\""), std::string::npos);
}

// A symbol field of its kind as the Field menu makes it (printed natively
// unless its dialog said otherwise), holding data.
void AddSymbol(int kind, const char* name, const RECT& r, const char* data) {
    tg::KindData kd{};
    std::memcpy(kd.common.name, name, std::strlen(name));
    switch (kind) {
    case tg::kKindPdf417:
        kd.pdf417.marker = tg::kSourceFixed;
        kd.pdf417.moduleWidth = 3;
        kd.pdf417.moduleHeight = 9;
        kd.pdf417.ecLevel = 2;
        break;
    case tg::kKindDataMatrix:
        kd.dataMatrix.marker = tg::kSourceFixed;
        kd.dataMatrix.paramsMarker = 0x55AA;
        kd.dataMatrix.eccIndex = 13;
        kd.dataMatrix.moduleWidth = kd.dataMatrix.moduleHeight = 6;
        break;
    case tg::kKindQrCode:
        kd.qr.marker = tg::kSourceFixed;
        kd.qr.moduleSize = kd.qr.moduleSize2 = 5;
        kd.qr.model = 1;
        kd.qr.ecLevel = 1;
        break;
    case tg::kKindMaxiCode:
        // As the Field menu makes it, with a primary message.
        kd.maxi.mode = 2;
        kd.maxi.country = 840;
        kd.maxi.serviceClass = 1;
        kd.maxi.primary = 1;
        std::strcpy(kd.maxi.postalCode, "152382802");
        break;
    default:
        break;
    }
    tg::AddField(r.left, r.top, r.right, r.bottom, &kd, static_cast<std::uint16_t>(kind), 0, 0, 0, 0);
    tg::ModelState& m = tg::Model();
    tg::StoreFieldDataBlock(m.tablePtr[m.lastAdded], data);
}

std::string Found(const std::vector<tgtest::Decoded>& read) {
    std::string all;
    for (const tgtest::Decoded& d : read) all += d.format + " \"" + d.text + "\"; ";
    return all;
}

bool Reads(const std::vector<tgtest::Decoded>& read, const std::string& format, const std::string& text) {
    for (const tgtest::Decoded& d : read)
        if (d.format == format && d.text.find(text) != std::string::npos) return true;
    return false;
}

// The value of a Pharmacode (one track) across the row y between x0 and x1:
// read from the right, a narrow bar counts 2^i, a wide one 2^(i+1).
long PharmacodeAt(const Grey& g, int y, int x0, int x1) {
    std::vector<int> bars;
    for (int x = x0; x < x1;) {
        if (!g.Dark(x, y)) { ++x; continue; }
        int w = 0;
        while (x < x1 && g.Dark(x, y)) ++x, ++w;
        bars.push_back(w);
    }
    if (bars.empty()) return -1;
    const int narrow = *std::min_element(bars.begin(), bars.end());
    long value = 0, weight = 1;
    for (auto it = bars.rbegin(); it != bars.rend(); ++it, weight *= 2) value += *it * 2 > narrow * 3 ? 2 * weight : weight;
    return value;
}

// The symbols have no ZPL command of Kormin's (Data Matrix, QR Code,
// MaxiCode, GS1 DataBar, Pharmacode): each goes as a bitmap of itself and
// reads back from the printed label; PDF417 goes as Kormin's own ^B7.
TEST_F(TagdeskFieldOutput, EachSymbolWithoutAPrinterCommandPrintsAsItselfThroughKormin) {
    Start("out_symbols");
    const std::string symbols = dir_ + "\\SYMBOLS.LBL", bars = dir_ + "\\BARS.LBL";
    BeginModelLabel();
    AddSymbol(tg::kKindPdf417, "PDF", RECT{20, 20, 380, 200}, "TAGMARO PDF");
    AddSymbol(tg::kKindDataMatrix, "DM", RECT{430, 20, 580, 170}, "TAGMARO DM");
    AddSymbol(tg::kKindQrCode, "QR", RECT{610, 20, 780, 190}, "TAGMARO QR");
    AddSymbol(tg::kKindMaxiCode, "MAXI", RECT{20, 220, 310, 496}, "TAGMARO MAXICODE");
    ASSERT_TRUE(EndModelLabel(symbols, kLabelWidth, kLabelLength + 40));
    BeginModelLabel();
    tg::KindData omni = Barcode("OMNI", "0100614141999996", 121, false);
    omni.barcode.barHeight = 120;
    tg::AddField(40, 30, 420, 150, &omni, tg::kKindBarcode, 0, 0, 0, 0);
    tg::KindData expanded = Barcode("EXP", "(01)98898765432106(3202)012345", 121, false);
    expanded.barcode.symbologyOptions = 5;
    expanded.barcode.barHeight = 120;
    tg::AddField(40, 190, 760, 310, &expanded, tg::kKindBarcode, 0, 0, 0, 0);
    tg::KindData pharma = Barcode("PHARMA", "1234", 122, false);
    pharma.barcode.barHeight = 100;
    tg::AddField(40, 350, 500, 450, &pharma, tg::kKindBarcode, 0, 0, 0, 0);
    ASSERT_TRUE(EndModelLabel(bars, kLabelWidth, kLabelLength));

    Open(symbols);
    std::vector<std::string> labels = printtest::ZplLabels(PrintOne());
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0].find("^B3"), std::string::npos) << "no symbol as Code 39: " << labels[0].substr(0, 600);
    EXPECT_NE(labels[0].find("^B7"), std::string::npos) << "PDF417 in Kormin's own command";
    std::string png = dir_ + "\\symbols.png";
    ASSERT_TRUE(tgtest::RenderZpl(printtest::ZplForRenderer(labels[0]), kLabelWidth / 10.0,
                                  (kLabelLength + 40) / 10.0, kDotsPerMm, png));
    std::vector<tgtest::Decoded> read = tgtest::ZxingWasmRead(png);
    EXPECT_TRUE(Reads(read, "PDF417", "TAGMARO PDF")) << Found(read);
    EXPECT_TRUE(Reads(read, "DataMatrix", "TAGMARO DM")) << Found(read);
    EXPECT_TRUE(Reads(read, "QRCode", "TAGMARO QR")) << Found(read);
    // The reader finds a MaxiCode on its own, with a quiet zone.
    const std::string maxi = dir_ + "\\maxi.png";
    tgtest::RunUnix("convert " + tgtest::ShellQuote(tgtest::UnixPath(png)) + " -crop 300x260+0+160 -bordercolor white "
                    "-border 40 " + tgtest::ShellQuote(tgtest::UnixPath(maxi)));
    read = tgtest::ZxingWasmRead(maxi);
    EXPECT_TRUE(Reads(read, "MaxiCode", "TAGMARO MAXICODE")) << Found(read);

    DeleteFileA(port_.c_str());
    Open(bars);
    labels = printtest::ZplLabels(PrintOne());
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0].find("^B3"), std::string::npos) << labels[0].substr(0, 600);
    png = dir_ + "\\bars.png";
    ASSERT_TRUE(tgtest::RenderZpl(printtest::ZplForRenderer(labels[0]), kLabelWidth / 10.0, kLabelLength / 10.0,
                                  kDotsPerMm, png));
    read = tgtest::ZxingWasmRead(png);
    EXPECT_TRUE(Reads(read, "DataBarOmni", "0100614141999996")) << Found(read);
    EXPECT_TRUE(Reads(read, "DataBarExp", "0198898765432106320201234")) << Found(read);
    const Grey printed = FromPng(png, Dots(kLabelWidth), Dots(kLabelLength));
    ASSERT_EQ(printed.width, Dots(kLabelWidth));
    EXPECT_EQ(PharmacodeAt(printed, Dots(400), Dots(20), Dots(520)), 1234);

    // Expanded Stacked, four segments a row, whose nine symbol characters
    // would leave one alone in the last row: it is padded and reads.
    const std::string stacked = dir_ + "\\STACKED.LBL";
    BeginModelLabel();
    tg::KindData rows = Barcode("STK", "(01)98898765432106(10)ABCDEF", 121, false);
    rows.barcode.symbologyOptions = 6;
    rows.barcode.params185[1] = 1;  // 2 + 2 x 1 segments a row
    rows.barcode.barHeight = 60;    // below the least height: the symbol takes its own
    tg::AddField(40, 30, 700, 420, &rows, tg::kKindBarcode, 0, 0, 0, 0);
    ASSERT_TRUE(EndModelLabel(stacked, kLabelWidth, kLabelLength));
    DeleteFileA(port_.c_str());
    Open(stacked);
    labels = printtest::ZplLabels(PrintOne());
    ASSERT_EQ(labels.size(), 1u);
    png = dir_ + "\\stacked.png";
    ASSERT_TRUE(tgtest::RenderZpl(printtest::ZplForRenderer(labels[0]), kLabelWidth / 10.0, kLabelLength / 10.0,
                                  kDotsPerMm, png));
    read = tgtest::ZxingWasmRead(png);
    EXPECT_TRUE(Reads(read, "DataBarExpStk", "01988987654321061") || Reads(read, "DataBarExp", "01988987654321061"))
        << Found(read);
    EXPECT_TRUE(Reads(read, "DataBarExpStk", "ABCDEF") || Reads(read, "DataBarExp", "ABCDEF")) << Found(read);
}

// The rows of a Codablock F symbol with its top-left corner at (x, y) in g
// and the given width (rows of 32 dots between 4-dot separators), each cut
// out and read as Code 128; what they hold after their row indicators,
// joined. The rows of the texts used here start in set A or B, so each
// indicator is one character.
std::string CodablockRows(const Grey& g, int x, int y, int width, const std::string& stem) {
    constexpr int kSeparator = 4, kRow = 32, kMargin = 20, kInset = 4, kMaxRows = 44;
    std::string joined;
    for (int r = 0; r < kMaxRows; ++r) {
        const int top = y + kSeparator + r * (kRow + kSeparator) + kInset, h = kRow - 2 * kInset;
        const std::string path = stem + std::to_string(r) + ".bmp";
        tgtest::SavePixels(width + 2 * kMargin, h + 2 * kMargin,
                           [&](int px, int py) {
                               return px >= kMargin && py >= kMargin && px < width + kMargin && py < h + kMargin &&
                                      g.Dark(x + px - kMargin, top + py - kMargin);
                           },
                           path);
        const std::vector<tgtest::Decoded> read = tgtest::ZXingRead(path, "-format Code128");
        if (read.size() != 1 || read[0].text.empty()) break;
        joined += read[0].text.substr(1);
    }
    return joined;
}

// A Codablock F field shows and prints its rows (as a bitmap, Kormin having
// no command for it), each a Code 128 row an outside reader reads.
TEST_F(TagdeskFieldOutput, ACodablockFieldShowsAndPrintsRowsOfCode128) {
    Start("out_codablock");
    const std::string label = dir_ + "\\CODABLK.LBL";
    const std::string text = "TAGMARO CODABLOCK F: ROWS OF CODE ONE-TWO-EIGHT, abcdefghij!";
    BeginModelLabel();
    tg::KindData kd{};
    std::memcpy(kd.codablock.name, "CBF", 3);
    kd.codablock.marker = tg::kSourceFixed;
    kd.codablock.moduleWidth = 2;
    kd.codablock.rowHeight = 40;
    kd.codablock.columns = 10;
    kd.codablock.rowSeparatorHeight = 5;
    tg::AddField(40, 40, 460, 420, &kd, tg::kKindCodablock, 0, 0, 0, 0);
    tg::ModelState& m = tg::Model();
    tg::StoreFieldDataBlock(m.tablePtr[m.lastAdded], text.c_str());
    ASSERT_TRUE(EndModelLabel(label, kLabelWidth, kLabelLength));
    Open(label);
    const int width = (10 * 11 + 57) * 2;

    const Grey view = ShownLabel();
    ASSERT_EQ(view.width, Dots(kLabelWidth));
    std::string joined = CodablockRows(view, Dots(40), Dots(40), width, dir_ + "\\view_row");
    EXPECT_EQ(joined.rfind(text, 0), 0u) << "the view's rows: " << joined;

    const std::vector<std::string> labels = printtest::ZplLabels(PrintOne());
    ASSERT_EQ(labels.size(), 1u);
    const Grey printed = Rendered(labels[0], "codablock");
    ASSERT_EQ(printed.width, Dots(kLabelWidth));
    joined = CodablockRows(printed, Dots(40), Dots(40), width, dir_ + "\\printed_row");
    EXPECT_EQ(joined.rfind(text, 0), 0u) << "the printed rows: " << joined;
    EXPECT_LE(joined.size(), text.size() + 12) << "K1 and K2 close the last row: " << joined;
}

// A barcode printed as a bitmap goes mirrored or inverted as its field says.
TEST_F(TagdeskFieldOutput, ABarcodePrintedAsABitmapKeepsItsMirrorAndInverse) {
    constexpr std::uint8_t kMirrored = 0x02, kInverse = 0x04;
    SetEnvironmentVariableA("TAGMARO_TESTDRV_BITMAPS", ".");
    Start("out_bar_mirror", true, "[Options]\r\nEnableMirror=1\r\n");
    SetEnvironmentVariableA("TAGMARO_TESTDRV_BITMAPS", nullptr);
    const std::string label = dir_ + "\\MIRROR.LBL";
    BeginModelLabel();
    const std::uint8_t options[] = {0, kMirrored, kInverse};
    for (int i = 0; i < 3; ++i) {
        tg::KindData kd = Barcode("BAR", "TAGMARO", 108, true);
        kd.barcode.name[3] = static_cast<char>('1' + i);
        kd.barcode.options |= options[i];
        tg::AddField(40, 40 + 140 * i, 440, 160 + 140 * i, &kd, tg::kKindBarcode, 0, 0, 0, 0);
    }
    ASSERT_TRUE(EndModelLabel(label, kLabelWidth, kLabelLength));
    Open(label);
    const std::string log = PrintToRecordingDriver();
    const tgtest::Pixels plain = BitmapFile(dir_ + "\\bitblt1.bmp"), mirrored = BitmapFile(dir_ + "\\bitblt2.bmp"),
                         inverse = BitmapFile(dir_ + "\\bitblt3.bmp");
    ASSERT_FALSE(plain.Empty()) << log.substr(0, 2000);
    ASSERT_EQ(mirrored.width, plain.width);
    ASSERT_EQ(mirrored.height, plain.height);
    ASSERT_EQ(inverse.width, plain.width);
    ASSERT_EQ(inverse.height, plain.height);
    int notMirrored = 0, notInverted = 0, dark = 0;
    for (int y = 0; y < plain.height; ++y)
        for (int x = 0; x < plain.width; ++x) {
            dark += plain.At(x, y);
            notMirrored += plain.At(x, y) != mirrored.At(plain.width - 1 - x, y);
            notInverted += plain.At(x, y) == inverse.At(x, y);
        }
    EXPECT_GT(dark, 100) << "the bars";
    EXPECT_EQ(notMirrored, 0);
    EXPECT_EQ(notInverted, 0);
}

// A QR Code printed as a bitmap goes inverted when its field says so, as
// the view shows it.
TEST_F(TagdeskFieldOutput, AQrCodePrintedAsABitmapKeepsItsInverse) {
    constexpr std::uint8_t kInverse = 0x04;
    SetEnvironmentVariableA("TAGMARO_TESTDRV_BITMAPS", ".");
    Start("out_qr_inverse", true, {}, true);
    SetEnvironmentVariableA("TAGMARO_TESTDRV_BITMAPS", nullptr);
    const std::string label = dir_ + "\\QRINV.LBL";
    BeginModelLabel();
    tg::ModelState& m = tg::Model();
    AddSymbol(tg::kKindQrCode, "QR1", RECT{40, 40, 240, 240}, "INVERSE QR");
    AddSymbol(tg::kKindQrCode, "QR2", RECT{300, 40, 500, 240}, "INVERSE QR");
    m.tablePtr[m.lastAdded].kd.qr.options |= kInverse;
    ASSERT_TRUE(EndModelLabel(label, kLabelWidth, kLabelLength));
    Open(label);
    const std::string log = PrintToRecordingDriver();
    const tgtest::Pixels plain = BitmapFile(dir_ + "\\bitblt1.bmp"), inverse = BitmapFile(dir_ + "\\bitblt2.bmp");
    ASSERT_FALSE(plain.Empty()) << log.substr(0, 2000);
    ASSERT_EQ(inverse.width, plain.width);
    ASSERT_EQ(inverse.height, plain.height);
    int notInverted = 0, dark = 0;
    for (int y = 0; y < plain.height; ++y)
        for (int x = 0; x < plain.width; ++x) {
            dark += plain.At(x, y);
            notInverted += plain.At(x, y) == inverse.At(x, y);
        }
    EXPECT_GT(dark, 100) << "the modules";
    EXPECT_EQ(notInverted, 0);
}

// Barcodes and symbols whose printing is disabled show light grey.
TEST_F(TagdeskFieldOutput, FieldsWhosePrintingIsDisabledShowLightGrey) {
    Start("out_disabled");
    const std::string label = dir_ + "\\DISABLED.LBL";
    BeginModelLabel();
    tg::KindData bar = Barcode("BAR", "TAGMARO", 108, true);
    tg::AddField(40, 40, 440, 160, &bar, tg::kKindBarcode, 0, 0, 0, 0);
    tg::ModelState& m = tg::Model();
    m.tablePtr[m.lastAdded].noPrint = 1;
    AddSymbol(tg::kKindQrCode, "QR", RECT{500, 40, 700, 240}, "DISABLED QR");
    m.tablePtr[m.lastAdded].noPrint = 1;
    ASSERT_TRUE(EndModelLabel(label, kLabelWidth, kLabelLength));
    Open(label);
    const Grey view = ShownLabel();
    ASSERT_EQ(view.width, Dots(kLabelWidth));
    for (const RECT& r : {RECT{40, 40, 440, 160}, RECT{500, 40, 700, 240}}) {
        int dark = 0, grey = 0;
        for (int y = Dots(r.top); y < Dots(r.bottom); ++y)
            for (int x = Dots(r.left); x < Dots(r.right); ++x) {
                const std::uint8_t v = view.px[static_cast<std::size_t>(y) * static_cast<std::size_t>(view.width) +
                                               static_cast<std::size_t>(x)];
                dark += v < kDark;
                grey += v >= 176 && v <= 208;
            }
        EXPECT_EQ(dark, 0) << "field at " << r.left << "," << r.top;
        EXPECT_GT(grey, 200) << "field at " << r.left << "," << r.top;
    }
}

// A MaxiCode made from the Field menu (a wide, low field) shows at the
// symbol's own aspect.
TEST_F(TagdeskFieldOutput, AMaxiCodeInAWideFieldShowsAtItsOwnAspect) {
    Start("out_maxi_aspect");
    const std::string label = dir_ + "\\MAXI.LBL";
    BeginModelLabel();
    AddSymbol(tg::kKindMaxiCode, "MAXI", RECT{50, 50, 350, 150}, "WIDE FIELD");
    ASSERT_TRUE(EndModelLabel(label, kLabelWidth, kLabelLength));
    Open(label);
    const Grey view = ShownLabel();
    ASSERT_EQ(view.width, Dots(kLabelWidth));
    int left = view.width, right = -1, top = view.height, bottom = -1;
    for (int y = Dots(50); y < Dots(150); ++y)
        for (int x = Dots(50); x < Dots(350); ++x)
            if (view.Dark(x, y)) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    ASSERT_GT(right, left) << "nothing shown";
    const double aspect = double(right - left + 1) / double(bottom - top + 1);
    EXPECT_GT(aspect, 0.9);
    EXPECT_LT(aspect, 1.2);
}

}  // namespace
}  // namespace tgtest_app
