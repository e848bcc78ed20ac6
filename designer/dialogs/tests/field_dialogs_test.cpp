// The field dialogs' work on the label model: setting a field's data by
// name, copying text attributes, barcode size steps and data-source lists,
// with the dialogs' own layout and the neighbours faked.
#include <functional>

#include "tg_dialogs_no_program.h"
#include "model_fixture.h"
#include "oracle.h"
#include "tg_db_sources.h"
#include "tg_dialog_services.h"
#include "tg_field_dialogs.h"
#include "tg_formula.h"
#include "tg_model_no_program.h"

namespace {

using tgtest_model::ModelTest;

// The text and barcode layout of the field dialogs, the shell and the
// command server's links: what a test gives them to do, or the defaults.
struct FakeFieldDialogs : tg::NoProgramFieldLayout, tg::NoProgramDialogShell, tg::NoProgramServerLinks, tg::NoProgramModelView {
    // Only a reference to the records is kept, so they have to outlive this object.
    explicit FakeFieldDialogs(tgtest_model::Recorded& r) : rec(r) {}
    // A test that sets no function gets the answer of the no-program base, so only tests that care
    // about measuring have to supply one.
    int ApplyTextFieldToLabel(int index, const char* text, tg::KindData& kd, int rotation, std::uint8_t noPrint,
                              RECT* out, const char* face) override {
        return applyTextFieldToLabel ? applyTextFieldToLabel(index, text, kd, rotation, noPrint, out, face)
                                     : tg::NoProgramFieldLayout::ApplyTextFieldToLabel(index, text, kd, rotation,
                                                                                      noPrint, out, face);
    }
    bool BarcodeContentChangesSize(const tg::KindData& kd, const char* o, const char* n, int rotation) override {
        // An unset function is tested first and means that the size doesn't change. Calling an
        // empty std::function would throw.
        return barcodeContentChangesSize && barcodeContentChangesSize(kd, o, n, rotation) != 0;
    }
    void BuildBarcodeField(int index, const char* content, tg::KindData& kd, int rotation, std::uint8_t noPrint,
                           RECT* out) override {
        if (buildBarcodeField) buildBarcodeField(index, content, kd, rotation, noPrint, out);
    }
    bool BarAllowsOddWidth(int type, int ratio) override {
        // Without a function odd widths are allowed, so a test has to ask for the restriction.
        return barAllowsOddWidth ? barAllowsOddWidth(type, ratio) != 0 : true;
    }
    bool BarcodeSizeEnabled(int size) override { return barcodeSizeEnabled ? barcodeSizeEnabled(size) : true; }
    // Nothing is shown on screen. The message and its argument text are kept as a pair, and the
    // dialog code goes on as if OK had been pressed.
    int ShowMessage(HWND, int message, int argumentText, const char*) override {
        rec.messages.emplace_back(message, argumentText);
        return IDOK;
    }
    void Beep() override { ++rec.beeps; }
    int GetServerName(int first, int link, char* out) override {
        return getServerName ? getServerName(first, link, out) : 0;
    }
    // Only the first openableLinks attempts succeed, and each attempt is counted, so a test can
    // see both the outcome and the number of tries.
    int OpenFirstServerLink() override {
        ++linkOpens;
        return linkOpens <= openableLinks ? 1 : 0;
    }
    int AskWithCaption(HWND, int message, int caption, UINT flags) override {
        // The second number of the pair is the caption here, but the argument text in ShowMessage.
        rec.messages.emplace_back(message, caption);
        askedFlags = flags;
        return answer;
    }
    void RotateFieldBitmap(int index) override {
        if (rotateFieldBitmap) rotateFieldBitmap(index);
    }

    tgtest_model::Recorded& rec;
    std::function<int(int, const char*, tg::KindData&, int, std::uint8_t, RECT*, const char*)> applyTextFieldToLabel;
    std::function<int(const tg::KindData&, const char*, const char*, int)> barcodeContentChangesSize;
    std::function<void(int, const char*, tg::KindData&, int, std::uint8_t, RECT*)> buildBarcodeField;
    std::function<int(int, int)> barAllowsOddWidth;
    std::function<bool(int)> barcodeSizeEnabled;
    std::function<int(int, int, char*)> getServerName;
    std::function<void(int)> rotateFieldBitmap;
    // No is the preset answer, so a question a test didn't expect isn't agreed to by accident.
    int linkOpens = 0, openableLinks = 0, answer = IDNO;
    UINT askedFlags = 0;
};

class FieldDialogs : public ModelTest {
protected:
    void SetUp() override {
        // The base is set up first, so the fakes installed below are the ones in force when the
        // test runs.
        ModelTest::SetUp();
        tg::SetFieldLayout(&fakes);
        tg::SetDialogShell(&fakes);
        tg::SetServerLinks(&fakes);
        tg::SetDialogPrint(&print);
        tg::SetModelView(&fakes);
    }
    void TearDown() override {
        ModelTest::TearDown();
        tg::SetFieldLayout(nullptr);
        tg::SetDialogShell(nullptr);
        tg::SetServerLinks(nullptr);
        tg::SetDialogPrint(nullptr);
    }
    // The records belong to the base class, which is constructed before this member, so the
    // reference is valid from the start.
    FakeFieldDialogs fakes{rec};
};

TEST_F(FieldDialogs, PokeUnknownNameChangesNothing) {
    AddText("A");
    // Adding the field may leave an undo step of its own. After clearing, any step found at the
    // end would come from the refused call.
    tg::UndoClear();
    EXPECT_EQ(tg::SetFieldDataByName("B", "x"), 0);
    EXPECT_EQ(tg::CanUndo(), 0);
}

// Walks one text field through an empty, a longer, a shorter and an overlong value. The mask must
// have one X for each character stored.
TEST_F(FieldDialogs, PokeTextMaskFollowsTheValue) {
    tg::KindData kd = Named("T");
    std::strcpy(kd.text.mask, "XXXX");
    std::strcpy(kd.text.value, "ABCD");
    Add(tg::kKindText, kd);
    int measured = 0;
    // The fake counts the call and writes nothing to the table, so the mask and value checked
    // below come from SetFieldDataByName itself.
    fakes.applyTextFieldToLabel = [&](int index, const char*, tg::KindData&, int, std::uint8_t, RECT*,
                                                  const char*) {
        ++measured;
        return index;
    };
    // The field is called T, so names match in any case. An empty value clears the mask and isn't
    // measured, as the count of 0 shows.
    ASSERT_EQ(tg::SetFieldDataByName("t", ""), 1);
    EXPECT_STREQ(At(0).kd.text.mask, "");
    EXPECT_STREQ(At(0).kd.text.value, "");
    EXPECT_EQ(measured, 0);
    ASSERT_EQ(tg::SetFieldDataByName("T", "12345"), 1);
    EXPECT_STREQ(At(0).kd.text.mask, "XXXXX");
    EXPECT_STREQ(At(0).kd.text.value, "12345");
    EXPECT_EQ(measured, 1);
    ASSERT_EQ(tg::SetFieldDataByName("T", "12"), 1);
    EXPECT_STREQ(At(0).kd.text.mask, "XX");
    // The value is cut to 77 characters, and the mask follows the cut value and not the 90
    // characters passed in.
    std::string longValue(90, '7');
    ASSERT_EQ(tg::SetFieldDataByName("T", longValue.c_str()), 1);
    EXPECT_EQ(std::strlen(At(0).kd.text.value), 77u);
    EXPECT_EQ(std::strlen(At(0).kd.text.mask), 77u);
    // One undo takes back one whole call: the long value goes and the 12 set before it returns.
    EXPECT_EQ(tg::Undo(), 1);
    EXPECT_STREQ(At(0).kd.text.value, "12");
}

TEST_F(FieldDialogs, PokeFixedSizeTextKeepsRectangleAndMask) {
    tg::KindData kd = Named("F");
    // With this flag the field keeps its rectangle, so the text isn't measured again and the mask
    // stays at four X although six characters are stored.
    kd.text.flags = 0x04;
    std::strcpy(kd.text.mask, "XXXX");
    Add(tg::kKindText, kd);
    bool measured = false;
    fakes.applyTextFieldToLabel = [&](int i, const char*, tg::KindData&, int, std::uint8_t, RECT*,
                                                  const char*) {
        measured = true;
        return i;
    };
    ASSERT_EQ(tg::SetFieldDataByName("F", "123456"), 1);
    EXPECT_FALSE(measured);
    EXPECT_STREQ(At(0).kd.text.mask, "XXXX");
    EXPECT_STREQ(At(0).kd.text.value, "123456");
}

TEST_F(FieldDialogs, PokeBlockKindsReplaceTheirData) {
    // Kinds like this one hold their data in a separate block that the record refers to, not in
    // the record itself.
    std::uint32_t old = Block("old");
    Add(tg::kKindDataMatrix, Named("DM"), 0, 0, 10, 10, old);
    ASSERT_EQ(tg::SetFieldDataByName("DM", "NEW DATA"), 1);
    EXPECT_EQ(Text(At(0).longData), "NEW DATA");
    ASSERT_EQ(tg::SetFieldDataByName("DM", ""), 1);
    // An empty value is stored as a single blank, so the block is never left without content.
    EXPECT_EQ(Text(At(0).longData), " ");
    // A null value is refused, unlike the empty one, and so is a field kind that has no data, such
    // as the circle below.
    EXPECT_EQ(tg::SetFieldDataByName("DM", nullptr), 0);
    Add(tg::kKindCircle, Named("C"));
    EXPECT_EQ(tg::SetFieldDataByName("C", "x"), 0);
}

TEST_F(FieldDialogs, PokeBarcodeRebuildsWhenTheSizeChanges) {
    tg::KindData kd = Named("BC");
    std::strcpy(kd.barcode.value, "123");
    kd.barcode.barType = 101;
    Add(tg::kKindBarcode, kd);
    std::vector<std::string> built;
    FakeFieldDialogs& h = fakes;
    // The size is taken to change with the length alone: 123 to 456 keeps it, and 456 to 4567
    // doesn't.
    h.barcodeContentChangesSize = [](const tg::KindData&, const char* oldValue, const char* newValue, int) {
        return std::strlen(oldValue) != std::strlen(newValue) ? 1 : 0;
    };
    h.buildBarcodeField = [&](int, const char* content, tg::KindData& w, int, std::uint8_t, RECT*) {
        EXPECT_EQ(w.barcode.barType, 101);  // the field's attributes in the working block
        built.push_back(content);
    };
    ASSERT_EQ(tg::SetFieldDataByName("BC", "456"), 1);
    ASSERT_EQ(tg::SetFieldDataByName("BC", "4567"), 1);
    // Only the second call may rebuild the symbol. The first changes the value and leaves the
    // drawn size alone.
    EXPECT_EQ(built, (std::vector<std::string>{"4567"}));
    EXPECT_STREQ(At(0).kd.barcode.value, "4567");
}

class PicturePoke : public FieldDialogs {
protected:
    void SetUp() override {
        FieldDialogs::SetUp();
        tg::ModelState& m = tg::Model();
        // One directory is given without a closing backslash and the other with it, so both forms
        // have to be joined and compared correctly.
        m.graphicDirectory = "C:\\pics";
        m.labelDirectory = "C:\\labels\\";
        // Each load succeeds with a new bitmap and notes the path, so the tests need no picture
        // files.
        print.loadFieldPicture = [this](const char* path, int, int) {
            rec.picturePaths.push_back(path);
            return CreateBitmap(4, 4, 1, 1, nullptr);
        };
        fakes.rotateFieldBitmap = [this](int) { ++rec.rotations; };
        // The field starts with a real bitmap, so that replacing or keeping it can be checked on a
        // live handle.
        Add(tg::kKindBitmap, Named("PIC"), 0, 0, 10, 10, tg::HandleToSlot(CreateBitmap(2, 2, 1, 1, nullptr)));
    }
};

TEST_F(PicturePoke, NameAndQuarterTurns) {
    // The value is a name and an angle. A name without an extension gets .BMP and the graphic
    // directory, and 180 degrees make two quarter turns.
    ASSERT_EQ(tg::SetFieldDataByName("PIC", "LOGO 180"), 1);
    ASSERT_EQ(rec.picturePaths.size(), 1u);
    EXPECT_EQ(rec.picturePaths[0], "C:\\pics\\LOGO.BMP");
    EXPECT_EQ(rec.rotations, 2);
    EXPECT_STREQ(At(0).kd.picture.fileName, "LOGO.BMP");
    ASSERT_EQ(tg::SetFieldDataByName("PIC", "sub\\LOGO.PCX 45"), 1);
    EXPECT_EQ(rec.picturePaths.back(), "C:\\pics\\sub\\LOGO.PCX");
    EXPECT_EQ(rec.rotations, 2);  // 45 degrees: no turn
    // The record keeps the bare file name, while the directory given with it is used for loading
    // only.
    EXPECT_STREQ(At(0).kd.picture.fileName, "LOGO.PCX");
    // A full path is accepted because it lies within the label directory. 450 degrees are 90 after
    // a full circle, so the count goes up by one, from 2 to 3.
    ASSERT_EQ(tg::SetFieldDataByName("PIC", "C:\\labels\\art\\x.bmp 450"), 1);
    EXPECT_EQ(rec.rotations, 3);
}

TEST_F(PicturePoke, PathsLeavingTheDirectoriesAreRefused) {
    // The list covers climbing out with dots, another drive, a network share, a path from the root
    // and one relative to a drive. The last begins with the letters of C:\pics but is another
    // directory, so comparing the bare start of the text isn't enough.
    for (const char* value : {"..\\secret.bmp", "sub\\..\\..\\x.bmp", "D:\\other\\x.bmp", "\\\\server\\share\\x.bmp",
                              "\\windows\\x.bmp", "C:x.bmp", "C:\\pics2\\x.bmp"}) {
        EXPECT_EQ(tg::SetFieldDataByName("PIC", value), 0) << value;
    }
    // A refused path must not even be tried, so no load was requested.
    EXPECT_TRUE(rec.picturePaths.empty());
    // The setting lifts the restriction, and the path then reaches the loader unchanged.
    tg::Model().allowPicturePathsOutside = true;
    EXPECT_EQ(tg::SetFieldDataByName("PIC", "D:\\other\\x.bmp"), 1);
    EXPECT_EQ(rec.picturePaths.back(), "D:\\other\\x.bmp");
}

TEST_F(PicturePoke, FailedLoadKeepsTheOldBitmap) {
    std::uint32_t before = At(0).longData;
    print.loadFieldPicture = [](const char*, int, int) -> HBITMAP { return nullptr; };
    EXPECT_EQ(tg::SetFieldDataByName("PIC", "MISSING"), 0);
    EXPECT_EQ(At(0).longData, before);
    // The same slot value alone proves little, since the bitmap behind it could have been deleted.
    // GetObjectType returns 0 for a handle that is no longer valid.
    EXPECT_NE(GetObjectType(tg::SlotToHandle(before)), 0u);
}

class SourceList : public FieldDialogs {
protected:
    void SetUp() override {
        FieldDialogs::SetUp();
        // A real combo box is used, in a popup that is never shown, because the lists are filled
        // and read through window messages.
        parent = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
        CreateWindowExA(0, "COMBOBOX", "", WS_CHILD | CBS_DROPDOWN, 0, 0, 100, 200, parent,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kCombo)), nullptr, nullptr);
    }
    void TearDown() override {
        // The window goes before the fakes are taken away. Destroying the parent destroys the
        // combo box too.
        DestroyWindow(parent);
        FieldDialogs::TearDown();
    }
    std::vector<std::string> Items() {
        std::vector<std::string> items;
        int n = static_cast<int>(SendDlgItemMessageA(parent, kCombo, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            char text[128] = {};
            SendDlgItemMessageA(parent, kCombo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
            items.push_back(text);
        }
        return items;
    }
    std::string Selected() {
        int at = static_cast<int>(SendDlgItemMessageA(parent, kCombo, CB_GETCURSEL, 0, 0));
        char text[128] = {};
        // Without a selection the index is negative and the result is an empty string.
        if (at >= 0) SendDlgItemMessageA(parent, kCombo, CB_GETLBTEXT, at, reinterpret_cast<LPARAM>(text));
        return text;
    }
    static constexpr int kCombo = 1200;
    HWND parent = nullptr;
};

TEST_F(SourceList, FieldNamesFormulasOrServerColumns) {
    AddText("PRICE");
    AddText("Qty");
    // One named formula, from the settings file's own section.
    std::string ini = tgtest::TempDir("source_list") + "\\label.ini";
    WritePrivateProfileStringA("Formula", "TOTAL", "PRICE*Qty", ini.c_str());
    tg::FormulaFilesLoad(ini);
    FakeFieldDialogs& h = fakes;
    int linkAsked = 0;
    // The names come one call at a time: a nonzero first starts again at the top, and 0 says that
    // no more follow. The counter is static because it has to last from one call to the next.
    h.getServerName = [&](int first, int link, char* out) {
        static int n;
        if (first) n = 0;
        linkAsked = link;
        const char* cols[] = {"ARTICLE", "EAN"};
        if (n >= 2) return 0;
        std::strcpy(out, cols[n++]);
        return 1;
    };
    // The quote marker lists the fields and then the formulas, with a dollar sign before their
    // names. The current name is found in any case of its letters, so qty selects Qty.
    tg::FillSourceNameList(parent, kCombo, '"', "qty", 0);
    EXPECT_EQ(Items(), (std::vector<std::string>{"PRICE", "Qty", "$TOTAL"}));
    EXPECT_EQ(Selected(), "Qty");
    // Called this way the list leaves the formula out and ends with two quoted literals, a line
    // break and a blank.
    tg::FillSourceNameListEx(parent, kCombo, '"', "", 0, 50, 1);
    EXPECT_EQ(Items(), (std::vector<std::string>{"PRICE", "Qty", "\"\\r\\n\"", "\" \""}));
    // This marker takes the names from the server instead, and the last argument has to reach it
    // as the link number.
    tg::FillSourceNameList(parent, kCombo, '#', "ean", 3);
    EXPECT_EQ(Items(), (std::vector<std::string>{"ARTICLE", "EAN"}));
    EXPECT_EQ(Selected(), "EAN");
    EXPECT_EQ(linkAsked, 3);
    tg::FillSourceNameList(parent, kCombo, '!', "", 0);
    EXPECT_EQ(Items().size(), 2u);  // other markers leave the list alone
    // The formulas are loaded for the whole program, so they are released here and don't reach
    // later tests.
    tg::FormulaFilesFree();
}

TEST_F(FieldDialogs, TextChangesTravelToAnotherTextField) {
    tg::KindData a = Named("SRC");
    a.text.heightSize = 100;
    a.text.widthSize = 50;
    a.text.flags = 0x80;
    std::strcpy(a.text.value, "src");
    int src = Add(tg::kKindText, a);
    tg::KindData b = Named("DST");
    b.text.heightSize = 70;
    b.text.widthSize = 30;
    b.text.flags = 0x40;
    std::strcpy(b.text.value, "dst");
    int dst = Add(tg::kKindText, b);
    // The source record is copied before it is edited. The comparison of this copy with the table
    // shows which attributes changed.
    tg::FieldRecord old = At(src);
    {
        tg::FieldRecord* t = tg::FieldTableLock(tg::Model().table);
        t[src].kd.text.heightSize = 120;  // changed
        t[src].kd.text.flags = 0x81;      // inverse switched on
        t[src].noPrint = 1;
        std::strcpy(t[src].fontName, "Arial");
        tg::FieldTableUnlock(tg::Model().table);
    }
    std::string appliedText;
    int appliedNoPrint = -1;
    // This fake writes the working block back to the table, because the checks below read the
    // target field from there.
    fakes.applyTextFieldToLabel = [&](int index, const char* text, tg::KindData& kd, int,
                                                  std::uint8_t noPrint, RECT*, const char* face) {
        appliedText = text;
        appliedNoPrint = noPrint;
        EXPECT_STREQ(face, "Arial");
        tg::FieldRecord* t = tg::FieldTableLock(tg::Model().table);
        t[index].kd = kd;
        tg::FieldTableUnlock(tg::Model().table);
        return index;
    };
    // Only what changed in the source travels: the height goes to 120, the width of 30 stays, and
    // the target keeps its own text.
    tg::ApplyTextChanges(dst, src, old);
    tg::FieldRecord r = At(dst);
    EXPECT_EQ(appliedText, "dst");
    EXPECT_EQ(appliedNoPrint, 1);
    EXPECT_EQ(r.kd.text.heightSize, 120);
    EXPECT_EQ(r.kd.text.widthSize, 30);     // unchanged in the source: kept
    // The target's 0x40 is kept and the source's low bit is added, which gives 0x41. The source's
    // own 0x80 doesn't travel.
    EXPECT_EQ(r.kd.text.flags, 0x41);       // own top bits, the source's low bits
    EXPECT_STREQ(r.fontName, "Arial");
    EXPECT_EQ(r.overrideFlags & 1, 1);      // Windows font: the override is set
}

TEST_F(FieldDialogs, DoubleByteFontRefusesLowerCaseMultiText) {
    // The capability bit and the answer to query 9 together make the driver report a double-byte
    // font.
    print.caps = 0x20u;
    print.query = [](void*, int code) { return code == 9 ? 1 : 0; };
    tg::KindData src = Named("S");
    int s = Add(tg::kKindMultiText, src, 0, 0, 10, 10, Block("x"));
    int d = Add(tg::kKindMultiText, Named("D"), 0, 0, 10, 10, Block("lower case"));
    tg::FieldRecord old = At(s);
    {
        tg::FieldRecord* t = tg::FieldTableLock(tg::Model().table);
        t[s].kd.multi.fontNumber = 5;
        tg::FieldTableUnlock(tg::Model().table);
    }
    tg::ApplyTextChanges(d, s, old);
    // The lower-case text makes the change fail as a whole: one message is shown, and the target
    // keeps font number 0.
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0], std::make_pair(2, 24));
    EXPECT_EQ(At(d).kd.multi.fontNumber, 0);
}

TEST_F(FieldDialogs, BarcodeSizeSteps) {
    fakes.barAllowsOddWidth = [](int, int) { return 0; };
    // Sizes up to 6 are enabled, and the fake above forbids odd widths, so both limits can take
    // part in the steps.
    fakes.barcodeSizeEnabled = [](int s) { return s <= 6; };
    tg::KindData bar{};
    EXPECT_EQ(tg::NextEnabledSizeStep(bar, 3, 1), 4);
    // Above 9 no size is enabled, so the step ends on the largest enabled one although the
    // direction was up.
    EXPECT_EQ(tg::NextEnabledSizeStep(bar, 9, 1), 6);
    bar.barcode.asBitmap = 1;
    // For a symbol drawn as a bitmap the step goes from 9 to 8, a size the fake doesn't enable, so
    // that limit isn't applied here.
    EXPECT_EQ(tg::NextEnabledSizeStep(bar, 9, -1), 8);
}

}  // namespace

// A database source is taken at once while a link opens; without one the
// operator is asked (message 65 under caption 66) and No keeps it from
// being taken.
TEST_F(FieldDialogs, ADatabaseSourceWithoutAServerIsTakenOnlyWhenTheOperatorSaysSo) {
    // The first row answers No and is still taken, which shows that the operator isn't asked once
    // a link opens.
    struct Case {
        int openable;
        int answer;
        bool taken;
        bool asked;
    } cases[] = {{1, IDNO, true, false}, {0, IDYES, true, true}, {0, IDNO, false, true}};
    for (const Case& c : cases) {
        // The trace number tells the rows apart in a failure: 10, 1 and 0.
        SCOPED_TRACE(c.openable * 10 + (c.answer == IDYES));
        // The count has to start at 0 in each row, because the fake compares it with openableLinks
        // to decide whether the link opens.
        fakes.linkOpens = 0;
        fakes.openableLinks = c.openable;
        fakes.answer = c.answer;
        rec.messages.clear();
        EXPECT_EQ(tg::ConfirmDatabaseSource(nullptr), c.taken);
        // One attempt is made in each row, so a Yes takes the source without trying the link
        // again.
        EXPECT_EQ(fakes.linkOpens, 1);
        ASSERT_EQ(rec.messages.size(), c.asked ? 1u : 0u);
        // The flags are looked at only when a question was asked, since otherwise they would be
        // left over from an earlier row.
        if (c.asked) {
            EXPECT_EQ(rec.messages[0], std::make_pair(65, 66));
            EXPECT_EQ(fakes.askedFlags, static_cast<UINT>(MB_YESNO | MB_ICONEXCLAMATION));
        }
    }
}
