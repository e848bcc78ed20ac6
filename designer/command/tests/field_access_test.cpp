// Field access by name: text formats, measuring, moving, printing or not,
// database names and a value shown for one redraw, on the real model.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "fake_host.h"
#include "tg_command_interp.h"

namespace {

using cmdtest::FakeHost;
using cmdtest::Field;

struct Label {
    FakeHost host;
    tgcmd::CommandInterpreter interp{host.Host()};
    Label() {
        cmdtest::NewLabel();
        host.log.Clear();
    }
    int Run(const std::string& line) {
        std::vector<char> buf(line.begin(), line.end());
        buf.push_back(0);
        return interp.RunCommand(buf.data());
    }
    std::string Ask(const std::string& item, int* result = nullptr) {
        tgcmd::RequestReply reply;
        int r = interp.RequestItem(item.c_str(), reply);
        if (result) *result = r;
        return reply.text;
    }
};

RECT R(const tg::FieldRecord& r) { return RECT{r.left, r.top, r.right, r.bottom}; }
bool Same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
std::string Show(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

struct TurnCase {
    RECT in;
    int w, h, turns;
    RECT out;
};

TEST(FieldAccess, QuarterTurnsOfARectangle) {
    const TurnCase cases[] = {
        {{10, 20, 30, 60}, 100, 200, 0, {10, 20, 30, 60}},
        {{10, 20, 30, 60}, 100, 200, 1, {140, 10, 180, 30}},
        {{10, 20, 30, 60}, 100, 200, 2, {70, 140, 90, 180}},
        {{10, 20, 30, 60}, 100, 200, 3, {20, 70, 60, 90}},
        {{10, 20, 30, 60}, 100, 200, 4, {10, 20, 30, 60}},
    };
    for (const TurnCase& c : cases) {
        RECT r = c.in;
        tgcmd::RotateRectQuarterTurns(r, c.w, c.h, c.turns);
        EXPECT_TRUE(Same(r, c.out)) << c.turns << ": " << Show(r);
    }
    // Three turns and one more come back.
    RECT r{10, 20, 30, 60};
    tgcmd::RotateRectQuarterTurns(r, 100, 200, 3);
    tgcmd::RotateRectQuarterTurns(r, 200, 100, 1);
    EXPECT_TRUE(Same(r, RECT{10, 20, 30, 60}));
}

TEST(FieldAccess, TextFieldOnABarcodeChangesNothing) {
    Label l;
    int bar = cmdtest::AddBarcode("BAR", "123");
    tg::FieldRecord before = Field(bar);
    EXPECT_EQ(l.Run("TEXTFIELD BAR 1 Arial 80 20 7 1 2 1 0 0 100 100"), 1);
    tg::FieldRecord after = Field(bar);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
}

TEST(FieldAccess, AFontNameAloneSwitchesAPrinterFontFieldToThatWindowsFont) {
    Label l;
    int f = cmdtest::AddText("NAME", "Hello", RECT{100, 100, 300, 150}, 105);
    {
        tg::FieldRecord* t = tg::FieldTableLock(tg::Model().table);
        t[f].kd.text.heightSize = 3;  // printer font sizes
        t[f].kd.text.widthSize = 2;
        t[f].kd.text.flags = 0x08;
        tg::FieldTableUnlock(tg::Model().table);
    }
    tg::FieldRecord before = Field(f);
    EXPECT_EQ(l.Run("TEXTFIELD NAME -1 \"Courier New\""), 1);
    tg::FieldRecord after = Field(f);
    EXPECT_EQ(after.kd.text.fontNumber, 0);
    EXPECT_EQ(after.kd.text.heightSize, 0x4000 | 50);
    EXPECT_EQ(after.kd.text.widthSize, 0x4000);
    EXPECT_EQ(after.kd.text.flags, 0);
    EXPECT_EQ(std::string(after.fontName, strnlen(after.fontName, 12)), "Courier New");
    EXPECT_EQ(after.kd.text.style, before.kd.text.style);
    EXPECT_EQ(after.kd.text.alignment, before.kd.text.alignment);
    EXPECT_EQ(after.rotation, before.rotation);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    // Left aligned and not fixed: the rectangle follows the measured text.
    EXPECT_EQ(after.right - after.left, 5 * 50 / 2);
    EXPECT_EQ(after.bottom - after.top, 50);
    EXPECT_TRUE(l.host.log.Has("measure kind=1 font=0 w=16384 h=16434 style=4096 index=440 rot=0 face=Courier New "
                               "text=Hello"));
}

TEST(FieldAccess, MinusOneLeavesAValueAsItWas) {
    Label l;
    int f = cmdtest::AddText("NAME", "Hello", RECT{100, 100, 300, 150});
    tg::FieldRecord before = Field(f);
    EXPECT_EQ(l.Run("TEXTFIELD NAME -1 -1 -1 -1 0 -1 1 -1 -1 -1 -1 -1"), 1);
    tg::FieldRecord after = Field(f);
    EXPECT_EQ(after.kd.text.alignment, 1562);
    EXPECT_TRUE(Same(R(after), R(before)));  // centred: the rectangle stays
    EXPECT_EQ(after.rotation, before.rotation);
    EXPECT_EQ(after.kd.text.heightSize, before.kd.text.heightSize);
    EXPECT_EQ(after.kd.text.fontNumber, before.kd.text.fontNumber);
    EXPECT_EQ(after.kd.text.flags, before.kd.text.flags);
}

TEST(FieldAccess, GivenSidesAndAHeightShapeTheRectangle) {
    Label l;
    int f = cmdtest::AddText("NAME", "Hello", RECT{100, 100, 300, 150});
    {
        tg::FieldRecord* t = tg::FieldTableLock(tg::Model().table);
        t[f].kd.text.alignment = 1563;  // right aligned: the rectangle does not follow the text
        tg::FieldTableUnlock(tg::Model().table);
    }
    EXPECT_EQ(l.Run("TEXTFIELD NAME 0 -1 80 -1 1 -1 -1 1 50 60 300 -1"), 1);
    tg::FieldRecord after = Field(f);
    EXPECT_TRUE(Same(R(after), RECT{50, 60, 300, 60 + 108})) << Show(R(after));
    EXPECT_EQ(after.kd.text.style, 0x1000 | 0x0002);
    EXPECT_EQ(after.kd.text.flags & 0x01, 1);
}

TEST(FieldAccess, WithTheViewTurnedRotationZeroIsStoredAsOne) {
    Label l;
    l.host.shell.viewRotation = 1;
    int f = cmdtest::AddText("NAME", "Hello");
    EXPECT_EQ(l.Run("TEXTFIELD NAME 0"), 1);
    EXPECT_EQ(Field(f).rotation, 1);
    EXPECT_EQ(l.Run("TEXTFIELD NAME 3"), 1);
    EXPECT_EQ(Field(f).rotation, 0);
}

TEST(FieldAccess, ARightEdgeBeyondTheLabelIsPulledBackFirst) {
    Label l;
    int f = cmdtest::AddText("NAME", "Hello", RECT{700, 100, 900, 150});
    {
        tg::FieldRecord* t = tg::FieldTableLock(tg::Model().table);
        t[f].kd.text.alignment = 1563;
        t[f].bottom = 600;
        tg::FieldTableUnlock(tg::Model().table);
    }
    EXPECT_EQ(l.Run("TEXTFIELD NAME"), 1);
    EXPECT_EQ(Field(f).right, 799);
    EXPECT_EQ(Field(f).bottom, 499);
}

TEST(FieldAccess, MultiLineFitRules) {
    Label l;
    int f = cmdtest::AddBlockField(tg::kKindMultiText, "MEMO", "one\rtwo");
    EXPECT_EQ(l.Run("TEXTFIELD MEMO -1 Arial 30 40 0 0 1"), 1);
    tg::FieldRecord r = Field(f);
    EXPECT_EQ(r.kd.multi.widthSize, 0x4000);  // a fit of 0 makes the width 0
    EXPECT_EQ(r.kd.multi.heightSize, 0x4000 | 30);
    EXPECT_EQ(r.kd.multi.flags & 0x06, 0x02);
    EXPECT_EQ(r.kd.multi.flags & 0x20, 0x20);  // centred lines
    EXPECT_EQ(r.kd.multi.alignment, 1562);
    EXPECT_EQ(l.Run("TEXTFIELD MEMO -1 Arial 30 40 0 1 0"), 1);
    r = Field(f);
    EXPECT_EQ(r.kd.multi.widthSize, 0x4000 | 40);
    EXPECT_EQ(r.kd.multi.flags & 0x26, 0x04);
    EXPECT_TRUE(l.host.log.Has("measure kind=7 font=0 w=16424 h=16414 style=4096 index=0 rot=0 face=Arial "
                               "text=one\rtwo"));
}

TEST(FieldAccess, TextLengthIsMeasuredInTheNamedFont) {
    Label l;
    cmdtest::AddText("NAME", "Hello");
    int result = 0;
    EXPECT_EQ(l.Ask("TEXTLG NAME 1 Arial 40 0 7", &result), "100");
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(l.host.log.Has("measure kind=1 font=0 w=16384 h=16424 style=4110 index=440 rot=1 face=Arial "
                               "text=Hello"));
    EXPECT_EQ(l.Ask("TEXTLG NAME 1 \"\" 40 0 7", &result), "-1");
    EXPECT_EQ(result, 0);
    l.host.shell.labelOpen = false;
    EXPECT_EQ(l.Ask("TEXTLG NAME 1 Arial 40 0 7", &result), "0");
}

TEST(FieldAccess, EnableFieldPrintsAndStopsPrintingAField) {
    Label l;
    int f = cmdtest::AddText("NAME", "Hello");
    EXPECT_EQ(l.Run("ENABLEFIELD NAME 0"), 1);
    EXPECT_EQ(Field(f).noPrint, 1);
    EXPECT_EQ(l.Run("ENABLEFIELD NAME 1"), 1);
    EXPECT_EQ(Field(f).noPrint, 0);
    EXPECT_EQ(l.host.log.Lines(),
              (std::vector<std::string>{"invalidate 100 100 300 150 1", "invalidate 100 100 300 150 1"}));
}

TEST(FieldAccess, MoveKeepsTheSizeAndRedrawsBothPlaces) {
    Label l;
    cmdtest::AddBarcode("BAR", "1");
    int f = cmdtest::AddText("NAME", "Hello");
    EXPECT_EQ(l.Ask("SETXPOS #1 40"), "1");
    EXPECT_TRUE(Same(R(Field(f)), RECT{40, 100, 240, 150}));
    EXPECT_EQ(l.Ask("SETYPOS name,7"), "1");
    EXPECT_TRUE(Same(R(Field(f)), RECT{40, 7, 240, 57}));
    EXPECT_EQ(l.host.log.Lines(),
              (std::vector<std::string>{"invalidate 100 100 300 150 0", "invalidate 40 100 240 150 1",
                                        "invalidate 40 100 240 150 0", "invalidate 40 7 240 57 1"}));
}

TEST(FieldAccess, DatabaseNameByNameOrIndex) {
    Label l;
    int f = cmdtest::AddText("NAME", "Hello");
    EXPECT_EQ(l.Ask("SETDBFIELDNAME NAME COL7"), "1");
    EXPECT_EQ(std::string(Field(f).kd.text.sourceHead), "COL7");
    EXPECT_EQ(l.Ask("SETDBFIELDNAME #0 COLUMN_TWENTY_FIVE_LONG"), "1");
    tg::FieldRecord r = Field(f);
    r.kd.text.marker = tg::kSourceDatabase;
    char name[128] = {};
    tg::GetFieldSourceName(tg::kKindText, r.kd, name);
    EXPECT_STREQ(name, "COLUMN_TWENTY_FIVE_LONG");
    EXPECT_EQ(l.Ask("SETDBFIELDNAME #1 X"), "0");
}

TEST(FieldAccess, PatchDataShowsTheValueForOneRedrawAndKeepsTheField) {
    Label l;
    int f = cmdtest::AddText("NAME", "Hello");
    std::vector<tg::FieldRecord> before = tg::TableCopy();
    EXPECT_EQ(l.Ask("PATCHDATA NAME Patched value"), "1");
    EXPECT_EQ(l.host.shell.paintedValues, (std::vector<std::string>{"Patched value"}));
    EXPECT_TRUE(l.host.log.Has("fakeValue Patched value"));
    EXPECT_TRUE(l.host.log.Has("refresh 0"));
    std::vector<tg::FieldRecord> after = tg::TableCopy();
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(std::memcmp(&after[f], &before[f], sizeof after[f]), 0);
    EXPECT_EQ(cmdtest::FieldValue(f), "Hello");
}

TEST(FieldAccess, PatchDataOnASymbolKeepsItsOwnData) {
    Label l;
    int qr = cmdtest::AddBlockField(tg::kKindQrCode, "QR", "original");
    tg::FieldRecord before = Field(qr);
    EXPECT_EQ(l.Ask("PATCHDATA QR shown"), "1");
    EXPECT_EQ(l.host.shell.paintedValues, (std::vector<std::string>{"shown"}));
    tg::FieldRecord after = Field(qr);
    EXPECT_EQ(cmdtest::FieldData(qr), "original");
    EXPECT_EQ(std::string(after.kd.common.name), "QR");
    EXPECT_EQ(after.kd.qr.marker, before.kd.qr.marker);
    EXPECT_EQ(after.kd.common.flags, before.kd.common.flags);
    EXPECT_TRUE(Same(R(after), R(before)));
}

TEST(FieldAccess, PatchDataKinds) {
    Label l;
    cmdtest::AddShape(tg::kKindRectangle, "BOX");
    cmdtest::AddBlockField(tg::kKindMagstripe, "STRIPE", "T1");
    EXPECT_EQ(l.Ask("PATCHDATA BOX x"), "0");
    EXPECT_FALSE(l.host.log.Has("refresh 0"));
    EXPECT_EQ(l.Ask("PATCHDATA STRIPE x"), "1");
    EXPECT_FALSE(l.host.log.Has("refresh 0"));  // shown without a refresh
    EXPECT_TRUE(l.host.log.Has("update"));
    EXPECT_EQ(cmdtest::FieldData(1), "T1");
}

TEST(FieldAccess, RemoteTextsAreCutToTheirSlots) {
    Label l;
    cmdtest::AddText("NAME", "Hello");
    l.Ask("PATCHDATA NAME " + std::string(40000, 'v'));
    EXPECT_EQ(l.host.label.fakeValue.size(), tgcmd::kFakeDbValueMax);
    l.Run("TEXTFIELD NAME -1 ABCDEFGHIJKLMNOPQRSTUVWXYZ 30");
    EXPECT_TRUE(l.host.log.Has("fontOverride 0 ABCDEFGHIJKL"));
}

}  // namespace
