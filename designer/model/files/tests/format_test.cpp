// Byte layout of label files against images built from the layout tables.
#include "files_fixture.h"
#include "tg_model_no_program.h"
#include "tg_files_no_program.h"
#include "tg_each_test.h"

// Every seam this program links starts each test installed with its
// no-program base; fixtures install their fakes over them.
static const bool kSeamsInstalled = tgtest::InstallBeforeEachTest<tg::NoProgramModel, tg::NoProgramFiles>();

namespace {

using namespace tgtest_files;

class FormatTest : public FilesTest {
protected:
    void SetSizes() {
        tg::LabelSettings& s = tg::Model().settings;
        std::memcpy(s.stockName, "SMALL", 5);
        s.width = 800;
        s.height = 500;
        s.across = 2;
        s.pitchX = 820;
        s.originX = -3;
        s.down = 4;
    }
    // Header and trailer of a label with `fields` field entries.
    static Golden Frame(std::size_t length, int fields) {
        Golden g(length);
        g.Str(0, "LAB0");
        g.Str(4, "SMALL");
        g.U8(12, 0x08);  // front page shown
        g.U16(14, 800);
        g.U16(16, 500);
        g.U8(18, 2);
        g.U16(20, 820);
        g.U16(24, 0xFFFD);
        g.U8(39, 4);
        g.U16(40, fields + 1);
        g.U8(42, 5);
        g.U8(43, 10);
        std::size_t t = 142 + 201 * fields;
        g.U16(t, 99);
        g.U32(t + 2, static_cast<std::uint32_t>(length));
        g.U8(t + 10, 1);
        g.Str(t + 12, "LabelServer");
        g.Str(t + 12 + 15, "LabelData");
        g.U16(t + 10 + 163, 99);
        return g;
    }
};

TEST_F(FormatTest, EmptyLabelIsHeaderAndTrailer) {
    SetSizes();
    std::string file = Path("EMPTY.LBL");
    ASSERT_EQ(tg::WriteLabel(file.c_str(), tg::kSaveNew), 1);
    EXPECT_EQ(FileBytes(file), Frame(343, 0).b);
    EXPECT_TRUE(shown.empty());
}

TEST_F(FormatTest, OneShortTextField) {
    SetSizes();
    tg::KindData kd = Named("Title");
    kd.text.flags = 0x04;
    std::strcpy(kd.text.mask, "XXXX");
    std::strcpy(kd.text.value, "Hello");
    kd.text.marker = ' ';
    kd.text.alignment = 1561;
    kd.text.fontNumber = 3;
    kd.text.widthSize = 0x0102;
    kd.text.attributes = 0x02;
    kd.text.colourIndex = 5;
    std::memcpy(kd.text.sourceHead, "stale", 5);  // unused with a fixed value
    Add(tg::kKindText, kd, -10, 20, 110, 60, 0, 1, 1);
    std::string file = Path("ONE.LBL");
    ASSERT_EQ(tg::WriteLabel(file.c_str(), tg::kSaveNew), 1);

    Golden g = Frame(544, 1);
    const std::size_t e = 142, r = e + 10, k = r + 2;
    g.U16(e, 1);
    g.U32(e + 2, 544);
    g.U8(r, 1);
    g.Str(k, "Title");
    g.U8(k + 14, 0x04);
    g.Str(k + 15, "XXXX");
    g.Str(k + 65, "Hello");
    g.U8(k + 115, ' ');
    g.U16(k + 117, 1561);
    g.U16(k + 121, 0x0102);
    g.U16(k + 123, 3);
    g.U8(k + 144, 0x0A);
    g.U8(k + 145, 5);
    g.U16(r + 155, 0xFFF6);
    g.U16(r + 157, 20);
    g.U16(r + 159, 110);
    g.U16(r + 161, 60);
    g.U16(r + 163, 1);
    g.U16(r + 165, 1);
    g.U16(r + 169, 0xFFF6);  // anchor: top left for left alignment
    g.U16(r + 171, 20);
    g.U8(r + 175, 1);
    EXPECT_EQ(FileBytes(file), g.b);
    // The fixed value left the source-name bytes without use: gone in the record too.
    EXPECT_EQ(tg::TableCopy()[0].kd.text.sourceHead[0], 0);
}

TEST_F(FormatTest, LongValueAndMaskTravelInChunks) {
    tg::KindData kd = Named("Long");
    std::string value(60, 'v'), mask(55, 'm');
    std::strcpy(kd.text.value, value.c_str());
    std::strcpy(kd.text.mask, mask.c_str());
    kd.text.marker = '#';
    std::strcpy(kd.text.sourceHead, "Col");
    Add(tg::kKindText, kd, 0, 0, 100, 40);
    std::string file = Path("LONG.LBL");
    ASSERT_EQ(tg::WriteLabel(file.c_str(), tg::kSaveNew), 1);
    auto bytes = FileBytes(file);
    ASSERT_EQ(bytes.size(), 544u + 142u);

    Golden block(142);
    block.U8(0, 0xAA), block.U8(1, 3), block.U32(4, 61);
    block.Str(8, value.c_str());
    block.U8(69, 0xAA), block.U8(70, 2), block.U32(73, 56);
    block.Str(77, mask.c_str());
    block.U8(133, 0xAA), block.U8(134, 255), block.U32(137, 56);
    block.U8(141, 'U');
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 544, bytes.end()), block.b);
    Golden entry(10);
    entry.U16(0, 1), entry.U32(2, 544), entry.U32(6, 142);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 142, bytes.begin() + 152), entry.b);
    Golden trailerOffset(4);
    trailerOffset.U32(0, 686);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 343 + 2, bytes.begin() + 343 + 6), trailerOffset.b);
}

TEST_F(FormatTest, ValueOfFortyNineNeedsNoChunk) {
    struct Case {
        std::size_t length;
        std::size_t block;
    } cases[] = {{49, 0}, {50, 51 + 8 + 9}, {77, 78 + 8 + 9}};
    for (const auto& c : cases) {
        std::string value(c.length, 'a');
        std::vector<std::uint8_t> out;
        ASSERT_TRUE(tg::BuildLongDataBytes(out, nullptr, value.c_str(), nullptr, 0));
        EXPECT_EQ(out.size(), c.block) << c.length;
    }
    std::vector<std::uint8_t> none;
    std::uint8_t slot[10] = {'n', 'a', 'm', 'e'};
    ASSERT_TRUE(tg::BuildLongDataBytes(none, slot, nullptr, nullptr, 1));
    EXPECT_TRUE(none.empty());
    bool failed = true;
    EXPECT_EQ(tg::BuildLongData(slot, nullptr, nullptr, 1, &failed), nullptr);
    EXPECT_FALSE(failed);
}

TEST_F(FormatTest, ReferenceChunkAndClearedKey) {
    std::uint8_t slot[10] = {};
    const std::string name = "a source name longer than its slot";
    std::uint32_t key = TextBlock(name);
    tg::StoreLongValueRef(slot, key);
    std::vector<std::uint8_t> out;
    ASSERT_TRUE(tg::BuildLongDataBytes(out, slot, nullptr, nullptr, 1));
    ASSERT_EQ(out.size(), name.size() + 9 + 9);
    EXPECT_EQ(out[0], 0xAA);
    EXPECT_EQ(out[1], 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&out[8])), "a source name longer than its slot");
    EXPECT_EQ(tg::LongValueKey(slot), 0u) << "the file copy keeps the magic only";
    std::uint32_t magic;
    std::memcpy(&magic, slot, 4);
    EXPECT_EQ(magic, tg::kLongValueMagic);

    std::uint8_t back[10] = {};
    std::memcpy(back, slot, 8);
    ASSERT_EQ(tg::GetLongData(out.data(), out.size(), back, nullptr, nullptr, 1), 1);
    ASSERT_TRUE(tg::HoldsLongValueRef(back));
    HGLOBAL mem = tg::GlobalFromKey(tg::LongValueKey(back));
    EXPECT_STREQ(static_cast<char*>(GlobalLock(mem)), "a source name longer than its slot");
    GlobalUnlock(mem);
    tg::FreeKeyedGlobal(tg::LongValueKey(back));
    tg::FreeKeyedGlobal(key);
}

TEST_F(FormatTest, UnpackingLongData) {
    auto block = [](std::vector<std::pair<int, std::string>> chunks, bool end) {
        std::vector<std::uint8_t> b;
        std::uint32_t last = 0;
        for (auto& c : chunks) {
            std::uint8_t head[8];
            last = static_cast<std::uint32_t>(c.second.size() + 1);
            tg::PutLongDataChunkHead(head, static_cast<std::uint8_t>(c.first), last);
            b.insert(b.end(), head, head + 8);
            b.insert(b.end(), c.second.c_str(), c.second.c_str() + c.second.size() + 1);
        }
        if (end) {
            std::uint8_t head[8];
            tg::PutLongDataChunkHead(head, 255, last);
            b.insert(b.end(), head, head + 8);
            b.push_back('U');
        }
        return b;
    };
    char value[78], mask[78];
    auto b90 = block({{3, std::string(90, 'x')}, {2, "mask mask mask mask mask mask mask mask mask mask!"}}, true);
    ASSERT_EQ(tg::GetLongData(b90.data(), b90.size(), nullptr, value, mask, 1), 1);
    EXPECT_EQ(std::string(value), std::string(77, 'x'));
    EXPECT_STREQ(mask, "mask mask mask mask mask mask mask mask mask mask!");

    auto open = block({{3, std::string(55, 'y')}}, false);
    ASSERT_EQ(tg::GetLongData(open.data(), open.size(), nullptr, value, nullptr, 1), 1);
    EXPECT_EQ(std::string(value), std::string(55, 'y'));
    EXPECT_TRUE(shown.empty());

    struct Bad {
        const char* what;
        std::size_t at;
        std::uint8_t byte;
    } bad[] = {{"0xAB head", 0, 0xAB}, {"unknown type", 1, 7}, {"length past the end", 6, 0x10}};
    for (const auto& c : bad) {
        shown.clear();
        auto b = block({{1, "reference text"}, {3, std::string(60, 'z')}}, true);
        std::size_t second = 8 + 15;
        b[second + c.at] = c.byte;
        std::uint8_t slot[10] = {};
        EXPECT_EQ(tg::GetLongData(b.data(), b.size(), slot, value, nullptr, 1), 0) << c.what;
        EXPECT_TRUE(Shows(tg::kMsgError, "Get Long Data: Bad Data Block")) << c.what;
        EXPECT_FALSE(tg::HoldsLongValueRef(slot)) << "the reference made here is dropped: " << c.what;
    }
}

TEST_F(FormatTest, RectanglesAndBitmapHeaders) {
    std::int32_t in[4] = {-5, 32767, -32768, 40000};
    std::int16_t packed[4];
    tg::PackRect16(packed, in);
    std::int32_t out[4];
    tg::UnpackRect16(out, packed);
    EXPECT_EQ(out[0], -5);
    EXPECT_EQ(out[1], 32767);
    EXPECT_EQ(out[2], -32768);
    EXPECT_NE(out[3], 40000) << "beyond 16 bits is lost";

    tg::BitmapHeader32 bm{0, 13, 7, 2, 1, 1, 0xDEADBEEF};
    std::uint8_t p14[14];
    tg::PackBitmapHeader(p14, &bm);
    Golden g(14);
    g.U16(2, 13), g.U16(4, 7), g.U16(6, 2), g.U8(8, 1), g.U8(9, 1), g.U32(10, 0xDEADBEEF);
    EXPECT_EQ(std::vector<std::uint8_t>(p14, p14 + 14), g.b);
    tg::BitmapHeader32 back{};
    tg::UnpackBitmapHeader(&back, p14);
    EXPECT_EQ(std::memcmp(&back, &bm, sizeof bm), 0);
}

}  // namespace
