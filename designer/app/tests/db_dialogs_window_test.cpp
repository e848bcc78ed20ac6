// Tagdesk.exe's field dialogs with a real label data server: tgdata.exe
// serves a SQLite file the test makes. Choosing a database source lists the server's columns, a
// picked column shows the current record's value, SHOWDBDATA lists the
// whole record (an empty value as one blank), the multi-line database
// set-up names a column whose value is the text, and a picture's column
// gives its file name, and the view shows that picture in its own aspect.
// Without a server the operator is asked first.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "host_process.h"
#include "oracle.h"
#include "pixels.h"
#include "program_folder.h"
#include "tg_common.h"
#include "tg_db_dialogs_res.h"
#include "tg_label_doc.h"
#include "tg_model.h"
#include "tg_router.h"
#include "tg_shell_res.h"
#include "ui_driver.h"

namespace tgtest_app {
namespace {

constexpr int kLongWait = 30000;
constexpr char kMainClass[] = "Tagmaro32";
constexpr char kTopic[] = "DATA";
// The data-source section's controls, shared by the field dialogs.
constexpr int kSourceFixed = 32, kSourceOther = 34, kSourceDatabase = 35;
constexpr int kName = 1451, kMask = 1460, kData = 1461, kSourceList = 1570, kGetData = 1573, kDecimals = 1584;
constexpr int kDbSetup = 1569, kPictureFile = 2105, kPointSize = 1466;
constexpr std::uint16_t kLabelWidth = 1000, kLabelLength = 600;

// The first record of the server's table; URL is empty.
constexpr char kFirstName[] = "Hex bolt M4", kFirstSku[] = "HB-4", kFirstPicture[] = "bolt.bmp";
const std::vector<std::string> kColumns = {"NAME", "SKU", "URL", "PRICE", "PICTURE"};

std::string Slot(const char* text, std::size_t size) { return std::string(text, strnlen(text, size)); }
std::string NameOf(const tg::FieldRecord& r) { return Slot(r.kd.common.name, sizeof r.kd.common.name); }

// An item of another process's list, through the wide messages (the only
// ones that cross processes whole here), as its ANSI text.
std::string ListText(HWND list, int at, UINT lengthMsg, UINT textMsg) {
    const LRESULT n = SendMessageW(list, lengthMsg, static_cast<WPARAM>(at), 0);
    if (n < 0 || n > 1000) return {};
    std::wstring text(static_cast<std::size_t>(n) + 1, L'\0');
    SendMessageW(list, textMsg, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text.data()));
    text.resize(wcslen(text.c_str()));
    std::string out(text.size() * 2 + 1, '\0');
    const int written = WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), out.data(),
                                            static_cast<int>(out.size()), nullptr, nullptr);
    out.resize(written > 0 ? static_cast<std::size_t>(written) : 0);
    return out;
}

std::string ComboItem(HWND combo, int at) { return ListText(combo, at, CB_GETLBTEXTLEN, CB_GETLBTEXT); }

std::vector<std::string> ComboItems(HWND combo) {
    std::vector<std::string> items;
    const LRESULT n = SendMessageA(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) items.push_back(ComboItem(combo, static_cast<int>(i)));
    return items;
}

std::vector<std::string> ListLines(HWND list) {
    std::vector<std::string> lines;
    const LRESULT n = SendMessageA(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) lines.push_back(ListText(list, static_cast<int>(i), LB_GETTEXTLEN, LB_GETTEXT));
    return lines;
}

constexpr int kLink = 1572;
constexpr int kListTries = 5;
constexpr int kListSettle = 10000;

// Waits until the dialog's source list holds every column of the server,
// in order; its items then. The server steps through its names once per
// name request, and a request the link asks twice skips a name: a short
// list is listed again by giving the link number anew (which refills it).
std::vector<std::string> WaitForColumns(HWND dialog, int list = 1570) {
    HWND combo = GetDlgItem(dialog, list);
    for (int attempt = 0; attempt < kListTries; ++attempt) {
        if (attempt) tgui::SetItemText(dialog, kLink, "1");
        for (int waited = 0; waited < kListSettle; waited += 100) {
            if (SendMessageA(combo, CB_GETCOUNT, 0, 0) == static_cast<LRESULT>(kColumns.size())) break;
            Sleep(100);
        }
        if (ComboItems(combo) == kColumns) break;
    }
    return ComboItems(combo);
}

// Posted, so that the test goes on while the dialog asks the server.
void PostClick(HWND dialog, int id) { PostMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

// The operator picks a column of the source list.
void PickColumn(HWND dialog, const std::string& column) {
    HWND list = GetDlgItem(dialog, kSourceList);
    SendMessageA(list, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(column.c_str()));
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(kSourceList, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
}

class TagdeskDbDialogs : public ::testing::Test {
protected:
    // A label of the fields add makes, its link 1 naming a server of its
    // own, open in Tagdesk, which starts the server on the first link.
    void Start(const std::string& name, void (*add)(), bool withServer = true) {
        service_ = cmdtest::UniqueName("dbd");
        dir_ = MakeProgramFolder(name, FolderOptions{});
        label_ = dir_ + "\\DB.LBL";
        if (withServer) StartServerConfig();
        ASSERT_TRUE(WriteLabel(add));
        ASSERT_TRUE(tgui::Start(program_, dir_ + "\\Tagdesk.exe", "\"" + label_ + "\" -E", dir_));
        main_ = tgui::WaitForWindow(program_.Id(), kMainClass, "", kLongWait);
        ASSERT_NE(main_, nullptr);
    }
    void TearDown() override {
        if (main_) {
            PostMessageA(main_, WM_CLOSE, 0, 0);
            program_.Wait(kLongWait);
        }
        if (!dataIni_.empty()) {
            cmdtest::RunClient("tgpipe.exe", {"-p", service_ + "_" + kTopic, "-w", "2000", "-x", "QUIT"});
            server_.Wait(kLongWait);
            DeleteFileA(dataIni_.c_str());
        }
    }

    void StartServerConfig() {
        const std::string db = dir_ + "\\products.db";
        ASSERT_TRUE(tgtest::MakeSqliteFile(
            db, "CREATE TABLE products(NAME TEXT, SKU TEXT, URL TEXT, PRICE TEXT, PICTURE TEXT);"
                "INSERT INTO products VALUES ('" + std::string(kFirstName) + "','" + kFirstSku + "','','0.10','" +
                    kFirstPicture + "'),('Wing nut M6','WN-6','http://example.org/wn6','0.25','nut.bmp');"));
        dataIni_ = "C:\\" + service_ + ".ini";
        std::ofstream(dataIni_, std::ios::binary)
            << "[tgdata]\r\nConnection=" << tgtest::SqliteConnection(db)
            << "\r\nQuery=SELECT NAME, SKU, URL, PRICE, PICTURE FROM products ORDER BY rowid\r\nService=" << service_
            << "\r\nTopic=" << kTopic << "\r\n";
        WritePrivateProfileStringA("Database", "ServerProgram", (BinDir() + "\\tgdata.exe -i " + dataIni_).c_str(),
                                   (dir_ + "\\label.ini").c_str());
        // The server runs and answers before Tagdesk asks it: a server still
        // starting may lose a column of the first listing.
        ASSERT_TRUE(tgui::Start(server_, BinDir() + "\\tgdata.exe", "-i " + dataIni_, dir_));
        bool answering = false;
        for (int waited = 0; waited < kLongWait && !answering; waited += 100) {
            answering = cmdtest::RunClient("tgpipe.exe", {"-p", service_ + "_" + kTopic, "-r", "__1Name"}).output ==
                        "NAME\n";
            if (!answering) Sleep(100);
        }
        ASSERT_TRUE(answering) << "the data server did not answer";
    }

    bool WriteLabel(void (*add)()) {
        tg::ResetModel();
        tg::ResetDoc();
        tg::UndoInit();
        tg::ResetLinkDefaults();
        tg::NewLabel();
        tg::ServerLinkSlot& slot = tg::Model().links.links[0];
        slot = tg::ServerLinkSlot{};
        std::memcpy(slot.service, service_.c_str(), std::min(service_.size(), sizeof slot.service - 1));
        std::memcpy(slot.topic, kTopic, std::strlen(kTopic));
        tg::Model().settings.width = kLabelWidth;
        tg::Model().settings.height = kLabelLength;
        if (add) add();
        const bool written = tg::WriteLabelFileLocked(label_.c_str(), tg::kSaveNew) == 1;
        tg::UndoFree();
        tg::ResetModel();
        tg::ResetDoc();
        return written;
    }

    HWND Dialog(int item) { return tgui::WaitForDialogWithItem(program_.Id(), item, kLongWait); }
    // The dialog of a new field of that command, its name typed.
    HWND NewFieldDialog(int command, const char* name) {
        PostMessageA(main_, WM_COMMAND, static_cast<WPARAM>(command), 0);
        HWND dialog = Dialog(kData);
        if (dialog) tgui::SetItemText(dialog, kName, name);
        return dialog;
    }

    // The database source chosen in a field dialog: its columns, once listed.
    std::vector<std::string> ChooseDatabase(HWND dialog) {
        PostClick(dialog, kSourceDatabase);
        return WaitForColumns(dialog);
    }

    // OK, Save and the program's end: the saved label's fields.
    std::vector<tg::FieldRecord> OkSaveAndClose(HWND dialog) {
        tgui::Press(dialog, IDOK);
        if (!tgui::WaitGone(dialog, kLongWait)) return {};
        tgtest::SetWriteTimeBack(label_);
        WIN32_FILE_ATTRIBUTE_DATA before{}, now{};
        GetFileAttributesExA(label_.c_str(), GetFileExInfoStandard, &before);
        PostMessageA(main_, WM_COMMAND, CMD_SAVE, 0);
        bool saved = false;
        for (int waited = 0; waited < kLongWait && !saved; waited += 100) {
            Sleep(100);
            saved = GetFileAttributesExA(label_.c_str(), GetFileExInfoStandard, &now) &&
                    CompareFileTime(&now.ftLastWriteTime, &before.ftLastWriteTime) != 0;
        }
        if (!saved || !tgtest::WaitForClosedFile(label_, kLongWait)) return {};
        PostMessageA(main_, WM_CLOSE, 0, 0);
        if (program_.Wait(kLongWait) != 0) return {};
        main_ = nullptr;
        return UsedFieldsOf(label_);
    }

    const tg::FieldRecord* Find(const std::vector<tg::FieldRecord>& fields, const char* name) {
        for (const tg::FieldRecord& f : fields)
            if (NameOf(f) == name) return &f;
        return nullptr;
    }

    std::string service_, dir_, label_, dataIni_;
    tgui::Process program_, server_;
    HWND main_ = nullptr;
};

void AddFixedText() {
    tg::KindData kd = WindowsFontText("T1", "OLD");
    tg::AddField(50, 50, 400, 150, &kd, tg::kKindText, 0, 0, 0, 0);
}

void AddMultiLine() {
    tg::KindData kd = WindowsFontMultiText("M1");
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 2);
    std::memcpy(GlobalLock(block), "x", 2);
    GlobalUnlock(block);
    tg::AddField(50, 200, 400, 300, &kd, tg::kKindMultiText, 0, tg::KeyFromGlobal(block), 0, 0);
}

TEST_F(TagdeskDbDialogs, ATextFromTheDatabaseListsTheColumnsAndShowsTheRecord) {
    Start("dbd_text", AddFixedText);
    HWND dialog = NewFieldDialog(CMD_NEW_TEXT, "DB1");
    ASSERT_NE(dialog, nullptr);
    tgui::SetItemText(dialog, kMask, "XXXX");
    EXPECT_EQ(ChooseDatabase(dialog), kColumns);
    EXPECT_EQ(tgui::ItemText(dialog, kMask), "") << "a database value fills no mask";
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, kGetData)));

    PickColumn(dialog, "NAME");
    EXPECT_TRUE(tgui::WaitForItemText(dialog, kData, kFirstName, kLongWait)) << tgui::ItemText(dialog, kData);

    // The whole record: an empty value is one blank in the data.
    PostClick(dialog, kGetData);
    HWND record = Dialog(IDC_DBDATA_LIST);
    ASSERT_NE(record, nullptr);
    HWND list = GetDlgItem(record, IDC_DBDATA_LIST);
    const std::vector<std::string> lines = ListLines(list);
    ASSERT_EQ(lines.size(), kColumns.size());
    EXPECT_EQ(lines[0], std::string("NAME \t") + kFirstName);
    EXPECT_EQ(lines[1], std::string("SKU \t") + kFirstSku);
    EXPECT_EQ(lines[2], "URL \t");
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 0) << "the current source's line";
    SendMessageA(list, LB_SETCURSEL, 2, 0);
    tgui::Press(record, IDOK);
    ASSERT_TRUE(tgui::WaitGone(record, kLongWait));
    EXPECT_TRUE(tgui::WaitForItemText(dialog, kData, " "));
    EXPECT_EQ(tgui::ItemText(dialog, kSourceList), "URL");

    PickColumn(dialog, "SKU");
    EXPECT_TRUE(tgui::WaitForItemText(dialog, kData, kFirstSku, kLongWait));
    const std::vector<tg::FieldRecord> fields = OkSaveAndClose(dialog);
    const tg::FieldRecord* made = Find(fields, "DB1");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->kd.text.marker, '#');
    EXPECT_EQ(made->kd.text.dbLink, 1);
    char source[128] = {};
    tg::GetFieldSourceName(tg::kKindText, made->kd, source);
    EXPECT_STREQ(source, "SKU");
    EXPECT_EQ(Slot(made->kd.text.value, sizeof made->kd.text.value), kFirstSku);
}

// A decimals entry above 15 reads 15 at once and is stored so.
TEST_F(TagdeskDbDialogs, DecimalsAboveFifteenAreStoredAsFifteen) {
    Start("dbd_decimals", AddFixedText, false);
    HWND dialog = NewFieldDialog(CMD_NEW_TEXT, "L1");
    ASSERT_NE(dialog, nullptr);
    SendMessageA(GetDlgItem(dialog, kSourceOther), BM_CLICK, 0, 0);
    HWND list = GetDlgItem(dialog, kSourceList);
    ASSERT_NE(SendMessageA(list, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("T1")), CB_ERR);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(kSourceList, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    tgui::SetItemText(dialog, kDecimals, "20");
    EXPECT_TRUE(tgui::WaitForItemText(dialog, kDecimals, "15"));
    const std::vector<tg::FieldRecord> fields = OkSaveAndClose(dialog);
    const tg::FieldRecord* made = Find(fields, "L1");
    ASSERT_NE(made, nullptr);
    char source[128] = {};
    tg::GetFieldSourceName(tg::kKindText, made->kd, source);
    EXPECT_STREQ(source, "T1:15");
}

// Without a server the operator is asked; No goes back to a fixed value.
TEST_F(TagdeskDbDialogs, WithoutAServerNoGoesBackToAFixedValue) {
    Start("dbd_noserver", AddFixedText, false);
    HWND dialog = NewFieldDialog(CMD_NEW_TEXT, "N1");
    ASSERT_NE(dialog, nullptr);
    PostClick(dialog, kSourceDatabase);
    HWND box = tgui::WaitForDialogWithItem(program_.Id(), 0xFFFF, kLongWait);
    ASSERT_NE(box, nullptr) << "no question";
    EXPECT_NE(GetDlgItem(box, IDNO), nullptr);
    tgui::Press(box, IDNO);
    ASSERT_TRUE(tgui::WaitGone(box, kLongWait));
    for (int waited = 0; waited < kLongWait && IsDlgButtonChecked(dialog, kSourceFixed) != BST_CHECKED; waited += 100)
        Sleep(100);
    EXPECT_EQ(IsDlgButtonChecked(dialog, kSourceFixed), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dialog, kSourceDatabase), BST_UNCHECKED);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, kGetData)));
    tgui::Press(dialog, IDCANCEL);
    EXPECT_TRUE(tgui::WaitGone(dialog, kLongWait));
}

TEST_F(TagdeskDbDialogs, ABarcodeFromTheDatabaseTakesAColumnAndItsGetDataButton) {
    Start("dbd_barcode", AddFixedText);
    HWND dialog = NewFieldDialog(CMD_NEW_BARCODE, "B1");
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, kGetData))) << "a fixed value has no record";
    EXPECT_EQ(ChooseDatabase(dialog), kColumns);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, kGetData)));
    PickColumn(dialog, "SKU");
    EXPECT_TRUE(tgui::WaitForItemText(dialog, kData, kFirstSku, kLongWait)) << tgui::ItemText(dialog, kData);
    PostClick(dialog, kGetData);
    HWND record = Dialog(IDC_DBDATA_LIST);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(SendDlgItemMessageA(record, IDC_DBDATA_LIST, LB_GETCURSEL, 0, 0), 1) << "SKU's line";
    tgui::Press(record, IDCANCEL);
    ASSERT_TRUE(tgui::WaitGone(record, kLongWait));
    const std::vector<tg::FieldRecord> fields = OkSaveAndClose(dialog);
    const tg::FieldRecord* made = Find(fields, "B1");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->kind, tg::kKindBarcode);
    EXPECT_EQ(made->kd.barcode.marker, '#');
    char source[128] = {};
    tg::GetFieldSourceName(tg::kKindBarcode, made->kd, source);
    EXPECT_STREQ(source, "SKU");
}

// The multi-line database set-up: the column's value is the text itself,
// picked through the record dialog into the set-up's text box.
TEST_F(TagdeskDbDialogs, AMultiLineTextTakesItsTextFromAColumnThroughTheDatabaseSetup) {
    Start("dbd_multi", AddMultiLine);
    PostMessageA(main_, WM_COMMAND, tg::kEditFieldCommand, 0);
    HWND dialog = Dialog(kDbSetup);
    ASSERT_NE(dialog, nullptr);
    PostClick(dialog, kSourceDatabase);
    for (int waited = 0; waited < kLongWait && !IsWindowEnabled(GetDlgItem(dialog, kDbSetup)); waited += 100) Sleep(100);
    ASSERT_TRUE(IsWindowEnabled(GetDlgItem(dialog, kDbSetup)));
    PostClick(dialog, kDbSetup);
    HWND setup = Dialog(IDC_DBM_TEXTINSOURCE);
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(WaitForColumns(setup, IDC_DBM_SOURCELIST), kColumns);
    EXPECT_EQ(tgui::ItemText(setup, IDC_DBM_COUNT), "1") << "a paragraph count of 0 shows as 1";
    EXPECT_EQ(tgui::ItemText(setup, IDC_DBM_LINK), "1");
    SendDlgItemMessageA(setup, IDC_DBM_SOURCELIST, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                        reinterpret_cast<LPARAM>("PRICE"));
    // A database text of a multi-line field is its value unless told otherwise.
    EXPECT_EQ(IsDlgButtonChecked(setup, IDC_DBM_TEXTINSOURCE), BST_CHECKED);
    // The line limit switches the whole paragraph and 250 characters on.
    SendMessageA(GetDlgItem(setup, IDC_DBM_LINELIMIT), BM_CLICK, 0, 0);
    EXPECT_EQ(tgui::ItemText(setup, IDC_DBM_LENGTH), "250");
    EXPECT_EQ(IsDlgButtonChecked(setup, IDC_DBM_WHOLEPARAGRAPH), BST_CHECKED);
    SendMessageA(GetDlgItem(setup, IDC_DBM_LINELIMIT), BM_CLICK, 0, 0);
    EXPECT_EQ(tgui::ItemText(setup, IDC_DBM_LENGTH), "0");

    PostClick(setup, IDC_DBM_GETDATA);
    HWND record = Dialog(IDC_DBDATA_LIST);
    ASSERT_NE(record, nullptr);
    HWND list = GetDlgItem(record, IDC_DBDATA_LIST);
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 3) << "PRICE's line";
    SendMessageA(list, LB_SETCURSEL, 0, 0);
    tgui::Press(record, IDOK);
    ASSERT_TRUE(tgui::WaitGone(record, kLongWait));
    EXPECT_TRUE(tgui::WaitForItemText(setup, IDC_DBM_FILE, kFirstName));
    EXPECT_EQ(tgui::ItemText(setup, IDC_DBM_SOURCELIST), "NAME");
    // An empty column name keeps the set-up open.
    tgui::SetItemText(setup, IDC_DBM_SOURCELIST, "");
    tgui::Click(setup, IDOK);
    EXPECT_FALSE(tgui::WaitGone(setup, 1000)) << "an empty column was taken";
    tgui::SetItemText(setup, IDC_DBM_SOURCELIST, "NAME");
    tgui::Press(setup, IDOK);
    ASSERT_TRUE(tgui::WaitGone(setup, kLongWait));
    EXPECT_TRUE(tgui::WaitForItemText(dialog, kData, kFirstName, kLongWait)) << tgui::ItemText(dialog, kData);

    const std::vector<tg::FieldRecord> fields = OkSaveAndClose(dialog);
    const tg::FieldRecord* m = Find(fields, "M1");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->kd.multi.marker, '#');
    EXPECT_EQ(m->kd.raw[14] & 0x10, 0x10) << "the value is the text";
    EXPECT_EQ(m->kd.raw[51], 1) << "link 1";
    EXPECT_EQ(m->kd.raw[74], 1) << "one paragraph";
    char source[128] = {};
    tg::GetFieldSourceName(tg::kKindMultiText, m->kd, source);
    EXPECT_STREQ(source, "NAME");
}

// A picture from the database: its column holds the file name.
TEST_F(TagdeskDbDialogs, APictureFromTheDatabaseShowsTheFileNameOfItsColumn) {
    Start("dbd_picture", AddFixedText);
    PostMessageA(main_, WM_COMMAND, CMD_NEW_PICTURE, 0);
    HWND dialog = Dialog(kPictureFile);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(ChooseDatabase(dialog), kColumns);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, kGetData)));
    PickColumn(dialog, "PICTURE");
    EXPECT_TRUE(tgui::WaitForItemText(dialog, kPictureFile, kFirstPicture, kLongWait))
        << tgui::ItemText(dialog, kPictureFile);
    PostClick(dialog, kGetData);
    HWND record = Dialog(IDC_DBDATA_LIST);
    ASSERT_NE(record, nullptr);
    SendDlgItemMessageA(record, IDC_DBDATA_LIST, LB_SETCURSEL, 1, 0);
    tgui::Press(record, IDOK);
    ASSERT_TRUE(tgui::WaitGone(record, kLongWait));
    EXPECT_TRUE(tgui::WaitForItemText(dialog, kPictureFile, kFirstSku));
    tgui::Press(dialog, IDCANCEL);
    EXPECT_TRUE(tgui::WaitGone(dialog, kLongWait));
}

// PIC, a picture field of 200 x 100 units whose file the column PICTURE
// names.
constexpr RECT kDbPicture{100, 100, 300, 200};
void AddDatabasePicture() {
    tg::KindData kd{};
    std::memcpy(kd.common.name, "PIC", 3);
    kd.picture.marker = static_cast<std::uint16_t>(tg::kSourceDatabase);
    kd.picture.dbLink = 1;
    tg::SetFieldSourceName(tg::kKindBitmap, kd, "PICTURE", 0);
    HBITMAP white = tgtest::CreateWhiteDib(40, 20);
    tg::AddField(kDbPicture.left, kDbPicture.top, kDbPicture.right, kDbPicture.bottom, &kd, tg::kKindBitmap, 0,
                 tg::HandleToSlot(white), 0, 0);
}

// The record's picture, black and four times as wide as tall, is shown in
// its own aspect in the field of twice its height: a white band of a
// quarter above it, and below.
TEST_F(TagdeskDbDialogs, ADatabasePictureIsShownInItsOwnAspect) {
    Start("dbd_picture_aspect", AddDatabasePicture);
    ASSERT_TRUE(tgtest::SavePixels(40, 10, [](int, int) { return true; }, dir_ + "\\" + kFirstPicture));
    SetWindowPos(main_, HWND_TOPMOST, 0, 0, 900, 600, SWP_SHOWWINDOW);
    tgui::Send(main_, WM_COMMAND, CMD_REDRAW, 0);
    auto px = [](int units) { return tgtest::RealSizePixels(units); };
    const RECT above{px(kDbPicture.left) + 3, px(kDbPicture.top) + 3, px(kDbPicture.right) - 3, px(kDbPicture.top + 20)};
    const RECT below{px(kDbPicture.left) + 3, px(kDbPicture.bottom - 20), px(kDbPicture.right) - 3,
                     px(kDbPicture.bottom) - 3};
    const RECT middle{px(kDbPicture.left) + 3, px(kDbPicture.top + 30), px(kDbPicture.right) - 3,
                      px(kDbPicture.bottom - 30)};
    const int middleArea = (middle.right - middle.left) * (middle.bottom - middle.top);
    const tgui::Pixels shown = tgui::SettledPixels(
        main_, [this] { return tgui::CaptureClient(main_); },
        [&](const tgui::Pixels& p) { return tgui::DarkIn(p, middle) > middleArea * 9 / 10; }, kLongWait);
    EXPECT_GT(tgui::DarkIn(shown, middle), middleArea * 9 / 10) << "the picture";
    EXPECT_EQ(tgui::DarkIn(shown, above), 0) << "the band above it";
    EXPECT_EQ(tgui::DarkIn(shown, below), 0) << "the band below it";
    if (HasFailure()) tgui::SavePixels(shown, tgtest::TempDir("dbd_picture_aspect") + "\\shown.bmp");
}

// A text in points above a multi-line text, both Windows-font fields.
void AddPointTextAndMultiLine() {
    tg::KindData kd = WindowsFontText("T1", "OLD");
    kd.text.flags = 0x08;  // its size in points
    tg::AddField(50, 50, 400, 150, &kd, tg::kKindText, 0, 0, 0, 0);
    AddMultiLine();
}

// A point size given in the dialog of the focused text goes to the other
// selected text too: a multi-line text is measured again with it and
// takes the new size.
TEST_F(TagdeskDbDialogs, APointSizeCarriedToASelectedMultiLineTextResizesIt) {
    Start("dbd_carried", AddPointTextAndMultiLine, false);
    RECT client{};
    GetClientRect(main_, &client);
    // Every field in a rubber band from the view's corner; the pointer
    // waits at the band's end, so that a move of its own draws the same band.
    POINT end{client.right - 2, client.bottom - 2};
    POINT screen = end;
    ClientToScreen(main_, &screen);
    SetCursorPos(screen.x, screen.y);
    tgui::Mouse(main_, WM_LBUTTONDOWN, POINT{1, 1});
    tgui::Mouse(main_, WM_MOUSEMOVE, end);
    tgui::Mouse(main_, WM_LBUTTONUP, end);
    PostMessageA(main_, WM_COMMAND, CMD_EDIT_FIELD, 0);
    HWND dialog = Dialog(kData);
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(tgui::ItemText(dialog, kName), "T1") << "the focused field";
    tgui::SetItemText(dialog, kPointSize, "36");
    const std::vector<tg::FieldRecord> fields = OkSaveAndClose(dialog);
    const tg::FieldRecord* t = Find(fields, "T1");
    const tg::FieldRecord* m = Find(fields, "M1");
    ASSERT_NE(t, nullptr);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->kd.multi.heightSize, t->kd.text.heightSize) << "the point size was carried";
    // 36 points are about 127 label units; the old box was 100 high.
    EXPECT_GT(m->bottom - m->top, 110) << "measured with the new size";
    EXPECT_EQ(m->left, 50);
    EXPECT_EQ(m->top, 200);
}

}  // namespace
}  // namespace tgtest_app
