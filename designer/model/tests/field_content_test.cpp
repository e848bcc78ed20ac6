// Source names, source expressions, lookup by name and remote field data.
#include "model_fixture.h"

namespace {

using tgtest_model::ModelTest;

class FieldContent : public ModelTest {};

struct SourceCase {
    int kind;
    const char* name;
    int longFlag;
    bool asRef;
    const char* head;  // expected head bytes when stored in place
};

std::size_t HeadOffset(int kind) {
    switch (kind) {
    case tg::kKindText: return offsetof(tg::TextKindData, sourceHead);
    case tg::kKindBarcode: return offsetof(tg::BarcodeKindData, sourceHead);
    case tg::kKindBitmap: return offsetof(tg::PictureKindData, sourceHead);
    case tg::kKindMultiText: return offsetof(tg::MultiTextKindData, sourceHead);
    default: return 21;
    }
}

void SetMarker(int kind, tg::KindData& kd, char marker) {
    switch (kind) {
    case tg::kKindText: kd.text.marker = marker; break;
    case tg::kKindBarcode: kd.barcode.marker = marker; break;
    case tg::kKindBitmap: kd.picture.marker = static_cast<std::uint8_t>(marker); break;
    case tg::kKindMultiText: kd.multi.marker = marker; break;
    case tg::kKindRfid: kd.rfid.marker = static_cast<std::uint8_t>(marker); break;
    default: kd.raw[15] = static_cast<std::uint8_t>(marker); break;
    }
}

TEST_F(FieldContent, SourceNamesGoToHeadContinuationOrBlock) {
    const SourceCase cases[] = {
        {tg::kKindText, "NINE_CHRS", 0, false, "NINE_CHRS"},
        {tg::kKindText, "TEN_CHARSX", 0, true, nullptr},
        {tg::kKindText, "FIFTEEN_CHARS_X", 1, false, "FIFTEEN_CH"},
        {tg::kKindBarcode, "FIFTEEN_CHARS_X", 1, false, "FIFTEEN_CH"},
        {tg::kKindBitmap, "TWENTY_FOUR_CHARACTERS_", 1, false, "TWENTY_FOUR"},
        {tg::kKindMultiText, "A_25_CHARACTER_LONG_NAME_", 1, true, nullptr},
        {tg::kKindQrCode, "TWENTY_FOUR_CHARACTERS__", 1, false, "TWENTY_FOUR_CHARACTERS__"},
        {tg::kKindRfid, "TEN_CHARSX", 0, true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " kind " + std::to_string(c.kind));
        tg::KindData kd{};
        SetMarker(c.kind, kd, '#');
        tg::SetFieldSourceName(c.kind, kd, c.name, c.longFlag);
        const std::uint8_t* head = kd.raw + HeadOffset(c.kind);
        EXPECT_EQ(tg::HoldsLongValueRef(head), c.asRef);
        if (c.head) {
            EXPECT_EQ(std::memcmp(head, c.head, std::strlen(c.head)), 0);
        }
        char out[101];
        EXPECT_EQ(tg::GetFieldSourceName(c.kind, kd, out), static_cast<int>(std::strlen(c.name)));
        EXPECT_STREQ(out, c.name);
        tg::SetFieldSourceName(c.kind, kd, "", 0);  // releases a block
        EXPECT_EQ(tg::GetFieldSourceName(c.kind, kd, out), 0);
    }
    tg::KindData kd{};
    kd.text.marker = '#';
    tg::SetFieldSourceName(tg::kKindText, kd, "FIFTEEN_CHARS_X", 1);
    EXPECT_EQ(kd.raw[181 + 9], 'H');  // no NUL in the head
    EXPECT_STREQ(reinterpret_cast<const char*>(kd.raw + 49), "ARS_X");
}

TEST_F(FieldContent, MarkerDecidesWhetherASourceNameExists) {
    tg::KindData kd{};
    std::strcpy(kd.text.sourceHead, "COL");
    for (char marker : {' ', '!'}) {
        kd.text.marker = marker;
        char out[101] = "x";
        EXPECT_EQ(tg::GetFieldSourceName(tg::kKindText, kd, out), 0);
        EXPECT_STREQ(out, "");
    }
    tg::KindData counter{};
    std::strcpy(counter.common.name, "&FEEDER");
    counter.text.marker = '"';
    char out[101];
    tg::GetFieldSourceName(tg::kKindCounterText, counter, out);
    EXPECT_STREQ(out, "FEEDER");
    tg::KindData fake{};
    std::strcpy(fake.common.name, "__DBFAKE__");
    tg::GetFieldSourceName(tg::kKindPicture, fake, out);
    EXPECT_STREQ(out, "__DBFAKE__");
}

TEST_F(FieldContent, SourceExpressionParts) {
    struct Case {
        const char* source;
        const char* expression;
        int decimals;
        int point;
    } cases[] = {{"A+B:2:0", "A+B", 2, 0}, {"A+B:2", "A+B", 2, 1}, {"A+B", "A+B", 0, 1}, {"A:3:x", "A", 3, 1}};
    for (const auto& c : cases) {
        char expr[64];
        int decimals = -1;
        tg::GetSourceExpression(c.source, expr);
        tg::GetSourceDecimals(c.source, &decimals);
        EXPECT_STREQ(expr, c.expression) << c.source;
        EXPECT_EQ(decimals, c.decimals) << c.source;
        EXPECT_EQ(tg::IsSourceDecimalPointOn(c.source), c.point) << c.source;
    }
}

// Formats whose decimal character is a comma and thousands a point.
struct CommaDecimals : tgtest_model::NullModelFormulas {
    void ScanNumberFormat(const char*, char& d, char& t) override { d = ',', t = '.'; }
};

TEST_F(FieldContent, StripLeadingZeros) {
    CommaDecimals formulas;
    tg::SetModelFormulas(&formulas);
    struct Case {
        const char* in;
        const char* format;
        const char* out;
    } cases[] = {{"000", "", "0"},     {"0012", "", "12"},       {"0.012", "#.##0", "12"},
                 {"00,5", "#,#", "0,5"}, {"0.000", "#.###", "0"}, {"120", "", "120"}};
    for (const auto& c : cases) {
        char text[32];
        std::strcpy(text, c.in);
        tg::StripLeadingZeros(text, c.format);
        EXPECT_STREQ(text, c.out) << c.in << " " << c.format;
    }
    EXPECT_EQ(tg::HasFormatChars("AB|C"), 1);
    EXPECT_EQ(tg::HasFormatChars("ABC"), 0);
}

TEST_F(FieldContent, FindFieldByNameIgnoresCaseAndOverlongNames) {
    AddText("First");
    AddText("Thirteen_Char");
    EXPECT_EQ(tg::FindFieldByName("FIRST"), 0);
    EXPECT_EQ(tg::FindFieldByName("thirteen_char"), 1);
    EXPECT_EQ(tg::FindFieldByName("Thirteen_Chars"), -1);
    EXPECT_EQ(tg::FindFieldByName("none"), -1);
    EXPECT_EQ(tg::FindFieldByName(""), -1);
    tg::DeleteField(0);
    EXPECT_EQ(tg::FindFieldByName("First"), -1);
}

TEST_F(FieldContent, LinkedValueText) {
    unsigned char slot[10] = {};
    char out[16] = "x";
    EXPECT_EQ(tg::GetLinkedValueText(out, slot, 15), 0);
    std::uint32_t key = Block("linked value text");
    tg::StoreLongValueRef(slot, key);
    ASSERT_EQ(tg::GetLinkedValueText(out, slot, 6), 1);
    EXPECT_STREQ(out, "linked");
    tg::FreeKeyedGlobal(key);
    EXPECT_EQ(tg::GetLinkedValueText(out, slot, 6), 0);  // a stale reference reads as none
}

TEST_F(FieldContent, WorkingBlockSourceBytes) {
    tg::SetWorkingSourceMarker(tg::kKindBitmap, '#');
    EXPECT_EQ(tg::WorkingBlock(tg::kKindBitmap).raw[43], '#');
    EXPECT_EQ(tg::WorkingBlock(tg::kKindBitmap).raw[44], 0);
    EXPECT_EQ(tg::GetWorkingSourceMarker(tg::kKindBitmap), '#');
    EXPECT_EQ(tg::GetWorkingSourceMarker(tg::kKindCircle), ' ');
    tg::SetWorkingDbColumn(tg::kKindBarcode, 3);
    EXPECT_EQ(tg::WorkingBlock(tg::kKindBarcode).raw[207], 3);
    int len = 0;
    char* mask = tg::GetWorkingMask(tg::kKindCounterBarcode, &len);
    EXPECT_EQ(len, 78);
    EXPECT_EQ(mask, reinterpret_cast<char*>(tg::WorkingBlock(tg::kKindBarcode).raw + 15));
    tg::GetWorkingMask(tg::kKindLine, &len);
    EXPECT_EQ(len, 19);
    tg::WorkingBlock(tg::kKindText).text.marker = '#';
    tg::SetFieldSourceName(tg::kKindText, tg::WorkingBlock(tg::kKindText), "COLUMN", 0);
    EXPECT_STREQ(tg::GetWorkingSourceName(tg::kKindText), "COLUMN");
    EXPECT_STREQ(tg::GetWorkingSourceName(tg::kKindCircle), "");
}

// Each track of a stripe keeps to its room of the 455-byte block: a longer
// text is cut there and the next track is left as it was.
TEST_F(FieldContent, StripeTracksKeepToTheirRoom) {
    struct Case {
        int track;
        std::size_t length, kept;
    } cases[] = {{1, 300, 158}, {2, 100, 80}, {3, 300, 214}, {1, 12, 12}};
    for (const Case& c : cases) {
        std::uint32_t block = 0;
        for (int t = 1; t <= 3; ++t) ASSERT_TRUE(tg::SetMagstripeTrackBlock(block, "T" + std::to_string(t), t));
        ASSERT_TRUE(tg::SetMagstripeTrackBlock(block, std::string(c.length, '7'), c.track));
        EXPECT_EQ(GlobalSize(tg::GlobalFromKey(block)), tg::kMagstripeBlockSize);
        for (int t = 1; t <= 3; ++t) {
            const std::string expected = t == c.track ? std::string(c.kept, '7') : "T" + std::to_string(t);
            EXPECT_EQ(tg::GetMagstripeTrack(block, t), expected) << c.track << "/" << t;
        }
        tg::FreeKeyedGlobal(block);
    }
    // A block of another size is replaced by a track block.
    std::uint32_t small = tg::KeyFromGlobal(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 16));
    ASSERT_TRUE(tg::SetMagstripeTrackBlock(small, "42", 2));
    EXPECT_EQ(tg::GetMagstripeTrack(small, 2), "42");
    tg::FreeKeyedGlobal(small);
    EXPECT_FALSE(tg::SetMagstripeTrackBlock(small, "42", 4));
}

}  // namespace
