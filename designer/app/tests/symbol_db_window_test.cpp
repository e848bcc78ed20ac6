// Two-dimensional symbols fed by a database link in Tagdesk.exe, over the
// label data server tgdata.exe on a SQLite file the test makes: the view
// shows the current record's symbols, PRINT prints one record a label
// through Kormin (each label's symbols, drawn by an outside ZPL renderer,
// decode to their record's values), the symbol dialogs' Database Setup...
// makes a server column the symbol's source (its Get data... picks one from
// the current record), a Codablock F so made prints each record and keeps
// its source in the label file, and a MaxiCode whose postal code from the
// database holds a blank, or a symbol whose record it cannot hold, is
// refused with a message.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "field_positions.h"
#include "host_process.h"
#include "kormin_print.h"
#include "oracle.h"
#include "remote_tagdesk.h"
#include "symbol_dialogs_drive.h"
#include "tg_db_dialogs_res.h"
#include "tg_kind_layout.h"
#include "tg_pipe.h"
#include "tg_router.h"
#include "tg_shell_res.h"
#include "tg_symbol_res.h"
#include "ui_driver.h"

namespace tgtest_app {
namespace {

constexpr int kLongWait = 30000;
constexpr int kLabelWidth = 800, kLabelLength = 500;  // 0.1 mm
constexpr int kDotsPerMm = 8;
constexpr std::size_t kCopies = 3;
constexpr int kMessageBoxText = 0xFFFF;  // the static of a message box
constexpr char kStale[] = "stale";

// Three products; the URLs differ in length, so that the QR Code of the
// last needs another version than the first two.
// The second record's postal code holds a blank and its HEX no pairs of
// hex digits.
struct Product {
    const char* name;
    const char* sku;
    const char* url;
    const char* postal;
    const char* hex;
};
const Product kProducts[] = {
    {"Hex bolt M4", "SKU-401", "https://example.com/p/401", "12345", "414243"},
    {"Hex nut M4", "SKU-402", "https://example.com/p/402", "123 45", "41 42"},
    {"Washer 4.3", "SKU-403", "https://example.com/catalogue/fasteners/washers/403?size=4.3", "54321", "313233"},
};
constexpr char kColumns[] = "NAME, SKU, URL, POSTAL, HEX";

// The column LONG of the capacity tests: short in the first and last
// records, and in the second longer than any symbol takes (each field cuts
// it to its room on the way in, and that is still more than the symbol
// holds at its settings).
constexpr std::size_t kLongRecord = 1, kLongLength = 2500;  // characters, at least
std::string LongValue(std::size_t record) {
    if (record != kLongRecord) return "Tagmaro " + std::to_string(401 + record);
    std::string text;
    // Lines shorter than a paragraph line, as a text file's would be.
    for (int i = 0; text.size() < kLongLength; ++i)
        text += "label line " + std::to_string(i) + " of many;" + (i % 8 == 7 ? "\r\n" : " ");
    return text;
}

std::uint32_t TextBlock(const std::string& text) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, text.size() + 1);
    std::memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
    GlobalUnlock(block);
    return tg::KeyFromGlobal(block);
}

void PutName(char* slot, const char* name) { std::memcpy(slot, name, std::strlen(name)); }

// A QR Code (Model 2) or Data Matrix of module 4 whose data come from the
// column over link 1, printed as a bitmap; a PDF417 printed natively.
tg::KindData SymbolFromColumn(int kind, const char* name, const char* column) {
    tg::KindData kd{};
    PutName(kd.common.name, name);
    kd.raw[tg::kSymbolFlags] = tg::kTextInSource;
    kd.raw[tg::kSymbolDbLink] = 1;
    kd.raw[tg::kSymbolCount] = 1;
    if (kind == tg::kKindPdf417) {
        // Printed by Kormin itself (^B7).
        kd.pdf417.marker = tg::kSourceDatabase;
        kd.pdf417.moduleWidth = 3;
        kd.pdf417.moduleHeight = 9;
        kd.pdf417.ecLevel = 2;
    } else if (kind == tg::kKindQrCode) {
        kd.qr.marker = tg::kSourceDatabase;
        kd.qr.moduleSize = kd.qr.moduleSize2 = 4;
        kd.qr.model = 1;
        kd.qr.asBitmap = 1;
    } else {
        kd.dataMatrix.marker = tg::kSourceDatabase;
        kd.dataMatrix.moduleWidth = kd.dataMatrix.moduleHeight = 4;
        kd.dataMatrix.asBitmap = 1;
        kd.dataMatrix.paramsMarker = 0x55AA;
        kd.dataMatrix.eccIndex = 13;
    }
    tg::SetFieldSourceName(kind, kd, column, 1);
    return kd;
}

// A Codablock F of ten columns at module width 2 whose data come from the
// column over link 1.
tg::KindData CodablockFromColumn(const char* name, const char* column) {
    tg::KindData kd{};
    tg::CodablockKindData& c = kd.codablock;
    PutName(c.name, name);
    c.marker = tg::kSourceDatabase;
    c.flags = tg::kTextInSource;
    c.moduleWidth = 2;
    c.rowHeight = 40;
    c.columns = 10;
    c.rowSeparatorHeight = 5;
    c.ignoreLineBreaks = 1;
    c.asBitmap = 1;
    kd.raw[tg::kSymbolDbLink] = 1;
    kd.raw[tg::kSymbolCount] = 1;
    tg::SetFieldSourceName(tg::kKindCodablock, kd, column, 1);
    return kd;
}

// A MaxiCode of mode 2 to the United States whose postal code comes from
// the column POSTAL over link 1 and whose message is typed.
tg::KindData MaxiCodeFromPostalColumn() {
    tg::KindData kd{};
    tg::MaxiCodeKindData& m = kd.maxi;
    PutName(m.name, "MAXI");
    for (std::uint8_t& marker : m.markers) marker = 127;
    m.markers[1] = 0;
    std::memcpy(m.parts[1], "POSTAL", 6);
    m.primary = 1;
    m.symbolNumber = m.symbolCount = 1;
    m.mode = 2;
    std::memcpy(m.postalCode, "00000", 5);
    m.country = 840;
    m.serviceClass = 1;
    m.asBitmap = 1;
    return kd;
}

// A program folder whose printer slot 0 is Pelo as that model, writing
// folder\out.prn, with the encoders beside it.
std::string PeloPrintFolder(const std::string& name, const char* model, const std::string& moreIni) {
    FolderOptions o;
    o.driver = "PELO";
    o.driverParams = model;
    o.moreIni = moreIni;
    const std::string dir = MakeProgramFolder(name, o);
    for (const char* file : {"LPELO.D32", "Squarel.dll", "Gridello.dll", "Stackel.dll", "Octilo.dll"})
        EXPECT_TRUE(CopyFileA((BinDir() + "\\" + file).c_str(), (dir + "\\" + file).c_str(), FALSE)) << file;
    return dir;
}

class TagdeskSymbolDatabase : public RemoteTagdesk {
protected:
    // The products' SQLite file, the data server's settings and a Kormin
    // folder whose [Database] ServerProgram starts it.
    // With withLong the server also serves the column LONG; with a Pelo
    // model the labels go to Pelo (SRP) as that printer instead.
    void Start(const std::string& folder, bool withLong = false, const char* peloModel = nullptr) {
        server_ = cmdtest::UniqueName("sdb");
        const std::string db = tgtest::TempDir(server_) + "\\products.db";
        std::string rows;
        for (std::size_t k = 0; k < std::size(kProducts); ++k) {
            const Product& p = kProducts[k];
            rows += std::string(rows.empty() ? "" : ",") + "('" + p.name + "','" + p.sku + "','" + p.url + "','" +
                    p.postal + "','" + p.hex + "'" + (withLong ? ",'" + LongValue(k) + "'" : "") + ")";
        }
        ASSERT_TRUE(tgtest::MakeSqliteFile(db, std::string("CREATE TABLE products(NAME TEXT, SKU TEXT, URL TEXT, "
                                                           "POSTAL TEXT, HEX TEXT") +
                                                   (withLong ? ", LONG TEXT" : "") +
                                                   "); INSERT INTO products VALUES " + rows + ";"));
        dataIni_ = "C:\\" + server_ + ".ini";
        std::ofstream(dataIni_, std::ios::binary)
            << "[tgdata]\r\nConnection=" << tgtest::SqliteConnection(db) << "\r\nQuery=SELECT " << kColumns
            << (withLong ? ", LONG" : "") << " FROM products ORDER BY rowid\r\nService=" << server_
            << "\r\nTopic=DATA\r\n";
        service_ = cmdtest::UniqueName("tgs");
        topic_ = "SYM";
        const std::string ini = "[DDEserver]\r\nServerName=" + service_ + "\r\nServerTopic=" + topic_ +
                                "\r\n[Database]\r\nServerProgram=" + BinDir() + "\\tgdata.exe -i " + dataIni_ + "\r\n";
        dir_ = peloModel ? PeloPrintFolder(folder, peloModel, ini) : KorminPrintFolder(folder, ini);
        CharUpperA(&service_[0]);
        port_ = dir_ + "\\out.prn";
        DeleteFileA(port_.c_str());
    }
    void TearDown() override {
        if (held_) tgcmd::PipeClose(held_);
        RemoteTagdesk::TearDown();
        if (server_.empty()) return;
        cmdtest::RunClient("tgpipe.exe", {"-p", server_ + "_DATA", "-x", "QUIT"});
        DeleteFileA(dataIni_.c_str());
    }
    // A label whose link slot 1 names the data server (none when linked is
    // false), with the fields add makes.
    std::string WriteLabel(const std::string& name, const std::function<void()>& add, bool linked = true) {
        const std::string label = dir_ + "\\" + name;
        BeginModelLabel();
        tg::ServerLinkSlot* slots = tg::Model().links.links;
        std::memset(slots, 0, sizeof tg::Model().links.links);
        if (linked) {
            std::memcpy(slots[0].service, server_.c_str(), std::min(server_.size(), sizeof slots[0].service - 1));
            std::memcpy(slots[0].topic, "DATA", 4);
        }
        if (add) add();
        EXPECT_TRUE(EndModelLabel(label, kLabelWidth, kLabelLength));
        return label;
    }
    // Tagdesk in edit mode on the label, once its pipe answers and the
    // label is open. A pipe client stays connected, so that the database
    // links go over the data server's pipe.
    void Open(const std::string& label) {
        StartAndWaitForPipe(dir_);
        held_ = tgcmd::PipeConnect(service_ + "_" + topic_, kLongWait);
        ASSERT_NE(held_, nullptr);
        ASSERT_EQ(Pipe({"-x", "LABEL " + label}).output, "1\n");
        const DWORD start = GetTickCount();
        while (Pipe({"-r", "PRNSTAT", "-r", "GETLABELNAME"}).output != "READY\n" + label + "\n") {
            ASSERT_LT(GetTickCount() - start, static_cast<DWORD>(kLongWait)) << "the label was not opened";
            Sleep(kRemotePoll);
        }
    }
    // The symbols each printed label holds, as Found gives them.
    std::vector<std::vector<std::string>> PrintedSymbols(std::size_t labels) {
        std::vector<std::vector<std::string>> out;
        const std::vector<std::string> zpl = printtest::ZplLabels(WaitForZplLabels(port_, labels));
        for (std::size_t k = 0; k < zpl.size(); ++k) {
            const std::string png = dir_ + "\\label" + std::to_string(k) + ".png";
            EXPECT_TRUE(tgtest::RenderZpl(printtest::ZplForRenderer(zpl[k]), kLabelWidth / 10.0, kLabelLength / 10.0, kDotsPerMm, png));
            out.push_back(Found(png));
        }
        return out;
    }
    // The symbol inside units (0.1 mm) of printed label k, read alone.
    std::vector<std::string> ReadAlone(std::size_t k, const RECT& units) {
        const tgtest::Pixels page = PixelsOfPng(dir_ + "\\label" + std::to_string(k) + ".png");
        const RECT r = UnitsToDots(units, kDotsPerMm);
        tgtest::Pixels part;
        part.width = r.right - r.left;
        part.height = r.bottom - r.top;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                part.rgb.push_back(x < page.width && y < page.height ? page.Rgb(x, y) : 0xFFFFFFu);
        const std::string bmp = dir_ + "\\alone" + std::to_string(k) + ".bmp";
        EXPECT_TRUE(tgtest::SaveFramed(part, 30, bmp));
        return Found(bmp);
    }
    // What the view shows, decoded.
    std::vector<std::string> ShownSymbols() {
        const tgtest::Pixels view = ViewOverPipe(service_ + "_" + topic_, kLabelWidth / 10 * kDotsPerMm,
                                                 kLabelLength / 10 * kDotsPerMm, dir_ + "\\view.dib");
        const std::string bmp = dir_ + "\\view.bmp";
        EXPECT_TRUE(tgtest::SaveFramed(view, 20, bmp));
        return Found(bmp);
    }

    std::string server_, dataIni_, dir_, port_;
    tgcmd::PipeClient* held_ = nullptr;
};

// As Found sorts them.
std::vector<std::string> Expected(const Product& p, bool qr, bool dm, bool pdf = false) {
    std::vector<std::string> out;
    if (dm) out.push_back(std::string("DataMatrix:") + p.sku);
    if (pdf) out.push_back(std::string("PDF417:") + p.name);
    if (qr) out.push_back(std::string("QRCode:") + p.url);
    return out;
}

// A typed MaxiCode's field, the size of its symbol (0.1 mm).
constexpr RECT kTypedMaxiCode{500, 200, 781, 469};

// PRINT 3 prints the three records, one a label, each symbol at its own
// record's size; a typed MaxiCode standing first keeps none of the links
// behind it from opening. The QR Code's dialog then shows its database
// settings: the column, and the record's value the column holds.
TEST_F(TagdeskSymbolDatabase, EachLabelsSymbolsCarryItsRecord) {
    Start("symdb_print");
    const std::string label = WriteLabel("SYMBOLS.LBL", [] {
        tg::KindData maxi = MaxiCodeFromPostalColumn();
        maxi.maxi.markers[1] = 127;
        std::memcpy(maxi.maxi.postalCode, "12345", 5);
        tg::AddField(kTypedMaxiCode.left, kTypedMaxiCode.top, kTypedMaxiCode.right, kTypedMaxiCode.bottom, &maxi,
                     tg::kKindMaxiCode, 0, TextBlock("Typed"), 0, 0);
        tg::KindData qr = SymbolFromColumn(tg::kKindQrCode, "URL", "URL");
        tg::AddField(40, 40, 100, 100, &qr, tg::kKindQrCode, 0, TextBlock(kStale), 0, 0);
        tg::KindData dm = SymbolFromColumn(tg::kKindDataMatrix, "SKU", "SKU");
        tg::AddField(500, 40, 560, 100, &dm, tg::kKindDataMatrix, 0, TextBlock(kStale), 0, 0);
    });
    Open(label);
    ASSERT_EQ(Pipe({"-x", "PRINT 3"}).output, "1\n");
    const std::vector<std::vector<std::string>> printed = PrintedSymbols(kCopies);
    ASSERT_EQ(printed.size(), kCopies);
    for (std::size_t k = 0; k < kCopies; ++k) {
        // The page reader may miss the MaxiCode; it is read alone.
        std::vector<std::string> got = printed[k];
        got.erase(std::remove_if(got.begin(), got.end(),
                                 [](const std::string& read) { return read.rfind("MaxiCode:", 0) == 0; }),
                  got.end());
        EXPECT_EQ(got, Expected(kProducts[k], true, true)) << k;
    }
    // The fixed MaxiCode's graphic goes to the printer with the first label
    // only; the others recall it.
    EXPECT_EQ(ReadAlone(0, kTypedMaxiCode), std::vector<std::string>{"MaxiCode:12345\x1d" "840\x1d" "001\x1d" "Typed"});

    PostMessageA(main_, WM_COMMAND, tg::kEditFieldCommand, 1);
    HWND dialog = tgui::WaitForDialogWithItem(program_.Id(), IDC_QR_INFO, kLongWait);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_SYM_DATABASE), BST_CHECKED);
    const std::string data = tgui::ItemText(dialog, IDC_SYM_DATA);
    PostMessageA(dialog, WM_COMMAND, IDC_SYM_DBSETUP, 0);
    HWND setup = tgui::WaitForDialogWithItem(program_.Id(), IDC_SDB_IS_DATA, kLongWait);
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(tgui::ItemText(setup, IDC_SYM_SOURCE_LIST), "URL");
    EXPECT_EQ(tgui::ItemText(setup, IDC_SDB_LINK), "1");
    EXPECT_EQ(IsDlgButtonChecked(setup, IDC_SDB_IS_DATA), BST_CHECKED);
    EXPECT_EQ(tgui::ItemText(setup, IDC_SDB_TEXT).rfind("https://example.com/", 0), 0u)
        << tgui::ItemText(setup, IDC_SDB_TEXT);
    tgui::Press(setup, IDCANCEL);
    ASSERT_TRUE(tgui::WaitGone(setup, kLongWait));
    EXPECT_EQ(tgui::ItemText(dialog, IDC_SYM_DATA), data);
    tgui::Press(dialog, IDCANCEL);
    ASSERT_TRUE(tgui::WaitGone(dialog, kLongWait));
}

// The button is there only while a link slot names a server.
TEST_F(TagdeskSymbolDatabase, DatabaseSetupNeedsADataLink) {
    Start("symdb_nolink");
    Open(WriteLabel("NOLINK.LBL", {}, false));
    struct Case {
        UINT command;
        int item;  // an item only that dialog has
    };
    for (const Case& c : {Case{CMD_NEW_PDF417, IDC_PDF_INFO}, Case{CMD_NEW_DATAMATRIX, IDC_DM_INFO},
                          Case{CMD_NEW_QRCODE, IDC_QR_INFO}, Case{CMD_NEW_CODABLOCK, IDC_CB_INFO}}) {
        SCOPED_TRACE(c.command);
        PostMessageA(main_, WM_COMMAND, c.command, 0);
        HWND dialog = tgui::WaitForDialogWithItem(program_.Id(), c.item, kLongWait);
        ASSERT_NE(dialog, nullptr);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_SYM_DBSETUP)));
        tgui::Press(dialog, IDCANCEL);
        ASSERT_TRUE(tgui::WaitGone(dialog, kLongWait));
    }
}

// The items of a list box or combo box of another process, read in the wide
// form, as it stores them.
std::vector<std::string> ListItems(HWND list, UINT countMsg, UINT textMsg) {
    std::vector<std::string> items;
    const int n = static_cast<int>(SendMessageA(list, countMsg, 0, 0));
    for (int i = 0; i < n; ++i) {
        wchar_t text[256] = {};
        SendMessageW(list, textMsg, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        char narrow[256] = {};
        WideCharToMultiByte(CP_ACP, 0, text, -1, narrow, sizeof narrow, nullptr, nullptr);
        items.push_back(narrow);
    }
    return items;
}

// The list of the link's columns, in the settings dialog over dialog.
HWND OpenDbSetup(DWORD pid, HWND dialog, std::vector<std::string>* columns) {
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDC_SYM_DBSETUP)));
    PostMessageA(dialog, WM_COMMAND, IDC_SYM_DBSETUP, 0);
    HWND setup = tgui::WaitForDialogWithItem(pid, IDC_SDB_IS_DATA, kLongWait);
    if (!setup) return nullptr;
    *columns = ListItems(GetDlgItem(setup, IDC_SYM_SOURCE_LIST), CB_GETCOUNT, CB_GETLBTEXT);
    return setup;
}

// OK in the settings over dialog: the column's current value is fetched
// after they close and becomes the data, from the database (the paragraph
// the value makes ends in its line break).
void AcceptDbSetup(HWND setup, HWND dialog, const std::string& value) {
    tgui::Press(setup, IDOK);
    ASSERT_TRUE(tgui::WaitGone(setup, kLongWait));
    EXPECT_TRUE(tgui::WaitForItemText(dialog, IDC_SYM_DATA, value + "\r\n", kLongWait))
        << tgui::ItemText(dialog, IDC_SYM_DATA);
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_SYM_DATABASE), BST_CHECKED);
}

// In the QR Code, Data Matrix and PDF417 dialogs of a new field, Database Setup...
// lists the server's columns; Cancel leaves the dialog as it was, OK on a
// chosen column shows its current value as the data and makes the column
// the source: the fields made so show the current record in the view and
// print each record's value.
TEST_F(TagdeskSymbolDatabase, DatabaseSetupMakesAColumnTheSymbolsSource) {
    Start("symdb_dialog");
    Open(WriteLabel("MADE.LBL", {}));
    const std::vector<std::string> all = {"NAME", "SKU", "URL", "POSTAL", "HEX"};
    struct Case {
        UINT command;
        int item;
        const char* column;
        const char* value;
    };
    for (const Case& c : {Case{CMD_NEW_QRCODE, IDC_QR_INFO, "URL", kProducts[0].url},
                          Case{CMD_NEW_DATAMATRIX, IDC_DM_INFO, "SKU", kProducts[0].sku},
                          Case{CMD_NEW_PDF417, IDC_PDF_INFO, "NAME", kProducts[0].name}}) {
        SCOPED_TRACE(c.column);
        PostMessageA(main_, WM_COMMAND, c.command, 0);
        HWND dialog = tgui::WaitForDialogWithItem(program_.Id(), c.item, kLongWait);
        ASSERT_NE(dialog, nullptr);
        tgui::SetItemText(dialog, IDC_SYM_NAME, c.column);
        tgui::SetItemText(dialog, IDC_SYM_DATA, "typed");
        std::vector<std::string> columns;
        HWND setup = OpenDbSetup(program_.Id(), dialog, &columns);
        ASSERT_NE(setup, nullptr);
        EXPECT_EQ(columns, all);
        SendMessageA(GetDlgItem(setup, IDC_SYM_SOURCE_LIST), CB_SELECTSTRING, static_cast<WPARAM>(-1),
                     reinterpret_cast<LPARAM>(c.column));
        tgui::Press(setup, IDCANCEL);
        ASSERT_TRUE(tgui::WaitGone(setup, kLongWait));
        EXPECT_EQ(tgui::ItemText(dialog, IDC_SYM_DATA), "typed");
        EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_SYM_FIXED), BST_CHECKED);

        setup = OpenDbSetup(program_.Id(), dialog, &columns);
        ASSERT_NE(setup, nullptr);
        EXPECT_EQ(columns, all);
        ASSERT_NE(SendMessageA(GetDlgItem(setup, IDC_SYM_SOURCE_LIST), CB_SELECTSTRING, static_cast<WPARAM>(-1),
                               reinterpret_cast<LPARAM>(c.column)),
                  CB_ERR);
        EXPECT_EQ(IsDlgButtonChecked(setup, IDC_SDB_IS_DATA), BST_CHECKED);
        ASSERT_NO_FATAL_FAILURE(AcceptDbSetup(setup, dialog, c.value));
        tgui::Press(dialog, IDOK);
        ASSERT_TRUE(tgui::WaitGone(dialog, kLongWait));
    }
    // The new fields stand at one spot: set apart before printing.
    ASSERT_EQ(Pipe({"-r", "SETXPOS SKU 500"}).output, "1\n");
    ASSERT_EQ(Pipe({"-r", "SETYPOS NAME 300"}).output, "1\n");
    // Redrawn, the view shows the first record the server gives again.
    ASSERT_EQ(Pipe({"-x", "REFRESH"}).output, "1\n");
    EXPECT_EQ(ShownSymbols(), Expected(kProducts[0], true, true, true));
    ASSERT_EQ(Pipe({"-x", "PRINT 3"}).output, "1\n");
    const std::vector<std::vector<std::string>> printed = PrintedSymbols(kCopies);
    ASSERT_EQ(printed.size(), kCopies);
    for (std::size_t k = 0; k < kCopies; ++k) EXPECT_EQ(printed[k], Expected(kProducts[k], true, true, true)) << k;
}

// The Codablock F field's place (0.1 mm) and its module width, as the
// printed rows are read.
constexpr int kCodablockLeft = 100, kCodablockTop = 100;

// A Codablock F made in its dialog: Database Setup... lists the server's
// columns, its Get data... opens SHOWDBDATA with every column's current
// value and Select takes one (its value into the settings' data box, its
// column into the list); OK shows the current record as the field's data.
// PRINT 3 then prints each record's symbol (its rows, read as Code 128,
// carry the record's name), and the label saved and opened again keeps the
// column as the field's source.
TEST_F(TagdeskSymbolDatabase, ACodablockFFromAColumnPrintsEachRecordAndKeepsItsSource) {
    Start("symdb_codablock");
    Open(WriteLabel("CBF.LBL", {}));
    PostMessageA(main_, WM_COMMAND, CMD_NEW_CODABLOCK, 0);
    HWND dialog = tgui::WaitForDialogWithItem(program_.Id(), IDC_CB_INFO, kLongWait);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_SYM_FIXED), BST_CHECKED);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDC_SYM_IMPORT)));
    tgui::SetItemText(dialog, IDC_SYM_NAME, "CBNAME");
    tgui::SetItemText(dialog, IDC_CB_MODULE, "2");
    std::vector<std::string> columns;
    HWND setup = OpenDbSetup(program_.Id(), dialog, &columns);
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(columns, (std::vector<std::string>{"NAME", "SKU", "URL", "POSTAL", "HEX"}));
    ASSERT_NE(SendMessageA(GetDlgItem(setup, IDC_SYM_SOURCE_LIST), CB_SELECTSTRING, static_cast<WPARAM>(-1),
                           reinterpret_cast<LPARAM>("SKU")),
              CB_ERR);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(setup, IDC_SDB_GETDATA)));
    PostMessageA(setup, WM_COMMAND, MAKEWPARAM(IDC_SDB_GETDATA, BN_CLICKED), 0);
    HWND record = tgui::WaitForDialogWithItem(program_.Id(), IDC_DBDATA_LIST, kLongWait);
    ASSERT_NE(record, nullptr);
    HWND lines = GetDlgItem(record, IDC_DBDATA_LIST);
    const Product& first = kProducts[0];
    EXPECT_EQ(ListItems(lines, LB_GETCOUNT, LB_GETTEXT),
              (std::vector<std::string>{std::string("NAME \t") + first.name, std::string("SKU \t") + first.sku,
                                        std::string("URL \t") + first.url, std::string("POSTAL \t") + first.postal,
                                        std::string("HEX \t") + first.hex}));
    // The settings' column is the line chosen at first.
    EXPECT_EQ(SendMessageA(lines, LB_GETCURSEL, 0, 0), 1);
    SendMessageA(lines, LB_SETCURSEL, 0, 0);
    tgui::Send(record, WM_COMMAND, MAKEWPARAM(IDC_DBDATA_LIST, LBN_SELCHANGE), reinterpret_cast<LPARAM>(lines));
    tgui::Press(record, IDOK);
    ASSERT_TRUE(tgui::WaitGone(record, kLongWait));
    EXPECT_EQ(tgui::ItemText(setup, IDC_SDB_TEXT), first.name);
    EXPECT_EQ(tgui::ItemText(setup, IDC_SYM_SOURCE_LIST), "NAME");
    EXPECT_EQ(IsDlgButtonChecked(setup, IDC_SDB_IS_DATA), BST_CHECKED);
    ASSERT_NO_FATAL_FAILURE(AcceptDbSetup(setup, dialog, first.name));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_SYM_IMPORT)));
    tgui::Press(dialog, IDOK);
    ASSERT_TRUE(tgui::WaitGone(dialog, kLongWait));
    ASSERT_EQ(Pipe({"-r", "SETXPOS CBNAME " + std::to_string(kCodablockLeft)}).output, "1\n");
    ASSERT_EQ(Pipe({"-r", "SETYPOS CBNAME " + std::to_string(kCodablockTop)}).output, "1\n");

    ASSERT_EQ(Pipe({"-x", "PRINT 3"}).output, "1\n");
    const std::vector<std::string> zpl = printtest::ZplLabels(WaitForZplLabels(port_, kCopies));
    ASSERT_EQ(zpl.size(), kCopies);
    std::vector<std::string> rows;
    for (std::size_t k = 0; k < kCopies; ++k) {
        rows.push_back(PrintedCodablockRows(zpl[k], kLabelWidth / 10.0, kLabelLength / 10.0, kDotsPerMm,
                                            dir_ + "\\codablock" + std::to_string(k) + ".png", kCodablockLeft,
                                            kCodablockTop));
        EXPECT_EQ(rows[k].rfind(kProducts[k].name, 0), 0u) << "label " << k << ": " << rows[k];
    }
    EXPECT_NE(rows[0], rows[1]);
    EXPECT_NE(rows[1], rows[2]);

    const std::string saved = dir_ + "\\CBFSAVED.LBL";
    ASSERT_EQ(Pipe({"-x", "SAVE 0 " + saved}).output, "1\n");
    const DWORD start = GetTickCount();
    while (GetFileAttributesA(saved.c_str()) == INVALID_FILE_ATTRIBUTES) {
        ASSERT_LT(GetTickCount() - start, static_cast<DWORD>(kLongWait)) << "the label was not saved";
        Sleep(kRemotePoll);
    }
    ASSERT_TRUE(tgtest::WaitForClosedFile(saved, kLongWait));
    tg::ResetModel();
    tg::ResetDoc();
    ASSERT_EQ(tg::ReadLabelFile(saved.c_str(), "CBFSAVED.LBL"), 1);
    const std::vector<tg::FieldRecord> table = tg::TableCopy();
    ASSERT_EQ(table.size(), 1u);
    const tg::FieldRecord& f = table[0];
    ASSERT_EQ(f.kind, tg::kKindCodablock);
    EXPECT_EQ(f.kd.codablock.marker, static_cast<std::uint16_t>(tg::kSourceDatabase));
    EXPECT_EQ(f.kd.raw[tg::kSymbolDbLink], 1);
    EXPECT_EQ(f.kd.raw[tg::kSymbolFlags] & tg::kTextInSource, tg::kTextInSource);
    EXPECT_EQ(f.kd.raw[tg::kSymbolCount], 1) << "one paragraph of the value";
    EXPECT_EQ(f.kd.raw[tg::kSymbolSkip], 0);
    EXPECT_EQ(f.kd.raw[tg::kSymbolLineLimit], 0);
    char source[64] = {};
    tg::GetFieldSourceName(tg::kKindCodablock, f.kd, source);
    EXPECT_STREQ(source, "NAME");
    EXPECT_EQ(f.kd.codablock.moduleWidth, 2);
    tg::ResetModel();
    tg::ResetDoc();

    // Opened again, its dialog shows the database source and its settings
    // the column.
    ASSERT_EQ(Pipe({"-x", "LABEL " + saved}).output, "1\n");
    for (const DWORD opened = GetTickCount();
         Pipe({"-r", "PRNSTAT", "-r", "GETLABELNAME"}).output != "READY\n" + saved + "\n";) {
        ASSERT_LT(GetTickCount() - opened, static_cast<DWORD>(kLongWait)) << "the saved label was not opened";
        Sleep(kRemotePoll);
    }
    PostMessageA(main_, WM_COMMAND, tg::kEditFieldCommand, 0);
    dialog = tgui::WaitForDialogWithItem(program_.Id(), IDC_CB_INFO, kLongWait);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_SYM_DATABASE), BST_CHECKED);
    const std::string shown = tgui::ItemText(dialog, IDC_SYM_DATA);
    EXPECT_TRUE(std::any_of(std::begin(kProducts), std::end(kProducts),
                            [&](const Product& p) { return shown == p.name; }))
        << shown;
    setup = OpenDbSetup(program_.Id(), dialog, &columns);
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(tgui::ItemText(setup, IDC_SYM_SOURCE_LIST), "NAME");
    tgui::Press(setup, IDCANCEL);
    ASSERT_TRUE(tgui::WaitGone(setup, kLongWait));
    tgui::Press(dialog, IDCANCEL);
    ASSERT_TRUE(tgui::WaitGone(dialog, kLongWait));
}

// A Codablock F from a column whose label holds a stale text takes the
// current record when the label is opened, and again after Redraw.
TEST_F(TagdeskSymbolDatabase, ACodablockFFromAColumnShowsTheCurrentRecord) {
    Start("symdb_codablock_refresh");
    const std::string label = WriteLabel("CBFSTALE.LBL", [] {
        tg::KindData kd = CodablockFromColumn("CBSKU", "SKU");
        tg::AddField(40, 40, 300, 200, &kd, tg::kKindCodablock, 0, TextBlock(kStale), 0, 0);
    });
    Open(label);
    for (const char* when : {"opened", "redrawn"}) {
        SCOPED_TRACE(when);
        if (std::string(when) == "redrawn") {
            ASSERT_EQ(Pipe({"-x", "REFRESH"}).output, "1\n");
        }
        PostMessageA(main_, WM_COMMAND, tg::kEditFieldCommand, 0);
        HWND dialog = tgui::WaitForDialogWithItem(program_.Id(), IDC_CB_INFO, kLongWait);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(tgui::ItemText(dialog, IDC_SYM_DATA), kProducts[0].sku);
        EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_SYM_DATABASE), BST_CHECKED);
        tgui::Press(dialog, IDCANCEL);
        ASSERT_TRUE(tgui::WaitGone(dialog, kLongWait));
    }
}

// On the MaxiCode page a part from the database lists the server's columns
// and shows the chosen column's current value: the postal code of a
// country without letters as digits, the message as it is.
TEST_F(TagdeskSymbolDatabase, AMaxiCodePartFromTheDatabaseShowsTheCurrentRecord) {
    Start("symdb_maxi_page");
    Open(WriteLabel("PAGE.LBL", {}));
    HWND page = nullptr;
    HWND sheet = NewMaxiCode(program_.Id(), main_, &page);
    ASSERT_NE(sheet, nullptr);
    tgui::SetItemText(page, IDC_MAXI_COUNTRY, "840");
    struct Case {
        int source, name, edit;
        int column;  // its place in the server's list
        std::string shown;
    };
    constexpr int kDatabaseSource = 2, kNameColumn = 0, kPostalColumn = 3;
    for (const Case& c : {Case{IDC_MAXI_POSTAL_SOURCE, IDC_MAXI_POSTAL_NAME, IDC_MAXI_POSTAL, kPostalColumn, "12345"},
                          Case{IDC_MAXI_MESSAGE_SOURCE, IDC_MAXI_MESSAGE_NAME, IDC_MAXI_MESSAGE, kNameColumn,
                               kProducts[0].name}}) {
        SCOPED_TRACE(c.shown);
        HWND source = GetDlgItem(page, c.source), name = GetDlgItem(page, c.name);
        SendMessageA(source, CB_SETCURSEL, kDatabaseSource, 0);
        tgui::Send(page, WM_COMMAND, MAKEWPARAM(c.source, CBN_SELCHANGE), reinterpret_cast<LPARAM>(source));
        ASSERT_EQ(SendMessageA(name, CB_GETCOUNT, 0, 0), 5);
        SendMessageA(name, CB_SETCURSEL, static_cast<WPARAM>(c.column), 0);
        tgui::Send(page, WM_COMMAND, MAKEWPARAM(c.name, CBN_SELCHANGE), reinterpret_cast<LPARAM>(name));
        EXPECT_TRUE(tgui::WaitForItemText(page, c.edit, c.shown, kLongWait)) << tgui::ItemText(page, c.edit);
    }
    tgui::Press(sheet, IDCANCEL);
    ASSERT_TRUE(tgui::WaitGone(sheet, kLongWait));
}

// A record the symbol cannot take as it is: a postal code with a blank,
// which would end the postal code inside the MaxiCode encoder's text, or a
// QR Code's hex data that is no pairs of hex digits (as a bitmap, or
// printed by Pelo's own QR Code command); or a record longer
// than the symbol holds at its settings (the column LONG's second record):
// a QR Code at level H as a bitmap, one set to print natively (Kormin has
// no QR Code command, so it goes as a bitmap too), a PDF417 that Kormin
// prints itself, a Data Matrix, and a Codablock F of more than 44 rows.
// The run prints the first label whole, then names the field and prints
// nothing more.
struct RefusedCase {
    const char* label;
    const char* field;
    std::string firstRead;  // the first label's symbol as Found gives it, up to its length
    void (*add)();
    bool longColumn = false;  // the server serves the column LONG
    bool codablock = false;   // the first label's symbol is read as Codablock F rows
    const char* command = nullptr;  // a command the first label is printed with
    // Pelo's printer model, which prints QR Code itself: the first label's
    // SRP command carries firstRead as its data.
    const char* peloModel = nullptr;
};

// Pelo's QR Code command and the end of a label it prints once.
constexpr char kSrpQrCode[] = "B2", kSrpQrType[] = ",Q,", kSrpPrintOne[] = "\r\nP1\r\n";

// A QR Code of hex data (character mode byte) from the column HEX.
void AddHexQr(const char* name, bool asBitmap) {
    tg::KindData qr = SymbolFromColumn(tg::kKindQrCode, name, "HEX");
    qr.qr.charMode = 3;
    qr.qr.hexData = 1;
    qr.qr.asBitmap = asBitmap ? 1 : 0;
    tg::AddField(40, 40, 100, 100, &qr, tg::kKindQrCode, 0, TextBlock(kStale), 0, 0);
}

constexpr std::uint8_t kQrLevelH = 3;  // the highest error correction level

void AddLongSymbol(int kind, const char* name, void (*set)(tg::KindData&)) {
    tg::KindData kd = SymbolFromColumn(kind, name, "LONG");
    if (set) set(kd);
    tg::AddField(40, 40, 100, 100, &kd, static_cast<std::uint16_t>(kind), 0, TextBlock(kStale), 0, 0);
}

// A Codablock F of ten columns whose data come from the column LONG.
void AddLongCodablock() {
    tg::KindData kd = CodablockFromColumn("LONGCB", "LONG");
    tg::AddField(kCodablockLeft, kCodablockTop, 400, 300, &kd, tg::kKindCodablock, 0, TextBlock(kStale), 0, 0);
}

const RefusedCase kRefused[] = {
    {"MAXI.LBL", "MAXI", std::string("MaxiCode:") + kProducts[0].postal + "\x1d" "840\x1d" "001\x1d",
     [] {
         tg::KindData maxi = MaxiCodeFromPostalColumn();
         tg::AddField(40, 40, 300, 300, &maxi, tg::kKindMaxiCode, 0, TextBlock("Tagmaro"), 0, 0);
     }},
    {"HEX.LBL", "HEXQR", "QRCode:ABC", [] { AddHexQr("HEXQR", true); }},
    {"NATIVEHEX.LBL", "NATIVEHEX", std::string("'") + kProducts[0].hex + "'", [] { AddHexQr("NATIVEHEX", false); },
     false, false, nullptr, "SRP770II"},
    {"LONGQR.LBL", "LONGQR", "QRCode:" + LongValue(0),
     [] { AddLongSymbol(tg::kKindQrCode, "LONGQR", [](tg::KindData& kd) { kd.qr.ecLevel = kQrLevelH; }); }, true},
    {"NATIVEQR.LBL", "NATIVEQR", "QRCode:" + LongValue(0),
     [] {
         AddLongSymbol(tg::kKindQrCode, "NATIVEQR", [](tg::KindData& kd) {
             kd.qr.ecLevel = kQrLevelH;
             kd.qr.asBitmap = 0;
         });
     },
     true},
    {"LONGPDF.LBL", "LONGPDF", "PDF417:" + LongValue(0), [] { AddLongSymbol(tg::kKindPdf417, "LONGPDF", nullptr); },
     true, false, "^B7"},
    {"LONGDM.LBL", "LONGDM", "DataMatrix:" + LongValue(0),
     [] { AddLongSymbol(tg::kKindDataMatrix, "LONGDM", nullptr); }, true},
    {"LONGCB.LBL", "LONGCB", LongValue(0), AddLongCodablock, true, true},
};

class TagdeskRefusedRecord : public TagdeskSymbolDatabase, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(TagdeskRefusedRecord, IsNamedAndEndsTheRun) {
    const RefusedCase& c = GetParam();
    Start(std::string("symdb_refused_") + c.field, c.longColumn, c.peloModel);
    Open(WriteLabel(c.label, c.add));
    // The run shows its message on the program's own thread: the request
    // may wait for it.
    std::thread print([this] { Pipe({"-x", "PRINT 3"}); });
    HWND box = tgui::WaitForDialogWithItem(program_.Id(), kMessageBoxText, kLongWait);
    if (!box) print.join();
    ASSERT_NE(box, nullptr);
    const std::string text = tgui::MessageBoxText(box);
    EXPECT_NE(text.find(c.field), std::string::npos) << text;
    tgui::Press(box, IDOK);
    print.join();
    const DWORD start = GetTickCount();
    while (Pipe({"-r", "PRNSTAT"}).output != "READY\n") {
        ASSERT_LT(GetTickCount() - start, static_cast<DWORD>(kLongWait)) << "the run did not end";
        Sleep(kRemotePoll);
    }
    if (c.peloModel) {
        // The first label's own command carries its record, and it is the
        // one label printed: the refused record reaches no label, and the
        // label it had begun is dropped, not printed again from the last.
        const std::string srp = WaitForPortText(port_, kSrpPrintOne);
        EXPECT_EQ(tgtest_app::Count(srp, kSrpPrintOne), 1) << srp;
        const std::size_t qr = srp.find(kSrpQrType);
        ASSERT_NE(qr, std::string::npos) << srp;
        EXPECT_EQ(srp.rfind(kSrpQrCode, qr), srp.rfind("\r\n", qr) + 2) << srp;
        EXPECT_EQ(srp.substr(srp.find('\'', qr), c.firstRead.size() + 2), c.firstRead + "\r\n") << srp;
        EXPECT_LT(qr, srp.find(kSrpPrintOne)) << srp;
        EXPECT_EQ(srp.find(kProducts[1].hex), std::string::npos) << srp;
        return;
    }
    const std::vector<std::string> zpl = printtest::ZplLabels(WaitForZplLabels(port_, 1));
    ASSERT_EQ(zpl.size(), 1u);
    if (c.command) {
        EXPECT_NE(zpl[0].find(c.command), std::string::npos) << zpl[0].substr(0, 400);
    }
    if (c.codablock) {
        const std::string rows = PrintedCodablockRows(zpl[0], kLabelWidth / 10.0, kLabelLength / 10.0, kDotsPerMm,
                                                      dir_ + "\\codablock0.png", kCodablockLeft, kCodablockTop);
        EXPECT_EQ(rows.rfind(c.firstRead, 0), 0u) << rows;
        return;
    }
    const std::vector<std::vector<std::string>> printed = PrintedSymbols(1);
    ASSERT_EQ(printed.size(), 1u);
    ASSERT_EQ(printed[0].size(), 1u);
    EXPECT_EQ(printed[0][0].substr(0, c.firstRead.size()), c.firstRead);
}
INSTANTIATE_TEST_SUITE_P(RecordsTheSymbolCannotTake, TagdeskRefusedRecord, ::testing::ValuesIn(kRefused),
                         [](const ::testing::TestParamInfo<RefusedCase>& i) { return std::string(i.param.field); });

}  // namespace
}  // namespace tgtest_app
