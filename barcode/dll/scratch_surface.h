// The drawing surface Bar_BarToBitmap reuses between calls: a memory device
// context holding a 32-bit top-down DIB section of the size last asked for,
// and the font of the last text drawn on it.
// A fresh screen-compatible bitmap costs a screen device context, a pixel
// format query and a bitmap selection per call; drawing here and copying
// the finished pixels into the caller's bitmap in one call does not.
#pragma once
#include <windows.h>

#include <mutex>
#include <vector>

#include "canvas.h"

namespace strikod {

class ScratchSurface {
public:
    ScratchSurface() = default;
    ~ScratchSurface();
    ScratchSurface(const ScratchSurface&) = delete;
    ScratchSurface& operator=(const ScratchSurface&) = delete;

    // The process's one surface and the lock that goes with it.
    static ScratchSurface& Instance();
    static std::mutex& Lock();

    // A device context with a width x height surface selected, in the state
    // of a new memory device context; null when it cannot be had.
    HDC Prepare(int width, int height);
    void* Bits() const { return bits_; }
    // The font the draws leave selected in the context for the next one.
    KeptFont* Kept() { return &kept_; }
    // The rows a draw has not written yet, one flag each.
    std::vector<char>& Unwritten() { return unwritten_; }
    // Lets a large surface go rather than keep it for the next call.
    void Trim();

private:
    void Drop();

    HDC dc_ = nullptr;
    HBITMAP dib_ = nullptr;
    HGDIOBJ old_ = nullptr;
    void* bits_ = nullptr;
    int width_ = 0, height_ = 0;
    KeptFont kept_;
    std::vector<char> unwritten_;
};

}  // namespace strikod
