// The parsing half of the picture readers: plain code over a file's bytes,
// bounds-checked at every read.
#include <algorithm>
#include <cstring>

#include "tg_picture_readers.h"

namespace tg {

namespace {

constexpr std::size_t kInfoSize = sizeof(BITMAPINFOHEADER);
constexpr std::size_t kCoreSize = sizeof(BITMAPCOREHEADER);
constexpr std::size_t kQuadSize = sizeof(RGBQUAD);
constexpr std::size_t kTripleSize = sizeof(RGBTRIPLE);
constexpr std::size_t kBitfieldMasks = 3 * sizeof(DWORD);
constexpr std::uint32_t kMaxTableEntries = 256;

// PCX header places.
constexpr std::size_t kPcxVersionAt = 1, kPcxEncodingAt = 2, kPcxBitsAt = 3, kPcxXminAt = 4, kPcxYminAt = 6,
                      kPcxXmaxAt = 8, kPcxYmaxAt = 10, kPcxPaletteAt = 16, kPcxPlanesAt = 65, kPcxLineBytesAt = 66;
constexpr int kPcxHeaderColours = 16;
constexpr std::uint8_t kPcxRunFlag = 0xC0;
constexpr std::uint8_t kPcxRunCount = 0x3F;
constexpr std::uint8_t kPcxVersion3 = 3;
constexpr std::uint8_t kPcxVersionVga = 5;
constexpr int kPcxPlaneBits[3] = {2, 1, 0};  // red, green, blue into B, G, R bytes

// The Paint signatures, as two little-endian words.
constexpr std::uint16_t kPaint1Word0 = 0x6144, kPaint1Word1 = 0x4D6E;  // "DanM"
constexpr std::uint16_t kPaint2Word0 = 0x694C, kPaint2Word1 = 0x536E;  // "LinS"
constexpr std::size_t kPaintWidthAt = 4, kPaintHeightAt = 6;

constexpr std::size_t kBOrderAt = 36, kBWidthAt = 52, kBHeightAt = 56;
constexpr int kBRunOfZero = 256;

// Bytes that are not there read as absent: every getter checks.
bool Has(const FileBytes& f, std::size_t at, std::size_t n) { return at <= f.size() && n <= f.size() - at; }
std::uint16_t U16(const FileBytes& f, std::size_t at) {
    return static_cast<std::uint16_t>(f[at] | f[at + 1] << 8);
}
std::uint32_t U32(const FileBytes& f, std::size_t at) {
    return static_cast<std::uint32_t>(f[at]) | static_cast<std::uint32_t>(f[at + 1]) << 8 |
           static_cast<std::uint32_t>(f[at + 2]) << 16 | static_cast<std::uint32_t>(f[at + 3]) << 24;
}
std::int16_t I16(const FileBytes& f, std::size_t at) { return static_cast<std::int16_t>(U16(f, at)); }

std::uint32_t Stride(std::uint32_t width, std::uint32_t bits) { return (width * bits + 31) / 32 * 4; }

bool ValidSides(long width, long height) {
    return width > 0 && width <= kPictureMaxSide && height > 0 && height <= kPictureMaxSide &&
           static_cast<long long>(width) * height <= kPictureMaxPixels;
}

bool KnownBitCount(WORD bits) { return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32; }

// Colour table bytes after a 40-byte header, or -1 when it cannot be one.
long InfoTableBytes(const BITMAPINFOHEADER& h) {
    std::uint32_t entries = h.biClrUsed;
    if (!entries && h.biBitCount <= 8) entries = 1u << h.biBitCount;
    if (entries > kMaxTableEntries) return -1;
    long bytes = static_cast<long>(entries * kQuadSize);
    if (h.biCompression == BI_BITFIELDS) bytes += kBitfieldMasks;
    return bytes;
}

FileBytes NewInfoDib(int width, int height, WORD bits, const std::vector<RGBQUAD>& table, std::size_t bitsSize) {
    FileBytes dib(kInfoSize + table.size() * kQuadSize + bitsSize, 0);
    BITMAPINFOHEADER h{};
    h.biSize = kInfoSize;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = bits;
    h.biCompression = BI_RGB;
    h.biClrUsed = static_cast<DWORD>(table.size());
    std::memcpy(dib.data(), &h, kInfoSize);
    if (!table.empty()) std::memcpy(dib.data() + kInfoSize, table.data(), table.size() * kQuadSize);
    return dib;
}

RGBQUAD Quad(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return RGBQUAD{b, g, r, 0}; }

}  // namespace

bool HasExtension(const std::string& upperPath, const char* extension) {
    const std::size_t dot = upperPath.find_last_of('.');
    const std::size_t slash = upperPath.find_last_of("\\/:");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
    return upperPath.compare(dot + 1, std::string::npos, extension) == 0;
}

PictureFormat ClassifyPictureFile(const std::string& upperPath, const FileBytes& head, bool imagrelLoaded) {
    if (HasExtension(upperPath, "WMF")) return PictureFormat::Metafile;
    if (head.size() >= 2 && head[0] == 'B' && head[1] == 'M') {
        // A header that cannot be read is the bitmap reader's failure; a
        // readable one of another size goes on to the other readers.
        if (!Has(head, kBmpFileHeaderSize, sizeof(DWORD))) return PictureFormat::Bitmap;
        const std::uint32_t size = U32(head, kBmpFileHeaderSize);
        if (size == kInfoSize || size == kCoreSize) return PictureFormat::Bitmap;
    }
    if (imagrelLoaded) {
        if (head.size() >= 3 && std::memcmp(head.data(), "GIF", 3) == 0) return PictureFormat::Gif;
        if (HasExtension(upperPath, "JPG") || HasExtension(upperPath, "JIF")) return PictureFormat::Jpeg;
    }
    if (head.size() < kBFormatHeaderSize || head[0] != 'B') {
        if (head.size() > kPcxEncodingAt && head[0] == kPcxManufacturer && head[kPcxEncodingAt] == kPcxRunLength)
            return PictureFormat::Pcx;
        return PictureFormat::Paint;
    }
    return head[1] == 'M' || head[1] == 'C' ? PictureFormat::BFormat : PictureFormat::Paint;
}

// ---- Windows bitmaps.

FileBytes CoreToInfoHeader(const std::uint8_t* core, std::size_t size) {
    if (!core || size < kCoreSize) return {};
    BITMAPCOREHEADER c{};
    std::memcpy(&c, core, kCoreSize);
    const std::uint32_t entries = c.bcBitCount <= 8 ? 1u << c.bcBitCount : 0;
    if (size < kCoreSize + entries * kTripleSize) return {};
    std::vector<RGBQUAD> table(entries);
    for (std::uint32_t i = 0; i < entries; ++i) {
        const std::uint8_t* t = core + kCoreSize + i * kTripleSize;
        table[i] = RGBQUAD{t[0], t[1], t[2], 0};
    }
    FileBytes info = NewInfoDib(c.bcWidth, c.bcHeight, c.bcBitCount, table, 0);
    // Planes 1 and every other field 0, as the core header has no more.
    reinterpret_cast<BITMAPINFOHEADER*>(info.data())->biClrUsed = 0;
    return info;
}

FileBytes BmpInfoHeader(const FileBytes& file, std::uint32_t* bitsOffset, std::uint32_t* headerSize) {
    *bitsOffset = 0;
    *headerSize = 0;
    if (!Has(file, 0, kBmpFileHeaderSize + sizeof(DWORD)) || file[0] != 'B' || file[1] != 'M') return {};
    *bitsOffset = U32(file, kBmpBitsOffsetAt);
    *headerSize = U32(file, kBmpFileHeaderSize);
    const std::uint32_t offset = *bitsOffset;
    // The header part runs up to the bits and must be in the file.
    if (offset < kBmpFileHeaderSize + *headerSize || offset > file.size()) return {};
    const std::uint8_t* header = file.data() + kBmpFileHeaderSize;
    const std::size_t room = offset - kBmpFileHeaderSize;
    FileBytes info;
    if (*headerSize == kCoreSize) {
        info = CoreToInfoHeader(header, room);
    } else if (*headerSize == kInfoSize) {
        BITMAPINFOHEADER h{};
        std::memcpy(&h, header, kInfoSize);
        const long table = InfoTableBytes(h);
        if (table < 0 || room < kInfoSize + static_cast<std::size_t>(table)) return {};
        info.assign(header, header + kInfoSize + table);
    } else {
        return {};
    }
    if (info.empty()) return {};
    const auto* h = reinterpret_cast<const BITMAPINFOHEADER*>(info.data());
    const long height = h->biHeight < 0 ? -static_cast<long>(h->biHeight) : h->biHeight;
    const bool rle = h->biCompression == BI_RLE8 || h->biCompression == BI_RLE4;
    const bool rleFits = (h->biCompression == BI_RLE8 && h->biBitCount == 8) ||
                         (h->biCompression == BI_RLE4 && h->biBitCount == 4);
    if (!ValidSides(h->biWidth, height) || h->biPlanes != 1 || !KnownBitCount(h->biBitCount) ||
        (rle && (!rleFits || h->biHeight < 0)) ||
        (!rle && h->biCompression != BI_RGB && h->biCompression != BI_BITFIELDS))
        return {};
    return info;
}

FileBytes PackBmpBits(const FileBytes& file, const FileBytes& infoHeader, std::uint32_t bitsOffset) {
    if (infoHeader.size() < kInfoSize || bitsOffset > file.size()) return {};
    BITMAPINFOHEADER h{};
    std::memcpy(&h, infoHeader.data(), kInfoSize);
    const std::uint32_t height = static_cast<std::uint32_t>(h.biHeight < 0 ? -h.biHeight : h.biHeight);
    const std::size_t available = file.size() - bitsOffset;
    std::size_t need = 0;
    if (h.biCompression == BI_RLE8 || h.biCompression == BI_RLE4) {
        // Compressed bits: as many as the header says, all inside the file.
        need = h.biSizeImage;
        if (!need) return {};
    } else {
        need = static_cast<std::size_t>(Stride(static_cast<std::uint32_t>(h.biWidth), h.biBitCount)) * height;
    }
    if (need > available) return {};
    FileBytes dib(infoHeader);
    auto* out = reinterpret_cast<BITMAPINFOHEADER*>(dib.data());
    out->biSizeImage = static_cast<DWORD>(need);
    dib.insert(dib.end(), file.begin() + bitsOffset, file.begin() + bitsOffset + need);
    return dib;
}

// ---- PCX.

const std::uint8_t* PcxVersion3Palette() {
    // The 16 colours of the EGA default palette.
    static const std::uint8_t kPalette[kPcxHeaderColours * 3] = {
        0,   0,   0,   0,   0,   170, 0,   170, 0,   0,   170, 170, 170, 0,   0,   170, 0,   170,
        170, 85,  0,   170, 170, 170, 85,  85,  85,  85,  85,  255, 85,  255, 85,  85,  255, 255,
        255, 85,  85,  255, 85,  255, 255, 255, 85,  255, 255, 255};
    return kPalette;
}

FileBytes DecodePcx(const FileBytes& file) {
    if (!Has(file, 0, kPcxHeaderSize) || file[0] != kPcxManufacturer || file[kPcxEncodingAt] != kPcxRunLength)
        return {};
    const std::uint8_t version = file[kPcxVersionAt];
    const int bitsPerPlane = file[kPcxBitsAt];
    const int planes = file[kPcxPlanesAt];
    const int lineBytes = U16(file, kPcxLineBytesAt);
    const int width = I16(file, kPcxXmaxAt) - I16(file, kPcxXminAt) + 1;
    const int height = I16(file, kPcxYmaxAt) - I16(file, kPcxYminAt) + 1;
    if (!ValidSides(width, height) || planes < 1 || lineBytes < 1 || bitsPerPlane < 1 || bitsPerPlane > 8) return {};
    const bool rgb = bitsPerPlane == 8 && planes == 3;
    const bool planar = bitsPerPlane == 1 && planes > 1;
    if (planar && planes > 4) return {};
    // Each plane's line must hold the picture's width.
    if (static_cast<long>(lineBytes) * 8 < static_cast<long>(width) * bitsPerPlane) return {};
    if (!rgb && !planar && planes != 1) return {};
    int bits = rgb ? 24 : planar ? planes : bitsPerPlane;
    // The device-independent form knows 1, 4, 8 and 24 bits a pixel.
    const WORD dibBits = static_cast<WORD>(bits == 1 ? 1 : bits <= 4 ? 4 : bits <= 8 ? 8 : 24);

    std::vector<RGBQUAD> table;
    bool vgaPalette = false;
    if (dibBits <= 8) {
        const std::uint8_t* source = file.data() + kPcxPaletteAt;
        int colours = kPcxHeaderColours;
        if (bits == 1) {
            table = {Quad(0, 0, 0), Quad(255, 255, 255)};
        } else {
            if (bitsPerPlane == 8 && version >= kPcxVersionVga && file.size() >= kPcxPaletteTail + kPcxHeaderSize &&
                file[file.size() - kPcxPaletteTail] == kPcxPaletteMarker) {
                source = file.data() + file.size() - kPcxPaletteTail + 1;
                colours = static_cast<int>(kMaxTableEntries);
                vgaPalette = true;
            } else if (version == kPcxVersion3) {
                source = PcxVersion3Palette();
            }
            const int wanted = 1 << dibBits;
            table.assign(static_cast<std::size_t>(wanted), RGBQUAD{});
            for (int i = 0; i < std::min(colours, wanted); ++i)
                table[static_cast<std::size_t>(i)] = Quad(source[i * 3], source[i * 3 + 1], source[i * 3 + 2]);
        }
    }

    const std::uint32_t stride = Stride(static_cast<std::uint32_t>(width), dibBits);
    // One row more than the picture, as the reader always kept.
    FileBytes dib = NewInfoDib(width, height, dibBits, table, static_cast<std::size_t>(stride) * (height + 1));
    std::uint8_t* rows = dib.data() + kInfoSize + table.size() * kQuadSize;

    const std::size_t lineLength = static_cast<std::size_t>(lineBytes) * (rgb ? 3 : planar ? planes : 1);
    std::vector<std::uint8_t> line(std::max<std::size_t>(lineLength, stride));
    std::size_t at = kPcxHeaderSize;
    // The VGA palette at the end is no image data.
    std::size_t end = file.size();
    if (vgaPalette) end -= kPcxPaletteTail;
    for (int y = 0; y < height; ++y) {
        std::fill(line.begin(), line.end(), 0);
        std::size_t got = 0;
        while (got < lineLength && at < end) {
            std::uint8_t b = file[at++];
            std::size_t count = 1;
            if ((b & kPcxRunFlag) == kPcxRunFlag) {
                count = b & kPcxRunCount;
                if (at >= end) break;
                b = file[at++];
            }
            // A run never spills over the line's end.
            count = std::min(count, lineLength - got);
            std::fill_n(line.begin() + static_cast<std::ptrdiff_t>(got), count, b);
            got += count;
        }
        std::uint8_t* out = rows + static_cast<std::size_t>(height - y - 1) * stride;
        if (got < lineLength) {
            std::fill_n(out, stride, 0xFF);
            continue;
        }
        if (rgb) {
            for (int x = 0; x < width; ++x)
                for (int p = 0; p < 3; ++p)
                    out[x * 3 + kPcxPlaneBits[p]] = line[static_cast<std::size_t>(p) * lineBytes + x];
        } else if (planar) {
            for (int x = 0; x < width; ++x) {
                int value = 0;
                for (int p = 0; p < planes; ++p) {
                    const std::uint8_t byte = line[static_cast<std::size_t>(p) * lineBytes + x / 8];
                    if (byte & (0x80 >> (x % 8))) value |= 1 << p;
                }
                out[x / 2] |= static_cast<std::uint8_t>(x % 2 ? value : value << 4);
            }
        } else {
            std::memcpy(out, line.data(), std::min<std::size_t>(stride, static_cast<std::size_t>(lineBytes)));
        }
    }
    return dib;
}

// ---- Paint and the B format.

namespace {

bool StartMono(MonoPicture& out, int width, int height, std::size_t fileRowBytes) {
    if (!ValidSides(width, height) || !fileRowBytes) return false;
    const std::size_t rows = std::min<std::size_t>(static_cast<std::size_t>(height), kMonoPictureMaxBytes / fileRowBytes);
    if (!rows) return false;
    out.width = width;
    out.height = static_cast<int>(rows);
    out.rowBytes = (width + 15) / 16 * 2;
    // Rows the file does not give stay white.
    out.bits.assign(rows * static_cast<std::size_t>(out.rowBytes), 0xFF);
    return true;
}

std::uint8_t* MonoRow(MonoPicture& p, int y) { return p.bits.data() + static_cast<std::size_t>(y) * p.rowBytes; }

// One Paint version 2 row of `coded` bytes at `at` decoded into out.
void DecodePaintRow(const FileBytes& f, std::size_t at, std::size_t coded, std::uint8_t* out, std::size_t room) {
    const std::size_t end = at + coded;
    std::size_t got = 0;
    while (got < room && at < end) {
        const std::uint8_t b = f[at++];
        if (b == 0) {
            if (end - at < 2) break;
            const std::size_t count = std::min<std::size_t>(f[at], room - got);
            std::fill_n(out + got, count, f[at + 1]);
            got += count;
            at += 2;
        } else {
            const std::size_t count = std::min<std::size_t>({b, room - got, end - at});
            std::memcpy(out + got, f.data() + at, count);
            got += count;
            at += count;
        }
    }
}

}  // namespace

bool DecodePaint(const FileBytes& file, MonoPicture& out) {
    if (!Has(file, 0, kPaintHeaderSize)) return false;
    const std::uint16_t w0 = U16(file, 0), w1 = U16(file, 2);
    const bool v1 = w0 == kPaint1Word0 && w1 == kPaint1Word1;
    const bool v2 = w0 == kPaint2Word0 && w1 == kPaint2Word1;
    if (!v1 && !v2) return false;
    const int width = U16(file, kPaintWidthAt), height = U16(file, kPaintHeightAt);
    const std::size_t rowBytes = static_cast<std::size_t>(width) / 8;
    if (!StartMono(out, width, height, rowBytes)) return false;
    const std::size_t copy = std::min<std::size_t>(rowBytes, static_cast<std::size_t>(out.rowBytes));
    if (v1) {
        if (!Has(file, kPaintHeaderSize, rowBytes * static_cast<std::size_t>(height))) return false;
        for (int y = 0; y < out.height; ++y)
            std::memcpy(MonoRow(out, y), file.data() + kPaintHeaderSize + static_cast<std::size_t>(y) * rowBytes, copy);
        return true;
    }
    const std::size_t map = kPaintHeaderSize;
    if (!Has(file, map, static_cast<std::size_t>(height) * 2)) return false;
    std::size_t at = map + static_cast<std::size_t>(height) * 2;
    for (int y = 0; y < out.height; ++y) {
        const std::size_t coded = U16(file, map + static_cast<std::size_t>(y) * 2);
        if (!coded) continue;  // a blank row
        if (!Has(file, at, coded)) break;
        DecodePaintRow(file, at, coded, MonoRow(out, y), copy);
        at += coded;
    }
    return true;
}

bool DecodeBFormat(const FileBytes& file, MonoPicture& out) {
    if (!Has(file, 0, kBFormatHeaderSize) || file[0] != 'B' || (file[1] != 'M' && file[1] != 'C')) return false;
    const std::uint32_t width = U32(file, kBWidthAt), height = U32(file, kBHeightAt);
    if (width > static_cast<std::uint32_t>(kPictureMaxSide) || height > static_cast<std::uint32_t>(kPictureMaxSide))
        return false;
    const std::size_t rowBytes = (width + 15) / 8 & ~1u;
    if (!StartMono(out, static_cast<int>(width), static_cast<int>(height), rowBytes)) return false;
    const bool swap = U32(file, kBOrderAt) != kBFormatNativeOrder;
    std::size_t at = kBFormatHeaderSize;
    int rowsRead = 0;
    if (file[1] == 'M') {
        for (; rowsRead < out.height && Has(file, at, rowBytes); ++rowsRead, at += rowBytes)
            std::memcpy(MonoRow(out, rowsRead), file.data() + at, rowBytes);
    } else {
        // Runs carry on across rows; the counts are unsigned bytes.
        std::size_t runLeft = 0;
        std::uint8_t runValue = 0;
        bool ended = false;
        for (; rowsRead < out.height && !ended; ++rowsRead) {
            std::uint8_t* row = MonoRow(out, rowsRead);
            for (std::size_t x = 0; x < rowBytes; ++x) {
                if (!runLeft) {
                    if (at >= file.size()) {
                        ended = true;
                        break;
                    }
                    const std::uint8_t b = file[at++];
                    if (b != kBFormatRunByte) {
                        row[x] = b;
                        continue;
                    }
                    if (!Has(file, at, 2)) {
                        ended = true;
                        break;
                    }
                    runLeft = file[at] ? file[at] : kBRunOfZero;
                    runValue = file[at + 1];
                    at += 2;
                }
                row[x] = runValue;
                --runLeft;
            }
            if (ended) break;
        }
    }
    if (swap)
        for (int y = 0; y < rowsRead; ++y) {
            std::uint8_t* row = MonoRow(out, y);
            for (std::size_t x = 0; x + 1 < rowBytes; x += 2) std::swap(row[x], row[x + 1]);
        }
    return true;
}

// ---- Metafiles.

bool ValidMetafileBits(const std::uint8_t* data, std::size_t size) {
    // METAHEADER: type 1 or 2, header size 9 words, version 0x100 or 0x300,
    // the size in words at 6; then records of a u32 size in words (at least
    // 3: the size and the function) and a u16 function, the last function 0.
    constexpr std::size_t kHeaderBytes = 18, kRecordMinWords = 3;
    constexpr std::uint16_t kHeaderWords = 9, kVersion1 = 0x100, kVersion3 = 0x300;
    if (!data || size < kHeaderBytes) return false;
    const FileBytes head(data, data + kHeaderBytes);
    const std::uint16_t type = U16(head, 0), words = U16(head, 2), version = U16(head, 4);
    if ((type != 1 && type != 2) || words != kHeaderWords || (version != kVersion1 && version != kVersion3))
        return false;
    std::size_t at = kHeaderBytes;
    while (size - at >= kRecordMinWords * 2) {
        const std::uint32_t recordWords = static_cast<std::uint32_t>(data[at]) | data[at + 1] << 8 |
                                          data[at + 2] << 16 | static_cast<std::uint32_t>(data[at + 3]) << 24;
        const std::uint16_t function = static_cast<std::uint16_t>(data[at + 4] | data[at + 5] << 8);
        if (recordWords < kRecordMinWords || recordWords > (size - at) / 2) return false;
        if (function == 0) return true;
        at += static_cast<std::size_t>(recordWords) * 2;
    }
    return false;
}

bool ReadPlaceableBounds(const FileBytes& file, PlaceableBounds& out) {
    if (!Has(file, 0, kPlaceableHeaderSize) || U32(file, 0) != kPlaceableMetafileKey) return false;
    out.left = I16(file, 6);
    out.top = I16(file, 8);
    out.right = I16(file, 10);
    out.bottom = I16(file, 12);
    return true;
}

SIZE PlaceableTargetSize(int boxWidth, int boxHeight, int labelWidth, int labelLength) {
    if (boxWidth <= 0 || boxHeight <= 0) return SIZE{0, 0};
    long w = static_cast<long>(labelWidth) * kMetafileLabelShare / 100;
    long h = static_cast<long>(static_cast<long long>(w) * boxHeight / boxWidth);
    const long most = static_cast<long>(labelLength) * kMetafileLabelShare / 100;
    if (h > most) {
        h = most;
        w = static_cast<long>(static_cast<long long>(h) * boxWidth / boxHeight);
    }
    return SIZE{w, h};
}

std::string InsertFilterPair(const std::string& filter, const std::string& pair) {
    std::vector<std::size_t> bars;
    for (std::size_t i = 0; i < filter.size(); ++i)
        if (filter[i] == '|') bars.push_back(i);
    if (bars.size() < 3) {
        const bool joined = filter.empty() || filter.back() == '|';
        return filter + (joined ? "" : "|") + pair;
    }
    // Pairs end at every second bar; the last pair starts after the bar
    // that ends the pair before it.
    const bool closed = bars.back() == filter.size() - 1;
    const std::size_t pairs = closed ? bars.size() / 2 : (bars.size() + 1) / 2;
    const std::size_t start = bars[2 * (pairs - 1) - 1] + 1;
    std::string inserted = pair;
    if (!inserted.empty() && inserted.back() != '|') inserted += '|';
    return filter.substr(0, start) + inserted + filter.substr(start);
}

}  // namespace tg
