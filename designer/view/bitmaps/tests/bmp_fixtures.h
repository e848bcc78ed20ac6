// Windows bitmap files made by the tests: rows bottom-up, padded to 32
// bits, with a 40-byte or a 12-byte header.
#pragma once
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace bmpfix {

using Bytes = std::vector<std::uint8_t>;

inline void Put16(Bytes& b, std::size_t at, std::uint32_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
inline void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
    Put16(b, at, v & 0xFFFF);
    Put16(b, at + 2, v >> 16);
}

// pixels: top-down, colour-table indexes for up to 8 bits, else 0xRRGGBB;
// table: 0xRRGGBB entries.
inline Bytes BmpFile(int w, int h, int bits, const std::vector<std::uint32_t>& table,
                     const std::vector<std::uint32_t>& pixels, bool core = false) {
    const std::size_t header = core ? 12 : 40;
    const std::size_t entry = core ? 3 : 4;
    const std::size_t stride = (static_cast<std::size_t>(w) * bits + 31) / 32 * 4;
    const std::size_t offset = 14 + header + table.size() * entry;
    Bytes b(offset + stride * h, 0);
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, static_cast<std::uint32_t>(b.size()));
    Put32(b, 10, static_cast<std::uint32_t>(offset));
    Put32(b, 14, static_cast<std::uint32_t>(header));
    if (core) {
        Put16(b, 18, w);
        Put16(b, 20, h);
        Put16(b, 22, 1);
        Put16(b, 24, bits);
    } else {
        Put32(b, 18, w);
        Put32(b, 22, h);
        Put16(b, 26, 1);
        Put16(b, 28, bits);
    }
    for (std::size_t i = 0; i < table.size(); ++i) {
        std::uint8_t* e = b.data() + 14 + header + i * entry;
        e[0] = static_cast<std::uint8_t>(table[i]);
        e[1] = static_cast<std::uint8_t>(table[i] >> 8);
        e[2] = static_cast<std::uint8_t>(table[i] >> 16);
    }
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = b.data() + offset + static_cast<std::size_t>(h - 1 - y) * stride;
        for (int x = 0; x < w; ++x) {
            const std::uint32_t v = pixels[static_cast<std::size_t>(y) * w + x];
            if (bits == 24) {
                row[x * 3] = static_cast<std::uint8_t>(v);
                row[x * 3 + 1] = static_cast<std::uint8_t>(v >> 8);
                row[x * 3 + 2] = static_cast<std::uint8_t>(v >> 16);
            } else {
                const int perByte = 8 / bits;
                const int shift = 8 - bits - (x % perByte) * bits;
                row[x / perByte] |= static_cast<std::uint8_t>(v << shift);
            }
        }
    }
    return b;
}

// A PCX header (run-length coded) of that form; the header palette's entry
// i is (i, 2i, 3i).
inline Bytes PcxHeader(int version, int bitsPerPlane, int planes, int w, int h, int lineBytes) {
    Bytes b(128, 0);
    b[0] = 10;
    b[1] = static_cast<std::uint8_t>(version);
    b[2] = 1;
    b[3] = static_cast<std::uint8_t>(bitsPerPlane);
    Put16(b, 8, w - 1);
    Put16(b, 10, h - 1);
    for (int i = 0; i < 16; ++i) {
        b[16 + i * 3] = static_cast<std::uint8_t>(i);
        b[16 + i * 3 + 1] = static_cast<std::uint8_t>(2 * i);
        b[16 + i * 3 + 2] = static_cast<std::uint8_t>(3 * i);
    }
    b[65] = static_cast<std::uint8_t>(planes);
    Put16(b, 66, lineBytes);
    return b;
}

// A Microsoft Paint header: version 2 (run-length) or 1 (raw).
inline Bytes PaintHeader(bool v2, int w, int h) {
    Bytes b(32, 0);
    Put16(b, 0, v2 ? 0x694C : 0x6144);
    Put16(b, 2, v2 ? 0x536E : 0x4D6E);
    Put16(b, 4, w);
    Put16(b, 6, h);
    return b;
}

inline bool WriteFileBytes(const std::string& path, const Bytes& bytes) {
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok = WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                    written == bytes.size();
    CloseHandle(f);
    return ok;
}

}  // namespace bmpfix
