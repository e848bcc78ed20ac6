// Barcode type rules: drawing types, check digits of every type against
// check characters computed here from the symbologies' own definitions,
// padding, and symbols drawn with the computed check digit read back by
// the host's decoders.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "oracle.h"
#include "render.h"
#include "strikod.h"
#include "tg_barcode_rules.h"
#include "tg_date_macros.h"
#include "tg_dialog_services.h"
#include "tg_field_record.h"
#include "tg_symbol_libs.h"
#include "tg_print_services_no_program.h"
#include "tg_model_no_program.h"
#include "tg_values_no_program.h"
#include "tg_dialogs_no_program.h"
#include "tg_each_test.h"

// Every seam this program links starts each test installed with its
// no-program base; fixtures install their fakes over them.
static const bool kSeamsInstalled = tgtest::InstallBeforeEachTest<tg::NoProgramModel, tg::NoProgramValues, tg::NoProgramDialogs>();

namespace {

using tg::CheckBarcodeCheckDigit;

// Stands in for the driver services with a capability word the test can change between two calls,
// since it is read again at each query.
class CapsPrint : public tg::NoDriverServices {
public:
    std::uint32_t caps = 0;
    std::uint32_t DrvGetCapabilities() override { return caps; }
};

// The member print lives as long as the fixture, so the pointer handed over in SetUp stays valid
// until TearDown takes it back.
struct PrintFixture : ::testing::Test {
    CapsPrint print;
    void SetUp() override { tg::SetDialogPrint(&print); }
    void TearDown() override { tg::SetDialogPrint(nullptr); }
};

// ---- Check characters computed from the definitions ----

// EAN/UPC/ITF: weights 3 and 1 from the right.
char Mod10(const std::string& digits) {
    int sum = 0, w = 3;
    // The step w = 4 - w swaps the weight between 3 and 1, and the walk starts at the last digit,
    // so that digit has weight 3 whatever the length.
    for (auto it = digits.rbegin(); it != digits.rend(); ++it, w = 4 - w) sum += (*it - '0') * w;
    // The outer modulo turns a difference of 10 into 0. For 1234567 the sum is 21+6+15+4+9+2+3 =
    // 60, so the digit is 0 and not 10.
    return static_cast<char>('0' + (10 - sum % 10) % 10);
}

// Codabar modulo 16 over start, data and stop.
char CodabarMod16(const std::string& withStartStop) {
    // A character's place in this string is its value: the digits are 0 to 9, the signs 10 to 15
    // and the start and stop letters 16 to 19.
    const std::string alphabet = "0123456789-$:/.+ABCD";
    int sum = 0;
    for (char c : withStartStop) sum += static_cast<int>(alphabet.find(static_cast<char>(toupper(c))));
    // The result lies between 0 and 15, so a start or stop letter can't come out as the check
    // character.
    return alphabet[static_cast<size_t>((16 - sum % 16) % 16)];
}

// Code 93: C over the data with weights 1..20, K over data + C with 1..15.
std::string Code93Checks(const std::string& data) {
    // The place in the string is the character's value, 0 to 42. The sums are taken modulo 47, so
    // this helper serves only data whose two remainders stay below 43, as they do for the texts
    // used here.
    const std::string alphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";
    auto check = [&](const std::string& s, int maxWeight) {
        int sum = 0, w = 1;
        for (auto it = s.rbegin(); it != s.rend(); ++it) {
            sum += static_cast<int>(alphabet.find(*it)) * w;
            // The weight starts again at 1 after maxWeight, which matters only for data longer
            // than 20 characters for C or 15 for K.
            w = w == maxWeight ? 1 : w + 1;
        }
        return alphabet[static_cast<size_t>(sum % 47)];
    };
    // For TEST93 the weighted sum is 3+18+87+112+70+174 = 464, and 464 modulo 47 is 41, which is
    // the plus sign.
    const char c = check(data, 20);
    // C now stands at the right end and takes weight 1, which moves each data character up by one
    // weight. For TEST93 the sum becomes 617, the remainder 6, and the two checks read +6.
    return std::string(1, c) + check(data + c, 15);
}

// MSI modulo 10: the odd positions from the right doubled as a number.
char MsiMod10(const std::string& data) {
    std::string odd, even;
    // Positions count from the right starting at 1, so the last digit goes to the odd group
    // whatever the length. 1234567 splits into 1357 and 246.
    for (size_t i = 0; i < data.size(); ++i) ((data.size() - i) % 2 == 1 ? odd : even) += data[i];
    // The group is doubled as one number, so carries run between its digits: 1357 becomes 2714. An
    // empty group is read as 0 because stoll throws on an empty string.
    const std::string doubled = std::to_string(std::stoll(odd.empty() ? "0" : odd) * 2);
    int sum = 0;
    // For 1234567 the digits of 2714 and 246 add up to 14 + 12 = 26, which gives the check digit
    // 4.
    for (char c : doubled + even) sum += c - '0';
    return static_cast<char>('0' + (10 - sum % 10) % 10);
}

// ---- Drawing types ----

TEST_F(PrintFixture, ItfKeepsItsTypeOnlyWithTheCapabilityBit) {
    print.caps = 0;
    EXPECT_EQ(tg::BarTypeToDriverType(BC_ITF), BC_INTERLEAVED_2OF5);
    print.caps = DC_KEEPS_TYPE_115;
    EXPECT_EQ(tg::BarTypeToDriverType(BC_ITF), BC_ITF);
    // These two answers are taken with the bit still set: it leaves the mapping of BC_AI_EAN128 to
    // BC_EAN128 in place and Code 39 unchanged.
    EXPECT_EQ(tg::BarTypeToDriverType(BC_AI_EAN128), BC_EAN128);
    EXPECT_EQ(tg::BarTypeToDriverType(BC_CODE39), BC_CODE39);
}

// ---- Check digits by type ----

TEST(BarcodeCheckDigits, Ean13AcceptsOnlyItsModulo10Digit) {
    const std::string twelve = "400638133393";
    // All ten last digits are tried. The weighted sum of the twelve digits is 89, so only 1 may be
    // accepted.
    for (char last = '0'; last <= '9'; ++last) {
        std::string content = twelve + last;
        EXPECT_EQ(CheckBarcodeCheckDigit(BC_EAN13, content, 0), last == Mod10(twelve)) << content;
        std::string fixed = twelve + last;
        // Despite its name the call overwrites the last position instead of lengthening the text:
        // from each of the ten endings the result is the same thirteen digits.
        tg::AppendBarcodeCheckDigit(BC_EAN13, 0, fixed);
        EXPECT_EQ(fixed, twelve + Mod10(twelve));
    }
}

// Runs each type through the same three steps: the right check characters are accepted, a changed
// last one is refused, and the repair brings the right text back. Code 93 skips the repair.
TEST(BarcodeCheckDigits, TableOfTypes) {
    struct Case {
        int type;
        std::string data;  // without the check character(s)
        std::string checks;
        int option2;
    };
    // The two-digit MSI row computes its second digit over the data and the first digit together:
    // 1234567 gives 4, then 12345674 gives 1, so the checks are 41.
    const Case cases[] = {
        {BC_EAN8, "1234567", std::string(1, Mod10("1234567")), 0},
        {BC_UPCA, "03600029145", std::string(1, Mod10("03600029145")), 0},
        {BC_ITF, "1234567890123", std::string(1, Mod10("1234567890123")), 0},
        {BC_INTERLEAVED_2OF5, "1234567", std::string(1, Mod10("1234567")), 0},
        {BC_CODE93, "TEST93", Code93Checks("TEST93"), 0},
        {BC_CODE93, "CODE 93", Code93Checks("CODE 93"), 0},
        {BC_MSI, "1234567", std::string(1, MsiMod10("1234567")), 0},
        {BC_MSI, "80523", std::string(1, MsiMod10("80523")), 0},
        {BC_MSI, "1234567",
         std::string(1, MsiMod10("1234567")) + MsiMod10("1234567" + std::string(1, MsiMod10("1234567"))),
         tg::kOpt2MsiTwoDigits},
    };
    for (const Case& c : cases) {
        std::string good = c.data + c.checks;
        EXPECT_TRUE(CheckBarcodeCheckDigit(c.type, good, c.option2)) << c.type << " " << good;
        std::string bad = good;
        // The replacement differs from the right digit in each case, as a 0 becomes 1 and anything
        // else becomes 0.
        bad.back() = bad.back() == '0' ? '1' : '0';
        // Code 93 ends in a letter instead. The right last characters of the two texts are 6 and
        // 0, so A is wrong for both.
        if (c.type == BC_CODE93) bad.back() = bad.back() == 'A' ? 'B' : 'A';
        EXPECT_FALSE(CheckBarcodeCheckDigit(c.type, bad, c.option2)) << c.type << " " << bad;
        std::string fixed = bad;
        if (c.type != BC_CODE93) {
            // Only the last character was spoilt, so for two-digit MSI the first check digit is
            // still right when the repair runs.
            EXPECT_EQ(tg::AppendBarcodeCheckDigit(c.type, c.option2, fixed), tg::kCheckWritten) << c.type;
            EXPECT_EQ(fixed, good) << c.type;
        }
    }
}

TEST(BarcodeCheckDigits, CodabarIsCheckedWithStartAndStopAdded) {
    // 1234 is checked as A1234A: its last data character is the check place.
    const std::string data = "123";
    // With 0 in the check place the sum is 16+1+2+3+0+16 = 38. That leaves 6 modulo 16, so the
    // check value is 10, the minus sign.
    const char c = CodabarMod16("A" + data + "0A");  // the check place counts 0
    std::string good = data + c;
    EXPECT_TRUE(CheckBarcodeCheckDigit(BC_CODABAR, good, 0)) << good;
    // Content that already has its start and stop letters must give the same answer as the bare
    // content, so the letters may not be added a second time.
    std::string wrapped = "A" + data + c + "A";
    EXPECT_TRUE(CheckBarcodeCheckDigit(BC_CODABAR, wrapped, 0)) << wrapped;
    std::string bad = data + (c == '9' ? '8' : '9');
    EXPECT_FALSE(CheckBarcodeCheckDigit(BC_CODABAR, bad, 0));
    // The wrong 9 stands in the check place between the letters, and the repair has to find it
    // there and not at the end of the text.
    std::string fixed = "A" + data + "9A";
    tg::AppendBarcodeCheckDigit(BC_CODABAR, 0, fixed);
    EXPECT_EQ(fixed, "A" + data + c + "A");  // written before the stop character
}

TEST(BarcodeCheckDigits, DataBarNeedsSixteenCharactersAfter01) {
    // 01 and thirteen digits make fifteen characters, with no place left for a check digit, so the
    // content is refused whatever its digits are.
    std::string fifteen = "01" + std::string("0950110153000");
    EXPECT_FALSE(CheckBarcodeCheckDigit(BC_RSS, fifteen, 0));
    const std::string gtin13 = "0950110153000";
    // The check digit is computed over the thirteen digits after 01 and not over the 01 itself.
    // Their weighted sum is 47, so it is 3.
    std::string good = "01" + gtin13 + Mod10(gtin13);
    EXPECT_TRUE(CheckBarcodeCheckDigit(BC_RSS, good, 0)) << good;
    std::string bad = good;
    // Index 15 is the sixteenth and last character, the check digit.
    bad[15] = bad[15] == '0' ? '1' : '0';
    EXPECT_FALSE(CheckBarcodeCheckDigit(BC_RSS, bad, 0));
    tg::AppendBarcodeCheckDigit(BC_RSS, 0, bad);
    EXPECT_EQ(bad, good);
}

// The two lists together name each type number from 100 to 122 once, so a change to the rule for
// one of them shows up here.
TEST(BarcodeCheckDigits, TypesThatNeedAChecks) {
    for (int t : {100, 101, 102, 103, 104, 105, 106, 109, 113, 115, 116, 117, 118, 119, 120, 121})
        EXPECT_TRUE(tg::BarTypeNeedsCheck(t, 1)) << t;
    for (int t : {107, 108, 110, 111, 112, 114, 122}) EXPECT_FALSE(tg::BarTypeNeedsCheck(t, 1)) << t;
    // Type 103 needs a check with 1 as the second argument, so the 0 alone turns the answer to
    // false.
    EXPECT_FALSE(tg::BarTypeNeedsCheck(103, 0));
}

TEST(BarcodeValidity, DataBarAndPharmacodeAreCheckedByTheirLibraries) {
    const std::string gtin13 = "0950110153000";
    const std::string databar = "01" + gtin13 + Mod10(gtin13);
    // This must run before the library is loaded: the same content is refused here and accepted
    // further down, and only the loading lies between.
    EXPECT_FALSE(tg::ValidateBarcodeContent(BC_RSS, databar, 0)) << "no library: refused";
    EXPECT_FALSE(tg::RssLibraryAnswers());
    char exe[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, exe, sizeof exe);
    std::string dir = exe;
    // The cut keeps the backslash, so the library names can be joined on directly and are looked
    // for beside the test program, not in the working directory.
    dir.resize(dir.find_last_of('\\') + 1);
    HMODULE rss = tg::RssLoad((dir + "rss.dll").c_str());
    HMODULE codelet = tg::PharmacodeLoad((dir + "Codelet.dll").c_str());
    ASSERT_NE(rss, nullptr);
    ASSERT_NE(codelet, nullptr);
    EXPECT_TRUE(tg::RssLibraryAnswers());
    EXPECT_TRUE(tg::PharmacodeLibraryAnswers());
    EXPECT_TRUE(tg::ValidateBarcodeContent(BC_RSS, databar, 0));
    EXPECT_FALSE(tg::ValidateBarcodeContent(BC_RSS, "01ABC", 0));
    EXPECT_TRUE(tg::ValidateBarcodeContent(BC_PHARMACODE, "1234", 0));
    EXPECT_FALSE(tg::ValidateBarcodeContent(BC_PHARMACODE, "12A4", 0));
    EXPECT_GT(tg::CalcSymbolLength(BC_RSS, 0, 30, 2, databar, 0, 0, 0, 0), 0);
    EXPECT_GT(tg::CalcSymbolLength(BC_PHARMACODE, 0, 30, 2, "1234", 0, 0, 0, 0), 0);
    // Both are unloaded again because the test's first checks count on a process in which the
    // DataBar library isn't loaded.
    tg::PharmacodeUnload(codelet);
    tg::RssUnload(rss);
}

// ---- Padding and masks ----

TEST(BarcodePadding, Ean8IsPaddedAndGetsItsCheckDigit) {
    std::string content = "12345";
    EXPECT_TRUE(tg::PadBarcodeContent(content, BC_EAN8, 0, 0, ""));
    // Zeros fill the content on the right up to seven digits, 1234500. The weighted sum is 33, so
    // the check digit in the eighth place is 7.
    EXPECT_EQ(content, "12345007");
}

TEST(BarcodePadding, ARefusedContentReadsZerosAndIsReported) {
    // The letter makes the content unfit for EAN-8. The caller is told by the return value and
    // still gets a content of full length.
    std::string content = "12A45";
    EXPECT_FALSE(tg::PadBarcodeContent(content, BC_EAN8, 0, 0, ""));
    EXPECT_EQ(content.size(), 8u);
    EXPECT_EQ(content.substr(0, 7), "0000000");
}

TEST(BarcodePadding, DefaultMasksAndLengths) {
    struct Case {
        int type;
        size_t length;
    };
    const Case cases[] = {{103, 13}, {104, 8}, {109, 12}, {110, 7}, {111, 2}, {112, 5}, {115, 14}, {116, 9},
                          {119, 8},  {121, 16}, {101, 0}, {108, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(tg::DefaultBarcodeMask(c.type, 0), std::string(c.length, '^')) << c.type;
        // A type with a length of its own ignores the mask passed in. For the rows with 0 the
        // length comes from that mask, three characters here.
        EXPECT_EQ(tg::BarcodeContentLength(c.type, "^^^", 0), c.length ? static_cast<int>(c.length) : 3) << c.type;
    }
    // The option decides as well as the type: with kRssExpanded there is no default mask.
    EXPECT_EQ(tg::DefaultBarcodeMask(BC_RSS, tg::kRssExpanded), "");
}

// The answer depends on both arguments: Code 39 changes its answer with the ratio, while EAN-13
// allows an odd width at the ratio where Code 39 refuses it.
TEST(BarcodeWidths, OddWidthsByTypeAndRatio) {
    EXPECT_FALSE(tg::BarAllowsOddWidth(BC_CODE39, tg::kRatio25));
    EXPECT_TRUE(tg::BarAllowsOddWidth(BC_CODE39, tg::kRatio3));
    EXPECT_TRUE(tg::BarAllowsOddWidth(BC_EAN13, tg::kRatio25));
    EXPECT_EQ(tg::WidthIdToDots(303), 3);
}

// ---- Drawn with the computed check digit, read by an outside decoder ----

TEST(BarcodeCheckDigits, SymbolsWithTheComputedCheckDigitDecode) {
    struct Case {
        int type;
        std::string content;  // the last position is the check place
        const char* format;
    };
    const Case cases[] = {
        {BC_EAN13, "4006381333930", "EAN-13"},
        {BC_EAN8, "12345670", "EAN-8"},
        {BC_UPCA, "036000291450", "UPC-A"},
        {BC_ITF, "12345678901230", "ITF"},
    };
    for (const Case& c : cases) {
        std::string content = c.content;
        content.back() = content.back() == '9' ? '0' : static_cast<char>(content.back() + 1);  // wrong on purpose
        // The check digit is written over the last position, so content keeps its length and is
        // afterwards both the text drawn and the text expected back.
        tg::AppendBarcodeCheckDigit(c.type, 0, content);
        // ITF is drawn with the library code of interleaved 2 of 5, while its check digit above is
        // still computed under its own type.
        RenderRequest request{static_cast<unsigned>(tg::BarLibraryCode(c.type == BC_ITF ? BC_INTERLEAVED_2OF5 : c.type)),
                              content};
        request.ratio = 25;
        const Pixels p = Render(request);
        ASSERT_GT(p.width, 0) << c.type;
        const auto found = tgtest::ZXingRead(SaveImage(p, "rule_" + std::to_string(c.type)), "-noscale");
        // The test stops here unless exactly one symbol was read, because the next line takes the
        // first result.
        ASSERT_EQ(found.size(), 1u) << c.type;
        EXPECT_EQ(found[0].text, content) << c.type;
    }
    // Code 93: the decoder itself verifies both check characters.
    std::string code93 = "TEST93";
    // The call takes a plain character pointer, so the text is copied into a writable buffer,
    // where the added zero bytes end it.
    std::vector<char> buf(code93.begin(), code93.end());
    buf.resize(buf.size() + 4, 0);
    const unsigned ck = static_cast<unsigned>(TgBar_GetCode93ChkDigit(buf.data()));
    // The two check characters come packed in one number, the first in the low byte and the second
    // in the byte above it.
    std::string withChecks = code93 + static_cast<char>(ck & 0xFF) + static_cast<char>(ck >> 8);
    EXPECT_TRUE(CheckBarcodeCheckDigit(BC_CODE93, withChecks, 0));
    EXPECT_EQ(withChecks.substr(6), Code93Checks(code93));
    // The symbol is drawn from the text without its checks, and the decoder returns it without
    // them too. An added pair would show up in the comparison.
    const Pixels p = Render(RenderRequest{TGBAR_CODE93, code93});
    const auto found = tgtest::ZXingRead(SaveImage(p, "rule_code93"));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].text, code93);
}

}  // namespace

// A DataBar's field is measured on its content with the date macros
// expanded, as it is drawn: the library reads no "<<d" macro.
TEST(BarcodeFieldSize, ADataBarIsMeasuredWithItsDatesExpanded) {
    char exe[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, exe, sizeof exe);
    std::string dir = exe;
    dir.resize(dir.find_last_of('\\') + 1);
    HMODULE rss = tg::RssLoad((dir + "rss.dll").c_str());
    ASSERT_NE(rss, nullptr);
    const std::string head = "(01)98898765432106(17)";
    std::string dated = head + "<<dYYMMDD>>";
    std::string written = dated;
    tg::ExpandDateCodes(written);
    // The macro must have shrunk to six digits. Otherwise both measurements below could agree on a
    // text that was never expanded.
    ASSERT_EQ(written.size(), head.size() + 6);
    auto measure = [](const std::string& content) {
        // The block starts zeroed, so only the members set below can influence the size.
        tg::KindData kd{};
        tg::BarcodeKindData& b = kd.barcode;
        b.barType = BC_RSS;
        b.asBitmap = 1;
        b.barHeight = 40;
        b.moduleWidth = tg::kWidthIdBase + 2;
        b.symbologyOptions = tg::kRssExpandedStacked;
        b.params185[1] = 3;
        std::snprintf(b.value, sizeof b.value, "%s", content.c_str());
        return tg::CalcBarcodeFieldSize(kd);
    };
    // The text with its date already written gives the reference height, and the text with the
    // macro must reach the same one.
    const int height = measure(written);
    EXPECT_NE(height, 40) << "the written date is measured by the library";
    EXPECT_EQ(measure(dated), height);
    tg::RssUnload(rss);
}
