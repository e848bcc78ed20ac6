// Tagdesk.exe turns fields and the whole label: a barcode rotated by the
// menu command is saved turned and decodes from the screen at its new
// orientation, the free-angle dialog gives a text its angle, and a label
// shown turned prints and saves as it was laid out.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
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
#include "tg_rotation_res.h"
#include "tg_screen_marks.h"
#include "tg_shell_res.h"
#include "ui_driver.h"

namespace tgtest_app {
namespace {

// Upper bounds in milliseconds, not fixed delays: the loops here poll and return as soon as the
// condition holds, so a generous limit costs time mainly in a run that fails.
constexpr int kLongWait = 30000;
constexpr int kPaintWait = 15000;
constexpr int kPoll = 100;
constexpr int kCropMargin = 30;
// The view scale that Px assumes. The barcode test posts the zoom command kZoom - 1 times to get
// there, so the count of posts and this factor must stay in step.
constexpr int kZoom = 3;
constexpr int kZoomInCommand = 143;

// Label units to client pixels in the zoomed view. The real-size value is worked out first and
// then multiplied, so this fits only after the zoom commands; tests at the normal scale call
// RealSizePixels directly.
int Px(int units) { return kZoom * tgtest::RealSizePixels(units); }

// The name is copied without its terminator, which works because kd starts zeroed. Name and value
// must fit their fixed arrays, as neither copy checks a length.
tg::KindData BitmapCode128(const char* name, const char* value) {
    tg::KindData kd{};
    std::memcpy(kd.common.name, name, std::strlen(name));
    kd.barcode.barType = 108;
    std::strcpy(kd.barcode.value, value);
    kd.barcode.marker = ' ';
    kd.barcode.barHeight = 120;
    kd.barcode.moduleWidth = 302;
    kd.barcode.ratio = 200;
    kd.barcode.asBitmap = 1;
    return kd;
}

tg::KindData WindowsText(const char* name, const char* value) {
    tg::KindData kd{};
    std::memcpy(kd.common.name, name, std::strlen(name));
    std::strcpy(kd.text.value, value);
    kd.text.marker = ' ';
    kd.text.alignment = 1561;
    kd.text.style = 0x1000;
    kd.text.widthSize = 0x4000;
    kd.text.heightSize = 0x4000 | 60;
    kd.text.driverSizeCode = 400;
    return kd;
}

// The fields of a label file as Tagdesk saved it.
std::vector<tg::FieldRecord> SavedFields(const std::string& path, tg::LabelSettings* settings = nullptr) {
    BeginModelLabel();
    std::vector<tg::FieldRecord> fields;
    if (tg::ReadLabelFile(path.c_str(), "SAVED") == 1) fields = tg::TableCopy();
    if (settings) *settings = tg::Model().settings;
    tg::UndoFree();
    tg::ResetModel();
    tg::ResetDoc();
    return fields;
}

// The structure starts zeroed, so a failed query gives a zero time instead of an error.
FILETIME WriteTime(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA a{};
    GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &a);
    return a.ftLastWriteTime;
}

// Saves with the Save command and waits until the file was written anew.
bool SaveAndWait(HWND main, const std::string& path) {
    // Moving the old time back makes a save that comes right after the previous write still show
    // as a different time.
    tgtest::SetWriteTimeBack(path);
    const FILETIME before = WriteTime(path);
    PostMessageA(main, WM_COMMAND, CMD_SAVE, 0);
    for (int waited = 0; waited < kLongWait; waited += kPoll) {
        const FILETIME now = WriteTime(path);
        if (CompareFileTime(&now, &before) != 0) {
            tgui::Send(main, WM_NULL, 0, 0);  // the save command has returned
            return true;
        }
        Sleep(kPoll);
    }
    return false;
}

// Takes client pixels, not label units. Both messages are posted, so a command posted next is
// handled after the click and finds the field already selected.
void Click(HWND main, int x, int y) {
    PostMessageA(main, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    PostMessageA(main, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

// Opens the label in edit mode. The caller owns the process object and needs it later to find
// dialogs by process id and to read the exit code. Null covers both a failed start and a main
// window that never came.
HWND StartOn(tgui::Process& program, const std::string& dir, const std::string& label) {
    if (!tgui::Start(program, dir + "\\Tagdesk.exe", "\"" + label + "\" -E", dir)) return nullptr;
    HWND main = tgui::WaitForWindow(program.Id(), "Tagmaro32", "", kLongWait);
    // Above the windows other test programs show meanwhile.
    if (main) SetWindowPos(main, HWND_TOPMOST, 0, 0, 1200, 1000, SWP_SHOWWINDOW);
    return main;
}

// Widens the field by kCropMargin pixels on each side, so a barcode keeps light space around it
// for the decoder. With a field top of 0 the rectangle starts at -30, above the captured image.
tgui::Pixels Crop(const tgui::Pixels& p, const RECT& label) {
    const RECT r{Px(label.left) - kCropMargin, Px(label.top) - kCropMargin, Px(label.right) + kCropMargin,
                 Px(label.bottom) + kCropMargin};
    return tgui::CropPixels(p, r);
}

// The screen once two looks in a row agree and done says it is painted.
template <class Done>
tgui::Pixels SettledScreen(HWND main, Done done) {
    tgui::Pixels shown;
    const DWORD until = GetTickCount() + kPaintWait;
    for (;;) {
        Sleep(300);
        tgui::Pixels again = tgui::CaptureClient(main);
        if ((again.rgb == shown.rgb && done(again)) || GetTickCount() >= until) return again;
        shown = std::move(again);
    }
}

TEST(TagdeskTurns, ABarcodeRotatedByTheMenuIsSavedTurnedAndDecodesFromTheScreen) {
    const std::string dir = MakeProgramFolder("turns_field_window");
    const std::string label = dir + "\\ROTATE.LBL";
    const RECT field{100, 100, 500, 230};
    BeginModelLabel();
    const tg::KindData bar = BitmapCode128("BAR", "Turn 128");
    tg::AddField(field.left, field.top, field.right, field.bottom, &bar, tg::kKindBarcode, 0, 0, 0, 0);
    ASSERT_TRUE(EndModelLabel(label, 900, 560));

    tgui::Process program;
    HWND main = StartOn(program, dir, label);
    ASSERT_NE(main, nullptr);
    // Starts at 1 because the view opens at single scale, so two posts reach threefold. They go
    // before the click, whose coordinates are already those of the zoomed view.
    for (int i = 1; i < kZoom; ++i) PostMessageA(main, WM_COMMAND, kZoomInCommand, 0);
    // The centre of the field: (100 + 500) / 2 = 300 and (100 + 230) / 2 = 165.
    Click(main, Px(300), Px(165));
    PostMessageA(main, WM_COMMAND, CMD_ROTATE_FIELD, 0);
    ASSERT_TRUE(SaveAndWait(main, label));

    // The 400 by 130 field turned about (300, 165) spans 235 to 365 across and -35 to 365 down.
    // Shifting it down by 35 puts its top at 0, and keeping the right edge at 365 with a bar
    // height of 120 puts its left edge at 245.
    const std::vector<tg::FieldRecord> saved = SavedFields(label);
    ASSERT_EQ(saved.size(), 1u);
    // Turned about its centre (235, -35, 365, 365), shifted onto the label
    // and sized for the new orientation from the corner a quarter turn
    // fixes, the top-right: the bar height across, the symbol's width along.
    EXPECT_EQ(saved[0].rotation, 1);
    EXPECT_EQ(saved[0].right, 365);
    EXPECT_EQ(saved[0].top, 0);
    EXPECT_EQ(saved[0].right - saved[0].left, bar.barcode.barHeight);
    EXPECT_GT(saved[0].bottom - saved[0].top, 200);
    // The crop uses the rectangle from the file, so the decode also shows that the screen and the
    // saved position agree.
    const RECT turned{saved[0].left, saved[0].top, saved[0].right, saved[0].bottom};

    const tgui::Pixels shown = SettledScreen(main, [](const tgui::Pixels& p) { return !p.rgb.empty(); });
    const std::string shot = tgtest::TempDir("turns_field_shown") + "\\turned.bmp";
    ASSERT_TRUE(tgui::SavePixels(Crop(shown, turned), shot));
    const std::vector<tgtest::Decoded> found = tgtest::ZXingRead(shot);
    ASSERT_EQ(found.size(), 1u) << shot;
    EXPECT_EQ(found[0].format, "Code128");
    EXPECT_EQ(found[0].text, "Turn 128");
    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.Wait(kLongWait), 0u);
}

// The free-angle dialog of the field at a point (label units), clicked.
HWND OpenRotationDialog(HWND main, const tgui::Process& program, POINT at) {
    Click(main, tgtest::RealSizePixels(at.x), tgtest::RealSizePixels(at.y));
    PostMessageA(main, WM_COMMAND, CMD_ROTATE_DIALOG, 0);
    return tgui::WaitForDialog(program.Id(), "Set field rotation", kLongWait);
}

// The angle typed into the free-angle dialog and confirmed, and the fields
// of the label then saved; none when the dialog stayed or the save did not
// come.
std::vector<tg::FieldRecord> AngleConfirmed(HWND main, HWND dialog, const char* angle, const std::string& label) {
    tgui::SetItemText(dialog, IDC_ROTATION_ANGLE, angle);
    tgui::Press(dialog, IDOK);
    // The dialog must be gone before the save is posted. If the program refuses the angle and
    // keeps the dialog open, the empty result makes the caller's size check fail.
    if (!tgui::WaitGone(dialog, kLongWait) || !SaveAndWait(main, label)) return {};
    return SavedFields(label);
}

// The field at a point (label units) clicked and turned by the menu, and
// the fields of the label then saved; none when the save did not come.
std::vector<tg::FieldRecord> TurnedByTheMenu(HWND main, const std::string& label, POINT at) {
    Click(main, tgtest::RealSizePixels(at.x), tgtest::RealSizePixels(at.y));
    PostMessageA(main, WM_COMMAND, CMD_ROTATE_FIELD, 0);
    if (!SaveAndWait(main, label)) return {};
    return SavedFields(label);
}

// The dark pixels of a column (x) or a row (y) of the view between two
// label-unit bounds, once the screen has settled.
int DarkAcross(HWND main, bool column, int at, int from, int to) {
    auto px = [](int units) { return tgtest::RealSizePixels(units); };
    const RECT r = column ? RECT{px(at) - 1, px(from) + 3, px(at) + 2, px(to) - 3}
                          : RECT{px(from) + 3, px(at) - 1, px(to) - 3, px(at) + 2};
    const tgui::Pixels shown = SettledScreen(main, [](const tgui::Pixels& p) { return !p.rgb.empty(); });
    return tgui::DarkIn(shown, r);
}

TEST(TagdeskTurns, ABoxTurnedByTheMenuShowsTheLabelWhereItWasAndItselfWhereItIs) {
    const std::string dir = MakeProgramFolder("turns_repaint_window");
    const std::string label = dir + "\\BOX.LBL";
    BeginModelLabel();
    tg::KindData box{};
    std::memcpy(box.common.name, "B1", 2);
    box.shape.params15[0] = 5;  // the frame's line width
    tg::AddField(100, 100, 300, 160, &box, tg::kKindRectangle, 0, 0, 0, 0);
    ASSERT_TRUE(EndModelLabel(label, 800, 500));

    tgui::Process program;
    HWND main = StartOn(program, dir, label);
    ASSERT_NE(main, nullptr);
    // Two units below the top edge at 100, to hit the frame and not the empty middle. The box of
    // 200 by 60 turns about its centre (200, 130), which gives 170 to 230 across and 30 to 230
    // down.
    const std::vector<tg::FieldRecord> saved = TurnedByTheMenu(main, label, POINT{200, 102});
    ASSERT_EQ(saved.size(), 1u);
    ASSERT_EQ(saved[0].left, 170);
    ASSERT_EQ(saved[0].top, 30);
    // Without the selection's marks, which are dark too.
    Click(main, tgtest::RealSizePixels(700), tgtest::RealSizePixels(450));
    // The old left and right edges at 100 and 300 lie outside the turned box, so dark pixels there
    // would be remains of the box before the turn.
    EXPECT_EQ(DarkAcross(main, true, 100, 100, 160), 0) << "the label where the left edge was";
    EXPECT_EQ(DarkAcross(main, true, 300, 100, 160), 0) << "the label where the right edge was";
    // Half the edge's length is enough, which leaves room for the trimmed ends and for rounding.
    EXPECT_GT(DarkAcross(main, true, 170, 30, 230), tgtest::RealSizePixels(200) / 2) << "the turned box's left edge";
    EXPECT_GT(DarkAcross(main, false, 30, 170, 230), tgtest::RealSizePixels(60) / 2) << "the turned box's top edge";
    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.Wait(kLongWait), 0u);
}

TEST(TagdeskTurns, TheFreeAngleDialogGivesATextItsAngleAndTakesLargeAnglesModulo360) {
    const std::string dir = MakeProgramFolder("turns_dialog_window");
    const std::string label = dir + "\\ANGLE.LBL";
    BeginModelLabel();
    const tg::KindData text = WindowsText("T1", "FREE");
    tg::AddField(100, 100, 400, 160, &text, tg::kKindText, 0, 0, 0, 0);
    ASSERT_TRUE(EndModelLabel(label, 800, 500));

    tgui::Process program;
    HWND main = StartOn(program, dir, label);
    ASSERT_NE(main, nullptr);
    HWND dialog = OpenRotationDialog(main, program, POINT{200, 130});
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(tgui::ItemText(dialog, IDC_ROTATION_ANGLE), "0");
    // The arrow keys work the up-down control: one degree a press, never
    // below 0 nor above 359.
    HWND angle = GetDlgItem(dialog, IDC_ROTATION_ANGLE);
    // The keys are sent and not posted, so each press is fully handled before the next one and
    // before the text is read. The last argument follows the Windows key message layout: a repeat
    // count of 1, with the two top bits set for a key being released.
    auto arrow = [&](WPARAM vk, int presses) {
        for (int i = 0; i < presses; ++i) {
            DWORD_PTR ignored = 0;
            SendMessageTimeoutA(angle, WM_KEYDOWN, vk, 1, SMTO_NORMAL, kLongWait, &ignored);
            SendMessageTimeoutA(angle, WM_KEYUP, vk, 0xC0000001, SMTO_NORMAL, kLongWait, &ignored);
        }
        return tgui::ItemText(dialog, IDC_ROTATION_ANGLE);
    };
    EXPECT_EQ(arrow(VK_DOWN, 1), "0");
    EXPECT_EQ(arrow(VK_UP, 3), "3");
    EXPECT_EQ(arrow(VK_DOWN, 1), "2");
    tgui::SetItemText(dialog, IDC_ROTATION_ANGLE, "358");
    // Two presses from 358 would reach 360, so the control stops at 359 and does not wrap to 0.
    EXPECT_EQ(arrow(VK_UP, 2), "359");
    // A text that is not a number keeps the dialog open.
    tgui::SetItemText(dialog, IDC_ROTATION_ANGLE, "4x");
    // Sent directly so that the dialog has dealt with the button by the time the next line asks
    // whether it is still there.
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    ASSERT_TRUE(IsWindow(dialog));
    // 405 - 360 = 45, so the stored angle must equal that of a typed 45. The same dialog is used
    // again, which also shows that the refused text left it working.
    const std::vector<tg::FieldRecord> saved = AngleConfirmed(main, dialog, "405", label);
    ASSERT_EQ(saved.size(), 1u);
    // The cast compares the low 16 bits alone, so a sign carried up from the top bit does not
    // matter.
    EXPECT_EQ(static_cast<std::uint16_t>(saved[0].rotation), 0x80B4) << "45 degrees";
    EXPECT_GT(saved[0].bottom - saved[0].top, 60) << "the turned text's box";
    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.Wait(kLongWait), 0u);
}

// The dark pixels inside the label's outline of a print-mode view that
// fits the label of width x length to the window, and their bounds.
int DarkInsidePrintedLabel(const tgui::Pixels& shown, int width, int length, RECT* bounds) {
    constexpr int kOutlineMargin = 3;
    int outline = 0;
    for (int x = shown.width - 1; x > 0 && !outline; --x)
        if (tgui::Dark(shown.At(x, 10))) outline = x;
    const RECT inside{kOutlineMargin, kOutlineMargin, outline - kOutlineMargin,
                      MulDiv(length, outline, width) - kOutlineMargin};
    if (bounds) *bounds = inside;
    return outline ? tgui::DarkIn(shown, inside) : -1;
}

// The edit view draws a free-angle text's value in a turned font; the
// turned bitmap made for printing, which print mode shows, carries the
// text the driver's hook gave back.
TEST(TagdeskTurns, AFreeAngleTextShowsItsValueTurnedAndItsPrintBitmapTheDriversHookedText) {
    const std::string dir = MakeProgramFolder("turns_hooked_window");
    const std::string label = dir + "\\HOOKED.LBL";
    const int width = 800, length = 500;
    BeginModelLabel();
    const tg::KindData text = WindowsText("T1", "MMMMMM");
    tg::AddField(200, 150, 500, 210, &text, tg::kKindText, 0, 0, 0, 0);
    ASSERT_TRUE(EndModelLabel(label, width, length));
    // Set before the program starts, because a child process gets its copy of the environment at
    // creation.
    SetEnvironmentVariableA("TAGMARO_TESTDRV_CAPS", "1");  // texts pass the driver's hook
    SetEnvironmentVariableA("TAGMARO_TESTDRV_HOOK", "------");

    tgui::Process program;
    HWND main = StartOn(program, dir, label);
    ASSERT_NE(main, nullptr);
    HWND dialog = OpenRotationDialog(main, program, POINT{350, 180});
    ASSERT_NE(dialog, nullptr);
    const std::vector<tg::FieldRecord> saved = AngleConfirmed(main, dialog, "45", label);
    ASSERT_EQ(saved.size(), 1u);
    ASSERT_EQ(static_cast<std::uint16_t>(saved[0].rotation), 0x80B4);
    // Without the selection's marks, which are dark too.
    Click(main, tgtest::RealSizePixels(750), tgtest::RealSizePixels(450));
    const tgui::Pixels edited = SettledScreen(main, [](const tgui::Pixels& p) { return !p.rgb.empty(); });
    const RECT box{tgtest::RealSizePixels(saved[0].left), tgtest::RealSizePixels(saved[0].top),
                   tgtest::RealSizePixels(saved[0].right), tgtest::RealSizePixels(saved[0].bottom)};
    const tgui::Pixels field = tgui::CropPixels(edited, box);
    const std::string shots = tgtest::TempDir("turns_hooked_shown");
    tgui::SavePixels(field, shots + "\\edit.bmp");
    // Starts inside out, with left and top at the far side and right and bottom at 0, so the first
    // dark pixel sets all four. With no dark pixel at all, left stays above right and the check
    // below fails.
    RECT ink{field.width, field.height, 0, 0};
    for (int y = 0; y < field.height; ++y)
        for (int x = 0; x < field.width; ++x)
            if (tgui::Dark(field.At(x, y))) ink = RECT{std::min<LONG>(ink.left, x), std::min<LONG>(ink.top, y),
                                                       std::max<LONG>(ink.right, x + 1), std::max<LONG>(ink.bottom, y + 1)};
    ASSERT_LT(ink.left, ink.right) << "the text on the edit view";
    // Level text in this field of 300 by 60 would be much wider than high. At 45 degrees both
    // extents come close to each other, so a height above half the width tells the two apart.
    EXPECT_GT(ink.bottom - ink.top, (ink.right - ink.left) / 2) << "turned down the diagonal";
    const int valueInk = tgui::DarkIn(field, RECT{0, 0, field.width, field.height});
    PostMessageA(main, WM_CLOSE, 0, 0);
    // The edit run has ended before the print-mode run opens the same label file.
    ASSERT_EQ(program.Wait(kLongWait), 0u);

    tgui::Process printing;
    // Started directly because StartOn opens the label in edit mode, while this run needs print
    // mode.
    ASSERT_TRUE(tgui::Start(printing, dir + "\\Tagdesk.exe", "\"" + label + "\" -P", dir));
    // The running program keeps its own copy, so the variables can be cleared here and don't reach
    // programs that later tests start.
    SetEnvironmentVariableA("TAGMARO_TESTDRV_CAPS", nullptr);
    SetEnvironmentVariableA("TAGMARO_TESTDRV_HOOK", nullptr);
    main = tgui::WaitForWindow(printing.Id(), "Tagmaro32", "", kLongWait);
    ASSERT_NE(main, nullptr);
    SetWindowPos(main, HWND_TOPMOST, 0, 0, 1200, 1000, SWP_SHOWWINDOW);
    // Waits for ink inside the outline, not just a steady screen: -1 for a missing outline and 0
    // for an empty label both keep it looking.
    const tgui::Pixels printed = SettledScreen(
        main, [&](const tgui::Pixels& p) { return DarkInsidePrintedLabel(p, width, length, nullptr) > 0; });
    RECT inside{};
    const int hookedInk = DarkInsidePrintedLabel(printed, width, length, &inside);
    tgui::SavePixels(tgui::CropPixels(printed, inside), shots + "\\print.bmp");
    // The dashes ink the print bitmap far less than the Ms the edit view
    // shows, once print mode's larger scale is taken out (ink grows with
    // the square of the scale).
    EXPECT_GT(hookedInk, 0) << shots;
    // Edit pixels per print pixel along one side. If the label were 400 pixels wide in the edit
    // view and 800 in print mode, the scale would be 0.5, and 1000 dark print pixels would count
    // as 250. The extra factor of 2 below asks for less than half the ink of the value.
    const double scale = static_cast<double>(tgtest::RealSizePixels(width)) / (inside.right - inside.left);
    EXPECT_LT(hookedInk * scale * scale * 2, valueInk) << shots;
    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(printing.Wait(kLongWait), 0u);
}

TEST(TagdeskTurns, ALabelShownTurnedPrintsAndSavesAsItWasLaidOut) {
    const std::string dir = KorminPrintFolder("turns_print_window");
    const std::string label = dir + "\\TURNED.LBL";
    const int width = 800, length = 400;
    BeginModelLabel();
    const tg::KindData bar = printtest::Code128("BAR", "ROT42", "", 303);
    tg::AddField(40, 60, 500, 200, &bar, tg::kKindBarcode, 0, 0, 0, 0);
    ASSERT_TRUE(EndModelLabel(label, width, length));

    const std::string out = dir + "\\out.prn";
    // A file left from an earlier run could otherwise be taken for this print's output.
    DeleteFileA(out.c_str());
    tgui::Process program;
    HWND main = StartOn(program, dir, label);
    ASSERT_NE(main, nullptr);
    // Posted before the print command, so the view is already turned when printing starts.
    PostMessageA(main, WM_COMMAND, CMD_VIEW_ROTATE90, 0);
    PostMessageA(main, WM_COMMAND, CMD_PRINT, 0);
    HWND setup = tgui::WaitForDialogWithItem(program.Id(), IDC_PS_PRINTERS, kLongWait);
    ASSERT_NE(setup, nullptr);
    tgui::Press(setup, IDOK);
    const std::string zpl = WaitForZplLabels(out, 1);
    const std::vector<std::string> labels = printtest::ZplLabels(zpl);
    ASSERT_EQ(labels.size(), 1u) << zpl;
    // In ZPL the N after ^BC stands for normal orientation, so a view turn that leaked into the
    // print would show here as another letter.
    EXPECT_NE(labels[0].find("^BCN"), std::string::npos) << "printed upright: " << labels[0];
    const std::string png = dir + "\\turned.png";
    ASSERT_TRUE(tgtest::RenderZpl(labels[0], width / 10.0, length / 10.0, 8, png));
    const std::vector<tgtest::Decoded> found = tgtest::ZXingRead(png, "-noscale");
    ASSERT_EQ(found.size(), 1u) << labels[0];
    EXPECT_EQ(found[0].text, "ROT42");

    // Still shown turned, and saved as laid out.
    ASSERT_TRUE(SaveAndWait(main, label));
    tg::LabelSettings settings{};
    const std::vector<tg::FieldRecord> saved = SavedFields(label, &settings);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(settings.width, width);
    EXPECT_EQ(settings.height, length);
    EXPECT_EQ(saved[0].rotation, 0);
    EXPECT_EQ(saved[0].left, 40);
    EXPECT_EQ(saved[0].top, 60);
    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.Wait(kLongWait), 0u);
}

// The pixels of a bitmap slot, and its size.
tgtest::Pixels PixelsOf(std::uint32_t slot, SIZE* size) {
    const tgtest::Pixels p = tgtest::ReadPixels(static_cast<HBITMAP>(tg::SlotToHandle(slot)));
    *size = SIZE{p.width, p.height};
    return p;
}

TEST(TagdeskTurns, ABitmapFieldTurnedFourTimesByTheMenuGivesBackItsPixels) {
    const std::string dir = MakeProgramFolder("turns_bitmap_window");
    const std::string label = dir + "\\PICTURE.LBL";
    BeginModelLabel();
    HBITMAP picture = tgtest::CreateStaircaseMono(40, 16);
    SIZE size{};
    // Taken before the label is written and the program touches it, as the reference for the
    // pixels read back at the end.
    const tgtest::Pixels original = PixelsOf(tg::HandleToSlot(picture), &size);
    ASSERT_FALSE(original.Empty());
    tg::KindData kd{};
    std::memcpy(kd.common.name, "PIC", 3);
    tg::AddField(200, 200, 600, 360, &kd, tg::kKindBitmap, 0, tg::HandleToSlot(picture), 0, 0);
    ASSERT_TRUE(EndModelLabel(label, 800, 500));

    tgui::Process program;
    HWND main = StartOn(program, dir, label);
    ASSERT_NE(main, nullptr);
    const std::vector<tg::FieldRecord> once = TurnedByTheMenu(main, label, POINT{400, 280});
    ASSERT_EQ(once.size(), 1u);
    EXPECT_EQ(once[0].rotation, 0) << "the pixels carry the turn";
    // The field was 400 by 160, so after a quarter turn its width is the former height.
    EXPECT_EQ(once[0].right - once[0].left, 160);
    // The field stays selected after the first turn and the save, so these commands need no new
    // click. Together with the first they make four quarter turns, a full circle.
    for (int i = 0; i < 3; ++i) PostMessageA(main, WM_COMMAND, CMD_ROTATE_FIELD, 0);
    ASSERT_TRUE(SaveAndWait(main, label));
    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.Wait(kLongWait), 0u);

    // SavedFields is not used here because it resets the model before returning, while the bitmap
    // slot in the record must still be readable for the comparison. The same cleanup is therefore
    // done by hand at the end.
    BeginModelLabel();
    ASSERT_EQ(tg::ReadLabelFile(label.c_str(), "SAVED"), 1);
    const std::vector<tg::FieldRecord> saved = tg::TableCopy();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].rotation, 0);
    EXPECT_EQ(saved[0].left, 200);
    EXPECT_EQ(saved[0].top, 200);
    EXPECT_EQ(saved[0].right, 600);
    EXPECT_EQ(saved[0].bottom, 360);
    SIZE back{};
    EXPECT_EQ(PixelsOf(saved[0].longData, &back).rgb, original.rgb);
    // The picture is not square, so an odd number of turns would give 16 by 40 here.
    EXPECT_EQ(back.cx, 40);
    EXPECT_EQ(back.cy, 16);
    tg::UndoFree();
    tg::ResetModel();
    tg::ResetDoc();
}

using tgui::Dark;
using tgui::DarkIn;

TEST(TagdeskTurns, TheCrosshairCoordinatesAndFieldBordersShowAndGo) {
    const std::string dir = MakeProgramFolder("turns_marks_window");
    const std::string label = dir + "\\MARKS.LBL";
    BeginModelLabel();
    const tg::KindData text = WindowsText("T1", "AB");
    const RECT field{100, 100, 700, 200};
    tg::AddField(field.left, field.top, field.right, field.bottom, &text, tg::kKindText, 0, 0, 0, 0);
    ASSERT_TRUE(EndModelLabel(label, 800, 500));
    tgui::Process program;
    HWND main = StartOn(program, dir, label);
    ASSERT_NE(main, nullptr);
    auto px = [](int units) { return tgtest::RealSizePixels(units); };
    // The mouse over the label below the field.
    const POINT at{px(400), px(350)};
    POINT screen = at;
    ClientToScreen(main, &screen);
    // The real cursor goes to the same spot that the posted mouse move names, so the program gets
    // one position whether it reads the message or asks for the cursor.
    SetCursorPos(screen.x, screen.y);
    // One pixel wide at the cursor's column and from 20 to 80 units down, above the field that
    // starts at 100, so the field's text can't add dark pixels.
    const RECT crossColumn{at.x, px(20), at.x + 1, px(80)};
    const RECT tagArea{at.x + tgview::kCoordinateTagOffset, at.y, at.x + 100, at.y + 12};
    // A three-pixel strip over the field's right edge, shortened by five pixels at both ends to
    // leave out the corners.
    const RECT rightEdge{px(field.right) - 1, px(field.top) + 5, px(field.right) + 2, px(field.bottom) - 5};

    PostMessageA(main, WM_COMMAND, CMD_SHOW_CROSSHAIR, 0);
    PostMessageA(main, WM_COMMAND, CMD_SHOW_COORDINATES, 0);
    PostMessageA(main, WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
    tgui::Pixels shown = SettledScreen(main, [&](const tgui::Pixels& p) {
        return DarkIn(p, crossColumn) > 0 && DarkIn(p, tagArea) > 0;
    });
    // The count equals the strip's height, so the line must be solid there, without gaps.
    EXPECT_EQ(DarkIn(shown, crossColumn), crossColumn.bottom - crossColumn.top) << "the crosshair's vertical line";
    EXPECT_GT(DarkIn(shown, tagArea), 10) << "the coordinates beside the cursor";
    EXPECT_EQ(DarkIn(shown, rightEdge), 0) << "no field border yet";

    // Both marks off; the field borders on.
    PostMessageA(main, WM_COMMAND, CMD_SHOW_CROSSHAIR, 0);
    PostMessageA(main, WM_COMMAND, CMD_SHOW_COORDINATES, 0);
    PostMessageA(main, WM_COMMAND, CMD_SHOW_FIELDBORDER, 0);
    PostMessageA(main, WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
    shown = SettledScreen(main, [&](const tgui::Pixels& p) { return DarkIn(p, rightEdge) > 0; });
    EXPECT_EQ(DarkIn(shown, crossColumn), 0);
    EXPECT_EQ(DarkIn(shown, tagArea), 0);
    EXPECT_GT(DarkIn(shown, rightEdge), px(field.bottom - field.top) / 2) << "the field's border";
    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.Wait(kLongWait), 0u);
}

TEST(TagdeskTurns, RotateLabelAndFlipLabelTurnTheStoredLabel) {
    const std::string dir = MakeProgramFolder("turns_label_window");
    const std::string label = dir + "\\LABEL.LBL";
    BeginModelLabel();
    const tg::KindData box{};
    tg::AddField(100, 50, 300, 150, &box, tg::kKindRectangle, 0, 0, 0, 0);
    const tg::KindData text = WindowsText("T1", "UP");
    // Starts at rotation 3 so that the first quarter turn has to wrap round to 0.
    tg::AddField(400, 300, 700, 360, &text, tg::kKindText, 3, 0, 0, 0);
    ASSERT_TRUE(EndModelLabel(label, 1000, 500));
    tgui::Process program;
    HWND main = StartOn(program, dir, label);
    ASSERT_NE(main, nullptr);

    // The steps build on each other, as the second works on the label the first one saved. On the
    // label of 1000 by 500, the quarter turn maps x to 500 - y and y to x: the box's left becomes
    // 500 - 150 = 350 and its top 100. The flip then takes both from the new size of 500 by 1000:
    // 500 - 450 = 50 and 1000 - 300 = 700. The text goes from 3 to 0, then to 2.
    struct Step {
        int command;
        int width, length;
        RECT box;
        int textRotation;
    } steps[] = {{CMD_ROTATE_LABEL, 500, 1000, {350, 100, 450, 300}, 0},
                 {CMD_FLIP_LABEL, 500, 1000, {50, 700, 150, 900}, 2}};
    for (const Step& step : steps) {
        PostMessageA(main, WM_COMMAND, static_cast<WPARAM>(step.command), 0);
        // The save after each command gives the file to compare, and a failure ends the test
        // because the next step would start from a wrong label.
        ASSERT_TRUE(SaveAndWait(main, label)) << step.command;
        tg::LabelSettings settings{};
        const std::vector<tg::FieldRecord> saved = SavedFields(label, &settings);
        ASSERT_EQ(saved.size(), 2u);
        EXPECT_EQ(settings.width, step.width) << step.command;
        EXPECT_EQ(settings.height, step.length) << step.command;
        EXPECT_EQ(saved[0].left, step.box.left) << step.command;
        EXPECT_EQ(saved[0].top, step.box.top) << step.command;
        EXPECT_EQ(saved[0].right, step.box.right) << step.command;
        EXPECT_EQ(saved[0].bottom, step.box.bottom) << step.command;
        EXPECT_EQ(saved[1].rotation, step.textRotation) << step.command;
    }
    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.Wait(kLongWait), 0u);
}

}  // namespace
}  // namespace tgtest_app
