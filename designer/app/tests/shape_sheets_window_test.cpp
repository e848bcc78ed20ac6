// Tagdesk.exe's line, rectangle and circle property sheets driven from
// outside: the sizes of new fields, the pattern controls, a turned line's
// length, the Options page, refused entries, Cancel and one undo step, the
// grey circle of a field that does not print, and shapes made in their
// sheets printed through Kormin where the ZPL renderer draws them.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "field_positions.h"
#include "kormin_print.h"
#include "pixels.h"
#include "print_labels.h"
#include "program_folder.h"
#include "tg_bytes.h"
#include "tg_field_options_res.h"
#include "tg_label_doc.h"
#include "tg_model.h"
#include "tg_router.h"
#include "tg_shape_sheet_res.h"
#include "tg_shape_sheets.h"
#include "tg_shell_res.h"
#include "tg_stripe_rfid_res.h"
#include "tg_stripe_rfid_rules.h"
#include "ui_driver.h"

namespace tgtest_app {
namespace {

const char kMainClass[] = "Tagmaro32";
constexpr int kLongWait = 30000;
constexpr int kQuiet = 1500;
constexpr int kDotsPerMm = 8;
constexpr COLORREF kLightGrey = RGB(192, 192, 192);

std::vector<tg::FieldRecord> ReadFields(const std::string& path) {
    tg::ResetModel();
    tg::ResetDoc();
    tg::UndoInit();
    std::vector<tg::FieldRecord> used;
    if (tg::ReadLabelFile(path.c_str(), "SHAPES.LBL") == 1)
        for (const tg::FieldRecord& r : tg::TableCopy())
            if (r.inUse) used.push_back(r);
    return used;
}

int LineWidth(const tg::FieldRecord& r) { return tg::GetU16LE(r.kd.raw + tg::kShapeLineWidthAt); }
std::string Name(const tg::FieldRecord& r) { return std::string(r.kd.common.name, strnlen(r.kd.common.name, 14)); }

// A field of a label written for a test.
struct Shape {
    const char* name;
    int kind;
    RECT rect;
    int lineWidth;
    std::int16_t rotation = 0;
    std::uint8_t noPrint = 0;
};

tg::KindData ShapeData(const Shape& s) {
    tg::KindData kd{};
    std::memcpy(kd.common.name, s.name, std::strlen(s.name));
    tg::PutU16LE(kd.raw + tg::kShapeLineWidthAt, static_cast<std::uint16_t>(s.lineWidth));
    return kd;
}

bool WriteShapes(const std::string& path, int width, int length, const std::vector<Shape>& shapes) {
    BeginModelLabel();
    for (const Shape& s : shapes) {
        const tg::KindData kd = ShapeData(s);
        tg::AddField(s.rect.left, s.rect.top, s.rect.right, s.rect.bottom, &kd, static_cast<std::uint16_t>(s.kind),
                     s.rotation, 0, s.noPrint, 0);
    }
    return EndModelLabel(path, width, length);
}

// A stripe driver: 191 asks ISO format on track 2, 193 writes.
constexpr char kStripeDriver[] = "191=16;193=1";

class TagdeskShapeSheets : public ::testing::Test {
protected:
    // Tagdesk on a label of that size and those fields, its driver
    // answering as the environment variable says.
    HWND Start(const std::string& name, int width, int length, const std::vector<Shape>& shapes = {},
               const char* answers = nullptr, bool kormin = false) {
        dir_ = kormin ? KorminViewFolder(name) : MakeProgramFolder(name);
        label_ = dir_ + "\\SHAPES.LBL";
        if (!WriteShapes(label_, width, length, shapes)) return nullptr;
        if (answers) SetEnvironmentVariableA("TAGMARO_TESTDRV_ANSWERS", answers);
        const bool started = tgui::Start(program_, dir_ + "\\Tagdesk.exe", "\"" + label_ + "\" -E", dir_);
        SetEnvironmentVariableA("TAGMARO_TESTDRV_ANSWERS", nullptr);
        return started ? (main_ = tgui::WaitForWindow(program_.Id(), kMainClass, "", kLongWait)) : nullptr;
    }
    // A program folder whose printer is Kormin's R402, RFID encoder and all.
    bool KorminRfidFolder(const std::string& name) {
        FolderOptions o;
        o.driver = "KORMIN";
        o.driverParams = "R402";
        dir_ = MakeProgramFolder(name, o);
        label_ = dir_ + "\\SHAPES.LBL";
        return CopyFileA((BinDir() + "\\LKORMIN.D32").c_str(), (dir_ + "\\LKORMIN.D32").c_str(), FALSE) != 0;
    }
    // Adds a stripe of kd at r holding text on one track to the label begun
    // in the model, ends the label and starts Tagdesk on it, a stripe
    // driver bound.
    bool StartWithStripe(const RECT& r, tg::KindData kd, int track, const char* text) {
        tg::AddField(r.left, r.top, r.right, r.bottom, &kd, tg::kKindMagstripe, 0, 0, 0, 0);
        tg::FieldRecord* t = tg::FieldTableLock(tg::Model().table);
        const bool stored = t && tg::SetMagstripeTrack(t[tg::Model().lastAdded], text, track);
        tg::FieldTableUnlock(tg::Model().table);
        if (!stored || !EndModelLabel(label_, 1000, 500)) return false;
        SetEnvironmentVariableA("TAGMARO_TESTDRV_ANSWERS", kStripeDriver);
        const bool started = tgui::Start(program_, dir_ + "\\Tagdesk.exe", "\"" + label_ + "\" -E", dir_);
        SetEnvironmentVariableA("TAGMARO_TESTDRV_ANSWERS", nullptr);
        return started && (main_ = tgui::WaitForWindow(program_.Id(), kMainClass, "", kLongWait)) != nullptr;
    }
    // A label with the text NUMBER ("4711") and a stripe whose one track
    // (1 to 3) takes its text from source, stored as "0000"; Tagdesk is
    // started on it in folder.
    bool StartWithTrackFrom(const std::string& folder, int track, const char* source) {
        dir_ = MakeProgramFolder(folder);
        label_ = dir_ + "\\SHAPES.LBL";
        BeginModelLabel();
        tg::KindData number = printtest::PrinterText("NUMBER", "4711");
        tg::AddField(20, 20, 250, 60, &number, tg::kKindText, 0, 0, 0, 0);
        tg::KindData kd{};
        std::memcpy(kd.common.name, "MS", 2);
        const int t = track - 1;
        kd.stripe.trackOn[t] = 1;
        kd.stripe.formats[t] = 1;
        for (std::uint8_t& m : kd.stripe.markers) m = tg::kMarkerNoSource;
        kd.stripe.markers[t] = tg::kMarkerTrackRefers;
        char* slot = t == 0 ? kd.stripe.track1 : t == 1 ? kd.stripe.track2 : kd.stripe.track3;
        std::memcpy(slot, source, std::strlen(source));
        return StartWithStripe({100, 100, 300, 183}, kd, track, "0000");
    }
    // Chooses "other fields" as the source of a page's data, then the name
    // box's first entry and then a typed expression, each announced as the
    // operator's; returns the data text the page showed after each.
    std::vector<std::string> PreviewOtherFields(HWND page, int sourceId, int nameId, int dataId,
                                                const std::string& typed) {
        HWND source = GetDlgItem(page, sourceId), name = GetDlgItem(page, nameId);
        const auto notify = [page](int id, int code, HWND box) {
            tgui::Send(page, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(box));
        };
        tgui::Send(source, CB_SETCURSEL, 1, 0);
        notify(sourceId, CBN_SELCHANGE, source);
        tgui::Send(name, CB_SETCURSEL, 0, 0);
        notify(nameId, CBN_SELCHANGE, name);
        std::vector<std::string> shown{tgui::ItemText(page, nameId), tgui::ItemText(page, dataId)};
        tgui::SetItemText(page, nameId, typed);
        notify(nameId, CBN_EDITCHANGE, name);
        shown.push_back(tgui::ItemText(page, dataId));
        return shown;
    }
    // Prints the open label through the print dialog and returns the test
    // driver's line of the stripe's write (193); empty when none came.
    std::string PrintedStripeLine() {
        PostMessageA(main_, WM_COMMAND, CMD_PRINT, 0);
        HWND setup = tgui::WaitForDialogWithItem(program_.Id(), IDC_PS_PRINTERS, kLongWait);
        if (!setup) return {};
        tgui::Press(setup, IDOK);
        std::string written;
        for (int waited = 0; waited < kLongWait && written.find("code=193") == std::string::npos; waited += 100) {
            Sleep(100);
            written = ReadText(dir_ + "\\driver.log");
        }
        const std::size_t at = written.find("code=193");
        return at == std::string::npos ? std::string() : written.substr(at, written.find('\n', at) - at);
    }
    HWND Page(int control) { return tgui::WaitForSheetPage(program_.Id(), control, kLongWait); }
    HWND OpenNew(int command, int control) {
        PostMessageA(main_, WM_COMMAND, command, 0);
        return Page(control);
    }
    HWND OpenField(int index, int control) {
        PostMessageA(main_, WM_COMMAND, tg::kEditFieldCommand, index);
        return Page(control);
    }
    // Presses a sheet button; true when the sheet closed.
    bool Press(HWND page, int button) {
        HWND sheet = GetParent(page);
        PostMessageA(sheet, PSM_PRESSBUTTON, button, 0);
        return tgui::WaitGone(sheet, kLongWait);
    }
    bool Save() {
        tgtest::SetWriteTimeBack(label_);
        WIN32_FILE_ATTRIBUTE_DATA a{};
        FILETIME before{};
        if (GetFileAttributesExA(label_.c_str(), GetFileExInfoStandard, &a)) before = a.ftLastWriteTime;
        PostMessageA(main_, WM_COMMAND, CMD_SAVE, 0);
        for (int waited = 0; waited < kLongWait; waited += 100) {
            Sleep(100);
            // Written anew, and closed by the program: read whole.
            if (GetFileAttributesExA(label_.c_str(), GetFileExInfoStandard, &a) &&
                CompareFileTime(&a.ftLastWriteTime, &before) != 0)
                return tgtest::WaitForClosedFile(label_, kLongWait);
        }
        return false;
    }
    std::vector<tg::FieldRecord> SaveAndClose() {
        if (!Save()) return {};
        PostMessageA(main_, WM_CLOSE, 0, 0);
        if (program_.Wait(kLongWait) != 0) return {};
        return ReadFields(label_);
    }

    std::string dir_, label_;
    tgui::Process program_;
    HWND main_ = nullptr;
};

struct NewRectangleCase {
    int width, length;        // the label, 0.1 mm
    const char *side, *line;  // as the sheet shows them
    int sideUnits, lineUnits;
};

class TagdeskNewRectangles : public TagdeskShapeSheets, public ::testing::WithParamInterface<NewRectangleCase> {};

TEST_P(TagdeskNewRectangles, TakeTheirSizeFromTheLabel) {
    const NewRectangleCase& c = GetParam();
    ASSERT_NE(Start("shape_new_rect_" + std::to_string(c.width) + "x" + std::to_string(c.length), c.width, c.length),
              nullptr);
    HWND page = OpenNew(CMD_NEW_RECTANGLE, IDC_RECT_WIDTH);
    ASSERT_NE(page, nullptr) << "Field > Rectangle opened no sheet";
    EXPECT_EQ(tgui::ItemText(page, IDC_RECT_WIDTH), c.side);
    EXPECT_EQ(tgui::ItemText(page, IDC_RECT_HEIGHT), c.side);
    EXPECT_EQ(tgui::ItemText(page, IDC_RECT_LINE), c.line);
    tgui::SetItemText(page, IDC_SHAPE_NAME, "BOX");
    ASSERT_TRUE(Press(page, PSBTN_OK));
    const auto fields = SaveAndClose();
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(fields[0].kind, tg::kKindRectangle);
    EXPECT_EQ(Name(fields[0]), "BOX");
    EXPECT_EQ(fields[0].right - fields[0].left, c.sideUnits);
    EXPECT_EQ(fields[0].bottom - fields[0].top, c.sideUnits);
    EXPECT_EQ(LineWidth(fields[0]), c.lineUnits);
}

INSTANTIATE_TEST_SUITE_P(LabelSizes, TagdeskNewRectangles,
                         ::testing::Values(NewRectangleCase{1000, 500, "12.5", "1.0", 125, 10},
                                           NewRectangleCase{4000, 4000, "20.0", "1.0", 200, 10},
                                           NewRectangleCase{300, 200, "5.0", "0.5", 50, 5}));

// A driver of one fill pattern: the pattern controls go, 0 is stored; with
// four they show.
TEST_F(TagdeskShapeSheets, OneFillPatternHidesThePatternControls) {
    ASSERT_NE(Start("shape_one_pattern", 1000, 500, {}, "21=1"), nullptr);
    HWND page = OpenNew(CMD_NEW_LINE, IDC_LINE_PATTERN);
    ASSERT_NE(page, nullptr) << "Field > Line opened no sheet";
    for (int id : {IDC_LINE_PATTERN, IDC_LINE_PATTERN_SPIN, IDC_LINE_PATTERN_LABEL, IDC_LINE_GROUP})
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(page, id))) << id;
    EXPECT_EQ(tgui::ItemText(page, IDC_LINE_PATTERN), "0");
    ASSERT_TRUE(Press(page, PSBTN_OK));
    const auto fields = SaveAndClose();
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(fields[0].kind, tg::kKindLine);
    EXPECT_EQ(tg::GetU16LE(fields[0].kd.raw + tg::kShapePatternAt), 0);

    ASSERT_NE(Start("shape_four_patterns", 1000, 500, {}, "21=4"), nullptr);
    page = OpenNew(CMD_NEW_RECTANGLE, IDC_RECT_PATTERN);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(page, IDC_RECT_PATTERN)));
    tgui::SetItemText(page, IDC_RECT_PATTERN, "9");  // beyond the driver's patterns: its last
    ASSERT_TRUE(Press(page, PSBTN_OK));
    const auto four = SaveAndClose();
    ASSERT_EQ(four.size(), 1u);
    EXPECT_EQ(tg::GetU16LE(four[0].kd.raw + tg::kShapePatternAt), 3);
}

// A line turned a quarter shows its vertical extent as its length, and
// keeps its place and turn through OK.
TEST_F(TagdeskShapeSheets, AQuarterTurnedLineShowsItsVerticalExtentAsItsLength) {
    ASSERT_NE(Start("shape_turned_line", 1000, 500, {{"LINE", tg::kKindLine, {100, 100, 110, 400}, 10, 1}}), nullptr);
    HWND page = OpenField(0, IDC_LINE_LENGTH);
    ASSERT_NE(page, nullptr) << "editing a line opened no sheet";
    EXPECT_EQ(tgui::ItemText(page, IDC_LINE_LENGTH), "30.0");
    EXPECT_EQ(tgui::ItemText(page, IDC_LINE_WIDTH), "1.0");
    EXPECT_EQ(tgui::ItemText(page, IDC_SHAPE_NAME), "LINE");
    tgui::SetItemText(page, IDC_LINE_LENGTH, "20.0");
    ASSERT_TRUE(Press(page, PSBTN_OK));
    const auto fields = SaveAndClose();
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(fields[0].rotation, 1);
    EXPECT_EQ(fields[0].right - fields[0].left, 10) << "the line's width across";
    EXPECT_EQ(fields[0].bottom - fields[0].top, 200) << "the new length down the label";
    EXPECT_EQ(fields[0].left, 100);
}

// An empty or unreadable line width or size is refused on the page: a
// message, the sheet stays, and what was typed then is stored.
TEST_F(TagdeskShapeSheets, AnEntryThatDoesNotReadIsRefusedOnThePage) {
    ASSERT_NE(Start("shape_refused", 1000, 500), nullptr);
    HWND page = OpenNew(CMD_NEW_RECTANGLE, IDC_RECT_LINE);
    ASSERT_NE(page, nullptr);
    HWND sheet = GetParent(page);
    struct Refused {
        int control;
        const char* text;
    };
    for (const Refused& r : {Refused{IDC_RECT_LINE, ""}, Refused{IDC_RECT_LINE, "x"}, Refused{IDC_RECT_LINE, "0"},
                             Refused{IDC_RECT_WIDTH, "wide"}}) {
        const std::string before = tgui::ItemText(page, r.control);
        tgui::SetItemText(page, r.control, r.text);
        PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
        HWND box = tgui::WaitForMessageBox(program_.Id(), "Tagmaro", kLongWait);
        ASSERT_NE(box, nullptr) << "no message for \"" << r.text << "\"";
        tgui::Press(box, IDOK);
        ASSERT_TRUE(tgui::WaitGone(box, kLongWait));
        EXPECT_TRUE(IsWindow(sheet)) << "the sheet closed on \"" << r.text << "\"";
        tgui::SetItemText(page, r.control, before);
    }
    tgui::SetItemText(page, IDC_RECT_LINE, "0.3");
    ASSERT_TRUE(Press(page, PSBTN_OK));
    const auto fields = SaveAndClose();
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(LineWidth(fields[0]), 3);
    EXPECT_EQ(fields[0].right - fields[0].left, 125);
}

// A double click opens an existing rectangle's sheet: Cancel leaves it;
// Edit field and OK change it as one undo step; the Options page's checks
// go into the field.
TEST_F(TagdeskShapeSheets, CancelLeavesTheFieldOkChangesItAsOneUndoStep) {
    const RECT box{200, 100, 400, 250};
    ASSERT_NE(Start("shape_cancel_undo", 1000, 500, {{"BOX", tg::kKindRectangle, box, 10}}), nullptr);
    const POINT at{tgtest::RealSizePixels(box.left + 2), tgtest::RealSizePixels((box.top + box.bottom) / 2)};
    tgui::Mouse(main_, WM_LBUTTONDOWN, at);
    tgui::Mouse(main_, WM_LBUTTONUP, at);
    PostMessageA(main_, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    HWND page = Page(IDC_RECT_WIDTH);
    // The button comes up while the sheet is open, as a mouse's does.
    PostMessageA(main_, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    ASSERT_NE(page, nullptr) << "the double click opened no sheet";
    EXPECT_EQ(tgui::ItemText(page, IDC_RECT_WIDTH), "20.0");
    EXPECT_EQ(tgui::ItemText(page, IDC_RECT_HEIGHT), "15.0");
    tgui::SetItemText(page, IDC_RECT_WIDTH, "30.0");
    ASSERT_TRUE(Press(page, PSBTN_CANCEL));

    page = OpenField(0, IDC_RECT_WIDTH);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(tgui::ItemText(page, IDC_RECT_WIDTH), "20.0") << "Cancel kept the typed width";
    tgui::SetItemText(page, IDC_RECT_WIDTH, "30.0");
    HWND sheet = GetParent(page);
    PostMessageA(sheet, PSM_SETCURSEL, 1, 0);
    HWND options = tgui::SheetPageWith(sheet, IDC_OPT_LOCKED, kLongWait);
    ASSERT_NE(options, nullptr) << "the sheet has no Options page";
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(options, IDC_OPT_PREPRINTED)));
    tgui::Click(options, IDC_OPT_PREPRINTED);
    EXPECT_EQ(IsDlgButtonChecked(options, IDC_OPT_DISABLE_PRINTING), BST_CHECKED) << "preprinted does not print";
    tgui::Click(options, IDC_OPT_LOCKED);
    ASSERT_TRUE(Press(page, PSBTN_OK));
    ASSERT_TRUE(Save());
    const auto changed = ReadFields(label_);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].right - changed[0].left, 300);
    EXPECT_EQ(changed[0].kd.raw[tg::kShapeStateAt], tg::kShapeStatePreprinted | tg::kShapeStateLocked);
    EXPECT_EQ(changed[0].noPrint, 1);

    // Another change in the sheet, taken back by one undo (the save above
    // began the undo list afresh).
    page = OpenField(0, IDC_RECT_WIDTH);
    ASSERT_NE(page, nullptr);
    tgui::SetItemText(page, IDC_RECT_WIDTH, "40.0");
    tgui::SetItemText(page, IDC_RECT_LINE, "2.0");
    sheet = GetParent(page);
    PostMessageA(sheet, PSM_SETCURSEL, 1, 0);
    options = tgui::SheetPageWith(sheet, IDC_OPT_LOCKED, kLongWait);
    ASSERT_NE(options, nullptr);
    tgui::Click(options, IDC_OPT_DISABLE_PRINTING);
    ASSERT_TRUE(Press(page, PSBTN_OK));
    PostMessageA(main_, WM_COMMAND, CMD_UNDO, 0);
    const auto undone = SaveAndClose();
    ASSERT_EQ(undone.size(), 1u);
    EXPECT_EQ(undone[0].right - undone[0].left, 300) << "one undo did not bring the field back";
    EXPECT_EQ(LineWidth(undone[0]), 10);
    EXPECT_EQ(undone[0].kd.raw[tg::kShapeStateAt], tg::kShapeStatePreprinted | tg::kShapeStateLocked);
    EXPECT_EQ(undone[0].noPrint, 1) << "the undo step left out the options";
}

// A circle whose printing is disabled shows a light grey outline.
TEST_F(TagdeskShapeSheets, ACircleWithPrintingDisabledIsLightGrey) {
    const RECT circle{100, 100, 400, 400};
    ASSERT_NE(Start("shape_grey_circle", 1000, 500, {{"RING", tg::kKindCircle, circle, 20, 0, 1}}), nullptr);
    // The ring's leftmost band, in screen pixels of the client area.
    const RECT band{tgtest::RealSizePixels(circle.left), tgtest::RealSizePixels(245),
                    tgtest::RealSizePixels(circle.left + 20), tgtest::RealSizePixels(255)};
    auto client = [this]() { return tgui::CaptureClient(main_); };
    auto greyIn = [&band](const tgui::Pixels& p) {
        int grey = 0;
        for (int y = band.top; y < band.bottom && y < p.height; ++y)
            for (int x = band.left; x < band.right && x < p.width; ++x) grey += p.At(x, y) == kLightGrey;
        return grey;
    };
    const tgui::Pixels shown =
        tgui::SettledPixels(main_, client, [&](const tgui::Pixels& p) { return greyIn(p) > 0; });
    EXPECT_GT(greyIn(shown), (band.right - band.left) * (band.bottom - band.top) / 3) << "no light grey ring";
    EXPECT_EQ(tgui::DarkIn(shown, band), 0) << "the ring of a field that does not print is dark";
    PostMessageA(main_, WM_CLOSE, 0, 0);
    EXPECT_EQ(program_.Wait(kLongWait), 0u);
}

// A rectangle, a line and a circle given their sizes in their sheets print
// through Kormin; the renderer's picture has their edges within a dot of
// their fields.
TEST_F(TagdeskShapeSheets, ShapesMadeInTheirSheetsPrintWhereTheirFieldsLie) {
    ASSERT_NE(Start("shape_print", 500, 300,
                    {{"BOX", tg::kKindRectangle, {30, 30, 100, 100}, 10},
                     {"LINE", tg::kKindLine, {30, 230, 100, 240}, 10},
                     {"RING", tg::kKindCircle, {300, 30, 370, 100}, 10}},
                    nullptr, true),
              nullptr);
    struct Entry {
        int index, widthControl, heightControl, lineControl;
        const char *width, *height, *line;
    };
    for (const Entry& e : {Entry{0, IDC_RECT_WIDTH, IDC_RECT_HEIGHT, IDC_RECT_LINE, "20.0", "15.0", "2.0"},
                           Entry{1, IDC_LINE_LENGTH, 0, IDC_LINE_WIDTH, "40.0", nullptr, "1.5"},
                           Entry{2, IDC_CIRCLE_WIDTH, IDC_CIRCLE_HEIGHT, IDC_CIRCLE_LINE, "15.0", "15.0", "1.0"}}) {
        HWND page = OpenField(e.index, e.widthControl);
        ASSERT_NE(page, nullptr) << e.index;
        tgui::SetItemText(page, e.widthControl, e.width);
        if (e.heightControl) tgui::SetItemText(page, e.heightControl, e.height);
        tgui::SetItemText(page, e.lineControl, e.line);
        ASSERT_TRUE(Press(page, PSBTN_OK)) << e.index;
    }
    const auto fields = SaveAndClose();
    ASSERT_EQ(fields.size(), 3u);
    const ShownAndPrinted got = ShowAndPrint(dir_, label_, 500, 300, kDotsPerMm);
    ASSERT_FALSE(got.print.Empty()) << got.zpl;
    for (const tg::FieldRecord& f : fields) {
        const RECT want = UnitsToDots(RECT{f.left, f.top, f.right, f.bottom}, kDotsPerMm);
        const RECT region{want.left - 16, want.top - 16, want.right + 16, want.bottom + 16};
        const std::optional<RECT> ink = InkBounds(got.print, region);
        ASSERT_TRUE(ink.has_value()) << Name(f) << " printed nothing\n" << got.zpl;
        EXPECT_NEAR(ink->left, want.left, 1) << Name(f) << "\n" << got.zpl;
        EXPECT_NEAR(ink->top, want.top, 1) << Name(f);
        EXPECT_NEAR(ink->right, want.right, 1) << Name(f);
        EXPECT_NEAR(ink->bottom, want.bottom, 1) << Name(f);
    }
}

// ---- Magnetic stripe and RFID ----

bool OkEnabled(HWND page) {
    HWND ok = GetDlgItem(GetParent(page), IDOK);
    tgui::Send(page, WM_NULL, 0, 0);  // the page has taken what was typed
    return ok && IsWindowEnabled(ok);
}

// A control's text set as typing leaves it, its change announced.
void Type(HWND page, int id, const std::string& text) { tgui::SetItemText(page, id, text); }
void Tick(HWND page, int id, bool on) {
    if ((IsDlgButtonChecked(page, id) == BST_CHECKED) != on) tgui::Send(GetDlgItem(page, id), BM_CLICK, 0, 0);
}

// The page's rules for each track, and what the driver then gets.
TEST_F(TagdeskShapeSheets, TheStripeSheetKeepsEachTracksRulesAndTheDriverGetsThePrintedCharacters) {
    ASSERT_NE(Start("stripe_rules", 1000, 500, {}, kStripeDriver), nullptr);
    HWND page = OpenNew(CMD_NEW_MAGSTRIPE, IDC_MAG_TEXT1);
    ASSERT_NE(page, nullptr) << "Field > Magnetic stripe opened no sheet";
    Tick(page, IDC_MAG_ENABLED2, true);
    EXPECT_EQ(IsDlgButtonChecked(page, IDC_MAG_ISO2), BST_CHECKED) << "the driver's ISO track 2";
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, IDC_MAG_ISO2)));
    Tick(page, IDC_MAG_ENABLED2, false);
    struct Case {
        int track;
        bool iso, hex;
        std::string text;
        bool ok;
    };
    const Case cases[] = {
        {1, true, false, std::string(79, 'A'), true},
        {1, true, false, "abc", false},                      // lower case is outside ISO track 1
        {1, false, true, std::string(158, 'F'), true},
        {1, false, true, std::string(157, 'F'), false},      // an odd count of hex digits
        {2, true, false, "12A4", false},                     // a letter on an ISO track 2
        {3, false, false, "12A4=5", true},                   // any text without a format
        {1, true, false, "%HELLO WORLD?", true},             // sentinels pass the page
    };
    const int enabled[] = {IDC_MAG_ENABLED1, IDC_MAG_ENABLED2, IDC_MAG_ENABLED3};
    const int iso[] = {IDC_MAG_ISO1, IDC_MAG_ISO2, IDC_MAG_ISO3};
    const int hex[] = {IDC_MAG_HEX1, IDC_MAG_HEX2, IDC_MAG_HEX3};
    const int text[] = {IDC_MAG_TEXT1, IDC_MAG_TEXT2, IDC_MAG_TEXT3};
    for (const Case& c : cases) {
        const int t = c.track - 1;
        for (int other = 0; other < 3; ++other) Tick(page, enabled[other], other == t);
        Tick(page, iso[t], c.iso);
        Tick(page, hex[t], c.hex);
        Type(page, text[t], c.text);
        EXPECT_EQ(tgui::ItemText(page, text[t]), c.text);
        EXPECT_EQ(OkEnabled(page), c.ok) << "track " << c.track << " \"" << c.text << "\"";
    }
    // A hex text longer than its track's room is cut to it.
    Tick(page, enabled[0], true);
    Tick(page, iso[0], false);
    Tick(page, hex[0], true);
    Type(page, text[0], std::string(170, '1'));
    EXPECT_EQ(tgui::ItemText(page, text[0]).size(), 158u);
    // Track 1 with its sentinels, track 3 without a format.
    Tick(page, hex[0], false);
    Tick(page, iso[0], true);
    Type(page, text[0], "%HELLO WORLD?");
    Tick(page, enabled[2], true);
    Tick(page, iso[2], false);
    Type(page, text[2], "12A4=5;?");
    ASSERT_TRUE(OkEnabled(page));
    tgui::SetItemText(page, IDC_SR_NAME, "STRIPE");
    ASSERT_TRUE(Press(page, PSBTN_OK));
    ASSERT_TRUE(Save());

    const std::string line = PrintedStripeLine();
    ASSERT_FALSE(line.empty()) << "the stripe never reached the driver";
    EXPECT_NE(line.find("track1=1,1,0,\"HELLO WORLD\""), std::string::npos) << line;
    EXPECT_NE(line.find("track2=0,1,0,\"\""), std::string::npos) << line;
    EXPECT_NE(line.find("track3=1,0,0,\"124=5\""), std::string::npos) << line;
    const auto fields = SaveAndClose();
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(fields[0].kind, tg::kKindMagstripe);
    EXPECT_EQ(fields[0].right - fields[0].left, 200);
    EXPECT_EQ(fields[0].bottom - fields[0].top, 83);
    EXPECT_EQ(tg::GetMagstripeTrack(fields[0].longData, 1), "%HELLO WORLD?");
    EXPECT_EQ(tg::GetMagstripeTrack(fields[0].longData, 3), "12A4=5;?");
}

// A track that takes its text from another field prints that field's value
// as the run has it.
TEST_F(TagdeskShapeSheets, AStripeTrackFromAnotherFieldPrintsThatFieldsValue) {
    ASSERT_TRUE(StartWithTrackFrom("stripe_from_field", 2, "NUMBER"));

    const std::string line = PrintedStripeLine();
    ASSERT_FALSE(line.empty()) << "the stripe never reached the driver";
    EXPECT_NE(line.find("track2=1,1,0,\"4711\""), std::string::npos) << line;
}

// A track's source joins a quoted literal and a field's value; the run
// writes the joined text.
TEST_F(TagdeskShapeSheets, AStripeTrackJoiningALiteralAndAFieldPrintsBoth) {
    ASSERT_TRUE(StartWithTrackFrom("stripe_literal", 1, "\"MS-\"+NUMBER"));

    const std::string line = PrintedStripeLine();
    ASSERT_FALSE(line.empty()) << "the stripe never reached the driver";
    EXPECT_NE(line.find("track1=1,1,0,\"MS-4711\""), std::string::npos) << line;
}

// Choosing or typing the fields a track takes its text from shows the text
// the run then writes.
TEST_F(TagdeskShapeSheets, AStripeTrackFromOtherFieldsShowsTheirValueOnThePage) {
    dir_ = MakeProgramFolder("stripe_preview");
    label_ = dir_ + "\\SHAPES.LBL";
    BeginModelLabel();
    tg::KindData number = printtest::PrinterText("NUMBER", "4711");
    tg::AddField(20, 20, 250, 60, &number, tg::kKindText, 0, 0, 0, 0);
    tg::KindData suffix = printtest::PrinterText("SUFFIX", "08");
    tg::AddField(20, 80, 250, 120, &suffix, tg::kKindText, 0, 0, 0, 0);
    ASSERT_TRUE(EndModelLabel(label_, 1000, 500));
    SetEnvironmentVariableA("TAGMARO_TESTDRV_ANSWERS", kStripeDriver);
    ASSERT_TRUE(tgui::Start(program_, dir_ + "\\Tagdesk.exe", "\"" + label_ + "\" -E", dir_));
    SetEnvironmentVariableA("TAGMARO_TESTDRV_ANSWERS", nullptr);
    ASSERT_NE(main_ = tgui::WaitForWindow(program_.Id(), kMainClass, "", kLongWait), nullptr);
    HWND page = OpenNew(CMD_NEW_MAGSTRIPE, IDC_MAG_TEXT2);
    ASSERT_NE(page, nullptr);
    Tick(page, IDC_MAG_ENABLED2, true);
    EXPECT_EQ(PreviewOtherFields(page, IDC_MAG_SOURCE2, IDC_MAG_NAME2, IDC_MAG_TEXT2, "NUMBER+SUFFIX"),
              (std::vector<std::string>{"NUMBER", "4711", "471108"}));
    ASSERT_TRUE(OkEnabled(page));
    ASSERT_TRUE(Press(page, PSBTN_OK));
    const std::string line = PrintedStripeLine();
    ASSERT_FALSE(line.empty()) << "the stripe never reached the driver";
    EXPECT_NE(line.find("track2=1,1,0,\"471108\""), std::string::npos) << line;
}

// The codes each track writes, with their odd parity.
TEST(MagstripeCharacters, CarryOddParityAndLeaveOutTheSentinels) {
    struct Case {
        int track;
        char c;
        int code;
    };
    for (const Case& c : {Case{1, ' ', 0x40}, Case{1, 'A', 0x61}, Case{1, 'B', 0x62}, Case{1, 'C', 0x23},
                          Case{1, '_', 0x7F}, Case{1, '%', -1}, Case{1, '?', -1}, Case{1, 'a', -1},
                          Case{2, '0', 0x10}, Case{2, '1', 0x01}, Case{2, '3', 0x13}, Case{2, '=', 0x0D},
                          Case{2, ';', -1}, Case{2, '?', -1}, Case{3, ':', -1}, Case{3, '<', -1}, Case{3, '>', -1},
                          Case{3, '9', 0x19}, Case{2, 'A', -1}})
        EXPECT_EQ(tg::MagstripeCharCode(c.track, static_cast<unsigned char>(c.c)), c.code)
            << "track " << c.track << " '" << c.c << "'";
    EXPECT_EQ(tg::MagstripePrintText(2, false, ";1234=5678?"), "1234=5678");
    EXPECT_EQ(tg::MagstripePrintText(1, true, "%0A?"), "%0A?") << "hex goes as it is";
}

// A stripe: Cancel keeps it exactly; all tracks off and OK delete it; a
// single stripe shows as one black bar.
TEST_F(TagdeskShapeSheets, CancelKeepsAStripeAndATracklessStripeIsDeleted) {
    dir_ = MakeProgramFolder("stripe_cancel");
    label_ = dir_ + "\\SHAPES.LBL";
    BeginModelLabel();
    tg::KindData kd{};
    std::memcpy(kd.common.name, "MS", 2);
    kd.stripe.trackOn[0] = 1;
    kd.stripe.formats[0] = 1;
    kd.stripe.markers[0] = kd.stripe.markers[1] = kd.stripe.markers[2] = tg::kMarkerNoSource;
    kd.stripe.reserved137[0] = 1;  // one stripe
    const RECT stripe{100, 100, 500, 300};
    ASSERT_TRUE(StartWithStripe(stripe, kd, 1, "OLD TRACK"));

    // The single stripe is one black bar on the screen.
    const RECT inside{tgtest::RealSizePixels(stripe.left) + 2, tgtest::RealSizePixels(stripe.top) + 2,
                      tgtest::RealSizePixels(stripe.right) - 2, tgtest::RealSizePixels(stripe.bottom) - 2};
    const int area = (inside.right - inside.left) * (inside.bottom - inside.top);
    auto client = [this]() { return tgui::CaptureClient(main_); };
    const tgui::Pixels shown =
        tgui::SettledPixels(main_, client, [&](const tgui::Pixels& p) { return tgui::DarkIn(p, inside) == area; });
    EXPECT_EQ(tgui::DarkIn(shown, inside), area) << "the single stripe is not one bar";

    HWND page = OpenNew(CMD_NEW_MAGSTRIPE, IDC_MAG_TEXT1);
    ASSERT_NE(page, nullptr) << "the command did not open the label's stripe";
    EXPECT_EQ(tgui::ItemText(page, IDC_MAG_TEXT1), "OLD TRACK");
    Type(page, IDC_MAG_TEXT1, "NEW TRACK");
    ASSERT_TRUE(Press(page, PSBTN_CANCEL));
    ASSERT_TRUE(Save());
    auto fields = ReadFields(label_);
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(tg::GetMagstripeTrack(fields[0].longData, 1), "OLD TRACK") << "Cancel kept the typed track";

    page = OpenField(0, IDC_MAG_TEXT1);
    ASSERT_NE(page, nullptr);
    Tick(page, IDC_MAG_ENABLED1, false);
    ASSERT_TRUE(Press(page, PSBTN_OK));
    fields = SaveAndClose();
    EXPECT_TRUE(fields.empty()) << "a stripe without tracks stayed";
}

// A Kormin with an RFID encoder: the page follows the transponder type,
// and the label prints Kormin's RFID commands with the typed data.
TEST_F(TagdeskShapeSheets, AnRfidFieldMadeInItsSheetPrintsThroughKormin) {
    ASSERT_TRUE(KorminRfidFolder("rfid_kormin"));
    ASSERT_TRUE(WriteShapes(label_, 1000, 500, {{"BOX", tg::kKindRectangle, {20, 20, 200, 200}, 10}}));
    ASSERT_TRUE(tgui::Start(program_, dir_ + "\\Tagdesk.exe", "\"" + label_ + "\" -E", dir_));
    ASSERT_NE(main_ = tgui::WaitForWindow(program_.Id(), kMainClass, "", kLongWait), nullptr);
    HWND page = OpenNew(CMD_NEW_RFID, IDC_RFID_DATA);
    ASSERT_NE(page, nullptr) << "Field > RFID opened no sheet";
    HWND types = GetDlgItem(page, IDC_RFID_TYPE);
    ASSERT_GT(SendMessageA(types, CB_GETCOUNT, 0, 0), 3) << "the driver listed no transponder types";
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(page, IDC_RFID_ANTENNA))) << "a driver without 204 shows the antenna offset";
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(page, IDC_RFID_CHIP_LABEL)));
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(page, IDC_RFID_READ_TEST))) << "the driver's read test";
    // Philips I-Code: blocks 3 to 15 of 4 bytes.
    SendMessageA(types, CB_SETCURSEL, 3, 0);
    tgui::Send(page, WM_COMMAND, MAKEWPARAM(IDC_RFID_TYPE, CBN_SELCHANGE), reinterpret_cast<LPARAM>(types));
    EXPECT_EQ(tgui::ItemText(page, IDC_RFID_START), "4") << "the start block brought into the type's blocks";
    Type(page, IDC_RFID_DATA, std::string(60, 'X'));
    Type(page, IDC_RFID_START, "4");
    EXPECT_EQ(tgui::ItemText(page, IDC_RFID_DATA).size(), 52u) << "13 blocks of 4 bytes";
    Tick(page, IDC_RFID_HEX, true);
    Type(page, IDC_RFID_DATA, "ABC");
    EXPECT_FALSE(OkEnabled(page)) << "an odd count of hex digits";
    Type(page, IDC_RFID_DATA, std::string(110, 'A'));
    Type(page, IDC_RFID_START, "4");
    EXPECT_EQ(tgui::ItemText(page, IDC_RFID_DATA).size(), 104u) << "two hex digits a byte";
    EXPECT_TRUE(OkEnabled(page));
    // The spin keeps to the type's blocks, shown from 1.
    HWND spin = GetDlgItem(page, IDC_RFID_START_SPIN);
    RECT arrows{};
    GetClientRect(spin, &arrows);
    auto press = [&](bool up, int times) {
        const LPARAM at = MAKELPARAM(arrows.right / 2, up ? arrows.bottom / 4 : arrows.bottom * 3 / 4);
        for (int i = 0; i < times; ++i) {
            tgui::Send(spin, WM_LBUTTONDOWN, MK_LBUTTON, at);
            tgui::Send(spin, WM_LBUTTONUP, 0, at);
        }
    };
    press(true, 20);
    EXPECT_EQ(tgui::ItemText(page, IDC_RFID_START), "16");
    press(false, 20);
    EXPECT_EQ(tgui::ItemText(page, IDC_RFID_START), "4");
    Tick(page, IDC_RFID_HEX, false);
    Type(page, IDC_RFID_DATA, "TAGMARO RFID 42");
    Tick(page, IDC_RFID_PROTECT, true);
    tgui::SetItemText(page, IDC_SR_NAME, "TAG");
    ASSERT_TRUE(OkEnabled(page));
    HWND sheet = GetParent(page);
    PostMessageA(sheet, PSM_SETCURSEL, 1, 0);
    HWND options = tgui::SheetPageWith(sheet, IDC_OPT_LOCKED, kLongWait);
    ASSERT_NE(options, nullptr);
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(options, IDC_OPT_PREPRINTED))) << "an RFID field is never preprinted";
    ASSERT_TRUE(Press(page, PSBTN_OK));

    // The next sheet offers its preprinted choice again.
    page = OpenField(0, IDC_RECT_WIDTH);
    ASSERT_NE(page, nullptr);
    sheet = GetParent(page);
    PostMessageA(sheet, PSM_SETCURSEL, 1, 0);
    options = tgui::SheetPageWith(sheet, IDC_OPT_LOCKED, kLongWait);
    ASSERT_NE(options, nullptr);
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(options, IDC_OPT_PREPRINTED)));
    ASSERT_TRUE(Press(page, PSBTN_CANCEL));
    ASSERT_TRUE(Save());

    PostMessageA(main_, WM_COMMAND, CMD_PRINT, 0);
    HWND setup = tgui::WaitForDialogWithItem(program_.Id(), IDC_PS_PRINTERS, kLongWait);
    ASSERT_NE(setup, nullptr);
    tgui::Press(setup, IDOK);
    WaitForZplLabels(dir_ + "\\out.prn", 1);
    PostMessageA(main_, WM_CLOSE, 0, 0);
    // The R402's set-up may change the label's settings: its save question.
    if (program_.Wait(kQuiet) != 0)
        if (HWND ask = tgui::WaitForMessageBox(program_.Id(), "Tagmaro", kLongWait)) tgui::Press(ask, IDNO);
    EXPECT_EQ(program_.Wait(kLongWait), 0u);
    const std::string zpl = ReadText(dir_ + "\\out.prn");
    EXPECT_NE(zpl.find("^RS3\r\n^WT4,0,0,1,0^FDTAGMARO RFID 42^FS\r\n"), std::string::npos) << zpl;
    const auto fields = ReadFields(label_);
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(fields[1].kind, tg::kKindRfid);
    EXPECT_EQ(fields[1].kd.rfid.startBlock, 3);
    EXPECT_EQ(fields[1].kd.rfid.transponder, 3);
}

// The RFID page shows the data an expression over other fields gives.
TEST_F(TagdeskShapeSheets, AnRfidFieldFromOtherFieldsShowsTheirValueOnThePage) {
    ASSERT_TRUE(KorminRfidFolder("rfid_preview"));
    BeginModelLabel();
    tg::KindData number = printtest::PrinterText("NUMBER", "4711");
    tg::AddField(20, 20, 250, 60, &number, tg::kKindText, 0, 0, 0, 0);
    ASSERT_TRUE(EndModelLabel(label_, 1000, 500));
    ASSERT_TRUE(tgui::Start(program_, dir_ + "\\Tagdesk.exe", "\"" + label_ + "\" -E", dir_));
    ASSERT_NE(main_ = tgui::WaitForWindow(program_.Id(), kMainClass, "", kLongWait), nullptr);
    HWND page = OpenNew(CMD_NEW_RFID, IDC_RFID_DATA);
    ASSERT_NE(page, nullptr) << "Field > RFID opened no sheet";
    EXPECT_EQ(PreviewOtherFields(page, IDC_RFID_SOURCE, IDC_RFID_NAME, IDC_RFID_DATA, "NUMBER+NUMBER"),
              (std::vector<std::string>{"NUMBER", "4711", "47114711"}));
    EXPECT_TRUE(OkEnabled(page));
    ASSERT_TRUE(Press(page, PSBTN_CANCEL));
}

// Cancel leaves an RFID field's data; a field whose data the sheet removed goes.
TEST_F(TagdeskShapeSheets, AnRfidFieldWithoutDataIsDeleted) {
    ASSERT_TRUE(KorminRfidFolder("rfid_removed"));
    BeginModelLabel();
    tg::KindData kd{};
    std::memcpy(kd.common.name, "TAG", 3);
    kd.rfid.marker = ' ';
    HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 8);
    std::memcpy(GlobalLock(data), "1234", 5);
    GlobalUnlock(data);
    tg::AddField(100, 100, 180, 240, &kd, tg::kKindRfid, 0, tg::KeyFromGlobal(data), 0, 0);
    ASSERT_TRUE(EndModelLabel(label_, 1000, 500));
    ASSERT_TRUE(tgui::Start(program_, dir_ + "\\Tagdesk.exe", "\"" + label_ + "\" -E", dir_));
    ASSERT_NE(main_ = tgui::WaitForWindow(program_.Id(), kMainClass, "", kLongWait), nullptr);
    HWND page = OpenNew(CMD_NEW_RFID, IDC_RFID_DATA);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(tgui::ItemText(page, IDC_RFID_DATA), "1234");
    Type(page, IDC_RFID_DATA, "5678");
    ASSERT_TRUE(Press(page, PSBTN_CANCEL));
    ASSERT_TRUE(Save());
    const auto kept = ReadFields(label_);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(tg::FieldTextBlock(kept[0].longData), "1234") << "Cancel kept the typed data";
    page = OpenNew(CMD_NEW_RFID, IDC_RFID_DATA);
    ASSERT_NE(page, nullptr);
    Type(page, IDC_RFID_DATA, "");
    ASSERT_TRUE(Press(page, PSBTN_OK));
    EXPECT_TRUE(SaveAndClose().empty()) << "the RFID field without data stayed";
}

}  // namespace
}  // namespace tgtest_app
