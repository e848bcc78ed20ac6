#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fake_table.h"
#include "tg_counters.h"
#include "tg_format_chars.h"
#include "tg_formula.h"
#include "tg_references.h"
#include "tg_references_no_program.h"
#include "tg_refresh.h"
#include "tg_refresh_no_program.h"
#include "tg_values_no_program.h"

using namespace tg;

TEST(References, FindFieldInExpression) {
    tgvtest::FakeTable t;
    t.Add(kKindText, "PRICE", "10");
    t.Add(kKindBarcode, "Code", "123");
    t.Add(7, "MULTI", "x");  // a multi-line text is no reference target
    t.Add(kKindCodablock, "CBF", "A\r\nB");
    EXPECT_EQ(FindFieldInExpression("PRICE*2"), 0);
    EXPECT_EQ(FindFieldInExpression("(PRICE*2)"), -1);
    EXPECT_EQ(FindFieldInExpression("X+code"), 1);
    EXPECT_EQ(FindFieldInExpression("MULTI"), -1);
    EXPECT_EQ(FindFieldInExpression("cbf"), 3);
    EXPECT_EQ(FindFieldInExpression(""), -1);
    EXPECT_EQ(t.locks, t.unlocks);
    EXPECT_EQ(GetFieldValue(1, 100, 3, nullptr, nullptr), "AB");
}

TEST(References, ValuesJoinOrEvaluate) {
    tgvtest::FakeTable t;
    int a = t.Add(kKindText, "A", "12");
    t.Add(kKindText, "B", "30", '!');
    t.Add(kKindCounterText, "N", "0042");
    t.fields[2].flags = 0x02;
    int isCounter = 0, isVariable = 0;
    EXPECT_EQ(EvaluateFieldExpression(1, 100, a, "a+B", &isCounter, &isVariable), "1230");
    EXPECT_EQ(isVariable, 1);
    EXPECT_EQ(isCounter, 0);
    EXPECT_EQ(EvaluateFieldExpression(1, 100, a, "A+X+B", &isCounter, &isVariable), "123030");
    EXPECT_EQ(EvaluateFieldExpression(1, 3, a, "A+B", &isCounter, &isVariable), "123");
    EXPECT_EQ(EvaluateFieldExpression(1, 100, 2, "N", &isCounter, &isVariable), "42");
    EXPECT_EQ(isCounter, 1);
    EXPECT_EQ(EvaluateFieldExpression(1, 100, a, "(A+B):0", &isCounter, &isVariable), "42");
    EXPECT_EQ(EvaluateFieldExpression(1, 100, a, "(A/8):3", &isCounter, &isVariable), "1.500");
    EXPECT_EQ(isCounter + isVariable, 0);
    EXPECT_EQ(FormatFormulaResult(1234.56, 2, ',', true), "1 234,56");
    EXPECT_EQ(FormatFormulaResult(1234.56, 0, ',', true), "1 235");
    EXPECT_EQ(FormatFormulaResult(1234.56, 0, ',', false), "1235");
}

TEST(References, MergeAndAdaptMasks) {
    std::string v = "";
    MergeLinkedData(v, "AB**", "123", -1, 2);
    EXPECT_EQ(v, "AB23");
    v = "XYZ";
    MergeLinkedData(v, "^*`_|", "9", -1, 0);
    EXPECT_EQ(v, "X9*00");
    struct Case { const char* mask; const char* data; bool fixed; const char* out; } cases[] = {
        {"***", "12345", false, "*****"}, {"***", "12345", true, "***"}, {"***", "12", false, "**"},
        {"***", "12", true, "**"},        {"", "1234", true, "****"},    {"A**", "12345", false, "A**"},
    };
    for (const auto& c : cases) {
        std::string mask = c.mask, data = c.data;
        AdaptMaskToLinkedData(mask, data, 1, c.fixed);
        EXPECT_EQ(mask, c.out) << c.mask << " " << c.data;
    }
    std::string mask = "", data = "12";
    EXPECT_EQ(AdaptMaskToLinkedData(mask, data, 9, false), 3);
    EXPECT_EQ(mask, "");
    EXPECT_EQ(ExpressionNamesField("A+PRICE*2", "PRICE"), 1);
    EXPECT_EQ(ExpressionNamesField("A++PRICE", "PRICE"), 0);
    EXPECT_EQ(ExpressionNamesField("A+B", ""), 0);
}

TEST(References, RecalculationFollowsChangesAndEnds) {
    tgvtest::FakeTable t;
    int total = t.Add(kKindText, "TOTAL", "100");
    int text = t.Add(kKindText, "COPY", "", '"', "TOTAL");
    int counter = t.Add(kKindCounterText, "&TOTAL", "0000", '"', "", "^^^^");
    int vat = t.Add(kKindText, "VAT", "", '"', "(TOTAL*0.25):2");
    int fixed = t.Add(kKindText, "OTHER", "keep", '"', "NOPE");
    RecalcFieldFromReferences(1, total, true);
    EXPECT_EQ(t.fields[text].value, "100");
    EXPECT_EQ(t.fields[text].mask, "***");
    EXPECT_EQ(t.fields[counter].value, "1000");
    EXPECT_EQ(t.fields[vat].value, "25.00");
    EXPECT_EQ(t.fields[fixed].value, "keep");
    EXPECT_EQ(t.locks, t.unlocks);

    // Fields that refer to each other end at the depth guards.
    tgvtest::FakeTable loop;
    loop.Add(kKindText, "P", "1", '"', "(Q+1):0");
    loop.Add(kKindText, "Q", "1", '"', "(P+1):0");
    RecalcLinkedFields(1);
    EXPECT_EQ(loop.locks, loop.unlocks);
    // Four nested passes of two steps each, then the closing walk over
    // every referring field: P = Q + 1 from 8, Q = P + 1 from 9.
    EXPECT_EQ(loop.fields[0].value, "9");
    EXPECT_EQ(loop.fields[1].value, "10");
    EXPECT_EQ(loop.uppercaseRuns, 4);  // once after every pass
}

TEST(References, LinkedBarcodesKeepOrDropTheDecimalPointByTheirSource) {
    struct Case {
        const char* source;
        const char* price;
        const char* value;
        char systemDecimal;
    } cases[] = {
        {"PRICE", "12.50", "12.50", '.'},          // fewer than two ':': the point stays
        {"PRICE:2", "12.50", "12.50", '.'},
        {"PRICE:2:x", "12.50", "12.50", '.'},      // only '0' switches it off
        {"PRICE:2:1", "12.50", "12.50", '.'},
        {"PRICE:2:0", "12.50", "1250", '.'},
        {"PRICE:2:0", "12,50", "1250", '.'},       // a comma is a decimal point too
        {"PRICE:2:0", "12;50", "1250", ';'},       // and so is the system's separator
        {"(NET*1,19):2:0", "", "11900", '.'},
    };
    for (const Case& c : cases) {
        SetNumberSeparators(c.systemDecimal, ',');
        tgvtest::FakeTable t;
        int price = t.Add(kKindText, "PRICE", c.price);
        t.Add(kKindText, "NET", "100");
        int bar = t.Add(kKindBarcode, "BAR", "", '"', c.source);
        t.fields[static_cast<size_t>(bar)].barType = 101;
        RecalcFieldFromReferencesAlt(1, true);
        EXPECT_EQ(t.fields[static_cast<size_t>(bar)].value, c.value) << c.source << " " << c.price;
        (void)price;
    }
    SetNumberSeparators('.', ',');
}

// What a symbol field's refresher is told, as the refresh pipeline would be.
struct RecordingRefresh : NoProgramTemplateFields {
    std::vector<std::string> calls;
    void RefreshTemplateField(int index, int kind, const std::string& templateText) override {
        calls.push_back(std::to_string(index) + "/" + std::to_string(kind) + "/" + templateText);
    }
};

TEST(References, TemplateFieldsAreRefreshedWhenTheirTemplateNamesTheChange) {
    tgvtest::FakeTable t;
    int price = t.Add(kKindText, "PRICE", "12.50");
    int qty = t.Add(kKindText, "QTY", "4");
    int qr = t.Add(kKindQrCode, "QR", "", '"');
    t.fields[static_cast<size_t>(qr)].templateText = "\"Price \" price \"QTY\"";
    int multi = t.Add(kKindMultiText, "NOTE", "", '"');
    t.fields[static_cast<size_t>(multi)].templateText = "QTY";
    int fixedQr = t.Add(kKindQrCode, "FIXED", "", ' ');
    t.fields[static_cast<size_t>(fixedQr)].templateText = "PRICE";
    RecordingRefresh refresh;
    SetTemplateFieldServices(&refresh);
    RecalcFieldFromReferences(1, price, true);
    EXPECT_EQ(refresh.calls, std::vector<std::string>{"2/14/\"Price \" price \"QTY\""});
    refresh.calls.clear();
    RecalcFieldFromReferences(1, qty, true);  // the QR's "QTY" is a quoted literal
    EXPECT_EQ(refresh.calls, std::vector<std::string>{"3/7/QTY"});
    SetTemplateFieldServices(nullptr);
    EXPECT_EQ(t.changedCalls, 2);
}

TEST(References, PartsOfMaxiCodeStripeAndRfidFollowTheirFields) {
    tgvtest::FakeTable t;
    int zip = t.Add(kKindText, "ZIP", "12345");
    t.Add(kKindText, "PAN", "4000");
    int maxi = t.Add(kKindMaxiCode, "MAXI", "");
    FieldView& m = t.fields[static_cast<size_t>(maxi)];
    m.parts = {{kMarkerNoSource, "", "data"}, {'~', "ZIP", "00000"}, {'~', "(ZIP/5):0", "0"}, {127, "ZIP", "1"}};
    int stripe = t.Add(kKindMagstripe, "STRIPE", "");
    t.fields[static_cast<size_t>(stripe)].parts = {{127, "", ""}, {'~', "PAN+ZIP", "old"}, {'~', "OTHER", "keep"}};
    int rfid = t.Add(kKindRfid, "TAG", "", '"');
    t.fields[static_cast<size_t>(rfid)].parts = {{'"', "ZIP", ""}};
    RecalcFieldFromReferences(1, zip, true);
    const std::vector<std::string> maxiWant = {"data", "12345", "2469", "1"};
    for (int p = 0; p < kMaxiParts; ++p) EXPECT_EQ(t.PartText(maxi, p), maxiWant[static_cast<size_t>(p)]) << p;
    EXPECT_EQ(t.PartText(stripe, 1), "400012345");
    EXPECT_EQ(t.PartText(stripe, 2), "keep");
    EXPECT_EQ(t.PartText(rfid, 0), "12345");
    EXPECT_EQ(t.locks, t.unlocks);
}

TEST(References, ATextShownWithItsMask) {
    struct Case {
        const char* mask;
        const char* text;
        const char* maskOut;
        const char* textOut;
    } cases[] = {
        {"**-**", "12", "**-**", "12   "},  // a literal beyond the text: blanks fill it up
        {"^^***", "12", "^^", "12"},        // only '*' beyond: the mask is cut
        {"***", "12345", "***", "12345"},   // a longer text changes nothing
        {"", "12", "", "12"},
    };
    for (const Case& c : cases) {
        std::string mask = c.mask, text = c.text;
        FitTextToMask(mask, text);
        EXPECT_EQ(mask, c.maskOut) << c.mask;
        EXPECT_EQ(text, c.textOut) << c.mask;
    }
}

TEST(References, RecordsOfTheFieldTable) {
    std::vector<FieldRecord> recs(4);
    std::memset(recs.data(), 0, recs.size() * sizeof(FieldRecord));
    auto text = [](FieldRecord& r, int kind, const char* name, const char* value, char marker, const char* src) {
        r.inUse = 1;
        r.kind = static_cast<std::uint16_t>(kind);
        std::strcpy(r.kd.text.name, name);
        std::strcpy(r.kd.text.value, value);
        r.kd.text.marker = marker;
        std::strcpy(r.kd.text.sourceHead, src);
    };
    text(recs[0], kKindText, "TOTAL", "0815", ' ', "");
    text(recs[1], kKindCounterText, "&TOTAL", "0000", '"', "");
    std::strcpy(recs[1].kd.text.mask, "^^^^");
    recs[1].kd.text.sourceHead[0] = 1;  // group size 1, the rest zero
    text(recs[2], kKindText, "SUM", "", '"', "(TOTAL+1)");
    recs[3].inUse = 1;
    recs[3].kind = kKindBarcode;
    std::strcpy(recs[3].kd.barcode.name, "B");
    std::strcpy(recs[3].kd.barcode.value, "12345");
    int locks = 0;
    // The content layer's defaults, with its lock counted.
    struct CountedLock : RecordContent {
        explicit CountedLock(int& n) : locks(n) {}
        void Lock() override { ++locks; }
        void Unlock() override { --locks; }
        int& locks;
    } content(locks);
    RecordFieldTable table(recs.data(), static_cast<int>(recs.size()), &content);
    SetFieldTable(&table);
    EXPECT_EQ(FindFieldInExpression("sum"), 2);
    EXPECT_EQ(FindFieldInExpression("b"), 3);
    RecalcFieldFromReferences(1, 0, true);
    EXPECT_STREQ(recs[1].kd.text.value, "0815");
    EXPECT_STREQ(recs[2].kd.text.value, "816.00");
    EXPECT_STREQ(recs[2].kd.text.mask, "******");
    EXPECT_EQ(locks, 0);
    FieldView v;
    ASSERT_TRUE(table.Read(1, v));
    EXPECT_EQ(v.counter.groupSize, 1);
    table.WriteValue(3, std::string(100, '9'));
    EXPECT_EQ(std::strlen(recs[3].kd.barcode.value), 77u);
    SetFieldTable(nullptr);
}

// SkipCode128FncWhenCopy comes from the shell's settings: a text linked to a
// Code 128 barcode loses the function characters only while it is on.
TEST(References, CopiedCode128ValuesFollowTheShellsSetting) {
    struct Setting : NoProgramValueSettings {
        bool skip = false;
        bool SkipCode128Fnc() override { return skip; }
    } setting;
    struct Strip : NoProgramReferenceServices {
        std::string StripSpecialCodes(const std::string& text) override {
            std::string out;
            for (char c : text)
                if (static_cast<unsigned char>(c) != 0xAA) out += c;
            return out;
        }
    } strip;
    SetValueSettings(&setting);
    SetReferenceServices(&strip);
    for (bool skip : {false, true}) {
        setting.skip = skip;
        tgvtest::FakeTable t;
        int bar = t.Add(kKindBarcode, "BAR", "\xAA" "12");
        t.fields[static_cast<size_t>(bar)].barType = 108;
        int copy = t.Add(kKindText, "COPY", "", '"', "BAR");
        RecalcFieldFromReferences(1, bar, true);
        EXPECT_EQ(t.fields[static_cast<size_t>(copy)].value, skip ? "12" : "\xAA" "12") << skip;
    }
    SetReferenceServices(nullptr);
    SetValueSettings(nullptr);
}

// Whether a template of fields and literals names a field: its operands
// end at "+", a blank or "=", quoted literals name nothing.
TEST(References, TemplateNamesFieldReadsEachOperandOnce) {
    struct Case {
        const char* name;
        const char* templateText;
        bool names;
    } cases[] = {
        {"B", "A+B", true},
        {"A", "A+", true},
        {"b", "a+B", true},
        {"BATCH", "\"Batch: \"+BATCH", true},
        {"BATCH", "\"BATCH\"", false},
        {"B", "A=B", true},
        {"B", "A = B", true},
        {"A", "=", false},
        {"A", "==+=", false},
        {"B", "\"A=B\"+C", false},
        {"C", "\"A\\\"+\"+C", true},
        {"A", "", false},
        {"A", "   ", false},
        {"AB", "A+B", false},
        {"", "A+B", false},
    };
    NoProgramTemplateFields templates;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " in " + c.templateText);
        EXPECT_EQ(templates.TemplateNamesField(c.name, c.templateText), c.names);
    }
}

// A template expands to its literals and its fields' values; an operand
// that names no field takes the value of the next field named after it.
TEST(References, TemplatesExpandToTheirLiteralsAndValues) {
    tgvtest::FakeTable t;
    t.Add(kKindText, "A", "1");
    t.Add(kKindText, "B", "22");
    t.Add(kKindText, "BATCH", "L7");
    struct Case {
        const char* templateText;
        const char* expanded;
        bool any;
    } cases[] = {
        {"A+B", "122", true},
        {"\"Batch: \"+BATCH", "Batch: L7", true},
        {"NONE+B", "2222", true},
        {"\"x\\\"y\"", "x\"y", true},
        {"NONE", "", false},
        {"", "", false},
    };
    NoProgramSymbolFields symbols;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templateText);
        std::string out;
        EXPECT_EQ(symbols.ExpandFieldReferences(c.templateText, out), c.any);
        EXPECT_EQ(out, c.expanded);
    }
}

// A stripe track's source: literals (a doubled quote standing for one, a
// "+" inside kept), field values joined by "+", unknown names left out, a
// formula with its decimals; the same through the expressions of mode 16.
TEST(References, AStripeTracksSourceJoinsLiteralsFieldValuesAndFormulas) {
    tgvtest::FakeTable t;
    t.Add(kKindText, "LOT", "L7");
    t.Add(kKindText, "NUM", "12", '!');
    const struct {
        const char* source;
        const char* text;
        int variable;
    } cases[] = {
        {"\"AB\"+LOT", "ABL7", 0},
        {"LOT+\"-\"+NUM", "L7-12", 1},
        {"  \"say \"\"hi\"\"\"", "say \"hi\"", 0},
        {"\"A+B\"+NUM", "A+B12", 1},
        {"LOT+NOSUCH+NUM", "L712", 1},
        {"(NUM*2):1", "24.0", 0},
        {"NOSUCH", "", 0},
    };
    for (const auto& c : cases) {
        int counter = -1, variable = -1;
        const int first = FindFieldInExpression(SourceExpressionOf(c.source));
        EXPECT_EQ(ResolveMagstripeSource(kMagstripeSourceMax, first, c.source, &counter, &variable), c.text)
            << c.source;
        EXPECT_EQ(variable, c.variable) << c.source;
        EXPECT_EQ(counter, 0) << c.source;
        EXPECT_EQ(EvaluateFieldExpression(kMagstripeExpressionMode, kMagstripeSourceMax, first, c.source, nullptr,
                                          nullptr),
                  c.text)
            << c.source;
    }
    EXPECT_EQ(ResolveMagstripeSource(3, 0, "\"AB\"+LOT", nullptr, nullptr), "ABL") << "cut at the size";
    EXPECT_EQ(t.locks, t.unlocks);
}

// A GS1-128 barcode whose type flags ask for it has its AIs' check digits
// rewritten by the symbol fields whenever its data is built from a field.
TEST(References, AGs1BarcodeBuiltFromAFieldHasItsCheckDigitsRewritten) {
    struct Digits : NoProgramSymbolFields {
        void ApplyAiCheckDigits(std::string& text) override { text += "#"; }
    } digits;
    SetSymbolFields(&digits);
    const struct {
        int barType, typeFlags;
        const char* value;
    } cases[] = {
        {kBarGs1_128, kBarFlagAiCheckDigits, "0109#"},
        {kBarGs1_128, 0, "0109"},
        {108, kBarFlagAiCheckDigits, "0109"},
    };
    for (const auto& c : cases) {
        tgvtest::FakeTable t;
        const int gtin = t.Add(kKindText, "GTIN", "0109");
        const int bar = t.Add(kKindBarcode, "BAR", "", '"', "GTIN", "****");
        t.fields[static_cast<size_t>(bar)].barType = c.barType;
        t.fields[static_cast<size_t>(bar)].typeFlags = c.typeFlags;
        RecalcFieldFromReferences(1, gtin, true);
        EXPECT_EQ(t.fields[static_cast<size_t>(bar)].value, c.value) << c.barType << " " << c.typeFlags;
    }
    SetSymbolFields(nullptr);
}
