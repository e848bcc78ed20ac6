// Magnetic stripe and RFID fields fed from a database column, in Tagdesk.exe
// beside the label data server tgdata.exe over a SQLite file: PRINT 3 of
// another program writes each label's record into its stripe (the
// recording driver) or its transponder (Kormin's RFID encoder), cut to the
// room the track or transponder has; the fields' pages show the current
// record; a server that cannot be reached is named in the language file's
// own words.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "host_process.h"
#include "kormin_print.h"
#include "oracle.h"
#include "program_folder.h"
#include "remote_tagdesk.h"
#include "tg_kind_layout.h"
#include "tg_model.h"
#include "tg_shell_res.h"
#include "tg_stripe_rfid_res.h"
#include "ui_driver.h"

namespace tgtest_app {
namespace {

constexpr int kWait = 30000;
constexpr int kPoll = 100;
constexpr std::size_t kCopies = 3;
constexpr int kLabelWidth = 800, kLabelLength = 400;  // 0.1 mm
// Kormin's Philips I-Code: blocks 3 to 15 of 4 bytes; from block 3 (shown
// 4) a transponder takes 13 blocks.
constexpr int kIcodeType = 3, kIcodeFirst = 3;
constexpr std::size_t kIcodeRoom = 13 * 4;
constexpr std::size_t kTrack1Room = 79, kTrack2Room = 40;
// The recording driver writes stripes: 191 answers, 193 accepts.
constexpr char kStripeDriverAnswers[] = "191=1;193=1";

// Four products: a name for track 1 (in capitals there), digits for
// track 2, a tag for the transponder; the third's digits and tag are
// longer than any room, the fourth has no tag.
struct Product {
    std::string name, digits, tag;
};
const std::vector<Product>& Products() {
    static const std::vector<Product> products = {
        {"Hex bolt M4", "4011200296908", "TAG-0001"},
        {"Washer 4.3", "5012345678900", "TAG-0002"},
        {"Wall plug 6", std::string(45, '7'), std::string(60, 'Z')},
        {"Blank tag", "1", ""},
    };
    return products;
}

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The lines of a file holding piece, in order.
std::vector<std::string> LinesWith(const std::string& path, const std::string& piece) {
    std::vector<std::string> lines;
    const std::string text = ReadText(path);
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        if (line.find(piece) != std::string::npos) lines.push_back(line);
        at = end + 1;
    }
    return lines;
}

// The language file of a folder with some texts replaced.
void ReplaceTexts(const std::string& path, const std::vector<std::pair<int, std::string>>& texts) {
    std::string text = ReadText(path), out;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size() - 1;
        std::string line = text.substr(at, end - at + 1);
        for (const auto& t : texts)
            if (line.rfind(std::to_string(t.first) + "=", 0) == 0) line = std::to_string(t.first) + "=" + t.second + "\r\n";
        out += line;
        at = end + 1;
    }
    WriteText(path, out);
}

class TagdeskDatabaseStripes : public RemoteTagdesk {
protected:
    void TearDown() override {
        RemoteTagdesk::TearDown();
        if (!server_.empty()) cmdtest::RunClient("tgpipe.exe", {"-p", server_ + "_DATA", "-x", "QUIT"});
        if (!dataIni_.empty()) DeleteFileA(dataIni_.c_str());
    }

    // A program folder whose label.ini starts tgdata.exe on the products
    // when a link finds no server; the driver of slot 0 as given.
    void MakeFolder(const std::string& name, const std::string& driver, const std::string& params) {
        server_ = cmdtest::UniqueName("sdb");
        service_ = cmdtest::UniqueName("tgs");
        topic_ = "STR";
        const std::string db = tgtest::TempDir(server_) + "\\products.db";
        std::string rows;
        for (const Product& p : Products())
            rows += std::string(rows.empty() ? "" : ",") + "('" + p.name + "','" + p.digits + "','" + p.tag + "')";
        ASSERT_TRUE(tgtest::MakeSqliteFile(
            db, "CREATE TABLE products(NAME TEXT, DIGITS TEXT, TAG TEXT); INSERT INTO products VALUES " + rows + ";"));
        dataIni_ = "C:\\" + server_ + ".ini";
        std::ofstream(dataIni_, std::ios::binary)
            << "[tgdata]\r\nConnection=" << tgtest::SqliteConnection(db)
            << "\r\nQuery=SELECT NAME, DIGITS, TAG FROM products ORDER BY rowid\r\nService=" << server_
            << "\r\nTopic=DATA\r\n";
        FolderOptions o;
        o.driver = driver;
        o.driverParams = params;
        o.moreIni = "[DDEserver]\r\nServerName=" + service_ + "\r\nServerTopic=" + topic_ +
                    "\r\n[Database]\r\nServerProgram=" + BinDir() + "\\tgdata.exe -i " + dataIni_ + "\r\n";
        dir_ = MakeProgramFolder(name, o);
        CharUpperA(&service_[0]);
        if (driver == "KORMIN") {
            ASSERT_TRUE(CopyFileA((BinDir() + "\\LKORMIN.D32").c_str(), (dir_ + "\\LKORMIN.D32").c_str(), FALSE));
        }
        port_ = dir_ + "\\out.prn";
        label_ = dir_ + "\\FIELDS.LBL";
    }

    // The label begun in the model, its link slot (1 to 4) naming the server.
    void BeginLabel(const std::string& service, int link = 1) {
        BeginModelLabel();
        tg::ServerLinkSlot& slot = tg::Model().links.links[link - 1];
        slot = tg::ServerLinkSlot{};
        std::memcpy(slot.service, service.c_str(), std::min(service.size(), sizeof slot.service - 1));
        std::memcpy(slot.topic, "DATA", 4);
    }

    // Tagdesk started on the folder, its driver answering as given, the
    // label written then opened by LABEL.
    void StartOn(const char* answers = nullptr) {
        ASSERT_TRUE(EndModelLabel(label_, kLabelWidth, kLabelLength));
        if (answers) SetEnvironmentVariableA("TAGMARO_TESTDRV_ANSWERS", answers);
        StartAndWaitForPipe(dir_);
        if (answers) SetEnvironmentVariableA("TAGMARO_TESTDRV_ANSWERS", nullptr);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(Pipe({"-x", "LABEL " + label_}).output, "1\n");
        const DWORD start = GetTickCount();
        while (Pipe({"-r", "PRNSTAT", "-r", "GETLABELNAME"}).output != "READY\n" + label_ + "\n") {
            ASSERT_LT(GetTickCount() - start, static_cast<DWORD>(kWait)) << "the label was not opened";
            Sleep(kPoll);
        }
    }

    // Another program's PRINT of that many labels; the recording driver's
    // stripe writes once it holds them all (or the wait is over).
    std::vector<std::string> PrintStripes(std::size_t labels) {
        const std::string log = dir_ + "\\driver.log";
        DeleteFileA(log.c_str());
        std::vector<std::string> writes;
        EXPECT_EQ(Pipe({"-x", "PRINT " + std::to_string(labels)}).output, "1\n");
        for (int waited = 0; waited < kWait && writes.size() < labels; waited += kPoll) {
            Sleep(kPoll);
            writes = LinesWith(log, "code=193");
        }
        EXPECT_EQ(writes.size(), labels) << ReadText(log);
        return writes;
    }
    HWND OpenNew(int command, int control) {
        PostMessageA(main_, WM_COMMAND, command, 0);
        return tgui::WaitForSheetPage(program_.Id(), control, kWait);
    }
    // Chooses the database as a source and types a column into its name
    // box, each announced as the operator's (posted: a message box may
    // answer it).
    void ChooseColumn(HWND page, int sourceId, int nameId, const std::string& column) {
        HWND source = GetDlgItem(page, sourceId), name = GetDlgItem(page, nameId);
        tgui::Send(source, CB_SETCURSEL, 2, 0);
        tgui::Send(page, WM_COMMAND, MAKEWPARAM(sourceId, CBN_SELCHANGE), reinterpret_cast<LPARAM>(source));
        tgui::SetItemText(page, nameId, column);
        PostMessageA(page, WM_COMMAND, MAKEWPARAM(nameId, CBN_EDITCHANGE), reinterpret_cast<LPARAM>(name));
    }
    void Tick(HWND page, int id) {
        if (IsDlgButtonChecked(page, id) != BST_CHECKED) tgui::Send(GetDlgItem(page, id), BM_CLICK, 0, 0);
    }
    void Cancel(HWND page) {
        HWND sheet = GetParent(page);
        PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
        EXPECT_TRUE(tgui::WaitGone(sheet, kWait));
    }

    std::string server_, dataIni_, dir_, port_, label_;
};

// A stripe whose tracks 1 and 2 come from the columns NAME and DIGITS over
// link byte 0, track 3 fixed.
void AddDatabaseStripe() {
    tg::KindData kd{};
    std::memcpy(kd.common.name, "STRIPE", 6);
    tg::MagstripeKindData& s = kd.stripe;
    for (int t = 0; t < 3; ++t) s.trackOn[t] = 1;
    s.formats[0] = s.formats[1] = 1;
    s.markers[0] = s.markers[1] = 0;
    s.markers[2] = tg::kMarkerNoSource;
    std::memcpy(s.track1, "NAME", 4);
    std::memcpy(s.track2, "DIGITS", 6);
    tg::AddField(40, 40, 740, 200, &kd, tg::kKindMagstripe, 0, 0, 0, 0);
    tg::FieldRecord* t = tg::FieldTableLock(tg::Model().table);
    ASSERT_NE(t, nullptr);
    tg::FieldRecord& r = t[tg::Model().lastAdded];
    const bool stored = tg::SetMagstripeTrack(r, "STALE", 1) && tg::SetMagstripeTrack(r, "0000", 2) &&
                        tg::SetMagstripeTrack(r, "777", 3);
    tg::FieldTableUnlock(tg::Model().table);
    ASSERT_TRUE(stored);
}

// An RFID field on an I-Code from its first block, its data from the
// column TAG over that link byte.
void AddDatabaseRfid(std::uint8_t linkByte) {
    tg::KindData kd{};
    std::memcpy(kd.common.name, "TAG", 3);
    tg::RfidKindData& k = kd.rfid;
    k.marker = '#';
    std::memcpy(k.source, "TAG", 3);
    kd.raw[tg::kRfidDbLink] = linkByte;
    k.byte46 = 1;
    k.transponder = kIcodeType;
    k.startBlock = kIcodeFirst;
    HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 8);
    ASSERT_NE(data, nullptr);
    std::memcpy(GlobalLock(data), "STALE", 6);
    GlobalUnlock(data);
    tg::AddField(100, 100, 180, 240, &kd, tg::kKindRfid, 0, tg::KeyFromGlobal(data), 0, 0);
}

// Each stripe write of a job holds its record's name (in capitals) on
// track 1 and its digits on track 2, each cut to its room, and track 3 as
// given.
void ExpectStripeRecords(const std::vector<std::string>& writes, const std::string& track3) {
    ASSERT_EQ(writes.size(), kCopies);
    for (std::size_t k = 0; k < kCopies; ++k) {
        const Product& p = Products()[k];
        const std::string track1 = Upper(p.name).substr(0, kTrack1Room);
        const std::string track2 = p.digits.substr(0, kTrack2Room);
        EXPECT_NE(writes[k].find("track1=1,1,0,\"" + track1 + "\""), std::string::npos) << writes[k];
        EXPECT_NE(writes[k].find("track2=1,1,0,\"" + track2 + "\""), std::string::npos) << writes[k];
        EXPECT_NE(writes[k].find(track3), std::string::npos) << writes[k];
    }
}

// PRINT 3 hands the driver each record's name (in capitals) and digits on
// tracks 1 and 2 and the fixed track 3; the third record's digits are cut
// to track 2's room.
TEST_F(TagdeskDatabaseStripes, EachLabelsStripeCarriesItsRecord) {
    MakeFolder("stripe_db_print", "TESTORD", "");
    ASSERT_FALSE(HasFatalFailure());
    BeginLabel(server_);
    AddDatabaseStripe();
    ASSERT_FALSE(HasFatalFailure());
    StartOn(kStripeDriverAnswers);
    ASSERT_FALSE(HasFatalFailure());
    ExpectStripeRecords(PrintStripes(kCopies), "track3=1,0,0,\"777\"");
}

// The port file once it holds every label of the job; each label's format
// writes its record's tag there, byte for byte, cut to the 13 blocks of 4
// bytes from the start block; the record without a tag writes none.
void ExpectEachTransponder(const std::string& port) {
    const std::size_t labels = Products().size();
    std::string zpl = ReadText(port);
    for (int waited = 0; waited < kWait && static_cast<std::size_t>(Count(zpl, "^PQ")) < labels; waited += kPoll) {
        Sleep(kPoll);
        zpl = ReadText(port);
    }
    tgtest::WaitForClosedFile(port, kWait);
    zpl = ReadText(port);
    std::vector<std::string> formats;
    for (const auto& f : printtest::ZplFormats(zpl)) {
        const std::string one = zpl.substr(f.first, f.second - f.first);
        if (one.find("^PQ") != std::string::npos) formats.push_back(one);
    }
    ASSERT_EQ(formats.size(), labels) << zpl;
    for (std::size_t k = 0; k < labels; ++k) {
        const std::string tag = Products()[k].tag.substr(0, kIcodeRoom);
        if (tag.empty()) {
            EXPECT_EQ(formats[k].find("^RS"), std::string::npos) << k << ": " << formats[k];
            continue;
        }
        EXPECT_NE(formats[k].find("^RS3\r\n^WT4,0,0,0,0^FD" + tag + "^FS\r\n"), std::string::npos)
            << k << ": " << formats[k];
        EXPECT_EQ(formats[k].find("STALE"), std::string::npos) << formats[k];
    }
}

// Four labels in the first print of this Tagdesk through Kormin's RFID
// encoder, another program's PRINT 4 over link byte 0 (link 1) or the
// operator's Print through the set-up dialog over link 2: each transponder
// takes its record, and no word of a field left out comes with the print.
struct RfidRun {
    const char* name;
    bool remote;
    std::uint8_t linkByte;
};
void PrintTo(const RfidRun& r, std::ostream* os) { *os << r.name; }
class TagdeskDatabaseRfidPrint : public TagdeskDatabaseStripes, public ::testing::WithParamInterface<RfidRun> {};

TEST_P(TagdeskDatabaseRfidPrint, EachLabelsTransponderCarriesItsRecordThroughKormin) {
    const RfidRun& run = GetParam();
    const bool remote = run.remote;
    MakeFolder(std::string("rfid_db_") + run.name, "KORMIN", "R402");
    ASSERT_FALSE(HasFatalFailure());
    BeginLabel(server_, run.linkByte == 0 ? 1 : run.linkByte);
    AddDatabaseRfid(run.linkByte);
    ASSERT_FALSE(HasFatalFailure());
    StartOn();
    ASSERT_FALSE(HasFatalFailure());
    DeleteFileA(port_.c_str());
    if (remote) {
        ASSERT_EQ(Pipe({"-x", "PRINT " + std::to_string(Products().size())}).output, "1\n");
    } else {
        PostMessageA(main_, WM_COMMAND, CMD_PRINT, 0);
        HWND setup = tgui::WaitForDialogWithItem(program_.Id(), IDC_PS_PRINTERS, kWait);
        ASSERT_NE(setup, nullptr);
        tgui::SetItemText(setup, IDC_PS_COPIES, std::to_string(Products().size()));
        tgui::Press(setup, IDOK);
    }
    ExpectEachTransponder(port_);
    EXPECT_TRUE(tgui::TopWindows(program_.Id(), "#32770").empty()) << "a message came with the print";
}
INSTANTIATE_TEST_SUITE_P(RemoteAndOperator, TagdeskDatabaseRfidPrint,
                         ::testing::Values(RfidRun{"remote", true, 0}, RfidRun{"operator", false, 2}));

// The stripe's page shows a track's column as the current record has it,
// in capitals and cut to the track's room; the stripe made so prints each
// record.
TEST_F(TagdeskDatabaseStripes, TheStripePageShowsTheCurrentRecordOfAColumn) {
    MakeFolder("stripe_db_page", "TESTORD", "");
    ASSERT_FALSE(HasFatalFailure());
    BeginLabel(server_);
    StartOn(kStripeDriverAnswers);
    ASSERT_FALSE(HasFatalFailure());
    HWND page = OpenNew(CMD_NEW_MAGSTRIPE, IDC_MAG_TEXT1);
    ASSERT_NE(page, nullptr) << "Field > Magnetic stripe opened no sheet";
    struct Track {
        int enabled, source, name, text;
        const char* column;
        std::string shown;
    };
    const Track tracks[] = {
        {IDC_MAG_ENABLED1, IDC_MAG_SOURCE1, IDC_MAG_NAME1, IDC_MAG_TEXT1, "NAME", Upper(Products()[0].name)},
        {IDC_MAG_ENABLED2, IDC_MAG_SOURCE2, IDC_MAG_NAME2, IDC_MAG_TEXT2, "DIGITS", Products()[0].digits},
    };
    for (const Track& t : tracks) {
        Tick(page, t.enabled);
        ChooseColumn(page, t.source, t.name, t.column);
        EXPECT_TRUE(tgui::WaitForItemText(page, t.text, t.shown, kWait))
            << t.column << ": " << tgui::ItemText(page, t.text);
    }
    // Made so, the stripe prints each record.
    HWND sheet = GetParent(page);
    PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
    ASSERT_TRUE(tgui::WaitGone(sheet, kWait)) << "the page refused its tracks";
    ExpectStripeRecords(PrintStripes(kCopies), "track3=0,");
}

// The RFID page shows the column's current value, cut to what the
// transponder takes from the start block.
TEST_F(TagdeskDatabaseStripes, TheRfidPageShowsTheCurrentRecordCutToTheTransponder) {
    // The products with the long tag first.
    MakeFolder("rfid_db_page", "KORMIN", "R402");
    ASSERT_FALSE(HasFatalFailure());
    const std::string db = tgtest::TempDir(server_) + "\\products.db";
    const std::string longTag = Products()[2].tag;
    ASSERT_TRUE(tgtest::MakeSqliteFile(db, "CREATE TABLE products(NAME TEXT, DIGITS TEXT, TAG TEXT); "
                                           "INSERT INTO products VALUES ('Long','1','" + longTag + "');"));
    BeginLabel(server_);
    StartOn();
    ASSERT_FALSE(HasFatalFailure());
    HWND page = OpenNew(CMD_NEW_RFID, IDC_RFID_DATA);
    ASSERT_NE(page, nullptr) << "Field > RFID opened no sheet";
    HWND types = GetDlgItem(page, IDC_RFID_TYPE);
    tgui::Send(types, CB_SETCURSEL, kIcodeType, 0);
    tgui::Send(page, WM_COMMAND, MAKEWPARAM(IDC_RFID_TYPE, CBN_SELCHANGE), reinterpret_cast<LPARAM>(types));
    ASSERT_EQ(tgui::ItemText(page, IDC_RFID_START), "4");
    ChooseColumn(page, IDC_RFID_SOURCE, IDC_RFID_NAME, "TAG");
    EXPECT_TRUE(tgui::WaitForItemText(page, IDC_RFID_DATA, longTag.substr(0, kIcodeRoom), kWait))
        << tgui::ItemText(page, IDC_RFID_DATA);
    Cancel(page);
}

// A track over a quoted literal and a field shows both on its page and
// prints both.
TEST_F(TagdeskDatabaseStripes, AStripeTrackJoiningALiteralAndAFieldShowsAndPrintsBoth) {
    MakeFolder("stripe_literal", "TESTORD", "");
    ASSERT_FALSE(HasFatalFailure());
    server_.clear();  // none is started
    BeginLabel(server_);
    tg::KindData number = printtest::PrinterText("NUMBER", "4711");
    tg::AddField(20, 300, 250, 340, &number, tg::kKindText, 0, 0, 0, 0);
    tg::KindData kd{};
    std::memcpy(kd.common.name, "STRIPE", 6);
    kd.stripe.trackOn[0] = kd.stripe.formats[0] = 1;
    kd.stripe.markers[0] = tg::kMarkerTrackRefers;
    kd.stripe.markers[1] = kd.stripe.markers[2] = tg::kMarkerNoSource;
    std::strcpy(kd.stripe.track1, "\"ID \"+NUMBER");
    // Its block as the page leaves it, holding the text of an older label.
    std::uint32_t block = 0;
    ASSERT_TRUE(tg::SetMagstripeTrackBlock(block, "OLD", 1));
    tg::AddField(40, 40, 740, 200, &kd, tg::kKindMagstripe, 0, block, 0, 0);
    StartOn(kStripeDriverAnswers);
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<std::string> writes = PrintStripes(1);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_NE(writes[0].find("track1=1,1,0,\"ID 4711\""), std::string::npos) << writes[0];

    HWND page = OpenNew(CMD_NEW_MAGSTRIPE, IDC_MAG_TEXT1);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(tgui::ItemText(page, IDC_MAG_TEXT1), "ID 4711");
    tgui::SetItemText(page, IDC_MAG_NAME1, "\"LOT \"+NUMBER");
    tgui::Send(page, WM_COMMAND, MAKEWPARAM(IDC_MAG_NAME1, CBN_EDITCHANGE),
               reinterpret_cast<LPARAM>(GetDlgItem(page, IDC_MAG_NAME1)));
    EXPECT_EQ(tgui::ItemText(page, IDC_MAG_TEXT1), "LOT 4711");
    Cancel(page);
}

// A server that cannot be reached is named by the language file's texts
// 200 and 203, however long they are.
TEST_F(TagdeskDatabaseStripes, AnUnreachableServerIsNamedInTheLanguageFilesWords) {
    MakeFolder("stripe_db_unreachable", "TESTORD", "");
    ASSERT_FALSE(HasFatalFailure());
    server_.clear();  // none is started
    const std::string notReached =
        "No label data server answered on link one; start it, or check the service and topic of the label";
    const std::string caption = "Label data server links of this label: the database server did not answer";
    ASSERT_GT(notReached.size(), 72u);
    ASSERT_GT(caption.size(), 72u);
    ReplaceTexts(dir_ + "\\eng.lng", {{200, notReached}, {203, caption}});
    // No program starts a server, and nobody serves the slot's names.
    WritePrivateProfileStringA("Database", "ServerProgram", "", (dir_ + "\\label.ini").c_str());
    BeginLabel(cmdtest::UniqueName("none"));
    StartOn(kStripeDriverAnswers);
    ASSERT_FALSE(HasFatalFailure());
    HWND page = OpenNew(CMD_NEW_MAGSTRIPE, IDC_MAG_TEXT1);
    ASSERT_NE(page, nullptr);
    Tick(page, IDC_MAG_ENABLED1);
    tgui::SetItemText(page, IDC_MAG_TEXT1, "KEPT");
    ChooseColumn(page, IDC_MAG_SOURCE1, IDC_MAG_NAME1, "NAME");
    HWND box = tgui::WaitForMessageBox(program_.Id(), caption, kWait);
    ASSERT_NE(box, nullptr) << "no message named the unreachable server";
    EXPECT_EQ(tgui::MessageBoxText(box), notReached);
    tgui::Press(box, IDOK);
    EXPECT_TRUE(tgui::WaitGone(box, kWait));
    EXPECT_EQ(tgui::ItemText(page, IDC_MAG_TEXT1), "KEPT") << "the track lost its text";
    Cancel(page);
}

}  // namespace
}  // namespace tgtest_app
