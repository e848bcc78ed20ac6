// Saving and loading back: every kind with its attributes, long strings,
// pictures and two-sided labels.
#include <map>

#include "files_fixture.h"

namespace {

using namespace tgtest_files;

// Byte offsets in the kind data where a slot may hold a reference to a long value in place of
// plain text. Canonical looks at these and no others, so a kind that falls to the default has its
// bytes compared as they are, keys included. The MaxiCode offsets lie 25 apart, one for each part;
// the stripe's follow its track sizes, 30 + 41 = 71 and 71 + 25 = 96.
std::vector<std::size_t> RefSlots(int kind) {
    switch (kind) {
    case tg::kKindText: return {181};
    case tg::kKindBarcode: return {189};
    case tg::kKindPicture:
    case tg::kKindBitmap: return {113};
    case tg::kKindMultiText: return {40};
    case tg::kKindPdf417:
    case tg::kKindDataMatrix:
    case tg::kKindCodablock:
    case tg::kKindQrCode:
    case tg::kKindRfid: return {21};
    case tg::kKindMaxiCode: return {22, 47, 72, 97};
    case tg::kKindMagstripe: return {30, 71, 96};
    default: return {};
    }
}

std::string KeyText(std::uint32_t key) {
    HGLOBAL mem = tg::GlobalFromKey(key);
    if (!mem) return "<none>";
    std::string t(static_cast<const char*>(GlobalLock(mem)));
    GlobalUnlock(mem);
    return t;
}

// Takes the length from GlobalSize, so zero bytes inside the block count as content. The system
// may round a block up, and such extra bytes are then compared too.
std::vector<std::uint8_t> KeyBytes(std::uint32_t key) {
    HGLOBAL mem = tg::GlobalFromKey(key);
    if (!mem) return {};
    const auto* p = static_cast<const std::uint8_t*>(GlobalLock(mem));
    std::vector<std::uint8_t> b(p, p + GlobalSize(mem));
    GlobalUnlock(mem);
    return b;
}

// Reads the colours row by row through a device context, so two bitmaps can be compared whatever
// their inner storage. A bitmap can be selected into one context at a time, so it must not be held
// by another while this runs.
std::vector<std::uint32_t> Pixels(HBITMAP bmp) {
    BITMAP bm{};
    GetObjectA(bmp, sizeof bm, &bm);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bmp);
    std::vector<std::uint32_t> px;
    for (int y = 0; y < bm.bmHeight; ++y)
        for (int x = 0; x < bm.bmWidth; ++x) px.push_back(GetPixel(dc, x, y));
    // The bitmap must leave the context before that is deleted, or it would stay tied up for later
    // use.
    SelectObject(dc, old);
    DeleteDC(dc);
    return px;
}

// What must survive a save and a load: the record without its handles and
// work fields, the texts behind references, and the field's own content.
struct Canon {
    std::vector<std::uint8_t> record;
    // Keyed by the offset of the slot in the kind data, so a text that comes back in the wrong
    // slot counts as a difference.
    std::map<std::size_t, std::string> texts;
    std::vector<std::uint8_t> content;
    std::vector<std::uint32_t> pixels;
};

// Keys and handles get new values on loading, so comparing raw records would fail even after a
// perfect round trip. This works on a copy: it follows each key or handle to what it stands for,
// keeps that, and then zeroes the number in the copy.
Canon Canonical(const tg::FieldRecord& in) {
    tg::FieldRecord r = in;
    Canon c;
    for (std::size_t at : RefSlots(r.kind)) {
        if (tg::HoldsLongValueRef(r.kd.raw + at)) {
            c.texts[at] = KeyText(tg::LongValueKey(r.kd.raw + at));
            // Just the four key bytes are cleared, 185 to 188 for the text slot at 181. The four
            // before them stay, so the record still shows that the slot was a reference.
            std::memset(r.kd.raw + at + 4, 0, 4);
        }
    }
    // Offsets of a second kind of key: a bare 32-bit number without the reference form that
    // HoldsLongValueRef tests for. Zero means no text.
    static const std::map<int, std::size_t> expr = {
        {tg::kKindMultiText, 98}, {tg::kKindPdf417, 87}, {tg::kKindDataMatrix, 83}, {tg::kKindCodablock, 92},
        {tg::kKindQrCode, 88}};
    if (auto e = expr.find(r.kind); e != expr.end()) {
        std::uint32_t key;
        // The offset need not be a multiple of four, 87 for instance, so the key is copied out
        // bytewise and not read through a pointer.
        std::memcpy(&key, r.kd.raw + e->second, 4);
        // A zero key makes no map entry. A text that was there before saving and is gone after
        // loading therefore shows as a missing entry.
        if (key) c.texts[e->second] = KeyText(key);
        std::memset(r.kd.raw + e->second, 0, 4);
    }
    // The kind has to be tested before longData is treated as a key, because for pictures and
    // bitmaps that member holds a GDI handle.
    if (r.kind == tg::kKindPicture) {
        HMETAFILE mf = static_cast<HMETAFILE>(tg::SlotToHandle(r.longData));
        // With a null buffer the call returns the size needed; the second call copies the bits.
        c.content.resize(GetMetaFileBitsEx(mf, 0, nullptr));
        GetMetaFileBitsEx(mf, static_cast<UINT>(c.content.size()), c.content.data());
    } else if (r.kind == tg::kKindBitmap) {
        c.pixels = Pixels(static_cast<HBITMAP>(tg::SlotToHandle(r.longData)));
        // The palette is a handle as well, so its number cannot be expected to match after
        // loading.
        r.kd.picture.palette = 0;
    } else if (r.longData) {
        c.content = KeyBytes(r.longData);
    }
    r.cachedBitmap = 0;
    r.longData = 0;
    r.entryWindow = 0;
    // Comparison stops where undoKeys begins; that member and whatever follows it take no part.
    const std::size_t end = offsetof(tg::FieldRecord, undoKeys);
    c.record.assign(reinterpret_cast<std::uint8_t*>(&r), reinterpret_cast<std::uint8_t*>(&r) + end);
    return c;
}

// A repeatable byte pattern for attributes copied straight into the file.
void Pattern(tg::KindData& kd, std::size_t from, std::size_t to, unsigned seed) {
    // The end is exclusive. With i = 14 and seed 6 the sum is 518 + 66 + 1 = 585, which leaves 73
    // in the low byte. Since the pattern overwrites whatever is in its range, members that need a
    // definite value are set after it.
    for (std::size_t i = from; i < to; ++i) kd.raw[i] = static_cast<std::uint8_t>((i * 37 + seed * 11 + 1) & 0xFF);
}

class RoundTripTest : public FilesTest {
protected:
    // Turns the ten bytes from the given offset into a reference to a new text block. Call it
    // after Pattern, or the pattern would destroy the key.
    std::uint32_t Ref(tg::KindData& kd, std::size_t at, const std::string& text) {
        std::uint32_t key = TextBlock(text);
        tg::StoreLongValueRef(kd.raw + at, key);
        kd.raw[at + 8] = kd.raw[at + 9] = 0;  // a reference leaves the rest of its slot unused
        return key;
    }
    // Makes a movable block and returns its key, ready to be a field's longData. The vector must
    // not be empty: a movable block of size zero cannot be locked for the copy.
    std::uint32_t Block(const std::vector<std::uint8_t>& b) {
        HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, b.size());
        std::memcpy(GlobalLock(mem), b.data(), b.size());
        GlobalUnlock(mem);
        return tg::KeyFromGlobal(mem);
    }
    // Saves, closes and loads the label, comparing the fields in use by their position in the
    // table, so a changed order fails too. It returns a value, which rules out the ASSERT macros;
    // hence the checks carry on after a failure and the loop guards both sizes.
    std::vector<Canon> SaveAndLoad(const char* name) {
        std::string file = Path(name);
        EXPECT_EQ(tg::WriteLabel(file.c_str(), tg::kSaveNew), 1);
        // Taken after the save, so a record the save had altered would be compared in its altered
        // form, and before the close, while keys and handles can still be followed.
        std::vector<Canon> before;
        for (const auto& r : tg::TableCopy())
            if (r.inUse) before.push_back(Canonical(r));
        tg::CloseLabel();
        EXPECT_EQ(tg::ReadLabelFile(file.c_str(), name), 1);
        std::vector<Canon> after;
        for (const auto& r : tg::TableCopy())
            if (r.inUse) after.push_back(Canonical(r));
        EXPECT_EQ(before.size(), after.size());
        for (std::size_t i = 0; i < before.size() && i < after.size(); ++i) {
            // Finds the first differing byte, so the failure message points at a place in the
            // record. When all bytes agree, diff ends up equal to the size.
            std::size_t diff = 0;
            while (diff < before[i].record.size() && before[i].record[diff] == after[i].record[diff]) ++diff;
            EXPECT_EQ(diff, before[i].record.size()) << "field " << i << " differs first at record byte " << diff;
            EXPECT_EQ(before[i].texts, after[i].texts) << "field " << i;
            EXPECT_EQ(before[i].content, after[i].content) << "field " << i;
            EXPECT_EQ(before[i].pixels, after[i].pixels) << "field " << i;
        }
        return after;
    }
};

TEST_F(RoundTripTest, EveryKindComesBackAsSaved) {
    {  // single-line text, Windows font, long value and mask, source name by reference
        tg::KindData kd = Named("Text");
        kd.text.flags = 0x0F;
        std::strcpy(kd.text.mask, std::string(60, 'M').c_str());
        // At 70 characters this is longer than the 49 that a counter gets back in the test below,
        // so the remainder has to travel as long data.
        std::strcpy(kd.text.value, std::string(70, 'v').c_str());
        kd.text.marker = '#';
        kd.text.dbLink = 2;
        kd.text.alignment = 1562;
        kd.text.style = 0x1234;
        kd.text.widthSize = 0x0203;
        kd.text.fontNumber = 0;
        Ref(kd, 181, "a database column name longer than the head");
        kd.text.heightSize = 0x0405;
        kd.text.driverSizeCode = 7;
        kd.text.counterLabelNumber = 9;
        kd.text.options = 0x11;
        kd.text.dialogColour = 3;
        kd.text.reserved199 = 0x5A;
        kd.text.attributes = 0x4A;
        kd.text.colourIndex = 6;
        // The rectangle starts at negative coordinates, so positions must keep their sign in the
        // file.
        int i = Add(tg::kKindText, kd, -120, -40, 300, 20, 0, 2, 1);
        tg::LoadFieldFontOverride(i, "Tahoma");
    }
    {  // barcode with a prompted value
        tg::KindData kd = Named("Bar");
        std::strcpy(kd.barcode.value, std::string(77, '7').c_str());
        std::strcpy(kd.barcode.mask, "9999");
        kd.barcode.marker = '!';
        // The pattern leaves out bytes 189 to 198, the ten that a reference would take in the
        // barcode's slot, and goes on at 199. Random bytes there might pass for a reference and
        // its key.
        Pattern(kd, 172, 189, 2);
        Pattern(kd, 199, 209, 3);
        Add(tg::kKindBarcode, kd, 10, 10, 200, 90, 0, 1);
    }
    {  // counters keep their parameters in the head
        tg::KindData kd = Named("CountT");
        // Exactly the 49 characters a counter can bring back; the next test shows a longer value
        // being cut to that length.
        std::strcpy(kd.text.value, std::string(49, '1').c_str());
        kd.text.marker = ' ';
        Pattern(kd, 172, 200, 4);
        kd.text.fontNumber = 2;
        kd.text.attributes = 0x08;
        kd.text.colourIndex = 1;
        Add(tg::kKindCounterText, kd, 0, 0, 50, 20);
        tg::KindData kb = Named("CountB");
        std::strcpy(kb.barcode.value, "0001");
        kb.barcode.marker = ' ';
        // Here the pattern may run across 189, because RefSlots lists nothing for counter kinds
        // and the bytes are compared as plain data.
        Pattern(kb, 172, 209, 5);
        Add(tg::kKindCounterBarcode, kb, 0, 30, 50, 60);
    }
    {  // picture held as a metafile
        // Without a file name the metafile is kept in memory. The two shapes give it records,
        // whose bits Canonical compares before and after.
        HDC mdc = CreateMetaFileA(nullptr);
        Rectangle(mdc, 0, 0, 100, 50);
        Ellipse(mdc, 10, 10, 40, 40);
        HMETAFILE mf = CloseMetaFile(mdc);
        tg::KindData kd = Named("Pic");
        kd.picture.mapModeOrBitmap2 = MM_ANISOTROPIC;
        kd.picture.marker = '#';
        std::strcpy(kd.picture.fileName, "C:\\pictures\\logo.wmf");
        std::int32_t r[4] = {-1, -2, 300, 400};
        std::memcpy(kd.picture.unturnedRect, r, sizeof r);
        kd.picture.byte111 = 4;
        kd.picture.dbLink = 1;
        Ref(kd, 113, "picture source name");
        kd.picture.flags2 = 0x42;
        kd.picture.ditherOptions = 3;
        kd.picture.ditherValue = 128;
        Add(tg::kKindPicture, kd, 5, 5, 105, 55, tg::HandleToSlot(mf));
    }
    {  // monochrome bitmap of odd width, and a colour one at a free angle
        // A row of 13 pixels takes 13 bits, padded to the 16-bit boundary CreateBitmap expects:
        // two bytes, three bits of them unused, and 14 bytes for the seven rows.
        std::uint8_t rows[7 * 2];
        for (int i = 0; i < 14; ++i) rows[i] = static_cast<std::uint8_t>(0x5A ^ (i * 29));
        HBITMAP mono = CreateBitmap(13, 7, 1, 1, rows);
        tg::KindData kd = Named("Mono");
        kd.picture.marker = 0x20;
        kd.picture.flags2 = 0x02;
        BITMAP bm{};
        GetObjectA(mono, sizeof bm, &bm);
        tg::BitmapHeader32 h{bm.bmType, bm.bmWidth, bm.bmHeight, bm.bmWidthBytes, bm.bmPlanes, bm.bmBitsPixel, 0};
        std::memcpy(kd.picture.bitmapHeader, &h, sizeof h);
        Add(tg::kKindBitmap, kd, 0, 0, 13, 7, tg::HandleToSlot(mono));

        BITMAPINFO bi{};
        bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 5, 3, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        HBITMAP colour = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        auto* px = static_cast<std::uint8_t*>(bits);
        // Five pixels of three bytes make 15, rounded up to a row of 16, so three rows take 48
        // bytes. The loop fills the padding too, but Pixels does not look at it.
        for (int i = 0; i < 16 * 3; ++i) px[i] = static_cast<std::uint8_t>(i * 53);
        tg::KindData kc = Named("Colour");
        kc.picture.marker = '#';
        Ref(kc, 113, "photo column");
        std::int32_t turned[4] = {-7, 3, 9, 21};
        std::memcpy(kc.picture.unturnedRect, turned, sizeof turned);
        GetObjectA(colour, sizeof bm, &bm);
        // The last member is 0 where BITMAP has its pointer to the bits. For a DIB section that is
        // a real address, which would differ after loading and fail the record comparison.
        tg::BitmapHeader32 hc{bm.bmType, bm.bmWidth, bm.bmHeight, bm.bmWidthBytes, bm.bmPlanes, bm.bmBitsPixel, 0};
        std::memcpy(kc.picture.bitmapHeader, &hc, sizeof hc);
        Add(tg::kKindBitmap, kc, 40, 40, 45, 43, tg::HandleToSlot(colour), tg::FreeAngleWord(30));
    }
    {  // multi-line text built from other fields
        tg::KindData kd = Named("Multi");
        // Must come first: the pattern covers both the source slot at 40 and the key at 98, which
        // are given real blocks below.
        Pattern(kd, 14, 103, 6);
        kd.multi.marker = '"';
        kd.multi.fontNumber = 4;
        Ref(kd, 40, "multi source");
        std::uint32_t e = TextBlock("[Text] & [Bar]");
        std::memcpy(kd.raw + 98, &e, 4);
        // Adds one bit and leaves the others as the pattern set them.
        kd.multi.attributes |= 0x08;
        std::string text = "line one\r\nline two";
        Add(tg::kKindMultiText, kd, 0, 100, 200, 180, TextBlock(text));
    }
    {  // two-dimensional symbols, one with a linked text
        const int kinds[] = {tg::kKindPdf417, tg::kKindDataMatrix, tg::kKindCodablock, tg::kKindQrCode};
        const std::size_t sizes[] = {96, 96, 96, 95}, exprAt[] = {87, 83, 92, 88};
        for (int n = 0; n < 4; ++n) {
            tg::KindData kd = Named("Sym");
            kd.common.name[3] = static_cast<char>('0' + n);
            Pattern(kd, 14, sizes[n], 7 + n);
            // Clears the 25 bytes of the source, 21 to 45, and then the four of the linked text's
            // key. Left over from the pattern, a nonzero key would be followed as if it named a
            // block.
            std::memset(kd.raw + 21, 0, 25);
            std::memset(kd.raw + exprAt[n], 0, 4);
            // The Data Matrix symbol gets the linked text and no source reference; the other three
            // get the reference and keep a zero key.
            if (n == 1) {
                kd.raw[15] = '"', kd.raw[16] = 0;
                std::uint32_t e = TextBlock("[Text]");
                std::memcpy(kd.raw + exprAt[n], &e, 4);
                kd.dataMatrix.paramsMarker = 0x55AA;
            } else {
                kd.raw[15] = '#', kd.raw[16] = 0;
                Ref(kd, 21, std::string("symbol source ") + char('A' + n));
            }
            if (kinds[n] == tg::kKindCodablock) kd.raw[87] = 0, kd.raw[154] = 0;
            // The zero inside the six bytes matters: if the length were found as for a string, the
            // 9 after it would be lost.
            Add(kinds[n], kd, 300, 10 * n, 340, 10 * n + 40, Block({1, 2, 3, static_cast<std::uint8_t>(n), 0, 9}));
        }
    }
    {  // MaxiCode, magnetic stripe and RFID with references in their parts
        tg::KindData kd = Named("Maxi");
        Pattern(kd, 14, 153, 12);
        for (int p = 0; p < 4; ++p) kd.maxi.markers[p] = static_cast<std::uint8_t>(p == 3 ? 127 : '#');
        // Wipes the pattern from the parts, so that the ones given no text below are empty and
        // cannot be taken for references.
        for (int p = 0; p < 4; ++p) std::memset(kd.maxi.parts[p], 0, 25);
        std::strcpy(kd.maxi.parts[0], "short part");
        // Offset 47 is the second part, 22 + 25. Its 40 characters would not fit in the 25 bytes
        // of a part, so it needs a reference.
        Ref(kd, 47, std::string(40, 'P'));
        Add(tg::kKindMaxiCode, kd, 0, 200, 100, 300, Block({7, 7, 7}));

        tg::KindData ks = Named("Stripe");
        Pattern(ks, 14, 150, 13);
        ks.stripe.trackOn[0] = ks.stripe.trackOn[1] = ks.stripe.trackOn[2] = 1;
        ks.stripe.markers[0] = '~', ks.stripe.markers[1] = '~', ks.stripe.markers[2] = 127;
        std::memset(ks.stripe.track1, 0, 41), std::memset(ks.stripe.track2, 0, 25), std::memset(ks.stripe.track3, 0, 41);
        // The first track has 41 bytes in the record and this text 90 characters, so it goes by
        // reference, while the second track keeps its text in place.
        Ref(ks, 30, std::string(90, 'T'));
        std::strcpy(ks.stripe.track2, "track two");
        Add(tg::kKindMagstripe, ks, 0, 300, 100, 310, Block({1}));

        tg::KindData kr = Named("Rfid");
        Pattern(kr, 14, 100, 14);
        kr.rfid.marker = '#';
        std::memset(kr.rfid.source, 0, 25);
        Ref(kr, 21, "rfid source name");
        Add(tg::kKindRfid, kr, 0, 0, 10, 10, Block({0xAA, 0xBB}));
    }
    {  // shapes
        // These kinds have neither reference slots nor long data, so the record bytes alone
        // decide.
        tg::KindData kd = Named("Box");
        Pattern(kd, 14, 25, 15);
        Add(tg::kKindRectangle, kd, -5, -5, 50, 50);
        tg::KindData kl = Named("Line");
        Pattern(kl, 14, 25, 16);
        Add(tg::kKindLine, kl, 0, 0, 100, 1);
        tg::KindData kc = Named("Ring");
        Pattern(kc, 14, 22, 17);
        Add(tg::kKindCircle, kc, 20, 20, 60, 60);
    }
    // Links and stock belong to the label and not to a field, so SaveAndLoad does not compare
    // them; the checks after it do.
    std::strcpy(tg::Model().links.links[2].service, "Other");
    tg::Model().links.stock.length = 321;
    tg::Model().links.stock.sheetValueHigh = 2;
    auto after = SaveAndLoad("ALL.LBL");
    // One text, one barcode, two counters, one picture, two bitmaps, one multi-line text, four
    // symbols, three kinds with parts or tags, and three shapes. Adding a field above means
    // raising this number.
    EXPECT_EQ(after.size(), 18u);
    EXPECT_STREQ(tg::Model().links.links[2].service, "Other");
    EXPECT_EQ(tg::Model().links.stock.length, 321);
    EXPECT_EQ(tg::Model().links.stock.sheetValueHigh, 2);
    EXPECT_TRUE(shown.empty());
}

TEST_F(RoundTripTest, FreedSlotsCloseUpAndCountersCarryNoLongData) {
    tg::KindData a = Named("A");
    a.text.fontNumber = 1;
    std::strcpy(a.text.value, std::string(60, 'a').c_str());
    tg::KindData b = Named("B");
    b.text.fontNumber = 1;
    Add(tg::kKindText, a, 0, 0, 10, 10);
    Add(tg::kKindText, b, 0, 20, 10, 30);
    tg::KindData c = Named("C");
    std::strcpy(c.text.value, std::string(60, 'c').c_str());
    c.text.fontNumber = 1;
    Add(tg::kKindCounterText, c, 0, 40, 10, 50);
    // Takes out the middle one of three fields, so the table has a gap when it is saved.
    tg::DeleteField(1);
    std::string file = Path("GAP.LBL");
    ASSERT_EQ(tg::WriteLabel(file.c_str(), tg::kSaveNew), 1);
    tg::CloseLabel();
    ASSERT_EQ(tg::ReadLabelFile(file.c_str(), "GAP.LBL"), 1);
    auto t = tg::TableCopy();
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(std::string(t[0].kd.text.value), std::string(60, 'a'));
    // The counter moves up from slot 2 to slot 1, and its 60 characters come back as 49. The
    // ordinary text before it keeps all 60.
    EXPECT_EQ(std::string(t[1].kd.text.value), std::string(49, 'c'));
}

TEST_F(RoundTripTest, MultiLineTextWithoutTextIsNotLoaded) {
    tg::KindData kd = Named("Empty");
    kd.multi.marker = ' ';
    // No long data is passed, so the field has no text block at all, which is different from an
    // empty text.
    Add(tg::kKindMultiText, kd, 0, 0, 10, 10);
    std::string file = Path("NOTEXT.LBL");
    ASSERT_EQ(tg::WriteLabel(file.c_str(), tg::kSaveNew), 1);
    auto bytes = FileBytes(file);
    std::uint32_t size;
    // Bytes 148 to 151 of the file hold the stored size, copied out because the buffer gives no
    // alignment.
    std::memcpy(&size, &bytes[142 + 6], 4);
    EXPECT_EQ(size, 0u);
    tg::CloseLabel();
    // The load as a whole still succeeds; it is just the field that is dropped.
    ASSERT_EQ(tg::ReadLabelFile(file.c_str(), "NOTEXT.LBL"), 1);
    EXPECT_TRUE(tg::TableCopy().empty());
}

TEST_F(RoundTripTest, BackPageFieldsAreStoredPageLocal) {
    tg::ModelState& m = tg::Model();
    m.settings.flags = tg::kLabelTwoSided;
    m.settings.width = 500;
    // Two pages of 500 and 100 between them make 1100, so the back page begins at 600. Passing
    // 1100 in again must not double it.
    m.settings.width = static_cast<std::uint16_t>(tg::CombinedLengthForTwoSided(m.settings.width));
    EXPECT_EQ(m.settings.width, 1100);
    EXPECT_EQ(tg::CombinedLengthForTwoSided(m.settings.width), 1100) << "combined once only";
    EXPECT_EQ(tg::PageLengthFromCombined(1100), 500);
    m.frontShown = m.backShown = true;
    tg::UpdatePageState();
    tg::KindData front = Named("Front");
    front.text.fontNumber = 1;
    tg::KindData back = Named("Back");
    back.text.fontNumber = 1;
    Add(tg::kKindText, front, 50, 10, 150, 40);
    // A left edge of 650 lies past 600, so the field is marked as on the back page, and its place
    // on that page is 650 - 600 = 50.
    int b = Add(tg::kKindText, back, 650, 10, 750, 40);
    auto rec = tg::TableCopy()[b];
    ASSERT_TRUE(rec.kd.common.flags & tg::kFlagBackPage);
    EXPECT_EQ(tg::FieldPosOnPage(rec), 50);

    std::string file = Path("TWO.LBL");
    // Empties the undo list first, so that any step found after the save must come from the save.
    tg::UndoClear();
    ASSERT_EQ(tg::WriteLabelFileLocked(file.c_str(), tg::kSaveNew), 1);
    EXPECT_EQ(tg::TableCopy()[b].left, 650) << "the save leaves the view as it was";
    EXPECT_FALSE(tg::CanUndo()) << "the save form's moves are no undo step";
    auto bytes = FileBytes(file);
    std::int16_t left;
    // The offset adds up to 508. The value there must be the page-local 50, not the 650 that the
    // table holds.
    std::memcpy(&left, &bytes[142 + 201 + 10 + 155], 2);
    EXPECT_EQ(left, 50);
    tg::LabelSettings stored;
    std::memcpy(&stored, &bytes[4], sizeof stored);
    EXPECT_EQ(stored.width, 500);
    // The model's flags were set to two-sided alone; the two shown bits come from frontShown and
    // backShown during the save.
    EXPECT_EQ(stored.flags, tg::kLabelTwoSided | tg::kLabelBackShown | tg::kLabelFrontShown);

    tg::CloseLabel();
    // Set unlike the saved state, so that both being true afterwards proves they were taken from
    // the file.
    m.frontShown = true, m.backShown = false;
    ASSERT_EQ(tg::ReadLabelFile(file.c_str(), "TWO.LBL"), 1);
    EXPECT_EQ(m.settings.width, 1100);
    EXPECT_TRUE(m.frontShown && m.backShown);
    EXPECT_EQ(tg::TableCopy()[1].left, 650);
    EXPECT_EQ(tg::TableCopy()[0].left, 50);

    // With the front hidden the back page starts at zero, so the table's left edge moves from 650
    // to 50, while the position on the page is 50 in either view.
    m.frontShown = false;
    tg::UpdatePageState();
    EXPECT_EQ(tg::TableCopy()[1].left, 50) << "back only: page-local";
    EXPECT_EQ(tg::FieldPosOnPage(tg::TableCopy()[1]), 50);
}

// A picture pasted or loaded as a DIB section of 1 or 32 bits a pixel.
struct DibCase {
    const char* what;
    // Height is positive even for top-down cases; MakeDib puts in the minus sign that Windows uses
    // to mark them.
    int width, height, bits;
    bool topDown;
    RGBQUAD colours[2];  // 1 bit: the colour table
    DWORD compression = BI_RGB;
    bool selected = false;  // held by a memory device context while saved
    bool palette = false;   // the field keeps a palette beside it
};

// Returns null if the section cannot be made. The pixel memory belongs to the bitmap and goes away
// with it.
HBITMAP MakeDib(const DibCase& c) {
    struct {
        BITMAPINFOHEADER h;
        // BITMAPINFO itself has room for one entry. Three are enough for the two colours of a
        // 1-bit picture or the three masks of a bit-field one.
        RGBQUAD colours[3];
    } bi{};
    bi.h = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), c.width, c.topDown ? -c.height : c.height, 1,
                            static_cast<WORD>(c.bits), c.compression, 0, 0, 0, 0, 0};
    bi.colours[0] = c.colours[0];
    bi.colours[1] = c.colours[1];
    if (c.compression == BI_BITFIELDS) {
        const DWORD masks[3] = {0xFF0000, 0x00FF00, 0x0000FF};
        std::memcpy(bi.colours, masks, sizeof masks);
    }
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&bi), DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bmp) return nullptr;
    // Rows are padded to four bytes: 33 pixels of 1 bit give (33 + 31) / 32 = 2 units, so 8 bytes,
    // and 9 pixels give 4.
    const int stride = ((c.width * c.bits + 31) / 32) * 4;
    auto* p = static_cast<std::uint8_t*>(bits);
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            // An uneven pattern with a diagonal, so that a picture loaded mirrored, upside down or
            // with shifted rows does not match by chance.
            const bool on = ((x * 7 + y * 3) % 5) < 2 || x == y;
            if (c.bits == 1) {
                // The leftmost pixel is the highest bit: x = 9 sets 0x40 in the second byte. Bits
                // are just switched on, so the rest must start as zero.
                if (on) p[y * stride + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
            } else {
                std::uint8_t* q = p + y * stride + x * 4;
                // Bytes run blue, green, red; the fourth is left alone. The values differ between
                // channels, so swapped colours would show.
                q[0] = static_cast<std::uint8_t>(on ? 0xFF : x * 9);
                q[1] = static_cast<std::uint8_t>(y * 17);
                q[2] = static_cast<std::uint8_t>(on ? 0 : 200 - x);
            }
        }
    return bmp;
}

TEST_F(RoundTripTest, PicturesOfOneAndThirtyTwoBitsPerPixelLoadBackPixelForPixel) {
    const RGBQUAD black{0, 0, 0, 0}, white{255, 255, 255, 0};
    const DibCase cases[] = {
        {"1 bit, black and white", 9, 5, 1, false, {black, white}},
        {"1 bit, white and black", 21, 4, 1, false, {white, black}},
        {"1 bit, top-down", 33, 3, 1, true, {black, white}},
        {"32 bits", 7, 5, 32, false, {}},
        {"32 bits, top-down", 12, 3, 32, true, {}},
        {"32 bits, bit fields", 6, 4, 32, false, {}, BI_BITFIELDS},
        {"32 bits, held by a device context", 6, 4, 32, false, {}, BI_RGB, true},
        {"1 bit, held by a device context", 6, 4, 1, false, {black, white}, BI_RGB, true},
        {"32 bits with a palette", 6, 4, 32, false, {}, BI_RGB, false, true},
        {"1 bit with a palette", 6, 4, 1, false, {black, white}, BI_RGB, false, true},
    };
    for (const DibCase& c : cases) {
        HBITMAP bmp = MakeDib(c);
        ASSERT_NE(bmp, nullptr) << c.what;
        // Read before the bitmap is selected into the holder, since Pixels could not select it
        // afterwards.
        const auto want = Pixels(bmp);
        HDC holder = c.selected ? CreateCompatibleDC(nullptr) : nullptr;
        HGDIOBJ was = holder ? SelectObject(holder, bmp) : nullptr;
        tg::KindData kd = Named("Pasted");
        kd.picture.marker = 0x20;
        if (c.palette) {
            LOGPALETTE pal{0x300, 1, {{10, 20, 30, 0}}};
            kd.picture.paletteValid = 1;
            kd.picture.palette = tg::HandleToSlot(CreatePalette(&pal));
        }
        Add(tg::kKindBitmap, kd, 0, 0, c.width, c.height, tg::HandleToSlot(bmp));
        // The picture as pasted, then as loaded from the file.
        for (const char* round : {"pasted", "loaded"}) {
            const std::string what = std::string(c.what) + ", " + round;
            std::string file = Path("DIB.LBL");
            const int saved = tg::WriteLabel(file.c_str(), tg::kSaveNew);
            EXPECT_EQ(saved, 1) << what << ": " << (shown.empty() ? "" : shown[0].argument);
            // Drops messages from the save, so the check further down concerns the load alone.
            shown.clear();
            // A bitmap cannot be deleted while a context holds it, so it is let go before the
            // label closes. Setting holder to null makes the second round skip this.
            if (holder) SelectObject(holder, was), DeleteDC(holder), holder = nullptr;
            tg::CloseLabel();
            // Going on after a failed save could load a file left by an earlier case, as all cases
            // use the same name.
            if (!saved) break;
            ASSERT_EQ(tg::ReadLabelFile(file.c_str(), "DIB.LBL"), 1) << what;
            auto t = tg::TableCopy();
            ASSERT_EQ(t.size(), 1u) << what;
            EXPECT_EQ(Pixels(static_cast<HBITMAP>(tg::SlotToHandle(t[0].longData))), want) << what;
            EXPECT_TRUE(shown.empty()) << what << ": " << (shown.empty() ? "" : shown[0].argument);
            shown.clear();
        }
        // Empties the table for the next case, also after a break; the check for exactly one field
        // relies on it.
        tg::CloseLabel();
    }
}

TEST_F(RoundTripTest, PageCaption) {
    tg::Model().settings.flags = tg::kLabelTwoSided;
    tg::Model().frontShown = tg::Model().backShown = true;
    // A page note already in brackets is replaced, not added to; a title without one gets it at
    // the end.
    EXPECT_EQ(tg::TwoSidedTitle("Tagdesk - PALLET.LBL [Front page]"), "Tagdesk - PALLET.LBL [Both pages]");
    EXPECT_EQ(tg::TwoSidedTitle("Tagdesk"), "Tagdesk [Both pages]");
    tg::Model().frontShown = false;
    EXPECT_EQ(tg::TwoSidedTitle("Tagdesk [Both pages]"), "Tagdesk [Back page]");
}

}  // namespace
