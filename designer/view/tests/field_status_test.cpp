// The field status window's texts without a window: rotation words, font
// names with a character set, the kinds' language texts.
#include <gtest/gtest.h>

#include <string>

#include "tg_field_record.h"
#include "tg_field_status.h"

namespace {

// A rotation word counts quarter turns, so 3 reads 270. Words that are no quarter turn, whether a
// free angle of 30 degrees or the out-of-range 7, read as zero. Each text is padded with blanks to
// three characters.
TEST(FieldStatusTexts, RotationWordsShowQuarterTurnsAndFreeAnglesAsZero) {
    struct Case {
        std::int16_t word;
        const char* text;
    };
    const Case cases[] = {{0, "  0"}, {1, " 90"}, {2, "180"}, {3, "270"}, {tg::FreeAngleWord(30), "  0"}, {7, "  0"}};
    for (const Case& c : cases) EXPECT_EQ(tgview::RotationText(c.word), c.text) << c.word;
}

TEST(FieldStatusTexts, AFaceWithACharacterSetPrefixShowsTheSetsName) {
    struct Case {
        const char* name;
        const char* line;
    };
    // The two characters after the colons are a character set number in hexadecimal: CC is 204, 80
    // is 128, EE is 238. The prefix is cut off in each case, but 00 and BA add no set name behind
    // the face.
    const Case cases[] = {{"::CCArial", "Arial (Russian)"}, {"::00Arial", "Arial"},      {"Arial", "Arial"},
                          {"::80MS Mincho", "MS Mincho (Japanese)"}, {"::EECourier", "Courier (Eastern Europe)"},
                          {"::BAArial", "Arial"},                   {"", ""}};
    for (const Case& c : cases) EXPECT_EQ(tgview::FaceLineText(c.name), c.line) << c.name;
}

TEST(FieldStatusTexts, EachKindHasItsLanguageTextAndAnyOtherTheFieldsOne) {
    EXPECT_EQ(tgview::FieldKindTextNumber(tg::kKindText), 570);
    EXPECT_EQ(tgview::FieldKindTextNumber(tg::kKindCounterBarcode), 573);
    EXPECT_EQ(tgview::FieldKindTextNumber(tg::kKindCircle), 576);
    EXPECT_EQ(tgview::FieldKindTextNumber(tg::kKindQrCode), 584);
    EXPECT_EQ(tgview::FieldKindTextNumber(tg::kKindRfid), 587);
    // 99 checks the fallback: a number without a kind of its own gets 583, so the lookup has an
    // answer for it too.
    EXPECT_EQ(tgview::FieldKindTextNumber(99), 583);
}

}  // namespace
