#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tg_bytes.h"
#include "tg_charset.h"
#include "tg_localtime.h"
#include "tg_pump.h"

namespace {

TEST(Bytes, LittleEndianRoundTrip) {
    unsigned char b[4];
    tg::PutU32LE(b, 0x12345678u);
    EXPECT_EQ(b[0], 0x78);
    EXPECT_EQ(b[3], 0x12);
    EXPECT_EQ(tg::GetU32LE(b), 0x12345678u);
    tg::PutU16LE(b, 0xFFFE);
    EXPECT_EQ(tg::GetI16LE(b), -2);
}

TEST(Charset, OSlashPairIsFixedBothWays) {
    const char ansi[] = {static_cast<char>(216), static_cast<char>(248), 'A', 0};
    char oem[4];
    tg::AnsiToOem(ansi, oem);
    EXPECT_EQ(static_cast<unsigned char>(oem[0]), 157);
    EXPECT_EQ(static_cast<unsigned char>(oem[1]), 155);
    EXPECT_EQ(oem[2], 'A');
    char back[4];
    tg::OemToAnsi(oem, back);
    EXPECT_EQ(std::memcmp(back, ansi, 4), 0);
    EXPECT_EQ(tg::OemToAnsi(tg::AnsiToOem(std::string(ansi))), std::string(ansi));
}

// Every other byte converts as the system converts it, alone or in a text.
TEST(Charset, EveryByteConvertsAsTheSystemDoes) {
    std::string all;
    for (int i = 1; i < 256; ++i) all += static_cast<char>(i);
    std::string systemOem(all.size(), '\0'), systemAnsi(all.size(), '\0');
    CharToOemBuffA(all.data(), &systemOem[0], static_cast<DWORD>(all.size()));
    OemToCharBuffA(all.data(), &systemAnsi[0], static_cast<DWORD>(all.size()));
    const std::string oem = tg::AnsiToOem(all), ansi = tg::OemToAnsi(all);
    std::vector<char> oemInPlace(all.begin(), all.end());
    oemInPlace.push_back('\0');
    tg::AnsiToOem(oemInPlace.data(), oemInPlace.data());
    for (size_t i = 0; i < all.size(); ++i) {
        const auto u = static_cast<unsigned char>(all[i]);
        const bool pairAnsi = u == tg::kAnsiCapitalOSlash || u == tg::kAnsiSmallOSlash;
        const bool pairOem = u == tg::kOemCapitalOSlash || u == tg::kOemSmallOSlash;
        if (!pairAnsi) {
            EXPECT_EQ(oem[i], systemOem[i]) << "byte " << static_cast<int>(u);
            EXPECT_EQ(tg::AnsiCharToOem(all[i]), systemOem[i]) << "byte " << static_cast<int>(u);
            EXPECT_EQ(oemInPlace[i], systemOem[i]) << "byte " << static_cast<int>(u);
        }
        if (!pairOem) {
            EXPECT_EQ(ansi[i], systemAnsi[i]) << "byte " << static_cast<int>(u);
            EXPECT_EQ(tg::OemCharToAnsi(all[i]), systemAnsi[i]) << "byte " << static_cast<int>(u);
        }
    }
}

TEST(LocalTime, RecordIsInRange) {
    int r[tg::kTimeFieldCount];
    tg::GetLocalTimeRecord(r);
    EXPECT_GE(r[tg::kTimeYear], 2000);
    EXPECT_GE(r[tg::kTimeMonth], 1);
    EXPECT_LE(r[tg::kTimeMonth], 12);
    EXPECT_LE(r[tg::kTimeDayOfWeek], 6);
}

// A modeless dialog given to the pump sees its keys first: Escape becomes
// its Cancel command.
INT_PTR CALLBACK CancelRecorder(HWND dialog, UINT msg, WPARAM wp, LPARAM) {
    if (msg == WM_COMMAND && LOWORD(wp) == IDCANCEL) {
        SetWindowLongPtrA(dialog, DWLP_USER, 1);
        return TRUE;
    }
    return msg == WM_INITDIALOG;
}

HWND EmptyDialog() {
    std::vector<WORD> t(32, 0);
    auto* head = reinterpret_cast<DLGTEMPLATE*>(t.data());
    head->style = WS_POPUP | DS_MODALFRAME;
    head->cx = 40;
    head->cy = 20;
    return CreateDialogIndirectParamA(GetModuleHandleA(nullptr), head, nullptr, CancelRecorder, 0);
}

TEST(Pump, ModelessDialogGetsItsKeysFirst) {
    for (bool withDialog : {false, true}) {
        HWND dialog = EmptyDialog();
        ASSERT_TRUE(dialog);
        PostMessageA(dialog, WM_KEYDOWN, VK_ESCAPE, 1);
        tg::PumpMessages(nullptr, withDialog ? dialog : nullptr);
        EXPECT_EQ(GetWindowLongPtrA(dialog, DWLP_USER), withDialog ? 1 : 0);
        DestroyWindow(dialog);
    }
}

}  // namespace
