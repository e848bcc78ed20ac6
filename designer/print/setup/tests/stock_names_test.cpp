// The stock dialog's names, as text: the list from the files' names, the
// names refused, and the name a stock is saved under.
#include <gtest/gtest.h>

#include "tg_setup_sheet.h"

namespace {

TEST(StockNames, ListDropsTheExtensionOfNamesLongerThanThree) {
    EXPECT_EQ(tgprint::StockListNames({"ROLL100.STK", "A.STK", "ABC", "ABCD"}),
              (std::vector<std::string>{"ROLL100", "A", "ABC", ""}));
    EXPECT_TRUE(tgprint::StockListNames({}).empty());
}

TEST(StockNames, SavedNameIsTheTypedNameCutToEight) {
    const struct {
        const char* typed;
        const char* saved;
    } cases[] = {
        {"labelstock12", "labelsto"},
        {"roll", "roll"},
        {"roll.txt", "roll"},
        {"verylongname.stk", "verylong"},
        {"exactly8", "exactly8"},
    };
    for (const auto& c : cases) EXPECT_EQ(tgprint::StockSaveName(c.typed), c.saved) << c.typed;
}

TEST(StockNames, EmptyNamesAndNamesOfOtherFoldersAreRefused) {
    const struct {
        const char* typed;
        bool allowed;
    } cases[] = {
        {"", false},     {".STK", false},     {"..\\WIN", false}, {"C:ROLL", false},
        {"a/b", false},  {"ROLL", true},      {"roll.txt", true}, {"two words", true},
    };
    for (const auto& c : cases) EXPECT_EQ(tgprint::StockNameAllowed(c.typed), c.allowed) << c.typed;
}

}  // namespace
