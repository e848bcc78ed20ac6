// The settings table bound to dialog controls, and bitmap recolouring.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "tg_settings.h"
#include "tg_utils.h"

namespace {

struct Vars {
    std::int32_t integer = -42;
    std::uint32_t flag = 1;
    std::int32_t longInt = 123456;
    char text[8] = "abc";
    char ch = '#';
    std::uint8_t byte = 200;
    std::int32_t radio = 2;
    std::int32_t list = 1;
    std::uint32_t hex = 0xBEEF;
};

enum { kInt = 100, kFlag, kLong, kText, kChar, kByte, kRadio0, kRadio1, kRadio2, kList, kHex, kUnbound };

std::uintptr_t Text(const char* s) { return reinterpret_cast<std::uintptr_t>(s); }

class DialogBinding : public ::testing::Test {
protected:
    void SetUp() override {
        parent = CreateWindowA("STATIC", "t", WS_OVERLAPPEDWINDOW, 0, 0, 300, 300, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(parent, nullptr);
        auto child = [&](const char* cls, DWORD style, int id) {
            CreateWindowA(cls, "", WS_CHILD | WS_VISIBLE | style, 0, 0, 100, 100, parent,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
        };
        for (int id : {kInt, kLong, kText, kChar, kByte, kHex}) child("EDIT", ES_AUTOHSCROLL, id);
        child("BUTTON", BS_AUTOCHECKBOX, kFlag);
        for (int id : {kRadio0, kRadio1, kRadio2}) child("BUTTON", BS_AUTORADIOBUTTON, id);
        child("COMBOBOX", CBS_DROPDOWNLIST, kList);
        for (const char* s : {"daily", "weekly", "monthly"})
            SendDlgItemMessageA(parent, kList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        const tg::SettingEntry rows[] = {
            {"T", "int", tg::kSetInt, &v.integer, 0, 0, kInt, 0},
            {"T", "flag", tg::kSetFlag, &v.flag, 0, 0, kFlag, 0},
            {"T", "long", tg::kSetLong, &v.longInt, 0, 0, kLong, 0},
            {"T", "text", tg::kSetText, v.text, sizeof v.text, Text(""), kText, 0},
            {"T", "char", tg::kSetChar, &v.ch, 0, Text("x"), kChar, 0},
            {"T", "byte", tg::kSetByte, &v.byte, 0, 0, kByte, 0},
            {"T", "radio", tg::kSetRadio, &v.radio, 0, 0, kRadio0, kRadio2},
            {"T", "list", tg::kSetListIndex, &v.list, 0, 0, kList, 0},
            {"T", "hex", tg::kSetHex, &v.hex, 0, Text("0"), kHex, 0},
            {"U", "unbound", tg::kSetInt, &v.integer, 0, 0, 0, 0},
            {nullptr, nullptr, 0, nullptr, 0, 0, 0, 0},
        };
        std::memcpy(table, rows, sizeof rows);
    }
    void TearDown() override { DestroyWindow(parent); }
    std::string TextOf(int id) {
        char buf[64];
        GetDlgItemTextA(parent, id, buf, sizeof buf);
        return buf;
    }
    HWND parent = nullptr;
    Vars v;
    tg::SettingEntry table[11];
};

TEST_F(DialogBinding, ValuesGoIntoTheControlsAndBack) {
    EXPECT_EQ(tg::SettingsToDialog("T", parent, table), 1);
    EXPECT_EQ(TextOf(kInt), "-42");
    EXPECT_EQ(IsDlgButtonChecked(parent, kFlag), BST_CHECKED);
    EXPECT_EQ(TextOf(kLong), "123456");
    EXPECT_EQ(TextOf(kText), "abc");
    EXPECT_EQ(TextOf(kChar), "#");
    EXPECT_EQ(TextOf(kByte), "200");
    EXPECT_EQ(IsDlgButtonChecked(parent, kRadio2), BST_CHECKED);
    EXPECT_EQ(SendDlgItemMessageA(parent, kList, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(TextOf(kHex), "BEEF");

    SetDlgItemTextA(parent, kInt, "x1");              // malformed: 1
    CheckDlgButton(parent, kFlag, BST_UNCHECKED);
    SetDlgItemTextA(parent, kLong, " -7");
    SetDlgItemTextA(parent, kText, "longer than eight");
    SetDlgItemTextA(parent, kChar, "Qrs");
    SetDlgItemTextA(parent, kByte, "12");
    CheckRadioButton(parent, kRadio0, kRadio2, kRadio1);
    SendDlgItemMessageA(parent, kList, CB_SETCURSEL, 2, 0);
    SetDlgItemTextA(parent, kHex, "zz");                // malformed: 0
    EXPECT_EQ(tg::DialogToSettings("T", parent, table), 1);
    EXPECT_EQ(v.integer, 1);
    EXPECT_EQ(v.flag, 0u);
    EXPECT_EQ(v.longInt, -7);
    EXPECT_STREQ(v.text, "longer ");
    EXPECT_EQ(v.ch, 'Q');
    EXPECT_EQ(v.byte, 12);
    EXPECT_EQ(v.radio, 1);
    EXPECT_EQ(v.list, 2);
    EXPECT_EQ(v.hex, 0u);
}

TEST_F(DialogBinding, GroupEdgesAndSections) {
    v.radio = 9;   // beyond the group: the first button
    tg::SettingsToDialog("T", parent, table);
    EXPECT_EQ(IsDlgButtonChecked(parent, kRadio0), BST_CHECKED);
    CheckRadioButton(parent, kRadio0, kRadio2, 0);
    for (int id : {kRadio0, kRadio1, kRadio2}) CheckDlgButton(parent, id, BST_UNCHECKED);
    SendDlgItemMessageA(parent, kList, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    tg::DialogToSettings("T", parent, table);
    EXPECT_EQ(v.radio, 0);
    EXPECT_EQ(v.list, 0);
    EXPECT_EQ(tg::SettingsToDialog("U", parent, table), 1);   // a section without controls
    EXPECT_EQ(tg::SettingsToDialog("none", parent, table), 0);
}

COLORREF PixelAt(HBITMAP bmp, int x, int y) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bmp);
    COLORREF c = GetPixel(dc, x, y);
    SelectObject(dc, old);
    DeleteDC(dc);
    return c;
}

HBITMAP ThreePixels(COLORREF a, COLORREF b, COLORREF c) {
    HDC screen = GetDC(nullptr);
    HBITMAP bmp = CreateCompatibleBitmap(screen, 3, 1);
    ReleaseDC(nullptr, screen);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bmp);
    SetPixel(dc, 0, 0, a);
    SetPixel(dc, 1, 0, b);
    SetPixel(dc, 2, 0, c);
    SelectObject(dc, old);
    DeleteDC(dc);
    return bmp;
}

TEST(Bitmaps, ReplaceNearColorAndMenuColor) {
    // Distances 0, 19 and 20 from the key.
    HBITMAP src = ThreePixels(RGB(100, 100, 100), RGB(106, 106, 107), RGB(107, 106, 107));
    HBITMAP out = tg::ReplaceNearColor20(src, RGB(255, 0, 0), RGB(100, 100, 100));
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(PixelAt(out, 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(PixelAt(out, 1, 0), RGB(255, 0, 0));
    EXPECT_EQ(PixelAt(out, 2, 0), RGB(107, 106, 107));
    DeleteObject(out);

    HBITMAP grey = ThreePixels(RGB(192, 192, 192), RGB(185, 205, 190), RGB(184, 192, 192));
    HBITMAP menu = tg::MenuColorBitmap(grey);
    ASSERT_NE(menu, nullptr);
    COLORREF m = GetSysColor(COLOR_MENU);
    EXPECT_EQ(PixelAt(menu, 0, 0), m);
    EXPECT_EQ(PixelAt(menu, 1, 0), m);
    EXPECT_EQ(PixelAt(menu, 2, 0), RGB(184, 192, 192));
    EXPECT_EQ(PixelAt(grey, 0, 0), RGB(192, 192, 192));    // the source stays
    DeleteObject(menu);
    DeleteObject(grey);
}

}  // namespace
