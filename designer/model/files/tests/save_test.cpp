// Saving the open label under its name and making its database fields
// fixed.
#include "files_fixture.h"

namespace {

using namespace tgtest_files;

class SaveTest : public FilesTest {};

TEST_F(SaveTest, SaveCurrentLabel) {
    tg::LabelDoc& d = tg::Doc();
    d.labelOpen = false;
    EXPECT_EQ(tg::SaveCurrentLabel(nullptr, 0), 1) << "no label: nothing to do";
    d.labelOpen = true;
    EXPECT_EQ(tg::SaveCurrentLabel(nullptr, 0), 0) << "untitled";

    AddText("A");
    d.fileName = "BOX.LBL";  // a bare name lives in the label directory
    d.untitled = false;
    ASSERT_EQ(tg::SaveCurrentLabel(nullptr, 0), 1);
    EXPECT_EQ(FileBytes(Path("BOX.LBL")).size(), 544u);
    EXPECT_FALSE(tg::Model().labelChanged);

    d.fileName = dir + "\\no such folder\\BOX.LBL";
    int beeps = 0;
    fakes.beep = [&] { ++beeps; };
    EXPECT_EQ(tg::SaveCurrentLabel(nullptr, 0), 0) << "a file that cannot be made is a failed save";
    EXPECT_TRUE(Shows(tg::kMsgCannotCreate, d.fileName));
    EXPECT_EQ(beeps, 1);
}

TEST_F(SaveTest, DetachDatabaseSources) {
    tg::KindData t = Named("Db");
    t.text.marker = '#';
    t.text.fontNumber = 1;
    Add(tg::kKindText, t, 0, 0, 10, 10);
    tg::KindData q = Named("Qr");
    q.raw[15] = '#';
    Add(tg::kKindQrCode, q, 0, 0, 10, 10);
    tg::KindData m = Named("Maxi");
    m.maxi.markers[0] = '#';
    Add(tg::kKindMaxiCode, m, 0, 0, 10, 10);
    tg::KindData c = Named("Count");
    c.text.marker = '#';
    Add(tg::kKindCounterText, c, 0, 0, 10, 10);
    answer = IDCANCEL;
    EXPECT_EQ(tg::DetachDatabaseSources(1), 0);
    EXPECT_EQ(tg::TableCopy()[0].kd.text.marker, '#');
    answer = IDOK;
    EXPECT_EQ(tg::DetachDatabaseSources(1), 1);
    auto table = tg::TableCopy();
    EXPECT_EQ(table[0].kd.text.marker, ' ');
    EXPECT_EQ(table[1].kd.raw[15], 0x20);
    EXPECT_EQ(table[2].kd.maxi.markers[0], 127);
    EXPECT_EQ(table[3].kd.text.marker, '#') << "counters stay";

    tg::Doc().fileName = Path("DB.LBL");
    tg::Doc().untitled = false;
    table[0].kd.text.marker = '#';
    tg::KindData again = Named("Db2");
    again.text.marker = '#';
    again.text.fontNumber = 1;
    int i = Add(tg::kKindText, again, 0, 0, 10, 10);
    shown.clear();
    ASSERT_EQ(tg::SaveCurrentLabel(nullptr, tg::kSaveFlagDetach), 1);
    EXPECT_TRUE(shown.empty()) << "the remote save asks nothing";
    EXPECT_EQ(tg::TableCopy()[i].kd.text.marker, ' ');
}

}  // namespace
