#include "render.h"

#include <vector>

#include "oracle.h"
#include "strikod.h"

Pixels Render(const RenderRequest& s) {
    std::vector<char> data(s.data.begin(), s.data.end());
    data.resize(data.size() + 4, 0);
    const int quiet = s.quietZones ? TgBar_GetQuietZoneLgForBarcode(s.type) : 0;
    const BYTE lq = TGBAR_QUIET_LEFT(quiet), rq = TGBAR_QUIET_RIGHT(quiet);
    int w = 0, h = 0;
    if (s.type == TGBAR_MS7) {
        // MS7 draws 95 modules in a fixed frame, without quiet-zone arguments.
        w = 95 * s.module;
        h = s.humanReadable ? s.barHeight * 5 / 4 : s.barHeight;
        if (s.rotation % 2) std::swap(w, h);
    } else {
        Bar_CalcBarcodeRectangle(s.type, s.rotation, s.barHeight, s.ratio, s.module, data.data(), s.humanReadable,
                                 s.flags, lq, rq, &w, &h);
    }
    HBITMAP bmp = Bar_BarToBitmap(s.type, nullptr, w, h, s.ratio, s.barHeight, s.humanReadable, s.rotation,
                                  data.data(), s.flags, RGB(0, 0, 0), lq, rq);
    Pixels p = tgtest::ReadPixels(bmp);
    if (bmp) DeleteObject(bmp);
    return p;
}

void SetMapping(HDC dc, int mode, SIZE windowExt, SIZE viewportExt, POINT windowOrg, POINT viewportOrg) {
    SetMapMode(dc, mode);
    if (mode == MM_ANISOTROPIC) {
        SetWindowExtEx(dc, windowExt.cx, windowExt.cy, nullptr);
        SetViewportExtEx(dc, viewportExt.cx, viewportExt.cy, nullptr);
    }
    SetWindowOrgEx(dc, windowOrg.x, windowOrg.y, nullptr);
    SetViewportOrgEx(dc, viewportOrg.x, viewportOrg.y, nullptr);
}

std::string SaveImage(const Pixels& p, const std::string& name, int margin) {
    const std::string path = tgtest::TempDir("strikod") + "\\" + name + ".bmp";
    tgtest::SaveFramed(p, margin, path);
    return path;
}

std::string ScanBars(const Pixels& p, unsigned rotation, int across) {
    std::string s;
    switch (rotation % 4) {
        case 0: for (int x = 0; x < p.width; ++x) s += p.At(x, across) ? '1' : '0'; break;
        case 1: for (int y = 0; y < p.height; ++y) s += p.At(p.width - 1 - across, y) ? '1' : '0'; break;
        case 2: for (int x = p.width - 1; x >= 0; --x) s += p.At(x, p.height - 1 - across) ? '1' : '0'; break;
        default: for (int y = p.height - 1; y >= 0; --y) s += p.At(across, y) ? '1' : '0'; break;
    }
    const size_t a = s.find('1'), b = s.rfind('1');
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}
