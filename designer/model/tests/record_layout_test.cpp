// Layouts the clipboard, undo lists and label files depend on.
#include <gtest/gtest.h>

#include <cstring>

#include "tg_field_record.h"
#include "tg_label_settings.h"
#include "tg_model.h"
#include "tg_model_no_program.h"
#include "tg_each_test.h"

// Every seam this program links starts each test installed with its
// no-program base; fixtures install their fakes over them.
static const bool kSeamsInstalled = tgtest::InstallBeforeEachTest<tg::NoProgramModel>();

namespace {

TEST(RecordLayout, KindDataSizesPerKind) {
    const std::pair<int, std::size_t> cases[] = {
        {1, 202}, {2, 209}, {3, 202}, {4, 151}, {5, 151}, {6, 209}, {7, 103}, {8, 25}, {9, 25},
        {10, 96}, {11, 96}, {12, 22}, {13, 96}, {14, 95}, {15, 153}, {16, 150}, {17, 100}, {0, 0}, {99, 0}};
    for (auto [kind, size] : cases) EXPECT_EQ(tg::KindDataSize(kind), size) << "kind " << kind;
}

TEST(RecordLayout, KindDataStartsAtRecordOffset8) {
    tg::FieldRecord rec{};
    rec.kd.text.marker = '#';
    const auto* bytes = reinterpret_cast<const unsigned char*>(&rec);
    EXPECT_EQ(bytes[8 + 171], '#');
    rec.kind = tg::kKindQrCode;
    EXPECT_EQ(bytes[236], 14);
}

TEST(RecordLayout, LongValueRefNeedsMagicAndKey) {
    unsigned char slot[10] = {};
    EXPECT_FALSE(tg::HoldsLongValueRef(slot));
    const unsigned char magicOnly[8] = {0x78, 0x56, 0x34, 0x12, 0, 0, 0, 0};
    std::memcpy(slot, magicOnly, 8);
    EXPECT_FALSE(tg::HoldsLongValueRef(slot));  // handle 0: plain text
    tg::StoreLongValueRef(slot, 7);
    EXPECT_EQ(slot[0], 0x78);
    EXPECT_EQ(slot[3], 0x12);
    EXPECT_EQ(slot[4], 7);
    EXPECT_TRUE(tg::HoldsLongValueRef(slot));
    EXPECT_EQ(tg::LongValueKey(slot), 7u);
}

TEST(RecordLayout, RotationWords) {
    EXPECT_EQ(static_cast<std::uint16_t>(tg::FreeAngleWord(0)), 0x8000);
    EXPECT_TRUE(tg::IsFreeAngle(tg::FreeAngleWord(0)));
    EXPECT_FALSE(tg::IsFreeAngle(0));
    EXPECT_EQ(tg::FreeAngleDegrees(tg::FreeAngleWord(359)), 359);
}

TEST(RecordLayout, KindWords) {
    EXPECT_STREQ(tg::FieldKindWord(13), "CODABLOCK-F");
    EXPECT_STREQ(tg::FieldKindWord(16), "Magnetic Stripe");
    EXPECT_STREQ(tg::FieldKindWord(99), "Field");
}

}  // namespace
