// Little-endian byte packing for records kept in files, on the clipboard and
// in the configuration file: the same bytes in the 32- and 64-bit builds.
#pragma once
#include <cstdint>

namespace tg {

inline std::uint16_t GetU16LE(const void* buffer) {
    const auto* p = static_cast<const std::uint8_t*>(buffer);
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

inline std::uint32_t GetU32LE(const void* buffer) {
    const auto* p = static_cast<const std::uint8_t*>(buffer);
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

inline std::int16_t GetI16LE(const void* buffer) { return static_cast<std::int16_t>(GetU16LE(buffer)); }
inline std::int32_t GetI32LE(const void* buffer) { return static_cast<std::int32_t>(GetU32LE(buffer)); }

inline void PutU16LE(void* buffer, std::uint16_t v) {
    auto* p = static_cast<std::uint8_t*>(buffer);
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

// Returns buffer, as the shell's callers chain it.
inline void* PutU32LE(void* buffer, std::uint32_t v) {
    auto* p = static_cast<std::uint8_t*>(buffer);
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
    return buffer;
}

}  // namespace tg
