// The whole-label refresh over the model's own table: values built from
// other fields, formulas, counters, date macros, database values, paragraph
// files and symbols, in table order and in one pass.
#include <gtest/gtest.h>

#include "oracle.h"
#include "refresh_fixture.h"
#include "test_env.h"
#include "tg_driver_contract.h"
#include "tg_kind_layout.h"
#include "tg_paragraphs.h"

using namespace tg;
using tgrtest::RefreshTest;

namespace {

// Replaces an existing file and writes exactly the given bytes: line ends stay as the caller wrote
// them and no zero is added.
void WriteFileText(const std::string& path, const std::string& text) {
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD n = 0;
    WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &n, nullptr);
    CloseHandle(f);
}

// Works on its own copy, so it can wrap a call of Text inside an Add.
KindData Masked(KindData kd, const char* mask) {
    std::strcpy(kd.text.mask, mask);
    return kd;
}

// With flags 0 the database value names a paragraph file; with kTextInSource the value is the
// paragraph text itself. The name is not cut here as it is in Text, so it has to fit its member.
KindData MultiText(const char* name, const char* source, std::uint8_t flags = 0) {
    KindData kd{};
    std::memcpy(kd.common.name, name, std::strlen(name));
    kd.multi.marker = kSourceDatabase;
    kd.multi.alignment = 1561;
    kd.multi.style = kStylePlain;
    kd.multi.widthSize = 0x4000 + 20;
    kd.multi.heightSize = 0x4000 + 30;
    kd.raw[kMultiFlags] = flags;
    kd.raw[kMultiDbLink] = 1;
    kd.raw[kMultiAnsi] = 1;
    SetFieldSourceName(kKindMultiText, kd, source, 1);
    return kd;
}

// Everything that the records hold, with long data as its text.
struct Snapshot {
    std::vector<std::string> kinds, texts;
    // The four rectangle members are taken as one run of bytes from left onward, so they must stay
    // next to each other in the record. Long data is compared by its text, because the key in the
    // record may change when a refresh stores the same text in a new block.
    explicit Snapshot(const std::vector<FieldRecord>& recs) {
        for (const FieldRecord& r : recs) {
            std::string bytes(reinterpret_cast<const char*>(&r.kd), sizeof r.kd);
            bytes.append(reinterpret_cast<const char*>(&r.left), 4 * sizeof r.left);
            kinds.push_back(bytes);
            texts.push_back(r.kind == kKindMultiText ? FieldTextBlock(r.longData) : "");
        }
    }
    bool operator==(const Snapshot& o) const { return kinds == o.kinds && texts == o.texts; }
};

class WholeLabel : public RefreshTest {
protected:
    tgvtest::DateEnv dates{"refresh_label"};
    // A fixed moment makes the date macros repeatable; the year 2024 is the part the tests see.
    FixedClock clock{LocalDateTime{2024, 3, 5, 2, 14, 7, 9}};
    void SetUp() override {
        RefreshTest::SetUp();
        SetClock(&clock);
    }
    void TearDown() override {
        SetClock(nullptr);
        RefreshTest::TearDown();
    }
};

TEST_F(WholeLabel, RefreshesEveryKindOfSourceInOnePass) {
    const std::string dir = tgtest::TempDir("refresh_label_files");
    // Blank lines separate the paragraphs, so the file holds three: A1 with A2, then B1, then C1.
    WriteFileText(dir + "\\NOTES.TXT", "A1\r\nA2\r\n\r\nB1\r\n\r\nC1");
    const int price = Add(kKindText, Text("PRICE", "12,50"));
    // The stored 1 differs from the 4 that the link will give, so a total worked out too early
    // would show 12,50.
    const int qty = Add(kKindText, Text("QTY", "1", '#', "QTYCOL"));
    const int total = Add(kKindText, Masked(Text("TOTAL", "", '"', "(PRICE*QTY):2"), "*****"));
    // A counter with the quote marker takes its value from the field named after the &, so its own
    // "0000" has to vanish.
    KindData follower = Masked(Text("&TOTAL", "0000"), "^^^^^");
    follower.text.marker = '"';
    const int count = Add(kKindCounterText, follower);
    const int lot = Add(kKindText, Text("LOT", "<<dYYYY>>"));
    const int stamp = Add(kKindText, Masked(Text("STAMP", "", '"', "LOT"), "*********"));
    KindData notes = MultiText("NOTES", "NOTESCOL");
    // One paragraph skipped and one taken leaves B1 alone.
    notes.raw[kMultiSkip] = 1;
    notes.raw[kMultiCount] = 1;
    const int para = Add(kKindMultiText, notes, RECT{10, 100, 500, 400});
    links.Set("QTYCOL", "4");
    links.Set("NOTESCOL", dir + "\\NOTES");
    // Cleared after the fields were added, so the check below speaks of the refresh alone.
    Model().labelChanged = false;

    RefreshBeforeDisplay();

    EXPECT_EQ(Value(price), "12,50");
    EXPECT_EQ(Value(qty), "4");
    // 12,50 times 4 with two decimals; the comma of the source is kept in the result.
    EXPECT_EQ(Value(total), "50,00") << "recalculated after the database value came";
    EXPECT_EQ(Value(count), "50000") << "the counter follows TOTAL through its mask";
    EXPECT_EQ(Value(lot), "<<dYYYY>>") << "date macros stay in the value";
    EXPECT_EQ(Value(stamp), "<<dYYYY>>");
    // The value holds nine characters and would measure 90 unexpanded; the four digits of the year
    // measure 40.
    EXPECT_EQ(Record(stamp).right - Record(stamp).left, 40) << "measured with its date expanded: 2024";
    EXPECT_EQ(Record(count).right - Record(count).left, 50);
    EXPECT_EQ(LongText(para), "B1\r\n");
    FieldRecord p = Record(para);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p.kd.raw + kMultiFileName)), "NOTES");
    // One more than the four bytes of "B1" and its line end.
    EXPECT_EQ(GetU16LE(p.kd.raw + kMultiDataLength), 5);
    // Two characters at 10 each and a single line of height 30; the field was added 400 wide and
    // 300 high.
    EXPECT_EQ(p.right - p.left, 20);
    EXPECT_EQ(p.bottom - p.top, 30);
    EXPECT_EQ(links.requests, (std::vector<std::string>{"1:QTYCOL", "1:NOTESCOL"})) << "table order";
    EXPECT_FALSE(Model().labelChanged) << "a forced refresh keeps the label-changed flag";
    EXPECT_EQ(Model().lockNesting, 0);
    EXPECT_TRUE(shell.boxes.empty());
    EXPECT_EQ(Refresh().passes, 1);

    // Running the refresh on its own result must give the same records, or each redraw would move
    // or alter the label a little further.
    const Snapshot first(TableCopy());
    RefreshBeforeDisplay();
    EXPECT_TRUE(Snapshot(TableCopy()) == first) << "a second refresh with nothing changed changes nothing";
}

TEST_F(WholeLabel, ACallDuringAPassBeepsAndChangesNothing) {
    Add(kKindText, Text("COL", "old", '#', "C"));
    links.Set("C", "new");
    // Set by hand to stand for a refresh that is called again from inside a running pass.
    Refresh().inProgress = true;
    RefreshVariableFields(1);
    EXPECT_EQ(shell.beeps, 1);
    EXPECT_EQ(Value(0), "old");
    // The call turns back before the links are opened, so the running pass keeps its record
    // position.
    EXPECT_EQ(links.opened, 0);
}

TEST_F(WholeLabel, AFieldNamingItselfIsNeverRecomputed) {
    const int self = Add(kKindText, Masked(Text("SELF", "abc", '"', "SELF"), "***"));
    KindData bar{};
    std::memcpy(bar.common.name, "BAR", 3);
    bar.barcode.marker = '"';
    std::strcpy(bar.barcode.value, "xyz");
    std::strcpy(bar.barcode.mask, "***");
    // Written in small letters while the field is BAR: a field has to recognise its own name
    // whatever the case.
    SetFieldSourceName(kKindBarcode, bar, "bar", 1);
    const int b = Add(kKindBarcode, bar);
    RefreshVariableFields(1);
    EXPECT_EQ(Value(self), "abc");
    EXPECT_EQ(Value(b), "xyz");
}

TEST_F(WholeLabel, OnlyALeftAlignedFreeTextFollowsItsDatabaseValue) {
    const int left = Add(kKindText, Text("L", "", '#', "V"));
    // The same source and the same rectangle as the first field; only the alignment differs, and
    // in the third field only the size flag.
    KindData right = Text("R", "", '#', "V");
    right.text.alignment = 1563;
    const int r = Add(kKindText, right);
    KindData fixed = Text("F", "", '#', "V");
    fixed.text.flags = kTextFixedSize;
    const int f = Add(kKindText, fixed);
    links.Set("V", "twelve chars");
    RefreshVariableFields(1);
    // Twelve characters at 10 each.
    EXPECT_EQ(Record(left).right - Record(left).left, 120);
    EXPECT_EQ(Record(r).right - Record(r).left, 100) << "a right-aligned field keeps its rectangle";
    EXPECT_EQ(Record(f).right - Record(f).left, 100) << "a fixed-size field keeps its rectangle";
    // Keeping the rectangle does not keep the value: the text is still replaced.
    EXPECT_EQ(Value(r), "twelve chars");
}

TEST_F(WholeLabel, AFailedFetchIsShownAndTheFieldLeftAsItWas) {
    SetLinkSlot(1, "QBX", "LABELS");
    // The fake has no item GONE and answers end of data, so the message names the item twice: once
    // in the link's address and once as the name given to the box.
    const int i = Add(kKindText, Text("COL", "kept", '#', "GONE"));
    RefreshVariableFields(1);
    EXPECT_EQ(Value(i), "kept");
    ASSERT_EQ(shell.boxes.size(), 1u);
    EXPECT_EQ(shell.boxes[0].text, "<text 202> \"QBX\" (QBX:LABELS>GONE)(GONE)");
}

TEST_F(WholeLabel, TheOneRedrawValueReachesItsField) {
    // The field has no source name here, so its own name is the item that gets asked for.
    const int i = Add(kKindText, Text(kDbFakeItem, "before", '#'));
    Refresh().fakeDbValue = "for one redraw";
    RefreshVariableFields(0);
    EXPECT_EQ(Value(i), "for one redraw");
    EXPECT_TRUE(links.requests.empty());
}

TEST_F(WholeLabel, Utf8DatabaseTextsTakeTheirFontsCodePage) {
    KindData kd = Text("U", "", '#', "NAME");
    kd.text.attributes = kTextUtf8;
    const int i = Add(kKindText, kd);
    links.Set("NAME", "M\xC3\xBCller");
    RefreshVariableFields(1);
    // The two bytes C3 BC become the single byte FC, the same letter in the Western Windows code
    // page.
    EXPECT_EQ(Value(i), "M\xFCller");
}

// The file name of a picture from a database is resolved as for pictures
// set from outside: inside the picture and label directories only.
TEST_F(WholeLabel, APictureNameFromADatabaseStaysInsideThePictureDirectories) {
    const std::string dir = tgtest::TempDir("refresh_pictures");
    // Two bytes are enough, because the fake print engine hands out its own bitmap and does not
    // read the file; the test is about the name.
    WriteFileText(dir + "\\LOGO.BMP", "BM");
    Model().graphicDirectory = dir;
    Model().labelDirectory = dir;
    KindData kd{};
    std::memcpy(kd.common.name, "PIC", 3);
    kd.picture.marker = kSourceDatabase;
    kd.picture.dbLink = 1;
    SetFieldSourceName(kKindBitmap, kd, "PICCOL", 1);
    const int i = Add(kKindBitmap, kd);
    print.picture = CreateBitmap(8, 8, 1, 1, nullptr);
    // A step up, a drive path, a server path, and a path that enters a directory and then climbs
    // out further than it went in. None may reach the picture loader.
    for (const char* refused : {"..\\secret", "C:\\windows\\win.ini", "\\\\server\\share\\x.bmp", "sub\\..\\..\\x"}) {
        links.Set("PICCOL", refused);
        RefreshVariableFields(1);
        EXPECT_TRUE(print.pictures.empty()) << refused;
    }
    // One problem is told for each refused name, and the field is left without a picture.
    EXPECT_EQ(shell.problems.size(), 4u);
    EXPECT_EQ(Record(i).longData, 0u);
    links.Set("PICCOL", "logo");
    RefreshVariableFields(1);
    ASSERT_EQ(print.pictures.size(), 1u);
    // The missing extension is added, while the name keeps the small letters of the database
    // value.
    EXPECT_EQ(print.pictures[0], dir + "\\logo.BMP");
    FieldRecord r = Record(i);
    EXPECT_EQ(r.longData, HandleToSlot(print.picture));
    EXPECT_STREQ(r.kd.picture.fileName, "logo.BMP");
}

TEST_F(WholeLabel, ALineSpacingSetsTheHeightOfAMultiLineText) {
    KindData kd = MultiText("M", "TEXT", kTextInSource);
    kd.raw[kMultiLinePitch] = 40;
    const int i = Add(kKindMultiText, kd);
    links.Set("TEXT", "one\r\ntwo\r\nthree");
    RefreshVariableFields(1);
    // Three lines at a pitch of 40 make 2 x 40 = 80, and the last line adds its own height of 30.
    EXPECT_EQ(Record(i).bottom - Record(i).top, 80 + 30) << "pitch x (lines - 1) + the height of A";
    EXPECT_EQ(Record(i).right - Record(i).left, 50);
    EXPECT_EQ(Record(i).kd.raw[kMultiFileName], 0) << "the value was the text: no file name";
    links.Set("TEXT", "single");
    RefreshVariableFields(1);
    // With one line the pitch drops out, 0 x 40 + 30, so the field shrinks back from 110.
    EXPECT_EQ(Record(i).bottom - Record(i).top, 30);
}

// A paragraph text that does not fit its block is cut at a line and the
// refresh tells it; nothing is written past an end.
TEST_F(WholeLabel, AParagraphTextThatDoesNotFitIsCutAndTold) {
    const int i = Add(kKindMultiText, MultiText("M", "TEXT", kTextInSource));
    // Lines ended by LF alone grow by their CR: the value fits the link's
    // buffer, its paragraph text does not fit the block.
    std::string big, whole;
    // Each line has a single digit, so it is 2 bytes long at the link and 3 bytes in the block:
    // 32000 bytes become 48000.
    for (int n = 0; n < 16000; ++n) {
        big += std::to_string(n % 10) + "\n";
        whole += std::to_string(n % 10) + "\r\n";
    }
    // A value over the link's limit would be cut by the request already, and the test would no
    // longer reach the cut at the block.
    ASSERT_LT(big.size(), static_cast<std::size_t>(kDbTextMax));
    links.Set("TEXT", big);
    RefreshVariableFields(1);
    ASSERT_EQ(shell.problems.size(), 1u);
    EXPECT_NE(shell.problems[0].find("cut"), std::string::npos);
    const std::string text = LongText(i);
    EXPECT_LE(text.size(), kParagraphBlockMax);
    // The lower bound makes sure that the cut drops only what does not fit and not a larger part
    // of the text.
    EXPECT_GT(text.size(), kParagraphBlockMax - 10);
    EXPECT_EQ(whole.compare(0, text.size(), text), 0) << "a prefix of whole lines";
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
}

TEST_F(WholeLabel, ALinkedBarcodeLosesTheDecimalPointWhenItsSourceSaysSo) {
    Add(kKindText, Text("PRICE", "1.50"));
    KindData bar{};
    std::memcpy(bar.common.name, "BAR", 3);
    bar.barcode.marker = '"';
    bar.barcode.barType = 101;
    std::strcpy(bar.barcode.mask, "***");
    // The source name carries two settings behind the field's name; with this pair "1.50" arrives
    // as "150", which fills the mask of three.
    SetFieldSourceName(kKindBarcode, bar, "PRICE:2:0", 1);
    const int b = Add(kKindBarcode, bar);
    RefreshVariableFields(1);
    EXPECT_EQ(Value(b), "150");
    EXPECT_EQ(print.Count(DQ_FIELD_VARIABLE), 0) << "no counter among the named fields";
}

TEST_F(WholeLabel, ALinkedFieldNamingACounterTellsTheDriver) {
    KindData counter = Text("CNT", "0007");
    const int c = Add(kKindCounterText, counter);
    // The text is linked to the counter by name. That makes the difference to the barcode over
    // PRICE, for which no such query is sent.
    const int t = Add(kKindText, Masked(Text("SHOW", "", '"', "CNT"), "****"));
    RefreshVariableFields(1);
    EXPECT_EQ(Value(t), "0007");
    EXPECT_EQ(print.Count(DQ_FIELD_VARIABLE), 1);
    EXPECT_EQ(print.Count(DQ_SET_COUNTER_FIELD), 1) << "a Windows-font text sends its rectangle";
    EXPECT_EQ(print.Count(DQ_BEGIN_FIELD), 1);
    (void)c;
}

// Symbols whose size the symbol fields know: a fake that makes every symbol
// 7 units per data character square.
struct SquareSymbols : NoProgramSymbolFields {
    std::vector<std::string> tracks;
    // The record is not looked at, only the data, line end included: "12345" with CR and LF counts
    // seven characters and gives 49 by 49.
    bool SymbolSize(const FieldRecord&, const std::string& data, SIZE& size) override {
        size = SIZE{7 * static_cast<LONG>(data.size()), 7 * static_cast<LONG>(data.size())};
        return true;
    }
    void SetMagstripeTrack(std::uint32_t& block, const std::string& text, int track) override {
        tracks.push_back(std::to_string(track) + ":" + text);
        // Only a record without a block gets a new one, so a track set twice does not leave the
        // first block behind.
        if (!block) block = NewBlock();
    }
    static std::uint32_t NewBlock() {
        return KeyFromGlobal(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 455));
    }
};

TEST_F(WholeLabel, ADatabaseSymbolKeepsItsWidthInThePassAndTakesItWhenPrinted) {
    SquareSymbols symbols;
    SetSymbolFields(&symbols);
    KindData dm{};
    std::memcpy(dm.common.name, "DM", 2);
    PutU16LE(dm.raw + kSymbolMarker, kSourceDatabase);
    dm.raw[kSymbolFlags] = kTextInSource;
    // Link 2 instead of the usual 1, so the request recorded below shows that the field's own link
    // byte is used.
    dm.raw[kSymbolDbLink] = 2;
    dm.raw[kSymbolAnsi] = 1;
    SetFieldSourceName(kKindDataMatrix, dm, "DATA", 1);
    const int i = Add(kKindDataMatrix, dm, RECT{0, 0, 300, 300});
    links.Set("DATA", "ABCDEFGH");
    RefreshVariableFields(1);
    EXPECT_EQ(LongText(i), "ABCDEFGH\r\n");
    EXPECT_EQ(Record(i).right - Record(i).left, 300) << "the pass keeps the width";
    // Eight characters and the added line end make ten, times 7. The height follows the symbol in
    // the pass although the width does not.
    EXPECT_EQ(Record(i).bottom - Record(i).top, 70);
    EXPECT_EQ(links.requests.back(), "2:DATA");
    RECT out{};
    ASSERT_EQ(RefreshDataMatrixFromDb(nullptr, i, 1, 5, 6, &out), 1);
    EXPECT_EQ(Record(i).right - Record(i).left, 70) << "the print run's refresher takes the symbol's width";
    EXPECT_EQ(out.left, 5) << "label units without a driver, offset";
    // The offset 5 plus the new width of 70.
    EXPECT_EQ(out.right, 75);
    EXPECT_EQ(print.Count(DQ_SET_COUNTER_FIELD), 1);
    links.items["DATA"] = {kDbEndOfData, ""};
    // At the end of the data the refresher answers 0, where it answered 1 for a record it could
    // place.
    EXPECT_EQ(RefreshDataMatrixFromDb(nullptr, i, 1, 0, 0, &out), 0);
}

TEST_F(WholeLabel, ASymbolBuiltFromOtherFieldsTakesTheExpandedTemplate) {
    SquareSymbols symbols;
    SetSymbolFields(&symbols);
    Add(kKindText, Text("BATCH", "B17"));
    KindData qr{};
    std::memcpy(qr.common.name, "QR", 2);
    PutU16LE(qr.raw + kSymbolMarker, '"');
    // The expression lies in a global block and the record carries only its key. Once the field is
    // added, the block goes with it: the count in TearDown fails if the reset does not free it.
    const std::uint32_t expression = KeyFromGlobal(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 64));
    std::strcpy(static_cast<char*>(GlobalLock(GlobalFromKey(expression))), "\"Lot+Batch: \"+BATCH");
    GlobalUnlock(GlobalFromKey(expression));
    qr.qr.expression = expression;
    const int i = Add(kKindQrCode, qr, RECT{0, 0, 20, 20});
    RefreshVariableFields(1);
    // Eleven characters of the literal and three of BATCH make 14. Unlike a text from a database,
    // this one gets no line end, so the width is 7 x 14 = 98.
    EXPECT_EQ(LongText(i), "Lot+Batch: B17") << "a + inside a literal belongs to it";
    EXPECT_EQ(Record(i).right - Record(i).left, 7 * 14);
    EXPECT_EQ(GetU16LE(Record(i).kd.raw + kSymbolDataLength), 14);
}

TEST_F(WholeLabel, AnRfidFieldTakesItsDataAndKeepsItsRectangle) {
    KindData kd{};
    std::memcpy(kd.common.name, "TAG", 3);
    kd.rfid.marker = kSourceDatabase;
    kd.raw[kRfidDbLink] = 1;
    SetFieldSourceName(kKindRfid, kd, "EPC", 1);
    const int i = Add(kKindRfid, kd, RECT{0, 0, 50, 50});
    links.Set("EPC", "3034257BF7194E4000001A85");
    RefreshVariableFields(1);
    EXPECT_EQ(LongText(i), "3034257BF7194E4000001A85");
    // The length is that of the 24 characters alone, without a line end or a final zero.
    EXPECT_EQ(GetU16LE(Record(i).kd.raw + kRfidDataLength), 24);
    EXPECT_EQ(Record(i).right, 50);
    links.Set("EPC", "");
    RefreshVariableFields(1);
    // Here an empty value differs from an empty stripe track, which does lose its data.
    EXPECT_EQ(LongText(i), "3034257BF7194E4000001A85") << "an empty value leaves the field";
}

TEST_F(WholeLabel, StripeTracksFromADatabaseThatComeBackEmptyLoseTheirBlock) {
    SquareSymbols symbols;
    SetSymbolFields(&symbols);
    KindData kd{};
    std::memcpy(kd.common.name, "MAG", 3);
    kd.stripe.trackOn[0] = kd.stripe.trackOn[1] = kd.stripe.trackOn[2] = 1;
    kd.stripe.markers[0] = 1;                  // link 1
    kd.stripe.markers[1] = 0x81;               // a database source made fixed
    kd.stripe.markers[2] = kMarkerNoSource;
    std::strcpy(kd.stripe.track1, "T1");
    std::strcpy(kd.stripe.track2, "T2");
    // The field starts with a block, so the 0 checked after the first pass means that the refresh
    // took it away.
    const int i = Add(kKindMagstripe, kd, RECT{0, 0, 10, 10}, SquareSymbols::NewBlock());
    links.Set("T1", "");
    RefreshVariableFields(1);
    EXPECT_EQ(links.requests, std::vector<std::string>{"1:T1"}) << "fixed tracks are not fetched";
    EXPECT_EQ(Record(i).longData, 0u);
    links.Set("T1", "%B123^");
    // The block is gone by now, so a later record with data has to bring a new one.
    RefreshVariableFields(1);
    EXPECT_EQ(symbols.tracks.back(), "1:%B123^");
    EXPECT_NE(Record(i).longData, 0u);
}

// A record longer than the symbol takes is cut to the kind's room, and the
// print run's refresher gives the field the whole size of its new symbol.
TEST_F(WholeLabel, ADatabaseSymbolTakesAtMostItsRoomAndItsWholeSizeWhenPrinted) {
    SquareSymbols symbols;
    SetSymbolFields(&symbols);
    using Refresher = int (*)(char*, int, int, int, int, RECT*);
    struct Case {
        int kind;
        std::size_t room;
        Refresher refresh;
    };
    // Each kind is paired with its own room and its own refresher; all three read marker, flags
    // and link at the same places in the record, so one loop can fill them.
    const Case cases[] = {{kKindPdf417, kPdf417DataRoom, RefreshPdf417FromDb},
                          {kKindDataMatrix, kDataMatrixDataRoom, RefreshDataMatrixFromDb},
                          {kKindQrCode, kQrCodeDataRoom, RefreshQrCodeFromDb}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        KindData kd{};
        std::memcpy(kd.common.name, "SYM", 3);
        PutU16LE(kd.raw + kSymbolMarker, kSourceDatabase);
        kd.raw[kSymbolFlags] = kTextInSource;
        kd.raw[kSymbolDbLink] = 1;
        SetFieldSourceName(c.kind, kd, "LONG", 1);
        const int i = Add(c.kind, kd, RECT{0, 0, 30, 30});
        // A hundred characters too many for each kind, so the cut is reached whatever the room is.
        links.Set("LONG", std::string(c.room + 100, '7'));
        RECT out{};
        ASSERT_EQ(c.refresh(nullptr, i, 0, 0, 0, &out), 1);
        EXPECT_GT(LongText(i).size(), 0u);
        // Only the upper limit is checked, and the line above rules out an empty text as a way of
        // keeping to it.
        EXPECT_LE(LongText(i).size(), c.room);
        // A short record after the long one shows that the size is taken anew: it has to come down
        // again, not just grow.
        links.Set("LONG", "12345");
        ASSERT_EQ(c.refresh(nullptr, i, 0, 0, 0, &out), 1);
        EXPECT_EQ(LongText(i), "12345\r\n");
        // Seven units a character, both ways.
        EXPECT_EQ(Record(i).right - Record(i).left, 49);
        EXPECT_EQ(Record(i).bottom - Record(i).top, 49);
    }
}

// A MaxiCode message from a record is bounded as the page bounds a typed
// one: 84 characters beside a primary message, 94 without.
TEST_F(WholeLabel, AMaxiCodeMessageFromARecordTakesAtMostItsRoom) {
    for (const bool primary : {true, false}) {
        SCOPED_TRACE(primary);
        KindData kd{};
        std::memcpy(kd.common.name, "MAXI", 4);
        // The link byte 0 counts as link 1, as it does for stripe tracks. The other three parts
        // have no source, so only the message is requested.
        kd.maxi.markers[0] = 0;  // the message from link 1
        for (int part = 1; part < 4; ++part) kd.maxi.markers[part] = kMarkerNoSource;
        std::strcpy(kd.maxi.parts[0], "MSG");
        kd.maxi.primary = primary ? 1 : 0;
        const int i = Add(kKindMaxiCode, kd);
        // Longer than both rooms, so the result must be exactly as long as the room that applies,
        // and no line end is added.
        links.Set("MSG", std::string(200, 'M'));
        RECT out{};
        ASSERT_EQ(RefreshMaxiCodeFromDb(nullptr, nullptr, nullptr, nullptr, i, 0, 0, 0, &out), 1);
        EXPECT_EQ(LongText(i), std::string(primary ? kMaxiMessageRoomWithPrimary : kMaxiMessageRoomWithout, 'M'));
    }
}

// Stripe tracks in the model's own block and over the value engine's
// expressions, as Tagdesk answers them.
class ModelTracks : public NoProgramSymbolFields {
public:
    std::string ResolveMagstripeSource(int, const std::string& source) override {
        // The tg:: is needed: inside the class the plain name would find this method and not the
        // value engine's function.
        return tg::ResolveMagstripeSource(kMagstripeSourceMax, FindFieldInExpression(SourceExpressionOf(source)),
                                          source, nullptr, nullptr);
    }
    std::string GetMagstripeTrack(std::uint32_t block, int track) override { return tg::GetMagstripeTrack(block, track); }
    void SetMagstripeTrack(std::uint32_t& block, const std::string& text, int track) override {
        // An empty text leaves the block as it is, so this class does not clear a track.
        if (!text.empty()) SetMagstripeTrackBlock(block, text, track);
    }
};

// Without a neighbour of its own, the refresh keeps a track's current
// record in the stripe's block, within the track's room, and a track over
// other fields takes their value.
TEST_F(WholeLabel, StripeTracksTakeTheirRecordIntoTheBlockWithinTheirRoom) {
    ModelTracks tracks;
    SetSymbolFields(&tracks);
    KindData number{};
    std::memcpy(number.common.name, "NUMBER", 6);
    number.text.marker = kSourceFixed;
    std::strcpy(number.text.value, "4711");
    Add(kKindText, number);
    KindData kd{};
    std::memcpy(kd.common.name, "MAG", 3);
    kd.stripe.trackOn[0] = kd.stripe.trackOn[1] = kd.stripe.trackOn[2] = 1;
    kd.stripe.markers[0] = 0;  // link byte 0: link 1
    kd.stripe.markers[1] = 2;
    // This track names a label field instead of a database item, which is why the list of requests
    // below has only two entries.
    kd.stripe.markers[2] = kMarkerTrackRefers;
    std::strcpy(kd.stripe.track1, "NAME");
    std::strcpy(kd.stripe.track2, "DIGITS");
    std::strcpy(kd.stripe.track3, "NUMBER");
    const int i = Add(kKindMagstripe, kd, RECT{0, 0, 10, 10});
    links.Set("NAME", "HEX BOLT M4");
    // Twenty digits more than track 2 has room for.
    links.Set("DIGITS", std::string(100, '7'));
    RefreshVariableFields(1);
    EXPECT_EQ(links.requests, (std::vector<std::string>{"1:NAME", "2:DIGITS"}));
    EXPECT_EQ(GetMagstripeTrack(Record(i).longData, 1), "HEX BOLT M4");
    EXPECT_EQ(GetMagstripeTrack(Record(i).longData, 2), std::string(80, '7')) << "track 2 holds 80 bytes";
    // Taken from the value of the field NUMBER, which stands before the stripe in the table.
    EXPECT_EQ(GetMagstripeTrack(Record(i).longData, 3), "4711");
}

// A track over other fields joins quoted literals (a doubled quote in one
// stands for a quote) and the values of the fields it names.
TEST_F(WholeLabel, AStripeTrackJoinsItsLiteralsAndFields) {
    ModelTracks tracks;
    SetSymbolFields(&tracks);
    for (const auto& f : {std::pair<const char*, const char*>{"NUMBER", "4711"}, {"SUFFIX", "08"}}) {
        KindData kd{};
        std::memcpy(kd.common.name, f.first, std::strlen(f.first));
        kd.text.marker = kSourceFixed;
        std::strcpy(kd.text.value, f.second);
        Add(kKindText, kd);
    }
    // The rows cover a single field, joined fields, a literal in front, a leading blank with a +
    // inside quotes, doubled quotes, and a name that no field has. That last one adds nothing, and
    // the parts around it are still joined.
    struct Case {
        const char* source;
        const char* track;
    } cases[] = {
        {"NUMBER", "4711"},
        {"NUMBER+SUFFIX", "471108"},
        {"\"ID\"+NUMBER", "ID4711"},
        {" \"A+B\"+SUFFIX", "A+B08"},
        {"\"SAY \"\"HI\"\"\"", "SAY \"HI\""},
        {"NUMBER+NOSUCH+SUFFIX", "471108"},
    };
    // The first argument may be -1, because ModelTracks takes no notice of it.
    for (const Case& c : cases)
        EXPECT_EQ(SymbolFieldServices().ResolveMagstripeSource(-1, c.source), c.track) << c.source;
}

TEST_F(WholeLabel, ADetachedMaxiCodePartIsNotFetched) {
    KindData kd{};
    std::memcpy(kd.common.name, "MAXI", 4);
    // The high bit marks the part as detached while the link number 2 stays in the low bits. MSG
    // must therefore not be requested, although the name is still there.
    kd.maxi.markers[0] = 0x82;  // detached
    kd.maxi.markers[1] = 2;     // postal code from link 2
    kd.maxi.markers[2] = kMarkerNoSource;
    kd.maxi.markers[3] = kMarkerNoSource;
    std::strcpy(kd.maxi.parts[0], "MSG");
    std::strcpy(kd.maxi.parts[1], "ZIP");
    const int i = Add(kKindMaxiCode, kd);
    links.Set("ZIP", "152382802");
    RefreshVariableFields(1);
    EXPECT_EQ(links.requests, std::vector<std::string>{"2:ZIP"});
    // The postal code goes into its own member of the record, not into the long data that holds
    // the message.
    EXPECT_STREQ(Record(i).kd.maxi.postalCode, "152382802");
}

}  // namespace
