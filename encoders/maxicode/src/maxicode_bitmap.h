// The whole encode: checks, message, grid and the monochrome bitmap.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace octilo {

using WorkBuffer = std::unique_ptr<uint8_t[]>;
// Returns the work buffer or an empty pointer when the memory cannot be had.
using BufferAllocator = WorkBuffer (*)(size_t bytes);

WorkBuffer AllocateWorkBuffer(size_t bytes);

// MaxiCode_Encode with the work buffer taken from alloc. Never throws.
HBITMAP EncodeMaxiCodeBitmap(int* error, int dpi, int rotation, const char* text, int length,
                             BufferAllocator alloc);

}  // namespace octilo
