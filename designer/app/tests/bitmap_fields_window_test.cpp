// Tagdesk.exe with pictures and mirrored texts: a metafile picture resized
// by a real drag on its handle and turned by the menu command is saved as a
// bitmap field of the new size, turned; a mirrored transparent text over a
// box shows the box through its background on the screen, an opaque one
// does not; a colour picture shows in grey where the printer has no colour
// bitmaps, and a database picture keeps its own aspect in its field.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "kormin_print.h"
#include "oracle.h"
#include "pixels.h"
#include "program_folder.h"
#include "tg_common.h"
#include "tg_label_doc.h"
#include "tg_model.h"
#include "tg_shell_res.h"
#include "ui_driver.h"

namespace tgtest_app {
namespace {

constexpr int kLongWait = 30000;
constexpr int kPaintWait = 15000;
constexpr int kLabelWidth = 600, kLabelLength = 300;
constexpr RECT kPicture{100, 60, 300, 160};
// Driver answers: colour bitmaps (query 100) and a colour table of black,
// white and red.
constexpr const char* kColourBitmaps = "100=1";
constexpr const char* kColours = "000000,FFFFFF,FF0000";
constexpr std::uint8_t kBlackIndex = 0, kWhiteIndex = 1, kRedIndex = 2;

int Px(int units) { return tgtest::RealSizePixels(units); }

using tgui::Mouse;
using tgui::Send;

// A label file of the fields addFields adds; the model is left empty.
bool WriteLabel(const std::string& path, void (*addFields)()) {
    BeginModelLabel();
    addFields();
    return EndModelLabel(path, kLabelWidth, kLabelLength);
}

std::vector<tg::FieldRecord> ReadFields(const std::string& path) {
    tg::ResetModel();
    tg::ResetDoc();
    std::vector<tg::FieldRecord> used;
    if (tg::ReadLabelFile(path.c_str(), "SAVED.LBL") == 1)
        for (const tg::FieldRecord& r : tg::TableCopy())
            if (r.inUse) used.push_back(r);
    return used;
}

void EmptyModel() {
    tg::ResetModel();
    tg::ResetDoc();
}

// A metafile picture of 200 x 100 units, black in its left half.
void AddPicture() {
    HDC dc = CreateMetaFileA(nullptr);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    SetWindowExtEx(dc, 200, 100, nullptr);
    HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
    HGDIOBJ old = SelectObject(dc, black);
    PatBlt(dc, 0, 0, 100, 100, PATCOPY);
    SelectObject(dc, old);
    DeleteObject(black);
    HMETAFILE picture = CloseMetaFile(dc);
    tg::KindData kd{};
    std::memcpy(kd.common.name, "PIC", 3);
    kd.picture.mapModeOrBitmap2 = MM_ANISOTROPIC;
    tg::AddField(kPicture.left, kPicture.top, kPicture.right, kPicture.bottom, &kd, tg::kKindPicture, 0,
                 tg::HandleToSlot(picture), 0, 0);
}

HWND StartTagdesk(tgui::Process& program, const std::string& dir, const std::string& label) {
    if (!tgui::Start(program, dir + "\\Tagdesk.exe", "\"" + label + "\" -E", dir)) return nullptr;
    HWND main = tgui::WaitForWindow(program.Id(), "Tagmaro32", "", kLongWait);
    // Above the windows other test programs show meanwhile.
    if (main) SetWindowPos(main, HWND_TOPMOST, 0, 0, 900, 600, SWP_SHOWWINDOW);
    return main;
}

// The client area once two looks in a row agree and done says it is painted.
template <class Done>
tgui::Pixels Settled(HWND main, Done done) {
    tgui::Pixels shown;
    const DWORD until = GetTickCount() + kPaintWait;
    for (;;) {
        Sleep(200);
        tgui::Pixels again = tgui::CaptureClient(main);
        if ((again.rgb == shown.rgb && done(again)) || GetTickCount() >= until) return again;
        shown = std::move(again);
    }
}

// The dark pixels of a bitmap's upper and lower, left and right halves,
// leaving out the middle row and column that the half's edge may cross.
void DarkHalves(const tgtest::Pixels& p, int* top, int* bottom, int* left, int* right) {
    *top = *bottom = *left = *right = 0;
    const int mx = p.width / 2, my = p.height / 2;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            if (!p.At(x, y)) continue;
            if (y < my - 1) ++*top;
            if (y > my + 1) ++*bottom;
            if (x < mx - 1) ++*left;
            if (x > mx + 1) ++*right;
        }
}

TEST(TagdeskBitmapFields, APictureResizedByItsHandleAndTurnedIsSavedAsATurnedBitmapOfTheNewSize) {
    const std::string dir = MakeProgramFolder("bitmap_fields_picture");
    const std::string label = dir + "\\PICTURE.LBL";
    ASSERT_TRUE(WriteLabel(label, AddPicture));
    tgui::Process program;
    HWND main = StartTagdesk(program, dir, label);
    ASSERT_NE(main, nullptr);
    const RECT leftHalf{Px(kPicture.left) + 2, Px(kPicture.top) + 2, Px(150) - 2, Px(kPicture.bottom) - 2};
    Settled(main, [&](const tgui::Pixels& p) { return tgui::DarkIn(p, leftHalf) > 0; });

    // Selected by a click, then its bottom-right handle dragged 40 pixels
    // right and 30 down.
    const POINT middle{Px(200), Px(110)};
    Mouse(main, WM_LBUTTONDOWN, middle);
    Mouse(main, WM_LBUTTONUP, middle);
    const POINT corner{Px(kPicture.right), Px(kPicture.bottom)};
    const POINT to{corner.x + 40, corner.y + 30};
    Mouse(main, WM_LBUTTONDOWN, corner);
    Mouse(main, WM_MOUSEMOVE, to);
    Mouse(main, WM_LBUTTONUP, to);
    Send(main, WM_COMMAND, CMD_SAVE, 0);
    std::vector<tg::FieldRecord> f = ReadFields(label);
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0].kind, tg::kKindBitmap);
    EXPECT_EQ(f[0].left, kPicture.left);
    EXPECT_EQ(f[0].top, kPicture.top);
    const int w = f[0].right - f[0].left, h = f[0].bottom - f[0].top;
    EXPECT_NEAR(w, 200 + 40 * 100 / Px(100), 4) << "the dragged width";
    // The picture's aspect (500 per mille), not the drag's: the height
    // search grows to the ratio, then shrinks while above it.
    int aspect = 500 * w / 1000;
    while (aspect * 1000 / w < 500) ++aspect;
    while (aspect * 1000 / w > 500) --aspect;
    EXPECT_EQ(h, aspect) << w << " x " << h;
    tgtest::Pixels bits = tgtest::ReadPixels(static_cast<HBITMAP>(tg::SlotToHandle(f[0].longData)));
    EXPECT_NEAR(bits.width, Px(200), 1) << "played at the view's scale";
    EXPECT_NEAR(bits.height, Px(100), 1);
    int top = 0, bottom = 0, left = 0, right = 0;
    DarkHalves(bits, &top, &bottom, &left, &right);
    EXPECT_GT(left, 0);
    EXPECT_EQ(right, 0) << "the picture's black left half";
    if (HasFailure()) tgtest::SaveFramed(bits, 2, tgtest::TempDir("bitmap_fields_picture") + "\\saved.bmp");
    EmptyModel();

    Send(main, WM_COMMAND, CMD_ROTATE_FIELD, 0);
    Send(main, WM_COMMAND, CMD_SAVE, 0);
    f = ReadFields(label);
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0].kind, tg::kKindBitmap);
    EXPECT_EQ(f[0].right - f[0].left, h) << "turned a quarter";
    EXPECT_EQ(f[0].bottom - f[0].top, w);
    const SIZE before{bits.width, bits.height};
    bits = tgtest::ReadPixels(static_cast<HBITMAP>(tg::SlotToHandle(f[0].longData)));
    EXPECT_EQ(bits.width, before.cy) << "its pixels turned";
    EXPECT_EQ(bits.height, before.cx);
    DarkHalves(bits, &top, &bottom, &left, &right);
    EXPECT_GT(top, 0);
    EXPECT_EQ(bottom, 0) << "clockwise: the black half on top";
    EmptyModel();
    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.Wait(kLongWait), 0u);
}

constexpr RECT kTransparentBox{50, 30, 350, 130}, kOpaqueBox{50, 160, 350, 260};

tg::KindData RedBox() {
    tg::KindData kd{};
    std::memcpy(kd.common.name, "BOX", 3);
    const std::uint16_t lineWidth = 60;  // filled: two bars of 60 cover 100
    std::memcpy(&kd.raw[23 - 8], &lineWidth, sizeof lineWidth);
    kd.raw[31 - 8] = kRedIndex;
    return kd;
}

tg::KindData MirroredText(const char* name, bool transparent) {
    tg::KindData kd{};
    std::memcpy(kd.common.name, name, std::strlen(name));
    std::strcpy(kd.text.value, "MIRROR");
    kd.text.marker = ' ';
    kd.text.alignment = 1561;
    kd.text.style = 0x1000;
    kd.text.widthSize = 0x4000;
    kd.text.heightSize = 0x4000 | 50;
    kd.text.driverSizeCode = 400;
    kd.text.dialogColour = kBlackIndex;  // the text
    kd.text.colourIndex = kWhiteIndex;   // its background
    kd.text.attributes = 0x40;           // mirrored
    if (transparent) kd.text.options = 0x10;
    return kd;
}

void AddBoxesAndTexts() {
    for (const RECT& box : {kTransparentBox, kOpaqueBox}) {
        const tg::KindData kd = RedBox();
        tg::AddField(box.left, box.top, box.right, box.bottom, &kd, tg::kKindRectangle, 0, 0, 0, 0);
    }
    const tg::KindData clear = MirroredText("CLEAR", true), opaque = MirroredText("OPAQUE", false);
    tg::AddField(kTransparentBox.left + 30, kTransparentBox.top + 20, kTransparentBox.right - 30,
                 kTransparentBox.bottom - 20, &clear, tg::kKindText, 0, 0, 0, 0);
    tg::AddField(kOpaqueBox.left + 30, kOpaqueBox.top + 20, kOpaqueBox.right - 30, kOpaqueBox.bottom - 20, &opaque,
                 tg::kKindText, 0, 0, 0, 0);
}

struct Count {
    int white = 0, red = 0, dark = 0;
};

Count CountIn(const tgui::Pixels& p, const RECT& units) {
    Count c;
    for (int y = Px(units.top) + 3; y < Px(units.bottom) - 3 && y < p.height; ++y)
        for (int x = Px(units.left) + 3; x < Px(units.right) - 3 && x < p.width; ++x) {
            const COLORREF px = p.At(x, y);
            // Only the key colour itself is keyed away: the glyphs' smoothed
            // edges stay near white.
            if (px == RGB(255, 255, 255)) ++c.white;
            else if (GetRValue(px) > 200 && GetGValue(px) < 60 && GetBValue(px) < 60) ++c.red;
            else if (tgui::Dark(px)) ++c.dark;
        }
    return c;
}

TEST(TagdeskBitmapFields, AMirroredTransparentTextShowsTheBoxBeneathThroughItsBackground) {
    FolderOptions options;
    options.moreIni = "[Options]\r\nEnableMirror=1\r\n";
    const std::string dir = MakeProgramFolder("bitmap_fields_mirror", options);
    const std::string label = dir + "\\MIRROR.LBL";
    ASSERT_TRUE(WriteLabel(label, AddBoxesAndTexts));
    SetEnvironmentVariableA("TAGMARO_TESTDRV_ANSWERS", kColourBitmaps);
    SetEnvironmentVariableA("TAGMARO_TESTDRV_COLOURS", kColours);
    tgui::Process program;
    HWND main = StartTagdesk(program, dir, label);
    SetEnvironmentVariableA("TAGMARO_TESTDRV_ANSWERS", nullptr);
    SetEnvironmentVariableA("TAGMARO_TESTDRV_COLOURS", nullptr);
    ASSERT_NE(main, nullptr);
    const RECT clearText{kTransparentBox.left + 30, kTransparentBox.top + 20, kTransparentBox.right - 30,
                         kTransparentBox.bottom - 20};
    const RECT opaqueText{kOpaqueBox.left + 30, kOpaqueBox.top + 20, kOpaqueBox.right - 30, kOpaqueBox.bottom - 20};
    const tgui::Pixels shown = Settled(main, [&](const tgui::Pixels& p) {
        return CountIn(p, clearText).dark > 0 && CountIn(p, opaqueText).dark > 0;
    });
    const Count clear = CountIn(shown, clearText), opaque = CountIn(shown, opaqueText);
    EXPECT_GT(clear.dark, 20) << "the text";
    EXPECT_EQ(clear.white, 0) << "no background of its own";
    EXPECT_GT(clear.red, clear.dark) << "the box through it";
    EXPECT_GT(opaque.dark, 20);
    EXPECT_GT(opaque.white, opaque.dark) << "its white background over the box";
    EXPECT_EQ(opaque.red, 0);
    if (HasFailure()) tgui::SavePixels(shown, tgtest::TempDir("bitmap_fields_mirror") + "\\shown.bmp");
    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.Wait(kLongWait), 0u);
}


// A 24-bit picture of 40 x 20 pixels, red in its left half, blue in its right.
void AddColourPicture() {
    std::uint32_t* bits = nullptr;
    HBITMAP picture = tgtest::CreateWhiteDib(40, 20, &bits);
    for (int i = 0; i < 40 * 20; ++i) bits[i] = (i % 40) < 20 ? 0xFF0000u : 0x0000FFu;
    tg::KindData kd{};
    std::memcpy(kd.common.name, "PIC", 3);
    kd.picture.marker = ' ';
    tg::AddField(kPicture.left, kPicture.top, kPicture.right, kPicture.bottom, &kd, tg::kKindBitmap, 0,
                 tg::HandleToSlot(picture), 0, 0);
}

// The mean colour inside a rectangle of label units, a margin in.
COLORREF MeanIn(const tgui::Pixels& p, const RECT& units) {
    long long r = 0, g = 0, b = 0, n = 0;
    for (int y = Px(units.top) + 3; y < Px(units.bottom) - 3 && y < p.height; ++y)
        for (int x = Px(units.left) + 3; x < Px(units.right) - 3 && x < p.width; ++x, ++n) {
            r += GetRValue(p.At(x, y));
            g += GetGValue(p.At(x, y));
            b += GetBValue(p.At(x, y));
        }
    return n ? RGB(r / n, g / n, b / n) : RGB(255, 255, 255);
}

// On a printer without colour bitmaps the view shows the picture as it will
// print, in grey (red 76, blue 29); with colour bitmaps in its colours.
TEST(TagdeskBitmapFields, AColourPictureShowsInGreyUnlessThePrinterPrintsColourBitmaps) {
    const std::string dir = MakeProgramFolder("bitmap_fields_grey");
    const std::string label = dir + "\\COLOUR.LBL";
    ASSERT_TRUE(WriteLabel(label, AddColourPicture));
    const RECT redHalf{kPicture.left, kPicture.top, 200, kPicture.bottom};
    const RECT blueHalf{200, kPicture.top, kPicture.right, kPicture.bottom};
    struct Case {
        const char* answers;
        COLORREF red, blue;
    };
    for (const Case& c : {Case{nullptr, RGB(76, 76, 76), RGB(29, 29, 29)},
                          Case{kColourBitmaps, RGB(255, 0, 0), RGB(0, 0, 255)}}) {
        SCOPED_TRACE(c.answers ? c.answers : "no colour bitmaps");
        SetEnvironmentVariableA("TAGMARO_TESTDRV_ANSWERS", c.answers);
        tgui::Process program;
        HWND main = StartTagdesk(program, dir, label);
        SetEnvironmentVariableA("TAGMARO_TESTDRV_ANSWERS", nullptr);
        ASSERT_NE(main, nullptr);
        const tgui::Pixels shown = Settled(main, [&](const tgui::Pixels& p) {
            return MeanIn(p, redHalf) != RGB(255, 255, 255) && MeanIn(p, blueHalf) != RGB(255, 255, 255);
        });
        for (const auto& [half, want] : {std::pair{redHalf, c.red}, std::pair{blueHalf, c.blue}}) {
            const COLORREF got = MeanIn(shown, half);
            EXPECT_NEAR(GetRValue(got), GetRValue(want), 3) << std::hex << got;
            EXPECT_NEAR(GetGValue(got), GetGValue(want), 3) << std::hex << got;
            EXPECT_NEAR(GetBValue(got), GetBValue(want), 3) << std::hex << got;
        }
        if (HasFailure()) tgui::SavePixels(shown, tgtest::TempDir("bitmap_fields_grey") + "\\shown.bmp");
        PostMessageA(main, WM_CLOSE, 0, 0);
        EXPECT_EQ(program.Wait(kLongWait), 0u);
    }
}

}  // namespace
}  // namespace tgtest_app
