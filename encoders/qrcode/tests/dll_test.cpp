// Squarel.dll as Tagdesk binds it: exports by name, argument checks and
// error codes, the bitmap, the split record and the cross-process lock.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "oracle.h"
#include "squarel.h"
#include "symbol_image.h"

namespace {

class SquarelDll : public ::testing::Test {
protected:
    void SetUp() override {
        module_ = LoadLibraryA("Squarel.dll");
        ASSERT_NE(module_, nullptr);
        encode_ = reinterpret_cast<QrCodeEncodeFn>(reinterpret_cast<void*>(GetProcAddress(module_, "QrCode_Encode")));
        split_ = reinterpret_cast<QrCodeSplitFn>(
            reinterpret_cast<void*>(GetProcAddress(module_, "QrCode_SplitDataIntoBlocks")));
        ASSERT_NE(encode_, nullptr);
        ASSERT_NE(split_, nullptr);
    }
    void TearDown() override {
        if (module_) FreeLibrary(module_);
    }

    // The error code of one call; a bitmap made is deleted.
    int ErrorOf(int moduleSize, int level, int model, int mode, int mask, const std::string& data) {
        int error = 12345;
        HBITMAP bmp = encode_(&error, moduleSize, level, model, mode, mask, data.data(),
                              static_cast<unsigned>(data.size()));
        EXPECT_EQ(bmp != nullptr, error == 0);
        if (bmp) DeleteObject(bmp);
        return error;
    }

    // Encodes, writes the bitmap with a quiet zone and decodes its bytes.
    std::string RoundTrip(int level, int model, int mode, const std::string& data, int moduleSize = 2) {
        int error = -100;
        HBITMAP bmp = encode_(&error, moduleSize, level, model, mode, -1, data.data(),
                              static_cast<unsigned>(data.size()));
        EXPECT_EQ(error, 0);
        if (!bmp) return "<no bitmap>";
        const std::string dir = tgtest::TempDir("squarel_dll");
        const std::string raw = dir + "\\raw" + std::to_string(++images_) + ".bmp";
        const std::string framed = dir + "\\framed" + std::to_string(images_) + ".png";
        EXPECT_TRUE(tgtest::SaveBitmap(bmp, raw));
        DeleteObject(bmp);
        tgtest::RunUnix("convert " + tgtest::ShellQuote(tgtest::UnixPath(raw)) + " -bordercolor white -border " +
                        std::to_string(4 * moduleSize) + " " + tgtest::ShellQuote(tgtest::UnixPath(framed)));
        const std::vector<std::string> got =
            sqtest::DecodeBytes(framed, model == QR_MODEL_MICRO ? "MicroQRCode" : "QRCode");
        return got.size() == 1 ? got[0] : "<" + std::to_string(got.size()) + " symbols>";
    }

    HMODULE module_ = nullptr;
    QrCodeEncodeFn encode_ = nullptr;
    QrCodeSplitFn split_ = nullptr;
    int images_ = 0;
};

TEST_F(SquarelDll, ArgumentChecksInTheirOrder) {
    struct Case {
        int moduleSize, level, model, mode, mask;
        std::string data;
        int error;
    };
    const Case cases[] = {
        {2, QR_LEVEL_H, QR_MODEL_MICRO, 0, -1, "1", QR_ERROR_MICRO_H},
        {2, 3, 2, 9, 9, "1", QR_ERROR_MICRO_H},       // before the level, mode and mask checks
        {2, QR_LEVEL_M, 3, 0, -1, "1", QR_ERROR_MODEL},
        {2, 7, 3, 0, -1, "1", QR_ERROR_MODEL},        // even with a bad level
        {2, 4, 1, 0, -1, "1", QR_ERROR_LEVEL},
        {2, -1, 1, 9, 9, "1", QR_ERROR_LEVEL},
        {2, 0, 1, 6, -1, "1", QR_ERROR_MODE},
        {2, 0, 1, -1, -1, "1", QR_ERROR_MODE},
        {2, 0, 1, 0, 9, "1", QR_ERROR_MASK},
        {2, 0, 1, 0, -2, "1", QR_ERROR_MASK},
        {2, 0, 1, 3, -1, std::string(7367, 'x'), QR_ERROR_DATA},
        {2, 0, 1, 3, -1, std::string(2954, 'x'), QR_ERROR_DATA},  // no version holds it
        {2, 0, 2, 3, -1, std::string(16, 'x'), QR_ERROR_DATA},    // beyond M4-L
        {2, 0, 1, 0, -1, std::string(7367, 'x'), QR_ERROR_DATA},
        {2, 0, 1, 5, -1, ">B" + std::string(7367, 'x'), QR_ERROR_DATA},
        {0, 0, 1, 0, -1, "1", QR_ERROR_MEMORY},       // no bitmap of side 0
        {2000, 0, 1, 0, -1, "1", QR_ERROR_MEMORY},    // nor one beyond GDI's sizes
        {2, 0, 1, 3, -1, std::string(2953, 'x'), 0},
        {2, 0, 1, 3, 8, "1", 0},
        {1, 0, 0, 0, -1, "MODEL 1", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ErrorOf(c.moduleSize, c.level, c.model, c.mode, c.mask, c.data), c.error)
            << "level " << c.level << " model " << c.model << " mode " << c.mode << " mask " << c.mask << " size "
            << c.data.size();
    HBITMAP none = encode_(nullptr, 2, 9, 1, 0, -1, "1", 1);  // no error slot: still no crash
    EXPECT_EQ(none, nullptr);
}

TEST_F(SquarelDll, BitmapIsTheMonochromeSymbolWithoutQuietZone) {
    int error = -1;
    HBITMAP bmp = encode_(&error, 3, QR_LEVEL_M, QR_MODEL_2, QR_MODE_AUTO, -1, "HELLO WORLD", 11);
    ASSERT_NE(bmp, nullptr);
    BITMAP info{};
    ASSERT_TRUE(GetObjectA(bmp, sizeof info, &info));
    EXPECT_EQ(info.bmWidth, 63);
    EXPECT_EQ(info.bmHeight, 63);
    EXPECT_EQ(info.bmBitsPixel, 1);
    EXPECT_EQ(info.bmPlanes, 1);
    std::vector<unsigned char> bits(static_cast<size_t>(info.bmWidthBytes) * info.bmHeight);
    ASSERT_EQ(GetBitmapBits(bmp, static_cast<LONG>(bits.size()), bits.data()), static_cast<LONG>(bits.size()));
    auto light = [&](int x, int y) { return (bits[y * info.bmWidthBytes + x / 8] >> (7 - x % 8)) & 1; };
    EXPECT_EQ(light(0, 0), 0);      // finder corner, dark = 0
    EXPECT_EQ(light(20, 20), 0);
    EXPECT_EQ(light(3, 3), 1);      // the finder's light ring (module 1,1)
    EXPECT_EQ(light(21, 0), 1);     // the separator beside the finder
    DeleteObject(bmp);

    int micro = -1;
    bmp = encode_(&micro, 1, QR_LEVEL_L, QR_MODEL_MICRO, QR_MODE_AUTO, -1, "12345", 5);
    ASSERT_TRUE(GetObjectA(bmp, sizeof info, &info));
    EXPECT_EQ(info.bmWidth, 11);
    DeleteObject(bmp);
    bmp = encode_(&micro, 1, QR_LEVEL_L, QR_MODEL_MICRO, QR_MODE_AUTO, -1, "A", 1);
    ASSERT_TRUE(GetObjectA(bmp, sizeof info, &info));
    EXPECT_EQ(info.bmWidth, 13);
    DeleteObject(bmp);
    bmp = encode_(&micro, 1, QR_LEVEL_L, QR_MODEL_2, QR_MODE_BYTE, -1, std::string(231, 'a').c_str(), 231);
    ASSERT_TRUE(GetObjectA(bmp, sizeof info, &info));
    EXPECT_EQ(info.bmWidth, 57);
    DeleteObject(bmp);
}

TEST_F(SquarelDll, SymbolsDecodeToTheirData) {
    EXPECT_EQ(RoundTrip(QR_LEVEL_M, QR_MODEL_2, QR_MODE_AUTO, "HELLO WORLD"), "HELLO WORLD");
    EXPECT_EQ(RoundTrip(QR_LEVEL_Q, QR_MODEL_2, QR_MODE_AUTO, "Preis: 12,50 \x80 f\xfcr \xff", 3),
              "Preis: 12,50 \x80 f\xfcr \xff");
    EXPECT_EQ(RoundTrip(QR_LEVEL_L, QR_MODEL_2, QR_MODE_MIXED, ">N0123>AABC>Bx>>y"), "0123ABCx>y");
    EXPECT_EQ(RoundTrip(QR_LEVEL_M, QR_MODEL_MICRO, QR_MODE_AUTO, "MICRO 42"), "MICRO 42");
}

TEST_F(SquarelDll, LineBreaksLeftOutInNumericAlphanumericAndByteModes) {
    EXPECT_EQ(RoundTrip(QR_LEVEL_L, QR_MODEL_2, QR_MODE_BYTE, "AB\r\nCD"), "ABCD");
    EXPECT_EQ(RoundTrip(QR_LEVEL_L, QR_MODEL_2, QR_MODE_NUMERIC, "12\r\n34\n5"), "12345");
    EXPECT_EQ(RoundTrip(QR_LEVEL_L, QR_MODEL_2, QR_MODE_ALPHANUMERIC, "AB\r\nCD"), "ABCD");
    EXPECT_EQ(RoundTrip(QR_LEVEL_L, QR_MODEL_2, QR_MODE_AUTO, "AB\r\nCD"), "AB\r\nCD");
    EXPECT_EQ(RoundTrip(QR_LEVEL_L, QR_MODEL_2, QR_MODE_MIXED, ">BAB\r\nCD"), "AB\r\nCD");
}

TEST_F(SquarelDll, SplitReportsTheAutomaticSegments) {
    struct Case {
        int model;
        std::string data;
        std::vector<int> modes;
    };
    const Case cases[] = {
        {QR_MODEL_2, "ABC123456789DEF", {QR_SEG_ALPHANUMERIC}},
        {QR_MODEL_2, "ABC12345678901234DEF", {QR_SEG_ALPHANUMERIC, QR_SEG_NUMERIC, QR_SEG_ALPHANUMERIC}},
        {QR_MODEL_1, "0123456789", {QR_SEG_NUMERIC}},
        {QR_MODEL_MICRO, "12345", {QR_SEG_NUMERIC}},
        {QR_MODEL_2, "\x93\x5f\xe4\xaa" "ABC1234", {QR_SEG_KANJI, QR_SEG_ALPHANUMERIC}},
        {QR_MODEL_2, "x\xffy", {QR_SEG_BYTE}},
        {QR_MODEL_2, std::string(5000, 'a'), {QR_SEG_BYTE}},  // no version is asked for
    };
    for (const Case& c : cases) {
        std::vector<char> buffer(c.data.begin(), c.data.end());
        buffer.push_back('#');  // the byte after the data
        QrSplitRecord record{};
        record.model = c.model;
        record.data = buffer.data();
        record.length = static_cast<int>(c.data.size());
        const int count = split_(&record);
        ASSERT_EQ(count, static_cast<int>(c.modes.size())) << c.data.substr(0, 30);
        std::string joined;
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(record.segments[i].mode, c.modes[i]) << c.data << " segment " << i;
            joined.append(record.segments[i].start, record.segments[i].length);
        }
        EXPECT_EQ(joined, c.data);
        EXPECT_EQ(buffer[c.data.size()], 0);
        EXPECT_EQ(std::string(buffer.data(), c.data.size()), c.data);
    }
}

TEST_F(SquarelDll, SplitRefusals) {
    std::string many;
    for (int i = 0; i < 150; ++i) many += "\x93\x5f" "1234";
    const std::vector<std::pair<int, std::string>> cases = {
        {3, "123"}, {-1, "123"}, {QR_MODEL_2, ""}, {QR_MODEL_2, std::string(7367, 'a')}, {QR_MODEL_2, many}};
    for (const auto& c : cases) {
        std::vector<char> buffer(c.second.begin(), c.second.end());
        buffer.push_back(0);
        QrSplitRecord record;
        std::memset(&record, 0xCD, sizeof record);
        record.model = c.first;
        record.data = buffer.data();
        record.length = static_cast<int>(c.second.size());
        EXPECT_EQ(split_(&record), 0) << "model " << c.first << " length " << c.second.size();
        EXPECT_EQ(record.segments[0].length, static_cast<int>(0xCDCDCDCD));  // entries untouched
    }
    EXPECT_EQ(split_(nullptr), 0);
}

struct EncodeJob {
    QrCodeEncodeFn encode;
    HBITMAP result = nullptr;
};

DWORD WINAPI RunEncode(LPVOID arg) {
    auto* job = static_cast<EncodeJob*>(arg);
    int error = 0;
    job->result = job->encode(&error, 1, QR_LEVEL_L, QR_MODEL_2, QR_MODE_AUTO, -1, "LOCKED", 6);
    return 0;
}

DWORD WINAPI TryTakeLock(LPVOID) {
    HANDLE h = CreateMutexA(nullptr, FALSE, "QRCodeMUTEX");
    const DWORD r = WaitForSingleObject(h, 0);
    if (r == WAIT_OBJECT_0) ReleaseMutex(h);
    CloseHandle(h);
    return r;
}

TEST_F(SquarelDll, EncodesWaitForTheHolderOfTheNamedMutexAndReleaseIt) {
    // Taken by a wait: while another program has the mutex open, creating
    // it with initial ownership does not make this thread its owner.
    HANDLE held = CreateMutexA(nullptr, FALSE, "QRCodeMUTEX");
    ASSERT_NE(held, nullptr);
    ASSERT_EQ(WaitForSingleObject(held, 10000), static_cast<DWORD>(WAIT_OBJECT_0));
    EncodeJob job{encode_};
    HANDLE thread = CreateThread(nullptr, 0, RunEncode, &job, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(WaitForSingleObject(thread, 300), static_cast<DWORD>(WAIT_TIMEOUT));  // blocked by our hold
    ReleaseMutex(held);
    CloseHandle(held);
    ASSERT_EQ(WaitForSingleObject(thread, 10000), static_cast<DWORD>(WAIT_OBJECT_0));
    CloseHandle(thread);
    ASSERT_NE(job.result, nullptr);
    DeleteObject(job.result);

    // After a failing call and after a split the lock is free again.
    EXPECT_EQ(ErrorOf(2, 0, 1, 3, -1, std::string(7367, 'x')), QR_ERROR_DATA);
    char data[] = "123";
    QrSplitRecord record{};
    record.model = QR_MODEL_2;
    record.data = data;
    record.length = 3;
    EXPECT_EQ(split_(&record), 1);
    HANDLE probe = CreateThread(nullptr, 0, TryTakeLock, nullptr, 0, nullptr);
    WaitForSingleObject(probe, 10000);
    DWORD code = 99;
    GetExitCodeThread(probe, &code);
    CloseHandle(probe);
    EXPECT_EQ(code, static_cast<DWORD>(WAIT_OBJECT_0));
}

}  // namespace
