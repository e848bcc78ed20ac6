// Mirror and inverse switches, alignment to the label and evaluation order.
#include "model_fixture.h"

namespace {

using tgtest_model::ModelTest;

class FieldAttributes : public ModelTest {};

TEST_F(FieldAttributes, AlignSelectionToLabelEdges) {
    tg::Model().settings.width = 1000;
    tg::Model().settings.height = 600;
    struct Case {
        int command;
        RECT expect;
    } cases[] = {{211, {0, 50, 101, 90}},     {212, {300, 0, 401, 40}},    {213, {899, 50, 1000, 90}},
                 {214, {300, 560, 401, 600}}, {215, {449, 50, 550, 90}},   {216, {300, 280, 401, 320}},
                 {217, {300, 50, 401, 90}}};
    for (const auto& c : cases) {
        tg::DeleteField(-1);
        int i = Add(tg::kKindRectangle, Named(""), 300, 50, 401, 90);
        int sel[] = {i};
        tg::AlignSelectionToLabel(nullptr, c.command, sel, 1, i);
        tg::FieldRecord r = At(i);
        EXPECT_EQ((RECT{r.left, r.top, r.right, r.bottom}).left, c.expect.left) << c.command;
        EXPECT_EQ(r.top, c.expect.top) << c.command;
        EXPECT_EQ(r.right, c.expect.right) << c.command;
        EXPECT_EQ(r.bottom, c.expect.bottom) << c.command;
    }
    // All moves of one command are one undo step.
    tg::DeleteField(-1);
    tg::UndoClear();
    int a = Add(tg::kKindRectangle, Named(""), 10, 10, 20, 20);
    int b = Add(tg::kKindRectangle, Named(""), 30, 30, 50, 50);
    int sel[] = {a, b};
    tg::AlignSelectionToLabel(nullptr, 211, sel, 2, b);
    EXPECT_EQ(At(a).left, 0);
    EXPECT_EQ(At(b).left, 0);
    ASSERT_EQ(tg::Undo(), 1);
    EXPECT_EQ(At(a).left, 10);
    EXPECT_EQ(At(b).left, 30);
}

TEST_F(FieldAttributes, BreakReferenceLoopClearsTheLaterOfEqualNames) {
    AddText("Part");
    AddText("Other");
    int second = AddText("PART");
    tg::BreakReferenceLoop(second);
    EXPECT_STREQ(At(second).kd.common.name, "");
    EXPECT_STREQ(At(0).kd.common.name, "Part");
    EXPECT_EQ(rec.beeps, 1);
    int again = AddText("oTHER");
    tg::BreakReferenceLoop(-1);
    EXPECT_STREQ(At(again).kd.common.name, "");
    EXPECT_STREQ(At(1).kd.common.name, "Other");
    tg::BreakReferenceLoop(0);  // unique now
    EXPECT_STREQ(At(0).kd.common.name, "Part");
}

tg::KindData ExpressionText(const char* name, const char* expression) {
    tg::KindData kd{};
    std::memcpy(kd.common.name, name, std::min<std::size_t>(std::strlen(name), 13));
    kd.text.marker = '"';
    tg::SetFieldSourceName(tg::kKindText, kd, expression, 1);
    return kd;
}

TEST_F(FieldAttributes, EvaluationOrderFollowsReferences) {
    tg::KindData line = Named("LINE");
    line.shape.lastInOrder = 1;
    Add(tg::kKindLine, line);
    Add(tg::kKindText, ExpressionText("C", "B+A"));
    Add(tg::kKindText, ExpressionText("B", "A"));
    AddText("A");
    Add(tg::kKindText, ExpressionText("SELF", "SELF"));
    AddText("Z");
    tg::Selection& sel = tg::Model().selection;
    sel.count = 1;
    sel.indices = {3};
    sel.focused = 3;  // A
    tg::ResetFieldMarks();
    std::vector<std::string> order;
    std::vector<int> depths;
    for (const auto& r : tg::TableCopy()) {
        order.push_back(r.kd.common.name);
        depths.push_back(r.referenceDepth);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"A", "Z", "B", "SELF", "C", "LINE"}));
    EXPECT_EQ(depths, (std::vector<int>{0, 0, 1, 1, 2, 10000}));
    EXPECT_EQ(sel.focused, 0);
    EXPECT_EQ(sel.indices, (std::vector<int>{0}));
    EXPECT_EQ(At(4).sortOrigin, 1);
    EXPECT_EQ(At(0).visited, 0);
}

TEST_F(FieldAttributes, ReferenceLoopsEndTheWalk) {
    Add(tg::kKindText, ExpressionText("X", "Y"));
    Add(tg::kKindText, ExpressionText("Y", "X"));
    tg::ResetFieldMarks();
    std::vector<int> depths;
    for (const auto& r : tg::TableCopy()) depths.push_back(r.referenceDepth);
    EXPECT_EQ(depths, (std::vector<int>{2, 2}));
}

TEST_F(FieldAttributes, DriverTextsComeLateWhenTheDriverAsks) {
    print.query = [](void*, int code) { return code == 91 ? 0x20000 : 0; };
    AddText("T");
    Add(tg::kKindRectangle, Named("R"));
    tg::ResetFieldMarks();
    EXPECT_STREQ(At(0).kd.common.name, "R");
    EXPECT_EQ(At(1).referenceDepth, 9000);
}

TEST_F(FieldAttributes, MirrorNeedsTheOptionAndABitmap) {
    tg::KindData pdf{};
    tg::SetFieldMirrored(pdf, tg::kKindPdf417, 1);
    tg::SetFieldInverse(pdf, tg::kKindPdf417, 1);
    EXPECT_EQ(pdf.pdf417.options, 0);  // not printed as a bitmap: neither can be set
    pdf.pdf417.options = 0x04;
    EXPECT_EQ(tg::IsFieldInverse(pdf, tg::kKindPdf417), 1);
    pdf.pdf417.asBitmap = 1;
    tg::SetFieldMirrored(pdf, tg::kKindPdf417, 1);
    EXPECT_EQ(pdf.pdf417.options, 0x44);
    EXPECT_EQ(tg::IsFieldMirrored(pdf, tg::kKindPdf417), 0);  // EnableMirror off
    tg::Model().enableMirror = true;
    EXPECT_EQ(tg::IsFieldMirrored(pdf, tg::kKindPdf417), 1);

    tg::KindData bar{};
    bar.barcode.options = 0x04;
    EXPECT_EQ(tg::IsFieldInverse(bar, tg::kKindBarcode), 0);
    bar.barcode.asBitmap = 1;
    EXPECT_EQ(tg::IsFieldInverse(bar, tg::kKindBarcode), 1);
    tg::KindData text{};
    tg::SetFieldMirrored(text, tg::kKindText, 1);
    EXPECT_EQ(text.text.attributes, 0x40);
    EXPECT_EQ(tg::IsFieldMirrored(text, tg::kKindText), 1);
    tg::KindData stripe{};
    tg::SetFieldMirrored(stripe, tg::kKindMagstripe, 1);
    EXPECT_EQ(std::count(std::begin(stripe.raw), std::end(stripe.raw), 0), 209);
}

TEST_F(FieldAttributes, SmallRules) {
    tg::KindData t{};
    t.text.alignment = 1561;
    EXPECT_EQ(tg::TextRectFollowsContent(t), 1);
    t.text.flags = 0x04;
    EXPECT_EQ(tg::TextRectFollowsContent(t), 0);
    EXPECT_EQ(tg::ScaleCoordinatePerMille(100, 20, 30, 10, 5, 500), 30);  // (110*500 + 5000)/1000 - 30
    EXPECT_EQ(tg::ScaleCoordinatePerMille(-7, 0, 0, 0, 0, 1000), -7);  // truncates toward zero

    int caps = 0;
    print.query = [&](void*, int code) { return code == 91 ? caps : 0; };
    EXPECT_EQ(tg::DriverKindCapability(12), 1);
    caps = 0x800 | 0x1000 | 0x4000;
    EXPECT_EQ(tg::DriverKindCapability(2), 1);
    EXPECT_EQ(tg::DriverKindCapability(9), 1);
    EXPECT_EQ(tg::DriverKindCapability(12), 0);
    EXPECT_EQ(tg::DriverKindCapability(13), 0);
    caps |= 0x400;
    EXPECT_EQ(tg::DriverKindCapability(2), 0);

    tg::KindData m{};
    m.multi.marker = '#';
    m.multi.flags = 0x08;
    EXPECT_EQ(tg::CheckDbMultiText(m), 0);
    m.multi.flags = 0;
    EXPECT_EQ(tg::CheckDbMultiText(m), 1);
}

TEST_F(FieldAttributes, FramedMultiTextGrowsTheInvalidation) {
    tg::KindData kd{};
    kd.multi.flags = 0x01;
    Add(tg::kKindMultiText, kd, 10, 10, 110, 60);
    RECT r{20, 20, 30, 30};
    tg::GrowRectForFramedMultiText(r);
    EXPECT_EQ(r.left, 16);
    EXPECT_EQ(r.top, 18);
    EXPECT_EQ(r.right, 34);
    EXPECT_EQ(r.bottom, 32);
}

TEST_F(FieldAttributes, UppercaseForCapitalsOnlyFonts) {
    print.query = [](void* v, int code) {
        return code == 32 && reinterpret_cast<std::intptr_t>(v) == 7 ? 1 : 0;
    };
    tg::KindData kd = Named("T");
    kd.text.fontNumber = 7;
    std::strcpy(kd.text.value, "abc");
    Add(tg::kKindText, kd);
    kd.text.fontNumber = 3;
    Add(tg::kKindText, kd);
    tg::UppercaseDriverFontTexts();
    EXPECT_STREQ(At(0).kd.text.value, "ABC");
    EXPECT_STREQ(At(1).kd.text.value, "abc");
}

}  // namespace
