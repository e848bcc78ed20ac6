// Reading label files that are old, protected, foreign or damaged.
#include <functional>
#include <utility>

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
    // The keys of the open label's own blocks: the text's source name, the
    // multi-line text's text and its expression.
    static std::vector<std::uint32_t> OpenLabelKeys() {
        std::vector<std::uint32_t> keys;
        for (auto& r : tg::TableCopy()) {
            if (r.kind == tg::kKindText && tg::HoldsLongValueRef(r.kd.text.sourceHead))
                keys.push_back(tg::LongValueKey(r.kd.text.sourceHead));
            if (r.kind == tg::kKindMultiText) {
                keys.push_back(r.longData);
                keys.push_back(r.kd.multi.expression);
            }
        }
        return keys;
    }
    // The sample's entries: text, multi-line text, bitmap, picture, trailer.
    static constexpr std::size_t Entry(std::size_t n) { return 142 + 201 * n; }
    static constexpr std::size_t kText = 0, kMulti = 1, kBits = 2;
    static constexpr std::size_t kKindAt = 0, kOffsetAt = 2, kSizeAt = 6, kFileKindData = 12;
    static void PutU32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) { std::memcpy(&b[at], &v, 4); }
    static std::uint32_t GetU32(const std::vector<std::uint8_t>& b, std::size_t at) {
        std::uint32_t v;
        std::memcpy(&v, &b[at], 4);
        return v;
    }
    // Where the data of the text's value chunk begins in the file.
    static std::size_t ValueChunkData(const std::vector<std::uint8_t>& b) {
        std::size_t pos = GetU32(b, Entry(kText) + kOffsetAt), end = pos + GetU32(b, Entry(kText) + kSizeAt);
        while (pos + 8 <= end && b[pos] == 0xAA) {
            if (b[pos + 1] == 3) return pos + 8;
            pos += 8 + GetU32(b, pos + 4);
        }
        ADD_FAILURE() << "no value chunk";
        return 0;
    }
    // The sample with the open label's keys written where a file holds
    // words: the multi-line text's expression word, and the text's value,
    // which then begins like a reference.
    std::vector<std::uint8_t> NamingLiveKeys(std::vector<std::uint8_t> b) {
        auto keys = OpenLabelKeys();
        EXPECT_EQ(keys.size(), 3u);
        if (keys.size() < 3) return b;
        PutU32(b, Entry(kMulti) + kFileKindData + 98, keys[1]);
        std::size_t v = ValueChunkData(b);
        PutU32(b, v, tg::kLongValueMagic);
        PutU32(b, v + 4, keys[2]);
        return b;
    }
    // The same with the text entry made a counter: its chunks have no slot.
    std::vector<std::uint8_t> AsCounter(std::vector<std::uint8_t> b) {
        b[Entry(kText) + kKindAt] = tg::kKindCounterText;
        b[Entry(kText) + 10 + 163] = tg::kKindCounterText;
        return b;
    }
    std::vector<std::uint8_t> Snapshot() {
        std::vector<std::uint8_t> s;
        for (auto& r : tg::TableCopy()) {
            const auto* p = reinterpret_cast<const std::uint8_t*>(&r);
            s.insert(s.end(), p, p + offsetof(tg::FieldRecord, undoKeys));
        }
        // The blocks themselves, not only the words that name them.
        for (std::uint32_t key : OpenLabelKeys()) {
            HGLOBAL mem = tg::GlobalFromKey(key);
            const char gone[] = "<freed>";
            if (!mem) {
                s.insert(s.end(), gone, gone + sizeof gone);
                continue;
            }
            const auto* p = static_cast<const std::uint8_t*>(GlobalLock(mem));
            s.insert(s.end(), p, p + GlobalSize(mem));
            GlobalUnlock(mem);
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
    std::size_t liveKeys = tg::LiveKeyCount();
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
        EXPECT_EQ(tg::LiveKeyCount(), liveKeys) << "blocks made or lost: " << what;
    };
    // The sample, and the sample naming the open label's keys in its words
    // (made again before each read: a read that succeeds brings new keys).
    const std::vector<std::pair<std::string, std::function<std::vector<std::uint8_t>()>>> variants = {
        {"", [&] { return good; }},
        {"naming live keys, ", [&] { return NamingLiveKeys(good); }},
        {"naming live keys without the multi-line data, ",
         [&] {
             auto b = NamingLiveKeys(good);
             PutU32(b, Entry(kMulti) + kSizeAt, 0);
             return b;
         }},
        {"naming live keys as a counter, ", [&] { return AsCounter(NamingLiveKeys(good)); }},
    };
    for (const auto& v : variants) {
        for (std::size_t cut = 0; cut < good.size(); cut += (cut < 400 ? 7 : 1)) {
            auto b = v.second();
            b.resize(cut);
            attempt(b, v.first + "cut at " + std::to_string(cut));
        }
        std::uint32_t seed = 12345;
        for (int n = 0; n < 400; ++n) {
            auto b = v.second();
            seed = seed * 1103515245u + 12345u;
            std::size_t at = (seed >> 8) % b.size();
            b[at] ^= static_cast<std::uint8_t>(1u << ((seed >> 4) & 7));
            if (n % 3 == 0) b[(at * 7) % b.size()] = 0xFF;
            attempt(b, v.first + "flipped byte " + std::to_string(at));
        }
        // Sizes and offsets that point far outside the file.
        struct Patch {
            std::size_t at;
            std::uint32_t value;
        } patches[] = {{142 + 6, 0x7FFFFFFF}, {142 + 2, 0xFFFFFF00}, {142 + 201 + 6, 0x00100000},
                       {142 + 201 * 2 + 6, 0xFFFFFFFF}, {40, 0x7FFF}};
        for (const auto& p : patches) {
            auto b = v.second();
            std::memcpy(&b[p.at], &p.value, p.at == 40 ? 2 : 4);
            attempt(b, v.first + "patched " + std::to_string(p.at));
        }
    }
    EXPECT_GT(failures, reads / 2);
}

// A word of a file that happens to equal a key of the open label: a failed
// read frees nothing of it, and a read that succeeds holds no such word.
TEST_F(ReaderTest, AFileNamingALiveKeyLeavesItsBlockAlone) {
    auto good = SampleLabel();
    std::string file = Path("SAMPLE.LBL");
    ASSERT_EQ(tg::ReadLabelFile(file.c_str(), "SAMPLE.LBL"), 1);
    const auto keys = OpenLabelKeys();
    ASSERT_EQ(keys.size(), 3u);
    struct Case {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&, std::uint32_t)> damage;
        bool reads;
    };
    auto failLater = [](std::vector<std::uint8_t>& b) { PutU32(b, Entry(kBits) + kSizeAt, 0x7FFFFFFF); };
    auto expression = [](std::vector<std::uint8_t>& b, std::uint32_t key) {
        PutU32(b, Entry(kMulti) + kFileKindData + 98, key);
    };
    auto lookAlike = [](std::vector<std::uint8_t>& b, std::uint32_t key, std::uint8_t type) {
        std::size_t v = ValueChunkData(b);
        b[v - 7] = type;
        PutU32(b, v, tg::kLongValueMagic);
        PutU32(b, v + 4, key);
    };
    const Case cases[] = {
        {"expression word of an entry without data",
         [&](std::vector<std::uint8_t>& b, std::uint32_t key) {
             expression(b, key);
             PutU32(b, Entry(kMulti) + kSizeAt, 0);
             failLater(b);
         },
         false},
        {"expression word when the source name fails",
         [&](std::vector<std::uint8_t>& b, std::uint32_t key) {
             expression(b, key);
             std::size_t head = Entry(kMulti) + kFileKindData + 40;
             PutU32(b, head, tg::kLongValueMagic);
             b[head + 8] = b[head + 9] = 0xFF;
         },
         false},
        {"value that begins like a reference",
         [&](std::vector<std::uint8_t>& b, std::uint32_t key) {
             lookAlike(b, key, 3);
             failLater(b);
         },
         false},
        {"mask that begins like a reference",
         [&](std::vector<std::uint8_t>& b, std::uint32_t key) {
             lookAlike(b, key, 2);
             failLater(b);
         },
         false},
        {"value that begins like a reference, read through", [&](auto& b, std::uint32_t key) { lookAlike(b, key, 3); },
         true},
    };
    std::string bad = Path("BAD.LBL");
    for (const Case& c : cases) {
        for (std::size_t k = 0; k < keys.size(); ++k) {
            ASSERT_EQ(tg::ReadLabelFile(file.c_str(), "SAMPLE.LBL"), 1);
            const auto live = OpenLabelKeys();
            const auto before = Snapshot();
            const std::size_t liveKeys = tg::LiveKeyCount();
            auto b = good;
            c.damage(b, live[k]);
            WriteBytes(bad, b);
            std::string what = std::string(c.what) + ", key " + std::to_string(k);
            if (!c.reads) {
                EXPECT_EQ(tg::ReadLabelFile(bad.c_str(), "BAD.LBL"), 0) << what;
                EXPECT_EQ(Snapshot(), before) << what;
                EXPECT_EQ(tg::LiveKeyCount(), liveKeys) << what;
                continue;
            }
            ASSERT_EQ(tg::ReadLabelFile(bad.c_str(), "BAD.LBL"), 1) << what;
            auto t = tg::TableCopy();
            ASSERT_FALSE(t.empty());
            EXPECT_FALSE(tg::HoldsLongValueRef(t[0].kd.text.value)) << what;
            EXPECT_EQ(std::memcmp(t[0].kd.text.value, "\x78\x56\x34\x12\0\0\0\0", 8), 0) << "plain text: " << what;
            EXPECT_EQ(tg::LiveKeyCount(), liveKeys) << "the same blocks, made anew: " << what;
        }
    }
}

}  // namespace
