// The value engine on the label model's own field table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "tg_common.h"
#include "tg_model.h"
#include "tg_references.h"
#include "tg_values_model.h"

using namespace tg;

namespace {

KindData Text(const char* name, const char* value, char marker = ' ', const char* source = nullptr) {
    KindData kd{};
    std::memcpy(kd.common.name, name, std::min<size_t>(std::strlen(name), 13));
    std::strcpy(kd.text.value, value);
    kd.text.marker = marker;
    kd.text.alignment = 1562;
    if (source) SetFieldSourceName(kKindText, kd, source, 1);
    return kd;
}

int Add(int kind, const KindData& kd) {
    AddField(10, 10, 110, 60, &kd, static_cast<std::uint16_t>(kind), 0, 0, 0, 0);
    return Model().lastAdded;
}

}  // namespace

TEST(ModelLink, RecalculatesTheModelsFieldsAndItsHooksEvaluate) {
    ResetModel();
    Model().hooks = ModelHooks{};
    UndoInit();
    ConnectValuesToModel();
    int price = Add(kKindText, Text("PRICE", "12,50"));
    int qty = Add(kKindText, Text("QTY", "4"));
    int total = Add(kKindText, Text("TOTAL", "", '"', "(PRICE*QTY):2"));
    KindData counter = Text("&TOTAL", "0000");
    std::strcpy(counter.text.mask, "^^^^^");
    counter.text.marker = '"';
    int follower = Add(kKindCounterText, counter);
    EXPECT_EQ(FindFieldInExpression("qty"), qty);
    RecalcFieldFromReferences(1, price, true);
    auto recs = TableCopy();
    EXPECT_STREQ(recs[static_cast<size_t>(total)].kd.text.value, "50,00");
    RecalcFieldFromReferences(1, total, true);
    recs = TableCopy();
    EXPECT_STREQ(recs[static_cast<size_t>(follower)].kd.text.value, "50000");  // "50,00" through ^^^^^
    EXPECT_EQ(Model().lockNesting, 0);
    ASSERT_TRUE(Model().hooks.formulaIsValid);
    EXPECT_TRUE(Model().hooks.formulaIsValid("(PRICE*2)"));
    EXPECT_FALSE(Model().hooks.formulaIsValid("PRICE+QTY"));
    EXPECT_EQ(Model().hooks.findFieldInExpression("QTY+PRICE"), qty);
    char text[] = "lot <<dmm>> a";
    Model().hooks.uppercaseOutsideDateCodes(text);
    EXPECT_STREQ(text, "LOT <<dmm>> A");
    SetFieldTable(nullptr);
    ResetModel();
}
