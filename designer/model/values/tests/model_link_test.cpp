// The value engine on the label model's own field table.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>
#include <cstring>
#include <string>

#include "tg_common.h"
#include "tg_kind_layout.h"
#include "tg_model.h"
#include "tg_references.h"
#include "tg_references_no_program.h"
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

std::uint32_t TextBlock(const std::string& text) {
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, text.size() + 1);
    std::memcpy(GlobalLock(mem), text.c_str(), text.size() + 1);
    GlobalUnlock(mem);
    return KeyFromGlobal(mem);
}

int Add(int kind, const KindData& kd, std::uint32_t longData) {
    AddField(10, 10, 110, 60, &kd, static_cast<std::uint16_t>(kind), 0, longData, 0, 0);
    return Model().lastAdded;
}

int Add(int kind, const KindData& kd) {
    AddField(10, 10, 110, 60, &kd, static_cast<std::uint16_t>(kind), 0, 0, 0, 0);
    return Model().lastAdded;
}

// A fresh model whose table and formulas are the value engine's.
struct LinkedModel {
    ModelFieldTable table;
    ValueEngineFormulas formulas;
    LinkedModel() {
        ResetModel();
        UndoInit();
        SetFieldTable(&table);
        SetModelFormulas(&formulas);
    }
    ~LinkedModel() {
        SetFieldTable(nullptr);
        SetModelFormulas(nullptr);
        ResetModel();
    }
};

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
    LinkedModel model;
    const int total = Add(kKindText, Text("TOTAL", "5"));
    const std::string longValue(120, 'L');
    KindData copy = Text("COPY", "", '"', "TOTAL");
    StoreLongValueRef(copy.text.value, TextBlock(longValue));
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
}

// What the refresh pipeline is told about a symbol whose template changed.
struct RecordingRefresh : NoProgramTemplateFields {
    std::vector<std::string> calls;
    void RefreshTemplateField(int index, int kind, const std::string& templateText) override {
        calls.push_back(std::to_string(index) + "/" + std::to_string(kind) + "/" + templateText);
    }
};

TEST(ModelLink, RecalculatesALinkedBarcodeAndAQrFieldOfTheModel) {
    LinkedModel model;
    RecordingRefresh refresh;
    SetTemplateFieldServices(&refresh);
    const int price = Add(kKindText, Text("PRICE", "12.50"));
    KindData bar{};
    std::memcpy(bar.common.name, "EAN", 3);
    bar.barcode.marker = '"';
    bar.barcode.barType = 101;
    SetFieldSourceName(kKindBarcode, bar, "PRICE:2:0", 1);
    const int barcode = Add(kKindBarcode, bar);
    KindData qr{};
    std::memcpy(qr.common.name, "QR", 2);
    qr.qr.marker = '"';
    qr.qr.expression = TextBlock("\"Price: \" PRICE");
    const int qrField = Add(kKindQrCode, qr, TextBlock("old"));

    RecalcFieldFromReferences(1, price, true);
    auto recs = TableCopy();
    EXPECT_STREQ(recs[static_cast<size_t>(barcode)].kd.barcode.value, "1250");
    EXPECT_STREQ(recs[static_cast<size_t>(barcode)].kd.barcode.mask, "****");
    EXPECT_EQ(refresh.calls, std::vector<std::string>{std::to_string(qrField) + "/14/\"Price: \" PRICE"});
    EXPECT_EQ(Model().lockNesting, 0);
    SetTemplateFieldServices(nullptr);
}

TEST(ModelLink, MaxiCodeStripeAndRfidPartsAreStoredInTheModel) {
    LinkedModel model;
    const int zip = Add(kKindText, Text("ZIP", "12345"));
    Add(kKindText, Text("CC", "276"));
    KindData maxi{};
    std::memcpy(maxi.common.name, "MAXI", 4);
    maxi.maxi.markers[kMaxiPartData] = '~';
    std::strcpy(maxi.maxi.parts[kMaxiPartData], "ZIP+CC");
    maxi.maxi.markers[kMaxiPartPostalCode] = '~';
    std::strcpy(maxi.maxi.parts[kMaxiPartPostalCode], "ZIP");
    maxi.maxi.markers[kMaxiPartCountry] = '~';
    std::strcpy(maxi.maxi.parts[kMaxiPartCountry], "(ZIP-12069):0");
    maxi.maxi.country = 1;
    const int maxiField = Add(kKindMaxiCode, maxi, TextBlock("old data"));
    KindData stripe{};
    std::memcpy(stripe.common.name, "STRIPE", 6);
    stripe.stripe.markers[1] = '~';
    std::strcpy(stripe.stripe.track2, "ZIP");
    const int stripeField = Add(kKindMagstripe, stripe);
    KindData rfid{};
    std::memcpy(rfid.common.name, "TAG", 3);
    rfid.rfid.marker = '"';
    SetFieldSourceName(kKindRfid, rfid, "CC+ZIP", 1);
    const int rfidField = Add(kKindRfid, rfid, TextBlock(""));

    RecalcFieldFromReferences(1, zip, true);
    auto recs = TableCopy();
    const FieldRecord& m = recs[static_cast<size_t>(maxiField)];
    EXPECT_EQ(FieldTextBlock(m.longData), "12345276");
    EXPECT_STREQ(m.kd.maxi.postalCode, "12345");
    EXPECT_EQ(m.kd.maxi.country, 276);
    EXPECT_EQ(GetMagstripeTrack(recs[static_cast<size_t>(stripeField)].longData, 2), "12345");
    EXPECT_EQ(GetMagstripeTrack(recs[static_cast<size_t>(stripeField)].longData, 1), "");
    EXPECT_EQ(FieldTextBlock(recs[static_cast<size_t>(rfidField)].longData), "27612345");
    EXPECT_EQ(Model().lockNesting, 0);
}

TEST(ModelLink, ALinkedTextTakesItsSourceFromItsStartPosition) {
    LinkedModel model;
    const int source = Add(kKindText, Text("SRC", "ABX4Y2"));
    KindData lot = Text("LOT", "LOT-ABX4", '"', "SRC");
    std::strcpy(lot.text.mask, "LOT-****");
    lot.raw[kTextStartPosition] = 3;
    const int linked = Add(kKindText, lot);
    RecalcFieldFromReferences(1, source, true);
    EXPECT_STREQ(TableCopy()[static_cast<size_t>(linked)].kd.text.value, "LOT-X4Y2");
}
