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

TEST(ModelLink, RecalculatesTheModelsFieldsAndItsFormulaServicesEvaluate) {
    ResetModel();
    UndoInit();
    // As Tagdesk connects them: the model's table is the value engine's, and
    // the model's formula services are the value engine's.
    ModelFieldTable table;
    ValueEngineFormulas formulas;
    SetFieldTable(&table);
    SetModelFormulas(&formulas);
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
    ASSERT_EQ(&ModelFormulaServices(), &formulas);
    EXPECT_TRUE(ModelFormulaServices().FormulaIsValid("(PRICE*2)"));
    EXPECT_FALSE(ModelFormulaServices().FormulaIsValid("PRICE+QTY"));
    EXPECT_EQ(ModelFormulaServices().FindFieldInExpression("QTY+PRICE"), qty);
    char text[] = "lot <<dmm>> a";
    ModelFormulaServices().UppercaseOutsideDateCodes(text);
    EXPECT_STREQ(text, "LOT <<dmm>> A");
    SetFieldTable(nullptr);
    SetModelFormulas(nullptr);
    ResetModel();
}

TEST(ModelLink, UndoAfterARecalculationBringsBackALongValue) {
    ResetModel();
    UndoInit();
    ModelFieldTable table;
    SetFieldTable(&table);
    const int total = Add(kKindText, Text("TOTAL", "5"));
    const std::string longValue(120, 'L');
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, longValue.size() + 1);
    std::memcpy(GlobalLock(mem), longValue.c_str(), longValue.size() + 1);
    GlobalUnlock(mem);
    KindData copy = Text("COPY", "", '"', "TOTAL");
    StoreLongValueRef(copy.text.value, KeyFromGlobal(mem));
    const int follower = Add(kKindText, copy);
    UndoClear();

    RecalcFieldFromReferences(1, total, true);
    auto recs = TableCopy();
    EXPECT_STREQ(recs[static_cast<size_t>(follower)].kd.text.value, "5");
    ASSERT_EQ(CanUndo(), 1);
    ASSERT_EQ(Undo(), 1);
    recs = TableCopy();
    const FieldRecord& back = recs[static_cast<size_t>(follower)];
    ASSERT_TRUE(HoldsLongValueRef(back.kd.text.value));
    EXPECT_EQ(FieldSlotText(back.kd.text.value, sizeof back.kd.text.value), longValue);
    SetFieldTable(nullptr);
    ResetModel();
}
