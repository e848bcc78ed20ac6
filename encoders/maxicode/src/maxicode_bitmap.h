// The whole encode: checks, message, grid and the monochrome bitmap.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace octilo {

// Frees a work buffer, or hands a lent one back.
struct WorkBufferRelease {
    void (*giveBack)(uint8_t*) = nullptr;
    void operator()(uint8_t* p) const;
};
using WorkBuffer = std::unique_ptr<uint8_t[], WorkBufferRelease>;
// Returns the work buffer or an empty pointer when the memory cannot be had.
using BufferAllocator = WorkBuffer (*)(size_t bytes);

// Rows of a monochrome bitmap as CreateBitmap takes them: padded to 16 bits.
constexpr size_t PackedBytes(int width, int height) {
    return static_cast<size_t>((width + 15) / 16 * 2) * static_cast<size_t>(height);
}
// The work buffer holds the finished pixels of the largest bitmap, upright or turned.
constexpr size_t kPictureBufferBytes =
    PackedBytes(1344, 1260) > PackedBytes(1260, 1344) ? PackedBytes(1344, 1260) : PackedBytes(1260, 1344);

// Fresh memory for one call.
WorkBuffer AllocateWorkBuffer(size_t bytes);
// The process's own buffer, lent for one call; fresh memory while it is lent.
WorkBuffer KeptWorkBuffer(size_t bytes);

// MaxiCode_Encode with the work buffer taken from alloc. Never throws.
HBITMAP EncodeMaxiCodeBitmap(int* error, int dpi, int rotation, const char* text, int length,
                             BufferAllocator alloc);

}  // namespace octilo
