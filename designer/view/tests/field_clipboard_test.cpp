// The field clipboard's blocks without a window: their layout, their
// checks against damaged blocks, and unique names of pasted fields.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <vector>

#include "tg_field_clipboard.h"
#include "tg_label_doc.h"
#include "tg_model.h"

namespace {

tgview::ClipItem Item(int kind, std::size_t dataBytes) {
    tgview::ClipItem item;
    item.kind = static_cast<std::uint32_t>(kind);
    item.record.kind = static_cast<std::uint16_t>(kind);
    item.record.left = 10 * kind;
    item.data.assign(dataBytes, static_cast<std::uint8_t>(kind));
    return item;
}

TEST(FieldClipboardBlock, ThreeFieldsMakeAHeaderAndTheirItemsBackToBack) {
    const std::vector<tgview::ClipItem> items{Item(tg::kKindText, 30), Item(tg::kKindRectangle, 0),
                                              Item(tg::kKindQrCode, 11)};
    const std::vector<std::uint8_t> block = tgview::PackClipBlock(items);
    ASSERT_EQ(block.size(), 8u + (316 + 30) + 316 + (316 + 11));
    EXPECT_EQ(block[0], 0xEE);
    EXPECT_EQ(block[1], 0x77);
    EXPECT_EQ(block[2] | block[3], 0);
    EXPECT_EQ(block[4], 3);
    EXPECT_EQ(block[5] | block[6] | block[7], 0);
    // The box's item: kind 8, no data, its record.
    const std::size_t box = 8 + 316 + 30;
    EXPECT_EQ(block[box], tg::kKindRectangle);
    EXPECT_EQ(block[box + 4] | block[box + 5] | block[box + 6] | block[box + 7], 0);
    std::vector<tgview::ClipItem> back;
    ASSERT_TRUE(tgview::ParseClipBlock(block.data(), block.size(), &back));
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[2].data, items[2].data);
    EXPECT_EQ(back[1].record.left, 80);
    EXPECT_EQ(tgview::PackClipItem(items[1]).size(), 316u);
}

TEST(FieldClipboardBlock, AWrongMagicOrASizePastTheBlockGivesNothing) {
    const std::vector<std::uint8_t> good = tgview::PackClipBlock({Item(tg::kKindText, 40), Item(tg::kKindLine, 0)});
    std::vector<tgview::ClipItem> items;
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"wrong magic", good});
    cases.back().bytes[0] = 0x11;
    cases.push_back({"cut short", std::vector<std::uint8_t>(good.begin(), good.end() - 1)});
    cases.push_back({"count too high", good});
    cases.back().bytes[4] = 3;
    cases.push_back({"data size past the end", good});
    cases.back().bytes[8 + 4] = 0xFF, cases.back().bytes[8 + 7] = 0x7F;
    cases.push_back({"kind out of range", good});
    cases.back().bytes[8] = 18;
    cases.push_back({"header only", std::vector<std::uint8_t>(good.begin(), good.begin() + 6)});
    for (const Case& c : cases) {
        items.push_back(tgview::ClipItem{});
        EXPECT_FALSE(tgview::ParseClipBlock(c.bytes.data(), c.bytes.size(), &items)) << c.what;
        EXPECT_TRUE(items.empty()) << c.what;
    }
    EXPECT_TRUE(tgview::ParseClipBlock(good.data(), good.size(), &items));
}

TEST(FieldClipboardNames, ANameInUseIsClearedAndAnEmptyOneStays) {
    tg::ResetModel();
    tg::UndoInit();
    tg::KindData kd{};
    std::memcpy(kd.common.name, "LOT", 3);
    tg::AddField(0, 0, 10, 10, &kd, tg::kKindRectangle, 0, 0, 0, 0);
    char taken[14] = "LOT", fresh[14] = "LOT2", empty[14] = "";
    EXPECT_EQ(tgview::CheckFieldNameUnique(taken), 0);
    EXPECT_STREQ(taken, "");
    EXPECT_EQ(tgview::CheckFieldNameUnique(fresh), -1);
    EXPECT_STREQ(fresh, "LOT2");
    EXPECT_EQ(tgview::CheckFieldNameUnique(empty), 0);
    tg::UndoFree();
    tg::ResetModel();
}

}  // namespace
