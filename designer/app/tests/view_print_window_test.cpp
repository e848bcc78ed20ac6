// What the operator sees is what prints: Tagdesk.exe shows a label in its
// view (rendered through the command server at the printer's 8 dots a
// millimetre) and prints it through the ZPL driver; an outside ZPL
// renderer draws the printed label, and each field's ink lies where the
// view shows it, within a millimetre.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "field_positions.h"
#include "kormin_print.h"
#include "print_labels.h"
#include "tg_label_doc.h"
#include "tg_model.h"
#include "tg_text_style.h"

namespace tgtest_app {
namespace {

constexpr int kDotsPerMm = 8;
constexpr int kMillimetre = kDotsPerMm;
constexpr int kLabelWidth = 500, kLabelLength = 300;  // 0.1 mm
constexpr std::uint8_t kSizeInPoints = 0x08;            // text flags

TEST(TagdeskViewAndPrint, ATextABoxAndALineLieWhereTheViewShowsThem) {
    const std::string dir = KorminViewFolder("view_print_plain");
    const std::string label = dir + "\\PLAIN.LBL";
    BeginModelLabel();
    // The view fills a text's rectangle with it: the rectangle is the text's
    // printed extent, as Tagdesk measures it (ten cells of font C, 12 x 18 dots).
    tg::KindData text = printtest::PrinterText("TXT", "TAGMARO 42", "", 102);
    tg::AddField(30, 30, 180, 53, &text, tg::kKindText, 0, 0, 0, 0);
    // A Windows-font text fills its rectangle in the view and in print alike.
    tg::KindData arial = printtest::PrinterText("WIN", "Tagmaro", "", 0);
    arial.text.flags = kSizeInPoints;
    arial.text.heightSize = 0x4000 | 48;  // 12 points
    arial.text.widthSize = 0x4000;
    tg::AddField(30, 100, 260, 180, &arial, tg::kKindText, 0, 0, 0, 0);
    tg::SetFieldFontOverride(tg::Model().lastAdded, "Arial");
    tg::KindData box = printtest::Box("BOX", 5);
    tg::AddField(300, 40, 470, 200, &box, tg::kKindRectangle, 0, 0, 0, 0);
    tg::KindData line = printtest::Box("LINE", 4);
    tg::AddField(40, 250, 420, 254, &line, tg::kKindLine, 0, 0, 0, 0);
    ASSERT_TRUE(EndModelLabel(label, kLabelWidth, kLabelLength));

    const ShownAndPrinted got = ShowAndPrint(dir, label, kLabelWidth, kLabelLength, kDotsPerMm);
    ASSERT_EQ(got.view.width, kLabelWidth * kDotsPerMm / 10) << "no view came over the pipe";
    ASSERT_EQ(got.view.height, kLabelLength * kDotsPerMm / 10);
    ASSERT_FALSE(got.print.Empty()) << got.zpl;
    EXPECT_NE(got.zpl.find("^FDTAGMARO 42^FS"), std::string::npos) << "the printer-font text as text";
    EXPECT_NE(got.zpl.find("^XG"), std::string::npos) << "the Windows-font text as a graphic";
    const std::vector<FieldRegion> fields = {
        {"TXT", {0, 0, 290, 85}},
        {"WIN", {0, 85, 290, 220}},
        {"BOX", {285, 20, 500, 220}},
        {"LINE", {0, 230, 500, 300}},
    };
    const std::string wrong = PositionDisagreements(got.view, got.print, fields, kDotsPerMm, kMillimetre);
    EXPECT_EQ(wrong, "") << got.zpl;
}

// A Windows-font text lies where the view shows it whatever the face's
// metrics: a face whose cell is far taller than its letters included.
class TagdeskFaceViewAndPrint : public ::testing::TestWithParam<const char*> {};

TEST_P(TagdeskFaceViewAndPrint, AWindowsFontTextLiesWhereTheViewShowsIt) {
    std::string name = GetParam();
    for (char& c : name)
        if (c == ' ') c = '_';
    const std::string dir = KorminViewFolder("view_print_" + name);
    const std::string label = dir + "\\FACE.LBL";
    BeginModelLabel();
    tg::KindData text = printtest::PrinterText("WIN", "Tagmaro", "", 0);
    text.text.flags = kSizeInPoints;
    text.text.heightSize = 0x4000 | 48;  // 12 points
    text.text.widthSize = 0x4000;
    tg::AddField(30, 100, 260, 180, &text, tg::kKindText, 0, 0, 0, 0);
    tg::SetFieldFontOverride(tg::Model().lastAdded, GetParam());
    ASSERT_TRUE(EndModelLabel(label, kLabelWidth, kLabelLength));

    const ShownAndPrinted got = ShowAndPrint(dir, label, kLabelWidth, kLabelLength, kDotsPerMm);
    ASSERT_EQ(got.view.width, kLabelWidth * kDotsPerMm / 10) << "no view came over the pipe";
    ASSERT_FALSE(got.print.Empty()) << got.zpl;
    const std::vector<FieldRegion> fields = {{"WIN", {0, 0, kLabelWidth, kLabelLength}}};
    EXPECT_EQ(PositionDisagreements(got.view, got.print, fields, kDotsPerMm, kMillimetre), "") << got.png;
}

INSTANTIATE_TEST_SUITE_P(Faces, TagdeskFaceViewAndPrint,
                         ::testing::Values("DejaVu Sans", "DejaVu Math TeX Gyre", "DejaVu Serif"));

}  // namespace
}  // namespace tgtest_app
