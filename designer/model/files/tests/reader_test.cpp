// Reading label files that are old, protected, foreign or damaged.
#include "files_fixture.h"

namespace {

using namespace tgtest_files;

class ReaderTest : public FilesTest {
protected:
    // A label with some of everything that has bytes behind its entry.
    std::vector<std::uint8_t> SampleLabel() {
        tg::KindData t = Named("Text");
        t.text.fontNumber = 1;
        t.text.marker = '#';
        std::strcpy(t.text.value, std::string(70, 'v').c_str());
        tg::StoreLongValueRef(t.text.sourceHead, TextBlock("source of the text field"));
        Add(tg::kKindText, t, 0, 0, 100, 20);
        tg::KindData m = Named("Multi");
        m.multi.marker = '"';
        m.multi.fontNumber = 2;
        std::uint32_t e = TextBlock("[Text]");
        std::memcpy(m.raw + 98, &e, 4);
        Add(tg::kKindMultiText, m, 0, 30, 100, 60, TextBlock("two\r\nlines"));
        std::uint8_t rows[4 * 2] = {0xF0, 0, 0x0F, 0, 0xAA, 0, 0x55, 0};
        tg::KindData b = Named("Bits");
        b.picture.marker = 0x20;
        Add(tg::kKindBitmap, b, 0, 70, 9, 74, tg::HandleToSlot(CreateBitmap(9, 4, 1, 1, rows)));
        HDC mdc = CreateMetaFileA(nullptr);
        LineTo(mdc, 10, 10);
        tg::KindData p = Named("Pic");
        p.picture.marker = 0x20;
        Add(tg::kKindPicture, p, 0, 80, 10, 90, tg::HandleToSlot(CloseMetaFile(mdc)));
        std::string file = Path("SAMPLE.LBL");
        EXPECT_EQ(tg::WriteLabel(file.c_str(), tg::kSaveNew), 1);
        return FileBytes(file);
    }
    std::vector<std::uint8_t> Snapshot() {
        std::vector<std::uint8_t> s;
        for (auto& r : tg::TableCopy()) {
            const auto* p = reinterpret_cast<const std::uint8_t*>(&r);
            s.insert(s.end(), p, p + offsetof(tg::FieldRecord, undoKeys));
        }
        const auto* st = reinterpret_cast<const std::uint8_t*>(&tg::Model().settings);
        s.insert(s.end(), st, st + sizeof(tg::LabelSettings));
        const auto* l = reinterpret_cast<const std::uint8_t*>(&tg::Model().links);
        s.insert(s.end(), l, l + sizeof(tg::LinkBlock));
        return s;
    }
};

TEST_F(ReaderTest, NotALabelFile) {
    std::string file = Path("TEXT.LBL");
    std::vector<std::uint8_t> b(400, 'x');
    WriteBytes(file, b);
    EXPECT_EQ(tg::ReadLabelFile(file.c_str(), "TEXT.LBL"), 0);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].message, tg::kMsgNotLabel);
    EXPECT_EQ(shown[0].argument, "TEXT.LBL");
}

TEST_F(ReaderTest, OldNineValueSettings) {
    Golden g(142 + 201);
    g.Str(0, "LAB0");
    const std::int32_t values[9] = {17, 800, 500, 2, 0, 0, 0, 0, 0};
    g.Bytes(4, values, sizeof values);
    g.U16(40, 1);
    g.U16(142, 99);
    g.U32(144, 343);
    g.U8(152, 1);
    g.U16(152 + 163, 99);
    std::string file = Path("OLD.LBL");
    WriteBytes(file, g.b);
    ASSERT_EQ(tg::ReadLabelFile(file.c_str(), "OLD.LBL"), 1);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].message, tg::kMsgInfo);
    EXPECT_EQ(shown[0].argument, "Old label version");
    const tg::LabelSettings& s = tg::Model().settings;
    EXPECT_EQ(s.width, 800);
    EXPECT_EQ(s.height, 500);
    EXPECT_EQ(s.across, 2);
    EXPECT_EQ(std::string(s.stockName, 2), "17");
    EXPECT_TRUE(tg::Doc().oldLabel);
}

TEST_F(ReaderTest, PasswordProtectedLabelAsksForTheEditPassword) {
    tg::Model().settings.flags |= tg::kLabelPassword;
    std::string file = Path("SECRET.LBL");
    ASSERT_EQ(tg::WriteLabel(file.c_str(), tg::kSaveNew), 1);
    int asked = 0;
    int give = 0;
    fakes.askEditPassword = [&] { return ++asked, give; };
    tg::CloseLabel();
    EXPECT_EQ(tg::ReadLabelFile(file.c_str(), "SECRET.LBL"), 0);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(shown.empty()) << "a refused password shows no message of the reader";
    give = 1;
    EXPECT_EQ(tg::ReadLabelFile(file.c_str(), "SECRET.LBL"), 1);
    EXPECT_EQ(asked, 2);
    fakes.askEditPassword = nullptr;  // no edit password configured
    EXPECT_EQ(tg::ReadLabelFile(file.c_str(), "SECRET.LBL"), 1);
    EXPECT_EQ(asked, 2);
}

TEST_F(ReaderTest, EntryCountsAndUnknownKinds) {
    Golden stock(142);
    stock.Str(0, "LAB0");
    stock.U16(14, 300);
    std::string file = Path("STOCKLIKE.LBL");
    WriteBytes(file, stock.b);
    ASSERT_EQ(tg::ReadLabelFile(file.c_str(), "STOCKLIKE.LBL"), 1) << "E = 0: a label without fields";
    EXPECT_TRUE(tg::TableCopy().empty());
    EXPECT_EQ(tg::Model().settings.width, 300);

    stock.U16(40, 0xFFFF);
    WriteBytes(file, stock.b);
    EXPECT_EQ(tg::ReadLabelFile(file.c_str(), "STOCKLIKE.LBL"), 0);
    EXPECT_TRUE(Shows(tg::kMsgError, "load:Globalalloc"));

    Golden odd(142 + 2 * 201);
    odd.Str(0, "LAB0");
    odd.U16(40, 2);
    odd.U16(142, 42);  // no such kind: skipped
    odd.U32(144, 544);
    odd.U16(343, 99);
    odd.U32(345, 544);
    WriteBytes(file, odd.b);
    EXPECT_EQ(tg::ReadLabelFile(file.c_str(), "STOCKLIKE.LBL"), 1);
    EXPECT_TRUE(tg::TableCopy().empty());
}

TEST_F(ReaderTest, DamagedFilesNeverChangeTheOpenLabel) {
    auto good = SampleLabel();
    ASSERT_GT(good.size(), 600u);
    // The open label: what the sample holds, read back once.
    std::string file = Path("SAMPLE.LBL");
    ASSERT_EQ(tg::ReadLabelFile(file.c_str(), "SAMPLE.LBL"), 1);
    auto before = Snapshot();
    std::string bad = Path("BAD.LBL");
    int failures = 0, reads = 0;
    auto attempt = [&](const std::vector<std::uint8_t>& bytes, const std::string& what) {
        WriteBytes(bad, bytes);
        shown.clear();
        ++reads;
        if (tg::ReadLabelFile(bad.c_str(), "BAD.LBL")) {
            // A damage the reader cannot tell: it is a label of its own now.
            ASSERT_EQ(tg::ReadLabelFile(file.c_str(), "SAMPLE.LBL"), 1) << what;
            before = Snapshot();  // new blocks, new keys
        } else {
            ++failures;
            EXPECT_FALSE(shown.empty() && bytes.size() >= 4 && std::memcmp(bytes.data(), "LAB0", 4) == 0 &&
                         !(bytes.size() > 12 && (bytes[12] & 0x40)))
                << "a failed read says why: " << what;
        }
        EXPECT_EQ(Snapshot(), before) << what;
    };
    for (std::size_t cut = 0; cut < good.size(); cut += (cut < 400 ? 7 : 1))
        attempt(std::vector<std::uint8_t>(good.begin(), good.begin() + cut), "cut at " + std::to_string(cut));
    std::uint32_t seed = 12345;
    for (int n = 0; n < 400; ++n) {
        auto b = good;
        seed = seed * 1103515245u + 12345u;
        std::size_t at = (seed >> 8) % b.size();
        b[at] ^= static_cast<std::uint8_t>(1u << ((seed >> 4) & 7));
        if (n % 3 == 0) b[(at * 7) % b.size()] = 0xFF;
        attempt(b, "flipped byte " + std::to_string(at));
    }
    // Sizes and offsets that point far outside the file.
    struct Patch {
        std::size_t at;
        std::uint32_t value;
    } patches[] = {{142 + 6, 0x7FFFFFFF}, {142 + 2, 0xFFFFFF00}, {142 + 201 + 6, 0x00100000},
                   {142 + 201 * 2 + 6, 0xFFFFFFFF}, {40, 0x7FFF}};
    for (const auto& p : patches) {
        auto b = good;
        std::memcpy(&b[p.at], &p.value, p.at == 40 ? 2 : 4);
        attempt(b, "patched " + std::to_string(p.at));
    }
    EXPECT_GT(failures, reads / 2);
}

}  // namespace
