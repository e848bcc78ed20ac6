// Print bands: the horizontal stripes of the sheet that hold fields, per
// colour pass, for a driver that transfers only those.
#include <algorithm>

#include "run_internal.h"

namespace tgprint {
namespace {

constexpr std::size_t kColourTableBytes = 256 * 3;
constexpr std::uint32_t kDeletedBand = 0xFFFFFFFFu;

std::uint32_t First(std::uint32_t band) { return band & 0xFFFF; }
std::uint32_t End(std::uint32_t band) { return band >> 16; }
std::uint32_t Band(std::uint32_t first, std::uint32_t end) { return (end << 16) | (first & 0xFFFF); }
bool Overlap(std::uint32_t a, std::uint32_t b) { return First(a) < End(b) && First(b) < End(a); }
std::uint32_t Union(std::uint32_t a, std::uint32_t b) {
    return Band(std::min(First(a), First(b)), std::max(End(a), End(b)));
}

void SortBands(PrintBandList& list) {
    std::sort(list.bands, list.bands + list.count,
              [](std::uint32_t a, std::uint32_t b) { return First(a) < First(b); });
}

// A full list takes a band that overlaps none by joining the two bands
// with the smallest gap between them: no field's rows are left out.
void MakeRoom(PrintBandList& list) {
    SortBands(list);
    std::uint32_t best = 1;
    for (std::uint32_t i = 2; i < list.count; ++i)
        if (First(list.bands[i]) - End(list.bands[i - 1]) < First(list.bands[best]) - End(list.bands[best - 1]))
            best = i;
    list.bands[best - 1] = Union(list.bands[best - 1], list.bands[best]);
    std::copy(list.bands + best + 1, list.bands + list.count, list.bands + best);
    --list.count;
}

}  // namespace

int FieldColorIndex(const tg::FieldRecord& f) {
    switch (f.kind) {
    case tg::kKindText: case tg::kKindCounterText: return f.kd.text.dialogColour;
    case tg::kKindBarcode: case tg::kKindCounterBarcode: return f.kd.barcode.dialogColour;
    case tg::kKindPicture: case tg::kKindBitmap: return f.kd.raw[kPictureColour];
    case tg::kKindMultiText: return f.kd.raw[kMultiColour];
    case tg::kKindRectangle: case tg::kKindLine: return f.kd.raw[kShapeColour];
    case tg::kKindCircle: return f.kd.raw[kCircleLineColour];
    default: return 0;
    }
}

void AddBand(PrintBandList& list, std::uint32_t first, std::uint32_t end) {
    std::uint32_t band = Band(first, end);
    std::uint32_t i = 0;
    while (i < list.count && !Overlap(list.bands[i], band)) ++i;
    if (i == list.count) {
        if (list.count == kMaxPrintBands) MakeRoom(list);
        list.bands[list.count++] = band;
        return;
    }
    band = Union(list.bands[i], band);
    // The growing band takes in every other band it comes to overlap.
    for (bool grew = true; grew;) {
        grew = false;
        for (std::uint32_t j = 0; j < list.count; ++j) {
            if (j == i || list.bands[j] == kDeletedBand || !Overlap(list.bands[j], band)) continue;
            band = Union(band, list.bands[j]);
            list.bands[j] = kDeletedBand;
            grew = true;
        }
    }
    list.bands[i] = band;
    list.count = static_cast<std::uint32_t>(
        std::remove(list.bands, list.bands + list.count, kDeletedBand) - list.bands);
}

std::vector<PrintBandList> ComputePrintBands(const BandLayout& layout) {
    static std::uint8_t colours[kColourTableBytes];
    int passes = QueryPtr(colours, DQ_COLOR_TABLE);
    if (passes <= 0) passes = 1;
    const int offset = Query(0, DQ_BAND_OFFSET);
    const int rows = layout.rows ? layout.rows : 1, columns = layout.columns ? layout.columns : 1;
    const int sheet = (rows - 1) * layout.pitchY + layout.length;
    std::vector<PrintBandList> sent;
    tg::ModelState& m = tg::Model();
    for (int pass = 0; pass < passes; ++pass) {
        PrintBandList list{};
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                if (!m.tablePtr) continue;
                for (int i = 0; i < m.slotCount; ++i) {
                    const tg::FieldRecord& f = m.tablePtr[i];
                    if (!f.inUse || IsDisabled(f) || (passes > 1 && FieldColorIndex(f) != pass)) continue;
                    RECT d = ToDots(RECT{f.left, f.top, f.right, f.bottom});
                    OffsetRect(&d, layout.pitchX * c + layout.x, layout.pitchY * r + layout.y);
                    const int first = std::max(0, static_cast<int>(d.top) - offset);
                    const int end = std::min(static_cast<int>(d.bottom) + 1, sheet);
                    AddBand(list, static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(std::max(end, first)));
                }
            }
        SortBands(list);
        if (passes > 1) Query(pass, DQ_SET_COLOR);
        QueryPtr(&list, DQ_SET_BANDS);
        sent.push_back(list);
    }
    return sent;
}

}  // namespace tgprint
