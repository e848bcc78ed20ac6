// Pictures: downloaded as PCX graphics and placed by name, sent directly on
// printers that store no graphics, or kept as variable graphics ("GW") that
// travel with each label's data.
#include <cstdio>
#include <cstring>

#include "epl_driver.h"
#include "tg_driver_util.h"

namespace vostel {
namespace {

constexpr int kGraphicNameLength = 8;
constexpr int kProgressRows = 100;   // more rows than this report progress
constexpr int kProgressWidth = 101;  // as does this width
constexpr int kProgressSteps = 10;

}  // namespace

// One-bit rows of a bitmap, top row first, 1 = white. Colour bitmaps are
// dithered with "BW", else matched to black and white.
bool Driver::BitmapRows(HBITMAP bitmap, tgdrv::MonoRows* mono) {
    const auto colour = opt_.dither ? tgdrv::ColourBitmaps::kDither : tgdrv::ColourBitmaps::kMatch;
    const char* caption = nullptr;
    switch (tgdrv::BitmapToMonoRows(bitmap, colour, palette_, mono)) {
    case tgdrv::MonoResult::kOk: return true;
    case tgdrv::MonoResult::kCaptureFailed: caption = "Print color bitmap"; break;
    case tgdrv::MonoResult::kDitherFailed: caption = "Floyd dithering"; break;
    default: return false;
    }
    ui_.ShowError("Out of memory!", caption);
    Service(DS_PROGRESS_END, 0);
    return false;
}

bool Driver::SendBitmap(bool variable, int x, int y, int width, int rows, const std::vector<std::uint8_t>& bits,
                        int stride, const std::string& name) {
    const int bytesPerRow = (width + 7) / 8;
    // The padding bits of each row's last byte print white.
    const std::uint8_t pad = width % 8 ? static_cast<std::uint8_t>(0xFF >> (width % 8)) : 0;
    std::vector<std::uint8_t> packed(static_cast<std::size_t>(bytesPerRow) * rows);
    for (int r = 0; r < rows; ++r) {
        std::memcpy(&packed[static_cast<std::size_t>(r) * bytesPerRow], &bits[static_cast<std::size_t>(r) * stride],
                    static_cast<std::size_t>(bytesPerRow));
        packed[static_cast<std::size_t>(r) * bytesPerRow + bytesPerRow - 1] |= pad;
    }
    if (variable) {
        if (variables_.size() + bitmaps_.size() >= kMaxTableEntries) {
            refused_ = true;  // the label would miss this picture
            return false;
        }
        bitmaps_.push_back(BitmapEntry{x, y, bytesPerRow, rows, std::move(packed)});
        return true;
    }
    std::vector<std::uint8_t> scratch(static_cast<std::size_t>(bytesPerRow) * 2 + 2);
    const long total =
        tgdrv::PcxEncodeRows(packed.data(), scratch.data(), bytesPerRow, 0, rows, bytesPerRow) + tgdrv::kPcxHeaderSize;
    const bool direct = opt_.IsQb() && !opt_.flash;
    char buf[96];
    bool ok;
    if (!direct) {
        ok = SendLine("GK\"" + name + "\"");
        if (ok && opt_.IsQb()) ok = SendLine("GS");
        std::snprintf(buf, sizeof buf, "GM\"%s\"%ld", name.c_str(), total);
        ok = ok && SendLine(buf);
    } else {
        std::snprintf(buf, sizeof buf, "GX%d,%d,%ld", x, y, total);
        ok = Write(buf);
    }
    std::uint8_t header[tgdrv::kPcxHeaderSize];
    tgdrv::PcxInitHeader(header, bytesPerRow, width - 1, rows);
    ok = ok && Write(std::string(reinterpret_cast<const char*>(header), sizeof header));
    const bool report = service_ && progressAllowed_ && (rows > kProgressRows || width >= kProgressWidth);
    if (report) Service(DS_PROGRESS_START, static_cast<tg::PtrWord>(rows));
    const int step = rows / kProgressSteps > 0 ? rows / kProgressSteps : 1;
    for (int r = 0; ok && r < rows; ++r) {
        const int n = tgdrv::PcxEncodeRow(&packed[static_cast<std::size_t>(r) * bytesPerRow], scratch.data(), bytesPerRow);
        ok = Write(std::string(reinterpret_cast<const char*>(scratch.data()), static_cast<std::size_t>(n)));
        if (report && r % step == 0) Service(DS_PROGRESS_SET, static_cast<tg::PtrWord>(r));
    }
    if (report) Service(DS_PROGRESS_END, 0);
    return ok;
}

int Driver::BitBlt(int x, int y, HBITMAP bitmap) {
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    fieldOutput_ = true;
    const bool marked = counterMark_ || variableMark_;
    counterMark_ = variableMark_ = false;
    ++bitmapNumber_;
    char numbered[16];
    std::snprintf(numbered, sizeof numbered, "BM%03d", bitmapNumber_);
    const std::string name =
        fieldName_.empty() ? std::string(numbered) : EplSafeName(fieldName_.substr(0, kGraphicNameLength));
    EndField();
    const bool variable = marked && opt_.formVariables;
    const bool direct = opt_.IsQb() && !opt_.flash;
    if (!InPass2()) {
        if (direct || variable) return 1;  // sent with the second rendering
    } else if (!variable && !direct) {
        if (!marked && !FormPending()) return 0;
        char buf[96];
        std::snprintf(buf, sizeof buf, "GG%d,%d,\"%s\"", x, y, name.c_str());
        return SendLine(buf) ? 1 : 0;
    }
    // Download.
    if (opt_.noDownload) return 1;
    if (!marked && !wholeLabel_) return 1;  // stored with the job's first label
    if (marked && !opt_.formVariables) variableBitmap_ = true;
    tgdrv::MonoRows mono;
    if (!BitmapRows(bitmap, &mono)) return 0;
    return SendBitmap(variable, x, y, mono.width, mono.rows, mono.bits, mono.stride, name) ? 1 : 0;
}

}  // namespace vostel
