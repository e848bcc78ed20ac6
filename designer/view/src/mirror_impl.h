// The body of DrawFieldMirrored (a template: the painters pass lambdas); it
// ends in the installed painter's mirrored blit, which deletes the bitmap.
#pragma once
#include "view_shell.h"
#include "tg_view.h"

namespace tgview {

template <class Draw>
void DrawFieldMirrored(HDC hdc, tg::FieldRecord& record, const RECT& rect, bool colour, HBRUSH fill, Draw draw) {
    POINT corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
    LPtoDP(hdc, corners, 2);
    const int w = std::abs(corners[1].x - corners[0].x) + 1, h = std::abs(corners[1].y - corners[0].y) + 1;
    HDC screen = GetDC(shell::MainWindow());
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bitmap = colour ? CreateCompatibleBitmap(screen, w, h) : CreateBitmap(w, h, 1, 1, nullptr);
    ReleaseDC(shell::MainWindow(), screen);
    if (!mem || !bitmap) {
        if (bitmap) DeleteObject(bitmap);
        if (mem) DeleteDC(mem);
        return;
    }
    HGDIOBJ oldBitmap = SelectObject(mem, bitmap);
    const RECT pixels{0, 0, w, h};
    FillRect(mem, &pixels, fill ? fill : static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // The view's scale with the origin at the bitmap's corner.
    SIZE ve{}, we{};
    GetViewportExtEx(hdc, &ve);
    GetWindowExtEx(hdc, &we);
    SetMapMode(mem, GetMapMode(hdc));
    SetWindowExtEx(mem, we.cx, we.cy, nullptr);
    SetViewportExtEx(mem, ve.cx, ve.cy, nullptr);
    SetWindowOrgEx(mem, 0, 0, nullptr);
    SetViewportOrgEx(mem, 0, 0, nullptr);
    const RECT saved{record.left, record.top, record.right, record.bottom};
    RECT moved = rect;
    OffsetRect(&moved, -rect.left, -rect.top);
    record.left -= rect.left;
    record.right -= rect.left;
    record.top -= rect.top;
    record.bottom -= rect.top;
    draw(mem, moved);
    record.left = saved.left;
    record.top = saved.top;
    record.right = saved.right;
    record.bottom = saved.bottom;
    SetMapMode(mem, MM_TEXT);
    SetWindowOrgEx(mem, 0, 0, nullptr);
    SetViewportOrgEx(mem, 0, 0, nullptr);
    SelectObject(mem, oldBitmap);
    DeleteDC(mem);
    // Only a colour copy can key its background away.
    const bool transparent = colour && MirroredFieldTransparent(record);
    BlitMirroredFieldBitmap(hdc, rect, bitmap, record.noPrint, transparent, MirroredFieldBackground(record));
}

}  // namespace tgview
