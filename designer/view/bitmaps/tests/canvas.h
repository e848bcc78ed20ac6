// A white 32-bit canvas with a memory device context to paint on, read back
// as pixels.
#pragma once
#include <windows.h>

#include "pixels.h"

namespace tgviewtest {

class Canvas {
public:
    Canvas(int w, int h) : w_(w), h_(h) {
        bitmap_ = tgtest::CreateWhiteDib(w, h);
        dc_ = CreateCompatibleDC(nullptr);
        old_ = SelectObject(dc_, bitmap_);
    }
    ~Canvas() {
        SelectObject(dc_, old_);
        DeleteDC(dc_);
        DeleteObject(bitmap_);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    HDC dc() const { return dc_; }
    RECT Rect() const { return RECT{0, 0, w_ - 1, h_ - 1}; }
    tgtest::Pixels Pixels() {
        SelectObject(dc_, old_);
        tgtest::Pixels p = tgtest::ReadPixels(bitmap_);
        SelectObject(dc_, bitmap_);
        return p;
    }

private:
    int w_, h_;
    HBITMAP bitmap_;
    HDC dc_;
    HGDIOBJ old_;
};

}  // namespace tgviewtest
