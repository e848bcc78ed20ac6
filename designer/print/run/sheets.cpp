// Sheets of several labels: the labels of other programs' small requests
// gathered onto one page-sized field table, printed as one large label
// when the page is full, when asked, or five seconds after the last
// label came. While a page prints it stands in for the label's own field
// table, which is back untouched on every way out.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "run_internal.h"
#include "tg_common.h"

namespace tgprint {
namespace {

constexpr DWORD kFlushAfterMs = 5000;
constexpr int kCmdSheetFlush = 300;
// SetColumnExtraOffset drops a new column once this many are stored; a column already stored can
// still change.
constexpr std::size_t kMaxColumnOffsets = 10;
constexpr int kDqContinuousRowsQuery = DQ_IS_2844_FAMILY;  // 203: a zero word asked
constexpr std::uint8_t kDatabaseSourceFlag = 0x40;         // the copy's KindData 14
constexpr std::uint16_t kFixedMarkerWord = 32;
constexpr std::uint8_t kFixedMarkerByte = 127;
constexpr std::uint8_t kFormatMarkerBit = 0x80;

// The offset counts for its own column and for the columns to its right, as ColumnExtraOffset sums
// them.
struct ColumnOffset {
    std::uint8_t column;
    std::uint16_t offset;
};

// The page is a flat array in which position p owns the fieldCount slots from p * fieldCount on.
// SheetPrintPrepare fills positions and raises placed; labels that don't fit are counted in carry
// and go onto a later page. The state outlives a single request, so whatever frees the page must
// also bring placed and carry back to 0.
struct SheetState {
    HGLOBAL page = nullptr;
    tg::FieldRecord* pagePtr = nullptr;
    int fieldCount = 0;        // the label's fields a position holds
    int slotsAllocated = 0;
    int pageFieldCount = 0;
    tg::LabelSettings pageLayout{};
    // The length of the whole page. The layout's height can be cut to what trimmed flushes left,
    // and it is put back from this value.
    int fullPageLength = 0;
    int pagePitch = 0;
    // The positions this page really offers: rows * columns, less those skipped or lying before
    // the start offset.
    int positions = 0;
    int placed = 0;
    int carry = 0;
    // Set when a page shortened by skipCount or startOffset has filled up. Its geometry fits only
    // that one page, so the next SheetPrintPrepare builds another.
    bool pageComplete = false;
    int columns = 1, rows = 1, rowStep = 0;
    // skipCount takes the skipped rows off the page's length, while startOffset leaves the length
    // alone and begins further down the grid. When both are set, skipCount wins.
    int skipCount = 0, startOffset = 0;
    bool trimFlushed = false;
    int extraTop = 0, topLessExtra = 0;
    DWORD lastActivity = 0;
    int blankLabelsPending = 0;
    // After a page of skipped positions or a trimmed flush the run feeds no
    // blank labels after its jobs.
    bool noTrailer = false;
    // The length used so far on the stock's current page by trimmed flushes; the next page built
    // gets only the rest.
    int printedLengthSum = 0;
    bool held = false, flushing = false, ticking = false, forced = false;
    std::string output, label, options;
    int charTable = 0;
    std::vector<ColumnOffset> columnOffsets;
};
SheetState g_sheet;

// The page table in the model's place for one job; the label's own table,
// settings and lock state come back when it ends, whichever way.
class PageInPlace {
public:
    // The value in fields decides how many slots the job sees. It may be fewer than the page
    // holds, to leave unfilled positions out, or 0 for a blank label.
    PageInPlace(int fields, const tg::LabelSettings& layout) {
        tg::ModelState& m = tg::Model();
        table_ = m.table;
        ptr_ = m.tablePtr;
        slots_ = m.slotCount;
        exists_ = m.fieldsExist;
        nesting_ = m.lockNesting;
        reAdding_ = m.undo.reAdding;
        settings_ = m.settings;
        // The page's locks are plain locks: no undo step records the page.
        m.undo.reAdding = true;
        m.table = g_sheet.page;
        m.tablePtr = g_sheet.pagePtr;
        m.slotCount = fields;
        m.fieldsExist = fields > 0;
        m.settings = layout;
    }
    // The settings come back from a full copy, so changes the job makes to the model's settings
    // end with it. The lock nesting is put back as a number, whatever count the job leaves.
    ~PageInPlace() {
        tg::ModelState& m = tg::Model();
        m.table = table_;
        m.tablePtr = ptr_;
        m.slotCount = slots_;
        m.fieldsExist = exists_;
        m.lockNesting = nesting_;
        m.undo.reAdding = reAdding_;
        m.settings = settings_;
    }
    PageInPlace(const PageInPlace&) = delete;
    PageInPlace& operator=(const PageInPlace&) = delete;

private:
    HGLOBAL table_ = nullptr;
    tg::FieldRecord* ptr_ = nullptr;
    int slots_ = 0, nesting_ = 0;
    bool exists_ = false, reAdding_ = false;
    tg::LabelSettings settings_{};
};

// Slots not in use are passed over, and the bound is held to slotsAllocated, so a larger upTo
// can't run past the block.
void FreeSlotObjects(int upTo) {
    SheetState& s = g_sheet;
    if (!s.pagePtr) return;
    for (int i = 0; i < upTo && i < s.slotsAllocated; ++i) {
        tg::FieldRecord& f = s.pagePtr[i];
        if (f.inUse) tg::FreeFieldData(f);
    }
}

// The slots' objects go first, while the block is still locked and its records can be read. Both
// pointers are then nulled, which makes a second call return at once. The counters placed and
// carry are left to the caller.
void FreePageBlock() {
    SheetState& s = g_sheet;
    if (!s.page) return;
    FreeSlotObjects(s.slotsAllocated);
    GlobalUnlock(s.page);
    GlobalFree(s.page);
    s.page = nullptr;
    s.pagePtr = nullptr;
    s.slotsAllocated = 0;
    s.pageFieldCount = 0;
}

tg::FieldRecord* LabelFields() { return tg::Model().tablePtr; }

// A key of 0 means no block and stays 0; other keys get a block of their own, so the page and the
// label don't share one.
std::uint32_t DupKey(std::uint32_t key) {
    return key ? tg::KeyFromGlobal(tg::DupGlobalBlock(tg::GlobalFromKey(key))) : 0;
}
std::uint32_t DupBitmapSlot(std::uint32_t slot) {
    return slot ? HandleToULong(tg::DupBitmap(static_cast<HBITMAP>(ULongToHandle(slot)))) : 0;
}

// The copy's source marker fixed, by kind.
void FixSource(tg::FieldRecord& f) {
    std::uint8_t* kd = f.kd.raw;
    switch (f.kind) {
    case tg::kKindText:
    case tg::kKindBarcode:
    case tg::kKindCounterText:
    case tg::kKindCounterBarcode: f.kd.text.marker = tg::kSourceFixed; break;
    case tg::kKindBitmap: std::memcpy(kd + 43, &kFixedMarkerWord, 2); break;
    case tg::kKindMultiText: kd[21] = static_cast<std::uint8_t>(tg::kSourceFixed); break;
    case tg::kKindPdf417:
    case tg::kKindDataMatrix:
    case tg::kKindCodablock:
    case tg::kKindQrCode: std::memcpy(kd + 15, &kFixedMarkerWord, 2); break;
    case tg::kKindMaxiCode: std::memset(kd + 18, kFixedMarkerByte, 4); break;
    case tg::kKindMagstripe: std::memset(kd + 21, kFixedMarkerByte, 3); break;
    case tg::kKindRfid: std::memcpy(kd + 18, &kFixedMarkerWord, 2); break;
    default: break;
    }
}

// Rows x columns of the layout, 0 counting as 1; the row step.
void TakeGrid(const tg::LabelSettings& layout) {
    SheetState& s = g_sheet;
    s.columns = layout.across ? layout.across : 1;
    s.rows = layout.down ? layout.down : 1;
    // Without a vertical pitch the rows follow each other at the label's own height.
    s.rowStep = layout.pitchY ? layout.pitchY : layout.height;
}

// Makes an empty page: it allocates the slots, works out the size of the one large label, and has
// ReplicateFields give each position its coordinates and names. The label's contents come later,
// from PlaceLabelOnPage. It returns false with no page left when there are no fields or positions,
// or when the memory can't be had.
bool BuildSheetPage(const tg::LabelSettings& layout, int positions, int startRow, int startColumn) {
    SheetState& s = g_sheet;
    const tg::ModelState& m = tg::Model();
    FreePageBlock();
    s.fieldCount = m.slotCount;
    // A negative count is raised to 0 before the cast, since it would otherwise turn into a huge
    // unsigned number.
    const std::size_t slots = static_cast<std::size_t>(s.fieldCount) * static_cast<std::size_t>(std::max(positions, 0));
    if (!slots) return false;
    s.page = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, slots * sizeof(tg::FieldRecord));
    if (!s.page) return false;
    s.pagePtr = static_cast<tg::FieldRecord*>(GlobalLock(s.page));
    if (!s.pagePtr) {
        GlobalFree(s.page);
        s.page = nullptr;
        return false;
    }
    s.slotsAllocated = static_cast<int>(slots);
    s.pageLayout = layout;
    // The grid is spread out over the slots here, so the page itself must count as one across and
    // one down, or it would be repeated as a grid again.
    s.pageLayout.across = 1;
    s.pageLayout.down = 1;
    s.pageLayout.emptyLabels = static_cast<std::uint8_t>(RunShell().Settings().blankAfterJob);
    const int pitchX = layout.pitchX ? layout.pitchX : layout.width;
    const int pitchY = s.rowStep;
    // The last column adds its width, not its pitch: 3 columns with pitch 100 and width 90 give 2
    // * 100 + 90 = 290.
    const int width = (s.columns - 1) * pitchX + layout.width;
    int h = (s.rows - 1) * pitchY + layout.height;
    h = std::max(h, static_cast<int>(static_cast<std::int16_t>(m.links.stock.length)));
    int top = 0;
    const bool continuous = (layout.flags & kLabelContinuous) != 0;
    if (!continuous) {
        // On stock that isn't continuous the label's vertical origin moves into the fields'
        // coordinates through top, and the page's own origin becomes 0, so that it isn't applied
        // twice.
        top = layout.originY;
        std::uint16_t zero = 0;
        if (QueryPtr(&zero, kDqContinuousRowsQuery) == 0 && (!layout.across || !layout.pitchY)) h += top;
        s.pageLayout.originY = 0;
    }
    s.fullPageLength = h;
    int pagePitch = h;
    // With a single row the pitch has no part in h, so a pitch longer than the page has to be
    // carried over here.
    if (s.rows == 1 && pitchY > h) pagePitch = pitchY;
    if (s.skipCount) {
        // Only whole skipped rows shorten the page. With 2 columns and skipCount 5, 5 / 2 = 2 row
        // steps come off; the odd position is handled by the start column.
        const int d = pitchY * (s.skipCount / s.columns);
        pagePitch -= d + layout.originY;
        h -= d + layout.originY;
        s.pageLayout.originY = 0;
    }
    s.pagePitch = pagePitch;
    s.pageLayout.width = static_cast<std::uint16_t>(width);
    s.pageLayout.pitchX = static_cast<std::int16_t>(width);
    s.pageLayout.height = static_cast<std::uint16_t>(std::max(h, 1));
    s.pageLayout.pitchY = static_cast<std::int16_t>(std::max(pagePitch, 1));
    int group = 0;
    // The start column holds for the first row only. With 2 columns, start column 1 and 3
    // positions, the groups land on row 0 column 1, row 1 column 0 and row 1 column 1.
    for (int row = startRow; row < s.rows && group < positions; ++row) {
        for (int column = row == startRow ? startColumn : 0; column < s.columns && group < positions; ++column) {
            ReplicateFields(s.pagePtr + static_cast<std::size_t>(group) * s.fieldCount, LabelFields(), column, row,
                            s.fieldCount, pitchX * column + ColumnExtraOffset(column), pitchY * row + top);
            ++group;
        }
    }
    s.pageFieldCount = 0;
    return true;
}

// Puts the label's present contents into one position. The slots keep the left, top and name that
// ReplicateFields gave them; data, kind, rotation and size come from the label. Drawing objects
// are duplicated, so a waiting page doesn't depend on the label keeping its own. A position
// outside the allocated slots is ignored.
void PlaceLabelOnPage(int position) {
    SheetState& s = g_sheet;
    const tg::FieldRecord* label = LabelFields();
    if (!s.pagePtr || !label || position < 0 || (position + 1) * s.fieldCount > s.slotsAllocated) return;
    for (int i = 0; i < s.fieldCount; ++i) {
        const tg::FieldRecord& from = label[i];
        tg::FieldRecord& to = s.pagePtr[static_cast<std::size_t>(position) * s.fieldCount + i];
        // What an earlier label left in the slot is released before its handles are overwritten.
        // After ReplicateFields the handles are 0, so nothing of the label's own is freed here.
        if (to.inUse) tg::FreeFieldData(to);
        to.inUse = from.inUse;
        if (!from.inUse) continue;
        // The copy of kd below would bring the label's plain name, the same for each position, so
        // the slot's own name is kept aside and put back.
        char name[sizeof to.kd.common.name];
        std::memcpy(name, to.kd.common.name, sizeof name);
        const char marker = from.kd.text.marker;
        to.kd = from.kd;
        std::memcpy(to.kd.common.name, name, sizeof name);
        to.kind = from.kind;
        to.rotation = from.rotation;
        to.right = to.left + (from.right - from.left);
        to.bottom = to.top + (from.bottom - from.top);
        // Cleared before the switch, so that a kind which makes no duplicate doesn't end up
        // holding the label's handle.
        to.cachedBitmap = 0;
        to.longData = 0;
        const bool database = marker == tg::kSourceDatabase;
        switch (from.kind) {
        case tg::kKindText:
        case tg::kKindCounterText:
        case tg::kKindBarcode:
        case tg::kKindCounterBarcode:
            to.kd.text.marker = tg::kSourceFixed;
            if (marker == tg::kSourceExpression) {
                int index = -1;
                bool variable = false, plus = false;
                char source[512] = {};
                tg::GetFieldSourceName(from.kind, from.kd, source);
                ResolveFieldLink(from.kind, source, &index, &variable, &plus, nullptr);
                if (variable) to.kd.text.marker = tg::kSourcePrompted;
            }
            if (tg::IsFreeAngle(from.rotation)) to.cachedBitmap = DupBitmapSlot(from.cachedBitmap);
            break;
        case tg::kKindPicture:
            if (from.longData)
                to.longData = HandleToULong(tg::DupMetafile(static_cast<HMETAFILE>(ULongToHandle(from.longData))));
            break;
        case tg::kKindBitmap:
            // For this kind longData is a bitmap handle, for pictures a metafile handle, and in
            // the default case a key to a global block; each needs its own way of duplicating.
            to.longData = DupBitmapSlot(from.longData);
            to.kd.picture.mapModeOrBitmap2 = DupBitmapSlot(from.kd.picture.mapModeOrBitmap2);
            if (from.kd.picture.paletteValid && from.kd.picture.palette)
                to.kd.picture.palette = HandleToULong(
                    tg::DupPalette(static_cast<HPALETTE>(ULongToHandle(from.kd.picture.palette))));
            if (tg::IsFreeAngle(from.rotation)) to.cachedBitmap = DupBitmapSlot(from.cachedBitmap);
            break;
        default:
            to.longData = DupKey(from.longData);
            break;
        }
        FixSource(to);
        if (from.kind == tg::kKindMaxiCode || from.kind == tg::kKindMagstripe) {
            // A format-character marker shows as its copy's high bit.
            const int first = from.kind == tg::kKindMaxiCode ? 18 : 21;
            const int count = from.kind == tg::kKindMaxiCode ? 4 : 3;
            const tg::FormatChars chars = tg::GetFormatChars();
            // The characters are read from the label, because FixSource has already set the copy's
            // bytes to 127. Where the label had a format character, the copy's byte becomes 127 |
            // 128 = 255.
            for (int k = 0; k < count; ++k) {
                const char c = static_cast<char>(from.kd.raw[first + k]);
                if (c == chars.acceptAll || c == chars.alphaNum || c == chars.upperCase || c == chars.signedDigit ||
                    c == chars.digit)
                    to.kd.raw[first + k] |= kFormatMarkerBit;
            }
        } else if (database) {
            to.kd.common.flags |= kDatabaseSourceFlag;
        }
        tg::DropLongValueRefs(to);
    }
    s.pageFieldCount = (position + 1) * s.fieldCount;
}

// The label's own settings swapped for the page's while one page job runs.
void RunPageJob(int fields, int quantity, int flag) {
    SheetState& s = g_sheet;
    PageInPlace page(fields, s.pageLayout);
    RunSheetJob(s.output, s.label, s.charTable, s.options, s.pageLayout, quantity, flag);
}

// Prints what has been placed so far, full or not, then drops the page and resets the counters.
// With nothing placed it only does the clearing. The flushing flag is cleared at the end, which
// lets the timer ask for a flush again.
void PrintPendingSheet() {
    SheetState& s = g_sheet;
    if (s.placed && s.page) {
        tg::LabelSettings saved = s.pageLayout;
        if (s.trimFlushed) {
            // Rounds up to whole rows: on a page begun in column 0, 4 labels in 3 columns give (4
            // + 2) / 3 = 2 rows.
            const int used = (s.placed + s.columns - 1) / s.columns;
            int length = s.rowStep * used;
            s.pageLayout.pitchY = static_cast<std::int16_t>(length);
            if (!s.skipCount && !s.startOffset) {
                length += s.extraTop;
                // The sum is the larger of the label's origin and extraTop: origin 50 with
                // extraTop 20 gives 30 + 20 = 50, origin 10 gives 0 + 20 = 20.
                s.pageLayout.originY = static_cast<std::int16_t>(s.topLessExtra + s.extraTop);
            } else {
                s.pageLayout.originY = static_cast<std::int16_t>(s.topLessExtra);
            }
            s.pageLayout.height = static_cast<std::uint16_t>(length);
            // Kept after the page is freed, so that SheetPrintPrepare can size the next page to
            // what is left of the stock's page.
            s.printedLengthSum += length;
            s.pageLayout.emptyLabels = 0;
            s.noTrailer = true;
        }
        PrintRunSettings set = RunShell().Settings();
        set.remoteNewOutput = true;
        set.portChanged = true;
        RunShell().StoreRemoteFlags(set);
        // Set and cleared on every way out of the job.
        struct Printing {
            Printing() {
                RunState().printing = true;
                RunShell().SheetJobRunning(true);
            }
            ~Printing() {
                RunState().printing = false;
                RunShell().SheetJobRunning(false);
            }
            Printing(const Printing&) = delete;
            Printing& operator=(const Printing&) = delete;
        } printing;
        // Only the slots of filled positions are shown to the job; the later ones hold coordinates
        // and names but no label.
        RunPageJob(s.placed * s.fieldCount, 1, 1);
        s.pageLayout = saved;
        if (!s.trimFlushed) {
            // An untrimmed page feeds to the stock's next page: what earlier
            // trimmed pages left of this one is used up, and the next page
            // is a whole one again.
            s.printedLengthSum = 0;
            s.pageLayout.height = static_cast<std::uint16_t>(std::max(1, s.fullPageLength));
            s.pageLayout.pitchY = static_cast<std::int16_t>(std::max(1, s.pagePitch));
        }
    }
    s.skipCount = 0;
    s.startOffset = 0;
    s.placed = 0;
    s.carry = 0;
    FreePageBlock();
    s.noTrailer = false;
    s.flushing = false;
}

}  // namespace

// Column 1, row 2 and the name Price give "1.2.Price"; if that is too long, field 7 becomes
// "1:2:7".
std::string ReplicatedFieldName(int column, int row, int field, const std::string& name) {
    // Column and row are kept apart by a separator, so that no two
    // positions make one name; a name too long for the slot gives way to
    // the field's number, with another separator so that it cannot meet a
    // kept name.
    char out[32];
    std::snprintf(out, sizeof out, "%d.%d.%s", column, row, name.c_str());
    if (std::strlen(out) <= tg::kFieldNameMax) return out;
    std::snprintf(out, sizeof out, "%d:%d:%d", column, row, field);
    return std::string(out).substr(0, tg::kFieldNameMax);
}

// Lays the label's fields out for one position, shifted by dx and dy, without their drawing
// objects. Box and anchor move together, or the field would lose its relation to its anchor point.
void ReplicateFields(tg::FieldRecord* destination, const tg::FieldRecord* fields, int column, int row, int count,
                     int dx, int dy) {
    if (!destination || !fields) return;
    for (int i = 0; i < count; ++i) {
        tg::FieldRecord& to = destination[i];
        // The whole record is copied, handles included, so the handles are zeroed below; otherwise
        // freeing the page would destroy objects the label still uses.
        to = fields[i];
        if (!to.inUse) continue;
        to.left += dx, to.right += dx, to.top += dy, to.bottom += dy;
        to.anchorX += dx, to.anchorY += dy;
        to.cachedBitmap = 0;
        to.longData = 0;
        to.entryWindow = 0;
        // The label's own drawing objects stay the label's.
        if (to.kind == tg::kKindBitmap) {
            to.kd.picture.mapModeOrBitmap2 = 0;
            if (to.kd.picture.paletteValid) to.kd.picture.palette = 0;
        }
        std::memset(to.undoKeys, 0, sizeof to.undoKeys);
        const std::string name = Slot(to.kd.common.name);
        // A field without a name stays without one.
        if (!name.empty()) SetSlot(to.kd.common.name, ReplicatedFieldName(column, row, i, name));
        FixSource(to);
        tg::DropLongValueRefs(to);
    }
}

void SetColumnExtraOffset(int column, int offset) {
    std::vector<ColumnOffset>& pairs = g_sheet.columnOffsets;
    const auto c = static_cast<std::uint8_t>(column);
    for (ColumnOffset& p : pairs)
        if (p.column == c) {
            p.offset = static_cast<std::uint16_t>(offset);
            return;
        }
    if (pairs.size() < kMaxColumnOffsets) pairs.push_back(ColumnOffset{c, static_cast<std::uint16_t>(offset)});
}

void ClearColumnExtraOffsets() { g_sheet.columnOffsets.clear(); }

// With offset 5 on column 1 and 10 on column 3, columns 0 to 3 move by 0, 5, 5 and 15.
int ColumnExtraOffset(int column) {
    int sum = 0;
    for (const ColumnOffset& p : g_sheet.columnOffsets)
        if (p.column <= column) sum += p.offset;
    return sum;
}

// Takes a request onto the page. It returns 1 when a page is ready, with layout and quantity
// rewritten for it, and also when the label has no fields, with both untouched. It returns 0 when
// the labels are waiting on an unfilled page or no page could be built. While SheetPrintRestore
// reports labels left over, a further call places those instead of the quantity passed in.
int SheetPrintPrepare(tg::LabelSettings* layout, int* quantity, bool portChanged, const std::string& output,
                      const std::string& label, int charTable, const std::string& options) {
    SheetState& s = g_sheet;
    const tg::ModelState& m = tg::Model();
    // Two bytes make one number: low 44 and high 1 give 44 + 256 = 300.
    s.extraTop = m.links.stock.sheetValueLow | (m.links.stock.sheetValueHigh << 8);
    s.topLessExtra = std::max(0, static_cast<int>(m.settings.originY) - s.extraTop);
    s.output = output;
    s.label = label;
    s.charTable = charTable;
    s.options = options;
    // Each request starts the timer's wait afresh, even one that places nothing.
    s.lastActivity = GetTickCount();
    if (!m.table || !m.tablePtr) return 0;
    if (!m.slotCount || !m.fieldsExist) return 1;
    // Labels placed from another label's table print before its page goes.
    if (s.page && s.placed && s.fieldCount != m.slotCount) PrintPendingSheet();
    TakeGrid(*layout);
    const int full = s.rows * s.columns;
    int n = *quantity;
    bool fromCarry = false;
    // A changed port alone rebuilds the page only when no label is placed or carried, since a
    // rebuild would throw away the waiting ones.
    if (!s.page || (portChanged && !s.placed && !s.carry) || s.pageComplete || s.fieldCount != m.slotCount) {
        if (s.pageComplete) {
            // SheetPrintRestore clears pageComplete when nothing is carried, so after it a set
            // flag means this call is for the rest of the earlier request, and the quantity passed
            // in gives way to it.
            n = s.carry;
            fromCarry = s.carry > 0;
        }
        s.pageComplete = false;
        int positions = full, startRow = 0, startColumn = 0;
        if (s.skipCount) {
            // With 4 rows of 2 and skipCount 5, the page starts in column 1 and has 3 positions.
            // The row stays 0 because BuildSheetPage shortens the page instead.
            startColumn = s.skipCount % s.columns;
            positions = full - s.skipCount;
        } else if (s.startOffset) {
            startRow = s.startOffset / s.columns;
            startColumn = s.startOffset % s.columns;
            positions = full - s.startOffset;
        }
        if (positions <= 0 || !BuildSheetPage(*layout, positions, startRow, startColumn)) {
            s.carry = 0;
            s.placed = 0;
            return 0;
        }
        s.positions = positions;
        if (s.printedLengthSum || s.skipCount) {
            s.pageLayout.originY = static_cast<std::int16_t>(s.topLessExtra);
            if (s.printedLengthSum) {
                // With a full length of 1000 and 300 already used, the page gets 700. The floor of
                // 1 keeps a negative rest out of the unsigned height.
                const int rest = std::max(1, s.fullPageLength - s.printedLengthSum);
                s.pageLayout.height = static_cast<std::uint16_t>(rest);
                s.pageLayout.pitchY = static_cast<std::int16_t>(rest);
            }
        }
        s.placed = 0;
        if (!fromCarry) s.carry = 0;
        RunShell().MarkPrintRequest();
    }
    if (s.carry && !fromCarry) {
        n = s.carry;
        fromCarry = true;
    }
    int place = 0, copies = 1;
    if (!fromCarry) {
        // A begun or shortened page is topped up first. With 8 positions, 6 placed and 5 labels, 2
        // go here and 3 are carried.
        if (s.positions < full || s.placed) {
            place = n;
            if (s.placed + n >= s.positions) {
                place = s.positions - s.placed;
                s.carry = n - place;
            }
        } else {
            // On an untouched whole page, full pages of the same label are printed as copies of
            // one. 20 labels on 8 positions fill the page once with copies 2 and carry 4.
            const int pages = n / s.positions;
            if (!pages) {
                place = n;
            } else {
                place = s.positions;
                s.carry = n % s.positions;
                copies = pages;
            }
        }
    } else {
        // Carried labels start at position 0 again. Fewer than a page are all placed and wait;
        // otherwise one page is filled, copies covers the full pages and the remainder is carried
        // on.
        const int k = s.carry;
        const int pages = k / s.positions;
        s.placed = 0;
        if (!pages) {
            place = k;
            s.carry = 0;
        } else {
            place = s.positions;
            s.carry = k % s.positions;
            copies = pages;
        }
    }
    for (int i = 0; i < place; ++i) PlaceLabelOnPage(s.placed + i);
    s.placed += place;
    if (s.placed < s.positions) return 0;
    if (s.skipCount || s.startOffset) {
        s.pageComplete = true;
        if (s.skipCount) {
            // These are printed by SheetPrintRestore, after the page itself.
            s.blankLabelsPending = m.settings.emptyLabels;
            s.noTrailer = true;
        }
        s.skipCount = 0;
        s.startOffset = 0;
    }
    // The slots stay filled, but with placed at 0 neither the timer nor a flush prints this page a
    // second time. RunPreparedSheetPage counts from positions instead.
    s.placed = 0;
    *layout = s.pageLayout;
    *quantity = copies;
    return 1;
}

// Tells only that a page exists, not that it is full.
bool SheetPageReady() { return g_sheet.page != nullptr; }

// Reads the table the model holds at the moment, which during a page job is the page's and not the
// label's.
bool LabelHasCounters() {
    const tg::ModelState& m = tg::Model();
    if (!m.tablePtr) return false;
    for (int i = 0; i < m.slotCount; ++i) {
        const tg::FieldRecord& f = m.tablePtr[i];
        if (f.inUse && (f.kind == tg::kKindCounterText || f.kind == tg::kKindCounterBarcode)) return true;
    }
    return false;
}

void RunPreparedSheetPage(int quantity) { RunPageJob(g_sheet.positions * g_sheet.fieldCount, quantity, 1); }

// Ends a page job. It returns 1 when labels are still carried, and then the page block stays for
// the next SheetPrintPrepare; otherwise the page is freed and it returns 0.
int SheetPrintRestore() {
    SheetState& s = g_sheet;
    // The full size comes back first because the blank job below runs with this same layout.
    s.pageLayout.height = static_cast<std::uint16_t>(std::max(1, s.fullPageLength));
    s.pageLayout.pitchY = static_cast<std::int16_t>(std::max(1, s.pagePitch));
    s.printedLengthSum = 0;
    FreeSlotObjects(s.slotsAllocated);
    if (s.blankLabelsPending) {
        const int blank = s.blankLabelsPending;
        s.blankLabelsPending = 0;
        RunPageJob(0, blank, 1);
    }
    // Read before SheetPrintFreePage, which sets carry to 0.
    const bool carried = s.carry > 0;
    if (!carried) SheetPrintFreePage();
    return carried ? 1 : 0;
}

// Gives the page up without printing: waiting and carried labels are lost, and the pending blank
// labels are not fed.
void SheetPrintDropPage() {
    SheetState& s = g_sheet;
    s.pageLayout.height = static_cast<std::uint16_t>(std::max(1, s.fullPageLength));
    s.pageLayout.pitchY = static_cast<std::int16_t>(std::max(1, s.pagePitch));
    s.blankLabelsPending = 0;
    SheetPrintFreePage();
}

void SheetPrintFlush(HWND) {
    SheetState& s = g_sheet;
    if (!s.flushing) {
        s.flushing = true;
        PrintPendingSheet();
    }
    s.held = false;
}

// Prints without looking at the flushing flag, and leaves a hold in place.
void SheetPrintFlushNow(HWND) {
    SheetState& s = g_sheet;
    s.forced = true;
    PrintPendingSheet();
    s.forced = false;
}

// Stops the timer from flushing until SheetPrintFlush lifts the hold; requests still fill and
// print pages.
void SheetPrintHold() { g_sheet.held = true; }

void SheetPrintTimerTick(HWND main) {
    SheetState& s = g_sheet;
    if (s.held || s.ticking || s.flushing || RunState().printing) return;
    s.ticking = true;
    // The unsigned difference stays right when the tick count wraps round to 0.
    if (s.placed && GetTickCount() - s.lastActivity > kFlushAfterMs && main) {
        // Set before posting, so that later ticks don't queue more commands while this one waits.
        s.flushing = true;
        PostMessageA(main, WM_COMMAND, kCmdSheetFlush, 0);
    }
    s.ticking = false;
}

void SheetPrintFreePage() {
    SheetState& s = g_sheet;
    FreePageBlock();
    s.carry = 0;
    s.placed = 0;
    // With the page dropped, the next one is built at its full length again.
    s.printedLengthSum = 0;
    // The next request starts a page of its own.
    s.pageComplete = false;
}

int GetSheetSkipCount() { return g_sheet.skipCount; }
void SetSheetSkipCount(int n) { g_sheet.skipCount = std::max(0, n); }
int GetSheetStartOffset() { return g_sheet.startOffset; }
void SetSheetStartOffset(int n) { g_sheet.startOffset = std::max(0, n); }
void SetTrimFlushedSheet(bool on) { g_sheet.trimFlushed = on; }
bool SheetJobFeedsNoTrailer() { return SheetPageStandsIn() && g_sheet.noTrailer; }
void SheetRequestStarts() { g_sheet.noTrailer = false; }
// The first test keeps a model without a table from matching a page that doesn't exist, since both
// would be null.
bool SheetPageStandsIn() { return tg::Model().table && tg::Model().table == g_sheet.page; }
// Counts the labels placed on the page; carried ones aren't included.
int SheetLabelsWaiting() { return g_sheet.placed; }

}  // namespace tgprint
