#include <gtest/gtest.h>

#include <string>

#include "fake_table.h"
#include "test_env.h"
#include "tg_formula.h"
#include "tg_references.h"
#include "tg_values_no_program.h"
#include "tg_model_no_program.h"
#include "tg_refresh_no_program.h"
#include "tg_references_no_program.h"
#include "tg_each_test.h"

// Every seam this program links starts each test installed with its
// no-program base; fixtures install their fakes over them.
static const bool kSeamsInstalled = tgtest::InstallBeforeEachTest<tg::NoProgramModel, tg::NoProgramValues, tg::NoProgramRefresh, tg::NoProgramReferences>();

using namespace tg;

namespace {

struct Result {
    int ok;
    double value;
    char dec, grp;
};

Result Eval(const std::string& text) {
    Result r{0, 0, 0, 0};
    r.ok = FormulaEvaluate(1, text, &r.value, &r.dec, &r.grp);
    return r;
}

class Formulas : public ::testing::Test {
protected:
    void SetUp() override { SetNumberSeparators('.', ','); }
    void TearDown() override { FormulaFilesFree(); }
    tgvtest::FakeTable table;
};

}  // namespace

TEST_F(Formulas, ArithmeticIsLeftAssociativeAndChecked) {
    table.Add(kKindText, "A", "12");
    table.Add(kKindText, "B", "30");
    table.Add(kKindText, "EMPTY", "");
    struct Case { const char* text; int ok; double value; } cases[] = {
        {"(A+B)", 1, 42}, {"#A*2", 1, 24},   {"8-3-2", 1, 3},   {"16/4/2", 1, 2}, {"2*(3+4)", 1, 14},
        {"-5", 0, 0},     {"3*-2", 0, 0},    {"10/0", 0, 0},    {"[5]", 0, 0},    {"(X+1)", 0, 0},
        {"(EMPTY+1)", 0, 0}, {"((1)", 0, 0}, {"1 + 2 * 3", 1, 7}, {"$NOSUCH+1", 0, 0}, {"", 0, 0},
    };
    for (const auto& c : cases) {
        Result r = Eval(c.text);
        EXPECT_EQ(r.ok, c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(r.value, c.value) << c.text;
        }
    }
    EXPECT_EQ(FormulaIsValid(1, "(A+B)"), 1);
    EXPECT_EQ(FormulaIsValid(1, "A+B"), 0);
}

TEST_F(Formulas, NumberConventionsComeFromTheOperands) {
    Result r = Eval("1.234,5+1");
    ASSERT_EQ(r.ok, 1);
    EXPECT_DOUBLE_EQ(r.value, 1235.5);
    EXPECT_EQ(r.dec, ',');
    EXPECT_EQ(r.grp, '.');
    r = Eval("(1 234,5)");
    ASSERT_EQ(r.ok, 1);
    EXPECT_DOUBLE_EQ(r.value, 1234.5);
    char dec = 0, grp = 1;
    EXPECT_EQ(ScanNumberFormat("  12.50", &dec, &grp), 2);
    EXPECT_EQ(dec, '.');
    EXPECT_EQ(grp, 0);
    EXPECT_EQ(ScanNumberFormat("1.234.567", &dec, &grp), 3);
    EXPECT_EQ(dec, '.');
    EXPECT_EQ(grp, 0);
    EXPECT_EQ(ScanNumberFormat("1 234", &dec, &grp), 0);
    EXPECT_EQ(grp, ' ');
    std::string t = "1234567.89";
    InsertThousandsSpaces(t, '.', 1);
    EXPECT_EQ(t, "1 234 567.89");
    for (auto [in, out] : {std::pair{"123", "123"}, {"-123", "-123"}, {"-1234,5", "-1 234,5"}}) {
        std::string s = in;
        InsertThousandsSpaces(s, ',', 1);
        EXPECT_EQ(s, out);
    }
}

TEST_F(Formulas, NamedFormulasFromFilesWithTheirLimits) {
    tgvtest::DateEnv env("formula_files");
    std::string more = env.dir + "\\more.frm";
    std::string chain = "[Formula]\r\n";
    for (int i = 1; i <= 41; ++i) chain += "F" + std::to_string(i) + "=$F" + std::to_string(i + 1) + "\r\n";
    chain += "F42=7\r\nNET=100,00\r\n";
    chain += std::string(80, 'L') + "=1\r\n";
    chain += "H=" + std::string(100, '1') + "\r\nBIG=$H+$H+$H\r\n";
    tgvtest::DateEnv::WriteText(more, chain);
    tgvtest::DateEnv::WriteText(env.ini, "[FormulaFiles]\r\nfile1=more.frm\r\n[Formula]\r\nTAX=$NET*0,19\r\nEMPTY=\r\n");
    ASSERT_EQ(FormulaFilesLoad(env.ini), 1);
    EXPECT_EQ(LastFormulaFile(), more);
    ASSERT_NE(FindFormula("net"), nullptr);
    EXPECT_DOUBLE_EQ(FindFormula("NET")->value, 100.0);
    EXPECT_FALSE(FindFormula("EMPTY")->hasText);
    EXPECT_EQ(FindFormula(std::string(80, 'L')), nullptr);  // a name past 79 characters is refused

    Result r = Eval("$NET*1,19");
    ASSERT_EQ(r.ok, 1);
    EXPECT_NEAR(r.value, 119.0, 1e-9);
    EXPECT_EQ(r.dec, ',');
    EXPECT_EQ(Eval("$F4").ok, 1);  // 39 steps of "$" below the formula given
    EXPECT_EQ(Eval("$F3").ok, 0);  // 40 steps
    EXPECT_EQ(Eval("$EMPTY").ok, 0);
    EXPECT_EQ(Eval("$H+1").ok, 1);
    EXPECT_EQ(Eval("$BIG").ok, 0);  // the expansion would pass 255 characters
    EXPECT_EQ(Eval("(" + std::string(130, '1') + ")").ok, 0);

    std::string name;
    int count = 0;
    for (int more2 = FormulaEnumNames(1, name); more2; more2 = FormulaEnumNames(0, name)) ++count;
    EXPECT_EQ(count, static_cast<int>(FormulaTableEntries().size()));
}

TEST_F(Formulas, TableStopsAtSixHundredEntries) {
    tgvtest::DateEnv env("formula_limit");
    std::string text = "[Formula]\r\n";
    for (int i = 0; i < 650; ++i) text += "V" + std::to_string(i) + "=" + std::to_string(i) + "\r\n";
    tgvtest::DateEnv::WriteText(env.ini, text);
    FormulaFilesLoad(env.ini);
    EXPECT_EQ(FormulaTableEntries().size(), kFormulaEntriesMax);
    EXPECT_DOUBLE_EQ(Eval("$V599+1").value, 600);
}

TEST_F(Formulas, UsesFieldSeesOnlyDirectOperands) {
    EXPECT_EQ(FormulaUsesField("(PRICE*2)", "price"), 1);
    EXPECT_EQ(FormulaUsesField("#Qty*2", "QTY"), 1);
    EXPECT_EQ(FormulaUsesField("$NET*2", "NET"), 0);
    EXPECT_EQ(FormulaUsesField("(2*3)", "2"), 0);
}

TEST_F(Formulas, TextPoolHoldsAtMostItsBytes) {
    tgvtest::DateEnv env("formula_pool");
    std::string text = "[Formula]\r\n";
    for (int i = 0; i < 300; ++i) text += "P" + std::to_string(i) + "=" + std::string(120, '7') + "\r\n";
    tgvtest::DateEnv::WriteText(env.ini, text);
    FormulaFilesLoad(env.ini);
    size_t bytes = 0, withText = 0;
    for (const FormulaEntry& e : FormulaTableEntries()) {
        bytes += e.name.size() + 1 + (e.hasText ? e.text.size() + 1 : 0);
        withText += e.hasText;
    }
    EXPECT_LE(bytes, kFormulaPoolBytes);
    EXPECT_GT(withText, 200u);
    EXPECT_LT(withText, 300u);
}
