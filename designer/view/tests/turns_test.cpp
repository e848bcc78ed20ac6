// Turning fields and the whole label on the model's table: rectangles and
// rotation words after quarter, half and free turns, a driver that refuses
// orientations, bitmaps whose pixels carry the turn, and the angles typed
// into the free-angle dialog.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "oracle.h"
#include "pixels.h"
#include "tg_app_state.h"
#include "tg_bitmap_rotate.h"
#include "tg_common.h"
#include "tg_driver_contract.h"
#include "tg_field_turns.h"
#include "tg_label_doc.h"
#include "tg_model.h"
#include "tg_view_driver.h"
#include "tg_view_bitmaps_no_program.h"
#include "tg_model_no_program.h"
#include "tg_values_no_program.h"
#include "tg_files_no_program.h"
#include "null_shell_ports.h"
#include "tg_dialogs_no_program.h"
#include "tg_view_no_program.h"
#include "tg_each_test.h"

// Every seam this program links starts each test installed with its
// no-program base; fixtures install their fakes over them.
static const bool kSeamsInstalled = tgtest::InstallBeforeEachTest<tg::NoProgramModel, tg::NoProgramValues, tg::NoProgramFiles, tgtest_shell::NoProgramShell, tg::NoProgramDialogs, tgview::NoProgramView, tg::NoProgramViewBitmaps, tgtest_shell::NoProgramFrame>();

namespace {

// The rotation check as a driver answers it for a printer that cannot
// print turns 2 and 3: it asks the host to go back two quarters.
class RefusingDriver : public tg::NoViewDriver {
public:
    int Query(tg::PtrWord value, int code) override {
        if (code != DQ_CHECK_ROTATION) return 0;
        const int turn = static_cast<int>(value & 0xFFFF);
        asked.push_back(static_cast<int>(value >> 16));
        return turn >= 2 ? -2 : 0;
    }
    std::vector<int> asked;  // the kinds asked about
};

// A driver that answers -2 to every turn.
class RefusingEverything : public tg::NoViewDriver {
public:
    int Query(tg::PtrWord, int code) override { return code == DQ_CHECK_ROTATION ? -2 : 0; }
};

// A driver with a colour table of the given entries (red, green, blue).
class ColourDriver : public tg::NoViewDriver {
public:
    explicit ColourDriver(std::vector<std::uint8_t> entries) : entries_(std::move(entries)) {}
    int Query(tg::PtrWord value, int code) override {
        if (code != DQ_COLOR_TABLE || entries_.empty()) return 0;
        *reinterpret_cast<tg::PtrWord*>(value) = reinterpret_cast<tg::PtrWord>(entries_.data());
        return static_cast<int>(entries_.size() / 3);
    }

private:
    std::vector<std::uint8_t> entries_;
};

class FieldTurns : public ::testing::Test {
protected:
    void SetUp() override {
        tg::ResetModel();
        tg::ResetDoc();
        tg::UndoInit();
        tg::ResetLinkDefaults();
        tg::NewLabel();
        tg::App() = tg::AppState{};
        Label(1000, 500);
    }
    void TearDown() override {
        tg::SetViewDriver(nullptr);
        tg::UndoFree();
        tg::ResetModel();
        tg::ResetDoc();
        tg::App() = tg::AppState{};
    }
    static void Label(int w, int l) {
        tg::Model().settings.width = static_cast<std::uint16_t>(w);
        tg::Model().settings.height = static_cast<std::uint16_t>(l);
        tg::Doc().setup = tg::Model().settings;
        tg::Doc().labelOpen = true;
    }
    static int Add(const RECT& r, int kind, std::int16_t rotation = 0, const tg::KindData& kd = tg::KindData{},
                   std::uint32_t longData = 0) {
        tg::AddField(r.left, r.top, r.right, r.bottom, &kd, static_cast<std::uint16_t>(kind), rotation, longData, 0, 0);
        return tg::Model().slotCount - 1;
    }
    static tg::KindData TextData(std::int16_t font) {
        tg::KindData kd{};
        std::memcpy(kd.common.name, "T1", 2);
        std::strcpy(kd.text.value, "ROTATE ME");
        kd.text.marker = ' ';
        kd.text.alignment = 1561;
        kd.text.style = 0x1000;
        kd.text.fontNumber = font;
        kd.text.widthSize = 0x4000;
        kd.text.heightSize = 0x4000 | 40;
        kd.text.driverSizeCode = 400;
        return kd;
    }
    static tg::FieldRecord At(int index) { return tg::TableCopy()[static_cast<std::size_t>(index)]; }
    static RECT RectOf(int index) {
        const tg::FieldRecord r = At(index);
        return RECT{r.left, r.top, r.right, r.bottom};
    }
};

void ExpectRect(const RECT& got, const RECT& want) {
    EXPECT_EQ(got.left, want.left);
    EXPECT_EQ(got.top, want.top);
    EXPECT_EQ(got.right, want.right);
    EXPECT_EQ(got.bottom, want.bottom);
}

// The pixels of a bitmap slot, and its size.
tgtest::Pixels PixelsOf(std::uint32_t slot, SIZE* size) {
    const tgtest::Pixels p = tgtest::ReadPixels(static_cast<HBITMAP>(tg::SlotToHandle(slot)));
    *size = SIZE{p.width, p.height};
    return p;
}

TEST_F(FieldTurns, ARectangleTurnsAboutItsCentreAndIsShiftedOntoTheLabel) {
    const int box = Add(RECT{10, 10, 110, 50}, tg::kKindRectangle);
    tgview::RotateFieldQuarter(box);
    ExpectRect(RectOf(box), RECT{40, 0, 80, 100});
    EXPECT_EQ(At(box).rotation, 0) << "a rectangle carries the turn in its rectangle alone";
    struct Case {
        RECT in, out;
    } cases[] = {{{10, 10, 110, 50}, {40, 0, 80, 100}},
                 {{100, 100, 140, 200}, {70, 130, 170, 170}},
                 {{0, 0, 11, 5}, {3, 0, 8, 11}}};
    for (const Case& c : cases) ExpectRect(tgview::QuarterTurnRect(c.in), c.out);
}

TEST_F(FieldTurns, APrinterFontTextTurnsFullCircleOrAlternatesWhenTheDriverRefusesHalfTurns) {
    const int text = Add(RECT{100, 100, 300, 140}, tg::kKindText, 0, TextData(1));
    for (int expected : {1, 2, 3, 0}) {
        tgview::RotateFieldQuarter(text);
        EXPECT_EQ(At(text).rotation, expected);
    }
    RefusingDriver refusing;
    tg::SetViewDriver(&refusing);
    for (int expected : {1, 0, 1, 0}) {
        tgview::RotateFieldQuarter(text);
        EXPECT_EQ(At(text).rotation, expected);
    }
    EXPECT_EQ(refusing.asked, (std::vector<int>{tg::kKindText, tg::kKindText, tg::kKindText, tg::kKindText}));
    // Back by two from a quarter turn would leave the quarter turns: the
    // turn is refused, the word never becomes negative.
    RefusingEverything none;
    tg::SetViewDriver(&none);
    tgview::RotateFieldQuarter(text);
    EXPECT_EQ(At(text).rotation, 0);
}

TEST_F(FieldTurns, ExemptKindsAreNotCheckedAndStripesDoNotTurn) {
    RefusingDriver refusing;
    tg::SetViewDriver(&refusing);
    const int windowsText = Add(RECT{0, 0, 200, 40}, tg::kKindText, 1, TextData(0));
    tg::KindData bitmapBar{};
    bitmapBar.barcode.asBitmap = 1;
    const int bar = Add(RECT{0, 100, 200, 160}, tg::kKindBarcode, 1, bitmapBar);
    const int stripe = Add(RECT{0, 200, 200, 260}, tg::kKindMagstripe);
    tgview::RotateFieldQuarter(windowsText);
    tgview::RotateFieldQuarter(bar);
    tgview::RotateFieldQuarter(stripe);
    EXPECT_EQ(At(windowsText).rotation, 2);
    EXPECT_EQ(At(bar).rotation, 2);
    EXPECT_EQ(At(stripe).rotation, 0);
    ExpectRect(RectOf(stripe), RECT{0, 200, 200, 260});
    EXPECT_TRUE(refusing.asked.empty());
}

TEST_F(FieldTurns, AFreeAngleOfAWindowsFontTextGetsItsWordAndACachedBitmap) {
    const int text = Add(RECT{200, 100, 600, 160}, tg::kKindText, 0, TextData(0));
    ASSERT_TRUE(tg::FieldTableLock(tg::Model().table));
    RECT turned{};
    tgview::RotateTextFree(text, 45, &turned);
    tg::FieldTableUnlock(tg::Model().table);
    const tg::FieldRecord r = At(text);
    EXPECT_EQ(static_cast<std::uint16_t>(r.rotation), 0x80B4);
    ASSERT_NE(r.cachedBitmap, 0u);
    BITMAP bm{};
    ASSERT_TRUE(GetObjectA(tg::SlotToHandle(r.cachedBitmap), sizeof bm, &bm));
    // Turned by 45 degrees the box is about as high as it is wide.
    EXPECT_GT(bm.bmHeight, 0);
    EXPECT_NEAR(turned.right - turned.left, turned.bottom - turned.top, (turned.right - turned.left) / 4);
    EXPECT_NEAR(bm.bmWidth, bm.bmHeight, bm.bmWidth / 4);
    // Without a driver dots are label units: the text, 40 high, is drawn
    // enlarged and shrunk back to the turned box.
    EXPECT_EQ(bm.bmWidth, turned.right - turned.left);
    EXPECT_EQ(bm.bmHeight, turned.bottom - turned.top);
    // Back to a quarter turn drops the bitmap.
    ASSERT_TRUE(tg::FieldTableLock(tg::Model().table));
    tgview::RotateFieldQuarterTurns(true, text, 90);
    tg::FieldTableUnlock(tg::Model().table);
    EXPECT_EQ(At(text).rotation, 1);
    EXPECT_EQ(At(text).cachedBitmap, 0u);
}

// A driver with a text hook that puts its own text in place of the value.
class HookingDriver : public tg::NoViewDriver {
public:
    explicit HookingDriver(const char* text) : text_(text) {}
    std::uint32_t Capabilities() override { return DC_TEXT_HOOK; }
    int Query(tg::PtrWord value, int code) override {
        if (code == DQ_TEXT_HOOK && value) {
            seen.push_back(reinterpret_cast<const char*>(value));
            std::strcpy(reinterpret_cast<char*>(value), text_);
        }
        return 0;
    }
    std::vector<std::string> seen;

private:
    const char* text_;
};

// The dark pixels of a free-angle text's cached bitmap, the value turned
// by 45 degrees under the driver installed.
int TurnedTextInk(int text) {
    EXPECT_TRUE(tg::FieldTableLock(tg::Model().table));
    RECT turned{};
    tgview::RotateTextFree(text, 45, &turned);
    tg::FieldTableUnlock(tg::Model().table);
    const tg::FieldRecord r = tg::TableCopy()[static_cast<std::size_t>(text)];
    SIZE size{};
    const tgtest::Pixels p = PixelsOf(r.cachedBitmap, &size);
    int dark = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) dark += p.At(x, y);
    EXPECT_LT(dark, p.width * p.height / 3) << "ink on white";
    return dark;
}

TEST_F(FieldTurns, TheTurnedBitmapOfATextCarriesTheTextTheDriversHookGivesBack) {
    tg::KindData kd = TextData(0);
    std::strcpy(kd.text.value, "MMMMMM");
    const int text = Add(RECT{200, 100, 600, 160}, tg::kKindText, 0, kd);
    const int own = TurnedTextInk(text);
    EXPECT_GT(own, 0);
    HookingDriver hooking("------");
    tg::SetViewDriver(&hooking);
    const int hooked = TurnedTextInk(text);
    ASSERT_FALSE(hooking.seen.empty());
    EXPECT_EQ(hooking.seen.back(), "MMMMMM");
    EXPECT_GT(hooked, 0);
    EXPECT_LT(hooked * 2, own) << "dashes, not the value's Ms";
}

TEST_F(FieldTurns, TypedAnglesAreWholeNumbersAndLargeOnesAreTakenModulo360) {
    struct Case {
        const char* text;
        bool ok;
        int degrees;
    } cases[] = {{"45", true, 45}, {"0", true, 0}, {"359", true, 359}, {"360", true, 0}, {"725", true, 5},
                 {"999", true, 279}, {"", false, 0}, {"-5", false, 0}, {"4x", false, 0}, {" 45", false, 0}};
    for (const Case& c : cases) {
        int degrees = -1;
        EXPECT_EQ(tgview::ParseRotationAngle(c.text, &degrees), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(degrees, c.degrees) << c.text;
        }
    }
}

TEST_F(FieldTurns, AnchorsFollowAlignmentAndQuarterTurn) {
    auto xy = [](std::uint32_t p) { return POINT{static_cast<LONG>(p & 0xFFFF), static_cast<LONG>(p >> 16)}; };
    struct Case {
        int alignment, rotation;
        POINT want;
    } cases[] = {{1561, 0, {10, 20}}, {1561, 1, {110, 20}}, {1561, 2, {110, 60}}, {1561, 3, {10, 60}},
                 {1562, 0, {60, 20}}, {1562, 1, {110, 40}}, {1562, 2, {60, 60}}, {1562, 3, {10, 40}},
                 {1563, 0, {110, 20}}, {1563, 1, {110, 60}}, {1563, 2, {10, 60}}, {1563, 3, {10, 20}},
                 {1561, 7, {10, 20}}};
    for (const Case& c : cases) {
        const POINT p = xy(tgview::AnchorPoint(10, 20, 110, 60, c.alignment, c.rotation));
        EXPECT_EQ(p.x, c.want.x) << c.alignment << "/" << c.rotation;
        EXPECT_EQ(p.y, c.want.y) << c.alignment << "/" << c.rotation;
    }
}

TEST_F(FieldTurns, TheLabelTurnsAQuarterAndAHalf) {
    const int box = Add(RECT{100, 50, 300, 150}, tg::kKindRectangle);
    tgview::TurnLabelQuarter(0);
    ExpectRect(RectOf(box), RECT{350, 100, 450, 300});
    EXPECT_EQ(tg::Model().settings.width, 500);
    EXPECT_EQ(tg::Model().settings.height, 1000);
    EXPECT_EQ(tg::Doc().setup.width, 500) << "the view's copy follows";

    tgview::TurnLabelQuarter(0);
    tgview::TurnLabelQuarter(0);
    tgview::TurnLabelQuarter(0);
    ExpectRect(RectOf(box), RECT{100, 50, 300, 150});
    tgview::TurnLabelHalf(0);
    ExpectRect(RectOf(box), RECT{700, 350, 900, 450});
    EXPECT_EQ(tg::Model().settings.width, 1000);
}

TEST_F(FieldTurns, RotationWordsAndFreeAnglesAdvanceWithTheLabel) {
    const int text = Add(RECT{10, 10, 200, 50}, tg::kKindText, 3, TextData(1));
    const int free = Add(RECT{10, 100, 200, 150}, tg::kKindText, tg::FreeAngleWord(300), TextData(0));
    tgview::TurnLabelQuarter(0);
    EXPECT_EQ(At(text).rotation, 0);
    EXPECT_EQ(tg::FreeAngleDegrees(At(free).rotation), 30);
    EXPECT_TRUE(tg::IsFreeAngle(At(free).rotation));
}

TEST_F(FieldTurns, OrientationThenItsInverseLeavesTheLabelAsItWas) {
    Add(RECT{100, 50, 300, 150}, tg::kKindRectangle);
    Add(RECT{20, 300, 420, 340}, tg::kKindText, 1, TextData(1));
    Add(RECT{600, 10, 700, 90}, tg::kKindLine, 2);
    Add(RECT{500, 200, 800, 260}, tg::kKindText, tg::FreeAngleWord(45), TextData(0));
    const std::vector<tg::FieldRecord> before = tg::TableCopy();
    for (std::uint32_t q = 0; q < 4; ++q) {
        tg::App().viewRotation = q;
        tgview::TurnLabelOrientationInverse(0);
        tgview::TurnLabelOrientation(0);
        const std::vector<tg::FieldRecord> after = tg::TableCopy();
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t i = 0; i < before.size(); ++i) {
            ExpectRect(RECT{after[i].left, after[i].top, after[i].right, after[i].bottom},
                       RECT{before[i].left, before[i].top, before[i].right, before[i].bottom});
            EXPECT_EQ(after[i].rotation, before[i].rotation) << "orientation " << q << ", field " << i;
        }
        EXPECT_EQ(tg::Model().settings.width, 1000);
        EXPECT_EQ(tg::Model().settings.height, 500);
    }
}

TEST_F(FieldTurns, ABitmapKeepsItsWordAndTurnsItsPixelsUnlessItComesFromADatabase) {
    const int pic = Add(RECT{0, 0, 100, 40}, tg::kKindBitmap, 0, tg::KindData{}, tg::HandleToSlot(tgtest::CreateStaircaseMono(10, 4)));
    tg::KindData fed{};
    fed.picture.marker = static_cast<std::uint16_t>(tg::kSourceDatabase);
    const int db = Add(RECT{200, 0, 300, 40}, tg::kKindBitmap, 0, fed, tg::HandleToSlot(tgtest::CreateStaircaseMono(10, 4)));
    SIZE size{}, dbSize{};
    const tgtest::Pixels original = PixelsOf(At(pic).longData, &size);
    tgview::TurnLabelQuarter(0);
    EXPECT_EQ(At(pic).rotation, 0);
    EXPECT_EQ(At(db).rotation, 1);
    PixelsOf(At(pic).longData, &size);
    EXPECT_EQ(size.cx, 4);
    EXPECT_EQ(size.cy, 10);
    PixelsOf(At(db).longData, &dbSize);
    EXPECT_EQ(dbSize.cx, 4) << "a database picture's pixels turn too";
    for (int i = 0; i < 3; ++i) tgview::TurnLabelQuarter(0);
    EXPECT_EQ(PixelsOf(At(pic).longData, &size).rgb, original.rgb);
    EXPECT_EQ(size.cx, 10);

    // A field turn of the bitmap: its rectangle and pixels turn, its word stays.
    tgview::RotateFieldQuarter(pic);
    EXPECT_EQ(At(pic).rotation, 0);
    ExpectRect(RectOf(pic), tgview::QuarterTurnRect(RECT{0, 0, 100, 40}));
    PixelsOf(At(pic).longData, &size);
    EXPECT_EQ(size.cx, 4);
}

TEST_F(FieldTurns, ABitmapAtAFreeAngleKeepsItsUnturnedRectangleForTheWayBack) {
    const int pic = Add(RECT{100, 100, 300, 180}, tg::kKindBitmap, 0, tg::KindData{}, tg::HandleToSlot(tgtest::CreateStaircaseMono(20, 8)));
    ASSERT_TRUE(tg::FieldTableLock(tg::Model().table));
    RECT turned{};
    tgview::RotateTextFree(pic, 30, &turned);
    tgview::MoveFieldRect(pic, turned.left, turned.top, turned.right, turned.bottom);
    tg::FieldTableUnlock(tg::Model().table);
    const tg::FieldRecord r = At(pic);
    EXPECT_EQ(tg::FreeAngleDegrees(r.rotation), 30);
    ASSERT_NE(r.cachedBitmap, 0u);
    EXPECT_EQ(r.kd.picture.unturnedRect[0], 100);
    EXPECT_EQ(r.kd.picture.unturnedRect[3], 180);
    EXPECT_GT(turned.bottom - turned.top, 80) << "the bounding box of the turned picture";
    SIZE size{};
    PixelsOf(r.cachedBitmap, &size);
    EXPECT_GT(size.cy, 8);

    ASSERT_TRUE(tg::FieldTableLock(tg::Model().table));
    tgview::RotateFieldQuarterTurns(true, pic, 0);
    tg::FieldTableUnlock(tg::Model().table);
    EXPECT_EQ(At(pic).rotation, 0);
    EXPECT_EQ(At(pic).cachedBitmap, 0u);
    ExpectRect(RectOf(pic), RECT{100, 100, 300, 180});
}

TEST_F(FieldTurns, TheLabelFilesSaveTheUnturnedLabelAndGiveALoadedFreeAngleTextItsBitmap) {
    tgview::TurningFilesView files;
    tg::SetFilesView(&files);
    const int text = Add(RECT{200, 100, 600, 160}, tg::kKindText, tg::FreeAngleWord(30), TextData(0));
    tg::LoadFieldFontOverride(text, "Arial");
    Add(RECT{100, 50, 300, 150}, tg::kKindRectangle);
    tgview::TurnLabelQuarter(0);
    tg::App().viewRotation = 1;
    const std::string path = tgtest::TempDir("turns_files") + "\\FREE.LBL";
    ASSERT_EQ(tg::WriteLabel(path.c_str(), tg::kSaveNew), 1);
    EXPECT_EQ(tg::Model().settings.width, 500) << "still turned after the save";

    tg::App().viewRotation = 0;
    ASSERT_EQ(tg::ReadLabelFile(path.c_str(), "FREE"), 1);
    tg::SetFilesView(nullptr);
    EXPECT_EQ(tg::Model().settings.width, 1000) << "saved as laid out";
    ExpectRect(RectOf(1), RECT{100, 50, 300, 150});
    EXPECT_EQ(tg::FreeAngleDegrees(At(text).rotation), 30);
    EXPECT_NE(At(text).cachedBitmap, 0u) << "the turned text made at load";
}

}  // namespace

// Older text records take the bound driver's first pure white as their
// background when they are read.
TEST_F(FieldTurns, TheLabelFilesTakeTheDriversWhiteEntry) {
    const struct {
        std::vector<std::uint8_t> table;
        int white;
    } cases[] = {
        {{0, 0, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255}, 2},
        {{255, 255, 254, 0, 0, 0}, 0},
        {{}, 0},
    };
    tgview::TurningFilesView files;
    for (const auto& c : cases) {
        ColourDriver driver(c.table);
        tg::SetViewDriver(&driver);
        EXPECT_EQ(files.WhiteColorIndex(), c.white) << c.table.size() / 3 << " entries";
        tg::SetViewDriver(nullptr);
    }
}
