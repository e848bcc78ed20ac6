// Undo and redo steps, restored objects and the undo handle table.
#include "model_fixture.h"

namespace {

using tgtest_model::ModelTest;

class UndoRedo : public ModelTest {};

void MoveBy(int index, int dx) {
    tg::FieldRecord* t = tg::FieldTableLock(tg::Model().table);
    t[index].left += dx;
    t[index].right += dx;
    tg::FieldTableUnlock(tg::Model().table);
}

TEST_F(UndoRedo, NestedLocksRecordOneStep) {
    AddText("A");
    AddText("B");
    tg::UndoClear();
    HGLOBAL table = tg::Model().table;
    const int before = tg::Model().undo.undo.stepCounter;
    tg::FieldTableLock(table);
    MoveBy(0, 5);  // its own lock nests inside
    tg::FieldRecord* t = tg::FieldTableLock(table);
    t[1].top += 7;
    tg::FieldTableUnlock(table);
    tg::FieldTableUnlock(table);
    EXPECT_EQ(tg::Model().undo.undo.stepCounter, before + 1);
    ASSERT_EQ(tg::Undo(), 1);
    EXPECT_EQ(At(0).left, 10);
    EXPECT_EQ(At(1).top, 10);
    EXPECT_EQ(tg::CanUndo(), 0);
    ASSERT_EQ(tg::Redo(), 1);
    EXPECT_EQ(At(0).left, 15);
    EXPECT_EQ(At(1).top, 17);
}

TEST_F(UndoRedo, UndoOfAddFreesSlotRedoBringsItBack) {
    AddText("A");
    int b = AddText("B");
    ASSERT_EQ(tg::Undo(), 1);
    EXPECT_EQ(tg::GetFieldKind(b), -1);
    EXPECT_EQ(tg::Model().slotCount, 2);
    EXPECT_EQ(tg::CanRedo(), 1);
    ASSERT_EQ(tg::Redo(), 1);
    EXPECT_EQ(tg::GetFieldKind(b), tg::kKindText);
    EXPECT_STREQ(At(b).kd.common.name, "B");
}

TEST_F(UndoRedo, DeletedLastFieldIsRecreatedAtTheEnd) {
    AddText("A");
    AddText("B");
    tg::DeleteField(1);
    EXPECT_EQ(tg::Model().slotCount, 1);
    ASSERT_EQ(tg::Undo(), 1);
    EXPECT_EQ(tg::Model().slotCount, 2);
    EXPECT_STREQ(At(1).kd.common.name, "B");
    ASSERT_EQ(tg::Redo(), 1);  // deletes it again
    EXPECT_EQ(tg::GetFieldKind(1), -1);
    tg::DeleteField(0);
    tg::DeleteField(-1);
    ASSERT_EQ(tg::Undo(), 1);
    EXPECT_STREQ(At(0).kd.common.name, "A");
}

TEST_F(UndoRedo, StepThatChangedAndShrankTheTableComesBackWhole) {
    AddText("A");
    AddText("B");
    HGLOBAL table = tg::Model().table;
    tg::FieldRecord* t = tg::FieldTableLock(table);
    t[0].top = 99;
    tg::DeleteField(1);  // shrinks the block while the outer lock holds it
    tg::FieldTableUnlock(tg::Model().table);
    EXPECT_EQ(tg::Model().slotCount, 1);
    ASSERT_EQ(tg::Undo(), 1);  // the re-created slot grows the locked block
    ASSERT_EQ(tg::Model().slotCount, 2);
    EXPECT_EQ(At(0).top, 10);
    EXPECT_STREQ(At(1).kd.common.name, "B");
    EXPECT_EQ(tg::Model().lockNesting, 0);
    EXPECT_EQ(GlobalFlags(tg::Model().table) & GMEM_LOCKCOUNT, 0u);
    ASSERT_EQ(tg::Redo(), 1);
    EXPECT_EQ(At(0).top, 99);
    EXPECT_EQ(tg::GetFieldKind(1), -1);
}

TEST_F(UndoRedo, DeletedOnlyFieldComesBackIntoANewTable) {
    AddText("ONLY");
    tg::DeleteField(0);
    EXPECT_EQ(tg::Model().table, nullptr);
    ASSERT_EQ(tg::Undo(), 1);
    ASSERT_EQ(tg::Model().slotCount, 1);
    EXPECT_STREQ(At(0).kd.common.name, "ONLY");
}

HBITMAP PatternBitmap() {
    HDC screen = GetDC(nullptr);
    HBITMAP bmp = CreateCompatibleBitmap(screen, 16, 8);
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(dc, bmp);
    RECT all{0, 0, 16, 8}, part{3, 2, 9, 5};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    FillRect(dc, &part, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    SelectObject(dc, old);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return bmp;
}

COLORREF PixelOf(HBITMAP bmp, int x, int y) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(dc, bmp);
    COLORREF c = GetPixel(dc, x, y);
    SelectObject(dc, old);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return c & 0xFFFFFF;
}

TEST_F(UndoRedo, UndoOfDeletedBitmapRestoresAWorkingDuplicate) {
    HBITMAP bmp = PatternBitmap();
    int i = Add(tg::kKindBitmap, Named("LOGO"), 0, 0, 16, 8, tg::HandleToSlot(bmp));
    tg::DeleteField(i);
    EXPECT_EQ(GetObjectType(bmp), 0u);
    ASSERT_EQ(tg::Undo(), 1);
    HBITMAP back = static_cast<HBITMAP>(tg::SlotToHandle(At(i).longData));
    ASSERT_EQ(GetObjectType(back), static_cast<DWORD>(OBJ_BITMAP));
    BITMAP info{};
    GetObjectA(back, sizeof info, &info);
    EXPECT_EQ(info.bmWidth, 16);
    EXPECT_EQ(PixelOf(back, 4, 3), 0u);
    EXPECT_EQ(PixelOf(back, 12, 6), 0xFFFFFFu);
    // Redo deletes it again; undo once more gives yet another live copy.
    ASSERT_EQ(tg::Redo(), 1);
    EXPECT_EQ(GetObjectType(back), 0u);
    ASSERT_EQ(tg::Undo(), 1);
    EXPECT_EQ(GetObjectType(tg::SlotToHandle(At(i).longData)), static_cast<DWORD>(OBJ_BITMAP));
}

TEST_F(UndoRedo, UndoRestoresMetafilePaletteAndSecondBitmap) {
    HDC rec = CreateMetaFileA(nullptr);
    Rectangle(rec, 0, 0, 20, 10);
    HMETAFILE mf = CloseMetaFile(rec);
    int pic = Add(tg::kKindPicture, Named("MF"), 0, 0, 20, 10, tg::HandleToSlot(mf));

    LOGPALETTE lp{0x300, 1, {{10, 20, 30, 0}}};
    tg::KindData kd = Named("BMP");
    kd.picture.paletteValid = 1;
    kd.picture.palette = tg::HandleToSlot(CreatePalette(&lp));
    kd.picture.mapModeOrBitmap2 = tg::HandleToSlot(CreateBitmap(3, 3, 1, 1, nullptr));
    int bmp = Add(tg::kKindBitmap, kd, 0, 0, 8, 8, tg::HandleToSlot(CreateBitmap(8, 8, 1, 1, nullptr)));

    tg::FieldTableLock(tg::Model().table);  // one step for both deletions
    tg::DeleteField(pic);
    tg::DeleteField(bmp);
    tg::FieldTableUnlock(tg::Model().table);
    EXPECT_EQ(GetObjectType(mf), 0u);
    ASSERT_EQ(tg::Undo(), 1);
    EXPECT_EQ(GetObjectType(tg::SlotToHandle(At(pic).longData)), static_cast<DWORD>(OBJ_METAFILE));
    tg::FieldRecord b = At(bmp);
    HPALETTE pal = static_cast<HPALETTE>(tg::SlotToHandle(b.kd.picture.palette));
    ASSERT_EQ(GetObjectType(pal), static_cast<DWORD>(OBJ_PAL));
    PALETTEENTRY e{};
    GetPaletteEntries(pal, 0, 1, &e);
    EXPECT_EQ(e.peGreen, 20);
    BITMAP info{};
    ASSERT_NE(GetObjectA(tg::SlotToHandle(b.kd.picture.mapModeOrBitmap2), sizeof info, &info), 0);
    EXPECT_EQ(info.bmWidth, 3);
}

TEST_F(UndoRedo, AFieldThatChangedItsKindGetsItsOwnObjectsBackInItsOwnSlots) {
    HDC rec = CreateMetaFileA(nullptr);
    Rectangle(rec, 0, 0, 20, 10);
    HMETAFILE mf = CloseMetaFile(rec);
    tg::KindData kd = Named("PIC");
    kd.picture.mapModeOrBitmap2 = MM_ANISOTROPIC;
    const int pic = Add(tg::kKindPicture, kd, 0, 0, 20, 10, tg::HandleToSlot(mf));
    tg::UndoClear();
    // The picture made a bitmap in its slot, as one step.
    tg::FieldRecord* t = tg::FieldTableLock(tg::Model().table);
    t[pic].kind = tg::kKindBitmap;
    t[pic].kd.picture.mapModeOrBitmap2 = tg::HandleToSlot(CreateBitmap(4, 2, 1, 1, nullptr));
    t[pic].longData = tg::HandleToSlot(CreateBitmap(20, 10, 1, 1, nullptr));
    DeleteMetaFile(mf);
    tg::FieldTableUnlock(tg::Model().table);

    ASSERT_EQ(tg::Undo(), 1);
    tg::FieldRecord r = At(pic);
    EXPECT_EQ(r.kind, tg::kKindPicture);
    EXPECT_EQ(GetObjectType(tg::SlotToHandle(r.longData)), static_cast<DWORD>(OBJ_METAFILE));
    EXPECT_EQ(r.kd.picture.mapModeOrBitmap2, static_cast<std::uint32_t>(MM_ANISOTROPIC));
    ASSERT_EQ(tg::Redo(), 1);
    r = At(pic);
    EXPECT_EQ(r.kind, tg::kKindBitmap);
    BITMAP own{}, copy{};
    ASSERT_NE(GetObjectA(tg::SlotToHandle(r.longData), sizeof own, &own), 0);
    ASSERT_NE(GetObjectA(tg::SlotToHandle(r.kd.picture.mapModeOrBitmap2), sizeof copy, &copy), 0);
    EXPECT_EQ(own.bmWidth, 20);
    EXPECT_EQ(copy.bmWidth, 4);
}

TEST_F(UndoRedo, UndoOfDeletedBlockFieldRestoresItsData) {
    tg::KindData kd = Named("M");
    kd.multi.marker = '"';
    tg::SetFieldSourceName(tg::kKindMultiText, kd, "A_LONG_SOURCE_NAME_HERE", 0);
    std::uint32_t expr = Block("A+B");
    std::memcpy(kd.raw + offsetof(tg::MultiTextKindData, expression), &expr, 4);
    int i = Add(tg::kKindMultiText, kd, 0, 0, 10, 10, Block("first line\r\nsecond"));
    AddText("OTHER");
    tg::DeleteField(i);
    ASSERT_EQ(tg::Undo(), 1);
    tg::FieldRecord r = At(i);
    EXPECT_EQ(Text(r.longData), "first line\r\nsecond");
    std::uint32_t e;
    std::memcpy(&e, r.kd.raw + offsetof(tg::MultiTextKindData, expression), 4);
    EXPECT_EQ(Text(e), "A+B");
    char name[101];
    tg::GetFieldSourceName(tg::kKindMultiText, r.kd, name);
    EXPECT_STREQ(name, "A_LONG_SOURCE_NAME_HERE");
}

TEST_F(UndoRedo, ChangedSourceNameComesBackOnUndo) {
    tg::KindData kd = Named("T");
    kd.text.marker = '"';
    tg::SetFieldSourceName(tg::kKindText, kd, "FIRST+LONG+NAME", 0);
    int i = Add(tg::kKindText, kd);
    tg::FieldRecord* t = tg::FieldTableLock(tg::Model().table);
    tg::SetFieldSourceName(tg::kKindText, t[i].kd, "SECOND+LONG+NAME", 0);
    tg::FieldTableUnlock(tg::Model().table);
    char name[101];
    ASSERT_EQ(tg::Undo(), 1);
    tg::GetFieldSourceName(tg::kKindText, At(i).kd, name);
    EXPECT_STREQ(name, "FIRST+LONG+NAME");
    ASSERT_EQ(tg::Redo(), 1);
    tg::GetFieldSourceName(tg::kKindText, At(i).kd, name);
    EXPECT_STREQ(name, "SECOND+LONG+NAME");
}

TEST_F(UndoRedo, OneSelectedFieldUndoesOnlyItsRecords) {
    AddText("A");
    AddText("B");
    tg::UndoClear();
    HGLOBAL table = tg::Model().table;
    tg::FieldRecord* t = tg::FieldTableLock(table);
    t[0].left = 100;
    t[1].left = 200;
    tg::FieldTableUnlock(table);
    tg::Selection& sel = tg::Model().selection;
    sel.count = 1;
    sel.indices = {1};
    sel.focused = 1;
    ASSERT_EQ(tg::Undo(), 1);
    EXPECT_EQ(At(1).left, 10);
    EXPECT_EQ(At(0).left, 100);
    EXPECT_EQ(tg::CanUndo(), 0);  // nothing more for field 1
    sel = tg::Selection{};
    EXPECT_EQ(tg::CanUndo(), 1);  // field 0's record of that step is kept
    ASSERT_EQ(tg::Undo(), 1);
    EXPECT_EQ(At(0).left, 10);
}

TEST_F(UndoRedo, ChangesWhileLoadingAreNotRecorded) {
    AddText("A");
    tg::UndoClear();
    tg::Model().loading = true;
    MoveBy(0, 3);
    AddText("B");
    tg::Model().loading = false;
    EXPECT_EQ(tg::CanUndo(), 0);
    tg::Model().saving = true;
    MoveBy(0, 3);
    tg::Model().saving = false;
    EXPECT_EQ(tg::CanUndo(), 0);
    EXPECT_EQ(tg::Model().lockNesting, 0);
}

TEST_F(UndoRedo, UndoClearEmptiesListsAndCopies) {
    Add(tg::kKindBitmap, Named("P"), 0, 0, 8, 8, tg::HandleToSlot(CreateBitmap(8, 8, 1, 1, nullptr)));
    MoveBy(0, 1);
    EXPECT_GT(tg::UndoCopyCount(), 0u);
    tg::UndoClear();
    EXPECT_EQ(tg::CanUndo(), 0);
    EXPECT_EQ(tg::CanRedo(), 0);
    EXPECT_EQ(tg::UndoCopyCount(), 0u);
}

TEST_F(UndoRedo, FullListIsReportedAndTheLatestChangeStaysUndoable) {
    AddText("A");
    tg::Model().undo.listLimit = 32;
    for (int n = 0; n < 40; ++n) MoveBy(0, 1);
    EXPECT_EQ(rec.undoFull, 1);
    EXPECT_EQ(tg::CanUndo(), 1);
    ASSERT_EQ(tg::Undo(), 1);
    EXPECT_EQ(At(0).left, 10 + 39);
    int undone = 1;
    while (tg::Undo()) ++undone;
    EXPECT_EQ(undone, 9);  // the add and 31 moves filled the list; 9 moves came after
}

TEST_F(UndoRedo, RepeatedUndoRedoLeavesNoBlocksBehind) {
    tg::KindData kd = Named("Q");
    std::memset(kd.raw + 15, 0, 2);
    kd.raw[15] = '"';
    tg::SetFieldSourceName(tg::kKindQrCode, kd, "A_VERY_LONG_SOURCE_NAME_OF_QR", 1);
    int i = Add(tg::kKindQrCode, kd, 0, 0, 20, 20, Block("payload"));
    for (int n = 0; n < 3; ++n) {
        // A symbol's new data, as setting it by name stores it: one undo step.
        tg::FieldTableLock(tg::Model().table);
        tg::StoreFieldData(tg::FindFieldByName("Q"), ("value " + std::to_string(n)).c_str());
        tg::FieldTableUnlock(tg::Model().table);
        MoveBy(i, 2);
    }
    while (tg::Undo()) {
    }
    while (tg::Redo()) {
    }
    EXPECT_EQ(Text(At(i).longData), "value 2");
}

TEST_F(UndoRedo, DupGlobalBlockCopiesBytes) {
    std::uint32_t key = Block("abc");
    HGLOBAL copy = tg::DupGlobalBlock(tg::GlobalFromKey(key));
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(copy)), "abc");
    GlobalUnlock(copy);
    GlobalFree(copy);
    tg::FreeKeyedGlobal(key);
    EXPECT_EQ(tg::DupGlobalBlock(nullptr), nullptr);
    EXPECT_EQ(tg::DupBitmap(nullptr), nullptr);
    EXPECT_EQ(tg::DupMetafile(nullptr), nullptr);
}

}  // namespace
