// The driver core on real Wine printers: the choice of printer, device
// modes, copies, documents, trailer labels, paper bins, fonts, dialogs and
// the abort.
#include <windows.h>

#include <gtest/gtest.h>
#include <winspool.h>

#include <atomic>
#include <string>

#include "gdi_driver.h"
#include "page_image.h"
#include "test_printers.h"

using namespace gdiva;
using namespace gdivatest;

namespace {

tg::PtrWord Text(const char* s) { return reinterpret_cast<tg::PtrWord>(s); }

class GdivaDriver : public ::testing::Test {
protected:
    void SetUp() override {
        if (!PrintersInstalled()) GTEST_SKIP() << "no Wine printer could be added here";
        SetDefault(kLabelPrinter);
        ForgetJob(LabelPort());
        ForgetJob(OtherPort());
    }
    void TearDown() override { SetDefault(kLabelPrinter); }

    // Options, label size, one empty label, end.
    std::string EmptyJob(Driver& d, const char* options, int copies, int trailer = 0,
                         const std::string& port = std::string()) {
        d.Query(Text(options), DQ_SET_OPTIONS);
        d.Query(static_cast<tg::PtrWord>(kLabelWidth) << 16 | kLabelLength, DQ_SET_LABEL_SIZE);
        if (d.StartPrintLabel(port.c_str(), copies) != 1) return {};
        d.EndPrintLabel(trailer);
        return ReadJob(port.empty() || d.deviceName() == kLabelPrinter ? LabelPort() : OtherPort());
    }

    static bool Has(const std::string& text, const std::string& piece) {
        return text.find(piece) != std::string::npos;
    }
};

// The private part of a device mode as the printer's own driver gives it.
std::vector<BYTE> DefaultMode(const char* printer) {
    HANDLE h = nullptr;
    std::vector<BYTE> mode;
    if (!OpenPrinterA(const_cast<char*>(printer), &h, nullptr)) return mode;
    const LONG size = DocumentPropertiesA(nullptr, h, const_cast<char*>(printer), nullptr, nullptr, 0);
    if (size > 0) {
        mode.resize(static_cast<std::size_t>(size));
        DocumentPropertiesA(nullptr, h, const_cast<char*>(printer), reinterpret_cast<DEVMODEA*>(mode.data()), nullptr,
                            DM_OUT_BUFFER);
    }
    ClosePrinter(h);
    return mode;
}

void ExpectWholeMode(const Driver& d, const char* printer) {
    const std::vector<BYTE> reference = DefaultMode(printer);
    ASSERT_FALSE(reference.empty());
    const auto* ref = reinterpret_cast<const DEVMODEA*>(reference.data());
    ASSERT_GT(ref->dmDriverExtra, 0) << "the printer driver keeps private settings";
    const DEVMODEA* kept = d.deviceMode().get();
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(d.deviceMode().size(), static_cast<std::size_t>(ref->dmSize) + ref->dmDriverExtra);
    EXPECT_GT(d.deviceMode().size(), 148u);
    EXPECT_EQ(kept->dmDriverExtra, ref->dmDriverExtra);
    EXPECT_TRUE(std::equal(reference.begin() + ref->dmSize, reference.end(), d.deviceMode().bytes().begin() + ref->dmSize))
        << "the private part is the printer's own";
}

}  // namespace

TEST_F(GdivaDriver, AnswersTheQueryCodes) {
    Driver d;
    char name[100] = "xxxxxxxxxx";
    EXPECT_EQ(d.Query(reinterpret_cast<tg::PtrWord>(name), DQ_DRIVER_NAME), 5);
    EXPECT_STREQ(name, "GDIVA");
    EXPECT_EQ(d.Query(0, DQ_CAPABILITIES), 0x8000);
    EXPECT_EQ(d.Query(0, DQ_NEXT_PASS), 0) << "no device context";
    for (int code : {int{DQ_CAPABILITY_PROBE}, int{DQ_PASS_COUNT}, int{DQ_SET_DATE_CHANGE}, int{DQ_INIT}})
        EXPECT_EQ(d.Query(0, code), 1) << code;
    EXPECT_EQ(d.Query(0, DQ_MAX_INTERSPACING), 100);
    EXPECT_EQ(d.Query(0, DQ_GET_ALARM), -1);
    EXPECT_EQ(d.Query(0, DQ_CAPABILITIES2), 0x40A00);
    EXPECT_EQ(d.Query(0, DQ_COLOR_BITMAPS), 0);
    tg::PtrWord table = 0;
    EXPECT_EQ(d.Query(reinterpret_cast<tg::PtrWord>(&table), DQ_COLOR_TABLE), 0) << "no colour table without C";
    EXPECT_EQ(d.Query(7, DQ_SET_COLOR), 1);
    EXPECT_EQ(d.Query(static_cast<tg::PtrWord>(RGB(255, 255, 255)), DQ_BITMAP_COLOR_KEY), 1);
    EXPECT_EQ(d.Query(0, DQ_SET_BITMAP_PALETTE), 0);
    EXPECT_EQ(d.Query(1, DQ_SELECT_COLOR_TABLE), 0);
    EXPECT_EQ(d.Query(0, DQ_SET_EXTRA_FILE), 0);
    EXPECT_EQ(d.Query(0, DQ_SET_FIELD), 1);
    EXPECT_EQ(d.Query(0, DQ_SET_LABEL_SIZE), 0);
    EXPECT_EQ(d.Query(Text("LPT1:(Label Printer)"), DQ_SET_PRINTER_NAME), 1);
    const char* const* words = nullptr;
    EXPECT_EQ(d.Query(reinterpret_cast<tg::PtrWord>(&words), DQ_MODEL_TABLE), 1);
    ASSERT_NE(words, nullptr);
    EXPECT_STREQ(words[0], "c");
    for (int code : {2, 3, 4, 5, 9, 13, 14, 22, 36, 46, 76, 89, 94, 133, 143, 146, 170, 185, 255, 256, 1000, -1})
        EXPECT_EQ(d.Query(1, code), 0) << "unknown code " << code;

    EXPECT_EQ(d.Query(Text("C SB"), DQ_SET_OPTIONS), 1);
    EXPECT_EQ(d.Query(0, DQ_CAPABILITIES2), 0x41A00);
    EXPECT_EQ(d.Query(0, DQ_COLOR_BITMAPS), 1);
    const int count = static_cast<int>(d.Query(reinterpret_cast<tg::PtrWord>(&table), DQ_COLOR_TABLE));
    EXPECT_GE(count, 16);
    EXPECT_LE(count, kColorTableMax);
    ASSERT_NE(table, 0u);
    const auto* rgb = reinterpret_cast<const std::uint8_t*>(table);
    EXPECT_EQ(rgb[0] | rgb[1] | rgb[2], 0) << "black first";
}

TEST_F(GdivaDriver, RectanglesBecomeDevicePixelsInPlace) {
    Driver d;
    d.Query(Text(""), DQ_SET_OPTIONS);
    ASSERT_NE(d.context(), nullptr);
    RECT r{100, 100, 200, 150};
    EXPECT_EQ(d.Query(reinterpret_cast<tg::PtrWord>(&r), DQ_RECT_TO_DEVICE), 1);
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.top, 100);
    EXPECT_EQ(r.right, 100 + 118);  // 100 label units at 118 pixels per 10 mm
    EXPECT_EQ(r.bottom, 100 + 59);
}

TEST_F(GdivaDriver, DefaultPrinterKeepsItsWholeDeviceMode) {
    Driver d;
    d.Query(Text("DEF"), DQ_SET_OPTIONS);
    ASSERT_NE(d.context(), nullptr);
    EXPECT_EQ(d.deviceName(), kLabelPrinter);
    ExpectWholeMode(d, kLabelPrinter);
}

TEST_F(GdivaDriver, CopiesGoToThePrinterUnlessFixed) {
    Driver d;
    std::string job = EmptyJob(d, "", 3);
    EXPECT_TRUE(Has(job, "%%Title: LAB1")) << job.substr(0, 400);
    EXPECT_TRUE(Has(job, "copies=3")) << job.substr(0, 400);
    EXPECT_EQ(d.Query(0, DQ_MAX_COPIES), 9999) << "the printer's own capability";

    Driver fixed;
    job = EmptyJob(fixed, "X", 3);
    ASSERT_TRUE(Has(job, "%%Title: LAB1"));
    EXPECT_FALSE(Has(job, "copies=")) << "one copy: " << job.substr(0, 400);
    // The host steps one label a document, or the other copies are lost.
    EXPECT_EQ(fixed.Query(0, DQ_MAX_COPIES), 1);
    fixed.Query(Text("X5"), DQ_SET_OPTIONS);
    EXPECT_EQ(fixed.Query(0, DQ_MAX_COPIES), 1);
}

TEST_F(GdivaDriver, DocumentsAreNumberedAndTrailersPrintBlankDocuments) {
    Driver d;
    EXPECT_TRUE(Has(EmptyJob(d, "", 1), "%%Title: LAB1"));
    EXPECT_TRUE(Has(EmptyJob(d, "", 1), "%%Title: LAB2"));
    // Three trailer labels: one blank document of three copies.
    const std::string blank = EmptyJob(d, "", 1, 3);
    EXPECT_TRUE(Has(blank, "%%Title: LAB4")) << blank.substr(0, 400);
    EXPECT_TRUE(Has(blank, "copies=3"));
    PageImage page;
    ASSERT_TRUE(RenderPostScript(blank, "trailer", &page));
    EXPECT_EQ(page.DarkIn(0, 0, page.width, page.height), 0) << "a blank label";

    // Copies never handed to the printer: one document per trailer label.
    Driver fixed;
    const std::string last = EmptyJob(fixed, "X", 1, 3);
    EXPECT_TRUE(Has(last, "%%Title: LAB4")) << last.substr(0, 400);
    EXPECT_FALSE(Has(last, "copies="));
}

TEST_F(GdivaDriver, PaperBinsBeyondThirtyAreKeptAndChosen) {
    Driver d;
    d.Query(Text("P33"), DQ_SET_OPTIONS);
    ASSERT_NE(d.context(), nullptr);
    const int reported = DeviceCapabilitiesA(kLabelPrinter, LabelPort().c_str(), DC_BINS, nullptr, nullptr);
    ASSERT_GE(reported, kPaperBins);
    ASSERT_EQ(static_cast<int>(d.paperBins().size()), reported);
    const PaperBin bin = d.paperBins()[32];  // a copy: every job reads the bins again
    EXPECT_FALSE(bin.name.empty());
    const std::string job = EmptyJob(d, "P33", 1);
    const std::string keyword = "Tray" + bin.name.substr(bin.name.find(' ') + 1);
    EXPECT_TRUE(Has(job, "*InputSlot " + keyword)) << bin.name << "\n" << job.substr(0, 1200);
}

namespace {

std::string Lower(std::string s) {
    CharLowerBuffA(&s[0], static_cast<DWORD>(s.size()));
    return s;
}

void PressOk(HWND dialog) { PostMessageA(dialog, WM_COMMAND, IDOK, 0); }
void PressCancel(HWND dialog) { PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0); }

}  // namespace

TEST_F(GdivaDriver, PdefTakesThePrinterOnTheConfiguredPort) {
    SetDefault(kOtherPrinter);
    // The configured entry names the port, in any case and with a colon.
    Driver byEntry;
    byEntry.Query(Text((Lower(LabelPort()) + ":").c_str()), DQ_SET_PRINTER_NAME);
    byEntry.Query(Text("PDEF"), DQ_SET_OPTIONS);
    EXPECT_EQ(byEntry.deviceName(), kLabelPrinter);
    ExpectWholeMode(byEntry, kLabelPrinter);
    ASSERT_EQ(byEntry.StartPrintLabel("ignored", 1), 1);
    byEntry.EndPrintLabel(0);
    EXPECT_FALSE(ReadJob(LabelPort()).empty());
    EXPECT_TRUE(ReadJob(OtherPort()).empty()) << "nothing for the default printer";

    // A new context for a job looks for the job's port.
    ForgetJob(LabelPort());
    Driver byJob;
    byJob.Query(Text("PDEF"), DQ_SET_OPTIONS);
    EXPECT_EQ(byJob.deviceName(), kOtherPrinter) << "no port known yet: the default printer";
    byJob.Query(0, DQ_SET_EXTRA_FILE);
    ASSERT_EQ(byJob.StartPrintLabel((LabelPort() + ":").c_str(), 1), 1);
    EXPECT_EQ(byJob.deviceName(), kLabelPrinter);
    byJob.EndPrintLabel(0);
    EXPECT_FALSE(ReadJob(LabelPort()).empty());

    // A port that no printer has: the default printer.
    byJob.Query(0, DQ_SET_EXTRA_FILE);
    ASSERT_EQ(byJob.StartPrintLabel("LPT9:", 1), 1);
    EXPECT_EQ(byJob.deviceName(), kOtherPrinter);
    byJob.EndPrintLabel(0);
}

TEST_F(GdivaDriver, BracketTextNamesThePrinterOnThePort) {
    SetDefault(kOtherPrinter);
    Driver named;
    named.Query(Text((LabelPort() + "(tagmaro gdiva lab)").c_str()), DQ_SET_PRINTER_NAME);
    named.Query(Text(""), DQ_SET_OPTIONS);
    EXPECT_EQ(named.deviceName(), kLabelPrinter);

    Driver nobody;
    nobody.Query(Text((LabelPort() + "(Nobody)").c_str()), DQ_SET_PRINTER_NAME);
    nobody.Query(Text(""), DQ_SET_OPTIONS);
    EXPECT_EQ(nobody.deviceName(), kOtherPrinter);
}

TEST_F(GdivaDriver, NodefShowsThePrintDialogAndTakesItsCopies) {
    Driver d;
    {
        DialogWatcher watcher("Print", [](HWND dialog) {
            SetDlgItemTextA(dialog, kPrintDialogCopies, "2");
            PressOk(dialog);
        });
        EXPECT_EQ(d.Query(Text("NODEF"), DQ_SET_OPTIONS), 1);
        EXPECT_TRUE(watcher.Seen());
    }
    ASSERT_NE(d.context(), nullptr);
    EXPECT_EQ(d.deviceName(), kLabelPrinter);
    ExpectWholeMode(d, kLabelPrinter);
    ASSERT_EQ(d.StartPrintLabel("", 1), 1);
    d.EndPrintLabel(0);
    const std::string job = ReadJob(LabelPort());
    EXPECT_TRUE(Has(job, "copies=2")) << job.substr(0, 300);

    // Cancelled: no context, nothing printed, the job ends cleanly.
    ForgetJob(LabelPort());
    d.Query(0, DQ_SET_EXTRA_FILE);
    {
        DialogWatcher watcher("Print", PressCancel);
        EXPECT_EQ(d.StartPrintLabel("", 1), 0);
        EXPECT_TRUE(watcher.Seen());
    }
    EXPECT_EQ(d.context(), nullptr);
    EXPECT_FALSE(d.jobOpen());
    RECT r{10, 10, 100, 100};
    EXPECT_EQ(d.Text(&r, "x", 0, 0, 301, 351, 0, 0, 400, nullptr), 0);
    EXPECT_EQ(d.Line(&r, 0, 0), 0);
    EXPECT_EQ(d.Query(0, DQ_NEXT_PASS), 0);
    EXPECT_EQ(d.NextLabel(), 0);
    EXPECT_EQ(d.EndPrintLabel(0), 0);
    EXPECT_TRUE(ReadJob(LabelPort()).empty());
}

namespace {

Driver* g_aborting = nullptr;
std::atomic<int> g_abortAnswer{0};

void CALLBACK AbortFromTimer(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    g_abortAnswer = static_cast<int>(g_aborting->Query(0, DQ_ABORT));
}

}  // namespace

TEST_F(GdivaDriver, AbortDuringTheDialogEndsTheJobAfterwards) {
    Driver d;
    {
        DialogWatcher watcher("Print", PressOk);
        d.Query(Text("NODEF"), DQ_SET_OPTIONS);
    }
    ASSERT_NE(d.context(), nullptr);
    d.Query(0, DQ_SET_EXTRA_FILE);
    g_aborting = &d;
    g_abortAnswer = 0;
    // The host's cancel button, pressed while the dialog's loop runs.
    SetTimer(nullptr, 0, 50, AbortFromTimer);
    int started = -1;
    {
        DialogWatcher watcher("Print", [](HWND dialog) {
            for (int i = 0; i < 250 && g_abortAnswer == 0; ++i) Sleep(20);
            PressOk(dialog);
        });
        started = d.StartPrintLabel("", 1);
    }
    EXPECT_EQ(g_abortAnswer, 1) << "the abort came back at once";
    EXPECT_EQ(started, 1);
    EXPECT_FALSE(d.jobOpen()) << "ended when the start was done";
    EXPECT_TRUE(Has(ReadJob(LabelPort()), "%%Title: LAB1"));
}

TEST_F(GdivaDriver, MaximumSizesAreTheDefaultPrintersInTenthsOfAMillimetre) {
    Driver d;
    HDC dc = CreateDCA(nullptr, kLabelPrinter, nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    const int width = GetDeviceCaps(dc, HORZSIZE) * 10, height = GetDeviceCaps(dc, VERTSIZE) * 10;
    DeleteDC(dc);
    EXPECT_EQ(d.PrintMaxWidth(), width);
    EXPECT_EQ(d.PrintMaxHeight(), height);
    EXPECT_NEAR(d.PrintMaxWidth(), kLabelWidth, 10);
    EXPECT_NEAR(d.PrintMaxHeight(), kLabelLength, 10);
}

TEST_F(GdivaDriver, PrinterFontsAreListedMeasuredAndTurned) {
    Driver plain;
    plain.Query(Text(""), DQ_SET_OPTIONS);
    char name[LF_FACESIZE] = {};
    EXPECT_EQ(plain.EnumFonts(name, 0), 0) << "only with F";
    EXPECT_EQ(plain.Query((1u << 16) | 1, DQ_CHECK_ROTATION), -1);
    EXPECT_EQ(plain.FieldFont(nullptr, kFirstDeviceFont, 301, 351, 0, 0, 400), nullptr);

    Driver d;
    d.Query(Text("F"), DQ_SET_OPTIONS);
    ASSERT_FALSE(d.deviceFonts().empty());
    std::vector<std::string> listed;
    for (int n = d.EnumFonts(name, 0); n; n = d.EnumFonts(name, n)) {
        EXPECT_EQ(n, kFirstDeviceFont + static_cast<int>(listed.size()));
        listed.emplace_back(name);
    }
    EXPECT_EQ(listed.size(), d.deviceFonts().size());
    EXPECT_NE(std::find(listed.begin(), listed.end(), "Courier"), listed.end());
    EXPECT_EQ(d.Query(kFirstDeviceFont, DQ_IS_SCALABLE_FONT), 1);
    EXPECT_EQ(d.Query(kFirstDeviceFont + 100000, DQ_IS_SCALABLE_FONT), 0);
    EXPECT_EQ(d.Query((1u << 16) | 1, DQ_CHECK_ROTATION), 0) << "the PostScript driver turns text freely";

    const int courier = kFirstDeviceFont + static_cast<int>(std::find(listed.begin(), listed.end(), "Courier") - listed.begin());
    SIZE one{}, two{}, spaced{};
    const int size = 0x4000 | 50;  // 5 mm
    ASSERT_EQ(d.FieldCharStep(nullptr, courier, size, size, 0, &one, "ABCD", 400), 1);
    ASSERT_EQ(d.FieldCharStep(nullptr, courier, size, size, 0, &two, "ABCD\rAB", 400), 1);
    ASSERT_EQ(d.FieldCharStep(nullptr, courier, size, size, 0, &spaced, "ABCD", 410), 1);
    EXPECT_NEAR(one.cy, 50, 3);
    EXPECT_GT(one.cx, 0);
    EXPECT_EQ(two.cx, one.cx) << "the widest line";
    EXPECT_NEAR(two.cy, 2 * one.cy, 2);
    EXPECT_NEAR(spaced.cx - one.cx, 4 * 10, 4) << "10 label units after each character";
    HFONT f = d.FieldFont(nullptr, courier, size, size, 0x1002, 1, 400);
    ASSERT_NE(f, nullptr);
    LOGFONTA lf{};
    GetObjectA(f, sizeof lf, &lf);
    DeleteObject(f);
    EXPECT_EQ(lf.lfHeight, 50) << "label units";
    EXPECT_EQ(lf.lfWeight, 900);
    EXPECT_EQ(lf.lfEscapement, 2700);
    EXPECT_STREQ(lf.lfFaceName, "Courier");
}

TEST_F(GdivaDriver, InformationDialogShowsThePrinterAndEveryBin) {
    SetResourceModule(GetModuleHandleA(nullptr));
    Driver d;
    d.Query(Text(""), DQ_SET_OPTIONS);
    ASSERT_GT(d.paperBins().size(), 30u);
    char text[512] = {};
    char line[128] = {};
    LRESULT lines = 0;
    {
        DialogWatcher watcher("Gdiva", [&](HWND dialog) {
            GetDlgItemTextA(dialog, kInfoDeviceText, text, sizeof text);
            lines = SendDlgItemMessageA(dialog, kInfoBinList, LB_GETCOUNT, 0, 0);
            SendDlgItemMessageA(dialog, kInfoBinList, LB_GETTEXT, 32, reinterpret_cast<LPARAM>(line));
            PressOk(dialog);
        });
        EXPECT_EQ(d.Query(0, DQ_DRIVER_INFO_DIALOG), 1);
        EXPECT_TRUE(watcher.Seen());
    }
    EXPECT_EQ(std::string(text), std::string(kLabelPrinter) + " (" + LabelPort() + ")");
    EXPECT_EQ(lines, static_cast<LRESULT>(d.paperBins().size()));
    EXPECT_EQ(std::string(line), "33: " + d.paperBins()[32].name);
}

namespace {

// A one-bit picture, black in its left or right half.
HBITMAP HalfBlack(int width, int height, bool left) {
    const int stride = ((width + 15) / 16) * 2;
    std::vector<BYTE> bits(static_cast<std::size_t>(stride) * height, 0xFF);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((x < width / 2) == left) bits[static_cast<std::size_t>(y) * stride + x / 8] &= static_cast<BYTE>(~(0x80 >> (x % 8)));
    return CreateBitmap(width, height, 1, 1, bits.data());
}

}  // namespace

TEST_F(GdivaDriver, LabelBitmapComposesPicturesWithTheRasterOperation) {
    struct Case {
        const char* options;
        bool keyWhite;
        bool leftBlack;  // what remains of the first picture under the second
    } cases[] = {{"SB R0", false, true}, {"SB", false, false}, {"SB R1 C", true, true}};
    HBITMAP first = HalfBlack(200, 100, true), second = HalfBlack(200, 100, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        ForgetJob(LabelPort());
        Driver d;
        d.Query(Text(c.options), DQ_SET_OPTIONS);
        d.Query(static_cast<tg::PtrWord>(kLabelWidth) << 16 | kLabelLength, DQ_SET_LABEL_SIZE);
        ASSERT_EQ(d.StartPrintLabel("", 1), 1);
        std::int32_t at[2] = {254, 254};  // 1 inch from the corner: pixel 300
        EXPECT_EQ(d.BitBlt(reinterpret_cast<tg::PtrWord>(at), first), 1);
        if (c.keyWhite) d.Query(static_cast<tg::PtrWord>(RGB(255, 255, 255)), DQ_BITMAP_COLOR_KEY);
        EXPECT_EQ(d.BitBlt(reinterpret_cast<tg::PtrWord>(at), second), 1);
        d.EndPrintLabel(0);
        PageImage page;
        ASSERT_TRUE(RenderPostScript(ReadJob(LabelPort()), "composed", &page));
        const int x = UnitsToPixels300(254), y = UnitsToPixels300(254);
        EXPECT_GT(page.DarkIn(x + 105, y + 5, x + 195, y + 95), 90 * 90 * 95 / 100) << "the second picture";
        const int left = page.DarkIn(x + 5, y + 5, x + 95, y + 95);
        if (c.leftBlack) EXPECT_GT(left, 90 * 90 * 95 / 100);
        else EXPECT_LT(left, 90 * 90 / 100);
        EXPECT_EQ(page.DarkIn(0, 0, page.width, y - 2), 0) << "nothing above the pictures";
    }
    DeleteObject(first);
    DeleteObject(second);
}

TEST_F(GdivaDriver, MenusAreEnabledAsTheDriverPrints) {
    Driver d;
    d.Query(Text("F"), DQ_SET_OPTIONS);
    HMENU menu = CreatePopupMenu();
    for (UINT id : {96u, 116u, 117u, 304u, 322u, 340u, 307u, 308u, 341u})
        AppendMenuA(menu, MF_STRING | MF_GRAYED, id, "item");
    auto grey = [&](UINT id) { return (GetMenuState(menu, id, MF_BYCOMMAND) & MF_GRAYED) != 0; };
    EXPECT_EQ(d.Query(reinterpret_cast<tg::PtrWord>(menu), DQ_DISABLE_MENU_ITEMS), 1);
    for (UINT id : {307u, 308u, 116u, 117u}) EXPECT_FALSE(grey(id)) << id;
    EXPECT_TRUE(grey(304));
    // The barcode and font menus come as a {menu, value} pair.
    std::int32_t pair[2] = {static_cast<std::int32_t>(tg::HandleToSlot(menu)), 108};
    EXPECT_EQ(d.Query(reinterpret_cast<tg::PtrWord>(pair), DQ_ADJUST_BARCODE_MENU), 1);
    for (UINT id : {304u, 322u, 340u}) EXPECT_FALSE(grey(id)) << id;
    EXPECT_TRUE(grey(341));
    pair[1] = kFirstDeviceFont;
    EXPECT_EQ(d.Query(reinterpret_cast<tg::PtrWord>(pair), DQ_ADJUST_FONT_MENU), 0);
    EXPECT_FALSE(grey(96)) << "a scalable printer font";
    pair[1] = 0;
    d.Query(reinterpret_cast<tg::PtrWord>(pair), DQ_ADJUST_FONT_MENU);
    EXPECT_TRUE(grey(96)) << "no printer font";
    EXPECT_EQ(d.Query(0, DQ_ADJUST_BARCODE_MENU), 1) << "no menu, nothing to do";
    DestroyMenu(menu);
}

TEST_F(GdivaDriver, PrintSetupAsksForCopiesOrTheDefaultPrinter) {
    SetDefault(kOtherPrinter);
    Driver d;
    {
        DialogWatcher watcher("Print", PressOk);
        d.Query(Text("NODEF"), DQ_SET_OPTIONS);
    }
    std::int32_t copies = 0;  // 0 counts as one copy
    {
        DialogWatcher watcher("Print", [](HWND dialog) {
            char shown[16] = {};
            GetDlgItemTextA(dialog, kPrintDialogCopies, shown, sizeof shown);
            SetDlgItemTextA(dialog, kPrintDialogCopies, std::string(shown) == "1" ? "4" : "9");
            PressOk(dialog);
        });
        EXPECT_EQ(d.Query(reinterpret_cast<tg::PtrWord>(&copies), DQ_PRINT_SETUP), 1);
    }
    EXPECT_EQ(copies, 4);
    EXPECT_EQ(d.copiesApplied(), 4);
    {
        DialogWatcher watcher("Print", PressCancel);
        copies = 2;
        EXPECT_EQ(d.Query(reinterpret_cast<tg::PtrWord>(&copies), DQ_PRINT_SETUP), 0);
        EXPECT_EQ(copies, 2);
    }
    // A negative count: the next job takes the default printer, no dialog.
    copies = -1;
    EXPECT_EQ(d.Query(reinterpret_cast<tg::PtrWord>(&copies), DQ_PRINT_SETUP), 1);
    d.Query(0, DQ_SET_EXTRA_FILE);
    ASSERT_EQ(d.StartPrintLabel("", 1), 1);
    EXPECT_EQ(d.deviceName(), kOtherPrinter);
    d.EndPrintLabel(0);
    EXPECT_FALSE(ReadJob(OtherPort()).empty());
}

TEST_F(GdivaDriver, ColoursFollowTheOptionsAndCirclesTheTable) {
    constexpr int kYellow = 3;  // of the base colours: light on a grey page
    struct Case {
        const char* options;
        bool lineDark, circleDark, textDark;
    } cases[] = {{"C", false, false, false}, {"B", true, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        ForgetJob(LabelPort());
        Driver d;
        d.Query(Text(c.options), DQ_SET_OPTIONS);
        ASSERT_EQ(d.StartPrintLabel("", 1), 1);
        d.Query(kYellow, DQ_SET_COLOR);
        const RECT line{100, 100, 700, 200}, circle{100, 300, 500, 700}, text{600, 300, 1000, 400}, thin{800, 500, 900, 600};
        d.Line(&line, 0, 0);
        d.Circle(&circle, 30, 0, kYellow, 0);
        RECT t = text;
        d.Text(&t, "MMMM", 0, 0, 301, 351, 0, 0, 400, nullptr);
        d.Query(0, DQ_SET_COLOR);
        d.Rectangle(&thin, 0);  // no thickness: one pixel each way
        d.EndPrintLabel(0);
        PageImage page;
        ASSERT_TRUE(RenderPostScript(ReadJob(LabelPort()), "colours", &page));
        const int lineInk = page.DarkIn(UnitsToPixels300(150), UnitsToPixels300(120), UnitsToPixels300(650),
                                        UnitsToPixels300(180));
        EXPECT_EQ(lineInk > 1000, c.lineDark) << lineInk;
        const int circleRow = UnitsToPixels300(500);
        EXPECT_EQ(page.FirstDark(UnitsToPixels300(80), circleRow, 1, 0, 60) >= 0, c.circleDark);
        EXPECT_EQ(page.DarkIn(UnitsToPixels300(600), UnitsToPixels300(300), UnitsToPixels300(1000),
                              UnitsToPixels300(400)) > 50,
                  c.textDark);
        EXPECT_NEAR(page.FirstDark(UnitsToPixels300(850), UnitsToPixels300(480), 0, 1, 60), UnitsToPixels300(500), 2);
        EXPECT_NEAR(page.FirstDark(UnitsToPixels300(780), UnitsToPixels300(550), 1, 0, 60), UnitsToPixels300(800), 2);
    }
}

TEST_F(GdivaDriver, AbortEndsTheOpenJob) {
    Driver d;
    d.Query(Text(""), DQ_SET_OPTIONS);
    ASSERT_EQ(d.StartPrintLabel("", 1), 1);
    const RECT line{100, 100, 700, 150};
    d.Line(&line, 0, 0);
    EXPECT_EQ(d.Query(0, DQ_ABORT), 1);
    EXPECT_FALSE(d.jobOpen());
    EXPECT_EQ(d.Line(&line, 0, 0), 0) << "nothing after the end";
    PageImage page;
    ASSERT_TRUE(RenderPostScript(ReadJob(LabelPort()), "aborted", &page));
    EXPECT_GT(page.DarkIn(0, 0, page.width, page.height), 1000) << "what was drawn is printed";
}
