#include "scratch_surface.h"

namespace strikod {
namespace {

// Surfaces up to this size stay for the next call.
constexpr long long kKeptBytes = 8LL << 20;
constexpr int kBitsPerPixel = 32;

}  // namespace

ScratchSurface& ScratchSurface::Instance() {
    static ScratchSurface surface;
    return surface;
}

std::mutex& ScratchSurface::Lock() {
    static std::mutex lock;
    return lock;
}

ScratchSurface::~ScratchSurface() {
    Drop();
    if (dc_) DeleteDC(dc_);
    if (kept_.font) DeleteObject(kept_.font);
}

void ScratchSurface::Drop() {
    if (!dib_) return;
    SelectObject(dc_, old_);
    DeleteObject(dib_);
    dib_ = nullptr;
    bits_ = nullptr;
    width_ = height_ = 0;
}

void ScratchSurface::Trim() {
    if (static_cast<long long>(width_) * height_ * (kBitsPerPixel / 8) > kKeptBytes) Drop();
}

HDC ScratchSurface::Prepare(int width, int height) {
    if (!dc_ && !(dc_ = CreateCompatibleDC(nullptr))) return nullptr;
    if (!dib_ || width != width_ || height != height_) {
        Drop();
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = kBitsPerPixel;
        info.bmiHeader.biCompression = BI_RGB;
        dib_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
        if (!dib_) return nullptr;
        old_ = SelectObject(dc_, dib_);
        width_ = width;
        height_ = height;
    }
    // What a draw may leave changed, back to a new memory context's state;
    // the font stays, as every text draw selects its own.
    SetMapMode(dc_, MM_TEXT);
    SetBkMode(dc_, OPAQUE);
    SetBkColor(dc_, RGB(255, 255, 255));
    SetTextColor(dc_, RGB(0, 0, 0));
    return dc_;
}

}  // namespace strikod
