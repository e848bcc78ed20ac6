// GS1-128 contents composed from application identifiers and the SSCC
// numbering, on Strikod's own AI table and check digits.
#include <gtest/gtest.h>

#include <fstream>

#include "oracle.h"
#include "tg_gs1.h"

namespace {

// A string and not a character, so that + joins it to the literals in the expected values.
const std::string kFnc1(1, tg::kGs1Fnc1);

// Builds an entry as if picked from the AI table. An AI that is not found leaves record null, so
// the tests must name listed ones wherever the record is used.
tg::AiEntry Entry(const char* ai, const std::string& data, bool variable = false) {
    tg::AiEntry e;
    e.index = tg::AiIndexOf(ai);
    e.record = e.index >= 0 ? &tg::AiTable()[e.index] : nullptr;
    e.data = data;
    e.variable = variable;
    return e;
}

TEST(Gs1Ai, TheTableHoldsEveryAiAndItsDescriptions) {
    EXPECT_EQ(tg::AiTableCount(), 119);
    struct Case {
        const char* ai;
        int text;
    };
    // The ids do not simply follow the AI order: 12 has 5000, and 7001 is expected to give 0.
    for (const Case& c : {Case{"00", 500}, Case{"01", 501}, Case{"02", 502}, Case{"10", 503}, Case{"11", 504},
                          Case{"12", 5000}, Case{"13", 505}, Case{"15", 506}, Case{"17", 507}, Case{"20", 508},
                          Case{"21", 509}, Case{"30", 512}, Case{"310", 513}, Case{"8001", 539}, Case{"8102", 544},
                          Case{"7001", 0}})
        EXPECT_EQ(tg::AiDescriptionId(c.ai), c.text) << c.ai;
    EXPECT_TRUE(tg::IsDateAi("17"));
    EXPECT_FALSE(tg::IsDateAi("12"));
    EXPECT_TRUE(tg::IsAlphanumericAi("8020"));
    EXPECT_FALSE(tg::IsAlphanumericAi("22"));
    // The brackets are padded so that the sign after them lands in the same column for AIs of two
    // and three digits.
    EXPECT_EQ(tg::FormatAiEntry(Entry("10", "LOT7")), "(10)   = LOT7");
    EXPECT_EQ(tg::FormatAiListLine("310", "Net weight"), "(310)  :  Net weight");
}

// The chosen AI is already in the list and the added one is the candidate, which AiConflicts takes
// first. Three of the pairs are tried both ways round, because the answer must not depend on which
// was picked first.
TEST(Gs1Ai, ConflictingAisAreRefused) {
    struct Case {
        const char* chosen;
        const char* added;
        bool conflicts;
    };
    for (const Case& c : {Case{"00", "01", true}, Case{"01", "00", true}, Case{"01", "37", true},
                          Case{"37", "01", true}, Case{"30", "02", true}, Case{"02", "30", true},
                          Case{"02", "37", false}, Case{"00", "10", false}})
        EXPECT_EQ(tg::AiConflicts(c.added, {Entry(c.chosen, "1")}), c.conflicts) << c.chosen << " " << c.added;
}

TEST(Gs1Ai, ComposingPlacesSeparatorsCheckDigitsAndMacros) {
    const tg::FormatChars fc;
    // 02 has a predefined length: no FNC1 after it, none at the end; its
    // 14th digit becomes the check digit.
    tg::AiComposition c = tg::ComposeAiContent({Entry("02", "09501101530009"), Entry("37", "12")}, fc);
    EXPECT_EQ(c.status, tg::AiComposeStatus::Ok);
    // The check digit for 0950110153000 is 3: with weights 3 and 1 from the right the sum is 47,
    // and 3 more reach 50. The typed 9 is therefore replaced.
    EXPECT_EQ(c.content, kFnc1 + "(02)09501101530003(37)12");
    // With no variable entry the mask is the same as the content.
    EXPECT_EQ(c.mask, c.content);
    // A variable-length 10 before another AI is closed by FNC1.
    c = tg::ComposeAiContent({Entry("10", "LOT7"), Entry("21", "S1")}, fc);
    EXPECT_EQ(c.content, kFnc1 + "(10)LOT7" + kFnc1 + "(21)S1");
    // Variable entries get format characters; prefix digits stand inside
    // the parentheses.
    c = tg::ComposeAiContent({Entry("310", "2000450"), Entry("10", "AB", true)}, fc);
    // The first digit of "2000450" moves into the parentheses and makes 3102, leaving the six
    // digits 000450. No FNC1 follows them, as this length is fixed too.
    EXPECT_EQ(c.content, kFnc1 + "(3102)000450(10)AB");
    // The mask has one format character for each character of "AB", while the content keeps the
    // data itself.
    EXPECT_EQ(c.mask, kFnc1 + "(3102)000450(10)''");
    // A clock date with its offset, parsed back into a clock entry.
    tg::AiEntry date = Entry("17", "261217");
    date.useClock = true;
    date.dayOffset = 30;
    c = tg::ComposeAiContent({date, Entry("10", "L1")}, fc);
    // With useClock set, the typed 261217 does not appear; the placeholder carries the offset of
    // 30 days instead.
    EXPECT_EQ(c.content, kFnc1 + "(17)<<dYYMMDD+30>>(10)L1");
    const std::vector<tg::AiEntry> back = tg::ParseAiContent(c.content, c.mask, fc);
    // ASSERT stops the test here on a wrong size, since the lines below index both entries.
    ASSERT_EQ(back.size(), 2u);
    EXPECT_STREQ(back[0].record->aiText, "17");
    EXPECT_TRUE(back[0].useClock);
    EXPECT_EQ(back[0].dayOffset, 30);
    EXPECT_EQ(back[1].data, "L1");
    // Empty data and 77 characters without parentheses are refused.
    EXPECT_EQ(tg::ComposeAiContent({Entry("10", "   ")}, fc).status, tg::AiComposeStatus::EmptyEntry);
    // Three lots of 20 and one number of 14 make 74 characters, and the nine digits of the four
    // AIs bring them to 83, past the limit even before any FNC1 is counted.
    const std::string lot(20, 'L');
    EXPECT_EQ(tg::ComposeAiContent({Entry("10", lot), Entry("21", lot), Entry("240", lot), Entry("01", "09501101530003")},
                                   fc).status,
              tg::AiComposeStatus::TooLong);
}

// Position 0 holds FNC1, the 01 field fills 1 to 16, 10ABC fills 17 to 21, a second FNC1 is at 22
// and 21X starts at 23. The content has no parentheses, so fields must be found by their lengths
// and separators.
TEST(Gs1Ai, FieldsCheckDigitsAndTheReadableMask) {
    const std::string content = kFnc1 + "0109501101530009" + "10ABC" + kFnc1 + "21X";
    EXPECT_EQ(tg::FindAiField(content, "01"), 1);
    EXPECT_EQ(tg::FindAiField(content, "21"), 23);
    // "00" does occur inside the data of 01, so a plain substring search would wrongly find it.
    EXPECT_EQ(tg::FindAiField(content, "00"), -1);
    // Works on a copy because ApplyAiCheckDigits edits its argument, and the checks below need the
    // original digit 9.
    std::string fixed = content;
    tg::ApplyAiCheckDigits(fixed);
    EXPECT_EQ(fixed.substr(1, 16), "0109501101530003");
    EXPECT_EQ(tg::ParenthesisedAiContent(content), kFnc1 + "(01)09501101530009(10)ABC" + kFnc1 + "(21)X");
    EXPECT_EQ(tg::BuildAiReadableMask(kFnc1 + "0109501101530009", kFnc1 + "(01)09501101530009"),
              kFnc1 + "(01)09501101530009");
    // The parentheses come from the readable text, but the clock placeholder stays in place of the
    // printed date.
    EXPECT_EQ(tg::BuildAiReadableMask("17<<dYYMMDD>>", "(17)261217"), "(17)<<dYYMMDD>>");
}

// Points the SSCC settings at an ini file in a test directory before each test. The settings live
// in shared state behind tg::Sscc(), so a test calls Settings to start from known values.
class Sscc : public ::testing::Test {
protected:
    void SetUp() override {
        ini_ = tgtest::TempDir("gs1_sscc") + "\\label.ini";
        tg::SetSsccIniPath(ini_);
    }
    // Each call replaces the whole file. The temporary stream is closed at the end of its
    // statement, so the file is complete before the counter is reset.
    void Settings(const char* iln, const char* serial, const char* step, const char* group) {
        std::ofstream(ini_) << "[EAN128]\nILN=" << iln << "\nSERIAL=" << serial << "\nSTEP=" << step
                            << "\nGROUP=" << group << "\n";
        tg::ResetSsccCounter();
    }
    std::string ini_;
};

// In the content, position 3 is the extension digit, 4 to 10 the ILN, 11 to 19 the serial and 20
// the check digit. CurrentSscc has to run first, because the content starts with a serial of
// zeros. With a group of 3, six labels use two serials.
TEST_F(Sscc, GroupsOfLabelsShareOneSerial) {
    Settings("0012345", "000000041", "1", "3");
    std::string content = kFnc1 + "00" + "0" + "0012345" + "000000000" + "0";
    tg::CurrentSscc(content);
    std::vector<std::string> serials;
    for (int label = 0; label < 6; ++label) {
        serials.push_back(content.substr(11, 9));
        const char check = content[20];
        // The 18 characters passed include the check digit's own place, which must not affect the
        // result. For serial 000000041 the weighted sum is 34, so the digit is 6.
        EXPECT_EQ(check, tg::Gs1CheckDigit(content.substr(3, 18))) << label;
        tg::NextSscc(content);
    }
    EXPECT_EQ(serials, (std::vector<std::string>{"000000041", "000000041", "000000041", "000000042", "000000042",
                                                 "000000042"}));
    // The check digit of 0 0012345 000000041, worked by hand.
    EXPECT_EQ(tg::Gs1CheckDigit("00012345000000041" "0"), '6');
}

TEST_F(Sscc, PrefixLengthsSerialLengthsAndANegativeStep) {
    // Five digits are padded to seven and eight to nine, while six stay as they are.
    EXPECT_EQ(tg::NormalisedIln("12345"), "0012345");
    EXPECT_EQ(tg::NormalisedIln("12345678"), "012345678");
    EXPECT_EQ(tg::NormalisedIln("123456"), "123456");
    // Prefix and serial together fill 16 digits: 6 + 10, 9 + 7 and 7 + 9.
    EXPECT_EQ(tg::SsccSerialLength("123456"), 10u);
    EXPECT_EQ(tg::SsccSerialLength("123456789"), 7u);
    EXPECT_EQ(tg::SsccSerialLength("0012345"), 9u);
    Settings("0012345", "000000005", "-9", "1");
    std::string content = kFnc1 + "00" + "0" + "0012345" + "000000005" + "0";
    tg::NextSscc(content);
    // 5 - 9 would be negative, so the serial stops at zero.
    EXPECT_EQ(content.substr(11, 9), "000000000");
    // NextSscc has to update the shared settings as well as the content string.
    EXPECT_EQ(tg::Sscc().serial, "000000000");
    // A serial that grows past its length no longer fits.
    Settings("0012345", "999999999", "1", "1");
    content = kFnc1 + "00" + "0" + "0012345" + "999999999" + "0";
    EXPECT_TRUE(tg::SsccSerialFits());
    tg::NextSscc(content);
    // 999999999 + 1 needs ten digits, but a seven-digit ILN leaves room for nine.
    EXPECT_FALSE(tg::SsccSerialFits());
    // Written and read back.
    tg::Sscc().serial = "000000777";
    tg::Sscc().step = -2;
    tg::Sscc().group = 4;
    tg::WriteSsccSettings();
    tg::ReadSsccSettings();
    EXPECT_EQ(tg::Sscc().serial, "000000777");
    EXPECT_EQ(tg::Sscc().step, -2);
    EXPECT_EQ(tg::Sscc().group, 4u);
    // A multi-pass printer's passes number the same labels.
    const tg::SsccSaved saved = tg::SaveSsccSerial();
    // Stands for the numbering done by one pass; restoring must bring back the serial saved before
    // it.
    tg::Sscc().serial = "000000999";
    tg::RestoreSsccSerial(saved);
    EXPECT_EQ(tg::Sscc().serial, "000000777");
}

}  // namespace
