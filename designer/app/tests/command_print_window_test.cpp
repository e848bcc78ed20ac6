// Tagdesk.exe printing for another program: a client opens a label, sets a
// field by its name and asks for three copies; the ZPL driver's port file
// then holds three labels with that value, each drawn by an outside ZPL
// renderer with a Code 128 an outside decoder reads as the value. A
// client's printer command reaches Kormin and Vostel and their port; a
// stripe Kormin cannot write is named to the operator for a client's run.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "dde_server.h"
#include "host_process.h"
#include "kormin_print.h"
#include "oracle.h"
#include "pixels.h"
#include "process_windows.h"
#include "remote_tagdesk.h"
#include "setup_sheet_ui.h"
#include "tg_shell_res.h"
#include "tg_kind_layout.h"
#include "tg_pipe.h"
#include "tg_structured_data.h"
#include "tg_text_dialog_res.h"
#include "ui_driver.h"

namespace tgtest_app {
namespace {

constexpr int kLongWait = 30000;
constexpr int kLabelWidth = 500, kLabelLength = 300;  // 0.1 mm
constexpr int kDotsPerMm = 8;
constexpr std::size_t kCopies = 3;
constexpr char kOldValue[] = "OLD";

// NAME, a printer-font text, and CODE, a Code 128, both "OLD"; with stripe
// also STRIPE, a magnetic stripe, which Kormin does not write.
bool WriteNamedLabel(const std::string& path, bool stripe = false) {
    BeginModelLabel();
    tg::KindData name = printtest::PrinterText("NAME", kOldValue, "", 102);
    tg::AddField(20, 20, 250, 60, &name, tg::kKindText, 0, 0, 0, 0);
    tg::KindData code = printtest::Code128("CODE", kOldValue, "", 302);
    tg::AddField(40, 90, 400, 190, &code, tg::kKindBarcode, 0, 0, 0, 0);
    if (stripe) {
        tg::KindData kd{};
        std::memcpy(kd.common.name, "STRIPE", 6);
        tg::AddField(20, 260, 480, 290, &kd, tg::kKindMagstripe, 0, 0, 0, 0);
        tg::ModelState& m = tg::Model();
        if (!tg::StoreFieldDataBlock(m.tablePtr[m.lastAdded], "TRACK 1")) return false;
    }
    return EndModelLabel(path, kLabelWidth, kLabelLength);
}

// One label of that file with both fields holding value, 8 dots/mm; the
// Code 128 starts in subset B.
std::string ExpectedLabel(const std::string& value) {
    return "^XA^FO17,17^ACN,18,10^FD" + value + "^FS\r\n^BY2,2.0,80^FO33,73^BCN,80,N,N,N^FD>:" + value +
           "^FS\r\n^PQ1,0,0,N^XZ";
}
constexpr char kJobHead[] = "^XA^IA6^XZ^XA^CI0^XZ";

class TagdeskRemotePrint : public RemoteTagdesk {
protected:
    void Start(const std::string& folder, const PortDriver& driver = kPortDrivers[0], const std::string& moreIni = {}) {
        service_ = cmdtest::UniqueName("tgk");
        topic_ = "KOR";
        dir_ = DriverPrintFolder(driver.slot, driver.file, folder,
                                 "[DDEserver]\r\nServerName=" + service_ + "\r\nServerTopic=" + topic_ + "\r\n" + moreIni);
        CharUpperA(&service_[0]);
        StartAndWaitForPipe(dir_);
        label_ = dir_ + "\\NAMED.LBL";
        port_ = dir_ + "\\out.prn";
        ASSERT_TRUE(WriteNamedLabel(label_));
        DeleteFileA(port_.c_str());
    }
    // The label opened by LABEL, once the server names it.
    void Open(const std::string& label) {
        label_ = label;
        ASSERT_EQ(Pipe({"-x", "LABEL " + label_}).output, "1\n");
        WaitUntilOpen();
    }
    void WaitUntilReady() {
        const DWORD start = GetTickCount();
        while (Pipe({"-r", "PRNSTAT"}).output != "READY\n") {
            ASSERT_LT(GetTickCount() - start, static_cast<DWORD>(kLongWait)) << "the run did not end";
            Sleep(100);
        }
    }
    void WaitUntilOpen() {
        const DWORD start = GetTickCount();
        while (Pipe({"-r", "PRNSTAT", "-r", "GETLABELNAME"}).output != "READY\n" + label_ + "\n") {
            ASSERT_LT(GetTickCount() - start, static_cast<DWORD>(kLongWait)) << "the label was not opened";
            Sleep(100);
        }
    }
    // The port file holds the job head and three labels with value, byte for
    // byte, and each label's Code 128 decodes to value.
    void ExpectThreeLabels(const std::string& value) {
        const std::string zpl = WaitForZplLabels(port_, kCopies);
        std::string expected = kJobHead;
        for (std::size_t i = 0; i < kCopies; ++i) expected += ExpectedLabel(value);
        EXPECT_EQ(zpl, expected);
        const std::vector<std::string> labels = printtest::ZplLabels(zpl);
        ASSERT_EQ(labels.size(), kCopies) << zpl;
        for (std::size_t i = 0; i < kCopies; ++i) {
            const std::string png = dir_ + "\\remote" + std::to_string(i) + ".png";
            ASSERT_TRUE(tgtest::RenderZpl(labels[i], kLabelWidth / 10.0, kLabelLength / 10.0, kDotsPerMm, png));
            const std::vector<tgtest::Decoded> found = tgtest::ZXingRead(png, "-noscale");
            ASSERT_EQ(found.size(), 1u) << labels[i];
            EXPECT_EQ(found[0].format, "Code128");
            EXPECT_EQ(found[0].text, value);
        }
    }

    std::string dir_, label_, port_;
};

// NAME and CODE as above, both typed by the operator at print time.
bool WritePromptedLabel(const std::string& path) {
    BeginModelLabel();
    tg::KindData name = printtest::PrinterText("NAME", kOldValue, "", 102);
    name.text.marker = tg::kSourcePrompted;
    tg::AddField(20, 20, 250, 60, &name, tg::kKindText, 0, 0, 0, 0);
    tg::KindData code = printtest::Code128("CODE", kOldValue, "", 302);
    code.barcode.marker = tg::kSourcePrompted;
    tg::AddField(40, 90, 400, 190, &code, tg::kKindBarcode, 0, 0, 0, 0);
    return EndModelLabel(path, kLabelWidth, kLabelLength);
}

// Another program's PRINT of a label with prompted fields prints the values
// it poked, in edit mode and in print mode, without waiting for the
// operator's entries.
class TagdeskRemotePromptedPrint : public TagdeskRemotePrint, public ::testing::WithParamInterface<const char*> {};

TEST_P(TagdeskRemotePromptedPrint, PrintsThePokedValuesWithoutWaitingForTheEntries) {
    service_ = cmdtest::UniqueName("tgp");
    topic_ = "KOR";
    dir_ = KorminPrintFolder(std::string("cmd_prompted") + (GetParam()[1] == 'P' ? "_p" : "_e"),
                             "[DDEserver]\r\nServerName=" + service_ + "\r\nServerTopic=" + topic_ + "\r\n");
    CharUpperA(&service_[0]);
    StartAndWaitForPipe(dir_, GetParam());
    port_ = dir_ + "\\out.prn";
    ASSERT_TRUE(WritePromptedLabel(dir_ + "\\PROMPTED.LBL"));
    DeleteFileA(port_.c_str());
    Open(dir_ + "\\PROMPTED.LBL");
    EXPECT_EQ(Pipe({"-x", "POKE NAME LOT B-5", "-x", "POKE CODE LOT B-5", "-x", "PRINT 3"}).output, "1\n1\n1\n");
    const std::vector<std::string> labels = printtest::ZplLabels(WaitForZplLabels(port_, kCopies));
    ASSERT_EQ(labels.size(), kCopies);
    for (std::size_t i = 0; i < kCopies; ++i) {
        EXPECT_EQ(Count(labels[i], "LOT B-5"), 2) << labels[i];
        const std::string png = dir_ + "\\prompted" + std::to_string(i) + ".png";
        ASSERT_TRUE(tgtest::RenderZpl(labels[i], kLabelWidth / 10.0, kLabelLength / 10.0, kDotsPerMm, png));
        const std::vector<tgtest::Decoded> found = tgtest::ZXingRead(png, "-noscale");
        ASSERT_EQ(found.size(), 1u) << labels[i];
        EXPECT_EQ(found[0].text, "LOT B-5");
    }
}
INSTANTIATE_TEST_SUITE_P(BothModes, TagdeskRemotePromptedPrint, ::testing::Values("-E", "-P"));

BOOL CALLBACK CollectPanelEdit(HWND w, LPARAM lp) {
    auto& found = *reinterpret_cast<std::pair<HWND, HWND>*>(lp);
    char cls[16] = {};
    GetClassNameA(w, cls, sizeof cls);
    if (lstrcmpiA(cls, "Edit") == 0 && GetParent(GetParent(w)) == found.first) found.second = w;
    return TRUE;
}

// In print mode, a HIBC barcode whose lot is typed at print time: another
// program's POKE and PRINT print its text, the lot's box then shows the
// poked lot, and the operator's next Enter prints that text again.
TEST_F(TagdeskRemotePrint, APokedHibcTextReachesTheElementBoxesOfThePanel) {
    service_ = cmdtest::UniqueName("tgh");
    topic_ = "KOR";
    dir_ = KorminPrintFolder("cmd_hibc_boxes",
                             "[DDEserver]\r\nServerName=" + service_ + "\r\nServerTopic=" + topic_ + "\r\n");
    CharUpperA(&service_[0]);
    StartAndWaitForPipe(dir_, "-P");
    port_ = dir_ + "\\out.prn";
    const std::string label = dir_ + "\\HIBC.LBL";
    BeginModelLabel();
    tg::KindData hibc = printtest::Code128("HIBC", "+A123PROD1/$$8103261231LOT42S", "", 302);
    hibc.barcode.marker = tg::kSourcePrompted;
    hibc.barcode.flags = tg::kStructOn | tg::kStructHibc | tg::kStructConcatenated;
    hibc.barcode.counterOptions = tg::kVarLot;
    hibc.barcode.asBitmap = 1;
    tg::AddField(20, 20, 950, 200, &hibc, tg::kKindBarcode, 0, 0, 0, 0);
    constexpr int kWideLabel = 1000;       // 0.1 mm
    constexpr double kWideSheetMm = 300;  // the symbol runs past the label's edge
    ASSERT_TRUE(EndModelLabel(label, kWideLabel, kLabelLength));
    DeleteFileA(port_.c_str());
    Open(label);
    const std::string poked = std::string("+A123PROD1/$$8103261231LOT77") + HibcMod43("+A123PROD1/$$8103261231LOT77?");
    EXPECT_EQ(Pipe({"-x", "POKE HIBC " + poked, "-x", "PRINT 1"}).output, "1\n1\n");
    std::pair<HWND, HWND> found{main_, nullptr};
    const DWORD start = GetTickCount();
    while (!found.second || tgui::ItemText(GetParent(found.second), GetDlgCtrlID(found.second)) != "LOT77") {
        ASSERT_LT(GetTickCount() - start, static_cast<DWORD>(kLongWait)) << "the lot's box does not show the poked lot";
        Sleep(100);
        EnumChildWindows(main_, CollectPanelEdit, reinterpret_cast<LPARAM>(&found));
    }
    WaitUntilReady();
    PostMessageA(found.second, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    PostMessageA(found.second, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    PostMessageA(found.second, WM_KEYDOWN, VK_RETURN, 1);
    PostMessageA(found.second, WM_KEYUP, VK_RETURN, 0xC0000001);
    HWND setup = tgui::WaitForDialogWithItem(program_.Id(), IDC_PS_PRINTERS, kLongWait);
    ASSERT_NE(setup, nullptr) << "Enter in the box did not print";
    tgui::Press(setup, IDOK);
    // The driver opens the port file for itself alone: a read while it
    // opens it would stop the run, so the file is read once the run is over.
    ASSERT_NO_FATAL_FAILURE(WaitUntilReady());
    const std::vector<std::string> labels = printtest::ZplLabels(WaitForZplLabels(port_, 2));
    ASSERT_EQ(labels.size(), 2u);
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const std::string png = dir_ + "\\hibc" + std::to_string(i) + ".png";
        ASSERT_TRUE(tgtest::RenderZpl(printtest::ZplForRenderer(labels[i]), kWideSheetMm, kLabelLength / 10.0, kDotsPerMm, png));
        const std::vector<tgtest::Decoded> read = tgtest::ZXingRead(png, "-noscale");
        ASSERT_EQ(read.size(), 1u) << labels[i];
        EXPECT_EQ(read[0].text, poked) << "label " << i + 1;
    }
}

// PRINT 6 twice of a label with an SSCC, GROUP 3 and STEP 1 in label.ini:
// each group of three labels shares a serial, the second run goes on from
// the first, the SSCCs decode with their check digits, and label.ini keeps
// the serial the next run starts from.
TEST_F(TagdeskRemotePrint, PrintStepsTheSsccByGroupAndKeepsTheNextSerial) {
    Start("cmd_sscc", kPortDrivers[0], "[EAN128]\r\nILN=0012345\r\nSERIAL=000000041\r\nSTEP=1\r\nGROUP=3\r\n");
    const std::string label = dir_ + "\\SSCC.LBL";
    BeginModelLabel();
    tg::KindData sscc = SsccBarcode();
    tg::AddField(20, 20, 450, 250, &sscc, tg::kKindBarcode, 0, 0, 0, 0);
    ASSERT_TRUE(EndModelLabel(label, kLabelWidth, kLabelLength));
    Open(label);
    const int expected[2][6] = {{41, 41, 41, 42, 42, 42}, {43, 43, 43, 44, 44, 44}};
    for (const auto& serials : expected) {
        EXPECT_EQ(Pipe({"-x", "PRINT 6"}).output, "1\n");
        const std::vector<std::string> labels = printtest::ZplLabels(WaitForZplLabels(port_, 6));
        ASSERT_EQ(labels.size(), 6u);
        for (std::size_t i = 0; i < labels.size(); ++i) {
            const std::string png = dir_ + "\\sscc" + std::to_string(serials[i]) + "_" + std::to_string(i) + ".png";
            if (i % 3 != 0) {
                EXPECT_EQ(Count(labels[i], SsccOf(serials[i]).substr(2)), 1) << labels[i];
                continue;
            }
            ASSERT_TRUE(tgtest::RenderZpl(labels[i], kLabelWidth / 10.0, kLabelLength / 10.0, kDotsPerMm, png));
            const std::vector<tgtest::Decoded> found = tgtest::ZXingRead(png, "-noscale");
            ASSERT_EQ(found.size(), 1u) << labels[i];
            EXPECT_EQ(found[0].text, SsccOf(serials[i])) << "label " << i + 1;
        }
        WaitUntilReady();
        ASSERT_TRUE(tgtest::DeleteClosedFile(port_, kLongWait));
    }
    EXPECT_EQ(Ini(dir_, "EAN128", "SERIAL"), "000000045");
}

TEST_F(TagdeskRemotePrint, APipeClientsPokedValueIsPrintedOnThreeLabels) {
    Start("cmd_kormin_pipe");
    ASSERT_EQ(Pipe({"-x", "LABEL " + label_}).output, "1\n");
    WaitUntilOpen();
    EXPECT_EQ(Pipe({"-x", "POKE NAME LOT A-17", "-x", "POKE CODE LOT A-17", "-x", "PRINT 3"}).output,
              "1\n1\n1\n");
    ExpectThreeLabels("LOT A-17");
}

// Over DDE: the same labels, and the program named by CLIENTNAME hears the
// end of the job.
TEST_F(TagdeskRemotePrint, ADdeClientsPokedValueIsPrintedOnThreeLabelsAndItHearsTheEnd) {
    Start("cmd_kormin_dde");
    cmdtest::DdeServerThread requester;
    const std::string client = cmdtest::UniqueName("rk");
    ASSERT_TRUE(requester.Start(client, "DONE"));
    ASSERT_EQ(Dde({"-x", "LABEL " + label_, "-x", "CLIENTNAME " + client + ":DONE"}).exitCode, 0u);
    WaitUntilOpen();
    ASSERT_EQ(Dde({"-x", "POKE NAME Batch 77", "-x", "POKE CODE Batch 77"}).exitCode, 0u);
    const std::string fields = Dde({"-r", "ENUMFIELDS 1 0"}).output;
    EXPECT_NE(fields.find("\"NAME\" 8 Batch 77\n"), std::string::npos) << fields;
    ASSERT_EQ(Dde({"-x", "PRINT 3"}).exitCode, 0u);
    const std::vector<std::string> notices = requester.WaitForExecutes(1);
    ASSERT_EQ(notices.size(), 1u) << "no notice reached the requester";
    EXPECT_EQ(notices[0], "PRINTFINISHED");
    ExpectThreeLabels("Batch 77");
}

// A magnetic stripe Kormin cannot write, on a label another program
// prints: the run names it to the operator, as it does on the operator's
// own run, and prints the rest of every label. While the note waits for
// the operator the program still answers: the caller hears it is busy.
class TagdeskRemoteUnprintable : public TagdeskRemotePrint, public ::testing::WithParamInterface<const char*> {};

TEST_P(TagdeskRemoteUnprintable, AStripeTheDriverCannotWriteIsNamedAndTheRestPrints) {
    const bool pipe = std::string(GetParam()) == "pipe";
    Start(std::string("cmd_unprintable_") + GetParam());
    ASSERT_TRUE(WriteNamedLabel(label_, true));
    const auto send = [this, pipe](const std::vector<std::string>& args) { return pipe ? Pipe(args) : Dde(args); };
    ASSERT_EQ(send({"-x", "LABEL " + label_}).exitCode, 0u);
    WaitUntilOpen();
    // The note is shown on the program's own thread: the request may wait
    // for it.
    std::thread print([&send] { send({"-x", "PRINT 3"}); });
    HWND box = tgui::WaitForMessageBox(program_.Id(), "Tagmaro", kLongWait);
    if (!box) print.join();
    ASSERT_NE(box, nullptr) << "the magnetic stripe was left out without a word";
    const std::string shown = tgui::MessageBoxText(box);
    EXPECT_NE(shown.find("STRIPE"), std::string::npos) << shown;
    EXPECT_EQ(Pipe({"-r", "PRNSTAT"}).output, "BUSY\n");
    tgui::Press(box, IDOK);
    print.join();
    ExpectThreeLabels(kOldValue);
    WaitUntilReady();
}
INSTANTIATE_TEST_SUITE_P(BothTransports, TagdeskRemoteUnprintable, ::testing::Values("dde", "pipe"));

// ---- Database links ----

// A text that follows its content, given a Windows font by another
// program's TEXTFIELD, is measured again from the corner its quarter turn
// fixes: the top-left upright, the top-right a quarter on, the bottom-right
// upside down, the bottom-left three quarters on.
TEST_F(TagdeskRemotePrint, ATurnedTextGrowsFromTheCornerItsTurnFixes) {
    Start("cmd_turned_grow");
    // Far enough from the label's edges that the grown text stays inside.
    const RECT before{250, 150, 350, 190};
    const struct {
        int rotation;
        bool keepsLeft, keepsTop;
    } cases[] = {{0, true, true}, {1, false, true}, {2, false, false}, {3, true, false}};
    for (const auto& c : cases) {
        const std::string label = dir_ + "\\TURNED" + std::to_string(c.rotation) + ".LBL";
        BeginModelLabel();
        tg::KindData text = printtest::PrinterText("T1", "Grow", "", 102);
        tg::AddField(before.left, before.top, before.right, before.bottom, &text, tg::kKindText,
                     static_cast<std::int16_t>(c.rotation), 0, 0, 0);
        ASSERT_TRUE(EndModelLabel(label, kLabelWidth, kLabelLength));
        Open(label);
        ASSERT_EQ(Pipe({"-x", "TEXTFIELD T1 -1 Arial -1 -1 -1 -1 -1 -1"}).output, "1\n");
        ASSERT_TRUE(tgtest::SetWriteTimeBack(label));
        WIN32_FILE_ATTRIBUTE_DATA old{};
        ASSERT_TRUE(GetFileAttributesExA(label.c_str(), GetFileExInfoStandard, &old));
        ASSERT_EQ(Pipe({"-x", "SAVE"}).output, "1\n");
        WIN32_FILE_ATTRIBUTE_DATA now = old;
        for (const DWORD start = GetTickCount();
             CompareFileTime(&now.ftLastWriteTime, &old.ftLastWriteTime) == 0 && GetTickCount() - start < kLongWait;
             Sleep(100))
            GetFileAttributesExA(label.c_str(), GetFileExInfoStandard, &now);
        ASSERT_TRUE(tgtest::WaitForClosedFile(label, kLongWait)) << "the label was not saved";
        tg::ResetModel();
        tg::ResetDoc();
        ASSERT_EQ(tg::ReadLabelFile(label.c_str(), "TURNED.LBL"), 1);
        const std::vector<tg::FieldRecord> table = tg::TableCopy();
        ASSERT_FALSE(table.empty());
        const tg::FieldRecord& after = table[0];
        tg::ResetModel();
        tg::ResetDoc();
        EXPECT_NE(after.right - after.left, before.right - before.left) << "turn " << c.rotation << ": not resized";
        EXPECT_NE(after.bottom - after.top, before.bottom - before.top) << "turn " << c.rotation << ": not resized";
        EXPECT_EQ(c.keepsLeft ? after.left : after.right, c.keepsLeft ? before.left : before.right)
            << "turn " << c.rotation;
        EXPECT_EQ(c.keepsTop ? after.top : after.bottom, c.keepsTop ? before.top : before.bottom)
            << "turn " << c.rotation;
    }
}

// Five products of a SQLite file, served by the label data server.
struct Product {
    const char* name;
    const char* sku;
    const char* url;
};
const Product kProducts[] = {
    {"Hex bolt M4", "SKU-401", "https://example.com/p/401"}, {"Hex nut M4", "SKU-402", "https://example.com/p/402"},
    {"Washer 4.3", "SKU-403", "https://example.com/p/403"},  {"Wood screw", "SKU-404", "https://example.com/p/404"},
    {"Wall plug 6", "SKU-405", "https://example.com/p/405"},
};

// Link slot 1 of the label being made names the server, topic DATA.
void NameDataServer(const std::string& service) {
    tg::ServerLinkSlot& slot = tg::Model().links.links[0];
    slot = tg::ServerLinkSlot{};
    std::memcpy(slot.service, service.c_str(), std::min(service.size(), sizeof slot.service - 1));
    std::memcpy(slot.topic, "DATA", 4);
}

// NAME, a printer-font text from the column NAME over link 1, and CODE, a
// Code 128 from the column SKU over link byte 0 (link 1); with url also
// URL, a QR Code (Model 2, module 3, printed as a bitmap) from the column
// URL over link 1, right of the Code 128's bars; link slot 1 names the
// server.
bool WriteDatabaseLabel(const std::string& path, const std::string& service, bool url = false) {
    BeginModelLabel();
    NameDataServer(service);
    tg::KindData name = printtest::PrinterText("NAME", "stale", "", 102);
    name.text.marker = tg::kSourceDatabase;
    name.text.dbLink = 1;
    tg::SetFieldSourceName(tg::kKindText, name, "NAME", 0);
    tg::AddField(20, 20, 250, 60, &name, tg::kKindText, 0, 0, 0, 0);
    tg::KindData code = printtest::Code128("CODE", "stale", "", 302);
    code.barcode.marker = tg::kSourceDatabase;
    code.barcode.dbLink = 0;
    tg::SetFieldSourceName(tg::kKindBarcode, code, "SKU", 0);
    tg::AddField(40, 90, 400, 190, &code, tg::kKindBarcode, 0, 0, 0, 0);
    if (url) {
        tg::KindData qr{};
        std::memcpy(qr.common.name, "URL", 3);
        qr.raw[tg::kSymbolFlags] = tg::kTextInSource;
        qr.raw[tg::kSymbolDbLink] = 1;
        qr.raw[tg::kSymbolCount] = 1;
        qr.qr.marker = tg::kSourceDatabase;
        qr.qr.moduleSize = qr.qr.moduleSize2 = 3;
        qr.qr.model = 1;
        qr.qr.asBitmap = 1;
        tg::SetFieldSourceName(tg::kKindQrCode, qr, "URL", 1);
        tg::AddField(360, 20, 460, 120, &qr, tg::kKindQrCode, 0, 0, 0, 0);
        tg::ModelState& m = tg::Model();
        if (!tg::StoreFieldDataBlock(m.tablePtr[m.lastAdded], "stale")) return false;
    }
    return EndModelLabel(path, kLabelWidth, kLabelLength);
}

// The products in a SQLite file and the settings of a label data server,
// service `server` and topic DATA, that serves them; the settings' path.
std::string ServeProducts(const std::string& server) {
    const std::string db = tgtest::TempDir(server) + "\\products.db";
    std::string rows;
    for (const Product& p : kProducts)
        rows += std::string(rows.empty() ? "" : ",") + "('" + p.name + "','" + p.sku + "')";
    if (!tgtest::MakeSqliteFile(db, "CREATE TABLE products(NAME TEXT, SKU TEXT); INSERT INTO products VALUES " + rows +
                                        ";"))
        return {};
    const std::string dataIni = "C:\\" + server + ".ini";
    std::ofstream(dataIni, std::ios::binary) << "[tgdata]\r\nConnection=" << tgtest::SqliteConnection(db)
                                             << "\r\nQuery=SELECT NAME, SKU FROM products ORDER BY rowid\r\nService="
                                             << server << "\r\nTopic=DATA\r\n";
    return dataIni;
}
std::string ServerProgramIni(const std::string& dataIni) {
    return "[Database]\r\nServerProgram=" + BinDir() + "\\tgdata.exe -i " + dataIni + "\r\n";
}

// Tagdesk whose [Database] ServerProgram is tgdata.exe serving a SQLite file
// the test makes, as service server_ and topic DATA.
class TagdeskDataServer : public TagdeskRemotePrint {
protected:
    void StartWithData(const std::string& folder, const std::string& statements, const std::string& query,
                       const std::string& moreIni = {}) {
        server_ = cmdtest::UniqueName("dbs");
        const std::string db = tgtest::TempDir(server_) + "\\products.db";
        ASSERT_TRUE(tgtest::MakeSqliteFile(db, statements));
        // A short path: the server program setting holds 148 characters.
        dataIni_ = "C:\\" + server_ + ".ini";
        std::ofstream(dataIni_, std::ios::binary) << "[tgdata]\r\nConnection=" << tgtest::SqliteConnection(db)
                                                  << "\r\nQuery=" << query << "\r\nService=" << server_
                                                  << "\r\nTopic=DATA\r\n";
        Start(folder, kPortDrivers[0],
              "[Database]\r\nServerProgram=" + BinDir() + "\\tgdata.exe -i " + dataIni_ + "\r\n" + moreIni);
    }
    // QUIT to the data server, and its process gone.
    void StopDataServer() {
        if (server_.empty()) return;
        cmdtest::RunClient("tgpipe.exe", {"-p", server_ + "_DATA", "-x", "QUIT"});
        EXPECT_TRUE(tgtest::EndProcessesNamed("tgdata.exe", false, kLongWait)) << "the data server outlived its QUIT";
        server_.clear();
    }
    void TearDown() override {
        StopDataServer();
        if (!dataIni_.empty()) DeleteFileA(dataIni_.c_str());
        TagdeskRemotePrint::TearDown();
    }
    std::string server_, dataIni_;
};

// Tagdesk starts the label data server of [Database] ServerProgram when it
// opens the label, which shows the first record; PRINT 5 prints the five
// records in turn. Over DDE, and over the pipe while a pipe client is
// connected to Tagdesk.
class TagdeskDatabasePrint : public TagdeskDataServer, public ::testing::WithParamInterface<const char*> {};

TEST_P(TagdeskDatabasePrint, FiveLabelsCarryTheFiveRecords) {
    const bool pipe = std::string(GetParam()) == "pipe";
    std::string rows;
    for (const Product& p : kProducts)
        rows += std::string(rows.empty() ? "" : ",") + "('" + p.name + "','" + p.sku + "','" + p.url + "')";
    StartWithData(std::string("cmd_db_") + GetParam(),
                  "CREATE TABLE products(NAME TEXT, SKU TEXT, URL TEXT); INSERT INTO products VALUES " + rows + ";",
                  "SELECT NAME, SKU, URL FROM products ORDER BY rowid");
    tgcmd::PipeClient* held = nullptr;
    if (pipe) {
        held = tgcmd::PipeConnect(service_ + "_" + topic_, 5000);
        ASSERT_NE(held, nullptr);
    }
    const std::string label = dir_ + "\\DATABASE.LBL";
    ASSERT_TRUE(WriteDatabaseLabel(label, server_, true));
    Open(label);
    // The label shows the current record.
    const std::string fields = Pipe({"-r", "ENUMFIELDS 1 0"}).output;
    EXPECT_NE(fields.find("\"NAME\" 11 Hex bolt M4\n"), std::string::npos) << fields;

    ASSERT_EQ(Pipe({"-x", "PRINT 5"}).output, "1\n");
    const std::vector<std::string> labels = printtest::ZplLabels(WaitForZplLabels(port_, 5));
    ASSERT_EQ(labels.size(), 5u);
    for (std::size_t k = 0; k < labels.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_NE(labels[k].find(std::string("^FV") + kProducts[k].name + "^FS"), std::string::npos) << labels[k];
        const std::string png = dir_ + "\\db" + std::to_string(k) + ".png";
        ASSERT_TRUE(tgtest::RenderZpl(printtest::ZplForRenderer(labels[k]), kLabelWidth / 10.0, kLabelLength / 10.0,
                                      kDotsPerMm, png));
        std::vector<std::string> found;
        for (const tgtest::Decoded& d : tgtest::ZXingRead(png, "-noscale")) found.push_back(d.format + ":" + d.text);
        std::sort(found.begin(), found.end());
        const std::vector<std::string> expected = {std::string("Code128:") + kProducts[k].sku,
                                                   std::string("QRCode:") + kProducts[k].url};
        EXPECT_EQ(found, expected) << labels[k].substr(0, 400);
    }
    if (held) tgcmd::PipeClose(held);
}
INSTANTIATE_TEST_SUITE_P(BothTransports, TagdeskDatabasePrint, ::testing::Values("dde", "pipe"));

// The text dialog's database source offers the columns the label's first
// link serves, in the server's order. The link goes over the pipe (a pipe
// client is connected to Tagdesk): Wine's DDE now and then loses an item
// name asked for twice in a row.
TEST_F(TagdeskRemotePrint, ATextsDatabaseSourceListsTheColumnsItsServerServes) {
    const std::string server = cmdtest::UniqueName("dbc");
    const std::string dataIni = ServeProducts(server);
    ASSERT_FALSE(dataIni.empty());
    Start("cmd_db_columns", kPortDrivers[0], ServerProgramIni(dataIni));
    tgcmd::PipeClient* held = tgcmd::PipeConnect(service_ + "_" + topic_, 5000);
    ASSERT_NE(held, nullptr);
    const std::string label = dir_ + "\\DATABASE.LBL";
    ASSERT_TRUE(WriteDatabaseLabel(label, server));
    Open(label);
    // The server is up once the label shows its first record.
    const std::string fields = Pipe({"-r", "ENUMFIELDS 1 0"}).output;
    ASSERT_NE(fields.find("\"NAME\" 11 Hex bolt M4\n"), std::string::npos) << fields;

    PostMessageA(main_, WM_COMMAND, CMD_NEW_TEXT, 0);
    HWND dialog = tgui::WaitForDialogWithItem(program_.Id(), IDC_TXT_DATA, kLongWait);
    ASSERT_NE(dialog, nullptr) << "the new text command opened no dialog";
    // The radio button checks itself and tells the dialog.
    tgui::Send(GetDlgItem(dialog, IDC_TXT_DATABASE), BM_CLICK, 0, 0);
    HWND list = GetDlgItem(dialog, IDC_TXT_SOURCELIST);
    std::vector<std::string> columns;
    for (const DWORD start = GetTickCount(); columns.size() < 2 && GetTickCount() - start < kLongWait; Sleep(100))
        columns = ComboItems(list);
    EXPECT_EQ(columns, (std::vector<std::string>{"NAME", "SKU"}));
    tgui::Press(dialog, IDCANCEL);
    EXPECT_TRUE(tgui::WaitGone(dialog, kLongWait));
    tgcmd::PipeClose(held);
    cmdtest::RunClient("tgpipe.exe", {"-p", server + "_DATA", "-x", "QUIT"});
    DeleteFileA(dataIni.c_str());
}

// NOTE, a multi-line text in a printer font whose text is the column NOTE
// over link 1, and PIC, a picture whose file the column PIC names (link
// byte 0).
constexpr RECT kPictureRect{300, 20, 460, 120};
bool WriteRecordFieldsLabel(const std::string& path, const std::string& service) {
    BeginModelLabel();
    NameDataServer(service);
    tg::KindData note{};
    std::memcpy(note.common.name, "NOTE", 4);
    note.multi.alignment = 1561;
    note.multi.style = 0x1000;
    note.multi.fontNumber = 102;
    note.multi.widthSize = 301;
    note.multi.heightSize = 351;
    note.multi.driverSizeCode = 400;
    note.multi.marker = tg::kSourceDatabase;
    note.raw[tg::kMultiDbLink] = 1;
    note.raw[tg::kMultiFlags] = tg::kTextInSource;
    tg::SetFieldSourceName(tg::kKindMultiText, note, "NOTE", 0);
    tg::AddField(20, 20, 260, 200, &note, tg::kKindMultiText, 0, 0, 0, 0);
    tg::ModelState& m = tg::Model();
    tg::StoreFieldDataBlock(m.tablePtr[m.lastAdded], "stale");
    tg::KindData pic{};
    std::memcpy(pic.common.name, "PIC", 3);
    pic.picture.marker = static_cast<std::uint16_t>(tg::kSourceDatabase);
    pic.picture.dbLink = 0;
    tg::SetFieldSourceName(tg::kKindBitmap, pic, "PIC", 0);
    HBITMAP white = tgtest::CreateWhiteDib(40, 20);
    tg::AddField(kPictureRect.left, kPictureRect.top, kPictureRect.right, kPictureRect.bottom, &pic, tg::kKindBitmap, 0,
                 tg::HandleToSlot(white), 0, 0);
    return EndModelLabel(path, kLabelWidth, kLabelLength);
}

// The mean darkness (0 white, 1 black) of a rectangle of label units, a
// margin inside it, in the rendered label.
double Darkness(const std::string& png, const RECT& r) {
    const int margin = 2;  // dots
    const int x = r.left * kDotsPerMm / 10 + margin, y = r.top * kDotsPerMm / 10 + margin;
    const int w = (r.right - r.left) * kDotsPerMm / 10 - 2 * margin, h = (r.bottom - r.top) * kDotsPerMm / 10 - 2 * margin;
    const tgtest::UnixResult out = tgtest::RunUnix("convert " + tgtest::ShellQuote(tgtest::UnixPath(png)) + " -crop " +
                                                   std::to_string(w) + "x" + std::to_string(h) + "+" +
                                                   std::to_string(x) + "+" + std::to_string(y) +
                                                   " -colorspace Gray -format '%[fx:1-mean]' info:");
    if (out.exitCode != 0) return -1;
    return std::atof(out.output.c_str());
}

// Each record's multi-line text and picture are printed on its label: the
// text's lines as the printer's own texts, the picture read from the file
// the record names (its graphics extension added when it has none).
TEST_F(TagdeskDataServer, MultiLineTextsAndPicturesPrintEachRecordsValue) {
    constexpr int kRecords = 3;
    StartWithData("cmd_db_records",
                  "CREATE TABLE items(NOTE TEXT, PIC TEXT);"
                  "INSERT INTO items VALUES('Note 1' || char(13,10) || 'Line 1', 'P1'),"
                  "('Note 2' || char(13,10) || 'Line 2', 'P2.BMP'),('Note 3' || char(13,10) || 'Line 3', 'P3');",
                  "SELECT NOTE, PIC FROM items ORDER BY rowid");
    // Picture k is black over its left k quarters.
    for (int k = 1; k <= kRecords; ++k)
        ASSERT_TRUE(tgtest::SavePixels(40, 20, [k](int x, int) { return x < k * 10; },
                                       dir_ + "\\P" + std::to_string(k) + ".BMP"));
    const std::string label = dir_ + "\\RECORDS.LBL";
    ASSERT_TRUE(WriteRecordFieldsLabel(label, server_));
    Open(label);
    ASSERT_EQ(Pipe({"-x", "PRINT " + std::to_string(kRecords)}).output, "1\n");
    const std::vector<std::string> labels = printtest::ZplLabels(WaitForZplLabels(port_, kRecords));
    ASSERT_EQ(labels.size(), static_cast<std::size_t>(kRecords));
    for (int k = 1; k <= kRecords; ++k) {
        SCOPED_TRACE(k);
        const std::string& zpl = labels[static_cast<std::size_t>(k - 1)];
        EXPECT_NE(zpl.find("^FVNote " + std::to_string(k) + "^FS"), std::string::npos) << zpl;
        EXPECT_NE(zpl.find("^FVLine " + std::to_string(k) + "^FS"), std::string::npos) << zpl;
        EXPECT_EQ(zpl.find("stale"), std::string::npos) << zpl;
        const std::string png = dir_ + "\\rec" + std::to_string(k) + ".png";
        ASSERT_TRUE(tgtest::RenderZpl(printtest::ZplForRenderer(zpl), kLabelWidth / 10.0, kLabelLength / 10.0,
                                      kDotsPerMm, png));
        EXPECT_NEAR(Darkness(png, kPictureRect), k / 4.0, 0.08) << zpl;
    }
    WaitUntilReady();
}

// A run of more labels than records stops at the end of the data with the
// message for missing data: the records are printed, nothing after them,
// and the run reads as cancelled.
TEST_F(TagdeskDataServer, ARunPastTheLastRecordStopsWithTheNoDataMessage) {
    StartWithData("cmd_db_end",
                  "CREATE TABLE products(NAME TEXT, SKU TEXT);"
                  "INSERT INTO products VALUES('First','SKU-1'),('Second','SKU-2');",
                  "SELECT NAME, SKU FROM products ORDER BY rowid");
    const std::string label = dir_ + "\\END.LBL";
    ASSERT_TRUE(WriteDatabaseLabel(label, server_));
    Open(label);
    ASSERT_EQ(Pipe({"-x", "PRINT 4"}).output, "1\n");
    HWND box = tgui::WaitForMessageBox(program_.Id(), "Database error", kLongWait);
    ASSERT_NE(box, nullptr) << "the end of the data was not told";
    const std::string shown = tgui::MessageBoxText(box);
    EXPECT_EQ(shown.rfind("The database server has no data for the request:", 0), 0u) << shown;
    EXPECT_NE(shown.find(">NAME)"), std::string::npos) << shown;
    tgui::Press(box, IDOK);
    WaitUntilReady();
    EXPECT_EQ(Pipe({"-r", "ISCANCELLED"}).output, "1\n");
    const std::vector<std::string> labels = printtest::ZplLabels(ReadText(port_));
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_NE(labels[0].find("^FVFirst^FS"), std::string::npos) << labels[0];
    EXPECT_NE(labels[1].find("^FVSecond^FS"), std::string::npos) << labels[1];
}

// The labels the print-cancel window of the process counts ("n / total"); 0
// while it shows none.
int LabelsCounted(DWORD pid) {
    for (HWND w : tgtest::ProcessWindows(pid)) {
        for (HWND c = GetWindow(w, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            int done = 0, total = 0;
            if (std::sscanf(tgui::TextOf(c).c_str(), "%d / %d", &done, &total) == 2) return done;
        }
    }
    return 0;
}

// The data server ends in the middle of a run: the run stops with the
// database message, every label in the port file is whole and carries its
// own record, and Tagdesk answers again.
class TagdeskDataServerEnds : public TagdeskDataServer, public ::testing::WithParamInterface<const char*> {};

TEST_P(TagdeskDataServerEnds, AServerThatEndsMidRunStopsTheRunOnWholeLabels) {
    constexpr int kRecords = 300;
    StartWithData(std::string("cmd_db_killed_") + GetParam(),
                  "CREATE TABLE products(NAME TEXT, SKU TEXT); WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 "
                  "FROM n WHERE k < " + std::to_string(kRecords) +
                      ") INSERT INTO products SELECT 'Item ' || k, 'SKU-' || k FROM n;",
                  "SELECT NAME, SKU FROM products ORDER BY rowid");
    // A pipe client of Tagdesk's own makes the links go by pipe.
    tgcmd::PipeClient* held = nullptr;
    if (std::string(GetParam()) == "pipe") {
        held = tgcmd::PipeConnect(service_ + "_" + topic_, 5000);
        ASSERT_NE(held, nullptr);
    }
    const std::string label = dir_ + "\\KILLED.LBL";
    ASSERT_TRUE(WriteDatabaseLabel(label, server_));
    Open(label);
    ASSERT_EQ(Pipe({"-x", "PRINT " + std::to_string(kRecords)}).output, "1\n");
    // Ended once the print-cancel window counts the first labels, long
    // before the last. The count is the label being drawn, or the next one
    // once it is drawn: at 4 the third is being drawn or the fourth is next,
    // and the first two are out.
    const DWORD start = GetTickCount();
    while (LabelsCounted(program_.Id()) < 4) {
        ASSERT_LT(GetTickCount() - start, static_cast<DWORD>(kLongWait)) << "no labels came";
        Sleep(20);
    }
    ASSERT_TRUE(tgtest::EndProcessesNamed("tgdata.exe", true, kLongWait));
    server_.clear();
    HWND box = tgui::WaitForMessageBox(program_.Id(), "Database error", kLongWait);
    ASSERT_NE(box, nullptr) << "the run did not tell the operator";
    const std::string shown = tgui::MessageBoxText(box);
    // Not connected, no data or no answer, as the transport saw the end.
    const char* const messages[] = {"The database server is not connected:",
                                    "The database server has no data for the request:",
                                    "The database server refused the request:"};
    EXPECT_TRUE(std::any_of(std::begin(messages), std::end(messages),
                            [&](const char* m) { return shown.rfind(m, 0) == 0; }))
        << shown;
    tgui::Press(box, IDOK);
    WaitUntilReady();
    EXPECT_EQ(Pipe({"-r", "ISCANCELLED"}).output, "1\n");
    const std::string zpl = ReadText(port_);
    const std::vector<std::string> labels = printtest::ZplLabels(zpl);
    ASSERT_GE(labels.size(), 2u) << zpl;
    ASSERT_LT(labels.size(), static_cast<std::size_t>(kRecords)) << zpl;
    // Every format the file opens it also closes.
    const auto count = [&zpl](const char* what) {
        std::size_t n = 0;
        for (std::size_t at = zpl.find(what); at != std::string::npos; at = zpl.find(what, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("^XA"), count("^XZ")) << zpl;
    for (std::size_t k = 0; k < labels.size(); ++k) {
        EXPECT_NE(labels[k].find("^FVItem " + std::to_string(k + 1) + "^FS"), std::string::npos) << labels[k];
        EXPECT_NE(labels[k].find(">:SKU-" + std::to_string(k + 1) + "^FS"), std::string::npos) << labels[k];
        EXPECT_NE(labels[k].find("^XZ"), std::string::npos) << labels[k];
    }
    if (held) tgcmd::PipeClose(held);
}
INSTANTIATE_TEST_SUITE_P(BothTransports, TagdeskDataServerEnds, ::testing::Values("dde", "pipe"));

// A printer command from another program reaches the driver of slot 0 in
// the request record both sides share: the calibration text names the port,
// whatever number comes with it, and the driver's command lands there.
struct PrinterCommandCase {
    const char* slotName;  // as the configuration names it
    const char* file;      // the plug-in file the binding loads
    const char* written;   // the driver's calibration command
};
const PrinterCommandCase kPrinterCommandDrivers[] = {
    {"KORMIN", "LKORMIN.D32", "~JC"},
    {"VOSTEL", "LVOSTEL.D32", "\n\nxa\n\n"},
};

class TagdeskPrinterCommand : public RemoteTagdesk {
protected:
    void Run(const PrinterCommandCase& d) {
        service_ = cmdtest::UniqueName("tgc");
        topic_ = "CMD";
        FolderOptions o;
        o.driver = d.slotName;
        o.moreIni = "[DDEserver]\r\nServerName=" + service_ + "\r\nServerTopic=" + topic_ + "\r\n";
        const std::string dir = MakeProgramFolder(std::string("cmd_prncommand_") + d.slotName, o);
        ASSERT_TRUE(CopyFileA((BinDir() + "\\" + d.file).c_str(), (dir + "\\" + d.file).c_str(), FALSE));
        CharUpperA(&service_[0]);
        StartAndWaitForPipe(dir);
        const std::string port = dir + "\\cal.prn";
        // The client's command line carries the quoted text as \" pairs.
        const std::string text = "\\\"CAL " + port + "\\\"";
        for (const char* n : {"7", "0"}) {
            SCOPED_TRACE(n);
            DeleteFileA(port.c_str());
            const cmdtest::ProgramResult r = Pipe({"-r", std::string("PRN_SENDCOMMANDTOPRINTER ") + n + " " + text});
            EXPECT_EQ(r.output, std::string(n) == "0" ? "1 \n" : "1 CAL " + port + "\n");
            EXPECT_EQ(ReadText(port), d.written);
        }
        // No driver here opens an output device on request; the port text
        // travels in the value and the answer is a plain refusal.
        EXPECT_EQ(Pipe({"-r", "PRN_OPENOUTPUTDEVICE " + port}).output, "0\n");
        EXPECT_EQ(Pipe({"-r", "PRNSTAT"}).output, "READY\n");
    }
};

TEST_F(TagdeskPrinterCommand, KorminCalibratesOnAPipeClientsCommand) { Run(kPrinterCommandDrivers[0]); }
TEST_F(TagdeskPrinterCommand, VostelCalibratesOnAPipeClientsCommand) { Run(kPrinterCommandDrivers[1]); }

// An operator's run that nobody cancelled leaves nothing cancelled: the
// next PRINT of another program prints.
TEST_F(TagdeskRemotePrint, AnOperatorRunNobodyCancelledLeavesTheNextRemotePrintFree) {
    Start("cmd_kormin_operator");
    Open(label_);
    PostMessageA(main_, WM_COMMAND, CMD_PRINT, 0);
    HWND setup = tgui::WaitForDialogWithItem(program_.Id(), IDC_PS_PRINTERS, kLongWait);
    ASSERT_NE(setup, nullptr);
    tgui::Press(setup, IDOK);
    ASSERT_EQ(printtest::ZplLabels(WaitForZplLabels(port_, 1)).size(), 1u);
    WaitUntilReady();
    DeleteFileA(port_.c_str());
    EXPECT_EQ(Pipe({"-r", "ISCANCELLED"}).output, "0\n");
    EXPECT_EQ(Pipe({"-x", "PRINT 3"}).output, "1\n");
    ExpectThreeLabels(kOldValue);
}

// A value Kormin cannot send safely (it holds every prefix the printer
// could be switched to) makes it refuse the job at its end: the run stops,
// counts nothing as printed and tells the program that asked.
TEST_F(TagdeskRemotePrint, AJobTheDriverRefusesIsNotCountedAndReadsAsCancelled) {
    Start("cmd_kormin_refused");
    Open(label_);
    EXPECT_EQ(Pipe({"-x", "OPENPRINT", "-x", "POKE NAME ^~#!:;<=>?_/.-+*)($", "-x", "PRINT 1"}).output,
              "1\n1\n1\n");
    WaitForPortText(port_, "^XZ");
    WaitUntilReady();
    EXPECT_EQ(Pipe({"-r", "GETPRINTCOUNT", "-r", "ISCANCELLED"}).output, "0\n1\n");
}

// A label opened by another program's LABEL is written again after the
// run: its counter kept in the file goes on in the next session.
TEST_F(TagdeskRemotePrint, ALabelOpenedByLabelKeepsItsCounterInTheFile) {
    Start("cmd_kormin_kept");
    const std::string label = dir_ + "\\KEPT.LBL";
    ASSERT_TRUE(WriteCounterStock(label, 1, 1, 0x01));
    Open(label);
    EXPECT_EQ(Pipe({"-x", "PRINT 3"}).output, "1\n");
    EXPECT_EQ(ValueCounts(WaitForPortText(port_, "N0003"), 1, 3), ValueCounts({}, 1, 3, true));
    WaitUntilReady();
    Pipe({"-x", "QUIT"});
    ASSERT_EQ(program_.Wait(kRemoteWait), 0u);
    main_ = nullptr;
    const std::string zpl = PrintThroughKormin(dir_, label, "2", 2);
    EXPECT_EQ(ValueCounts(zpl, 1, 6), ValueCounts({}, 1, 3) + " " + ValueCounts({}, 4, 5, true) + " N0006:0") << zpl;
}

// Another program's PRINT 10 on a 3-across stock: the last row's one
// label prints alone, its empty positions with nothing of the row before.
TEST_F(TagdeskRemotePrint, ARemotePrintsLastRowRepeatsNothingThroughEachDriver) {
    for (const PortDriver& d : kPortDrivers) {
        SCOPED_TRACE(d.slot);
        Start(std::string("cmd_across_") + d.slot, d);
        const std::string label = dir_ + "\\ACROSS.LBL";
        ASSERT_TRUE(WriteCounterStock(label, 3, 1));
        Open(label);
        EXPECT_EQ(Pipe({"-x", "PRINT 10"}).output, "1\n");
        const std::string stream = WaitForPortText(port_, "N0010");
        WaitUntilReady();
        EXPECT_EQ(ValueCounts(stream, 1, 12), ValueCounts({}, 1, 10, true) + " N0011:0 N0012:0") << stream;
        Pipe({"-x", "QUIT"});
        EXPECT_EQ(program_.Wait(kRemoteWait), 0u);
        main_ = nullptr;
    }
}

// Closed while it prints for another program: the job is cancelled, the
// program ends, and the port file ends on a whole label.
TEST_F(TagdeskRemotePrint, ClosedWhilePrintingItEndsAndThePortFileEndsOnAWholeLabel) {
    constexpr int kMany = 50000;
    Start("cmd_kormin_close", kPortDrivers[0], "[Options]\r\nAlwaysAllowProgramExit=1\r\n");
    ASSERT_EQ(Pipe({"-x", "LABEL " + label_}).output, "1\n");
    WaitUntilOpen();
    EXPECT_EQ(Pipe({"-x", "PRINT " + std::to_string(kMany)}).output, "1\n");
    // Closed once the first labels have reached the port file.
    const DWORD start = GetTickCount();
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    while (!GetFileAttributesExA(port_.c_str(), GetFileExInfoStandard, &data) || data.nFileSizeLow < 4096) {
        ASSERT_LT(GetTickCount() - start, static_cast<DWORD>(kLongWait)) << "nothing was printed";
        Sleep(20);
    }
    ASSERT_TRUE(PostMessageA(main_, WM_CLOSE, 0, 0));
    EXPECT_EQ(program_.Wait(kLongWait), 0u) << "the program did not end cleanly";
    main_ = nullptr;
    const std::string zpl = ReadText(port_);
    ASSERT_EQ(zpl.rfind(kJobHead, 0), 0u) << zpl.substr(0, 200);
    const std::vector<std::string> labels = printtest::ZplLabels(zpl);
    ASSERT_FALSE(labels.empty());
    EXPECT_LT(labels.size(), static_cast<std::size_t>(kMany)) << "the job was not cancelled";
    std::string whole = kJobHead;
    for (std::size_t i = 0; i < labels.size(); ++i) whole += ExpectedLabel(kOldValue);
    EXPECT_EQ(zpl, whole) << "the port file does not end on a whole label";
}

}  // namespace
}  // namespace tgtest_app

namespace tgtest_app {
namespace {

// The driver's service code for a job it cancelled.
constexpr int kJobCancelled = 12;
constexpr int kCancelButton = 2;

// Tagdesk printing for a pipe client on the recording driver, whose second
// drawing call of a job (its label's one text on the second label) waits
// while a file exists.
class TagdeskRemoteRuns : public RemoteTagdesk {
protected:
    void SetUp() override { Begin("cmd_remote_runs"); }
    void Begin(const std::string& folder, const std::string& moreIni = {}, const char* mode = "-E",
               int across = 1) {
        service_ = cmdtest::UniqueName("tgr");
        topic_ = "RUN";
        FolderOptions o;
        o.moreIni = "[DDEserver]\r\nServerName=" + service_ + "\r\nServerTopic=" + topic_ + "\r\n" + moreIni;
        dir_ = MakeProgramFolder(folder, o);
        // Squarel answers the drivers' QR Code questions.
        EXPECT_TRUE(CopyFileA((BinDir() + "\\Squarel.dll").c_str(), (dir_ + "\\Squarel.dll").c_str(), FALSE));
        CharUpperA(&service_[0]);
        hold_ = dir_ + "\\hold";
        SetEnvironmentVariableA("TAGMARO_TESTDRV_HOLD", ("2:" + hold_).c_str());
        StartAndWaitForPipe(dir_, mode);
        SetEnvironmentVariableA("TAGMARO_TESTDRV_HOLD", nullptr);
        label_ = dir_ + "\\REMOTE.LBL";
        ASSERT_TRUE(WriteTestLabel(label_, across, 1, "REMOTE", 1));
    }
    void Open() {
        ASSERT_EQ(Pipe({"-x", "LABEL " + label_}).output, "1\n");
        WaitFor("READY\n" + label_ + "\n", {"-r", "PRNSTAT", "-r", "GETLABELNAME"});
    }
    void WaitFor(const std::string& answer, const std::vector<std::string>& requests) {
        const DWORD start = GetTickCount();
        std::string got;
        while ((got = Pipe(requests).output) != answer) {
            ASSERT_LT(GetTickCount() - start, static_cast<DWORD>(kRemoteWait)) << got;
            Sleep(kRemotePoll);
        }
    }
    std::string Count() { return Pipe({"-r", "GETPRINTCOUNT"}).output; }
    // The print-cancel window of the program under test (a captionless
    // dialog), or nullptr.
    HWND CancelWindow() {
        for (HWND w : tgtest::ProcessWindows(program_.Id())) {
            char cls[32] = {}, caption[32] = {};
            GetClassNameA(w, cls, sizeof cls);
            GetWindowTextA(w, caption, sizeof caption);
            if (std::string(cls) == "#32770" && !caption[0] && GetDlgItem(w, kCancelButton)) return w;
        }
        return nullptr;
    }
    HWND WaitForCancelWindow() {
        const DWORD start = GetTickCount();
        HWND w;
        while (!(w = CancelWindow()) && GetTickCount() - start < static_cast<DWORD>(kRemoteWait)) Sleep(kRemotePoll);
        return w;
    }
    // The driver's log of each job, from its first query (178) on.
    std::vector<std::string> Jobs() {
        const std::string log = ReadText(dir_ + "\\driver.log");
        std::vector<std::string> jobs;
        for (std::size_t at = log.find("code=178 "); at != std::string::npos;) {
            const std::size_t next = log.find("code=178 ", at + 1);
            // A label opened after the run hands its printer slot over
            // (device, options, code page): that is not the run's.
            const std::size_t end = std::min(next, log.find("code=31 DQ_SET_PRINTER_NAME", at));
            jobs.push_back(log.substr(at, end == std::string::npos ? std::string::npos : end - at));
            at = next;
        }
        return jobs;
    }
    std::string dir_, label_, hold_;
};

// While a PRINT runs the server answers BUSY; the labels printed are
// counted from OPENPRINT on. The first run on a port and the first after
// LABEL opened the label again start the printer's format in full; a run
// between them only ends the outside job before its own.
TEST_F(TagdeskRemoteRuns, TheServerSeesTheRunAndItsCountAndTheFlagsFollowTheRequests) {
    Open();
    WriteText(hold_, "");
    EXPECT_EQ(Pipe({"-x", "PRINT 2"}).output, "1\n");
    WaitFor("BUSY\n", {"-r", "PRNSTAT"});
    EXPECT_EQ(Count(), "0\n");
    DeleteFileA(hold_.c_str());
    WaitFor("READY\n", {"-r", "PRNSTAT"});
    EXPECT_EQ(Count(), "2\n");
    EXPECT_EQ(Pipe({"-x", "PRINT 3"}).output, "1\n");
    WaitFor("READY\n5\n", {"-r", "PRNSTAT", "-r", "GETPRINTCOUNT"});
    Open();
    EXPECT_EQ(Pipe({"-x", "PRINT 1"}).output, "1\n");
    WaitFor("READY\n6\n", {"-r", "PRNSTAT", "-r", "GETPRINTCOUNT"});
    EXPECT_EQ(Pipe({"-x", "OPENPRINT"}).output, "1\n");
    EXPECT_EQ(Count(), "0\n");

    const std::vector<std::string> jobs = Jobs();
    ASSERT_EQ(jobs.size(), 3u) << ReadText(dir_ + "\\driver.log");
    const bool full[] = {true, false, true};
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        EXPECT_NE(jobs[i].find("code=148 "), std::string::npos) << "job " << i;
        EXPECT_EQ(jobs[i].find("code=30 ") != std::string::npos, full[i]) << "job " << i;
        EXPECT_NE(jobs[i].find(std::string("code=133 DQ_FULL_SETUP_FLAG value=") + (full[i] ? "0x1" : "0x0")),
                  std::string::npos)
            << "job " << i;
    }
}

// A driver that reports its job cancelled (its port refused, say) leaves the
// run cancelled: the server answers so once, as it does after a Cancel.
TEST_F(TagdeskRemoteRuns, ADriversCancelReachesTheServer) {
    Open();
    WriteText(hold_, std::to_string(kJobCancelled) + ":1");
    EXPECT_EQ(Pipe({"-x", "PRINT 2"}).output, "1\n");
    WaitFor("BUSY\n", {"-r", "PRNSTAT"});
    // The run is busy before its driver reaches the held call: let it go
    // only once the driver has read the hold file.
    for (int waited = 0; waited < kLongWait; waited += 50) {
        if (ReadText(dir_ + "\\driver.log").find("SERVICE code=") != std::string::npos) break;
        Sleep(50);
    }
    DeleteFileA(hold_.c_str());
    WaitFor("READY\n", {"-r", "PRNSTAT"});
    EXPECT_EQ(Pipe({"-r", "ISCANCELLED", "-r", "ISCANCELLED"}).output, "1\n0\n");
    EXPECT_NE(ReadText(dir_ + "\\driver.log").find("SERVICE code=12 answer=1"), std::string::npos);
}

// A driver's service questions through the running Tagdesk: whether a
// character fits a format character of the options (code 21), and the
// segments Squarel splits a QR Code text into (code 19).
TEST_F(TagdeskRemoteRuns, TheDriverHearsFormatCharacterMatchesAndQrSegments) {
    Open();
    const char* requests[] = {"21:0x5E0035", "21:0x7C0061", "21:0x7E002D", "19:12345678901234ABCDEFGH"};
    std::vector<std::string> answers;
    for (const char* request : requests) {
        SCOPED_TRACE(request);
        const std::size_t seen = ReadText(dir_ + "\\driver.log").size();
        WriteText(hold_, request);
        EXPECT_EQ(Pipe({"-x", "PRINT 2"}).output, "1\n");
        const DWORD start = GetTickCount();
        while (ReadText(dir_ + "\\driver.log").find("SERVICE code=", seen) == std::string::npos &&
               GetTickCount() - start < static_cast<DWORD>(kRemoteWait))
            Sleep(kRemotePoll);
        DeleteFileA(hold_.c_str());
        WaitFor("READY\n", {"-r", "PRNSTAT"});
        const std::string log = ReadText(dir_ + "\\driver.log").substr(seen);
        const std::size_t at = log.find("SERVICE code=");
        answers.push_back(at == std::string::npos ? "" : log.substr(at, log.find('\n', at) - at));
    }
    ASSERT_EQ(answers.size(), 4u);
    // "5" under "^", "a" under "|" (capitals only), "-" under "~".
    EXPECT_EQ(answers[0], "SERVICE code=21 answer=1");
    EXPECT_EQ(answers[1], "SERVICE code=21 answer=0");
    EXPECT_EQ(answers[2], "SERVICE code=21 answer=1");
    // Squarel splits 14 digits and 8 capitals into a numeric segment and an
    // alphanumeric one (modes 0 and 1), the lengths covering the text.
    EXPECT_EQ(answers[3], "SERVICE code=19 answer=2 segments=0/14,1/8");
}

}  // namespace
}  // namespace tgtest_app

namespace tgtest_app {
namespace {

// PRNSTATPROPERTY sets the print-cancel window's mode for the jobs after
// it: 1 shows it without Cancel, 2 hides it whole, and the job still prints.
TEST_F(TagdeskRemoteRuns, PrnStatPropertyHidesTheCancelButtonOrTheWholeWindow) {
    Open();
    struct Case {
        int property;
        bool windowVisible, buttonVisible;
    };
    const Case cases[] = {{0, true, true}, {1, true, false}, {2, false, false}};
    int printed = 0;
    std::string previous = "0";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.property);
        EXPECT_EQ(Pipe({"-r", "PRNSTATPROPERTY " + std::to_string(c.property)}).output, previous + "\n");
        previous = std::to_string(c.property);
        WriteText(hold_, "");
        EXPECT_EQ(Pipe({"-x", "PRINT 2"}).output, "1\n");
        WaitFor("BUSY\n", {"-r", "PRNSTAT"});
        HWND cancel = WaitForCancelWindow();
        ASSERT_NE(cancel, nullptr);
        RECT r{};
        GetWindowRect(cancel, &r);
        const bool seen = IsWindowVisible(cancel) && r.right > r.left && r.bottom > r.top;
        EXPECT_EQ(seen, c.windowVisible);
        EXPECT_EQ(IsWindowVisible(GetDlgItem(cancel, kCancelButton)) != 0, c.buttonVisible);
        DeleteFileA(hold_.c_str());
        printed += 2;
        WaitFor("READY\n" + std::to_string(printed) + "\n", {"-r", "PRNSTAT", "-r", "GETPRINTCOUNT"});
        EXPECT_EQ(CancelWindow(), nullptr) << "the window outlived its job";
    }
}

// KEEPCANCEL keeps the window past the job; while the property is 0 a
// press on its Cancel (the button never released, so the button itself
// never reports a click) cancels at once, and with the property 1 it does
// not. KILLCANCEL closes the window and clears the cancel.
TEST_F(TagdeskRemoteRuns, AKeptCancelWindowTakesAPressAsACancelUntilKillCancel) {
    Open();
    for (const int property : {1, 0}) {
        SCOPED_TRACE(property);
        ASSERT_EQ(Pipe({"-r", "PRNSTATPROPERTY " + std::to_string(property), "-x", "KEEPCANCEL"}).exitCode, 0u);
        EXPECT_EQ(Pipe({"-x", "PRINT 1"}).output, "1\n");
        WaitFor("READY\n", {"-r", "PRNSTAT"});
        HWND cancel = WaitForCancelWindow();
        ASSERT_NE(cancel, nullptr) << "KEEPCANCEL did not keep the window";
        ASSERT_TRUE(PostMessageA(GetDlgItem(cancel, kCancelButton), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5)));
        EXPECT_EQ(Pipe({"-r", "ISCANCELLED"}).output, property == 0 ? "1\n" : "0\n");
        EXPECT_EQ(Pipe({"-x", "KILLCANCEL"}).output, "1\n");
        const DWORD start = GetTickCount();
        while (IsWindow(cancel) && GetTickCount() - start < static_cast<DWORD>(kRemoteWait)) Sleep(kRemotePoll);
        EXPECT_FALSE(IsWindow(cancel)) << "KILLCANCEL did not close the window";
        EXPECT_EQ(Pipe({"-r", "ISCANCELLED"}).output, "0\n");
    }
    // After KILLCANCEL a job prints again, and its window goes with it.
    EXPECT_EQ(Pipe({"-x", "PRINT 1"}).output, "1\n");
    WaitFor("READY\n", {"-r", "PRNSTAT"});
    EXPECT_EQ(CancelWindow(), nullptr);
}

}  // namespace
}  // namespace tgtest_app

namespace tgtest_app {
namespace {

// The driver asks through its service callback whether the label holds
// graphics that change from label to label (code 17): yes (2) for a
// Windows-font text that takes its data from a counter, no (1) for one
// that takes it from a fixed text. (The counter's label, changed by its run,
// comes last: opening another label after it would ask to save it.)
TEST_F(TagdeskRemoteRuns, TheDriverHearsWhetherTheLabelsGraphicsVary) {
    constexpr int kVariableGraphics = 17;
    struct Case {
        const char* file;
        bool counterSource;
        const char* answer;
    } cases[] = {{"FIXGFX.LBL", false, "answer=1"}, {"VARGFX.LBL", true, "answer=2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = dir_ + "\\" + c.file;
        BeginModelLabel();
        tg::KindData source = printtest::PrinterText("SRC", "0001", c.counterSource ? "^^^^" : "");
        if (c.counterSource) printtest::SetCounter(source, printtest::kTextCounter);
        tg::AddField(20, 20, 250, 60, &source, c.counterSource ? tg::kKindCounterText : tg::kKindText, 0, 0, 0, 0);
        tg::KindData shown = printtest::PrinterText("SHOWN", "0001", "", 0);
        shown.text.marker = tg::kSourceExpression;
        tg::SetFieldSourceName(tg::kKindText, shown, "SRC", 1);
        tg::AddField(20, 80, 250, 140, &shown, tg::kKindText, 0, 0, 0, 0);
        ASSERT_TRUE(EndModelLabel(path, 500, 300));
        // The log of this case only: the program's driver may be writing to it.
        tgtest::DeleteClosedFile(dir_ + "\\driver.log", kRemoteWait);
        ASSERT_EQ(Pipe({"-x", "LABEL " + path}).output, "1\n");
        WaitFor("READY\n" + path + "\n", {"-r", "PRNSTAT", "-r", "GETLABELNAME"});
        WriteText(hold_, std::to_string(kVariableGraphics) + ":0");
        EXPECT_EQ(Pipe({"-x", "PRINT 2"}).output, "1\n");
        // The log may still hold the previous job (the driver can have it
        // open when it is deleted): only what follows this job's start counts.
        const auto thisJob = [&] {
            const std::string log = ReadText(dir_ + "\\driver.log");
            const std::size_t at = log.find(std::string("\\") + c.file + "\"");
            return at == std::string::npos ? std::string() : log.substr(at);
        };
        const DWORD start = GetTickCount();
        while (thisJob().find("SERVICE code=17 ") == std::string::npos &&
               GetTickCount() - start < static_cast<DWORD>(kRemoteWait))
            Sleep(kRemotePoll);
        DeleteFileA(hold_.c_str());
        WaitFor("READY\n", {"-r", "PRNSTAT"});
        const std::string log = thisJob();
        EXPECT_NE(log.find(std::string("SERVICE code=17 ") + c.answer), std::string::npos) << log;
    }
}

}  // namespace
}  // namespace tgtest_app

namespace tgtest_app {
namespace {

// An exit asked for while a job prints: by the close box (SC_CLOSE), by
// WM_CLOSE or by another program's QUIT. With AlwaysAllowProgramExit the job
// is cancelled, its run unwinds and the program ends; without it the job
// prints to its end and the program stays.
struct ExitCase {
    const char* name;
    bool allowed;
    UINT message;  // 0: QUIT over the pipe
    WPARAM wp;
    bool changed = false;  // the label was changed first: the exit asks to save it
};

void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.name; }

class TagdeskExitDuringRun : public TagdeskRemoteRuns, public ::testing::WithParamInterface<ExitCase> {
protected:
    void SetUp() override {}
};

TEST_P(TagdeskExitDuringRun, CancelsTheJobAndEndsOrIsRefused) {
    constexpr int kCopies = 50;
    const ExitCase& c = GetParam();
    Begin(std::string("cmd_exit_run_") + c.name,
          std::string("[Options]\r\nAlwaysAllowProgramExit=") + (c.allowed ? "1" : "0") + "\r\n");
    Open();
    const std::string stored = ReadText(label_);
    if (c.changed) {
        ASSERT_TRUE(tgui::AcceptNewFieldSheet(program_.Id(), main_, CMD_NEW_RECTANGLE, tgui::kRectangleWidthField));
    }
    WriteText(hold_, "");
    EXPECT_EQ(Pipe({"-x", "PRINT " + std::to_string(kCopies)}).output, "1\n");
    WaitFor("BUSY\n", {"-r", "PRNSTAT"});
    if (c.message) ASSERT_TRUE(PostMessageA(main_, c.message, c.wp, 0));
    else EXPECT_EQ(Pipe({"-x", "QUIT"}).output, "1\n");
    DeleteFileA(hold_.c_str());
    if (c.changed) {
        // Once the run has unwound, the exit asks as it always does; No
        // leaves the stored label as it was.
        HWND box = tgui::WaitForMessageBox(program_.Id(), "Tagmaro", kRemoteWait);
        ASSERT_NE(box, nullptr) << "the exit did not ask to save the changed label";
        EXPECT_NE(tgui::MessageBoxText(box).find("REMOTE.LBL"), std::string::npos) << tgui::MessageBoxText(box);
        tgui::Press(box, IDNO);
    }
    if (!c.allowed) {
        WaitFor("READY\n" + std::to_string(kCopies) + "\n", {"-r", "PRNSTAT", "-r", "GETPRINTCOUNT"});
        EXPECT_EQ(program_.Wait(0), static_cast<DWORD>(STILL_ACTIVE));
        return;
    }
    EXPECT_EQ(program_.Wait(kRemoteWait), 0u) << "the program did not end cleanly";
    main_ = nullptr;
    const std::vector<std::string> jobs = Jobs();
    ASSERT_EQ(jobs.size(), 1u);
    // The job was cancelled, not printed to its end, and was ended.
    EXPECT_LT(tgtest_app::Count(jobs[0], " pText "), kCopies) << jobs[0];
    EXPECT_NE(jobs[0].find(" EndPrintLabel "), std::string::npos) << jobs[0];
    EXPECT_EQ(ReadText(label_), stored);
}

INSTANTIATE_TEST_SUITE_P(Requests, TagdeskExitDuringRun,
                         ::testing::Values(ExitCase{"close_box", true, WM_SYSCOMMAND, SC_CLOSE},
                                           ExitCase{"wm_close", true, WM_CLOSE, 0}, ExitCase{"quit", true, 0, 0},
                                           ExitCase{"refused", false, WM_CLOSE, 0},
                                           ExitCase{"changed_close_box", true, WM_SYSCOMMAND, SC_CLOSE, true}),
                         [](const ::testing::TestParamInfo<ExitCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tgtest_app

namespace tgtest_app {
namespace {

// Print mode (-P): another program's PRINT prints its own count at once,
// without the operator's print options and without the labels the
// operator's last options skipped; KILLCANCEL closes a kept cancel window.
class TagdeskPrintModeRuns : public TagdeskRemoteRuns {
protected:
    void SetUp() override { Begin("cmd_print_mode_runs", {}, "-P", 2); }
    // The remote PRINT of copies: its labels are counted with no print
    // options shown on the way.
    void RemotePrint(int copies, int countAfter) {
        EXPECT_EQ(Pipe({"-x", "PRINT " + std::to_string(copies)}).output, "1\n");
        const std::string want = "READY\n" + std::to_string(countAfter) + "\n";
        const DWORD start = GetTickCount();
        std::string got;
        while ((got = Pipe({"-r", "PRNSTAT", "-r", "GETPRINTCOUNT"}).output) != want) {
            HWND setup = tgui::WaitForDialogWithItem(program_.Id(), IDC_PS_PRINTERS, 0);
            if (setup) {
                ADD_FAILURE() << "the remote PRINT showed the print options with " << tgui::ItemText(setup, IDC_PS_COPIES)
                              << " labels";
                tgui::Press(setup, IDCANCEL);
                tgui::WaitGone(setup);
                return;
            }
            ASSERT_LT(GetTickCount() - start, static_cast<DWORD>(kRemoteWait)) << got;
            Sleep(kRemotePoll);
        }
    }
    // The labels of the job's first sheet (two across): its texts before
    // the driver is told of the next sheet.
    static int FirstSheetLabels(const std::string& job) { return tgtest_app::Count(job.substr(0, job.find(" NextLabel")), " pText "); }
};

TEST_F(TagdeskPrintModeRuns, ARemotePrintCarriesItsOwnCountAndNoSkip) {
    Open();
    RemotePrint(25, 25);
    // The operator's print skips the sheet's first label.
    PostMessageA(main_, WM_COMMAND, CMD_PRINT, 0);
    HWND setup = tgui::WaitForDialogWithItem(program_.Id(), IDC_PS_PRINTERS, kRemoteWait);
    ASSERT_NE(setup, nullptr);
    tgui::SetItemText(setup, IDC_PS_SKIP, "1");
    tgui::Press(setup, IDOK);
    ASSERT_TRUE(tgui::WaitGone(setup));
    WaitFor("READY\n", {"-r", "PRNSTAT"});
    EXPECT_EQ(Pipe({"-x", "OPENPRINT"}).output, "1\n");
    RemotePrint(3, 3);
    // A remote run prints its whole rows as one job and its short last row
    // as another: 24 + 1, the operator's 1, then 2 + 1.
    const std::vector<std::string> jobs = Jobs();
    ASSERT_EQ(jobs.size(), 5u) << ReadText(dir_ + "\\driver.log");
    const auto texts = [&](std::size_t i) { return tgtest_app::Count(jobs[i], " pText "); };
    EXPECT_EQ(texts(0) + texts(1), 25);
    EXPECT_EQ(FirstSheetLabels(jobs[0]), 2);
    EXPECT_EQ(texts(2), 1);
    EXPECT_EQ(FirstSheetLabels(jobs[3]), 2) << "the remote run kept the operator's skip";
    EXPECT_EQ(texts(3) + texts(4), 3);
}

TEST_F(TagdeskPrintModeRuns, KillCancelClosesTheKeptCancelWindow) {
    Open();
    ASSERT_EQ(Pipe({"-x", "KEEPCANCEL"}).output, "1\n");
    RemotePrint(1, 1);
    HWND cancel = WaitForCancelWindow();
    ASSERT_NE(cancel, nullptr) << "KEEPCANCEL did not keep the window";
    EXPECT_EQ(Pipe({"-x", "KILLCANCEL"}).output, "1\n");
    EXPECT_TRUE(tgui::WaitGone(cancel, kRemoteWait)) << "KILLCANCEL did not close the window";
}

}  // namespace
}  // namespace tgtest_app

namespace tgtest_app {
namespace {

// Sheets of two columns and three rows of 50 x 30 mm labels: another
// program's requests of one or a few labels are gathered onto pages of six,
// printed through Kormin as one label the size of the page; every position
// holds its label's fields, each Code 128 read by an outside decoder from
// an outside renderer's picture of the page.
constexpr int kSheetColumns = 2, kSheetRows = 3;
constexpr int kPageWidthMm = 100, kPageLengthMm = 90;
constexpr int kDotsPerUnitTimes10 = 8;  // 8 dots/mm: 0.8 dots a label unit

bool WriteSheetLabel(const std::string& path) {
    BeginModelLabel();
    tg::KindData name = printtest::PrinterText("NAME", kOldValue, "", 102);
    tg::AddField(20, 20, 250, 60, &name, tg::kKindText, 0, 0, 0, 0);
    tg::KindData code = printtest::Code128("CODE", kOldValue, "", 302);
    tg::AddField(40, 90, 400, 190, &code, tg::kKindBarcode, 0, 0, 0, 0);
    return EndModelLabel(path, kLabelWidth, kLabelLength, kSheetColumns, kSheetRows);
}

// Where a text field with this value lies on a ZPL page, in dots.
struct Place {
    int x = -1, y = -1;
};
std::vector<Place> PlacesOf(const std::string& zpl, const std::string& value) {
    std::vector<Place> out;
    const std::string field = "^FD" + value + "^FS";
    for (std::size_t at = zpl.find(field); at != std::string::npos; at = zpl.find(field, at + 1)) {
        const std::size_t fo = zpl.rfind("^FO", at);
        Place p;
        if (fo != std::string::npos && std::sscanf(zpl.c_str() + fo, "^FO%d,%d", &p.x, &p.y) == 2) out.push_back(p);
    }
    return out;
}

class TagdeskSheets : public TagdeskRemotePrint {
protected:
    void SetUp() override {}
    void StartSheets(const std::string& folder) {
        service_ = cmdtest::UniqueName("tgs");
        topic_ = "KOR";
        dir_ = KorminPrintFolder(folder, "[DDEserver]\r\nServerName=" + service_ + "\r\nServerTopic=" + topic_ + "\r\n");
        CharUpperA(&service_[0]);
        StartAndWaitForPipe(dir_);
        port_ = dir_ + "\\out.prn";
        ASSERT_TRUE(WriteSheetLabel(dir_ + "\\SHEET.LBL"));
        DeleteFileA(port_.c_str());
        Open(dir_ + "\\SHEET.LBL");
        ASSERT_EQ(Pipe({"-x", "NOSAME 100"}).output, "1\n");
    }
    // One request of copies labels whose fields hold value.
    void Request(const std::string& value, int copies = 1) {
        EXPECT_EQ(Pipe({"-x", "POKE NAME " + value, "-x", "POKE CODE " + value, "-x",
                        "PRINT " + std::to_string(copies)})
                      .output,
                  "1\n1\n1\n");
        WaitUntilReady();
    }
    // The next page's ZPL; its port file is removed for the page after it
    // (each job writes the file anew).
    std::string NextPage(std::size_t count = 1) {
        const std::vector<std::string> pages = printtest::ZplLabels(WaitForZplLabels(port_, count));
        EXPECT_EQ(pages.size(), count);
        DeleteFileA(port_.c_str());
        std::string all;
        for (const std::string& p : pages) all += p;
        return all;
    }
    // The Code 128s an outside decoder reads on the page's picture.
    std::vector<std::string> Decoded(const std::string& page, const std::string& name) {
        const std::string png = dir_ + "\\" + name + ".png";
        std::vector<std::string> texts;
        if (!tgtest::RenderZpl(page, kPageWidthMm, kPageLengthMm, kDotsPerMm, png)) return texts;
        for (const tgtest::Decoded& d : tgtest::ZXingRead(png, "-noscale")) texts.push_back(d.text);
        std::sort(texts.begin(), texts.end());
        return texts;
    }
};

TEST_F(TagdeskSheets, SixRequestsOfOneLabelPrintOnePageAfterTheSixthAndTheLabelIsBackByteForByte) {
    StartSheets("sheet_six");
    const auto saveAs = [&](const std::string& name) {
        const std::string path = dir_ + "\\" + name;
        ASSERT_EQ(Pipe({"-x", "POKE NAME " + std::string(kOldValue), "-x", "POKE CODE " + std::string(kOldValue),
                        "-x", "SAVE 0 " + path})
                      .output,
                  "1\n1\n1\n");
        const DWORD start = GetTickCount();
        while (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES && GetTickCount() - start < kLongWait)
            Sleep(100);
        tgtest::WaitForClosedFile(path, kLongWait);
    };
    saveAs("BEFORE.LBL");
    for (int i = 1; i <= 5; ++i) Request("V" + std::to_string(i));
    EXPECT_EQ(GetFileAttributesA(port_.c_str()), INVALID_FILE_ATTRIBUTES) << "a page printed before it was full";
    Request("V6");
    const std::string page = NextPage();
    std::vector<std::string> want;
    for (int i = 1; i <= 6; ++i) {
        const std::string v = "V" + std::to_string(i);
        EXPECT_EQ(PlacesOf(page, v).size(), 1u) << v << "\n" << page;
        want.push_back(v);
    }
    EXPECT_EQ(Decoded(page, "six"), want) << page;
    // The label's own fields are what it saves, as before the page.
    saveAs("AFTER.LBL");
    EXPECT_EQ(ReadText(dir_ + "\\AFTER.LBL"), ReadText(dir_ + "\\BEFORE.LBL"));
}

TEST_F(TagdeskSheets, APartPageIsPrintedFiveSecondsAfterTheLastRequest) {
    StartSheets("sheet_timer");
    Request("T1");
    // Taken before the last request is sent: the program hears it later,
    // however long its reply takes to come back.
    const DWORD last = GetTickCount();
    Request("T2");
    const std::string page = NextPage();
    EXPECT_GE(GetTickCount() - last, 4500u) << "flushed too early";
    EXPECT_EQ(Decoded(page, "timer"), (std::vector<std::string>{"T1", "T2"})) << page;
}

// SETKEEPOPEN holds the page for the requests that follow; CLOSEOUTPUTDEV
// prints it.
TEST_F(TagdeskSheets, AHeldPageIsPrintedWhenTheOutputIsClosed) {
    StartSheets("sheet_keep_open");
    ASSERT_EQ(Pipe({"-x", "SETKEEPOPEN 1"}).output, "1\n");
    for (int i = 1; i <= 3; ++i) Request("H" + std::to_string(i));
    Pipe({"-x", "CLOSEOUTPUTDEV"});
    const std::string page = NextPage();
    EXPECT_EQ(Decoded(page, "held"), (std::vector<std::string>{"H1", "H2", "H3"})) << page;
}

TEST_F(TagdeskSheets, ThirteenLabelsOnSixPositionsPrintTwoPageCopiesAndOneWaitsForEndJob) {
    StartSheets("sheet_thirteen");
    Request("W13", 13);
    // One job of the page twice over.
    const std::string copies = NextPage(2);
    EXPECT_EQ(PlacesOf(copies, "W13").size(), 12u) << copies;
    Pipe({"-x", "ENDJOB"});
    const std::string rest = NextPage();
    EXPECT_EQ(PlacesOf(rest, "W13").size(), 1u) << rest;
    EXPECT_EQ(Decoded(rest, "carry"), (std::vector<std::string>{"W13"}));
}

// The geometry of a page: column extra offsets, a start offset and a skip
// count, each against a full page without them.
TEST_F(TagdeskSheets, ColumnOffsetsStartOffsetAndSkipCountPlaceTheLabels) {
    StartSheets("sheet_places");
    Request("P", 6);
    const std::vector<Place> plain = PlacesOf(NextPage(), "P");
    ASSERT_EQ(plain.size(), 6u);
    ASSERT_EQ(Pipe({"-r", "COLUMN_EXTRAOFFSET 1 20", "-r", "COLUMN_EXTRAOFFSET 0 5"}).exitCode, 0u);
    Request("Q", 6);
    const std::vector<Place> moved = PlacesOf(NextPage(), "Q");
    ASSERT_EQ(moved.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        // Row by row, column 0 first: 5 and 25 label units further right.
        const int shift = i % 2 == 0 ? 5 : 25;
        EXPECT_EQ(moved[i].x - plain[i].x, shift * kDotsPerUnitTimes10 / 10) << i;
        EXPECT_EQ(moved[i].y, plain[i].y) << i;
    }
    ASSERT_EQ(Pipe({"-r", "COLUMN_EXTRAOFFSET 0 0", "-r", "COLUMN_EXTRAOFFSET 1 0"}).exitCode, 0u);

    // Start offset 4: the page keeps its length, positions 0 to 3 empty.
    ASSERT_EQ(Pipe({"-r", "SETSTARTSUBLABEL 4"}).exitCode, 0u);
    Request("S", 2);
    const std::string offsetPage = NextPage();
    const std::vector<Place> start = PlacesOf(offsetPage, "S");
    ASSERT_EQ(start.size(), 2u) << offsetPage;
    EXPECT_EQ(start[0].y, plain[4].y);
    EXPECT_EQ(start[0].x, plain[4].x);
    EXPECT_EQ(start[1].x, plain[5].x);

    // Skip count 3: three labels from column 1 of the first printed row.
    ASSERT_EQ(Pipe({"-r", "SETPRINTHEADPOS 3"}).exitCode, 0u);
    Request("K", 3);
    const std::string skipPage = NextPage();
    const std::vector<Place> skip = PlacesOf(skipPage, "K");
    ASSERT_EQ(skip.size(), 3u) << skipPage;
    EXPECT_EQ(skip[0].x, plain[1].x);
    EXPECT_EQ(skip[0].y, plain[0].y);
    EXPECT_EQ(skip[1].x, plain[2].x);
    EXPECT_EQ(skip[1].y, plain[2].y);
    EXPECT_EQ(skip[2].x, plain[3].x);
}


// DISABLEPAGEFLUSHEJECT: a sheet page flushed by ENDJOB ends after its last
// printed row, with no blank labels fed after it; without it the whole page
// is fed.
class TagdeskTrimmedFlush : public TagdeskRemoteRuns {
protected:
    void SetUp() override {}
    // The page length and the trailer of the last job the driver was given.
    std::pair<int, std::string> LastPage() {
        const std::vector<std::string> jobs = Jobs();
        if (jobs.empty()) return {-1, ""};
        const std::string& job = jobs.back();
        const std::size_t start = job.find("StartPrintLabel");
        const std::size_t length = job.find(" length=", start);
        const std::size_t end = job.find("EndPrintLabel");
        if (start == std::string::npos || length == std::string::npos || end == std::string::npos) return {-1, job};
        const std::size_t trailer = job.find("trailer=", end);
        return {std::atoi(job.c_str() + length + 8),
                trailer == std::string::npos ? std::string() : job.substr(trailer, job.find_first_of(" \r\n", trailer) - trailer)};
    }
    // Two labels on the page of six positions, which ENDJOB then flushes.
    std::pair<int, std::string> FlushTwo() {
        const std::size_t before = Jobs().size();
        EXPECT_EQ(Pipe({"-x", "PRINT 2"}).output, "1\n");
        WaitFor("READY\n", {"-r", "PRNSTAT"});
        EXPECT_EQ(Pipe({"-x", "ENDJOB"}).output, "1\n");
        const DWORD start = GetTickCount();
        while (Jobs().size() == before || LastPage().first < 0) {
            if (GetTickCount() - start > static_cast<DWORD>(kRemoteWait)) break;
            Sleep(kRemotePoll);
        }
        WaitFor("READY\n", {"-r", "PRNSTAT"});
        return LastPage();
    }
};

TEST_F(TagdeskTrimmedFlush, AFlushedPageEndsAfterItsLastRowWhilePageFlushEjectIsOff) {
    Begin("cmd_trimmed_flush");
    ASSERT_TRUE(WriteSheetLabel(label_));
    Open();
    ASSERT_EQ(Pipe({"-x", "NOSAME 100"}).output, "1\n");
    const auto whole = FlushTwo();
    ASSERT_GT(whole.first, 0) << whole.second;
    ASSERT_EQ(Pipe({"-r", "DISABLEPAGEFLUSHEJECT 1"}).output, "1\n");
    const auto trimmed = FlushTwo();
    // One row of three: about a third of the page.
    EXPECT_GT(trimmed.first, 0);
    EXPECT_LT(trimmed.first, whole.first * 2 / 3) << trimmed.first << " of " << whole.first;
    EXPECT_EQ(trimmed.second, "trailer=0");
    ASSERT_EQ(Pipe({"-r", "DISABLEPAGEFLUSHEJECT 0"}).output, "1\n");
    // The page after a trimmed one makes up for the stock the trim did not
    // feed; then whole pages again.
    const auto after = FlushTwo();
    EXPECT_LT(after.first, whole.first);
    EXPECT_GT(after.first, trimmed.first);
    EXPECT_EQ(FlushTwo(), whole);
}
}  // namespace
}  // namespace tgtest_app
