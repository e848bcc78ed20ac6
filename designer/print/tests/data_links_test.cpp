// The print job's database links and fields, with the command server's
// links replaced by a recorder: which links a label opens, which items its
// named fields fetch, freezing and restoring the database fields, and their
// sizes after new values.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "print_labels.h"
#include "tg_data_links.h"
#include "tg_db_fields.h"
#include "tg_kind_layout.h"
#include "tg_label_doc.h"
#include "tg_model.h"
#include "tg_model_services.h"
#include "tg_print_services.h"
#include "tg_refresh.h"
#include "tg_refresh_no_program.h"
#include "tg_print_services_no_program.h"

using namespace tgprint;

namespace {

constexpr std::uint8_t kFrozenMark = 0x40;
constexpr std::uint8_t kNoLinkByte = 255;

// Links that connect on paper: the ones asked to fail refuse.
class RecordingLinks : public PrintDataLinks {
public:
    std::set<int> failing;
    std::vector<int> connected, disconnected;
    std::map<std::pair<int, std::string>, std::string> answers;
    std::vector<std::pair<int, std::string>> asked;
    int Request(int link, const char* item, std::string& out, int max) override {
        asked.emplace_back(link, item);
        const auto a = answers.find({link, item});
        if (a == answers.end()) {
            out.clear();
            return tg::kDbEndOfData;
        }
        out = a->second.substr(0, static_cast<std::size_t>(max));
        return static_cast<int>(out.size());
    }

protected:
    int ConnectServer(int link) override {
        if (failing.count(link)) return -1;
        connected.push_back(link);
        return 0;
    }
    void DisconnectServer(int link) override { disconnected.push_back(link); }
};

class DataLinksTest : public ::testing::Test {
public:
    void SetUp() override {
        tg::ResetModel();
        tg::ResetDoc();
        tg::NewLabel();
        tg::SetDataLinks(&links);
    }
    void TearDown() override {
        links.SetKeptOpen(false);
        links.ClosePrintLinks();
        tg::SetDataLinks(nullptr);
        tg::SetModelPrint(nullptr);
    }
    int AddText(const char* name, char marker, std::uint8_t link, bool disabled = false) {
        tg::KindData kd = printtest::PrinterText(name, "old", "");
        kd.text.marker = marker;
        kd.text.dbLink = link;
        if (marker == tg::kSourceDatabase) tg::SetFieldSourceName(tg::kKindText, kd, name, 0);
        return Add(kd, tg::kKindText, 0, disabled);
    }
    int Add(tg::KindData& kd, int kind, std::uint32_t longData = 0, bool disabled = false) {
        tg::AddField(20, 20, 200, 60, &kd, kind, 0, longData, disabled ? 1 : 0, 0);
        return tg::Model().lastAdded;
    }
    tg::FieldRecord& Field(int index) { return tg::Model().tablePtr[index]; }
    RecordingLinks links;
};

// "@" names a link by the digit after it, or link 1; the rest is the item.
TEST(NamedLinks, TheDigitAfterTheAtSelectsTheLink) {
    struct Case {
        const char* name;
        bool named;
        int link;
        const char* item;
    };
    const Case cases[] = {
        {"@3PRICE", true, 3, "PRICE"}, {"@PRICE", true, 1, "PRICE"}, {"@9X", true, 1, "9X"},
        {"@1", true, 1, ""},           {"@4SKU", true, 4, "SKU"},    {"@0A", true, 1, "0A"},
        {"PRICE", false, 0, ""},       {"", false, 0, ""},
    };
    for (const Case& c : cases) {
        int link = 0;
        std::string item;
        EXPECT_EQ(ParseNamedLink(c.name, std::strlen(c.name) + 1, link, item), c.named) << c.name;
        if (!c.named) continue;
        EXPECT_EQ(link, c.link) << c.name;
        EXPECT_EQ(item, c.item) << c.name;
    }
}

// The links a label's fields open for a job.
TEST_F(DataLinksTest, EachFieldOpensTheLinkItsByteOrNameGives) {
    struct Case {
        const char* what;
        void (*build)(DataLinksTest&);
        std::vector<int> opened;
    };
    const Case cases[] = {
        {"link byte 0 is link 1", [](DataLinksTest& t) { t.AddText("NAME", tg::kSourceDatabase, 0); }, {1}},
        {"link byte 255 is none", [](DataLinksTest& t) { t.AddText("NAME", tg::kSourceDatabase, kNoLinkByte); }, {}},
        {"a disabled database text still opens",
         [](DataLinksTest& t) { t.AddText("NAME", tg::kSourceDatabase, 3, true); }, {3}},
        {"a disabled database picture does not",
         [](DataLinksTest& t) {
             tg::KindData kd{};
             kd.picture.marker = static_cast<std::uint16_t>(tg::kSourceDatabase);
             kd.picture.dbLink = 2;
             t.Add(kd, tg::kKindBitmap, 0, true);
         },
         {}},
        {"a named text", [](DataLinksTest& t) { t.AddText("@2NAME", tg::kSourceFixed, 0); }, {2}},
        {"a disabled named text opens nothing", [](DataLinksTest& t) { t.AddText("@2NAME", tg::kSourceFixed, 0, true); },
         {}},
        {"a MaxiCode first, the text behind it",
         [](DataLinksTest& t) {
             tg::KindData maxi{};
             std::memset(maxi.maxi.markers, 127, sizeof maxi.maxi.markers);
             maxi.maxi.markers[1] = 2;
             t.Add(maxi, tg::kKindMaxiCode);
             t.AddText("NAME", tg::kSourceDatabase, 4);
         },
         {2, 4}},
        {"one link for many fields",
         [](DataLinksTest& t) {
             t.AddText("A", tg::kSourceDatabase, 1);
             t.AddText("@1B", tg::kSourceFixed, 0);
             t.AddText("C", tg::kSourceDatabase, 0);
         },
         {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        links.connected.clear();
        c.build(*this);
        EXPECT_TRUE(links.OpenPrintLinks());
        EXPECT_EQ(links.connected, c.opened);
        links.ClosePrintLinks();
    }
}

TEST_F(DataLinksTest, ALinkThatDoesNotOpenClosesTheOthers) {
    AddText("A", tg::kSourceDatabase, 1);
    AddText("B", tg::kSourceDatabase, 2);
    links.failing = {2};
    EXPECT_FALSE(links.OpenPrintLinks());
    EXPECT_EQ(links.connected, std::vector<int>{1});
    EXPECT_EQ(links.disconnected, std::vector<int>{1});
    EXPECT_FALSE(links.AnyOpen());
}

// Named fields fetch their item from their link; a disabled one is not asked.
TEST_F(DataLinksTest, NamedFieldsFetchTheirItemFromTheirLink) {
    const int price = AddText("@3PRICE", tg::kSourceFixed, 0);
    const int plain = AddText("@PRICE", tg::kSourceFixed, 0);
    const int odd = AddText("@9X", tg::kSourceFixed, 0);
    AddText("@2OFF", tg::kSourceFixed, 0, true);
    links.answers = {{{3, "PRICE"}, "9.95"}, {{1, "PRICE"}, "1.25"}, {{1, "9X"}, "nine"}};
    ASSERT_TRUE(links.OpenPrintLinks());
    EXPECT_EQ(links.connected, (std::vector<int>{3, 1}));
    ASSERT_TRUE(links.FetchNamedFields());
    EXPECT_EQ(links.asked, (std::vector<std::pair<int, std::string>>{{3, "PRICE"}, {1, "PRICE"}, {1, "9X"}}));
    EXPECT_STREQ(Field(price).kd.text.value, "9.95");
    EXPECT_STREQ(Field(plain).kd.text.value, "1.25");
    EXPECT_STREQ(Field(odd).kd.text.value, "nine");
}

TEST_F(DataLinksTest, KeptOpenLinksAreNotClosedByTheJob) {
    AddText("A", tg::kSourceDatabase, 1);
    ASSERT_TRUE(links.OpenPrintLinks());
    links.SetKeptOpen(true);
    links.ClosePrintLinks();
    EXPECT_TRUE(links.disconnected.empty());
    EXPECT_TRUE(links.LinkOpen(1));
    links.SetKeptOpen(false);
    links.ClosePrintLinks();
    EXPECT_EQ(links.disconnected, std::vector<int>{1});
}

// Symbols of ten label units a data character, as tall as wide.
class CharacterWideSymbols : public tg::NoProgramSymbolFields {
public:
    bool SymbolSize(const tg::FieldRecord&, const std::string& data, SIZE& size) override {
        size.cx = size.cy = 10 * static_cast<LONG>(data.size());
        return !data.empty();
    }
};

// A Codablock F from a column is fed by its link: each fetch takes the
// current record, without its closing line breaks, cut to the 2,727
// characters the symbol holds, its length counted without the zero, its
// rectangle the new symbol's; a job of one record freezes it as the others.
TEST_F(DataLinksTest, ACodablockFFromAColumnTakesEachRecordCutToItsRoom) {
    CharacterWideSymbols sizes;
    tg::SetSymbolFields(&sizes);
    tg::KindData kd{};
    tg::PutU16LE(kd.raw + tg::kSymbolMarker, static_cast<std::uint16_t>(tg::kSourceDatabase));
    kd.raw[tg::kSymbolFlags] = tg::kTextInSource;
    kd.raw[tg::kSymbolDbLink] = 2;
    kd.raw[tg::kSymbolCount] = 1;
    kd.codablock.moduleWidth = 4;
    kd.codablock.columns = 10;
    tg::SetFieldSourceName(tg::kKindCodablock, kd, "NOTE", 1);
    const int index = Add(kd, tg::kKindCodablock);
    ASSERT_TRUE(tg::StoreFieldDataBlock(Field(index), "stale"));
    ASSERT_TRUE(SymbolFedByLinks(Field(index)));
    ASSERT_TRUE(links.OpenPrintLinks());
    EXPECT_EQ(links.connected, std::vector<int>{2});
    struct Case {
        std::string record, kept;
    };
    // The paragraph reader breaks a long line into lines of 250.
    std::string longKept;
    while (longKept.size() < tg::kCodablockDataRoom) longKept += std::string(250, 'L') + "\r\n";
    longKept.resize(tg::kCodablockDataRoom);
    for (const Case& c : {Case{"Hex bolt M4", "Hex bolt M4"}, Case{"two\r\nlines\r\n", "two\r\nlines"},
                          Case{std::string(3000, 'L'), longKept}}) {
        SCOPED_TRACE(c.kept.substr(0, 20));
        links.answers[{2, "NOTE"}] = c.record;
        RECT printer{};
        ASSERT_EQ(tg::RefreshCodablockFromDb(nullptr, index, 0, 0, 0, &printer), 1);
        EXPECT_EQ(tg::FieldTextBlock(Field(index).longData), c.kept);
        EXPECT_EQ(tg::GetU16LE(Field(index).kd.raw + tg::kSymbolDataLength), c.kept.size());
        EXPECT_EQ(Field(index).right - Field(index).left, static_cast<LONG>(10 * c.kept.size()));
        EXPECT_EQ(Field(index).bottom - Field(index).top, static_cast<LONG>(10 * c.kept.size()));
    }
    EXPECT_EQ(links.asked.back(), (std::pair<int, std::string>{2, "NOTE"}));
    links.ClosePrintLinks();
    // A field of another kind is no Codablock F to this refresher.
    const int text = AddText("NAME", tg::kSourceDatabase, 1);
    RECT unused{};
    EXPECT_EQ(tg::RefreshCodablockFromDb(nullptr, text, 0, 0, 0, &unused), 0);

    FreezeDatabaseFields();
    EXPECT_EQ(FieldHasVariableData(index), 1);
    EXPECT_EQ(tg::GetU16LE(Field(index).kd.raw + tg::kSymbolMarker), static_cast<std::uint16_t>(tg::kSourceFixed));
    EXPECT_FALSE(SymbolFedByLinks(Field(index)));
    RestoreDatabaseFields();
    EXPECT_EQ(FieldHasVariableData(index), 0);
    EXPECT_TRUE(SymbolFedByLinks(Field(index)));
    tg::SetSymbolFields(nullptr);
}

// A picture service that hands out a new bitmap per load and remembers the
// paths asked for.
class PictureServices : public tg::NoDriverServices {
public:
    std::vector<std::string> paths;
    HBITMAP LoadFieldPicture(const char* path, int, int) override {
        paths.push_back(path);
        return CreateBitmap(7, 3, 1, 1, nullptr);
    }
};

SIZE BitmapSize(std::uint32_t slot) {
    BITMAP b{};
    GetObjectA(tg::SlotToHandle(slot), sizeof b, &b);
    return SIZE{b.bmWidth, b.bmHeight};
}

// Freezing turns every database source fixed and marks it; restoring gives
// back exactly what was frozen, and a picture its file's bitmap.
TEST_F(DataLinksTest, FrozenFieldsComeBackAsTheyWere) {
    PictureServices pictures;
    tg::SetModelPrint(&pictures);
    const int text = AddText("NAME", tg::kSourceDatabase, 1);
    const int fixed = AddText("FIXED", tg::kSourceFixed, 0);
    tg::KindData code = printtest::Code128("CODE", "1", "");
    code.barcode.marker = tg::kSourceDatabase;
    const int barcode = Add(code, tg::kKindBarcode);
    tg::KindData multi{};
    multi.multi.marker = tg::kSourceDatabase;
    const int paragraph = Add(multi, tg::kKindMultiText);
    tg::KindData qr{};
    const std::uint16_t db = static_cast<std::uint16_t>(tg::kSourceDatabase);
    std::memcpy(qr.raw + tg::kSymbolMarker, &db, sizeof db);
    const int symbol = Add(qr, tg::kKindQrCode);
    tg::KindData maxi{};
    const std::uint8_t markers[4] = {1, 127, 0x80 | 2, 3};  // live, fixed, detached, live
    std::memcpy(maxi.maxi.markers, markers, sizeof markers);
    const int maxiCode = Add(maxi, tg::kKindMaxiCode);
    tg::KindData pic{};
    pic.picture.marker = db;
    std::memcpy(pic.picture.fileName, "PIC", 3);
    HBITMAP original = CreateBitmap(40, 20, 1, 1, nullptr);
    const int picture = Add(pic, tg::kKindBitmap, tg::HandleToSlot(original));

    FreezeDatabaseFields();
    for (int i : {text, barcode, paragraph, symbol, maxiCode, picture})
        EXPECT_EQ(FieldHasVariableData(i), 1) << "field " << i;
    EXPECT_EQ(FieldHasVariableData(fixed), 0);
    const auto markersAre = [&](char marker) {
        const auto b = static_cast<std::uint8_t>(marker);
        const std::vector<std::uint8_t> got = {static_cast<std::uint8_t>(Field(text).kd.text.marker),
                                               static_cast<std::uint8_t>(Field(barcode).kd.barcode.marker),
                                               static_cast<std::uint8_t>(Field(paragraph).kd.multi.marker),
                                               Field(symbol).kd.raw[tg::kSymbolMarker],
                                               static_cast<std::uint8_t>(Field(picture).kd.picture.marker)};
        return got == std::vector<std::uint8_t>(got.size(), b);
    };
    EXPECT_TRUE(markersAre(tg::kSourceFixed));
    EXPECT_EQ(Field(text).kd.common.flags & kFrozenMark, kFrozenMark);
    const std::uint8_t frozen[4] = {0x80 | 1, 127, 0x80 | 2, 0x80 | 3};
    EXPECT_EQ(std::memcmp(Field(maxiCode).kd.maxi.markers, frozen, 4), 0);
    // The picture was redrawn at its rectangle's size, a bitmap of its own.
    EXPECT_NE(tg::SlotToHandle(Field(picture).longData), original);
    EXPECT_TRUE(pictures.paths.empty());

    RestoreDatabaseFields();
    for (int i : {text, barcode, paragraph, symbol, picture, fixed})
        EXPECT_EQ(FieldHasVariableData(i), 0) << "field " << i;
    // Its detached part carries the same mark, before the job and after.
    EXPECT_EQ(FieldHasVariableData(maxiCode), 1);
    EXPECT_TRUE(markersAre(tg::kSourceDatabase));
    EXPECT_EQ(Field(fixed).kd.text.marker, tg::kSourceFixed);
    EXPECT_EQ(std::memcmp(Field(maxiCode).kd.maxi.markers, markers, 4), 0) << "the detached part came back live";
    // The picture is its file's again (its extension added), not the stretched copy.
    EXPECT_EQ(pictures.paths, std::vector<std::string>{"PIC.BMP"});
    EXPECT_EQ(BitmapSize(Field(picture).longData).cx, 7);
}

// A barcode layout whose bars are 100 label units a character.
class WideBars : public tg::NoProgramBarcodeLayout {
public:
    int CalcBarcodeWidth(const tg::KindData&, const std::string& content, int) override {
        return 100 * static_cast<int>(content.size());
    }
};

// After new values the database barcodes take the width of their content,
// unless their readable text's alignment holds them; texts that are not
// left-aligned or have a fixed size keep their rectangles.
TEST_F(DataLinksTest, DatabaseFieldsTakeTheSizeOfTheirValues) {
    WideBars bars;
    tg::SetBarcodeLayout(&bars);
    struct Case {
        const char* what;
        char marker;
        int alignment;  // the readable text's, for barcodes
        int right;      // after the resize (the field starts at 20, ends at 200)
    };
    const Case barcodes[] = {
        {"a database barcode", tg::kSourceDatabase, 0, 20 + 500},
        {"held by its readable text", tg::kSourceDatabase, 1, 200},
        {"a fixed barcode", tg::kSourceFixed, 0, 200},
    };
    for (const Case& c : barcodes) {
        SCOPED_TRACE(c.what);
        SetUp();
        tg::KindData code = printtest::Code128("CODE", "12345", "");
        code.barcode.marker = c.marker;
        code.barcode.textAlignment = static_cast<std::uint8_t>(c.alignment);
        const int index = Add(code, tg::kKindBarcode);
        ResizeDatabaseFields(true);
        EXPECT_EQ(Field(index).right, c.right);
        EXPECT_EQ(Field(index).left, 20);
    }
    const int right = AddText("RIGHT", tg::kSourceDatabase, 1);
    Field(right).kd.text.alignment = 1563;
    const int fixedSize = AddText("FIXEDSIZE", tg::kSourceDatabase, 1);
    Field(fixedSize).kd.common.flags |= 0x04;
    ResizeDatabaseFields(false);
    EXPECT_EQ(Field(right).right, 200);
    EXPECT_EQ(Field(fixedSize).right, 200);
    tg::SetBarcodeLayout(nullptr);
}

}  // namespace
