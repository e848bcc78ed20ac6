// Growth and shrinking of the field table and ownership of field objects.
#include "model_fixture.h"

namespace {

using tgtest_model::ModelTest;

class FieldTable : public ModelTest {};

HBITMAP SmallBitmap() { return CreateBitmap(8, 8, 1, 1, nullptr); }

TEST_F(FieldTable, FreeLastSlotIsReusedMiddleSlotIsNot) {
    AddText("A");
    AddText("B");
    AddText("C");
    tg::DeleteField(1);
    EXPECT_EQ(tg::Model().slotCount, 3);
    EXPECT_EQ(tg::GetFieldKind(1), -1);
    EXPECT_EQ(AddText("D"), 3);  // the free middle slot stays free
    EXPECT_EQ(tg::Model().slotCount, 4);
    ASSERT_EQ(tg::Undo(), 1);    // frees slot 3 without shrinking
    EXPECT_EQ(tg::Model().slotCount, 4);
    EXPECT_EQ(tg::GetFieldKind(3), -1);
    EXPECT_EQ(AddText("E"), 3);
    EXPECT_EQ(tg::Model().slotCount, 4);
    EXPECT_STREQ(At(3).kd.common.name, "E");
}

TEST_F(FieldTable, DeletingLastShrinksOnlyFieldFreesTable) {
    AddText("A");
    AddText("B");
    tg::DeleteField(1);
    EXPECT_EQ(tg::Model().slotCount, 1);
    tg::DeleteField(0);
    EXPECT_EQ(tg::Model().slotCount, 0);
    EXPECT_EQ(tg::Model().table, nullptr);
    EXPECT_EQ(AddText("C"), 0);
    EXPECT_EQ(tg::Model().slotCount, 1);
}

TEST_F(FieldTable, DeleteWithoutFieldsDoesNothing) {
    tg::DeleteField(0);
    tg::DeleteField(-1);
    EXPECT_EQ(tg::Model().slotCount, 0);
    EXPECT_FALSE(tg::Model().labelChanged);
}

TEST_F(FieldTable, DeleteAllFreesEveryOwnedObject) {
    tg::KindData kd = Named("PIC");
    HBITMAP main = SmallBitmap(), second = SmallBitmap(), cached = SmallBitmap();
    LOGPALETTE pal{0x300, 1, {{1, 2, 3, 0}}};
    HPALETTE palette = CreatePalette(&pal);
    kd.picture.mapModeOrBitmap2 = tg::HandleToSlot(second);
    kd.picture.paletteValid = 1;
    kd.picture.palette = tg::HandleToSlot(palette);
    kd.picture.marker = '#';
    tg::SetFieldSourceName(tg::kKindBitmap, kd, "a column name that is long", 0);
    int pic = Add(tg::kKindBitmap, kd, 0, 0, 50, 50, tg::HandleToSlot(main), tg::FreeAngleWord(30));
    {
        tg::FieldRecord* t = tg::FieldTableLock(tg::Model().table);
        t[pic].cachedBitmap = tg::HandleToSlot(cached);
        tg::FieldTableUnlock(tg::Model().table);
    }
    tg::KindData multi = Named("M");
    multi.multi.marker = '"';
    std::uint32_t expression = Block("A+B");
    std::memcpy(multi.raw + offsetof(tg::MultiTextKindData, expression), &expression, 4);
    Add(tg::kKindMultiText, multi, 0, 0, 10, 10, Block("line one"));
    tg::KindData stripe = Named("S");
    tg::StoreLongValueRef(stripe.stripe.track2, Block("track two text"));
    Add(tg::kKindMagstripe, stripe, 0, 0, 10, 10, Block("data"));

    tg::DeleteField(-1);
    for (HGDIOBJ h : {HGDIOBJ(main), HGDIOBJ(second), HGDIOBJ(cached), HGDIOBJ(palette)})
        EXPECT_EQ(GetObjectType(h), 0u) << "drawing object still alive";
    tg::UndoClear();  // and the undo copies
    EXPECT_EQ(tg::UndoCopyCount(), 0u);
    EXPECT_EQ(tg::LiveKeyCount(), baseKeys);
}

TEST_F(FieldTable, DeletingOneFieldFreesItsObjectsOnce) {
    tg::KindData kd = Named("T");
    kd.text.marker = '"';
    tg::SetFieldSourceName(tg::kKindText, kd, "SOURCE+NAME+LONG", 0);
    tg::StoreLongValueRef(kd.text.value, Block("a value longer than its slot"));
    Add(tg::kKindText, kd);
    AddText("KEEP");
    tg::DeleteField(0);
    tg::UndoClear();
    EXPECT_EQ(tg::LiveKeyCount(), baseKeys);
}

TEST_F(FieldTable, CopiesLeavingTheTableOwnNothing) {
    tg::KindData kd = Named("T");
    kd.text.marker = '#';
    tg::SetFieldSourceName(tg::kKindText, kd, "COLUMN_NAME_12", 0);
    tg::StoreLongValueRef(kd.text.value, Block("long value"));
    std::strcpy(kd.text.mask, "XXXX");
    Add(tg::kKindText, kd);
    tg::KindData sym = Named("Q");
    std::strcpy(sym.qr.source, "SHORT");
    Add(tg::kKindQrCode, sym);

    std::vector<tg::FieldRecord> copies = tg::TableCopy();
    for (auto& c : copies) tg::DropLongValueRefs(c);
    EXPECT_FALSE(tg::HoldsLongValueRef(copies[0].kd.text.sourceHead));
    EXPECT_FALSE(tg::HoldsLongValueRef(copies[0].kd.text.value));
    EXPECT_STREQ(copies[0].kd.text.mask, "XXXX");  // plain text stays
    EXPECT_STREQ(copies[1].kd.qr.source, "SHORT");
    copies[0].longData = 0;
    for (auto& c : copies) tg::FreeFieldData(c);  // frees nothing of the table's

    EXPECT_EQ(Text(tg::LongValueKey(At(0).kd.text.value)), "long value");
    char name[101];
    tg::GetFieldSourceName(tg::kKindText, At(0).kd, name);
    EXPECT_STREQ(name, "COLUMN_NAME_12");
}

// Records built from outside bytes: words that would name a live block or
// object are cleared, so freeing such a record frees nothing of the table's.
TEST_F(FieldTable, ForeignRecordsNameNoBlockOrObject) {
    std::uint32_t live = Block("the open label's block");
    tg::KindData kd = Named("T");
    tg::StoreLongValueRef(kd.text.value, live);
    int keep = Add(tg::kKindText, kd);
    struct Case {
        int kind;
        std::vector<std::size_t> refs, words;  // KindData offsets
    } cases[] = {
        {tg::kKindText, {181, 93, 15}, {}},
        {tg::kKindBarcode, {189, 93, 15}, {}},
        {tg::kKindBitmap, {113}, {15, 125}},
        {tg::kKindMultiText, {40}, {98}},
        {tg::kKindPdf417, {21}, {87}},
        {tg::kKindDataMatrix, {21}, {83}},
        {tg::kKindCodablock, {21}, {92}},
        {tg::kKindQrCode, {21}, {88}},
        {tg::kKindMaxiCode, {22, 47, 72, 97}, {}},
        {tg::kKindMagstripe, {30, 71, 96}, {}},
        {tg::kKindRfid, {21}, {}},
        {tg::kKindCounterText, {93, 15}, {}},
        {tg::kKindCounterBarcode, {93, 15}, {}},
    };
    for (const Case& c : cases) {
        tg::FieldRecord rec{};
        rec.inUse = 1;
        rec.kind = static_cast<std::uint16_t>(c.kind);
        rec.longData = rec.cachedBitmap = rec.entryWindow = live;
        rec.rotation = tg::FreeAngleWord(10);
        rec.undoKeys[0] = rec.undoKeys[3] = live;
        for (std::size_t at : c.refs) tg::StoreLongValueRef(rec.kd.raw + at, live);
        for (std::size_t at : c.words) std::memcpy(rec.kd.raw + at, &live, 4);
        if (c.kind == tg::kKindBitmap) rec.kd.picture.paletteValid = 1;
        // A counter's head holds its parameters, whatever they look like.
        const std::uint8_t params[8] = {0x78, 0x56, 0x34, 0x12, 3, 0, 54, 0};
        if (c.kind == tg::kKindCounterText) std::memcpy(rec.kd.raw + 181, params, 8);
        tg::ClearForeignHandles(rec);
        const std::string what = std::to_string(c.kind);
        EXPECT_EQ(rec.longData | rec.cachedBitmap | rec.entryWindow, 0u) << what;
        for (std::uint32_t k : rec.undoKeys) EXPECT_EQ(k, 0u) << what;
        for (std::size_t at : c.refs) {
            EXPECT_FALSE(tg::HoldsLongValueRef(rec.kd.raw + at)) << what << " at " << at;
            std::uint32_t magic;
            std::memcpy(&magic, rec.kd.raw + at, 4);
            EXPECT_EQ(magic, tg::kLongValueMagic) << "the text stays: " << what;
        }
        for (std::size_t at : c.words) {
            std::uint32_t word;
            std::memcpy(&word, rec.kd.raw + at, 4);
            EXPECT_EQ(word, 0u) << what << " at " << at;
        }
        if (c.kind == tg::kKindCounterText) {
            EXPECT_EQ(std::memcmp(rec.kd.raw + 181, params, 8), 0);
        }
        tg::FreeFieldData(rec);
    }
    EXPECT_EQ(Text(tg::LongValueKey(At(keep).kd.text.value)), "the open label's block");
}

TEST_F(FieldTable, TinyRectanglesGetOneUnit) {
    int i = Add(tg::kKindRectangle, Named(""), 50, 60, 40, 60);
    tg::FieldRecord r = At(i);
    EXPECT_EQ(r.right, 51);
    EXPECT_EQ(r.bottom, 61);
}

TEST_F(FieldTable, BackPageByLeftEdgeWhenBothPagesShown) {
    tg::ModelState& m = tg::Model();
    m.frontShown = m.backShown = true;
    m.secondPageOffset = 600;
    int back = AddText("B", 600);
    int front = AddText("F", 599);
    EXPECT_EQ(tg::GetFieldFlags(back) & tg::kFlagBackPage, tg::kFlagBackPage);
    EXPECT_EQ(tg::GetFieldFlags(front) & tg::kFlagBackPage, 0);
    m.frontShown = false;
    EXPECT_EQ(tg::GetFieldFlags(AddText("O", 0)) & tg::kFlagBackPage, tg::kFlagBackPage);
}

TEST_F(FieldTable, MulDiv64) {
    EXPECT_EQ(tg::MulDiv64(100000, 100000, 1000), 10000000);  // the product needs 64 bits
    EXPECT_EQ(tg::MulDiv64(7, 9, 0), 0);
    EXPECT_EQ(tg::MulDiv64(-7, 1, 2), -3);
    EXPECT_EQ(tg::MulDiv64(INT32_MAX, 4, 2), INT32_MAX);
}

TEST_F(FieldTable, AccessorsAnswerNoneForFreeAndOutsideSlots) {
    tg::KindData bar = Named("CB");
    bar.barcode.textAlignment = 2;
    bar.barcode.flags = 0x10;
    int cb = Add(tg::kKindCounterBarcode, bar);
    int b = Add(tg::kKindBarcode, bar);
    tg::KindData pic = Named("P");
    pic.picture.flags2 = 0xFF;
    int p = Add(tg::kKindPicture, pic);
    tg::KindData txt = Named("T");
    txt.text.alignment = 1563;
    txt.text.fontNumber = 4;
    txt.text.attributes = 0x02;
    int t = Add(tg::kKindText, txt);
    EXPECT_EQ(tg::GetFieldAlignment(cb), -1);
    EXPECT_EQ(tg::GetFieldAlignment(b), 2);
    EXPECT_EQ(tg::GetFieldAlignment(t), 1563);
    EXPECT_EQ(tg::GetFieldFontNumber(t), 4);
    EXPECT_EQ(tg::IsFieldLocked(p), 0);
    EXPECT_EQ(tg::IsFieldLocked(b), 0x10);
    EXPECT_EQ(tg::IsFieldLocked(t), 0x02);
    EXPECT_EQ(tg::GetFieldKind(99), -1);
    EXPECT_EQ(tg::GetFieldKind(-1), -1);
    tg::DeleteField(cb);
    EXPECT_EQ(tg::GetFieldKind(cb), -1);
    EXPECT_EQ(tg::GetFieldFlags(cb), 0);
    EXPECT_EQ(tg::GetFieldFontNumber(cb), -1);
}

TEST_F(FieldTable, EnumFieldNamesReportsNamedTextsBarcodesCountersAndCodablock) {
    AddText("ONE");
    Add(tg::kKindMultiText, Named("MULTI"));
    Add(tg::kKindCodablock, Named("CODA"));
    AddText("");
    Add(tg::kKindCounterBarcode, Named("COUNT"));
    std::vector<std::string> names;
    char name[14];
    for (int more = tg::EnumFieldNames(1, name); more; more = tg::EnumFieldNames(0, name)) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"ONE", "CODA", "COUNT"}));
}

}  // namespace
