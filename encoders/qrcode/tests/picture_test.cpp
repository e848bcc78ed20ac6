// Squarel's bitmaps against the table of fingerprints recorded from an
// earlier build: models, levels, modes, masks, versions and module sizes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pixels.h"
#include "squarel.h"

namespace {

struct PictureCase {
    std::string name;
    int moduleSize, level, model, mode, mask;
    std::string data;
};

std::string Text(size_t n, unsigned seed) {
    static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 $%*+-./:abcdefghijklmnopqrstuvwxyz!?#";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        s += kChars[(seed >> 16) % (sizeof kChars - 1)];
    }
    return s;
}

std::vector<PictureCase> Cases() {
    std::vector<PictureCase> cases;
    const char* const levels = "LMQH";
    const std::vector<std::pair<std::string, std::string>> model2Data = {
        {"hello", "HELLO WORLD"},     {"digits40", std::string(40, '7')},
        {"text50", Text(50, 1)},      {"text300", Text(300, 2)},
        {"text1000", Text(1000, 3)},  {"bytes", std::string("\x01\x80\xfe\x7f binary", 12)}};
    for (int level = 0; level < 4; ++level)
        for (const auto& d : model2Data)
            cases.push_back({std::string("m2_") + levels[level] + "_" + d.first, 2, level, QR_MODEL_2, QR_MODE_AUTO,
                             QR_MASK_AUTO, d.second});
    for (int mask = 0; mask <= QR_MASK_NONE; ++mask)
        cases.push_back({"m2_M_mask" + std::to_string(mask), 3, QR_LEVEL_M, QR_MODEL_2, QR_MODE_AUTO, mask,
                         Text(80, 4)});
    for (int size : {1, 4, 7})
        cases.push_back({"m2_Q_px" + std::to_string(size), size, QR_LEVEL_Q, QR_MODEL_2, QR_MODE_AUTO, QR_MASK_AUTO,
                         Text(120, 5)});
    cases.push_back({"m2_L_v40", 1, QR_LEVEL_L, QR_MODEL_2, QR_MODE_BYTE, QR_MASK_AUTO, Text(2900, 6)});
    cases.push_back({"m2_H_560", 1, QR_LEVEL_H, QR_MODEL_2, QR_MODE_AUTO, QR_MASK_AUTO, Text(560, 7)});
    cases.push_back({"m2_M_numeric", 2, QR_LEVEL_M, QR_MODEL_2, QR_MODE_NUMERIC, QR_MASK_AUTO, "0123456789012345"});
    cases.push_back({"m2_M_alnum", 2, QR_LEVEL_M, QR_MODEL_2, QR_MODE_ALPHANUMERIC, QR_MASK_AUTO, "TAGMARO 42"});
    cases.push_back({"m2_M_kanji", 2, QR_LEVEL_M, QR_MODEL_2, QR_MODE_KANJI, QR_MASK_AUTO, "\x93\x5f\x8a\x77"});
    cases.push_back({"m2_M_mixed", 2, QR_LEVEL_M, QR_MODEL_2, QR_MODE_MIXED, QR_MASK_AUTO, ">N12345>Aabc>B\x01\x02"});
    for (int level = 0; level < 4; ++level)
        for (size_t n : {10u, 150u, 400u})
            cases.push_back({std::string("m1_") + levels[level] + "_" + std::to_string(n), 2, level, QR_MODEL_1,
                             QR_MODE_AUTO, QR_MASK_AUTO, Text(n, 8 + static_cast<unsigned>(n))});
    cases.push_back({"m1_M_mask5", 2, QR_LEVEL_M, QR_MODEL_1, QR_MODE_AUTO, 5, Text(60, 9)});
    const std::vector<std::pair<std::string, std::string>> microData = {
        {"m1", "12345"}, {"m2", "A1B2"}, {"m3", "micro 3"}, {"m4", "MICRO4 ABC"}};
    for (int level = 0; level < 3; ++level)
        for (const auto& d : microData)
            for (int mask : {static_cast<int>(QR_MASK_AUTO), 2})
                cases.push_back({std::string("micro_") + d.first + "_" + levels[level] + "_mask" + std::to_string(mask),
                                 3, level, QR_MODEL_MICRO, QR_MODE_AUTO, mask, d.second});
    return cases;
}

TEST(SquarelPictures, EveryBitmapIsTheRecordedOne) {
    HMODULE module = LoadLibraryA("Squarel.dll");
    ASSERT_NE(module, nullptr);
    auto encode = reinterpret_cast<QrCodeEncodeFn>(reinterpret_cast<void*>(GetProcAddress(module, "QrCode_Encode")));
    ASSERT_NE(encode, nullptr);
    tgtest::PictureTable table("encoders/qrcode/tests/pictures.txt");
    ASSERT_TRUE(table.Loaded());
    for (const PictureCase& c : Cases()) {
        int error = -100;
        HBITMAP bmp = encode(&error, c.moduleSize, c.level, c.model, c.mode, c.mask, c.data.data(),
                             static_cast<unsigned>(c.data.size()));
        const tgtest::Pixels p = tgtest::ReadPixels(bmp);
        if (bmp) DeleteObject(bmp);
        EXPECT_EQ(table.Check(c.name + "_e" + std::to_string(error), p), "") << c.name;
    }
    FreeLibrary(module);
}

}  // namespace
