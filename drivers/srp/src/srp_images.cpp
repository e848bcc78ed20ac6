// Images: kept in the printer's flash memory as PCX pictures and placed by
// name, or loaded raw with each label.
#include <algorithm>
#include <cstring>

#include "srp_driver.h"
#include "srp_format.h"
#include "tg_bytes.h"
#include "tg_driver_util.h"

namespace pelo {
namespace {

constexpr int kProgressThreshold = 100;  // rows or dots
constexpr std::size_t kImageNameLength = 8;

// The bits of a row beyond the width: low bits of the last picture byte.
std::uint8_t PadMask(int width) {
    const int used = width % 8;
    return used ? static_cast<std::uint8_t>(0xFF >> used) : 0;
}

}  // namespace

void Driver::Progress(int code, int value) const { Service(code, static_cast<tg::PtrWord>(value)); }

// One bit per pixel, set = white, top row first; colour bitmaps dithered.
bool Driver::ImageRows(HBITMAP bitmap, tgdrv::MonoRows* mono) {
    switch (tgdrv::BitmapToMonoRows(bitmap, tgdrv::ColourBitmaps::kDither, palette_, mono)) {
    case tgdrv::MonoResult::kOk: return true;
    case tgdrv::MonoResult::kCaptureFailed:
        if (mono->colour) screen_.StopMessage("Out of memory!", "Print color bmp");
        return false;
    case tgdrv::MonoResult::kDitherFailed: screen_.StopMessage("Out of memory!", "Floyd dithering"); return false;
    default: return false;
    }
}

int Driver::BitBlt(int x, int y, HBITMAP bitmap) {
    const bool variable = variableMark_ || counterMark_;
    ++imageNumber_;
    if (!templateMode_ && cfg_.flash && !variable) {
        // The stored image is placed again by its record.
        BeginField(FieldKind::kImage, true);
        return 1;
    }
    tgdrv::MonoRows mono;
    if (!ImageRows(bitmap, &mono)) {
        BeginField(FieldKind::kImage, true);  // the field keeps its number
        return 0;
    }
    const int width = mono.width, stride = mono.stride;
    int rows = mono.rows;
    const std::vector<std::uint8_t>& bits = mono.bits;
    if (labelLength_ > 0 && y + rows > labelLength_) rows = std::max(0, labelLength_ - y);
    const bool fresh = templateMode_;
    // Without flash memory every image goes again with every label.
    Recording r = BeginField(FieldKind::kImage, true, !cfg_.flash);
    if (r.refused) return 0;
    if (!r.record) return 1;
    SrpFieldRecord& rec = *r.record;
    rec.rect = RECT{x, y, x + width, y + rows};
    if (fresh) {
        rec.imageNumber = imageNumber_;
        // A name that cannot be quoted gets a number, as an unnamed image.
        const std::string name = rec.name.substr(0, kImageNameLength);
        rec.imageName = name.empty() || !SrpQuotable(name) ? Format("%s%03d", "BM", imageNumber_) : name;
    }
    if (rows == 0) return 1;
    const bool progress = progressAllowed_ && service_ && (rows > kProgressThreshold || width > kProgressThreshold);
    if (progress) Progress(DS_PROGRESS_START, rows);
    bool ok;
    if (cfg_.flash) {
        if (!fresh) SendLine("\r\nID'" + rec.imageName + "'\r\n");
        ok = StoreImage(rec, bits, stride, width, rows, progress);
    } else {
        ok = LoadImage(x, y, bits, stride, width, rows, progress);
    }
    if (progress) Progress(DS_PROGRESS_END, 0);
    return ok ? 1 : 0;
}

bool Driver::PutRows(const std::vector<std::uint8_t>& bytes, const std::vector<std::size_t>& rowEnds,
                     bool progress) {
    // Progress at every tenth of the rows, at least every row.
    const std::size_t rows = rowEnds.size();
    const std::size_t step = std::max<std::size_t>(1, rows / 10);
    std::size_t from = 0;
    for (std::size_t done = 0; done < rows;) {
        done = std::min(rows, done + step);
        const std::size_t to = rowEnds[done - 1];
        if (!Put(bytes.data() + from, to - from)) return false;
        from = to;
        if (progress) Progress(DS_PROGRESS_SET, static_cast<int>(done));
    }
    return true;
}

bool Driver::StoreImage(const SrpFieldRecord& rec, const std::vector<std::uint8_t>& bits, int stride, int width,
                        int rows, bool progress) {
    // PCX rows are an even number of bytes; every bit beyond the width is white.
    const int pictureBytes = (width + 7) / 8;
    const int rowBytes = (pictureBytes + 1) & ~1;
    std::vector<std::uint8_t> row(static_cast<std::size_t>(rowBytes));
    std::vector<std::uint8_t> scratch(static_cast<std::size_t>(rowBytes) * 2);
    std::vector<std::uint8_t> encoded;
    std::vector<std::size_t> rowEnds;
    for (int y = 0; y < rows; ++y) {
        std::fill(row.begin(), row.end(), 0xFF);
        std::memcpy(row.data(), bits.data() + static_cast<std::size_t>(y) * stride, pictureBytes);
        row[pictureBytes - 1] |= PadMask(width);
        const int n = tgdrv::PcxEncodeRow(row.data(), scratch.data(), rowBytes);
        encoded.insert(encoded.end(), scratch.begin(), scratch.begin() + n);
        rowEnds.push_back(encoded.size());
    }
    std::uint8_t header[tgdrv::kPcxHeaderSize];
    tgdrv::PcxInitHeader(header, rowBytes, width - 1, rows);
    const int total = tgdrv::kPcxHeaderSize + static_cast<int>(encoded.size());
    downloadMark_ = true;
    return Put(Format("IS%d,'%s'", total, rec.imageName.c_str())) && Put(header, sizeof header) &&
           PutRows(encoded, rowEnds, progress) && SendLine("\r\n");
}

bool Driver::LoadImage(int x, int y, const std::vector<std::uint8_t>& bits, int stride, int width, int rows,
                       bool progress) {
    const int rowBytes = (width + 7) / 8;
    std::uint8_t head[12] = {'\r', '\n', 'L', 'D'};
    tg::PutU16LE(head + 4, static_cast<std::uint16_t>(x));
    tg::PutU16LE(head + 6, static_cast<std::uint16_t>(y));
    tg::PutU16LE(head + 8, static_cast<std::uint16_t>(rowBytes));
    tg::PutU16LE(head + 10, static_cast<std::uint16_t>(rows));
    // The printer sets ink for set bits; nothing beyond the width prints.
    const std::uint8_t lastMask = static_cast<std::uint8_t>(~PadMask(width));
    std::vector<std::uint8_t> body(static_cast<std::size_t>(rowBytes) * rows);
    std::vector<std::size_t> rowEnds;
    for (int r = 0; r < rows; ++r) {
        for (int b = 0; b < rowBytes; ++b) {
            std::uint8_t v = static_cast<std::uint8_t>(~bits[static_cast<std::size_t>(r) * stride + b]);
            if (b == rowBytes - 1) v &= lastMask;
            body[static_cast<std::size_t>(r) * rowBytes + b] = v;
        }
        rowEnds.push_back(static_cast<std::size_t>(r + 1) * rowBytes);
    }
    return Put(head, sizeof head) && PutRows(body, rowEnds, progress) && SendLine("");
}

}  // namespace pelo
