// What the reader repairs, defaults and hands to the rest of the program.
#include "files_fixture.h"

namespace {

using namespace tgtest_files;

class ReaderDetailTest : public FilesTest {
protected:
    std::string SaveOne(int kind, const tg::KindData& kd, std::uint32_t longData = 0, const char* name = "ONE.LBL") {
        Add(kind, kd, 0, 0, 40, 20, longData);
        std::string file = Path(name);
        EXPECT_EQ(tg::WriteLabel(file.c_str(), tg::kSaveNew), 1);
        tg::CloseLabel();
        return file;
    }
    tg::FieldRecord LoadOnly(const std::string& file) {
        EXPECT_EQ(tg::ReadLabelFile(file.c_str(), "ONE.LBL"), 1);
        auto t = tg::TableCopy();
        EXPECT_EQ(t.size(), 1u);
        return t.empty() ? tg::FieldRecord{} : t[0];
    }
    static constexpr std::size_t kRec = 142 + 10;  // first entry's record
};

TEST_F(ReaderDetailTest, ColoursOfTextsWrittenBeforeColours) {
    fakes.whiteColorIndex = [] { return 7; };
    tg::KindData kd = Named("Old");
    kd.text.fontNumber = 1;
    kd.text.colourIndex = 3;
    std::string file = SaveOne(tg::kKindText, kd);
    auto bytes = FileBytes(file);
    EXPECT_EQ(bytes[kRec + 2 + 144], 0x08) << "written with the colour-valid bit";
    bytes[kRec + 2 + 144] = 0;
    WriteBytes(file, bytes);
    auto rec = LoadOnly(file);
    EXPECT_EQ(rec.kd.text.attributes, 0x08);
    EXPECT_EQ(rec.kd.text.colourIndex, 7);
}

TEST_F(ReaderDetailTest, PicturesOfTheLayoutBeforeDatabaseFields) {
    HDC mdc = CreateMetaFileA(nullptr);
    Rectangle(mdc, 0, 0, 5, 5);
    tg::KindData kd = Named("Pic");
    kd.picture.marker = '#';
    std::strcpy(kd.picture.fileName, "logo.wmf");
    std::strcpy(kd.picture.sourceHead, "Column");
    kd.picture.dbLink = 2;
    std::string file = SaveOne(tg::kKindPicture, kd, tg::HandleToSlot(CloseMetaFile(mdc)));
    auto bytes = FileBytes(file);
    bytes[kRec + 2 + 104] = 2;
    WriteBytes(file, bytes);
    auto rec = LoadOnly(file);
    EXPECT_EQ(rec.kd.picture.marker, 0x20);
    EXPECT_EQ(rec.kd.picture.fileName[0], 0);
    EXPECT_EQ(rec.kd.picture.sourceHead[0], 0);
    EXPECT_EQ(rec.kd.picture.dbLink, 0);
    EXPECT_EQ(rec.kd.picture.paletteValid, 0);
}

TEST_F(ReaderDetailTest, MonochromeRowsOfAnotherStrideAreRepacked) {
    std::uint8_t rows[3 * 2] = {0xF0, 0x18, 0x0F, 0x08, 0xAA, 0x10};
    HBITMAP bmp = CreateBitmap(13, 3, 1, 1, rows);
    tg::KindData kd = Named("Bits");
    kd.picture.marker = 0x20;
    std::string file = SaveOne(tg::kKindBitmap, kd, tg::HandleToSlot(bmp));
    // Rewrite the bits with rows of three bytes, as older writers did.
    auto bytes = FileBytes(file);
    std::uint32_t at, size;
    std::memcpy(&at, &bytes[142 + 2], 4);
    std::memcpy(&size, &bytes[142 + 6], 4);
    ASSERT_EQ(size, 6u);
    std::vector<std::uint8_t> wide = {0xF0, 0x18, 0x77, 0x0F, 0x08, 0x77, 0xAA, 0x10, 0x77};
    bytes.erase(bytes.begin() + at, bytes.begin() + at + size);
    bytes.insert(bytes.begin() + at, wide.begin(), wide.end());
    std::uint32_t grown = 9, trailerAt = static_cast<std::uint32_t>(bytes.size());
    std::memcpy(&bytes[142 + 6], &grown, 4);
    std::memcpy(&bytes[142 + 201 + 2], &trailerAt, 4);
    std::int16_t stride = 3;
    std::memcpy(&bytes[kRec + 2 + 17 + 6], &stride, 2);
    WriteBytes(file, bytes);
    auto rec = LoadOnly(file);
    BITMAP bm{};
    ASSERT_TRUE(GetObjectA(tg::SlotToHandle(rec.longData), sizeof bm, &bm));
    EXPECT_EQ(bm.bmWidth, 13);
    std::uint8_t back[6] = {};
    GetBitmapBits(static_cast<HBITMAP>(tg::SlotToHandle(rec.longData)), 6, back);
    const std::uint8_t expected[6] = {0xF0, 0x18, 0x0F, 0x08, 0xAA, 0x10};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(back[i] & (i % 2 ? 0xF8 : 0xFF), expected[i] & (i % 2 ? 0xF8 : 0xFF)) << i;
}

TEST_F(ReaderDetailTest, PaletteBitmapsGetTheirPaletteBack) {
    struct {
        BITMAPINFOHEADER h;
        RGBQUAD colours[256];
    } bi{};
    bi.h = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 7, 2, 1, 8, BI_RGB, 0, 0, 0, 0, 0};
    for (int i = 0; i < 256; ++i) bi.colours[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(255 - i), 40, 0};
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&bi), DIB_RGB_COLORS, &bits, nullptr, 0);
    for (int i = 0; i < 16; ++i) static_cast<std::uint8_t*>(bits)[i] = static_cast<std::uint8_t>(i * 16);
    tg::KindData kd = Named("Pal");
    kd.picture.marker = 0x20;
    kd.picture.paletteValid = 1;
    std::string file = SaveOne(tg::kKindBitmap, kd, tg::HandleToSlot(bmp));
    auto rec = LoadOnly(file);
    EXPECT_EQ(rec.kd.picture.paletteValid, 1);
    ASSERT_NE(rec.kd.picture.palette, 0u);
    PALETTEENTRY pe{};
    GetPaletteEntries(static_cast<HPALETTE>(tg::SlotToHandle(rec.kd.picture.palette)), 200, 1, &pe);
    EXPECT_EQ(pe.peBlue, 200);
    EXPECT_EQ(pe.peRed, 40);
    EXPECT_EQ(pe.peGreen, 55);
}

TEST_F(ReaderDetailTest, ReaderInformsDriverViewAndSymbols) {
    std::vector<int> queries;
    driver.query = [&](void* value, int code) {
        queries.push_back(code);
        if (code == 71) {
            EXPECT_EQ(reinterpret_cast<std::intptr_t>(value), 0x050A);
        }
        return 0;
    };
    std::vector<int> grown, dmInit, hibc;
    FakeNeighbours& h = fakes;
    h.growTextFieldToText = [&](int i) { grown.push_back(i); };
    h.initDataMatrixParams = [&](tg::KindData& kd, HGLOBAL) {
        dmInit.push_back(1);
        kd.dataMatrix.paramsMarker = 0x55AA;
    };
    h.setHibcVariableParts = [&](int i, std::uint8_t flags, std::uint8_t) { hibc.push_back(i * 1000 + flags); };
    h.matchFontName = [](const char* stored, std::string& face) {
        if (std::strcmp(stored, "Gone Font") == 0) return false;
        face = stored;
        return true;
    };

    tg::KindData t = Named("T");
    t.text.fontNumber = 0;  // prints with a Windows font
    std::strcpy(t.text.value, "x");
    int ti = Add(tg::kKindText, t, 0, 0, 10, 10);
    tg::LoadFieldFontOverride(ti, "Gone Font");
    tg::KindData ml = Named("M");
    ml.multi.fontNumber = 2;
    ml.multi.marker = ' ';
    Add(tg::kKindMultiText, ml, 0, 0, 10, 10, TextBlock("text"));
    tg::KindData dm = Named("DM");
    dm.raw[15] = 0x20;
    Add(tg::kKindDataMatrix, dm, 0, 0, 10, 10, TextBlock("data"));
    tg::KindData cb = Named("CB");
    cb.raw[15] = 0x20;
    cb.raw[87] = 1;
    cb.raw[148] = 0x05;
    Add(tg::kKindCodablock, cb, 0, 0, 10, 10, TextBlock("data"));
    tg::KindData ln = Named("Linked");
    ln.multi.marker = '"';
    ln.multi.fontNumber = 2;
    std::uint32_t expr = TextBlock(std::string(1500, 'e'));
    std::memcpy(ln.raw + 98, &expr, 4);
    Add(tg::kKindMultiText, ln, 0, 0, 10, 10, TextBlock("text"));
    std::string file = Path("HOOKS.LBL");
    ASSERT_EQ(tg::WriteLabel(file.c_str(), tg::kSaveNew), 1);
    tg::CloseLabel();
    queries.clear();
    ASSERT_EQ(tg::ReadLabelFile(file.c_str(), "HOOKS.LBL"), 1);
    EXPECT_EQ(queries, (std::vector<int>{71, 72, 73, 73}));
    EXPECT_EQ(grown, (std::vector<int>{0}));
    EXPECT_EQ(dmInit.size(), 1u);
    EXPECT_EQ(hibc, (std::vector<int>{3005}));
    auto table = tg::TableCopy();
    EXPECT_STREQ(std::string(table[0].fontName, 12).c_str(), "Arial") << "no installed match";
    EXPECT_EQ(table[0].overrideFlags & 1, 1);
    EXPECT_EQ(table[2].kd.dataMatrix.paramsMarker, 0x55AA);
    std::uint32_t key;
    std::memcpy(&key, table[4].kd.raw + 98, 4);
    HGLOBAL mem = tg::GlobalFromKey(key);
    ASSERT_NE(mem, nullptr);
    EXPECT_EQ(std::strlen(static_cast<char*>(GlobalLock(mem))), 999u) << "linked texts are cut at 999";
    GlobalUnlock(mem);
}

// A counter entry that carries a long-data block with a reference chunk
// (a file written elsewhere, or damaged): counters have no source name,
// so the chunk has no place; the counter parameters stay and no block is
// left behind, however often the label is read.
TEST_F(ReaderDetailTest, CounterEntriesWithReferenceChunksKeepTheirParameters) {
    struct Case {
        int kind, counter;
        std::size_t headInFile;  // file KindData offset of the counter parameters
    } cases[] = {{tg::kKindText, tg::kKindCounterText, 125}, {tg::kKindBarcode, tg::kKindCounterBarcode, 133}};
    for (const Case& c : cases) {
        tg::KindData kd = Named("Count");
        kd.text.fontNumber = 1;
        kd.text.marker = '#';
        std::strcpy(kd.text.value, std::string(60, '7').c_str());
        tg::StoreLongValueRef(kd.raw + (c.kind == tg::kKindText ? 181 : 189), TextBlock("a source name long enough"));
        std::string file = SaveOne(c.kind, kd);
        auto bytes = FileBytes(file);
        std::uint32_t size;
        std::memcpy(&size, &bytes[142 + 6], 4);
        ASSERT_GT(size, 0u) << "the entry carries a block";
        bytes[142] = static_cast<std::uint8_t>(c.counter);
        bytes[kRec + 163] = static_cast<std::uint8_t>(c.counter);
        // Group size 3, "Batch", step size 2, "Up".
        const std::uint16_t params[5] = {3, 54, 0, 2, 56};
        std::memcpy(&bytes[kRec + 2 + c.headInFile], params, sizeof params);
        WriteBytes(file, bytes);
        for (int load = 0; load < 3; ++load) {
            auto rec = LoadOnly(file);
            EXPECT_EQ(rec.kind, c.counter);
            std::uint16_t back[5];
            std::memcpy(back, rec.kd.raw + (c.counter == tg::kKindCounterText ? 181 : 189), sizeof back);
            EXPECT_EQ(std::vector<std::uint16_t>(back, back + 5), std::vector<std::uint16_t>(params, params + 5));
            EXPECT_EQ(tg::LiveKeyCount(), baseKeys) << "a counter owns no block, load " << load;
        }
        EXPECT_TRUE(shown.empty());
        tg::CloseLabel();
    }
}

}  // namespace

namespace {

using namespace tgtest_files;

class LongDataFileTest : public FilesTest {};

TEST_F(LongDataFileTest, BadChunkInAFileFailsTheRead) {
    tg::KindData kd = Named("Long");
    kd.text.fontNumber = 1;
    std::strcpy(kd.text.value, std::string(60, 'v').c_str());
    Add(tg::kKindText, kd, 0, 0, 10, 10);
    std::string file = Path("CHUNK.LBL");
    ASSERT_EQ(tg::WriteLabel(file.c_str(), tg::kSaveNew), 1);
    auto bytes = FileBytes(file);
    ASSERT_EQ(bytes[544], 0xAA);
    bytes[544] = 0xAB;
    WriteBytes(file, bytes);
    tg::Model().labelChanged = true;
    EXPECT_EQ(tg::ReadLabelFile(file.c_str(), "CHUNK.LBL"), 0);
    EXPECT_TRUE(Shows(tg::kMsgError, "Get Long Data: Bad Data Block"));
    ASSERT_EQ(tg::TableCopy().size(), 1u) << "the open label stays";
    EXPECT_TRUE(tg::Model().labelChanged);
}

TEST_F(LongDataFileTest, TextsTooLongForTheFileFailTheSave) {
    tg::KindData kd = Named("Maxi");
    kd.maxi.markers[0] = '#';
    tg::StoreLongValueRef(kd.maxi.parts[0], TextBlock(std::string(70000, 'p')));
    Add(tg::kKindMaxiCode, kd, 0, 0, 10, 10, TextBlock("data"));
    std::string file = Path("HUGE.LBL");
    WriteBytes(file, {'o', 'l', 'd'});
    EXPECT_EQ(tg::WriteLabel(file.c_str(), tg::kSaveExisting), 0);
    EXPECT_TRUE(Shows(tg::kMsgError, "File write"));
    EXPECT_EQ(FileBytes(file), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
}

}  // namespace
