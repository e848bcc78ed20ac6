// The logo library through its ordinals, and its settings texts.
#include <gtest/gtest.h>
#include <windows.h>

#include "logo_text.h"

namespace {

using LoadFn = HBITMAP(WINAPI*)();
using UnloadFn = void(WINAPI*)(HBITMAP);
using ReplaceFn = int(WINAPI*)(COLORREF*, int*);

template <class F>
F Ordinal(HMODULE m, int n) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(m, MAKEINTRESOURCEA(n))));
}

class EmblicLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        lib_ = LoadLibraryA("Emblic.dll");
        ASSERT_NE(lib_, nullptr);
    }
    void TearDown() override {
        if (lib_) FreeLibrary(lib_);
    }
    HMODULE lib_ = nullptr;
};

TEST_F(EmblicLibrary, ReplaceSettingsAsDelivered) {
    auto replace = Ordinal<ReplaceFn>(lib_, 4);
    ASSERT_NE(replace, nullptr);
    COLORREF colour = 0;
    int tolerance = 0;
    EXPECT_EQ(replace(&colour, &tolerance), 1);
    EXPECT_EQ(colour, 0x00C0C0C0u);
    EXPECT_EQ(tolerance, 20);
}

TEST_F(EmblicLibrary, LogoBitmapOutlivesTheLibrary) {
    auto load = Ordinal<LoadFn>(lib_, 2);
    auto unload = Ordinal<UnloadFn>(lib_, 3);
    ASSERT_NE(load, nullptr);
    ASSERT_NE(unload, nullptr);
    unload(nullptr);  // does nothing
    HBITMAP a = load();
    HBITMAP b = load();
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a, b);  // a new bitmap at each call
    unload(b);
    FreeLibrary(lib_);
    lib_ = nullptr;
    BITMAP bm{};
    ASSERT_EQ(GetObjectA(a, sizeof bm, &bm), static_cast<int>(sizeof bm));
    EXPECT_EQ(bm.bmWidth, 245);
    EXPECT_EQ(bm.bmHeight, 128);
    // Its background is the key colour that the dialogs replace.
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, a);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(192, 192, 192));
    EXPECT_NE(GetPixel(dc, 122, 64), RGB(192, 192, 192));
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(a);
}

TEST(EmblicText, ReplacingIsOnOnlyForOne) {
    EXPECT_TRUE(emblic::ReplaceIsOn("1"));
    for (const char* off : {"0", "", "1 ", "11", "yes"}) EXPECT_FALSE(emblic::ReplaceIsOn(off)) << off;
}

struct NumberCase {
    const char* text;
    int value;
};

TEST(EmblicText, NumbersAreDigitsOnly) {
    const NumberCase cases[] = {{"20", 20}, {"0", 0}, {"", 0}, {"2a", 0}, {" 20", 0}, {"-5", 0}, {"255", 255}};
    for (const NumberCase& c : cases) EXPECT_EQ(emblic::ParseLogoNumber(c.text), c.value) << c.text;
}

struct ColorCase {
    const char* text;
    COLORREF colour;
};

TEST(EmblicText, ColourTexts) {
    const ColorCase cases[] = {
        {"192,192,192", 0x00C0C0C0}, {"192, 192, 192", 0x00C0C0C0}, {"  1 ,2 , 3", RGB(1, 2, 3)},
        {"255,0,0", RGB(255, 0, 0)}, {"1x,2,3", RGB(0, 2, 3)},      {"256,257,258", RGB(0, 1, 2)},
        {"10,20", RGB(10, 20, 0)},   {"", 0},
    };
    for (const ColorCase& c : cases) EXPECT_EQ(emblic::ParseLogoColor(c.text), c.colour) << c.text;
}

}  // namespace
