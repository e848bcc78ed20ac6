// The font table's entries per character set, face names in their three
// forms, the mapping of stored names onto the table, and the measuring of
// Windows fonts at the printers' text resolution.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "tg_driver_contract.h"
#include "tg_view.h"
#include "tg_view_no_program.h"

namespace {

// The query answers of a driver that reports a text resolution.
class ResolutionDriver : public tgview::NoViewDriver {
public:
    explicit ResolutionDriver(int r) : r_(r) {}
    // Only the text resolution query gets the given value; the other codes get 0.
    int Query(tg::PtrWord, int code) override { return code == DQ_TEXT_RESOLUTION ? r_ : 0; }

private:
    int r_;
};

TEST(FontTable, ArialWithWesternCyrillicAndGreekMakesThreeEntriesInTableOrder) {
    std::vector<std::string> table;
    // The mask uses the bits of a Windows font signature: 0x1 Western, 0x4 Cyrillic, 0x8 Greek.
    // Each set beyond Western adds an entry with its number in hexadecimal, cc for 204 and a1 for
    // 161.
    tgview::AddFaceEntries(table, "Arial", 0x1 | 0x4 | 0x8);
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table[0], "Arial");
    EXPECT_EQ(table[1], "::ccArial");
    EXPECT_EQ(table[2], "::a1Arial");
    EXPECT_EQ(tgview::FaceDisplayName(table[0]), "Arial");
    EXPECT_EQ(tgview::FaceDisplayName(table[1]), "Arial [Cyrillic]");
    EXPECT_EQ(tgview::FaceDisplayName(table[2]), "Arial [Greek]");
}

TEST(FontTable, AFaceWithoutTheWesternBitStillGetsItsPlainEntryFirst) {
    std::vector<std::string> table;
    // Only the Cyrillic bit is set, yet two entries come out: the plain one does not depend on bit
    // 0x1.
    tgview::AddFaceEntries(table, "Thorn", 0x4);
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0], "Thorn");
    EXPECT_EQ(table[1], "::ccThorn");
}

TEST(FontTable, AFaceNearTheLimitStopsAtTheTablesRoom) {
    // Two places are left. The plain entry takes the first and the Eastern Europe entry of bit 0x2
    // the second; the remaining bits of the full mask find no room and are dropped.
    std::vector<std::string> table(tgview::kFontTableRoom - 2, "Filler");
    tgview::AddFaceEntries(table, "Wide", 0xFFFFFFFFu);
    EXPECT_EQ(table.size(), tgview::kFontTableRoom);
    EXPECT_EQ(table.back(), "::eeWide");
}

TEST(FontTable, TheScreensTableHoldsTrueTypeFacesOnly) {
    // Freed first, so that the entries checked come from this load and not from a table set
    // earlier.
    tgview::FreeFontTable();
    tgview::LoadFontTable();
    ASSERT_TRUE(tgview::FontTableLoaded());
    const auto& entries = tgview::FontTableEntries();
    EXPECT_LE(entries.size(), tgview::kFontTableRoom);
    for (const std::string& e : entries) {
        // Strictly less, so a terminating zero still fits into kFontEntryBytes.
        EXPECT_LT(e.size(), tgview::kFontEntryBytes);
        EXPECT_NE(e, "System") << "a bitmap font";
    }
    tgview::FreeFontTable();
}

TEST(FontNames, HashIsTheLowByteOfTheSumWithBitSeven) {
    // Even the empty name hashes to 128. Bit 7 keeps a hash from ever being 0, which leaves 0 free
    // to mean that no hash was stored, as in the MapFontFace calls below.
    EXPECT_EQ(tgview::FontNameHash(""), 128);
    EXPECT_EQ(tgview::FontNameHash("A"), 0x41 | 0x80);
    // The sum is 489 and its low byte 233, which has bit 7 set already, so the result is 233.
    EXPECT_EQ(tgview::FontNameHash("Arial"), static_cast<std::uint8_t>(((65 + 114 + 105 + 97 + 108) & 0xFF) | 0x80));
}

TEST(FontNames, NamesAreComparedOnTwelveCharactersWithoutCase) {
    // "Times New Ro" has exactly twelve characters, so the rest of the longer name is not looked
    // at.
    EXPECT_EQ(tgview::FontNameEqual("Times New Ro", "Times New Roman"), 1);
    EXPECT_EQ(tgview::FontNameEqual("times new roman", "Times New Roman"), 1);
    // A name that ends before the twelfth character must end in both: Arial is not Arial Black.
    // Two empty names do not count as equal either.
    EXPECT_EQ(tgview::FontNameEqual("Arial", "Arial Black"), 0);
    EXPECT_EQ(tgview::FontNameEqual("", ""), 0);
}

TEST(FontNames, AStoredNameMatchesOnTwelveCharactersAndTheHashTellsTwinsApart) {
    tgview::SetFontTableForTest({"Arial", "::ccArial", "Franklin Gothic Book", "Franklin Gothic Demi", "Times New Roman"});
    const char* stored = "Franklin Got";  // 12 characters of both
    EXPECT_EQ(tgview::MapFontFace(stored, 0), "Franklin Gothic Book") << "no hash: the first match";
    // The stored twelve characters fit both Franklin faces and the table lists Book first. The
    // hash is taken over the full name, so it leads past Book to Demi.
    EXPECT_EQ(tgview::MapFontFace(stored, tgview::FontNameHash("Franklin Gothic Demi")), "Franklin Gothic Demi");
    EXPECT_EQ(tgview::MapFontFace("Times New Ro", 0), "Times New Roman");
    // The prefix is part of the name here, in the comparison as well as in the hash, so the
    // Cyrillic entry is found and not plain Arial.
    EXPECT_EQ(tgview::MapFontFace("::ccArial", tgview::FontNameHash("::ccArial")), "::ccArial");
    // Arial is the answer whenever nothing fits: an unknown name, an empty one, or no table at
    // all.
    EXPECT_EQ(tgview::MapFontFace("Nothing Like", 0), "Arial");
    EXPECT_EQ(tgview::MapFontFace("", 0), "Arial");
    tgview::FreeFontTable();
    EXPECT_EQ(tgview::MapFontFace("Times New Ro", 0), "Arial") << "no table";
}

TEST(FontNames, PrefixBracketsAndCharsets) {
    char name[32] = "::ccArial";
    // The prefix is removed inside the caller's buffer, as is the bracket suffix below, so both
    // need writable arrays.
    tgview::StripCharsetPrefix(name);
    EXPECT_STREQ(name, "Arial");
    EXPECT_EQ(tgview::CharsetOfFace("::ccArial"), 204);
    // zz is not a hexadecimal number, so the character set comes from the locale instead.
    EXPECT_EQ(tgview::CharsetOfFace("::zzArial"), tgview::DefaultCharsetFromLocale());
    char shown[32] = "Arial [Cyrillic]";
    tgview::StripBracketSuffix(shown);
    EXPECT_STREQ(shown, "Arial");
    EXPECT_EQ(tgview::ExtractBracketText("Arial [Greek]"), "Greek");
    EXPECT_EQ(tgview::ExtractBracketText("Arial"), "");
    EXPECT_EQ(tgview::CharsetName(204), "Cyrillic");
    EXPECT_EQ(tgview::CharsetName(0), "");
    EXPECT_EQ(tgview::CharsetByName("Greek"), 161);
    // An unknown name gives 0, the same number as the ANSI set, whose own name is empty. A caller
    // cannot tell the two apart by this answer.
    EXPECT_EQ(tgview::CharsetByName("Klingon"), 0);
}

TEST(FontNames, TheCountryPicksTheDefaultCharacterSet) {
    // The first number is a country's dialling code, the second a Windows character set: 81,
    // Japan, gives 128 and 7, Russia, gives 204. 49, Germany, gives 1, the Windows default set.
    const std::pair<int, int> cases[] = {{81, 128}, {7, 204}, {972, 177}, {30, 161}, {49, 1}, {850, 129}, {386, 238}};
    for (const auto& c : cases) EXPECT_EQ(tgview::DefaultCharsetFromCountry(c.first), c.second) << c.first;
}

TEST(WindowsFonts, AbsoluteHeight100AtTheDefaultResolutionIs472Pixels) {
    const int r = tgview::PrinterResolutionForText();
    EXPECT_EQ(r, 1200) << "no driver answers query 174";
    // Sizes are in tenths of a millimetre and 0x4000 marks them as absolute; the mark stays on the
    // results. 100 units are 10 mm, and 10 / 25.4 * 1200 is 472.4, cut to 472; 50 units give 236.
    // A spacing word of 400 means no extra spacing and passes unchanged.
    const tgview::ResolutionWords w = tgview::ScaleWordsToResolution(0x4000 | 50, 0x4000 | 100, 400, r);
    EXPECT_EQ(w.height, 0x4000 | 472);
    EXPECT_EQ(w.width, 0x4000 | 236);
    EXPECT_EQ(w.spacing, 400);
}

TEST(WindowsFonts, NaturalWidthTakesTheHeightToWholePointsFirst) {
    // A width of 0x4000 alone asks for the natural width. 10 mm are 28.3 points, cut to 28, and 28
    // * 1200 / 72 is 466. The spacing is 10 above 400, and 10 units at 1200 dpi are 47 pixels.
    const tgview::ResolutionWords w = tgview::ScaleWordsToResolution(0x4000, 0x4000 | 100, 410, 1200);
    EXPECT_EQ(w.height, 0x4000 | 466);
    EXPECT_EQ(w.spacing, 400 + 47);
}

TEST(WindowsFonts, TheDriversResolutionIsUsedWhenItAnswers) {
    ResolutionDriver driver(600);
    tgview::SetViewDriver(&driver);
    EXPECT_EQ(tgview::PrinterResolutionForText(), 600);
    // The driver is a local object, so it has to be taken out before the test returns.
    tgview::SetViewDriver(nullptr);
}

TEST(WindowsFonts, MeasuringConvertsBackToLabelUnits) {
    HDC dc = CreateCompatibleDC(nullptr);
    const SIZE empty = tgview::MeasureWindowsFontText(dc, "Arial", 0x4000, 0x4000 | 100, 0x1000, "", 400, 0);
    EXPECT_EQ(empty.cx, 0);
    EXPECT_EQ(empty.cy, 0);
    const SIZE one = tgview::MeasureWindowsFontText(dc, "Arial", 0x4000, 0x4000 | 100, 0x1000, "W", 400, 0);
    // A 10 mm font: its cell is about 10 mm high in label units.
    EXPECT_GT(one.cy, 90);
    EXPECT_LT(one.cy, 140);
    // The line break starts a second line and itself adds no width or height; two lines are twice
    // as high as one.
    const SIZE two = tgview::MeasureWindowsFontText(dc, "Arial", 0x4000, 0x4000 | 100, 0x1000, "A\r\nB", 400, 0);
    EXPECT_NEAR(two.cy, 2 * one.cy, 2);
    // Both calls measure the same two characters, so their difference is the added spacing alone:
    // 450 is 50 units above the neutral 400.
    const SIZE wide = tgview::MeasureWindowsFontText(dc, "Arial", 0x4000, 0x4000 | 100, 0x1000, "WW", 450, 0);
    const SIZE plain = tgview::MeasureWindowsFontText(dc, "Arial", 0x4000, 0x4000 | 100, 0x1000, "WW", 400, 0);
    EXPECT_NEAR(wide.cx - plain.cx, 50, 2) << "one gap of 50 units";
    const SIZE single = tgview::MeasureWindowsFontText(dc, "Arial", 0x4000, 0x4000 | 100, 0x1000, "W", 450, 0);
    EXPECT_NEAR(single.cx, one.cx, 1) << "a single character is never widened";
    DeleteDC(dc);
}

TEST(WindowsFonts, RotationBecomesEscapement) {
    // lfEscapement counts tenths of a degree anticlockwise while the rotation counts quarter turns
    // clockwise, so one turn is 3600 - 900 = 2700.
    const std::pair<int, int> cases[] = {{0, 0}, {1, 2700}, {2, 1800}, {3, 900}};
    for (const auto& c : cases) {
        // Bit 0x2 of the style asks for bold. The height comes out as -40 because a negative
        // lfHeight means the character height, without the internal leading of the cell.
        HFONT f = tgview::CreateFieldFont("Arial", 0x4000, 0x4000 | 40, 0x1000 | 0x2, c.first, 400, 0);
        ASSERT_NE(f, nullptr);
        LOGFONTA lf{};
        GetObjectA(f, sizeof lf, &lf);
        EXPECT_EQ(lf.lfEscapement, c.second);
        EXPECT_EQ(lf.lfHeight, -40);
        EXPECT_EQ(lf.lfWeight, FW_BOLD);
        DeleteObject(f);
    }
    // The prefix must not reach GDI as part of the name: it moves into lfCharSet as 0xcc, 204. The
    // absolute width loses its 0x4000 mark and arrives as 20.
    HFONT cyr = tgview::CreateFieldFont("::ccArial", 0x4000 | 20, 0x4000 | 40, 0x1000, 0, 400, 0);
    LOGFONTA lf{};
    GetObjectA(cyr, sizeof lf, &lf);
    EXPECT_STREQ(lf.lfFaceName, "Arial");
    EXPECT_EQ(lf.lfCharSet, 204);
    EXPECT_EQ(lf.lfWidth, 20);
    DeleteObject(cyr);
    HFONT empty = tgview::CreateFieldFont("", 0x4000, 0x4000 | 40, 0x1000, 0, 400, 0);
    EXPECT_NE(empty, nullptr) << "an empty face name still makes a font";
    DeleteObject(empty);
}

}  // namespace
