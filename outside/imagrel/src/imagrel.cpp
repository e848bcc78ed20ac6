// Imagrel.dll: a JPEG or GIF file checked by its signature and decoded by
// the platform's picture object; the picture's bitmap is copied into one
// the caller owns.
#include <windows.h>
#include <ole2.h>
#include <olectl.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "imagrel.h"

namespace {

constexpr std::size_t kMaxFileBytes = 256u << 20;
constexpr int kMaxSide = 32767;
constexpr long long kMaxPixels = 1LL << 25;
const std::uint8_t kJpegSignature[] = {0xFF, 0xD8};
const std::uint8_t kGifSignature[] = {'G', 'I', 'F'};

bool ReadFileBytes(const char* path, std::vector<std::uint8_t>& out) {
    if (!path) return false;
    HANDLE f = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size{};
    bool ok = GetFileSizeEx(f, &size) && size.QuadPart > 0 &&
              static_cast<unsigned long long>(size.QuadPart) <= kMaxFileBytes;
    if (ok) {
        out.resize(static_cast<std::size_t>(size.QuadPart));
        DWORD got = 0;
        ok = ReadFile(f, out.data(), static_cast<DWORD>(out.size()), &got, nullptr) && got == out.size();
    }
    CloseHandle(f);
    return ok;
}

template <std::size_t N>
bool Starts(const std::vector<std::uint8_t>& bytes, const std::uint8_t (&signature)[N]) {
    return bytes.size() >= N && std::memcmp(bytes.data(), signature, N) == 0;
}

// COM for the length of one call, when the thread has none yet.
class ComScope {
public:
    ComScope() : hr_(CoInitialize(nullptr)) {}
    ~ComScope() {
        if (SUCCEEDED(hr_)) CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    HRESULT hr_;
};

// A copy of the picture object's bitmap on the display's format, made from
// its 24-bit pixels: a decoder's alpha bytes do not come along.
HBITMAP CopyPictureBitmap(HBITMAP source) {
    BITMAP bm{};
    if (!GetObjectA(source, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0 || bm.bmWidth > kMaxSide ||
        bm.bmHeight > kMaxSide || static_cast<long long>(bm.bmWidth) * bm.bmHeight > kMaxPixels)
        return nullptr;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = bm.bmWidth;
    bi.bmiHeader.biHeight = bm.bmHeight;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    bi.bmiHeader.biCompression = BI_RGB;
    const std::size_t stride = (static_cast<std::size_t>(bm.bmWidth) * 3 + 3) & ~std::size_t{3};
    std::vector<std::uint8_t> bits(stride * static_cast<std::size_t>(bm.bmHeight));
    HDC screen = GetDC(nullptr);
    if (!screen) return nullptr;
    HBITMAP copy = nullptr;
    if (GetDIBits(screen, source, 0, static_cast<UINT>(bm.bmHeight), bits.data(), &bi, DIB_RGB_COLORS) == bm.bmHeight)
        copy = CreateDIBitmap(screen, &bi.bmiHeader, CBM_INIT, bits.data(), &bi, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    return copy;
}

HBITMAP Decode(const std::vector<std::uint8_t>& bytes) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (!block) return nullptr;
    void* p = GlobalLock(block);
    if (!p) {
        GlobalFree(block);
        return nullptr;
    }
    std::memcpy(p, bytes.data(), bytes.size());
    GlobalUnlock(block);
    IStream* stream = nullptr;
    // The stream frees the block when it is released.
    if (FAILED(CreateStreamOnHGlobal(block, TRUE, &stream))) {
        GlobalFree(block);
        return nullptr;
    }
    IPicture* picture = nullptr;
    HBITMAP result = nullptr;
    if (SUCCEEDED(OleLoadPicture(stream, static_cast<LONG>(bytes.size()), FALSE, IID_IPicture,
                                 reinterpret_cast<void**>(&picture))) &&
        picture) {
        SHORT type = PICTYPE_NONE;
        OLE_HANDLE handle = 0;
        if (SUCCEEDED(picture->get_Type(&type)) && type == PICTYPE_BITMAP && SUCCEEDED(picture->get_Handle(&handle)))
            result = CopyPictureBitmap(reinterpret_cast<HBITMAP>(static_cast<UINT_PTR>(handle)));
        picture->Release();
    }
    stream->Release();
    return result;
}

template <std::size_t N>
HBITMAP Load(const char* path, DWORD* value, const std::uint8_t (&signature)[N]) {
    if (value) *value = 0;
    std::vector<std::uint8_t> bytes;
    if (!ReadFileBytes(path, bytes) || !Starts(bytes, signature)) return nullptr;
    ComScope com;
    return Decode(bytes);
}

}  // namespace

extern "C" {

HBITMAP IMAGREL_CALL ImagrelLoadGraphic(const char* path, DWORD* value) { return Load(path, value, kJpegSignature); }

HBITMAP IMAGREL_CALL ImagrelLoadGifGraphic(const char* path, DWORD* value) { return Load(path, value, kGifSignature); }

}  // extern "C"
