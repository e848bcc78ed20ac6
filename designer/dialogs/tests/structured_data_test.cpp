// HIBC LIC and UCC/EAN structured data: check characters, date and element
// checks, the whole-text validators, the parsers and builders, the links
// between fields by name, and the texts composed from element values.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "model_fixture.h"
#include "tg_model.h"
#include "tg_structured_data.h"
#include "tg_structured_entry.h"

namespace {

using tg::HibcElementBlock;

TEST(StructuredData, CheckCharacters) {
    struct Case {
        const char* text;
        char hibc;
    } hibc[] = {
        {"+A?", '8'},            // (41 + 10) mod 43
        {"+a?", '+'},            // lower case counts 0
        {"+A123PROD1?", 'I'},    // 147 mod 43 = 18
        {"?", '0'},
    };
    for (const Case& c : hibc) EXPECT_EQ(tg::HibcCheckCharacter(c.text), c.hibc) << c.text;
    std::string t = "+A?";
    tg::SetHibcCheckCharacter(t);
    EXPECT_EQ(t, "+A8");

    struct Digit {
        const char* text;
        char k;
    } mod10[] = {
        {"0950110153000?", '3'},  // GTIN 09501101530003
        {"400638133393?", '1'},   // EAN-13 4006381333931
        {"00?", '0'},             // a multiple of 10
        {"?", '0'},
        {"5", '0'},
        {"1A?", '9'},             // a non-digit counts 0: 1 x 1
    };
    for (const Digit& c : mod10) EXPECT_EQ(tg::Mod10CheckDigit(c.text), c.k) << c.text;

    std::string ean = "010950110153000X22810LOTX";
    tg::ApplyPrimaryCheckDigit(ean, true);
    EXPECT_EQ(ean, "010950110153000322810LOT3");
    ean = "010950110153000X240P";
    tg::ApplyPrimaryCheckDigit(ean, true, false);
    EXPECT_EQ(ean, "0109501101530003240P");
    std::string untouched = "010950110153000X";
    tg::ApplyPrimaryCheckDigit(untouched, false);
    EXPECT_EQ(untouched, "010950110153000X");
}

TEST(StructuredData, DatesAreAcceptedLooselyAndCheckedWhileTyping) {
    struct Case {
        const char* date;
        char flag;
        bool ok;
    } dates[] = {
        {"1225", '1', true},  {"1325", '1', false},   {"0051", '0', false},  // MMYY
        {"023126", '2', true}, {"123226", '2', false},                       // day 31 in February
        {"260231", '3', true}, {"261301", '3', false},
        {"26123124", '4', true}, {"26123125", '4', false},                   // hour 24
        {"26366", '5', true},  {"26367", '5', false}, {"26000", '5', false},
        {"2636624", '6', true}, {"2636625", '6', false},
        {"anything", '7', true},
    };
    for (const Case& c : dates) EXPECT_EQ(tg::ValidateHibcDate(c.date, c.flag), c.ok) << c.date << ' ' << c.flag;
    EXPECT_EQ(tg::DateElementLength('1'), 4);
    EXPECT_EQ(tg::DateElementLength('4'), 8);
    EXPECT_EQ(tg::DateElementLength('6'), 7);
    EXPECT_EQ(tg::DateElementLength('8'), 0);

    struct Typed {
        const char* text;
        int format;
        const char* left;
        bool beep;
    } typed[] = {
        {"13", tg::kDateMMDDYY, "", true},        // a month of 13 empties
        {"1232", tg::kDateMMDDYY, "12", true},    // a day of 32 keeps the month
        {"1231", tg::kDateMMDDYY, "1231", false},
        {"1", tg::kDateMMYY, "1", false},
        {"2613", tg::kDateYYMMDD, "26", true},
        {"261200", tg::kDateYYMMDD, "2612", true},
        {"26123125", tg::kDateYYMMDDHH, "261231", true},
        {"26367", tg::kDateYYJJJ, "26", true},
        {"2636625", tg::kDateYYJJJHH, "26366", true},
        {"99", tg::kDateYYJJJ, "99", false},      // the year is not checked
    };
    for (const Typed& c : typed) {
        bool beep = false;
        EXPECT_EQ(tg::DateAfterTyping(c.text, c.format, &beep), c.left) << c.text;
        EXPECT_EQ(beep, c.beep) << c.text;
    }
}

TEST(StructuredData, EditFilters) {
    using tg::EditFilter;
    struct Case {
        EditFilter filter;
        const char* text;
        const char* left;
    } cases[] = {
        {EditFilter::kLic, "A12", "A12"},  {EditFilter::kLic, "A1-", "A1"}, {EditFilter::kLic, "1AB", ""},
        {EditFilter::kLic, "A-B", ""},     {EditFilter::kAlphaNumeric, "AB1", "AB1"},
        {EditFilter::kAlphaNumeric, "AB/", "AB"}, {EditFilter::kAlphaNumeric, "A/B", ""},
        {EditFilter::kDigits, "12", "12"}, {EditFilter::kDigits, "12A", "12"}, {EditFilter::kDigits, "1A2", ""},
        {EditFilter::kDigits, "", ""},
    };
    for (const Case& c : cases) {
        bool beep = false;
        EXPECT_EQ(tg::FilterElementText(c.filter, c.text, &beep), c.left) << c.text;
        EXPECT_EQ(beep, std::strcmp(c.text, c.left) != 0) << c.text;
    }
}

TEST(StructuredData, WholeTextValidators) {
    struct Case {
        bool concatenated, primary, ucc;
        const char* text;
        bool ok;
    } cases[] = {
        // UCC/EAN primary
        {false, true, true, "0109501101530003", true},
        {false, true, true, "09501101530003", true},
        {false, true, true, "0109501101A30003", false},
        {false, true, true, "010950110153000", false},
        // UCC/EAN secondary AI(22)
        {false, false, true, "22810ABC1X", true},
        {false, false, true, "222123101L1X", true},
        {false, false, true, "222131201L1X", false},  // month 13
        {false, false, true, "22810AB-1X", false},
        {false, false, true, "21810ABC1X", false},
        // UCC/EAN concatenated
        {true, false, true, "0109501101530003229000057LOT13", true},
        {true, false, true, "0109501101530003\r\n229000057LOT13", true},
        {true, false, true, "0109501101530003240ABC", true},
        {true, false, true, "0109501101530003240", false},                 // empty PCN
        {true, false, true, "0109501101530003240ABCDEFGHIJKLMN", false},   // a PCN of 14
        {true, false, true, "01095011015A0003229000057LOT13", false},
        // HIBC primary
        {false, true, false, "+A123PROD1I", true},
        {false, true, false, "+1123PROD1I", false},  // LIC starts with a digit
        {false, true, false, "+A123PRODXI", false},  // unit of measure not a digit
        {false, true, false, "A123PROD1I", false},
        // HIBC secondary
        {false, false, false, "+$$7L1AB", true},
        {false, false, false, "+05123LOT1AB", true},
        {false, false, false, "+$$9000103251231LOTAB", true},
        {false, false, false, "+$$9000103251331LOTAB", false},  // month 13
        {false, false, false, "+A1234LOTAB", false},            // a letter then a digit: Julian test
        {false, false, false, "+$LOT-AB", false},
        // HIBC concatenated
        {true, false, false, "+A123PROD1/$$7L1C", true},
        {true, false, false, "+A123PROD1/\r\n$$7L1C", true},
        {true, false, false, "+A123PROD1$$7L1C", false},
        {true, false, false, "+A123PROD1/X7L1C", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tg::ValidateStructuredText(c.concatenated, c.primary, c.ucc, c.text), c.ok) << c.text;
}

std::string S(const char* slot) { return slot; }

TEST(StructuredData, ParsersFillTheElementBlock) {
    HibcElementBlock b{};
    tg::ParseHibcPrimary("+A123PROD1I", b);
    EXPECT_EQ(b.hibc.flag, '+');
    EXPECT_EQ(S(b.hibc.lic), "A123");
    EXPECT_EQ(S(b.hibc.pcn), "PROD");
    EXPECT_EQ(b.hibc.unit, '1');
    EXPECT_EQ(b.hibc.link, 'I');
    EXPECT_EQ(b.raw[21], 'I');

    HibcElementBlock plain{}, broken{};
    tg::ParseHibcConcatenated("+A123PROD1/$$9000103251231LOT1Q", plain);
    tg::ParseHibcConcatenated("+A123PROD1/\r\n$$9000103251231LOT1Q", broken);
    EXPECT_EQ(std::memcmp(plain.raw, broken.raw, sizeof plain.raw), 0);
    EXPECT_EQ(plain.raw[22], '/');
    EXPECT_EQ(S(plain.hibc.reference), "$$");
    EXPECT_EQ(plain.raw[26], '9');
    EXPECT_EQ(S(plain.hibc.quantity), "00010");
    EXPECT_EQ(plain.raw[33], '3');
    EXPECT_EQ(S(plain.hibc.date), "251231");
    EXPECT_EQ(S(plain.hibc.lot), "LOT1");
    EXPECT_EQ(plain.hibc.check, 'Q');

    HibcElementBlock mmyy{};
    tg::ParseHibcSecondary("+$$1225LOTIX", mmyy);
    EXPECT_EQ(mmyy.hibc.dateFlag, '1');
    EXPECT_EQ(S(mmyy.hibc.date), "1225");
    EXPECT_EQ(S(mmyy.hibc.lot), "LOT");
    EXPECT_EQ(mmyy.hibc.link, 'I');
    EXPECT_EQ(mmyy.hibc.check, 'X');

    HibcElementBlock julian{};
    tg::ParseHibcSecondary("+26123L1IX", julian);
    EXPECT_EQ(S(julian.hibc.reference), "2");
    EXPECT_EQ(julian.hibc.dateFlag, '5');
    EXPECT_EQ(S(julian.hibc.date), "26123");
    EXPECT_EQ(S(julian.hibc.lot), "L1");

    HibcElementBlock ai240{};
    tg::ParseUccEanConcatenated("0109501101530003240ABC", ai240);
    EXPECT_EQ(S(ai240.ucc.prefix), "01");
    EXPECT_EQ(ai240.ucc.indicator, '0');
    EXPECT_EQ(S(ai240.ucc.manufacturer), "950110153000");
    EXPECT_EQ(ai240.ucc.link, '3');
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(ai240.raw + 18)), "240");
    EXPECT_EQ(S(ai240.ucc.lot), "ABC");

    HibcElementBlock ai22{};
    tg::ParseUccEanConcatenated("0109501101530003\r\n229123452123126LOT13", ai22);
    EXPECT_EQ(S(ai22.ucc.ai), "22");
    EXPECT_EQ(ai22.ucc.quantityFlag, '9');
    EXPECT_EQ(S(ai22.ucc.quantity), "12345");
    EXPECT_EQ(ai22.ucc.dateFlag, '2');
    EXPECT_EQ(S(ai22.ucc.date), "123126");  // MMDDYY: six digits
    EXPECT_EQ(S(ai22.ucc.lot), "LOT1");

    // Too short: the block keeps what could be read.
    HibcElementBlock shortText{};
    tg::ParseHibcPrimary("+A1", shortText);
    EXPECT_EQ(shortText.hibc.flag, '+');
    EXPECT_EQ(S(shortText.hibc.lic), "");
}

TEST(StructuredData, BuildersGiveTheTextsBack) {
    struct Case {
        const char* text;
        bool ucc;
        int part;
        char link;
        const char* built;
    } cases[] = {
        {"+A123PROD1X", false, tg::kPartPrimary, 0, "+A123PROD1I"},
        {"+A123PROD1/$$9000103251231LOT1X", false, tg::kPartConcatenated, 0, nullptr},
        {"+$$7L1IX", false, tg::kPartSecondary, 'I', nullptr},
        {"+$$7L1IX", false, tg::kPartSecondary, 0, "+$$7L1**"},
        {"0109501101530009", true, tg::kPartPrimary, 0, "0109501101530003"},
        {"0100000000000009", true, tg::kPartPrimary, 0, "0100000000000000"},
        {"0109501101530009229000057LOT19", true, tg::kPartConcatenated, 0, "0109501101530003229000057LOT13"},
        {"0109501101530009240ABC", true, tg::kPartConcatenated, 0, "0109501101530003240ABC"},
        {"22810ABC1X", true, tg::kPartSecondary, '7', "22810ABC17"},
    };
    for (const Case& c : cases) {
        HibcElementBlock b{};
        if (c.ucc) {
            if (c.part == tg::kPartPrimary) tg::ParseUccEanPrimary(c.text, b);
            else if (c.part == tg::kPartSecondary) tg::ParseUccEanSecondary(c.text, b);
            else tg::ParseUccEanConcatenated(c.text, b);
        } else {
            if (c.part == tg::kPartPrimary) tg::ParseHibcPrimary(c.text, b);
            else if (c.part == tg::kPartSecondary) tg::ParseHibcSecondary(c.text, b);
            else tg::ParseHibcConcatenated(c.text, b);
        }
        std::string expected = c.built ? c.built : c.text;
        if (!c.built) {
            if (c.link) expected[expected.size() - 2] = c.link;
            tg::SetHibcCheckCharacter(expected);
        }
        EXPECT_EQ(tg::BuildStructuredText(b, c.ucc, c.part, c.link), expected) << c.text;
    }
}

std::string Compose(int kind, const tg::HibcPanelValues& v, bool prefix, char link, std::string* mask = nullptr,
                    std::string* twoLine = nullptr) {
    const tg::ComposedStructure c = tg::ComposeStructuredText(kind, v, prefix, link);
    if (mask) *mask = c.mask;
    if (twoLine) *twoLine = c.twoLine;
    return c.data;
}

TEST(StructuredData, TheDialogsElementsComposeTheText) {
    tg::HibcPanelValues v;
    v.lic = "A123";
    v.pcn = "PROD";
    v.unit = "1";
    v.reference = tg::kRefDoubleDollar;
    v.quantity = tg::kQuantityNone;
    v.date = tg::kDateNone;
    v.lot = "L1";
    std::string mask, twoLine;
    std::string data = Compose(tg::kStructHibcConcatenated, v, false, 0, &mask, &twoLine);
    std::string expected = "+A123PROD1/$$7L1*";
    tg::SetHibcCheckCharacter(expected);
    EXPECT_EQ(data, expected);
    EXPECT_EQ(mask, "+\\\\\\\\\\\\\\\\^/$$7\\\\*");
    EXPECT_EQ(twoLine, "+A123PROD1/\r\n" + data.substr(11));
    EXPECT_TRUE(tg::ValidateStructuredText(true, false, false, data));
    EXPECT_TRUE(tg::ValidateStructuredText(true, false, false, twoLine));

    // A secondary without a primary keeps its link and check positions.
    const tg::ComposedStructure lonely = tg::ComposeStructuredText(tg::kStructHibcSecondary, v, false, 0);
    EXPECT_TRUE(lonely.missingLink);
    EXPECT_EQ(lonely.data, "+$$7L1**");
    data = Compose(tg::kStructHibcSecondary, v, false, 'I');
    expected = "+$$7L1I*";
    tg::SetHibcCheckCharacter(expected);
    EXPECT_EQ(data, expected);

    v.indicator = "0";
    v.manufacturer = "950110153000";
    // Interleaved 2 of 5: 14 digits, no prefix.
    EXPECT_EQ(Compose(tg::kStructUccPrimary, v, false, 0, &mask), "09501101530003");
    EXPECT_EQ(mask, "^^^^^^^^^^^^^*");
    EXPECT_EQ(Compose(tg::kStructUccPrimary, v, true, 0), "0109501101530003");
    v.aiQuantity = tg::kQuantity5;
    v.aiQuantityText = "00005";
    v.aiDate = tg::kDateNone;
    v.aiLot = "LOT1";
    data = Compose(tg::kStructUcc22, v, true, 0, &mask, &twoLine);
    EXPECT_EQ(data, "0109501101530003229000057LOT13");
    EXPECT_EQ(mask, "01^^^^^^^^^^^^^*229^^^^^7\\\\\\\\*");
    EXPECT_EQ(twoLine, "0109501101530003\r\n229000057LOT13");
    v.pcn240 = "ABC";
    EXPECT_EQ(Compose(tg::kStructUcc240, v, true, 0), "0109501101530003240ABC");
    EXPECT_EQ(Compose(tg::kStructUcc240, v, false, 0), "");  // AI(240) needs the "01" form

    // The block of a composed text, with its variable elements.
    const HibcElementBlock b = tg::CollectHibcElements(tg::kStructUcc22, twoLine, tg::kVarLot | tg::kVarKeepFormat);
    EXPECT_EQ(S(b.ucc.lot), "LOT1");
    EXPECT_EQ(b.ucc.variable, tg::kVarLot | tg::kVarKeepFormat);
    EXPECT_TRUE(tg::BlockHasVariableElements(b, true));
    EXPECT_FALSE(tg::BlockHasVariableElements(tg::CollectHibcElements(tg::kStructUcc22, twoLine, tg::kVarKeepFormat), true));

    struct Flags {
        int kind;
        std::uint8_t before, after;
    } flags[] = {
        {tg::kStructHibcPrimary, 0x0C, 0x0B},   {tg::kStructUccPrimary, 0x0D, 0x0A},
        {tg::kStructHibcSecondary, 0x0E, 0x09}, {tg::kStructUccSecondary, 0x0F, 0x08},
        {tg::kStructHibcConcatenated, 0x0A, 0x0F}, {tg::kStructUcc22, 0x09, 0x0C},
    };
    for (const Flags& f : flags) EXPECT_EQ(tg::StructureFlagsFor(f.kind, f.before), f.after) << f.kind;
}


// Elements typed at print time: checked against the stored block, stored
// with the stored letters' case (HIBC capitals where the lengths differ).
TEST(StructuredEntry, TypedElementsAreCheckedAndStored) {
    HibcElementBlock hibc{};
    tg::ParseHibcConcatenated("+A123PROD1/$$8103261231LOT42S", hibc);
    HibcElementBlock kept = hibc;
    std::strcpy(kept.hibc.lot, "AB12");
    kept.hibc.variable = tg::kVarKeepFormat;
    HibcElementBlock ucc{};
    tg::ParseUccEanConcatenated("0101234567890128228103261231LOT428", ucc);
    struct Case {
        const HibcElementBlock* block;
        bool uccEan;
        int element;
        const char* typed;
        const char* stored;  // null: refused
    } cases[] = {
        {&hibc, false, tg::kElemQuantity, "5", nullptr},      // stored as two digits
        {&hibc, false, tg::kElemQuantity, "25", "25"},
        {&hibc, false, tg::kElemLic, "b456", "B456"},          // the stored letter's case
        {&hibc, false, tg::kElemLic, "1234", nullptr},         // a letter first
        {&hibc, false, tg::kElemLic, "AB1", nullptr},
        {&hibc, false, tg::kElemPcn, "", nullptr},
        {&hibc, false, tg::kElemPcn, "X-1", nullptr},
        {&hibc, false, tg::kElemPcn, "prod2", "PROD2"},
        {&hibc, false, tg::kElemUnit, "7", "7"},
        {&hibc, false, tg::kElemUnit, "x", nullptr},
        {&hibc, false, tg::kElemDate, "271340", nullptr},      // month 13
        {&hibc, false, tg::kElemDate, "27113", nullptr},       // the stored date's length
        {&hibc, false, tg::kElemDate, "271130", "271130"},
        {&hibc, false, tg::kElemLot, "", ""},                  // no lot
        {&hibc, false, tg::kElemLot, "lot9", "LOT9"},
        {&kept, false, tg::kElemLot, "ab12", "AB12"},
        {&kept, false, tg::kElemLot, "1B12", nullptr},         // a digit for a letter
        {&kept, false, tg::kElemLot, "AB1", nullptr},
        {&ucc, true, tg::kElemManufacturer, "12345678901", nullptr},
        {&ucc, true, tg::kElemManufacturer, "123456789012", "123456789012"},
        {&ucc, true, tg::kElemIndicator, "3", "3"},
        {&ucc, true, tg::kElemUccLot, "lot9", "lot9"},
    };
    for (const Case& c : cases) {
        HibcElementBlock b = *c.block;
        std::string typed = c.typed;
        EXPECT_EQ(tg::ValidateHibcElement(b, c.element, c.uccEan, typed), c.stored != nullptr) << c.typed;
        const bool stored = tg::StoreHibcElement(b, c.element, c.uccEan, &typed);
        ASSERT_EQ(stored, c.stored != nullptr) << c.typed;
        if (stored) EXPECT_EQ(tg::StoredElement(b, c.element, c.uccEan), c.stored) << c.typed;
        else EXPECT_EQ(std::memcmp(b.raw, c.block->raw, sizeof b.raw), 0) << c.typed << ": the block changed";
    }
    std::string typed = "";
    ASSERT_TRUE(tg::StoreHibcElement(hibc, tg::kElemLot, false, &typed));
    EXPECT_EQ(tg::BuildStructuredText(hibc, false, tg::kPartConcatenated, 0), "+A123PROD1/$$8103261231" "Y");

    EXPECT_EQ(tg::ElementMask("AB12", tg::FormatChars{}), "\\\\^^");
    EXPECT_EQ(tg::AdoptElementCase("AbC", "aBc"), "AbC");
    EXPECT_EQ(tg::AdoptElementCase("AbC", "ab"), "ab");
}

TEST(StructuredEntry, BoxesHaveIdentifiersAboveTheSlotsAndWidthsOfTheirElements) {
    EXPECT_EQ(tg::ElementControlId(50, 2, tg::kElemLot), 75);
    int field = 0, element = 0;
    ASSERT_TRUE(tg::SplitEntryControlId(50, 75, &field, &element));
    EXPECT_EQ(field, 2);
    EXPECT_EQ(element, tg::kElemLot);
    EXPECT_FALSE(tg::SplitEntryControlId(50, 49, &field, &element));

    HibcElementBlock b{};
    tg::ParseHibcConcatenated("+A123PROD1/$$8103261231LOT42S", b);
    b.hibc.variable = tg::kVarLot;
    EXPECT_EQ(tg::HibcFieldWidth(b), 13);
    EXPECT_EQ(tg::HibcCaptionWidth(b), 3);
    b.hibc.variable = tg::kVarQuantity | tg::kVarDate;
    EXPECT_EQ(tg::HibcFieldWidth(b), 6);
    EXPECT_EQ(tg::ElementInputLimit(b, tg::kElemQuantity, false), 2);
    EXPECT_EQ(std::string(tg::ElementCaption(tg::kElemIndicator, true)), "Pacakage indicator");
    b.ucc = {};
    b.ucc.variable = tg::kVarLic | tg::kVarLot;
    EXPECT_EQ(tg::UccEanCaptionWidth(b), 18);
    b.hibc.variable = 0;
    EXPECT_EQ(tg::HibcFieldWidth(b), 0);
}

class StructuredLinks : public tgtest_model::ModelTest {
protected:
    void Barcode(const char* name, std::uint8_t flags, const char* value) {
        tg::KindData kd{};
        std::strncpy(kd.barcode.name, name, sizeof kd.barcode.name - 1);
        kd.barcode.flags = flags;
        std::strncpy(kd.barcode.value, value, sizeof kd.barcode.value - 1);
        kd.barcode.barType = 108;
        tg::AddField(0, 0, 10, 10, &kd, tg::kKindBarcode, 0, 0, 0, 0);
    }
    std::string Value(int index) {
        tg::FieldRecord* t = tg::FieldTableLock(tg::Model().table);
        const std::string v = t[index].kd.barcode.value;
        tg::FieldTableUnlock(tg::Model().table);
        return v;
    }
};

constexpr std::uint8_t kPrimaryHibc = tg::kStructOn | tg::kStructPrimary | tg::kStructHibc;
constexpr std::uint8_t kSecondaryHibc = tg::kStructOn | tg::kStructHibc;

TEST_F(StructuredLinks, ASecondaryFindsThePrimaryWhoseNameMatchesBest) {
    // No primary: no link character.
    EXPECT_EQ(tg::FindLinkCharacterForName("HIBC2"), '\0');
    EXPECT_FALSE(tg::HasPrimaryStructuredField());
    Barcode("HIBC2", kSecondaryHibc, "+$$7L1**");
    Barcode("XYZ", kSecondaryHibc, "+$$7L2**");
    Barcode("HIBC1", kPrimaryHibc, "+A123PROD1I");
    Barcode("OTHER", kPrimaryHibc, "+B123PROD1K");
    EXPECT_TRUE(tg::HasPrimaryStructuredField());
    EXPECT_EQ(tg::FindLinkCharacter(0), 'I');
    EXPECT_EQ(tg::FindLinkCharacterForName("ZZZZ"), 'K');  // equal scores: the later field

    tg::UpdateSecondaryLink(2);
    std::string expected = "+$$7L1I*";
    tg::SetHibcCheckCharacter(expected);
    EXPECT_EQ(Value(0), expected);
    EXPECT_EQ(Value(1), "+$$7L2**");
}

TEST_F(StructuredLinks, ACodablockFieldKeepsItsElementBlock) {
    tg::KindData kd{};
    kd.codablock.flags = tg::kStructOn;
    tg::AddField(0, 0, 10, 10, &kd, tg::kKindCodablock, 0, 0, 0, 0);
    HibcElementBlock b = tg::CollectHibcElements(tg::kStructHibcConcatenated, "+A123PROD1/$$7L1C", tg::kVarLot);
    b.hibc.handles[0] = 0x1234;  // a handle no window of this run owns
    tg::SetStructuredDataParams(0, &b);
    HibcElementBlock read{};
    ASSERT_TRUE(tg::GetStructuredDataParams(0, &read));
    EXPECT_EQ(S(read.hibc.lot), "L1");
    EXPECT_EQ(read.hibc.variable, tg::kVarLot);
    EXPECT_EQ(read.hibc.handles[0], 0u);
    EXPECT_FALSE(tg::GetStructuredDataParams(1, &read));
}


TEST_F(StructuredLinks, OnlyStructuredFieldsWithVariableElementsTakePart) {
    Barcode("HIBC", tg::kStructOn | tg::kStructHibc | tg::kStructConcatenated, "+A123PROD1/$$8103261231LOT42S");
    Barcode("PLAIN", 0, "+A123PROD1/$$8103261231LOT42S");
    EXPECT_FALSE(tg::HibcFieldHasVariableParts(0));
    tg::FieldTableAddress()[0].kd.barcode.counterOptions = tg::kVarLot;
    tg::FieldTableAddress()[1].kd.barcode.counterOptions = tg::kVarLot;
    EXPECT_TRUE(tg::HibcFieldHasVariableParts(0));
    EXPECT_FALSE(tg::HibcFieldHasVariableParts(1));
    HibcElementBlock b{};
    ASSERT_TRUE(tg::ParseHibcFieldData(0, &b, false));
    EXPECT_EQ(S(b.hibc.lot), "LOT42");
    EXPECT_EQ(b.hibc.variable, tg::kVarLot);
    EXPECT_FALSE(tg::ParseHibcFieldData(1, &b, false));

    // A Codablock F field without the structured flag is left as it is.
    tg::KindData kd{};
    kd.raw[sizeof(tg::CodablockKindData)] = 'X';
    tg::AddField(0, 0, 10, 10, &kd, tg::kKindCodablock, 0, 0, 0, 0);
    tg::RefreshHibcCodablockParams();
    EXPECT_EQ(tg::FieldTableAddress()[2].kd.raw[sizeof(tg::CodablockKindData)], 'X');
    EXPECT_FALSE(tg::HibcFieldHasVariableParts(2));
}

}  // namespace
