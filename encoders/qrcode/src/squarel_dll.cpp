// Squarel.dll: the two exports around the encoder core, the cross-process
// lock and the painting of the module matrix into a monochrome bitmap.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "qr_encoder.h"
#include "squarel.h"

#if !defined(_WIN64)
static_assert(sizeof(QrSegment) == 12, "QrSegment is 12 bytes");
static_assert(offsetof(QrSegment, length) == 4 && offsetof(QrSegment, start) == 8, "QrSegment layout");
static_assert(sizeof(QrSplitRecord) == 2412, "QrSplitRecord is 2,412 bytes");
static_assert(offsetof(QrSplitRecord, data) == 4 && offsetof(QrSplitRecord, length) == 8 &&
                  offsetof(QrSplitRecord, segments) == 12,
              "QrSplitRecord layout");
#else
// The 64-bit build widens the pointers and nothing else.
static_assert(sizeof(QrSegment) == 16 && offsetof(QrSegment, start) == 8, "QrSegment layout");
static_assert(offsetof(QrSplitRecord, data) == 8 && offsetof(QrSplitRecord, length) == 16 &&
                  offsetof(QrSplitRecord, segments) == 24 && sizeof(QrSplitRecord) == 3224,
              "QrSplitRecord layout");
#endif

namespace {

// Every call runs under this system-wide mutex, so encodes in all
// processes run one at a time.
constexpr char kMutexName[] = "QRCodeMUTEX";
// A holder that does not let go within this time is taken to be stuck.
constexpr DWORD kLockWaitMs = 30000;
// Sides beyond this would overflow GDI's bitmap sizes.
constexpr long long kMaxBitmapSide = 32767;

// The process opens the mutex once and keeps the handle until the library
// is unloaded, so that a call costs one wait and one release.
std::atomic<HANDLE> g_mutex{nullptr};

HANDLE EncoderMutex() {
    HANDLE h = g_mutex.load();
    if (h) return h;
    HANDLE made = CreateMutexA(nullptr, FALSE, kMutexName);
    if (!made) return nullptr;
    if (g_mutex.compare_exchange_strong(h, made)) return made;
    CloseHandle(made);  // another thread was quicker
    return h;
}

class EncoderLock {
public:
    EncoderLock() : handle_(EncoderMutex()) {
        if (!handle_) return;
        const DWORD r = WaitForSingleObject(handle_, kLockWaitMs);
        held_ = r == WAIT_OBJECT_0 || r == WAIT_ABANDONED;
    }
    ~EncoderLock() {
        if (held_) ReleaseMutex(handle_);
    }
    EncoderLock(const EncoderLock&) = delete;
    EncoderLock& operator=(const EncoderLock&) = delete;
    bool Held() const { return held_; }

private:
    HANDLE handle_;
    bool held_ = false;
};

// The text the segments of the last split point into.
std::string& SplitWorkText() {
    static std::string text;
    return text;
}

bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }

// Rows of moduleSize pixels per module, dark 0; a monochrome bitmap's rows
// are padded to 16 bits (white). A pixel row is made a module at a time:
// its moduleSize bits go into an accumulator that hands out whole bytes.
HBITMAP PaintSymbol(const squarel::Matrix& m, int moduleSize) {
    const long long pixels = static_cast<long long>(m.Side()) * moduleSize;
    if (moduleSize < 1 || pixels > kMaxBitmapSide) return nullptr;
    const int side = static_cast<int>(pixels);
    const int stride = (side + 15) / 16 * 2;
    std::vector<unsigned char> bits(static_cast<size_t>(stride) * side, 0xFF);
    // At most this many bits join the accumulator at once, so that it
    // never holds more than 7 + kChunk of them.
    constexpr int kChunk = 32;
    for (int r = 0; r < m.Side(); ++r) {
        unsigned char* row = &bits[static_cast<size_t>(r) * moduleSize * stride];
        unsigned char* out = row;
        std::uint64_t acc = 0;
        int held = 0;
        for (int c = 0; c < m.Side(); ++c) {
            const std::uint64_t light = m.Dark(r, c) ? 0 : ~std::uint64_t{0};
            for (int left = moduleSize; left > 0;) {
                const int n = std::min(left, kChunk);
                acc = (acc << n) | (light & ((std::uint64_t{1} << n) - 1));
                held += n;
                left -= n;
                while (held >= 8) {
                    held -= 8;
                    *out++ = static_cast<unsigned char>(acc >> held);
                }
            }
        }
        // The last byte's bits beyond the symbol stay white.
        if (held) *out = static_cast<unsigned char>((acc << (8 - held)) | (0xFFu >> held));
        for (int k = 1; k < moduleSize; ++k) std::copy(row, row + stride, row + k * stride);
    }
    return CreateBitmap(side, side, 1, 1, bits.data());
}

HBITMAP Encode(int* error, int moduleSize, int level, int model, int mode, int mask, const char* data,
               unsigned length) {
    *error = 0;
    if (model < 0 || model > 2) return *error = QR_ERROR_MODEL, nullptr;
    if (model == QR_MODEL_MICRO && level == QR_LEVEL_H) return *error = QR_ERROR_MICRO_H, nullptr;
    if (level < 0 || level > 3) return *error = QR_ERROR_LEVEL, nullptr;
    if (mode < 0 || (mode > 4 && mode != 5)) return *error = QR_ERROR_MODE, nullptr;
    if (!data) length = 0;
    if (mask < -1 || mask > 8) return *error = QR_ERROR_MASK, nullptr;

    EncoderLock lock;
    if (!lock.Held()) return nullptr;

    std::string copy;
    copy.reserve(length);
    const bool dropBreaks = mode == QR_MODE_NUMERIC || mode == QR_MODE_ALPHANUMERIC || mode == QR_MODE_BYTE;
    for (unsigned i = 0; i < length; ++i)
        if (!dropBreaks || !IsLineBreak(data[i])) copy += data[i];

    squarel::Symbol symbol;
    if (!squarel::EncodeSymbol(copy, static_cast<squarel::Model>(model), level, mode, mask, symbol))
        return *error = QR_ERROR_DATA, nullptr;
    HBITMAP bmp = PaintSymbol(symbol.matrix, moduleSize);
    if (!bmp) *error = QR_ERROR_MEMORY;
    return bmp;
}

int Split(QrSplitRecord* record) {
    if (!record || !record->data || record->length < 0) return 0;
    if (record->model < 0 || record->model > 2) return 0;
    EncoderLock lock;
    if (!lock.Held()) return 0;
    squarel::Segmentation seg;
    const std::string text(record->data, static_cast<size_t>(record->length));
    const bool ok = squarel::SplitAutomatic(text, static_cast<squarel::Model>(record->model), seg);
    record->data[record->length] = 0;
    if (!ok || seg.segments.empty()) return 0;
    std::string& work = SplitWorkText();
    work = seg.text;
    for (size_t i = 0; i < seg.segments.size(); ++i) {
        QrSegment& out = record->segments[i];
        out.mode = static_cast<unsigned char>(seg.segments[i].mode);
        out.length = seg.segments[i].length;
        out.start = &work[static_cast<size_t>(seg.segments[i].start)];
    }
    return static_cast<int>(seg.segments.size());
}

}  // namespace

extern "C" HBITMAP WINAPI QrCode_Encode(int* error, int moduleSize, int eccLevel, int model, int mode, int mask,
                                        const char* data, unsigned length) {
    int local = 0;
    int* err = error ? error : &local;
    try {
        return Encode(err, moduleSize, eccLevel, model, mode, mask, data, length);
    } catch (...) {
        *err = QR_ERROR_MEMORY;
        return nullptr;
    }
}

extern "C" int WINAPI QrCode_SplitDataIntoBlocks(QrSplitRecord* record) {
    try {
        return Split(record);
    } catch (...) {
        return 0;
    }
}

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_DETACH) {
        if (HANDLE h = g_mutex.exchange(nullptr)) CloseHandle(h);
    }
    return TRUE;
}
