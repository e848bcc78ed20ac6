// Source names, source expressions, lookup by name and remote field data.
#include "model_fixture.h"

namespace {

using tgtest_model::ModelTest;

class FieldContent : public ModelTest {};

struct SourceCase {
    int kind;
    const char* name;
    int longFlag;
    bool asRef;
    const char* head;  // expected head bytes when stored in place
};

std::size_t HeadOffset(int kind) {
    switch (kind) {
    case tg::kKindText: return offsetof(tg::TextKindData, sourceHead);
    case tg::kKindBarcode: return offsetof(tg::BarcodeKindData, sourceHead);
    case tg::kKindBitmap: return offsetof(tg::PictureKindData, sourceHead);
    case tg::kKindMultiText: return offsetof(tg::MultiTextKindData, sourceHead);
    default: return 21;
    }
}

void SetMarker(int kind, tg::KindData& kd, char marker) {
    switch (kind) {
    case tg::kKindText: kd.text.marker = marker; break;
    case tg::kKindBarcode: kd.barcode.marker = marker; break;
    case tg::kKindBitmap: kd.picture.marker = static_cast<std::uint8_t>(marker); break;
    case tg::kKindMultiText: kd.multi.marker = marker; break;
    case tg::kKindRfid: kd.rfid.marker = static_cast<std::uint8_t>(marker); break;
    default: kd.raw[15] = static_cast<std::uint8_t>(marker); break;
    }
}

TEST_F(FieldContent, SourceNamesGoToHeadContinuationOrBlock) {
    const SourceCase cases[] = {
        {tg::kKindText, "NINE_CHRS", 0, false, "NINE_CHRS"},
        {tg::kKindText, "TEN_CHARSX", 0, true, nullptr},
        {tg::kKindText, "FIFTEEN_CHARS_X", 1, false, "FIFTEEN_CH"},
        {tg::kKindBarcode, "FIFTEEN_CHARS_X", 1, false, "FIFTEEN_CH"},
        {tg::kKindBitmap, "TWENTY_FOUR_CHARACTERS_", 1, false, "TWENTY_FOUR"},
        {tg::kKindMultiText, "A_25_CHARACTER_LONG_NAME_", 1, true, nullptr},
        {tg::kKindQrCode, "TWENTY_FOUR_CHARACTERS__", 1, false, "TWENTY_FOUR_CHARACTERS__"},
        {tg::kKindRfid, "TEN_CHARSX", 0, true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " kind " + std::to_string(c.kind));
        tg::KindData kd{};
        SetMarker(c.kind, kd, '#');
        tg::SetFieldSourceName(c.kind, kd, c.name, c.longFlag);
        const std::uint8_t* head = kd.raw + HeadOffset(c.kind);
        EXPECT_EQ(tg::HoldsLongValueRef(head), c.asRef);
        if (c.head) {
            EXPECT_EQ(std::memcmp(head, c.head, std::strlen(c.head)), 0);
        }
        char out[101];
        EXPECT_EQ(tg::GetFieldSourceName(c.kind, kd, out), static_cast<int>(std::strlen(c.name)));
        EXPECT_STREQ(out, c.name);
        tg::SetFieldSourceName(c.kind, kd, "", 0);  // releases a block
        EXPECT_EQ(tg::GetFieldSourceName(c.kind, kd, out), 0);
    }
    tg::KindData kd{};
    kd.text.marker = '#';
    tg::SetFieldSourceName(tg::kKindText, kd, "FIFTEEN_CHARS_X", 1);
    EXPECT_EQ(kd.raw[181 + 9], 'H');  // no NUL in the head
    EXPECT_STREQ(reinterpret_cast<const char*>(kd.raw + 49), "ARS_X");
}

TEST_F(FieldContent, MarkerDecidesWhetherASourceNameExists) {
    tg::KindData kd{};
    std::strcpy(kd.text.sourceHead, "COL");
    for (char marker : {' ', '!'}) {
        kd.text.marker = marker;
        char out[101] = "x";
        EXPECT_EQ(tg::GetFieldSourceName(tg::kKindText, kd, out), 0);
        EXPECT_STREQ(out, "");
    }
    tg::KindData counter{};
    std::strcpy(counter.common.name, "&FEEDER");
    counter.text.marker = '"';
    char out[101];
    tg::GetFieldSourceName(tg::kKindCounterText, counter, out);
    EXPECT_STREQ(out, "FEEDER");
    tg::KindData fake{};
    std::strcpy(fake.common.name, "__DBFAKE__");
    tg::GetFieldSourceName(tg::kKindPicture, fake, out);
    EXPECT_STREQ(out, "__DBFAKE__");
}

TEST_F(FieldContent, SourceExpressionParts) {
    struct Case {
        const char* source;
        const char* expression;
        int decimals;
        int point;
    } cases[] = {{"A+B:2:0", "A+B", 2, 0}, {"A+B:2", "A+B", 2, 1}, {"A+B", "A+B", 0, 1}, {"A:3:x", "A", 3, 1}};
    for (const auto& c : cases) {
        char expr[64];
        int decimals = -1;
        tg::GetSourceExpression(c.source, expr);
        tg::GetSourceDecimals(c.source, &decimals);
        EXPECT_STREQ(expr, c.expression) << c.source;
        EXPECT_EQ(decimals, c.decimals) << c.source;
        EXPECT_EQ(tg::IsSourceDecimalPointOn(c.source), c.point) << c.source;
    }
}

TEST_F(FieldContent, StripLeadingZeros) {
    tg::Model().hooks.scanNumberFormat = [](const char*, char& d, char& t) { d = ',', t = '.'; };
    struct Case {
        const char* in;
        const char* format;
        const char* out;
    } cases[] = {{"000", "", "0"},     {"0012", "", "12"},       {"0.012", "#.##0", "12"},
                 {"00,5", "#,#", "0,5"}, {"0.000", "#.###", "0"}, {"120", "", "120"}};
    for (const auto& c : cases) {
        char text[32];
        std::strcpy(text, c.in);
        tg::StripLeadingZeros(text, c.format);
        EXPECT_STREQ(text, c.out) << c.in << " " << c.format;
    }
    EXPECT_EQ(tg::HasFormatChars("AB|C"), 1);
    EXPECT_EQ(tg::HasFormatChars("ABC"), 0);
}

TEST_F(FieldContent, FindFieldByNameIgnoresCaseAndOverlongNames) {
    AddText("First");
    AddText("Thirteen_Char");
    EXPECT_EQ(tg::FindFieldByName("FIRST"), 0);
    EXPECT_EQ(tg::FindFieldByName("thirteen_char"), 1);
    EXPECT_EQ(tg::FindFieldByName("Thirteen_Chars"), -1);
    EXPECT_EQ(tg::FindFieldByName("none"), -1);
    EXPECT_EQ(tg::FindFieldByName(""), -1);
    tg::DeleteField(0);
    EXPECT_EQ(tg::FindFieldByName("First"), -1);
}

TEST_F(FieldContent, PokeUnknownNameChangesNothing) {
    AddText("A");
    tg::UndoClear();
    EXPECT_EQ(tg::SetFieldDataByName("B", "x"), 0);
    EXPECT_EQ(tg::CanUndo(), 0);
}

TEST_F(FieldContent, PokeTextMaskFollowsTheValue) {
    tg::KindData kd = Named("T");
    std::strcpy(kd.text.mask, "XXXX");
    std::strcpy(kd.text.value, "ABCD");
    Add(tg::kKindText, kd);
    int measured = 0;
    tg::Model().hooks.applyTextFieldToLabel = [&](int index, const char*, tg::KindData&, int, std::uint8_t, RECT*,
                                                  const char*) {
        ++measured;
        return index;
    };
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
    std::string longValue(90, '7');
    ASSERT_EQ(tg::SetFieldDataByName("T", longValue.c_str()), 1);
    EXPECT_EQ(std::strlen(At(0).kd.text.value), 77u);
    EXPECT_EQ(std::strlen(At(0).kd.text.mask), 77u);
    EXPECT_EQ(tg::Undo(), 1);
    EXPECT_STREQ(At(0).kd.text.value, "12");
}

TEST_F(FieldContent, PokeFixedSizeTextKeepsRectangleAndMask) {
    tg::KindData kd = Named("F");
    kd.text.flags = 0x04;
    std::strcpy(kd.text.mask, "XXXX");
    Add(tg::kKindText, kd);
    bool measured = false;
    tg::Model().hooks.applyTextFieldToLabel = [&](int i, const char*, tg::KindData&, int, std::uint8_t, RECT*,
                                                  const char*) {
        measured = true;
        return i;
    };
    ASSERT_EQ(tg::SetFieldDataByName("F", "123456"), 1);
    EXPECT_FALSE(measured);
    EXPECT_STREQ(At(0).kd.text.mask, "XXXX");
    EXPECT_STREQ(At(0).kd.text.value, "123456");
}

TEST_F(FieldContent, PokeBlockKindsReplaceTheirData) {
    std::uint32_t old = Block("old");
    Add(tg::kKindDataMatrix, Named("DM"), 0, 0, 10, 10, old);
    ASSERT_EQ(tg::SetFieldDataByName("DM", "NEW DATA"), 1);
    EXPECT_EQ(Text(At(0).longData), "NEW DATA");
    ASSERT_EQ(tg::SetFieldDataByName("DM", ""), 1);
    EXPECT_EQ(Text(At(0).longData), " ");
    EXPECT_EQ(tg::SetFieldDataByName("DM", nullptr), 0);
    Add(tg::kKindCircle, Named("C"));
    EXPECT_EQ(tg::SetFieldDataByName("C", "x"), 0);
}

TEST_F(FieldContent, PokeBarcodeRebuildsWhenTheSizeChanges) {
    tg::KindData kd = Named("BC");
    std::strcpy(kd.barcode.value, "123");
    kd.barcode.barType = 101;
    Add(tg::kKindBarcode, kd);
    std::vector<std::string> built;
    tg::ModelHooks& h = tg::Model().hooks;
    h.barcodeContentChangesSize = [](const tg::KindData&, const char* oldValue, const char* newValue, int) {
        return std::strlen(oldValue) != std::strlen(newValue) ? 1 : 0;
    };
    h.buildBarcodeField = [&](int, const char* content, tg::KindData& w, int, std::uint8_t, RECT*) {
        EXPECT_EQ(w.barcode.barType, 101);  // the field's attributes in the working block
        built.push_back(content);
    };
    ASSERT_EQ(tg::SetFieldDataByName("BC", "456"), 1);
    ASSERT_EQ(tg::SetFieldDataByName("BC", "4567"), 1);
    EXPECT_EQ(built, (std::vector<std::string>{"4567"}));
    EXPECT_STREQ(At(0).kd.barcode.value, "4567");
}

class PicturePoke : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        tg::ModelState& m = tg::Model();
        m.graphicDirectory = "C:\\pics";
        m.labelDirectory = "C:\\labels\\";
        m.hooks.loadFieldPicture = [this](const char* path, int, int) {
            rec.picturePaths.push_back(path);
            return CreateBitmap(4, 4, 1, 1, nullptr);
        };
        m.hooks.rotateFieldBitmap = [this](int) { ++rec.rotations; };
        Add(tg::kKindBitmap, Named("PIC"), 0, 0, 10, 10, tg::HandleToSlot(CreateBitmap(2, 2, 1, 1, nullptr)));
    }
};

TEST_F(PicturePoke, NameAndQuarterTurns) {
    ASSERT_EQ(tg::SetFieldDataByName("PIC", "LOGO 180"), 1);
    ASSERT_EQ(rec.picturePaths.size(), 1u);
    EXPECT_EQ(rec.picturePaths[0], "C:\\pics\\LOGO.BMP");
    EXPECT_EQ(rec.rotations, 2);
    EXPECT_STREQ(At(0).kd.picture.fileName, "LOGO.BMP");
    ASSERT_EQ(tg::SetFieldDataByName("PIC", "sub\\LOGO.PCX 45"), 1);
    EXPECT_EQ(rec.picturePaths.back(), "C:\\pics\\sub\\LOGO.PCX");
    EXPECT_EQ(rec.rotations, 2);  // 45 degrees: no turn
    EXPECT_STREQ(At(0).kd.picture.fileName, "LOGO.PCX");
    ASSERT_EQ(tg::SetFieldDataByName("PIC", "C:\\labels\\art\\x.bmp 450"), 1);
    EXPECT_EQ(rec.rotations, 3);
}

TEST_F(PicturePoke, PathsLeavingTheDirectoriesAreRefused) {
    for (const char* value : {"..\\secret.bmp", "sub\\..\\..\\x.bmp", "D:\\other\\x.bmp", "\\\\server\\share\\x.bmp",
                              "\\windows\\x.bmp", "C:x.bmp", "C:\\pics2\\x.bmp"}) {
        EXPECT_EQ(tg::SetFieldDataByName("PIC", value), 0) << value;
    }
    EXPECT_TRUE(rec.picturePaths.empty());
    tg::Model().allowPicturePathsOutside = true;
    EXPECT_EQ(tg::SetFieldDataByName("PIC", "D:\\other\\x.bmp"), 1);
    EXPECT_EQ(rec.picturePaths.back(), "D:\\other\\x.bmp");
}

TEST_F(PicturePoke, FailedLoadKeepsTheOldBitmap) {
    std::uint32_t before = At(0).longData;
    tg::Model().hooks.loadFieldPicture = [](const char*, int, int) -> HBITMAP { return nullptr; };
    EXPECT_EQ(tg::SetFieldDataByName("PIC", "MISSING"), 0);
    EXPECT_EQ(At(0).longData, before);
    EXPECT_NE(GetObjectType(tg::SlotToHandle(before)), 0u);
}

TEST_F(FieldContent, LinkedValueText) {
    unsigned char slot[10] = {};
    char out[16] = "x";
    EXPECT_EQ(tg::GetLinkedValueText(out, slot, 15), 0);
    std::uint32_t key = Block("linked value text");
    tg::StoreLongValueRef(slot, key);
    ASSERT_EQ(tg::GetLinkedValueText(out, slot, 6), 1);
    EXPECT_STREQ(out, "linked");
    tg::FreeKeyedGlobal(key);
    EXPECT_EQ(tg::GetLinkedValueText(out, slot, 6), 0);  // a stale reference reads as none
}

class SourceList : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        parent = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
        CreateWindowExA(0, "COMBOBOX", "", WS_CHILD | CBS_DROPDOWN, 0, 0, 100, 200, parent,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kCombo)), nullptr, nullptr);
    }
    void TearDown() override {
        DestroyWindow(parent);
        ModelTest::TearDown();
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
        if (at >= 0) SendDlgItemMessageA(parent, kCombo, CB_GETLBTEXT, at, reinterpret_cast<LPARAM>(text));
        return text;
    }
    static constexpr int kCombo = 1200;
    HWND parent = nullptr;
};

TEST_F(SourceList, FieldNamesFormulasOrServerColumns) {
    AddText("PRICE");
    AddText("Qty");
    tg::ModelHooks& h = tg::Model().hooks;
    h.formulaEnumNames = [](std::vector<std::string>& names) { names = {"TOTAL"}; };
    int linkAsked = 0;
    h.getServerName = [&](int first, int link, char* out) {
        static int n;
        if (first) n = 0;
        linkAsked = link;
        const char* cols[] = {"ARTICLE", "EAN"};
        if (n >= 2) return 0;
        std::strcpy(out, cols[n++]);
        return 1;
    };
    tg::FillSourceNameList(parent, kCombo, '"', "qty", 0);
    EXPECT_EQ(Items(), (std::vector<std::string>{"PRICE", "Qty", "$TOTAL"}));
    EXPECT_EQ(Selected(), "Qty");
    tg::FillSourceNameListEx(parent, kCombo, '"', "", 0, 50, 1);
    EXPECT_EQ(Items(), (std::vector<std::string>{"PRICE", "Qty", "\"\\r\\n\"", "\" \""}));
    tg::FillSourceNameList(parent, kCombo, '#', "ean", 3);
    EXPECT_EQ(Items(), (std::vector<std::string>{"ARTICLE", "EAN"}));
    EXPECT_EQ(Selected(), "EAN");
    EXPECT_EQ(linkAsked, 3);
    tg::FillSourceNameList(parent, kCombo, '!', "", 0);
    EXPECT_EQ(Items().size(), 2u);  // other markers leave the list alone
}

TEST_F(FieldContent, WorkingBlockSourceBytes) {
    tg::SetWorkingSourceMarker(tg::kKindBitmap, '#');
    EXPECT_EQ(tg::WorkingBlock(tg::kKindBitmap).raw[43], '#');
    EXPECT_EQ(tg::WorkingBlock(tg::kKindBitmap).raw[44], 0);
    EXPECT_EQ(tg::GetWorkingSourceMarker(tg::kKindBitmap), '#');
    EXPECT_EQ(tg::GetWorkingSourceMarker(tg::kKindCircle), ' ');
    tg::SetWorkingDbColumn(tg::kKindBarcode, 3);
    EXPECT_EQ(tg::WorkingBlock(tg::kKindBarcode).raw[207], 3);
    int len = 0;
    char* mask = tg::GetWorkingMask(tg::kKindCounterBarcode, &len);
    EXPECT_EQ(len, 78);
    EXPECT_EQ(mask, reinterpret_cast<char*>(tg::WorkingBlock(tg::kKindBarcode).raw + 15));
    tg::GetWorkingMask(tg::kKindLine, &len);
    EXPECT_EQ(len, 19);
    tg::WorkingBlock(tg::kKindText).text.marker = '#';
    tg::SetFieldSourceName(tg::kKindText, tg::WorkingBlock(tg::kKindText), "COLUMN", 0);
    EXPECT_STREQ(tg::GetWorkingSourceName(tg::kKindText), "COLUMN");
    EXPECT_STREQ(tg::GetWorkingSourceName(tg::kKindCircle), "");
}

}  // namespace
