// Pictures as downloaded ZPL graphics, and font downloads.
#include <cstdio>
#include <cstring>
#include <fstream>

#include "tg_driver_util.h"
#include "zpl_driver.h"

namespace kormin {
namespace {

const char kHex[] = "0123456789ABCDEF";
constexpr std::size_t kFontFileBlock = 16384;

// Count letters of the compression: "g".."z" for 20..400, "G".."Y" for 1..19.
std::string RunCount(int k) {
    // Expects 0 to 400, the cap CompressHexRow puts on a run; more would step past "z". The larger
    // letter comes first and the two add up: 47 gives 102 + 2 = "h" for 40, then 70 + 7 = "M" for
    // the rest.
    std::string out;
    if (k >= 20) {
        out += static_cast<char>(102 + k / 20);
        k %= 20;
    }
    if (k >= 1) out += static_cast<char>(70 + k);
    return out;
}

}  // namespace

// Packs one row of hex digits, so "FFFFF0" becomes "KF0". A run above 400 is split, and the next
// turn of the loop starts a new run with the same digit.
std::string CompressHexRow(const std::string& hex) {
    std::string out;
    size_t i = 0;
    while (i < hex.size()) {
        size_t j = i;
        while (j < hex.size() && hex[j] == hex[i] && j - i < 400) ++j;
        int k = static_cast<int>(j - i);
        // Two equal digits are no longer than a count letter plus a digit, so only runs from three
        // on are packed.
        if (k >= 3) out += RunCount(k) + hex[i];
        else out.append(static_cast<size_t>(k), hex[i]);
        i = j;
    }
    return out;
}

// rows: one bit per pixel, stored 1 = white, top row first.
bool Driver::WriteGraphicRows(const std::vector<std::uint8_t>& rows, int rowBytes, int height, int stride,
                              bool progress) {
    // The bits go out as they are given, since DownloadBitmap has already inverted them. Returns
    // false at the first failed write, leaving the graphic incomplete.
    const bool compress = UsesHexCompression(cfg_);
    // The driver's progress bar moves every tenth of the rows.
    const int step = height >= 10 ? height / 10 : 1;
    // Holds the packed form of the row before, not the ":" sent for it, so a third equal row still
    // compares as equal.
    std::string previous;
    for (int y = 0; y < height; ++y) {
        std::string hex;
        hex.reserve(static_cast<size_t>(rowBytes) * 2);
        for (int b = 0; b < rowBytes; ++b) {
            std::uint8_t v = rows[static_cast<size_t>(y) * stride + b];
            hex += kHex[v >> 4];
            hex += kHex[v & 15];
        }
        bool ok;
        if (!compress) {
            ok = out_.Put(hex + "\r\n");
        } else {
            std::string c = CompressHexRow(hex);
            std::string text = (y > 0 && c == previous) ? std::string(":") : c;
            // In packed form the line break goes before each row but the first, and the return
            // statement adds the last one. Plain rows carry their own break at the end.
            ok = out_.Put((y > 0 ? "\r\n" : "") + text);
            previous = c;
        }
        if (!ok) return false;
        // With 250 rows the step is 25 and the bar moves at 25, 50 and so on up to 225. The final
        // position is left to DownloadBitmap.
        if (progress && (y + 1) % step == 0 && y + 1 < height) Service(DS_PROGRESS_SET, static_cast<tg::PtrWord>(y + 1));
    }
    return !compress || out_.Put("\r\n");
}

bool Driver::DownloadBitmap(const std::vector<std::uint8_t>& bits, int width, int height, int stride) {
    // Even row length; ink is 1 in ZPL, so invert and clear the padding.
    const int pictureBytes = (width + 7) / 8;
    // Rounds up to an even count: 20 pixels need 3 bytes and are sent as 4. The extra byte stays 0
    // from the vector's fill, which prints nothing.
    const int rowBytes = (pictureBytes + 1) & ~1;
    std::vector<std::uint8_t> rows(static_cast<size_t>(rowBytes) * height, 0);
    // Keeps only the real pixels of the last picture byte. For a width of 20, four bits are used
    // and the mask is 0xF0; without it the inverted padding could print as ink.
    const std::uint8_t lastMask = (width % 8) ? static_cast<std::uint8_t>(0xFF << (8 - width % 8)) : 0xFF;
    for (int y = 0; y < height; ++y)
        for (int b = 0; b < pictureBytes; ++b) {
            std::uint8_t v = static_cast<std::uint8_t>(~bits[static_cast<size_t>(y) * stride + b]);
            if (b == pictureBytes - 1) v &= lastMask;
            rows[static_cast<size_t>(y) * rowBytes + b] = v;
        }
    char head[96];
    // The total is the unpacked size, even when the rows are then sent compressed.
    std::snprintf(head, sizeof head, "DGBTMAP%03d,%05d,%03d,", job_.bitmapsLabel, rowBytes * height, rowBytes);
    if (!out_.Cmd(std::string(head) + "\r\n")) return false;
    const bool progress = service_ && !job_.remotePort && (height > 100 || width > 100);
    if (progress) Service(DS_PROGRESS_START, static_cast<tg::PtrWord>(height));
    bool ok = WriteGraphicRows(rows, rowBytes, height, rowBytes, progress);
    // Runs after a failed write too, so a started progress display is ended in either case.
    if (progress) {
        Service(DS_PROGRESS_SET, static_cast<tg::PtrWord>(height));
        Service(DS_PROGRESS_END, 0);
    }
    return ok;
}

int Driver::BitBlt(int x, int y, HBITMAP bitmap) {
    // Read before EndField, so nothing that call does to job_ can change the choices below.
    const bool special = job_.counterMark || job_.variableMark;
    EndField();
    // Counted before the pass is looked at, so a picture skipped in pass 1 still uses up its
    // number. DGBTMAP and BTMAP names match only if both passes meet the pictures in the same
    // order.
    ++job_.bitmapsLabel;
    ++job_.bitmapsJob;
    job_.fieldPrinted = true;
    if (InPass1()) {
        // Nothing to download counts as success here; 0 is kept for real failures.
        if (!(special || job_.fullSetup) || !bitmap) return 1;
        // Colour pictures only with "BW": dithered by the driver.
        const auto colour = cfg_.blackWhiteBitmaps ? tgdrv::ColourBitmaps::kDither : tgdrv::ColourBitmaps::kRefuse;
        tgdrv::MonoRows mono;
        switch (tgdrv::BitmapToMonoRows(bitmap, colour, palette_, &mono)) {
        case tgdrv::MonoResult::kOk: break;
        case tgdrv::MonoResult::kCaptureFailed:
            if (mono.colour) desktop_->Message(nullptr, "Out of memory!", "Print color bitmap", MB_OK);
            return 0;
        case tgdrv::MonoResult::kDitherFailed:
            desktop_->Message(nullptr, "Out of memory!", "Floyd dithering", MB_OK);
            return 0;
        default: return 0;
        }
        return DownloadBitmap(mono.bits, mono.width, mono.rows, mono.stride) ? 1 : 0;
    }
    const bool cpl = cfg_.model == kModelCpl;
    // The same two conditions made pass 1 skip the download, so there is no picture to recall.
    if (cpl && !special && !job_.fullSetup) return 1;
    char name[48];
    std::snprintf(name, sizeof name, "BTMAP%03d,1,1", job_.bitmapsLabel);
    bool ok = FieldOrigin(x, y) && out_.Fmt(std::string((cpl && special) ? "XV" : "XG") + name) && out_.FieldEnd();
    return ok ? 1 : 0;
}

void Driver::ReadFontList() {
    // Set before reading, so a missing or empty list is not read again for each query.
    fontListRead_ = true;
    fonts_.clear();
    // Beside the driver, not wherever the current folder happens to be.
    const std::string ini = moduleDir_ + "ZEBRA.INI";
    for (int i = 1; i <= 100; ++i) {
        char key[16], value[512];
        std::snprintf(key, sizeof key, "FONT%d", i);
        GetPrivateProfileStringA("TTFONTS", key, "", value, sizeof value, ini.c_str());
        // The first missing number ends the list, so entries after a gap are not seen.
        if (!value[0]) break;
        // Tokens end at blanks, "=" or ",".
        std::vector<std::string> tokens;
        char token[512];
        for (const char* p = value; *(p = tgdrv::OptSkipBlanks(p));) {
            p = tgdrv::OptReadToken(token, sizeof token, p, ',');
            if (token[0]) tokens.push_back(token);
        }
        if (tokens.size() < 2) continue;
        FontEntry e;
        e.file = tokens[0];
        // The name is tried as written first, then in the driver's folder. An entry found in
        // neither place is dropped, but the numbering goes on.
        if (GetFileAttributesA(e.file.c_str()) == INVALID_FILE_ATTRIBUTES &&
            GetFileAttributesA((moduleDir_ + e.file).c_str()) != INVALID_FILE_ATTRIBUTES)
            e.file = moduleDir_ + e.file;
        if (GetFileAttributesA(e.file.c_str()) == INVALID_FILE_ATTRIBUTES) continue;
        size_t t = 1;
        // Style words stand between file and face, and the first other word is the face:
        // "arial.fnt bold Arial" gives style 1 and face "ARIAL". An entry with no face is dropped.
        for (; t < tokens.size(); ++t) {
            std::string u = tokens[t];
            for (char& c : u) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
            if (u == "BOLD") e.style |= 1;
            else if (u == "ITALIC") e.style |= 2;
            else if (u == "UNDERLINE") e.style |= 4;
            else if (u == "NORMAL") {
            } else break;
        }
        if (t >= tokens.size()) continue;
        e.face = tokens[t];
        for (char& c : e.face) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
        fonts_.push_back(e);
    }
}

int Driver::DownloadFontQuery(const char* value) {
    if (!cfg_.trueType || !value) return 0;
    std::string face = value;
    // The buffer holds more than the string: after the terminating zero come one flag byte and a
    // 16-bit style, so the caller must supply three more bytes. The style may lie at an odd
    // address, hence memcpy.
    const size_t n = face.size();
    faceFlags_ = static_cast<std::uint8_t>(value[n + 1]);
    std::uint16_t st;
    std::memcpy(&st, value + n + 2, sizeof st);
    faceStyle_ = st;
    // Drops four characters, the "::" and the two after it; a name no longer than that becomes
    // empty.
    if (face.rfind("::", 0) == 0) face = face.size() > 4 ? face.substr(4) : std::string();
    faceName_ = face;
    // This model needs no font list; DownloadTrueTypeFile works from faceName_ set above.
    if (cfg_.model == kModelCpl) return 1;
    if (!fontListRead_) ReadFontList();
    int style = 0;
    if ((faceStyle_ & 0x1002) == 0x1002) style = 1;
    else if ((faceStyle_ & 0x1004) == 0x1004) style = 2;
    else if ((faceStyle_ & 0x1008) == 0x1008) style = 4;
    std::string up = face;
    for (char& c : up) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    lastFontEntry_ = -1;
    // Letters start at 74, "J", so the seventeenth font gets 74 + 16 = "Z". DownloadFontFile does
    // not check this limit itself.
    if (downloadedFonts_ > 16) return 0;
    for (size_t i = 0; i < fonts_.size(); ++i) {
        if (fonts_[i].style == style && fonts_[i].face == up) {
            lastFontEntry_ = static_cast<int>(i);
            return 1;
        }
    }
    return 0;
}

bool Driver::DownloadFontFile(FontEntry& e) {
    if (e.downloaded) return true;
    if (!tgdrv::SendFileInBlocks(e.file, kFontFileBlock, [&](const char* data, std::size_t n) {
            return out_.Put(data, n);
        }))
        return false;
    // Strips folder and extension, so "C:\FONTS\ARIAL.FNT" is assigned as "R:ARIAL.FNT".
    std::string base = e.file.substr(e.file.find_last_of("\\/:") == std::string::npos ? 0 : e.file.find_last_of("\\/:") + 1);
    base = base.substr(0, base.find('.'));
    e.letter = static_cast<char>(74 + downloadedFonts_);
    bool ok = out_.Put("\r\n") && out_.BeginFormat() &&
              out_.Fmt(std::string("CW") + e.letter + ",R:" + base + ".FNT") && out_.Fmt("FS") &&
              out_.EndFormat() && out_.Put("\r\n");
    // Only full success uses up the letter; after a failure the next call sends the file again
    // with the same one.
    if (ok) {
        e.downloaded = true;
        ++downloadedFonts_;
    }
    return ok;
}

}  // namespace kormin

namespace kormin {

// CPL: the Windows TrueType file of the face asked for last, sent once per
// job as "~DT" face "," size ",". -1 when the file cannot be opened.
int Driver::DownloadTrueTypeFile() {
    // Relies on DownloadFontQuery having set faceName_. Returns 1 when sent, and 0 when there is
    // nothing to send or a write fails.
    if (faceName_.empty() || trueTypeSent_.count(faceName_)) return 0;
    char value[30] = {};
    const std::string key = faceName_ + " (TrueType)";
    GetProfileStringA("fonts", key.c_str(), "", value, sizeof value);
    if (!value[0]) return 0;
    std::string file = value;
    // The registered extension is replaced, so "ARIAL.FOT" leads to "ARIAL.TTF" in the system
    // directory.
    const std::size_t dot = file.find('.');
    if (dot != std::string::npos) file = file.substr(0, dot);
    file += ".TTF";
    char system[MAX_PATH] = {};
    GetSystemDirectoryA(system, MAX_PATH);
    file = std::string(system) + "\\" + file;
    long long size = 0;
    {
        // Opened at the end so that tellg gives the length, which must go out ahead of the data.
        // The inner block closes the file before it is sent.
        std::ifstream in(file, std::ios::binary | std::ios::ate);
        if (!in) return -1;
        size = static_cast<long long>(in.tellg());
    }
    const bool ok = out_.Cmd("DT" + faceName_ + "," + std::to_string(size) + ",") &&
                    tgdrv::SendFileInBlocks(file, kFontFileBlock, [&](const char* data, std::size_t n) {
                        return out_.Put(data, n);
                    });
    if (ok) trueTypeSent_.insert(faceName_);
    return ok ? 1 : 0;
}

}  // namespace kormin
