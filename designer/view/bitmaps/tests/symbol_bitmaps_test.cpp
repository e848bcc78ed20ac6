// Two-dimensional symbols rendered into bitmaps through the encoder
// libraries beside the program, loaded as the start-up loads them, and
// read back by an outside decoder; the placement rules, the formats and a
// missing library.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "oracle.h"
#include "pixels.h"
#include "tg_app_state.h"
#include "tg_field_record.h"
#include "tg_startup.h"
#include "tg_symbol_bitmaps.h"
#include "tg_symbol_calls.h"
#include "tg_symbol_libs.h"

namespace {

std::string ProgramDir() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, sizeof path);
    std::string s(path);
    return s.substr(0, s.find_last_of('\\'));
}

// The encoders in the start-up's slots for the test's life.
class Encoders : public ::testing::Environment {
public:
    void SetUp() override {
        const std::string dir = ProgramDir() + "\\";
        // Stackel, rss and Codelet through their bindings, as the start-up does.
        tg::Shell().optionalLibs[tg::kLibPdf417] = tg::LoadPdf417Encoder((dir + "Stackel.dll").c_str());
        tg::Shell().optionalLibs[tg::kLibDataMatrix] = LoadLibraryA((dir + "Gridello.dll").c_str());
        tg::Shell().optionalLibs[tg::kLibQrCode] = LoadLibraryA((dir + "Squarel.dll").c_str());
        tg::Shell().optionalLibs[tg::kLibMaxiCode] = LoadLibraryA((dir + "Octilo.dll").c_str());
        tg::Shell().optionalLibs[tg::kLibRss] = tg::RssLoad((dir + "rss.dll").c_str());
        tg::Shell().optionalLibs[tg::kLibPharmacode] = tg::PharmacodeLoad((dir + "Codelet.dll").c_str());
    }
    void TearDown() override {
        HMODULE* libs = tg::Shell().optionalLibs;
        tg::UnloadPdf417Encoder(libs[tg::kLibPdf417]);
        tg::RssUnload(libs[tg::kLibRss]);
        tg::PharmacodeUnload(libs[tg::kLibPharmacode]);
        libs[tg::kLibPdf417] = libs[tg::kLibRss] = libs[tg::kLibPharmacode] = nullptr;
        for (HMODULE& m : tg::Shell().optionalLibs) {
            if (m) FreeLibrary(m);
            m = nullptr;
        }
    }
};
const auto* const kEncoders = ::testing::AddGlobalTestEnvironment(new Encoders);

// A library taken out of its slot for one test.
class Missing {
public:
    explicit Missing(int slot) : slot_(slot), saved_(tg::Shell().optionalLibs[slot]) {
        tg::Shell().optionalLibs[slot] = nullptr;
    }
    ~Missing() { tg::Shell().optionalLibs[slot_] = saved_; }

private:
    int slot_;
    HMODULE saved_;
};

std::vector<tgtest::Decoded> Decode(HBITMAP b, const std::string& name, const std::string& args = "") {
    const std::string path = tgtest::TempDir("view_symbols") + "\\" + name + ".bmp";
    EXPECT_TRUE(tgtest::SaveFramed(tgtest::ReadPixels(b), 20, path));
    return tgtest::ZXingRead(path, args);
}

int BitsPerPixel(HBITMAP b) {
    BITMAP bm{};
    GetObjectA(b, sizeof bm, &bm);
    return bm.bmPlanes * bm.bmBitsPixel;
}

class Rotations : public ::testing::TestWithParam<int> {};

TEST_P(Rotations, QrCodeDecodes) {
    const int r = GetParam();
    HBITMAP b = tg::RenderQrCodeBitmap(RECT{0, 0, 199, 199}, r, "Tagmaro QR", 8, 8, 1, 1, 0, 0, 0);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(BitsPerPixel(b), 1);
    const auto found = Decode(b, "qr_r" + std::to_string(r));
    DeleteObject(b);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].format, "QRCode");
    EXPECT_EQ(found[0].text, "Tagmaro QR");
}

TEST_P(Rotations, DataMatrixDecodes) {
    const int r = GetParam();
    HBITMAP b = tg::RenderDataMatrixBitmap(RECT{0, 0, 160, 160}, r, "Tagmaro DM 12345", 6, 6, 0, 13, 0, 0);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(BitsPerPixel(b), 1);
    const auto found = Decode(b, "dm_r" + std::to_string(r));
    DeleteObject(b);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].format, "DataMatrix");
    EXPECT_EQ(found[0].text, "Tagmaro DM 12345");
}

TEST_P(Rotations, Pdf417Decodes) {
    const int r = GetParam();
    const bool across = r == 1 || r == 3;
    const RECT rect = across ? RECT{0, 0, 300, 700} : RECT{0, 0, 700, 300};
    HBITMAP b = tg::RenderPdf417Bitmap(rect, r, "Tagmaro PDF417", 3, 9, 0, 2, 0, 0, 0);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(BitsPerPixel(b), 1);
    const auto found = Decode(b, "pdf_r" + std::to_string(r));
    DeleteObject(b);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].format, "PDF417");
    EXPECT_EQ(found[0].text, "Tagmaro PDF417");
}

INSTANTIATE_TEST_SUITE_P(Quarters, Rotations, ::testing::Values(0, 1, 2, 3));

TEST(MaxiCode, AnUprightSymbolDecodes) {
    // A 300 dpi symbol (the dpi without a driver) in its own size.
    HBITMAP b = tg::RenderMaxiCodeBitmap(RECT{0, 0, 339, 319}, 0, 1, 1, 2, "152382802", 840, 1, "Tagmaro MaxiCode", 1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(BitsPerPixel(b), 1);
    const auto found = Decode(b, "maxi_r0");
    DeleteObject(b);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].format, "MaxiCode");
    EXPECT_NE(found[0].text.find("Tagmaro MaxiCode"), std::string::npos) << found[0].text;
}

TEST(MaxiCode, TheTextNamesEveryValueAndStandsInWithoutAPrimaryMessage) {
    EXPECT_EQ(tg::MaxiCodeText(1, 2, 3, "12345", 49, 7, "hello", 1), "1 2 3 12345 049 007 \"hello\"");
    EXPECT_EQ(tg::MaxiCodeText(1, 1, 2, "999", 1, 2, "x", 0), "1 1 4 123456 840 001 \"x\"");
    EXPECT_EQ(tg::ChooseMaxiCodeDpi(), 300);
}

// The left-most dark column of a bitmap.
int FirstDarkColumn(HBITMAP b) {
    const tgtest::Pixels p = tgtest::ReadPixels(b);
    for (int x = 0; x < p.width; ++x)
        for (int y = 0; y < p.height; ++y)
            if (p.At(x, y)) return x;
    return -1;
}

TEST(DataMatrix, OffsetsBelowTwoBecomeZero) {
    SIZE s{};
    tg::GetDataMatrixSize(&s, 0, 4, 4, 13, 0, 0, "AB", 0, 0, 0);
    ASSERT_GT(s.cx, 0);
    const struct {
        int extra, offset;
    } cases[] = {{0, 0}, {1, 0}, {2, 0}, {3, 2}, {5, 3}};
    for (const auto& c : cases) {
        HBITMAP b = tg::RenderDataMatrixBitmap(RECT{0, 0, s.cx + c.extra, s.cy + c.extra}, 0, "AB", 4, 4, 0, 13, 0, 0);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(FirstDarkColumn(b), c.offset) << c.extra;
        DeleteObject(b);
    }
}

TEST(DataMatrix, SizeSwapsForAQuarterTurnAndAddsQuietZones) {
    SIZE upright{}, turned{}, quiet{};
    tg::GetDataMatrixSize(&upright, 0, 4, 2, 13, 8, 18, "AB", 0, 0, 0);
    tg::GetDataMatrixSize(&turned, 90, 4, 2, 13, 8, 18, "AB", 0, 0, 0);
    tg::GetDataMatrixSize(&quiet, 0, 4, 2, 13, 8, 18, "AB", 0, 1, 0);
    EXPECT_EQ(upright.cx, 18 * 4);
    EXPECT_EQ(upright.cy, 8 * 2);
    EXPECT_EQ(turned.cx, upright.cy);
    EXPECT_EQ(turned.cy, upright.cx);
    EXPECT_EQ(quiet.cx, upright.cx + 40);
    EXPECT_EQ(quiet.cy, upright.cy + 20);
    const std::string tooLong(3121, 'A');
    SIZE none{};
    tg::GetDataMatrixSize(&none, 0, 4, 4, 13, 0, 0, tooLong.c_str(), 0, 0, 0);
    EXPECT_EQ(none.cx, 0);
    EXPECT_EQ(tg::DrawDataMatrix(nullptr, 0, 4, 4, 0, 0, 13, 0, 0, tooLong.c_str(), 0), -1);
}

TEST(MissingLibraries, GiveNoBitmap) {
    {
        Missing m(tg::kLibQrCode);
        EXPECT_EQ(tg::RenderQrCodeBitmap(RECT{0, 0, 99, 99}, 0, "x", 4, 4, 1, 1, 0, 0, 0), nullptr);
    }
    {
        Missing m(tg::kLibDataMatrix);
        EXPECT_EQ(tg::RenderDataMatrixBitmap(RECT{0, 0, 99, 99}, 0, "x", 4, 4, 0, 13, 0, 0), nullptr);
    }
    {
        Missing m(tg::kLibMaxiCode);
        EXPECT_EQ(tg::RenderMaxiCodeBitmap(RECT{0, 0, 99, 99}, 0, 1, 1, 2, "1", 1, 1, "x", 1), nullptr);
    }
}

TEST(InvalidData, GivesNoBitmap) {
    EXPECT_EQ(tg::RenderPdf417Bitmap(RECT{0, 0, 99, 99}, 0, "x", 0, 9, 0, 2, 0, 0, 0), nullptr);  // module 0
    EXPECT_EQ(tg::RenderQrCodeBitmap(RECT{0, 0, 99, 99}, 0, "x", 4, 4, 1, 9, 0, 0, 0), nullptr);   // level 9
    EXPECT_EQ(tg::RenderDataMatrixBitmap(RECT{0, 0, 40000, 40000}, 0, "x", 4, 4, 0, 13, 0, 0), nullptr);
}

TEST(Pharmacode, BlackIsMonochromeAndAColourIsDisplayCompatible) {
    HBITMAP black = tg::RenderPharmacodeBitmap(RECT{0, 0, 300, 60}, 3, 0, "1234", RGB(0, 0, 0));
    HBITMAP red = tg::RenderPharmacodeBitmap(RECT{0, 0, 300, 60}, 3, 0, "1234", RGB(255, 0, 0));
    ASSERT_NE(black, nullptr);
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(BitsPerPixel(black), 1);
    EXPECT_GT(BitsPerPixel(red), 1);
    EXPECT_GE(FirstDarkColumn(black), 0);
    DeleteObject(black);
    DeleteObject(red);
}

// ---- The shared helpers.

}  // namespace
