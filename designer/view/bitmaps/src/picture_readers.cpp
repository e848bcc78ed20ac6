// The GDI half of the picture readers: the parsed pictures become bitmaps
// and are handed on with their palettes.
#include <algorithm>
#include <cstring>
#include <new>

#include "tg_app_state.h"
#include "imagrel.h"
#include "tg_dib.h"
#include "tg_driver_contract.h"
#include "tg_model.h"
#include "tg_lang.h"
#include "tg_picture_readers.h"
#include "tg_text_ids.h"
#include "tg_view_driver.h"

namespace tg {

namespace {

// The JPEG and GIF pair of the open-file filter when the language has none.
constexpr char kJpegGifFilter[] = "JPEG and GIF pictures (*.JPG;*.JIF;*.GIF)|*.JPG;*.JIF;*.GIF|";

// Files beyond this size are no pictures this program reads.
constexpr std::size_t kPictureFileMaxBytes = 256u << 20;

HPALETTE g_currentPalette = nullptr;

using ImagrelReader = ImagrelReader_t;
struct Imagrel {
    HMODULE module = nullptr;
    ImagrelReader jpeg = nullptr;
    ImagrelReader gif = nullptr;
};
Imagrel g_imagrel;

bool ReadWholeFile(const std::string& path, FileBytes& out) {
    HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size{};
    bool ok = GetFileSizeEx(f, &size) && size.QuadPart >= 0 &&
              static_cast<unsigned long long>(size.QuadPart) <= kPictureFileMaxBytes;
    if (ok) {
        out.resize(static_cast<std::size_t>(size.QuadPart));
        DWORD got = 0;
        ok = out.empty() || (ReadFile(f, out.data(), static_cast<DWORD>(out.size()), &got, nullptr) &&
                             got == out.size());
    }
    CloseHandle(f);
    return ok;
}

std::string Upper(std::string s) {
    if (!s.empty()) CharUpperBuffA(&s[0], static_cast<DWORD>(s.size()));
    return s;
}

bool HasDirectory(const std::string& path) { return path.find_first_of("\\/:") != std::string::npos; }

// Hands a bitmap on with a palette; whatever the sink left of the palette
// is deleted afterwards.
int HandOn(HBITMAP bitmap, HPALETTE palette, PictureSink& sink) {
    if (!bitmap) {
        if (palette) DeleteObject(palette);
        return 0;
    }
    SetCurrentPalette(palette);
    const int taken = sink.SetPastedPicture(bitmap, nullptr);
    if (HPALETTE left = TakeCurrentPalette()) DeleteObject(left);
    return taken ? 1 : 0;
}

int LoadThroughImagrel(ImagrelReader reader, const std::string& path, HPALETTE palette, PictureSink& sink) {
    HCURSOR old = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    DWORD value = 0;
    HBITMAP bitmap = reader(path.c_str(), &value);
    SetCursor(old);
    return HandOn(bitmap, palette, sink);
}

}  // namespace

// A bitmap from a packed DIB: one bit a pixel on a memory context (so
// monochrome), others on the given window's display context with the
// palette realised.
HBITMAP PictureBitmapFromDib(const FileBytes& dib, HWND window, HPALETTE palette) {
    if (dib.size() < sizeof(BITMAPINFOHEADER)) return nullptr;
    const auto* info = reinterpret_cast<const BITMAPINFOHEADER*>(dib.data());
    const DWORD table = static_cast<DWORD>(DibColorTableSize(info)) +
                        (info->biCompression == BI_BITFIELDS ? 3 * sizeof(DWORD) : 0);
    if (dib.size() < info->biSize + table) return nullptr;
    const void* bits = dib.data() + info->biSize + table;
    const auto* bmi = reinterpret_cast<const BITMAPINFO*>(dib.data());
    HBITMAP bitmap = nullptr;
    if (info->biBitCount == 1) {
        HDC memory = CreateCompatibleDC(nullptr);
        if (!memory) return nullptr;
        bitmap = CreateDIBitmap(memory, info, CBM_INIT, bits, bmi, DIB_RGB_COLORS);
        DeleteDC(memory);
        return bitmap;
    }
    HDC dc = GetDC(window);
    if (!dc) return nullptr;
    HPALETTE old = palette ? SelectPalette(dc, palette, FALSE) : nullptr;
    if (palette) RealizePalette(dc);
    bitmap = CreateDIBitmap(dc, info, CBM_INIT, bits, bmi, DIB_RGB_COLORS);
    if (old) SelectPalette(dc, old, FALSE);
    ReleaseDC(window, dc);
    return bitmap;
}

void SetCurrentPalette(HPALETTE palette) { g_currentPalette = palette; }
HPALETTE CurrentPalette() { return g_currentPalette; }
HPALETTE TakeCurrentPalette() {
    HPALETTE p = g_currentPalette;
    g_currentPalette = nullptr;
    return p;
}

std::string GetGraphicDirectory() {
    const std::string& configured = Model().graphicDirectory;
    return configured.empty() ? std::string(Program().programDir) : configured;
}

HPALETTE TrueColourPalette() {
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = 1;
    h.biHeight = 1;
    h.biPlanes = 1;
    h.biBitCount = 24;
    return CreateDibPaletteEx(&h);
}

// ---- Windows bitmaps.

int LoadDibFile(const FileBytes& file, const FileBytes& infoHeader, std::uint32_t bitsOffset, PictureSink& sink) {
    const FileBytes dib = PackBmpBits(file, infoHeader, bitsOffset);
    if (dib.empty()) return 0;
    const auto* info = reinterpret_cast<const BITMAPINFOHEADER*>(dib.data());
    const bool colour = info->biBitCount != 1 && ViewDriverServices().QueryInt(0, DQ_COLOR_BITMAPS) != 0;
    HPALETTE palette = colour ? CreateDibPaletteEx(info) : nullptr;
    HBITMAP bitmap = PictureBitmapFromDib(dib, nullptr, palette);
    // A colour image of few bits gets its colours again from a 24-bit copy.
    if (bitmap && palette && info->biBitCount < 24) bitmap = ReduceBitmapColours(bitmap, &palette);
    return HandOn(bitmap, palette, sink);
}

// ---- PCX, Paint and the B format.

HBITMAP LoadPcxBitmap(const FileBytes& file, HWND window) {
    const FileBytes dib = DecodePcx(file);
    return dib.empty() ? nullptr : PictureBitmapFromDib(dib, window, nullptr);
}

HBITMAP MonoPictureBitmap(const MonoPicture& picture) {
    if (picture.bits.empty()) return nullptr;
    BITMAP bm{};
    bm.bmWidth = picture.width;
    bm.bmHeight = picture.height;
    bm.bmWidthBytes = picture.rowBytes;
    bm.bmPlanes = 1;
    bm.bmBitsPixel = 1;
    bm.bmBits = const_cast<std::uint8_t*>(picture.bits.data());
    return CreateBitmapIndirect(&bm);
}

int LoadPaintFile(const FileBytes& file, PictureSink& sink) {
    MonoPicture picture;
    if (!DecodePaint(file, picture)) return 0;
    return HandOn(MonoPictureBitmap(picture), nullptr, sink);
}

int LoadBFormatFile(const FileBytes& file, PictureSink& sink) {
    MonoPicture picture;
    if (!DecodeBFormat(file, picture)) return 0;
    return HandOn(MonoPictureBitmap(picture), nullptr, sink);
}

// ---- Metafiles.

HBITMAP LoadMetafileBytesAsBitmap(const FileBytes& file, int colour) {
    PlaceableBounds box;
    const bool placeable = ReadPlaceableBounds(file, box);
    int windowW = kPlainMetafileExtent, windowH = kPlainMetafileExtent, originX = 0, originY = 0;
    SIZE target{kPlainMetafilePixels, kPlainMetafilePixels};
    const std::uint8_t* data = file.data();
    std::size_t size = file.size();
    if (placeable) {
        windowW = box.right - box.left;
        windowH = box.bottom - box.top;
        originX = box.left;
        originY = box.top;
        const LabelSettings& s = Model().settings;
        const SIZE label = PlaceableTargetSize(windowW, windowH, s.width, s.height);
        RECT dots{};
        const RECT labelRect{0, 0, label.cx, label.cy};
        ViewDriverServices().ActualToPrinter(&dots, &labelRect);
        target = SIZE{dots.right - dots.left, dots.bottom - dots.top};
        data += kPlaceableHeaderSize;
        size -= kPlaceableHeaderSize;
    }
    if (!ValidMetafileBits(data, size)) return nullptr;
    if (target.cx <= 0 || target.cy <= 0 || target.cx > kPictureMaxSide || target.cy > kPictureMaxSide ||
        static_cast<long long>(target.cx) * target.cy > kPictureMaxPixels || !size)
        return nullptr;
    HMETAFILE metafile = SetMetaFileBitsEx(static_cast<UINT>(size), data);
    if (!metafile) return nullptr;
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = colour ? CreateCompatibleBitmap(screen, target.cx, target.cy)
                            : CreateBitmap(target.cx, target.cy, 1, 1, nullptr);
    HDC memory = screen ? CreateCompatibleDC(screen) : nullptr;
    if (bitmap && memory) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        // A white brush rather than WHITENESS: the raster operation sets
        // the spare byte of 32-bit pixels too, and such white is not white
        // to a colour-to-monochrome copy.
        const RECT all{0, 0, target.cx, target.cy};
        FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        SetMapMode(memory, MM_ANISOTROPIC);
        SetWindowExtEx(memory, windowW, windowH, nullptr);
        SetWindowOrgEx(memory, originX, originY, nullptr);
        SetViewportExtEx(memory, target.cx, target.cy, nullptr);
        SetViewportOrgEx(memory, 0, 0, nullptr);
        PlayMetaFile(memory, metafile);
        SelectObject(memory, old);
    } else if (bitmap) {
        DeleteObject(bitmap);
        bitmap = nullptr;
    }
    if (memory) DeleteDC(memory);
    if (screen) ReleaseDC(nullptr, screen);
    DeleteMetaFile(metafile);
    return bitmap;
}

HBITMAP LoadMetafileAsBitmap(const char* path, int colour) {
    FileBytes file;
    if (!path || !ReadWholeFile(path, file) || file.size() < kMetafileProbeSize) return nullptr;
    return LoadMetafileBytesAsBitmap(file, colour);
}

// ---- The file as a whole.

namespace {

int LoadGraphicFileOrThrow(const char* pathIn, PictureSink& sink) {
    std::string path = pathIn;
    if (!HasDirectory(path)) {
        const std::string& dir = Model().graphicDirectory;
        if (!dir.empty()) path = dir + (dir.back() == '\\' || dir.back() == '/' ? "" : "\\") + path;
    }
    const std::string upper = Upper(path);
    FileBytes file;
    if (HasExtension(upper, "WMF")) return HandOn(LoadMetafileAsBitmap(path.c_str(), 1), nullptr, sink);
    if (!ReadWholeFile(path, file)) return 0;
    const FileBytes head(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(std::min(file.size(), kBFormatHeaderSize)));
    switch (ClassifyPictureFile(upper, head, JpegReaderAvailable() != 0)) {
    case PictureFormat::Bitmap: {
        std::uint32_t offset = 0, headerSize = 0;
        const FileBytes info = BmpInfoHeader(file, &offset, &headerSize);
        return info.empty() ? 0 : LoadDibFile(file, info, offset, sink);
    }
    case PictureFormat::Gif: return LoadThroughImagrel(g_imagrel.gif, path, nullptr, sink);
    case PictureFormat::Jpeg: return LoadThroughImagrel(g_imagrel.jpeg, path, TrueColourPalette(), sink);
    case PictureFormat::Pcx: {
        HCURSOR old = SetCursor(LoadCursor(nullptr, IDC_WAIT));
        HBITMAP bitmap = LoadPcxBitmap(file, nullptr);
        SetCursor(old);
        return HandOn(bitmap, nullptr, sink);
    }
    case PictureFormat::BFormat: return LoadBFormatFile(file, sink);
    case PictureFormat::Paint: return LoadPaintFile(file, sink);
    default: return 0;
    }
}

}  // namespace

int LoadGraphicFile(const char* path, PictureSink& sink) {
    if (!path || !*path) return 0;
    // A picture too large for memory is a file that cannot be read.
    try {
        return LoadGraphicFileOrThrow(path, sink);
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

// ---- Imagrel.

int LoadImagrel() { return LoadImagrel(kImagrelFile); }

int LoadImagrel(const char* file) {
    if (g_imagrel.module) return 1;
    HMODULE module = LoadLibraryA(file);
    if (!module) return 0;
    auto jpeg = reinterpret_cast<ImagrelReader>(reinterpret_cast<void*>(GetProcAddress(module, "ImagrelLoadGraphic")));
    auto gif = reinterpret_cast<ImagrelReader>(reinterpret_cast<void*>(GetProcAddress(module, "ImagrelLoadGifGraphic")));
    if (!jpeg || !gif) {
        FreeLibrary(module);
        return 0;
    }
    g_imagrel = Imagrel{module, jpeg, gif};
    return 1;
}

void UnloadImagrel() {
    if (g_imagrel.module) FreeLibrary(g_imagrel.module);
    g_imagrel = Imagrel{};
}

int JpegReaderAvailable() { return g_imagrel.module ? 1 : 0; }

void AddPictureReaderFilter(std::string& filter) {
    if (!g_imagrel.module) return;
    filter = InsertFilterPair(filter, LangStringOrDefault(IDS_FILTER_JPGFILE, kJpegGifFilter));
}

}  // namespace tg
