// The labfield window of Strikod.dll, driven with messages in a real screen:
// masks, dates, function keys, beeping keys, the format characters' atom,
// notifications to the parent, EM_GETLINE's bounds and pasting.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "labfield.h"

namespace {

constexpr int kFieldId = 1461;

std::vector<int> g_notes;

LRESULT CALLBACK ParentProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_COMMAND && LOWORD(wp) == kFieldId) g_notes.push_back(HIWORD(wp));
    return DefWindowProcA(w, msg, wp, lp);
}

class LabFieldWindow : public ::testing::Test {
protected:
    void SetUp() override {
        library_ = LoadLibraryA("Strikod.dll");
        ASSERT_NE(library_, nullptr);
        WNDCLASSA wc{};
        wc.lpfnWndProc = ParentProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "LabFieldTestParent";
        RegisterClassA(&wc);
        parent_ = CreateWindowA("LabFieldTestParent", "labfield", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 400,
                                120, nullptr, nullptr, wc.hInstance, nullptr);
        ASSERT_NE(parent_, nullptr);
        field_ = CreateWindowA(LABFIELD_CLASS, "", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 300, 24, parent_,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFieldId)), wc.hInstance, nullptr);
        ASSERT_NE(field_, nullptr);
        SetForegroundWindow(parent_);
        SetFocus(field_);
        g_notes.clear();
    }
    void TearDown() override {
        if (parent_) DestroyWindow(parent_);
    }
    std::string Text() const {
        char buf[300] = {};
        GetWindowTextA(field_, buf, sizeof buf);
        return buf;
    }
    void SetMask(const std::string& mask, const std::string& chars = std::string("_\\|~^\xA4")) {
        const ATOM atom = GlobalAddAtomA(chars.c_str());
        SendMessageA(field_, LFM_SETMASKEDTEXT, atom, reinterpret_cast<LPARAM>(mask.c_str()));
    }
    void Type(const std::string& s) {
        for (unsigned char c : s) SendMessageA(field_, WM_CHAR, c, 1);
    }
    void Key(WPARAM vk) { SendMessageA(field_, WM_KEYDOWN, vk, 1); }

    HMODULE library_ = nullptr;
    HWND parent_ = nullptr, field_ = nullptr;
};

TEST_F(LabFieldWindow, ADigitMaskShowsZerosAndRefusesLetters) {
    SetMask("^^/^^");
    EXPECT_EQ(Text(), "00/00");
    Type("1");
    EXPECT_EQ(Text(), "10/00");
    EXPECT_EQ(SendMessageA(field_, EM_GETSEL, 0, 0), 1);
    Type("x");
    EXPECT_EQ(Text(), "10/00");
    EXPECT_EQ(SendMessageA(field_, EM_GETSEL, 0, 0), 1);
}

TEST_F(LabFieldWindow, TheFormatCharactersAtomIsTakenAndDeleted) {
    const std::string chars = "_\\|~#\xA4";  // the fifth character configured as '#'
    SetMask("##", chars);
    EXPECT_EQ(Text(), "00");
    EXPECT_EQ(GlobalFindAtomA(chars.c_str()), 0) << "the control did not delete the atom";
}

TEST_F(LabFieldWindow, DatePositionsCheckTheDate) {
    const std::string mask(6, static_cast<char>(0xA4));
    SetMask(mask);
    EXPECT_EQ(Text(), "111111");
    Type("010230");
    EXPECT_EQ(Text(), "010231") << "30 February was taken";
    SetMask(mask);
    Type("000229");
    EXPECT_EQ(Text(), "000229");
}

TEST_F(LabFieldWindow, FunctionKeysTypeCode128BytesShownWhiteOnBlue) {
    SendMessageA(field_, LFM_ALLOWFUNCTIONKEYS, 1, 0);
    Key(VK_F1);
    const std::string t = Text();
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(static_cast<unsigned char>(t[0]), 170);
    UpdateWindow(field_);
    HDC dc = GetDC(field_);
    int blue = 0, white = 0;
    for (int y = 2; y < 20; ++y)
        for (int x = 4; x < 20; ++x) {
            const COLORREF c = GetPixel(dc, x, y);
            if (c == RGB(0, 0, 255)) ++blue;
            if (c == RGB(255, 255, 255)) ++white;
        }
    ReleaseDC(field_, dc);
    EXPECT_GT(blue, 10);
    EXPECT_GT(white, 0);

    SendMessageA(field_, LFM_ALLOWFUNCTIONKEYS, 0, 0);
    Key(VK_F2);
    EXPECT_EQ(Text().size(), 1u) << "F2 typed with function keys forbidden";
}

// A new format empties the text; only a following WM_SETTEXT brings typed
// digits back, merged into the mask.
TEST_F(LabFieldWindow, ANewMaskEmptiesTheTextUntilItIsSetAgain) {
    SetWindowTextA(field_, "4006381333930");
    SetMask(std::string(13, '^'));
    EXPECT_EQ(Text(), std::string(13, '0'));
    SetWindowTextA(field_, "");
    SetWindowTextA(field_, "4006381333930");
    EXPECT_EQ(Text(), "4006381333930");
    SetMask("");
    EXPECT_EQ(Text(), "");
    SetWindowTextA(field_, "4006381333930");
    EXPECT_EQ(Text(), "4006381333930");
}

TEST_F(LabFieldWindow, HomeAndEndChangeNothing) {
    SetWindowTextA(field_, "abc");
    const LRESULT caret = SendMessageA(field_, EM_GETSEL, 0, 0);
    Key(VK_HOME);
    Key(VK_END);
    EXPECT_EQ(Text(), "abc");
    EXPECT_EQ(SendMessageA(field_, EM_GETSEL, 0, 0), caret);
}

TEST_F(LabFieldWindow, FreeTextOverwritesAndInsertOpensABlank) {
    SetWindowTextA(field_, "abc");
    Key(VK_LEFT);
    Key(VK_LEFT);
    Key(VK_LEFT);
    Type("x");
    EXPECT_EQ(Text(), "xbc");
    Key(VK_INSERT);
    Type("y");
    EXPECT_EQ(Text(), "xybc");
    Key(VK_BACK);
    Type("\b");  // the Backspace character after the key does nothing more
    EXPECT_EQ(Text(), "xbc");
}

TEST_F(LabFieldWindow, NotificationsReachTheParent) {
    Type("a");
    SendMessageA(field_, WM_KILLFOCUS, 0, 0);
    SendMessageA(field_, WM_SETFOCUS, 0, 0);
    bool change = false, kill = false, set = false;
    for (int n : g_notes) {
        change |= n == EN_CHANGE;
        kill |= n == EN_KILLFOCUS;
        set |= n == EN_SETFOCUS;
    }
    EXPECT_TRUE(change);
    EXPECT_TRUE(kill);
    EXPECT_TRUE(set);
}

TEST_F(LabFieldWindow, GetLineStaysInsideTheCallersSize) {
    SetWindowTextA(field_, "abcdefghij");
    struct Case {
        WORD size;
        std::string got;
    } cases[] = {{20, "abcdefghij"}, {8, "abcde"}, {3, ""}, {2, ""}};
    for (const Case& c : cases) {
        char buf[32];
        std::memset(buf, 0x55, sizeof buf);
        std::memcpy(buf, &c.size, sizeof c.size);
        EXPECT_EQ(SendMessageA(field_, EM_GETLINE, 0, reinterpret_cast<LPARAM>(buf)), 1);
        for (size_t i = c.size; i < sizeof buf; ++i) {
            ASSERT_EQ(static_cast<unsigned char>(buf[i]), 0x55) << "wrote past size " << c.size << " at " << i;
        }
        if (c.size > 2) {
            EXPECT_EQ(std::string(buf + 2), c.got);
        }
    }
}

TEST_F(LabFieldWindow, PasteLeavesOutCopyAndPasteCharacters) {
    const char text[] = "a\x03" "b\x16" "c";
    ASSERT_TRUE(OpenClipboard(parent_));
    EmptyClipboard();
    HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, sizeof text);
    std::memcpy(GlobalLock(g), text, sizeof text);
    GlobalUnlock(g);
    SetClipboardData(CF_TEXT, g);
    CloseClipboard();
    Type("\x16");
    EXPECT_EQ(Text(), "abc");
}

}  // namespace
